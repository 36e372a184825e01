/*
 * Checks how a tool bar sizes itself from its child buttons: MeasureSize packs the visible ones
 * from a 2-pixel edge, while a change of gap or direction lays them out again without that call.
 */
#include <controls/UCustomToolbar.h>

#include <gtest/gtest.h>

#include <QToolButton>

TEST(CustomToolBar, ThreeButtonsLineUpWithTwoPixelsOfPaddingAndHiddenOnesTakeNoRoom)
{
    TCustomToolBar bar;
    QToolButton *b[3];
    for (auto &button : b) {
        button = new QToolButton(&bar);
        button->resize(18, 30);
    }
    bar.MeasureSize();
    // Each button is cut from 18 x 30 to an 18-pixel square, so the width is 3 * 18 + 2 * 2 = 58.
    EXPECT_EQ(bar.size(), QSize(58, 22));
    EXPECT_EQ(b[0]->geometry(), QRect(2, 2, 18, 18));
    EXPECT_EQ(b[1]->pos(), QPoint(20, 2));
    EXPECT_EQ(b[2]->pos(), QPoint(38, 2));
    EXPECT_EQ(bar.ControlList().size(), 3);

    // A hidden one takes no room and keeps its place.
    b[1]->hide();
    bar.MeasureSize();
    EXPECT_EQ(bar.size(), QSize(40, 22));
    EXPECT_EQ(b[2]->pos(), QPoint(20, 2));
    EXPECT_EQ(b[1]->pos(), QPoint(20, 2));

    // The gap and the direction re-lay the bar at once.
    b[1]->show();
    bar.SetItemGap(4);
    EXPECT_EQ(bar.size(), QSize(66, 22));
    EXPECT_EQ(b[2]->pos(), QPoint(46, 2));
    bar.SetChildLayout(TCustomToolBar::Vertical);
    EXPECT_EQ(bar.size(), QSize(22, 2 + 3 * 18 + 2 * 4 + 2));
    EXPECT_EQ(b[1]->geometry(), QRect(2, 24, 18, 18));
}
