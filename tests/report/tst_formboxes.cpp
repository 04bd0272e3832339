/*
 * Checks FormBoxes against hand-written rule lists. snap finds the nearest rule that meets an
 * object's edge within a distance, boxAt finds the box that rules close around a point, and
 * fitInside shrinks a box by padding. Rules are FormRule values of orientation, position and the
 * extent from and to, built by two helpers. Most rows use smallForm, so the expected numbers can
 * be read off its layout.
 */
#include "form/formboxes.h"

#include <QTest>

using namespace report;

// These metatypes let QTest columns carry an optional box and a list of rules.
Q_DECLARE_METATYPE(std::optional<QRectF>)
Q_DECLARE_METATYPE(QList<report::FormRule>)

class TestFormBoxes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void snapFindsNearestRuleThatMeetsTheEdge_data();
    void snapFindsNearestRuleThatMeetsTheEdge();
    void boxAroundAPoint_data();
    void boxAroundAPoint();
    void fitKeepsPaddingFromEveryRule_data();
    void fitKeepsPaddingFromEveryRule();
};

namespace {

// For a horizontal rule, the position is y, and from and to are x values.
FormRule horizontal(double y, double from, double to)
{
    return {Qt::Horizontal, y, from, to};
}

FormRule vertical(double x, double from, double to)
{
    return {Qt::Vertical, x, from, to};
}

// A small form: an outer box 10..110 × 20..60 with a row rule at y 35 and a column rule at
// x 50 that stops at the row rule (so the lower row is one wide box).
QList<FormRule> smallForm()
{
    // The six rules are three row rules, the two sides, and one column rule that runs only from 20
    // to 35.
    return {horizontal(20, 10, 110), horizontal(35, 10, 110), horizontal(60, 10, 110),
            vertical(10, 20, 60), vertical(110, 20, 60), vertical(50, 20, 35)};
}

} // namespace

void TestFormBoxes::snapFindsNearestRuleThatMeetsTheEdge_data()
{
    // Each row gives the orientation of the rules to snap to, the object's edge positions, its
    // span along the rules and the largest snap distance; it expects the edge index and the rule's
    // position.
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QList<double>>("edges");
    QTest::addColumn<double>("spanFrom");
    QTest::addColumn<double>("spanTo");
    QTest::addColumn<double>("distance");
    QTest::addColumn<int>("edge");        // -1: no snap
    QTest::addColumn<double>("position"); // of the rule snapped to

    const int h = Qt::Horizontal;
    const int v = Qt::Vertical;
    // Edge 34.4 is 0.6 from the rule at 35, within 1.0, and the span 60 to 80 lies inside that
    // rule's 10 to 110.
    QTest::newRow("top edge just above a rule") << h << QList<double>{34.4, 39.4} << 60.0 << 80.0
                                                << 1.0 << 0 << 35.0;
    QTest::newRow("bottom edge just below a rule") << h << QList<double>{55.3, 60.3} << 60.0
                                                   << 80.0 << 1.0 << 1 << 60.0;
    // 19.2 is 0.8 from rule 20 and 34.8 is 0.2 from rule 35, so edge 1 wins.
    QTest::newRow("nearer of two edges wins") << h << QList<double>{19.2, 34.8} << 60.0 << 80.0
                                              << 1.0 << 1 << 35.0;
    // The nearest gap is 33.5 to 35, which is 1.5, more than the distance 1.0.
    QTest::newRow("too far") << h << QList<double>{33.5, 38.5} << 60.0 << 80.0 << 1.0 << -1
                             << 0.0;
    // The column rule at x 50 ends at 35, and the object's span 40 to 45 lies beyond its end.
    QTest::newRow("rule ends before the object") << v << QList<double>{49.6, 79.6} << 40.0 << 45.0
                                                 << 1.0 << -1 << 0.0;
    QTest::newRow("rule meets the object") << v << QList<double>{49.6, 79.6} << 30.0 << 45.0
                                           << 1.0 << 0 << 50.0;
    // The span starts 0.8 past the rule's end at 35, yet it still snaps.
    QTest::newRow("rule's end within slack") << v << QList<double>{50.3} << 35.8 << 40.0 << 1.0
                                             << 0 << 50.0;
    // Every horizontal rule ends at x 110, before the span that starts at 120.
    QTest::newRow("object beside the whole form") << h << QList<double>{35.2} << 120.0 << 150.0
                                                  << 1.0 << -1 << 0.0;
    // The same 1.5 gap snaps once the distance is 2.0.
    QTest::newRow("wider distance when zoomed out") << h << QList<double>{33.5} << 60.0 << 80.0
                                                    << 2.0 << 0 << 35.0;
}

