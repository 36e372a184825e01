// The HTML export command until its dialog exists: the folder asked, the remembered
// choices and the preview settings, the export under its overlay, the outcome told.
#pragma once

class QWidget;
class TProjectManager;
class TZorvPageWorker;
class TZorvCacheManager;
class TZorvExportHtmlResource;

/** Exports the open project as an HTML package into a folder the user chooses. ACache: where the
 *  pictures come from (the process's when null); AResource: the exporter (a new one when null). */
void ExportHtmlPackage(QWidget *AParent, TZorvPageWorker *APageWorker, TProjectManager *AProjectManager,
                       TZorvCacheManager *ACache = nullptr, TZorvExportHtmlResource *AResource = nullptr);
