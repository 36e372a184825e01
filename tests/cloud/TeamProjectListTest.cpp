// "My team projects" through its widgets against the local service: local entries before
// the service's, what a row shows, opening with and without a download, and deleting.
#include "RealAlerts.h"
#include "TeamDialogsSupport.h"

#include <ContainerEntries.h>

#include <cloud/team/FormTeamProjectList.h>
#include <cloud/team/UTeamManager.h>
#include <document/UEnterpriseFileManager.h>
#include <foundation/USysUtils.h>

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace teamtest;

namespace {

// Gives each test its own team folder with a file manager over it, and puts the manager's open
// project back afterwards. The helpers seed projects at the service, write local team files and
// drive the dialog's rows by title.
class TeamProjectListTest : public TeamDialogsFixture
{
protected:
    void SetUp() override
    {
        TeamDialogsFixture::SetUp();
        Files = std::make_unique<TEnterpriseFileManager>(Folder.path());
        // The open project lives in the process-wide manager. TearDown restores it even when a
        // failed ASSERT ends the test body early.
        FOldOpenID = TTeamManager::Instance().OpenProjectID;
        FOldOpenFile = TTeamManager::Instance().OpenProjectFileName;
    }
    void TearDown() override
    {
        TTeamManager::Instance().OpenProjectID = FOldOpenID;
        TTeamManager::Instance().OpenProjectFileName = FOldOpenFile;
        TeamDialogsFixture::TearDown();
    }

    /** A team project at the service with a platform, published or not, one revision. */
    QString Seed(const QString &ATitle, const TAccount &AOwner, const QList<TAccount> &AMembers, bool APublished,
                 const QString &APlatform = QStringLiteral("MtMobile"), const QByteArray &AContent = "team bytes")
    {
        // Members travel as one comma-joined text and the revisions as JSON text inside a field.
        // The content is in base64 there, so that raw bytes such as a ZIP survive.
        QStringList members;
        for (const TAccount &m : AMembers)
            members << m.Email;
        const QJsonArray revisions{QJsonObject{{"Author", AOwner.Name},
                                               {"AddTime", "2026-03-01T10:00:00Z"},
                                               {"Message", "first"},
                                               {"ContentBase64", QString::fromLatin1(AContent.toBase64())}}};
        const QJsonObject r = Call(World->Service, QStringLiteral("/test/seed/teamproject"),
                                   {{"title", ATitle},
                                    {"owner", AOwner.Email},
                                    {"members", members.join(QLatin1Char(','))},
                                    {"published", APublished ? "1" : "0"},
                                    {"platform", APlatform},
                                    {"password", APublished ? "pw1" : ""},
                                    {"revisions", QString::fromUtf8(QJsonDocument(revisions).toJson(QJsonDocument::Compact))}});
        // A reply without a code reads as -1, so it fails here instead of passing as 0.
        EXPECT_EQ(r.value(QStringLiteral("code")).toInt(-1), 0);
        return r.value(QStringLiteral("payload")).toObject().value(QStringLiteral("ID")).toString();
    }
    /** A file in the test's team folder holding ABytes. */
    QString WriteTeamFile(const QString &ATitle, const QString &ASyncID, const QByteArray &ABytes)
    {
        // Just one of the two IDs is given: a new GUID for a project that exists only on this
        // computer, or the service's ID for a local copy of a team project.
        const QString path = Files->MakeFilePath(ATitle, ASyncID.isEmpty() ? NewGuidString() : QString(), ASyncID,
                                                 false);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ABytes);
        return path;
    }
    /** The dialog shown, its list loaded (ARows rows). */
    std::unique_ptr<TFormTeamProjectList> ShowList(int ARows)
    {
        auto dialog = std::make_unique<TFormTeamProjectList>();
        // No later call in this helper asks for the list, so what the dialog needs is set before
        // it is shown.
        dialog->SetFileManager(Files.get());
        dialog->SetOnOpenDownloadProject([this](const QString &AFile) { Opened << AFile; });
        dialog->show();
        // The row count alone is not enough, because local rows can be there while the service's
        // reply is still on its way.
        EXPECT_TRUE(zvtest::WaitFor([&] { return !dialog->IsBusy() && dialog->RowCount() == ARows; }))
            << dialog->RowCount();
        return dialog;
    }
    // Gives -1 when no row has the title, which the delete test uses to see that a row is gone.
    // Indexes shift after a deletion, so callers look the row up again instead of keeping a
    // number.
    int RowOf(TFormTeamProjectList &ADialog, const QString &ATitle)
    {
        for (int i = 0; i < ADialog.RowCount(); ++i)
            if (ADialog.Row(i)->ProjectInfo()->Title == ATitle)
                return i;
        return -1;
    }
    // Clicks a label inside the row's frame, so the selection has to work through a child widget
    // and not only through the list itself. The ASSERT leaves just this helper; the calling test
    // goes on after a failed selection.
    void Select(TFormTeamProjectList &ADialog, int ARow)
    {
        TFrameProjectItemRender *frame = ADialog.RowFrame(ARow);
        ADialog.Lst_Project->scrollToItem(ADialog.Row(ARow));
        QTest::mouseClick(frame->Lab_Name, Qt::LeftButton);
        ASSERT_EQ(ADialog.SelectedRow(), ADialog.Row(ARow));
    }
    // Asks the service directly with the account's token, so a deletion is checked where the
    // project is stored and not only in the dialog.
    QStringList ServiceTitles(const TAccount &AAs)
    {
        QStringList titles;
        const QJsonObject r = Call(World->Service, QStringLiteral("/coproject/list"), {}, false, AAs.Token);
        for (const QJsonValue &v : r.value(QStringLiteral("payload")).toArray())
            titles << v.toObject().value(QStringLiteral("Title")).toString();
        return titles;
    }

