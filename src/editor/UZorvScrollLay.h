#pragma once

#include <foundation/UZorvEnums.h>

#include <QGraphicsObject>
#include <QPointer>
#include <QPointF>
#include <QSizeF>

#include <functional>

class QGraphicsProxyWidget;
class QGraphicsView;
class QScrollBar;
class QTimer;
class TFormUIManager;
class TScrollLay;

/** How the track under a mobile indicator is drawn. */
enum class TMobileScrollTrackMode { StNone, StGroove, StLine };

/** A component that scrolls its content with a scroll layer (scroll views, scroll areas). */
class IScrollLayOwner
{
public:
    virtual ~IScrollLayOwner() = default;
    virtual TScrollLay *ScrollLay() const = 0;
};

/**
 * The wheel's step of a scroll layer: 50 pixels times the window's scale
 * times the direction, the product truncated to a whole number first
 * (1.5 gives 50, 2 gives 100). Only the delta's sign counts: a turn towards
 * the user (negative) scrolls down.
 */
float ScrollLayWheelStep(double AScale, int AWheelDelta);

/** How many focus-layer lookups the layers have made since the program started (a diagnostic). */
int ScrollLayFocusLookupCount();

/**
 * A transparent layer that scrolls one content item (its viewport item) inside
 * the component it lies over, as the component shows in preview: desktop
 * scroll bars, or thin indicators that appear at 0.3 and fade out within a
 * second (mobile). It also scrolls while the mouse is dragged inside it with
 * the button held, and on the wheel. It takes no mouse itself: input reaches
 * it through the window's input hooks (TFormUIManager), so it scrolls even
 * over the components of its content.
 *
 * Of all layers on screen only the focus layer scrolls: the innermost layer
 * under the mouse that can scroll. The layers of one input manager share one
 * lookup per mouse move. While the wheel turns over the focus layer the
 * manager's StopMainMouseWheel keeps the work area from scrolling too.
 *
 * Positions, maxima and the viewport size are in the owner's pixels; position
 * (X, Y) places the viewport item at (-X, -Y). A new layer is locked (it does
 * not scroll) until its owner has set it up and unlocks it.
 */
class TScrollLay : public QGraphicsObject
{
    Q_OBJECT
public:
    using TNotifyEvent = std::function<void(TScrollLay *Sender)>;

    /** AManager: the input hooks to use (the root UI's when null). */
    explicit TScrollLay(QGraphicsItem *AOwner, TFormUIManager *AManager = nullptr);
    ~TScrollLay() override;

    QRectF boundingRect() const override;
    void paint(QPainter *APainter, const QStyleOptionGraphicsItem *AOption, QWidget *AWidget) override;

    /** Mobile: painted indicators; desktop: scroll bars 16 wide along the right and bottom edges. */
    void SetIsMobilePlatform(bool AValue);
    bool IsMobilePlatform() const { return FIsMobilePlatform; }
    /** The content size: the vertical and horizontal maxima. */
    void SetMaxValue(const QSizeF &AValue);
    QSizeF MaxValue() const { return FMaxValue; }
    void SetViewportSize(const QSizeF &AValue);
    QSizeF ViewportSize() const { return FViewportSize; }
    void SetCanHoriScroll(bool AValue);
    void SetCanVertScroll(bool AValue);
    bool CanHoriScroll() const { return FCanHoriScroll; }
    bool CanVertScroll() const { return FCanVertScroll; }
    void SetShowScrollBars(bool AValue);
    bool ShowScrollBars() const { return FShowScrollBars; }
    float GetHPosition() const;
    float GetVPosition() const;
    void SetHPosition(float AValue);
    void SetVPosition(float AValue);
    /** Moves the content by (DX, DY), kept between 0 and the maximum less the viewport. */
    void ScrollBy(float DX, float DY);
    /** Moves the content to (X, Y), kept inside the view as ScrollBy does. */
    void ScrollTo(float X, float Y);
    void SetOnHorScroll(TNotifyEvent AValue) { FOnHorScroll = std::move(AValue); }
    void SetOnVerScroll(TNotifyEvent AValue) { FOnVerScroll = std::move(AValue); }
    void SetMobileOS(TShellOS AValue);
    /** The preview's device OS: iOS indicators have rounded ends (radius 3), Android square ones. */
    void SetPreviewAppOS(TShellOS AValue);
    void SetTrackMode(TMobileScrollTrackMode AValue);
    void SetTrackColor(quint32 AValue);
    void SetTrackAlpha(float AValue);
    void SetIndicatorColor(quint32 AValue);
    void SetIndicatorAlpha(float AValue);
    float TrackAlpha() const { return FTrackAlpha; }
    float IndicatorAlpha() const { return FIndicatorAlpha; }
    void SetAutoHide(bool AValue) { FAutoHide = AValue; }
    void SetPageWorker(QObject *AValue) { FPageWorker = AValue; }
    /** True: a scroll area of the application (its drags yield to StopContentMouseWheel). */
    void SetIsAppScroll(bool AValue);

