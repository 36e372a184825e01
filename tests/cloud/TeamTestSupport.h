#pragma once

// Team projects against the local service: signed-in accounts, projects seeded with
// members and revisions, and the service's stored state read back.

#include "CloudTestSupport.h"

#include <LogTail.h>
#include <cloud/team/UTeamRecords.h>
#include <cloud/team/UTeamSync.h>
#include <foundation/UMessageTable.h>

#include <ContainerEntries.h>

#include <QJsonArray>
#include <QJsonDocument>

namespace cloudtest {

/** One account of a test: its e-mail, its session token and its ID. */
struct TTeamAccount {
    QString Email;
    QString Token;
    qint64 ID = 0;
};

/** A revision as the seeding fixture takes it. */
struct TSeedRevision {
    QString Author;
    QString AddTime;
    QString Message;
    QByteArray Content;
};

class TeamServiceTest : public AccountServiceTest
{
protected:
    void SetUp() override
    {
        AccountServiceTest::SetUp();
        TURLHelper::ApiBase = Service->ApiBase();
    }

    /** A new account, signed in on the service (the client's token is not changed). */
    static TTeamAccount NewAccount(const char *APrefix)
    {
        TTeamAccount account;
        account.Email = UniqueEmail(APrefix);
        SeedUser(account.Email, QStringLiteral("secret-pw"));
        const QJsonObject reply = zvtest::FetchJson(Service->Api(QStringLiteral("/user/login")),
                                                    SignedForm({{"email", account.Email}, {"password", "secret-pw"}}));
        account.Token = reply.value(QStringLiteral("sid")).toString();
        account.ID = reply.value(QStringLiteral("user")).toObject().value(QStringLiteral("id")).toInteger();
        EXPECT_FALSE(account.Token.isEmpty());
        return account;
    }

    /** The client speaks as this account from now on (put back after the test). */
    static void Use(const TTeamAccount &AAccount) { SetAccessToken(AAccount.Token); }

    /** A team project of AOwner with the members and revisions (oldest first); its ID. */
    static QString SeedProject(const TTeamAccount &AOwner, const QString &ATitle,
                               const QList<TTeamAccount> &AMembers = {}, const QList<TSeedRevision> &ARevisions = {},
                               const QList<QPair<QString, QString>> &AExtra = {})
    {
        QStringList emails;
        for (const TTeamAccount &m : AMembers)
            emails << m.Email;
        QJsonArray revisions;
        for (const TSeedRevision &r : ARevisions)
            revisions.append(QJsonObject{{"Author", r.Author},
                                         {"AddTime", r.AddTime},
                                         {"Message", r.Message},
                                         {"ContentBase64", QString::fromLatin1(r.Content.toBase64())}});
        QList<QPair<QString, QString>> fields{
            {"title", ATitle},
            {"owner", AOwner.Email},
            {"members", emails.join(',')},
            {"revisions", QString::fromUtf8(QJsonDocument(revisions).toJson(QJsonDocument::Compact))}};
        fields << AExtra;
        const QJsonObject reply = zvtest::FetchJson(Service->Api(QStringLiteral("/test/seed/teamproject")), Form(fields));
        const QString id = reply.value("payload").toObject().value("ID").toString();
        EXPECT_FALSE(id.isEmpty()) << QJsonDocument(reply).toJson().toStdString();
        return id;
    }

    /** What the service holds of a project: "options", "password", "published", "members". */
    static QJsonObject StoredProject(const QString &AID)
    {
        return zvtest::FetchJson(Service->Api(QStringLiteral("/test/team/project?ID=") + AID));
    }

    /** A page lock held in the project by the account. */
    static void SeedLock(const QString &AID, const QString &APage, const TTeamAccount &AHolder)
    {
        EXPECT_EQ(zvtest::FetchJson(Service->Api(QStringLiteral("/test/seed/teamlock")),
                                    Form({{"ID", AID}, {"pageID", APage}, {"userID", QString::number(AHolder.ID)},
                                          {"name", AHolder.Email}}))
                      .value("code")
                      .toInt(-1),
                  0);
    }

    /** The pages locked in the project, by holder ID. */
    static QMultiMap<qint64, QString> Locks(const QString &AID, const TTeamAccount &AMember)
    {
        const QJsonObject reply = zvtest::FetchJson(
            Service->Api(QStringLiteral("/coprojectlock/getlocks?id=%1&Token=%2").arg(AID, AMember.Token)));
        QMultiMap<qint64, QString> locks;
        for (const QJsonValue &v : reply.value("locks").toArray())
            locks.insert(v.toObject().value("userID").toInteger(), v.toObject().value("pageID").toString());
        return locks;
    }

    /** The API base as a canned reply of the service (the request's own path rides in a
     *  spare parameter); put back by the fixture. */
    static void ReplyWith(const QByteArray &ABody)
    {
        TURLHelper::ApiBase = Service->Api(QStringLiteral("/test/text")) + QStringLiteral("?body=")
                              + QString::fromLatin1(QUrl::toPercentEncoding(QString::fromUtf8(ABody)))
                              + QStringLiteral("&to=");
    }
};

/** A small revision as the service keeps one: an index of one page "p1" titled "Home",
 *  last changed in revision AChangedIn, of a project at revision ANumber, and the page's
 *  entry holding AText. */
inline QByteArray RevisionContainer(const QByteArray &AText, int AChangedIn, int ANumber)
{
    const QByteArray index =
        QStringLiteral("<project name=\"Demo\" ID=\"P\"><pages><page name=\"Home\" ID=\"p1\" isfolder=\"False\" "
                       "syncversion=\"%1\" ismodified=\"False\" isdeleted=\"False\" lasteditor=\"0\" author=\"0\"/>"
                       "</pages><masters/><enterprise syncid=\"\" syncversion=\"%2\" ismodified=\"False\"/></project>")
            .arg(AChangedIn)
            .arg(ANumber)
            .toUtf8();
    return zvtest::ZipOf({{QStringLiteral("Main.zvk"), index}, {QStringLiteral("ZBX/p1.zbx"), AText}});
}

/** An entry of a container; empty when it holds none or is no container. */
inline QByteArray ContainerEntry(const QByteArray &AContainer, const QString &AName)
{
    return zvtest::EntriesOf(AContainer).value(AName);
}

/** The outcome of one request: which procedure ran and with what text. */
struct TRequestOutcome {
    bool Done = false;
    bool Failed = false;
    QString Message;
    Enterprise::TStrProc Fail()
    {
        return [this](const QString &AMessage) {
            Done = Failed = true;
            Message = AMessage;
        };
    }
    bool Wait() { return zvtest::WaitFor([this] { return Done; }); }
};

} // namespace cloudtest
