/*
 * Sends service requests, file downloads and file uploads, and turns each outcome into one of the
 * caller's callbacks. THTTP::Run builds and starts a request; its end comes back through
 * ReplyHandler or ErrorHandler, where FDone lets the first outcome win. ReadApiReply judges the
 * JSON of both plain requests and uploads. The access token, busy indicator and default owner are
 * process-wide and should be set before the requests that need them. THTTP, TFileDownload and
 * TFileUpload free themselves with deleteLater, so create them with new and use each for one
 * request.
 */
#include "UHttpUtilsEx.h"

#include "HalvikError.h"
#include "HalvikLogger.h"
#include "HalvikOptionBase.h"
#include "UMessageTable.h"

#include <QJsonDocument>
#include <QUrl>
#include <QTimer>

#include <limits>

namespace {

QString &TokenStore()
{
    static QString token;
    return token;
}

std::shared_ptr<IBusyIndicator> &Indicator()
{
    static std::shared_ptr<IBusyIndicator> indicator;
    return indicator;
}

std::function<QObject *()> &DefaultOwner()
{
    static std::function<QObject *()> provider;
    return provider;
}

// The explicit owner wins. The provider is asked anew for each request, so its answer may change
// over time; without either, the result is null.
QObject *BindingOwner(QObject *Owner)
{
    if (Owner)
        return Owner;
    return DefaultOwner() ? DefaultOwner()() : nullptr;
}

} // namespace

QString ClientVersion()
{
    return QStringLiteral("3.1.2");
}

QString AccessToken()
{
    return TokenStore();
}

void SetAccessToken(const QString &Token)
{
    TokenStore() = Token;
}

const THeaderParams &EmptyHeaderParams()
{
    static const THeaderParams empty;
    return empty;
}

THeaderParam MakeHeaderParam(const QString &Key, const QVariant &Value, TFormHeaderType HeaderType)
{
    return THeaderParam{Key, Value, HeaderType};
}

void SetBusyIndicator(std::shared_ptr<IBusyIndicator> Value)
{
    Indicator() = std::move(Value);
}

void SetDefaultRequestOwner(std::function<QObject *()> Provider)
{
    DefaultOwner() = std::move(Provider);
}

QString HttpMessage(const char *MessageId, const char *English)
{
    QString key = QString::fromLatin1(MessageId);
    // The table's keys lack the prefix: "msgRequestURLNotFound" is looked up as
    // "RequestURLNotFound". The English text serves when the key is unknown or has no text.
    if (key.startsWith(QLatin1String("msg")))
        key.remove(0, 3);
    if (const auto id = MessageIDFromKey(key); id && MessageTable.HasText(*id))
        return MessageTable[*id];
    return QString::fromUtf8(English);
}

QString RequestErrorMessage(THttpError Error)
{
    switch (Error) {
    case hEConnectionTimeout:
        return HttpMessage("msgRequestConnectTimeOut", "Connection timeout");
    case hEIdException:
        return HttpMessage("msgRequestURLNotFound", "The requested URL was not found");
    default:
        return HttpMessage("msgRequestUnKownError", "Unknown error");
    }
}

QString NetworkNotConnectedMessage()
{
    return MessageTable[msgRequestNetworkNotConnected];
}

// ---------------------------------------------------------------- THTTP

THTTP::THTTP(QObject *AOwner, const THeaderParams &AParams, const QString &AURL)
    : FURL(AURL), FParams(AParams), FOwner(AOwner)
{
}

THTTP::~THTTP()
{
    // Reached with the flag still set only when no outcome was handled, for example when the
    // request vanished with its owner; both handlers clear it after hiding, so the indicator is
    // not hidden twice.
    if (FIndicatorShown && Indicator())
        Indicator()->HideIndicator();
}

void THTTP::Get()
{
    // Makes Run pass the parameters through AddParameter. Post leaves the flag as the caller set
    // it, so its parameters may go as form headers instead.
    FUseFormHeaderParams = false;
    Run(HmGET);
}

void THTTP::Post()
{
    Run(HmPOST);
}

