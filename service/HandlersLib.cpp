// The user-library family ("/lib/"): libraries uploaded by their owners, shared with
// other accounts by e-mail, or offered to everyone as public libraries. A library is its
// index (the client's "index.xml" text) and its entries; the bytes of an entry live in the
// data folder under the SHA-256 of their content, so no name a client sent ever becomes a
// path here. Every route takes the account from "Token"; ownership, shares and
// subscriptions come from the tables, never from the request's fields.
#include "HandlersLib.h"
#include "HandlersXml.h"
#include "ServiceCore.h"
#include "ServiceLimits.h"

#include <document/ZipFileEx.h>

#include <pugixml.hpp>

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHttpServer>
#include <QImage>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QSqlQuery>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <optional>
#include <variant>

namespace {

// Lifetime of a download address in seconds. Offer stores Now() + 600 and LibFile serves while
// expires >= Now(): an address made at second 1000 still works at 1600 and is gone at 1601.
constexpr qint64 OfferSeconds = 600;
// CreateLib keeps the index in the library's own row and leaves it out of lib_entries; Archive and
// LackedPatch put it back into a zip under this name.
const QString IndexEntry = QStringLiteral("index.xml");
// The exact spelling matters: LibThumb looks this name up case-sensitively, so CreateLib renames
// an uploaded "Thumb.PNG" to it before storing.
const QString ThumbEntry = QStringLiteral("thumb.png");

// Whole seconds since the epoch, the unit of the "created" and "expires" columns; both sides of
// every expiry test take their time from here.
qint64 Now()
{
    return QDateTime::currentSecsSinceEpoch();
}

// The reply for a failure on the service's own side, such as a query, a commit or an unreadable
// entry; a refused upload answers 400 instead.
QHttpServerResponse Failed(const char *what)
{
    return JsonReply(500, QString::fromLatin1(what));
}

// Given both for an id that does not exist and for a library the caller may not read, so the
// answer does not tell the two apart.
QHttpServerResponse NoSuchLibrary()
{
    return JsonReply(404, QStringLiteral("The library is not on the service."));
}

/** A relative entry name with "/" between plain segments. */
bool IsSafeEntryName(const QString &name)
{
    // A leading "/" would make the name absolute, so it is refused along with empty and overlong
    // names.
    if (name.isEmpty() || name.size() > MaxEntryNameLength || name.startsWith(QLatin1Char('/')))
        return false;
    // Control characters, "\" and ":" are refused: on Windows the last two separate folders and
    // mark drives, so "C:x" or "..\x" would get past a check that splits on "/" alone.
    for (QChar c : name)
        if (c.unicode() < 0x20 || c == QLatin1Char('\\') || c == QLatin1Char(':'))
            return false;
    // Splitting gives an empty segment for "a//b" and for a trailing "/", so both are refused, as
    // are "./a" and "a/../b"; "thumbs/a.png" passes.
    for (const QString &segment : name.split(QLatin1Char('/')))
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String(".."))
            return false;
    return true;
}

