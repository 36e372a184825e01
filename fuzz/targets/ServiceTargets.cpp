// The local service's reading of a request: its query, and a body sent as an
// url-encoded or a multipart form; and its personal cloud's push handler storing a
// patch; and the team sync's check and merge of an uploaded index and change list.
// Driven in process, without a socket.

#include "../FuzzSupport.h"
#include "../FuzzTargets.h"

#include <HandlersSync.h>
#include <HandlersTeamSync.h>
#include <ServiceCore.h>
#include <document/ZipFileEx.h>

#include <QBuffer>
#include <QHttpServer>
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUrlQuery>

using namespace zvfuzz;

namespace {

/** A form whose names and file names need no quoting, written as a client
 *  writes it; nullopt when a name would need more than that. */
bool WriteMultipart(const QList<TFormPart> &parts, const QByteArray &boundary, QByteArray *body)
{
    for (const TFormPart &p : parts) {
        for (const QString &n : {p.Name, p.FileName}) {
            const QByteArray u = n.toUtf8();
            if (u.contains('"') || u.contains(';') || u.contains('\r') || u.contains('\n') || u != u.trimmed() ||
                n != QString::fromUtf8(u))
                return false;
        }
        if (p.Data.contains("\r\n--" + boundary))
            return false;
        *body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + p.Name.toUtf8() + '"';
        if (p.IsFile())
            *body += "; filename=\"" + p.FileName.toUtf8() + '"';
        *body += "\r\n\r\n" + p.Data + "\r\n";
    }
    *body += "--" + boundary + "--\r\n";
    return true;
}

bool SameParts(const QList<TFormPart> &a, const QList<TFormPart> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].Name != b[i].Name || a[i].FileName != b[i].FileName || a[i].Data != b[i].Data)
            return false;
    return true;
}

} // namespace

int ZvFuzz_service_form(const uint8_t *data, size_t size)
{
    SetUp();
    // The first line is the query, the second the Content-Type header, the
    // rest the body; a first byte with bit 0 set asks for a multipart body
    // whatever the header says (its boundary then being the header line).
    if (size < 1)
        return 0;
    const QByteArray input = Bytes(data + 1, size - 1);
    const qsizetype q = input.indexOf('\n');
    const QByteArray query = q < 0 ? input : input.left(q);
    const QByteArray rest = q < 0 ? QByteArray() : input.mid(q + 1);
    const qsizetype t = rest.indexOf('\n');
    QByteArray type = t < 0 ? rest : rest.left(t);
    const QByteArray body = t < 0 ? QByteArray() : rest.mid(t + 1);
    if (data[0] & 1)
        type = "multipart/form-data; boundary=" + type;

    const TServiceInput input1 = ReadInputParts(QUrlQuery(QString::fromUtf8(query)), type, body);
    // A multipart field is a piece of the body as sent (an url-encoded one is
    // decoded text, which may grow where the body is not UTF-8).
    if (type.toLower().startsWith("multipart/form-data"))
        for (const TFormPart &p : input1.Form)
            Check(body.contains(p.Data), "a multipart field is part of the body");
    // What the handlers do with the parameters.
    input1.Value(QStringLiteral("size"));
    input1.HasField(QStringLiteral("file"));
    CheckRequestSignature(input1, true, QByteArrayLiteral("fuzz secret"));
    CheckRequestSignature(input1, false, QByteArrayLiteral("fuzz secret"));

    // A multipart form read, written again and read again is the same form.
    if (type.toLower().startsWith("multipart/form-data") && input1.FormValid && !input1.Form.isEmpty()) {
        const QByteArray boundary = "zv-fuzz-boundary";
        QByteArray again;
        if (WriteMultipart(input1.Form, boundary, &again)) {
            const TServiceInput input2 =
                ReadInputParts(QUrlQuery(), "multipart/form-data; boundary=" + boundary, again);
            Check(input2.FormValid && SameParts(input1.Form, input2.Form), "a multipart form round-trips");
        }
    }
    return 0;
}

namespace {

const QString SyncTitle = QStringLiteral("fuzz");
const QStringList SyncTables = {QStringLiteral("sync_projects"),        QStringLiteral("sync_versions"),
                                QStringLiteral("sync_version_entries"), QStringLiteral("sync_blobs"),
                                QStringLiteral("sync_sessions"),        QStringLiteral("sync_files")};

/** The service's tables in a database of this process's memory, made once. */
const TServiceContext &SyncContext()
{
    static const TServiceContext context = [] {
        TServiceContext c;
        c.ConnectionName = QStringLiteral("zv-fuzz-sync");
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), c.ConnectionName);
        db.setDatabaseName(QStringLiteral(":memory:"));
        Check(db.open() && CreateSyncTables(c), "the sync tables are made");
        return c;
    }();
    return context;
}

