// What the canvas does with Return, F2, a double click and a click outside
// the in-place text editor: type into the selected component or enter the
// selected group; auto-scrolling while a selection is dragged to the view's
// edge; hand panning of the view; and the page clean-ups before a delete.
#pragma once

#include <QPoint>
#include <QPointF>

class ITextInputer;
class TZorvComponent;
class TZorvPageWorker;

/** Enters AGroup (one undo step) unless it is the page root, already edited, read-only or no group. */
void EditGroupIfAllowed(TZorvPageWorker &AWorker, TZorvComponent *AGroup);
/** Return on the single selected component: type into it, else enter it when it is a group. */
void ExecuteReturnKeyOnCom(TZorvPageWorker &AWorker, TZorvComponent *ACom);
/** A double click on the single selected component at a point of its own:
 *  type into it where it takes text there, else enter it when it is a group. */
void DoComDoubleClicked(TZorvPageWorker &AWorker, TZorvComponent *ACom, QPointF ALocalPos);
/** Return with exactly one selected component that accepts it. */
void ExecuteReturnKey(TZorvPageWorker &AWorker);
/** F2 with exactly one selected component: the text editor. */
void ExecuteF2Key(TZorvPageWorker &AWorker);
/** A press on the work area at AFormPos (form coordinates) closes the open
 *  text editor: kept when the press is inside it; committed with a single
 *  selected component, discarded otherwise. */
void HideTextInputerWithPoint(TZorvPageWorker &AWorker, ITextInputer *AInputer, QPoint AFormPos);

/** Dragging the selection near the view's edge (AScenePos: the mouse) starts
 *  auto-scrolling; true while it scrolls. Leaving the edge zone stops it. */
bool AutoScrollByDrag(TZorvPageWorker &AWorker, QPointF AScenePos);
/** Hand panning of the view (Space + drag): the canvas's items stop taking the
 *  mouse meanwhile. Refused when the view cannot scroll or a drag is under way. */
void SetIsDragging(TZorvPageWorker &AWorker, bool AValue);
bool IsDragging(const TZorvPageWorker &AWorker);

/** Removes, in one walk of the page, every interaction target that names ACom
 *  or anything inside it (before ACom is deleted). */
void RemoveComInteractive(TZorvPageWorker &AWorker, TZorvComponent *ACom);