/** Files the client makes beside a library while it packs or patches it; never content. */
bool IsTransientEntry(const QString &name)
{
    // Only these names at the top of the archive match; "sub/upload.zip" counts as content.
    return name.compare(QLatin1String("upload.zip"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("upload.xml"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("templib.zip"), Qt::CaseInsensitive) == 0;
}

// Reads the index's "isdeleted" flag: " True " and "1" and "-1" are true; "False", "0", "yes" and
// an empty or missing value are false.
bool TextIsTrue(const QString &text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    bool ok = false;
    const qlonglong n = t.toLongLong(&ok);
    return ok && n != 0;
}

/** One component of a library index. */
struct TComponent {
    QString ID;
    // A deleted component stays in the index as a marker, so that a later sync can tell other
    // clients to delete their copy.
    bool Deleted = false;
};

/** A library index: a root "lib" whose "component" children carry plain ids, each once. */
struct TLibIndex {
    // Owns the nodes that Root() and Find() hand out, so those handles are valid only while this
    // object lives.
    pugi::xml_document Doc;
    // The list as parsed. Later edits to Doc do not reach it: after MergeClientIndex has added or
    // flagged nodes, it still describes the index as it was read.
    QList<TComponent> Components;

    // Fills Doc and Components and must be called once per object, as it appends to Components
    // without clearing it. After false the contents are partial and not meant for use.
    bool Parse(const QByteArray &text)
    {
        // An empty text has no document element and fails here, which is how a request without its
        // "file" part ends up refused as a damaged index.
        if (!Doc.load_buffer(text.constData(), size_t(text.size())))
            return false;
        const pugi::xml_node root = Doc.document_element();
        // The nesting limit is applied before the components are read, so an index that is too
        // deep is turned away whole.
        if (QLatin1String(root.name()) != QLatin1String("lib") || !XmlNestedWithin(root, MaxXmlDepth))
            return false;
        QSet<QString> seen;
        for (pugi::xml_node c = root.child("component"); c; c = c.next_sibling("component")) {
            const QString id = QString::fromUtf8(c.attribute("id").value());
            // Ids become entry names such as "<id>.xml" and "thumbs/<id>.png", hence the plain
            // form. A repeated id would make Find() ambiguous, so it refuses the index.
            if (!IsPlainId(id) || seen.contains(id))
                return false;
            seen.insert(id);
            Components.append({id, TextIsTrue(QString::fromUtf8(c.attribute("isdeleted").value()))});
        }
        return true;
    }
    pugi::xml_node Root() const { return Doc.document_element(); }
    // Gives a null node when no component has the id. Parse lets each id in once, so the first
    // match is the only one.
    pugi::xml_node Find(const QString &id) const
    {
        const QByteArray key = id.toUtf8();
        return Root().find_child_by_attribute("component", "id", key.constData());
    }
    // A missing attribute reads as an empty string, the same as one that is present but empty.
    QString Attribute(const char *name) const { return QString::fromUtf8(Root().attribute(name).value()); }
    QByteArray Text() const
    {
        struct TWriter : pugi::xml_writer {
            QByteArray Out;
            // pugixml hands the text over in pieces, so each call appends.
            void write(const void *data, size_t size) override { Out.append(static_cast<const char *>(data), qsizetype(size)); }
        } writer;
        // Unindented: indentation costs each element its depth in blanks, and the client
        // writes the index it receives in its own layout anyway.
        Doc.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
        return writer.Out;
    }
};

/** The entries of an uploaded zip, checked; the error to answer when it is refused. */
struct TArchive {
    // Filled while reading; after Read returned false it may hold the entries that came before the
    // refused one.
    QList<QPair<QString, QByteArray>> Entries; // in archive order, without folders
    QString Error;

    // Unpacks the whole upload into memory under limits on count, names and total size. Refusals
    // return false with Error set; an exception from the zip reader ends in the catch block and
    // becomes a refusal too.
    bool Read(const QByteArray &bytes)
    {
        try {
            // QBuffer wants a pointer to a non-const array. The copy shares its bytes with the
            // original, so it costs little.
            QByteArray copy = bytes;
            QBuffer buffer(&copy);
            buffer.open(QIODevice::ReadOnly);
            TZipFileEx zip;
            zip.Open(&buffer, zmRead);
            // Folders count towards this limit as well, since it is tested before the loop skips
            // them.
            if (zip.FileCount() > MaxArchiveEntries)
                return Refuse("The archive holds too many entries.");
            qint64 expanded = 0;
            QSet<QString> seen;
            for (int i = 0; i < zip.FileCount(); ++i) {
                const QString name = zip.GetFileName(i);
                if (name.endsWith(QLatin1Char('/')))
                    continue;
                if (!IsSafeEntryName(name))
                    return Refuse("The archive holds an entry outside the library.");
                // Names are compared in lower case, so "A.xml" and "a.xml" in one archive clash.
                // That leaves Find() at most one entry to match.
                if (seen.contains(name.toLower()))
                    return Refuse("The archive holds an entry twice.");
                seen.insert(name.toLower());
                // The declared size is added first, so an entry that announces too much is refused
                // before anything is unpacked.
                expanded += zip.GetUncompressedSize(i);
                if (expanded > MaxArchiveExpanded)
                    return Refuse("The archive unpacks too large.");
                QByteArray data;
                zip.Read(i, data);
                // Adds what the entry unpacked to beyond its declared size: declared 100 and got
                // 150 adds 50, making 150 in all; declared 100 and got 80 adds nothing, and 100
                // stays counted.
                expanded += qMax<qint64>(0, data.size() - qint64(zip.GetUncompressedSize(i)));
                if (expanded > MaxArchiveExpanded)
                    return Refuse("The archive unpacks too large.");
                Entries.append({name, data});
            }
            zip.Close();
        } catch (...) {
            return Refuse("The archive is damaged.");
        }
        return true;
    }
    /** The entry of that name, compared as the client compares it (case ignored). */
    const QByteArray *Find(const QString &name) const
    {
        for (const auto &e : Entries)
            if (e.first.compare(name, Qt::CaseInsensitive) == 0)
                return &e.second;
        return nullptr;
    }

private:
    // Returns false so that a check can record its reason and leave Read in one statement.
    bool Refuse(const char *why)
    {
        Error = QString::fromLatin1(why);
        return false;
    }
};

// Packs the entries in the given order, compressed. An empty array means failure, and Offer in
// turn refuses empty content, so the handlers that pass the result on need no check between.
QByteArray Zip(const QList<QPair<QString, QByteArray>> &entries)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    try {
        TZipFileEx zip;
        zip.Open(&buffer, zmWrite);
        for (const auto &e : entries)
            zip.Add(e.second, e.first, zcDeflate);
        // Closed inside the try block and before the buffer is read, so a failure while finishing
        // the archive also gives the empty result.
        zip.Close();
    } catch (...) {
        return QByteArray();
    }
    return buffer.data();
}

/** One stored library as the routes need it. */
struct TLib {
    QString ID;
    qint64 OwnerID = 0;
    QString OwnerEmail;
    QString OwnerName;
    // Starts at 1 and grows by one with each sync that changed the index and with each stored
    // patch. LibCheck compares the client's number with it.
    qint64 Version = 0;
    bool IsPublic = false;
    // The index as stored, in the form TLibIndex::Text() wrote it; handlers parse it anew for each
    // request.
    QByteArray Index;
};

/** The tables and the entry files of the family. */
class TLibStore
{
public:
    // Keeps only a reference to the context, so a store is cheap to make for each request but must
    // not outlive the context.
    explicit TLibStore(const TServiceContext &AContext) : FContext(AContext) {}

    // Nothing comes back for a malformed id, an unknown one, a library whose owner has no row in
    // users, or a failed query; callers treat all four alike.
    std::optional<TLib> Lib(const QString &id) const
    {
        if (!IsPlainId(id))
            return std::nullopt;
        QSqlQuery q(FContext.Database());
        q.prepare(QStringLiteral("SELECT l.id, l.owner_id, u.email, u.name, l.version, l.is_public, l.index_xml "
                                 "FROM lib_libraries l JOIN users u ON u.id = l.owner_id WHERE l.id = ?"));
        if (!Exec(q, {id}) || !q.next())
            return std::nullopt;
        // The values are taken by position, so this order must follow the column list of the
        // SELECT above.
        return TLib{q.value(0).toString(), q.value(1).toLongLong(), q.value(2).toString(), q.value(3).toString(),
                    q.value(4).toLongLong(), q.value(5).toInt() != 0, q.value(6).toByteArray()};
    }

    bool IsSharedWith(const QString &lib, qint64 user) const
    {
        QSqlQuery q(FContext.Database());
        q.prepare(QStringLiteral("SELECT 1 FROM lib_shares WHERE lib_id = ? AND user_id = ?"));
        return Exec(q, {lib, user}) && q.next();
    }
    bool IsSubscribed(const QString &lib, qint64 user) const
    {
        QSqlQuery q(FContext.Database());
        q.prepare(QStringLiteral("SELECT 1 FROM lib_subscriptions WHERE lib_id = ? AND user_id = ?"));
        return Exec(q, {lib, user}) && q.next();
    }
    /** Who may read a library: its owner, the accounts it is shared with, anyone when public. */
    bool CanRead(const TLib &lib, qint64 user) const
    {
        // The owner and public tests need no query, so the share table is asked only when both
        // fail.
        return lib.OwnerID == user || lib.IsPublic || IsSharedWith(lib.ID, user);
    }

    /** Entry name to content digest. */
    QHash<QString, QString> Entries(const QString &lib) const
    {
        QHash<QString, QString> entries;
        QSqlQuery q(FContext.Database());
        q.prepare(QStringLiteral("SELECT entry, blob FROM lib_entries WHERE lib_id = ?"));
        if (Exec(q, {lib}))
            while (q.next())
                entries.insert(q.value(0).toString(), q.value(1).toString());
        return entries;
    }

    /** Writes the bytes under their digest (once); the digest, or empty on failure. */
    QString PutBlob(const QByteArray &data) const
    {
        const QString digest =
            QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
        const QString path = BlobPath(digest);
        // The name is the hash of the content, so a file already there holds these very bytes and
        // need not be written again.
        if (QFileInfo::exists(path))
            return digest;
        if (!QDir().mkpath(QFileInfo(path).absolutePath()))
            return QString();
        // QSaveFile writes beside the target and moves it into place on commit, so a half-written
        // file never appears under a digest; the early return above depends on that.
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
            return QString();
        return digest;
    }
    // Nothing when the file cannot be opened, which differs from an entry that is stored with no
    // bytes.
    std::optional<QByteArray> Blob(const QString &digest) const
    {
        QFile file(BlobPath(digest));
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return file.readAll();
    }
    // REPLACE works on the primary key (lib_id, entry): a new version of an entry takes over the
    // old row. The old digest is lost with it, so a caller that wants its file removed must note
    // it beforehand.
    bool SetEntry(const QString &lib, const QString &entry, const QString &digest) const
    {
        return Run(FContext, QStringLiteral("INSERT OR REPLACE INTO lib_entries (lib_id, entry, blob) VALUES (?, ?, ?)"),
                   {lib, entry, digest});
    }
    // Removes only the table row; the file stays until DropUnusedBlobs finds that no other row
    // needs it.
    bool DropEntry(const QString &lib, const QString &entry) const
    {
        return Run(FContext, QStringLiteral("DELETE FROM lib_entries WHERE lib_id = ? AND entry = ?"), {lib, entry});
    }
    /** Deletes the files no library refers to any more (after the tables were committed). */
    void DropUnusedBlobs(const QSet<QString> &digests) const
    {
        QSqlQuery q(FContext.Database());
        q.prepare(QStringLiteral("SELECT 1 FROM lib_entries WHERE blob = ? LIMIT 1"));
        for (const QString &d : digests) {
            q.addBindValue(d);
            // The file goes only when the query succeeded and found no row. A digest another
            // library or entry still uses is kept, and so is one whose query failed.
            if (q.exec() && !q.next())
                QFile::remove(BlobPath(d));
        }
    }

    /** A download address for the bytes, valid for a while: "/lib/file/<128 random bits>". */
    QString Offer(const QByteArray &content, const QString &base) const
    {
        const QString key = RandomHex(16);
        // Empty content is how Zip and Archive report failure, so it is turned into a failed offer
        // here and not into an empty download.
        if (key.isEmpty() || content.isEmpty())
            return QString();
        // Expired offers are cleared each time a new one is made, so the table does not keep old
        // archives while it is in use.
        Run(FContext, QStringLiteral("DELETE FROM lib_offers WHERE expires < ?"), {Now()});
        if (!Run(FContext, QStringLiteral("INSERT INTO lib_offers (key, data, expires) VALUES (?, ?, ?)"),
                 {key, content, Now() + OfferSeconds}))
            return QString();
        return base + ApiPath("/lib/file/") + key;
    }

    /** The whole library as a ".zvl": its index first, then its entries. */
    QByteArray Archive(const TLib &lib) const
    {
        QList<QPair<QString, QByteArray>> entries{{IndexEntry, lib.Index}};
        const QHash<QString, QString> stored = Entries(lib.ID);
        QStringList names = stored.keys();
        // A QHash has no fixed order; sorting gives the same library the same order of entries
        // each time.
        names.sort();
        for (const QString &name : names) {
            const std::optional<QByteArray> data = Blob(stored.value(name));
            if (!data)
                return QByteArray();
            entries.append({name, *data});
        }
        return Zip(entries);
    }

    /** Stores the entries of an upload for the library (inside the caller's transaction);
     *  the digests it wrote. */
    bool StoreEntries(const QString &lib, const QList<QPair<QString, QByteArray>> &entries, QString *error) const
    {
        for (const auto &e : entries) {
            const QString digest = PutBlob(e.second);
            if (digest.isEmpty() || !SetEntry(lib, e.first, digest)) {
                *error = QStringLiteral("Cannot store the library");
                return false;
            }
        }
        return true;
    }

private:
    QString BlobPath(const QString &digest) const
    {
        // The first two digits of the digest name a subfolder, so a digest that begins with "ab12"
        // lies in "libfiles/ab/" under its full name; this keeps any one folder from growing too
        // large.
        return QDir(FContext.DataDir).filePath(QStringLiteral("libfiles/") + digest.left(2) + QLatin1Char('/') + digest);
    }

    const TServiceContext &FContext;
};

/** A reply a test has set for a path instead of the real one (only with fixtures). */
std::optional<QHttpServerResponse> SetReply(const TServiceContext &context, const QString &path)
{
    QSqlQuery q(context.Database());
    q.prepare(QStringLiteral("SELECT status, body FROM lib_set_replies WHERE path = ?"));
    // No row for the path, or a failed query, means the real handler's answer is used.
    if (!Exec(q, {path}) || !q.next())
        return std::nullopt;
    int status = q.value(0).toInt();
    // SetLibReply stores the number as it was given, so it is checked here: 404 passes, while 0 or
    // 700 becomes 200.
    if (status < 200 || status > 599)
        status = 200;
    return QHttpServerResponse(QByteArrayLiteral("application/json; charset=utf-8"), q.value(1).toByteArray(),
                               static_cast<QHttpServerResponse::StatusCode>(status));
}

/** Who may use a library: its owner; the accounts it is shared with and, when it is
 *  public, everyone, as members. */
TStanding StandingOf(const TServiceContext &context, const QString &id, qint64 userId)
{
    const TLibStore store(context);
    // An unknown library and one the user may not read both come out as Stranger.
    const std::optional<TLib> lib = store.Lib(id);
    if (!lib)
        return TStanding::Stranger;
    if (lib->OwnerID == userId)
        return TStanding::Owner;
    return store.CanRead(*lib, userId) ? TStanding::Member : TStanding::Stranger;
}

// What LibFor asks for: Read is enough for check, sync and download; Owner is needed to patch,
// remove or manage shares.
enum class TNeed { Read, Owner };

/** The library the request's "id" names, when the caller may use it that way. */
std::variant<TLib, QHttpServerResponse> LibFor(const TLibStore &store, const TCaller &caller, TNeed ANeed)
{
    const std::optional<TLib> lib = store.Lib(caller.Input.Value(QStringLiteral("id")));
    // A library the caller may not read does not exist for him: a share taken back looks
    // like a library deleted on the cloud, which is what the client shows.
    if (!lib || !store.CanRead(*lib, caller.Me.UserID))
        return NoSuchLibrary();
    // Reached only by someone who may read the library, so a 403 reveals nothing new to him: a
    // member gets 403 here, a stranger got 404 above.
    if (ANeed == TNeed::Owner && lib->OwnerID != caller.Me.UserID)
        return JsonReply(403, QStringLiteral("Only the library's owner may do this."));
    return *lib;
}

// The first part of that name wins. A missing part gives an empty array, which the index and
// archive readers are left to refuse.
QByteArray FilePart(const TServiceInput &input, const QString &name)
{
    for (const TFormPart &part : input.Form)
        if (part.Name == name)
            return part.Data;
    return QByteArray();
}

/** The image entries a component file names through its "URL" elements ("images\x.png").
 *  Walked with a list of its own, not by recursion: a stored component is read again at
 *  every sync of its library, so no nesting a client sent may exhaust the stack. */
QStringList ImagesOf(const QByteArray &componentXml)
{
    QStringList images;
    pugi::xml_document doc;
    // A component that is not valid XML simply names no images; it is no error for the sync or the
    // patch.
    if (!doc.load_buffer(componentXml.constData(), size_t(componentXml.size())))
        return images;
    struct TWalker : pugi::xml_tree_walker {
        QStringList *Out;
        bool for_each(pugi::xml_node &node) override
        {
            if (node.type() != pugi::node_element || QLatin1String(node.name()) != QLatin1String("URL"))
                return true;
            QString text = QString::fromUtf8(node.text().get()).trimmed();
            // The client writes paths with "\", entry names use "/".
            text.replace(QLatin1Char('\\'), QLatin1Char('/'));
            // Only the last segment is kept and put under "images/": both "images\x.png" and
            // "..\..\x.png" give "images/x.png". A text that ends in a slash has no file name and
            // is skipped.
            const QString file = text.section(QLatin1Char('/'), -1);
            if (!file.isEmpty())
                *Out << QStringLiteral("images/") + file;
            return true;
        }
    } walker;
    // The walker writes through this pointer, so it must be set before traverse runs.
    walker.Out = &images;
    doc.traverse(walker); // pugixml walks the tree without recursion
    return images;
}

/** A stored library's row for "/lib/list". */
QJsonObject ListObject(const QSqlQuery &q)
{
    return QJsonObject{{QStringLiteral("id"), q.value(0).toString()},
                       {QStringLiteral("name"), q.value(1).toString()},
                       {QStringLiteral("description"), q.value(2).toString()},
                       {QStringLiteral("version"), q.value(3).toLongLong()},
                       {QStringLiteral("ownerEmail"), q.value(4).toString()},
                       {QStringLiteral("SharedCount"), q.value(5).toLongLong()},
                       {QStringLiteral("isPublic"), q.value(6).toInt() != 0}};
}

/** A new library from a checked ".zvl"; its cloud id, or the reply that refuses it. */
std::variant<QString, QHttpServerResponse> CreateLib(const TServiceContext &context, qint64 owner,
                                                     const QByteArray &archive, bool isPublic)
{
    TArchive zvl;
    // The archive is fully checked before the database is touched, so a refused upload leaves no
    // trace there.
    if (!zvl.Read(archive))
        return JsonReply(400, zvl.Error);
    // The client's own import check: an index whose root "lib" has an id with a "-", and a thumbnail.
    const QByteArray *indexText = zvl.Find(IndexEntry);
    TLibIndex index;
    // Text() is used only after Parse succeeded here; the tests run left to right, so the index
    // pointer is known to be set before it is read.
    if (!indexText || !zvl.Find(ThumbEntry) || !index.Parse(*indexText) ||
        !index.Attribute("id").contains(QLatin1Char('-')))
        return JsonReply(400, QStringLiteral("The file is not a library."));
    const TLibStore store(context);
    // The service gives its own id; the "id" attribute inside the index stays as the client wrote
    // it and is not used as a key.
    const QString id = RandomHex(16);
    if (id.isEmpty())
        return Failed("Cannot store the library");
    QSqlDatabase db = context.Database();
    if (!db.transaction())
        return Failed("Cannot store the library");
    QString error;
    QList<QPair<QString, QByteArray>> entries;
    // The index goes into the library's row and the client's working files are dropped. Other
    // names are kept as sent, except the thumbnail, which gets its fixed spelling.
    for (const auto &e : zvl.Entries)
        if (e.first.compare(IndexEntry, Qt::CaseInsensitive) != 0 && !IsTransientEntry(e.first))
            entries.append({e.first.compare(ThumbEntry, Qt::CaseInsensitive) == 0 ? ThumbEntry : e.first, e.second});
    // The library's row and its entries belong to one transaction. The && skips the entries when
    // the row fails, and any failure rolls both back.
    const bool ok =
        Run(context,
            QStringLiteral("INSERT INTO lib_libraries (id, owner_id, name, description, version, is_public, index_xml, "
                           "created) VALUES (?, ?, ?, ?, 1, ?, ?, ?)"),
            {id, owner, index.Attribute("name"), index.Attribute("description"), isPublic ? 1 : 0, index.Text(), Now()}) &&
        store.StoreEntries(id, entries, &error);
    if (!ok || !db.commit()) {
        db.rollback();
        return Failed("Cannot store the library");
    }
    return id;
}


/** A small valid library: an index with that many components, a thumbnail, each
 *  component's file and thumbnail. */
QByteArray MakeSeedArchive(const QString &name, const QString &description, int components)
{
    // Form-style encoding: "My Lib" becomes "My+Lib", and a real "+" becomes "%2B", so the two
    // stay distinct. LibPreview undoes it in the reverse order.
    const auto encode = [](const QString &text) {
        return QString::fromLatin1(QUrl::toPercentEncoding(text, "@!$'()*-._").replace("%20", "+"));
    };
    QImage picture(8, 8, QImage::Format_ARGB32);
    picture.fill(Qt::darkCyan);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
    }
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("lib");
    root.append_attribute("id") = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toUtf8().constData();
    root.append_attribute("name") = encode(name).toUtf8().constData();
    root.append_attribute("description") = encode(description).toUtf8().constData();
    root.append_attribute("version") = "1";
    QList<QPair<QString, QByteArray>> entries;
    for (int i = 0; i < components; ++i) {
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        pugi::xml_node c = root.append_child("component");
        c.append_attribute("id") = id.toUtf8().constData();
        c.append_attribute("name") = QStringLiteral("Item%1").arg(i + 1).toUtf8().constData();
        c.append_attribute("isdeleted") = "False";
        c.append_attribute("createtime") = "2026-01-01 10:00:00 ";
        const QByteArray xml = QStringLiteral("<ComponentLib version=\"4.6\" minAllowVersion=\"4.6\" platform=\"MtMobile\" "
                                              "pageID=\"\" projectID=\"\"><control type=\"Button\" ID=\"%1\" "
                                              "x=\"0\" y=\"0\" width=\"100\" height=\"40\"/></ComponentLib>")
                                   .arg(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper())
                                   .toUtf8();
        // Entry names follow the pattern the sync and patch handlers look for: "<id>.xml" for the
        // component and "thumbs/<id>.png" for its picture.
        entries.append({QStringLiteral("thumbs/") + id + QStringLiteral(".png"), png});
        entries.append({id + QStringLiteral(".xml"), xml});
    }
    struct TWriter : pugi::xml_writer {
        QByteArray Out;
        void write(const void *data, size_t size) override { Out.append(static_cast<const char *>(data), qsizetype(size)); }
    } writer;
    doc.save(writer, "  ", pugi::format_indent | pugi::format_no_declaration, pugi::encoding_utf8);
    // Prepending the thumbnail and then the index puts the index first. It can be written only
    // now, once the loop has added each component to it.
    entries.prepend({ThumbEntry, png});
    entries.prepend({IndexEntry, writer.Out});
    return Zip(entries);
}