qint64 Rows(const QString &table)
{
    QSqlQuery q(SyncContext().Database());
    Check(q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table) && q.next(), "a table is counted");
    return q.value(0).toLongLong();
}

/** The row count of every table: what a refused push must leave as it was. */
QList<qint64> AllRows()
{
    QList<qint64> rows;
    for (const QString &t : SyncTables)
        rows << Rows(t);
    return rows;
}

QString Md5(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex().toUpper());
}

QString IndexOf(const QList<QPair<QString, QByteArray>> &entries)
{
    QJsonArray array;
    for (const auto &e : entries)
        array.append(QJsonObject{{QStringLiteral("name"), e.first}, {QStringLiteral("MD5"), Md5(e.second)}});
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

QJsonObject Reply(const QHttpServerResponse &response)
{
    return QJsonDocument::fromJson(response.data()).object();
}

TServiceInput PushInput(const QJsonObject &diff, const QByteArray &patch)
{
    TServiceInput input;
    input.Form = {{QStringLiteral("title"), QString(), SyncTitle.toUtf8()},
                  {QStringLiteral("diff"), QString(), QJsonDocument(diff).toJson(QJsonDocument::Compact)},
                  {QStringLiteral("message"), QString(), QByteArrayLiteral("fuzz")},
                  {QStringLiteral("patch"), QStringLiteral("patch.zip"), patch}};
    return input;
}

/** Runs a pre-sync of the index; its "push" object, empty when none follows. */
QJsonObject PreSyncPush(const TAccount &me, const QString &index, int *code)
{
    TServiceInput input;
    input.Form = {{QStringLiteral("title"), QString(), SyncTitle.toUtf8()},
                  {QStringLiteral("index"), QString(), index.toUtf8()}};
    const QJsonObject reply = Reply(SyncPreSync(SyncContext(), me, input));
    *code = reply.value(QStringLiteral("code")).toInt(-1);
    return reply.value(QStringLiteral("push")).toObject();
}

/** The (name, MD5) list of the project's newest version, in its order. */
QList<QPair<QString, QString>> NewestVersion()
{
    QList<QPair<QString, QString>> list;
    QSqlQuery q(SyncContext().Database());
    Check(q.exec(QStringLiteral("SELECT name, md5 FROM sync_version_entries WHERE version_row = "
                                "(SELECT MAX(rowid) FROM sync_versions) ORDER BY position")),
          "the newest version is read");
    while (q.next())
        list.append({q.value(0).toString(), q.value(1).toString()});
    return list;
}

} // namespace

int ZvFuzz_service_sync(const uint8_t *data, size_t size)
{
    SetUp();
    // Up to the first zero byte the index a client uploads at the pre-sync; after it the
    // patch its push sends. The cloud holds one version of two entries beforehand.
    const QByteArray input = Bytes(data, size);
    const qsizetype cut = input.indexOf('\0');
    const QString index = QString::fromUtf8(cut < 0 ? input : input.left(cut));
    const QByteArray patch = cut < 0 ? QByteArray() : input.mid(cut + 1);

    for (const QString &t : SyncTables)
        Check(QSqlQuery(SyncContext().Database()).exec(QStringLiteral("DELETE FROM ") + t), "a table is emptied");
    const TAccount me{1, QStringLiteral("me@fuzz.test"), QStringLiteral("me"), QByteArray()};
    const TAccount other{2, QStringLiteral("other@fuzz.test"), QStringLiteral("other"), QByteArray()};
    const QList<QPair<QString, QByteArray>> base = {{QStringLiteral("Main.zvk"), QByteArrayLiteral("main index")},
                                                    {QStringLiteral("ZBX/p1.xml"), QByteArrayLiteral("page one")}};
    int code = -1;
    const QJsonObject first = PreSyncPush(me, IndexOf(base), &code);
    Check(code == 0 && !first.isEmpty(), "a new project is pushed");
    Check(Reply(SyncPush(SyncContext(), me, PushInput(first, ZipOf(base)))).value(QStringLiteral("code")).toInt(-1) == 0,
          "the first version is stored");

    const QJsonObject push = PreSyncPush(me, index, &code);
    if (code != 0 || push.isEmpty())
        return 0;
    const QList<qint64> before = AllRows();
    // Another account cannot use the id.
    Check(Reply(SyncPush(SyncContext(), other, PushInput(push, patch))).value(QStringLiteral("code")).toInt(0) != 0,
          "a foreign id is refused");
    Check(AllRows() == before, "a foreign push stores nothing");

    const int pushed = Reply(SyncPush(SyncContext(), me, PushInput(push, patch))).value(QStringLiteral("code")).toInt(-1);
    if (pushed != 0) {
        Check(AllRows() == before, "a refused push stores nothing");
        return 0;
    }
    // The stored version is the index, every entry's bytes under its MD5.
    QList<QPair<QString, QString>> expected;
    for (const QJsonValue &v : QJsonDocument::fromJson(index.toUtf8()).array())
        expected.append({v.toObject().value(QStringLiteral("name")).toString(),
                         v.toObject().value(QStringLiteral("MD5")).toString().toUpper()});
    Check(Rows(QStringLiteral("sync_versions")) == before[1] + 1, "a push stores one version");
    Check(NewestVersion() == expected, "the stored version is the index");
    for (const auto &e : expected) {
        QSqlQuery q(SyncContext().Database());
        q.prepare(QStringLiteral("SELECT data FROM sync_blobs WHERE md5 = ?"));
        q.addBindValue(e.second);
        Check(q.exec() && q.next() && Md5(q.value(0).toByteArray()) == e.second, "an entry's bytes are kept under their MD5");
    }
    // The id served once.
    const QList<qint64> after = AllRows();
    Check(Reply(SyncPush(SyncContext(), me, PushInput(push, patch))).value(QStringLiteral("code")).toInt(0) != 0,
          "a used id is refused");
    Check(AllRows() == after, "a second push stores nothing");
    return 0;
}

