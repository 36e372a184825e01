#include "editor/USnapAlign.h"

#include <cmath>

namespace
{

std::int32_t RoundI(double V)
{
    return static_cast<std::int32_t>(std::nearbyint(V));
}

bool Near(double A, double B, double Tol)
{
    return std::fabs(A - B) <= Tol;
}

void Add(TSnapAlignList& List, double Value, TAlign Align, bool IsShowLine = true)
{
    List.push_back(TSnapAlignRec{RoundI(Value), Align, IsShowLine});
}

bool IsHoriKind(TAlign A)
{
    return A == AlLeft || A == AlCenter || A == AlRight;
}

void AddOffset(const TSnapGesture& G, TSnapAlignList& List, std::size_t From)
{
    const std::int32_t OX = RoundI(G.PosOffset.x());
    const std::int32_t OY = RoundI(G.PosOffset.y());
    for (std::size_t I = From; I < List.size(); ++I)
        List[I].Value += IsHoriKind(List[I].Align) ? OX : OY;
}

// Closed intervals [A0, A1] and [B0, B1] meet.
bool Overlap(double A0, double A1, double B0, double B1)
{
    return A0 <= B1 && B0 <= A1;
}

// Whether V / G is a whole number.
bool OnGrid(double V, int G)
{
    const double Q = V / G;
    return Q == std::trunc(Q);
}

double GridDown(double V, int G)
{
    return std::trunc(V / G) * G;
}

double GridUp(double V, int G)
{
    return (std::trunc(V / G) + 1) * G;
}

}  // namespace

bool HasHoriAlign(const TSnapAlignList& List)
{
    for (const TSnapAlignRec& R : List)
        if (IsHoriKind(R.Align))
            return true;
    return false;
}

namespace
{

// One axis of a moved frame: its near side Lo, its size, and the records its
// near side, far side and centre give on that axis.
struct TMoveAxis
{
    double Lo, Size;
    TAlign Near, Far, Centre;
};

// Page edges: at most one record per axis, the first that matches.
void AddPageEdges(TSnapAlignList& List, const TMoveAxis& A, double Page, double M, double Tol)
{
    const double Hi = A.Lo + A.Size;
    for (double V : {0.0, M, 2 * M})
        if (Near(A.Lo, V, Tol))
            return Add(List, V, A.Near);
    for (double V : {Page - M, Page - 2 * M, Page})
        if (Near(Hi, V, Tol))
            return Add(List, V, A.Far);
}

// Guide lines are visible themselves, so their records draw no snap line.
void AddGuide(TSnapAlignList& List, const TMoveAxis& A, double V, double Tol)
{
    if (Near(A.Lo, V, Tol))
        Add(List, V, A.Near, false);
    if (Near(A.Lo + A.Size, V, Tol))
        Add(List, V, A.Far, false);
}

// A child's records on one axis: Pos and Size its own there, InLo and InHi its
// inner rectangle's sides, Overlaps whether it overlaps the frame across. The
// gaps count only for a child across from the frame; so does the inner near
// side on the y axis (InLoNeedsOverlap), unlike on the x axis.
void AddChildAxis(TSnapAlignList& List, const TMoveAxis& A, double Pos, double Size, bool Overlaps, bool HasInner,
                  double InLo, double InHi, bool InLoNeedsOverlap, double M, double Tol)
{
    const double Lo = A.Lo, Hi = A.Lo + A.Size;
    if (Near(Lo, Pos, Tol))
        Add(List, Pos, A.Near);
    if (Overlaps)
    {
        if (Near(Lo, Pos + Size, Tol))
            Add(List, Pos + Size, A.Near);
        if (Near(Lo, Pos + Size + M, Tol))
            Add(List, Pos + Size + M, A.Near);
    }
    if (HasInner && (Overlaps || !InLoNeedsOverlap) && Near(Lo, Pos + InLo, Tol))
        Add(List, Pos + InLo, A.Near);
    if (Near(Hi, Pos + Size, Tol))
        Add(List, Pos + Size, A.Far);
    if (Overlaps)
    {
        if (Near(Hi, Pos, Tol))
            Add(List, Pos, A.Far);
        if (Near(Hi, Pos - M, Tol))
            Add(List, Pos - M, A.Far);
    }
    if (HasInner && Near(Hi, Pos + InHi, Tol))
        Add(List, Pos + InHi, A.Far);
    if (Near(Lo + A.Size / 2, Pos + Size / 2, Tol / 2))
        Add(List, Pos + Size / 2, A.Centre);
}

}  // namespace

