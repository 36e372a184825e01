/*
 * Drives TUpdateManager against a local service that the tests seed with installers and releases,
 * from the version check through download and digest comparison to the install hand-over. Nothing
 * is really installed or opened: callbacks record the installer paths, page addresses and started
 * programs. Message boxes are scripted, and TDialogAnswer operates the modal update dialog from a
 * timer. Since checks are asynchronous, tests put a marker in the entity's Version and wait for a
 * reply to replace it. The fixtures change process-wide addresses, and the first also changes the
 * update options, so both put back what they replaced in TearDown. The last tests run the same
 * flow through the main window.
 */
#include "MainWindowFixture.h"
#include "TestSupport.h"
#include "ZvLocalService.h"

#include <shell/FormUpdate.h>
#include <shell/UMainStartHooks.h>
#include <shell/UUpdateManager.h>

#include <EnglishMessageTexts.h>
#include <ScopedLanguage.h>
#include <ScriptedAlerts.h>
#include <ZvLocalService.h>

#include <foundation/HalvikSystemUtils.h>
#include <foundation/UMultiInstanceService.h>
#include <foundation/UPlatform.h>
#include <foundation/UURLHelper.h>
#include <foundation/UZorvDataDirs.h>
#include <foundation/UZorvaneOptions.h>
#include <foundation/UZorvServices.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using zvtest::WaitFor;

namespace {

/** Another running instance, as the instance service tells it. */
class TTwoInstances : public IMultiInstanceService
{
public:
    // Registered for exactly the lifetime of the object, so a block scope decides how long the
    // manager sees a second instance.
    TTwoInstances() { TZorvServices::RegisterService(this, 0); }
    ~TTwoInstances() override { TZorvServices::UnRegisterService(this); }
    void RefreshServiceState() override {}
    int GetAvailablePort() override { return 0; }
    void SetUsePort(int) override {}
    void ReleaseProt(int) override {}
    bool IsProjectOpened(const QString &) override { return false; }
    void SetOpenProject(const QString &) override {}
    void SetCloseProject(const QString &) override {}
    bool OpenProjectByExternalInstance(const QString &) override { return false; }
    void IncrementProcessCount() override {}
    void DecrementProcessCount() override {}
    bool IsNeedCleanTemp() override { return false; }
    int GetProcessCount() override { return 2; }
    bool GetUserLogin() override { return true; }
    void SetUserLogin(bool) override {}
    void RegisterUserNotification(IUserInfoChange *) override {}
};

/** Runs AScript on the update dialog once it is up (it opens modally from a reply). */
class TDialogAnswer
{
public:
    // A modal dialog blocks the code that opened it, so the script has to come from the event
    // loop. The timer polls every 5 ms for an active TUpdateForm. Create the object before the
    // check that may open the dialog, and keep it alive until the dialog has closed.
    explicit TDialogAnswer(std::function<void(TUpdateForm &)> AScript) : FScript(std::move(AScript))
    {
        FTimer.setInterval(5);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            auto *dlg = qobject_cast<TUpdateForm *>(QApplication::activeModalWidget());
            if (!dlg || FBusy)
                return;
            // The script may run a nested event loop, for example while a click is handled, and
            // the timer would fire in it with the same dialog still active. The flag keeps the
            // script from starting a second time inside itself.
            FBusy = true;
            ++Shown;
            FScript(*dlg);
            FBusy = false;
            // A dialog that is still open has had its script, so polling ends or the next tick
            // would run it again. If the script closed the dialog, the timer goes on and a further
            // dialog would be counted in Shown. The pointer is only compared, not followed, as the
            // dialog may be gone by now.
            if (dlg == QApplication::activeModalWidget())
                FTimer.stop();
        });
        FTimer.start();
    }
    // Raised before the script runs, so a count of 1 does not yet mean the dialog has closed;
    // tests also wait until no modal widget is active.
    int Shown = 0;

private:
    std::function<void(TUpdateForm &)> FScript;
    QTimer FTimer;
    bool FBusy = false;
};

