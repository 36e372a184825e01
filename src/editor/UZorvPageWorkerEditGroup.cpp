// Editing a group in place: entering, leaving, freezing what lies outside.

#include "UZorvGroupCmd.h"
#include "URepeaterCellEdit.h"
#include "UZorvMasterEdit.h"
#include "UZorvPageWorker.h"

#include <components/UZorvGroupExts.h>
#include <components/UZorvMaster.h>
#include <document/UZorvComXmlHelpers.h>
#include <foundation/HalvikError.h>
#include <foundation/HalvikLogger.h>
#include <foundation/UZorvaneOptions.h>

namespace {

void AddUndo(TUndoManager *AManager, std::unique_ptr<TCommandBase> ACmd, const char *AWhere)
{
    try {
        AManager->AddCommand(std::move(ACmd));
    } catch (const std::exception &e) {
        WriteLog(QStringLiteral("TZorvPageWorker.%1: %2").arg(QString::fromUtf8(AWhere), QString::fromUtf8(e.what())));
    }
}

/** The popup container that is @p ACom or holds it. Its editing is a view of it, not an
 *  edit: leaving it is a step (with the fit) only when something in it changed meanwhile. */
TZorvInvisualInteractiveCom *PopupContainerOf(TZorvComponent *ACom)
{
    for (TZorvComponent *c = ACom; c; c = c->ParentGroup())
        if (auto *popup = qobject_cast<TZorvInvisualInteractiveCom *>(c))
            return popup;
    return nullptr;
}

} // namespace

bool TZorvPageWorker::ActiveGroupIsInEdit() const
{
    return FActiveGroup && FActiveGroup != FRootGroup && FActiveGroup->IsEditing();
}

QList<TZorvGroup *> TZorvPageWorker::GroupChainItems() const
{
    QList<TZorvGroup *> out;
    for (const auto &g : FGroupChainItems)
        if (g)
            out << g.data();
    return out;
}

void TZorvPageWorker::RaiseGroupChainChange()
{
    if (OnGroupChainChange)
        OnGroupChainChange(this, GroupChainItems());
    Q_EMIT GroupChainChanged();
}

bool TZorvPageWorker::IsFrozen(const TZorvComponent *ACom) const
{
    for (const TFrozenCom &f : FFreezeComItems)
        if (f.Com == ACom)
            return true;
    return false;
}

namespace {

qreal FreezeOpacity(TFreezeState AState, qreal AOwn)
{
    switch (AState) {
    case FsInvisible:
        return 0;
    case FsLightVisible:
        return 0.5;
    default:
        return AOwn;
    }
}

} // namespace

void TZorvPageWorker::FreezeCom(TZorvComponent *ACom)
{
    if (!ACom || IsFrozen(ACom))
        return;
    FFreezeComItems.append(TFrozenCom{ACom, ACom->opacity()});
    ACom->SetHitTest(false);
    ACom->setOpacity(FreezeOpacity(FFreezeState, ACom->opacity()));
}

void TZorvPageWorker::SetFreezeState(TFreezeState AValue)
{
    FFreezeState = AValue;
    for (const TFrozenCom &f : FFreezeComItems)
        if (f.Com)
            f.Com->setOpacity(FreezeOpacity(AValue, f.Opacity));
}

void TZorvPageWorker::UnfreezeSiblings(TZorvGroup *AGroup)
{
    auto *P = qobject_cast<TZorvGroup *>(AGroup->ParentGroup());
    if (!P)
        return;
    for (TZorvComponent *c : P->Items()) {
        if (c == AGroup)
            continue;
        for (int i = int(FFreezeComItems.size()) - 1; i >= 0; --i) {
            if (FFreezeComItems[i].Com != c)
                continue;
            c->setOpacity(FFreezeComItems[i].Opacity);
            FFreezeComItems.removeAt(i);
        }
        // A locked sibling stays unclickable.
        c->SetHitTest(!c->Locked());
    }
}

