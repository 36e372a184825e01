// Painting of the component base: the layer order of a component's own
// paint, the skin, the hidden look, scroll bars, and the decorations the
// after-paint layer draws above the children.

#include "UZorvAfterPaintLayer.h"
#include "UZorvComBase.h"
#include "UZorvComFactory.h"

#include <controls/UAppRes.h>
#include <controls/UGraphicsUtils.h>
#include <document/UZorvComModels.h>
#include <foundation/ZvArgb.h>

#include <QToolTip>
#include <QCursor>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QPainter>

#include <cmath>

namespace {

// Alpha is the first byte here, so 0x30 (48 of 255) leaves the content under the hidden look
// readable, while the frame colours below are opaque.
const quint32 kNoShowFill = 0x30FFFF00;
const quint32 kNoShowStroke = 0x30000000;
const quint32 kSizeLockedFrame = 0xFFFF0000;
const quint32 kAutoSizeFrame = 0xFF0000FF;
const quint32 kSelectionFrame = 0xFF41C7D6;
const quint32 kPageLinkArea = 0xFFFF461F;
const quint32 kEntryArea = 0xFF0000FF;

// Every opaque pixel grey: the disabled look of the scroll-bar pictures.
QImage GreyCopy(const QImage &AImage)
{
    // A picture that failed to load stays null, so the callers' isNull tests still leave that bar
    // out.
    if (AImage.isNull())
        return AImage;
    // The cast of each scan line to QRgb relies on this 32-bit format. Writing to the copy leaves
    // the picture passed in unchanged.
    QImage img = AImage.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            // Pixels with any transparency, such as smoothed edges, keep their own colour.
            if (qAlpha(line[x]) == 255)
                line[x] = 0xFFCCCCCC;
        }
    }
    return img;
}

QImage ScrollPicture(const char *AFile)
{
    const QString name = QString::fromLatin1(AFile);
    return ComModelManager().LoadAssetBitmap(name, ComModelManager().GetComponentAssetRoot() + QLatin1Char('/') + name);
}

void DrawPiece(QPainter &ACanvas, const QRectF &ATarget, const QImage &AImage, const QRectF &ASource)
{
    // A component smaller than its skin picture gives edge strips of zero or negative length. They
    // are dropped here, so callers need not test each piece.
    if (ATarget.width() <= 0 || ATarget.height() <= 0)
        return;
    ACanvas.drawImage(ATarget, AImage, ASource);
}

} // namespace

// ---------------------------------------------------------------------------
// the editor's answers

double TZorvComponent::EditorScaleValue() const
{
    // Callers divide screen sizes by this value, so a missing worker or a zoom of zero or less
    // answers 1.
    const IPageWorker *w = GetPageWorker();
    const double z = w ? w->ScaleValue() : 1;
    return z > 0 ? z : 1;
}

bool TZorvComponent::IsEditorPreview() const
{
    // The page worker's answer wins over the component's own FIsPreview, which counts only while
    // there is no worker.
    const IPageWorker *w = GetPageWorker();
    return w ? w->IsPreview() : FIsPreview;
}

// The decorations are drawn by a separate layer above the children, which update() on this item
// does not reach. That layer is therefore told as well, if the scene has one.
void TZorvComponent::Repaint()
{
    update();
    if (TZorvAfterPaintLayer *layer = TZorvAfterPaintLayer::Find(scene()))
        layer->Touch(this);
}

// ---------------------------------------------------------------------------
// the component's own layers

void TZorvComponent::PaintComponent(QPainter &ACanvas)
{
    // The skin goes under the content. A hidden component gets only its placeholder, and without a
    // model DrawComSkin is not entered from here, so DrawCustomSkin is not reached either.
    if (FIsShow) {
        if (FModel)
            DrawComSkin(ACanvas);
        FillBackground(ACanvas);
    } else {
        DrawNoShowState(ACanvas);
    }
}

void TZorvComponent::FillBackground(QPainter &ACanvas)
{
    PrepareDraw(ACanvas);
    // The content goes before the scroll bars, not only to lie beneath them: a kind may set the
    // bars' rectangles and allowed flags while drawing its content, as TZorvShapeBase does, and
    // DrawScrollBars reads them straight afterwards.
    DrawContent(&ACanvas);
    if (FIsShowHorizontalBar || FIsShowVerticalbar)
        DrawScrollBars(ACanvas);
    if (ParentGroup())
        UpdateDefaultLinkArea();
}

