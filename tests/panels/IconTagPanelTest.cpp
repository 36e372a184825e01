// The tag chips above an icon list: how many rows they take, where the "more"
// button sits and what its menu offers, and which tag is current, driven by
// clicks on the real chips, button and menu.
#include <assets/UIconAssetLib.h>
#include <assets/UIconTags.h>
#include <controls/VaskControls.h>
#include <panels/UZorvIconTagPanel.h>

#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

/** A tag set of equally wide titles ("Tag 00" … ), the all and recent tags renamed alike. */
class IconTagPanel : public ::testing::Test
{
protected:
    // ACount includes the all and recent tags, so the loop starts at 2: MakeTags(10) makes assets
    // "Tag 02" to "Tag 09" and renames the other two. Given group titles are used as they stand,
    // and ACount is then ignored.
    void MakeTags(int ACount, const QStringList &AGroupTitles = {})
    {
        QStringList titles = AGroupTitles;
        for (int i = 2; AGroupTitles.isEmpty() && i < ACount; ++i)
            titles << QStringLiteral("Tag %1").arg(i, 2, 10, QLatin1Char('0'));
        QList<TZorvBaseIconAsset *> list;
        for (const QString &t : titles) {
            Assets.push_back(std::make_unique<TZorvIconAsset>(nullptr));
            Assets.back()->SetDescription(t, 0, t, t);
            list.append(Assets.back().get());
        }
        Tags.LoadTags(list, {});
        Tags.GetAll()->Title = QStringLiteral("Tag 00");
        Tags.GetRecent()->Title = QStringLiteral("Tag 01");
    }

    // The callback is set before the tags, so the selection made by SetIconTags also lands in
    // Changes; tests that count changes clear the list first. The host is shown first because the
    // tests check visibility and send real clicks.
    TZorvIconTagPanel *MakePanel(int AWidth)
    {
        Panel = new TZorvIconTagPanel(&Host);
        Panel->resize(AWidth, 20);
        Panel->OnTagChange = [this](TIconTagSource *ATag) { Changes.append(ATag); };
        Host.resize(AWidth + 40, 400);
        Host.show();
        Panel->SetIconTags(&Tags);
        return Panel;
    }

    // Measures a real chip, so the expected widths follow the font in use instead of fixed
    // numbers.
    int ChipWidth()
    {
        TZorvIconTag probe(nullptr);
        TIconTagSource source{QStringLiteral("Tag 00")};
        probe.SetTagSource(&source);
        return probe.width();
    }

    static QStringList MenuTitles(QMenu *AMenu)
    {
        QStringList l;
        for (QAction *a : AMenu->actions())
            l << a->text();
        return l;
    }

    // Gives the first chip with the title, or null when the tag has no chip, as when it is only in
    // the menu.
    TZorvIconTag *ChipTitled(const QString &ATitle) const
    {
        for (TZorvIconTag *t : Panel->Tags())
            if (t->Title() == ATitle)
                return t;
        return nullptr;
    }

    // Members are destroyed from the last to the first: Host deletes its child panel before Tags
    // and then Assets go, so the panel never outlives the tags it was given. Keep this order.
    std::vector<std::unique_ptr<TZorvIconAsset>> Assets;
    TIconTags Tags;
    QWidget Host;
    TZorvIconTagPanel *Panel = nullptr;
    QList<TIconTagSource *> Changes;
};

struct LastRowCase
{
    int ExtraWidth;   // beyond the width that leaves exactly 20 for the button behind 4 chips
    int ChipsInLastRow;
};

class IconTagLastRow : public IconTagPanel, public ::testing::WithParamInterface<LastRowCase>
{
};

