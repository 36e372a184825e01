/*
 * Registers, reports and runs one deferred callback out of five kinds. Each setter empties all
 * five slots before filling its own, so registering one kind replaces another. The arguments live
 * in separate members filled through InitCloseArgs, so a caller supplies both the callback and,
 * where its kind takes any, the arguments before calling Execute. Execute passes the stored
 * arguments to the filled slot and leaves both in place.
 */
#include "UCloudTypes.h"

// ---- the pending close action ----------------------------------------------------------------

void TCloseFlowWithSyncManager::SetCloseNormalProc(TCloseNormalEvent AProc)
{
    ClearAllCloseProc();
    FCloseNormalProc = std::move(AProc);
}

void TCloseFlowWithSyncManager::SetCloseOpenProc(TCloseOpenEvent AProc)
{
    ClearAllCloseProc();
    FCloseOpenProc = std::move(AProc);
}

void TCloseFlowWithSyncManager::SetCloseCreateProc(TCloseCreateEvent AProc)
{
    ClearAllCloseProc();
    FCloseCreateProc = std::move(AProc);
}

void TCloseFlowWithSyncManager::SetCloseExitProc(TCloseExitEvent AProc)
{
    ClearAllCloseProc();
    FCloseExitProc = std::move(AProc);
}

void TCloseFlowWithSyncManager::SetCloseLogoutProc(TCloseLogoutEvent AProc)
{
    ClearAllCloseProc();
    FCloseLogoutProc = std::move(AProc);
}

void TCloseFlowWithSyncManager::InitCloseArgs(const TZorvProjectParams &AParams, bool AIsSaveProject,
                                              TZorvProjectType AProjectType)
{
    FCreateProjectArgs = AParams;
    FIsSaveProject = AIsSaveProject;
    FGlobalProjectType = AProjectType;
}

// Empties the callbacks only. The stored arguments stay, so InitCloseArgs may be called before or
// after a setter.
void TCloseFlowWithSyncManager::ClearAllCloseProc()
{
    FCloseNormalProc = nullptr;
    FCloseOpenProc = nullptr;
    FCloseCreateProc = nullptr;
    FCloseExitProc = nullptr;
    FCloseLogoutProc = nullptr;
}

bool TCloseFlowWithSyncManager::HasPendingProc() const
{
    return FCloseNormalProc || FCloseOpenProc || FCloseCreateProc || FCloseExitProc || FCloseLogoutProc;
}

void TCloseFlowWithSyncManager::Execute()
{
    // A copy runs: the action may register itself again while it runs.
    if (FCloseCreateProc) {
        const TCloseCreateEvent proc = FCloseCreateProc;
        proc(FCreateProjectArgs, FIsSaveProject, FGlobalProjectType);
    } else if (FCloseNormalProc) {
        const TCloseNormalEvent proc = FCloseNormalProc;
        // The QPointer gives null if the sender has been destroyed in the meantime, so the action
        // must be ready for a null sender.
        proc(FCloseArgs1.data());
    } else if (FCloseOpenProc) {
        const TCloseOpenEvent proc = FCloseOpenProc;
        proc(FCloseArgs2);
    } else if (FCloseExitProc) {
        const TCloseExitEvent proc = FCloseExitProc;
        proc();
    } else if (FCloseLogoutProc) {
        const TCloseLogoutEvent proc = FCloseLogoutProc;
        proc();
    }
}
