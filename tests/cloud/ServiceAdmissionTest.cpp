// The one admission of our service: every family refuses a request for the same reason
// with the same status, whatever the route.
#include "TeamTestSupport.h"

#include <gtest/gtest.h>

using namespace cloudtest;

namespace {

// Ordered by how much a route demands, and each step adds a refusal to test: Account needs just a
// session, Member also turns strangers away with 404, and Owner also turns members away with 403.
enum class TWhoMay { Account, Member, Owner };

class ServiceAdmission : public TeamServiceTest
{
public:
    // Builds the fixtures once for the suite, accounts first because the project and the library
    // are seeded under their emails. The table in the test below points at the resulting ids.
    static void SetUpTestSuite()
    {
        TeamServiceTest::SetUpTestSuite();
        Owner = NewAccount("admowner");
        Member = NewAccount("admmember");
        Stranger = NewAccount("admstranger");
        Project = SeedProject(Owner, "Admitted", {Member}, {{"ann", "2026-01-01T00:00:00Z", "one", "content"}});
        // A library of the owner shared with the member.
        Private = zvtest::FetchJson(Service->Api("/test/seed/publiclib"),
                                    Form({{"owner", Owner.Email}, {"name", "Private"}, {"public", "0"}}))
                      .value("id")
                      .toString();
        // Without this share the member would be a stranger to the library, and the owner routes
        // would answer 404 where the test expects 403.
        EXPECT_EQ(Call("/lib/share", Owner.Token, Form({{"id", Private}, {"email", Member.Email}})), 0);
    }

protected:
    /** The reply's "code", else minus the HTTP status. A null form sends a GET. */
    static int Call(const QString &APath, const QString &AToken, const QByteArray &AForm = QByteArray())
    {
        // The token always goes in the query, also for a POST, so the body can be replaced by
        // anything, such as an oversized run of "x", without losing the session.
        QString url = Service->Api(APath);
        url += (url.contains('?') ? "&" : "?") + QStringLiteral("Token=") + AToken;
        int status = 0;
        const QJsonObject reply = QJsonDocument::fromJson(zvtest::FetchRaw(url, AForm, &status)).object();
        return reply.contains("code") ? reply.value("code").toInt() : -status;
    }

    static inline TTeamAccount Owner, Member, Stranger;
    static inline QString Project, Private;
};

} // namespace

