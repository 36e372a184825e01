/*
 * Lets the user drag two handles beside a long page to choose which part scrolls and which strips
 * at its top and bottom stay fixed. A press arrives through the dispatcher's target calls or
 * through Qt's own mouse events, and both paths end in the handle's PressAt, MoveTo and Release.
 * The handle has the band limit each move; its release makes the band inactive, which fires
 * OnChange, and the manager turns that into an old and a new rectangle. The handles' positions are
 * the only store of the two values, so the rectangles are computed from them on each call.
 */
#include "UClipScrolls.h"

#include <controls/UAppRes.h>
#include <controls/UGraphicsUtils.h>
#include <editor/UZorvPageWorker.h>
#include <foundation/UMessageTable.h>

#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSimpleTextItem>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Drawing and hit testing share this outline, so a press counts just where the tag is painted.
QPainterPath TagPath()
{
    // "M 0,5.5 7,0 20,0 20,11 7,11 Z": a tag pointing left.
    QPainterPath p;
    p.moveTo(0, 5.5);
    p.lineTo(7, 0);
    p.lineTo(20, 0);
    p.lineTo(20, 11);
    p.lineTo(7, 11);
    p.closeSubpath();
    return p;
}

// Under the default rounding mode a tie goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int RoundEven(double AValue)
{
    return int(std::nearbyint(AValue));
}

} // namespace

// ---- handle ---------------------------------------------------------------------------------

TClipScrollControlPoint::TClipScrollControlPoint(QGraphicsItem *AParent) : QGraphicsObject(AParent)
{
    setAcceptHoverEvents(true);
    setAcceptedMouseButtons(Qt::LeftButton);
    FText = new QGraphicsSimpleTextItem(this);
    // The tag ends at x 20, so the label stands 8 pixels clear of it.
    FText->setPos(28, -2);
    QFont f = FText->font();
    f.setPixelSize(10);
    FText->setFont(f);
    FText->setAcceptedMouseButtons(Qt::NoButton);
    FText->hide();
}

QRectF TClipScrollControlPoint::boundingRect() const
{
    // The 1 pixel outline reaches half a pixel past the path; the margin keeps that edge inside
    // the area Qt repaints.
    return QRectF(0, 0, 20, 11).adjusted(-1, -1, 1, 1);
}

QPainterPath TClipScrollControlPoint::shape() const
{
    return TagPath();
}

void TClipScrollControlPoint::paint(QPainter *APainter, const QStyleOptionGraphicsItem *, QWidget *)
{
    APainter->setRenderHint(QPainter::Antialiasing);
    APainter->setPen(QPen(BorderColor, 1));
    // FFill stays invalid until the first hover or press, so a Color assigned after construction
    // still shows.
    APainter->setBrush(FFill.isValid() ? FFill : Color);
    APainter->drawPath(TagPath());
}

void TClipScrollControlPoint::SetValue(double AValue)
{
    // Half of Height is 6, so a value of 100 puts the item at y 94, and Value() adds the 6 back.
    setY(AValue - Height / 2);
}

void TClipScrollControlPoint::UpdateLabel()
{
    FText->setText(QString::number(OnLabelValue ? OnLabelValue(Value()) : RoundEven(Value())));
}

// Records the pointer and the handle's top, so that MoveTo works from the distance moved and a tag
// grabbed off centre does not jump. Pressed at scene y 300 with the top at 94, a pointer at 320
// asks for a top of 114.
void TClipScrollControlPoint::PressAt(const QPointF &AScenePos)
{
    FFill = DownColor;
    FIsDrag = true;
    FDragStartY = AScenePos.y();
    FDragStartTop = y();
    UpdateLabel();
    FText->show();
    update();
    if (OnPressDown)
        OnPressDown(this);
}

void TClipScrollControlPoint::MoveTo(const QPointF &AScenePos)
{
    if (!FIsDrag)
        return;
    // Scene distances are page pixels: the zoom is the view's.
    double top = FDragStartTop + (AScenePos.y() - FDragStartY);
    // Limited before setY, so neither the label nor OnPressMove sees a value out of range.
    if (OnLimitTop)
        top = OnLimitTop(this, top);
    setY(top);
    UpdateLabel();
    if (OnPressMove)
        OnPressMove(this);
}

