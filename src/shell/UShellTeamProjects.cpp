#include "UShellTeamProjects.h"

#include "FormMain.h"
#include "UMainSmallCommands.h"
#include "UProgramCommandServices.h"

#include <cloud/team/FormEnterpriseContributors.h>
#include <cloud/team/UProjectHelper.h>
#include <cloud/team/FormTeamProjectList.h>
#include <cloud/team/UTeamProjectUpgrade.h>
#include <cloud/team/UTeamSync.h>
#include <document/UZorvAccountAccess.h>
#include <document/UZorvDocument.h>
#include <document/UZorvProjectManager.h>
#include <foundation/HalvikLogger.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvAlert.h>
#include <foundation/UZorvaneOptions.h>

#include <QApplication>
#include <QPointer>

namespace {

/** Whether a scope is alive: without one nothing reaches the team service. */
bool &ScopeActive()
{
    static bool active = false;
    return active;
}

/** The open team project as the team screens take it: its sync ID, title and whether
 *  the signed-in user made it. */
void FillOpenProjectRecord(TProjectManager &AProject, TProjectInfo &ARecord)
{
    const TZorvEnterpriseParam &team = AProject.Document()->EnterpriseParams();
    ARecord.ID = team.SyncID;
    ARecord.Title = AProject.Document()->ProjectParam().Title;
    ARecord.IsMine = team.Author != 0 && team.Author == CurrentAccountUser().IDAsInteger();
}

TProjectManager *OpenTeamProject(TFrm_Main &AWindow)
{
    TProjectManager *pm = AWindow.ProjectManager();
    if (!pm || !pm->Document() || CurrentProjectType != ptTeamProject)
        return nullptr;
    return pm;
}

/** The document's member list from the service, so that authors show by name. */
void RefreshMembers(TFrm_Main &AWindow, const QString &ASyncID, bool AIsMine)
{
    TProjectManager *pm = OpenTeamProject(AWindow);
    if (!pm || ASyncID.isEmpty())
        return;
    TProjectInfo record;
    record.ID = ASyncID;
    record.IsMine = AIsMine;
    TTeamManager::Instance().EnterpriseContributors(&AWindow, &record, pm, false);
}

void ShowContributors(TFrm_Main &AWindow)
{
    TProjectManager *pm = OpenTeamProject(AWindow);
    if (!pm)
        return;
    TProjectInfo record;
    FillOpenProjectRecord(*pm, record);
    TTeamManager::Instance().EnterpriseContributors(&AWindow, &record, pm, true);
}

void ShowRevisions(TFrm_Main &AWindow)
{
    TProjectManager *pm = OpenTeamProject(AWindow);
    if (!pm)
        return;
    TProjectInfo record;
    FillOpenProjectRecord(*pm, record);
    const QPointer<TFrm_Main> window(&AWindow);
    Enterprise::TSyncManager().ShowProjectHistoryVersion(record.ID, record.Title, [window](const QString &AFileName) {
        // The restored revision replaced the project's file, or came as a file of its own.
        if (window)
            window->OpenOrReloadProject(AFileName);
    });
}

ITeamProjectHelper *TeamHelper(TFrm_Main &AWindow)
{
    TProjectManager *pm = OpenTeamProject(AWindow);
    return pm ? pm->TeamHelper() : nullptr;
}

/** A failure to start is told in a box; the sync's own outcomes it tells itself. */
void RunTeamSync(TFrm_Main &AWindow, const std::function<void(ITeamProjectHelper &)> &AStart)
{
    ITeamProjectHelper *helper = TeamHelper(AWindow);
    if (!helper || helper->EnterpriseGetSyncOperationState() == psoSync)
        return;
    try {
        AStart(*helper);
    } catch (const std::exception &E) {
        TAlert::Ok(QString::fromUtf8(E.what()));
    }
}

void TeamSync(TFrm_Main &AWindow)
{
    const QPointer<TFrm_Main> window(&AWindow);
    RunTeamSync(AWindow, [window](ITeamProjectHelper &AHelper) { AHelper.EnterpriseSync(window, {}); });
}

void TeamShare(TFrm_Main &AWindow)
{
    RunTeamSync(AWindow, [](ITeamProjectHelper &AHelper) { AHelper.EnterprisePublishAndSync(); });
}

/** The sync button's badge, which shows the open team project's state. */
TSyncButton *SyncBadge(TFrm_Main &AWindow)
{
    TMainSmallCommands *small = MainSmallCommands(AWindow);
    return small ? small->SyncStateButton() : nullptr;
}

/** The team state on the sync button's badge. */
void ShowTeamSyncState(TFrm_Main &AWindow, TEnterpriseProjectSyncState AState)
{
    if (TSyncButton *badge = SyncBadge(AWindow))
        badge->SetSyncState(AState == psNone ? SyFinish : SyChange);
}

bool AnyTeamSyncRunning()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *window = qobject_cast<TFrm_Main *>(w))
            if (ITeamProjectHelper *helper = TeamHelper(*window))
                if (helper->EnterpriseGetSyncOperationState() == psoSync)
                    return true;
    return false;
}

