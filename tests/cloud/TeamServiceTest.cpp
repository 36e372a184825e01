/*
 * Sends requests to a local service to check who may use the team project routes and which
 * addresses lead to content. The suite setup makes an owner, a member and a stranger, plus one
 * seeded project, and the tests share them as static members. The refusal test walks a table of
 * routes, turns each reply into one number with Code and compares State before and after, so the
 * shared project must stay as it was seeded. The download test only reads that project, while the
 * publishing test seeds its own because it changes what it works on.
 */
#include "TeamTestSupport.h"

#include <gtest/gtest.h>

using namespace cloudtest;

namespace {

class TeamService : public TeamServiceTest
{
public:
    static void SetUpTestSuite()
    {
        TeamServiceTest::SetUpTestSuite();
        Owner = NewAccount("svcowner");
        Member = NewAccount("svcmember");
        Stranger = NewAccount("svcstranger");
        // The password and the published mark are set from the start, so a setpassword or
        // unpublish that got through would alter the stored project and show up in State.
        Project = SeedProject(Owner, "Guarded", {Member}, {{"ann", "2026-01-01T00:00:00Z", "one", "content"}},
                              {{"password", "kept"}, {"published", "1"}});
        // Gives State a lock to report; with an empty lock list, a route that wrongly freed locks
        // would look the same as one that did nothing.
        SeedLock(Project, "p1", Owner);
    }

protected:
    /** The service's code for a request as ATokenOf sends it. */
    static int Code(const char *APath, bool APost, const QString &AToken, const QByteArray &AForm)
    {
        // The token is joined to whatever the path already has: "/coproject/list" gets "?Token=",
        // while a path with "?ID=" in it gets "&Token=".
        QString url = Service->Api(QString::fromLatin1(APath));
        url += (url.contains('?') ? "&" : "?") + QStringLiteral("Token=") + AToken;
        int status = 0;
        const QByteArray body = zvtest::FetchRaw(url, APost ? AForm : QByteArray(), &status);
        const QJsonObject reply = QJsonDocument::fromJson(body).object();
        // A reply without a "code" gives the negated HTTP status, so a bare 404 counts as -404 and
        // cannot pass for a 404 written by the service in its JSON. A body that is no JSON object
        // takes this way too.
        return reply.contains("code") ? reply.value("code").toInt() : -status;
    }

    /** Everything the routes could change, to see that a refusal changed nothing. */
    static QString State()
    {
        const QJsonObject stored = StoredProject(Project);
        QStringList locks;
        const QMultiMap<qint64, QString> held = Locks(Project, Owner);
        for (auto it = held.cbegin(); it != held.cend(); ++it)
            locks << QString::number(it.key()) + ":" + it.value();
        const QJsonArray notices = zvtest::FetchJson(Service->Api("/test/review/notices")).value("payload").toArray();
        // Notices enter by number alone; a changed text in an existing notice would not be seen.
        return QString::fromUtf8(QJsonDocument(stored).toJson(QJsonDocument::Compact)) + "|" + locks.join(',') + "|"
               + QString::number(notices.size());
    }

    static inline TTeamAccount Owner, Member, Stranger;
    static inline QString Project;
};

} // namespace

