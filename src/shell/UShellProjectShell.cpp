#include "UShellProjectShell.h"

#include "UHistoryProjectManager.h"

#include <QFileDialog>

void TShellProjectShell::AddProject(const QString &AFilename)
{
    HistoryProjectManager()->AddProject(AFilename);
}

QString TShellProjectShell::AskSaveFileName(const QString &AProposedName)
{
    return QFileDialog::getSaveFileName(FParent, QString(), AProposedName, QStringLiteral("*.zv"));
}
