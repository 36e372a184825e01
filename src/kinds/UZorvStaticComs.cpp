/*
 * Builds placeholder user interface parts: each constructor fixes a starting size, and most kinds
 * that paint do so from one catalogue picture or a few strokes. TZorvStaticCom applies the size
 * and size modes its subclasses hand up, while the picture kinds look theirs up by type ID and
 * leave drawing to the base. The DrawContent overrides work in local coordinates, return early
 * without a painter, and keep their painter changes between save and restore. Type ID strings tie
 * it together: the registration at the end, the size table and the horizontal or vertical choice
 * must agree on them.
 */
#include "UZorvStaticComs.h"

#include "UZorvKindSupport.h"

#include "UZorvKindRegistry.h"

#include <controls/UGraphicsUtils.h>
#include <document/UZorvComModels.h>
#include <foundation/ZvArgb.h>
#include <foundation/ZvValueForms.h>

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// One row of the size table: a type ID in Latin-1 text and the size a new component of that kind
// starts with.
struct TPictureSize
{
    const char *TypeID;
    QSizeF Size;
};

// A picture kind without a row here still works: DefaultSizeOf then gives an empty size and the
// constructor keeps the base's.
const TPictureSize kPictureSizes[] = {
    {"RedX", {120, 120}},   {"QRCode", {120, 120}},  {"Webcam", {200, 180}},
    {"Media_Control", {108, 34}}, {"PieChart", {180, 180}}, {"ScratchOut", {265, 132}},
    {"Map", {200, 180}},
};

} // namespace

// ---------------------------------------------------------------------------
// common part

TZorvStaticCom::TZorvStaticCom(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                               const QString &AComTypeID, TZorvComContext AContext, QSizeF ASize, TComSizeModes AModes)
    : TZorvComponent(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    // QSizeF() has negative sides and so counts as empty. TZorvVideoPlayer passes it on purpose,
    // then sizes itself from its picture.
    if (!ASize.isEmpty())
        SetSize(ASize);
    SetSizeModes(AModes);
}

// Used by constructors that size themselves from the page. Without a parent group it falls back to
// the component's own size, so a caller must already have a usable size set.
QSizeF TZorvStaticCom::PageSize() const
{
    if (!ParentGroup())
        return QSizeF(Width(), Height());
    // The cast lets this const method call GetGroupGroup; only the root's width and height are
    // read.
    const TZorvComponent *root = const_cast<TZorvStaticCom *>(this)->GetGroupGroup();
    return QSizeF(root->Width(), root->Height());
}

TZorvPictureCom::TZorvPictureCom(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                                 const QString &AComTypeID, TZorvComContext AContext)
    : TZorvStaticCom(AParentGroup, AZOrder, AComData, AComTypeID, AContext, DefaultSizeOf(AComTypeID))
{
}

// Static, because it is called in the constructor's initialiser list, before the base part exists.
// The match is exact and case-sensitive.
QSizeF TZorvPictureCom::DefaultSizeOf(const QString &ATypeID)
{
    for (const TPictureSize &p : kPictureSizes)
        if (ATypeID == QLatin1String(p.TypeID))
            return p.Size;
    return QSizeF();
}

// ---------------------------------------------------------------------------
// calendar

TZorvCalendar::TZorvCalendar(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                             const QString &AComTypeID, TZorvComContext AContext)
    : TZorvStaticCom(AParentGroup, AZOrder, AComData, AComTypeID, AContext, QSizeF(180, 150))
{
}

void TZorvCalendar::DrawContent(QPainter *APainter)
{
    const QImage pic = zvkinds::CataloguePicture(Model(), 0);
    if (!APainter || pic.isNull())
        return;
    APainter->save();
    APainter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    // Fills the whole component whatever the picture's proportions, hence the smooth scaling set
    // above.
    APainter->drawImage(LocalRect(), pic);
    APainter->restore();
}

// ---------------------------------------------------------------------------
// modal screen

TZorvModalScreen::TZorvModalScreen(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                                   const QString &AComTypeID, TZorvComContext AContext)
    : TZorvStaticCom(AParentGroup, AZOrder, AComData, AComTypeID, AContext, QSizeF(320, 240))
{
    // The 320 by 240 passed to the base holds on other platforms, and also here when there is no
    // parent group, since PageSize then returns that same size.
    if (IsMobilePlatform())
        SetSize(PageSize());
    // Black at alpha 0x66, which is 102 of 255 or 40 percent, so the page below stays visible.
    SetColor(0x66000000);
    SetIsAutoDrawlSkin(false);
}

