// The user-library routes of our service, spoken to as the client speaks: query "Token",
// multipart forms with "file" parts, and the service's stored state read back.
#include "TeamTestSupport.h"

#include <document/ZipFileEx.h>

#include <QBuffer>
#include <QEventLoop>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTimer>
#include <gtest/gtest.h>

using namespace cloudtest;

namespace {

using TEntries = QList<QPair<QString, QByteArray>>;

// Packs name and data pairs into a ZIP held in memory. Entries are added in list order, which the
// archives here rely on to put index.xml where they want it; Add takes the data first, so the pair
// is passed swapped.
QByteArray Zip(const TEntries &AEntries)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    TZipFileEx zip;
    zip.Open(&buffer, zmWrite);
    for (const auto &e : AEntries)
        zip.Add(e.second, e.first);
    // The archive is closed before the buffer is read, since a ZIP ends with its central directory
    // and bytes taken earlier would lack it.
    zip.Close();
    return buffer.data();
}

// Reads an archive back into name and data pairs in stored order, so a test can compare both
// contents and sequence. The bytes come by value because QBuffer needs a mutable array, and this
// copy lives as long as the buffer over it.
TEntries Unzip(QByteArray ABytes)
{
    TEntries entries;
    QBuffer buffer(&ABytes);
    buffer.open(QIODevice::ReadOnly);
    TZipFileEx zip;
    zip.Open(&buffer, zmRead);
    for (int i = 0; i < zip.FileCount(); ++i) {
        QByteArray data;
        zip.Read(i, data);
        entries.append({zip.GetFileName(i), data});
    }
    return entries;
}

QStringList Names(const TEntries &AEntries)
{
    QStringList names;
    for (const auto &e : AEntries)
        names << e.first;
    return names;
}

// Builds one index element. The id goes in unescaped, so a test can plant a path such as
// "../../secret" and have it reach the service exactly as written.
QByteArray Component(const QString &AID, bool ADeleted = false)
{
    return QStringLiteral("<component id=\"%1\" name=\"n\" isdeleted=\"%2\" createtime=\"2026-01-01 10:00:00 \"/>")
        .arg(AID, ADeleted ? QStringLiteral("True") : QStringLiteral("False"))
        .toUtf8();
}

// Joins components into a library index. The id and version attributes are the same in every index
// built here, so tests address a library by the id the upload reply gives and not by "AB-CD".
QByteArray Index(const QList<QByteArray> &AComponents, const char *AName = "Lib")
{
    return "<lib id=\"AB-CD\" name=\"" + QByteArray(AName) + "\" description=\"d\" version=\"1\">" +
           AComponents.join("") + "</lib>";
}

/** A ".zvl" as the client exports one: index, thumbnail, components with their pictures. */
QByteArray Library(const QStringList &AComponents)
{
    QList<QByteArray> elements;
    TEntries entries;
    for (const QString &id : AComponents) {
        elements << Component(id);
        // The component names its picture with a backslash, images\A1.png, while the archive entry
        // added next uses a slash, images/A1.png. The service has to match the two forms to tell
        // which pictures belong to a component.
        entries.append({id + ".xml", "<ComponentLib><control><URL>images\\" + id.toUtf8() + ".png</URL></control></ComponentLib>"});
        entries.append({"images/" + id + ".png", "picture of " + id.toUtf8()});
        entries.append({"thumbs/" + id + ".png", "thumb of " + id.toUtf8()});
    }
    // Prepending runs backwards: the thumbnail goes in first so that the index can then take the
    // place before it. Library({"A1"}) yields index.xml, thumb.png, A1.xml, images/A1.png,
    // thumbs/A1.png.
    entries.prepend({"thumb.png", "library thumb"});
    entries.prepend({"index.xml", Index(elements)});
    return Zip(entries);
}

