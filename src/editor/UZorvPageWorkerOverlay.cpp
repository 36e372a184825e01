// What the canvas draws above the whole scene: the selection frame's snap
// lines cross the page above every component and every overlay mark.

#include "UZorvPageWorker.h"
#include "UZorvSelectFrame.h"

#include <QPainter>

void TZorvPageWorker::drawForeground(QPainter *APainter, const QRectF &ARect)
{
    QGraphicsView::drawForeground(APainter, ARect);
    if (FSelFrame && !FIsPreview)
        FSelFrame->PaintSnapLines(*APainter, ARect);
}
