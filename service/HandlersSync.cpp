// The personal cloud ("/sync/", "/upload/image"): projects by account and title, each a
// list of versions; a version is the (name, MD5) list of its entries, and the bytes of
// an entry are stored once under the MD5 computed here. Pre-sync compares the client's
// index with the versions and with the copy the client says it derives from, and keeps
// that index under a random id for the push or pull that follows; downloads go out
// through short-lived capability addresses.
#include "HandlersSync.h"

#include <document/ZipFileEx.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QHash>
#include <QHttpServer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QSqlQuery>
#include <QTimeZone>
#include <QUrl>
#include <QXmlStreamReader>

#include <algorithm>
#include <optional>

namespace {

constexpr qint64 SessionSeconds = 3600;
constexpr qint64 CapabilitySeconds = 600;
const QString ThumbnailFolder = QStringLiteral("9A5BF20F-8912-4F74-9E2A-3A99ECE6F33E");

qint64 Now()
{
    return QDateTime::currentSecsSinceEpoch();
}

QString Md5Hex(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex().toUpper());
}

/** One entry of an index: the name and the MD5 of its bytes. */
struct TEntry {
    QString Name;
    QString MD5;
};
using TEntries = QList<TEntry>;

/** The client's index text; false for anything but an array of {"name", "MD5"} with
 *  distinct names and 32-digit MD5s. */
bool ReadIndex(const QString &text, TEntries *entries)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return false;
    QSet<QString> seen;
    for (const QJsonValue &v : doc.array()) {
        const QString name = v.toObject().value(QStringLiteral("name")).toString();
        const QString md5 = v.toObject().value(QStringLiteral("MD5")).toString().toUpper();
        if (name.isEmpty() || name.size() > MaxSyncEntryNameLength || md5.size() != 32 || seen.contains(name))
            return false;
        for (QChar c : md5)
            if (!c.isDigit() && (c < QLatin1Char('A') || c > QLatin1Char('F')))
                return false;
        seen.insert(name);
        entries->append({name, md5});
    }
    return true;
}