/** What a restore of the project with that sync ID asks of a window that has it open: the
 *  question says when unsynced work is replaced, and the work (the page being edited
 *  included) goes into a backup first; a failed backup stops the restore. */
TRevisionRestoreGuard RestoreGuardFor(const QString &ASyncID)
{
    if (ASyncID.isEmpty())
        return {};
    for (QWidget *w : QApplication::topLevelWidgets()) {
        auto *window = qobject_cast<TFrm_Main *>(w);
        TProjectManager *pm = window ? OpenTeamProject(*window) : nullptr;
        if (!pm || pm->Document()->EnterpriseParams().SyncID != ASyncID)
            continue;
        TRevisionRestoreGuard guard;
        // The page on the canvas counts: it is marked once it goes into the document.
        if (TProjectEventAdapter *events = pm->PagesEvents())
            events->DoProjectBeforeBackupEvent();
        guard.UnsyncedPages = UnsyncedTeamWork(*pm->Document());
        guard.HasLocalChanges =
            pm->CanSave() || pm->Document()->EnterpriseParams().IsModified || !guard.UnsyncedPages.isEmpty();
        const QPointer<TFrm_Main> guarded(window);
        guard.BeforeRestore = [guarded, pm] {
            if (!guarded || guarded->ProjectManager() != pm || !pm->Document())
                return false;
            TBackupEntry *entry = nullptr;
            try {
                // The page on the canvas goes into the document first.
                if (TProjectEventAdapter *events = pm->PagesEvents())
                    events->DoProjectPageChangeEvent(nullptr, PmOnlySave);
                if (TBackupManager *backups = pm->BackupManager())
                    entry = backups->ForceBackup(bmBeforeRestore);
            } catch (const std::exception &E) {
                WriteLog(QStringLiteral("Backup before a team restore: ") + QString::fromUtf8(E.what()));
            }
            if (!entry)
                TAlert::Ok(MessageTable[msgProjectReloadErrorByFailedBackup]);
            return entry != nullptr;
        };
        return guard;
    }
    return {};
}

/** "My team projects": the chosen project opens in the window. */
void ShowTeamProjects(TFrm_Main &AWindow)
{
    const QPointer<TFrm_Main> window(&AWindow);
    TTeamManager::Instance().ShowTeamProjectList([window](const QString &AFileName) {
        if (window)
            window->OpenProjectFromFile(AFileName, true);
    });
}

void UpdateToTeamFile(TFrm_Main &AWindow)
{
    TProjectManager *pm = AWindow.ProjectManager();
    if (!pm || CurrentProjectType == ptTeamProject)
        return;
    EnterpriseUpdateToTeamFile(*pm, &AWindow);
    // The window now shows the team file, or the personal project again after a failed
    // upgrade: the record of the open project and the team screens learn which.
    AWindow.NoteOpenProject();
    TeamProjectOpened(AWindow);
}

} // namespace

bool AskTeamProjectCloseSync(TFrm_Main &AWindow, const std::function<void()> &ACloseProc)
{
    TProjectManager *pm = OpenTeamProject(AWindow);
    ITeamProjectHelper *helper = pm ? pm->TeamHelper() : nullptr;
    if (!helper || !ScopeActive() || !GetAppOption()->IsPromptTeamProjectCloseSync)
        return false;
    if (helper->EnterpriseGetSyncOperationState() == psoSync)
        return true; // the running sync ends first
    const TZorvEnterpriseParam &team = pm->Document()->EnterpriseParams();
    const bool modified = team.IsModified || pm->CanSave();
    // Asked with a box that can stop asking (the option keeps the tick, whatever the
    // answer). Cancel, Escape or the box's close keep the project open: a close the user
    // did not mean loses no chance to sync. Only No closes without one.
    const auto ask = [](TZorvMessageID AText) {
        bool again = true;
        const TAlertResult answer = TAlert::PromptAgain(TDialogButtonTypes{BtYes, BtNo, BtCancel}, MessageTable[AText], again);
        GetAppOption()->IsPromptTeamProjectCloseSync = again;
        return answer;
    };
    if (team.SyncID.isEmpty()) {
        const TAlertResult answer = ask(msgEnterpriseProjectClosePushQuery);
        if (answer == arNo)
            return false;
        if (answer != arYes)
            return true;
        RunTeamSync(AWindow, [&AWindow](ITeamProjectHelper &AHelper) { AHelper.EnterpriseSync(&AWindow, {}); });
        return true;
    }
    if (!modified)
        return false;
    const TAlertResult answer = ask(msgEnterpriseProjectCloseSyncQuery);
    if (answer == arNo)
        return false;
    if (answer != arYes)
        return true;
    helper->SetCloseProc(ACloseProc);
    RunTeamSync(AWindow, [&AWindow](ITeamProjectHelper &AHelper) { AHelper.EnterpriseSync(&AWindow, {}); });
    // A sync that did not start leaves no close waiting.
    if (helper->EnterpriseGetSyncOperationState() != psoSync)
        helper->SetCloseProc({});
    return true;
}

