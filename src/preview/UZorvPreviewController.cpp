/*
 * Turns the editor's page worker into a player for the project and turns it back afterwards.
 * SetPageworker and SetPageworkeContainer save the editor's settings and callbacks and chain their
 * own handlers in front; EndPreview puts them back, so both belong before each Start. Start loads
 * the current page in preview state, ReadyContinue hooks mouse and keyboard, and Stop lets the
 * page finish before EndPreview restores the editor. Page changes come through DoNavigate or
 * SkipPage, meet in LoadTarget and finish in PageLoadedSteps. FIsStarted, FStopping and
 * FIsTerminate decide which callbacks may still act, since loads and transitions can finish late.
 */
#include "UZorvPreviewController.h"

#include "FramePreviewPanels.h"
#include "UPreviewSupport.h"
#include "UTextInputManager.h"

#include <components/UZorvComBase.h>
#include <components/UZorvGroup.h>
#include <controls/UPromptWindows.h>
#include <controls/URootUI.h>
#include <document/UDocumentParams.h>
#include <document/UZorvAbstractDocument.h>
#include <document/UZorvDocument.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvProjectManager.h>
#include <editor/UPageExport.h>
#include <editor/UPreviewStop.h>
#include <editor/UCanvasWriteBack.h>
#include <editor/UZorvPageWorker.h>
#include <editor/UZorvShellFrame.h>
#include <editor/UZorvWorkArea.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvAlert.h>
#include <foundation/UZorvaneOptions.h>
#include <foundation_ui/ZvUiHelpers.h>
#include <interactions/UPreview.h>

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QGraphicsScene>
#include <QResizeEvent>
#include <QScrollBar>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {

// The history holds guarded pointers, so a page deleted meanwhile leaves a null entry; this gives
// the remaining pages in their order.
QList<TZorvPage *> Alive(const QList<QPointer<TZorvPage>> &AList)
{
    QList<TZorvPage *> r;
    for (const QPointer<TZorvPage> &p : AList)
        if (p)
            r.append(p.data());
    return r;
}

// Null stands both for an empty list and for a last page that has been deleted.
TZorvPage *LastOf(const QList<QPointer<TZorvPage>> &AList)
{
    return AList.isEmpty() ? nullptr : AList.last().data();
}

// Pages are compared by ID, so two objects for one page count as the same. Null equals nothing,
// not even another null.
bool SamePage(const TZorvPage *A, const TZorvPage *B)
{
    return A && B && A->ID() == B->ID();
}

} // namespace

