// The proportional resizer on the main window: bounds and fonts follow the client size, always
// from the recorded layout.

#include "ui/application.h"
#include "ui/mainwindow/resizer.h"
#include "ui/mainwindow/mainwindow.h"

#include <QLabel>
#include <QToolButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The controls with their design bounds (inside entryBox except the toolbar and group box).
const QList<std::pair<const char *, QRect>> &designBounds()
{
    static const QList<std::pair<const char *, QRect>> bounds = {
        {"toolBar", {0, 0, 669, 55}},          {"entryBox", {0, 55, 669, 492}},
        {"dateLabel", {4, 16, 97, 25}},        {"dateEdit", {96, 16, 81, 25}},
        {"categoryLabel", {184, 16, 97, 25}},  {"categoryBox", {272, 18, 121, 21}},
        {"numberLabel", {400, 16, 97, 25}},    {"numberEdit", {488, 16, 177, 21}},
        {"customerLabel", {8, 64, 68, 25}},    {"customerEdit", {80, 62, 577, 21}},
        {"addressLabel", {40, 95, 54, 22}},    {"addressEdit", {80, 96, 577, 21}},
        {"itemGrid", {5, 119, 658, 269}},      {"capitalsLabel", {16, 391, 257, 25}},
        {"capitalsEdit", {248, 392, 409, 21}}, {"remarkLabel", {24, 427, 57, 25}},
        {"remarkEdit", {72, 431, 585, 21}},    {"issuerLabel", {4, 463, 97, 25}},
        {"issuerEdit", {72, 463, 101, 21}},    {"payeeLabel", {212, 462, 97, 25}},
        {"payeeEdit", {281, 460, 113, 21}},
    };
    return bounds;
}

const char *const labels16[] = {"issuerLabel", "categoryLabel", "numberLabel", "dateLabel",
                                "payeeLabel",  "capitalsLabel", "remarkLabel"};
const char *const labels13[] = {"customerLabel", "addressLabel"};

} // namespace

class TestResizer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void designLayout();
    void scaledBounds_data();
    void scaledBounds();
    void fonts_data();
    void fonts();
    void backToDesignSize();
    void maximisedTextGrowsAndFits_data();
    void maximisedTextGrowsAndFits();
    void screenshots();

private:
    QWidget *control(const char *name) const;
    void resizeClient(int width, int height);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MainWindow> m_window;
};

QWidget *TestResizer::control(const char *name) const
{
    auto *widget = m_window->findChild<QWidget *>(QString::fromLatin1(name));
    if (!widget)
        qFatal("no control %s", name);
    return widget;
}

void TestResizer::resizeClient(int width, int height)
{
    m_window->resize(width, height);
    QTRY_COMPARE(m_window->size(), QSize(width, height));
}

void TestResizer::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_window = std::make_unique<MainWindow>(m_dir->path() + u'/');
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // The rule divides by the screen's resolution; the headless screen has the design's.
    QCOMPARE(m_window->logicalDpiX(), 96);
    QCOMPARE(m_window->size(), QSize(669, 547));
}

void TestResizer::cleanup()
{
    m_window.reset();
    m_dir.reset();
}

void TestResizer::designLayout()
{
    QVERIFY(m_window->findChild<Resizer *>(u"resizer"_s));
    for (const auto &[name, bounds] : designBounds())
        QCOMPARE(control(name)->geometry(), bounds);
}

