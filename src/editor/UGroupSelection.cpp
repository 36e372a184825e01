/*
 * Selects, locks, hit-tests, reorders, snapshots and deletes the components of a group. The lock
 * and delete commands start from the page worker's active group and gather what belongs together
 * into one compound undo step. The hit searches only read the tree: DoFindTopInteractiveTargetCom
 * walks down from a group, and FindInteractiveTargetOf then climbs from the hit to a component
 * that accepts being a target. Snapshots paint the graphics items straight into an image, one
 * pixel per scene unit.
 */
#include "UGroupSelection.h"

#include "UUndo.h"
#include "UUndoCommands.h"
#include "UZorvPageWorker.h"
#include "UZorvSelectFrame.h"

#include <components/UZorvComFactory.h>
#include <components/UZorvGroup.h>
#include <document/UZorvCompositeComBase.h>
#include <document/UZorvPages.h>

#include <QGraphicsItem>
#include <QPainter>
#include <QStringList>
#include <QStyleOptionGraphicsItem>

#include <algorithm>

#include <cmath>

namespace {

bool IsInvisual(const TZorvComponent *ACom)
{
    return TZorvFactory::IsInvisualInteractiveCom(ACom->TypeID());
}

TZorvGroup *AsGroup(TZorvComponent *ACom)
{
    return qobject_cast<TZorvGroup *>(ACom);
}

/** Records one lock step per direction: components that became locked and those that became unlocked. */
void RecordLockToggle(TZorvPageWorker &AWorker, const QList<TZorvComponent *> &ALocked,
                      const QList<TZorvComponent *> &AUnlocked, bool ASizeLock)
{
    TUndoManager *U = AWorker.UndoManager();
    if (!U)
        return;
    auto Add = [&](const QList<TZorvComponent *> &AComs, TLockType AType) {
        // An empty list adds no command, so a selection that was wholly unlocked records the lock
        // command alone.
        if (AComs.isEmpty())
            return;
        auto Cmd = std::make_unique<TLockCmd>(AType, ASizeLock);
        for (TZorvComponent *C : AComs)
            Cmd->AddComponent(C, QString());
        U->AddCommand(std::move(Cmd));
    };
    // Both commands share one compound, so a toggle that locked two components and unlocked a
    // third is one step for the user.
    U->BeginCompound();
    Add(ALocked, LtLock);
    Add(AUnlocked, LtUnLock);
    U->EndCompound(true);
}

} // namespace

// ---- selection ---------------------------------------------------------------------

void SelAll(TZorvGroup *AGroup)
{
    if (!AGroup)
        return;
    // Children are added one by one below, so an earlier selection has to go first, or a locked
    // child could stay selected.
    AGroup->SelNone(true);
    const QList<TZorvComponent *> &Items = AGroup->Items();
    // The invisual test is dropped for a sole child, since a group holding just a popup would
    // otherwise have nothing to select.
    if (Items.size() == 1) {
        TZorvComponent *C = Items.first();
        if (!C->Locked() && C->CanEdited())
            AGroup->AddComToSelItems(C);
    } else {
        for (TZorvComponent *C : Items)
            if (!C->Locked() && C->CanEdited() && !IsInvisual(C))
                AGroup->AddComToSelItems(C);
    }
    AGroup->SelCurrentItems();
}

// ---- locks -------------------------------------------------------------------------

void LockComs(TZorvPageWorker &AWorker)
{
    TZorvGroup *G = AWorker.ActiveGroup();
    if (!G || G->SelItems().isEmpty() || !AWorker.CheckCanEdit("locking components"))
        return;
    const QList<TZorvComponent *> Sel = G->SelItems();
    QList<TZorvComponent *> Locked, Unlocked;
    for (TZorvComponent *C : Sel) {
        // Each component flips its own state, so a mixed selection stays mixed with the roles
        // swapped; the two lists keep apart which way each one went.
        const bool Lock = !C->Locked();
        C->SetIsLocked(Lock, true);
        (Lock ? Locked : Unlocked).append(C);
    }
    RecordLockToggle(AWorker, Locked, Unlocked, false);
    if (TZorvPage *P = AWorker.CurrentPage())
        P->SetIsModified(true);
}

