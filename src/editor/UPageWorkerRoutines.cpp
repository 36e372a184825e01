/*
 * Carries state between the canvas and the project document: link sources, links to removed pages,
 * page size, project parameters and guide lines. The link clean-up walks the component tree of the
 * page on the canvas and marks that page modified when a link was taken off. The other routines
 * copy values one way and do nothing when the worker, container or page they need is absent.
 */
#include "UPageWorkerRoutines.h"

#include "UZorvPageWorker.h"
#include "UUndo.h"
#include "UZorvWorkArea.h"

#include <components/UZorvComBase.h>
#include <components/UZorvGroup.h>
#include <document/UDocumentParams.h>
#include <document/UZorvDocument.h>
#include <document/UZorvLinksData.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvPages.h>
#include <document/UZorvProjectManager.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UZorvDataDirs.h>
#include <foundation/UZorvaneOptions.h>

#include <QFileInfo>

#include <cmath>
#include <functional>

void UpdateComLinkSources(TProjectManager *AManager, TZorvPage *APage, TZorvComponent *ACom, bool IsAdd,
                          bool AKeepMissing)
{
    if (!AManager || !ACom || !AManager->Document() || !APage)
        return;
    TZorvDocument *doc = AManager->Document();
    for (TZorvLink *link : ACom->Links().Items()) {
        const QString target = link->TargetPageID();
        // A back command or a link without a target names no page whose index could hold it.
        if (target.isEmpty() || link->IsBackCommand())
            continue;
        TZorvPage *page = doc->FindPageByID(target);
        if (!page) {
            if (!AKeepMissing)
                link->Clear();
            continue;
        }
        // The key is the page and the component, not the link. Two links from one component to the
        // same page share it, so on removal the second may find the entry gone.
        const TZorvLinkSourceQueryParameter query{APage->ID(), ACom->ID()};
        TZorvComLinkSources &sources = page->LinkSources();
        if (IsAdd) {
            // Adding uses the entry without a null test, while removing goes through the Find call
            // and does nothing when there is no entry.
            TZorvComLinkSource *source = sources.GetComLinkSource(query);
            source->SetSourcePageID(APage->ID());
            source->SetComID(ACom->ID());
        } else if (TZorvComLinkSource *source = sources.FindComLinkSource(query)) {
            sources.RemoveComLinkSource(source);
        }
    }
}

namespace {

// Clears the targets for which AGone returns true, in this group and all groups nested in it, and
// tells whether any link was changed.
bool ClearLinksIn(TZorvGroupBase *AGroup, const std::function<bool(const QString &)> &AGone)
{
    bool cleared = false;
    for (TZorvComponent *c : AGroup->Items()) {
        if (c->IsSupportSetAsSource()) {
            for (TZorvLink *link : c->Links().Items())
                // Only the target goes, as the document takes it off a page not on the
                // canvas: the area stays the component's, as its next drawing fits it.
                if (!link->TargetPageID().isEmpty() && !link->IsBackCommand() && AGone(link->TargetPageID())) {
                    link->SetTargetPageID(QString());
                    cleared = true;
                }
        }
        // The recursive call must stand left of the ||. The other way round, a link cleared
        // earlier would short-circuit it and leave this nested group's links in place.
        if (auto *g = qobject_cast<TZorvGroupBase *>(c))
            cleared = ClearLinksIn(g, AGone) || cleared;
    }
    return cleared;
}

/** Links went off the canvas page outside its history: it is neither what a step
 *  recorded nor its saved state any more, and the next save must write it. */
void MarkClearedOutsideHistory(TZorvPageWorker *AWorker)
{
    TZorvAbstractNode *page = AWorker->UndoPageNode();
    if (!page)
        return;
    // The save point is dropped, so undoing or redoing to that point does not pass for the saved
    // state, which still has the links.
    if (AWorker->UndoManager())
        AWorker->UndoManager()->LoseSavePoint(page->ID());
    page->SetIsModified(true);
}

} // namespace

void ClearLinksToPage(TZorvPageWorker *AWorker, const QString &APageID)
{
    // Noted before the checks below, so the removal is on record even when no page is on the
    // canvas or the removed page is the one shown there.
    if (AWorker)
        AWorker->NoteRemovedPage(APageID);
    if (!AWorker || !AWorker->CurrentPage() || AWorker->CurrentPage()->ID() == APageID || !AWorker->RootGroup())
        return;
    if (ClearLinksIn(AWorker->RootGroup(), [&APageID](const QString &AID) { return AID == APageID; }))
        MarkClearedOutsideHistory(AWorker);
}

