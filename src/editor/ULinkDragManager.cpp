/*
 * Runs the drag of a link from its handle to a target, and points out the existing targets while a
 * handle is hovered. A left press on a hooked handle lays a sniffer, a translucent layer, over the
 * main form; the handle keeps the mouse and feeds its moves to that layer, which calls back into
 * the manager to find what lies under the pointer. The release acts on the item found last: a
 * component leads to the interaction target pick, a page rewrites the link. FSelCom,
 * FCurrentLnkDragBtn and the sniffer's active item carry the state between these steps.
 */
#include "ULinkDragManager.h"

#include "UGroupSelection.h"
#include "UInteractiveTargetComSelector.h"
#include "ULinkBarList.h"
#include "ULinkDragButtons.h"
#include "UZorvPageWorker.h"
#include "UZorvWorkArea.h"

#include <components/UZorvComBase.h>
#include <components/UZorvComInterface.h>
#include <components/UZorvGroup.h>
#include <components/UZorvLinkSniffIntf.h>
#include <document/UZorvAbstractDocument.h>
#include <document/UZorvInteractiveData.h>
#include <document/UZorvProjectEvents.h>
#include <document/UZorvTypes.h>
#include <foundation/HalvikLogger.h>
#include <foundation/UAppRuntimeOptions.h>
#include <foundation/UMessageTable.h>
#include <foundation/UURLHelper.h>
#include <foundation/UZorvAlert.h>
#include <foundation/UZorvaneOptions.h>

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <cmath>
#include <memory>

namespace {

// Goes out as the parameter name in SelectInteractiveTarget; a receiver that compares it has to
// use this exact spelling.
const QString SelecedIndexParam = QStringLiteral("SelecedIndex");

// Null gives false, whatever the name suggests. A panel is recognised by its class, derived ones
// included, or by its type ID.
bool IsContentPanelOrNull(const TZorvComponent *ACom)
{
    return ACom && (ACom->inherits("TZorvContentPanel") || ACom->TypeID() == QLatin1String("ContentPanel"));
}

// A dynamic_cast of null is null, so callers may pass a component that is not there and test only
// the result.
IStackPanelLinkSniff *AsStackPanel(TZorvComponent *ACom)
{
    return dynamic_cast<IStackPanelLinkSniff *>(ACom);
}

// A component contains itself here, and null is contained in nothing.
bool Contains(const TZorvComponent *AGroup, const TZorvComponent *ACom)
{
    for (const TZorvComponent *c = ACom; c; c = c->ParentGroup())
        if (c == AGroup)
            return true;
    return false;
}

} // namespace

// ---- TPageLinkSniffer ------------------------------------------------------------

TPageLinkSniffer::TPageLinkSniffer(QWidget *AMainForm) : QWidget(AMainForm)
{
    // The layer leaves its background unpainted, so the form stays visible beneath the line and
    // the marks.
    setAttribute(Qt::WA_NoSystemBackground, true);
    setAttribute(Qt::WA_TranslucentBackground, true);
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    hide();
}

// Any alpha in ARgb is dropped and replaced: 0.8 gives 204 (0xCC), 0.2 gives 51 (0x33).
QColor TPageLinkSniffer::OpacityColor(quint32 ARgb, double AOpacity)
{
    return QColor::fromRgba((quint32(std::nearbyint(AOpacity * 255)) << 24) | (ARgb & 0xFFFFFF));
}

void TPageLinkSniffer::SetAnchorPos(QPointF P)
{
    FLinkAnchorPos = P;
    update();
}

void TPageLinkSniffer::SetStartPos(QPointF P)
{
    FLinkStartPos = P;
    update();
}

void TPageLinkSniffer::SetProjectTreeRect(const QRectF &R)
{
    FProjectTreeRect = R;
    update();
}

// Component and node exclude each other: setting one clears the other, so the stop handler finds
// at most one active item.
void TPageLinkSniffer::SetActiveCom(TZorvComponent *C)
{
    FActiveCom = C;
    FActiveNode = nullptr;
}

void TPageLinkSniffer::SetActiveNode(TZorvAbstractNode *N)
{
    FActiveNode = N;
    FActiveCom = nullptr;
}

// FActiveEnabled and the slot index are left alone; DoSnifferAnchorMove and UpdateSniffIndex reset
// those. Nor does this repaint, so the caller asks for the update.
void TPageLinkSniffer::ClearActiveItem()
{
    FActiveCom = nullptr;
    FActiveNode = nullptr;
    FSlots.clear();
    FActiveRect = QRectF();
}

void TPageLinkSniffer::SetSlots(const QList<TSlot> &ASlots, bool AIsContentPanel)
{
    FSlots = ASlots;
    FSlotsAreContentPanel = AIsContentPanel;
    update();
}

// The line's end moves first, then the handler looks for the target at the same point. update()
// only schedules the painting, so the paint that follows already shows the new target.
void TPageLinkSniffer::MouseMove(TShiftState AShift, QPointF APos)
{
    FLinkAnchorPos = APos;
    update();
    if (OnAnchorMove)
        OnAnchorMove(this, AShift, APos);
}

