// Pointer input of components: the editor's hand-on of presses and the
// preview's triggers (click, double click, right click, long press, enter
// and leave, page links), and the dispatcher that feeds them.

#include "UZorvComInput.h"

#include "UZorvComBase.h"
#include "UZorvComFactory.h"
#include "UZorvComInterface.h"

#include <foundation/HalvikLogger.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvAlert.h>

#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QUrl>
#include <QVarLengthArray>

#include <algorithm>
#include <vector>

#include <QCursor>
#include <QElapsedTimer>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QTimer>

namespace {

// The scene carries its dispatcher as a dynamic property under this name. Install writes it, Find
// reads it and the destructor blanks it, so they must share one key.
const char *const kDispatcherProperty = "zvInputDispatcher";
const char *const kStateMouseOver = "state_mouseOver";
const char *const kStateMouseDown = "state_mouseDown";

// Null in, null out. A plain graphics item that is no QGraphicsObject, such as a pixmap item,
// gives null as well, so hit tests can run over mixed items.
TZorvComponent *InputAsComponent(QGraphicsItem *AItem)
{
    QGraphicsObject *obj = AItem ? AItem->toGraphicsObject() : nullptr;
    return obj ? qobject_cast<TZorvComponent *>(obj) : nullptr;
}

// Milliseconds since the first call, cut to 32 bits, so the value wraps after about 49.7 days.
// Subtract two readings as quint32 and the wrap does no harm: 5 - 4294967290 gives 11.
quint32 PlatformTicks()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return quint32(clock.elapsed());
}

// A button other than right or middle is reported as left, including the side buttons.
TMouseButton ButtonOf(Qt::MouseButton AButton)
{
    switch (AButton) {
    case Qt::RightButton:
        return mbRight;
    case Qt::MiddleButton:
        return mbMiddle;
    default:
        return mbLeft;
    }
}

// The button flags tell what is still held when the event is sent, so the release of the last
// button carries no button flag. ssDouble is not set here; eventFilter adds it for a double click.
TShiftState ShiftOf(Qt::KeyboardModifiers AMods, Qt::MouseButtons AButtons)
{
    TShiftState s;
    if (AMods & Qt::ShiftModifier)
        s |= ssShift;
    if (AMods & Qt::AltModifier)
        s |= ssAlt;
    if (AMods & Qt::ControlModifier)
        s |= ssCtrl;
    if (AButtons & Qt::LeftButton)
        s |= ssLeft;
    if (AButtons & Qt::RightButton)
        s |= ssRight;
    if (AButtons & Qt::MiddleButton)
        s |= ssMiddle;
    return s;
}

} // namespace

// ---------------------------------------------------------------------------
// the dispatcher

TZorvInputDispatcher::TZorvInputDispatcher(QGraphicsScene *AScene) : QObject(AScene), FScene(AScene) {}

TZorvInputDispatcher::~TZorvInputDispatcher()
{
    // Setting an invalid QVariant removes the dynamic property, so a later Find returns null and
    // not the address of a deleted dispatcher.
    if (FScene)
        FScene->setProperty(kDispatcherProperty, QVariant());
}

TZorvInputDispatcher *TZorvInputDispatcher::Find(const QGraphicsScene *AScene)
{
    if (!AScene)
        return nullptr;
    // The pointer went in as void* made from a TZorvInputDispatcher*, and must come out as that
    // same type for the cast to hold. A scene without the property yields an invalid QVariant,
    // whose void* value is null.
    return static_cast<TZorvInputDispatcher *>(AScene->property(kDispatcherProperty).value<void *>());
}

TZorvInputDispatcher *TZorvInputDispatcher::Install(QGraphicsScene *AScene)
{
    if (!AScene)
        return nullptr;
    // Installing twice returns the first dispatcher. A second event filter on the same scene would
    // be a second route for the same mouse events.
    if (TZorvInputDispatcher *d = Find(AScene))
        return d;
    // The scene is the QObject parent and deletes the dispatcher; the caller gets a borrowed
    // pointer.
    auto *d = new TZorvInputDispatcher(AScene);
    AScene->setProperty(kDispatcherProperty, QVariant::fromValue<void *>(d));
    AScene->installEventFilter(d);
    return d;
}

quint32 TZorvInputDispatcher::Now() const
{
    // TickCount, when set, replaces the clock for the components of this scene too, since TickNow
    // comes here. Double click and long press times can so be driven from outside.
    return TickCount ? TickCount() : PlatformTicks();
}

bool TZorvInputDispatcher::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AWatched != FScene)
        return false;
    switch (AEvent->type()) {
    case QEvent::GraphicsSceneMousePress:
    // Qt sends the double click in place of the second press, not after it. It goes through Press
    // with ssDouble added, so the release that follows finds a capture as it does after a plain
    // press.
    case QEvent::GraphicsSceneMouseDoubleClick: {
        auto *e = static_cast<QGraphicsSceneMouseEvent *>(AEvent);
        TShiftState shift = ShiftOf(e->modifiers(), e->buttons());
        if (AEvent->type() == QEvent::GraphicsSceneMouseDoubleClick)
            shift |= ssDouble;
        Press(e->scenePos(), ButtonOf(e->button()), shift);
        // Returning true ends the event here: the scene does not deliver it to its items itself.
        // Mouse presses, moves and releases therefore reach components through the dispatcher's
        // own calls, while other events pass on.
        return true;
    }
    case QEvent::GraphicsSceneMouseMove: {
        auto *e = static_cast<QGraphicsSceneMouseEvent *>(AEvent);
        Move(e->scenePos(), ShiftOf(e->modifiers(), e->buttons()));
        return true;
    }
    case QEvent::GraphicsSceneMouseRelease: {
        auto *e = static_cast<QGraphicsSceneMouseEvent *>(AEvent);
        Release(e->scenePos(), ButtonOf(e->button()), ShiftOf(e->modifiers(), e->buttons()));
        return true;
    }
    default:
        return false;
    }
}