// A download address needs no token: knowing its 128 random bits is the permission.
QHttpServerResponse LibFile(const TServiceContext &context, const TCaller &caller)
{
    const QString key = caller.Args.at(0);
    QSqlQuery q(context.Database());
    q.prepare(QStringLiteral("SELECT data FROM lib_offers WHERE key = ? AND expires >= ?"));
    // An unknown key and an expired one get the same 404. Reading does not use the offer up: the
    // address can be fetched again until it expires.
    if (!Exec(q, {key, Now()}) || !q.next())
        return QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound);
    return QHttpServerResponse(QByteArrayLiteral("application/zip"), q.value(0).toByteArray());
}

// The pictures and pages of the public catalogue are public.
QHttpServerResponse LibThumb(const TServiceContext &context, const TCaller &caller)
{
    const QString id = caller.Args.at(0);
    const TLibStore store(context);
    const std::optional<TLib> lib = store.Lib(id);
    // A private or unknown library leaves the digest empty, as does one without a thumbnail, and
    // all of them end in the same 404.
    const QString digest = lib && lib->IsPublic ? store.Entries(lib->ID).value(ThumbEntry) : QString();
    const std::optional<QByteArray> data = digest.isEmpty() ? std::nullopt : store.Blob(digest);
    if (!data)
        return QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound);
    return QHttpServerResponse(QByteArrayLiteral("image/png"), *data);
}

