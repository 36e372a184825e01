/*
 * Draws a phone or tablet body around a screen area, with its buttons, speaker, camera and an
 * optional status bar. A table holds the portrait design measures of each device; Geometry turns
 * them, the current size, the direction and the stretch mode into scales and rectangles, and Paint
 * and ScreenRect both start from that result, so the picture and the content area agree. Landscape
 * is the portrait device turned a quarter to the left: its top is at the left and its left side at
 * the bottom. PaintToBitmap sizes the body around given content and then runs Paint. The two
 * status bar functions need no shell and can draw on any painter.
 */
#include "UZorvShellBox.h"

#include <controls/UGraphicsUtils.h>
#include <controls/UPathData.h>
#include <foundation/ZvArgb.h>
#include <foundation/UColorUtils.h>

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Design measures in portrait: the body's size, its corner radius and the margins from body to
// screen. L and R are equal in each row, and Geometry relies on that by using L for both sides.
struct TShellConst
{
    double W, H, Radius, L, T, R, B;
};

const TShellConst &Const(TShellBox::TShellType AType)
{
    // Indexed by the enum's value, so the rows must stay in the order of TShellType and a new type
    // needs a row at its own place.
    static const TShellConst c[] = {
        {344, 702, 40, 18, 63, 18, 90}, // Android phone
        {340, 702, 45, 20, 83, 20, 83}, // iPhone
        {521, 702, 25, 35, 58, 35, 68}, // Android tablet
        {491, 702, 25, 32, 67, 32, 67}, // iPad
    };
    return c[int(AType)];
}

// Each path is read once for the run and only scaled per size.
const QPainterPath &KeyPath(int AIndex)
{
    // PaintAndroidKeys takes index 0 as menu, 1 as home and 2 as back. The coordinates lie far
    // from the origin, so a path has to go through Scaled before it is placed.
    static const QPainterPath paths[] = {
        ParseSvgPathData(QStringLiteral(
            "M193.238,843.354h-17.992c-0.553,0-1-0.447-1-1s0.447-1,1-1h17.992c0.553,0,1,0.447,1,1 "
            "S193.791,843.354,193.238,843.354zM193.238,848.082h-17.992c-0.553,0-1-0.447-1-1s0.447-1,1-1h17.992c0.553,"
            "0,1,0.447,1,1 S193.791,848.082,193.238,848.082zM193.238,853.117h-17.992c-0.553,0-1-0.447-1-1s0.447-1,1-"
            "1h17.992c0.553,0,1,0.447,1,1 S193.791,853.117,193.238,853.117z")),
        ParseSvgPathData(QStringLiteral(
            "M312.892,857.672h-14.318c-1.368,0-2.481-1.111-2.481-2.48v-2.992c0-0.266,0.105-0.52,0.293-0.707 "
            "s0.442-0.293,0.707-0.293h0.001l17.28,0.02c0.552,0,0.999,0.447,0.999,1v2.973C315.372,856.561,314.26,"
            "857.672,312.892,857.672z M298.092,853.201v1.99c0,0.266,0.216,0.48,0.481,0.48h14.318c0.265,0,0.48-0.215,"
            "0.48-0.48v-1.975L298.092,853.201z M317.828,850.066L317.828,850.066l-23.698-0.01c-0.448,0-0.842-0.299-"
            "0.963-0.73s0.061-0.891,0.443-1.125l11.355-6.91 c0.307-0.186,0.692-0.195,1.009-0.018l12.343,6.92c0.396,"
            "0.223,0.594,0.686,0.479,1.125 C318.681,849.76,318.283,850.066,317.828,850.066z M297.694,848.059l16.303,"
            "0.006l-8.491-4.76L297.694,848.059z")),
        ParseSvgPathData(QStringLiteral(
            "M423.395,851.301c-0.219,0-0.439-0.072-0.624-0.219l-4.938-3.949c-0.237-0.191-0.375-0.479-0.375-0.781 "
            "c0-0.305,0.138-0.592,0.375-0.781l4.938-3.949c0.433-0.346,1.061-0.273,1.406,0.156c0.345,0.432,0.274,"
            "1.063-0.156,1.406 l-3.961,3.168l3.961,3.168c0.431,0.346,0.501,0.975,0.156,1.406C423.979,851.172,"
            "423.688,851.301,423.395,851.301zM432.282,856.729h-11.355c-0.553,0-1-0.447-1-1s0.447-1,1-1h11.355c2.035,"
            "0,3.69-1.654,3.69-3.689 c0-2.033-1.655-3.688-3.69-3.688h-11.355c-0.553,0-1-0.447-1-1s0.447-1,1-1h11.355"
            "c3.138,0,5.69,2.551,5.69,5.688 S435.42,856.729,432.282,856.729z")),
    };
    return paths[AIndex];
}

