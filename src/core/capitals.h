#pragma once

#include <QString>

#include <array>

// Amounts written out in Chinese financial capitals (大写金额), rounded to the fen.

// The capital digits 零 .. 玖, indexed by digit value.
inline constexpr std::array<char16_t, 10> CapitalDigits = {u'零', u'壹', u'贰', u'叁', u'肆',
                                                           u'伍', u'陆', u'柒', u'捌', u'玖'};

// Four digit characters ("0000" .. "9999") to their capital text inside one group; may be empty.
QString FourDigitsToCapitals(QStringView digits);

// NumberText amount to its capital text, e.g. "1234.56" -> 壹仟贰佰叁拾肆圆伍角陆分. Rounds half
// away from zero to the fen; an amount that rounds to zero has no sign word ("-0.001" gives
// 零圆整). Throws NumberFormatError for text that is no number and RangeError when the rounded
// amount, in 15 significant digits, has more than 12 integer digits (the three four-digit groups
// cannot express them), which includes everything from about 999999999999.9945 up.
QString AmountToCapitals(const QString &amount);