void TestResizer::scaledBounds_data()
{
    QTest::addColumn<QSize>("client");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("expected");
    for (const auto &[name, r] : designBounds()) {
        QTest::addRow("double both, %s", name)
            << QSize(1338, 1094) << QString::fromLatin1(name)
            << QRect(r.x() * 2, r.y() * 2, r.width() * 2, r.height() * 2);
        QTest::addRow("double width, %s", name) << QSize(1338, 547) << QString::fromLatin1(name)
                                                << QRect(r.x() * 2, r.y(), r.width() * 2, r.height());
    }
    // Width 892 is 4/3 of the design: 4 x 4/3 = 5.33 -> 5, 97 x 4/3 = 129.33 -> 129,
    // 488 x 4/3 = 650.67 -> 651, 177 x 4/3 = 236; heights at 3/2 (547 -> 820.5 -> 820 client):
    // fy = 820/547, so 16 -> 23.98 -> 24, 25 -> 37.48 -> 37, 21 -> 31.48 -> 31.
    QTest::addRow("4/3 width, dateLabel")
        << QSize(892, 820) << u"dateLabel"_s << QRect(5, 24, 129, 37);
    QTest::addRow("4/3 width, numberEdit")
        << QSize(892, 820) << u"numberEdit"_s << QRect(651, 24, 236, 31);
    // Width 334: 5 x 334/669 = 2.496 -> 2, 658 x 334/669 = 328.51 -> 329; heights stay.
    QTest::addRow("half width, grid")
        << QSize(334, 547) << u"itemGrid"_s << QRect(2, 119, 329, 269);
    // Tiny windows keep every control at least one pixel wide and high.
    QTest::addRow("tiny, addressLabel") << QSize(10, 10) << u"addressLabel"_s << QRect(1, 2, 1, 1);
}

void TestResizer::scaledBounds()
{
    QFETCH(QSize, client);
    QFETCH(QString, name);
    QFETCH(QRect, expected);
    resizeClient(client.width(), client.height());
    QCOMPARE(control(name.toLatin1().constData())->geometry(), expected);
}

void TestResizer::fonts_data()
{
    QTest::addColumn<QSize>("client");
    QTest::addColumn<int>("windowPoints");
    QTest::addColumn<int>("label16Points"); // labels of 16 pixels: 12 points at 96 dpi
    QTest::addColumn<int>("label13Points"); // labels of 13 pixels: 10 points at 96 dpi
    QTest::addColumn<int>("gridPoints");    // the grid's own 8 points
    QTest::newRow("double both") << QSize(1338, 1094) << 16 << 24 << 20 << 16;
    // Only one direction grows: the smaller factor (1) wins, nothing changes.
    QTest::newRow("double width") << QSize(1338, 547) << 8 << 12 << 10 << 8;
    QTest::newRow("double height") << QSize(669, 1094) << 8 << 12 << 10 << 8;
    // ff = 4/3: window 10.67 rounds to 11; labels 16 and 13.33 and the grid's 10.67 truncate
    // to 16, 13 and 10.
    QTest::newRow("four thirds") << QSize(892, 740) << 11 << 16 << 13 << 10;
    // ff = 1137/669 = 1.6996: window 13.6 -> 14; labels 20.39 -> 20 and 16.996 -> 16, grid
    // 13.6 -> 13 (the controls truncate where the window font rounds).
    QTest::newRow("1.7") << QSize(1137, 930) << 14 << 20 << 16 << 13;
}

void TestResizer::fonts()
{
    QFETCH(QSize, client);
    QFETCH(int, windowPoints);
    QFETCH(int, label16Points);
    QFETCH(int, label13Points);
    QFETCH(int, gridPoints);
    const QFont label16 = control("dateLabel")->font();
    const QFont label13 = control("customerLabel")->font();
    resizeClient(client.width(), client.height());

    auto points = [](const QFont &font) {
        return font.pointSize() > 0 ? font.pointSize() : qRound(font.pixelSize() * 72.0 / 96);
    };
    QCOMPARE(points(m_window->font()), windowPoints);
    // Edits and the date picker use the window font.
    QCOMPARE(points(control("numberEdit")->font()), windowPoints);
    QCOMPARE(points(control("dateEdit")->font()), windowPoints);
    QCOMPARE(points(control("itemGrid")->font()), gridPoints);
    for (const char *name : labels16) {
        QCOMPARE(points(control(name)->font()), label16Points);
        if (label16Points == 12)
            QCOMPARE(control(name)->font(), label16);
    }
    for (const char *name : labels13) {
        QCOMPARE(points(control(name)->font()), label13Points);
        if (label13Points == 10)
            QCOMPARE(control(name)->font(), label13);
    }
}