class LibService : public TeamServiceTest
{
public:
    // Runs once for the suite, with the base set-up first because the accounts are made on its
    // service. The three accounts and whatever they upload are shared by the tests, so a test must
    // look for its own library id and not count whole lists.
    static void SetUpTestSuite()
    {
        TeamServiceTest::SetUpTestSuite();
        Owner = NewAccount("libowner");
        Friend = NewAccount("libfriend");
        Stranger = NewAccount("libstranger");
    }

protected:
    // Code is 0 on success and otherwise the "code" of the JSON reply. Tests compare with positive
    // values such as 401, so a bare HTTP 401 without that JSON field becomes -401 and fails them.
    struct TReply {
        int Code = -1;
        QJsonObject Body;
    };

    /** A request as the client sends it; a multipart form when AFile is given, else a
     *  url-encoded one (POST) or none (GET). The reply's "code", or minus the HTTP status. */
    static TReply Call(const QString &APath, const QString &AToken, bool APost,
                       const QList<QPair<QString, QString>> &AFields = {}, const QByteArray *AFile = nullptr)
    {
        QString url = Service->Api(APath);
        // A path may bring its own query, as "/lib/check?id=..." does, and then the token joins
        // with "&" instead of "?". An empty AToken still sends "Token=", which is how the
        // missing-token case is made.
        url += (url.contains('?') ? "&" : "?") + QStringLiteral("Token=") + AToken;
        QNetworkAccessManager manager;
        // Keeps a proxy configured on the machine from standing between the test and its local
        // service.
        manager.setProxy(QNetworkProxy::NoProxy);
        QNetworkRequest request{QUrl(url)};
        QNetworkReply *reply = nullptr;
        // A given file decides the request by itself: it is sent as a multipart POST even when
        // APost is false. The oversized-body checks use this to send a file to routes that
        // normally take a plain form.
        if (AFile) {
            auto *multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
            for (const auto &f : AFields) {
                QHttpPart part;
                part.setHeader(QNetworkRequest::ContentDispositionHeader, QStringLiteral("form-data; name=\"%1\"").arg(f.first));
                part.setBody(f.second.toUtf8());
                multi->append(part);
            }
            QHttpPart file;
            file.setHeader(QNetworkRequest::ContentDispositionHeader,
                           QStringLiteral("form-data; name=\"file\"; filename=\"upload.zip\""));
            file.setBody(*AFile);
            multi->append(file);
            reply = manager.post(request, multi);
            // The multipart must outlive the transfer that reads from it. As a child of the reply
            // it lasts that long and is freed by the delete below.
            multi->setParent(reply);
        } else if (APost) {
            request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
            reply = manager.post(request, Form(AFields));
        } else {
            reply = manager.get(request);
        }
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        // The loop is entered just when the reply is still running; a finished signal that had
        // already fired would not come again to end it.
        if (!reply->isFinished())
            loop.exec();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // A body that is not a JSON object parses to an empty one, so the code then falls back to
        // the status: an HTML page sent with 404 gives -404.
        const QJsonObject body = QJsonDocument::fromJson(reply->readAll()).object();
        delete reply;
        return {body.contains("code") ? body.value("code").toInt() : -status, body};
    }

    // Uploads an archive and returns the new library's id. It uses EXPECT because gtest's ASSERT
    // macros cannot be used in a function that returns a value, so after a failure the caller goes
    // on with whatever id came back. The version checked here, 1, is the one tests later send as
    // the client's.
    static QString Upload(const TTeamAccount &AWho, const QByteArray &AArchive)
    {
        const TReply r = Call("/lib/upload", AWho.Token, true, {}, &AArchive);
        EXPECT_EQ(r.Code, 0) << r.Body.value("message").toString().toStdString();
        EXPECT_EQ(r.Body.value("version").toInt(), 1);
        return r.Body.value("id").toString();
    }

    // Reads the stored library through a test route without a token, so what is seen does not
    // depend on an account's rights. Tests use its "entries" for file names and its "index" for
    // the stored XML.
    static QJsonObject State(const QString &AID)
    {
        return zvtest::FetchJson(Service->Api("/test/lib/state?id=" + AID));
    }

