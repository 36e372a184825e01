// Page geometry and zoom of the page worker, and the scene's shared layers
// (after-paint decorations, mouse dispatch).

#include "UZorvPageWorker.h"
#include "UPageEditOverlay.h"
#include "UPageExport.h"
#include "ULinkBarList.h"
#include "UComAssistToolbar.h"
#include "UZorvZoomRoom.h"

#include <components/UZorvAfterPaintLayer.h>
#include <components/UZorvComInput.h>
#include <document/UZorvDocumentTreeTypes.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvPages.h>
#include <foundation/HalvikLogger.h>
#include <foundation/UZorvLoggers.h>

#include "UZorvShellFrame.h"

#include <controls/USysUtilsUi.h>
#include <foundation/UMessageTable.h>

#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QPainter>
#include <QScrollBar>

#include <cmath>

void TZorvPageWorker::InitCanvasLayers()
{
    TZorvAfterPaintLayer::Install(FScene);
    TZorvInputDispatcher *d = TZorvInputDispatcher::Install(FScene);
    d->ActiveGroup = [this]() -> TZorvGroupBase * { return FActiveGroup; };
    d->SelectOnly = [](TZorvComponent *ACom) {
        if (auto *g = qobject_cast<TZorvGroup *>(ACom ? ACom->ParentGroup() : nullptr))
            g->SelOneItem(ACom);
    };
    d->AddToSelection = [](TZorvComponent *ACom) {
        if (auto *g = qobject_cast<TZorvGroup *>(ACom ? ACom->ParentGroup() : nullptr)) {
            g->AddComToSelItems(ACom);
            g->SelCurrentItems();
        }
    };
    d->ClearSelection = [](TZorvGroupBase *AGroup) {
        if (auto *g = qobject_cast<TZorvGroup *>(AGroup))
            g->SelNone(true);
    };
    FZoom.OnZoomChange = [this](double AOld, double ANew) {
        if (OnZoomChange)
            OnZoomChange(this, AOld, ANew);
    };
}

// ---- zoom ---------------------------------------------------------------------

namespace {

/** The scene's property holding the view's area at the last zoom at a point. */
constexpr char ZoomRoomProperty[] = "ZvZoomRoom";

} // namespace

QRectF ZvZoomRoom(const QGraphicsScene *AScene)
{
    return AScene ? AScene->property(ZoomRoomProperty).toRectF() : QRectF();
}

void ZvSetZoomRoom(QGraphicsScene *AScene, const QRectF &ARoom)
{
    if (AScene)
        AScene->setProperty(ZoomRoomProperty, ARoom);
}

void TZorvPageWorker::SetScaleValue(double AValue)
{
    // A zoom of another kind keeps its own anchor: the page takes its usual place again.
    ZvSetZoomRoom(FScene, QRectF());
    // The anchor: the selection's centre, else the view's centre, in scene coordinates.
    const QPointF viewCentre = mapToScene(viewport()->rect().center());
    std::optional<QRectF> selection;
    if (FActiveGroup) {
        QRectF r;
        for (TZorvComponent *c : FActiveGroup->Items()) {
            if (c->IsSelected())
                r |= c->sceneBoundingRect();
        }
        if (!r.isNull())
            selection = r;
    }
    ApplyScaleAround(AValue, selection ? selection->center() : viewCentre);
}

