// AmountToCapitals: every valid amount below 10^12 gives a well-formed capital text; anything else
// gives a clear error (NumberFormatError or RangeError), never a wrong text or a crash.

#include "core/capitals.h"
#include "core/error.h"
#include "core/numbertext.h"

#include <QLocale>
#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

bool isWellFormed(const QString &text)
{
    static const QString allowed = QStringLiteral("零壹贰叁肆伍陆柒捌玖仟佰拾億萬圆角分整负");
    for (QChar c : text) {
        if (!allowed.contains(c))
            return false;
    }
    QStringView body(text);
    if (body.startsWith(u'负'))
        body = body.mid(1);
    const qsizetype yuan = body.indexOf(u'圆');
    if (yuan <= 0 || body.indexOf(u'圆', yuan + 1) >= 0 || body.contains(u"零零"))
        return false;
    const QStringView tail = body.mid(yuan + 1);
    // After 圆: 整, or a jiao (零 or digit 角) optionally followed by a fen (digit 分).
    if (tail == u"整")
        return true;
    if (!(tail.endsWith(u'角') || tail.endsWith(u'分')))
        return false;
    return !body.left(yuan).endsWith(u'零') || body.left(yuan) == u"零";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QLocale::setDefault(QLocale::c());
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    long double value = 0;
    const bool isNumber = NumberText::tryParse(text, &value, u'.');
    try {
        const QString capitals = AmountToCapitals(text);
        if (!isNumber || !isWellFormed(capitals))
            std::abort();
    } catch (const NumberFormatError &) {
        if (isNumber)
            std::abort();
    } catch (const RangeError &) {
        if (!isNumber || std::fabs(value) < 999999999999.99L)
            std::abort();
    }
    return 0;
}
