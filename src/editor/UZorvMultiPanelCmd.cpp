/*
 * Undo and redo for child panels of a container, built on snapshots instead of live pointers.
 * Recording turns each panel into an entry holding its XML and its direct parent's ID, then hands
 * one command to the worker's undo manager. Replaying looks the container up again by ID, deletes
 * the panels or rebuilds them from the snapshots, refreshes the layout where the container
 * supports it, and selects the container. The add and delete commands share both replay paths and
 * differ only in which one undo runs.
 */
#include "UZorvMultiPanelCmd.h"

#include "UZorvPageWorker.h"

#include <components/UZorvGroup.h>
#include <foundation/HalvikLogger.h>

void TMultiPanelAddCmd::AddComponentXml(TZorvComponent *ACom, const QByteArray &AContent)
{
    // The count tells whether the base class took the panel; when it added no entry, there is no
    // group path to rewrite.
    if (!ACom)
        return;
    const int before = Count();
    TComponentCommandBase::AddComponentXml(ACom, AContent);
    if (Count() == before)
        return;
    // The entry just added is the last one with this ID (entries sort by z-order, equal ones keep their order).
    const QString parentID = ACom->ParentGroup() ? ACom->ParentGroup()->ID() : QString();
    // Replacing the full group path with the direct parent's ID is what lets CreatePanels compare
    // it with the container's ID or look it up inside the container.
    for (qsizetype i = FList.size() - 1; i >= 0; --i) {
        if (FList[i].ControlID == ACom->ID() && FList[i].GroupPath == ComGroupPath(ACom)) {
            FList[i].GroupPath = parentID;
            break;
        }
    }
}

TZorvGroup *TMultiPanelAddCmd::Container() const
{
    return qobject_cast<TZorvGroup *>(PageWorker()->RootGroup()->GetComByID(FParentGroupID, true));
}

void TMultiPanelAddCmd::DeletePanels()
{
    TZorvGroup *container = Container();
    if (!container)
        return;
    for (const TComEntry &e : std::as_const(FList)) {
        TZorvComponent *c = container->GetComByID(e.ControlID, true);
        // A panel no longer found under the container is passed over, and the remaining ones are
        // still deleted.
        if (!c)
            continue;
        if (auto *parent = qobject_cast<TZorvGroup *>(c->ParentGroup()))
            parent->DeleteCom2(c, false, false, false);
    }
    if (auto *panel = dynamic_cast<IContentPanelRefresh *>(container))
        panel->Refresh();
    if (auto *parent = qobject_cast<TZorvGroup *>(container->ParentGroup())) {
        parent->SelOneItem(container);
        PageWorker()->UpdateSelection(true);
    }
}

void TMultiPanelAddCmd::CreatePanels()
{
    TZorvGroup *container = Container();
    if (!container)
        return;
    for (const TComEntry &e : std::as_const(FList)) {
        // The container is compared first because the lookup searches inside it; other IDs name a
        // group nested in it.
        TZorvGroup *target = e.GroupPath == FParentGroupID
                                 ? container
                                 : qobject_cast<TZorvGroup *>(container->GetComByID(e.GroupPath, true));
        if (!target)
            continue;
        target->CreateComItemsByXMLBytes(DecompressUndoSnapshot(e.Source), nullptr, QPointF(0, 0), zmForceEqual);
    }
    if (auto *panel = dynamic_cast<IContentPanelRefresh *>(container))
        panel->Refresh();
    if (auto *parent = qobject_cast<TZorvGroup *>(container->ParentGroup()))
        parent->SelOneItem(container);
}

namespace {

template <typename TCmd>
void RecordPanels(TZorvPageWorker *AWorker, TZorvComponent *AContainer, const QList<TZorvComponent *> &APanels,
                  const char *AName)
{
    if (!AWorker || !AContainer || APanels.isEmpty())
        return;
    // An exception while the snapshots are taken drops the half-built command before it reaches
    // the undo manager, so no partial step is left.
    try {
        auto cmd = std::make_unique<TCmd>(AContainer->ID());
        for (TZorvComponent *c : APanels)
            cmd->AddComponentXml(c, ComXmlBytes(c));
        AWorker->UndoManager()->AddCommand(std::move(cmd));
    } catch (const std::exception &e) {
        WriteLog(QStringLiteral("%1: %2").arg(QString::fromUtf8(AName), QString::fromUtf8(e.what())));
    }
}

} // namespace

void AddMultiPanelAddUndoCommand(TZorvPageWorker *AWorker, TZorvComponent *AContainer,
                                 const QList<TZorvComponent *> &APanels)
{
    RecordPanels<TMultiPanelAddCmd>(AWorker, AContainer, APanels, "AddMultiPanelAddUndoCommand");
}

void AddMultiPanelDelUndoCommand(TZorvPageWorker *AWorker, TZorvComponent *AContainer,
                                 const QList<TZorvComponent *> &APanels)
{
    RecordPanels<TMultiPanelDelCmd>(AWorker, AContainer, APanels, "AddMultiPanelDelUndoCommand");
}
