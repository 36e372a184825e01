/*
 * Turns mouse and key events into a crop rectangle or a break point, paints it, and reports the
 * outcome through a handler. Changes to the crop rectangle end in SetCropRect, which rounds it,
 * rebuilds the info text and asks for a repaint; the limits come from the bitmap and activity
 * rectangles. A press sets the drag state and handle index, moves use them, and the release clears
 * them. End passes the result on, and the handler decides what becomes of the overlay.
 */
#include "UCropFrame.h"

#include "UCropFrameGeometry.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

TCropFrame::TCropFrame(QWidget *AParent, TCropType AType) : QWidget(AParent), FCropType(AType)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, moves arrive only while a button is held, and neither the hover cursors
    // nor the cut lines would follow the mouse.
    setMouseTracking(true);
    if (AParent)
        setGeometry(AParent->rect());
    if (FCropType == TCropType::ctBreak)
        FBreakMode = RememberedBreakMode();
}

// Clamps against the bitmap rectangle as it stands. SetBitmapRect only stores its value, so a new
// bitmap rectangle has to be set before this call to count here.
void TCropFrame::SetActivityRect(const QRectF &ARect)
{
    FActivityRect = ARect;
    Clamp();
}

void TCropFrame::SetScaleValue(double AValue)
{
    // The scale is a divisor in SetBreakPoint, so zero and negative values become 1.
    FScaleValue = AValue > 0 ? AValue : 1;
    update();
}

// Rounds but does not clamp; a caller with an unchecked rectangle has to get it clamped
// afterwards, as SetActivityRect does.
void TCropFrame::SetCropRect(const QRectF &ARect)
{
    FCropRect = RoundCropRect(ARect);
    FInfo = CropInfoText(FCropRect, FBitmapRect, FScaleValue);
    update();
}

void TCropFrame::SetBreakMode(TBreakMode AMode)
{
    FBreakMode = AMode;
    RememberBreakMode(AMode);
    update();
}

void TCropFrame::SetBreakPoint(QPointF APoint)
{
    FBreakPoint = ClampBreakPoint(APoint, FBitmapRect, FActivityRect);
    const double z = FScaleValue;
    // The distance from the bitmap's corner in picture units: with the bitmap's left at 100 and a
    // scale of 2, a point at x = 150 shows 25.
    FInfo = QStringLiteral("x: %1\ty: %2")
                .arg(std::nearbyint((FBreakPoint.x() - FBitmapRect.left()) / z))
                .arg(std::nearbyint((FBreakPoint.y() - FBitmapRect.top()) / z));
    update();
}

void TCropFrame::Clamp()
{
    // A rectangle of zero width and height is left alone, so a layout that runs before the first
    // SetCropRect does not produce one.
    if (FCropType == TCropType::ctCrop && !FCropRect.isNull())
        SetCropRect(ClampCropRect(FCropRect, FBitmapRect, FActivityRect));
}

// The handlers set in UCropTool.cpp close the overlay from inside this call. It is released with
// deleteLater, so it still exists when the event handler that called End returns.
void TCropFrame::End(bool AApply)
{
    if (FCropType == TCropType::ctCrop)
    {
        if (OnCropProc)
            OnCropProc(FCropRect, AApply);
    }
    else if (OnBreakProc)
        OnBreakProc(FBreakPoint, FBreakMode, AApply);
}

void TCropFrame::keyPressEvent(QKeyEvent *AEvent)
{
    if (FCropType != TCropType::ctCrop)
        return;
    const double step = AEvent->modifiers() & Qt::ShiftModifier ? 10 : 1;
    switch (AEvent->key())
    {
    case Qt::Key_Left: FCropRect.translate(-step, 0); break;
    case Qt::Key_Right: FCropRect.translate(step, 0); break;
    case Qt::Key_Up: FCropRect.translate(0, -step); break;
    case Qt::Key_Down: FCropRect.translate(0, step); break;
    default: break;
    }
    // The arrows shift FCropRect directly; this call brings it back within the limits and
    // refreshes the info text and the picture.
    Clamp();
}

void TCropFrame::keyReleaseEvent(QKeyEvent *AEvent)
{
    const int key = AEvent->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    // Enter on the numeric keypad carries the keypad modifier, which would otherwise fail the test
    // for no modifiers.
    const Qt::KeyboardModifiers mods = AEvent->modifiers() & ~Qt::KeypadModifier;
    // A held key can send repeated releases; only the real one ends the tool.
    if ((enter || key == Qt::Key_Escape) && mods == Qt::NoModifier && !AEvent->isAutoRepeat())
        End(enter);
}

void TCropFrame::mousePressEvent(QMouseEvent *AEvent)
{
    const QPointF p = AEvent->position();
    if (FCropType == TCropType::ctBreak)
    {
        // The press does not set the point: End reports FBreakPoint as the last move left it.
        if (AEvent->button() == Qt::LeftButton && FActivityRect.contains(p))
            End(true);
        return;
    }
    // The margin of 6 is half a handle's 12 pixels, so the halves that stick out of the rectangle
    // can start a drag too.
    if (AEvent->button() == Qt::LeftButton && FCropRect.adjusted(-6, -6, 6, 6).contains(p))
        FIsButtonDown = true;
    FState = TState::none;
    const QList<QRectF> handles = CropHandleRects(FCropRect);
    for (int i = 0; i < handles.size(); ++i)
        if (handles[i].contains(p))
        {
            // Even indexes are corners, 1 and 5 the top and bottom middles, 3 and 7 the side
            // middles.
            FState = i % 2 == 0 ? TState::resizeAll : (i == 1 || i == 5) ? TState::resizeH : TState::resizeW;
            FFocusIndex = i;
        }
    if (FCropRect.contains(p))
    {
        FState = TState::Cmove;
        FCanCrop = true;
        FStartPoint = p;
        // 8 is past the handle indexes 0 to 7, so DragCropHandle would move no edge for it.
        FFocusIndex = 8;
    }
    else
        FCanCrop = false;
    if (FIsButtonDown)
        update();
}

