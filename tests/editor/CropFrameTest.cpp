/*
 * Sends key and mouse events straight to a TCropFrame inside a plain parent window and checks what
 * the user would see and what the frame reports. The crop tests start from one prepared frame,
 * while the break test sets up its own. Rectangles and points are in widget pixels; the info text
 * counts from the picture's corner and is divided by the scale. When the frame ends an action it
 * calls a callback, which the tests copy into a shared record and inspect afterwards.
 */
#include <editor/UCropFrame.h>
#include <foundation/UZorvaneOptions.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// What the latest callback delivered. Count separates "never called" from "called with default
// values", so check it before the other fields.
struct TEnded
{
    int Count = 0;
    QRectF Rect;
    QPointF Point;
    TBreakMode Mode = BmCancel;
    bool Apply = false;
};

/** Whether anything is painted in ARect (the cuts are dashed). */
bool Drawn(const QImage &AShot, const QRect &ARect)
{
    // QRect's bottom() and right() are the last pixels inside it, hence the <= in both loops:
    // QRect(120, 0, 2, 12) covers x 120 to 121 and y 0 to 11.
    for (int y = ARect.top(); y <= ARect.bottom(); ++y)
        for (int x = ARect.left(); x <= ARect.right(); ++x)
            if (qAlpha(AShot.pixel(x, y)) > 0)
                return true;
    return false;
}

