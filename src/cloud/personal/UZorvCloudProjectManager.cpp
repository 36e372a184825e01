/*
 * Runs the revision history dialog and passes the file it yields on to the code that opens
 * projects. ShowCloudProjectInfo lends the manager's net object to a modal dialog, keeps the
 * resulting file name past the dialog's end, then calls the caller's routine or, without one, the
 * event. A flag turns away nested calls while the dialog's event loop runs.
 */
#include "UZorvCloudProjectManager.h"

#include "FormCloudProjectInfoDlg.h"

#include <controls/UDialogForm.h>

void TZorvCloudProjectEvent::DispatchOpenDownloadProjectEvent(const QString &AFileName)
{
    if (FOpenDownloadProject)
        FOpenDownloadProject(AFileName);
}

TZorvCloudProjectManager::TZorvCloudProjectManager()
    : FNetManager(std::make_unique<TCloudProjectNet>())
    , FEvent(std::make_unique<TZorvCloudProjectEvent>())
{
}

TZorvCloudProjectManager::~TZorvCloudProjectManager() = default;

void TZorvCloudProjectManager::ShowCloudProjectInfo(bool AIsDemo, const QString &AProjectID,
                                                    std::function<void(const QString &)> AOpenProc,
                                                    const QString &AProjectName, QWidget *AMainForm)
{
    if (FIsShowProjectManagerDlg)
        return;
    FIsShowProjectManagerDlg = true;
    QString file;
    {
        // The inner block destroys the dialog before the file is opened, so the open routine does
        // not run beneath a modal window.
        std::unique_ptr<TFrm_CloudProjectInfoDlg> dialog;
        try {
            dialog = std::make_unique<TFrm_CloudProjectInfoDlg>(AMainForm, *FNetManager);
            FDialog = dialog.get();
            dialog->AskSaveFileName = AskSaveFileName;
            dialog->SetProjectID(AProjectID);
            dialog->SetProjectName(AProjectName);
            dialog->SetIsDemo(AIsDemo);
            const int result = dialog->exec();
            if (result == mrOk || result == mrYes)
                file = dialog->ProjectFileName();
        } catch (...) {
            // Without this reset an exception would leave the flag set, and later calls would
            // return at once.
            FIsShowProjectManagerDlg = false;
            throw;
        }
    }
    FIsShowProjectManagerDlg = false;
    if (file.isEmpty())
        return;
    if (AOpenProc)
        AOpenProc(file);
    else
        FEvent->DispatchOpenDownloadProjectEvent(file);
}

TZorvCloudProjectManager &ZorvCloudProjectManager()
{
    static TZorvCloudProjectManager manager;
    return manager;
}

TFrm_CloudProjectInfoDlg *TZorvCloudProjectManager::Dialog() const
{
    return FDialog;
}
