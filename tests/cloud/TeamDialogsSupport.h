#pragma once

// What the team dialog tests share: a local service with its fixtures, the program
// pointed at it, accounts of the test's own with their sessions, seeded team
// projects and contacts, read-backs of what the service stored, toasts, and a
// script for a modal dialog. Everything set for the program goes back afterwards.

#include <EnglishMessageTexts.h>
#include <ScriptedAlerts.h>
#include <TestSupport.h>
#include <ZvLocalService.h>
#include <controls/UPromptWindows.h>
#include <document/UZorvAccountAccess.h>
#include <foundation/HalvikHttpUtils.h>
#include <foundation/UHttpUtilsEx.h>
#include <foundation/UURLHelper.h>

#include <QApplication>
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcessEnvironment>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include "ZvLocalService.h"

namespace teamtest {

struct TAccount {
    QString Email;
    QString Name;
    QString Token;
    qint64 ID = 0;
};

struct TTeamProject {
    QString ID;
};

struct TReviewNotice {
    QString ProjectID;
    QString Emails;
    QString Content;
};

/** The program's signed-in user as the test says. */
class TTestAccountAccess : public IZorvAccountAccess
{
public:
    TZorvAccountUser CurrentUser() const override { return User; }
    TZorvAccountUser User;
};

/** Sends a form to the service, as AToken's session when one is given, and tells its
 *  reply (test set-up and read-back only). */
inline QJsonObject Call(const zvtest::TLocalService &AService, const QString &APath,
                        const QList<QPair<QString, QString>> &AFields, bool APost = true,
                        const QString &AToken = QString())
{
    QUrlQuery form;
    for (const auto &f : AFields)
        form.addQueryItem(f.first, QString::fromLatin1(QUrl::toPercentEncoding(f.second)));
    const QByteArray body = form.toString(QUrl::FullyEncoded).toUtf8();
    QString url = AService.Api(APath);
    QStringList query;
    if (!AToken.isEmpty())
        query << QStringLiteral("Token=") + QString::fromLatin1(QUrl::toPercentEncoding(AToken));
    if (!APost && !body.isEmpty())
        query << QString::fromUtf8(body);
    if (!query.isEmpty())
        url += QLatin1Char('?') + query.join(QLatin1Char('&'));
    return APost ? zvtest::FetchJson(url, body) : zvtest::FetchJson(url);
}

/** The signing secret of these tests' service and client; a test value. */
inline QByteArray TeamTestSecret()
{
    return QByteArrayLiteral("team-dialogs-secret-0123456789abcdef");
}

inline QProcessEnvironment SecretEnvironment()
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("ZORVANE_SIGN_SECRET"), QString::fromLatin1(TeamTestSecret()));
    return env;
}

/**
 * One local service for a test, the program's addresses, token and account pointed at
 * it, and four fresh accounts (Owner, Ann, Bob, Cid) with their sessions.
 */
class TTeamWorld
{
public:
    TTeamWorld() : Service(SecretEnvironment())
    {
        FOldToken = AccessToken();
        FOldApi = TURLHelper::ApiBase;
        RegisterAccountAccess(&Me);
    }
    ~TTeamWorld()
    {
        // Requests of the test end before the service goes.
        EXPECT_TRUE(zvtest::WaitFor([] { return NetworkServiceGroup().Count() == 0; }));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        RegisterAccountAccess(nullptr);
        SetAccessToken(FOldToken);
        TURLHelper::SetSites(TURLHelper::DefaultSites(), TURLHelper::DefaultSites());
        TURLHelper::ApiBase = FOldApi;
    }
    TTeamWorld(const TTeamWorld &) = delete;
    TTeamWorld &operator=(const TTeamWorld &) = delete;

    bool Start()
    {
        if (!Service.Start())
            return false;
        TServiceSites sites = TURLHelper::DefaultSites();
        sites.ApiBase = Service.ApiBase();
        TURLHelper::SetSites(sites, sites);
        Owner = MakeAccount(QStringLiteral("Olga"));
        Ann = MakeAccount(QStringLiteral("Ann"));
        Bob = MakeAccount(QStringLiteral("Bob"));
        Cid = MakeAccount(QStringLiteral("Cid"));
        return !Owner.Token.isEmpty() && !Cid.Token.isEmpty();
    }
    QString Error() const { return Service.Error(); }

