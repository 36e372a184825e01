#pragma once

#include <QByteArray>
#include <QHash>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QUrlQuery>
#include <QVariantList>

#include <optional>

class QSqlQuery;

class QHttpServer;

/** What every handler family shares: the database, the data folder and the signing secret. */
struct TServiceContext {
    QString DataDir;
    QString ConnectionName;
    QByteArray Secret; // never printed
    QSqlDatabase Database() const { return QSqlDatabase::database(ConnectionName); }
};

/** One part of a form body: a plain field, or a file when FileName is set. */
struct TFormPart {
    QString Name;
    QString FileName;
    QByteArray Data;
    bool IsFile() const { return !FileName.isNull(); }
};

/** The parameters of a request: query pairs and form parts in the order sent. */
struct TServiceInput {
    QList<QPair<QString, QString>> Query;
    QList<TFormPart> Form;
    bool FormValid = true;

    QString QueryValue(const QString &name) const;
    QString FieldValue(const QString &name) const;
    /** A query value, else a plain form field of that name. */
    QString Value(const QString &name) const;
    bool HasField(const QString &name) const;
};

/** Reads the query and the body (url-encoded or multipart) of a request. */
TServiceInput ReadInput(const QHttpServerRequest &request);
/** The same from the request's parts: its query, its Content-Type header and its body. */
TServiceInput ReadInputParts(const QUrlQuery &query, const QByteArray &contentType, const QByteArray &body);

/** Splits a multipart/form-data body; false when the body is damaged. */
bool ParseMultipart(const QByteArray &body, const QByteArray &boundary, QList<TFormPart> *parts);

/** The reply convention of the service: one JSON object with "code" and "message". */
QHttpServerResponse JsonReply(int code, const QString &message, const QJsonObject &payload = QJsonObject());
QHttpServerResponse JsonReply(const QJsonObject &object);

/** Prefix of every API path; the client's API base ends with it. */
QString ApiPath(const char *path);

/** Scheme, host and port of the request: capability addresses point back here. */
QString BaseOf(const QHttpServerRequest &request);

/** Binds the values in order to the prepared query and runs it. */
bool Exec(QSqlQuery &query, const QVariantList &values);
/** Prepares the statement on the service's database, binds the values in order and runs it. */
bool Run(const TServiceContext &context, const QString &statement, const QVariantList &values);

// Signing: the same rule as the client's. The source is the sorted "name=value" list
// joined with "&"; the signature is the upper-case MD5 of source + "&key=" + secret.
QString SignSource(const QString &source, const QByteArray &secret);
QString SortedPairSource(QList<QPair<QString, QString>> pairs);
/** True when the request's parameters (query or form) carry a valid "sign". */
bool CheckRequestSignature(const TServiceInput &input, bool formFields, const QByteArray &secret);
/** Adds "sign" over the object's sorted content. */
QJsonObject SignReply(QJsonObject reply, const QByteArray &secret);
QString SortedJsonSource(const QJsonObject &object);

/** Hexadecimal text of that many random bytes from the system's generator; empty when
 *  it fails. */
QString RandomHex(int bytes);

/** The signed-in account a request's "Token" names; only the digest of the token is kept. */
struct TAccount {
    qint64 UserID = 0;
    QString Email;
    QString Name;
    QByteArray TokenHash;
};
/** None for a missing, unknown or ended token. */
std::optional<TAccount> CallingAccount(const TServiceContext &context, const TServiceInput &input);

/** Fixture: the account with that ID (made with an unusable password when missing; an
 *  empty e-mail gets a placeholder) and a session for the token. */
bool SeedAccountSession(const TServiceContext &context, qint64 userId, const QString &email, const QString &name,
                        const QString &token);

/** Forms of the account family are small: anything over 64 KiB is refused before parsing. */
constexpr qsizetype MaxAccountFormBytes = 64 * 1024;
inline bool TooLarge(const QHttpServerRequest &request) { return request.body().size() > MaxAccountFormBytes; }
inline QHttpServerResponse TooLargeReply()
{
    return QHttpServerResponse(QByteArrayLiteral("application/json; charset=utf-8"),
                               QByteArrayLiteral("{\"code\":413,\"message\":\"Request too large\"}"),
                               QHttpServerResponse::StatusCode::PayloadTooLarge);
}

/** Handler families: one unit each, registered by main(). */
void RegisterTestHandlers(QHttpServer &server, TServiceContext &context);
void RegisterFeedbackHandlers(QHttpServer &server, TServiceContext &context);
/** The team families; with fixtures also their "/test/" routes. */
void RegisterTeamHandlers(QHttpServer &server, TServiceContext &context, bool fixtures);
void RegisterUpdateHandlers(QHttpServer &server, TServiceContext &context);
/** The web site's pages ("/site/"): the viewer-app page of the phone preview. */
void RegisterSiteHandlers(QHttpServer &server, TServiceContext &context);
/** The personal cloud ("/sync/", "/upload/image"). */
void RegisterSyncHandlers(QHttpServer &server, TServiceContext &context);
/** The photo search ("/photo/") and, under "/test/", its seeds and the import pictures. */
void RegisterPhotoHandlers(QHttpServer &server, TServiceContext &context);
/** The account family; with fixtures also its "/test/seed/" routes. */
void RegisterUserHandlers(QHttpServer &server, TServiceContext &context, bool fixtures);

/** The user libraries ("/lib/"); with fixtures also their "/test/" routes. */
void RegisterLibHandlers(QHttpServer &server, TServiceContext &context, bool fixtures);

/** Creates the tables a family needs; false (with the error printed) on failure. */
bool CreateTables(const TServiceContext &context, const QStringList &statements);
