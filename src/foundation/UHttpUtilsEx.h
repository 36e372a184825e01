#pragma once

#include "HalvikHttpUtils.h"
#include "UMessageID.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <span>

class QTimer;

/** The client version every call to the web service carries. */
QString ClientVersion();

/** The signed-in user's token; empty while nobody is signed in. Never logged. */
QString AccessToken();
void SetAccessToken(const QString &Token);

struct THeaderParam {
    QString Key;
    QVariant Value;
    TFormHeaderType HeaderType = FhText;
    QString ToString() const { return Key + QLatin1Char('=') + Value.toString(); }
};
using THeaderParams = QList<THeaderParam>;

/** The shared empty list for calls without parameters. */
const THeaderParams &EmptyHeaderParams();
THeaderParam MakeHeaderParam(const QString &Key, const QVariant &Value, TFormHeaderType HeaderType = FhText);

/** The busy indicator shown while an API call runs; the user interface registers it. */
class IBusyIndicator
{
public:
    virtual ~IBusyIndicator() = default;
    /** Owner may be nil: the active window then. */
    virtual void ShowIndicator(QObject *Owner) = 0;
    virtual void HideIndicator() = 0;
};
void SetBusyIndicator(std::shared_ptr<IBusyIndicator> Indicator);

/** What a call without its own owner is bound to (the active or main window);
 *  the user interface registers it. */
void SetDefaultRequestOwner(std::function<QObject *()> Provider);

/** The active language's text of a message identifier ("msgRequestUnKownError"); the
 *  English text while no language is loaded or the identifier is unknown. */
QString HttpMessage(const char *MessageId, const char *English);
QString RequestErrorMessage(THttpError Error);
/** What the user reads when a transfer reaches no service at all. */
QString NetworkNotConnectedMessage();

/** One meaning of a refusal code: on a route of a family (its path, "/coprojectlock/lock"),
 *  or on every route of it (no route). */
struct TRefusalMeaning {
    const char *Route = nullptr;
    int Code = 0;
    TZorvMessageID Text = TZorvMessageID(0);
};
/**
 * What the user reads for a refusal of the web service: the service words its refusals in
 * English only, and one code means different things on different routes, so the client says
 * it in the interface's language by route and code (the route's own meaning first, then the
 * family's; a refusal the reply marks as the admission's, "admission": true, has the family's
 * meaning on every route); a code without a meaning is named in a sentence. The service's own
 * words go to the log under AFamily.
 */
QString ServiceRefusalText(std::span<const TRefusalMeaning> AMeanings, const char *AFamily, const QString &ARoute,
                           int ACode, const QString &AServiceText, const QJsonObject &AReply);

/** What a reply of the web service says: "code" 0 with its object is a
 *  success; anything else (another code, text that is not one JSON object) a
 *  failure with its message. Every reader of a reply goes through here. */
struct TApiReply {
    bool Success = false;
    /** False when the text is not one JSON object. */
    bool Readable = false;
    /** The service's code; -2 when the text is not readable. */
    int Code = -2;
    QString Message;
    QJsonObject Object;
};
TApiReply ReadApiReply(const QString &Text);

/** One API call of the web service: adds the token and the client version, splits the
 *  JSON reply into success and failure, and frees itself after its one outcome. When
 *  its owner goes first it delivers nothing and frees itself quietly. */
class THTTP : public QObject
{
    Q_OBJECT
public:
    THTTP(QObject *AOwner, const THeaderParams &AParams, const QString &AURL);
    ~THTTP() override;

    /** Every parameter goes into the query. */
    void Get();
    /** Every parameter becomes a form field of its kind. */
    void Post();

    std::function<void(const QJsonObject &)> OnSuccess;
    std::function<void(const QString &Message)> OnFail;
    std::function<void(const QString &Message, int Code)> OnErrorCode;
    /** Per cent of the request's body sent; reported until the answer arrives. */
    std::function<void(int Percent)> OnUploadProgress;
    TSignatureMode SignatureMode = smNone;
    bool ShowIndicator = true;
    bool ValidateTimeOut = false;
    static constexpr int TimeOut = 6000;
    /** The service's whole reply while its outcome is reported: a refusal may carry fields
     *  beside its code and message. Empty when no readable reply came. */
    const QJsonObject &ReplyObject() const { return FReplyObject; }

private:
    void Run(THttpMethod Method);
    void ReplyHandler(const QString &Text);
    void ErrorHandler(THttpError Error);
    void ReportFailure(const QString &Message, int Code);
    void Release();

    QPointer<THttpRequest> FRequest;
    QTimer *FTimer = nullptr;
    QString FURL;
    THeaderParams FParams;
    QPointer<QObject> FOwner;
    bool FUseFormHeaderParams = true;
    bool FDone = false;
    bool FIndicatorShown = false;
    QJsonObject FReplyObject;
};

/** A file download with the client version, reporting the file name on success. */
class TFileDownload : public QObject
{
    Q_OBJECT
public:
    explicit TFileDownload(QObject *AOwner);
    void Download(const QString &AURL, const QString &AFileName, std::function<void(int)> AProgress,
                  std::function<void(const QString &)> AFail, std::function<void(const QString &)> ASuccess);

private:
    QPointer<QObject> FOwner;
    QPointer<TFileDownloader> FFileDownload;
    QString FFileName;
};

/** An upload of files as one multipart form; the reply follows the service's convention. */
class TFileUpload : public QObject
{
    Q_OBJECT
public:
    explicit TFileUpload(QObject *AOwner);
    void Upload(const QString &AURL, const THeaderParams &AParams, std::function<void(int)> AProgress,
                std::function<void(const QString &)> AFail, std::function<void(const QJsonObject &)> ASuccess);

    /** What the user reads for a refusal of the service (its code, English text and whole
     *  reply); the caller knows what a code means on its route. Without it the code is named
     *  in a sentence of the interface's language and the service's text goes to the log. */
    std::function<QString(int ACode, const QString &AServiceText, const QJsonObject &AReply)> RefusalText;

private:
    QPointer<QObject> FOwner;
    QPointer<TFileUploader> FUploader;
};
