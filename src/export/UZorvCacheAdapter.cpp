/*
 * Paints pages and single components for the snapshot cache by driving the live page editor. Both
 * snapshot methods first bring the wanted page into that editor through ShowPage, so taking a
 * picture can change which page is open, and nothing here switches back. A page picture is put
 * into a new cache entry and registered with the manager; a component picture is stored in the
 * entry it was asked for. Failures are answered with a null pointer or a null image.
 */
#include "UZorvCacheAdapter.h"

#include "UZorvPageworkerExportBitmapUtil.h"

#include <components/UZorvGroup.h>
#include <document/UZorvDocument.h>
#include <document/UZorvPages.h>
#include <document/UZorvProjectManager.h>
#include <editor/UZorvPageWorker.h>

#include <functional>

TZorvCacheAdapter::TZorvCacheAdapter(TZorvPageWorker *APageWorker, TProjectManager *AProjectManager)
    : FPageWorker(APageWorker), FProjectManager(AProjectManager)
{
}

TZorvPage *TZorvCacheAdapter::GetPage(const QString &APageID)
{
    if (!FProjectManager || !FProjectManager->Document())
        return nullptr;
    return FProjectManager->Document()->FindPageByID(APageID);
}

bool TZorvCacheAdapter::ShowPage(const QString &APageID)
{
    if (!FPageWorker)
        return false;
    // A page that is found also proves that the project manager is set, which is why Display() is
    // called below without another check.
    TZorvPage *page = GetPage(APageID);
    if (!page)
        return false;
    if (FPageWorker->CurrentPage() == page)
        return true;
    // Through the project tree, so the tree follows; the editor itself when the tree did not open it.
    if (IProjectDisplay *display = FProjectManager->Display())
        display->OpenPage(page);
    // Covers both a missing display and one that did not open the page. SavePageComsData has to
    // run for the page being left before LoadPage replaces it.
    if (FPageWorker->CurrentPage() != page) {
        if (FPageWorker->CurrentPage())
            FPageWorker->SavePageComsData(false);
        FPageWorker->LoadPage(page, false, false);
    }
    return FPageWorker->CurrentPage() == page;
}

std::unique_ptr<TZorvPageCache> TZorvCacheAdapter::SnapPageBitmap(const TZorvPageCacheQueryParameter &Q)
{
    try {
        if (!ShowPage(Q.FPageID))
            return nullptr;
        TZorvPageWorker &w = *FPageWorker;
        TExportOptions o;
        o.Scale = Q.FScale;
        o.SetIsTransparentBackground(Q.FTransparent);
        o.IsIncludeDeviceShell = !Q.FOnlyContent;
        o.IsIncludeBorderLine = Q.FIncludeBorder;
        o.IsIncludeOverBoundsComs = Q.FIncludeOverBoundsCom;
        o.IsIncludeOverBoundsCommentComs = Q.FIncludeOverBoundsCommentCom;
        o.IsIncludeCommentComs = Q.FIncludeComment;
        o.IsExportValidRect = Q.FIsEffectiveArea;
        o.Margin = Q.FMargin;
        o.UseType = UsOther;
        o.ShellOS = Q.FShellOS;
        o.ShellDrawMode = Q.FShellDrawMode;
        QImage picture;
        QPointF offset;
        double scale = Q.FScale;
        // Either flag alone selects the HTML renderer. Only that branch receives offset, so an
        // ordinary picture keeps the offset (0, 0).
        if (Q.FIsExportHtml || Q.FIncludeComData) {
            o.UseType = UsHtml;
            picture = TExportBitmapUtil::SnapBitmapWithExport(w, o, offset);
        } else
            picture = TExportBitmapUtil::SnapBitmapWithImg(w, o, scale);
        if (picture.isNull() || !Manager)
            return nullptr;
        std::unique_ptr<TZorvPageCache> e = Manager->CreatePageCache(w.CurrentPage());
        e->Assign(Q);
        e->FActualScale = scale;
        e->SetTitle(w.CurrentPage()->Title());
        e->SetBitmapOffset(offset);
        e->SetBitmap(picture);
        e->Update();
        // The manager gets a plain pointer, while ownership goes to the caller with the returned
        // unique_ptr.
        Manager->AddCache(e.get());
        return e;
    } catch (...) {
        return nullptr;
    }
}

QImage TZorvCacheAdapter::SnapComBitmap(TZorvComCache &AComCache)
{
    if (!AComCache.FPageCache || !ShowPage(AComCache.FPageCache->FPageID))
        return QImage();
    TZorvComponent *found = nullptr;
    // Searches depth first through nested groups. The test of found at the top of the loop stops
    // the outer levels once an inner one has succeeded.
    std::function<void(TZorvGroupBase *)> find = [&](TZorvGroupBase *g) {
        for (TZorvComponent *c : g->Items()) {
            if (found)
                return;
            if (c->ID() == AComCache.FComID) {
                found = c;
                return;
            }
            if (auto *cg = qobject_cast<TZorvGroupBase *>(c))
                find(cg);
        }
    };
    find(FPageWorker->RootGroup());
    if (!found)
        return QImage();
    const QImage img = TExportBitmapUtil::SnapBitmap(found, AComCache.FPageCache->FScale);
    AComCache.FBitmap = img;
    return img;
}
