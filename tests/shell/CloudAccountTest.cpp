// The program's account over the user manager, against the local service: the window's
// account, the document's and the error reports' user, the window's handlers, the personal
// cloud's sync from the window (and the backups its downloads keep); and the account
// button's hover.
#include "MainWindowFixture.h"
#include "../editor/ProjectShellStubs.h"
#include "ZvLocalService.h"
#include <EnglishMessageTexts.h>
#include <HeldRelay.h>
#include <TestSupport.h>
#include <ZvLocalService.h>
#include <assets/UZorvUserLibManager.h>
#include <cloud/accounts/UUserManager.h>
#include <document/UZorvAccountAccess.h>
#include <document/UZorvDocument.h>
#include <document/UZorvProjectManager.h>
#include <foundation/HalvikHttpUtils.h>
#include <foundation/UHttpUtilsEx.h>
#include <foundation/UURLHelper.h>
#include <foundation/UZorvDataDirs.h>
#include <foundation/UZorvLoggers.h>
#include <cloud/personal/FormCloudProjectInfoDlg.h>
#include <cloud/personal/FormCloudProjectList.h>
#include <cloud/personal/FormSyncAlarmInfo.h>
#include <controls/VaskQRCode.h>
#include <export/phone/FormDownloadApp.h>
#include <export/phone/ULocalWbSvr.h>
#include <export/UFunctionModules.h>
#include <cloud/publish/FrameHtmlOptions.h>
#include <cloud/publish/FormShareOptions.h>
#include <cloud/publish/FormReleaseAlert.h>
#include <cloud/personal/UZorvCloudProjectManager.h>
#include <cloud/personal/UCloudProjectNet.h>
#include <cloud/personal/UCloudProtocol.h>
#include <document/ZipFileEx.h>
#include <controls/VaskControls.h>
#include <shell/FrameProjectPanel.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvaneOptions.h>
#include <shell/UCloudMainAccount.h>
#include <shell/UMainCommandServices.h>
#include <shell/UMainManager.h>
#include <shell/UMainSmallCommands.h>
#include <shell/UMainStartHooks.h>
#include <shell/UMainPopupMenus.h>
#include <shell/UMainToolMenus.h>
#include <shell/UProgramCommandServices.h>
#include <shell/UShellCloudSync.h>
#include <shell/UShellPreview.h>
#include <foundation/UAppRuntimeOptions.h>
#include <QScopeGuard>
#include <shell/FormProjectHistory.h>
#include <shell/FrameStartup.h>
#include <components/UZorvGroup.h>
#include <editor/UZorvPageWorker.h>
#include <editor/UZorvWorkArea.h>
#include <preview/FramePreviewPanels.h>
#include <preview/UZorvPreviewSession.h>

#include <QAction>
#include <QBuffer>
#include <QJsonObject>
#include <QRegularExpression>
#include <QLineEdit>
#include <QDir>
#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTest>
#include <QUrlQuery>

#include <ContainerEntries.h>
#include <pugixml.hpp>

#include <optional>

namespace {

constexpr char Secret[] = "shell-account-secret-0123456789abcdef";

class CloudAccountTest : public zvtest::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        QProcessEnvironment env;
        env.insert(QStringLiteral("ZORVANE_SIGN_SECRET"), QString::fromLatin1(Secret));
        Service = std::make_unique<zvtest::TLocalService>(env);
        ASSERT_TRUE(Service->Start()) << Service->Error().toStdString();
        FSavedSecret = HttpRequestSetting().SigningSecret();
        FSavedUserURL = TURLHelper::UserURL;
        HttpRequestSetting().SetSigningSecret(Secret);
        TURLHelper::UserURL.Init(Service->ApiBase());
        QFile::remove(ProfileFile());
    }
    void TearDown() override
    {
        Window.reset();
        EXPECT_TRUE(zvtest::WaitFor([] { return NetworkServiceGroup().Count() == 0; }));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QFile::remove(ProfileFile());
        HttpRequestSetting().SetSigningSecret(FSavedSecret);
        HttpRequestSetting().SetProxyParams(nullptr);
        TURLHelper::UserURL = FSavedUserURL;
        SetAccessToken(QString());
        Service.reset();
        MainWindowFixture::TearDown();
    }
    static QString ProfileFile() { return GetAppDataDir() + QStringLiteral("/Zorvane.dat"); }

    /** An account in the service, signed in once so the profile holds it. */
    void StoreSignedInAccount(const QString &AEmail)
    {
        QUrlQuery q;
        q.addQueryItem(QStringLiteral("email"), AEmail);
        q.addQueryItem(QStringLiteral("password"), QStringLiteral("right-pw"));
        q.addQueryItem(QStringLiteral("name"), QStringLiteral("Ann"));
        ASSERT_EQ(zvtest::FetchJson(Service->Api(QStringLiteral("/test/seed/user")), q.toString().toUtf8())
                      .value(QStringLiteral("code"))
                      .toInt(-1),
                  0);
        TUserManager manager([](TUserManager &) -> std::unique_ptr<IUserDisplay> { return nullptr; });
        TUserInfo user;
        user.SetEmail(AEmail);
        user.FPassword = QStringLiteral("right-pw");
        bool done = false;
        manager.LoginRequest(nullptr, &user, [&](const QString &, TLoginHttpCode) { done = true; },
                             [&](const TUserInfo &) { done = true; });
        ASSERT_TRUE(zvtest::WaitFor([&] { return done; }));
        ASSERT_NE(manager.CurrentUser(), nullptr);
    }

    /** The personal cloud against the service while it lives; the sync record goes again
     *  unless it was there before. */
    struct TCloudAgainstService {
        explicit TCloudAgainstService(const QString &AApi) { TURLHelper::ApiBase = AApi; }
        ~TCloudAgainstService()
        {
            TURLHelper::ApiBase = FOldApi;
            if (!FHadRecord)
                QFile::remove(FRecord);
        }
        const QString FRecord = GetSyncRecordFileName();
        const bool FHadRecord = QFile::exists(FRecord);
        const QString FOldApi = TURLHelper::ApiBase;
    };

    /** Opens the file in the window and returns once the cloud check that opening starts
     *  has ended (it starts after the current event, so it is awaited by its end, not by
     *  the engine being seen idle). */
    static void OpenAfterCloudCheck(TFrm_Main &AWindow, const QString &AFile)
    {
        TMainSmallCommands *commands = MainSmallCommands(AWindow);
        ASSERT_NE(commands, nullptr);
        ISyncManager *sync = commands->SyncManager();
        ASSERT_NE(sync, nullptr);
        int ended = 0;
        const std::function<void(bool)> window = sync->OnRunningChanged;
        sync->OnRunningChanged = [&ended, window](bool ARunning) {
            if (window)
                window(ARunning);
            if (!ARunning)
                ++ended;
        };
        const auto restore = qScopeGuard([&] { sync->OnRunningChanged = window; });
        AWindow.OpenProjectFromFile(AFile, true);
        ASSERT_TRUE(zvtest::WaitFor([&] { return ended > 0 && !sync->IsRunning(); }));
    }

    std::unique_ptr<zvtest::TLocalService> Service;

private:
    QByteArray FSavedSecret;
    TURLHelper::TUserURL FSavedUserURL;
};

} // namespace

