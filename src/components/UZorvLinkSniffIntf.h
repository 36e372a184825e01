#pragma once

#include <QList>
#include <QRectF>

/**
 * A stacked panel as a link drag sees it: its child layers offered as slots
 * while a link handle's line is over it. Rectangles are in the panel's own
 * coordinates. The stacked-panel kind implements it.
 */
class IStackPanelLinkSniff
{
public:
    virtual ~IStackPanelLinkSniff() = default;
    virtual QList<QRectF> ChildLaySniffRects() const = 0;
    /** The line came over the panel, or left it. */
    virtual void BeginWhenSnifferLinkTarget() = 0;
    virtual void EndWhenSnifferLinkTarget() = 0;
    /** Shows child layer AIndex while the line is over its slot; Stop ends it. */
    virtual void PreviewWithLinkDrag(int AIndex) = 0;
    virtual void StopPreviewWithLinkDrag() = 0;
};