TEST_P(IconTagLastRow, TakesAChipOnlyWhenTwentyUnitsRemainForTheMoreButton)
{
    MakeTags(60);
    const int w = ChipWidth();
    ASSERT_GT(w, 20); // four chips a row in every width below
    // A chip 50 wide gives 228: the fourth chip runs from 158 to 208 and leaves exactly 20. One
    // unit less leaves 19, so the last row stops at three chips, while the full rows above still
    // take four.
    const int width = 2 + 3 * (w + 2) + w + 20 + GetParam().ExtraWidth;
    MakePanel(width);
    for (TZorvIconTag *t : Panel->Tags())
        ASSERT_EQ(t->width(), w) << t->Title().toStdString();

    // Six full rows of four, then the seventh at y 132.
    const int placed = 24 + GetParam().ChipsInLastRow;
    // Rows are 22 apart, so chip 23 ends the sixth row at y 110 and the seventh starts at 132. The
    // height is 132 + 20 + 1 = 153.
    ASSERT_EQ(Panel->Tags().size(), placed);
    EXPECT_EQ(Panel->Tags()[23]->y(), 110);
    EXPECT_EQ(Panel->Tags().last()->y(), 132);
    for (TZorvIconTag *t : Panel->Tags())
        if (t->y() == 132)
            EXPECT_LE(t->x() + t->width() + 20, width);

    ASSERT_NE(Panel->MoreButton(), nullptr);
    EXPECT_TRUE(Panel->MoreButton()->isVisible());
    // The button is 18 wide against the right edge; the 20 kept free for it include a gap of 2.
    EXPECT_EQ(Panel->MoreButton()->geometry(), QRect(width - 18, 132, 18, 20));
    QStringList hidden;
    // Tags without a chip go to the menu in tag order: 32 of the 60 after 28 chips, 33 after 27.
    for (int i = placed; i < Tags.GetTags().size(); ++i)
        hidden << Tags.GetTags()[i]->Title;
    EXPECT_EQ(MenuTitles(Panel->MoreMenu()), hidden);
    EXPECT_EQ(Panel->MeasureHeight(), 153);
    EXPECT_EQ(Panel->height(), 153);
}

INSTANTIATE_TEST_SUITE_P(Widths, IconTagLastRow,
                         ::testing::Values(LastRowCase{0, 4}, LastRowCase{-1, 3}));

TEST_F(IconTagPanel, AWideningThatFitsEveryTagHidesTheMoreButtonAndKeepsTheMenu)
{
    MakeTags(60);
    MakePanel(200);
    ASSERT_TRUE(Panel->MoreButton() && Panel->MoreButton()->isVisible());
    const QStringList before = MenuTitles(Panel->MoreMenu());
    ASSERT_FALSE(before.isEmpty());

    Panel->resize(5000, Panel->height());
    EXPECT_EQ(Panel->Tags().size(), Tags.GetTags().size());
    EXPECT_FALSE(Panel->MoreButton()->isVisible());
    // Hiding the button does not rebuild the menu, so the old items are still there although each
    // of those tags now has a chip.
    EXPECT_EQ(MenuTitles(Panel->MoreMenu()), before);
    EXPECT_EQ(Panel->height(), 21); // one row
}

TEST_F(IconTagPanel, AMenuItemDeselectsEveryChipAndAChipClickUnticksTheMenu)
{
    MakeTags(60);
    MakePanel(200);
    ASSERT_TRUE(Panel->Tags().first()->IsChecked()); // the all tag
    Changes.clear();

    // The button opens the menu below itself; the user picks its second item.
    QAction *picked = Panel->MoreMenu()->actions().value(1);
    ASSERT_NE(picked, nullptr);
    // Queued before the click because opening the menu may hold up the click call until the menu
    // closes; the timer then fires while the menu is open.
    QTimer::singleShot(0, [&] {
        QMenu *menu = Panel->MoreMenu();
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(picked).center());
    });
    QTest::mouseClick(Panel->MoreButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return picked->isChecked(); }, 10000));
    // Below the button's left edge (the screen may push a long menu up).
    EXPECT_EQ(Panel->MoreMenu()->pos().x(), Panel->MoreButton()->mapToGlobal(QPoint(0, 20)).x());

    for (TZorvIconTag *t : Panel->Tags())
        EXPECT_FALSE(t->IsChecked()) << t->Title().toStdString();
    for (QAction *a : Panel->MoreMenu()->actions())
        EXPECT_EQ(a->isChecked(), a == picked);
    // Exactly one report: unchecking the chips must not announce a change of its own.
    ASSERT_EQ(Changes.size(), 1);
    EXPECT_EQ(Changes[0]->Title, picked->text());
    EXPECT_EQ(Panel->CurrentTagTitle(), picked->text());

    TZorvIconTag *chip = Panel->Tags()[2];
    QTest::mouseClick(chip, Qt::LeftButton);
    EXPECT_TRUE(chip->IsChecked());
    for (QAction *a : Panel->MoreMenu()->actions())
        EXPECT_FALSE(a->isChecked());
    EXPECT_EQ(Panel->CurrentTagTitle(), chip->Title());
    EXPECT_EQ(Changes.last(), chip->TagSource());
}