void LockComsSizeSwitch(TZorvPageWorker &AWorker)
{
    TZorvGroup *G = AWorker.ActiveGroup();
    if (!G || G->SelItems().isEmpty() || !AWorker.CheckCanEdit("locking component sizes"))
        return;
    const QList<TZorvComponent *> Sel = G->SelItems();
    QList<TZorvComponent *> Locked, Unlocked;
    for (qsizetype I = Sel.size() - 1; I >= 0; --I) {
        TZorvComponent *C = Sel[I];
        const bool Lock = !C->SizeLocked();
        C->SetSizeLocked(Lock);
        (Lock ? Locked : Unlocked).append(C);
    }
    RecordLockToggle(AWorker, Locked, Unlocked, true);
    if (TZorvSelectFrame *F = AWorker.SelectFrame())
        F->update();
}

void UnLockCom(TZorvPageWorker &AWorker, TZorvComponent *ACom, bool IsAddUndo)
{
    // With IsAddUndo false neither the edit check nor the undo record takes place, and the unlock
    // is a bare change of state.
    if (!ACom || (IsAddUndo && !AWorker.CheckCanEdit("unlocking a component")))
        return;
    ACom->SetIsLocked(false, true);
    if (IsAddUndo)
        AddComsLockUndoCommand(&AWorker, {ACom}, LtUnLock);
}

void UnLockComSize(TZorvPageWorker &AWorker, TZorvComponent *ACom, bool IsAddUndo)
{
    if (!ACom || (IsAddUndo && !AWorker.CheckCanEdit("unlocking a component's size")))
        return;
    ACom->SetSizeLocked(false);
    if (IsAddUndo && AWorker.UndoManager()) {
        // The second argument marks the command as one for the size lock, as ASizeLock does in
        // RecordLockToggle.
        auto Cmd = std::make_unique<TLockCmd>(LtUnLock, true);
        Cmd->AddComponent(ACom, QString());
        AWorker.UndoManager()->AddCommand(std::move(Cmd));
    }
}

// ---- searches under a point ----------------------------------------------------------

TZorvComponent *GetTopZOrderCom(const TZorvGroup *AGroup, const QPointF &AScenePos, bool IsIgnoreLockedCom)
{
    if (!AGroup)
        return nullptr;
    TZorvComponent *Best = nullptr;
    for (TZorvComponent *C : AGroup->Items()) {
        if (IsIgnoreLockedCom && C->Locked())
            continue;
        // The point is mapped anew for each child, because the selectable area is tested in the
        // child's own coordinates.
        if (!C->ContainSelectionPoints(C->mapFromScene(AScenePos)))
            continue;
        if (!Best || C->ZOrder() > Best->ZOrder())
            Best = C;
    }
    return Best;
}

TZorvComponent *FindLockedComByPoint(const TZorvGroup *AGroup, const QPointF &APos, double AScale)
{
    if (!AGroup)
        return nullptr;
    // The view zooms the scene, so rectangles stay in page units here and the
    // arrows' screen margin is divided by the zoom.
    const QPointF P = AGroup->mapToScene(APos);
    // At zoom 2 the margin is 1.25 page units, which the view shows as 2.5 pixels. A zoom of zero
    // or less counts as 1, which also keeps the division valid.
    const double Margin = 2.5 / (AScale > 0 ? AScale : 1);
    TZorvComponent *Best = nullptr;
    for (TZorvComponent *C : AGroup->Items()) {
        if (!C->CanEdited())
            continue;
        // The test uses the rectangle built from the mapped origin and the plain width and height,
        // not the selectable area that GetTopZOrderCom asks for.
        QRectF R(C->mapToScene(QPointF(0, 0)), QSizeF(C->Width(), C->Height()));
        if (C->inherits("TZorvArrowBase"))
            R.adjust(-Margin, -Margin, Margin, Margin);
        if (R.contains(P) && (!Best || C->ZOrder() > Best->ZOrder()))
            Best = C;
    }
    // The lock is judged only after the topmost child is known: an unlocked component lying over a
    // locked one hides it, and the result is null.
    return Best && Best->Locked() ? Best : nullptr;
}