TEST_F(CloudAccountTest, TheProgramsAccountIsTheSignedInUserAndGoesWithItsScope)
{
    StoreSignedInAccount(QStringLiteral("ann@example.test"));
    SetAccessToken(QString());
    {
        TCloudAccountScope accounts;
        EXPECT_EQ(UserManager(), &accounts.Manager());
        EXPECT_TRUE(MainAccount().IsSignedIn());
        EXPECT_EQ(MainAccount().CurrentUser().Email, QStringLiteral("ann@example.test"));
        EXPECT_EQ(CurrentAccountUser().Email, QStringLiteral("ann@example.test"));
        ASSERT_TRUE(TZorvLogger::Context());
        EXPECT_EQ(TZorvLogger::Context()->UserEmail(), QStringLiteral("ann@example.test"));
        EXPECT_FALSE(AccessToken().isEmpty());
        ASSERT_TRUE(zvtest::WaitFor(
            [&] { return accounts.Manager().CurrentUser()->FUserStatus == TUserLoginStatus::OnlineLogin; }));
        EXPECT_EQ(MainAccount().CurrentUser().NickName, QStringLiteral("Ann"));
    }
    EXPECT_EQ(UserManager(), nullptr);
    EXPECT_TRUE(MainAccount().CurrentUser().Email.isEmpty()); // the stand-in again
    EXPECT_TRUE(CurrentAccountUser().ID.isEmpty());
    EXPECT_TRUE(AccessToken().isEmpty());
}

TEST_F(CloudAccountTest, TheAccountLoadsItsOwnLibrariesOnceAndClearsThem)
{
    StoreSignedInAccount(QStringLiteral("libs@example.test"));
    {
        TCloudAccountScope accounts;
        ASSERT_TRUE(MainAccount().IsSignedIn());
        EXPECT_TRUE(MainAccount().LoadUserLibraries());
        EXPECT_EQ(UserLibManager().CurrentEmail(), QStringLiteral("libs@example.test"));
        EXPECT_TRUE(UserLibManager().CheckUserLibsAvailable());
        EXPECT_FALSE(MainAccount().LoadUserLibraries()); // already loaded
        MainAccount().ClearUserLibraries();
        EXPECT_TRUE(UserLibManager().CurrentEmail().isEmpty());
        EXPECT_TRUE(MainAccount().LoadUserLibraries());

        // The upgrade of older libraries is made for the signed-in user only.
        TUserAssetsCompatibleFactory factory = SetUserAssetsCompatibleFactory({});
        SetUserAssetsCompatibleFactory(factory);
        ASSERT_TRUE(factory);
        EXPECT_EQ(factory(TMainUserInfo{}), nullptr);
        TMainUserInfo user;
        user.Email = QStringLiteral("libs@example.test");
        EXPECT_NE(factory(user), nullptr);
    }
    EXPECT_TRUE(UserLibManager().CurrentEmail().isEmpty()); // the account's libraries went with it
    EXPECT_FALSE(SetUserAssetsCompatibleFactory({}));
}

TEST_F(CloudAccountTest, ALogoutReachesTheWindowWhichShowsTheLoginAction)
{
    StoreSignedInAccount(QStringLiteral("bob@example.test"));
    TCloudAccountScope accounts;
    TFrm_Main &w = ShowWindow();
    QAction *login = w.Action(QStringLiteral("Act_Login"));
    ASSERT_NE(login, nullptr);
    w.OnLoginStateChange(true);
    EXPECT_FALSE(login->isVisible());
    MainAccount().Logout(); // no project open: the window allows it
    EXPECT_FALSE(MainAccount().IsSignedIn());
    EXPECT_TRUE(login->isVisible());
    EXPECT_EQ(w.Btn_UserAvatar->property("UserID").toString(), QString());
}

TEST_F(CloudAccountTest, TheSyncButtonPutsTheOpenProjectIntoTheCloud)
{
    StoreSignedInAccount(QStringLiteral("sync@example.test"));
    const TCloudAgainstService against(Service->ApiBase());
    {
        TCloudAccountScope accounts;
        TCloudSyncScope cloud;
        GetAppOption()->Cloud()->SetNoShowUpgradePolicy(true); // no version notice; options go back with the fixture
        TFrm_Main &w = ShowWindow();
        // Opening asks whether the cloud holds it (no); then the button syncs it.
        ASSERT_NO_FATAL_FAILURE(OpenAfterCloudCheck(w, MakeProject(QStringLiteral("Orchard.zv"), {"Home", "Trees"})));
        const QString title = w.ProjectManager()->Name();

        bool shown = false, runningWhileShown = false;
        QTimer script;
        script.setInterval(20);
        QObject::connect(&script, &QTimer::timeout, &script, [&] {
            TFrmSyncAlarmInfo *form = nullptr;
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *f = qobject_cast<TFrmSyncAlarmInfo *>(top); f && f->isVisible())
                    form = f;
            if (!form || shown)
                return;
            shown = true;
            runningWhileShown = MainCommandServices().IsPersonalSyncRunning();
            QTest::mouseClick(form->Btn_Upload, Qt::LeftButton);
            EXPECT_TRUE(zvtest::WaitFor([&] { return form->Btn_Upload->text() == MessageTable[msgFinish]; }));
            QTest::mouseClick(form->Btn_Upload, Qt::LeftButton);
        });
        script.start();
        QToolButton *button = w.ToolMenus()->Btn_SyncProject;
        ASSERT_TRUE(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(zvtest::WaitFor([&] { return shown && !MainCommandServices().IsPersonalSyncRunning(); }));
        EXPECT_TRUE(runningWhileShown);
        EXPECT_EQ(MainSmallCommands(w)->SyncStateButton()->SyncState(), SyFinish);

        std::optional<QStringList> titles;
        CloudRequests::List(
            nullptr,
            [&](const QList<TCloudProjectInfo> &AProjects) {
                QStringList list;
                for (const TCloudProjectInfo &p : AProjects)
                    list << p.Name;
                titles = list;
            },
            [&](const QString &) { titles = QStringList(); });
        ASSERT_TRUE(zvtest::WaitFor([&] { return titles.has_value(); }));
        EXPECT_EQ(*titles, QStringList{title});
        Window.reset();
    }
}