const QPainterPath &WifiPath()
{
    static const QPainterPath p = ParseSvgPathData(QStringLiteral(
        "M236,178.973l2.09,2.128l2.09-2.128c-0.535-0.545-1.273-0.882-2.09-0.882S236.535,178.428,236,178.973z "
        "M234,176.936l1.045,1.063c0.78-0.794,1.857-1.287,3.045-1.287s2.265,0.492,3.045,1.287l1.045-1.063 "
        "c-1.048-1.067-2.494-1.729-4.09-1.729S235.048,175.869,234,176.936z M238.09,172.104c-2.436,0-4.644,1.009-"
        "6.243,2.638l1.045,1.064 c1.331-1.357,3.171-2.197,5.198-2.197s3.867,0.84,5.198,2.197l1.044-1.064C242.733,"
        "173.114,240.525,172.104,238.09,172.104z"));
    return p;
}

const QPainterPath &IosBatteryPath()
{
    static const QPainterPath p = ParseSvgPathData(QStringLiteral(
        "M496.954,175.812v-1.063 c0-0.828-0.672-1.5-1.5-1.5h-19.5c-0.829,0-1.5,0.672-1.5,1.5v6.5c0,0.828,0.671,"
        "1.5,1.5,1.5h19.5c0.828,0,1.5-0.672,1.5-1.5 v-1.063c0.432,0,0.781-0.35,0.781-0.781v-2.813C497.735,176.162,"
        "497.386,175.812,496.954,175.812z"));
    return p;
}

const QPainterPath &AndroidBatteryPath()
{
    static const QPainterPath p = ParseSvgPathData(QStringLiteral(
        "M427.214,167.796h-1.1 c0.003-0.019,0.012-0.035,0.012-0.055c0-0.387-0.313-0.7-0.699-0.7h-1.646c-0.387,0-"
        "0.699,0.313-0.699,0.7 c0,0.02,0.009,0.036,0.011,0.055h-0.958c-0.576,0-1.044,0.467-1.044,1.044v6.945c0,"
        "0.577,0.468,1.044,1.044,1.044h5.08 c0.576,0,1.044-0.468,1.044-1.044v-6.945C428.258,168.264,427.79,167.796,"
        "427.214,167.796z"));
    return p;
}

// The path scaled uniformly by AScale with its bounds' top-left at the origin.
QPainterPath Scaled(const QPainterPath &APath, double AScale)
{
    QTransform t;
    t.scale(AScale, AScale);
    QPainterPath p = t.map(APath);
    // Moved after scaling, so the bounds are measured at the final size. With the corner at 0,0
    // callers can place the path by translating it straight to its target.
    p.translate(-p.boundingRect().topLeft());
    return p;
}

QRectF RoundedRect(double l, double t, double w, double h)
{
    // Position and size are rounded separately, so the far edge can differ from its own rounding:
    // left 10.4 with width 20.4 gives 10 and 20, ending at 30, not 31. Halves go to the even
    // number in the default rounding mode.
    return QRectF(std::nearbyint(l), std::nearbyint(t), std::nearbyint(w), std::nearbyint(h));
}

// Like the three helpers below, it leaves its pen and brush on the painter; Paint saves and
// restores around them all.
void FillRound(QPainter &ACanvas, const QRectF &R, double ARadius, quint32 AColor)
{
    ACanvas.setPen(Qt::NoPen);
    ACanvas.setBrush(Argb(AColor));
    ACanvas.drawRoundedRect(R, ARadius, ARadius);
}

