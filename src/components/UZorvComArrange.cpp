/*
 * Pure calculations on lists of rectangles: the same rectangles go in, and new positions or sizes
 * come out at the same indexes, so a caller can pair the two lists by index. CalcComsAlignment
 * hands its two spacing modes to CalcComsEqualSpace, while CalcComsSize stands apart. No state is
 * kept between calls. An empty answer means there is nothing to apply, so it must be tested before
 * the result is indexed.
 */
#include "components/UZorvComArrange.h"

#include "foundation/HalvikError.h"

#include <algorithm>
#include <cmath>
#include <numeric>

bool IsHoriAlignment(TComsAlignment Mode)
{
    return Mode == CaLeft || Mode == CaCenter || Mode == CaRight || Mode == CaEqualSpaceHori;
}

std::vector<double> CalcComsAlignment(TComsAlignment Mode, const std::vector<QRectF>& Rects)
{
    if (Rects.size() < 2)
        return {};
    if (Mode == CaEqualSpaceHori || Mode == CaEqualSpaceVert)
        return CalcComsEqualSpace(Mode, Rects);
    // QRectF::united passes over a rectangle whose width and height are both zero, so the edges
    // are also tracked one by one: the edge modes count such a child, the two centre modes do not.
    QRectF S = Rects.front();
    double L = S.left(), T = S.top(), R = S.right(), B = S.bottom();
    for (const QRectF& Rc : Rects)
    {
        S = S.united(Rc);
        L = std::min(L, Rc.left());
        T = std::min(T, Rc.top());
        R = std::max(R, Rc.right());
        B = std::max(B, Rc.bottom());
    }
    std::vector<double> Out;
    Out.reserve(Rects.size());
    for (const QRectF& Rc : Rects)
        switch (Mode)
        {
        case CaLeft: Out.push_back(L); break;
        case CaCenter:
            // Both halves are rounded before the subtraction, ties going to the even number. Spans
            // 0..10 and 20..50 have their common centre at 25, so the new lefts are 25 - 5 = 20
            // and 25 - 15 = 10.
            Out.push_back(std::nearbyint(S.width() / 2 + S.left()) - std::nearbyint(Rc.width() / 2));
            break;
        case CaRight: Out.push_back(R - Rc.width()); break;
        case CaTop: Out.push_back(T); break;
        case CaMiddle:
            Out.push_back(std::nearbyint(S.height() / 2 + S.top()) - std::nearbyint(Rc.height() / 2));
            break;
        default: Out.push_back(B - Rc.height()); break;
        }
    return Out;
}

std::vector<double> CalcComsEqualSpace(TComsAlignment Mode, const std::vector<QRectF>& Rects)
{
    if (Mode != CaEqualSpaceHori && Mode != CaEqualSpaceVert)
        RaiseError(QStringLiteral("Invalid params."));
    const std::size_t N = Rects.size();
    if (N <= 2)
        return {};
    const bool Hori = Mode == CaEqualSpaceHori;
    auto Pos = [&](std::size_t I) { return Hori ? Rects[I].x() : Rects[I].y(); };
    auto Size = [&](std::size_t I) { return Hori ? Rects[I].width() : Rects[I].height(); };
    std::vector<std::size_t> Order(N);
    std::iota(Order.begin(), Order.end(), 0);
    std::stable_sort(Order.begin(), Order.end(), [&](std::size_t A, std::size_t B) { return Pos(A) < Pos(B); });
    double Sum = 0;
    for (std::size_t I = 0; I < N; ++I)
        Sum += Size(I);
    const std::size_t F = Order.front(), K = Order.back();
    // The free room between the outer two, less the sizes of the inner ones, is split into N - 1
    // gaps. With X 0, 50, 100 and widths 10, 20, 10 this is (100 - 10 - 20) / 2 = 35. Overlapping
    // children give a negative gap.
    const double Gap =
        std::nearbyint((Pos(K) - (Pos(F) + Size(F)) - (Sum - Size(F) - Size(K))) / static_cast<double>(N - 1));
    std::vector<double> Out(N);
    for (std::size_t I = 0; I < N; ++I)
        Out[I] = Pos(I);
    // The first and last in position order stay put; the middle one of that example goes to 0 + 10
    // + 35 = 45. What rounding leaves over falls into the last gap.
    for (std::size_t I = 1; I + 1 < N; ++I)
        Out[Order[I]] = Out[Order[I - 1]] + Size(Order[I - 1]) + Gap;
    return Out;
}

std::vector<QSizeF> CalcComsSize(TComsSizeMode Mode, double Value, const std::vector<QRectF>& Rects,
                                 const std::vector<bool>& Proportional, const QRectF& Avail)
{
    if (Rects.empty())
        return {};
    const bool Hori = Mode == CsShrikToSmallestHori || Mode == CsGrowToLargestHori || Mode == CsByValueHori;
    auto Dim = [Hori](const QRectF& R) { return Hori ? R.width() : R.height(); };
    double V = 0;
    switch (Mode)
    {
    case CsShrikToSmallestHori:
    case CsShrikToSmallestVert:
        V = Dim(*std::min_element(Rects.begin(), Rects.end(),
                                  [&](const QRectF& A, const QRectF& B) { return Dim(A) < Dim(B); }));
        break;
    case CsGrowToLargestHori:
    case CsGrowToLargestVert:
        V = Dim(*std::max_element(Rects.begin(), Rects.end(),
                                  [&](const QRectF& A, const QRectF& B) { return Dim(A) < Dim(B); }));
        break;
    default:
    {
        if (Value <= 0)
            return {};
        // The child furthest right (down), the first one on ties, must still fit.
        const QRectF* M = &Rects.front();
        for (const QRectF& R : Rects)
            if ((Hori ? R.x() > M->x() : R.y() > M->y()))
                M = &R;
        // With the furthest child at X 450 and the area ending at 500, a Value of 80 is cut to 50
        // for every child.
        V = std::min(Value, Hori ? Avail.right() - M->x() : Avail.bottom() - M->y());
        break;
    }
    }
    std::vector<QSizeF> Out;
    Out.reserve(Rects.size());
    for (std::size_t I = 0; I < Rects.size(); ++I)
    {
        QSizeF S = Rects[I].size();
        // A Proportional list shorter than Rects is allowed; the children past its end count as
        // not proportional.
        const bool Prop = I < Proportional.size() && Proportional[I];
        if (Hori || Prop)
            S.setWidth(V);
        if (!Hori || Prop)
            S.setHeight(V);
        Out.push_back(S);
    }
    return Out;
}