void CalcMoveSnapAligns(const TSnapGesture& G, const QRectF& Rect, TSnapAlignList& List)
{
    List.clear();
    const double Tol = G.Tolerance;
    const double M = G.Margin;
    const TMoveAxis X{Rect.left(), Rect.width(), AlLeft, AlRight, AlCenter};
    const TMoveAxis Y{Rect.top(), Rect.height(), AlTop, AlBottom, AlMiddle};

    if (G.HoriCentre && Near(X.Lo + X.Size / 2, G.CW / 2, Tol))
        Add(List, G.CW / 2, AlCenter);
    if (G.VertCentre && Near(Y.Lo + Y.Size / 2, G.CH / 2, Tol))
        Add(List, G.CH / 2, AlMiddle);
    AddPageEdges(List, X, G.CW, M, Tol);
    AddPageEdges(List, Y, G.CH, M, Tol);
    if (G.HasGuideLines)
        for (const TSnapGuide& Gl : G.Guides)
            AddGuide(List, Gl.IsHori ? X : Y, Gl.Value, Tol);
    for (const TSnapTarget& C : G.Children)
    {
        if (C.Selected)
            continue;
        const QRectF& I = C.Inner;
        AddChildAxis(List, X, C.X, C.W, Overlap(C.Y, C.Y + C.H, Y.Lo, Y.Lo + Y.Size), C.HasInnerRect, I.left(),
                     I.right(), false, M, Tol);
        AddChildAxis(List, Y, C.Y, C.H, Overlap(C.X, C.X + C.W, X.Lo, X.Lo + X.Size), C.HasInnerRect, I.top(),
                     I.bottom(), true, M, Tol);
    }
    AddOffset(G, List, 0);
}

namespace
{

// Page-edge and guide-line records of a dragged point.
void AddSizeFixed(const TSnapGesture& G, int GripKind, double PX, double PY, TSnapAlignList& List)
{
    const double Tol = G.Tolerance, M = G.Margin;
    auto Edge = [&](double P, double Size, TAlign A)
    {
        const double Cands[] = {0, M, 2 * M, Size, Size - 2 * M, Size - M};
        for (double V : Cands)
            if (Near(P, V, Tol))
            {
                Add(List, V, A);
                return;
            }
    };
    if (GripKind & 1)
        Edge(PX, G.PageW, AlLeft);
    if (GripKind & 2)
        Edge(PY, G.PageH, AlTop);
    if (G.HasGuideLines)
        for (const TSnapGuide& Gl : G.Guides)
        {
            if (Gl.IsHori)
            {
                if (Near(PX, Gl.Value, Tol))
                    Add(List, Gl.Value, AlLeft);
            }
            else if (Near(PY, Gl.Value, Tol))
                Add(List, Gl.Value, AlTop);
        }
}

// The record a child gives the dragged point on one axis, if any. P: the
// point's coordinate; Pos, Size: the child's on that axis; Overlaps: the child
// overlaps the frame across; NearSide, FarSide: the frame is dragged by its
// left/top side, right/bottom side; In0, In1: inner rectangle sides.
bool ChildSizeValue(double P, double Pos, double Size, bool Overlaps, bool NearSide, bool FarSide, bool HasInner,
                    double InFar, double InNear, double Tol, double M, double& V)
{
    if (Near(P, Pos, Tol))
        return V = Pos, true;
    if (Near(P, Pos + Size, Tol))
        return V = Pos + Size, true;
    if (Near(P, Pos + Size / 2, Tol / 2))
        return V = Pos + Size / 2, true;
    if (!Overlaps)
        return false;
    if (Near(P, Pos + Size + M, Tol))
        return NearSide ? (V = Pos + Size + M, true) : false;
    if (Near(P, Pos - M, Tol))
        return FarSide ? (V = Pos - M, true) : false;
    if (Near(P, Pos + InFar, Tol))
        return HasInner ? (V = Pos + InFar, true) : false;
    if (Near(P, Pos + InNear, Tol) && HasInner)
        return V = Pos + InNear, true;
    return false;
}

}  // namespace

void CalcSizeSnapAligns(const TSnapGesture& G, const QRectF& Rect, int GripKind, double X, double Y, unsigned Side,
                        TSnapAlignList& List)
{
    List.clear();
    if (G.Children.empty())
        return;  // the page and guide records come with the children
    const double Tol = G.Tolerance, M = G.Margin;
    const bool L = Side & unsigned(TSnapSizeSide::Left), R = Side & unsigned(TSnapSizeSide::Right);
    const bool T = Side & unsigned(TSnapSizeSide::Top), B = Side & unsigned(TSnapSizeSide::Bottom);

    // The page and guide records are repeated before every child and a later
    // record wins, so the list "c1 P c2 P ... P cn" answers every query the same
    // as "c1 ... c(n-1) P cn": the fixed part is matched once per step.
    auto ChildRecords = [&](const TSnapTarget& C)
    {
        if (C.Selected)
            return;
        double V = 0;
        if ((GripKind & 1) &&
            ChildSizeValue(X, C.X, C.W, Overlap(C.Y, C.Y + C.H, Rect.top(), Rect.bottom()), L, R, C.HasInnerRect,
                           C.Inner.right(), C.Inner.left(), Tol, M, V))
            Add(List, V, AlLeft);
        if ((GripKind & 2) &&
            ChildSizeValue(Y, C.Y, C.H, Overlap(C.X, C.X + C.W, Rect.left(), Rect.right()), T, B, C.HasInnerRect,
                           C.Inner.top(), C.Inner.bottom(), Tol, M, V))
            Add(List, V, AlTop);
    };
    const std::size_t N = G.Children.size();
    for (std::size_t I = 0; I + 1 < N; ++I)
        ChildRecords(G.Children[I]);
    AddSizeFixed(G, GripKind, X, Y, List);
    ChildRecords(G.Children[N - 1]);
    AddOffset(G, List, 0);
}

