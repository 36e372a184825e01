// The window's project flows: a new project, opening one from its file (parked
// while another open or close runs), save and save as against the other
// instances, reload, and closing, with the personal and team syncs that may
// hold a close up and resume it when they end.
#include "FormMain.h"
#include "FormNewProject2.h"
#include "FrameProjectPanel.h"
#include "UMainCommandServices.h"
#include "UMainManager.h"
#include "UMainPopupMenus.h"
#include "UMainSmallCommands.h"
#include "UMainStartHooks.h"
#include "UShellTeamProjects.h"
#include "UHistoryProjectManager.h"

#include <document/UZorvDocument.h>
#include <document/UZorvPages.h>
#include <document/UZorvProjectManager.h>
#include <editor/ULinkDragManager.h>
#include <editor/UZorvPageWorker.h>
#include <export/UFunctionModules.h>
#include <export/snapshots/UZorvCache.h>
#include <export/snapshots/UZorvCacheAdapter.h>
#include <foundation/UAppStatus.h>
#include <foundation/UMessageTable.h>
#include <foundation/UMultiInstanceService.h>
#include <foundation/UZorvAlert.h>
#include <foundation/UZorvaneOptions.h>
#include <foundation/ZvFileIdentity.h>
#include <components/UZorvComBase.h>
#include <controls/VaskAction.h>
#include <kinds/UZorvComGraffiti.h>
#include <panels/UPropPanelContainer.h>
#include <panels/UZorvSimpleProject.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLayout>
#include <QScopeGuard>
#include <QToolButton>

namespace {

/** The file name without folder and extension, or a team file's title. */
QString DisplayTitle(const QString &APath, bool AWithExtension)
{
    const QFileInfo info(APath);
    return AWithExtension ? info.fileName() : info.completeBaseName();
}

/** One file, by whatever path: a link, a bind mount or another spelling reaches it too. */
bool SamePath(const QString &A, const QString &B)
{
    return IsSameFile(A, B);
}

IMultiInstanceService *ProjectService()
{
    TMultiInstanceManager *m = MultiInstanceManager();
    return m && m->Enable() ? m : nullptr;
}

} // namespace

void TFrm_Main::SaveFromAction()
{
    Act_ProjectSave->setEnabled(false);
    auto again = qScopeGuard([this] { Act_ProjectSave->setEnabled(true); });
    MainManager().ProjectAction().Save();
}

void TFrm_Main::CreateNewProject(TZorvProjectType AProjectType)
{
    TZorvProjectParams params;
    if (!AskNewProjectParams(this, AProjectType, params))
        return;
    params.FBackgroundColor = quint32(-1);
    DoCreateNewProject(params, true, AProjectType);
}

void TFrm_Main::DoCreateNewProject(const TZorvProjectParams &AParams, bool IsSaveProject,
                                   TZorvProjectType AProjectType)
{
    QPointer<TFrm_Main> self(this);
    if (!CloseProjectForCommand(
            [self, AParams, IsSaveProject, AProjectType] {
                if (self)
                    self->DoCreateNewProject(AParams, IsSaveProject, AProjectType);
            },
            IsSaveProject))
        return;
    CurrentProjectType = AProjectType;
    CreateProjectTree();
    if (!FProjectManager->CreateNew(Lay_Tree, Pnl_Master, AParams) || !FProjectManager->Document()) {
        // A project that could not be made leaves the window as without one.
        ReleaseProjectManager();
        AfterCloseProject();
        return;
    }
    AfterCreateProject();
    UpdateCaption();
    TZorvPage *page = FProjectManager->Display() ? FProjectManager->Display()->GetCurrentOpenPage() : nullptr;
    if (!page)
        page = FProjectManager->Document()->GetFirstPage();
    CreatePageWorker(FProjectManager->Document()->ProjectParam().Params);
    AttachSnapshotCache();
    ShowPage(page);
    GetAppOption()->Project()->LastChoosedPlatform = AParams.ZorvPlatform;
    Btn_LayExpand->setVisible(true);
    if (AParams.IsMobilePlatform())
        FProjectManager->Document()->PreviewParam().SetShellOS(
            AParams.FMobileType == mmtIOS || AParams.FMobileType == mmtPad ? SoIOS : SoAndroid);
}

void TFrm_Main::OpenProjectFromFile()
{
    const QString file = ShellFileDialogs().AskOpenProjectFileName(this);
    if (!file.isEmpty())
        DoOpenProjectFromFile(file);
}

