// The team sync client against the local service: push, check, merge, locks, and the
// routes' refusals. Projects are hand-made containers: an index with team attributes
// and one small file per page.
#include "TeamTestSupport.h"
#include "ZvLocalService.h"

#include <ContainerEntries.h>
#include <EnglishMessageTexts.h>
#include <ScopedLanguage.h>

#include <cloud/team/UZorvEnterpriseSync.h>
#include <document/UZorvDocument.h>
#include <document/UZorvPageFactory.h>
#include <document/UZorvProjectManager.h>
#include <document/ZipFileEx.h>

#include <QBuffer>
#include <QJsonArray>
#include <QFile>
#include <QTemporaryDir>

#include <QXmlStreamReader>

#include <gtest/gtest.h>

using namespace cloudtest;

namespace {

/** A page or master page of a hand-made index. */
struct TNode {
    QString ID;
    QString Name;
    // The revision in which this side last saw the node change. 0 means it was never uploaded,
    // which makes a check count it as new.
    int SyncVersion = 0;
    // Changed on this side since SyncVersion.
    bool Modified = false;
    // A removed node stays in the index with this mark, so the service can tell a removal from a
    // page this side never had.
    bool Deleted = false;
    // The ID of the account that last changed the node; 0 for none.
    qint64 LastEditor = 0;
};

QString NodeXml(const char *ATag, const TNode &ANode)
{
    // The values go in unescaped, so names and IDs must not hold quotes, angle brackets or percent
    // signs followed by digits.
    return QStringLiteral("<%1 name=\"%2\" ID=\"%3\" isfolder=\"False\" syncversion=\"%4\" ismodified=\"%5\" "
                          "isdeleted=\"%6\" lasteditor=\"%7\" author=\"0\"/>")
        .arg(QLatin1String(ATag), ANode.Name, ANode.ID)
        .arg(ANode.SyncVersion)
        .arg(ANode.Modified ? "True" : "False", ANode.Deleted ? "True" : "False")
        .arg(ANode.LastEditor);
}

// The defaults, an empty sync ID and version 0, describe a project that was never uploaded. The
// project's own ismodified is always "False" here; changes show on the nodes.
QByteArray IndexXml(const QList<TNode> &APages, const QList<TNode> &AMasters = {}, const QString &ASyncID = {},
                    int AVersion = 0)
{
    QString xml = QStringLiteral("<project name=\"Shared\" ID=\"P\"><pages>");
    for (const TNode &n : APages)
        xml += NodeXml("page", n);
    xml += QStringLiteral("</pages><masters>");
    for (const TNode &n : AMasters)
        xml += NodeXml("master", n);
    xml += QStringLiteral("</masters><enterprise syncid=\"%1\" syncversion=\"%2\" ismodified=\"False\"/></project>")
               .arg(ASyncID)
               .arg(AVersion);
    return xml.toUtf8();
}

QByteArray Zip(const QList<QPair<QString, QByteArray>> &AEntries)
{
    return zvtest::ZipOf(AEntries);
}

QHash<QString, QByteArray> Unzip(const QByteArray &AData)
{
    return zvtest::EntriesOf(AData);
}

/** The container of a project: its index and a file per page with the given content. */
QByteArray Container(const QByteArray &AIndex, const QList<QPair<QString, QByteArray>> &APages)
{
    // The index is the entry "Main.zvk", and page p1 lies in "ZBX/p1.zbx". The tests look the
    // entries up by these names.
    QList<QPair<QString, QByteArray>> entries{{"Main.zvk", AIndex}};
    for (const auto &p : APages)
        entries.append({"ZBX/" + p.first + ".zbx", p.second});
    return Zip(entries);
}

/** An attribute of the node with that ID in an index, empty when absent. */
QString NodeAttr(const QByteArray &AIndex, const QString &AID, const char *AName)
{
    const QString text = QString::fromUtf8(AIndex);
    // Searches the text instead of parsing it: from the first match of the ID it goes back to '<'
    // and on to '>' to cut out the element. It therefore sees one node per ID and needs attribute
    // values without '>'.
    const qsizetype at = text.indexOf(QStringLiteral("ID=\"%1\"").arg(AID));
    if (at < 0)
        return {};
    const qsizetype start = text.lastIndexOf('<', at);
    const qsizetype end = text.indexOf('>', at);
    const QString element = text.mid(start, end - start);
    const QString key = QLatin1String(AName) + QStringLiteral("=\"");
    const qsizetype k = element.indexOf(key);
    // With "syncversion" on an element holding syncversion="2", the text after the key starts with
    // 2" and the section up to the next quote is 2. An attribute that is present but empty looks
    // the same as a missing one.
    return k < 0 ? QString() : element.mid(k + key.size()).section('"', 0, 0);
}

// Drives the real client class against the local service. RunCheck and RunMerge turn its callbacks
// into plain return values by waiting for them, and Revisions shows what the service has stored.
// Use picks the account the client acts for, so a test calls it before the client calls that
// depend on it.
class TeamSyncProtocol : public TeamServiceTest
{
public:
    // The accounts are made once and shared. Tests that store revisions seed or push a project of
    // their own, so their revision counts do not affect one another.
    static void SetUpTestSuite()
    {
        TeamServiceTest::SetUpTestSuite();
        Ann = NewAccount("syncann");
        Bob = NewAccount("syncbob");
        Stranger = NewAccount("syncstranger");
    }

protected:
    void SetUp() override
    {
        TeamServiceTest::SetUp();
        // The helpers hand the client its input as files in this directory, so a test without it
        // stops here.
        ASSERT_TRUE(FDir.isValid());
    }

    QString WriteFile(const QString &AName, const QByteArray &AData)
    {
        // A file of the same name is overwritten, so every RunCheck replaces the Main.zvk of the
        // one before. The file is closed when f goes out of scope, which writes out its data
        // before the client reads it.
        const QString path = FDir.filePath(AName);
        QFile f(path);
        // An EXPECT, because gtest's ASSERT macros cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(AData);
        return path;
    }

    /** A project of Ann's with Bob as member whose one revision is AContainer. */
    static QString SeedContainer(const QByteArray &AContainer)
    {
        // The container is binary, so it travels as Base64 inside the JSON.
        const QJsonArray revisions{QJsonObject{{"Author", "ann"},
                                               {"AddTime", "2026-01-01T00:00:00Z"},
                                               {"Message", "first"},
                                               {"ContentBase64", QString::fromLatin1(AContainer.toBase64())}}};
        const QJsonObject reply = zvtest::FetchJson(
            Service->Api(QStringLiteral("/test/seed/teamproject")),
            Form({{"title", "Shared"},
                  {"owner", Ann.Email},
                  {"members", Bob.Email},
                  {"revisions", QString::fromUtf8(QJsonDocument(revisions).toJson(QJsonDocument::Compact))}}));
        // A reply without a payload or an ID gives an empty string rather than an error here; the
        // test then fails at its first call with that ID.
        return reply.value("payload").toObject().value("ID").toString();
    }

    /** A project of Ann's with Bob as member whose revisions (oldest first) are these. */
    static QString SeedContainers(const QList<QByteArray> &AContainers)
    {
        // The place in the list decides the revision: the first container becomes revision 1, the
        // second revision 2. The tests write each container's index with the matching project
        // version.
        QJsonArray revisions;
        for (const QByteArray &c : AContainers)
            revisions.append(QJsonObject{{"Author", "ann"},
                                         {"AddTime", "2026-01-01T00:00:00Z"},
                                         {"Message", "seeded"},
                                         {"ContentBase64", QString::fromLatin1(c.toBase64())}});
        const QJsonObject reply = zvtest::FetchJson(
            Service->Api(QStringLiteral("/test/seed/teamproject")),
            Form({{"title", "Shared"},
                  {"owner", Ann.Email},
                  {"members", Bob.Email},
                  {"revisions", QString::fromUtf8(QJsonDocument(revisions).toJson(QJsonDocument::Compact))}}));
        return reply.value("payload").toObject().value("ID").toString();
    }