void TZorvComponent::DrawComSkin(QPainter &ACanvas)
{
    // The model's picture is used only while automatic skin drawing is on. A kind that switches it
    // off, as the shapes do in their constructor, gets DrawCustomSkin even when the model has a
    // picture.
    if (FModel && !FModel->AssetBmp().isNull() && FIsAutoDrawlSkin)
        DrawModelSkinBitmap(ACanvas);
    else
        DrawCustomSkin(ACanvas);
}

// Draws the picture as a frame: four corners at their own size and four edges stretched between
// them, with nothing drawn in the middle. The model's rectangles are in picture coordinates.
// Pieces on the right and bottom are shifted by how much the component exceeds the picture, then
// moved inwards by the padding.
void TZorvComponent::DrawModelSkinBitmap(QPainter &ACanvas)
{
    if (!FCanDrawModelSkin || !FModel)
        return;
    const QImage &bmp = FModel->AssetBmp();
    if (bmp.isNull())
        return;
    const double W = bmp.width(), H = bmp.height();
    const QRectF D = LocalRect();
    const QMarginsF &P = FCanvasPadding;
    const TZorvComModel &m = *FModel;
    ACanvas.save();
    // A corner without width means that the model does not divide its picture, so the whole
    // picture is stretched over the padded area, smoothed.
    if (m.LT.width() == 0) {
        ACanvas.setRenderHint(QPainter::SmoothPixmapTransform, true);
        ACanvas.drawImage(D.marginsRemoved(P), bmp, QRectF(0, 0, W, H));
        ACanvas.restore();
        return;
    }
    // Hiding the border drops the whole divided frame. The undivided picture above has already
    // been drawn and does not depend on this flag.
    if (!FIsActualBorderVisible) {
        ACanvas.restore();
        return;
    }
    // Without smoothing the corners are copied pixel for pixel, and the stretched edges do not
    // blend with the picture's neighbouring pixels at the seams.
    ACanvas.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const double dW = D.width() - W, dH = D.height() - H;
    DrawPiece(ACanvas, m.LT.translated(P.left(), P.top()), bmp, m.LT);
    DrawPiece(ACanvas, m.LB.translated(P.left(), -P.bottom() + dH), bmp, m.LB);
    DrawPiece(ACanvas, m.RT.translated(-P.right() + dW, P.top()), bmp, m.RT);
    DrawPiece(ACanvas, m.RB.translated(-P.right() + dW, -P.bottom() + dH), bmp, m.RB);
    // The strip grows with the component and shrinks by both paddings, so it ends where the lower
    // corner starts. With a picture 100 high, L from 10 to 90, a component 150 high and paddings
    // of 5, dH is 50 and the height is 80 + 50 - 10 = 120. The strip then runs from 15 to 135, and
    // a corner at 90 in the picture lands at 90 - 5 + 50 = 135. The right strip uses the same
    // height.
    const double edgeH = m.L.height() + dH - (P.top() + P.bottom());
    QRectF left = m.L;
    left.setHeight(edgeH);
    DrawPiece(ACanvas, left.translated(P.left(), P.top()), bmp, m.L);
    QRectF right = m.R;
    right.setHeight(edgeH);
    DrawPiece(ACanvas, right.translated(dW - P.right(), P.top()), bmp, m.R);
    const double edgeW = m.T.width() + dW - (P.left() + P.right());
    QRectF top = m.T;
    top.setWidth(edgeW);
    DrawPiece(ACanvas, top.translated(P.left(), P.top()), bmp, m.T);
    QRectF bottom = m.B;
    bottom.setWidth(edgeW);
    DrawPiece(ACanvas, bottom.translated(P.left(), dH - P.bottom()), bmp, m.B);
    ACanvas.restore();
}

void TZorvComponent::DrawNoShowState(QPainter &ACanvas)
{
    // Both the component's own flag and the worker's answer are tested, so either of them is
    // enough to keep the placeholder out of a preview.
    if (FIsPreview || IsEditorPreview() || !FIsDrawNoShowState)
        return;
    const QRectF r = LocalRect().adjusted(0.5, 0.5, -0.5, -0.5);
    ACanvas.save();
    // The component's own opacity must not fade the placeholder further; the alpha in its two
    // colours still applies.
    ACanvas.setOpacity(1);
    ACanvas.fillRect(r, Argb(kNoShowFill));
    QPen pen(Argb(kNoShowStroke), 1, Qt::DashLine, Qt::FlatCap, Qt::MiterJoin);
    ACanvas.setPen(pen);
    ACanvas.setBrush(Qt::NoBrush);
    ACanvas.drawRect(r);
    ACanvas.restore();
}

