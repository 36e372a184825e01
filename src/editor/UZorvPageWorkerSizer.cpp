/*
 * Turns drag moves into size requests; once the pointer goes below the view, a timer takes over
 * and advances the last stored point.
 */
#include "UZorvPageWorkerSizer.h"

TPageWorkerSizer::TPageWorkerSizer(QObject *AParent) : QObject(AParent)
{
    FTimer.setInterval(50);
    connect(&FTimer, &QTimer::timeout, this, [this] { DoAutoGrowTimer(); });
}

void TPageWorkerSizer::StartAutoGrow()
{
    FTimer.start();
}

void TPageWorkerSizer::StopAutoGrow()
{
    FTimer.stop();
}

void TPageWorkerSizer::DoAutoGrowTimer()
{
    // With Top 100 and y 4890 the sum reaches 5000: nothing grows, though the timer keeps running.
    if (Top + MouseMovePos.y() + 10 >= MaxSize)
        return;
    MouseMovePos.ry() += 10;
    if (OnSizing)
        OnSizing(MouseMovePos);
    if (OnScrollAlong)
        OnScrollAlong(CtrlPress ? 30 : 10);
}

void TPageWorkerSizer::DragMove(const QPointF &APoint, bool ABelowView, bool ACtrl)
{
    if (!FTimer.isActive()) {
        if (ABelowView) {
            CtrlPress = ACtrl;
            StartAutoGrow();
        } else if (APoint.y() + Top < MaxSize && OnSizing) {
            OnSizing(APoint);
        }
    } else if (APoint.y() < MouseMovePos.y()) {
        // Ticks raise the stored y: started at 100, after three ticks a move to 120 is below 130
        // and stops.
        StopAutoGrow();
    }
    MouseMovePos = APoint;
}
