// The team sync: every revision of a team project is a whole project container; its
// index ("Main.zvk") carries, per page and master page, the revision that last changed
// it ("syncversion"). A client's index says which revision each of its pages came from
// and whether it changed or removed it since; comparing the two tells what moves.
#include "HandlersTeamSync.h"
#include "HandlersXml.h"
#include "ServiceLimits.h"

#include <document/ZipFileEx.h>

#include <pugixml.hpp>

#include <QBuffer>
#include <QDateTime>
#include <QHash>
#include <QHttpServer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>

#include <cstring>
#include <functional>
#include <optional>
#include <sstream>
#include <vector>

namespace {

constexpr qint64 PartSeconds = 600;
const char *const IndexEntry = "Main.zvk";
const QString ThumbFolder = QStringLiteral("9A5BF20F-8912-4F74-9E2A-3A99ECE6F33E");
const QString ImageFolder = QStringLiteral("0EDCD3EB-42DB-412B-9411-E5DD751EB4BA");

QByteArray Utf8(const QString &text)
{
    return text.toUtf8();
}

QString Attr(pugi::xml_node node, const char *name)
{
    return QString::fromUtf8(node.attribute(name).value());
}

void SetAttr(pugi::xml_node node, const char *name, const QString &value)
{
    pugi::xml_attribute a = node.attribute(name);
    if (!a)
        a = node.append_attribute(name);
    a.set_value(Utf8(value).constData());
}

bool BoolAttr(pugi::xml_node node, const char *name)
{
    const QString v = Attr(node, name);
    return v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || v == QLatin1String("1");
}

qint64 IntAttr(pugi::xml_node node, const char *name)
{
    return Attr(node, name).toLongLong();
}

/** One page or master page of an index. */
struct TNodeState {
    QString ID;
    QString Name;
    qint64 SyncVersion = 0;
    bool Modified = false;
    bool Deleted = false;
    qint64 LastEditor = 0;
    pugi::xml_node Node;
};

/** The pages (or master pages) of an index by ID, in document order. */
struct TSide {
    QHash<QString, TNodeState> Nodes;
    QStringList Order;
    /** False when the ID is taken already: a revision stamps one node per ID, so a second
     *  one would stay unstamped and every later check would find it out of date. */
    bool Add(pugi::xml_node e)
    {
        const QString id = Attr(e, "ID").trimmed();
        if (id.isEmpty())
            return true;
        if (Nodes.contains(id))
            return false;
        TNodeState s{id,
                     Attr(e, "name").trimmed(),
                     IntAttr(e, "syncversion"),
                     BoolAttr(e, "ismodified"),
                     BoolAttr(e, "isdeleted"),
                     IntAttr(e, "lasteditor"),
                     e};
        Nodes.insert(id, s);
        Order.append(id);
        return true;
    }
};

/** An index read: its document and its two sides. */
struct TIndex {
    pugi::xml_document Doc;
    TSide Pages;
    TSide Masters;
    pugi::xml_node Root() const { return Doc.document_element(); }
};

bool NamedTwice(const char *kind, pugi::xml_node e, QString *why)
{
    *why = QStringLiteral("%1 ID is named twice in the project index (\"%2\").")
               .arg(QLatin1String(kind), Attr(e, "ID").trimmed().left(MaxIdLength));
    return false;
}

/** False (with why) for text that is no index, one nested deeper than allowed, or one
 *  naming a page or master page twice. */
bool ReadIndex(const QByteArray &bytes, TIndex &index, QString *why)
{
    if (bytes.size() > MaxTeamIndexBytes) {
        *why = QStringLiteral("The project index is larger than 16 MB.");
        return false;
    }
    if (!index.Doc.load_buffer(bytes.constData(), size_t(bytes.size())) || !index.Root()) {
        *why = QStringLiteral("The project index is damaged.");
        return false;
    }
    if (!XmlNestedWithin(index.Root(), MaxXmlDepth)) {
        *why = QStringLiteral("The project index is nested too deeply.");
        return false;
    }
    std::vector<pugi::xml_node> pending;
    for (pugi::xml_node c = index.Root().child("pages").last_child(); c; c = c.previous_sibling())
        pending.push_back(c);
    while (!pending.empty()) {
        const pugi::xml_node e = pending.back();
        pending.pop_back();
        if (std::strcmp(e.name(), "page") != 0)
            continue;
        if (!index.Pages.Add(e))
            return NamedTwice("A page", e, why);
        for (pugi::xml_node c = e.last_child(); c; c = c.previous_sibling())
            pending.push_back(c);
    }
    for (pugi::xml_node e : index.Root().child("masters").children("master"))
        if (!index.Masters.Add(e))
            return NamedTwice("A master page", e, why);
    return true;
}

QByteArray IndexBytes(const pugi::xml_document &doc)
{
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw, pugi::encoding_utf8);
    const std::string text = out.str();
    return QByteArray(text.data(), qsizetype(text.size()));
}