void TZorvComponent::DrawScrollBars(QPainter &ACanvas)
{
    const bool disabled = FStatus == MsDisabled;
    // The grey pictures are made at the first paint in the disabled state and kept for later ones,
    // because GreyCopy visits every pixel.
    if (disabled && (FIsShowHorizontalBar || FIsShowVerticalbar) && !FGreyScroll)
        FGreyScroll = std::make_unique<TGreyScrollPictures>();
    QImage hTrack, hThumb, vTrack, vThumb;
    if (FIsShowHorizontalBar) {
        hTrack = ScrollPicture("horizontalScrollbar.png");
        hThumb = ScrollPicture("horizontalScrollbar_thumb.png");
        // The track stands for the pair: while it is null both copies are made, so a track picture
        // that did not load is tried again at the next paint.
        if (disabled && FGreyScroll->HorzTrack.isNull()) {
            FGreyScroll->HorzTrack = GreyCopy(hTrack);
            FGreyScroll->HorzThumb = GreyCopy(hThumb);
        }
        if (disabled) {
            hTrack = FGreyScroll->HorzTrack;
            hThumb = FGreyScroll->HorzThumb;
        }
    }
    if (FIsShowVerticalbar) {
        vTrack = ScrollPicture("verticalScrollbar.png");
        vThumb = ScrollPicture("verticalScrollbar_thumb.png");
        if (disabled && FGreyScroll->VertTrack.isNull()) {
            FGreyScroll->VertTrack = GreyCopy(vTrack);
            FGreyScroll->VertThumb = GreyCopy(vThumb);
        }
        if (disabled) {
            vTrack = FGreyScroll->VertTrack;
            vThumb = FGreyScroll->VertThumb;
        }
    }
    const QRectF local = LocalRect();
    const double opacity = ACanvas.opacity();
    ACanvas.save();
    ACanvas.setRenderHint(QPainter::SmoothPixmapTransform, false);

    if (FIsShowVerticalbar && FShowVerticalbarAllowed && !vTrack.isNull()) {
        // The gap keeps the bar off the border line: 0 without a border, 2 with the sketch skin,
        // otherwise 1. It matters only when the component has set no rectangle of its own.
        const double g = !FBorderVisible ? 0 : IsSketchSkin() ? 2 : 1;
        const QRectF track = !FVerticalScrollBarRectF.isNull()
                                 ? FVerticalScrollBarRectF
                                 : QRectF(QPointF(local.right() - vTrack.width() - g, local.top() + g),
                                          QPointF(local.right() - g, local.bottom() - g));
        // The end caps take 14 at each end, so a track of 30 or less would leave no room for a
        // thumb.
        if (track.width() < local.width() && track.height() > 30) {
            DrawNinePatchBitmap(ACanvas, vTrack, QRectF(QPointF(3, 14), QPointF(12, 46)), opacity, track);
            const QRectF inner = track.adjusted(3, 14, -3, -14);
            // The thumb's length is a fixed share of the inner track and does not follow the
            // amount of content. For a track 188 high the inner part is 160, t is 42 and the
            // travel is 188 - 30 - 42 = 116. Progress 50 moves the thumb by 58. At progress 100 it
            // ends at 116 + 42 + 2 = 160, exactly the end of the inner part.
            const double t = inner.height() * 21 / 80;
            if (inner.height() > t && !vThumb.isNull()) {
                const double s = (track.height() - 30 - t) * FVerticalProgress.Value() / 100;
                const double Wt = vThumb.width(), Ht = vThumb.height();
                const double L = inner.left(), R = inner.right(), T = inner.top() + s;
                // The thumb is drawn in three pieces, so that only its middle is stretched and
                // both ends keep their 2 pixels. The middle overlaps each end by 1, which leaves
                // no gap between them at fractional positions.
                DrawPiece(ACanvas, QRectF(QPointF(L, T), QPointF(R, T + 2)), vThumb, QRectF(0, 0, Wt, 2));
                DrawPiece(ACanvas, QRectF(QPointF(L, T + 1), QPointF(R, T + t + 1)), vThumb,
                          QRectF(QPointF(0, 2), QPointF(Wt, Ht - 2)));
                DrawPiece(ACanvas, QRectF(QPointF(L, T + t), QPointF(R, T + t + 2)), vThumb,
                          QRectF(QPointF(0, Ht - 2), QPointF(Wt, Ht)));
            }
        }
    }
    if (FIsShowHorizontalBar && FShowHorizontalBarAllowed && !hTrack.isNull()) {
        // Unlike the vertical bar, the default place here keeps a gap of 2 whatever the border and
        // the skin are.
        const QRectF track = !FHorizontalScrollBarRectF.isNull()
                                 ? FHorizontalScrollBarRectF
                                 : QRectF(QPointF(local.left() + 2, local.bottom() - hTrack.height() - 2),
                                          QPointF(local.right() - 2, local.bottom() - 2));
        if (track.height() < local.height() && track.width() > 30) {
            DrawNinePatchBitmap(ACanvas, hTrack, QRectF(QPointF(14, 3), QPointF(45, 11)), opacity, track);
            const QRectF inner = track.adjusted(14, 3, -14, -3);
            const double t = inner.width() * 21 / 80;
            if (inner.width() > t && !hThumb.isNull()) {
                // The same reckoning as for the vertical thumb, along x: the thumb covers t + 2,
                // so at progress 100 it ends at the inner track's right end.
                const double s = (track.width() - 30 - t) * FHorizontalProgress.Value() / 100;
                const double Wt = hThumb.width(), Ht = hThumb.height();
                const double T = inner.top(), B = inner.bottom(), L = inner.left() + s;
                DrawPiece(ACanvas, QRectF(QPointF(L, T), QPointF(L + 2, B)), hThumb, QRectF(0, 0, 2, Ht));
                DrawPiece(ACanvas, QRectF(QPointF(L + 1, T), QPointF(L + t - 1, B)), hThumb,
                          QRectF(QPointF(2, 0), QPointF(Wt - 2, Ht)));
                DrawPiece(ACanvas, QRectF(QPointF(L + t - 2, T), QPointF(L + t + 2, B)), hThumb,
                          QRectF(QPointF(Wt - 2, 0), QPointF(Wt, Ht)));
            }
        }
    }
    ACanvas.restore();
}