QString IndexText(const TEntries &entries)
{
    QJsonArray array;
    for (const TEntry &e : entries)
        array.append(QJsonObject{{QStringLiteral("name"), e.Name}, {QStringLiteral("MD5"), e.MD5}});
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

QHash<QString, QString> ByName(const TEntries &entries)
{
    QHash<QString, QString> map;
    for (const TEntry &e : entries)
        map.insert(e.Name, e.MD5);
    return map;
}

int PageCount(const TEntries &entries)
{
    int count = 0;
    for (const TEntry &e : entries)
        if (e.Name.startsWith(QStringLiteral("ZBX/"), Qt::CaseInsensitive) && !e.Name.endsWith(QLatin1Char('/')))
            ++count;
    return count;
}

QJsonArray NameArray(const QStringList &names)
{
    QJsonArray array;
    for (const QString &n : names)
        array.append(QJsonObject{{QStringLiteral("name"), n}});
    return array;
}

class TSyncStore
{
public:
    explicit TSyncStore(const TServiceContext &context) : FContext(context) {}

    struct TProject {
        QString ID;
        QString Title;
        bool Published = false;
        QString Key, Password, Config;
    };
    struct TVersion {
        qint64 Row = 0;
        int Number = 0;
        qint64 Time = 0;
        QString Comment;
        int Pages = 0;
    };

    std::optional<TProject> ProjectByTitle(qint64 user, const QString &title) const
    {
        return Project(QStringLiteral("user_id = ? AND title = ?"), user, title);
    }
    std::optional<TProject> ProjectByID(qint64 user, const QString &id) const
    {
        return Project(QStringLiteral("user_id = ? AND id = ?"), user, id);
    }
    QList<TProject> Projects(qint64 user) const
    {
        QList<TProject> list;
        QSqlQuery q(FContext.Database());
        q.prepare(QStringLiteral("SELECT id, title, published, view_key, password, config FROM sync_projects "
                                 "WHERE user_id = ? ORDER BY title"));
        q.addBindValue(user);
        if (q.exec())
            while (q.next())
                list.append(Row(q));
        return list;
    }
    /** The newest versions first. */
    QList<TVersion> Versions(const QString &project, int limit) const
    {
        QList<TVersion> list;
        QSqlQuery q(FContext.Database());
        q.prepare(QStringLiteral("SELECT rowid, number, time, comment, pages FROM sync_versions WHERE project_id = ? "
                                 "ORDER BY number DESC LIMIT ?"));
        q.addBindValue(project);
        q.addBindValue(limit);
        if (q.exec())
            while (q.next())
                list.append({q.value(0).toLongLong(), q.value(1).toInt(), q.value(2).toLongLong(),
                             q.value(3).toString(), q.value(4).toInt()});
        return list;
    }
    TEntries Entries(qint64 versionRow) const
    {
        TEntries list;
        QSqlQuery q(FContext.Database());
        q.prepare(QStringLiteral("SELECT name, md5 FROM sync_version_entries WHERE version_row = ? ORDER BY position"));
        q.addBindValue(versionRow);
        if (q.exec())
            while (q.next())
                list.append({q.value(0).toString(), q.value(1).toString()});
        return list;
    }
    std::optional<QByteArray> Blob(const QString &md5) const
    {
        QSqlQuery q(FContext.Database());
        q.prepare(QStringLiteral("SELECT data FROM sync_blobs WHERE md5 = ?"));
        q.addBindValue(md5);
        if (!q.exec() || !q.next())
            return std::nullopt;
        return q.value(0).toByteArray();
    }
    /** Whether every entry's bytes are stored, those named in AExcept aside: one
     *  statement prepared once and each digest asked once, as a project of a
     *  thousand pages repeats few of them. */
    bool HasBlobs(const TEntries &entries, const QHash<QString, QByteArray> &AExcept) const
    {
        QSqlQuery q(FContext.Database());
        if (!q.prepare(QStringLiteral("SELECT 1 FROM sync_blobs WHERE md5 = ?")))
            return false;
        QSet<QString> asked;
        for (const TEntry &e : entries) {
            if (AExcept.contains(e.Name) || asked.contains(e.MD5))
                continue;
            asked.insert(e.MD5);
            q.bindValue(0, e.MD5);
            if (!q.exec() || !q.next())
                return false;
            q.finish();
        }
        return true;
    }
    /** A zip of the named entries, deflated; empty on failure. */
    QByteArray Zip(const TEntries &entries) const
    {
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        try {
            TZipFileEx zip;
            zip.Open(&buffer, zmWrite);
            for (const TEntry &e : entries) {
                const std::optional<QByteArray> data = Blob(e.MD5);
                if (!data)
                    return QByteArray();
                zip.Add(*data, e.Name, zcDeflate);
            }
            zip.Close();
        } catch (const std::exception &) {
            return QByteArray();
        }
        return buffer.data();
    }
    /** A capability address's content for a while: "/sync/file/<128 random bits>". */
    QString Offer(const QByteArray &content, const QString &base) const
    {
        const QString key = RandomHex(16);
        if (key.isEmpty())
            return QString();
        QSqlQuery q(FContext.Database());
        q.prepare(QStringLiteral("DELETE FROM sync_files WHERE expires < ?"));
        q.addBindValue(Now());
        q.exec();
        q.prepare(QStringLiteral("INSERT INTO sync_files (key, data, expires) VALUES (?, ?, ?)"));
        q.addBindValue(key);
        q.addBindValue(content);
        q.addBindValue(Now() + CapabilitySeconds);
        if (!q.exec())
            return QString();
        return base + ApiPath("/sync/file/") + key;
    }

    /** The address of a version's whole archive. A version never changes, so its archive
     *  is built once and offered again while that address has more than a minute left;
     *  the key names the project by its ID, which a deleted and remade project never reuses. */
    QString OfferVersion(const QString &project, const TVersion &version, const QString &base) const
    {
        static QHash<QString, QPair<QString, qint64>> offered; // project:number -> file key, expiry
        const QString id = project + QLatin1Char(':') + QString::number(version.Number);
        const auto known = offered.constFind(id);
        if (known != offered.cend() && known->second > Now() + 60) {
            QSqlQuery q(FContext.Database());
            q.prepare(QStringLiteral("SELECT 1 FROM sync_files WHERE key = ? AND expires >= ?"));
            q.addBindValue(known->first);
            q.addBindValue(Now());
            if (q.exec() && q.next())
                return base + ApiPath("/sync/file/") + known->first;
        }
        const QByteArray zip = Zip(Entries(version.Row));
        const QString url = zip.isEmpty() ? QString() : Offer(zip, base);
        if (!url.isEmpty())
            offered.insert(id, {url.mid(url.lastIndexOf(QLatin1Char('/')) + 1), Now() + CapabilitySeconds});
        return url;
    }

private:
    static TProject Row(const QSqlQuery &q)
    {
        return {q.value(0).toString(), q.value(1).toString(), q.value(2).toBool(), q.value(3).toString(),
                q.value(4).toString(), q.value(5).toString()};
    }
    std::optional<TProject> Project(const QString &where, qint64 user, const QString &value) const
    {
        QSqlQuery q(FContext.Database());
        q.prepare(QStringLiteral("SELECT id, title, published, view_key, password, config FROM sync_projects WHERE ") +
                  where);
        q.addBindValue(user);
        q.addBindValue(value);
        if (!q.exec() || !q.next())
            return std::nullopt;
        return Row(q);
    }

    const TServiceContext &FContext;
};

/** Matching entries of an index and a version. */
int EqualCount(const QHash<QString, QString> &index, const TEntries &version)
{
    int n = 0;
    for (const TEntry &e : version)
        if (index.value(e.Name) == e.MD5)
            ++n;
    return n;
}

bool SameEntries(const QHash<QString, QString> &a, const TEntries &b)
{
    return a.size() == b.size() && EqualCount(a, b) == b.size();
}

/** What a pre-sync answers: whether a push and a pull follow, and the cloud version the
 *  local copy derives from (empty when the cloud has no copy). */
struct TSyncDecision {
    bool Push = true;
    bool Pull = false;
    QString BasedVersion;
};

/** "basedVersion" when the cloud has a copy but none of the versions compared is the one
 *  the local copy derives from. */
const QString UnknownVersion = QStringLiteral("unknown");

/**
 * Push and pull of the local index against the cloud's versions (newest first, at least
 * one; ALatest holds the first's entries, ALoad gives any version's). Equal to the newest
 * version there is nothing to do. Otherwise, with ABased, the cloud copy the client last
 * synced with: the cloud holds changes the local copy lacks when its newest version differs
 * from ABased (pull), and the local copy holds changes of its own when it differs from
 * ABased (push); both is a conflict. Without ABased the service cannot tell what the local
 * copy derives from: one equal to a stored version holds nothing of its own and pulls; any
 * other is a conflict, as a needless question is better than a silent overwrite.
 */
template <typename TLoad>
TSyncDecision DecideSync(const TEntries &ALocal, const std::optional<TEntries> &ABased,
                         const QList<TSyncStore::TVersion> &AVersions, const TEntries &ALatest, TLoad ALoad)
{
    const QHash<QString, QString> local = ByName(ALocal);
    // The newest of the versions compared whose entries are AEntries; empty when none is.
    const auto numberOf = [&](const QHash<QString, QString> &AEntries) {
        for (const TSyncStore::TVersion &v : AVersions)
            if (SameEntries(AEntries, &v == &AVersions.first() ? ALatest : ALoad(v)))
                return QString::number(v.Number);
        return QString();
    };
    TSyncDecision d;
    if (SameEntries(local, ALatest)) {
        d.Push = false;
        d.BasedVersion = QString::number(AVersions.first().Number);
        return d;
    }
    const QString equal = numberOf(ABased ? ByName(*ABased) : local);
    d.BasedVersion = equal.isEmpty() ? UnknownVersion : equal;
    if (ABased) {
        d.Push = !SameEntries(local, *ABased);
        d.Pull = !SameEntries(ByName(*ABased), ALatest);
    } else {
        d.Push = equal.isEmpty();
        d.Pull = true;
    }
    return d;
}

/** The pre-sync session of an id: the user, the title and the uploaded index. */
struct TSession {
    qint64 User = 0;
    QString Title;
    TEntries Index;
    QString ProjectID;
};

std::optional<TSession> ReadSession(const TServiceContext &context, const QString &id, qint64 user,
                                    const QString &title)
{
    if (id.isEmpty())
        return std::nullopt;
    QSqlQuery q(context.Database());
    q.prepare(QStringLiteral("SELECT user_id, title, index_json, expires FROM sync_sessions WHERE id = ?"));
    q.addBindValue(id);
    if (!q.exec() || !q.next())
        return std::nullopt;
    TSession s;
    s.User = q.value(0).toLongLong();
    s.Title = q.value(1).toString();
    if (s.User != user || s.Title != title || q.value(3).toLongLong() < Now())
        return std::nullopt;
    if (!ReadIndex(q.value(2).toString(), &s.Index))
        return std::nullopt;
    return s;
}

/** What a push or a pull names: the project's title, the instruction object the client
 *  sends back as "diff" and the pre-sync session that object's id keeps. */
struct TSyncRequest {
    QString Title;
    QJsonObject Diff;
    TSession Session;
};

/** Reads the request into ARequest; the refusal when the diff or its session does not hold. */
std::optional<QHttpServerResponse> ReadSyncRequest(const TServiceContext &context, const TAccount &me,
                                                   const TServiceInput &input, TSyncRequest *ARequest)
{
    ARequest->Title = input.FieldValue(QStringLiteral("title"));
    const QJsonDocument doc = QJsonDocument::fromJson(input.FieldValue(QStringLiteral("diff")).toUtf8());
    if (!doc.isObject())
        return JsonReply(400, QStringLiteral("Invalid diff"));
    ARequest->Diff = doc.object();
    std::optional<TSession> session =
        ReadSession(context, ARequest->Diff.value(QStringLiteral("id")).toString(), me.UserID, ARequest->Title);
    if (!session)
        return JsonReply(403, QStringLiteral("The sync has expired. Please sync again."));
    ARequest->Session = std::move(*session);
    return std::nullopt;
}

QStringList Names(const QJsonValue &array)
{
    QStringList names;
    for (const QJsonValue &v : array.toArray())
        names << v.toObject().value(QStringLiteral("name")).toString();
    return names;
}

/** An attribute of the element at AElement (names from the root, "project" first) in the
 *  index ("Main.zvk") of a version's entries; empty when there is none or it cannot be read. */
QString IndexAttributeOf(const TSyncStore &store, const TEntries &entries, const QStringList &element,
                         const QString &attribute)
{
    for (const TEntry &e : entries) {
        if (e.Name.compare(QLatin1String("Main.zvk"), Qt::CaseInsensitive) != 0)
            continue;
        const std::optional<QByteArray> data = store.Blob(e.MD5);
        if (!data)
            return QString();
        QXmlStreamReader xml(*data);
        QStringList path;
        while (!xml.atEnd()) {
            const QXmlStreamReader::TokenType token = xml.readNext();
            if (token == QXmlStreamReader::StartElement) {
                path.append(xml.name().toString());
                if (path == element)
                    return xml.attributes().value(attribute).toString();
            } else if (token == QXmlStreamReader::EndElement && !path.isEmpty()) {
                path.removeLast();
            }
        }
        return QString();
    }
    return QString();
}

} // namespace

