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
#include <QStringList>
#include <QUrlQuery>
#include <QVariantList>

#include <optional>

#include "ServiceLimits.h"

class QSqlQuery;

class QHttpServer;

/** What every handler family shares: the database, the data folder, the signing secret
 *  and whether the tests' fixtures are answered. */
struct TServiceContext {
    QString DataDir;
    QString ConnectionName;
    QByteArray Secret; // never printed
    bool Fixtures = false;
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
/** What the sessions table keeps of a token. */
QByteArray TokenDigest(const QString &token);
/** Equal and not empty, compared in constant time. */
bool SameBytes(const QByteArray &a, const QByteArray &b);

/** Fixture: the account with that ID (made with an unusable password when missing; an
 *  empty e-mail gets a placeholder) and a session for the token. */
bool SeedAccountSession(const TServiceContext &context, qint64 userId, const QString &email, const QString &name,
                        const QString &token);

/** Refused for its size, before it is read (HTTP status 413 as well). */
QHttpServerResponse TooLargeReply();

/** True for an ID a request may name: what the client and the service make, and nothing a
 *  path could be built of. */
bool IsPlainId(const QString &id);

// ---- admission --------------------------------------------------------------

/** Any: the echo of the tests reports whatever method came. */
enum class TMethod { Get, Post, GetOrPost, Any };
/** Who may call a route: anyone, a signed-in account, a member of the object the request
 *  names (a team project's member; a library's owner, an account it is shared with, or
 *  anyone for a public one), or that object's owner. */
enum class TWho { Anyone, Account, Member, Owner };
/** The caller's standing towards the object a request names; a stranger also when no
 *  such object exists, so the answer never tells which IDs exist. */
enum class TStanding { Stranger, Member, Owner };

/** Why a request is refused, in the order the admission checks. Each has one status in
 *  every family: 413, 405, 400, 400, 401, 400, 404, 403. */
enum class TRefusal { TooLarge, WrongMethod, DamagedForm, BadSignature, NotSignedIn, MissingId, Stranger, NotOwner };

/** What a handler knows of a request once it is let in. */
struct TCaller {
    TAccount Me; // empty on routes anyone may call
    TServiceInput Input;
    /** Scheme, host and port the request came to: addresses handed out point back here. */
    QString Base;
    /** The object the route's ID field names (member and owner routes). */
    QString SubjectID;
    /** The parts of the path the route's "<arg>"s matched. */
    QStringList Args;
    /** The request itself; none when a handler is driven directly (the fuzz targets). */
    const QHttpServerRequest *Request = nullptr;
};

using THandler = QHttpServerResponse (*)(const TServiceContext &, const TCaller &);

/** A family of routes: how it tells members from owners, and what its refusals say. */
struct TFamily {
    TStanding (*StandingOf)(const TServiceContext &, const QString &id, qint64 userId) = nullptr;
    /** The message of a stranger's refusal ("The library is not on the service."). */
    QString UnknownMessage;
    QString NotOwnerMessage;
    /** The message of a missing or malformed ID ("Missing project ID"). */
    QString MissingIdMessage;
    /** Refusals are signed: the client checks every reply to a signed request. */
    bool SignedReplies = false;
    /** A reply a test set for the route's path stands in for the real one (fixtures only). */
    std::optional<QHttpServerResponse> (*SetReply)(const TServiceContext &, const QString &path) = nullptr;
};

/** One route: its path (under the API prefix unless told, "<arg>" for each part of the
 *  path the handler takes), method, body limit, who may call it and its handler. */
struct TRoute {
    QString Path;
    TMethod Method = TMethod::Post;
    qsizetype MaxBody = MaxFormBytes;
    TWho Who = TWho::Account;
    THandler Handler = nullptr;
    /** The field (query or form) naming the object of member and owner routes. */
    const char *IdKey = "id";
    /** The request carries "sign" over its form fields (POST) or its query (GET). */
    bool Signed = false;
    /** Answered only with --fixtures. */
    bool Fixture = false;
    bool UnderApi = true;
    /** The one "<arg>" takes the rest of the path, separators included. */
    bool ArgIsRest = false;
};

/**
 * Lets a request in or says why not, in this order: a test's set reply for the path
 * (fixtures only), the body over the route's limit (before it is read), the method, a
 * damaged form, the signature (signed routes), the token, the object's ID, the caller's
 * membership, his ownership.
 */
std::optional<QHttpServerResponse> Admit(const TServiceContext &context, const TFamily &family, const TRoute &route,
                                         const QHttpServerRequest &request, TCaller *caller);
/** The one reply of a refusal. */
QHttpServerResponse Refuse(const TServiceContext &context, const TFamily &family, TRefusal why,
                           TMethod method = TMethod::Post);
/** Registers the routes (fixture routes only when the context answers fixtures), each
 *  admitted by Admit before its handler runs. */
void AddRoutes(QHttpServer &server, const TServiceContext &context, const TFamily &family,
               const QList<TRoute> &routes);

/** A reply signed with the service's secret (the account family's convention). */
QHttpServerResponse Signed(const TServiceContext &context, int code, const QString &message);

/** Handler families: one unit each, registered by main(); with fixtures also their
 *  "/test/" routes. */
void RegisterTestHandlers(QHttpServer &server, TServiceContext &context);
void RegisterFeedbackHandlers(QHttpServer &server, TServiceContext &context);
/** The stored error reports, oldest first, as {"data": [{"id", "received", "query",
 *  "fields"}]}: for the service's owner, who reads the database (no route gives them). */
QJsonObject ErrorReportsJson(const QSqlDatabase &database);
/** The team families. */
void RegisterTeamHandlers(QHttpServer &server, TServiceContext &context);
void RegisterUpdateHandlers(QHttpServer &server, TServiceContext &context);
/** The web site's pages ("/site/"): the viewer-app page of the phone preview. */
void RegisterSiteHandlers(QHttpServer &server, TServiceContext &context);
/** The personal cloud ("/sync/", "/upload/image"). */
void RegisterSyncHandlers(QHttpServer &server, TServiceContext &context);
/** The photo search ("/photo/") and, under "/test/", its seeds and the import pictures. */
void RegisterPhotoHandlers(QHttpServer &server, TServiceContext &context);
/** The account family. */
void RegisterUserHandlers(QHttpServer &server, TServiceContext &context);
/** The user libraries ("/lib/"). */
void RegisterLibHandlers(QHttpServer &server, TServiceContext &context);

/** Creates the tables a family needs; false (with the error printed) on failure. */
bool CreateTables(const TServiceContext &context, const QStringList &statements);
