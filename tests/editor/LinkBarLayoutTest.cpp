/*
 * Checks where PlaceLinkBar puts a link's bar and when IsAllLinkItemsHoriLayout reports a row. The
 * placement tests each start from Base, change a few inputs and compare exact positions, which are
 * relative to the component's top left. The row tests need real components, which WithLinkTops
 * builds from a list of link tops.
 */
#include <components/UZorvComFactory.h>
#include <editor/ULinkBarLayout.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

/** A 100 x 40 component at (200, 200) of a 1000 x 800 work area, bar 30 x 20. */
TLinkBarPlacementInput Base()
{
    // The fields not set here keep their defaults, and the single-link test relies on those for
    // its link count and scale.
    TLinkBarPlacementInput in;
    in.LinkArea = QRectF(0, 0, 100, 40);
    in.ComSize = QSizeF(100, 40);
    in.ComAbsTopLeft = QPointF(200, 200);
    in.VisibleClientRect = QRectF(0, 0, 1000, 800);
    in.BarSize = QSizeF(30, 20);
    return in;
}

// The caller owns the component. The list must not be empty, and the new component must already
// have a link, since the first top goes to that one.
std::unique_ptr<TZorvComponent> WithLinkTops(const QString &type, std::initializer_list<double> tops)
{
    std::unique_ptr<TZorvComponent> com(GlobalFactory().CreateComponent(type, nullptr, -1));
    com->Links().Items(0)->Area().Coords = QRectF(0, *tops.begin(), 20, 10);
    int i = 0;
    for (double t : tops) {
        if (i++ == 0)
            continue;
        TZorvLinkArea area;
        // i is already advanced here, so the second link starts at x = 40 and the third at 60;
        // only the tops decide the outcome.
        area.Coords = QRectF(20.0 * i, t, 20, 10);
        com->____AddLink(QString(), &area);
    }
    return com;
}

} // namespace

TEST(LinkBarLayout, SingleLinkBarSitsAboveTheAreasRightEndAndMovesBelowWithoutRoom)
{
    TLinkBarPlacementInput in = Base();
    TLinkBarPlacement p = PlaceLinkBar(in);
    EXPECT_TRUE(p.Above);
    EXPECT_FALSE(p.FlippedBelow);
    // 34 is the bar's width of 30 plus 4; -22 is its height of 20 plus a gap of 2.
    EXPECT_EQ(p.Pos, QPointF(100 - 34, -22));
    EXPECT_TRUE(p.IsCanShow);

    in.ComAbsTopLeft = QPointF(200, 10); // 10 - 2 - 20 is above the visible area
    p = PlaceLinkBar(in);
    EXPECT_TRUE(p.FlippedBelow);
    EXPECT_EQ(p.Pos.y(), 42);

    // The component is still at y = 10, so only this flag keeps the bar from moving below.
    in.TopRuleInvalid = true; // the component forbids it: the bar stays above
    p = PlaceLinkBar(in);
    EXPECT_FALSE(p.FlippedBelow);
    EXPECT_EQ(p.Pos.y(), -22);
}

TEST(LinkBarLayout, ColumnBarsGoRightOfTheirAreasAndLeftNearTheRightEdge)
{
    TLinkBarPlacementInput in = Base();
    in.LinkCount = 3;
    in.LinkArea = QRectF(0, 10, 100, 10);
    TLinkBarPlacement p = PlaceLinkBar(in);
    EXPECT_FALSE(p.Above);
    EXPECT_EQ(p.Pos, QPointF(106, 5)); // centred on the area: 10 + (10 - 20) / 2
    in.ComAbsTopLeft = QPointF(880, 200); // 880 + 100 + 6 + 30 passes 1000
    p = PlaceLinkBar(in);
    EXPECT_TRUE(p.FlippedLeft);
    // Left of the area: 0 - 6 - 30.
    EXPECT_EQ(p.Pos.x(), -36);
}

TEST(LinkBarLayout, RowBarsAreCentredAboveTheirAreas)
{
    TLinkBarPlacementInput in = Base();
    in.LinkCount = 3;
    in.IsRow = true;
    in.LinkArea = QRectF(40, 0, 20, 40);
    const TLinkBarPlacement p = PlaceLinkBar(in);
    EXPECT_TRUE(p.Above);
    // 40 + (20 - 30) / 2 = 35, so a bar wider than its area overhangs both sides equally.
    EXPECT_EQ(p.Pos, QPointF(35, -22));
}

TEST(LinkBarLayout, ZoomKeepsTheScreenDistanceAndEmptyAreasNeverShow)
{
    TLinkBarPlacementInput in = Base();
    in.LinkCount = 2;
    in.Scale = QPointF(2, 2);
    in.LinkArea = QRectF(0, 0, 50, 20);
    TLinkBarPlacement p = PlaceLinkBar(in);
    // 50 + 6 / 2 = 53 in page units.
    EXPECT_EQ(p.Pos.x(), 53); // 6 screen pixels right of the area at 200 %
    EXPECT_EQ(p.BarScale, QPointF(0.5, 0.5));
    in.LinkArea = QRectF();
    EXPECT_FALSE(PlaceLinkBar(in).IsCanShow);
}

TEST(LinkBarLayout, RowLayoutNeedsSharedTopsAndNeverAComboBox)
{
    EXPECT_TRUE(IsAllLinkItemsHoriLayout(WithLinkTops(QStringLiteral("Tab"), {0, 0, 0}).get()));
    // One differing top is enough to break the row.
    EXPECT_FALSE(IsAllLinkItemsHoriLayout(WithLinkTops(QStringLiteral("Tab"), {0, 10, 0}).get()));
    EXPECT_FALSE(IsAllLinkItemsHoriLayout(WithLinkTops(QStringLiteral("Tab"), {0}).get()));
    EXPECT_FALSE(IsAllLinkItemsHoriLayout(WithLinkTops(QStringLiteral("ComboBox"), {0, 0, 0}).get()));
}
