#include <components/UZorvRepeaterLayout.h>

#include <gtest/gtest.h>

namespace {

TEST(RepeaterLayout, GridOfA300By150RepeaterWithA100By40Seed)
{
    const TRepeaterGrid g = RepeaterGridLayout(300, 150, 100, 40, 20, 20);
    EXPECT_EQ(g.Cols, 3);
    EXPECT_EQ(g.Rows, 3);
    ASSERT_EQ(g.Cells.size(), 9);
    EXPECT_EQ(g.Cells[2].X, 240);
    EXPECT_EQ(g.Cells[8].Y, 120);
    EXPECT_EQ(g.Cells[5].Col, 2);
    EXPECT_EQ(g.Cells[5].Row, 1);
    EXPECT_EQ(g.HoriGridValues, (QList<float>{100, 120, 220, 240}));
    EXPECT_EQ(g.VertGridValues, (QList<float>{40, 60, 100, 120}));
}

TEST(RepeaterLayout, ExactFitsAddNoPartialCell)
{
    const TRepeaterGrid g = RepeaterGridLayout(240, 60, 100, 40, 20, 20);
    EXPECT_EQ(g.Cols, 2);
    EXPECT_EQ(g.Rows, 1);
    EXPECT_EQ(g.HoriGridValues, (QList<float>{100, 120}));
    EXPECT_TRUE(g.VertGridValues.isEmpty());
    EXPECT_TRUE(RepeaterGridLayout(300, 150, 0, 0, 0, 0).Cells.isEmpty());
}

TEST(RepeaterLayout, ResetGridValuesForANewCellWidth)
{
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
    EXPECT_FALSE(InferRepeaterSeed({QRectF(5, 0, 50, 30)}, single));
}

} // namespace