QHttpServerResponse SyncPreSync(const TServiceContext &context, const TAccount &me, const TServiceInput &input)
{
    const QString title = input.FieldValue(QStringLiteral("title"));
    TEntries index;
    if (title.isEmpty() || title.size() > MaxTitleLength || !ReadIndex(input.FieldValue(QStringLiteral("index")), &index))
        return JsonReply(400, QStringLiteral("Missing title or invalid index"));
    // What the local copy derives from, as the client recorded it at its last sync; an old
    // client sends none, and one that cannot be read tells nothing either.
    std::optional<TEntries> based;
    if (TEntries entries; ReadIndex(input.FieldValue(QStringLiteral("basedIndex")), &entries))
        based = std::move(entries);
    const TSyncStore store(context);
    QJsonObject reply{{QStringLiteral("code"), 0}, {QStringLiteral("message"), QStringLiteral("ok")}};
    TEntries latest;
    TSyncDecision decision; // no cloud copy: everything is pushed
    std::optional<TSyncStore::TProject> project = store.ProjectByTitle(me.UserID, title);
    if (project) {
        reply.insert(QStringLiteral("ID"), project->ID);
        const QList<TSyncStore::TVersion> versions = store.Versions(project->ID, ComparedVersions);
        if (!versions.isEmpty()) {
            latest = store.Entries(versions.first().Row);
            decision = DecideSync(index, based, versions, latest,
                                  [&store](const TSyncStore::TVersion &v) { return store.Entries(v.Row); });
            reply.insert(QStringLiteral("latestVersionTime"), versions.first().Time);
            reply.insert(QStringLiteral("latestVersionPageCount"), versions.first().Pages);
            // Which project the cloud holds under this title: the client tells it from
            // another project of the same name by this ID, not by the name.
            reply.insert(QStringLiteral("latestVersionProjectID"),
                         IndexAttributeOf(store, latest, {QStringLiteral("project")}, QStringLiteral("ID")));
        }
    }
    const bool push = decision.Push;
    const bool pull = decision.Pull;
    const QString &basedVersion = decision.BasedVersion;
    if (!push && !pull)
        return JsonReply(reply);
    const QString id = RandomHex(16);
    QSqlQuery q(context.Database());
    q.prepare(QStringLiteral("DELETE FROM sync_sessions WHERE expires < ?"));
    q.addBindValue(Now());
    q.exec();
    q.prepare(QStringLiteral("INSERT INTO sync_sessions (id, user_id, title, index_json, expires) VALUES (?, ?, ?, ?, ?)"));
    q.addBindValue(id);
    q.addBindValue(me.UserID);
    q.addBindValue(title);
    q.addBindValue(IndexText(index));
    q.addBindValue(Now() + SessionSeconds);
    if (id.isEmpty() || !q.exec())
        return JsonReply(500, QStringLiteral("Cannot keep the index"));
    const QHash<QString, QString> cloud = ByName(latest);
    if (push) {
        QStringList added, updated;
        for (const TEntry &e : index) {
            if (!cloud.contains(e.Name))
                added << e.Name;
            else if (cloud.value(e.Name) != e.MD5)
                updated << e.Name;
        }
        reply.insert(QStringLiteral("push"),
                     QJsonObject{{QStringLiteral("id"), id},
                                 {QStringLiteral("basedVersion"), basedVersion},
                                 {QStringLiteral("index"), QJsonObject{{QStringLiteral("added"), NameArray(added)},
                                                                       {QStringLiteral("updated"), NameArray(updated)}}}});
    }
    if (pull) {
        QStringList removed;
        for (const TEntry &e : index)
            if (!cloud.contains(e.Name))
                removed << e.Name;
        reply.insert(QStringLiteral("pull"),
                     QJsonObject{{QStringLiteral("id"), id},
                                 {QStringLiteral("index"), QJsonObject{{QStringLiteral("removed"), NameArray(removed)}}}});
    }
    return JsonReply(reply);
}

