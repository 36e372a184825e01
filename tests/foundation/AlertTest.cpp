/*
 * Checks the static TAlert calls, first with no display registered and then with a scripted one
 * that supplies answers and typed text and records what was shown. The display and the last result
 * are shared by the whole process, so a test that swaps the display has to put the old one back.
 * LastResult describes the latest box only and is read straight after the call it belongs to.
 */
#include <foundation/UZorvAlert.h>

#include "ScriptedAlerts.h"

#include <gtest/gtest.h>

// Without a registered display every box is answered as closed, so headless
// callers never block and never mistake the answer for a Yes.
TEST(Alert, HeadlessBoxesAnswerAsClosed)
{
    IAlertDisplay *previous = TAlert::SetDisplay(nullptr);
    // The closed answer depends on the buttons: a yes/no box gives arNo, while one with a Cancel
    // button gives arCancel.
    TAlert::YesNo(QStringLiteral("q"));
    EXPECT_EQ(TAlert::LastResult(), arNo);
    TAlert::Show(TDialogButtonTypes{BtOk, BtCancel}, QStringLiteral("q"), QString());
    EXPECT_EQ(TAlert::LastResult(), arCancel);
    // The preset text comes back even though the box counts as cancelled, so the text alone
    // doesn't tell a caller whether the user agreed.
    EXPECT_EQ(TAlert::InputText(false, QStringLiteral("typed")), QStringLiteral("typed"));
    EXPECT_EQ(TAlert::LastResult(), arCancel);
    bool again = true;
    EXPECT_EQ(TAlert::PromptAgain(TDialogButtonTypes{BtOk}, QStringLiteral("q"), again), arCancel);
    EXPECT_TRUE(again);
    TAlert::SetDisplay(previous);
}

// Each button takes the bit of its position: BtYes is 1 << 0 = 1, BtNo 1 << 1 = 2, BtOk 1 << 2 = 4
// and BtCancel 1 << 3 = 8. Reordering the enum would change these values.
TEST(Alert, ButtonSetBitsFollowDeclarationOrder)
{
    EXPECT_EQ((TDialogButtonTypes{BtYes}.Bits()), 1u);
    EXPECT_EQ((TDialogButtonTypes{BtNo}.Bits()), 2u);
    EXPECT_EQ((TDialogButtonTypes{BtOk}.Bits()), 4u);
    EXPECT_EQ((TDialogButtonTypes{BtCancel}.Bits()), 8u);
}

TEST(Alert, MatchBoxReturnsTextOnlyAfterOk)
{
    zvtest::TScriptedAlerts boxes;
    const struct {
        TAlertResult answer;
        QString typed;
        QString expected;
        bool checked;
    } cases[] = {
        {arOk, QStringLiteral("Delete"), QStringLiteral("Delete"), true},
        {arOk, QStringLiteral(" delete "), QStringLiteral(" delete "), true}, // the check trims, the box does not
        {arCancel, QStringLiteral("delete"), QString(), false},
        {arOk, QStringLiteral("delet"), QStringLiteral("delet"), false},
    };
    for (const auto &c : cases) {
        boxes.Answers = {c.answer};
        boxes.Inputs = {c.typed};
        EXPECT_EQ(TAlert::InputTextToMatch(QString(), QStringLiteral("Type delete"), QStringLiteral("delete")),
                  c.expected)
            << c.typed.toStdString();
        EXPECT_EQ(TAlert::LastResult(), c.answer);
        // CheckInput opens a box of its own, so the script is loaded again. It ignores case and
        // outer spaces, but "delet" still fails.
        boxes.Answers = {c.answer};
        boxes.Inputs = {c.typed};
        EXPECT_EQ(TAlert::CheckInput(QString(), QStringLiteral("Type delete"), QStringLiteral("delete")), c.checked)
            << c.typed.toStdString();
    }
}

TEST(Alert, ScriptedDisplayRestoresThePreviousOne)
{
    IAlertDisplay *before = TAlert::Display();
    {
        // Constructing the object registers it and leaving this scope takes it away again, which
        // the check after the scope relies on.
        zvtest::TScriptedAlerts boxes;
        EXPECT_EQ(TAlert::Display(), &boxes);
        bool again = true;
        boxes.PromptAgainFlags = {false};
        boxes.Answers = {arYes};
        EXPECT_EQ(TAlert::PromptAgain(TDialogButtonTypes{BtYes, BtNo}, QStringLiteral("sure?"), again), arYes);
        EXPECT_FALSE(again);
        EXPECT_EQ(TAlert::LastResult(), arYes);
        bool called = false;
        // The callback has run by the time ShowCallback returns; it captures a local by reference.
        TAlert::ShowCallback(TDialogButtonTypes{BtOk}, QStringLiteral("x"), QString(), [&] { called = true; });
        EXPECT_TRUE(called);
        EXPECT_EQ(boxes.Texts, (QStringList{QStringLiteral("sure?"), QStringLiteral("x")}));
    }
    EXPECT_EQ(TAlert::Display(), before);
}