// The arguments are not used: the release of any button ends the drag, and the item found by the
// last move counts, not the release point.
void TPageLinkSniffer::MouseUp(TMouseButton, TShiftState, QPointF)
{
    // Hidden first: a box opened by the stop handler must not sit under the layer.
    hide();
    if (OnStop)
        OnStop(this);
    // Has to follow OnStop, whose handler reads the active item and the slot index to learn where
    // the drop landed.
    ClearActiveItem();
    update();
}

void TPageLinkSniffer::mouseMoveEvent(QMouseEvent *e)
{
    TShiftState s;
    if (e->buttons() & Qt::LeftButton)
        s |= ssLeft;
    MouseMove(s, e->position());
}

void TPageLinkSniffer::mouseReleaseEvent(QMouseEvent *e)
{
    MouseUp(e->button() == Qt::RightButton ? mbRight : mbLeft, TShiftState(), e->position());
}

void TPageLinkSniffer::paintEvent(QPaintEvent *)
{
    QPainter c(this);
    c.setRenderHint(QPainter::Antialiasing, true);
    // The line takes the link colour only over an item that was also enabled as a target.
    const bool active = HasActiveItem() && FActiveEnabled;
    const QColor strokeColor = OpacityColor(active ? LinkColor : InactiveColor, 0.8);
    const QPen stroke(strokeColor, 2);
    const QPointF s = FLinkStartPos, a = FLinkAnchorPos;
    // Both control points lie halfway in x, so the curve leaves and arrives horizontally: from (0,
    // 0) to (100, 40) they are (50, 0) and (50, 40).
    QPainterPath line(s);
    line.cubicTo(QPointF(s.x() + (a.x() - s.x()) / 2, s.y()), QPointF(a.x() - (a.x() - s.x()) / 2, a.y()), a);
    c.setPen(stroke);
    c.setBrush(Qt::NoBrush);
    c.drawPath(line);
    const QRectF dot(a.x() - 5, a.y() - 5, 10, 10);
    // Over an item the dot is filled; otherwise the pen and the empty brush of the line still
    // apply and it stays a ring.
    if (HasActiveItem()) {
        c.setPen(Qt::NoPen);
        c.setBrush(strokeColor);
    }
    c.drawEllipse(dot);
    // A page gets no frame on this layer; what follows is for components.
    if (!FActiveCom)
        return;
    // Slots replace the frame around the whole component. The one under the pointer is drawn 2 px
    // larger on each side and with a stronger fill.
    if (!FSlots.isEmpty()) {
        QFont f = c.font();
        f.setPixelSize(12);
        c.setFont(f);
        for (qsizetype k = 0; k < FSlots.size(); ++k) {
            const bool hot = k == FStackPanelSniffIndex;
            const QRectF r = hot ? FSlots[k].Rect.adjusted(-2, -2, 2, 2) : FSlots[k].Rect;
            c.setPen(QPen(OpacityColor(LinkColor, 0.8), 2));
            c.setBrush(OpacityColor(LinkColor, hot ? (FSlotsAreContentPanel ? 0.5 : 0.4) : 0.2));
            c.drawRect(r);
            c.setPen(Qt::black);
            c.drawText(r.adjusted(4, 0, 0, 0), int(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine),
                       FSlots[k].Text);
        }
        return;
    }
    // Inset by half the pen width, so that the 2 px stroke stays within the component's rectangle.
    const QRectF r = FActiveRect.adjusted(1, 1, -1, -1);
    c.setPen(stroke);
    c.setBrush(OpacityColor(LinkColor, 0.2));
    c.drawRect(r);
}

// ---- TZorvLinkDragManager --------------------------------------------------------

TZorvLinkDragManager::TZorvLinkDragManager(QWidget *AMainForm) : QObject(AMainForm), FMainForm(AMainForm) {}

// Sniffer and indicators are children of the main form, so they would outlive a manager deleted
// before it. If the form has removed them already, the pointers are null and delete does nothing.
TZorvLinkDragManager::~TZorvLinkDragManager()
{
    delete FLinkSniffer.data();
    for (const QPointer<TZorvLinkTargetIndicator> &i : FIndicatorList)
        delete i.data();
}

void TZorvLinkDragManager::SetProjectDisplay(IProjectDisplay *ADisplay)
{
    // The old connection goes first; otherwise the end of the former control would clear the
    // pointer to the new display. A display without a control is not watched, so its owner has to
    // pass null here before it goes.
    disconnect(FProjectDisplayGone);
    FProjectDisplay = ADisplay;
    if (QObject *control = ADisplay ? ADisplay->GetControl() : nullptr)
        FProjectDisplayGone = connect(control, &QObject::destroyed, this, [this] { FProjectDisplay = nullptr; });
}

