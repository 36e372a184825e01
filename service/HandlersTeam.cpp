// The team-project families ("/coproject", "/coprojectsync", "/coprojectlock"), the
// caller's contacts and review notices: team projects with their members (by account),
// revisions, publishing and share settings, page locks, and downloads through
// short-lived capability addresses. Every route takes the account from "Token";
// membership and ownership come from the tables, never from the request's fields.
#include "HandlersSync.h"
#include "HandlersTeamSync.h"
#include "ServiceCore.h"

#include <QDateTime>
#include <QHttpServer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QUrl>
#include <QUrlQuery>

#include <optional>

namespace {

// Lifetime in seconds of a download address. Capability adds it to the current time when the
// address is made, so a change here does not touch the addresses already stored.
constexpr qint64 CapabilitySeconds = 600;
// Contributors repeats this value as a literal in its ORDER BY, and databases hold it in the role
// column, so it cannot be changed here alone.
const QString OwnerRole = QStringLiteral("owner");
const QString MemberRole = QStringLiteral("member");

/** Text for a NOT NULL column: a value that was never given is stored empty. */
QString Text(const QString &AValue)
{
    // Qt binds a null QString as SQL NULL, which a NOT NULL column refuses, failing the whole
    // statement. An empty string that is not null passes.
    return AValue.isNull() ? QStringLiteral("") : AValue;
}

// The current time in UTC as ISO text with milliseconds. The fixed width and the single time zone
// make text order equal to time order, which ProjectList needs when it sorts by "updated" in SQL.
QString NowText()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}

// The reply for a database or random-number failure, with code 500. The text is read as Latin-1,
// so messages passed here must stay within that character set.
QHttpServerResponse Failed(const char *what)
{
    return JsonReply(500, QString::fromLatin1(what));
}

/** The role of the account in the project; none when he is not a member. */
std::optional<QString> RoleOf(const TServiceContext &context, const QString &projectId, qint64 userId)
{
    // Membership is one row per project and account, so the first row is the whole answer. A
    // failed query also gives none: a database error reads as "not a member" and never as a role.
    QSqlQuery select(context.Database());
    select.prepare(QStringLiteral("SELECT role FROM team_project_members WHERE project_id = ? AND user_id = ?"));
    select.addBindValue(projectId);
    select.addBindValue(userId);
    if (!select.exec() || !select.next())
        return std::nullopt;
    return select.value(0).toString();
}

/** A team project's members and its owner by their role. */
TStanding StandingOf(const TServiceContext &context, const QString &projectId, qint64 userId)
{
    // Only the membership row counts here, not owner_id of team_projects. A project stored without
    // a member row for its owner would treat him as a stranger.
    const std::optional<QString> role = RoleOf(context, projectId, userId);
    if (!role)
        return TStanding::Stranger;
    // Any role text other than "owner" gives the standing of a plain member, including a role that
    // SeedTeamMember stored as sent.
    return *role == OwnerRole ? TStanding::Owner : TStanding::Member;
}

/** A reply a test has set for the project instead of the real one (to try the client
 *  on damaged replies); none for every project nobody set one for. */
std::optional<QHttpServerResponse> SetReply(const TServiceContext &context, const QString &projectId)
{
    // The rows come from SeedTeamReply. Handlers that support this ask here before they read or
    // change their own tables, so a set reply also means that no lock is taken or freed by the
    // call.
    QSqlQuery select(context.Database());
    select.prepare(QStringLiteral("SELECT body FROM team_set_replies WHERE project_id = ?"));
    select.addBindValue(projectId);
    if (!select.exec() || !select.next())
        return std::nullopt;
    // The stored bytes go out unchanged and are not parsed, so the body may be broken JSON
    // although the content type says JSON.
    return QHttpServerResponse(QByteArrayLiteral("application/json; charset=utf-8"), select.value(0).toByteArray());
}

/** Page IDs joined by "," without blanks; false for anything else (or too many). */
bool ReadPageIds(const QString &text, QStringList *ids)
{
    // Splitting an empty text gives a list with one empty entry, not an empty list, hence the
    // separate test for empty text below. The limit counts entries before duplicates are removed.
    const QStringList list = text.split(QLatin1Char(','));
    if (text.isEmpty() || list.size() > MaxPageIdsPerRequest)
        return false;
    for (const QString &id : list)
        if (!IsPlainId(id))
            return false;
    *ids = list;
    // "a,b,a" becomes a, b in the order of first appearance, so each page is handled once by the
    // caller. On a false return *ids has not been touched.
    ids->removeDuplicates();
    return true;
}

/** Takes (ATake) or frees the locks of the posted pages for the calling member. Taking is
 *  all or nothing: one page another member holds refuses the request. A member frees
 *  only his own locks; pages held by others are left alone. */
QHttpServerResponse ChangeLocks(const TServiceContext &context, const TCaller &caller, bool ATake)
{
    // Lock and FreeLock share this body and differ in the statement prepared and in the check for
    // another holder. The page IDs are read before a set reply is looked up, so a malformed
    // request gets its 400 even for a project with a set reply.
    const QString &id = caller.SubjectID;
    const TAccount &me = caller.Me;
    QStringList pages;
    if (!ReadPageIds(caller.Input.FieldValue(QStringLiteral("pageIDs")), &pages))
        return JsonReply(400, QStringLiteral("Missing project ID or invalid page IDs"));
    if (auto reply = SetReply(context, id))
        return std::move(*reply);
    const QString failure = ATake ? QStringLiteral("Cannot store the locks") : QStringLiteral("Cannot free the locks");
    QSqlDatabase db = context.Database();
    // The transaction is what makes taking all or nothing. With pages "p1,p2" where another member
    // holds p2, the first round has already written the row for p1, and the rollback in the second
    // round removes it again.
    if (!db.transaction())
        return JsonReply(500, failure);
    // Both statements are prepared once and run for each page. After an exec, addBindValue starts
    // again at the first placeholder, so every round has to bind the full set of values in order.
    QSqlQuery holder(db);
    holder.prepare(QStringLiteral("SELECT user_id, name FROM team_locks WHERE project_id = ? AND page_id = ?"));
    QSqlQuery change(db);
    if (ATake)
        change.prepare(QStringLiteral("INSERT OR REPLACE INTO team_locks (project_id, page_id, user_id, name, email, "
                                      "lock_time) VALUES (?, ?, ?, ?, ?, ?)"));
    else
        change.prepare(QStringLiteral("DELETE FROM team_locks WHERE project_id = ? AND page_id = ? AND user_id = ?"));
    // Read once before the loop, so all pages locked by one request carry the same lock time.
    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    for (const QString &page : pages) {
        if (ATake) {
            holder.addBindValue(id);
            holder.addBindValue(page);
            if (!holder.exec()) {
                db.rollback();
                return JsonReply(500, failure);
            }
            // A page the caller already holds is no conflict. It falls through to INSERT OR
            // REPLACE, which renews the lock time and the stored name and e-mail.
            if (holder.next() && holder.value(0).toLongLong() != me.UserID) {
                // The name is copied out before the rollback, because the reply needs it after the
                // transaction that the query ran in has ended.
                const QString name = holder.value(1).toString();
                db.rollback();
                // The holder's name as a field of its own, for the client's sentence in the
                // user's language; the English text stays for older clients.
                return JsonReply(409, QStringLiteral("The page is being edited by %1.").arg(name),
                                 QJsonObject{{QStringLiteral("name"), name}});
            }
        }
        // These three values fit both statements: they are the first three columns of the INSERT
        // and the three conditions of the DELETE. The remaining columns are bound only when
        // taking. Keep the placeholder order of both statements in step with this.
        change.addBindValue(id);
        change.addBindValue(page);
        change.addBindValue(me.UserID);
        if (ATake) {
            change.addBindValue(Text(me.Name));
            change.addBindValue(Text(me.Email));
            change.addBindValue(now);
        }
        // A DELETE that matches no row counts as success, so freeing a page that is not locked, or
        // that another member holds, still ends in "ok".
        if (!change.exec()) {
            db.rollback();
            return JsonReply(500, failure);
        }
    }
    if (!db.commit())
        return JsonReply(500, failure);
    return JsonReply(0, QStringLiteral("ok"));
}