// Builds the panels as children of the host, beside the controller rather than inside it, and
// wires their callbacks to the methods here. They stay hidden until Start.
TZorvPreviewController::TZorvPreviewController(QWidget *AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("PreviewController"));
    // Client-aligned over the work area, but the page under it takes the mouse.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::ArrowCursor);
    FUIManager = RootUI().Manager();
    QWidget *host = Host();
    if (host) {
        setGeometry(host->rect());
        host->installEventFilter(this);
    }
    // Side panel.
    FLeftPanel = new TFrame_PreviewControllerPanel(host);
    FLeftPanel->move(0, 0);
    FLeftPanel->setVisible(PreviewOptions()->IsShowControllerPanel);
    FLeftPanel->OnRunConfigChange = [this](QObject *) { ApplyDisplayOptions(); };
    FLeftPanel->OnProjectTreeLoaded = [this](QObject *) {
        // Selects the page now playing and falls back to the page the preview began on. Before
        // SetPageworker has supplied a page, nothing is selected.
        if (FOldPage && FLeftPanel->Tree())
            FLeftPanel->SelectPage(FPageWorker && FPageWorker->CurrentPage() ? FPageWorker->CurrentPage()
                                                                             : FOldPage.data());
    };
    FLeftPanel->OnPositionChange = [this](QObject *, const QPointF &) {
        if (!FIsStarted)
            return;
        if (FPageWorker)
            FPageWorker->SetScaleValue(FLeftPanel->ZoomScale());
        LayoutPage(false);
        // The part of the panel still in view: a panel 240 wide at x = -100 leaves 140, and at x =
        // -240 it leaves 0. The option below is stored as shown only when the panel is fully out,
        // at x = 0.
        FOffsetLeft = float(FLeftPanel->width() + FLeftPanel->x());
        PreviewOptions()->IsShowControllerPanel = FLeftPanel->x() == 0 && FLeftPanel->isVisible();
        PlaceCommentLayer();
    };
    FLeftPanel->OnZoomChange = [this](QObject *, float AZoom) {
        if (FPageWorker)
            FPageWorker->SetScaleValue(AZoom);
        LayoutPage(true);
    };
    FLeftPanel->OnOpenPageChange = [this](QObject *, TZorvPage *APage) {
        // A page opened from the tree comes without a link. Clearing it keeps DoSkipPage from
        // playing the animation of the link followed before.
        FCurrentSkipLink = nullptr;
        SkipPage(APage);
    };
    // Navigation bar.
    FNavigateBar = new TFrame_navigateBar(host);
    FNavigateBar->OnShowControllerPanel = [this](QObject *) { ToggleControllerPanel(); };
    FNavigateBar->OnExitPreview = [this](QObject *) { Stop(); };
    FNavigateBar->OnNavigate = [this](QObject *, TNavigateType T) { DoNavigate(T); };
    FNavigateBar->OnCopyAllText = [this](QObject *) { CopyAllText(); };
    FNavigateBar->OnCopySelText = [this](QObject *) { ShowSelectLayer(); };
    FNavigateBar->OnDisplayPageRemark = [this] { TogglePageRemark(); };
    FNavigateBar->OnFullScreenChange = [this](bool AValue) {
        if (FOnFullScreenChange)
            FOnFullScreenChange(AValue);
    };
    // Page remark.
    FPageRemark = new TFrm_PageRemark(host);
    FPageRemark->InitBounds();
    FPageRemark->OnPositionChanged = [this](QObject *) {
        if (!FIsStarted)
            return;
        LayoutPage(false);
        PlaceCommentLayer();
    };
    FRemarkLayer = new TRemarkLayer(host);
    FSelectLayer = new TSelectLayer(host);
    FSelectLayer->OnSelected = [this](QObject *, const QRectF &ARect) {
        if (!FPageWorker)
            return;
        // The band arrives in window coordinates, while the worker collects texts by scene
        // rectangle, so it is mapped first. An empty result leaves the clipboard as it was.
        const QRectF scene = MapWorkRect(FPageWorker, ARect, TZorvCoordSpace::Window, TZorvCoordSpace::Scene);
        const QString text = FPageWorker->GetComsText(false, false, scene);
        if (text.isEmpty())
            return;
        QApplication::clipboard()->setText(text);
        TToast::Show(MessageTable[msgPreviewTextHasBeenCopied], true, 500);
    };
    for (QWidget *w : {static_cast<QWidget *>(FLeftPanel), static_cast<QWidget *>(FNavigateBar),
                       static_cast<QWidget *>(FPageRemark)})
        w->hide();
    hide();
}

TZorvPreviewController::~TZorvPreviewController()
{
    // The hooks name methods of this object, so they come off before anything is torn down.
    // RemoveHooks does nothing if Stop has already run it.
    RemoveHooks();
    UnhookClipAreaScrollView();
    if (FPageView)
        FPageView->hide();
    StopHotspotFlash();
    if (QWidget *host = Host())
        host->removeEventFilter(this);
    if (FWheelViewport)
        FWheelViewport->removeEventFilter(this);
    // The panels lie beside the controller in the work area: they go with it.
    delete FLeftPanel;
    delete FNavigateBar;
    delete FPageRemark;
    delete FRemarkLayer;
    delete FSelectLayer;
    delete FPageView;
}

QWidget *TZorvPreviewController::Host() const
{
    return parentWidget();
}

// Null selects the root manager. Choose the manager before ReadyContinue, since RemoveHooks
// unhooks from whichever manager is set at that moment.
void TZorvPreviewController::SetUIManager(TFormUIManager *AManager)
{
    FUIManager = AManager ? AManager : RootUI().Manager();
}

void TZorvPreviewController::SetTransitionScheduler(std::function<void(int, std::function<void()>)> AScheduler)
{
    // Kept as well as passed on, because the page view is not made until the first animated page
    // change and takes the scheduler then.
    FTransitionScheduler = std::move(AScheduler);
    if (FPageView)
        FPageView->SetScheduler(FTransitionScheduler);
}

void TZorvPreviewController::SetOnFullScreenChange(std::function<void(bool)> AProc)
{
    FOnFullScreenChange = std::move(AProc);
}

void TZorvPreviewController::SetIsFullScreen(bool AValue)
{
    FNavigateBar->SetIsFullScreen(AValue);
}

