/*
 * Builds the exception types: the base keeps the QString message and gives std::runtime_error its
 * UTF-8 copy; the number error also keeps the rejected text.
 */
#include "error.h"

Error::Error(const QString &message)
    : std::runtime_error(message.toStdString())
    , m_message(message)
{
}

NumberFormatError::NumberFormatError(const QString &text)
    : Error(QStringLiteral("'%1' is not a valid floating point value").arg(text))
    , m_text(text)
{
}

NumberFormatError::NumberFormatError(const QString &text, const QString &message)
    : Error(message)
    , m_text(text)
{
}
