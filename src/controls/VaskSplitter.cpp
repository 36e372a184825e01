/*
 * Lets the user drag a thin bar to resize the sibling widget beside it, and shows a clickable grip
 * on that bar. A press picks the sibling with FindTarget and works out an upper size limit; moves
 * then run through ComputeSplit, which clamps the size, and ApplySize, which changes the sibling;
 * a release drops the target. FDownPos, FControl and FOldSize carry the drag from one event to the
 * next, so a move without an earlier press resizes nothing. The grip is a plain child widget, and
 * its painting, hover state and clicks are handled in eventFilter.
 */
#include "VaskSplitter.h"

#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <limits>

namespace {

bool IsSide(TSplitterAlign a)
{
    return a == saLeft || a == saRight || a == saMostLeft || a == saMostRight;
}

bool IsEnd(TSplitterAlign a)
{
    return a == saTop || a == saBottom || a == saMostTop || a == saMostBottom;
}

} // namespace

TVaskSplitter::TVaskSplitter(QWidget *parent) : QWidget(parent)
{
    // A widget that is not yet shown gets its resize event later, so resizeEvent does not reach
    // PlaceGrip before FGripControl exists.
    resize(5, 5);
    FGripControl = new QWidget(this);
    FGripControl->setCursor(Qt::PointingHandCursor);
    FGripControl->setAttribute(Qt::WA_Hover);
    FGripControl->installEventFilter(this);
    ApplyCursor();
    PlaceGrip();
}

bool TVaskSplitter::Horizontal() const
{
    return IsSide(FAlign);
}

// saNone is neither a side nor an end, so it ends up with the same cursor as the left and right
// alignments.
void TVaskSplitter::ApplyCursor()
{
    if (!FDragAvailable)
        setCursor(Qt::ArrowCursor);
    else
        setCursor(IsEnd(FAlign) ? Qt::SplitVCursor : Qt::SplitHCursor);
}

void TVaskSplitter::SetAlign(TSplitterAlign Value)
{
    // The smaller dimension counts as the thickness and must be read before the resize. Just one
    // dimension is set below: a 5 x 300 splitter turned to saTop becomes 5 x 5, and its new length
    // has to come from elsewhere.
    const int t = qMin(width(), height());
    FAlign = Value;
    ApplyCursor();
    if (Horizontal())
        resize(t, height());
    else
        resize(width(), t);
    // Resizing to an unchanged size sends no resize event, so the grip is placed explicitly for
    // the new alignment.
    PlaceGrip();
}

void TVaskSplitter::SetDragAvailable(bool Value)
{
    FDragAvailable = Value;
    ApplyCursor();
}

void TVaskSplitter::SetShowGrip(bool Value)
{
    if (Value == FShowGrip)
        return;
    FShowGrip = Value;
    FGripControl->setVisible(Value);
    update();
}

void TVaskSplitter::SetGripHeight(int Value)
{
    FGripHeight = Value;
    PlaceGrip();
}

void TVaskSplitter::SetGripWidth(int Value)
{
    FGripWidth = Value;
    PlaceGrip();
}

void TVaskSplitter::SetGripColor(quint32 Value)
{
    FGripColor = Value;
    FGripControl->update();
}

void TVaskSplitter::SetGripHoverColor(quint32 Value)
{
    FGripHoverColor = Value;
    FGripControl->update();
}

void TVaskSplitter::PlaceGrip()
{
    if (Horizontal() || !IsEnd(FAlign)) {
        // Vertically centred, stretched across the splitter's width.
        FGripControl->setGeometry(0, (height() - FGripHeight) / 2, width(), FGripHeight);
    } else {
        // A width of 0 falls back to the grip height: on a splitter 200 wide with the default 40,
        // the grip starts at (200 - 40) / 2 = 80.
        const int w = FGripWidth > 0 ? FGripWidth : FGripHeight;
        FGripControl->setGeometry((width() - w) / 2, 0, w, height());
    }
    FGripControl->setVisible(FShowGrip);
}

void TVaskSplitter::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    PlaceGrip();
}

