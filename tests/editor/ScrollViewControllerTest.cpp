#include <editor/UZorvScrollViewController.h>

#include <controls/URootUI.h>

#include <QScrollBar>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include "ZvLocalService.h"

namespace {

class ScrollViewControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Area = std::make_unique<QWidget>();
        Area->resize(800, 600);
        C = new TScrollViewController(Area.get());
        C->setGeometry(0, 0, 800, 600);
        C->show();
        C->SetBoundRect(QRectF(100, 100, 300, 200));
        C->SetContentSize(QSizeF(300, 500));
        Area->show();
    }
    void TearDown() override
    {
        Area.reset();
        RootUI().Manager()->SetStopMainMouseWheel(false);
    }
    std::unique_ptr<QWidget> Area;
    TScrollViewController *C = nullptr;
};

TEST_F(ScrollViewControllerTest, HeldPlusRepeatsAfter300ThenEvery5AndFollows)
{
    QList<QSizeF> sizes;
    C->OnChangeContentSize = [&](TScrollViewController *, QSizeF S) { sizes << S; };
    C->DoBtnMouseDown(3, Qt::LeftButton, Qt::NoModifier);
    ASSERT_EQ(sizes.size(), 1);
    EXPECT_EQ(sizes[0], QSizeF(300, 501));
    EXPECT_EQ(C->CurrentDelay(), 300);
    EXPECT_EQ(C->VScrollBar()->value(), 1) << "the view follows the growing end";
    EXPECT_TRUE(zvtest::WaitFor([&] { return sizes.size() >= 3; }));
    EXPECT_EQ(C->CurrentDelay(), 5);
    C->DoBtnMouseUp();
    const int n = int(sizes.size());
    EXPECT_EQ(sizes.last(), QSizeF(300, 500 + n));
    EXPECT_FALSE(C->IsPressed());
}

TEST_F(ScrollViewControllerTest, ContentStaysBetweenTheViewAnd6000)
{
    C->OnChangeContentSize = [](TScrollViewController *, QSizeF) {};
    C->SetContentSize(QSizeF(300, 5995));
    C->DoBtnMouseDown(3, Qt::LeftButton, Qt::ControlModifier);
    C->DoBtnMouseUp();
    EXPECT_EQ(C->ContentSize(), QSizeF(300, 6000));
    C->SetContentSize(QSizeF(305, 500));
    C->DoBtnMouseDown(0, Qt::LeftButton, Qt::ControlModifier);
    C->DoBtnMouseUp();
    EXPECT_EQ(C->ContentSize(), QSizeF(300, 500)) << "never narrower than the view";
}

TEST_F(ScrollViewControllerTest, WithoutAHandlerTheSizeStays)
{
    C->DoBtnMouseDown(3, Qt::LeftButton, Qt::NoModifier);
    C->DoBtnMouseUp();
    EXPECT_EQ(C->ContentSize(), QSizeF(300, 500));
}

TEST_F(ScrollViewControllerTest, WheelLabelAndBarsNearTheEdge)
{
    C->SetVScrollValue(100);
    C->DoScrollBarMouseWheel(Qt::NoModifier, 120);
    EXPECT_EQ(C->VScrollBar()->value(), 64);
    EXPECT_TRUE(RootUI().Manager()->StopMainMouseWheel());
    C->DoScrollBarMouseWheel(Qt::ControlModifier, 60);
    EXPECT_EQ(C->VScrollBar()->value(), 4);
    C->SetScaleValue(2.0);
    C->SetContentSize(QSizeF(640, 960));
    EXPECT_EQ(C->Info(), QStringLiteral("w : 320  h : 480"));
    C->SetBoundRect(QRectF(100, 100, 300, 490));
    EXPECT_EQ(C->HScrollBar()->geometry().top(), 84) << "bar above a view near the bottom";
    C->SetBoundRect(QRectF(500, 100, 290, 200));
    EXPECT_EQ(C->VScrollBar()->geometry().left(), 484) << "bar left of a view near the right edge";
}

} // namespace
