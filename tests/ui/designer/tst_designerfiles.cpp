// The designer's files and its preview: 打开… and the recent files put another template in place
// of the design (asking about unsaved changes first, and leaving the design alone when the file
// cannot be read); 预览 fills the template with the stored receipt, or with a sample receipt
// while none is stored; an object off the paper is marked on the canvas and listed before
// printing; bands and the receipt's dataset go by Chinese names while the file keeps its own.

#include "ui/designer/designdocument.h"
#include "ui/designer/designerwindow.h"
#include "ui/designer/designitems.h"
#include "ui/designer/designscene.h"
#include "ui/designer/fieldtree.h"
#include "ui/designer/reportdesigner.h"

#include "core/error.h"
#include "report/dataset.h"
#include "report/defaulttemplate.h"
#include "report/layoutengine.h"
#include "report/overflowcheck.h"
#include "report/report.h"
#include "report/templatefile.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <memory>
#include <optional>

using namespace designer;

namespace {

// Moves an object to left (mm in its band), one undo step.
void moveLeft(DesignDocument *document, int id, double left)
{
    QRectF geometry = document->report().object(id)->geometry;
    geometry.moveLeft(left);
    document->changeGeometries({{id, geometry}}, 0, QStringLiteral("移动"));
}

// The stored receipt as the program's dataset gives it: rows (none while nothing is stored),
// or an error when the database cannot be read.
class StoredReceipt : public report::Dataset
{
public:
    int rows = 0;
    QString failure;

    QString name() const override { return QStringLiteral("frxDBDataset1"); }
    QStringList fieldNames() const override { return ReportDesigner::receiptFieldNames(); }
    void open() override
    {
        if (!failure.isEmpty())
            throw Error(failure);
        m_open = true;
    }
    void close() override { m_open = false; }
    bool isOpen() const override { return m_open; }
    int rowCount() const override { return m_open ? rows : 0; }
    QVariant value(int, int field) const override
    {
        return fieldNames().value(field) == QStringLiteral("顾客名称") ? QStringLiteral("真实顾客")
                                                                        : QVariant(QStringLiteral("1"));
    }

private:
    bool m_open = false;
};

// Answers the next message box with button; text gets its title and text.
void answerNextMessageBox(QMessageBox::StandardButton button, QString *text = nullptr)
{
    QTimer::singleShot(0, [=] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        if (text)
            *text = box->windowTitle() + QLatin1Char('|') + box->text();
        box->button(button)->click();
    });
}

QStringList preparedTexts(const report::Report &layout, report::Dataset *data)
{
    const report::PreparedReport prepared = report::LayoutEngine::prepare(layout, data);
    QStringList texts;
    for (const report::PreparedPage &page : prepared.pages) {
        for (const report::PreparedItem &item : page.items)
            texts.append(item.text);
    }
    return texts;
}

} // namespace

class TestDesignerFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void openPutsAnotherTemplateInPlace();
    void openAsksAboutUnsavedChanges_data();
    void openAsksAboutUnsavedChanges();
    void unreadableTemplateLeavesTheDesign_data();
    void unreadableTemplateLeavesTheDesign();
    void recentFilesNewestFirst();
    void previewData_data();
    void previewData();
    void objectOffThePaperIsMarkedAndListed();
    void chineseNamesOnScreenFileKeepsItsOwn();
    void screenshots();

private:
    QString writeTemplate(const QString &name, double customerLeft);
    void openOn(const QString &path);

    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<DesignerWindow> m_window;
    QString m_answer; // what the open dialog answers
};

QString TestDesignerFiles::writeTemplate(const QString &name, double customerLeft)
{
    report::Report layout = report::defaultReceiptTemplate();
    for (report::Band &band : layout.page(0).bands) {
        for (report::ReportObject &object : band.objects) {
            if (object.text.contains(QStringLiteral("顾客名称\"")))
                object.geometry.moveLeft(customerLeft);
        }
    }
    const QString path = m_dir.filePath(name);
    report::saveTemplate(layout, path);
    return path;
}

