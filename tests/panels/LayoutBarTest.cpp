// The property panel's layout bar on a real page worker: which buttons a
// selection enables, what a click does to the page and its undo, the hints.
#include "../editor/PageWorkerFixture.h"

#include "ScopedLanguage.h"
#include "TestSupport.h"

#include <components/UZorvGroup.h>
#include <controls/VaskAction.h>
#include <controls/VaskControls.h>
#include <editor/UUndo.h>
#include <panels/FrameComLayout.h>

#include <QApplication>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

using pagexml::Control;
using pagexml::SizedControl;

// Puts the bar in a window of its own beside the page worker's fixture. A test loads controls,
// selects some of them, then clicks the bar's buttons and reads the result from the page's
// components and its undo list.
class LayoutBar : public PageWorkerFixture
{
protected:
    LayoutBar() : PageWorkerFixture(QSize(900, 700)) {}

    void SetUp() override
    {
        // The base fixture goes first because the bar is handed its Worker.
        PageWorkerFixture::SetUp();
        Bar = new TLayoutPanel(&Form);
        Bar->SetPageWorker(Worker.get());
        Form.resize(400, 80);
        Form.show();
    }
    void TearDown() override
    {
        // The bar goes while the worker it was given still exists. Deleting it also takes it out
        // of Form's children, so Form does not delete it a second time.
        delete Bar;
        PageWorkerFixture::TearDown();
    }

    /** The buttons enabled, by their picture order (first row, then second). */
    QList<bool> Enabled() const
    {
        QList<bool> out;
        for (TVaskSpeedButton *b : Bar->Buttons())
            out << b->isEnabled();
        return out;
    }
    void SelectAndUpdate(const QStringList &AIDs)
    {
        // The page's selection and the list given to the bar are set from the same IDs, so both
        // name the same components in the same order. An empty AIDs gives the bar an empty list,
        // not a null one.
        Select(AIDs);
        Sel.clear();
        for (const QString &id : AIDs)
            Sel << Com(id);
        Bar->Update(&Sel);
    }
    int UndoSteps() const { return Worker->UndoManager()->CurrentPage()->Count(); }

    QWidget Form;
    TLayoutPanel *Bar = nullptr;
    QList<TZorvComponent *> Sel;
};

// Order of Buttons(): front, forward, backward, back, then the twelve others.
const QList<bool> OnlyForward{true, true, false, false, false, false, false, false,
                              false, false, false, false, false, false, false, false};
const QList<bool> OnlyBackward{false, false, true, true, false, false, false, false,
                               false, false, false, false, false, false, false, false};
// Parentheses choose the constructor taking a size and a value; braces would be read as a list of
// elements.
const QList<bool> All(16, true);
const QList<bool> None(16, false);

TEST_F(LayoutBar, OneComponentAtTheBottomMovesUpOnlyAndToTheFrontInOneStep)
{
    LoadWith(Control("A", "Button", 0, 10, 10) + Control("B", "Button", 1, 30, 20) + Control("C", "Button", 2, 50, 30));
    EXPECT_EQ(Enabled(), None) << "nothing selected yet";
    SelectAndUpdate({"A"});
    EXPECT_EQ(Enabled(), OnlyForward);
    // A passes both B and C, so its z-order goes from 0 to 2 with one click, and a single undo
    // brings it back to 0.
    QTest::mouseClick(Bar->Spd_BringtoFront, Qt::LeftButton);
    EXPECT_EQ(Com("A")->ZOrder(), 2);
    EXPECT_EQ(Enabled(), OnlyBackward) << "at the top now";
    EXPECT_EQ(UndoSteps(), 1);
    Worker->UndoManager()->Undo();
    EXPECT_EQ(Com("A")->ZOrder(), 0);
    zvtest::SaveShot(Form.grab(), "layout_bar.png");
}

