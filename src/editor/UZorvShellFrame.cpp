/*
 * Fits a device bezel or window frame around a page's content and paints it. A shell setter on the
 * frame recomputes metrics, content size and layout at once, in that order, then restarts a
 * one-shot timer whose step loads pictures and tells the host. The pure geometry functions hold
 * the arithmetic, while the frame stores their latest answer as the state that painting reads. The
 * cover and grid are separate items that register themselves with the frame, are repainted along
 * with it and draw through its own painting methods.
 */
#include "UZorvShellFrame.h"

#include <controls/USysUtilsUi.h>
#include <document/UDocumentParams.h>
#include <document/UZorvAbstractDocument.h>
#include <document/UZorvPageDocument_new.h>
#include <foundation/HalvikLogger.h>
#include <foundation/UZorvaneOptions.h>

#include <QFont>
#include <QHash>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

// Whole pixels, halves to even.
double RoundPx(double v)
{
    // Follows the current floating-point rounding mode, which is to-nearest-even by default: 106.5
    // gives 106 and 107.5 gives 108.
    return std::nearbyint(v);
}

// A size the page does not state: (0, 0), or any size with nothing in it.
bool IsUnstatedSize(QSizeF s)
{
    // Both sides must be zero or less, so 0 x 600 still counts as stated.
    return s.width() <= 0 && s.height() <= 0;
}

QColor ArgbColor(quint32 c)
{
    // fromRgba keeps the alpha byte; building a QColor straight from the number would make it
    // opaque and lose half-transparent colours such as 0xAAFFFFFF.
    return QColor::fromRgba(c);
}

const char *FamilyKey(TShellOS os)
{
    return os == SoIOS ? "a" : "b";
}

class TShellPictureCache final : public IShellPictureSource
{
public:
    QImage ShellPicture(const QString &AName, TZorvScreenOrientation AOrientation) override
    {
        // Names differing only in case share an entry. The orientation is part of the key because
        // the turned image is stored, not the portrait original.
        const QString key = AName.toLower() + (AOrientation == MoLandscape ? QLatin1String("|l") : QLatin1String("|p"));
        const auto it = FCache.constFind(key);
        // Tests for the entry itself, not for a usable image: a remembered missing picture is a
        // hit and comes back null without a second log line.
        if (it != FCache.constEnd())
            return it.value();
        QImage img = LoadBitmapFromResourceKey(AName);
        if (img.isNull())
            WriteLog(QStringLiteral("The shell picture %1 is missing.").arg(AName));
        else if (AOrientation == MoLandscape)
            img = img.transformed(QTransform().rotate(-90)); // the portrait top edge goes to the left
        // A missing picture is remembered too, so that every change step does not look for it again.
        FCache.insert(key, img);
        return img;
    }

private:
    QHash<QString, QImage> FCache;
};

} // namespace

// ---------------------------------------------------------------- geometry

bool IsShellDevicePlatform(TZorvPlatform APlatform)
{
    // Relies on the order of the enumeration: whatever is declared before MtWeb is treated as a
    // device, so a platform inserted there becomes one too.
    return APlatform < MtWeb;
}

TShellMetrics ShellMetrics(TShellOS AShellOS, TZorvPlatform APlatform)
{
    const bool phone = APlatform == MtMobile;
    // The values are positional and follow the field order of TShellMetrics: for the first phone
    // the screen is 760 x 1342 and the bezels are top 213, bottom 214, left 48, right 44.
    if (AShellOS == SoIOS)
        return phone ? TShellMetrics{854, 1771, 760, 1342, 213, 214, 48, 44}
                     : TShellMetrics{1404, 2000, 1251, 1663, 162, 172, 78, 76};
    return phone ? TShellMetrics{756, 1434, 685, 1218, 117, 99, 36, 35}
                 : TShellMetrics{1009, 1633, 892, 1298, 172, 164, 61, 55};
}

QSizeF DefaultShellContentSize(TZorvPlatform APlatform, QSizeF ACurrent)
{
    switch (APlatform) {
    case MtDesktop:
        return {800, 600};
    case MtWeb:
        return {1100, 6000};
    case MtCustom:
        return {640, 480};
    case MtBlank:
        return {6000, 6000};
    default:
        return ACurrent;
    }
}

QSizeF CalcContentSizeFromPage(const TShellPageFacts &APage, QSizeF ACurrent,
                               TZorvScreenOrientation ADefaultOrientation)
{
    // Later steps override earlier ones: default page size, then measured size, then platform
    // fallback. The swap comes last, so it applies to whichever size won.
    QSizeF size = APage.DefaultPageSize;
    const bool measured = APage.Platform == MtWeb || APage.Platform == MtDesktop || APage.Platform == MtCustom;
    if (measured && !IsUnstatedSize(APage.PageSize))
        size = APage.PageSize;
    if (IsUnstatedSize(size))
        size = DefaultShellContentSize(APage.Platform, ACurrent);
    // A 360 x 640 landscape page in a portrait project becomes 640 x 360. Pages outside a device
    // are not turned.
    if (IsShellDevicePlatform(APage.Platform) && APage.Orientation != ADefaultOrientation)
        size.transpose();
    return size;
}