    /** The service's base revision: pages p1 (revision 1) and p2 (changed in 2 by Bob). */
    static QByteArray BaseIndex(const QString &AID = {})
    {
        // The 2 at the end is the project version written inside the index, not the number of
        // stored revisions. Seeded through SeedContainer it is the project's single revision, and
        // a check against it answers with BaseVersion 1.
        return IndexXml({{"p1", "One", 1, false, false, 0}, {"p2", "Two", 2, false, false, Bob.ID}},
                        {{"m1", "Frame", 1, false, false, 0}}, AID, 2);
    }

    struct TCheck {
        // Set by the callback; RunCheck waits for it. If it is still false afterwards, the other
        // fields hold nothing but their defaults.
        bool Done = false;
        TSyncCheckInfo Info;
        TEnterpriseCallBackInfo Result;
        // Whether the procedure handed to Check came back in the callback. It is tested for
        // presence and not called.
        bool ContinuationKept = false;
    };

    TCheck RunCheck(const QString &AID, const QByteArray &AIndex)
    {
        TCheck check;
        bool marker = false;
        // The client object is a temporary that is gone at the end of this statement, while the
        // answer may come later, during the wait. The request must not depend on the object that
        // started it.
        TZorvEnterpriseSync().Check(
            nullptr, WriteFile("Main.zvk", AIndex), [&marker] { marker = true; },
            [&check](const TSyncCheckInfo &AInfo, const TEnterpriseCallBackInfo &AResult,
                     const TZorvEnterpriseSync::TProcedure &APublish) {
                check.Done = true;
                check.Info = AInfo;
                check.Result = AResult;
                check.ContinuationKept = bool(APublish);
            },
            AID);
        // The callback writes into the local check, so the function has to wait for it before
        // returning.
        EXPECT_TRUE(zvtest::WaitFor([&check] { return check.Done; }));
        return check;
    }

    struct TMerge {
        bool Done = false;
        // What the service sent down; empty when the callback got no stream, as after a refusal.
        QByteArray Data;
        // True when Data is a bare index, false when it is a zip with the index and the pages that
        // come down.
        bool IsIndex = false;
        TEnterpriseCallBackInfo Result;
    };

    // ABase is the revision the caller's check was made against; the service answers 409 when it
    // is no longer the newest. AChoose is "mine" or "theirs" and settles conflicts. The message is
    // the same in each merge, "my words".
    TMerge RunMerge(const QString &AID, const QByteArray &APatch, const QJsonObject &ADiff, int ABase,
                    const QString &AChoose)
    {
        TMerge merge;
        TZorvEnterpriseSync().Merge(
            nullptr, AID,
            [&merge](QIODevice *AStream, bool AIsIndex, const TEnterpriseCallBackInfo &AResult) {
                merge.Done = true;
                // Read out inside the callback, so that nothing keeps the stream pointer after the
                // callback has returned.
                merge.Data = AStream ? AStream->readAll() : QByteArray();
                merge.IsIndex = AIsIndex;
                merge.Result = AResult;
            },
            WriteFile("enterprisepatch.zip", APatch),
            WriteFile("enterprisediff.json", QJsonDocument(ADiff).toJson(QJsonDocument::Compact)), ABase, AChoose,
            "my words");
        EXPECT_TRUE(zvtest::WaitFor([&merge] { return merge.Done; }));
        return merge;
    }

    /** A change list naming the pages that go up. */
    static QJsonObject Diff(const QStringList &AUpdatePages, const QStringList &AAddPages = {})
    {
        // "remote" lists what goes up and "local" what comes down. The local lists stay empty even
        // in tests where pages do come down: the service works those out itself.
        const QJsonObject empty{{"add", QJsonArray()}, {"update", QJsonArray()}, {"remove", QJsonArray()}};
        QJsonObject remote{{"add", QJsonArray::fromStringList(AAddPages)},
                           {"update", QJsonArray::fromStringList(AUpdatePages)},
                           {"remove", QJsonArray()}};
        return {{"page", QJsonObject{{"local", empty}, {"remote", remote}}},
                {"master", QJsonObject{{"local", empty}, {"remote", empty}}}};
    }

    static QJsonArray Revisions(const QString &AID, const TTeamAccount &AAs)
    {
        // The newest revision comes first, so [0] is what the last successful merge stored.
        return zvtest::FetchJson(
                   Service->Api(QStringLiteral("/coprojectsync/revisions?ID=%1&Token=%2").arg(AID, AAs.Token)))
            .value("payload")
            .toArray();
    }

    static inline TTeamAccount Ann, Bob, Stranger;
    QTemporaryDir FDir;
};

// Takes its list by value and sorts that copy, leaving the caller's order alone.
QStringList Sorted(QStringList AList)
{
    AList.sort();
    return AList;
}

} // namespace

TEST_F(TeamSyncProtocol, PushStoresTheFileAsRevisionOneAndAnswersItsIDAndIndex)
{
    Use(Ann);
    // "gone" is marked as deleted and still has a file in the container, so the push has to leave
    // it out on account of the mark alone.
    const QByteArray file = Container(IndexXml({{"p1", "One", 0, true, false, 0}, {"p2", "Two", 0, true, false, 0},
                                                {"gone", "Gone", 0, false, true, 0}}),
                                      {{"p1", "first"}, {"p2", "second"}, {"gone", "removed"}});
    bool done = false;
    QString syncId;
    QByteArray index;
    TEnterpriseCallBackInfo result;
    TZorvEnterpriseSync().Push(nullptr, "first upload",
                               [&](const QString &AID, QIODevice *AStream, const TEnterpriseCallBackInfo &AResult) {
                                   done = true;
                                   syncId = AID;
                                   index = AStream ? AStream->readAll() : QByteArray();
                                   result = AResult;
                               },
                               WriteFile("whole.zvt", file));
    // An ASSERT, since everything below reads what the callback filled in.
    ASSERT_TRUE(zvtest::WaitFor([&] { return done; }));
    ASSERT_EQ(result.Code, 0) << result.ServerMessage.toStdString();
    EXPECT_FALSE(syncId.isEmpty());
    EXPECT_TRUE(index.contains(QStringLiteral("syncid=\"%1\"").arg(syncId).toUtf8()));
    // Both pages went up with version 0 and marked as modified. The answered index must carry
    // revision 1 and no mark, or the next check would offer to upload them again.
    for (const char *page : {"p1", "p2"}) {
        EXPECT_EQ(NodeAttr(index, page, "syncversion"), "1") << page;
        EXPECT_EQ(NodeAttr(index, page, "ismodified"), "False") << page;
    }
    EXPECT_TRUE(NodeAttr(index, "gone", "ID").isEmpty()) << "a page removed before the first upload never existed";

    // The project is the caller's, and checking the pushed index finds nothing to move.
    const QJsonArray list =
        zvtest::FetchJson(Service->Api(QStringLiteral("/coproject/list?Token=") + Ann.Token)).value("payload").toArray();
    // The project has to be found by its new ID and marked as the caller's own in the same entry.
    bool mine = false;
    for (const QJsonValue &v : list)
        mine = mine || (v.toObject().value("ID").toString() == syncId && v.toObject().value("IsMine").toBool());
    EXPECT_TRUE(mine);
    // Code 2 is the answer for a check that finds both sides equal.
    EXPECT_EQ(RunCheck(syncId, index).Result.Code, 2);
    const QJsonArray revisions = Revisions(syncId, Ann);
    ASSERT_EQ(revisions.size(), 1);
    EXPECT_EQ(revisions[0].toObject().value("Message").toString(), "first upload");
}

