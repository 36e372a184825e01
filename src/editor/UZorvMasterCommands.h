#pragma once

#include "UUndoCommands.h"

#include <QList>
#include <QString>
#include <QStringList>

class TZorvComponent;
class TZorvMaster;
class TZorvPageWorker;

/**
 * Master: the selection of the page worker's active group becomes a master
 * instance at the place of its topmost member, and a master page of the
 * project holds a copy of it. With @p ANewGroupID the instance takes that ID;
 * with @p AReuseMasterID naming an existing master page, that page is filled
 * again instead of adding another (redo and undo steps do so, so that stepping
 * back and forth leaves one master page). Nil without a selection.
 */
TZorvMaster *MasterSelection(TZorvPageWorker &AWorker, bool IsAddUndo, const QString &ANewGroupID = QString(),
                             const QString &AReuseMasterID = QString());

/** UnMaster: a single selected master instance dissolves into its children at
 *  its place; the master page stays in the project. */
void UnMasterSelection(TZorvPageWorker &AWorker, bool IsAddUndo, bool IsSelComsAfterUnMaster,
                       QList<TZorvComponent *> *AResultComList = nullptr);

/** The undo step of Master (GtMaster) and UnMaster (GtUnMaster). */
class TMasterCmd : public TPageCommandBase
{
public:
    enum TKind { GtMaster, GtUnMaster };
    TMasterCmd(TKind AKind, const QString &AGroupPath, const QString &AInstanceID, const QStringList &AChildIDs,
               const QString &AMasterPageID);
    int GetContentCount() const override { return 1; }
    void Execute() override;
    void UnExecute() override;
    QString ToString() const override;
    /** The IDs of every component inside the instance (GetAllChildComs's order) that later steps
     *  know them by; dissolving the instance in undo or redo gives them back. */
    void SetOutsideIDs(const QStringList &AIDs) { FOutsideIDs = AIDs; }
    /** The parent's child order before a master was made: undo puts it back
     *  (the selection need not have been one run of the z-order). */
    void SetOrderBefore(const QStringList &AIDs) { FOrderBefore = AIDs; }
    /** The instance as it was on the page (its own link and entry areas, its
     *  properties) and its parent's child order with it: making the master again
     *  in undo or redo gives back that very instance. */
    void SetInstance(const QByteArray &AXml, const QStringList &AOrderWith)
    {
        FInstanceXml = AXml;
        FOrderWith = AOrderWith;
    }

private:
    void DoMaster();
    void DoUnMaster();

    TKind FKind;
    QString FGroupPath, FInstanceID, FMasterPageID;
    QStringList FChildIDs, FOutsideIDs, FOrderBefore, FOrderWith;
    QByteArray FInstanceXml;
};
