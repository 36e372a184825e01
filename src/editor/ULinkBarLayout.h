#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

class TZorvComponent;

/**
 * Where the link-drag button bar of one link goes, relative to the selected
 * component C. The bar keeps its screen size at every zoom: sizes of the bar
 * are screen pixels, positions are C's coordinates.
 */
struct TLinkBarPlacementInput
{
    QRectF LinkArea;          ///< the link's area in C's coordinates
    QSizeF ComSize;           ///< C's width and height
    QPointF ComAbsTopLeft;    ///< C's top-left on screen (the work area's coordinates)
    QRectF VisibleClientRect; ///< the visible part of the work area, same coordinates
    QSizeF BarSize;           ///< the bar's width and height on screen
    QPointF Scale{1, 1};      ///< the zoom
    int LinkCount = 1;
    bool IsRow = false;             ///< all link areas share one top edge
    bool HasAssistToolbar = false;  ///< C offers quick actions (the toolbar sits above it)
    bool IsTopActionBar = false;    ///< C is a top action bar: its bars always go above
    bool TopRuleInvalid = false;    ///< C forbids moving the bars below it
    bool RightRuleInvalid = false;  ///< C forbids moving the bars to its left
};

struct TLinkBarPlacement
{
    QPointF Pos;               ///< the bar's top-left in C's coordinates, whole pixels
    QPointF BarScale;          ///< (1 / s.x, 1 / s.y)
    bool Above = false;
    bool FlippedBelow = false;
    bool FlippedLeft = false;
    bool IsCanShow = false;
};

TLinkBarPlacement PlaceLinkBar(const TLinkBarPlacementInput &AIn);

/** The bars of @p ACom go in a row above its link areas: more than one link, all
 *  areas with the same top, and never for a combo box. */
bool IsAllLinkItemsHoriLayout(const TZorvComponent *ACom);
