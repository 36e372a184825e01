/*
 * Keeps the one services pointer the window's commands go through, and the fallback bodies that
 * run while none is installed.
 */
#include "UMainCommandServices.h"

#include "FormMain.h"

#include <assets/UZorvUserLibManager.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvAlert.h>

namespace {
// Not owned: the setter only swaps it, so whoever installs an object must keep it alive until
// replaced.
IMainCommandServices *GServices = nullptr;
}

IMainCommandServices *SetMainCommandServices(IMainCommandServices *AServices)
{
    IMainCommandServices *old = GServices;
    GServices = AServices;
    return old;
}

IMainCommandServices &MainCommandServices()
{
    // Built on first use and kept, so the reference outlives the call.
    static IMainCommandServices none;
    return GServices ? *GServices : none;
}

void IMainCommandServices::Run(TFrm_Main &, const QString &)
{
    TAlert::Ok(MessageTable[msgMainFeatureNotAvailable]);
}

void IMainCommandServices::AddComToUserLib(TFrm_Main &AWindow, const QString &AProposedName)
{
    UserLibManager().ShowAddComToMyLibDlg(&AWindow, AProposedName);
}
