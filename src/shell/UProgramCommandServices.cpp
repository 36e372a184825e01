#include "UProgramCommandServices.h"

#include "FormMain.h"

#include <export/UExportImages.h>
#include <export/UZorvCache.h>

void TProgramCommandServices::Bind(const QString &AActionName, THandler AHandler)
{
    if (AHandler)
        FHandlers.insert(AActionName, std::move(AHandler));
    else
        FHandlers.remove(AActionName);
}

void TProgramCommandServices::Run(TFrm_Main &AWindow, const QString &AActionName)
{
    const auto it = FHandlers.constFind(AActionName);
    if (it == FHandlers.constEnd()) {
        IMainCommandServices::Run(AWindow, AActionName);
        return;
    }
    // A copy: the handler may rebind names while it runs.
    const THandler handler = *it;
    handler(AWindow);
}

void TProgramCommandServices::ClearPageSnapshots()
{
    if (HasZorvCacheManager())
        ZorvCacheManager().Clear();
}

TProgramCommandServices &ProgramCommandServices()
{
    static TProgramCommandServices services = [] {
        TProgramCommandServices s;
        s.Bind(QStringLiteral("Act_ExportImages"), [](TFrm_Main &AWindow) {
            if (AWindow.ProjectManager() && AWindow.PageWorker())
                ExportPictures(&AWindow, AWindow.PageWorker(), AWindow.ProjectManager());
        });
        return s;
    }();
    return services;
}