// Gives each test a fresh service, manager and empty update folder, with the user's update options
// set aside and put back afterwards.
class UpdateManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Service.Start()) << Service.Error().toStdString();
        TURLHelper::UpdateCheckUrl = Service.Api(QStringLiteral("/software/checkNewerVersionForZizazeV2"));
        TURLHelper::ApiBase = Service.ApiBase();
        TUpdateData *u = GetAppOption()->Update();
        // Taken before the lines below overwrite the options; TearDown writes these four values
        // back.
        FSaved = {u->IsCheckUpdate, u->NoneAlertVersion, u->MajorAlreadyDownloadVersion, u->MajorAlreadyDownloadPath};
        u->IsCheckUpdate = true;
        u->NoneAlertVersion.clear();
        u->MajorAlreadyDownloadVersion.clear();
        u->MajorAlreadyDownloadPath.clear();
        // A file left by an earlier test could pass for a finished download and change which path
        // the manager takes.
        QDir(GetUpdateDir()).removeRecursively();
        Host.resize(1000, 700);
        Manager = std::make_unique<TUpdateManager>(&Host);
        // Collects the path that would be installed, so an empty Installed proves that no
        // hand-over took place.
        Manager->OnInstallNotify = [this](const QString &APath) { Installed << APath; };
        // Returning true reports the page as opened, while the address only lands in Opened. The
        // former handler is kept for TearDown, since this one captures the fixture and must not
        // outlive it.
        FOldOpen = SetShellOpenHandler([this](const QUrl &AUrl) {
            Opened << AUrl;
            return true;
        });
    }
    void TearDown() override
    {
        SetShellOpenHandler(std::move(FOldOpen));
        Manager.reset();
        // Objects released with deleteLater are normally destroyed by a running event loop.
        // Sending the deferred deletes by hand destroys them now, before the folder and the
        // options are reset.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QDir(GetUpdateDir()).removeRecursively();
        TUpdateData *u = GetAppOption()->Update();
        u->IsCheckUpdate = FSaved.Check;
        u->NoneAlertVersion = FSaved.None;
        u->MajorAlreadyDownloadVersion = FSaved.Version;
        u->MajorAlreadyDownloadPath = FSaved.Path;
        TURLHelper::UpdateCheckUrl = FSavedCheckUrl;
        TURLHelper::ApiBase = FSavedApiBase;
    }

    // Builds a form body. Values are percent-encoded before they enter the query, so a & or =
    // inside an address cannot split a field: "a&b" travels as a%26b.
    static QByteArray Form(const QList<QPair<QString, QString>> &AFields)
    {
        QUrlQuery q;
        for (const auto &f : AFields)
            q.addQueryItem(f.first, QString::fromLatin1(QUrl::toPercentEncoding(f.second)));
        return q.toString(QUrl::FullyEncoded).toUtf8();
    }
    /** An installer the service serves under AName; returns its digest. */
    QString SeedInstaller(const QString &AName, const QString &AContent)
    {
        const QJsonObject r = zvtest::FetchJson(Service.Api(QStringLiteral("/test/seed/installer")),
                                                Form({{"name", AName}, {"content", AContent}}));
        // The default of -1 makes an empty or unreadable reply fail as well, not only an error
        // code.
        EXPECT_EQ(r.value("code").toInt(-1), 0);
        return r.value("MD5").toString();
    }
    // AAuto chooses between the silent path and the dialog for automatic updates. The digest is
    // sent in upper case whatever the caller passes, so "ab" reads back as "AB".
    void SeedRelease(const QString &AVersion, const QString &AURL, const QString &AMD5, bool AAuto, int AStars = 3,
                     const QString &APlatform = QStringLiteral("linux"))
    {
        const QJsonObject r = zvtest::FetchJson(
            Service.Api(QStringLiteral("/test/seed/release")),
            Form({{"platform", APlatform}, {"version", AVersion}, {"message", "Zorvane " + AVersion + " is out"},
                  {"addTime", "2026-12-01"}, {"updateLog", "Notes of " + AVersion}, {"downloadURL", AURL},
                  {"pageURL", "https://www.example.test/download"}, {"canAutoUpdate", AAuto ? "true" : "false"},
                  {"stars", QString::number(AStars)}, {"MD5", AMD5.toUpper()}}));
        EXPECT_EQ(r.value("code").toInt(-1), 0);
    }
    QString InstallerURL(const QString &AName) const
    {
        return Service.Api(QStringLiteral("/software/installer/") + AName);
    }
    /** Runs a check and waits for its reply to have been handled. */
    void Check(bool ALunch)
    {
        // The marker is a text no release carries, so any other value means that a reply was
        // parsed. Use this helper only where a reply with a version is expected; a refused, failed
        // or suppressed check may leave the marker in place until the wait runs out.
        Manager->UpdateEntity().Version = QStringLiteral("<none>");
        Manager->CheckUpdate(ALunch);
        ASSERT_TRUE(WaitFor([&] { return Manager->UpdateEntity().Version != QLatin1String("<none>"); }));
        // Version changes as soon as the reply is parsed; the short wait lets events queued by its
        // handling run too.
        QTest::qWait(20);
    }
    static QString UpdateFile(const QString &AName) { return QDir(GetUpdateDir()).filePath(AName); }
    static void WriteFile(const QString &APath, const QByteArray &AData)
    {
        // SetUp removed the update folder, so opening the file would fail without this.
        QDir().mkpath(QFileInfo(APath).absolutePath());
        QFile f(APath);
        // A failed assertion leaves only this helper, and the calling test goes on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(AData);
    }

    zvtest::TLocalService Service;
    // Tests queue the replies to message boxes in Answers and read the shown messages from Texts.
    // Texts keeps growing within a test unless it is cleared.
    zvtest::TScriptedAlerts Boxes;
    TEnglishMessageTexts English;
    QWidget Host;
    // Declared after Host, the parent widget it is given, so that even without TearDown it would
    // be destroyed first.
    std::unique_ptr<TUpdateManager> Manager;
    QStringList Installed;
    QList<QUrl> Opened;

private:
    TShellOpenHandler FOldOpen;
    struct
    {
        bool Check;
        QString None, Version, Path;
    } FSaved;
    // Initialised when the fixture is constructed, which is before SetUp replaces the address.
    QString FSavedCheckUrl = TURLHelper::UpdateCheckUrl;
    QString FSavedApiBase = TURLHelper::ApiBase;
};

} // namespace

