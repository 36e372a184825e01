/*
 * Runs the HTTP call class, its file transfer wrappers and the address table against a local test
 * service and local ports. Most tests create a call with handlers that write into an outcome
 * record, send it, then run the event loop until a success or failure arrives and compare the
 * record. The access token, busy indicator and address table are shared by the whole process, so
 * the fixture clears the first two after each test, and the address table tests run in a process
 * of their own. Handlers must be in place before the call is sent.
 */
#include "HttpTestSupport.h"

#include <foundation/HalvikError.h>
#include <foundation/UMessageTable.h>
#include <foundation/UHttpUtilsEx.h>
#include <foundation/UURLHelper.h>
#include <foundation/UZorvLanguage.h>
#include <platform/ZvMessaging.h>

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>

using zvtest::WaitFor;

namespace {

class WebServiceCall : public ServiceTest
{
protected:
    // The token and the indicator outlive a single test. Without this reset, a later test would
    // send a token it never set, or drive an indicator belonging to an earlier test.
    void TearDown() override
    {
        SetAccessToken(QString());
        SetBusyIndicator(nullptr);
        ServiceTest::TearDown();
    }
};

/** What a THTTP reported. */
struct TCallOutcome {
    // Counters are used instead of flags so that a call reporting twice, or reporting both success
    // and failure, can be noticed.
    int Successes = 0;
    int Failures = 0;
    QJsonObject Reply;
    QString FailMessage;
    // Filled by OnErrorCode, separately from FailMessage, so that a test can check that both
    // handlers were given the same text.
    QString CodeMessage;
    int Code = 0;
    // Only OnSuccess and OnFail count. OnErrorCode on its own does not end a wait.
    bool Done() const { return Successes + Failures > 0; }
};

// Prepares a call without sending it; the test picks Get or Post and may change handlers or
// settings first. The handlers keep the bare outcome pointer, so the record must live until the
// call has reported or can no longer do so.
THTTP *Call(const QString &url, const THeaderParams &params, TCallOutcome *outcome, QObject *owner = nullptr)
{
    auto *http = new THTTP(owner, params, url);
    http->OnSuccess = [outcome](const QJsonObject &reply) {
        ++outcome->Successes;
        outcome->Reply = reply;
    };
    http->OnFail = [outcome](const QString &message) {
        ++outcome->Failures;
        outcome->FailMessage = message;
    };
    http->OnErrorCode = [outcome](const QString &message, int code) {
        outcome->CodeMessage = message;
        outcome->Code = code;
    };
    return http;
}

class CountingIndicator : public IBusyIndicator
{
public:
    void ShowIndicator(QObject *) override { ++Shown; }
    void HideIndicator() override { ++Hidden; }
    int Shown = 0;
    int Hidden = 0;
};

} // namespace

TEST_F(WebServiceCall, GetAddsTokenAndClientVersionToTheQuery)
{
    SetAccessToken("tok-123");
    TCallOutcome outcome;
    // The QPointer turns null when the object is deleted, which lets the last check see that the
    // call frees itself after reporting. The value "x&y=z" must be percent-encoded, or the service
    // would see two parameters, q=x and y=z.
    QPointer<THTTP> http = Call(Api("/test/echo"), {MakeHeaderParam("a", 1), MakeHeaderParam("q", "x&y=z")}, &outcome);
    http->Get();
    ASSERT_TRUE(WaitFor([&] { return outcome.Done(); }));
    ASSERT_EQ(outcome.Successes, 1);
    const QJsonObject query = outcome.Reply["query"].toObject();
    EXPECT_EQ(query["a"].toString(), "1");
    EXPECT_EQ(query["q"].toString(), "x&y=z");
    EXPECT_EQ(query["Token"].toString(), "tok-123");
    EXPECT_EQ(query["clientversion"].toString(), "3.1.2");
    // The order is read from an array because a QJsonObject sorts its keys and would lose it. The
    // caller's parameters come first, then Token, then clientversion.
    QStringList order;
    for (const auto &v : outcome.Reply["queryOrder"].toArray())
        order << v.toString();
    EXPECT_EQ(order, (QStringList{"a", "q", "Token", "clientversion"}));
    EXPECT_TRUE(WaitFor([&] { return http.isNull(); }));
}