namespace {

bool ContainsCom(const TZorvGroupBase *AGroup, const TZorvComponent *ACom)
{
    // Climbs from the component's parent upwards, so nesting of any depth is found, a group does
    // not contain itself, and a null component is contained nowhere.
    for (TZorvGroupBase *P = ACom ? ACom->ParentGroup() : nullptr; P; P = P->ParentGroup())
        if (P == AGroup)
            return true;
    return false;
}

/** The IDs of ASelCom's parent group and every further ancestor. */
QStringList ComPathIDs(const TZorvComponent *ASelCom)
{
    QStringList IDs;
    for (TZorvGroupBase *P = ASelCom ? ASelCom->ParentGroup() : nullptr; P; P = P->ParentGroup())
        IDs << P->ID();
    return IDs;
}

bool CanFindChild(const TZorvGroupBase *AGroup, const TZorvComponent *ASelCom)
{
    // A group that is itself the source is not opened, so over its children the hit remains the
    // group.
    if (AGroup == ASelCom)
        return false;
    const auto *Parent = AGroup->ParentGroup();
    // Besides the groups around the source, a group directly inside a scroll view is open too, so
    // the search gets through to the scrolled content.
    if (ContainsCom(AGroup, ASelCom) || AGroup->TypeID() == QLatin1String("ScrollView") ||
        (Parent && Parent->TypeID() == QLatin1String("ScrollView")) || AGroup->TypeID() == QLatin1String("Panel"))
        return true;
    // Compares IDs where ContainsCom compares pointers, so a group with the same ID as one of the
    // source's ancestors is searched as well.
    return ComPathIDs(ASelCom).contains(AGroup->ID());
}

} // namespace

TZorvComponent *DoFindTopInteractiveTargetCom(TZorvGroupBase *AGroup, TZorvComponent *ASelCom, const QPointF &AScenePos)
{
    if (!AGroup)
        return nullptr;
    TZorvComponent *Result = nullptr;
    const QList<TZorvComponent *> &Items = AGroup->Items();
    // Runs from the last item to the first and stops at the first hit, so the order of the list
    // decides here and ZOrder is not consulted.
    for (qsizetype I = Items.size() - 1; I >= 0; --I) {
        TZorvComponent *C = Items[I];
        // A child not shown (a stacked panel's other layers) is not under the mouse.
        if (C->isVisible() && !C->inherits("TZorvBorder") && C->ContainSelectionPoints(C->mapFromScene(AScenePos))) {
            Result = C;
            break;
        }
        // An edited group around the source is kept as a fallback even when the point misses it.
        // The loop goes on, so a real hit on an earlier item still replaces it.
        TZorvGroup *G = AsGroup(C);
        if (G && G->IsEditing() && ContainsCom(G, ASelCom))
            Result = C;
    }
    // Any kind of group is searched further, composites included.
    if (auto *G = dynamic_cast<TZorvGroupBase *>(Result); G && CanFindChild(G, ASelCom))
        if (TZorvComponent *Inner = DoFindTopInteractiveTargetCom(G, ASelCom, AScenePos))
            Result = Inner;
    // With no child chosen, a group answers with itself if the point lies in its bounds. The root
    // gives null instead, and a null from a nested call leaves the caller with the group it had
    // already picked.
    if (!Result && !AGroup->IsRootGroup() && AGroup->mapRectToScene(AGroup->LocalRect()).contains(AScenePos))
        Result = AGroup;
    return Result;
}

TZorvComponent *FindInteractiveTargetOf(TZorvGroupBase *AGroup, TZorvComponent *ASource, const QPointF &AScenePos)
{
    if (!AGroup || !ASource)
        return nullptr;
    TZorvComponent *Result = DoFindTopInteractiveTargetCom(AGroup, ASource, AScenePos);
    // The climb can stop on the root group or run past the top to null; the test after the loop
    // turns the first case into null too.
    while (Result && !Result->IsSupportSetAsTarget())
        Result = Result->ParentGroup();
    if (auto *G = dynamic_cast<TZorvGroupBase *>(Result); G && G->IsRootGroup())
        return nullptr;
    if (Result) {
        // Filling means equal local rectangles: in a master of 100 by 40 a child of 100 by 40
        // hands over to the master, while one of 100 by 39 stays the target.
        TZorvGroupBase *P = Result->ParentGroup();
        if (P && P->inherits("TZorvMaster") && P->LocalRect() == Result->LocalRect())
            Result = P;
    }
    return Result;
}

TZorvComponent *FindTopInteractiveTargetCom(TZorvPageWorker &AWorker, TZorvGroup *AGroup, const QPointF &AScenePos)
{
    TZorvGroup *Active = AWorker.ActiveGroup();
    // The source comes from the active group while the search starts in AGroup, and the two need
    // not be the same; without a selection there is no source to search for.
    if (!Active || Active->SelItems().isEmpty())
        return nullptr;
    return FindInteractiveTargetOf(AGroup, Active->SelItems().first(), AScenePos);
}

// ---- size modes and z-order ------------------------------------------------------------