QRectF ShellContentRect(QPointF AOrigin, QSizeF AContentSize)
{
    return QRectF(RoundPx(AOrigin.x()), RoundPx(AOrigin.y()), RoundPx(AContentSize.width()),
                  RoundPx(AContentSize.height()));
}

TShellLayout CalcShellLayout(QSizeF AContentSize, TZorvPlatform APlatform, TShellDrawMode ADrawMode,
                             TZorvScreenOrientation AOrientation, const TShellMetrics &AMetrics)
{
    const double W = AContentSize.width();
    const double H = AContentSize.height();
    TShellLayout out;
    if (IsShellDevicePlatform(APlatform)) {
        // Without bezels (SmNone) a device page still gets 10 units above and below, so its shell
        // is 20 taller than the content and no wider.
        double L = 0, T = 10, R = 0, B = 10;
        if (ADrawMode != SmNone) {
            const bool landscape = AOrientation == MoLandscape;
            // A scales across the portrait screen and C along it. In landscape the content's
            // height therefore measures against InterSizeX and its width against InterSizeY.
            double A = (landscape ? H : W) / AMetrics.InterSizeX;
            double C = (landscape ? W : H) / AMetrics.InterSizeY;
            // The bezels never grow past their picture size and keep the ratio of the screen's scaling.
            if (A > 1) {
                C /= A;
                A = 1;
            }
            if (C > 1) {
                A /= C;
                C = 1;
            }
            if (landscape) {
                // The counter-clockwise turn moves each portrait edge one side on: top goes left,
                // right goes top, bottom goes right and left goes bottom.
                L = AMetrics.BorderTop * C;
                T = AMetrics.BorderRight * A;
                R = AMetrics.BorderBottom * C;
                B = AMetrics.BorderLeft * A;
            } else {
                L = AMetrics.BorderLeft * A;
                T = AMetrics.BorderTop * C;
                R = AMetrics.BorderRight * A;
                B = AMetrics.BorderBottom * C;
            }
        }
        // Right and Bottom hold totals, not single insets. For 380 x 671 content in the first
        // phone shell both factors are 0.5, the insets are 24, 106.5, 22 and 107, the padding is
        // {24, 106.5, 46, 213.5} and the shell measures 426 x 884.5.
        out.Padding = {L, T, L + R, T + B};
        out.ShellSize = {W + L + R, H + T + B};
    } else if (APlatform == MtDesktop) {
        // A window: 8-pixel edges and a 30-pixel title bar.
        out.Padding = {8, 30, 16, 38};
        out.ShellSize = {W + 16, H + 38};
    } else {
        // The remaining platforms have no shell, so the padding stays zero and the shell is as
        // large as the content.
        out.ShellSize = {W, H};
    }
    out.ContentRect = ShellContentRect({out.Padding.Left, out.Padding.Top}, AContentSize);
    return out;
}

std::optional<std::pair<QRectF, QRectF>> PlaceShellCenterPieces(const TShellPadding &APadding, QSizeF AFrameSize,
                                                                 QSizeF ATopPicture, QSizeF ABottomPicture,
                                                                 TZorvScreenOrientation AOrientation,
                                                                 TZorvPlatform APlatform, TShellDrawMode ADrawMode)
{
    // QSizeF::isEmpty is true when either side is zero or less, which also keeps the divisions
    // below from dividing by zero.
    if (ADrawMode == SmNone || !IsShellDevicePlatform(APlatform) || ATopPicture.isEmpty() || ABottomPicture.isEmpty())
        return std::nullopt;
    const double L = APadding.LeftInset(), T = APadding.TopInset();
    const double R = APadding.RightInset(), B = APadding.BottomInset();
    const double fw = AFrameSize.width(), fh = AFrameSize.height();
    QRectF top, bottom;
    if (AOrientation == MoLandscape) {
        // The pictures arrive already turned, so in landscape the top one stands upright in the
        // left bezel and its width, not its height, is matched to the bezel.
        const double st = L / ATopPicture.width();
        const QSizeF t = ATopPicture * st;
        top = QRectF((L - t.width()) / 2, (fh - t.height()) / 2, t.width(), t.height());
        const double sb = R / ABottomPicture.width();
        const QSizeF b = ABottomPicture * sb;
        bottom = QRectF(fw - R + (R - b.width()) / 2, (fh - b.height()) / 2, b.width(), b.height());
    } else {
        // With a top inset of 100, a 400 x 200 picture is scaled by 0.5 to 200 x 100. In a frame
        // 426 wide it starts at x = 113, and after the one-pixel shrink it covers 198 x 98 from
        // (114, 1).
        const double st = T / ATopPicture.height();
        const QSizeF t = ATopPicture * st;
        top = QRectF((fw - t.width()) / 2, (T - t.height()) / 2, t.width(), t.height());
        const double sb = B / ABottomPicture.height();
        const QSizeF b = ABottomPicture * sb;
        bottom = QRectF((fw - b.width()) / 2, fh - (B - b.height()) / 2 - b.height(), b.width(), b.height());
    }
    return std::pair{top.adjusted(1, 1, -1, -1), bottom.adjusted(1, 1, -1, -1)};
}