TEST_F(UpdateManagerTest, TheCheckAsksForThisPlatformsPackagesAndSendsOnlyTheMachineAddress)
{
    // What goes out: the product, its version and platform, and the network addresses as
    // the one machine identifier; nothing else about the computer.
    QTcpServer listener;
    // A bare socket server takes the place of the service here, because the test needs the request
    // exactly as it was sent.
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
    QByteArray requestLine;
    QObject::connect(&listener, &QTcpServer::newConnection, [&] {
        QTcpSocket *s = listener.nextPendingConnection();
        QObject::connect(s, &QTcpSocket::readyRead, [&, s] {
            // A request can arrive in several pieces, so they are collected until the blank line
            // that ends the headers. Replying earlier could close the connection on an unfinished
            // request.
            requestLine += s->readAll();
            if (!requestLine.contains("\r\n\r\n"))
                return;
            s->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}");
            s->disconnectFromHost();
        });
    });
    TURLHelper::UpdateCheckUrl = QStringLiteral("http://127.0.0.1:%1/v3/software/checkNewerVersionForZizazeV2").arg(listener.serverPort());
    Manager->CheckUpdate(true);
    ASSERT_TRUE(WaitFor([&] { return requestLine.contains("\r\n\r\n"); }));
    // The first line reads GET, target, protocol, separated by blanks, so element 1 is the path
    // with its query. value() gives an empty array instead of failing when there is no such
    // element.
    const QByteArray target = requestLine.split(' ').value(1);
    const QUrlQuery query(QUrl(QString::fromLatin1(target)));
    QStringList keys;
    for (const auto &item : query.queryItems())
        keys << item.first;
    // Compares the whole list in order, so an additional parameter fails the test just as a
    // missing one does.
    EXPECT_EQ(keys, (QStringList{"name", "version", "platform", "mac", "clientversion"}));
    EXPECT_EQ(query.queryItemValue("platform"), QStringLiteral("linux"));
    // Fully decoded, because separators in the address may travel percent-encoded.
    EXPECT_EQ(query.queryItemValue("mac", QUrl::FullyDecoded), GetCustomPlatform().GetMacAddress());
    // Leaves time for the reply to be taken in while the listener and the captured locals still
    // exist.
    QTest::qWait(50);
}

TEST_F(UpdateManagerTest, TheRunningVersionIsSilentAutomaticallyAndOnDemandSaysItIsUpToDateOrWhyItCouldNotCheck)
{
    SeedRelease(QStringLiteral("3.1.0"), InstallerURL("a.exe"), QStringLiteral("00"), true);
    // 3.1.2 is the running version, as the message below shows, so neither release is newer. No
    // installer is seeded for them because nothing may be fetched.
    SeedRelease(QStringLiteral("3.1.2"), InstallerURL("b.exe"), QStringLiteral("00"), true);
    TDialogAnswer dialog([](TUpdateForm &d) { d.reject(); });
    Check(true);
    EXPECT_EQ(Manager->UpdateEntity().Version, QStringLiteral("3.1.2"));
    EXPECT_TRUE(Boxes.Texts.isEmpty());
    Check(false);
    EXPECT_EQ(Manager->UpdateEntity().Version, QStringLiteral("3.1.2"));
    EXPECT_EQ(Boxes.Texts, QStringList{QStringLiteral("Zorvane is up to date (version 3.1.2).")});
    EXPECT_EQ(dialog.Shown, 0);
    EXPECT_EQ(Manager->Downloader(), nullptr);
    EXPECT_EQ(Manager->MinorFrame(), nullptr);
    Boxes.Texts.clear();

    // A refusal names its code in the user's language, not the service's English words.
    // (An unsigned request to the account family is refused with code 400.)
    TURLHelper::UpdateCheckUrl = Service.Api(QStringLiteral("/user/userinfo"));
    // Called directly instead of through Check, since a refusal brings no version to wait for; the
    // message box is the sign that the reply was handled.
    Manager->CheckUpdate(false);
    ASSERT_TRUE(WaitFor([&] { return !Boxes.Texts.isEmpty(); }));
    EXPECT_EQ(Boxes.Texts, QStringList{QStringLiteral("Could not check for updates: The service could not carry out "
                                                      "the request (code 400).")});
    Boxes.Texts.clear();

    // Nothing listening: the automatic check stays silent, a demanded one tells.
    TURLHelper::UpdateCheckUrl = QStringLiteral("http://127.0.0.1:%1/v3/software/checkNewerVersionForZizazeV2").arg(Service.Port());
    // The address was put together first, so it names the port on which nothing listens from here
    // on.
    Service.Stop();
    Manager->CheckUpdate(true);
    // Silence has no event to wait for, so a fixed time has to pass before the absence of a box
    // means anything.
    QTest::qWait(300);
    EXPECT_TRUE(Boxes.Texts.isEmpty());
    Manager->CheckUpdate(false);
    ASSERT_TRUE(WaitFor([&] { return !Boxes.Texts.isEmpty(); }));
    EXPECT_EQ(Boxes.Texts, QStringList{QStringLiteral("Could not check for updates: Network connection error.")});
    // Switched off: not even a request.
    Manager->Enable = false;
    Manager->CheckUpdate(false);
    QTest::qWait(300);
    // Still the one box from the failed check above; a second would mean that the disabled manager
    // had tried.
    EXPECT_EQ(Boxes.Texts.size(), 1);
}

