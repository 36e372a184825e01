/*
 * Computes where the quick-action toolbar goes, from rectangles alone and without touching a
 * widget. It first hides the toolbar if no corner of the component lies in the slightly widened
 * work area, then picks a place above, below or inside the component, and finally corrects it near
 * the edges.
 */
#include "UAssistToolbarPlacement.h"

#include <cmath>

namespace {

bool InHalfOpen(const QRectF &A, const QPointF &P)
{
    return P.x() >= A.left() && P.x() < A.right() && P.y() >= A.top() && P.y() < A.bottom();
}

} // namespace

TAssistToolbarPlacement PlaceAssistToolbar(const QRectF &AComRect, const QPointF &AParentOrigin,
                                           const QRectF &AScrollArea, const QSizeF &AToolbarSize, bool ACanShow)
{
    TAssistToolbarPlacement out;
    const QRectF r(std::nearbyint(AComRect.left()), std::nearbyint(AComRect.top()), std::nearbyint(AComRect.width()),
                   std::nearbyint(AComRect.height()));
    QPointF P(std::nearbyint(r.left() - AParentOrigin.x()), std::nearbyint(r.top() - AParentOrigin.y()));
    const QRectF &S = AScrollArea;
    const QRectF A = S.adjusted(-2, -2, 2, 2);
    if (!InHalfOpen(A, r.topLeft()) && !InHalfOpen(A, r.topRight()) && !InHalfOpen(A, r.bottomLeft()) &&
        !InHalfOpen(A, r.bottomRight())) {
        out.Hide = true;
        return out;
    }
    out.Visible = ACanShow;
    if (!ACanShow)
        return out;
    const double h = AToolbarSize.height();
    // With a toolbar 30 high and the area's top at 0, a component at 40 leaves 6 to spare and the
    // toolbar moves up 34. At 20 it goes below if the component is under 60 high, else 4 inside
    // its top.
    if (r.top() - (h + 4) >= S.top())
        P += QPointF(0, -4 - h);
    else if (r.height() < 2 * h)
        P += QPointF(0, r.height() + 4);
    else
        P += QPointF(0, 4);
    if (P.y() < 0)
        P.setY(h + r.bottom() + 4 >= S.bottom() ? 0 : r.bottom() + 4 - S.top());
    // The component's left edge is out of view, so the toolbar lines up with its right edge
    // instead.
    if (S.left() > r.left())
        P += QPointF(r.width() - AToolbarSize.width(), 0);
    out.Pos = QPoint(int(std::nearbyint(P.x())), int(std::nearbyint(P.y())));
    return out;
}
