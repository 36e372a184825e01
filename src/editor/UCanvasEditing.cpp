/*
 * Carries out the canvas actions behind the Return and F2 keys, double clicks, auto-scroll, hand
 * panning and the clean-up of interactions. The functions keep no state of their own: everything
 * is read from and written to the page worker passed in. Return and double click try text input
 * first and fall back to editing a group. Auto-scroll installs a step handler on the worker, which
 * runs until a later drag position asks for no direction or something else stops it.
 */
#include "UCanvasEditing.h"

#include "UCanvasKeys.h"
#include "UTextInput.h"
#include "UZorvPageWorker.h"
#include "UZorvSelectFrame.h"
#include "UZorvTopLayer.h"

#include <components/UZorvComInterface.h>
#include <components/UZorvGroup.h>
#include <controls/UAppCustomCursor.h>
#include <foundation/UZorvServices.h>

#include <QScrollBar>
#include <QSet>

#include <functional>

namespace {

TZorvComponent *SingleSelected(TZorvPageWorker &AWorker)
{
    TZorvGroup *G = AWorker.ActiveGroup();
    return G ? G->GetSelOneItem() : nullptr;
}

IComTextInputer *TextInputerOf(TZorvComponent *ACom)
{
    // Gives null both for a null component and for one that does not implement the interface, so
    // callers need just one test.
    return dynamic_cast<IComTextInputer *>(ACom);
}

bool OpenTextInputer(TZorvPageWorker &AWorker)
{
    ITextInputer *T = WorkerTextInputer(AWorker);
    return T && ShowTextInputer(AWorker, *T);
}

} // namespace

void EditGroupIfAllowed(TZorvPageWorker &AWorker, TZorvComponent *AGroup)
{
    auto *G = qobject_cast<TZorvGroup *>(AGroup);
    // The cast has already turned null and non-group components into null. The root group, a group
    // already being edited and a read-only one are left alone.
    if (!G || G->IsRootGroup() || G->IsEditing() || G->EditMode() == emReadonly)
        return;
    AWorker.EditGroup(G, true);
}

void ExecuteReturnKeyOnCom(TZorvPageWorker &AWorker, TZorvComponent *ACom)
{
    if (IComTextInputer *I = TextInputerOf(ACom); I && !I->IsIgnoreTextInput()) {
        OpenTextInputer(AWorker);
        return;
    }
    EditGroupIfAllowed(AWorker, ACom);
}

// Unlike the Return key, a double click opens the text input only if the component takes text at
// that very point; elsewhere on it the group editing is tried.
void DoComDoubleClicked(TZorvPageWorker &AWorker, TZorvComponent *ACom, QPointF ALocalPos)
{
    IComTextInputer *I = TextInputerOf(ACom);
    if (I && !I->IsIgnoreTextInput() && I->CanInputTextAt(float(ALocalPos.x()), float(ALocalPos.y()))) {
        OpenTextInputer(AWorker);
        return;
    }
    EditGroupIfAllowed(AWorker, ACom);
}

void ExecuteReturnKey(TZorvPageWorker &AWorker)
{
    TZorvComponent *C = SingleSelected(AWorker);
    // The component is asked first and can stop the default action by returning false.
    if (C && C->DoExecuteReturnKey())
        ExecuteReturnKeyOnCom(AWorker, C);
}

void ExecuteF2Key(TZorvPageWorker &AWorker)
{
    if (SingleSelected(AWorker))
        OpenTextInputer(AWorker);
}

void HideTextInputerWithPoint(TZorvPageWorker &AWorker, ITextInputer *AInputer, QPoint AFormPos)
{
    if (!AInputer || !AInputer->IsVisible())
        return;
    if (SingleSelected(AWorker)) {
        // With one component selected, only a press outside an input open over the canvas ends it,
        // and the text is committed. Without a single selection the input is closed and its text
        // discarded.
        if (!AInputer->IsOpenOverCanvas() || AInputer->ContainsFormPoint(AFormPos))
            return;
        HideTextInputer(AWorker, *AInputer, ticCommit);
    } else {
        HideTextInputer(AWorker, *AInputer, ticDiscard);
    }
}

// ---- auto-scroll and hand panning ------------------------------------------------------------