void TZorvPreviewController::SetPageworkeContainer(TZorvPageWorkContainer *AContainer)
{
    FPageworkContainer = AContainer;
    if (!AContainer)
        return;
    // The container's own handler is kept, called first and put back by EndPreview. Set the
    // container once per preview: a second call would save this handler as the old one, and it
    // would then call itself.
    FOldOnScrollAreaValueChange = AContainer->OnScrollPosValueChange;
    AContainer->OnScrollPosValueChange = [this](TZorvPageWorkContainer *Sender) {
        if (FOldOnScrollAreaValueChange)
            FOldOnScrollAreaValueChange(Sender);
        PlaceCommentLayer();
    };
}

void TZorvPreviewController::SetPageworker(TZorvPageWorker *AWorker)
{
    FPageWorker = AWorker;
    if (!AWorker)
        return;
    // What is read here is what EndPreview returns the editor to: scale, page, shell and
    // callbacks. The rule of one call per preview holds here too, as the handlers below are
    // chained in the same way.
    FOldPageWorkerScale = AWorker->ScaleValue();
    FOldPage = AWorker->CurrentPage();
    if (auto *shell = dynamic_cast<TZorvShellFrame *>(AWorker->ShellFrame())) {
        FOldShellOS = shell->ShellOS();
        FOldShellDrawMode = shell->ShellDrawModel();
        FOldOnShellChange = shell->OnShellChange;
        shell->OnShellChange = [this](QObject *Sender) {
            if (FOldOnShellChange)
                FOldOnShellChange(Sender);
            // A change of shell can leave the worker at another scale than the panel shows; while
            // playing, the panel's zoom wins.
            if (FIsStarted && FPageWorker && !qFuzzyCompare(FPageWorker->ScaleValue(), double(FLeftPanel->ZoomScale())))
                FPageWorker->SetScaleValue(FLeftPanel->ZoomScale());
        };
    }
    FOldPageworkerZoomChange = AWorker->OnZoomChange;
    AWorker->OnZoomChange = [this](TZorvPageWorker *Sender, double AOld, double ANew) {
        if (FOldPageworkerZoomChange)
            FOldPageworkerZoomChange(Sender, AOld, ANew);
        // Before Start, and when the scale has not really changed, the layout and the panel's zoom
        // value stay as they are.
        if (qFuzzyCompare(AOld, ANew) || !FIsStarted)
            return;
        LayoutPage(false);
        PlaceCommentLayer();
        FLeftPanel->SetZoomValue(float(ANew));
    };
    FOldAfterPageLoad = AWorker->OnAfterPageLoad;
    AWorker->OnAfterPageLoad = [this](TZorvPageWorker *Sender, TZorvPage *APage) {
        if (FOldAfterPageLoad)
            FOldAfterPageLoad(Sender, APage);
        // Pages the worker loads outside the preview are not reported.
        if (Sender->GetIsPreview() && OnPageShown)
            OnPageShown(APage);
    };
    FLeftPanel->SetPageName(FOldPage ? FOldPage->Title() : QString());
    FLeftPanel->SetZorvPlatform(AWorker->ProjectParams().ZorvPlatform);
    FLeftPanel->SetDefaultZoomList({});
    FSelectLayer->SetPageWorker(AWorker);
}

void TZorvPreviewController::SetProjectManager(TProjectManager *AManager)
{
    FProjectManager = AManager;
    TZorvDocument *doc = AManager ? AManager->Document() : nullptr;
    if (!doc)
        return;
    FLeftPanel->SetProjectName(doc->MainModule() ? doc->MainModule()->Title() : QString());
    FLeftPanel->SetProjectManager(AManager);
    if (IsPreviewApp && !doc->PreviewParam().IsShowControllerPanel())
        FLeftPanel->hide();
}

TZorvPlatform TZorvPreviewController::Platform() const
{
    // Without a worker the project counts as a web project, so callers may ask at any time.
    return FPageWorker ? FPageWorker->ProjectParams().ZorvPlatform : MtWeb;
}

bool TZorvPreviewController::IsMobileProject() const
{
    const TZorvPlatform p = Platform();
    return p == MtMobile || p == MtPad;
}

QList<TZorvPage *> TZorvPreviewController::BackPageList() const
{
    return Alive(FBackPageList);
}

QList<TZorvPage *> TZorvPreviewController::NextPageList() const
{
    return Alive(FNextPageList);
}

// ---- life cycle ------------------------------------------------------------------------------

