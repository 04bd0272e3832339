#pragma once

#include <QIcon>

// The 票据记录 button's picture: a bound ledger with ruled lines, drawn here at 32 × 32.
namespace JournalIcon {
QIcon icon();
}