QString ShellPictureName(TShellOS AShellOS, TZorvPlatform APlatform, TShellDrawMode ADrawMode,
                         TShellPicture APicture)
{
    if (ADrawMode == SmNone || !IsShellDevicePlatform(APlatform))
        return QString();
    // A whole-device picture is named for SmNormal alone; the other modes get an empty name, which
    // callers take to mean that there is nothing to load.
    if (APicture == TShellPicture::Whole && ADrawMode != SmNormal)
        return QString();
    // The parts join to names such as shell_a_phone_top_wire for a wireframe or shell_b_pad_bottom
    // for a normal shell.
    QString name = QStringLiteral("shell_%1_%2_")
                       .arg(QLatin1String(FamilyKey(AShellOS)),
                            APlatform == MtMobile ? QLatin1String("phone") : QLatin1String("pad"));
    switch (APicture) {
    case TShellPicture::Whole:
        return name + QLatin1String("whole");
    case TShellPicture::TopCenter:
        name += QLatin1String("top");
        break;
    case TShellPicture::BottomCenter:
        name += QLatin1String("bottom");
        break;
    }
    return ADrawMode == SmWireframe ? name + QLatin1String("_wire") : name;
}

IShellPictureSource *DefaultShellPictureSource()
{
    // Built on the first call and shared by every frame that was given no source of its own. The
    // caller gets a pointer it must not delete.
    static TShellPictureCache cache;
    return &cache;
}

// ---------------------------------------------------------------- the frame

TZorvShellFrame::TZorvShellFrame(QGraphicsItem *AParent, IShellPictureSource *APictures)
    : QGraphicsObject(AParent), FPictures(APictures ? APictures : DefaultShellPictureSource())
{
    // Single shot with a 1 ms interval: each setter restarts the wait, and the picture step runs
    // once after the last of them, when control is back in the event loop.
    FChangeTimer.setSingleShot(true);
    FChangeTimer.setInterval(1);
    QObject::connect(&FChangeTimer, &QTimer::timeout, this, [this] {
        // A timer callback is an event-loop boundary: nothing may escape it.
        try {
            ApplyPendingShellChanges();
        } catch (const std::exception &e) {
            WriteLog(QStringLiteral("TZorvShellFrame.ApplyPendingShellChanges: %1").arg(QString::fromUtf8(e.what())));
        }
    });
    // Only the theme flag is taken here: the colour properties read black until
    // the page (or the theme) is set, and the editor's outline takes BorderColor.
    FUseDefaultTheme = GetAppOption()->Worker()->IsPageWorkShellFrameDefault;
    setZValue(ShellFrameZValue);
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
}

TZorvShellFrame::~TZorvShellFrame()
{
    FChangeTimer.stop();
}

QRectF TZorvShellFrame::boundingRect() const
{
    return QRectF(QPointF(0, 0), FSize);
}

void TZorvShellFrame::SetSize(QSizeF AValue)
{
    if (AValue == FSize)
        return;
    // Must come before FSize changes, because boundingRect reads FSize and the scene needs the old
    // rectangle to keep its index right and clear the area.
    prepareGeometryChange();
    FSize = AValue;
}

// The cover and the grid are items of their own that paint from this frame's state, so updating
// the frame alone would leave them showing old values.
void TZorvShellFrame::Repaint()
{
    update();
    if (FCover)
        FCover->update();
    if (FGridLayer)
        FGridLayer->update();
}

// Like the other three shell setters, it does not test for an unchanged value.
// ApplyPendingShellChanges compares the final look with the applied one instead, so a repeated
// value costs a layout but no picture reload.
void TZorvShellFrame::SetShellOS(TShellOS AValue)
{
    FShellOS = AValue;
    DoShellPropertiesChange();
}

void TZorvShellFrame::SetShellDrawModel(TShellDrawMode AValue)
{
    FShellDrawModel = AValue;
    DoShellPropertiesChange();
}

void TZorvShellFrame::SetScreenOrientation(TZorvScreenOrientation AValue)
{
    FScreenOrientation = AValue;
    DoShellPropertiesChange();
}

void TZorvShellFrame::SetProjectPlatform(TZorvPlatform AValue)
{
    FProjectPlatform = AValue;
    DoShellPropertiesChange();
}

void TZorvShellFrame::SetContentSize(QSizeF AValue)
{
    if (FContentSize != AValue) {
        FContentSize = AValue;
        // Changes the size alone, unrounded; the position stays and the insets are not recomputed.
        // UpdateContentRect rounds it again before painting.
        FContentRect.setSize(AValue);
    }
    Repaint();
}

