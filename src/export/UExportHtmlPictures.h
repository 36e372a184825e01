// The pictures the browser player shows the pages with: one per page without the components
// it moves, shows, hides or switches itself, one per such component, and where they lie.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class TProjectManager;
class TZipFileEx;
class TZorvComponent;
class TZorvPageWorker;
struct TExportHtmlParams;

/** Writes "render/<page ID>.json", the page's picture and its entries' pictures for every page of
 *  the open project among APageIDs (others, such as master pages, have none). The editor shows
 *  each page in turn; raises EHalvikError when a page cannot be painted. */
void AddHtmlPictures(TZipFileEx &APackage, TZorvPageWorker &AWorker, TProjectManager *APM,
                     const QStringList &APageIDs, const TExportHtmlParams &AParams);
