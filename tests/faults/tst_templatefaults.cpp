// The report template when things go wrong: a malformed printpf.fr3 gives a clear error on print
// and on design and is never overwritten behind the operator's back; a save into a read-only
// folder fails clearly and leaves the old file; a save killed in the middle of writing leaves the
// old or the new file, never a torn one.

#include "bigtemplate.h"
#include "faulthelpers.h"

#include "core/error.h"
#include "report/defaulttemplate.h"
#include "report/templatefile.h"
#include "report/templatereader.h"
#include "report/templatewriter.h"
#include "ui/application.h"
#include "ui/designer/designdocument.h"
#include "ui/designer/designerwindow.h"
#include "ui/designer/reportdesigner.h"
#include "ui/preview/previewwindow.h"
#include "ui/mainwindow/receiptreport.h"
#include "ui/journal/mainwindowjournal.h"
#include "ui/mainwindow/mainwindow.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace Faults;
using namespace Qt::StringLiterals;

class TestTemplateFaults : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void malformedTemplate_data();
    void malformedTemplate();
    void templateBeyondLimits_data();
    void templateBeyondLimits();
    void saveIntoReadOnlyFolder();
    void killedWhileSaving();

private:
    QString appDir() const { return m_dir->path() + u'/'; }
    QString templatePath() const { return appDir() + u"printpf.fr3"_s; }

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestTemplateFaults::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestTemplateFaults::cleanup()
{
    m_dir.reset();
}

void TestTemplateFaults::malformedTemplate_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray good = report::TemplateWriter::toByteArray(report::defaultReceiptTemplate());
    QTest::newRow("cut in half") << good.left(good.size() / 2);
    QTest::newRow("no xml") << QByteArray("这不是报表模板\n\x01\x02\xff\xfe");
    QTest::newRow("empty file") << QByteArray();
    QByteArray wrongNumber = good;
    const qsizetype at = wrongNumber.indexOf("height=\"");
    QVERIFY(at > 0);
    wrongNumber.insert(at + 8, "abc");
    QTest::newRow("a height that is no number") << wrongNumber;
    QByteArray random(4096, Qt::Uninitialized);
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32 *>(random.data()), random.size() / 4);
    QTest::newRow("random bytes") << random;
}

void TestTemplateFaults::malformedTemplate()
{
    QFETCH(QByteArray, bytes);
    writeFile(templatePath(), bytes);

    MainWindow form(appDir());

    MainWindowJournal::attach(form);
    ReceiptReport *receiptReport = ReceiptReport::attach(form);
    form.show();
    bool previewShown = false;
    bool designerShown = false;
    ModalAnswerer answerer([&](QWidget *modal) {
        if (auto *preview = qobject_cast<PreviewWindow *>(modal)) {
            previewShown = true;
            preview->reject();
        } else if (auto *designer = qobject_cast<designer::DesignerWindow *>(modal)) {
            // Were it open, an operator's plain save would write over the file.
            designerShown = true;
            designer->save();
            designer->close();
        }
    });

    typeReceipt(form, u"甲"_s, {u"纸"_s});
    QTest::mouseClick(widgetNamed<QToolButton>(form, "printButton"), Qt::LeftButton);
    QCOMPARE(answerer.texts.size(), 1);
    QVERIFY2(answerer.texts.first().contains(templatePath()), qPrintable(answerer.texts.first()));
    QVERIFY(!previewShown);
    // Nothing half-read is kept.
    QVERIFY(receiptReport->report().isEmpty());
    QVERIFY(receiptReport->report().fileName().isEmpty());

    // The design command says the same and does not open the designer on a blank page that
    // would be saved over the operator's file.
    QTest::mouseClick(widgetNamed<QToolButton>(form, "designButton"), Qt::LeftButton);
    QCOMPARE(answerer.texts.size(), 2);
    QVERIFY(answerer.texts.last().contains(templatePath()));
    QVERIFY(!designerShown);
    QVERIFY(form.isEnabled());
    QCOMPARE(fileBytes(templatePath()), bytes);
}