/** Added, updated and removed IDs of one side of a sync. */
struct TLists {
    QStringList Add, Update, Remove;
    bool IsEmpty() const { return Add.isEmpty() && Update.isEmpty() && Remove.isEmpty(); }
    void Append(const TLists &other)
    {
        for (const QString &id : other.Add)
            if (!Add.contains(id))
                Add.append(id);
        for (const QString &id : other.Update)
            if (!Update.contains(id))
                Update.append(id);
        for (const QString &id : other.Remove)
            if (!Remove.contains(id))
                Remove.append(id);
    }
    QJsonObject ToJson() const
    {
        return {{QStringLiteral("add"), QJsonArray::fromStringList(Add)},
                {QStringLiteral("update"), QJsonArray::fromStringList(Update)},
                {QStringLiteral("remove"), QJsonArray::fromStringList(Remove)}};
    }
};

/** What moves for pages or for master pages. "Local": from the service into the
 *  client's file; "remote": from the client to the service. */
struct TMoves {
    TLists Local, Remote;
    TLists MineLocal, MineRemote, TheirsLocal, TheirsRemote;
    QStringList Messages;
    bool IsEmpty() const { return Local.IsEmpty() && Remote.IsEmpty() && Messages.isEmpty(); }
    QJsonObject ToJson() const
    {
        auto choice = [](const TLists &local, const TLists &remote) {
            return QJsonObject{{QStringLiteral("local"), local.ToJson()}, {QStringLiteral("remote"), remote.ToJson()}};
        };
        return {{QStringLiteral("local"), Local.ToJson()},
                {QStringLiteral("remote"), Remote.ToJson()},
                {QStringLiteral("conflict"),
                 QJsonObject{{QStringLiteral("mine"), choice(MineLocal, MineRemote)},
                             {QStringLiteral("theirs"), choice(TheirsLocal, TheirsRemote)},
                             {QStringLiteral("messages"), QJsonArray::fromStringList(Messages)}}}};
    }
    /** The lists that apply once the user chose. */
    void Choose(bool mine)
    {
        Local.Append(mine ? MineLocal : TheirsLocal);
        Remote.Append(mine ? MineRemote : TheirsRemote);
    }
};

using TEditorName = std::function<QString(qint64 userId)>;

/**
 * The rule, per ID of either side. The client's node: the revision it came from (v),
 * changed (m) or removed (d) since; the service's: the revision that last changed it
 * (s), or none when the service removed it.
 */
TMoves Compare(const TSide &client, const TSide &service, const char *kind, const TEditorName &editorName)
{
    TMoves moves;
    auto conflict = [&](const TNodeState &mine, const TNodeState *theirs) {
        const QString editor = theirs ? editorName(theirs->LastEditor) : QStringLiteral("another member");
        const QString name = mine.Name.isEmpty() ? mine.ID : mine.Name;
        moves.Messages.append(
            QStringLiteral("%1 \"%2\" was %3 by %4 and %5 by you. \"mine\" %6; \"theirs\" %7.")
                .arg(QString::fromLatin1(kind), name, theirs ? QStringLiteral("changed") : QStringLiteral("removed"),
                     editor, mine.Deleted ? QStringLiteral("removed") : QStringLiteral("changed"),
                     mine.Deleted ? QStringLiteral("removes it for everybody")
                                  : QStringLiteral("uploads your version over %1's").arg(editor),
                     theirs ? QStringLiteral("takes %1's version into your file").arg(editor)
                            : QStringLiteral("removes it from your file")));
        if (mine.Deleted)
            moves.MineRemote.Remove.append(mine.ID);
        else if (theirs)
            moves.MineRemote.Update.append(mine.ID);
        else
            moves.MineRemote.Add.append(mine.ID);
        if (!theirs)
            moves.TheirsLocal.Remove.append(mine.ID);
        else if (mine.Deleted)
            moves.TheirsLocal.Add.append(mine.ID);
        else
            moves.TheirsLocal.Update.append(mine.ID);
    };
    for (const QString &id : client.Order) {
        const TNodeState &c = client.Nodes[id];
        const auto found = service.Nodes.constFind(id);
        if (found == service.Nodes.cend()) {
            if (c.SyncVersion <= 0) {
                if (!c.Deleted)
                    moves.Remote.Add.append(id); // never synced
            } else if (c.Modified && !c.Deleted) {
                conflict(c, nullptr);
            } else if (!c.Deleted) {
                moves.Local.Remove.append(id);
            }
            continue;
        }
        const bool serviceChanged = found->SyncVersion > c.SyncVersion;
        const bool localChanged = c.Modified || c.Deleted;
        if (serviceChanged && localChanged)
            conflict(c, &*found);
        else if (localChanged)
            (c.Deleted ? moves.Remote.Remove : moves.Remote.Update).append(id);
        else if (serviceChanged)
            moves.Local.Update.append(id);
    }
    for (const QString &id : service.Order)
        if (!client.Nodes.contains(id))
            moves.Local.Add.append(id);
    return moves;
}

