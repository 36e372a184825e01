/*
 * Free drawing and geometry helpers that work on the painter, widget, rectangle or path the caller
 * hands in and keep no state between calls. Colours arrive as ARGB numbers and become Qt colours
 * and gradients; rectangles and points are rounded or shifted so that strokes land on whole
 * pixels. The drawing functions multiply their opacity into the painter's and put back the
 * opacity, pen and brush they change. Text is measured and drawn with the font already set on the
 * painter, so set that first. The border side flags at the end travel as one text, written and
 * read in the same order.
 */
#include "UGraphicsUtils.h"

#include <foundation/HalvikError.h>
#include <foundation/USysUtils.h>

#include <QFontMetricsF>
#include <QPainter>
#include <QStringList>
#include <QTextOption>
#include <QTransform>
#include <QWidget>

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// fromRgba keeps the alpha held in the top byte; the QColor constructor that takes a QRgb would
// make every colour opaque.
QColor ToQColor(quint32 argb)
{
    return QColor::fromRgba(argb);
}

// Restores the painter's opacity and pen/brush on leave without the cost of
// a full save/restore of the state.
class TPainterOpacity
{
public:
    // The opacity is multiplied, not replaced: 0.5 inside a painter already at 0.5 draws at 0.25.
    // Only the opacity is put back on leave, so a function that changes pen or brush restores
    // those itself.
    TPainterOpacity(QPainter &p, double opacity) : p_(p), old_(p.opacity()) { p_.setOpacity(old_ * opacity); }
    ~TPainterOpacity() { p_.setOpacity(old_); }

private:
    QPainter &p_;
    double old_;
};

} // namespace

// ---------------------------------------------------------------- colours

QLinearGradient GradientFromAngle(const TFillGradient &Gradient)
{
    QColor first = ToQColor(Gradient.Color), second = ToQColor(Gradient.Color1);
    double angle = Gradient.Angle;
    // The upper half turn is the lower one with the colours exchanged: 225 becomes 45 with Color1
    // first. Angles are expected in 0 to 360; others match no branch below and leave start and
    // stop on the same point.
    if (angle > 180) {
        std::swap(first, second);
        angle -= 180;
    }
    QPointF start(0, 0), stop(0, 0);
    const double a = angle * kPi / 180.0;
    if (angle >= 0 && angle <= 45) {
        // Coordinates are fractions of the filled shape's box. From the top left corner the stop
        // slides down the right edge, from (1, 0) at 0 degrees to (1, 1) at 45.
        stop = QPointF(1, std::tan(a));
    } else if (angle > 45 && angle <= 90) {
        // Here the stop slides along the bottom edge: 60 degrees gives about (0.58, 1), and 90
        // gives (0, 1), straight down.
        stop = QPointF(1.0 / std::tan(a), 1);
    } else if (angle > 90 && angle <= 135) {
        start = QPointF(1, 0);
        // Past 90 the start moves to the top right corner, so the stop can go on leftwards: 120
        // gives about (0.42, 1), 135 gives (0, 1).
        stop = QPointF(1 - std::tan(a - kPi / 2), 1);
    } else if (angle > 135 && angle <= 180) {
        start = QPointF(1, 0);
        // The stop climbs the left edge until 180 gives (0, 0), a level run from right to left.
        stop = QPointF(0, 1 - std::tan(a - kPi * 135 / 180));
    }
    QLinearGradient g(start, stop);
    // Makes the 0 to 1 coordinates above relative to the box of whatever is painted, so one
    // gradient fits any size.
    g.setCoordinateMode(QGradient::ObjectBoundingMode);
    g.setColorAt(0, first);
    g.setColorAt(1, second);
    return g;
}

void ApplyGradientAngle(QPainter &Canvas, const TFillGradient &Gradient)
{
    Canvas.setBrush(QBrush(GradientFromAngle(Gradient)));
}

// ---------------------------------------------------------------- rectangles and points

QRectF ScaleRectF(const QRectF &Rect, double Scale)
{
    return QRectF(Rect.left() * Scale, Rect.top() * Scale, Rect.width() * Scale, Rect.height() * Scale);
}

QRectF ShrinkRectByOne(const QRectF &Rect)
{
    return Rect.adjusted(1, 1, -1, -1);
}

void DeflateRectF(QRectF &Rect, double Amount)
{
    Rect.adjust(Amount, Amount, -Amount, -Amount);
}

void GrowRectSize(QRectF &Rect, double DW, double DH)
{
    Rect.setWidth(Rect.width() + DW);
    Rect.setHeight(Rect.height() + DH);
}

