#pragma once

class TZorvPageWorker;
class TZorvRepeater;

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