void TZorvShellFrame::SetCurrentPage(TZorvPage *AValue)
{
    // Stored before any setter runs, because each shell setter goes through
    // UpdateContentSizeFromPage, which reads the sizes from this page. With a null or unreadable
    // page the shell and colours stay as they were.
    FCurrentPage = AValue;
    TZorvPageDocument *content = PageContent();
    if (!content)
        return;
    SetScreenOrientation(content->ScreenOrientation());
    SetProjectPlatform(content->ZorvPlatform());
    if (FIsPreview) {
        SetShellDrawModel(GetAppOption()->Preview()->PreviewShellDrawMode);
        SetShellOS(GetAppOption()->Preview()->PreviewShellOS);
    } else {
        // The editor always shows the second family's outline.
        SetShellDrawModel(SmWireframe);
        SetShellOS(SoAndroid);
    }
    SetColor(content->BackgroundColor());
    // Overwrites the fill and border colours with the theme's or the configured ones, so colours
    // set by hand before a page change do not survive it.
    SetUseDefaultTheme(GetAppOption()->Worker()->IsPageWorkShellFrameDefault);
}

void TZorvShellFrame::SetIsPreview(bool AValue)
{
    FIsPreview = AValue;
    // The flag is already stored here; draw mode and OS matter for device platforms, so the rest
    // is passed over for other pages.
    if (!IsShellDevicePlatform(FProjectPlatform))
        return;
    if (FIsPreview) {
        SetShellDrawModel(GetAppOption()->Preview()->PreviewShellDrawMode);
    } else {
        SetShellDrawModel(SmWireframe);
        SetShellOS(SoAndroid);
    }
}

void TZorvShellFrame::SetUseDefaultTheme(bool AValue)
{
    FUseDefaultTheme = AValue;
    if (AValue) {
        FFillColor = 0xFF666666;
        FBorderColor = 0xFF707070;
    } else {
        const TWorkerData *worker = GetAppOption()->Worker();
        FFillColor = worker->PageWorkerShellFrameFillColor;
        FBorderColor = worker->PageWorkerShellFrameStrokeColor;
    }
    Repaint();
}

void TZorvShellFrame::SetColor(quint32 AValue)
{
    FColor = AValue;
    Repaint();
}

void TZorvShellFrame::SetFillColor(quint32 AValue)
{
    FFillColor = AValue;
    Repaint();
}

void TZorvShellFrame::SetBorderColor(quint32 AValue)
{
    FBorderColor = AValue;
    Repaint();
}

void TZorvShellFrame::SetGridColor(quint32 AValue)
{
    FGridColor = AValue;
    // DrawGrid paints with FGridStrokeColor, while FGridColor backs the getter, so both must be
    // set together.
    FGridStrokeColor = AValue;
    Repaint();
}

void TZorvShellFrame::SetGridSize(int AValue)
{
    FGridSize = AValue;
    Repaint();
}

void TZorvShellFrame::SetIsShowGrid(bool AValue)
{
    FIsShowGrid = AValue;
    Repaint();
}

void TZorvShellFrame::SetPageworkerScale(double AValue)
{
    // The grid's thickness is taken from the scale while painting.
    FPageworkerScale = AValue;
    Repaint();
}

void TZorvShellFrame::SetDragIndicatorVisible(bool AValue)
{
    FDragIndicatorVisible = AValue;
    Repaint();
}

TZorvPageDocument *TZorvShellFrame::PageContent() const
{
    // FCurrentPage is a QPointer and turns null by itself when the page is destroyed, so a deleted
    // page is handled like no page.
    if (!FCurrentPage)
        return nullptr;
    try {
        return FCurrentPage->PageDocument();
    } catch (const std::exception &e) {
        // A page that cannot be read is shown without its own sizes.
        WriteLog(QStringLiteral("TZorvShellFrame: %1").arg(QString::fromUtf8(e.what())));
        return nullptr;
    }
}

// ApplyLayout reads FMetrics, so this has to run first whenever the OS or the platform changed.
void TZorvShellFrame::LoadShellMetrics()
{
    FMetrics = ShellMetrics(FShellOS, FProjectPlatform);
}

void TZorvShellFrame::UpdateContentSizeFromPage()
{
    TZorvPageDocument *content = PageContent();
    if (!content)
        return;
    // Uses the page's own platform, whereas GetCurrentPageBorderBitmap passes FProjectPlatform in
    // the same place.
    const TShellPageFacts facts{content->DefaultPageSize(), content->PageSize(), content->ZorvPlatform(),
                                content->ScreenOrientation()};
    SetContentSize(CalcContentSizeFromPage(facts, FContentSize, FDefaultScreenOrientation));
}

void TZorvShellFrame::ApplyLayout()
{
    const TShellLayout layout =
        CalcShellLayout(FContentSize, FProjectPlatform, FShellDrawModel, FScreenOrientation, FMetrics);
    FFramePadding = layout.Padding;
    FContentRect = layout.ContentRect;
    FShellSize = layout.ShellSize;
}

void TZorvShellFrame::DoShellPropertiesChange()
{
    // The layout needs both the metrics and the content size, so it comes third. After this the
    // geometry getters are up to date, while the pictures still belong to the earlier look until
    // the timer step.
    LoadShellMetrics();
    UpdateContentSizeFromPage();
    ApplyLayout();
    FChangeTimer.stop();
    FChangeTimer.start();
    Repaint();
}