TZorvComponent *TZorvInputDispatcher::ComponentAt(const QPointF &AScenePos) const
{
    if (!FScene)
        return nullptr;
    // The search runs from the topmost item down and tests bounding rectangles first; contains()
    // below then decides on the item's real shape. A component that is hidden, locked or has its
    // hit test off is passed over, so the one beneath it can be found.
    for (QGraphicsItem *item : FScene->items(AScenePos, Qt::IntersectsItemBoundingRect, Qt::DescendingOrder)) {
        TZorvComponent *com = InputAsComponent(item);
        // The page root's own presses (rubber band, page clicks) belong to the background target.
        if (!com || !com->isVisible() || !com->HitTest() || com->Locked() || com->IsPageRoot())
            continue;
        if (com->contains(com->mapFromScene(AScenePos)))
            return com;
    }
    return nullptr;
}

// The capture is either a component or a target, not both. Setting one clears the other, because
// Move and Release look at the target first and a stale one would take the component's events.
void TZorvInputDispatcher::SetCapture(TZorvComponent *ACom)
{
    FCapturedCom = ACom;
    FCapturedTarget = nullptr;
}

void TZorvInputDispatcher::ReleaseCapture()
{
    FCapturedCom = nullptr;
    FCapturedTarget = nullptr;
}

void TZorvInputDispatcher::HandPress(TZorvComponent *ACom, TMouseButton AButton, TShiftState AShift,
                                     const QPointF &AScenePos)
{
    if (!ACom)
        return;
    // The capture is set before the press is delivered, so whatever MouseDown decides stands. In
    // the editor it may hand the press on to the selection frame, whose capture then replaces this
    // one.
    SetCapture(ACom);
    const QPointF p = ACom->mapFromScene(AScenePos);
    ACom->MouseDown(AButton, AShift, float(p.x()), float(p.y()));
}

void TZorvInputDispatcher::HandPress(IZorvMouseTarget *ATarget, TMouseButton AButton, TShiftState AShift,
                                     const QPointF &AScenePos)
{
    if (!ATarget)
        return;
    FCapturedCom = nullptr;
    FCapturedTarget = ATarget;
    ATarget->TargetMouseDown(AButton, AShift, AScenePos);
}

void TZorvInputDispatcher::UpdateHover(TZorvComponent *ACom)
{
    if (ACom == FHovered)
        return;
    // FHovered is changed before the handlers run, so a nested call sees the new state and does
    // not repeat the leave. The old component gets its leave before the new one gets its enter;
    // the guarded pointer skips it if it is gone.
    QPointer<TZorvComponent> old = FHovered;
    FHovered = ACom;
    if (old)
        old->DoMouseLeave();
    if (ACom)
        ACom->DoMouseEnter();
}

// A press goes to one receiver: the first front overlay hit, then the selection frame, then the
// topmost component, then the background. If none takes it the capture is dropped, so later moves
// do not go to the receiver of an earlier press.
void TZorvInputDispatcher::Press(const QPointF &AScenePos, TMouseButton AButton, TShiftState AShift)
{
    FPressing = true;
    for (IZorvMouseTarget *overlay : FrontOverlays) {
        if (overlay->TargetHitTest(AScenePos)) {
            HandPress(overlay, AButton, AShift, AScenePos);
            return;
        }
    }
    if (FrameUnder(AScenePos)) {
        // Under the frame no component counts as hovered, so the one hovered before gets its leave
        // before the frame handles the press.
        UpdateHover(nullptr);
        HandPress(SelectionFrame, AButton, AShift, AScenePos);
        return;
    }
    TZorvComponent *com = ComponentAt(AScenePos);
    if (com) {
        UpdateHover(com);
        HandPress(com, AButton, AShift, AScenePos);
    } else if (Background) {
        HandPress(Background, AButton, AShift, AScenePos);
    } else {
        ReleaseCapture();
    }
}

