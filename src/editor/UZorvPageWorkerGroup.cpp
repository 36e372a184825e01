// Grouping and ungrouping on the page, and their undo step.

#include "UStoredUnits.h"
#include "UZorvGroupCmd.h"
#include "UZorvPageWorker.h"

#include <components/UZorvComFactory.h>
#include <foundation/HalvikError.h>
#include <foundation/HalvikLogger.h>

#include <algorithm>

namespace {

/** The group path of a group's children ("" for the page root's). */
QString ChildrenPath(TZorvGroup *AGroup)
{
    if (!AGroup || AGroup->IsRootGroup())
        return QString();
    const QString own = AGroup->GetGroupPathToRootGroup();
    return own.isEmpty() ? AGroup->ID() : own + QLatin1Char(',') + AGroup->ID();
}

} // namespace

// ---- grouping ----------------------------------------------------------------------------------

TZorvGroup *TZorvPageWorker::Group(bool IsAddUndo, const QString &ANewGroupID)
{
    return FActiveGroup ? GroupItem(FActiveGroup->SelItems(), IsAddUndo, ANewGroupID) : nullptr;
}

TZorvGroup *TZorvPageWorker::GroupItem(QList<TZorvComponent *> ASelItems, bool IsAddUndo, const QString &ANewGroupID)
{
    if (ASelItems.isEmpty())
        return nullptr;
    auto *P = qobject_cast<TZorvGroup *>(ASelItems.first()->ParentGroup());
    if (!P)
        return nullptr;
    if (IsAddUndo && !CheckCanEdit("grouping"))
        return nullptr;
    // Components of another parent cannot join this group: they are left where they are.
    ASelItems.removeIf([P](TZorvComponent *c) { return !c || c->ParentGroup() != P; });
    // A master instance or a popup container lives on the page itself only: a
    // group holding one would lose it on the next save and load.
    if (std::any_of(ASelItems.cbegin(), ASelItems.cend(), [](TZorvComponent *c) { return IsPageRootOnlyCom(c); }))
        return nullptr;
    std::sort(ASelItems.begin(), ASelItems.end(),
              [P](TZorvComponent *a, TZorvComponent *b) { return P->IndexOfItem(a) < P->IndexOfItem(b); });

    const QStringList orderBefore = P->ChildIDs();
    std::unique_ptr<TGroupCmd> cmd;
    if (IsAddUndo) {
        cmd = std::make_unique<TGroupCmd>(GtGroup, ChildrenPath(P), orderBefore);
        for (TZorvComponent *c : ASelItems)
            cmd->AddComponent(c, true);
    }

    const int m = P->IndexOfItem(ASelItems.last());
    TZorvComponent *above = m + 1 < P->ItemCount() ? P->Items()[m + 1] : nullptr;
    // The rectangle the selection covers, in the parent's coordinates.
    const QRectF frame = P->GetAvailableComsRect(ASelItems);

    for (TZorvComponent *c : ASelItems) {
        P->RemoveComToSelItems(c);
        P->RemoveItem(c);
    }
    P->NotificationComsRemove(ASelItems);

    auto *G = qobject_cast<TZorvGroup *>(GlobalFactory().CreateComponent(QStringLiteral("__group__"), P, -1));
    if (!G) {
        // Put everything back as it was: no group kind, no change.
        for (TZorvComponent *c : ASelItems)
            P->InsertItem(c, -1);
        P->ApplyChildOrder(orderBefore);
        WriteLog(QStringLiteral("TZorvPageWorker.GroupItem: the group kind is not registered."));
        return nullptr;
    }
    if (above)
        P->MoveItem(P->IndexOfItem(G), P->IndexOfItem(above));
    if (!ANewGroupID.isEmpty())
        G->_ResetID_(ANewGroupID);

    P->SetIsStopZOrdeChangedNotify(true);
    P->ResetComsZOrder();
    P->NotificationComsAdd({G});
    P->SetIsStopZOrdeChangedNotify(false);

    G->SetMinSize(QSizeF(1, 1));
    // The group and its children each are stored in whole units: placed from the
    // values a save keeps, the children are, after a load or after ungrouping,
    // where the page had them (a sum of two roundings is not the rounded sum).
    const QPointF at = StoredPoint(*G, frame.topLeft());
    G->SetPoisition(float(at.x()), float(at.y()));
    G->SetSize(frame.size());
    bool allComments = true;
    for (int k = 0; k < ASelItems.size(); ++k) {
        TZorvComponent *c = ASelItems[k];
        c->SetIsSelected(false);
        const QPointF inside = StoredPoint(*G, QPointF(c->X(), c->Y())) - at;
        c->SetPoisition(float(inside.x()), float(inside.y()));
        // Clicks on a former child now go to the group.
        c->SetHitTest(false);
        G->InsertItem(c, -1);
        c->SetZOrder(k);
        allComments = allComments && c->IsCommentCom();
    }
    G->SetIsCommentCom(allComments);
    for (TZorvComponent *c : ASelItems)
        RecordComLayoutRatios(c, 0, 0, G);
    P->SelOneItem(G);

    if (cmd) {
        cmd->SetGroupCom(G, true);
        cmd->SetOrderAfter(P->ChildIDs());
        try {
            FUndoManager->AddCommand(std::move(cmd));
        } catch (const std::exception &e) {
            WriteLog(QStringLiteral("TZorvPageWorker.GroupItem: %1").arg(QString::fromUtf8(e.what())));
        }
    }
    ContentChanged(CcContentPropChanged);
    return G;
}