    // Declared before Files and so destroyed after it: the folder outlives the file manager that
    // works in it.
    QTemporaryDir Folder;
    std::unique_ptr<TEnterpriseFileManager> Files;
    QStringList Opened;
    QString FOldOpenID, FOldOpenFile;
};

} // namespace

TEST_F(TeamProjectListTest, LocalEntriesComeFirstAndEachRowShowsWhatItsProjectAllows)
{
    World->SignInAs(Owner);
    WriteTeamFile(QStringLiteral("Draft"), {}, "draft");
    Seed(QStringLiteral("Harbour"), Owner, {}, true, QStringLiteral("MtWeb"));
    Seed(QStringLiteral("Lagoon"), Ann, {Owner}, true, QStringLiteral("MtMobile"));
    // Three rows: the local draft, the user's own project and the one Ann shares with the user.
    auto dialog = ShowList(3);
    EXPECT_EQ(dialog->Row(0)->ProjectInfo()->Title, QStringLiteral("Draft"));
    EXPECT_EQ(dialog->SelectedRow(), dialog->Row(0));

    // Row 0 is the selected row at this point, so its publish button is hidden because the entry
    // is local, not because of the selection rule checked at the end.
    TFrameProjectItemRender *local = dialog->RowFrame(0);
    EXPECT_TRUE(local->Img_NoSync->isVisible());
    EXPECT_FALSE(local->Btn_Publish->isVisible());
    EXPECT_FALSE(local->Btn_Copy->isEnabled());
    EXPECT_TRUE(local->Btn_Del->isEnabled());

    // A published web project shows its address and password but no view code.
    TFrameProjectItemRender *web = dialog->RowFrame(RowOf(*dialog, QStringLiteral("Harbour")));
    EXPECT_TRUE(web->Lab_URL->text().contains(QStringLiteral("/share/")));
    EXPECT_EQ(web->Lab_Pwd->text(), QStringLiteral("pw1"));
    EXPECT_EQ(web->Lab_Code->text(), QString());
    EXPECT_TRUE(web->Btn_Del->isEnabled());
    TFrameProjectItemRender *mobile = dialog->RowFrame(RowOf(*dialog, QStringLiteral("Lagoon")));
    EXPECT_FALSE(mobile->Lab_Code->text().isEmpty());
    EXPECT_FALSE(mobile->Btn_Del->isEnabled()); // another member's project

    // Only the selected row shows its actions and its publish button.
    Select(*dialog, RowOf(*dialog, QStringLiteral("Harbour")));
    // These frames were fetched before the selection moved, so selecting a row has to update the
    // frames and must not rebuild them.
    EXPECT_TRUE(web->Lay_Action->isVisible());
    EXPECT_TRUE(web->Btn_Publish->isVisible());
    EXPECT_EQ(web->Btn_Publish->text(), QStringLiteral("Unpublish"));
    EXPECT_FALSE(local->Lay_Action->isVisible());
    EXPECT_TRUE(dialog->Btn_Team->isEnabled());
}

