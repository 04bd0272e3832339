// NumberText: parsing never crashes, and the text of a parsed number is a fixed point of
// parse-then-format, under both decimal separators.

#include "core/numbertext.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const QChar separator : {QChar(u'.'), QChar(u',')}) {
        long double value = 0;
        if (!NumberText::tryParse(text, &value, separator))
            continue;
        const QString once = NumberText::format(value, separator);
        long double again = 0;
        if (!NumberText::tryParse(once, &again, separator))
            std::abort(); // a formatted number must read back
        if (NumberText::format(again, separator) != once)
            std::abort(); // and format to the same text
    }
    return 0;
}