// Follows the tree through its control in the same way as SetProjectDisplay follows the display.
void TZorvLinkDragManager::SetProjectTree(IProjectTreeLookup *ATree)
{
    disconnect(FProjectTreeGone);
    FProjectTree = ATree;
    if (QWidget *control = ATree ? ATree->TreeControl() : nullptr)
        FProjectTreeGone = connect(control, &QObject::destroyed, this, [this] {
            FProjectTree = nullptr;
            // A drag under way no longer reaches into a tree.
            if (FLinkSniffer)
                FLinkSniffer->SetProjectTreeRect(QRectF());
        });
}

// Without a form or a source widget the point comes back unchanged.
QPointF TZorvLinkDragManager::ToForm(QWidget *AFrom, QPointF AP) const
{
    return FMainForm && AFrom ? MapWidgetPoint(AFrom, FMainForm, AP) : AP;
}

// MapWorkPoint delivers window coordinates, and the form may sit somewhere inside that window,
// hence the second mapping. Without a worker or a form the scene point is returned as it is.
QPointF TZorvLinkDragManager::SceneToForm(QPointF AScene) const
{
    if (!FPageWorker || !FMainForm)
        return AScene;
    const QPointF w = MapWorkPoint(FPageWorker, AScene, TZorvCoordSpace::Scene, TZorvCoordSpace::Window);
    return FMainForm->mapFrom(FMainForm->window(), w);
}

QRectF TZorvLinkDragManager::SceneRectToForm(const QRectF &AScene) const
{
    return QRectF(SceneToForm(AScene.topLeft()), SceneToForm(AScene.bottomRight())).normalized();
}

// The empty rectangle returned without a tree contains no point, so the hit test in
// DoSnifferAnchorMove then falls to the page.
QRectF TZorvLinkDragManager::TreeRectInForm() const
{
    QWidget *tree = FProjectTree ? FProjectTree->TreeControl() : nullptr;
    if (!tree)
        return QRectF();
    return QRectF(ToForm(tree, QPointF(0, 0)), QSizeF(tree->size()));
}

// For a 13 x 13 handle this is its point (6.5, 6.5) in form coordinates; without a current handle
// it is the origin.
QPointF TZorvLinkDragManager::HandleCentre() const
{
    TZorvLinkDragButton *b = FCurrentLnkDragBtn;
    return b ? ToForm(b, QPointF(b->width() / 2.0, b->height() / 2.0)) : QPointF();
}

// Hooking a handle again replaces its callbacks without listing it twice. The component is
// remembered even when the handle is null.
void TZorvLinkDragManager::HookButton(TZorvComponent *ASelCom, TZorvLinkDragButton *ABtn)
{
    FSelCom = ASelCom;
    if (!ABtn)
        return;
    if (!FLinkDragButtonItems.contains(ABtn))
        FLinkDragButtonItems.append(ABtn);
    // The callbacks live in the handle and may outlive the manager, so they hold it by a guarded
    // pointer. The bare ABtn below is fine, because the handle owns the lambda that captures it.
    QPointer<TZorvLinkDragManager> self(this);
    ABtn->OnDragMouseDown = [self](QObject *S, TMouseButton B, TShiftState Sh, QPointF P) {
        if (self)
            self->DoDragButtonMouseDown(S, B, Sh, P);
    };
    ABtn->OnDragMouseEnter = [self](QObject *S) {
        if (self)
            self->DoDragButtonMouseEnter(S);
    };
    ABtn->OnDragMouseLeave = [self](QObject *S) {
        if (self)
            self->DoDragButtonMouseLeave(S);
    };
    // The pressed handle keeps the mouse until the release: its moves drive the sniffer.
    ABtn->OnDragMouseMove = [self, ABtn](QObject *, TShiftState Sh, QPointF P) {
        // Moves count only while the layer is visible, that is between a left press and its
        // release. The point goes from the handle's coordinates into the layer's.
        if (self && self->FLinkSniffer && self->FLinkSniffer->isVisible())
            self->FLinkSniffer->MouseMove(Sh, MapWidgetPoint(ABtn, self->FLinkSniffer, P));
    };
    ABtn->OnDragMouseUp = [self, ABtn](QObject *, TMouseButton B, TShiftState Sh, QPointF P) {
        if (self && self->FLinkSniffer && self->FLinkSniffer->isVisible())
            self->FLinkSniffer->MouseUp(B, Sh, MapWidgetPoint(ABtn, self->FLinkSniffer, P));
    };
}

void TZorvLinkDragManager::HookButtons(TZorvComponent *ASelCom, const QList<TZorvLinkDragButton *> &AItems)
{
    FSelCom = ASelCom;
    for (TZorvLinkDragButton *b : AItems)
        HookButton(ASelCom, b);
}

// The component is set before the loop, so an empty list still changes the source of the next
// drag.
void TZorvLinkDragManager::HookButtonBar(TZorvComponent *ASelCom, const QList<TZorvLinkDragButtonBar *> &ABars)
{
    FSelCom = ASelCom;
    for (TZorvLinkDragButtonBar *bar : ABars)
        if (bar)
            HookButton(ASelCom, bar->DragBtn());
}

