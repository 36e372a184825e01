#pragma once

class QGraphicsView;

/**
 * A board laid over a page view's viewport while something is edited on it
 * (a graffiti's drawing board). It covers the viewport and sits over a
 * component, so the view places it again whenever it is resized, scrolled or
 * zoomed — also when nothing is painted in between.
 */
class IPageEditOverlay
{
public:
    virtual void AdjustToView() = 0;

protected:
    ~IPageEditOverlay() = default;
};

/** Places every edit overlay among the view's viewport children again. */
void AdjustPageEditOverlays(QGraphicsView &AView);
/** Makes the view place its edit overlays again after each resize of its viewport and each scroll. */
void FollowViewWithEditOverlays(QGraphicsView &AView);