void THTTP::Run(THttpMethod Method)
{
    THttpRequest *request = nullptr;
    try {
        request = new THttpRequest();
        FRequest = request;
        request->SignatureMode = SignatureMode;
        request->Method = Method;
        request->SuccessProc = [this](const QString &Text) { ReplyHandler(Text); };
        request->FailProc = [this](THttpError Error) { ErrorHandler(Error); };
        if (OnUploadProgress)
            request->SendProgressProc = [self = QPointer<THTTP>(this)](int APercent) {
                if (self && !self->FDone && self->OnUploadProgress)
                    self->OnUploadProgress(APercent);
            };
        // The base URL may carry parameters of its own; ours are added one by one so
        // a value holding "&" or "=" travels intact (it is encoded when sent).
        request->SetURL(FURL);
        for (const THeaderParam &param : std::as_const(FParams)) {
            if (param.Key.isEmpty())
                continue;
            if (FUseFormHeaderParams)
                request->AddFormHeader(param.Key, param.Value.toString(), param.HeaderType);
            else
                request->AddParameter(param.Key, param.Value.toString());
        }
        if (!AccessToken().isEmpty())
            request->AddParameter(QStringLiteral("Token"), AccessToken());
        request->AddParameter(QStringLiteral("clientversion"), ClientVersion());
        request->AddFreeNotifySelf(BindingOwner(FOwner));
        // A request that goes without an outcome (its owner was freed) takes us along.
        connect(request, &QObject::destroyed, this, [this] {
            // This ending is silent: neither OnSuccess nor OnFail is called. Setting FDone also
            // keeps a timeout that fires before the deferred deletion from reporting.
            if (!FDone) {
                FDone = true;
                deleteLater();
            }
        });
    } catch (const std::exception &) {
        // Setup failed, perhaps before the request existed. Its callbacks are removed so that the
        // abandoned request cannot report as well; ErrorHandler then gives the caller the one
        // failure.
        if (request) {
            request->SuccessProc = nullptr;
            request->FailProc = nullptr;
            request->deleteLater();
        }
        ErrorHandler(hEUnKnown);
        return;
    }

    if (Indicator()) {
        // An indicator that raises does not stop the request: it is hidden again and
        // FIndicatorShown stays false. A request that wants no indicator hides the shared one,
        // even if another request showed it.
        if (ShowIndicator) {
            try {
                Indicator()->ShowIndicator(FOwner);
                FIndicatorShown = true;
            } catch (...) {
                Indicator()->HideIndicator();
            }
        } else {
            Indicator()->HideIndicator();
        }
    }

    if (ValidateTimeOut) {
        FTimer = new QTimer(this);
        FTimer->setSingleShot(true);
        FTimer->setTimerType(Qt::PreciseTimer); // a coarse timer may fire 5 % early
        connect(FTimer, &QTimer::timeout, this, [this] {
            QPointer<THttpRequest> late = FRequest;
            // The callbacks and the owner binding are removed before Cancel, so that cancelling
            // cannot call back into this object; the timeout is reported through ErrorHandler
            // instead.
            if (late) {
                late->SuccessProc = nullptr;
                late->FailProc = nullptr;
                late->AddFreeNotifySelf(nullptr);
                late->Cancel();
            }
            ErrorHandler(hEConnectionTimeout);
        });
        FTimer->start(TimeOut);
    }
    // Started last, so that even an immediate outcome finds the callbacks, the indicator flag and
    // the timer in place.
    request->Start();
}

