#pragma once

#include <optional>

#include <document/UZorvTypes.h>
#include <foundation/UZorvEnums.h>
#include <platform/ZvMessaging.h>

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QGraphicsView;
class TZorvPageWorker;
class TZorvPageWorkContainer;
class TZorvPageSizeGrip;
class TZorvPageWorkerLockLayer;
class TZorvGuideLineOverlay;
class TScrollViewController;

/** The three coordinate systems every overlay of the work area lives in. */
enum class TZorvCoordSpace {
    Scene,    ///< the canvas scene: page pixels, the page content at its own position
    Viewport, ///< the view's viewport widget, in device-independent pixels
    Window    ///< the top-level window holding the view
};

/**
 * The one mapping between scene, viewport and window coordinates: scene items
 * inside the page, widgets over the viewport and transparent widgets over the
 * main window all go through it, so they agree at every zoom and scroll
 * position. Without a view the point comes back unchanged.
 */
QPointF MapWorkPoint(const QGraphicsView *AView, const QPointF &APoint, TZorvCoordSpace AFrom, TZorvCoordSpace ATo);
/** A point from one widget into another of the same window. */
QPointF MapWidgetPoint(const QWidget *AFrom, const QWidget *ATo, const QPointF &APoint);
QRectF MapWorkRect(const QGraphicsView *AView, const QRectF &ARect, TZorvCoordSpace AFrom, TZorvCoordSpace ATo);

/** One tick of a ruler, in the ruler's own pixels. */
struct TRulerTick
{
    int Index = 0;        ///< 0 is the page edge; both directions count up from it
    int Pixel = 0;        ///< the pixel column (row on the vertical ruler) the tick is drawn on
    double Start = 0;     ///< where the tick starts across the ruler (it ends at the ruler's size)
    bool IsEdge = false;  ///< the page edge, drawn in the edge colour
    bool HasLabel = false;
    QString Label;
};

/**
 * The ticks of one ruler: AOrigin is the page edge in ruler pixels, ALength the
 * ruler's length, AZoomedPage the page's length times the zoom (the percent
 * step). Ticks that are not drawn at this zoom are left out.
 */
std::vector<TRulerTick> RulerTicks(TZorvRulerMode AMode, bool IsHori, double AZoom, double AOrigin, double ALength,
                                   double AZoomedPage);

constexpr int ZvRulerSize = 20;

/** One ruler strip; it paints its ticks and the buttons of its guide lines. */
class TZorvRuler : public QWidget
{
    Q_OBJECT
public:
    TZorvRuler(TZorvPageWorkContainer *AContainer, bool AIsHori, QWidget *AParent);
    bool IsHori() const { return FIsHori; }

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *E) override;
    void mouseMoveEvent(QMouseEvent *E) override;
    void mouseReleaseEvent(QMouseEvent *E) override;

private:
    TZorvPageWorkContainer *FContainer;
    bool FIsHori;
    bool FIsPending = false;
};

/** The fixed button near the corner from which a guide line is dragged out. */
class TGuideLineDefaultButton : public QWidget
{
    Q_OBJECT
public:
    TGuideLineDefaultButton(TZorvPageWorkContainer *AContainer, bool AIsHori, QWidget *AParent);
    bool IsHori() const { return FIsHori; }

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    void mousePressEvent(QMouseEvent *E) override;
    void mouseMoveEvent(QMouseEvent *E) override;
    void mouseReleaseEvent(QMouseEvent *E) override;

private:
    TZorvPageWorkContainer *FContainer;
    bool FIsHori;
    bool FHovered = false;
    bool FIsPending = false;
    bool FIsDragging = false;
    QPointF FDownPos;
};

/**
 * Darkens the work area around the group being edited in place, leaving a hole over
 * the group's content; presses go through it to the canvas.
 */
