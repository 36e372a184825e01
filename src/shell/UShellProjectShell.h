#pragma once

#include <document/UZorvProjectManager.h>

class QWidget;

/** What the project manager asks of the shell: the recent list and the save dialog. */
class TShellProjectShell : public IProjectShell
{
public:
    explicit TShellProjectShell(QWidget *AParent = nullptr) : FParent(AParent) {}
    /** Passes the file to the recent list. */
    void AddProject(const QString &AFilename) override;
    QString AskSaveFileName(const QString &AProposedName) override;

private:
    QWidget *FParent;
};
