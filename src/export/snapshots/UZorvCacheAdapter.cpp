/*
 * Answers snapshot requests by bringing the wanted page up on the page editor and painting it, or
 * one of its components, from there. A page request runs through ShowPage and the export painter
 * to an entry made by the manager, then adds an entry for each selected component whose ID can
 * name a file. Components with entries of their own are left out of the page's picture and of the
 * pictures of components above them, so one selected list serves both steps. The editor is shared
 * state: a request can leave another page showing than before. A request that cannot be met gives
 * a null pointer or a null image.
 */
#include "UZorvCacheAdapter.h"

#include "UZorvPageworkerExportBitmapUtil.h"

#include <components/UZorvGroup.h>
#include <document/UEnterpriseFileManager.h>
#include <document/UZorvDocument.h>
#include <document/UZorvPages.h>
#include <document/UZorvProjectManager.h>
#include <editor/UZorvPageWorker.h>

#include <functional>

namespace {

// One selector for the whole process, made on first use. It starts empty, and SelectComponents
// takes an empty one as the default rule.
TComCacheSelector &Selector()
{
    static TComCacheSelector s;
    return s;
}

// The walk starts at the parent, so a component does not count as its own descendant.
bool IsDescendant(const TZorvComponent *AChild, const TZorvComponent *AAncestor)
{
    for (const QGraphicsItem *i = AChild->parentItem(); i; i = i->parentItem())
        if (i == AAncestor)
            return true;
    return false;
}

/** The components the selector takes, depth first in list order. */
QList<TZorvComponent *> SelectComponents(TZorvGroupBase *ARoot)
{
    const TComCacheSelector select = Selector();
    QList<TZorvComponent *> out;
    if (!select) {
        for (TZorvComponent *c : ARoot->Items())
            if (c->IsCommentCom())
                out << c;
        return out;
    }
    // Taking a group does not end the descent: with group G and its child A both accepted, the
    // list holds G and then A. A std::function is used because the lambda calls itself.
    std::function<void(TZorvGroupBase *)> walk = [&](TZorvGroupBase *g) {
        for (TZorvComponent *c : g->Items()) {
            if (select(c))
                out << c;
            if (auto *cg = qobject_cast<TZorvGroupBase *>(c))
                walk(cg);
        }
    };
    walk(ARoot);
    return out;
}

/** The component's picture at the scale without the components below it that have pictures of
 *  their own; their visibility is given back. */
QImage SnapWithout(TZorvComponent *ACom, double AScale, const QList<TZorvComponent *> &AOwnPictures)
{
    // Only components visible at their turn are noted, so those already hidden stay so. With G and
    // its child A both listed, hiding G makes A report invisible; A is not noted and comes back
    // with G. The QPointer covers a component deleted while the picture is painted.
    QList<QPointer<TZorvComponent>> hidden;
    for (TZorvComponent *c : AOwnPictures)
        if (c != ACom && c->isVisible() && IsDescendant(c, ACom)) {
            c->setVisible(false);
            hidden << c;
        }
    QImage img = TExportBitmapUtil::SnapBitmap(ACom, AScale);
    for (const QPointer<TZorvComponent> &c : hidden)
        if (c)
            c->setVisible(true);
    return img;
}

/** A component hidden by design, painted as a command that shows it shows it. */
QImage SnapShown(TZorvComponent *ACom, double AScale, const QList<TZorvComponent *> &AOwnPictures)
{
    if (ACom->IsShow())
        return SnapWithout(ACom, AScale, AOwnPictures);
    ACom->SetIsShow(true);
    QImage img;
    try {
        img = SnapWithout(ACom, AScale, AOwnPictures);
    } catch (...) {
        // The flag belongs to the component and not to the picture, so the failing path has to put
        // it back too.
        ACom->SetIsShow(false);
        throw;
    }
    ACom->SetIsShow(false);
    return img;
}

} // namespace

TComCacheSelector SetComCacheSelector(TComCacheSelector ASelector)
{
    // The old selector is handed out whole, so a caller can install it again when its own work is
    // done.
    TComCacheSelector old = std::move(Selector());
    Selector() = std::move(ASelector);
    return old;
}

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
    return OpenPage(GetPage(APageID));
}

bool OpenPageOnEditor(TZorvPageWorker &AWorker, TProjectManager *AProjectManager, TZorvPage *APage)
{
    if (!APage)
        return false;
    if (AWorker.CurrentPage() == APage)
        return true;
    // Through the project tree, so the tree follows; the editor itself when the tree did not open it.
    if (IProjectDisplay *display = AProjectManager ? AProjectManager->Display() : nullptr)
        display->OpenPage(APage);
    if (AWorker.CurrentPage() != APage) {
        if (AWorker.CurrentPage())
            AWorker.SavePageComsData(false);
        AWorker.LoadPage(APage, false, false);
    }
    // Asked of the editor rather than assumed, since neither way of opening reports whether the
    // page came up.
    return AWorker.CurrentPage() == APage;
}