QHttpServerResponse LibPreview(const TServiceContext &context, const TCaller &caller)
{
    const QString id = caller.Args.at(0);
    const std::optional<TLib> lib = TLibStore(context).Lib(id);
    if (!lib || !lib->IsPublic)
        return QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound);
    TLibIndex index;
    index.Parse(lib->Index);
    // "+" must become a blank before the percent codes are decoded: "a%2Bb+c" turns into "a%2Bb c"
    // and then "a+b c". The other way round, the real plus would be lost.
    const QString name = QUrl::fromPercentEncoding(index.Attribute("name").replace(QLatin1Char('+'), QLatin1Char(' ')).toUtf8());
    const QString page = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title></head>"
                                        "<body><h1>%1</h1></body></html>")
                             .arg(name.toHtmlEscaped());
    return QHttpServerResponse(QByteArrayLiteral("text/html; charset=utf-8"), page.toUtf8());
}

QHttpServerResponse LibUpload(const TServiceContext &context, const TCaller &caller)
{
    // Uploads through this route are private; CreateLib's last argument is true only on the
    // seeding path.
    auto made = CreateLib(context, caller.Me.UserID, FilePart(caller.Input, QStringLiteral("file")), false);
    if (auto *reply = std::get_if<QHttpServerResponse>(&made))
        return std::move(*reply);
    // The 1 matches the version CreateLib writes into the new row.
    return JsonReply(0, QStringLiteral("ok"),
                     QJsonObject{{QStringLiteral("id"), std::get<QString>(made)}, {QStringLiteral("version"), 1}});
}

QHttpServerResponse LibCheck(const TServiceContext &context, const TCaller &caller)
{
    auto found = LibFor(TLibStore(context), caller, TNeed::Read);
    if (auto *reply = std::get_if<QHttpServerResponse>(&found))
        return std::move(*reply);
    const TLib &lib = std::get<TLib>(found);
    // Compared as text: with version 3 stored, "3" needs no sync, while "2", "03" or a missing
    // parameter does.
    const bool needSync = caller.Input.Value(QStringLiteral("version")) != QString::number(lib.Version);
    return JsonReply(0, QStringLiteral("ok"), QJsonObject{{QStringLiteral("needSync"), needSync}});
}

/** What a sync makes of the client's index: the components named for deletion and asked
 *  for, the owner's deletions, and whether the stored index changed. */
struct TSyncOutcome {
    // ToDelete is what the client should remove, ToUpload what he should send with the next patch.
    QJsonArray ToDelete, ToUpload;
    // Components the owner deleted in this sync; StoreSync removes their files and thumbnails from
    // the entries.
    QStringList Dropped;
    // True only when the stored document was edited; it decides whether the version rises and
    // which index the client gets back. Asking for uploads alone does not set it.
    bool Changed = false;
};

/** The owner's new components, deletions, name and description go into the stored index;
 *  the components he lists that the service has no file of are asked for; those stored as
 *  deleted are named for deletion. Someone the library is shared with only receives. */