// ReplyWith replaces the service's answer by a fixed body, so a success code without the data it
// promises can be tried.
TEST_F(TeamSyncProtocol, PushReplyWithoutIndexFailsAsTheClientsOwnFailure)
{
    const TEnglishMessageTexts english;
    Use(Ann);
    const TLogTail log;
    // The first body has no payload at all; the second names a project but no index. A project ID
    // alone must not pass for a successful push.
    for (const QByteArray &body : {QByteArray(R"({"code":0,"message":"stored, no index"})"),
                                   QByteArray(R"({"code":0,"message":"stored, no index","payload":{"projectID":"x"}})")}) {
        ReplyWith(body);
        bool done = false;
        // Both variables start with the opposite of what is expected, so the checks below hold
        // only if the callback really delivered an empty ID and a null stream.
        QString syncId = "unset";
        bool streamGiven = true;
        TEnterpriseCallBackInfo result;
        TZorvEnterpriseSync().Push(nullptr, "c",
                                   [&](const QString &AID, QIODevice *AStream, const TEnterpriseCallBackInfo &AResult) {
                                       done = true;
                                       syncId = AID;
                                       streamGiven = AStream != nullptr;
                                       result = AResult;
                                   },
                                   WriteFile("p.zvt", "x"));
        ASSERT_TRUE(zvtest::WaitFor([&] { return done; }));
        // The service said 0; the client turns that into its own failure code 1.
        EXPECT_EQ(result.Code, 1);
        // The service's English words go to the log; the user reads the client's own text.
        EXPECT_EQ(result.ServerMessage, MessageTable[msgTeamSyncAnswerUnreadable]);
        EXPECT_TRUE(log.Text().contains("stored, no index")) << log.Text().toStdString();
        EXPECT_TRUE(syncId.isEmpty());
        EXPECT_FALSE(streamGiven);
    }
}

TEST_F(TeamSyncProtocol, CheckSaysWhatMovesPerPageAndMasterPage)
{
    const QString id = SeedContainer(Container(BaseIndex(), {{"p1", "one"}, {"p2", "two"}}));
    // These carry the versions of BaseIndex, so {p1, p2} with {m1} is exactly what the service has
    // and checks as "same".
    const TNode p1{"p1", "One", 1}, p2{"p2", "Two", 2}, m1{"m1", "Frame", 1};
    auto changed = [](TNode n) {
        n.Modified = true;
        return n;
    };
    auto removed = [](TNode n) {
        n.Deleted = true;
        return n;
    };
    // The service has p2 at 2, so a tree that holds it at 1 is one change behind.
    TNode p2Old = p2;
    p2Old.SyncVersion = 1;
    // The version tells new pages from removed ones. p3 has version 0 and is unknown to the
    // service, so it goes up as an add; p9 has version 1, so it was there once and must go here. A
    // page that is both marked on this side and newer at the service becomes a conflict, with one
    // answer for "mine" and one for "theirs".
    const struct {
        const char *Name;
        QList<TNode> Pages, Masters;
        int Code;
        QString Expected; // "side.list.kind=ids" joined by ";"
    } cases[] = {
        {"same", {p1, p2}, {m1}, 2, ""},
        {"new page", {p1, p2, {"p3", "Three", 0}}, {m1}, 0, "page.remote.add=p3"},
        {"changed page", {changed(p1), p2}, {m1}, 0, "page.remote.update=p1"},
        {"removed page", {removed(p1), p2}, {m1}, 0, "page.remote.remove=p1"},
        {"older page", {p1, p2Old}, {m1}, 0, "page.local.update=p2"},
        {"missing page", {p1}, {m1}, 0, "page.local.add=p2"},
        {"removed there", {p1, p2, {"p9", "Nine", 1}}, {m1}, 0, "page.local.remove=p9"},
        {"master alone", {p1, p2}, {changed(m1)}, 0, "master.remote.update=m1"},
        {"both changed", {p1, changed(p2Old)}, {m1}, 0,
         "page.mine.remote.update=p2;page.theirs.local.update=p2;page.messages=1"},
        {"removed here, changed there", {p1, removed(p2Old)}, {m1}, 0,
         "page.mine.remote.remove=p2;page.theirs.local.add=p2;page.messages=1"},
    };
    const TEnglishMessageTexts english;
    // Bob is also the last editor of p2 in BaseIndex, and the two conflict cases still expect a
    // conflict: it follows from the versions, not from who made the change.
    Use(Bob);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const TCheck check = RunCheck(id, IndexXml(c.Pages, c.Masters, id, 2));
        EXPECT_TRUE(check.ContinuationKept);
        ASSERT_EQ(check.Result.Code, c.Code) << check.Result.ServerMessage.toStdString();
        QStringList got;
        // Writes down just the lists that hold something, such as "page.remote.add=p3". A list
        // filled by mistake thus appears as an extra item and fails the comparison.
        auto lists = [&got](const QString &APrefix, const TSyncInfo &AInfo) {
            if (!AInfo.AddPages.isEmpty())
                got << APrefix + ".add=" + AInfo.AddPages.join(',');
            if (!AInfo.UpdatePages.isEmpty())
                got << APrefix + ".update=" + AInfo.UpdatePages.join(',');
            if (!AInfo.RemovePages.isEmpty())
                got << APrefix + ".remove=" + AInfo.RemovePages.join(',');
        };
        const TSyncCheckInfo &i = check.Info;
        // Pages and master pages go through the same steps, so a change reported on the wrong side
        // gets the wrong prefix and is caught.
        for (const auto &[side, conflict, local, remote] :
             {std::tuple{QStringLiteral("page"), &i.PageConflictInfo, &i.PageLocalInfo, &i.PageRemoteInfo},
              std::tuple{QStringLiteral("master"), &i.MasterConflictInfo, &i.MasterLocalInfo, &i.MasterRemoteInfo}}) {
            lists(side + ".local", *local);
            lists(side + ".remote", *remote);
            lists(side + ".mine.local", conflict->MinSyncInfo.LocalInfo);
            lists(side + ".mine.remote", conflict->MinSyncInfo.RemoteInfo);
            lists(side + ".theirs.local", conflict->TheirsSyncInfo.LocalInfo);
            lists(side + ".theirs.remote", conflict->TheirsSyncInfo.RemoteInfo);
            if (!conflict->ServerMessage.isEmpty())
                got << side + ".messages=" + QString::number(conflict->ServerMessage.size());
        }
        // Both sides are sorted because the order of collecting has no meaning. The empty text
        // expected for "same" splits into no items at all.
        EXPECT_EQ(Sorted(got).join(';'), Sorted(c.Expected.split(';', Qt::SkipEmptyParts)).join(';'));
        // The seeded project has a single revision, so whatever is found is measured against
        // revision 1.
        if (c.Code == 0)
            EXPECT_EQ(i.BaseVersion, 1);
        if (i.PageHasConflict()) {
            // The message names the page and who changed it on the service.
            const QString text = i.PageConflictInfo.ServerMessage.first();
            // The email's part before '@' serves as the account's name in these messages.
            EXPECT_TRUE(text.contains("\"Two\"")) << text.toStdString();
            EXPECT_TRUE(text.contains(Bob.Email.section('@', 0, 0))) << text.toStdString();
            EXPECT_TRUE(text.contains("\"mine\"") && text.contains("\"theirs\"")) << text.toStdString();
        }
    }
}