void FillCircle(QPainter &ACanvas, const QRectF &R, quint32 AColor)
{
    ACanvas.setPen(Qt::NoPen);
    ACanvas.setBrush(Argb(AColor));
    ACanvas.drawEllipse(R);
}

// The line is centred on the edge of R, so half the thickness falls outside; callers that must
// stay inside shrink R first.
void StrokeCircle(QPainter &ACanvas, const QRectF &R, quint32 AColor, double AThickness)
{
    ACanvas.setPen(QPen(Argb(AColor), AThickness));
    ACanvas.setBrush(Qt::NoBrush);
    ACanvas.drawEllipse(R);
}

void StrokeRound(QPainter &ACanvas, const QRectF &R, double ARadius, quint32 AColor, double AThickness)
{
    ACanvas.setPen(QPen(Argb(AColor), AThickness));
    ACanvas.setBrush(Qt::NoBrush);
    ACanvas.drawRoundedRect(R, ARadius, ARadius);
}

// A text exactly as wide as it is, spanning ATop..ABottom, its left at ALeft.
QRectF TextBox(const QPainter &ACanvas, const QString &AText, double ALeft, const QRectF &R)
{
    // Measures with the font now on the painter, so SetBarFont has to come first. The width is
    // rounded up to keep the last glyph within the box.
    const double w = std::ceil(QFontMetricsF(ACanvas.font()).horizontalAdvance(AText));
    return QRectF(ALeft, R.top(), w, R.height());
}

void SetBarFont(QPainter &ACanvas, double q, bool ARegular)
{
    QFont f = ACanvas.font();
    // Qt refuses a pixel size of 0, which a very small scale would give: q = 0.75 makes 8, q =
    // 0.04 would round to 0 and is raised to 1.
    f.setPixelSize(std::max(1, int(std::lround(10 * q))));
    if (ARegular)
        f.setWeight(QFont::Normal);
    ACanvas.setFont(f);
}

} // namespace

QSizeF TShellBox::GetShellDesignSize(TShellType AType)
{
    return QSizeF(Const(AType).W, Const(AType).H);
}

// A is the scale across the device's short side and B the one along its long side, whatever the
// direction. An Android phone of 172 by 702 in portrait has A = 0.5 and B = 1.
TShellBox::TGeometry TShellBox::Geometry(QSizeF ASize, TShellType AType, TDirection ADirection,
                                         TScreenBorderStretchMode AMode, bool AShowStatusBar)
{
    const TShellConst &c = Const(AType);
    const double W = ASize.width(), H = ASize.height();
    const bool portrait = ADirection == SmVert;
    TGeometry g;
    g.A = (portrait ? W : H) / c.W;
    g.B = (portrait ? H : W) / c.H;
    // One common scale, the larger of the two, keeps the proportions; bmFiexd leaves the measures
    // at design size, and otherwise the two scales stay independent.
    if (AMode == bmEquality)
        g.A = g.B = std::max(g.A, g.B);
    else if (AMode == bmFiexd)
        g.A = g.B = 1;
    // The capped scales are for parts that may shrink with the body but should not grow past their
    // design size.
    g.A1 = std::min(g.A, 1.0);
    g.B1 = std::min(g.B, 1.0);
    // K scales round things, which need one factor for both directions. It can exceed 1 just under
    // bmEquality.
    g.K = AMode == bmEquality ? g.A : std::min({g.A, g.B, 1.0});
    // Under bmDifferent the margins stop growing at design size and the screen takes the rest. An
    // Android phone of 688 by 1404 keeps margins of 18 and 63 and gets a screen 652 wide; under
    // bmEquality they double to 36 and 126 and the screen is 616 wide.
    const double ma = AMode == bmDifferent ? g.A1 : g.A, mb = AMode == bmDifferent ? g.B1 : g.B;
    double l, t, r, b;
    if (portrait) {
        l = c.L * ma;
        t = c.T * mb;
        r = W - l;
        b = H - c.B * mb;
    } else {
        // The quarter turn moves the top margin to the left and the bottom margin to the right: an
        // Android phone of 702 by 344 has its screen from 63 to 612 across and from 18 to 326
        // down.
        l = c.T * mb;
        t = c.L * ma;
        r = W - c.B * mb;
        b = H - t;
    }
    // Whole pixels keep the screen's edges sharp. A body smaller than its margins gives a negative
    // size here, which Paint tests before it fills the screen.
    g.Screen = RoundedRect(l, t, r - l, b - t);
    g.ScreenRect = g.Screen;
    if (AShowStatusBar) {
        // Paint hands PaintBand the same choice of scale, B for the Android tablet and A for the
        // others; the two must match or the symbols will not suit the band's height.
        const double s = AType == stTablet ? g.B : g.A;
        const double h = 20 * std::min(s, 1.0);
        g.Band = QRectF(g.Screen.left(), g.Screen.top(), g.Screen.width(), h);
        // Screen keeps its full height with the band inside it; the content area alone gives up
        // the strip.
        g.ScreenRect.setTop(g.Screen.top() + h);
        g.ScreenRect.setHeight(g.Screen.height() - h);
    }
    return g;
}

