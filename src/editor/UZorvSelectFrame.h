// The selection frame: the rectangle with eight grips around the selected
// components of the page worker's active group, and the engine of moving,
// Alt-copying and resizing them on the canvas.
//
// During a drag only the frame moves or changes size (snapped to alignment
// targets or the grid); the components change once, on release, under one
// undo step. The mouse handlers take plain (button, shift, point) arguments in
// frame coordinates, so whichever input layer owns the scene can hand presses
// over to the frame.
#pragma once

#include "editor/USizeMoveControl.h"
#include "editor/USnapAlign.h"
#include "editor/UZorvGaper.h"
#include "components/UZorvAfterPaintLayer.h"
#include "components/UZorvComInput.h"
#include "platform/ZvInput.h"

#include <QGraphicsObject>
#include <QHash>
#include <QPointer>

#include <optional>

class TZorvPageWorker;
class TZorvComponent;
class TZorvGroup;
class TZorvSelectFrame;

/** The colour snap lines are drawn in for the stored option: a colour whose alpha is
 *  exactly 0x30 is drawn opaque, any other as it is. */
quint32 SnapLineDrawColor(quint32 AStored);

class TZorvAfterPaintLayer;

/**
 * The frame item itself paints the outline and the drag fill; its grips, the
 * hot grip and the size label go into the scene's one overlay (above every
 * component's decorations), and its snap lines are drawn by the view's
 * foreground (PaintSnapLines), so they cross the whole page above everything.
 */