// The refused merges run one after the other on the same project. Each relies on the ones before
// having stored nothing, since a new revision would turn an expected 400 into a 409.
TEST_F(TeamSyncProtocol, MergeRefusesAStaleBaseAndPagesThatAreNotToGoUp)
{
    const QString id = SeedContainer(Container(BaseIndex(), {{"p1", "one"}, {"p2", "two"}}));
    Use(Bob);
    // p1 is the one modified page, so it is also the one page that is allowed to go up.
    const QByteArray index = IndexXml({{"p1", "One", 1, true}, {"p2", "Two", 2}}, {{"m1", "Frame", 1}}, id, 1);
    // Base 0 is behind the stored revision 1 and gives 409. The others use the right base and give
    // 400, because the pages in the patch and in the change list must both be the ones that are to
    // go up: p2 is unchanged, whether it is added to the zip or to the list.
    const struct {
        const char *Name;
        QByteArray Patch;
        QJsonObject Diff;
        int Base;
        int Code;
    } cases[] = {
        {"stale base", Zip({{"Main.zvk", index}, {"ZBX/p1.zbx", "mine"}}), Diff({"p1"}), 0, 409},
        {"other page in patch", Zip({{"Main.zvk", index}, {"ZBX/p1.zbx", "x"}, {"ZBX/p2.zbx", "y"}}), Diff({"p1"}), 1,
         400},
        {"other page in list", Zip({{"Main.zvk", index}, {"ZBX/p1.zbx", "x"}}), Diff({"p1", "p2"}), 1, 400},
        {"not a zip", "garbage", Diff({"p1"}), 1, 400},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const TMerge merge = RunMerge(id, c.Patch, c.Diff, c.Base, "mine");
        EXPECT_EQ(merge.Result.Code, c.Code) << merge.Result.ServerMessage.toStdString();
        EXPECT_TRUE(merge.Data.isEmpty());
        EXPECT_EQ(Revisions(id, Bob).size(), 1) << "a refused merge stores nothing";
    }
    // The sound one goes through: nothing comes down, so the answer is the index.
    const TMerge merge = RunMerge(id, Zip({{"Main.zvk", index}, {"ZBX/p1.zbx", "mine"}}), Diff({"p1"}), 1, "mine");
    ASSERT_EQ(merge.Result.Code, 0) << merge.Result.ServerMessage.toStdString();
    // With nothing to fetch, a bare index is enough: it tells the client the new versions of its
    // own pages.
    EXPECT_TRUE(merge.IsIndex);
    // The merge stored revision 2, so p1, which went up with it, moves from 1 to 2.
    EXPECT_EQ(NodeAttr(merge.Data, "p1", "syncversion"), "2");
    EXPECT_EQ(NodeAttr(merge.Data, "p1", "ismodified"), "False");
    EXPECT_EQ(NodeAttr(merge.Data, "p1", "lasteditor"), QString::number(Bob.ID));
    // This 2 is the one p2 had in BaseIndex; the merge did not touch the page.
    EXPECT_EQ(NodeAttr(merge.Data, "p2", "syncversion"), "2");
    EXPECT_EQ(RunCheck(id, merge.Data).Result.Code, 2) << "the answered index is the new revision's";
    const QJsonArray revisions = Revisions(id, Bob);
    ASSERT_EQ(revisions.size(), 2);
    // The newest revision is first and carries the message RunMerge sent.
    EXPECT_EQ(revisions[0].toObject().value("Message").toString(), "my words");
    EXPECT_EQ(Unzip(zvtest::FetchRaw(revisions[0].toObject().value("URL").toString())).value("ZBX/p1.zbx"), "mine");
}

TEST_F(TeamSyncProtocol, TwoAccountsChangingOnePageConflictAndNeitherVersionIsLost)
{
    // Both pages start at 1, so a later version can come only from the merges below.
    const QByteArray base = IndexXml({{"p1", "One", 1}, {"p2", "Two", 1}}, {}, {}, 1);
    const QString id = SeedContainer(Container(base, {{"p1", "one"}, {"p2", "two"}}));
    // Ann and Bob both send this index. It starts from revision 1, so the second of them is behind
    // as soon as the first has merged.
    const QByteArray changed = IndexXml({{"p1", "One", 1, true}, {"p2", "Two", 1}}, {}, id, 1);

    const TEnglishMessageTexts english;
    // Ann goes first.
    Use(Ann);
    // The base is taken from the check, as a merge has to name the revision its decision was made
    // on.
    const TCheck annCheck = RunCheck(id, changed);
    ASSERT_EQ(annCheck.Result.Code, 0);
    ASSERT_EQ(RunMerge(id, Zip({{"Main.zvk", changed}, {"ZBX/p1.zbx", "ann's"}}), Diff({"p1"}),
                       annCheck.Info.BaseVersion, "mine")
                  .Result.Code,
              0);

    // Bob changed the same page from the same revision: a conflict naming Ann.
    Use(Bob);
    const TCheck bobCheck = RunCheck(id, changed);
    ASSERT_EQ(bobCheck.Result.Code, 0);
    ASSERT_TRUE(bobCheck.Info.PageHasConflict());
    EXPECT_TRUE(bobCheck.Info.PageConflictInfo.ServerMessage.first().contains(Ann.Email.section('@', 0, 0)));
    // The two answers mirror each other: "theirs" brings p1 down and "mine" sends it up.
    EXPECT_EQ(bobCheck.Info.PageConflictInfo.TheirsSyncInfo.LocalInfo.UpdatePages, QStringList{"p1"});
    EXPECT_EQ(bobCheck.Info.PageConflictInfo.MinSyncInfo.RemoteInfo.UpdatePages, QStringList{"p1"});

    // "theirs": Ann's page comes down in a patch, with the new index; nothing of Bob's goes up.
    const TMerge theirs = RunMerge(id, Zip({{"Main.zvk", changed}}), Diff({}), bobCheck.Info.BaseVersion, "theirs");
    ASSERT_EQ(theirs.Result.Code, 0) << theirs.Result.ServerMessage.toStdString();
    EXPECT_FALSE(theirs.IsIndex);
    // The patch holds the pages that differ and the new index; p2 is equal on both sides and stays
    // out.
    const QHash<QString, QByteArray> patch = Unzip(theirs.Data);
    EXPECT_EQ(patch.value("ZBX/p1.zbx"), "ann's");
    EXPECT_FALSE(patch.contains("ZBX/p2.zbx"));
    // The last editor is still Ann: taking her version does not make Bob its author.
    EXPECT_EQ(NodeAttr(patch.value("Main.zvk"), "p1", "lasteditor"), QString::number(Ann.ID));

    // "theirs" uploaded nothing, so it stored nothing: the base is still the newest. After
    // checking again Bob's goes over Ann's, and Ann's stays in the revisions.
    EXPECT_EQ(Revisions(id, Bob).size(), 2);
    const TCheck again = RunCheck(id, changed);
    // Still revision 2, the one Ann stored. Had "theirs" stored a revision, the base would have
    // moved on.
    EXPECT_EQ(again.Info.BaseVersion, bobCheck.Info.BaseVersion);
    ASSERT_TRUE(again.Info.PageHasConflict());
    // Bob's index still has p1 at version 1; a fresh base and the choice "mine" are what let it
    // replace the newer page.
    ASSERT_EQ(RunMerge(id, Zip({{"Main.zvk", changed}, {"ZBX/p1.zbx", "bob's"}}), Diff({"p1"}),
                       again.Info.BaseVersion, "mine")
                  .Result.Code,
              0);
    // Collected newest first: revision 3 is Bob's, 2 is Ann's and 1 the seeded page.
    QStringList pages;
    for (const QJsonValue &v : Revisions(id, Bob))
        pages << QString::fromUtf8(Unzip(zvtest::FetchRaw(v.toObject().value("URL").toString())).value("ZBX/p1.zbx"));
    // Bob's "theirs" uploaded nothing and stored no revision.
    EXPECT_EQ(pages, (QStringList{"bob's", "ann's", "one"}));
}

