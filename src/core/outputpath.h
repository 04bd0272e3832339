#pragma once

#include <QString>
#include <QStringList>

// Where an export may write: a new file or an existing regular file that is none of the run's
// inputs. A folder, a device, a FIFO or a socket is never replaced by a regular file, and an
// output that names the database or the template would destroy what it was made from.
namespace OutputPath {

// Throws Error naming the path and saying why, before anything is written. `inputs` are the
// files the output is made from; missing ones are compared by their absolute path.
void check(const QString &path, const QStringList &inputs = {});

} // namespace OutputPath
