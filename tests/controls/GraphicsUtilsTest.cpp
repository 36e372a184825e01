/*
 * Checks functions for colours, geometry, text, shapes, widget snapshots and skin bitmaps, and the
 * text form of TRectangleBorderMode, against values worked out by hand. Drawing is judged in two
 * ways: by painting on a transparent QImage and reading its pixels, or by painting on a
 * TRecordingPaintDevice and comparing the source, target, opacity and smoothing of the pieces it
 * noted. Either way the QPainter lives in an inner block, so painting has ended before the result
 * is read. Several tests carry one image, rectangle or mode through a chain of calls, so their
 * steps cannot be reordered freely.
 */
#include "RecordingPaintDevice.h"

#include <controls/UGraphicsUtils.h>
#include <foundation/HalvikError.h>

#include <QApplication>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// A picture whose every pixel tells where it came from: red = x, green = y.
QImage CoordImage(int w, int h)
{
    // The factor 10 keeps neighbouring pixels well apart: pixel (3, 2) gets red 30 and green 20. A
    // channel holds at most 255, so neither side may exceed 26 pixels.
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgba(x * 10, y * 10, 100, 255));
    return img;
}

QImage Transparent(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so without this fill the tests would read leftover memory
    // as ink.
    img.fill(Qt::transparent);
    return img;
}

// The rectangle that holds every pixel of img that is not transparent.
QRect OpaqueBounds(const QImage &img)
{
    // Starts as a null rectangle. Uniting it with the first opaque pixel gives just that pixel,
    // and a wholly transparent picture returns it still null, which callers can test with
    // isNull().
    QRect r;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) > 0)
                r |= QRect(x, y, 1, 1);
    return r;
}

} // namespace

// ---------------------------------------------------------------- colours

TEST(GraphicsColours, HexTextsOfSixAndEightDigits)
{
    // Six digits drop the alpha byte and eight keep it in front. Small values are padded with
    // zeros, so 0x0000000A gives eight digits and not a lone A.
    EXPECT_EQ(ColorToHex(0xFF41C7D6, 6, true), "#41C7D6");
    EXPECT_EQ(ColorToHex(0xFF41C7D6, 8, false), "FF41C7D6");
    EXPECT_EQ(ColorToHex(0x0000000A, 8, true), "#0000000A");
    for (int digits : {7, 0, 5, 9})
        EXPECT_THROW(ColorToHex(0xFF41C7D6, digits, true), EHalvikError) << digits;
    // Only the message is checked here; the loop above is what demands that 7 throws.
    try {
        ColorToHex(1, 7, false);
    } catch (const EHalvikError &e) {
        EXPECT_EQ(e.Message(), "Digits param error. Must be 6 or 8.");
    }
}

