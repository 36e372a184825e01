// The preview controller's display and input: the display options on the
// canvas, the page's place in the work area, keys, presses, hover remarks,
// the hotspot flash, the sliding panels and copying the page's texts.

#include "UZorvPreviewController.h"

#include "FramePreviewPanels.h"
#include "UPreviewSupport.h"
#include "UTextInputManager.h"

#include <components/UZorvComBase.h>
#include <components/UZorvComInput.h>
#include <components/UZorvComInterface.h>
#include <components/UZorvGroup.h>
#include <controls/UPromptWindows.h>
#include <controls/URootUI.h>
#include <document/UZorvAbstractDocument.h>
#include <document/UZorvPageDocument_new.h>
#include <editor/UPreviewStop.h>
#include <editor/UZorvPageWorker.h>
#include <editor/UZorvShellFrame.h>
#include <editor/UZorvWorkArea.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvaneOptions.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QScrollBar>
#include <QToolButton>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr quint16 VkReturn = 0x0D;
constexpr quint16 VkEscape = 0x1B;
constexpr quint16 VkHome = 0x24;
constexpr quint16 VkLeft = 0x25;
constexpr quint16 VkRight = 0x27;
constexpr quint16 VkF11 = 0x7A;

// ALetter must be an upper-case ASCII letter: it is compared with the key code as it stands, and
// with the typed character after raising that to upper case. Either match is enough, so a null
// character still matches by its code.
bool IsLetterKey(quint16 Key, QChar Ch, char ALetter)
{
    return Key == quint16(ALetter) || (!Ch.isNull() && Ch.toUpper() == QLatin1Char(ALetter));
}

/** A text box has the focus: the preview's letter keys are the box's. */
bool FocusIsTextBox()
{
    QWidget *f = QApplication::focusWidget();
    return qobject_cast<QLineEdit *>(f) || qobject_cast<QPlainTextEdit *>(f);
}

// AFormPoint is in the coordinates of the widget's window, as the mouse hooks use them. A null or
// hidden widget contains nothing. Other widgets lying on top are not considered, so callers test
// those themselves.
bool Contains(const QWidget *W, const QPointF &AFormPoint)
{
    if (!W || !W->isVisible())
        return false;
    const QPoint tl = W->mapTo(W->window(), QPoint(0, 0));
    return QRect(tl, W->size()).contains(AFormPoint.toPoint());
}

} // namespace

// Carries the panel's current choices to the canvas, the shell and the comment layer. It does
// nothing before the start. Zoom is set before LayoutPage, which computes the page's place from
// the canvas's scale.
void TZorvPreviewController::ApplyDisplayOptions()
{
    TZorvPageWorker *w = FPageWorker.data();
    if (!w || !FIsStarted)
        return;
    const bool always = FLeftPanel->IsShowLinkHotArea();
    const bool hover = FLeftPanel->IsShowLinkHotAreaWihthHover();
    w->SetIsDisplayLinkArea(always);
    w->SetIsDisplayLinkAreaWhenHover(hover);
    ForEachPreviewCom(w->RootGroup(), [hover](TZorvComponent *c) { c->SetIsShowLinkAreaWhenHover(hover); });
    if (w->GetIsPreview())
        w->SetIsDisplayCommentComs(FLeftPanel->IsShowCommentComs());
    // With the permanent display off, the root's hot areas go back to opacity 0, the value on
    // which the flash also ends.
    if (!always && w->RootGroup())
        w->RootGroup()->SetLinkAreaOpacity(0);
    if (auto *shell = dynamic_cast<TZorvShellFrame *>(w->ShellFrame())) {
        // A negative value from the panel is not cast to the enum; the shell then keeps the system
        // it has. The draw mode below follows the same rule.
        if (IsMobileProject() && FLeftPanel->ShellOS() >= 0)
            shell->SetShellOS(TShellOS(FLeftPanel->ShellOS()));
        if (FLeftPanel->ShellDrawMode() >= 0)
            shell->SetShellDrawModel(TShellDrawMode(FLeftPanel->ShellDrawMode()));
        // The orientation belongs to the page's document and not to the panel, so it is taken
        // again from whichever page is current.
        if (w->CurrentPage() && w->CurrentPage()->PageDocument())
            shell->SetScreenOrientation(w->CurrentPage()->PageDocument()->ScreenOrientation());
    }
    const QColor bg = QColor::fromRgba(PreviewOptions()->PreviewBackgroundColor);
    if (FPageworkContainer)
        FPageworkContainer->SetBackgroundColor(bg);
    else
        w->setBackgroundBrush(bg);
    // The scale is set only when it really differs, so a resize or an unrelated option does not
    // set the same zoom again.
    if (!qFuzzyCompare(w->ScaleValue(), double(FLeftPanel->ZoomScale())))
        w->SetScaleValue(FLeftPanel->ZoomScale());
    // No scroll reset here: changing an option leaves the viewer where they were on the page.
    LayoutPage(false);
    if (FLeftPanel->IsShowCommentComs())
        FCommontLayer.ShowLayer();
    else
        FCommontLayer.HideLayer();
    PlaceCommentLayer();
}

