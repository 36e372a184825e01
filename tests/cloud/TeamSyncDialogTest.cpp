// The team sync dialog through its widgets: its height with and without conflicts, the
// order of the conflict rows, the typed word that confirms a side, and the description.
#include "RealAlerts.h"
#include "TeamDialogsSupport.h"

#include <EnglishMessageTexts.h>
#include <cloud/team/FormEnterpriseSyncDlg.h>
#include <controls/UAlert.h>
#include <controls/VaskControls.h>
#include <controls/VaskListBox.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace teamtest;

namespace {

// The master message is filled in before the page messages, so a list that shows the pages first
// has ordered them itself.
TSyncCheckInfo ConflictCheck()
{
    TSyncCheckInfo info;
    info.MasterConflictInfo.ServerMessage = {QStringLiteral("Master Header changed by Ann")};
    info.PageConflictInfo.ServerMessage = {QStringLiteral("Page Home changed by Ann"),
                                           QStringLiteral("Page Map changed by Bob")};
    info.ShareURL = QStringLiteral("http://127.0.0.1:1/view/abc");
    return info;
}

QStringList Rows(TVaskListBox *AList)
{
    QStringList rows;
    for (int i = 0; i < AList->count(); ++i)
        rows << AList->item(i)->text();
    return rows;
}

class TeamSyncDialogTest : public ::testing::Test
{
protected:
    // Sets the dialog up through its setters without showing it. A default AInfo stands for a
    // check without conflicts.
    std::unique_ptr<TFrm_EnterpriseSyncDlg> MakeDialog(const TSyncCheckInfo &AInfo)
    {
        auto dialog = std::make_unique<TFrm_EnterpriseSyncDlg>();
        dialog->SetSyncState(ssSync);
        dialog->SetSyncCheckInfo(AInfo);
        dialog->SetProjectName(QStringLiteral("Harbour"));
        return dialog;
    }
    /** Shows the dialog modally, types ADescription, clicks "Sync" and, when an input box
     *  comes up, types AWord into it and ends it with OK (when enabled) or Cancel. Tells
     *  whether the input box's OK was enabled through AOkEnabled. */
    int RunWithWord(TFrm_EnterpriseSyncDlg &ADialog, const QString &ADescription, const QString &AWord,
                    bool *AOkEnabled = nullptr, bool *AInputShown = nullptr)
    {
        TRealAlerts alerts;
        // exec() at the end blocks until the dialog closes, so every click has to be scripted
        // before it. The arguments are captured by value for the same reason: the script runs
        // later.
        ScriptModal<TFrm_EnterpriseSyncDlg>([=](TFrm_EnterpriseSyncDlg &d) {
            QTest::keyClicks(d.Memo_Comments, ADescription);
            // A script left waiting would answer the next test's box.
            if (!AWord.isEmpty())
                ScriptModal<TFrm_Input>([&d, AWord, AOkEnabled, AInputShown](TFrm_Input &box) {
                if (AInputShown)
                    *AInputShown = true;
                QTest::keyClicks(box.Edit, AWord);
                // Read before the click, because the click ends the box.
                const bool enabled = box.ButtonOK()->isEnabled();
                if (AOkEnabled)
                    *AOkEnabled = enabled;
                // A disabled OK would not react and the box would stay open, so a wrong word ends
                // with Cancel.
                QTest::mouseClick(enabled ? box.ButtonOK() : box.ButtonCancel(), Qt::LeftButton);
                // Still open after a cancelled or wrong word: the test ends it.
                QTimer::singleShot(200, &d, [&d] {
                    // After a confirmed word the dialog has already closed and nothing is clicked.
                    // With d as the timer's context, the call is dropped if the dialog is
                    // destroyed first.
                    if (d.isVisible())
                        QTest::mouseClick(d.Btn_Cancel, Qt::LeftButton);
                });
            });
            // Clicked after the input box has been scripted, since this click is what brings the
            // box up.
            QTest::mouseClick(d.Btn_Sync, Qt::LeftButton);
            QTimer::singleShot(200, &d, [&d] {
                // Keeps exec() from hanging when no input box came and the dialog stayed open.
                // While an input box is still up, that box is the active modal window and the
                // dialog is left alone.
                if (d.isVisible() && QApplication::activeModalWidget() == &d)
                    QTest::mouseClick(d.Btn_Cancel, Qt::LeftButton);
            });
        });
        return ADialog.exec();
    }

