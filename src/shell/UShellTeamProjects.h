#pragma once

// The window's side of team projects: the members and revisions commands, the
// open project's facts the team screens read, and the member refresh after a team
// project opened or reloaded.

#include <cloud/team/UTeamManager.h>

#include <functional>

class TFrm_Main;

/** The window has opened or created a project (any kind): the team manager learns the
 *  open team project; with a scope alive the project's member refresh and lock release
 *  reach the team service. */
void TeamProjectOpened(TFrm_Main &AWindow);
/** The close of a team project: offers to upload a project never uploaded, or to sync a
 *  modified one (while the option asks). True when the close does not go on now: a sync
 *  started instead (for a modified project ACloseProc then closes it once the sync has
 *  ended, or the sync dialog was cancelled), or the question was cancelled (the project
 *  stays open and nothing closes it later); false: close as usual. */
bool AskTeamProjectCloseSync(TFrm_Main &AWindow, const std::function<void()> &ACloseProc);
/** The window lets its project go: the team manager forgets it. */
void TeamProjectClosed(TFrm_Main &AWindow);

/** While it lives, the window's "Members" and "Revisions" commands of a team project
 *  reach the team manager and the team service, "My team projects" shows the team
 *  project list and opens the chosen project, the upgrade command turns the open
 *  personal project into a team project, the contributors and list dialogs are the ones
 *  the manager shows, and opened team projects refresh their members. Everything it set
 *  goes back when it goes. */
class TTeamProjectScope
{
public:
    TTeamProjectScope();
    ~TTeamProjectScope();
    TTeamProjectScope(const TTeamProjectScope &) = delete;
    TTeamProjectScope &operator=(const TTeamProjectScope &) = delete;

private:
    TTeamManager::TContributorsDialogProc FOldDialog;
    TTeamManager::TListDialogProc FOldListDialog;
    bool FOldActive = false;
    std::function<bool()> FOldRunning;
    Enterprise::TSyncManager::TRestoreGuardProc FOldRestoreGuard;
};
