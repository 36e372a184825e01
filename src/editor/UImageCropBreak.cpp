/*
 * Cuts pictures: a crop keeps one rectangle of an image, in place, as a new component or as copied
 * data, and a break splits the image at a point into two or four. Both work in the image's own
 * units, scale to bitmap pixels, and let CutDisplayedPart take the pixels as they appear on
 * screen. RunCropCommand stores the crop size in the options before it calls CropImage, and
 * StartCropRect reads it for the next crop.
 */
#include "UImageCropBreak.h"

#include "UUndoCommands.h"
#include "UZorvPageWorker.h"

#include <components/UZorvComImage.h>
#include <components/UZorvGroup.h>
#include <document/UComSheetPacker.h>
#include <document/UZorvAbstractDocument.h>
#include <document/UZorvPageWorkerCopyHelper.h>

#include <foundation/UZorvaneOptions.h>

#include <QPainter>

#include <cmath>

namespace {

int RoundHalfEven(double AValue)
{
    // In the default rounding mode ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    return int(std::nearbyint(AValue));
}

/** The pixels from (ALeft, ATop) up to, not including, (ARight, ABottom): each piece ends where the next begins. */
QRect Span(int ALeft, int ATop, int ARight, int ABottom)
{
    return QRect(ALeft, ATop, ARight - ALeft, ABottom - ATop);
}

QImage Flipped(const QImage &AImage, bool AFlipH, bool AFlipV)
{
    if (!AFlipH && !AFlipV)
        return AImage;
    return AImage.mirrored(AFlipH, AFlipV);
}

/** Keeps the group's z-order notifications off for a scope, also when it raises. */
struct TStopZOrderNotify
{
    TZorvGroup *Group;
    explicit TStopZOrderNotify(TZorvGroup *AGroup) : Group(AGroup) { Group->SetIsStopZOrdeChangedNotify(true); }
    ~TStopZOrderNotify() { Group->SetIsStopZOrdeChangedNotify(false); }
};

void SelectOnly(TZorvPageWorker &AWorker, TZorvGroup *AGroup, TZorvComponent *ACom)
{
    AGroup->SelNone(false);
    AGroup->AddComToSelItems(ACom);
    AGroup->NotificationComsSelecteChanged();
    AWorker.UpdateSelection(true);
}

/** The image's display settings a cut-out part keeps. */
void CopyDisplaySettings(TZorvImage *AFrom, TZorvImage *ATo)
{
    ATo->SetFitMode(AFrom->FitMode());
    ATo->SetFlipHorizontal(AFrom->FlipHorizontal());
    ATo->SetFlipVertical(AFrom->FlipVertical());
    ATo->SetShapeType(AFrom->ShapeType());
    ATo->SetRotationAngle(AFrom->RotationAngle());
    ATo->SetRadius(AFrom->Radius());
    ATo->SetRadiusIsPercent(AFrom->RadiusIsPercent());
    ATo->SetShowText(AFrom->ShowText());
    ATo->setOpacity(AFrom->opacity());
}

} // namespace

QImage CutDisplayedPart(const QImage &ASource, bool AFlipH, bool AFlipV, const QRect &APixelRect)
{
    const QImage shown = Flipped(ASource, AFlipH, AFlipV);
    // Negative sizes are raised to zero, which makes a null image that callers can test for.
    QImage part(std::max(APixelRect.width(), 0), std::max(APixelRect.height(), 0), QImage::Format_ARGB32_Premultiplied);
    if (part.isNull())
        return part;
    part.fill(Qt::transparent);
    {
        // The painter has its own scope so that it has finished with the part before the part is
        // flipped.
        QPainter p(&part);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(QPoint(0, 0), shown, APixelRect);
    }
    // The part is flipped back because the image that receives it keeps its flip flags and mirrors
    // it again. With a horizontal flip, columns A B C D show as D C B A; cutting the left two
    // gives D C, which is stored as C D and shown as D C.
    return Flipped(part, AFlipH, AFlipV);
}