    TEnglishMessageTexts Texts;
};

} // namespace

TEST_F(TeamSyncDialogTest, ConflictsMakeItTallerAndListPagesBeforeMasters)
{
    auto plain = MakeDialog(TSyncCheckInfo{});
    EXPECT_EQ(plain->ClientHeight(), TFrm_EnterpriseSyncDlg::PlainHeight);
    // Checked as a number beside the constant, so a change of PlainHeight alone is noticed here.
    EXPECT_EQ(plain->ClientHeight(), 425);
    // Qt reports a child as visible only once its window is shown; without show() even
    // Memo_Comments would count as hidden.
    plain->show();
    EXPECT_FALSE(plain->Lay_Conflict->isVisible());
    EXPECT_FALSE(plain->Rect_Bottom->isVisible());
    EXPECT_TRUE(plain->Memo_Comments->isVisible());
    EXPECT_EQ(plain->Txt_Project->text(), QStringLiteral("Current project：Harbour"));

    auto conflicts = MakeDialog(ConflictCheck());
    // The conflict part adds 250 to the plain height: 425 + 250 = 675.
    EXPECT_EQ(conflicts->ClientHeight(), 675);
    conflicts->show();
    EXPECT_TRUE(conflicts->Lay_Conflict->isVisible());
    EXPECT_TRUE(conflicts->Lab_Preview->isVisible());
    EXPECT_EQ(Rows(conflicts->Lst_Conflict),
              QStringList({"Page Home changed by Ann", "Page Map changed by Bob", "Master Header changed by Ann"}));
    EXPECT_TRUE(conflicts->Radio_Mine->IsChecked());

    // A first upload asks for the description only.
    auto push = std::make_unique<TFrm_EnterpriseSyncDlg>();
    push->SetSyncState(ssPush);
    EXPECT_EQ(push->ClientHeight(), 425);
    // A value outside the known states has to throw rather than be taken for one of them.
    EXPECT_ANY_THROW(push->SetSyncState(TEnterpriseSyncState(7)));
}

TEST_F(TeamSyncDialogTest, WithoutConflictsSyncClosesAtOnceWithTheTrimmedDescription)
{
    auto dialog = MakeDialog(TSyncCheckInfo{});
    // No input box comes up: nothing would answer it.
    EXPECT_EQ(RunWithWord(*dialog, QStringLiteral("  new header  "), {}), mrOk);
    EXPECT_EQ(dialog->GetSyncComments(), QStringLiteral("new header"));
}

TEST_F(TeamSyncDialogTest, TheTypedWordConfirmsASideWithoutRegardToCase)
{
    struct TCase {
        bool Theirs;
        QString Word;
        bool Confirms;
    };
    // Case is ignored but blanks are not: "Mine" confirms and "mine " does not. The other side's
    // word never confirms, so "theirs" fails while mine is chosen.
    const QList<TCase> cases = {
        {false, QStringLiteral("MINE"), true},   {false, QStringLiteral("Mine"), true},
        {false, QStringLiteral("mine "), false}, {false, QStringLiteral("theirs"), false},
        {true, QStringLiteral("Theirs"), true},  {true, QStringLiteral("mine"), false},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Word.toStdString());
        auto dialog = MakeDialog(ConflictCheck());
        // Mine is chosen from the start, so only the other side needs a click. It lands 4 pixels
        // from the left edge instead of in the widget's middle, which is where mouseClick goes by
        // default.
        if (c.Theirs)
            QTest::mouseClick(dialog->Radio_Theris, Qt::LeftButton, {}, QPoint(4, dialog->Radio_Theris->height() / 2));
        ASSERT_EQ(dialog->IsUseMine(), !c.Theirs);
        bool okEnabled = false, shown = false;
        const int result = RunWithWord(*dialog, QStringLiteral("merge"), c.Word, &okEnabled, &shown);
        // Needed because a box that never came would leave okEnabled false and end in mrCancel,
        // just like a wrong word.
        EXPECT_TRUE(shown);
        EXPECT_EQ(okEnabled, c.Confirms);
        EXPECT_EQ(result, c.Confirms ? mrOk : mrCancel);
        EXPECT_EQ(dialog->IsUseMine(), !c.Theirs);
    }
}

