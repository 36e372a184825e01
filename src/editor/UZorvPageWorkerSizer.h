#pragma once

#include <QObject>
#include <QPointF>
#include <QTimer>

#include <functional>

/**
 * The page-size grip's auto-grow: while the grip is dragged below the visible
 * area, the page grows by 10 units every 50 ms and the view scrolls along (30
 * with Ctrl), until the pointer moves up or is released. Never to 5000 units.
 */
class TPageWorkerSizer : public QObject
{
    Q_OBJECT
public:
    explicit TPageWorkerSizer(QObject *AParent = nullptr);

    /** The grip's top in its parent; the growth limit counts from it. */
    double Top = 0;
    QPointF MouseMovePos;
    bool CtrlPress = false;
    /** Sizes the page to the point (grip coordinates). */
    std::function<void(const QPointF &APoint)> OnSizing;
    /** Lets the view follow by DY units. */
    std::function<void(double DY)> OnScrollAlong;

    void StartAutoGrow();
    void StopAutoGrow();
    bool IsAutoGrowing() const { return FTimer.isActive(); }
    void DoAutoGrowTimer();
    /** A pointer move during the drag: below the view (ABelowView) starts the auto-grow;
     *  a move upwards stops it; otherwise the page is sized to the point. */
    void DragMove(const QPointF &APoint, bool ABelowView, bool ACtrl);

    static constexpr double MaxSize = 5000;

private:
    QTimer FTimer;
};
