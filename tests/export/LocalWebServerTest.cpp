// The phone preview server on a loopback address: the viewer app's requests through a Qt
// client, everything a stranger or a broken client may send through raw sockets.

#include "TestSupport.h"

#include <export/phone/ULocalWbSvr.h>
#include <foundation/UHttpUtilsEx.h>
#include <foundation/UMessageTable.h>
#include <foundation/UURLHelper.h>
#include <foundation/UViewerAppPage.h>

#include "ZvLocalService.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Status stays 0 until a complete head has been parsed. Closed means that the connection ended
// without any reply; a reply followed by a close leaves it false.
struct TRawReply
{
    int Status = 0;
    QByteArray Head;
    QByteArray Body;
    bool Closed = false;
};

/** Waits with the event loop running (the server answers on this thread). */
bool WaitFor(const std::function<bool()> &ADone, int AMsec = zvtest::WaitCeilingMs)
{
    return zvtest::WaitFor(ADone, AMsec);
}

// Finds the first header of that name, ignoring case. Splitting at '\n' leaves a '\r' that
// trimmed() removes, and the status line is skipped because it has no colon. Only the first colon
// separates, so a value such as host:port stays whole. A missing header gives an empty array,
// which Parse then reads as length 0.
QByteArray Header(const QByteArray &AHead, const QByteArray &AName)
{
    for (const QByteArray &line : AHead.split('\n')) {
        const int colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare(AName, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

/** Parses what arrived: head, status, and the body as far as Content-Length says. */
bool Parse(const QByteArray &AData, TRawReply &AReply, bool AHead)
{
    const int end = AData.indexOf("\r\n\r\n");
    if (end < 0)
        return false;
    AReply.Head = AData.left(end);
    // In "HTTP/1.1 200 OK" the status code starts at offset 9, after the eight characters of the
    // version and a space.
    AReply.Status = AReply.Head.mid(9, 3).toInt();
    // A reply to HEAD may announce the length of a body that is not sent, so waiting for that many
    // bytes would never end. Without a Content-Length the reply counts as complete once its head
    // is.
    const qint64 length = AHead ? 0 : Header(AReply.Head, "Content-Length").toLongLong();
    // Everything after the blank line is kept, even beyond Content-Length, so a body wrongly sent
    // after a HEAD reply or surplus bytes remain visible to the caller.
    AReply.Body = AData.mid(end + 4);
    // A false result may still leave Head, Status and a partial Body filled in. Callers parse
    // again from the start of the data once more has arrived.
    return AReply.Body.size() >= length;
}

// Holds one plain TCP connection, for requests that a Qt HTTP client would not send as written.
// The server answers on the same thread, so this class waits through WaitFor, which keeps the
// event loop running; a blocking wait would keep the server from answering.
class TRawClient
{
public:
    explicit TRawClient(quint16 APort)
    {
        connect(APort);
    }
    void connect(quint16 APort)
    {
        FSocket = std::make_unique<QTcpSocket>();
        FSocket->connectToHost(zvtest::OwnLoopbackAddress(), APort);
        // Connected, or already let go (a connection the server does not take).
        EXPECT_TRUE(WaitFor([&] {
            const QAbstractSocket::SocketState s = FSocket->state();
            return s == QAbstractSocket::ConnectedState || s == QAbstractSocket::UnconnectedState;
        }));
    }
    QTcpSocket &Socket() { return *FSocket; }
    bool Connected() const { return FSocket->state() == QAbstractSocket::ConnectedState; }
    /** Sends ARequest and waits for one reply or the connection's end. */
    TRawReply Exchange(const QByteArray &ARequest, bool AHead = false)
    {
        // Each exchange starts with an empty buffer, so a second request on the same connection is
        // not matched with the first reply.
        FData.clear();
        FSocket->write(ARequest);
        TRawReply reply;
        // Bytes are collected and parsed again on every pass, since a reply may arrive in pieces.
        // The wait also ends on a disconnect, because some requests are expected to get no reply.
        EXPECT_TRUE(WaitFor([&] {
            FData += FSocket->readAll();
            return Parse(FData, reply, AHead) || FSocket->state() == QAbstractSocket::UnconnectedState;
        }));
        // The closing may be noticed with bytes still unread, so the rest is taken and parsed once
        // more before the result is judged.
        FData += FSocket->readAll();
        Parse(FData, reply, AHead);
        reply.Closed = FSocket->state() == QAbstractSocket::UnconnectedState && reply.Status == 0;
        return reply;
    }
    /** Waits until the server closed the connection. */
    bool WaitClosed(int AMsec = zvtest::WaitCeilingMs)
    {
        // Whatever arrives is read and discarded, since only the end of the connection counts
        // here. A reply needed later has to be fetched with Exchange first.
        return WaitFor([&] {
            FSocket->readAll();
            return FSocket->state() == QAbstractSocket::UnconnectedState;
        }, AMsec);
    }

private:
    std::unique_ptr<QTcpSocket> FSocket;
    QByteArray FData;
};

// Each test gets a server running on this process's loopback address, with a project ID and name
// set and no served copy yet. Well-formed requests go through QtGet, the others through
// TRawClient; both need the event loop, as client and server share one thread.
class LocalWebServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Server = std::make_unique<TLocalWebServerManager>(Port, false);
        // The lister is replaced before the start, so the server binds to the loopback address and
        // does not depend on the network addresses of the machine.
        Server->AddressLister = [] { return QStringList{zvtest::OwnLoopbackAddress()}; };
        Server->SetProjectID(ProjectID);
        Server->SetProjectName(QStringLiteral("Shop app"));
        Server->SetTeamProject(0);
        Server->SetActive(true);
        ASSERT_TRUE(Server->Active()) << Server->ActiveErrLog().toStdString();
        // The token belongs to this start of the server, so it is read only after activation.
        // TokenUrl and TokenPath build on it.
        Token = Server->Token();
    }
    void TearDown() override
    {
        // The server goes first, so that it is no longer serving from the folder removed next.
        // Removing the folder lets the next test start without a copy, which the 404 check for a
        // missing file relies on.
        Server.reset();
        QDir(QFileInfo(TLocalWebServerManager::PreviewFileName(ProjectID, false)).absolutePath()).removeRecursively();
        // Handles events still queued from the closed connections, so they do not run into the
        // next test.
        QCoreApplication::processEvents();
    }
    // The server answers 404 when this line is missing or names another host, so raw requests
    // meant to succeed need it.
    QByteArray HostLine() const
    {
        return "Host: " + zvtest::OwnLoopbackAddress().toLatin1() + ':' + QByteArray::number(Port) + "\r\n";
    }
    // AExtra has to consist of whole header lines, each ending in "\r\n", because the blank line
    // that ends the head follows it directly.
    QByteArray Get(const QByteArray &APath, const QByteArray &AExtra = {}) const
    {
        return "GET " + APath + " HTTP/1.1\r\n" + HostLine() + AExtra + "\r\n";
    }
    // ARest is appended with no separator. It therefore normally starts with a slash, and a test
    // can leave the slash out to lengthen the token itself.
    QString TokenUrl(const char *ARest) const { return u'/' + Token + QLatin1String(ARest); }
    QByteArray TokenPath(const QByteArray &ARest) const { return '/' + Token.toLatin1() + ARest; }
    // Puts the bytes straight where the server looks for its copy, without going through
    // PlaceCopy. A failed assertion in here marks the test as failed but returns only from this
    // helper, so the calling test goes on.
    void WriteServedFile(const QByteArray &AData)
    {
        const QString name = TLocalWebServerManager::PreviewFileName(ProjectID, false);
        QDir().mkpath(QFileInfo(name).absolutePath());
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(AData);
    }
    /** A Qt client's GET of the server's own address; redirects are not followed. */
    std::unique_ptr<QNetworkReply> QtGet(const QString &APathAndQuery, const QByteArray &AReferer = {})
    {
        QNetworkRequest request(QUrl(Server->Root() + APathAndQuery));
        // Redirects stay unfollowed so that tests can see the 302 and its Location themselves.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        if (!AReferer.isEmpty())
            request.setRawHeader("Referer", AReferer);
        // The caller owns the reply. Replies are locals of the test, so they are gone before the
        // fixture's network manager is destroyed.
        std::unique_ptr<QNetworkReply> reply(Manager.get(request));
        QNetworkReply *r = reply.get();
        EXPECT_TRUE(WaitFor([r] { return r->isFinished(); }, 10000));
        return reply;
    }

    const QString ProjectID = QStringLiteral("preview-test-project");
    // Outside the range the system hands out, on an address of this process: no test running
    // beside this one can hold it.
    const quint16 Port = 6568;
    QString Token;
    std::unique_ptr<TLocalWebServerManager> Server;
    QNetworkAccessManager Manager;
};

TEST_F(LocalWebServerTest, AnswersStatusAndVersionChecksInsideItsTokenPath)
{
    const QByteArray version = ClientVersion().toUtf8();
    // The bodies are compared byte for byte, so the order of the keys and the absence of spaces
    // are part of what is checked. The space in "Shop app" arrives as '+'.
    const QByteArray status = "{\"success\":\"ok\",\"version\":\"" + version + "\"}";
    const QByteArray passed = "{\"success\":\"ok\",\"version\":\"" + version +
                              "\",\"projectName\":\"Shop+app\",\"isTeamProject\":false}";
    const QByteArray failed = "{\"success\":\"fail\",\"version\":\"" + version + "\"}";
    // A failed version check is still HTTP 200; only the body tells the result. Page version 4.6.1
    // passes like 4.6, while 4.5, the higher 10.0 and a missing project version fail. The 404 rows
    // cover paths without the token, with a letter added to it, and with only its first 21
    // characters.
    const struct { QString Path; int Status; QByteArray Body; } cases[] = {
        {TokenUrl(""), 200, status},
        {TokenUrl("/favicon.ico"), 200, status},
        {TokenUrl("/mobilepreview?pageVersion2=4.6&projectVersion2=2.4"), 200, passed},
        {TokenUrl("/mobilepreview?pageVersion2=4.6.1&projectVersion2=2.4"), 200, passed},
        {TokenUrl("/mobilepreview?pageVersion2=4.5&projectVersion2=2.4"), 200, failed},
        {TokenUrl("/mobilepreview?pageVersion2=10.0&projectVersion2=2.4"), 200, failed},
        {TokenUrl("/mobilepreview?pageVersion2=4.6"), 200, failed},
        {QStringLiteral("/"), 404, "Not found."},
        {QStringLiteral("/favicon.ico"), 404, "Not found."},
        {QStringLiteral("/mobilepreview?pageVersion2=4.6&projectVersion2=2.4"), 404, "Not found."},
        {TokenUrl("x/mobilepreview"), 404, "Not found."},
        {QString(u'/' + Token.left(21) + QStringLiteral("/mobilepreview")), 404, "Not found."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Path.toStdString());
        auto reply = QtGet(c.Path);
        EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), c.Status);
        EXPECT_EQ(reply->readAll(), c.Body);
        if (c.Status == 200)
            EXPECT_EQ(reply->header(QNetworkRequest::ContentTypeHeader).toString(), u"text/json");
    }
}