TEST_F(CloudAccountTest, TheFirstF5AfterAProjectOpenedFromTheOpenDialogPlaysItsPage)
{
    StoreSignedInAccount(QStringLiteral("preview@example.test"));
    // The cloud is asked through a relay that holds the question until the test lets it
    // go: the check is seen running however quick or slow the machine.
    zvtest::THeldRelay relay(Service->Port());
    ASSERT_TRUE(relay.IsListening());
    const TCloudAgainstService against(relay.Root() + QStringLiteral("/v3"));
    const QVariantMap runTime = TAppRuntimeOptions::Values();
    const auto back = qScopeGuard([&] { TAppRuntimeOptions::SetValues(runTime); });
    {
        TCloudAccountScope accounts;
        TCloudSyncScope cloud;
        GetAppOption()->Cloud()->SetNoShowUpgradePolicy(true);
        TFrm_Main &w = ShowWindow();
        w.activateWindow();
        QAction *preview = w.Action(QStringLiteral("Act_Preview"));
        ASSERT_NE(preview, nullptr);
        relay.Hold();
        Dialogs.OpenAnswers << MakeProject(QStringLiteral("Meadow.zv"), {"Home", "Flowers"});
        QTest::mouseClick(w.StartupFrame()->Btn_open, Qt::LeftButton);
        ASSERT_NE(w.PageWorker(), nullptr);
        ASSERT_EQ(w.ProjectManager()->Name(), QStringLiteral("Meadow"));
        // Opening asks the cloud whether it holds the project; meanwhile the user clicks
        // on the page, and the window's commands are looked at while the check runs.
        ASSERT_TRUE(zvtest::WaitFor([] { return MainCommandServices().IsPersonalSyncRunning(); }));
        ASSERT_TRUE(zvtest::WaitFor([&] { return relay.WaitingBytes() > 0; })) << "the question never left";
        const QPoint empty = w.PageWorker()->viewport()->rect().center();
        QTest::mouseClick(w.PageWorker()->viewport(), Qt::LeftButton, {}, empty);
        QCoreApplication::sendPostedEvents(&w, QEvent::MetaCall);
        ASSERT_TRUE(MainCommandServices().IsPersonalSyncRunning());
        EXPECT_FALSE(preview->isEnabled()) << "no preview while the cloud is asked";

        // The answer comes and the check ends on its own: the preview is offered again at
        // once, with no key or click in between.
        relay.Release();
        ASSERT_TRUE(zvtest::WaitFor([] { return !MainCommandServices().IsPersonalSyncRunning(); }));
        EXPECT_TRUE(zvtest::WaitFor([&] { return preview->isEnabled(); }))
            << "the preview stays greyed after the check until the next input";

        // One F5 plays the page.
        QTest::keyClick(&w, Qt::Key_F5);
        TZorvPreviewSession *session = MainWindowPreview(w);
        ASSERT_NE(session, nullptr) << "the first F5 did nothing";
        TZorvPreviewController *c = session->Controller();
        ASSERT_TRUE(zvtest::WaitFor([&] { return c->IsStarted() && MainWindowPreviewOverlay(w) == nullptr; }));
        QTest::mouseClick(c->NavigateBar()->Btn_Exit, Qt::LeftButton);
        ASSERT_TRUE(zvtest::WaitFor([&] { return MainWindowPreview(w) == nullptr; }));
        Window.reset();
    }
}

namespace {

/** What makes a project another version of the project in AFile: its project ID (another
 *  project under the same name is no version of it). */
std::function<void(TZorvDocument *)> VersionOf(const QString &AFile)
{
    const QString id = CloudSync::ProjectIDOfFile(AFile);
    return [id](TZorvDocument *ADoc) { ADoc->ProjectParam().ID = id; };
}

/** Puts the file into the cloud under the title as a new revision with the comment. */
void UploadToCloud(const QString &AFile, const QString &ATitle, const QString &AComment)
{
    bool done = false;
    CloudSync::TPreSyncReply reply;
    CloudRequests::PreSync(
        nullptr, ATitle, CloudSync::GetProjectIndex(AFile, {}), QDateTime::currentDateTime(),
        [&](const CloudSync::TPreSyncReply &AReply) {
            reply = AReply;
            done = true;
        },
        [&](const QString &) { done = true; });
    ASSERT_TRUE(zvtest::WaitFor([&] { return done; }));
    ASSERT_TRUE(reply.HasPush);
    const QString patch = CloudSync::ExtractPatch(AFile, CloudSync::PushNames(reply.Push));
    bool ok = false;
    done = false;
    CloudRequests::Push(
        nullptr, ATitle, patch, reply.Push, AComment, [&](const QString &) { ok = done = true; },
        [&](const QString &) { done = true; });
    ASSERT_TRUE(zvtest::WaitFor([&] { return done; }));
    QFile::remove(patch);
    ASSERT_TRUE(ok);
}

} // namespace

TEST_F(CloudAccountTest, TheCloudEntryListsTheProjectsAndTheRevisionsEntryShowsTheHistoryBothOpeningTheDownload)
{
    StoreSignedInAccount(QStringLiteral("menus@example.test"));
    const TCloudAgainstService against(Service->ApiBase());
    {
        TCloudAccountScope accounts;
        TCloudSyncScope cloud;
        GetAppOption()->Cloud()->SetNoShowUpgradePolicy(true);
        UploadToCloud(MakeProject(QStringLiteral("v1.zv"), {"Home", "Trees"}), QStringLiteral("Orchard"),
                      QStringLiteral("two pages"));
        UploadToCloud(MakeProject(QStringLiteral("v2.zv"), {"Home", "Trees", "Roots"}), QStringLiteral("Orchard"),
                      QStringLiteral("three pages"));
        TFrm_Main &w = ShowWindow();
        ASSERT_TRUE(QDir().mkpath(Dir.filePath(QStringLiteral("listed"))));
        ASSERT_TRUE(QDir().mkpath(Dir.filePath(QStringLiteral("revision"))));
        const QString listed = Dir.filePath(QStringLiteral("listed/Orchard.zv"));
        const QString revision = Dir.filePath(QStringLiteral("revision/Orchard.zv"));
        Dialogs.SaveAnswers = {listed, revision};
        Boxes.Answers = {arYes, arYes}; // "Downloaded. Open it now?"

        // The application menu's "Cloud": the list; its download opens in the window.
        int listRows = -1;
        QTimer script;
        script.setInterval(20);
        QObject::connect(&script, &QTimer::timeout, &script, [&] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *list = qobject_cast<TFrm_CloudList *>(top);
                    list && list->isVisible() && list->ProjectCount() > 0 && listRows < 0) {
                    listRows = list->ProjectCount();
                    zvtest::SaveShot(list->grab(), QStringLiteral("window-cloud-list.png"));
                    QTest::mouseClick(list->DownloadButton(0), Qt::LeftButton);
                }
        });
        script.start();
        w.Mnu_App->popup(w.mapToGlobal(QPoint(10, 10)));
        QCoreApplication::processEvents();
        ASSERT_TRUE(zvtest::ClickMenuPath(w.Mnu_App, {QStringLiteral("Mu_CloudProject_Hot")}));
        ASSERT_TRUE(zvtest::WaitFor([&] { return w.ProjectManager() && w.ProjectManager()->FileName() == listed; }));
        script.stop();
        EXPECT_EQ(listRows, 1);
        EXPECT_EQ(w.ProjectManager()->Document()->GetAllPageCount(), 3);

        // The project menu's "Revisions": the open project's history, newest first; the
        // older revision opens in the window.
        QStringList numbers;
        QObject::connect(&script, &QTimer::timeout, &script, [&] {
            TFrm_CloudProjectInfoDlg *dialog = ZorvCloudProjectManager().Dialog();
            if (!dialog || !dialog->isVisible() || dialog->IsBusy() || !numbers.isEmpty() || dialog->RowCount() == 0)
                return;
            for (int i = 0; i < dialog->RowCount(); ++i)
                numbers << dialog->Row(i)->Lab_Version->text();
            QTest::mouseClick(dialog->Row(1)->Lab_Comments, Qt::LeftButton);
            QTest::mouseClick(dialog->Row(1)->Btn_Download, Qt::LeftButton);
        });
        script.start();
        TMainPopupMenus *p = w.PopupMenus();
        p->UpdateProjectMenu();
        p->Pop_Projects->popup(w.mapToGlobal(QPoint(20, 60)));
        QCoreApplication::processEvents();
        ASSERT_TRUE(zvtest::ClickMenuPath(p->Pop_Projects, {QStringLiteral("Mu_ProjectRevision")}));
        ASSERT_TRUE(zvtest::WaitFor([&] { return w.ProjectManager() && w.ProjectManager()->FileName() == revision; }));
        EXPECT_EQ(numbers, (QStringList{"2", "1"}));
        EXPECT_EQ(w.ProjectManager()->Document()->GetAllPageCount(), 2);
        EXPECT_EQ(Boxes.Texts, (QStringList(2, MessageTable[msgCloudProjectIsDownloaded])));
        Window.reset();
    }
}