bool TZorvCacheAdapter::OpenPage(TZorvPage *page)
{
    // The editor is held by a QPointer: once it is destroyed this gives false instead of following
    // a dead pointer.
    return FPageWorker && OpenPageOnEditor(*FPageWorker, FProjectManager, page);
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
        // SnapBitmapWithImg lowers this when the picture would be too large; the other painter
        // leaves it as asked.
        double scale = Q.FScale;
        const QList<TZorvComponent *> selected =
            Q.FIncludeComData ? SelectComponents(w.RootGroup()) : QList<TZorvComponent *>();
        // The HTML package's pictures, the page's and its components', are what the preview shows.
        const TExportPreviewScope preview(w, Q.FIsExportHtml);
        // Component data needs this painter even outside the HTML export: it alone reports an
        // offset and can leave the selected components out.
        if (Q.FIsExportHtml || Q.FIncludeComData) {
            o.UseType = UsHtml;
            picture = TExportBitmapUtil::SnapBitmapWithExport(w, o, offset, selected);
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
        // Done while the preview scope still holds, so the components are painted in the same mode
        // as the page.
        if (Q.FIncludeComData)
            AddComEntries(*e, selected, offset);
        // Offered to the manager only once it is complete; if it is refused, the entry is dropped
        // here.
        if (!Manager->AddCache(e.get()))
            return nullptr;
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
    std::function<void(TZorvGroupBase *)> find = [&](TZorvGroupBase *g) {
        for (TZorvComponent *c : g->Items()) {
            // Ends the loops of the outer groups once a nested call has found the component.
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
    // A page changed since the entry was made has no picture for it: the entry's file name promises its code.
    TZorvPage *page = FPageWorker->CurrentPage();
    if (!page || page->RandomCode() != AComCache.FPageCache->FKey)
        return QImage();
    find(FPageWorker->RootGroup());
    if (!found)
        return QImage();
    // The components with entries of their own are not in this one's picture.
    QList<TZorvComponent *> own;
    // Entries are matched by ID, and one whose component is gone from the page is passed over. The
    // wanted component may be in this list too; SnapWithout does not hide it from its own picture.
    for (const auto &e : AComCache.FPageCache->FComCacheItems)
        if (TZorvComponent *c = FPageWorker->RootGroup()->GetComByID(e->FComID, true))
            own << c;
    const QImage img = SnapWithout(found, AComCache.FPageCache->FScale, own);
    AComCache.FBitmap = img;
    return img;
}

void TZorvCacheAdapter::AddComEntries(TZorvPageCache &E, const QList<TZorvComponent *> &ASelected, QPointF AOffset)
{
    TZorvPageWorker &w = *FPageWorker;
    const QSizeF cs = w.Content()->Size();
    // One unit larger than the page on each side: on a page 100 wide, a comment reaching to 101
    // still counts as inside, one reaching to 102 does not.
    const QRectF page(-1, -1, cs.width() + 2, cs.height() + 2);
    for (TZorvComponent *c : ASelected) {
        // Its ID names its picture file: one that could not is given no entry.
        if (!IsSafeFileNamePart(c->ID()))
            continue;
        TZorvComCache *entry = E.AddComCache(c->ID());
        if (!entry)
            continue;
        QGraphicsItem *parent = c->parentItem();
        // The bound is in the parent's coordinates, so for a nested component it has to be mapped
        // to the page first.
        const QRectF inPage = parent ? parent->mapRectToItem(w.Content(), c->GetValidBound()) : c->GetValidBound();
        // With an offset of (-20, -10), a component at (5, 5) on the page lies at (25, 15) in the
        // picture.
        entry->FBoundsRect = inPage.translated(-AOffset);
        entry->FZOrder = c->ZOrder();
        entry->FRemarkText = c->RemarkText();
        entry->FExternalURL = c->ExternalURL();
        entry->FIsCommentCom = c->IsCommentCom();
        entry->FIsOverBoundsComment = c->IsCommentCom() && !page.contains(inPage);
        entry->AddLinksXml(c->Links().Count() > 0 ? c->GetLinkListXMLStr() : QString());
        entry->SetBitmap(FPageWorker->GetIsPreview() ? SnapShown(c, E.FScale, ASelected)
                                                     : SnapWithout(c, E.FScale, ASelected));
    }
}