TEST_F(TeamProjectListTest, WithTheServiceDownTheLocalEntriesShowAndTheFailureStaysInABox)
{
    World->SignInAs(Owner);
    WriteTeamFile(QStringLiteral("Draft"), {}, "draft");
    // Stopped before the dialog opens, so its very first request fails and just the one local row
    // can appear.
    World->Service.Stop();
    auto dialog = ShowList(1);
    EXPECT_EQ(dialog->Row(0)->ProjectInfo()->Title, QStringLiteral("Draft"));
    // The button has to come back after a failure, or the user could not try again without
    // reopening the dialog.
    EXPECT_TRUE(dialog->Btn_Refresh->isEnabled());
    // The box says that only this computer's projects are listed, and why.
    ASSERT_TRUE(zvtest::WaitFor([&] { return !Boxes.Texts.isEmpty(); }));
    // Formatting with an empty reason gives the fixed part of the text. The actual reason follows
    // it, so only the beginning is compared.
    EXPECT_TRUE(Boxes.Texts.value(0).startsWith(FormatMsg(msgTeamProjectsNotListed, {QString()})))
        << Boxes.Texts.value(0).toStdString();
    EXPECT_TRUE(ToastTexts().isEmpty());
}

TEST_F(TeamProjectListTest, AnExistingTeamFileOpensWithoutADownloadAnotherIsDownloaded)
{
    World->SignInAs(Owner);
    const QString here = Seed(QStringLiteral("Harbour"), Owner, {}, false);
    // What a download brings is checked as a project before it is written.
    const QByteArray index = "<project name=\"Lagoon\" ID=\"L\"><pages><page name=\"Home\" ID=\"p1\" "
                             "isfolder=\"False\" syncversion=\"1\" ismodified=\"False\" isdeleted=\"False\"/>"
                             "</pages><masters/><enterprise syncid=\"\" syncversion=\"1\" ismodified=\"False\"/>"
                             "</project>";
    // The index names page p1 and the archive holds that page's file. Its text is what the test
    // looks for after the download.
    Seed(QStringLiteral("Lagoon"), Owner, {}, false, QStringLiteral("MtMobile"),
         zvtest::ZipOf({{QStringLiteral("Main.zvk"), index}, {QStringLiteral("ZBX/p1.zbx"), "from the service"}}));
    // The file carries the service's ID for Harbour, so file and project share one row: the list
    // has two rows, not three.
    const QString existing = WriteTeamFile(QStringLiteral("Harbour"), here, "my local copy");
    {
        // The block destroys this dialog before a second one is shown over the same folder.
        auto dialog = ShowList(2);
        const int row = RowOf(*dialog, QStringLiteral("Harbour"));
        dialog->Lst_Project->scrollToItem(dialog->Row(row));
        QTest::mouseDClick(dialog->RowFrame(row)->Lab_Name, Qt::LeftButton);
        ASSERT_TRUE(zvtest::WaitFor([&] { return !Opened.isEmpty(); }));
        EXPECT_EQ(Opened.value(0), existing);
        EXPECT_EQ(dialog->result(), int(mrOk));
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The service holds "team bytes" for Harbour, so unchanged text here means that nothing
        // was downloaded over the local copy.
        EXPECT_EQ(f.readAll(), QByteArray("my local copy"));
    }
    // Opened collects across dialogs; left filled, it would end the next wait at once with the old
    // path.
    Opened.clear();
    auto dialog = ShowList(2);
    Select(*dialog, RowOf(*dialog, QStringLiteral("Lagoon")));
    // Return is the keyboard's way to open the selected row; the first half of the test used a
    // double click.
    QTest::keyClick(dialog->Lst_Project, Qt::Key_Return);
    ASSERT_TRUE(zvtest::WaitFor([&] { return !Opened.isEmpty(); }, 10000));
    QFile f(Opened.value(0));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Compares one entry inside the archive rather than the whole file, so the check does not
    // depend on how the ZIP is packed.
    EXPECT_EQ(zvtest::EntriesOf(f.readAll()).value(QStringLiteral("ZBX/p1.zbx")), QByteArray("from the service"));
    EXPECT_EQ(QFileInfo(Opened.value(0)).absolutePath(), QFileInfo(Folder.path()).absoluteFilePath());
}