class TZorvSelectFrame : public QGraphicsObject,
                         public TSizeMoveControl,
                         public IZorvMouseTarget,
                         public IZorvOverlayPainter
{
    Q_OBJECT
public:
    explicit TZorvSelectFrame(TZorvPageWorker *AWorker, QGraphicsItem *AParent);
    ~TZorvSelectFrame() override;

    /** Fits the frame to the active group's selection, or hides it. The frame
     *  takes the focus unless ATakeFocus is false or an inspector value is
     *  being applied. From then on it watches the selected components' boxes:
     *  whatever moves or resizes one (keys, inspector, undo, the page), the
     *  frame, its grips and what follows it fit the selection again once
     *  control is back in the event loop. */
    void Refresh(bool ATakeFocus = true);
    void HideFrame();

    void MouseDown(TMouseButton AButton, TShiftState AShift, QPointF APos);
    void MouseMove(TShiftState AShift, QPointF APos);
    void MouseUp(TMouseButton AButton, TShiftState AShift, QPointF APos);
    // Presses handed over by the scene's input dispatcher (scene coordinates).
    void TargetMouseDown(TMouseButton AButton, TShiftState AShift, const QPointF &AScenePos) override
    {
        MouseDown(AButton, AShift, mapFromScene(AScenePos));
    }
    void TargetMouseMove(TShiftState AShift, const QPointF &AScenePos) override
    {
        MouseMove(AShift, mapFromScene(AScenePos));
    }
    void TargetMouseUp(TMouseButton AButton, TShiftState AShift, const QPointF &AScenePos) override
    {
        MouseUp(AButton, AShift, mapFromScene(AScenePos));
    }
    void TargetMouseLeave() override { MouseLeave(); }
    /** The pointer left the frame: default cursor, nothing hot. */
    void MouseLeave();
    /** A double click on the frame: the single selected component, then the page worker. */
    void DoSelFrameDblClick();
    /** Keys while the frame has the focus (Qt key codes): Return and F2 go to the page worker. */
    void KeyDown(int AKey, QChar AKeyChar, TShiftState AShift);
    /** An X, Y, Width or Height typed in the inspector, applied to the whole selection. */
    void ChangeSelComBound(const QString &APropName, int AValue);
    /** Whether a scene point lies on the hit square of any grip. */
    bool IsSizeHotContainPoint(QPointF AScenePos) const;
    TGaper *Gaper() const { return FGaper; }
    bool IsHoveredLinkFlag() const { return FIsHoveredLinkFlag; }
    /** The next move after a press handed on by a component does not drag. */
    void SetIsMouseDownDispatchedFromCom(bool AValue) { FIsMouseDownDispatchedFromCom = AValue; }
    /** The cursor the last hover chose (shown on the view's viewport). */
    Qt::CursorShape HoverCursor() const { return FHoverCursor; }
    QPointF MousePos() const { return FMousePos; }
    /** Inside the frame or on one of its grip squares (local point). */
    bool PointInObjectLocal(QPointF APos) const;
    /** Whether a press with this state is one the frame drags. */
    bool HitAvailable(TShiftState AShift) const;

    bool IsMouseDown() const { return FIsMouseDown; }
    bool Cloning() const { return FCloning; }
    bool AllComsIsFixedSize() const { return FAllComsIsFixedSize; }
    const TSnapAlignList &SnapAlignList() const { return FSnapAlignList; }
    /** The snap lines of the last step: x of vertical lines, y of horizontal ones, with their colours. */
    struct TSnapLine
    {
        bool Vertical;
        double Pos;
        int Kind;  // 0 left or top, 1 centre or middle, 2 right or bottom
    };
    QList<TSnapLine> SnapLines() const { return FSnapLines; }

    QPointF CalcMovePosition(double dX, double dY);
    QPointF CalcSizePoint(double X, double Y);

    bool IsLeftSizingDirection() const { return FCanSize_L || FCanSize_LB || FCanSize_LT; }
    bool IsRightSizingDirection() const { return FCanSize_R || FCanSize_RB || FCanSize_RT; }
    bool IsTopSizingDirection() const { return FCanSize_T || FCanSize_LT || FCanSize_RT; }
    bool IsBottomSizingDirection() const { return FCanSize_B || FCanSize_LB || FCanSize_RB; }

    /** Draws the snap lines of the current step across the page content (scene coordinates). */
    void PaintSnapLines(QPainter &APainter, const QRectF &ASceneRect) const;
    /** Takes the drawn snap lines away (a release the frame did not see); a drag in
     *  progress draws them again at its next step. */
    void HideSnapLines();

    // IZorvOverlayPainter: grips, hot grip and size label.
    QRectF OverlaySceneRect() const override;
    void PaintOverlay(QPainter &APainter) override;

    // QGraphicsItem
    QRectF boundingRect() const override;
    void keyPressEvent(QKeyEvent *AEvent) override;
    void paint(QPainter *APainter, const QStyleOptionGraphicsItem *AOption, QWidget *AWidget) override;

signals:
    /** A press the frame takes (not in preview, with a selection). */
    void MousePressed();
    /** The frame's size changed (a grip drag, or fitting the selection). */
    void SizeChanged();

public:
    // TSizeMoveControl
    QPointF ControlPosition() const override { return pos(); }
    QSizeF ControlSize() const override { return FSize; }
    void SetControlPosition(QPointF APos) override { setPos(APos); }
    QSizeF ParentSize() const override;
    void SetControlSize(QPointF ASize) override;
    double GetGripSize2() const override;
    bool HitSizeGrip() override;
    void UpdateHotGrip(QPointF APoint) override;
    bool IsProportionalSizing() const override;

private:
    enum TGrip { GL, GR, GT, GB, GLT, GRT, GLB, GRB, GripCount };
    QPointF GripCentre(TGrip AGrip) const;
    QRectF GripHitRect(TGrip AGrip) const;
    bool GripShown(TGrip AGrip) const;
    bool GripTakesPart(TGrip AGrip) const;
    bool &HotFlag(TGrip AGrip);
    bool &DragFlag(TGrip AGrip);
    void SetMouseDown(bool AValue) { FIsMouseDown = FOriginIsMouseDown = AValue; }
    void ConfirmSizeModeAndMinSize();
    void BuildGesture();
    void UpdateSnapLines(bool IsSizing);
    QPointF TurnOverPastOppositeEdges(QPointF APos);
    QPointF PosOffset() const;
    TZorvGroup *Group() const;
    TZorvComponent *TopComAt(QPointF AFramePos) const;
    double Scale() const;

    void UpdateGapHot(QPointF APoint);
    void DoGapChange(TComSizeModes AMode, double AHoriGap, double AVertGap);
    void UpdateLinkFlagHover(QPointF APos);
    void SetHoverCursor(Qt::CursorShape AShape);
    /** Re-lays out the selected components from their recorded ratios in the frame's bounds. */
    void LayOutSelectionInFrame();
    /** Repaints the frame and its marks in the overlay (old and new place). */
    void Repaint();
    /** Repaints the strips of the current snap lines in the views. */
    void InvalidateSnapLines();
    QRectF SnapLineSceneRect(const TSnapLine &ALine) const;
    TZorvAfterPaintLayer *Overlay();
    /** Connects to the box signals of the selected components (dropping earlier ones). */
    void WatchSelection(const QList<TZorvComponent *> &AComs);
    void ScheduleFollow();
    /** Refits the frame when the selection's box no longer matches it (not during a drag). */
    void FollowSelection();

    TZorvPageWorker *FPageWorker;
    QPointer<TZorvAfterPaintLayer> FOverlay;
    TGaper *FGaper = nullptr;
    bool FGapDragging = false;
    bool FHot_LT_Old = false, FHot_LB_Old = false, FHot_RT_Old = false, FHot_RB_Old = false;
    bool FIsHoveredLinkFlag = false;
    QString FIsHoveredLinkTargetPageID;
    bool FIsMouseDownDispatchedFromCom = false;
    QPointF FMousePos;
    Qt::CursorShape FHoverCursor = Qt::ArrowCursor;
    QRectF FLastOverlayRect;
    QSizeF FSize;
    bool FAllComsIsFixedSize = false;
    bool FCloning = false;
    bool FOriginIsMouseDown = false;
    QPointF FOldPositionPoint;
    QPointF FPressScenePos;
    QPointF FLastScenePos;
    std::optional<TSnapGesture> FGesture;
    TSnapAlignList FSnapAlignList;
    QList<TSnapLine> FSnapLines;
    /** Each selected component's bounds as ratios of the frame, recorded by Refresh. */
    struct TRatios
    {
        double X, Y, W, H;
    };
    QHash<TZorvComponent *, TRatios> FRatios;
    QList<QMetaObject::Connection> FWatches;
    bool FFollowPending = false;
};