QWidget *TVaskSplitter::FindTarget() const
{
    QWidget *parent = parentWidget();
    if (!parent)
        return nullptr;
    const QRect g = geometry();
    QPoint probe;
    bool towardsStart = true;
    // The probe point lies just outside the edge that faces the target. At x 100 with width 5,
    // saLeft tests x 99 and saRight tests x 106. Alignments without a case have no target, so a
    // press on them drags nothing.
    switch (FAlign) {
    case saTop: probe = QPoint(g.x(), g.y() - 1); break;
    case saLeft: case saMostLeft: probe = QPoint(g.x() - 1, g.y()); break;
    case saRight: case saMostRight: probe = QPoint(g.x() + g.width() + 1, g.y()); towardsStart = false; break;
    case saBottom: probe = QPoint(g.x(), g.y() + g.height() + 1); towardsStart = false; break;
    default: return nullptr;
    }
    for (QObject *o : parent->children()) {
        auto *w = qobject_cast<QWidget *>(o);
        // isVisibleTo asks whether the child would show if the parent did, so the search also
        // works while the parent itself is hidden.
        if (!w || w == this || w->isWindow() || !w->isVisibleTo(parent) || !w->isEnabled())
            continue;
        QRect b = w->geometry();
        // A collapsed neighbour is widened by one pixel towards the splitter's side.
        if (b.width() == 0)
            b = towardsStart ? b.adjusted(-1, 0, 0, 0) : b.adjusted(0, 0, 1, 0);
        if (b.height() == 0)
            b = towardsStart ? b.adjusted(0, -1, 0, 0) : b.adjusted(0, 0, 0, 1);
        // QRectF counts its edges as inside, and the second test allows one more pixel to the
        // right and below. The first matching child in the parent's order wins.
        if (QRectF(b).contains(QPointF(probe)) || QRectF(b).adjusted(0, 0, 1, 1).contains(QPointF(probe)))
            return w;
    }
    return nullptr;
}

// Adds the pointer's offset from the press point to the target's current size, so FControl must be
// set. The offset is in the splitter's own coordinates: if a 200 wide left target grows by 10 and
// the splitter moves along with it, the same pointer position then gives offset 0 and the size
// stays 210.
float TVaskSplitter::ComputeSplit(QPointF APoint, float &ASplit) const
{
    ASplit = float(Horizontal() ? APoint.x() - FDownPos.x() : APoint.y() - FDownPos.y());
    float size = 0;
    bool reversed = false;
    switch (FAlign) {
    case saTop: size = FControl->height() + ASplit; break;
    case saLeft: case saMostLeft: size = FControl->width() + ASplit; break;
    case saRight: case saMostRight: size = FControl->width() - ASplit; reversed = true; break;
    case saBottom: size = FControl->height() - ASplit; reversed = true; break;
    default: return 0;
    }
    float clamped = size;
    if (clamped < FMinSize)
        clamped = FMinSize;
    // The upper limit is applied last, so it wins here when it is below the minimum.
    if (clamped > FMaxSize)
        clamped = FMaxSize;
    // Corrects the offset to match the clamped size. For a right target 100 wide, an offset of 90
    // asks for 10; with a minimum of 20 the offset becomes 90 + (10 - 20) = 80, and 100 - 80 gives
    // 20.
    if (clamped != size)
        ASplit += reversed ? size - clamped : clamped - size;
    return clamped;
}

void TVaskSplitter::ApplySize(float ANewSize)
{
    QWidget *t = FControl;
    const int s = int(std::nearbyint(ANewSize));
    // A layout would override a plain resize of a widget it manages, so such a target gets a fixed
    // size instead.
    const bool managed = t->parentWidget() && t->parentWidget()->layout()
                         && t->parentWidget()->layout()->indexOf(t) >= 0;
    switch (FAlign) {
    case saTop:
        managed ? t->setFixedHeight(s) : t->resize(t->width(), s);
        break;
    case saLeft: case saMostLeft:
        managed ? t->setFixedWidth(s) : t->resize(s, t->height());
        break;
    case saRight: case saMostRight:
        if (managed) {
            t->setFixedWidth(s);
        } else {
            // The far edge stays in place: x 300 and width 100 with a new width of 120 gives x
            // 280, and the right edge remains at 400.
            t->setGeometry(t->x() + t->width() - s, t->y(), s, t->height());
        }
        break;
    case saBottom:
        if (managed)
            t->setFixedHeight(s);
        else
            t->setGeometry(t->x(), t->y() + t->height() - s, t->width(), s);
        break;
    default: break;
    }
    // Keeps the unrounded value, because mouseMoveEvent compares it with the next unrounded size.
    FOldSize = ANewSize;
}

void TVaskSplitter::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    if (!FDragAvailable || event->button() != Qt::LeftButton || !parentWidget())
        return;
    FPressed = true;
    FDownPos = event->position();
    FControl = FindTarget();
    // Resets the last applied size, so that the first move is not skipped for matching a size from
    // an earlier drag.
    FOldSize = -1;
    if (!FControl)
        return;
    QWidget *parent = parentWidget();
    float room;
    if (Horizontal()) {
        const QMargins pad = parent->contentsMargins();
        room = parent->width() - FMinSize - pad.left() - pad.right();
        // Every neighbour in the splitter's row takes its width, the target's own is free.
        for (QObject *o : parent->children()) {
            auto *w = qobject_cast<QWidget *>(o);
            if (!w || w->isWindow() || !w->isVisibleTo(parent))
                continue;
            // Skips children whose vertical range does not meet the splitter's. The splitter is
            // itself a child of the parent, so its own width is subtracted too.
            if (w->geometry().bottom() < y() || w->geometry().top() > y() + height() - 1)
                continue;
            room -= w->width();
        }
        room += FControl->width();
    } else {
        room = parent->height() - FMinSize + FControl->height();
    }
    // A limit lowered by one drag stays lowered for later drags.
    FMaxSize = FMaxSize > 0 ? qMin(FMaxSize, room) : room;
    // The point equals FDownPos, so the offset starts at 0 and FNewSize is the target's present
    // size after clamping. Nothing is resized yet.
    FNewSize = ComputeSplit(FDownPos, FSplit);
}

