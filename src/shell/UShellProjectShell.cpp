/*
 * Forwards project files to the history manager and save-name questions to the shell's dialogs.
 */
#include "UShellProjectShell.h"

#include "FormMain.h"
#include "UHistoryProjectManager.h"

void TShellProjectShell::AddProject(const QString &AFilename)
{
    HistoryProjectManager()->AddProject(AFilename);
}

QString TShellProjectShell::AskSaveFileName(const QString &AProposedName)
{
    // FParent is null when the constructor got no widget.
    return ShellFileDialogs().AskSaveProjectFileName(FParent, AProposedName);
}
