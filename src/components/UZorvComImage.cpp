/*
 * Shows a picture in a box with a fit mode, flips, quarter turns and a clip shape, or a
 * placeholder while there is none. The source belongs to the image cache and is held by reference
 * until it is replaced or the component goes. Changes that affect the rendering drop the finished
 * bitmap, and the next DrawContent rebuilds it through DrawingBmp. That bitmap is made in the
 * unturned frame; the turn is applied only while painting. Editor commands change the properties
 * first and then record old and new values for undo.
 */
#include "UZorvComImage.h"

#include "UZorvComEditorHooks.h"
#include "UZorvGroup.h"
#include "UZorvImageCache.h"

#include <document/UZorvDocument.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvAlert.h>
#include <foundation/HalvikLogger.h>
#include <foundation/USysUtils.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/UZorvDataDirs.h>
#include <foundation/ZvValueForms.h>

#include <QDir>
#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The largest side a rendered picture may have; the device scale is lowered
// in whole steps until the target fits.
constexpr float kMaxBitmapSide = 8192;

// ASize may be larger than AOuter and then overhangs equally on both sides: a width of 120 in 100
// starts at -10.
QRectF CentredIn(const QSizeF &ASize, const QRectF &AOuter)
{
    return QRectF(AOuter.left() + (AOuter.width() - ASize.width()) / 2,
                  AOuter.top() + (AOuter.height() - ASize.height()) / 2, ASize.width(), ASize.height());
}

bool IsQuarterTurned(TRotationAngle A) { return A == TdNinety || A == TdTwoHundredSeventy; }

} // namespace

// Null for a null component, for one without a page worker, and for a worker that does not
// implement the hooks, so callers test the result before use.
IComEditorHooks *ComEditorHooks(const TZorvComponent *ACom)
{
    return ACom ? dynamic_cast<IComEditorHooks *>(ACom->GetPageWorker()) : nullptr;
}

// Gives the part of the picture P to take and the place in the target T to put it. Both start as
// the whole rectangle, which is already the answer for stretch and for an empty picture or target
// in fit and fill.
TImageFitRects ImageFitRects(TImageFitMode AMode, const QRectF &P, const QRectF &T)
{
    TImageFitRects r{P, T};
    // Guards the divisions in fit and fill.
    const bool empty = P.width() <= 0 || P.height() <= 0 || T.width() <= 0 || T.height() <= 0;
    switch (AMode)
    {
    case fmStretch:
        break;
    case fmFit:
        if (!empty)
        {
            // The smaller ratio keeps the whole picture visible. A 200 x 100 picture in a 100 x
            // 100 target gives min(0.5, 1) = 0.5, so it is drawn 100 x 50, starting at y = 25.
            const qreal k = std::min(T.width() / P.width(), T.height() / P.height());
            r.Destination = CentredIn(QSizeF(P.width() * k, P.height() * k), T);
        }
        break;
    case fmFill:
        if (!empty)
        {
            // The larger ratio covers the whole target and the source is cropped instead. For 200
            // x 100 in 100 x 100, k is max(0.5, 1) = 1, so the middle 100 x 100 is taken, from x =
            // 50.
            const qreal k = std::max(T.width() / P.width(), T.height() / P.height());
            r.Source = CentredIn(QSizeF(T.width() / k, T.height() / k), P);
        }
        break;
    case fmCenter: {
        // No scaling: the common size is cut from the middle of the picture and put in the middle
        // of the target. A 50 x 50 picture in 100 x 100 lands at (25, 25).
        const QSizeF s(std::min(P.width(), T.width()), std::min(P.height(), T.height()));
        r.Source = QRectF(P.left() + std::max<qreal>(0, (P.width() - s.width()) / 2),
                          P.top() + std::max<qreal>(0, (P.height() - s.height()) / 2), s.width(), s.height());
        r.Destination = QRectF(T.left() + std::max<qreal>(0, (T.width() - s.width()) / 2),
                               T.top() + std::max<qreal>(0, (T.height() - s.height()) / 2), s.width(), s.height());
        break;
    }
    case fmTile:
        if (T.width() > P.width() || T.height() > P.height())
        {
            // The rectangles describe the first tile only; ApplyImageFitMode repeats it. A 40 x 40
            // picture in a 100 x 30 target gives a tile of 40 x 30.
            r.Source = QRectF(0, 0, std::min(T.width(), P.width()), std::min(T.height(), P.height()));
            r.Destination = QRectF(T.topLeft(), r.Source.size());
        }
        else
        {
            // The picture covers the target in both directions, so its top left corner is shown
            // unscaled and nothing is repeated.
            r.Source = QRectF(0, 0, T.width(), T.height());
            r.Destination = T;
        }
        break;
    }
    return r;
}

