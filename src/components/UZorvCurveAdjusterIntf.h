#pragma once

#include <QPointF>
#include <QRectF>

#include <functional>

class TZorvComponent;

/**
 * What an arrow or line needs of the editor's curve adjuster: the three
 * handle points in scene coordinates, the component it edits, and the two
 * notifications of a handle drag. The editor's adjuster implements it; an
 * arrow exchanges points with it only while the adjuster's Arrow is itself.
 */
class ICurveAdjuster
{
public:
    virtual ~ICurveAdjuster() = default;

    virtual TZorvComponent *Arrow() const = 0;
    virtual QPointF ControlAbsolutePoint() const = 0;
    virtual QPointF StartAbsolutePoint() const = 0;
    virtual QPointF EndAbsolutePoint() const = 0;
    virtual void SetControlAbsolutePoint(const QPointF &APoint) = 0;
    virtual void SetStartAbsolutePoint(const QPointF &APoint) = 0;
    virtual void SetEndAbsolutePoint(const QPointF &APoint) = 0;
    /** The edited component's bounds in its parent (kept for the owner). */
    virtual void SetArrowRect(const QRectF &ARect) = 0;
    virtual bool ControlPointVisible() const = 0;
    virtual void SetControlPointVisible(bool AValue) = 0;
    /** Shown over the visible page (never in the preview). */
    virtual void ShowSelf() = 0;
    virtual void CloseSelf() = 0;
    /** Each mouse move of a dragged handle, and the end of the drag. */
    virtual void SetOnChanging(std::function<void()> AHandler) = 0;
    virtual void SetOnChanged(std::function<void()> AHandler) = 0;
    /** A right press on the arrow at a scene point: the adjuster's popup menu. */
    virtual void ShowPopupMenuAt(const QPointF &) {}
};
