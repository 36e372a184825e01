#pragma once

#include <document/UZorvAbstractDocument.h>
#include <foundation/UZorvEnums.h>

#include <QGraphicsObject>
#include <QImage>
#include <QMarginsF>
#include <QPainterPath>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QTimer>

#include <functional>
#include <optional>


/**
 * The device shell around a page: the phone or tablet bezel (a picture or a
 * rounded outline), the desktop window frame, the page background and the
 * editor's layout grid, with the geometry the page host places the page by.
 *
 * The geometry is a set of pure functions below; TZorvShellFrame keeps the
 * current answer and paints it. Pictures are decoded and turned once per
 * name and orientation (IShellPictureSource) and only read while painting.
 */

/** The shell's insets in the form the page host relies on: Left and Top are
 *  the content's offset from the shell's corner, Right and Bottom the whole
 *  horizontal and vertical space the shell adds (left + right inset, top +
 *  bottom inset), so that shell size = content size + (Right, Bottom). */
struct TShellPadding
{
    double Left = 0;
    double Top = 0;
    double Right = 0;
    double Bottom = 0;

    double LeftInset() const { return Left; }
    double TopInset() const { return Top; }
    double RightInset() const { return Right - Left; }
    double BottomInset() const { return Bottom - Top; }
    /** The four insets as margins (left, top, right, bottom). */
    QMarginsF Margins() const { return QMarginsF(Left, Top, RightInset(), BottomInset()); }
    bool operator==(const TShellPadding &) const = default;
};

/** A device picture's size, the screen inside it and its four bezel widths. */
struct TShellMetrics
{
    double SizeX = 0;
    double SizeY = 0;
    double InterSizeX = 0;
    double InterSizeY = 0;
    double BorderTop = 0;
    double BorderBottom = 0;
    double BorderLeft = 0;
    double BorderRight = 0;
    bool operator==(const TShellMetrics &) const = default;
};

/** What the layout gives: the insets, the content rectangle (whole pixels)
 *  and the overall size of content plus shell. */
struct TShellLayout
{
    TShellPadding Padding;
    QRectF ContentRect;
    QSizeF ShellSize;
};

/** What the frame reads of a page. */
struct TShellPageFacts
{
    QSize DefaultPageSize;
    QSize PageSize;
    TZorvPlatform Platform = MtMobile;
    TZorvScreenOrientation Orientation = MoPortrait;
};

/** The three pictures of a shell. */
enum class TShellPicture { Whole, TopCenter, BottomCenter };

/** Mobile and pad: the platforms shown inside a device. */
bool IsShellDevicePlatform(TZorvPlatform APlatform);

/** The metrics of the phone (MtMobile) or pad (every other platform) of a family. */
TShellMetrics ShellMetrics(TShellOS AShellOS, TZorvPlatform APlatform);

/** The content size of a page whose own sizes are both (0, 0): device
 *  platforms keep ACurrent; desktop 800 x 600, web 1100 x 6000, custom
 *  640 x 480, blank 6000 x 6000. */
QSizeF DefaultShellContentSize(TZorvPlatform APlatform, QSizeF ACurrent);

/** The page's content size: its default page size, its measured size instead
 *  for web, desktop and custom pages that have one, the platform default for
 *  (0, 0); a device page whose orientation differs from the project's has
 *  width and height swapped. */
QSizeF CalcContentSizeFromPage(const TShellPageFacts &APage, QSizeF ACurrent,
                               TZorvScreenOrientation ADefaultOrientation);

/** Lays a shell around content of AContentSize. The bezels scale with the
 *  screen but never grow past their picture size; landscape turns the
 *  portrait shell counter-clockwise. */
TShellLayout CalcShellLayout(QSizeF AContentSize, TZorvPlatform APlatform, TShellDrawMode ADrawMode,
                             TZorvScreenOrientation AOrientation, const TShellMetrics &AMetrics);

/** The content rectangle at AOrigin, width and height then left and top
 *  rounded to whole pixels (halves to even). */
QRectF ShellContentRect(QPointF AOrigin, QSizeF AContentSize);

