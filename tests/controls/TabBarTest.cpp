/*
 * Exercises a TVaskTabButtonBar without putting it on screen: captions or data items go in, and
 * geometry, selection, callbacks, scrolling and grabbed pixels are read back. Every test builds
 * its own bar, and where layout matters the bar is resized before it gets its captions, since
 * expected positions follow from that size. Callbacks attached before a step record what the step
 * reports. Scrolling is stepped by hand rather than timed.
 */
#include "TestSupport.h"
#include <controls/VaskControls.h>
#include <controls/VaskTabButtons.h>

#include <foundation/HalvikError.h>

#include <QApplication>
#include <QLabel>
#include <QWheelEvent>
#include <QTest>

#include <gtest/gtest.h>

TEST(TabBar, ThreeCaptionsOnA301WideBar)
{
    TVaskTabButtonBar bar;
    bar.resize(301, 30);
    // Both callbacks write to one list, so the comparison checks their order as well as their
    // number.
    QStringList events;
    bar.OnSelected = [&](QObject *, int i) { events << QStringLiteral("selected %1").arg(i); };
    bar.OnChange = [&](QObject *) { events << QStringLiteral("change"); };
    bar.SetText(QStringLiteral("One, Two,Three"));
    ASSERT_EQ(bar.Items().size(), 3);
    // 301 / 3 gives 100 with one pixel left over, which no tab receives: the tabs start at 0, 100
    // and 200.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(bar.Items()[i]->geometry(), QRect(100 * i, 0, 100, 30)) << i;
    EXPECT_EQ(bar.Items()[1]->Text(), QStringLiteral(" Two")); // only the comma splits
    EXPECT_EQ(bar.SelectedIndex(), 0);
    EXPECT_EQ(events, (QStringList{QStringLiteral("selected 0"), QStringLiteral("change")}));

    // Setting identical text must not look like a new selection to listeners.
    events.clear();
    bar.SetText(QStringLiteral("One, Two,Three"));
    EXPECT_TRUE(events.isEmpty());

    // Indexes out of range are clamped: with three tabs 7 becomes 2 and -3 becomes 0.
    bar.SetSelectedIndex(7);
    EXPECT_EQ(bar.SelectedIndex(), 2);
    bar.SetSelectedIndex(-3);
    EXPECT_EQ(bar.SelectedIndex(), 0);
}

TEST(TabBar, NewCaptionsForTheSameTabsKeepTheButtonsAndActAsARebuild)
{
    TVaskTabButtonBar bar;
    bar.resize(300, 30);
    bar.SetText(QStringLiteral("One,Two,Three"));
    // The pointers are copied before the captions change, so the later comparison is about
    // identity, not text.
    const QList<TVaskTabButton *> buttons = bar.Items();
    // Moves off the first tab so that a reset to 0 is visible; OnSelected is attached afterwards
    // and misses this step.
    bar.SetSelectedIndex(2);
    QStringList events;
    bar.OnSelected = [&](QObject *, int i) { events << QStringLiteral("selected %1").arg(i); };
    bar.SetText(QStringLiteral("Eins,Zwei,Drei"));
    EXPECT_EQ(bar.Items(), buttons) << "the same buttons";
    QStringList texts;
    for (TVaskTabButton *b : bar.Items())
        texts << b->Text() + QLatin1Char('/') + b->Caption()->text();
    EXPECT_EQ(texts, (QStringList{"Eins/Eins", "Zwei/Zwei", "Drei/Drei"}));
    EXPECT_EQ(bar.SelectedIndex(), 0);
    EXPECT_EQ(events, QStringList{QStringLiteral("selected 0")});
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(bar.Items()[i]->geometry(), QRect(100 * i, 0, 100, 30)) << i;
    // Another number of captions builds the tabs anew.
    bar.SetText(QStringLiteral("A,B"));
    ASSERT_EQ(bar.Items().size(), 2);
    EXPECT_EQ(bar.Items()[1]->Text(), QStringLiteral("B"));
}

