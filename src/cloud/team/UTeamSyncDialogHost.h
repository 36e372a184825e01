#pragma once

// How the team sync workflow asks the user: the dialog that takes the description of
// an upload and, after a check with conflicts, the choice between the user's and the
// other members' version.

#include <document/UEnterpriseTypes.h>

#include <QString>

#include <functional>

class QWidget;

/** What the user answered in the team sync dialog. */
struct TTeamSyncDialogAnswer
{
    bool Accepted = false;
    QString Description;
    /** Keep the user's version (ignored without conflicts and for a first upload). */
    bool UseMine = true;
};

/** Shows the dialog modally: AState ssPush (description only) or ssSync (description,
 *  and the conflicts of ACheck when it has any); ATitle is the project title. */
using TShowTeamSyncDialog = std::function<TTeamSyncDialogAnswer(
    QWidget *AParent, TEnterpriseSyncState AState, const TSyncCheckInfo &ACheck, const QString &ATitle)>;

/** Replaces the dialog the workflow shows (tests put a double in); returns the previous
 *  one. An empty function restores the program's dialog. */
TShowTeamSyncDialog SetTeamSyncDialog(TShowTeamSyncDialog AShow);
/** Runs the installed dialog; without one the answer is "cancelled". */
TTeamSyncDialogAnswer ShowTeamSyncDialog(QWidget *AParent, TEnterpriseSyncState AState, const TSyncCheckInfo &ACheck,
                                         const QString &ATitle);
