#pragma once

#include "batch/columnmapping.h"

#include <QStringList>

#include <optional>

// The operator's column mappings, kept per user: a file with the same columns (the same names in
// the same order) as one mapped before is offered the same mapping again.
namespace ColumnMemory {

std::optional<ColumnMapping> recall(const QStringList &columns);
void remember(const QStringList &columns, const ColumnMapping &mapping);

} // namespace ColumnMemory
