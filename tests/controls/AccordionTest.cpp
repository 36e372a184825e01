#include <controls/VaskAccordion.h>

#include <QImage>
#include "InputSim.h"

#include <gtest/gtest.h>

namespace {

QWidget *Block(int AHeight)
{
    auto *w = new QWidget;
    w->resize(50, AHeight);
    return w;
}

/** Sections whose contents stack 100, nothing and 50. */
struct TThree
{
    TVaskAccordion Acc;
    TVaskAccordionItem *A, *B, *C;
    TThree()
    {
        A = Acc.AddAccordionItem("A", false);
        B = Acc.AddAccordionItem("B", false);
        C = Acc.AddAccordionItem("C", false);
        A->AddControl(Block(100));
        C->AddControl(Block(50));
        Acc.ReCalcLayout();
    }
};

} // namespace

TEST(Accordion, StacksSectionsAndSumsTheirHeights)
{
    TThree t;
    EXPECT_EQ(t.A->y(), 0);
    EXPECT_EQ(t.B->y(), 126);
    EXPECT_EQ(t.C->y(), 126);
    EXPECT_EQ(t.B->height(), 0);
    EXPECT_EQ(t.Acc.height(), 202);
    EXPECT_TRUE(t.C->IsLast());
    EXPECT_FALSE(t.A->IsLast());
    EXPECT_EQ(t.A->GetNext(), t.B);
    EXPECT_EQ(t.A->GetPrior(), nullptr);
    EXPECT_EQ(t.C->GetNext(), nullptr);
}

TEST(Accordion, ClickNearTheButtonCollapsesAndNotifies)
{
    TThree t;
    t.Acc.resize(200, t.Acc.height());
    bool got = false, expand = true;
    TVaskAccordionItem *which = nullptr;
    t.Acc.OnExpandChange = [&](QObject *, bool e, TVaskAccordionItem *i) {
        got = true;
        expand = e;
        which = i;
    };
    // Title text: nothing while double clicks switch.
    zvinput::Click(t.A->Bar(), QPoint(100, 13));
    EXPECT_FALSE(got);
    // Within 5 pixels of the button (0..12 wide, moved up by 2).
    zvinput::Click(t.A->Bar(), QPoint(15, 13));
    ASSERT_TRUE(got);
    EXPECT_FALSE(expand);
    EXPECT_EQ(which, t.A);
    EXPECT_EQ(t.C->y(), 26);
    EXPECT_EQ(t.Acc.height(), 26 + 76);
}

TEST(Accordion, WritingIsExpandChangesOnlyTheSection)
{
    TThree t;
    int events = 0;
    t.Acc.OnExpandChange = [&](QObject *, bool, TVaskAccordionItem *) { ++events; };
    t.A->SetIsExpand(false);
    EXPECT_EQ(t.A->height(), 26);
    EXPECT_EQ(t.C->y(), 126);
    EXPECT_EQ(events, 0);
    t.Acc.ReCalcLayout();
    EXPECT_EQ(t.C->y(), 26);
}

TEST(Accordion, HiddenOnlyChildMakesTheSectionVanish)
{
    TVaskAccordion acc;
    auto *item = acc.AddAccordionItem("X", false);
    QWidget *w = Block(40);
    item->AddControl(w);
    w->hide();
    acc.ReCalcLayout();
    EXPECT_EQ(item->height(), 0);
    EXPECT_EQ(acc.height(), 0);
}

TEST(Accordion, BarDrawsBoxedMinusWhenExpandedAndPlusWhenCollapsed)
{
    TVaskAccordion acc;
    acc.resize(200, 100);
    auto *item = acc.AddAccordionItem("Layout", false);
    item->AddControl(Block(30));
    acc.ReCalcLayout();
    // Icon box 9 x 9 at (2, 8) in the 12 x 12 button at (0, 7); its centre is (6.5, 12.5).
    const QImage open = item->Bar()->grab().toImage();
    item->SetIsExpand(false);
    const QImage closed = item->Bar()->grab().toImage();
    if (qEnvironmentVariableIsSet("ZV_GRAB_DIR")) {
        open.save(qEnvironmentVariable("ZV_GRAB_DIR") + "/accordion_open.png");
        closed.save(qEnvironmentVariable("ZV_GRAB_DIR") + "/accordion_closed.png");
    }
    const int cx = 6, cy = 12;
    // Minus in both: the middle row of the box is dark.
    EXPECT_LT(qGray(open.pixel(cx - 1, cy)), 80);
    EXPECT_LT(qGray(closed.pixel(cx - 1, cy)), 80);
    // The vertical bar of the plus only when collapsed.
    EXPECT_GT(qGray(open.pixel(cx, cy - 1)), 200);
    EXPECT_LT(qGray(closed.pixel(cx, cy - 1)), 80);
    // Expanded bars are filled light grey.
    EXPECT_EQ(open.pixel(150, 5) & 0xFFFFFF, 0xF9F9F9u);
}

TEST(Accordion, ArrowIconOnTheRight)
{
    TVaskAccordion acc;
    acc.ButtonIcon = biArrow;
    acc.ButtonDirection = bdRight;
    acc.resize(200, 100);
    auto *item = acc.AddAccordionItem("Text", false);
    item->AddControl(Block(30));
    acc.ReCalcLayout();
    // Button at (178, 7), 12 x 12; the 6 x 6 arrow at (181, 10).
    const QImage open = item->Bar()->grab().toImage();
    item->SetIsExpand(false);
    const QImage closed = item->Bar()->grab().toImage();
    if (qEnvironmentVariableIsSet("ZV_GRAB_DIR")) {
        open.save(qEnvironmentVariable("ZV_GRAB_DIR") + "/accordion_arrow_open.png");
        closed.save(qEnvironmentVariable("ZV_GRAB_DIR") + "/accordion_arrow_closed.png");
    }
    // Expanded: the lower right half is filled.
    EXPECT_LT(qGray(open.pixel(185, 14)), 100);
    EXPECT_GT(qGray(open.pixel(182, 11)), 180);
    // Collapsed: a triangle pointing right, its left edge full height.
    EXPECT_LT(qGray(closed.pixel(182, 13)), 100);
    EXPECT_GT(qGray(closed.pixel(185, 10)), 180);
    // A click on the title text toggles when double clicks do not switch.
    acc.IsDoubleClickSwitchItem = false;
    zvinput::Click(item->Bar(), QPoint(50, 13));
    EXPECT_TRUE(item->IsExpand());
}

TEST(Accordion, DoubleClickTogglesOnceAwayFromTheButtonAndTwiceOnIt)
{
    TThree t;
    t.Acc.resize(200, t.Acc.height());
    int events = 0;
    t.Acc.OnExpandChange = [&](QObject *, bool, TVaskAccordionItem *) { ++events; };
    zvinput::DoubleClick(t.A->Bar(), QPointF(100, 13));
    EXPECT_EQ(events, 1);
    EXPECT_FALSE(t.A->IsExpand());
    zvinput::DoubleClick(t.A->Bar(), QPointF(6, 12));
    EXPECT_EQ(events, 3);
    EXPECT_FALSE(t.A->IsExpand());
}
