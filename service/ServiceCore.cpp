/*
 * Turns HTTP requests into checked calls of route handlers and builds the JSON replies. AddRoutes
 * binds each route to Serve, which has Admit read the input and check it, then calls the handler
 * only when no refusal came back. What Admit learns, such as account, parsed parameters and object
 * ID, reaches the handler in one TCaller made for that request. Signing runs both ways over the
 * same text rules: sorted entries are joined, hashed with the secret, and compared on requests or
 * added to replies. The only state shared between requests is the context, with its database
 * connection and secret.
 */
#include "ServiceCore.h"

#include <QCryptographicHash>
#include <QHttpServer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QRegularExpression>
#include <QUrlQuery>

#include <algorithm>
#include <cstdio>

#include <openssl/crypto.h>
#include <openssl/rand.h>

// The first pair of that name wins when a name is repeated. A missing name gives a null string,
// which callers testing isEmpty() can't tell from a parameter sent empty.
QString TServiceInput::QueryValue(const QString &name) const
{
    for (const auto &pair : Query)
        if (pair.first == name)
            return pair.second;
    return QString();
}

// File parts are passed over, so an upload that uses the same name never comes back as text.
QString TServiceInput::FieldValue(const QString &name) const
{
    for (const auto &part : Form)
        if (part.Name == name && !part.IsFile())
            return QString::fromUtf8(part.Data);
    return QString();
}

// A query pair wins even when its value is empty: with an empty "id" in the query and "id" 7 in
// the form, the result is empty, not 7.
QString TServiceInput::Value(const QString &name) const
{
    for (const auto &pair : Query)
        if (pair.first == name)
            return pair.second;
    return FieldValue(name);
}

// Looks at form parts only, files included, so it can be true where FieldValue finds nothing.
bool TServiceInput::HasField(const QString &name) const
{
    return std::any_of(Form.begin(), Form.end(), [&](const TFormPart &p) { return p.Name == name; });
}

namespace {

QByteArray HeaderValue(const QHttpServerRequest &request, const QByteArray &name)
{
    for (const auto &h : request.headers())
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return QByteArray();
}

/** Reads one parameter (name="x") of a header such as Content-Disposition. */
bool HeaderParameter(const QByteArray &header, const QByteArray &key, QByteArray *value)
{
    // The value is split at semicolons, so the leading piece, such as form-data, has no equals
    // sign and is skipped below. The key must be passed in lower case, since only the header's
    // side is lowered.
    const QList<QByteArray> items = header.split(';');
    for (QByteArray item : items) {
        item = item.trimmed();
        const int eq = item.indexOf('=');
        if (eq <= 0)
            continue;
        if (item.left(eq).trimmed().toLower() != key)
            continue;
        QByteArray v = item.mid(eq + 1).trimmed();
        if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"'))
            v = v.mid(1, v.size() - 2);
        *value = v;
        return true;
    }
    return false;
}

// Declared ahead because ArraySource and PlainText call each other for nested values.
QString PlainText(const QJsonValue &value);

// Items keep their order, as order carries meaning in an array. No brackets are written: [1,[2,3]]
// gives "1,2,3".
QString ArraySource(const QJsonArray &array)
{
    QStringList items;
    for (const auto &v : array)
        items << (v.isArray() ? ArraySource(v.toArray()) : PlainText(v));
    return items.join(QLatin1Char(','));
}

QString PlainText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double:
        // The shortest text that reads back as the same double, so 1.5 is signed as "1.5" without
        // trailing digits. Both sides of a signature must write numbers alike.
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Object:
        // A nested object is written by the same sorted rule and without braces: {"a":{"b":1}}
        // gives "a=b=1".
        return SortedJsonSource(value.toObject());
    case QJsonValue::Array:
        return ArraySource(value.toArray());
    default:
        return QStringLiteral("null");
    }
}

} // namespace

