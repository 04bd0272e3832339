#pragma once

#include <QString>

class QLocale;
class QVariant;

namespace report {

// The display format of a text object's field values, written printf-like: "%2.2f" a number with
// exactly two decimals, "." as separator and no grouping; "%2.2m" an amount in the regional
// currency format; empty for none. A value that is not a number prints as its text; a number
// without a format prints in NumberText's general form, as the grid shows it. Fixed forms
// (f, n, d, m) round half up like the grid, print every digit of large values and no sign for
// values that round to zero.
class DisplayFormat
{
public:
    enum class Kind { None, Number, Currency };

    DisplayFormat() = default;
    // Throws nothing: an unusable pattern is kept as written and reported by isValid().
    explicit DisplayFormat(const QString &pattern);

    static DisplayFormat number(int decimals = 2);   // "%2.<decimals>f"
    static DisplayFormat currency(int decimals = 2); // "%2.<decimals>m"

    QString pattern() const { return m_pattern; }
    Kind kind() const { return m_kind; }
    int decimals() const { return m_decimals; }
    bool isNone() const { return m_kind == Kind::None; }
    bool isValid() const { return m_valid; }

    // The value as printed. Currency uses the given locale (the program passes QLocale()).
    QString format(const QVariant &value) const;
    QString format(const QVariant &value, const QLocale &locale) const;

    friend bool operator==(const DisplayFormat &a, const DisplayFormat &b)
    {
        return a.m_pattern == b.m_pattern;
    }

private:
    QString m_pattern;
    Kind m_kind = Kind::None;
    int m_decimals = 0;
    bool m_valid = true;
    // Parsed once: formatting runs for every field of every row.
    int m_width = 0;
    bool m_leftJustify = false;
    char16_t m_conversion = u'f';
};

// The number a field value stands for, if any: finite numbers as they are, texts read by
// NumberText with "." (or the locale's separator) as decimal separator.
bool numericValue(const QVariant &value, double *result);

} // namespace report
