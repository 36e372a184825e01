#pragma once

#include "UUndoCommands.h"

#include <foundation/UZorvEnums.h>

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <optional>

class TZorvGroup;

/**
 * Grouping (GtGroup) or ungrouping (GtUnGroup) on the page, or a group's edit
 * state inside a composite step (GtEditGroup: it was entered; GtUnEditGroup:
 * it was left; AParentPath is then the group's own path). Undo puts back
 * what was there from snapshots taken before the change (the grouped
 * components, or the dissolved group with its own properties) and the
 * parent's exact child order; redo runs the operation again, a grouping with
 * the group's former ID.
 */
class TGroupCmd : public TPageCommandBase
{
public:
    /** AParentPath: the group path of the parent's children ("" for the page root). */
    TGroupCmd(TGroupType AType, QString AParentPath, QStringList AOrderBefore);
    TGroupType GroupType() const { return FType; }
    /** A component the step names, with its snapshot when the undo re-creates it. */
    void AddComponent(TZorvComponent *ACom, bool AWithSnapshot);
    void SetGroupCom(TZorvComponent *AGroup, bool AWithSnapshot);
    /** A grouping's parent order just after it: with the new group's snapshot, redo
     *  puts back that very group (its links and entries keep their IDs). */
    void SetOrderAfter(QStringList AOrder) { FOrderAfter = std::move(AOrder); }
    /** An ungrouping's judgement of the group's comment mark (see UnGroupItem): redo gives the same. */
    void SetGroupMarked(bool AValue) { FGroupMarked = AValue; }
    QString GroupID() const { return FGroupID; }
    QStringList ComIDs() const { return FComIDs; }
    int GetContentCount() const override { return FGroupID.isEmpty() ? 0 : 1; }
    void Execute() override;
    void UnExecute() override;
    QString ToString() const override;

private:
    TZorvGroup *Parent() const;
    TGroupType FType;
    QString FParentPath;
    QStringList FOrderBefore, FOrderAfter;
    QStringList FComIDs;
    QByteArray FComsXml;
    QString FGroupID;
    QByteArray FGroupXml;
    std::optional<bool> FGroupMarked;
};

/**
 * Enters (AEnter) or leaves the group at AGroupPath|AGroupID on ACmd's page; a group
 * that is gone is skipped, as every step skips what it cannot find.
 */
void EnterOrLeaveGroup(const TPageCommandBase &ACmd, const QString &AGroupPath, const QString &AGroupID, bool AEnter);

/**
 * Leaves edited groups until the active group is AStop, one of the groups
 * holding it, or the page root,
 * for a step replayed while other groups are edited than when it was recorded
 * (the edit state is not part of the history). No group stays marked as edited
 * and no popup stays open over the page; as a leave without a step of its own
 * changes nothing on the page, what leaving fitted is put back.
 */
void LeaveEditedGroupsUpTo(TZorvPageWorker &AWorker, TZorvGroup *AStop);

enum TEditGroupType { egtEditGroup, egtEndEditGroup };

/**
 * Entering (egtEditGroup) or leaving (egtEndEditGroup) a group: undo does the
 * opposite. The group entered and the group left differ when one entry went
 * through nested groups at once: entering starts at the outermost, leaving at
 * the innermost, and each chains to the others.
 */
class TEditGroupCmd : public TPageCommandBase
{
public:
    /** AGroup: the group to enter; AUnGroup: the group to leave (AGroup when nil). */
    TEditGroupCmd(TEditGroupType AType, TZorvComponent *AGroup, TZorvComponent *AUnGroup);
    int GetContentCount() const override { return FGroupID.isEmpty() ? 0 : 1; }
    void Execute() override;
    void UnExecute() override;
    QString ToString() const override;
    /** Remembers where AGroup and its children are while it is being edited:
     *  leaving fits a group to its children, and undo puts back what was there. */
    void KeepGeometry(TZorvGroup *AGroup);
    /** Also remembers AGroup and its children, applied after what is kept already
     *  (a group entered or left together with the group it sits in). */
    void AppendGeometry(TZorvGroup *AGroup);
    /** Takes over what AInner kept, applied after this step's own (its fit
     *  below, applied before this step's own fit). */
    void AppendKept(const TEditGroupCmd &AInner)
    {
        FKept += AInner.FKept;
        FKeptAfter = AInner.FKeptAfter + FKeptAfter;
    }
    /** Remembers where a group just left and its children are after its fit:
     *  redoing the leave puts them there even when the group is not being
     *  edited by then (a page switch or another step ended its edit). */
    void KeepFit(TZorvGroup *AGroup);

private:
    struct TKeptRect
    {
        QString GroupPath, ControlID;
        QRectF Rect;
    };
    void Apply(bool AEnter);
    /** Adds AGroup's and its children's places to AKept. */
    static void AddGeometry(QList<TKeptRect> &AKept, TZorvGroup *AGroup);
    /** Puts AKept back (nothing when its first entry, the group, is not a group). */
    void PutBack(const QList<TKeptRect> &AKept);
    QList<TKeptRect> FKept, FKeptAfter;
    TEditGroupType FType;
    QString FGroupPath, FGroupID;
    QString FUnGroupPath, FUnGroupID;
};