    /** Everything a refused request could have changed. */
    static QString Everything(const QString &AID)
    {
        // Seven parts make up the snapshot: the library's state, then two lists for each of three
        // accounts. QJsonObject keeps its keys sorted, so equal contents give equal text and two
        // snapshots can be compared as strings.
        QStringList parts{QString::fromUtf8(QJsonDocument(State(AID)).toJson(QJsonDocument::Compact))};
        for (const TTeamAccount *a : {&Owner, &Friend, &Stranger})
            for (const char *list : {"/lib/list", "/lib/publiclibs"})
                parts << QString::fromUtf8(QJsonDocument(Call(list, a->Token, false).Body).toJson(QJsonDocument::Compact));
        return parts.join('|');
    }

    // Static because SetUpTestSuite fills them once, while gtest makes a new fixture object for
    // each test.
    static inline TTeamAccount Owner, Friend, Stranger;
};

} // namespace

// Walks a table of routes and sends each one as callers who must be turned away, then compares a
// full snapshot. The flags say which refusals apply: Friend has a share but is not the owner,
// Stranger has neither.
TEST_F(LibService, RoutesRefuseBadTokensStrangersNonOwnersAndOversizedBodiesChangingNothing)
{
    const QString id = Upload(Owner, Library({"C1"}));
    ASSERT_EQ(Call("/lib/share", Owner.Token, true, {{"id", id}, {"email", Friend.Email}}).Code, 0);
    // The index and patch differ from the stored library on purpose: C1 is marked deleted and C9
    // is new. A request carried out in spite of its refusal could then show in the snapshot.
    const QByteArray index = Index({Component("C1", true), Component("C9")});
    const QByteArray patch = Zip({{"index.xml", index}, {"C9.xml", "<x/>"}});
    const struct {
        const char *Path;
        bool Post;
        bool OwnerOnly;
        // Set where the route acts on one library. A stranger then gets 404, the same status the
        // owner gets for a library that has been removed, and not 403.
        bool PerLibrary;
        const QByteArray *File;
        QList<QPair<QString, QString>> Fields;
    } routes[] = {
        {"/lib/upload", true, false, false, &patch, {}},
        {"/lib/check", false, false, true, nullptr, {}},
        {"/lib/sync", true, false, true, &index, {{"id", id}, {"version", "1"}}},
        {"/lib/patch", true, true, true, &patch, {{"id", id}}},
        {"/lib/download", false, false, true, nullptr, {}},
        {"/lib/remove", true, true, true, nullptr, {{"id", id}}},
        {"/lib/share", true, true, true, nullptr, {{"id", id}, {"email", Stranger.Email}}},
        {"/lib/unshare", true, true, true, nullptr, {{"id", id}, {"userID", QString::number(Friend.ID)}}},
        {"/lib/sharedusers", false, true, true, nullptr, {}},
        {"/lib/list", false, false, false, nullptr, {}},
        {"/lib/publiclibs", false, false, false, nullptr, {}},
        {"/lib/addpubliclib", true, false, true, nullptr, {{"id", id}}},
        {"/lib/removepubliclib", true, false, true, nullptr, {{"id", id}}},
    };
    const QString before = Everything(id);
    for (const auto &r : routes) {
        SCOPED_TRACE(r.Path);
        // GET routes carry the id and version in the query, while POST routes carry them in
        // Fields. The version is added to every GET here, though /lib/check is the one whose tests
        // vary it.
        const QString path = QString::fromLatin1(r.Path) + (r.Post ? QString() : "?id=" + id + "&version=1");
        EXPECT_EQ(Call(path, "", r.Post, r.Fields, r.File).Code, 401);
        EXPECT_EQ(Call(path, "not-a-session", r.Post, r.Fields, r.File).Code, 401);
        if (r.PerLibrary) {
            EXPECT_EQ(Call(path, Stranger.Token, r.Post, r.Fields, r.File).Code, 404);
        }
        if (r.OwnerOnly) {
            EXPECT_EQ(Call(path, Friend.Token, r.Post, r.Fields, r.File).Code, 403);
        }
        if (r.Post) {
            // One byte over the limit, which is 64 MiB for routes that take a file and 64 KiB for
            // the rest: 67108865 or 65537 bytes, before the multipart framing. The owner sends it,
            // so neither token nor rights can be the reason for refusal.
            const QByteArray big(r.File ? 64 * 1024 * 1024 + 1 : 64 * 1024 + 1, 'x');
            EXPECT_EQ(Call(path, Owner.Token, true, r.Fields, &big).Code, 413);
        }
        // Compared inside the loop so that a change is reported under the route that made it,
        // through SCOPED_TRACE.
        EXPECT_EQ(Everything(id), before);
    }
}

