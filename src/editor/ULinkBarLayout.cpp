/*
 * Works out where a link's button bar goes beside or above its component, and whether a
 * component's links sit in one row. The flip tests run in screen pixels while positions come out
 * in component coordinates, so bar sizes and gaps are divided by the zoom, which must not be zero.
 */
#include "ULinkBarLayout.h"

#include <components/UZorvComBase.h>
#include <document/UZorvLinksData.h>

#include <cmath>

TLinkBarPlacement PlaceLinkBar(const TLinkBarPlacementInput &AIn)
{
    TLinkBarPlacement out;
    const QRectF &A = AIn.LinkArea;
    const double sx = AIn.Scale.x(), sy = AIn.Scale.y();
    const double bw = AIn.BarSize.width(), bh = AIn.BarSize.height();
    const double W = AIn.ComSize.width(), H = AIn.ComSize.height();
    const bool single = AIn.LinkCount == 1;
    out.BarScale = QPointF(1 / sx, 1 / sy);
    out.Above = ((AIn.IsRow || single) && !AIn.HasAssistToolbar) || AIn.IsTopActionBar;

    double y;
    if (out.Above) {
        // With the component at 20 and a bar 24 high, 20 - 2 - 24 = -6 lies above a visible top of
        // 0, so the bar goes below: for H 100 and zoom 2, y = 101.
        const bool overTop = AIn.ComAbsTopLeft.y() - 2 - bh < AIn.VisibleClientRect.top();
        if (overTop && !AIn.TopRuleInvalid) {
            y = H + 2 / sy;
            out.FlippedBelow = true;
        } else {
            y = A.top() - (bh + 2) / sy;
        }
    } else if (single) {
        y = A.top();
    } else {
        y = A.top() + (A.height() - bh / sy) / 2;
    }

    double x;
    if (!out.Above) {
        const bool overRight = AIn.ComAbsTopLeft.x() + sx * W + 6 + bw > AIn.VisibleClientRect.right();
        if (overRight && !AIn.RightRuleInvalid) {
            x = -(bw + 6) / sx;
            out.FlippedLeft = true;
        } else {
            x = A.right() + 6 / sx;
        }
    } else if (single) {
        // Leaves the bar's right edge 4 screen pixels inside the link area's right edge.
        x = A.right() - (bw + 4) / sx;
    } else {
        x = A.left() + (A.width() - bw / sx) / 2;
    }
    out.Pos = QPointF(std::nearbyint(x), std::nearbyint(y));

    // Taken from the rounded position, so the fit tests judge the place the bar really gets.
    const double barBottom = out.Pos.y() + bh / sy, barRight = out.Pos.x() + bw / sx;
    if (A.left() == 0 && A.top() == 0 && A.width() == 0 && A.height() == 0)
        out.IsCanShow = false;
    else if (single)
        out.IsCanShow = true;
    else if (out.FlippedLeft)
        out.IsCanShow = barBottom <= H;
    else if (out.FlippedBelow)
        out.IsCanShow = barRight <= W;
    else
        out.IsCanShow = barBottom <= H && A.right() <= W;
    return out;
}

bool IsAllLinkItemsHoriLayout(const TZorvComponent *ACom)
{
    if (!ACom)
        return false;
    const TZorvLinks &links = ACom->Links();
    if (links.Count() <= 1 || ACom->inherits("TZorvComboBox") || ACom->TypeID() == QLatin1String("ComboBox"))
        return false;
    // The tops are compared exactly, so 10 and 10.5 do not make a row.
    const double top = links.Items(0)->Area().Coords.top();
    for (int i = 1; i < links.Count(); ++i)
        if (links.Items(i)->Area().Coords.top() != top)
            return false;
    return true;
}