// Finds the page's left and top place in pixels, then widens the view's scene area by that much
// divided by the zoom. Example: area 1200 wide, left panel 200, no remark, page 200 units at zoom
// 2, so cw is 400. Then x = 200 + (1200 - 200 - 400) / 2 = 500, and the scene area starts 250
// units before the page.
void TZorvPreviewController::LayoutPage(bool AResetScroll, bool AIsPreview)
{
    TZorvPageWorker *w = FPageWorker.data();
    if (!w)
        return;
    if (!AIsPreview) {
        // The editor lays the page out itself: the view follows the scene again.
        w->setSceneRect(QRectF());
        return;
    }
    const double zoom = w->ScaleValue();
    const TZorvPlatform platform = Platform();
    // Adding the panel's x counts only the part that is in view while it is partly slid out: 240
    // wide at x = -100 takes 140 pixels.
    const double left = FLeftPanel->isVisible() ? FLeftPanel->width() + FLeftPanel->x() : 0;
    const double right = FPageRemark->IsShow() ? width() - FPageRemark->x() : 0;
    const QRectF shell = w->Scene()->sceneRect();
    const double cw = shell.width() * zoom, ch = shell.height() * zoom;
    double x = left;
    // The page is centred in the space between the panels. A page wider than that space gets 0
    // from the max and starts at the panel's edge. MtBlank pages are not centred at all.
    if (platform != MtBlank)
        x = left + std::max(0.0, std::trunc((width() - left - right - cw) / 2));
    double y = 0;
    if (platform == MtMobile || platform == MtPad || platform == MtDesktop || platform == MtCustom)
        y = std::max(0.0, std::trunc((height() - ch) / 2));
    // The page keeps its place in the viewport through the view's own scene area:
    // the space before it (and the remark's beyond it) belongs to the scroll range.
    w->setSceneRect(shell.adjusted(-x / zoom, -y / zoom, right / zoom, 0));
    if (platform == MtMobile || platform == MtPad || platform == MtDesktop) {
        // One side being too big allows both scroll bars. The measure is the whole area, not the
        // space left between the panels. Platforms outside this condition keep the policies they
        // had.
        const bool bigger = cw > width() || ch > height();
        w->setHorizontalScrollBarPolicy(bigger ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        w->setVerticalScrollBarPolicy(bigger ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    }
    // The start of the range is its minimum, not 0: the space added before the page can push the
    // minimum below zero, and 0 would then scroll that space away.
    if (AResetScroll) {
        w->horizontalScrollBar()->setValue(w->horizontalScrollBar()->minimum());
        w->verticalScrollBar()->setValue(w->verticalScrollBar()->minimum());
    }
}

void TZorvPreviewController::PlaceCommentLayer()
{
    // The carried components lie in the page's own scene: zoom and the work area's scrolling
    // move them with the page. The clip area of a tall phone page scrolls inside the page,
    // so rolling with it is an offset of the carried components, in page units (the zoom
    // applies to it as to them). One place computes it, whatever asked for the placing.
    if (FPageWorker)
        FCommontLayer.SetScaleValue(FPageWorker->ScaleValue());
    // Rolling needs both the option and a followed clip area. Otherwise a zero offset is set,
    // which also clears one left from earlier. Only the vertical value is used.
    const bool roll = PreviewOptions()->IsScrollComments && ClipAreaView();
    FCommontLayer.SetScrollOffset(roll ? QPointF(0, FClipAreaScrollValue.y()) : QPointF());
    FCommontLayer.RepaintChild();
}

void TZorvPreviewController::PlaceNavigateBar()
{
    // Works on a copy, so the stored option is not changed here. A coordinate of 0 counts as not
    // set, for each axis by itself: in an area 1000 wide, a bar of 200 then goes to x = 770.
    QPoint pos = PreviewOptions()->ControllerQuickToolBarPos;
    if (pos.x() == 0)
        pos.setX(width() - FNavigateBar->width() - 30);
    if (pos.y() == 0)
        pos.setY(100);
    FNavigateBar->PlaceClamped(pos);
}

void TZorvPreviewController::ToggleControllerPanel()
{
    if (!FLeftPanel->isVisible()) {
        // A hidden panel is first put wholly beyond the left edge, so that showing it does not
        // flash it in place. The bar is raised after the panel to stay above it.
        FLeftPanel->move(-FLeftPanel->width(), 0);
        FLeftPanel->show();
        FLeftPanel->raise();
        FNavigateBar->raise();
        FLeftPanel->SetControllerPanelVisible(true);
    } else {
        FLeftPanel->SetControllerPanelVisible(false);
    }
}

void TZorvPreviewController::TogglePageRemark()
{
    // The option itself is flipped and the remark panel is then shown according to it, so the
    // choice outlasts this call.
    PreviewOptions()->IsPreviewDisplayPageRemark = !PreviewOptions()->IsPreviewDisplayPageRemark;
    ShowPageRemarkAsOption(true);
    FNavigateBar->raise();
}

void TZorvPreviewController::CopyAllText()
{
    if (!FPageWorker)
        return;
    const QString text = FPageWorker->GetComsText(true, false, QRectF());
    // A page without text leaves the clipboard as it was and shows no message.
    if (text.isEmpty())
        return;
    QApplication::clipboard()->setText(text);
    TToast::Show(MessageTable[msgPreviewTextHasBeenCopied], true, 500);
}

void TZorvPreviewController::ShowSelectLayer()
{
    // The layer is a sibling over the same work area, so it takes geometry(), in the parent's
    // coordinates. resizeEvent keeps it matching while it is visible.
    FSelectLayer->setGeometry(geometry());
    FSelectLayer->show();
    FSelectLayer->raise();
    FNavigateBar->raise();
}

bool TZorvPreviewController::IsFlashing() const
{
    return FFadeAni && FFadeAni->state() == QAbstractAnimation::Running;
}

// Fades the hot areas from opacity 0.5 to 0 within 800 ms, so about 0.25 at the middle. A press
// during a running flash does not restart it; with the option off, a running flash is stopped
// instead.
void TZorvPreviewController::StartHotspotFlash()
{
    TZorvPageWorker *w = FPageWorker.data();
    if (!PreviewOptions()->IsHintLinksWhenClick) {
        StopHotspotFlash();
        return;
    }
    if (!w || !w->RootGroup() || IsFlashing())
        return;
    FFadeAni = new QVariantAnimation(this);
    FFadeAni->setDuration(800);
    FFadeAni->setStartValue(0.5);
    FFadeAni->setEndValue(0.0);
    // The canvas may be destroyed while the animation runs, so each step checks a guarded pointer.
    QPointer<TZorvPageWorker> worker = w;
    connect(FFadeAni, &QVariantAnimation::valueChanged, this, [worker](const QVariant &v) {
        if (!worker || !worker->RootGroup())
            return;
        TZorvRootGroup *root = worker->RootGroup();
        root->SetLinkAreaOpacity(float(v.toDouble()));
        for (TZorvComponent *c : root->Items())
            c->SetLinkAreaOpacity(root->LinkAreaOpacity());
    });
    connect(FFadeAni, &QVariantAnimation::finished, this, [this] {
        if (FFadeAni) {
            // The animation is still emitting its signal here, so it must not be deleted directly.
            // The null member lets the next press start a new flash.
            FFadeAni->deleteLater();
            FFadeAni = nullptr;
        }
    });
    FFadeAni->start();
}

void TZorvPreviewController::StopHotspotFlash()
{
    if (!FFadeAni)
        return;
    // The member is cleared before stopping: should the finished handler run during stop(), it
    // finds null and does not schedule a second deletion.
    QVariantAnimation *a = FFadeAni;
    FFadeAni = nullptr;
    a->stop();
    delete a;
}

// ---- hooks -----------------------------------------------------------------------------------

void TZorvPreviewController::HookKeyDown(QObject *, quint16 &Key, QChar &KeyChar, TShiftState)
{
    if (FIsTerminate || !FIsStarted || !window())
        return;
    // Tested before the text box check, so F11 also works while typing.
    if (Key == VkF11 && IsPreviewApp) {
        if (FOnFullScreenChange)
            FOnFullScreenChange(!FNavigateBar->IsFullScreen());
        return;
    }
    if (FocusIsTextBox())
        return;
    // Holding a key down sends repeated presses; the flag lets only the first one toggle or copy.
    // HookKeyUp clears it on the release of any key.
    if (!FKeyPress) {
        if (IsLetterKey(Key, KeyChar, 'W')) {
            FKeyPress = true;
            ToggleControllerPanel();
            return;
        }
        if (IsLetterKey(Key, KeyChar, 'P')) {
            FKeyPress = true;
            TogglePageRemark();
            return;
        }
        if (IsLetterKey(Key, KeyChar, 'C')) {
            FKeyPress = true;
            CopyAllText();
            return;
        }
    }
    // The navigation keys act only while the controller itself has the focus, which HookMouseDown
    // gives it.
    if (QApplication::focusWidget() != this)
        return;
    switch (Key) {
    case VkHome:
        DoNavigate(stHome);
        break;
    case VkReturn:
        DoNavigate(stPlayback);
        break;
    case VkLeft:
        DoNavigate(stBack);
        break;
    case VkRight:
        DoNavigate(stForward);
        break;
    case VkEscape:
        // Escape ends the preview only inside the editor; in the preview application it does
        // nothing here.
        if (!IsPreviewApp)
            Stop();
        break;
    default:
        break;
    }
}

void TZorvPreviewController::HookKeyUp(QObject *, quint16 &, QChar &, TShiftState)
{
    FKeyPress = false;
}

void TZorvPreviewController::HookMouseDown(QObject *, TMouseButton Button, TShiftState Shift, float X, float Y)
{
    TZorvPageWorker *w = FPageWorker.data();
    if (FIsTerminate || !FIsStarted || !w || (FUIManager && FUIManager->IsStopHook()))
        return;
    const QPointF p(X, Y);
    // Presses on the panels and the exit button are left wholly to them. A press elsewhere on the
    // bar goes on, to take the focus below, but never starts a flash.
    if (Contains(FPageRemark, p) || Contains(FLeftPanel, p) || Contains(FNavigateBar->Btn_Exit, p))
        return;
    const bool onBar = Contains(FNavigateBar, p);
    const bool onCanvas = !onBar && Contains(w->viewport(), p) && !Contains(FSelectLayer, p);
    // Typing in the page: the press goes to the typing overlay first.
    if (onCanvas)
        TTextInputManager::ExecMouseDown(Button, Shift, w, X, Y);
    // Asked after the overlay has had the press, so the answer already reflects it. Taking the
    // focus below would otherwise interrupt the typing.
    if (TTextInputManager::GetIsFocusedInInput())
        return;
    if (!TTextInputManager::Instance().OpenOverlay())
        setFocus();
    if (w->IsDisplayLinkArea() || onBar || !onCanvas)
        return;
    const QPointF scene = MapWorkPoint(w, p, TZorvCoordSpace::Window, TZorvCoordSpace::Scene);
    const QPointF local = w->RootGroup()->mapFromScene(scene);
    TZorvComponent *com = w->GetTopMostCom(float(local.x()), float(local.y()), false, false, false);
    // The flash is a hint for presses that lead nowhere: a component with a link, an interaction
    // or an external URL at this point ends the method here. FillTrigger gets the point in the
    // component's own coordinates.
    if (com && com != w->RootGroup()) {
        TTriggerRecord rec;
        com->FillTrigger(rec, com->mapFromScene(scene));
        if (com->HasPageLinkOrComInteraction(rec) || !com->ExternalURL().isEmpty())
            return;
    }
    StartHotspotFlash();
}

void TZorvPreviewController::HookMouseMove(QObject *, TShiftState, float X, float Y)
{
    TZorvPageWorker *w = FPageWorker.data();
    if (!w || !w->GetIsPreview() || !FIsStarted || FIsBlockMoveProc || !FLeftPanel->IsShowRemarkWithHover())
        return;
    const QPointF p(X, Y);
    const QPointF scene = MapWorkPoint(w, p, TZorvCoordSpace::Window, TZorvCoordSpace::Scene);
    QString text;
    if (Contains(w->viewport(), p) && w->Content()->sceneBoundingRect().contains(scene)) {
        const QPointF local = w->RootGroup()->mapFromScene(scene);
        TZorvComponent *com = w->GetTopMostCom(float(local.x()), float(local.y()), true, false, false);
        if (com && com != w->RootGroup()) {
            text = com->RemarkText().trimmed();
            // Without a remark of its own, the component shows that of the nearest enclosing group
            // that has one. The climb ends at the root or at the first parent that is not a group.
            for (QGraphicsItem *it = com->parentItem(); text.isEmpty() && it; it = it->parentItem()) {
                auto *g = qobject_cast<TZorvGroup *>(it->toGraphicsObject());
                if (!g || g == w->RootGroup())
                    break;
                text = g->RemarkText().trimmed();
            }
        }
    }
    if (text.isEmpty()) {
        FRemarkLayer->HideLayer();
        return;
    }
    const QPointF at = MapWidgetPoint(window(), Host(), p);
    // ShowLayer takes the top before the left, hence y before x, in the work area's coordinates.
    FRemarkLayer->ShowLayer(text, float(at.y()), float(at.x()));
}

// ---- the clip area of a tall phone page ---------------------------------------------------

IScrollViewCom *TZorvPreviewController::ClipAreaView() const
{
    return FClipAreaCom ? dynamic_cast<IScrollViewCom *>(FClipAreaCom.data()) : nullptr;
}

void TZorvPreviewController::HookClipAreaScrollView()
{
    // Unhooking first keeps our own handler from being saved as the old one, which would make it
    // call itself without end.
    UnhookClipAreaScrollView();
    TZorvPageWorker *w = FPageWorker.data();
    TZorvRootGroup *root = w ? w->RootGroup() : nullptr;
    TZorvComponent *com = root ? root->GetComByAlias(ClipAreaAlias()) : nullptr;
    auto *view = dynamic_cast<IScrollViewCom *>(com);
    if (!view)
        return;
    FClipAreaCom = com;
    FOldOnClipAreaScroll = view->OnScrollChange;
    view->OnScrollChange = [this](IScrollViewCom *Sender, const QPointF &AValue) {
        // The earlier handler is called in every case; only our own part depends on the preview
        // running.
        if (FOldOnClipAreaScroll)
            FOldOnClipAreaScroll(Sender, AValue);
        if (!FIsStarted || FIsTerminate)
            return;
        FClipAreaScrollValue = AValue;
        PlaceCommentLayer();
    };
}

void TZorvPreviewController::UnhookClipAreaScrollView()
{
    // The earlier handler is put back only if the component still exists; the guarded pointer
    // turns null when it is destroyed.
    if (IScrollViewCom *view = ClipAreaView())
        view->OnScrollChange = FOldOnClipAreaScroll;
    FClipAreaCom = nullptr;
    FOldOnClipAreaScroll = nullptr;
}

bool TZorvPreviewController::WheelScrollView(const QPointF &AViewportPoint, int ADelta)
{
    TZorvPageWorker *w = FPageWorker.data();
    if (!w || ADelta == 0)
        return false;
    // The innermost scroll view under the pointer that can still move that way takes it.
    const QList<QGraphicsItem *> under = w->items(AViewportPoint.toPoint());
    // The items come topmost first, and from each the climb goes outwards through its parents, so
    // an inner view is asked before the one around it.
    for (QGraphicsItem *item : under) {
        for (QGraphicsItem *it = item; it; it = it->parentItem()) {
            auto *view = dynamic_cast<IScrollViewCom *>(it->toGraphicsObject());
            if (!view || !view->CanVertScroll())
                continue;
            // A notch of 120 moves 60 page units, as the work area scrolls.
            const double range = std::max(0.0, view->GetMaxValue().height() - view->GetViewPortSize().height());
            // A negative delta scrolls down. Example: content 1000, view 400, so the range is 600;
            // from 590 a delta of -120 gives 650, clamped to 600.
            const double pos = std::clamp(double(view->GetVertPosition()) - ADelta / 2.0, 0.0, range);
            // A view already at its end does not take the wheel, and the search goes on to an
            // outer one. The 1 is added because qFuzzyCompare is unreliable when a value is 0.
            if (qFuzzyCompare(pos + 1, double(view->GetVertPosition()) + 1))
                continue;
            view->SetVertPosition(float(pos));
            return true;
        }
    }
    return false;
}

// ---- size ------------------------------------------------------------------------------------

bool TZorvPreviewController::eventFilter(QObject *AObject, QEvent *AEvent)
{
    if (AObject == Host() && AEvent->type() == QEvent::Resize)
        setGeometry(Host()->rect());
    // Installed after the work area's own filter, so asked first: a wheel over a scroll view
    // of the played page scrolls the view, any other the work area.
    if (AObject == FWheelViewport.data() && AEvent->type() == QEvent::Wheel && FIsStarted && !FIsTerminate) {
        auto *e = static_cast<QWheelEvent *>(AEvent);
        // With Ctrl or Shift held, the wheel is not offered to the scroll views and passes on.
        if (!(e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) &&
            WheelScrollView(e->position(), e->angleDelta().y()))
            return true;
    }
    return QWidget::eventFilter(AObject, AEvent);
}

void TZorvPreviewController::resizeEvent(QResizeEvent *E)
{
    QWidget::resizeEvent(E);
    FLeftPanel->resize(FLeftPanel->width(), height());
    FPageRemark->resize(FPageRemark->width(), height());
    // While playing, a hidden remark panel waits just beyond the right edge, so its place must
    // follow the new width.
    if (FIsStarted)
        FPageRemark->move(FPageRemark->IsShow() ? width() - FPageRemark->width() : width(), 0);
    else
        FPageRemark->InitBounds();
    if (FSelectLayer->isVisible())
        FSelectLayer->setGeometry(geometry());
    if (!FIsStarted)
        return;
    // Comes after the panels are sized and moved, because LayoutPage reads their positions to find
    // the free space.
    ApplyDisplayOptions();
    PlaceCommentLayer();
    // The bar keeps the place the viewer gave it (the option), else its default, inside the area.
    PlaceNavigateBar();
}
