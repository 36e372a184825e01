/*
 * Serves one project file, plus small JSON and HTML answers, to a phone over HTTP. SetActive picks
 * the address, starts the listener, binds the HTTP server to it and makes the token that the URLs
 * carry; Stop undoes all that. A connection goes through TPreviewTcpServer and AcceptConnection,
 * which set its limits, then through the parser and TPreviewHttpServer to HandleRequest. There a
 * chain of checks ends in a short reply, a redirect or a TPreviewDownload that streams the file.
 * FConnections tracks the accepted sockets so that Stop can abort them.
 */
#include "ULocalWbSvr.h"

#include <document/UEnterpriseFileManager.h>
#include <document/UZorvDocumentTreeTypes.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UHttpUtilsEx.h>
#include <foundation/UMessageID.h>
#include <foundation/UURLHelper.h>
#include <foundation/UViewerAppPage.h>
#include <foundation/UZorvLanguage.h>
#include <foundation/UZorvDataDirs.h>
#include <foundation/UMessageTable.h>

#include <QAbstractHttpServer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QNetworkInterface>
#include <QSaveFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>

namespace {

// Set on a socket when a download takes it over. It is not reset, because the download ends by
// closing the connection.
const char *const kBusyProperty = "zvPreviewBusy";

QByteArray ReasonPhrase(int AStatus)
{
    switch (AStatus) {
    case 200: return QByteArrayLiteral("OK");
    case 302: return QByteArrayLiteral("Found");
    case 404: return QByteArrayLiteral("Not Found");
    case 405: return QByteArrayLiteral("Method Not Allowed");
    default: return QByteArrayLiteral("Error");
    }
}

/** Writes the status line and headers; the body follows unless AHead. */
void WriteHead(QTcpSocket *ASocket, int AStatus, const QList<QPair<QByteArray, QByteArray>> &AHeaders,
               qint64 ALength, bool AClose)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(AStatus) + ' ' + ReasonPhrase(AStatus) + "\r\n";
    for (const auto &h : AHeaders)
        head += h.first + ": " + h.second + "\r\n";
    // The length is that of the full body even when the body is left out, as a HEAD answer must
    // describe what GET would send.
    head += "Content-Length: " + QByteArray::number(ALength) + "\r\n";
    if (AClose)
        head += "Connection: close\r\n";
    head += "\r\n";
    ASocket->write(head);
}

void WriteReply(QTcpSocket *ASocket, bool AHead, int AStatus, const QByteArray &AContentType, const QByteArray &ABody,
                QList<QPair<QByteArray, QByteArray>> AHeaders = {})
{
    // AHeaders is taken by value, so the content type can be put in front without touching the
    // caller's list.
    AHeaders.prepend({QByteArrayLiteral("Content-Type"), AContentType});
    // Passing false leaves the connection open for further requests; Content-Length tells the
    // client where this answer ends.
    WriteHead(ASocket, AStatus, AHeaders, ABody.size(), false);
    if (!AHead)
        ASocket->write(ABody);
}

QByteArray ContentTypeOf(const QString &AFileName)
{
    // The suffix is lowered first, so "PNG" and "png" give the same type. Unknown or missing
    // suffixes fall through to HTML.
    const QString ext = QFileInfo(AFileName).suffix().toLower();
    if (ext == u"js")
        return QByteArrayLiteral("application/javascript");
    if (ext == u"css")
        return QByteArrayLiteral("text/css");
    if (ext == u"png")
        return QByteArrayLiteral("image/png");
    if (ext == u"jpg" || ext == u"jpeg")
        return QByteArrayLiteral("image/jpeg");
    if (ext == u"gif")
        return QByteArrayLiteral("image/gif");
    if (ext == u"zv" || ext == u"zvt")
        return QByteArrayLiteral("application/octet-stream");
    return QByteArrayLiteral("text/html;Charset=UTF-8");
}

/** The one value of a header (names without regard to case); ACount tells how many there were. */
QByteArray HeaderValue(const QHttpServerRequest &ARequest, const QByteArray &AName, int *ACount = nullptr)
{
    QByteArray value;
    int count = 0;
    for (const auto &h : ARequest.headers())
        if (h.first.compare(AName, Qt::CaseInsensitive) == 0) {
            // With repeated headers the last value wins, so callers that need exactly one must
            // look at ACount.
            value = h.second;
            ++count;
        }
    if (ACount)
        *ACount = count;
    return value;
}