void TShellBox::SetFillColor(quint32 AValue)
{
    FFillColor = AValue;
    // The button colour follows from the body colour, so the fill has to be changed through this
    // setter for the two to stay in step.
    FButtonColor = IsLightColor(AValue) ? 0xFF808080 : 0xFF999999;
}

QRectF TShellBox::ScreenRect() const
{
    // Worked out anew from the current fields at each call, so a change of size, type or direction
    // shows at once.
    return Geometry(FSize, ShellType, Direction, FStretchMode, ShowStatusBar).ScreenRect;
}

void TShellBox::PaintBand(QPainter &ACanvas, const TGeometry &AGeo, double AScale, bool AIos)
{
    if (!ShowStatusBar || AGeo.Band.isEmpty())
        return;
    const double q = std::min(AScale, 1.0);
    if (AIos)
        DrawIOSStatusBar(ACanvas, AGeo.Band, 0xFF000000, q, 1);
    else
        DrawAndroidStatusBar(ACanvas, AGeo.Band, 0xFF000000, q, 1);
}

void TShellBox::PaintAndroidKeys(QPainter &ACanvas, const QRectF &AStrip, double ASa, double ASb)
{
    ACanvas.setPen(Qt::NoPen);
    ACanvas.setBrush(Argb(FButtonColor));
    const double W = FSize.width();
    if (Direction == SmVert) {
        QPainterPath menu = Scaled(KeyPath(0), ASb), home = Scaled(KeyPath(1), ASb), back = Scaled(KeyPath(2), ASb);
        // Works because Scaled has put each path's corner at the origin, which makes the shift
        // equal to the position wanted.
        auto middleY = [&](const QPainterPath &p) { return AStrip.center().y() - p.boundingRect().height() / 2; };
        menu.translate(AStrip.left(), middleY(menu));
        home.translate((W - home.boundingRect().width()) / 2, middleY(home));
        back.translate(AStrip.right() - back.boundingRect().width(), middleY(back));
        for (const QPainterPath *p : {&menu, &home, &back})
            ACanvas.drawPath(*p);
        return;
    }
    QPainterPath paths[3];
    for (int i = 0; i < 3; ++i) {
        // Works on a copy, as the shared path must stay unturned for the next call. Turning comes
        // before Scaled, which then brings the turned bounds back to the origin.
        paths[i] = KeyPath(i);
        RotatePathData(paths[i], -90);
        paths[i] = Scaled(paths[i], ASa);
    }
    auto middleX = [&](const QPainterPath &p) { return AStrip.center().x() - p.boundingRect().width() / 2; };
    QPainterPath &menu = paths[0], &home = paths[1], &back = paths[2];
    // The portrait order of menu, home and back from left to right becomes bottom to top after the
    // turn, so back is at the top.
    back.translate(middleX(back), AStrip.top());
    home.translate(middleX(home), AStrip.center().y() - home.boundingRect().height() / 2);
    menu.translate(middleX(menu), AStrip.bottom() - menu.boundingRect().height());
    for (const QPainterPath *p : {&menu, &home, &back})
        ACanvas.drawPath(*p);
}