void THTTP::ReplyHandler(const QString &Text)
{
    if (FDone)
        return;
    // A blank reply counts as an unknown error. This must come before FDone is set, or
    // ErrorHandler would return without reporting anything.
    if (Text.trimmed().isEmpty()) {
        ErrorHandler(hEUnKnown);
        return;
    }
    if (FTimer)
        FTimer->stop();
    if (FIndicatorShown && Indicator()) {
        Indicator()->HideIndicator();
        FIndicatorShown = false;
    }
    // Set before the caller's code runs: a handler that spins an event loop could otherwise let a
    // second outcome in.
    FDone = true;
    const TApiReply reply = ReadApiReply(Text);
    FReplyObject = reply.Object;
    if (!reply.Success) {
        ReportFailure(reply.Message, reply.Code);
    } else if (OnSuccess) {
        // An exception from OnSuccess is reported as a failure with code -2, so a caller can see
        // both OnSuccess and OnFail for one request. Code -1 comes from ErrorHandler, other codes
        // from the service's reply.
        try {
            OnSuccess(reply.Object);
        } catch (const std::exception &e) {
            ReportFailure(ExceptionMessage(e), -2);
        }
    }
    Release();
}

void THTTP::ErrorHandler(THttpError Error)
{
    if (FDone)
        return;
    FDone = true;
    if (FTimer)
        FTimer->stop();
    if (FIndicatorShown && Indicator()) {
        Indicator()->HideIndicator();
        FIndicatorShown = false;
    }
    ReportFailure(RequestErrorMessage(Error), -1);
    Release();
}

void THTTP::ReportFailure(const QString &Message, int Code)
{
    // A handler that raises must not reach the event loop.
    try {
        // Both handlers share one try block: if OnFail raises, OnErrorCode is not called and the
        // error is only logged.
        if (OnFail)
            OnFail(Message);
        if (OnErrorCode)
            OnErrorCode(Message, Code);
    } catch (const std::exception &e) {
        HttpWriteLog(QStringLiteral("THTTP failure handler error: ") + ExceptionMessage(e));
    }
}

void THTTP::Release()
{
    // Cuts the destroyed connection made in Run, since the outcome is already handled. Deletion is
    // deferred because the callers of this method are still running inside this object.
    if (FRequest)
        FRequest->disconnect(this);
    deleteLater();
}

TApiReply ReadApiReply(const QString &Text)
{
    TApiReply reply;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(Text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        reply.Message = QStringLiteral("Invalid JSON reply: %1").arg(error.errorString());
        return reply;
    }
    if (!doc.isObject()) {
        reply.Message = QStringLiteral("Invalid JSON reply: not an object");
        return reply;
    }
    reply.Readable = true;
    // Filled in before the code is judged, so a refused reply still carries its fields to the
    // caller.
    reply.Object = doc.object();
    // A code no int holds is no success, whatever its low bits are.
    reply.Code = int(JsonWholeNumber(reply.Object.value(QStringLiteral("code")), std::numeric_limits<int>::min(),
                                     std::numeric_limits<int>::max(), -1));
    reply.Success = reply.Code == 0;
    if (!reply.Success)
        reply.Message = reply.Object.value(QStringLiteral("message")).toVariant().toString();
    return reply;
}

QString ServiceRefusalText(std::span<const TRefusalMeaning> AMeanings, const char *AFamily, const QString &ARoute,
                           int ACode, const QString &AServiceText, const QJsonObject &AReply)
{
    const bool admission = AReply.value(QLatin1String("admission")).toBool();
    WriteLog(QStringLiteral("%1 request %2 refused (%3): %4")
                 .arg(QString::fromLatin1(AFamily), ARoute, QString::number(ACode), AServiceText));
    // An entry for the exact route beats a general one wherever it stands in the list, so a
    // general match is only remembered while the loop goes on; among general entries the first
    // wins. A reply with "admission" true skips the route entries and gets the general meaning.
    // The service's own text goes to the log, not to the user.
    const TRefusalMeaning *general = nullptr;
    for (const TRefusalMeaning &m : AMeanings) {
        if (m.Code != ACode)
            continue;
        if (!m.Route)
            general = general ? general : &m;
        else if (!admission && ARoute == QLatin1String(m.Route))
            return MessageTable[m.Text];
    }
    if (general)
        return MessageTable[general->Text];
    return FormatMsg(msgServiceRefusedRequest, {QString::number(ACode)});
}

// ---------------------------------------------------------------- downloads and uploads

TFileDownload::TFileDownload(QObject *AOwner)
    : FOwner(AOwner)
{
}