void TClipScrollControlPoint::Release()
{
    // A release without a running drag is ignored, so OnPressUp is not called twice for one drag.
    if (!FIsDrag)
        return;
    // Cleared before OnPressUp runs, so IsDragging() is already false inside the callback.
    FIsDrag = false;
    FFill = Color;
    FText->hide();
    update();
    if (OnPressUp)
        OnPressUp(this);
}

void TClipScrollControlPoint::mousePressEvent(QGraphicsSceneMouseEvent *AEvent)
{
    // An accepted press makes the handle the scene's mouse grabber, which brings the following
    // moves and the release here even when the pointer leaves the tag.
    AEvent->accept();
    PressAt(AEvent->scenePos());
}

void TClipScrollControlPoint::mouseMoveEvent(QGraphicsSceneMouseEvent *AEvent)
{
    MoveTo(AEvent->scenePos());
}

void TClipScrollControlPoint::mouseReleaseEvent(QGraphicsSceneMouseEvent *)
{
    Release();
}

void TClipScrollControlPoint::hoverEnterEvent(QGraphicsSceneHoverEvent *)
{
    // During a drag the pressed colour stays, wherever the pointer goes.
    if (!FIsDrag) {
        FFill = HoverColor;
        update();
    }
}

void TClipScrollControlPoint::hoverLeaveEvent(QGraphicsSceneHoverEvent *)
{
    if (!FIsDrag) {
        FFill = Color;
        update();
    }
}

// ---- band -------------------------------------------------------------------------------------

TClipScrollWorker::TClipScrollWorker(QGraphicsItem *AParent) : QGraphicsObject(AParent)
{
    // The band's own area takes no presses from Qt; the handles are separate items with their own
    // accepted buttons.
    setAcceptedMouseButtons(Qt::NoButton);
    auto make = [this] {
        auto *p = new TClipScrollControlPoint(this);
        p->BorderColor = QColor::fromRgba(0xFFFF461F);
        p->Color = QColor::fromRgba(0x60FF461F);
        p->HoverColor = QColor::fromRgba(0xA0FF461F);
        p->DownColor = QColor::fromRgba(0xE0FF461F);
        p->OnLimitTop = [this](TClipScrollControlPoint *P, double ATop) { return LimitTop(P, ATop); };
        // Scales from the band's width to the source's unadjusted width. With a source 400 wide
        // and a SizeOffset of -20 the band measures 380, so a value of 190 is shown as 200. A zero
        // width skips the division.
        p->OnLabelValue = [this](double AValue) {
            const double w = SourceAvailableRect().width();
            const double source = FSource ? FSource->boundingRect().width() : w;
            return RoundEven(w > 0 ? AValue * source / w : AValue);
        };
        // The band becomes active first, so it is already raised over the page when the outside
        // callback runs.
        p->OnPressDown = [this](TClipScrollControlPoint *) {
            SetActived(true);
            if (OnCtrlPointPressDown)
                OnCtrlPointPressDown(this);
            update();
        };
        p->OnPressMove = [this](TClipScrollControlPoint *) { update(); };
        // The reverse order of the press: the outside callback runs while the band is still
        // active, then SetActived(false) fires OnChange with the final values.
        p->OnPressUp = [this](TClipScrollControlPoint *) {
            if (OnCtrlPointPressUp)
                OnCtrlPointPressUp(this);
            SetActived(false);
            update();
        };
        return p;
    };
    FTopCtrlPoint = make();
    FBottomCtrlPoint = make();
    UpdateHandles();
}

TClipScrollWorker::~TClipScrollWorker()
{
    // FDispatcher is a QPointer and reads null if the dispatcher was destroyed first. Otherwise
    // the band must leave the list, which would keep a pointer to a dead object.
    if (FDispatcher)
        FDispatcher->FrontOverlays.removeAll(this);
}