namespace {

/** An index of hand-written page elements (nesting allowed) at project revision AVersion. */
QByteArray TreeIndex(const QString &APages, const QString &ASyncID, int AVersion)
{
    // The pages go in as finished markup, so the caller decides on order and nesting, which the
    // lists of IndexXml cannot express.
    return QStringLiteral("<project name=\"Shared\" ID=\"P\"><pages>%1</pages><masters/>"
                          "<enterprise syncid=\"%2\" syncversion=\"%3\" ismodified=\"False\"/></project>")
        .arg(APages, ASyncID)
        .arg(AVersion)
        .toUtf8();
}

/** A page element; AInner goes inside it (child pages). */
QString PageXml(const QString &AID, const QString &AName, int AVersion, bool AModified = false, bool ADeleted = false,
                const QString &AInner = {})
{
    // Written with a separate end tag, so that child pages can stand inside the element.
    return QStringLiteral("<page name=\"%1\" ID=\"%2\" isfolder=\"False\" syncversion=\"%3\" ismodified=\"%4\" "
                          "isdeleted=\"%5\" lasteditor=\"0\" author=\"0\">%6</page>")
        .arg(AName, AID)
        .arg(AVersion)
        .arg(AModified ? "True" : "False", ADeleted ? "True" : "False", AInner);
}

/** The ID of the page element around the one with AID; empty at the top or when absent. */
QString ParentOf(const QByteArray &AIndex, const QString &AID)
{
    // Keeps the IDs of the pages that are open at the current place. For p3 inside p1 the list is
    // [p1] when p3 starts, and its last entry is the parent. Broken XML ends the loop and gives an
    // empty result.
    QXmlStreamReader xml(AIndex);
    QStringList open;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("page")) {
            const QString id = xml.attributes().value(QLatin1String("ID")).toString();
            if (id == AID)
                return open.isEmpty() ? QString() : open.last();
            // Added after the comparison, so a page is never taken for its own parent.
            open.append(id);
        } else if (xml.isEndElement() && xml.name() == QLatin1String("page")) {
            // Each page start added one entry, so there is one to take off at its end; siblings
            // therefore do not count as parents.
            open.removeLast();
        }
    }
    return {};
}

} // namespace

TEST_F(TeamSyncProtocol, AnUploadThatWouldChangeAPageAnotherMemberHoldsIsRefusedWhateverTheChoice)
{
    const TEnglishMessageTexts english;
    const QString p1 = PageXml("p1", "One", 1), p2 = PageXml("p2", "Two", 1), p3 = PageXml("p3", "Three", 1);
    const QString id = SeedContainers({Container(TreeIndex(p1 + p2 + p3, {}, 1),
                                                 {{"p1", "one"}, {"p2", "two"}, {"p3", "three"}})});
    // Ann holds p2 while Bob does the syncing, so whatever alters p2 in his upload has to be
    // refused.
    SeedLock(id, "p2", Ann);
    Use(Bob);
    const QString p1Changed = PageXml("p1", "One", 1, true);
    const QList<QPair<QString, QByteArray>> p1Up{{"ZBX/p1.zbx", "bob's one"}};
    // The first two cases change p2 openly, by content or by a removal mark. In the other three
    // just p1 is listed and sent, and p2 differs in Bob's tree alone: renamed, put under p1, or
    // placed before p1. The service must compare the trees and not merely the lists.
    const struct {
        const char *Name;
        QString Pages;
        QJsonObject Diff;
        QList<QPair<QString, QByteArray>> Patch;
    } refused[] = {
        {"its content", p1 + PageXml("p2", "Two", 1, true) + p3, Diff({"p2"}), {{"ZBX/p2.zbx", "bob's two"}}},
        {"its removal", p1 + PageXml("p2", "Two", 1, false, true) + p3, Diff({}), {}},
        {"its title", p1Changed + PageXml("p2", "Renamed", 1) + p3, Diff({"p1"}), p1Up},
        {"its parent", PageXml("p1", "One", 1, true, false, p2) + p3, Diff({"p1"}), p1Up},
        {"its place", p2 + p1Changed + p3, Diff({"p1"}), p1Up},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.Name);
        const QByteArray index = TreeIndex(c.Pages, id, 1);
        const TCheck check = RunCheck(id, index);
        ASSERT_EQ(check.Result.Code, 0) << check.Result.ServerMessage.toStdString();
        // The index always goes along, as it is what carries a new title, parent or place.
        QList<QPair<QString, QByteArray>> entries{{"Main.zvk", index}};
        entries += c.Patch;
        // The page is named as the member's own tree names it.
        const QString name = c.Pages.contains("Renamed") ? QStringLiteral("Renamed") : QStringLiteral("Two");
        // "theirs" settles conflicts and is no way around a lock, so both choices get the same
        // answer.
        for (const char *choice : {"mine", "theirs"}) {
            const TMerge merge = RunMerge(id, Zip(entries), c.Diff, check.Info.BaseVersion, choice);
            EXPECT_EQ(merge.Result.Code, 409) << choice;
            EXPECT_EQ(merge.Result.ServerMessage, FormatMsg(msgTeamPageHeldNotUploaded, {name, Ann.Email}))
                << merge.Result.ServerMessage.toStdString();
        }
        EXPECT_EQ(Revisions(id, Bob).size(), 1) << "a refused merge stores nothing";
    }
    // Pages that are no one else's go up; the held page stays as its holder left it, in
    // its place.
    const QByteArray index = TreeIndex(p1Changed + p2 + p3, id, 1);
    // Base 1 is still right after ten refused merges, because none of them stored a revision.
    const TMerge merge = RunMerge(id, Zip({{"Main.zvk", index}, {"ZBX/p1.zbx", "bob's one"}}), Diff({"p1"}), 1, "mine");
    ASSERT_EQ(merge.Result.Code, 0) << merge.Result.ServerMessage.toStdString();
    // Read from the stored revision rather than from the merge's answer, to see what other members
    // would get.
    const QJsonArray revisions = Revisions(id, Bob);
    ASSERT_EQ(revisions.size(), 2);
    const QHash<QString, QByteArray> stored = Unzip(zvtest::FetchRaw(revisions[0].toObject().value("URL").toString()));
    EXPECT_EQ(stored.value("ZBX/p1.zbx"), "bob's one");
    EXPECT_EQ(stored.value("ZBX/p2.zbx"), "two");
    EXPECT_EQ(NodeAttr(stored.value("Main.zvk"), "p2", "name"), "Two");
    // p2 keeps version 1 inside revision 2: a node's version moves on only when the node itself
    // changes.
    EXPECT_EQ(NodeAttr(stored.value("Main.zvk"), "p2", "syncversion"), "1");
}

TEST_F(TeamSyncProtocol, AConflictOverAPageItsEditorHoldsNamesHimAndOnlyTheirsGoesThrough)
{
    const TEnglishMessageTexts english;
    const QString p1 = PageXml("p1", "One", 1), p2 = PageXml("p2", "Two", 1);
    const QString id = SeedContainers({Container(TreeIndex(p1 + p2, {}, 1), {{"p1", "one"}, {"p2", "two"}})});
    // Ann takes the page's lock, changes it and syncs.
    Use(Ann);
    // Ann's change goes up from revision 1 and becomes revision 2, which leaves Bob's tree one
    // behind.
    const QByteArray annIndex = TreeIndex(p1 + PageXml("p2", "Two", 1, true), id, 1);
    ASSERT_EQ(RunMerge(id, Zip({{"Main.zvk", annIndex}, {"ZBX/p2.zbx", "ann's"}}), Diff({"p2"}), 1, "mine").Result.Code,
              0);
    // Placed after Ann's merge; what matters is that it is in force when Bob checks and merges.
    SeedLock(id, "p2", Ann);
    // Bob changed it too, from revision 1: the conflict says Ann is editing it now.
    Use(Bob);
    const QByteArray bobIndex = TreeIndex(p1 + PageXml("p2", "Two", 1, true), id, 1);
    const TCheck check = RunCheck(id, bobIndex);
    ASSERT_EQ(check.Result.Code, 0) << check.Result.ServerMessage.toStdString();
    ASSERT_TRUE(check.Info.PageHasConflict());
    // value(0) gives an empty string for an empty list, so the comparison below fails with a
    // readable text instead of an invalid access.
    const QString line = check.Info.PageConflictInfo.ServerMessage.value(0);
    // The last editor by his account's name, the holder as the lock names him.
    EXPECT_EQ(line, FormatMsg(msgTeamConflictChanged,
                              {QStringLiteral("Page"), QStringLiteral("Two"), Ann.Email.section('@', 0, 0)})
                        + ' ' + FormatMsg(msgTeamConflictHeldBy, {Ann.Email}))
        << line.toStdString();
    // "mine" is refused; "theirs" takes Ann's version and stores nothing.
    EXPECT_EQ(RunMerge(id, Zip({{"Main.zvk", bobIndex}, {"ZBX/p2.zbx", "bob's"}}), Diff({"p2"}), 2, "mine").Result.Code,
              409);
    // The refused "mine" stored nothing, so base 2 still holds. Bob's page is left out of the zip,
    // since with "theirs" it is not to go up.
    const TMerge theirs = RunMerge(id, Zip({{"Main.zvk", bobIndex}}), Diff({}), 2, "theirs");
    ASSERT_EQ(theirs.Result.Code, 0) << theirs.Result.ServerMessage.toStdString();
    EXPECT_EQ(Unzip(theirs.Data).value("ZBX/p2.zbx"), "ann's");
    const QJsonArray revisions = Revisions(id, Bob);
    // The seeded revision and Ann's; neither of Bob's merges added one.
    ASSERT_EQ(revisions.size(), 2);
    EXPECT_EQ(Unzip(zvtest::FetchRaw(revisions[0].toObject().value("URL").toString())).value("ZBX/p2.zbx"), "ann's");
}