QHttpServerResponse SyncPush(const TServiceContext &context, const TAccount &me, const TServiceInput &input)
{
    TSyncRequest request;
    if (std::optional<QHttpServerResponse> refused = ReadSyncRequest(context, me, input, &request))
        return std::move(*refused);
    const QString &title = request.Title;
    const QJsonObject named = request.Diff.value(QStringLiteral("index")).toObject();
    const QStringList names = Names(named.value(QStringLiteral("added"))) + Names(named.value(QStringLiteral("updated")));
    const QHash<QString, QString> index = ByName(request.Session.Index);
    QByteArray patch;
    for (const TFormPart &part : input.Form)
        if (part.Name == QLatin1String("patch") && part.IsFile())
            patch = part.Data;
    QHash<QString, QByteArray> blobs;
    try {
        QBuffer buffer(&patch);
        buffer.open(QIODevice::ReadOnly);
        TZipFileEx zip;
        zip.Open(&buffer, zmRead);
        for (int i = 0; i < zip.FileCount(); ++i) {
            const QString name = zip.GetFileName(i);
            QByteArray data;
            zip.Read(i, data);
            if (blobs.contains(name) || !names.contains(name) || Md5Hex(data) != index.value(name))
                return JsonReply(400, QStringLiteral("The patch does not match the index"));
            blobs.insert(name, data);
        }
        zip.Close();
    } catch (const std::exception &) {
        return JsonReply(400, QStringLiteral("The patch is damaged"));
    }
    for (const QString &name : names)
        if (!blobs.contains(name))
            return JsonReply(400, QStringLiteral("The patch does not match the index"));
    TSyncStore store(context);
    if (!store.HasBlobs(request.Session.Index, blobs))
        return JsonReply(400, QStringLiteral("The patch does not match the index"));

    QSqlDatabase db = context.Database();
    if (!db.transaction())
        return JsonReply(500, QStringLiteral("Cannot store the version"));
    const auto fail = [&db] {
        db.rollback();
        return JsonReply(500, QStringLiteral("Cannot store the version"));
    };
    QSqlQuery q(db);
    for (auto it = blobs.cbegin(); it != blobs.cend(); ++it) {
        q.prepare(QStringLiteral("INSERT OR IGNORE INTO sync_blobs (md5, data) VALUES (?, ?)"));
        q.addBindValue(index.value(it.key()));
        q.addBindValue(it.value());
        if (!q.exec())
            return fail();
    }
    std::optional<TSyncStore::TProject> project = store.ProjectByTitle(me.UserID, title);
    QString projectId = project ? project->ID : RandomHex(16);
    if (!project) {
        q.prepare(QStringLiteral("INSERT INTO sync_projects (id, user_id, title) VALUES (?, ?, ?)"));
        q.addBindValue(projectId);
        q.addBindValue(me.UserID);
        q.addBindValue(title);
        if (projectId.isEmpty() || !q.exec())
            return fail();
    }
    const QList<TSyncStore::TVersion> latest = store.Versions(projectId, 1);
    q.prepare(QStringLiteral("INSERT INTO sync_versions (project_id, number, time, comment, pages) VALUES (?, ?, ?, ?, ?)"));
    q.addBindValue(projectId);
    q.addBindValue(latest.isEmpty() ? 1 : latest.first().Number + 1);
    q.addBindValue(Now());
    q.addBindValue(input.FieldValue(QStringLiteral("message")).left(MaxCommentLength));
    q.addBindValue(PageCount(request.Session.Index));
    if (!q.exec())
        return fail();
    const qint64 row = q.lastInsertId().toLongLong();
    int position = 0;
    if (!q.prepare(QStringLiteral("INSERT INTO sync_version_entries (version_row, position, name, md5) VALUES (?, ?, ?, ?)")))
        return fail();
    for (const TEntry &e : request.Session.Index) {
        q.bindValue(0, row);
        q.bindValue(1, position++);
        q.bindValue(2, e.Name);
        q.bindValue(3, e.MD5);
        if (!q.exec())
            return fail();
    }
    // Every pre-sync of the project answered about the cloud as it was before this version:
    // a push or a pull that followed one would overwrite this version, or bring it without
    // being asked (it asks for a sync again instead).
    q.prepare(QStringLiteral("DELETE FROM sync_sessions WHERE user_id = ? AND title = ?"));
    q.addBindValue(me.UserID);
    q.addBindValue(title);
    if (!q.exec() || !db.commit())
        return fail();
    return JsonReply(0, QStringLiteral("ok"), QJsonObject{{QStringLiteral("ID"), projectId}});
}