// Leaves the old dispatcher before joining the new one, so the band is listed in one at a time;
// null only detaches it. Prepending puts it ahead of the overlays already there.
void TClipScrollWorker::AttachToDispatcher(TZorvInputDispatcher *ADispatcher)
{
    if (FDispatcher)
        FDispatcher->FrontOverlays.removeAll(this);
    FDispatcher = ADispatcher;
    if (ADispatcher && !ADispatcher->FrontOverlays.contains(this))
        ADispatcher->FrontOverlays.prepend(this);
}

// contains() tests the shape and not the bounding rectangle, so the empty corners beside the tag's
// point miss. The top handle is tried first and wins where the two overlap.
TClipScrollControlPoint *TClipScrollWorker::HandleAt(const QPointF &AScenePos) const
{
    if (!isVisible())
        return nullptr;
    for (TClipScrollControlPoint *p : {FTopCtrlPoint, FBottomCtrlPoint})
        if (p->isVisible() && p->contains(p->mapFromScene(AScenePos)))
            return p;
    return nullptr;
}

bool TClipScrollWorker::TargetHitTest(const QPointF &AScenePos) const
{
    return HandleAt(AScenePos) != nullptr;
}

void TClipScrollWorker::TargetMouseDown(TMouseButton AButton, TShiftState, const QPointF &AScenePos)
{
    // The handle found here is kept for the moves that follow, so the drag does not depend on the
    // pointer staying over the tag.
    FPressed = AButton == mbLeft ? HandleAt(AScenePos) : nullptr;
    if (FPressed)
        FPressed->PressAt(AScenePos);
}

void TClipScrollWorker::TargetMouseMove(TShiftState, const QPointF &AScenePos)
{
    if (FPressed)
        FPressed->MoveTo(AScenePos);
}

void TClipScrollWorker::TargetMouseUp(TMouseButton, TShiftState, const QPointF &)
{
    if (TClipScrollControlPoint *p = FPressed) {
        // Let go before Release, whose callbacks then run with no handle held.
        FPressed = nullptr;
        p->Release();
    }
}

QRectF TClipScrollWorker::boundingRect() const
{
    return QRectF(QPointF(0, 0), FSize);
}

// In the source item's own coordinates, not the band's. Without a source it is a null rectangle,
// so callers measure a width and height of 0.
QRectF TClipScrollWorker::SourceAvailableRect() const
{
    if (!FSource)
        return QRectF();
    QRectF r = FSource->boundingRect().translated(PosOffset);
    r.setSize(r.size() + SizeOffset);
    return r;
}

// For a 360 x 640 screen, a page 360 wide gives 640 and a page 640 wide gives 360.
double TClipScrollWorker::ScreenHeight() const
{
    const double w = SourceAvailableRect().width();
    // A page of another width than the screen is the screen turned sideways.
    return RoundEven(w) == FProjectDefaultSize.width() ? FProjectDefaultSize.height() : FProjectDefaultSize.width();
}

// In the band's coordinates. FSize includes the handle strip, so StripWidth is taken off again.
// Only this result is rounded; the handles keep their fractions.
QRectF TClipScrollWorker::ClipAreaRect() const
{
    const double top = RoundEven(FTopCtrlPoint->Value());
    const double bottom = RoundEven(FBottomCtrlPoint->Value());
    return QRectF(QPointF(0, top), QPointF(FSize.width() - StripWidth, bottom));
}

void TClipScrollWorker::SetClipAreaRect(const QRectF &ARect)
{
    // isEmpty() is also true for a rectangle without width, so top and bottom count only when the
    // width is positive too; otherwise the handles go to the ends of the page.
    if (ARect.isEmpty()) {
        FTopCtrlPoint->SetValue(0);
        FBottomCtrlPoint->SetValue(FSize.height());
    } else {
        FTopCtrlPoint->SetValue(ARect.top());
        FBottomCtrlPoint->SetValue(ARect.bottom());
    }
    UpdateHandles();
    update();
}

