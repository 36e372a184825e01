/*
 * Installs GetEnumNameStr as the source of platform names, after first calling EnumStrManager.
 */
#include "ZvShellRegistration.h"

#include <document/UZorvPages.h>
#include <foundation/UZorvStrArrays.h>

void ZvRegisterShell()
{
}

void InstallEnumTexts()
{
    EnumStrManager();
    SetPlatformTextProc([](TZorvPlatform APlatform) { return GetEnumNameStr(APlatform); });
}