TEST_F(TeamSyncProtocol, AConflictReadsInTheInterfacesLanguage)
{
    const QString id = SeedContainers({Container(TreeIndex(PageXml("p1", "One", 1), {}, 1), {{"p1", "one"}})});
    Use(Ann);
    ASSERT_EQ(RunMerge(id, Zip({{"Main.zvk", TreeIndex(PageXml("p1", "One", 1, true), id, 1)}, {"ZBX/p1.zbx", "ann's"}}),
                       Diff({"p1"}), 1, "mine")
                  .Result.Code,
              0);
    // Switched after Ann's merge, so the check that builds the conflict text runs under the new
    // language. It lasts until the end of the test.
    TScopedLanguage chinese(QStringLiteral("Chinese"));
    ASSERT_TRUE(chinese.Loaded);
    Use(Bob);
    const TCheck check = RunCheck(id, TreeIndex(PageXml("p1", "One", 1, true), id, 1));
    ASSERT_TRUE(check.Info.PageHasConflict());
    const QString line = check.Info.PageConflictInfo.ServerMessage.value(0);
    // The expected text comes from the same message table, so by itself this would also hold if
    // both sides had stayed English. The literal words checked below rule that out.
    EXPECT_EQ(line, FormatMsg(msgTeamConflictChanged, {MessageTable[msgTeamConflictKindPage], QStringLiteral("One"),
                                                       Ann.Email.section('@', 0, 0)}))
        << line.toStdString();
    EXPECT_TRUE(line.contains(QStringLiteral("已被"))) << line.toStdString();
    EXPECT_FALSE(line.contains(QStringLiteral("changed by"))) << line.toStdString();
}

TEST_F(TeamSyncProtocol, ASyncThatUploadsNothingStoresNoRevision)
{
    const QString p1 = PageXml("p1", "One", 1), p2 = PageXml("p2", "Two", 1);
    // Revision 2 changed p2 alone. Bob's tree has both pages at 1 and nothing modified, so there
    // is something to fetch and nothing to send.
    const QString id = SeedContainers({Container(TreeIndex(p1 + p2, {}, 1), {{"p1", "one"}, {"p2", "two"}}),
                                       Container(TreeIndex(p1 + PageXml("p2", "Two", 2), {}, 2),
                                                 {{"p1", "one"}, {"p2", "two again"}})});
    Use(Bob);
    const QByteArray index = TreeIndex(p1 + p2, id, 1);
    const TCheck check = RunCheck(id, index);
    ASSERT_EQ(check.Result.Code, 0);
    EXPECT_EQ(check.Info.PageLocalInfo.UpdatePages, QStringList{"p2"});
    // The zip holds the index and no page, and the change list is empty.
    const TMerge merge = RunMerge(id, Zip({{"Main.zvk", index}}), Diff({}), check.Info.BaseVersion, "mine");
    ASSERT_EQ(merge.Result.Code, 0) << merge.Result.ServerMessage.toStdString();
    const QHash<QString, QByteArray> down = Unzip(merge.Data);
    EXPECT_EQ(down.value("ZBX/p2.zbx"), "two again");
    // The text with "/>" right after ismodified fits the project's enterprise element and not the
    // pages, whose attributes go on after it. So this is the project's version, raised from 1 to
    // 2.
    EXPECT_TRUE(down.value("Main.zvk").contains(R"(syncversion="2" ismodified="False"/>)"))
        << down.value("Main.zvk").toStdString();
    // The two seeded revisions and no third: a merge that just brings pages down must not fill the
    // history.
    EXPECT_EQ(Revisions(id, Bob).size(), 2);
    // The file that took it is in step.
    EXPECT_EQ(RunCheck(id, down.value("Main.zvk")).Result.Code, 2);
}

TEST_F(TeamSyncProtocol, APageMovedAtTheServiceIsNotMovedBackByAnOlderTree)
{
    const QString p1 = PageXml("p1", "One", 1), p2 = PageXml("p2", "Two", 1), p3 = PageXml("p3", "Three", 1);
    // Revision 2 moved p3 under p1.
    const QString id = SeedContainers(
        {Container(TreeIndex(p1 + p2 + p3, {}, 1), {{"p1", "one"}, {"p2", "two"}, {"p3", "three"}}),
         Container(TreeIndex(PageXml("p1", "One", 2, false, false, PageXml("p3", "Three", 2)) + p2, {}, 2),
                   {{"p1", "one"}, {"p2", "two"}, {"p3", "three"}})});
    Use(Bob);
    // Bob's tree is revision 1's; he changed p2.
    const QByteArray index = TreeIndex(p1 + PageXml("p2", "Two", 1, true) + p3, id, 1);
    const TCheck check = RunCheck(id, index);
    ASSERT_EQ(check.Result.Code, 0);
    const TMerge merge =
        RunMerge(id, Zip({{"Main.zvk", index}, {"ZBX/p2.zbx", "bob's"}}), Diff({"p2"}), check.Info.BaseVersion, "mine");
    ASSERT_EQ(merge.Result.Code, 0) << merge.Result.ServerMessage.toStdString();
    // Takes the index of the newest revision, the one Bob's merge has just stored.
    const QByteArray stored =
        Unzip(zvtest::FetchRaw(Revisions(id, Bob)[0].toObject().value("URL").toString())).value("Main.zvk");
    // Bob's tree still has p3 at the top, but he did not move it; he merely has not seen the move
    // yet. Taking his tree as it stands would undo revision 2.
    EXPECT_EQ(ParentOf(stored, "p3"), "p1") << stored.toStdString();
    EXPECT_EQ(ParentOf(stored, "p2"), "");
}

TEST_F(TeamSyncProtocol, LocksKeepOneHolderAndCallbacksGetTheSentIDs)
{
    // The container has an index and no page files; the locks here work on page IDs alone.
    const QString id = SeedContainer(Container(BaseIndex(), {}));
    // Switches the acting account, asks for the locks and returns the result code. Each call
    // leaves AAs as the current account.
    auto lock = [&](const TTeamAccount &AAs, const QString &AIDs) {
        Use(AAs);
        bool done = false;
        QString sent;
        TEnterpriseCallBackInfo result;
        TZorvEnterpriseSync().LockPage(nullptr, id,
                                       [&](const QString &AIDs2, const TEnterpriseCallBackInfo &AResult) {
                                           done = true;
                                           sent = AIDs2;
                                           result = AResult;
                                       },
                                       AIDs);
        EXPECT_TRUE(zvtest::WaitFor([&] { return done; }));
        // Checked for refused calls as well: the callback names the pages it answers for, whatever
        // the outcome.
        EXPECT_EQ(sent, AIDs);
        return result.Code;
    };
    // Two IDs in one call, parted by a comma, become two locks.
    EXPECT_EQ(lock(Ann, "p1,p2"), 0);
    EXPECT_EQ(lock(Bob, "p2"), 409);
    EXPECT_EQ(lock(Stranger, "p2"), 404);

    Use(Bob);
    bool done = false;
    QList<TEnterprisePageLockInfo> locks;
    TZorvEnterpriseSync().GetPagesLockInfo(nullptr, id,
                                           [&](const QList<TEnterprisePageLockInfo> *AList, const TEnterpriseCallBackInfo &) {
                                               done = true;
                                               // The pointer may be null, so it is tested first,
                                               // and the list is copied for use after the callback.
                                               if (AList)
                                                   locks = *AList;
                                           });
    ASSERT_TRUE(zvtest::WaitFor([&] { return done; }));
    ASSERT_EQ(locks.size(), 2);
    for (const TEnterprisePageLockInfo &l : locks) {
        // Both locks are Ann's, so Bob's refused attempt on p2 did not take the lock over.
        EXPECT_EQ(l.UserID, Ann.ID);
        EXPECT_EQ(l.LockTime.timeSpec(), Qt::UTC);
    }
}