// In the source's coordinates. The fixed strips take their share of the screen and the rest is
// left for scrolling: page 1000, screen 640, handles at 100 and 900 give 640 - (100 + 100) = 440,
// less than the clip height of 800. If the page is exactly one screen high, the result equals the
// clip height and nothing scrolls, so it is empty.
QRectF TClipScrollWorker::ScrollViewRect() const
{
    const QRectF a = SourceAvailableRect();
    const double t = FTopCtrlPoint->Value();
    const double fixedBottom = a.height() - FBottomCtrlPoint->Value();
    const QRectF r(a.left(), a.top() + t, a.width(), ScreenHeight() - (fixedBottom + t));
    const QRectF clip = ClipAreaRect();
    if (r.width() <= 0 || r.height() <= 0 || r.height() >= clip.height())
        return QRectF();
    return r;
}

void TClipScrollWorker::SetSourceControl(QGraphicsItem *ASource)
{
    FSource = ASource;
    ResetLayout(true);
    show();
}

void TClipScrollWorker::ResetLayout(bool AIsInitCtrlPointValue)
{
    if (AIsInitCtrlPointValue)
        ChangeLayout(true, SourceAvailableRect().height(), 0);
    else
        ChangeLayout(false, 0, 0);
}

// Parent first, then position, because a position is relative to the parent. The handles are
// updated last, since their visibility depends on the new FSize and values. Does nothing without a
// source.
void TClipScrollWorker::ChangeLayout(bool AChangeValue, double ABottomPointValue, double ATopPointValue)
{
    if (!FSource)
        return;
    const QRectF a = SourceAvailableRect();
    // Beside the page in its parent: the band moves and zooms with it.
    if (parentItem() != FSource->parentItem())
        setParentItem(FSource->parentItem());
    setPos(FSource->pos() + a.topLeft());
    // Must come before FSize changes, because boundingRect() is built from it and the scene
    // indexes the old bounds.
    prepareGeometryChange();
    FSize = QSizeF(a.width() + StripWidth, a.height());
    FTopCtrlPoint->setX(a.width());
    FBottomCtrlPoint->setX(a.width());
    if (AChangeValue) {
        FTopCtrlPoint->SetValue(ATopPointValue);
        FBottomCtrlPoint->SetValue(ABottomPointValue == 0 && ATopPointValue == 0 ? a.height() : ABottomPointValue);
    }
    Stack();
    show();
    UpdateHandles();
    update();
}

void TClipScrollWorker::UpdateHandles()
{
    // Without the screen's size nothing can be measured: the handles stay hidden and deaf.
    const bool known = !FProjectDefaultSize.isEmpty();
    // A page no higher than the screen has nothing to scroll: with a screen of 640, a page of 640
    // hides the handles and one of 641 shows them.
    const QRectF clip = ClipAreaRect();
    const bool show = FIsCtrlPointVisible && known && FSource && clip.height() > 0 && clip.width() > 0 &&
        SourceAvailableRect().height() > ScreenHeight();
    for (TClipScrollControlPoint *p : {FTopCtrlPoint, FBottomCtrlPoint}) {
        p->setVisible(show);
        p->setAcceptedMouseButtons(show ? Qt::LeftButton : Qt::NoButton);
        p->setAcceptHoverEvents(show);
    }
}

// Works on item tops, which lie 6 above the values. Page 1000 and screen 640 give d = 360: with
// the bottom handle at 1000 (top 994) the top handle stops at 634, a value of 640. The inner max
// and min keep the lower bound from passing the upper one, which std::clamp requires.
double TClipScrollWorker::LimitTop(TClipScrollControlPoint *APoint, double ATop) const
{
    const double half = TClipScrollControlPoint::Height / 2;
    // The scrolling part is never shorter than the page's excess over the screen.
    const double d = SourceAvailableRect().height() - ScreenHeight();
    if (APoint == FTopCtrlPoint)
        return std::clamp(ATop, -half, std::max(-half, FBottomCtrlPoint->y() - d));
    return std::clamp(ATop, std::min(FSize.height() - half, FTopCtrlPoint->y() + d), FSize.height() - half);
}

// Z values order siblings only, so this relies on ChangeLayout having put the band under the
// source's parent.
void TClipScrollWorker::Stack()
{
    if (!FSource)
        return;
    // Over the page while a handle is held, under it otherwise (the handles sit outside it).
    setZValue(FActived ? FSource->zValue() + 1 : FSource->zValue() - 1);
}