void ConfirmSizeModeAndMinSize(TZorvGroup *AGroup)
{
    if (!AGroup || !AGroup->IsChildrenLayoutAutoSize())
        return;
    // Holds back only SetSizeModes at the end. The minimum size is still set for masters and
    // composites that follow their children.
    const bool KeepsModes = AGroup->inherits("TZorvMaster") || dynamic_cast<ICompositeCom *>(AGroup) != nullptr;
    TComSizeModes Modes;
    double MW = 0, MH = 0;
    for (TZorvComponent *C : AGroup->Items()) {
        const TComSizeModes M = C->SizeModes();
        const QSizeF Min = C->GetMinSize();
        const bool Ho = M.Contains(SmHori), Ve = M.Contains(SmVert);
        if (Ho)
            Modes.Include(SmHori);
        if (Ve)
            Modes.Include(SmVert);
        // A child that resizes horizontally needs just its minimum width. Any other needs its
        // present width, raised to its minimum width if it resizes vertically. A fixed child 80.7
        // wide beside a horizontally resizable one with minimum 50 gives 80.7. The height works
        // the same way with the directions swapped.
        MW = std::max(MW, Ho ? Min.width() : std::max(double(C->Width()), Ve ? Min.width() : 0.0));
        MH = std::max(MH, Ve ? Min.height() : std::max(double(C->Height()), Ho ? Min.height() : 0.0));
    }
    if (!KeepsModes)
        AGroup->SetSizeModes(Modes);
    // Fractions are dropped, so 80.7 becomes 80. A group without children ends with a minimum of 0
    // by 0.
    AGroup->SetMinSize(QSizeF(std::trunc(MW), std::trunc(MH)));
}

void MoveComToZOrder(TZorvGroup *AGroup, TZorvComponent *ACom, int AToZOrder)
{
    if (!AGroup || !ACom || ACom->ParentGroup() != AGroup)
        return;
    // The step records the order the group ends with, popups back on top: redo gives
    // that order again, and a move that changes nothing is no step.
    const QStringList Before = AGroup->ChildIDs();
    ACom->DoChangeZOrder(AToZOrder, false);
    AGroup->SetInvisualComsBringtoFront();
    // Lifts any stop on z-order notifications before the explicit notification further down.
    AGroup->SetIsStopZOrdeChangedNotify(false);
    const QStringList After = AGroup->ChildIDs();
    IGroupWorker *W = AGroup->GroupWorker();
    if (W && Before != After)
        W->AddGroupOrderUndoCommand(AGroup, Before, After);
    // Sent even when the order came out the same; only the undo step depends on a difference.
    AGroup->NotificationComsZOrderChanged();
    if (W)
        W->GroupContentChanged(CcComProperyChanged);
}

// ---- snapshots -------------------------------------------------------------------------

QImage MakeScreenShotForSelComs(TZorvGroup *AGroup, IComSnapshotter &ASnapshotter)
{
    if (!AGroup || AGroup->SelItems().isEmpty())
        return QImage();
    // The list is copied before SelNone clears the selection, as the snapshotter still needs the
    // components.
    const QList<TZorvComponent *> Coms = AGroup->SelItems();
    AGroup->SelNone(true);
    return ASnapshotter.SnapshotControls(Coms);
}

// ---- deleting --------------------------------------------------------------------------

void DeleteSelComs(TZorvPageWorker &AWorker, bool IsAddUndo)
{
    TZorvGroup *G = AWorker.ActiveGroup();
    if (!G || G->SelItems().isEmpty() || !G->CanDeleteChildCom())
        return;
    TZorvRootGroup *Root = AWorker.RootGroup();
    const bool Dissolves = G != Root && !G->IsAllowEmpty();
    // With three children, selecting two leaves 1, so a group that may not be empty dissolves;
    // selecting one leaves 2, and a plain deletion is enough.
    const qsizetype Remaining = G->ItemCount() - G->SelItems().size();
    if (!Dissolves || Remaining > 1) {
        G->DeleteSelComs(IsAddUndo);
        return;
    }
    // The group dissolved for want of children is ungrouped with its comment mark judged from
    // the children it had: a mark that followed them leaves the last one its own.
    auto unGroupSelected = [&AWorker, IsAddUndo](TZorvGroup *AGroup, bool AMarked) {
        // Ungroups only if the group is the sole selection of whichever group is active once
        // editing has ended; otherwise it is left standing.
        TZorvGroup *A = AWorker.ActiveGroup();
        if (A && A->SelItems().size() == 1 && A->SelItems().first() == AGroup)
            AWorker.UnGroupItem(AGroup, IsAddUndo, true, nullptr, AMarked);
    };
    // Stays null when no undo is wanted, so the compound is opened and closed only for a recorded
    // deletion.
    TUndoManager *U = IsAddUndo ? AWorker.UndoManager() : nullptr;
    if (U)
        U->BeginCompound();
    try {
        if (Remaining == 0) {
            // The edited group itself goes; a parent left with one child dissolves in turn.
            AWorker.EndEditGroup(G, IsAddUndo);
            auto *P = qobject_cast<TZorvGroup *>(G->ParentGroup());
            if (P) {
                // Read before the deletion, while the parent still has all the children its mark
                // is judged from.
                const bool parentMarked = TZorvPageWorker::IsCommentMarkSetOnGroup(P);
                P->DeleteCom2(G, IsAddUndo, false, false);
                P->SelNone(true);
                // One level is enough: ungrouping the parent puts its last child in its place, so
                // the group above keeps its number of children.
                if (P != Root && !P->IsAllowEmpty() && P->ItemCount() == 1) {
                    AWorker.EndEditGroup(P, IsAddUndo);
                    unGroupSelected(P, parentMarked);
                }
            }
        } else {
            // One child stays: it goes to the parent and the group dissolves.
            const bool marked = TZorvPageWorker::IsCommentMarkSetOnGroup(G);
            G->DeleteSelComs(IsAddUndo);
            AWorker.EndEditGroup(G, IsAddUndo);
            unGroupSelected(G, marked);
            if (TZorvGroup *A = AWorker.ActiveGroup())
                A->SelNone(true);
        }
    } catch (...) {
        // Begin and end of the compound must pair up even when a step throws; the exception then
        // goes on to the caller.
        if (U)
            U->EndCompound(true);
        throw;
    }
    if (U)
        U->EndCompound(true);
    AWorker.ContentChanged(CcComDeleted);
}