namespace {

QHttpServerResponse Pull(const TServiceContext &context, const TAccount &me, const TServiceInput &input,
                         const QString &base)
{
    TSyncRequest request;
    if (std::optional<QHttpServerResponse> refused = ReadSyncRequest(context, me, input, &request))
        return std::move(*refused);
    const QString &title = request.Title;
    const TSyncStore store(context);
    const std::optional<TSyncStore::TProject> project = store.ProjectByTitle(me.UserID, title);
    const QList<TSyncStore::TVersion> latest = project ? store.Versions(project->ID, 1) : QList<TSyncStore::TVersion>();
    if (latest.isEmpty())
        return JsonReply(404, QStringLiteral("The project is not in the cloud."));
    const QHash<QString, QString> index = ByName(request.Session.Index);
    TEntries changed;
    for (const TEntry &e : store.Entries(latest.first().Row))
        if (index.value(e.Name) != e.MD5)
            changed.append(e);
    const QByteArray zip = store.Zip(changed);
    const QString url = zip.isEmpty() ? QString() : store.Offer(zip, base);
    if (url.isEmpty())
        return JsonReply(500, QStringLiteral("Cannot prepare the download"));
    return JsonReply(0, QStringLiteral("ok"), QJsonObject{{QStringLiteral("ID"), project->ID}, {QStringLiteral("URL"), url}});
}

/** What a published project answers: the view code, the share address under
 *  "/prototype/" with the project's share key, the password and the download address. */
QJsonObject PublishedFacts(const TSyncStore::TProject &p, const QString &base, const QString &shareKey,
                           const QString &download = QString())
{
    const QString share = p.Published && !shareKey.isEmpty() ? base + ApiPath("/prototype/") + shareKey : QString();
    return {{QStringLiteral("Key"), p.Published ? p.Key : QString()},
            {QStringLiteral("ShareURL"), share},
            {QStringLiteral("Password"), p.Password},
            {QStringLiteral("URL"), download}};
}

/** The platform value name in the project index of the newest version ("MtMobile"…);
 *  empty when there is none or it cannot be read. */
QString ProjectPlatform(const TSyncStore &store, const QString &projectID)
{
    const QList<TSyncStore::TVersion> latest = store.Versions(projectID, 1);
    if (latest.isEmpty())
        return QString();
    return IndexAttributeOf(store, store.Entries(latest.first().Row),
                            {QStringLiteral("project"), QStringLiteral("params"), QStringLiteral("projectParam")},
                            QStringLiteral("platform"));
}

/** Six capital letters the phone viewer asks for. */
QString NewViewCode()
{
    const QString hex = RandomHex(6);
    if (hex.size() != 12)
        return QString();
    QString code;
    for (int i = 0; i < 12; i += 2)
        code.append(QChar(u'A' + hex.mid(i, 2).toInt(nullptr, 16) % 26));
    return code;
}

bool IsViewCode(const QString &key)
{
    return key.size() == 6 && std::all_of(key.begin(), key.end(), [](QChar c) { return c >= u'A' && c <= u'Z'; });
}

/** The project's share key, made once and kept, so a prototype published again keeps its
 *  address; empty when none is stored and AMake is false, or on failure. */
QString ShareKeyOf(const TServiceContext &context, const QString &projectID, bool make)
{
    QSqlQuery q(context.Database());
    q.prepare(QStringLiteral("SELECT key FROM sync_shares WHERE project_id = ?"));
    q.addBindValue(projectID);
    if (q.exec() && q.next())
        return q.value(0).toString();
    if (!make)
        return QString();
    const QString key = RandomHex(16);
    if (key.isEmpty())
        return QString();
    q.prepare(QStringLiteral("INSERT INTO sync_shares (key, project_id) VALUES (?, ?)"));
    q.addBindValue(key);
    q.addBindValue(projectID);
    return q.exec() ? key : QString();
}

/** A title as one line of plain text: control and line-breaking characters as \uXXXX. */
QString EscapedLine(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F || u == 0x2028 || u == 0x2029 || (u >= 0x202A && u <= 0x202E) ||
            (u >= 0x2066 && u <= 0x2069) || u == 0x5C)
            out += u == 0x5C ? QStringLiteral("\\\\") : QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

} // namespace