void TZorvModalScreen::PlaceOnMobilePage(const QSizeF &APageSize)
{
    SetPoisition(0, 0);
    SetSize(APageSize);
}

void TZorvModalScreen::DrawContent(QPainter *APainter)
{
    if (APainter)
        APainter->fillRect(LocalRect(), Argb(GetColor()));
}

// ---------------------------------------------------------------------------
// video player

TZorvVideoPlayer::TZorvVideoPlayer(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                                   const QString &AComTypeID, TZorvComContext AContext)
    : TZorvStaticCom(AParentGroup, AZOrder, AComData, AComTypeID, AContext, QSizeF())
{
    // The starting size is the picture's own pixel size, at which the nine parts need no
    // stretching. With no picture the base's size stays.
    const QImage pic = zvkinds::CataloguePicture(Model(), 0);
    if (!pic.isNull())
        SetSize(QSizeF(pic.size()));
}

// The centre rectangle is in picture pixels, not component coordinates. The first image asset's
// Scale9 wins when it is set; otherwise a built-in centre is chosen by skin, 2 pixels wide in both
// cases.
QRectF TZorvVideoPlayer::Slices() const
{
    if (Model() && !Model()->ImageAssetData().isEmpty() && Model()->ImageAssetData()[0] &&
        !Model()->ImageAssetData()[0]->Scale9.isNull())
        return Model()->ImageAssetData()[0]->Scale9;
    // left, top, right, bottom of the stretchable centre
    return IsSketchSkin() ? QRectF(QPointF(145, 3), QPointF(147, 162)) : QRectF(QPointF(146, 2), QPointF(148, 166));
}

void TZorvVideoPlayer::DrawContent(QPainter *APainter)
{
    const QImage pic = zvkinds::CataloguePicture(Model(), 0);
    if (!APainter || pic.isNull())
        return;
    // The white area keeps the frame's unscaled top and bottom borders. With a centre from 2 to
    // 166 in a picture 168 high, a component 300 high is filled from y 2 to 298.
    const QRectF s = Slices();
    APainter->save();
    // The screen shows through the frame's open centre.
    APainter->fillRect(QRectF(QPointF(2, s.top()), QPointF(Width() - 2, Height() - (pic.height() - s.bottom()))),
                       Qt::white);
    // Must follow the white fill, which would otherwise cover the inner parts of the frame.
    DrawNinePatchBitmap(*APainter, pic, s, 1, LocalRect(), false, true, true, true);
    APainter->restore();
}

// ---------------------------------------------------------------------------
// line chart

TZorvLineChart::TZorvLineChart(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                               const QString &AComTypeID, TZorvComContext AContext)
    : TZorvStaticCom(AParentGroup, AZOrder, AComData, AComTypeID, AContext, QSizeF(183, 164))
{
}

void TZorvLineChart::DrawContent(QPainter *APainter)
{
    if (!APainter)
        return;
    // An L down the left side and along the bottom. The path runs 1 pixel inside the edges because
    // the pen is 2 wide: at 183 by 164 it goes (1,1), (1,163), (182,163) and the stroke just
    // reaches the edges.
    QPainterPath axes;
    axes.moveTo(1, 1);
    axes.lineTo(1, Height() - 1);
    axes.lineTo(Width() - 1, Height() - 1);
    APainter->save();
    // drawPath would fill the open path as if it were closed, giving a triangle, if a brush were
    // still set.
    APainter->setBrush(Qt::NoBrush);
    APainter->setPen(QPen(Argb(0xFF666666), 2));
    APainter->drawPath(axes);
    APainter->restore();
}

// ---------------------------------------------------------------------------
// splitters

TZorvSplitter::TZorvSplitter(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                             const QString &AComTypeID, TZorvComContext AContext)
    : TZorvStaticCom(AParentGroup, AZOrder, AComData, AComTypeID, AContext,
                     AComTypeID == QLatin1String("HSplitter") ? QSizeF(180, 10) : QSizeF(10, 180),
                     AComTypeID == QLatin1String("HSplitter") ? TComSizeModes{SmHori} : TComSizeModes{SmVert})
{
}