void TZorvInputDispatcher::Move(const QPointF &AScenePos, TShiftState AShift)
{
    // A captured target gets the move wherever the pointer is, so a drag goes on outside its area.
    // Hover and overlays are left alone meanwhile.
    if (FCapturedTarget) {
        FCapturedTarget->TargetMouseMove(AShift, AScenePos);
        return;
    }
    if (FCapturedCom) {
        // A component in preview takes the mouse when the pointer enters it; without a button
        // held that must not keep the pointer from leaving it (its leave hides a hover panel).
        if (FPressing || ComponentAt(AScenePos) == FCapturedCom) {
            const QPointF p = FCapturedCom->mapFromScene(AScenePos);
            FCapturedCom->MouseMove(AShift, float(p.x()), float(p.y()));
            return;
        }
        // Having lost its capture, the component is left by the normal path below. For example,
        // DoMouseEnter took the capture in preview, the pointer then moves off with no button
        // held, and UpdateHover calls DoMouseLeave.
        ReleaseCapture();
    }
    // The loop runs over a copy, so a handler may add or remove overlays. Unlike a press, a move
    // goes to each overlay that is hit and then also on to the frame or component below.
    for (IZorvMouseTarget *overlay : QList<IZorvMouseTarget *>(FrontOverlays))
        if (overlay->TargetHitTest(AScenePos))
            overlay->TargetMouseMove(AShift, AScenePos);
    if (FrameUnder(AScenePos)) {
        UpdateHover(nullptr);
        FFrameHovered = true;
        SelectionFrame->TargetMouseMove(AShift, AScenePos);
        return;
    }
    // The flag remembers that the last move was on the frame, so the frame is told of the leave
    // once, at the first move that is off it.
    if (FFrameHovered) {
        FFrameHovered = false;
        if (SelectionFrame)
            SelectionFrame->TargetMouseLeave();
    }
    TZorvComponent *com = ComponentAt(AScenePos);
    UpdateHover(com);
    // The enter and leave handlers called by UpdateHover may themselves change the hover. The move
    // is sent when this component is still the hovered one after them.
    if (com && com == FHovered) {
        const QPointF p = com->mapFromScene(AScenePos);
        com->MouseMove(AShift, float(p.x()), float(p.y()));
    }
}

void TZorvInputDispatcher::Release(const QPointF &AScenePos, TMouseButton AButton, TShiftState AShift)
{
    FPressing = false;
    if (FCapturedTarget) {
        // The target is kept in a local because ReleaseCapture clears the member. Releasing before
        // the call lets TargetMouseUp set a new capture that lasts.
        IZorvMouseTarget *t = FCapturedTarget;
        ReleaseCapture();
        t->TargetMouseUp(AButton, AShift, AScenePos);
        return;
    }
    // A release goes to the captured component, else to the one under the pointer.
    QPointer<TZorvComponent> com = FCapturedCom ? FCapturedCom.data() : ComponentAt(AScenePos);
    // The capture goes before MouseUp runs. If MouseUp sets a new one, it is kept and the hover
    // update at the end is left out.
    ReleaseCapture();
    if (com) {
        const QPointF p = com->mapFromScene(AScenePos);
        com->MouseUp(AButton, AShift, float(p.x()), float(p.y()));
    }
    // the pointer may have left the component while it held the capture
    if (!FCapturedCom && !FCapturedTarget)
        UpdateHover(ComponentAt(AScenePos));
}

// ---------------------------------------------------------------------------
// component: trigger records and hit tests

TComInputState &TZorvComponent::InputState()
{
    // The state is made at the first need, so a component that has had neither input nor a preview
    // switch carries none.
    if (!FInput)
        FInput = std::make_unique<TComInputState>();
    return *FInput;
}

quint32 TZorvComponent::TickNow() const
{
    if (const TZorvInputDispatcher *d = TZorvInputDispatcher::Find(scene()))
        return d->Now();
    return PlatformTicks();
}

void TZorvComponent::FillTrigger(TTriggerRecord &ARecord, const QPointF &APoint) const
{
    // Cleared first, so a point over nothing gives a record with no link and no entry instead of
    // the previous ones.
    ARecord.Clear();
    ARecord.Entry = FInteractiveEntries.GetEntryByMousePoint(APoint);
    ARecord.Link = FLinks.GetLinkByPoint(APoint);
    if (ARecord.Link) {
        // The animation settings belong to the link collection. They are written into the link
        // itself here, so they travel with it to the link handlers; the method is const but the
        // link changes.
        ARecord.Link->Animate = FLinks.Animate();
        ARecord.Link->AnimateDuration = FLinks.AnimateDuration();
    }
}

bool TZorvComponent::HasPageLinkOrComInteraction(const TTriggerRecord &ARecord) const
{
    // A back link is followed as a link to a page is: it leads to the page shown before.
    return (ARecord.Link && ARecord.Link->LinkType == ltPageLink && ARecord.Link->IsValidLink()) ||
           (ARecord.Entry && ARecord.Entry->IsValidEntry());
}

TZorvLink *TZorvComponent::GetPageLinkByPoint(const QPointF &APoint) const
{
    return FLinks.GetLinkByPoint(APoint);
}

int TZorvComponent::GetLinkIndexByPoint(const QPointF &APoint) const
{
    // Where areas overlap, the link that comes first in the collection wins; -1 means that no link
    // holds the point.
    for (int i = 0; i < FLinks.Count(); ++i) {
        if (FLinks.Items(i)->ContainsPoint(APoint))
            return i;
    }
    return -1;
}

bool TZorvComponent::IsPageRoot() const
{
    const auto *g = qobject_cast<const TZorvGroupBase *>(this);
    return g && g->IsRootGroup();
}

// ---------------------------------------------------------------------------
// component: mouse events

