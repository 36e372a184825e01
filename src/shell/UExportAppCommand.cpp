#include "UExportAppCommand.h"

#include "FormMain.h"
#include "UProgramCommandServices.h"

#include <export/FormExportSettingDlg.h>
#include <export/UExportAppResource.h>
#include <foundation/HalvikError.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvAlert.h>
#include <foundation/UZorvaneOptions.h>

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
    options.AppTargetDir = folder;
    try {
        TZorvExportAppResource().Default().PackSource(pm, {folder, false});
        ShellOpenFile(folder);
    } catch (const EHalvikError &e) {
        // Both kinds carry a message meant for the user.
        TAlert::Ok(e.Message());
    } catch (const std::exception &) {
        TAlert::Ok(MessageTable[msgExportAppError]);
    }
}

} // namespace

void RegisterExportAppCommand()
{
    TProgramCommandServices::Instance().Register(QStringLiteral("Act_ExportApp"), &ExportApp);
}

void UnregisterExportAppCommand()
{
    TProgramCommandServices::Instance().Register(QStringLiteral("Act_ExportApp"), {});
}
