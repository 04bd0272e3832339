// Qt's own texts in the operator's language: message box buttons, the print dialog and the file
// dialog speak Chinese once the qtbase catalogue for a Chinese locale is installed. With
// PIAOJU_SCREENSHOT_DIR set the print dialog and the designer's 确认 prompt are saved there.

#include "report/defaulttemplate.h"
#include "report/report.h"
#include "ui/application.h"
#include "ui/designer/designdocument.h"
#include "ui/designer/designerwindow.h"
#include "ui/mainwindow/qttranslation.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Grabs the widget's current rendering and saves it as a PNG, but only when PIAOJU_SCREENSHOT_DIR
// is set, so ordinary runs write no files.
void saveShot(QWidget *widget, const QString &name)
{
    const QString dir = qEnvironmentVariable("PIAOJU_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        widget->grab().save(dir + u'/' + name);
}

} // namespace

class TestQtTranslation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void englishNeedsNoCatalogue();
    void messageBoxButtons_data();
    void messageBoxButtons();
    void printDialog();
    void fileDialog();
    void designerClosePrompt();
};

void TestQtTranslation::initTestCase()
{
    // The Chinese catalogue is installed on the application once, before any other slot runs, and
    // every later slot expects its Chinese texts.
    QVERIFY(QtTranslation::install(*qApp, QLocale(QLocale::Chinese, QLocale::China)));
}

void TestQtTranslation::englishNeedsNoCatalogue()
{
    // English and the C locale get no catalogue, so install reports false; the later slots still
    // expect Chinese, so these calls must leave the catalogue from initTestCase in place.
    QVERIFY(!QtTranslation::install(*qApp, QLocale(QLocale::English, QLocale::UnitedStates)));
    QVERIFY(!QtTranslation::install(*qApp, QLocale::c()));
}

void TestQtTranslation::messageBoxButtons_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("text");
    // The expected texts keep the mnemonic ampersand, because a button's text() returns its label
    // unchanged.
    QTest::newRow("yes") << int(QMessageBox::Yes) << u"是(&Y)"_s;
    QTest::newRow("no") << int(QMessageBox::No) << u"否(&N)"_s;
    QTest::newRow("cancel") << int(QMessageBox::Cancel) << u"取消"_s;
    QTest::newRow("ok") << int(QMessageBox::Ok) << u"确定"_s;
}

void TestQtTranslation::messageBoxButtons()
{
    QFETCH(int, button);
    QFETCH(QString, text);
    // The button travels through the data table as an int and is cast back, so the box holds just
    // that one standard button.
    QMessageBox box(QMessageBox::Question, u"确认"_s, u"继续？"_s,
                    QMessageBox::StandardButton(button));
    QCOMPARE(box.button(QMessageBox::StandardButton(button))->text(), text);
}

void TestQtTranslation::printDialog()
{
    QPrinter printer;
    QPrintDialog dialog(&printer);
    // These options make the dialog show its file, range, collate and page size controls, which
    // then appear in the screenshot as well.
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange
                      | QAbstractPrintDialog::PrintCollateCopies
                      | QAbstractPrintDialog::PrintShowPageSize);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.windowTitle(), u"打印"_s);
    auto *buttons = dialog.findChild<QDialogButtonBox *>();
    QVERIFY(buttons);
    QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), u"取消"_s);
    saveShot(&dialog, u"print-dialog-zh_CN.png"_s);
    dialog.reject();
}

void TestQtTranslation::fileDialog()
{
    QFileDialog dialog(nullptr, u"另存为"_s);
    // Only Qt's own dialog builds a QDialogButtonBox child with translated texts, so the native
    // dialog is turned off before findChild looks for it.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // In save mode the accept button reads Save rather than Open.
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    auto *buttons = dialog.findChild<QDialogButtonBox *>();
    QVERIFY(buttons);
    QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), u"取消"_s);
    QCOMPARE(buttons->button(QDialogButtonBox::Save)->text(), u"保存(&S)"_s);
}

void TestQtTranslation::designerClosePrompt()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    report::Report layout = report::defaultReceiptTemplate();
    designer::DesignerWindow designer(layout, dir.filePath(u"printpf.fr3"_s), u"frxDBDataset1"_s,
                            {u"项目"_s, u"金额"_s});
    designer.show();
    QVERIFY(QTest::qWaitForWindowExposed(&designer));
    const report::Band &band = designer.document()->report().page(0).bands.front();
    // Making the first band 5 taller marks the document modified, so closing the window asks
    // whether to save.
    designer.document()->resizeBand(band.id, band.height + 5, 0);
    QVERIFY(designer.document()->isModified());

    QStringList buttons;
    QString text;
    // close() blocks in the modal prompt's own event loop; this timer fires inside that loop every
    // 10 ms until the prompt is visible, then reads its text and buttons and answers it.
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        poll.stop();
        text = box->text();
        for (QAbstractButton *button : box->buttons())
            buttons << button->text();
        saveShot(box, u"confirm-prompt-zh_CN.png"_s);
        box->button(QMessageBox::Cancel)->click(); // stay in the designer
    });
    poll.start(10);
    designer.close();
    QVERIFY(text.startsWith(u"保存修改至 "_s));
    // Both lists are sorted because the order of the box's buttons depends on the platform's
    // button layout.
    buttons.sort();
    QStringList expected = {u"是(&Y)"_s, u"否(&N)"_s, u"取消"_s};
    expected.sort();
    QCOMPARE(buttons, expected);
    QVERIFY(designer.isVisible());
    // The undo stack is emptied, dropping the band resize, before the designer is destroyed at the
    // end of the scope.
    designer.document()->undoStack()->clear();
}

int main(int argc, char *argv[])
{
    Application app(argc, argv);
    TestQtTranslation test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_qttranslation.moc"
