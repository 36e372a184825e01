#include "UShellPreview.h"

#include "FormMain.h"
#include "UClipScrolls.h"
#include "UMainCommandServices.h"
#include "UMainEditorAnswers.h"
#include "UMainPanelLayout.h"
#include "UMainViewModes.h"
#include <kinds/UZorvComGraffiti.h>

#include <components/UZorvComBase.h>
#include <components/UZorvGroup.h>
#include <controls/UPromptWindows.h>
#include <document/UZorvAbstractDocument.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvProjectManager.h>
#include <document/UZorvTypes.h>
#include <editor/ULinkDragButtons.h>
#include <editor/ULinkDragManager.h>
#include <editor/UCanvasWriteBack.h>
#include <editor/UZorvPageWorker.h>
#include <editor/UZorvWorkArea.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UAppRuntimeOptions.h>
#include <foundation/UAppStatus.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvAlert.h>
#include <foundation/UZorvaneOptions.h>
#include <interactions/FrameInteractivePanel.h>
#include <interactions/UInteractiveTargetComTreeSelector.h>
#include <panels/UPropPanelContainer.h>
#include <panels/UZorvInteractiveStatePopupPanel.h>
#include <preview/UZorvPreviewSession.h>

#include <QApplication>
#include <QEvent>
#include <QLayout>
#include <QPointer>
#include <QTimer>

namespace {

const char *const SessionName = "MainWindowPreviewSession";
const char *const RunName = "MainWindowPreviewRun";
const char *const Freezed = "isFreezedWorker";
// The status bar's height while the editor shows.
constexpr int StatusBarHeight = 26;
// How long the ended preview keeps another from starting, after its controller went.
constexpr int CoolDownMs = 1500;
constexpr int ReleaseDelayMs = 10;
constexpr int RetryDelayMs = 10;

/**
 * What the window does around one preview after another: strips itself for the
 * page that plays, puts everything back as it was when the preview ends, and keeps
 * a new start away until the last one is gone for a moment.
 */
class TMainPreviewRun : public QObject
{
public:
    explicit TMainPreviewRun(TFrm_Main &AWindow) : QObject(&AWindow), FWindow(AWindow)
    {
        setObjectName(QLatin1String(RunName));
        AWindow.installEventFilter(this);
    }
    ~TMainPreviewRun() override
    {
        // A window that goes while its page plays leaves no preview status behind.
        if (FSession && FSession->IsRunning()) {
            if (HasZorvAppStatusManager())
                ZorvAppStatusManager()->RestoreAppStatus(TZorvAppStatus::asPreview);
            TAppRuntimeOptions::SetProperties(QLatin1String(Freezed), false);
        }
    }

    void Execute();
    void TryStart();
    bool Start(int AReadyDelay);
    void Stop()
    {
        if (FSession && FSession->IsRunning())
            FSession->Stop();
    }
    bool CanStart() const { return FCanStart; }
    QWidget *Overlay() const { return FOverlay.data(); }

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override
    {
        // The notice covers the window's contents whatever size the window takes meanwhile.
        if (AWatched == &FWindow && AEvent->type() == QEvent::Resize && FOverlay)
            FOverlay->setGeometry(FWindow.rect());
        return false;
    }

private:
    struct TStatusData
    {
        bool FullScreen = false, ShowGuide = false, ShowRule = false;
    };

    void StartBefore();
    void SetPreviewLayout(bool AValue);
    void EndAfter();
    void FullScreenRequest(bool AFullScreen);
    void SetStatusBarHeight(int AHeight);
    TScrollClipManager *ClipManager() const
    {
        return FWindow.EditorAnswers() ? FWindow.EditorAnswers()->ScrollClipManager() : nullptr;
    }
    void FreeOverlay()
    {
        delete FOverlay.data();
        FOverlay = nullptr;
    }

