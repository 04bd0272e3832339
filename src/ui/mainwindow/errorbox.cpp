/*
 * Shows the program's critical error box, titled from the executable's name, its message given a
 * closing full stop.
 */
#include "errorbox.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>

namespace ErrorBox {

QString caption(const QString &executablePath)
{
    QString name = QFileInfo(executablePath).fileName();
    const qsizetype dot = name.indexOf(u'.');
    if (dot >= 0)
        name.truncate(dot);
    if (name.isEmpty())
        return name;
    // "PIAOJU.EXE" is cut at its first dot to "PIAOJU" and shown as "Piaoju".
    return name.left(1) + name.mid(1).toLower();
}

QString text(const QString &message)
{
    // A last character at or below '.' in code value, such as '.', '!' or ')', keeps the message
    // as it is.
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + u'.';
    return message;
}

void show(QWidget *parent, const QString &message)
{
    QMessageBox box(QMessageBox::Critical, caption(QCoreApplication::applicationFilePath()),
                    text(message), QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("ErrorBox"));
    box.exec();
}

} // namespace ErrorBox