void RoundRectF(QRectF &Rect)
{
    // Width and height are rounded on their own, not derived from rounded edges, so the size does
    // not depend on the position. Left 0.4 with width 1.4 gives 0 and 1, though the right edge was
    // at 1.8.
    const double w = RoundHalfEven(Rect.width()), h = RoundHalfEven(Rect.height());
    Rect = QRectF(RoundHalfEven(Rect.left()), RoundHalfEven(Rect.top()), w, h);
}

QRectF SnapRectToHalfPixel(const QRectF &Rect)
{
    auto snap = [](double v) {
        const double t = std::trunc(v);
        // For positive values, a fraction up to one half falls to the half pixel of the same unit
        // and a larger one goes to the next: 3.2 and 3.5 give 3.5, 3.6 gives 4.5.
        const double n = v - t > 0.5 ? RoundHalfEven(v) : t;
        return n + 0.5;
    };
    QRectF r = Rect;
    // setLeft and setTop move just that edge; right and bottom stay, so the size changes with the
    // snap.
    r.setLeft(snap(Rect.left()));
    r.setTop(snap(Rect.top()));
    return r;
}

QRectF AlignRectForStroke(const QRectF &Rect)
{
    QRectF r = Rect;
    r.setTop(RoundHalfEven(Rect.top()));
    r.setBottom(RoundHalfEven(Rect.bottom()));
    // The half unit inset keeps a stroke one unit wide inside the rectangle: top 10.4 becomes 10
    // and then 10.5, bottom 20.6 becomes 21 and then 20.5. Left and right are inset without being
    // rounded.
    return r.adjusted(0.5, 0.5, -0.5, -0.5);
}

void RoundPointF(QPointF &Point)
{
    Point = QPointF(RoundHalfUp(Point.x()), RoundHalfUp(Point.y()));
}

// ---------------------------------------------------------------- controls and coordinates

void SetControlBoundsRect(QWidget *Control, const QRectF &Rect)
{
    Control->setGeometry(static_cast<int>(RoundHalfEven(Rect.left())), static_cast<int>(RoundHalfEven(Rect.top())),
                         static_cast<int>(RoundHalfEven(Rect.width())),
                         static_cast<int>(RoundHalfEven(Rect.height())));
}

QRectF GetControlBoundsRect(const QWidget *Control)
{
    return QRectF(Control->geometry());
}

QRectF AbsoluteToLocalRect(const QWidget *Control, const QRectF &Rect)
{
    // Mapping between a widget and its window only shifts, so the corner is mapped and the size
    // carried over. LocalToAbsoluteRect is the inverse.
    const QPointF tl = Control->mapFrom(Control->window(), Rect.topLeft());
    return QRectF(tl, Rect.size());
}

QRectF LocalToAbsoluteRect(const QWidget *Control, const QRectF &Rect)
{
    const QPointF tl = Control->mapTo(Control->window(), Rect.topLeft());
    return QRectF(tl, Rect.size());
}

QRectF GetControlAbsoluteRect(const QWidget *Control)
{
    const QWidget *w = Control->window();
    return QRectF(Control->mapTo(w, QPointF(0, 0)), Control->mapTo(w, QPointF(Control->width(), Control->height())));
}

QPointF LocalToScreenPoint(const QWidget *Form, const QWidget *Control, const QPointF &Point)
{
    // Goes through Form, which must be Control itself or one of its ancestors, as mapTo requires.
    // ScreenToLocalPoint undoes the two steps in reverse order.
    return Control->mapTo(Form, Point) + Form->mapToGlobal(QPointF(0, 0));
}

QPointF ScreenToLocalPoint(const QWidget *Form, const QWidget *Control, const QPointF &ScreenPoint)
{
    return Control->mapFrom(Form, ScreenPoint - Form->mapToGlobal(QPointF(0, 0)));
}

int GetMaxCornerRadius(const QWidget *Control)
{
    // Half the shorter side, rounded down: a 25 by 40 control gives 12.
    return static_cast<int>(std::floor(std::min(Control->width(), Control->height()) / 2.0));
}

void FitHeightToChildren(QWidget *Control)
{
    const auto kids = Control->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    if (Control->children().isEmpty())
        return;
    int bottom = 0;
    // isHidden asks about the child itself, so children of a window not yet shown still count;
    // isVisible would skip them. If no child widget counts, the height asked for is 0.
    for (const QWidget *k : kids)
        if (!k->isHidden())
            bottom = std::max(bottom, k->geometry().y() + k->geometry().height());
    Control->resize(Control->width(), bottom);
}

// ---------------------------------------------------------------- text

double CanvasFontSize(const QPainter &Canvas)
{
    // pixelSize is -1 for a font set in points, so the result is in pixels or in points depending
    // on how the font was set.
    const QFont &f = Canvas.font();
    return f.pixelSize() > 0 ? f.pixelSize() : f.pointSizeF();
}

