#pragma once

class TZorvComponent;
class TZorvPageWorker;
class TZorvRepeater;

/**
 * After the designer ended editing a repeater cell (or a group inside one):
 * the edited cell becomes the repeater's seed and every other cell takes its
 * layout (TZorvRepeater::ResetResetReset). Recorded as one undo step: the
 * cells' changed bounds, the cells the repeat added and the repeater's seed
 * before and after (so cells grown after an undo or redo look like the cells
 * shown). When no cell changed nothing is recorded and the seed stays as it
 * was. Answers the repeater, nil when AEditedGroup is not in a cell.
 */
TZorvRepeater *PropagateRepeaterCellEdit(TZorvPageWorker &AWorker, TZorvComponent *AEditedGroup);