// OnChange fires on each call with false, even if the band was already inactive or no value moved.
// A caller that wants silence must clear OnChange first, as the manager's Reset does.
void TClipScrollWorker::SetActived(bool AValue)
{
    FActived = AValue;
    if (!AValue && OnChange)
        OnChange(this);
    Stack();
    update();
}

void TClipScrollWorker::SetIsCtrlPointVisible(bool AValue)
{
    // Only a permission: UpdateHandles still hides the handles when the page fits the screen or no
    // size is known.
    FIsCtrlPointVisible = AValue;
    UpdateHandles();
}

void TClipScrollWorker::SetIsAreaVisible(bool AValue)
{
    FIsAreaVisible = AValue;
    update();
}

void TClipScrollWorker::SetIsShowClipAreaOnly(bool AValue)
{
    FIsShowClipAreaOnly = AValue;
    update();
}

void TClipScrollWorker::paint(QPainter *APainter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (!FActived)
        return;
    const QRectF clip = ClipAreaRect();
    const double height = FSize.height();
    const double bottomFixed = SourceAvailableRect().height() - FBottomCtrlPoint->Value();
    if (FIsAreaVisible) {
        QRectF r = clip;
        RoundRectF(r);
        APainter->fillRect(r.adjusted(0.5, 0.5, -0.5, -0.5), QColor::fromRgba(0x60FFD600));
    }
    // Moved from the source's coordinates into the band's, where painting happens.
    const QRectF view = ScrollViewRect().translated(-SourceAvailableRect().topLeft());
    if (!view.isEmpty()) {
        if (FIsAreaVisible && !FIsShowClipAreaOnly)
            APainter->fillRect(view, QColor::fromRgba(0x90FFD600));
        APainter->setPen(QPen(QColor::fromRgba(0xFFFF0000), 1));
        APainter->setBrush(Qt::NoBrush);
        APainter->drawRect(AlignRectForStroke(view));
        if (view.height() > 20 && ScreenHeight() >= view.height() - 2 * bottomFixed) {
            SetCanvasFont(*APainter, 0xFF000000u, {}, 14);
            APainter->drawText(view, Qt::AlignCenter, MessageTable[msgClipRectScrollViewAreaHint]);
        }
    }
    // The line marks the edge of a fixed bottom strip, so it is left out when the scrolling part
    // reaches the page's end.
    if (RoundEven(height) > RoundEven(clip.bottom())) {
        APainter->setPen(QPen(QColor::fromRgba(0xFFFF0000), 1));
        APainter->drawLine(QPointF(clip.left(), clip.bottom()), QPointF(clip.right(), clip.bottom()));
    }
    if (FIsAreaVisible) {
        const QRectF top(clip.left(), 0, clip.width(), clip.top());
        const QRectF bottom(clip.left(), clip.bottom(), clip.width(), height - clip.bottom());
        // A strip of no height is skipped, and one of 20 pixels or less is shaded without its
        // hint, which is set at size 14.
        for (const auto &[area, text] : {std::pair{top, msgClipRectFixTopHint}, std::pair{bottom, msgClipRectFixBottomHint}}) {
            if (area.height() <= 0)
                continue;
            APainter->fillRect(area, QColor::fromRgba(0xA0000000));
            if (area.height() > 20) {
                SetCanvasFont(*APainter, 0xFFFFFFFFu, {}, 14);
                APainter->drawText(area, Qt::AlignCenter, MessageTable[text]);
            }
        }
    }
}

// ---- manager ------------------------------------------------------------------------------------

TScrollClipManager::TScrollClipManager(QObject *AParent) : QObject(AParent) {}

TScrollClipManager::~TScrollClipManager()
{
    SetPageWorker(nullptr);
}

