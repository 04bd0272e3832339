// The designer's document: every edit undoes and redoes to exactly the same report, a drag is
// one step, saves read back equal, and the clipboard carries objects whole.

#include "ui/designer/banddescription.h"
#include "ui/designer/designdocument.h"
#include "ui/designer/fieldvalues.h"
#include "ui/designer/objectclipboard.h"

#include "report/dataset.h"
#include "report/defaulttemplate.h"
#include "report/report.h"
#include "report/templatefile.h"

#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace designer;
using report::ObjectProperty;

// Registers the edit type with Qt's meta-type system so it can be a QTest data column.
Q_DECLARE_METATYPE(std::function<void(DesignDocument &)>)

namespace {

// Walks pages, then bands, then objects, and returns the id of the first object whose text
// contains the needle, or -1 if none does; the needles below end in a double quote so that they
// match inside a field reference such as [frxDBDataset1."顾客名称"].
int objectWithText(const report::Report &report, const QString &needle)
{
    for (const report::Page &page : report.pages()) {
        for (const report::Band &band : page.bands) {
            for (const report::ReportObject &object : band.objects) {
                if (object.text.contains(needle))
                    return object.id;
            }
        }
    }
    return -1;
}

// Looks only at the first page; returns -1 when no band there has the name.
int bandNamed(const report::Report &report, const QString &name)
{
    for (const report::Band &band : report.page(0).bands) {
        if (band.name == name)
            return band.id;
    }
    return -1;
}

// One row of the receipt with a few fields filled in.
class FakeDataset : public report::Dataset
{
public:
    // Matches the dataset name in the field expressions that resolve below.
    QString name() const override { return QStringLiteral("frxDBDataset1"); }
    QStringList fieldNames() const override
    {
        return {QStringLiteral("顾客名称"), QStringLiteral("金额")};
    }
    void open() override { m_open = true; }
    void close() override { m_open = false; }
    bool isOpen() const override { return m_open; }
    int rowCount() const override { return 1; }
    // The row is ignored: field 0 gives the name "张三" and any other field gives 12.5.
    QVariant value(int, int field) const override
    {
        return field == 0 ? QVariant(QStringLiteral("张三")) : QVariant(12.5);
    }

private:
    bool m_open = false;
};

} // namespace

class TestDesignDocument : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void undoRedoRoundTrip_data();
    void undoRedoRoundTrip();
    void dragMergesIntoOneStep();
    void dragBackToStartLeavesNoStep();
    void multiSelectionEditIsOneStep();
    void signalsNameWhatChanged();
    void saveThenReloadEquals();
    void clipboardCarriesObjectsWhole();
    void foreignClipboardDataPastesNothing();
    void fieldValuesFillExpressions();
};