// ---- ungrouping ----------------------------------------------------------------------------------

void TZorvPageWorker::UnGroup(bool IsAddUndo, bool IsSelComsAfterUnGroup, QList<TZorvComponent *> *ResultComList)
{
    if (!FActiveGroup || FActiveGroup->SelItems().size() != 1)
        return;
    if (auto *g = qobject_cast<TZorvGroup *>(FActiveGroup->SelItems().first()))
        UnGroupItem(g, IsAddUndo, IsSelComsAfterUnGroup, ResultComList);
}

bool TZorvPageWorker::IsCommentMarkSetOnGroup(const TZorvGroup *AGroup)
{
    if (!AGroup)
        return false;
    const QList<TZorvComponent *> &children = AGroup->Items();
    const bool made = !children.isEmpty() && std::all_of(children.cbegin(), children.cend(),
                                                         [](TZorvComponent *c) { return c->IsCommentCom(); });
    return AGroup->IsCommentCom() != made;
}

void TZorvPageWorker::UnGroupItem(TZorvGroup *AGroup, bool IsAddUndo, bool IsSelComsAfterUnGroup,
                                  QList<TZorvComponent *> *ResultComList, std::optional<bool> AGroupMarked)
{
    auto *P = AGroup ? qobject_cast<TZorvGroup *>(AGroup->ParentGroup()) : nullptr;
    if (!P)
        return;
    if (IsAddUndo && !CheckCanEdit("ungrouping"))
        return;
    // A group is a comment when all its children are. While it still says what
    // grouping made of its children, each keeps its own mark (a comment arrow
    // grouped with a button stays a comment); once the user marked the group
    // otherwise, that mark holds for every child.
    const bool groupMarked = AGroupMarked.value_or(IsCommentMarkSetOnGroup(AGroup));
    std::unique_ptr<TGroupCmd> cmd;
    if (IsAddUndo) {
        cmd = std::make_unique<TGroupCmd>(GtUnGroup, ChildrenPath(P), P->ChildIDs());
        cmd->SetGroupCom(AGroup, true);
        cmd->SetGroupMarked(groupMarked);
    }
    P->SelNone(false);
    const int at = P->IndexOfItem(AGroup);
    // From the values a save keeps, so a group read back from the page (or
    // re-created by undo) puts its children where this one does.
    const QPointF offset = StoredPosition(*AGroup);
    const QList<TZorvComponent *> children = AGroup->Items();
    QList<TZorvComponent *> moved;
    for (int i = int(children.size()) - 1; i >= 0; --i) {
        TZorvComponent *c = children[i];
        const QPointF onParent = StoredPoint(*AGroup, QPointF(c->X(), c->Y())) + offset;
        AGroup->RemoveComToSelItems(c);
        AGroup->RemoveItem(c);
        if (groupMarked)
            c->SetIsCommentCom(AGroup->IsCommentCom());
        c->SetPoisition(float(onParent.x()), float(onParent.y()));
        if (!c->Locked())
            c->SetHitTest(true);
        c->SetVisible(true);
        c->SetCanMove(true);
        // Every child goes in at the group's index, so they keep their order below it.
        P->InsertItem(c, at);
        if (IsSelComsAfterUnGroup)
            P->AddComToSelItems(c);
        moved.prepend(c);
    }
    if (ResultComList)
        ResultComList->append(moved);
    if (cmd)
        for (TZorvComponent *c : moved)
            cmd->AddComponent(c, false);
    P->NotificationComsAdd(moved);
    P->DeleteCom2(AGroup, false, false, true);
    P->ResetComsZOrder();
    P->NotificationComsZOrderChanged();
    P->SelCurrentItems();
    P->NotificationComsSelecteChanged();
    if (cmd) {
        try {
            FUndoManager->AddCommand(std::move(cmd));
        } catch (const std::exception &e) {
            WriteLog(QStringLiteral("TZorvPageWorker.UnGroupItem: %1").arg(QString::fromUtf8(e.what())));
        }
    }
    ContentChanged(CcContentPropChanged);
}

