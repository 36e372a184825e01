/*
 * Keeps the function that asks the user during a team sync: setting one swaps the stored function,
 * and showing runs it, falling back to the program's dialog while the store is still empty.
 */
#include "UTeamSyncDialogHost.h"

#include "FormEnterpriseSyncDlg.h"

namespace {

TShowTeamSyncDialog &Installed()
{
    static TShowTeamSyncDialog show;
    return show;
}

/** The program's dialog. */
TShowTeamSyncDialog ProgramDialog()
{
    return ExecEnterpriseSyncDlg;
}

} // namespace

TShowTeamSyncDialog SetTeamSyncDialog(TShowTeamSyncDialog AShow)
{
    // Taken out first, before the overwrite below.
    TShowTeamSyncDialog old = std::move(Installed());
    Installed() = AShow ? std::move(AShow) : ProgramDialog();
    return old;
}

TTeamSyncDialogAnswer ShowTeamSyncDialog(QWidget *AParent, TEnterpriseSyncState AState, const TSyncCheckInfo &ACheck,
                                         const QString &ATitle)
{
    if (!Installed())
        Installed() = ProgramDialog();
    if (!Installed())
        return {};
    return Installed()(AParent, AState, ACheck, ATitle);
}