/** Where the top and bottom centre pictures go in a frame of AFrameSize:
 *  scaled uniformly to their bezel's thickness, centred along it, shrunk by
 *  one pixel on every side. Nothing for SmNone, for platforms without a
 *  device and when either picture is absent (an empty size). Picture sizes
 *  are as loaded, that is already turned for landscape. */
std::optional<std::pair<QRectF, QRectF>> PlaceShellCenterPieces(const TShellPadding &APadding, QSizeF AFrameSize,
                                                                 QSizeF ATopPicture, QSizeF ABottomPicture,
                                                                 TZorvScreenOrientation AOrientation,
                                                                 TZorvPlatform APlatform, TShellDrawMode ADrawMode);

/** The resource name of a shell picture; empty when the combination has
 *  none (SmNone, platforms without a device, the whole picture outside
 *  SmNormal). */
QString ShellPictureName(TShellOS AShellOS, TZorvPlatform APlatform, TShellDrawMode ADrawMode,
                         TShellPicture APicture);

/** Hands out shell pictures, turned a quarter counter-clockwise for landscape. */
class IShellPictureSource
{
public:
    virtual ~IShellPictureSource() = default;
    /** A null image when the picture is missing or unreadable. */
    virtual QImage ShellPicture(const QString &AName, TZorvScreenOrientation AOrientation) = 0;
};

/** The program's shell pictures: decoded and turned once per name and
 *  orientation, then kept. Main thread. */
IShellPictureSource *DefaultShellPictureSource();

/**
 * The control behind a page's components that paints the device shell, the
 * page background and the editor's grid. The page host makes it, keeps it at
 * its own size (SetSize), sets OnShellChange, hands it the page, zoom, grid
 * settings and colours, calls RefreshSize when the page is resized and reads
 * FramePadding, ContentSize and ShellSize back to place the page.
 *
 * The four shell setters (ShellOS, ShellDrawModel, ScreenOrientation,
 * ProjectPlatform) recompute the geometry at once; the pictures follow one
 * millisecond later, so a burst of setters reloads them once.
 *
 * It lies below the components (z value ShellFrameZValue) and takes no mouse
 * buttons.
 */
class TZorvShellCover;
class TZorvShellGrid;

class TZorvShellFrame : public QGraphicsObject
{
    Q_OBJECT
public:
    static constexpr qreal ShellFrameZValue = -1000000;

    /** APictures: where pictures come from; the program's own when null. */
    explicit TZorvShellFrame(QGraphicsItem *AParent = nullptr, IShellPictureSource *APictures = nullptr);
    ~TZorvShellFrame() override;

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    /** The frame's own size: the host keeps it at the host's size. */
    QSizeF Size() const { return FSize; }
    void SetSize(QSizeF AValue);

    TShellOS ShellOS() const { return FShellOS; }
    void SetShellOS(TShellOS AValue);
    TShellDrawMode ShellDrawModel() const { return FShellDrawModel; }
    void SetShellDrawModel(TShellDrawMode AValue);
    TZorvScreenOrientation ScreenOrientation() const { return FScreenOrientation; }
    void SetScreenOrientation(TZorvScreenOrientation AValue);
    TZorvPlatform ProjectPlatform() const { return FProjectPlatform; }
    void SetProjectPlatform(TZorvPlatform AValue);
    TZorvScreenOrientation DefaultScreenOrientation() const { return FDefaultScreenOrientation; }
    void SetDefaultScreenOrientation(TZorvScreenOrientation AValue) { FDefaultScreenOrientation = AValue; }

    QSizeF ContentSize() const { return FContentSize; }
    void SetContentSize(QSizeF AValue);
    QSizeF ShellSize() const { return FShellSize; }
    void SetShellSize(QSizeF AValue) { FShellSize = AValue; }
    const TShellPadding &FramePadding() const { return FFramePadding; }

    TZorvPage *CurrentPage() const { return FCurrentPage.data(); }
    /** Takes the page's orientation, platform, background and the shell
     *  the editor or the preview shows. Without a page the content size is
     *  not recomputed, no title is drawn and the outline's corners use the
     *  base 384. */
    void SetCurrentPage(TZorvPage *AValue);

