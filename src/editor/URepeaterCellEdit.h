#pragma once

#include <functional>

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

/**
 * Runs AChange, a change of ARep's layout, and records what it changed as one
 * undo step as above (cells' bounds, cells added, the seed before and after).
 * When nothing changed, nothing is recorded and the seed is put back. The
 * caller checks that the page may be edited. The repeater's gap drag uses it.
 */
void RecordRepeaterLayoutChange(TZorvPageWorker &AWorker, TZorvRepeater *ARep, const std::function<void()> &AChange);