void TZorvPageWorker::EditGroup(TZorvGroup *AGroup, bool IsAddUndo, TZorvGroup *AUnGroup)
{
    if (!AGroup || AGroup == FRootGroup || AGroup->EditMode() == emReadonly)
        return;
    // A master instance used by other pages is entered only when the user agrees (not asked
    // again while undo or redo steps in and out).
    bool canGoon = !IsAddUndo || ConfirmEditMaster(*this, AGroup);
    if (canGoon && OnBeforeEditGroup)
        OnBeforeEditGroup(this, AGroup, canGoon, IsAddUndo);
    if (!canGoon)
        return;
    FActiveGroup->SelNone(true);
    FActiveGroup->SetIsStopEditChangedNotify(true);
    if (IsInvisualInteractiveCom(FActiveGroup->TypeID()))
        FActiveGroup->SetIsStopEditChangedNotify(false);
    else if (FActiveGroup != FRootGroup)
        FActiveGroup->SetIsEditing(false);
    FActiveGroup = AGroup;
    AGroup->SetIsEditing(true);
    if (AGroup->ParentGroup() == FRootGroup)
        FGroupChainItems.clear();
    FGroupChainItems.append(AGroup);

    // Everything outside the chain, from the group's parent up to the page root, is frozen.
    for (auto *P = qobject_cast<TZorvGroup *>(AGroup->ParentGroup()); P;
         P = qobject_cast<TZorvGroup *>(P->ParentGroup())) {
        for (TZorvComponent *c : P->Items()) {
            auto *g = qobject_cast<TZorvGroup *>(c);
            if (!g || !FGroupChainItems.contains(QPointer<TZorvGroup>(g)))
                FreezeCom(c);
        }
        if (P == FRootGroup)
            break;
    }
    // Children stay in the group's coordinates (the scene keeps them where they are on the page);
    // they take the mouse unless locked.
    for (TZorvComponent *c : AGroup->Items())
        c->SetHitTest(!c->Locked());

    if (TZorvGroup *inner = AGroup->GetChildGroupIfIgnoreSelfEdit())
        EditGroup(inner, IsAddUndo, AUnGroup ? AUnGroup : AGroup);
    else if (IsAddUndo) {
        auto cmd = std::make_unique<TEditGroupCmd>(egtEditGroup, AUnGroup ? AUnGroup : AGroup, AGroup);
        // Undoing the entry leaves the inner group and the one it was entered through.
        if (AUnGroup && AUnGroup != AGroup) {
            cmd->KeepGeometry(AUnGroup);
            cmd->AppendGeometry(AGroup);
        } else
            cmd->KeepGeometry(AGroup);
        AddUndo(FUndoManager.get(), std::move(cmd), "EditGroup");
        // Opened by the designer, not by a step undone or redone (which enters as it
        // replays, with what that step made of the popup).
        if (TZorvInvisualInteractiveCom *popup = PopupContainerOf(AUnGroup ? AUnGroup : AGroup);
            popup && !FUndoManager->IsRunning())
            popup->NoteOpenedContent();
        if (!FUndoManager->IsRunning())
            NoteMasterEntered(AGroup);
    }
    FHitIndex.Dirty = true;
    RaiseGroupChainChange();
}

namespace {
/** The step of a group being left together with its parent, while the parent's
 *  own leave is recorded (nested calls on the editor's thread only). */
const TEditGroupCmd *LeftWithInner = nullptr;
} // namespace