    TFrm_Main &FWindow;
    bool FCanStart = true;
    TStatusData FStatus;
    QPointer<TFullScreenAlertWindow> FOverlay;
    QPointer<TZorvPreviewSession> FSession;
};

TMainPreviewRun &Run(TFrm_Main &AWindow)
{
    QObject *o = AWindow.findChild<QObject *>(QLatin1String(RunName), Qt::FindDirectChildrenOnly);
    if (auto *run = dynamic_cast<TMainPreviewRun *>(o))
        return *run;
    return *new TMainPreviewRun(AWindow);
}

void TMainPreviewRun::Execute()
{
    // A link dragged onto a page is no moment to play it.
    if (TAppRuntimeOptions::IsTrue(QLatin1String("isLinkDraging")) || !FWindow.PageWorker())
        return;
    IInteractiveManager *m = InteractiveManager();
    if (m && m->IsRunning()) {
        QPointer<TMainPreviewRun> self(this);
        CallByTimeOut(RetryDelayMs, [self] {
            if (self)
                self->TryStart();
        });
        return;
    }
    Start(1000);
}

void TMainPreviewRun::TryStart()
{
    IInteractiveManager *m = InteractiveManager();
    if (m)
        m->TerminateAll();
    // Interactions of an earlier run that will not stop would play into the new one.
    if (m && m->IsRunning()) {
        TAlert::Ok(MessageTable[msgMainPreviewStartError]);
        return;
    }
    Start(1000);
}

bool TMainPreviewRun::Start(int AReadyDelay)
{
    TZorvPageWorker *w = FWindow.PageWorker();
    TZorvPageWorkContainer *container = FWindow.WorkContainer();
    if (!FCanStart || !w || !w->CurrentPage() || !container || !FWindow.ProjectManager() ||
        !FWindow.ProjectManager()->Document())
        return false;
    if (TZorvLinkDragManager *links = FWindow.LinkDragManager())
        links->HideLinkTargetIndicator();
    FCanStart = false;
    ExitGraffitiEdit(*w); // the page plays as it was before the board opened
    SavePageIfEdited(*w, false);
    w->EndEditAllGroup();
    if (TZorvGroup *g = w->ActiveGroup())
        g->SelNone(true);
    // One that is still being torn down ends this start (its end lets the next one in).
    if (FSession)
        return false;
    ZorvAppStatusManager()->SetAppStatus(TZorvAppStatus::asPreview);
    ZorvPropStateManager()->Close();
    // The stand-alone viewer is nothing but the preview: it takes input at once.
    if (IsPreviewApp) {
        AReadyDelay = 0;
    } else {
        FOverlay = new TFullScreenAlertWindow(&FWindow);
        FOverlay->setObjectName(QStringLiteral("PreviewLoadingOverlay"));
        FOverlay->hide();
        FOverlay->setGeometry(FWindow.rect());
        FOverlay->SetPrompt(QString(), MessageTable[msgMainPreviewReady]);
        FOverlay->show();
        FOverlay->raise();
    }
    SetStatusBarHeight(0);
    if (!IsPreviewApp)
        w->CurrentPage()->SetIsLastOpen(true);
    auto *session = new TZorvPreviewSession(&FWindow, container, FWindow.ProjectManager(), &FWindow);
    session->setObjectName(QLatin1String(SessionName));
    FSession = session;
    if (TScrollClipManager *m = ClipManager(); m && m->ClipScrollWorker()) {
        m->SetIsCtrlPointVisible(false);
        m->SetIsPreview(true);
    }
    QPointer<TMainPreviewRun> self(this);
    session->OnStartBefore = [self] {
        if (self)
            self->StartBefore();
    };
    session->OnFullScreenRequest = [self](bool AFull) {
        if (self)
            self->FullScreenRequest(AFull);
    };
    session->OnReady = [self] {
        if (self)
            self->FreeOverlay();
    };
    session->OnEnded = [self] {
        if (self)
            self->EndAfter();
    };
    TAppRuntimeOptions::SetProperties(QLatin1String(Freezed), true);
    if (!session->Start(AReadyDelay)) {
        // Nothing played: nothing to put back but what this start took.
        FreeOverlay();
        SetStatusBarHeight(StatusBarHeight);
        if (TScrollClipManager *m = ClipManager(); m && m->ClipScrollWorker()) {
            m->SetIsPreview(false);
            m->SetIsCtrlPointVisible(true);
        }
        TAppRuntimeOptions::SetProperties(QLatin1String(Freezed), false);
        ZorvAppStatusManager()->RestoreAppStatus(TZorvAppStatus::asPreview);
        delete session;
        FCanStart = true;
        return false;
    }
    if (FOverlay)
        FOverlay->raise();
    return true;
}

void TMainPreviewRun::StartBefore()
{
    TZorvPageWorkContainer *c = FWindow.WorkContainer();
    FStatus.FullScreen = FWindow.IsFullScreen();
    FStatus.ShowGuide = c && c->IsShowGuideLines();
    FStatus.ShowRule = c && c->IsShowRuler();
    SavePanelLayout(FWindow);
    TMainViewModes *modes = FWindow.ViewModes();
    if (!IsPreviewApp && !FWindow.IsFullScreen() && modes)
        modes->ToggleFullScreen();
    if (TZorvPreviewController *controller = FSession ? FSession->Controller() : nullptr)
        controller->SetIsFullScreen(FWindow.IsFullScreen());
    // Hiding the guide lines is remembered in the options; the rulers only step aside.
    if (FStatus.ShowGuide && modes)
        modes->SetShowGuideLines(false);
    if (c)
        c->SetIsShowRuler(false);
    SetPreviewLayout(true);
}

void TMainPreviewRun::SetPreviewLayout(bool AValue)
{
    TScrollClipManager *m = ClipManager();
    TZorvPageWorker *w = FWindow.PageWorker();
    if (m)
        m->SetIsPreview(AValue);
    if (AValue) {
        for (QWidget *part : {FWindow.Rect_LeftPanel, FWindow.Lay_RightPanel, FWindow.Rect_Toolbar})
            if (part)
                part->hide();
        MainCommandServices().StopMobilePreview();
        if (FWindow.FPropPanelContainer)
            if (TFrame_InteractivePanel *panel = FWindow.FPropPanelContainer->InteractivePanel())
                panel->Clear();
        if (w && w->Content())
            w->Content()->setFlag(QGraphicsItem::ItemClipsChildrenToShape, true);
        return;
    }
    if (!IsPreviewApp) {
        // The side panels come back as they were from the end (EndAfter), not from the options.
        if (FWindow.Rect_Toolbar)
            FWindow.Rect_Toolbar->show();
        TZorvPage *page = w ? w->CurrentPage() : nullptr;
        if (m && m->ClipScrollWorker() && page && w->ProjectParams().IsMobilePlatform() && page->PageDocument()) {
            const QRectF clip = page->PageDocument()->ClipArea();
            m->ChangeLayout(true, clip.top() + clip.height(), clip.top());
            m->SetIsCtrlPointVisible(true);
            m->Enabled = true;
        }
    }
    if (w && w->Content())
        w->Content()->setFlag(QGraphicsItem::ItemClipsChildrenToShape, false);
    ZorvAppStatusManager()->RestoreAppStatus(TZorvAppStatus::asPreview);
}

void TMainPreviewRun::EndAfter()
{
    FreeOverlay();
    SetPreviewLayout(false);
    QPointer<TZorvPreviewSession> session = FSession;
    QPointer<TMainPreviewRun> self(this);
    auto release = [self, session] {
        if (session)
            session->deleteLater();
        if (!self)
            return;
        self->FSession = nullptr;
        CallByTimeOut(CoolDownMs, [self] {
            if (self)
                self->FCanStart = true;
        });
    };
    if (IsPreviewApp) {
        // The viewer is nothing but this preview: its end is the program's.
        CallByTimeOut(ReleaseDelayMs, release);
        FWindow.close();
        return;
    }
    const TPanelLayoutRecord panels = PanelLayout(FWindow);
    FWindow.Rect_LeftPanel->setVisible(panels.LeftVisible);
    FWindow.Lay_RightPanel->setVisible(panels.RightVisible);
    FWindow.UpdateLayExpandButton();
    SetStatusBarHeight(StatusBarHeight);
    // Only a window the preview made full screen goes back (the viewer may have left it already).
    if (!FStatus.FullScreen && FWindow.IsFullScreen())
        if (TMainViewModes *modes = FWindow.ViewModes())
            modes->ToggleFullScreen();
    if (QLayout *l = FWindow.layout())
        l->activate();
    FWindow.ResetEditorLayout();
    TZorvPageWorker *w = FWindow.PageWorker();
    if (FWindow.FPropWindow && FWindow.FPropPanelContainer && w && w->CurrentPage() &&
        (!w->ActiveGroup() || w->ActiveGroup()->SelItems().isEmpty()))
        FWindow.FPropPanelContainer->LoadPageProperties(w->CurrentPage());
    if (TZorvPageWorkContainer *c = FWindow.WorkContainer()) {
        c->SetIsShowRuler(FStatus.ShowRule);
        if (FStatus.ShowGuide && !c->IsShowGuideLines())
            if (TMainViewModes *modes = FWindow.ViewModes())
                modes->SetShowGuideLines(true);
    }
    if (TMainEditorAnswers *answers = FWindow.EditorAnswers()) {
        answers->UpdateGuideCaptions();
        // The preview may end on another page than it began: the tree opens it, which
        // also makes it the page a reopened project shows.
        answers->OpenEditorPageInTree();
    }
    TAppRuntimeOptions::SetProperties(QLatin1String(Freezed), false);
    CallByTimeOut(ReleaseDelayMs, release);
    FWindow.RequestActionUpdate();
}

void TMainPreviewRun::FullScreenRequest(bool AFullScreen)
{
    // Applied once the input that asked has been handled: F11 is also the window's own
    // full-screen key, and one key switches once.
    QPointer<TMainPreviewRun> self(this);
    QTimer::singleShot(0, this, [self, AFullScreen] {
        if (!self)
            return;
        if (AFullScreen != self->FWindow.IsFullScreen())
            if (TMainViewModes *modes = self->FWindow.ViewModes())
                modes->ToggleFullScreen();
        if (self->FOverlay)
            self->FOverlay->setGeometry(self->FWindow.rect());
    });
}

void TMainPreviewRun::SetStatusBarHeight(int AHeight)
{
    if (TMainEditorAnswers *answers = FWindow.EditorAnswers(); answers && answers->Rect_StatusBar)
        answers->Rect_StatusBar->setFixedHeight(AHeight);
}

} // namespace

