// The page inside the work area's view: the page-size grip on the device frame, hand
// panning, the lock layer over a page that may not be edited, and a double click
// beside the page that ends editing a group.

#include "UZorvWorkArea.h"

#include "UCanvasEditing.h"
#include "UZorvLockLayers.h"
#include "UZorvPageSizeGrip.h"
#include "UZorvPageWorker.h"
#include "UZorvScrollViewController.h"

#include <components/UZorvGroup.h>
#include <document/UZorvPages.h>

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <controls/UAppCustomCursor.h>

namespace {

/** The hand picture of panning: open while the button is up, closed while it is down. */
void ShowHandCursor(const QString &APicture)
{
    TCustomCursor::SetCursor(APicture, 16, 16);
    const QPoint at = QCursor::pos();
    TCustomCursor::Show(at.x(), at.y());
}

} // namespace

void TZorvPageWorkContainer::CreatePageLayers()
{
    FPageSizeGrip = new TZorvPageSizeGrip(this);
    FScrollViewController = new TScrollViewController(this);
    FScrollViewController->hide();
    FScrollViewController->OnScroll = [this](TScrollViewController *, float H, float V, float, float) {
        DoScrollViewControllerScroll(H, V);
    };
    FScrollViewController->OnScrollBefore = [this](TScrollViewController *, float H, float V, float, float) {
        DoScrollViewControllerScrollBefore(H, V);
    };
    FScrollViewController->OnChangeContentSize = [this](TScrollViewController *, QSizeF AValue) {
        DoScrollViewControllerChangeSize(AValue);
    };
    FLockLayer = new TZorvPageWorkerLockLayer(this);
    // Nothing is locked until the page's lock state says so.
    FLockLayer->SetIsLocked(false);
    FLockLayer->OnChangeLock = [this](TZorvPageWorkerLockLayer *) {
        if (OnChangeLock)
            OnChangeLock(this);
    };
}

void TZorvPageWorkContainer::LayoutPageLayers()
{
    if (!FPageSizeGrip)
        return;
    FPageSizeGrip->SetWorker(FWorker);
    if (!FWorker) {
        FLockLayer->hide();
        FPageSizeGrip->hide();
        return;
    }
    // Both cover the view's client part: the page shows through them, the bars stay usable.
    const QWidget *vp = FWorker->viewport();
    const QRect r(vp->mapTo(this, QPoint(0, 0)), vp->size());
    FLockLayer->setGeometry(r);
    FLockLayer->show();
    if (FLockLayer->IsLocked())
        FLockLayer->raise();
    if (FPageSizeGrip->isVisible()) {
        FPageSizeGrip->setGeometry(r);
        FPageSizeGrip->raise();
    }
}

void TZorvPageWorkContainer::SetPageLockState(bool AIsLocked, bool AIsCanUnlock)
{
    FLockLayer->SetIsCanUnLock(AIsCanUnlock);
    FLockLayer->SetIsLocked(AIsLocked);
    LayoutPageLayers();
}

QRectF TZorvPageWorkContainer::PageShellSceneRect() const
{
    if (!FWorker)
        return {};
    if (const QGraphicsItem *f = FWorker->ShellFrame())
        return QRectF(f->scenePos(), FWorker->ShellSize());
    return FWorker->Content()->sceneBoundingRect();
}

void TZorvPageWorkContainer::TrackGripCtrl(QKeyEvent *AEvent)
{
    if (!FPageSizeGrip->isVisible())
        return;
    const bool ctrl = AEvent->modifiers().testFlag(Qt::ControlModifier);
    if (AEvent->type() == QEvent::KeyPress)
        FPageSizeGrip->SetCtrlPressed(ctrl || AEvent->key() == Qt::Key_Control);
    else
        FPageSizeGrip->SetCtrlPressed(ctrl && AEvent->key() != Qt::Key_Control);
}

bool TZorvPageWorkContainer::IsHandPanning() const
{
    return FWorker && IsDragging(*FWorker);
}

void TZorvPageWorkContainer::SetIsHandPanning(bool AValue)
{
    // One panning mode: the worker's (it refuses while the page fits or a drag is under way);
    // the work area moves the view itself, so the page follows the hand along the axes it may.
    if (!FWorker)
        return;
    SetIsDragging(*FWorker, AValue);
    FIsPanPressed = false;
}

