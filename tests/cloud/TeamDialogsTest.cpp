// The team dialogs through their widgets against the local service: the members of a
// team project (the owner's controls, invitations, removals, the recently added
// accounts), the share password of a published project and the review notice.
#include "TeamDialogsSupport.h"
#include "ZvLocalService.h"

#include <LogTail.h>
#include <ScopedLanguage.h>

#include <cloud/team/FormEnterpriseContributors.h>
#include <cloud/publish/FormReleaseAlert.h>
#include <cloud/publish/FormShareOptions.h>
#include <cloud/publish/FrameHtmlOptions.h>
#include <cloud/publish/UPublishTypes.h>
#include <foundation/UZorvaneOptions.h>
#include <cloud/publish/FormSendReview.h>
#include <cloud/publish/FormUpdateSharePassword.h>
#include <controls/UPromptWindows.h>
#include <foundation/UMessageTable.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QImage>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace teamtest;

namespace {

/** What the member list shows, one "text|role" per row. */
QStringList Rows(QListWidget *AList)
{
    QStringList rows;
    // The part after the bar is empty for a row without a role text, so a plain member reads
    // "Ann（mail）|". The bar stays, which lets the tests tell a missing role from a present one.
    for (int i = 0; i < AList->count(); ++i)
        rows << AList->item(i)->data(Qt::DisplayRole).toString() + QLatin1Char('|') +
                    AList->item(i)->data(MemberRoleTextRole).toString();
    return rows;
}

// Sends the click to the viewport because visualItemRect gives coordinates relative to it, not to
// the list widget. ARow has to be an existing row, so callers pass an index they have counted or a
// result of RowOf for a member known to be listed.
void ClickRow(QListWidget *AList, int ARow)
{
    QTest::mouseClick(AList->viewport(), Qt::LeftButton, {}, AList->visualItemRect(AList->item(ARow)).center());
}

// Finds a member by the exact e-mail, case included, and gives -1 when no row has it. The cast is
// unchecked, so it fits only lists whose items are all TMemberItem.
int RowOf(QListWidget *AList, const QString &AEmail)
{
    for (int i = 0; i < AList->count(); ++i)
        if (static_cast<TMemberItem *>(AList->item(i))->MemberInfo().FEmail == AEmail)
            return i;
    return -1;
}

class TeamContributorsTest : public TeamDialogsFixture
{
protected:
    /** The dialog for the project as the team manager shows it, modal so its toasts land on it. */
    std::unique_ptr<TFrm_EnterpriseContributorsDlg> ShowContributors(TProjectInfo &ARecord)
    {
        auto dialog = std::make_unique<TFrm_EnterpriseContributorsDlg>();
        // The dialog is given the address of the caller's record. Callers therefore declare the
        // record before the dialog: locals are destroyed in reverse order, so the dialog goes
        // first.
        dialog->SetProjectInfo(&ARecord);
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->show();
        return dialog;
    }
    /** The dialog of AProject, signed in as its owner. */
    std::unique_ptr<TFrm_EnterpriseContributorsDlg> ShowAsOwner(TProjectInfo &ARecord, const TTeamProject &AProject)
    {
        // Signing in comes before the dialog is shown, so that what it asks the service is asked
        // as the owner. The title is left as the caller set it; a test that needs one fills it in
        // beforehand.
        SignInAs(Owner);
        ARecord.ID = AProject.ID;
        ARecord.IsMine = true;
        return ShowContributors(ARecord);
    }
    // Waits for the row count instead of reading it once, because the rows arrive with a reply of
    // the service. It returns false when the count is not reached in time; callers assert on it
    // before they touch single rows.
    static bool Listed(TFrm_EnterpriseContributorsDlg &ADialog, int ACount)
    {
        return zvtest::WaitFor([&] { return ADialog.Lst_Members->count() == ACount; });
    }
};

} // namespace

TEST_F(TeamContributorsTest, TheOwnerManagesTheMembersOthersOnlySeeThem)
{
    // The owner and one invited member make two entries, which is the count both passes of the
    // loop wait for.
    const TTeamProject project = SeedProject(QStringLiteral("Harbour"), Owner, {Ann});
    struct Case { const TAccount *User; bool Mine; };
    // The same project is opened twice, by its creator and by a member. The rows and the total
    // must be equal in both passes; only the input and action areas follow IsMine.
    for (const Case &c : {Case{&Owner, true}, Case{&Ann, false}}) {
        SignInAs(*c.User);
        TProjectInfo record;
        record.ID = project.ID;
        record.Title = QStringLiteral("Harbour");
        record.IsMine = c.Mine;
        auto dialog = ShowContributors(record);
        // The visibility and text checks come after the list is filled, so they see the loaded
        // state and not the one right after show().
        ASSERT_TRUE(Listed(*dialog, 2)) << c.User->Email.toStdString();
        EXPECT_EQ(dialog->Lay_Input->isVisible(), c.Mine);
        EXPECT_EQ(dialog->Lay_Action->isVisible(), c.Mine);
        EXPECT_TRUE(dialog->Lst_Members->isVisible());
        EXPECT_EQ(dialog->Title(), QStringLiteral("Project member management-Harbour"));
        // The reply's order; only the creator carries a role tag.
        EXPECT_EQ(Rows(dialog->Lst_Members),
                  (QStringList{Owner.Name + QStringLiteral("（") + Owner.Email + QStringLiteral("）|Creator"),
                               Ann.Name + QStringLiteral("（") + Ann.Email + QStringLiteral("）|")}));
        EXPECT_EQ(dialog->Txt_ProjectInfo->text(), QStringLiteral("2 member(s) in total."));
        zvtest::SaveShot(dialog->grab(), QStringLiteral("team-contributors-%1.png").arg(c.Mine ? "owner" : "member"));
    }
}