/** A download address for a revision of the project, valid for ten minutes. */
QString Capability(const TServiceContext &context, const QString &base, const QString &projectId, qint64 number)
{
    // An empty result stands for failure throughout: no random bits, or an insert refused, for
    // instance by the primary key on cap. Download and Revisions test for it and answer with an
    // error instead of a broken address.
    const QString cap = RandomHex(16);
    if (cap.isEmpty())
        return QString();
    QSqlQuery insert(context.Database());
    insert.prepare(QStringLiteral("INSERT INTO team_downloads (cap, project_id, number, expires) VALUES (?, ?, ?, ?)"));
    insert.addBindValue(cap);
    insert.addBindValue(projectId);
    insert.addBindValue(number);
    // The second in "expires" still counts as valid. An address made at second 1000 gets 1600:
    // RevisionFile serves it up to and including 1600, and DropExpiredCapabilities removes it from
    // 1601 on. The two comparisons have to stay complementary.
    insert.addBindValue(QDateTime::currentSecsSinceEpoch() + CapabilitySeconds);
    if (!insert.exec())
        return QString();
    // ApiPath is needed because the file route lies under the API prefix, unlike "/share/", which
    // is appended to the base directly.
    return base + ApiPath("/coprojectsync/file/") + cap;
}

// Housekeeping that keeps team_downloads from growing, run before new addresses are handed out.
// The result is ignored on purpose of correctness: RevisionFile checks the expiry itself, so a
// leftover row opens nothing.
void DropExpiredCapabilities(const TServiceContext &context)
{
    QSqlQuery drop(context.Database());
    drop.prepare(QStringLiteral("DELETE FROM team_downloads WHERE expires < ?"));
    drop.addBindValue(QDateTime::currentSecsSinceEpoch());
    drop.exec();
}

/** The members or contacts of a select of (id, email, name[, role]) as the client reads them. */
QJsonArray MemberArray(QSqlQuery &select, bool withRole)
{
    // Columns are read by position, so a select passed in must keep the order id, email, name, and
    // needs role as its fourth column when withRole is set. The query must be executed already and
    // not yet stepped, or its first row is lost.
    QJsonArray list;
    while (select.next()) {
        QJsonObject o{{QStringLiteral("id"), select.value(0).toLongLong()},
                      {QStringLiteral("email"), select.value(1).toString()},
                      {QStringLiteral("name"), select.value(2).toString()}};
        if (withRole)
            o.insert(QStringLiteral("role"), select.value(3).toString());
        list.append(o);
    }
    return list;
}

// What a lookup by e-mail gives back: the account's ID, which the member tables refer to, and the
// address as the users table stores it.
struct TUserRef {
    qint64 ID = 0;
    QString Email;
};

/** The account of an e-mail address exactly as given (no trimming; case does not matter). */
std::optional<TUserRef> AccountByEmail(const TServiceContext &context, const QString &email)
{
    // An address that is empty or too long is answered without a query. A failed query also gives
    // none, so callers report an unknown account in that case.
    if (email.isEmpty() || email.size() > MaxEmailLength)
        return std::nullopt;
    QSqlQuery select(context.Database());
    select.prepare(QStringLiteral("SELECT id, email FROM users WHERE email = ?"));
    select.addBindValue(email);
    if (!select.exec() || !select.next())
        return std::nullopt;
    return TUserRef{select.value(0).toLongLong(), select.value(1).toString()};
}

bool IsEmailShaped(const QString &email)
{
    static const QRegularExpression pattern(QStringLiteral("^[^@\\s,]+@[^@\\s,]+\\.[^@\\s,]+$"));
    return email.size() <= MaxEmailLength && pattern.match(email).hasMatch();
}

/** The project's row as the project list gives it; the caller adds a published one's address. */
QJsonObject ProjectObject(const QSqlQuery &row, qint64 me)
{
    // Columns are read by position from the select in ProjectList: id, title, platform, published,
    // share_key, password, updated, version, page_version, owner_id. A column added or moved there
    // has to be followed here. "Key" is blank unless the project is published, "Version" goes out
    // as text, and "IsMine" compares owner_id with the caller instead of using his role.
    return QJsonObject{{QStringLiteral("ID"), row.value(0).toString()},
                       {QStringLiteral("Title"), row.value(1).toString()},
                       {QStringLiteral("Platform"), row.value(2).toString()},
                       {QStringLiteral("Published"), row.value(3).toInt() != 0},
                       {QStringLiteral("Key"), row.value(3).toInt() != 0 ? row.value(4).toString() : QString()},
                       {QStringLiteral("Password"), row.value(5).toString()},
                       {QStringLiteral("ShareURL"), QString()},
                       {QStringLiteral("UpdateTime"), row.value(6).toString()},
                       {QStringLiteral("Version"), QString::number(row.value(7).toLongLong())},
                       {QStringLiteral("PageVersion"), row.value(8).toString()},
                       {QStringLiteral("IsMine"), row.value(9).toLongLong() == me}};
}