TSyncOutcome MergeClientIndex(const TLibIndex &client, TLibIndex &stored, bool owner,
                              const std::function<bool(const QString &)> &hasFile)
{
    // Taken from the parsed list, so components appended during the loop below are not mistaken
    // for ones already stored.
    QHash<QString, bool> storedDeleted;
    for (const TComponent &c : stored.Components)
        storedDeleted.insert(c.ID, c.Deleted);

    TSyncOutcome out;
    for (const TComponent &c : client.Components) {
        const auto it = storedDeleted.constFind(c.ID);
        // A stored deletion is final: a client that still lists the component as live is told to
        // delete it, and even the owner's copy does not revive it.
        if (it != storedDeleted.cend() && *it) {
            if (!c.Deleted)
                out.ToDelete.append(c.ID);
            continue;
        }
        if (!owner)
            continue;
        if (it == storedDeleted.cend()) {
            // The whole node is copied, with its attributes and children. If the client has
            // already flagged it as deleted, the marker is stored but no file is asked for below.
            stored.Root().append_copy(client.Find(c.ID));
            out.Changed = true;
        } else if (c.Deleted) {
            // The node is flagged and not removed, so that clients which still hold the component
            // hear of the deletion at their next sync.
            pugi::xml_node node = stored.Find(c.ID);
            pugi::xml_attribute flag = node.attribute("isdeleted");
            (flag ? flag : node.append_attribute("isdeleted")).set_value("True");
            out.Dropped << c.ID;
            out.Changed = true;
            continue;
        }
        // Covers both a component added just now and one stored earlier whose file never arrived,
        // so an upload that was broken off is asked for again at the next sync.
        if (!c.Deleted && !hasFile(c.ID))
            out.ToUpload.append(c.ID);
    }
    if (owner) {
        for (const char *attr : {"name", "description"}) {
            // The owner's value wins even when it is empty; a missing attribute reads as empty and
            // so clears the stored one.
            const QString mine = client.Attribute(attr);
            if (stored.Attribute(attr) != mine) {
                pugi::xml_attribute a = stored.Root().attribute(attr);
                if (!a)
                    a = stored.Root().append_attribute(attr);
                a.set_value(mine.toUtf8().constData());
                out.Changed = true;
            }
        }
    }
    return out;
}

/** The stored components the client lacks, with their thumbnails and pictures, behind an
 *  index of only them; empty when he lacks none, none when a file cannot be read. */
std::optional<QList<QPair<QString, QByteArray>>> LackedPatch(const TLibStore &store, const TLib &lib,
                                                             const TLibIndex &stored, const QSet<QString> &clientIds,
                                                             const QHash<QString, QString> &entries)
{
    // A component that is in the index but whose file has not been uploaded yet cannot be sent, so
    // it is left out of the patch and of the patch's index.
    const auto hasFile = [&](const QString &id) { return entries.contains(id + QStringLiteral(".xml")); };
    QList<QPair<QString, QByteArray>> patch;
    TLibIndex patchIndex;
    // Parsed from the index as it was before the merge. What the owner added in this sync is
    // therefore not in it, and he is not sent his own components back.
    patchIndex.Parse(lib.Index);
    for (const TComponent &c : stored.Components)
        if (clientIds.contains(c.ID) || c.Deleted || !hasFile(c.ID))
            patchIndex.Root().remove_child(patchIndex.Find(c.ID));
    for (const TComponent &c : stored.Components) {
        if (clientIds.contains(c.ID) || c.Deleted || !hasFile(c.ID))
            continue;
        const std::optional<QByteArray> xml = store.Blob(entries.value(c.ID + QStringLiteral(".xml")));
        // A missing component file fails the whole patch, while a missing picture or thumbnail
        // below is only left out.
        if (!xml)
            return std::nullopt;
        for (const QString &image : ImagesOf(*xml))
            if (const auto data = entries.contains(image) ? store.Blob(entries.value(image)) : std::nullopt)
                patch.append({image, *data});
        const QString thumb = QStringLiteral("thumbs/") + c.ID + QStringLiteral(".png");
        if (const auto data = entries.contains(thumb) ? store.Blob(entries.value(thumb)) : std::nullopt)
            patch.append({thumb, *data});
        patch.append({c.ID + QStringLiteral(".xml"), *xml});
    }
    // The index is added only when something is sent; an empty list tells LibSync to make no
    // offer.
    if (!patch.isEmpty())
        patch.prepend({IndexEntry, patchIndex.Text()});
    return patch;
}

/** Stores what the owner's sync changed: the asked-for components for the patch, his
 *  deletions and the new index (version + 1 when it changed). The digests of dropped
 *  entries go to ADigests; false when storing failed (nothing is stored then). */
bool StoreSync(const TServiceContext &context, const TLibStore &store, TLib &lib, const TSyncOutcome &outcome,
               const TLibIndex &stored, const QHash<QString, QString> &entries, QSet<QString> *digests)
{
    QSqlDatabase db = context.Database();
    if (!db.transaction())
        return false;
    if (outcome.Changed)
        ++lib.Version;
    // The list of awaited components is replaced as a whole at each sync, so LibPatch accepts just
    // what the latest one asked for.
    bool ok = Run(context, QStringLiteral("DELETE FROM lib_pending WHERE lib_id = ?"), {lib.ID});
    for (const QJsonValue &v : outcome.ToUpload)
        ok = ok && Run(context, QStringLiteral("INSERT INTO lib_pending (lib_id, component_id) VALUES (?, ?)"),
                       {lib.ID, v.toString()});
    for (const QString &id : outcome.Dropped)
        for (const QString &entry : {id + QStringLiteral(".xml"), QStringLiteral("thumbs/") + id + QStringLiteral(".png")})
            if (entries.contains(entry)) {
                // The digest is noted before the row goes, since afterwards nothing links the
                // entry to its file.
                digests->insert(entries.value(entry));
                ok = ok && store.DropEntry(lib.ID, entry);
            }
    if (outcome.Changed)
        ok = ok && Run(context,
                       QStringLiteral("UPDATE lib_libraries SET version = ?, index_xml = ?, name = ?, "
                                      "description = ? WHERE id = ?"),
                       {lib.Version, stored.Text(), stored.Attribute("name"), stored.Attribute("description"), lib.ID});
    if (!ok || !db.commit()) {
        db.rollback();
        return false;
    }
    return true;
}

// The client's index against the stored one: the owner's changes are stored, the
// components the service lacks asked for, the ones the client lacks sent back as a patch.
QHttpServerResponse LibSync(const TServiceContext &context, const TCaller &caller)
{
    const TLibStore store(context);
    auto found = LibFor(store, caller, TNeed::Read);
    if (auto *reply = std::get_if<QHttpServerResponse>(&found))
        return std::move(*reply);
    // A copy, because StoreSync raises its version. Its Index stays the old text, which
    // LackedPatch relies on.
    TLib lib = std::get<TLib>(found);
    const bool owner = lib.OwnerID == caller.Me.UserID;
    TLibIndex client, stored;
    // Damage in the client's index is his error, 400; damage in the stored one below is the
    // service's, 500.
    if (!client.Parse(FilePart(caller.Input, QStringLiteral("file"))))
        return JsonReply(400, QStringLiteral("The index is damaged."));
    if (!stored.Parse(lib.Index))
        return Failed("The stored index is damaged");
    const QHash<QString, QString> entries = store.Entries(lib.ID);
    // Includes components the client marks as deleted, so those are not sent back to him in the
    // patch.
    QSet<QString> clientIds;
    for (const TComponent &c : client.Components)
        clientIds.insert(c.ID);

    // The order counts: the merge runs in memory, the patch is read next, and only then is
    // anything stored. A library that cannot be read thus fails before the tables change.
    const TSyncOutcome outcome = MergeClientIndex(client, stored, owner, [&](const QString &id) {
        return entries.contains(id + QStringLiteral(".xml"));
    });
    const auto patch = LackedPatch(store, lib, stored, clientIds, entries);
    if (!patch)
        return Failed("Cannot read the library");
    QSet<QString> digests;
    // Only the owner's sync writes. For a member the outcome has no changes, the digests stay
    // empty and the reply carries the stored index and version.
    if (owner && !StoreSync(context, store, lib, outcome, stored, entries, &digests))
        return Failed("Cannot store the index");
    store.DropUnusedBlobs(digests);
    // Stays empty when the client lacks nothing; that is a normal answer, while an empty result
    // from Offer is a failure.
    QString patchPath;
    if (!patch->isEmpty()) {
        patchPath = store.Offer(Zip(*patch), caller.Base);
        if (patchPath.isEmpty())
            return Failed("Cannot offer the patch");
    }
    return JsonReply(0, QStringLiteral("ok"),
                     QJsonObject{{QStringLiteral("toDelete"), outcome.ToDelete},
                                 {QStringLiteral("toUpload"), outcome.ToUpload},
                                 {QStringLiteral("newIndex"), QString::fromUtf8(outcome.Changed ? stored.Text() : lib.Index)},
                                 {QStringLiteral("version"), lib.Version},
                                 {QStringLiteral("patchPath"), patchPath}});
}