void TZorvPageWorker::ZoomStepAt(int ADirection, const QPoint &AViewPos)
{
    const double value = std::clamp(GetNextScaleValue(FZoom.ScaleList(), FZoom.ScaleValue(), ADirection < 0),
                                    GetMinScaleValue(), GetMaxScaleValue());
    const QPointF anchor = mapToScene(AViewPos);
    const QPointF onPage = FContent->mapFromScene(anchor);
    // The view's area once zoomed, placed so that the anchor stays under the point, is kept
    // in the scene beside the page: without it the view centres a page smaller than itself
    // and stops at the edge of a larger one, and the point moves away from under the mouse.
    ZvSetZoomRoom(FScene, QRectF(anchor - QPointF(AViewPos) / value, QSizeF(viewport()->size()) / value));
    ApplyScaleAround(value, anchor);
    // A device frame is laid out again for the new zoom and may move the page inside the
    // scene, and a view with nothing to scroll drops the fraction of the room's corner: the
    // page's own point is put back under the mouse, an axis at a time. Where the view had
    // nothing to scroll, moving the room may give it a little to scroll and take the point
    // no nearer: that axis then stays as it was (within a pixel).
    const auto offset = [&] { return mapFromScene(FContent->mapToScene(onPage)) - AViewPos; };
    for (const bool across : {true, false}) {
        const QPoint shift = offset();
        const int by = across ? shift.x() : shift.y();
        if (by == 0)
            continue;
        QScrollBar *bar = across ? horizontalScrollBar() : verticalScrollBar();
        const QRectF room = ZvZoomRoom(FScene);
        const int was = bar->value();
        ZvSetZoomRoom(FScene, room.translated(across ? QPointF(by / value, 0) : QPointF(0, by / value)));
        UpdateSceneRect();
        bar->setValue(bar->value() + by);
        const QPoint now = offset();
        if (std::abs(across ? now.x() : now.y()) >= std::abs(by)) {
            ZvSetZoomRoom(FScene, room);
            UpdateSceneRect();
            bar->setValue(was);
        }
    }
    AdjustPageEditOverlays(*this);
}

void TZorvPageWorker::ApplyScaleAround(double AValue, const QPointF &AAnchor)
{
    const double old = FZoom.ScaleValue();
    const double value = std::clamp(AValue, GetMinScaleValue(), GetMaxScaleValue());
    const QPointF anchor = AAnchor;
    const QPoint screenBefore = mapFromScene(anchor);
    {
        // The quick-action toolbar is placed once, at the end, not on every scroll on the way.
        const TAssistToolbar::THoldPlacement held(FindAssistToolbar(*this));
        setTransform(QTransform::fromScale(value, value));
        UpdateSceneRect();
        // Shift the scroll position so that the anchor is where it was.
        const QPoint screenAfter = mapFromScene(anchor);
        const QPoint shift = screenAfter - screenBefore;
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + shift.x());
        verticalScrollBar()->setValue(verticalScrollBar()->value() + shift.y());
        FZoom.SetScaleValue(value);
    }
    if (auto *layer = TZorvAfterPaintLayer::Find(FScene))
        layer->update();
    if (TZorvLinkBarList *bars = FindLinkBarList(*this))
        bars->RefreshLinkBarsVisibility();
    if (TAssistToolbar *bar = FindAssistToolbar(*this))
        bar->FollowSelection();
    // The scrolls above ran before the new zoom was taken.
    AdjustPageEditOverlays(*this);
    (void)old;
}

void TZorvPageWorker::ZoomIn()
{
    SetScaleValue(GetNextScaleValue(FZoom.ScaleList(), FZoom.ScaleValue(), false));
}

void TZorvPageWorker::ZoomOut()
{
    SetScaleValue(GetNextScaleValue(FZoom.ScaleList(), FZoom.ScaleValue(), true));
}

void TZorvPageWorker::ZoomNone()
{
    SetScaleValue(1.0);
}

// ---- sizes --------------------------------------------------------------------

QSizeF TZorvPageWorker::GetContentSize() const
{
    return FContent->Size();
}

namespace {

/** The frame's insets in the form the sizes use: left and top offsets, the
 *  whole horizontal and vertical space (right, bottom). */
QSizeF InsetExtent(const QMarginsF &APadding)
{
    return QSizeF(APadding.left() + APadding.right(), APadding.top() + APadding.bottom());
}

} // namespace