void TestTemplateFaults::templateBeyondLimits_data()
{
    QTest::addColumn<QByteArray>("find");    // in the default template's text ...
    QTest::addColumn<QByteArray>("replace"); // ... replaced by this
    QTest::addColumn<QString>("attribute");  // what the messages name
    // The customer field: <text id=".." name="Memo.." left="27" top="15" width="110" height="5"
    QTest::newRow("negative width") << QByteArray("width=\"110\"") << QByteArray("width=\"-3\"")
                                    << u"width"_s;
    QTest::newRow("negative height")
        << QByteArray("left=\"27\" top=\"15\" width=\"110\" height=\"5\"")
        << QByteArray("left=\"27\" top=\"15\" width=\"110\" height=\"-0.5\"") << u"height"_s;
    QTest::newRow("far off the band") << QByteArray("left=\"27\" top=\"15\"")
                                      << QByteArray("left=\"27\" top=\"99999\"") << u"top"_s;
    // Written by hand: a band and a page beyond their limits are mended the same way.
    QTest::newRow("band of negative height") << QByteArray("height=\"8\" dataset")
                                             << QByteArray("height=\"-8\" dataset") << u"height"_s;
    QTest::newRow("paper longer than any page")
        << QByteArray("width=\"210\" height=\"297\"") << QByteArray("width=\"210\" height=\"20000\"")
        << u"height"_s;
}

void TestTemplateFaults::templateBeyondLimits()
{
    QFETCH(QByteArray, find);
    QFETCH(QByteArray, replace);
    QFETCH(QString, attribute);
    const QByteArray good = report::TemplateWriter::toByteArray(report::defaultReceiptTemplate());
    QCOMPARE(good.count(find), 1);
    QByteArray bytes = good;
    bytes.replace(find, replace);
    writeFile(templatePath(), bytes);
    const qsizetype at = bytes.indexOf(replace);
    const qsizetype nameAt = bytes.lastIndexOf("name=\"", at) + 6;
    const QString name = QString::fromUtf8(bytes.mid(nameAt, bytes.indexOf('"', nameAt) - nameAt));

    MainWindow form(appDir());

    MainWindowJournal::attach(form);
    ReceiptReport::attach(form);
    form.show();
    int previews = 0;
    QString seenInDesigner; // the object's geometry there, or "page" for pages and bands
    ModalAnswerer *answererPointer = nullptr;
    ModalAnswerer answerer([&](QWidget *modal) {
        if (auto *preview = qobject_cast<PreviewWindow *>(modal)) {
            ++previews;
            preview->reject();
        } else if (auto *designer = qobject_cast<designer::DesignerWindow *>(modal)) {
            // Once the operator has been told, the mended design is saved.
            if (answererPointer->texts.size() < 2)
                return;
            const report::Report &report = designer->document()->report();
            seenInDesigner = u"page"_s;
            for (const report::Band &band : report.page(0).bands) {
                for (const report::ReportObject &object : band.objects) {
                    if (object.name == name)
                        seenInDesigner = u"%1,%2,%3,%4"_s.arg(object.geometry.x())
                                             .arg(object.geometry.y())
                                             .arg(object.geometry.width())
                                             .arg(object.geometry.height());
                }
            }
            QVERIFY(designer->document()->isModified());
            designer->save();
            designer->close();
        }
    });
    answererPointer = &answerer;

    // Printing refuses the template and names the object and the value.
    typeReceipt(form, u"甲"_s, {u"纸"_s});
    QTest::mouseClick(widgetNamed<QToolButton>(form, "printButton"), Qt::LeftButton);
    QCOMPARE(answerer.texts.size(), 1);
    QVERIFY2(answerer.texts.first().contains(name) && answerer.texts.first().contains(attribute),
             qPrintable(answerer.texts.first()));
    QCOMPARE(previews, 0);

    // The designer opens it, lists the object, and brings it within the limits.
    QTest::mouseClick(widgetNamed<QToolButton>(form, "designButton"), Qt::LeftButton);
    QTRY_VERIFY(!seenInDesigner.isEmpty());
    QCOMPARE(answerer.texts.size(), 2);
    QVERIFY2(answerer.texts.last().contains(name) && answerer.texts.last().contains(attribute),
             qPrintable(answerer.texts.last()));
    QVERIFY(form.isEnabled());
    const report::Report saved = report::TemplateReader::read(fileBytes(templatePath()));
    for (const report::Band &band : saved.page(0).bands) {
        for (const report::ReportObject &object : band.objects) {
            if (object.name != name)
                continue;
            const QRectF g = object.geometry;
            QCOMPARE(u"%1,%2,%3,%4"_s.arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height()),
                     seenInDesigner);
            QVERIFY(g.width() >= 0 && g.height() >= 0 && g.y() <= 10000);
        }
    }

    // Saved, it prints again.
    QTest::mouseClick(widgetNamed<QToolButton>(form, "printButton"), Qt::LeftButton);
    QTRY_COMPARE(previews, 1);
    QCOMPARE(answerer.texts.size(), 2);
}