TEST(AccountButton, TheMouseOverTheButtonHalvesThePicture)
{
    QWidget host;
    host.resize(200, 100);
    auto *button = new TZorvReviewMessageIcon(&host);
    button->setGeometry(100, 20, 40, 40);
    button->setIconSize(QSize(18, 18));
    QImage red(18, 18, QImage::Format_ARGB32);
    red.fill(Qt::red);
    button->SetIconBmp(red);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host, zvtest::WaitCeilingMs));
    const auto alpha = [&] { return button->icon().pixmap(QSize(18, 18)).toImage().pixelColor(9, 9).alpha(); };
    EXPECT_EQ(alpha(), 255);
    QTest::mouseMove(&host, QPoint(10, 10));
    QTest::mouseMove(button, QPoint(20, 20));
    EXPECT_NEAR(alpha(), 128, 2);
    QTest::mouseMove(&host, QPoint(10, 10));
    EXPECT_EQ(alpha(), 255);
}

TEST_F(CloudAccountTest, TheShareButtonSyncsAndEndsInTheReleaseAlert)
{
    StoreSignedInAccount(QStringLiteral("share@example.test"));
    const QString record = GetSyncRecordFileName();
    const bool hadRecord = QFile::exists(record);
    const QString oldApi = TURLHelper::ApiBase;
    const QString oldPassword = LastSharePassword;
    TURLHelper::ApiBase = Service->ApiBase();
    {
        TCloudAccountScope accounts;
        TCloudSyncScope cloud;
        // No version notice and no publish introduction; options go back with the fixture.
        GetAppOption()->Cloud()->SetNoShowUpgradePolicy(true);
        GetAppOption()->IsShowCloudInfoForm = false;
        TFrm_Main &w = ShowWindow();
        ASSERT_NO_FATAL_FAILURE(OpenAfterCloudCheck(w, MakeProject(QStringLiteral("Meadow.zv"), {"Home"}, {}, MtMobile)));
        const QString title = w.ProjectManager()->Name();

        bool uploaded = false, alertDone = false, optionsShown = false, settingsAsked = false;
        QString key, share, qrText;
        QTimer script;
        script.setInterval(20);
        QObject::connect(&script, &QTimer::timeout, &script, [&] {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (auto *f = qobject_cast<TFrmSyncAlarmInfo *>(top); f && f->isVisible() && !uploaded) {
                    uploaded = true;
                    QTest::mouseClick(f->Btn_Upload, Qt::LeftButton);
                    return;
                }
                if (auto *o = qobject_cast<TForm_ShareOptions *>(top); o && o->isVisible() && !optionsShown) {
                    optionsShown = true;
                    QTest::keyClicks(o->FOptionFrame->Edt_Pwd, QStringLiteral("meadow1"));
                    QTest::mouseClick(o->ButtonOK(), Qt::LeftButton);
                    return;
                }
                auto *a = qobject_cast<TFrm_ReleaseAlert *>(top);
                if (!a || !a->isVisible() || alertDone || TFrm_ReleaseAlert::ShareOptionsShown())
                    continue;
                if (!settingsAsked) {
                    settingsAsked = true;
                    key = a->Edt_Key->text();
                    share = a->Edt_HtmlURL->text();
                    qrText = a->Lay_QRCode->isVisible() ? a->QRCode()->Text() : QString();
                    zvtest::SaveShot(a->grab(), QStringLiteral("release-alert-window.png"));
                    // The options run their own loop: clicked after this tick, so the script ticks on.
                    QTimer::singleShot(0, a, [a] { QTest::mouseClick(a->Btn_OptionSetting, Qt::LeftButton); });
                    return;
                }
                if (!optionsShown)
                    continue;
                alertDone = true;
                QTest::mouseClick(a->Btn_Close, Qt::LeftButton);
            }
        });
        script.start();
        QToolButton *button = w.ToolMenus()->Btn_Share;
        ASSERT_TRUE(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(zvtest::WaitFor([&] { return alertDone && !MainCommandServices().IsPersonalSyncRunning(); }, 20000));
        script.stop();
        EXPECT_TRUE(uploaded);
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Z]{6}$")).match(key).hasMatch()) << key.toStdString();
        EXPECT_TRUE(share.startsWith(Service->Api(QStringLiteral("/prototype/")))) << share.toStdString();
        EXPECT_EQ(qrText, share);
        EXPECT_EQ(LastSharePassword, QStringLiteral("meadow1"));
        EXPECT_TRUE(QString::fromUtf8(zvtest::FetchRaw(share)).contains(QStringLiteral("Project: ") + title));

        std::optional<TCloudProjectInfo> listed;
        CloudRequests::List(
            nullptr,
            [&](const QList<TCloudProjectInfo> &AProjects) { listed = AProjects.value(0); },
            [&](const QString &) { listed = TCloudProjectInfo(); });
        ASSERT_TRUE(zvtest::WaitFor([&] { return listed.has_value(); }));
        EXPECT_TRUE(listed->PublishedState);
        EXPECT_EQ(listed->Password, QStringLiteral("meadow1"));
        Window.reset();
    }
    LastSharePassword = oldPassword;
    TURLHelper::ApiBase = oldApi;
    if (!hadRecord)
        QFile::remove(record);
}

TEST_F(CloudAccountTest, PublishNowInTheDownloadHintPublishesAndStartsNoPreview)
{
    StoreSignedInAccount(QStringLiteral("hint@example.test"));
    const QString record = GetSyncRecordFileName();
    const bool hadRecord = QFile::exists(record);
    const QString oldApi = TURLHelper::ApiBase;
    TURLHelper::ApiBase = Service->ApiBase();
    const auto oldLister =
        TLocalWebServerManager::SetDefaultAddressLister([] { return QStringList{zvtest::OwnLoopbackAddress()}; });
    RegisterProgramCommands();
    {
        TCloudAccountScope accounts;
        TCloudSyncScope cloud;
        GetAppOption()->Cloud()->SetNoShowUpgradePolicy(true);
        GetAppOption()->IsShowCloudInfoForm = false;
        GetAppOption()->IsShowDownloadAppForm = true;
        TFrm_Main &w = ShowWindow();
        ASSERT_NO_FATAL_FAILURE(OpenAfterCloudCheck(w, MakeProject(QStringLiteral("Pond.zv"), {"Home"}, {}, MtMobile)));

        int hintResult = -1;
        bool uploaded = false, released = false;
        QTimer script;
        script.setInterval(20);
        QObject::connect(&script, &QTimer::timeout, &script, [&] {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (auto *h = qobject_cast<TForm_DownloadApp *>(top); h && h->isVisible() && hintResult < 0) {
                    QTest::mouseClick(h->Btn_Publish, Qt::LeftButton);
                    hintResult = h->result();
                    return;
                }
                if (auto *f = qobject_cast<TFrmSyncAlarmInfo *>(top); f && f->isVisible() && !uploaded) {
                    uploaded = true;
                    QTest::mouseClick(f->Btn_Upload, Qt::LeftButton);
                    return;
                }
                if (auto *a = qobject_cast<TFrm_ReleaseAlert *>(top); a && a->isVisible() && !released) {
                    released = true;
                    QTest::mouseClick(a->Btn_Close, Qt::LeftButton);
                    return;
                }
            }
        });
        script.start();
        QTest::mouseClick(w.ToolMenus()->Btn_QRCode, Qt::LeftButton);
        ASSERT_TRUE(zvtest::WaitFor([&] { return released && !MainCommandServices().IsPersonalSyncRunning(); }, 20000));
        script.stop();
        EXPECT_EQ(hintResult, TForm_DownloadApp::mrAbort);
        EXPECT_TRUE(uploaded);
        EXPECT_EQ(FunctionModules().MobilePreviewPresenter(), nullptr);
        std::optional<TCloudProjectInfo> listed;
        CloudRequests::List(
            nullptr, [&](const QList<TCloudProjectInfo> &AProjects) { listed = AProjects.value(0); },
            [&](const QString &) { listed = TCloudProjectInfo(); });
        ASSERT_TRUE(zvtest::WaitFor([&] { return listed.has_value(); }));
        EXPECT_TRUE(listed->PublishedState);
        Window.reset();
    }
    UnregisterProgramCommands();
    TLocalWebServerManager::SetDefaultAddressLister(oldLister);
    TURLHelper::ApiBase = oldApi;
    if (!hadRecord)
        QFile::remove(record);
}