void TShellBox::Paint(QPainter &ACanvas)
{
    const double W = FSize.width(), H = FSize.height();
    // Returns before the callback too: OnContentPainting is not called for an empty shell.
    if (W <= 0 || H <= 0)
        return;
    const TShellConst &c = Const(ShellType);
    const TGeometry g = Geometry(FSize, ShellType, Direction, FStretchMode, ShowStatusBar);
    const QRectF screen = g.Screen;
    const double a = g.A, b1 = g.B1, a1 = g.A1, k = g.K;
    const bool portrait = Direction == SmVert;
    ACanvas.save();
    ACanvas.setRenderHint(QPainter::Antialiasing, true);

    // The screen is a hole in the body.
    QPainterPath body;
    // Under the odd-even rule the area inside both shapes is left out, so the body colour does not
    // lie beneath a translucent ContentColor.
    body.setFillRule(Qt::OddEvenFill);
    body.addRoundedRect(QRectF(0, 0, W, H), k * c.Radius, k * c.Radius);
    body.addRect(screen);
    ACanvas.fillPath(body, Argb(FFillColor));

    if (screen.width() > 0 && screen.height() > 0) {
        ACanvas.fillRect(screen, Argb(ContentColor));
        ACanvas.setPen(QPen(Argb(BorderColor), 1));
        ACanvas.setBrush(Qt::NoBrush);
        // Half a pixel outwards puts the line of width 1 on the pixels just around the screen:
        // with the left edge at 18 it covers 17 to 18 and no content.
        ACanvas.drawRect(screen.adjusted(-0.5, -0.5, 0.5, 0.5));
    }
    const quint32 btn = FButtonColor;

    switch (ShellType) {
    case stAndroid:
    case stTablet: {
        const bool phone = ShellType == stAndroid;
        // The inset of half the pen width keeps the outline within the body's own rectangle.
        StrokeRound(ACanvas, QRectF(0.5, 0.5, W - 1, H - 1), k * c.Radius, BorderColor, 1);
        QRectF speaker;
        if (phone)
            speaker = portrait ? QRectF((W - 64 * a) / 2, 25.5 * b1, 64 * a, 6 * b1)
                               : QRectF(25.5 * b1, (H - 64 * a1) / 2, 6 * b1, 64 * a1);
        else
            speaker = portrait ? QRectF((W - 50 * a) / 2, (58 * b1 - 6 * b1) / 2, 50 * a, 6 * b1)
                               : QRectF((58 * b1 - 6 * b1) / 2, (H - 50 * a) / 2, 6 * b1, 50 * a);
        // The speaker's size across its length; half of it as the radius gives fully round ends,
        // and the camera starts as a square of this side.
        const double thin = portrait ? speaker.height() : speaker.width();
        FillRound(ACanvas, speaker, thin / 2, btn);
        const double offset = (phone ? 82 : 155) * a;
        // Beside the speaker's right end in portrait, above its upper end in landscape, as the
        // turn sends right to up.
        QRectF cam = portrait ? QRectF(speaker.right() + offset, speaker.top(), thin, thin)
                              : QRectF(speaker.left(), speaker.top() - offset - thin, thin, thin);
        // Grows the square about its centre: at scale 1 from 6 to 12, so the camera stays in line
        // with the speaker.
        cam.adjust(-3 * b1, -3 * b1, 3 * b1, 3 * b1);
        FillCircle(ACanvas, cam, btn);
        QRectF strip;
        const double len = (phone ? 225 : 380) * a;
        // Places the strip in the middle of the margin past the screen. For the phone at design
        // size it runs from 649.5 to 664.5, centred on 657, halfway between the screen's end at
        // 612 and the body's at 702.
        const double from = phone ? 52.5 * b1 : 46.5 * b1, depth = phone ? 15 * b1 : 25 * b1;
        if (portrait)
            strip = QRectF(QPointF((W - len) / 2, H - from), QPointF(W - (W - len) / 2, H - from + depth));
        else
            strip = QRectF(QPointF(W - from, (H - len) / 2), QPointF(W - from + depth, H - (H - len) / 2));
        // The phone's keys use the capped scales and stop at design size, while the tablet's grow
        // with the body.
        if (phone)
            PaintAndroidKeys(ACanvas, strip, a1, b1);
        else
            PaintAndroidKeys(ACanvas, strip, g.A, g.B);
        PaintBand(ACanvas, g, phone ? g.A : g.B, false);
        break;
    }
    case stIOS:
    case stIPad: {
        const bool phone = ShellType == stIOS;
        // The outline thins with the body but not below 1, and the inset of half its width keeps
        // it inside.
        const double t = std::max(2 * k, 1.0);
        StrokeRound(ACanvas, QRectF(t / 2, t / 2, W - t, H - t), c.Radius * k, BorderColor, t);
        const double side = 45 * k;
        // Centred in the margin beyond the screen: on an iPhone of design size that margin is 83,
        // so the top is 619 + (83 - 45) / 2 = 638.
        QRectF home = portrait
                          ? QRectF((W - side) / 2, screen.bottom() + (H - screen.bottom() - side) / 2, side, side)
                          : QRectF(screen.right() + (W - screen.right() - side) / 2, (H - side) / 2, side, side);
        if (phone) {
            StrokeCircle(ACanvas, home, btn, 2 * a);
            // Takes its length and its place along the edge from the home button, so it stays in
            // line with it at the opposite end of the device.
            const QRectF speaker = portrait ? QRectF(home.left(), (screen.top() - 6 * k) / 2, home.width(), 6 * k)
                                            : QRectF((screen.left() - 6 * k) / 2, home.top(), 6 * k, home.height());
            FillRound(ACanvas, speaker, 3 * k, btn);
            // The shift of 3 * k centres the camera, 12 * k across, on the speaker's thickness of
            // 6 * k. In landscape the offset starts from the speaker's lower end, as the turn
            // sends left to down.
            const QPointF camAt = portrait ? speaker.topLeft() + QPointF(-27 * a, -3 * k)
                                           : speaker.topLeft() + QPointF(-3 * k, 45 * k + 27 * a);
            const QRectF cam(camAt, QSizeF(12 * k, 12 * k));
            FillCircle(ACanvas, cam, btn);
            // At iPhone design size the camera's top is 35.5, so the dot's top is 35.5 + 3 - 15 =
            // 23.5, between the speaker and the body's edge.
            const QRectF dot = portrait ? QRectF((W - 6 * a) / 2, cam.top() + 3 * k - 15 * k, 6 * k, 6 * k)
                                        : QRectF(cam.left() + 3 * k - 15 * k, (H - 6 * a) / 2, 6 * k, 6 * k);
            FillCircle(ACanvas, dot, btn);
        } else {
            const double ht = 2 * a;
            // Pulled in by half the line, so the ring's outer edge lies on the button's square;
            // the phone's ring above straddles it.
            StrokeCircle(ACanvas, home.adjusted(ht / 2, ht / 2, -ht / 2, -ht / 2), btn, ht);
            const double d = 12 * k;
            const QRectF cam = portrait ? QRectF((W - d) / 2, (screen.top() - d) / 2, d, d)
                                        : QRectF((screen.left() - d) / 2, (H - d) / 2, d, d);
            FillCircle(ACanvas, cam, btn);
        }
        PaintBand(ACanvas, g, g.A, true);
        break;
    }
    }
    ACanvas.restore();
    // Called after restore, so the painter is back in the state the caller gave it. The handler
    // gets the shell and no painter, and PaintToBitmap triggers it before its content picture is
    // drawn.
    if (OnContentPainting)
        OnContentPainting(this);
}