bool AutoScrollByDrag(TZorvPageWorker &AWorker, QPointF AScenePos)
{
    // Call this for each new drag position: it returns true while the position asks for scrolling
    // and stops a running scroll once it no longer does.
    TZorvSelectFrame *F = AWorker.SelectFrame();
    if (!F)
        return false;
    const TZorvPlatform P = AWorker.ProjectPlatform();
    // The view is the work scroll area: the frame in page coordinates, the mouse in the viewport's.
    const QRectF Frame(F->pos(), F->ControlSize());
    const QPointF Q = AWorker.mapFromScene(AScenePos);
    const TAutoScrollDirections D =
        CalcAutoScrollDirections(P == MtBlank, P == MtWeb, AWorker.ActiveGroupIsInEdit(), Frame,
                                 AWorker.GetContentSize(), Q, QSizeF(AWorker.viewport()->size()));
    if (!D.Any()) {
        if (AWorker.IsAutoScrolling())
            AWorker.StopAutoScroll();
        return false;
    }
    TZorvPageWorker *W = &AWorker;
    // The directions are copied into the handler and stay fixed between drag positions; the next
    // call replaces the handler with new ones. The frame is read afresh on each step, since the
    // steps themselves move it.
    AWorker.OnAutoScrollStep = [W, D](TZorvPageWorker *) {
        TZorvSelectFrame *Fr = W->SelectFrame();
        QRectF R(Fr->pos(), Fr->ControlSize());
        QPointF By;
        if (!AutoScrollTick(D, R, By))
            return;
        Fr->SetControlPosition(R.topLeft());
        Fr->update();
        // A positive step moves the content that way, so the view scrolls the other way.
        W->horizontalScrollBar()->setValue(W->horizontalScrollBar()->value() - int(By.x() * W->ScaleValue()));
        // Steps are in page units and scroll bars in view pixels, so a vertical step of 10 at
        // scale 2 lowers the value by 20. The cast drops any fraction.
        W->verticalScrollBar()->setValue(W->verticalScrollBar()->value() - int(By.y() * W->ScaleValue()));
    };
    AWorker.StartAutoScroll();
    return true;
}

bool IsDragging(const TZorvPageWorker &AWorker)
{
    return AWorker.dragMode() == QGraphicsView::ScrollHandDrag;
}

void SetIsDragging(TZorvPageWorker &AWorker, bool AValue)
{
    if (AValue == IsDragging(AWorker))
        return;
    const bool CanScroll = AWorker.horizontalScrollBar()->maximum() > AWorker.horizontalScrollBar()->minimum() ||
                           AWorker.verticalScrollBar()->maximum() > AWorker.verticalScrollBar()->minimum();
    // Only starting needs something to scroll; ending must still work if the content has shrunk to
    // fit in the meantime.
    if (AValue && !CanScroll)
        return;
    TZorvSelectFrame *F = AWorker.SelectFrame();
    // Switching either way is refused while the frame is being pressed, resized or cloned, because
    // a change of mode would cut the scene off from the rest of that gesture.
    if (F && (F->IsMouseDown() || F->Sizing() || F->Cloning()))
        return;
    if (TZorvTopLayer *L = AWorker.TopLayer(); L && L->IsSelecting())
        return;
    // While panning the view takes every press itself: the scene (components,
    // frame, marquee) sees no mouse at all.
    AWorker.setInteractive(!AValue);
    AWorker.setDragMode(AValue ? QGraphicsView::ScrollHandDrag : QGraphicsView::NoDrag);
    if (AValue) {
        TCustomCursor::SetCursor(QStringLiteral("cur_hand2"), 16, 16);
        const QPoint at = QCursor::pos();
        TCustomCursor::Show(at.x(), at.y());
    } else {
        TCustomCursor::Close();
        // Hand-drag mode puts its own cursor on the viewport; this removes what may be left of it.
        AWorker.viewport()->unsetCursor();
    }
}

// ---- interactions naming a deleted component ------------------------------------------------

void RemoveComInteractive(TZorvPageWorker &AWorker, TZorvComponent *ACom)
{
    TZorvRootGroup *Root = AWorker.RootGroup();
    if (!ACom || !Root)
        return;
    QStringList IDs;
    // For a group the components inside count too, so interactions aimed at them are dropped along
    // with those aimed at the group.
    if (auto *G = qobject_cast<TZorvGroup *>(ACom)) {
        QList<TZorvComponent *> Inner;
        G->GetAllChildComs(Inner);
        for (TZorvComponent *D : Inner)
            IDs << D->ID();
    }
    IDs << ACom->ID();
    // One walk of the page; each component drops every target naming one of the IDs but its own.
    QList<TZorvComponent *> All;
    Root->GetAllChildComs(All);
    // For a group G holding A and B the IDs are A, B and G: an outside component loses its targets
    // for all three, while A loses only those for B and G.
    for (TZorvComponent *C : All)
        for (const QString &ID : std::as_const(IDs))
            if (ID != C->ID())
                C->RemoveInteractiveTargetByID(ID);
}
