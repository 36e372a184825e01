#pragma once

class TZorvComponent;
class TZorvPageWorker;
class TZorvRepeater;

/**
 * After the designer ended editing a repeater cell (or a group inside one):
 * the edited cell becomes the repeater's seed and every other cell takes its
 * layout (TZorvRepeater::ResetResetReset). Recorded as one undo step that
 * swaps the repeater as it was for the repeater as it is; nothing is recorded
 * when nothing changed. Answers the repeater, nil when AEditedGroup is not in
 * a cell.
 */
TZorvRepeater *PropagateRepeaterCellEdit(TZorvPageWorker &AWorker, TZorvComponent *AEditedGroup);
