/*
 * Builds the help page once, as HTML, when the dialog is made: a heading with the version, the
 * given command keys followed by the fixed keys of the fields, grid and preview, then where each
 * file lives. Links are not followed, and text() returns the page as plain text.
 */
#include "helpdialog.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QSettings>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

QString place(const QString &path)
{
    // Escaped here, so the file rows take a place as ready HTML and do not escape it again; the
    // settings row needs this to keep its <br> breaks.
    return QDir::toNativeSeparators(path).toHtmlEscaped();
}

} // namespace

HelpDialog::HelpDialog(const Places &places, const QList<Key> &keys, QWidget *parent)
    : QDialog(parent)
    , m_text(new QTextBrowser(this))
{
    setObjectName(u"helpDialog"_qs);
    setWindowTitle(u"帮助"_qs);
    m_text->setObjectName(u"helpText"_qs);
    m_text->setOpenLinks(false);

    QString html = u"<h3>票据打印 %1</h3>"_qs.arg(version().toHtmlEscaped());
    html += u"<p><b>按键</b></p><table cellspacing='0' cellpadding='3'>"_qs;
    const auto row = [&html](const QString &what, const QString &key) {
        html += u"<tr><td>%1</td><td><b>%2</b></td></tr>"_qs.arg(what.toHtmlEscaped(), key.toHtmlEscaped());
    };
    for (const Key &key : keys)
        row(key.command, key.key);
    row(u"顾客名称、地址：到下一栏（地址已填时直接到表格）"_qs, u"Enter"_qs);
    row(u"表格：到右边一格（行末到下一行）"_qs, u"Enter"_qs);
    row(u"表格：编辑当前格"_qs, u"F2"_qs);
    row(u"表格：离开表格"_qs, u"Tab / Shift+Tab"_qs);
    row(u"补全：选中建议"_qs, u"↓ 然后 Enter"_qs);
    row(u"预览：打印 / 关闭"_qs, u"Ctrl+P / Esc"_qs);
    html += u"</table>"_qs;

    html += u"<p><b>文件位置</b></p><table cellspacing='0' cellpadding='3'>"_qs;
    const auto file = [&html](const QString &what, const QString &where) {
        html += u"<tr><td>%1</td><td>%2</td></tr>"_qs.arg(what.toHtmlEscaped(), where);
    };
    file(u"票据数据库"_qs, place(places.database));
    file(u"票据模板"_qs, place(places.templateFile));
    file(u"票据记录"_qs, place(places.journal));
    // Each settings file on its own line, or an empty cell when none is known.
    file(u"设置"_qs, settingsFiles().isEmpty() ? QString() : [] {
        QStringList paths;
        for (const QString &path : settingsFiles())
            paths << place(path);
        return paths.join(u"<br>"_qs);
    }());
    html += u"</table>"_qs;
    m_text->setHtml(html);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_text, 1);
    layout->addWidget(buttons);
    resize(560, 520);
}

QString HelpDialog::text() const
{
    return m_text->toPlainText();
}

QString HelpDialog::version()
{
    const QString version = QCoreApplication::applicationVersion();
    // The version set on the application, else the one built in as PIAOJU_VERSION.
    return version.isEmpty() ? QStringLiteral(PIAOJU_VERSION) : version;
}

QStringList HelpDialog::settingsFiles()
{
    // The program's and the designer's settings, both under the organisation piaoju; fileName()
    // gives where each keeps its values on this platform.
    return {QSettings(u"piaoju"_qs, u"piaoju"_qs).fileName(), QSettings(u"piaoju"_qs, u"designer"_qs).fileName()};
}