void TestDesignerFiles::openOn(const QString &path)
{
    report::Report loaded;
    report::loadTemplate(loaded, path);
    m_window.reset(ReportDesigner::createWindow(loaded, path, nullptr, {}));
    m_window->setOpenFileAsker([this](QWidget *, const QString &) { return m_answer; });
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestDesignerFiles::init()
{
    // The recent files of an earlier run are not this one's.
    QSettings(QStringLiteral("piaoju"), QStringLiteral("designer")).remove(QStringLiteral("recentFiles"));
    m_path = writeTemplate(QStringLiteral("printpf.fr3"), 27);
    openOn(m_path);
}

void TestDesignerFiles::cleanup()
{
    if (m_window) {
        m_window->document()->undoStack()->setClean();
        m_window->close();
    }
    m_window.reset();
}

void TestDesignerFiles::openPutsAnotherTemplateInPlace()
{
    const QString other = writeTemplate(QStringLiteral("另一张.fr3"), 60);
    report::Report expected;
    report::loadTemplate(expected, other);
    m_answer = other;
    m_window->action(QStringLiteral("open"))->trigger();
    QCOMPARE(m_window->document()->fileName(), other);
    QVERIFY(m_window->document()->report() == expected);
    // Opening is no edit: nothing to undo into the design before, nothing to save.
    QVERIFY(!m_window->document()->isModified());
    QCOMPARE(m_window->document()->undoStack()->count(), 0);
    QVERIFY(m_window->windowTitle().contains(QStringLiteral("另一张.fr3")));
    // Save writes to the file opened, not to the one the designer started with.
    const QByteArray before = [&] { QFile f(m_path); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    const int id = m_window->document()->report().page(0).bands.first().objects.first().id;
    moveLeft(m_window->document(), id, 5.5);
    QVERIFY(m_window->save());
    report::Report saved;
    report::loadTemplate(saved, other);
    QVERIFY(saved == m_window->document()->report());
    QFile start(m_path);
    QVERIFY(start.open(QIODevice::ReadOnly));
    QCOMPARE(start.readAll(), before);
    // Cancelled dialog: nothing happens.
    m_answer.clear();
    m_window->action(QStringLiteral("open"))->trigger();
    QCOMPARE(m_window->document()->fileName(), other);
}

void TestDesignerFiles::openAsksAboutUnsavedChanges_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<bool>("editSaved");
    QTest::newRow("save first") << int(QMessageBox::Yes) << true << true;
    QTest::newRow("discard") << int(QMessageBox::No) << true << false;
    QTest::newRow("stay") << int(QMessageBox::Cancel) << false << false;
}

void TestDesignerFiles::openAsksAboutUnsavedChanges()
{
    QFETCH(int, answer);
    QFETCH(bool, opened);
    QFETCH(bool, editSaved);
    const QString other = writeTemplate(QStringLiteral("other.fr3"), 60);
    const report::Report start = m_window->document()->report();
    const report::ReportObject &first = start.page(0).bands.first().objects.first();
    moveLeft(m_window->document(), first.id, first.geometry.left() + 1.5);
    const report::Report edited = m_window->document()->report();
    QString question;
    answerNextMessageBox(QMessageBox::StandardButton(answer), &question);
    QCOMPARE(m_window->openFile(other), opened);
    QCOMPARE(question, QStringLiteral("确认|保存修改至 printpf.fr3?"));
    QCOMPARE(m_window->document()->fileName(), opened ? other : m_path);
    if (!opened)
        QVERIFY(m_window->document()->report() == edited); // the edit is still there
    report::Report onDisk;
    report::loadTemplate(onDisk, m_path);
    onDisk.setFileName(QString());
    report::Report expected = editSaved ? edited : start;
    expected.setFileName(QString());
    QVERIFY(onDisk == expected);
}

void TestDesignerFiles::unreadableTemplateLeavesTheDesign_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no file at all
    QTest::newRow("missing") << QByteArray();
    QTest::newRow("not a template") << QByteArray("PK\x03\x04 a zip file, not XML");
    QTest::newRow("cut short") << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<report version=\"1\"><page");
}