void TFrm_Main::OpenProjectFromFile(const QString &AFileName, bool IsAlert)
{
    if (!AFileName.isEmpty() && QFileInfo(AFileName).isFile()) {
        DoOpenProjectFromFile(AFileName);
        return;
    }
    if (!IsAlert)
        return;
    if (!AFileName.isEmpty() && QFileInfo(AFileName).isDir())
        TAlert::Ok(FormatMsg(msgFileIsFolder, {QDir::toNativeSeparators(QFileInfo(AFileName).absoluteFilePath())}));
    else
        TAlert::Ok(FormatMsg(msgProjectFileNotFound, {DisplayTitle(AFileName, true)}));
}

void TFrm_Main::DoOpenProjectFromFile(const QString &AFileName)
{
    const QString file = QFileInfo(AFileName).absoluteFilePath();
    if (!AFileName.endsWith(QStringLiteral("zv"), Qt::CaseInsensitive) &&
        !AFileName.endsWith(QStringLiteral("zvt"), Qt::CaseInsensitive)) {
        TAlert::Ok(FormatMsg(msgProjectExtensionError, {QStringLiteral("zv")}));
        return;
    }
    TZorvAppStatusManager *S = ZorvAppStatusManager();
    if (S->AppStatus() == TZorvAppStatus::asPreview)
        return;
    if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != this)
        return;
    if (QApplication::activePopupWidget())
        return;
    if (S->AppStatus() == TZorvAppStatus::asExporting) {
        TAlert::YesNo(MessageTable[msgMainIsExportingStatus]);
        return;
    }
    if (S->AppStatus() == TZorvAppStatus::asOpeningProject || S->AppStatus() == TZorvAppStatus::asClosingProject) {
        // Parked: opened once the open or close in progress has ended.
        QPointer<TFrm_Main> self(this);
        S->FilePath = file;
        S->StatusProc = [self, S](const QString &APath) {
            S->StatusProc = nullptr;
            if (self)
                self->DoOpenProjectFromFile(APath);
        };
        return;
    }
    if (FProjectManager && SamePath(FProjectManager->FileName(), file))
        return;
    // Open in another window or instance (any user's), by this path or another one.
    if (!IsPreviewApp && TProjectManager::IsProjectFileOpen(file)) {
        TAlert::Ok(FormatMsg(msgProjectIsOpenedError, {DisplayTitle(file, false)}));
        return;
    }
    // A file that is no readable project leaves the open project open and as it was:
    // it is read on its own before anything of the open project is asked or closed.
    if (FProjectManager && PageWorker() && !TProjectManager::CheckProjectFileOpens(file, IsPreviewApp))
        return;
    S->SetAppStatus(TZorvAppStatus::asOpeningProject);
    auto restore = qScopeGuard([S] { S->RestoreAppStatus(TZorvAppStatus::asOpeningProject); });
    // A sync of the open project before it closes opens this file when it has ended.
    QPointer<TFrm_Main> self(this);
    if (!CloseProjectForCommand([self, file] {
            if (self)
                self->DoOpenProjectFromFile(file);
        }))
        return;
    CreateProjectTree();
    if (!FProjectManager->OpenProject(Lay_Tree, Pnl_Master, file, !IsPreviewApp) || !FProjectManager->Document()) {
        // The manager has told the user; nothing of the project stays.
        ReleaseProjectManager();
        AfterCloseProject();
        return;
    }
    AfterCreateProject();
    if (!PageWorker())
        CreatePageWorker(FProjectManager->Document()->ProjectParam().Params);
    AttachSnapshotCache();
    if (FProjectManager->Masters())
        FProjectManager->Masters()->RefreshMasters();
    IProjectDisplay *display = FProjectManager->Display();
    if (IsPreviewApp && display)
        display->OpenPage(FProjectManager->Document()->GetFirstPage());
    TZorvPage *page = display ? display->GetCurrentOpenPage() : nullptr;
    if (!page)
        page = FProjectManager->Document()->GetFirstPage();
    ShowPage(page);
    Btn_LayExpand->setVisible(true);
    UpdateCaption();
    GetAppOption()->OpenProjectFilename = file;
    GetAppOption()->Save();
    if (IMultiInstanceService *ps = ProjectService())
        ps->SetOpenProject(file);
    if (TMainSmallCommands *c = MainSmallCommands(*this); c && c->SyncManager() && !c->SyncManager()->IsRunning()) {
        // A project opened from its file may run its own closing sync.
        c->SyncManager()->SetCanClose(false);
        c->DoSyncProject(StOpened);
    }
}

