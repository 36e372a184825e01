/*
 * Runs the export behind "Act_ExportApp": a folder is chosen, the project is packed into it under
 * an overlay, and then the folder is opened or an error shown. The command services reach the
 * file's local function through the name it is registered under.
 */
#include "UExportAppCommand.h"

#include "FormMain.h"
#include "UProgramCommandServices.h"

#include <controls/UPromptWindows.h>
#include <export/FormExportSettingDlg.h>
#include <export/UExportAppResource.h>
#include <foundation/HalvikError.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvAlert.h>
#include <foundation/UZorvaneOptions.h>

#include <QApplication>

namespace {

void ExportApp(TFrm_Main &AWindow)
{
    TProjectManager *pm = AWindow.ProjectManager();
    if (!pm)
        return;
    TExportData &options = *GetAppOption()->ExportData();
    const QString folder =
        ExportFileDialogs().ChooseFolder(&AWindow, MessageTable[msgExportAppCation], options.AppTargetDir);
    if (folder.isEmpty())
        return;
    // Stored before packing, so the next folder dialog starts here even if this export fails.
    options.AppTargetDir = folder;
    // An empty text means success. It is read after the inner block, when the overlay is already
    // gone.
    QString error;
    {
        // Packing copies the whole program: seconds in which the window would look hung.
        TFullScreenAlertWindow overlay(&AWindow);
        overlay.SetPrompt(MessageTable[msgExportAppProgress], QString());
        overlay.show();
        // Lets the overlay paint before the blocking call, while clicks and keys stay queued.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        try {
            TZorvExportAppResource().Default().PackSource(pm, {folder, false});
        } catch (const EHalvikError &e) {
            // Both kinds carry a message meant for the user.
            error = e.Message();
        } catch (const std::exception &) {
            error = MessageTable[msgExportAppError];
        }
    }
    if (error.isEmpty())
        ShellOpenFile(folder);
    else
        TAlert::Ok(error);
}

} // namespace

void RegisterExportAppCommand()
{
    TProgramCommandServices::Instance().Register(QStringLiteral("Act_ExportApp"), &ExportApp);
}

void UnregisterExportAppCommand()
{
    // An empty handler takes the place of the function under the same name.
    TProgramCommandServices::Instance().Register(QStringLiteral("Act_ExportApp"), {});
}
