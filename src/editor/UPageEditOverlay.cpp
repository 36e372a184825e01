/*
 * Keeps the editing boards on a graphics view's viewport in place while the view is resized or
 * scrolled. A follower object listens to the viewport and both scroll bars, and each event leads
 * to a pass over the viewport's children that lets the boards place themselves.
 */
#include "UPageEditOverlay.h"

#include <QEvent>
#include <QGraphicsView>
#include <QScrollBar>

namespace {

/** Watches the viewport for resizes; scrolls arrive through the scroll bars. */
class TEditOverlayFollower : public QObject
{
public:
    explicit TEditOverlayFollower(QGraphicsView &AView) : QObject(&AView), FView(AView)
    {
        AView.viewport()->installEventFilter(this);
        // Connected after the view's own handling, so the view has scrolled already.
        connect(AView.horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { AdjustPageEditOverlays(FView); });
        connect(AView.verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { AdjustPageEditOverlays(FView); });
    }

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override
    {
        if (AEvent->type() == QEvent::Resize && AWatched == FView.viewport())
            AdjustPageEditOverlays(FView);
        // The event is only observed; returning true would keep the resize from the viewport.
        return false;
    }

private:
    QGraphicsView &FView;
};

} // namespace

void AdjustPageEditOverlays(QGraphicsView &AView)
{
    // A copy of the list, so the loop survives a board that adds or removes children while it
    // adjusts.
    const QObjectList children = AView.viewport()->children();
    for (QObject *child : children)
        if (auto *overlay = dynamic_cast<IPageEditOverlay *>(child))
            overlay->AdjustToView();
}

void FollowViewWithEditOverlays(QGraphicsView &AView)
{
    // The view is the follower's parent and deletes it. Call this once for a view, as each call
    // adds another follower.
    new TEditOverlayFollower(AView);
}
