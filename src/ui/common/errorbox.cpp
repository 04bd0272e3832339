#include "errorbox.h"

#include "core/error.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <exception>

namespace ErrorBox {

QString caption(const QString &executablePath)
{
    QString name = QFileInfo(executablePath).fileName();
    const qsizetype dot = name.indexOf(u'.');
    if (dot >= 0)
        name.truncate(dot);
    if (name.isEmpty())
        return name;
    return name.left(1) + name.mid(1).toLower();
}

namespace {

bool isFullStop(QChar c)
{
    return c == u'.' || c == u'。';
}

bool isClosingBracket(QChar c)
{
    return c == u')' || c == u'）' || c == u']' || c == u'】' || c == u'」' || c == u'』'
        || c == u'〕' || c == u'》' || c == u'”';
}

// The text already ends a sentence: a full stop of either script, or closing brackets right
// after one ("（见日志。）").
bool endsSentence(const QString &message)
{
    qsizetype end = message.size();
    while (end > 0 && isClosingBracket(message[end - 1]))
        --end;
    return end > 0 && isFullStop(message[end - 1]);
}

} // namespace

QString text(const QString &message)
{
    if (!message.isEmpty() && message.back().unicode() > u'.' && !endsSentence(message))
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

bool run(QWidget *parent, const std::function<void()> &command)
{
    // The command may close the window it started in; the box then has no parent.
    const QPointer<QWidget> owner(parent);
    QString message;
    try {
        command();
        return true;
    } catch (const Error &error) {
        message = error.message();
    } catch (const std::exception &error) {
        message = QString::fromUtf8(error.what());
    }
    // Shown outside the handler: the box runs an event loop of its own.
    show(owner, message);
    return false;
}

} // namespace ErrorBox