// Walks from delimiter to delimiter, adding one part per round. Text before the first delimiter is
// ignored. On false, parts read before the damage are still in the list, so callers must look at
// the result before using it.
bool ParseMultipart(const QByteArray &body, const QByteArray &boundary, QList<TFormPart> *parts)
{
    if (boundary.isEmpty())
        return false;
    const QByteArray delimiter = "--" + boundary;
    qsizetype pos = body.indexOf(delimiter);
    if (pos < 0)
        return false;
    for (;;) {
        // Here pos always stands on a delimiter. With boundary X the delimiter is "--X", so pos
        // moves 3 bytes, to either "--" at the end of the body or the line break before a part's
        // headers.
        pos += delimiter.size();
        if (body.mid(pos, 2) == "--")
            return true; // closing delimiter
        if (body.mid(pos, 2) != "\r\n")
            return false;
        pos += 2;
        const qsizetype headerEnd = body.indexOf("\r\n\r\n", pos);
        if (headerEnd < 0)
            return false;
        const QByteArray headerBlock = body.mid(pos, headerEnd - pos);
        // The line break before a delimiter belongs to the delimiter, not to the data. Searching
        // for both together keeps binary content exact, including line breaks of its own.
        const qsizetype next = body.indexOf("\r\n" + delimiter, headerEnd + 4);
        if (next < 0)
            return false;
        TFormPart part;
        bool named = false;
        for (const QByteArray &line : headerBlock.split('\n')) {
            const QByteArray l = line.trimmed();
            if (!l.toLower().startsWith("content-disposition:"))
                continue;
            QByteArray value;
            // 20 is the length of "content-disposition:", so only the parameters are handed on.
            if (HeaderParameter(l.mid(20), "name", &value)) {
                part.Name = QString::fromUtf8(value);
                named = true;
            }
            // FileName stays null unless the header has this parameter, and IsFile() goes by null.
            // Setting it without a match would turn plain fields into files.
            if (HeaderParameter(l.mid(20), "filename", &value))
                part.FileName = QString::fromUtf8(value);
        }
        // Fields are looked up and signed by name, so a part without one makes the whole body
        // count as damaged.
        if (!named)
            return false;
        part.Data = body.mid(headerEnd + 4, next - headerEnd - 4);
        parts->append(part);
        // Skips the line break but not the delimiter, which the top of the loop steps over.
        pos = next + 2;
    }
}

TServiceInput ReadInput(const QHttpServerRequest &request)
{
    return ReadInputParts(request.query(), HeaderValue(request, "Content-Type"), request.body());
}

// A body of another type, JSON for instance, leaves Form empty and FormValid true, so it isn't
// refused as damaged. A multipart type without a boundary does make FormValid false.
TServiceInput ReadInputParts(const QUrlQuery &query, const QByteArray &type, const QByteArray &body)
{
    TServiceInput input;
    const auto items = query.queryItems(QUrl::FullyDecoded);
    for (const auto &item : items)
        input.Query.append({item.first, item.second});

    if (type.toLower().startsWith("multipart/form-data")) {
        QByteArray boundary;
        HeaderParameter(type, "boundary", &boundary);
        input.FormValid = ParseMultipart(body, boundary, &input.Form);
    } else if (type.toLower().startsWith("application/x-www-form-urlencoded")) {
        QUrlQuery form(QString::fromUtf8(body));
        // The null file name marks a plain field. Values go back to UTF-8 bytes because FieldValue
        // and the signature check decode part data from UTF-8.
        for (const auto &item : form.queryItems(QUrl::FullyDecoded))
            input.Form.append({item.first, QString(), item.second.toUtf8()});
    }
    return input;
}

// The HTTP status stays 200 whatever "code" the object holds, so clients must read the outcome
// from the JSON.
QHttpServerResponse JsonReply(const QJsonObject &object)
{
    return QHttpServerResponse(QByteArrayLiteral("application/json; charset=utf-8"),
                               QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QHttpServerResponse JsonReply(int code, const QString &message, const QJsonObject &payload)
{
    // Code and message go in last and replace entries of the same name in the payload.
    QJsonObject object = payload;
    object.insert(QStringLiteral("code"), code);
    object.insert(QStringLiteral("message"), message);
    return JsonReply(object);
}

// The text is twice as long as the byte count: 16 bytes give 32 characters. Callers must check for
// the empty result before using it as a token or ID.
QString RandomHex(int bytes)
{
    QByteArray data(bytes, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(data.data()), bytes) != 1)
        return QString();
    return QString::fromLatin1(data.toHex());
}

QString ApiPath(const char *path)
{
    return QStringLiteral("/v3") + QLatin1String(path);
}

// A blank source or an empty secret yields no signature at all, rather than one anybody could
// compute.
QString SignSource(const QString &source, const QByteArray &secret)
{
    if (source.trimmed().isEmpty() || secret.isEmpty())
        return QString();
    const QByteArray text = source.toUtf8() + "&key=" + secret;
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex().toUpper());
}