void TVaskSplitter::mouseMoveEvent(QMouseEvent *event)
{
    QWidget::mouseMoveEvent(event);
    ApplyCursor();
    // FControl is a QPointer and turns null if the target is destroyed during the drag, which ends
    // the resizing here.
    if (!FPressed || !FControl)
        return;
    float split;
    float size = ComputeSplit(event->position(), split);
    // Matters when the maximum is below the minimum: with limits 20 and 10, ComputeSplit returns
    // 10 and this raises it to 20.
    if (size <= FMinSize)
        size = FMinSize;
    FNewSize = size;
    FSplit = split;
    if (FNewSize != FOldSize)
        ApplySize(FNewSize);
    // Reported for each move of an active drag, even if the size did not change.
    if (OnChange)
        OnChange(this);
}

void TVaskSplitter::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    FPressed = false;
    FControl = nullptr;
}

void TVaskSplitter::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The base handler calls mousePressEvent, so the second click also begins a press, which the
    // following release ends.
    QWidget::mouseDoubleClickEvent(event);
    if (OnDblClick)
        OnDblClick(this);
}

QPolygonF TVaskSplitter::GripTriangle() const
{
    const QRectF g = FGripControl->rect();
    const double s = qMin(width(), height());
    QRectF sq(g.center().x() - s / 2, g.center().y() - s / 2, s, s);
    // For a 5 x 40 grip on a splitter 5 thick, the centred square starts at y 17.5, which rounds
    // to 18. With the extra pixel added below, a left-pointing triangle has the corners (0.5, 21),
    // (5.5, 18) and (5.5, 24).
    sq = QRectF(std::nearbyint(sq.left()), std::nearbyint(sq.top()), std::nearbyint(sq.width()),
                std::nearbyint(sq.height()));
    const QWidget *parent = parentWidget();
    const double L = sq.left(), T = sq.top(), R = sq.right() + 1, B = sq.bottom() + 1;
    enum { None, PLeft, PRight, PUp, PDown } dir = None;
    switch (FAlign) {
    // A splitter touching the parent's edge has no room for a panel there, so the triangle points
    // inwards, to where the panel would open. The other directions follow the same rule.
    case saLeft: dir = x() == 0 ? PRight : PLeft; break;
    case saRight: dir = parent && x() + width() == parent->width() ? PLeft : PRight; break;
    case saTop: dir = y() == 0 ? PDown : PUp; break;
    case saBottom: dir = parent && y() + height() == parent->height() ? PUp : PDown; break;
    default: break;
    }
    const double l = IsSide(FAlign) ? L + 0.5 : L, r = IsSide(FAlign) ? R - 0.5 : R;
    const double t = IsEnd(FAlign) ? T + 0.5 : T, b = IsEnd(FAlign) ? B - 0.5 : B;
    const QPointF c((l + r) / 2, (t + b) / 2);
    switch (dir) {
    case PLeft: return QPolygonF({QPointF(l, c.y()), QPointF(r, t), QPointF(r, b)});
    case PRight: return QPolygonF({QPointF(l, t), QPointF(r, c.y()), QPointF(l, b)});
    case PUp: return QPolygonF({QPointF(c.x(), t), QPointF(r, b), QPointF(l, b)});
    case PDown: return QPolygonF({QPointF(c.x(), b), QPointF(l, t), QPointF(r, t)});
    default: return QPolygonF();
    }
}

void TVaskSplitter::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
}

bool TVaskSplitter::eventFilter(QObject *watched, QEvent *event)
{
    // The grip has no class of its own, so its events are handled here; returning true keeps them
    // from the grip and from its parent.
    if (watched != FGripControl)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Paint: {
        QPainter p(FGripControl);
        p.fillRect(FGripControl->rect(),
                   QColor::fromRgba(FGripHover && FGripHoverColor != 0 ? FGripHoverColor : FGripColor));
        const QPolygonF tri = GripTriangle();
        if (!tri.isEmpty()) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            p.drawPolygon(tri);
        }
        return true;
    }
    case QEvent::Enter:
        FGripHover = true;
        setCursor(Qt::ArrowCursor);
        FGripControl->update();
        break;
    case QEvent::Leave:
        FGripHover = false;
        ApplyCursor();
        FGripControl->update();
        break;
    case QEvent::MouseButtonPress:
        // A press on the grip is a click, never the start of a drag.
        return true;
    case QEvent::MouseButtonRelease: {
        auto *m = static_cast<QMouseEvent *>(event);
        // The widget that took the press also gets the release when the pointer has left it, so
        // releasing outside the grip cancels the click.
        if (m->button() == Qt::LeftButton && FGripControl->rect().contains(m->position().toPoint()) && OnDblClick)
            OnDblClick(this);
        return true;
    }
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}