QHttpServerResponse SharePage(const QString &heading, const QString &title, const QString &settings)
{
    QString text = heading + QStringLiteral("\n\nProject: %1\n").arg(EscapedLine(title));
    if (!settings.isEmpty())
        text += QStringLiteral("Settings: %1\n").arg(EscapedLine(settings));
    text += QStringLiteral("\nThe local service does not host prototypes; this page only names the project "
                           "that the share address leads to.\n");
    QHttpServerResponse response(QByteArrayLiteral("text/plain; charset=utf-8"), text.toUtf8());
    response.setHeader(QByteArrayLiteral("X-Content-Type-Options"), QByteArrayLiteral("nosniff"));
    return response;
}

namespace {

QHttpServerResponse PreSyncRoute(const TServiceContext &context, const TCaller &caller)
{
    return SyncPreSync(context, caller.Me, caller.Input);
}

QHttpServerResponse PushRoute(const TServiceContext &context, const TCaller &caller)
{
    return SyncPush(context, caller.Me, caller.Input);
}

QHttpServerResponse PullRoute(const TServiceContext &context, const TCaller &caller)
{
    return Pull(context, caller.Me, caller.Input, caller.Base);
}

QHttpServerResponse Exists(const TServiceContext &context, const TCaller &caller)
{
    return JsonReply(0, QStringLiteral("ok"),
                     {{QStringLiteral("exist"),
                       TSyncStore(context).ProjectByTitle(caller.Me.UserID, caller.Input.FieldValue(QStringLiteral("title")))
                           .has_value()}});
}

QHttpServerResponse List(const TServiceContext &context, const TCaller &caller)
{
    const TSyncStore store(context);
    const QString &base = caller.Base;
    QJsonArray projects;
    for (const TSyncStore::TProject &p : store.Projects(caller.Me.UserID)) {
        QJsonObject item = PublishedFacts(p, base, ShareKeyOf(context, p.ID, false));
        item.remove(QStringLiteral("URL"));
        item.insert(QStringLiteral("ID"), p.ID);
        item.insert(QStringLiteral("Title"), p.Title);
        item.insert(QStringLiteral("Published"), p.Published);
        item.insert(QStringLiteral("Version"), QStringLiteral("2.0"));
        item.insert(QStringLiteral("PageVersion"), QStringLiteral("4.1"));
        // The list shows a view code only for the platforms that have one: the newest version says.
        const QString platform = ProjectPlatform(store, p.ID);
        item.insert(QStringLiteral("Platform"), platform.isEmpty() ? QStringLiteral("MtWeb") : platform);
        const QList<TSyncStore::TVersion> latest = store.Versions(p.ID, 1);
        if (!latest.isEmpty())
            item.insert(QStringLiteral("LatestVersionTime"), latest.first().Time);
        projects.append(item);
    }
    return JsonReply(0, QStringLiteral("ok"), {{QStringLiteral("projects"), projects}});
}

QHttpServerResponse Revisions(const TServiceContext &context, const TCaller &caller)
{
    const TSyncStore store(context);
    const std::optional<TSyncStore::TProject> p =
        store.ProjectByTitle(caller.Me.UserID, caller.Input.Value(QStringLiteral("title")));
    if (!p)
        return JsonReply(404, QStringLiteral("The project is not in the cloud."));
    QJsonArray revisions;
    for (const TSyncStore::TVersion &v : store.Versions(p->ID, ComparedVersions)) {
        const QString url = store.OfferVersion(p->ID, v, caller.Base);
        revisions.append(QJsonObject{
            {QStringLiteral("AddTime"),
             QDateTime::fromSecsSinceEpoch(v.Time, Qt::UTC).toString(QStringLiteral("yyyy-MM-ddThh:mm:ss.zzzZ"))},
            {QStringLiteral("Message"), v.Comment},
            {QStringLiteral("URL"), url}});
    }
    return JsonReply(0, QStringLiteral("ok"), {{QStringLiteral("revisions"), revisions}});
}

/** The caller's project the request's "ID" names; the rest of the routes act on it. */
std::optional<TSyncStore::TProject> NamedProject(const TServiceContext &context, const TCaller &caller)
{
    return TSyncStore(context).ProjectByID(caller.Me.UserID, caller.Input.Value(QStringLiteral("ID")));
}

QHttpServerResponse NotInTheCloud()
{
    return JsonReply(404, QStringLiteral("The project is not in the cloud."));
}

QHttpServerResponse DownloadProject(const TServiceContext &context, const TCaller &caller)
{
    const std::optional<TSyncStore::TProject> p = NamedProject(context, caller);
    if (!p)
        return NotInTheCloud();
    const TSyncStore store(context);
    const QList<TSyncStore::TVersion> latest = store.Versions(p->ID, 1);
    const QString url = latest.isEmpty() ? QString() : store.OfferVersion(p->ID, latest.first(), caller.Base);
    if (url.isEmpty())
        return JsonReply(500, QStringLiteral("Cannot prepare the download"));
    return JsonReply(0, QStringLiteral("ok"), {{QStringLiteral("URL"), url}});
}

QHttpServerResponse DeleteProject(const TServiceContext &context, const TCaller &caller)
{
    const std::optional<TSyncStore::TProject> p = NamedProject(context, caller);
    if (!p)
        return NotInTheCloud();
    const bool ok = Run(context,
                        QStringLiteral("DELETE FROM sync_version_entries WHERE version_row IN "
                                       "(SELECT rowid FROM sync_versions WHERE project_id = ?)"),
                        {p->ID}) &&
                    Run(context, QStringLiteral("DELETE FROM sync_versions WHERE project_id = ?"), {p->ID}) &&
                    Run(context, QStringLiteral("DELETE FROM sync_projects WHERE id = ?"), {p->ID});
    return ok ? JsonReply(0, QStringLiteral("ok")) : JsonReply(500, QStringLiteral("Cannot delete the project"));
}

QHttpServerResponse Publish(const TServiceContext &context, const TCaller &caller)
{
    const std::optional<TSyncStore::TProject> p = NamedProject(context, caller);
    if (!p)
        return NotInTheCloud();
    const TSyncStore store(context);
    const QString &base = caller.Base;
    TSyncStore::TProject published = *p;
    published.Published = true;
    // Only the phone viewer asks for a view code: phone and tablet projects get one.
    const QString platform = ProjectPlatform(store, p->ID);
    const bool phone = platform == QLatin1String("MtMobile") || platform == QLatin1String("MtPad");
    if (!phone)
        published.Key.clear();
    else if (!IsViewCode(published.Key))
        published.Key = NewViewCode();
    const QString shareKey = ShareKeyOf(context, p->ID, true);
    if ((phone && published.Key.isEmpty()) || shareKey.isEmpty() ||
        !Run(context, QStringLiteral("UPDATE sync_projects SET published = 1, view_key = COALESCE(?, '') WHERE id = ?"),
             {published.Key, p->ID}))
        return JsonReply(500, QStringLiteral("Cannot publish the project"));
    const QList<TSyncStore::TVersion> latest = store.Versions(p->ID, 1);
    const QByteArray zip = latest.isEmpty() ? QByteArray() : store.Zip(store.Entries(latest.first().Row));
    const QString download = zip.isEmpty() ? QString() : store.Offer(zip, base);
    return JsonReply(0, QStringLiteral("ok"), PublishedFacts(published, base, shareKey, download));
}

QHttpServerResponse Unpublish(const TServiceContext &context, const TCaller &caller)
{
    const std::optional<TSyncStore::TProject> p = NamedProject(context, caller);
    if (!p)
        return NotInTheCloud();
    return Run(context, QStringLiteral("UPDATE sync_projects SET published = 0 WHERE id = ?"), {p->ID})
               ? JsonReply(0, QStringLiteral("ok"))
               : JsonReply(500, QStringLiteral("Cannot unpublish the project"));
}

QHttpServerResponse Config(const TServiceContext &context, const TCaller &caller)
{
    const std::optional<TSyncStore::TProject> p = NamedProject(context, caller);
    if (!p)
        return NotInTheCloud();
    const QJsonDocument config = QJsonDocument::fromJson(caller.Input.FieldValue(QStringLiteral("config")).toUtf8());
    if (!config.isObject())
        return JsonReply(400, QStringLiteral("Invalid settings"));
    return Run(context, QStringLiteral("UPDATE sync_projects SET config = ? WHERE id = ?"),
               {QString::fromUtf8(config.toJson(QJsonDocument::Compact)), p->ID})
               ? JsonReply(0, QStringLiteral("ok"))
               : JsonReply(500, QStringLiteral("Cannot store the settings"));
}

QHttpServerResponse SetPassword(const TServiceContext &context, const TCaller &caller)
{
    const std::optional<TSyncStore::TProject> p = NamedProject(context, caller);
    if (!p)
        return NotInTheCloud();
    const QString password = caller.Input.FieldValue(QStringLiteral("password"));
    if (password.size() > MaxSharePasswordLength ||
        std::any_of(password.begin(), password.end(), [](QChar c) { return c.isSpace(); }))
        return JsonReply(400, QStringLiteral("The password cannot contain spaces."));
    return Run(context, QStringLiteral("UPDATE sync_projects SET password = ? WHERE id = ?"), {password, p->ID})
               ? JsonReply(0, QStringLiteral("ok"))
               : JsonReply(500, QStringLiteral("Cannot store the password"));
}

bool IsImage(const QByteArray &data)
{
    return data.startsWith(QByteArrayLiteral("\x89PNG\r\n\x1a\n")) || data.startsWith(QByteArrayLiteral("\xff\xd8\xff"));
}

// A capability address needs no token: knowing its 128 random bits is the permission.
QHttpServerResponse SyncFile(const TServiceContext &context, const TCaller &caller)
{
    const QString key = caller.Args.at(0);
    QSqlQuery q(context.Database());
    q.prepare(QStringLiteral("SELECT data FROM sync_files WHERE key = ? AND expires >= ?"));
    q.addBindValue(key);
    q.addBindValue(Now());
    if (!q.exec() || !q.next())
        return QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound);
    return QHttpServerResponse(QByteArrayLiteral("application/zip"), q.value(0).toByteArray());
}