TEST_F(TeamContributorsTest, OnesOwnEntryCannotBeRemovedAnotherIsRemovedAtTheService)
{
    const TTeamProject project = SeedProject(QStringLiteral("Quay"), Owner, {Ann, Bob});
    TProjectInfo record;
    auto dialog = ShowAsOwner(record, project);
    ASSERT_TRUE(Listed(*dialog, 3));
    // With no row chosen there is nothing to remove, so the button starts disabled. Choosing the
    // owner's own row leaves it disabled, and only Ann's row enables it.
    EXPECT_FALSE(dialog->Btn_Remove->isEnabled());
    ClickRow(dialog->Lst_Members, RowOf(dialog->Lst_Members, Owner.Email));
    EXPECT_FALSE(dialog->Btn_Remove->isEnabled());
    ClickRow(dialog->Lst_Members, RowOf(dialog->Lst_Members, Ann.Email));
    ASSERT_TRUE(dialog->Btn_Remove->isEnabled());
    // Asked first (once the service said which pages she is editing: none); No keeps the
    // member, here and at the service.
    Boxes.Answers = {arNo};
    QTest::mouseClick(dialog->Btn_Remove, Qt::LeftButton);
    // Waiting for the box alone would not do: the network group must be idle too. A removal sent
    // in spite of the No would then have been answered, and the two checks below would show it.
    ASSERT_TRUE(zvtest::WaitFor([&] { return Boxes.Texts.size() == 1 && NetworkServiceGroup().Count() == 0; }));
    EXPECT_EQ(Boxes.Texts.first(), FormatMsg(msgEnterpriseProjectContributorsRemoveQuery,
                                              {Ann.Name + QStringLiteral(" (") + Ann.Email + QLatin1Char(')')}));
    EXPECT_EQ(dialog->Lst_Members->count(), 3);
    // The members are read back from the service as well, since an unchanged list in the dialog
    // does not prove that nothing was removed there.
    EXPECT_EQ(MemberEmails(project.ID, Owner), (QStringList{Owner.Email, Ann.Email, Bob.Email}));
    // Editing a page, she is asked about with its count (the project is not open here).
    World->SeedLock(project.ID, QStringLiteral("page-1"), Ann);
    // Ann's row is still the chosen one after the No, so the button can be clicked again without
    // another ClickRow.
    Boxes.Answers = {arYes};
    QTest::mouseClick(dialog->Btn_Remove, Qt::LeftButton);
    ASSERT_TRUE(Listed(*dialog, 2));
    // Boxes.Texts was not cleared in between: one text from the refused query and one from this
    // query make two, and last() is the new one.
    ASSERT_EQ(Boxes.Texts.size(), 2);
    EXPECT_EQ(Boxes.Texts.last(),
              FormatMsg(msgEnterpriseProjectContributorsRemoveHoldingQuery,
                        {Ann.Name + QStringLiteral(" (") + Ann.Email + QLatin1Char(')'),
                         FormatMsg(msgEnterpriseProjectContributorsHeldPageCount, {1})}));
    EXPECT_EQ(RowOf(dialog->Lst_Members, Ann.Email), -1);
    EXPECT_EQ(dialog->Txt_ProjectInfo->text(), QStringLiteral("2 member(s) in total."));
    EXPECT_EQ(MemberEmails(project.ID, Owner), (QStringList{Owner.Email, Bob.Email}));
}

