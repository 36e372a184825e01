/*
 * Sends the team requests of the sync manager to a local service and checks both the reply the
 * client reports and what the service has stored. Each request takes callbacks and answers later,
 * so the tests pass lambdas that fill local variables and then wait. Three accounts, an owner, a
 * member and a stranger, cover who may do what; Use() picks the one that sends the next requests.
 * They are shared by the suite while projects are seeded per test, so a test may find projects
 * that others left behind. Many tests run a table of cases whose rows build on each other.
 */
#include "TeamTestSupport.h"

#include <document/UHtmlOptions.h>
#include <foundation/UMessageTable.h>

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace cloudtest;
using Enterprise::TSyncManager;

namespace {

class TeamRequests : public TeamServiceTest
{
public:
    static void SetUpTestSuite()
    {
        TeamServiceTest::SetUpTestSuite();
        // Kept for the whole suite, so whatever one test stores for these accounts stays visible
        // to the tests after it.
        Owner = NewAccount("owner");
        Member = NewAccount("member");
        Stranger = NewAccount("stranger");
    }

protected:
    /** Counts the "Change" triggers of a record. */
    struct TChangeCount {
        explicit TChangeCount(TProjectInfo &ARecord)
        {
            // Registers its own address and never takes it back, so the counter must stay in place
            // and nothing may change the record once the counter is gone.
            ARecord.AddEvent("Change", TNotifyEvent(this, &TChangeCount::Changed));
        }
        void Changed(QObject *) { ++Count; }
        int Count = 0;
    };

    /** The members a contributors or contacts request gives, as e-mails (nil: "nil"). */
    QStringList MemberEmails(const std::function<void(Enterprise::TMemberListProc, Enterprise::TStrProc)> &ARequest)
    {
        // The callbacks write to this function's locals, so it has to wait for the outcome before
        // it returns.
        TRequestOutcome outcome;
        QStringList emails;
        ARequest(
            [&](const QList<TEnterpriseMemberInfo> *AList) {
                outcome.Done = true;
                // A null list and an empty one are different answers: null gives the single entry
                // "nil", an empty list gives no entries.
                if (!AList)
                    emails << "nil";
                else
                    for (const TEnterpriseMemberInfo &m : *AList)
                        emails << m.FEmail;
            },
            outcome.Fail());
        EXPECT_TRUE(outcome.Wait());
        // The prefix keeps a refusal's text from passing for an e-mail in a comparison.
        if (outcome.Failed)
            emails << "failed: " + outcome.Message;
        return emails;
    }

    QStringList Contributors(const QString &AID)
    {
        // GetContributorsInfo takes the failure callback first, the recent contacts request the
        // success callback; the lambda puts them in the order each expects.
        return MemberEmails([&](auto ok, auto fail) { TSyncManager().GetContributorsInfo(nullptr, AID, fail, ok); });
    }

    /** The outcome of a request with a text success. */
    TRequestOutcome Send(const std::function<void(Enterprise::TStrProc AFail, Enterprise::TStrProc AOk)> &ARequest)
    {
        // Success and failure both leave their text in Message, so callers have to look at Failed
        // to tell them apart.
        TRequestOutcome outcome;
        ARequest(outcome.Fail(), [&](const QString &AText) {
            outcome.Done = true;
            outcome.Message = AText;
        });
        EXPECT_TRUE(outcome.Wait());
        return outcome;
    }

    static inline TTeamAccount Owner, Member, Stranger;
};

} // namespace

