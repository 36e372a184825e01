/*
 * Shows a page view between two rulers, with draggable guide lines and overlay layers that stay
 * aligned while the view scrolls, zooms or resizes. The container keeps the guide lines as
 * page-unit values; rulers, default buttons and the viewport's event filter turn mouse positions
 * into ruler pixels and feed them to the same begin, drag and end calls. Scrolling, resizing and
 * line edits lead to UpdateRulersAndGuideLines, which puts the layers back over the viewport
 * before they repaint. The free functions after the container load a page into it and write guide
 * lines back; the old page's lines must be stored before they are cleared for the next. A separate
 * dark sheet can cover a worker's whole window.
 */
#include "UZorvWorkArea.h"

#include "UComAssistToolbar.h"

#include "UCanvasWriteBack.h"
#include "UZorvMasterEdit.h"
#include "UZorvPageShell.h"
#include "UZorvPageWorker.h"

#include <components/UZorvScrollViewIntf.h>
#include <controls/URootUI.h>
#include <document/UZorvDocumentTreeTypes.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvaneOptions.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvPages.h>

#include <algorithm>

#include <QGraphicsView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <optional>
#include <QPainterPath>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>

// --- one mapping for every overlay --------------------------------------------------

QPointF MapWorkPoint(const QGraphicsView *AView, const QPointF &APoint, TZorvCoordSpace AFrom, TZorvCoordSpace ATo)
{
    // A null view gives the point back unmapped, so a caller that can lose its view has to check
    // that itself.
    if (!AView || AFrom == ATo)
        return APoint;
    const QWidget *vp = AView->viewport();
    // Everything goes through viewport coordinates.
    QPointF p = APoint;
    // A point already in viewport coordinates skips both branches. Example: at zoom 2 with scene
    // point (100, 50) in the viewport's top-left corner, scene point (110, 60) becomes (20, 20).
    if (AFrom == TZorvCoordSpace::Scene)
        p = AView->viewportTransform().map(p);
    else if (AFrom == TZorvCoordSpace::Window)
        p = vp->mapFrom(vp->window(), p);
    if (ATo == TZorvCoordSpace::Scene)
        return AView->viewportTransform().inverted().map(p);
    if (ATo == TZorvCoordSpace::Window)
        return vp->mapTo(vp->window(), p);
    return p;
}

// Both widgets must live in the same top-level window; otherwise a position in one window would be
// read as a position in the other.
QPointF MapWidgetPoint(const QWidget *AFrom, const QWidget *ATo, const QPointF &APoint)
{
    // Through the shared window: QWidget::mapFrom/mapTo only map along the parent chain.
    return ATo->mapFrom(ATo->window(), AFrom->mapTo(AFrom->window(), APoint));
}

// Mapping two opposite corners is enough while the view only scales and moves; under a rotation
// they would no longer span the whole rectangle. Normalizing keeps width and height from going
// negative if an axis is mirrored.
QRectF MapWorkRect(const QGraphicsView *AView, const QRectF &ARect, TZorvCoordSpace AFrom, TZorvCoordSpace ATo)
{
    return QRectF(MapWorkPoint(AView, ARect.topLeft(), AFrom, ATo), MapWorkPoint(AView, ARect.bottomRight(), AFrom, ATo))
        .normalized();
}

// --- ruler ticks ---------------------------------------------------------------------

namespace {

// The result counts ticks, not pixels. In pixel mode a tick stands for 10 page units, so at zoom 1
// the value 10 puts a label every 100 units; at zoom 0.1 ticks are one pixel apart and 60 keeps
// the labels 60 pixels apart.
int LabelInterval(TZorvRulerMode AMode, double s)
{
    // Here a tick is one percent of the page, so at the smallest zooms an interval of 100 leaves
    // labels at whole page lengths only.
    if (AMode == rmPercent)
        return s <= 0.1 ? 100 : s <= 0.2 ? 50 : s <= 0.6 ? 20 : 10;
    return s <= 0.1 ? 60 : s <= 0.2 ? 40 : s <= 0.3 ? 20 : 10;
}

/** Where a tick starts across the ruler; negative when it is not drawn at this zoom. */
double TickStart(TZorvRulerMode AMode, bool IsHori, double s, int i, int N)
{
    // This test has to come before the one for multiples of five, because each interval
    // LabelInterval returns is itself a multiple of five. Negative indices work too: their
    // remainder is also zero on a multiple.
    if (i % N == 0)
        return 0;
    // The vertical ruler uses the pixel thresholds in both modes.
    const bool percent = IsHori && AMode == rmPercent;
    // Fifth ticks get shorter and then vanish as the zoom falls. In pixel mode they start at 9.5
    // for zoom 0.25, at 14.5 for 0.15, and are dropped at 0.1, where they would stand only 5
    // pixels apart.
    if (i % 5 == 0) {
        if (percent)
            return s > 0.6 ? 9.5 : s > 0.3 ? 14.5 : -1;
        return s > 0.2 ? 9.5 : s > 0.1 ? 14.5 : -1;
    }
    // Single ticks need the most room: in pixel mode at zoom 0.3 they would be 3 pixels apart, so
    // they appear only above that.
    const bool minor = percent ? s > 0.6 : s > 0.3;
    if (!minor)
        return -1;
    // The ruler floors this start before painting, so a horizontal minor tick begins at pixel 14
    // and a vertical one at 15.
    return IsHori ? 14.5 : 15;
}

} // namespace

// Works purely on numbers, in ruler pixels, and walks outwards from the page origin in both
// directions. The result is therefore not sorted by position: first tick 0 and the rising indices,
// then -1, -2 and so on.
std::vector<TRulerTick> RulerTicks(TZorvRulerMode AMode, bool IsHori, double AZoom, double AOrigin, double ALength,
                                   double AZoomedPage)
{
    std::vector<TRulerTick> out;
    // Screen pixels between two ticks. A page 800 pixels wide on screen gives 8 in percent mode;
    // in pixel mode zoom 0.5 gives 5.
    const double step = AMode == rmPercent ? AZoomedPage / 100.0 : 10.0 * AZoom;
    // Written as negated comparisons so that NaN is refused along with zero and negative values; a
    // zero step would add ticks at one spot until the limit stops it.
    if (!(step > 0) || !(AZoom > 0))
        return out;
    const int N = LabelInterval(AMode, AZoom);
    auto add = [&](int i, double q) {
        const double start = TickStart(AMode, IsHori, AZoom, i, N);
        if (start < 0)
            return;
        TRulerTick t;
        t.Index = i;
        t.Pixel = int(std::nearbyint(q));
        t.Start = start;
        t.IsEdge = i == 0;
        // The origin tick and those before the page carry no label. For a horizontal ruler of
        // length 500 with a step of 10, the tick at 480 still gets its label and the one at 490
        // does not.
        if (i > 0 && i % N == 0) {
            // Horizontal labels too near the ruler's end would be cut off; vertical ones always fit.
            t.HasLabel = !IsHori || q + 2 * step <= ALength;
            // Percent labels are the index itself, while pixel labels are worked back from the
            // screen distance: 50 pixels from the origin at zoom 0.5 reads 100.
            if (AMode == rmPercent)
                t.Label = QString::number(i);
            else
                t.Label = QString::number(std::llround(std::nearbyint(std::fabs(q - AOrigin) / AZoom)));
        }
        out.push_back(t);
    };
    // Guard against runaway loops on absurd inputs (a tiny step over a long ruler).
    const int limit = 200000;
    // Each position is computed from the origin and the index instead of adding the step again and
    // again, so rounding errors do not pile up along a long ruler. With the page scrolled away the
    // origin is negative, and the ticks before the ruler's start are produced and counted towards
    // the limit as well.
    int i = 0;
    for (double q = AOrigin; q <= ALength && i < limit; q = AOrigin + (++i) * step)
        add(i, q);
    // The walk towards the start repeats index 0 only to skip it, since the first loop has already
    // added it. It goes on to less than one step before the ruler, and ends at once when the
    // origin itself lies further out.
    i = 0;
    for (double q = AOrigin; q > -step && i < limit; q = AOrigin - (++i) * step)
        if (i > 0)
            add(i, q);
    return out;
}

