#include "UZorvMasterCommands.h"

#include "UStoredUnits.h"
#include "UUndoCommands.h"
#include "UZorvGroupCmd.h"
#include "UUserLibTransfer.h"
#include "UZorvPageWorkerClipboard.h"
#include "UZorvPageWorker.h"

#include <components/UZorvComFactory.h>
#include <components/UZorvGroup.h>
#include <components/UZorvMaster.h>
#include <document/UZorvAbstractDocument.h>
#include <document/UZorvPageDocument_new.h>
#include <foundation/HalvikError.h>
#include <foundation/UXmlNodeHelper.h>

#include <algorithm>

namespace {

/** Keeps the document's notifications suspended for a scope, also when it raises. */
struct TSuspendNotification
{
    TZorvAbstractDocument *Doc;
    explicit TSuspendNotification(TZorvAbstractDocument *ADoc) : Doc(ADoc)
    {
        if (Doc)
            Doc->SuspendNotification();
    }
    ~TSuspendNotification()
    {
        if (Doc)
            Doc->RestartNotification();
    }
};

/** Every component inside AGroup, in GetAllChildComs's order, the parts of a
 *  composite kind (an avatar's shape and icon) included: an instance built
 *  again gives them new IDs too, and links may name them. */
void CollectDescendants(const TZorvGroupBase *AGroup, QList<TZorvComponent *> &AList)
{
    for (TZorvComponent *c : AGroup->Items()) {
        if (const auto *g = qobject_cast<const TZorvGroupBase *>(c))
            CollectDescendants(g, AList);
        AList.append(c);
    }
}

QList<TZorvComponent *> Descendants(TZorvGroup *AGroup)
{
    QList<TZorvComponent *> result;
    CollectDescendants(AGroup, result);
    return result;
}

QStringList DescendantIDs(TZorvGroup *AGroup)
{
    QStringList ids;
    for (TZorvComponent *c : Descendants(AGroup))
        ids << c->ID();
    return ids;
}

} // namespace

TZorvMaster *MasterSelection(TZorvPageWorker &AWorker, bool IsAddUndo, const QString &ANewGroupID,
                             const QString &AReuseMasterID)
{
    TZorvGroup *a = AWorker.ActiveGroup();
    if (!a || a->SelItems().isEmpty() || (IsAddUndo && !AWorker.CheckCanEdit("making a master")))
        return nullptr;
    // An instance lives on the page itself only: inside a group or another
    // instance it would be dropped by the next save and load.
    if (!a->CanContainComType(QStringLiteral("Master")))
        return nullptr;
    // Nor around an instance or a popup container: the instance's children are
    // read into a group, which refuses them.
    for (TZorvComponent *c : a->SelItems())
        if (IsPageRootOnlyCom(c))
            return nullptr;
    QList<TZorvComponent *> sel = a->SelItems();
    const QStringList orderBefore = a->ChildIDs();
    std::sort(sel.begin(), sel.end(), [](TZorvComponent *x, TZorvComponent *y) { return x->ZOrder() < y->ZOrder(); });

    a->SetIsStopZOrdeChangedNotify(true);
    int m = 0;
    QRectF frame;
    for (TZorvComponent *c : sel)
    {
        m = std::max(m, c->ZOrder());
        frame = frame.isNull() ? c->GetValidBound() : frame.united(c->GetValidBound());
    }
    TZorvComponent *n = a->Items().value(m + 1, nullptr);

    auto *master = qobject_cast<TZorvMaster *>(GlobalFactory().CreateComponent(QStringLiteral("Master"), a, -2));
    if (!master)
        RaiseError(QStringLiteral("Master component is not registered."));
    a->SelNone(false);
    for (TZorvComponent *c : sel)
        a->RemoveItem(c);
    a->InsertItem(master, n ? a->IndexOfItem(n) : -1);
    if (!ANewGroupID.isEmpty())
        master->_ResetID_(ANewGroupID);
    a->ResetComsZOrder();

    master->SetMinSize(QSizeF(1, 1));
    // In whole units, as the page and the master page store them: the instance
    // read back (or re-created by undo) then holds its children where this one does.
    const QPointF at = StoredPoint(*master, frame.topLeft());
    master->SetPoisition(float(at.x()), float(at.y()));
    master->SetSize(frame.size());
    for (TZorvComponent *c : sel)
    {
        c->SetIsSelected(false);
        const QPointF inside = StoredPoint(*master, QPointF(c->X(), c->Y())) - at;
        c->SetPoisition(float(inside.x()), float(inside.y()));
        c->SetHitTest(false);
        master->InsertItem(c, -1);
    }
    master->ResetComsZOrder();
    master->doInitNewCom();
    a->NotificationComsRemove(sel);
    a->NotificationComsAdd({master});
    a->SetIsStopZOrdeChangedNotify(false);
    a->SelOneItem(master);

    // The master page: a copy of the instance's element.
    TZorvAbstractDocument *doc = AWorker.WorkerDocument();
    if (doc)
    {
        TSuspendNotification suspended(doc);
        TZorvMasterPage *page = AReuseMasterID.isEmpty() ? nullptr : doc->FindMasterByID(AReuseMasterID);
        if (!page)
            page = doc->AddMaster(QString());
        const QImage thumb = SnapComponentsBitmap({master}, true, 1.0);
        if (!thumb.isNull())
            page->SetThumb(thumb);
        master->SetMasterID(page->ID());
        page->MasterDocument()->LoadFromXml(XmlNodeStr(master->GetXmlNode()));
        page->SetIsModified(true);
    }
    if (IsAddUndo && AWorker.UndoManager())
    {
        QStringList ids;
        for (TZorvComponent *c : sel)
            ids << c->ID();
    {
        auto cmd = std::make_unique<TMasterCmd>(TMasterCmd::GtMaster, master->GetGroupPathToRootGroup(), master->ID(),
                                                ids, master->MasterID());
        cmd->SetOutsideIDs(DescendantIDs(master));
        cmd->SetOrderBefore(orderBefore);
        cmd->SetInstance(ComXmlBytes(master), a->ChildIDs());
        AWorker.UndoManager()->AddCommand(std::move(cmd));
    }
    }
    // An edit of the page like any other: leaving the page writes it back, and it is saved.
    AWorker.ContentChanged(CcContentPropChanged);
    return master;
}