// The components the last sync asked for (their files, thumbnails and the pictures they
// name) and the library thumbnail; anything else in the patch is left out.
QHttpServerResponse LibPatch(const TServiceContext &context, const TCaller &caller)
{
    const TLibStore store(context);
    auto found = LibFor(store, caller, TNeed::Owner);
    if (auto *reply = std::get_if<QHttpServerResponse>(&found))
        return std::move(*reply);
    TLib lib = std::get<TLib>(found);
    TArchive patch;
    if (!patch.Read(FilePart(caller.Input, QStringLiteral("file"))))
        return JsonReply(400, patch.Error);
    // Written by the owner's last sync. With no rows, or a failed query, no component is accepted.
    QSet<QString> pending;
    {
        QSqlQuery q(context.Database());
        q.prepare(QStringLiteral("SELECT component_id FROM lib_pending WHERE lib_id = ?"));
        if (Exec(q, {lib.ID}))
            while (q.next())
                pending.insert(q.value(0).toString());
    }
    QList<QPair<QString, QByteArray>> accepted;
    QSet<QString> images, delivered;
    // A first pass over the components alone: a picture may come before the file that names it, so
    // the set of wanted images must be complete before other entries are judged.
    for (const auto &e : patch.Entries)
        if (e.first.endsWith(QStringLiteral(".xml")) && pending.contains(e.first.chopped(4))) {
            accepted.append(e);
            delivered.insert(e.first.chopped(4));
            for (const QString &image : ImagesOf(e.second))
                images.insert(image);
        }
    for (const auto &e : patch.Entries) {
        // "thumbs/AB-1.png" gives "AB-1": seven characters off the front, four off the end. For
        // "thumbs/.png" the result is empty and the test below rejects it.
        const QString thumbOf = e.first.startsWith(QStringLiteral("thumbs/")) && e.first.endsWith(QStringLiteral(".png"))
                                    ? e.first.mid(7).chopped(4)
                                    : QString();
        if (e.first == ThumbEntry || images.contains(e.first) || (!thumbOf.isEmpty() && delivered.contains(thumbOf)))
            accepted.append(e);
    }
    // Read before storing, because StoreEntries overwrites the rows and the old digests would be
    // lost.
    const QHash<QString, QString> before = store.Entries(lib.ID);
    QSqlDatabase db = context.Database();
    if (!db.transaction())
        return Failed("Cannot store the patch");
    QString error;
    // Other clients see the raised number through LibCheck and sync again, which brings them the
    // files that have now arrived.
    ++lib.Version;
    bool ok = store.StoreEntries(lib.ID, accepted, &error) &&
              Run(context, QStringLiteral("UPDATE lib_libraries SET version = ? WHERE id = ?"), {lib.Version, lib.ID});
    // Only what was delivered is struck off; components still missing stay pending, so the client
    // can send them in a further patch.
    for (const QString &id : std::as_const(delivered))
        ok = ok && Run(context, QStringLiteral("DELETE FROM lib_pending WHERE lib_id = ? AND component_id = ?"),
                       {lib.ID, id});
    if (!ok || !db.commit()) {
        db.rollback();
        return Failed("Cannot store the patch");
    }
    QSet<QString> replaced;
    for (const auto &e : accepted)
        if (before.contains(e.first))
            replaced.insert(before.value(e.first));
    // An entry sent again with the same bytes has its old digest in this set too, but the new row
    // still refers to it, so the file is kept.
    store.DropUnusedBlobs(replaced);
    return JsonReply(0, QStringLiteral("ok"),
                     QJsonObject{{QStringLiteral("newIndex"), QString::fromUtf8(lib.Index)},
                                 {QStringLiteral("version"), lib.Version}});
}

QHttpServerResponse LibDownload(const TServiceContext &context, const TCaller &caller)
{
    const TLibStore store(context);
    auto found = LibFor(store, caller, TNeed::Read);
    if (auto *reply = std::get_if<QHttpServerResponse>(&found))
        return std::move(*reply);
    // An unreadable entry makes Archive return nothing, which Offer turns into an empty address,
    // so one test covers both failures.
    const QString url = store.Offer(store.Archive(std::get<TLib>(found)), caller.Base);
    if (url.isEmpty())
        return Failed("Cannot offer the library");
    return JsonReply(0, QStringLiteral("ok"), QJsonObject{{QStringLiteral("URL"), url}});
}

QHttpServerResponse LibRemove(const TServiceContext &context, const TCaller &caller)
{
    const TLibStore store(context);
    auto found = LibFor(store, caller, TNeed::Owner);
    if (auto *reply = std::get_if<QHttpServerResponse>(&found))
        return std::move(*reply);
    const QString id = std::get<TLib>(found).ID;
    // Collected first, as the rows that hold the digests are about to go; a set, since two entries
    // with equal bytes share one file.
    QSet<QString> digests;
    for (const QString &d : store.Entries(id))
        digests.insert(d);
    QSqlDatabase db = context.Database();
    if (!db.transaction())
        return Failed("Cannot remove the library");
    bool ok = true;
    // The tables have no foreign keys, so each one that refers to the library must be named here.
    // A new table with a lib_id column has to be added to this list.
    for (const char *table : {"lib_libraries", "lib_entries", "lib_shares", "lib_subscriptions", "lib_pending"}) {
        // The table names are the fixed list above, never input.
        const QString column = QLatin1String(table) == QLatin1String("lib_libraries") ? QStringLiteral("id")
                                                                                       : QStringLiteral("lib_id");
        ok = ok && Run(context, QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(QLatin1String(table), column), {id});
    }
    if (!ok || !db.commit()) {
        db.rollback();
        return Failed("Cannot remove the library");
    }
    // Bytes that another library also uses survive, as its rows still refer to them.
    store.DropUnusedBlobs(digests);
    return JsonReply(0, QStringLiteral("ok"));
}

QHttpServerResponse LibShare(const TServiceContext &context, const TCaller &caller)
{
    auto found = LibFor(TLibStore(context), caller, TNeed::Owner);
    if (auto *reply = std::get_if<QHttpServerResponse>(&found))
        return std::move(*reply);
    const QString email = caller.Input.FieldValue(QStringLiteral("email"));
    QSqlQuery user(context.Database());
    user.prepare(QStringLiteral("SELECT id, email FROM users WHERE email = ?"));
    // The length is tested before the query runs. An empty, overlong or unregistered address gets
    // the same 404.
    if (email.isEmpty() || email.size() > MaxEmailLength || !Exec(user, {email}) || !user.next())
        return JsonReply(404, QStringLiteral("No account is registered with this e-mail address."));
    const qint64 userId = user.value(0).toLongLong();
    if (userId == caller.Me.UserID)
        return JsonReply(400, QStringLiteral("The library is yours already."));
    // IGNORE makes sharing twice with one account harmless: the existing row stays and the reply
    // is again "ok".
    if (!Run(context, QStringLiteral("INSERT OR IGNORE INTO lib_shares (lib_id, user_id) VALUES (?, ?)"),
             {std::get<TLib>(found).ID, userId}))
        return Failed("Cannot store the share");
    return JsonReply(0, QStringLiteral("ok"),
                     QJsonObject{{QStringLiteral("user"), QJsonObject{{QStringLiteral("id"), userId},
                                                                      {QStringLiteral("email"), user.value(1).toString()}}}});
}