void TZorvPageWorker::EndEditGroup(TZorvGroup *AGroup, bool IsAddUndo, TZorvGroup *AUnGroup)
{
    if (!AGroup || !AGroup->IsEditing() || FActiveGroup == FRootGroup || AGroup == FRootGroup) {
        RaiseGroupChainChange();
        return;
    }
    AGroup->SelNone(false);
    // Nothing in the popup container changed while it was open: it closes as it is,
    // unfitted, unmarked and with no step, and is written back as stored.
    TZorvInvisualInteractiveCom *popup = PopupContainerOf(AGroup);
    // So is a master instance left as it was entered: its master page is not written
    // back (which would mark every page using it) and it is not fitted to its children.
    const bool masterLooked = qobject_cast<TZorvMaster *>(AGroup) && !IsMasterEditedSinceEntered(AGroup);
    ForgetMasterEntered(AGroup);
    const bool viewOnly = (popup && popup->IsOpened() && !popup->IsEditedSinceOpened()) || masterLooked;
    // Taken before the group is fitted to its children, so undo can put it back.
    std::unique_ptr<TEditGroupCmd> cmd;
    if (IsAddUndo && !viewOnly) {
        cmd = std::make_unique<TEditGroupCmd>(egtEndEditGroup, AGroup, AUnGroup ? AUnGroup : AGroup);
        cmd->KeepGeometry(AGroup);
        // Left together with a group inside it that was just fitted: what that
        // group kept before its fit is put back after this group's own.
        if (LeftWithInner) {
            cmd->AppendKept(*LeftWithInner);
            LeftWithInner = nullptr;
        }
    }
    if (!viewOnly && AGroup->IsChildrenLayoutAutoSize() && AGroup->ItemCount() > 0) {
        // The group follows its children: it moves by their rectangle's offset and takes
        // its size, and they move back by the same amount, so nothing moves on the page.
        const QRectF R = AGroup->GetAvailableComsRect(AGroup->Items());
        const QSizeF minSize = AGroup->GetMinSize();
        AGroup->SetPoisition(float(AGroup->X() + R.left()), float(AGroup->Y() + R.top()));
        AGroup->SetSize(QSizeF(std::max(minSize.width(), R.width()), std::max(minSize.height(), R.height())));
        for (TZorvComponent *c : AGroup->Items()) {
            c->SetHitTest(false);
            c->SetPoisition(float(c->X() - R.left()), float(c->Y() - R.top()));
            c->SetIsSelected(false);
            RecordComLayoutRatios(c, 0, 0, AGroup);
        }
    } else {
        for (TZorvComponent *c : AGroup->Items()) {
            c->SetHitTest(false);
            c->SetIsSelected(false);
        }
    }
    if (cmd)
        cmd->KeepFit(AGroup);
    UnfreezeSiblings(AGroup);
    FGroupChainItems.removeAll(QPointer<TZorvGroup>(AGroup));
    AGroup->SetIsEditing(false);
    auto *parent = qobject_cast<TZorvGroup *>(AGroup->ParentGroup());
    FActiveGroup = parent ? parent : FRootGroup;
    if (!IsInvisualInteractiveCom(FActiveGroup->TypeID())) {
        FActiveGroup->SelOneItem(AGroup);
        if (FActiveGroup != FRootGroup)
            FActiveGroup->SetIsEditing(true);
    }
    FHitIndex.Dirty = true;
    RaiseGroupChainChange();
    if (AGroup->IsIgnoreParentGroupEdit() && FActiveGroup != FRootGroup) {
        // One step at the outer level, which also keeps this group's own geometry.
        LeftWithInner = cmd.get();
        EndEditGroup(FActiveGroup, IsAddUndo, AUnGroup ? AUnGroup : AGroup);
        LeftWithInner = nullptr;
        return;
    }
    if (cmd)
        AddUndo(FUndoManager.get(), std::move(cmd), "EndEditGroup");
    if (viewOnly)
        return;
    // An edited repeater cell is repeated in every other cell (its own step, after
    // the end of the edit, so undo takes it back first).
    if (IsAddUndo)
        PropagateRepeaterCellEdit(*this, AGroup);
    ContentChanged(CcContentPropChanged);
    bool canGoon = true;
    if (FWorkerStatus == WsClearingPage || FWorkerStatus == WsDestroy)
        return;
    if (OnAfterEndEditGroup)
        OnAfterEndEditGroup(this, AGroup, canGoon, IsAddUndo);
    // Last: writing a master back reloads the page, and AGroup with it.
    if (canGoon && IsAddUndo)
        UpdateMasterAfterEdit(*this, AGroup);
}

void TZorvPageWorker::BeforeComDeleted(TZorvComponent *ACom)
{
    // Editing state is not part of the history (a page switch ends it without a
    // step), so undo or redo can delete or dissolve the group being edited: it
    // and the edited groups inside it are left first, without steps of their own.
    auto inside = [ACom](const TZorvComponent *c) {
        for (; c; c = c->ParentGroup())
            if (c == ACom)
                return true;
        return false;
    };
    while (FActiveGroup && FActiveGroup != FRootGroup && inside(FActiveGroup)) {
        TZorvGroup *g = FActiveGroup;
        EndEditGroup(g, false);
        if (FActiveGroup == g) {
            // Not marked as edited: step out all the same.
            auto *parent = qobject_cast<TZorvGroup *>(g->ParentGroup());
            FGroupChainItems.removeAll(QPointer<TZorvGroup>(g));
            FActiveGroup = parent ? parent : FRootGroup;
        }
    }
}

void LeaveEditedGroupsUpTo(TZorvPageWorker &AWorker, TZorvGroup *AStop)
{
    auto holdsStop = [AStop](const TZorvComponent *AGroup) {
        for (const TZorvComponent *c = AStop; c; c = c->ParentGroup())
            if (c == AGroup)
                return true;
        return false;
    };
    while (AWorker.ActiveGroup() != AWorker.RootGroup() && !holdsStop(AWorker.ActiveGroup())) {
        TZorvGroup *g = AWorker.ActiveGroup();
        QList<std::pair<QPointer<TZorvComponent>, QRectF>> was{{g, QRectF(g->X(), g->Y(), g->Width(), g->Height())}};
        for (TZorvComponent *c : g->Items())
            was.append({c, QRectF(c->X(), c->Y(), c->Width(), c->Height())});
        AWorker.EndEditGroup(g, false);
        for (const auto &[c, r] : was)
            if (c) {
                c->SetPoisition(float(r.x()), float(r.y()));
                c->SetSize(r.size());
            }
        for (TZorvComponent *c : g->Items())
            AWorker.RecordComLayoutRatios(c, 0, 0, g);
        if (AWorker.ActiveGroup() == g)
            break;
    }
}

