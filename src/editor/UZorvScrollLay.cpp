/*
 * Scrolls one content item under a transparent layer from wheel turns, drags and desktop bars, and
 * paints either the corner between the bars or thin fading indicators. Each layer hooks press,
 * release and wheel for itself, while one hub per manager hooks mouse moves, finds the focus
 * layer, stores it in the layers and then gives them their drag step. The wheel handler uses the
 * focus left by the last move, so a move has to come before a wheel turn can scroll. Wheel and
 * drag both end in ScrollBy, which clamps the position, moves the content item and passes the
 * value to the position setters.
 */
#include "UZorvScrollLay.h"

#include "UZorvPageWorker.h"
#include "UZorvWorkArea.h"

#include <components/UZorvComBase.h>
#include <components/UZorvGroup.h>
#include <controls/URootUI.h>

#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace {

constexpr float kBarSize = 16;
constexpr float kIndicator = 6;
// Milliseconds between fade ticks. FadeTick divides the fade's length by it too, so another value
// changes how smooth the fade is, not how long it takes.
constexpr int kFadeInterval = 20;

// Scales the color's own alpha instead of replacing it: alpha 0x80 drawn at 0.5 ends near 0.25.
// The clamp is needed because the alpha setters take any number.
QColor WithAlpha(quint32 AColor, float AAlpha)
{
    QColor c = QColor::fromRgba(AColor);
    c.setAlphaF(std::clamp(AAlpha, 0.0f, 1.0f) * c.alphaF());
    return c;
}

// Counts for all hubs together; FindFocus raises it once per call and nothing sets it back.
int FocusLookups = 0;

} // namespace

float ScrollLayWheelStep(double AScale, int AWheelDelta)
{
    const double S = AWheelDelta < 0 ? 1 : -1;
    // Truncation goes towards zero, so both directions get the same step: a scale of 1.75 gives 50
    // or -50, where rounding down would give 50 and -100.
    return float(50 * std::trunc(AScale * S));
}

/**
 * The layers of one input manager. One mouse-move hook serves them all: it
 * finds the focus layer once and hands it to every layer before each one
 * takes its drag step (a walk per layer per move would cost as many walks as
 * there are layers on the page).
 */
class TScrollLayHub
{
public:
    // Returns the manager's hub and creates it on first use. The constructor hooks mouse moves at
    // once, and only Remove takes that hook off again, so a caller is expected to add a layer.
    static TScrollLayHub &For(TFormUIManager *AManager)
    {
        // A reference to the map's own slot: operator[] inserts an empty pointer for a new
        // manager, and the reset below fills it in place.
        std::unique_ptr<TScrollLayHub> &hub = Hubs()[AManager];
        if (!hub)
            hub.reset(new TScrollLayHub(AManager));
        return *hub;
    }
    // Takes a dying layer out of its hub and clears it from the focus pointers of the remaining
    // layers, which would otherwise hold the address of a destroyed object. The hub goes with its
    // last layer.
    static void Remove(TScrollLay *ALayer)
    {
        auto it = Hubs().find(ALayer->FManager);
        if (it == Hubs().end())
            return;
        TScrollLayHub &hub = *it->second;
        hub.FLayers.removeAll(ALayer);
        for (TScrollLay *l : std::as_const(hub.FLayers))
            if (l->FFocusScrollLayer == ALayer)
                l->FFocusScrollLayer = nullptr;
        if (hub.FLayers.isEmpty()) {
            // Unhooked before the erase, because erasing destroys the hub whose address the hook's
            // lambda holds. Object and name must equal those given to MakeHook in the constructor.
            hub.FManager->UnHookMouseMove(THookKey{&hub, QByteArray("ScrollLayFocus")});
            Hubs().erase(it);
        }
    }
    void Add(TScrollLay *ALayer) { FLayers.append(ALayer); }

private:
    explicit TScrollLayHub(TFormUIManager *AManager) : FManager(AManager)
    {
        FManager->HookMouseMove(MakeHook<TMouseMoveHookEvent>(this, "ScrollLayFocus",
                                                              [this](QObject *, TShiftState, float X, float Y) {
                                                                  OnMove(X, Y);
                                                              }));
    }
    static std::map<TFormUIManager *, std::unique_ptr<TScrollLayHub>> &Hubs()
    {
        // Keyed by manager, so layers of different managers never share a focus layer.
        static std::map<TFormUIManager *, std::unique_ptr<TScrollLayHub>> hubs;
        return hubs;
    }

