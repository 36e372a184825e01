#pragma once

class TZorvPageWorker;
class TZorvRepeater;
class TZorvComponent;
class TZorvPopupPanel;

/**
 * Turns the active group's selection into a repeater seeded with it. A single
 * selected group is the seed as it is. The whole replacement (seed group out,
 * repeater in) is recorded as ONE undo step, so undo brings the group back in
 * one go and redo makes the repeater again from its saved cells.
 * Answers nil when nothing (or no single group) is selected.
 * Raises "Error. Repeater''s seed cannot create." when the seed cannot be built;
 * the page is left as it was then.
 */
TZorvRepeater *TransformToRepeater(TZorvPageWorker &AWorker);

/**
 * Moves AComponent (or, when nil, the active group's selection) into a new
 * "PopupPanel" in the root group: copies with new IDs go into the panel's
 * content, which takes their bounding rectangle, so they keep their places on
 * the page; the originals are deleted with undo and the panel's addition is a
 * second step. Undo therefore first removes the panel, then brings the
 * originals back. Nil when there is nothing to move.
 */
TZorvPopupPanel *TransformToPopupPanel(TZorvPageWorker &AWorker, TZorvComponent *AComponent);
/** The whole selection, with the active group's z-order notifications held meanwhile. */
TZorvPopupPanel *TransToPopupPanel(TZorvPageWorker &AWorker);
