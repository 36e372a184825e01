// The "/software" family: the update check answered from a release table, and the
// installers it points to. Tests seed both through "/test/seed/release" and
// "/test/seed/installer".
#include "ServiceCore.h"

#include <QCryptographicHash>
#include <QHttpServer>
#include <QJsonArray>
#include <QSqlQuery>
#include <QUrl>

namespace {

QString Text(const QString &AValue)
{
    return AValue.isNull() ? QStringLiteral("") : AValue;
}

QJsonObject ReleaseNote(const QSqlQuery &row)
{
    return QJsonObject{{QStringLiteral("version"), row.value(1).toString()},
                       {QStringLiteral("addTime"), row.value(3).toString()},
                       {QStringLiteral("updateLog"), row.value(4).toString()}};
}

// The releases of the asked platform in the order they were published; the ones
// after the caller's version are newer (all of them for a version we never
// published). The newest one is offered; no newer one offers the caller's own.
QHttpServerResponse CheckNewerVersion(const TServiceContext &context, const TCaller &caller)
{
    const TServiceInput &input = caller.Input;
    const QString running = input.Value(QStringLiteral("version"));
    const QString platform = input.Value(QStringLiteral("platform"));
    if (input.Value(QStringLiteral("name")).isEmpty() || running.isEmpty() || platform.isEmpty())
        return JsonReply(400, QStringLiteral("name, version and platform are required"));
    QSqlQuery select(context.Database());
    select.prepare(QStringLiteral("SELECT seq, version, message, add_time, update_log, download_url, page_url, "
                                  "can_auto_update, stars, md5 FROM software_releases WHERE platform = ? "
                                  "ORDER BY seq"));
    select.addBindValue(platform);
    if (!select.exec())
        return JsonReply(500, QStringLiteral("Cannot read the releases"));
    QJsonArray newer;
    QJsonObject offered;
    while (select.next()) {
        if (select.value(1).toString() == running) {
            newer = QJsonArray();
            offered = QJsonObject();
            continue;
        }
        newer.prepend(ReleaseNote(select));
        offered = QJsonObject{{QStringLiteral("version"), select.value(1).toString()},
                              {QStringLiteral("downloadURL"), select.value(5).toString()},
                              {QStringLiteral("pageURL"), select.value(6).toString()},
                              {QStringLiteral("canAutoUpdate"), select.value(7).toInt() != 0},
                              {QStringLiteral("stars"), select.value(8).toInt()},
                              {QStringLiteral("MD5"), select.value(9).toString()}};
        offered.insert(QStringLiteral("message"), select.value(2).toString());
    }
    if (offered.isEmpty())
        return JsonReply(0, QStringLiteral("Up to date"),
                         QJsonObject{{QStringLiteral("value"),
                                      QJsonObject{{QStringLiteral("version"), running},
                                                  {QStringLiteral("newerVersions"), QJsonArray()}}}});
    const QString message = offered.take(QStringLiteral("message")).toString();
    offered.insert(QStringLiteral("newerVersions"), newer);
    return JsonReply(0, message, QJsonObject{{QStringLiteral("value"), offered}});
}

// An installer by the name it was seeded under (the last segment of its address).
// The rest of the path, separators included, so that a test can serve a name that
// is not a plain file name ("../../x").
QHttpServerResponse Installer(const TServiceContext &context, const TCaller &caller)
{
    // The rest of the path decoded and as sent.
    QSqlQuery select(context.Database());
    select.prepare(QStringLiteral("SELECT data FROM software_installers WHERE name = ? OR name = ?"));
    select.addBindValue(caller.Args.at(0));
    select.addBindValue(caller.Args.at(1));
    if (!select.exec() || !select.next())
        return QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound);
    return QHttpServerResponse(QByteArrayLiteral("application/octet-stream"), select.value(0).toByteArray());
}

QHttpServerResponse SeedRelease(const TServiceContext &context, const TCaller &caller)
{
    const TServiceInput &input = caller.Input;
    QSqlQuery insert(context.Database());
    insert.prepare(QStringLiteral("INSERT INTO software_releases (platform, version, message, add_time, "
                                  "update_log, download_url, page_url, can_auto_update, stars, md5) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const char *field : {"platform", "version", "message", "addTime", "updateLog", "downloadURL", "pageURL"})
        insert.addBindValue(Text(input.Value(QString::fromLatin1(field))));
    insert.addBindValue(input.Value(QStringLiteral("canAutoUpdate")) == QLatin1String("true") ? 1 : 0);
    insert.addBindValue(input.Value(QStringLiteral("stars")).toInt());
    insert.addBindValue(Text(input.Value(QStringLiteral("MD5"))));
    if (!insert.exec())
        return JsonReply(500, QStringLiteral("Cannot store the release"));
    return JsonReply(0, QStringLiteral("ok"));
}

// Stores an installer's bytes and answers their digest, as a release names it.
QHttpServerResponse SeedInstaller(const TServiceContext &context, const TCaller &caller)
{
    const TServiceInput &input = caller.Input;
    const QByteArray data = input.Value(QStringLiteral("content")).toUtf8();
    QSqlQuery insert(context.Database());
    insert.prepare(QStringLiteral("INSERT OR REPLACE INTO software_installers (name, data) VALUES (?, ?)"));
    insert.addBindValue(input.Value(QStringLiteral("name")));
    insert.addBindValue(data);
    if (!insert.exec())
        return JsonReply(500, QStringLiteral("Cannot store the installer"));
    return JsonReply(0, QStringLiteral("ok"),
                     QJsonObject{{QStringLiteral("MD5"), QString::fromLatin1(QCryptographicHash::hash(
                                                             data, QCryptographicHash::Md5).toHex())}});
}

/** The installer's address takes the rest of the path, separators included, so that a
 *  test can serve a name that is not a plain file name ("../../x"). */
QList<TRoute> UpdateRoutes()
{
    using enum TMethod;
    using enum TWho;
    return {
        {.Path = "/software/checkNewerVersionForZizazeV2", .Method = GetOrPost, .Who = Anyone, .Handler = CheckNewerVersion},
        {.Path = "/software/installer/<arg>", .Method = Get, .Who = Anyone, .Handler = Installer, .ArgIsRest = true},
        {.Path = "/test/seed/release", .Method = Any, .Who = Anyone, .Handler = SeedRelease, .Fixture = true},
        {.Path = "/test/seed/installer", .Method = Any, .MaxBody = MaxFixtureBodyBytes, .Who = Anyone,
         .Handler = SeedInstaller, .Fixture = true},
    };
}

} // namespace

void RegisterUpdateHandlers(QHttpServer &server, TServiceContext &context)
{
    CreateTables(context, {QStringLiteral("CREATE TABLE IF NOT EXISTS software_releases ("
                                          "seq INTEGER PRIMARY KEY AUTOINCREMENT, platform TEXT NOT NULL, "
                                          "version TEXT NOT NULL, message TEXT NOT NULL, add_time TEXT NOT NULL, "
                                          "update_log TEXT NOT NULL, download_url TEXT NOT NULL, "
                                          "page_url TEXT NOT NULL, can_auto_update INTEGER NOT NULL, "
                                          "stars INTEGER NOT NULL, md5 TEXT NOT NULL)"),
                           QStringLiteral("CREATE TABLE IF NOT EXISTS software_installers ("
                                          "name TEXT PRIMARY KEY, data BLOB NOT NULL)")});
    AddRoutes(server, context, TFamily(), UpdateRoutes());
}
