// The preview from the program's window: F5 plays the shown page in a window
// stripped down for it, and a start option opens a project straight into the preview.
#pragma once

#include <QString>

class QWidget;
class TFrm_Main;
class TZorvPreviewSession;

/** What F5 (the window's Act_Preview) runs: nothing while a page link is dragged or
 *  without a page editor; while interactions still run they are stopped and the start
 *  is tried once more 10 ms later (an alert when they will not stop). */
void ExecuteMainWindowPreview(TFrm_Main &AWindow);
/** Starts the preview of the page the window shows; false (nothing started) without
 *  one, while a preview runs or within 1.5 s of the end of the last one. AReadyDelay:
 *  ms of the loading notice until it takes input (always at once in the stand-alone
 *  viewer). */
bool StartMainWindowPreview(TFrm_Main &AWindow, int AReadyDelay = 1000);
/** Ends the running preview (the window comes back as it was); nothing without one. */
void StopMainWindowPreview(TFrm_Main &AWindow);
/** The running preview of the window, or null. */
TZorvPreviewSession *MainWindowPreview(TFrm_Main &AWindow);
/** False from a start until 1.5 s after the preview ended. */
bool MainWindowCanStartPreview(TFrm_Main &AWindow);
/** The loading notice over the window while the preview gets ready, or null. */
QWidget *MainWindowPreviewOverlay(TFrm_Main &AWindow);
/** With a file, the window opens it when shown and starts the preview on its page. In
 *  the stand-alone viewer the window plays the project it opens of itself as soon as it
 *  is shown (the file is not used). F5 is the window's own key (Act_Preview). */
void PrepareMainWindowPreview(TFrm_Main &AWindow, const QString &APreviewFile = QString());
/** The program's window (as RunZorvMainWindow) with its preview; APreviewFile may be empty. */
int RunZorvMainWindowWithPreview(const QString &APreviewFile);
