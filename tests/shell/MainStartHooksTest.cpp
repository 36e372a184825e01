// The main window's recent-projects menu, avatar, account events and release steps.
#include "MainWindowFixture.h"

#include <EnglishMessageTexts.h>

#include <controls/VaskAction.h>

#include <document/UZorvProjectManager.h>
#include <shell/FrameStartup.h>
#include <shell/UMainStartHooks.h>

#include <QApplication>
#include <QMenu>
#include <QToolButton>

#include <unistd.h>

namespace {

/** An account service that answers as the test says and records what it was asked. */
class TFakeAccount : public IMainAccount
{
public:
    bool IsSignedIn() override { return SignedIn; }
    TMainUserInfo CurrentUser() override { return SignedIn ? User : TMainUserInfo(); }
    TMainUserInfo LastUser() override { return User; }
    bool CheckLogin(QWidget *) override
    {
        Log << "CheckLogin";
        SignedIn = LoginAnswer;
        return LoginAnswer;
    }
    void ShowUserInfo(QWidget *) override { Log << "ShowUserInfo"; }
    void ClearUserLibraries() override { Log << "ClearUserLibraries"; }
    bool LoadUserLibraries() override
    {
        Log << "LoadUserLibraries";
        return true;
    }
    bool SignedIn = true;
    bool LoginAnswer = false;
    TMainUserInfo User;
    QStringList Log;
};

class MainStartHooksTest : public zvtest::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        FOldAccount = SetMainAccount(&Account);
    }
    void TearDown() override
    {
        Window.reset();
        SetMainAccount(FOldAccount);
        MainWindowFixture::TearDown();
    }
    QString Touch(const QString &AName)
    {
        const QString path = Dir.filePath(AName);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return QFileInfo(path).absoluteFilePath();
    }
    /** Another running process (the test's parent) counted in the shared state. */
    void AnotherInstanceRuns()
    {
        QFile state(Instances->StateFile());
        ASSERT_TRUE(state.open(QIODevice::WriteOnly));
        state.write(QStringLiteral("<Zorvane><multiProcess count=\"1\"><process handle=\"%1\"/></multiProcess></Zorvane>")
                        .arg(qint64(getppid()))
                        .toUtf8());
    }
    static QStringList MenuTexts(QMenu *AMenu)
    {
        QStringList list;
        for (QAction *a : AMenu->actions())
            list << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return list;
    }

    TEnglishMessageTexts English;
    TFakeAccount Account;

private:
    IMainAccount *FOldAccount = nullptr;
};

TEST_F(MainStartHooksTest, TheRecentMenuLeavesOutTheOpenProjectAndDeletedFiles)
{
    const QString a = MakeProject("a.zv", {"A1"});
    QStringList others;
    for (int i = 1; i <= 10; ++i)
        others << Touch(QStringLiteral("o%1.zv").arg(i, 2, 10, QLatin1Char('0')));
    const QString team = Touch(QStringLiteral("Alpha_0001_0002.zvt"));
    const QString gone = Touch(QStringLiteral("gone.zv"));
    HistoryProjectManager()->AddProject(gone);
    for (const QString &p : others)
        HistoryProjectManager()->AddProject(p);
    HistoryProjectManager()->AddProject(team);
    QFile::remove(gone);
    TFrm_Main &w = ShowWindow();
    ASSERT_NE(w.Mu_OpenRecent_Hot, nullptr);
    EXPECT_EQ(w.Mu_OpenRecent_Hot->title(), MessageTable[msgMainRecentProject]);
    EXPECT_TRUE(w.Mnu_App->actions().contains(w.Mu_OpenRecent_Hot->menuAction()));
    w.OpenProjectFromFile(a, true);
    ASSERT_NE(Doc(), nullptr);
    const QStringList texts = MenuTexts(w.Mu_OpenRecent_Hot);
    ASSERT_EQ(texts.size(), 13); // 11 files, separator, clear all
    EXPECT_EQ(texts[0], QStringLiteral("1  { Alpha }"));
    EXPECT_EQ(texts[1], QStringLiteral("2  ") + others[9]);
    EXPECT_EQ(texts[8], QStringLiteral("9  ") + others[2]);
    EXPECT_EQ(texts[9], QStringLiteral("10 ") + others[1]);
    EXPECT_EQ(texts[10], QStringLiteral("11 ") + others[0]);
    EXPECT_EQ(texts[11], QStringLiteral("-"));
    EXPECT_EQ(w.Mu_OpenRecent_Hot->actions().last(), w.Action(QStringLiteral("Act_CleanRecent")));
    EXPECT_FALSE(texts.join(QLatin1Char('|')).contains(QStringLiteral("a.zv")));
    EXPECT_TRUE(w.Mu_OpenRecent_Hot->menuAction()->isEnabled());
}