namespace {

/** The program's backup files. */
QStringList Backups()
{
    return QDir(GetBackupDir()).entryList({QStringLiteral("*.zbxbak")}, QDir::Files, QDir::Name);
}

/** Clicks a button of the sync dialog (Download or Upload) as soon as it shows (after
 *  ABefore), then Finish once it completes; a refused transfer leaves the dialog to the
 *  engine. Keeps the local and, once finished, the cloud detail texts of each dialog. */
class TSyncDialogScript
{
public:
    TSyncDialogScript(QPushButton *TFrmSyncAlarmInfo::*AButton, std::function<void()> ABefore)
        : FButton(AButton), FBefore(std::move(ABefore))
    {
        FTimer.setInterval(20);
        QObject::connect(&FTimer, &QTimer::timeout, &FTimer, [this] {
            TFrmSyncAlarmInfo *form = nullptr;
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *f = qobject_cast<TFrmSyncAlarmInfo *>(top); f && f->isVisible())
                    form = f;
            if (!form)
                return;
            QPushButton *button = form->*FButton;
            if (!FClicked) {
                FClicked = true;
                ++Shown;
                LocalTexts << form->Txt_LocalInfo->text();
                if (FBefore)
                    FBefore();
                QTest::mouseClick(button, Qt::LeftButton);
            } else if (button->isEnabled() && button->text() == MessageTable[msgFinish]) {
                CloudTexts << form->Txt_CloudInfo->text();
                QTest::mouseClick(button, Qt::LeftButton);
                FClicked = false;
            }
        });
        FTimer.start();
    }
    int Shown = 0;
    QStringList LocalTexts, CloudTexts;

private:
    QPushButton *TFrmSyncAlarmInfo::*FButton;
    std::function<void()> FBefore;
    bool FClicked = false;
    QTimer FTimer;
};

class TDownloadScript : public TSyncDialogScript
{
public:
    explicit TDownloadScript(std::function<void()> ABefore = {})
        : TSyncDialogScript(&TFrmSyncAlarmInfo::Btn_Download, std::move(ABefore))
    {
    }
};

} // namespace

TEST_F(CloudAccountTest, ADownloadKeepsOneBackupOfTheLocalProjectAndARefusedOneKeepsNone)
{
    StoreSignedInAccount(QStringLiteral("backups@example.test"));
    const TCloudAgainstService against(Service->ApiBase());
    const QStringList backupsBefore = Backups();
    QStringList kept;
    {
        TCloudAccountScope accounts;
        TCloudSyncScope cloud;
        GetAppOption()->Cloud()->SetNoShowUpgradePolicy(true);
        GetAppOption()->IsPromptySyncWithOpenProject = true; // the dialog asks before a download at opening
        const QString local = MakeProject(QStringLiteral("Orchard.zv"), {"Home", "Trees"});
        UploadToCloud(local, QStringLiteral("Orchard"), QStringLiteral("two pages"));
        UploadToCloud(MakeProject(QStringLiteral("v2.zv"), {"Home", "Trees", "Roots"}, VersionOf(local)),
                      QStringLiteral("Orchard"), QStringLiteral("three pages"));
        const QByteArray before = ReadFile(local);

        // Opening finds the cloud newer: Download, then Finish, reloads the three pages.
        TFrm_Main &w = ShowWindow();
        {
            TDownloadScript script;
            w.OpenProjectFromFile(local, true);
            ASSERT_TRUE(zvtest::WaitFor([&] {
                return script.Shown == 1 && !MainCommandServices().IsPersonalSyncRunning() &&
                       w.ProjectManager()->Document() && w.ProjectManager()->Document()->GetAllPageCount() == 3;
            }));
        }
        // One backup, of the project as it was before the download.
        kept = Backups();
        for (const QString &f : backupsBefore)
            kept.removeAll(f);
        ASSERT_EQ(kept.size(), 1) << kept.join(QLatin1Char(' ')).toStdString();
        TProjectManager old;
        TTestProjectShell shell;
        old.SetShell(&shell);
        ASSERT_TRUE(old.OpenProject(nullptr, nullptr, QDir(GetBackupDir()).filePath(kept.first()), false));
        EXPECT_EQ(old.Document()->GetAllPageCount(), 2);
        old.CloseProject();
        EXPECT_NE(ReadFile(local), before);

        // The cloud moves on; while the dialog asks, another program saves the file: the
        // download is refused before it changes anything, and keeps no backup.
        UploadToCloud(MakeProject(QStringLiteral("v3.zv"), {"Home", "Trees", "Roots", "Leaves"}, VersionOf(local)),
                      QStringLiteral("Orchard"), QStringLiteral("four pages"));
        const QByteArray savedMeanwhile =
            ReadFile(MakeProject(QStringLiteral("meanwhile.zv"), {"Home", "Soil"}, VersionOf(local)));
        {
            TDownloadScript script([&] {
                QFile f(local);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(savedMeanwhile);
            });
            QTest::mouseClick(w.ToolMenus()->Btn_SyncProject, Qt::LeftButton);
            ASSERT_TRUE(zvtest::WaitFor([&] { return script.Shown == 1 && !MainCommandServices().IsPersonalSyncRunning(); }));
        }
        EXPECT_TRUE(Boxes.Texts.contains(MessageTable[msgCloudProjectChangedDuringSync]));
        EXPECT_EQ(ReadFile(local), savedMeanwhile);
        QStringList now = Backups();
        for (const QString &f : backupsBefore)
            now.removeAll(f);
        EXPECT_EQ(now, kept);
        Window.reset();
    }
    for (const QString &f : Backups())
        if (!backupsBefore.contains(f))
            QFile::remove(QDir(GetBackupDir()).filePath(f));
}

namespace {

class TUploadScript : public TSyncDialogScript
{
public:
    TUploadScript() : TSyncDialogScript(&TFrmSyncAlarmInfo::Btn_Upload, {}) {}
};

/** The page count a detail text of the sync dialog ends with. */
int PagesTold(const QString &AText)
{
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("(\\d+)\\s*$")).match(AText);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

int PagesOf(const QByteArray &AContainer)
{
    QByteArray copy = AContainer;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    TZipFileEx zip;
    zip.Open(&buffer, zmRead);
    int pages = 0;
    for (const QString &name : zip.FileNames())
        pages += name.startsWith(QStringLiteral("ZBX/")) ? 1 : 0;
    return pages;
}

/** How many revisions the cloud holds of the project, and the pages of the newest. */
std::pair<int, int> NewestRevision(const QString &ATitle)
{
    std::optional<QJsonObject> reply;
    CloudRequests::Revisions(nullptr, ATitle, [&](const QJsonObject &AReply) { reply = AReply; });
    if (!zvtest::WaitFor([&] { return reply.has_value(); }))
        return {-1, -1};
    TNetCallBackInfo info;
    const QList<CloudRevisions::TCloudProjectInfo> list = ReadRevisionsReply(*reply, &info);
    if (list.isEmpty())
        return {0, 0};
    std::optional<QByteArray> bytes;
    CloudRequests::DownloadBytes(
        nullptr, list.last().DownloadURL, {}, [&](const QByteArray &AData) { bytes = AData; },
        [&](const QString &) { bytes = QByteArray(); });
    if (!zvtest::WaitFor([&] { return bytes.has_value(); }))
        return {int(list.size()), -1};
    return {int(list.size()), PagesOf(*bytes)};
}

} // namespace