void TZorvPageWorker::SetContentSize(const QSizeF &AValue, bool IsLoading)
{
    CheckContentSize(AValue);
    const QSizeF old = FContent->Size();
    auto *frame = dynamic_cast<TZorvShellFrame *>(FShellFrame);
    if (frame) {
        const TShellPadding &pad = frame->FramePadding();
        FShellFramePadding = QMarginsF(pad.Left, pad.Top, pad.RightInset(), pad.BottomInset());
    }
    const QSizeF extent = InsetExtent(FShellFramePadding);
    // Without a frame the shell is the content plus the insets the worker holds.
    const QSizeF currentShell = frame ? frame->ShellSize() : old + extent;
    const TZorvPageDocument *doc =
        FCurrentPage && FCurrentPage->IsLoaded() ? FCurrentPage->PageDocument() : nullptr;
    QSizeF content = AValue;
    QSizeF shell;
    if (FIsPreview) {
        shell = currentShell;
        if (doc) {
            // A page without a size of its own keeps the size it was given. A phone's or
            // tablet's page shows at the device's screen size, turned with the page.
            if (FProjectParams.IsMobilePlatform()) {
                if (!doc->DefaultPageSize().isEmpty())
                    content = QSizeF(doc->DefaultPageSize());
                if (doc->ScreenOrientation() != FProjectParams.ScreenOrientation)
                    content.transpose();
            } else if (!doc->PageSize().isEmpty()) {
                content = QSizeF(doc->PageSize());
            }
        }
    } else if (AValue.isNull()) {
        shell = currentShell;
        content = frame ? frame->ContentSize() : old;
    } else if (IsLoading && doc && !doc->PageSize().isEmpty()) {
        shell = QSizeF(doc->PageSize()) + extent;
    } else {
        shell = AValue + extent;
    }
    FContent->SetSizeFromWorker(content);
    if (FRootGroup)
        FRootGroup->SetSize(content);
    FContent->setPos(std::nearbyint(FShellFramePadding.left()), std::nearbyint(FShellFramePadding.top()));
    DoAdjustSize(shell, old);
}

void TZorvPageWorker::DoAdjustSize(const QSizeF &AShellSize, const QSizeF &AOldContentSize)
{
    FShellSize = QSizeF(std::nearbyint(AShellSize.width()), std::nearbyint(AShellSize.height()));
    FProjectParams.PageShellSize = FShellSize;
    UpdateSceneRect();
    if (OnContentSizeChanging)
        OnContentSizeChanging(this);
    const QSizeF now = FContent->Size();
    if (!FIsAutoScrolling && !FIsPreview && OnContentSizeChanged)
        OnContentSizeChanged(this, float(AOldContentSize.width()), float(AOldContentSize.height()),
                             float(now.width()), float(now.height()));
    ContentChanged(CcContentPropChanged);
    LayoutRotateButton();
}

void TZorvPageWorker::RefreshSize(const QSizeF &AShellSize)
{
    if (auto *frame = dynamic_cast<TZorvShellFrame *>(FShellFrame)) {
        frame->RefreshSize(AShellSize);
        const TShellPadding &pad = frame->FramePadding();
        FShellFramePadding = QMarginsF(pad.Left, pad.Top, pad.RightInset(), pad.BottomInset());
    }
    const QSizeF extent = InsetExtent(FShellFramePadding);
    QSizeF c(AShellSize.width() - extent.width(), std::trunc(AShellSize.height() - extent.height()));
    if (FProjectParams.IsMobilePlatform()) {
        QSize def = FProjectParams.FDefaultPageSize;
        const bool sameTurn = !FCurrentPage || !FCurrentPage->IsLoaded() ||
                              FCurrentPage->PageDocument()->ScreenOrientation() == FProjectParams.ScreenOrientation;
        if (!sameTurn)
            def.transpose();
        c = QSizeF(std::max(std::nearbyint(c.width()), double(def.width())),
                   std::max(std::nearbyint(c.height()), double(def.height())));
    }
    SetContentSize(c, false);
}

QGraphicsItem *TZorvPageWorker::RotateButton() const
{
    return FRotateButton;
}