// ---------------------------------------------------------------------------
// decorations above the children

void TZorvComponent::AfterPaint(QPainter &ACanvas)
{
    // The preview shows only the areas to press; frames and marks belong to editing.
    if (IsEditorPreview()) {
        DrawLinkAreas(ACanvas);
        return;
    }
    DrawSelectionState(ACanvas);
    for (int i = 0; i < FLinks.Count(); ++i) {
        // This comes before the marks because DrawLinkFlags places the entry's mark by the entry's
        // own area.
        SyncEntryAreaWithLink(i);
        DrawLinkFlags(ACanvas, i);
    }
}

void TZorvComponent::DrawSelectionState(QPainter &ACanvas)
{
    // The first match wins. A selected component that is being made into a snapshot, or that does
    // not fill its selection, falls through to the hover test.
    if (FIsInMultiSelectScope)
        DrawHoverFrame(ACanvas);
    else if (FIsSelected && !FIsMakeSnapshot && FIsFillSelectedBackground)
        DrawSelectedFrame(ACanvas);
    else if (FIsHovered)
        DrawHoverFrame(ACanvas);
}

quint32 TZorvComponent::StateFrameColor(quint32 APlainColor) const
{
    // The size lock is shown in preference to automatic size, and either replaces the plain
    // colour.
    return FSizeLocked ? kSizeLockedFrame : FIsAutoSize ? kAutoSizeFrame : APlainColor;
}

void TZorvComponent::DrawFrameRect(QPainter &ACanvas, quint32 AColor, Qt::PenStyle AStyle) const
{
    ACanvas.save();
    ACanvas.setOpacity(1);
    ACanvas.setBrush(Qt::NoBrush);
    ACanvas.setPen(QPen(Argb(AColor), 1, AStyle, Qt::SquareCap, Qt::MiterJoin));
    // A line of width 1 is centred on its path. The inset of 0.5 keeps the whole line inside the
    // component, where half of it would otherwise fall outside.
    ACanvas.drawRect(LocalRect().adjusted(0.5, 0.5, -0.5, -0.5));
    ACanvas.restore();
}