void ClearLinksToRemovedPages(TZorvPageWorker *AWorker)
{
    TZorvAbstractDocument *doc = AWorker ? AWorker->WorkerDocument() : nullptr;
    if (!doc || !AWorker->CurrentPage() || !AWorker->RootGroup())
        return;
    // Both tests are needed: a removed page that an undo brought back is found in the document
    // again and keeps its links, and an unknown page that was never removed is left alone.
    if (ClearLinksIn(AWorker->RootGroup(),
                     [AWorker, doc](const QString &AID) { return AWorker->IsRemovedPage(AID) && !doc->FindPageByID(AID); }))
        MarkClearedOutsideHistory(AWorker);
}

void SavePageWorkerSizeToDocument(TZorvPageWorker *AWorker, TProjectManager *AManager)
{
    if (!AWorker || !AManager || !AManager->Document() || !AWorker->CurrentPage())
        return;
    TZorvPageDocument *pageDoc = AWorker->CurrentPage()->PageDocument();
    if (!pageDoc)
        return;
    const QSizeF size = AWorker->GetContentSize();
    // Rounded and not cut off, so 374.6 is stored as 375.
    pageDoc->SetPageSize(QSize(int(std::nearbyint(size.width())), int(std::nearbyint(size.height()))));
    // Only fills a gap; a default size the page already has is not overwritten.
    if (pageDoc->DefaultPageSize().isEmpty())
        pageDoc->SetDefaultPageSize(AWorker->ProjectParams().FDefaultPageSize);
    AManager->Document()->ProjectParam().Params = AWorker->ProjectParams();
}

namespace {

// Null when the container, its worker, the current page or the page's document is absent, so
// callers need a single test.
TZorvPageDocument *CurrentPageDocument(TZorvPageWorkContainer *AContainer)
{
    TZorvPageWorker *w = AContainer ? AContainer->Worker() : nullptr;
    return w && w->CurrentPage() ? w->CurrentPage()->PageDocument() : nullptr;
}

} // namespace

void SaveGuideLinesToPage(TZorvPageWorkContainer *AContainer)
{
    if (TZorvPageDocument *doc = CurrentPageDocument(AContainer))
        doc->SetGuideLineValueList(AContainer->GuideLineValueList());
}

void LoadGuideLinesFromPage(TZorvPageWorkContainer *AContainer)
{
    TZorvPageDocument *doc = CurrentPageDocument(AContainer);
    if (!doc)
        return;
    if (const auto lines = doc->GuideLineValueList())
        AContainer->LoadGuideLines(*lines);
    // Set even when the page has no stored lines, since the option applies to whatever lines the
    // container shows.
    AContainer->SetIsShowGuideLines(GetAppOption()->Worker()->IsShowGuideLines);
}

// The empty rectangle at a scale of 1.0 and above also replaces an area set earlier at a lower
// zoom, so its outline does not linger.
void UpdateScrollAreaComAvailableArea(TZorvPageWorker *AWorker, TZorvPageWorkContainer *AContainer)
{
    if (!AWorker || !AContainer)
        return;
    // The container draws the area through the one scene-to-viewport mapping,
    // so it takes the area in page pixels and zooms it itself.
    AContainer->SetComAvailableArea(AWorker->ScaleValue() < 1.0 ? AWorker->GetComsAvailablePositionArea() : QRectF());
}

bool IsDemoProject(TProjectManager *AManager)
{
    if (!AManager || !AManager->Document())
        return false;
    return IsDemoProjectFile(AManager->Document()->ProjectParam().ID, AManager->FileName(),
                             AManager->Document()->GetAllPageCount());
}

bool IsDemoProjectFile(const QString &AProjectID, const QString &AFileName, int APageCount)
{
    bool known = false;
    // The ID is compared without regard to case, so one written in lower case matches too.
    for (const char *demo : ZvDemoProjectIDs)
        known = known || AProjectID.compare(QLatin1String(demo), Qt::CaseInsensitive) == 0;
    if (!known || AFileName.isEmpty())
        return false;
    // The file must lie in the demo folder itself, not merely name it somewhere in its path.
    const QString file = QFileInfo(AFileName).canonicalFilePath();
    // The canonical path has symbolic links and ".." resolved, so a file is judged by where it
    // really lies. It is empty for a file that does not exist.
    if (!IsPathInsideFolder(file, GetDemoDir()))
        return false;
    // The limit is inclusive: 40 pages pass, 41 do not.
    return APageCount <= 40;
}