void TShellBox::PaintToBitmap(QSizeF AContentSize, const QImage &AContentBitmap, QImage &AOutBitmap,
                              TShellType AShellType)
{
    // Mode, type and size are written to the object and stay changed after the call. Direction and
    // ShowStatusBar are taken as the caller has set them.
    FStretchMode = bmFiexd;
    ShellType = AShellType;
    const TShellConst &c = Const(AShellType);
    const bool portrait = Direction == SmVert;
    // Adds the margins at scale 1, so the screen comes out at the content's size: 308 by 549 in a
    // portrait Android phone makes a body of 344 by 702.
    FSize = portrait ? QSizeF(AContentSize.width() + c.L + c.R, AContentSize.height() + c.T + c.B)
                     : QSizeF(AContentSize.width() + c.T + c.B, AContentSize.height() + c.L + c.R);
    // A picture passed in is reused at its own size, which need not be the body's; its old content
    // is wiped below, and the corners outside the rounded body stay transparent.
    if (AOutBitmap.isNull())
        AOutBitmap = QImage(int(FSize.width()), int(FSize.height()), QImage::Format_ARGB32_Premultiplied);
    AOutBitmap.fill(Qt::transparent);
    QPainter p(&AOutBitmap);
    Paint(p);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // ScreenRect leaves out the status bar, so with the bar shown the picture is squeezed to fit:
    // 549 high content is drawn 529 high.
    if (!AContentBitmap.isNull())
        p.drawImage(ScreenRect(), AContentBitmap);
}