    /** The scrolled content item; the owner sets it. */
    void SetViewport(QGraphicsItem *AValue) { FViewport = AValue; }
    QGraphicsItem *Viewport() const { return FViewport; }
    bool IsLocked() const { return FIsLocked; }
    void SetIsLocked(bool AValue) { FIsLocked = AValue; }
    /** The layer that scrolls now (shared by the layers of one input manager); null for none. */
    TScrollLay *FocusScrollLayer() const { return FFocusScrollLayer; }
    QScrollBar *VScrollBar() const { return FVScrollBar; }
    QScrollBar *HScrollBar() const { return FHScrollBar; }
    /** The layer's rectangle in its window's coordinates (the first view of its scene). */
    QRectF WindowRect() const;
    /** One tick of the fade timer (every 20 ms while indicators fade). */
    void FadeTick();
    QTimer *FadeTimer() const { return FFadeTimer; }

private:
    friend class TScrollLayHub;
    void UpdateBars();
    void ShowIndicators();
    void RefreshLayer();
    bool Accepts() const;
    bool IsOnVisibleBar(const QPointF &AWindowPoint) const;
    QPointF ToLocal(const QPointF &AWindowPoint) const;
    QGraphicsView *View() const;
    void OnMouseDown(float X, float Y);
    void OnMouseUp();
    void OnDragMove(float X, float Y);
    void OnMouseWheel(int WheelDelta);
    void PaintIndicators(QPainter *APainter) const;

    TFormUIManager *FManager;
    QScrollBar *FVScrollBar = nullptr;
    QScrollBar *FHScrollBar = nullptr;
    QGraphicsProxyWidget *FVProxy = nullptr;
    QGraphicsProxyWidget *FHProxy = nullptr;
    QSizeF FViewportSize;
    bool FIsMobilePlatform = false;
    bool FLookChosen = false;
    quint32 FTrackColor = 0xFFF0F0F0;
    quint32 FIndicatorColor = 0xFF000000;
    float FTrackAlpha = 0;
    float FIndicatorAlpha = 0;
    float FVerMax = 0;
    float FVPosition = 0;
    float FHorMax = 0;
    float FHPosition = 0;
    TNotifyEvent FOnHorScroll, FOnVerScroll;
    TMobileScrollTrackMode FTrackMode = TMobileScrollTrackMode::StNone;
    TShellOS FMobileOS = SoIOS;
    TShellOS FPreviewAppOS = SoIOS;
    QTimer *FFadeTimer = nullptr;
    bool FAutoHide = true;
    bool FShowScrollBars = true;
    QSizeF FMaxValue;
    QGraphicsItem *FViewport = nullptr;
    float FAniDuration = 1000;
    float FStartAlpha = 0.3f;
    bool FPress = false;
    QPointF FDownPos;
    bool FIsAppScroll = false;
    bool FIsLocked = true;
    bool FCanVertScroll = false;
    bool FCanHoriScroll = false;
    bool FVertValueIsChange = false;
    bool FHoriValueIsChange = false;
    bool FIsReleasing = false;
    TScrollLay *FFocusScrollLayer = nullptr;
    QPointer<QObject> FPageWorker;
};
