#pragma once

#include <QString>

class QDate;
class QLocale;
class QVariant;

namespace report {

// The display format of a text object's field values, written printf-like: "%2.2f" a number with
// exactly two decimals, "." as separator and no grouping; "%2.2m" an amount in the regional
// currency format; empty for none. A value that is not a number prints as its text; a number
// without a format prints in NumberText's general form, as the grid shows it. Fixed forms
// (f, n, d, m) round half up like the grid, print every digit of large values and no sign for
// values that round to zero. A pattern not starting with "%" that holds date letters ("yyyy年M月d日",
// "yyyy-MM-dd") is a date format: dates, and texts that read as a date in the usual forms (the
// locale's short and long formats, ISO, 2026/12/13, 2026年12月13日), print in it, whatever the
// machine's locale; any other value prints as its text.
class DisplayFormat
{
public:
    enum class Kind { None, Number, Currency, Date };

    DisplayFormat() = default;
    // Throws nothing: an unusable pattern is kept as written and reported by isValid().
    explicit DisplayFormat(const QString &pattern);

    static DisplayFormat number(int decimals = 2);   // "%2.<decimals>f"
    static DisplayFormat currency(int decimals = 2); // "%2.<decimals>m"
    static DisplayFormat chineseDate();             // "yyyy年M月d日": 2026年12月13日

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

// The date a field value stands for, if any: a date, or a text in one of the usual date forms
// (ISO first, then the locale's short and long formats, then the C and Chinese forms). Two-digit
// years fall into the century that puts them nearest to today.
QDate dateValue(const QVariant &value, const QLocale &locale);

// The number a field value stands for, if any: finite numbers as they are, texts read by
// NumberText with "." (or the locale's separator) as decimal separator.
bool numericValue(const QVariant &value, double *result);

} // namespace report