    // Works in two passes, so that a scroll callback run by a drag step already finds the new
    // focus in every live layer, not only in those earlier in the list.
    void OnMove(float X, float Y)
    {
        // While this holds, the layers keep the focus of the last move and no drag step is taken.
        if (FManager->StopScrollWhenDrag())
            return;
        TScrollLay *focus = FindFocus(QPointF(X, Y));
        // A copy, because drag steps run the owners' scroll callbacks, which may create or destroy
        // layers and so change FLayers. The contains test below skips a layer that has gone in the
        // meantime.
        const QList<TScrollLay *> layers = FLayers;
        for (TScrollLay *l : layers)
            if (!l->FIsReleasing)
                l->FFocusScrollLayer = focus;
        for (TScrollLay *l : layers)
            if (FLayers.contains(l) && !l->FIsReleasing)
                l->OnDragMove(X, Y);
    }

    /** The innermost layer under the window point that can scroll; null for none. */
    TScrollLay *FindFocus(const QPointF &AWindowPoint) const
    {
        ++FocusLookups;
        // Layers of one scene give the same first view, so duplicates are dropped and each view is
        // searched once.
        QList<QGraphicsView *> views;
        for (TScrollLay *l : FLayers)
            if (QGraphicsView *v = l->View(); v && !views.contains(v))
                views << v;
        for (QGraphicsView *v : std::as_const(views)) {
            // Checked against the viewport first: a point outside it could still map to scene
            // items that are scrolled out of sight.
            const QPointF inView = MapWorkPoint(v, AWindowPoint, TZorvCoordSpace::Window, TZorvCoordSpace::Viewport);
            if (!QRectF(v->viewport()->rect()).contains(inView))
                continue;
            const QPointF inScene = MapWorkPoint(v, AWindowPoint, TZorvCoordSpace::Window, TZorvCoordSpace::Scene);
            // Topmost items come first. The scene needs the view's transform to hit items that
            // ignore transformations.
            for (QGraphicsItem *item : v->scene()->items(inScene, Qt::IntersectsItemShape, Qt::DescendingOrder,
                                                         v->transform())) {
                if (!item->isVisible())
                    continue;
                // Items that are not components, the layers and their bar proxies among them, are
                // passed over. The first component found decides alone: if no layer lies on its
                // parent chain, components below it are not tried.
                if (auto *com = qobject_cast<TZorvComponent *>(item->toGraphicsObject()))
                    return WalkUp(com);
            }
        }
        return nullptr;
    }

    // Climbs from the hit component to its parents and returns the first layer that can scroll, so
    // an inner view whose content fits leaves the scrolling to the one around it. A root group
    // ends the climb without a layer.
    TScrollLay *WalkUp(QGraphicsItem *AItem) const
    {
        for (QGraphicsItem *it = AItem; it; it = it->parentItem()) {
            QGraphicsObject *o = it->toGraphicsObject();
            if (qobject_cast<TZorvRootGroup *>(o))
                return nullptr;
            if (auto *owner = dynamic_cast<IScrollLayOwner *>(o)) {
                TScrollLay *l = owner->ScrollLay();
                // The contains test passes over layers that belong to another manager.
                if (l && FLayers.contains(l) && !l->FIsReleasing && l->Accepts())
                    return l;
            }
        }
        return nullptr;
    }

    TFormUIManager *FManager;
    QList<TScrollLay *> FLayers;
};

int ScrollLayFocusLookupCount()
{
    return FocusLookups;
}

// ---- the layer -------------------------------------------------------------------------------

