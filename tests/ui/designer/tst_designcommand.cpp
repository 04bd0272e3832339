// The design command from the main window: 板面设计 opens the designer on printpf.fr3 modal over
// the window; with no template it starts on a blank page that saving creates, and the window is
// enabled again afterwards.

#include "ui/application.h"
#include "ui/designer/designdocument.h"
#include "ui/designer/designerwindow.h"
#include "ui/designer/designscene.h"
#include "ui/designer/designview.h"
#include "ui/mainwindow/receiptreport.h"
#include "ui/mainwindow/mainwindow.h"

#include "report/report.h"
#include "report/templatefile.h"

#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace designer;

// One test that drives the main window's design command from the click to the saved template.
class TestDesignCommand : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void missingTemplateThenDesignAndSave();
};

void TestDesignCommand::missingTemplateThenDesignAndSave()
{
    QTemporaryDir dir;
    // The main window is given the temporary folder, ending in a slash, and the template path it
    // reports must not exist yet.
    MainWindow form(dir.path() + QLatin1Char('/'));
    ReceiptReport::attach(form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QString templatePath = form.templatePath();
    QVERIFY(!QFile::exists(templatePath));

    bool checked = false;
    // Clicking designButton blocks while the designer runs modally; this timer fires inside that
    // modal loop to check and drive the designer, and checked shows it did so before the click
    // returned.
    QTimer::singleShot(100, [&] {
        auto *window = qobject_cast<DesignerWindow *>(QApplication::activeModalWidget());
        QVERIFY(window);
        QVERIFY(!form.isEnabled());
        const report::Report &report = window->document()->report();
        QCOMPARE(report.pageCount(), 1);
        QCOMPARE(report.page(0).name, QStringLiteral("Page1"));
        QCOMPARE(report.page(0).margins, QMarginsF(10, 10, 10, 10));
        // Replaces the save-file prompt with one that returns the suggested path unchanged.
        window->setFileNameAsker([&](QWidget *, const QString &suggested) {
            return suggested; // the operator accepts the offered printpf.fr3
        });
        // The action's name is "addBand" followed by the band type's integer value.
        window->action(QStringLiteral("addBand%1").arg(int(report::BandType::ReportTitle)))
            ->trigger();
        // 文本, then a click on the new band places it there.
        window->action(QStringLiteral("insertText"))->trigger();
        // The page was blank, so the title band just added is its first band.
        const int band = window->document()->report().page(0).bands.first().id;
        const QPointF at = window->scene()->bandSceneRect(band).topLeft() + QPointF(20.0, 5.0);
        // Scrolling the point into view with an 80-pixel margin keeps the mapped click position
        // inside the viewport.
        window->view()->ensureVisible(QRectF(at, QSizeF(1, 1)), 80, 80);
        QTest::mouseClick(window->view()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          window->view()->mapFromScene(at));
        // close() below asks whether to save in a modal box; this zero-delay timer runs inside
        // that box's loop and answers Yes.
        QTimer::singleShot(0, [] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            QCOMPARE(box->text(), QStringLiteral("保存修改至 Untitled.fr3?"));
            box->button(QMessageBox::Yes)->click();
        });
        window->close();
        checked = true;
    });
    // Returns only once the designer has closed, after the nested timers have run.
    QTest::mouseClick(form.designButton, Qt::LeftButton);
    QVERIFY(checked);
    QVERIFY(form.isEnabled());
    QVERIFY(QFile::exists(templatePath));
    report::Report saved;
    // Reading the file back must give the one band and the one text object placed during the
    // design session.
    report::loadTemplate(saved, templatePath);
    QCOMPARE(saved.page(0).bands.size(), 1);
    QCOMPARE(saved.page(0).bands.first().objects.size(), 1);
}

// A hand-written main so that the program's own Application class is used instead of the one
// QTEST_MAIN would make.
int main(int argc, char *argv[])
{
    Application app(argc, argv);
    TestDesignCommand test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_designcommand.moc"
