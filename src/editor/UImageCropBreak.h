#pragma once

// Cropping an image component to a rectangle (crop, clone, copy) and breaking
// it into two or four pieces; each run is one undo step.

#include <QImage>
#include <QPointF>
#include <QRect>
#include <QRectF>

class ICopyHelperPageWorker;
class TZorvImage;
class TZorvPageWorker;

/** The break tool's modes; the numbers are what the options remember. */
enum TBreakMode { BmVH = 0, BmV = 1, BmH = 2, BmCancel = 3 };
/** The crop toolbar's commands. */
enum class TCropMode { Crop, Clone, Copy, Cancel };

/** APixelRect of ASource as the image shows it (flipped by its flags), flipped
 *  back so the image's flags still apply to the result. */
QImage CutDisplayedPart(const QImage &ASource, bool AFlipH, bool AFlipV, const QRect &APixelRect);

/** The source picture's pixel rectangle under ALocal (component units) for a
 *  component of ASize showing a picture of ABitmap pixels. */
QRect ImagePixelRect(const QRectF &ALocal, const QSizeF &ASize, const QSize &ABitmap);

/** Crops AImage to AR (absolute coordinates), or clones / copies that part as a
 *  new image; a copy goes to the clipboard as a sheet headed by ASheetContext
 *  (the worker's own when nil) and leaves no undo step. Answers whether anything was done. */
bool CropImage(TZorvPageWorker &AWorker, TZorvImage *AImage, const QRectF &AR, TCropMode AMode,
               const ICopyHelperPageWorker *ASheetContext = nullptr);

/** Breaks AImage at AP (absolute coordinates) into pieces, one undo step.
 *  Answers whether it was broken. */
bool BreakImage(TZorvPageWorker &AWorker, TZorvImage *AImage, const QPointF &AP, TBreakMode AMode);

/** The crop rectangle a new crop tool starts with: at the image's top-left (truncated
 *  to whole pixels), the remembered crop size times the zoom. */
QRectF StartCropRect(QPointF AImageTopLeft, double AZoom);

/** The break mode the options remember; an unknown number reads as BmVH. */
TBreakMode RememberedBreakMode();
/** Remembers a break mode in the options (BmCancel is not remembered). */
void RememberBreakMode(TBreakMode AMode);

/** The crop toolbar's command, the tool already closed: cancel selects the image
 *  again; otherwise the crop size in picture units is remembered and the image cropped. */
bool RunCropCommand(TZorvPageWorker &AWorker, TZorvImage *AImage, const QRectF &ACrop, double AZoom, TCropMode AMode,
                    const ICopyHelperPageWorker *ASheetContext = nullptr);