TEST_F(LayoutBar, WhatEachSelectionEnables)
{
    LoadWith(Control("A", "Button", 0, 10, 10) + Control("B", "Button", 1, 30, 20) +
             SizedControl("P", "PopupPanel", 2, 100, 100, 200, 200));
    struct TCase
    {
        QStringList Ids;
        QList<bool> Expected;
    };
    // Two plain buttons enable the whole bar, while a popup panel alone enables as little as an
    // empty selection.
    const TCase cases[] = {
        {{"A", "B"}, All},
        {{"P"}, None},
        {{}, None},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Ids.join(',').toStdString());
        SelectAndUpdate(c.Ids);
        EXPECT_EQ(Enabled(), c.Expected);
    }
    // A null list must give the same result as an empty one.
    Bar->Update(nullptr);
    EXPECT_EQ(Enabled(), None);
}

TEST_F(LayoutBar, AlignAndSizeButtonsWorkOnTheSelectionWithUndo)
{
    LoadWith(Control("A", "Button", 0, 10, 10) + SizedControl("B", "Button", 1, 80, 60, 90, 50));
    SelectAndUpdate({"A", "B"});
    // B's left edge goes from 80 to A's 10. The growing click then takes A's width from 40 to B's
    // 90, each click being one undo step.
    QTest::mouseClick(Bar->Spd_Left, Qt::LeftButton);
    EXPECT_EQ(Com("B")->X(), 10.0f);
    QTest::mouseClick(Bar->Spd_HoriGrow, Qt::LeftButton);
    EXPECT_EQ(Com("A")->Width(), 90.0f);
    EXPECT_EQ(UndoSteps(), 2);
    // Undo runs backwards: the first call restores A's width, the second B's position.
    Worker->UndoManager()->Undo();
    Worker->UndoManager()->Undo();
    EXPECT_EQ(Com("B")->X(), 80.0f);
    EXPECT_EQ(Com("A")->Width(), 40.0f);
}

TEST_F(LayoutBar, AFreedSelectedComponentIsSkipped)
{
    LoadWith(Control("A", "Button", 0, 10, 10) + Control("B", "Button", 1, 30, 20) + Control("C", "Button", 2, 50, 30) +
             Control("D", "Button", 3, 70, 40));
    SelectAndUpdate({"A", "D"});
    EXPECT_EQ(Enabled(), All);
    // The page's selection is emptied before D is freed and then gets A alone. The bar gets no new
    // Update, so the click has to cope with the list it took earlier.
    Worker->RootGroup()->SelNone(false);
    delete Com("D");
    Worker->RootGroup()->AddComToSelItems(Com("A"));
    // The bar's copy now holds only A, at the bottom: one component's rules.
    QTest::mouseClick(Bar->Spd_BringForward, Qt::LeftButton);
    // With D gone the z-orders are 0, 1 and 2, so one step forward puts A between B and C, where
    // it can move both ways.
    EXPECT_EQ(Com("A")->ZOrder(), 1);
    QList<bool> stackingOnly(16, false);
    for (int i = 0; i < 4; ++i)
        stackingOnly[i] = true;
    EXPECT_EQ(Enabled(), stackingOnly) << "one left, neither at the bottom nor at the top";
}

TEST_F(LayoutBar, HintsEndWithTheActionsShortcutAndFollowTheLanguage)
{
    TScopedLanguage language;
    ASSERT_TRUE(language.Loaded);
    TAcrossAction withKey, withoutKey;
    withKey.SetShortCut(0x4000 | 0x2000 | 'L'); // Ctrl+Shift+L
    TLayoutBarActions actions;
    actions.ComLeftAlign = &withKey;
    actions.ComTopAlign = &withoutKey;
    // Three cases follow: an action with a shortcut, an action without one, and a button whose
    // action is not set here.
    Bar->SetActions(actions);
    EXPECT_EQ(Bar->HintOf(Bar->Spd_Left), "Align left (Ctrl+Shift+L)");
    EXPECT_EQ(Bar->HintOf(Bar->Spd_Top), "Align top");
    EXPECT_EQ(Bar->HintOf(Bar->Spd_HoriGrow), "Max horizontal width");
    // The actions are not set again after the switch, so the hint has to pick up the new language
    // by itself.
    ASSERT_TRUE(language.Switch(QStringLiteral("Chinese")));
    EXPECT_EQ(Bar->HintOf(Bar->Spd_Left), QString::fromUtf8("左对齐 (Ctrl+Shift+L)"));
}

} // namespace
