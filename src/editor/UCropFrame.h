#pragma once

// The crop and break tools' overlay: a transparent widget over the window's
// content. The crop tool shows a rectangle with eight handles that arrows,
// drags and Shift-drags change; the break tool shows the cut lines under the
// mouse. Both end through their handler; rectangles are in the overlay's own
// coordinates, which the caller maps from the work area.

#include "UImageCropBreak.h"

#include <QWidget>

#include <functional>

enum class TCropType { ctCrop, ctBreak };

class TCropFrame : public QWidget
{
    Q_OBJECT
public:
    enum class TState { none, Cmove, resizeAll, resizeH, resizeW };

    TCropFrame(QWidget *AParent, TCropType AType);

    void SetActivityRect(const QRectF &ARect);
    void SetBitmapRect(const QRectF &ARect) { FBitmapRect = ARect; }
    void SetScaleValue(double AValue);
    void SetCropRect(const QRectF &ARect);
    QRectF CropRect() const { return FCropRect; }
    QString Info() const { return FInfo; }
    void SetBreakMode(TBreakMode AMode);
    TBreakMode BreakMode() const { return FBreakMode; }
    void SetBreakPoint(QPointF APoint);
    QPointF BreakPoint() const { return FBreakPoint; }
    TState State() const { return FState; }
    int FocusIndex() const { return FFocusIndex; }

    /** Crop finished: the rectangle and whether to apply it. */
    std::function<void(const QRectF &, bool)> OnCropProc;
    /** Break finished: the point, the mode and whether to apply it. */
    std::function<void(QPointF, TBreakMode, bool)> OnBreakProc;

protected:
    void paintEvent(QPaintEvent *) override;
    void keyPressEvent(QKeyEvent *AEvent) override;
    void keyReleaseEvent(QKeyEvent *AEvent) override;
    void mousePressEvent(QMouseEvent *AEvent) override;
    void mouseMoveEvent(QMouseEvent *AEvent) override;
    void mouseReleaseEvent(QMouseEvent *AEvent) override;
    void mouseDoubleClickEvent(QMouseEvent *AEvent) override;

private:
    void Clamp();
    void End(bool AApply);

    TCropType FCropType;
    QRectF FCropRect, FActivityRect, FBitmapRect;
    QPointF FStartPoint, FBreakPoint;
    bool FIsButtonDown = false;
    bool FCanCrop = false;
    QString FInfo;
    TState FState = TState::none;
    int FFocusIndex = -1;
    TBreakMode FBreakMode = BmVH;
    double FScaleValue = 1;
};