/** A mouse move without a button, sent straight to the widget (no real pointer offscreen). */
void Move(QWidget *AWidget, QPointF APoint)
{
    QMouseEvent move(QEvent::MouseMove, APoint, AWidget->mapToGlobal(APoint), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(AWidget, &move);
}

// The frames are children of Window but are destroyed at the end of each test body, before Window
// and Ended. The callbacks can therefore write to Ended for as long as a frame lives.
class CropFrame : public ::testing::Test
{
protected:
    QWidget Window;
    TEnded Ended;
    int OldMode = 0;
    void SetUp() override
    {
        Window.resize(600, 400);
        // The break mode is an application-wide option that the frame writes to, so it is saved
        // here and put back in TearDown; otherwise one test's mode would leak into the next.
        OldMode = GetAppOption()->ClipImageBreakMode;
    }
    void TearDown() override { GetAppOption()->ClipImageBreakMode = OldMode; }
    std::unique_ptr<TCropFrame> Crop()
    {
        auto f = std::make_unique<TCropFrame>(&Window, TCropType::ctCrop);
        f->SetBitmapRect(QRectF(50, 50, 300, 200));
        f->SetActivityRect(QRectF(0, 0, 600, 400));
        f->SetScaleValue(2);
        f->SetCropRect(QRectF(100, 100, 100, 60));
        f->OnCropProc = [this](const QRectF &r, bool apply) { ++Ended.Count, Ended.Rect = r, Ended.Apply = apply; };
        return f;
    }
};

TEST_F(CropFrame, ArrowsMoveTheRectangleAndStopAtThePicture)
{
    auto f = Crop();
    QTest::keyClick(f.get(), Qt::Key_Right);
    EXPECT_EQ(f->CropRect(), QRectF(101, 100, 100, 60));
    QTest::keyClick(f.get(), Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(f->CropRect(), QRectF(101, 90, 100, 60));
    // 30 presses of 10 pixels ask for 300, but only 51 are left between x 101 and the picture's
    // left edge at 50, so the rectangle stops there with its size unchanged.
    for (int i = 0; i < 30; ++i)
        QTest::keyClick(f.get(), Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(f->CropRect(), QRectF(50, 90, 100, 60));
    // Offsets from the picture's corner at scale 2: (50 - 50) / 2 = 0, (90 - 50) / 2 = 20, and a
    // size of 100 x 60 reads 50 x 30.
    EXPECT_EQ(f->Info(), QStringLiteral("x: 0\ty: 20\r\nw: 50\th: 30"));
    EXPECT_EQ(Ended.Count, 0);
    QTest::keyClick(f.get(), Qt::Key_Return);
    EXPECT_EQ(Ended.Count, 1);
    EXPECT_TRUE(Ended.Apply);
    QTest::keyClick(f.get(), Qt::Key_Escape);
    EXPECT_EQ(Ended.Count, 2);
    EXPECT_FALSE(Ended.Apply);
}

TEST_F(CropFrame, DraggingTheTopLeftHandlePastTheRightEdgeContinuesAsTheTopRight)
{
    auto f = Crop();
    // The outer half of the handle: its inner half lies in the rectangle, which moves it instead.
    QTest::mousePress(f.get(), Qt::LeftButton, {}, QPoint(97, 97));
    EXPECT_EQ(f->FocusIndex(), 0);
    EXPECT_EQ(f->State(), TCropFrame::TState::resizeAll);
    // Built by hand because the left button has to count as held; Move() sends a move without
    // buttons.
    QMouseEvent move(QEvent::MouseMove, QPointF(230, 120), f->mapToGlobal(QPointF(230, 120)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f.get(), &move);
    EXPECT_EQ(f->FocusIndex(), 2);
    // The old right edge, 200, becomes the left one and the pointer's 230 the right one. The
    // bottom stays at 160, so the height is 160 - 120 = 40.
    EXPECT_EQ(f->CropRect(), QRectF(200, 120, 30, 40));

    // The info box shows while the button is down (the rectangle is narrow: to its right).
    const QImage shot = f->grab().toImage();
    // The box starts 5 pixels past the rectangle's right and bottom edges, at (235, 165). It is 90
    // x 40, so this samples its centre.
    EXPECT_GT(qAlpha(shot.pixel(235 + 45, 165 + 20)), 0);
    QTest::mouseRelease(f.get(), Qt::LeftButton, {}, QPoint(230, 120));
    EXPECT_EQ(f->FocusIndex(), -1);
    // A double click inside applies.
    QTest::mousePress(f.get(), Qt::LeftButton, {}, QPoint(210, 130));
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(210, 130), f->mapToGlobal(QPointF(210, 130)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f.get(), &dbl);
    EXPECT_EQ(Ended.Count, 1);
    EXPECT_TRUE(Ended.Apply);
    EXPECT_EQ(Ended.Rect, QRectF(200, 120, 30, 40));
}

TEST_F(CropFrame, TheBreakToolFollowsTheMouseAndEndsOnAClick)
{
    // Has to be set before the frame is built, which takes its starting mode from this option.
    GetAppOption()->ClipImageBreakMode = BmH;
    TCropFrame f(&Window, TCropType::ctBreak);
    EXPECT_EQ(f.BreakMode(), BmH);
    f.SetBitmapRect(QRectF(50, 50, 300, 200));
    f.SetActivityRect(QRectF(0, 0, 600, 400));
    f.SetScaleValue(2);
    f.OnBreakProc = [this](QPointF p, TBreakMode m, bool apply) { ++Ended.Count, Ended.Point = p, Ended.Mode = m, Ended.Apply = apply; };
    Move(&f, QPointF(500, 150));
    // The pointer is past the picture's right edge, 50 + 300 = 350, so x stops there while y
    // follows the mouse.
    EXPECT_EQ(f.BreakPoint(), QPointF(350, 150));
    EXPECT_EQ(f.Info(), QStringLiteral("x: 150\ty: 50"));
    f.SetBreakMode(BmVH);
    EXPECT_EQ(GetAppOption()->ClipImageBreakMode, int(BmVH));
    Move(&f, QPointF(120, 90));
    const QImage shot = f.grab().toImage();
    // Both probes lie outside the picture, which spans x 50 to 350 and y 50 to 250: the cuts run
    // across the whole work area.
    EXPECT_TRUE(Drawn(shot, QRect(120, 0, 2, 12)));  // the vertical cut, from the top of the work area
    EXPECT_TRUE(Drawn(shot, QRect(570, 90, 12, 2))); // the horizontal cut, out to its right
    EXPECT_EQ(qAlpha(shot.pixel(300, 300)), 0); // nothing else
    QTest::mouseClick(&f, Qt::LeftButton, {}, QPoint(120, 90));
    ASSERT_EQ(Ended.Count, 1);
    EXPECT_EQ(Ended.Point, QPointF(120, 90));
    EXPECT_EQ(Ended.Mode, BmVH);
    EXPECT_TRUE(Ended.Apply);
}

} // namespace