void TZorvLinkDragManager::DoDragButtonMouseEnter(QObject *Sender)
{
    auto *btn = qobject_cast<TZorvLinkDragButton *>(Sender);
    // Targets can be shown only for a handle that has both a link and an entry.
    if (!FPageWorker || !btn || !btn->Link() || !btn->Entry())
        return;
    try {
        TTriggerRecord rec;
        rec.Link = btn->Link();
        rec.Entry = btn->Entry();
        // The source is the one selected item of the active group. It may be null, and then
        // ShowLinkTargetIndicator leaves out the component targets.
        TZorvGroup *g = FPageWorker->ActiveGroup();
        ShowLinkTargetIndicator(g ? g->GetSelOneItem() : nullptr, rec, btn->IsDragToPageAllowed,
                                btn->IsDragToComAllowed);
    } catch (const std::exception &e) {
        WriteLog(QStringLiteral("Link target indicators: %1").arg(QString::fromUtf8(e.what())));
    }
}

void TZorvLinkDragManager::DoDragButtonMouseLeave(QObject *)
{
    HideLinkTargetIndicator();
}

// Any button makes the handle the current one and hides the indicators, but only the left one
// starts a drag. The handle stays current after the drag, until the next press.
void TZorvLinkDragManager::DoDragButtonMouseDown(QObject *Sender, TMouseButton AButton, TShiftState, QPointF)
{
    FBeforActiveItem = nullptr;
    if (auto *bar = qobject_cast<TZorvLinkDragButtonBar *>(Sender))
        FCurrentLnkDragBtn = bar->DragBtn();
    else
        FCurrentLnkDragBtn = qobject_cast<TZorvLinkDragButton *>(Sender);
    if (!FCurrentLnkDragBtn)
        return;
    HideLinkTargetIndicator();
    if (AButton != mbLeft || !FMainForm)
        return;
    // Each drag gets a fresh layer, so no item, slot or line is carried over from the last one.
    delete FLinkSniffer.data();
    FLinkSniffer = new TPageLinkSniffer(FMainForm);
    FLinkSniffer->setGeometry(FMainForm->rect());
    QPointer<TZorvLinkDragManager> self(this);
    FLinkSniffer->OnAnchorMove = [self](QObject *S, TShiftState Sh, QPointF P) {
        if (self)
            self->DoSnifferAnchorMove(S, Sh, P);
    };
    FLinkSniffer->OnStop = [self](QObject *S) {
        if (self)
            self->DoSnifferStop(S);
    };
    if (FProjectTree && FProjectTree->TreeControl()) {
        // Switched off again in DoSnifferStop.
        FProjectTree->SetLinkDragModes(true);
        FLinkSniffer->SetProjectTreeRect(TreeRectInForm());
    }
    // Start and end coincide until the first move, so no line shows yet. The layer covers the form
    // from its origin, so form coordinates serve as the layer's own.
    const QPointF start = HandleCentre();
    FLinkSniffer->SetStartPos(start);
    FLinkSniffer->SetAnchorPos(start);
    FLinkSniffer->show();
    FLinkSniffer->raise();
    FIsLinkDragging = true;
    // The Escape key, the preview and the scroll views stand still while a link is dragged.
    TAppRuntimeOptions::SetProperties(QStringLiteral("isLinkDraging"), true);
    if (OnLinkDragManagerStart)
        OnLinkDragManagerStart(this);
}

// Takes the line's start from where the handle stands now; the end stays at the pointer. Does
// nothing before the first press.
void TZorvLinkDragManager::UpdateStartPos()
{
    if (FLinkSniffer && FCurrentLnkDragBtn)
        FLinkSniffer->SetStartPos(HandleCentre());
}

