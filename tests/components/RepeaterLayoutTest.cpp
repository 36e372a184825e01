/*
 * Checks the repeater's grid arithmetic on plain numbers, with no component or page. One direction
 * goes from a repeater size, a cell size and gaps to cell positions and grid values; the other
 * recovers the cell size and gaps from saved cell rectangles. The last test joins both, feeding a
 * computed grid back in and growing it.
 */
#include <components/UZorvRepeaterLayout.h>

#include <gtest/gtest.h>

namespace {

TEST(RepeaterLayout, GridOfA300By150RepeaterWithA100By40Seed)
{
    const TRepeaterGrid g = RepeaterGridLayout(300, 150, 100, 40, 20, 20);
    // Columns start every 100 + 20 = 120: 0, 120 and 240 lie inside 300. Rows start every 60: 0,
    // 60 and 120 lie inside 150.
    EXPECT_EQ(g.Cols, 3);
    EXPECT_EQ(g.Rows, 3);
    ASSERT_EQ(g.Cells.size(), 9);
    EXPECT_EQ(g.Cells[2].X, 240);
    EXPECT_EQ(g.Cells[8].Y, 120);
    // Cells run row by row, so index 5 is 1 * 3 + 2: row 1, column 2.
    EXPECT_EQ(g.Cells[5].Col, 2);
    EXPECT_EQ(g.Cells[5].Row, 1);
    // Each pair is the end of one cell and the start of the next.
    EXPECT_EQ(g.HoriGridValues, (QList<float>{100, 120, 220, 240}));
    EXPECT_EQ(g.VertGridValues, (QList<float>{40, 60, 100, 120}));
}

TEST(RepeaterLayout, ARepeaterOfAnySizeLaysOutAtMostItsLimitOfCells)
{
    // Sizes from outside (or a drag) ask for billions of one-pixel cells, each a copy of the seed.
    const struct
    {
        float W, H, Cell;
        int Cols, Rows;
    } cases[] = {
        {1e9f, 1e9f, 1, kMaxRepeaterCells, 1},
        {50, 1e9f, 1, 50, kMaxRepeaterCells / 50},
        {3e38f, 3e38f, 1e-30f, kMaxRepeaterCells, 1},
        {100, 100, 10, 10, 10},
    };
    // Columns are served first: a width of 50 keeps its 50 columns and the rows are cut to the
    // limit divided by 50.
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.W << " x " << c.H << " of " << c.Cell);
        const TRepeaterGrid g = RepeaterGridLayout(c.W, c.H, c.Cell, c.Cell, 0, 0);
        EXPECT_EQ(g.Cols, c.Cols);
        EXPECT_EQ(g.Rows, c.Rows);
        EXPECT_EQ(g.Cells.size(), qsizetype(c.Cols) * c.Rows);
        EXPECT_LE(g.Cells.size(), kMaxRepeaterCells);
        // Each inner border gives two values, even when a gap of 0 makes them equal.
        EXPECT_EQ(g.HoriGridValues.size(), 2 * (c.Cols - 1));
        EXPECT_EQ(g.VertGridValues.size(), 2 * (c.Rows - 1));
    }
}

TEST(RepeaterLayout, ExactFitsAddNoPartialCell)
{
    // A third column would start at 240 and a second row at 60, exactly on the edges, so neither
    // is made.
    const TRepeaterGrid g = RepeaterGridLayout(240, 60, 100, 40, 20, 20);
    EXPECT_EQ(g.Cols, 2);
    EXPECT_EQ(g.Rows, 1);
    EXPECT_EQ(g.HoriGridValues, (QList<float>{100, 120}));
    EXPECT_TRUE(g.VertGridValues.isEmpty());
    // A cell size of zero gives an empty grid.
    EXPECT_TRUE(RepeaterGridLayout(300, 150, 0, 0, 0, 0).Cells.isEmpty());
}

TEST(RepeaterLayout, ResetGridValuesForANewCellWidth)
{
    // The first argument counts values, not columns: 4 values are two borders.
    EXPECT_EQ(RepeaterResetGridValues(4, 80, 20), (QList<float>{80, 100, 180, 200}));
    EXPECT_TRUE(RepeaterResetGridValues(0, 80, 20).isEmpty());
}

TEST(RepeaterLayout, TheSeedComesBackFromSavedCells)
{
    // The cells a saved 300 x 150 repeater holds, in any order.
    QList<QRectF> cells;
    for (const TRepeaterCellPos &c : RepeaterGridLayout(300, 150, 100, 40, 20, 20).Cells)
        cells.prepend(QRectF(c.X, c.Y, 100, 40));
    TRepeaterSeedGeometry s;
    ASSERT_TRUE(InferRepeaterSeed(cells, s));
    // Prepending put the origin cell last, so the seed must be found by position, not by index.
    EXPECT_EQ(cells[s.SeedIndex].topLeft(), QPointF(0, 0));
    EXPECT_EQ(s.ChildWidth, 100);
    EXPECT_EQ(s.ChildHeight, 40);
    EXPECT_EQ(s.HoriGap, 20);
    EXPECT_EQ(s.VertGap, 20);
    // Grows again: a wider repeater gets a fourth column.
    EXPECT_EQ(RepeaterGridLayout(400, 150, s.ChildWidth, s.ChildHeight, s.HoriGap, s.VertGap).Cols, 4);

    TRepeaterSeedGeometry single;
    ASSERT_TRUE(InferRepeaterSeed({QRectF(0, 0, 50, 30)}, single));
    EXPECT_EQ(single.HoriGap, 20) << "no neighbour: the default gap";
    // No cell lies at the origin, so there is no seed to take.
    EXPECT_FALSE(InferRepeaterSeed({QRectF(5, 0, 50, 30)}, single));
}

} // namespace