TEST_F(UpdateManagerTest, TheReplyIsReadWithItsStarsClampedAndTheNewerVersionsNewestFirst)
{
    struct TCase
    {
        const char *Version;
        int Sent, Read;
    };
    // Releases add up over the rounds, each newer than the last, so the third reply lists three
    // versions. The clamp gives 9 as 5, and both 0 and -2 as 1.
    for (const TCase c : {TCase{"3.2.0", 9, 5}, TCase{"3.2.1", 0, 1}, TCase{"3.2.2", -2, 1}}) {
        SeedRelease(QString::fromLatin1(c.Version), InstallerURL("z.exe"), QStringLiteral("ab"), false, c.Sent);
        int stars = 0;
        QStringList versions;
        // Uses the request itself, without the dialogs and downloads CheckUpdate would decide on.
        // The callback writes to locals by reference, so the wait below must see it run before the
        // round ends.
        Manager->CheckUpdateRequest(nullptr, [&](TUpdateEntity &e) {
            stars = e.Stars;
            for (const auto &v : e.VersionList)
                versions << v->Version;
        }, {});
        // A clamped count is at least 1, so leaving 0 shows that the callback has run.
        ASSERT_TRUE(WaitFor([&] { return stars != 0; }));
        EXPECT_EQ(stars, c.Read) << c.Sent;
        EXPECT_EQ(versions.first(), QString::fromLatin1(c.Version));
        // The digest was seeded in lower case and sent in upper case.
        EXPECT_EQ(Manager->UpdateEntity().MD5, QStringLiteral("AB"));
    }
    EXPECT_EQ(Manager->UpdateEntity().VersionList.size(), 3u);
    EXPECT_EQ(Manager->UpdateEntity().Message, QStringLiteral("Zorvane 3.2.2 is out"));
}

