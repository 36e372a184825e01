#pragma once

// Starting and ending the crop and break tools on the selected image: one
// overlay at a time over the window, its rectangles mapped from the page
// through the worker's view into the window's coordinates.

#include <foundation/UZorvEnums.h>
#include <platform/ZvInput.h>

#include <QChar>

class ICopyHelperPageWorker;
class QWidget;
class TCropFrame;
class TZorvPageWorker;

/** Starts the crop tool when the first selected component of the active group is an
 *  image; AWindow holds the worker. Answers whether it started. */
bool StartCrop(TZorvPageWorker &AWorker, QWidget *AWindow);
/** The same for the break tool. */
bool StartBreak(TZorvPageWorker &AWorker, QWidget *AWindow);
/** The quick-action toolbar's crop and break buttons: the image leaves them to the
 *  page editor, whose listener starts the tool here. True when a tool started. */
bool StartImageToolForAssistAction(TZorvPageWorker &AWorker, QWidget *AWindow, TZorvComAssistActionKind AKind);
/** Hides and releases the overlay (freed after the current event). */
void CloseCrop();
bool IsCropActive();
/** The open overlay, nil when none. */
TCropFrame *ActiveCropFrame();
/** The open overlay's toolbar (crop or break), nil when none. */
QWidget *ActiveCropToolbar();

// While a tool runs the main window hands it its input instead of handling it.
// Coordinates are the window's client coordinates.

/** Ctrl+W closes the tool; every other key goes to CropKeyDown. True when a tool took the key. */
bool CropWindowKeyDown(int AKey, TShiftState AShift);
/** The overlay's key-down handling (only while it is shown); what it raises is swallowed. */
void CropKeyDown(int AKey, QChar AKeyChar, TShiftState AShift);
void CropKeyUp(int AKey, QChar AKeyChar, TShiftState AShift);
/** The press goes to the control under the point (the overlay or a toolbar button), which is remembered. */
void CropMouseDown(TMouseButton AButton, TShiftState AShift, float X, float Y);
/** The release goes to the control under the point; a left release over the remembered control clicks it. */
void CropMouseUp(TMouseButton AButton, TShiftState AShift, float X, float Y);
