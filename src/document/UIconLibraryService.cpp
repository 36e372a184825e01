/*
 * Holds the process-wide pointer to the icon manager, null until registered.
 */
#include "UIconLibraryService.h"

namespace {
IIconManager *g_iconManager = nullptr;
}

IIconManager *IconManager()
{
    return g_iconManager;
}

void RegisterIconManager(IIconManager *manager)
{
    g_iconManager = manager;
}