void TestTemplateFaults::saveIntoReadOnlyFolder()
{
    report::Report report = report::defaultReceiptTemplate();
    report::saveTemplate(report, templatePath());
    const QByteArray before = fileBytes(templatePath());

    // The designer has a change to save.
    std::unique_ptr<designer::DesignerWindow> window(
        designer::ReportDesigner::createWindow(report, templatePath(), nullptr, {}));
    designer::DesignDocument *document = window->document();
    const int objectId = document->report().page(0).bands.first().objects.first().id;
    document->changeProperty({objectId}, report::ObjectProperty::Text, QVariant(u"改过的"_s));
    QVERIFY(document->isModified());

    struct Lift
    {
        QString path;
        bool mounted = false;
        ~Lift()
        {
            if (mounted)
                QProcess::execute(u"umount"_s, {u"-l"_s, path});
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
    } lift{m_dir->path()};
    if (isRoot()) {
        // Root ignores folder modes: a read-only bind mount of the folder onto itself.
        if (QProcess::execute(u"mount"_s, {u"--bind"_s, m_dir->path(), m_dir->path()}) != 0)
            QSKIP("cannot bind-mount here");
        lift.mounted = true;
        QCOMPARE(QProcess::execute(u"mount"_s, {u"-o"_s, u"remount,ro,bind"_s, m_dir->path()}), 0);
    } else {
        QVERIFY(QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::ExeOwner));
    }

    QString message;
    try {
        window->save();
    } catch (const Error &error) {
        message = error.message();
    }
    QVERIFY2(message.contains(u"无法保存报表模板") && message.contains(templatePath()),
             qPrintable(message));
    QVERIFY(document->isModified()); // closing still asks, the edit is not lost
    QCOMPARE(fileBytes(templatePath()), before);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{u"printpf.fr3"_s});
}

void TestTemplateFaults::killedWhileSaving()
{
    const QString saver = QStringLiteral(PIAOJU_BIN_DIR "/../tests/faults_templatesaver");
    QVERIFY2(QFileInfo::exists(saver), qPrintable(saver));
    QList<QByteArray> versions;
    for (int version = 0; version < 3; ++version)
        versions << report::TemplateWriter::toByteArray(bigTemplate(version));
    writeFile(templatePath(), versions[0]);

    // How long one save takes here (much longer in a sanitizer build): the time between the
    // saver's first two saves.
    int saveMs = 0;
    {
        QProcess process;
        process.start(saver, {templatePath()});
        QVERIFY(process.waitForStarted());
        QVERIFY(process.waitForReadyRead(120000));
        process.readAll();
        QElapsedTimer timer;
        timer.start();
        QVERIFY(process.waitForReadyRead(120000));
        saveMs = int(std::max<qint64>(timer.elapsed(), 10));
        process.kill();
        QVERIFY(process.waitForFinished());
    }

    QRandomGenerator random(42);
    QSet<int> seen;
    for (int round = 0; round < 8; ++round) {
        QProcess process;
        process.start(saver, {templatePath()});
        QVERIFY(process.waitForStarted());
        // After its first save (and every other round its second), kill it at some moment of
        // the save that follows.
        QVERIFY(process.waitForReadyRead(120000));
        process.readAll();
        if (round % 2 == 1) {
            QVERIFY(process.waitForReadyRead(120000));
            process.readAll();
        }
        QTest::qWait(int(random.bounded(saveMs)));
        process.kill(); // SIGKILL
        QVERIFY(process.waitForFinished());

        const QByteArray bytes = fileBytes(templatePath());
        const int version = int(versions.indexOf(bytes));
        QVERIFY2(version >= 0, qPrintable(u"round %1: a torn template of %2 bytes"_s.arg(round)
                                              .arg(bytes.size())));
        seen << version;
        // It also reads as a template.
        report::Report loaded;
        report::loadTemplate(loaded, templatePath());
        QVERIFY(!loaded.isEmpty());
    }
    QVERIFY(seen.size() >= 2); // the kills met both versions
    // What a kill leaves besides the template: at most QSaveFile's unfinished temporary files,
    // never a second template under the program's name.
    const QStringList files = QDir(m_dir->path()).entryList(QDir::Files);
    QVERIFY(files.contains(u"printpf.fr3"_s));
    if (files.size() > 1)
        qInfo() << "temporary files left by the kills:" << files.size() - 1;
}

int main(int argc, char *argv[])
{
    Application app(argc, argv);
    TestTemplateFaults test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_templatefaults.moc"