double GetTextWidthWithMargin(const QPainter &Canvas, const QString &Text)
{
    if (Text.isEmpty())
        return 0;
    const QFontMetricsF fm(Canvas.font());
    // The margin is a third of the font size, and both parts are rounded up: an advance of 40.2 at
    // size 12 gives 41 + 4 = 45. Empty text gets no margin.
    return std::ceil(fm.horizontalAdvance(Text)) + std::ceil(CanvasFontSize(Canvas) / 3.0);
}

void MeasureMultilineText(const QPainter &Canvas, const QString &Text, QSizeF &Size, double MaxWidth)
{
    // Size is cleared first, so it holds zero after the early return and also when the width check
    // throws, which happens even for empty text.
    Size = QSizeF(0, 0);
    if (MaxWidth <= 0)
        throw EHalvikError(QStringLiteral("Width is too small!"));
    if (Text.trimmed().isEmpty())
        return;
    const QFontMetricsF fm(Canvas.font());
    auto measure = [&](const QString &line, double width) {
        // The width is kept at 1 or more because callers subtract from MaxWidth: 8 - 10 would be
        // negative. The height of 10000 is just room to wrap into.
        return fm.boundingRect(QRectF(0, 0, std::max(1.0, width), 10000), Qt::TextWordWrap, line).size();
    };
    double widest = 0, total = 0;
    QString last;
    QStringList lines;
    SplitText(lines, 0, Text);
    for (const QString &raw : lines) {
        // A blank line still takes a line's height: measure one with an
        // ascender and a descender.
        last = raw.trimmed().isEmpty() ? QStringLiteral("jp") : raw;
        const QSizeF s = measure(last, MaxWidth - 10);
        widest = std::max(widest, s.width());
        total += s.height();
    }
    // The last line is measured again with 5 units more room; taking the maximum means this pass
    // can raise the result but never lower it.
    const QSizeF s = measure(last, MaxWidth - 5);
    total = std::max(total, s.height());
    widest = std::max(widest, s.width());
    Size = QSizeF(std::ceil(widest), std::ceil(total));
}

void DrawTextLayout(QPainter &Canvas, const QRectF &Rect, const QString &Text, bool WordWrap, double Opacity,
                    int Flags, TTextAlign HorzAlign, TTextAlign VertAlign, TTextTrimming Trimming)
{
    const bool rtl = Flags & ftRightToLeft;
    Qt::Alignment align;
    switch (HorzAlign) {
    case TTextAlign::Center: align |= Qt::AlignHCenter; break;
    case TTextAlign::Leading: align |= rtl ? Qt::AlignRight : Qt::AlignLeft; break;
    case TTextAlign::Trailing: align |= rtl ? Qt::AlignLeft : Qt::AlignRight; break;
    }
    switch (VertAlign) {
    case TTextAlign::Center: align |= Qt::AlignVCenter; break;
    case TTextAlign::Leading: align |= Qt::AlignTop; break;
    case TTextAlign::Trailing: align |= Qt::AlignBottom; break;
    }
    QTextOption opt(align);
    opt.setWrapMode(WordWrap ? QTextOption::WordWrap : QTextOption::NoWrap);
    opt.setTextDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);

    QString text = Text;
    const QFontMetricsF fm(Canvas.font());
    // Text is shortened only when it stays on one line and is too wide; wrapped text is handled by
    // the clip below.
    if (Trimming != TTextTrimming::None && !WordWrap && fm.horizontalAdvance(text) > Rect.width()) {
        if (Trimming == TTextTrimming::Character) {
            text = fm.elidedText(text, Qt::ElideRight, Rect.width());
        } else {
            // Drop whole words until the rest and the ellipsis fit.
            const QString ellipsis(QChar(0x2026));
            QString head = text;
            // Each round cuts at the last space, so the loop ends: "open the file" tries "open
            // the" and then "open". With no space left head becomes empty, and the text is elided
            // by character instead.
            while (!head.isEmpty() && fm.horizontalAdvance(head + ellipsis) > Rect.width()) {
                const int cut = head.lastIndexOf(QLatin1Char(' '));
                head = cut > 0 ? head.left(cut).trimmed() : QString();
            }
            text = head.isEmpty() ? fm.elidedText(text, Qt::ElideRight, Rect.width()) : head + ellipsis;
        }
    }
    const TPainterOpacity op(Canvas, Opacity);
    const bool clip = Trimming != TTextTrimming::None && WordWrap;
    if (clip) {
        Canvas.save();
        // Intersecting keeps a clip the caller has already set; the save and restore pair removes
        // this one again.
        Canvas.setClipRect(Rect, Qt::IntersectClip);
    }
    Canvas.drawText(Rect, text, opt);
    if (clip)
        Canvas.restore();
}