/** Removes every trace of a project. */
bool DeleteProject(const TServiceContext &context, const QString &id)
{
    // One transaction covers all tables, so a failure half way leaves the project whole. This
    // holds only as long as Run works on the same connection as db.
    QSqlDatabase db = context.Database();
    if (!db.transaction())
        return false;
    // A new table with rows per project belongs in this list too; otherwise its rows outlive the
    // project and would be picked up by a later project with the same ID. Contacts are kept by
    // account, not by project, and stay.
    for (const char *table : {"team_projects", "team_project_members", "team_project_revisions", "team_downloads",
                              "team_locks", "team_versions", "team_set_replies"}) {
        // The table names are the fixed list above, never input.
        const QString column = QLatin1String(table) == QLatin1String("team_projects") ? QStringLiteral("id")
                                                                                       : QStringLiteral("project_id");
        if (!Run(context, QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(QLatin1String(table), column), {id})) {
            db.rollback();
            return false;
        }
    }
    return db.commit();
}


/** One revision of a seeded project: {"Author", "AddTime", "Message", "Content"}, or
 *  "ContentBase64" for a container (a real project file is no text). */
bool SeedRevisions(const TServiceContext &context, const QString &id, const QJsonArray &revisions)
{
    // Revisions are numbered from 1 in array order, so the array has to be oldest first. Three
    // entries get 1, 2 and 3, and the project's version becomes 3; an empty array leaves it at 0.
    qint64 number = 0;
    for (const QJsonValue &v : revisions) {
        const QJsonObject r = v.toObject();
        const QJsonValue encoded = r.value(QStringLiteral("ContentBase64"));
        QByteArray container = r.value(QStringLiteral("Content")).toString().toUtf8();
        // "ContentBase64" wins over "Content" when both are present. Decoding stops at the first
        // invalid character and fails the seed, rather than storing a container that was silently
        // cut or altered. SeedTeamProject then rolls everything back.
        if (encoded.isString()) {
            const auto decoded = QByteArray::fromBase64Encoding(encoded.toString().toLatin1(),
                                                                QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded)
                return false;
            container = *decoded;
        }
        if (!Run(context,
                 QStringLiteral("INSERT INTO team_project_revisions (project_id, number, author, time, message, "
                                "container) VALUES (?, ?, ?, ?, ?, ?)"),
                 {id, ++number, Text(r.value(QStringLiteral("Author")).toString()),
                  Text(r.value(QStringLiteral("AddTime")).toString()), Text(r.value(QStringLiteral("Message")).toString()),
                  container}))
            return false;
    }
    // Sets version in team_projects, the number ProjectList reports. HasNewerVersion reads a
    // different table, team_versions, which is not touched here.
    return Run(context, QStringLiteral("UPDATE team_projects SET version = ? WHERE id = ?"), {number, id});
}

// Tells whether the version in team_versions is above the one the client names. With 7 stored, a
// client at 5 gets true and a client at 7 gets false.
QHttpServerResponse HasNewerVersion(const TServiceContext &context, const TCaller &caller)
{
    bool ok = false;
    // A missing or non-numeric value makes toLongLong clear ok, so it is refused instead of being
    // taken as version 0.
    const qint64 local = caller.Input.Value(QStringLiteral("version")).toLongLong(&ok);
    if (!ok || local < 0)
        return JsonReply(400, QStringLiteral("Missing project ID or version"));
    if (auto reply = SetReply(context, caller.SubjectID))
        return std::move(*reply);
    QSqlQuery select(context.Database());
    select.prepare(QStringLiteral("SELECT version FROM team_versions WHERE project_id = ?"));
    if (!Exec(select, {caller.SubjectID}))
        return Failed("Cannot read the project's version");
    // A project without a row in team_versions counts as version 0. As negative local versions
    // were refused above, the answer is then false for every client.
    const qint64 newest = select.next() ? select.value(0).toLongLong() : 0;
    return JsonReply(0, QStringLiteral("ok"),
                     QJsonObject{{QStringLiteral("payload"), QJsonObject{{QStringLiteral("hasNewerVersion"), newest > local}}}});
}

// The lock list lies at the top level of the reply ("locks"), not in a payload.
QHttpServerResponse GetLocks(const TServiceContext &context, const TCaller &caller)
{
    if (auto reply = SetReply(context, caller.SubjectID))
        return std::move(*reply);
    // Ordered by rowid, locks appear in the order they were taken. INSERT OR REPLACE writes a new
    // row, so a renewed lock moves to the end.
    QSqlQuery select(context.Database());
    select.prepare(QStringLiteral("SELECT page_id, user_id, name, email, lock_time FROM team_locks "
                                  "WHERE project_id = ? ORDER BY rowid"));
    if (!Exec(select, {caller.SubjectID}))
        return Failed("Cannot read the locks");
    QJsonArray locks;
    while (select.next())
        locks.append(QJsonObject{{QStringLiteral("pageID"), select.value(0).toString()},
                                 {QStringLiteral("userID"), select.value(1).toLongLong()},
                                 {QStringLiteral("name"), select.value(2).toString()},
                                 {QStringLiteral("email"), select.value(3).toString()},
                                 {QStringLiteral("lockTime"), select.value(4).toString()}});
    return JsonReply(0, QStringLiteral("ok"), QJsonObject{{QStringLiteral("locks"), locks}});
}

// Takes the posted pages for the caller, or answers 409 with the holder's name when another member
// has one of them.
QHttpServerResponse Lock(const TServiceContext &context, const TCaller &caller)
{
    return ChangeLocks(context, caller, true);
}

// Frees those of the posted pages that the caller holds. The reply is the same when he holds none
// of them.
QHttpServerResponse FreeLock(const TServiceContext &context, const TCaller &caller)
{
    return ChangeLocks(context, caller, false);
}

// Only the caller's own locks in that project go.
QHttpServerResponse FreeAll(const TServiceContext &context, const TCaller &caller)
{
    if (auto reply = SetReply(context, caller.SubjectID))
        return std::move(*reply);
    // The project condition matters as much as the user condition: without it the caller's locks
    // in his other projects would go too. Having no locks at all is no error.
    if (!Run(context, QStringLiteral("DELETE FROM team_locks WHERE project_id = ? AND user_id = ?"),
             {caller.SubjectID, caller.Me.UserID}))
        return Failed("Cannot free the locks");
    return JsonReply(0, QStringLiteral("ok"));
}

// Lists the projects the caller is a member of, most recently updated first. Projects with the
// same update time come newest row first, which keeps the order stable between calls.
QHttpServerResponse ProjectList(const TServiceContext &context, const TCaller &caller)
{
    QSqlQuery select(context.Database());
    select.setForwardOnly(true);
    // The join on the member table decides what is visible, so an owner sees his project through
    // his own member row. ProjectObject reads these columns by position.
    select.prepare(QStringLiteral("SELECT p.id, p.title, p.platform, p.published, p.share_key, p.password, "
                                  "p.updated, p.version, p.page_version, p.owner_id FROM team_projects p "
                                  "JOIN team_project_members m ON m.project_id = p.id WHERE m.user_id = ? "
                                  "ORDER BY p.updated DESC, p.rowid DESC"));
    if (!Exec(select, {caller.Me.UserID}))
        return Failed("Cannot read the projects");
    const QString shareBase = caller.Base + QStringLiteral("/share/");
    QJsonArray list;
    while (select.next()) {
        QJsonObject o = ProjectObject(select, caller.Me.UserID);
        // ProjectObject leaves "ShareURL" blank, and only a published project gets it filled. The
        // form must stay equal to the one Publish returns and to the "/share/<arg>" route.
        if (o.value(QStringLiteral("Published")).toBool())
            o.insert(QStringLiteral("ShareURL"), shareBase + select.value(4).toString());
        list.append(o);
    }
    return JsonReply(0, QStringLiteral("ok"), QJsonObject{{QStringLiteral("payload"), list}});
}

