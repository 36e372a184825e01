/*
 * Two process-wide slots, each a function-local static that starts out null, hold the registered
 * objects as plain pointers; each setter returns the pointer it displaced, and nothing here
 * deletes either object.
 */
#include "UMainWindowHooks.h"

namespace {

IMainPreview *&PreviewSlot()
{
    static IMainPreview *preview = nullptr;
    return preview;
}

IMainStartServices *&StartSlot()
{
    static IMainStartServices *services = nullptr;
    return services;
}

} // namespace

IMainPreview *SetMainPreview(IMainPreview *APreview)
{
    IMainPreview *old = PreviewSlot();
    PreviewSlot() = APreview;
    return old;
}

IMainPreview *MainPreview() { return PreviewSlot(); }

IMainStartServices *SetMainStartServices(IMainStartServices *AServices)
{
    IMainStartServices *old = StartSlot();
    StartSlot() = AServices;
    return old;
}

IMainStartServices *MainStartServices() { return StartSlot(); }