QRectF TZorvSplitter::ThumbRect(const QSizeF &AComSize, const QSize &APicture)
{
    // The thumb is never shrunk: one side too long gives an empty rectangle, and DrawContent then
    // draws nothing. An exact fit is allowed.
    if (APicture.width() > AComSize.width() || APicture.height() > AComSize.height())
        return QRectF();
    // A 30 by 6 picture in a 180 by 10 splitter has centre (90,5) and halves 15 and 3, so it lands
    // from (75,2) to (105,8).
    const double cx = AComSize.width() / 2, cy = AComSize.height() / 2;
    const int hw = APicture.width() / 2, hh = APicture.height() / 2;
    return QRectF(QPointF(cx - hw, cy - hh), QPointF(cx + hw, cy + hh));
}

void TZorvSplitter::DrawContent(QPainter *APainter)
{
    const QImage thumb = zvkinds::CataloguePicture(Model(), 0);
    if (!APainter || thumb.isNull())
        return;
    const QRectF T = ThumbRect(QSizeF(Width(), Height()), thumb.size());
    if (T.isEmpty())
        return;
    APainter->save();
    // The thumb is drawn at about its own size, so smoothing would only blur it.
    APainter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    APainter->drawImage(T, thumb);
    APainter->restore();
}

// ---------------------------------------------------------------------------
// rules

TZorvRule::TZorvRule(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                     TZorvComContext AContext)
    : TZorvStaticCom(AParentGroup, AZOrder, AComData, AComTypeID, AContext,
                     AComTypeID == QLatin1String("HRule") ? QSizeF(120, 12) : QSizeF(12, 120),
                     AComTypeID == QLatin1String("HRule") ? TComSizeModes{SmHori} : TComSizeModes{SmVert})
{
    // Only the vertical rule sets its own minimum; the horizontal one keeps what the base gives.
    if (AComTypeID != QLatin1String("HRule"))
        SetMinSize(QSizeF(10, 10));
    SetColor(0xFF666666);
    SetIsAutoDrawlSkin(false);
}

void TZorvRule::DrawContent(QPainter *APainter)
{
    if (!APainter)
        return;
    APainter->save();
    APainter->setPen(QPen(Argb(GetColor()), 2, Qt::SolidLine, Qt::FlatCap));
    if (TypeID() == QLatin1String("HRule")) {
        // With the flat cap the line ends exactly at this inset: a rule 120 wide is drawn from x 1
        // to 119.
        const QRectF R = LocalRect().adjusted(1, 0, -1, 0);
        // A whole coordinate lets the 2-pixel pen cover two full pixel rows. At height 12 the line
        // sits at y 6 and covers 5 to 7; a fractional middle would smear over three rows.
        const double y = RoundHalfEven(R.center().y());
        APainter->drawLine(QPointF(R.left(), y), QPointF(R.right(), y));
    } else {
        // The same with the axes swapped: inset at top and bottom, and x rounded.
        const QRectF R = LocalRect().adjusted(0, 1, 0, -1);
        const double x = RoundHalfEven(R.center().x());
        APainter->drawLine(QPointF(x, R.top()), QPointF(x, R.bottom()));
    }
    APainter->restore();
}

// ---------------------------------------------------------------------------
// colour swatch

TZorvColorPicker::TZorvColorPicker(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                                   const QString &AComTypeID, TZorvComContext AContext)
    : TZorvStaticCom(AParentGroup, AZOrder, AComData, AComTypeID, AContext, QSizeF(24, 24))
{
    SetColor(0xFF2B78E4);
}

