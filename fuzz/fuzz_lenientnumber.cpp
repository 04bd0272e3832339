// The column total's lenient reader accepts any text without crashing or undefined behaviour.

#include "core/lenientnumber.h"

#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto value = LenientNumber::read(text, u'.', u',');
    if (value && std::isnan(*value))
        std::abort();
    LenientNumber::read(text, u',', u'.');
    return 0;
}
