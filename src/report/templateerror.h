#pragma once

#include "core/error.h"

namespace report {

// A template file that cannot be read: where (line, column, element) and what is wrong. The
// message shown to the operator names all of it.
class TemplateError : public Error
{
public:
    TemplateError(const QString &fileName, qint64 line, qint64 column, const QString &element,
                  const QString &problem);

    QString fileName() const { return m_fileName; }
    qint64 line() const { return m_line; }
    qint64 column() const { return m_column; }
    QString element() const { return m_element; }
    QString problem() const { return m_problem; }

private:
    QString m_fileName;
    qint64 m_line;
    qint64 m_column;
    QString m_element;
    QString m_problem;
};

} // namespace report