TEST_F(LibService, HostileOrDamagedArchivesAreRefusedAndStoreNothing)
{
    const QString id = Upload(Owner, Library({"K1"}));
    const QByteArray asked = Index({Component("K1"), Component("K2")});
    // This sync makes K2 a component the service is waiting for. A patch with K2.xml is then
    // welcome in itself, and its 400 below can be put down to the hostile entry name.
    ASSERT_EQ(Call("/lib/sync", Owner.Token, true, {{"id", id}, {"version", "1"}}, &asked).Code, 0);
    // Each case spoils one thing in a small archive that otherwise has its index and thumbnail, so
    // a 400 points to that one defect.
    const struct {
        const char *Case;
        bool HostileName; // refused as a patch too
        TEntries Entries;
    } cases[] = {
        {"parent folder", true, {{"index.xml", Index({})}, {"thumb.png", "t"}, {"../x", "evil"}}},
        {"absolute", true, {{"index.xml", Index({})}, {"thumb.png", "t"}, {"/etc/x", "evil"}}},
        {"backslash", true, {{"index.xml", Index({})}, {"thumb.png", "t"}, {"..\\x", "evil"}}},
        {"drive", true, {{"index.xml", Index({})}, {"thumb.png", "t"}, {"C:x", "evil"}}},
        {"no thumbnail", false, {{"index.xml", Index({})}}},
        {"id without hyphen", false, {{"index.xml", "<lib id=\"ABCD\"/>"}, {"thumb.png", "t"}}},
        {"index not XML", false, {{"index.xml", "<lib"}, {"thumb.png", "t"}}},
        {"hostile component id", false, {{"index.xml", Index({Component("../../secret")})}, {"thumb.png", "t"}}},
    };
    // Taken after the sync above, which may rightly change the library; from here on nothing may.
    const QString before = Everything(id);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        const QByteArray zvl = Zip(c.Entries);
        EXPECT_EQ(Call("/lib/upload", Owner.Token, true, {}, &zvl).Code, 400);
        if (c.HostileName) {
            TEntries entries = c.Entries;
            entries.append({QStringLiteral("K2.xml"), QByteArray("<x/>")});
            const QByteArray patch = Zip(entries);
            EXPECT_EQ(Call("/lib/patch", Owner.Token, true, {{"id", id}}, &patch).Code, 400);
        }
        EXPECT_EQ(Everything(id), before);
    }
    // Starts with the signature of a ZIP entry but has no structure behind it, so a look at the
    // first bytes is not enough to refuse it.
    const QByteArray damaged("PK\x03\x04 not a zip at all");
    EXPECT_EQ(Call("/lib/upload", Owner.Token, true, {}, &damaged).Code, 400);
    // This id starts with an ordinary letter and climbs out later, so a check of the first
    // characters would miss it. It also arrives as a bare index through sync, not inside an
    // archive.
    const QByteArray hostileIndex = Index({Component("a/../../b")});
    EXPECT_EQ(Call("/lib/sync", Owner.Token, true, {{"id", id}, {"version", "1"}}, &hostileIndex).Code, 400);
    EXPECT_EQ(Everything(id), before);
}