// ---------------------------------------------------------------- shapes

void FillRoundRectWithBorder(QPainter &Canvas, const QRectF &Rect, quint32 BorderColor, double Radius, double Opacity,
                             quint32 FillColor, bool DrawBorder, bool ThickBorder)
{
    const TPainterOpacity op(Canvas, Opacity);
    const QPen oldPen = Canvas.pen();
    const QBrush oldBrush = Canvas.brush();
    Canvas.setPen(Qt::NoPen);
    Canvas.setBrush(ToQColor(FillColor));
    Canvas.drawRoundedRect(Rect, Radius, Radius);
    if (DrawBorder) {
        const double w = ThickBorder ? 2 : 1;
        QPen pen(ToQColor(BorderColor), w);
        pen.setJoinStyle(Qt::MiterJoin);
        Canvas.setPen(pen);
        Canvas.setBrush(Qt::NoBrush);
        // A pen is centred on its path, so insetting by half its width keeps the border within
        // Rect: 1 for the thick pen, 0.5 for the thin one.
        Canvas.drawRoundedRect(Rect.adjusted(w / 2, w / 2, -w / 2, -w / 2), Radius, Radius);
    }
    Canvas.setPen(oldPen);
    Canvas.setBrush(oldBrush);
}

void DrawPixelLine(QPainter &Canvas, quint32 Color, bool Thick, double X1, double Y1, double X2, double Y2,
                   double Opacity, bool Horizontal)
{
    const double w = Thick ? 2 : 1;
    QPointF a(X1, Y1), b(X2, Y2);
    RoundPointF(a);
    RoundPointF(b);
    const double h = w / 2;
    if (Horizontal) {
        // The line lies above the rounded y and its ends are drawn in by half the width: from (0,
        // 10) to (20, 10), a thin line runs from 0.5 to 19.5 at y 9.5. This expects the first
        // point to be the left one.
        a += QPointF(h, -h);
        b += QPointF(-h, -h);
    } else {
        // A vertical line lies to the right of the rounded x instead, with the first point
        // expected on top.
        a += QPointF(h, h);
        b += QPointF(h, -h);
    }
    const TPainterOpacity op(Canvas, Opacity);
    const QPen oldPen = Canvas.pen();
    QPen pen(ToQColor(Color), w);
    pen.setCapStyle(Qt::FlatCap);
    Canvas.setPen(pen);
    Canvas.drawLine(a, b);
    Canvas.setPen(oldPen);
}

void RotatePathData(QPainterPath &PathData, int AngleDegrees)
{
    const QRectF bounds = PathData.boundingRect();
    // The path is moved to the origin because the rotation turns about it. The result is not moved
    // back: a 10 by 4 path turned by 90 spans x from -4 to 0 and y from 0 to 10.
    PathData.translate(-bounds.topLeft());
    QTransform t;
    t.rotate(AngleDegrees);
    PathData = t.map(PathData);
}

// ---------------------------------------------------------------- border sides

bool TRectangleBorderMode::IsAllCorners() const
{
    // Tests the four sides, not corners.
    return IsLeftVisible && IsTopVisible && IsRightVisible && IsBottomVisible;
}

QVariant TRectangleBorderMode::ToValue() const
{
    auto b = [](bool v) { return v ? QStringLiteral("-1") : QStringLiteral("0"); };
    // The order is left, top, right, bottom, as ParseValue reads it; all but the top gives
    // "-1|0|-1|-1".
    return QVariant(b(IsLeftVisible) + QLatin1Char('|') + b(IsTopVisible) + QLatin1Char('|') + b(IsRightVisible) +
                    QLatin1Char('|') + b(IsBottomVisible));
}

void TRectangleBorderMode::ParseValue(const QVariant &Value)
{
    if (Value.isNull() || !Value.isValid())
        return;
    const QString text = Value.toString();
    if (text.isEmpty())
        return;
    const QStringList parts = text.split(QLatin1Char('|'));
    if (parts.size() < 4)
        return;
    // The flags are collected here and stored only once all four have been read, so a bad part
    // leaves the object as it was. Parts after the fourth are ignored.
    bool flags[4];
    for (int i = 0; i < 4; ++i) {
        // A Boolean text reads the same whatever the fallback; anything else
        // shows up as a disagreement between the two readings.
        const bool t = StrToBoolDef(parts[i], true), f = StrToBoolDef(parts[i], false);
        if (t != f)
            return;
        flags[i] = t;
    }
    IsLeftVisible = flags[0];
    IsTopVisible = flags[1];
    IsRightVisible = flags[2];
    IsBottomVisible = flags[3];
}

QString TRectangleBorderMode::ToString() const
{
    throw EHalvikError(QStringLiteral("UnKnown Error."));
}
