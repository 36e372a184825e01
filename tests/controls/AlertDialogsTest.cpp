/*
 * Drives the modal message, input and prompt boxes that TAlert shows, with TControlsAlertDisplay
 * installed as the display. A test first queues an action with WhenShown and then makes the
 * blocking TAlert call; while the box is up the action inspects it or presses its keys and
 * buttons. Once the call returns, the test can check the returned value, the flag or
 * TAlert::LastResult. The fixture also swaps known button and title texts into the shared message
 * table and restores them afterwards.
 */
#include "TestSupport.h"
#include <controls/UAlert.h>
#include <controls/VaskControls.h>

#include <foundation/UMessageTable.h>
#include <foundation/UZorvAlert.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

/** Makes the own dialogs the alert display for one test. */
class AlertDialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FPrevious = TAlert::SetDisplay(&FDisplay);
        FSavedTexts = MessageTable.Strings();
        QStringList texts = FSavedTexts;
        // The message ids serve as indexes into the string list, so the texts checked below do not
        // depend on what the table held before.
        const std::pair<TZorvMessageID, const char *> own[] = {
            {msgOK, "OK"}, {msgCancel, "Cancel"}, {msgYes, "Yes"}, {msgNo, "No"}, {msgPrompt, "Prompt"},
            {msgPleaseInput, "Please input"}, {msgDontPromptAgain, "Don't prompt me about this again"}};
        for (const auto &t : own)
            texts[t.first] = QString::fromLatin1(t.second);
        MessageTable.Assign(texts);
    }
    void TearDown() override
    {
        // FDisplay is a member of the fixture, so the global pointer to it must be withdrawn
        // before the fixture is destroyed.
        TAlert::SetDisplay(FPrevious);
        MessageTable.Assign(FSavedTexts);
    }

    /** Runs Action on the modal box once it is up. */
    static void WhenShown(std::function<void(TFrm_Dialog *)> Action)
    {
        // The timer only queues Action; it fires in the event loop that the modal box runs, so
        // WhenShown has to be called before the blocking TAlert call. Action is captured by value
        // because WhenShown has returned by then.
        QTimer::singleShot(0, [Action] {
            auto *dlg = qobject_cast<TFrm_Dialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            Action(dlg);
            // Closes a box that Action left open, as the actions in MessageBoxSizeTitleAndText do;
            // without it the TAlert call would keep waiting.
            if (dlg->isVisible())
                dlg->done(99);
        });
    }
    // PromptAgain needs a bool to write to; the table of results does not look at the flag, so it
    // is dropped here.
    static void PromptYesNoCancel()
    {
        bool again = true;
        TAlert::PromptAgain(TDialogButtonTypes{BtYes, BtNo, BtCancel}, QStringLiteral("q"), again);
    }
    static void Key(TFrm_Dialog *dlg, int key) { QTest::keyClick(dlg, Qt::Key(key)); }
    // Emitting the signal reaches the connected slots without a mouse event having to hit the
    // button.
    static void CloseButton(TFrm_Dialog *dlg) { emit dlg->BtnCloseWin()->clicked(); }

    TControlsAlertDisplay FDisplay;
    IAlertDisplay *FPrevious = nullptr;
    QStringList FSavedTexts;
};

} // namespace

// Closing and Escape give Cancel where the box has such a button and No for YesNo; closing a lone
// OK box gives Ok, and Show gives Cancel even with only Yes and No. Enter on YesNo gives arOk
// while the Yes button gives arYes, so a caller meets two different results for consent.
TEST_F(AlertDialogs, ClosingAndEnterGiveTheTableResults)
{
    const struct {
        const char *name;
        std::function<void()> box;
        std::function<void(TFrm_Dialog *)> action;
        TAlertResult result;
    } cases[] = {
        {"YesNo close", [] { TAlert::YesNo(QStringLiteral("q")); }, CloseButton, arNo},
        {"YesNo escape", [] { TAlert::YesNo(QStringLiteral("q")); }, [](TFrm_Dialog *d) { Key(d, Qt::Key_Escape); }, arNo},
        {"YesNo enter", [] { TAlert::YesNo(QStringLiteral("q")); }, [](TFrm_Dialog *d) { Key(d, Qt::Key_Return); }, arOk},
        {"YesNoCanel close", [] { TAlert::YesNoCanel(QStringLiteral("q")); }, CloseButton, arCancel},
        {"YesNoCanel escape", [] { TAlert::YesNoCanel(QStringLiteral("q")); }, [](TFrm_Dialog *d) { Key(d, Qt::Key_Escape); },
         arCancel},
        {"PromptAgain YesNoCancel escape", [] { PromptYesNoCancel(); }, [](TFrm_Dialog *d) { Key(d, Qt::Key_Escape); },
         arCancel},
        {"PromptAgain YesNoCancel close", [] { PromptYesNoCancel(); }, CloseButton, arCancel},
        {"PromptAgain YesNoCancel no", [] { PromptYesNoCancel(); }, [](TFrm_Dialog *d) { d->ButtonNo()->click(); }, arNo},
        {"OkCanel close", [] { TAlert::OkCanel(QStringLiteral("q")); }, CloseButton, arCancel},
        {"Ok close", [] { TAlert::Ok(QStringLiteral("q")); }, CloseButton, arOk},
        {"Show close", [] { TAlert::Show(TDialogButtonTypes{BtYes, BtNo}, QStringLiteral("q"), QString()); },
         CloseButton, arCancel},
        {"YesNo yes", [] { TAlert::YesNo(QStringLiteral("q")); }, [](TFrm_Dialog *d) { d->ButtonYes()->click(); },
         arYes},
    };
    for (const auto &c : cases) {
        WhenShown(c.action);
        c.box();
        // The box lambdas drop the return value, so the result is read from TAlert.
        EXPECT_EQ(TAlert::LastResult(), c.result) << c.name;
        // Back at 0 after each box, so a close result does not reach the next case.
        EXPECT_EQ(TControlsAlertDisplay::CloseResult(), 0) << c.name;
    }
}

