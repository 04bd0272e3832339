#pragma once

#include <QString>
#include <QStringList>

// Where an export may write: a new file or an existing writable regular file that is none of the
// run's inputs, in a folder that exists and may be written. A folder, a device, a FIFO or a socket is never replaced by a regular file, a
// read-only file is not replaced, and an output that names the database, the journal or the
// template (or a link to one of them) would destroy what it was made from. Every command and
// window that writes a file the user names checks it here first.
namespace OutputPath {

// Throws Error naming the path and saying why, before anything is written. `inputs` are the
// files the output is made from; missing ones are compared by their absolute path.
void check(const QString &path, const QStringList &inputs = {});

} // namespace OutputPath