TEST_F(TeamProjectListTest, DeletingAsksForTheWordRefusesTheOpenProjectAndOthersProjects)
{
    World->SignInAs(Owner);
    const QString harbour = Seed(QStringLiteral("Harbour"), Owner, {}, false);
    Seed(QStringLiteral("Lagoon"), Ann, {Owner}, false);
    const QString draft = WriteTeamFile(QStringLiteral("Draft"), {}, "draft");
    TRealAlerts alerts;
    auto dialog = ShowList(3);

    // Another member's project: the button is off and Delete does nothing.
    const int lagoon = RowOf(*dialog, QStringLiteral("Lagoon"));
    Select(*dialog, lagoon);
    EXPECT_FALSE(dialog->RowFrame(lagoon)->Btn_Del->isEnabled());
    // The key does not pass through the disabled button, so the ownership rule has to hold on this
    // path as well.
    QTest::keyClick(dialog->Lst_Project, Qt::Key_Delete);
    EXPECT_EQ(dialog->RowCount(), 3);

    // The open project is refused even though the user owns it.
    TTeamManager::Instance().OpenProjectID = harbour;
    Select(*dialog, RowOf(*dialog, QStringLiteral("Harbour")));
    QString refusal;
    // Set up before the click, because a modal box runs its own event loop and the click returns
    // only after the box is closed. That is also why the refusal can be read right after it.
    ScriptModal<TFrm_ConfirmDlg>([&](TFrm_ConfirmDlg &box) {
        refusal = box.Label1->text();
        box.done(mrOk);
    });
    QTest::mouseClick(dialog->RowFrame(RowOf(*dialog, QStringLiteral("Harbour")))->Btn_Del, Qt::LeftButton);
    EXPECT_EQ(refusal, QStringLiteral("Unable to delete a project being edited."));
    EXPECT_EQ(dialog->RowCount(), 3);
    // Harbour may be deleted from here on, since it no longer counts as the open project.
    TTeamManager::Instance().OpenProjectID.clear();

    // Cancelling the box leaves everything; "DELETE" confirms.
    for (const bool confirm : {false, true}) {
        // Both rounds type the right word. The first one presses Cancel, so the word alone must
        // not delete anything.
        ScriptModal<TFrm_Input>([confirm](TFrm_Input &box) {
            QTest::keyClicks(box.Edit, QStringLiteral("DELETE"));
            QTest::mouseClick(confirm ? box.ButtonOK() : box.ButtonCancel(), Qt::LeftButton);
        });
        // Harbour is still the selected row from the refused attempt, so the key acts on it in
        // both rounds.
        QTest::keyClick(dialog->Lst_Project, Qt::Key_Delete);
    }
    ASSERT_TRUE(zvtest::WaitFor([&] { return dialog->RowCount() == 2 && !dialog->IsBusy(); }));
    EXPECT_EQ(RowOf(*dialog, QStringLiteral("Harbour")), -1);
    EXPECT_FALSE(ServiceTitles(Owner).contains(QStringLiteral("Harbour")));
    // The selection stays at the same place, here the last row.
    EXPECT_EQ(dialog->SelectedRow(), dialog->Row(1));

    // A local entry's file goes with its row.
    Select(*dialog, RowOf(*dialog, QStringLiteral("Draft")));
    ScriptModal<TFrm_Input>([](TFrm_Input &box) {
        // Lower case is accepted too: the word is compared without regard to case.
        QTest::keyClicks(box.Edit, QStringLiteral("delete"));
        QTest::mouseClick(box.ButtonOK(), Qt::LeftButton);
    });
    QTest::mouseClick(dialog->RowFrame(RowOf(*dialog, QStringLiteral("Draft")))->Btn_Del, Qt::LeftButton);
    // Of the three rows only Lagoon is left, and the selection moves to it.
    ASSERT_TRUE(zvtest::WaitFor([&] { return dialog->RowCount() == 1; }));
    EXPECT_FALSE(QFile::exists(draft));
    EXPECT_EQ(dialog->SelectedRow(), dialog->Row(0));
}
