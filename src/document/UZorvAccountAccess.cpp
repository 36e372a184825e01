/*
 * Routes current-user queries to a single registered provider, asked anew on each call; a later
 * registration replaces the earlier one.
 */
#include "UZorvAccountAccess.h"

#include <foundation/ZvValueForms.h>

namespace {
IZorvAccountAccess *g_accountAccess = nullptr;
}

qint32 TZorvAccountUser::IDAsInteger() const
{
    return StrToIntDef(ID, 0);
}

void RegisterAccountAccess(IZorvAccountAccess *AAccess)
{
    g_accountAccess = AAccess;
}

TZorvAccountUser CurrentAccountUser()
{
    return g_accountAccess ? g_accountAccess->CurrentUser() : TZorvAccountUser{};
}