// ---- the canvas's snapshotter ------------------------------------------------------------

namespace {

void PaintItemTree(QPainter &APainter, QGraphicsItem *AItem, const QTransform &AToImage)
{
    // A hidden item takes its whole subtree out of the picture.
    if (!AItem->isVisible())
        return;
    QList<QGraphicsItem *> Children = AItem->childItems();
    // The sort is stable, so siblings with equal z values keep the order of childItems.
    std::stable_sort(Children.begin(), Children.end(),
                     [](QGraphicsItem *A, QGraphicsItem *B) { return A->zValue() < B->zValue(); });
    // Children flagged to stack behind their parent must be painted before it, the others after
    // it, or the parent would cover the wrong ones.
    for (QGraphicsItem *C : Children)
        if (C->flags() & QGraphicsItem::ItemStacksBehindParent)
            PaintItemTree(APainter, C, AToImage);
    QStyleOptionGraphicsItem Option;
    // No view fills in the option here, so an item that limits its painting to the exposed
    // rectangle would otherwise draw nothing.
    Option.exposedRect = AItem->boundingRect();
    APainter.save();
    // Set outright instead of combined, because sceneTransform already includes the transforms of
    // the ancestors; the same holds for effectiveOpacity and their opacity.
    APainter.setTransform(AItem->sceneTransform() * AToImage);
    APainter.setOpacity(AItem->effectiveOpacity());
    AItem->paint(&APainter, &Option, nullptr);
    APainter.restore();
    for (QGraphicsItem *C : Children)
        if (!(C->flags() & QGraphicsItem::ItemStacksBehindParent))
            PaintItemTree(APainter, C, AToImage);
}

} // namespace

QImage TComSceneSnapshotter::SnapshotControls(const QList<TZorvComponent *> &AComs)
{
    QRectF All;
    for (TZorvComponent *C : AComs)
        All |= C->mapRectToScene(C->LocalRect());
    if (All.isEmpty())
        return QImage();
    // Rounds outwards so that partly covered edge pixels are kept: bounds from 10.4 to 20.2 become
    // the eleven pixel columns from 10 up to 21.
    const QRect Pixels = All.toAlignedRect();
    QImage Img(Pixels.size(), QImage::Format_ARGB32_Premultiplied);
    Img.fill(Qt::transparent);
    QPainter P(&Img);
    P.setRenderHint(QPainter::Antialiasing, true);
    // Moves the corner of the picture to pixel 0, 0: with a left edge of 10, scene position 10.4
    // is drawn at 0.4.
    const QTransform ToImage = QTransform::fromTranslate(-Pixels.left(), -Pixels.top());
    // In z-order, so overlapping components stack as on the canvas.
    QList<TZorvComponent *> Ordered = AComs;
    std::stable_sort(Ordered.begin(), Ordered.end(),
                     [](TZorvComponent *A, TZorvComponent *B) { return A->ZOrder() < B->ZOrder(); });
    for (TZorvComponent *C : Ordered)
        PaintItemTree(P, C, ToImage);
    return Img;
}