TEST_F(CloudAccountTest, ARevisionNeverReplacesTheOpenProjectAndAnUploadIsWhatItsDialogTells)
{
    const TEnglishMessageTexts english; // the dialog's page counts are read from its texts
    StoreSignedInAccount(QStringLiteral("own-file@example.test"));
    const TCloudAgainstService against(Service->ApiBase());
    const QStringList backupsBefore = Backups();
    {
        TCloudAccountScope accounts;
        TCloudSyncScope cloud;
        GetAppOption()->Cloud()->SetNoShowUpgradePolicy(true);
        const QString local = MakeProject(QStringLiteral("P.zv"), {"Home", "Two"});
        TFrm_Main &w = ShowWindow();
        // The check after opening (the cloud has no such project) starts after the open.
        ASSERT_NO_FATAL_FAILURE(OpenAfterCloudCheck(w, local));
        const QString title = w.ProjectManager()->Name();
        TUploadScript uploads;
        // The window active again once a dialog has gone, as it is for the user.
        const auto backToWindow = [&] {
            w.activateWindow();
            QCoreApplication::processEvents();
        };
        // The sync button, its upload done and finished.
        const auto syncButton = [&] {
            const qsizetype done = uploads.CloudTexts.size();
            QTest::mouseClick(w.ToolMenus()->Btn_SyncProject, Qt::LeftButton);
            const bool finished = zvtest::WaitFor([&] {
                return uploads.CloudTexts.size() > done && !MainCommandServices().IsPersonalSyncRunning();
            });
            backToWindow();
            return finished;
        };
        const auto newPageSaved = [&] {
            const int pages = w.ProjectManager()->Document()->GetAllPageCount();
            QTest::mouseClick(w.ProjectPanel()->Btn_NewPage, Qt::LeftButton);
            QTest::keyClick(w.PageWorker(), Qt::Key_S, Qt::ControlModifier);
            return w.ProjectManager()->Document()->GetAllPageCount() == pages + 1 && !w.ProjectManager()->CanSave();
        };
        // Two revisions from the window: two pages, then three.
        ASSERT_TRUE(syncButton());
        ASSERT_TRUE(newPageSaved());
        ASSERT_TRUE(syncButton());
        ASSERT_EQ(NewestRevision(title), std::make_pair(2, 3));
        // A fourth page, saved, not synced.
        ASSERT_TRUE(newPageSaved());
        const QByteArray saved = ReadFile(local);
        ASSERT_EQ(PagesOf(saved), 4);

        // The older revision downloaded onto the open project's own file: refused, and
        // the dialog stays for another name.
        Dialogs.SaveAnswers = {local};
        bool refused = false;
        QTimer script;
        script.setInterval(20);
        QObject::connect(&script, &QTimer::timeout, &script, [&] {
            TFrm_CloudProjectInfoDlg *dialog = ZorvCloudProjectManager().Dialog();
            if (!dialog || !dialog->isVisible() || dialog->IsBusy() || dialog->RowCount() < 2)
                return;
            if (!refused) {
                refused = true;
                QTest::mouseClick(dialog->Row(1)->Lab_Comments, Qt::LeftButton);
                QTest::mouseClick(dialog->Row(1)->Btn_Download, Qt::LeftButton);
            } else {
                dialog->reject();
            }
        });
        script.start();
        TMainPopupMenus *p = w.PopupMenus();
        p->UpdateProjectMenu();
        p->Pop_Projects->popup(w.mapToGlobal(QPoint(20, 60)));
        QCoreApplication::processEvents();
        ASSERT_TRUE(zvtest::ClickMenuPath(p->Pop_Projects, {QStringLiteral("Mu_ProjectRevision")}));
        ASSERT_TRUE(zvtest::WaitFor([&] { return refused && !ZorvCloudProjectManager().Dialog(); }));
        script.stop();
        backToWindow();
        EXPECT_EQ(Boxes.Texts, QStringList{FormatMsg(msgProjectFileOpenNotReplaced, {QStringLiteral("P.zv")})});
        EXPECT_EQ(ReadFile(local), saved);
        EXPECT_EQ(w.ProjectManager()->Document()->GetAllPageCount(), 4);

        // Closing uploads the saved file; its dialog says what goes up, and the cloud
        // then holds it.
        QTest::mouseClick(w.Btn_ProjectClose, Qt::LeftButton);
        ASSERT_TRUE(zvtest::WaitFor([&] { return !w.ProjectManager(); }));
        ASSERT_EQ(uploads.LocalTexts.size(), 3);
        EXPECT_EQ(PagesTold(uploads.LocalTexts.last()), 4);
        EXPECT_EQ(PagesTold(uploads.CloudTexts.last()), 4);
        EXPECT_EQ(NewestRevision(title), std::make_pair(3, 4));

        // Opened again: a fifth page saved, a sixth one not; closed without saving, the
        // upload is the saved file, and its dialog tells that file's five pages.
        backToWindow();
        ASSERT_NO_FATAL_FAILURE(OpenAfterCloudCheck(w, local));
        ASSERT_EQ(w.ProjectManager()->Document()->GetAllPageCount(), 4);
        ASSERT_TRUE(newPageSaved());
        QTest::mouseClick(w.ProjectPanel()->Btn_NewPage, Qt::LeftButton);
        ASSERT_EQ(w.ProjectManager()->Document()->GetAllPageCount(), 6);
        Boxes.Answers = {arNo}; // "Would you like to save the current project?"
        QTest::mouseClick(w.Btn_ProjectClose, Qt::LeftButton);
        ASSERT_TRUE(zvtest::WaitFor([&] { return !w.ProjectManager(); }));
        ASSERT_EQ(uploads.LocalTexts.size(), 4);
        EXPECT_EQ(PagesTold(uploads.LocalTexts.last()), 5);
        EXPECT_EQ(PagesTold(uploads.CloudTexts.last()), 5);
        EXPECT_EQ(NewestRevision(title), std::make_pair(4, 5));
        EXPECT_EQ(PagesOf(ReadFile(local)), 5);
        Window.reset();
    }
    for (const QString &f : Backups())
        if (!backupsBefore.contains(f))
            QFile::remove(QDir(GetBackupDir()).filePath(f));
}