void TZorvComponent::MouseDown(TMouseButton AButton, TShiftState AShift, float X, float Y)
{
    if (!isEnabled())
        return;
    // A press on the visible remark flag toggles its text and ends here: it is not recorded as a
    // press, selects nothing and starts no preview trigger. The flag's own coordinates are reached
    // from the component's through mapFromParent.
    if (FRemarkFlag && FRemarkFlag->isVisible() &&
        FRemarkFlag->boundingRect().contains(FRemarkFlag->mapFromParent(QPointF(X, Y)))) {
        FRemarkTextShowed = !FRemarkTextShowed;
        if (OnRemarkMouseDownDispatch)
            OnRemarkMouseDownDispatch(this, AButton, AShift, QPointF(X, Y));
        return;
    }
    TComInputState &in = InputState();
    in.LeftBtnPress = true;
    in.MouseDownPoint = QPointF(X, Y);
    if (!FIsPreview && OnComLinkLeave) {
        TTriggerRecord rec;
        FillTrigger(rec, in.MouseDownPoint);
        OnComLinkLeave(this, rec);
    }
    // A double click in the editor and a press in preview select the component directly. A single
    // press in the editor goes the other way, where the modifier keys and the selection frame
    // decide.
    if (AShift.testFlag(ssDouble) || FIsPreview) {
        if (!IsPageRoot())
            SetIsSelected(true);
        if (FIsPreview && FIsShow) {
            if (!in.LongPressTimer) {
                in.LongPressTimer = new QTimer(this);
                in.LongPressTimer->setSingleShot(true);
                connect(in.LongPressTimer, &QTimer::timeout, this, [this] { DoLongPressTimer(); });
            }
            // This interval pairs with the limit of 799 in DoPreviewClick. On a mobile platform a
            // release after 799 ms is still a click and stops the timer; one after 800 ms returns
            // there, and the timer's interaction stands.
            in.LongPressTimer->setInterval(800);
            in.MouseDownTickcount = TickNow();
            in.LongPressTimer->start();
            const int index = GetLinkIndexByPoint(in.MousePos);
            if (index >= 0)
                DoPreviewSelectItem(index);
            DoPreviewCheck();
            DoPreviewSwitch();
            // MouseUp takes this state back. The two calls must name the same state.
            ApplyState(QLatin1String(kStateMouseDown));
        }
    } else {
        if (!FIsEditing && !IsPageRoot()) {
            const bool addKey = AShift.testFlag(ssShift) || AShift.testFlag(ssCtrl);
            if (addKey) {
                TZorvInputDispatcher *d = TZorvInputDispatcher::Find(scene());
                const bool invisual = TZorvFactory::IsInvisualInteractiveCom(FTypeID);
                // Shift or Ctrl adds to the selection and does not take away: a component already
                // selected stays selected. A press outside the selection area, or on a type the
                // factory calls invisual, adds nothing.
                if (!FIsSelected && PointInSelectionArea(QPointF(X, Y)) && !invisual && d && d->AddToSelection)
                    d->AddToSelection(this);
                Repaint();
            } else {
                DispatchEditorMouseDown(AButton, AShift, X, Y);
            }
        }
    }
    FIsHovered = false;
    Repaint();
}

void TZorvComponent::DispatchEditorMouseDown(TMouseButton AButton, TShiftState AShift, float X, float Y)
{
    TZorvInputDispatcher *d = TZorvInputDispatcher::Find(scene());
    if (!d)
        return;
    // The hook can veto the press before anything is selected; without a hook the press goes on.
    if (d->SelectionFrameHitAvailable && !d->SelectionFrameHitAvailable(AShift))
        return;
    const QPointF scenePos = mapToScene(QPointF(X, Y));
    if (PointInSelectionArea(QPointF(X, Y))) {
        TZorvGroupBase *active = d->ActiveGroup ? d->ActiveGroup() : nullptr;
        // While a group is active, only its direct members can be selected by a press. A press on
        // another component's selection area ends here and leaves the selection as it is.
        const bool inActive = !active || active->Items().contains(this);
        if (!inActive)
            return;
        // Selecting comes first, then the same press goes to the frame. The frame takes over the
        // capture, so one press both selects the component and lets the following moves reach the
        // frame.
        if (d->SelectOnly)
            d->SelectOnly(this);
        d->HandPress(d->SelectionFrame, AButton, AShift, scenePos);
        return;
    }
    // The press is in the hit band around the component: the topmost other component there takes it,
    // if the point is in its own selection area. Handed to one whose box only holds the point (another
    // line crossing this one), it would hand the press back, and the two would pass it on for ever.
    if (TZorvGroupBase *parent = ParentGroup()) {
        for (int i = parent->ItemCount() - 1; i >= 0; --i) {
            TZorvComponent *c = parent->Items().at(i);
            if (c == this || c->Locked() || !c->isVisible())
                continue;
            if (c->PointInSelectionArea(c->mapFromScene(scenePos))) {
                d->HandPress(c, AButton, AShift, scenePos);
                return;
            }
        }
    }
    // No component took the press, so it counts as a press on empty space: the selection is
    // cleared, the curve adjuster may claim the press, and otherwise the top layer gets it.
    if (d->ClearSelection)
        d->ClearSelection(ParentGroup());
    if (d->CurveAdjusterTakesPress && d->CurveAdjusterTakesPress(AButton, AShift, scenePos))
        return;
    d->HandPress(d->TopLayer, AButton, AShift, scenePos);
}

void TZorvComponent::DoLongPressTimer()
{
    TComInputState &in = InputState();
    if (in.LongPressTimer)
        in.LongPressTimer->stop();
    // The entry is looked up where the button went down, not where the pointer is now.
    // StartInteraction is called directly, without TriggerInteraction, so a long press follows no
    // link.
    StartInteraction(QStringLiteral("atLongPress"), FInteractiveEntries.GetEntryByMousePoint(in.MouseDownPoint),
                     nullptr);
}