// Each row is one edit that must change the report and push exactly one undo step; the round trip
// test runs them all the same way.
void TestDesignDocument::undoRedoRoundTrip_data()
{
    QTest::addColumn<std::function<void(DesignDocument &)>>("edit");
    // Looks the object up again on each call, so every edit acts on the document it is given.
    const auto customer = [](DesignDocument &d) {
        return objectWithText(d.report(), QStringLiteral("顾客名称\""));
    };
    QTest::newRow("move") << std::function<void(DesignDocument &)>([=](DesignDocument &d) {
        const int id = customer(d);
        // 0 is passed in place of an id from newDragId, so this move is a step of its own.
        d.changeGeometries({{id, QRectF(30.0, 17.0, 110.0, 5.0)}}, 0, QString());
    });
    QTest::newRow("resize") << std::function<void(DesignDocument &)>([=](DesignDocument &d) {
        const int id = customer(d);
        // Fractional sizes check that values come back exactly, not rounded, through undo and
        // redo.
        d.changeGeometries({{id, QRectF(27.0, 15.0, 80.25, 7.5)}}, 0, QString());
    });
    QTest::newRow("property") << std::function<void(DesignDocument &)>([=](DesignDocument &d) {
        d.changeProperty({customer(d)}, ObjectProperty::Text, QStringLiteral("先生"));
    });
    QTest::newRow("font") << std::function<void(DesignDocument &)>([=](DesignDocument &d) {
        // Starts from the object's current font so that only bold and size differ.
        report::FontSpec font = d.report().object(customer(d))->style.font;
        font.bold = true;
        font.pointSize = 12.0;
        d.changeProperty({customer(d)}, ObjectProperty::Font, QVariant::fromValue(font));
    });
    QTest::newRow("add") << std::function<void(DesignDocument &)>([](DesignDocument &d) {
        // An empty name is given; signalsNameWhatChanged shows the document then picks a free
        // MemoN name.
        d.addObject(bandNamed(d.report(), QStringLiteral("MasterData1")),
                    report::ReportObject::makeText(QString(), QRectF(1, 1, 10, 5),
                                                   QStringLiteral("新")));
    });
    QTest::newRow("delete") << std::function<void(DesignDocument &)>([=](DesignDocument &d) {
        d.removeObjects({customer(d)}, QString());
    });
    QTest::newRow("to band") << std::function<void(DesignDocument &)>([=](DesignDocument &d) {
        // Each entry gives the object, its new band and its geometry in that band.
        d.moveObjectsToBands({{customer(d), bandNamed(d.report(), QStringLiteral("PageFooter1")),
                               QRectF(27.0, 30.0, 110.0, 5.0)}},
                             QString());
    });
    QTest::newRow("add band") << std::function<void(DesignDocument &)>([](DesignDocument &d) {
        // The new band's description is given the document's current object names along with its
        // type.
        d.addBand(0, BandDescription::newBand(report::BandType::PageHeader, d.objectNames(),
                                              QString()));
    });
    QTest::newRow("remove band") << std::function<void(DesignDocument &)>([](DesignDocument &d) {
        // The title band holds objects: they must come back with it, ids and all.
        d.removeBand(bandNamed(d.report(), QStringLiteral("ReportTitle1")));
    });
    QTest::newRow("band height") << std::function<void(DesignDocument &)>([](DesignDocument &d) {
        d.resizeBand(bandNamed(d.report(), QStringLiteral("MasterData1")), 12.5, 0);
    });
    QTest::newRow("page setup") << std::function<void(DesignDocument &)>([](DesignDocument &d) {
        PageSetup setup;
        setup.paperSize = QSizeF(241.0, 140.0);
        setup.orientation = report::Page::Orientation::Landscape;
        setup.margins = QMarginsF(5.0, 6.5, 7.0, 8.0);
        d.setPageSetup(0, setup);
    });
}

// Report equality compares the whole report, so any field an undo failed to restore makes the
// check fail.
void TestDesignDocument::undoRedoRoundTrip()
{
    QFETCH(std::function<void(DesignDocument &)>, edit);
    DesignDocument document(report::defaultReceiptTemplate());
    const report::Report before = document.report();
    edit(document);
    const report::Report after = document.report();
    QVERIFY(!(after == before));
    QCOMPARE(document.undoStack()->count(), 1);
    QVERIFY(document.isModified());

    document.undoStack()->undo();
    QVERIFY(document.report() == before);
    // Undoing back to the starting point makes the document count as unmodified again.
    QVERIFY(!document.isModified());
    document.undoStack()->redo();
    QVERIFY(document.report() == after);
    // A second round trip: commands keep what they need across repeats.
    document.undoStack()->undo();
    QVERIFY(document.report() == before);
    document.undoStack()->redo();
    QVERIFY(document.report() == after);
}

// Five calls with one drag id must merge into one step holding the last geometry: x becomes 27 + 5
// = 32.
void TestDesignDocument::dragMergesIntoOneStep()
{
    DesignDocument document(report::defaultReceiptTemplate());
    const report::Report before = document.report();
    const int id = objectWithText(document.report(), QStringLiteral("顾客名称\""));
    const int other = objectWithText(document.report(), QStringLiteral("地址\""));
    const int drag = document.newDragId();
    for (int step = 1; step <= 5; ++step) {
        // Both objects move in each call, so the merged step must also hold the second object's
        // last position.
        document.changeGeometries({{id, QRectF(27.0 + step, 15.0, 110.0, 5.0)},
                                   {other, QRectF(19.0 + step, 23.0, 119.0, 5.0)}},
                                  drag, QString());
    }
    QCOMPARE(document.undoStack()->count(), 1);
    QCOMPARE(document.report().object(id)->geometry, QRectF(32.0, 15.0, 110.0, 5.0));
    // A new drag is a new step.
    document.changeGeometries({{id, QRectF(40.0, 15.0, 110.0, 5.0)}}, document.newDragId(),
                              QString());
    QCOMPARE(document.undoStack()->count(), 2);
    document.undoStack()->undo();
    document.undoStack()->undo();
    QVERIFY(document.report() == before);
}