/** Sends an open file in pieces as the socket drains, never holding more than two in memory. */
class TPreviewDownload : public QObject
{
public:
    // The socket is the parent, so an aborted connection takes the download and its open file with
    // it. The first Pump runs here because no bytesWritten signal may be pending to start it.
    TPreviewDownload(QTcpSocket *ASocket, std::unique_ptr<QFile> AFile) : QObject(ASocket), FSocket(ASocket),
        FFile(std::move(AFile))
    {
        ASocket->setProperty(kBusyProperty, true);
        connect(ASocket, &QTcpSocket::bytesWritten, this, &TPreviewDownload::Pump);
        Pump();
    }

private:
    void Pump()
    {
        // Tops up only while fewer than two pieces wait in the socket; the next bytesWritten
        // brings control back here. This keeps a large file from being loaded whole for a slow
        // phone.
        while (FSocket->bytesToWrite() < 2 * TLocalWebServerManager::PieceSize && !FFile->atEnd()) {
            const QByteArray piece = FFile->read(TLocalWebServerManager::PieceSize);
            // An empty read before the end would loop forever; the check below then sees the file
            // error and ends the download.
            if (piece.isEmpty())
                break;
            FSocket->write(piece);
        }
        // A read error ends the transfer just like the end of the file. The client can tell, as it
        // gets fewer bytes than Content-Length announced.
        if (FFile->atEnd() || FFile->error() != QFileDevice::NoError) {
            FFile.reset();
            // FFile is gone from here on, so a late bytesWritten must not reach Pump again.
            disconnect(FSocket, nullptr, this, nullptr);
            // Closes gracefully: Qt still sends what is waiting in the socket, where abort would
            // drop it.
            FSocket->disconnectFromHost();
            // Pump can run inside a signal or the constructor, so the object must not be deleted
            // on the spot.
            deleteLater();
        }
    }

    QTcpSocket *FSocket;
    std::unique_ptr<QFile> FFile;
};

} // namespace

/** Takes the connections itself, so a connection beyond the cap is closed at once
 *  and every one gets its idle timer and byte budget before the HTTP parser sees it. */
class TPreviewTcpServer : public QTcpServer
{
public:
    explicit TPreviewTcpServer(TLocalWebServerManager *AOwner) : FOwner(AOwner) {}

protected:
    void incomingConnection(qintptr AHandle) override
    {
        auto *socket = new QTcpSocket(this);
        // On failure no connection has been set up in the socket, so it can be deleted directly.
        if (!socket->setSocketDescriptor(AHandle)) {
            delete socket;
            return;
        }
        // Must come before addPendingConnection, which passes the socket on to the HTTP server;
        // the limits' slots then sit ahead of the parser's.
        if (!FOwner->AcceptConnection(socket)) {
            socket->abort();
            socket->deleteLater();
            return;
        }
        addPendingConnection(socket);
    }

private:
    TLocalWebServerManager *FOwner;
};

// Bypasses routing: what the parser delivers goes to the manager's HandleRequest.
class TPreviewHttpServer : public QAbstractHttpServer
{
public:
    explicit TPreviewHttpServer(TLocalWebServerManager *AOwner) : FOwner(AOwner) {}

protected:
    bool handleRequest(const QHttpServerRequest &ARequest, QTcpSocket *ASocket) override
    {
        // A second request while a download runs would interleave with its bytes.
        if (ASocket->property(kBusyProperty).toBool())
            ASocket->abort();
        else
            FOwner->HandleRequest(ARequest, ASocket);
        // True marks the request as dealt with, also after an abort, so missingHandler is not
        // called for it.
        return true;
    }
    void missingHandler(const QHttpServerRequest &, QTcpSocket *ASocket) override { ASocket->abort(); }

private:
    TLocalWebServerManager *FOwner;
};

