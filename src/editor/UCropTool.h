#pragma once

// Starting and ending the crop and break tools on the selected image: one
// overlay at a time over the window, its rectangles mapped from the page
// through the worker's view into the window's coordinates.

class ICopyHelperPageWorker;
class QWidget;
class TCropFrame;
class TZorvPageWorker;

/** Starts the crop tool when the first selected component of the active group is an
 *  image; AWindow holds the worker. Answers whether it started. */
bool StartCrop(TZorvPageWorker &AWorker, QWidget *AWindow);
/** The same for the break tool. */
bool StartBreak(TZorvPageWorker &AWorker, QWidget *AWindow);
/** Hides and releases the overlay (freed after the current event). */
void CloseCrop();
bool IsCropActive();
/** The open overlay, nil when none. */
TCropFrame *ActiveCropFrame();