QString RevisionUnreadable()
{
    return QStringLiteral("The project's revision cannot be read.");
}

QHttpServerResponse Refused(int code, const QString &message)
{
    return JsonReply(code, message);
}

bool IsMember(const TServiceContext &context, const QString &projectId, qint64 userId)
{
    QSqlQuery select(context.Database());
    select.prepare(QStringLiteral("SELECT 1 FROM team_project_members WHERE project_id = ? AND user_id = ?"));
    return Exec(select, {projectId, userId}) && select.next();
}

/** The file part of that name; none when absent. */
const TFormPart *FilePart(const TServiceInput &input, const char *name)
{
    for (const TFormPart &part : input.Form)
        if (part.Name == QLatin1String(name) && part.IsFile())
            return &part;
    return nullptr;
}

/** The newest revision of a project: its number and container; none without one. */
struct TRevision {
    qint64 Number = 0;
    QByteArray Container;
};
std::optional<TRevision> Newest(const TServiceContext &context, const QString &projectId)
{
    QSqlQuery select(context.Database());
    select.prepare(QStringLiteral("SELECT number, container FROM team_project_revisions WHERE project_id = ? "
                                  "ORDER BY number DESC LIMIT 1"));
    if (!Exec(select, {projectId}) || !select.next())
        return std::nullopt;
    return TRevision{select.value(0).toLongLong(), select.value(1).toByteArray()};
}

/** The entries of a container, raw (still compressed), by name; false when it is no
 *  archive or would expand beyond the limit. */