// 27.0 is the object's starting x, so a drag that ends where it started changes nothing and must
// leave no step and no modified flag.
void TestDesignDocument::dragBackToStartLeavesNoStep()
{
    DesignDocument document(report::defaultReceiptTemplate());
    const int id = objectWithText(document.report(), QStringLiteral("顾客名称\""));
    const int drag = document.newDragId();
    document.changeGeometries({{id, QRectF(30.0, 15.0, 110.0, 5.0)}}, drag, QString());
    document.changeGeometries({{id, QRectF(27.0, 15.0, 110.0, 5.0)}}, drag, QString());
    QCOMPARE(document.undoStack()->count(), 0);
    QVERIFY(!document.isModified());
}

// The function form gives each object its own font with only bold set, and all three changes form
// a single step.
void TestDesignDocument::multiSelectionEditIsOneStep()
{
    DesignDocument document(report::defaultReceiptTemplate());
    const report::Report before = document.report();
    const QList<int> ids = {objectWithText(document.report(), QStringLiteral("顾客名称\"")),
                            objectWithText(document.report(), QStringLiteral("地址\"")),
                            objectWithText(document.report(), QStringLiteral("备注\""))};
    document.changeProperty(ids, ObjectProperty::Font,
                            [](const report::ReportObject &object) {
                                report::FontSpec font = object.style.font;
                                font.bold = true;
                                return QVariant::fromValue(font);
                            },
                            QString());
    QCOMPARE(document.undoStack()->count(), 1);
    for (int id : ids)
        QVERIFY(document.report().object(id)->style.font.bold);
    document.undoStack()->undo();
    QVERIFY(document.report() == before);
}

// Each spy checks that the signal's first argument is the id of the object or band that changed.
void TestDesignDocument::signalsNameWhatChanged()
{
    DesignDocument document(report::defaultReceiptTemplate());
    QSignalSpy changed(&document, &DesignDocument::objectChanged);
    QSignalSpy added(&document, &DesignDocument::objectAdded);
    QSignalSpy removed(&document, &DesignDocument::objectRemoved);
    QSignalSpy band(&document, &DesignDocument::bandChanged);
    const int id = objectWithText(document.report(), QStringLiteral("顾客名称\""));
    document.changeProperty({id}, ObjectProperty::WordWrap, false);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().first().toInt(), id);
    const int master = bandNamed(document.report(), QStringLiteral("MasterData1"));
    const QSet<QString> namesBefore = document.objectNames();
    const int newId = document.addObject(master, report::ReportObject::makeText(
                                                     QString(), QRectF(0, 0, 5, 5), QString()));
    QCOMPARE(added.size(), 1);
    QCOMPARE(added.first().first().toInt(), newId);
    // A free MemoN name, like the objects the template already has.
    const QString name = document.report().object(newId)->name;
    QVERIFY(name.startsWith(QStringLiteral("Memo")));
    QVERIFY(!namesBefore.contains(name));
    // Undoing the add removes the object, which is reported as one objectRemoved signal.
    document.undoStack()->undo();
    QCOMPARE(removed.size(), 1);
    // The band signal carries the band's id, not the id of any object in it.
    document.resizeBand(master, 9.0, 0);
    QCOMPARE(band.size(), 1);
    QCOMPARE(band.first().first().toInt(), master);
}

