#pragma once

#include "UUndoCommands.h"

#include <QList>
#include <QString>

class TZorvGroup;

/**
 * What a panel container (content panel, image carousel, image slider) offers
 * the undo steps of its child panels: a layout refresh after panels came or
 * went. Container kinds that lay their panels out implement it.
 */
class IContentPanelRefresh
{
public:
    virtual ~IContentPanelRefresh() = default;
    virtual void Refresh() = 0;
};

/**
 * Child panels added to a panel container: undo deletes them, redo re-creates
 * them from their snapshots. The container is found by its ID anywhere on the
 * page, each panel by its ID inside the container, and each entry's group is
 * the ID of the panel's direct parent (the container or a group inside it).
 */
class TMultiPanelAddCmd : public TComponentCommandBase
{
public:
    explicit TMultiPanelAddCmd(QString AContainerID) : FParentGroupID(std::move(AContainerID)) {}
    void AddComponentXml(TZorvComponent *ACom, const QByteArray &AContent) override;
    void Execute() override { DeletePanels(); }
    void UnExecute() override { CreatePanels(); }
    QString ContainerID() const { return FParentGroupID; }

protected:
    TZorvGroup *Container() const;
    void DeletePanels();
    void CreatePanels();
    QString FParentGroupID;
};

/** Child panels deleted from a panel container: undo re-creates them, redo deletes them again. */
class TMultiPanelDelCmd : public TMultiPanelAddCmd
{
public:
    using TMultiPanelAddCmd::TMultiPanelAddCmd;
    void Execute() override { CreatePanels(); }
    void UnExecute() override { DeletePanels(); }
};

/** Recording helpers for the containers: one step for the panels (with
 *  snapshots) of AContainer; failures are logged and record nothing. */
void AddMultiPanelAddUndoCommand(TZorvPageWorker *AWorker, TZorvComponent *AContainer,
                                 const QList<TZorvComponent *> &APanels);
void AddMultiPanelDelUndoCommand(TZorvPageWorker *AWorker, TZorvComponent *AContainer,
                                 const QList<TZorvComponent *> &APanels);