void TZorvShellFrame::ReloadPictures()
{
    FPicturesComplete = true;
    const auto load = [this](TShellPicture which) {
        const QString name = ShellPictureName(FShellOS, FProjectPlatform, FShellDrawModel, which);
        // An empty name yields a null image, so a picture of the earlier look is dropped when the
        // new one has none, for example the whole picture on leaving SmNormal.
        QImage picture = name.isEmpty() ? QImage() : FPictures->ShellPicture(name, FScreenOrientation);
        // A named picture not to be had now is asked for again with the next change.
        FPicturesComplete = FPicturesComplete && (name.isEmpty() || !picture.isNull());
        return picture;
    };
    FTopPicture = load(TShellPicture::TopCenter);
    FBottomPicture = load(TShellPicture::BottomCenter);
    FWholePicture = load(TShellPicture::Whole);
}

void TZorvShellFrame::ApplyPendingShellChanges()
{
    // FlushShellChanges can call this while the timer is still running; stopping it keeps the step
    // from running a second time.
    FChangeTimer.stop();
    // A burst that goes from phone to pad and back ends on the applied look and stops here if no
    // picture is lacking. If one is, the pictures are loaded again but the host is not notified;
    // the first step of a new frame that keeps its initial look takes that path.
    const bool changed = Look() != FAppliedLook;
    if (!changed && FPicturesComplete)
        return;
    ReloadPictures();
    PlaceCenterPieces();
    if (OnShellChange && changed)
        OnShellChange(this);
    // Recorded after loading and notifying: if either throws, the old look stays in place and the
    // next step still sees a change.
    FAppliedLook = Look();
    Repaint();
    // The host's view paints the scene, and with it everything around the frame.
    if (QGraphicsItem *host = parentItem())
        host->update();
}

void TZorvShellFrame::PlaceCenterPieces()
{
    // Placement goes by FSize, the size the host gave the frame, and not by FShellSize from the
    // layout.
    const auto pieces = PlaceShellCenterPieces(FFramePadding, FSize, FTopPicture.size(), FBottomPicture.size(),
                                               FScreenOrientation, FProjectPlatform, FShellDrawModel);
    if (!pieces)
        return;
    FTopRect = pieces->first;
    FBottomRect = pieces->second;
}

void TZorvShellFrame::UpdateContentRect()
{
    FContentRect = ShellContentRect({FFramePadding.Left, FFramePadding.Top}, FContentSize);
}

void TZorvShellFrame::RefreshSize(QSizeF ASize)
{
    FShellSize = ASize;
    // Subtracts the total insets: a shell of 426 x 884.5 with padding totals 46 and 213.5 leaves
    // 380 x 671. The bezels are not rescaled to the new content.
    SetContentSize(ASize - QSizeF(FFramePadding.Right, FFramePadding.Bottom));
    PlaceCenterPieces();
}

double TZorvShellFrame::WireframeRadiusBase() const
{
    if (!FCurrentPage)
        return 384;
    try {
        const TZorvAbstractDocument *doc = FCurrentPage->Document();
        if (!doc)
            return 384;
        const QSize size = doc->ProjectParam().Params.DefaultPageSize();
        // The shorter side is used, so portrait and landscape give the same corner radius.
        return std::min(size.width(), size.height());
    } catch (const std::exception &) {
        return 384;
    }
}

void TZorvShellFrame::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    // QGraphicsItem already applies the item's effective opacity to the painter.
    PaintShell(painter, 1.0);
}