TEST_F(TeamSyncProtocol, SyncRoutesRefuseBadTokensStrangersAndBigUploads)
{
    const QString id = SeedContainer(Container(BaseIndex(), {}));
    // Posts the form with the token in the address. A reply without a "code" gives the negated
    // HTTP status, so it cannot equal one of the codes expected below.
    auto code = [](const char *APath, const QString &AToken, const QByteArray &AForm) {
        int status = 0;
        const QByteArray body =
            zvtest::FetchRaw(Service->Api(QString::fromLatin1(APath)) + "?Token=" + AToken, AForm, &status);
        const QJsonObject reply = QJsonDocument::fromJson(body).object();
        return reply.contains("code") ? reply.value("code").toInt() : -status;
    };
    const QByteArray form = Form({{"id", id}, {"baseVersion", "1"}, {"choose", "mine"}});
    for (const char *path : {"/coprojectsync/check", "/coprojectsync/merge", "/coprojectsync/push"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(code(path, "", form), 401);
        EXPECT_EQ(code(path, "not-a-session", form), 401);
        // A push makes a new project instead of naming an existing one, so there is nothing a
        // stranger could be kept out of.
        if (QByteArray(path) != "/coprojectsync/push")
            EXPECT_EQ(code(path, Stranger.Token, form), 404);
    }
    // An index over 16 MB never reaches the comparison.
    EXPECT_EQ(code("/coprojectsync/check", Bob.Token, form + "&pad=" + QByteArray(17 * 1024 * 1024, 'x')), 413);
    // A change list over 1 MB neither.
    Use(Bob);
    // The padding of 1048577 characters is one over 1 MB even before the JSON around it. Base 1 is
    // the newest revision, so the refusal cannot come from a stale base.
    const TMerge merge = RunMerge(id, Zip({{"Main.zvk", BaseIndex(id)}}),
                                  QJsonObject{{"pad", QString(1024 * 1024 + 1, 'x')}}, 1, "mine");
    EXPECT_EQ(merge.Result.Code, 413);
    EXPECT_EQ(Revisions(id, Bob).size(), 1);
}

TEST_F(TeamSyncProtocol, DeeplyNestedIndexesAreRefused)
{
    const QString id = SeedContainer(Container(BaseIndex(), {}));
    // Builds 300 pages, d0 to d299, each inside the one before, in XML that is otherwise well
    // formed. The depth is what gets refused.
    QByteArray deep = "<project><pages>";
    for (int i = 0; i < 300; ++i)
        deep += "<page ID=\"d" + QByteArray::number(i) + "\">";
    for (int i = 0; i < 300; ++i)
        deep += "</page>";
    deep += "</pages></project>";
    Use(Bob);
    const TCheck check = RunCheck(id, deep);
    EXPECT_EQ(check.Result.Code, 400);
    // A refused check must leave the lists empty, or the caller might act on half a comparison.
    EXPECT_TRUE(check.Info.PageLocalInfo.IsEmpty());
}

TEST_F(TeamSyncProtocol, AnIndexNamingOnePageOrMasterPageTwiceIsRefused)
{
    // A revision stamps one node per ID: a second one would stay unstamped and every later
    // check would find the project out of date.
    const QString id = SeedContainer(Container(BaseIndex(), {}));
    Use(Bob);
    // The second node differs from the first in name and mark, so just the shared ID makes the two
    // a repeat.
    const struct {
        const char *Case;
        QByteArray Index;
    } cases[] = {
        {"page", IndexXml({{"p1", "One", 1, false, false, 0}, {"p1", "Again", 1, true, false, 0}},
                          {{"m1", "Frame", 1, false, false, 0}}, id, 2)},
        {"master page", IndexXml({{"p1", "One", 1, false, false, 0}},
                                 {{"m1", "Frame", 1, false, false, 0}, {"m1", "Again", 1, true, false, 0}}, id, 2)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        const TLogTail log;
        const TCheck check = RunCheck(id, c.Index);
        EXPECT_EQ(check.Result.Code, 400);
        // The user reads the refusal in his language; the service's reason is in the log.
        EXPECT_EQ(check.Result.ServerMessage, MessageTable[msgTeamSyncDataDamaged]);
        EXPECT_TRUE(log.Text().contains("twice")) << log.Text().toStdString();
    }
}

TEST_F(TeamSyncProtocol, RepliesBecomeRecordsAsTheServiceWroteThem)
{
    const TEnglishMessageTexts english;
    Use(Bob);
    // A conflict with messages but no lists is still a conflict; a failed check is empty.
    ReplyWith(R"({"code":0,"message":"ok","payload":{"base_version":4,"ShareURL":"u",
                  "page":{"conflict":{"messages":["first","second"]},"local":{"remove":["r"]}}}})");
    // The replies are fixed ones, so the project ID and the index given here have no influence on
    // the result.
    TCheck check = RunCheck("any", "<project/>");
    EXPECT_EQ(check.Result.Code, 0);
    EXPECT_EQ(check.Info.BaseVersion, 4);
    EXPECT_EQ(check.Info.ShareURL, "u");
    EXPECT_TRUE(check.Info.PageHasConflict());
    EXPECT_EQ(check.Info.PageConflictInfo.ServerMessage, (QStringList{"first", "second"}));
    // Lists that the reply leaves out come out empty rather than making it unreadable.
    EXPECT_TRUE(check.Info.PageConflictInfo.MinSyncInfo.RemoteInfo.IsEmpty());
    EXPECT_EQ(check.Info.PageLocalInfo.RemovePages, QStringList{"r"});
    EXPECT_FALSE(check.Info.MasterHasConflict());
    // A failure code together with a filled payload: the payload has to be ignored, so the base
    // stays 0 and the list empty.
    ReplyWith(R"({"code":7,"message":"busy","payload":{"base_version":4,"page":{"local":{"add":["x"]}}}})");
    check = RunCheck("any", "<project/>");
    EXPECT_EQ(check.Result.Code, 7);
    // The user's text is built from the code; the service's own word "busy" does not appear in it.
    EXPECT_EQ(check.Result.ServerMessage, FormatMsg(msgServiceRefusedRequest, {QStringLiteral("7")}));
    EXPECT_EQ(check.Info.BaseVersion, 0);
    EXPECT_TRUE(check.Info.PageLocalInfo.IsEmpty());
    // One body is no JSON, the other is JSON without a code. Without a code there is no telling
    // success from failure, so both count as the client's own failure, 1.
    for (const QByteArray &unreadable : {QByteArray("not a reply"), QByteArray(R"({"message":"no code","payload":{}})")}) {
        ReplyWith(unreadable);
        check = RunCheck("any", "<project/>");
        EXPECT_EQ(check.Result.Code, 1);
        EXPECT_EQ(check.Result.ServerMessage, MessageTable[msgTeamSyncAnswerUnreadable]);
    }

    // A merge answer with a patch is downloaded as a patch even when it names an index too;
    // without one the index is.
    const QString patchUrl = Service->Api("/test/text?body=PATCH");
    const QString indexUrl = Service->Api("/test/text?body=INDEX");
    // An empty "patch" counts as no patch, so the second case falls back to the index. The
    // addresses return the words PATCH and INDEX, which shows which one was fetched.
    const struct {
        QString Payload;
        QByteArray Data;
        bool IsIndex;
    } merges[] = {
        {QStringLiteral(R"({"patch":"%1","index":"%2"})").arg(patchUrl, indexUrl), "PATCH", false},
        {QStringLiteral(R"({"patch":"","index":"%1"})").arg(indexUrl), "INDEX", true},
    };
    for (const auto &m : merges) {
        ReplyWith(QStringLiteral(R"({"code":0,"message":"ok","payload":%1})").arg(m.Payload).toUtf8());
        const TMerge merge = RunMerge("any", "p", Diff({}), 1, "mine");
        EXPECT_EQ(merge.Result.Code, 0);
        // The client's own text again, in place of the "ok" from the reply.
        EXPECT_EQ(merge.Result.ServerMessage, "Sync successfully.");
        EXPECT_EQ(merge.Data, m.Data);
        EXPECT_EQ(merge.IsIndex, m.IsIndex);
    }

    // Lock lists: a service error gives an empty list, an unreadable one none; times are UTC.
    auto locks = [](bool *AGiven, TEnterpriseCallBackInfo *AResult) {
        // Tells through AGiven whether the callback got a list at all, which the returned value
        // cannot show: an empty list and a null one both come back empty.
        bool done = false;
        QList<TEnterprisePageLockInfo> list;
        TZorvEnterpriseSync().GetPagesLockInfo(
            nullptr, "any", [&](const QList<TEnterprisePageLockInfo> *AList, const TEnterpriseCallBackInfo &AInfo) {
                done = true;
                *AGiven = AList != nullptr;
                *AResult = AInfo;
                if (AList)
                    list = *AList;
            });
        EXPECT_TRUE(zvtest::WaitFor([&] { return done; }));
        return list;
    };
    bool given = false;
    TEnterpriseCallBackInfo result;
    ReplyWith(R"({"code":0,"message":"ok","locks":[{"pageID":"p1","userID":5,"lockTime":"2026-03-01T10:00:00+08:00"}]})");
    QList<TEnterprisePageLockInfo> list = locks(&given, &result);
    ASSERT_EQ(list.size(), 1);
    // 10:00 at eight hours ahead of UTC is 02:00 UTC on the same day.
    EXPECT_EQ(list[0].LockTime, QDateTime(QDate(2026, 3, 1), QTime(2, 0), Qt::UTC));
    // QDateTime compares moments, not zones, so the line above would also hold for a local time.
    EXPECT_EQ(list[0].LockTime.timeSpec(), Qt::UTC);
    // A refusal by the service was read without trouble, so the callback gets a list, though an
    // empty one.
    ReplyWith(R"({"code":9,"message":"no"})");
    EXPECT_TRUE(locks(&given, &result).isEmpty());
    EXPECT_TRUE(given);
    EXPECT_EQ(result.Code, 9);
    // Here userID is a string where the good reply has a number. The whole answer then counts as
    // unreadable: no list, and code 1 although the service said 0.
    ReplyWith(R"({"code":0,"locks":[{"pageID":"p1","userID":"5"}]})");
    locks(&given, &result);
    EXPECT_FALSE(given);
    EXPECT_EQ(result.Code, 1);
    EXPECT_EQ(result.ServerMessage, "Failed to get the editing permission.");
}