void TestFormBoxes::snapFindsNearestRuleThatMeetsTheEdge()
{
    QFETCH(int, orientation);
    QFETCH(QList<double>, edges);
    QFETCH(double, spanFrom);
    QFETCH(double, spanTo);
    QFETCH(double, distance);
    QFETCH(int, edge);
    QFETCH(double, position);

    const FormBoxes boxes(smallForm());
    const auto snap = boxes.snap(Qt::Orientation(orientation), edges, spanFrom, spanTo, distance);
    if (edge < 0) {
        QVERIFY(!snap);
        return;
    }
    QVERIFY(snap);
    QCOMPARE(snap->edge, edge);
    QCOMPARE(snap->rule.position, position);
    // offset moves the chosen edge onto the rule: 34.4 + 0.6 = 35.
    QCOMPARE(edges[edge] + snap->offset, position);
}

void TestFormBoxes::boxAroundAPoint_data()
{
    QTest::addColumn<QList<FormRule>>("rules");
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<std::optional<QRectF>>("box");

    // (30, 25) is closed by y 20, y 35, x 10 and the column rule at x 50.
    QTest::newRow("upper left cell") << smallForm() << QPointF(30, 25)
                                     << std::optional(QRectF(QPointF(10, 20), QPointF(50, 35)));
    QTest::newRow("upper right cell") << smallForm() << QPointF(100, 30)
                                      << std::optional(QRectF(QPointF(50, 20), QPointF(110, 35)));
    // At y 50 the column rule, which ends at 35, does not reach, so the box runs from x 10 to x
    // 110.
    QTest::newRow("lower row spans the width") << smallForm() << QPointF(30, 50)
                                               << std::optional(QRectF(QPointF(10, 35), QPointF(110, 60)));
    QTest::newRow("outside the form") << smallForm() << QPointF(5, 50) << std::optional<QRectF>();
    QTest::newRow("below the form") << smallForm() << QPointF(30, 70) << std::optional<QRectF>();
    QTest::newRow("no rules") << QList<FormRule>() << QPointF(30, 25) << std::optional<QRectF>();
    // Rules as a scan gives them: ends short of the corners, reversed ends.
    QTest::newRow("ragged corners")
        << QList<FormRule>{horizontal(20.05, 10.6, 109.5), horizontal(34.95, 109.4, 10.5),
                           vertical(10.02, 20.7, 34.3), vertical(49.97, 20.5, 34.6)}
        << QPointF(30, 34.5) << std::optional(QRectF(QPointF(10.02, 20.05), QPointF(49.97, 34.95)));
}

void TestFormBoxes::boxAroundAPoint()
{
    QFETCH(QList<FormRule>, rules);
    QFETCH(QPointF, point);
    QFETCH(std::optional<QRectF>, box);

    const std::optional<QRectF> found = FormBoxes(rules).boxAt(point);
    QCOMPARE(found.has_value(), box.has_value());
    if (box) {
        // Each side is compared within 1e-9, so the box must come straight from the rule
        // positions.
        QVERIFY2(qAbs(found->left() - box->left()) < 1e-9 && qAbs(found->top() - box->top()) < 1e-9
                     && qAbs(found->right() - box->right()) < 1e-9
                     && qAbs(found->bottom() - box->bottom()) < 1e-9,
                 qPrintable(QStringLiteral("found %1,%2 %3×%4")
                                .arg(found->x()).arg(found->y())
                                .arg(found->width()).arg(found->height())));
    }
}

void TestFormBoxes::fitKeepsPaddingFromEveryRule_data()
{
    QTest::addColumn<QRectF>("box");
    QTest::addColumn<double>("padding");
    QTest::addColumn<QRectF>("fitted");

    // 0.8 comes off every side: 40 - 1.6 = 38.4 and 15 - 1.6 = 13.4.
    QTest::newRow("ordinary box") << QRectF(10, 20, 40, 15) << 0.8 << QRectF(10.8, 20.8, 38.4, 13.4);
    QTest::newRow("no padding") << QRectF(10, 20, 40, 15) << 0.0 << QRectF(10, 20, 40, 15);
    // A height of 1 is less than twice 0.8, so the height collapses to 0 at the middle, 20 + 0.5.
    QTest::newRow("too low for the padding") << QRectF(10, 20, 40, 1) << 0.8
                                             << QRectF(10.8, 20.5, 38.4, 0);
    // Negative sizes give the same box as 10 to 50 × 20 to 35; padding 1 then gives 11, 21, 38 ×
    // 13.
    QTest::newRow("given corners reversed") << QRectF(50, 35, -40, -15) << 1.0
                                            << QRectF(11, 21, 38, 13);
}

void TestFormBoxes::fitKeepsPaddingFromEveryRule()
{
    QFETCH(QRectF, box);
    QFETCH(double, padding);
    QFETCH(QRectF, fitted);

    const QRectF result = FormBoxes::fitInside(box, padding);
    QVERIFY2(qAbs(result.left() - fitted.left()) < 1e-9 && qAbs(result.top() - fitted.top()) < 1e-9
                 && qAbs(result.width() - fitted.width()) < 1e-9
                 && qAbs(result.height() - fitted.height()) < 1e-9,
             qPrintable(QStringLiteral("%1,%2 %3×%4").arg(result.x()).arg(result.y())
                            .arg(result.width()).arg(result.height())));
}

// No application object is created, because these tests use only value types and geometry.
QTEST_APPLESS_MAIN(TestFormBoxes)
#include "tst_formboxes.moc"
