#pragma once

// Whether the page on the canvas holds what its page's document does not. The
// preview starts from the document: a canvas nobody edited since it was built or
// written back is not written again (a write of an unchanged page would only
// rewrite, or mark, what a component does not write as stored).

class TZorvPageWorker;

/** Something on the canvas or on its page changed since the page's document last
 *  held what the canvas holds (the page built, or written back): an edit the editor
 *  announced, or the page marked modified. */
bool IsCanvasEdited(const TZorvPageWorker &AWorker);
/** SavePageComsData when the canvas is edited; else the page's document already
 *  holds the canvas and stays as it is (edited groups still end). */
bool SavePageIfEdited(TZorvPageWorker &AWorker, bool AEndGroupEdit);
/** The page's document holds what the canvas holds from now on. */
void NoteCanvasStored(TZorvPageWorker &AWorker);
/** The editor announced a change of the canvas. */
void NoteCanvasTouched(TZorvPageWorker &AWorker);
