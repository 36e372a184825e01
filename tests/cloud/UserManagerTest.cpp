// The user manager against the local service: sign-in, registration, the start's
// offline and online sign-in, refusals, logout, the stored profile and the routes.
#include "CloudTestSupport.h"

#include <foundation/HalvikEncryptUtils.h>
#include <foundation/HalvikLogger.h>

#include <EnglishMessageTexts.h>
#include <ScopedLanguage.h>

#include <QFile>
#include <QFileDevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QElapsedTimer>
#include <QTest>

using namespace cloudtest;

namespace {

using UserManagerTest = AccountServiceTest;

/** The profile file's content as the program reads it back. */
QJsonObject ProfileJson(const QString &AFile)
{
    // Reads through a profile object of its own, so the result is what the file holds and not what
    // a running manager has in memory.
    TUserProfile profile(AFile);
    profile.Open();
    return profile.Data();
}

} // namespace

TEST_F(UserManagerTest, RegistrationSignsInSetsTheTokenAndStoresNoPassword)
{
    TUserManager &m = MakeManager();
    const QString email = UniqueEmail("reg");
    QList<TLoginStatus> changes;
    // Set before the request, so no change can be missed. The list must end up with exactly one
    // entry.
    m.OnLoginStateChange = [&](TLoginStatus AStatus) { changes << AStatus; };
    TUserInfo user;
    user.SetEmail(email);
    user.FPassword = QStringLiteral("secret-pw1");
    bool done = false;
    QString failure;
    // Both callbacks set done, so the wait ends either way, and the text tells afterwards which of
    // them ran.
    m.RegisterRequest(nullptr, &user, [&](const QString &AMessage) { failure = AMessage, done = true; },
                      [&](const TUserInfo &) { done = true; });
    ASSERT_TRUE(zvtest::WaitFor([&] { return done; }));
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    ASSERT_NE(m.CurrentUser(), nullptr);
    EXPECT_EQ(m.CurrentUser()->Email(), email);
    EXPECT_EQ(m.CurrentUser()->FUserStatus, TUserLoginStatus::OnlineLogin);
    EXPECT_FALSE(m.CurrentUser()->FSid.isEmpty());
    // The token that requests carry must be the one the service gave this user.
    EXPECT_EQ(AccessToken(), m.CurrentUser()->FSid);
    EXPECT_TRUE(m.CurrentUser()->FPassword.isEmpty());
    EXPECT_EQ(changes, QList<TLoginStatus>{TLoginStatus::LsAlreadyLoggedIn});

    // The profile is the user's alone, enciphered, and holds no password.
    QFile file(ProfileFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The bytes as they lie on disk: neither the password nor the token may be found in them.
    const QByteArray raw = file.readAll();
    EXPECT_FALSE(raw.contains("secret-pw1"));
    EXPECT_FALSE(raw.contains(m.CurrentUser()->FSid.toLatin1()));
    // Only the bits for group and others are looked at, so the owner's rights do not matter here.
    EXPECT_EQ(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                                    | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    const QJsonObject stored = ProfileJson(ProfileFile());
    const QJsonArray users = stored.value("users").toArray();
    ASSERT_EQ(users.size(), 1);
    // toString gives an empty string both for an empty field and for a missing one, so either form
    // passes.
    EXPECT_EQ(users[0].toObject().value("password").toString(), QString());
    // A new profile object reads the file as the next start would and must find the same user with
    // the same token.
    TUserProfile reread(ProfileFile());
    reread.Open();
    ASSERT_NE(reread.LastUser(), nullptr);
    EXPECT_EQ(reread.LastUser()->Email(), email);
    EXPECT_EQ(reread.LastUser()->FSid, m.CurrentUser()->FSid);
}

TEST_F(UserManagerTest, SignInRefusalsComeBackWithTheirKindAndMessage)
{
    TEnglishMessageTexts english; // the refusals are told in the interface's language
    TUserManager &m = MakeManager();
    const QString email = UniqueEmail("refuse");
    SeedUser(email, QStringLiteral("right-pw"));
    const QString abnormal = UniqueEmail("abnormal");
    SeedUser(abnormal, QStringLiteral("right-pw"));
    // Marks the account at the service and gives it the message that the refusal has to carry back
    // unchanged.
    ASSERT_EQ(zvtest::FetchJson(Service->Api("/test/seed/abnormal"),
                                Form({{"email", abnormal}, {"message", "Your account is frozen."}}))
                  .value("code")
                  .toInt(-1),
              0);
    // A wrong password and an unknown e-mail expect the same code and message, so the answer does
    // not tell whether an account exists.
    struct TCase {
        QString Email, Password;
        TLoginHttpCode Code;
        QString Message;
    } cases[] = {
        {email, QStringLiteral("wrong-pw"), LhcCode1001, QStringLiteral("Wrong e-mail or password.")},
        {UniqueEmail("nobody"), QStringLiteral("right-pw"), LhcCode1001, QStringLiteral("Wrong e-mail or password.")},
        {abnormal, QStringLiteral("right-pw"), LhcAbnormalAccount, QStringLiteral("Your account is frozen.")},
    };
    for (const TCase &c : cases) {
        TUserInfo user;
        const TOutcome outcome = SignIn(user, c.Email, c.Password);
        EXPECT_FALSE(outcome.Success) << c.Email.toStdString();
        EXPECT_EQ(outcome.Code, c.Code) << c.Email.toStdString();
        EXPECT_EQ(outcome.Message, c.Message);
        EXPECT_EQ(m.CurrentUser(), nullptr);
        // A refused sign-in must not put a token in force: either there is none, or it is not this
        // user's.
        EXPECT_TRUE(AccessToken().isEmpty() || AccessToken() != user.FSid);
    }
    // The e-mail is compared without regard to case.
    TUserInfo user;
    EXPECT_TRUE(SignIn(user, email.toUpper().replace(QStringLiteral("EXAMPLE.TEST"), QStringLiteral("example.test")),
                       QStringLiteral("right-pw"))
                    .Success);
}

TEST_F(UserManagerTest, NetworkFailureCountsAttemptsAndLogsNoToken)
{
    TUserManager &m = MakeManager();
    const QString email = UniqueEmail("net");
    SeedUser(email, QStringLiteral("right-pw"));
    TUserInfo signedIn;
    // A real sign-in comes first, so there is a token that the log lines can be searched for.
    ASSERT_TRUE(SignIn(signedIn, email, QStringLiteral("right-pw")).Success);
    const QString token = m.CurrentUser()->FSid;
    ASSERT_FALSE(token.isEmpty());

    QStringList logged;
    // Collects every line from here on, so what the failed sign-ins and the refresh log is all
    // checked at the end.
    SetHttpLogSink([&](const QString &ALine) { logged << ALine; });
    // Nothing listens on that port, so the requests fail as network errors and not as refusals.
    TURLHelper::UserURL.Init(QStringLiteral("http://127.0.0.1:%1/v3").arg(ClosedPort()));
    // One user object for the whole loop, because the count lives in it: it reads 1, 2 and 3 after
    // the three failures.
    TUserInfo user;
    for (int failures = 1; failures <= 3; ++failures) {
        const TOutcome outcome = SignIn(user, email, QStringLiteral("right-pw"));
        EXPECT_EQ(outcome.Code, LhcNetworkError);
        EXPECT_EQ(user.FRandCount, failures);
    }
    bool refreshed = false;
    QString message;
    // The flag only says that the refresh has ended. The message, which the failure callback alone
    // sets, says how.
    m.RefreshUserInfo([&] { refreshed = true; }, [&](const QString &AMessage) { message = AMessage, refreshed = true; });
    ASSERT_TRUE(zvtest::WaitFor([&] { return refreshed; }));
    EXPECT_FALSE(message.isEmpty());
    for (const QString &line : logged)
        EXPECT_FALSE(line.contains(token)) << line.toStdString();
}

TEST_F(UserManagerTest, ARestartSignsInOfflineAtOnceAndOnlineAfter)
{
    const QString email = UniqueEmail("restart");
    SeedUser(email, QStringLiteral("right-pw"), 3);
    {
        TUserManager &m = MakeManager();
        TUserInfo user;
        ASSERT_TRUE(SignIn(user, email, QStringLiteral("right-pw")).Success);
        // Ends the first run of the program; what the next manager knows of the user comes from
        // the profile on disk.
        Manager.reset();
        (void)m;
    }
    // With the token cleared, one found after Start can only have come from the stored profile.
    SetAccessToken(QString());
    // The false leaves the start to the test, so the handler is in place before Start runs.
    TUserManager &m = MakeManager(1, false);
    QList<TLoginStatus> changes;
    m.OnLoginStateChange = [&](TLoginStatus AStatus) { changes << AStatus; };
    m.Start();
    ASSERT_NE(m.CurrentUser(), nullptr);
    EXPECT_EQ(m.CurrentUser()->Email(), email);
    // Read straight after Start, before any events are processed: the user is already there from
    // the profile and the online sign-in is under way.
    EXPECT_EQ(m.CurrentUser()->FUserStatus, TUserLoginStatus::OnlineLoging);
    EXPECT_FALSE(AccessToken().isEmpty());
    ASSERT_TRUE(zvtest::WaitFor([&] { return m.CurrentUser()->FUserStatus == TUserLoginStatus::OnlineLogin; }));
    // The account was seeded with 3, so the online reply's value is in the user.
    EXPECT_EQ(m.CurrentUser()->FMedal, 3u);
    EXPECT_TRUE(m.CheckLogin(false));
    EXPECT_EQ(Display->LoginShown, 0);
    // At least two changes, offline and then online, and no sign-out in between.
    EXPECT_TRUE(changes.size() >= 2 && !changes.contains(TLoginStatus::LsLogout));
}

TEST_F(UserManagerTest, WithASecondInstanceTheStartStaysOffline)
{
    const QString email = UniqueEmail("second");
    SeedUser(email, QStringLiteral("right-pw"));
    {
        MakeManager();
        TUserInfo user;
        ASSERT_TRUE(SignIn(user, email, QStringLiteral("right-pw")).Success);
        Manager.reset();
    }
    // The argument is the number of running instances. With 2 the user comes from the profile as
    // before, but no online sign-in follows.
    TUserManager &m = MakeManager(2);
    ASSERT_NE(m.CurrentUser(), nullptr);
    // Gives a request time to start if one were to; afterwards the status is unchanged and no
    // request is open.
    QTest::qWait(300);
    EXPECT_EQ(m.CurrentUser()->FUserStatus, TUserLoginStatus::OfflineLogin);
    EXPECT_EQ(NetworkServiceGroup().Count(), 0);
}

TEST_F(UserManagerTest, AnEndedTokenSignsOutAfterTheReplyAndCancellingQuits)
{
    const QString email = UniqueEmail("ended");
    SeedUser(email, QStringLiteral("right-pw"));
    {
        MakeManager();
        TUserInfo user;
        ASSERT_TRUE(SignIn(user, email, QStringLiteral("right-pw")).Success);
        Manager.reset();
    }
    // The profile still holds the token, but the service no longer accepts it, so the next start
    // signs in offline and is then refused online.
    ASSERT_EQ(zvtest::FetchJson(Service->Api("/test/seed/revoke"), Form({{"email", email}})).value("code").toInt(-1), 0);
    TUserManager &m = MakeManager(1, false);
    int quits = 0;
    m.OnQuit = [&] { ++quits; };
    QElapsedTimer clock;
    qint64 signedOutAt = -1;
    // Keeps the time of the first sign-out only. A value below zero means that none has come yet.
    m.OnLoginStateChange = [&](TLoginStatus AStatus) {
        if (AStatus == TLoginStatus::LsLogout && signedOutAt < 0)
            signedOutAt = clock.elapsed();
    };
    qint64 failedAt = -1;
    bool signedInWhenRefused = false;
    Display->OnLogin = [&](TLoginDialogType) { return false; }; // the user closes the dialog
    clock.start();
    m.Start();
    // The condition also takes notes on each poll. The first time it sees the refused status it
    // records the time and whether the sign-out was still to come, and it ends the wait when the
    // program is asked to quit.
    ASSERT_TRUE(zvtest::WaitFor([&] {
        if (failedAt < 0 && m.CurrentUser() && m.CurrentUser()->FUserStatus == TUserLoginStatus::OfflineLoginError) {
            failedAt = clock.elapsed();
            signedInWhenRefused = signedOutAt < 0;
        }
        return quits > 0;
    }));
    EXPECT_EQ(m.CurrentUser(), nullptr);
    // The sign-out brings up the dialog once, and closing it ends the program once.
    EXPECT_EQ(Display->LoginShown, 1);
    EXPECT_EQ(quits, 1);
    // Still below zero if no poll caught the refused status; the order of events could not be
    // judged then.
    ASSERT_GE(failedAt, 0);
    // The sign-out waits its delay after the refusal: it had not come when the refusal was
    // seen. (Seen by polling, so the refusal's own time is only known to a poll's lateness.)
    EXPECT_TRUE(signedInWhenRefused);
    EXPECT_GT(signedOutAt, failedAt);
    EXPECT_TRUE(AccessToken().isEmpty());
}

TEST_F(UserManagerTest, ANetworkFailureAtStartKeepsTheOfflineSignIn)
{
    const QString email = UniqueEmail("offline");
    SeedUser(email, QStringLiteral("right-pw"));
    {
        MakeManager();
        TUserInfo user;
        ASSERT_TRUE(SignIn(user, email, QStringLiteral("right-pw")).Success);
        Manager.reset();
    }
    // Changed between the two managers: the first has to reach the service to store a token, the
    // second must not reach it.
    TURLHelper::UserURL.Init(QStringLiteral("http://127.0.0.1:%1/v3").arg(ClosedPort()));
    TUserManager &m = MakeManager();
    ASSERT_TRUE(zvtest::WaitFor([&] { return m.CurrentUser()->FUserStatus == TUserLoginStatus::OfflineLoginError; }));
    // A refused token leads to a sign-out after a delay. This wait gives one the time to come, and
    // none may, because a network failure says nothing against the token.
    QTest::qWait(250);
    ASSERT_NE(m.CurrentUser(), nullptr);
    EXPECT_EQ(m.CurrentUser()->FUserStatus, TUserLoginStatus::OfflineLoginError);
    EXPECT_EQ(Display->LoginShown, 0);
}

TEST_F(UserManagerTest, LogoutKeepsTheEmailFirstWithoutTokenAndASecondAccountGoesToTheFront)
{
    TUserManager &m = MakeManager();
    const QString first = UniqueEmail("first");
    const QString second = UniqueEmail("second");
    SeedUser(first, QStringLiteral("right-pw"));
    SeedUser(second, QStringLiteral("right-pw"));
    TUserInfo a;
    ASSERT_TRUE(SignIn(a, first, QStringLiteral("right-pw")).Success);
    int before = 0, after = 0;
    // The handler could refuse the logout through its argument; it leaves it alone here, so the
    // logout goes ahead.
    m.OnBeforeLogout = [&](bool &) { ++before; };
    m.OnAfterLogout = [&] { ++after; };
    m.Logout();
    EXPECT_EQ(m.CurrentUser(), nullptr);
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(AccessToken().isEmpty());
    ASSERT_FALSE(m.AllUsers().empty());
    EXPECT_EQ(m.AllUsers().front()->Email(), first);
    // The account stays in the list with its e-mail, but without a token there is nothing left to
    // sign in with offline.
    EXPECT_TRUE(m.AllUsers().front()->FSid.isEmpty());

    TUserInfo b;
    ASSERT_TRUE(SignIn(b, second, QStringLiteral("right-pw")).Success);
    // The manager goes first, so the order is checked in the file as it was left on disk.
    Manager.reset();
    TUserProfile profile(ProfileFile());
    profile.Open();
    ASSERT_EQ(profile.UserList().size(), 2u);
    // The latest account stands in front: after the first and then the second signed in, the list
    // reads second, first.
    EXPECT_EQ(profile.UserList()[0]->Email(), second);
    EXPECT_EQ(profile.UserList()[1]->Email(), first);
    // The account that logged out does not sign in offline at the next start.
    TUserManager &next = MakeManager();
    EXPECT_NE(next.CurrentUser(), nullptr); // the second one does
    // Now both accounts have logged out and neither has a token, so the third start finds nobody
    // to sign in.
    next.Logout();
    Manager.reset();
    TUserManager &third = MakeManager();
    EXPECT_EQ(third.CurrentUser(), nullptr);
}

TEST_F(UserManagerTest, ARefusedLogoutKeepsTheUser)
{
    TUserManager &m = MakeManager();
    const QString email = UniqueEmail("stay");
    SeedUser(email, QStringLiteral("right-pw"));
    TUserInfo a;
    ASSERT_TRUE(SignIn(a, email, QStringLiteral("right-pw")).Success);
    // Setting the argument to false refuses the logout, so user and token must both stay.
    m.OnBeforeLogout = [](bool &ACanLogout) { ACanLogout = false; };
    m.Logout();
    ASSERT_NE(m.CurrentUser(), nullptr);
    EXPECT_FALSE(AccessToken().isEmpty());
}

TEST_F(UserManagerTest, PasswordChangeIsCheckedByTheServiceAndEndsOtherSessions)
{
    TEnglishMessageTexts english; // the refusals are told in the interface's language
    TUserManager &m = MakeManager();
    const QString email = UniqueEmail("pw");
    SeedUser(email, QStringLiteral("old-pw1"));
    // Signing in twice to one account gives two sessions. The second becomes the manager's own,
    // and the first one's token is kept to see whether it ends.
    TUserInfo other;
    ASSERT_TRUE(SignIn(other, email, QStringLiteral("old-pw1")).Success);
    const QString otherToken = other.FSid;
    TUserInfo me;
    ASSERT_TRUE(SignIn(me, email, QStringLiteral("old-pw1")).Success);
    // Were the two tokens the same, the later checks could not tell one session from the other.
    ASSERT_NE(otherToken, m.CurrentUser()->FSid);

    // Returns the refusal's text, or an empty string for success, so both outcomes can be compared
    // in one line. A reply that never comes fails the expectation inside.
    const auto change = [&](const QString &AOld, const QString &ANew) {
        bool done = false;
        QString failure;
        m.ResetPassword(AOld, ANew, [&] { done = true; }, [&](const QString &AMessage) { failure = AMessage, done = true; });
        EXPECT_TRUE(zvtest::WaitFor([&] { return done; }));
        return failure;
    };
    // The refused attempt comes first and must change nothing, as the next one still uses the old
    // password.
    EXPECT_EQ(change(QStringLiteral("not-the-pw"), QStringLiteral("new-pw1")), QStringLiteral("The old password is wrong."));
    EXPECT_EQ(change(QStringLiteral("old-pw1"), QStringLiteral("new-pw1")), QString());
    // This session goes on; the other one has ended.
    EXPECT_EQ(zvtest::FetchJson(Service->Api("/user/userinfo?") + QString::fromLatin1(SignedForm({{"Token", AccessToken()}})))
                  .value("code")
                  .toInt(-1),
              0);
    EXPECT_EQ(zvtest::FetchJson(Service->Api("/user/userinfo?") + QString::fromLatin1(SignedForm({{"Token", otherToken}})))
                  .value("code")
                  .toInt(-1),
              401);
    TUserInfo again;
    // The old password is now refused like any wrong one, and only the new one signs in.
    EXPECT_EQ(SignIn(again, email, QStringLiteral("old-pw1")).Code, LhcCode1001);
    EXPECT_TRUE(SignIn(again, email, QStringLiteral("new-pw1")).Success);
}

TEST_F(UserManagerTest, TheAvatarIsDownloadedIntoTheUserFolder)
{
    TUserManager &m = MakeManager();
    const QString email = UniqueEmail("avatar");
    SeedUser(email, QStringLiteral("right-pw"));
    int changes = 0;
    // Set before the sign-in: the picture arrives by a download of its own after the sign-in has
    // been reported, and this handler tells when.
    m.OnAvatarChange = [&] { ++changes; };
    TUserInfo user;
    ASSERT_TRUE(SignIn(user, email, QStringLiteral("right-pw")).Success);
    ASSERT_TRUE(zvtest::WaitFor([&] { return changes > 0; }));
    ASSERT_NE(m.CurrentUser(), nullptr);
    EXPECT_TRUE(QFileInfo::exists(m.CurrentUser()->AvatarLocalPath()));
    // A user without a picture shows the default one, so a different bitmap proves that the
    // downloaded file was read.
    EXPECT_NE(m.CurrentUser()->AvatarBitmap(), TUserInfo::DefaultAvatar());
    // Taken away again, so the picture does not stay behind in the user folder.
    QFile::remove(m.CurrentUser()->AvatarLocalPath());
}

TEST_F(UserManagerTest, FirstStartWithoutAccountsShowsTheWelcomeView)
{
    TUserManager &m = MakeManager();
    EXPECT_EQ(m.CurrentUser(), nullptr);
    // With false the check only answers; with true it shows the welcome view when nobody is signed
    // in. The two calls must differ in nothing but the view.
    EXPECT_FALSE(m.CheckLogin(false));
    EXPECT_TRUE(Display->Welcomes.isEmpty());
    EXPECT_FALSE(m.CheckLogin(true));
    EXPECT_EQ(Display->Welcomes, QList<TWelcomeType>{TWelcomeType::WtWelcome});
    // From the welcome view the user signs in: the check holds afterwards.
    const QString email = UniqueEmail("welcome");
    SeedUser(email, QStringLiteral("right-pw"));
    TUserInfo user;
    // The calls nest: CheckLogin shows the welcome view, its handler calls Login, and that opens
    // the sign-in dialog, whose handler signs in. All of it happens before CheckLogin returns.
    Display->OnWelcome = [&](TWelcomeType) { m.Login(nullptr, nullptr); };
    Display->OnLogin = [&](TLoginDialogType) {
        SignIn(user, email, QStringLiteral("right-pw"));
        // The dialog reports false although the user has signed in, so the check has to go by the
        // signed-in user and not by the dialog's result.
        return false;
    };
    EXPECT_TRUE(m.CheckLogin(true));
    EXPECT_EQ(Display->LoginShown, 1);
}

TEST_F(UserManagerTest, RepliesReadIntoAUserAsTheServiceSendsThem)
{
    // Each case gives a reply and the user expected after reading it over the old values set in
    // the loop. In the second, no sid keeps the token "old", a malformed e-mail becomes empty, and
    // the missing avatar and medal become empty and 0.
    struct TCase {
        const char *Reply;
        // False when "user" is missing or not an object. The user must then be left wholly as it
        // was: the third case brings the sid "t2", yet "old" stays.
        bool Readable;
        QString Sid, Email, ID, Name, Avatar;
        quint32 Medal;
    } cases[] = {
        {R"({"sid":"t1","user":{"id":12,"email":"a@b.test","name":"A","avatar":"https://x.test/a.png","medal":2}})", true,
         "t1", "a@b.test", "12", "A", "https://x.test/a.png", 2},
        {R"({"user":{"id":"7","email":"not-an-email","name":"B"}})", true, "old", "", "7", "B", "", 0},
        {R"({"sid":"t2"})", false, "old", "keep@b.test", "1", "Old", "", 5},
        {R"({"user":5})", false, "old", "keep@b.test", "1", "Old", "", 5},
        // Numbers beyond any 64-bit integer keep their own text; fractions lose theirs.
        {R"({"sid":1e20,"user":{"id":-1e19,"name":12.75,"medal":[]}})", true, "1e+20", "", "-1e+19", "12", "", 0},
    };
    for (const TCase &c : cases) {
        TUserInfo user;
        // Every field gets a value no reply contains, so it shows whether reading replaced,
        // emptied or kept it.
        user.FSid = QStringLiteral("old");
        user.SetEmail(QStringLiteral("keep@b.test"));
        user.FID = QStringLiteral("1");
        user.FNickName = QStringLiteral("Old");
        user.FMedal = 5;
        const QJsonObject json = QJsonDocument::fromJson(c.Reply).object();
        EXPECT_EQ(TUserInfo::ParseWebSource(json, user), c.Readable) << c.Reply;
        EXPECT_EQ(user.FSid, c.Sid) << c.Reply;
        EXPECT_EQ(user.Email(), c.Email) << c.Reply;
        EXPECT_EQ(user.FID, c.ID) << c.Reply;
        EXPECT_EQ(user.FNickName, c.Name) << c.Reply;
        EXPECT_EQ(user.FAvatarURL, c.Avatar) << c.Reply;
        EXPECT_EQ(user.FMedal, c.Medal) << c.Reply;
        // Read twice, the same user.
        TUserInfo twice = user;
        TUserInfo::ParseWebSource(json, twice);
        EXPECT_EQ(twice.FSid, user.FSid);
        EXPECT_EQ(twice.FID, user.FID);
    }
}

TEST_F(UserManagerTest, TheRoutesRefuseBadTokensSignaturesAndOversizedForms)
{
    const QString email = UniqueEmail("routes");
    SeedUser(email, QStringLiteral("right-pw"));
    int status = 0;
    const QByteArray login = zvtest::FetchRaw(
        Service->Api("/user/login"), SignedForm({{"email", email}, {"password", "right-pw"}}), &status);
    // Signed in by a bare request without a manager, and the session is then ended, so this is a
    // real token that no longer holds.
    const QString token = QJsonDocument::fromJson(login).object().value("sid").toString();
    ASSERT_FALSE(token.isEmpty()) << login.toStdString();
    ASSERT_EQ(zvtest::FetchJson(Service->Api("/test/seed/revoke"), Form({{"email", email}})).value("code").toInt(-1), 0);
    const QString newEmail = UniqueEmail("never");
    // The codes expected are 400 for a missing or wrong signature, 401 for a token that is
    // missing, unknown or ended, 1002 for an e-mail already taken and 413 for a form that is too
    // large. The unsigned request with the ended token expects 400, so there the signature is
    // judged before the token.
    struct TCase {
        const char *Name;
        QString Url;
        QByteArray Post;
        int Code;
    } cases[] = {
        {"no token", Service->Api("/user/userinfo?") + SignedForm({{"nonceStr", "n1"}}), QByteArray(), 401},
        {"unknown token", Service->Api("/user/userinfo?") + SignedForm({{"Token", QString(64, 'a')}}), QByteArray(), 401},
        {"ended token", Service->Api("/user/userinfo?") + SignedForm({{"Token", token}}), QByteArray(), 401},
        {"unsigned info", Service->Api("/user/userinfo?Token=") + token, QByteArray(), 400},
        {"unsigned sign-in", Service->Api("/user/login"), Form({{"email", email}, {"password", "right-pw"}}), 400},
        {"bad signature", Service->Api("/user/register"),
         SignedForm({{"email", newEmail}, {"password", "right-pw"}}, "another secret"), 400},
        {"password change without token", Service->Api("/user/resetpassword"),
         Form({{"oldPassword", "right-pw"}, {"newPassword", "other-pw"}}), 401},
        {"taken e-mail", Service->Api("/user/register"), SignedForm({{"email", email.toUpper()}, {"password", "right-pw"}}),
         1002},
        {"oversized", Service->Api("/user/register"),
         SignedForm({{"email", newEmail}, {"password", "right-pw"}, {"team", QString(70000, 'x')}}), 413},
    };
    for (const TCase &c : cases) {
        const QByteArray body = zvtest::FetchRaw(c.Url, c.Post, &status);
        // A reply without a code reads as -1, which no case expects, so it cannot pass.
        EXPECT_EQ(QJsonDocument::fromJson(body).object().value("code").toInt(-1), c.Code) << c.Name;
        // Whatever the reason for the refusal, the reply must not hand out a session.
        EXPECT_FALSE(body.contains("\"sid\"")) << c.Name;
    }
    // Each fetch overwrites the status, so this is the last case's. The oversized form has to stay
    // at the end of the table.
    EXPECT_EQ(status, 413);
    // Nothing was stored by the refused registrations: the e-mail is still free.
    const QByteArray ok = zvtest::FetchRaw(Service->Api("/user/register"),
                                           SignedForm({{"email", newEmail}, {"password", "right-pw"}}), &status);
    EXPECT_EQ(QJsonDocument::fromJson(ok).object().value("code").toInt(-1), 0) << ok.toStdString();
}

namespace {

/** The profile file written by hand, as an older or damaged one may be. */
class TRawProfile : public TSecurityOptionBase
{
public:
    explicit TRawProfile(const QString &AFile) : FFile(AFile) {}
    // The path is the test's choice; reading, writing and enciphering remain the base class's own.
    QString GetFileName() const override { return FFile; }
    // An empty object: no users and no last user to begin with.
    QString GetDefault() const override { return QStringLiteral("{}"); }

private:
    QString FFile;
};

} // namespace

TEST_F(UserManagerTest, AHandMadeProfileReadsWithoutPasswordsAndSkipsWhatIsNotAUser)
{
    {
        // The scope ends this object before the profile under test opens the file it saved.
        TRawProfile raw(ProfileFile());
        raw.Open();
        // Text values are enciphered one by one inside a file that is enciphered as a whole, so a
        // profile made by hand has to do both.
        const auto enc = [&](const char *AText) { return raw.EncryptValue(QString::fromUtf8(AText)); };
        QJsonArray users;
        // An entry that still carries a password: it has to be read as a user with an e-mail and
        // token but without the password.
        users.append(QJsonObject{{"email", enc("a@x.test")}, {"password", enc("old-secret")}, {"sid", enc("t1")}});
        users.append(QJsonObject{{"email", enc("b@x.test")}, {"sid", enc("t2")}, {"rand", 3}, {"medal", 2}});
        users.append(QStringLiteral("not a user"));
        // Still an object, so it counts as a user, but neither its e-mail nor its token can be
        // read and both come out empty. The plain string before it is not an object and is
        // skipped.
        users.append(QJsonObject{{"email", enc("not-an-email")}, {"sid", QStringLiteral("zz-not-hex")}});
        raw.Data() = QJsonObject{{"lastUser", enc("b@x.test")}, {"users", users}};
        raw.Save();
    }
    TUserProfile profile(ProfileFile());
    profile.Open();
    // Four entries were written and three are users, so the malformed one moves up to index 2.
    ASSERT_EQ(profile.UserList().size(), 3u);
    EXPECT_EQ(profile.UserList()[0]->Email(), QStringLiteral("a@x.test"));
    EXPECT_TRUE(profile.UserList()[0]->FPassword.isEmpty());
    EXPECT_EQ(profile.UserList()[0]->FSid, QStringLiteral("t1"));
    EXPECT_EQ(profile.UserList()[1]->FRandCount, 3);
    EXPECT_EQ(profile.UserList()[1]->FMedal, 2u);
    EXPECT_TRUE(profile.UserList()[2]->Email().isEmpty());
    EXPECT_TRUE(profile.UserList()[2]->FSid.isEmpty());
    // The file names the last user by e-mail; it is found among the users although it is not the
    // first.
    ASSERT_NE(profile.LastUser(), nullptr);
    EXPECT_EQ(profile.LastUser()->Email(), QStringLiteral("b@x.test"));

    // Saved again, no password survives, and reading gives the same users.
    profile.Save();
    // Read through the raw class, because a TUserProfile drops passwords as it reads and would
    // hide one left in the file.
    TRawProfile reread(ProfileFile());
    reread.Open();
    for (const QJsonValue &u : reread.Data().value("users").toArray())
        EXPECT_EQ(u.toObject().value("password").toString(), QString());
    TUserProfile again(ProfileFile());
    again.Open();
    ASSERT_EQ(again.UserList().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(again.UserList()[i]->Email(), profile.UserList()[i]->Email());
        EXPECT_EQ(again.UserList()[i]->FSid, profile.UserList()[i]->FSid);
    }
    EXPECT_EQ(again.LastUser()->Email(), QStringLiteral("b@x.test"));
}

namespace {

/** The program's key derivation, counted for one profile object. */
class TCountingDeriver : public IFileKeyDeriver
{
public:
    // Counts the call and passes it on to the program's own derivation, so the key is the real one
    // and the files stay readable to profiles without this counter.
    bool Derive(const QString &APassword, const QByteArray &ASalt, TFileKey &AKey) const override
    {
        ++Count;
        return DefaultFileKeyDeriver().Derive(APassword, ASalt, AKey);
    }
    // Mutable because the interface declares Derive const.
    mutable int Count = 0;
};

// A file that cannot be opened reads as empty, the same as one without content.
QByteArray FileBytes(const QString &AFile)
{
    QFile file(AFile);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file is closed on return, so a profile opened next sees all the bytes. A failed ASSERT
// leaves only this function; the calling test goes on with the failure recorded.
void PutFileBytes(const QString &AFile, const QByteArray &ABytes)
{
    QFile file(AFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(ABytes);
}

} // namespace

TEST_F(UserManagerTest, AProfileDerivesItsKeyOnceAndStaysInTheCiphersFormat)
{
    TUserInfo user;
    user.SetEmail(QStringLiteral("once@x.test"));
    user.FSid = QStringLiteral("token-once");
    // Declared outside the inner scope, because the profile is given a pointer to it and must not
    // outlive it.
    TCountingDeriver first;
    {
        TUserProfile profile(ProfileFile());
        // Set before Open, which already needs the key.
        profile.SetKeyDeriver(&first);
        profile.Open(); // a new file: the defaults are written with a new salt
        profile.SetLastUser(&user);
        // Saved twice, so a derivation on every save would show in the count.
        profile.Save();
        profile.Save();
    }
    EXPECT_EQ(first.Count, 1) << "a new file derives its key once, whatever the saves";

    TCountingDeriver second;
    TUserProfile profile(ProfileFile());
    profile.SetKeyDeriver(&second);
    profile.Open();
    ASSERT_NE(profile.LastUser(), nullptr);
    EXPECT_EQ(profile.LastUser()->FSid, QStringLiteral("token-once"));
    // Taken after the opening and before the first save, to compare IV and salt with what the save
    // writes.
    const QByteArray opened = FileBytes(ProfileFile());
    profile.Save();
    // Opening again finds the same salt, so the key already derived still fits and the count stays
    // at 1.
    profile.Open();
    profile.Save();
    EXPECT_EQ(second.Count, 1) << "a file read derives its key from its salt once, and its saves reuse it";
    const QByteArray saved = FileBytes(ProfileFile());
    EXPECT_NE(saved, opened) << "each save draws a new IV";
    // The salt must stay as it was: the key is derived from it, and with a new salt the kept key
    // would no longer open the file.
    EXPECT_EQ(TDesUtil::FileSalt(saved), TDesUtil::FileSalt(opened));
    EXPECT_TRUE(profile.OpenError().isEmpty());

    // Both ways readable: the file as saved deciphers with the password alone,
    // and a file enciphered that way (a salt of its own) opens as a profile.
    QByteArray plain;
    ASSERT_TRUE(TDesUtil::DecryptStream(plain, saved, TSecurityKeys::Get().FilePassword));
    QByteArray older;
    // Enciphers the same content from the password alone, with a new salt, so the profile below
    // has to derive a key it has not used before.
    ASSERT_TRUE(TDesUtil::EntryptStream(plain, older, TSecurityKeys::Get().FilePassword));
    PutFileBytes(ProfileFile(), older);
    TUserProfile again(ProfileFile());
    again.Open();
    ASSERT_NE(again.LastUser(), nullptr);
    EXPECT_EQ(again.LastUser()->Email(), QStringLiteral("once@x.test"));
    EXPECT_EQ(again.LastUser()->FSid, QStringLiteral("token-once"));
}

TEST_F(UserManagerTest, ADamagedProfileIsReportedAndLeftAsItIs)
{
    // The error text is compared in English.
    TEnglishMessageTexts english;
    {
        TUserInfo user;
        user.SetEmail(QStringLiteral("kept@x.test"));
        user.FSid = QStringLiteral("token-kept");
        TUserProfile profile(ProfileFile());
        profile.Open();
        profile.SetLastUser(&user);
        profile.Save();
    }
    const QByteArray good = FileBytes(ProfileFile());
    QByteArray flipped = good;
    // Flips a single bit in the middle: the length stays right, and only a check of the content
    // can notice.
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x01);
    QByteArray badMac = good;
    // Changes the last byte, where the check itself is stored, while the content before it is
    // whole.
    badMac[badMac.size() - 1] = char(badMac[badMac.size() - 1] ^ 0x80);
    // Readable JSON that was never enciphered counts as damaged too, and so does an empty file: it
    // is not taken for a new profile.
    const struct {
        const char *Name;
        QByteArray Bytes;
    } cases[] = {
        {"truncated", good.left(good.size() - 7)},
        {"a byte changed", flipped},
        {"its check changed", badMac},
        {"plain text", QByteArrayLiteral("{\"lastUser\":\"\"}")},
        {"empty", QByteArray()},
    };
    for (const auto &c : cases) {
        PutFileBytes(ProfileFile(), c.Bytes);
        // A new profile for each case, so nothing read from an earlier file can hide the damage.
        TUserProfile profile(ProfileFile());
        profile.Open();
        EXPECT_TRUE(profile.UserList().empty()) << c.Name;
        EXPECT_EQ(profile.LastUser(), nullptr) << c.Name;
        EXPECT_TRUE(profile.OpenError().contains(QStringLiteral("cannot be read"))) << c.Name;
        EXPECT_TRUE(profile.OpenError().contains(ProfileFile() + QStringLiteral(".bad"))) << c.Name;
        EXPECT_EQ(FileBytes(ProfileFile()), c.Bytes) << c.Name << ": the file is left as it was";
        // The copy beside the file is the current case's, although an earlier round left one under
        // the same name, so each damaged file replaces the copy before it.
        EXPECT_EQ(FileBytes(ProfileFile() + QStringLiteral(".bad")), c.Bytes) << c.Name;
    }
    // The file read well again, the error is gone.
    PutFileBytes(ProfileFile(), good);
    TUserProfile profile(ProfileFile());
    profile.Open();
    EXPECT_TRUE(profile.OpenError().isEmpty());
    ASSERT_NE(profile.LastUser(), nullptr);
    EXPECT_EQ(profile.LastUser()->FSid, QStringLiteral("token-kept"));
}

TEST_F(UserManagerTest, ADamagedProfileIsToldAtTheStartInTheCurrentLanguage)
{
    const struct {
        const char *Language;
        const char *Words;
    } cases[] = {
        {"English", "cannot be read"},
        {"Chinese", "无法读取"},
        {"ChineseTraditional", "無法讀取"},
    };
    for (const auto &c : cases) {
        PutFileBytes(ProfileFile(), QByteArrayLiteral("not a profile"));
        // The language is in place before the manager starts, since the start forms the message,
        // and it holds for this round only.
        TScopedLanguage language(QString::fromLatin1(c.Language));
        ASSERT_TRUE(language.Loaded) << c.Language;
        // Takes the alerts in place of real boxes. It is new in each round, so exactly one text is
        // expected.
        zvtest::TScriptedAlerts alerts;
        MakeManager();
        ASSERT_EQ(alerts.Texts.size(), 1) << c.Language;
        EXPECT_TRUE(alerts.Texts[0].contains(QString::fromUtf8(c.Words))) << alerts.Texts[0].toStdString();
        EXPECT_TRUE(alerts.Texts[0].contains(ProfileFile() + QStringLiteral(".bad"))) << c.Language;
        // The manager goes before the next round writes another damaged file for a new one to
        // open.
        Manager.reset();
    }
    // A profile that reads tells nothing.
    zvtest::TScriptedAlerts alerts;
    MakeManager();
    EXPECT_TRUE(alerts.Texts.isEmpty());
}

TEST_F(UserManagerTest, TheAttemptCounterIsSentHalvedAndASuccessResetsIt)
{
    MakeManager();
    const QString email = UniqueEmail("rand");
    SeedUser(email, QStringLiteral("right-pw"));
    // Copies of the routes to the service and to a closed port, so the loop can switch between a
    // network failure and a real sign-in.
    const TURLHelper::TUserURL service = TURLHelper::UserURL;
    TURLHelper::TUserURL closed;
    closed.Init(QStringLiteral("http://127.0.0.1:%1/v3").arg(ClosedPort()));
    // The count divided by two and rounded down: failures 0, 1, 2, 3 and 4 send 0, 0, 1, 1 and 2.
    // After three failures, for example, 3 / 2 gives 1.
    const int expected[] = {0, 0, 1, 1, 2};
    for (int failures = 0; failures < 5; ++failures) {
        // A new user in each round starts counting from zero, so the count equals the failures of
        // this round.
        TUserInfo user;
        TURLHelper::UserURL = closed;
        for (int i = 0; i < failures; ++i)
            ASSERT_EQ(SignIn(user, email, QStringLiteral("right-pw")).Code, LhcNetworkError);
        TURLHelper::UserURL = service;
        ASSERT_TRUE(SignIn(user, email, QStringLiteral("right-pw")).Success);
        // The service tells what the last sign-in sent it, so the number is checked as it arrived
        // and not as the program holds it.
        const QJsonObject sent = zvtest::FetchJson(Service->Api(QStringLiteral("/test/seed/lastlogin")));
        EXPECT_EQ(sent.value("rand").toString(), QString::number(expected[failures])) << failures << " failures";
        EXPECT_EQ(user.FRandCount, 0);
        // Logged out, so each round begins with nobody signed in.
        Manager->Logout();
    }
}
