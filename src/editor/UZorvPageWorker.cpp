#include "UZorvPageWorker.h"

#include "UCanvasWriteBack.h"
#include "UTextInput.h"

#include <QGraphicsPixmapItem>
#include "UCanvasEditing.h"
#include "UCanvasKeyBindings.h"
#include "UPageEditOverlay.h"
#include "UPageWorkerRoutines.h"
#include "UZorvSelectFrame.h"
#include "UZorvTopLayer.h"
#include "UZorvZoomRoom.h"

#include <components/UZorvAfterPaintLayer.h>
#include <components/UZorvComInput.h>
#include <controls/UAppCustomCursor.h>

#include <document/UZorvAbstractDocument.h>
#include <document/UZorvDocumentTreeTypes.h>
#include <document/UZorvPageWorkerCopyHelper.h>
#include <foundation/HalvikLogger.h>
#include <foundation/UZorvLoggers.h>

#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsScene>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionGraphicsItem>

#include <algorithm>

namespace {

/** The canvas draws no focus frame, yet QWidget's answer to a focus change repaints the
 *  whole view, and with it every component of the page, each time the user clicks into
 *  a panel and back. The scene still learns of the change (its focused item, the input
 *  method) as the view's own handling would tell it. */
class TFocusWithoutRepaint : public QObject
{
public:
    explicit TFocusWithoutRepaint(QGraphicsView *AView) : QObject(AView), FView(AView) {}

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override
    {
        if (AWatched != FView || (AEvent->type() != QEvent::FocusIn && AEvent->type() != QEvent::FocusOut))
            return false;
        QGraphicsScene *scene = FView->scene();
        if (AEvent->type() == QEvent::FocusIn) {
            const QGraphicsItem *item = scene ? scene->focusItem() : nullptr;
            const bool input = item && (item->flags() & QGraphicsItem::ItemAcceptsInputMethod);
            FView->setAttribute(Qt::WA_InputMethodEnabled, input);
            FView->viewport()->setAttribute(Qt::WA_InputMethodEnabled, input);
        }
        if (scene)
            QCoreApplication::sendEvent(scene, AEvent);
        return true;
    }

private:
    QGraphicsView *FView;
};

} // namespace

void TZorvPageWorkerContent::paint(QPainter *APainter, const QStyleOptionGraphicsItem *AOption, QWidget *)
{
    // Only the exposed part: the page may be far larger than the view.
    const QRectF r = AOption->exposedRect.isEmpty() ? boundingRect() : AOption->exposedRect & boundingRect();
    APainter->fillRect(r, QColor::fromRgba(FBackgroundColor));
}

void TZorvPageWorkerContent::SetSize(const QSizeF &ASize)
{
    if (ASize == FSize)
        return;
    if (!FIsCanChangeSize) {
        if (ASize.width() != FSize.width())
            RaiseError(QStringLiteral("Can not change content Size directly,  you should do this via contentSize property."));
        RaiseError(QStringLiteral("Can not change content Size directly, you should do this via contentSize property."));
    }
    prepareGeometryChange();
    FSize = ASize;
}

void TZorvPageWorkerContent::SetSizeFromWorker(const QSizeF &ASize)
{
    FIsCanChangeSize = true;
    SetSize(ASize);
    FIsCanChangeSize = false;
}

void TZorvPageWorkerContent::SetBackgroundColor(quint32 AColor)
{
    if (AColor == FBackgroundColor)
        return;
    FBackgroundColor = AColor;
    update();
}

TZorvPageWorker::TZorvPageWorker(const TZorvProjectParams &AProjectParams, QWidget *AParent)
    : QGraphicsView(AParent), FProjectParams(AProjectParams)
{
    FScene = new QGraphicsScene(this);
    // The BSP index finds the items under a point without walking the page;
    // the scene rect is ours, so the index never grows with stray items.
    FScene->setItemIndexMethod(QGraphicsScene::BspTreeIndex);
    setScene(FScene);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);
    installEventFilter(new TFocusWithoutRepaint(this));
    FContent = new TZorvPageWorkerContent();
    FScene->addItem(FContent);
    FRootGroup = new TZorvRootGroup(FContent, this);
    FActiveGroup = FRootGroup;
    FSelFrame = new TZorvSelectFrame(this, FContent);
    FTopLayer = new TZorvTopLayer(this, FContent);
    FCanvasBackground = std::make_unique<TZorvCanvasBackground>(this, FSelFrame, FTopLayer);
    {
        // The frame and the marquee take presses in the order the dispatcher hands them on.
        TZorvInputDispatcher *d = TZorvInputDispatcher::Install(FScene);
        d->SelectionFrame = FSelFrame;
        d->TopLayer = FTopLayer;
        d->Background = FCanvasBackground.get();
        d->SelectionFrameHitAvailable = [this](TShiftState AShift) { return FSelFrame->HitAvailable(AShift); };
        d->SelectionFrameContains = [this](const QPointF &AScenePos) {
            return FSelFrame->PointInObjectLocal(FSelFrame->mapFromScene(AScenePos));
        };
    }
    FUndoManager = std::make_unique<TUndoManager>(this);
    FUndoManager->OnUndoHappened = [this](TUndoManager *) {
        ClearLinksToRemovedPages(this);
        FHitIndex.Dirty = true;
        FHistoryRanSinceLoad = true;
        if (OnContentChanged)
            OnContentChanged(nullptr, CcUndo);
    };
    FLockSubscription = TMessageSubscription(TMessageManager::DefaultManager().Subscribe<TZorvPageLockedMessage>(
        [this](const void *, TZorvPageLockedMessage &AMsg) { FIsCanEdit = AMsg.IsCanEdit(); }));
    UpdateSceneRect();
    InitCanvasLayers();
    InitCurveAdjuster();
    InitRotateButtonPress();
    TCanvasKeyBindings::Install(this);
    FollowViewWithEditOverlays(*this);
    FWorkerStatus = WsNormal;
}