TEST_F(UpdateManagerTest, ASkippedVersionIsSilentAutomaticallyAndOpensTheDialogOnDemand)
{
    const QString md5 = SeedInstaller(QStringLiteral("ZorvaneSetup-3.2.0.exe"), QStringLiteral("installer 3.2.0"));
    SeedRelease(QStringLiteral("3.2.0"), InstallerURL("ZorvaneSetup-3.2.0.exe"), md5, true);
    // Marks exactly the offered version as skipped, although its release would allow a silent
    // update.
    GetAppOption()->Update()->NoneAlertVersion = QStringLiteral("3.2.0");
    QString title, notes;
    // The texts are copied while the dialog is up, because it is no longer there to be read after
    // Escape.
    TDialogAnswer dialog([&](TUpdateForm &d) {
        title = d.Lbl_Version->text();
        notes = d.Mem_Content->toPlainText();
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    Check(true);
    EXPECT_EQ(dialog.Shown, 0);
    EXPECT_EQ(Manager->Downloader(), nullptr);
    // A silent download would have used the zh_ name, so this shows that none took place.
    EXPECT_FALSE(QFileInfo::exists(UpdateFile("zh_ZorvaneSetup-3.2.0.exe")));
    // Switched off at start-up: not asked at all.
    GetAppOption()->Update()->IsCheckUpdate = false;
    GetAppOption()->Update()->NoneAlertVersion.clear();
    // Check cannot be used here: it waits for the marker to go, and this part shows that it stays.
    Manager->UpdateEntity().Version = QStringLiteral("<none>");
    Manager->CheckUpdate(true);
    QTest::qWait(300);
    EXPECT_EQ(Manager->UpdateEntity().Version, QStringLiteral("<none>"));
    GetAppOption()->Update()->NoneAlertVersion = QStringLiteral("3.2.0");

    Check(false);
    // Both conditions are needed, since Shown is already 1 while the script is still running.
    ASSERT_TRUE(WaitFor([&] { return dialog.Shown == 1 && !QApplication::activeModalWidget(); }));
    EXPECT_EQ(title, QStringLiteral("Zorvane 3.2.0 is out"));
    EXPECT_TRUE(notes.startsWith(QStringLiteral("Zorvane 3.2.0 Update\n"))) << notes.toStdString();
    EXPECT_EQ(Manager->MajorForm(), nullptr);
    EXPECT_TRUE(Manager->UpdateEntity().Version.isEmpty()) << "cleared after the dialog";
    EXPECT_TRUE(Installed.isEmpty());
}

TEST_F(UpdateManagerTest, WithTwoInstancesNothingDownloadsSilentlyAndAloneTheNoticeComes)
{
    const QString md5 = SeedInstaller(QStringLiteral("ZorvaneSetup-3.2.0.exe"), QStringLiteral("installer 3.2.0"));
    SeedRelease(QStringLiteral("3.2.0"), InstallerURL("ZorvaneSetup-3.2.0.exe"), md5, true, 4);
    {
        // Lives only in this block. Its destructor unregisters the second instance, and the same
        // check afterwards runs as the only one.
        TTwoInstances other;
        Check(true);
        EXPECT_EQ(Manager->Downloader(), nullptr);
        // Gives a wrongly started download time to leave a file before its absence is checked.
        QTest::qWait(100);
        EXPECT_FALSE(QFileInfo::exists(UpdateFile("zh_ZorvaneSetup-3.2.0.exe")));
        EXPECT_EQ(Manager->MinorFrame(), nullptr);
    }
    Check(true);
    ASSERT_TRUE(WaitFor([&] { return Manager->MinorFrame() != nullptr; }));
    EXPECT_EQ(Manager->MinorVersionFilename(), UpdateFile("zh_ZorvaneSetup-3.2.0.exe"));
    EXPECT_EQ(zvtest::ReadAll(Manager->MinorVersionFilename()), QByteArray("installer 3.2.0"));
    TFrame_MinorVersionUpdate *notice = Manager->MinorFrame();
    EXPECT_EQ(notice->parentWidget(), &Host);
    // The four seeded stars come out as four U+2605 characters.
    EXPECT_EQ(notice->Lab_recommand->text(), QStringLiteral("Recommendation: ") + QString(4, QChar(0x2605)));
    // "Update now" on the notice hands the checked file over, executable, and closes it.
    Host.show();
    // With the host at 1000 by 700 from SetUp, the notice comes to rest at 570, 560. Waiting for
    // that keeps the click from going to a notice that is still being placed.
    ASSERT_TRUE(zvtest::WaitFor([&] { return notice->pos() == QPoint(1000 - 400 - 30, 700 - 90 - 50); }));
    QTest::mouseClick(notice->Rect_UpdateButton, Qt::LeftButton);
    EXPECT_EQ(Installed, QStringList{Manager->MinorVersionFilename()});
    // On Linux a downloaded file is not executable by itself, so the hand-over has to include
    // setting the owner's permission.
    EXPECT_TRUE(QFileInfo(Installed.value(0)).permissions() & QFile::ExeOwner);
    ASSERT_TRUE(zvtest::WaitFor([&] { return Manager->MinorFrame() == nullptr; }));
}

TEST_F(UpdateManagerTest, AMinorFileWithTheRightDigestIsAnnouncedWithoutADownloadAndAWrongOneIsFetchedAgain)
{
    const QString md5 = SeedInstaller(QStringLiteral("Setup.exe"), QStringLiteral("right bytes"));
    SeedRelease(QStringLiteral("3.2.0"), InstallerURL("Setup.exe"), md5, true);
    const QString target = UpdateFile("zh_Setup.exe");
    struct TCase
    {
        QByteArray OnDisk;
        bool Fetched;
    };
    // The matching file is announced as it stands, the other is replaced first. Both rounds end
    // with the same bytes on disk, so only the file time tells them apart.
    for (const TCase &c : {TCase{"right bytes", false}, TCase{"wrong bytes", true}}) {
        WriteFile(target, c.OnDisk);
        // A download replaces the file: a new file has a new time.
        const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-3);
        {
            // Dated back three days, so even a download that finishes within the same second
            // leaves a clearly different time.
            QFile f(target);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite) && f.setFileTime(old, QFileDevice::FileModificationTime));
        }
        Check(true);
        ASSERT_TRUE(WaitFor([&] { return Manager->MinorFrame() != nullptr; }));
        EXPECT_EQ(QFileInfo(target).lastModified().toUTC() != old, c.Fetched) << c.OnDisk.constData();
        EXPECT_EQ(zvtest::ReadAll(target), QByteArray("right bytes"));
        EXPECT_EQ(Manager->MinorVersionFilename(), target);
        // Removes the notice of this round; otherwise the wait of the next round would be met at
        // once by the old one.
        delete Manager->MinorFrame();
    }
    // A download whose digest is not the announced one is kept but never announced
    // nor installed.
    QDir(GetUpdateDir()).removeRecursively();
    SeedInstaller(QStringLiteral("Setup2.exe"), QStringLiteral("tampered"));
    // Announces the digest of "right bytes" for an installer that holds other content, so the
    // transfer succeeds and only the comparison fails.
    SeedRelease(QStringLiteral("3.2.1"), InstallerURL("Setup2.exe"), md5, true);
    Check(true);
    // No downloader means the transfer is over, and the file read below proves that there was one.
    ASSERT_TRUE(WaitFor([&] { return Manager->Downloader() == nullptr; }));
    QTest::qWait(50);
    EXPECT_EQ(zvtest::ReadAll(UpdateFile("zh_Setup2.exe")), QByteArray("tampered"));
    EXPECT_EQ(Manager->MinorFrame(), nullptr);
    // Asks for the installation directly, without a notice, to show that the mismatched file is
    // not kept as ready to install.
    Manager->DoImmediateUpdate(nullptr);
    EXPECT_TRUE(Installed.isEmpty());
}

