// The "/test" fixtures the client's own tests use (echo, fixed replies, signed calls,
// downloads); the proxy test address the proxy dialog calls is main()'s.
#include "ServiceCore.h"

#include <QCryptographicHash>
#include <QHttpServer>
#include <QJsonArray>

namespace {

QJsonObject EchoOf(const QHttpServerRequest &request, const TServiceInput &input)
{
    QJsonObject query;
    QJsonArray queryOrder;
    for (const auto &p : input.Query) {
        query.insert(p.first, p.second);
        queryOrder.append(p.first);
    }
    QJsonArray form;
    for (const auto &part : input.Form) {
        QJsonObject field{{QStringLiteral("name"), part.Name}};
        if (part.IsFile()) {
            field.insert(QStringLiteral("filename"), part.FileName);
            field.insert(QStringLiteral("size"), static_cast<qint64>(part.Data.size()));
            field.insert(QStringLiteral("md5"), QString::fromLatin1(
                QCryptographicHash::hash(part.Data, QCryptographicHash::Md5).toHex()));
        } else {
            field.insert(QStringLiteral("value"), QString::fromUtf8(part.Data));
        }
        form.append(field);
    }
    QJsonObject headers;
    for (const auto &h : request.headers())
        headers.insert(QString::fromLatin1(h.first).toLower(), QString::fromUtf8(h.second));
    QString method;
    switch (request.method()) {
    case QHttpServerRequest::Method::Get: method = QStringLiteral("GET"); break;
    case QHttpServerRequest::Method::Post: method = QStringLiteral("POST"); break;
    case QHttpServerRequest::Method::Head: method = QStringLiteral("HEAD"); break;
    default: method = QStringLiteral("OTHER"); break;
    }
    return QJsonObject{{QStringLiteral("method"), method},
                       {QStringLiteral("path"), request.url().path()},
                       {QStringLiteral("query"), query},
                       {QStringLiteral("queryOrder"), queryOrder},
                       {QStringLiteral("form"), form},
                       {QStringLiteral("formValid"), input.FormValid},
                       {QStringLiteral("headers"), headers}};
}

/** Deterministic body bytes so a test can check what it received without a copy. */
QByteArray PatternBytes(qint64 size)
{
    QByteArray data(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        data[i] = static_cast<char>((i * 7 + 3) % 251);
    return data;
}

QHttpServerResponse Echo(const TServiceContext &, const TCaller &caller)
{
    const TServiceInput &input = caller.Input;
    return JsonReply(0, QStringLiteral("ok"), EchoOf(*caller.Request, input));
}

// A reply with the code and message the caller asks for.
QHttpServerResponse Reply(const TServiceContext &, const TCaller &caller)
{
    const TServiceInput &input = caller.Input;
    bool ok = false;
    const int code = input.Value(QStringLiteral("code")).toInt(&ok);
    return JsonReply(ok ? code : 0, input.Value(QStringLiteral("message")));
}

// A raw body (not necessarily JSON) with the status the caller asks for.
QHttpServerResponse Text(const TServiceContext &, const TCaller &caller)
{
    const TServiceInput &input = caller.Input;
    bool ok = false;
    int status = input.Value(QStringLiteral("status")).toInt(&ok);
    if (!ok || status < 200 || status > 599)
        status = 200;
    return QHttpServerResponse(QByteArrayLiteral("text/plain; charset=utf-8"),
                               input.Value(QStringLiteral("body")).toUtf8(),
                               static_cast<QHttpServerResponse::StatusCode>(status));
}

QHttpServerResponse Download(const TServiceContext &, const TCaller &caller)
{
    const TServiceInput &input = caller.Input;
    bool ok = false;
    qint64 size = input.Value(QStringLiteral("size")).toLongLong(&ok);
    // A cap keeps a mistyped test from eating the machine's memory.
    if (!ok || size < 0 || size > MaxFixtureBodyBytes)
        return QHttpServerResponse(QHttpServerResponse::StatusCode::BadRequest);
    return QHttpServerResponse(QByteArrayLiteral("application/octet-stream"), PatternBytes(size));
}

// Signed calls: the request must carry a valid signature over its parameters
// (form fields of a POST, query of a GET); the reply is signed in turn.
QHttpServerResponse SignedCall(const TServiceContext &context, const TCaller &caller)
{
    const TServiceInput &input = caller.Input;
    const bool post = caller.Request->method() == QHttpServerRequest::Method::Post;
    if (!CheckRequestSignature(input, post, context.Secret))
        return JsonReply(1001, QStringLiteral("Invalid signature"));
    QJsonObject reply{{QStringLiteral("code"), 0},
                      {QStringLiteral("message"), QStringLiteral("ok")},
                      {QStringLiteral("data"), QJsonObject{{QStringLiteral("echo"), input.Value(QStringLiteral("a"))},
                                                           {QStringLiteral("list"), QJsonArray{1, 2}}}}};
    reply = SignReply(reply, context.Secret);
    if (input.QueryValue(QStringLiteral("tamper")) == QLatin1String("1"))
        reply.insert(QStringLiteral("message"), QStringLiteral("changed after signing"));
    return JsonReply(reply);
}

/** The client's own tests' fixtures: an echo, fixed replies and bodies, downloads, and
 *  signed calls (a valid signature over the parameters, the reply signed in turn). */
QList<TRoute> TestRoutes()
{
    using enum TMethod;
    using enum TWho;
    return {
        {.Path = "/test/echo", .Method = Any, .MaxBody = MaxFixtureBodyBytes, .Who = Anyone, .Handler = Echo,
         .Fixture = true},
        {.Path = "/test/reply", .Method = Any, .Who = Anyone, .Handler = Reply, .Fixture = true},
        {.Path = "/test/text", .Method = Any, .Who = Anyone, .Handler = Text, .Fixture = true},
        {.Path = "/test/download", .Method = Any, .Who = Anyone, .Handler = Download, .Fixture = true},
        {.Path = "/test/signed", .Method = Any, .Who = Anyone, .Handler = SignedCall, .Fixture = true},
    };
}

} // namespace

void RegisterTestHandlers(QHttpServer &server, TServiceContext &context)
{
    AddRoutes(server, context, TFamily(), TestRoutes());
}