void TZorvLinkDragManager::DoSnifferAnchorMove(QObject *, TShiftState, QPointF APos)
{
    TPageLinkSniffer *sn = FLinkSniffer;
    if (!sn || !FPageWorker)
        return;
    // Each move starts from no target. An early return below therefore leaves nothing active, and
    // a release at that point links to nothing.
    sn->ClearActiveItem();
    sn->SetActiveEnabled(false);
    // The tree goes before the page. Its rectangle does not tell whether the project panel is
    // shown, hence the separate flag.
    const bool inTree = FProjectPanelVisible && FProjectTree && TreeRectInForm().contains(APos);
    if (!inTree) {
        if (!FCurrentLnkDragBtn || !FCurrentLnkDragBtn->IsDragToComAllowed)
            return;
        // The links of stacked containers only go to pages.
        if (dynamic_cast<IStackCom *>(FSelCom.data()))
            return;
        if (FProjectDisplay)
            FProjectDisplay->CloseZoomer();
        // The form's point goes through the window, the coordinate space it shares with the work
        // area, to the scene where components are looked up.
        const QPointF scene = MapWorkPoint(FPageWorker, FMainForm->mapTo(FMainForm->window(), APos),
                                           TZorvCoordSpace::Window, TZorvCoordSpace::Scene);
        TZorvComponent *c = FindInteractiveTargetOf(FPageWorker->RootGroup(), FSelCom, scene);
        if (c) {
            sn->SetActiveCom(c);
            sn->SetActiveEnabled(true);
            sn->SetActiveRect(SceneRectToForm(c->mapRectToScene(c->LocalRect())));
            // Begin is called when the target changes, not on each move over the same one. The
            // panel left behind is ended first, unless the new target lies inside it.
            if (c != FBeforActiveItem) {
                if (IStackPanelLinkSniff *before = AsStackPanel(FBeforActiveItem); before && !Contains(FBeforActiveItem, c))
                    before->EndWhenSnifferLinkTarget();
                FBeforActiveItem = c;
                if (IStackPanelLinkSniff *now = AsStackPanel(c))
                    now->BeginWhenSnifferLinkTarget();
            }
        }
        // Called without a component too: the slot index still has to fall back to -1 and the
        // layer to be repainted.
        UpdateSniffIndex(APos);
        return;
    }
    if (!FCurrentLnkDragBtn || !FCurrentLnkDragBtn->IsDragToPageAllowed)
        return;
    // FProjectTree and its control exist here, since inTree needs the tree and a non-empty
    // rectangle.
    QWidget *tree = FProjectTree->TreeControl();
    TZorvAbstractNode *node = FProjectTree->NodeAt(MapWidgetPoint(FMainForm, tree, APos));
    if (!node) {
        if (FProjectDisplay)
            FProjectDisplay->CloseZoomer();
        return;
    }
    // The row under the pointer is marked for any node, but only a page becomes a target. A
    // release over another kind of node counts as no target.
    FProjectTree->SetMoveOverItem(node);
    if (auto *page = dynamic_cast<TZorvPage *>(node)) {
        sn->SetActiveNode(page);
        sn->SetActiveEnabled(true);
        if (FProjectDisplay)
            FProjectDisplay->DisplayThumbInZoomer(page, QRectF());
    }
}

// Splits a stack panel or content panel into slots and finds the one under the pointer. Needs a
// sniffer, which DoSnifferAnchorMove has checked.
void TZorvLinkDragManager::UpdateSniffIndex(QPointF APos)
{
    TPageLinkSniffer *sn = FLinkSniffer;
    sn->SetStackPanelSniffIndex(-1);
    TZorvComponent *c = sn->ActiveCom();
    QList<TPageLinkSniffer::TSlot> slotList;
    if (IStackPanelLinkSniff *stack = AsStackPanel(c)) {
        const QList<QRectF> rects = stack->ChildLaySniffRects();
        for (qsizetype k = 0; k < rects.size(); ++k) {
            const QRectF r = SceneRectToForm(c->mapRectToScene(rects[k]));
            // Labels count from 1, the index from 0: the slot labelled 3 has index 2.
            slotList.append({r, QString::number(k + 1)});
            // The first hit wins, so where rectangles overlap the lower index is taken. The
            // preview is asked for on each move inside the slot.
            if (sn->StackPanelSniffIndex() < 0 && r.contains(APos)) {
                sn->SetStackPanelSniffIndex(int(k));
                stack->PreviewWithLinkDrag(int(k));
            }
        }
        sn->SetSlots(slotList, false);
    } else if (IsContentPanelOrNull(c)) {
        // The children as a column of slotList at the panel's top-left, in screen pixels.
        const QPointF tl = SceneToForm(c->mapToScene(QPointF(0, 0)));
        // Leaves 10 px at the left and caps the column: a panel 150 px wide gives 140, one of 500
        // px gives 200.
        const double w = std::min(SceneRectToForm(c->mapRectToScene(c->LocalRect())).width() - 10, 200.0);
        // A content panel that is no group has no children to offer; its index stays -1 and a drop
        // on it is ignored.
        const QList<TZorvComponent *> children =
            dynamic_cast<TZorvGroupBase *>(c) ? static_cast<TZorvGroupBase *>(c)->Items() : QList<TZorvComponent *>();
        for (qsizetype k = 0; k < children.size(); ++k) {
            // Rows are 20 px high and 30 apart: the third (k = 2) starts 70 px below the panel's
            // top. In the 10 px gaps no slot is hit.
            const QRectF r(tl.x() + 10, tl.y() + 10 + 30 * k, w, 20);
            slotList.append({r, children[k]->Alias()});
            if (sn->StackPanelSniffIndex() < 0 && r.contains(APos))
                sn->SetStackPanelSniffIndex(int(k));
        }
        sn->SetSlots(slotList, true);
    }
    sn->update();
}