TEST_F(MainStartHooksTest, TheRecentMenuIsOffWhenItHoldsOnlyTheOpenProject)
{
    const QString a = MakeProject("a.zv", {"A1"});
    TFrm_Main &w = ShowWindow();
    ASSERT_NE(w.Mu_OpenRecent_Hot, nullptr);
    EXPECT_FALSE(w.Mu_OpenRecent_Hot->menuAction()->isEnabled()); // empty list
    w.OpenProjectFromFile(a, true);
    ASSERT_NE(Doc(), nullptr);
    ASSERT_EQ(HistoryProjectManager()->HistoryList().size(), 1);
    EXPECT_FALSE(w.Mu_OpenRecent_Hot->menuAction()->isEnabled());
    EXPECT_EQ(MenuTexts(w.Mu_OpenRecent_Hot), (QStringList{"-", MessageTable[msgCleanAll]}));
    w.Act_ProjectClose->trigger();
    EXPECT_TRUE(w.Mu_OpenRecent_Hot->menuAction()->isEnabled());
    // Clear all empties the list and the menu follows.
    w.Action(QStringLiteral("Act_CleanRecent"))->trigger();
    EXPECT_FALSE(w.Mu_OpenRecent_Hot->menuAction()->isEnabled());
}

TEST_F(MainStartHooksTest, ARecentItemOpensItsFileAfterTheCurrentEvent)
{
    const QString a = MakeProject("a.zv", {"A1"});
    HistoryProjectManager()->AddProject(a);
    TFrm_Main &w = ShowWindow();
    QAction *item = w.Mu_OpenRecent_Hot->actions().first();
    item->trigger();
    EXPECT_EQ(Doc(), nullptr); // not yet: the menu's event is still running
    QCoreApplication::processEvents();
    ASSERT_NE(Doc(), nullptr);
    EXPECT_EQ(ShownPage(), QStringLiteral("A1"));
    ASSERT_NE(w.StartupFrame(), nullptr);
    EXPECT_FALSE(w.StartupFrame()->isVisible());
}

TEST_F(MainStartHooksTest, TheAvatarHintNamesTheMailAndBothMedalsSeniorFirst)
{
    Account.User.Email = QStringLiteral("ann@example.com");
    Account.User.Medal = MedalSeniorUser | MedalTestExpert;
    TFrm_Main &w = ShowWindow();
    ASSERT_NE(w.Btn_UserAvatar, nullptr);
    const QString both = QStringLiteral("ann@example.com\n") + MessageTable[msgMedalSeniorUser] + "\n" +
                         MessageTable[msgMedalTestExperts];
    EXPECT_EQ(w.Btn_UserAvatar->property("ZvHint").toString(), both);
    struct Case
    {
        QString Mail;
        int Medal;
        QString Hint;
    };
    const Case cases[] = {
        {QStringLiteral("b@x.org"), MedalTestExpert, QStringLiteral("b@x.org\n") + MessageTable[msgMedalTestExperts]},
        {QStringLiteral("b@x.org"), 0, QStringLiteral("b@x.org")},
        {QString(), MedalSeniorUser, MessageTable[msgLogin]},
    };
    for (const Case &c : cases) {
        TMainUserInfo u;
        u.Email = c.Mail;
        u.Medal = c.Medal;
        w.UpdateAvatarHint(&u);
        EXPECT_EQ(w.Btn_UserAvatar->property("ZvHint").toString(), c.Hint);
    }
}