// The 30.05 mm position checks that a fraction of a millimetre survives writing and reading the
// file.
void TestDesignDocument::saveThenReloadEquals()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("printpf.fr3"));
    DesignDocument document(report::defaultReceiptTemplate());
    const int id = objectWithText(document.report(), QStringLiteral("顾客名称\""));
    document.changeGeometries({{id, QRectF(30.05, 17.0, 110.0, 5.0)}}, 0, QString());
    document.changeProperty({id}, ObjectProperty::Format,
                            QVariant::fromValue(report::DisplayFormat(QStringLiteral("%2.2f"))));
    QVERIFY(document.isModified());
    // Saving clears the modified flag and makes the given path the document's file name.
    document.save(path);
    QVERIFY(!document.isModified());
    QCOMPARE(document.fileName(), path);

    report::Report reloaded;
    report::loadTemplate(reloaded, path);
    QVERIFY(reloaded == document.report());
    QCOMPARE(reloaded.object(id)->geometry, QRectF(30.05, 17.0, 110.0, 5.0));
}

// Copies every object of the first band plus a picture with raw image bytes and two frame sides,
// so that binary data and flags also pass through the clipboard.
void TestDesignDocument::clipboardCarriesObjectsWhole()
{
    const report::Report source = report::defaultReceiptTemplate();
    QList<report::ReportObject> objects;
    for (const report::ReportObject &object : source.page(0).bands.first().objects)
        objects.append(object);
    report::ReportObject picture;
    picture.type = report::ObjectType::Picture;
    picture.name = QStringLiteral("Picture1");
    picture.geometry = QRectF(1, 2, 3, 4);
    // The explicit length of 15 keeps every byte; the data is not a real image, only bytes that
    // must come back unchanged.
    picture.imageData = QByteArray("\x89PNG not really", 15);
    picture.style.frame.sides = report::Frame::Left | report::Frame::Bottom;
    objects.append(picture);

    std::unique_ptr<QMimeData> data(ObjectClipboard::toMimeData(objects));
    QVERIFY(data->hasFormat(QString::fromLatin1(ObjectClipboard::MimeType)));
    // Besides its own format the data also carries plain text, which holds the objects' text.
    QVERIFY(data->text().contains(QStringLiteral("顾客名称")));
    const QList<report::ReportObject> back = ObjectClipboard::fromMimeData(data.get());
    QCOMPARE(back.size(), objects.size());
    for (int i = 0; i < objects.size(); ++i) {
        report::ReportObject expected = objects[i];
        report::ReportObject actual = back[i];
        // Ids are set to zero on both sides so they play no part in the comparison; every other
        // field must match.
        expected.id = 0;
        actual.id = 0;
        QVERIFY2(actual == expected, qPrintable(expected.name));
    }
}

// Malformed data under the clipboard's own format and plain text alone must both paste as an empty
// list.
void TestDesignDocument::foreignClipboardDataPastesNothing()
{
    QMimeData data;
    data.setData(QString::fromLatin1(ObjectClipboard::MimeType), "<not a template");
    QVERIFY(ObjectClipboard::fromMimeData(&data).isEmpty());
    QMimeData text;
    text.setText(QStringLiteral("hello"));
    QVERIFY(ObjectClipboard::fromMimeData(&text).isEmpty());
}

void TestDesignDocument::fieldValuesFillExpressions()
{
    FakeDataset dataset;
    // Taking the snapshot opens the dataset to read it and closes it again.
    const FieldValues values = FieldValues::fromDataset(dataset);
    QVERIFY(!dataset.isOpen()); // closed again after the snapshot
    QCOMPARE(values.resolve(QStringLiteral("顾客：[frxDBDataset1.\"顾客名称\"]"),
                            report::DisplayFormat()),
             QStringLiteral("顾客：张三"));
    // The "%2.2f" format turns the value 12.5 into "12.50".
    QCOMPARE(values.resolve(QStringLiteral("[frxDBDataset1.\"金额\"]"),
                            report::DisplayFormat(QStringLiteral("%2.2f"))),
             QStringLiteral("12.50"));
    // Unknown fields and other datasets stay as written.
    QCOMPARE(values.resolve(QStringLiteral("[frxDBDataset1.\"无此字段\"]"),
                            report::DisplayFormat()),
             QStringLiteral("[frxDBDataset1.\"无此字段\"]"));
}

// QTEST_MAIN makes the application object and runs every slot of TestDesignDocument.
QTEST_MAIN(TestDesignDocument)
#include "tst_designdocument.moc"