TEST_F(UpdateManagerTest, DecliningAfterAMajorDownloadAsksWithTheVersionNextTimeAndDecliningThatClearsIt)
{
    const QString md5 = SeedInstaller(QStringLiteral("ZorvaneSetup-3.3.0.exe"), QStringLiteral("major 3.3.0"));
    SeedRelease(QStringLiteral("3.3.0"), InstallerURL("ZorvaneSetup-3.3.0.exe"), md5, false);
    TUpdateData *u = GetAppOption()->Update();
    TDialogAnswer dialog([](TUpdateForm &d) { QTest::mouseClick(d.btn_UpdateNow, Qt::LeftButton); });
    // The first No declines the installation right after the download, the second declines the
    // question that the next check asks.
    Boxes.Answers = {arNo, arNo};
    Check(false);
    ASSERT_TRUE(WaitFor([&] { return dialog.Shown == 1 && !QApplication::activeModalWidget(); }));
    ASSERT_EQ(Boxes.Texts, QStringList{MessageTable[msgUpdateInstallNowByDownloadCompleted]});
    const QString saved = UpdateFile("ZorvaneSetup-3.3.0.exe");
    // Declining keeps the download: its version and path are stored so that the next check can
    // offer the file without fetching it again.
    EXPECT_EQ(u->MajorAlreadyDownloadVersion, QStringLiteral("3.3.0"));
    EXPECT_EQ(u->MajorAlreadyDownloadPath, saved);
    EXPECT_EQ(zvtest::ReadAll(saved), QByteArray("major 3.3.0"));

    // Takes the stored file instead of opening the dialog, and the question now names the version.
    // Declining here clears both options, so the offer is not repeated for ever.
    Check(false);
    EXPECT_EQ(dialog.Shown, 1) << "no second dialog";
    ASSERT_EQ(Boxes.Texts.size(), 2);
    EXPECT_EQ(Boxes.Texts[1], QStringLiteral("Install Zorvane 3.3.0 now?"));
    EXPECT_TRUE(u->MajorAlreadyDownloadVersion.isEmpty());
    EXPECT_TRUE(u->MajorAlreadyDownloadPath.isEmpty());
    EXPECT_TRUE(Installed.isEmpty());

    // Stored again, then Yes: the stored file is handed over.
    u->MajorAlreadyDownloadVersion = QStringLiteral("3.3.0");
    u->MajorAlreadyDownloadPath = saved;
    Boxes.Answers = {arYes};
    Check(false);
    EXPECT_EQ(Installed, QStringList{saved});
    EXPECT_EQ(dialog.Shown, 1);
}

TEST_F(UpdateManagerTest, ADownloadNamedDotDotLandsInsideTheUpdateFolder)
{
    const QString md5 = SeedInstaller(QStringLiteral("../../x"), QStringLiteral("climbing"));
    // The encoded slashes keep the name one path segment in the address, and decoding turns it
    // into ../../x. Such a name is replaced by the default one, without the zh_ prefix because the
    // download goes through the dialog.
    SeedRelease(QStringLiteral("3.3.0"), InstallerURL(QStringLiteral("..%2F..%2Fx")), md5, false);
    TDialogAnswer dialog([](TUpdateForm &d) { QTest::mouseClick(d.btn_UpdateNow, Qt::LeftButton); });
    Boxes.Answers = {arYes};
    Check(false);
    ASSERT_TRUE(WaitFor([&] { return dialog.Shown == 1 && !QApplication::activeModalWidget(); }));
    ASSERT_EQ(Installed.size(), 1);
    EXPECT_EQ(Installed[0], UpdateFile("ZorvaneSetup.exe"));
    EXPECT_EQ(zvtest::ReadAll(Installed[0]), QByteArray("climbing"));
    // Nothing was written where the name points (a file there of somebody else's stays).
    for (const char *climbed : {"../../x", "../x"}) {
        QFile f(QDir(GetUpdateDir()).filePath(QString::fromLatin1(climbed)));
        EXPECT_FALSE(f.open(QIODevice::ReadOnly) && f.readAll() == "climbing") << climbed;
    }
}

