// The team-project families ("/coprojectsync", "/coprojectlock"): revisions kept of a
// team project, downloading one, the newest revision number, and the page locks.
#include "ServiceCore.h"

#include <QDateTime>
#include <QHttpServer>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QUrlQuery>

#include <optional>

namespace {

/** Text for a NOT NULL column: a value that was never given is stored empty. */
QString Text(const QString &AValue)
{
    return AValue.isNull() ? QStringLiteral("") : AValue;
}

/** One member of a team project, as the caller's token names him. */
struct TTeamMember {
    qint64 UserID = 0;
    QString Name;
    QString Email;
};

/** The member the request's token belongs to in the project; none for a missing or
 *  unknown token or a project the user is not a member of. The user always comes
 *  from the token, never from the request's own fields. */
std::optional<TTeamMember> CallingMember(const TServiceContext &context, const TServiceInput &input,
                                         const QString &projectId)
{
    const QString token = input.QueryValue(QStringLiteral("Token"));
    if (token.isEmpty() || projectId.isEmpty())
        return std::nullopt;
    QSqlQuery select(context.Database());
    select.prepare(QStringLiteral("SELECT user_id, name, email FROM team_members WHERE token = ? AND project_id = ?"));
    select.addBindValue(token);
    select.addBindValue(projectId);
    if (!select.exec() || !select.next())
        return std::nullopt;
    return TTeamMember{select.value(0).toLongLong(), select.value(1).toString(), select.value(2).toString()};
}

/** A reply a test has set for the project instead of the real one (to try the client
 *  on damaged replies); none for every project nobody set one for. */
std::optional<QHttpServerResponse> SetReply(const TServiceContext &context, const QString &projectId)
{
    QSqlQuery select(context.Database());
    select.prepare(QStringLiteral("SELECT body FROM team_set_replies WHERE project_id = ?"));
    select.addBindValue(projectId);
    if (!select.exec() || !select.next())
        return std::nullopt;
    return QHttpServerResponse(QByteArrayLiteral("application/json; charset=utf-8"), select.value(0).toByteArray());
}

QHttpServerResponse NotAMember()
{
    return JsonReply(403, QStringLiteral("You are not a member of this team project."));
}

/** Page IDs joined by "," without blanks; false for anything else (or too many). */
bool ReadPageIds(const QString &text, QStringList *ids)
{
    static const QRegularExpression idPattern(QStringLiteral("^[A-Za-z0-9_{}\\-]{1,64}$"));
    const QStringList list = text.split(QLatin1Char(','));
    if (text.isEmpty() || list.size() > 20000)
        return false;
    for (const QString &id : list)
        if (!idPattern.match(id).hasMatch())
            return false;
    *ids = list;
    ids->removeDuplicates();
    return true;
}

/** Takes (ATake) or frees the locks of the posted pages for the calling member. Taking is
 *  all or nothing: one page another member holds refuses the request. A member frees
 *  only his own locks; pages held by others are left alone. */
QHttpServerResponse ChangeLocks(const TServiceContext &context, const QHttpServerRequest &request, bool ATake)
{
    if (request.method() != QHttpServerRequest::Method::Post)
        return JsonReply(405, QStringLiteral("Use POST"));
    const TServiceInput input = ReadInput(request);
    const QString id = input.FieldValue(QStringLiteral("id"));
    QStringList pages;
    if (id.isEmpty() || !ReadPageIds(input.FieldValue(QStringLiteral("pageIDs")), &pages))
        return JsonReply(400, QStringLiteral("Missing project ID or invalid page IDs"));
    const std::optional<TTeamMember> me = CallingMember(context, input, id);
    if (!me)
        return NotAMember();
    if (auto reply = SetReply(context, id))
        return std::move(*reply);
    const QString failure = ATake ? QStringLiteral("Cannot store the locks") : QStringLiteral("Cannot free the locks");
    QSqlDatabase db = context.Database();
    if (!db.transaction())
        return JsonReply(500, failure);
    QSqlQuery holder(db);
    holder.prepare(QStringLiteral("SELECT user_id, name FROM team_locks WHERE project_id = ? AND page_id = ?"));
    QSqlQuery change(db);
    if (ATake)
        change.prepare(QStringLiteral("INSERT OR REPLACE INTO team_locks (project_id, page_id, user_id, name, email, "
                                      "lock_time) VALUES (?, ?, ?, ?, ?, ?)"));
    else
        change.prepare(QStringLiteral("DELETE FROM team_locks WHERE project_id = ? AND page_id = ? AND user_id = ?"));
    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    for (const QString &page : pages) {
        if (ATake) {
            holder.addBindValue(id);
            holder.addBindValue(page);
            if (!holder.exec()) {
                db.rollback();
                return JsonReply(500, failure);
            }
            if (holder.next() && holder.value(0).toLongLong() != me->UserID) {
                const QString name = holder.value(1).toString();
                db.rollback();
                return JsonReply(409, QStringLiteral("The page is being edited by %1.").arg(name));
            }
        }
        change.addBindValue(id);
        change.addBindValue(page);
        change.addBindValue(me->UserID);
        if (ATake) {
            change.addBindValue(Text(me->Name));
            change.addBindValue(Text(me->Email));
            change.addBindValue(now);
        }
        if (!change.exec()) {
            db.rollback();
            return JsonReply(500, failure);
        }
    }
    if (!db.commit())
        return JsonReply(500, failure);
    return JsonReply(0, QStringLiteral("ok"));
}

} // namespace

