#pragma once

// The view's area at the last zoom at a point (Ctrl and the wheel), kept with the page
// worker's scene: the scene rect holds it beside the page, so that the page point under
// the mouse stays there though the page is smaller than the view or ends before it. A
// zoom of another kind and a page loaded take it away.

#include <QRectF>

class QGraphicsScene;

/** The room, empty when there is none. */
QRectF ZvZoomRoom(const QGraphicsScene *AScene);
void ZvSetZoomRoom(QGraphicsScene *AScene, const QRectF &ARoom);
