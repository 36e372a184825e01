// The renderer side of the page snapshot cache: finds the open project's
// pages and paints them on the page editor.
#pragma once

#include "UZorvCache.h"

#include <QPointer>

class TProjectManager;
class TZorvPageWorker;

class TZorvCacheAdapter : public ICacheAdapter
{
public:
    /** Neither is owned. */
    TZorvCacheAdapter(TZorvPageWorker *APageWorker, TProjectManager *AProjectManager);

    TZorvPage *GetPage(const QString &APageID) override;
    std::unique_ptr<TZorvPageCache> SnapPageBitmap(const TZorvPageCacheQueryParameter &AQuery) override;
    QImage SnapComBitmap(TZorvComCache &AComCache) override;

private:
    /** The editor shows the page afterwards, or false. */
    bool ShowPage(const QString &APageID);
    QPointer<TZorvPageWorker> FPageWorker;
    TProjectManager *FProjectManager;
};
