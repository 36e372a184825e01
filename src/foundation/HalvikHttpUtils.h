#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include "UZorvEnums.h"

#include <functional>
#include <memory>
#include <vector>

class QHttpMultiPart;
class QIODevice;
class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

enum THttpMethod { HmPOST, HmGET, HmHeader };
enum TFormHeaderType { FhText, FhFile, FhStream };
enum THttpError { hEUnKnown, hEConnectionTimeout, hEIdException };
enum TServiceWorkMode { wmRead, wmWrite };
enum TRequestMode { dmAsynchronous, dmSynchronize };
enum TSignatureMode { smNone, smSignParameter, smSignParameterAndContent };
enum TDownloaderSaveType { dmMemoryCache, dmImmediatelySave };

class TBaseRequest;
class TDownloader;

using TOnLoadSuccess = std::function<void(const QString &WebSource)>;
using TOnLoadFailed = std::function<void(THttpError Error)>;
using TRequestReceiveDataCallBack = std::function<void(int APrecent)>;
using TProgressEvent = std::function<void(TDownloader *Sender, int Percent)>;
using TFailedEvent = std::function<void(TDownloader *Sender)>;
using TCompleteEvent = std::function<void(TDownloader *Sender)>;
using TDownloadProgress = std::function<void(int Percent)>;

/** Where the proxy of every request goes; the password stays in memory only. */
struct TProxyParams {
    TProxyType ProxyType = PtNone;
    QString IpAddress;
    int Port = 0;
    QString UserName;
    QString Password;
    void Assign(const TProxyParams &Source) { *this = Source; }
};

class TParamPair
{
public:
    TParamPair(const QString &AHeader, const QString &AValue) : Header(AHeader), Value(AValue) {}
    virtual ~TParamPair() = default;
    QString Header;
    QString Value;
    /** Header, Delimiter and the URL-encoded value. */
    QString ToValue(const QString &Delimiter) const;
};

class TFormHeaderPair : public TParamPair
{
public:
    TFormHeaderPair(const QString &AHeader, const QString &AValue, TFormHeaderType AType)
        : TParamPair(AHeader, AValue), HeaderType(AType) {}
    TFormHeaderType HeaderType;
};

/** An ordered list of name/value pairs in which a name occurs once: adding a name
 *  again replaces the old pair and moves the name to the end. */
class TParamHeaders
{
public:
    void Add(const QString &AHeader, const QString &AValue);
    void AddFormHeader(const QString &AHeader, const QString &AValue, TFormHeaderType AHeaderType);
    void Remove(const QString &Name);
    void Assign(const TParamHeaders &AHeaders);
    const TParamPair *GetPairs(int Index) const { return FList.at(static_cast<size_t>(Index)).get(); }
    int Count() const { return static_cast<int>(FList.size()); }
    QString GetValue(const QString &Name) const;
    /** The kind of a form field (FhText for plain pairs). */
    TFormHeaderType KindOf(int Index) const;
    QString ToURL() const;

private:
    void Append(std::unique_ptr<TParamPair> Pair);
    std::vector<std::unique_ptr<TParamPair>> FList;
};

/** Process-wide request settings. */
class THttpRequestSetting
{
public:
    THttpRequestSetting();
    /** Nil when no proxy is set. */
    const TProxyParams *ProxyParams() const { return FProxyParams.get(); }
    /** Keeps a copy; nil or a PtNone value leaves the settings without a proxy. */
    void SetProxyParams(const TProxyParams *Value);
    QString SignatureKey = QStringLiteral("sign");
    QString SignatureNonceStr = QStringLiteral("nonceStr");
    /** The secret agreed with the web service; comes from the settings, never compiled in. */
    QByteArray SigningSecret() const { return FSigningSecret; }
    void SetSigningSecret(const QByteArray &Secret) { FSigningSecret = Secret; }

private:
    std::unique_ptr<TProxyParams> FProxyParams;
    QByteArray FSigningSecret;
};

THttpRequestSetting &HttpRequestSetting();

/** Receives the log lines of failed requests; without a sink they go to WriteLog. */
using THttpLogSink = std::function<void(const QString &Line)>;
void SetHttpLogSink(THttpLogSink Sink);
void HttpWriteLog(const QString &Line);

