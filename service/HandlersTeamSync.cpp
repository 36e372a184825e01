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
    /** One object per conflict, in the order of Messages, for the client's own sentence in
     *  the user's language: "kind" ("page" or "master"), "id", "name", "editor" (empty when
     *  the service cannot name him), "theirs" and "mine" ("changed" or "removed"), and
     *  "holder" when another member holds the page's lock now. */
    QJsonArray Items;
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
                             {QStringLiteral("messages"), QJsonArray::fromStringList(Messages)},
                             {QStringLiteral("items"), Items}}}};
    }
    /** The lists that apply once the user chose. */
    void Choose(bool mine)
    {
        Local.Append(mine ? MineLocal : TheirsLocal);
        Remote.Append(mine ? MineRemote : TheirsRemote);
    }
};

/** The name of an account by its ID; empty when there is none. */
using TEditorName = std::function<QString(qint64 userId)>;
/** Pages (and master pages) another member holds the lock of: ID to the holder's name. */
using THeld = QHash<QString, QString>;

/**
 * The rule, per ID of either side. The client's node: the revision it came from (v),
 * changed (m) or removed (d) since; the service's: the revision that last changed it
 * (s), or none when the service removed it.
 */
TMoves Compare(const TSide &client, const TSide &service, const char *kind, const TEditorName &editorName,
               const THeld &held = {})
{
    TMoves moves;
    auto conflict = [&](const TNodeState &mine, const TNodeState *theirs) {
        const QString known = theirs ? editorName(theirs->LastEditor) : QString();
        const QString editor = known.isEmpty() ? QStringLiteral("another member") : known;
        const QString name = mine.Name.isEmpty() ? mine.ID : mine.Name;
        QJsonObject item{{QStringLiteral("kind"), std::strcmp(kind, "Page") == 0 ? QStringLiteral("page")
                                                                                 : QStringLiteral("master")},
                         {QStringLiteral("id"), mine.ID},
                         {QStringLiteral("name"), name},
                         {QStringLiteral("editor"), known},
                         {QStringLiteral("theirs"), theirs ? QStringLiteral("changed") : QStringLiteral("removed")},
                         {QStringLiteral("mine"), mine.Deleted ? QStringLiteral("removed") : QStringLiteral("changed")}};
        if (const auto holder = held.constFind(mine.ID); holder != held.cend())
            item.insert(QStringLiteral("holder"), *holder);
        moves.Items.append(item);
        moves.Messages.append(
            QStringLiteral("%1 \"%2\" was %3 by %4 and %5 by you. \"mine\" %6; \"theirs\" %7.")
                .arg(QString::fromLatin1(kind), name, theirs ? QStringLiteral("changed") : QStringLiteral("removed"),
                     editor, mine.Deleted ? QStringLiteral("removed") : QStringLiteral("changed"),
                     mine.Deleted ? QStringLiteral("removes it for everybody")
                                  : QStringLiteral("uploads your version over %1's").arg(editor),
                     theirs ? QStringLiteral("takes %1's version into your file").arg(editor)
                            : QStringLiteral("removes it from your file"))
            + (held.contains(mine.ID)
                   ? QStringLiteral(" %1 is editing it now: \"mine\" is refused until the editing ends.")
                         .arg(held.value(mine.ID))
                   : QString()));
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

/** The refusal of a caller who names no plain project ID or is no member of it; none for
 *  a member (a direct call refuses as the route's admission does). */
std::optional<QHttpServerResponse> RefuseUnlessMember(const TServiceContext &context, const TAccount &me,
                                                      const QString &projectId)
{
    if (!IsPlainId(projectId))
        return Refuse(context, TeamFamily(), TRefusal::MissingId);
    if (!IsMember(context, projectId, me.UserID))
        return Refuse(context, TeamFamily(), TRefusal::Stranger);
    return std::nullopt;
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
        QString name;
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

/** The pages another member holds in the project; none when the locks cannot be read. */
std::optional<THeld> HeldByOthers(const TServiceContext &context, const QString &projectId, qint64 me)
{
    QSqlQuery select(context.Database());
    select.prepare(QStringLiteral("SELECT page_id, name, email FROM team_locks WHERE project_id = ? AND user_id <> ?"));
    if (!Exec(select, {projectId, me}))
        return std::nullopt;
    THeld held;
    while (select.next())
        held.insert(select.value(0).toString(),
                    select.value(1).toString().isEmpty() ? select.value(2).toString() : select.value(1).toString());
    return held;
}

/** A change of a page another member holds: refused, with the page and the holder as fields
 *  of their own for the client's sentence in the user's language. */
QHttpServerResponse HeldRefusal(const QString &page, const QString &holder)
{
    return JsonReply(409, QStringLiteral("The page \"%1\" is being edited by %2.").arg(page, holder),
                     {{QStringLiteral("name"), holder}, {QStringLiteral("page"), page}});
}

/** The first node of AIds another member holds: its name (the first side that names it)
 *  and its holder; none when nobody else holds any. */
std::optional<std::pair<QString, QString>> FirstHeld(const QStringList &AIds, const THeld &held,
                                                     std::initializer_list<const TSide *> sides)
{
    for (const QString &id : AIds) {
        const auto holder = held.constFind(id);
        if (holder == held.cend())
            continue;
        QString name;
        for (const TSide *side : sides)
            if (const auto n = side->Nodes.constFind(id); n != side->Nodes.cend() && name.isEmpty())
                name = n->Name;
        return std::make_pair(name.isEmpty() ? id : name, *holder);
    }
    return std::nullopt;
}

/** The project index of a container, without taking its other entries apart; false when it
 *  holds none that can be read. */
bool ReadContainerIndex(const QByteArray &container, TIndex &index)
{
    try {
        QByteArray bytes = container;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        TZipFileEx zip;
        zip.Open(&buffer, zmRead);
        const int at = zip.IndexOf(QLatin1String(IndexEntry));
        if (at < 0 || zip.GetUncompressedSize(at) > MaxTeamIndexBytes)
            return false;
        QByteArray text;
        TZipFileEx::ExpandRaw(zip.ReadRaw(at), text);
        QString why;
        return ReadIndex(text, index, &why);
    } catch (const std::exception &) {
        return false;
    }
}

/** A stored revision's container; none when the project has no such revision. */
std::optional<QByteArray> RevisionContainer(const TServiceContext &context, const QString &projectId, qint64 number)
{
    QSqlQuery select(context.Database());
    select.prepare(QStringLiteral("SELECT container FROM team_project_revisions WHERE project_id = ? AND number = ?"));
    if (!Exec(select, {projectId, number}) || !select.next())
        return std::nullopt;
    return select.value(0).toByteArray();
}

/** The nearest page above a node that is not removed; empty at the top (and for master
 *  pages, which do not nest). A removed page's children stay, under its parent. */
QString LiveParent(pugi::xml_node e)
{
    for (pugi::xml_node p = e.parent(); p && std::strcmp(p.name(), e.name()) == 0; p = p.parent())
        if (!BoolAttr(p, "isdeleted"))
            return Attr(p, "ID").trimmed();
    return QString();
}

/** Where the nodes of one side sit: each one's parent and each parent's nodes in order;
 *  removed ones left out. */
struct TShape {
    QHash<QString, QString> Parent;
    QHash<QString, QStringList> Children;
    explicit TShape(const TSide &side)
    {
        // The side's order is the document's: siblings come in their order.
        for (const QString &id : side.Order) {
            const TNodeState &n = side.Nodes[id];
            if (n.Deleted)
                continue;
            const QString parent = LiveParent(n.Node);
            Parent.insert(id, parent);
            Children[parent].append(id);
        }
    }
    /** The nodes of AKept before AId under its parent: its place among them. */
    QSet<QString> Before(const QString &AId, const QSet<QString> &AKept) const
    {
        QSet<QString> before;
        for (const QString &s : Children.value(Parent.value(AId))) {
            if (s == AId)
                break;
            if (AKept.contains(s))
                before.insert(s);
        }
        return before;
    }
};

/**
 * Whether the client changed a node's entry in the index since the revision it came from
 * (the base): its title, its parent or its place among the pages that sit under the same
 * parent in both; without that revision, its title or parent against the service's.
 */
class TEntryJudge
{
public:
    TEntryJudge(const TSide &client, const TSide *base, const TSide &service)
        : FClient(client), FBase(base), FService(service), FNow(client), FThen(base ? *base : service)
    {
        for (auto it = FThen.Parent.cbegin(); it != FThen.Parent.cend(); ++it)
            if (const auto now = FNow.Parent.constFind(it.key()); now != FNow.Parent.cend() && *now == it.value())
                FKept.insert(it.key());
    }
    bool Changed(const QString &id) const
    {
        const auto mine = FClient.Nodes.constFind(id);
        if (mine == FClient.Nodes.cend() || mine->Deleted)
            return false; // a removal is an upload of its own
        const bool fromBase = FBase && FBase->Nodes.contains(id);
        const TSide &against = fromBase ? *FBase : FService;
        const auto was = against.Nodes.constFind(id);
        if (was == against.Nodes.cend())
            return false;
        if (mine->Name != was->Name || LiveParent(mine->Node) != LiveParent(was->Node))
            return true;
        return fromBase && FNow.Before(id, FKept) != FThen.Before(id, FKept);
    }

private:
    const TSide &FClient;
    const TSide *FBase;
    const TSide &FService;
    TShape FNow, FThen;
    QSet<QString> FKept;
};

/** Puts a node of the merged tree where the service has it: under the same parent (when
 *  that is in the tree), after the nearest sibling before it there that sits under the same
 *  parent here, else first. Nothing moves a node into its own subtree. */
void PlaceAsService(const QString &id, const TSide &service, QHash<QString, pugi::xml_node> &nodes,
                    pugi::xml_node container)
{
    const auto source = service.Nodes.constFind(id);
    const pugi::xml_node node = nodes.value(id);
    if (source == service.Nodes.cend() || !node)
        return;
    pugi::xml_node parent = container;
    const pugi::xml_node above = source->Node.parent();
    if (std::strcmp(above.name(), source->Node.name()) == 0) {
        const auto it = nodes.constFind(Attr(above, "ID").trimmed());
        if (it == nodes.cend())
            return;
        parent = *it;
    }
    for (pugi::xml_node prev = source->Node.previous_sibling(); prev; prev = prev.previous_sibling()) {
        if (std::strcmp(prev.name(), source->Node.name()) != 0)
            continue;
        const auto it = nodes.constFind(Attr(prev, "ID").trimmed());
        if (it != nodes.cend() && it->parent() == parent) {
            if (*it != node && node.previous_sibling() != *it)
                parent.insert_move_after(node, *it);
            return;
        }
    }
    const pugi::xml_node first = parent.child(source->Node.name());
    if (first == node)
        return;
    if (first)
        parent.insert_move_before(node, first);
    else
        parent.append_move(node);
}

/**
 * The index of the new revision: the client's tree with what the service changed
 * brought in (added, updated, removed) and what goes up stamped with the revision.
 */
void MergeSide(TIndex &client, const TIndex &service, bool master, const TMoves &moves, qint64 number, qint64 me,
               const QSet<QString> &placeAsService)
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
    // In the service's order, so that a parent has its place before its children.
    for (const QString &id : s.Order)
        if (placeAsService.contains(id))
            PlaceAsService(id, s, nodes, container);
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
    // Nothing went up (an empty revision): the client only takes what comes down.
    if (!revision.isEmpty() && !StoreRevision(context, id, number, me, message, revision)) {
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
    if (auto refused = RefuseUnlessMember(context, me, id))
        return std::move(*refused);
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
    // The conflicts name who holds a page now: "mine" would be refused while he does.
    const THeld held = HeldByOthers(context, id, me.UserID).value_or(THeld());
    const TMoves pages = Compare(client.Pages, stored.Index.Pages, "Page", names, held);
    const TMoves masters = Compare(client.Masters, stored.Index.Masters, "Master page", names, held);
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
    if (auto refused = RefuseUnlessMember(context, me, id))
        return std::move(*refused);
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

    // A page another member holds is his: whatever the client chose, nothing of it goes up,
    // neither its content nor its removal nor its entry in the index.
    const std::optional<THeld> held = HeldByOthers(context, id, me.UserID);
    if (!held)
        return Refused(500, QStringLiteral("Cannot read the locks"));
    for (const TMoves *moves : {&pages, &masters})
        // Named as the member's own tree names it.
        if (const auto first = FirstHeld(moves->Remote.Add + moves->Remote.Update + moves->Remote.Remove, *held,
                                         {&client.Pages, &client.Masters, &service.Pages, &service.Masters}))
            return HeldRefusal(first->first, first->second);
    // The revision the client came from tells what the client changed in the index and
    // what it only has not seen yet.
    TIndex base;
    const qint64 baseNumber = IntAttr(client.Root().child("enterprise"), "syncversion");
    std::optional<QByteArray> baseContainer;
    const bool haveBase = baseNumber > 0 && baseNumber <= newest->Number
                          && (baseContainer = RevisionContainer(context, id, baseNumber))
                          && ReadContainerIndex(*baseContainer, base);
    QSet<QString> placePages, placeMasters;
    for (const bool master : {false, true}) {
        const TSide &c = master ? client.Masters : client.Pages;
        const TSide &s = master ? service.Masters : service.Pages;
        const TMoves &moves = master ? masters : pages;
        const TEntryJudge judge(c, haveBase ? (master ? &base.Masters : &base.Pages) : nullptr, s);
        QSet<QString> &place = master ? placeMasters : placePages;
        for (auto it = held->cbegin(); it != held->cend(); ++it) {
            if (!s.Nodes.contains(it.key()))
                continue;
            // A page coming down takes the service's entry whole; otherwise an entry the
            // client changed is an upload of it.
            if (!moves.Local.Update.contains(it.key()) && judge.Changed(it.key())) {
                const TNodeState &n = c.Nodes.contains(it.key()) ? c.Nodes[it.key()] : s.Nodes[it.key()];
                return HeldRefusal(n.Name.isEmpty() ? n.ID : n.Name, it.value());
            }
            place.insert(it.key());
        }
        // What comes down takes the service's place unless the client moved it itself.
        for (const QString &nodeId : moves.Local.Update + moves.Local.Add)
            if (!judge.Changed(nodeId))
                place.insert(nodeId);
    }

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

    // A sync that uploads nothing makes no revision: its index keeps the newest number.
    const bool uploads = !pages.Remote.IsEmpty() || !masters.Remote.IsEmpty();
    const qint64 number = uploads ? newest->Number + 1 : newest->Number;
    // What comes down, from the service's revision, before the client's tree replaces it.
    QHash<QString, TZipRawEntry> down;
    QStringList downOrder;
    BringDown(pages, service.Pages, false, entries, &down, &downOrder);
    BringDown(masters, service.Masters, true, entries, &down, &downOrder);

    MergeSide(client, service, false, pages, number, me.UserID, placePages);
    MergeSide(client, service, true, masters, number, me.UserID, placeMasters);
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
    const QByteArray revision = uploads ? Container(entries, order, newIndex) : QByteArray();
    if (uploads && revision.isEmpty())
        return Refused(500, QStringLiteral("Cannot store the revision"));

    return StoreMerge(context, id, number, me, input.FieldValue(QStringLiteral("message")), revision, newIndex,
                      down, downOrder, ABase);
}

QHttpServerResponse TeamSyncRestore(const TServiceContext &context, const TAccount &me, const TServiceInput &input,
                                    const QString &ABase)
{
    const QString id = input.FieldValue(QStringLiteral("id"));
    if (auto refused = RefuseUnlessMember(context, me, id))
        return std::move(*refused);
    bool ok = false;
    const qint64 wanted = input.FieldValue(QStringLiteral("revision")).toLongLong(&ok);
    if (!ok || wanted <= 0)
        return Refused(400, QStringLiteral("Missing revision"));
    const std::optional<TRevision> newest = Newest(context, id);
    if (!newest)
        return Refused(404, QStringLiteral("The project has no revision yet."));
    const std::optional<QByteArray> chosen =
        wanted <= newest->Number ? RevisionContainer(context, id, wanted) : std::nullopt;
    if (!chosen)
        return Refused(404, QStringLiteral("The project has no such revision."));
    auto answer = [&](const QByteArray &container) -> std::optional<QString> {
        const QString url = Offer(context, id, container, ABase);
        if (url.isEmpty())
            return std::nullopt;
        return url;
    };
    auto reply = [](const QString &url, qint64 number) {
        return JsonReply(0, QStringLiteral("ok"),
                         {{QStringLiteral("payload"),
                           QJsonObject{{QStringLiteral("URL"), url}, {QStringLiteral("revision"), number}}}});
    };
    // The newest revision is what the project holds already: nothing to store.
    if (wanted == newest->Number) {
        const std::optional<QString> url = answer(newest->Container);
        return url ? reply(*url, newest->Number) : Refused(500, QStringLiteral("Cannot offer the download"));
    }
    TContainer restored;
    if (auto refused = OpenContainer(*chosen, restored, RevisionUnreadable(), 500))
        return std::move(*refused);
    TIndex now;
    if (!ReadContainerIndex(newest->Container, now))
        return Refused(500, RevisionUnreadable());
    const std::optional<THeld> held = HeldByOthers(context, id, me.UserID);
    if (!held)
        return Refused(500, QStringLiteral("Cannot read the locks"));

    // The chosen revision becomes the next one: what differs from the newest is stamped
    // with it, so every member's next sync brings it; what is the same keeps its stamp.
    const qint64 number = newest->Number + 1;
    QStringList changed;
    for (const bool master : {false, true}) {
        const TSide &then = master ? restored.Index.Masters : restored.Index.Pages;
        const TSide &current = master ? now.Masters : now.Pages;
        for (const QString &nodeId : then.Order) {
            const TNodeState &node = then.Nodes[nodeId];
            const auto was = current.Nodes.constFind(nodeId);
            if (was != current.Nodes.cend() && was->SyncVersion == node.SyncVersion && was->Name == node.Name
                && LiveParent(was->Node) == LiveParent(node.Node))
                continue;
            changed.append(nodeId);
            StampNode(node.Node, number, me.UserID);
        }
        for (const QString &nodeId : current.Order)
            if (!then.Nodes.contains(nodeId))
                changed.append(nodeId);
    }
    if (const auto first =
            FirstHeld(changed, *held, {&now.Pages, &now.Masters, &restored.Index.Pages, &restored.Index.Masters}))
        return HeldRefusal(first->first, first->second);
    StampProject(restored.Index.Root(), id, number);
    const QByteArray container = Container(restored.Entries, restored.Order, IndexBytes(restored.Index.Doc));
    QSqlDatabase db = context.Database();
    if (container.isEmpty() || !db.transaction())
        return Refused(500, QStringLiteral("Cannot store the revision"));
    QString message = input.FieldValue(QStringLiteral("message"));
    if (message.trimmed().isEmpty())
        message = QStringLiteral("Revision %1 restored").arg(wanted);
    const std::optional<QString> url = StoreRevision(context, id, number, me, message, container)
                                           ? answer(container)
                                           : std::nullopt;
    if (!url || !db.commit()) {
        db.rollback();
        return Refused(500, QStringLiteral("Cannot store the revision"));
    }
    return reply(*url, number);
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

QHttpServerResponse RestoreRoute(const TServiceContext &context, const TCaller &caller)
{
    return TeamSyncRestore(context, caller.Me, caller.Input, caller.Base);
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
        {.Path = "/coprojectsync/restore", .Method = Post, .Who = Member, .Handler = RestoreRoute},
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