void TZorvShellFrame::PaintShell(QPainter *APainter, double AOpacity)
{
    const double w = FSize.width(), h = FSize.height();
    // With no width or no height there is nothing to paint, and returning before save keeps the
    // painter's state balanced.
    if (w * h == 0)
        return;
    QPainter &p = *APainter;
    p.save();
    // setOpacity replaces the value, so the painter's present opacity is multiplied in; otherwise
    // the item's own transparency would be lost.
    p.setOpacity(p.opacity() * AOpacity);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // A scale that has not been set is 0 and counts as 1. Outlines are 1 / z wide: at scale 2 the
    // pen is 0.5 units, which is one pixel once enlarged twofold.
    const double z = FPageworkerScale == 0 ? 1 : FPageworkerScale;
    const QRectF local(0, 0, w, h);
    const bool device = IsShellDevicePlatform(FProjectPlatform);
    const bool preview = FIsPreview || FPaintsAsPreview;

    // The padding or content size may have changed since the last layout, so the rectangle filled
    // at the end is derived afresh.
    UpdateContentRect();
    // The device's pieces sit where the frame's present size puts them: the size may have settled
    // after the pictures were placed.
    if (preview)
        PlaceCenterPieces();
    // Replaces the drawn window or outline entirely. The centre pieces and the page background are
    // still painted over it.
    if (!FWholePicture.isNull()) {
        p.drawImage(local, FWholePicture);
    } else {
        const QColor border = ArgbColor(preview ? 0xFFE0E0E0 : FBorderColor);
        if (FProjectPlatform == MtDesktop) {
            p.setPen(Qt::NoPen);
            p.setBrush(ArgbColor(0xFF505050));
            p.drawRoundedRect(local, 6, 6);
            const double t = 1 / z;
            p.setPen(QPen(border, t));
            p.setBrush(Qt::NoBrush);
            // Inset by half the pen's width so that the whole stroke stays inside the bounding
            // rectangle and is not cut at the edges.
            p.drawRoundedRect(local.adjusted(t / 2, t / 2, -t / 2, -t / 2), 6, 6);
            if (FCurrentPage) {
                QFont font(GetDefaultFontFamily());
                // Qt rejects a pixel size of zero or less, so a tiny default font is raised to 1.
                font.setPixelSize(std::max(1, static_cast<int>(RoundPx(GetDefaultFontSize()))));
                p.setFont(font);
                p.setPen(Qt::white);
                // The second point is the bottom-right corner, not a size. In a window 816 wide
                // with a padding total of 16, the title spans x 10 to 772 and y 5 to 20, clear of
                // the cross that starts at x = 792.
                const QRectF title(QPointF(10, 5), QPointF(w - 28 - FFramePadding.Right, 20));
                p.drawText(title, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, FCurrentPage->Title());
            }
            const QRectF cross(w - 8 - FFramePadding.Right, (FFramePadding.Top - 8) / 2, 8, 8);
            p.setPen(QPen(ArgbColor(0xAAFFFFFF), 2, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin));
            p.drawLine(cross.topLeft(), cross.bottomRight());
            p.drawLine(cross.topRight(), cross.bottomLeft());
        } else if (device && FShellDrawModel == SmWireframe) {
            const double base = WireframeRadiusBase();
            // With a shorter side of 360 the first family's phone gets a radius of 60, and every
            // other device 22.5.
            const double radius = (FShellOS == SoIOS && FProjectPlatform == MtMobile) ? base / 6 : base / 16;
            const double t = 1 / z;
            const QRectF r = local.adjusted(t / 2, t / 2, -t / 2, -t / 2);
            p.setPen(Qt::NoPen);
            // The preview draws the outline without a body; the fill colour belongs to the editor.
            if (!preview) {
                p.setBrush(ArgbColor(FFillColor));
                p.drawRoundedRect(r, radius, radius);
            }
            p.setPen(QPen(border, t));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(r, radius, radius);
        }
    }

    if (preview) {
        if (!FTopPicture.isNull())
            p.drawImage(FTopRect, FTopPicture);
        if (!FBottomPicture.isNull())
            p.drawImage(FBottomRect, FBottomPicture);
    } else if (device && FDragIndicatorVisible) {
        const double left = w / 2 - 20;
        // Padding.Bottom is the sum of the top and bottom insets, so a quarter of it is about half
        // the bottom bezel. With h = 884.5 and a total of 213.5, the lines lie at 827, 832 and
        // 837.
        const double top = std::trunc(h - FFramePadding.Bottom / 4 - 5) + 1;
        p.setPen(QPen(ArgbColor(0xFFFAFAFA), 2));
        p.setBrush(Qt::NoBrush);
        for (const double y : {top, top + 5, top + 10})
            p.drawLine(QPointF(left, y), QPointF(left + 40, y));
        // The dot is 6 wide, hence the 3 taken off to centre it. In landscape the device's top
        // edge is on the left, so the dot moves to the left bezel.
        const QPointF dot = FScreenOrientation == MoLandscape ? QPointF(FFramePadding.Left / 2 - 3, h / 2 - 3)
                                                               : QPointF(w / 2 - 3, FFramePadding.Top / 2 - 3);
        p.setPen(QPen(ArgbColor(0xFFFAFAFA), 1));
        p.drawEllipse(QRectF(dot, QSizeF(6, 6)).adjusted(0.5, 0.5, -0.5, -0.5));
    }

    p.setPen(Qt::NoPen);
    p.setBrush(ArgbColor(FColor));
    p.setRenderHint(QPainter::Antialiasing, false); // whole pixels: square edges
    // Painted last, so the page background covers any part of the shell that reaches into the
    // content area.
    p.drawRect(FContentRect);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.restore();
}