QImage ApplyImageFitMode(const QImage &APicture, TImageFitMode AMode, const QSizeF &ATarget)
{
    // The bitmap has whole pixels, so 100.7 becomes 100, and a side below 1 gives a null image.
    // The drawing below still uses the unrounded target.
    const QSize size(TruncToInt(ATarget.width()), TruncToInt(ATarget.height()));
    if (size.isEmpty())
        return QImage();
    QImage result(size, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    const QRectF T(QPointF(0, 0), ATarget);
    const TImageFitRects r = ImageFitRects(AMode, QRectF(APicture.rect()), T);
    QPainter p(&result);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (AMode == fmTile && (T.width() > APicture.width() || T.height() > APicture.height()))
    {
        // Tiles at the picture's own size, left to right and top to bottom;
        // the last column and row are cut by the bitmap's edge.
        const qreal w = r.Destination.width(), h = r.Destination.height();
        // The tile size is the loop step, so a zero side, as a null picture gives, would never end
        // the loops. With a 40 wide tile and a target of 100 the columns start at 0, 40 and 80.
        if (w > 0 && h > 0)
            for (qreal y = 0; y < T.height(); y += h)
                for (qreal x = 0; x < T.width(); x += w)
                    p.drawImage(QRectF(x, y, w, h), APicture, r.Source);
    }
    else
        p.drawImage(r.Destination, APicture, r.Source);
    return result;
}

TZorvImage::TZorvImage(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                       const QString &AComTypeID, TZorvComContext AContext)
    : TZorvComponent(AParentGroup, AZOrder, AComData, AComTypeID.isEmpty() ? QStringLiteral("Image") : AComTypeID,
                     AContext)
{
    SetMinSize(QSizeF(1, 1));
    SetSize(QSizeF(150, 150));
    SetBorderVisible(false);
}

TZorvImage::~TZorvImage()
{
    DoComponentRemovedUINotification();
}

// --- source picture -----------------------------------------------------

void TZorvImage::ReleaseSource()
{
    // Gives back the one reference held. The pointer is nulled afterwards, so a second call does
    // nothing; both the removal notification and the destructor come through here.
    if (FSourceBmp)
        ImageCache().DecrementReference(FSourceBmp);
    FSourceBmp = nullptr;
}

// Takes over the reference that came with ABitmap and gives it back later through ReleaseSource.
// Null is allowed and brings back the placeholder.
void TZorvImage::SetSourceBitmap(const QImage *ABitmap)
{
    ReleaseSource();
    FSourceBmp = ABitmap;
    // The inspector rows are left alone until the component has been read or its inspector state
    // was set once.
    if (FHasInited)
    {
        for (const char *name : {"RotationAngle", "BorderVisible", "FitMode", "IsAutoSize", "ShapeTypeEnum"})
            SetPropVisibleOnInspector(QString::fromLatin1(name), true, false);
        SetPropVisibleOnInspector(QStringLiteral("Radius"), FShapeType == SbRectangle, false);
        SetPropVisibleOnInspector(QStringLiteral("RadiusIsPercent"), FShapeType == SbRectangle, false);
        SetPropEnableOnInspector(QStringLiteral("FlipHorizontal"), true);
        SetPropEnableOnInspector(QStringLiteral("FlipVertical"), true);
        NotifyChanged({QStringLiteral("Width")});
    }
    FreeDrawingBitmap();
    Repaint();
}

void TZorvImage::SetURL(const QString &AValue)
{
    // The same path does not ask the cache again; only the inspector is refreshed.
    if (AValue != FURL)
    {
        FURL = AValue;
        // A path that shows nothing stays: the page keeps its reference to the
        // picture, and the placeholder shows that it is missing.
        const QImage *bmp = FURL.isEmpty() ? nullptr : ImageCache().GetBitmap(FURL);
        if (!bmp && !FURL.isEmpty())
            WriteLog(QStringLiteral("Image %1: the picture \"%2\" cannot be shown").arg(ID(), FURL));
        SetSourceBitmap(bmp);
    }
    SetPropInitiaToInspector();
}

// Gives a picture from memory a file of its own, so that it is loaded and stored by path like any
// other. The new GUID name differs from the current path, so SetURL does load it. An empty picture
// or a failed save leaves the present one in place.
void TZorvImage::SetNewBitmap(const QImage &ABitmap)
{
    if (ABitmap.isNull() || ABitmap.width() == 0 || ABitmap.height() == 0)
        return;
    const QString dir = GetAppTempDir();
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(NewGuidString() + QStringLiteral(".png"));
    if (!ABitmap.save(path, "PNG"))
    {
        WriteLog(QStringLiteral("Image %1: cannot save the picture to \"%2\"").arg(ID(), path));
        return;
    }
    // Must come before SetURL, which asks for the file at once.
    TZorvDocument::AllowImageSource(path);
    SetURL(path);
}

void TZorvImage::DoComponentRemovedUINotification()
{
    FreeDrawingBitmap();
    ReleaseSource();
}

// --- drawing bitmap -----------------------------------------------------

void TZorvImage::FreeDrawingBitmap()
{
    FDrawingBmp = QImage();
    // A separate flag is needed because a null bitmap is also a valid result, namely when there is
    // no source.
    FDrawingBuilt = false;
}

const QImage &TZorvImage::DrawingBmp()
{
    if (!FDrawingBuilt)
        BuildDrawingBitmap();
    return FDrawingBmp;
}

// The highest device pixel ratio of the views that show the scene, and at least 1. The zoom of a
// view is not part of it.
float TZorvImage::SceneScale() const
{
    qreal s = 1;
    if (QGraphicsScene *sc = scene())
        for (QGraphicsView *v : sc->views())
            s = std::max(s, v->devicePixelRatioF());
    return float(s);
}

void TZorvImage::BuildDrawingBitmap()
{
    FDrawingBmp = QImage();
    // Set before the work is done, so that a missing source or a failed render is not tried again
    // at each paint, but only after FreeDrawingBitmap.
    FDrawingBuilt = true;
    FClipMaskPath = QPainterPath();
    if (!FSourceBmp || FSourceBmp->isNull())
        return;
    try
    {
        // Whole steps only: a ratio of 1.5 renders at 1. A box 5000 wide at ratio 2 would need
        // 10000 pixels, above the limit of 8192, so the scale drops to 1. It goes no lower, so a
        // box wider than the limit is still rendered at its own size.
        float s = std::max(1.0f, std::floor(SceneScale()));
        while (s > 1 && (Width() * s > kMaxBitmapSide || Height() * s > kMaxBitmapSide))
            s -= 1;
        QSizeF target(Width() * s, Height() * s);
        // The painter turns the finished bitmap, so it is rendered with the sides swapped: a 200 x
        // 100 box at a quarter turn needs a 100 x 200 bitmap.
        if (IsQuarterTurned(FRotationAngle))
            target.transpose();
        QImage copy = *FSourceBmp;
        // A plain rectangle is mirrored here, before fitting, and the other shapes in
        // ApplyClipShape. Doing both would cancel the flip.
        if (IsPlainRectangle() && (FFlipHorizontal || FFlipVertical))
            copy = copy.mirrored(FFlipHorizontal, FFlipVertical);
        FDrawingBmp = ApplyImageFitMode(copy, FFitMode, target);
        if (!IsPlainRectangle())
            ApplyClipShape(s);
        if (FDrawingBmp.isNull())
            FDrawingBmp = QImage();
    }
    catch (const std::exception &e)
    {
        // The bitmap is left null, so DrawContent falls back to the placeholder.
        WriteLog(QStringLiteral("Image %1: cannot render the picture: %2").arg(ID(), QString::fromUtf8(e.what())));
        FDrawingBmp = QImage();
    }
}

void TZorvImage::ApplyClipShape(float AScale)
{
    if (FDrawingBmp.isNull())
        return;
    QImage copy = FDrawingBmp;
    // Mirrored before the shape is cut, so the flip affects the picture and not the outline.
    if (FFlipHorizontal || FFlipVertical)
        copy = copy.mirrored(FFlipHorizontal, FFlipVertical);
    // The loop below writes QRgb values straight into the scan lines, which needs a format of 32
    // bits per pixel.
    copy = copy.convertToFormat(QImage::Format_ARGB32);
    QRectF c(0, 0, copy.width(), copy.height());
    if (BorderVisible())
        c.adjust(FBorderThickness / 2, FBorderThickness / 2, -FBorderThickness / 2, -FBorderThickness / 2);
    // The outline is in the pixels of the rendered bitmap, hence the scaled radius: 10 at scale 2
    // becomes 20. It is kept in a member because DrawContent strokes the same path as the border.
    BuildShapePath(FShapeType, c, TdZero, FClipMaskPath, UsedRadiusValue() * AScale);

    // Inside is every pixel the filled outline touches at all.
    QImage mask(copy.size(), QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(FClipMaskPath, Qt::black);
    }
    // The mask decides yes or no and is not used as alpha: a pixel on the edge with slight
    // coverage keeps its full value, and only those with none are cleared.
    for (int y = 0; y < copy.height(); ++y)
    {
        const uchar *m = mask.constScanLine(y);
        auto *px = reinterpret_cast<QRgb *>(copy.scanLine(y));
        for (int x = 0; x < copy.width(); ++x)
            if (m[x] == 0)
                px[x] = 0;
    }
    FDrawingBmp = copy;
}

// --- drawing ------------------------------------------------------------

void TZorvImage::DrawContent(QPainter *APainter)
{
    // Fetched first because a rebuild also sets FClipMaskPath, which the border code below relies
    // on.
    const QImage &bmp = DrawingBmp();
    const float w = Width(), h = Height();
    APainter->save();
    APainter->setRenderHint(QPainter::Antialiasing);
    APainter->setRenderHint(QPainter::SmoothPixmapTransform);
    if (!bmp.isNull())
    {
        // A component that is not shown gets neither picture nor placeholder here, but its border
        // is still drawn.
        if (IsShow())
        {
            APainter->save();
            QSizeF box(w, h);
            switch (FRotationAngle)
            {
            case TdZero:
                break;
            case TdNinety:
                // The origin moves to the top right corner before the clockwise turn, so a bitmap
                // point (x, y) lands at (w - y, x). In a 200 x 100 box the swapped bitmap corner
                // (100, 200) comes out at (0, 100), the bottom left.
                APainter->translate(w, 0);
                APainter->rotate(90);
                box.transpose();
                break;
            case TdOneHundredEighty:
                APainter->translate(w, h);
                APainter->rotate(180);
                break;
            case TdTwoHundredSeventy:
                // The counterpart from the bottom left corner: a point (x, y) lands at (y, h - x),
                // again inside the box.
                APainter->translate(0, h);
                APainter->rotate(270);
                box.transpose();
                break;
            }
            APainter->drawImage(QRectF(QPointF(0, 0), box), bmp);
            APainter->restore();
        }
    }
    else
    {
        const QRectF r = GetSkinContentRect();
        QPen pen(QColor::fromRgba(FBorderStrokeColor), 0.5);
        APainter->setBrush(QColor::fromRgba(GetColor()));
        if (FShapeType == SbEllipse)
        {
            APainter->setPen(Qt::NoPen);
            APainter->drawEllipse(r);
            APainter->setPen(pen);
            APainter->setBrush(Qt::NoBrush);
            APainter->drawEllipse(r);
            // The 20 percent inset keeps the cross within the ellipse: in a 100 x 100 box its ends
            // lie about 42 from the centre, where the radius is 50.
            const QRectF in = r.adjusted(r.width() * 0.2, r.height() * 0.2, -r.width() * 0.2, -r.height() * 0.2);
            APainter->drawLine(in.topLeft(), in.bottomRight());
            APainter->drawLine(in.topRight(), in.bottomLeft());
        }
        else if (FShapeType == SbRectangle)
        {
            APainter->setPen(Qt::NoPen);
            APainter->drawRect(r);
            APainter->setPen(pen);
            APainter->drawLine(QPointF(r.left() + 3, r.top() + 3), QPointF(r.right() - 3, r.bottom() - 3));
            APainter->drawLine(QPointF(r.right() - 3, r.top() + 3), QPointF(r.left() + 3, r.bottom() - 3));
            pen.setWidthF(1);
            APainter->setPen(pen);
            APainter->setBrush(Qt::NoBrush);
            APainter->drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
        }
        else
        {
            // The remaining shapes get only their outline, with neither fill nor cross.
            QPainterPath outline;
            BuildShapePath(FShapeType, r, TdZero, outline, 0);
            APainter->setPen(pen);
            APainter->setBrush(Qt::NoBrush);
            APainter->drawPath(outline);
        }
        if (!Caption().isEmpty() && FShowText)
        {
            const QFont font;
            const QFontMetricsF fm(font);
            QSizeF text(fm.horizontalAdvance(Caption()), fm.height());
            QRectF label = CentredIn(text + QSizeF(10, 10), LocalRect());
            // Whole coordinates, so that the half unit inset below puts the one unit wide frame
            // exactly on a pixel row when unscaled.
            label = QRectF(std::nearbyint(label.left()), std::nearbyint(label.top()),
                           std::nearbyint(label.width()), std::nearbyint(label.height()));
            const float bt = BorderVisible() ? FBorderThickness : 0;
            // The label is drawn whole or not at all. A text of 60 x 16 needs 70 x 26 inside the
            // border.
            if (LocalRect().adjusted(bt, bt, -bt, -bt).contains(label))
            {
                const QRectF in = label.adjusted(0.5, 0.5, -0.5, -0.5);
                APainter->setPen(QPen(QColor::fromRgba(FBorderStrokeColor), 1));
                APainter->setBrush(Qt::white);
                APainter->drawRoundedRect(in, 2, 2);
                APainter->setFont(font);
                APainter->setPen(Qt::black);
                APainter->drawText(in, Qt::AlignCenter | Qt::TextSingleLine, Caption());
            }
        }
    }
    if (BorderVisible())
    {
        APainter->setBrush(Qt::NoBrush);
        APainter->setPen(QPen(QColor::fromRgba(BorderColor()), FBorderThickness));
        // A clip outline exists only after a clipped picture was rendered. Without one, as for the
        // placeholder, the border is the plain rectangle.
        if (IsPlainRectangle() || FClipMaskPath.isEmpty())
        {
            const QRectF b = LocalRect().adjusted(FBorderThickness / 2, FBorderThickness / 2, -FBorderThickness / 2,
                                                  -FBorderThickness / 2);
            // Leaves the border out when the box is too small for it: with thickness 4 a box 8
            // wide leaves 4, which is not more than 4.
            if (b.width() > FBorderThickness && b.height() > FBorderThickness)
                APainter->drawRect(b);
        }
        else
        {
            APainter->save();
            if (IsQuarterTurned(FRotationAngle) || FRotationAngle == TdOneHundredEighty)
            {
                // The clip outline was made in the rendered picture's frame.
                const float w2 = Width(), h2 = Height();
                if (FRotationAngle == TdNinety)
                    APainter->translate(w2, 0), APainter->rotate(90);
                else if (FRotationAngle == TdOneHundredEighty)
                    APainter->translate(w2, h2), APainter->rotate(180);
                else
                    APainter->translate(0, h2), APainter->rotate(270);
            }
            // Brings the outline from bitmap pixels back to component units. A 200 x 100 box at a
            // quarter turn and scale 2 has a bitmap 200 pixels wide, so the factor is 100 / 200 =
            // 0.5.
            const qreal s = FDrawingBmp.isNull() ? 1 : qreal(IsQuarterTurned(FRotationAngle) ? h : w) / FDrawingBmp.width();
            APainter->scale(s, s);
            APainter->drawPath(FClipMaskPath);
            APainter->restore();
        }
    }
    APainter->restore();
}

// --- properties ---------------------------------------------------------

void TZorvImage::NotifyChanged(const QStringList &ANames)
{
    if (IPageWorker *w = GetPageWorker())
        w->NotifyPropertiesChange(this, ANames, false);
}

void TZorvImage::RecordUndo(const QList<TUndoKeyValue> &AOld, const QList<TUndoKeyValue> &ANew)
{
    // No old values means that nothing changed, and no undo step is made. LoadImage relies on this
    // when its dialog is cancelled.
    if (AOld.isEmpty())
        return;
    if (IComEditorHooks *hooks = ComEditorHooks(this))
        hooks->AddPropertyUndoCommand(this, AOld, ANew);
}

// Once the component is initialised, a quarter turn also swaps width and height around the centre.
// Before that only the angle changes.
void TZorvImage::SetRotationAngle(TRotationAngle AValue)
{
    if (AValue == FRotationAngle)
        return;
    const float w = Width(), h = Height();
    // The angles count quarter turns from 0 to 3. A difference of 3, as from 270 to 0 degrees, is
    // a quarter turn too, while 2 is a half turn and keeps the size.
    const int step = std::abs(int(AValue) - int(FRotationAngle));
    FRotationAngle = AValue;
    NotifyChanged({QStringLiteral("RotationAngle")});
    if ((step == 1 || step == 3) && FHasInited)
    {
        const float cx = X() + w / 2, cy = Y() + h / 2;
        // Keeps the centre: a 100 x 40 box at (10, 10) has its centre at (60, 30), so the turned
        // 40 x 100 box goes to (40, -20) before the editor hooks check the position.
        float nx = float(std::nearbyint(cx - h / 2)), ny = float(std::nearbyint(cy - w / 2));
        SetSize(QSizeF(h, w));
        if (IComEditorHooks *hooks = ComEditorHooks(this))
        {
            const QPointF p = hooks->VerifyComPos(nx, ny, h, w);
            nx = float(p.x()), ny = float(p.y());
        }
        SetPoisition(nx, ny);
    }
    FreeDrawingBitmap();
    Repaint();
    NotifyChanged({QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Width"), QStringLiteral("Height")});
}

void TZorvImage::SetShapeType(TShapeType AValue)
{
    FShapeType = AValue;
    const bool rect = AValue == SbRectangle;
    // A radius has an effect only on a rectangle, and the rows stay disabled while there is no
    // picture to clip.
    SetPropEnableOnInspector(QStringLiteral("Radius"), rect && FSourceBmp);
    SetPropEnableOnInspector(QStringLiteral("RadiusIsPercent"), rect && FSourceBmp);
    SetIsSnapAlignInnerRect(rect);
    FreeDrawingBitmap();
    Repaint();
}

// The wrapper object is made on first use and belongs to the component. Each call writes the
// current shape into that same object, so a caller should not keep it as a snapshot.
TShapeTypeEnum *TZorvImage::ShapeTypeEnum()
{
    if (!FShapeTypeEnum)
        FShapeTypeEnum = std::make_unique<TShapeTypeEnum>();
    FShapeTypeEnum->SetShapeType(FShapeType);
    return FShapeTypeEnum.get();
}

void TZorvImage::SetShapeTypeEnum(TShapeTypeEnum *AValue)
{
    if (AValue)
        SetShapeType(AValue->ShapeType());
}

void TZorvImage::SetRadius(TRange *ARange)
{
    FRadius.SetRadius(ARange);
    FreeDrawingBitmap();
    Repaint();
}

void TZorvImage::SetRadiusIsPercent(bool AValue)
{
    FRadius.SetIsPercent(AValue);
    FreeDrawingBitmap();
    Repaint();
}

void TZorvImage::SetFlipHorizontal(bool AValue)
{
    if (AValue == FFlipHorizontal)
        return;
    FFlipHorizontal = AValue;
    FreeDrawingBitmap();
    Repaint();
}

void TZorvImage::SetFlipVertical(bool AValue)
{
    if (AValue == FFlipVertical)
        return;
    FFlipVertical = AValue;
    FreeDrawingBitmap();
    Repaint();
}

void TZorvImage::SetFitMode(TImageFitMode AValue)
{
    if (AValue == FFitMode)
        return;
    FFitMode = AValue;
    FreeDrawingBitmap();
    Repaint();
}

// The text belongs to the placeholder and not to the rendered bitmap, so a repaint is enough.
void TZorvImage::SetShowText(bool AValue)
{
    FShowText = AValue;
    Repaint();
}

void TZorvImage::DoResized()
{
    // The bitmap is rendered for one box size and cannot be reused for another.
    FreeDrawingBitmap();
    FRadius.VerifyRadius();
    Repaint();
}

// Turning it on removes the free size modes and takes the picture's size, if there is one. Turning
// it off brings both modes back unless the size is locked; the size itself stays as it is.
void TZorvImage::DoSetIsAutoSize(bool AValue)
{
    if (AValue)
    {
        SetSizeModes(TComSizeModes{});
        if (FSourceBmp)
            SetSize(QSizeF(FSourceBmp->size()));
    }
    else if (!SizeLocked())
        SetSizeModes(TComSizeModes{SmHori, SmVert});
}

void TZorvImage::UpdateInspectorPropsEnabled()
{
    TZorvComponent::UpdateInspectorPropsEnabled();
    const bool has = FSourceBmp && !FURL.isEmpty();
    for (const char *name : {"RotationAngle", "BorderVisible", "IsAutoSize", "FitMode", "FlipHorizontal", "FlipVertical"})
        SetPropEnableOnInspector(QString::fromLatin1(name), has);
    SetPropEnableOnInspector(QStringLiteral("Radius"), has && FShapeType == SbRectangle);
    SetPropEnableOnInspector(QStringLiteral("RadiusIsPercent"), has && FShapeType == SbRectangle);
    // The caption is drawn only on the placeholder, so its row is offered only without a picture.
    SetPropVisibleOnInspector(QStringLiteral("ShowText"), !has, false);
    // From here on SetSourceBitmap updates the inspector rows and SetRotationAngle swaps the
    // sides.
    FHasInited = true;
}

// --- commands -----------------------------------------------------------

void TZorvImage::LoadImage()
{
    // The picture takes the place of the one shown: on a page that may not be edited nothing is asked.
    if (auto *w = dynamic_cast<IGroupWorker *>(GetPageWorker()); w && !w->CheckCanEdit("putting in a picture"))
        return;
    // Kept for comparison after the dialog, so that only values that really changed reach the undo
    // step.
    const QString oldURL = FURL;
    const float oldW = Width(), oldH = Height();
    auto *dialog = TZorvServices::Get<IImportImageDialog>();
    if (!dialog)
    {
        // The picture dialog is not built yet: the user hears so rather than nothing.
        WriteLog(QStringLiteral("Image %1: no import-image dialog is registered").arg(ID()));
        TAlert::Ok(MessageTable[msgMainFeatureNotAvailable]);
        return;
    }
    // The dialog is given the size of the root group, or of the component itself when it has none.
    QSizeF content(Width(), Height());
    if (TZorvGroupBase *root = GetGroupGroup())
        content = QSizeF(root->Width(), root->Height());
    TImportImageResult result;
    if (dialog->ShowImportImageDialog(IsMobilePlatform(), content, result) && !result.Bitmap.isNull() &&
        !result.FilePath.isEmpty())
    {
        // Stores a copy under a new name in the temporary folder; the path the dialog returned is
        // only checked for being present.
        SetNewBitmap(result.Bitmap);
        if (FSourceBmp && result.KeepPictureSize)
        {
            SetSize(QSizeF(FSourceBmp->size()));
            NotifyChanged({QStringLiteral("Width"), QStringLiteral("Height")});
            if (IComEditorHooks *hooks = ComEditorHooks(this))
                hooks->RefreshAssistToolbar();
        }
    }
    QList<TUndoKeyValue> olds, news;
    if (oldURL != FURL)
        olds.append({QStringLiteral("URL"), oldURL}), news.append({QStringLiteral("URL"), FURL});
    if (oldW != Width())
        olds.append({QStringLiteral("Width"), oldW}), news.append({QStringLiteral("Width"), Width()});
    if (oldH != Height())
        olds.append({QStringLiteral("Height"), oldH}), news.append({QStringLiteral("Height"), Height()});
    RecordUndo(olds, news);
    FreeDrawingBitmap();
    Repaint();
}

// Keeps the height and derives the width from the picture's proportions: a 400 x 200 picture at
// height 100 becomes 200 wide.
void TZorvImage::FitToHeight()
{
    if (!FSourceBmp || FSourceBmp->isNull())
        return;
    const float old = Width();
    SetWidth(float(FSourceBmp->width()) / float(FSourceBmp->height()) * Height());
    // The width is read back after the setter, so the undo step holds what the component really
    // took.
    RecordUndo({{QStringLiteral("Width"), old}}, {{QStringLiteral("Width"), Width()}});
    if (IPageWorker *w = GetPageWorker())
        w->UpdateSelection(true);
}

void TZorvImage::FitToWidth()
{
    if (!FSourceBmp || FSourceBmp->isNull())
        return;
    const float old = Height();
    // The same with the sides exchanged: a 400 x 200 picture at width 100 becomes 50 high.
    SetHeight(float(FSourceBmp->height()) / float(FSourceBmp->width()) * Width());
    RecordUndo({{QStringLiteral("Height"), old}}, {{QStringLiteral("Height"), Height()}});
    if (IPageWorker *w = GetPageWorker())
        w->UpdateSelection(true);
}

void TZorvImage::ActualSize()
{
    if (!FSourceBmp || FSourceBmp->isNull())
        return;
    const float oldW = Width(), oldH = Height();
    SetSize(QSizeF(FSourceBmp->size()));
    if (IPageWorker *w = GetPageWorker())
        w->UpdateSelection(true);
    RecordUndo({{QStringLiteral("Width"), oldW}, {QStringLiteral("Height"), oldH}},
               {{QStringLiteral("Width"), Width()}, {QStringLiteral("Height"), Height()}});
}

TZorvComAssistActionKinds TZorvImage::GetKinds() const
{
    // Depends on the path and not on a loaded picture, so a component whose file cannot be shown
    // still offers the full set.
    if (FURL.isEmpty())
        return TZorvComAssistActionKinds{asImg};
    return TZorvComAssistActionKinds{asCrop, asBreak, asImg, asRotation, asHFlip, asVFlip};
}

void TZorvImage::SetValue(TZorvComAssistActionKind AKind, const QVariant &)
{
    switch (AKind)
    {
    case asImg:
        LoadImage();
        break;
    case asRotation: {
        const TRotationAngle old = FRotationAngle;
        // Goes on by a quarter turn and wraps: from 3, (3 + 1) % 4 is 0, the unturned state.
        const auto next = TRotationAngle((int(old) + 1) % 4);
        SetRotationAngle(next);
        QList<TUndoKeyValue> olds{{QStringLiteral("RotationAngle"), EnumToName(old)}};
        QList<TUndoKeyValue> news{{QStringLiteral("RotationAngle"), EnumToName(next)}};
        RecordUndo(olds, news);
        if (IComEditorHooks *hooks = ComEditorHooks(this))
            hooks->RefreshAssistToolbar();
        break;
    }
    case asHFlip:
        SetFlipHorizontal(!FFlipHorizontal);
        // The flip has already happened, so the negated field is the old value.
        RecordUndo({{QStringLiteral("FlipHorizontal"), !FFlipHorizontal}},
                   {{QStringLiteral("FlipHorizontal"), FFlipHorizontal}});
        NotifyChanged({QStringLiteral("FlipHorizontal")});
        break;
    case asVFlip:
        SetFlipVertical(!FFlipVertical);
        RecordUndo({{QStringLiteral("FlipVertical"), !FFlipVertical}}, {{QStringLiteral("FlipVertical"), FFlipVertical}});
        NotifyChanged({QStringLiteral("FlipVertical")});
        break;
    default:
        break;
    }
}

bool TZorvImage::DoExecuteReturnKey()
{
    DoDoubleClickAfterSelected(0, 0);
    return false;
}

void TZorvImage::DoDoubleClickAfterSelected(float AX, float AY)
{
    TZorvComponent::DoDoubleClickAfterSelected(AX, AY);
    LoadImage();
}

// --- XML ----------------------------------------------------------------

void TZorvImage::PropertyToXML(pugi::xml_node ANode)
{
    TZorvComponent::PropertyToXML(ANode);
    pugi::xml_node props = ANode.child("controlProperties");
    if (!props)
        props = ANode.append_child("controlProperties");
    XmlSetChildStr(props, "rotationAngle", EnumToName(FRotationAngle));
    XmlSetChildStr(props, "clipShapeType", EnumToName(FShapeType));
    XmlSetChildFloat(props, "radius", FRadius.Value());
    XmlSetChildBool(props, "radiusIsPercent", FRadius.IsPercent());
    XmlSetChildStr(props, "URL", FURL);
    XmlSetChildBool(props, "FlipHorizontal", FFlipHorizontal);
    XmlSetChildBool(props, "FlipVertical", FFlipVertical);
    // Stored as a number, unlike the angle and the shape, which are stored by name. Renumbering
    // the fit modes would change the meaning of saved pages.
    XmlSetChildInt(props, "fitMode", int(FFitMode));
    XmlSetChildBool(props, "showText", FShowText);
}

// Sets most fields directly instead of through their setters, so reading an angle does not swap
// the stored width and height or send change notifications.
void TZorvImage::XMLToProperty(pugi::xml_node ANode)
{
    TZorvComponent::XMLToProperty(ANode);
    // The positions in this set are the indexes into kc below; note that radiusIsPercent (2) comes
    // before radius (3). A new name needs a larger array as well.
    static const TXmlNameSet names{"rotationAngle", "clipShapeType", "radiusIsPercent", "radius",   "FlipHorizontal",
                                   "FlipVertical",  "fitMode",       "showText",        "URL"};
    pugi::xml_node kc[9];
    XmlCollectChildren(ANode.child("controlProperties"), names, kc);
    const char *rot = kc[0] ? kc[0].text().get() : "";
    FRotationAngle = *rot ? EnumFromUtf8Name<TRotationAngle>(rot) : TdZero;
    const char *shape = kc[1] ? kc[1].text().get() : "";
    FShapeType = *shape ? EnumFromUtf8Name<TShapeType>(shape) : SbRectangle;
    SetIsSnapAlignInnerRect(FShapeType == SbRectangle);
    FRadius.InitValue(XmlTextFloat(kc[3], 0), XmlTextBool(kc[2], true));
    FHasInited = true;
    FFlipHorizontal = XmlTextBool(kc[4], false);
    FFlipVertical = XmlTextBool(kc[5], false);
    const int fit = XmlTextInt(kc[6], int(fmStretch));
    // A number outside the range from fmFit to fmCenter, for example from a damaged page, is read
    // as stretch.
    FFitMode = (fit >= int(fmFit) && fit <= int(fmCenter)) ? TImageFitMode(fit) : fmStretch;
    FShowText = XmlTextBool(kc[7], false);
    // Comes after the shape and the initialised flag, because a new picture makes SetSourceBitmap
    // set the radius rows from both.
    SetURL(XmlTextStr(kc[8]));
    // The border is on only when the element says so: "True" in its basic values
    // (read above) turns it on, "False" or no value leaves it off. A user's border
    // thus comes back from the page, undo, paste and clone, while pages that never
    // had one read as before. Without controlProperties nothing was read: off.
    if (!ANode.child("controlProperties"))
        SetBorderVisible(false);
    // Needed even after SetURL: with an unchanged path that call does not drop the bitmap,
    // although angle, shape or flips may have been replaced above.
    FreeDrawingBitmap();
}