    bool IsPreview() const { return FIsPreview; }
    void SetIsPreview(bool AValue);
    /** Painted as the preview paints it (the device's own pieces, none of the editor's marks such
     *  as the drag indicator), whatever the editor shows: a picture of the page in its frame. */
    void SetPaintsAsPreview(bool AValue) { FPaintsAsPreview = AValue; }
    bool UseDefaultTheme() const { return FUseDefaultTheme; }
    void SetUseDefaultTheme(bool AValue);

    quint32 Color() const { return FColor; }
    void SetColor(quint32 AValue);
    quint32 FillColor() const { return FFillColor; }
    void SetFillColor(quint32 AValue);
    quint32 BorderColor() const { return FBorderColor; }
    void SetBorderColor(quint32 AValue);
    quint32 GridColor() const { return FGridColor; }
    void SetGridColor(quint32 AValue);
    int GridSize() const { return FGridSize; }
    void SetGridSize(int AValue);
    bool IsShowGrid() const { return FIsShowGrid; }
    void SetIsShowGrid(bool AValue);
    double PageworkerScale() const { return FPageworkerScale; }
    void SetPageworkerScale(double AValue);
    bool DragIndicatorVisible() const { return FDragIndicatorVisible; }
    void SetDragIndicatorVisible(bool AValue);

    /** Fired with the frame after a change of OS, draw mode, orientation or
     *  platform was applied, and by UpdateShellFace. */
    std::function<void(QObject *Sender)> OnShellChange;

    /** The host's new shell size: the content size follows, the insets stay. */
    void RefreshSize(QSizeF ASize);
    /** False; nothing to prepare. */
    bool BeginExport() { return false; }
    void EndExport() {}

    /** The current page's shell for the given OS and draw mode at the page's
     *  default size (a desktop page's window at the page's own size, with its
     *  title), as the preview shows it; its padding goes to AShellPaddingValue.
     *  A null image for platforms without a device or a window.
     *  The frame is left exactly as it was, its pictures included. AScreen,
     *  when given, receives where the page shows, in units before AScale. */
    QImage GetCurrentPageBorderBitmap(TShellOS AShellOS, TShellDrawMode AShellDrawMode,
                                      TShellPadding &AShellPaddingValue, float AScale, QRectF *AScreen = nullptr);

    /** Applies a whole shell description at once. */
    void UpdateShellFace(QSize AContentSize, TZorvScreenOrientation APageScreenOrientation,
                         TZorvScreenOrientation AProjectScreenOrientation, TShellOS AShellOS,
                         TShellDrawMode ADrawMode);

    /** What painting uses (for the host and tests). */
    QRectF ContentRect() const { return FContentRect; }
    QRectF TopPieceRect() const { return FTopRect; }
    QRectF BottomPieceRect() const { return FBottomRect; }
    const QImage &WholePicture() const { return FWholePicture; }
    const QImage &TopPicture() const { return FTopPicture; }
    const QImage &BottomPicture() const { return FBottomPicture; }
    const TShellMetrics &Metrics() const { return FMetrics; }
    /** True while a burst of shell changes waits for its picture step. */
    bool IsChangePending() const { return FChangeTimer.isActive(); }
    /** Runs a waiting picture step now: a snapshot paints before the step would. */
    void FlushShellChanges()
    {
        if (IsChangePending())
            ApplyPendingShellChanges();
    }

    /** Paints the frame in local coordinates (the item's paint and the snapshot). */
    void PaintShell(QPainter *APainter, double AOpacity);

protected:
    /** Recomputes the geometry and restarts the 1 ms picture step. */
    virtual void DoShellPropertiesChange();

private:
    friend class TZorvShellCover;
    void LoadShellMetrics();
    void UpdateContentSizeFromPage();
    void ApplyLayout();
    void ApplyPendingShellChanges();
    void ReloadPictures();
    void PlaceCenterPieces();
    void UpdateContentRect();
    void Repaint();
    TZorvPageDocument *PageContent() const;
    double WireframeRadiusBase() const;
    /** The grid over ARect (the page, in the painter's coordinates). */
    void DrawGrid(QPainter *APainter, double AZoom, const QRectF &ARect);