void TeamProjectOpened(TFrm_Main &AWindow)
{
    TTeamManager &team = TTeamManager::Instance();
    TProjectManager *pm = OpenTeamProject(AWindow);
    team.OpenProjectID = pm ? pm->Document()->EnterpriseParams().SyncID : QString();
    team.OpenProjectFileName = pm ? pm->FileName() : QString();
    if (!ScopeActive() || !AWindow.ProjectManager())
        return;
    const QPointer<TFrm_Main> window(&AWindow);
    TProjectManager *project = AWindow.ProjectManager();
    project->OnFetchContributors = [window](const QString &ASyncID, bool AIsMine) {
        if (window)
            RefreshMembers(*window, ASyncID, AIsMine);
    };
    project->OnFreeTeamLocks = [window](const QString &ASyncID) {
        if (!window || ASyncID.isEmpty())
            return;
        Enterprise::TSyncManager().FreeUserAllLockPages(window, ASyncID, [](const TEnterpriseCallBackInfo &AInfo) {
            if (AInfo.Code != 0)
                WriteLog(QStringLiteral("Free team locks failed: ") + AInfo.ServerMessage);
        });
    };
    project->OnSyncStateChange = [window](TEnterpriseProjectSyncState AState) {
        if (window && OpenTeamProject(*window))
            ShowTeamSyncState(*window, AState);
    };
    project->OnCheckSyncState = [window, project] {
        if (window && window->ProjectManager() == project && project->TeamHelper() && OpenTeamProject(*window))
            project->TeamHelper()->EnterpriseCheckProjectSyncState();
    };
    if (!pm)
        return;
    ShowTeamSyncState(AWindow, pm->EnterpriseSyncState());
    // The state check, once the window shows the project.
    CallByTimeOut(100, [window, project] {
        if (window && window->ProjectManager() == project && project->OnCheckSyncState)
            project->OnCheckSyncState();
    });
    if (team.OpenProjectID.isEmpty())
        return;
    // As after a reload: a moment later, once the window shows the project.
    CallByTimeOut(200, [window, project] {
        if (!window || window->ProjectManager() != project || !OpenTeamProject(*window))
            return;
        TProjectInfo record;
        FillOpenProjectRecord(*project, record);
        RefreshMembers(*window, record.ID, record.IsMine);
    });
}

void TeamProjectClosed(TFrm_Main &AWindow)
{
    // The badge told this project's team state: with no project it would tell of nothing.
    if (TSyncButton *badge = OpenTeamProject(AWindow) ? SyncBadge(AWindow) : nullptr)
        badge->SetSyncState(SyNone);
    TTeamManager &team = TTeamManager::Instance();
    team.OpenProjectID.clear();
    team.OpenProjectFileName.clear();
}

TTeamProjectScope::TTeamProjectScope()
{
    FOldActive = ScopeActive();
    ScopeActive() = true;
    ZvRegisterCloud();
    FOldDialog = RegisterContributorsDialog();
    FOldListDialog = RegisterTeamProjectListDialog();
    TProgramCommandServices &services = TProgramCommandServices::Instance();
    services.Register(QStringLiteral("Act_EnterpriseContributors"), ShowContributors);
    services.Register(QStringLiteral("Act_EnterpriseRevision"), ShowRevisions);
    services.Register(QStringLiteral("Act_EnterpriseSync"), TeamSync);
    services.Register(QStringLiteral("Act_EnterpriseShare"), TeamShare);
    FOldRunning = std::move(services.TeamSyncRunning);
    services.TeamSyncRunning = AnyTeamSyncRunning;
    services.Register(QStringLiteral("Act_EnterpriseProjects"), ShowTeamProjects);
    services.Register(QStringLiteral("Act_EnterpriseUpdateToTeamFile"), UpdateToTeamFile);
    FOldRestoreGuard = Enterprise::TSyncManager::SetRestoreGuard(RestoreGuardFor);
}

TTeamProjectScope::~TTeamProjectScope()
{
    TProgramCommandServices &services = TProgramCommandServices::Instance();
    services.Register(QStringLiteral("Act_EnterpriseContributors"), {});
    services.Register(QStringLiteral("Act_EnterpriseRevision"), {});
    services.Register(QStringLiteral("Act_EnterpriseSync"), {});
    services.Register(QStringLiteral("Act_EnterpriseShare"), {});
    services.TeamSyncRunning = std::move(FOldRunning);
    services.Register(QStringLiteral("Act_EnterpriseProjects"), {});
    services.Register(QStringLiteral("Act_EnterpriseUpdateToTeamFile"), {});
    Enterprise::TSyncManager::SetRestoreGuard(std::move(FOldRestoreGuard));
    TTeamManager::Instance().SetListDialog(std::move(FOldListDialog));
    TTeamManager::Instance().SetContributorsDialog(std::move(FOldDialog));
    ZvUnregisterCloud();
    ScopeActive() = FOldActive;
}