QRect ImagePixelRect(const QRectF &ALocal, const QSizeF &ASize, const QSize &ABitmap)
{
    // A width of zero gives scale 0 and so an empty pixel rectangle, instead of a division by
    // zero.
    const double sx = ASize.width() > 0 ? ABitmap.width() / ASize.width() : 0;
    const double sy = ASize.height() > 0 ? ABitmap.height() / ASize.height() : 0;
    const double l = ALocal.left() * sx, t = ALocal.top() * sy;
    // The size is rounded from the unrounded edges, not from the rounded corner. For an image 100
    // wide with a 250 pixel bitmap, a span from 1 to 3 scales to 2.5 and 7.5, giving left 2 and
    // width 5.
    return QRect(RoundHalfEven(l), RoundHalfEven(t), RoundHalfEven(ALocal.right() * sx - l),
                 RoundHalfEven(ALocal.bottom() * sy - t));
}

bool CropImage(TZorvPageWorker &AWorker, TZorvImage *AImage, const QRectF &AR, TCropMode AMode,
               const ICopyHelperPageWorker *ASheetContext)
{
    TZorvGroup *group = AWorker.ActiveGroup();
    if (!AImage || !group || AMode == TCropMode::Cancel || !AImage->SourceBmp2())
        return false;
    // Copying leaves the page as it was, so it needs no permission to edit.
    if (AMode != TCropMode::Copy && !AWorker.CheckCanEdit("cropping a picture"))
        return false;
    if (AMode == TCropMode::Copy && !ASheetContext)
        ASheetContext = &AWorker.SheetContext(); // the canvas heads the sheet itself
    const QString oldURL = AImage->URL();
    const float oldX = AImage->X(), oldY = AImage->Y(), oldW = AImage->Width(), oldH = AImage->Height();

    // The rectangle in the image's own units, kept inside the image.
    const QPointF tl = AImage->mapFromScene(AR.topLeft());
    // Only the corner is mapped into the image; the size is taken over unchanged.
    QRectF r(tl, AR.size());
    const QRectF whole(0, 0, oldW, oldH);
    if (!r.intersects(whole))
        return false;
    // Drops what hangs over the edge: a span from -10 to 40 becomes 0 to 40.
    r = r.intersected(whole);

    // This refers to the image's own bitmap, so the part has to be cut before SetNewBitmap
    // replaces it.
    const QImage &src = *AImage->SourceBmp2();
    const QImage part = CutDisplayedPart(src, AImage->FlipHorizontal(), AImage->FlipVertical(),
                                         ImagePixelRect(r, whole.size(), src.size()));
    if (part.isNull())
        return false;

    if (AMode == TCropMode::Crop)
    {
        AImage->SetNewBitmap(part);
        // The rectangle is relative to the image, so its corner is added to the old position: an
        // image at 50 cropped from 10 moves to 60.
        AImage->SetPoisition(float(oldX + r.left()), float(oldY + r.top()));
        AImage->SetSize(r.size());
        const QStringList names{QStringLiteral("URL"), QStringLiteral("X"), QStringLiteral("Y"),
                                QStringLiteral("Width"), QStringLiteral("Height")};
        AWorker.NotifyPropertiesChange(AImage, names, false);
        SelectOnly(AWorker, group, AImage);
        // The old values were saved on entry, and the new ones are read back after the setters, so
        // redo gets what the image really holds.
        AWorker.AddPropertyUndoCommand(
            AImage,
            {{names[0], oldURL}, {names[1], oldX}, {names[2], oldY}, {names[3], oldW}, {names[4], oldH}},
            {{names[0], AImage->URL()}, {names[1], AImage->X()}, {names[2], AImage->Y()}, {names[3], AImage->Width()},
             {names[4], AImage->Height()}});
        return true;
    }

    TZorvPage *page = AWorker.CurrentPage();
    // Copying builds a temporary component on the page, which must not leave the page counted as
    // modified.
    const bool wasModified = page && page->IsModified();
    auto *clone = qobject_cast<TZorvImage *>(group->CreateNewCom(AImage->TypeID(), QPointF(0, 0), false, QString()));
    if (!clone)
        return false;
    CopyDisplaySettings(AImage, clone);
    clone->SetPoisition(float(oldX + r.left()), float(oldY + r.top()));
    clone->SetSize(r.size());
    clone->SetNewBitmap(part);
    group->NotificationComsAdd({clone});
    SelectOnly(AWorker, group, clone);
    if (AMode == TCropMode::Clone)
    {
        AWorker.AddComsAddUndoCommand({clone});
        return true;
    }
    // In copy mode the clone is only a carrier: its XML goes to the copy helper, then it is
    // deleted with no undo step.
    CopyHelper().Copy(ComSheetPacker().PackCopyData(*ASheetContext, {ComXmlText(clone)}), clone->GetAbsoluteRect());
    group->DeleteCom2(clone, false, false, false);
    group->SelNone(false);
    AWorker.UpdateSelection(true);
    if (page)
        page->SetIsModified(wasModified);
    return true;
}