// The chips are made once per tag list: a panel narrowed and widened again places the same
// chips where a panel made at each width places its own, and draws them alike.
TEST_F(IconTagPanel, AWidthChangePlacesTheSameChipsAsAPanelMadeAtThatWidth)
{
    MakeTags(30);
    // Room for four chips and 7 units to spare. With chips 50 wide this is 235, where seven rows
    // hold 28 of the 30 tags; the wide pass must then bring the other chips back.
    const int narrow = 4 * ChipWidth() + 3 * 2 + 2 + 20 + 7;
    const int wide = 2 * narrow;
    TZorvIconTagPanel *panel = MakePanel(wide);
    const QList<TZorvIconTag *> made = panel->Tags();
    // A QPointer turns null when its widget is deleted, which shows a chip that was destroyed and
    // made anew, even at the same address.
    QList<QPointer<TZorvIconTag>> guards;
    for (TZorvIconTag *t : made)
        guards << t;
    for (const int width : {narrow, wide}) {
        panel->resize(width, panel->height());
        QApplication::processEvents();
        TZorvIconTagPanel fresh(&Host);
        fresh.resize(width, 20);
        fresh.show();
        fresh.SetIconTags(&Tags);
        // Must hold before the loop below, which indexes both lists by the same number.
        ASSERT_EQ(panel->Tags().size(), fresh.Tags().size()) << width;
        for (qsizetype i = 0; i < fresh.Tags().size(); ++i) {
            EXPECT_EQ(panel->Tags()[i]->geometry(), fresh.Tags()[i]->geometry()) << width << " chip " << i;
            EXPECT_EQ(panel->Tags()[i]->IsChecked(), fresh.Tags()[i]->IsChecked()) << width << " chip " << i;
        }
        EXPECT_EQ(panel->height(), fresh.height()) << width;
        EXPECT_EQ(panel->grab().toImage(), fresh.grab().toImage()) << width;
    }
    for (const QPointer<TZorvIconTag> &g : guards)
        EXPECT_FALSE(g.isNull());
    EXPECT_EQ(panel->Tags(), made);
}

TEST_F(IconTagPanel, SettingTheTagsAgainSelectsTheAllTag)
{
    MakeTags(10);
    MakePanel(400);
    TZorvIconTag *other = ChipTitled(QStringLiteral("Tag 05"));
    ASSERT_NE(other, nullptr);
    QTest::mouseClick(other, Qt::LeftButton);
    ASSERT_EQ(Panel->CurrentTagTitle(), QStringLiteral("Tag 05"));

    Changes.clear();
    // Passing the same tag set is not skipped: it selects the all tag again and reports it.
    Panel->SetIconTags(&Tags);
    ASSERT_FALSE(Changes.isEmpty());
    EXPECT_EQ(Changes.last(), Tags.GetAll());
    EXPECT_EQ(Panel->CurrentTagTitle(), Tags.GetAll()->Title);
    for (TZorvIconTag *t : Panel->Tags())
        EXPECT_EQ(t->IsChecked(), t->TagSource() == Tags.GetAll()) << t->Title().toStdString();
}

TEST_F(IconTagPanel, ARelayoutSelectsTheFirstChipOfARepeatedTitle)
{
    MakeTags(0, {QStringLiteral("Same"), QStringLiteral("Tag 03")});
    Tags.GetTags()[3]->Title = QStringLiteral("Same"); // the two group tags now share a title
    MakePanel(400);
    ASSERT_EQ(Panel->Tags().size(), 4);
    TZorvIconTag *second = Panel->Tags()[3];
    QTest::mouseClick(second, Qt::LeftButton);
    ASSERT_TRUE(second->IsChecked());

    // Still wide enough for all four chips, but the new width forces a layout. That finds the
    // current tag again by its title, so the selection moves from chip 3 to chip 2 and the move is
    // reported.
    Panel->resize(380, Panel->height());
    ASSERT_EQ(Panel->Tags().size(), 4);
    EXPECT_TRUE(Panel->Tags()[2]->IsChecked());
    EXPECT_FALSE(Panel->Tags()[3]->IsChecked());
    EXPECT_EQ(Changes.last(), Panel->Tags()[2]->TagSource());
}

} // namespace
