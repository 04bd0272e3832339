#pragma once

#include <QString>
#include <stdexcept>

// Base of every failure the program reports to the operator: the message is the text shown in the
// error box, kept as QString so Chinese text survives; what() carries the same text in UTF-8.
class Error : public std::runtime_error
{
public:
    explicit Error(const QString &message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// A text that is not a number where a number is required.
class NumberFormatError : public Error
{
public:
    explicit NumberFormatError(const QString &text);
    // The same failure told in the caller's words (which row, which field).
    NumberFormatError(const QString &text, const QString &message);
    QString text() const { return m_text; }

private:
    QString m_text;
};

// A value outside the range a routine can express (e.g. amounts of 10^12 yuan or more).
class RangeError : public Error
{
public:
    using Error::Error;
};
