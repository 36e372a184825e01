// The "/feedback" family: error reports sent by the client, stored as received. A report
// holds the sender's e-mail and call stack: no route reads them back. They lie in the
// data folder's database, which only the service's owner can read (ErrorReportsJson is
// what "--error-reports" prints for him).
#include "ServiceCore.h"

#include <QDateTime>
#include <QHttpServer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlQuery>

namespace {

/** Values that must never rest on disk in clear. */
bool IsSecretName(const QString &name)
{
    // The whole name is compared in any letter case: "TOKEN" and "token" match, "tokenId" does
    // not.
    return name.compare(QLatin1String("Token"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("sign"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("password"), Qt::CaseInsensitive) == 0;
}

// Takes the parsed request, masks the values IsSecretName picks out, turns query and form into two
// JSON texts and adds one row; ErrorReportsJson later parses the same texts back.
QHttpServerResponse ReportError(const TServiceContext &context, const TCaller &caller)
{
    const TServiceInput &input = caller.Input;
    // An object keeps one value per name, so when a query parameter is repeated the last one wins.
    QJsonObject query;
    for (const auto &p : input.Query)
        query.insert(p.first, IsSecretName(p.first) ? QStringLiteral("***") : p.second);
    // An array of name and value pairs, unlike the query above, so repeated form parts all stay,
    // in the order they came.
    QJsonArray fields;
    for (const auto &part : input.Form)
        fields.append(QJsonObject{{QStringLiteral("name"), part.Name},
                                  {QStringLiteral("value"), IsSecretName(part.Name) ? QStringLiteral("***")
                                                                                    : QString::fromUtf8(part.Data)}});
    QSqlQuery insert(context.Database());
    insert.prepare(QStringLiteral("INSERT INTO error_reports (received, query, fields) VALUES (?, ?, ?)"));
    // UTC in ISO form, so the texts of reports from different hours sort in time order.
    insert.addBindValue(QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    insert.addBindValue(QString::fromUtf8(QJsonDocument(query).toJson(QJsonDocument::Compact)));
    insert.addBindValue(QString::fromUtf8(QJsonDocument(fields).toJson(QJsonDocument::Compact)));
    if (!insert.exec())
        return JsonReply(500, QStringLiteral("Cannot store the report"));
    return JsonReply(0, QStringLiteral("ok"));
}

} // namespace

// Rebuilds each report from its stored texts, in order of arrival by id. When the query fails the
// result is still an object, with an empty "data" array.
QJsonObject ErrorReportsJson(const QSqlDatabase &database)
{
    QSqlQuery select(database);
    QJsonArray reports;
    if (select.exec(QStringLiteral("SELECT id, received, query, fields FROM error_reports ORDER BY id"))) {
        while (select.next()) {
            reports.append(QJsonObject{
                {QStringLiteral("id"), select.value(0).toLongLong()},
                {QStringLiteral("received"), select.value(1).toString()},
                {QStringLiteral("query"), QJsonDocument::fromJson(select.value(2).toString().toUtf8()).object()},
                {QStringLiteral("fields"), QJsonDocument::fromJson(select.value(3).toString().toUtf8()).array()}});
        }
    }
    return QJsonObject{{QStringLiteral("data"), reports}};
}

namespace {

QList<TRoute> FeedbackRoutes()
{
    using enum TMethod;
    using enum TWho;
    // Anyone may post here, so a client without a valid login can still send its report.
    return {
        {.Path = "/feedback/error", .Method = Post, .MaxBody = MaxFixtureBodyBytes, .Who = Anyone, .Handler = ReportError},
    };
}

} // namespace

void RegisterFeedbackHandlers(QHttpServer &server, TServiceContext &context)
{
    // AUTOINCREMENT keeps an id from being used again after its row is deleted, so an id names one
    // report for good.
    CreateTables(context, {QStringLiteral("CREATE TABLE IF NOT EXISTS error_reports ("
                                          "id INTEGER PRIMARY KEY AUTOINCREMENT, received TEXT NOT NULL, "
                                          "query TEXT NOT NULL, fields TEXT NOT NULL)")});
    AddRoutes(server, context, TFamily(), FeedbackRoutes());
}