// The newest revision's container through a capability address.
QHttpServerResponse Download(const TServiceContext &context, const TCaller &caller)
{
    QSqlQuery select(context.Database());
    select.prepare(QStringLiteral("SELECT MAX(number) FROM team_project_revisions WHERE project_id = ?"));
    // MAX over no rows still returns one row, holding NULL. The isNull test is therefore what
    // detects a project without revisions; next() alone would succeed and lead to an address for
    // revision 0.
    if (!Exec(select, {caller.SubjectID}) || !select.next() || select.value(0).isNull())
        return JsonReply(404, QStringLiteral("The project has no revision yet."));
    DropExpiredCapabilities(context);
    // The address is tied to this revision number. A revision stored later does not change what an
    // address already handed out delivers.
    const QString url = Capability(context, caller.Base, caller.SubjectID, select.value(0).toLongLong());
    if (url.isEmpty())
        return Failed("Cannot offer the download");
    return JsonReply(0, QStringLiteral("ok"), QJsonObject{{QStringLiteral("payload"), url}});
}

// Newest first; each with its own download address.
QHttpServerResponse Revisions(const TServiceContext &context, const TCaller &caller)
{
    QSqlQuery select(context.Database());
    select.prepare(QStringLiteral("SELECT number, author, time, message FROM team_project_revisions "
                                  "WHERE project_id = ? ORDER BY number DESC LIMIT ?"));
    // The limit bounds more than the reply: one row is inserted into team_downloads for each
    // revision listed, on every call.
    if (!Exec(select, {caller.SubjectID, MaxListedRevisions}))
        return Failed("Cannot read the revisions");
    DropExpiredCapabilities(context);
    // All addresses of the list are inserted in one transaction instead of one commit per row.
    // When one cannot be made, the rollback also takes back those made before it, which nobody has
    // received. Expired rows are dropped before the transaction begins, so a rollback does not
    // bring them back.
    QSqlDatabase db = context.Database();
    db.transaction();
    QJsonArray list;
    while (select.next()) {
        const QString url = Capability(context, caller.Base, caller.SubjectID, select.value(0).toLongLong());
        if (url.isEmpty()) {
            db.rollback();
            return Failed("Cannot offer the download");
        }
        list.append(QJsonObject{{QStringLiteral("AddTime"), select.value(2).toString()},
                                {QStringLiteral("URL"), url},
                                {QStringLiteral("Author"), select.value(1).toString()},
                                {QStringLiteral("Message"), select.value(3).toString()},
                                {QStringLiteral("Number"), select.value(0).toLongLong()}});
    }
    db.commit();
    return JsonReply(0, QStringLiteral("ok"), QJsonObject{{QStringLiteral("payload"), list}});
}

// Serves the container a capability address stands for. Nothing is used up by a download: the same
// address works again until it expires or its project is deleted.
QHttpServerResponse RevisionFile(const TServiceContext &context, const TCaller &caller)
{
    const QString cap = caller.Args.at(0);
    QSqlQuery select(context.Database());
    // The capability's own row supplies project and revision number, so the request cannot choose
    // them. An unknown address, an expired one and one whose revision is gone all give the same
    // 404.
    select.prepare(QStringLiteral("SELECT r.container FROM team_downloads d JOIN team_project_revisions r "
                                  "ON r.project_id = d.project_id AND r.number = d.number "
                                  "WHERE d.cap = ? AND d.expires >= ?"));
    if (!Exec(select, {cap, QDateTime::currentSecsSinceEpoch()}) || !select.next())
        return QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound);
    return QHttpServerResponse(QByteArrayLiteral("application/octet-stream"), select.value(0).toByteArray());
}

// The owner first, then the others in the order they joined.
QHttpServerResponse Contributors(const TServiceContext &context, const TCaller &caller)
{
    QSqlQuery select(context.Database());
    // The comparison m.role <> 'owner' is 0 for the owner and 1 for the others, so ascending order
    // puts him first. Within the others rowid follows the order of insertion. The inner join
    // leaves out a member whose account no longer exists.
    select.prepare(QStringLiteral("SELECT u.id, u.email, u.name, m.role FROM team_project_members m "
                                  "JOIN users u ON u.id = m.user_id WHERE m.project_id = ? "
                                  "ORDER BY m.role <> 'owner', m.rowid"));
    if (!Exec(select, {caller.SubjectID}))
        return Failed("Cannot read the members");
    return JsonReply(0, QStringLiteral("ok"), QJsonObject{{QStringLiteral("payload"), MemberArray(select, true)}});
}

// Adds an existing account as a plain member and puts it into the caller's contacts. Both happen
// in one transaction, so neither is stored without the other.
QHttpServerResponse AddContributor(const TServiceContext &context, const TCaller &caller)
{
    const std::optional<TUserRef> user = AccountByEmail(context, caller.Input.FieldValue(QStringLiteral("email")));
    if (!user)
        return JsonReply(404, QStringLiteral("No account uses this e-mail address."));
    // Also catches an owner who adds himself, as he has a member row. Should two requests pass
    // this check together, the primary key on project and account refuses the second insert, which
    // ends as a storage error and not as a double member.
    if (RoleOf(context, caller.SubjectID, user->ID))
        return JsonReply(409, QStringLiteral("This account is already a member of the project."));
    QSqlDatabase db = context.Database();
    if (!db.transaction())
        return Failed("Cannot add the member");
    // Re-adding a contact makes it the newest.
    if (!Run(context,
             QStringLiteral("INSERT INTO team_project_members (project_id, user_id, role) VALUES (?, ?, ?)"),
             {caller.SubjectID, user->ID, MemberRole})
        || !Run(context, QStringLiteral("DELETE FROM team_contacts WHERE user_id = ? AND contact_id = ?"),
                {caller.Me.UserID, user->ID})
        || !Run(context, QStringLiteral("INSERT INTO team_contacts (user_id, contact_id) VALUES (?, ?)"),
                {caller.Me.UserID, user->ID})
        || !db.commit()) {
        db.rollback();
        return Failed("Cannot add the member");
    }
    return JsonReply(0, QStringLiteral("ok"));
}