TEST_F(TeamContributorsTest, AnInvitationIsCheckedHereThenAtTheServiceAndReloadsTheList)
{
    const TTeamProject project = SeedProject(QStringLiteral("Pier"), Owner, {});
    TProjectInfo record;
    auto dialog = ShowAsOwner(record, project);
    // The owner counts as a member, so a project seeded without others lists one row.
    ASSERT_TRUE(Listed(*dialog, 1));
    // The prompt label stands in for an empty entry: visible here, hidden once something is typed,
    // and back when the accepted invitation empties the edit.
    EXPECT_TRUE(dialog->Lab_Prompt->isVisible());
    struct Case { QString Typed; QString Toast; int Members; };
    const QList<Case> cases = {
        {QStringLiteral("not-an-email"), MessageTable[msgEnterpriseProjectContributorsInputUserEmailErrorHint], 1},
        {QStringLiteral("nobody@example.test"), QString(), 1}, // the service's own refusal
        {Bob.Email, QString(), 2},
    };
    // The accepted invitation has to be the last case. The refused ones expect a list of one row,
    // and after Bob is added there are two.
    for (const Case &c : cases) {
        ClearToasts();
        // The keys go to the edit by way of the focus, as they would for a user, so the prompt
        // label reacts to real typing and not to a setText.
        dialog->Edt_UserEmail->setFocus();
        QTest::keyClicks(dialog->Edt_UserEmail, c.Typed);
        EXPECT_FALSE(dialog->Lab_Prompt->isVisible());
        // The add button, or Enter released in the edit.
        if (c.Members == 2)
            QTest::keyClick(dialog->Edt_UserEmail, Qt::Key_Return);
        else
            QTest::mouseClick(dialog->Btn_Add, Qt::LeftButton);
        // On success the dialog empties the edit by itself, which is checked here; after a refusal
        // the typed text is cleared by the test at the end of the pass, or the next address would
        // be appended to it.
        if (c.Members == 2) {
            ASSERT_TRUE(Listed(*dialog, 2));
            EXPECT_TRUE(dialog->Edt_UserEmail->text().isEmpty());
            EXPECT_TRUE(dialog->Lab_Prompt->isVisible());
            continue;
        }
        if (!c.Toast.isEmpty()) {
            // What the dialog itself refuses is a toast at the entry.
            ASSERT_TRUE(zvtest::WaitFor([&] { return !ToastTexts().isEmpty(); })) << c.Typed.toStdString();
            EXPECT_EQ(ToastTexts(), QStringList{c.Toast});
        } else {
            // The service's refusal stays until closed and says what was not done.
            ASSERT_TRUE(zvtest::WaitFor([&] { return !Boxes.Texts.isEmpty(); })) << c.Typed.toStdString();
            // Formatting the message with an empty reason leaves the text in front of it.
            // Comparing only that start keeps this test free of the service's wording, which the
            // next test checks in full.
            EXPECT_TRUE(Boxes.Texts.value(0).startsWith(FormatMsg(msgTeamMemberNotAdded, {QString()})))
                << Boxes.Texts.value(0).toStdString();
            Boxes.Texts.clear();
        }
        EXPECT_EQ(dialog->Lst_Members->count(), 1);
        dialog->Edt_UserEmail->clear();
    }
    // Neither the malformed nor the unknown address left a trace at the service; only Bob joined
    // the owner.
    EXPECT_EQ(MemberEmails(project.ID, Owner), (QStringList{Owner.Email, Bob.Email}));
}