// A share address is meant to be passed on: public and read-only. This service hosts
// no prototypes, so the page only names the project the address leads to.
QHttpServerResponse Prototype(const TServiceContext &context, const TCaller &caller)
{
    const QString key = caller.Args.at(0);
    QSqlQuery q(context.Database());
    q.prepare(QStringLiteral("SELECT p.title, p.config FROM sync_shares s JOIN sync_projects p "
                             "ON p.id = s.project_id WHERE s.key = ? AND p.published = 1"));
    q.addBindValue(key);
    if (!q.exec() || !q.next())
        return QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound);
    return SharePage(QStringLiteral("Published prototype"), q.value(0).toString(), q.value(1).toString());
}

QHttpServerResponse UploadImage(const TServiceContext &context, const TCaller &caller)
{
    for (const TFormPart &part : caller.Input.Form)
        if (part.Name == QLatin1String("file") && part.IsFile()) {
            if (part.Data.size() > MaxImageBytes || !IsImage(part.Data))
                return JsonReply(400, QStringLiteral("Only PNG or JPEG pictures up to 2 MB"));
            const QString url = TSyncStore(context).Offer(part.Data, caller.Base);
            if (url.isEmpty())
                return JsonReply(500, QStringLiteral("Cannot store the picture"));
            return JsonReply(0, QStringLiteral("ok"), {{QStringLiteral("URL"), url}});
        }
    return JsonReply(400, QStringLiteral("Missing picture"));
}