void TZorvComponent::DrawHoverFrame(QPainter &ACanvas)
{
    DrawFrameRect(ACanvas, StateFrameColor(kSelectionFrame), Qt::SolidLine);
}

void TZorvComponent::DrawSelectedFrame(QPainter &ACanvas)
{
    DrawHoverFrame(ACanvas);
}

namespace {

/** Screen pixels between a component's right edge and a link mark beside it: clear of the
 *  selection's resize grips there. */
constexpr double kMarkGap = 5;

/** The link mark's picture for the link. */
QImage LinkFlagPicture(const TZorvLink *ALink)
{
    return ResourceManager().GetPicRes(ALink->IsBackCommand() ? QStringLiteral("linkedSource") : QStringLiteral("linkFlag"));
}

} // namespace

// The result is in the component's own coordinates, and empty for a null link. Sizes are divided
// by the zoom and rounded to whole units, so a picture 16 wide takes 8 units at zoom 2 and still
// covers 16 screen pixels, while at zoom 3 it takes 5 units and covers 15. A missing picture
// counts as 12.
QRectF TZorvComponent::GetLinkFlagRect(const TZorvLink *ALink) const
{
    if (!ALink)
        return QRectF();
    const double z = EditorScaleValue();
    const QImage img = LinkFlagPicture(ALink);
    // The mark keeps its screen size at every zoom.
    const QSizeF size(std::nearbyint((img.isNull() ? 12 : img.width()) / z),
                      std::nearbyint((img.isNull() ? 12 : img.height()) / z));
    // An area that reaches the right edge to within 0.5 puts its mark outside. In a component 120
    // wide at zoom 1, an area ending at 119.6 gives a mark starting at 125, and one ending at 100
    // gives a mark ending at 98.
    const QRectF area = ALink->Area().Coords;
    const QRectF local = LocalRect();
    // A mark inside the component would cover its label (a small button's text runs to its corner).
    if (area.right() >= local.right() - 0.5)
        return QRectF(local.right() + kMarkGap / z, area.bottom() - size.height(), size.width(), size.height());
    return QRectF(area.right() - size.width() - 2, area.bottom() - size.height() - 2, size.width(), size.height());
}

// The bounds are widened on the right for a mark standing outside the component: the gap plus 16
// screen pixels, which is 42 units at zoom 0.5.
QRectF TZorvComponent::MarksSceneRect() const
{
    const double z = EditorScaleValue();
    return mapRectToScene(boundingRect().adjusted(0, 0, (kMarkGap + 16) / z, 0));
}

// A link and an interactive entry with the same index belong together. The list of entries may be
// the shorter one, and then only the link's mark can appear.
void TZorvComponent::DrawLinkFlags(QPainter &ACanvas, int AIndex)
{
    TZorvLink *link = nullptr;
    TInteractiveEntry *entry = nullptr;
    if (AIndex >= 0 && AIndex < FLinks.Count()) {
        link = FLinks.Items(AIndex);
        if (AIndex < FInteractiveEntries.Count())
            entry = FInteractiveEntries.Items(AIndex);
    }
    const double z = EditorScaleValue();
    const QRectF local = LocalRect();
    const bool preview = IsEditorPreview();
    auto flagSize = [z](const QImage &img) {
        return QSizeF(std::nearbyint(img.width() / z), std::nearbyint(img.height() / z));
    };
    ACanvas.save();
    ACanvas.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // A link that names no target page gets no mark, even when it has an area.
    if (link && !IsZeroRect(link->Area().Coords) && FLinkFlagVisible && !preview && !link->TargetPageID().isEmpty()) {
        const QImage img = LinkFlagPicture(link);
        const QRectF r = GetLinkFlagRect(link);
        // Beside the component, or inside the area when that holds it.
        if (!img.isNull() && (r.left() >= local.right() || local.contains(r)))
            ACanvas.drawImage(r, img);
    }
    // The entry's mark needs at least one event item. It sits in the area's top right corner,
    // while a link's mark inside the same area sits at the bottom right, so the two can appear
    // together.
    if (entry && !IsZeroRect(entry->Area().Coords) && FInteractiveFlagVisible &&
        !TZorvFactory::IsInvisualInteractiveCom(FTypeID) && !preview && entry->Data() &&
        entry->Data()->EventItems.Count() > 0) {
        const QImage img = ResourceManager().GetPicRes(QStringLiteral("entryFlag"));
        const QRectF area = entry->Area().Coords;
        const QSizeF size = flagSize(img);
        const QRectF r(area.right() - size.width() - 2, area.top() + 2, size.width(), size.height());
        if (!img.isNull() && local.contains(r))
            ACanvas.drawImage(r, img);
    }
    ACanvas.restore();
}