TEST_F(TeamContributorsTest, TheServicesRefusalsOfAnInvitationReadInTheInterfacesLanguage)
{
    // The language is switched before the dialog is built, and the object is declared first so
    // that it outlives the dialog.
    TScopedLanguage chinese(QStringLiteral("Chinese"));
    // Without the loaded language the comparisons below would run against other texts and fail for
    // a misleading reason, so the test stops here.
    ASSERT_TRUE(chinese.Loaded);
    const TTeamProject project = SeedProject(QStringLiteral("Dock"), Owner, {Ann});
    TProjectInfo record;
    record.Title = QStringLiteral("Dock");
    auto dialog = ShowAsOwner(record, project);
    ASSERT_TRUE(Listed(*dialog, 2));
    // The one route answers 404 and 409 for reasons of its own; the service's English is logged.
    const struct {
        QString Typed;
        QString Toast;
        QString Logged;
    } cases[] = {
        {QStringLiteral("nobody@example.test"), QStringLiteral("没有账号使用该邮箱地址。"),
         QStringLiteral("No account uses this e-mail address.")},
        {Ann.Email, QStringLiteral("该账号已是项目成员。"), QStringLiteral("This account is already a member of the project.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Typed.toStdString());
        ClearToasts();
        // The log tail is created before the click, so the entry written for this refusal falls
        // within what it reads.
        const TLogTail log;
        dialog->Edt_UserEmail->setFocus();
        QTest::keyClicks(dialog->Edt_UserEmail, c.Typed);
        QTest::mouseClick(dialog->Btn_Add, Qt::LeftButton);
        // Drops the text left by the previous case. Without this the wait below would end at once
        // on the old refusal.
        Boxes.Texts.clear();
        ASSERT_TRUE(zvtest::WaitFor([&] { return !Boxes.Texts.isEmpty(); }));
        // The frame of the message and the reason inside it are both compared, so a translated
        // frame around an English reason would fail.
        EXPECT_EQ(Boxes.Texts, QStringList{FormatMsg(msgTeamMemberNotAdded, {c.Toast})});
        EXPECT_TRUE(log.Text().contains(c.Logged)) << log.Text().toStdString();
        zvtest::SaveShot(dialog->grab(), QStringLiteral("team-contributors-refused-zh.png"));
        EXPECT_EQ(dialog->Lst_Members->count(), 2);
        dialog->Edt_UserEmail->clear();
    }
}

TEST_F(TeamContributorsTest, TheRecentlyAddedListLeavesMembersOutAndInvitesTheCheckedOnes)
{
    // Adding them to another project makes them the owner's recent contacts.
    const TAccount dan = World->MakeAccount(QStringLiteral("Dan"));
    const TTeamProject earlier = SeedProject(QStringLiteral("Earlier"), Owner, {});
    // The order of this loop decides the expected list. Added as Ann, Bob, Cid, Dan and shown
    // newest first they read Dan, Cid, Bob, Ann; Ann is already in "Dock" and drops out, which
    // leaves Dan, Cid, Bob.
    for (const TAccount *a : std::initializer_list<const TAccount *>{&Ann, &Bob, &Cid, &dan})
        World->AddContributor(earlier.ID, Owner, a->Email);
    const TTeamProject project = SeedProject(QStringLiteral("Dock"), Owner, {Ann});
    TProjectInfo record;
    record.Title = QStringLiteral("Dock");
    auto dialog = ShowAsOwner(record, project);
    ASSERT_TRUE(Listed(*dialog, 2));

    // Set near the end of the script. If the dialog never opens, or the script leaves early, it
    // stays false and the check after the click fails, so the inner checks cannot be skipped
    // unnoticed.
    bool checked = false;
    // The script has to be in place before the button that opens the dialog is clicked, since that
    // click returns only after the script has closed the dialog again.
    ScriptModal<TFrm_EnterpriseAddContributorDlg>([&](TFrm_EnterpriseAddContributorDlg &add) {
        // Either outcome ends the wait, rows or the "no member" text, so a wrongly empty list is
        // reported by the comparison below. If neither comes, the dialog is cancelled so that the
        // test can go on.
        if (!zvtest::WaitFor([&] { return add.Lst_Members->count() > 0 || add.Txt_NoMember->isVisible(); }))
            return add.done(mrCancel);
        // The newest contact first; the project's members are left out.
        QStringList listed;
        for (int i = 0; i < add.Lst_Members->count(); ++i)
            listed << add.Item(i)->MemberInfo().FEmail;
        EXPECT_EQ(listed, (QStringList{dan.Email, Cid.Email, Bob.Email}));
        EXPECT_FALSE(add.Txt_NoMember->isVisible());
        // Nothing is checked yet, so there is nobody to invite. The button is expected to be
        // enabled after the rows have been clicked.
        EXPECT_FALSE(add.Btn_Add->isEnabled());
        for (int i = 0; i < add.Lst_Members->count(); ++i) {
            EXPECT_TRUE(add.Item(i)->CheckVisible());
            ClickRow(add.Lst_Members, i);
            EXPECT_TRUE(add.Item(i)->IsChecked());
        }
        ASSERT_TRUE(add.Btn_Add->isEnabled());
        zvtest::SaveShot(add.grab(), QStringLiteral("team-add-contributors.png"));
        // A second click clears a row again.
        ClickRow(add.Lst_Members, 0);
        EXPECT_FALSE(add.Item(0)->IsChecked());
        // Checks the first row again, so all three are chosen when the button is clicked. That row
        // is Dan, whose refusal the rest of the script depends on.
        ClickRow(add.Lst_Members, 0);
        // Meanwhile Dan joined by another way: his invitation is refused.
        World->AddContributor(project.ID, Owner, dan.Email);
        Boxes.Texts.clear();
        QTest::mouseClick(add.Btn_Add, Qt::LeftButton);
        // Read right after the click, before the wait lets replies in: all three invitations are
        // still counted. Once two have succeeded, the count falls to one along with the list.
        EXPECT_EQ(add.AddCount(), 3);
        // Two succeed and go; the refused one stays listed and the dialog stays open.
        ASSERT_TRUE(zvtest::WaitFor([&] { return add.Lst_Members->count() == 1 && !Boxes.Texts.isEmpty(); }));
        EXPECT_EQ(add.AddCount(), 1);
        EXPECT_EQ(add.Item(0)->MemberInfo().FEmail, dan.Email);
        EXPECT_EQ(Boxes.Texts, QStringList{FormatMsg(msgTeamMemberNotAdded,
                                                     {QStringLiteral("This account is already a member of the project.")})});
        // Gives a late close the time to happen; without the pause the visibility check could pass
        // just before the dialog went away.
        QTest::qWait(50);
        EXPECT_TRUE(add.isVisible());
        checked = true;
        add.done(mrCancel);
    });
    QTest::mouseClick(dialog->Btn_RecentAdd, Qt::LeftButton);
    EXPECT_TRUE(checked);
    // Both lists are sorted because only the set of members matters. It includes Dan, who joined
    // directly at the service and not through the dialog.
    QStringList members = MemberEmails(project.ID, Owner);
    members.sort();
    QStringList expected{Owner.Email, Ann.Email, Bob.Email, Cid.Email, dan.Email};
    expected.sort();
    EXPECT_EQ(members, expected);

    // With every contact a member the list is empty and says so.
    const QList<TEnterpriseMemberInfo> all = [&] {
        QList<TEnterpriseMemberInfo> list;
        for (const QString &email : {Owner.Email, Ann.Email, Bob.Email, Cid.Email, dan.Email}) {
            TEnterpriseMemberInfo m;
            m.FEmail = email;
            list << m;
        }
        return list;
    }();
    // Built directly instead of through the button, so the member list it filters by can be chosen
    // freely. It is shown with show(), which returns at once, and needs no modal script.
    TFrm_EnterpriseAddContributorDlg add;
    add.FProjectID = project.ID;
    add.FAllMemberInfo = &all;
    add.setWindowModality(Qt::ApplicationModal);
    add.show();
    ASSERT_TRUE(zvtest::WaitFor([&] { return add.Txt_NoMember->isVisible(); }));
    EXPECT_EQ(add.Lst_Members->count(), 0);
    EXPECT_EQ(add.Txt_NoMember->text(), MessageTable[msgEnterpriseProjectNoContributorToAddHint]);
}

// ---- share password -------------------------------------------------------------------

namespace {

class TeamSharePasswordTest : public TeamDialogsFixture
{
};

} // namespace

TEST_F(TeamSharePasswordTest, TheEditsTextIsSentWhenItHoldsNoBlankAndFitsFiftyCharacters)
{
    const TTeamProject project = SeedProject(QStringLiteral("Lighthouse"), Owner, {}, true);
    SignInAs(Owner);
    struct Case { QString Typed; bool Sent; };
    // The order matters, as each accepted text becomes the stored password of the next case. Fifty
    // characters is the longest length accepted here; a blank is refused in the middle as well as
    // at the end.
    const QList<Case> cases = {
        {QString(), true},
        {QString(50, QLatin1Char('k')), true},
        {QStringLiteral("two words"), false},
        {QStringLiteral("trailing "), false},
        {QStringLiteral("s3cret"), true},
    };
    QString stored = StoredPassword(project.ID);
    EXPECT_TRUE(stored.isEmpty());
    for (const Case &c : cases) {
        TProjectInfo record;
        record.ID = project.ID;
        record.Title = QStringLiteral("Lighthouse");
        record.SetPassword(stored);
        int changes = 0;
        // Counts the change notices of this record. The event is added after SetPassword(stored),
        // so setting up the record is not counted.
        record.AddEvent(TeamProjectChangeEvent, TNotifyEvent(&record, &changes, [&](QObject *) { ++changes; }));
        TFormUpdateSharePassword dialog;
        dialog.SetProjectInfo(&record);
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.show();
        EXPECT_EQ(dialog.Edt_Pwd->text(), stored);
        EXPECT_EQ(dialog.Lab_ProjectTitle->text(), QStringLiteral("Lighthouse"));
        // Selecting everything makes the typed text replace the stored password. With fifty "k"
        // stored, typing "s3cret" must give just those six characters.
        dialog.Edt_Pwd->selectAll();
        if (c.Typed.isEmpty())
            QTest::keyClick(dialog.Edt_Pwd, Qt::Key_Backspace);
        else
            QTest::keyClicks(dialog.Edt_Pwd, c.Typed);
        QTest::keyClick(dialog.Edt_Pwd, Qt::Key_Return);
        if (!c.Sent) {
            // The refusal is there right after the key, with no wait: the dialog decides by itself
            // and starts no request, which is why IsRunning is false below.
            ASSERT_NE(TPromptMessage::Current(), nullptr) << c.Typed.toStdString();
            EXPECT_EQ(TPromptMessage::Current()->TextLabel()->text(), MessageTable[msgEnterpriseSharePasswordError]);
            zvtest::SaveShot(dialog.grab(), QStringLiteral("team-share-password.png"));
            EXPECT_FALSE(dialog.IsRunning());
            EXPECT_TRUE(dialog.isVisible());
            // Takes the prompt away so that the next refused case finds its own message and not
            // this one.
            TPromptMessage::Hide();
            // A refused text leaves the service's password alone, and "stored" keeps its value for
            // the next case.
            EXPECT_EQ(StoredPassword(project.ID), stored);
            continue;
        }
        // Checked before the event loop can deliver the answer, while the request is still under
        // way.
        EXPECT_TRUE(dialog.IsRunning());
        EXPECT_FALSE(dialog.Btn_Ok->isEnabled());
        // Escape is refused while the service answers.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_TRUE(dialog.isVisible());
        ASSERT_TRUE(zvtest::WaitFor([&] { return !dialog.isVisible(); })) << c.Typed.toStdString();
        EXPECT_EQ(dialog.result(), mrOk);
        EXPECT_EQ(record.Password(), c.Typed);
        // A notice is expected only for a real change. The empty text over an empty password gives
        // 0, the fifty "k" give 1, and "s3cret" in place of them gives 1.
        EXPECT_EQ(changes, stored == c.Typed ? 0 : 1);
        stored = c.Typed;
        EXPECT_EQ(StoredPassword(project.ID), c.Typed);
    }
}

// ---- publish options of a team project ----------------------------------------------

namespace {

class TeamPublishOptionsTest : public TeamDialogsFixture
{
};

/** A port of 127.0.0.1 that refuses every connection while the suite runs (see
 *  zvtest::RefusingPort: nothing running beside the tests can take it). */
quint16 ClosedPort()
{
    // Static, so the port is taken once, stays held until the process ends, and is the same for
    // every call.
    static const zvtest::RefusingPort refusing;
    return refusing.port();
}

} // namespace

TEST_F(TeamPublishOptionsTest, TheIconsUploadFailureReadsInTheInterfacesLanguage)
{
    TScopedLanguage chinese(QStringLiteral("Chinese"));
    ASSERT_TRUE(chinese.Loaded);
    TExportData *exp = GetAppOption()->ExportData();
    const QString rememberedIcon = exp->HtmlBrowserIcon;
    const QString api = TURLHelper::ApiBase;
    // The icon and the service address are shared by the whole process. The guard puts both back
    // even when an ASSERT leaves the test early; it captures by reference, so the saved values are
    // declared before it.
    const auto restore = qScopeGuard([&] {
        exp->HtmlBrowserIcon = rememberedIcon;
        TURLHelper::ApiBase = api;
    });
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("icon.png"));
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(picture));
    // Seeded before the loop redirects the service address, as this step needs the real service.
    const TTeamProject project = SeedProject(QStringLiteral("Beacon"), Owner, {}, true);
    // The icon is the chain's first step: a session the service no longer knows is refused
    // there (its English goes to the log), and a service nobody answers for is no network.
    const struct {
        const char *Name;
        QString Token;
        bool Reachable;
        QString Toast;
        QString Logged;
    } cases[] = {
        {"signed out", QStringLiteral("expired-session"), true, QStringLiteral("请重新登录。"),
         QStringLiteral("Please log in again.")},
        {"unreachable", Owner.Token, false, QStringLiteral("网络未连接。"), QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        SignInAs(Owner);
        // Must follow SignInAs, so that the token of the case is the one in use. The signed-out
        // case keeps the owner's identity but carries a token the service does not know.
        SetAccessToken(c.Token);
        // Set in every pass, for the reachable case too, so no case depends on the address the
        // previous one left behind.
        TURLHelper::ApiBase = c.Reachable ? api : QStringLiteral("http://127.0.0.1:%1/v3").arg(ClosedPort());
        ClearToasts();
        const TLogTail log;
        TFrm_ReleaseAlert alert;
        TPublishProjectParam param;
        MakePublishParam(project.ID, QStringLiteral("ABCDEF"), QString(), param, MtMobile, QString(),
                         QStringLiteral("https://example.test/prototype/x"));
        param.IsTeamProject = true;
        int submits = 0;
        alert.SetPublishParam(param, [&](const THtmlOptions &AOptions, const QString &AID, const QString &APassword,
                                         std::function<void()> ASuccess, std::function<void(const QString &)> AFail) {
            ++submits;
            // The argument order changes here: the callback receives success before failure, while
            // SubmitHTMLConfigByCurrentProject takes the failure handler first.
            Enterprise::TSyncManager().SubmitHTMLConfigByCurrentProject(AOptions, AID, AFail, ASuccess, APassword);
        });
        alert.open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&alert, zvtest::WaitCeilingMs));
        // Toasts and visibility are noted inside the script, while the options dialog still
        // exists, and compared after it has closed.
        QStringList toasts;
        bool stayed = false;
        ScriptModal<TForm_ShareOptions>([&](TForm_ShareOptions &O) {
            // Answers the icon question with the picture made above, so no file dialog opens and
            // waits for a user.
            O.FOptionFrame->AskIconFile = [&](QWidget *, const QString &) { return picture; };
            QTest::mouseClick(O.FOptionFrame->FIconControl, Qt::LeftButton);
            QTest::mouseClick(O.ButtonOK(), Qt::LeftButton);
            // The failure has to come back first. Only when the dialog is no longer busy do its
            // visibility and the toasts show the result.
            EXPECT_TRUE(zvtest::WaitFor([&] { return !O.IsBusy(); }));
            stayed = O.isVisible();
            toasts = ToastTexts();
            zvtest::SaveShot(O.grab(), QStringLiteral("team-publish-options-refused-zh.png"));
            // Closes the options by cancelling. The click on Btn_OptionSetting below returns only
            // then, and the checks after it can run.
            QTest::mouseClick(O.ButtonCancel(), Qt::LeftButton);
        });
        QTest::mouseClick(alert.Btn_OptionSetting, Qt::LeftButton);
        // OK led to a single submit: the failure was reported and not followed by another try.
        EXPECT_EQ(submits, 1);
        EXPECT_TRUE(stayed);
        EXPECT_EQ(toasts, QStringList{c.Toast});
        EXPECT_TRUE(log.Text().contains(c.Logged)) << log.Text().toStdString();
        alert.done(mrOk);
    }
}

