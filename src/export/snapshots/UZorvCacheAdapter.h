// The renderer side of the page snapshot cache: finds the open project's
// pages and paints them on the page editor.
#pragma once

#include "UZorvCache.h"

#include <QPointer>

#include <functional>

class TProjectManager;
class TZorvComponent;
class TZorvPageWorker;

/** Which components of a page get entries of their own (a picture each, left out of the page's
 *  picture) when a query asks for component data. */
using TComCacheSelector = std::function<bool(TZorvComponent *)>;
/** Installs the selector (the HTML export's); returns the one it replaces. Without one the
 *  top-level comment components get entries. */
TComCacheSelector SetComCacheSelector(TComCacheSelector ASelector);

/** Shows the page on the editor through the project tree when the project has one, so the tree
 *  follows, else straight on the editor (the shown page written first); whether it shows. */
bool OpenPageOnEditor(TZorvPageWorker &AWorker, TProjectManager *AProjectManager, TZorvPage *APage);

class TZorvCacheAdapter : public ICacheAdapter
{
public:
    /** Neither is owned. */
    TZorvCacheAdapter(TZorvPageWorker *APageWorker, TProjectManager *AProjectManager);

    TZorvPage *GetPage(const QString &APageID) override;
    std::unique_ptr<TZorvPageCache> SnapPageBitmap(const TZorvPageCacheQueryParameter &AQuery) override;
    QImage SnapComBitmap(TZorvComCache &AComCache) override;
    bool OpenPage(TZorvPage *APage) override;

private:
    /** The editor shows the page afterwards, or false. */
    bool ShowPage(const QString &APageID);
    /** Fills the entry's component entries: bounds relative to its picture (page units), z-order,
     *  links, remark, address, comment flags and a picture each. */
    void AddComEntries(TZorvPageCache &AEntry, const QList<TZorvComponent *> &ASelected, QPointF AOffset);
    QPointer<TZorvPageWorker> FPageWorker;
    TProjectManager *FProjectManager;
};