class TZorvEditGroupMaskLayer : public QWidget
{
    Q_OBJECT
public:
    explicit TZorvEditGroupMaskLayer(QWidget *AParent);
    /** The hole, in the layer's coordinates; empty draws no mask at all. */
    QRectF HollowRect() const { return FHollowRect; }
    void SetHollowRect(const QRectF &AValue);
    QRectF MaskRect() const { return FMaskRect; }
    void SetMaskRect(const QRectF &AValue);
    QColor MaskColor() const { return FMaskColor; }
    void SetMaskColor(const QColor &AValue);
    double MaskAlpha() const { return FMaskAlpha; }
    void SetMaskAlpha(double AValue);
    double ScaleValue() const { return FScaleValue; }
    void SetScaleValue(double AValue) { FScaleValue = AValue; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QRectF FHollowRect;
    QRectF FMaskRect;
    QColor FMaskColor = QColor::fromRgba(0xFF000000);
    double FMaskAlpha = 0.08;
    double FScaleValue = 1.0;
};

class TZorvPageWorker;

/**
 * The half-transparent black sheet laid over the main window while the page worker is
 * in its link-setting state. It keeps ordinary hit testing, so presses reach only what
 * is placed inside it.
 */
class TLinkSetMask : public QWidget
{
    Q_OBJECT
public:
    explicit TLinkSetMask(QWidget *AParent);
    TZorvPageWorker *PageWorker() const;
    void SetPageWorker(TZorvPageWorker *AWorker);

protected:
    void paintEvent(QPaintEvent *) override;
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    QPointer<TZorvPageWorker> FPageWorker;
};

/** Puts AWorker into its link-setting state: lays its link-set mask, made once, over the
 *  worker's window, sized to the window's client area. Later calls return the same mask. */
TLinkSetMask *EnterLinkSetState(TZorvPageWorker *AWorker);

/** A guide line of the work area: Value in page pixels, the page content's own coordinates. */
struct TWorkGuideLine
{
    bool IsHori = false;   ///< dragged from the horizontal ruler: a vertical line at an X position
    bool IsLocked = false; ///< the user's lock, stored with the page
    float Value = 0;
};

/**
 * The work area: rulers with their corner, the guide-line buttons, the page
 * worker (its own scroll area: the view's bars, the view's transform as zoom)
 * and the overlay that draws the guide lines and the available-area outline.
 */
class TZorvPageWorkContainer : public QWidget
{
    Q_OBJECT
public:
    explicit TZorvPageWorkContainer(QWidget *AParent = nullptr);
    ~TZorvPageWorkContainer() override;

    void SetWorker(TZorvPageWorker *AWorker);
    TZorvPageWorker *Worker() const { return FWorker.data(); }
    /** The view's zoom (1 = 100 %); 1 without a worker. */
    double Zoom() const;

    // --- scrolling (page units) ------------------------------------------------
    bool HasHoriScroll() const;
    bool HasVertScroll() const;
    QPointF PosValue() const;
    /** A value beyond its bar's end (or with no bar) becomes 0. */
    void SetPosValue(const QPointF &AValue);
    /** Each visible bar moves back by D; a hidden bar keeps its value. */
    void ScrollBy(double DX, double DY);
    /** Each visible bar goes to the value, kept within the page. */
    void ScrollTo(double X, double Y);
    /** The wheel: Ctrl zooms one step (around AViewPos, the mouse on the view, when given),
     *  Shift scrolls across, otherwise down; 60 page units a notch. */
    void DoMouseWheel(Qt::KeyboardModifiers AModifiers, int AWheelDelta, std::optional<QPoint> AViewPos = {});
    /** Runs a zoom step (+1 in, -1 out) instead of the worker's ZoomIn / ZoomOut when assigned. */
    std::function<void(int ADirection)> OnZoomStep;

    // --- rulers -------------------------------------------------------------------
    bool IsShowRuler() const { return FIsShowRuler; }
    void SetIsShowRuler(bool AValue);
    TZorvRulerMode RulerMode() const { return FRulerMode; }
    void SetRulerMode(TZorvRulerMode AMode);
    TZorvRuler *HoriRuler() const { return FHoriRuler; }
    TZorvRuler *VertRuler() const { return FVertRuler; }
    TGuideLineDefaultButton *DefaultButton(bool AIsHori) const { return AIsHori ? FDefaultHori : FDefaultVert; }
    /** The page content's top-left in a ruler's pixels (X on the horizontal one, Y on the vertical). */
    double RulerOrigin(bool AIsHori) const;
    double PageToRuler(bool AIsHori, double AValue) const;
    double RulerToPage(bool AIsHori, double AValue) const;
    QColor RulerEdgeColor() const { return FRulerEdgeColor; }
    void SetRulerEdgeColor(const QColor &AColor);

