// A team project in the real window against the local service: a hand-made ".zvt"
// whose sync ID the service knows shows its members through the project panel's
// members button and the project menu's "Members", fills the document's member list
// after opening, and "Revisions" opens the revision window with the service's
// revisions.
#include "MainWindowFixture.h"

#include "../cloud/TeamDialogsSupport.h"

#include <cloud/FormEnterpriseContributors.h>
#include <cloud/UTeamManager.h>
#include <document_ui/FormTeamProjectRevision.h>
#include <document_ui/FrameRevisionItemRender.h>
#include <shell/FrameProjectPanel.h>
#include <shell/UMainPopupMenus.h>
#include <shell/UShellTeamProjects.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace teamtest;

namespace {

class TeamProjectWindowTest : public zvtest::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        World = std::make_unique<TTeamWorld>();
        ASSERT_TRUE(World->Start()) << World->Error().toStdString();
    }
    void TearDown() override
    {
        Window.reset();
        World.reset();
        MainWindowFixture::TearDown();
    }

    /** A team project file made by hand in the test's folder: these pages, the sync ID
     *  and the author in its index, written as it is (no team file naming). */
    QString MakeTeamFile(const QString &AName, const QString &ASyncID, qint64 AAuthor, const QStringList &APages)
    {
        TProjectManager pm;
        TTestProjectShell shell;
        pm.SetShell(&shell);
        TZorvProjectParams params(MtWeb, QSizeF(1200, 800));
        params.SetDefaultPageSize(QSize(1200, 800));
        EXPECT_TRUE(pm.CreateNew(nullptr, nullptr, params));
        TZorvDocument *doc = pm.Document();
        CurrentProjectType = ptTeamProject;
        doc->ProjectParam().ProjectType = ptTeamProject;
        doc->ProjectParam().Title = QStringLiteral("Harbour");
        doc->EnterpriseParams().SyncID = ASyncID;
        doc->EnterpriseParams().Author = qint32(AAuthor);
        doc->EnterpriseParams().SyncVersion = 2;
        doc->GetFirstPage()->SetTitle(APages.value(0));
        for (int i = 1; i < APages.size(); ++i)
            doc->AddPage(doc->GetMainModule(), APages[i]);
        const QString path = Dir.filePath(AName);
        pm.SaveProjectToFile(path, sstNormal);
        return path;
    }

    TEnglishMessageTexts Texts;
    std::unique_ptr<TTeamWorld> World;
};

} // namespace

