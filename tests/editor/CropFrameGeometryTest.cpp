#include <editor/UCropFrameGeometry.h>

#include <gtest/gtest.h>

TEST(CropFrameGeometry, AtZoomTwoTheStartRectangleReadsItsPictureSize)
{
    // The remembered 100 x 100 at zoom 2 starts as 200 x 200 screen pixels at the picture's top-left.
    const QRectF bitmap(41, 61, 398, 198);
    const QRectF crop = RoundCropRect(QRectF(41, 61, 100 * 2.0, 100 * 2.0));
    EXPECT_EQ(crop, QRectF(41, 61, 200, 200));
    EXPECT_EQ(CropInfoText(crop, bitmap, 2.0), QStringLiteral("x: 0\ty: 0\r\nw: 100\th: 100"));
    EXPECT_EQ(CropInfoText(QRectF(46, 61, 31, 20), bitmap, 2.0), QStringLiteral("x: 2\ty: 0\r\nw: 16\th: 10"));
}

TEST(CropFrameGeometry, HandlesGoClockwiseFromTheTopLeft)
{
    const QList<QRectF> h = CropHandleRects(QRectF(10, 20, 101, 40));
    ASSERT_EQ(h.size(), 8);
    const QPointF centres[8] = {{10, 20}, {60, 20}, {111, 20}, {111, 40}, {111, 60}, {60, 60}, {10, 60}, {10, 40}};
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(h[i].center(), centres[i]) << i;
        EXPECT_EQ(h[i].size(), QSizeF(12, 12)) << i;
    }
}

TEST(CropFrameGeometry, TheInfoBoxMovesOutOfSmallRectangles)
{
    struct TCase
    {
        QRectF Crop;
        QPointF BoxTopLeft;
    };
    const TCase cases[] = {{{0, 0, 200, 100}, {100, 50}}, // inside the bottom-right corner
                           {{0, 0, 109, 100}, {114, 50}}, // narrower than 110: to the right
                           {{0, 0, 200, 59}, {100, 64}},  // lower than 60: below
                           {{0, 0, 50, 50}, {55, 55}}};
    for (const TCase &c : cases)
    {
        const QRectF box = CropInfoBoxRect(c.Crop);
        EXPECT_EQ(box.topLeft(), c.BoxTopLeft) << c.Crop.width() << "x" << c.Crop.height();
        EXPECT_EQ(box.size(), QSizeF(90, 40));
    }
}

TEST(CropFrameGeometry, TheRectangleStaysInsideThePictureAndTheWorkArea)
{
    const QRectF bitmap(0, 0, 300, 200), activity(50, -100, 1000, 250); // visible part: x 50..300, y 0..150
    struct TCase
    {
        QRectF In, Out;
    };
    const TCase cases[] = {{{60, 10, 100, 100}, {60, 10, 100, 100}},  // inside: unchanged
                           {{40, 10, 100, 100}, {50, 10, 100, 100}},  // left of the work area
                           {{250, 10, 100, 100}, {200, 10, 100, 100}}, // past the picture's right
                           {{60, 100, 100, 100}, {60, 50, 100, 100}},  // past the visible bottom
                           {{0, 0, 500, 500}, {50, 0, 250, 150}}};    // larger than the overlap
    for (const TCase &c : cases)
        EXPECT_EQ(ClampCropRect(c.In, bitmap, activity), c.Out) << c.In.x() << "," << c.In.y();
}

TEST(CropFrameGeometry, DraggingAHandlePastItsOppositeEdgeFlipsIt)
{
    const QRectF bitmap(0, 0, 1000, 1000), activity(0, 0, 1000, 1000), crop(100, 100, 100, 40);
    struct TCase
    {
        int Focus;
        QPointF To;
        bool Shift;
        QRectF Rect;
        int NewFocus;
    };
    const TCase cases[] = {
        {0, {150, 120}, false, {150, 120, 50, 20}, 0},  // plain corner drag
        {0, {260, 120}, false, {200, 120, 60, 20}, 2},  // past the right edge: the top-right handle
        {0, {260, 170}, false, {200, 140, 60, 30}, 4},  // past the bottom-right corner: the bottom-right handle
        {1, {500, 160}, false, {100, 140, 100, 20}, 5}, // top middle past the bottom
        {4, {200, 140}, true, {100, 100, 100, 100}, 4}, // Shift: a 100 x 100 square anchored at the top-left
        {0, {100, 100}, true, {100, 40, 100, 100}, 0},  // Shift on the top-left: anchored at the bottom-right
        {8, {500, 500}, false, {100, 100, 100, 40}, 8}, // the move handle changes no edge
    };
    for (const TCase &c : cases)
    {
        const TCropDrag d = DragCropHandle(crop, c.Focus, c.To, c.Shift, bitmap, activity);
        EXPECT_EQ(d.Rect, c.Rect) << c.Focus << " to " << c.To.x() << "," << c.To.y();
        EXPECT_EQ(d.Focus, c.NewFocus) << c.Focus;
    }
    // The point stays on the picture.
    EXPECT_EQ(DragCropHandle(crop, 4, {5000, 5000}, false, QRectF(0, 0, 300, 300), activity).Rect,
              QRectF(100, 100, 200, 200));
}

TEST(CropFrameGeometry, TheBreakPointStaysOnTheVisiblePicture)
{
    const QRectF bitmap(10, 10, 200, 100), activity(0, 50, 500, 500);
    EXPECT_EQ(ClampBreakPoint({60.4, 80.6}, bitmap, activity), QPointF(60, 81));
    EXPECT_EQ(ClampBreakPoint({0, 0}, bitmap, activity), QPointF(10, 50));
    EXPECT_EQ(ClampBreakPoint({900, 900}, bitmap, activity), QPointF(210, 110));
}