QString SortedPairSource(QList<QPair<QString, QString>> pairs)
{
    QStringList entries;
    for (const auto &p : pairs)
        entries << p.first.trimmed() + QLatin1Char('=') + p.second.trimmed();
    // Whole entries are sorted, not names: "a1=2" comes before "a=1" because the character 1 sorts
    // below the equals sign. Comparison is by character code, independent of locale, and repeated
    // names are all kept.
    std::sort(entries.begin(), entries.end(), [](const QString &a, const QString &b) { return a.compare(b) < 0; });
    return entries.join(QLatin1Char('&'));
}

// Files are left out of the signed text, and so is "sign" itself, which can't cover its own value.
// A request with no other parameter fails, since SignSource gives nothing for an empty source.
bool CheckRequestSignature(const TServiceInput &input, bool formFields, const QByteArray &secret)
{
    QList<QPair<QString, QString>> pairs;
    QString sign;
    if (formFields) {
        for (const auto &part : input.Form) {
            if (part.IsFile())
                continue;
            if (part.Name == QLatin1String("sign"))
                sign = QString::fromUtf8(part.Data);
            else
                pairs.append({part.Name, QString::fromUtf8(part.Data)});
        }
    } else {
        for (const auto &p : input.Query) {
            if (p.first == QLatin1String("sign"))
                sign = p.second;
            else
                pairs.append(p);
        }
    }
    if (sign.isEmpty() || secret.isEmpty())
        return false;
    return sign == SignSource(SortedPairSource(pairs), secret);
}

QString SortedJsonSource(const QJsonObject &object)
{
    QStringList entries;
    for (auto it = object.begin(); it != object.end(); ++it)
        entries << it.key() + QLatin1Char('=') + PlainText(it.value());
    // Sorting again is needed because the order of entries can differ from the order of keys: key
    // "a" precedes "a1", but "a1=" precedes "a=".
    std::sort(entries.begin(), entries.end(), [](const QString &a, const QString &b) { return a.compare(b) < 0; });
    return entries.join(QLatin1Char('&'));
}

QJsonObject SignReply(QJsonObject reply, const QByteArray &secret)
{
    // An old signature must go first, or it would become part of the text being signed.
    reply.remove(QStringLiteral("sign"));
    reply.insert(QStringLiteral("sign"), SignSource(SortedJsonSource(reply), secret));
    return reply;
}

// Stops at the first failing statement; those before it have already been run.
bool CreateTables(const TServiceContext &context, const QStringList &statements)
{
    QSqlDatabase db = context.Database();
    for (const QString &statement : statements) {
        QSqlQuery query(db);
        if (!query.exec(statement)) {
            std::fprintf(stderr, "database error: %s\n", qPrintable(query.lastError().text()));
            return false;
        }
    }
    return true;
}

QString BaseOf(const QHttpServerRequest &request)
{
    return request.url()
        .adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment)
        .toString(QUrl::FullyEncoded);
}

// Values fill the placeholders by position, so their order must follow the question marks in the
// statement.
bool Exec(QSqlQuery &query, const QVariantList &values)
{
    for (const QVariant &v : values)
        query.addBindValue(v);
    return query.exec();
}

// The query is local and only success is returned. Code that needs rows must keep its own query
// and use Exec.
bool Run(const TServiceContext &context, const QString &statement, const QVariantList &values)
{
    QSqlQuery query(context.Database());
    query.prepare(statement);
    return Exec(query, values);
}

// Unlike JsonReply, this sets the real HTTP status too. It is never signed, even for a family with
// signed replies.
QHttpServerResponse TooLargeReply()
{
    return QHttpServerResponse(QByteArrayLiteral("application/json; charset=utf-8"),
                               QByteArrayLiteral("{\"code\":413,\"message\":\"Request too large\"}"),
                               QHttpServerResponse::StatusCode::PayloadTooLarge);
}

// Dots, slashes and spaces don't match, and the empty string fails too, so a missing ID is refused
// along with a malformed one.
bool IsPlainId(const QString &id)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_{}\\-]{1,%1}$").arg(MaxIdLength));
    return pattern.match(id).hasMatch();
}

// Gives the 32 raw bytes, not hexadecimal text. Sessions must be stored through this same form or
// their tokens won't be found.
QByteArray TokenDigest(const QString &token)
{
    return QCryptographicHash::hash(token.toLatin1(), QCryptographicHash::Sha256);
}

