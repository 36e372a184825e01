/*
 * Guards one program-wide status with a lock flag: taking a status sets it, giving the same one
 * back clears it, informs OnChange and then runs the parked procedure.
 */
#include "UAppStatus.h"

#include <memory>

namespace {

std::unique_ptr<TZorvAppStatusManager> &Instance()
{
    static std::unique_ptr<TZorvAppStatusManager> manager;
    return manager;
}

} // namespace

void TZorvAppStatusManager::SetAppStatus(TZorvAppStatus AStatus)
{
    if (AStatus == TZorvAppStatus::asNormal || FIsAppStatusLocked)
        return;
    FAppStatus = AStatus;
    FIsAppStatusLocked = true;
    if (OnChange)
        OnChange(this);
}

void TZorvAppStatusManager::RestoreAppStatus(TZorvAppStatus AStatus)
{
    if (AStatus != FAppStatus)
        return;
    // Both fields are reset before the callbacks, so the parked procedure can take a status
    // itself; otherwise its SetAppStatus would return at once.
    FAppStatus = TZorvAppStatus::asNormal;
    FIsAppStatusLocked = false;
    if (OnChange)
        OnChange(this);
    if (StatusProc) {
        // Cleared before the call: the parked open may park another one.
        auto proc = std::move(StatusProc);
        StatusProc = nullptr;
        proc(FilePath);
    }
}

TZorvAppStatusManager *ZorvAppStatusManager()
{
    if (!Instance())
        Instance() = std::make_unique<TZorvAppStatusManager>();
    return Instance().get();
}

void ReleaseZorvAppStatusManager()
{
    Instance().reset();
}

bool HasZorvAppStatusManager()
{
    return Instance() != nullptr;
}
