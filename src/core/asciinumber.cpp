/*
 * Maps full-width digits, signs, full stops, exponent letters and the ideographic space to ASCII
 * one character at a time, leaving the length and every other character unchanged.
 */
#include "asciinumber.h"

namespace AsciiNumber {

QString fromInput(const QString &text, QChar decimalSeparator)
{
    QString ascii = text;
    for (QChar &c : ascii) {
        const char16_t u = c.unicode();
        if (u >= u'０' && u <= u'９')
            c = QChar(char16_t(u'0' + (u - u'０')));
        else if (u == u'＋')
            c = u'+';
        else if (u == u'－' || u == u'−')
            c = u'-';
        else if (u == u'．' || u == u'。')
            c = decimalSeparator;
        else if (u == u'ｅ')
            c = u'e';
        else if (u == u'Ｅ')
            c = u'E';
        else if (u == u'\u3000')
            c = u' ';
    }
    return ascii;
}

} // namespace AsciiNumber
