/*
 * Gives each project event handler a default body, so a listener derived from it compiles
 * whichever handlers it leaves alone.
 */
#pragma once

// A project-event listener for tests.

#include <document/UZorvProjectEvents.h>

/** Every project event ignored; a test's listener overrides the few it answers. */
class TTestProjectEvents : public IProjectEvents
{
public:
    void DoProjectPageChangeEvent(TZorvPage *, TPageChangeMode) override {}
    // The one handler here that returns a value: a listener that does not override it answers
    // true, whatever the string, so a test of the other answer must override it.
    bool DoProjectBeforeSaveAs(const QString &) override { return true; }
    void DoProjectAfterSaveAs(const QString &) override {}
    void DoProjectMasterMouseEvent(QObject *, TMasterMouseEvent) override {}
    void DoProjectCreateMasterEvent(TZorvMasterPage *) override {}
    void DoProjectPageEvent(TZorvAbstractNode *, TZorvPageEvent) override {}
    void DoProjectSaveEvent(TProjectSaveEvent, TProjectSaveStorageType) override {}
    void DoProjectBuildPageThumbEvent() override {}
    void DoProjectModifiedChangeEvent() override {}
    void DoProjectCloseEvent() override {}
    void DoProjectReloadEvent() override {}
    void DoProjectClearCurrentPageEvent() override {}
    void DoProjectCreateImagePageEvent(TZorvPage *, const QString &) override {}
};