// Follows one library through three versions: 1 from the upload, 2 from the owner's sync, 3 from
// the patch. Each stage builds on the one before, so the order of the blocks matters.
TEST_F(LibService, SyncAsksForNewComponentsNamesDeletionsAndPatchesWhatTheClientLacks)
{
    const QString id = Upload(Owner, Library({"A1", "A2", "A3"}));
    EXPECT_FALSE(Call("/lib/check?id=" + id + "&version=1", Owner.Token, false).Body.value("needSync").toBool());
    // Version 7 is ahead of the stored 1 and still asks for a sync: a version that differs counts,
    // not just an older one.
    EXPECT_TRUE(Call("/lib/check?id=" + id + "&version=7", Owner.Token, false).Body.value("needSync").toBool());

    // The owner deleted A2 and added N1: N1 is asked for, A2 goes, the version moves on.
    const QByteArray mine = Index({Component("A1"), Component("A2", true), Component("A3"), Component("N1")}, "Renamed");
    TReply r = Call("/lib/sync", Owner.Token, true, {{"id", id}, {"version", "1"}}, &mine);
    ASSERT_EQ(r.Code, 0);
    EXPECT_EQ(r.Body.value("toUpload").toArray(), QJsonArray{"N1"});
    // Empty although A2 was deleted, because the deletion came from this client; the list names
    // what the caller still has to drop.
    EXPECT_EQ(r.Body.value("toDelete").toArray(), QJsonArray{});
    // No patch is offered, since this client already holds every component the service has.
    EXPECT_EQ(r.Body.value("patchPath").toString(), "");
    EXPECT_EQ(r.Body.value("version").toInt(), 2);
    EXPECT_TRUE(r.Body.value("newIndex").toString().contains("N1"));
    EXPECT_TRUE(r.Body.value("newIndex").toString().contains("Renamed"));
    EXPECT_FALSE(State(id).value("entries").toArray().contains("A2.xml"));

    // The patch: only what was asked for (and the pictures it names) is taken.
    const QByteArray patch = Zip({{"index.xml", Index({Component("N1")})},
                                  {"images/N1.png", "n1 picture"},
                                  {"images/unasked.png", "x"},
                                  {"thumbs/N1.png", "n1 thumb"},
                                  {"N1.xml", "<ComponentLib><URL>images\\N1.png</URL></ComponentLib>"},
                                  {"Z9.xml", "<unasked/>"}});
    r = Call("/lib/patch", Owner.Token, true, {{"id", id}}, &patch);
    ASSERT_EQ(r.Code, 0);
    // The patch raises the version by itself, from 2 to 3, so a client that synced before it will
    // be told to sync again.
    EXPECT_EQ(r.Body.value("version").toInt(), 3);
    const QJsonArray entries = State(id).value("entries").toArray();
    for (const char *name : {"N1.xml", "images/N1.png", "thumbs/N1.png"})
        EXPECT_TRUE(entries.contains(name)) << name;
    for (const char *name : {"Z9.xml", "images/unasked.png"})
        EXPECT_FALSE(entries.contains(name)) << name;

    // Someone it is shared with, holding the first version: he deletes A2, receives N1,
    // and his sync changes nothing on the service.
    ASSERT_EQ(Call("/lib/share", Owner.Token, true, {{"id", id}, {"email", Friend.Email}}).Code, 0);
    // His index has A2 undeleted, lacks N1 and adds F1. That covers the three outcomes for a
    // reader: drop A2, receive N1, and have F1 ignored because he does not own the library.
    const QByteArray his = Index({Component("A1"), Component("A2"), Component("A3"), Component("F1")});
    r = Call("/lib/sync", Friend.Token, true, {{"id", id}, {"version", "1"}}, &his);
    ASSERT_EQ(r.Code, 0);
    EXPECT_EQ(r.Body.value("toDelete").toArray(), QJsonArray{"A2"});
    EXPECT_EQ(r.Body.value("toUpload").toArray(), QJsonArray{});
    EXPECT_EQ(r.Body.value("version").toInt(), 3);
    const TEntries got = Unzip(zvtest::FetchRaw(r.Body.value("patchPath").toString()));
    // The comparison includes order: the index first, and N1.xml after its pictures. A1, A3 and
    // the library thumbnail are left out, as he holds the library already.
    EXPECT_EQ(Names(got), QStringList({"index.xml", "images/N1.png", "thumbs/N1.png", "N1.xml"}));
    EXPECT_TRUE(got[0].second.contains("N1") && !got[0].second.contains("A1"));
    EXPECT_FALSE(State(id).value("index").toString().contains("F1"));

    // The whole library for a download.
    r = Call("/lib/download?id=" + id, Friend.Token, false);
    ASSERT_EQ(r.Code, 0);
    const QStringList all = Names(Unzip(zvtest::FetchRaw(r.Body.value("URL").toString())));
    EXPECT_EQ(all.first(), "index.xml");
    EXPECT_TRUE(all.contains("N1.xml") && all.contains("A1.xml") && all.contains("thumb.png") && !all.contains("A2.xml"));
}