void TFrm_Main::OpenOrReloadProject(const QString &AFileName)
{
    if (FProjectManager && SamePath(FProjectManager->FileName(), AFileName))
        FProjectManager->ReloadProject();
    else
        OpenProjectFromFile(AFileName, true);
}

void TFrm_Main::AfterCreateProject()
{
    HideStartFrame();
    // The tree the manager made goes into the project panel.
    if (IProjectDisplay *d = FProjectManager->Display())
        if (auto *tree = qobject_cast<QWidget *>(d->GetControl())) {
            if (tree->parentWidget() != Lay_Tree)
                tree->setParent(Lay_Tree);
            Lay_Tree->layout()->addWidget(tree);
            tree->show();
        }
    if (FLinkDragManager && FProjectManager) {
        FLinkDragManager->SetProjectDisplay(FProjectManager->Display());
        FLinkDragManager->SetProjectTree(
            FProjectManager->Display() ? dynamic_cast<IProjectTreeLookup *>(FProjectManager->Display()->GetControl()) : nullptr);
    }
    if (TFrame_ProjectPanel *panel = ProjectPanel())
        panel->AfterCreateProjectAction();
    PopupMenus()->AttachProjectTree();
    AdjustLibsLayout();
    BuildLanguageMenu();
    BindSyncActions();
    TeamProjectOpened(*this);
    NoteOpenProject();
}

void TFrm_Main::AttachSnapshotCache()
{
    // The cache renders this project's pages on this editor until the project closes.
    if (HasZorvCacheManager() && FProjectManager && PageWorker())
        ZorvCacheManager().SetCacheAdapter(std::make_shared<TZorvCacheAdapter>(PageWorker(), FProjectManager.get()));
    // The exports and the phone preview work on this project from now on.
    if (FProjectManager)
        FunctionModules().RegisterAdapter(std::make_shared<TFunctionAdapter>(
            FProjectManager.get(),
            [this] {
                MainCommandServices().Run(*this, CurrentProjectType == ptTeamProject
                                                     ? QStringLiteral("Act_EnterpriseShare")
                                                     : QStringLiteral("Act_CloudProjectShare"));
            },
            PageWorker()));
}

void TFrm_Main::ReleaseProjectManager()
{
    if (HasZorvCacheManager())
        ZorvCacheManager().SetCacheAdapter(nullptr);
    // Another window's project keeps its adapter.
    if (FProjectManager && FunctionModules().Adapter() &&
        FunctionModules().Adapter()->GetProjectManager() == FProjectManager.get())
        FunctionModules().RemoveAdapter();
    if (FLinkDragManager) {
        FLinkDragManager->HideLinkTargetIndicator();
        FLinkDragManager->SetProjectDisplay(nullptr);
        FLinkDragManager->SetProjectTree(nullptr);
    }
    if (HasHistoryProjectManager())
        HistoryProjectManager()->SetCurrentProjectFileName(QString());
    MainManager().SetProjectManager(nullptr);
    if (FPropPanelContainer)
        FPropPanelContainer->SetProjectManager(nullptr);
    if (FProjectManager)
        FProjectManager->Events().RegisterEvents(nullptr);
    if (FProjectManager)
        TeamProjectClosed(*this);
    FProjectManager.reset();
    NoteOpenProject();
}

bool TFrm_Main::CloseProject(bool IsAsk)
{
    if (!PageWorker() || !FProjectManager)
        return true;
    // A drawing board left open closes without its strokes before the project goes;
    // typed text goes in, so the question to save counts it.
    ExitGraffitiEdit(*PageWorker());
    CommitTextInput();
    TZorvAppStatusManager *S = ZorvAppStatusManager();
    S->SetAppStatus(TZorvAppStatus::asClosingProject);
    auto restore = qScopeGuard([S] { S->RestoreAppStatus(TZorvAppStatus::asClosingProject); });
    QString fileName = FProjectManager->FileName();
    if (!IsAsk || IsPreviewApp)
        return DoNormalCloseProject(fileName);
    const TProjectCloseStatus status = FProjectManager->CloseProject();
    if (status.testFlag(pcsCloseSave))
        fileName = FProjectManager->FileName(); // a save as may have named another file
    if (!status.testFlag(pcsCloseOK))
        return false;
    return DoNormalCloseProject(fileName, status.testFlag(pcsCloseSave));
}