// ---- the undo step ----------------------------------------------------------------------------------

TGroupCmd::TGroupCmd(TGroupType AType, QString AParentPath, QStringList AOrderBefore)
    : FType(AType), FParentPath(std::move(AParentPath)), FOrderBefore(std::move(AOrderBefore))
{
}

void TGroupCmd::AddComponent(TZorvComponent *ACom, bool AWithSnapshot)
{
    if (!ACom)
        return;
    FComIDs << ACom->ID();
    if (AWithSnapshot)
        FComsXml += ComXmlBytes(ACom);
}

void TGroupCmd::SetGroupCom(TZorvComponent *AGroup, bool AWithSnapshot)
{
    if (!AGroup)
        return;
    FGroupID = AGroup->ID();
    if (AWithSnapshot)
        FGroupXml = ComXmlBytes(AGroup);
}

TZorvGroup *TGroupCmd::Parent() const
{
    auto *g = qobject_cast<TZorvGroup *>(PageWorker()->GetComByGroupIDPath(FParentPath, QString(), false));
    if (!g)
        throw EZvException(QStringLiteral("The group \"%1\" is no longer on the page.").arg(FParentPath));
    return g;
}

void TGroupCmd::Execute()
{
    if (FType == GtEditGroup || FType == GtUnEditGroup) {
        EnterOrLeaveGroup(*this, FParentPath, FGroupID, FType == GtUnEditGroup);
        return;
    }
    // Undo: the page as it was before the step, from the snapshots.
    TZorvGroup *P = Parent();
    const bool grouped = FType == GtGroup;
    const QStringList gone = grouped ? QStringList{FGroupID} : FComIDs;
    for (const QString &id : gone)
        if (TZorvComponent *c = P->GetComByID(id, false))
            P->DeleteCom2(c, false, false, false);
    // The elements as written: what the page stored that is not UTF-8 comes back as it was.
    const QByteArray xml = grouped ? FComsXml : FGroupXml;
    QList<TZorvComponent *> made;
    P->CreateComItemsByXMLBytes("<controls>" + xml + "</controls>", &made, QPointF(), zmForceEqual);
    P->ApplyChildOrder(FOrderBefore);
    P->SelNone(false);
    for (TZorvComponent *c : made)
        P->AddComToSelItems(c);
    P->SelCurrentItems();
    PageWorker()->ContentChanged(CcUndo);
}

void TGroupCmd::UnExecute()
{
    if (FType == GtEditGroup || FType == GtUnEditGroup) {
        EnterOrLeaveGroup(*this, FParentPath, FGroupID, FType == GtEditGroup);
        return;
    }
    // Redo: the same operation again, the group keeping its ID.
    TZorvGroup *P = Parent();
    TZorvPageWorker *w = PageWorker();
    if (FType == GtGroup && !FGroupXml.isEmpty()) {
        // The page is as it was before the grouping: the group as it was made then
        // takes its children's place, rather than a new one with new link and entry IDs.
        const QList<TZorvComponent *> made = ReplaceChildrenByXmlBytes(P, FComIDs, FGroupXml, FOrderAfter);
        P->SelNone(false);
        for (TZorvComponent *c : made)
            P->AddComToSelItems(c);
        P->SelCurrentItems();
        w->ContentChanged(CcUndo);
    } else if (FType == GtGroup) {
        QList<TZorvComponent *> coms;
        for (const QString &id : FComIDs)
            if (TZorvComponent *c = P->GetComByID(id, false))
                coms << c;
        w->GroupItem(coms, false, FGroupID);
    } else if (auto *g = qobject_cast<TZorvGroup *>(P->GetComByID(FGroupID, false)))
        w->UnGroupItem(g, false, false, nullptr, FGroupMarked);
}

QString TGroupCmd::ToString() const
{
    return QStringLiteral("TGroupCmd %1 %2: %3 [%4]")
        .arg(FType == GtGroup ? QStringLiteral("group") : QStringLiteral("ungroup"), FParentPath, FGroupID,
             FComIDs.join(','));
}
