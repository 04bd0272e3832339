/*
 * Turns scanned text into candidate receipt numbers and looks them up in the journal. candidates
 * lists the trimmed text and every span of at most MaxNumberLength characters that starts and ends
 * at a word boundary and holds a digit. receipt hands them all to one journal search and keeps the
 * hit with the longest number.
 */
#include "scannednumbers.h"

#include "journaldatabase.h"

namespace ScannedNumbers {

namespace {

bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber();
}

bool hasDigit(QStringView text)
{
    for (const QChar c : text) {
        if (c.isDigit())
            return true;
    }
    return false;
}

} // namespace

QStringList candidates(const QString &scanned)
{
    QStringList result;
    const QString whole = scanned.trimmed();
    if (whole.isEmpty())
        return result;
    if (whole.size() <= MaxNumberLength && hasDigit(whole))
        result.append(whole);
    const qsizetype n = whole.size();
    for (qsizetype start = 0; start < n; ++start) {
        if (!isWordCharacter(whole[start]) || (start > 0 && isWordCharacter(whole[start - 1])))
            continue;
        const qsizetype last = std::min(n, start + MaxNumberLength);
        for (qsizetype end = start + 1; end <= last; ++end) {
            // A span may cross spaces and punctuation. "No.00012345" yields itself (the whole
            // text), then "00012345" from start 3, while "No" is dropped for lacking a digit. CJK
            // characters count as letters, so a number written right after them starts no word.
            if (!isWordCharacter(whole[end - 1]) || (end < n && isWordCharacter(whole[end])))
                continue;
            const QStringView run = QStringView(whole).mid(start, end - start);
            if (hasDigit(run) && !result.contains(run))
                result.append(run.toString());
        }
    }
    return result;
}

std::optional<JournalRecord> receipt(JournalDatabase &journal, const QString &scanned)
{
    JournalFilter filter;
    filter.numbers = candidates(scanned);
    if (filter.numbers.isEmpty())
        return std::nullopt;
    // Newest first; among receipts with different candidate numbers the longest number is the
    // most specific ("No.00012345" over "00012345").
    const QList<JournalRecord> found = journal.search(filter, 100);
    std::optional<JournalRecord> best;
    for (const JournalRecord &record : found) {
        // Strict > keeps the earlier, newer record when two numbers are equally long.
        if (!best || record.header.number.size() > best->header.number.size())
            best = record;
    }
    return best;
}

} // namespace ScannedNumbers
