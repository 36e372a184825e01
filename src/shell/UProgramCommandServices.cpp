/*
 * Routes main window commands by action name to registered handlers, and passes unknown names on
 * to the services that were installed before. The object puts itself in place of the main command
 * services when the first handler arrives and steps back when nothing is left to serve.
 * RegisterProgramCommands fills it from a fixed table whose entries call the function modules.
 */
#include "UProgramCommandServices.h"

#include "FormMain.h"
#include "UMainManager.h"

#include <document/UZorvProjectManager.h>
#include <export/UFunctionModules.h>
#include <export/snapshots/UZorvCache.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvAlert.h>

TProgramCommandServices &TProgramCommandServices::Instance()
{
    static TProgramCommandServices services;
    return services;
}

// Runs only from Register, so assigning PersonalSyncRunning takes effect here with the next
// Register call. With one handler registered and then removed, the first call saves the earlier
// services in FPrevious and the second puts them back, unless PersonalSyncRunning is still set.
void TProgramCommandServices::Install()
{
    const bool wanted = !FHandlers.isEmpty() || PersonalSyncRunning;
    if (wanted && !FInstalled) {
        FPrevious = SetMainCommandServices(this);
        // Installed by hand before: falling back to ourselves would never end.
        if (FPrevious == this)
            FPrevious = nullptr;
        FInstalled = true;
    } else if (!wanted && FInstalled) {
        SetMainCommandServices(FPrevious);
        FPrevious = nullptr;
        FInstalled = false;
    }
}

void TProgramCommandServices::Register(const QString &AActionName, THandler AHandler)
{
    // There is one handler for each name: a second registration of "Act_Run" replaces the first,
    // and removing it does not bring the first back.
    if (AHandler)
        FHandlers.insert(AActionName, std::move(AHandler));
    else
        FHandlers.remove(AActionName);
    Install();
}

void TProgramCommandServices::Run(TFrm_Main &AWindow, const QString &AActionName)
{
    const auto it = FHandlers.constFind(AActionName);
    if (it != FHandlers.constEnd()) {
        const THandler handler = it.value(); // the handler may register again while it runs
        handler(AWindow);
        return;
    }
    if (FPrevious)
        FPrevious->Run(AWindow, AActionName);
    else
        IMainCommandServices::Run(AWindow, AActionName);
}

void TProgramCommandServices::ClearPageSnapshots()
{
    if (HasZorvCacheManager())
        ZorvCacheManager().Clear();
}

void TProgramCommandServices::StopMobilePreview()
{
    FunctionModules().StopMobilePreview();
}

void TProgramCommandServices::RefreshMobilePreview()
{
    FunctionModules().RefreshMobilePreview();
}

namespace {

/** The window's part of saving a team project as a personal file: a project never saved
 *  has no file to convert, a changed one is saved first, then the target is asked. */
void ExportTeamProjectAsFile(TFrm_Main &AWindow)
{
    TProjectManager *pm = AWindow.ProjectManager();
    if (!pm)
        return;
    if (pm->CanSaveAs()) {
        TAlert::Ok(MessageTable[msgCloudSyncIsNewProjectAlert]);
        return;
    }
    // A failed or cancelled save ends the export, since the conversion below reads the project
    // from its file on disk and would miss the unsaved changes.
    if (pm->CanSave() && !MainManager().ProjectAction().Save())
        return;
    // A project named "Shop" is offered as "Shop.zv"; an empty answer means that no target was
    // chosen.
    const QString name = ShellFileDialogs().AskSaveProjectFileName(&AWindow, pm->Name() + QStringLiteral(".zv"));
    if (!name.isEmpty())
        FunctionModules().ExportZVFile(&AWindow, pm->FileName(), name);
}

/** The commands the entry points answer, each one call. */
const QList<QPair<const char *, TProgramCommandServices::THandler>> &EntryPoints()
{
    static const QList<QPair<const char *, TProgramCommandServices::THandler>> list{
        {"Act_ExportImages", [](TFrm_Main &AWindow) { FunctionModules().ExportPictures(&AWindow); }},
        {"Act_ExportHtml", [](TFrm_Main &AWindow) { FunctionModules().ExportHtml(&AWindow); }},
        {"Act_ExportApp", [](TFrm_Main &AWindow) { FunctionModules().ExportApp(&AWindow); }},
        {"Act_Run", [](TFrm_Main &AWindow) { FunctionModules().StartMobilePreview(&AWindow); }},
        {"Act_ExportTree", [](TFrm_Main &AWindow) { FunctionModules().ExportTree(&AWindow); }},
        {"Act_PrintCurrentPage", [](TFrm_Main &AWindow) { FunctionModules().PrintCurrentPage(&AWindow); }},
        {"Act_PrintAllPages", [](TFrm_Main &AWindow) { FunctionModules().PrintAllPages(&AWindow); }},
        {"Act_EnterpriseExportZV", &ExportTeamProjectAsFile},
    };
    return list;
}

} // namespace

void RegisterProgramCommands()
{
    for (const auto &[name, handler] : EntryPoints())
        TProgramCommandServices::Instance().Register(QLatin1String(name), handler);
}

void UnregisterProgramCommands()
{
    // The preview is stopped first, while its command is still bound.
    FunctionModules().StopMobilePreview();
    for (const auto &entry : EntryPoints())
        TProgramCommandServices::Instance().Register(QLatin1String(entry.first), {});
}