    /** An account of the service with a session of its own. */
    TAccount MakeAccount(const QString &AName)
    {
        static int counter = 0;
        TAccount a;
        a.Name = AName;
        a.Email = QStringLiteral("%1%2@example.test").arg(AName.toLower()).arg(++counter);
        const QString password = QStringLiteral("secret-pw");
        if (Call(Service, QStringLiteral("/test/seed/user"), {{"email", a.Email}, {"password", password}, {"name", AName}})
                .value(QStringLiteral("code"))
                .toInt(-1) != 0)
            return a;
        const QJsonObject reply = zvtest::FetchJson(Service.Api(QStringLiteral("/user/login")),
                                                    zvtest::SignedForm({{"email", a.Email}, {"password", password}},
                                                                       TeamTestSecret()));
        a.Token = reply.value(QStringLiteral("sid")).toString();
        a.ID = reply.value(QStringLiteral("user")).toObject().value(QStringLiteral("id")).toInteger();
        return a;
    }

    /** The program signed in as the account: its token and its user. */
    void SignInAs(const TAccount &AAccount)
    {
        SetAccessToken(AAccount.Token);
        Me.User.ID = QString::number(AAccount.ID);
        Me.User.Email = AAccount.Email;
        Me.User.NickName = AAccount.Name;
    }

    /** A team project of AOwner with these members, published or not, with ARevisions
     *  revisions ("revision 1" the oldest), each holding the given bytes; AID names it
     *  when a container made beforehand carries its sync ID. */
    TTeamProject SeedProject(const QString &ATitle, const TAccount &AOwner, const QList<TAccount> &AMembers,
                             bool APublished = false, const QList<QByteArray> &ARevisions = {},
                             const QString &AID = {})
    {
        QStringList members;
        for (const TAccount &m : AMembers)
            members << m.Email;
        QJsonArray revisions;
        for (int i = 0; i < ARevisions.size(); ++i)
            revisions.append(QJsonObject{{"Author", AOwner.Name},
                                         {"AddTime", QStringLiteral("2026-03-0%1T10:00:00Z").arg(i + 1)},
                                         {"Message", QStringLiteral("revision %1").arg(i + 1)},
                                         {"ContentBase64", QString::fromLatin1(ARevisions[i].toBase64())}});
        const QJsonObject r = Call(Service, QStringLiteral("/test/seed/teamproject"),
                                   {{"title", ATitle},
                                    {"owner", AOwner.Email},
                                    {"members", members.join(QLatin1Char(','))},
                                    {"published", APublished ? QStringLiteral("1") : QStringLiteral("0")},
                                    {"revisions", QString::fromUtf8(QJsonDocument(revisions).toJson(QJsonDocument::Compact))},
                                    {"ID", AID}});
        EXPECT_EQ(r.value(QStringLiteral("code")).toInt(-1), 0) << r.value(QStringLiteral("message")).toString().toStdString();
        return TTeamProject{r.value(QStringLiteral("payload")).toObject().value(QStringLiteral("ID")).toString()};
    }

    /** Adds a member the way the program does, which makes it a recent contact of AOwner. */
    void AddContributor(const QString &AProjectID, const TAccount &AOwner, const QString &AEmail)
    {
        const QJsonObject r = Call(Service, QStringLiteral("/coprojectsync/addcontributor"),
                                   {{"id", AProjectID}, {"email", AEmail}}, true, AOwner.Token);
        EXPECT_EQ(r.value(QStringLiteral("code")).toInt(-1), 0) << r.value(QStringLiteral("message")).toString().toStdString();
    }

    /** A page lock AHolder holds in the project, at the service. */
    void SeedLock(const QString &AProjectID, const QString &APage, const TAccount &AHolder)
    {
        const QJsonObject r = Call(Service, QStringLiteral("/test/seed/teamlock"),
                                   {{"ID", AProjectID}, {"pageID", APage}, {"userID", QString::number(AHolder.ID)},
                                    {"name", AHolder.Name}});
        EXPECT_EQ(r.value(QStringLiteral("code")).toInt(-1), 0);
    }