// Takes a member out of the project together with his page locks. The entry in the owner's
// contacts stays, so he can be added again from there.
QHttpServerResponse RemoveContributor(const TServiceContext &context, const TCaller &caller)
{
    const std::optional<TUserRef> user = AccountByEmail(context, caller.Input.FieldValue(QStringLiteral("email")));
    // An unknown e-mail address and an account outside the project both end up without a role and
    // get the same 404.
    const std::optional<QString> role = user ? RoleOf(context, caller.SubjectID, user->ID) : std::nullopt;
    if (!role)
        return JsonReply(404, QStringLiteral("This account is not a member of the project."));
    // Without this the owner's member row would go, and with it his standing: StandingOf would
    // call him a stranger and no owner would be left to manage the project.
    if (*role == OwnerRole)
        return JsonReply(400, QStringLiteral("The owner cannot be removed from the project."));
    QSqlDatabase db = context.Database();
    if (!db.transaction())
        return Failed("Cannot remove the member");
    // The locks have to go with the membership. ChangeLocks and FreeAll free only the caller's own
    // locks, and a removed member can no longer call them, so a lock left behind would keep its
    // page blocked for the others.
    if (!Run(context, QStringLiteral("DELETE FROM team_project_members WHERE project_id = ? AND user_id = ?"),
             {caller.SubjectID, user->ID})
        || !Run(context, QStringLiteral("DELETE FROM team_locks WHERE project_id = ? AND user_id = ?"),
                {caller.SubjectID, user->ID})
        || !db.commit()) {
        db.rollback();
        return Failed("Cannot remove the member");
    }
    return JsonReply(0, QStringLiteral("ok"));
}

// The published address and its settings lie at the top level of the reply.
QHttpServerResponse Publish(const TServiceContext &context, const TCaller &caller)
{
    QSqlQuery select(context.Database());
    select.prepare(QStringLiteral("SELECT share_key, password FROM team_projects WHERE id = ?"));
    if (!Exec(select, {caller.SubjectID}) || !select.next())
        return JsonReply(404, QStringLiteral("The project is not on the service."));
    // A key already stored is used again, so publishing twice keeps the address people have been
    // given. Unpublish clears the key, so publishing after that makes a new address and the old
    // one stays dead.
    QString key = select.value(0).toString();
    const QString password = select.value(1).toString();
    if (key.isEmpty())
        key = RandomHex(6);
    // Still empty at this point means that RandomHex gave nothing. Publishing without a key must
    // not happen, as SharedProject refuses an empty one.
    if (key.isEmpty()
        || !Run(context, QStringLiteral("UPDATE team_projects SET published = 1, share_key = ? WHERE id = ?"),
                {key, caller.SubjectID}))
        return Failed("Cannot publish the project");
    const QString url = caller.Base + QStringLiteral("/share/") + key;
    return JsonReply(0, QStringLiteral("ok"),
                     QJsonObject{{QStringLiteral("Key"), key},
                                 {QStringLiteral("ShareURL"), url},
                                 {QStringLiteral("Password"), password},
                                 {QStringLiteral("URL"), url}});
}

// The address a team project's publish hands out, passed on to anyone: public and
// read-only. As for personal projects, the page only names what the address leads to.
QHttpServerResponse SharedProject(const TServiceContext &context, const TCaller &caller)
{
    const QString key = caller.Args.at(0);
    QSqlQuery q(context.Database());
    // Unpublished projects all have the empty text as their key, so the condition on a non-empty
    // key keeps an empty argument from matching any of them. The published flag is checked on its
    // own as well.
    q.prepare(QStringLiteral("SELECT title FROM team_projects WHERE share_key = ? AND share_key != '' "
                             "AND published = 1"));
    if (!Exec(q, {key}) || !q.next())
        return QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound);
    return SharePage(QStringLiteral("Published team prototype"), q.value(0).toString(), QString());
}

// Takes the share address out of use by clearing both the flag and the key. Password and options
// are left as they are and apply again after the next Publish.
QHttpServerResponse Unpublish(const TServiceContext &context, const TCaller &caller)
{
    if (!Run(context, QStringLiteral("UPDATE team_projects SET published = 0, share_key = '' WHERE id = ?"),
             {caller.SubjectID}))
        return Failed("Cannot unpublish the project");
    return JsonReply(0, QStringLiteral("ok"));
}

// Stores the share password, replacing the one before. An empty value passes both checks and is
// stored as an empty password.
QHttpServerResponse SetPassword(const TServiceContext &context, const TCaller &caller)
{
    static const QRegularExpression blank(QStringLiteral("\\s"));
    const QString password = caller.Input.FieldValue(QStringLiteral("password"));
    // The size counts UTF-16 units, not bytes. The reply spells out the limit, so its text has to
    // follow a change of MaxSharePasswordLength.
    if (password.size() > MaxSharePasswordLength || password.contains(blank))
        return JsonReply(400, QStringLiteral("The password has at most 50 characters and no blanks."));
    QSqlQuery update(context.Database());
    update.prepare(QStringLiteral("UPDATE team_projects SET password = ? WHERE id = ?"));
    if (!Exec(update, {Text(password), caller.SubjectID}))
        return Failed("Cannot store the password");
    // SQLite counts the rows the WHERE clause matched, even when the new value equals the old one.
    // Setting the same password again is therefore no 404; only a missing project is.
    if (update.numRowsAffected() != 1)
        return JsonReply(404, QStringLiteral("The project is not on the service."));
    return JsonReply(0, QStringLiteral("ok"));
}

// Replaces the project's options with the posted JSON object. Nothing is merged: a setting absent
// from the new object is gone.
QHttpServerResponse Config(const TServiceContext &context, const TCaller &caller)
{
    const QByteArray config = caller.Input.FieldValue(QStringLiteral("config")).toUtf8();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(config, &error);
    // Valid JSON is not enough: an array such as [1] parses without error but is refused here. An
    // empty field fails in the parser.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return JsonReply(400, QStringLiteral("The options are not a JSON object."));
    QSqlQuery update(context.Database());
    update.prepare(QStringLiteral("UPDATE team_projects SET options = ? WHERE id = ?"));
    // The parsed document is written out again in compact form, so the stored text may differ from
    // the posted one in blanks while holding the same settings.
    if (!Exec(update, {QString::fromUtf8(doc.toJson(QJsonDocument::Compact)), caller.SubjectID}))
        return Failed("Cannot store the options");
    if (update.numRowsAffected() != 1)
        return JsonReply(404, QStringLiteral("The project is not on the service."));
    return JsonReply(0, QStringLiteral("ok"));
}

// The route admits only the owner, so there is no check of the role here. DeleteProject either
// removes all the rows it covers or none.
QHttpServerResponse RemoveProject(const TServiceContext &context, const TCaller &caller)
{
    if (!DeleteProject(context, caller.SubjectID))
        return Failed("Cannot remove the project");
    return JsonReply(0, QStringLiteral("ok"));
}

