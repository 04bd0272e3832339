#pragma once

#include "journalrecord.h"

#include <QString>
#include <QStringList>

#include <optional>

class JournalDatabase;

// Finding a receipt again from what a scanner typed: the content of a barcode on the receipt,
// which may be the receipt number itself or a text it stands in (a verification link, "票据号码
// No.00012345 金额 123.45"). A number stands in the text as a whole word: it starts and ends there
// at letters or digits that have no letter or digit beside them outside it.
namespace ScannedNumbers {

// Longer runs are no receipt numbers; the bound keeps a long scanned text to a few hundred
// candidates.
inline constexpr int MaxNumberLength = 40;

// Every run of the text that could be such a number (at least one digit; receipt numbers carry
// one), the whole trimmed text first, without repeats.
QStringList candidates(const QString &scanned);

// The receipt the scanned text names: the one whose number is the longest candidate that any
// receipt holds (the newest of them when several do); nothing when no receipt matches.
std::optional<JournalRecord> receipt(JournalDatabase &journal, const QString &scanned);

} // namespace ScannedNumbers
