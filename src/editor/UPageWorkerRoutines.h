#pragma once

#include <QString>

class TProjectManager;
class TZorvComponent;
class TZorvPage;
class TZorvPageWorker;
class TZorvPageWorkContainer;

/**
 * Routines the main window calls to keep the project in step with the
 * canvas: the link-source index of pages, the clean-up of links to a removed
 * page and the demo-project test.
 */

/** Indexes (IsAdd) or un-indexes @p ACom's page links in their target pages'
 *  link sources; a link whose target page no longer exists is cleared, unless
 *  @p AKeepMissing (a component an undo or redo builds again: the sweep after the step
 *  takes off what must go, and marks the page). */
void UpdateComLinkSources(TProjectManager *AManager, TZorvPage *APage, TZorvComponent *ACom, bool IsAdd,
                          bool AKeepMissing = false);

/** A page was removed: the worker notes it, and the canvas page's components lose their
 *  links to it (the next save rebuilds the page from them). The removed page itself is left alone. */
void ClearLinksToPage(TZorvPageWorker *AWorker, const QString &APageID);
/** The canvas page's components lose their links to pages removed since the project was
 *  opened and not back: a step undone or redone brings back the links it recorded, also
 *  those a page's removal took off since. A link stored to a page the project never held
 *  is left as it is (an older project's; the preview ignores it).
 *  Both mark the canvas page modified when a link went: no step holds that change. */
void ClearLinksToRemovedPages(TZorvPageWorker *AWorker);

/** The canvas page's size (the worker's content size, rounded) into its page
 *  document, a zero default page size from the worker's project parameters,
 *  then those parameters into the project. */
void SavePageWorkerSizeToDocument(TZorvPageWorker *AWorker, TProjectManager *AManager);

/** The container's guide lines (in order, page pixels) into the canvas page's
 *  document; an empty list when there are none. */
void SaveGuideLinesToPage(TZorvPageWorkContainer *AContainer);
/** The canvas page's stored guide lines into the container (a page without any
 *  keeps the container's lines), then the show option. */
void LoadGuideLinesFromPage(TZorvPageWorkContainer *AContainer);

/** Below 100 % zoom the container outlines the area components may be placed
 *  in; at 100 % and above it outlines nothing. */
void UpdateScrollAreaComAvailableArea(TZorvPageWorker *AWorker, TZorvPageWorkContainer *AContainer);

/** The two project IDs of the demo projects shipped with the program. */
inline constexpr const char *ZvDemoProjectIDs[] = {"4BB2B3FF-785D-4E7B-ABF9-4B71E218CB1C",
                                                     "ACBDE9CD-74B0-4614-AAAD-39065A04EE17"};

/** The open project is one of the shipped demos: a demo ID, the file inside
 *  the demo folder (canonical paths), and at most 40 pages. */
bool IsDemoProject(TProjectManager *AManager);
/** The same test on the project's ID, file and page count. */
bool IsDemoProjectFile(const QString &AProjectID, const QString &AFileName, int APageCount);

/** Has no effect; kept for the main window's closing sequence. */
inline void NotifyProjectClosing() {}