void RegisterTeamHandlers(QHttpServer &server, TServiceContext &context)
{
    CreateTables(context, {QStringLiteral("CREATE TABLE IF NOT EXISTS team_revisions ("
                                          "id INTEGER PRIMARY KEY AUTOINCREMENT, project_id TEXT NOT NULL, "
                                          "owner TEXT NOT NULL, sync_time TEXT NOT NULL, comments TEXT NOT NULL, "
                                          "content BLOB NOT NULL)"),
                           QStringLiteral("CREATE TABLE IF NOT EXISTS team_lock_failures ("
                                          "project_id TEXT PRIMARY KEY, code INTEGER NOT NULL, message TEXT NOT NULL)"),
                           QStringLiteral("CREATE TABLE IF NOT EXISTS team_members ("
                                          "token TEXT NOT NULL, project_id TEXT NOT NULL, user_id INTEGER NOT NULL, "
                                          "name TEXT NOT NULL, email TEXT NOT NULL, PRIMARY KEY (token, project_id))"),
                           QStringLiteral("CREATE TABLE IF NOT EXISTS team_versions ("
                                          "project_id TEXT PRIMARY KEY, version INTEGER NOT NULL)"),
                           QStringLiteral("CREATE TABLE IF NOT EXISTS team_locks ("
                                          "project_id TEXT NOT NULL, page_id TEXT NOT NULL, user_id INTEGER NOT NULL, "
                                          "name TEXT NOT NULL, email TEXT NOT NULL, lock_time TEXT NOT NULL, "
                                          "PRIMARY KEY (project_id, page_id))"),
                           QStringLiteral("CREATE TABLE IF NOT EXISTS team_set_replies ("
                                          "project_id TEXT PRIMARY KEY, body BLOB NOT NULL)")});

    server.route(ApiPath("/coprojectsync/hasnewerversion"), [&context](const QHttpServerRequest &request) {
        const TServiceInput input = ReadInput(request);
        const QString id = input.Value(QStringLiteral("id"));
        bool ok = false;
        const qint64 local = input.Value(QStringLiteral("version")).toLongLong(&ok);
        if (id.isEmpty() || !ok || local < 0)
            return JsonReply(400, QStringLiteral("Missing project ID or version"));
        if (!CallingMember(context, input, id))
            return NotAMember();
        if (auto reply = SetReply(context, id))
            return std::move(*reply);
        QSqlQuery select(context.Database());
        select.prepare(QStringLiteral("SELECT version FROM team_versions WHERE project_id = ?"));
        select.addBindValue(id);
        if (!select.exec())
            return JsonReply(500, QStringLiteral("Cannot read the project's version"));
        const qint64 newest = select.next() ? select.value(0).toLongLong() : 0;
        return JsonReply(0, QStringLiteral("ok"),
                         QJsonObject{{QStringLiteral("payload"), QJsonObject{{QStringLiteral("hasNewerVersion"), newest > local}}}});
    });

    // The lock list lies at the top level of the reply ("locks"), not in a payload.
    server.route(ApiPath("/coprojectlock/getlocks"), [&context](const QHttpServerRequest &request) {
        const TServiceInput input = ReadInput(request);
        const QString id = input.Value(QStringLiteral("id"));
        if (id.isEmpty())
            return JsonReply(400, QStringLiteral("Missing project ID"));
        if (!CallingMember(context, input, id))
            return NotAMember();
        if (auto reply = SetReply(context, id))
            return std::move(*reply);
        QSqlQuery select(context.Database());
        select.prepare(QStringLiteral("SELECT page_id, user_id, name, email, lock_time FROM team_locks "
                                      "WHERE project_id = ? ORDER BY rowid"));
        select.addBindValue(id);
        if (!select.exec())
            return JsonReply(500, QStringLiteral("Cannot read the locks"));
        QJsonArray locks;
        while (select.next())
            locks.append(QJsonObject{{QStringLiteral("pageID"), select.value(0).toString()},
                                     {QStringLiteral("userID"), select.value(1).toLongLong()},
                                     {QStringLiteral("name"), select.value(2).toString()},
                                     {QStringLiteral("email"), select.value(3).toString()},
                                     {QStringLiteral("lockTime"), select.value(4).toString()}});
        return JsonReply(0, QStringLiteral("ok"), QJsonObject{{QStringLiteral("locks"), locks}});
    });

    server.route(ApiPath("/coprojectlock/lock"), [&context](const QHttpServerRequest &request) {
        return ChangeLocks(context, request, true);
    });
    server.route(ApiPath("/coprojectlock/freelock"), [&context](const QHttpServerRequest &request) {
        return ChangeLocks(context, request, false);
    });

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

    // Fixtures for the lock tests: a member's token, the project's newest revision and
    // a lock another member holds.
    server.route(ApiPath("/test/seed/teammember"), [&context](const QHttpServerRequest &request) {
        const TServiceInput input = ReadInput(request);
        QSqlQuery insert(context.Database());
        insert.prepare(QStringLiteral("INSERT OR REPLACE INTO team_members (token, project_id, user_id, name, email) "
                                      "VALUES (?, ?, ?, ?, ?)"));
        insert.addBindValue(input.Value(QStringLiteral("Token")));
        insert.addBindValue(input.Value(QStringLiteral("ID")));
        insert.addBindValue(input.Value(QStringLiteral("userID")).toLongLong());
        insert.addBindValue(Text(input.Value(QStringLiteral("name"))));
        insert.addBindValue(Text(input.Value(QStringLiteral("email"))));
        if (!insert.exec())
            return JsonReply(500, QStringLiteral("Cannot store the member"));
        return JsonReply(0, QStringLiteral("ok"));
    });

    server.route(ApiPath("/test/seed/teamversion"), [&context](const QHttpServerRequest &request) {
        const TServiceInput input = ReadInput(request);
        QSqlQuery insert(context.Database());
        insert.prepare(QStringLiteral("INSERT OR REPLACE INTO team_versions (project_id, version) VALUES (?, ?)"));
        insert.addBindValue(input.Value(QStringLiteral("ID")));
        insert.addBindValue(input.Value(QStringLiteral("version")).toLongLong());
        if (!insert.exec())
            return JsonReply(500, QStringLiteral("Cannot store the version"));
        return JsonReply(0, QStringLiteral("ok"));
    });

    server.route(ApiPath("/test/seed/teamlock"), [&context](const QHttpServerRequest &request) {
        const TServiceInput input = ReadInput(request);
        QSqlQuery insert(context.Database());
        if (input.Value(QStringLiteral("userID")).isEmpty()) {
            insert.prepare(QStringLiteral("DELETE FROM team_locks WHERE project_id = ?"));
            insert.addBindValue(input.Value(QStringLiteral("ID")));
        } else {
            insert.prepare(QStringLiteral("INSERT OR REPLACE INTO team_locks (project_id, page_id, user_id, name, "
                                          "email, lock_time) VALUES (?, ?, ?, ?, ?, ?)"));
            insert.addBindValue(input.Value(QStringLiteral("ID")));
            insert.addBindValue(input.Value(QStringLiteral("pageID")));
            insert.addBindValue(input.Value(QStringLiteral("userID")).toLongLong());
            insert.addBindValue(Text(input.Value(QStringLiteral("name"))));
            insert.addBindValue(Text(input.Value(QStringLiteral("email"))));
            insert.addBindValue(Text(input.Value(QStringLiteral("lockTime"))));
        }
        if (!insert.exec())
            return JsonReply(500, QStringLiteral("Cannot store the lock"));
        return JsonReply(0, QStringLiteral("ok"));
    });

    // An empty body takes the set reply away.
    server.route(ApiPath("/test/seed/teamreply"), [&context](const QHttpServerRequest &request) {
        const TServiceInput input = ReadInput(request);
        QSqlQuery change(context.Database());
        const QString body = input.Value(QStringLiteral("body"));
        if (body.isEmpty()) {
            change.prepare(QStringLiteral("DELETE FROM team_set_replies WHERE project_id = ?"));
            change.addBindValue(input.Value(QStringLiteral("ID")));
        } else {
            change.prepare(QStringLiteral("INSERT OR REPLACE INTO team_set_replies (project_id, body) VALUES (?, ?)"));
            change.addBindValue(input.Value(QStringLiteral("ID")));
            change.addBindValue(body.toUtf8());
        }
        if (!change.exec())
            return JsonReply(500, QStringLiteral("Cannot store the reply"));
        return JsonReply(0, QStringLiteral("ok"));
    });
}
