// Selection, locks, hit searches, snapshots and deleting on a group of the
// page being edited: the operations the main window's commands run on the
// page worker's active group. Each change records one undo step.
#pragma once

#include <QImage>
#include <QList>
#include <QPointF>

class TZorvComponent;
class TZorvGroup;
class TZorvGroupBase;
class TZorvPageWorker;

/** Selects every child that may be edited and is not locked; with several
 *  children, popup containers and their kin are left out. */
void SelAll(TZorvGroup *AGroup);

/** Toggles the lock of every selected component of the active group (one step); marks the page modified. */
void LockComs(TZorvPageWorker &AWorker);
/** Toggles the size lock of every selected component of the active group (one step). */
void LockComsSizeSwitch(TZorvPageWorker &AWorker);
void UnLockCom(TZorvPageWorker &AWorker, TZorvComponent *ACom, bool IsAddUndo);
void UnLockComSize(TZorvPageWorker &AWorker, TZorvComponent *ACom, bool IsAddUndo);

/** The topmost child (greatest z-order, first on ties) whose selectable area
 *  holds the scene point; locked children are skipped when asked. */
TZorvComponent *GetTopZOrderCom(const TZorvGroup *AGroup, const QPointF &AScenePos, bool IsIgnoreLockedCom);
/** The topmost editable child under the point (group coordinates) when it is
 *  locked; nil when it is not locked or nothing is there. AScale is the zoom:
 *  arrows and lines take 2.5 screen pixels around them. */
TZorvComponent *FindLockedComByPoint(const TZorvGroup *AGroup, const QPointF &APos, double AScale);
/** The component a link from the active group's first selected child would
 *  aim at, at the scene point; nil when none may be a target. */
TZorvComponent *FindTopInteractiveTargetCom(TZorvPageWorker &AWorker, TZorvGroup *AGroup, const QPointF &AScenePos);
/**
 * The topmost component under a scene point, searched from AGroup down, that may
 * become a target of an interaction of ASource: groups are searched into where the
 * source lives (and scroll views and panels always), hidden children are passed
 * over, components that refuse to be targets hand over to their group, the page
 * root never is one, and a master instance stands for a child that fills it.
 * The one search both the link drag and the group's own query use.
 */
TZorvComponent *FindInteractiveTargetOf(TZorvGroupBase *AGroup, TZorvComponent *ASource, const QPointF &AScenePos);
TZorvComponent *DoFindTopInteractiveTargetCom(TZorvGroupBase *AGroup, TZorvComponent *ASelCom, const QPointF &AScenePos);

/** A group's resize directions and minimum size from its children (only for
 *  groups that follow their children; masters and composites keep theirs). */
void ConfirmSizeModeAndMinSize(TZorvGroup *AGroup);
/** Moves a child to a z-order (the outline tree's drag and drop), with undo. */
void MoveComToZOrder(TZorvGroup *AGroup, TZorvComponent *ACom, int AToZOrder);

/** Draws components into one picture; the snapshot service of the canvas. */
class IComSnapshotter
{
public:
    virtual ~IComSnapshotter() = default;
    virtual QImage SnapshotControls(const QList<TZorvComponent *> &AComs) = 0;
};
/** The canvas's snapshotter: the components themselves with their children, in
 *  z-order, without anything else of the canvas, on a transparent picture of their bounds. */
class TComSceneSnapshotter : public IComSnapshotter
{
public:
    QImage SnapshotControls(const QList<TZorvComponent *> &AComs) override;
};
/** Null with nothing selected; otherwise clears the selection (no frames in
 *  the picture) and returns the picture of the formerly selected components. */
QImage MakeScreenShotForSelComs(TZorvGroup *AGroup, IComSnapshotter &ASnapshotter);

/**
 * Deletes the active group's selection. Inside an edited group that may not
 * be empty, deleting every child deletes the group, and deleting all but one
 * dissolves it (the last child goes to the parent); either is one undo step.
 */
void DeleteSelComs(TZorvPageWorker &AWorker, bool IsAddUndo);