TScrollLay::TScrollLay(QGraphicsItem *AOwner, TFormUIManager *AManager)
    : QGraphicsObject(AOwner), FManager(AManager ? AManager : RootUI().Manager())
{
    // Input comes through the hooks; the layer itself lets the mouse through to the content.
    setAcceptedMouseButtons(Qt::NoButton);
    setAcceptHoverEvents(false);
    // Puts the layer above the owner's other children with lower Z values, so bars and indicators
    // are painted over the content.
    setZValue(1e6);
    if (AOwner)
        FViewportSize = AOwner->boundingRect().size();
    // Each hook is known by this layer and a name. The destructor removes it by the same pair, so
    // a name changed here must change there too, or a lambda with a dangling this would stay
    // hooked.
    FManager->HookMouseDown(MakeHook<TMouseHookEvent>(this, "ScrollLayDown",
                                                      [this](QObject *, TMouseButton, TShiftState, float X, float Y) {
                                                          OnMouseDown(X, Y);
                                                      }));
    FManager->HookMouseUp(MakeHook<TMouseHookEvent>(this, "ScrollLayUp",
                                                    [this](QObject *, TMouseButton, TShiftState, float, float) {
                                                        OnMouseUp();
                                                    }));
    FManager->HookMouseWheel(MakeHook<TMouseWheelHookEvent>(this, "ScrollLayWheel",
                                                            [this](QObject *, TShiftState, int Delta, bool &) {
                                                                OnMouseWheel(Delta);
                                                            }));
    TScrollLayHub::For(FManager).Add(this);
}

TScrollLay::~TScrollLay()
{
    // Set before anything is taken apart, so the press and wheel handlers and the hub's passes
    // skip this layer from here on.
    FIsReleasing = true;
    FManager->UnHookMouseDown(THookKey{this, QByteArray("ScrollLayDown")});
    FManager->UnHookMouseUp(THookKey{this, QByteArray("ScrollLayUp")});
    FManager->UnHookMouseWheel(THookKey{this, QByteArray("ScrollLayWheel")});
    TScrollLayHub::Remove(this);
    // This layer may have claimed the wheel, and after unhooking it gets no event in which to give
    // it back.
    FManager->SetStopMainMouseWheel(false);
    FFocusScrollLayer = nullptr;
}

QRectF TScrollLay::boundingRect() const
{
    return QRectF(QPointF(0, 0), FViewportSize);
}

QGraphicsView *TScrollLay::View() const
{
    // Null while the layer is in no scene or the scene has no view; FindFocus and OnMouseWheel
    // test for that.
    return scene() && !scene()->views().isEmpty() ? scene()->views().first() : nullptr;
}

QRectF TScrollLay::WindowRect() const
{
    return MapWorkRect(View(), mapRectToScene(boundingRect()), TZorvCoordSpace::Scene, TZorvCoordSpace::Window);
}

QPointF TScrollLay::ToLocal(const QPointF &AWindowPoint) const
{
    return mapFromScene(MapWorkPoint(View(), AWindowPoint, TZorvCoordSpace::Window, TZorvCoordSpace::Scene));
}

// Decides whether WalkUp may stop at this layer. Content of exactly the viewport's size does not
// count as overflowing, so the search goes on to the parents.
bool TScrollLay::Accepts() const
{
    return (FMaxValue.width() > FViewportSize.width() || FMaxValue.height() > FViewportSize.height()) &&
           (FCanVertScroll || FCanHoriScroll);
}

// ---- look and bars ------------------------------------------------------------------------------

void TScrollLay::SetIsMobilePlatform(bool AValue)
{
    FIsMobilePlatform = AValue;
    // Until this is set, a desktop layer paints nothing, not even the corner square.
    FLookChosen = true;
    // The bars are built on the first switch to desktop and kept from then on; a later switch to
    // mobile only hides them, through UpdateBars.
    if (!AValue) {
        if (!FVScrollBar) {
            FVScrollBar = new QScrollBar(Qt::Vertical);
            FVProxy = new QGraphicsProxyWidget(this);
            // The proxy takes over the bar and is itself a child of the layer, so neither needs
            // deleting in the destructor.
            FVProxy->setWidget(FVScrollBar);
            // Runs when the user moves the bar and also when SetVPosition changes its value. It
            // writes the whole-pixel value back to FVPosition, moves the content and tells the
            // owner.
            QObject::connect(FVScrollBar, &QScrollBar::valueChanged, this, [this](int AValue) {
                FVPosition = float(AValue);
                if (FViewport)
                    FViewport->setY(-AValue);
                if (FOnVerScroll)
                    FOnVerScroll(this);
            });
        }
        if (!FHScrollBar) {
            FHScrollBar = new QScrollBar(Qt::Horizontal);
            FHProxy = new QGraphicsProxyWidget(this);
            FHProxy->setWidget(FHScrollBar);
            QObject::connect(FHScrollBar, &QScrollBar::valueChanged, this, [this](int AValue) {
                FHPosition = float(AValue);
                if (FViewport)
                    FViewport->setX(-AValue);
                if (FOnHorScroll)
                    FOnHorScroll(this);
            });
        }
    }
    UpdateBars();
    RefreshLayer();
}