// ---- review notice --------------------------------------------------------------------

namespace {

class TeamReviewTest : public TeamDialogsFixture
{
protected:
    // Builds the expected notice independently of the dialog. The password line is added only for
    // a non-empty password, so "pw7" gives one more line and an empty one leaves no bare label.
    static QString Message(const QString &AName, const QString &AURL, const QString &APassword)
    {
        // Both values go into one arg call, which replaces the places in a single pass; a "%2"
        // inside a project name would stay as it is.
        QString text = QStringLiteral("The prototype \"%1\" has been updated. Please review.\n\nView address: %2")
                           .arg(AName, AURL);
        if (!APassword.isEmpty())
            text += QStringLiteral("\nView password: ") + APassword;
        return text;
    }
};

} // namespace

TEST_F(TeamReviewTest, TheMessageNamesThePrototypeAndItsPasswordOnlyWhenThereIsOne)
{
    const TTeamProject project = SeedProject(QStringLiteral("Beacon"), Owner, {Ann}, true);
    SignInAs(Owner);
    for (const QString &password : {QString(), QStringLiteral("pw7")}) {
        TProjectInfo record;
        record.ID = project.ID;
        record.Title = QStringLiteral("Beacon");
        record.SetShareURL(QStringLiteral("https://share.example.test/p/beacon"));
        record.SetPassword(password);
        TFormSendReview dialog;
        dialog.SetTeamProjectInfo(&record);
        dialog.show();
        EXPECT_EQ(dialog.Memo_Msg->toPlainText(),
                  Message(QStringLiteral("Beacon"), QStringLiteral("https://share.example.test/p/beacon"), password));
        // Two parts mean exactly one blank line. The password follows the address after a single
        // line break, so it must not add a third part.
        EXPECT_EQ(dialog.Memo_Msg->toPlainText().split(QStringLiteral("\n\n")).size(), 2);
        // The message is filled as soon as the dialog is shown, but the recipients come from the
        // service and have to be waited for.
        ASSERT_TRUE(zvtest::WaitFor([&] { return !dialog.Memo_Email->toPlainText().isEmpty(); }));
        EXPECT_EQ(dialog.Memo_Email->toPlainText(), Owner.Email + QLatin1Char('\n') + Ann.Email);
        EXPECT_TRUE(dialog.Memo_Email->hasFocus());
        // The cursor stands behind the last address, so a user can go on typing further recipients
        // without moving it first.
        EXPECT_EQ(dialog.Memo_Email->textCursor().position(), dialog.Memo_Email->toPlainText().size());
        if (password.isEmpty())
            zvtest::SaveShot(dialog.grab(), QStringLiteral("team-review.png"));
    }
}