namespace {

const QString TeamProject = QStringLiteral("fuzzteam");

/** The team family's tables in a database of this process's memory, made once, with one
 *  project of account 1 whose first revision holds two pages and a master page. */
const TServiceContext &TeamContext()
{
    static QHttpServer *routes = nullptr; // never listens: it only makes the tables
    static const TServiceContext context = [] {
        TServiceContext c;
        c.ConnectionName = QStringLiteral("zv-fuzz-team");
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), c.ConnectionName);
        db.setDatabaseName(QStringLiteral(":memory:"));
        Check(db.open(), "the team database opens");
        return c;
    }();
    if (!routes) {
        routes = new QHttpServer;
        RegisterTeamHandlers(*routes, const_cast<TServiceContext &>(context));
        const QByteArray index = "<project name=\"F\"><pages><page ID=\"p1\" name=\"One\" syncversion=\"1\"/>"
                                 "<page ID=\"p2\" name=\"Two\" syncversion=\"1\"><page ID=\"p3\" syncversion=\"1\"/>"
                                 "</page></pages><masters><master ID=\"m1\" syncversion=\"1\"/></masters>"
                                 "<enterprise syncid=\"fuzzteam\" syncversion=\"1\"/></project>";
        const QByteArray container = ZipOf({{QStringLiteral("Main.zvk"), index},
                                            {QStringLiteral("ZBX/p1.zbx"), QByteArrayLiteral("one")},
                                            {QStringLiteral("ZBX/p2.zbx"), QByteArrayLiteral("two")}});
        Check(Run(context, QStringLiteral("INSERT INTO team_projects (id, title, owner_id, platform, created, updated) "
                                          "VALUES (?, 'F', 1, 'MtMobile', '', '')"), {TeamProject})
                  && Run(context, QStringLiteral("INSERT INTO team_project_members (project_id, user_id, role) "
                                                 "VALUES (?, 1, 'owner')"), {TeamProject})
                  && Run(context, QStringLiteral("INSERT INTO team_project_revisions (project_id, number, author, time, "
                                                 "message, container) VALUES (?, 1, 'a', '', '', ?)"),
                         {TeamProject, container}),
              "the team project is seeded");
    }
    return context;
}

qint64 TeamRevisions()
{
    QSqlQuery q(TeamContext().Database());
    Check(q.exec(QStringLiteral("SELECT COUNT(*) FROM team_project_revisions")) && q.next(), "revisions are counted");
    return q.value(0).toLongLong();
}

TServiceInput TeamForm(const QList<TFormPart> &parts)
{
    TServiceInput input;
    input.Form = parts;
    return input;
}

} // namespace