void TZorvComponent::DrawLinkAreas(QPainter &ACanvas)
{
    if (FIsCommentCom)
        return;
    const bool invisual = TZorvFactory::IsInvisualInteractiveCom(FTypeID);
    ACanvas.save();
    for (int i = 0; i < FLinks.Count(); ++i) {
        // The opacity starts afresh for every link, so the 0.3 of a hovered area does not carry
        // over to the next one. A hidden component ends with 0, because the hover case asks for
        // FIsShow too.
        double o = FIsShow ? FLinkAreaOpacity : 0;
        // A valid page link takes the index for itself; the entry with the same index is drawn
        // only when there is none.
        TZorvLink *link = FLinks.Items(i);
        // A back link is an area to press as a link to a page is.
        if (link->LinkType == ltPageLink && link->IsValidLink()) {
            if (FIsShowLinkAreaWhenHover && i == FLinkAreaHoverIndex && FIsShow)
                o = 0.3;
            ACanvas.setOpacity(o);
            ACanvas.fillRect(link->Area().Coords, Argb(kPageLinkArea));
        } else if (!invisual && i < FInteractiveEntries.Count()) {
            TInteractiveEntry *entry = FInteractiveEntries.Items(i);
            if (entry->IsValidEntry()) {
                if (FIsShowLinkAreaWhenHover && i == FLinkAreaHoverIndex && FIsShow)
                    o = 0.3;
                ACanvas.setOpacity(o);
                ACanvas.fillRect(entry->Area().Coords, Argb(kEntryArea));
            }
        }
    }
    ACanvas.restore();
}

// ---------------------------------------------------------------------------
// the remark marker

void TZorvComponent::SetRemarkFlagVisible(bool AValue)
{
    FRemarkTextFlagVisible = AValue;
    UpdateRemarkFlag();
}

void TZorvComponent::UpdateRemarkFlag()
{
    // The marker is made when it is first needed and afterwards only shown or hidden. As a child
    // item it is deleted together with the component. FIsPreview is the component's own flag, so
    // the marker can still show while the page worker reports a preview.
    if (FRemarkTextFlagVisible && !FRemarkText.isEmpty() && !FIsPreview) {
        if (!FRemarkFlag) {
            // A picture at its own size on the component's top-left content corner; presses on it
            // reach the component through the dispatcher (MouseDown tests the marker first).
            FRemarkFlag = new QGraphicsPixmapItem(QPixmap::fromImage(ResourceManager().GetPicRes(QStringLiteral("remarkFlag"))), this);
            FRemarkFlag->setAcceptedMouseButtons(Qt::NoButton);
            FRemarkFlag->setPos(GetSkinContentRect().topLeft());
            FRemarkFlag->setZValue(1.0e6); // above the children
            FRemarkTextShowed = false;
        }
        FRemarkFlag->setVisible(true);
        // The cursor is set at each call, since the worker may have entered or left its preview
        // since the marker was made.
        FRemarkFlag->setCursor(QCursor(IsEditorPreview() ? Qt::PointingHandCursor : Qt::ArrowCursor));
    } else if (FRemarkFlag) {
        FRemarkFlag->setVisible(false);
    }
    SetHint();
}

void TZorvComponent::SetHintVisible(bool AValue)
{
    FHintVisible = AValue;
    SetHint();
}

void TZorvComponent::SetHint()
{
    // Hover hints of canvas items are their tool tips, shown by the view for the item under the pointer.
    const QString hint = toolTip();
    if (hint.isEmpty())
        return;
    // An open tip is closed only if it shows this component's text, so a tip with another text
    // stays. The comparison needs the text read before it is cleared below.
    if (QToolTip::isVisible() && QToolTip::text() == hint)
        QToolTip::hideText();
    setToolTip(QString());
}