QHttpServerResponse LibUnshare(const TServiceContext &context, const TCaller &caller)
{
    auto found = LibFor(TLibStore(context), caller, TNeed::Owner);
    if (auto *reply = std::get_if<QHttpServerResponse>(&found))
        return std::move(*reply);
    bool number = false;
    // A missing or non-numeric value, such as "abc", leaves the flag false and is refused below.
    const qint64 userId = caller.Input.FieldValue(QStringLiteral("userID")).toLongLong(&number);
    if (!number)
        return JsonReply(400, QStringLiteral("Missing account"));
    // Deleting a share that does not exist matches no row and still answers "ok".
    if (!Run(context, QStringLiteral("DELETE FROM lib_shares WHERE lib_id = ? AND user_id = ?"),
             {std::get<TLib>(found).ID, userId}))
        return Failed("Cannot remove the share");
    return JsonReply(0, QStringLiteral("ok"));
}

QHttpServerResponse LibSharedUsers(const TServiceContext &context, const TCaller &caller)
{
    auto found = LibFor(TLibStore(context), caller, TNeed::Owner);
    if (auto *reply = std::get_if<QHttpServerResponse>(&found))
        return std::move(*reply);
    QSqlQuery q(context.Database());
    q.prepare(QStringLiteral("SELECT u.id, u.email FROM lib_shares s JOIN users u ON u.id = s.user_id "
                             "WHERE s.lib_id = ? ORDER BY s.rowid"));
    if (!Exec(q, {std::get<TLib>(found).ID}))
        return Failed("Cannot read the shares");
    QJsonArray users;
    while (q.next())
        users.append(QJsonObject{{QStringLiteral("id"), q.value(0).toLongLong()},
                                 {QStringLiteral("email"), q.value(1).toString()}});
    return JsonReply(0, QStringLiteral("ok"), QJsonObject{{QStringLiteral("users"), users}});
}

// The caller's own libraries and those shared with him; public ones he only subscribed
// to come through the public list.
QHttpServerResponse LibList(const TServiceContext &context, const TCaller &caller)
{
    QSqlQuery q(context.Database());
    q.prepare(QStringLiteral(
        "SELECT l.id, l.name, l.description, l.version, u.email, "
        "(SELECT COUNT(*) FROM lib_shares s WHERE s.lib_id = l.id), l.is_public "
        "FROM lib_libraries l JOIN users u ON u.id = l.owner_id "
        "WHERE l.owner_id = ? OR l.id IN (SELECT lib_id FROM lib_shares WHERE user_id = ?) ORDER BY l.created, l.id"));
    if (!Exec(q, {caller.Me.UserID, caller.Me.UserID}))
        return Failed("Cannot read the libraries");
    QJsonArray libs;
    while (q.next())
        libs.append(ListObject(q));
    return JsonReply(0, QStringLiteral("ok"), QJsonObject{{QStringLiteral("libs"), libs}});
}

// Lists every public library, the caller's own included. "SharedCount" counts subscriptions here,
// whereas LibList counts shares under the same name; "isAdded" tells whether this caller has
// subscribed.
QHttpServerResponse LibPublicLibs(const TServiceContext &context, const TCaller &caller)
{
    QSqlQuery q(context.Database());
    q.prepare(QStringLiteral(
        "SELECT l.id, l.name, l.description, l.version, "
        "(SELECT COUNT(*) FROM lib_subscriptions s WHERE s.lib_id = l.id), u.id, u.name, u.email, "
        "EXISTS (SELECT 1 FROM lib_subscriptions s WHERE s.lib_id = l.id AND s.user_id = ?) "
        "FROM lib_libraries l JOIN users u ON u.id = l.owner_id WHERE l.is_public = 1 ORDER BY l.created, l.id"));
    if (!Exec(q, {caller.Me.UserID}))
        return Failed("Cannot read the libraries");
    const QString base = caller.Base;
    QJsonArray libs;
    while (q.next()) {
        const QString id = q.value(0).toString();
        libs.append(QJsonObject{{QStringLiteral("id"), id},
                                {QStringLiteral("name"), q.value(1).toString()},
                                {QStringLiteral("description"), q.value(2).toString()},
                                {QStringLiteral("version"), q.value(3).toLongLong()},
                                {QStringLiteral("SharedCount"), q.value(4).toLongLong()},
                                {QStringLiteral("thumbURL"), base + ApiPath("/lib/thumb/") + id},
                                {QStringLiteral("userID"), q.value(5).toLongLong()},
                                {QStringLiteral("userName"), q.value(6).toString()},
                                {QStringLiteral("userEmail"), q.value(7).toString()},
                                {QStringLiteral("isAdded"), q.value(8).toInt() != 0},
                                {QStringLiteral("previewURL"), base + ApiPath("/lib/preview/") + id}});
    }
    return JsonReply(0, QStringLiteral("ok"), QJsonObject{{QStringLiteral("libs"), libs}});
}

// A public library of "owner" (a registered e-mail), or a private one with "public" 0:
// "name", "description", "components" (how many, 1 unless told), or a whole ".zvl" as
// the "file" part. Its cloud id comes back as "id".
QHttpServerResponse SeedPublicLib(const TServiceContext &context, const TCaller &caller)
{
    const TServiceInput &input = caller.Input;
    QSqlQuery owner(context.Database());
    owner.prepare(QStringLiteral("SELECT id FROM users WHERE email = ?"));
    if (!Exec(owner, {input.Value(QStringLiteral("owner"))}) || !owner.next())
        return JsonReply(404, QStringLiteral("No such owner"));
    // A given file takes precedence; name, description and component count are then not used.
    QByteArray archive = FilePart(input, QStringLiteral("file"));
    if (archive.isEmpty()) {
        bool ok = false;
        int count = input.Value(QStringLiteral("components")).toInt(&ok);
        archive = MakeSeedArchive(input.Value(QStringLiteral("name")), input.Value(QStringLiteral("description")),
                                  ok ? qBound(0, count, MaxSeedComponents) : 1);
    }
    auto made = CreateLib(context, owner.value(0).toLongLong(), archive,
                          input.Value(QStringLiteral("public")) != QLatin1String("0"));
    if (auto *reply = std::get_if<QHttpServerResponse>(&made))
        return std::move(*reply);
    return JsonReply(0, QStringLiteral("ok"), QJsonObject{{QStringLiteral("id"), std::get<QString>(made)}});
}

// A raw reply ("body", with the HTTP "status", 200 unless told) for every request to a
// "/lib/" path ("path", such as "/lib/check"); an empty body takes it away.
QHttpServerResponse SetLibReply(const TServiceContext &context, const TCaller &caller)
{
    const TServiceInput &input = caller.Input;
    const QString path = input.Value(QStringLiteral("path"));
    const QString body = input.Value(QStringLiteral("body"));
    // A missing or unreadable status comes out as 0, which is stored as 200 below.
    const int status = input.Value(QStringLiteral("status")).toInt();
    const bool ok = body.isEmpty()
                        ? Run(context, QStringLiteral("DELETE FROM lib_set_replies WHERE path = ?"), {path})
                        : Run(context,
                              QStringLiteral("INSERT OR REPLACE INTO lib_set_replies (path, status, body) VALUES (?, ?, ?)"),
                              {path, status == 0 ? 200 : status, body.toUtf8()});
    if (!ok)
        return JsonReply(500, QStringLiteral("Cannot store the reply"));
    return JsonReply(0, QStringLiteral("ok"));
}