TEST_F(LibService, SharesListsPublicLibrariesAndSetRepliesFollowTheTables)
{
    const QString id = Upload(Owner, Library({"S1"}));
    EXPECT_EQ(Call("/lib/share", Owner.Token, true, {{"id", id}, {"email", "nobody@example.test"}}).Code, 404);
    const TReply shared = Call("/lib/share", Owner.Token, true, {{"id", id}, {"email", Friend.Email}});
    ASSERT_EQ(shared.Code, 0);
    EXPECT_EQ(shared.Body.value("user").toObject().value("email").toString(), Friend.Email);
    EXPECT_EQ(shared.Body.value("user").toObject().value("id").toInteger(), Friend.ID);
    EXPECT_EQ(Call("/lib/sharedusers?id=" + id, Owner.Token, false).Body.value("users").toArray().size(), 1);

    // Finds this test's library in an account's list, or gives an empty object when it is not
    // there. Searching by id keeps libraries left by other tests of the suite out of the result.
    const auto listed = [&](const TTeamAccount &AWho) {
        for (const QJsonValue &v : Call("/lib/list", AWho.Token, false).Body.value("libs").toArray())
            if (v.toObject().value("id").toString() == id)
                return v.toObject();
        return QJsonObject();
    };
    EXPECT_EQ(listed(Friend).value("ownerEmail").toString(), Owner.Email);
    EXPECT_EQ(listed(Owner).value("SharedCount").toInt(), 1);
    EXPECT_TRUE(listed(Stranger).isEmpty());
    ASSERT_EQ(Call("/lib/unshare", Owner.Token, true, {{"id", id}, {"userID", QString::number(Friend.ID)}}).Code, 0);
    EXPECT_TRUE(listed(Friend).isEmpty());
    // Once unshared, Friend is treated as a stranger: the library he could read before now answers
    // 404.
    EXPECT_EQ(Call("/lib/check?id=" + id + "&version=1", Friend.Token, false).Code, 404);

    // The name carries markup on purpose, so that the preview page read below can show whether it
    // was escaped.
    const QJsonObject seeded = zvtest::FetchJson(Service->Api("/test/seed/publiclib"),
                                                 Form({{"owner", Owner.Email}, {"name", "Open <b>"}, {"components", "2"}}));
    const QString pub = seeded.value("id").toString();
    ASSERT_FALSE(pub.isEmpty());
    ASSERT_EQ(Call("/lib/addpubliclib", Stranger.Token, true, {{"id", pub}}).Code, 0);
    QJsonObject entry;
    for (const QJsonValue &v : Call("/lib/publiclibs", Stranger.Token, false).Body.value("libs").toArray())
        if (v.toObject().value("id").toString() == pub)
            entry = v.toObject();
    // If the library was not listed, entry is still empty and this check fails along with those
    // after it.
    EXPECT_TRUE(entry.value("isAdded").toBool());
    EXPECT_EQ(entry.value("userEmail").toString(), Owner.Email);
    EXPECT_EQ(entry.value("SharedCount").toInt(), 1);
    EXPECT_TRUE(zvtest::FetchRaw(entry.value("thumbURL").toString()).startsWith("\x89PNG"));
    const QByteArray page = zvtest::FetchRaw(entry.value("previewURL").toString());
    EXPECT_TRUE(page.contains("Open &lt;b&gt;")) << page.constData();
    EXPECT_EQ(Call("/lib/addpubliclib", Stranger.Token, true, {{"id", id}}).Code, 404); // not public

    // A set reply stands in for the real one until it is taken away.
    ASSERT_EQ(zvtest::FetchJson(Service->Api("/test/lib/setreply"), Form({{"path", "/lib/list"}, {"body", "<html>"}}))
                  .value("code")
                  .toInt(-1),
              0);
    // Read raw because the set body is not JSON; Call would drop it and report just the status.
    EXPECT_EQ(zvtest::FetchRaw(Service->Api("/lib/list?Token=" + Owner.Token)), "<html>");
    zvtest::FetchJson(Service->Api("/test/lib/setreply"), Form({{"path", "/lib/list"}, {"body", ""}}));
    // The real reply must be back before the test ends: the service is shared by the suite, and
    // the snapshots of other tests read this same route.
    EXPECT_EQ(Call("/lib/list", Owner.Token, false).Code, 0);

    ASSERT_EQ(Call("/lib/remove", Owner.Token, true, {{"id", id}}).Code, 0);
    EXPECT_EQ(Call("/lib/check?id=" + id + "&version=1", Owner.Token, false).Code, 404);
}

