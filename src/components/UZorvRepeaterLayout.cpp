/*
 * Does a repeater's grid arithmetic on plain sizes and positions, touching no component. One
 * function turns an area into cell positions and gap lines, another recomputes one axis of those
 * lines, and the last works backwards from cell rectangles to size and gaps. They share no state,
 * only the convention that columns and rows repeat every cell size plus gap.
 */
#include "UZorvRepeaterLayout.h"

#include <foundation/ZvValueForms.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

qint64 CountFor(float ASize, float APitch)
{
    const float q = ASize / APitch;
    const qint64 whole = TruncToInt(q);
    // Rounds up, so a partly visible cell counts: 250 / 120 gives 3, while 240 / 120 gives exactly
    // 2.
    return whole + (q != float(whole) ? 1 : 0);
}

} // namespace

TRepeaterGrid RepeaterGridLayout(float AWidth, float AHeight, float AChildW, float AChildH, float AHoriGap,
                                 float AVertGap)
{
    TRepeaterGrid g;
    const float pw = AChildW + AHoriGap, ph = AChildH + AVertGap;
    if (pw <= 0 || ph <= 0 || AWidth <= 0 || AHeight <= 0)
        return g;
    // Each cell is a copy of the seed, and a size read or dragged may ask for any number of
    // them: the grid holds at most kMaxRepeaterCells, the columns first.
    const qint64 cols = std::min<qint64>(CountFor(AWidth, pw), kMaxRepeaterCells);
    // Rows get what the columns leave of the limit: 300 columns allow at most 33 rows.
    const qint64 rows = std::min<qint64>(CountFor(AHeight, ph), kMaxRepeaterCells / cols);
    g.Cols = int(cols);
    g.Rows = int(rows);
    float y = 0;
    for (int r = 0; r < g.Rows; ++r)
    {
        float x = 0;
        for (int c = 0; c < g.Cols; ++c)
        {
            g.Cells.append({c, r, x, y});
            x += AChildW;
            // All rows share these lines, so the first row alone records them; the last column has
            // no gap after it.
            if (r == 0 && c != g.Cols - 1)
                g.HoriGridValues << x << x + AHoriGap;
            x += AHoriGap;
        }
        y += AChildH;
        if (r != g.Rows - 1)
            g.VertGridValues << y << y + AVertGap;
        y += AVertGap;
    }
    return g;
}

QList<float> RepeaterResetGridValues(int ACount, float ANewChildSize, float AGap)
{
    QList<float> out;
    for (int i = 1; i <= ACount; ++i)
    {
        // With size 100 and gap 20 the values run 100, 120, 220, 240; an even position builds on
        // the odd one before it.
        if (i % 2 == 1)
            out << float(i / 2 + 1) * ANewChildSize + float(i / 2) * AGap;
        else
            out << out.last() + AGap;
    }
    return out;
}

bool InferRepeaterSeed(const QList<QRectF> &ACells, TRepeaterSeedGeometry &AResult)
{
    AResult = TRepeaterSeedGeometry();
    for (int i = 0; i < ACells.size(); ++i)
        if (ACells[i].topLeft() == QPointF(0, 0))
        {
            AResult.SeedIndex = i;
            break;
        }
    if (AResult.SeedIndex < 0)
        return false;
    const QRectF seed = ACells[AResult.SeedIndex];
    AResult.ChildWidth = float(seed.width());
    AResult.ChildHeight = float(seed.height());
    // The nearest cell to the right in the first row, and below in the first column.
    qreal right = std::numeric_limits<qreal>::max(), below = std::numeric_limits<qreal>::max();
    for (const QRectF &c : ACells)
    {
        if (c.y() == 0 && c.x() > 0)
            right = std::min(right, c.x());
        if (c.x() == 0 && c.y() > 0)
            below = std::min(below, c.y());
    }
    // A neighbour at x 120 beside a seed 100 wide gives 20; overlapping cells give a negative gap.
    if (right != std::numeric_limits<qreal>::max())
        AResult.HoriGap = float(right - seed.width());
    if (below != std::numeric_limits<qreal>::max())
        AResult.VertGap = float(below - seed.height());
    return true;
}