// What the service holds of a library, as the tests read it back.
QHttpServerResponse LibState(const TServiceContext &context, const TCaller &caller)
{
    const TServiceInput &input = caller.Input;
    const TLibStore store(context);
    // Looked up straight from the store, as the route runs without an account for LibFor to
    // compare.
    const std::optional<TLib> lib = store.Lib(input.Value(QStringLiteral("id")));
    if (!lib)
        return NoSuchLibrary();
    QJsonArray entries;
    const QHash<QString, QString> stored = store.Entries(lib->ID);
    QStringList names = stored.keys();
    // Sorted because the hash has no fixed order, so tests can compare the list directly.
    names.sort();
    for (const QString &n : names)
        entries.append(n);
    QJsonArray shares;
    QSqlQuery q(context.Database());
    q.prepare(QStringLiteral("SELECT u.email FROM lib_shares s JOIN users u ON u.id = s.user_id WHERE s.lib_id = ? "
                             "ORDER BY s.rowid"));
    if (Exec(q, {lib->ID}))
        while (q.next())
            shares.append(q.value(0).toString());
    return JsonReply(0, QStringLiteral("ok"),
                     QJsonObject{{QStringLiteral("version"), lib->Version},
                                 {QStringLiteral("index"), QString::fromUtf8(lib->Index)},
                                 {QStringLiteral("entries"), entries},
                                 {QStringLiteral("shares"), shares},
                                 {QStringLiteral("public"), lib->IsPublic}});
}

// Both directions need the library to be public at the time of the call. Adding twice or removing
// what was not added changes nothing and still succeeds.
QHttpServerResponse Subscription(const TServiceContext &context, const TCaller &caller, bool add)
{
    const std::optional<TLib> lib = TLibStore(context).Lib(caller.SubjectID);
    if (!lib || !lib->IsPublic)
        return NoSuchLibrary();
    const bool ok = add ? Run(context,
                              QStringLiteral("INSERT OR IGNORE INTO lib_subscriptions (lib_id, user_id) VALUES (?, ?)"),
                              {lib->ID, caller.Me.UserID})
                        : Run(context, QStringLiteral("DELETE FROM lib_subscriptions WHERE lib_id = ? AND user_id = ?"),
                              {lib->ID, caller.Me.UserID});
    if (!ok)
        return Failed("Cannot store the subscription");
    return JsonReply(0, QStringLiteral("ok"));
}

QHttpServerResponse LibAddPublic(const TServiceContext &context, const TCaller &caller)
{
    return Subscription(context, caller, true);
}

QHttpServerResponse LibRemovePublic(const TServiceContext &context, const TCaller &caller)
{
    return Subscription(context, caller, false);
}

const TFamily &LibFamily()
{
    // Built once and kept for the life of the program, so the reference returned stays valid. The
    // first two texts match the ones NoSuchLibrary and LibFor send, so a refusal reads the same
    // wherever it is made.
    static const TFamily family{StandingOf, QStringLiteral("The library is not on the service."),
                                QStringLiteral("Only the library's owner may do this."),
                                QStringLiteral("Missing library ID"), false, SetReply};
    return family;
}

/** A download address needs no token: knowing its 128 random bits is the permission; the
 *  pictures and pages of the public catalogue are public. The fixtures: a public library
 *  of "owner" (a registered e-mail), a raw reply for a "/lib/" path, and what the service
 *  holds of a library. */
QList<TRoute> LibRoutes()
{
    using enum TMethod;
    using enum TWho;
    // Who states the standing a route needs. Handlers for a single library check it again through
    // LibFor or the public flag, because some are also reached through the wrappers at the end.
    // Routes that take an archive or an index set a larger MaxBody.
    return {
        {.Path = "/lib/file/<arg>", .Method = Get, .Who = Anyone, .Handler = LibFile},
        {.Path = "/lib/thumb/<arg>", .Method = Get, .Who = Anyone, .Handler = LibThumb},
        {.Path = "/lib/preview/<arg>", .Method = Get, .Who = Anyone, .Handler = LibPreview},
        {.Path = "/lib/upload", .Method = Post, .MaxBody = MaxLibUploadBytes, .Who = Account, .Handler = LibUpload},
        {.Path = "/lib/check", .Method = Get, .Who = Member, .Handler = LibCheck},
        {.Path = "/lib/sync", .Method = Post, .MaxBody = MaxLibUploadBytes, .Who = Member, .Handler = LibSync},
        {.Path = "/lib/patch", .Method = Post, .MaxBody = MaxLibUploadBytes, .Who = Owner, .Handler = LibPatch},
        {.Path = "/lib/download", .Method = Get, .Who = Member, .Handler = LibDownload},
        {.Path = "/lib/remove", .Method = Post, .Who = Owner, .Handler = LibRemove},
        {.Path = "/lib/share", .Method = Post, .Who = Owner, .Handler = LibShare},
        {.Path = "/lib/unshare", .Method = Post, .Who = Owner, .Handler = LibUnshare},
        {.Path = "/lib/sharedusers", .Method = Get, .Who = Owner, .Handler = LibSharedUsers},
        {.Path = "/lib/list", .Method = Get, .Who = Account, .Handler = LibList},
        {.Path = "/lib/publiclibs", .Method = Get, .Who = Account, .Handler = LibPublicLibs},
        {.Path = "/lib/addpubliclib", .Method = Post, .Who = Member, .Handler = LibAddPublic},
        {.Path = "/lib/removepubliclib", .Method = Post, .Who = Member, .Handler = LibRemovePublic},
        {.Path = "/test/seed/publiclib", .Method = Any, .MaxBody = MaxLibUploadBytes, .Who = Anyone,
         .Handler = SeedPublicLib, .Fixture = true},
        {.Path = "/test/lib/setreply", .Method = Any, .Who = Anyone, .Handler = SetLibReply, .Fixture = true},
        {.Path = "/test/lib/state", .Method = Any, .Who = Anyone, .Handler = LibState, .Fixture = true},
    };
}

} // namespace

bool CreateLibTables(const TServiceContext &context)
{
    // IF NOT EXISTS lets this run at every start, but it also means that a column changed here
    // does not reach a table that already exists. The primary keys carry weight: the INSERT OR
    // REPLACE and OR IGNORE statements above rely on them to find the existing row.
    return CreateTables(
        context,
        {QStringLiteral("CREATE TABLE IF NOT EXISTS lib_libraries (id TEXT PRIMARY KEY, owner_id INTEGER NOT NULL, "
                        "name TEXT NOT NULL, description TEXT NOT NULL, version INTEGER NOT NULL, "
                        "is_public INTEGER NOT NULL DEFAULT 0, index_xml BLOB NOT NULL, created INTEGER NOT NULL)"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS lib_entries (lib_id TEXT NOT NULL, entry TEXT NOT NULL, "
                        "blob TEXT NOT NULL, PRIMARY KEY (lib_id, entry))"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS lib_shares (lib_id TEXT NOT NULL, user_id INTEGER NOT NULL, "
                        "PRIMARY KEY (lib_id, user_id))"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS lib_subscriptions (lib_id TEXT NOT NULL, user_id INTEGER NOT NULL, "
                        "PRIMARY KEY (lib_id, user_id))"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS lib_pending (lib_id TEXT NOT NULL, component_id TEXT NOT NULL, "
                        "PRIMARY KEY (lib_id, component_id))"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS lib_offers (key TEXT PRIMARY KEY, data BLOB NOT NULL, "
                        "expires INTEGER NOT NULL)"),
         QStringLiteral("CREATE TABLE IF NOT EXISTS lib_set_replies (path TEXT PRIMARY KEY, status INTEGER NOT NULL, "
                        "body BLOB NOT NULL)")});
}

// LibUpload has internal linkage, being in the unnamed namespace; this gives other units a way to
// call it. It does not pass through the route table, so the caller must supply a caller whose
// account is settled.
QHttpServerResponse LibUploadRoute(const TServiceContext &context, const TCaller &caller)
{
    return LibUpload(context, caller);
}

// LibSync checks read access itself through LibFor, so that test holds on this path too.
QHttpServerResponse LibSyncRoute(const TServiceContext &context, const TCaller &caller)
{
    return LibSync(context, caller);
}

// Ownership is tested inside LibPatch, as for the route in the table.
QHttpServerResponse LibPatchRoute(const TServiceContext &context, const TCaller &caller)
{
    return LibPatch(context, caller);
}

void RegisterLibHandlers(QHttpServer &server, TServiceContext &context)
{
    // The tables come first, since the handlers query them from the first request on.
    CreateLibTables(context);
    AddRoutes(server, context, LibFamily(), LibRoutes());
}
