// The canvas's own key bindings, for a page worker that no window binds keys
// for: arrows nudge (Shift: a grid step), Alt+arrows size by one pixel,
// Ctrl+] and Ctrl+[ step the text size, Space held pans the view by hand.
// Return and F2 reach the selection frame, which has the focus.
#pragma once

#include <QObject>

class TZorvPageWorker;

class TCanvasKeyBindings : public QObject
{
    Q_OBJECT
public:
    /** Filters the worker's key events; owned by the worker. */
    static TCanvasKeyBindings *Install(TZorvPageWorker *AWorker);

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    explicit TCanvasKeyBindings(TZorvPageWorker *AWorker);
    TZorvPageWorker *FWorker;
};