TEST_F(TeamService, RoutesRefuseBadTokensStrangersNonOwnersAndOversizedFormsStoringNothing)
{
    const QString id = Project;
    const QString stranger = Stranger.Email;
    const struct {
        const char *Path;
        bool Post;
        // Marks routes that also refuse an ordinary member, with 403, where a stranger gets 404.
        bool OwnerOnly;
        QByteArray Form;
    } routes[] = {
        {"/coproject/list", false, false, {}},
        {"/user/contacts", false, false, {}},
        {"/coprojectsync/download?ID=", false, false, {}},
        {"/coprojectsync/revisions?ID=", false, false, {}},
        {"/coprojectsync/contributors?id=", false, false, {}},
        {"/coprojectsync/addcontributor", true, true, Form({{"id", id}, {"email", stranger}})},
        {"/coprojectsync/removecontributor", true, true, Form({{"id", id}, {"email", Member.Email}})},
        {"/coprojectsync/publish", true, false, Form({{"id", id}})},
        {"/coprojectsync/unpublish", true, false, Form({{"id", id}})},
        {"/coprojectsync/setpassword", true, false, Form({{"id", id}, {"password", "changed"}})},
        {"/coprojectsync/config", true, false, Form({{"ID", id}, {"config", R"({"logo":"x"})"}})},
        {"/coprojectsync/remove", true, true, Form({{"id", id}})},
        {"/coprojectlock/freeall", true, false, Form({{"id", id}})},
        {"/project/reviewnotify", true, false, Form({{"id", id}, {"content", "c"}, {"emails", "a@example.test"}})},
    };
    // Taken once for the whole table, so each row also relies on the earlier rows having changed
    // nothing.
    const QString before = State();
    for (const auto &r : routes) {
        SCOPED_TRACE(r.Path);
        // A path ending in '=' takes the project's ID here; the POST routes carry it in their
        // form.
        const QByteArray path = QByteArray(r.Path) + (QByteArray(r.Path).endsWith('=') ? id.toLatin1() : QByteArray());
        const bool perProject = !QByteArray(r.Path).startsWith("/coproject/list") && !QByteArray(r.Path).startsWith("/user/");
        EXPECT_EQ(Code(path, r.Post, "", r.Form), 401);
        EXPECT_EQ(Code(path, r.Post, "not-a-session", r.Form), 401);
        if (perProject)
            EXPECT_EQ(Code(path, r.Post, Stranger.Token, r.Form), 404);
        if (r.OwnerOnly)
            EXPECT_EQ(Code(path, r.Post, Member.Token, r.Form), 403);
        if (r.Post) {
            // The padding alone is 65536 bytes. The owner's token is used so that size is the one
            // reason left for a refusal.
            QByteArray big = r.Form + "&pad=" + QByteArray(64 * 1024, 'x');
            EXPECT_EQ(Code(path, true, Owner.Token, big), 413);
        }
        EXPECT_EQ(State(), before);
    }
}

TEST_F(TeamService, DownloadAddressesAreCapabilitiesOfTheirProject)
{
    const QJsonObject reply = zvtest::FetchJson(
        Service->Api(QStringLiteral("/coprojectsync/revisions?ID=%1&Token=%2").arg(Project, Member.Token)));
    const QJsonArray list = reply.value("payload").toArray();
    ASSERT_EQ(list.size(), 1);
    const QString url = list[0].toObject().value("URL").toString();
    EXPECT_EQ(zvtest::FetchRaw(url), "content");
    // Another address of the same shape gives nothing.
    int status = 0;
    QString other = url;
    // Swaps the last character for a different one, '0' for '1' and anything else for '0', so the
    // address is sure to differ but keeps its length.
    other[other.size() - 1] = other.endsWith('0') ? '1' : '0';
    EXPECT_TRUE(zvtest::FetchRaw(other, QByteArray(), &status).isEmpty());
    EXPECT_EQ(status, 404);
}

TEST_F(TeamService, APublishedTeamProjectsShareAddressLeadsToItUntilUnpublished)
{
    const QString id = SeedProject(Owner, "Shared plan", {Member}, {{"ann", "2026-01-01T00:00:00Z", "one", "x"}});
    // Acts with the member's token: publishing and unpublishing are not reserved for the owner.
    const auto post = [&](const char *APath) {
        const QString url = Service->Api(QString::fromLatin1(APath)) + QStringLiteral("?Token=") + Member.Token;
        return QJsonDocument::fromJson(zvtest::FetchRaw(url, "id=" + id.toUtf8())).object();
    };
    const QJsonObject published = post("/coprojectsync/publish");
    ASSERT_EQ(published.value("code").toInt(), 0) << QJsonDocument(published).toJson().toStdString();
    const QString share = published.value("ShareURL").toString();
    ASSERT_FALSE(share.isEmpty());
    int status = 0;
    const QString page = QString::fromUtf8(zvtest::FetchRaw(share, {}, &status));
    EXPECT_EQ(status, 200);
    EXPECT_TRUE(page.contains(QStringLiteral("Project: Shared plan"))) << page.toStdString();

    ASSERT_EQ(post("/coprojectsync/unpublish").value("code").toInt(), 0);
    zvtest::FetchRaw(share, {}, &status);
    EXPECT_EQ(status, 404);
    // Nor does an address of the same shape that was never handed out lead anywhere.
    zvtest::FetchRaw(share.left(share.lastIndexOf('/') + 1) + QStringLiteral("000000000000"), {}, &status);
    EXPECT_EQ(status, 404);
}