void TestDesignerFiles::unreadableTemplateLeavesTheDesign()
{
    QFETCH(QByteArray, content);
    const QString path = m_dir.filePath(QStringLiteral("bad.fr3"));
    QFile::remove(path);
    if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    const report::Report before = m_window->document()->report();
    QVERIFY(!m_window->openFile(path));
    QVERIFY(m_window->document()->report() == before);
    QCOMPARE(m_window->document()->fileName(), m_path);
    auto *box = m_window->findChild<QMessageBox *>(QStringLiteral("openFailedBox"));
    QVERIFY(box);
    QVERIFY2(box->text().contains(QStringLiteral("bad.fr3")) && box->text().contains(QStringLiteral("没有改变")),
             qPrintable(box->text()));
    box->close();
    QVERIFY(!m_window->recentFiles().contains(path));
}

void TestDesignerFiles::recentFilesNewestFirst()
{
    const QString a = writeTemplate(QStringLiteral("a.fr3"), 30);
    const QString b = writeTemplate(QStringLiteral("b.fr3"), 40);
    QVERIFY(m_window->openFile(a));
    QVERIFY(m_window->openFile(b));
    QVERIFY(m_window->openFile(a)); // once only, moved to the front
    QCOMPARE(m_window->recentFiles(), (QStringList{a, b}));

    // The 文件 menu lists them; choosing one opens it.
    auto *menu = m_window->findChild<QMenu *>(QStringLiteral("recentMenu"));
    QVERIFY(menu);
    QVERIFY(menu->isEnabled());
    Q_EMIT menu->aboutToShow();
    const QList<QAction *> entries = menu->actions();
    QCOMPARE(entries.size(), 2);
    QVERIFY(entries.at(1)->text().endsWith(QStringLiteral("b.fr3")));
    entries.at(1)->trigger();
    QCOMPARE(m_window->document()->fileName(), b);

    // Kept for the next designer.
    m_window->close();
    openOn(m_path);
    QCOMPARE(m_window->recentFiles(), (QStringList{b, a}));
}

void TestDesignerFiles::previewData_data()
{
    QTest::addColumn<bool>("withDataset");
    QTest::addColumn<int>("storedRows");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<bool>("sample");
    QTest::addColumn<QString>("noteHas");
    QTest::newRow("a receipt is stored") << true << 2 << QString() << false << QString();
    QTest::newRow("nothing stored yet") << true << 0 << QString() << true << QStringLiteral("还没有保存的票据");
    QTest::newRow("database unreadable") << true << 0 << QStringLiteral("数据库已损坏") << true
                                         << QStringLiteral("数据库已损坏");
    QTest::newRow("no dataset at all") << false << 0 << QString() << true << QStringLiteral("示例数据");
}

void TestDesignerFiles::previewData()
{
    QFETCH(bool, withDataset);
    QFETCH(int, storedRows);
    QFETCH(QString, failure);
    QFETCH(bool, sample);
    QFETCH(QString, noteHas);
    StoredReceipt stored;
    stored.rows = storedRows;
    stored.failure = failure;
    if (withDataset)
        m_window->setDataset(&stored);
    std::optional<QStringList> shown;
    m_window->setPreviewFunction([&](const report::Report &layout, report::Dataset *data) {
        QVERIFY(data);
        QCOMPARE(data->name(), QStringLiteral("frxDBDataset1"));
        shown = preparedTexts(layout, data);
    });
    m_window->action(QStringLiteral("preview"))->trigger();
    QVERIFY(shown);
    QVERIFY(!stored.isOpen()); // the check opened the stored receipt and closed it again
    QString note;
    m_window->previewData(&note);
    QVERIFY2(noteHas.isEmpty() ? note.isEmpty() : note.contains(noteHas), qPrintable(note));
    // The sample fills every field the template prints: a page, the lines, the capitals.
    QCOMPARE(shown->contains(QStringLiteral("示例顾客有限公司")), sample);
    QCOMPARE(shown->contains(QStringLiteral("真实顾客")), !sample);
    if (sample) {
        QVERIFY(shown->contains(QStringLiteral("复印纸 A4")));
        QVERIFY(shown->contains(QStringLiteral("叁佰肆拾圆伍角")));
    }
}

