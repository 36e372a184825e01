/*
 * Runs THttpRequest from start to end against the local test service, covering queries, headers,
 * forms, error replies, cancelling and synchronous use. The usual path is to create a request, set
 * its options, attach a TRequestOutcome with Observe, call Start and wait until an outcome is
 * reported. A request frees itself when it ends unless SetAutoRelease(false) was called, so its
 * raw pointer must not be used after the wait. Where a test has to see that release, it holds a
 * QPointer, which turns null.
 */
#include "HttpTestSupport.h"

#include <QFile>
#include <QCryptographicHash>
#include <QTemporaryDir>

using zvtest::WaitFor;

namespace {

class HttpRequest : public ServiceTest
{
};

// Adds a parameter to a request before it is sent and counts its calls, which shows that the hook
// runs once per request and that its parameter still reaches the query.
class VersionHook : public IBeforeRequestCallback
{
public:
    void BeforeRequest(TBaseRequest *ARequest) override
    {
        ++Calls;
        ARequest->AddParameter(QStringLiteral("clientversion"), QStringLiteral("3.1.2"));
    }
    int Calls = 0;
};

} // namespace

TEST_F(HttpRequest, GetSendsQueryAndHeadersAndFreesItself)
{
    // Shared ownership keeps the hook readable here after registration, so Calls can be checked at
    // the end.
    auto hook = std::make_shared<VersionHook>();
    NetworkServiceGroup().RegisterCallback(hook);
    TRequestOutcome outcome;
    QPointer<THttpRequest> request = new THttpRequest(Api("/test/echo?a=1"));
    // The value contains "&" and "=", which would split into extra parameters if it were not
    // encoded.
    request->AddParameter("q", "a b&c=d");
    request->AddHeader("X-Probe", "  yes ");
    Observe(request, &outcome);
    request->Start();
    // Checked before events are processed, so the request must be counted as soon as Start
    // returns.
    EXPECT_EQ(NetworkServiceGroup().Count(), 1);
    ASSERT_TRUE(WaitFor([&] { return outcome.Done(); }));
    ASSERT_TRUE(outcome.Succeeded);
    const QJsonObject echo = Json(outcome.Text);
    EXPECT_EQ(echo["method"].toString(), "GET");
    const QJsonObject query = echo["query"].toObject();
    EXPECT_EQ(query["a"].toString(), "1");
    EXPECT_EQ(query["q"].toString(), "a b&c=d");
    EXPECT_EQ(query["clientversion"].toString(), "3.1.2");
    EXPECT_EQ(hook->Calls, 1);
    const QJsonObject headers = echo["headers"].toObject();
    EXPECT_EQ(headers["x-probe"].toString(), "yes");
    EXPECT_TRUE(headers["user-agent"].toString().startsWith("Mozilla/5.0 (Windows NT 6.1; WOW64)"));
    EXPECT_EQ(headers["accept-charset"].toString(), "utf-8");
    // The request is freed after its outcome was delivered, so this needs a wait of its own. The
    // count may only be read after that.
    EXPECT_TRUE(WaitFor([&] { return request.isNull(); }));
    EXPECT_EQ(NetworkServiceGroup().Count(), 0);
}

TEST_F(HttpRequest, PostSendsTextAndFileFields)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("data.bin");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The length is given because the data has a zero byte in it: 6 + 1 + 7 + 1 = 15. Without it
    // the text would end after "binary".
    const QByteArray content("binary\0content\xff", 15);
    file.write(content);
    file.close();

    TRequestOutcome outcome;
    auto *request = new THttpRequest(Api("/test/echo"));
    request->Method = HmPOST;
    request->AddParameter("p", "1");
    request->AddFormHeader("name", QString::fromUtf8("Zoë & co"), FhText);
    request->AddFormHeader("upload", path, FhFile);
    // A field of kind FhStream is left out of the form without failing the request.
    request->AddFormHeader("skipped", "x", FhStream);
    Observe(request, &outcome);
    request->Start();
    ASSERT_TRUE(WaitFor([&] { return outcome.Done(); }));
    ASSERT_TRUE(outcome.Succeeded);
    const QJsonObject echo = Json(outcome.Text);
    EXPECT_EQ(echo["method"].toString(), "POST");
    // Parameters stay in the query even for a POST; only form fields go into the body.
    EXPECT_EQ(echo["query"].toObject()["p"].toString(), "1");
    const auto form = FormOf(echo);
    EXPECT_EQ(form.value("name"), QString::fromUtf8("Zoë & co"));
    EXPECT_EQ(form.value("upload"), QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex()));
    EXPECT_FALSE(form.contains("skipped"));
    // The upload was added second, so it is entry 1. Only the file name is sent, not the local
    // folder.
    EXPECT_EQ(echo["form"].toArray()[1].toObject()["filename"].toString(), "data.bin");
}

TEST_F(HttpRequest, HeadCopiesResponseHeaders)
{
    TRequestOutcome outcome;
    QPointer<THttpRequest> request = new THttpRequest(Api("/test/download?size=123"));
    request->Method = HmHeader;
    // The response headers are read after the outcome, so the request must outlive it. The test
    // then has to delete it.
    request->SetAutoRelease(false);
    Observe(request, &outcome);
    request->Start();
    ASSERT_TRUE(WaitFor([&] { return outcome.Done(); }));
    ASSERT_TRUE(outcome.Succeeded);
    EXPECT_EQ(outcome.Text, "");
    EXPECT_EQ(request->ResponseHeader().GetValue("Content-Length"), "123");
    delete request;
}