TEST_F(LocalWebServerTest, ServesTheCopyOnlyToTheViewerApp)
{
    // Nothing copied yet: 404 naming the path.
    auto before = QtGet(TokenUrl("/mobilepreview"), "Zorvane");
    EXPECT_EQ(before->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);
    EXPECT_TRUE(before->readAll().startsWith(TokenPath("/mobilepreview") + ", "));

    QByteArray data(300 * 1024, Qt::Uninitialized);
    // The term i * 7 alone would repeat every 256 bytes, and i / 251 shifts it. Byte 0 is 0, but
    // byte 256 is 1792 + 1 = 1793, which is 1 modulo 256. A lost or swapped block therefore shows
    // up in the comparison.
    for (int i = 0; i < data.size(); ++i)
        data[i] = char(i * 7 + i / 251);
    WriteServedFile(data);
    auto download = QtGet(TokenUrl("/mobilepreview"), "Zorvane");
    EXPECT_EQ(download->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    EXPECT_EQ(download->header(QNetworkRequest::ContentTypeHeader).toString(), u"application/octet-stream");
    EXPECT_EQ(download->readAll(), data);

    // The web site is this machine's own service by default, which no phone reaches: the
    // server names its own copy of the viewer-app page.
    ASSERT_TRUE(TLocalWebServerManager::IsLoopbackSite(TURLHelper::ViewerAppDownloadUrl));
    // The Referer has to match exactly: other capitals, an added character or no Referer at all
    // lead to the redirect instead of the file. QtGet sets no header for the empty entry.
    for (const QByteArray referer : {QByteArrayLiteral("zorvane"), QByteArrayLiteral("Zorvane2"), QByteArray()}) {
        SCOPED_TRACE(referer.toStdString());
        auto other = QtGet(TokenUrl("/mobilepreview"), referer);
        EXPECT_EQ(other->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 302);
        EXPECT_EQ(other->rawHeader("Location"), (Server->Root() + TokenUrl("/product/needDownloadApp")).toUtf8());
    }
}

TEST_F(LocalWebServerTest, APhonesBrowserWithoutTheViewerAppEndsOnAPageAboutIt)
{
    // A copy is in place, so the browser is sent to the page because of its missing Referer and
    // not because there is nothing to download.
    WriteServedFile("project");
    // As a browser opens the QR address: no Referer, redirects followed.
    QNetworkRequest request{QUrl(Server->PreviewURL())};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    std::unique_ptr<QNetworkReply> reply(Manager.get(request));
    QNetworkReply *r = reply.get();
    ASSERT_TRUE(WaitFor([r] { return r->isFinished(); }, 10000));
    EXPECT_EQ(reply->error(), QNetworkReply::NoError) << reply->errorString().toStdString();
    // After redirects url() gives the final address, so this shows where the browser ended up.
    EXPECT_EQ(reply->url(), QUrl(Server->Root() + TokenUrl("/product/needDownloadApp")));
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    EXPECT_EQ(reply->header(QNetworkRequest::ContentTypeHeader).toString(), u"text/html;charset=UTF-8");
    const QByteArray page = reply->readAll();
    // The page holds the messages HTML-escaped, so the expected texts are escaped in the same way
    // before the search.
    for (const TZorvMessageID id : {msgViewerAppPageTitle, msgViewerAppPageWhat, msgViewerAppPageHow})
        EXPECT_TRUE(page.contains(MessageTable[id].toHtmlEscaped().toUtf8())) << GetMessageKey(id).toStdString();
    // Only inside the path segment of this start.
    auto stranger = QtGet(QStringLiteral("/product/needDownloadApp"));
    EXPECT_EQ(stranger->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);

    // A web site a phone can reach is named as it is.
    const QString kept = TURLHelper::ViewerAppDownloadUrl;
    // This setting is shared by the whole process. It is changed only around one request and put
    // back before the checks, so a failing check cannot leave it changed for later tests. QtGet
    // waits for the reply, so the server answers while the new value is in force.
    TURLHelper::ViewerAppDownloadUrl = QStringLiteral("http://192.0.2.7/site/product/needDownloadApp");
    auto away = QtGet(TokenUrl("/mobilepreview"));
    TURLHelper::ViewerAppDownloadUrl = kept;
    EXPECT_EQ(away->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 302);
    EXPECT_EQ(away->rawHeader("Location"), QByteArrayLiteral("http://192.0.2.7/site/product/needDownloadApp"));
}

TEST(LocalWebServerSite, OnlyAddressesOfThisMachineCountAsOutOfAPhonesReach)
{
    // The host as a whole decides, whatever its case, port or path. The entire 127 block counts,
    // as do the IPv6 loopback and the all-zero address, while a longer domain name that merely
    // begins with "localhost" does not.
    const struct { const char *URL; bool Loopback; } cases[] = {
        {"http://127.0.0.1:18531/site/product/needDownloadApp", true},
        {"http://127.8.9.10/x", true},
        {"http://localhost:8080/x", true},
        {"http://LocalHost/x", true},
        {"http://[::1]:80/x", true},
        {"http://0.0.0.0/x", true},
        {"", true},
        {"http://192.168.1.5:18531/site/product/needDownloadApp", false},
        {"https://www.example.com/product/needDownloadApp", false},
        {"http://localhost.example.com/x", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TLocalWebServerManager::IsLoopbackSite(QString::fromLatin1(c.URL)), c.Loopback) << c.URL;
}

TEST(LocalWebServerSite, TheServiceAnswersTheSitesViewerAppPageInTheAskedLanguage)
{
    zvtest::TLocalService service;
    ASSERT_TRUE(service.Start()) << service.Error().toStdString();
    QNetworkAccessManager manager;
    // The traditional Chinese request also gets the zh-CN page, and a language the page does not
    // have, such as German, gets the English one.
    const struct { QByteArray AcceptLanguage; bool Chinese; const char *Lang; } cases[] = {
        {"zh-CN,zh;q=0.9,en;q=0.8", true, "zh-CN"},
        {"zh-TW", true, "zh-CN"},
        {"en-US,en;q=0.9", false, "en"},
        {"", false, "en"},
        {"de", false, "en"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.AcceptLanguage.toStdString());
        QNetworkRequest request(QUrl(service.Root() + QStringLiteral("/site/product/needDownloadApp")));
        if (!c.AcceptLanguage.isEmpty())
            request.setRawHeader("Accept-Language", c.AcceptLanguage);
        std::unique_ptr<QNetworkReply> reply(manager.get(request));
        QNetworkReply *r = reply.get();
        ASSERT_TRUE(WaitFor([r] { return r->isFinished(); }, 10000));
        EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        EXPECT_TRUE(reply->header(QNetworkRequest::ContentTypeHeader).toString().startsWith(u"text/html"));
        const QByteArray page = reply->readAll();
        // The closing quote is part of the search, so "en" does not match a longer tag such as
        // "en-US".
        EXPECT_TRUE(page.contains(QByteArrayLiteral("<html lang=\"") + c.Lang + '"'));
        for (const TZorvMessageID id : {msgViewerAppPageTitle, msgViewerAppPageWhat, msgViewerAppPageHow,
                                        msgMobilePreviewNoDownloadAppTips}) {
            // The text is looked up for the language of the case, since the page follows the
            // request's Accept-Language header.
            const QString text = BuiltInMessageText(c.Chinese, id);
            // A text equal to its own key would mean that no real message was found, and the
            // search below could then pass on a page that shows bare keys.
            EXPECT_NE(text, GetMessageKey(id));
            EXPECT_TRUE(page.contains(text.toHtmlEscaped().toUtf8())) << GetMessageKey(id).toStdString();
        }
    }
}

TEST_F(LocalWebServerTest, RefusesStrangersAndBrokenClients)
{
    const QByteArray preview = TokenPath("/mobilepreview");
    {
        // Every block opens its own connection, so a refusal or a close in one cannot influence
        // the next.
        TRawClient c(Port);
        auto r = c.Exchange("GET " + TokenPath("") + " HTTP/1.1\r\nHost: 192.168.1.9:" + QByteArray::number(Port) +
                            "\r\n\r\n");
        EXPECT_EQ(r.Status, 404) << "a wrong Host";
    }
    {
        TRawClient c(Port);
        auto r = c.Exchange("GET " + TokenPath("") + " HTTP/1.1\r\n\r\n");
        EXPECT_EQ(r.Status, 404) << "no Host";
    }
    for (const QByteArray method : {QByteArrayLiteral("POST"), QByteArrayLiteral("PUT"), QByteArrayLiteral("DELETE"),
                                    QByteArrayLiteral("OPTIONS")}) {
        TRawClient c(Port);
        // Token, Host and Referer are all right here, so the method alone causes the 405.
        auto r = c.Exchange(method + ' ' + preview + " HTTP/1.1\r\n" + HostLine() + "Referer: Zorvane\r\n\r\n");
        EXPECT_EQ(r.Status, 405) << method.constData();
    }
    {
        TRawClient c(Port);
        auto r = c.Exchange("GET " + TokenPath("") + " HTTP/1.1\r\n" + HostLine() + "Content-Length: 5\r\n\r\nhello");
        // Closed requires that no status was received, so this checks that a GET carrying a body
        // is dropped without an answer.
        EXPECT_TRUE(r.Closed) << "a body: status " << r.Status;
    }
    {
        TRawClient c(Port);
        // No blank line ends this head, so there is never a complete request to answer. The
        // padding alone is 17000 bytes, and the server is expected to close the connection.
        c.Socket().write("GET " + TokenPath("") + " HTTP/1.1\r\n" + HostLine() + "X-Pad: " + QByteArray(17000, 'a'));
        EXPECT_TRUE(c.WaitClosed()) << "a request beyond the byte budget";
    }
    {
        TRawClient c(Port);
        // The true tells Parse not to wait for a body. Any bytes after the head would still land
        // in Body, which is what makes the emptiness check below meaningful.
        auto r = c.Exchange("HEAD " + TokenPath("") + " HTTP/1.1\r\n" + HostLine() + "\r\n", true);
        EXPECT_EQ(r.Status, 200);
        EXPECT_TRUE(r.Body.isEmpty());
        // The same connection still answers: HEAD sent no body to confuse it.
        auto again = c.Exchange(Get(TokenPath("")));
        EXPECT_EQ(again.Status, 200);
        EXPECT_TRUE(again.Body.startsWith("{\"success\":\"ok\""));
    }
    // A good request still works after all that.
    auto fine = QtGet(TokenUrl(""));
    EXPECT_EQ(fine->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
}

TEST_F(LocalWebServerTest, ClosesTheNinthConnectionAndIdleOnes)
{
    // The list keeps the clients alive, since destroying one closes its connection and frees a
    // place.
    std::vector<std::unique_ptr<TRawClient>> clients;
    for (int i = 0; i < TLocalWebServerManager::MaxConnections; ++i)
        clients.push_back(std::make_unique<TRawClient>(Port));
    // A client can be connected before the server has taken the connection over, so the test waits
    // for the server's own count.
    ASSERT_TRUE(WaitFor([&] { return Server->ConnectionCount() == TLocalWebServerManager::MaxConnections; }));
    TRawClient ninth(Port);
    // The extra client may be connected for a moment before the server lets it go, so the test
    // waits for the close and does not check the state at once.
    EXPECT_TRUE(ninth.WaitClosed());
    EXPECT_EQ(clients.front()->Exchange(Get(TokenPath(""))).Status, 200);
    clients.clear();
    // All places have to be free again, or the next client could be refused for the limit and not
    // closed for being idle.
    ASSERT_TRUE(WaitFor([&] { return Server->ConnectionCount() == 0; }));

    // The shorter limit is set before the client connects. That client first gets an answer, which
    // proves it was accepted, so the close that follows comes from its silence.
    Server->IdleMsec = 150;
    TRawClient idle(Port);
    EXPECT_EQ(idle.Exchange(Get(TokenPath(""))).Status, 200);
    EXPECT_TRUE(idle.WaitClosed());
}

TEST_F(LocalWebServerTest, ARecopyDuringADownloadLeavesBothWhole)
{
    // The two copies differ in letter and in length, 4194304 against 3145745 bytes, so a mixture
    // of both or a wrong length cannot pass for either.
    const QByteArray first(4 * 1024 * 1024, 'a');
    const QByteArray second(3 * 1024 * 1024 + 17, 'b');
    WriteServedFile(first);

    // A slow phone: reads a little, then stops while the project is copied again.
    TRawClient slow(Port);
    // With a limited read buffer the socket stops taking data once 64 KiB wait unread. TCP then
    // holds the server back in the middle of the download.
    slow.Socket().setReadBufferSize(64 * 1024);
    slow.Socket().write(Get(TokenPath("/mobilepreview"), "Referer: Zorvane\r\n"));
    QByteArray got;
    // More than 100 KiB shows that the download is under way, yet far from its 4 MiB. After this,
    // nothing is read from this client until the new copy is in place.
    ASSERT_TRUE(WaitFor([&] {
        got += slow.Socket().readAll();
        return got.size() > 100 * 1024;
    }));

    QTemporaryDir scratch;
    const QString source = scratch.filePath(QStringLiteral("p.zv"));
    {
        // The inner block closes the file, so all of its bytes are written out before PlaceCopy
        // reads it.
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(second);
    }
    QString error;
    ASSERT_TRUE(TLocalWebServerManager::PlaceCopy(source, Server->ServedFileName(), &error)) << error.toStdString();

    // A download started after the replacement gets the new content while the older one is still
    // unfinished.
    auto fresh = QtGet(TokenUrl("/mobilepreview"), "Zorvane");
    EXPECT_EQ(fresh->readAll(), second);

    // Zero removes the limit, so the slow client takes in the rest. The wait below ends only when
    // the server closes the connection.
    slow.Socket().setReadBufferSize(0);
    ASSERT_TRUE(WaitFor([&] {
        got += slow.Socket().readAll();
        return slow.Socket().state() == QAbstractSocket::UnconnectedState;
    }, 20000));
    got += slow.Socket().readAll();
    TRawReply reply;
    // Parse succeeds only if at least Content-Length bytes arrived, and the comparison below also
    // rules out surplus bytes.
    ASSERT_TRUE(Parse(got, reply, false));
    EXPECT_EQ(reply.Status, 200);
    // Comparing inside EXPECT_TRUE makes a failure print the size instead of megabytes of content.
    EXPECT_TRUE(reply.Body == first) << "size " << reply.Body.size();
}

TEST(LocalWebServerStart, ChoosesTheAddressAndReportsFailures)
{
    // The rows cover a single address, a 192.168 address moving ahead of a 10 address, a chosen
    // address that is kept although it is not first, and a chosen one that is no longer present,
    // where the first in order is used.
    struct { QStringList Found; QString Chosen; QString Expected; } cases[] = {
        {{QStringLiteral("10.0.0.5")}, {}, QStringLiteral("10.0.0.5")},
        {{QStringLiteral("10.0.0.5"), QStringLiteral("192.168.1.20")}, {}, QStringLiteral("192.168.1.20")},
        {{QStringLiteral("10.0.0.5"), QStringLiteral("192.168.1.20")}, QStringLiteral("10.0.0.5"),
         QStringLiteral("10.0.0.5")},
        {{QStringLiteral("10.0.0.5"), QStringLiteral("192.168.1.20")}, QStringLiteral("10.0.0.9"),
         QStringLiteral("192.168.1.20")},
    };
    for (const auto &c : cases) {
        QStringList list = c.Found;
        TLocalWebServerManager::SortAddresses(list);
        // The choice itself is made here in the test; from the server class only the sorting is
        // exercised.
        const QString picked = c.Chosen.isEmpty() || !list.contains(c.Chosen) ? list.first() : c.Chosen;
        EXPECT_EQ(picked, c.Expected) << c.Found.join(u',').toStdString();
    }
    // The first entry contains 192 in the middle. It stands at the front, so the check fails if
    // the order is left alone or if the number is matched anywhere but at the start.
    QStringList mixed{QStringLiteral("10.1.192.4"), QStringLiteral("172.16.0.2"), QStringLiteral("192.168.0.3")};
    TLocalWebServerManager::SortAddresses(mixed);
    EXPECT_EQ(mixed.first(), u"192.168.0.3");

    TLocalWebServerManager none(0, false);
    // With no address to bind to, the start has to fail, leave the server inactive, and report
    // through both the log and OnError.
    none.AddressLister = [] { return QStringList(); };
    QString reported;
    none.OnError = [&](TLocalWebServerManager *, const QString &AMessage) { reported = AMessage; };
    none.SetActive(true);
    EXPECT_FALSE(none.Active());
    EXPECT_EQ(none.ActiveErrLog(), u"IP address not found.");
    EXPECT_FALSE(reported.isEmpty());

    QTcpServer taken;
    // Port 0 lets the system pick a free port. The listener stays open to the end of the test, so
    // the second server cannot get that port.
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, 0));
    TLocalWebServerManager busy(taken.serverPort(), false);
    busy.AddressLister = [] { return QStringList{QStringLiteral("127.0.0.1")}; };
    // Cleared so that the message from the first server cannot satisfy the check on the second.
    reported.clear();
    busy.OnError = [&](TLocalWebServerManager *, const QString &AMessage) { reported = AMessage; };
    busy.SetActive(true);
    EXPECT_FALSE(busy.Active());
    // Only the last line is fixed; what stands before it is left open.
    EXPECT_TRUE(busy.ActiveErrLog().endsWith(u"\r\nCan not active service.")) << busy.ActiveErrLog().toStdString();
    EXPECT_FALSE(reported.isEmpty());
    // A start that failed leaves no token behind.
    EXPECT_TRUE(busy.Token().isEmpty());
}

TEST(LocalWebServerStart, EveryStartHasItsOwnTokenAndTheCopyASafeFolder)
{
    const QString address = zvtest::OwnLoopbackAddress();
    // The fixture uses the same address and port, which works because tests in one process run in
    // turn and the fixture drops its server in TearDown.
    const quint16 port = 6568;
    TLocalWebServerManager server(port, false);
    server.AddressLister = [address] { return QStringList{address}; };
    server.SetActive(true);
    ASSERT_TRUE(server.Active());
    const QString first = server.Token();
    EXPECT_EQ(first.size(), TLocalWebServerManager::TokenLength);
    EXPECT_EQ(server.PreviewURL(), QStringLiteral("http://%1:%2/%3/mobilepreview").arg(address).arg(port).arg(first));
    server.SetActive(false);
    EXPECT_FALSE(server.Active());
    // The same object is started again on the same port, so only the token can make the new
    // preview address differ from the old one.
    server.SetActive(true);
    ASSERT_TRUE(server.Active());
    EXPECT_NE(server.Token(), first);

    EXPECT_EQ(TLocalWebServerManager::ProjectFolderName(QStringLiteral("abc-123")), u"abc-123");
    // An ID with path characters, or an empty one, is replaced by a name of 32 characters without
    // a slash, so the result is always a single folder name. A plain ID such as abc-123 is kept as
    // it is.
    for (const QString bad : {QStringLiteral("../x"), QStringLiteral("a/b"), QString()}) {
        const QString folder = TLocalWebServerManager::ProjectFolderName(bad);
        EXPECT_EQ(folder.size(), 32) << bad.toStdString();
        EXPECT_FALSE(folder.contains(u'/'));
    }
}

} // namespace