TEST_F(AlertDialogs, MessageBoxSizeTitleAndText)
{
    WhenShown([](TFrm_Dialog *d) {
        auto *box = qobject_cast<TFrm_ConfirmDlg *>(d);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(d->size(), QSize(572, 324));
        EXPECT_EQ(box->Label1->text(), QStringLiteral("Delete the page?"));
        EXPECT_EQ(d->Title(), QStringLiteral("Pages"));
        EXPECT_TRUE(d->ButtonYes()->isVisible());
        EXPECT_TRUE(d->ButtonNo()->isVisible());
        EXPECT_FALSE(d->ButtonOK()->isVisible());
        zvtest::SaveShot(d->grab(), QStringLiteral("zv-alert.png"));
    });
    TAlert::YesNo(QStringLiteral("Delete the page?"), QStringLiteral("Pages"));

    WhenShown([](TFrm_Dialog *d) {
        EXPECT_EQ(d->size(), QSize(400, 250));
        EXPECT_EQ(d->Title(), QStringLiteral("Prompt")); // an empty title takes the default
        EXPECT_EQ(d->ButtonOK()->text(), QStringLiteral("OK"));
    });
    TAlert::Ok(QStringLiteral("x"), QString(), 400, 250);
}

// Cancel does not bring the old text back, so a caller has to look at LastResult to tell a
// cancelled input from a confirmed one.
TEST_F(AlertDialogs, InputTextReturnsTheTextAfterCancel)
{
    WhenShown([](TFrm_Dialog *d) {
        auto *box = qobject_cast<TFrm_Input *>(d);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(d->size(), QSize(652, 300)); // with a label the window is 300 high
        EXPECT_EQ(box->Text1->height(), 60);  // two carriage returns
        box->Edit->setText(QStringLiteral("typed"));
        d->ButtonCancel()->click();
    });
    EXPECT_EQ(TAlert::InputText(false, QStringLiteral("old"), QStringLiteral("a\rb\rc")), QStringLiteral("typed"));
    EXPECT_EQ(TAlert::LastResult(), arCancel);

    WhenShown([](TFrm_Dialog *d) {
        EXPECT_EQ(d->size(), QSize(652, 364));
        EXPECT_EQ(d->Title(), QStringLiteral("Rename"));
        Key(d, Qt::Key_Return);
    });
    EXPECT_EQ(TAlert::InputText(false, QStringLiteral("old"), QString(), QStringLiteral("Rename")),
              QStringLiteral("old"));
    EXPECT_EQ(TAlert::LastResult(), arOk);
}

TEST_F(AlertDialogs, MatchBoxEnablesOkOnlyForTheWord)
{
    // Case is ignored, but nothing is trimmed: the leading space in " delete" makes it fail, as
    // does the missing last letter in "delet".
    const struct {
        QString typed;
        bool enabled;
    } cases[] = {{QStringLiteral("Delete"), true}, {QStringLiteral(" delete"), false},
                 {QStringLiteral("delet"), false}, {QStringLiteral("DELETE"), true}};
    for (const auto &c : cases) {
        WhenShown([&c](TFrm_Dialog *d) {
            auto *box = qobject_cast<TFrm_Input *>(d);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(d->height(), 354);
            EXPECT_FALSE(d->ButtonOK()->isEnabled());
            QTest::keyClicks(box->Edit, c.typed);
            EXPECT_EQ(d->ButtonOK()->isEnabled(), c.enabled) << c.typed.toStdString();
            // A disabled button ignores click(), so a word that does not match leaves by Cancel.
            if (d->ButtonOK()->isEnabled())
                d->ButtonOK()->click();
            else
                d->ButtonCancel()->click();
        });
        const bool ok = TAlert::CheckInput(QString(), QStringLiteral("Type delete"), QStringLiteral("delete"));
        EXPECT_EQ(ok, c.enabled) << c.typed.toStdString();
    }
    // A cancelled box is false even when the word matches.
    WhenShown([](TFrm_Dialog *d) {
        static_cast<TFrm_Input *>(d)->Edit->setText(QStringLiteral("delete"));
        d->ButtonCancel()->click();
    });
    EXPECT_FALSE(TAlert::CheckInput(QString(), QStringLiteral("Type delete"), QStringLiteral("delete")));
}

TEST_F(AlertDialogs, PromptAgainFlags)
{
    const struct {
        int ticks;
        bool expected;
    } cases[] = {{0, true}, {1, false}, {2, true}};
    for (const auto &c : cases) {
        WhenShown([&c](TFrm_Dialog *d) {
            auto *box = qobject_cast<TFrm_PromptAgain *>(d);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(d->size(), QSize(520 + 72, 220 + 74 + 50));
            EXPECT_TRUE(box->Lay_Help->isVisible());
            // Each click flips the check box: one tick turns the flag to false, a second brings it
            // back to true.
            for (int i = 0; i < c.ticks; ++i)
                box->CheckBox()->click();
            if (c.ticks == 1)
                zvtest::SaveShot(d->grab(), QStringLiteral("zv-promptagain.png"));
            d->ButtonYes()->click();
        });
        bool again = true;
        EXPECT_EQ(TAlert::PromptAgain(TDialogButtonTypes{BtYes, BtNo}, QStringLiteral("Really?"), again,
                                      QStringLiteral("Help"), QStringLiteral("https://example.com/help")),
                  arYes);
        EXPECT_EQ(again, c.expected) << c.ticks;
    }
}