bool BreakImage(TZorvPageWorker &AWorker, TZorvImage *AImage, const QPointF &AP, TBreakMode AMode)
{
    TZorvGroup *group = AWorker.ActiveGroup();
    if (!AImage || !group || AMode == BmCancel || !AImage->SourceBmp2())
        return false;
    if (!AWorker.CheckCanEdit("breaking a picture"))
        return false;
    const QImage &src = *AImage->SourceBmp2();
    // Taken before anything changes, as it serves both as the template for each piece and as the
    // undo record of the deleted original.
    const QString sheet = ComXmlText(AImage);
    group->SelNone(false);

    const float W = AImage->Width(), H = AImage->Height();
    const QPointF local = AImage->mapFromScene(AP);
    const int x = RoundHalfEven(local.x()), y = RoundHalfEven(local.y());
    const bool insideX = x > 0 && x < W, insideY = y > 0 && y < H;
    // A cut must leave at least one unit on either side: in an image 100 wide, x may run from 1 to
    // 99.
    if (!QRectF(1, 1, W - 2, H - 2).contains(QPointF(x, y)))
    {
        // Near an edge a four-way break falls back to a single cut, trying x first. In a 100 by 80
        // image the point (50, 0) has only x inside and gives a left and a right piece.
        if (AMode == BmVH)
            AMode = insideX ? BmH : insideY ? BmV : BmCancel;
        else if ((AMode == BmH && !insideX) || (AMode == BmV && !insideY))
            AMode = BmCancel;
        if (AMode == BmCancel)
        {
            // The selection was cleared above, so the image is selected again when no break takes
            // place.
            SelectOnly(AWorker, group, AImage);
            return false;
        }
    }

    const int BW = src.width(), BH = src.height();
    // At x 30 in an image 100 wide with a 250 pixel bitmap the cut falls at pixel 75. Neighbouring
    // pieces share this one number, so no column is lost or doubled.
    const int px = RoundHalfEven(double(x) * BW / W), py = RoundHalfEven(double(y) * BH / H);
    const float L = AImage->X(), T = AImage->Y();
    struct TPiece
    {
        QRectF Bounds;
        QRect Pixels;
    };
    QList<TPiece> pieces;
    switch (AMode)
    {
    case BmH:
        // The second piece takes the remainder, so the bounds add up to the old width even with a
        // fraction: 30 and 70.5 for 100.5.
        pieces = {{QRectF(L, T, x, H), Span(0, 0, px, BH)},
                  {QRectF(L + x, T, W - x, H), Span(px, 0, BW, BH)}};
        break;
    case BmV:
        pieces = {{QRectF(L, T, W, y), Span(0, 0, BW, py)},
                  {QRectF(L, T + y, W, H - y), Span(0, py, BW, BH)}};
        break;
    default:
        pieces = {{QRectF(L, T, x, y), Span(0, 0, px, py)},
                  {QRectF(L + x, T, W - x, y), Span(px, 0, BW, py)},
                  {QRectF(L, T + y, x, H - y), Span(0, py, px, BH)},
                  {QRectF(L + x, T + y, W - x, H - y), Span(px, py, BW, BH)}};
        break;
    }

    auto steps = std::make_unique<TCmdArray>();
    QList<TZorvComponent *> added;
    {
        // The stop ends with this block, before the single notification for all the added pieces.
        TStopZOrderNotify stopped(group);
        for (const TPiece &piece : pieces)
        {
            const QImage part =
                CutDisplayedPart(src, AImage->FlipHorizontal(), AImage->FlipVertical(), piece.Pixels);
            QList<TZorvComponent *> made;
            group->CreateComItemsByXMLStr(QStringLiteral("<coms>") + sheet + QStringLiteral("</coms>"), &made, QPointF(0, 0),
                                          zmAuto, false);
            auto *img = made.isEmpty() ? nullptr : qobject_cast<TZorvImage *>(made.first());
            if (!img)
                continue;
            img->SetFitMode(AImage->FitMode());
            img->SetSize(piece.Bounds.size());
            img->SetPoisition(float(piece.Bounds.left()), float(piece.Bounds.top()));
            img->SetNewBitmap(part);
            auto add = std::make_unique<TAddCmd>();
            // The XML is taken once size, position and bitmap are set, so it describes the
            // finished piece and not the template.
            add->AddComponentXml(img, ComXmlBytes(img));
            steps->AddCommand(std::move(add));
            added << img;
        }
    }
    group->NotificationComsAdd(added);
    auto del = std::make_unique<TDeleteCmd>();
    del->AddComponent(AImage, sheet);
    steps->AddCommand(std::move(del));
    group->SelNone(false);
    group->AddComToSelItems(AImage);
    // Deleted without an undo step of its own, because the delete command above already records
    // it.
    group->DeleteSelComs(false);
    if (AWorker.UndoManager())
        AWorker.UndoManager()->AddCommand(std::move(steps));

    for (TZorvComponent *c : added)
        group->AddComToSelItems(c);
    group->NotificationComsSelecteChanged();
    AWorker.UpdateSelection(true);
    return true;
}

