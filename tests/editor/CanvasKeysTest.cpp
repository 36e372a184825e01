// Nudging, text-size steps and auto-scrolling on the canvas.
#include "editor/UCanvasKeys.h"

#include <gtest/gtest.h>

TEST(CanvasKeysTest, NudgeStaysInTheArea)
{
    EXPECT_EQ(NudgeFramePos(0, -1, 0, 300), 0);     // at the left edge: nothing moves
    EXPECT_EQ(NudgeFramePos(5, 10, 0, 300), 15);    // one grid step
    EXPECT_EQ(NudgeFramePos(295, 10, 0, 300), 300); // clamped to the far side
}

TEST(CanvasKeysTest, TextSizeLimits)
{
    struct Case
    {
        int Size;
        bool Up;
        int Want;
    } Cases[] = {{72, true, 72}, {71, true, 72}, {8, false, 8}, {9, false, 8}, {12, true, 13}};
    for (const Case& C : Cases)
        EXPECT_EQ(NextTextSize(C.Size, C.Up), C.Want) << C.Size;
}

TEST(CanvasKeysTest, AutoScrollRules)
{
    const QSizeF Worker(2000, 3000), Client(800, 600);
    const QRectF Frame(100, 200, 50, 50);
    // Within 40 pixels of the view's bottom on a web page: scroll down.
    auto D = CalcAutoScrollDirections(false, true, false, Frame, Worker, {400, 570}, Client);
    EXPECT_TRUE(D.Vert && D.IsForward && !D.Hori);
    // A fixed-size (mobile) page never scrolls; neither does an edited group.
    EXPECT_FALSE(CalcAutoScrollDirections(false, false, false, Frame, Worker, {400, 570}, Client).Any());
    EXPECT_FALSE(CalcAutoScrollDirections(false, true, true, Frame, Worker, {400, 570}, Client).Any());
    // Sideways only on blank pages.
    EXPECT_FALSE(CalcAutoScrollDirections(false, true, false, Frame, Worker, {780, 300}, Client).Any());
    D = CalcAutoScrollDirections(true, false, false, Frame, Worker, {780, 300}, Client);
    EXPECT_TRUE(D.Hori && D.IsForward);

    // A tick moves the frame 10 with the view; it stops at 0 and at 6000.
    QRectF F = Frame;
    QPointF By;
    EXPECT_TRUE(AutoScrollTick(D, F, By));
    EXPECT_EQ(F.topLeft(), QPointF(110, 200));
    EXPECT_EQ(By, QPointF(-10, 0));
    F = QRectF(5950, 200, 50, 50);
    EXPECT_FALSE(AutoScrollTick(D, F, By));
    F = QRectF(0, 200, 50, 50);
    EXPECT_FALSE(AutoScrollTick(D, F, By));
}
