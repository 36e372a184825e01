#pragma once

class TZorvPageWorker;
class TZorvRepeater;
class TZorvComponent;
class TZorvPopupPanel;

/**
 * Turns the active group's selection into a repeater seeded with it. A single
 * selected group is the seed as it is; other selections are grouped first.
 * The whole replacement (selection out, repeater in) is recorded as ONE undo step, so undo brings the group back in
 * one go and redo makes the repeater again from its saved cells.
 * Answers nil when nothing is selected.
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

/**
 * Replaces AComponent by a picture of it. One link: a single "Image" taking
 * the link and the first interaction entry. Otherwise a group of the image
 * and one "HotSpot" per link with an area, each taking that link and entry.
 * The result keeps the component's ID (interactions aimed at it go on
 * working), bounds, drawing order and visibility. Recorded as one undo step,
 * added even when a part fails.
 */
TZorvComponent *TransformToImage(TZorvPageWorker &AWorker, TZorvComponent *AComponent);
/** For a group asks first (through TAlert) since its inner links and
 *  interactions are lost; any answer but Yes leaves the page as it is and
 *  answers nil. */
TZorvComponent *TransToImage(TZorvPageWorker &AWorker, TZorvComponent *AComponent);