QRectF StartCropRect(QPointF AImageTopLeft, double AZoom)
{
    const QSize size = GetAppOption()->CropSize;
    // A stored crop size of 200 by 100 at zoom 1.5 gives a rectangle of 300 by 150; the corner
    // loses its fraction, so 12.9 becomes 12.
    return QRectF(std::trunc(AImageTopLeft.x()), std::trunc(AImageTopLeft.y()), size.width() * AZoom,
                  size.height() * AZoom);
}

TBreakMode RememberedBreakMode()
{
    const int v = GetAppOption()->ClipImageBreakMode;
    // Any other stored number reads as the four-way mode, so a stray option value is not cast to
    // the enum.
    return v == BmV || v == BmH ? TBreakMode(v) : BmVH;
}

void RememberBreakMode(TBreakMode AMode)
{
    // A cancelled break keeps the mode remembered before.
    if (AMode != BmCancel)
        GetAppOption()->ClipImageBreakMode = int(AMode);
}

bool RunCropCommand(TZorvPageWorker &AWorker, TZorvImage *AImage, const QRectF &ACrop, double AZoom, TCropMode AMode,
                    const ICopyHelperPageWorker *ASheetContext)
{
    if (!AImage)
        return false;
    // Cancelling puts the selection back on the image and leaves the stored crop size alone.
    if (AMode == TCropMode::Cancel)
    {
        if (TZorvGroup *group = AWorker.ActiveGroup())
            SelectOnly(AWorker, group, AImage);
        return false;
    }
    const double z = AZoom > 0 ? AZoom : 1;
    // Divides the zoom out again, the reverse of StartCropRect: 300 at zoom 1.5 is stored as 200.
    // This happens before the crop, so the size is remembered even if the crop is refused.
    GetAppOption()->CropSize = QSize(RoundHalfEven(ACrop.width() / z), RoundHalfEven(ACrop.height() / z));
    return CropImage(AWorker, AImage, ACrop, AMode, ASheetContext);
}