namespace {

TLocalWebServerManager::TAddressLister &DefaultLister()
{
    // One lister for the whole process, empty at first. Managers copy it when constructed, so a
    // later change does not reach existing ones.
    static TLocalWebServerManager::TAddressLister lister;
    return lister;
}

} // namespace

TLocalWebServerManager::TAddressLister TLocalWebServerManager::SetDefaultAddressLister(TAddressLister AValue)
{
    // Returns the previous lister, which lets a caller put it back afterwards.
    return std::exchange(DefaultLister(), std::move(AValue));
}

TLocalWebServerManager::TLocalWebServerManager(quint16 APort, bool AIsEncryptContent, QObject *AParent)
    : QObject(AParent), AddressLister(DefaultLister()), FPort(APort), FIsEncryptContent(AIsEncryptContent)
{
}

TLocalWebServerManager::~TLocalWebServerManager()
{
    // Runs while the members still exist, since aborting sockets fires slots that use
    // FConnections.
    Stop();
}

bool TLocalWebServerManager::IsTeamProject() const
{
    // A negative FTeamProject means that nothing was set for this server, and the type of the
    // currently open project decides; 0 is no and a positive value is yes.
    if (FTeamProject >= 0)
        return FTeamProject > 0;
    return CurrentProjectType == ptTeamProject;
}

bool TLocalWebServerManager::Active() const
{
    return FListener && FListener->isListening();
}

QStringList TLocalWebServerManager::LocalAddresses()
{
    QStringList list;
    for (const QHostAddress &a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback())
            list << a.toString();
    return list;
}

// For example 10.x, 192.y, 172.z becomes 192.y, 10.x, 172.z. SetActive takes the first entry as
// its default.
void TLocalWebServerManager::SortAddresses(QStringList &AList)
{
    // Home networks mostly hand out "192.168." addresses: those come first, the rest
    // keep the order the interfaces reported.
    std::stable_partition(AList.begin(), AList.end(), [](const QString &s) { return s.startsWith(u"192"); });
}

// Adds ALine to the error log, shuts down and reports. OnError gets a general message while the
// details stay in FActiveErrLog. Stop comes first, so the handler already finds the server
// inactive.
void TLocalWebServerManager::Fail(const QString &ALine)
{
    if (!FActiveErrLog.isEmpty())
        FActiveErrLog += QStringLiteral("\r\n");
    FActiveErrLog += ALine;
    Stop();
    if (OnError)
        OnError(this, MessageTable[msgWebServerCannotRun]);
}

void TLocalWebServerManager::Stop()
{
    FToken.clear();
    // Aborting a socket fires its disconnected slot, which removes it from FConnections. The loop
    // therefore runs over a copy, as the set must not change while it is being walked.
    const auto sockets = FConnections;
    FConnections.clear();
    for (QTcpSocket *s : sockets)
        s->abort();
    // The HTTP server goes before the listener it was bound to. On a server that was never started
    // both steps do nothing, so Stop can be called at any time.
    FHttp.reset();
    delete FListener.data();
}

void TLocalWebServerManager::SetActive(bool AValue)
{
    if (AValue == Active())
        return;
    if (!AValue) {
        Stop();
        return;
    }
    // The log covers one activation attempt, so the lines of an earlier failure are dropped here.
    FActiveErrLog.clear();
    FIPList = AddressLister ? AddressLister() : LocalAddresses();
    if (FIPList.isEmpty()) {
        Fail(QStringLiteral("IP address not found."));
        return;
    }
    // An address chosen earlier is kept as long as the machine still has it. Otherwise the list is
    // sorted and its first entry becomes the new choice.
    if (FIP.isEmpty() || !FIPList.contains(FIP)) {
        SortAddresses(FIPList);
        FIP = FIPList.first();
    }
    auto listener = new TPreviewTcpServer(this);
    listener->setParent(this);
    // Listens on the one chosen address rather than on all interfaces. It must succeed before bind
    // below, which expects a listening server.
    if (!listener->listen(QHostAddress(FIP), FPort)) {
        // The text is copied first because it belongs to the listener deleted on the next line.
        // The log then holds the socket error followed by the line that Fail adds.
        const QString error = listener->errorString();
        delete listener;
        if (!FActiveErrLog.isEmpty())
            FActiveErrLog += QStringLiteral("\r\n");
        FActiveErrLog += error;
        Fail(QStringLiteral("Can not active service."));
        return;
    }
    FListener = listener;
    FHttp = std::make_unique<TPreviewHttpServer>(this);
    FHttp->bind(listener);
    // Made last, so a failed start leaves no token. Without a FixedToken each activation gets a
    // fresh one, and URLs from earlier runs stop working.
    FToken = FixedToken.isEmpty() ? RandomString(TokenLength) : FixedToken;
}