void TestDesignerFiles::objectOffThePaperIsMarkedAndListed()
{
    const report::Report start = m_window->document()->report();
    const int id = start.page(0).bands.first().objects.first().id;
    ObjectItem *item = m_window->scene()->objectItem(id);
    QVERIFY(item);
    QVERIFY(!item->isOffPaper());
    // Dragged past the paper's right edge (the title band starts at the left margin, 10 mm).
    moveLeft(m_window->document(), id, 195.0);
    QVERIFY(item->isOffPaper());
    QVERIFY(item->toolTip().contains(QStringLiteral("超出纸张边缘")));
    // Listed with the overflow warnings before printing.
    StoredReceipt stored;
    stored.rows = 1;
    const report::Report &edited = m_window->document()->report();
    const QList<report::Overflow> found =
        report::OverflowCheck::check(report::LayoutEngine::prepare(edited, &stored), &edited);
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.first().objectId, id);
    QVERIFY(found.first().offPaper);
    QVERIFY2(report::OverflowCheck::describe(found).first().contains(QStringLiteral("超出纸张边缘")),
             qPrintable(report::OverflowCheck::describe(found).first()));
    m_window->document()->undoStack()->undo();
    QVERIFY(!item->isOffPaper());
}

void TestDesignerFiles::chineseNamesOnScreenFileKeepsItsOwn()
{
    auto *tree = m_window->findChild<QTreeWidget *>(QStringLiteral("fieldTree"));
    QVERIFY(tree);
    QTreeWidgetItem *root = tree->topLevelItem(0);
    QCOMPARE(root->text(0), QStringLiteral("票据数据"));
    QVERIFY(root->toolTip(0).contains(QStringLiteral("frxDBDataset1")));
    // A field put on the page from the tree still names the dataset as templates know it.
    QCOMPARE(root->child(0)->data(0, Qt::UserRole).toString(), QStringLiteral("[frxDBDataset1.\"编号\"]"));

    const report::Page &page = m_window->document()->report().page(0);
    QString labels;
    for (const report::Band &band : page.bands) {
        BandItem *item = m_window->scene()->bandItem(band.id);
        QVERIFY(item);
        QVERIFY2(item->toolTip().contains(band.name), qPrintable(item->toolTip()));
        labels += item->toolTip() + u'\n';
    }
    QVERIFY2(labels.contains(QStringLiteral("报表标题")) && labels.contains(QStringLiteral("明细数据")),
             qPrintable(labels));
    // Saved, the bands keep the names the file had.
    QVERIFY(m_window->save());
    report::Report saved;
    report::loadTemplate(saved, m_path);
    QStringList names;
    for (const report::Band &band : saved.page(0).bands)
        names << band.name;
    QStringList before;
    for (const report::Band &band : page.bands)
        before << band.name;
    QCOMPARE(names, before);
}

// With PIAOJU_SCREENSHOT_DIR set (under Xvfb at 1366 × 768 or 1920 × 1080), the designer as it
// opens, with a receipt-number QR code in the title's free corner and a field dragged off the
// paper, to look at.
void TestDesignerFiles::screenshots()
{
    const QString dir = qEnvironmentVariable("PIAOJU_SCREENSHOT_DIR");
    if (dir.isEmpty())
        QSKIP("set PIAOJU_SCREENSHOT_DIR to write the screenshots");
    m_window->action(QStringLiteral("insertReceiptNumberCode"))->trigger();
    const report::Report &layout = m_window->document()->report();
    const int id = layout.page(0).bands.first().objects.first().id;
    moveLeft(m_window->document(), id, 180.0);
    m_window->scene()->selectObjects({});
    m_window->action(QStringLiteral("zoomFit"))->trigger(); // the whole width of the paper
    QTest::qWait(200);
    const QSize screen = m_window->screen()->size();
    QVERIFY(m_window->grab().save(
        QStringLiteral("%1/designer-barcode-%2x%3.png").arg(dir).arg(screen.width()).arg(screen.height())));
}

QTEST_MAIN(TestDesignerFiles)
#include "tst_designerfiles.moc"