TEST_F(UpdateManagerTest, AnInstallerFromAnHttpAddressOutsideTheServiceOrWithAnotherDigestIsNeverInstalled)
{
    // The digest matches the content, so in the first part only the address can be the reason for
    // the refusal.
    const QString md5 = SeedInstaller(QStringLiteral("ZorvaneSetup-3.4.0.exe"), QStringLiteral("from elsewhere"));
    // The same service under another host name counts as outside it.
    const QString outside =
        QStringLiteral("http://localhost:%1/v3/software/installer/ZorvaneSetup-3.4.0.exe").arg(Service.Port());
    SeedRelease(QStringLiteral("3.4.0"), outside, md5, true);
    // The release permits a silent update, yet the automatic check must neither download nor show
    // a notice for it.
    Check(true);
    EXPECT_EQ(Manager->Downloader(), nullptr);
    EXPECT_EQ(Manager->MinorFrame(), nullptr);

    TDialogAnswer dialog([](TUpdateForm &d) { QTest::mouseClick(d.btn_UpdateNow, Qt::LeftButton); });
    // Nothing is queued in Answers in this test, so this reply serves the error boxes of the first
    // two parts.
    Boxes.Fallback = arOk;
    Check(false);
    ASSERT_TRUE(WaitFor([&] { return dialog.Shown == 1 && !QApplication::activeModalWidget(); }));
    EXPECT_EQ(Boxes.Texts, QStringList{MessageTable[msgUpdateDownloadError]});
    // After the error the user is sent to the page address of the release, which SeedRelease sets
    // for every release.
    EXPECT_EQ(Opened, QList<QUrl>{QUrl(QStringLiteral("https://www.example.test/download"))});
    EXPECT_FALSE(QFileInfo::exists(UpdateFile("ZorvaneSetup-3.4.0.exe")));

    // From the service, but the bytes are not the announced ones: removed, never installed.
    SeedInstaller(QStringLiteral("ZorvaneSetup-3.4.1.exe"), QStringLiteral("tampered"));
    // md5 still belongs to "from elsewhere", while the file served under this address holds other
    // bytes.
    SeedRelease(QStringLiteral("3.4.1"), InstallerURL("ZorvaneSetup-3.4.1.exe"), md5, false);
    TDialogAnswer second([](TUpdateForm &d) { QTest::mouseClick(d.btn_UpdateNow, Qt::LeftButton); });
    Check(false);
    ASSERT_TRUE(WaitFor([&] { return second.Shown == 1 && !QApplication::activeModalWidget(); }));
    // One error for the outside address and one for the digest.
    EXPECT_EQ(Boxes.Texts.size(), 2);
    EXPECT_FALSE(QFileInfo::exists(UpdateFile("ZorvaneSetup-3.4.1.exe")));

    // A stored download outside the update folder does not count, even with the right digest.
    QTemporaryDir elsewhere;
    const QString foreign = elsewhere.filePath(QStringLiteral("ZorvaneSetup-3.4.2.exe"));
    const QString goodMd5 = SeedInstaller(QStringLiteral("ZorvaneSetup-3.4.2.exe"), QStringLiteral("good"));
    WriteFile(foreign, "good");
    SeedRelease(QStringLiteral("3.4.2"), InstallerURL("ZorvaneSetup-3.4.2.exe"), goodMd5, false);
    // Version, digest and content all agree with the release, which leaves the location as the
    // only thing wrong with the stored file.
    GetAppOption()->Update()->MajorAlreadyDownloadVersion = QStringLiteral("3.4.2");
    GetAppOption()->Update()->MajorAlreadyDownloadPath = foreign;
    TDialogAnswer third([](TUpdateForm &d) { d.reject(); });
    Check(false);
    ASSERT_TRUE(WaitFor([&] { return third.Shown == 1 && !QApplication::activeModalWidget(); }));
    // An offer to install the foreign file would have been a third box; the ordinary dialog came
    // instead.
    EXPECT_EQ(Boxes.Texts.size(), 2) << "no install question";
    EXPECT_TRUE(GetAppOption()->Update()->MajorAlreadyDownloadPath.isEmpty());
    EXPECT_TRUE(Installed.isEmpty());
}

TEST_F(UpdateManagerTest, TheAutomaticCheckComesOnceAfterItsDelay)
{
    SeedRelease(QStringLiteral("3.1.2"), InstallerURL("b.exe"), QStringLiteral("00"), true);
    Manager->UpdateEntity().Version = QStringLiteral("<none>");
    Manager->CheckUpdateForDelay(50);
    // Read before the event loop runs again, so it shows that the call only schedules the check.
    EXPECT_EQ(Manager->UpdateEntity().Version, QStringLiteral("<none>"));
    ASSERT_TRUE(WaitFor([&] { return Manager->UpdateEntity().Version == QLatin1String("3.1.2"); }));
    // The marker is set again and 200 ms, four times the delay, must pass without another reply. A
    // repeating timer would overwrite it.
    Manager->UpdateEntity().Version = QStringLiteral("<none>");
    QTest::qWait(200);
    EXPECT_EQ(Manager->UpdateEntity().Version, QStringLiteral("<none>"));
}


namespace {

// Runs the manager that belongs to a real main window, with the service addresses in place before
// a test shows the window.
class UpdateWindowTest : public zvtest::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ASSERT_TRUE(Service.Start()) << Service.Error().toStdString();
        TURLHelper::UpdateCheckUrl = Service.Api(QStringLiteral("/software/checkNewerVersionForZizazeV2"));
        TURLHelper::ApiBase = Service.ApiBase();
        QDir(GetUpdateDir()).removeRecursively();
    }
    void TearDown() override
    {
        // The base class finishes first, so the folder and the addresses are reset only after its
        // own clean-up.
        MainWindowFixture::TearDown();
        QDir(GetUpdateDir()).removeRecursively();
        TURLHelper::UpdateCheckUrl = FSavedCheckUrl;
        TURLHelper::ApiBase = FSavedApiBase;
    }
    zvtest::TLocalService Service;

private:
    QString FSavedCheckUrl = TURLHelper::UpdateCheckUrl;
    QString FSavedApiBase = TURLHelper::ApiBase;
};

} // namespace