TEST_F(MainStartHooksTest, SignInAndOutEventsFollowTheAccount)
{
    TFrm_Main &w = ShowWindow();
    QAction *login = w.Action(QStringLiteral("Act_Login"));
    Account.User.Email = QStringLiteral("ann@example.com");
    w.OnLoginStateChange(true);
    EXPECT_FALSE(login->isVisible());
    EXPECT_EQ(w.Btn_UserAvatar->property("ZvHint").toString(), QStringLiteral("ann@example.com"));
    Account.SignedIn = false;
    w.OnLoginStateChange(false);
    EXPECT_TRUE(login->isVisible());
    EXPECT_EQ(w.Btn_UserAvatar->property("ZvHint").toString(), MessageTable[msgLogin]);
    EXPECT_EQ(Account.Log, (QStringList{"LoadUserLibraries", "ClearUserLibraries"}));
    // A click on the avatar asks for sign-in and stops when it is cancelled.
    Account.Log.clear();
    QTest::mouseClick(w.Btn_UserAvatar, Qt::LeftButton);
    EXPECT_EQ(Account.Log, QStringList{"CheckLogin"});
    Account.SignedIn = true;
    Account.Log.clear();
    QTest::mouseClick(w.Btn_UserAvatar, Qt::LeftButton);
    EXPECT_EQ(Account.Log, QStringList{"ShowUserInfo"});
    // The account's quit closes the window.
    w.OnAccountQuit();
    EXPECT_FALSE(w.isVisible());
}

TEST_F(MainStartHooksTest, LogoutIsRefusedWhileAnotherInstanceRuns)
{
    AnotherInstanceRuns();
    TFrm_Main &w = ShowWindow();
    EXPECT_FALSE(w.OnBeforeLogout());
    EXPECT_EQ(Boxes.Texts, QStringList{MessageTable[msgUserLogoutErrorByMultiProcess]});
}

TEST_F(MainStartHooksTest, LogoutClosesTheProjectFirstAndARefusedCloseKeepsTheUser)
{
    const QString a = MakeProject("a.zv", {"A1"});
    TFrm_Main &w = ShowWindow();
    EXPECT_TRUE(w.OnBeforeLogout()); // no project
    w.OpenProjectFromFile(a, true);
    ASSERT_NE(Doc(), nullptr);
    ASSERT_FALSE(w.StartupFrame()->isVisible());
    Doc()->GetFirstPage()->SetIsModified(true);
    Boxes.Answers << arCancel; // the save question
    EXPECT_FALSE(w.OnBeforeLogout());
    EXPECT_NE(Doc(), nullptr);
    EXPECT_FALSE(w.StartupFrame()->isVisible());
    Boxes.Answers << arNo;
    EXPECT_TRUE(w.OnBeforeLogout());
    EXPECT_EQ(Doc(), nullptr);
    EXPECT_TRUE(w.StartupFrame()->isVisible());
}

TEST_F(MainStartHooksTest, TheAppMenuOpensBelowItsButtonAndPanelWidthsAreKept)
{
    TFrm_Main &w = ShowWindow();
    w.PopupAppMenu();
    ASSERT_TRUE(w.Mnu_App->isVisible());
    EXPECT_EQ(w.Mnu_App->pos(), w.Btn_Zorvane->mapToGlobal(QPoint(0, w.Btn_Zorvane->height())));
    w.Mnu_App->close();
    GetAppOption()->LeftPanelExpandWidth = 1;
    GetAppOption()->RightPanelExpandWidth = 1;
    w.SavePanelWidths();
    EXPECT_EQ(GetAppOption()->LeftPanelExpandWidth, w.Rect_LeftPanel->width());
    EXPECT_EQ(GetAppOption()->RightPanelExpandWidth, w.Lay_RightPanel->width());
    EXPECT_GT(GetAppOption()->LeftPanelExpandWidth, 1);
}

TEST_F(MainStartHooksTest, OnlyAFolderInsideTheTemporaryBaseIsRemoved)
{
    QTemporaryDir base, outside;
    QDir(base.path()).mkpath(QStringLiteral("pkg/sub"));
    QDir(outside.path()).mkpath(QStringLiteral("pkg"));
    // A link inside the base that leads out of it.
    QFile::link(QDir(outside.path()).filePath("pkg"), QDir(base.path()).filePath("link"));
    struct Case
    {
        QString Folder;
        bool Removed;
    };
    const Case cases[] = {
        {QDir(base.path()).filePath("link"), false},
        {QDir(outside.path()).filePath("pkg"), false},
        {base.path(), false},
        {QDir(base.path()).filePath("pkg/../../"), false},
        {QString(), false},
        {QDir(base.path()).filePath("pkg"), true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(RemoveRestoredViewerFolder(c.Folder, base.path()), c.Removed) << c.Folder.toStdString();
    }
    EXPECT_TRUE(QFileInfo(QDir(outside.path()).filePath("pkg")).isDir());
    EXPECT_FALSE(QFileInfo(QDir(base.path()).filePath("pkg")).exists());
    EXPECT_TRUE(QFileInfo(base.path()).isDir());
}

} // namespace