QHttpServerResponse Contacts(const TServiceContext &context, const TCaller &caller)
{
    QSqlQuery select(context.Database());
    // Newest contact first. This rests on AddContributor deleting and inserting the row again,
    // which gives a repeated contact a new, higher rowid; an update in place would leave it at its
    // old position.
    select.prepare(QStringLiteral("SELECT u.id, u.email, u.name FROM team_contacts c JOIN users u "
                                  "ON u.id = c.contact_id WHERE c.user_id = ? ORDER BY c.rowid DESC LIMIT ?"));
    if (!Exec(select, {caller.Me.UserID, MaxListedContacts}))
        return Failed("Cannot read the contacts");
    return JsonReply(0, QStringLiteral("ok"), QJsonObject{{QStringLiteral("payload"), MemberArray(select, false)}});
}

// Nothing is mailed: the notice is stored (tests read it back through a fixture).
QHttpServerResponse ReviewNotify(const TServiceContext &context, const TCaller &caller)
{
    const QString id = caller.Input.FieldValue(QStringLiteral("id"));
    // The route asks only for an account, not for membership, so this handler checks the ID and
    // the caller's tie to the project itself. It does so through Refuse, which takes the texts of
    // the team family like the other routes.
    if (!IsPlainId(id))
        return Refuse(context, TeamFamily(), TRefusal::MissingId);
    // The ID may name a personal project of the caller or a team project he belongs to; either one
    // is enough. A query that fails counts as no match.
    QSqlQuery personal(context.Database());
    personal.prepare(QStringLiteral("SELECT 1 FROM sync_projects WHERE id = ? AND user_id = ?"));
    const bool mine = Exec(personal, {id, caller.Me.UserID}) && personal.next();
    if (!mine && !RoleOf(context, id, caller.Me.UserID))
        return Refuse(context, TeamFamily(), TRefusal::Stranger);
    const QString content = caller.Input.FieldValue(QStringLiteral("content"));
    const QString emails = caller.Input.FieldValue(QStringLiteral("emails"));
    const QStringList addresses = emails.split(QLatin1Char(','), Qt::SkipEmptyParts);
    // The limit applies to UTF-8 bytes, so a text with many non-ASCII letters reaches it with
    // fewer characters. The limits named in this message and the next are written out and must
    // follow their constants.
    if (content.toUtf8().size() > MaxReviewContentBytes)
        return JsonReply(400, QStringLiteral("The message is longer than 10 KB."));
    if (addresses.size() > MaxReviewAddresses)
        return JsonReply(400, QStringLiteral("At most 100 addresses at a time."));
    // One malformed address refuses the whole notice before anything is stored. Only its first 64
    // characters are repeated in the reply, which keeps the reply short for overlong input.
    for (const QString &a : addresses)
        if (!IsEmailShaped(a))
            return JsonReply(400, QStringLiteral("\"%1\" is not an e-mail address.").arg(a.left(64)));
    if (!Run(context,
             QStringLiteral("INSERT INTO review_notices (sender_id, project_id, emails, content, time) "
                            "VALUES (?, ?, ?, ?, ?)"),
             {caller.Me.UserID, id, addresses.join(QLatin1Char(',')), Text(content), NowText()}))
        return Failed("Cannot store the notice");
    return JsonReply(0, QStringLiteral("ok"));
}

// A team project: "title", "owner" (an account's e-mail), "members" (e-mails joined by
// ","), "revisions" (a JSON array, oldest first), optional "platform", "published",
// "password", "pageVersion", "updated", "ID" (a container made beforehand names its
// project); the reply's payload holds its "ID".
QHttpServerResponse SeedTeamProject(const TServiceContext &context, const TCaller &caller)
{
    const TServiceInput &input = caller.Input;
    const std::optional<TUserRef> owner = AccountByEmail(context, input.Value(QStringLiteral("owner")));
    if (!owner)
        return JsonReply(404, QStringLiteral("No such owner"));
    const QString given = input.Value(QStringLiteral("ID"));
    // An ID sent along has to pass the same test as the IDs of ordinary requests, or the seeded
    // project could not be reached by them. An ID already in use fails later at the primary key
    // and ends as "Cannot store the project".
    if (!given.isEmpty() && !IsPlainId(given))
        return JsonReply(400, QStringLiteral("Bad project ID"));
    const QString id = given.isEmpty() ? RandomHex(16) : given;
    const QString platform = input.Value(QStringLiteral("platform"));
    const QString updated = input.Value(QStringLiteral("updated"));
    const bool published = input.Value(QStringLiteral("published")) == QLatin1String("1");
    QSqlDatabase db = context.Database();
    db.transaction();
    // The owner is written twice: as owner_id, which ProjectList uses for "IsMine", and as a
    // member row, which RoleOf uses for his rights. A seed with only the first would give a
    // project its owner cannot open.
    bool ok = Run(context,
                  QStringLiteral("INSERT INTO team_projects (id, title, owner_id, platform, published, share_key, "
                                 "password, created, updated, page_version) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {id, Text(input.Value(QStringLiteral("title"))), owner->ID,
                   platform.isEmpty() ? QStringLiteral("MtMobile") : platform, published ? 1 : 0,
                   published ? RandomHex(6) : QStringLiteral(""), Text(input.Value(QStringLiteral("password"))),
                   NowText(), updated.isEmpty() ? NowText() : updated,
                   Text(input.Value(QStringLiteral("pageVersion")))})
              && Run(context,
                     QStringLiteral("INSERT INTO team_project_members (project_id, user_id, role) VALUES (?, ?, ?)"),
                     {id, owner->ID, OwnerRole});
    // After a failure the loop runs on, but ok stays false and nothing more is inserted. An
    // address without an account fails the whole seed. OR IGNORE lets the owner's address appear
    // among the members without turning his role into a plain member's.
    for (const QString &email : input.Value(QStringLiteral("members")).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const std::optional<TUserRef> member = AccountByEmail(context, email);
        ok = ok && member
             && Run(context,
                    QStringLiteral("INSERT OR IGNORE INTO team_project_members (project_id, user_id, role) "
                                   "VALUES (?, ?, ?)"),
                    {id, member->ID, MemberRole});
    }
    // Text that is not a JSON array parses to an empty one, so the project is then stored without
    // revisions and with version 0 rather than refused.
    ok = ok
         && SeedRevisions(context, id,
                          QJsonDocument::fromJson(input.Value(QStringLiteral("revisions")).toUtf8()).array());
    if (!ok || !db.commit()) {
        db.rollback();
        return JsonReply(500, QStringLiteral("Cannot store the project"));
    }
    return JsonReply(0, QStringLiteral("ok"),
                     QJsonObject{{QStringLiteral("payload"), QJsonObject{{QStringLiteral("ID"), id}}}});
}