void TZorvPageWorkContainer::UpdatePageHotGrip(const QPointF &AViewportPoint)
{
    QWidget *vp = FWorker->viewport();
    if (IsHandPanning())
        return;
    const TZorvPlatform pf = FWorker->ProjectPlatform();
    const bool canHover = !FWorker->GetIsPreview() && (pf == MtMobile || pf == MtPad || pf == MtDesktop) &&
                          !FWorker->ActiveGroupIsInEdit() && FWorker->CurrentPage() &&
                          QGuiApplication::keyboardModifiers() == Qt::NoModifier &&
                          QGuiApplication::mouseButtons() == Qt::NoButton;
    TPageGrip hot = TPageGrip::None;
    if (canHover) {
        FPageSizeGrip->SetWorker(FWorker);
        const QPointF p = FPageSizeGrip->ViewToShell(AViewportPoint);
        for (const TPageGripZone &z :
             PageHotGripZones(pf, FPageSizeGrip->ShellRect(), FWorker->ShellFramePadding())) {
            QRectF r = z.Rect;
            FPageSizeGrip->InflateGripRect(r);
            if (r.contains(p)) {
                hot = z.Grip;
                break;
            }
        }
    }
    switch (hot) {
    case TPageGrip::RB:
        vp->setCursor(Qt::SizeFDiagCursor);
        break;
    case TPageGrip::R:
        vp->setCursor(Qt::SizeHorCursor);
        break;
    case TPageGrip::B:
        vp->setCursor(Qt::SizeVerCursor);
        break;
    default:
        vp->unsetCursor();
    }
}

bool TZorvPageWorkContainer::FilterPageInput(QEvent *AEvent)
{
    switch (AEvent->type()) {
    case QEvent::MouseButtonPress: {
        auto *e = static_cast<QMouseEvent *>(AEvent);
        if (IsHandPanning()) {
            if (e->button() == Qt::LeftButton) {
                FIsPanPressed = true;
                FPanOrigin = e->globalPosition();
                FPanBase = PosValue();
                ShowHandCursor(QStringLiteral("cur_hand3"));
            }
            return true;
        }
        if (e->button() != Qt::LeftButton || FWorker->GetIsPreview() || !FWorker->CurrentPage())
            return false;
        if (FIsShowGuideLines && GuideLineAt(e->position()) >= 0)
            return false;
        // Pages of free size (web, blank, custom) are sized by their content: presses make a marquee.
        const TZorvPlatform pf = FWorker->ProjectPlatform();
        if (pf == MtWeb || pf == MtBlank || pf == MtCustom)
            return false;
        // Items of the scene over the frame's margin (handles beside the page) take their presses.
        if (QGraphicsItem *item = FWorker->itemAt(e->position().toPoint());
            item && item != FWorker->ShellFrame() && item != FWorker->Content() &&
            !FWorker->Content()->isAncestorOf(item) && item->acceptedMouseButtons().testFlag(Qt::LeftButton))
            return false;
        FPageSizeGrip->SetWorker(FWorker);
        const QPointF p = FPageSizeGrip->ViewToShell(e->position());
        const QRectF content(FWorker->Content()->scenePos() - PageShellSceneRect().topLeft(),
                             FWorker->Content()->Size());
        if (!IsPointOnFrameMargin(FWorker->ProjectParams().IsMobilePlatform(), FPageSizeGrip->ShellRect(),
                                  FWorker->ShellFramePadding(), content, p))
            return false;
        if (TZorvGroup *g = FWorker->ActiveGroup())
            g->SelNone(true);
        const QWidget *vp = FWorker->viewport();
        FPageSizeGrip->ShowOver(QRect(vp->mapTo(this, QPoint(0, 0)), vp->size()));
        FPageSizeGrip->Press(e->position());
        return true;
    }
    case QEvent::MouseMove: {
        auto *e = static_cast<QMouseEvent *>(AEvent);
        if (IsHandPanning()) {
            if (FIsPanPressed && (e->buttons() & Qt::LeftButton)) {
                // The page follows the hand; fixed-width pages move only up and down.
                const TZorvPlatform pf = FWorker->ProjectPlatform();
                const QPointF a = e->globalPosition();
                const bool across = HasHoriScroll() && (pf == MtWeb || pf == MtDesktop || pf == MtBlank);
                const double dx = across ? a.x() - FPanOrigin.x() : 0;
                const double dy = HasVertScroll() ? a.y() - FPanOrigin.y() : 0;
                ScrollTo(FPanBase.x() - dx / Zoom(), FPanBase.y() - dy / Zoom());
            }
            return true;
        }
        if (FPageSizeGrip->isVisible()) {
            FPageSizeGrip->Move(e->position(), e->buttons() & Qt::LeftButton, e->modifiers() & Qt::ControlModifier);
            return true;
        }
        return false;
    }
    case QEvent::MouseButtonRelease:
        if (IsHandPanning()) {
            FIsPanPressed = false;
            ShowHandCursor(QStringLiteral("cur_hand2"));
            return true;
        }
        if (FPageSizeGrip->isVisible()) {
            FPageSizeGrip->Release();
            return true;
        }
        return false;
    case QEvent::MouseButtonDblClick: {
        auto *e = static_cast<QMouseEvent *>(AEvent);
        if (IsHandPanning())
            return true;
        if (FWorker->GetIsPreview() || !FWorker->ActiveGroupIsInEdit())
            return false;
        // Beside the page (outside its device frame) a double click leaves the edited group.
        const QPointF scene =
            MapWorkPoint(FWorker, e->position(), TZorvCoordSpace::Viewport, TZorvCoordSpace::Scene);
        if (PageShellSceneRect().contains(scene))
            return false;
        FWorker->EndEditGroup(FWorker->ActiveGroup(), true);
        return true;
    }
    default:
        return false;
    }
}