// ---------------------------------------------------------------------------
// status bars

void DrawIOSStatusBar(QPainter &ACanvas, const QRectF &R, quint32 AColor, double AScale, double AOpacity)
{
    const double q = std::min(AScale, 1.0);
    const QColor F = Argb(IsLightColor(AColor) ? 0xFF000000 : 0xFFFFFFFF);
    ACanvas.save();
    // Multiplied into the painter's own opacity, so a bar inside a half-transparent shell fades
    // with it.
    ACanvas.setOpacity(ACanvas.opacity() * AOpacity);
    ACanvas.setRenderHint(QPainter::Antialiasing, true);
    ACanvas.fillRect(R, Argb(AColor));
    SetBarFont(ACanvas, q, false);
    const double d = 6 * q, cy = R.center().y();
    // The running left edge of the next item. With q = 1 and the bar at 0, three filled dots bring
    // it from 5 to 29 and three rings to 54.5, so the carrier text starts at 59.5.
    double x = R.left() + 5 * q;
    ACanvas.setPen(Qt::NoPen);
    ACanvas.setBrush(F);
    for (int i = 0; i < 3; ++i) {
        ACanvas.drawEllipse(QRectF(x, cy - d / 2, d, d));
        x += d + 2;
    }
    ACanvas.setBrush(Qt::NoBrush);
    ACanvas.setPen(QPen(F, q));
    for (int i = 0; i < 3; ++i) {
        // The inset of 0.5 makes room for the pen, so at full scale a ring is as wide as a filled
        // dot.
        ACanvas.drawEllipse(QRectF(x, cy - d / 2, d, d).adjusted(0.5, 0.5, -0.5, -0.5));
        x += d + 2.5;
    }
    ACanvas.setPen(F);
    const QString carrier = QStringLiteral("Zorvane");
    const QRectF carrierRect = TextBox(ACanvas, carrier, x + 5 * q, R);
    ACanvas.drawText(carrierRect, Qt::AlignCenter | Qt::TextSingleLine, carrier);
    const QRectF wifi(carrierRect.right() + 5 * q, cy - 4.5 * q, 13 * q, 9 * q);
    ACanvas.fillPath(FitPathIntoRect(WifiPath(), wifi), F);
    const QString clock = QStringLiteral("12:00AM");
    QRectF clockRect = TextBox(ACanvas, clock, 0, R);
    // Centred on the bar itself, whatever room the items at the left take up.
    clockRect.moveLeft(R.center().x() - clockRect.width() / 2);
    ACanvas.drawText(clockRect, Qt::AlignCenter | Qt::TextSingleLine, clock);
    const QString charge = QStringLiteral("100%");
    QRectF chargeRect = TextBox(ACanvas, charge, 0, R);
    // The 35 is the battery's width of 25 with a gap of 5 on either side.
    chargeRect.moveRight(R.right() - 35 * q);
    ACanvas.drawText(chargeRect, Qt::AlignCenter | Qt::TextSingleLine, charge);
    const QRectF battery(R.right() - 5 * q - 25 * q, cy - 4.5 * q, 25 * q, 9 * q);
    const QPainterPath bp = FitPathIntoRect(IosBatteryPath(), battery);
    ACanvas.setBrush(Qt::NoBrush);
    ACanvas.setPen(QPen(F, q));
    ACanvas.drawPath(bp);
    // Lies inside the outline, with one more unit left free at the right: bounds 25 wide give a
    // level of 22.
    QRectF level = bp.boundingRect().adjusted(1, 1, -1, -1);
    level.setWidth(level.width() - 1);
    ACanvas.fillRect(level, F);
    ACanvas.restore();
}