void TZorvColorPicker::DrawContent(QPainter *APainter)
{
    if (!APainter)
        return;
    QPainter &c = *APainter;
    c.save();
    c.setRenderHint(QPainter::Antialiasing, true);
    // Half a pixel in, the 1-pixel outline falls on whole pixels: at 24 by 24 the rectangle runs
    // from 0.5 to 23.5 and the stroke fills the outermost ring.
    QRectF R = LocalRect().adjusted(0.5, 0.5, -0.5, -0.5);
    c.setBrush(Qt::NoBrush);
    c.setPen(QPen(Argb(0xFF444444), 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    c.drawRect(R);
    c.setPen(Qt::NoPen);
    // Moves R to the outline's inner edge, 1 to 23 in a 24-pixel swatch. The corner triangle is
    // then (23,17), (23,23), (17,23).
    R.adjust(0.5, 0.5, -0.5, -0.5);
    c.setBrush(Argb(0xFF444444));
    c.drawPolygon(QPolygonF({QPointF(R.right(), R.bottom() - 6), R.bottomRight(), QPointF(R.right() - 6, R.bottom())}));
    // One pixel further in, R is 2 to 22. The coloured shape has its bottom right corner cut from
    // (22,16) to (16,22), which leaves a thin gap to the dark triangle.
    R.adjust(1, 1, -1, -1);
    c.setBrush(Argb(GetColor()));
    c.drawPolygon(QPolygonF({R.topLeft(), R.topRight(), QPointF(R.right(), R.bottom() - 6),
                             QPointF(R.right() - 6, R.bottom()), R.bottomLeft()}));
    c.restore();
}

// ---------------------------------------------------------------------------
// letter index

TZorvLetterNavigation::TZorvLetterNavigation(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                                             const QString &AComTypeID, TZorvComContext AContext)
    : TZorvStaticCom(AParentGroup, AZOrder, AComData, AComTypeID, AContext, QSizeF(16, 475))
{
    // Width follows the page height, cut to whole pixels: a page 667 high gives 24.4 and so 24.
    // The height stays 475 until PlaceOnMobilePage sets it.
    if (IsMobilePlatform())
        SetWidth(std::trunc(PageSize().height() / 27.3));
    SetColor(0xFF666666);
}

void TZorvLetterNavigation::PlaceOnMobilePage(const QSizeF &APageSize)
{
    // The left edge is worked out from the current width, so any width change has to come before
    // this call.
    SetPoisition(float(APageSize.width() - Width()), 0);
    SetHeight(float(APageSize.height()));
}

void TZorvLetterNavigation::DrawContent(QPainter *APainter)
{
    if (!APainter)
        return;
    QPainter &c = *APainter;
    c.save();
    QFont font(ComModelManager().FontFamily());
    // Letters take three quarters of a row: 475 / 26 is 18.27, times 0.75 is 13.7, so 14 pixels.
    // The lower bound of 1 is there because Qt rejects a pixel size of zero or less.
    font.setPixelSize(std::max(1, int(RoundHalfEven(Height() / 26 * 0.75))));
    c.setFont(font);
    c.setPen(Argb(GetColor()));
    // The 26 here and in the font size is the length of FLetters; changing the letters means
    // changing both, or the rows no longer fill the height.
    const double rh = Height() / 26;
    QRectF cell(0, 0, Width(), rh);
    for (const QChar ch : FLetters) {
        c.drawText(cell, Qt::AlignCenter, QString(ch));
        cell.translate(0, rh);
    }
    c.restore();
}

// Binds each type ID to its class. The horizontal and vertical classes inherit one shared
// constructor that tells them apart by the ID alone, so renaming "HRule" only here would produce a
// vertical rule.
void ZvRegisterStaticKinds()
{
    RegisterKindClass<TZorvRedX>("RedX");
    RegisterKindClass<TZorvQRCode>("QRCode");
    RegisterKindClass<TZorvAvatar>("Webcam");
    RegisterKindClass<TZorvCalendar>("Calendar");
    RegisterKindClass<TZorvMediaControl>("Media_Control");
    RegisterKindClass<TZorvModalScreen>("ModalScreen");
    RegisterKindClass<TZorvPieChart>("PieChart");
    RegisterKindClass<TZorvScratchOut>("ScratchOut");
    RegisterKindClass<TZorvVideoPlayer>("VideoPlayer");
    RegisterKindClass<TZorvMap>("Map");
    RegisterKindClass<TZorvLineChart>("LineChart");
    RegisterKindClass<TZorvHSplitter>("HSplitter");
    RegisterKindClass<TZorvVSplitter>("VSplitter");
    RegisterKindClass<TZorvHRule>("HRule");
    RegisterKindClass<TZorvVRule>("VRule");
    RegisterKindClass<TZorvColorPicker>("ColorPicker");
    RegisterKindClass<TZorvLetterNavigation>("LetterNavigation");
}