// Turns the item under the pointer at the end of the drag into an action, then winds the drag
// down.
void TZorvLinkDragManager::DoSnifferStop(QObject *)
{
    try {
        if (IStackPanelLinkSniff *before = AsStackPanel(FBeforActiveItem))
            before->EndWhenSnifferLinkTarget();
        FBeforActiveItem = nullptr;
        if (FProjectTree)
            FProjectTree->SetLinkDragModes(false);
        TPageLinkSniffer *sn = FLinkSniffer;
        if (sn && sn->ActiveCom()) {
            TZorvComponent *c = sn->ActiveCom();
            // A panel takes the drop only through one of its slots. Between slots nothing happens,
            // and the notice about a missing target does not appear either.
            const bool isPanel = AsStackPanel(c) || IsContentPanelOrNull(c);
            if (!isPanel || sn->StackPanelSniffIndex() != -1)
                SelectInteractiveTarget(c->ID());
        } else if (sn && sn->ActiveNode() && dynamic_cast<TZorvPage *>(sn->ActiveNode()) && FCurrentLnkDragBtn) {
            auto *page = static_cast<TZorvPage *>(sn->ActiveNode());
            UpdateComLink(page->ID(), page->Title());
        } else if (GetAppOption()->Worker()->IsDisplayBadLinkFrm) {
            // IsDisplayBadLinkFrm decides whether the notice comes up at all, and the value of
            // again after the box is stored back in it.
            bool again = true;
            TAlert::PromptAgain(TDialogButtonTypes{BtOk}, MessageTable[msgLinkNoTargetPage], again,
                                MessageTable[msgSetInteractionLinkHelper], TURLHelper::LinkHelpUrl);
            GetAppOption()->Worker()->IsDisplayBadLinkFrm = again;
        }
        // Works on the sniffer's active component, so it has to run before MouseUp clears that.
        StopStackPanelPreview();
    } catch (const std::exception &e) {
        WriteLog(QStringLiteral("Link drag end: %1").arg(QString::fromUtf8(e.what())));
    }
    // Outside the try, so that a logged exception does not leave the application in link-drag
    // mode, and the end callback still runs.
    FIsLinkDragging = false;
    TAppRuntimeOptions::SetProperties(QStringLiteral("isLinkDraging"), false);
    if (OnLinkDragManagerEnd)
        OnLinkDragManagerEnd(this);
}

void TZorvLinkDragManager::StopStackPanelPreview()
{
    if (FLinkSniffer)
        if (IStackPanelLinkSniff *stack = AsStackPanel(FLinkSniffer->ActiveCom()))
            stack->StopPreviewWithLinkDrag();
}

// Reads the slot index now and captures it by value, because the sniffer forgets its item as soon
// as the stop handler returns. For an ordinary component param stays empty and value invalid.
void TZorvLinkDragManager::SelectInteractiveTarget(const QString &ATargetID)
{
    TPageLinkSniffer *sn = FLinkSniffer;
    TZorvComponent *target = sn ? sn->ActiveCom() : nullptr;
    QString param;
    QVariant value;
    if (target && (AsStackPanel(target) || IsContentPanelOrNull(target))) {
        param = SelecedIndexParam;
        value = sn->StackPanelSniffIndex();
    }
    // Source and entry may be deleted before the timer fires; the tracked pointers then turn null
    // and the pick is dropped.
    QPointer<TZorvComponent> source(FSelCom);
    TTrackedPtr<TInteractiveEntry> entry(FCurrentLnkDragBtn ? FCurrentLnkDragBtn->Entry() : nullptr);
    QPointer<TZorvLinkDragManager> self(this);
    // The pick opens a dialog: it runs once the drop has been handled.
    QTimer::singleShot(0, this, [self, source, entry, ATargetID, param, value] {
        if (self && source && entry && self->OnInteractiveTargetSelect)
            self->OnInteractiveTargetSelect(self, source, entry, ATargetID, param, value);
    });
}

// Changes the link of the current handle in the component itself, then hands the old and the new
// link list to OnLinkPropertyChange. Without a component, a usable link or permission to edit,
// nothing changes.
void TZorvLinkDragManager::UpdateComLink(const QString &ANewTargetID, const QString &ANewTargetTitle)
{
    TZorvComponent *sel = FSelCom;
    TZorvLink *link = FCurrentLnkDragBtn ? FCurrentLnkDragBtn->Link() : nullptr;
    // The handle of a component read without links has none yet: its first use makes it.
    const bool makeLink = !link && FCurrentLnkDragBtn && sel && sel->Links().Count() == 0 && sel->IsSupportSetAsSource();
    // The link is changed in place before the change is handed on: the lock is asked first.
    if (!sel || (!link && !makeLink) || (FPageWorker && !FPageWorker->CheckCanEdit("changing a link")))
        return;
    const QList<TZorvComponent *> comList{sel};
    auto undo = std::make_unique<TUndoValueImpl>();
    undo->SetPropName(QStringLiteral("LinkContent"));
    // The undo value is the whole link list as XML, so it has to be read before the link is
    // touched.
    undo->AddValue(sel->GetLinkListXMLStr());
    // Made after the old list was taken, so one undo step takes the link away again.
    if (makeLink) {
        link = sel->____AddLink(QString(), nullptr);
        // Handle and bar hold the link separately and both have to learn of the new one, or Link()
        // would still be null in one of them.
        FCurrentLnkDragBtn->SetLink(link);
        if (auto *bar = qobject_cast<TZorvLinkDragButtonBar *>(FCurrentLnkDragBtn->parentWidget()))
            bar->SetLink(link);
    }
    link->SetTargetPageID(ANewTargetID);
    link->Title = ANewTargetTitle;
    // A stacked container passes the target page on to its children as well.
    if (auto *stack = dynamic_cast<IStackCom *>(sel))
        stack->SetLinktoChildren(ANewTargetID);
    // The receiver gets the list after the change, the link's index in it and whether the target
    // was emptied. The undo object stays owned here and is freed on return, so its pointer is
    // valid only during the call.
    if (OnLinkPropertyChange)
        OnLinkPropertyChange(comList, QStringLiteral("LinkContent"), sel->GetLinkListXMLStr(),
                             int(sel->Links().Items().indexOf(link)), ANewTargetID.isEmpty(), undo.get(), true);
}