void TZorvComponent::MouseMove(TShiftState, float X, float Y)
{
    TComInputState &in = InputState();
    in.MousePos = QPointF(X, Y);
    if (!ParentGroup())
        return;
    FLinkAreaHoverIndex = -1;
    TTriggerRecord rec;
    FillTrigger(rec, in.MousePos);
    if (FInteractiveEntries.Count() > 1) {
        // LastHoverTriggerArea is the link area found by the previous move; while the pointer
        // stays inside it, no enter or leave is reported. With no link there it is a null
        // rectangle, which contains no point, so the comparison with OldTrigger is made.
        if (!IsEditorPreview() && !in.LastHoverTriggerArea.contains(in.MousePos)) {
            if (rec.Link != in.OldTrigger.Link || rec.Entry != in.OldTrigger.Entry) {
                in.OldTrigger = rec;
                if (OnComLinkEnter)
                    OnComLinkEnter(this, rec);
            } else if (OnComLinkLeave) {
                OnComLinkLeave(this, rec);
            }
        }
        TZorvLink *link = GetPageLinkByPoint(in.MousePos);
        in.LastHoverTriggerArea = link ? link->Area().Coords : QRectF();
        in.LastHoverTrigger = rec;
    }
    // Kept for DoMouseLeave, which gets no position and has to know what the pointer was last
    // over.
    in.CurrentHoverTrigger = rec;
    if (IsEditorPreview() && FIsShow) {
        const bool hand = HasPageLinkOrComInteraction(rec) || !FExternalURL.isEmpty();
        setCursor(hand ? Qt::PointingHandCursor : Qt::ArrowCursor);
        // One index serves both lists: the link's position if there is a link, else the entry's,
        // else -1.
        FLinkAreaHoverIndex = rec.Link ? int(FLinks.Items().indexOf(rec.Link.data())) : -1;
        if (FLinkAreaHoverIndex < 0)
            FLinkAreaHoverIndex = rec.Entry ? FInteractiveEntries.GetIndexByItem(rec.Entry.data()) : -1;
        Repaint();
        // Moving from one area of a multi-area component to another leaves the
        // area the pointer was over: its "atMouseLeave" runs for that entry.
        if (!IsMobilePlatform() && FInteractiveEntries.Count() > 1)
            TriggerInteraction(QStringLiteral("atMouseLeave"), in.LastHoverTrigger, false);
    } else {
        unsetCursor();
        // In manual mode the hover follows the selection area, not the box. When the pointer is in
        // the box but off that area, the component found at the point is marked hovered instead,
        // unless the search finds this same one.
        if (in.SelectionMode == TComMouseSelectionMode::SmManual) {
            const bool inside = PointInSelectionArea(in.MousePos);
            SetIsHovered(inside);
            if (!inside) {
                if (TZorvInputDispatcher *d = TZorvInputDispatcher::Find(scene())) {
                    TZorvComponent *top = d->ComponentAt(mapToScene(in.MousePos));
                    if (top && top != this)
                        top->SetIsHovered(true);
                }
            }
        }
        Repaint();
    }
}

void TZorvComponent::DoMouseEnter()
{
    if (!ParentGroup())
        return;
    FIsHovered = true;
    Repaint();
    // Entering triggers something just for a component with exactly one link. No position comes
    // with the event, so the top left corner of that link's area stands in for the pointer when
    // the record is filled.
    if (FLinks.Count() != 1)
        return;
    TTriggerRecord rec;
    FillTrigger(rec, FLinks.Items(0)->Area().Coords.topLeft());
    if (FIsPreview && FIsShow) {
        if (!IsMobilePlatform()) {
            TriggerInteraction(QStringLiteral("atMouseEnter"), rec, false);
            TriggerInteraction(QStringLiteral("atMouseHovered"), rec, false);
        }
        // The capture is taken only if it is free, so entering a component does not steal a press
        // held by another. Move gives it up once the pointer leaves with no button held.
        if (TZorvInputDispatcher *d = TZorvInputDispatcher::Find(scene()); d && !d->CapturedComponent())
            d->SetCapture(this);
        ApplyState(QLatin1String(kStateMouseOver));
    } else if (OnComLinkEnter) {
        OnComLinkEnter(this, rec);
    }
}

void TZorvComponent::DoMouseLeave()
{
    FLinkAreaHoverIndex = -1;
    if (!ParentGroup())
        return;
    FIsHovered = false;
    Repaint();
    TComInputState &in = InputState();
    if (FIsPreview && FIsShow) {
        if (!IsMobilePlatform()) {
            // The trigger stored by the last move is used. "atMouseHovered" is raised here as well
            // as on entering, so its interaction runs at both ends of a hover.
            TriggerInteraction(QStringLiteral("atMouseLeave"), in.CurrentHoverTrigger, false);
            TriggerInteraction(QStringLiteral("atMouseHovered"), in.CurrentHoverTrigger, false);
        }
        RestoreState(QLatin1String(kStateMouseOver));
    }
    if (OnComLinkLeave)
        OnComLinkLeave(this, TTriggerRecord());
}

void TZorvComponent::MouseUp(TMouseButton AButton, TShiftState, float X, float Y)
{
    if (IsPageRoot())
        return;
    TComInputState &in = InputState();
    in.MousePos = QPointF(X, Y);
    // In the editor a release does no more than record the position; clicks, states and the
    // deselection below belong to preview.
    if (!(FIsPreview && FIsShow))
        return;
    if (TZorvInputDispatcher *d = TZorvInputDispatcher::Find(scene()); d && d->CapturedComponent() == this)
        d->ReleaseCapture();
    RestoreState(QLatin1String(kStateMouseDown));
    ApplyState(QLatin1String(kStateMouseOver));
    if (!IsStopTriggerInteractionByMouseUp)
        DoPreviewClick(AButton);
    // Takes back the selection that MouseDown made for the time of the press.
    SetIsSelected(false);
}

