#pragma once

#include <export/packages/UExportAppResource.h>

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

/** Replaces the resource (null: the default, this program's own package). */
void SetExportAppResource(std::shared_ptr<IExportAppResource> AResource);
IExportAppResource &ExportAppResource();

/** Where the viewer package was restored; empty unless the program runs as a viewer. */
const TAppRestoreParams &AppRestoreParams();

class QWidget;

/** Shows the main window and runs the event loop until it closes; returns the exit code. */
using TMainWindowRunner = std::function<int()>;

/**
 * The whole start-up, from the process-wide objects (lowest layer first) to
 * the main window's event loop, and the clean-up in reverse order afterwards.
 * Returns the process's exit code: 1 when the language cannot be loaded, 0
 * after a hand-over to the instance that has the project open.
 */
int StartApplication(const TMainWindowRunner &ARunMainWindow);

/** Looks for a viewer package and restores it; sets IsPreviewApp. */
void RestoreViewerSession();
/** True when the first argument names an existing project that another
 *  instance has open and that instance answered it came forward; false (this
 *  start goes on) when it did not answer. */
bool HandOverToRunningInstance(const QStringList &AArguments);
/** A restore request: the window out of the task bar in the state it was left
 *  (maximised stays maximised), in front and active. */
void BringWindowForward(QWidget *AWindow);
/** Takes the application lock, makes the restore requests of other instances
 *  raise the window, and runs the main window. While it runs, the system's requests to
 *  end (SIGTERM, SIGHUP, SIGINT) reach the end-request procedure in the event loop. */
int RunMainWindow(const TMainWindowRunner &ARunMainWindow);

/** What the program does when the system asks it to end (the signal's number): the main
 *  window keeps what is unsaved for the next start, then ends. Without one the event loop
 *  just ends. Returns the procedure it replaces. */
using TEndRequestProc = std::function<void(int ASignal)>;
TEndRequestProc SetEndRequestProc(TEndRequestProc AProc);

/** The application lock file in the folder of the instances' shared state. */
QString ApplicationLockFile();
/** Whether this process took the application lock (it keeps it to its end). */
bool ApplicationLockTaken();