void TScrollLay::UpdateBars()
{
    // Both bars are created together, so a layer that has only been mobile has nothing to lay out.
    if (!FVScrollBar || !FHScrollBar)
        return;
    const float W = float(FViewportSize.width()), H = float(FViewportSize.height());
    const bool vVisible = !FIsMobilePlatform && FCanVertScroll && H < FVerMax && FShowScrollBars;
    const bool hVisible = !FIsMobilePlatform && FCanHoriScroll && W < FHorMax && FShowScrollBars;
    // The bars' own ranges: a value goes from 0 to the maximum less the viewport.
    const QSignalBlocker bv(FVScrollBar), bh(FHScrollBar);
    // Content 500 high in a viewport of 200 gives a range of 0 to 300 and a page step of 200.
    // Content that fits gives 0 to 0.
    FVScrollBar->setRange(0, std::max(0, int(std::nearbyint(FVerMax - H))));
    FVScrollBar->setPageStep(std::max(1, int(std::nearbyint(H))));
    FVScrollBar->setValue(int(std::nearbyint(FVPosition)));
    FHScrollBar->setRange(0, std::max(0, int(std::nearbyint(FHorMax - W))));
    FHScrollBar->setPageStep(std::max(1, int(std::nearbyint(W))));
    FHScrollBar->setValue(int(std::nearbyint(FHPosition)));
    // Both visible: each stops short of the corner square, which the layer paints.
    const float corner = vVisible && hVisible ? kBarSize : 0;
    FVProxy->setVisible(vVisible);
    FHProxy->setVisible(hVisible);
    // In a viewport of 300 by 200 with both bars shown, the vertical one sits at x 284 and is 184
    // high. The lower limit of 0 keeps the height from going negative in a tiny viewport.
    if (vVisible)
        FVProxy->setGeometry(QRectF(W - kBarSize, 0, kBarSize, std::max(0.0f, H - corner)));
    if (hVisible)
        FHProxy->setGeometry(QRectF(0, H - kBarSize, std::max(0.0f, W - corner), kBarSize));
}

// Tells a press on a bar from one on the content, so that dragging a bar does not drag the content
// as well. Proxy geometry is in the layer's coordinates, hence the conversion first.
bool TScrollLay::IsOnVisibleBar(const QPointF &AWindowPoint) const
{
    const QPointF p = ToLocal(AWindowPoint);
    for (QGraphicsProxyWidget *proxy : {FVProxy, FHProxy})
        if (proxy && proxy->isVisible() && proxy->geometry().contains(p))
            return true;
    return false;
}

void TScrollLay::RefreshLayer()
{
    update();
    if (!FIsMobilePlatform)
        UpdateBars();
}

// ---- values --------------------------------------------------------------------------------------

void TScrollLay::SetMaxValue(const QSizeF &AValue)
{
    // The size is held twice: Accepts reads FMaxValue, while bars, scrolling and painting read the
    // two floats, so they have to change together.
    FMaxValue = AValue;
    FVerMax = float(AValue.height());
    FHorMax = float(AValue.width());
    RefreshLayer();
}

void TScrollLay::SetViewportSize(const QSizeF &AValue)
{
    // Qt needs this call before the bounding rectangle changes, and boundingRect is made from
    // FViewportSize; without it the scene would go on using the old area.
    prepareGeometryChange();
    FViewportSize = AValue;
    UpdateBars();
    update();
}

void TScrollLay::SetCanHoriScroll(bool AValue)
{
    FCanHoriScroll = AValue;
    UpdateBars();
}

void TScrollLay::SetCanVertScroll(bool AValue)
{
    FCanVertScroll = AValue;
    UpdateBars();
}

void TScrollLay::SetShowScrollBars(bool AValue)
{
    // Indicators disappear at once here instead of finishing a fade that is under way.
    if (!AValue) {
        FIndicatorAlpha = 0;
        if (FFadeTimer)
            FFadeTimer->stop();
    }
    FShowScrollBars = AValue;
    RefreshLayer();
}

float TScrollLay::GetHPosition() const
{
    // Once a bar exists its value is the answer, a whole number within the bar's range; before
    // that it is the stored float as it was set.
    return FHScrollBar ? float(FHScrollBar->value()) : FHPosition;
}

