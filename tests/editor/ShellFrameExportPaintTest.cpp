/*
 * Paints the exported shell frame into a small image from hand-filled parameters and checks single
 * pixels. No page or widget is involved, so each test sets the fields it depends on.
 */
#include <editor/UZorvShellFramePaint.h>

#include <QPainter>

#include <gtest/gtest.h>

namespace {

// The image starts fully transparent, so alpha 0 afterwards means that the painter left the pixel
// alone.
QImage Paint(const TShellFramePaintParams &AParams, QSize ASize = QSize(200, 300))
{
    QImage img(ASize, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    PaintShellFrame(p, QRectF(QPointF(0, 0), QSizeF(ASize)), 1.0, AParams);
    return img;
}

TEST(ShellFrameExportPaint, NearlyTransparentFillPaintsTheDefaultGrey)
{
    TShellFramePaintParams p;
    p.Platform = MtWeb;
    p.IsShellFrameDrawDefault = false;
    // Alpha is 5 of 255: white that is practically invisible must be replaced by the grey, while
    // the opaque colour further down is kept.
    p.FillColor = 0x05FFFFFF;
    p.StrokeColor = 0xFF000000;
    const QImage img = Paint(p);
    EXPECT_EQ(img.pixel(100, 150), 0xFF666666u);
    // Radius 5: the very corner stays clear.
    EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0);
    p.FillColor = 0xFF123456;
    EXPECT_EQ(Paint(p).pixel(100, 150), 0xFF123456u);
}

TEST(ShellFrameExportPaint, BlankPlatformPaintsNothing)
{
    TShellFramePaintParams p;
    p.Platform = MtBlank;
    const QImage img = Paint(p);
    for (int y = 0; y < img.height(); y += 7)
        for (int x = 0; x < img.width(); x += 7)
            ASSERT_EQ(qAlpha(img.pixel(x, y)), 0);
}

TEST(ShellFrameExportPaint, MobileDotInTheTopMarginPortraitAndLeftMarginLandscape)
{
    TShellFramePaintParams p;
    p.Platform = MtMobile;
    p.HasPage = true;
    p.PadLeft = 20;
    p.PadTop = 40;
    p.PadRight = 40;
    p.PadBottom = 80;
    p.WorkerSize = QSizeF(200, 300);
    QImage img = Paint(p);
    // White at 0.3 over the grey: 0x66 + (0xFF - 0x66) * 0.3 = 148.
    EXPECT_NEAR(qRed(img.pixel(100, 20)), 148, 3);
    EXPECT_EQ(img.pixel(10, 150), 0xFF666666u);
    p.IsLandscape = true;
    img = Paint(p);
    EXPECT_NEAR(qRed(img.pixel(10, 150)), 148, 3);
    EXPECT_EQ(img.pixel(100, 20), 0xFF666666u);
}

} // namespace
