/*
 * Drives the drawer group, the list box and the speed button group through their public calls and
 * through Qt events made by hand, then checks state, geometry and painted pixels. Callbacks such
 * as OnItemOpened, DragStarter and OnChange are set to lambdas that note each report in local
 * variables. Opening a drawer starts an animation, so the drawer tests call FinishAnimations
 * before they read final places. Mouse and context menu events for the list go to its viewport,
 * whose coordinates visualItemRect uses.
 */
#include "TestSupport.h"
#include <controls/VaskControls.h>
#include <controls/VaskDrawers.h>
#include <controls/VaskListBox.h>

#include <QApplication>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

TEST(DrawerGroup, OpeningSlidesTheTitlesToTheirPlaces)
{
    TZorvDrawerGroup group;
    group.resize(200, 300);
    QScrollArea *content[3];
    for (int i = 0; i < 3; ++i) {
        content[i] = new QScrollArea;
        group.AddItem(QStringLiteral("Drawer %1").arg(i), content[i]);
    }
    EXPECT_EQ(group.Items()[0]->TitleTextSize(), 12);
    QList<QObject *> opened;
    group.OnItemOpened = [&](QObject *s) { opened << s; };
    // Closed: the titles stack at the top.
    EXPECT_EQ(group.Items()[2]->y(), 60);
    group.OpenItem(group.Items()[1]);
    EXPECT_TRUE(group.Animating());
    // The content's scroll bar is forced off while the drawer slides and comes back as needed at
    // the end.
    EXPECT_EQ(content[1]->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    group.FinishAnimations();
    EXPECT_FALSE(group.Animating());
    EXPECT_EQ(content[1]->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    // Titles are 30 high, so three of them leave 300 - 90 = 210 for the content. The open item is
    // 30 + 210 = 240 high, which puts the last one at 30 + 240 = 270.
    EXPECT_EQ(group.Items()[0]->geometry(), QRect(0, 0, 200, 30));
    EXPECT_EQ(group.Items()[1]->geometry(), QRect(0, 30, 200, 240));
    EXPECT_EQ(group.Items()[2]->geometry(), QRect(0, 270, 200, 30));
    EXPECT_EQ(group.OpenItemIndex(), 1);
    EXPECT_EQ(opened, QList<QObject *>{group.Items()[1]});
    const QImage img = group.grab().toImage();
    zvtest::SaveShot(img, QStringLiteral("zv-drawers.png"));
    // The last title covers rows 270 to 299: 285 is inside the bar and 270 is its first row.
    EXPECT_EQ(img.pixelColor(100, 285), QColor(Qt::white)); // the last title bar at the bottom
    EXPECT_EQ(img.pixelColor(100, 270), QColor(0xFC, 0x27, 0x2A)); // its top border
    // Opening it again closes it at once, and still reports it.
    group.OpenItem(group.Items()[1]);
    // Closing skips the animation, so the places below can be read without FinishAnimations.
    EXPECT_FALSE(group.Animating());
    EXPECT_EQ(group.OpenItemIndex(), -1);
    EXPECT_EQ(group.Items()[2]->y(), 60);
    EXPECT_EQ(opened.size(), 2);
    // By index: out of range closes all, without a report.
    group.SetOpenItemIndex(3);
    // Three drawers have the indexes 0 to 2, so 3 is the first one out of range; -1 means none is
    // open.
    EXPECT_EQ(group.OpenItemIndex(), -1);
    EXPECT_EQ(opened.size(), 2);
}

TEST(DrawerGroup, TitleClickOpensAndTheArrowTurns)
{
    TZorvDrawerGroup group;
    group.resize(200, 300);
    group.AddItem(QStringLiteral("A"), new QWidget);
    TZorvDrawerTitle *title = group.Items()[0]->Title();
    // Closed, the tip at (2.5, 2.5) points right. Open, the triangle has its right angle at (5,
    // 5), the lower right, as y grows downwards.
    EXPECT_EQ(title->ArrowPoints(), QPolygonF({QPointF(0, 0), QPointF(0, 5), QPointF(2.5, 2.5)}));
    QTest::mouseClick(title, Qt::LeftButton);
    group.FinishAnimations();
    EXPECT_EQ(group.OpenItemIndex(), 0);
    EXPECT_EQ(title->ArrowPoints(), QPolygonF({QPointF(0, 5), QPointF(5, 5), QPointF(5, 0)}));
}

namespace {

// What the last drag start handed over, and how many there were since the record was reset.
struct TDragRecord
{
    int count = 0;
    QString text;
    QPoint offset;
};

} // namespace

TEST(ListBox, ADragStartsOnlyBeyondFourPixels)
{
    TVaskListBox list;
    list.resize(200, 200);
    list.addItems({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
    list.show();
    // Lets the shown list lay out its rows before their rectangles are read.
    QApplication::processEvents();
    TDragRecord rec;
    list.DragStarter = [&](QListWidgetItem *item, const QImage &, QPoint offset) {
        ++rec.count;
        rec.text = item->text();
        rec.offset = offset;
    };
    const QRect r = list.visualItemRect(list.item(1));
    const QPoint p = r.center();
    QWidget *vp = list.viewport();
    // Offsets on both sides of the limit: 3 pixels must not start a drag, 5 must start exactly
    // one.
    const struct {
        int dx;
        int drags;
    } cases[] = {{3, 0}, {5, 1}};
    for (const auto &c : cases) {
        rec = TDragRecord();
        QTest::mousePress(vp, Qt::LeftButton, {}, p);
        // A move has no button of its own; the held left button is given in the button state.
        QMouseEvent move(QEvent::MouseMove, QPointF(p + QPoint(c.dx, 0)), vp->mapToGlobal(QPointF(p + QPoint(c.dx, 0))),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &move);
        QTest::mouseRelease(vp, Qt::LeftButton, {}, p + QPoint(c.dx, 0));
        EXPECT_EQ(rec.count, c.drags) << c.dx;
    }
    // The record is still that of the last case, the 5 pixel move.
    EXPECT_EQ(rec.text, QStringLiteral("two"));
    EXPECT_TRUE(list.item(1)->isSelected());
    EXPECT_EQ(rec.offset, QPoint(r.width() / 2, r.height() / 2)); // centred on the pointer

    // Below the last item nothing drags.
    rec = TDragRecord();
    // Three rows do not reach down to y 190. The move of 20 pixels is well past the limit, so only
    // the missing item can stop the drag.
    const QPoint empty(20, 190);
    QTest::mousePress(vp, Qt::LeftButton, {}, empty);
    QMouseEvent move(QEvent::MouseMove, QPointF(empty + QPoint(20, 0)), vp->mapToGlobal(QPointF(empty + QPoint(20, 0))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &move);
    EXPECT_EQ(rec.count, 0);
}

TEST(ListBox, RightClickSelectsTheItemUnderThePointer)
{
    TVaskListBox list;
    list.resize(200, 200);
    for (int i = 0; i < 5; ++i)
        list.addItem(QStringLiteral("item %1").arg(i));
    for (int i = 0; i < 3; ++i)
        list.item(i)->setSelected(true);
    QContextMenuEvent unselected(QContextMenuEvent::Mouse, list.visualItemRect(list.item(4)).center());
    QApplication::sendEvent(list.viewport(), &unselected);
    // Item 4 was not among the three selected, so the right click replaces the whole selection
    // with it.
    EXPECT_EQ(list.GetMultiCount(), 1);
    EXPECT_TRUE(list.item(4)->isSelected());
    list.item(0)->setSelected(true);
    QContextMenuEvent selected(QContextMenuEvent::Mouse, list.visualItemRect(list.item(0)).center());
    QApplication::sendEvent(list.viewport(), &selected);
    // Items 0 and 4 are selected now; a right click on one of them keeps both, so a menu can act
    // on several items.
    EXPECT_EQ(list.GetMultiCount(), 2);
}

TEST(ButtonGroup, CountsSelectionAndTheOneWayMode)
{
    TVaskButtonGroup group;
    group.SetItemCount(5);
    // The pointer turns null when the button is destroyed. No event loop runs before the check, so
    // shrinking the group must delete at once; do not keep raw pointers to items across
    // SetItemCount.
    QPointer<TVaskSpeedButton> fourth = group.Items()[3];
    group.SetItemCount(3);
    EXPECT_EQ(group.ItemCount(), 3);
    EXPECT_TRUE(fourth.isNull());
    group.SetItemCount(0);
    EXPECT_EQ(group.ItemCount(), 0);
    group.SetItemCount(2);
    EXPECT_FALSE(group.Items()[0]->IsChecked());
    // An index of 0 therefore does not prove that the first button is checked; IsChecked tells the
    // two apart.
    EXPECT_EQ(group.SelectedIndex(), 0); // none checked reads 0
    int changes = 0;
    group.OnChange = [&](QObject *) { ++changes; };
    group.SetSelectedIndex(1);
    EXPECT_EQ(group.SelectedIndex(), 1);
    EXPECT_EQ(changes, 1);

    TVaskButtonGroup multi;
    multi.SetIsMultiSelect(true);
    multi.SetIsMultiSelect(true);
    // Multiple selection can be turned on repeatedly but not off: the attempt throws and leaves
    // the mode as it was.
    EXPECT_ANY_THROW(multi.SetIsMultiSelect(false));
    EXPECT_TRUE(multi.IsMultiSelect());
    multi.SetItemCount(2);
    // In this mode the index reads -1, unlike the 0 above.
    EXPECT_EQ(multi.SelectedIndex(), -1);
    multi.Items()[0]->SetIsChecked(true);
    multi.Items()[1]->SetIsChecked(true);
    // Buttons are independent here: both can be on, and clearing the first leaves the second
    // checked.
    multi.Items()[0]->SetIsChecked(false);
    EXPECT_FALSE(multi.Items()[0]->IsChecked());
    EXPECT_TRUE(multi.Items()[1]->IsChecked());
}