/** The URL with the values of tokens, signatures and passwords replaced by "***",
 *  and any user information dropped: the only form of a URL that may be logged. */
QString RedactURL(const QString &URL);

class IBeforeRequestCallback
{
public:
    virtual ~IBeforeRequestCallback() = default;
    virtual void BeforeRequest(TBaseRequest *ARequest) = 0;
};

/** The running requests and the one before-request callback. */
class TNetworkServiceGroup : public QObject
{
    Q_OBJECT
public:
    ~TNetworkServiceGroup() override;
    void RegisterCallback(std::shared_ptr<IBeforeRequestCallback> ACallback) { FCallback = std::move(ACallback); }
    void AddRequest(TBaseRequest *ARequest);
    void RemoveRequest(TBaseRequest *ARequest);
    void DoBeforeRequest(TBaseRequest *ARequest);
    /** Cancels every request still running (the main window calls it when it closes). */
    void AbortAllRequest();
    int Count() const { return FGroupList.size(); }

private:
    QList<TBaseRequest *> FGroupList;
    std::shared_ptr<IBeforeRequestCallback> FCallback;
};

TNetworkServiceGroup &NetworkServiceGroup();

/** The transport of one call, on QNetworkAccessManager. It reports its end through
 *  OnDone; Failed() tells whether an answer arrived. */
class TAbstractClientRequest : public QObject
{
    Q_OBJECT
public:
    TAbstractClientRequest(TServiceWorkMode AWorkMode, const TProxyParams *AProxyParams, TSignatureMode ASignatureMode);
    ~TAbstractClientRequest() override;

    virtual void MakeRequest(const QString &URL, const TParamHeaders &Parameter, const TParamHeaders &FormHeader,
                             const TParamHeaders &Header);
    /** GET; the body goes to Sink when set, else into Text(). */
    void Get(QIODevice *Sink = nullptr);
    void Header();
    void Post();

    bool Cancel() const { return FIsCancel; }
    /** A cancelled transport stops its transfer at once. */
    void SetCancel(bool Value);

    TRequestReceiveDataCallBack ReceiveDataCallBack;
    /** Per cent of the request body sent, whatever the work mode. */
    TRequestReceiveDataCallBack SendDataCallBack;
    std::function<void()> OnDone;
    /** A body longer than this (declared or received) ends the transfer as failed; -1 for
     *  no limit. */
    qint64 MaxBytes = -1;

    const TParamHeaders &ResponseHeaders() const { return FResponseHeaders; }
    bool Failed() const { return FFailed; }
    QString ErrorText() const { return FErrorText; }
    int StatusCode() const { return FStatusCode; }
    QString Text() const;
    TSignatureMode SignatureMode() const { return FSignatureMode; }
    /** The proxy in force: the transport's own, else the process-wide one. */
    const TProxyParams *EffectiveProxy() const;

    /** Per cent of Count in Total, as the progress reports give it. */
    static int Percent(qint64 Count, qint64 Total);

protected:
    virtual void ConfigureClient(const TParamHeaders &Header);
    /** An answer with this status counts as a failure. */
    virtual bool IsFailureStatus(int Status) const { return false; }
    virtual void Started() {}
    void Finish(bool Failed, const QString &Error);
    void Perform(THttpMethod Method);

    TServiceWorkMode FWorkMode;
    TSignatureMode FSignatureMode;
    bool FIsCancel = false;
    const TProxyParams *FProxyParams;
    TParamHeaders FResponseHeaders;
    QString FURL;
    QList<QPair<QByteArray, QByteArray>> FRawHeaders;
    QHttpMultiPart *FFormData = nullptr;
    QNetworkAccessManager *FOwnManager = nullptr;
    QPointer<QNetworkReply> FReply;
    QIODevice *FSink = nullptr;
    QByteArray FBody;
    QByteArray FCharset;
    bool FFailed = false;
    bool FDone = false;
    bool FSeenTotal = false;
    qint64 FReceived = 0;
    QString FErrorText;
    int FStatusCode = 0;

private:
    void ReadAvailable();
    void ReplyFinished();
    void Progress(qint64 Count, qint64 Total);
};

/** Direct connections and HTTP proxies. */
class THttpClientRequest : public TAbstractClientRequest
{
    Q_OBJECT
public:
    using TAbstractClientRequest::TAbstractClientRequest;
};