int ZvFuzz_service_team_check(const uint8_t *data, size_t size)
{
    SetUp();
    // The first byte picks the choice of the merge; up to the next zero byte the index a
    // member uploads; after it the change list his merge sends with that index as patch.
    if (size < 1)
        return 0;
    const TServiceContext &context = TeamContext();
    Check(Run(context, QStringLiteral("DELETE FROM team_project_revisions WHERE number > 1"), {})
              && Run(context, QStringLiteral("DELETE FROM team_parts"), {}),
          "the project is back at its first revision");
    const QByteArray input = Bytes(data + 1, size - 1);
    const qsizetype cut = input.indexOf('\0');
    const QByteArray index = cut < 0 ? input : input.left(cut);
    const QByteArray diff = cut < 0 ? QByteArray("{}") : input.mid(cut + 1);
    const TAccount me{1, QStringLiteral("me@fuzz.test"), QStringLiteral("me"), QByteArray()};
    const TAccount stranger{2, QStringLiteral("x@fuzz.test"), QStringLiteral("x"), QByteArray()};
    const QList<TFormPart> checkForm{{QStringLiteral("file"), QStringLiteral("Main.zvk"), index},
                                     {QStringLiteral("id"), QString(), TeamProject.toUtf8()}};

    Check(Reply(TeamSyncCheck(context, stranger, TeamForm(checkForm), QString())).value(QStringLiteral("code")).toInt()
              == 404,
          "a stranger's check is refused");
    const QJsonObject check = Reply(TeamSyncCheck(context, me, TeamForm(checkForm), QString()));
    const int code = check.value(QStringLiteral("code")).toInt(-1);
    Check(code == 0 || code == 2 || code == 400 || code == 413, "a check answers, moves nothing or refuses");
    if (code != 0)
        return 0;
    const QJsonObject payload = check.value(QStringLiteral("payload")).toObject();
    Check(payload.value(QStringLiteral("base_version")).toInt() == 1, "the base is the newest revision");

    const QList<TFormPart> mergeForm{
        {QStringLiteral("id"), QString(), TeamProject.toUtf8()},
        {QStringLiteral("message"), QString(), QByteArrayLiteral("fuzz")},
        {QStringLiteral("baseVersion"), QString(), QByteArrayLiteral("1")},
        {QStringLiteral("choose"), QString(), data[0] % 2 ? QByteArrayLiteral("theirs") : QByteArrayLiteral("mine")},
        {QStringLiteral("diff"), QStringLiteral("enterprisediff.json"), diff},
        {QStringLiteral("file"), QStringLiteral("enterprisepatch.zip"), ZipOf({{QStringLiteral("Main.zvk"), index}})}};
    const qint64 before = TeamRevisions();
    const QJsonObject reply = Reply(TeamSyncMerge(context, me, TeamForm(mergeForm), QString()));
    const int merged = reply.value(QStringLiteral("code")).toInt(-1);
    if (merged != 0) {
        Check(merged == 400 || merged == 413, "a merge is stored or refused");
        Check(TeamRevisions() == before, "a refused merge stores nothing");
        return 0;
    }
    QByteArray stored;
    if (TeamRevisions() == before) {
        // Nothing went up: no revision, and the answered index is the one to take.
        const QString url = reply.value(QStringLiteral("payload")).toObject().value(QStringLiteral("index")).toString();
        const std::optional<QByteArray> index = TeamSyncPart(context, url.section(QLatin1Char('/'), -1));
        Check(index.has_value(), "the answered index is offered");
        stored = *index;
    } else {
        Check(TeamRevisions() == before + 1, "a merge stores one revision at most");
        // The stale base is refused now.
        Check(Reply(TeamSyncMerge(context, me, TeamForm(mergeForm), QString())).value(QStringLiteral("code")).toInt()
                  == 409,
              "a merge on a replaced base is refused");
        // The new revision's own index moves nothing.
        QSqlQuery q(context.Database());
        Check(q.exec(QStringLiteral("SELECT container FROM team_project_revisions ORDER BY number DESC LIMIT 1"))
                  && q.next(),
              "the new revision is read");
        QByteArray container = q.value(0).toByteArray();
        QBuffer buffer(&container);
        buffer.open(QIODevice::ReadOnly);
        TZipFileEx zip;
        zip.Open(&buffer, zmRead);
        zip.Read(QStringLiteral("Main.zvk"), stored);
    }
    const QList<TFormPart> again{{QStringLiteral("file"), QStringLiteral("Main.zvk"), stored},
                                 {QStringLiteral("id"), QString(), TeamProject.toUtf8()}};
    Check(Reply(TeamSyncCheck(context, me, TeamForm(again), QString())).value(QStringLiteral("code")).toInt() == 2,
          "the stored index is up to date");
    return 0;
}