namespace {

/** Answers the next sync dialog as soon as it shows with AChoice's button when it is visible
 *  (Cancel when not), then Finish once the transfer completes; keeps the buttons the dialog
 *  offered, as "Download Upload Cancel". */
class TChoiceScript
{
public:
    explicit TChoiceScript(QPushButton *TFrmSyncAlarmInfo::*AChoice) : FChoice(AChoice)
    {
        FTimer.setInterval(20);
        QObject::connect(&FTimer, &QTimer::timeout, &FTimer, [this] {
            TFrmSyncAlarmInfo *form = nullptr;
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *f = qobject_cast<TFrmSyncAlarmInfo *>(top); f && f->isVisible())
                    form = f;
            if (!form)
                return;
            if (!FClicked) {
                FClicked = true;
                QStringList offered;
                for (QPushButton *b : {form->Btn_Download, form->Btn_Upload, form->Btn_Cancel})
                    if (b->isVisible())
                        offered << b->text();
                Offered << offered.join(QLatin1Char(' '));
                Messages << form->Txt_SyncMsg->text();
                QPushButton *choice = form->*FChoice;
                QTest::mouseClick(choice->isVisible() ? choice : form->Btn_Cancel, Qt::LeftButton);
            } else if (QPushButton *choice = form->*FChoice;
                       choice->isVisible() && choice->isEnabled() && choice->text() == MessageTable[msgFinish]) {
                // One dialog only: a script left alive would otherwise race the next sync's
                // script to that sync's dialog.
                FTimer.stop();
                QTest::mouseClick(choice, Qt::LeftButton);
            }
        });
        FTimer.start();
    }
    QStringList Offered, Messages;

private:
    QPushButton *TFrmSyncAlarmInfo::*FChoice;
    bool FClicked = false;
    QTimer FTimer;
};

/** Whether no sync dialog shows. */
bool NoSyncDialog()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (qobject_cast<TFrmSyncAlarmInfo *>(top) && top->isVisible())
            return false;
    return true;
}

/** The pages of a project container by title, and how many buttons each holds. */
QMap<QString, int> ButtonsByPage(const QByteArray &AContainer)
{
    const QHash<QString, QByteArray> entries = zvtest::EntriesOf(AContainer);
    const QByteArray text = entries.value(QStringLiteral("Main.zvk"));
    pugi::xml_document index;
    QMap<QString, int> pages;
    if (!index.load_buffer(text.constData(), size_t(text.size())))
        return pages;
    for (const pugi::xpath_node &n : index.select_nodes("//pages//page"))
        pages.insert(QString::fromUtf8(n.node().attribute("name").value()),
                     int(entries.value(QStringLiteral("ZBX/") + QString::fromUtf8(n.node().attribute("ID").value())
                                       + QStringLiteral(".zbx"))
                             .count("controlTypeID=\"Button\"")));
    return pages;
}

QByteArray WholeFile(const QString &APath)
{
    QFile f(APath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

/** The backups made since ABefore, each read as its pages and their buttons. */
QList<QMap<QString, int>> BackupsSince(const QStringList &ABefore)
{
    QList<QMap<QString, int>> made;
    for (const QString &f : Backups())
        if (!ABefore.contains(f))
            made << ButtonsByPage(WholeFile(QDir(GetBackupDir()).filePath(f)));
    return made;
}

} // namespace

// A backup restored over a project the cloud holds is the local side of the next sync. Here
// the backup holds exactly what the file last had in step with the cloud, and the cloud has
// moved on since: the sync asks (both choices offered) instead of downloading the cloud's
// version over what was restored, and Upload makes the restored project the newest revision.
// The page saved since the backup was made stays in the backup folder.
TEST_F(CloudAccountTest, ARestoredBackupIsAskedAboutBeforeTheCloudsNewerVersionComesOverIt)
{
    const TEnglishMessageTexts english;
    StoreSignedInAccount(QStringLiteral("restored@example.test"));
    const TCloudAgainstService against(Service->ApiBase());
    const QStringList backupsBefore = Backups();
    {
        TCloudAccountScope accounts;
        TCloudSyncScope cloud;
        GetAppOption()->Cloud()->SetNoShowUpgradePolicy(true);
        GetAppOption()->IsPromptSyncWithUpload = false;
        const QString local = MakeProject(QStringLiteral("Orchard.zv"), {"Home", "Trees"});
        TFrm_Main &w = ShowWindow();
        ASSERT_NO_FATAL_FAILURE(OpenAfterCloudCheck(w, local));
        const QString title = w.ProjectManager()->Name();
        const auto sync = [&](TChoiceScript &AScript) {
            const qsizetype shown = AScript.Offered.size();
            QTest::mouseClick(w.ToolMenus()->Btn_SyncProject, Qt::LeftButton);
            const bool ended = zvtest::WaitFor([&] {
                return AScript.Offered.size() > shown && NoSyncDialog() && !MainCommandServices().IsPersonalSyncRunning();
            });
            w.activateWindow();
            QCoreApplication::processEvents();
            return ended;
        };
        TChoiceScript uploads(&TFrmSyncAlarmInfo::Btn_Upload);
        ASSERT_TRUE(sync(uploads));
        ASSERT_EQ(NewestRevision(title), std::make_pair(1, 2));
        // The backup: the file as the cloud holds it.
        ASSERT_NE(w.ProjectManager()->BackupManager()->ForceBackup(local), nullptr);
        const QStringList backupsMade = Backups();
        // A page saved and not synced, then the cloud moves on elsewhere.
        AddPageWithButton(w, false);
        QTest::keyClick(w.PageWorker(), Qt::Key_S, Qt::ControlModifier);
        ASSERT_EQ(ButtonsByPage(ReadFile(local)).size(), 3);
        UploadToCloud(MakeProject(QStringLiteral("v2.zv"), {"Home", "Trees", "Roots", "Leaves"}, VersionOf(local)), title,
                      QStringLiteral("four pages"));
        ASSERT_EQ(NewestRevision(title), std::make_pair(2, 4));

        // Backups… ▸ the backup ▸ Restore, confirmed with the typed word.
        Boxes.Inputs = {QStringLiteral("ok")};
        Boxes.Answers = {arOk};
        zvtest::TModalAnswer<TFrmProjectHistory> answer([&](TFrmProjectHistory &ADlg) {
            if (!zvtest::WaitFor([&] { return ADlg.Lst_HistoryRecord->count() == 1; }))
                return ADlg.reject();
            QTest::mouseClick(ADlg.Btn_Ok, Qt::LeftButton);
            if (ADlg.isVisible())
                ADlg.reject();
        });
        w.Action(QStringLiteral("Act_ProjectHistory"))->trigger();
        ASSERT_EQ(answer.Shown, 1);
        ASSERT_EQ(w.ProjectManager()->Document()->GetAllPageCount(), 2);
        EXPECT_EQ(ButtonsByPage(ReadFile(local)).keys(), (QStringList{"Home", "Trees"}));
        // What the file held before is in the backup folder.
        bool kept = false;
        for (const QMap<QString, int> &b : BackupsSince(backupsMade))
            kept = kept || b.size() == 3;
        EXPECT_TRUE(kept);

        // The sync asks, and Upload keeps the restored project.
        TChoiceScript choice(&TFrmSyncAlarmInfo::Btn_Upload);
        ASSERT_TRUE(sync(choice));
        ASSERT_EQ(choice.Offered.size(), 1);
        EXPECT_EQ(choice.Offered[0], QStringLiteral("Download Upload Cancel"));
        EXPECT_EQ(NewestRevision(title), std::make_pair(3, 2));
        EXPECT_EQ(ButtonsByPage(ReadFile(local)).keys(), (QStringList{"Home", "Trees"}));
        EXPECT_EQ(w.ProjectManager()->Document()->GetAllPageCount(), 2);
        Window.reset();
    }
    for (const QString &f : Backups())
        if (!backupsBefore.contains(f))
            QFile::remove(QDir(GetBackupDir()).filePath(f));
}

// The personal sync's choices with work of every kind in the window: a page saved and not
// synced, a page added and a button placed on it, neither saved. Download replaces the local
// side after keeping all of it in one backup; Upload puts all of it into the cloud, whose
// replaced version stays among its revisions. Each is read again apart from the window.
class CloudSyncChoice : public CloudAccountTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(CloudSyncChoice, TheReplacedSideIsKeptAndEveryEditOfTheWindowIsOnTheOtherSide)
{
    const bool download = GetParam();
    StoreSignedInAccount(download ? QStringLiteral("choice-down@example.test") : QStringLiteral("choice-up@example.test"));
    const TCloudAgainstService against(Service->ApiBase());
    const QStringList backupsBefore = Backups();
    {
        TCloudAccountScope accounts;
        TCloudSyncScope cloud;
        GetAppOption()->Cloud()->SetNoShowUpgradePolicy(true);
        GetAppOption()->IsPromptSyncWithUpload = false;
        const QString local = MakeProject(QStringLiteral("Garden.zv"), {"Home", "Beds"});
        TFrm_Main &w = ShowWindow();
        ASSERT_NO_FATAL_FAILURE(OpenAfterCloudCheck(w, local));
        const QString title = w.ProjectManager()->Name();
        const auto sync = [&](TChoiceScript &AScript) {
            const qsizetype shown = AScript.Offered.size();
            QTest::mouseClick(w.ToolMenus()->Btn_SyncProject, Qt::LeftButton);
            const bool ended = zvtest::WaitFor([&] {
                return AScript.Offered.size() > shown && NoSyncDialog() && !MainCommandServices().IsPersonalSyncRunning();
            });
            w.activateWindow();
            QCoreApplication::processEvents();
            return ended;
        };
        TChoiceScript first(&TFrmSyncAlarmInfo::Btn_Upload);
        ASSERT_TRUE(sync(first));
        ASSERT_EQ(NewestRevision(title), std::make_pair(1, 2));

        // A page saved, not synced; a page with a button on it, not saved.
        AddPageWithButton(w, false);
        QTest::keyClick(w.PageWorker(), Qt::Key_S, Qt::ControlModifier);
        AddPageWithButton(w);
        const QString buttonPage = w.PageWorker()->CurrentPage()->Title();
        ASSERT_EQ(w.ProjectManager()->Document()->GetAllPageCount(), 4);
        // Elsewhere the cloud moves on.
        UploadToCloud(MakeProject(QStringLiteral("elsewhere.zv"), {"Home", "Beds", "Paths"}, VersionOf(local)), title,
                      QStringLiteral("from elsewhere"));
        ASSERT_EQ(NewestRevision(title), std::make_pair(2, 3));
        const QStringList backupsMade = Backups();

        TChoiceScript choice(download ? &TFrmSyncAlarmInfo::Btn_Download : &TFrmSyncAlarmInfo::Btn_Upload);
        ASSERT_TRUE(sync(choice));
        EXPECT_TRUE(Boxes.Texts.isEmpty()) << Boxes.Texts.join(QLatin1Char('|')).toStdString();
        ASSERT_EQ(choice.Offered.size(), 1);
        EXPECT_EQ(choice.Offered[0], QStringLiteral("Download Upload Cancel"));
        // The dialog says where the side it replaces stays.
        EXPECT_TRUE(choice.Messages[0].contains(MessageTable[download ? msgCloudConflictDownloadKeeps
                                                                      : msgCloudConflictUploadKeeps]));
        const QMap<QString, int> file = ButtonsByPage(ReadFile(local));
        if (download) {
            // The cloud's version in the file and the window; everything local in one backup.
            EXPECT_EQ(file.keys(), (QStringList{"Beds", "Home", "Paths"}));
            EXPECT_EQ(w.ProjectManager()->Document()->GetAllPageCount(), 3);
            const QList<QMap<QString, int>> made = BackupsSince(backupsMade);
            ASSERT_EQ(made.size(), 1);
            EXPECT_EQ(made[0].size(), 4);
            EXPECT_EQ(made[0].value(buttonPage), 1);
            EXPECT_EQ(NewestRevision(title), std::make_pair(2, 3));
        } else {
            // Everything local in the file and the cloud's newest revision; the cloud's other
            // version is its revision before.
            EXPECT_EQ(file.size(), 4);
            EXPECT_EQ(file.value(buttonPage), 1);
            EXPECT_EQ(NewestRevision(title), std::make_pair(3, 4));
            EXPECT_EQ(w.ProjectManager()->Document()->GetAllPageCount(), 4);
            EXPECT_FALSE(w.ProjectManager()->CanSave());
        }
        Window.reset();
    }
    for (const QString &f : Backups())
        if (!backupsBefore.contains(f))
            QFile::remove(QDir(GetBackupDir()).filePath(f));
}

INSTANTIATE_TEST_SUITE_P(Choices, CloudSyncChoice, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool> &AInfo) {
                             return std::string(AInfo.param ? "Download" : "Upload");
                         });