    // --- guide lines ------------------------------------------------------------
    const std::vector<TWorkGuideLine> &GuideLines() const { return FGuideLines; }
    /** What the page stores and snapping reads: one entry per line, values in page pixels. */
    QList<TGuideLineValue> GuideLineValueList() const;
    void LoadGuideLines(const QList<TGuideLineValue> &AList);
    int AddGuideLine(const TGuideLineValue &AValue, bool AutoShow);
    int CurrentGuideLine() const { return FCurrent; }
    void SetCurrentGuideLine(int AIndex) { FCurrent = AIndex; }
    void DeleteGuideLine();
    void LockGuideLine();
    void DeleteAllGuideLines();
    void Close() { DeleteAllGuideLines(); }
    bool IsShowGuideLines() const { return FIsShowGuideLines; }
    void SetIsShowGuideLines(bool AValue);
    QColor GuideLineColor() const { return FGuideLineColor; }
    void SetGuideLineColor(const QColor &AColor);
    /** The team lock of the page: no guide line moves and none is made while set;
     *  the users' own locks are kept. */
    bool IsPageLocked() const { return FIsPageLocked; }
    /** The index of the guide line whose button covers the ruler point, or -1. */
    int GuideLineButtonAt(bool AIsHori, const QPointF &ARulerPoint) const;
    /** The index of the guide line within 2.5 px of a viewport point, or -1. */
    int GuideLineAt(const QPointF &AViewportPoint) const;

    /** Drag of a guide line: begins at the given ruler coordinate, then follows it. */
    void BeginGuideLineDrag(int AIndex, double ARulerValue);
    void DragGuideLineTo(double ARulerValue);
    void EndGuideLineDrag();
    bool IsDraggingGuideLine() const { return FDragIndex >= 0; }
    QLabel *ValueShower() const { return FValueShower; }

    std::function<void(TZorvPageWorkContainer *Sender, int AIndex, float AValue)> OnGuideLineValueChanged;
    std::function<void(TZorvPageWorkContainer *Sender, bool AValue)> OnIsShowGuideLineChanged;
    std::function<void(TZorvPageWorkContainer *Sender)> OnScrollPosValueChange;

    /** The outline of the area in which components may be placed (page pixels); empty for none. */
    void SetComAvailableArea(const QRectF &AArea);
    QRectF ComAvailableArea() const { return FComAvailableArea; }
    void SetIsPreview(bool AValue);
    bool IsPreview() const { return FIsPreview; }
    /** The work area's background around the page (the preview sets its own through it). */
    QColor BackgroundColor() const { return FBackgroundColor; }
    void SetBackgroundColor(const QColor &AColor);

    TZorvEditGroupMaskLayer *EditGroupMask() const { return FEditGroupMask; }
    /** Shows the mask around the edited group, or hides it when no group is edited. */
    void RefreshEditGroupMask();

    /** Repaints rulers and guide lines after a scroll, zoom or page-size change. */
    void UpdateRulersAndGuideLines();

    // --- the page in the view (UZorvWorkAreaPage.cpp) -------------------------------------
    /** The page-size grip, shown while a press on the device frame's resize zone is dragged. */
    TZorvPageSizeGrip *PageSizeGrip() const { return FPageSizeGrip; }
    /** The layer over the page of a team project that may not be edited. */
    TZorvPageWorkerLockLayer *LockLayer() const { return FLockLayer; }
    /** Locks the page (the layer takes every click) or unlocks it; AIsCanUnlock: nobody holds its lock. */
    void SetPageLockState(bool AIsLocked, bool AIsCanUnlock);
    /** Hand panning (the worker's dragging mode, Space): a left drag moves the view, across
     *  only for pages of free width. Not switched on while the page fits the view. */
    bool IsHandPanning() const;
    void SetIsHandPanning(bool AValue);
    /** The page's device-frame rectangle (or the page's own without a frame), in scene coordinates. */
    QRectF PageShellSceneRect() const;
    // --- the scroll-view controller (UZorvWorkAreaScrollView.cpp) --------------------------
    /** Scroll bars and size buttons around a scroll view whose content is edited in place. */
    TScrollViewController *ScrollViewController() const { return FScrollViewController; }
    /** Places the controller over the edited scroll-view content, hides it for other groups. */
    void RefreshScrollViewController();
    void HideScrollViewController();
    /** The controller's events: scrolling moves the content, the size buttons size it. */
    void DoScrollViewControllerScroll(float NewHValue, float NewVValue);
    void DoScrollViewControllerScrollBefore(float NewHValue, float NewVValue);
    void DoScrollViewControllerChangeSize(const QSizeF &AValue);
    /** Re-places the visible overlays after the view was scrolled, zoomed or resized. */
    void ResetChildLayout();
    /** "Click here to edit." on the lock layer: the main window asks for the page's lock. */
    std::function<void(TZorvPageWorkContainer *Sender)> OnChangeLock;

protected:
    bool eventFilter(QObject *AObject, QEvent *AEvent) override;
    void resizeEvent(QResizeEvent *E) override;

private:
    friend class TZorvGuideLineOverlay;
    void LayoutChildren();
    void RemoveGuideLine(int AIndex);
    void UpdateValueShower();
    bool IsInsideArea(const TWorkGuideLine &ALine) const;
    void CreatePageLayers();
    void LayoutPageLayers();
    /** Grip, hand panning and double click beside the page; true when the event was taken. */
    bool FilterPageInput(QEvent *AEvent);
    void TrackGripCtrl(class QKeyEvent *AEvent);
    /** The resize cursor over the device frame's grips, or the default one. */
    void UpdatePageHotGrip(const QPointF &AViewportPoint);

