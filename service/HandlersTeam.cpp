// The team-project families ("/coprojectsync", "/coprojectlock"): revisions kept of a
// team project, downloading one, and freeing the user's page locks.
#include "ServiceCore.h"

#include <QHttpServer>
#include <QJsonArray>
#include <QSqlQuery>
#include <QUrlQuery>

void RegisterTeamHandlers(QHttpServer &server, TServiceContext &context)
{
    CreateTables(context, {QStringLiteral("CREATE TABLE IF NOT EXISTS team_revisions ("
                                          "id INTEGER PRIMARY KEY AUTOINCREMENT, project_id TEXT NOT NULL, "
                                          "owner TEXT NOT NULL, sync_time TEXT NOT NULL, comments TEXT NOT NULL, "
                                          "content BLOB NOT NULL)"),
                           QStringLiteral("CREATE TABLE IF NOT EXISTS team_lock_failures ("
                                          "project_id TEXT PRIMARY KEY, code INTEGER NOT NULL, message TEXT NOT NULL)")});

    // Newest revision first, as the team server keeps them.
    server.route(ApiPath("/coprojectsync/revisions"), [&context](const QHttpServerRequest &request) {
        const TServiceInput input = ReadInput(request);
        const QString id = input.Value(QStringLiteral("ID"));
        if (id.isEmpty())
            return JsonReply(400, QStringLiteral("Missing project ID"));
        QSqlQuery select(context.Database());
        select.prepare(QStringLiteral("SELECT id, owner, sync_time, comments FROM team_revisions "
                                      "WHERE project_id = ? ORDER BY id DESC"));
        select.addBindValue(id);
        if (!select.exec())
            return JsonReply(500, QStringLiteral("Cannot read the revisions"));
        QJsonArray list;
        while (select.next()) {
            QUrl download = request.url();
            download.setPath(ApiPath("/coprojectsync/revisionfile"));
            download.setQuery(QUrlQuery{{QStringLiteral("rev"), select.value(0).toString()}});
            list.append(QJsonObject{{QStringLiteral("owner"), select.value(1).toString()},
                                    {QStringLiteral("syncTime"), select.value(2).toString()},
                                    {QStringLiteral("comments"), select.value(3).toString()},
                                    {QStringLiteral("downloadURL"), download.toString()}});
        }
        return JsonReply(0, QString(), QJsonObject{{QStringLiteral("data"), list}});
    });

    server.route(ApiPath("/coprojectsync/revisionfile"), [&context](const QHttpServerRequest &request) {
        const TServiceInput input = ReadInput(request);
        QSqlQuery select(context.Database());
        select.prepare(QStringLiteral("SELECT content FROM team_revisions WHERE id = ?"));
        select.addBindValue(input.Value(QStringLiteral("rev")).toLongLong());
        if (!select.exec() || !select.next())
            return QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound);
        return QHttpServerResponse(QByteArrayLiteral("application/octet-stream"), select.value(0).toByteArray());
    });

    server.route(ApiPath("/coprojectlock/freeall"), [&context](const QHttpServerRequest &request) {
        const TServiceInput input = ReadInput(request);
        const QString id = input.Value(QStringLiteral("ID"));
        if (id.isEmpty())
            return JsonReply(400, QStringLiteral("Missing project ID"));
        QSqlQuery select(context.Database());
        select.prepare(QStringLiteral("SELECT code, message FROM team_lock_failures WHERE project_id = ?"));
        select.addBindValue(id);
        if (select.exec() && select.next())
            return JsonReply(select.value(0).toInt(), select.value(1).toString());
        return JsonReply(0, QStringLiteral("ok"));
    });

    // Fixtures for the client's tests: store a revision, or make freeing locks fail.
    server.route(ApiPath("/test/seed/revision"), [&context](const QHttpServerRequest &request) {
        const TServiceInput input = ReadInput(request);
        QSqlQuery insert(context.Database());
        insert.prepare(QStringLiteral("INSERT INTO team_revisions (project_id, owner, sync_time, comments, content) "
                                      "VALUES (?, ?, ?, ?, ?)"));
        insert.addBindValue(input.Value(QStringLiteral("ID")));
        insert.addBindValue(input.Value(QStringLiteral("owner")));
        insert.addBindValue(input.Value(QStringLiteral("syncTime")));
        insert.addBindValue(input.Value(QStringLiteral("comments")));
        insert.addBindValue(input.Value(QStringLiteral("content")).toUtf8());
        if (!insert.exec())
            return JsonReply(500, QStringLiteral("Cannot store the revision"));
        return JsonReply(0, QStringLiteral("ok"));
    });

    server.route(ApiPath("/test/seed/lockfailure"), [&context](const QHttpServerRequest &request) {
        const TServiceInput input = ReadInput(request);
        QSqlQuery insert(context.Database());
        insert.prepare(QStringLiteral("INSERT OR REPLACE INTO team_lock_failures (project_id, code, message) "
                                      "VALUES (?, ?, ?)"));
        insert.addBindValue(input.Value(QStringLiteral("ID")));
        insert.addBindValue(input.Value(QStringLiteral("code")).toInt());
        insert.addBindValue(input.Value(QStringLiteral("message")));
        if (!insert.exec())
            return JsonReply(500, QStringLiteral("Cannot store the failure"));
        return JsonReply(0, QStringLiteral("ok"));
    });
}