// What a project holds as the tests read it back: options, password, publishing.
QHttpServerResponse TeamProjectState(const TServiceContext &context, const TCaller &caller)
{
    const TServiceInput &input = caller.Input;
    QSqlQuery select(context.Database());
    select.prepare(QStringLiteral("SELECT options, password, published, title FROM team_projects WHERE id = ?"));
    if (!Exec(select, {input.Value(QStringLiteral("ID"))}) || !select.next())
        return JsonReply(404, QStringLiteral("No such project"));
    // A query of its own, so that select stays on the project's row, whose values are read only
    // when the reply is built.
    QSqlQuery members(context.Database());
    members.prepare(QStringLiteral("SELECT u.email FROM team_project_members m JOIN users u ON u.id = m.user_id "
                                   "WHERE m.project_id = ? ORDER BY m.rowid"));
    QJsonArray emails;
    // When this query fails the member list stays empty while the rest of the state is still
    // returned.
    if (Exec(members, {input.Value(QStringLiteral("ID"))}))
        while (members.next())
            emails.append(members.value(0).toString());
    return JsonReply(0, QStringLiteral("ok"),
                     QJsonObject{{QStringLiteral("options"), select.value(0).toString()},
                                 {QStringLiteral("password"), select.value(1).toString()},
                                 {QStringLiteral("published"), select.value(2).toInt() != 0},
                                 {QStringLiteral("title"), select.value(3).toString()},
                                 {QStringLiteral("members"), emails}});
}

// Gives back the stored review notices of all senders and projects, oldest first. The "id" in each
// entry is the project's ID, not the number of the notice.
QHttpServerResponse ReviewNotices(const TServiceContext &context, const TCaller &)
{
    QSqlQuery select(context.Database());
    select.prepare(QStringLiteral("SELECT n.project_id, u.email, n.emails, n.content FROM review_notices n "
                                  "JOIN users u ON u.id = n.sender_id ORDER BY n.id"));
    QJsonArray list;
    if (select.exec())
        while (select.next())
            list.append(QJsonObject{{QStringLiteral("id"), select.value(0).toString()},
                                    {QStringLiteral("sender"), select.value(1).toString()},
                                    {QStringLiteral("emails"), select.value(2).toString()},
                                    {QStringLiteral("content"), select.value(3).toString()}});
    return JsonReply(0, QStringLiteral("ok"), QJsonObject{{QStringLiteral("payload"), list}});
}

// A member by his token: the account (with that ID) and its session are made when
// missing, then the membership ("role", a member unless told).
QHttpServerResponse SeedTeamMember(const TServiceContext &context, const TCaller &caller)
{
    const TServiceInput &input = caller.Input;
    const qint64 userId = input.Value(QStringLiteral("userID")).toLongLong();
    const QString role = input.Value(QStringLiteral("role"));
    // The account and session come first, since the lists join members with the users table and
    // the token must lead to this account. The project itself is not looked up, so a member may be
    // seeded before his project.
    if (!SeedAccountSession(context, userId, input.Value(QStringLiteral("email")),
                            Text(input.Value(QStringLiteral("name"))), input.Value(QStringLiteral("Token")))
        || !Run(context,
                QStringLiteral("INSERT OR REPLACE INTO team_project_members (project_id, user_id, role) "
                               "VALUES (?, ?, ?)"),
                {input.Value(QStringLiteral("ID")), userId, role.isEmpty() ? MemberRole : role}))
        return JsonReply(500, QStringLiteral("Cannot store the member"));
    return JsonReply(0, QStringLiteral("ok"));
}

// Sets the version HasNewerVersion compares with, replacing an earlier one. It leaves the version
// in team_projects alone, so the project list does not change. A value that is not a number is
// stored as 0.
QHttpServerResponse SeedTeamVersion(const TServiceContext &context, const TCaller &caller)
{
    const TServiceInput &input = caller.Input;
    if (!Run(context, QStringLiteral("INSERT OR REPLACE INTO team_versions (project_id, version) VALUES (?, ?)"),
             {input.Value(QStringLiteral("ID")), input.Value(QStringLiteral("version")).toLongLong()}))
        return JsonReply(500, QStringLiteral("Cannot store the version"));
    return JsonReply(0, QStringLiteral("ok"));
}

// Puts a lock in place under any user, name and time, without the check for another holder that
// ChangeLocks makes; a lock already on that page is overwritten. Without "userID" it clears all
// locks of the project instead, whoever holds them.
QHttpServerResponse SeedTeamLock(const TServiceContext &context, const TCaller &caller)
{
    const TServiceInput &input = caller.Input;
    bool ok = false;
    if (input.Value(QStringLiteral("userID")).isEmpty())
        ok = Run(context, QStringLiteral("DELETE FROM team_locks WHERE project_id = ?"),
                 {input.Value(QStringLiteral("ID"))});
    else
        ok = Run(context,
                 QStringLiteral("INSERT OR REPLACE INTO team_locks (project_id, page_id, user_id, name, email, "
                                "lock_time) VALUES (?, ?, ?, ?, ?, ?)"),
                 {input.Value(QStringLiteral("ID")), input.Value(QStringLiteral("pageID")),
                  input.Value(QStringLiteral("userID")).toLongLong(), Text(input.Value(QStringLiteral("name"))),
                  Text(input.Value(QStringLiteral("email"))), Text(input.Value(QStringLiteral("lockTime")))});
    if (!ok)
        return JsonReply(500, QStringLiteral("Cannot store the lock"));
    return JsonReply(0, QStringLiteral("ok"));
}

// An empty body takes the set reply away.
QHttpServerResponse SeedTeamReply(const TServiceContext &context, const TCaller &caller)
{
    const TServiceInput &input = caller.Input;
    const QString body = input.Value(QStringLiteral("body"));
    // Clearing has to delete the row: SetReply takes any row as a set reply, so storing an empty
    // body would make the handlers answer with nothing instead of returning to the real reply.
    const bool ok = body.isEmpty()
                        ? Run(context, QStringLiteral("DELETE FROM team_set_replies WHERE project_id = ?"),
                              {input.Value(QStringLiteral("ID"))})
                        : Run(context,
                              QStringLiteral("INSERT OR REPLACE INTO team_set_replies (project_id, body) VALUES (?, ?)"),
                              {input.Value(QStringLiteral("ID")), body.toUtf8()});
    if (!ok)
        return JsonReply(500, QStringLiteral("Cannot store the reply"));
    return JsonReply(0, QStringLiteral("ok"));
}

/** Capability addresses and the published page need no token: knowing their random
 *  bits is the permission. The fixtures seed projects, members, versions, locks and set
 *  replies, and read back a project and the review notices. */