TEST_F(TeamReviewTest, TheListReplacesWhatWasTypedAndOnlyEmailLinesAreSentWithTheNotice)
{
    const TTeamProject project = SeedProject(QStringLiteral("Buoy"), Owner, {Ann}, true);
    SignInAs(Owner);
    TProjectInfo record;
    record.ID = project.ID;
    record.Title = QStringLiteral("Buoy");
    record.SetShareURL(QStringLiteral("https://share.example.test/p/buoy"));
    TFormSendReview dialog;
    dialog.SetTeamProjectInfo(&record);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    // Typed before the member list arrived: the list takes its place.
    dialog.Memo_Email->setFocus();
    // Typed without running a wait first, so the member list has not replaced the memo yet. The
    // wait below ends when the text differs from what was typed.
    QTest::keyClicks(dialog.Memo_Email, QStringLiteral("early@example.test"));
    ASSERT_TRUE(zvtest::WaitFor([&] { return dialog.Memo_Email->toPlainText() != QStringLiteral("early@example.test"); }));
    EXPECT_EQ(dialog.Memo_Email->toPlainText(), Owner.Email + QLatin1Char('\n') + Ann.Email);
    EXPECT_TRUE(dialog.Btn_Send->isEnabled());

    // Enter in a memo breaks the line and sends nothing.
    QTest::keyClick(dialog.Memo_Email, Qt::Key_Return);
    // Builds two more lines, one that is no address and one address with blanks around it. With
    // the two members that makes four lines, hence the three line breaks counted below.
    QTest::keyClicks(dialog.Memo_Email, QStringLiteral("  not an address  "));
    QTest::keyClick(dialog.Memo_Email, Qt::Key_Return);
    QTest::keyClicks(dialog.Memo_Email, QStringLiteral("  cid@example.test "));
    dialog.Memo_Msg->setFocus();
    // Moves to the end of the message first, so the added line follows the address line instead of
    // splitting the text.
    QTest::keyClick(dialog.Memo_Msg, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(dialog.Memo_Msg, Qt::Key_Return);
    QTest::keyClicks(dialog.Memo_Msg, QStringLiteral("Thanks!"));
    // Leaves time for a notice that Enter might have sent by mistake; checking at once could miss
    // it.
    QTest::qWait(100);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(ReviewNotices().isEmpty());
    EXPECT_EQ(dialog.Memo_Email->toPlainText().count(QLatin1Char('\n')), 3);

    // Only blanks: the send button waits for an address line.
    const QString recipients = dialog.Memo_Email->toPlainText();
    // Two lines that hold only blanks count as no recipient. The saved text is put back afterwards
    // and must enable the button again.
    dialog.Memo_Email->setPlainText(QStringLiteral("  \n "));
    EXPECT_FALSE(dialog.Btn_Send->isEnabled());
    dialog.Memo_Email->setPlainText(recipients);
    ASSERT_TRUE(dialog.Btn_Send->isEnabled());

    Boxes.Answers.clear();
    QTest::mouseClick(dialog.Btn_Send, Qt::LeftButton);
    ASSERT_TRUE(zvtest::WaitFor([&] { return !dialog.isVisible(); }));
    EXPECT_EQ(dialog.result(), mrOk);
    EXPECT_EQ(Boxes.Texts.value(0), MessageTable[msgEnterpriseReviewNodifySuccess]);
    const QList<TReviewNotice> notices = ReviewNotices();
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0].ProjectID, project.ID);
    // The four lines become three addresses joined by commas: the line without an address is
    // dropped and the blanks around the last one are trimmed.
    EXPECT_EQ(notices[0].Emails, Owner.Email + QLatin1Char(',') + Ann.Email + QStringLiteral(",cid@example.test"));
    EXPECT_EQ(notices[0].Content,
              Message(QStringLiteral("Buoy"), QStringLiteral("https://share.example.test/p/buoy"), QString()) +
                  QStringLiteral("\nThanks!"));
}

