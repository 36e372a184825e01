#pragma once

#include <document/UZorvLinksData.h>
#include <platform/ZvInput.h>

#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>

#include <functional>

class QGraphicsScene;
class QTimer;
class TZorvComponent;
class TZorvGroupBase;

/** How a component becomes hovered in the editor: by the pointer entering it, or tested on every move. */
enum class TComMouseSelectionMode { SmAuto, SmManual };

/** A component's pointer state between its mouse events. */
struct TComInputState
{
    QPointF MousePos;
    QPointF MouseDownPoint;
    quint32 MouseDownTickcount = 0;
    quint32 MouseUpTickcount = 0;
    int DblClickCount = 0;
    bool LeftBtnPress = false;
    QTimer *LongPressTimer = nullptr; // owned by the component
    bool IsIgnoreLongPress = false;
    TTriggerRecord LastHoverTrigger;
    TTriggerRecord CurrentHoverTrigger;
    TTriggerRecord OldTrigger;
    QRectF LastHoverTriggerArea;
    TComMouseSelectionMode SelectionMode = TComMouseSelectionMode::SmAuto;
    bool OldHitTestForPreview = true;
    bool OldIsShowForPreview = true;
};

/** An editor part that takes presses handed on to it (selection frame, top layer, page worker). */
class IZorvMouseTarget
{
public:
    virtual ~IZorvMouseTarget() = default;
    virtual void TargetMouseDown(TMouseButton AButton, TShiftState AShift, const QPointF &AScenePos) = 0;
    virtual void TargetMouseMove(TShiftState AShift, const QPointF &AScenePos) = 0;
    virtual void TargetMouseUp(TMouseButton AButton, TShiftState AShift, const QPointF &AScenePos) = 0;
    /** Whether the target takes a press at this point (asked of the front overlays). */
    virtual bool TargetHitTest(const QPointF &) const { return true; }
    /** The pointer left the part after hovering it. */
    virtual void TargetMouseLeave() {}
};

/**
 * The one way the canvas's mouse reaches its objects. It filters the scene's
 * mouse events (the items never see them) and hands each one on: a press to
 * the topmost component that takes hits at the point, or to the background
 * target (the page worker) when none does; a component hands the press on
 * further (to the selection frame, another component or the top layer)
 * through HandPress. Whoever took a press holds the capture: moves and the
 * release go to it until the release. Without capture, moves keep track of
 * the hovered component (enter and leave) and go to it.
 *
 * The dispatcher holds what it hands events to by guarded pointers, so an
 * object freed in a handler (with deleteLater) is simply skipped afterwards.
 */
class TZorvInputDispatcher : public QObject
{
    Q_OBJECT
public:
    /** The scene's dispatcher, created (and filtering the scene) on first use. */
    static TZorvInputDispatcher *Install(QGraphicsScene *AScene);
    static TZorvInputDispatcher *Find(const QGraphicsScene *AScene);
    ~TZorvInputDispatcher() override;

    // The editor's parts, in the order a press is handed on.
    IZorvMouseTarget *SelectionFrame = nullptr;
    IZorvMouseTarget *TopLayer = nullptr;
    IZorvMouseTarget *Background = nullptr;
    /** Overlays over the page (the screen-rotate button, the curve adjuster) that see presses before the
     *  components, in list order: the first whose TargetHitTest answers true takes the press with the
     *  capture and may hand it on itself. Moves without a capture reach those hit as well (their hover),
     *  before the components' own hover. */
    QList<IZorvMouseTarget *> FrontOverlays;
    /** Whether the selection frame lies under a scene point. The frame is above
     *  the components: presses and hover there go to it first. */
    std::function<bool(const QPointF &)> SelectionFrameContains;
    /** May the selection frame take a press with this shift state? (true when unset) */
    std::function<bool(TShiftState)> SelectionFrameHitAvailable;
    /** A press that found nothing under it: the editor may take it (the curve adjuster's not-own-area
     *  event); true when it did, else the top layer gets it. */
    std::function<bool(TMouseButton, TShiftState, const QPointF &)> CurveAdjusterTakesPress;
    /** Selection changes a press asks for (the page worker wires them to the groups). */
    std::function<void(TZorvComponent *)> AddToSelection;
    std::function<void(TZorvComponent *)> SelectOnly;
    std::function<void(TZorvGroupBase *)> ClearSelection;
    /** The editor's active group; nil means the page root. */
    std::function<TZorvGroupBase *()> ActiveGroup;
    /** The millisecond tick count (the platform's by default). */
    std::function<quint32()> TickCount;

    quint32 Now() const;

    // Feeding: the scene's events arrive here; tests call them directly.
    void Press(const QPointF &AScenePos, TMouseButton AButton, TShiftState AShift);
    void Move(const QPointF &AScenePos, TShiftState AShift);
    void Release(const QPointF &AScenePos, TMouseButton AButton, TShiftState AShift);

    /** The topmost visible component at the point that takes hits; nil when none. */
    TZorvComponent *ComponentAt(const QPointF &AScenePos) const;
    /** Hands the current press to a component (at its own coordinates) and gives it the capture. */
    void HandPress(TZorvComponent *ACom, TMouseButton AButton, TShiftState AShift, const QPointF &AScenePos);
    /** Hands the current press to an editor part and gives it the capture. */
    void HandPress(IZorvMouseTarget *ATarget, TMouseButton AButton, TShiftState AShift, const QPointF &AScenePos);
    void SetCapture(TZorvComponent *ACom);
    void ReleaseCapture();
    TZorvComponent *CapturedComponent() const { return FCapturedCom; }
    TZorvComponent *HoveredComponent() const { return FHovered; }

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    explicit TZorvInputDispatcher(QGraphicsScene *AScene);
    void UpdateHover(TZorvComponent *ACom);

    QGraphicsScene *FScene = nullptr;
    QPointer<TZorvComponent> FCapturedCom;
    IZorvMouseTarget *FCapturedTarget = nullptr;
    QPointer<TZorvComponent> FHovered;
    bool FPressing = false;
    bool FFrameHovered = false;
    bool FrameUnder(const QPointF &AScenePos) const
    {
        return SelectionFrame && SelectionFrameContains && SelectionFrameContains(AScenePos);
    }
};

/**
 * Opens a component's external address from the preview: http and https
 * addresses in the browser; any other address is shown in full and opened
 * with the system's handler only when the user confirms, and never when it
 * names an executable. (A page file decides the address, so it is not
 * trusted.) Returns whether the address was handed on.
 */
bool OpenExternalAddress(const QString &AAddress);