QList<TRoute> TeamRoutes()
{
    using enum TMethod;
    using enum TWho;
    // "Who" is where access is decided. The handlers behind Member and Owner take caller.SubjectID
    // as checked and mostly do not look again, so changing the value here changes who gets in.
    // IdKey names the request field with the project ID where it differs from the default. The
    // initializers must keep the order of TRoute's members, as C++20 demands.
    return {
        {.Path = "/coprojectsync/hasnewerversion", .Method = Get, .Who = Member, .Handler = HasNewerVersion},
        {.Path = "/coprojectlock/getlocks", .Method = Get, .Who = Member, .Handler = GetLocks},
        {.Path = "/coprojectlock/lock", .Method = Post, .Who = Member, .Handler = Lock},
        {.Path = "/coprojectlock/freelock", .Method = Post, .Who = Member, .Handler = FreeLock},
        {.Path = "/coprojectlock/freeall", .Method = Post, .Who = Member, .Handler = FreeAll},
        {.Path = "/coproject/list", .Method = Get, .Who = Account, .Handler = ProjectList},
        {.Path = "/coprojectsync/download", .Method = Get, .Who = Member, .Handler = Download, .IdKey = "ID"},
        {.Path = "/coprojectsync/revisions", .Method = Get, .Who = Member, .Handler = Revisions, .IdKey = "ID"},
        {.Path = "/coprojectsync/file/<arg>", .Method = Get, .Who = Anyone, .Handler = RevisionFile},
        {.Path = "/coprojectsync/contributors", .Method = Get, .Who = Member, .Handler = Contributors},
        {.Path = "/coprojectsync/addcontributor", .Method = Post, .Who = Owner, .Handler = AddContributor},
        {.Path = "/coprojectsync/removecontributor", .Method = Post, .Who = Owner, .Handler = RemoveContributor},
        {.Path = "/coprojectsync/publish", .Method = Post, .Who = Member, .Handler = Publish},
        {.Path = "/share/<arg>", .Method = Get, .Who = Anyone, .Handler = SharedProject, .UnderApi = false},
        {.Path = "/coprojectsync/unpublish", .Method = Post, .Who = Member, .Handler = Unpublish},
        {.Path = "/coprojectsync/setpassword", .Method = Post, .Who = Member, .Handler = SetPassword},
        {.Path = "/coprojectsync/config", .Method = Post, .Who = Member, .Handler = Config, .IdKey = "ID"},
        {.Path = "/coprojectsync/remove", .Method = Post, .Who = Owner, .Handler = RemoveProject},
        {.Path = "/user/contacts", .Method = Get, .Who = Account, .Handler = Contacts},
        {.Path = "/project/reviewnotify", .Method = Post, .Who = Account, .Handler = ReviewNotify},
        {.Path = "/test/seed/teamproject", .Method = Any, .MaxBody = MaxFixtureBodyBytes, .Who = Anyone,
         .Handler = SeedTeamProject, .Fixture = true},
        {.Path = "/test/team/project", .Method = Any, .Who = Anyone, .Handler = TeamProjectState, .Fixture = true},
        {.Path = "/test/review/notices", .Method = Any, .Who = Anyone, .Handler = ReviewNotices, .Fixture = true},
        {.Path = "/test/seed/teammember", .Method = Any, .Who = Anyone, .Handler = SeedTeamMember, .Fixture = true},
        {.Path = "/test/seed/teamversion", .Method = Any, .Who = Anyone, .Handler = SeedTeamVersion, .Fixture = true},
        {.Path = "/test/seed/teamlock", .Method = Any, .Who = Anyone, .Handler = SeedTeamLock, .Fixture = true},
        {.Path = "/test/seed/teamreply", .Method = Any, .Who = Anyone, .Handler = SeedTeamReply, .Fixture = true},
    };
}

} // namespace

// The standing check and refusal texts shared by the team routes. It is a function-local static,
// so it is built on first use and the reference stays valid until the program ends, also for
// handlers that run long after registration.
const TFamily &TeamFamily()
{
    static const TFamily family{StandingOf, QStringLiteral("You are not a member of this team project."),
                                QStringLiteral("Only the project's owner may do this."),
                                QStringLiteral("Missing project ID")};
    return family;
}

// Creates the tables first and adds the routes afterwards, so that no request reaches a handler
// whose table does not exist yet. The sync handlers are registered last for the same reason.
void RegisterTeamHandlers(QHttpServer &server, TServiceContext &context)
{
    // IF NOT EXISTS leaves a table that is already there as it is, so a column added to these
    // texts does not reach an existing database. The primary keys carry behaviour: one holder per
    // page, one role per account and project, and the conflict that INSERT OR REPLACE resolves.
    // Several lists sort by the implicit rowid, so members, contacts, locks and projects must not
    // become WITHOUT ROWID tables.
    CreateTables(
        context,
        {QStringLiteral("CREATE TABLE IF NOT EXISTS team_projects (id TEXT PRIMARY KEY, title TEXT NOT NULL, "
                        "owner_id INTEGER NOT NULL, platform TEXT NOT NULL, published INTEGER NOT NULL DEFAULT 0, "
                        "share_key TEXT NOT NULL DEFAULT '', password TEXT NOT NULL DEFAULT '', "
                        "options TEXT NOT NULL DEFAULT '', created TEXT NOT NULL, updated TEXT NOT NULL, "
                        "version INTEGER NOT NULL DEFAULT 0, page_version TEXT NOT NULL DEFAULT '')"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS team_project_members (project_id TEXT NOT NULL, "
                        "user_id INTEGER NOT NULL, role TEXT NOT NULL, PRIMARY KEY (project_id, user_id))"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS team_project_revisions (project_id TEXT NOT NULL, "
                        "number INTEGER NOT NULL, author TEXT NOT NULL, time TEXT NOT NULL, message TEXT NOT NULL, "
                        "container BLOB NOT NULL, PRIMARY KEY (project_id, number))"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS team_downloads (cap TEXT PRIMARY KEY, project_id TEXT NOT NULL, "
                        "number INTEGER NOT NULL, expires INTEGER NOT NULL)"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS team_contacts (user_id INTEGER NOT NULL, "
                        "contact_id INTEGER NOT NULL, PRIMARY KEY (user_id, contact_id))"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS review_notices (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                        "sender_id INTEGER NOT NULL, project_id TEXT NOT NULL, emails TEXT NOT NULL, "
                        "content TEXT NOT NULL, time TEXT NOT NULL)"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS team_versions ("
                        "project_id TEXT PRIMARY KEY, version INTEGER NOT NULL)"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS team_locks ("
                        "project_id TEXT NOT NULL, page_id TEXT NOT NULL, user_id INTEGER NOT NULL, "
                        "name TEXT NOT NULL, email TEXT NOT NULL, lock_time TEXT NOT NULL, "
                        "PRIMARY KEY (project_id, page_id))"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS team_set_replies ("
                        "project_id TEXT PRIMARY KEY, body BLOB NOT NULL)")});
    AddRoutes(server, context, TeamFamily(), TeamRoutes());
    RegisterTeamSyncHandlers(server, context);
}