TEST_F(TeamReviewTest, APersonalProjectListsTheRecentContactsAndEnterOutsideTheMemosSends)
{
    const TTeamProject project = SeedProject(QStringLiteral("Atlas"), Owner, {});
    // Ann and Bob are added one by one through the service, which makes them the owner's recent
    // contacts; the personal project has no members of its own to list.
    for (const TAccount *a : {&Ann, &Bob})
        World->AddContributor(project.ID, Owner, a->Email);
    SignInAs(Owner);
    {
        TCloudProjectInfo info;
        info.ID = QStringLiteral("cloud-atlas");
        info.Name = QStringLiteral("Atlas");
        info.URL = QStringLiteral("https://share.example.test/c/atlas");
        info.Password = QStringLiteral("open");
        TFormSendReview dialog;
        dialog.SetPersonalProjectInfo(info);
        dialog.show();
        EXPECT_EQ(dialog.Memo_Msg->toPlainText(), Message(QStringLiteral("Atlas"), info.URL, QStringLiteral("open")));
        ASSERT_TRUE(zvtest::WaitFor([&] { return !dialog.Memo_Email->toPlainText().isEmpty(); }));
        // Sorted before comparing, since the order of the contacts is not the point here. The
        // owner must be missing, unlike in the list of a team project.
        QStringList contacts = dialog.Memo_Email->toPlainText().split(QLatin1Char('\n'));
        contacts.sort();
        EXPECT_EQ(contacts, (QStringList{Ann.Email, Bob.Email}));
    }
    TProjectInfo record;
    record.ID = project.ID;
    record.Title = QStringLiteral("Atlas");
    TFormSendReview dialog;
    dialog.SetTeamProjectInfo(&record);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    ASSERT_TRUE(zvtest::WaitFor([&] { return !dialog.Memo_Email->toPlainText().isEmpty(); }));
    // Enter released on a button sends what the memos hold.
    dialog.Btn_Cancel->setFocus();
    QTest::keyClick(dialog.Btn_Cancel, Qt::Key_Return);
    ASSERT_TRUE(zvtest::WaitFor([&] { return !dialog.isVisible(); }));
    EXPECT_EQ(dialog.result(), mrOk);
    const QList<TReviewNotice> notices = ReviewNotices();
    // A single notice, for the team project: the personal dialog above was shown and destroyed
    // without sending one.
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0].ProjectID, project.ID);
}
