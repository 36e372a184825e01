// The inspector's own editors and row controls, driven by mouse and keys.
#include "PropertyControlsTestKinds.h"

#include "TestSupport.h"

#include <foundation/HalvikError.h>
#include <panels/UZorvControls.h>
#include <panels/UZorvPropertyControl.h>

#include <QApplication>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

TEST(IconEnumGroup, ASetOfThreeGivesThreeIndependentButtons)
{
    // The holder's text starts as "[FlagA,FlagC]", which is why buttons 0 and 2 come up pressed
    // and button 1 does not. Three icons for three enumeration values is the matching case.
    TThreeFlagsHolder holder(3);
    TIconEnumGroup group;
    group.SetIconEnum(&holder);
    ASSERT_TRUE(group.IsSet());
    ASSERT_EQ(group.Buttons().size(), 3);
    EXPECT_TRUE(group.Buttons()[0]->IsChecked());
    EXPECT_FALSE(group.Buttons()[1]->IsChecked());
    EXPECT_TRUE(group.Buttons()[2]->IsChecked());
    int changes = 0;
    group.OnChange = [&](QObject *) { ++changes; };
    // In a set each click turns one member over and leaves the others: {A,C} becomes {A,B,C}, then
    // {B,C}. Each click raises one event.
    QTest::mouseClick(group.Buttons()[1], Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(group.Buttons()[0], Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(group.CheckedSetText(), "[FlagB,FlagC]");
}

TEST(IconEnumGroup, TheEnumerationAfterABooleanAndTooFewIcons)
{
    TFourValuesHolder four(4);
    TIconEnumGroup group;
    // The holder publishes the Boolean Switch ahead of Way, so the group has to pass over a
    // property that is not an enumeration before it finds its own.
    group.SetIconEnum(&four);
    EXPECT_FALSE(group.IsSet());
    EXPECT_EQ(QByteArray(group.DataPropInfo().name()), "Way");
    EXPECT_EQ(group.SelectedValue(), TFourValuesHolder::WayS);
    QTest::mouseClick(group.Buttons()[0], Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(group.SelectedValue(), TFourValuesHolder::WayN) << "the buttons exclude each other";
    // Four values with three icons cannot be paired, and the group refuses the holder by throwing.
    TFourValuesHolder three(3);
    EXPECT_THROW(group.SetIconEnum(&three), EHalvikError);
}

TEST(IconEnumGroup, ButtonsWrapIntoRowsInANarrowGroup)
{
    TFourValuesHolder four(4);
    TIconEnumGroup group;
    // The width is set before the holder, so the buttons are laid out for 50 pixels. Buttons start
    // 22 apart, so a third one in the first row would begin at 44 and run over the edge. Two rows
    // give 22 + 20 = 42 in height.
    group.resize(50, 20);
    group.SetIconEnum(&four);
    EXPECT_EQ(group.Buttons()[1]->pos(), QPoint(22, 0));
    EXPECT_EQ(group.Buttons()[2]->pos(), QPoint(0, 22)) << "the third button starts a second row";
    EXPECT_EQ(group.height(), 42);
}

TEST(BorderModeSelector, SettingSidesAndClickingStrips)
{
    QWidget form;
    form.resize(200, 200);
    auto *sel = new TRectangleBorderModeSelector(&form);
    form.show();
    int changes = 0;
    sel->OnChange = [&](QObject *) { ++changes; };
    TRectangleBorderMode leftRight;
    leftRight.IsTopVisible = false;
    leftRight.IsBottomVisible = false;
    // Unlike the other controls here, this one announces a border set from code, four times for
    // one call; the click on a strip then brings the count to 5.
    sel->SetBorder(&leftRight);
    EXPECT_EQ(changes, 4);
    EXPECT_FALSE(sel->Border()->IsTopVisible);
    EXPECT_TRUE(sel->Border()->IsLeftVisible);
    QTest::mouseClick(sel->ButtonCtrl(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(sel->Popup()->isVisible());
    zvtest::SaveShot(sel->Popup()->grab(), "inspector_border_popup.png");
    // A click on a strip turns its side over and leaves the popup open; the second click on the
    // button is what closes it.
    QTest::mouseClick(sel->Panel()->LeftBorder, Qt::LeftButton, {}, QPoint(5, 50));
    EXPECT_EQ(changes, 5);
    EXPECT_FALSE(sel->Border()->IsLeftVisible);
    QTest::mouseClick(sel->ButtonCtrl(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(sel->Popup()->isVisible());
}

TEST(SetPropPanel, ValuesInMemberOrderAndTheErrorsBeforeAType)
{
    TSetPropPanel panel;
    EXPECT_THROW(panel.Value(), EHalvikError);
    EXPECT_THROW(panel.SetValue("MemberOne"), EHalvikError);
    panel.SetTypeInfo(QMetaEnum::fromType<TSetOwner::TMembers>());
    ASSERT_EQ(panel.Boxes().size(), 3);
    int changes = 0;
    panel.OnValueChange = [&](QObject *) { ++changes; };
    // The names are given in reverse to show that Value follows the declaration order and not the
    // text. Two boxes change, so two events come.
    panel.SetValue("MemberTwo,MemberOne");
    EXPECT_EQ(panel.Value(), "MemberOne,MemberTwo");
    EXPECT_EQ(changes, 2);
    QTest::mouseClick(panel.Boxes()[2], Qt::LeftButton, {}, QPoint(6, panel.Boxes()[2]->height() / 2));
    EXPECT_EQ(panel.Value(), "MemberOne,MemberTwo,MemberThree");
}

TEST(FontSelector, FillsItsListOnlyWhenOpened)
{
    TFontSelector sel;
    sel.Data() = QStringList{"Alpha Sans", "Beta Serif"};
    // The name is held by the selector itself while the list is still empty, and picks the current
    // entry once the list is filled.
    sel.SetFontName("Beta Serif");
    EXPECT_EQ(sel.Combobox()->count(), 0);
    EXPECT_FALSE(sel.IsListLoaded());
    int changes = 0;
    sel.OnChanged = [&](QObject *) { ++changes; };
    sel.show();
    QTest::mouseClick(&sel, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(sel.IsListLoaded());
    EXPECT_EQ(sel.Combobox()->count(), 2);
    EXPECT_EQ(sel.Combobox()->currentText(), "Beta Serif");
    EXPECT_EQ(changes, 0) << "opening announces nothing";
    // With the list closed, Up steps the selection directly, from entry 1 to entry 0, and this
    // counts as a user's change.
    sel.Combobox()->hidePopup();
    QTest::keyClick(sel.Combobox(), Qt::Key_Up);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(sel.FontName(), "Alpha Sans");
}

TEST(RowControls, TheAdjustModeSwitchAndTheLock)
{
    TMultiComAdjustModeController c;
    c.resize(200, 40);
    int changes = 0;
    c.OnChange = [&](QObject *) { ++changes; };
    c.show();
    // Each click is checked on the opposite block, which shows that the two blocks are kept in the
    // same mode.
    QTest::mouseClick(c.LeftBlock(), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(c.Mode(), csmWhole);
    EXPECT_EQ(c.RightBlock()->Mode(), csmWhole);
    EXPECT_EQ(changes, 1);
    QTest::mouseClick(c.RightBlock(), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(c.LeftBlock()->Mode(), csmPerCom);
    EXPECT_EQ(changes, 2);
    c.SetMode(csmWhole);
    EXPECT_EQ(changes, 2) << "set from code: no event";

    TProportionLocker lock;
    int lockChanges = 0;
    lock.OnChange = [&](QObject *) { ++lockChanges; };
    // Selecting from code is silent, so the single event counted below belongs to the click that
    // turns the lock off again.
    lock.SetIsSelected(true);
    EXPECT_EQ(lockChanges, 0);
    lock.show();
    QTest::mouseClick(&lock, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_FALSE(lock.IsSelected());
    EXPECT_EQ(lockChanges, 1);
    EXPECT_EQ(TProportionLocker::BracketPath(16, 40, false).elementAt(1).x, 8.5);
}

TEST(RowControls, AStateButtonWithoutRowOrComponentKeepsItsPicture)
{
    TStateButton b;
    b.RefreshFlag(nullptr);
    EXPECT_TRUE(b.FlagKey().isEmpty());
}

} // namespace
