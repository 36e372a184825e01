/*
 * Decides whether the canvas needs writing back by combining a touched flag with a comparison of
 * the page's current code and the one noted at the last store. Both live in the worker's stored
 * state, which NoteCanvasStored resets.
 */
#include "UCanvasWriteBack.h"

#include "UZorvPageWorker.h"

#include <document/UZorvPages.h>

bool IsCanvasEdited(const TZorvPageWorker &AWorker)
{
    TZorvPage *page = AWorker.CurrentPage();
    const TZorvPageWorker::TCanvasStoredState &state = AWorker.CanvasStoredState();
    return page && (state.Touched || page->RandomCode() != state.ChangeCode);
}

bool SavePageIfEdited(TZorvPageWorker &AWorker, bool AEndGroupEdit)
{
    if (!AWorker.CurrentPage() || AWorker.GetIsPreview())
        return false;
    // Ending a group edit may change the canvas (a master instance keeps its edit in its master).
    if (AEndGroupEdit)
        AWorker.EndEditAllGroup();
    // Tested after the group edits have ended, so a change made by ending them is still saved.
    return IsCanvasEdited(AWorker) && AWorker.SavePageComsData(AEndGroupEdit);
}

void NoteCanvasStored(TZorvPageWorker &AWorker)
{
    TZorvPage *page = AWorker.CurrentPage();
    TZorvPageWorker::TCanvasStoredState &state = AWorker.CanvasStoredState();
    state.ChangeCode = page ? page->RandomCode() : QString();
    state.Touched = false;
}

void NoteCanvasTouched(TZorvPageWorker &AWorker)
{
    AWorker.CanvasStoredState().Touched = true;
}