TZorvPreviewSession *MainWindowPreview(TFrm_Main &AWindow)
{
    auto *s = AWindow.findChild<TZorvPreviewSession *>(QLatin1String(SessionName), Qt::FindDirectChildrenOnly);
    return s && s->IsRunning() ? s : nullptr;
}

void ExecuteMainWindowPreview(TFrm_Main &AWindow)
{
    // Typed text goes in before the page is written for the preview, however F5 came.
    AWindow.CommitTextInput();
    Run(AWindow).Execute();
}

bool StartMainWindowPreview(TFrm_Main &AWindow, int AReadyDelay)
{
    AWindow.CommitTextInput();
    return Run(AWindow).Start(AReadyDelay);
}

void StopMainWindowPreview(TFrm_Main &AWindow)
{
    Run(AWindow).Stop();
}

bool MainWindowCanStartPreview(TFrm_Main &AWindow)
{
    return Run(AWindow).CanStart();
}

QWidget *MainWindowPreviewOverlay(TFrm_Main &AWindow)
{
    return Run(AWindow).Overlay();
}

void PrepareMainWindowPreview(TFrm_Main &AWindow, const QString &APreviewFile)
{
    QPointer<TFrm_Main> window(&AWindow);
    if (IsPreviewApp) {
        // The viewer opens its own project as it is first shown, then plays it.
        QTimer::singleShot(0, &AWindow, [window] {
            if (window)
                StartMainWindowPreview(*window, 0);
        });
        return;
    }
    if (APreviewFile.isEmpty())
        return;
    AWindow.SetCommandLineProject(APreviewFile);
    // The window opens the project as it is first shown; the preview follows, from the
    // home page (where the preview's Home goes), not from the page last edited.
    QTimer::singleShot(0, &AWindow, [window] {
        if (!window)
            return;
        TProjectManager *pm = window->ProjectManager();
        TZorvPage *home = pm && pm->Document() ? pm->Document()->GetFirstPage() : nullptr;
        TZorvPageWorker *w = window->PageWorker();
        if (home && w && w->CurrentPage() != home && pm->Display())
            pm->Display()->OpenPage(home);
        StartMainWindowPreview(*window);
    });
}

int RunZorvMainWindowWithPreview(const QString &APreviewFile)
{
    TFrm_Main window;
    PrepareMainWindowPreview(window, APreviewFile);
    window.showMaximized();
    // Closed during its first show (the system asked the program to end as the sign-in
    // ran): no loop is left to run.
    if (!window.isVisible())
        return 0;
    return QApplication::exec();
}
