// Where the designer and the 票据记录 window open: within the screen's free area, at the size and
// place they were closed at when those still fit.

#include "ui/designer/windowplacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

using designer::WindowPlacement;

// Checks WindowPlacement::fitted against table rows, then the save and restore round trip through
// a real QSettings file.
class TestWindowPlacement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fitted_data()
    {
        QTest::addColumn<QRect>("wanted");
        QTest::addColumn<bool>("placeKnown");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("expected");
        // Each expected rectangle is worked out from the free area less this frame allowance,
        // because the window's frame, not just its inside, has to fit on screen.
        const QMargins frame = WindowPlacement::FrameAllowance;
        // A 1366 × 768 laptop with a 40 px panel at the bottom.
        const QRect laptop(0, 0, 1366, 728);
        // room is the space a window's inner rectangle may use on the laptop; every centred result
        // below is centred on room, not on the raw free area.
        const QRect room = laptop.marginsRemoved(frame);
        // 1200 wide fits in 1366 less the frame, but 850 high does not fit in 728, so only the
        // height is cut to room's height.
        QRect centred(QPoint(), QSize(1200, room.height()));
        centred.moveCenter(room.center());
        // With placeKnown false the wanted position is ignored and the fitted size is centred.
        QTest::newRow("the designer's first size on a laptop") << QRect(0, 0, 1200, 850) << false
                                                               << laptop << centred;
        QRect small(QPoint(), QSize(920, 560));
        small.moveCenter(room.center());
        // The size fits, yet the 0, 0 origin is still dropped: a first size is always centred.
        QTest::newRow("a first size that fits is centred") << QRect(0, 0, 920, 560) << false << laptop
                                                           << small;
        QTest::newRow("a kept place that fits stays") << QRect(100, 80, 920, 560) << true << laptop
                                                      << QRect(100, 80, 920, 560);
        // The bottom edge is 400 + 560 = 960, past 728, so the place is dropped but the size is
        // kept and centred, giving the same rectangle as the row above.
        QTest::newRow("a kept place under the panel is given up")
            << QRect(100, 400, 920, 560) << true << laptop << small;
        // The left edge at 1500 lies beyond the laptop's 1366 px width.
        QTest::newRow("a kept place on a second screen to the right is given up")
            << QRect(1500, 80, 920, 560) << true << laptop << small;
        // The kept size 1900 × 1000 is larger than room both ways, so the result is room's own
        // size, centred.
        QRect shrunk(QPoint(), room.size());
        shrunk.moveCenter(room.center());
        QTest::newRow("a size kept on a larger screen shrinks")
            << QRect(10, 40, 1900, 1000) << true << laptop << shrunk;
        // A screen whose free area does not start at 0, 0 (a panel on the left and at the top).
        const QRect offset(64, 32, 1856, 1048);
        // Right edge 1400 and bottom 950 stay inside 64..1920 and 32..1080 less the frame, so the
        // kept place is used.
        QTest::newRow("a place on an offset screen stays") << QRect(200, 100, 1200, 850) << true
                                                           << offset << QRect(200, 100, 1200, 850);
        QRect onOffset(QPoint(), QSize(1200, 850));
        onOffset.moveCenter(offset.marginsRemoved(frame).center());
        // The left edge 10 is left of the free area's start at 64.
        QTest::newRow("a place left of the panel is given up") << QRect(10, 100, 1200, 850) << true
                                                              << offset << onOffset;
        // With an empty free area, fitted returns the wanted rectangle unchanged, position
        // included.
        QTest::newRow("no screen known: as wanted") << QRect(5, 5, 1200, 850) << true << QRect()
                                                   << QRect(5, 5, 1200, 850);
    }
    void fitted()
    {
        QFETCH(QRect, wanted);
        QFETCH(bool, placeKnown);
        QFETCH(QRect, available);
        QFETCH(QRect, expected);
        const QRect result = WindowPlacement::fitted(wanted, placeKnown, available);
        QCOMPARE(result, expected);
        // Beyond the exact match, every result grown by the frame allowance must lie inside the
        // free area; rows with no screen skip this check.
        if (!available.isEmpty())
            QVERIFY(available.contains(result.marginsAdded(WindowPlacement::FrameAllowance)));
    }

    // The size and place a window was closed at come back; a size too large for this screen,
    // kept by hand or from another screen, does not.
    void restoredFromSettings()
    {
        // The INI file lives in a temporary folder, so saved values start empty and never reach
        // the user's own settings.
        QTemporaryDir dir;
        QSettings settings(dir.filePath(QStringLiteral("placement.ini")), QSettings::IniFormat);
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        QWidget first;
        // Nothing is stored under Test yet, so restore falls back to the default size given.
        WindowPlacement::restore(&first, settings, QStringLiteral("Test"), QSize(300, 200));
        QCOMPARE(first.size(), QSize(300, 200));
        // Placed 40, 50 inside the primary screen's free area, so the saved place still fits when
        // it is read back.
        first.setGeometry(QRect(available.topLeft() + QPoint(40, 50), QSize(320, 210)));
        WindowPlacement::save(&first, settings, QStringLiteral("Test"));

        QWidget again;
        WindowPlacement::restore(&again, settings, QStringLiteral("Test"), QSize(300, 200));
        QCOMPARE(again.geometry(), first.geometry());

        // Writes the stored size straight under Test/size, twice the free area, as if it came from
        // a larger screen.
        settings.setValue(QStringLiteral("Test/size"), available.size() * 2);
        QWidget huge;
        WindowPlacement::restore(&huge, settings, QStringLiteral("Test"), QSize(300, 200));
        QVERIFY(available.contains(huge.geometry()));
        // Wider than the 300 px default: the stored size is shrunk to fit, not thrown away for the
        // default.
        QVERIFY(huge.width() > 300);
    }
};

QTEST_MAIN(TestWindowPlacement)
#include "tst_windowplacement.moc"