void TScrollClipManager::SetPageWorker(TZorvPageWorker *AWorker)
{
    // The scene owns the band, so it is deleted here only while the worker and its scene are still
    // there.
    if (FPageWorker && FClipScrollWorker && FPageWorker->scene())
        delete FClipScrollWorker;
    FClipScrollWorker = nullptr;
    FPageWorker = AWorker;
    if (!AWorker)
        return;
    FClipScrollWorker = new TClipScrollWorker();
    AWorker->scene()->addItem(FClipScrollWorker);
    FClipScrollWorker->AttachToDispatcher(TZorvInputDispatcher::Find(AWorker->scene()));
    FClipScrollWorker->SetIsAreaVisible(true);
    FClipScrollWorker->OnCtrlPointPressDown = [this](TClipScrollWorker *) {
        if (OnCtrlPointPressDown)
            OnCtrlPointPressDown(this);
        SendShellFrameToBack();
    };
    FClipScrollWorker->OnCtrlPointPressUp = [this](TClipScrollWorker *) { SendShellFrameToBack(); };
    // The band goes with the scene: the manager forgets it then.
    connect(FClipScrollWorker, &QObject::destroyed, this, [this] { FClipScrollWorker = nullptr; });
    // Runs last, when the band is in the scene and its callbacks are set.
    Reset();
}

void TScrollClipManager::SendShellFrameToBack()
{
    // The band is a child of the frame when there is one: children paint over their parent.
}

void TScrollClipManager::Reset()
{
    // Reset would show the band again, so it is refused during preview.
    if (FIsPreview || !FClipScrollWorker || !FPageWorker)
        return;
    FClipScrollWorker->show();
    // Silenced because SetActived(false) below would otherwise report a change the user did not
    // make.
    FClipScrollWorker->OnChange = nullptr;
    FClipScrollWorker->SetActived(false);
    SendShellFrameToBack();
    // The setter only stores the size. SetSourceControl after it refreshes the handles, which need
    // the size to decide whether they show.
    FClipScrollWorker->SetProjectDefaultSize(FPageWorker->ProjectParams().DefaultPageSize());
    FClipScrollWorker->SetSourceControl(FPageWorker->Content());
    FClipScrollWorker->SetClipAreaRect(QRectF());
    // The starting point for the next report, read after the handles have settled.
    FOldClipAreaRectValue = ClipAreaRect();
    FClipScrollWorker->OnChange = [this](TClipScrollWorker *) {
        const QRectF now = ClipAreaRect();
        if (Enabled && OnClipAreaRectChanged)
            OnClipAreaRectChanged(this, FOldClipAreaRectValue, now);
        // Updated even when Enabled is off, so a later report starts from the last release and not
        // from an older area.
        FOldClipAreaRectValue = now;
    };
}

void TScrollClipManager::ChangeLayout(bool AChangeValue, double ABottomPointValue, double ATopPointValue)
{
    // The band's ChangeLayout calls show(), which would bring it back during preview.
    if (!FIsPreview && FClipScrollWorker)
        FClipScrollWorker->ChangeLayout(AChangeValue, ABottomPointValue, ATopPointValue);
}

QRectF TScrollClipManager::ClipAreaRect() const
{
    // Qt counts a child of a hidden item as hidden, so a band hidden for preview gives the empty
    // rectangle as well.
    if (!FClipScrollWorker || !FClipScrollWorker->TopCtrlPoint()->isVisible())
        return QRectF();
    return FClipScrollWorker->ClipAreaRect();
}

// Unrounded, and given even while the handles are hidden, unlike ClipAreaRect().
double TScrollClipManager::TopValue() const
{
    return FClipScrollWorker ? FClipScrollWorker->TopCtrlPoint()->Value() : 0;
}

double TScrollClipManager::BottomValue() const
{
    return FClipScrollWorker ? FClipScrollWorker->BottomCtrlPoint()->Value() : 0;
}

bool TScrollClipManager::IsCtrlPointVisible() const
{
    return FClipScrollWorker && FClipScrollWorker->IsCtrlPointVisible();
}

void TScrollClipManager::SetIsCtrlPointVisible(bool AValue)
{
    if (!FIsPreview && FClipScrollWorker)
        FClipScrollWorker->SetIsCtrlPointVisible(AValue);
}

void TScrollClipManager::SetIsPreview(bool AValue)
{
    // Leaving preview shows the band with the layout it had; nothing is reset here.
    FIsPreview = AValue;
    if (FClipScrollWorker)
        FClipScrollWorker->setVisible(!AValue);
}
