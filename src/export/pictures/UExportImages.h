// The image export command: the page stored, the dialog, the job under its
// prompt, and the outcome told to the user.
#pragma once

#include <functional>

class QWidget;
class TProjectManager;
class TZorvPageWorker;
class TZorvCacheManager;

/**
 * Runs the image export of the open project over AParent. ACache: the cache the
 * pictures come from (the process's when null). Returns when the export has ended
 * or the dialog was cancelled. AOnDialog sees the dialog before it shows.
 */
void ExportPictures(QWidget *AParent, TZorvPageWorker *APageWorker, TProjectManager *AProjectManager,
                    TZorvCacheManager *ACache = nullptr, const std::function<void(QWidget *)> &AOnDialog = {});