void TZorvPageWorker::EndEditAllGroup()
{
    while (ActiveGroupIsInEdit())
        EndEditGroup(FActiveGroup, true, nullptr);
}

// ---- the undo step ------------------------------------------------------------------------------

TEditGroupCmd::TEditGroupCmd(TEditGroupType AType, TZorvComponent *AGroup, TZorvComponent *AUnGroup)
    : FType(AType), FGroupPath(AGroup ? ComGroupPath(AGroup) : QString()), FGroupID(AGroup ? AGroup->ID() : QString())
{
    if (!AUnGroup)
        AUnGroup = AGroup;
    FUnGroupPath = AUnGroup ? ComGroupPath(AUnGroup) : QString();
    FUnGroupID = AUnGroup ? AUnGroup->ID() : QString();
}

void EnterOrLeaveGroup(const TPageCommandBase &ACmd, const QString &AGroupPath, const QString &AGroupID, bool AEnter)
{
    auto *g = qobject_cast<TZorvGroup *>(ACmd.FindCom(AGroupPath, AGroupID));
    if (!g)
        return;
    if (AEnter) {
        // Replayed while another group is edited than when it was recorded: that edit ends first.
        LeaveEditedGroupsUpTo(*ACmd.PageWorker(), qobject_cast<TZorvGroup *>(g->ParentGroup()));
        ACmd.PageWorker()->EditGroup(g, false);
    } else
        ACmd.PageWorker()->EndEditGroup(g, false);
}

void TEditGroupCmd::KeepGeometry(TZorvGroup *AGroup)
{
    FKept.clear();
    AppendGeometry(AGroup);
}

void TEditGroupCmd::AppendGeometry(TZorvGroup *AGroup)
{
    AddGeometry(FKept, AGroup);
}

void TEditGroupCmd::KeepFit(TZorvGroup *AGroup)
{
    AddGeometry(FKeptAfter, AGroup);
}

void TEditGroupCmd::AddGeometry(QList<TKeptRect> &AKept, TZorvGroup *AGroup)
{
    if (!AGroup)
        return;
    AKept.append({ComGroupPath(AGroup), AGroup->ID(), QRectF(AGroup->X(), AGroup->Y(), AGroup->Width(), AGroup->Height())});
    for (TZorvComponent *c : AGroup->Items())
        AKept.append({ComGroupPath(c), c->ID(), QRectF(c->X(), c->Y(), c->Width(), c->Height())});
}

void TEditGroupCmd::Execute()
{
    Apply(FType != egtEditGroup);
    // Leaving may have fitted the group to its children (and entering keeps the
    // fit of the leave taken back): the group and its children go back to where
    // they were while it was being edited.
    PutBack(FKept);
}

void TEditGroupCmd::UnExecute()
{
    Apply(FType == egtEditGroup);
    // A leave again: its fit as it was, also when the group was no longer being edited.
    if (FType == egtEndEditGroup)
        PutBack(FKeptAfter);
}

void TEditGroupCmd::PutBack(const QList<TKeptRect> &AKept)
{
    TZorvGroup *group = nullptr;
    for (qsizetype i = 0; i < AKept.size(); ++i) {
        TZorvComponent *c = FindCom(AKept[i].GroupPath, AKept[i].ControlID);
        if (!c)
            continue;
        if (i == 0) {
            group = qobject_cast<TZorvGroup *>(c);
            if (!group)
                return;
        }
        // A popup container opens into the page while edited and closes back to
        // its placeholder: entering or leaving it sets its bounds.
        if (IsInvisualInteractiveCom(c->TypeID()))
            continue;
        const QRectF &r = AKept[i].Rect;
        c->SetPoisition(float(r.x()), float(r.y()));
        c->SetSize(r.size());
    }
    if (group && !group->IsEditing())
        for (TZorvComponent *c : group->Items())
            PageWorker()->RecordComLayoutRatios(c, 0, 0, group);
}

void TEditGroupCmd::Apply(bool AEnter)
{
    if (AEnter)
        EnterOrLeaveGroup(*this, FGroupPath, FGroupID, true);
    else
        EnterOrLeaveGroup(*this, FUnGroupPath, FUnGroupID, false);
}

QString TEditGroupCmd::ToString() const
{
    return QStringLiteral("TEditGroupCmd %1 %2,%3 / %4,%5")
        .arg(FType == egtEditGroup ? QStringLiteral("enter") : QStringLiteral("leave"), FGroupPath, FGroupID,
             FUnGroupPath, FUnGroupID);
}
