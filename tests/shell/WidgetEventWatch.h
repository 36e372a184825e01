/*
 * Watches one widget through an event filter that passes every event on, so counting does not
 * change what the widget does. The widget may die before its watch: the guarded pointer then turns
 * null and the destructor skips the removal.
 */
#pragma once

#include <QEvent>
#include <QObject>
#include <QPaintEvent>
#include <QPointer>
#include <QRegion>
#include <QWidget>

namespace zvtest {

/** Counts the show and paint events a widget receives and gathers the region painted. */
class TWidgetEventWatch : public QObject
{
public:
    explicit TWidgetEventWatch(QWidget *AWatched) : FWatched(AWatched) { AWatched->installEventFilter(this); }
    ~TWidgetEventWatch() override
    {
        if (FWatched)
            FWatched->removeEventFilter(this);
    }
    int Shows = 0;
    int Paints = 0;
    QRegion Painted;

protected:
    bool eventFilter(QObject *AObject, QEvent *AEvent) override
    {
        if (AObject != FWatched)
            return false;
        if (AEvent->type() == QEvent::Show)
            ++Shows;
        if (AEvent->type() == QEvent::Paint) {
            ++Paints;
            // A union, so an area painted twice counts once.
            Painted += static_cast<QPaintEvent *>(AEvent)->region();
        }
        return false;
    }

private:
    QPointer<QWidget> FWatched;
};

} // namespace zvtest
