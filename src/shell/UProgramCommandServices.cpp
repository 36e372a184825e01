#include "UProgramCommandServices.h"

#include "FormMain.h"
#include "UExportAppCommand.h"
#include "UMobilePreviewCommands.h"

#include <export/FormExportTree.h>
#include <export/UExportHtmlCommand.h>
#include <export/UExportImages.h>
#include <export/UZorvCache.h>
#include <export/UZorvPrinter.h>

TProgramCommandServices &TProgramCommandServices::Instance()
{
    static TProgramCommandServices services;
    return services;
}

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
    StopMobilePreviewPanel();
}

void TProgramCommandServices::RefreshMobilePreview()
{
    RefreshMobilePreviewPanel();
}

void RegisterProgramCommands()
{
    RegisterMobilePreviewCommands();
    RegisterExportAppCommand();
    TProgramCommandServices::Instance().Register(QStringLiteral("Act_ExportImages"), [](TFrm_Main &AWindow) {
        if (AWindow.ProjectManager() && AWindow.PageWorker())
            ExportPictures(&AWindow, AWindow.PageWorker(), AWindow.ProjectManager());
    });
    TProgramCommandServices::Instance().Register(QStringLiteral("Act_ExportHtml"), [](TFrm_Main &AWindow) {
        if (AWindow.ProjectManager() && AWindow.PageWorker())
            ExportHtmlPackage(&AWindow, AWindow.PageWorker(), AWindow.ProjectManager());
    });
    TProgramCommandServices::Instance().Register(QStringLiteral("Act_PrintAllPages"), [](TFrm_Main &AWindow) {
        PrintPages(&AWindow, AWindow.PageWorker(), AWindow.ProjectManager(), PtProject);
    });
    TProgramCommandServices::Instance().Register(QStringLiteral("Act_PrintCurrentPage"), [](TFrm_Main &AWindow) {
        PrintPages(&AWindow, AWindow.PageWorker(), AWindow.ProjectManager(), PtCurrentPage);
    });
    TProgramCommandServices::Instance().Register(QStringLiteral("Act_ExportTree"), [](TFrm_Main &AWindow) {
        ShowExportTreeForm(&AWindow, AWindow.ProjectManager());
    });
}

void UnregisterProgramCommands()
{
    UnregisterMobilePreviewCommands();
    UnregisterExportAppCommand();
    TProgramCommandServices::Instance().Register(QStringLiteral("Act_ExportImages"), {});
    TProgramCommandServices::Instance().Register(QStringLiteral("Act_ExportHtml"), {});
    TProgramCommandServices::Instance().Register(QStringLiteral("Act_PrintAllPages"), {});
    TProgramCommandServices::Instance().Register(QStringLiteral("Act_PrintCurrentPage"), {});
    TProgramCommandServices::Instance().Register(QStringLiteral("Act_ExportTree"), {});
}