QString TLocalWebServerManager::Root() const
{
    return QStringLiteral("http://%1:%2").arg(FIP).arg(FPort);
}

QString TLocalWebServerManager::PreviewURL() const
{
    // Meaningful only while the server is active, because Stop clears the token.
    return Root() + u'/' + FToken + u'/' + QLatin1String(PreviewDocument);
}

bool TLocalWebServerManager::IsLoopbackSite(const QString &AURL)
{
    const QString host = QUrl(AURL).host();
    // A URL without a host counts as local too, and so do names such as "app.localhost".
    if (host.isEmpty() || host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
        host.endsWith(QLatin1String(".localhost"), Qt::CaseInsensitive))
        return true;
    // A name that is not a numeric address gives a null QHostAddress, which matches none of these
    // tests, so ordinary host names return false.
    const QHostAddress address(host);
    return address.isLoopback() || address == QHostAddress::AnyIPv4 || address == QHostAddress::AnyIPv6;
}

QString TLocalWebServerManager::ViewerAppPageURL() const
{
    // A site on this machine's loopback is out of a phone's reach: this server, which the
    // phone has just reached, answers the page itself.
    if (IsLoopbackSite(TURLHelper::ViewerAppDownloadUrl))
        return Root() + u'/' + FToken + QLatin1String(ViewerAppPagePath);
    return TURLHelper::ViewerAppDownloadUrl;
}

void TLocalWebServerManager::HelpError()
{
    OpenURL(TURLHelper::PreviewErrorHelpUrl);
}

void TLocalWebServerManager::HelpWhatIsSprite()
{
    OpenURL(TURLHelper::SpriteHelpUrl);
}