bool ReadEntries(const QByteArray &container, QHash<QString, TZipRawEntry> &entries, QStringList &order)
{
    try {
        QByteArray bytes = container;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        TZipFileEx zip;
        zip.Open(&buffer, zmRead);
        qint64 expanded = 0;
        for (int i = 0; i < zip.FileCount(); ++i) {
            expanded += zip.GetUncompressedSize(i);
            if (expanded > MaxTeamExpandedBytes)
                return false;
            const QString name = zip.GetFileName(i);
            if (entries.contains(name))
                return false;
            entries.insert(name, zip.ReadRaw(i));
            order.append(name);
        }
        zip.Close();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

std::optional<QByteArray> Expand(const TZipRawEntry &raw)
{
    try {
        QByteArray bytes;
        TZipFileEx::ExpandRaw(raw, bytes);
        return bytes;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

/** A container read: its raw entries in their order and its index. */
struct TContainer {
    QHash<QString, TZipRawEntry> Entries;
    QStringList Order;
    TIndex Index;
};

/** Reads a container and its index; the refusal when it cannot: ADamagedCode with
 *  ADamaged for an archive without a readable index entry, and for an index that cannot
 *  be read 413 or 400 with why (or ADamagedCode with ADamaged when that is a 500: the
 *  service's own revision). */
std::optional<QHttpServerResponse> OpenContainer(const QByteArray &bytes, TContainer &container, const QString &damaged,
                                                 int damagedCode = 400)
{
    std::optional<QByteArray> index;
    if (!ReadEntries(bytes, container.Entries, container.Order)
        || !container.Entries.contains(QLatin1String(IndexEntry))
        || !(index = Expand(container.Entries.value(QLatin1String(IndexEntry)))))
        return JsonReply(damagedCode, damaged);
    QString why;
    if (ReadIndex(*index, container.Index, &why))
        return std::nullopt;
    if (damagedCode == 500)
        return JsonReply(damagedCode, damaged);
    return JsonReply(index->size() > MaxTeamIndexBytes ? 413 : 400, why);
}

/** A container of the named raw entries (in that order) plus AIndex as "Main.zvk". */
QByteArray Container(const QHash<QString, TZipRawEntry> &entries, const QStringList &order, const QByteArray &index)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    try {
        TZipFileEx zip;
        zip.Open(&buffer, zmWrite);
        bool indexWritten = false;
        for (const QString &name : order) {
            if (name == QLatin1String(IndexEntry)) {
                zip.Add(index, name, zcDeflate);
                indexWritten = true;
            } else if (entries.contains(name)) {
                zip.AddRaw(entries.value(name), name);
            }
        }
        if (!indexWritten)
            zip.Add(index, QLatin1String(IndexEntry), zcDeflate);
        zip.Close();
    } catch (const std::exception &) {
        return QByteArray();
    }
    return buffer.data();
}

QString PagePath(const QString &id, bool master)
{
    return (master ? QStringLiteral("Master/") : QStringLiteral("ZBX/")) + id + QStringLiteral(".zbx");
}

QString ThumbPath(const QString &id)
{
    return ThumbFolder + QLatin1Char('/') + id + QStringLiteral(".png");
}

/** The names of editors by account ID, looked up once each. */
TEditorName EditorNames(const TServiceContext &context)
{
    auto cache = std::make_shared<QHash<qint64, QString>>();
    return [&context, cache](qint64 id) {
        if (const auto it = cache->constFind(id); it != cache->cend())
            return *it;
        QSqlQuery select(context.Database());
        select.prepare(QStringLiteral("SELECT name, email FROM users WHERE id = ?"));
        QString name = QStringLiteral("another member");
        if (Exec(select, {id}) && select.next())
            name = select.value(0).toString().isEmpty() ? select.value(1).toString() : select.value(0).toString();
        cache->insert(id, name);
        return name;
    };
}

/** Stores content under a new capability address; empty on failure. */
QString Offer(const TServiceContext &context, const QString &projectId, const QByteArray &content,
              const QString &base)
{
    const QString cap = RandomHex(16);
    if (cap.isEmpty())
        return QString();
    Run(context, QStringLiteral("DELETE FROM team_parts WHERE expires < ?"), {QDateTime::currentSecsSinceEpoch()});
    if (!Run(context, QStringLiteral("INSERT INTO team_parts (cap, project_id, body, expires) VALUES (?, ?, ?, ?)"),
             {cap, projectId, content, QDateTime::currentSecsSinceEpoch() + PartSeconds}))
        return QString();
    return base + ApiPath("/coprojectsync/part/") + cap;
}

/** The published address of the project; empty when it is not published. */
QString ShareURL(const TServiceContext &context, const QString &projectId, const QString &shareBase)
{
    QSqlQuery select(context.Database());
    select.prepare(QStringLiteral("SELECT published, share_key FROM team_projects WHERE id = ?"));
    if (!Exec(select, {projectId}) || !select.next() || select.value(0).toInt() == 0)
        return QString();
    return shareBase + select.value(1).toString();
}

/** Stores a revision and makes it the project's version. */
bool StoreRevision(const TServiceContext &context, const QString &projectId, qint64 number, const TAccount &me,
                   const QString &message, const QByteArray &container)
{
    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    const QString author = me.Name.isEmpty() ? me.Email : me.Name;
    return Run(context,
               QStringLiteral("INSERT INTO team_project_revisions (project_id, number, author, time, message, "
                              "container) VALUES (?, ?, ?, ?, ?, ?)"),
               {projectId, number, author.isNull() ? QStringLiteral("") : author, now,
                message.isNull() ? QStringLiteral("") : message, container})
           && Run(context, QStringLiteral("UPDATE team_projects SET version = ?, updated = ? WHERE id = ?"),
                  {number, now, projectId})
           && Run(context, QStringLiteral("INSERT OR REPLACE INTO team_versions (project_id, version) VALUES (?, ?)"),
                  {projectId, number});
}

/** The project's element of the index, stamped with the revision. */
void StampProject(pugi::xml_node root, const QString &projectId, qint64 number)
{
    pugi::xml_node e = root.child("enterprise");
    if (!e)
        e = root.append_child("enterprise");
    SetAttr(e, "syncid", projectId);
    SetAttr(e, "syncversion", QString::number(number));
    SetAttr(e, "ismodified", QStringLiteral("False"));
}

void StampNode(pugi::xml_node e, qint64 number, qint64 editor)
{
    SetAttr(e, "syncversion", QString::number(number));
    SetAttr(e, "ismodified", QStringLiteral("False"));
    SetAttr(e, "isdeleted", QStringLiteral("False"));
    if (editor > 0)
        SetAttr(e, "lasteditor", QString::number(editor));
}

/** Removes a node, keeping children that are not removed themselves under its parent. */
void RemoveNode(pugi::xml_node e)
{
    pugi::xml_node parent = e.parent();
    for (pugi::xml_node c = e.first_child(); c;) {
        const pugi::xml_node next = c.next_sibling();
        if (std::strcmp(c.name(), "page") == 0)
            parent.insert_move_before(c, e);
        c = next;
    }
    parent.remove_child(e);
}

/** The node takes the service's attributes and images; its child pages stay. */
void TakeServiceNode(pugi::xml_node target, pugi::xml_node source)
{
    target.remove_attributes();
    for (pugi::xml_attribute a : source.attributes())
        target.append_attribute(a.name()).set_value(a.value());
    target.remove_child("images");
    if (pugi::xml_node images = source.child("images"))
        target.prepend_copy(images);
}

/** The service's node as a new one, without its child pages (they come on their own). */
pugi::xml_node CopyShallow(pugi::xml_node parent, pugi::xml_node source)
{
    pugi::xml_node copy = parent.append_child(source.name());
    TakeServiceNode(copy, source);
    return copy;
}

/**
 * The index of the new revision: the client's tree with what the service changed
 * brought in (added, updated, removed) and what goes up stamped with the revision.
 */
void MergeSide(TIndex &client, const TIndex &service, bool master, const TMoves &moves, qint64 number, qint64 me)
{
    TSide &c = master ? client.Masters : client.Pages;
    const TSide &s = master ? service.Masters : service.Pages;
    pugi::xml_node container = client.Root().child(master ? "masters" : "pages");
    if (!container)
        container = client.Root().append_child(master ? "masters" : "pages");
    QHash<QString, pugi::xml_node> nodes;
    for (auto it = c.Nodes.cbegin(); it != c.Nodes.cend(); ++it)
        nodes.insert(it.key(), it->Node);

    for (const QString &id : moves.Local.Update)
        if (nodes.contains(id) && s.Nodes.contains(id))
            TakeServiceNode(nodes[id], s.Nodes[id].Node);
    // Added ones in the service's order: a parent is placed before its children.
    for (const QString &id : s.Order) {
        if (!moves.Local.Add.contains(id))
            continue;
        const pugi::xml_node source = s.Nodes[id].Node;
        if (nodes.contains(id)) { // removed here, kept there: it comes back
            TakeServiceNode(nodes[id], source);
            continue;
        }
        pugi::xml_node parent = container;
        const QString parentId = Attr(source.parent(), "ID");
        if (!master && std::strcmp(source.parent().name(), "page") == 0 && nodes.contains(parentId))
            parent = nodes[parentId];
        nodes.insert(id, CopyShallow(parent, source));
    }
    for (const QString &id : moves.Remote.Add + moves.Remote.Update)
        if (nodes.contains(id))
            StampNode(nodes[id], number, me);
    QStringList removed = moves.Local.Remove + moves.Remote.Remove;
    // Whatever else the client still marks removed has no place in a revision.
    for (const QString &id : c.Order)
        if (c.Nodes[id].Deleted && !moves.Local.Add.contains(id) && !removed.contains(id))
            removed.append(id);
    for (const QString &id : removed)
        if (nodes.contains(id)) {
            RemoveNode(nodes[id]);
            nodes.remove(id);
        }
}

/** The change list's remote "add" and "update" IDs of one side. */
QSet<QString> Uploaded(const QJsonObject &diff, const char *side)
{
    QSet<QString> ids;
    const QJsonObject remote = diff.value(QLatin1String(side)).toObject().value(QLatin1String("remote")).toObject();
    for (const char *key : {"add", "update"})
        for (const QJsonValue &v : remote.value(QLatin1String(key)).toArray())
            ids.insert(v.toString());
    return ids;
}

QSet<QString> SetOf(const QStringList &list)
{
    return QSet<QString>(list.cbegin(), list.cend());
}

/** The entries of a merge's patch that go into the revision: the pages and thumbnails the
 *  change list uploads, and pictures (named by content: adding one changes no other
 *  page); false when the patch holds a page or thumbnail that is not to go up. */
bool CarriedEntries(const TContainer &patch, const QSet<QString> &listedPages, const QSet<QString> &listedMasters,
                    QStringList *carried)
{
    static const QRegularExpression pageEntry(QStringLiteral("^(ZBX|Master)/(.+)\\.zbx$"));
    const QRegularExpression thumbEntry(QStringLiteral("^") + ThumbFolder + QStringLiteral("/(.+)\\.png$"));
    for (const QString &name : patch.Order) {
        if (name == QLatin1String(IndexEntry))
            continue;
        if (const auto m = pageEntry.match(name); m.hasMatch()) {
            const bool master = m.captured(1) == QLatin1String("Master");
            if (!(master ? listedMasters : listedPages).contains(m.captured(2)))
                return false;
            carried->append(name);
        } else if (const auto t = thumbEntry.match(name); t.hasMatch()) {
            if (!listedPages.contains(t.captured(1)) && !listedMasters.contains(t.captured(1)))
                return false;
            carried->append(name);
        } else if (name.startsWith(ImageFolder + QLatin1Char('/'))) {
            carried->append(name);
        }
    }
    return true;
}

/** What comes down, from the service's revision, before the client's tree replaces it:
 *  the pages added or changed there, their thumbnails and pictures. */
void BringDown(const TMoves &moves, const TSide &side, bool master, const QHash<QString, TZipRawEntry> &entries,
               QHash<QString, TZipRawEntry> *down, QStringList *downOrder)
{
    for (const QString &id : moves.Local.Add + moves.Local.Update) {
        QStringList names{PagePath(id, master), ThumbPath(id)};
        if (const auto it = side.Nodes.constFind(id); it != side.Nodes.cend())
            for (pugi::xml_node image : it->Node.child("images").children("image"))
                names.append(ImageFolder + QLatin1Char('/') + Attr(image, "key"));
        for (const QString &name : names)
            if (entries.contains(name) && !down->contains(name)) {
                down->insert(name, entries.value(name));
                downOrder->append(name);
            }
    }
}

/** Pictures of pages coming down are listed with the project's. */
void ListServiceImages(TIndex &client, const TIndex &service)
{
    pugi::xml_node images = client.Root().child("images");
    if (!images)
        images = client.Root().append_child("images");
    QSet<QString> known;
    for (pugi::xml_node image : images.children("image"))
        known.insert(Attr(image, "key"));
    for (pugi::xml_node image : service.Root().child("images").children("image"))
        if (!known.contains(Attr(image, "key"))) {
            known.insert(Attr(image, "key"));
            images.append_copy(image);
        }
}

/** Stores the merged revision and offers its index and the pages coming down; nothing is
 *  stored when an address cannot be offered. */
QHttpServerResponse StoreMerge(const TServiceContext &context, const QString &id, qint64 number, const TAccount &me,
                               const QString &message, const QByteArray &revision, const QByteArray &newIndex,
                               const QHash<QString, TZipRawEntry> &down, QStringList downOrder, const QString &base)
{
    QSqlDatabase db = context.Database();
    if (!db.transaction())
        return Refused(500, QStringLiteral("Cannot store the revision"));
    if (!StoreRevision(context, id, number, me, message, revision)) {
        db.rollback();
        return Refused(500, QStringLiteral("Cannot store the revision"));
    }
    const QString indexUrl = Offer(context, id, newIndex, base);
    QString patchUrl;
    if (!down.isEmpty()) {
        downOrder.append(QLatin1String(IndexEntry));
        const QByteArray downPatch = Container(down, downOrder, newIndex);
        patchUrl = downPatch.isEmpty() ? QString() : Offer(context, id, downPatch, base);
        if (patchUrl.isEmpty()) {
            db.rollback();
            return Refused(500, QStringLiteral("Cannot offer the download"));
        }
    }
    if (indexUrl.isEmpty() || !db.commit()) {
        db.rollback();
        return Refused(500, QStringLiteral("Cannot offer the download"));
    }
    return JsonReply(0, QStringLiteral("ok"),
                     {{QStringLiteral("payload"),
                       QJsonObject{{QStringLiteral("patch"), patchUrl}, {QStringLiteral("index"), indexUrl}}}});
}

} // namespace

bool CreateTeamSyncTables(const TServiceContext &context)
{
    return CreateTables(context, {QStringLiteral("CREATE TABLE IF NOT EXISTS team_parts (cap TEXT PRIMARY KEY, "
                                                 "project_id TEXT NOT NULL, body BLOB NOT NULL, expires INTEGER NOT NULL)")});
}

QHttpServerResponse TeamSyncCheck(const TServiceContext &context, const TAccount &me, const TServiceInput &input,
                                  const QString &AShareBase)
{
    const QString id = input.FieldValue(QStringLiteral("id"));
    if (!IsPlainId(id))
        return Refuse(context, TeamFamily(), TRefusal::MissingId);
    if (!IsMember(context, id, me.UserID))
        return Refuse(context, TeamFamily(), TRefusal::Stranger);
    const TFormPart *file = FilePart(input, "file");
    if (!file)
        return Refused(400, QStringLiteral("Missing project index"));
    TIndex client;
    QString why;
    if (!ReadIndex(file->Data, client, &why))
        return Refused(file->Data.size() > MaxTeamIndexBytes ? 413 : 400, why);
    const std::optional<TRevision> newest = Newest(context, id);
    if (!newest)
        return Refused(404, QStringLiteral("The project has no revision yet."));
    TContainer stored;
    if (auto refused = OpenContainer(newest->Container, stored, RevisionUnreadable(), 500))
        return std::move(*refused);
    const TEditorName names = EditorNames(context);
    const TMoves pages = Compare(client.Pages, stored.Index.Pages, "Page", names);
    const TMoves masters = Compare(client.Masters, stored.Index.Masters, "Master page", names);
    if (pages.IsEmpty() && masters.IsEmpty())
        return Refused(2, QStringLiteral("The project is up to date."));
    return JsonReply(0, QStringLiteral("ok"),
                     {{QStringLiteral("payload"),
                       QJsonObject{{QStringLiteral("base_version"), newest->Number},
                                   {QStringLiteral("ShareURL"), ShareURL(context, id, AShareBase)},
                                   {QStringLiteral("page"), pages.ToJson()},
                                   {QStringLiteral("master"), masters.ToJson()}}}});
}

QHttpServerResponse TeamSyncMerge(const TServiceContext &context, const TAccount &me, const TServiceInput &input,
                                  const QString &ABase)
{
    const QString id = input.FieldValue(QStringLiteral("id"));
    if (!IsPlainId(id))
        return Refuse(context, TeamFamily(), TRefusal::MissingId);
    if (!IsMember(context, id, me.UserID))
        return Refuse(context, TeamFamily(), TRefusal::Stranger);
    bool ok = false;
    const qint64 baseVersion = input.FieldValue(QStringLiteral("baseVersion")).toLongLong(&ok);
    const QString choose = input.FieldValue(QStringLiteral("choose")).toLower();
    if (!ok || (choose != QLatin1String("mine") && choose != QLatin1String("theirs")))
        return Refused(400, QStringLiteral("Missing base version or choice"));
    const TFormPart *diffPart = FilePart(input, "diff");
    const TFormPart *patchPart = FilePart(input, "file");
    if (!diffPart || !patchPart)
        return Refused(400, QStringLiteral("Missing change list or patch"));
    if (diffPart->Data.size() > MaxTeamChangeListBytes)
        return Refused(413, QStringLiteral("The change list is larger than 1 MB."));
    if (patchPart->Data.size() > MaxTeamProjectBytes)
        return Refused(413, QStringLiteral("The patch is larger than 256 MB."));
    QJsonParseError error;
    const QJsonDocument diffDoc = QJsonDocument::fromJson(diffPart->Data, &error);
    if (error.error != QJsonParseError::NoError || !diffDoc.isObject())
        return Refused(400, QStringLiteral("The change list is damaged."));

    const std::optional<TRevision> newest = Newest(context, id);
    if (!newest)
        return Refused(404, QStringLiteral("The project has no revision yet."));
    if (newest->Number != baseVersion)
        return Refused(409, QStringLiteral("The project was changed meanwhile. Please sync again."));

    TContainer patch;
    if (auto refused = OpenContainer(patchPart->Data, patch, QStringLiteral("The patch is damaged.")))
        return std::move(*refused);
    TContainer stored;
    if (auto refused = OpenContainer(newest->Container, stored, RevisionUnreadable(), 500))
        return std::move(*refused);
    TIndex &client = patch.Index;
    const TIndex &service = stored.Index;
    QHash<QString, TZipRawEntry> &entries = stored.Entries;
    QStringList &order = stored.Order;

    const TEditorName names = EditorNames(context);
    TMoves pages = Compare(client.Pages, service.Pages, "Page", names);
    TMoves masters = Compare(client.Masters, service.Masters, "Master page", names);
    pages.Choose(choose == QLatin1String("mine"));
    masters.Choose(choose == QLatin1String("mine"));

    // Only what goes up may be in the patch, and only what the comparison lets go up.
    const QSet<QString> upPages = SetOf(pages.Remote.Add + pages.Remote.Update);
    const QSet<QString> upMasters = SetOf(masters.Remote.Add + masters.Remote.Update);
    const QSet<QString> listedPages = Uploaded(diffDoc.object(), "page");
    const QSet<QString> listedMasters = Uploaded(diffDoc.object(), "master");
    if (!upPages.contains(listedPages) || !upMasters.contains(listedMasters))
        return Refused(400, QStringLiteral("The change list uploads pages that are not to go up."));
    QStringList carried;
    if (!CarriedEntries(patch, listedPages, listedMasters, &carried))
        return Refused(400, QStringLiteral("The patch holds pages that are not to go up."));

    const qint64 number = newest->Number + 1;
    // What comes down, from the service's revision, before the client's tree replaces it.
    QHash<QString, TZipRawEntry> down;
    QStringList downOrder;
    BringDown(pages, service.Pages, false, entries, &down, &downOrder);
    BringDown(masters, service.Masters, true, entries, &down, &downOrder);

    MergeSide(client, service, false, pages, number, me.UserID);
    MergeSide(client, service, true, masters, number, me.UserID);
    ListServiceImages(client, service);
    StampProject(client.Root(), id, number);
    const QByteArray newIndex = IndexBytes(client.Doc);

    // The new revision: the service's entries, the uploaded ones over them, removed pages gone.
    for (const QString &name : carried) {
        if (!entries.contains(name))
            order.append(name);
        entries.insert(name, patch.Entries.value(name));
    }
    for (const TMoves *moves : {&pages, &masters})
        for (const QString &gone : moves->Remote.Remove + moves->Local.Remove) {
            entries.remove(PagePath(gone, moves == &masters));
            entries.remove(ThumbPath(gone));
        }
    const QByteArray revision = Container(entries, order, newIndex);
    if (revision.isEmpty())
        return Refused(500, QStringLiteral("Cannot store the revision"));

    return StoreMerge(context, id, number, me, input.FieldValue(QStringLiteral("message")), revision, newIndex,
                      down, downOrder, ABase);
}

QHttpServerResponse TeamSyncPush(const TServiceContext &context, const TAccount &me, const TServiceInput &input,
                                 const QString &ABase)
{
    const TFormPart *file = FilePart(input, "file");
    if (!file)
        return Refused(400, QStringLiteral("Missing project file"));
    if (file->Data.size() > MaxTeamProjectBytes)
        return Refused(413, QStringLiteral("The project is larger than 256 MB."));
    TContainer pushed;
    if (auto refused = OpenContainer(file->Data, pushed, QStringLiteral("The project file is damaged.")))
        return std::move(*refused);
    TIndex &index = pushed.Index;
    QHash<QString, TZipRawEntry> &entries = pushed.Entries;
    const QString id = RandomHex(16);
    if (id.isEmpty())
        return Refused(500, QStringLiteral("Cannot store the project"));
    // Everything the owner has becomes revision 1; what he removed before never existed.
    for (TSide *side : {&index.Pages, &index.Masters})
        for (const QString &nodeId : side->Order) {
            const TNodeState &n = side->Nodes[nodeId];
            if (n.Deleted) {
                entries.remove(PagePath(nodeId, side == &index.Masters));
                entries.remove(ThumbPath(nodeId));
                RemoveNode(n.Node);
            } else {
                StampNode(n.Node, 1, n.LastEditor > 0 ? n.LastEditor : me.UserID);
            }
        }
    StampProject(index.Root(), id, 1);
    const QByteArray newIndex = IndexBytes(index.Doc);
    const QByteArray container = Container(entries, pushed.Order, newIndex);
    QString title = Attr(index.Root(), "name").trimmed().left(MaxTeamTitleLength);
    if (title.isEmpty())
        title = QStringLiteral("Untitled");
    // The project list shows the platform the file was made for; anything else is a phone.
    static const QRegularExpression platformShape(QStringLiteral("^Mt[A-Za-z]{1,24}$"));
    QString platform = Attr(index.Root().child("params").child("projectParam"), "platform");
    if (!platformShape.match(platform).hasMatch())
        platform = QStringLiteral("MtMobile");
    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    QSqlDatabase db = context.Database();
    if (container.isEmpty() || !db.transaction())
        return Refused(500, QStringLiteral("Cannot store the project"));
    const bool stored =
        Run(context,
            QStringLiteral("INSERT INTO team_projects (id, title, owner_id, platform, created, updated) "
                           "VALUES (?, ?, ?, ?, ?, ?)"),
            {id, title, me.UserID, platform, now, now})
        && Run(context, QStringLiteral("INSERT INTO team_project_members (project_id, user_id, role) VALUES (?, ?, ?)"),
               {id, me.UserID, QStringLiteral("owner")})
        && StoreRevision(context, id, 1, me, input.FieldValue(QStringLiteral("message")), container);
    const QString indexUrl = stored ? Offer(context, id, newIndex, ABase) : QString();
    if (indexUrl.isEmpty() || !db.commit()) {
        db.rollback();
        return Refused(500, QStringLiteral("Cannot store the project"));
    }
    return JsonReply(0, QStringLiteral("ok"),
                     {{QStringLiteral("payload"),
                       QJsonObject{{QStringLiteral("projectID"), id}, {QStringLiteral("indexURL"), indexUrl}}}});
}

std::optional<QByteArray> TeamSyncPart(const TServiceContext &context, const QString &cap)
{
    QSqlQuery select(context.Database());
    select.prepare(QStringLiteral("SELECT body FROM team_parts WHERE cap = ? AND expires >= ?"));
    if (!Exec(select, {cap, QDateTime::currentSecsSinceEpoch()}) || !select.next())
        return std::nullopt;
    return select.value(0).toByteArray();
}

namespace {

QHttpServerResponse CheckRoute(const TServiceContext &context, const TCaller &caller)
{
    return TeamSyncCheck(context, caller.Me, caller.Input, caller.Base + QStringLiteral("/share/"));
}

QHttpServerResponse MergeRoute(const TServiceContext &context, const TCaller &caller)
{
    return TeamSyncMerge(context, caller.Me, caller.Input, caller.Base);
}

QHttpServerResponse PushRoute(const TServiceContext &context, const TCaller &caller)
{
    return TeamSyncPush(context, caller.Me, caller.Input, caller.Base);
}

QHttpServerResponse PartRoute(const TServiceContext &context, const TCaller &caller)
{
    const std::optional<QByteArray> body = TeamSyncPart(context, caller.Args.at(0));
    if (!body)
        return QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound);
    return QHttpServerResponse(QByteArrayLiteral("application/octet-stream"), *body);
}

/** The uploads of the sync are larger than the forms of the other routes. */
QList<TRoute> TeamSyncRoutes()
{
    using enum TMethod;
    using enum TWho;
    return {
        {.Path = "/coprojectsync/check", .Method = Post, .MaxBody = MaxTeamIndexBytes + FormSlack, .Who = Member,
         .Handler = CheckRoute},
        {.Path = "/coprojectsync/merge", .Method = Post,
         .MaxBody = MaxTeamProjectBytes + MaxTeamChangeListBytes + FormSlack, .Who = Member, .Handler = MergeRoute},
        {.Path = "/coprojectsync/push", .Method = Post, .MaxBody = MaxTeamProjectBytes + FormSlack, .Who = Account,
         .Handler = PushRoute},
        {.Path = "/coprojectsync/part/<arg>", .Method = Get, .Who = Anyone, .Handler = PartRoute},
    };
}

} // namespace

void RegisterTeamSyncHandlers(QHttpServer &server, TServiceContext &context)
{
    CreateTeamSyncTables(context);
    AddRoutes(server, context, TeamFamily(), TeamSyncRoutes());
}