void TCropFrame::mouseMoveEvent(QMouseEvent *AEvent)
{
    const QPointF p = AEvent->position();
    if (FCropType == TCropType::ctBreak)
    {
        if (FActivityRect.contains(p))
        {
            SetBreakPoint(p);
            setCursor(Qt::CrossCursor);
        }
        else
            unsetCursor();
        return;
    }
    if (!FIsButtonDown)
    {
        // In the order of CropHandleRects, clockwise from the top-left corner; opposite handles
        // share a shape.
        static const Qt::CursorShape shapes[8] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor,
                                                  Qt::SizeHorCursor,   Qt::SizeFDiagCursor, Qt::SizeVerCursor,
                                                  Qt::SizeBDiagCursor, Qt::SizeHorCursor};
        const QList<QRectF> handles = CropHandleRects(FCropRect);
        for (int i = 0; i < handles.size(); ++i)
            if (handles[i].contains(p))
            {
                setCursor(shapes[i]);
                return;
            }
        if (FCropRect.contains(p))
            setCursor(Qt::SizeAllCursor);
        else
            unsetCursor();
        return;
    }
    if (FState == TState::Cmove)
    {
        // The pointer is held inside the bitmap before the step is measured. With the bitmap's
        // right at 300 and a start at 280, a mouse at 350 moves the rectangle by 20, and coming
        // back to 290 moves it by -10 at once. The inner std::max keeps the upper bound from
        // falling below the lower, which std::clamp requires.
        QPointF q = p;
        q.setX(std::clamp(q.x(), FBitmapRect.left(), std::max(FBitmapRect.left(), FBitmapRect.right())));
        q.setY(std::clamp(q.y(), FBitmapRect.top(), std::max(FBitmapRect.top(), FBitmapRect.bottom())));
        FCropRect.translate(q - FStartPoint);
        FStartPoint = q;
        Clamp();
        return;
    }
    const TCropDrag d = DragCropHandle(FCropRect, FFocusIndex, p, AEvent->modifiers() & Qt::ShiftModifier,
                                       FBitmapRect, FActivityRect);
    // After a flip another handle is under the mouse, and the next move has to drag that one.
    // FState can stay, since a flip turns corners into corners and side middles into side middles.
    FFocusIndex = d.Focus;
    SetCropRect(d.Rect);
}

void TCropFrame::mouseReleaseEvent(QMouseEvent *AEvent)
{
    if (AEvent->button() != Qt::LeftButton || FCropType != TCropType::ctCrop)
        return;
    FIsButtonDown = false;
    FState = TState::none;
    FFocusIndex = -1;
    update();
}

// FCanCrop comes from the press that began the double click; the release in between leaves it set.
void TCropFrame::mouseDoubleClickEvent(QMouseEvent *)
{
    if (FCropType == TCropType::ctCrop && FCanCrop)
    {
        FIsButtonDown = false;
        End(true);
    }
}

void TCropFrame::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (FCropType == TCropType::ctBreak)
    {
        // The cut lines the current mode makes, half a pixel in so they stay sharp.
        QPen dash(QColor::fromRgba(0x66000000), 1, Qt::DashLine);
        p.setPen(dash);
        const double x = std::nearbyint(FBreakPoint.x()) + 0.5, y = std::nearbyint(FBreakPoint.y()) + 0.5;
        // BmV draws the horizontal line at y, BmH the vertical line at x, and BmVH both.
        if (FBreakMode == BmVH || FBreakMode == BmV)
            p.drawLine(QPointF(FActivityRect.left(), y), QPointF(FActivityRect.right(), y));
        if (FBreakMode == BmVH || FBreakMode == BmH)
            p.drawLine(QPointF(x, FActivityRect.top()), QPointF(x, FActivityRect.bottom()));
        return;
    }
    const QRectF r = FCropRect.adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(QColor::fromRgba(0xAAFFFFFF), 1));
    p.drawRect(r);
    // Black dashes over the solid white line keep the border visible on dark and light pictures.
    p.setPen(QPen(QColor::fromRgba(0xAA000000), 1, Qt::DashLine));
    p.drawRect(r);
    for (const QRectF &h : CropHandleRects(FCropRect))
    {
        // Draws a 7 pixel square (12 - 2 * 2.5), so the area that reacts to the mouse is larger
        // than the mark.
        const QRectF s = h.adjusted(2.5, 2.5, -2.5, -2.5);
        p.fillRect(s, QColor::fromRgba(0x88FFFFFF));
        p.setPen(QPen(QColor::fromRgba(0xAA000000), 1));
        p.drawRect(s);
    }
    if (FIsButtonDown)
    {
        const QRectF box = CropInfoBoxRect(FCropRect);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(box, 6, 6);
        p.fillPath(path, QColor::fromRgba(0x66000000));
        p.setPen(QPen(QColor::fromRgba(0x44FFFFFF), 1));
        p.drawPath(path);
        p.setPen(Qt::white);
        // Dropping the carriage return leaves the newline to split the text into two centred
        // lines; FInfo itself keeps its tabs.
        p.drawText(box, Qt::AlignCenter, QString(FInfo).replace(QLatin1Char('\t'), QLatin1Char(' ')).remove(QLatin1Char('\r')));
    }
}
