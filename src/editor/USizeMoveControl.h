// Base of every canvas control that the designer resizes with eight grips
// (page worker, selection frame, page-size grip, gap grip).
//
// The class holds the grip flags, the minimum size, the restriction and the
// proportional corner sizing, and turns a mouse point into new bounds. It is a
// mix-in over whatever item carries the control: the subclass says where the
// control is and how large its parent is, and takes the new bounds.
#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>

class TSizeMoveControl
{
public:
    TSizeMoveControl() = default;
    virtual ~TSizeMoveControl() = default;
    TSizeMoveControl(const TSizeMoveControl&) = delete;
    TSizeMoveControl& operator=(const TSizeMoveControl&) = delete;

    QSizeF MinSize() const { return FMinSize; }
    void SetMinSize(QSizeF V) { FMinSize = V; }
    bool Sizing() const { return FSizing; }
    bool RestrictSize() const { return FRestrictSize; }
    void SetRestrictSize(bool V) { FRestrictSize = V; }
    bool RestrictSizeWithParentControl() const { return FRestrictSizeWithParentControl; }
    void SetRestrictSizeWithParentControl(bool V) { FRestrictSizeWithParentControl = V; }
    QRectF RestrictSizeRect() const { return FRestrictSizeRect; }
    void SetRestrictSizeRect(const QRectF& V) { FRestrictSizeRect = V; }
    double GripSize2() const { return GetGripSize2(); }

    // Resizes by the grips whose flag is set. Point is local; IsMousePoint:
    // Point is the mouse (a left or top edge keeps its offset from the press
    // point), otherwise exactly where the moved edges must go.
    void DoSizing(QPointF Point, bool IsMousePoint);
    void InflateGripRect(QRectF& Rect) const;
    QRectF GetRestrictRect() const;
    bool IsSizingByGrip() const;
    bool ClearSizingGrips();
    QSizeF FitToRatio(QSizeF Size) const;

    // The geometry of the carrying item, in its parent's coordinates.
    virtual QPointF ControlPosition() const = 0;
    virtual QSizeF ControlSize() const = 0;
    virtual void SetControlPosition(QPointF Pos) = 0;
    virtual QSizeF ParentSize() const = 0;

    virtual void SetControlSize(QPointF Size) = 0;
    virtual double GetGripSize2() const = 0;
    virtual bool HitSizeGrip() = 0;
    virtual void UpdateHotGrip(QPointF Point) = 0;
    virtual bool IsProportionalSizing() const { return false; }

protected:
    bool FRestrictSize = true;
    bool FRestrictSizeWithParentControl = true;
    QSizeF FMinSize{4, 4};
    bool FCanSize = true;
    bool FCanMove = false;
    bool FIsMouseDown = false;
    bool FSizing = false;
    double FGripSize = 3;
    bool FIsProportionSizing = false;
    QPointF FOldMouseDownPos;
    QPointF FMouseDownPos;
    double FRatio = 0;
    bool FCanSize_LT = false, FCanSize_LB = false, FCanSize_RT = false, FCanSize_RB = false;
    bool FCanSize_L = false, FCanSize_B = false, FCanSize_R = false, FCanSize_T = false;
    bool FHot_LT = false, FHot_LB = false, FHot_RT = false, FHot_RB = false;
    bool FHot_L = false, FHot_B = false, FHot_R = false, FHot_T = false;
    QRectF FRestrictSizeRect;

private:
    struct TSpan
    {
        double Pos, Size;
    };
    TSpan CalcLeftSizing(QPointF Point, bool IsMousePoint) const;
    TSpan CalcTopSizing(QPointF Point, bool IsMousePoint) const;
    double CalcRightSizing(QPointF Point, bool IsMousePoint) const;
    double CalcBottomSizing(QPointF Point, bool IsMousePoint) const;
    void SizeByEdge(int Edge, QPointF Point, bool IsMousePoint);
    void SizeByCorner(bool Left, bool Top, QPointF Point, bool IsMousePoint);
    void ApplySizing(QPointF Position, QSizeF Size);
};