TEST_F(UpdateWindowTest, TheWindowsCommandChecksAndAnAcceptedInstallerStartsWhenTheWindowCloses)
{
    const QByteArray form = "name=ZorvaneSetup-3.3.0.exe&content=major%203.3.0";
    const QString md5 = zvtest::FetchJson(Service.Api(QStringLiteral("/test/seed/installer")), form)["MD5"].toString();
    // The body is encoded by hand, as this fixture has no form helper. The download address holds
    // colons and slashes and is the one part encoded at run time.
    const QByteArray release = "platform=linux&version=3.3.0&message=New&addTime=2026-12-01&updateLog=Notes"
                               "&pageURL=https%3A%2F%2Fwww.example.test%2Fdownload&canAutoUpdate=true&stars=3&MD5=" +
                               md5.toLatin1() + "&downloadURL=" +
                               QUrl::toPercentEncoding(Service.Api(QStringLiteral("/software/installer/ZorvaneSetup-3.3.0.exe")));
    ASSERT_EQ(zvtest::FetchJson(Service.Api(QStringLiteral("/test/seed/release")), release)["code"].toInt(-1), 0);
    QStringList started;
    // Records the program and its arguments in one list and reports success, so no installer is
    // started.
    TFrm_Main::SetProgramStarter([&](const QString &APath, const QStringList &AArgs) {
        started << APath << AArgs;
        return true;
    });
    TFrm_Main &w = ShowWindow();
    ASSERT_NE(MainUpdateManager(w), nullptr);
    // On demand even a silent update goes through the dialog.
    TDialogAnswer dialog([](TUpdateForm &d) { QTest::mouseClick(d.btn_UpdateNow, Qt::LeftButton); });
    Boxes.Answers = {arYes};
    w.Action(QStringLiteral("Act_CheckForUpdate"))->trigger();
    // The start is tied to the window closing, so a filled list means that download, question and
    // closing are all behind.
    ASSERT_TRUE(WaitFor([&] { return !started.isEmpty(); }));
    EXPECT_EQ(dialog.Shown, 1);
    // The name has no zh_ prefix, since the file came through the dialog although the release
    // allows automatic updating.
    EXPECT_EQ(started, (QStringList{QDir(GetUpdateDir()).filePath(QStringLiteral("ZorvaneSetup-3.3.0.exe")),
                                    QStringLiteral("/SILENT")}));
    EXPECT_FALSE(w.isVisible());
}

TEST_F(UpdateWindowTest, TheProgramsFirstShowOfTheWindowChecksForUpdatesAfterItsDelay)
{
    // Offers the running version, so the check that is expected brings up no dialog and is seen
    // only in the entity's Version.
    const QByteArray release = "platform=linux&version=3.1.2&message=Same&addTime=2026-12-01&updateLog=Notes"
                               "&pageURL=https%3A%2F%2Fwww.example.test%2Fdownload&canAutoUpdate=true&stars=3&MD5=00"
                               "&downloadURL=https%3A%2F%2Fwww.example.test%2Fx.exe";
    ASSERT_EQ(zvtest::FetchJson(Service.Api(QStringLiteral("/test/seed/release")), release)["code"].toInt(-1), 0);
    for (const bool program : {false, true}) {
        SCOPED_TRACE(program ? "the program's start services" : "none");
        // Filled only in the second round, so the first shows the window without the start
        // services. It ends with the round, after the window has been reset.
        std::optional<TProgramStartServicesScope> services;
        if (program)
            services.emplace();
        TFrm_Main &w = ShowWindow();
        TUpdateManager *m = MainUpdateManager(w);
        ASSERT_NE(m, nullptr);
        // Set right after the window is shown, ahead of the delayed check, so that its reply can
        // be told from the initial state.
        m->UpdateEntity().Version = QStringLiteral("<none>");
        if (program)
            EXPECT_TRUE(WaitFor([&] { return m->UpdateEntity().Version == QLatin1String("3.1.2"); }));
        else {
            // Nothing will signal that a check did not come, so this round can only let time pass.
            QTest::qWait(1200);
            EXPECT_EQ(m->UpdateEntity().Version, QStringLiteral("<none>"));
        }
        Window.reset();
    }
}

TEST_F(UpdateWindowTest, TheWindowsCommandSaysInTheUsersLanguageThatTheProgramIsUpToDateWithAndWithoutAProject)
{
    TScopedLanguage chinese(QStringLiteral("Chinese"));
    // Without the loaded language the texts below would differ for a reason that has nothing to do
    // with the update check.
    ASSERT_TRUE(chinese.Loaded);
    // Queued now for the file dialog that OpenProjectFromFile brings up later; the first check
    // runs with no project open.
    Dialogs.OpenAnswers << MakeProject(QStringLiteral("shop.zv"), {QStringLiteral("Home")});
    TFrm_Main &w = ShowWindow();
    const QString upToDate = QStringLiteral("Zorvane已是最新版本（3.1.2）。");
    // The service knows no release for this platform: this version is the newest.
    w.Action(QStringLiteral("Act_CheckForUpdate"))->trigger();
    ASSERT_TRUE(WaitFor([&] { return !Boxes.Texts.isEmpty(); }));
    EXPECT_EQ(Boxes.Texts, QStringList{upToDate});
    w.OpenProjectFromFile();
    ASSERT_NE(w.ProjectManager(), nullptr);
    // The message is the same both times, so the old one must go or the next wait would end before
    // the second check has answered.
    Boxes.Texts.clear();
    w.Action(QStringLiteral("Act_CheckForUpdate"))->trigger();
    ASSERT_TRUE(WaitFor([&] { return !Boxes.Texts.isEmpty(); }));
    EXPECT_EQ(Boxes.Texts, QStringList{upToDate});
}