void TZorvPageWorker::LayoutRotateButton()
{
    if (!FProjectParams.IsMobilePlatform())
        return;
    if (!FRotateButton) {
        QImage img = LoadBitmapFromResourceKey(QStringLiteral("mobile_screen_rotate"));
        if (img.isNull()) {
            img = QImage(24, 24, QImage::Format_ARGB32_Premultiplied);
            img.fill(Qt::transparent);
        }
        FRotateButton = new QGraphicsPixmapItem(QPixmap::fromImage(img));
        FRotateButton->setZValue(TZorvShellFrame::ShellFrameZValue + 1);
        FScene->addItem(FRotateButton);
    }
    FRotateButton->setVisible(!FIsPreview && FRotateButtonVisible);
    if (!FRotateButton->isVisible())
        return;
    const bool portrait = !IsLandscapePage();
    const QMarginsF &pad = FShellFramePadding;
    const QPointF pos = RotateButtonPos(portrait, FShellSize, FRotateButton->boundingRect().size(), pad.left(),
                                        pad.top(), pad.left() + pad.right());
    // The worker's origin: the frame's corner, else the content's corner less the insets.
    const QPointF origin = FShellFrame ? FShellFrame->scenePos()
                                       : FContent->scenePos() - QPointF(pad.left(), pad.top());
    FRotateButton->setPos(origin + pos);
    FRotateButton->setToolTip(MessageTable[portrait ? msgScreenChangeToLandscape : msgScreenChangeToPortrait]);
    UpdateSceneRect();
}

QRectF TZorvPageWorker::GetComsValidBound() const
{
    QList<QRectF> bounds;
    if (FRootGroup) {
        for (TZorvComponent *c : FRootGroup->Items())
            bounds << c->GetValidBound();
    }
    return UniteValidBounds(bounds);
}

int TZorvPageWorker::PageFontSize() const
{
    if (!FCurrentPage || !FCurrentPage->IsLoaded())
        return 0;
    const auto *doc = dynamic_cast<const TZorvPageDocument *>(FCurrentPage->LoadedPageDocument());
    return doc ? doc->FontSize() : 0;
}

QString TZorvPageWorker::PageFontFamily() const
{
    if (!FCurrentPage || !FCurrentPage->IsLoaded())
        return QString();
    const auto *doc = dynamic_cast<const TZorvPageDocument *>(FCurrentPage->LoadedPageDocument());
    return doc ? doc->FontFamily() : QString();
}

quint32 TZorvPageWorker::PageBackgroundColor() const
{
    return FContent ? FContent->BackgroundColor() : 0xFFFFFFFFu;
}

QRectF TZorvPageWorker::GetActualVisualWorkContentRect() const
{
    const QRectF sceneRect = mapToScene(viewport()->rect()).boundingRect();
    return FContent->mapFromScene(sceneRect).boundingRect();
}

void TZorvPageWorker::StartAutoScroll()
{
    FOldContentSize = FContent->Size();
    if (!FAutoScrollTimer) {
        FAutoScrollTimer = new QTimer(this);
        FAutoScrollTimer->setInterval(10);
        connect(FAutoScrollTimer, &QTimer::timeout, this, [this] {
            if (OnAutoScrollStep)
                OnAutoScrollStep(this);
        });
    }
    if (!FAutoScrollTimer->isActive())
        FAutoScrollTimer->start();
    FIsAutoScrolling = true;
}

void TZorvPageWorker::StopAutoScroll()
{
    if (!FAutoScrollTimer)
        return;
    FAutoScrollTimer->stop();
    FIsAutoScrolling = false;
}

// ---- pictures of the page ---------------------------------------------------------

namespace {

// Selection frames are left out of pictures: every selected component says it is being shot.
class TSnapshotScope
{
public:
    explicit TSnapshotScope(TZorvGroup *AGroup)
    {
        if (!AGroup)
            return;
        for (TZorvComponent *c : AGroup->Items()) {
            if (c->IsSelected()) {
                c->SetIsMakingSnapShot(true);
                FComs << c;
            }
        }
    }
    ~TSnapshotScope()
    {
        for (const QPointer<TZorvComponent> &c : FComs) {
            if (c)
                c->SetIsMakingSnapShot(false);
        }
    }

private:
    QList<QPointer<TZorvComponent>> FComs;
};

/** A page thumbnail shows the page, not the editor: the grid, the marks above the components
 *  (selection, link and interaction flags) and the editing aids beside them stay out of it. */
class TThumbScope
{
public:
    TThumbScope(QGraphicsScene *AScene, TZorvShellFrame *AFrame, QGraphicsItem *AContent, QGraphicsItem *ARoot)
        : FFrame(AFrame)
    {
        if (FFrame && FFrame->IsShowGrid()) {
            FFrame->SetIsShowGrid(false);
            FGrid = true;
        }
        // Top-level items beside the page and its frame, and what the page holds beside its
        // components, are the editor's.
        auto hide = [this](QGraphicsItem *AItem) {
            if (AItem && AItem->isVisible()) {
                AItem->setVisible(false);
                FHidden << AItem;
            }
        };
        if (AScene)
            for (QGraphicsItem *item : AScene->items())
                if (!item->parentItem() && item != FFrame && item != AContent)
                    hide(item);
        if (AContent)
            for (QGraphicsItem *child : AContent->childItems())
                if (child != ARoot)
                    hide(child);
        if (FFrame)
            for (QGraphicsItem *child : FFrame->childItems())
                if (child != AContent)
                    hide(child);
    }
    ~TThumbScope()
    {
        for (QGraphicsItem *item : std::as_const(FHidden))
            item->setVisible(true);
        if (FGrid)
            FFrame->SetIsShowGrid(true);
    }
    TThumbScope(const TThumbScope &) = delete;
    TThumbScope &operator=(const TThumbScope &) = delete;

private:
    TZorvShellFrame *FFrame;
    bool FGrid = false;
    QList<QGraphicsItem *> FHidden;
};

} // namespace