void UnMasterSelection(TZorvPageWorker &AWorker, bool IsAddUndo, bool IsSelComsAfterUnMaster,
                       QList<TZorvComponent *> *AResultComList)
{
    TZorvGroup *a = AWorker.ActiveGroup();
    if (!a || a->SelItems().size() != 1 || (IsAddUndo && !AWorker.CheckCanEdit("dissolving a master")))
        return;
    auto *master = qobject_cast<TZorvMaster *>(a->SelItems().first());
    if (!master)
        return;
    const QString path = master->GetGroupPathToRootGroup(), id = master->ID(), masterID = master->MasterID();
    QStringList childIDs;
    for (TZorvComponent *c : master->Items())
        childIDs << c->ID();
    const QStringList outsideIDs = DescendantIDs(master);
    const QByteArray instanceXml = IsAddUndo ? ComXmlBytes(master) : QByteArray();
    const QStringList orderWith = a->ChildIDs();

    a->SetIsStopZOrdeChangedNotify(true);
    a->SelNone(false);
    const int at = a->IndexOfItem(master);
    QList<TZorvComponent *> moved;
    const QList<TZorvComponent *> children = master->Items();
    for (auto it = children.crbegin(); it != children.crend(); ++it)
    {
        TZorvComponent *c = *it;
        // From the stored values: an instance read from the page has only those.
        const QPointF onPage = StoredPosition(*c) + StoredPosition(*master);
        master->RemoveItem(c);
        c->SetPoisition(float(onPage.x()), float(onPage.y()));
        a->InsertItem(c, at);
        if (!c->Locked())
            c->SetHitTest(true);
        if (IsSelComsAfterUnMaster)
            a->AddComToSelItems(c);
        if (AResultComList)
            AResultComList->append(c);
        moved << c;
    }
    a->RemoveItem(master);
    a->NotificationComsRemove({master});
    a->NotificationComsAdd(moved);
    delete master;
    a->SetIsStopZOrdeChangedNotify(false);
    a->ResetComsZOrder();
    a->SelCurrentItems();
    if (IsAddUndo && AWorker.UndoManager())
    {
        auto cmd = std::make_unique<TMasterCmd>(TMasterCmd::GtUnMaster, path, id, childIDs, masterID);
        cmd->SetOutsideIDs(outsideIDs);
        cmd->SetInstance(instanceXml, orderWith);
        AWorker.UndoManager()->AddCommand(std::move(cmd));
    }
    AWorker.ContentChanged(CcContentPropChanged);
}