TEST(GraphicsColours, LightnessIgnoresAlpha)
{
    // The limit lies just above mid grey: 0x80 in each channel is still dark and 0x81 is light.
    // Full green is light while full blue is dark, so the channels do not weigh the same.
    struct Case { quint32 color; bool light; };
    const Case cases[] = {
        {0xFF7F7F7F, false}, {0xFF818181, true}, {0x00818181, true}, {0xFF808080, false},
        {0xFFFFFFFF, true},  {0xFF000000, false}, {0xFF00FF00, true}, {0xFF0000FF, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(IsLightColor(c.color), c.light) << std::hex << c.color;
}

TEST(GraphicsColours, ConversionsRoundHalvesToEven)
{
    // The plain colour has red in its lowest byte, the alpha colour in its third, so 0x332211
    // turns into 0x112233. Opacity 0.5 gives 0.5 * 255 = 127.5, rounded to 128 = 0x80.
    EXPECT_EQ(ColorToAlphaColor(0x00332211, 0.5), 0x80112233u);
    EXPECT_EQ(ColorToAlphaColor(0x00332211, 1), 0xFF112233u);
    EXPECT_EQ(ColorToAlphaColor(0x00332211, 0), 0x00112233u);
    EXPECT_EQ(ColorToAlphaColor(0x00332211, 2), 0xFF112233u); // kept within a byte
    EXPECT_EQ(AlphaColorToColor(0x80112233), 0x00332211u);
    // Lightening moves each channel towards 255 by the given share and leaves the alpha byte 0x80
    // as it was.
    EXPECT_EQ(LightenOrDarkenColor(0x80FF0000, true, 0.5), 0x80FF8080u); // 127.5 -> 128
    // Darkening by half halves each channel: 0x80 to 0x40, 0x60 to 0x30 and 0x40 to 0x20.
    EXPECT_EQ(LightenOrDarkenColor(0xFF806040, false, 0.5), 0xFF403020u);
    EXPECT_EQ(LightenOrDarkenColor(0xFF806040, false, 3), 0xFF000000u); // amount clamped
    EXPECT_EQ(LightenOrDarkenColor(0x12345678, true, 0), 0x12345678u);
}

TEST(GraphicsColours, RecolouringKeepsEachPixelsAlpha)
{
    // The format is not premultiplied, so the colour of the pixel with alpha 77 can be read back
    // without rounding loss.
    QImage img(3, 1, QImage::Format_ARGB32);
    img.setPixel(0, 0, qRgba(1, 2, 3, 255));
    img.setPixel(1, 0, qRgba(10, 20, 30, 77));
    img.setPixel(2, 0, qRgba(0, 0, 0, 0));
    // The alpha 0x80 of the new colour must have no effect: the results below carry 255, 77 and 0,
    // as in the source.
    const QImage red = CreateRecoloredBitmap(img, 0x80FF0000);
    EXPECT_EQ(red.pixel(0, 0), qRgba(255, 0, 0, 255));
    EXPECT_EQ(red.pixel(1, 0), qRgba(255, 0, 0, 77));
    EXPECT_EQ(qAlpha(red.pixel(2, 0)), 0);
    EXPECT_TRUE(CreateRecoloredBitmap(QImage(), 0xFFFFFFFF).isNull());
    // The colour passed in is the one to stand out from: white gives black pixels, the dark
    // 0x202020 gives white ones, again with the alpha of the source.
    EXPECT_EQ(CreateContrastBitmap(img, 0xFFFFFFFF).pixel(0, 0), qRgba(0, 0, 0, 255));
    EXPECT_EQ(CreateContrastBitmap(img, 0xFF202020).pixel(1, 0), qRgba(255, 255, 255, 77));
}

TEST(GraphicsColours, GradientDirectionFollowsTheAngle)
{
    // Points are in the unit square of the filled shape. 270 degrees uses the same points as 90
    // with the two colours exchanged. Angles outside the known range, such as -10 and 400, leave
    // both points at the origin, and 400 still exchanges the colours.
    struct Case { int angle; QPointF start, stop; bool swapped; };
    const Case cases[] = {
        {0, {0, 0}, {1, 0}, false},   {45, {0, 0}, {1, 1}, false},   {90, {0, 0}, {0, 1}, false},
        {135, {1, 0}, {0, 1}, false}, {180, {1, 0}, {0, 0}, false},  {270, {0, 0}, {0, 1}, true},
        {-10, {0, 0}, {0, 0}, false}, {400, {0, 0}, {0, 0}, true},
    };
    for (const Case &c : cases) {
        TFillGradient g;
        g.Color = 0xFFFF0000;
        g.Color1 = 0xFF0000FF;
        g.Angle = c.angle;
        const QLinearGradient lg = GradientFromAngle(g);
        EXPECT_NEAR(lg.start().x(), c.start.x(), 1e-9) << c.angle;
        EXPECT_NEAR(lg.start().y(), c.start.y(), 1e-9) << c.angle;
        EXPECT_NEAR(lg.finalStop().x(), c.stop.x(), 1e-9) << c.angle;
        EXPECT_NEAR(lg.finalStop().y(), c.stop.y(), 1e-9) << c.angle;
        // The colour of the first stop is enough to tell whether the pair was exchanged, as there
        // are only two colours.
        EXPECT_EQ(lg.stops().first().second.rgba(), c.swapped ? 0xFF0000FFu : 0xFFFF0000u) << c.angle;
        EXPECT_EQ(lg.coordinateMode(), QGradient::ObjectBoundingMode);
    }
}

// ---------------------------------------------------------------- geometry

TEST(GraphicsGeometry, RoundingFunctions)
{
    // The two functions differ only on halves. Half up goes towards plus infinity, so 2.5 gives 3
    // but -2.5 gives -2; half even gives 2 and -2. For 3.5 both agree on 4.
    struct Case { double v, halfUp, halfEven; };
    const Case cases[] = {{2.5, 3, 2}, {-2.5, -2, -2}, {3.5, 4, 4}, {2.4, 2, 2}, {-2.6, -3, -3}, {0.5, 1, 0}};
    for (const Case &c : cases) {
        EXPECT_EQ(RoundHalfUp(c.v), c.halfUp) << c.v;
        EXPECT_EQ(RoundHalfEven(c.v), c.halfEven) << c.v;
    }
    // RoundPointF changes the point in place and follows the half up rule, hence 3 and -2.
    QPointF p(2.5, -2.5);
    RoundPointF(p);
    EXPECT_EQ(p, QPointF(3, -2));
}

TEST(GraphicsGeometry, RectangleArithmetic)
{
    // Only the left and top edges move to a half pixel; right and bottom stay, so the size
    // changes. With 10.2 the left edge goes to 10.5 and the width drops from 19.8 to 19.5. Note
    // that -0.7 ends at 0.5, not at -0.5.
    struct Snap { double in, out; };
    for (const Snap &s : {Snap{10.2, 10.5}, Snap{10.7, 11.5}, Snap{10.5, 10.5}, Snap{10.0, 10.5}, Snap{-0.7, 0.5}}) {
        const QRectF r = SnapRectToHalfPixel(QRectF(QPointF(s.in, s.in), QPointF(30, 40)));
        EXPECT_DOUBLE_EQ(r.left(), s.out) << s.in;
        EXPECT_DOUBLE_EQ(r.top(), s.out) << s.in;
        EXPECT_DOUBLE_EQ(r.right(), 30);
        EXPECT_DOUBLE_EQ(r.bottom(), 40);
    }
    // Edges that already lie on a half pixel, here 2.5 and 7.5, stay. The others move inwards by
    // half a pixel: 1.3 to 1.8 and 9.3 to 8.8.
    EXPECT_EQ(AlignRectForStroke(QRectF(QPointF(1.3, 2.5), QPointF(9.3, 7.5))),
              QRectF(QPointF(1.8, 2.5), QPointF(8.8, 7.5)));
    // Position and size are rounded separately, halves to even: 1.5 to 2, 2.5 to 2, 3.5 to 4 and
    // 4.5 to 4. Rounding the right edge 5 instead would give width 3.
    QRectF r(QPointF(1.5, 2.5), QSizeF(3.5, 4.5));
    RoundRectF(r);
    EXPECT_EQ(r, QRectF(2, 2, 4, 4));
    EXPECT_EQ(ScaleRectF(QRectF(1, 2, 3, 4), 2), QRectF(2, 4, 6, 8));
    EXPECT_EQ(ShrinkRectByOne(QRectF(0, 0, 10, 10)), QRectF(1, 1, 8, 8));
    QRectF d(0, 0, 10, 10);
    DeflateRectF(d, 2);
    EXPECT_EQ(d, QRectF(2, 2, 6, 6));
    // Works on the rectangle just deflated to 6 x 6: the size becomes 6 + 3 by 6 - 1 and the top
    // left corner stays.
    GrowRectSize(d, 3, -1);
    EXPECT_EQ(d, QRectF(2, 2, 9, 5));
    // The centre is given in a 10 x 10 picture, so the insets are 2, 3, 2 and 3. Taken off the
    // target unscaled they give 100 + 2, 50 + 3, 140 - 2 and 80 - 3.
    EXPECT_EQ(NinePatchCenterRect(QRectF(QPointF(2, 3), QPointF(8, 7)), QRectF(100, 50, 40, 30), QSizeF(10, 10)),
              QRectF(QPointF(102, 53), QPointF(138, 77)));
}

TEST(GraphicsGeometry, WidgetCoordinates)
{
    QWidget form;
    form.resize(300, 200);
    auto *panel = new QWidget(&form);
    panel->setGeometry(20, 30, 200, 100);
    auto *child = new QWidget(panel);
    // Widgets sit on whole pixels, so 5.5 and 6.5 both round to 6, halves to even.
    SetControlBoundsRect(child, QRectF(5.5, 6.5, 40, 21));
    EXPECT_EQ(GetControlBoundsRect(child), QRectF(6, 6, 40, 21));
    // Absolute means relative to the form: the panel's offset (20, 30) plus the child's (6, 6)
    // gives (26, 36), and the size 40 x 21 is kept.
    EXPECT_EQ(GetControlAbsoluteRect(child), QRectF(QPointF(26, 36), QPointF(66, 57)));
    EXPECT_EQ(LocalToAbsoluteRect(child, QRectF(1, 2, 3, 4)), QRectF(27, 38, 3, 4));
    EXPECT_EQ(AbsoluteToLocalRect(child, QRectF(27, 38, 3, 4)), QRectF(1, 2, 3, 4));
    // Where the form lies on the screen is not fixed, so only the way there and back is compared.
    const QPointF screen = LocalToScreenPoint(&form, child, QPointF(1, 2));
    EXPECT_EQ(ScreenToLocalPoint(&form, child, screen), QPointF(1, 2));
    // Half of the shorter side, 21 / 2 = 10.5, comes out as 10.
    EXPECT_EQ(GetMaxCornerRadius(child), 10);

    auto *other = new QWidget(panel);
    // The lowest child that counts ends at 50 + 30 = 80. The hidden one would reach 120. As the
    // form is not shown either, it is the explicit hide() that must set that child apart.
    other->setGeometry(0, 50, 10, 30);
    auto *hidden = new QWidget(panel);
    hidden->setGeometry(0, 90, 10, 30);
    hidden->hide();
    FitHeightToChildren(panel);
    EXPECT_EQ(panel->height(), 80);
    const QSize before = child->size();
    FitHeightToChildren(child); // no children: left alone
    EXPECT_EQ(child->size(), before);
}

// ---------------------------------------------------------------- text

TEST(GraphicsText, MeasuringMultilineText)
{
    QImage img = Transparent(10, 10);
    QPainter p(&img);
    QFont f = p.font();
    f.setPixelSize(14);
    p.setFont(f);
    // Starts non-zero, so the zero results below prove that the function wrote to it.
    QSizeF size(5, 5);
    MeasureMultilineText(p, QString(), size, 100);
    EXPECT_EQ(size, QSizeF(0, 0));
    MeasureMultilineText(p, QStringLiteral(" \r\n \t"), size, 100);
    EXPECT_EQ(size, QSizeF(0, 0));
    EXPECT_THROW(MeasureMultilineText(p, QStringLiteral("abc"), size, 0), EHalvikError);
    // Even an empty text throws for a negative width, so the width is checked before the shortcut
    // for empty text.
    EXPECT_THROW(MeasureMultilineText(p, QString(), size, -3), EHalvikError);

    QSizeF one, two, blankBetween;
    MeasureMultilineText(p, QStringLiteral("Hello"), one, 500);
    MeasureMultilineText(p, QStringLiteral("Hello\r\nWorld"), two, 500);
    MeasureMultilineText(p, QStringLiteral("Hello\n\nWorld"), blankBetween, 500);
    EXPECT_GT(one.width(), 0);
    // The width is a whole number, rounded up so that the text still fits into it.
    EXPECT_EQ(one.width(), std::ceil(one.width()));
    // The slack of 2 allows for rounding, since each measured height may be rounded on its own.
    EXPECT_NEAR(two.height(), 2 * one.height(), 2);
    EXPECT_NEAR(blankBetween.height(), 3 * one.height(), 3); // the blank line keeps its height
    QSizeF wrapped;
    MeasureMultilineText(p, QStringLiteral("one two three four five six seven"), wrapped, 60);
    EXPECT_LE(wrapped.width(), 60);
    EXPECT_GT(wrapped.height(), 2 * one.height());

    // An empty text gives 0 and not the bare margin of 5.
    EXPECT_EQ(GetTextWidthWithMargin(p, QString()), 0);
    EXPECT_EQ(GetTextWidthWithMargin(p, QStringLiteral("abc")),
              std::ceil(QFontMetricsF(p.font()).horizontalAdvance(QStringLiteral("abc"))) + 5);
}

TEST(GraphicsText, LayoutDrawsInsideItsRectangleWithAlignment)
{
    QImage img = Transparent(200, 40);
    {
        QPainter p(&img);
        QFont f = p.font();
        f.setPixelSize(16);
        p.setFont(f);
        p.setPen(QColor(0, 0, 0));
        DrawTextLayout(p, QRectF(0, 0, 200, 40), QStringLiteral("IIII"), false, 1, 0, TTextAlign::Trailing,
                       TTextAlign::Center, TTextTrimming::None);
    }
    // The ink must lie in the last quarter of the 200 pixels and around the middle row 20. The
    // slack of 4 covers glyphs that do not sit exactly in the middle of their line.
    const QRect ink = OpaqueBounds(img);
    ASSERT_FALSE(ink.isNull());
    EXPECT_GT(ink.left(), 150);
    EXPECT_NEAR(ink.center().y(), 20, 4);
}

// ---------------------------------------------------------------- shapes

TEST(GraphicsShapes, PixelLinesCoverWholePixelRows)
{
    QImage img = Transparent(20, 20);
    {
        QPainter p(&img);
        DrawPixelLine(p, 0xFFFF0000, false, 2, 10.4, 18, 10.4, 1, true);
    }
    // The line at y 10.4 must fill row 9 in full colour and leave rows 8 and 10 clear, rather than
    // spread half-strength over two rows. The ends of the line are left out of the check.
    for (int x = 4; x < 16; ++x) {
        EXPECT_EQ(img.pixel(x, 9), 0xFFFF0000u) << x;
        EXPECT_EQ(qAlpha(img.pixel(x, 10)), 0) << x;
        EXPECT_EQ(qAlpha(img.pixel(x, 8)), 0) << x;
    }
}

TEST(GraphicsShapes, RoundRectFillsAndBorders)
{
    QImage img = Transparent(40, 40);
    {
        QPainter p(&img);
        FillRoundRectWithBorder(p, QRectF(0, 0, 40, 40), 0xFF0000FF, 8, 1, 0xFFFF0000, true, true);
    }
    // Column 20 is the middle, away from the rounded corners. Going down it, rows 0 and 1 show the
    // border colour and row 2 already the fill.
    EXPECT_EQ(img.pixel(20, 20), 0xFFFF0000u);
    EXPECT_EQ(img.pixel(20, 0), 0xFF0000FFu);
    EXPECT_EQ(img.pixel(20, 1), 0xFF0000FFu);
    EXPECT_EQ(img.pixel(20, 2), 0xFFFF0000u);
    EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0); // rounded corner
}

TEST(GraphicsShapes, RotatedPathStartsAtTheOrigin)
{
    // The 30 x 10 path is first moved to the origin and then turned. A point (x, y) goes to (-y,
    // x), so x runs from -10 to 0 and y from 0 to 30. Turning it where it stood would put its left
    // edge at -30.
    QPainterPath path;
    path.addRect(10, 20, 30, 10);
    RotatePathData(path, 90);
    const QRectF b = path.boundingRect();
    EXPECT_NEAR(b.width(), 10, 1e-9);
    EXPECT_NEAR(b.height(), 30, 1e-9);
    EXPECT_NEAR(b.left(), -10, 1e-9); // turned clockwise about the origin
    EXPECT_NEAR(b.top(), 0, 1e-9);
}

// ---------------------------------------------------------------- border sides

TEST(RectangleBorderMode, TextForm)
{
    // A visible side is written as -1 and a hidden one as 0; the top is the second of the four
    // parts.
    TRectangleBorderMode m;
    EXPECT_TRUE(m.IsAllCorners());
    EXPECT_EQ(m.ToValue().toString(), "-1|-1|-1|-1");
    m.IsTopVisible = false;
    EXPECT_EQ(m.ToValue().toString(), "-1|0|-1|-1");
    EXPECT_FALSE(m.IsAllCorners());

    struct Case { const char *text; const char *after; };
    // Each row starts from the state the row before it left, so the order matters. A bad part
    // anywhere rejects the whole text: in 0|0|x|0 not even the first two zeros are taken. Words
    // and 1 are read as Booleans but written back as -1 and 0.
    const Case cases[] = {
        {"-1|0", "-1|0|-1|-1"},         // too few parts: unchanged
        {"", "-1|0|-1|-1"},             // empty: unchanged
        {"0|0|x|0", "-1|0|-1|-1"},      // not a Boolean: unchanged
        {"0|0|0|0", "0|0|0|0"},
        {"True|false|1|0", "-1|0|-1|0"},
        {"-1|-1|-1|-1|0", "-1|-1|-1|-1"}, // parts past the fourth are not read
    };
    for (const Case &c : cases) {
        m.ParseValue(QVariant(QString::fromUtf8(c.text)));
        EXPECT_EQ(m.ToValue().toString(), c.after) << c.text;
    }
    m.ParseValue(QVariant());
    EXPECT_EQ(m.ToValue().toString(), "-1|-1|-1|-1");
    m.ParseValue(QStringLiteral("0|0|0|0"));
    EXPECT_FALSE(m.IsAllCorners());
    // The text form comes from ToValue(); ToString() is expected to throw.
    EXPECT_THROW(m.ToString(), EHalvikError);
}

// ---------------------------------------------------------------- bitmaps

TEST(GraphicsBitmaps, FittingCroppingAndSquaring)
{
    QImage ten(10, 10, QImage::Format_ARGB32);
    ten.fill(Qt::red);
    const QImage fitted = CreateFittedBitmap(ten, QSizeF(100, 50));
    EXPECT_EQ(fitted.size(), QSize(100, 50));
    // Kept at its own size and centred: (100 - 10) / 2 = 45 and (50 - 10) / 2 = 20.
    EXPECT_EQ(OpaqueBounds(fitted), QRect(45, 20, 10, 10)); // never enlarged
    QImage big(200, 100, QImage::Format_ARGB32);
    big.fill(Qt::blue);
    // The factor is 100 / 200 = 0.5, giving 100 x 50 with 25 clear rows above and below.
    EXPECT_EQ(OpaqueBounds(CreateFittedBitmap(big, QSizeF(100, 100))), QRect(0, 25, 100, 50));
    EXPECT_TRUE(CreateFittedBitmap(QImage(), QSizeF(10, 10)).isNull());

    // MakeSquareBitmap works in place and big is needed again below, hence the copy. The picture
    // becomes 64 x 32, centred with (64 - 32) / 2 = 16 rows above.
    QImage sq = big;
    MakeSquareBitmap(sq, 64);
    EXPECT_EQ(sq.size(), QSize(64, 64));
    EXPECT_EQ(OpaqueBounds(sq), QRect(0, 16, 64, 32));
    QImage small = ten;
    MakeSquareBitmap(small, 64);
    // A picture smaller than the wanted side is neither enlarged nor padded.
    EXPECT_EQ(small.size(), QSize(10, 10));

    const QImage coords = CoordImage(10, 10);
    // The last pixel of the crop, (3, 4), must come from (2 + 3, 3 + 4) = (5, 7), which shows that
    // nothing was scaled.
    const QImage crop = CropBitmap(coords, QRectF(2, 3, 4, 5));
    EXPECT_EQ(crop.size(), QSize(4, 5));
    EXPECT_EQ(crop.pixel(0, 0), coords.pixel(2, 3));
    EXPECT_EQ(crop.pixel(3, 4), coords.pixel(5, 7));

    const QImage fit = FitBitmapRect(big, QRectF(0, 0, 200, 100), QSizeF(40, 40));
    EXPECT_EQ(OpaqueBounds(fit), QRect(0, 10, 40, 20));
    // The cut is 50 x 100, so the height decides: factor 0.4, size 20 x 40, with 10 clear columns
    // on each side.
    const QImage tall = FitBitmapRect(big, QRectF(0, 0, 50, 100), QSizeF(40, 40));
    EXPECT_EQ(OpaqueBounds(tall), QRect(10, 0, 20, 40));
    EXPECT_TRUE(FitBitmapRect(big, QRectF(0, 0, 50, 100), QSizeF(0, 40)).isNull());
}

TEST(GraphicsBitmaps, ShrinkingRotatingFlipping)
{
    QImage img(200, 100, QImage::Format_ARGB32);
    img.fill(Qt::green);
    // With the ratio kept, the smaller factor wins: 50 / 200 = 0.25 against 50 / 100 = 0.5, so 100
    // rows become 25.
    ShrinkBitmapToSize(img, QSizeF(50, 50), true);
    EXPECT_EQ(img.size(), QSize(50, 25));
    ShrinkBitmapToSize(img, QSizeF(500, 500), true);
    EXPECT_EQ(img.size(), QSize(50, 25));
    // Without the ratio each side is limited by itself: the width 50 falls to 30, while the height
    // 25 is already below 100 and stays.
    ShrinkBitmapToSize(img, QSizeF(30, 100), false);
    EXPECT_EQ(img.size(), QSize(30, 25));

    QImage r = CoordImage(10, 4);
    RotateBitmap(r, 90);
    EXPECT_EQ(r.size(), QSize(4, 10));
    // Clockwise: the old top-left corner ends at the top right.
    EXPECT_EQ(qRed(r.pixel(3, 0)), 0);
    // Only pixel (0, 0) of the source has both red and green at 0, so the two checks together
    // identify it.
    EXPECT_EQ(qGreen(r.pixel(3, 0)), 0);
    QImage same = CoordImage(10, 4);
    RotateBitmap(same, 0);
    EXPECT_EQ(same, CoordImage(10, 4));

    const QImage orig = CoordImage(6, 3);
    QImage f = orig;
    FlipBitmap(f, 0);
    EXPECT_EQ(f, orig);
    FlipBitmap(f, 1);
    EXPECT_EQ(f.pixel(0, 0), orig.pixel(5, 0));
    // A second flip of the same kind must restore the picture, and it also gives mode 2 below an
    // unflipped start.
    FlipBitmap(f, 1);
    EXPECT_EQ(f, orig);
    FlipBitmap(f, 2);
    EXPECT_EQ(f.pixel(0, 0), orig.pixel(0, 2));
}

TEST(GraphicsBitmaps, Snapshots)
{
    QWidget parent;
    parent.resize(100, 100);
    auto *a = new QWidget(&parent);
    a->setGeometry(10, 10, 20, 10);
    // Without this the widget would not paint its Window colour, and the pixel checks would have
    // nothing to find.
    a->setAutoFillBackground(true);
    QPalette pal = a->palette();
    pal.setColor(QPalette::Window, Qt::red);
    a->setPalette(pal);
    auto *b = new QWidget(&parent);
    b->setGeometry(40, 30, 10, 10);
    b->setAutoFillBackground(true);
    pal.setColor(QPalette::Window, Qt::blue);
    b->setPalette(pal);

    EXPECT_TRUE(SnapshotControls({}).isNull());
    // The result covers the union of both widgets, from (10, 10) to (50, 40), hence 40 x 30. The
    // second widget starts at (30, 20) in it, so (35, 25) is blue and (35, 5) lies in the clear
    // gap.
    const QImage both = SnapshotControls({a, b});
    ASSERT_EQ(both.size(), QSize(40, 30));
    EXPECT_EQ(both.pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(both.pixel(35, 25), 0xFF0000FFu);
    EXPECT_EQ(qAlpha(both.pixel(35, 5)), 0);

    // Here an empty rectangle stands for the whole control, and scale 2 doubles 20 x 10.
    const QImage whole = RenderControlToBitmap(a, QRectF(), 0, 2);
    EXPECT_EQ(whole.size(), QSize(40, 20));
    const QImage part = RenderControlToBitmap(a, QRectF(5, 0, 10, 5), 0, 1);
    EXPECT_EQ(part.size(), QSize(10, 5));
    // Unlike RenderControlToBitmap, MakeControlSnapshot returns a null image for an empty
    // rectangle.
    EXPECT_TRUE(MakeControlSnapshot(a, QRectF(), QSizeF(), 0, 1).isNull());
    EXPECT_EQ(MakeControlSnapshot(a, QRectF(0, 0, 50, 50), QSizeF(), 0, 1).size(), QSize(20, 10)); // clamped
    EXPECT_EQ(MakeControlSnapshot(a, QRectF(0, 0, 20, 10), QSizeF(8, 8), 0, 1).size(), QSize(8, 8));
}

// ---------------------------------------------------------------- skins

TEST(NinePatch, WithoutOverlapReproducesTheBitmapAtItsOwnSize)
{
    const QImage src = CoordImage(12, 10);
    // Runs the QPixmap and the QImage overload through the same check.
    for (const bool pixmap : {false, true}) {
        QImage out = Transparent(12, 10);
        {
            QPainter p(&out);
            if (pixmap)
                DrawNinePatchBitmap(p, QPixmap::fromImage(src), QRectF(QPointF(3, 2), QPointF(9, 7)), 1,
                                    QRectF(0, 0, 12, 10));
            else
                DrawNinePatchBitmap(p, src, QRectF(QPointF(3, 2), QPointF(9, 7)), 1, QRectF(0, 0, 12, 10));
        }
        // QImage comparison also looks at the format, so the premultiplied output is converted
        // first. All pixels are opaque, so the conversion loses nothing.
        EXPECT_EQ(out.convertToFormat(QImage::Format_ARGB32), src) << pixmap;
    }
}

TEST(NinePatch, ZeroInsetsDrawOnlyTheCentre)
{
    TRecordingPaintDevice dev;
    {
        QPainter p(&dev);
        // The centre equals the whole picture, so all insets are 0 and neither edges nor corners
        // remain to be drawn.
        DrawNinePatchBitmap(p, CoordImage(10, 10), QRectF(0, 0, 10, 10), 0.5, QRectF(5, 5, 100, 50));
    }
    ASSERT_EQ(dev.Pieces().size(), 1);
    EXPECT_EQ(dev.Pieces()[0].Src, QRectF(0, 0, 10, 10));
    EXPECT_EQ(dev.Pieces()[0].Dst, QRectF(5, 5, 100, 50));
    EXPECT_DOUBLE_EQ(dev.Pieces()[0].Opacity, 0.5);
    EXPECT_FALSE(dev.Pieces()[0].Smooth);
}

TEST(NinePatch, StretchedPiecesMeetTheirNeighbours)
{
    // 20 x 10 picture with insets 4 left, 2 top, 5 right, 3 bottom, drawn
    // into a destination 10 wide (narrower than the picture) with ScaleDown,
    // away from the origin.
    const QRectF centre(QPointF(4, 2), QPointF(15, 7));
    const QRectF dst(100, 50, 10, 40);
    TRecordingPaintDevice dev;
    {
        QPainter p(&dev);
        DrawNinePatchBitmap(p, CoordImage(20, 10), centre, 1, dst, false, true, false, false);
    }
    const auto &pcs = dev.Pieces();
    ASSERT_EQ(pcs.size(), 8); // four edges and four corners, no centre
    // The target is 10 wide and the picture 20, so horizontal insets are halved: 4 gives 2 and 5
    // gives 2.5. The height of 40 exceeds the picture's 10, so the vertical insets stay 2 and 3.
    const double sx = 0.5;
    // Left edge, then the top row's three pieces.
    EXPECT_EQ(pcs[0].Dst, QRectF(QPointF(100, 52), QPointF(100 + 4 * sx, 87)));
    EXPECT_EQ(pcs[1].Dst, QRectF(QPointF(100, 50), QPointF(102, 52)));
    EXPECT_EQ(pcs[2].Dst, QRectF(QPointF(102, 50), QPointF(110 - 5 * sx, 52)));
    EXPECT_EQ(pcs[3].Dst, QRectF(QPointF(110 - 5 * sx, 50), QPointF(110, 52)));
    EXPECT_TRUE(pcs[0].Smooth);
    for (const auto &pc : pcs) {
        EXPECT_GE(pc.Dst.left(), dst.left());
        EXPECT_LE(pc.Dst.right(), dst.right());
    }
    // The top edge ends where the top-right corner starts.
    EXPECT_DOUBLE_EQ(pcs[2].Dst.right(), pcs[3].Dst.left());
}

TEST(NinePatch, WholeIfSmallerAndOverlap)
{
    TRecordingPaintDevice dev;
    {
        QPainter p(&dev);
        DrawNinePatchBitmap(p, CoordImage(20, 20), QRectF(QPointF(5, 5), QPointF(15, 15)), 1, QRectF(0, 0, 10, 10),
                            true, false, false, true, true);
    }
    // The target is smaller than the picture, so the whole picture is scaled down in one piece
    // instead of being cut.
    ASSERT_EQ(dev.Pieces().size(), 1);
    EXPECT_EQ(dev.Pieces()[0].Src, QRectF(0, 0, 20, 20));

    TRecordingPaintDevice ov;
    {
        QPainter p(&ov);
        DrawNinePatchBitmap(p, CoordImage(20, 20), QRectF(QPointF(5, 5), QPointF(15, 15)), 1, QRectF(0, 0, 40, 40),
                            true, false, true);
    }
    // With overlap, edges and centre reach one pixel into their neighbours: the span from 5 to 35
    // becomes 4 to 36. The left edge is drawn first and the centre last.
    ASSERT_EQ(ov.Pieces().size(), 9);
    EXPECT_EQ(ov.Pieces()[0].Dst, QRectF(QPointF(0, 4), QPointF(5, 36))); // left edge reaches into the corners
    EXPECT_EQ(ov.Pieces()[8].Dst, QRectF(QPointF(4, 4), QPointF(36, 36))); // centre
}

TEST(ThreePart, CasesOfTheCut)
{
    struct Case { double start, end; bool vertical, anchorEnd; QVector<QRectF> dst; };
    const QRectF d(10, 20, 100, 30);
    // One cut at 5 splits the 20 pixel picture into 5 and 15. Normally the first part keeps its
    // size; with anchorEnd the second does, so it starts at 110 - 15 = 95. With two cuts both ends
    // keep their size and the middle reaches one pixel into each, from 14 to 106.
    const Case cases[] = {
        {-1, 0, false, false, {QRectF(10, 20, 100, 30)}},
        {5, 0, false, false, {QRectF(QPointF(10, 20), QPointF(15, 50)), QRectF(QPointF(15, 20), QPointF(110, 50))}},
        {5, 0, false, true, {QRectF(QPointF(10, 20), QPointF(95, 50)), QRectF(QPointF(95, 20), QPointF(110, 50))}},
        {5, 15, false, false,
         {QRectF(QPointF(10, 20), QPointF(15, 50)), QRectF(QPointF(14, 20), QPointF(106, 50)),
          QRectF(QPointF(105, 20), QPointF(110, 50))}},
        {4, 0, true, false, {QRectF(QPointF(10, 20), QPointF(110, 24)), QRectF(QPointF(10, 24), QPointF(110, 50))}},
        {4, 0, true, true, {QRectF(QPointF(10, 20), QPointF(110, 44)), QRectF(QPointF(10, 44), QPointF(110, 50))}},
        {2, 8, true, false,
         {QRectF(QPointF(10, 20), QPointF(110, 22)), QRectF(QPointF(10, 21), QPointF(110, 49)),
          QRectF(QPointF(10, 48), QPointF(110, 50))}},
    };
    for (const Case &c : cases) {
        TRecordingPaintDevice dev;
        {
            QPainter p(&dev);
            // Switched on beforehand so that the check for unsmoothed pieces proves that the
            // function turns it off.
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            DrawThreePartBitmap(p, CoordImage(20, 10), d, c.start, c.end, c.vertical, 1, c.anchorEnd);
        }
        ASSERT_EQ(dev.Pieces().size(), c.dst.size()) << c.start << "," << c.end;
        for (int i = 0; i < c.dst.size(); ++i) {
            EXPECT_EQ(dev.Pieces()[i].Dst, c.dst[i]) << c.start << "," << c.end << " piece " << i;
            EXPECT_FALSE(dev.Pieces()[i].Smooth);
        }
    }
    // A destination without size takes the picture's.
    TRecordingPaintDevice dev;
    {
        QPainter p(&dev);
        DrawThreePartBitmap(p, CoordImage(20, 10), QRectF(3, 4, 0, -1), -1, 0, false, 1);
    }
    ASSERT_EQ(dev.Pieces().size(), 1);
    EXPECT_EQ(dev.Pieces()[0].Dst, QRectF(3, 4, 20, 10));
}

TEST(NinePatch, RoundedSkinKeepsItsCornersWhenStretched)
{
    // A 40 x 23 rounded button skin stretched to 200 x 60: corners stay as
    // drawn, the border runs straight along the edges, the centre is filled.
    QImage skin = Transparent(40, 23);
    {
        QPainter p(&skin);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0x55, 0x5B, 0x61), 1));
        p.setBrush(QColor(0xF4, 0xF6, 0xF8));
        // The half-pixel offset puts the one pixel wide pen exactly on the outer pixel rows and
        // columns, so the straight border is not blurred.
        p.drawRoundedRect(QRectF(0.5, 0.5, 39, 22), 5, 5);
    }
    QImage out = Transparent(200, 60);
    {
        QPainter p(&out);
        // All four insets are 6, as 40 - 34 = 6 and 23 - 17 = 6. That is why pixels 0 and 5 still
        // belong to a corner.
        DrawNinePatchBitmap(p, skin, QRectF(QPointF(6, 6), QPointF(34, 17)), 1, QRectF(0, 0, 200, 60));
    }
    // Kept for viewing by eye; no check depends on it. ZV_BINARY_DIR must be a string literal,
    // since it is joined with the file name at compile time.
    out.save(QStringLiteral(ZV_BINARY_DIR "/ninepatch-skin.png"));
    for (int x : {0, 5}) // corner pixels unchanged
        for (int y : {0, 5})
            EXPECT_EQ(out.pixel(x, y), skin.pixel(x, y)) << x << "," << y;
    EXPECT_EQ(out.pixel(199, 59), skin.pixel(39, 22));
    // Each sample along the stretched top is compared with the middle of the skin's own top
    // border, and the centre with the brush colour.
    for (int x = 10; x < 190; x += 20) {
        EXPECT_EQ(out.pixel(x, 0), skin.pixel(20, 0)) << x; // top border
        EXPECT_EQ(out.pixel(x, 30), 0xFFF4F6F8u) << x;       // centre
    }
    for (int y = 10; y < 50; y += 10)
        EXPECT_EQ(out.pixel(0, y), skin.pixel(0, 11)) << y; // left border
}