// ---- link-target indicators -------------------------------------------------------

QList<TZorvLinkTargetIndicator *> TZorvLinkDragManager::Indicators() const
{
    // Entries whose widget is already gone are left out.
    QList<TZorvLinkTargetIndicator *> out;
    for (const QPointer<TZorvLinkTargetIndicator> &i : FIndicatorList)
        if (i)
            out.append(i.data());
    return out;
}

// The indicators are only hidden and stay in the list; the next ShowLinkTargetIndicator deletes
// them.
void TZorvLinkDragManager::HideLinkTargetIndicator()
{
    if (FProjectDisplay)
        FProjectDisplay->CloseZoomer();
    for (const QPointer<TZorvLinkTargetIndicator> &i : FIndicatorList)
        if (i)
            i->HideSelf();
}

// Builds the indicators anew for one trigger: at most one for the link's page in the project tree,
// and one for each target component the entry names.
void TZorvLinkDragManager::ShowLinkTargetIndicator(TZorvComponent *ASourceCom, const TTriggerRecord &ATrigger,
                                                   bool IsShowPageTarget, bool IsShowComTarget)
{
    if (!FPageWorker || !FMainForm)
        return;
    if (!GetAppOption()->Worker()->IsShowComInteractiveTargetFlag) {
        HideLinkTargetIndicator();
        return;
    }
    // A group in the worker's current group chain gets no indicators of its own, and those already
    // made stay as they are.
    if (auto *g = qobject_cast<TZorvGroup *>(ASourceCom); g && FPageWorker->GroupChainItems().contains(g))
        return;
    for (const QPointer<TZorvLinkTargetIndicator> &i : FIndicatorList)
        delete i.data();
    FIndicatorList.clear();
    FLinkTargetIndicatorLineMode = imShowNear;
    auto newIndicator = [this] {
        auto *ind = new TZorvLinkTargetIndicator(FMainForm);
        ind->SetLineMode(FLinkTargetIndicatorLineMode);
        FIndicatorList.append(ind);
        return ind;
    };
    QWidget *tree = FProjectTree ? FProjectTree->TreeControl() : nullptr;
    QPointF S;
    // With imShowNear, set above, the line starts at the tree's top-left corner, or at the origin
    // without a tree. Without a source it is the origin too.
    if (ASourceCom)
        S = FLinkTargetIndicatorLineMode == imShowNear ? (tree ? ToForm(tree, QPointF(0, 0)) : QPointF())
                                                       : SceneToForm(ASourceCom->mapToScene(QPointF(0, 0)));

    TZorvAbstractDocument *doc = FPageWorker->WorkerDocument();
    if (ATrigger.Link && IsShowPageTarget && GetAppOption()->IsLeftPanelVisible && tree && doc) {
        TZorvPage *P = doc->FindPageByID(ATrigger.Link->TargetPageID());
        TZorvAbstractNode *I = P;
        // Only a page whose row has a parent is pointed at; a top-level row gets no indicator.
        if (P && FProjectTree->HasItem(P) && FProjectTree->ParentItem(P)) {
            // The nearest row that is visible: climb out of collapsed folders.
            while (FProjectTree->ParentItem(I) && !FProjectTree->IsItemExpanded(FProjectTree->ParentItem(I)))
                I = FProjectTree->ParentItem(I);
            // A row in view gets the line at the middle of its left edge. One scrolled off the top
            // gets it at the tree's top-left corner, any other at the bottom-left corner.
            const TItemInVisualAreaMode m = FProjectTree->ItemInVisualArea(I);
            const QRectF itemRect = FProjectTree->ItemRect(I);
            QPointF E;
            if (m == amContain)
                E = ToForm(tree, itemRect.topLeft() + QPointF(0, itemRect.height() / 2));
            else if (m == amUpOver)
                E = ToForm(tree, QPointF(0, 0));
            else
                E = ToForm(tree, QPointF(0, tree->height()));
            const QRectF B(ToForm(tree, itemRect.topLeft()), itemRect.size());
            if (FProjectDisplay && ASourceCom)
                FProjectDisplay->DisplayThumbInZoomer(P, SceneRectToForm(ASourceCom->GetAbsoluteRect()));
            TZorvLinkTargetIndicator *ind = newIndicator();
            ind->SetLineStartPos(S);
            ind->SetLineEndPos(E);
            ind->SetTargetBound(B);
            ind->SetTargetIsPage(true);
            ind->SetTargetInTreeViewMode(m);
            ind->ShowSelf();
        }
    }

    if (ATrigger.Entry && IsShowComTarget && ASourceCom && ATrigger.Entry->Data()) {
        QWidget *vp = FPageWorker->viewport();
        const QRectF V(ToForm(vp, QPointF(0, 0)), QSizeF(vp->size()));
        const TInteractiveData *data = ATrigger.Entry->Data();
        for (int ev = 0; ev < data->EventItems.Count(); ++ev) {
            const TInteractiveEvent *event = data->EventItems.Items(ev);
            // An event counts through its first behaviour only, but each target of that behaviour
            // gets its own indicator.
            if (event->BehaviourItems.Count() == 0)
                continue;
            const TInteractiveBehaviour *behaviour = event->BehaviourItems.Items(0);
            for (int t = 0; t < behaviour->TargetItems.Count(); ++t) {
                const QString id = behaviour->TargetItems.Items(t)->TargetID;
                TZorvComponent *C = FPageWorker->RootGroup() ? FPageWorker->RootGroup()->GetComByID(id, true) : nullptr;
                // An ID that leads to no component under the root group is skipped before an
                // indicator is made.
                if (!C)
                    continue;
                TZorvLinkTargetIndicator *ind = newIndicator();
                ind->SetInteractiveCmdText(GetInteractiveCmdText(ASourceCom, C));
                // The line comes down onto the middle of the top edge: for a component 200 wide
                // from (100, -30) to (100, 0). These are component coordinates, so the line
                // follows the zoom.
                const double mid = std::nearbyint(C->Width() / 2.0);
                ind->SetLineStartPos(SceneToForm(C->mapToScene(QPointF(mid, -30))));
                ind->SetLineEndPos(SceneToForm(C->mapToScene(QPointF(mid, 0))));
                const QRectF R = SceneRectToForm(C->mapRectToScene(C->LocalRect()));
                // A component partly in view is enough. For one outside the viewport the indicator
                // is made and listed but stays hidden.
                if (V.contains(R) || V.intersects(R)) {
                    ind->SetTargetBound(R);
                    ind->SetTargetIsPage(false);
                    ind->ShowSelf();
                } else {
                    ind->HideSelf();
                }
            }
        }
    }
}