/** A capability address needs no token: knowing its 128 random bits is the permission. A
 *  share address is meant to be passed on: public and read-only. The routes that only
 *  name a project take either method, as they always have. */
QList<TRoute> SyncRoutes()
{
    using enum TMethod;
    using enum TWho;
    return {
        {.Path = "/sync/file/<arg>", .Method = Get, .Who = Anyone, .Handler = SyncFile},
        {.Path = "/prototype/<arg>", .Method = Get, .Who = Anyone, .Handler = Prototype},
        {.Path = "/sync/preSync", .Method = Post, .MaxBody = MaxSyncUploadBytes, .Handler = PreSyncRoute},
        {.Path = "/sync/push", .Method = Post, .MaxBody = MaxSyncUploadBytes, .Handler = PushRoute},
        {.Path = "/sync/pull", .Method = Post, .Handler = PullRoute},
        {.Path = "/sync/exists", .Method = Post, .Handler = Exists},
        {.Path = "/sync/list", .Method = GetOrPost, .Handler = List},
        {.Path = "/sync/revisions", .Method = GetOrPost, .Handler = Revisions},
        {.Path = "/sync/download", .Method = GetOrPost, .Handler = DownloadProject},
        {.Path = "/sync/delete", .Method = GetOrPost, .Handler = DeleteProject},
        {.Path = "/sync/publish", .Method = GetOrPost, .Handler = Publish},
        {.Path = "/sync/unpublish", .Method = GetOrPost, .Handler = Unpublish},
        {.Path = "/sync/config", .Method = Post, .Handler = Config},
        {.Path = "/sync/setpassword", .Method = Post, .Handler = SetPassword},
        {.Path = "/upload/image", .Method = Post, .MaxBody = MaxImageBytes + FormSlack, .Handler = UploadImage},
    };
}

} // namespace

bool CreateSyncTables(const TServiceContext &context)
{
    return CreateTables(
        context,
        {QStringLiteral("CREATE TABLE IF NOT EXISTS sync_projects (id TEXT PRIMARY KEY, user_id INTEGER NOT NULL, "
                        "title TEXT NOT NULL, published INTEGER NOT NULL DEFAULT 0, view_key TEXT NOT NULL DEFAULT '', "
                        "password TEXT NOT NULL DEFAULT '', config TEXT NOT NULL DEFAULT '', UNIQUE (user_id, title))"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS sync_versions (project_id TEXT NOT NULL, number INTEGER NOT NULL, "
                        "time INTEGER NOT NULL, comment TEXT NOT NULL, pages INTEGER NOT NULL)"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS sync_version_entries (version_row INTEGER NOT NULL, "
                        "position INTEGER NOT NULL, name TEXT NOT NULL, md5 TEXT NOT NULL)"),
         QStringLiteral("CREATE INDEX IF NOT EXISTS sync_version_entries_row ON sync_version_entries (version_row)"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS sync_blobs (md5 TEXT PRIMARY KEY, data BLOB NOT NULL)"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS sync_sessions (id TEXT PRIMARY KEY, user_id INTEGER NOT NULL, "
                        "title TEXT NOT NULL, index_json TEXT NOT NULL, expires INTEGER NOT NULL)"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS sync_files (key TEXT PRIMARY KEY, data BLOB NOT NULL, "
                        "expires INTEGER NOT NULL)"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS sync_shares (key TEXT PRIMARY KEY, project_id TEXT NOT NULL UNIQUE)")});
}

void RegisterSyncHandlers(QHttpServer &server, TServiceContext &context)
{
    CreateSyncTables(context);
    AddRoutes(server, context, TFamily(), SyncRoutes());
}