void TFileDownload::Download(const QString &AURL, const QString &AFileName, std::function<void(int)> AProgress,
                             std::function<void(const QString &)> AFail, std::function<void(const QString &)> ASuccess)
{
    // Without a connection no downloader is made; the failure is reported before this call
    // returns.
    if (!THttpService::IsConnected(AURL)) {
        if (AFail)
            AFail(NetworkNotConnectedMessage());
        deleteLater();
        return;
    }
    FFileName = AFileName;
    auto *downloader = new TFileDownloader(AURL);
    FFileDownload = downloader;
    downloader->AddParameter(QStringLiteral("clientversion"), ClientVersion());
    downloader->DownloaderSaveType = dmMemoryCache;
    downloader->SetAutoRelease(true);
    downloader->SavePath = AFileName;
    downloader->AddFreeNotifySelf(FOwner);
    if (AProgress)
        downloader->OnProgressProc = AProgress;
    downloader->OnCompleteProc = [this, ASuccess] {
        if (ASuccess)
            ASuccess(FFileName);
        // The destroyed connection below may request deletion again; Qt deletes the object once
        // however often deleteLater is called.
        deleteLater();
    };
    downloader->OnFailedProc = [this, AFail] {
        if (AFail)
            AFail(HttpMessage("msgRequestFileDownloadError", "File download failed"));
        deleteLater();
    };
    // A download cancelled by its owner ends without an outcome; go with it.
    connect(downloader, &QObject::destroyed, this, &QObject::deleteLater);
    downloader->Start();
}

TFileUpload::TFileUpload(QObject *AOwner)
    : FOwner(AOwner)
{
}

void TFileUpload::Upload(const QString &AURL, const THeaderParams &AParams, std::function<void(int)> AProgress,
                         std::function<void(const QString &)> AFail, std::function<void(const QJsonObject &)> ASuccess)
{
    auto *uploader = new TFileUploader(AURL);
    FUploader = uploader;
    for (const THeaderParam &param : AParams) {
        if (param.Key.trimmed().isEmpty())
            continue;
        // Every parameter is sent as FhFile, whatever its HeaderType says. The key is trimmed only
        // for the emptiness test and sent as given.
        uploader->AddFormHeader(param.Key, param.Value.toString(), FhFile);
    }
    if (!AccessToken().isEmpty())
        uploader->AddParameter(QStringLiteral("Token"), AccessToken());
    uploader->AddParameter(QStringLiteral("clientversion"), ClientVersion());
    uploader->SetAutoRelease(true);
    uploader->AddFreeNotifySelf(FOwner);
    if (AProgress)
        uploader->OnProgressProc = AProgress;
    // Only the path is kept, without host or query; it names the request in the refusal text's log
    // entry.
    const QString route = QUrl(AURL).path();
    uploader->OnComplete = [this, AFail, ASuccess, route](TDownloader *Sender) {
        const TApiReply reply = ReadApiReply(static_cast<TFileUploader *>(Sender)->Response());
        // A finished transfer is not yet a success: the service may still have refused the file,
        // so the code in the reply decides.
        if (reply.Success) {
            if (ASuccess)
                ASuccess(reply.Object);
        } else if (AFail) {
            // An unreadable reply is a failure, never a success; the service words its refusals
            // in English only, so the user reads them in the interface's language.
            if (!reply.Readable)
                AFail(RequestErrorMessage(hEUnKnown));
            else if (RefusalText)
                AFail(RefusalText(reply.Code, reply.Message, reply.Object));
            else
                AFail(ServiceRefusalText({}, "upload", route, reply.Code, reply.Message, reply.Object));
        }
        deleteLater();
    };
    uploader->OnFailedProc = [this, AFail] {
        if (AFail)
            AFail(NetworkNotConnectedMessage());
        deleteLater();
    };
    // Covers an uploader that is destroyed without calling either callback, which would otherwise
    // leave this object behind.
    connect(uploader, &QObject::destroyed, this, &QObject::deleteLater);
    uploader->Start();
}