// Sends every route in the table through the same series of bad requests: no session, a bad one, a
// stranger, a member without ownership, too large a body and the wrong method. A new route is
// covered by adding its row with the right demand and limit.
TEST_F(ServiceAdmission, EachRefusalHasOneStatusInEveryFamily)
{
    const qsizetype form = 64 * 1024;
    const struct {
        QString Path; // "@" stands for the object's ID
        bool Post;
        TWhoMay Who;
        // Points at the static id, filled before the test runs; null marks a route that acts on no
        // single object, and its "@" text is then empty.
        const QString *Object;
        qsizetype Limit; // 0: too large to send in a test
        QList<QPair<QString, QString>> Fields;
    } routes[] = {
        // the user libraries
        {"/lib/check?id=@&version=1", false, TWhoMay::Member, &Private, form, {}},
        {"/lib/download?id=@", false, TWhoMay::Member, &Private, form, {}},
        {"/lib/sharedusers?id=@", false, TWhoMay::Owner, &Private, form, {}},
        {"/lib/sync", true, TWhoMay::Member, &Private, 64 * 1024 * 1024, {{"id", "@"}, {"version", "1"}}},
        {"/lib/patch", true, TWhoMay::Owner, &Private, 64 * 1024 * 1024, {{"id", "@"}}},
        {"/lib/remove", true, TWhoMay::Owner, &Private, form, {{"id", "@"}}},
        {"/lib/share", true, TWhoMay::Owner, &Private, form, {{"id", "@"}, {"email", "x@example.test"}}},
        {"/lib/unshare", true, TWhoMay::Owner, &Private, form, {{"id", "@"}, {"userID", "1"}}},
        {"/lib/list", false, TWhoMay::Account, nullptr, form, {}},
        {"/lib/upload", true, TWhoMay::Account, nullptr, 64 * 1024 * 1024, {}},
        // the team projects
        {"/coprojectsync/hasnewerversion?id=@&version=0", false, TWhoMay::Member, &Project, form, {}},
        {"/coprojectlock/getlocks?id=@", false, TWhoMay::Member, &Project, form, {}},
        {"/coprojectsync/revisions?ID=@", false, TWhoMay::Member, &Project, form, {}},
        {"/coprojectlock/lock", true, TWhoMay::Member, &Project, form, {{"id", "@"}, {"pageIDs", "p1"}}},
        {"/coprojectsync/config", true, TWhoMay::Member, &Project, form, {{"ID", "@"}, {"config", "{}"}}},
        {"/coprojectsync/addcontributor", true, TWhoMay::Owner, &Project, form, {{"id", "@"}, {"email", "x@example.test"}}},
        {"/coprojectsync/remove", true, TWhoMay::Owner, &Project, form, {{"id", "@"}}},
        {"/coprojectsync/check", true, TWhoMay::Member, &Project, 16 * 1024 * 1024 + form, {{"id", "@"}}},
        {"/coprojectsync/merge", true, TWhoMay::Member, &Project, 0, {{"id", "@"}}},
        {"/coprojectsync/restore", true, TWhoMay::Member, &Project, form, {{"id", "@"}, {"revision", "1"}}},
        {"/coproject/list", false, TWhoMay::Account, nullptr, form, {}},
        {"/user/contacts", false, TWhoMay::Account, nullptr, form, {}},
        // the personal cloud and the account
        {"/sync/exists", true, TWhoMay::Account, nullptr, form, {{"title", "T"}}},
        {"/sync/config", true, TWhoMay::Account, nullptr, form, {{"ID", "none"}}},
        {"/upload/image", true, TWhoMay::Account, nullptr, 2 * 1024 * 1024 + form, {}},
        {"/user/resetpassword", true, TWhoMay::Account, nullptr, form, {{"oldPassword", "x"}, {"newPassword", "y"}}},
    };
    for (const auto &r : routes) {
        SCOPED_TRACE(r.Path.toStdString());
        // The placeholder is replaced in the path and in the field values alike, since GET routes
        // name the object in the query and POST routes in the form.
        const QString id = r.Object ? *r.Object : QString();
        const QString path = QString(r.Path).replace('@', id);
        QList<QPair<QString, QString>> fields = r.Fields;
        for (auto &f : fields)
            f.second.replace('@', id);
        // An empty form is still a POST: a null body sends a GET.
        QByteArray body;
        if (r.Post)
            body = fields.isEmpty() ? QByteArray("") : Form(fields);

        EXPECT_EQ(Call(path, "", body), 401) << "no token";
        EXPECT_EQ(Call(path, "not-a-session", body), 401) << "bad token";
        if (r.Who != TWhoMay::Account) {
            EXPECT_EQ(Call(path, Stranger.Token, body), 404) << "stranger";
        }
        if (r.Who == TWhoMay::Owner) {
            EXPECT_EQ(Call(path, Member.Token, body), 403) << "member on an owner route";
        }
        if (r.Limit > 0) {
            // The body is no valid form, and on a GET route sending it also makes the method
            // wrong. The expected 413 therefore fixes an order: size is judged before the fields
            // and before the method.
            EXPECT_EQ(Call(path, Owner.Token, QByteArray(r.Limit + 1, 'x')), 413) << "oversized body";
        }
        // The method is turned round: a POST route gets a null body, which Call sends as GET, and
        // a GET route gets a short form. The short form stays under the size limit, so 405 is the
        // answer and not 413.
        EXPECT_EQ(Call(path, Owner.Token, r.Post ? QByteArray() : QByteArray("id=" + id.toUtf8())), 405)
            << "wrong method";
    }
    // Nothing a refusal met was changed: the owner still holds both.
    EXPECT_EQ(Call("/lib/check?id=" + Private + "&version=1", Owner.Token), 0);
    EXPECT_EQ(Call("/coprojectsync/revisions?ID=" + Project, Owner.Token), 0);
}

TEST_F(ServiceAdmission, AMissingOrMalformedIdIsRefusedBeforeAnyTableIsAsked)
{
    // Two paths leave the id out and two give one that cannot be an id: "../x", and "a%2Fb", which
    // decodes to "a/b". Both a library route and a project route are asked.
    for (const QString &path : {QStringLiteral("/lib/check?version=1"), QStringLiteral("/lib/check?id=../x"),
                                QStringLiteral("/coprojectlock/getlocks"), QStringLiteral("/coprojectlock/getlocks?id=a%2Fb")}) {
        SCOPED_TRACE(path.toStdString());
        // The caller has a valid session, so 401 is ruled out, and 400 instead of 404 shows that
        // the id was rejected for its form and not looked up and missed.
        EXPECT_EQ(Call(path, Owner.Token), 400);
    }
}