// ---- wiring ----------------------------------------------------------------------

void ConnectLinkDragManager(TZorvLinkDragManager &AManager, TZorvPageWorker &AWorker)
{
    AManager.SetPageWorker(&AWorker);
    // The bar list belongs to the worker and may outlive the manager, so its callback holds the
    // manager by a guarded pointer.
    QPointer<TZorvLinkDragManager> manager(&AManager);
    // Bars made before this is set are not hooked by it. The assignment replaces an earlier
    // handler of the same list.
    LinkBarList(AWorker).OnBarsCreated = [manager](TZorvComponent *ACom, const QList<TZorvLinkDragButtonBar *> &ABars) {
        if (manager)
            manager->HookButtonBar(ACom, ABars);
    };
    // Guards the other direction: the manager may outlive the worker, and its callbacks then do
    // nothing.
    QPointer<TZorvPageWorker> worker(&AWorker);
    // The manager already waited for the drop to be handled: the pick runs now.
    AManager.OnInteractiveTargetSelect = [worker](QObject *, TZorvComponent *ASource, TInteractiveEntry *AEntry,
                                                  const QString &AID, const QString &AParam, const QVariant &AValue) {
        if (!worker)
            return;
        try {
            TInteractiveTargetComSelector &selector = InteractiveTargetSelector();
            selector.SetPageWorker(worker);
            TInteractiveRecord rec;
            RunInteractiveTargetSelect(selector, ASource, AEntry, AID, AParam, AValue, rec);
        } catch (const std::exception &e) {
            // The pick runs from a timer, so an exception is logged here and does not escape into
            // the event loop.
            WriteLog(QStringLiteral("Interaction target: %1").arg(QString::fromUtf8(e.what())));
        }
    };
    AManager.OnLinkPropertyChange = [worker](const QList<TZorvComponent *> &AComs, const QString &APropName,
                                             const QVariant &AValue, int, bool, IUndoValue *AUndo, bool AUpdateSel) {
        // The undo value is passed straight on within UpdateComLink's call, while it is still
        // alive.
        if (worker)
            worker->AssignComPropValue(AComs, APropName, AValue, AUndo, AUpdateSel);
    };
}
