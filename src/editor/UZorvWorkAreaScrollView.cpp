// The scroll-view controller over a scroll view whose content panel is edited in place:
// where it goes, and what its scrolling and size buttons do to the content.

#include "UZorvWorkArea.h"

#include "UZorvPageWorker.h"
#include "UZorvScrollViewController.h"

#include <components/UZorvGroup.h>
#include <components/UZorvScrollViewIntf.h>
#include <document/UZorvPages.h>

#include <cmath>

namespace {

IScrollViewContent *AsScrollContent(TZorvGroup *AGroup)
{
    return dynamic_cast<IScrollViewContent *>(AGroup);
}

} // namespace

void TZorvPageWorkContainer::HideScrollViewController()
{
    if (!FScrollViewController || FScrollViewController->isHidden())
        return;
    FScrollViewController->hide();
    // The bars and buttons are the work area's children: they follow the controller out.
    FScrollViewController->SetIsShowHScrollBar(FScrollViewController->IsShowHScrollBar());
}

void TZorvPageWorkContainer::ResetChildLayout()
{
    if (FScrollViewController && !FScrollViewController->isHidden())
        RefreshScrollViewController();
}

void TZorvPageWorkContainer::RefreshScrollViewController()
{
    if (!FWorker || !FScrollViewController || FIsRefreshingScrollView)
        return;
    TZorvGroup *g = FWorker->ActiveGroupIsInEdit() ? FWorker->ActiveGroup() : nullptr;
    IScrollViewContent *content = AsScrollContent(g);
    if (!content) {
        HideScrollViewController();
        return;
    }
    // A content that may not scroll while edited keeps the controller as it is.
    auto *view = qobject_cast<TZorvGroup *>(g->ParentGroup());
    if (!view || !content->IsInScrollView() || !content->IsSupportUsesScrollWhenEdit())
        return;
    FIsRefreshingScrollView = true;
    TScrollViewController *c = FScrollViewController;
    const double zoom = Zoom();
    const QWidget *vp = FWorker->viewport();
    c->setGeometry(QRect(vp->mapTo(this, QPoint(0, 0)), vp->size()));
    c->SetProjectPlatform(FWorker->ProjectPlatform());
    c->SetIsShowHScrollBar(content->CanHoriScroll());
    c->SetIsShowVScrollBar(content->CanVertScroll());
    // The view's visible rectangle and the content's size, both in view pixels.
    const QRectF v = MapWorkRect(FWorker, view->mapRectToScene(view->LocalRect()), TZorvCoordSpace::Scene,
                                 TZorvCoordSpace::Viewport);
    double vs = std::fabs(g->Y()) * zoom, hs = std::fabs(g->X()) * zoom;
    const QSizeF size = g->LocalRect().size() * zoom - QSizeF(2, 2);
    c->SetBoundRect(v.adjusted(1, 1, -1, -1));
    c->SetContentSize(size);
    if (c->isHidden()) {
        // Shown for this edit: the content starts where it was last scrolled to.
        const QPointF s = content->GetScrollPos();
        hs = std::fabs(s.x() * zoom);
        vs = std::fabs(s.y() * zoom);
        g->SetPoisition(float(-s.x()), float(-s.y()));
    }
    c->show();
    c->raise();
    // Shows the bars and buttons now that the controller is visible, above it.
    c->SetIsShowVScrollBar(content->CanVertScroll());
    c->SetScaleValue(zoom);
    c->SetVScrollValue(float(vs));
    c->SetHScrollValue(float(hs));
    content->SetScrollPos(QPointF(-g->X(), -g->Y()));
    FIsRefreshingScrollView = false;
}

void TZorvPageWorkContainer::DoScrollViewControllerScroll(float NewHValue, float NewVValue)
{
    TZorvGroup *g = FWorker && FWorker->ActiveGroupIsInEdit() ? FWorker->ActiveGroup() : nullptr;
    IScrollViewContent *content = AsScrollContent(g);
    if (!content)
        return;
    const double zoom = Zoom();
    g->SetPoisition(float(-std::nearbyint(NewHValue / zoom)), float(-std::nearbyint(NewVValue / zoom)));
    content->SetScrollPos(QPointF(-g->X(), -g->Y()));
    // The selection frame follows the selected children; with nothing selected it stays.
    if (!g->SelItems().isEmpty())
        FWorker->RefreshSelectFrame();
    UpdateRulersAndGuideLines();
    FScrollViewController->update();
}

void TZorvPageWorkContainer::DoScrollViewControllerScrollBefore(float NewHValue, float NewVValue)
{
    FScrollViewControllerBeforeValue = QPointF(NewHValue, NewVValue);
}

void TZorvPageWorkContainer::DoScrollViewControllerChangeSize(const QSizeF &AValue)
{
    TZorvGroup *g = FWorker && FWorker->ActiveGroupIsInEdit() ? FWorker->ActiveGroup() : nullptr;
    if (!AsScrollContent(g))
        return;
    auto *view = qobject_cast<TZorvGroup *>(g->ParentGroup());
    if (!view)
        return;
    const double zoom = Zoom();
    const QSizeF s(std::nearbyint(AValue.width() / zoom), std::nearbyint(AValue.height() / zoom));
    g->SetSize(s);
    // A shrunk content never leaves an empty band at the right or bottom of its view.
    const QRectF r = view->LocalRect();
    double x = g->X(), y = g->Y();
    if (x + s.width() < r.width())
        x = r.width() - s.width();
    if (y + s.height() < r.height())
        y = r.height() - s.height();
    g->SetPoisition(float(x), float(y));
    if (TZorvPage *page = FWorker->CurrentPage())
        page->SetIsModified(true);
    RefreshScrollViewController();
}
