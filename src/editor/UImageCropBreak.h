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
 *  (needed for copy) and leaves no undo step. Answers whether anything was done. */
bool CropImage(TZorvPageWorker &AWorker, TZorvImage *AImage, const QRectF &AR, TCropMode AMode,
               const ICopyHelperPageWorker *ASheetContext = nullptr);

/** Breaks AImage at AP (absolute coordinates) into pieces, one undo step.
 *  Answers whether it was broken. */
bool BreakImage(TZorvPageWorker &AWorker, TZorvImage *AImage, const QPointF &AP, TBreakMode AMode);