float TScrollLay::GetVPosition() const
{
    return FVScrollBar ? float(FVScrollBar->value()) : FVPosition;
}

void TScrollLay::SetHPosition(float AValue)
{
    if (AValue == FHPosition)
        return;
    FHPosition = AValue;
    // With a bar, its valueChanged handler moves the content and calls the owner. Without one the
    // owner is called from here, but the content item stays put: ScrollBy and ScrollTo move it
    // themselves.
    if (FHScrollBar)
        FHScrollBar->setValue(int(std::nearbyint(AValue)));
    else if (FOnHorScroll)
        FOnHorScroll(this);
    RefreshLayer();
}

void TScrollLay::SetVPosition(float AValue)
{
    if (AValue == FVPosition)
        return;
    FVPosition = AValue;
    // Setting 40.6 moves the bar to 41 if its range allows, and the bar's handler then stores 41
    // in FVPosition.
    if (FVScrollBar)
        FVScrollBar->setValue(int(std::nearbyint(AValue)));
    else if (FOnVerScroll)
        FOnVerScroll(this);
    RefreshLayer();
}

void TScrollLay::ScrollBy(float DX, float DY)
{
    if (FIsLocked)
        return;
    const bool wasShowing = FIndicatorAlpha > 0;
    // PaintIndicators draws only directions whose flag is set. While indicators are still fading
    // both flags stay up, so a step in one direction does not make the other's indicator vanish
    // halfway.
    FHoriValueIsChange = FVertValueIsChange = wasShowing;
    bool changed = false;
    const float W = float(FViewportSize.width()), H = float(FViewportSize.height());
    if (FHorMax > W && FCanHoriScroll) {
        const float old = GetHPosition();
        const float pos = std::min(std::max(0.0f, old + DX), FHorMax - W);
        changed = pos != old;
        FHoriValueIsChange = changed || wasShowing;
        if (FViewport)
            FViewport->setX(-std::nearbyint(pos));
        SetHPosition(pos);
    }
    if (FVerMax > H && FCanVertScroll) {
        const float old = GetVPosition();
        // With content 500 high, a viewport of 200 and an old position of 280, a step of 50 ends
        // at 300, not 330. Another step down leaves it at 300 and counts as no change.
        const float pos = std::max(0.0f, std::min(old + DY, FVerMax - H));
        changed = changed || pos != old;
        FVertValueIsChange = wasShowing || pos != old;
        if (FViewport)
            FViewport->setY(-std::nearbyint(pos));
        SetVPosition(pos);
    }
    // Pushing against an end moves nothing and so does not bring the indicators back.
    if (FIsMobilePlatform && changed)
        ShowIndicators();
}

void TScrollLay::ScrollTo(float X, float Y)
{
    if (FIsLocked)
        return;
    // Kept inside the view, as ScrollBy keeps it: content never scrolls past its end.
    X = std::clamp(X, 0.0f, std::max(0.0f, FHorMax - float(FViewportSize.width())));
    Y = std::clamp(Y, 0.0f, std::max(0.0f, FVerMax - float(FViewportSize.height())));
    // Unlike in ScrollBy, both flags start false, so only a direction that really moves gets its
    // indicator.
    FHoriValueIsChange = FVertValueIsChange = false;
    if (FCanHoriScroll) {
        // Compared before the setter runs; afterwards the getter would already return the new
        // position.
        FHoriValueIsChange = X != GetHPosition();
        SetHPosition(X);
    }
    if (FCanVertScroll) {
        FVertValueIsChange = Y != GetVPosition();
        SetVPosition(Y);
    }
    if (FViewport) {
        if (FCanHoriScroll)
            FViewport->setX(-X);
        if (FCanVertScroll)
            FViewport->setY(-Y);
    }
    if (FIsMobilePlatform && (FHoriValueIsChange || FVertValueIsChange))
        ShowIndicators();
}

void TScrollLay::SetMobileOS(TShellOS AValue)
{
    FMobileOS = AValue;
    RefreshLayer();
}

void TScrollLay::SetPreviewAppOS(TShellOS AValue)
{
    FPreviewAppOS = AValue;
    RefreshLayer();
}

void TScrollLay::SetTrackMode(TMobileScrollTrackMode AValue)
{
    FTrackMode = AValue;
    RefreshLayer();
}

void TScrollLay::SetTrackColor(quint32 AValue)
{
    FTrackColor = AValue;
    RefreshLayer();
}