// Opening a project whose cloud copy is newer downloads it without a question only while
// the window holds nothing of its own: a page added and a button placed on it before the
// download would be taken away by the reload. Then the dialog asks; Cancel keeps them, the
// file and the cloud as they were.
TEST_F(CloudAccountTest, TheDownloadAtOpeningAsksWhenTheWindowHoldsChangesOfItsOwn)
{
    StoreSignedInAccount(QStringLiteral("opening@example.test"));
    const TCloudAgainstService against(Service->ApiBase());
    const QStringList backupsBefore = Backups();
    {
        TCloudAccountScope accounts;
        TCloudSyncScope cloud;
        GetAppOption()->Cloud()->SetNoShowUpgradePolicy(true);
        GetAppOption()->IsPromptySyncWithOpenProject = false; // a download at opening asks nothing
        const QString local = MakeProject(QStringLiteral("Pond.zv"), {"Home", "Fish"});
        UploadToCloud(local, QStringLiteral("Pond"), QStringLiteral("two pages"));
        UploadToCloud(MakeProject(QStringLiteral("v2.zv"), {"Home", "Fish", "Reeds"}, VersionOf(local)), QStringLiteral("Pond"),
                      QStringLiteral("three pages"));
        const QByteArray before = ReadFile(local);

        TFrm_Main &w = ShowWindow();
        TChoiceScript script(&TFrmSyncAlarmInfo::Btn_Cancel);
        // The page goes in before anything of the opening's sync has run.
        w.OpenProjectFromFile(local, true);
        ASSERT_EQ(w.ProjectManager()->Name(), QStringLiteral("Pond"));
        AddPageWithButton(w);
        const QString added = w.PageWorker()->CurrentPage()->Title();
        ASSERT_TRUE(zvtest::WaitFor([&] { return !script.Offered.isEmpty(); }))
            << "the download at opening asked nothing";
        ASSERT_TRUE(zvtest::WaitFor([] { return NoSyncDialog() && !MainCommandServices().IsPersonalSyncRunning(); }));
        EXPECT_EQ(script.Offered[0], QStringLiteral("Download Cancel"));
        EXPECT_EQ(w.ProjectManager()->Document()->GetAllPageCount(), 3);
        EXPECT_EQ(ShownPage(), added);
        EXPECT_EQ(w.PageWorker()->RootGroup()->GetComCount(), 1);
        EXPECT_EQ(ReadFile(local), before);
        EXPECT_EQ(Backups(), backupsBefore);
        EXPECT_EQ(NewestRevision(QStringLiteral("Pond")), std::make_pair(2, 3));
        Boxes.Answers = {arNo}; // not saved
        w.CloseProject(true);
        Window.reset();
    }
    for (const QString &f : Backups())
        if (!backupsBefore.contains(f))
            QFile::remove(QDir(GetBackupDir()).filePath(f));
}