// The sizes are compared first because CRYPTO_memcmp reads the same number of bytes from both
// sides.
bool SameBytes(const QByteArray &a, const QByteArray &b)
{
    return a.size() == b.size() && !a.isEmpty() && CRYPTO_memcmp(a.constData(), b.constData(), a.size()) == 0;
}

// The token is taken from the query only; one sent as a form field is ignored. Its length is
// limited before any hashing or database work, and the join drops a session whose user no longer
// exists.
std::optional<TAccount> CallingAccount(const TServiceContext &context, const TServiceInput &input)
{
    const QString token = input.QueryValue(QStringLiteral("Token"));
    if (token.isEmpty() || token.size() > MaxTokenLength)
        return std::nullopt;
    const QByteArray digest = TokenDigest(token);
    QSqlQuery select(context.Database());
    select.prepare(QStringLiteral("SELECT s.token_hash, u.id, u.email, u.name FROM sessions s JOIN users u "
                                  "ON u.id = s.user_id WHERE s.token_hash = ? AND s.ended = 0"));
    select.addBindValue(digest);
    if (!select.exec() || !select.next() || !SameBytes(select.value(0).toByteArray(), digest))
        return std::nullopt;
    return TAccount{select.value(1).toLongLong(), select.value(2).toString(), select.value(3).toString(), digest};
}

QHttpServerResponse Signed(const TServiceContext &context, int code, const QString &message)
{
    return JsonReply(SignReply(QJsonObject{{QStringLiteral("code"), code}, {QStringLiteral("message"), message}},
                               context.Secret));
}

// ---- admission --------------------------------------------------------------

QHttpServerResponse Refuse(const TServiceContext &context, const TFamily &family, TRefusal why, TMethod method)
{
    // These codes travel in the JSON body. The three refusals that set no code of their own keep
    // 400.
    int code = 400;
    QString message;
    switch (why) {
    case TRefusal::TooLarge:
        return TooLargeReply();
    case TRefusal::WrongMethod:
        code = 405;
        message = method == TMethod::Get ? QStringLiteral("Use GET") : QStringLiteral("Use POST");
        break;
    case TRefusal::DamagedForm:
        message = QStringLiteral("Damaged form");
        break;
    case TRefusal::BadSignature:
        message = QStringLiteral("Invalid signature");
        break;
    case TRefusal::NotSignedIn:
        code = 401;
        message = QStringLiteral("Please log in again.");
        break;
    case TRefusal::MissingId:
        message = family.MissingIdMessage.isEmpty() ? QStringLiteral("Missing or invalid ID") : family.MissingIdMessage;
        break;
    case TRefusal::Stranger:
        code = 404;
        message = family.UnknownMessage.isEmpty() ? QStringLiteral("Not found") : family.UnknownMessage;
        break;
    case TRefusal::NotOwner:
        code = 403;
        message = family.NotOwnerMessage.isEmpty() ? QStringLiteral("Only the owner may do this.")
                                                   : family.NotOwnerMessage;
        break;
    }
    // Marked as the admission's: its code means the same on every route of the family, where
    // a handler's own refusal with that code may mean something else.
    return family.SignedReplies ? Signed(context, code, message)
                                : JsonReply(code, message, QJsonObject{{QStringLiteral("admission"), true}});
}

namespace {

/** HEAD is GET without the body: whatever answers a GET answers it too. */
bool MethodFits(TMethod wanted, QHttpServerRequest::Method method)
{
    const bool post = method == QHttpServerRequest::Method::Post;
    const bool get = method == QHttpServerRequest::Method::Get || method == QHttpServerRequest::Method::Head;
    switch (wanted) {
    case TMethod::Get:
        return get;
    case TMethod::Post:
        return post;
    case TMethod::GetOrPost:
        return get || post;
    case TMethod::Any:
        return true;
    }
    return false;
}

QHttpServerResponse Serve(const TServiceContext &context, const TFamily &family, const TRoute &route,
                          const QHttpServerRequest &request, const QStringList &args)
{
    TCaller caller;
    caller.Args = args;
    caller.Request = &request;
    // The refusal is moved out because QHttpServerResponse can't be copied. The request pointer in
    // the caller is valid only while this call runs, so a handler must not keep it.
    if (auto refused = Admit(context, family, route, request, &caller))
        return std::move(*refused);
    return route.Handler(context, caller);
}

} // namespace