void TScrollLay::SetTrackAlpha(float AValue)
{
    FTrackAlpha = AValue;
    RefreshLayer();
}

void TScrollLay::SetIndicatorColor(quint32 AValue)
{
    FIndicatorColor = AValue;
    RefreshLayer();
}

void TScrollLay::SetIndicatorAlpha(float AValue)
{
    FIndicatorAlpha = AValue;
    RefreshLayer();
}

void TScrollLay::SetIsAppScroll(bool AValue)
{
    FIsAppScroll = AValue;
    if (AValue)
        FManager->HookMouseWheel(MakeHook<TMouseWheelHookEvent>(this, "ScrollLayWheel",
                                                                [this](QObject *, TShiftState, int Delta, bool &) {
                                                                    OnMouseWheel(Delta);
                                                                }));
}

// ---- mobile indicators ------------------------------------------------------------------------

void TScrollLay::ShowIndicators()
{
    // Either direction overflowing shows them: a view that only scrolls sideways has indicators too.
    const bool overflows = FViewportSize.height() < FVerMax || FViewportSize.width() < FHorMax;
    // A duration of 0 turns the indicators off and also keeps the timer from starting a FadeTick
    // that would divide by zero.
    if (!overflows || FAniDuration == 0)
        return;
    if (!FShowScrollBars) {
        FTrackAlpha = FIndicatorAlpha = 0;
    } else {
        // Each scroll step puts the alphas back to the start value, so the indicators begin to
        // fade only when scrolling pauses.
        FTrackAlpha = FIndicatorAlpha = FStartAlpha;
        if (FAutoHide) {
            // Made on first need and owned by the layer. Starting a timer that already runs just
            // begins its interval again.
            if (!FFadeTimer) {
                FFadeTimer = new QTimer(this);
                FFadeTimer->setInterval(kFadeInterval);
                QObject::connect(FFadeTimer, &QTimer::timeout, this, [this] { FadeTick(); });
            }
            FFadeTimer->start();
        }
    }
    RefreshLayer();
}

void TScrollLay::FadeTick()
{
    // With the default values this is 1000 / 20 = 50 ticks of 0.3 / 50 = 0.006 each.
    const float step = FStartAlpha / (FAniDuration / kFadeInterval);
    FTrackAlpha -= step;
    FIndicatorAlpha -= step;
    // Repeated float subtraction need not land exactly on 0, so a tiny rest counts as finished.
    // The indicator's alpha alone decides, and the track is set to 0 along with it.
    if (FIndicatorAlpha <= 1e-6f) {
        FTrackAlpha = FIndicatorAlpha = 0;
        FFadeTimer->stop();
    }
    RefreshLayer();
}

void TScrollLay::paint(QPainter *APainter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const float W = float(FViewportSize.width()), H = float(FViewportSize.height());
    if (FIsMobilePlatform) {
        PaintIndicators(APainter);
        return;
    }
    if (!FLookChosen || H == 0 || FVerMax == 0)
        return;
    // A single visible bar runs the full length and lies over this square, as children are painted
    // above their parent. The square therefore shows when both bars stop short of it.
    if ((FVProxy && FVProxy->isVisible()) || (FHProxy && FHProxy->isVisible()))
        APainter->fillRect(QRectF(W - kBarSize, H - kBarSize, kBarSize, kBarSize), QColor::fromRgba(FTrackColor));
}