TEST_F(TeamProjectWindowTest, ATeamProjectShowsItsMembersThroughTheButtonAndTheMenuAndItsRevisions)
{
    TTeamWorld &w = *World;
    const TTeamProject project =
        w.SeedProject(QStringLiteral("Harbour"), w.Owner, {w.Ann}, false, {QByteArray("one"), QByteArray("two")});
    const QString file = MakeTeamFile(QStringLiteral("Harbour.zvt"), project.ID, w.Owner.ID,
                                      {QStringLiteral("Home"), QStringLiteral("Map")});
    w.SignInAs(w.Owner);
    TTeamProjectScope team;
    TFrm_Main &window = ShowWindow();
    window.OpenProjectFromFile(file, true);
    ASSERT_NE(Doc(), nullptr);
    ASSERT_EQ(CurrentProjectType, ptTeamProject);
    EXPECT_EQ(TTeamManager::Instance().OpenProjectID, project.ID);
    EXPECT_EQ(TTeamManager::Instance().OpenProjectFileName, window.ProjectManager()->FileName());
    // A moment after opening, the document learns its members (authors show by name).
    ASSERT_TRUE(zvtest::WaitFor([&] { return Doc()->EnterpriseParams().MemberList.size() == 2; }));
    EXPECT_EQ(Doc()->EnterpriseParams().MemberList.value(1).FEmail, w.Ann.Email);

    // The members button and the menu's "Members" both show the members dialog.
    TFrame_ProjectPanel *panel = window.ProjectPanel();
    ASSERT_TRUE(panel && panel->Btn_Contributors->isVisible());
    int shown = 0;
    const auto script = [&](TFrm_EnterpriseContributorsDlg &ADialog) {
        if (!zvtest::WaitFor([&] { return ADialog.Lst_Members->count() == 2; }))
            return ADialog.done(mrCancel);
        ++shown;
        EXPECT_EQ(ADialog.Title(), QStringLiteral("Project member management-Harbour"));
        EXPECT_TRUE(ADialog.Lay_Input->isVisible()); // the signed-in user made the project
        EXPECT_EQ(ADialog.parentWidget(), &window);
        if (shown == 1)
            zvtest::SaveShot(window.grab(), QStringLiteral("team-window-members.png"));
        QTest::mouseClick(ADialog.Btn_Close, Qt::LeftButton);
    };
    ScriptModal<TFrm_EnterpriseContributorsDlg>(script);
    QTest::mouseClick(panel->Btn_Contributors, Qt::LeftButton);
    EXPECT_EQ(shown, 1);
    TMainPopupMenus *menus = window.PopupMenus();
    ScriptModal<TFrm_EnterpriseContributorsDlg>(script);
    menus->UpdateProjectMenu();
    menus->Pop_Projects->popup(window.mapToGlobal(QPoint(20, 60)));
    ASSERT_TRUE(zvtest::ClickMenuPath(menus->Pop_Projects, {QStringLiteral("Mu_ProjectContributors")}));
    EXPECT_EQ(shown, 2);

    // "Revisions": the revision window with the service's revisions, newest first.
    QStringList comments;
    ScriptModal<TFormTeamProjectRevisions>([&](TFormTeamProjectRevisions &AWindow) {
        zvtest::WaitFor([&] { return AWindow.RowCount() == 2; });
        for (int i = 0; i < AWindow.RowCount(); ++i)
            comments << AWindow.Row(i)->HistoryVersion().Comments;
        zvtest::SaveShot(AWindow.grab(), QStringLiteral("team-window-revisions.png"));
        QTest::mouseClick(AWindow.Btn_Cancel, Qt::LeftButton);
    });
    menus->UpdateProjectMenu();
    menus->Pop_Projects->popup(window.mapToGlobal(QPoint(20, 60)));
    ASSERT_TRUE(zvtest::ClickMenuPath(menus->Pop_Projects, {QStringLiteral("Mu_ProjectRevision")}));
    EXPECT_EQ(comments, (QStringList{QStringLiteral("revision 2"), QStringLiteral("revision 1")}));

    // Closing the project: the team manager forgets it.
    window.CloseProject(false);
    EXPECT_TRUE(TTeamManager::Instance().OpenProjectID.isEmpty());
    EXPECT_TRUE(TTeamManager::Instance().OpenProjectFileName.isEmpty());
}

TEST_F(TeamProjectWindowTest, WithoutTheScopeTheWindowSendsNothingButKnowsTheOpenProject)
{
    TTeamWorld &w = *World;
    const TTeamProject project = w.SeedProject(QStringLiteral("Harbour"), w.Owner, {w.Ann});
    const QString file = MakeTeamFile(QStringLiteral("Quiet.zvt"), project.ID, w.Owner.ID, {QStringLiteral("Home")});
    w.SignInAs(w.Owner);
    TFrm_Main &window = ShowWindow();
    window.OpenProjectFromFile(file, true);
    ASSERT_NE(Doc(), nullptr);
    EXPECT_EQ(TTeamManager::Instance().OpenProjectID, project.ID);
    QTest::qWait(400);
    EXPECT_TRUE(Doc()->EnterpriseParams().MemberList.isEmpty());
    Window.reset();
    EXPECT_TRUE(TTeamManager::Instance().OpenProjectID.isEmpty());
}
