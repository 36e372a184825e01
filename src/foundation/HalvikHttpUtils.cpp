/*
 * Sends GET, HEAD and POST requests through Qt's network classes and passes the answers to
 * callbacks, either asynchronously or while the caller waits in a local event loop. THttpRequest
 * signs the request, creates a transport and starts it; the reply's signals end in the transport's
 * Finish, which calls OnDone, and from there TransportDone picks the success or failure callback
 * and DoFinished closes the request. A transport needs OnDone and MakeRequest before Get, Header
 * or Post, because a bad URL is reported before the start call returns. The direct network
 * manager, the trusted certificates, the settings, the log sink and the group of running requests
 * are shared by all requests.
 */
#include "HalvikHttpUtils.h"

#include "HalvikError.h"
#include "HalvikLogger.h"
#include "HalvikSystemUtils.h"
#include "UTlsTrust.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkInterface>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QStringDecoder>
#include <QTimer>
#include <QUrlQuery>

#include <cmath>

namespace {

// Covers the space, tab, line ends and the other control characters up to 32; a no-break space
// (160) is not blank here.
bool IsBlank(QChar c)
{
    return c.unicode() <= 32;
}

/** Trims characters of code 32 and below at both ends. */
QString TrimLow(const QString &Text)
{
    qsizetype b = 0;
    qsizetype e = Text.size();
    // A text of blanks alone moves b up to e, and the result is empty.
    while (b < e && IsBlank(Text.at(b)))
        ++b;
    while (e > b && IsBlank(Text.at(e - 1)))
        --e;
    return Text.mid(b, e - b);
}

THttpLogSink &LogSink()
{
    // Made at first use, so the sink can be set or read during the start of the program whatever
    // the order of static objects.
    static THttpLogSink sink;
    return sink;
}

QNetworkAccessManager *SharedNetworkAccess()
{
    // The application owns the manager and deletes it; the QPointer then turns null, and a later
    // call makes a new manager instead of using a dead one.
    static QPointer<QNetworkAccessManager> manager;
    if (!manager) {
        manager = new QNetworkAccessManager(QCoreApplication::instance());
        // Requests never pick a proxy from the environment: the options decide.
        manager->setProxy(QNetworkProxy::NoProxy);
    }
    return manager;
}

const char *const UserAgent =
    "Mozilla/5.0 (Windows NT 6.1; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/43.0.2357.130 Safari/537.36";

bool IsSecretQueryName(const QString &Name)
{
    static const char *const names[] = {"token", "sign", "password", "pwd", "passwd", "secret", "key"};
    // The whole name has to match, in any letter case: "Token" is found, while "monkey" is not
    // caught by "key".
    for (const char *n : names)
        if (Name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

// ---------------------------------------------------------------- parameters

QString TParamPair::ToValue(const QString &Delimiter) const
{
    // Only the value is encoded; the name is written as it stands.
    return Header + Delimiter + THttpService::URLEncode(Value);
}

// Names are unique in the list: a new pair replaces the old one and goes to the end. With a=1 and
// b=2 held, adding a=3 gives the order b=2, a=3. Pair must not be null.
void TParamHeaders::Append(std::unique_ptr<TParamPair> Pair)
{
    Remove(Pair->Header);
    FList.push_back(std::move(Pair));
}

void TParamHeaders::Add(const QString &AHeader, const QString &AValue)
{
    Append(std::make_unique<TParamPair>(TrimLow(AHeader), TrimLow(AValue)));
}

void TParamHeaders::AddFormHeader(const QString &AHeader, const QString &AValue, TFormHeaderType AHeaderType)
{
    Append(std::make_unique<TFormHeaderPair>(TrimLow(AHeader), TrimLow(AValue), AHeaderType));
}

// Stopping at the first match is enough, since Append keeps names unique, and the iterator is no
// longer usable after the erase. Names are compared with letter case.
void TParamHeaders::Remove(const QString &Name)
{
    for (auto it = FList.begin(); it != FList.end(); ++it) {
        if ((*it)->Header == Name) {
            FList.erase(it);
            return;
        }
    }
}

void TParamHeaders::Assign(const TParamHeaders &AHeaders)
{
    // Clearing the list below would otherwise destroy the source as well.
    if (&AHeaders == this)
        return;
    FList.clear();
    // Pairs are copied as plain ones, so the kind given to a form header is not carried over.
    for (const auto &pair : AHeaders.FList)
        Add(pair->Header, pair->Value);
}

// An absent name and an empty value both give an empty text.
QString TParamHeaders::GetValue(const QString &Name) const
{
    for (const auto &pair : FList)
        if (pair->Header == Name)
            return pair->Value;
    return QString();
}

TFormHeaderType TParamHeaders::KindOf(int Index) const
{
    // Pairs added through Add have no kind of their own and count as text.
    if (auto *form = dynamic_cast<const TFormHeaderPair *>(GetPairs(Index)))
        return form->HeaderType;
    return FhText;
}

// The pairs a=1 and b="x y" give "a=1&b=x%20y"; an empty list gives an empty text.
QString TParamHeaders::ToURL() const
{
    QStringList items;
    for (const auto &pair : FList)
        items << pair->ToValue(QStringLiteral("="));
    return items.join(QLatin1Char('&'));
}

// ---------------------------------------------------------------- settings, log, group

THttpRequestSetting::THttpRequestSetting()
    : FSigningSecret(qgetenv("ZORVANE_SIGN_SECRET"))
{
}

namespace {

QList<QSslCertificate> &TrustedList()
{
    // The environment is read once, at the first use; changing the variable later has no effect,
    // while SetTrustedCertificates replaces the list.
    static QList<QSslCertificate> list = TrustedCertificatesFromEnvironment();
    return list;
}

} // namespace

QList<QSslCertificate> TrustedCertificatesFromEnvironment()
{
    const QString caFile = qEnvironmentVariable("ZORVANE_TLS_CA");
    // An unset or empty variable means no additional certificates, and no path is searched.
    return caFile.isEmpty() ? QList<QSslCertificate>() : QSslCertificate::fromPath(caFile, QSsl::Pem);
}

QList<QSslCertificate> TrustedCertificates()
{
    return TrustedList();
}

void SetTrustedCertificates(const QList<QSslCertificate> &Value)
{
    // The list is replaced before the cached connections are dropped, so those opened afterwards
    // are checked against the new one.
    TrustedList() = Value;
    // A kept connection keeps the verification it was opened with.
    if (QCoreApplication::instance())
        SharedNetworkAccess()->clearConnectionCache();
}

// Null and a proxy of type PtNone both mean that no proxy is kept. A pointer obtained earlier from
// ProxyParams is dead after this call.
void THttpRequestSetting::SetProxyParams(const TProxyParams *Value)
{
    if (Value && Value->ProxyType != PtNone) {
        // The copy is complete before the old settings are released, so passing the stored
        // settings back in works.
        auto copy = std::make_unique<TProxyParams>();
        copy->Assign(*Value);
        FProxyParams = std::move(copy);
    } else {
        FProxyParams.reset();
    }
}

THttpRequestSetting &HttpRequestSetting()
{
    static THttpRequestSetting setting;
    return setting;
}

// An empty Sink brings back the normal log.
void SetHttpLogSink(THttpLogSink Sink)
{
    LogSink() = std::move(Sink);
}

void HttpWriteLog(const QString &Line)
{
    if (LogSink())
        LogSink()(Line);
    else
        WriteLog(Line);
}

QString RedactURL(const QString &URL)
{
    const qsizetype q = URL.indexOf(QLatin1Char('?'));
    QString base = q < 0 ? URL : URL.left(q);
    // user:password@host
    const qsizetype scheme = base.indexOf(QLatin1String("://"));
    if (scheme >= 0) {
        const qsizetype hostStart = scheme + 3;
        qsizetype hostEnd = base.indexOf(QLatin1Char('/'), hostStart);
        if (hostEnd < 0)
            hostEnd = base.size();
        // Searching backwards from the end of the host part finds the last "@", so a password
        // containing "@" is removed whole, and an "@" in the path is not mistaken for the
        // separator.
        const qsizetype at = base.lastIndexOf(QLatin1Char('@'), hostEnd - 1);
        if (at >= hostStart)
            base.remove(hostStart, at - hostStart + 1);
    }
    if (q < 0)
        return base;
    QStringList pieces = URL.mid(q + 1).split(QLatin1Char('&'));
    for (QString &piece : pieces) {
        const qsizetype eq = piece.indexOf(QLatin1Char('='));
        const QString name = eq < 0 ? piece : piece.left(eq);
        // The name is decoded only for the comparison, so "%74oken" is recognised as "token"; the
        // output keeps the original spelling.
        const QString decoded = QUrl::fromPercentEncoding(name.toUtf8());
        if (eq >= 0 && IsSecretQueryName(decoded) && eq + 1 < piece.size())
            piece = name + QStringLiteral("=***");
    }
    return base + QLatin1Char('?') + pieces.join(QLatin1Char('&'));
}

TNetworkServiceGroup::~TNetworkServiceGroup()
{
    // Done in the destructor body while FGroupList still exists, because a cancelled request can
    // come back through RemoveRequest.
    AbortAllRequest();
}

void TNetworkServiceGroup::AddRequest(TBaseRequest *ARequest)
{
    // A request started twice is listed once. The group does not own its requests.
    if (!ARequest || FGroupList.contains(ARequest))
        return;
    FGroupList.append(ARequest);
    // A request deleted without finishing leaves the list by itself, so AbortAllRequest does not
    // meet a dead pointer.
    connect(ARequest, &QObject::destroyed, this, [this, ARequest] { FGroupList.removeAll(ARequest); });
}

void TNetworkServiceGroup::RemoveRequest(TBaseRequest *ARequest)
{
    // The signal is disconnected only for a listed request; for others the pointer is not used
    // beyond the search.
    if (FGroupList.removeAll(ARequest) > 0)
        disconnect(ARequest, &QObject::destroyed, this, nullptr);
}

void TNetworkServiceGroup::DoBeforeRequest(TBaseRequest *ARequest)
{
    if (FCallback)
        FCallback->BeforeRequest(ARequest);
}

void TNetworkServiceGroup::AbortAllRequest()
{
    // Works on a copy, because cancelling changes FGroupList. The check against the live list
    // skips requests that an earlier Cancel removed or destroyed, without touching them.
    const QList<TBaseRequest *> running = FGroupList;
    for (TBaseRequest *request : running)
        if (FGroupList.contains(request))
            request->Cancel();
}

namespace {

QPointer<TNetworkServiceGroup> &GroupInstance()
{
    // Turns null when the group is destroyed. Reading it here, rather than through
    // NetworkServiceGroup, does not create a group.
    static QPointer<TNetworkServiceGroup> group;
    return group;
}

} // namespace

TNetworkServiceGroup &NetworkServiceGroup()
{
    QPointer<TNetworkServiceGroup> &group = GroupInstance();
    if (!group) {
        group = new TNetworkServiceGroup;
        // Torn down with the application so no request outlives the event loop.
        if (QCoreApplication::instance())
            group->setParent(QCoreApplication::instance());
    }
    return *group;
}

// ---------------------------------------------------------------- transport

TAbstractClientRequest::TAbstractClientRequest(TServiceWorkMode AWorkMode, const TProxyParams *AProxyParams,
                                               TSignatureMode ASignatureMode)
    : FWorkMode(AWorkMode), FSignatureMode(ASignatureMode), FProxyParams(AProxyParams)
{
}

TAbstractClientRequest::~TAbstractClientRequest()
{
    // The owner must not be called back by a transport that is going away.
    OnDone = nullptr;
    if (FReply) {
        // Disconnected before the abort, because abort emits finished and would lead back into
        // this half-destroyed object.
        FReply->disconnect(this);
        FReply->abort();
        FReply->deleteLater();
    }
}

const TProxyParams *TAbstractClientRequest::EffectiveProxy() const
{
    // The transport's own settings win over the global ones, even when their type is PtNone:
    // Perform then connects directly although a global proxy is set. Null means the global
    // settings.
    return FProxyParams ? FProxyParams : HttpRequestSetting().ProxyParams();
}

// An unknown or zero total gives 0, and a count at or past the total gives 100. In between the
// share is rounded: 1 of 3 gives 33, and 199 of 200 already gives 100.
int TAbstractClientRequest::Percent(qint64 Count, qint64 Total)
{
    if (Total <= 0)
        return 0;
    if (Count >= Total)
        return 100;
    return static_cast<int>(std::llround(static_cast<double>(Count) * 100.0 / static_cast<double>(Total)));
}

void TAbstractClientRequest::MakeRequest(const QString &URL, const TParamHeaders &Parameter,
                                         const TParamHeaders &FormHeader, const TParamHeaders &Header)
{
    delete FFormData;
    // Set to null at once, so an exception further down does not leave a pointer to the deleted
    // form.
    FFormData = nullptr;
    FURL = URL; // the query parameters travel inside the URL
    if (FormHeader.Count() > 0) {
        // Held by a unique_ptr until the parts are complete: when a file cannot be opened, the
        // exception frees the form and the files already attached to it.
        auto form = std::make_unique<QHttpMultiPart>(QHttpMultiPart::FormDataType);
        for (int i = 0; i < FormHeader.Count(); ++i) {
            const TParamPair *pair = FormHeader.GetPairs(i);
            QString name = pair->Header;
            // A quotation mark would end the quoted name inside the Content-Disposition header.
            name.replace(QLatin1Char('"'), QLatin1Char('_'));
            switch (FormHeader.KindOf(i)) {
            case FhText: {
                QHttpPart part;
                part.setHeader(QNetworkRequest::ContentDispositionHeader,
                               QStringLiteral("form-data; name=\"%1\"").arg(name));
                part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/plain; charset=UTF-8"));
                part.setBody(pair->Value.toUtf8());
                form->append(part);
                break;
            }
            case FhFile: {
                auto file = std::make_unique<QFile>(pair->Value);
                if (!file->open(QIODevice::ReadOnly))
                    throw EFileNotFoundError(QStringLiteral("Cannot read the file to send: %1").arg(pair->Value));
                QString fileName = QFileInfo(pair->Value).fileName();
                fileName.replace(QLatin1Char('"'), QLatin1Char('_'));
                QHttpPart part;
                part.setHeader(QNetworkRequest::ContentDispositionHeader,
                               QStringLiteral("form-data; name=\"%1\"; filename=\"%2\"").arg(name, fileName));
                part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
                part.setBodyDevice(file.get());
                // The part only borrows the device, which has to stay open until the upload ends;
                // as a child of the form the file lives exactly as long as the form does.
                file.release()->setParent(form.get());
                form->append(part);
                break;
            }
            case FhStream:
                break; // accepted, never sent
            default:
                RaiseUnknownError();
            }
        }
        FFormData = form.release();
        // This object owns the body until Perform hands it to the reply.
        FFormData->setParent(this);
    }
    ConfigureClient(Header);
}

void TAbstractClientRequest::ConfigureClient(const TParamHeaders &Header)
{
    // Starts afresh, so headers from an earlier MakeRequest are not sent again.
    FRawHeaders.clear();
    for (int i = 0; i < Header.Count(); ++i) {
        const TParamPair *pair = Header.GetPairs(i);
        if (pair->Header == QLatin1String("User-Agent") || pair->Header == QLatin1String("Accept-Charset"))
            continue; // set below; these always win
        FRawHeaders.append({pair->Header.toUtf8(), TrimLow(pair->Value).toUtf8()});
    }
    // Appended last on purpose: setRawHeader replaces an earlier header of the same name in any
    // letter case, so a caller's "user-agent", which passes the check above, is overruled as well.
    FRawHeaders.append({QByteArrayLiteral("User-Agent"), QByteArray(UserAgent)});
    FRawHeaders.append({QByteArrayLiteral("Accept-Charset"), QByteArrayLiteral("utf-8")});
}

// Sends the caller's headers as given, values untrimmed, and adds none of its own.
void TIdHttpRequest::ConfigureClient(const TParamHeaders &Header)
{
    FRawHeaders.clear();
    for (int i = 0; i < Header.Count(); ++i) {
        const TParamPair *pair = Header.GetPairs(i);
        FRawHeaders.append({pair->Header.toUtf8(), pair->Value.toUtf8()});
    }
}

void TIdHttpRequest::Started()
{
    // Nothing heard from the proxy within the connect time-out ends the call.
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    // The reply can be finished and deleted before the timer fires; the QPointer then reads null
    // and nothing happens.
    QPointer<QNetworkReply> reply = FReply;
    connect(timer, &QTimer::timeout, this, [this, reply] {
        if (reply && !FDone && reply->bytesAvailable() == 0 && !reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
            Finish(true, QStringLiteral("Connection timed out"));
    });
    if (reply) {
        // Answer headers or the first bytes sent prove that the connection stands, so the timer
        // stops. From then on the transfer time-out set in Perform limits the silence.
        connect(reply, &QNetworkReply::metaDataChanged, timer, &QTimer::stop);
        connect(reply, &QNetworkReply::uploadProgress, timer, [timer](qint64 sent, qint64) {
            if (sent > 0)
                timer->stop();
        });
    }
    timer->start(ConnectTimeOut);
}

void TAbstractClientRequest::Get(QIODevice *Sink)
{
    // The sink is borrowed and must stay open and alive until the call ends. With null the answer
    // is collected in FBody.
    FSink = Sink;
    Perform(HmGET);
}

void TAbstractClientRequest::Header()
{
    Perform(HmHeader);
}

void TAbstractClientRequest::Post()
{
    Perform(HmPOST);
}

void TAbstractClientRequest::SetCancel(bool Value)
{
    // The flag is set before the abort, which can run ReplyFinished at once; that method reads the
    // flag and reports "Cancelled" instead of a network error. Without a reply yet, the end of
    // Perform acts on the flag.
    FIsCancel = Value;
    if (Value && FReply && !FDone)
        FReply->abort();
}

void TAbstractClientRequest::Perform(THttpMethod Method)
{
    FBody.clear();
    FSeenTotal = false;
    FFailed = false;
    FDone = false;
    FResponseHeaders = TParamHeaders();
    const QUrl url(FURL, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        // Calls OnDone before Perform returns, so callers have to be ready for an answer during
        // the start call itself.
        Finish(true, QStringLiteral("Invalid URL"));
        return;
    }
    QNetworkRequest request(url);
    for (const auto &h : FRawHeaders)
        request.setRawHeader(h.first, h.second);
    if (scheme == QLatin1String("https")) {
        // The platform's CA store and TLS 1.2 or later, with or without a proxy.
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setProtocol(QSsl::TlsV1_2OrLater);
        ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
        // These certificates are added to the platform's store and do not replace it.
        if (!TrustedCertificates().isEmpty())
            ssl.addCaCertificates(TrustedCertificates());
        request.setSslConfiguration(ssl);
    }
    // Only this kind of transport gets a limit on the time without any transfer.
    if (dynamic_cast<TIdHttpRequest *>(this))
        request.setTransferTimeout(TIdHttpRequest::ReadTimeOut);

    QNetworkAccessManager *manager = SharedNetworkAccess();
    const TProxyParams *proxy = EffectiveProxy();
    if (proxy && proxy->ProxyType != PtNone) {
        delete FOwnManager;
        // A proxy belongs to a manager, so the request gets a manager of its own and the shared
        // one keeps connecting directly for the others.
        FOwnManager = new QNetworkAccessManager(this);
        FOwnManager->setProxy(QNetworkProxy(proxy->ProxyType == PtSocksProxy ? QNetworkProxy::Socks5Proxy
                                                                              : QNetworkProxy::HttpProxy,
                                            proxy->IpAddress, static_cast<quint16>(proxy->Port), proxy->UserName,
                                            proxy->Password));
        manager = FOwnManager;
    }

    QNetworkReply *reply = nullptr;
    switch (Method) {
    case HmGET:
        reply = manager->get(request);
        break;
    case HmHeader:
        reply = manager->head(request);
        break;
    case HmPOST:
        if (FFormData) {
            reply = manager->post(request, FFormData);
            // Qt does not take the body over, and it must outlive the upload. As a child of the
            // reply it is deleted together with it, and clearing FFormData stops the next
            // MakeRequest from deleting it too.
            FFormData->setParent(reply);
            FFormData = nullptr;
        } else {
            // Without form parts the body is empty, and the parameters travel in the URL.
            request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
            reply = manager->post(request, QByteArray());
        }
        break;
    default:
        RaiseUnknownError();
    }
    // Stored before the signals are connected, because the slots return at once when FReply is
    // null.
    FReply = reply;
    connect(reply, &QNetworkReply::readyRead, this, &TAbstractClientRequest::ReadAvailable);
    connect(reply, &QNetworkReply::finished, this, &TAbstractClientRequest::ReplyFinished);
    // The work mode decides which direction drives ReceiveDataCallBack; SendDataCallBack below
    // follows the upload in either mode.
    if (FWorkMode == wmRead)
        connect(reply, &QNetworkReply::downloadProgress, this, &TAbstractClientRequest::Progress);
    else
        connect(reply, &QNetworkReply::uploadProgress, this, &TAbstractClientRequest::Progress);
    if (SendDataCallBack)
        connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 ASent, qint64 ATotal) {
            // The closing (0, 0) report of an upload carries nothing.
            if (ATotal > 0 && SendDataCallBack && !FIsCancel)
                SendDataCallBack(Percent(ASent, ATotal));
        });
    Started();
    // Catches a cancel that came before there was a reply to abort.
    if (FIsCancel && FReply)
        FReply->abort();
}

void TAbstractClientRequest::ReadAvailable()
{
    if (!FReply || FDone)
        return;
    const QByteArray data = FReply->readAll();
    if (data.isEmpty())
        return;
    FReceived += data.size();
    // A negative MaxBytes means no limit. The check comes before the data is stored, so nothing
    // beyond the limit reaches the sink or FBody; exactly MaxBytes bytes are still accepted.
    if (MaxBytes >= 0 && FReceived > MaxBytes) {
        Finish(true, QStringLiteral("The answer is larger than %1 bytes").arg(MaxBytes));
        return;
    }
    if (FSink) {
        // A short write counts as a failure, since the rest of the block would be lost.
        if (FSink->write(data) != data.size()) {
            Finish(true, QStringLiteral("Cannot write the received data"));
            return;
        }
    } else {
        FBody.append(data);
    }
}

void TAbstractClientRequest::Progress(qint64 Count, qint64 Total)
{
    if (FIsCancel) {
        if (FReply && !FDone)
            FReply->abort();
        return;
    }
    // The network layer closes an upload with an empty (0, 0) report; it carries nothing.
    if (Total <= 0 && Count == 0 && FSeenTotal)
        return;
    if (Total > 0)
        FSeenTotal = true;
    // A declared length past the limit ends it before the body is read.
    if (FWorkMode == wmRead && MaxBytes >= 0 && Total > MaxBytes) {
        Finish(true, QStringLiteral("The answer is larger than %1 bytes").arg(MaxBytes));
        return;
    }
    if (ReceiveDataCallBack)
        ReceiveDataCallBack(Percent(Count, Total));
}

void TAbstractClientRequest::ReplyFinished()
{
    if (FDone || !FReply)
        return;
    QNetworkReply *reply = FReply;
    // Tested before the network error, because an aborted reply carries an error of its own.
    if (FIsCancel) {
        Finish(true, QStringLiteral("Cancelled"));
        return;
    }
    // Fetches the bytes that no readyRead has delivered yet. It can itself end the call, through
    // the size limit or a failed write, hence the second test of FDone.
    ReadAvailable();
    if (FDone)
        return;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int error = reply->error();
    // Errors below 200 and the protocol range are transport failures; the content and
    // server ranges are HTTP answers whose body we still hand over.
    const bool transportError = (error > 0 && error < 200) || (error >= 300 && error < 400);
    if (!status.isValid() || transportError) {
        Finish(true, reply->errorString());
        return;
    }
    FStatusCode = status.toInt();
    for (const auto &pair : reply->rawHeaderPairs())
        FResponseHeaders.Add(QString::fromLatin1(pair.first), QString::fromUtf8(pair.second));
    const QString type = reply->header(QNetworkRequest::ContentTypeHeader).toString();
    const qsizetype cs = type.indexOf(QLatin1String("charset="), 0, Qt::CaseInsensitive);
    // From text/html; charset="utf-8"; x=1 this takes what follows "charset=", cuts it at the next
    // semicolon and removes the quotes, which leaves utf-8. Without a charset the result is empty
    // and Text uses UTF-8.
    FCharset = cs >= 0 ? type.mid(cs + 8).section(QLatin1Char(';'), 0, 0).trimmed().remove(QLatin1Char('"')).toLatin1()
                       : QByteArray();
    if (IsFailureStatus(FStatusCode)) {
        // The call counts as failed, but the status, the headers and the body are already stored
        // and can still be read.
        Finish(true, QStringLiteral("HTTP status %1").arg(FStatusCode));
        return;
    }
    Finish(false, QString());
}

void TAbstractClientRequest::Finish(bool Failed, const QString &Error)
{
    // The first outcome wins. Later calls are ignored, so OnDone runs at most once for each
    // Perform.
    if (FDone)
        return;
    FDone = true;
    FFailed = Failed;
    FErrorText = Error;
    if (FReply) {
        // Must precede the abort, whose finished signal would otherwise run ReplyFinished in the
        // middle of this method.
        FReply->disconnect(this);
        if (!FReply->isFinished())
            FReply->abort();
        // Deleted later, because this method often runs inside one of the reply's own signals.
        FReply->deleteLater();
        FReply = nullptr;
    }
    // Called through a copy, since the callback may clear OnDone while it runs. It stays the last
    // step: the callback may also give up this object.
    if (auto done = OnDone)
        done();
}

QString TAbstractClientRequest::Text() const
{
    if (!FCharset.isEmpty()) {
        QStringDecoder decoder(FCharset.constData());
        // A charset name the decoder does not know falls through to UTF-8.
        if (decoder.isValid())
            return decoder.decode(FBody);
    }
    return QString::fromUtf8(FBody);
}

// The caller owns the result. SOCKS proxies get the transport with its own time-outs; HTTP proxies
// and direct connections share the other one.
TAbstractClientRequest *CreateClientRequest(TServiceWorkMode AWorkMode, TSignatureMode ASignatureMode,
                                            const TProxyParams *AProxyParams)
{
    if (AProxyParams && AProxyParams->ProxyType == PtSocksProxy)
        return new TIdHttpRequest(AWorkMode, AProxyParams, ASignatureMode);
    return new THttpClientRequest(AWorkMode, AProxyParams, ASignatureMode);
}

// ---------------------------------------------------------------- base request

TBaseRequest::TBaseRequest(const QString &AURL)
{
    SetURL(AURL);
}

TBaseRequest::~TBaseRequest()
{
    // A request freed after the group (at program end) has nobody left to tell.
    if (TNetworkServiceGroup *group = GroupInstance())
        group->RemoveRequest(this);
}

// Built anew from the current parameters at each call, so parameters added after SetURL are
// included.
QString TBaseRequest::URL() const
{
    if (FParameter.Count() == 0)
        return FURL;
    return FURL + QLatin1Char('?') + FParameter.ToURL();
}

void TBaseRequest::SetURL(const QString &Value)
{
    const qsizetype q = Value.indexOf(QLatin1Char('?'));
    if (q < 0) {
        FURL = Value;
        return;
    }
    FURL = Value.left(q);
    const QStringList pieces = Value.mid(q + 1).split(QLatin1Char('&'));
    for (const QString &piece : pieces) {
        if (piece.isEmpty())
            continue;
        // Only the first "=" separates, so "t=a=b" is the name "t" with the value "a=b".
        const qsizetype eq = piece.indexOf(QLatin1Char('='));
        if (eq < 0)
            AddParameter(QString(), piece);
        else
            AddParameter(piece.left(eq), piece.mid(eq + 1));
    }
}

void TBaseRequest::AddFreeNotifySelf(QObject *Component)
{
    // One owner at a time: the link to the former one is cut, so its end no longer cancels this
    // request.
    if (FOwnerConnection)
        disconnect(FOwnerConnection);
    FOwnerComponent = Component;
    // When the owner goes, the request is cancelled before a callback can reach the dead object.
    if (Component)
        FOwnerConnection = connect(Component, &QObject::destroyed, this, [this] { Cancel(); });
}

void TBaseRequest::Start()
{
    NetworkServiceGroup().AddRequest(this);
    NetworkServiceGroup().DoBeforeRequest(this);
    // A request already under way is not sent a second time.
    if (FIsWorking)
        return;
    if (FRequestMode == dmAsynchronous) {
        Execute();
        return;
    }
    // A synchronous call waits in a local loop. User input stays queued so the
    // user cannot start another action underneath the waiting one.
    QPointer<TBaseRequest> self(this);
    QEventLoop loop;
    bool finished = false;
    // Captures local variables by reference, so it must not outlive this call; DoFinished takes it
    // away before using it, and the end of this method clears it otherwise.
    FSyncQuit = [&finished, &loop] {
        finished = true;
        loop.quit();
    };
    Execute();
    // Execute can finish at once, for instance on an invalid URL. The quit then came before the
    // loop was running and would have no effect, so the flag keeps the loop from starting and
    // waiting forever.
    if (self && !finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (self)
        FSyncQuit = nullptr;
}

void TBaseRequest::Cancel()
{
    // Set first, so that code reached through DoCancel already sees a cancelled request and stays
    // silent.
    FIsCancel = true;
    if (FOwnerConnection)
        disconnect(FOwnerConnection);
    FOwnerComponent = nullptr;
    try {
        // Exceptions stop here because Cancel also runs from destroyed signals and from the
        // group's destructor.
        DoCancel();
    } catch (...) {
    }
    FIsWorking = false;
}

void TBaseRequest::DoFinished()
{
    // Several paths can end a request; the steps below run for the first one only.
    if (FIsFinished)
        return;
    FIsFinished = true;
    NetworkServiceGroup().RemoveRequest(this);
    // The member is emptied before the call, so the waiting loop is told to quit once at most.
    if (auto quit = std::exchange(FSyncQuit, nullptr))
        quit();
    // Not deleted on the spot, since the callers up the stack still use this object.
    if (FAutoRelease)
        deleteLater();
}

// ---------------------------------------------------------------- one-call request

THttpRequest::THttpRequest(const QString &AURL)
    : TBaseRequest(AURL)
{
}

THttpRequest::~THttpRequest()
{
    ReleaseClient();
}

void THttpRequest::PrepareClient()
{
    // Each run gets a new transport; one left from an earlier run is detached first.
    ReleaseClient();
    FRequest = CreateClientRequest(wmRead, SignatureMode, HttpRequestSetting().ProxyParams());
    FRequest->OnDone = [this] { TransportDone(); };
    // Handed over here, so SendProgressProc has to be set before the request starts.
    FRequest->SendDataCallBack = SendProgressProc;
    FRequest->MakeRequest(URL(), FParameter, FFormHeader, FHeader);
}

void THttpRequest::ReleaseClient()
{
    if (!FRequest)
        return;
    // Cut before the deferred deletion, so a transport still waiting to be deleted cannot report
    // to this request.
    FRequest->OnDone = nullptr;
    // It may be the very object whose signal brought us here.
    FRequest->deleteLater();
    FRequest = nullptr;
}

void THttpRequest::DoCancel()
{
    // The callbacks go first: the abort below can lead straight into TransportDone, and by then
    // there must be nobody left to tell.
    OnLoadSuccess = nullptr;
    OnLoadFailed = nullptr;
    SuccessProc = nullptr;
    FailProc = nullptr;
    SendProgressProc = nullptr;
    if (FRequest) {
        FRequest->SendDataCallBack = nullptr;
        FRequest->SetCancel(true);
    }
}

void THttpRequest::Execute()
{
    FIsWorking = true;
    try {
        // Comes before PrepareClient, which fixes the URL, the form and the headers; a change
        // after that would not be sent.
        SignRequest();
        PrepareClient();
        // A cancelled request ends here without sending anything and without calling back.
        if (FIsCancel) {
            ReleaseClient();
            FIsWorking = false;
            DoFinished();
            return;
        }
        switch (Method) {
        case HmPOST:
            FRequest->Post();
            break;
        case HmGET:
            FRequest->Get();
            break;
        case HmHeader:
            FRequest->Header();
            break;
        default:
            RaiseUnknownError();
        }
    } catch (const std::exception &e) {
        // Catches errors of the preparation, such as a form file that cannot be read, and turns
        // them into the normal failure path.
        Fail(ExceptionMessage(e));
    }
}

void THttpRequest::TransportDone()
{
    if (!FRequest)
        return;
    if (FRequest->Failed()) {
        // Cancelling is not an error: the request finishes without a log line or a callback.
        if (FIsCancel) {
            ReleaseClient();
            FIsWorking = false;
            DoFinished();
            return;
        }
        Fail(FRequest->ErrorText());
        return;
    }
    // Copied out now, because ReleaseClient gives the transport up before the text is delivered.
    const QString text = FRequest->Text();
    try {
        if (Method == HmHeader)
            FResponseHeader.Assign(FRequest->ResponseHeaders());
        // An exception from this check turns an answer that arrived into a failure, and the
        // success callbacks are not called.
        CheckResponseSignature(text);
    } catch (const std::exception &e) {
        Fail(ExceptionMessage(e));
        return;
    }
    // The transport is released and the request marked idle before the callbacks run, so they find
    // it no longer working.
    ReleaseClient();
    FIsWorking = false;
    if (!FIsCancel)
        DispatchSuccess(text);
    DoFinished();
}

void THttpRequest::Fail(const QString &Info)
{
    HttpWriteLog(QStringLiteral("HttpRequest error. URL = ") + RedactURL(URL()) + QStringLiteral(" info = ") + Info);
    ReleaseClient();
    FIsWorking = false;
    // The callbacks receive just this general code; the detail in Info goes to the log.
    DispatchError(hEUnKnown);
    DoFinished();
}

void THttpRequest::DispatchSuccess(const QString &WebSource)
{
    if (FIsCancel)
        return;
    // Callbacks must not raise; one that does must still let the request finish.
    try {
        if (OnLoadSuccess)
            OnLoadSuccess(WebSource);
        // Asked again because the first callback may have cancelled the request.
        if (SuccessProc && !FIsCancel)
            SuccessProc(WebSource);
    } catch (const std::exception &e) {
        HttpWriteLog(QStringLiteral("HttpRequest callback error. URL = ") + RedactURL(URL()) + QStringLiteral(" info = ") +
                     ExceptionMessage(e));
        // Nothing above the request catches it: it goes where every uncaught error goes.
        HandleDeferredException(std::current_exception());
    }
}

void THttpRequest::DispatchError(THttpError Error)
{
    if (FIsCancel)
        return;
    try {
        if (OnLoadFailed)
            OnLoadFailed(Error);
        if (FailProc && !FIsCancel)
            FailProc(Error);
    } catch (const std::exception &e) {
        HttpWriteLog(QStringLiteral("HttpRequest callback error. URL = ") + RedactURL(URL()) + QStringLiteral(" info = ") +
                     ExceptionMessage(e));
        // Nothing above the request catches it: it goes where every uncaught error goes.
        HandleDeferredException(std::current_exception());
    }
}

// ---------------------------------------------------------------- connectivity

namespace {

/** Runs a transport to its end on the calling thread, at most TimeOut ms. */
QString RunBlocking(TAbstractClientRequest *Transport, int TimeOut)
{
    QEventLoop loop;
    bool done = false;
    // Refers to local variables, so it is taken away again before this function returns, even when
    // the time ran out and the transport is still busy.
    Transport->OnDone = [&] {
        done = true;
        loop.quit();
    };
    Transport->Get();
    // Get may have ended already, for instance on an invalid URL; starting the loop then would
    // wait for a signal that has passed.
    if (!done) {
        // A TimeOut of 0 sets no limit here. The timer is tied to the loop and has no effect once
        // the loop is gone.
        if (TimeOut > 0)
            QTimer::singleShot(TimeOut, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    Transport->OnDone = nullptr;
    // Time-out, failure and an empty answer all give an empty text.
    if (!done || Transport->Failed())
        return QString();
    return Transport->Text();
}

} // namespace

// Does not contact AUri: for an address beyond this machine it only checks that some network
// interface other than loopback is up and running, so true does not prove that the server can be
// reached.
bool THttpService::IsConnected(const QString &AUri)
{
    // The local service and other loopback peers need no network at all.
    const QUrl url(AUri);
    QHostAddress host(url.host());
    if (url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || host.isLoopback())
        return true;
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &i : interfaces) {
        const auto flags = i.flags();
        if (flags.testFlag(QNetworkInterface::IsUp) && flags.testFlag(QNetworkInterface::IsRunning) &&
            !flags.testFlag(QNetworkInterface::IsLoopBack))
            return true;
    }
    return false;
}

QString THttpService::TestProxy(const TProxyParams &ProxyInfo, const QString &AURL)
{
    std::unique_ptr<TAbstractClientRequest> transport(CreateClientRequest(wmRead, smNone, &ProxyInfo));
    transport->MakeRequest(AURL, TParamHeaders(), TParamHeaders(), TParamHeaders());
    // Blocks until the transport ends, which also keeps the caller's ProxyInfo alive as long as
    // the transport needs it.
    return RunBlocking(transport.get(), 0);
}

QString THttpService::TestURLConnection(const QString &AURL)
{
    const QUrl url(AURL);
    // An explicit port in the URL wins; otherwise the scheme chooses 443 or 80.
    const int port = url.port(url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80);
    const QString target = QStringLiteral("http://%1:%2").arg(url.host()).arg(port);
    static const TProxyParams direct;
    std::unique_ptr<TAbstractClientRequest> transport(new THttpClientRequest(wmRead, &direct, smNone));
    transport->MakeRequest(target, TParamHeaders(), TParamHeaders(), TParamHeaders());
    // Waits three seconds at most; the transport is destroyed on return and aborts whatever is
    // still running.
    return RunBlocking(transport.get(), 3000);
}

// Works on the UTF-8 bytes and keeps sequences that are already encoded: "a/b" gives "a%2Fb", "é"
// gives "%C3%A9", "50%25" stays as it is, and "50% off" becomes "50%25%20off".
QString THttpService::URLEncode(const QString &Value)
{
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray bytes = Value.toUtf8();
    auto isHex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); };
    QString out;
    // Room for the worst case, in which each byte becomes three characters.
    out.reserve(bytes.size() * 3);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        const unsigned char u = static_cast<unsigned char>(c);
        // Both digits must lie inside the text, so a "%" among the last two bytes is encoded as
        // "%25".
        if (c == '%' && i + 2 < bytes.size() && isHex(bytes.at(i + 1)) && isHex(bytes.at(i + 2))) {
            out += QLatin1String(bytes.constData() + i, 3);
            // Together with the loop's own step this passes over all three characters just copied.
            i += 2;
        } else if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || c == '-' || c == '.' ||
                   c == '_' || c == '~') {
            out += QLatin1Char(c);
        } else {
            out += QLatin1Char('%');
            // The upper four bits come first, then the lower four: "/" is 0x2F and gives "2" and
            // "F".
            out += QLatin1Char(hex[u >> 4]);
            out += QLatin1Char(hex[u & 15]);
        }
    }
    return out;
}
