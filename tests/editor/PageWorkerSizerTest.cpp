/*
 * Drives the page resizing logic without a window: pointer moves and timer ticks go in, new
 * heights and scroll distances come out through two callbacks.
 */
#include <editor/UZorvPageWorkerSizer.h>

#include <QTest>

#include <gtest/gtest.h>
#include "ZvLocalService.h"

namespace {

TEST(PageWorkerSizer, GrowsByTenEveryTickBelowTheViewUntilTheMouseGoesUp)
{
    TPageWorkerSizer s;
    QList<double> sizes;
    QList<double> scrolls;
    s.OnSizing = [&](const QPointF &P) { sizes << P.y(); };
    s.OnScrollAlong = [&](double DY) { scrolls << DY; };
    s.DragMove(QPointF(10, 400), false, false);
    EXPECT_EQ(sizes, QList<double>({400}));
    s.DragMove(QPointF(10, 600), true, false);
    EXPECT_TRUE(s.IsAutoGrowing());
    EXPECT_EQ(sizes.size(), 1) << "the first growth comes with the timer";
    EXPECT_TRUE(zvtest::WaitFor([&] { return sizes.size() >= 3; }));
    // Growth starts from the pointer's 600 and adds ten a tick: 610, 620.
    EXPECT_EQ(sizes[1], 610);
    EXPECT_EQ(sizes[2], 620);
    EXPECT_EQ(scrolls[0], 10);
    s.DragMove(QPointF(10, 500), false, false);
    EXPECT_FALSE(s.IsAutoGrowing()) << "a move up stops it";
}

TEST(PageWorkerSizer, CtrlScrollsThreeTimesAsFastAndNothingReaches5000)
{
    TPageWorkerSizer s;
    QList<double> sizes, scrolls;
    s.OnSizing = [&](const QPointF &P) { sizes << P.y(); };
    s.OnScrollAlong = [&](double DY) { scrolls << DY; };
    // The limit counts Top as well: 100 + 4880 + 10 is 4990 and passes, the next tick would be
    // 5000. The callback still gets the height without Top, hence 4890.
    s.Top = 100;
    s.MouseMovePos = QPointF(0, 4880);
    s.CtrlPress = true;
    s.DoAutoGrowTimer();
    EXPECT_EQ(sizes, QList<double>({4890}));
    EXPECT_EQ(scrolls, QList<double>({30}));
    s.DoAutoGrowTimer();
    EXPECT_EQ(sizes.size(), 1) << "4990 + 10 would reach 5000";
    s.DragMove(QPointF(0, 4950), false, false);
    EXPECT_EQ(sizes.size(), 1) << "no pointer sizing to 5000 either";
}

} // namespace