TEST_F(TeamSyncDialogTest, ACancelledInputKeepsTheDialogOpenWithItsDescription)
{
    auto dialog = MakeDialog(ConflictCheck());
    TRealAlerts alerts;
    bool stillOpen = false;
    QString kept;
    ScriptModal<TFrm_EnterpriseSyncDlg>([&](TFrm_EnterpriseSyncDlg &d) {
        QTest::keyClicks(d.Memo_Comments, QStringLiteral("fixed the map"));
        ScriptModal<TFrm_Input>([&](TFrm_Input &box) {
            // This is the right word for the default side, so Cancel is the one thing that stops
            // the sync.
            QTest::keyClicks(box.Edit, QStringLiteral("mine"));
            QTest::mouseClick(box.ButtonCancel(), Qt::LeftButton);
            // Looks a little later, once the box has gone and the click on "Sync" has run to its
            // end.
            QTimer::singleShot(100, &d, [&] {
                stillOpen = d.isVisible();
                kept = d.Memo_Comments->toPlainText();
                QTest::mouseClick(d.Btn_Cancel, Qt::LeftButton);
            });
        });
        QTest::mouseClick(d.Btn_Sync, Qt::LeftButton);
    });
    EXPECT_EQ(dialog->exec(), mrCancel);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(kept, QStringLiteral("fixed the map"));
}

TEST_F(TeamSyncDialogTest, ABlankDescriptionShowsThePlaceholderAndCountsAsEmpty)
{
    auto dialog = MakeDialog(TSyncCheckInfo{});
    dialog->show();
    EXPECT_TRUE(dialog->Txt_Comments->isVisible());
    QTest::keyClicks(dialog->Memo_Comments, QStringLiteral("   \t "));
    // Blanks alone do not hide the placeholder; the first visible character, typed below, does.
    EXPECT_TRUE(dialog->Txt_Comments->isVisible());
    EXPECT_EQ(dialog->GetSyncComments(), QString());
    QTest::keyClicks(dialog->Memo_Comments, QStringLiteral("x"));
    EXPECT_FALSE(dialog->Txt_Comments->isVisible());
    // The description keeps at most 100 characters.
    QTest::keyClicks(dialog->Memo_Comments, QString(120, QLatin1Char('a')));
    // More than 120 characters were typed in all, so this holds only if the surplus is dropped.
    EXPECT_EQ(dialog->Memo_Comments->toPlainText().size(), TFrm_EnterpriseSyncDlg::MaxCommentLength);
}

TEST_F(TeamSyncDialogTest, TheWorkflowsCallTellsTheChoiceTheDescriptionAndACancel)
{
    TRealAlerts alerts;
    int height = 0;
    ScriptModal<TFrm_EnterpriseSyncDlg>([&](TFrm_EnterpriseSyncDlg &d) {
        // The call under test makes its own dialog, so the height can be read only from inside the
        // script.
        height = d.ClientHeight();
        QTest::keyClicks(d.Memo_Comments, QStringLiteral(" kept theirs "));
        QTest::mouseClick(d.Radio_Theris, Qt::LeftButton, {}, QPoint(4, d.Radio_Theris->height() / 2));
        ScriptModal<TFrm_Input>([](TFrm_Input &box) {
            QTest::keyClicks(box.Edit, QStringLiteral("theirs"));
            QTest::mouseClick(box.ButtonOK(), Qt::LeftButton);
        });
        QTest::mouseClick(d.Btn_Sync, Qt::LeftButton);
    });
    const TTeamSyncDialogAnswer chosen = ExecEnterpriseSyncDlg(nullptr, ssSync, ConflictCheck(), QStringLiteral("Harbour"));
    EXPECT_EQ(height, 675);
    EXPECT_TRUE(chosen.Accepted);
    EXPECT_FALSE(chosen.UseMine);
    EXPECT_EQ(chosen.Description, QStringLiteral("kept theirs"));

    // A first upload asks for the description only, whatever the check held.
    ScriptModal<TFrm_EnterpriseSyncDlg>([&](TFrm_EnterpriseSyncDlg &d) {
        height = d.ClientHeight();
        QTest::mouseClick(d.Btn_Cancel, Qt::LeftButton);
    });
    const TTeamSyncDialogAnswer cancelled = ExecEnterpriseSyncDlg(nullptr, ssPush, ConflictCheck(), QStringLiteral("Harbour"));
    // The same conflicts gave 675 above; with ssPush they are ignored and the plain height
    // remains.
    EXPECT_EQ(height, 425);
    EXPECT_FALSE(cancelled.Accepted);
}