TEST_F(TeamSyncProtocol, AProjectTheProgramWroteIsPushedCheckedAndTakesItsIndex)
{
    // The program's own team file, not a hand-made one: the service must read what it writes.
    const TZorvProjectType savedType = CurrentProjectType;
    // Puts the global project type back on every way out, including a failed ASSERT, which returns
    // early. It is declared before the manager and therefore destroyed after it, so the factory
    // instance is not released while the manager is alive.
    struct TRestore {
        TZorvProjectType Type;
        // The factory instance the project manager makes goes with the test too.
        ~TRestore()
        {
            CurrentProjectType = Type;
            ReleaseFactoryInstance();
        }
    } restore{savedType};
    // Must be set before the manager makes the project, since the test needs a team file with sync
    // attributes in its index.
    CurrentProjectType = ptTeamProject;
    TProjectManager manager;
    QObject parent;
    TZorvProjectParams params;
    params.FProjectTitle = QStringLiteral("Written");
    ASSERT_TRUE(manager.CreateNew(&parent, nullptr, params));
    const QString file = FDir.filePath("Written.zvt");
    manager.SaveProjectToFile(file, sstNormal);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray container = f.readAll();
    f.close();
    // Kept as the program wrote it, for comparison with what the service made of it.
    const QByteArray written = Unzip(container).value("Main.zvk");
    const QList<TZorvAbstractNode *> pages = manager.Document()->GetMainModule()->GetAllVisibleNodes(false);
    ASSERT_FALSE(pages.isEmpty());
    const QString pageId = pages.first()->ID();
    // Without this attribute in the written index, the version checks after the push would say
    // nothing about the program's own file.
    ASSERT_FALSE(NodeAttr(written, pageId, "syncversion").isEmpty());

    Use(Ann);
    bool done = false;
    QString syncId;
    QByteArray index;
    TZorvEnterpriseSync().Push(nullptr, "mine",
                               [&](const QString &AID, QIODevice *AStream, const TEnterpriseCallBackInfo &AResult) {
                                   done = true;
                                   syncId = AID;
                                   index = AStream ? AStream->readAll() : QByteArray();
                                   EXPECT_EQ(AResult.Code, 0) << AResult.ServerMessage.toStdString();
                               },
                               file);
    ASSERT_TRUE(zvtest::WaitFor([&] { return done; }));
    // The page was stored with the first revision, so the service has stamped 1 into an index it
    // did not write itself.
    EXPECT_EQ(NodeAttr(index, pageId, "syncversion"), "1");
    EXPECT_EQ(NodeAttr(index, pageId, "ismodified"), "False");
    EXPECT_EQ(RunCheck(syncId, index).Result.Code, 2);
    const QJsonArray projects =
        zvtest::FetchJson(Service->Api(QStringLiteral("/coproject/list?Token=") + Ann.Token)).value("payload").toArray();
    // Stays empty when the new project is not in the list.
    QString platform;
    for (const QJsonValue &v : projects)
        if (v.toObject().value("ID").toString() == syncId)
            platform = v.toObject().value("Platform").toString();
    // The platform the service lists has to be the one written in the file.
    EXPECT_TRUE(written.contains(("platform=\"" + platform + "\"").toUtf8())) << platform.toStdString();

    // Stored in the file, the answered index still makes a valid team project.
    QByteArray updated = container;
    // The buffer writes into the copy, so the pushed container stays unchanged.
    QBuffer stream(&updated);
    stream.open(QIODevice::ReadWrite);
    QBuffer indexStream(&index);
    indexStream.open(QIODevice::ReadOnly);
    manager.Document()->EnterpriseUpdateIndexData(&stream, &indexStream);
    // The update leaves the position wherever it stopped; the format check is to start at the
    // beginning of the file.
    stream.seek(0);
    EXPECT_TRUE(TProjectManager::ValidateFileFormat(&stream));
    EXPECT_TRUE(Unzip(stream.data()).value("Main.zvk").contains(QStringLiteral("syncid=\"%1\"").arg(syncId).toUtf8()));

    // A page changed in the program goes up as an update.
    const QByteArray changed = QByteArray(index).replace(
        QStringLiteral("ID=\"%1\"").arg(pageId).toUtf8(), QStringLiteral("ID=\"%1\" ismodified=\"True\"").arg(pageId).toUtf8());
    const TCheck check = RunCheck(syncId, changed);
    ASSERT_EQ(check.Result.Code, 0) << check.Result.ServerMessage.toStdString();
    // The changed page is known to the service, so it has to be listed as an update and not as an
    // add.
    EXPECT_EQ(check.Info.PageRemoteInfo.UpdatePages, QStringList{pageId});
}