QImage TZorvPageWorker::CreatePageThumb()
{
    TSnapshotScope scope(FActiveGroup);
    const TThumbScope thumb(FScene, dynamic_cast<TZorvShellFrame *>(FShellFrame), FContent, FRootGroup);
    QRectF source = FShellFrame ? FShellFrame->sceneBoundingRect() : FContent->sceneBoundingRect();
    const TZorvPlatform platform = FProjectParams.ZorvPlatform;
    const bool wholeWorker = platform == MtMobile || platform == MtPad || platform == MtDesktop;
    if (!wholeWorker && FRootGroup && FRootGroup->ItemCount() > 0) {
        QRectF children;
        for (TZorvComponent *c : FRootGroup->Items())
            children |= c->sceneBoundingRect();
        source = children;
    }
    return RenderSceneThumb(*FScene, source);
}

void TZorvPageWorker::MakePageThumb()
{
    if (!FCurrentPage || !FCurrentPage->IsNeedMakeThumb())
        return;
    FCurrentPage->SetThumb(CreatePageThumb());
}

QImage TZorvPageWorker::CreateScreenShotByScale(double AScale, TZorvPage *APage, bool IsBgTransparent)
{
    return CreateScreenShotByScale(AScale, APage, true, IsBgTransparent, false, false, true, false);
}

QImage TZorvPageWorker::CreateScreenShotByScale(double AScale, TZorvPage *APage, bool AOnlyContent,
                                                bool IsBgTransparent, bool IsAddBorder, bool IsIncludeOutComs,
                                                bool IsIncludeCommentComs, bool IsIncludeOutCommentComs)
{
    TExportOptions options;
    options.Scale = AScale;
    options.SetIsTransparentBackground(IsBgTransparent);
    options.IsIncludeBorderLine = IsAddBorder;
    options.IsIncludeDeviceShell = !AOnlyContent;
    options.IsIncludeOverBoundsComs = IsIncludeOutComs;
    options.IsIncludeCommentComs = IsIncludeCommentComs;
    options.IsIncludeOverBoundsCommentComs = IsIncludeOutCommentComs;
    QPointer<TZorvPage> previous = FCurrentPage;
    try {
        if (FRootGroup)
            FRootGroup->SelNone(true);
        SavePageComsData(true);
        if (!APage || APage == previous)
            return PageSnapshotExporter().SnapBitmapForExport(*this, options);
        QImage shot;
        try {
            if (LoadPage(APage, false, true))
                shot = PageSnapshotExporter().SnapBitmapForExport(*this, options);
        } catch (...) {
            // The editor must not stay on the other page: the page that was current comes back first.
            if (previous)
                LoadPage(previous, false, true);
            throw;
        }
        if (previous)
            LoadPage(previous, false, true);
        SavePageComsData(false);
        return shot;
    } catch (const std::exception &e) {
        WriteLog(QStringLiteral("TZorvPageWorker.CreateScreenShotByScale: %1").arg(QString::fromUtf8(e.what())));
        TZorvLogger::Submit(QStringLiteral("TZorvPageWorker.CreateScreenShotByScale"));
        return QImage();
    }
}
