#include "UCanvasWriteBack.h"

#include "UZorvPageWorker.h"

#include <document/UZorvPages.h>

namespace {

// Kept on the worker: the page's change code (new with every mark as modified) when
// its document last held the canvas, and whether a change was announced since.
const char *const StoredCode = "zvStoredChangeCode";
const char *const Touched = "zvCanvasTouched";

} // namespace

bool IsCanvasEdited(const TZorvPageWorker &AWorker)
{
    TZorvPage *page = AWorker.CurrentPage();
    return page && (AWorker.property(Touched).toBool() || page->RandomCode() != AWorker.property(StoredCode).toString());
}

bool SavePageIfEdited(TZorvPageWorker &AWorker, bool AEndGroupEdit)
{
    if (!AWorker.CurrentPage() || AWorker.GetIsPreview())
        return false;
    // Ending a group edit may change the canvas (a master instance keeps its edit in its master).
    if (AEndGroupEdit)
        AWorker.EndEditAllGroup();
    return IsCanvasEdited(AWorker) && AWorker.SavePageComsData(AEndGroupEdit);
}

void NoteCanvasStored(TZorvPageWorker &AWorker)
{
    TZorvPage *page = AWorker.CurrentPage();
    AWorker.setProperty(StoredCode, page ? page->RandomCode() : QString());
    AWorker.setProperty(Touched, false);
}

void NoteCanvasTouched(TZorvPageWorker &AWorker)
{
    if (!AWorker.property(Touched).toBool())
        AWorker.setProperty(Touched, true);
}