bool TZorvComponent::DoubleClickTest()
{
    TComInputState &in = InputState();
    const quint32 now = TickNow();
    // Measures from release to release, limits excluded. Releases at 1000 and 1250 differ by 250:
    // true, and the count starts afresh. Releases at 1000 and 2000 differ by 1000: false, but the
    // second is counted as a new first click, so one at 2200 completes a pair.
    if (in.DblClickCount == 1) {
        in.DblClickCount = 0;
        const quint32 d = now - in.MouseUpTickcount; // unsigned 32-bit difference
        in.MouseUpTickcount = now;
        if (d > 150 && d < 400)
            return true;
    } else {
        if (!in.LeftBtnPress)
            return false;
        in.MouseUpTickcount = now;
    }
    ++in.DblClickCount;
    return false;
}

void TZorvComponent::DoPreviewClick(TMouseButton AButton)
{
    TComInputState &in = InputState();
    // Looked up again at the release point, so a click acts on what lies under the pointer when
    // the button goes up, not when it went down.
    FillTrigger(in.CurrentHoverTrigger, in.MousePos);
    bool isDouble = false;
    if (IsMobilePlatform()) {
        // A pass for one release: the flag clears itself, and that release counts as a click
        // however long the press was held.
        if (in.IsIgnoreLongPress) {
            in.IsIgnoreLongPress = false;
        } else {
            if (TickNow() - in.MouseDownTickcount > 799)
                return; // the long press belongs to the timer
            if (in.LongPressTimer)
                in.LongPressTimer->stop();
        }
    } else {
        if (AButton == mbRight) {
            TriggerInteraction(QStringLiteral("atRightClick"), in.CurrentHoverTrigger, false);
            return;
        }
        if (AButton == mbMiddle)
            return;
        isDouble = DoubleClickTest();
    }
    // A copy, so both triggers below work with the link and entry of this click even if the first
    // one's handlers change the hover record.
    const TTriggerRecord rec = in.CurrentHoverTrigger;
    if (HasPageLinkOrComInteraction(rec)) {
        // The second click of a double click still raises "atClick" first. "atDoubleClick" follows
        // unless that click has already followed a link, as the page is then about to change.
        const bool followed = TriggerInteraction(QStringLiteral("atClick"), rec, false);
        if (isDouble && !followed)
            TriggerInteraction(QStringLiteral("atDoubleClick"), rec, false);
    }
    // The external address does not depend on a link or entry: it is opened in addition to
    // whatever they started.
    if (!FExternalURL.isEmpty() && OnTriggerExternalLinkEvent)
        OnTriggerExternalLinkEvent(this);
}

// ---------------------------------------------------------------------------
// component: starting interactions

bool TZorvComponent::TriggerInteraction(const QString &AEventType, const TTriggerRecord &ATrigger,
                                        bool IsForceExecInteraction)
{
    // Nothing starts while the page worker is loading content panel data; the result is then
    // false, as for a link not followed.
    if (IPageWorker *w = GetPageWorker(); w && w->IsLoadingContentPanelData())
        return false;
    // The result tells whether a page link is being followed, not whether an interaction started.
    // Without a link, or when forced, the entry's interaction starts and the answer is false.
    if (!ATrigger.Link || IsForceExecInteraction) {
        StartInteraction(AEventType, ATrigger.Entry, nullptr);
        return false;
    }
    const TPageLinkEventType linkEvent = ATrigger.Link->EventType;
    const bool match = (AEventType == QLatin1String("atClick") && linkEvent == AtClick) ||
                       (AEventType == QLatin1String("atRightClick") && linkEvent == AtRightClick) ||
                       (AEventType == QLatin1String("atDoubleClick") && linkEvent == AtDoubleClick);
    bool followed = false;
    // A component that is itself an IIncludePage does not follow its link here; its interaction
    // starts instead.
    if (match && !dynamic_cast<IIncludePage *>(this)) {
        // The page changes outside this mouse handler.
        QPointer<TZorvComponent> self = this;
        TTrackedPtr<TZorvLink> link = ATrigger.Link;
        // The link is followed 10 ms later, so component and link may both be gone by then. Each
        // is held by a pointer that is tested in the callback; capturing raw pointers would leave
        // them dangling.
        CallByTimeOut(10, [self, link] {
            if (self && link && self->OnTriggerLinkEvent)
                self->OnTriggerLinkEvent(self, link);
        });
        followed = true;
    }
    // Each event plays what is set for it: a link of another event (a page link on double
    // click, the pointer's own events that never follow one) takes nothing away from this
    // event's interaction. Only the event that leaves the page starts nothing on it.
    if (!followed)
        StartInteraction(AEventType, ATrigger.Entry, nullptr);
    return followed;
}

