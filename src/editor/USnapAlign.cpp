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

void CalcMoveSnapAligns(const TSnapGesture& G, const QRectF& Rect, TSnapAlignList& List)
{
    List.clear();
    const double Tol = G.Tolerance;
    const double M = G.Margin;
    const double L = Rect.left(), T = Rect.top(), W = Rect.width(), H = Rect.height();
    const double CW = G.CW, CH = G.CH;

    if (G.HoriCentre && Near(L + W / 2, CW / 2, Tol))
        Add(List, CW / 2, AlCenter);
    if (G.VertCentre && Near(T + H / 2, CH / 2, Tol))
        Add(List, CH / 2, AlMiddle);

    // Page edges: at most one record per axis, the first that matches.
    if (Near(L, 0, Tol))
        Add(List, 0, AlLeft);
    else if (Near(L, M, Tol))
        Add(List, M, AlLeft);
    else if (Near(L, 2 * M, Tol))
        Add(List, 2 * M, AlLeft);
    else if (Near(L + W, CW - M, Tol))
        Add(List, CW - M, AlRight);
    else if (Near(L + W, CW - 2 * M, Tol))
        Add(List, CW - 2 * M, AlRight);
    else if (Near(L + W, CW, Tol))
        Add(List, CW, AlRight);

    if (Near(T, 0, Tol))
        Add(List, 0, AlTop);
    else if (Near(T, M, Tol))
        Add(List, M, AlTop);
    else if (Near(T, 2 * M, Tol))
        Add(List, 2 * M, AlTop);
    else if (Near(T + H, CH - M, Tol))
        Add(List, CH - M, AlBottom);
    else if (Near(T + H, CH - 2 * M, Tol))
        Add(List, CH - 2 * M, AlBottom);
    else if (Near(T + H, CH, Tol))
        Add(List, CH, AlBottom);

    // Guide lines are visible themselves, so their records draw no snap line.
    if (G.HasGuideLines)
        for (const TSnapGuide& Gl : G.Guides)
        {
            const double V = Gl.Value;
            if (Gl.IsHori)
            {
                if (Near(L, V, Tol))
                    Add(List, V, AlLeft, false);
                if (Near(L + W, V, Tol))
                    Add(List, V, AlRight, false);
            }
            else
            {
                if (Near(T, V, Tol))
                    Add(List, V, AlTop, false);
                if (Near(T + H, V, Tol))
                    Add(List, V, AlBottom, false);
            }
        }

    const double R = L + W, B = T + H;
    for (const TSnapTarget& C : G.Children)
    {
        if (C.Selected)
            continue;
        const double X = C.X, Y = C.Y, Wc = C.W, Hc = C.H;
        const bool VertOverlap = Overlap(Y, Y + Hc, T, B);
        const bool HoriOverlap = Overlap(X, X + Wc, L, R);
        const QRectF& I = C.Inner;

        if (Near(L, X, Tol))
            Add(List, X, AlLeft);
        if (VertOverlap)
        {
            if (Near(L, X + Wc, Tol))
                Add(List, X + Wc, AlLeft);
            if (Near(L, X + Wc + M, Tol))
                Add(List, X + Wc + M, AlLeft);
        }
        if (C.HasInnerRect && Near(L, X + I.left(), Tol))
            Add(List, X + I.left(), AlLeft);
        if (Near(R, X + Wc, Tol))
            Add(List, X + Wc, AlRight);
        if (VertOverlap)
        {
            if (Near(R, X, Tol))
                Add(List, X, AlRight);
            if (Near(R, X - M, Tol))
                Add(List, X - M, AlRight);
        }
        if (C.HasInnerRect && Near(R, X + I.right(), Tol))
            Add(List, X + I.right(), AlRight);
        if (Near(L + W / 2, X + Wc / 2, Tol / 2))
            Add(List, X + Wc / 2, AlCenter);

        if (Near(T, Y, Tol))
            Add(List, Y, AlTop);
        if (HoriOverlap)
        {
            if (Near(T, Y + Hc, Tol))
                Add(List, Y + Hc, AlTop);
            if (Near(T, Y + Hc + M, Tol))
                Add(List, Y + Hc + M, AlTop);
            if (C.HasInnerRect && Near(T, Y + I.top(), Tol))
                Add(List, Y + I.top(), AlTop);
        }
        if (Near(B, Y + Hc, Tol))
            Add(List, Y + Hc, AlBottom);
        if (HoriOverlap)
        {
            if (Near(B, Y, Tol))
                Add(List, Y, AlBottom);
            if (Near(B, Y - M, Tol))
                Add(List, Y - M, AlBottom);
        }
        if (C.HasInnerRect && Near(B, Y + I.bottom(), Tol))
            Add(List, Y + I.bottom(), AlBottom);
        if (Near(T + H / 2, Y + Hc / 2, Tol / 2))
            Add(List, Y + Hc / 2, AlMiddle);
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
