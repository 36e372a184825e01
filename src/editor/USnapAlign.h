// Snap records and the snap computations of the canvas.
//
// While the designer drags the selection or one of its grips, the selection
// frame asks for snap candidates near the dragged edges; each candidate is a
// TSnapAlignRec. The computation works on a gesture snapshot (TSnapGesture):
// everything that stays put while the mouse moves (the reference area, the
// page margins, the guide lines and the other components' bounds) is read once
// at the press, so one mouse step costs one pass over flat numbers.
#pragma once

#include "foundation/UZorvEnums.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <cstdint>
#include <vector>

// TAlign (AlLeft .. AlBottom) comes from the shared enumerations.

struct TSnapAlignRec
{
    std::int32_t Value = 0;
    TAlign Align = AlLeft;
    bool IsShowLine = true;

    bool operator==(const TSnapAlignRec&) const = default;
};

using TSnapAlignList = std::vector<TSnapAlignRec>;

// One child of the active group as the snap computation sees it.
struct TSnapTarget
{
    double X = 0, Y = 0, W = 0, H = 0;
    bool Selected = false;
    bool HasInnerRect = false;  // IsSnapAlignInnerRect
    QRectF Inner;               // SnapAlignInnerRect, relative to the component
};

struct TSnapGuide
{
    bool IsHori = false;  // a guide line of the horizontal ruler stands for an x
    double Value = 0;
};

// Grip being dragged, used by the size computation for the gap candidates.
enum class TSnapSizeSide : std::uint8_t { None = 0, Left = 1, Right = 2, Top = 4, Bottom = 8 };

// Everything that does not change during one drag gesture.
struct TSnapGesture
{
    // Move: the reference area (the relative group, or the page content).
    double CW = 0, CH = 0;
    bool HoriCentre = false, VertCentre = false;
    // Resize: always the page content control's size.
    double PageW = 0, PageH = 0;
    QPointF PosOffset;       // the active group's PosOffset
    bool HasGuideLines = false;
    std::vector<TSnapGuide> Guides;
    std::vector<TSnapTarget> Children;  // in the active group's list order
    int Tolerance = 4;
    int Margin = 10;
};

bool HasHoriAlign(const TSnapAlignList& List);  // IsSnapAlignHori

// Candidates for a moved rectangle (left and top already less PosOffset).
void CalcMoveSnapAligns(const TSnapGesture& G, const QRectF& Rect, TSnapAlignList& List);

// Candidates for a dragged grip point (Rect and X, Y less PosOffset). GripKind
// bit 0 asks for x candidates, bit 1 for y. Side (a TSnapSizeSide mask) tells
// which side of the frame is dragged, for the gap candidates.
void CalcSizeSnapAligns(const TSnapGesture& G, const QRectF& Rect, int GripKind, double X, double Y,
                        unsigned Side, TSnapAlignList& List);

// Applies move records in list order to the frame's top-left A (W, H its size).
void ApplyMoveSnapAligns(const TSnapAlignList& List, double W, double H, QPointF& A);
// Applies resize records (AlLeft binds x, AlTop binds y) to a point.
void ApplySizeSnapAligns(const TSnapAlignList& List, QPointF& S);

struct TSnapSettings
{
    bool IsSnapAlign = true;
    bool IsSnapToGrid = false;
    int GridSize = 10;
};

// The frame's new position for a drag by (dX, dY) from P0 (frame size W x H):
// alignment records, the grid, or both, as the settings ask; rounded.
QPointF CalcMovePosition(const TSnapSettings& S, const TSnapGesture* G, QPointF P0, double W, double H,
                         double dX, double dY, TSnapAlignList& List);

// The snapped grip point. FrameRect is the frame in its parent's coordinates;
// (X, Y) is the mouse in frame coordinates; GripKind as above; Side the dragged
// sides.
QPointF CalcSizePoint(const TSnapSettings& S, const TSnapGesture* G, const QRectF& FrameRect, double X, double Y,
                      int GripKind, unsigned Side, TSnapAlignList& List);
