#pragma once

#include "USizeMoveControl.h"
#include "UZorvPageWorkerSizer.h"

#include <foundation/UZorvEnums.h>

#include <QMarginsF>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <vector>

class TZorvPageWorker;

/** Which page grip a zone belongs to: the bottom-right corner, the right edge or the bottom edge. */
enum class TPageGrip { None, RB, R, B };

struct TPageGripZone
{
    QRectF Rect;
    TPageGrip Grip = TPageGrip::None;
};

/**
 * The zones that start a page resize, in the shell's own coordinates (AShell is the
 * device frame's rectangle, APadding its four insets as the frame lays them out, so a
 * landscape phone's padding is already turned). Desktop and web pages: the corner,
 * the right edge and the bottom edge; other pages: the bottom edge. Not enlarged by
 * the grip tolerance. AGripSize2 is the grip size in shell units.
 */
std::vector<TPageGripZone> PageSizeGripZones(TZorvPlatform APlatform, const QRectF &AShell, const QMarginsF &APadding,
                                             double AGripSize2);
/** The zones the page worker highlights while the mouse hovers (its own, slightly different table). */
std::vector<TPageGripZone> PageHotGripZones(TZorvPlatform APlatform, const QRectF &AShell, const QMarginsF &APadding);
/**
 * Whether a press in shell coordinates falls on the resizable margin of the device
 * frame: for phones and pads the bottom strip of the shell; otherwise the frame to
 * the right of or below the page (AContent, the page's rectangle in the shell).
 */
bool IsPointOnFrameMargin(bool AIsMobile, const QRectF &AShell, const QMarginsF &APadding, const QRectF &AContent,
                          const QPointF &APoint);

/**
 * The page-size grip: an overlay over the work area's view, shown while a press on
 * the device frame's resize zone is dragged. It resizes the page live through the
 * worker's RefreshSize, grows it step by step when dragged below the view (scrolling
 * along), and shows the page size in the middle of the view. It takes no mouse
 * itself: the work area hands it the press, the moves and the release (view
 * coordinates). Its sizing coordinates are the shell's own.
 */
class TZorvPageSizeGrip : public QWidget, public TSizeMoveControl
{
    Q_OBJECT
public:
    explicit TZorvPageSizeGrip(QWidget *AParent);

    void SetWorker(TZorvPageWorker *AWorker) { FWorker = AWorker; }
    TZorvPageWorker *Worker() const { return FWorker.data(); }
    TPageWorkerSizer *Sizer() { return &FSizer; }

    /** Covers AViewRect (the view's viewport, in the parent's coordinates), takes the
     *  minimum size of the project's pages and becomes visible. */
    void ShowOver(const QRect &AViewRect);
    /** The press: true when it took a resize zone (and no group is being edited). */
    bool Press(const QPointF &AViewPoint);
    void Move(const QPointF &AViewPoint, bool ALeftHeld, bool ACtrl);
    /** Ends the drag: the page keeps its last size and the grip hides. */
    void Release();
    void SetCtrlPressed(bool AValue) { FSizer.CtrlPress = AValue; }
    bool IsPressed() const { return FIsMouseDown; }
    TPageGrip PressedGrip() const;
    /** The size label's text: the page content's size, "W * H". */
    QString SizeLabelText() const;
    /** The label's box in the grip's own (view) pixels. */
    QRectF SizeLabelRect() const;

    /** A view point in the shell's coordinates. */
    QPointF ViewToShell(const QPointF &AViewPoint) const;
    /** The shell's rectangle in its own coordinates, the insets, the page's rectangle in it. */
    QRectF ShellRect() const;

    // --- TSizeMoveControl ------------------------------------------------------------
    QPointF ControlPosition() const override { return QPointF(0, 0); }
    QSizeF ControlSize() const override;
    void SetControlPosition(QPointF) override {}
    QSizeF ParentSize() const override { return QSizeF(TPageWorkerSizer::MaxSize, TPageWorkerSizer::MaxSize); }
    void SetControlSize(QPointF ASize) override;
    double GetGripSize2() const override;
    bool HitSizeGrip() override;
    void UpdateHotGrip(QPointF) override {}

    std::function<void(double ADY)> OnScrollAlong;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QPointer<TZorvPageWorker> FWorker;
    TPageWorkerSizer FSizer;
};