    QPointer<TZorvPageWorker> FWorker;
    TZorvRuler *FHoriRuler = nullptr;
    TZorvRuler *FVertRuler = nullptr;
    QWidget *FCorner = nullptr;
    TGuideLineDefaultButton *FDefaultHori = nullptr;
    TGuideLineDefaultButton *FDefaultVert = nullptr;
    TZorvGuideLineOverlay *FOverlay = nullptr;
    TZorvEditGroupMaskLayer *FEditGroupMask = nullptr;
    QLabel *FValueShower = nullptr;
    std::vector<TWorkGuideLine> FGuideLines;
    int FCurrent = -1;
    int FDragIndex = -1;
    double FDragStartRuler = 0;
    float FDragStartValue = 0;
    bool FIsShowRuler = false;
    bool FIsShowGuideLines = false;
    bool FIsPageLocked = false;
    bool FIsPreview = false;
    TZorvRulerMode FRulerMode = rmPixel;
    QColor FGuideLineColor = QColor::fromRgba(0xFF41C7D6);
    QColor FRulerEdgeColor = QColor::fromRgba(0xFFB9B9B9);
    QRectF FComAvailableArea;
    QColor FBackgroundColor = QColor::fromRgba(0xFFE6E6E6);
    TMessageSubscription FLockSubscription;
    TZorvPageSizeGrip *FPageSizeGrip = nullptr;
    TZorvPageWorkerLockLayer *FLockLayer = nullptr;
    TScrollViewController *FScrollViewController = nullptr;
    QPointF FScrollViewControllerBeforeValue;
    bool FIsRefreshingScrollView = false;
    bool FIsPanPressed = false;
    QPointF FPanOrigin;
    QPointF FPanBase;
    QMetaObject::Connection FHConn, FVConn, FRangeH, FRangeV, FSceneConn, FChainConn;
};

class TZorvPage;

/**
 * Shows APage in the work area: loads it into the container's worker, then
 * its guide lines, and shows rulers and guide lines as the options say.
 * False (nothing shown) when the page cannot be loaded.
 */
bool ZvShowPageInWorkArea(TZorvPageWorkContainer *AContainer, TZorvPage *APage);
/** Writes the container's guide lines into APage's document and marks it modified. */
void ZvStoreGuideLines(TZorvPageWorkContainer *AContainer, TZorvPage *APage);
/** Keeps the guide lines of the page shown in the container in that page: every
 *  release of a guide line stores them (the page is then modified) and the
 *  editor options take the lines' shown state. ZvShowPageInWorkArea stores them
 *  before it leaves a page. Takes the container's OnGuideLineValueChanged. */
void ZvKeepGuideLinesInPages(TZorvPageWorkContainer *AContainer);
/** Before the project is saved: the shown page's components and guide lines are
 *  written into its page document (group editing ended first when the project
 *  closes), so that the save takes them. */
void ZvWriteShownPageBeforeSave(TZorvPageWorkContainer *AContainer, bool AClosingProject);
/** Before a backup: what the canvas holds and its page's document does not (components,
 *  guide lines, a master instance edited in place) goes into the document, as a save
 *  would take it, while the user goes on where he is: no group edit ends and nothing is
 *  marked saved. Nothing while a page is loaded or played. */
void ZvWriteShownPageForBackup(TZorvPageWorkContainer *AContainer);