namespace {

/** The component a target was linked to by its last start, while it still has
 *  the target's ID and lies on @p ARoot's page: a behaviour started again
 *  needs no walk of the page (a page of n sources would cost n^2). */
bool IsOnPage(const TZorvComponent *ACom, const TZorvGroupBase *ARoot)
{
    // Climbs the parents, so the cost is the nesting depth and not the size of the page. The root
    // itself does not count as lying on its own page.
    for (const TZorvGroupBase *g = ACom->ParentGroup(); g; g = g->ParentGroup())
        if (g == ARoot)
            return true;
    return false;
}

TZorvComponent *KnownTargetOnPage(const TInteractiveTarget *ATarget, const TZorvGroupBase *ARoot)
{
    auto *com = qobject_cast<TZorvComponent *>(ATarget->TargetCom());
    // A remembered component is dropped if its ID no longer matches or if it has moved off this
    // page; the caller then searches by ID.
    if (!com || !ARoot || com->ID() != ATarget->TargetID)
        return nullptr;
    return IsOnPage(com, ARoot) ? com : nullptr;
}

/**
 * The components of the page last searched, by ID: a page whose n sources
 * start for the first time is searched once, not n times. An entry is taken
 * only while its component still has that ID and lies on the page; anything
 * else makes the index again from one walk of the page.
 */
class TPageIdIndex
{
public:
    TZorvComponent *Find(TZorvGroupBase *ARoot, const QString &AID)
    {
        // ARoot must not be null. A hit costs one lookup. An ID that is missing or out of date
        // rebuilds the whole index, so asking for an ID that is not on the page walks the page
        // each time.
        if (FRoot == ARoot)
            if (TZorvComponent *com = Valid(FIds.value(AID), ARoot, AID))
                return com;
        FRoot = ARoot;
        FIds.clear();
        Add(ARoot);
        return Valid(FIds.value(AID), ARoot, AID);
    }

private:
    static TZorvComponent *Valid(const QPointer<TZorvComponent> &ACom, const TZorvGroupBase *ARoot, const QString &AID)
    {
        TZorvComponent *com = ACom.data();
        return com && com->ID() == AID && IsOnPage(com, ARoot) ? com : nullptr;
    }
    void Add(TZorvGroupBase *AGroup)
    {
        for (TZorvComponent *c : AGroup->Items()) {
            // The first of an ID in the walk's order counts, as the search finds it.
            if (!FIds.contains(c->ID()))
                FIds.insert(c->ID(), c);
            // A component is entered before its children, in the same order as FindComponentByID
            // walks, so with duplicate IDs both give the same component.
            if (auto *g = qobject_cast<TZorvGroupBase *>(c))
                Add(g);
        }
    }
    // Guarded pointers: a deleted page or component reads as null, so a new group at the same
    // address is not taken for the page indexed before.
    QPointer<TZorvGroupBase> FRoot;
    QHash<QString, QPointer<TZorvComponent>> FIds;
};

TPageIdIndex &PageIdIndex()
{
    // One index is shared by all components and holds one page. Calls that alternate between two
    // pages rebuild it at each change.
    static TPageIdIndex index;
    return index;
}

} // namespace

void TZorvComponent::StartInteraction(const QString &AEventType, TInteractiveEntry *AEntry,
                                      TZorvComponent *ARootSource)
{
    if (!AEntry || !AEntry->Data())
        return;
    const TInteractiveData *data = AEntry->Data();
    TInteractiveBehaviour *behaviour = nullptr;
    for (int i = 0; i < data->EventItems.Count(); ++i) {
        TInteractiveEvent *ev = data->EventItems[i];
        // The first checked event of the type decides. Its first behaviour is the one started; if
        // it has none, the search still stops and nothing runs.
        if (ev->IsChecked && ev->EventType == AEventType) {
            if (ev->BehaviourItems.Count() > 0)
                behaviour = ev->BehaviourItems[0];
            break;
        }
    }
    if (!behaviour)
        return;
    // every target must be on the page
    TZorvGroupBase *root = GetGroupGroup();
    // All targets are found before the first is linked, so one missing target drops the whole
    // behaviour with no link half made. One component is added per target, so found[i] belongs to
    // TargetItems[i].
    QVarLengthArray<TZorvComponent *, 8> found;
    for (int i = 0; i < behaviour->TargetItems.Count(); ++i) {
        TInteractiveTarget *target = behaviour->TargetItems[i];
        TZorvComponent *com = KnownTargetOnPage(target, root);
        if (!com && root)
            com = PageIdIndex().Find(root, target->TargetID);
        if (!com)
            return;
        found.append(com);
    }
    IInteractiveManager *m = InteractiveManager();
    for (int i = 0; i < behaviour->TargetItems.Count(); ++i) {
        TInteractiveTarget *target = behaviour->TargetItems[i];
        // The links made here are what KnownTargetOnPage reads at the next start. Without a
        // manager the targets are still linked, but no behaviour is started.
        if (m)
            m->LinkTarget(target, found[i], this, ARootSource);
        else
            target->SetLinks(found[i], this, ARootSource);
    }
    doBeforeInteractionStart();
    if (m)
        m->Start(this, behaviour, ARootSource);
}