/** SOCKS 5 proxies: the connection has its own time-outs and an error status fails the call. */
class TIdHttpRequest : public TAbstractClientRequest
{
    Q_OBJECT
public:
    using TAbstractClientRequest::TAbstractClientRequest;
    static constexpr int ConnectTimeOut = 8000;
    static constexpr int ReadTimeOut = 60000;

protected:
    void ConfigureClient(const TParamHeaders &Header) override;
    bool IsFailureStatus(int Status) const override { return Status >= 400; }
    void Started() override;
};

TAbstractClientRequest *CreateClientRequest(TServiceWorkMode AWorkMode, TSignatureMode ASignatureMode,
                                            const TProxyParams *AProxyParams);

/** The base of every request: query parameters, headers and form fields, an owner
 *  whose destruction cancels it, and self-release once it has finished. */
class TBaseRequest : public QObject
{
    Q_OBJECT
public:
    explicit TBaseRequest(const QString &AURL = QString());
    ~TBaseRequest() override;

    QString URL() const;
    void SetURL(const QString &Value);
    TRequestMode RequestMode() const { return FRequestMode; }
    void SetRequestMode(TRequestMode Value) { FRequestMode = Value; }
    bool AutoRelease() const { return FAutoRelease; }
    void SetAutoRelease(bool Value) { FAutoRelease = Value; }
    bool IsWorking() const { return FIsWorking; }
    bool IsCancel() const { return FIsCancel; }
    bool IsFinished() const { return FIsFinished; }

    void AddParameter(const QString &Key, const QString &Value) { FParameter.Add(Key, Value); }
    void AddHeader(const QString &Header, const QString &Value) { FHeader.Add(Header, Value); }
    void AddFormHeader(const QString &Header, const QString &Value, TFormHeaderType FormType)
    {
        FFormHeader.AddFormHeader(Header, Value, FormType);
    }
    const TParamHeaders &Parameter() const { return FParameter; }
    const TParamHeaders &Header() const { return FHeader; }
    const TParamHeaders &FormHeader() const { return FFormHeader; }

    /** Binds the request to an owner: freeing the owner cancels the request. */
    void AddFreeNotifySelf(QObject *Component);
    void Start();
    void Cancel();

protected:
    virtual void Execute() = 0;
    virtual void ReleaseClient() = 0;
    virtual void PrepareClient() = 0;
    virtual void DoCancel() {}
    virtual void DoFinished();

    QPointer<QObject> FOwnerComponent;
    QMetaObject::Connection FOwnerConnection;
    QString FURL;
    TRequestMode FRequestMode = dmAsynchronous;
    bool FAutoRelease = true;
    bool FIsWorking = false;
    bool FIsCancel = false;
    bool FIsFinished = false;
    TParamHeaders FParameter;
    TParamHeaders FHeader;
    TParamHeaders FFormHeader;

private:
    std::function<void()> FSyncQuit;
};

/** One HTTP call whose whole reply is text. */
class THttpRequest : public TBaseRequest
{
    Q_OBJECT
public:
    explicit THttpRequest(const QString &AURL = QString());
    ~THttpRequest() override;

    THttpMethod Method = HmGET;
    TSignatureMode SignatureMode = smNone;
    TOnLoadSuccess OnLoadSuccess;
    TOnLoadFailed OnLoadFailed;
    TOnLoadSuccess SuccessProc;
    TOnLoadFailed FailProc;
    /** Per cent of the request's body sent (uploads). */
    TRequestReceiveDataCallBack SendProgressProc;
    const TParamHeaders &ResponseHeader() const { return FResponseHeader; }

    /** Adds the nonce and the signature (nothing for smNone). */
    void SignRequest();
    /** Raises when a reply of the strict mode carries no valid signature. */
    void CheckResponseSignature(const QString &Text) const;

protected:
    void Execute() override;
    void ReleaseClient() override;
    void PrepareClient() override;
    void DoCancel() override;

private:
    void TransportDone();
    void Fail(const QString &Info);
    void DispatchSuccess(const QString &WebSource);
    void DispatchError(THttpError Error);

    TAbstractClientRequest *FRequest = nullptr;
    TParamHeaders FResponseHeader;
};