TEST_F(WebServiceCall, PostSendsParametersAsFormFields)
{
    SetAccessToken("tok-123");
    QTemporaryDir dir;
    QFile f(dir.filePath("x.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("file body");
    // Closing flushes the contents to disk, so the call can read the complete file.
    f.close();
    TCallOutcome outcome;
    Call(Api("/test/echo"), {MakeHeaderParam("a", 1), MakeHeaderParam("doc", f.fileName(), FhFile)}, &outcome)->Post();
    ASSERT_TRUE(WaitFor([&] { return outcome.Done(); }));
    ASSERT_EQ(outcome.Successes, 1);
    const auto form = FormOf(outcome.Reply);
    EXPECT_EQ(form.value("a"), "1");
    // The expected value is a hash of the contents, not the path, which shows that the bytes of
    // the file were sent.
    EXPECT_EQ(form.value("doc"), QString::fromLatin1(QCryptographicHash::hash("file body", QCryptographicHash::Md5).toHex()));
    const QJsonObject query = outcome.Reply["query"].toObject();
    // With Post, the caller's parameters travel in the body while the token and client version
    // stay in the query. keys() returns sorted names, and upper case sorts first.
    EXPECT_EQ(query.keys(), (QStringList{"Token", "clientversion"}));
    EXPECT_FALSE(query.contains("a"));
}

TEST_F(WebServiceCall, ReplyCodesMapToOutcomes)
{
    const zvtest::RefusingPort refusing;
    const QString dead = QStringLiteral("http://127.0.0.1:%1/v3/x").arg(refusing.port());
    struct Case {
        QString url;
        int successes;
        int code;
        QString message;
    };
    // A code other than 0 is passed on as it is, negative ones included. Text that is not a JSON
    // object gives -2, while an empty body and a failed connection both give -1. An empty message
    // in a failing row means that any non-empty text will do.
    const QList<Case> cases = {
        {Api("/test/reply?code=0&message=fine"), 1, 0, ""},
        {Api("/test/reply?code=5&message=m"), 0, 5, "m"},
        {Api("/test/reply?code=-7&message=neg"), 0, -7, "neg"},
        {Api("/test/text?body=%7B%22data%22%3A1%7D"), 1, 0, ""}, // no "code": success
        {Api("/test/text?body=not%20json"), 0, -2, ""},
        {Api("/test/text?body=%5B1%5D"), 0, -2, ""}, // an array is not the reply object
        {Api("/test/text?body="), 0, -1, "Unknown error"},
        {dead, 0, -1, "Unknown error"},
    };
    for (const Case &c : cases) {
        TCallOutcome outcome;
        Call(c.url, EmptyHeaderParams(), &outcome)->Get();
        ASSERT_TRUE(WaitFor([&] { return outcome.Done(); })) << c.url.toStdString();
        // Gives a late second report the chance to arrive, so that the check for exactly one
        // outcome below can catch it.
        QCoreApplication::processEvents();
        EXPECT_EQ(outcome.Successes, c.successes) << c.url.toStdString();
        EXPECT_EQ(outcome.Successes + outcome.Failures, 1) << c.url.toStdString();
        if (c.successes == 0) {
            EXPECT_EQ(outcome.Code, c.code) << c.url.toStdString();
            EXPECT_EQ(outcome.FailMessage, outcome.CodeMessage);
            if (!c.message.isEmpty())
                EXPECT_EQ(outcome.FailMessage, c.message);
            else
                EXPECT_FALSE(outcome.FailMessage.isEmpty());
        }
    }
}

TEST_F(WebServiceCall, RaisingSuccessHandlerReportsMinusTwo)
{
    TCallOutcome outcome;
    auto *http = Call(Api("/test/reply?code=0"), EmptyHeaderParams(), &outcome);
    // Replaces the handler installed by Call, so Successes stays 0 and the wait can end only
    // through OnFail. An exception from the caller's handler is thus turned into a failure
    // carrying its message, with the same -2 as an unreadable reply.
    http->OnSuccess = [](const QJsonObject &) { throw EHalvikError("handler broke"); };
    http->Get();
    ASSERT_TRUE(WaitFor([&] { return outcome.Done(); }));
    EXPECT_EQ(outcome.Code, -2);
    EXPECT_EQ(outcome.FailMessage, "handler broke");
}

TEST_F(WebServiceCall, FreedOwnerGetsNoOutcomeAndTheCallGoes)
{
    TCallOutcome outcome;
    auto owner = std::make_unique<QObject>();
    QPointer<THTTP> http = Call(Api("/test/reply?code=0"), EmptyHeaderParams(), &outcome, owner.get());
    http->Get();
    // The owner goes before the event loop has run again, so the reply cannot have been delivered
    // yet. The call must then disappear without touching its handlers.
    owner.reset();
    ASSERT_TRUE(WaitFor([&] { return http.isNull(); }));
    // Handles events that are still queued; otherwise a late report would slip past the check
    // below.
    QCoreApplication::processEvents();
    EXPECT_FALSE(outcome.Done());
}

TEST_F(WebServiceCall, IndicatorShownAndHiddenOnce)
{
    auto indicator = std::make_shared<CountingIndicator>();
    // The test keeps its own shared pointer so that it can read the counters afterwards.
    SetBusyIndicator(indicator);
    TCallOutcome outcome;
    Call(Api("/test/reply?code=0"), EmptyHeaderParams(), &outcome)->Get();
    ASSERT_TRUE(WaitFor([&] { return outcome.Done(); }));
    EXPECT_EQ(indicator->Shown, 1);
    // There is no further wait here, so the indicator must already be hidden by the time the
    // outcome has been seen.
    EXPECT_EQ(indicator->Hidden, 1);
}

TEST_F(WebServiceCall, SignedCallsThroughTheServiceConvention)
{
    TCallOutcome outcome;
    auto *http = Call(Api("/test/signed"), {MakeHeaderParam("a", "v")}, &outcome);
    // Set before Post, so that the mode is in force when the request goes out.
    http->SignatureMode = smSignParameterAndContent;
    http->Post();
    ASSERT_TRUE(WaitFor([&] { return outcome.Done(); }));
    ASSERT_EQ(outcome.Successes, 1) << outcome.FailMessage.toStdString();
    EXPECT_EQ(outcome.Reply["data"].toObject()["echo"].toString(), "v");
}

TEST_F(WebServiceCall, FailedCallLogsNoToken)
{
    QStringList lines;
    SetHttpLogSink([&](const QString &line) { lines << line; });
    SetAccessToken("very-secret-token");
    const zvtest::RefusingPort refusing;
    // The token is written into the address as well as set as the access token, so the log has to
    // mask it wherever it comes from.
    const QString dead = QStringLiteral("http://127.0.0.1:%1/v3/sync/list?Token=very-secret-token").arg(refusing.port());
    TCallOutcome outcome;
    Call(dead, EmptyHeaderParams(), &outcome)->Get();
    ASSERT_TRUE(WaitFor([&] { return outcome.Done(); }));
    EXPECT_EQ(outcome.Code, -1);
    // Without this check, a call that logged nothing would pass the loop below without testing
    // anything.
    ASSERT_FALSE(lines.isEmpty());
    for (const QString &line : lines) {
        EXPECT_FALSE(line.contains("very-secret-token")) << line.toStdString();
        EXPECT_TRUE(line.contains("Token=***")) << line.toStdString();
    }
}

TEST_F(WebServiceCall, FileDownloadAndUploadWrappers)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("dl.bin");
    QString success, failure;
    QList<int> progress;
    (new TFileDownload(nullptr))->Download(Api("/test/download?size=5000"), target,
                                           [&](int p) { progress << p; },
                                           [&](const QString &m) { failure = m; },
                                           [&](const QString &f) { success = f; });
    // Waits for either handler, so a failed download ends the wait early and shows up in the
    // checks below instead of as a timeout.
    ASSERT_TRUE(WaitFor([&] { return !success.isEmpty() || !failure.isEmpty(); }));
    EXPECT_EQ(success, target);
    EXPECT_EQ(QFileInfo(target).size(), 5000);

    // Without clearing, the path from the first download would end the next wait at once.
    success.clear();
    (new TFileDownload(nullptr))->Download(Api("/test/text?status=404"), dir.filePath("none.bin"), nullptr,
                                           [&](const QString &m) { failure = m; },
                                           [&](const QString &f) { success = f; });
    ASSERT_TRUE(WaitFor([&] { return !success.isEmpty() || !failure.isEmpty(); }));
    EXPECT_EQ(failure, "File download failed");
    // A failed download must not leave a file at the target path that could be taken for a real
    // one.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("none.bin")));

    SetAccessToken("up-token");
    QJsonObject reply;
    failure.clear();
    (new TFileUpload(nullptr))->Upload(Api("/test/echo"), {MakeHeaderParam("file", target)}, nullptr,
                                       [&](const QString &m) { failure = m; },
                                       [&](const QJsonObject &r) { reply = r; });
    ASSERT_TRUE(WaitFor([&] { return !reply.isEmpty() || !failure.isEmpty(); }));
    EXPECT_EQ(reply["query"].toObject()["Token"].toString(), "up-token");
    // The parameter was made without FhFile, yet the service received the 5000 bytes downloaded
    // earlier, so Upload itself treats the value as the path of a file.
    EXPECT_EQ(reply["form"].toArray()[0].toObject()["size"].toInt(), 5000);

    // A refusal reaches the user in the interface's language, never in the service's words
    // (those go to the log); a caller without a reading of its own gets the general one.
    for (auto [url, expected] : {std::pair{Api("/test/reply?code=9&message=quota"),
                                           FormatMsg(msgServiceRefusedRequest, {QStringLiteral("9")})},
                                 std::pair{Api("/test/text?body=garbage"), QStringLiteral("Unknown error")}}) {
        // Both results are reset on each round; a failure left over from the previous one would
        // end the wait before the new call had answered.
        failure.clear();
        reply = QJsonObject();
        (new TFileUpload(nullptr))->Upload(url, {MakeHeaderParam("file", target)}, nullptr,
                                           [&](const QString &m) { failure = m; },
                                           [&](const QJsonObject &r) { reply = r; });
        ASSERT_TRUE(WaitFor([&] { return !reply.isEmpty() || !failure.isEmpty(); }));
        // The service's word "quota" must not appear: only its code, 9, is put into the translated
        // text.
        EXPECT_EQ(failure, expected);
        EXPECT_TRUE(reply.isEmpty());
    }
}

TEST(URLHelper, SetsFollowTheLanguage)
{
    // The address table belongs to the whole process: this runs in a process
    // of its own, so no other test sees these sites.
    if (!zvtest::InOwnProcess())
        return;
    // The service base ends in a slash on purpose. It has to be removed, or joining it with
    // "/feedback/error" would give a double slash.
    TServiceSites sites{"https://api.example.test/v3/", "https://www.example.test", "http://doc.example.test",
                        "http://proto.example.test", "http://promo.example.test", "help@example.test"};
    // The same sites serve both languages, so any difference after the second Refill comes from
    // the table's own paths and not from the hosts.
    TURLHelper::SetSites(sites, sites);
    TURLHelper::Refill(true);
    EXPECT_EQ(TURLHelper::ApiBase, "https://api.example.test/v3");
    EXPECT_EQ(TURLHelper::ErrorReportUrl, "https://api.example.test/v3/feedback/error");
    EXPECT_EQ(TURLHelper::UserURL.RegisterNew, "https://api.example.test/v3/user/register");
    EXPECT_EQ(TURLHelper::TeamURL.ProjectRevisions, "https://api.example.test/v3/coprojectsync/revisions");
    // The %s placeholder comes through unchanged, ready for the caller to fill in.
    EXPECT_EQ(TURLHelper::Api("/sync/list?Token=%s"), "https://api.example.test/v3/sync/list?Token=%s");
    EXPECT_TRUE(TURLHelper::IsServiceURL("https://api.example.test/v3/lib/list?x=1"));
    EXPECT_FALSE(TURLHelper::IsServiceURL("https://www.example.test/blog"));
    EXPECT_EQ(TURLHelper::DemoHelpUrl, "http://doc.example.test/?p=619");
    EXPECT_EQ(TURLHelper::MoreDemoUrl, "http://doc.example.test/?cat=60");
    EXPECT_EQ(TURLHelper::SpriteHelpUrl, "https://www.example.test/skill/single/sdsqOp");
    // Copied now because Refill overwrites the shared fields.
    const QString chineseTeamInfo = TURLHelper::TeamInfoUrl;

    TURLHelper::Refill(false);
    // Some pages exist only in the Chinese set. In the other set their address is empty, so
    // callers have to be ready for that.
    EXPECT_TRUE(TURLHelper::DemoHelpUrl.isEmpty());
    EXPECT_TRUE(TURLHelper::MoreDemoUrl.isEmpty());
    EXPECT_EQ(TURLHelper::SpriteHelpUrl, "https://www.example.test/support/question/31");
    EXPECT_NE(TURLHelper::TeamInfoUrl, chineseTeamInfo);
    EXPECT_EQ(TURLHelper::BlogUrl, "https://www.example.test/blog");
    EXPECT_EQ(TURLHelper::SupportEmail, "help@example.test");
    TURLHelper::SetSites(TURLHelper::DefaultSites(), TURLHelper::DefaultSites());
}

TEST(URLHelper, LanguageChangeRefillsTheTable)
{
    // The subscription lasts as long as the process, as at start-up: this
    // runs in a process of its own.
    if (!zvtest::InOwnProcess())
        return;
    // Only the difference is compared, since other code in the process may already be listening to
    // the same message.
    const int before = TMessageManager::DefaultManager().ListenerCount(typeid(TLanguageChangedMessage));
    TURLHelper::ListenToLanguageChanges();
    TURLHelper::ListenToLanguageChanges(); // one subscription at most
    EXPECT_LE(TMessageManager::DefaultManager().ListenerCount(typeid(TLanguageChangedMessage)) - before, 1);
    // Starts from the Chinese set so that the change is visible: DemoHelpUrl is filled here and
    // must be empty once the message has been handled.
    TURLHelper::Refill(true);
    ASSERT_FALSE(TURLHelper::DemoHelpUrl.isEmpty());
    // The manager has not switched to Chinese: the international set follows.
    ASSERT_NE(LanguageManager().CurrentLocale(), mslChinese);
    // The checks follow directly with no event loop in between, so the listener must run inside
    // SendMessage. The message carries no language; the set chosen has to match the manager's
    // current locale.
    TMessageManager::DefaultManager().SendMessage(nullptr, std::make_unique<TLanguageChangedMessage>());
    EXPECT_TRUE(TURLHelper::DemoHelpUrl.isEmpty());
    EXPECT_FALSE(TURLHelper::IsChineseSet());
    EXPECT_FALSE(TURLHelper::TeamURL.ProjectRevisions.isEmpty());
}

TEST_F(WebServiceCall, SilentServerTimesOutWithValidateTimeOut)
{
    // A listener that accepts the connection and never answers.
    QTcpServer silent;
    // Port 0 lets the system pick a free port, which avoids clashes with anything already running.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    TCallOutcome outcome;
    auto *http = Call(QStringLiteral("http://127.0.0.1:%1/v3/x").arg(silent.serverPort()), EmptyHeaderParams(), &outcome);
    http->ValidateTimeOut = true;
    QElapsedTimer timer;
    timer.start();
    http->Get();
    // The limit must stay above THTTP::TimeOut, or the test would give up before the call does.
    ASSERT_TRUE(WaitFor([&] { return outcome.Done(); }, 15000));
    // The 100 ms of slack allows for timers that fire slightly early.
    EXPECT_GE(timer.elapsed(), THTTP::TimeOut - 100);
    EXPECT_EQ(outcome.Code, -1);
    // The code is the same -1 as for a refused connection, so only the message tells a timeout
    // apart.
    EXPECT_EQ(outcome.FailMessage, "Connection timeout");
    EXPECT_EQ(outcome.Successes + outcome.Failures, 1);
    // The call must also leave the shared service group after timing out; an entry left behind
    // would keep the count above 0.
    ASSERT_TRUE(WaitFor([] { return NetworkServiceGroup().Count() == 0; }));
}
