// Aligning, spacing and sizing the selection's bounds.
#include "components/UZorvComArrange.h"
#include "foundation/HalvikError.h"

#include <gtest/gtest.h>

TEST(ComArrangeTest, AlignmentTable)
{
    const std::vector<QRectF> Two = {{0, 0, 10, 20}, {100, 30, 11, 15}};
    struct Case
    {
        TComsAlignment Mode;
        std::vector<double> Want;
    } Cases[] = {
        {CaLeft, {0, 0}},
        // S = (0, 111): centre Round(55.5) = 56; widths 10 and 11 give 51 and 56 - Round(5.5) = 50.
        {CaCenter, {51, 50}},
        {CaRight, {101, 100}},
        {CaTop, {0, 0}},
        // S = (0, 45): Round(22.5) = 22; heights 20, 15: 22 - 10, 22 - Round(7.5) = 14.
        {CaMiddle, {12, 14}},
        {CaBottom, {25, 30}},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(CalcComsAlignment(C.Mode, Two), C.Want) << C.Mode;
    EXPECT_TRUE(CalcComsAlignment(CaLeft, {QRectF(5, 5, 10, 10)}).empty());  // one selected: nothing
}

TEST(ComArrangeTest, EqualSpacing)
{
    // Listed out of order: sorting by position decides who is first and last.
    const std::vector<QRectF> Three = {{100, 0, 10, 10}, {50, 0, 20, 10}, {0, 0, 10, 10}};
    EXPECT_EQ(CalcComsEqualSpace(CaEqualSpaceHori, Three), (std::vector<double>{100, 45, 0}));
    EXPECT_EQ(CalcComsAlignment(CaEqualSpaceHori, Three), (std::vector<double>{100, 45, 0}));
    const std::vector<QRectF> Vert = {{0, 0, 5, 10}, {0, 13, 5, 10}, {0, 14, 5, 30}, {0, 100, 5, 10}};
    // Gap = Round((100 - 10 - 40) / 3) = Round(16.67) = 17.
    EXPECT_EQ(CalcComsEqualSpace(CaEqualSpaceVert, Vert), (std::vector<double>{0, 27, 54, 100}));
    EXPECT_TRUE(CalcComsEqualSpace(CaEqualSpaceHori, {Three[0], Three[1]}).empty());
    EXPECT_THROW(CalcComsEqualSpace(CaLeft, Three), EZvException);
}

TEST(ComArrangeTest, SizingTable)
{
    const std::vector<QRectF> R = {{0, 0, 30, 40}, {200, 10, 50, 20}, {200, 500, 10, 10}};
    const std::vector<bool> Prop = {false, false, true};  // an icon keeps its square
    const QRectF Avail(0, 0, 300, 600);
    using S = std::vector<QSizeF>;
    EXPECT_EQ(CalcComsSize(CsGrowToLargestHori, 0, R, Prop, Avail), (S{{50, 40}, {50, 20}, {50, 50}}));
    EXPECT_EQ(CalcComsSize(CsShrikToSmallestVert, 0, R, Prop, Avail), (S{{30, 10}, {50, 10}, {10, 10}}));
    // By value stops at the area's right edge, measured from the first child with the greatest X.
    EXPECT_EQ(CalcComsSize(CsByValueHori, 500, R, Prop, Avail), (S{{100, 40}, {100, 20}, {100, 100}}));
    EXPECT_EQ(CalcComsSize(CsByValueVert, 60, R, Prop, Avail), (S{{30, 60}, {50, 60}, {60, 60}}));
    EXPECT_TRUE(CalcComsSize(CsByValueHori, 0, R, Prop, Avail).empty());
}