/** A transfer of a whole body with progress in per cent. */
class TDownloader : public TBaseRequest
{
    Q_OBJECT
public:
    explicit TDownloader(const QString &AURL = QString());
    ~TDownloader() override;

    TProgressEvent OnProgress;
    TFailedEvent OnFailed;
    TCompleteEvent OnComplete;
    TDownloadProgress OnProgressProc;
    std::function<void()> OnFailedProc;
    std::function<void()> OnCompleteProc;
    TServiceWorkMode WorkMode() const { return FWorkMode; }
    /** A body of more bytes fails the download (nothing past it is read); -1, the default,
     *  for no limit. */
    void SetMaxBytes(qint64 AValue) { FMaxBytes = AValue; }
    qint64 MaxBytes() const { return FMaxBytes; }

protected:
    void Execute() override;
    void ReleaseClient() override;
    void PrepareClient() override;
    void DoCancel() override;

    void RunTransfer();
    void BeginTransfer();
    virtual void DoTransfer();
    void EndTransfer();
    virtual void SaveResult() {}
    virtual std::unique_ptr<QIODevice> CreateStream();
    /** Called when a transfer ends without an answer or is cancelled. */
    virtual void DiscardResult() {}
    /** Whether an answer with this status is kept (downloads refuse error pages). */
    virtual bool AcceptStatus(int Status) const { return Status < 400; }

    void DoReceiveData(int Percent);
    void DispatchProgress(int Percent);
    void DispatchComplete();
    void DispatchFailed();

    TAbstractClientRequest *FRequest = nullptr;
    std::unique_ptr<QIODevice> FDownloadStream;
    TServiceWorkMode FWorkMode = wmRead;
    qint64 FMaxBytes = -1;

private:
    void TransportDone();
    void FailTransfer();
};

/** Keeps the downloaded body in memory. */
class TMemoryDownload : public TDownloader
{
    Q_OBJECT
public:
    using TDownloader::TDownloader;
    QByteArray MemoryStream() const { return FData; }

protected:
    std::unique_ptr<QIODevice> CreateStream() override;

private:
    QByteArray FData;
};

/** Streams the body to a temporary file beside SavePath and moves it into place only
 *  when the whole body arrived, so a failed or cancelled download leaves nothing behind. */
class TFileDownloader : public TDownloader
{
    Q_OBJECT
public:
    using TDownloader::TDownloader;
    QString SavePath;
    bool AutoRename = true;
    TDownloaderSaveType DownloaderSaveType = dmMemoryCache;

    /** The first "name(N).ext" beside Path that does not exist yet. */
    static QString FreeFileName(const QString &Path);

protected:
    std::unique_ptr<QIODevice> CreateStream() override;
    void SaveResult() override;
    void DiscardResult() override;
};

/** Posts a multipart form (files and fields) and keeps the reply text. */
class TFileUploader : public TDownloader
{
    Q_OBJECT
public:
    explicit TFileUploader(const QString &AURL = QString());
    QString Response() const { return FResponse; }

protected:
    void DoTransfer() override;
    void SaveResult() override;
    bool AcceptStatus(int) const override { return true; }

private:
    QString FResponse;
};

/** Signature of a source text with the shared secret. */
class TMD5Signature
{
public:
    QString Signature(const QString &ASource, const QByteArray &ASecret) const;
};

class TSortSignatureSource
{
public:
    QString SortUriSource(const TParamHeaders &AHeaders) const;
    /** Raises on text that is neither a JSON object nor an array. */
    QString SortJsonSource(const QString &ASource, QString *SignCode) const;
};

class TSignature
{
public:
    QString BuildRandcode() const;
    QString SignatureURI(const TParamHeaders &AHeaders) const;
    QString SignatureSource(const QString &ASource) const;
    bool IsValidSignature(const QString &ASource) const;

private:
    TMD5Signature FSignature;
    TSortSignatureSource FSortSource;
};

class THttpService
{
public:
    static bool IsConnected(const QString &AUri = QString());
    static bool IsNetworkConnected() { return true; }
    /** A GET of AURL through the proxy ProxyInfo on the calling thread; empty on failure. */
    static QString TestProxy(const TProxyParams &ProxyInfo, const QString &AURL);
    /** A GET of the host and port of AURL, waiting at most 3,000 ms. */
    static QString TestURLConnection(const QString &AURL);
    static QString URLEncode(const QString &Value);
};
