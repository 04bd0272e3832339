// The text expression parser never crashes, and the segments it returns give back the text.

#include "report/textexpression.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const report::TextExpression expression = report::TextExpression::parse(text);
    QString joined;
    for (const auto &segment : expression.segments())
        joined += segment.text;
    if (joined != text)
        std::abort();
    return 0;
}