    IShellPictureSource *FPictures;
    QTimer FChangeTimer;

    TShellOS FShellOS = SoIOS;
    TShellDrawMode FShellDrawModel = SmWireframe;
    TZorvScreenOrientation FScreenOrientation = MoPortrait;
    TZorvScreenOrientation FDefaultScreenOrientation = MoPortrait;
    TZorvPlatform FProjectPlatform = MtMobile;
    /** The look the frame was last drawn for. A burst of changes is measured against it, not
     *  against each step: a page load sets the platform from the page and then from the
     *  project, and a burst that ends where it began changes nothing on screen. */
    struct TLook
    {
        TShellOS OS;
        TShellDrawMode DrawModel;
        TZorvPlatform Platform;
        TZorvScreenOrientation Orientation;
        bool operator==(const TLook &) const = default;
    };
    TLook Look() const { return {FShellOS, FShellDrawModel, FProjectPlatform, FScreenOrientation}; }
    TLook FAppliedLook = Look();

    QSizeF FSize;
    QSizeF FContentSize;
    QSizeF FShellSize;
    TShellPadding FFramePadding;
    QRectF FContentRect;
    QRectF FTopRect;
    QRectF FBottomRect;
    TShellMetrics FMetrics;
    QImage FWholePicture;
    /** Every picture the current look names is held: a burst of changes that changed
     *  nothing has nothing to reload or repaint (a web or desktop page names none). */
    bool FPicturesComplete = false;
    QImage FTopPicture;
    QImage FBottomPicture;

    QPointer<TZorvPage> FCurrentPage;

    bool FIsPreview = false;
    bool FPaintsAsPreview = false;
    bool FUseDefaultTheme = true;
    quint32 FColor = 0xFFFFFFFF;
    quint32 FFillColor = 0xFF000000;
    quint32 FBorderColor = 0xFF000000;
    quint32 FGridColor = 0;
    quint32 FGridStrokeColor = 0xFFFFFFFF;
    int FGridSize = 10;
    bool FIsShowGrid = false;
    double FPageworkerScale = 0;
    bool FDragIndicatorVisible = true;
    TZorvShellCover *FCover = nullptr;
    friend class TZorvShellGrid;
    TZorvShellGrid *FGridLayer = nullptr;
};

/**
 * The page's grid, drawn over the page's background and under its components: a child
 * of the page content, which paints the background opaque over whatever the frame drew
 * there. Repaints with its frame, takes no input and is never hit.
 */
class TZorvShellGrid : public QGraphicsItem
{
public:
    /** Below every component of the page. */
    static constexpr qreal GridZValue = -5e5;

    TZorvShellGrid(TZorvShellFrame *AFrame, QGraphicsItem *AParent);
    ~TZorvShellGrid() override;

    QRectF boundingRect() const override { return FBounds; }
    QPainterPath shape() const override { return {}; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    /** Takes the page's size; the host calls it after it sized the page. */
    void Place();

private:
    QPointer<TZorvShellFrame> FFrame;
    QRectF FBounds;
};

/**
 * The shell painted once more over the page's components, outside the page,
 * so that whatever lies beyond the page's edge is hidden under the device's
 * bezel as on a device. It lies among the page's own items (a child of the
 * page content, above the components, below the selection and the editing
 * aids), repaints with its frame, takes no input and is never hit. The host
 * calls Place after it moved the page inside the frame.
 */
class TZorvShellCover : public QGraphicsItem
{
public:
    static constexpr qreal CoverZValue = 5e5;

    TZorvShellCover(TZorvShellFrame *AFrame, QGraphicsItem *AParent);
    ~TZorvShellCover() override;

    QRectF boundingRect() const override { return FBounds; }
    QPainterPath shape() const override { return {}; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    /** Puts the cover on the frame's corner at the frame's size. */
    void Place();

private:
    QPointer<TZorvShellFrame> FFrame;
    QRectF FBounds;
};