TEST_F(LibService, AComponentNestedDeepIsTakenAndSentBackWithoutHarm)
{
    // Deeper than any stack holds frames for: a walk by recursion ends the service here,
    // at the patch and at every later sync that sends the stored component back.
    const int depth = 100000;
    // The picture's URL sits at the innermost level, so finding it means getting through all
    // 100000 elements. The text is about 700 KB, 7 bytes of tags for each level.
    const QByteArray deep = "<ComponentLib>" + QByteArray("<g>").repeated(depth) + "<URL>images\\D9.png</URL>" +
                            QByteArray("</g>").repeated(depth) + "</ComponentLib>";
    const QString id = Upload(Owner, Library({"D1"}));
    const QByteArray asking = Index({Component("D1"), Component("D9")});
    TReply r = Call("/lib/sync", Owner.Token, true, {{"id", id}, {"version", "1"}}, &asking);
    ASSERT_EQ(r.Code, 0);
    ASSERT_EQ(r.Body.value("toUpload").toArray(), QJsonArray{"D9"});
    const QByteArray patch = Zip({{"D9.xml", deep}, {"images/D9.png", "d9 picture"}});
    r = Call("/lib/patch", Owner.Token, true, {{"id", id}}, &patch);
    ASSERT_EQ(r.Code, 0);

    ASSERT_EQ(Call("/lib/share", Owner.Token, true, {{"id", id}, {"email", Friend.Email}}).Code, 0);
    const QByteArray lacking = Index({Component("D1")});
    // Friend's sync stores nothing, so the second round sends the same index and version and must
    // receive D9 again. It also shows that the service lived through the first.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        r = Call("/lib/sync", Friend.Token, true, {{"id", id}, {"version", "1"}}, &lacking);
        ASSERT_EQ(r.Code, 0);
        const TEntries got = Unzip(zvtest::FetchRaw(r.Body.value("patchPath").toString()));
        EXPECT_TRUE(Names(got).contains("D9.xml") && Names(got).contains("images/D9.png")) << Names(got).join(' ').toStdString();
    }
}

TEST_F(LibService, AnIndexNestedBeyondAnyLibraryIsRefusedAndIndexesComeBackUnindented)
{
    // Written back with indentation, an index nested d deep costs about 2·d² bytes.
    const int depth = 10000;
    const QByteArray deep = "<lib id=\"AB-CD\" name=\"Deep\">" + QByteArray("<x>").repeated(depth) +
                            QByteArray("</x>").repeated(depth) + "</lib>";
    const QByteArray zvl = Zip({{"index.xml", deep}, {"thumb.png", "t"}});
    const TReply refused = Call("/lib/upload", Owner.Token, true, {}, &zvl);
    EXPECT_EQ(refused.Code, 400);
    EXPECT_FALSE(refused.Body.value("message").toString().isEmpty());

    // Nested as deep as a library index may be, it takes no more room than it was sent in.
    const QByteArray allowed = "<lib id=\"AB-CD\" name=\"Deep\">" + QByteArray("<x>").repeated(150) +
                               QByteArray("</x>").repeated(150) + Component("E1") + "</lib>";
    const QString id = Upload(Owner, Zip({{"index.xml", allowed}, {"thumb.png", "t"}}));
    ASSERT_FALSE(id.isEmpty());
    // Leaves 100 bytes for small differences in how the XML is written. Indenting 150 levels would
    // cost about 2 × 150², or 45000 bytes, and go far past that.
    EXPECT_LT(State(id).value("index").toString().toUtf8().size(), allowed.size() + 100);
}
