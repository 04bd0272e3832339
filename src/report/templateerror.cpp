/*
 * Builds the operator's message for a template that cannot be read, and keeps the file name, line,
 * column, element and problem so that callers can read them separately.
 */
#include "report/templateerror.h"

namespace report {

namespace {

QString describe(const QString &fileName, qint64 line, qint64 column, const QString &element,
                 const QString &problem)
{
    // The element is named only when one is known.
    const QString where = element.isEmpty()
        ? QStringLiteral("第 %1 行第 %2 列").arg(line).arg(column)
        : QStringLiteral("第 %1 行第 %2 列（元素 <%3>）").arg(line).arg(column).arg(element);
    // A generic label stands in when no file name is given.
    const QString file = fileName.isEmpty() ? QStringLiteral("报表模板") : fileName;
    return QStringLiteral("无法读取报表模板 %1：%2：%3。请在设计器中重新保存模板，或删除该文件后重新设计。")
        .arg(file, where, problem);
}

} // namespace

// The message is composed before the members are set, and Error receives it in full.
TemplateError::TemplateError(const QString &fileName, qint64 line, qint64 column,
                             const QString &element, const QString &problem)
    : Error(describe(fileName, line, column, element, problem))
    , m_fileName(fileName)
    , m_line(line)
    , m_column(column)
    , m_element(element)
    , m_problem(problem)
{
}

} // namespace report