TEST_F(HttpRequest, ErrorStatusBodyIsAnAnswer)
{
    TRequestOutcome outcome;
    auto *request = new THttpRequest(Api("/test/text?status=500&body=oops"));
    Observe(request, &outcome);
    request->Start();
    ASSERT_TRUE(WaitFor([&] { return outcome.Done(); }));
    // Success means that a reply arrived, whatever its status, so a 500 page comes through
    // SuccessProc with its text.
    EXPECT_TRUE(outcome.Succeeded);
    EXPECT_EQ(outcome.Text, "oops");
}

TEST_F(HttpRequest, FailureIsLoggedWithoutSecrets)
{
    QStringList lines;
    SetHttpLogSink([&](const QString &line) { lines << line; });
    const zvtest::RefusingPort refusing;
    const quint16 deadPort = refusing.port();
    TRequestOutcome outcome;
    auto *request = new THttpRequest(QStringLiteral("http://127.0.0.1:%1/v3/x?Token=topsecret-token").arg(deadPort));
    // One secret sits in the URL and the other is added as a parameter; both end up in the address
    // that gets logged, and neither may be readable there.
    request->AddParameter("sign", "ABCDEF0123");
    Observe(request, &outcome);
    request->Start();
    ASSERT_TRUE(WaitFor([&] { return outcome.Done(); }));
    EXPECT_TRUE(outcome.Failed);
    EXPECT_EQ(outcome.Error, hEUnKnown);
    // One failure writes exactly one line.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith("HttpRequest error. URL = http://127.0.0.1:")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(" info = "));
    EXPECT_FALSE(lines[0].contains("topsecret")) << lines[0].toStdString();
    EXPECT_FALSE(lines[0].contains("ABCDEF0123"));
}

TEST_F(HttpRequest, FreedOwnerCancelsAndNothingIsDelivered)
{
    for (THttpMethod method : {HmGET, HmPOST}) {
        TRequestOutcome outcome;
        auto owner = std::make_unique<QObject>();
        QPointer<THttpRequest> request = new THttpRequest(Api("/test/download?size=4000000"));
        request->Method = method;
        if (method == HmPOST)
            request->AddFormHeader("a", "1", FhText);
        // Ties the request to the owner: destroying the owner cancels the request.
        request->AddFreeNotifySelf(owner.get());
        Observe(request, &outcome);
        request->OnLoadFailed = [&](THttpError) { outcome.Failed = true; };
        request->Start();
        owner.reset();
        // The cancel takes effect inside the owner's destructor, before any event is processed.
        EXPECT_TRUE(request->IsCancel());
        // No outcome will come, so the wait is for the release of the request instead. The events
        // handled after it give a late callback the chance to show up.
        ASSERT_TRUE(WaitFor([&] { return request.isNull(); }));
        QCoreApplication::processEvents();
        EXPECT_FALSE(outcome.Done());
    }
}

TEST_F(HttpRequest, CancelledBeforeStartSendsNothing)
{
    TRequestOutcome outcome;
    QPointer<THttpRequest> request = new THttpRequest(Api("/test/echo"));
    Observe(request, &outcome);
    request->Cancel();
    request->Start();
    // Start must still be called on a cancelled request here: it sends nothing, but the request is
    // freed.
    ASSERT_TRUE(WaitFor([&] { return request.isNull(); }));
    EXPECT_FALSE(outcome.Done());
}

TEST_F(HttpRequest, SynchronousRequestReturnsWithItsOutcome)
{
    TRequestOutcome outcome;
    auto *request = new THttpRequest(Api("/test/reply?code=0&message=sync"));
    request->SetRequestMode(dmSynchronize);
    Observe(request, &outcome);
    request->Start();
    // No wait is needed, since in this mode the callbacks have run before Start returns.
    EXPECT_TRUE(outcome.Succeeded);
    EXPECT_EQ(Json(outcome.Text)["message"].toString(), "sync");
}

TEST_F(HttpRequest, UnusableUrlsFail)
{
    // An empty URL, a scheme that is not HTTP and a text that is no URL all end in FailProc; Start
    // itself does not throw.
    for (const QString &url : {QString(), QStringLiteral("ftp://127.0.0.1/x"), QStringLiteral("not a url")}) {
        TRequestOutcome outcome;
        auto *request = new THttpRequest(url);
        Observe(request, &outcome);
        request->Start();
        ASSERT_TRUE(WaitFor([&] { return outcome.Done(); }));
        EXPECT_TRUE(outcome.Failed) << url.toStdString();
    }
}

TEST_F(HttpRequest, ProxyTestAndConnectionTest)
{
    TProxyParams direct;
    EXPECT_EQ(Json(THttpService::TestProxy(direct, Api("/test/proxy")))["message"].toString(), "proxy ok");
    // A proxy nobody answers on gives an empty text, not an error.
    const zvtest::RefusingPort refusing;
    TProxyParams dead{PtHttpProxy, "127.0.0.1", refusing.port(), "", ""};
    EXPECT_EQ(THttpService::TestProxy(dead, Api("/test/proxy")), "");
    // The connection test asks the host root; the service answers it with an error page.
    EXPECT_TRUE(THttpService::IsConnected(Api("/x")));
    // There is no result to compare: the test passes as long as no exception leaves the call.
    THttpService::TestURLConnection(Api("/test/proxy?x=1"));
}
