#pragma once

#include <QList>
#include <QRectF>

/**
 * The grid of a repeater, apart from its cells: where cells go for a size,
 * the gap lines the selection frame drags, their values after a new cell
 * size or gap, and the seed recovered from saved cells. The repeater class
 * applies them to its child cells.
 */

/** One cell position of the grid. */
struct TRepeaterCellPos
{
    int Col = 0, Row = 0;
    float X = 0, Y = 0;
};

struct TRepeaterGrid
{
    QList<TRepeaterCellPos> Cells; // row by row, left to right
    QList<float> HoriGridValues;   // x of the vertical gap lines: column end, next column start, ...
    QList<float> VertGridValues;   // y of the horizontal gap lines
    int Cols = 0, Rows = 0;
};

/** Cells a repeater lays out at most (each a copy of its seed). */
constexpr int kMaxRepeaterCells = 10000;

/** The cells (and gap lines) that fill @p AWidth x @p AHeight with items of
 *  @p AChildW x @p AChildH and the given gaps: a cell is placed wherever it
 *  at least starts inside the repeater, up to kMaxRepeaterCells (as many
 *  columns as fit, then as many rows as the rest allows). Empty for a
 *  non-positive pitch. */
TRepeaterGrid RepeaterGridLayout(float AWidth, float AHeight, float AChildW, float AChildH, float AHoriGap,
                                 float AVertGap);

/** Gap-line values after a new cell size and gap: odd positions (from 1) end
 *  a column, even ones start the next. Keeps the number of values. */
QList<float> RepeaterResetGridValues(int ACount, float ANewChildSize, float AGap);

/** The seed of a repeater read back from a page: cell size from the cell at
 *  the top-left, gaps from its right and lower neighbours (20 when there is
 *  none). False when no cell sits at (0, 0). */
struct TRepeaterSeedGeometry
{
    float ChildWidth = 0, ChildHeight = 0;
    float HoriGap = 20, VertGap = 20;
    int SeedIndex = -1;
};
bool InferRepeaterSeed(const QList<QRectF> &ACells, TRepeaterSeedGeometry &AResult);