TEST_F(TeamRequests, TheListHoldsTheCallersProjectsNewestFirst)
{
    // The dates lie far ahead so that these two sort before projects other tests left for the same
    // owner: 2099 comes first, then 2098.
    const QString older = SeedProject(Owner, "Older", {Member}, {}, {{"updated", "2098-01-01T00:00:00.000Z"}});
    const QString newer = SeedProject(Owner, "Newer", {}, {},
                                      {{"updated", "2099-02-01T00:00:00.000Z"}, {"platform", "MtPad"}, {"published", "1"}});
    // Belongs to an account that shares nothing with the other two, so it must not appear in
    // either list.
    SeedProject(Stranger, "Not ours");
    const struct {
        TTeamAccount *Who;
        QStringList Titles;
        QList<bool> Mine;
    } cases[] = {
        {&Owner, {"Newer", "Older"}, {true, true}},
        {&Member, {"Older"}, {false}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Who->Email.toStdString());
        Use(*c.Who);
        TProjectInfoList list;
        TRequestOutcome outcome;
        TSyncManager().LoadProjectInfoList(
            nullptr,
            [&](TProjectInfoList &&AList) {
                // The list arrives as an rvalue; moving it out keeps the records beyond the
                // callback.
                list = std::move(AList);
                outcome.Done = true;
            },
            outcome.Fail());
        ASSERT_TRUE(outcome.Wait());
        ASSERT_FALSE(outcome.Failed) << outcome.Message.toStdString();
        QStringList titles;
        QList<bool> mine;
        for (const auto &p : list) {
            titles << p->Title;
            mine << p->IsMine;
        }
        // Earlier tests may have left projects of the owner: ours are the first.
        EXPECT_EQ(titles.mid(0, c.Titles.size()), c.Titles);
        // IsMine depends on who asks: the same project "Older" is true for the owner and false for
        // the member.
        EXPECT_EQ(mine.mid(0, c.Mine.size()), c.Mine);
        EXPECT_FALSE(titles.contains("Not ours"));
    }
    // The second pass looks at the details of the records, again as the owner.
    Use(Owner);
    TProjectInfoList list;
    TRequestOutcome outcome;
    TSyncManager().LoadProjectInfoList(nullptr, [&](TProjectInfoList &&AList) { list = std::move(AList), outcome.Done = true; },
                                       outcome.Fail());
    ASSERT_TRUE(outcome.Wait());
    // At least two, as there may be leftovers; an ASSERT because the lines below index the first
    // two entries.
    ASSERT_GE(list.size(), 2u);
    EXPECT_EQ(list[0]->ID, newer);
    EXPECT_EQ(list[0]->Platform, MtPad);
    EXPECT_TRUE(list[0]->IsPublished());
    // The share address comes from the service and exists only while the project is published, so
    // the unpublished one below has none.
    EXPECT_TRUE(list[0]->ShareURL().startsWith(Service->Root() + "/share/"));
    EXPECT_EQ(list[0]->UpdateTime, QDateTime(QDate(2099, 2, 1), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(list[1]->ID, older);
    EXPECT_FALSE(list[1]->IsPublished());
    EXPECT_TRUE(list[1]->ShareURL().isEmpty());
}

TEST_F(TeamRequests, ARepliedListWithoutPayloadIsEmptyAndMembersWithoutItNil)
{
    Use(Owner);
    // A successful reply without a payload serves all three requests below. The project list
    // treats it as empty, while the two member requests hand over a null list.
    ReplyWith(R"({"code":0,"message":"ok"})");
    bool listed = false;
    // Starts at a value the list cannot have here, so the 0 below must come from the callback.
    size_t count = 99;
    TSyncManager().LoadProjectInfoList(
        nullptr,
        [&](TProjectInfoList &&AList) {
            listed = true;
            count = AList.size();
        },
        {});
    ASSERT_TRUE(zvtest::WaitFor([&] { return listed; }));
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(Contributors("any"), QStringList{"nil"});
    EXPECT_EQ(MemberEmails([](auto ok, auto fail) { TSyncManager().GetRecentAddContributorsInfo(nullptr, ok, fail); }),
              QStringList{"nil"});
}

TEST_F(TeamRequests, TheOwnerAddsAndRemovesContributorsAndTheServicesRefusalsArrive)
{
    // New accounts for this test alone, so that their contacts and memberships start empty.
    const TTeamAccount joiner = NewAccount("joiner");
    const TTeamAccount second = NewAccount("second");
    const QString id = SeedProject(Owner, "Team", {Member});
    Use(Owner);
    // The owner is listed first although only Member was named when seeding.
    EXPECT_EQ(Contributors(id), (QStringList{Owner.Email, Member.Email}));
    // The rows run in order against one project and depend on each other. The first two add the
    // accounts that the third finds already present, and Member is removed in the last row because
    // earlier rows need a member who is not the owner.
    const struct {
        TTeamAccount *Who;
        const char *Path;
        QString Email;
        QString Outcome;
    } cases[] = {
        {&Owner, "add", joiner.Email, joiner.Email},
        {&Owner, "add", second.Email, second.Email},
        // Sent as typed; the request framework trims every parameter on the way.
        // The user reads each refusal as the route means it: the one 404 of adding is an
        // e-mail nobody uses, unless the admission refused the caller as no member.
        {&Owner, "add", " " + second.Email, "failed: " + MessageTable[msgTeamAlreadyMember]},
        {&Owner, "add", "nobody@example.test", "failed: " + MessageTable[msgTeamNoSuchAccount]},
        {&Owner, "add", Member.Email, "failed: " + MessageTable[msgTeamAlreadyMember]},
        {&Member, "add", Stranger.Email, "failed: " + MessageTable[msgTeamOwnerOnly]},
        {&Stranger, "add", Stranger.Email, "failed: " + MessageTable[msgTeamNotMember]},
        {&Owner, "remove", Owner.Email, "failed: " + MessageTable[msgTeamOwnerCannotBeRemoved]},
        {&Member, "remove", joiner.Email, "failed: " + MessageTable[msgTeamOwnerOnly]},
        {&Owner, "remove", "nobody@example.test", "failed: " + MessageTable[msgTeamAccountNotMember]},
        {&Stranger, "remove", Member.Email, "failed: " + MessageTable[msgTeamNotMember]},
        {&Owner, "remove", Member.Email, Member.Email},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((QString::fromLatin1(c.Path) + " " + c.Email).toStdString());
        // Switches the account before each request, as the refusals depend on who calls: a member
        // is told that only the owner may do this, a stranger that they are no member.
        Use(*c.Who);
        const TRequestOutcome o = Send([&](auto fail, auto ok) {
            if (QLatin1String(c.Path) == QLatin1String("add"))
                TSyncManager().AddProjectContributor(nullptr, id, fail, ok, c.Email);
            else
                TSyncManager().RemoveProjectContributor(nullptr, id, fail, ok, c.Email);
        });
        // On success the reply's text is the e-mail that was added or removed. Compared as
        // std::string so that a failed check prints readable text.
        EXPECT_EQ((o.Failed ? "failed: " + o.Message : o.Message).toStdString(), c.Outcome.toStdString());
    }
    Use(Owner);
    // The table's net effect: joiner and second were added in this order and Member has gone.
    EXPECT_EQ(Contributors(id), (QStringList{Owner.Email, joiner.Email, second.Email}));
    // The owner's contacts, the latest added first; nobody else's.
    EXPECT_EQ(MemberEmails([](auto ok, auto fail) { TSyncManager().GetRecentAddContributorsInfo(nullptr, ok, fail); })
                  .mid(0, 2),
              (QStringList{second.Email, joiner.Email}));
    // This account was added by somebody else but has added nobody, so the list is empty and not
    // "nil".
    Use(joiner);
    EXPECT_EQ(MemberEmails([](auto ok, auto fail) { TSyncManager().GetRecentAddContributorsInfo(nullptr, ok, fail); }),
              QStringList{});
}

TEST_F(TeamRequests, UnpublishingEmptiesTheMissingValuesWithOneChangeEach)
{
    const QString id = SeedProject(Owner, "Shown", {}, {}, {{"published", "1"}, {"password", "pw"}});
    Use(Owner);
    // The record starts out as a dialog would hold it for a published project, with all four shown
    // values filled.
    TProjectInfo record;
    record.ID = id;
    record.SetIsPublished(true);
    record.SetKey("k");
    record.SetShareURL("https://share.test/k");
    record.SetPassword("pw");
    // Created after the values are set, so that it counts only the changes the reply makes.
    TChangeCount changes(record);
    TProjectInfo *delivered = nullptr;
    // No wanted state is passed: the same call unpublishes a published project and publishes an
    // unpublished one.
    TSyncManager().PublishedProject(nullptr, &record, {}, [&](TProjectInfo *AProject) { delivered = AProject; });
    ASSERT_TRUE(zvtest::WaitFor([&] { return delivered != nullptr; }));
    EXPECT_EQ(delivered, &record);
    EXPECT_FALSE(record.IsPublished());
    EXPECT_TRUE(record.Key().isEmpty());
    EXPECT_TRUE(record.ShareURL().isEmpty());
    EXPECT_TRUE(record.Password().isEmpty());
    // One each for the published flag, key, address and password. Since a setter is silent when
    // its value stays the same, all four must really have changed.
    EXPECT_EQ(changes.Count, 4);
    EXPECT_FALSE(StoredProject(id).value("published").toBool());
    // Published again: the service's address and the kept password arrive.
    delivered = nullptr;
    TSyncManager().PublishedProject(nullptr, &record, {}, [&](TProjectInfo *AProject) { delivered = AProject; });
    ASSERT_TRUE(zvtest::WaitFor([&] { return delivered != nullptr; }));
    EXPECT_TRUE(record.IsPublished());
    EXPECT_FALSE(record.Key().isEmpty());
    EXPECT_EQ(record.ShareURL(), Service->Root() + "/share/" + record.Key());
    EXPECT_EQ(record.QRCodeURL, record.ShareURL());
    // Unpublishing emptied the password in the record, so this value can only have come back from
    // the service.
    EXPECT_EQ(record.Password(), "pw");
    // A stranger's attempt fails with the record, which stays as it was.
    Use(Stranger);
    // The failure callback hands back the record along with the text, so the caller knows which
    // project was refused.
    QString failure;
    TProjectInfo *failed = nullptr;
    TSyncManager().PublishedProject(
        nullptr, &record,
        [&](const QString &AMessage, TProjectInfo *AProject) {
            failure = AMessage;
            failed = AProject;
        },
        {});
    ASSERT_TRUE(zvtest::WaitFor([&] { return failed != nullptr; }));
    EXPECT_EQ(failure, MessageTable[msgTeamNotMember]);
    EXPECT_TRUE(record.IsPublished());
}

TEST_F(TeamRequests, FreeingAllLocksReportsThroughTheCallbackAndFreesOnlyTheCallers)
{
    const QString id = SeedProject(Owner, "Locked", {Member});
    // Two locks for the owner and one for the member show whether freeing is limited to the
    // caller's own.
    SeedLock(id, "p1", Owner);
    SeedLock(id, "p2", Owner);
    SeedLock(id, "m1", Member);
    auto freeAll = [&](const TTeamAccount *AWho) {
        // Null keeps the account in use, which the offline call at the end relies on.
        if (AWho)
            Use(*AWho);
        // Stays empty until the callback runs, so no reply is told apart from a reply with code 0.
        std::optional<TEnterpriseCallBackInfo> info;
        TSyncManager().FreeUserAllLockPages(nullptr, id, [&](const TEnterpriseCallBackInfo &AInfo) { info = AInfo; });
        EXPECT_TRUE(zvtest::WaitFor([&] { return info.has_value(); }));
        // Without a callback the result is a code none of the checks expects, so they fail as
        // well.
        return info.value_or(TEnterpriseCallBackInfo{-99, {}});
    };
    const TEnterpriseCallBackInfo stranger = freeAll(&Stranger);
    EXPECT_EQ(stranger.Code, 404);
    EXPECT_EQ(stranger.ServerMessage, MessageTable[msgTeamNotMember]);
    EXPECT_EQ(freeAll(&Owner).Code, 0);
    // Maps each holder's ID to the locked page. The owner's p1 and p2 are gone and the member's m1
    // remains.
    const QMultiMap<qint64, QString> left = Locks(id, Member);
    EXPECT_EQ(left.values(), QStringList{"m1"});
    EXPECT_EQ(left.keys(), QList<qint64>{Member.ID});
    // No answer at all is a failure the client found: code 1.
    TURLHelper::ApiBase = QStringLiteral("http://127.0.0.1:%1/v3").arg(ClosedPort());
    const TEnterpriseCallBackInfo offline = freeAll(nullptr);
    EXPECT_EQ(offline.Code, 1);
    EXPECT_FALSE(offline.ServerMessage.isEmpty());
}

TEST_F(TeamRequests, TheOptionsChainStopsAtTheFirstFailureWithItsText)
{
    QTemporaryDir dir;
    const QString png = dir.filePath("icon.png");
    const QString text = dir.filePath("icon.txt");
    {
        // The block closes both files, so their bytes are written out before a request reads them.
        QFile f(png);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The eight bytes of the PNG signature and some filler: enough for the service to accept
        // the file as an icon. The length is given because the text has to be taken byte for byte.
        f.write(QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(64, 'x'));
        QFile t(text);
        ASSERT_TRUE(t.open(QIODevice::WriteOnly));
        t.write("not a picture");
    }
    const QString id = SeedProject(Owner, "Options", {Member}, {}, {{"password", "old"}});
    // The chain sends the icon, then the settings, then the password, and each of the first three
    // rows fails one step further on. The third row shows that nothing is rolled back: the options
    // are stored although the password stays "old". Stored options remain for later rows, so the
    // rows that expect none have to come first.
    const struct {
        const char *Name;
        TTeamAccount *Who;
        QString Icon;
        QString Password;
        QString Failure;
        bool OptionsStored;
        QString StoredPassword;
    } cases[] = {
        {"icon refused", &Owner, text, "new1", MessageTable[msgCloudIconRefused], false, "old"},
        {"settings refused", &Stranger, png, "new2", MessageTable[msgTeamNotMember], false, "old"},
        {"password refused", &Member, png, "has blank", MessageTable[msgEnterpriseSharePasswordError], true, "old"},
        {"all pass", &Owner, png, "new4", "", true, "new4"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        Use(*c.Who);
        THtmlOptions options;
        options.BrowserIcon = c.Icon;
        options.ShowQRCode = true;
        TRequestOutcome outcome;
        TSyncManager().SetHTMLConfig(nullptr, id, outcome.Fail(), [&] { outcome.Done = true; }, options, c.Password);
        ASSERT_TRUE(outcome.Wait());
        // Success brings no text, so an empty Failure stands for a chain that ran to its end.
        EXPECT_EQ(outcome.Message, c.Failure);
        const QJsonObject stored = StoredProject(id);
        // The options are kept as JSON text inside a field and so need parsing a second time; with
        // none stored this gives an empty object.
        const QJsonObject config = QJsonDocument::fromJson(stored.value("options").toString().toUtf8()).object();
        EXPECT_EQ(!config.isEmpty(), c.OptionsStored);
        // The options started with a file path; the stored logo is the address the upload gave for
        // it.
        if (c.OptionsStored)
            EXPECT_TRUE(QUrl(config.value("logo").toString()).isValid());
        EXPECT_EQ(stored.value("password").toString(), c.StoredPassword);
    }
}

TEST_F(TeamRequests, SharePasswordRule)
{
    const QString id = SeedProject(Owner, "Password");
    Use(Owner);
    // Fifty characters are allowed and fifty-one are not, a blank is refused, and an empty
    // password is valid.
    const struct {
        QString Password;
        QString Failure;
    } cases[] = {
        {QString(50, 'a'), ""},
        {QString(51, 'a'), MessageTable[msgEnterpriseSharePasswordError]},
        {"a b", MessageTable[msgEnterpriseSharePasswordError]},
        {"", ""},
    };
    TProjectInfo record;
    record.ID = id;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Password.toStdString());
        TRequestOutcome outcome;
        TSyncManager().ChangeSharePassword(nullptr, &record, outcome.Fail(), [&] { outcome.Done = true; }, c.Password);
        ASSERT_TRUE(outcome.Wait());
        EXPECT_EQ(outcome.Message, c.Failure);
        // Refused rows are not looked up. The last row replaces the fifty letters stored by the
        // first with an empty text, so it also shows that a password can be cleared.
        if (c.Failure.isEmpty())
            EXPECT_EQ(StoredProject(id).value("password").toString(), c.Password);
    }
}

TEST_F(TeamRequests, DownloadingTheProjectGivesItsNewestRevision)
{
    // Each revision gives author, time, message and content, the older one first. The download
    // further down has to bring "second", the content of the later one.
    const QString id = SeedProject(Owner, "Fetched", {Member},
                                   {{"ann", "2026-01-01T00:00:00Z", "one", "first"},
                                    {"bob", "2026-01-02T00:00:00Z", "two", "second"}});
    Use(Member);
    QTemporaryDir dir;
    TProjectInfo record;
    record.ID = id;
    QString url, savePath;
    TRequestOutcome outcome;
    // Downloading takes two requests: this one only finds the address and passes the save path
    // through unchanged, and the next one fetches the file.
    TSyncManager().GetProjectDownloadURL(nullptr, dir.filePath("p.zvt"), outcome.Fail(),
                                         [&](const QString &AURL, const QString &APath) {
                                             url = AURL;
                                             savePath = APath;
                                             outcome.Done = true;
                                         },
                                         &record);
    ASSERT_TRUE(outcome.Wait());
    ASSERT_FALSE(outcome.Failed) << outcome.Message.toStdString();
    EXPECT_EQ(savePath, dir.filePath("p.zvt"));
    EXPECT_TRUE(url.startsWith(Service->Api("/coprojectsync/file/"))) << url.toStdString();
    EXPECT_EQ(url.section('/', -1).size(), 32); // 128 random bits
    const TRequestOutcome saved = Send([&](auto fail, auto ok) { TSyncManager().DownladProject(nullptr, savePath, fail, {}, ok, url); });
    EXPECT_FALSE(saved.Failed) << saved.Message.toStdString();
    // A finished download reports the path it wrote to, which makes the read below use the
    // reported file.
    EXPECT_EQ(saved.Message, savePath);
    EXPECT_EQ(zvtest::ReadAll(savePath), "second");
    // Not a web address: refused, nothing written.
    const TRequestOutcome local =
        Send([&](auto fail, auto ok) { TSyncManager().DownladProject(nullptr, dir.filePath("x"), fail, {}, ok, "file:///etc/hosts"); });
    EXPECT_TRUE(local.Failed);
    EXPECT_FALSE(QFile::exists(dir.filePath("x")));
}

TEST_F(TeamRequests, OnlyTheOwnerRemovesAProject)
{
    const QString id = SeedProject(Owner, "Doomed", {Member});
    TProjectInfo record;
    record.ID = id;
    Use(Member);
    TRequestOutcome refused;
    // The success callback is empty, so a removal that went through would be noticed as a wait
    // that never ends in an outcome.
    TSyncManager().RemoveCloudProject(nullptr, &record, refused.Fail(), {});
    ASSERT_TRUE(refused.Wait());
    EXPECT_EQ(refused.Message, MessageTable[msgTeamOwnerOnly]);
    // The refusal has to leave the stored project as it was, not just report an error.
    EXPECT_EQ(StoredProject(id).value("title").toString(), "Doomed");
    Use(Owner);
    TProjectInfo *removed = nullptr;
    // The callback returns the same record that was passed in, so the caller can find the entry to
    // take away.
    TSyncManager().RemoveCloudProject(nullptr, &record, {}, [&](TProjectInfo *AProject) { removed = AProject; });
    ASSERT_TRUE(zvtest::WaitFor([&] { return removed == &record; }));
    // Asked directly, the service no longer knows the project.
    EXPECT_EQ(StoredProject(id).value("code").toInt(), 404);
}

TEST_F(TeamRequests, AReviewNoticeIsStoredForMembersOnly)
{
    const QString id = SeedProject(Owner, "Reviewed", {Member});
    // Besides the stranger, two sizes are refused: 101 addresses, even though they are all the
    // same, and a text of 10 * 1024 + 1 = 10241 characters.
    const struct {
        TTeamAccount *Who;
        QString Emails;
        QString Content;
        QString Failure;
    } cases[] = {
        {&Member, "a@example.test,b@example.test", "Please look", ""},
        {&Stranger, "a@example.test", "spam", MessageTable[msgTeamNotMember]},
        {&Member, QStringList(QVector<QString>(101, "x@example.test").toList()).join(','), "many",
         MessageTable[msgTeamReviewNoticeRefused]},
        {&Member, "a@example.test", QString(10 * 1024 + 1, 'c'), MessageTable[msgTeamReviewNoticeRefused]},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Content.left(8).toStdString());
        Use(*c.Who);
        TRequestOutcome outcome;
        TSyncManager().NotifyReview(nullptr, id, outcome.Fail(), [&](const QJsonObject &) { outcome.Done = true; },
                                    c.Emails, c.Content);
        ASSERT_TRUE(outcome.Wait());
        EXPECT_EQ(outcome.Message, c.Failure);
    }
    // The service lists the notices of all projects, so they are filtered by this one's ID.
    QJsonArray mine;
    for (const QJsonValue &v : zvtest::FetchJson(Service->Api("/test/review/notices")).value("payload").toArray())
        if (v.toObject().value("id").toString() == id)
            mine.append(v);
    // Four requests leave one notice: the refused ones must not be stored, not even in part.
    ASSERT_EQ(mine.size(), 1);
    EXPECT_EQ(mine[0].toObject().value("emails").toString(), "a@example.test,b@example.test");
    EXPECT_EQ(mine[0].toObject().value("content").toString(), "Please look");
    // The call names no sender, yet the stored notice carries the e-mail of the account that made
    // it.
    EXPECT_EQ(mine[0].toObject().value("sender").toString(), Member.Email);
}