TEST(TabBar, ClickingTheSelectedTabOnlyReportsTheClick)
{
    TVaskTabButtonBar bar;
    bar.resize(300, 30);
    bar.SetDataProvider({TItemData(QStringLiteral("A"), 10), TItemData(QStringLiteral("B"), 20)});
    int selected = 0;
    QList<QVariant> clicks;
    bar.OnSelected = [&](QObject *, int) { ++selected; };
    bar.OnItemClick = [&](QObject *, const QVariant &d) { clicks << d; };
    // The first item is selected already, so the click hands over its data without a selection
    // event.
    QTest::mouseClick(bar.Items()[0], Qt::LeftButton);
    EXPECT_EQ(selected, 0);
    QTest::mouseClick(bar.Items()[1], Qt::LeftButton);
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(clicks, (QList<QVariant>{10, 20}));
    // Two tabs share 300 pixels, so x 200 lies in the second; y 40 is below the 30-pixel bar and
    // gives an invalid value.
    EXPECT_EQ(bar.GetItemWithMousePoint(200, 10), QVariant(20));
    EXPECT_FALSE(bar.GetItemWithMousePoint(200, 40).isValid());
}

TEST(TabBar, SelectingOnAnEmptyBarRaises)
{
    TVaskTabButtonBar bar;
    EXPECT_ANY_THROW(bar.SetSelectedIndex(0));
}

TEST(TabBar, OldStyleShowsArrowsWhenTabsDoNotFit)
{
    TVaskTabButtonBar bar;
    bar.resize(300, 30);
    bar.SetStyle(tsOld);
    bar.SetShowAllItems(false);
    bar.SetText(QStringLiteral("a,b,c,d,e,f,g,h,i,j"));
    // The bar itself is not shown, so isVisible would be false throughout; isVisibleTo asks
    // whether the child would appear with its parent.
    EXPECT_TRUE(bar.LeftButton()->isVisibleTo(&bar));
    EXPECT_TRUE(bar.MenuButton()->isVisibleTo(&bar));
    EXPECT_FALSE(bar.Items().last()->isVisibleTo(&bar));
    bar.SetSelectedIndex(9);
    EXPECT_TRUE(bar.Items().last()->isVisibleTo(&bar));
    EXPECT_GT(bar.StartIndex(), 0);
}

TEST(TabBar, DrawsButtonAndFlatStyles)
{
    TVaskTabButtonBar bar;
    bar.resize(301, 30);
    bar.SetText(QStringLiteral("One,Two,Three"));
    bar.SetSelectedIndex(1);
    QImage img = bar.grab().toImage();
    zvtest::SaveShot(img, QStringLiteral("zv-tabs-button.png"));
    EXPECT_EQ(img.pixelColor(150, 5), QColor(0x41, 0xC7, 0xD6)); // selected segment filled
    EXPECT_EQ(img.pixelColor(50, 5), QColor(0xF0, 0xF0, 0xF0));
    bar.SetStyle(tsFlat);
    img = bar.grab().toImage();
    zvtest::SaveShot(img, QStringLiteral("zv-tabs-flat.png"));
    // The bar is 30 pixels high, so the selected tab's strip covers rows 26 to 29, while an
    // unselected tab has colour in row 29 alone.
    EXPECT_EQ(img.pixelColor(150, 28), QColor(0x41, 0xC7, 0xD6)); // 4-pixel bar under the selected
    EXPECT_EQ(img.pixelColor(50, 29), QColor(0x41, 0xC7, 0xD6));  // 1-pixel bottom line
    EXPECT_NE(img.pixelColor(50, 27), QColor(0x41, 0xC7, 0xD6));
}

TEST(TabBar, HoldingTheRightArrowScrollsUntilTheLastTabShows)
{
    TVaskTabButtonBar bar;
    bar.resize(300, 30);
    bar.SetStyle(tsOld);
    bar.SetShowAllItems(false);
    bar.SetText(QStringLiteral("a,b,c,d,e,f,g,h,i,j"));
    // A press without a release keeps the arrow held, which is what starts the scrolling.
    QTest::mousePress(bar.RightButton(), Qt::LeftButton);
    ASSERT_TRUE(bar.AutoScrolling());
    EXPECT_EQ(bar.AutoScrollInterval(), 1000);
    bar.AutoScrollTick();
    EXPECT_EQ(bar.StartIndex(), 1);
    EXPECT_EQ(bar.AutoScrollInterval(), 150);
    // Twenty is a bound against an endless loop; ten tabs need fewer steps.
    for (int i = 0; i < 20 && bar.AutoScrolling(); ++i)
        bar.AutoScrollTick();
    EXPECT_FALSE(bar.AutoScrolling());
    EXPECT_TRUE(bar.Items().last()->isVisibleTo(&bar));
    // The wheel moves the start back one tab per notch.
    const int start = bar.StartIndex();
    // An angle delta of 120 is one wheel notch, positive when turned away from the user.
    QWheelEvent up(QPointF(50, 10), QPointF(50, 10), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(&bar, &up);
    EXPECT_EQ(bar.StartIndex(), start - 1);
}
