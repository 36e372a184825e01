#pragma once

// The main window's commands that turn the selection into a popup panel, a
// repeater or an image (the transforms themselves: USelectionTransforms.h).
// Each does nothing without a page worker or while the team lock forbids
// editing the page, and reports a failure through TAlert instead of leaving
// it to the caller, so a command never breaks off the window's event loop.

#include <QList>

class TZorvComponent;
class TZorvPageWorker;
class TZorvPopupPanel;
class TZorvRepeater;

/** Whether every component of the list may become part of a popup panel
 *  (TZorvFactory::CanTranstlateToPopup); true for an empty list. */
bool CanTransComsToPopup(const QList<TZorvComponent *> &AComs);

/** "Convert to pop-up panel": the active group's selection becomes a popup
 *  panel when every selected component may; otherwise "Cannot convert current
 *  component to pop-up panel." is shown and nothing changes. */
TZorvPopupPanel *ExecTransToPopupPanel(TZorvPageWorker *AWorker);

/** "Convert to repeater": the selection becomes a repeater; a seed that cannot
 *  be made is reported with its message, the page left as it was. */
TZorvRepeater *ExecTransToRepeater(TZorvPageWorker *AWorker);

/** "Convert to image": the first selected component of the active group
 *  becomes an image (a group asks first); nothing when nothing is selected. */
TZorvComponent *ExecTransToImage(TZorvPageWorker *AWorker);