void ApplyMoveSnapAligns(const TSnapAlignList& List, double W, double H, QPointF& A)
{
    for (const TSnapAlignRec& R : List)
        switch (R.Align)
        {
        case AlLeft: A.setX(R.Value); break;
        case AlCenter: A.setX(R.Value - std::nearbyint(W / 2)); break;
        case AlRight: A.setX(R.Value - W); break;
        case AlTop: A.setY(R.Value); break;
        case AlMiddle: A.setY(R.Value - std::nearbyint(H / 2)); break;
        case AlBottom: A.setY(R.Value - H); break;
        }
}

void ApplySizeSnapAligns(const TSnapAlignList& List, QPointF& S)
{
    for (const TSnapAlignRec& R : List)
        if (R.Align == AlLeft)
            S.setX(R.Value);
        else if (R.Align == AlTop)
            S.setY(R.Value);
}

namespace
{

QPointF Combine(const TSnapSettings& S, const TSnapAlignList& List, QPointF N, QPointF A, QPointF Gr)
{
    QPointF Res = N;
    if (S.IsSnapAlign && S.IsSnapToGrid)
    {
        Res = Gr;
        if (!List.empty())
        {
            if (HasHoriAlign(List))
                Res.setX(A.x());
            else
                Res.setY(A.y());
        }
    }
    else if (S.IsSnapAlign)
        Res = A;
    else if (S.IsSnapToGrid)
        Res = Gr;
    return QPointF(std::nearbyint(Res.x()), std::nearbyint(Res.y()));
}

}  // namespace

QPointF CalcMovePosition(const TSnapSettings& S, const TSnapGesture* G, QPointF P0, double W, double H, double dX,
                         double dY, TSnapAlignList& List)
{
    List.clear();
    const QPointF N = P0 + QPointF(dX, dY);
    QPointF A = P0, Gr = P0;
    if (S.IsSnapAlign)
    {
        A = N;
        if (G)
        {
            CalcMoveSnapAligns(*G, QRectF(N - G->PosOffset, QSizeF(W, H)), List);
            ApplyMoveSnapAligns(List, W, H, A);
        }
    }
    const int Grid = S.GridSize;
    if (S.IsSnapToGrid && Grid > 0)
    {
        const bool OffX = !OnGrid(P0.x(), Grid), OffY = !OnGrid(P0.y(), Grid);
        if (List.empty() && (OffX || OffY))
        {
            // An off-grid frame first reaches the next grid line in the drag's
            // direction, x before y.
            auto Step = [Grid](double P, double D)
            {
                const double Up = GridUp(P, Grid), Down = GridDown(P, Grid);
                if (D > Up - P)
                    return Up;
                if (D < Down - P)
                    return Down;
                return P;
            };
            if (OffX)
                Gr.setX(Step(P0.x(), dX));
            else
                Gr.setY(Step(P0.y(), dY));
        }
        else
            Gr = QPointF(std::trunc(dX / Grid) * Grid + P0.x(), std::trunc(dY / Grid) * Grid + P0.y());
    }
    return Combine(S, List, N, A, Gr);
}

QPointF CalcSizePoint(const TSnapSettings& S, const TSnapGesture* G, const QRectF& FrameRect, double X, double Y,
                      int GripKind, unsigned Side, TSnapAlignList& List)
{
    List.clear();
    const QPointF Origin = FrameRect.topLeft();
    const QPointF Q = QPointF(X, Y) + Origin;
    QPointF A(X, Y), Gr(X, Y);
    if (S.IsSnapAlign && G)
    {
        CalcSizeSnapAligns(*G, FrameRect.translated(-G->PosOffset), GripKind, Q.x() - G->PosOffset.x(),
                           Q.y() - G->PosOffset.y(), Side, List);
        if (!List.empty())
        {
            QPointF Sp = Q;
            ApplySizeSnapAligns(List, Sp);
            A = Sp - Origin;
        }
    }
    const int Grid = S.GridSize;
    if (S.IsSnapToGrid && Grid > 0 && List.empty() && (!OnGrid(Q.x(), Grid) || !OnGrid(Q.y(), Grid)))
    {
        // A coordinate already on the grid stays, also on the right or bottom
        // side (stepping it up a cell would jump away from the mouse).
        auto Snap = [Grid](double P, bool Up)
        { return OnGrid(P, Grid) ? P : (Up ? GridUp(P, Grid) : GridDown(P, Grid)); };
        const QPointF Sp(Snap(Q.x(), Side & unsigned(TSnapSizeSide::Right)),
                         Snap(Q.y(), Side & unsigned(TSnapSizeSide::Bottom)));
        Gr = Sp - Origin;
    }
    return Combine(S, List, QPointF(X, Y), A, Gr);
}