void TZorvShellFrame::DrawGrid(QPainter *APainter, double AZoom, const QRectF &ARect)
{
    // A step of zero or less would keep the loops below from ever ending, so such a grid size
    // draws nothing.
    if (FIsPreview || !FIsShowGrid || FGridSize <= 0)
        return;
    QPainter &p = *APainter;
    const double x0 = RoundPx(ARect.left());
    const double y0 = RoundPx(ARect.top());
    // Zoomed in, the line thins to stay one pixel: 0.25 units at zoom 4. Zoomed out, it stays 1
    // unit and does not grow wider.
    const double t = 1 / std::max(1.0, AZoom);
    const double base = p.opacity();
    QPen pen(ArgbColor(FGridStrokeColor), t, Qt::SolidLine, Qt::FlatCap);
    p.setPen(pen);
    // The line on the content's own edge is never drawn; every fourth line is stronger.
    int n = 0;
    for (double x = x0; x < ARect.right(); x += FGridSize, ++n) {
        if (n == 0)
            continue;
        // With a grid size of 10, the lines at 10, 20 and 30 units from the edge get 0.4 of the
        // opacity and the one at 40 gets all of it.
        p.setOpacity(base * (n % 4 == 0 ? 1.0 : 0.4));
        // Shifted by half its thickness so that the line ends exactly on the grid coordinate; its
        // ends stop one unit short of the page's edges.
        p.drawLine(QPointF(x - t / 2, y0 + 1), QPointF(x - t / 2, ARect.bottom() - 1));
    }
    n = 0;
    for (double y = y0; y < ARect.bottom(); y += FGridSize, ++n) {
        if (n == 0)
            continue;
        p.setOpacity(base * (n % 4 == 0 ? 1.0 : 0.4));
        p.drawLine(QPointF(x0 + 1, y - t / 2), QPointF(ARect.right() - 1, y - t / 2));
    }
    p.setOpacity(base);
}

QImage TZorvShellFrame::GetCurrentPageBorderBitmap(TShellOS AShellOS, TShellDrawMode AShellDrawMode,
                                                   TShellPadding &AShellPaddingValue, float AScale, QRectF *AScreen)
{
    // Returns before writing anything, so the padding and screen arguments keep the caller's
    // values.
    if (!IsShellDevicePlatform(FProjectPlatform) && FProjectPlatform != MtDesktop)
        return QImage();
    // The shot borrows the frame: the editor shows it again exactly as it was, pictures
    // included, since a burst of changes that ends on the kept look reloads nothing.
    struct TKept
    {
        // Must stay the first member: the initialisers below copy from it in declaration order.
        // The destructor puts everything back on every way out, exceptions included, so a field
        // newly changed by this method or its helpers has to be added here.
        TZorvShellFrame &F;
        TShellOS OS = F.FShellOS;
        TShellDrawMode DrawModel = F.FShellDrawModel;
        bool Preview = F.FIsPreview;
        TShellMetrics Metrics = F.FMetrics;
        QImage Whole = F.FWholePicture, Top = F.FTopPicture, Bottom = F.FBottomPicture;
        bool PicturesComplete = F.FPicturesComplete;
        QSizeF Size = F.FSize, ContentSize = F.FContentSize, ShellSize = F.FShellSize;
        TShellPadding Padding = F.FFramePadding;
        QRectF ContentRect = F.FContentRect, TopRect = F.FTopRect, BottomRect = F.FBottomRect;
        ~TKept()
        {
            F.FShellOS = OS;
            F.FShellDrawModel = DrawModel;
            F.FIsPreview = Preview;
            F.FMetrics = Metrics;
            F.FWholePicture = Whole;
            F.FTopPicture = Top;
            F.FBottomPicture = Bottom;
            F.FPicturesComplete = PicturesComplete;
            F.FSize = Size;
            F.FContentSize = ContentSize;
            F.FShellSize = ShellSize;
            F.FFramePadding = Padding;
            F.FContentRect = ContentRect;
            F.FTopRect = TopRect;
            F.FBottomRect = BottomRect;
        }
    } kept{*this};

    // Written directly instead of through the setters, which would restart the timer and repaint
    // the editor with borrowed values.
    FShellOS = AShellOS;
    FShellDrawModel = AShellDrawMode;
    FIsPreview = true;
    LoadShellMetrics();
    ReloadPictures();
    if (TZorvPageDocument *content = PageContent()) {
        // A device's screen is turned like the page itself (a landscape page in a portrait project
        // shows a landscape shell); a desktop page's window is as large as the page.
        const TShellPageFacts facts{content->DefaultPageSize(), content->PageSize(), FProjectPlatform,
                                    content->ScreenOrientation()};
        const QSizeF size = CalcContentSizeFromPage(facts, FContentSize, FDefaultScreenOrientation);
        FContentSize = size;
        FContentRect.setSize(size);
    }
    ApplyLayout();
    // The snapshot shows the shell at the size the layout gives it.
    FSize = FShellSize;
    PlaceCenterPieces();
    AShellPaddingValue = FFramePadding;
    UpdateContentRect();
    if (AScreen)
        *AScreen = FContentRect;

    const QSize base(static_cast<int>(RoundPx(FShellSize.width())), static_cast<int>(RoundPx(FShellSize.height())));
    // A scale of zero or less is taken as full size.
    const double scale = AScale > 0 ? AScale : 1;
    const QSize target = scale == 1 ? base
                                    : QSize(static_cast<int>(RoundPx(base.width() * scale)),
                                            static_cast<int>(RoundPx(base.height() * scale)));
    QImage img;
    // A null image cannot be painted on, so an empty target returns one untouched.
    if (!target.isEmpty()) {
        img = QImage(target, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels; clearing it leaves the area outside the rounded
        // corners transparent.
        img.fill(Qt::transparent);
        QPainter painter(&img);
        // Uses the rounded sizes instead of AScale so that the drawing fills the bitmap: 426 wide
        // at 0.75 rounds to 320, a true factor of about 0.751.
        painter.scale(target.width() / double(base.width()), target.height() / double(base.height()));
        // No scene is painting here, so the item's effective opacity has to be passed in.
        PaintShell(&painter, effectiveOpacity());
    }
    return img;
}

void TZorvShellFrame::UpdateShellFace(QSize AContentSize, TZorvScreenOrientation APageScreenOrientation,
                                      TZorvScreenOrientation AProjectScreenOrientation, TShellOS AShellOS,
                                      TShellDrawMode ADrawMode)
{
    // AContentSize is given in the project's orientation: 360 x 640 becomes 640 x 360 for a
    // landscape page in a portrait project.
    QSizeF size = AContentSize;
    if (APageScreenOrientation != AProjectScreenOrientation)
        size.transpose();
    // Has to be worked out before the members below are overwritten.
    const bool differs = AShellOS != FShellOS || ADrawMode != FShellDrawModel ||
                         APageScreenOrientation != FScreenOrientation || QSizeF(AContentSize) != FContentSize;
    FScreenOrientation = APageScreenOrientation;
    FShellOS = AShellOS;
    FShellDrawModel = ADrawMode;
    SetContentSize(size);
    if (differs) {
        // The fields were set without their setters, so no timer step is started for them; metrics
        // and pictures are loaded right here.
        LoadShellMetrics();
        ReloadPictures();
    }
    // Runs before the callback so that the host reads the new padding and shell size; the second
    // call takes in whatever the callback changed.
    ApplyLayout();
    if (OnShellChange)
        OnShellChange(this);
    ApplyLayout();
    UpdateContentRect();
    PlaceCenterPieces();
    Repaint();
}

TZorvShellCover::TZorvShellCover(TZorvShellFrame *AFrame, QGraphicsItem *AParent)
    : QGraphicsItem(AParent), FFrame(AFrame)
{
    setZValue(CoverZValue);
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
    if (AFrame)
        AFrame->FCover = this;
    Place();
}

TZorvShellCover::~TZorvShellCover()
{
    // A newer cover may have registered since, so the frame's pointer is cleared only if it still
    // names this one. If the frame went first, FFrame is already null.
    if (FFrame && FFrame->FCover == this)
        FFrame->FCover = nullptr;
}

void TZorvShellCover::Place()
{
    const QRectF bounds = FFrame ? QRectF(QPointF(), FFrame->Size()) : QRectF();
    if (bounds != FBounds) {
        prepareGeometryChange();
        FBounds = bounds;
    }
    if (FFrame && parentItem())
        setPos(parentItem()->mapFromItem(FFrame.data(), QPointF()));
    update();
}

void TZorvShellCover::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (!FFrame || FBounds.isEmpty())
        return;
    QPainterPath outside;
    outside.addRect(FBounds);
    QPainterPath page;
    const TShellPadding &pad = FFrame->FramePadding();
    // Rounded the same way as the frame's own content rectangle, so the hole matches the painted
    // page without a seam.
    page.addRect(ShellContentRect({pad.Left, pad.Top}, FFrame->ContentSize()));
    outside = outside.subtracted(page);
    if (outside.isEmpty())
        return;
    painter->save();
    // Intersecting keeps a clip already set on the painter; replacing it could paint outside the
    // exposed area.
    painter->setClipPath(outside, Qt::IntersectClip);
    // Runs the frame's full painting, so the bezel matches the one beneath exactly, while the clip
    // holds back the page background that would hide the components.
    FFrame->PaintShell(painter, 1.0);
    painter->restore();
}