void TestResizer::backToDesignSize()
{
    QHash<QString, QFont> fonts;
    for (const auto &[name, bounds] : designBounds())
        fonts.insert(QString::fromLatin1(name), control(name)->font());
    const QFont windowFont = m_window->font();

    // Odd sizes on the way must leave no trace: each pass starts from the recorded layout.
    for (const QSize size : {QSize(1338, 1094), QSize(701, 603), QSize(1000, 555), QSize(333, 277),
                             QSize(669, 547)})
        resizeClient(size.width(), size.height());

    for (const auto &[name, bounds] : designBounds()) {
        QCOMPARE(control(name)->geometry(), bounds);
        QCOMPARE(control(name)->font(), fonts.value(QString::fromLatin1(name)));
    }
    QCOMPARE(m_window->font(), windowFont);
    QCOMPARE(m_window->font().pointSize(), 8);
    QCOMPARE(control("capitalsLabel")->font().pixelSize(), 16);
    QCOMPARE(control("addressLabel")->font().pixelSize(), 13);
}

void TestResizer::maximisedTextGrowsAndFits_data()
{
    QTest::addColumn<QSize>("client");
    QTest::addColumn<int>("windowPoints");
    QTest::addColumn<int>("gridPoints");
    // Maximised on a 1366 × 768 and a 1920 × 1080 screen (a panel and the title bar take about
    // 70 px): ff = 698/547 and 1010/547.
    QTest::newRow("1366 x 768") << QSize(1366, 698) << 10 << 10;
    QTest::newRow("1920 x 1080") << QSize(1920, 1010) << 15 << 14;
}

// Maximised, the entry's text grows with the window, the grid's included, and none of it is cut:
// every label, toolbar caption and grid caption still shows whole.
void TestResizer::maximisedTextGrowsAndFits()
{
    QFETCH(QSize, client);
    QFETCH(int, windowPoints);
    QFETCH(int, gridPoints);
    resizeClient(client.width(), client.height());
    QCOMPARE(m_window->font().pointSize(), windowPoints);
    QCOMPARE(control("itemGrid")->font().pointSize(), gridPoints);
    QCOMPARE(control("customerEdit")->font().pointSize(), windowPoints);
    // The toolbar lays its buttons out for the larger captions once events run.
    QTRY_VERIFY(control("designButton")->width() >= control("designButton")->sizeHint().width());
    for (auto *button : m_window->findChildren<QToolButton *>()) {
        if (button->text().isEmpty())
            continue;
        QVERIFY2(button->width() >= button->sizeHint().width(), qPrintable(button->objectName()));
        QVERIFY2(control("toolBar")->rect().contains(button->geometry()), qPrintable(button->objectName()));
    }
    for (auto *label : m_window->findChildren<QLabel *>()) {
        if (label->text().isEmpty() || !label->isVisible())
            continue;
        const QSize needed = label->fontMetrics().size(Qt::TextSingleLine, label->text());
        QVERIFY2(needed.width() <= label->width() && needed.height() <= label->height() + 2,
                 qPrintable(u"%1: %2x%3 in %4x%5"_s.arg(label->objectName())
                                .arg(needed.width()).arg(needed.height())
                                .arg(label->width()).arg(label->height())));
    }
}

// With PIAOJU_SCREENSHOT_DIR set, the window maximised on a 1366 × 768 and a 1920 × 1080 screen
// (a panel and the title bar take about 70 px of the height), to look at.
void TestResizer::screenshots()
{
    const QString dir = qEnvironmentVariable("PIAOJU_SCREENSHOT_DIR");
    if (dir.isEmpty())
        QSKIP("set PIAOJU_SCREENSHOT_DIR to write the screenshots");
    for (const QSize &client : {QSize(1366, 698), QSize(1920, 1010)}) {
        resizeClient(client.width(), client.height());
        QTest::qWait(100); // the toolbar lays its buttons out again after the font change
        m_window->grab().save(QStringLiteral("%1/main-window-maximised-%2.png").arg(dir).arg(client.width()));
    }
}

int main(int argc, char *argv[])
{
    Application app(argc, argv);
    TestResizer test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_resizer.moc"
