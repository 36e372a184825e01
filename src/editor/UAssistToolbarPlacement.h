#pragma once

#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

/** Where the quick-action toolbar goes for the selected component. */
struct TAssistToolbarPlacement
{
    bool Hide = false;   ///< the component is completely out of view: hide the toolbar
    bool Visible = false;
    QPoint Pos;          ///< in the toolbar parent's coordinates
};

/**
 * @p AComRect is the selected component's rectangle on screen (the window's
 * coordinates), @p AParentOrigin the toolbar parent's origin in the same
 * coordinates, @p AScrollArea the visible work area there. The toolbar goes
 * 4 px above the component when there is room, else below a short component
 * or just inside the top edge of a tall one.
 */
TAssistToolbarPlacement PlaceAssistToolbar(const QRectF &AComRect, const QPointF &AParentOrigin,
                                           const QRectF &AScrollArea, const QSizeF &AToolbarSize, bool ACanShow);
