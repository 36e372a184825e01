// The preview from the program's window: F5 plays the shown page, and a start
// option opens a project straight into the preview.
#pragma once

#include <QString>

class TFrm_Main;
class TZorvPreviewSession;

/** Starts the preview of the page the window shows; false (nothing started) without
 *  one, or while a preview runs. AReadyDelay: ms until it takes input (0: at once;
 *  always at once in the stand-alone viewer). */
bool StartMainWindowPreview(TFrm_Main &AWindow, int AReadyDelay = 1000);
/** The running preview of the window, or null. */
TZorvPreviewSession *MainWindowPreview(TFrm_Main &AWindow);
/** F5 on the window starts the preview; with a file, the window opens it when shown
 *  and starts the preview on its page. In the stand-alone viewer the window plays the
 *  project it opens of itself as soon as it is shown (the file is not used). */
void PrepareMainWindowPreview(TFrm_Main &AWindow, const QString &APreviewFile = QString());
/** The program's window (as RunZorvMainWindow) with its preview; APreviewFile may be empty. */
int RunZorvMainWindowWithPreview(const QString &APreviewFile);