void TZorvPreviewController::Start(int ADelay)
{
    // Start needs a worker and does nothing while a preview is running. The order below matters:
    // flags are reset and the page saved before the worker enters preview state, and the editor's
    // settings are read before they are changed.
    TZorvPageWorker *w = FPageWorker.data();
    if (!w || FIsStarted)
        return;
    if (OnStartPreviewvBefore)
        OnStartPreviewvBefore(this);
    FClipAreaScrollValue = QPointF();
    // Reset ahead of the load, because the load's callback gives up when it finds FIsTerminate
    // set.
    FIsTerminate = false;
    FStopping = false;
    if (QWidget *host = Host())
        setGeometry(host->rect());
    show();
    FLeftPanel->resize(FLeftPanel->width(), height());
    // The viewer plays a project as its author set it up: a project that hides the side
    // panel starts without it (the viewer's "W" still brings it in).
    TZorvDocument *doc = FProjectManager ? FProjectManager->Document() : nullptr;
    const bool hiddenByProject = IsPreviewApp && doc && !doc->PreviewParam().IsShowControllerPanel();
    FLeftPanel->setVisible(PreviewOptions()->IsShowControllerPanel && !hiddenByProject);
    FNavigateBar->show();
    PlaceNavigateBar();
    FPageRemark->InitBounds();
    // The page plays as edited: its document takes the canvas's edits, once, and is
    // what the preview builds the page from.
    SavePageIfEdited(*w, true);
    const TZorvPlatform platform = Platform();
    // Phone, pad and desktop projects play without scroll bars on the worker; the others get them
    // when the page is larger than the view.
    const bool fixedBars = platform == MtMobile || platform == MtPad || platform == MtDesktop;
    w->setHorizontalScrollBarPolicy(fixedBars ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    w->setVerticalScrollBarPolicy(fixedBars ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    // Remembered before the panel's shell choice is set up; EndPreview compares the viewer's
    // choice with it to see whether the project needs changing.
    if (FProjectManager && FProjectManager->Document())
        FOldMobilePreviewShellOS = FProjectManager->Document()->PreviewParam().ShellOS();
    if (FPageworkContainer) {
        FOldRulers = FPageworkContainer->IsShowRuler();
        FOldBackground = FPageworkContainer->BackgroundColor();
        FPageworkContainer->SetIsShowRuler(false);
    }
    w->SetIsPreview(true);
    FLeftPanel->InitSelectShellOS();
    TZorvPage *page = w->CurrentPage();
    QPointer<TZorvPreviewController> self(this);
    w->LoadPageInPreviewState(
        page,
        [self] {
            // With a delay the load may finish after the controller is gone or the preview has
            // ended; the guarded pointer covers the first case and the flag the second.
            if (!self || self->FIsTerminate)
                return;
            self->StartLoadInteractions();
            self->SetRemarkFlagsVisible(false);
            self->HookClipAreaScrollView();
            if (PreviewOptions()->IsPreviewDisplayPageRemark)
                self->ShowPageRemarkAsOption(false);
        },
        ADelay, false, false);
    FLeftPanel->SelectPage(w->CurrentPage());
    FIsDelayStartLoadInteractive = false;
    if (FPageworkContainer)
        FPageworkContainer->SetIsPreview(true);
    FWheelViewport = w->viewport();
    FWheelViewport->installEventFilter(this);
    FPopupMenu = w->ComPopupMenu();
    FParentPopupMenu = w->PageContentPopupMenu();
    // The editor's context menus are taken off while the page plays; EndPreview hands them back
    // from the two fields.
    w->SetComPopupMenu(nullptr);
    w->SetPageContentPopupMenu(nullptr);
    // Set before the layout calls, since the zoom, shell and panel handlers ignore changes until
    // the preview counts as started.
    FIsStarted = true;
    ApplyDisplayOptions();
    LayoutPage(true);
    PlaceCommentLayer();
    AttachComments();
    FOffsetLeft = FLeftPanel->isVisible() ? float(FLeftPanel->width() + FLeftPanel->x()) : 0;
    // Each raise puts its widget above those raised before, so the remark bubble ends on top, over
    // the navigation bar, the page remark and the side panel.
    FLeftPanel->raise();
    FPageRemark->raise();
    FNavigateBar->raise();
    FRemarkLayer->raise();
    setFocus();
}

// Start does not set the hooks; this call does. FHooked keeps them from being set twice, and the
// manager's stop flag is remembered for EndPreview.
void TZorvPreviewController::ReadyContinue()
{
    if (!FUIManager || FHooked)
        return;
    FOldStopHook = FUIManager->IsStopHook();
    FUIManager->HookMouseMove(MakeHook(this, &TZorvPreviewController::HookMouseMove));
    FUIManager->HookKeyDown(MakeHook(this, &TZorvPreviewController::HookKeyDown));
    FUIManager->HookKeyUp(MakeHook(this, &TZorvPreviewController::HookKeyUp));
    FUIManager->HookMouseDown(MakeHook(this, &TZorvPreviewController::HookMouseDown));
    FHooked = true;
    FIsBlockMoveProc = false;
}

// Must name the same four methods as ReadyContinue, so a hook added there needs its counterpart
// here.
void TZorvPreviewController::RemoveHooks()
{
    if (!FHooked || !FUIManager)
        return;
    FUIManager->UnHookMouseMove(MakeHook(this, &TZorvPreviewController::HookMouseMove));
    FUIManager->UnHookKeyDown(MakeHook(this, &TZorvPreviewController::HookKeyDown));
    FUIManager->UnHookKeyUp(MakeHook(this, &TZorvPreviewController::HookKeyUp));
    FUIManager->UnHookMouseDown(MakeHook(this, &TZorvPreviewController::HookMouseDown));
    FHooked = false;
}

// First half of ending. It is ignored while a text band is being dragged, and FStopping turns away
// a second call until EndPreview has run. Typing is ended here, so what was typed is written while
// the page is still loaded.
void TZorvPreviewController::Stop()
{
    if (!FIsStarted || FStopping || FSelectLayer->IsSelecting())
        return;
    FStopping = true;
    RemoveHooks();
    StopHotspotFlash();
    TTextInputManager::StopInput();
    TZorvPageWorker *w = FPageWorker.data();
    if (!w) {
        EndPreview();
        return;
    }
    QPointer<TZorvPreviewController> self(this);
    // The page may have closing work to do, and EndPreview follows when that reports back. The
    // controller may be gone by then, hence the guard.
    BeforeStopPreviewAction(*w, [self] {
        if (self)
            self->EndPreview();
    });
}

void TZorvPreviewController::EndPreview()
{
    if (!FIsStarted)
        return;
    // Raised before anything is undone, so that a page load or transition finishing now no longer
    // starts interactions on the page.
    FIsTerminate = true;
    if (IInteractiveManager *m = InteractiveManager()) {
        // The finish callback is taken off first, so terminating the interactions does not call
        // it.
        m->SetTerminateFinishProc(nullptr);
        m->TerminateAll();
    }
    TZorvPageWorker *w = FPageWorker.data();
    // The comment components get their own stacking and mouse back before the page is cleared
    // further down.
    DetachComments();
    UnhookClipAreaScrollView();
    FClipAreaScrollValue = QPointF();
    if (FWheelViewport)
        FWheelViewport->removeEventFilter(this);
    FWheelViewport = nullptr;
    if (FPageView) {
        FPageView->Stop();
        FPageView->hide();
    }
    if (w) {
        w->RestoreComsState(w->RootGroup());
        w->SetIsDisplayCommentComs(true);
        SetRemarkFlagsVisible(true);
        // The editor's callbacks return before the scale is set; otherwise the preview's zoom
        // handler, still active while FIsStarted is true, would lay out the page again and move
        // the panel's zoom.
        w->OnZoomChange = FOldPageworkerZoomChange;
        w->OnAfterPageLoad = FOldAfterPageLoad;
        w->SetScaleValue(FOldPageWorkerScale);
        if (auto *shell = dynamic_cast<TZorvShellFrame *>(w->ShellFrame())) {
            // For the same reason the shell's callback goes back before its system: the preview's
            // handler would set the panel's zoom over the scale just restored.
            shell->OnShellChange = FOldOnShellChange;
            shell->SetShellOS(FOldShellOS);
            shell->SetShellDrawModel(FOldShellDrawMode);
        }
        w->SetComPopupMenu(FPopupMenu);
        w->SetPageContentPopupMenu(FParentPopupMenu);
        if (w->RootGroup())
            w->RootGroup()->SetLinkAreaOpacity(0);
        w->SetIsDisplayLinkArea(false);
        w->SetIsDisplayLinkAreaWhenHover(false);
    }
    if (FPageworkContainer) {
        FPageworkContainer->SetIsPreview(false);
        FPageworkContainer->OnScrollPosValueChange = FOldOnScrollAreaValueChange;
        FPageworkContainer->SetIsShowRuler(FOldRulers);
        FPageworkContainer->SetBackgroundColor(FOldBackground);
    }
    // The device shell the viewer chose for a phone project is the project's from now on.
    if (!IsPreviewApp && IsMobileProject() && FProjectManager && FProjectManager->Document() &&
        FLeftPanel->ShellOS() >= 0 && TShellOS(FLeftPanel->ShellOS()) != FOldMobilePreviewShellOS)
        FProjectManager->Document()->PreviewParam().SetShellOS(TShellOS(FLeftPanel->ShellOS()));
    if (w) {
        // Back to the editor on the page it showed before the preview.
        TZorvPage *page = FOldPage ? FOldPage.data() : w->CurrentPage();
        // The page to return to was chosen above, before clearing, because CurrentPage is asked
        // there when the old page no longer exists. The editor's load follows once preview state
        // is off.
        w->Clear(false, false);
        w->SetIsPreview(false);
        w->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        w->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        if (page)
            w->LoadPage(page, false, false);
        LayoutPage(true, false);
    }
    if (FUIManager)
        FUIManager->SetIsStopHook(FOldStopHook);
    FLeftPanel->hide();
    FNavigateBar->hide();
    FPageRemark->hide();
    FRemarkLayer->hide();
    FSelectLayer->hide();
    hide();
    // Cleared before OnEndPreviewAfter is called, so its handler finds the preview fully ended and
    // Start would be accepted again.
    FIsStarted = false;
    FStopping = false;
    if (OnEndPreviewAfter)
        OnEndPreviewAfter(this);
}

// The flag is tested here as well, so callers reached from late load callbacks cannot start
// interactions once ending has begun.
void TZorvPreviewController::StartLoadInteractions()
{
    if (FPageWorker && !FIsTerminate)
        FPageWorker->StartOnLoadInteraction(nullptr);
}

// Reaches components in nested groups too, through ForEachPreviewCom, which accepts a missing root
// group.
void TZorvPreviewController::SetRemarkFlagsVisible(bool AValue)
{
    if (FPageWorker)
        ForEachPreviewCom(FPageWorker->RootGroup(), [AValue](TZorvComponent *c) { c->SetRemarkFlagVisible(AValue); });
}

void TZorvPreviewController::AttachComments()
{
    // Blank projects keep their comments in the page's own stacking, and nothing is lifted once
    // ending has begun.
    if (!FPageWorker || FIsTerminate || Platform() == MtBlank)
        return;
    FCommontLayer.AppendCom(FPageWorker.data());
    if (FLeftPanel->IsShowCommentComs())
        FCommontLayer.ShowLayer();
    else
        FCommontLayer.HideLayer();
}

void TZorvPreviewController::DetachComments()
{
    FCommontLayer.RemoveCom(FPageWorker.data());
}

// ---- navigation ------------------------------------------------------------------------------

void TZorvPreviewController::LoadTarget(TZorvPage *APage, std::function<void()> AAfter, int ADelay, bool ADelayFree)
{
    TZorvPageWorker *w = FPageWorker.data();
    if (!w || !APage)
        return;
    // Everything tied to the outgoing page is released before it is replaced: comments are put
    // back, the clip area is unhooked and typed text is written. The page is also remembered as
    // FLastOpenPage, the target of stPlayback.
    DetachComments();
    FLastOpenPage = w->CurrentPage();
    UnhookClipAreaScrollView();
    TTextInputManager::StopInput();
    w->LoadPageInPreviewState(APage, std::move(AAfter), ADelay, ADelayFree, false);
}

// Keeps two stacks, back and forward, with the latest page at the end of each. With back [A, B]
// and C showing, stBack loads B and leaves back [A], forward [C]; stForward then loads C and
// leaves back [A, B] and forward empty.
void TZorvPreviewController::DoNavigate(TNavigateType AType)
{
    TZorvPageWorker *w = FPageWorker.data();
    if (!w || !FIsStarted || FIsTerminate || FSelectLayer->IsSelecting())
        return;
    TZorvPage *current = w->CurrentPage();
    TZorvPage *target = nullptr;
    switch (AType) {
    case stHome: {
        TZorvDocument *doc = FProjectManager ? FProjectManager->Document() : nullptr;
        target = doc ? doc->GetFirstPage() : nullptr;
        if (!target)
            return;
        // Going home counts as a new step, so the forward list is dropped. On the home page itself
        // the lists stay as they are.
        if (!SamePage(target, current)) {
            FBackPageList.append(current);
            FNextPageList.clear();
        }
        break;
    }
    case stBack:
        if (BackPageList().isEmpty()) {
            TToast::Show(MessageTable[msgPreviewNoPreviousStep]);
            return;
        }
        // The check above found at least one page still existing, so dropping deleted entries from
        // the end stops at a real page.
        while (!FBackPageList.isEmpty() && !FBackPageList.last())
            FBackPageList.removeLast();
        target = LastOf(FBackPageList);
        if (SamePage(target, current))
            return;
        FNextPageList.append(current);
        FBackPageList.removeLast();
        break;
    case stForward:
        if (NextPageList().isEmpty()) {
            TToast::Show(MessageTable[msgPreviewNoNextStep]);
            return;
        }
        while (!FNextPageList.isEmpty() && !FNextPageList.last())
            FNextPageList.removeLast();
        target = LastOf(FNextPageList);
        if (SamePage(target, current))
            return;
        FBackPageList.append(current);
        FNextPageList.removeLast();
        break;
    case stPlayback:
        target = FLastOpenPage.data();
        if (!target)
            return;
        // When the last open page is also next in one of the lists, the move is made as a normal
        // back or forward step, so the lists stay in step. Otherwise the page is loaded without
        // touching them.
        if (target == LastOf(FBackPageList)) {
            DoNavigate(stBack);
            return;
        }
        if (target == LastOf(FNextPageList)) {
            DoNavigate(stForward);
            return;
        }
        break;
    }
    if (!target || SamePage(target, current))
        return;
    QPointer<TZorvPreviewController> self(this);
    LoadTarget(
        target,
        [self] {
            if (!self)
                return;
            self->PageLoadedSteps();
            self->StartLoadInteractions();
        },
        0, true);
}

void TZorvPreviewController::GoBack()
{
    DoNavigate(stBack);
}

// A link to an unknown or deleted page ends as null, and the overload below answers that with a
// message. The link is kept for its animation settings, which DoSkipPage reads.
void TZorvPreviewController::SkipPage(TZorvLink *ALink)
{
    FCurrentSkipLink = ALink;
    TZorvDocument *doc = FProjectManager ? FProjectManager->Document() : nullptr;
    TZorvPage *page = doc && ALink ? doc->FindPageByID(ALink->TargetPageID()) : nullptr;
    if (page && page->IsDeleted())
        page = nullptr;
    SkipPage(page);
}

void TZorvPreviewController::SkipPage(TZorvPage *APage)
{
    FTargetPage = APage;
    if (!APage) {
        TAlert::Ok(MessageTable[msgPreviewPageNotExist]);
        return;
    }
    TZorvPage *current = FPageWorker ? FPageWorker->CurrentPage() : nullptr;
    if (current && !SamePage(current, APage)) {
        // The load may not have finished when the same link is pressed again: with A still
        // showing, A is already last in the list and is not added twice.
        if (LastOf(FBackPageList) != current)
            FBackPageList.append(current);
        FNextPageList.clear();
    }
    // Holds off the pointer handling while pages change. DoSkipPage releases it when no animation
    // plays, and PageSkiped does so after one.
    FIsBlockMoveProc = true;
    FRemarkLayer->HideLayer();
    TTextInputManager::StopInput();
    DoSkipPage();
}

QImage TZorvPreviewController::PageSnapshot()
{
    if (!FPageWorker)
        return QImage();
    TExportOptions o;
    // Taken at the worker's scale, so the picture matches the size of the page on screen. Shell,
    // comments and overhanging components are left out, as the picture covers just the page area
    // in a transition.
    o.Scale = FPageWorker->ScaleValue();
    o.IsTransparentBackground = false;
    o.IsIncludeBorderLine = false;
    o.IsIncludeOverBoundsComs = false;
    o.IsIncludeDeviceShell = false;
    o.IsIncludeCommentComs = false;
    o.IsIncludeOverBoundsCommentComs = false;
    return PageSnapshotExporter().SnapBitmapForExport(*FPageWorker, o);
}

void TZorvPreviewController::DoSkipPage()
{
    TZorvPageWorker *w = FPageWorker.data();
    TZorvPage *target = FTargetPage.data();
    TZorvPage *current = w ? w->CurrentPage() : nullptr;
    if (FIsTerminate || !w || !target)
        return;
    if (SamePage(target, current)) {
        // Nothing loads: the pointer is free to show remarks again.
        FIsBlockMoveProc = false;
        return;
    }
    TZorvLink *link = FCurrentSkipLink.data();
    const bool sameTurn = current && current->PageDocument() && target->PageDocument() &&
                          current->PageDocument()->ScreenOrientation() == target->PageDocument()->ScreenOrientation();
    // An animation plays only for a followed link in a phone or pad project, between pages of
    // equal orientation. Portrait to landscape, for example, loads directly, whatever the link
    // asks for.
    const bool transition = link && IsMobileProject() && sameTurn && link->Animate != AmNone;
    FIsDelayStartLoadInteractive = transition;
    if (transition) {
        if (!FPageView) {
            FPageView = new TPageView(Host());
            FPageView->setObjectName(QStringLiteral("PreviewPageView"));
            if (FTransitionScheduler)
                FPageView->SetScheduler(FTransitionScheduler);
            FPageView->OnPageSkiped = [this](TPageView *) { PageSkiped(); };
        }
        FPageView->Clear();
        // The page view is a child of the host, so the page's rectangle goes from scene to window
        // and then to host coordinates to cover the page exactly.
        const QRectF scene = w->Content()->sceneBoundingRect();
        const QRectF win = MapWorkRect(w, scene, TZorvCoordSpace::Scene, TZorvCoordSpace::Window);
        const QPointF topLeft = MapWidgetPoint(w->window(), Host(), win.topLeft());
        FPageView->setGeometry(QRectF(topLeft, win.size()).toAlignedRect());
        // The outgoing page has to be pictured now, since LoadTarget below replaces it.
        FPageView->SetCurrentPageBmp(PageSnapshot());
        FPageView->show();
        FPageView->raise();
    }
    StopHotspotFlash();
    QPointer<TZorvPreviewController> self(this);
    // Copied out of the link, which may no longer exist when the load's callback runs.
    const TZorvLinkAnimateType ani = link ? link->Animate : AmNone;
    const int duration = link ? link->AnimateDuration : 0;
    const int delay = link ? link->AnimateAutoDelay : 0;
    LoadTarget(
        target,
        [self, transition, ani, duration, delay] {
            if (!self)
                return;
            self->PageLoadedSteps();
            if (!transition) {
                self->StartLoadInteractions();
                self->FIsBlockMoveProc = false;
                return;
            }
            if (self->FIsTerminate || !self->FPageView)
                return;
            // Pictured after PageLoadedSteps, so the new page already has its final scale and
            // layout. Its load interactions wait until PageSkiped, when the animation is over.
            self->FPageView->SetNextPageBmp(self->PageSnapshot());
            self->FPageView->raise();
            self->FPageView->Skip(ani, duration, delay);
        },
        0, true);
}

// Called by the page view when its animation ends. Interactions held back by DoSkipPage start
// here, unless the preview is ending.
void TZorvPreviewController::PageSkiped()
{
    if (FPageView) {
        FPageView->hide();
        FPageView->Clear();
    }
    if (FIsDelayStartLoadInteractive && !FIsTerminate)
        StartLoadInteractions();
    FIsDelayStartLoadInteractive = false;
    FIsBlockMoveProc = false;
}

// Brings a freshly loaded page into the state the preview expects. Scroll position and layout are
// settled first, and the comments are attached to the result. The last line takes the keyboard
// back, since closing a typing box during the change hands the focus to the worker.
void TZorvPreviewController::PageLoadedSteps()
{
    TZorvPageWorker *w = FPageWorker.data();
    if (!w)
        return;
    w->SetPosValue(QPointF(0, 0));
    FClipAreaScrollValue = QPointF();
    HookClipAreaScrollView();
    ApplyDisplayOptions();
    LayoutPage(true);
    PlaceCommentLayer();
    FLeftPanel->SelectPage(w->CurrentPage());
    if (!FIsTerminate)
        AttachComments();
    SetRemarkFlagsVisible(false);
    ShowPageRemarkAsOption(true);
    setFocus();
}

void TZorvPreviewController::RefreshPageworkerWhenPageChange()
{
    ApplyDisplayOptions();
    // Attaching starts with an empty list, so components still lifted must be put back first, or
    // the stacking remembered for them would be lost.
    DetachComments();
    AttachComments();
    SetRemarkFlagsVisible(false);
}

void TZorvPreviewController::ShowPageRemarkAsOption(bool AAnimated)
{
    TZorvPage *page = FPageWorker ? FPageWorker->CurrentPage() : nullptr;
    const QString remark = page && page->PageDocument() ? page->PageDocument()->Remark() : QString();
    // Set even when the panel stays hidden, so it does not hold the previous page's text when it
    // is shown later. A page without a document gives an empty remark.
    FPageRemark->SetText(remark);
    if (PreviewOptions()->IsPreviewDisplayPageRemark)
        FPageRemark->Show(AAnimated);
    else
        FPageRemark->Hide();
}

QImage TZorvPreviewController::MakeScreenshotWithNotScenceScale()
{
    // The leading :: picks the free function, which the method of the same name hides. The host is
    // captured because page and panels are the controller's siblings, not its children.
    return ::MakeScreenshotWithNotScenceScale(Host() ? Host() : this);
}

QImage TZorvPreviewController::MakeScreenshotScaleSize(QSizeF AScale)
{
    // Works as above, with the size factor passed on; without a host the controller itself is
    // captured.
    return ::MakeScreenshotScaleSize(Host() ? Host() : this, AScale);
}