// --- the guide-line overlay over the viewport -------------------------------------------

class TZorvGuideLineOverlay : public QWidget
{
public:
    explicit TZorvGuideLineOverlay(TZorvPageWorkContainer *AContainer) : QWidget(AContainer), FContainer(AContainer)
    {
        // The overlay lies above the viewport as its sibling in the container; without this it
        // would take the clicks and moves meant for the page.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Keeps Qt from filling the background, so the canvas shows through wherever no line is
        // painted.
        setAttribute(Qt::WA_NoSystemBackground);
    }

    /** Repaints where the lines were and where they are now, nothing else: the layer lies
     *  over the whole canvas, and a repaint of all of it redraws every component beneath. */
    void Refresh()
    {
        // The old region is merged in before it is overwritten, because the pixels a line has left
        // must be repainted to erase it. The current region is included even when nothing moved,
        // which is how a mere change of colour reaches the screen.
        const QRegion now = PaintedRegion();
        const QRegion dirty = now.united(FPainted);
        FPainted = now;
        if (!dirty.isEmpty())
            update(dirty);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        if (const std::optional<QRectF> area = AvailableAreaRect()) {
            // Square caps and mitred joins fill the corner pixels of the outline.
            p.setPen(QPen(QColor::fromRgba(0x80FFFFFF), 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
            p.setBrush(Qt::NoBrush);
            p.drawRect(*area);
        }
        // Without a pen each strip stays exactly as wide as its rectangle; an outline would
        // thicken the line.
        p.setPen(Qt::NoPen);
        p.setBrush(FContainer->FGuideLineColor);
        for (const QRectF &line : GuideLineRects())
            p.drawRect(line);
    }

    void resizeEvent(QResizeEvent *AEvent) override
    {
        QWidget::resizeEvent(AEvent);
        // Qt repaints the whole layer after a resize: that is what is painted now.
        FPainted = PaintedRegion();
    }

private:
    /** The outline of the area where components may go, only when zoomed out. */
    std::optional<QRectF> AvailableAreaRect() const
    {
        // The outline needs a worker, a non-empty area, a zoom below 1 and no preview. Whatever
        // changes one of these has to call Refresh for the outline to appear or go.
        TZorvPageWorker *w = FContainer->Worker();
        if (!w || FContainer->FIsPreview || FContainer->FComAvailableArea.isEmpty() || FContainer->Zoom() >= 1.0)
            return std::nullopt;
        // The area is relative to the page content, so it is first moved by the content's scene
        // position, then mapped to the viewport, and finally shifted by the viewport's offset
        // within this layer.
        const QPointF off = MapWidgetPoint(w->viewport(), this, QPointF(0, 0));
        const QPointF c = w->Content()->scenePos();
        const QRectF r = MapWorkRect(w, FContainer->FComAvailableArea.translated(c), TZorvCoordSpace::Scene,
                                     TZorvCoordSpace::Viewport)
                             .translated(off);
        // Rounding to whole pixels and then moving half a pixel in puts the one-pixel pen on pixel
        // centres. Example: left 10.3 and width 100.2 round to 10 and 100, widen to 8 and 104, and
        // end as 8.5 and 103.
        return QRectF(std::nearbyint(r.left()), std::nearbyint(r.top()), std::nearbyint(r.width()),
                      std::nearbyint(r.height()))
            .adjusted(-2, 0, 2, 0)
            .adjusted(0.5, 0.5, -0.5, -0.5);
    }

    /** One pixel wide strip per guide line, across the layer. */
    QList<QRectF> GuideLineRects() const
    {
        QList<QRectF> out;
        if (!FContainer->Worker() || !FContainer->FIsShowGuideLines)
            return out;
        // IsHori names the ruler a line's value is read on, not the line's direction: a line of
        // the horizontal ruler is drawn as a vertical strip over the full height.
        for (const TWorkGuideLine &g : FContainer->FGuideLines) {
            const double r = FContainer->PageToRuler(g.IsHori, g.Value);
            // Ruler pixels and overlay pixels share the viewport's origin along the ruler.
            const QPointF inRuler = g.IsHori ? QPointF(r, 0) : QPointF(0, r);
            const QPointF o = MapWidgetPoint(g.IsHori ? static_cast<QWidget *>(FContainer->FHoriRuler)
                                                      : static_cast<QWidget *>(FContainer->FVertRuler),
                                             this, inRuler);
            // Flooring puts the strip on one whole pixel column or row; a fractional position
            // would spread it over two.
            out.append(g.IsHori ? QRectF(std::floor(o.x()), 0, 1, height()) : QRectF(0, std::floor(o.y()), width(), 1));
        }
        return out;
    }

    /** Every pixel the layer paints, a pixel wider each side for antialiased edges. */
    QRegion PaintedRegion() const
    {
        QRegion out;
        // The outline enters as four bands of 3 pixels, not as a filled rectangle, so that moving
        // it leaves the page inside alone. QRect's bottom() is the last row within it: with top 0
        // and height 100 it is 99, and the lower band covers rows 97 to 99.
        if (const std::optional<QRectF> area = AvailableAreaRect()) {
            const QRect r = area->toAlignedRect().adjusted(-1, -1, 1, 1);
            out += QRect(r.left(), r.top(), r.width(), 3);
            out += QRect(r.left(), r.bottom() - 2, r.width(), 3);
            out += QRect(r.left(), r.top(), 3, r.height());
            out += QRect(r.right() - 2, r.top(), 3, r.height());
        }
        for (const QRectF &line : GuideLineRects())
            out += line.toAlignedRect().adjusted(-1, -1, 1, 1);
        return out.intersected(rect());
    }

    // What the layer last had on screen, in its own coordinates. Refresh depends on it to erase
    // old lines, so it must be renewed whenever the painted content changes.
    QRegion FPainted;
    TZorvPageWorkContainer *FContainer;
};

// --- the edit-group mask --------------------------------------------------------------------

TZorvEditGroupMaskLayer::TZorvEditGroupMaskLayer(QWidget *AParent) : QWidget(AParent)
{
    // The mask only darkens: mouse input passes through to the view, and with no focus policy it
    // never takes the keyboard from it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

// An empty rectangle switches the painting off altogether; it does not mean a mask without a hole.
void TZorvEditGroupMaskLayer::SetHollowRect(const QRectF &AValue)
{
    FHollowRect = AValue;
    update();
}

void TZorvEditGroupMaskLayer::SetMaskRect(const QRectF &AValue)
{
    FMaskRect = AValue;
    update();
}

void TZorvEditGroupMaskLayer::SetMaskColor(const QColor &AValue)
{
    FMaskColor = AValue;
    update();
}

void TZorvEditGroupMaskLayer::SetMaskAlpha(double AValue)
{
    FMaskAlpha = AValue;
    update();
}

void TZorvEditGroupMaskLayer::paintEvent(QPaintEvent *)
{
    if (FHollowRect.isNull() || FHollowRect.isEmpty())
        return;
    QPainterPath path;
    // Under the odd-even rule the area covered by both rectangles counts as outside, which cuts
    // the hole. A part of the hollow beyond the mask would be filled instead, but the container
    // makes the mask rectangle as large as this widget, so that part is clipped.
    path.setFillRule(Qt::OddEvenFill);
    path.addRect(FMaskRect);
    path.addRect(FHollowRect);
    QPainter p(this);
    // The opacity multiplies with any alpha the mask colour already has.
    p.setOpacity(FMaskAlpha);
    p.fillPath(path, FMaskColor);
}

// --- rulers ---------------------------------------------------------------------------------

TZorvRuler::TZorvRuler(TZorvPageWorkContainer *AContainer, bool AIsHori, QWidget *AParent)
    : QWidget(AParent), FContainer(AContainer), FIsHori(AIsHori)
{
    // Without tracking, move events come only while a button is held, and mouseMoveEvent relies on
    // that instead of checking the buttons.
    setMouseTracking(false);
}

namespace {

// A five-sided marker 8 pixels along the ruler and 10 across, its tip pointing at the canvas. For
// centre 50 on the horizontal ruler it spans 46 to 54 with the tip at (50, 10); GuideLineButtonAt
// tests the same box, so change both together.
QPainterPath ButtonPath(bool IsHori, double ACentre)
{
    QPainterPath path;
    if (IsHori) {
        const double x = ACentre - 4;
        path.moveTo(x, 0);
        path.lineTo(x + 8, 0);
        path.lineTo(x + 8, 5);
        path.lineTo(x + 4, 10);
        path.lineTo(x, 5);
    } else {
        const double y = ACentre - 4;
        path.moveTo(0, y);
        path.lineTo(5, y);
        path.lineTo(10, y + 4);
        path.lineTo(5, y + 8);
        path.lineTo(0, y + 8);
    }
    path.closeSubpath();
    return path;
}

} // namespace

void TZorvRuler::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    TZorvPageWorker *w = FContainer->Worker();
    // Without a worker only the white ground and the edge line are painted.
    if (w) {
        const double zoom = FContainer->Zoom();
        const QSizeF page = w->Content()->Size() * zoom;
        const double length = FIsHori ? width() : height();
        const auto ticks = RulerTicks(FContainer->RulerMode(), FIsHori, zoom, FContainer->RulerOrigin(FIsHori), length,
                                      FIsHori ? page.width() : page.height());
        QFont f = font();
        f.setPixelSize(FIsHori ? 9 : 8);
        f.setBold(false);
        f.setItalic(false);
        p.setFont(f);
        for (const TRulerTick &t : ticks) {
            const QColor c = QColor::fromRgba(t.IsEdge ? 0xFFFF461F : 0xFFB9B9B9);
            // A tick runs from this depth to the side facing the canvas, so a start of 0 crosses
            // the whole ruler.
            const int s = int(std::floor(t.Start));
            if (FIsHori)
                p.fillRect(QRect(t.Pixel, s, 1, ZvRulerSize - s), c);
            else
                p.fillRect(QRect(s, t.Pixel, ZvRulerSize - s, 1), c);
            if (!t.HasLabel)
                continue;
            p.setPen(QColor::fromRgba(0xFF1A1A1A));
            if (FIsHori)
                p.drawText(QRectF(t.Pixel + 2, 0, 100, 20), Qt::AlignLeft | Qt::AlignTop, t.Label);
            else
                p.drawText(QRectF(0, t.Pixel - 10, 19, 100), Qt::AlignRight | Qt::AlignTop, t.Label);
        }
        // The guide lines' buttons ride on the ruler.
        if (FContainer->IsShowGuideLines()) {
            p.setRenderHint(QPainter::Antialiasing);
            for (const TWorkGuideLine &g : FContainer->GuideLines()) {
                if (g.IsHori != FIsHori)
                    continue;
                // The page lock makes each button look locked without touching the line's own
                // flag, so the look returns by itself once the page is unlocked.
                const bool locked = g.IsLocked || FContainer->IsPageLocked();
                p.setPen(QColor::fromRgba(locked ? 0xFFFF461F : 0xFF1E828C));
                p.setBrush(QColor::fromRgba(locked ? 0x80FF461F : 0xB241C7D6));
                p.drawPath(ButtonPath(FIsHori, FContainer->PageToRuler(FIsHori, g.Value)));
            }
            p.setRenderHint(QPainter::Antialiasing, false);
        }
    }
    // The edge comes last because the ticks reach right down to it and would otherwise paint over
    // it.
    p.setPen(FContainer->RulerEdgeColor());
    if (FIsHori)
        p.drawLine(0, height() - 1, width(), height() - 1);
    else
        p.drawLine(width() - 1, 0, width() - 1, height());
}

// A press on a line's button makes that line current with any mouse button and even when it is
// locked; only the left button on an unlocked line starts a drag.
void TZorvRuler::mousePressEvent(QMouseEvent *E)
{
    const QPointF pos = E->position();
    const int idx = FContainer->GuideLineButtonAt(FIsHori, pos);
    if (idx >= 0) {
        FContainer->SetCurrentGuideLine(idx);
        const TWorkGuideLine &g = FContainer->GuideLines()[size_t(idx)];
        if (!g.IsLocked && !FContainer->IsPageLocked() && E->button() == Qt::LeftButton)
            FContainer->BeginGuideLineDrag(idx, FIsHori ? pos.x() : pos.y());
        return;
    }
    // A press on the bare ruler merely prepares a new line. It is made on the first move, so a
    // plain click adds nothing.
    FIsPending = !FContainer->IsPageLocked() && FContainer->Worker() && E->button() == Qt::LeftButton;
}

void TZorvRuler::mouseMoveEvent(QMouseEvent *E)
{
    const QPointF pos = E->position();
    const double v = FIsHori ? pos.x() : pos.y();
    if (FIsPending) {
        FIsPending = false;
        TGuideLineValue g;
        g.IsHori = FIsHori;
        g.Value = float(FContainer->RulerToPage(FIsHori, v));
        // The new line is shown even if guide lines were hidden, as the user could not see what is
        // being dragged otherwise. The drag then starts at the same ruler value the line was made
        // from, so the line stays under the pointer.
        const int idx = FContainer->AddGuideLine(g, true);
        FContainer->SetCurrentGuideLine(idx);
        FContainer->BeginGuideLineDrag(idx, v);
        return;
    }
    if (FContainer->IsDraggingGuideLine())
        FContainer->DragGuideLineTo(v);
}

void TZorvRuler::mouseReleaseEvent(QMouseEvent *)
{
    // Clears a press that never moved, so that a later move cannot make a line from it.
    FIsPending = false;
    if (FContainer->IsDraggingGuideLine())
        FContainer->EndGuideLineDrag();
}

// --- default buttons ---------------------------------------------------------------------------

TGuideLineDefaultButton::TGuideLineDefaultButton(TZorvPageWorkContainer *AContainer, bool AIsHori, QWidget *AParent)
    : QWidget(AParent), FContainer(AContainer), FIsHori(AIsHori)
{
    setToolTip(FormatMsg(msgMainGuideLineDragPrompt, {}));
    // The size matches the marker ButtonPath draws: 8 pixels along the ruler, with 4 as its centre
    // in paintEvent.
    if (AIsHori)
        resize(8, ZvRulerSize);
    else
        resize(ZvRulerSize, 8);
}

void TGuideLineDefaultButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool locked = FContainer->IsPageLocked();
    p.setPen(QColor::fromRgba(locked ? 0xFFFF461F : 0xFF41C7D6));
    p.setBrush(QColor::fromRgba(locked ? 0x80FF461F : (FHovered ? 0x6641C7D6 : 0x3341C7D6)));
    p.drawPath(ButtonPath(FIsHori, 4));
}

void TGuideLineDefaultButton::enterEvent(QEnterEvent *)
{
    FHovered = true;
    update();
}

void TGuideLineDefaultButton::leaveEvent(QEvent *)
{
    FHovered = false;
    update();
}

void TGuideLineDefaultButton::mousePressEvent(QMouseEvent *E)
{
    FIsPending = !FContainer->IsPageLocked() && FContainer->Worker() && E->button() == Qt::LeftButton;
    // Kept to tell a click from a drag: the move handler measures its distance from here.
    FDownPos = E->position();
}

void TGuideLineDefaultButton::mouseMoveEvent(QMouseEvent *E)
{
    // The new line takes the mouse position on its ruler, so it appears under the mouse.
    QWidget *ruler = FIsHori ? static_cast<QWidget *>(FContainer->HoriRuler())
                             : static_cast<QWidget *>(FContainer->VertRuler());
    // While the button is held, Qt keeps sending the moves to this small widget even when the
    // pointer is far away, with positions relative to it. They have to be mapped before they mean
    // anything on the ruler.
    const QPointF inRuler = MapWidgetPoint(this, ruler, E->position());
    const double v = FIsHori ? inRuler.x() : inRuler.y();
    if (FIsPending) {
        const QPointF d = E->position() - FDownPos;
        // A move of (3, 3) still counts as a click; 4 pixels along either axis makes the line.
        if (std::fabs(d.x()) <= 3 && std::fabs(d.y()) <= 3)
            return;
        FIsPending = false;
        TGuideLineValue g;
        g.IsHori = FIsHori;
        g.Value = float(FContainer->RulerToPage(FIsHori, v));
        const int idx = FContainer->AddGuideLine(g, true);
        FContainer->SetCurrentGuideLine(idx);
        FContainer->BeginGuideLineDrag(idx, v);
        // Marks the drag as begun by this button, so that it does not steer or end one begun
        // elsewhere.
        FIsDragging = true;
        return;
    }
    // Both conditions are needed: the container can end the drag by itself, for instance when the
    // page becomes locked, while this flag is still set.
    if (FIsDragging && FContainer->IsDraggingGuideLine())
        FContainer->DragGuideLineTo(v);
}

void TGuideLineDefaultButton::mouseReleaseEvent(QMouseEvent *)
{
    FIsPending = false;
    if (FIsDragging && FContainer->IsDraggingGuideLine())
        FContainer->EndGuideLineDrag();
    FIsDragging = false;
}

// --- the container --------------------------------------------------------------------------------

TZorvPageWorkContainer::TZorvPageWorkContainer(QWidget *AParent) : QWidget(AParent)
{
    setAutoFillBackground(true);
    FCorner = new QWidget(this);
    FCorner->setAutoFillBackground(true);
    QPalette cp = FCorner->palette();
    cp.setColor(QPalette::Window, QColor::fromRgba(0xFFE5E5E5));
    FCorner->setPalette(cp);
    FHoriRuler = new TZorvRuler(this, true, this);
    FVertRuler = new TZorvRuler(this, false, this);
    FDefaultHori = new TGuideLineDefaultButton(this, true, this);
    FDefaultVert = new TGuideLineDefaultButton(this, false, this);
    FEditGroupMask = new TZorvEditGroupMaskLayer(this);
    FOverlay = new TZorvGuideLineOverlay(this);
    FValueShower = new QLabel(this);
    FValueShower->setAlignment(Qt::AlignCenter);
    FValueShower->resize(50, 22);
    FValueShower->setStyleSheet(QStringLiteral("background-color:#FACF4E; border-radius:10px;"));
    FValueShower->hide();
    FLockSubscription = TMessageSubscription(TMessageManager::DefaultManager().Subscribe<TZorvPageLockedMessage>(
        [this](const void *, TZorvPageLockedMessage &AMsg) {
            // The page lock is its own flag: the users' locks on their lines stay as they are.
            FIsPageLocked = CurrentProjectType == ptTeamProject && !AMsg.IsCanEdit();
            // A drag under way when the lock arrives is finished as on a release, so its value is
            // still reported and its line is not left half moved.
            if (FIsPageLocked && FDragIndex >= 0)
                EndGuideLineDrag();
            TZorvPage *page = FWorker ? FWorker->CurrentPage() : nullptr;
            SetPageLockState(FIsPageLocked, !page || page->LockEidtorInfo().UserID == 0);
            UpdateRulersAndGuideLines();
            FDefaultHori->update();
            FDefaultVert->update();
        }));
    CreatePageLayers();
    // This lays out the children, so it must come after the rulers, buttons, mask, overlay and
    // value label have been created.
    SetIsShowRuler(false);
    SetBackgroundColor(FBackgroundColor);
}

void TZorvPageWorkContainer::SetBackgroundColor(const QColor &AColor)
{
    FBackgroundColor = AColor;
    QPalette pal = palette();
    pal.setColor(QPalette::Window, AColor);
    setPalette(pal);
    // The view paints its own background over the container's, so the colour has to be given to
    // both.
    if (FWorker)
        FWorker->setBackgroundBrush(AColor);
    update();
}

TZorvPageWorkContainer::~TZorvPageWorkContainer()
{
    // The worker is a child widget and is still there while this runs; taking the filters off
    // first keeps its later events away from a container that is half destroyed.
    if (FWorker) {
        FWorker->viewport()->removeEventFilter(this);
        FWorker->removeEventFilter(this);
    }
}

void TZorvPageWorkContainer::SetWorker(TZorvPageWorker *AWorker)
{
    if (FWorker == AWorker)
        return;
    // Letting go of the old worker means removing the filters and connections; its parent and
    // visibility stay as they are. Connections left in place would go on moving the rulers with
    // the wrong view.
    if (FWorker) {
        FWorker->viewport()->removeEventFilter(this);
        FWorker->removeEventFilter(this);
        for (auto *c : {&FHConn, &FVConn, &FRangeH, &FRangeV, &FSceneConn, &FChainConn})
            disconnect(*c);
    }
    FWorker = AWorker;
    if (AWorker) {
        AWorker->setParent(this);
        AWorker->setFrameShape(QFrame::NoFrame);
        AWorker->setBackgroundBrush(FBackgroundColor);
        // Two filters are needed because mouse, wheel and resize events arrive at the viewport,
        // while key events arrive at the view itself.
        AWorker->viewport()->installEventFilter(this);
        AWorker->installEventFilter(this);
        // The application's worker offers the quick-action toolbar (one per worker, over this area).
        AssistToolbar(*AWorker);
        // Used for scroll values only. A change of range also moves the rulers, but it is not
        // reported to the outside as scrolling.
        auto upd = [this] {
            UpdateRulersAndGuideLines();
            if (OnScrollPosValueChange)
                OnScrollPosValueChange(this);
        };
        FHConn = connect(AWorker->horizontalScrollBar(), &QScrollBar::valueChanged, this, upd);
        FVConn = connect(AWorker->verticalScrollBar(), &QScrollBar::valueChanged, this, upd);
        FRangeH = connect(AWorker->horizontalScrollBar(), &QScrollBar::rangeChanged, this,
                          [this] { UpdateRulersAndGuideLines(); });
        FRangeV = connect(AWorker->verticalScrollBar(), &QScrollBar::rangeChanged, this,
                          [this] { UpdateRulersAndGuideLines(); });
        FSceneConn = connect(AWorker->Scene(), &QGraphicsScene::sceneRectChanged, this,
                             [this] { UpdateRulersAndGuideLines(); });
        FChainConn = connect(AWorker, &TZorvPageWorker::GroupChainChanged, this, [this] {
            RefreshEditGroupMask();
            RefreshScrollViewController();
        });
        // Changing a widget's parent hides it, so it has to be shown again.
        AWorker->show();
    }
    LayoutPageLayers();
    LayoutChildren();
}

// The horizontal scale stands for both axes. The fallback of 1 keeps the divisions in PosValue and
// RulerToPage from meeting zero.
double TZorvPageWorkContainer::Zoom() const
{
    if (!FWorker)
        return 1.0;
    const double z = FWorker->transform().m11();
    return z > 0 ? z : 1.0;
}

bool TZorvPageWorkContainer::HasHoriScroll() const
{
    // The minimum is compared and not taken to be zero, since a graphics view's scroll bars can
    // start at another value.
    return FWorker && FWorker->horizontalScrollBar()->maximum() > FWorker->horizontalScrollBar()->minimum();
}

bool TZorvPageWorkContainer::HasVertScroll() const
{
    return FWorker && FWorker->verticalScrollBar()->maximum() > FWorker->verticalScrollBar()->minimum();
}

// The distance scrolled from the start, in page units. Example: a bar with minimum -200 standing
// at 100 gives 300 pixels, which is 150 at zoom 2.
QPointF TZorvPageWorkContainer::PosValue() const
{
    if (!FWorker)
        return {};
    const QScrollBar *h = FWorker->horizontalScrollBar();
    const QScrollBar *v = FWorker->verticalScrollBar();
    return QPointF((h->value() - h->minimum()) / Zoom(), (v->value() - v->minimum()) / Zoom());
}

void TZorvPageWorkContainer::SetPosValue(const QPointF &AValue)
{
    if (!FWorker)
        return;
    // A value out of range goes back to the start instead of stopping at the end. Example: with a
    // range of 400 pixels at zoom 2, the value 250 asks for 500 pixels and so lands on the
    // minimum.
    auto put = [this](QScrollBar *b, bool has, double v) {
        const double px = v * Zoom();
        if (has && v >= 0 && px <= b->maximum() - b->minimum())
            b->setValue(b->minimum() + int(std::nearbyint(px)));
        else
            b->setValue(b->minimum());
    };
    put(FWorker->horizontalScrollBar(), HasHoriScroll(), AValue.x());
    put(FWorker->verticalScrollBar(), HasVertScroll(), AValue.y());
    UpdateRulersAndGuideLines();
}

// Deltas are page units and move the content: a positive one shifts it right or down, which lowers
// the bar's value. At zoom 0.5 a DY of 60 takes 30 from the vertical bar.
void TZorvPageWorkContainer::ScrollBy(double DX, double DY)
{
    if (!FWorker)
        return;
    // The bar keeps its value within its range, so content never scrolls past its end.
    if (HasHoriScroll()) {
        QScrollBar *b = FWorker->horizontalScrollBar();
        b->setValue(b->value() - int(std::nearbyint(DX * Zoom())));
    }
    if (HasVertScroll()) {
        QScrollBar *b = FWorker->verticalScrollBar();
        b->setValue(b->value() - int(std::nearbyint(DY * Zoom())));
    }
}

// Measures from the start of the scroll range, in page units. Unlike SetPosValue, a target too far
// out stops at the bar's end, because the bar clamps it.
void TZorvPageWorkContainer::ScrollTo(double X, double Y)
{
    if (!FWorker)
        return;
    if (HasHoriScroll()) {
        QScrollBar *b = FWorker->horizontalScrollBar();
        b->setValue(b->minimum() + int(std::nearbyint(X * Zoom())));
    }
    if (HasVertScroll()) {
        QScrollBar *b = FWorker->verticalScrollBar();
        b->setValue(b->minimum() + int(std::nearbyint(Y * Zoom())));
    }
}

void TZorvPageWorkContainer::DoMouseWheel(Qt::KeyboardModifiers AModifiers, int AWheelDelta, std::optional<QPoint> AViewPos)
{
    if (!FWorker)
        return;
    const bool ctrl = AModifiers & Qt::ControlModifier;
    // The stop applies to scrolling only; zooming with Ctrl still goes through.
    if (RootUI().Manager()->StopMainMouseWheel() && !ctrl)
        return;
    if (ctrl) {
        // Only the sign counts, so one event is one zoom step whatever its size. A handler in
        // OnZoomStep takes over completely; otherwise a known pointer position is passed on to the
        // worker's zoom.
        const int dir = AWheelDelta < 0 ? -1 : 1;
        if (OnZoomStep)
            OnZoomStep(dir);
        else if (AViewPos)
            FWorker->ZoomStepAt(dir, *AViewPos);
        else if (dir > 0)
            FWorker->ZoomIn();
        else
            FWorker->ZoomOut();
        UpdateRulersAndGuideLines();
        return;
    }
    // A notch of 120 moves 60 page units.
    const double d = AWheelDelta / 2.0;
    // Shift turns the wheel to the horizontal axis. An axis with nothing to scroll ignores the
    // wheel, with no switch to the other axis.
    if (AModifiers & Qt::ShiftModifier) {
        if (HasHoriScroll())
            ScrollBy(d, 0);
    } else if (HasVertScroll())
        ScrollBy(0, d);
}

// The ruler pixel at which the page begins, negative once the page is scrolled past the ruler's
// start. It is computed anew on each call, so it follows scrolling and layout without any stored
// state.
double TZorvPageWorkContainer::RulerOrigin(bool AIsHori) const
{
    if (!FWorker)
        return 0;
    const QPointF inWindow =
        MapWorkPoint(FWorker, FWorker->Content()->scenePos(), TZorvCoordSpace::Scene, TZorvCoordSpace::Window);
    const QWidget *ruler = AIsHori ? static_cast<QWidget *>(FHoriRuler) : static_cast<QWidget *>(FVertRuler);
    const QPointF p = ruler->mapFrom(FWorker->viewport()->window(), inWindow);
    return AIsHori ? p.x() : p.y();
}

// The exact inverse of RulerToPage. With the origin at 20 and zoom 0.5, page value 100 lies at
// ruler pixel 70, and (70 - 20) / 0.5 leads back to 100.
double TZorvPageWorkContainer::PageToRuler(bool AIsHori, double AValue) const
{
    return RulerOrigin(AIsHori) + AValue * Zoom();
}

double TZorvPageWorkContainer::RulerToPage(bool AIsHori, double AValue) const
{
    return (AValue - RulerOrigin(AIsHori)) / Zoom();
}

void TZorvPageWorkContainer::SetIsShowRuler(bool AValue)
{
    FIsShowRuler = AValue;
    for (QWidget *w : {static_cast<QWidget *>(FCorner), static_cast<QWidget *>(FHoriRuler),
                       static_cast<QWidget *>(FVertRuler), static_cast<QWidget *>(FDefaultHori),
                       static_cast<QWidget *>(FDefaultVert)})
        w->setVisible(AValue);
    LayoutChildren();
}

void TZorvPageWorkContainer::SetRulerMode(TZorvRulerMode AMode)
{
    FRulerMode = AMode;
    FHoriRuler->update();
    FVertRuler->update();
}

void TZorvPageWorkContainer::SetRulerEdgeColor(const QColor &AColor)
{
    FRulerEdgeColor = AColor;
    FHoriRuler->update();
    FVertRuler->update();
}

void TZorvPageWorkContainer::resizeEvent(QResizeEvent *E)
{
    QWidget::resizeEvent(E);
    LayoutChildren();
}

void TZorvPageWorkContainer::LayoutChildren()
{
    // With the rulers hidden the view takes over their strip, yet they still get a geometry
    // starting at the view's edge. Guide lines are placed and hit through ruler coordinates even
    // then, so this must not be skipped.
    const int r = FIsShowRuler ? ZvRulerSize : 0;
    FCorner->setGeometry(0, 0, ZvRulerSize, ZvRulerSize);
    FHoriRuler->setGeometry(r, 0, std::max(0, width() - r), ZvRulerSize);
    FVertRuler->setGeometry(0, r, ZvRulerSize, std::max(0, height() - r));
    // Puts the middle of the 8-pixel button 10 pixels past the corner.
    FDefaultHori->move(ZvRulerSize + 10 - 4, 0);
    FDefaultVert->move(0, ZvRulerSize + 10 - 4);
    if (FWorker)
        FWorker->setGeometry(r, r, std::max(0, width() - r), std::max(0, height() - r));
    FDefaultHori->raise();
    FDefaultVert->raise();
    // Has to follow the view's new geometry, as the overlay and mask are placed over its viewport.
    UpdateRulersAndGuideLines();
}

void TZorvPageWorkContainer::UpdateRulersAndGuideLines()
{
    if (FWorker) {
        const QWidget *vp = FWorker->viewport();
        // The overlay is placed before Refresh because the line strips are mapped into it and take
        // its width or height.
        FOverlay->setGeometry(QRect(vp->mapTo(this, QPoint(0, 0)), vp->size()));
        RefreshEditGroupMask();
        ResetChildLayout();
        // RefreshEditGroupMask may have raised the mask; guide lines belong above it, and the
        // value label above those.
        FOverlay->raise();
        FValueShower->raise();
        LayoutPageLayers();
    }
    FOverlay->Refresh();
    FHoriRuler->update();
    FVertRuler->update();
}

void TZorvPageWorkContainer::RefreshEditGroupMask()
{
    TZorvGroup *g = FWorker && FWorker->ActiveGroupIsInEdit() ? FWorker->ActiveGroup() : nullptr;
    if (!g) {
        FEditGroupMask->SetHollowRect(QRectF());
        FEditGroupMask->hide();
        return;
    }
    const QWidget *vp = FWorker->viewport();
    FEditGroupMask->setGeometry(QRect(vp->mapTo(this, QPoint(0, 0)), vp->size()));
    // The mask widget covers exactly the viewport, so the whole of it is masked and the hollow can
    // be given in viewport coordinates.
    FEditGroupMask->SetMaskRect(QRectF(QPointF(0, 0), QSizeF(vp->size())));
    FEditGroupMask->SetScaleValue(Zoom());
    // The group's own rectangle and wherever its children have been moved to.
    QRectF local = g->LocalRect();
    // Children can lie outside the group's own rectangle; without this union they would be
    // darkened while being edited.
    if (g->ItemCount() > 0)
        local |= g->GetAvailableComsRect(g->Items());
    QRectF content = g->mapRectToScene(local);
    // A scroll view's content shows only through its view.
    if (dynamic_cast<IScrollViewContent *>(g))
        if (auto *view = qobject_cast<TZorvGroup *>(g->ParentGroup()))
            content &= view->mapRectToScene(view->LocalRect());
    // The hole is a pixel smaller on each side than the content. If a scroll view hides the
    // content completely, the result is empty and the mask paints nothing.
    FEditGroupMask->SetHollowRect(
        MapWorkRect(FWorker, content, TZorvCoordSpace::Scene, TZorvCoordSpace::Viewport).adjusted(1, 1, -1, -1));
    FEditGroupMask->show();
    FEditGroupMask->raise();
    FOverlay->raise();
    FValueShower->raise();
}

bool TZorvPageWorkContainer::eventFilter(QObject *AObject, QEvent *AEvent)
{
    if (FWorker && AObject == FWorker.data()) {
        // Ctrl held or released while the page grip grows the page: faster or slower scrolling along.
        if (AEvent->type() == QEvent::KeyPress || AEvent->type() == QEvent::KeyRelease)
            TrackGripCtrl(static_cast<QKeyEvent *>(AEvent));
        // The key is only observed here and still reaches the worker.
        return false;
    }
    if (!FWorker || AObject != FWorker->viewport())
        return QWidget::eventFilter(AObject, AEvent);
    // Page input gets the first say on each event, except during a guide line drag, whose moves
    // and release must reach the cases below.
    if (FDragIndex < 0 && FilterPageInput(AEvent))
        return true;
    switch (AEvent->type()) {
    case QEvent::Wheel: {
        auto *e = static_cast<QWheelEvent *>(AEvent);
        int delta = e->angleDelta().y();
        // With some modifiers held, platforms report the wheel on the x axis; this keeps such a
        // turn from counting as zero.
        if (delta == 0)
            delta = e->angleDelta().x();
        DoMouseWheel(e->modifiers(), delta, e->position().toPoint());
        // The event is consumed, or the view would scroll a second time on its own.
        return true;
    }
    case QEvent::MouseButtonPress: {
        auto *e = static_cast<QMouseEvent *>(AEvent);
        const int idx = FIsShowGuideLines ? GuideLineAt(e->position()) : -1;
        // A press beside the lines, or with another button, goes on to the page.
        if (idx < 0 || e->button() != Qt::LeftButton)
            return false;
        FCurrent = idx;
        const TWorkGuideLine &g = FGuideLines[size_t(idx)];
        // A locked line still becomes current and swallows the press, so nothing beneath it
        // reacts.
        if (g.IsLocked || FIsPageLocked)
            return true;
        QWidget *rulerW = g.IsHori ? static_cast<QWidget *>(FHoriRuler) : static_cast<QWidget *>(FVertRuler);
        // The drag is measured in ruler pixels, so one begun on the canvas and one begun on a
        // ruler share the same calculation.
        const QPointF r = MapWidgetPoint(FWorker->viewport(), rulerW, e->position());
        BeginGuideLineDrag(idx, g.IsHori ? r.x() : r.y());
        return true;
    }
    case QEvent::MouseMove: {
        auto *e = static_cast<QMouseEvent *>(AEvent);
        if (FDragIndex < 0) {
            const int idx = FIsShowGuideLines ? GuideLineAt(e->position()) : -1;
            if (idx >= 0)
                FWorker->viewport()->setCursor(FGuideLines[size_t(idx)].IsHori ? Qt::SplitHCursor : Qt::SplitVCursor);
            else
                UpdatePageHotGrip(e->position());
            // Hovering only sets the cursor or the hot grip; the page still needs the move.
            return false;
        }
        const bool hori = FGuideLines[size_t(FDragIndex)].IsHori;
        QWidget *rulerW = hori ? static_cast<QWidget *>(FHoriRuler) : static_cast<QWidget *>(FVertRuler);
        const QPointF r = MapWidgetPoint(FWorker->viewport(), rulerW, e->position());
        DragGuideLineTo(hori ? r.x() : r.y());
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (FDragIndex < 0)
            return false;
        EndGuideLineDrag();
        return true;
    case QEvent::Resize:
        // The viewport can change size while the container does not, for example when a scroll bar
        // appears, and the layers must follow it.
        UpdateRulersAndGuideLines();
        return false;
    default:
        return false;
    }
}

// --- guide lines ------------------------------------------------------------------------------

QList<TGuideLineValue> TZorvPageWorkContainer::GuideLineValueList() const
{
    QList<TGuideLineValue> out;
    for (const TWorkGuideLine &g : FGuideLines)
        out.append(TGuideLineValue{g.IsHori, g.IsLocked, g.Value});
    return out;
}

// Appends to the lines already present, so the caller clears them first when changing pages.
// Whether lines are shown is left as it is.
void TZorvPageWorkContainer::LoadGuideLines(const QList<TGuideLineValue> &AList)
{
    for (const TGuideLineValue &v : AList)
        AddGuideLine(v, false);
}

// The returned index holds only until a line is removed. Adding does not fire
// OnGuideLineValueChanged; a line dragged out of a ruler is reported when its drag ends.
int TZorvPageWorkContainer::AddGuideLine(const TGuideLineValue &AValue, bool AutoShow)
{
    FGuideLines.push_back(TWorkGuideLine{AValue.IsHori, AValue.IsLocked, AValue.Value});
    if (AutoShow && !FIsShowGuideLines)
        SetIsShowGuideLines(true);
    UpdateRulersAndGuideLines();
    return int(FGuideLines.size()) - 1;
}

void TZorvPageWorkContainer::RemoveGuideLine(int AIndex)
{
    if (AIndex < 0 || AIndex >= int(FGuideLines.size()))
        return;
    FGuideLines.erase(FGuideLines.begin() + AIndex);
    if (FCurrent == AIndex)
        FCurrent = -1;
    else if (FCurrent > AIndex)
        --FCurrent;
    if (FDragIndex == AIndex)
        FDragIndex = -1;
    else if (FDragIndex > AIndex)
        --FDragIndex;
    UpdateRulersAndGuideLines();
}

void TZorvPageWorkContainer::DeleteGuideLine()
{
    // With no current line the index is -1, which RemoveGuideLine ignores.
    RemoveGuideLine(FCurrent);
}

void TZorvPageWorkContainer::LockGuideLine()
{
    if (FCurrent < 0 || FCurrent >= int(FGuideLines.size()))
        return;
    // This toggles, so the same call also unlocks the line.
    FGuideLines[size_t(FCurrent)].IsLocked = !FGuideLines[size_t(FCurrent)].IsLocked;
    UpdateRulersAndGuideLines();
}

void TZorvPageWorkContainer::DeleteAllGuideLines()
{
    FDragIndex = -1;
    FCurrent = -1;
    FGuideLines.clear();
    // A drag may have been under way, and its value label would otherwise stay on screen.
    FValueShower->hide();
    UpdateRulersAndGuideLines();
}

void TZorvPageWorkContainer::SetIsShowGuideLines(bool AValue)
{
    FIsShowGuideLines = AValue;
    UpdateRulersAndGuideLines();
    // Fires on each call, even when the value is the same as before.
    if (OnIsShowGuideLineChanged)
        OnIsShowGuideLineChanged(this, AValue);
}

void TZorvPageWorkContainer::SetGuideLineColor(const QColor &AColor)
{
    FGuideLineColor = AColor;
    FOverlay->Refresh();
}

int TZorvPageWorkContainer::GuideLineButtonAt(bool AIsHori, const QPointF &ARulerPoint) const
{
    if (!FIsShowGuideLines || !FWorker)
        return -1;
    // The topmost (last made) button wins.
    for (int i = int(FGuideLines.size()) - 1; i >= 0; --i) {
        const TWorkGuideLine &g = FGuideLines[size_t(i)];
        if (g.IsHori != AIsHori)
            continue;
        const double c = PageToRuler(AIsHori, g.Value);
        const double along = AIsHori ? ARulerPoint.x() : ARulerPoint.y();
        const double across = AIsHori ? ARulerPoint.y() : ARulerPoint.x();
        // The box is that of the drawn marker: for centre 50 it takes 46 to 54 along the ruler and
        // 0 to 10 across.
        if (along >= c - 4 && along <= c + 4 && across >= 0 && across <= 10)
            return i;
    }
    return -1;
}

int TZorvPageWorkContainer::GuideLineAt(const QPointF &AViewportPoint) const
{
    if (!FWorker)
        return -1;
    // Goes backwards so that the last made line wins where several lie together. It does not check
    // whether lines are shown; the event filter does that before calling.
    for (int i = int(FGuideLines.size()) - 1; i >= 0; --i) {
        const TWorkGuideLine &g = FGuideLines[size_t(i)];
        const QWidget *ruler = g.IsHori ? static_cast<QWidget *>(FHoriRuler) : static_cast<QWidget *>(FVertRuler);
        const QPointF r = MapWidgetPoint(FWorker->viewport(), ruler, AViewportPoint);
        const double c = PageToRuler(g.IsHori, g.Value);
        // A one-pixel line is hard to hit, so it can be grabbed up to 2.5 screen pixels to either
        // side at any zoom.
        if (std::fabs((g.IsHori ? r.x() : r.y()) - c) <= 2.5)
            return i;
    }
    return -1;
}

void TZorvPageWorkContainer::BeginGuideLineDrag(int AIndex, double ARulerValue)
{
    // On refusal the drag index stays as it was, usually -1, so the moves that follow do nothing
    // and callers need no result.
    if (AIndex < 0 || AIndex >= int(FGuideLines.size()) || FIsPageLocked || FGuideLines[size_t(AIndex)].IsLocked)
        return;
    FDragIndex = AIndex;
    FCurrent = AIndex;
    FDragStartRuler = ARulerValue;
    FDragStartValue = FGuideLines[size_t(AIndex)].Value;
    UpdateValueShower();
}

void TZorvPageWorkContainer::DragGuideLineTo(double ARulerValue)
{
    if (FDragIndex < 0)
        return;
    // Computed from the start of the drag and not from the last move, so rounding to float cannot
    // build up. Example: value 100 grabbed at ruler pixel 70 and moved to 95 at zoom 0.5 becomes
    // 150.
    FGuideLines[size_t(FDragIndex)].Value = float(FDragStartValue + (ARulerValue - FDragStartRuler) / Zoom());
    UpdateValueShower();
    UpdateRulersAndGuideLines();
}

bool TZorvPageWorkContainer::IsInsideArea(const TWorkGuideLine &ALine) const
{
    if (!FWorker)
        return false;
    // Position along the whole scrollable content, the line's thickness of 5 included.
    const QScrollBar *b = ALine.IsHori ? FWorker->horizontalScrollBar() : FWorker->verticalScrollBar();
    const QPointF vp = MapWorkPoint(FWorker, FWorker->Content()->scenePos(), TZorvCoordSpace::Scene,
                                    TZorvCoordSpace::Viewport);
    const double inView = (ALine.IsHori ? vp.x() : vp.y()) + ALine.Value * Zoom();
    // Adding the scrolled distance turns a position in the view into one along the whole
    // scrollable length. Example: a view 400 long with a range of 200, scrolled to its end, and a
    // line at 380 give 577.5; with its 5 pixels it ends at 582.5, inside the 600.
    const double pos = inView + (b->value() - b->minimum()) - 2.5;
    const double viewLen = ALine.IsHori ? FWorker->viewport()->width() : FWorker->viewport()->height();
    const double area = std::max<double>(viewLen, b->maximum() - b->minimum() + viewLen);
    return pos > 0 && pos + 5 < area;
}

void TZorvPageWorkContainer::EndGuideLineDrag()
{
    // The index is copied and cleared first, so the handler and RemoveGuideLine already find no
    // drag in progress.
    const int idx = FDragIndex;
    FDragIndex = -1;
    FValueShower->hide();
    if (idx < 0 || idx >= int(FGuideLines.size()))
        return;
    // Reported before a possible removal, so the index is still valid for the handler. The removal
    // that may follow is not reported; StoreChangedGuideLines picks it up later by comparing.
    if (OnGuideLineValueChanged)
        OnGuideLineValueChanged(this, idx, FGuideLines[size_t(idx)].Value);
    // A line dropped outside the page area (back onto its ruler) goes away.
    if (!IsInsideArea(FGuideLines[size_t(idx)]))
        RemoveGuideLine(idx);
    UpdateRulersAndGuideLines();
}

void TZorvPageWorkContainer::UpdateValueShower()
{
    // In percent mode no value is shown, since the label gives page pixels.
    if (FDragIndex < 0 || FRulerMode != rmPixel) {
        FValueShower->hide();
        return;
    }
    const TWorkGuideLine &g = FGuideLines[size_t(FDragIndex)];
    const double c = PageToRuler(g.IsHori, g.Value);
    // The label sits 4 pixels past the line and 4 pixels off the ruler: the start c - 4 plus 8
    // gives c + 4.
    QPointF p = g.IsHori ? FHoriRuler->mapTo(this, QPointF(c - 4, 0)) + QPointF(0, ZvRulerSize) + QPointF(8, 4)
                         : FVertRuler->mapTo(this, QPointF(0, c - 4)) + QPointF(ZvRulerSize, 0) + QPointF(4, 8);
    // Stays inside the view.
    if (FWorker) {
        const QRect vp(FWorker->viewport()->mapTo(this, QPoint(0, 0)), FWorker->viewport()->size());
        // QRect's right() is the last column within it, hence the + 1 to get the true edge.
        p.setX(std::min<double>(p.x(), vp.right() + 1 - FValueShower->width()));
        p.setY(std::min<double>(p.y(), vp.bottom() + 1 - FValueShower->height()));
    }
    FValueShower->move(p.toPoint());
    FValueShower->setText(QString::number(std::llround(std::nearbyint(std::fabs(g.Value)))));
    FValueShower->show();
    FValueShower->raise();
}

void TZorvPageWorkContainer::SetComAvailableArea(const QRectF &AArea)
{
    FComAvailableArea = AArea;
    // The former outline is still in the overlay's painted region, so this call erases it as well
    // as drawing the new one.
    FOverlay->Refresh();
}

void TZorvPageWorkContainer::SetIsPreview(bool AValue)
{
    FIsPreview = AValue;
    FOverlay->Refresh();
}

// --- showing a page ---------------------------------------------------------------------------------

namespace {

bool SameGuideLines(const QList<TGuideLineValue> &A, const QList<TGuideLineValue> &B)
{
    // Order and length count as well as content, and values are compared exactly, which works
    // because both sides hold the same stored floats rather than recomputed ones.
    return std::equal(A.begin(), A.end(), B.begin(), B.end(), [](const TGuideLineValue &X, const TGuideLineValue &Y) {
        return X.IsHori == Y.IsHori && X.IsLocked == Y.IsLocked && X.Value == Y.Value;
    });
}

/** The container's lines into the shown page when they differ from what it
 *  holds: a deleted line fires no change, and the page must still be written. */
void StoreChangedGuideLines(TZorvPageWorkContainer *AContainer)
{
    TZorvPageWorker *w = AContainer ? AContainer->Worker() : nullptr;
    TZorvPage *page = w ? w->CurrentPage() : nullptr;
    if (!page)
        return;
    const QList<TGuideLineValue> lines = AContainer->GuideLineValueList();
    // A page that never had a list counts as having an empty one, so merely looking at it does not
    // mark it as modified.
    if (!SameGuideLines(page->PageDocument()->GuideLineValueList().value_or(QList<TGuideLineValue>()), lines))
        ZvStoreGuideLines(AContainer, page);
}

} // namespace

bool ZvShowPageInWorkArea(TZorvPageWorkContainer *AContainer, TZorvPage *APage)
{
    TZorvPageWorker *w = AContainer ? AContainer->Worker() : nullptr;
    if (!w || !APage)
        return false;
    // Leaving a page keeps its guide lines in it before they go.
    StoreChangedGuideLines(AContainer);
    // LoadGuideLines only appends, so the previous page's lines must be gone by then.
    AContainer->DeleteAllGuideLines();
    // The device frame goes around the page once per worker; it follows every later load.
    if (!w->findChild<TZorvPageShell *>(QString(), Qt::FindDirectChildrenOnly))
        new TZorvPageShell(w);
    if (!w->LoadPage(APage, false, false))
        return false;
    AContainer->SetPageLockState(CurrentProjectType == ptTeamProject && !APage->IsLockedEditor(),
                                 APage->LockEidtorInfo().UserID == 0);
    const TWorkerData &opt = *GetAppOption()->Worker();
    AContainer->SetRulerMode(opt.RulerMode);
    AContainer->SetGuideLineColor(QColor::fromRgba(opt.GuideLineColor));
    AContainer->SetIsShowRuler(opt.IsShowRuler);
    if (const auto lines = APage->PageDocument()->GuideLineValueList())
        AContainer->LoadGuideLines(*lines);
    // The option decides on visibility after loading, since loading itself leaves it alone.
    AContainer->SetIsShowGuideLines(opt.IsShowGuideLines);
    // Comes last because showing the rulers resizes the view, and that can change its scroll
    // ranges.
    AContainer->SetPosValue(QPointF(0, 0));
    return true;
}

// Writes without comparing and marks the page as modified each time; StoreChangedGuideLines is the
// way in when nothing may have changed.
void ZvStoreGuideLines(TZorvPageWorkContainer *AContainer, TZorvPage *APage)
{
    if (!AContainer || !APage)
        return;
    APage->PageDocument()->SetGuideLineValueList(AContainer->GuideLineValueList());
    APage->SetIsModified(true);
}

void ZvKeepGuideLinesInPages(TZorvPageWorkContainer *AContainer)
{
    if (!AContainer)
        return;
    // The handler works from the Sender it is given and captures nothing. Setting it replaces any
    // handler assigned before.
    AContainer->OnGuideLineValueChanged = [](TZorvPageWorkContainer *Sender, int, float) {
        TZorvPageWorker *w = Sender->Worker();
        if (!w || !w->CurrentPage())
            return;
        ZvStoreGuideLines(Sender, w->CurrentPage());
        TWorkerData &opt = *GetAppOption()->Worker();
        // The end of a drag also records in the options whether lines are shown, because making a
        // line may have switched them on.
        opt.IsLastShowGuideLines = Sender->IsShowGuideLines();
        opt.IsShowGuideLines = Sender->IsShowGuideLines();
    };
}

void ZvWriteShownPageBeforeSave(TZorvPageWorkContainer *AContainer, bool AClosingProject)
{
    TZorvPageWorker *w = AContainer ? AContainer->Worker() : nullptr;
    if (!w || !w->CurrentPage())
        return;
    w->SavePageComsData(AClosingProject);
    StoreChangedGuideLines(AContainer);
}

void ZvWriteShownPageForBackup(TZorvPageWorkContainer *AContainer)
{
    TZorvPageWorker *w = AContainer ? AContainer->Worker() : nullptr;
    // In preview, or in any status but WsNormal, the backup leaves the page untouched.
    if (!w || !w->CurrentPage() || w->GetIsPreview() || w->Status() != WsNormal)
        return;
    // A master instance edited in place keeps its edit in its master page until it is
    // left; the backup takes it from there, and leaving it later writes the same again.
    for (TZorvGroup *g = w->ActiveGroup(); g && g != w->RootGroup(); g = qobject_cast<TZorvGroup *>(g->ParentGroup()))
        WriteEditedMaster(*w, g);
    SavePageIfEdited(*w, false);
    StoreChangedGuideLines(AContainer);
}

// ---- link-set mask -------------------------------------------------------------------------------

TLinkSetMask::TLinkSetMask(QWidget *AParent) : QWidget(AParent)
{
    setFocusPolicy(Qt::NoFocus);
    if (AParent)
    {
        setGeometry(AParent->rect());
        // The sheet is not in a layout, so it has to watch its parent to learn of a new size.
        AParent->installEventFilter(this);
    }
}

TZorvPageWorker *TLinkSetMask::PageWorker() const
{
    return FPageWorker.data();
}

void TLinkSetMask::SetPageWorker(TZorvPageWorker *AWorker)
{
    FPageWorker = AWorker;
}

void TLinkSetMask::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Black at about half opacity, so the window stays visible underneath.
    p.fillRect(rect(), QColor::fromRgba(0x80000000));
}

bool TLinkSetMask::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    // The sheet covers the window's whole client area, also after the window is resized.
    if (AWatched == parentWidget() && AEvent->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(AWatched, AEvent);
}

TLinkSetMask *EnterLinkSetState(TZorvPageWorker *AWorker)
{
    if (!AWorker)
        return nullptr;
    QWidget *window = AWorker->window();
    // A worker has at most one sheet in its window: calling again returns the one already there,
    // without raising or showing it anew.
    for (TLinkSetMask *mask : window->findChildren<TLinkSetMask *>(Qt::FindDirectChildrenOnly))
        if (mask->PageWorker() == AWorker)
            return mask;
    auto *mask = new TLinkSetMask(window);
    mask->SetPageWorker(AWorker);
    // Owned by the worker's life, though it sits in the window: it goes when the worker goes.
    QObject::connect(AWorker, &QObject::destroyed, mask, &QObject::deleteLater);
    mask->raise();
    // A child made after its window is already visible stays hidden until it is shown.
    mask->show();
    return mask;
}
