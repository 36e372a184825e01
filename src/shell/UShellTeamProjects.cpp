#include "UShellTeamProjects.h"

#include "FormMain.h"
#include "UProgramCommandServices.h"

#include <cloud/FormEnterpriseContributors.h>
#include <cloud/FormTeamProjectList.h>
#include <cloud/UTeamProjectUpgrade.h>
#include <cloud/UTeamSync.h>
#include <document/UZorvAccountAccess.h>
#include <document/UZorvDocument.h>
#include <document/UZorvProjectManager.h>
#include <foundation/HalvikLogger.h>
#include <foundation/HalvikSystemUtils.h>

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
    // The window now shows the team file: the team screens learn it.
    TeamProjectOpened(AWindow);
}

} // namespace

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
    if (!pm || team.OpenProjectID.isEmpty())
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

void TeamProjectClosed(TFrm_Main &)
{
    TTeamManager &team = TTeamManager::Instance();
    team.OpenProjectID.clear();
    team.OpenProjectFileName.clear();
}

TTeamProjectScope::TTeamProjectScope()
{
    FOldActive = ScopeActive();
    ScopeActive() = true;
    FOldDialog = RegisterContributorsDialog();
    FOldListDialog = RegisterTeamProjectListDialog();
    TProgramCommandServices &services = TProgramCommandServices::Instance();
    services.Register(QStringLiteral("Act_EnterpriseContributors"), ShowContributors);
    services.Register(QStringLiteral("Act_EnterpriseRevision"), ShowRevisions);
    services.Register(QStringLiteral("Act_EnterpriseProjects"), ShowTeamProjects);
    services.Register(QStringLiteral("Act_EnterpriseUpdateToTeamFile"), UpdateToTeamFile);
}

TTeamProjectScope::~TTeamProjectScope()
{
    TProgramCommandServices &services = TProgramCommandServices::Instance();
    services.Register(QStringLiteral("Act_EnterpriseContributors"), {});
    services.Register(QStringLiteral("Act_EnterpriseRevision"), {});
    services.Register(QStringLiteral("Act_EnterpriseProjects"), {});
    services.Register(QStringLiteral("Act_EnterpriseUpdateToTeamFile"), {});
    TTeamManager::Instance().SetListDialog(std::move(FOldListDialog));
    TTeamManager::Instance().SetContributorsDialog(std::move(FOldDialog));
    ScopeActive() = FOldActive;
}
