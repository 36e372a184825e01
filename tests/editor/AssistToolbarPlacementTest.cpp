/*
 * Checks the toolbar's placement rule on plain rectangles, without widgets, so the expected pixels
 * can be worked out by hand.
 */
#include <editor/UAssistToolbarPlacement.h>

#include <gtest/gtest.h>

namespace {

const QRectF kArea(0, 100, 800, 600); // the visible work area
const QSizeF kBar(120, 22);

TAssistToolbarPlacement Place(const QRectF &com) { return PlaceAssistToolbar(com, QPointF(0, 0), kArea, kBar, true); }

} // namespace

// Above needs 26 px, the bar's 22 and a gap of 4. A top at 130 leaves 30; one at 120 leaves 20, so
// the bar goes below or inside.
TEST(AssistToolbarPlacement, AboveBelowOrInsideByTheRoomAbove)
{
    struct Case
    {
        double Top, Height;
        int Y;
        const char *What;
    };
    const Case cases[] = {
        {130, 40, 130 - 26, "30 below the top: above, 4 px gap"},
        {120, 40, 120 + 44, "20 below the top, short: below"},
        {120, 44, 124, "20 below the top, 44 high: just inside the top edge"},
    };
    for (const Case &c : cases) {
        const TAssistToolbarPlacement p = Place(QRectF(50, c.Top, 100, c.Height));
        EXPECT_TRUE(p.Visible) << c.What;
        EXPECT_EQ(p.Pos, QPoint(50, c.Y)) << c.What;
    }
}

TEST(AssistToolbarPlacement, OutOfViewHidesAndLeftScrolledOutAlignsRightEdges)
{
    EXPECT_TRUE(Place(QRectF(900, 300, 50, 50)).Hide);
    const TAssistToolbarPlacement p = Place(QRectF(-60, 300, 100, 50));
    EXPECT_FALSE(p.Hide);
    // Right edges meet at 40, so the 120 px bar starts at -80.
    EXPECT_EQ(p.Pos.x(), -60 + 100 - 120);
    EXPECT_FALSE(PlaceAssistToolbar(QRectF(50, 300, 50, 50), QPointF(), kArea, kBar, false).Visible);
}