TZorvComponent *TZorvComponent::FindComponentByID(TZorvGroupBase *AGroup, const QString &AID)
{
    if (!AGroup)
        return nullptr;
    // Depth first, in item order: the first match wins and AGroup itself is not tested.
    for (TZorvComponent *c : AGroup->Items()) {
        if (c->ID() == AID)
            return c;
        if (auto *g = qobject_cast<TZorvGroupBase *>(c)) {
            if (TZorvComponent *found = FindComponentByID(g, AID))
                return found;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// component: preview switching and hit tests

void TZorvComponent::SetIsPreview(bool AValue)
{
    // An unchanged value must do nothing. Turning preview on twice would save the preview's own
    // hit test as the old one, and the editor's value would be lost.
    if (AValue == FIsPreview)
        return;
    FIsPreview = AValue;
    TComInputState &in = InputState();
    in.CurrentHoverTrigger.Clear();
    FLinkAreaHoverIndex = -1;
    // A press held when the preview ends (or its page is left) is no long press: a part that
    // never sees the release (a scroll area's viewport) would otherwise run it off its page.
    if (in.LongPressTimer)
        in.LongPressTimer->stop();
    DoSetIsPreview(AValue);
    UpdateRemarkFlag();
}

void TZorvComponent::DoSetIsPreview(bool AValue)
{
    TComInputState &in = InputState();
    if (AValue) {
        // The editor's values are saved before ApplyPreviewHitTest overwrites the hit test; the
        // other branch puts them back when preview ends.
        in.OldHitTestForPreview = FHitTest;
        in.OldIsShowForPreview = FIsShow;
        ApplyPreviewHitTest();
        SetInteractionHasExecuted(true);
        FIsToggled = false;
        SaveStatesOldValues();
    } else {
        FIsShow = in.OldIsShowForPreview;
        FHitTest = in.OldHitTestForPreview;
        RestorePropsForInteraction();
        RestoreAllStates();
    }
}

void TZorvComponent::SetHitTest(bool AValue)
{
    // In preview a hidden component takes no hits: a request for true while FIsShow is false is
    // stored as false. The request is not remembered, so it has to be made again once the
    // component is shown.
    FHitTest = FIsPreview ? (AValue && FIsShow) : AValue;
}

void TZorvComponent::ApplyPreviewHitTest()
{
    // For these components the hit test keeps the value it had in the editor.
    if (FIsLocked || FIsIgnorenalHitTestCheckInPreview)
        return;
    if (!FIsForceHitTestInPreview) {
        TZorvGroupBase *parent = ParentGroup();
        // A plain group that lies inside another group, so not one at the top of the parent chain.
        // Its member gives up its clicks when it has no page link, entry, external address or
        // checked state of its own; one of these is enough to keep them.
        const bool nestedPlainGroup =
            parent && parent->TypeID() == QLatin1String("__group__") && parent->ParentGroup();
        const bool statesChecked = HasCheckedStates();
        if (nestedPlainGroup && !FLinks.HasAvailablePageLink() && !FInteractiveEntries.HasAvailableEntry() &&
            FExternalURL.isEmpty() && !statesChecked) {
            FHitTest = false; // clicks go to the group
            return;
        }
    }
    FHitTest = true;
}

void TZorvComponent::SetIsLocked(bool AValue, bool IsUpdateSel)
{
    SetLocked(AValue);
    // Locking also turns the hit test off, and unlocking turns it on whatever it was before. With
    // IsUpdateSel, locking clears the selection of the parent group and unlocking selects this
    // component alone.
    FHitTest = !AValue;
    if (!IsUpdateSel)
        return;
    if (TZorvInputDispatcher *d = TZorvInputDispatcher::Find(scene())) {
        if (AValue && d->ClearSelection)
            d->ClearSelection(ParentGroup());
        else if (!AValue && d->SelectOnly)
            d->SelectOnly(this);
    }
}

// ---------------------------------------------------------------------------
// external addresses

namespace {

bool IsExecutableTarget(const QString &APath)
{
    static const QStringList kSuffixes = {
        QStringLiteral("exe"), QStringLiteral("com"), QStringLiteral("bat"), QStringLiteral("cmd"),
        QStringLiteral("msi"), QStringLiteral("scr"), QStringLiteral("pif"), QStringLiteral("vbs"),
        QStringLiteral("js"), QStringLiteral("jse"), QStringLiteral("wsf"), QStringLiteral("ps1"),
        QStringLiteral("sh"), QStringLiteral("jar"), QStringLiteral("app"), QStringLiteral("desktop"),
        QStringLiteral("lnk"), QStringLiteral("reg"), QStringLiteral("hta"), QStringLiteral("cpl")};
    const QFileInfo info(APath);
    // Judged by the last suffix, whatever its case, and without the file having to exist:
    // "Report.pdf.EXE" gives "exe" and is refused. An existing file without a listed suffix still
    // counts if the system marks it as executable.
    if (kSuffixes.contains(info.suffix().toLower()))
        return true;
    return info.isFile() && info.isExecutable();
}

} // namespace

bool OpenExternalAddress(const QString &AAddress)
{
    const QString address = AAddress.trimmed();
    if (address.isEmpty())
        return false;
    // A web address opens without a question. Anything else is first tested for a program, which
    // is refused and logged, and then needs the user's consent.
    if (IsWebAddress(address))
        return OpenURL(address);
    const QUrl url(address);
    const QString target = url.isLocalFile() ? url.toLocalFile() : address;
    if (IsExecutableTarget(target)) {
        WriteLog(QStringLiteral("An external address naming a program was not opened: ") + address);
        return false;
    }
    QString text = FormatMsg(msgPreviewOpenAddressPrompt, {address});
    if (!text.contains(address)) // the user must see the whole address, whatever the table says
        text = address + QStringLiteral("\n\n") + text;
    TAlert::YesNo(text);
    // Any answer other than yes leaves the address unopened and returns false.
    if (TAlert::LastResult() != arYes)
        return false;
    return ShellOpenFile(target);
}
