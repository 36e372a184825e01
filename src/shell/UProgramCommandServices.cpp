#include "UProgramCommandServices.h"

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