void TScrollLay::PaintIndicators(QPainter *APainter) const
{
    const float W = float(FViewportSize.width()), H = float(FViewportSize.height());
    // These four values are divisors in the ratios below, so a zero in any of them ends the
    // painting here.
    if (FVerMax == 0 || H == 0 || FHorMax == 0 || W == 0)
        return;
    const qreal radius = FPreviewAppOS == SoIOS ? kIndicator / 2 : 0;
    APainter->save();
    APainter->setRenderHint(QPainter::Antialiasing, radius > 0);
    APainter->setPen(Qt::NoPen);
    auto fill = [&](const QRectF &R, const QColor &C) {
        APainter->setBrush(C);
        if (radius > 0)
            APainter->drawRoundedRect(R, radius, radius);
        else
            APainter->drawRect(R);
    };
    auto track = [&](const QRectF &R, bool AVertical) {
        const QColor c = WithAlpha(FTrackColor, FTrackAlpha);
        if (FTrackMode == TMobileScrollTrackMode::StGroove)
            fill(R, c);
        else if (FTrackMode == TMobileScrollTrackMode::StLine) {
            // The line starts and ends half a pixel inside, because the default square cap adds
            // half the pen's width at each end. The pen is reset afterwards so that the thumb is
            // filled without an outline.
            APainter->setPen(QPen(c, 1));
            if (AVertical)
                APainter->drawLine(QPointF(R.center().x(), R.top() + 0.5), QPointF(R.center().x(), R.bottom() - 0.5));
            else
                APainter->drawLine(QPointF(R.left() + 0.5, R.center().y()), QPointF(R.right() - 0.5, R.center().y()));
            APainter->setPen(Qt::NoPen);
        }
    };
    const QColor thumb = WithAlpha(FIndicatorColor, FIndicatorAlpha);
    if (FCanVertScroll && FVertValueIsChange && FShowScrollBars) {
        // For content 500 high in a viewport of 200 the ratio is 2.5: the thumb is 200 / 2.5 = 80
        // long, and at the last position, 300, it starts at 120 and so ends exactly at the bottom.
        const float rv = FVerMax / H;
        const QRectF R(W - kIndicator, 0, kIndicator, H);
        track(R, true);
        fill(QRectF(R.left(), std::abs(GetVPosition() / rv), kIndicator, H / rv), thumb);
    }
    if (FCanHoriScroll && FHoriValueIsChange && FShowScrollBars) {
        const float rh = FHorMax / W;
        const QRectF R(0, H - kIndicator, W, kIndicator);
        track(R, false);
        fill(QRectF(std::abs(GetHPosition() / rh), R.top(), W / rh, kIndicator), thumb);
    }
    APainter->restore();
}

// ---- input -----------------------------------------------------------------------------------------

void TScrollLay::OnMouseDown(float X, float Y)
{
    if (FIsReleasing || !scene())
        return;
    const QPointF p(X, Y);
    // The outermost pixel on each side starts no drag. Nested layers under the point may all note
    // the press; OnDragMove lets only the focus layer act on it.
    if (WindowRect().adjusted(1, 1, -1, -1).contains(p) && !IsOnVisibleBar(p)) {
        FPress = true;
        FDownPos = ToLocal(p);
    }
}

void TScrollLay::OnMouseUp()
{
    // The hook's position and button are not looked at, so a release outside the layer ends the
    // drag too.
    FPress = false;
}

void TScrollLay::OnDragMove(float X, float Y)
{
    if (FFocusScrollLayer != this || !FPress || (FIsAppScroll && FManager->StopContentMouseWheel()))
        return;
    // In the layer's own pixels, so the content follows the mouse at any zoom.
    const QPointF p = ToLocal(QPointF(X, Y));
    // Moving the mouse up by 10 gives a DY of 10, which raises the position and shifts the content
    // up with the mouse.
    const float DY = float(FDownPos.y() - p.y());
    const float DX = FCanHoriScroll ? float(FDownPos.x() - p.x()) : 0.0f;
    if (DX != 0 || DY != 0) {
        ScrollBy(DX, DY);
        // Each step counts from the last point, not from the press, so turning back after dragging
        // past an end scrolls at once.
        FDownPos = p;
    }
}

void TScrollLay::OnMouseWheel(int WheelDelta)
{
    if (FIsLocked || FIsReleasing)
        return;
    // With no layer to scroll, the wheel is given back to the work area. A layer that merely is
    // not the focus returns below without touching the flag, which is then the focus layer's to
    // set.
    if (!FFocusScrollLayer) {
        FManager->SetStopMainMouseWheel(false);
        return;
    }
    if (FFocusScrollLayer != this)
        return;
    const QPointF p(FManager->GlobalX(), FManager->GlobalY());
    // Tested again because the focus dates from the last mouse move and the layer may have moved
    // or changed size since.
    if (scene() && WindowRect().contains(p)) {
        FManager->SetStopMainMouseWheel(true);
        // The screen's device pixel ratio stands for the window's scale.
        QGraphicsView *v = View();
        const double scale = v ? v->window()->devicePixelRatioF() : 1.0;
        // The wheel scrolls vertically only. At either end ScrollBy changes nothing, yet the work
        // area stays stopped.
        ScrollBy(0, ScrollLayWheelStep(scale, WheelDelta));
    } else
        FManager->SetStopMainMouseWheel(false);
}