    /** The project's members as the service lists them to AAs. */
    QStringList MemberEmails(const QString &AProjectID, const TAccount &AAs)
    {
        const QJsonObject r = Call(Service, QStringLiteral("/coprojectsync/contributors"),
                                   {{"id", AProjectID}}, false, AAs.Token);
        QStringList emails;
        for (const QJsonValue &v : r.value(QStringLiteral("payload")).toArray())
            emails << v.toObject().value(QStringLiteral("email")).toString();
        return emails;
    }

    /** The share password the service keeps for the project. */
    QString StoredPassword(const QString &AProjectID)
    {
        return Call(Service, QStringLiteral("/test/team/project"), {{"ID", AProjectID}}, false)
            .value(QStringLiteral("password"))
            .toString();
    }

    QList<TReviewNotice> ReviewNotices()
    {
        const QJsonObject r = Call(Service, QStringLiteral("/test/review/notices"), {}, false);
        QList<TReviewNotice> notices;
        for (const QJsonValue &v : r.value(QStringLiteral("payload")).toArray()) {
            const QJsonObject o = v.toObject();
            notices << TReviewNotice{o.value(QStringLiteral("id")).toString(), o.value(QStringLiteral("emails")).toString(),
                                     o.value(QStringLiteral("content")).toString()};
        }
        return notices;
    }

    zvtest::TLocalService Service;
    TTestAccountAccess Me;
    TAccount Owner, Ann, Bob, Cid;

private:
    QString FOldToken;
    QString FOldApi;
};

/** The texts of the toasts showing now. */
inline QStringList ToastTexts()
{
    QStringList texts;
    for (QWidget *w : QApplication::allWidgets())
        if (auto *t = qobject_cast<TToast *>(w))
            texts << t->Label()->text();
    return texts;
}

inline void ClearToasts()
{
    // Collected first: a toast takes its label with it.
    QList<QPointer<TToast>> toasts;
    for (QWidget *w : QApplication::allWidgets())
        if (auto *t = qobject_cast<TToast *>(w))
            toasts << t;
    for (const QPointer<TToast> &t : toasts)
        delete t.data();
}

/** Runs AScript once on the first dialog of type T that shows modally from now on (it
 *  must end the dialog); gives up after 20 s. */
template <class T>
void ScriptModal(std::function<void(T &)> AScript)
{
    auto *timer = new QTimer(qApp);
    timer->setInterval(20);
    auto started = std::make_shared<qint64>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, AScript, started] {
        *started += 20;
        auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) {
            if (*started > 20000)
                timer->deleteLater();
            return;
        }
        timer->stop();
        timer->deleteLater();
        AScript(*dialog);
    });
    timer->start();
}

/** A test of the team dialogs over a world of its own. */
class TeamDialogsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        World = std::make_unique<TTeamWorld>();
        ASSERT_TRUE(World->Start()) << World->Error().toStdString();
        Owner = World->Owner;
        Ann = World->Ann;
        Bob = World->Bob;
        Cid = World->Cid;
    }
    void TearDown() override
    {
        TPromptMessage::Hide();
        ClearToasts();
        World.reset();
    }

    TTeamProject SeedProject(const QString &ATitle, const TAccount &AOwner, const QList<TAccount> &AMembers,
                             bool APublished = false)
    {
        return World->SeedProject(ATitle, AOwner, AMembers, APublished);
    }
    void SignInAs(const TAccount &AAccount) { World->SignInAs(AAccount); }
    QStringList MemberEmails(const QString &AID, const TAccount &AAs) { return World->MemberEmails(AID, AAs); }
    QString StoredPassword(const QString &AID) { return World->StoredPassword(AID); }
    QList<TReviewNotice> ReviewNotices() { return World->ReviewNotices(); }

    TEnglishMessageTexts Texts;
    std::unique_ptr<TTeamWorld> World;
    TAccount Owner, Ann, Bob, Cid;
    zvtest::TScriptedAlerts Boxes;
};

} // namespace teamtest