TZorvPageWorker::~TZorvPageWorker()
{
    // A worker that goes while panned gives the mouse its own cursor back.
    if (IsDragging(*this))
        TCustomCursor::Close();
    FWorkerStatus = WsDestroy;
    // Its text editor may float over the window; it goes with the worker, never after.
    ReleaseWorkerTextInputer(*this);
    try {
        Clear(false, true);
    } catch (const std::exception &e) {
        WriteLog(QStringLiteral("TZorvPageWorker.Destroy: %1").arg(QString::fromUtf8(e.what())));
    }
    FActiveGroup = nullptr;
    delete FRootGroup;
    FRootGroup = nullptr;
    // The scene's dispatcher outlives this body: it must not hand anything to our parts any more.
    if (TZorvInputDispatcher *d = TZorvInputDispatcher::Find(FScene)) {
        d->SelectionFrame = nullptr;
        d->TopLayer = nullptr;
        d->Background = nullptr;
        d->SelectionFrameHitAvailable = nullptr;
        d->SelectionFrameContains = nullptr;
    }
}

void TZorvPageWorker::SetShellFrame(QGraphicsItem *AFrame, const QMarginsF &APadding)
{
    FShellFrame = AFrame;
    FShellFramePadding = AFrame ? APadding : QMarginsF();
    if (AFrame) {
        if (!AFrame->scene())
            FScene->addItem(AFrame);
        FContent->setParentItem(AFrame);
        FContent->setPos(APadding.left(), APadding.top());
    } else {
        FContent->setParentItem(nullptr);
        FContent->setPos(0, 0);
    }
    const QSizeF c = FContent->Size();
    FShellSize = QSizeF(c.width() + FShellFramePadding.left() + FShellFramePadding.right(),
                        c.height() + FShellFramePadding.top() + FShellFramePadding.bottom());
    UpdateSceneRect();
    LayoutRotateButton();
}

void TZorvPageWorker::UpdateSceneRect()
{
    QRectF r = FContent->sceneBoundingRect();
    if (FShellFrame)
        r |= FShellFrame->sceneBoundingRect();
    if (FRotateButton && FRotateButton->isVisible())
        r |= FRotateButton->sceneBoundingRect();
    if (const QRectF room = ZvZoomRoom(FScene); !room.isEmpty())
        r |= room;
    FScene->setSceneRect(r);
    // The marks drawn above the components are painted wherever the view can show a component:
    // the scene and, around it, as much again for a view wider than the page and for components
    // moved off it.
    if (auto *layer = TZorvAfterPaintLayer::Find(FScene))
        layer->Cover(ZvReachAroundPage(r));
}

QRectF ZvReachAroundPage(const QRectF &ARect)
{
    const double m = std::max({ARect.width(), ARect.height(), 10000.0});
    return ARect.adjusted(-m, -m, m, m);
}

void TZorvPageWorker::ApplyPageSize(const QSize &ASize)
{
    if (ASize.width() < 0 || ASize.height() < 0)
        RaiseError(QStringLiteral("Invalid page size %1 x %2.").arg(ASize.width()).arg(ASize.height()));
    FContent->SetSizeFromWorker(QSizeF(ASize));
    UpdateSceneRect();
}

QPointF TZorvPageWorker::PosValue() const
{
    return QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void TZorvPageWorker::SetPosValue(const QPointF &AValue)
{
    horizontalScrollBar()->setValue(int(AValue.x()));
    verticalScrollBar()->setValue(int(AValue.y()));
}

bool TZorvPageWorker::CheckCanEdit(const char *AOperation) const
{
    if (FIsCanEdit)
        return true;
    WriteLog(QStringLiteral("TZorvPageWorker: the page is locked by another editor; %1 refused.")
                 .arg(QString::fromUtf8(AOperation)));
    return false;
}

TZorvAbstractNode *TZorvPageWorker::UndoPageNode() const
{
    return FCurrentPage.data();
}

void TZorvPageWorker::ContentChanged(TPageContentChangedType AType)
{
    FHitIndex.Dirty = true;
    // What a page being built or played announces is no edit of it.
    if (FWorkerStatus == WsNormal && !FIsPreview)
        NoteCanvasTouched(*this);
    if (OnContentChanged)
        OnContentChanged(this, AType);
}

void TZorvPageWorker::SetCurrentPageInternal(TZorvPage *APage)
{
    if (FCurrentPage && FCurrentPage != APage && FCurrentPage->IsLoaded())
        FCurrentPage->SetIsLoadToWorker(false);
    FCurrentPage = APage;
    FHistoryRanSinceLoad = false;
    // The room a zoom at a point left beside the page was the last page's.
    ZvSetZoomRoom(FScene, QRectF());
    // The page's content is read first (a damaged page raises here); the shown
    // page then stays in memory.
    if (APage) {
        APage->PageDocument();
        APage->SetIsLoadToWorker(true);
    }
}

void TZorvPageWorker::DoProjectPageChangeEvent(TZorvPage *APage, TPageChangeMode AMode)
{
    switch (AMode) {
    case PmOnlySave:
        SavePageComsData(true);
        break;
    case PmReload:
        if (FCurrentPage)
            Reload();
        break;
    case PmRemove:
        if (APage)
            NoteRemovedPage(APage->ID());
        if (APage && APage == FCurrentPage)
            Clear(false, false);
        else if (APage)
            // The document drops stored links to the page; the shown page's
            // components would write theirs back when it is next saved.
            ClearLinksToPage(this, APage->ID());
        break;
    default:
        break;
    }
}