TMasterCmd::TMasterCmd(TKind AKind, const QString &AGroupPath, const QString &AInstanceID,
                       const QStringList &AChildIDs, const QString &AMasterPageID)
    : FKind(AKind), FGroupPath(AGroupPath), FInstanceID(AInstanceID), FMasterPageID(AMasterPageID),
      FChildIDs(AChildIDs)
{
}

void TMasterCmd::DoMaster()
{
    TZorvPageWorker *w = PageWorker();
    TZorvComponent *first = FChildIDs.isEmpty() ? nullptr : FindCom(FGroupPath, FChildIDs.first());
    auto *group = first ? dynamic_cast<TZorvGroup *>(first->ParentGroup()) : nullptr;
    if (!group)
        RaiseError(QStringLiteral("The components of the master step are gone."));
    // A step replayed while a group is edited (the edit state is not part of the history).
    LeaveEditedGroupsUpTo(*w, group);
    w->SetActiveGroup(group);
    group->SelNone(false);
    if (!FInstanceXml.isEmpty()) {
        // The instance that was there, with its own IDs and properties; its
        // children are read from its master page as on every load.
        const QList<TZorvComponent *> made = ReplaceChildrenByXmlBytes(group, FChildIDs, FInstanceXml, FOrderWith);
        if (!made.isEmpty())
            group->SelOneItem(made.first());
        return;
    }
    for (const QString &id : FChildIDs)
        if (TZorvComponent *c = FindCom(FGroupPath, id))
            group->AddComToSelItems(c);
    MasterSelection(*w, false, FInstanceID, FMasterPageID);
}

void TMasterCmd::DoUnMaster()
{
    TZorvPageWorker *w = PageWorker();
    TZorvComponent *m = FindCom(FGroupPath, FInstanceID);
    auto *group = m ? dynamic_cast<TZorvGroup *>(m->ParentGroup()) : nullptr;
    if (!group)
        RaiseError(QStringLiteral("The master instance of the step is gone."));
    // A step replayed while a group is edited (the edit state is not part of the history).
    LeaveEditedGroupsUpTo(*w, group);
    w->SetActiveGroup(group);
    group->SelNone(false);
    group->AddComToSelItems(m);
    // A page load gives an instance's components new IDs (each instance of a master
    // has its own); the steps around this one know them by the IDs they had outside.
    auto *instance = qobject_cast<TZorvGroup *>(m);
    const QList<TZorvComponent *> inside = instance ? Descendants(instance) : QList<TZorvComponent *>();
    UnMasterSelection(*w, false, false, nullptr);
    if (inside.size() == FOutsideIDs.size())
        for (qsizetype i = 0; i < inside.size(); ++i)
            inside[i]->_ResetID_(FOutsideIDs[i]);
    if (!FOrderBefore.isEmpty())
        group->ApplyChildOrder(FOrderBefore);
}

void TMasterCmd::Execute()
{
    if (FKind == GtMaster)
        DoUnMaster();
    else
        DoMaster();
}

void TMasterCmd::UnExecute()
{
    if (FKind == GtMaster)
        DoMaster();
    else
        DoUnMaster();
}

QString TMasterCmd::ToString() const
{
    return QStringLiteral("TMasterCmd %1: %2 (%3 children)")
        .arg(FKind == GtMaster ? QStringLiteral("GtMaster") : QStringLiteral("GtUnMaster"), FInstanceID)
        .arg(FChildIDs.size());
}

// ---- master children's interaction targets ----------------------------------------------------

void TZorvPageWorker::CacheAllMasterChildItems(const QList<TZorvComponent *> &AItems)
{
    for (TZorvComponent *c : AItems)
        FAllMasterChildItems.append(c);
}

void TZorvPageWorker::ClearMasterChildTargets()
{
    if (FAllMasterChildItems.isEmpty())
        return;
    QList<TZorvComponent *> alive;
    for (const QPointer<TZorvComponent> &c : std::as_const(FAllMasterChildItems))
        if (c)
            alive << c.data();
    FAllMasterChildItems.clear();
    ClearInvalidInteractiveTargets(*this, alive);
}