QString TLocalWebServerManager::ProjectFolderName(const QString &AProjectID)
{
    // An ID that can serve as a file name is used unchanged. Any other becomes its MD5 in hex, 32
    // characters fit for a folder name and the same on each call, so writer and server agree on
    // the place.
    if (IsSafeFileNamePart(AProjectID))
        return AProjectID;
    return QString::fromLatin1(QCryptographicHash::hash(AProjectID.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString TLocalWebServerManager::PreviewFileName(const QString &AProjectID, bool ATeamProject)
{
    // The path is the temp folder, the project's folder, then the fixed document name with .zvt
    // for team projects and .zv for others.
    return QDir(GetAppTempDir()).filePath(ProjectFolderName(AProjectID) + u'/' + QLatin1String(PreviewDocument) +
                                          (ATeamProject ? QStringLiteral(".zvt") : QStringLiteral(".zv")));
}

QString TLocalWebServerManager::ServedFileName() const
{
    return PreviewFileName(FProjectID, IsTeamProject());
}

// Copies piece by piece into a temporary file that QSaveFile renames over ATarget on commit. Until
// then the old target stays intact, so a failed or half-done copy is never served. The first error
// stops the work and is returned through AError, which may be null.
bool TLocalWebServerManager::PlaceCopy(const QString &ASource, const QString &ATarget, QString *AError)
{
    QFile source(ASource);
    QSaveFile target(ATarget);
    QString error;
    // Comes first because the temporary file is created in the target's own folder, which may not
    // exist yet.
    if (!QDir().mkpath(QFileInfo(ATarget).absolutePath()))
        error = QStringLiteral("Can not create the folder of %1").arg(ATarget);
    else if (!source.open(QIODevice::ReadOnly))
        error = source.errorString();
    else if (!target.open(QIODevice::WriteOnly))
        error = target.errorString();
    else {
        while (!source.atEnd() && error.isEmpty()) {
            // The last read may be shorter than PieceSize: a file of two and a half pieces takes
            // three rounds. An empty source skips the loop and commits an empty file.
            const QByteArray piece = source.read(PieceSize);
            if (source.error() != QFileDevice::NoError)
                error = source.errorString();
            else if (target.write(piece) != piece.size())
                error = target.errorString();
        }
        if (error.isEmpty() && !target.commit())
            error = target.errorString();
    }
    if (!error.isEmpty()) {
        target.cancelWriting();
        if (AError)
            *AError = error;
        return false;
    }
    return true;
}

bool TLocalWebServerManager::AcceptConnection(QTcpSocket *ASocket)
{
    // Refuses before anything is attached, so the caller can drop the socket without cleaning up
    // here.
    if (FConnections.size() >= MaxConnections)
        return false;
    FConnections.insert(ASocket);
    // Owned by the socket, so it cannot fire after the socket is gone. It restarts whenever bytes
    // arrive or leave, and aborts the connection after IdleMsec of silence.
    auto *idle = new QTimer(ASocket);
    idle->setSingleShot(true);
    idle->setInterval(IdleMsec);
    connect(idle, &QTimer::timeout, ASocket, &QTcpSocket::abort);
    idle->start();
    // Shared so that the lambda can change the count. It is not reset between requests, so all
    // requests on one connection draw on the same budget.
    auto received = std::make_shared<qint64>(0);
    // Connected before the HTTP parser's own slot: counts the bytes before it takes them.
    connect(ASocket, &QTcpSocket::readyRead, ASocket, [ASocket, idle, received] {
        idle->start();
        *received += ASocket->bytesAvailable();
        if (*received > MaxRequestBytes)
            ASocket->abort();
    });
    // The overload without an argument is needed, as bytesWritten carries a byte count that must
    // not be taken for an interval. Sending counts as activity, so a long download is not cut off
    // while it progresses.
    connect(ASocket, &QTcpSocket::bytesWritten, idle, qOverload<>(&QTimer::start));
    connect(ASocket, &QTcpSocket::disconnected, this, [this, ASocket] {
        FConnections.remove(ASocket);
        ASocket->deleteLater();
    });
    // Covers a socket destroyed without a disconnected signal. The pointer serves only as a key
    // here and is not followed.
    connect(ASocket, &QObject::destroyed, this, [this, ASocket] { FConnections.remove(ASocket); });
    return true;
}

// The checks run from the general to the specific: body, method, host, token, then the document.
// Each one answers and returns, so later steps can rely on the earlier ones.
void TLocalWebServerManager::HandleRequest(const QHttpServerRequest &ARequest, QTcpSocket *ASocket)
{
    int lengthCount = 0;
    const QByteArray length = HeaderValue(ARequest, "Content-Length", &lengthCount);
    int chunkedCount = 0;
    HeaderValue(ARequest, "Transfer-Encoding", &chunkedCount);
    // No request here needs a body. "Content-Length: 0" passes, while a length of 5, a repeated
    // length or any Transfer-Encoding drops the connection unanswered.
    if (!ARequest.body().isEmpty() || chunkedCount > 0 || lengthCount > 1 ||
        (lengthCount == 1 && length.trimmed() != "0")) {
        ASocket->abort();
        return;
    }
    const auto method = ARequest.method();
    const bool head = method == QHttpServerRequest::Method::Head;
    const QByteArray notFound = QByteArrayLiteral("Not found.");
    if (method != QHttpServerRequest::Method::Get && !head) {
        WriteReply(ASocket, false, 405, "text/plain", QByteArrayLiteral("Method not allowed."),
                   {{QByteArrayLiteral("Allow"), QByteArrayLiteral("GET, HEAD")}});
        return;
    }
    int hostCount = 0;
    const QByteArray host = HeaderValue(ARequest, "Host", &hostCount);
    // Host must appear once and match the served address and port exactly, so a request that
    // arrives under another name gets 404. The empty token is refused too, since the prefix below
    // would then be a bare slash.
    if (hostCount != 1 || host != QStringLiteral("%1:%2").arg(FIP).arg(FPort).toLatin1() || FToken.isEmpty()) {
        WriteReply(ASocket, head, 404, "text/plain", notFound);
        return;
    }
    const QString path = ARequest.url().path(QUrl::FullyEncoded);
    const QString prefix = u'/' + FToken;
    // With the token abc, "/abc" and "/abc/x" pass but "/abcd" does not, which is why the slash is
    // part of the test.
    if (path != prefix && !path.startsWith(prefix + u'/')) {
        WriteReply(ASocket, head, 404, "text/plain", notFound);
        return;
    }
    // What is left keeps its leading slash: "/abc/x" gives "/x" and "/abc" gives an empty text.
    const QString document = path.mid(prefix.size());
    if (document == QLatin1String(ViewerAppPagePath)) {
        const QString language =
            LanguageManager().CurrentLocale() == mslChinese ? QStringLiteral("zh") : QStringLiteral("en");
        WriteReply(ASocket, head, 200, "text/html;charset=UTF-8",
                   ViewerAppPageHtml([](TZorvMessageID AID) { return MessageTable[AID]; }, language));
        return;
    }
    // The closing brace is left off so that fields can still be added; the replies below append
    // it.
    QByteArray json = QByteArrayLiteral("{\"success\":\"ok\",\"version\":\"") + ClientVersion().toUtf8() + '"';
    // Paths under the token that do not contain the document name get this plain sign of life with
    // the client version.
    if (!document.contains(QLatin1String(PreviewDocument))) {
        WriteReply(ASocket, head, 200, "text/json", json + '}');
        return;
    }
    const QUrlQuery query = ARequest.query();
    const QString pageVersion = query.queryItemValue(QStringLiteral("pageVersion2"), QUrl::FullyDecoded);
    // A pageVersion2 value marks a compatibility query, which is answered with JSON instead of the
    // file.
    if (!pageVersion.isEmpty()) {
        // The comparison below goes character by character: "4.7" passes against "4.6", but "4.10"
        // fails because '1' sorts before '6'. A missing projectVersion2 is empty, sorts before
        // "2.4" and fails as well. The HTTP status is 200 either way, and the "success" field
        // carries the result.
        const QString projectVersion = query.queryItemValue(QStringLiteral("projectVersion2"), QUrl::FullyDecoded);
        // Ordinal comparison, as the viewer app expects.
        if (pageVersion < QStringLiteral("4.6") || projectVersion < QStringLiteral("2.4"))
            json.replace(QByteArrayLiteral("\"success\":\"ok\""), QByteArrayLiteral("\"success\":\"fail\""));
        else
            json += ",\"projectName\":\"" + URLEncodeSafe(FProjectName).toUtf8() + "\",\"isTeamProject\":" +
                    (IsTeamProject() ? "true" : "false");
        WriteReply(ASocket, head, 200, "text/json", json + '}');
        return;
    }
    int refererCount = 0;
    const QByteArray referer = HeaderValue(ARequest, "Referer", &refererCount);
    // The file goes only to requests with exactly one Referer equal to ViewerReferer. Others, such
    // as a browser that scanned the QR code, are redirected to the page offering the viewer app.
    if (refererCount != 1 || referer != ViewerReferer) {
        WriteReply(ASocket, head, 302, "text/plain", QByteArray(),
                   {{QByteArrayLiteral("Location"), ViewerAppPageURL().toUtf8()}});
        return;
    }
    // The name comes from the project set on the server, not from the request path, so the path
    // cannot select another file.
    const QString fileName = ServedFileName();
    auto file = std::make_unique<QFile>(fileName);
    // Without a project ID the file is not even opened. Both cases give 404 with the requested
    // path in the text.
    if (FProjectID.isEmpty() || !file->open(QIODevice::ReadOnly)) {
        const QByteArray body = (ARequest.url().path(QUrl::FullyDecoded) + QStringLiteral(", ") +
                                 MessageTable[msgWebServerUrlNotFound]).toUtf8();
        WriteReply(ASocket, head, 404, "text/plain;charset=UTF-8", body);
        return;
    }
    // GET announces the close because TPreviewDownload ends by disconnecting. HEAD sends the same
    // size without a body and keeps the connection open.
    WriteHead(ASocket, 200, {{QByteArrayLiteral("Content-Type"), ContentTypeOf(fileName)}}, file->size(), !head);
    if (!head)
        new TPreviewDownload(ASocket, std::move(file));
}