// An empty result means the request is let in. The caller is filled step by step, so its fields
// can be relied on only in that case.
std::optional<QHttpServerResponse> Admit(const TServiceContext &context, const TFamily &family, const TRoute &route,
                                         const QHttpServerRequest &request, TCaller *caller)
{
    // The lookup uses the path as the route table spells it, without the API prefix. No set reply
    // means the normal checks go on.
    if (context.Fixtures && family.SetReply)
        if (auto reply = family.SetReply(context, route.Path))
            return reply;
    // A body of exactly MaxBody bytes still passes. The check precedes ReadInput so that oversized
    // bodies are never parsed.
    if (request.body().size() > route.MaxBody)
        return Refuse(context, family, TRefusal::TooLarge);
    if (!MethodFits(route.Method, request.method()))
        return Refuse(context, family, TRefusal::WrongMethod, route.Method);
    caller->Input = ReadInput(request);
    caller->Base = BaseOf(request);
    if (!caller->Input.FormValid)
        return Refuse(context, family, TRefusal::DamagedForm);
    // The method that came, not the one the route asks for, decides what is signed. A GetOrPost
    // route therefore checks form fields on POST and the query on GET or HEAD.
    const bool post = request.method() == QHttpServerRequest::Method::Post;
    if (route.Signed && !CheckRequestSignature(caller->Input, post, context.Secret))
        return Refuse(context, family, TRefusal::BadSignature);
    // Me stays empty from here, even if the request carries a valid token.
    if (route.Who == TWho::Anyone)
        return std::nullopt;
    const std::optional<TAccount> me = CallingAccount(context, caller->Input);
    if (!me)
        return Refuse(context, family, TRefusal::NotSignedIn);
    caller->Me = *me;
    if (route.Who == TWho::Account)
        return std::nullopt;
    const QString id = caller->Input.Value(QString::fromLatin1(route.IdKey));
    if (!IsPlainId(id))
        return Refuse(context, family, TRefusal::MissingId);
    // A family without StandingOf treats every caller as a stranger, so its member and owner
    // routes refuse everyone instead of letting them in.
    const TStanding standing = family.StandingOf ? family.StandingOf(context, id, me->UserID) : TStanding::Stranger;
    if (standing == TStanding::Stranger)
        return Refuse(context, family, TRefusal::Stranger);
    if (route.Who == TWho::Owner && standing != TStanding::Owner)
        return Refuse(context, family, TRefusal::NotOwner);
    // Set only after the standing is settled. Handlers should use this ID rather than read the
    // field again, as it is the one that was checked.
    caller->SubjectID = id;
    return std::nullopt;
}

void AddRoutes(QHttpServer &server, const TServiceContext &context, const TFamily &family,
               const QList<TRoute> &routes)
{
    for (const TRoute &route : routes) {
        // Fixture routes are not registered at all in normal running, so no check at request time
        // is needed.
        if (route.Fixture && !context.Fixtures)
            continue;
        const QString path = route.UnderApi ? ApiPath(route.Path.toUtf8().constData()) : route.Path;
        const qsizetype args = route.Path.count(QStringLiteral("<arg>"));
        if (args == 0) {
            // The context is captured by reference and must outlive the server. Family and route
            // are copied, since the caller's objects may be gone when a request arrives.
            server.route(path, [&context, family, route](const QHttpServerRequest &request) {
                return Serve(context, family, route, request, {});
            });
        } else if (args == 1 && route.ArgIsRest) {
            server.route(path, [&context, family, route](const QUrl &rest, const QHttpServerRequest &request) {
                // The handler gets two arguments for the one "<arg>": the rest of the path
                // decoded, then the same text still percent-encoded.
                return Serve(context, family, route, request,
                             {rest.toString(QUrl::FullyDecoded), rest.toString(QUrl::FullyEncoded)});
            });
        } else if (args == 1) {
            server.route(path, [&context, family, route](const QString &arg, const QHttpServerRequest &request) {
                return Serve(context, family, route, request, {arg});
            });
        } else {
            // Each count of arguments needs a lambda with that many parameters. Only none, one and
            // three are provided, so a route with another count needs a new branch here.
            Q_ASSERT(args == 3);
            server.route(path, [&context, family, route](const QString &a, const QString &b, const QString &c,
                                                         const QHttpServerRequest &request) {
                return Serve(context, family, route, request, {a, b, c});
            });
        }
    }
}
