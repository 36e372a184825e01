#pragma once

#include <ScriptedAlerts.h>
#include <ServiceTestSupport.h>
#include <cloud/accounts/UUserManager.h>
#include <foundation/HalvikHttpUtils.h>
#include <foundation/UHttpUtilsEx.h>
#include <foundation/UURLHelper.h>

#include <QCoreApplication>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace cloudtest {

/** A form signed as the client signs one, with the test secret unless told otherwise. */
inline QByteArray SignedForm(const QList<QPair<QString, QString>> &AFields, const QByteArray &ASecret = TestSecret())
{
    return zvtest::SignedForm(AFields, ASecret);
}

inline QByteArray Form(const QList<QPair<QString, QString>> &AFields)
{
    QUrlQuery q;
    for (const auto &f : AFields)
        q.addQueryItem(f.first, QString::fromLatin1(QUrl::toPercentEncoding(f.second)));
    return q.toString(QUrl::FullyEncoded).toUtf8();
}

/** A port of 127.0.0.1 that refuses every connection while the suite runs: bound and never
 *  listened on, so no program running beside the tests can take it (a listener's port
 *  closed at once could be taken before the test connects). */
inline quint16 ClosedPort()
{
    static const zvtest::RefusingPort refusing;
    return refusing.port();
}

/** The account screens as a test scripts them: each call is counted and runs the
 *  test's action in place of a modal dialog. */
class TScriptedDisplay : public IUserDisplay
{
public:
    void ShowUserInfo(const std::function<void(QObject *)> &ABeforeProc, const std::function<void()> &ABackProc) override
    {
        ++UserInfoShown;
        if (ABeforeProc)
            ABeforeProc(nullptr);
        if (OnUserInfo)
            OnUserInfo();
        if (ABackProc)
            ABackProc();
    }
    void ShowWelcome(TWelcomeType AType, const std::function<void()> &ABackProc) override
    {
        Welcomes.append(AType);
        if (OnWelcome)
            OnWelcome(AType);
        if (ABackProc)
            ABackProc();
    }
    void ShowLogin(TLoginCallFrom ACallFrom, TLoginDialogType AType, const std::function<void(bool)> &ABackProc,
                   bool) override
    {
        ++LoginShown;
        LastCallFrom = ACallFrom;
        LastLoginType = AType;
        bool registered = false;
        if (OnLogin)
            registered = OnLogin(AType);
        if (ABackProc)
            ABackProc(registered);
    }

    int UserInfoShown = 0;
    int LoginShown = 0;
    QList<TWelcomeType> Welcomes;
    TLoginCallFrom LastCallFrom = TLoginCallFrom::CfSingleRegist;
    TLoginDialogType LastLoginType = TLoginDialogType::stLogin;
    std::function<void()> OnUserInfo;
    std::function<void(TWelcomeType)> OnWelcome;
    /** Returns whether a new account was registered. */
    std::function<bool(TLoginDialogType)> OnLogin;
};

/**
 * One local service for the suite; each test gets the client pointed at it with the
 * test secret, and the token, addresses and request settings put back afterwards.
 */
class AccountServiceTest : public LocalServiceSuite
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Service && Service->IsRunning());
        FSavedToken = AccessToken();
        FSavedUserURL = TURLHelper::UserURL;
        FSavedApiBase = TURLHelper::ApiBase;
        HttpRequestSetting().SetSigningSecret(TestSecret());
        TURLHelper::UserURL.Init(Service->ApiBase());
        ASSERT_TRUE(FProfileDir.isValid());
    }
    void TearDown() override
    {
        Manager.reset();
        SettleRequests();
        SetHttpLogSink(nullptr);
        SetAccessToken(FSavedToken);
        TURLHelper::UserURL = FSavedUserURL;
        TURLHelper::ApiBase = FSavedApiBase;
    }

    QString ProfileFile() const { return FProfileDir.filePath(QStringLiteral("Zorvane.dat")); }

    /** A manager over this test's profile; AInstances is what it sees of other instances. */
    TUserManager &MakeManager(int AInstances = 1, bool AStart = true)
    {
        Manager = std::make_unique<TUserManager>(
            [this](TUserManager &) {
                auto display = std::make_unique<TScriptedDisplay>();
                Display = display.get();
                return display;
            },
            ProfileFile());
        Manager->ProcessCount = [AInstances] { return AInstances; };
        if (AStart)
            Manager->Start();
        return *Manager;
    }

    static QString UniqueEmail(const char *APrefix)
    {
        static int counter = 0;
        return QStringLiteral("%1%2@example.test").arg(QLatin1String(APrefix)).arg(++counter);
    }

    static void SeedUser(const QString &AEmail, const QString &APassword, int AMedal = 0)
    {
        const QJsonObject r = zvtest::FetchJson(Service->Api(QStringLiteral("/test/seed/user")),
                                                Form({{"email", AEmail}, {"password", APassword},
                                                      {"name", AEmail.section('@', 0, 0)},
                                                      {"medal", QString::number(AMedal)}}));
        ASSERT_EQ(r.value("code").toInt(-1), 0);
    }

    /** Signs in through the manager's request; the outcome's kind and message. */
    struct TOutcome {
        bool Done = false;
        bool Success = false;
        QString Message;
        TLoginHttpCode Code = LhcSuccess;
    };
    TOutcome SignIn(TUserInfo &AUser, const QString &AEmail, const QString &APassword)
    {
        AUser.SetEmail(AEmail);
        AUser.FPassword = APassword;
        TOutcome outcome;
        Manager->LoginRequest(
            nullptr, &AUser,
            [&](const QString &AMessage, TLoginHttpCode ACode) {
                outcome = {true, false, AMessage, ACode};
            },
            [&](const TUserInfo &) { outcome.Done = outcome.Success = true; });
        EXPECT_TRUE(zvtest::WaitFor([&] { return outcome.Done; }));
        return outcome;
    }

    std::unique_ptr<TUserManager> Manager;
    TScriptedDisplay *Display = nullptr;
    zvtest::TScriptedAlerts Boxes;

private:
    TSavedRequestSetting FSavedSetting;
    QTemporaryDir FProfileDir;
    QString FSavedToken;
    TURLHelper::TUserURL FSavedUserURL;
    QString FSavedApiBase;
};

} // namespace cloudtest