void TFrm_Main::Act_ProjectCloseExecute(QObject *ASender)
{
    Q_UNUSED(ASender);
    QPointer<TFrm_Main> self(this);
    if (CloseProjectForCommand([self] {
            if (self)
                self->Act_ProjectCloseExecute(nullptr);
        }))
        ShowStartFrame();
}

bool TFrm_Main::CloseProjectForCommand(const std::function<void()> &AResume, bool AAsk)
{
    if (!PageWorker() || !FProjectManager)
        return CloseProject(false);
    // Typed text goes in before any closing sync or question counts the changes.
    CommitTextInput();
    bool ask = AAsk;
    if (ISyncManager *sync = PersonalSyncManager(*this)) {
        // A closing sync may hold the close up: the engine runs the command again when it
        // has ended, and then nobody is asked a second time.
        sync->CloseFlowManager.SetCloseExitProc(AResume);
        sync->CloseFlowManager.InitCloseArgs();
        ask = ask && sync->GetSyncType() != StClosing;
    }
    // A team project may sync first; the command runs again once that has ended.
    if (ask && AskTeamProjectCloseSync(*this, AResume))
        return false;
    return CloseProject(ask);
}

bool TFrm_Main::DoNormalCloseProject(const QString &AFileName, bool AIsSaved)
{
    // The phone preview serves the project that is going.
    MainCommandServices().StopMobilePreview();
    if (ISyncManager *sync = PersonalSyncManager(*this)) {
        // The engine may first sync what changed; it resumes the pending action when done.
        sync->Clear(AIsSaved);
        if (sync->IsRunning())
            return false;
    }
    Btn_Zorvane->setFocus();
    auto finish = qScopeGuard([this, AFileName] {
        if (!AFileName.isEmpty())
            if (IMultiInstanceService *ps = ProjectService())
                ps->SetCloseProject(AFileName);
        GetAppOption()->OpenProjectFilename.clear();
        GetAppOption()->Save();
        Btn_LayExpand->setVisible(false);
    });
    ReleasePageWorker();
    ReleaseProjectManager();
    // Finished interaction runs of the closed project are freed with it.
    if (IInteractiveManager *im = InteractiveManager())
        im->ClearTrashPool();
    AfterCloseProject();
    return true;
}

void TFrm_Main::AfterCloseProject()
{
    SetWorkAreaVisible(false);
    UpdateCaption();
    Lab_PageWokeStatus->clear();
    SavePanelWidths();
    BuildLanguageMenu();
    BuildRecentMenu();
    ShowStartFrame();
}

void TFrm_Main::UpdateCaption()
{
    if (!FProjectManager) {
        setWindowTitle(QStringLiteral("Zorvane"));
        return;
    }
    if (CurrentProjectType == ptTeamProject) {
        TZorvDocument *d = FProjectManager->Document();
        setWindowTitle(d ? QStringLiteral("{ %1 }").arg(d->ProjectParam().Title) : QStringLiteral("Zorvane"));
        return;
    }
    setWindowTitle(FProjectManager->FileNameWithoutExtension());
}

bool TFrm_Main::DoProjectBeforeSaveAs(const QString &AFilename)
{
    if (FProjectManager && SamePath(AFilename, FProjectManager->FileName()))
        return true;
    if (TProjectManager::IsProjectFileOpen(AFilename)) {
        TAlert::Ok(FormatMsg(msgProjectIsOpenedError, {DisplayTitle(AFilename, false)}));
        return false;
    }
    return true;
}

void TFrm_Main::DoProjectAfterSaveAs(const QString &AOldFilename)
{
    IMultiInstanceService *ps = ProjectService();
    if (ps && !AOldFilename.isEmpty())
        ps->SetCloseProject(AOldFilename);
    if (!FProjectManager)
        return;
    if (ps)
        ps->SetOpenProject(FProjectManager->FileName());
    GetAppOption()->OpenProjectFilename = FProjectManager->FileName();
    GetAppOption()->Save();
    NoteOpenProject();
}

void TFrm_Main::NoteOpenProject()
{
    if (IsPreviewApp || !FOpenRecord)
        return;
    TOpenProjectRecord::TEntry entry;
    if (FProjectManager && FProjectManager->Document()) {
        entry.ID = FProjectManager->ID();
        entry.Name = FProjectManager->Name();
        if (!FProjectManager->CanSaveAs())
            entry.FileName = QFileInfo(FProjectManager->FileName()).absoluteFilePath();
        entry.ProjectType = CurrentProjectType;
    }
    FOpenRecord->SetProject(entry);
}