// Laid out from the right edge to the left: clock, battery, signal bars, wifi. After each item x
// is moved to where the next one must end, so the order of the blocks matters.
void DrawAndroidStatusBar(QPainter &ACanvas, const QRectF &R, quint32 AColor, double AScale, double AOpacity)
{
    const double q = std::min(AScale, 1.0);
    const QColor F = Argb(IsLightColor(AColor) ? 0xFF000000 : 0xFFFFFFFF);
    ACanvas.save();
    ACanvas.setOpacity(ACanvas.opacity() * AOpacity);
    ACanvas.setRenderHint(QPainter::Antialiasing, true);
    ACanvas.fillRect(R, Argb(AColor));
    SetBarFont(ACanvas, q, true);
    const double cy = R.center().y();
    const QString clock = QStringLiteral("12:00AM");
    QRectF clockRect = TextBox(ACanvas, clock, 0, R);
    clockRect.moveRight(R.right() - 5 * q);
    ACanvas.setPen(F);
    ACanvas.drawText(clockRect, Qt::AlignCenter | Qt::TextSingleLine, clock);
    double x = clockRect.left() - 5 * q;

    // Scaled here for its natural size alone; the outline is fitted again below, into the rounded
    // rectangle, so that its thin line falls evenly on the pixels.
    const QRectF nb = Scaled(AndroidBatteryPath(), q).boundingRect();
    QRectF battery(x - nb.width(), cy - nb.height() / 2, nb.width(), nb.height());
    battery = RoundedRect(battery.left(), battery.top(), battery.width(), battery.height());
    ACanvas.setBrush(Qt::NoBrush);
    ACanvas.setPen(QPen(F, 1));
    ACanvas.drawPath(FitPathIntoRect(AndroidBatteryPath(), battery));
    x = battery.left() - 5 * q;
    QRectF level = battery.adjusted(1, 2, -1, -1);
    level = RoundedRect(level.left(), level.top(), level.width(), level.height());
    ACanvas.fillRect(level, F);

    const double bw = 1.4 * q;
    // The tallest bar comes first, at the right; the heights go 7.6, 5.7, 3.8 and 1.9 on a common
    // bottom line, and a step of 2.8 leaves a gap as wide as a bar.
    double h = 7.6 * q, right = x;
    const double bottom = cy + 7.6 * q / 2;
    double lastLeft = x;
    for (int i = 0; i < 4; ++i) {
        const QRectF bar(right - bw, bottom - h, bw, h);
        ACanvas.fillRect(bar, F);
        lastLeft = bar.left();
        right -= 2.8 * q;
        h -= 1.9 * q;
    }
    // Uses the last bar's left edge, since right has already moved a step further: starting from x
    // = 100 at full scale the last bar begins at 90.2, and the wifi sign ends at 85.2.
    x = lastLeft - 5 * q;
    const QPainterPath wifi = Scaled(WifiPath(), q);
    const QRectF wb = wifi.boundingRect();
    ACanvas.fillPath(wifi.translated(x - wb.width(), cy - wb.height() / 2), F);
    ACanvas.restore();
}