TZorvShellGrid::TZorvShellGrid(TZorvShellFrame *AFrame, QGraphicsItem *AParent)
    : QGraphicsItem(AParent), FFrame(AFrame)
{
    setZValue(GridZValue);
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
    if (AFrame)
        AFrame->FGridLayer = this;
    Place();
}

TZorvShellGrid::~TZorvShellGrid()
{
    if (FFrame && FFrame->FGridLayer == this)
        FFrame->FGridLayer = nullptr;
}

void TZorvShellGrid::Place()
{
    // The parent's rectangle is already in the coordinates this child uses at position zero, so
    // unlike the cover no mapping is needed.
    const QRectF bounds = parentItem() ? parentItem()->boundingRect() : QRectF();
    if (bounds != FBounds) {
        prepareGeometryChange();
        FBounds = bounds;
    }
    update();
}

void TZorvShellGrid::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (!FFrame || FBounds.isEmpty())
        return;
    // DrawGrid changes the pen and restores the opacity alone, so the rest of the painter's state
    // is kept here.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setClipRect(FBounds, Qt::IntersectClip);
    const double z = FFrame->FPageworkerScale == 0 ? 1 : FFrame->FPageworkerScale;
    FFrame->DrawGrid(painter, z, FBounds);
    painter->restore();
}
