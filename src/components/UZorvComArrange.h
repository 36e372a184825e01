// Arithmetic of aligning, spacing and sizing a group's selected children.
//
// The group runs these over the selection's bounds (selection order) and
// applies and records what they answer; keeping the numbers apart lets the
// rounding and ordering rules be checked without building components.
#pragma once

#include <QRectF>
#include <QSizeF>

#include <vector>

enum TComsAlignment { CaLeft, CaCenter, CaRight, CaTop, CaMiddle, CaBottom, CaEqualSpaceHori, CaEqualSpaceVert };
enum TComsSizeMode
{
    CsShrikToSmallestHori,
    CsGrowToLargestHori,
    CsByValueHori,
    CsShrikToSmallestVert,
    CsGrowToLargestVert,
    CsByValueVert
};

// Whether the mode moves X (else Y).
bool IsHoriAlignment(TComsAlignment Mode);

// The new X (or Y) of every rectangle, in input order; empty with fewer than
// two rectangles. The spacing modes answer through CalcComsEqualSpace.
std::vector<double> CalcComsAlignment(TComsAlignment Mode, const std::vector<QRectF>& Rects);

// Equal spacing: the new X (CaEqualSpaceHori) or Y (CaEqualSpaceVert) of every
// rectangle, in input order; empty with two or fewer. Any other mode raises
// "Invalid params.".
std::vector<double> CalcComsEqualSpace(TComsAlignment Mode, const std::vector<QRectF>& Rects);

// The new size of every rectangle, in input order; empty when nothing changes
// at all (no rectangles, or a by-value mode with Value <= 0). A proportional
// child takes the same value in the other dimension too. Avail is the area for
// components: a by-value size stops at its right (bottom) edge, measured from
// the child with the greatest X (Y).
std::vector<QSizeF> CalcComsSize(TComsSizeMode Mode, double Value, const std::vector<QRectF>& Rects,
                                 const std::vector<bool>& Proportional, const QRectF& Avail);
