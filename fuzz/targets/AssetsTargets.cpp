// The icon libraries: a ".zvi2" archive loaded as both kinds of library
// folder would load it, every icon taken out and decoded; and a recent-icons
// file read, written and read again; an answer of the photo search and a picture
// downloaded by the image import; the user libraries: an archive imported, a
// store loaded, an old library migrated; a reply of the library service read, and a
// patch or downloaded library applied to a library.

#include "../FuzzSupport.h"
#include "../FuzzTargets.h"

#include <assets/UIconAssetLibGroup.h>
#include <assets/UIconTags.h>
#include <assets/UImportPicture.h>
#include <assets/UUserAssetsCompatible.h>
#include <assets/UUserLibStore.h>
#include <assets/UZorvUserLibGroup.h>
#include <assets/UZorvUserLibSync.h>
#include <foundation/HalvikError.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QMap>
#include <QSet>
#include <QUrl>

#include <pugixml.hpp>

using namespace zvfuzz;

namespace {

// Declared without a general body: only the two specializations below exist, so a library of
// another asset type would fail to link until it gets its own.
template<typename T>
void TakeOut(T *AAsset);

// The result is dropped because the decoding is what is tried. LoadAsGroup calls this outside its
// try block, so an exception thrown here escapes the target and counts as a failure.
template<>
void TakeOut(TZorvIconAsset *AAsset)
{
    (void)AAsset->GetBitmap();
}

template<>
void TakeOut(TZorvSvgAsset *AAsset)
{
    (void)AAsset->GetSvg();
}

/** The bytes as the one required library of a folder. */
template<typename T>
void LoadAsGroup(const QByteArray &ABytes, const QString &AName)
{
    // Scratch empties the folder, so no library of an earlier input is left to be loaded in place
    // of this one.
    const QString dir = Scratch(AName);
    WriteFile(dir + QStringLiteral("/lib.zvi2"), ABytes);
    TIconAssetLibGroup<T> group;
    group.SetWorkerDir(dir);
    // The library is named without its extension: "lib" stands for the lib.zvi2 written above.
    group.SetLoadFiles({QStringLiteral("lib")});
    try {
        // An EZvException is the accepted way to refuse an archive. Any other exception passes
        // through and is reported as a finding.
        group.LoadLibs();
    } catch (const EZvException &) {
        // Loading is all or nothing: icons read before the error may not stay behind in the group.
        Check(group.GetAllAssets().isEmpty() && group.Libs().empty(), "a failed load leaves no library");
        return;
    }
    // The lookup is compared by pointer. If two icons shared an ID, FindAsset could give back only
    // one of them and the check would fail for the other.
    QSet<QString> ids;
    for (T *a : group.GetAllAssets()) {
        Check(group.FindAsset(a->ID()) == a, "every icon is found by its ID");
        ids.insert(a->ID());
        TakeOut(a);
    }
    // The set drops repeats, so ten icons with one ID used twice would leave nine entries here.
    Check(ids.size() == group.GetAllAssets().size(), "icon IDs are unique");
}

} // namespace

// Each input goes through both kinds of library, in two separate folders, whatever kind of icon it
// holds.
int ZvFuzz_icon_library(const uint8_t *data, size_t size)
{
    SetUp();
    const QByteArray bytes = Bytes(data, size);
    LoadAsGroup<TZorvIconAsset>(bytes, QStringLiteral("png"));
    LoadAsGroup<TZorvSvgAsset>(bytes, QStringLiteral("svg"));
    return 0;
}

// A round trip: the input is read into a list, the list saved, and the saved file read into a
// second list that must equal the first. A broken input may well give an empty list, which has to
// survive the trip too.
int ZvFuzz_icon_recent(const uint8_t *data, size_t size)
{
    SetUp();
    const QString dir = Scratch(QStringLiteral("recent"));
    const QString file = dir + QStringLiteral("/svg_icon.xml");
    WriteFile(file, Bytes(data, size));
    const TIconRecentImp recent(file);
    QList<TIconRecentData> first;
    recent.LoadRecent(first);
    // Written to a file of its own: what the first read gave, cut at forty.
    const QString again = dir + QStringLiteral("/again.xml");
    const TIconRecentImp copy(again);
    copy.SaveRecent(first);
    QList<TIconRecentData> second;
    copy.LoadRecent(second);
    // The limit is checked on what was written; the first list may be longer. With 50 entries
    // read, the second list must equal the first 40; with 3, mid gives all three.
    Check(second.size() <= TIconRecentImp::MaxRecent, "at most forty recent icons are written");
    Check(second == first.mid(0, TIconRecentImp::MaxRecent), "a recent-icons file reads back as it was written");
    return 0;
}

// Bytes that are not valid UTF-8 become replacement characters before the answer is parsed. An
// answer without a list of addresses is accepted as it is. Otherwise the opening braces give an
// upper bound for the list, a loose one, since enclosing objects and braces inside strings count
// too.
int ZvFuzz_photo_answer(const uint8_t *data, size_t size)
{
    SetUp();
    const QString base = QStringLiteral("http://127.0.0.1:1/photo/static");
    const QString answer = QString::fromUtf8(Bytes(data, size));
    const TZorvPhotoImageBean bean(answer, base);
    if (!bean.ImageURLs())
        return 0;
    // At most one address per element of the answer's list, each a plain file under the base.
    Check(bean.ImageURLs()->size() <= answer.count(QLatin1Char('{')), "at most one address per element");
    for (const QString &url : *bean.ImageURLs()) {
        Check(url.startsWith(base + QLatin1Char('/')), "an address lies under the image base");
        // The extra one skips the slash after the base. What is left looks like "5/123/9_ab.jpg":
        // exactly two slashes, and no ".." that could lead out of the base folder.
        const QString rest = url.mid(base.size() + 1);
        Check(rest.count(QLatin1Char('/')) == 2 && rest.endsWith(QLatin1String(".jpg")) && !rest.contains(QLatin1String("..")),
              "an address is farm/server/id_secret.jpg");
        // The address is parsed as well, because text with the right beginning can still be an
        // invalid URL.
        Check(QUrl(url).isValid() && QUrl(url).host() == QLatin1String("127.0.0.1"), "an address keeps the base's host");
    }
    return 0;
}

int ZvFuzz_import_picture(const uint8_t *data, size_t size)
{
    SetUp();
    // The picture starts out as a real one of 3 by 3 pixels, so the check after a refusal proves
    // that DecodePicture cleared it and did not merely leave it alone.
    QImage image(3, 3, QImage::Format_RGB32);
    const TPictureDecode result = DecodePicture(Bytes(data, size), image);
    if (result != TPictureDecode::Decoded) {
        Check(image.isNull(), "a refused picture gives no picture");
        return 0;
    }
    // Both the sides and the total are limited, at four bytes a pixel. The cast comes before the
    // multiplication because the product can pass 32 bits: 50000 by 50000 pixels would be
    // 10,000,000,000 bytes.
    Check(!image.isNull() && image.width() <= MaxPictureSide && image.height() <= MaxPictureSide &&
              qint64(image.width()) * image.height() * 4 <= MaxPictureDecodedBytes,
          "nothing is decoded past the limits");
    return 0;
}

namespace {

/** WriteFile into a folder made first. */
void Put(const QString &APath, const QByteArray &ABytes)
{
    // WriteFile aborts when it cannot open its file, so the missing parent folders have to be
    // there before it runs.
    QDir().mkpath(QFileInfo(APath).absolutePath());
    WriteFile(APath, ABytes);
}

/** Every file and folder below a folder with the MD5 of its content, by relative path. */
QMap<QString, QByteArray> Snapshot(const QString &AFolder)
{
    QMap<QString, QByteArray> out;
    // Folders and hidden files are listed too, so that a stray empty folder or a dot file shows up
    // as a change.
    QDirIterator it(AFolder, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The markers have 5 and 12 bytes and a raw MD5 has 16, so neither can be taken for a
        // file's sum. A file replaced by a folder of the same name therefore counts as changed.
        QByteArray sum("<dir>");
        if (!it.fileInfo().isDir()) {
            QFile f(path);
            sum = f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5)
                                              : QByteArray("<unreadable>");
        }
        out.insert(QDir(AFolder).relativeFilePath(path), sum);
    }
    return out;
}

/** What changed between two snapshots, as relative paths. */
QStringList Changed(const QMap<QString, QByteArray> &ABefore, const QMap<QString, QByteArray> &AAfter)
{
    QStringList out;
    // A path missing from the earlier snapshot gives an empty value, which no snapshot stores, so
    // new paths are caught here along with altered ones. The second loop adds only the paths that
    // went away, and no path is listed twice.
    for (auto it = AAfter.begin(); it != AAfter.end(); ++it)
        if (ABefore.value(it.key()) != it.value())
            out << it.key();
    for (auto it = ABefore.begin(); it != ABefore.end(); ++it)
        if (!AAfter.contains(it.key()))
            out << it.key();
    return out;
}

/** Uses every component as the panel would: its picture, its page XML, a rename and a delete. */
void UseLibrary(TZorvUserLibAsset *ALib)
{
    const QList<TZorvUserLibComAsset *> coms = ALib->AssetList();
    for (TZorvUserLibComAsset *com : coms) {
        (void)com->SearchEntry()->GetMatchContent();
        // Broken page XML may be refused with an EZvException; the remaining components are still
        // tried.
        try {
            (void)com->Data();
        } catch (const EZvException &) {
        }
    }
    if (!coms.isEmpty()) {
        // A rename writes the component's file and the library's index back at the cost of
        // what it read: new picture names and the index's new element add a little, never
        // the square of a depth.
        const qint64 file = QFileInfo(coms.first()->GetFileName()).size();
        const qint64 index = QFileInfo(ALib->GetIndexPath()).size();
        // The renamed component gets a new ID, so it is found afterwards as the one whose ID is
        // not in this set. The set and both sizes must be taken before the rename changes them.
        QSet<QString> before;
        for (TZorvUserLibComAsset *com : coms)
            before.insert(com->Info().ID);
        ALib->Rename(coms.first(), QStringLiteral("renamed"));
        // The list is fetched again because the rename changes it. A file of 1,000 bytes may grow
        // to 69,536 and one of 1,000,000 to 4,065,536: the constant leaves room for small files,
        // the factor bounds large ones.
        for (TZorvUserLibComAsset *com : ALib->AssetList())
            if (!before.contains(com->Info().ID)) // the renamed one, under its new ID
                Check(QFileInfo(com->GetFileName()).size() <= 4 * file + 65536,
                      "a rename writes the component about as large as it was");
        Check(QFileInfo(ALib->GetIndexPath()).size() <= 4 * index + 65536,
              "a rename writes the index about as large as it was");
        // Takes the first component left after the rename, or null when the list has become empty.
        ALib->Remove(ALib->AssetList().isEmpty() ? nullptr : ALib->AssetList().first());
    }
}

} // namespace

int ZvFuzz_userlib_archive(const uint8_t *data, size_t size)
{
    SetUp();
    const QByteArray bytes = Bytes(data, size);
    // The same bytes are imported under each extension, both times into a fresh root.
    for (const QString &ext : {QStringLiteral(".zvl"), QStringLiteral(".zvb")}) {
        const QString root = Scratch(QStringLiteral("userlib_archive"));
        const QString store = root + QStringLiteral("/store");
        // This file lies beside the store, within the snapshots, so an archive entry that climbs
        // out of the store and overwrites it is noticed.
        Put(root + QStringLiteral("/planted.png"), "planted");
        Put(root + QStringLiteral("/in/lib") + ext, bytes);
        Check(UserLibStore::EnsureAccountStore(store), "the account store is made");
        TZorvUserLibGroup group(true);
        group.SetTestPath(store);
        group.Load();
        // Made before the first snapshot, so the import meets a store and an index already in use,
        // and damage to another library shows as a change.
        Check(group.CreateLib(QStringLiteral("Existing"), QString()) != nullptr, "a library is made");
        const auto before = Snapshot(root);
        TZorvUserLibAsset *lib = group.ImportLibFile(root + QStringLiteral("/in/lib") + ext);
        if (!lib) {
            Check(Snapshot(root) == before, "a refused import leaves everything byte for byte");
            continue;
        }
        // The closing slash keeps a library "L-1" from covering the files of "L-10". Cutting it
        // off again below allows for the new library folder itself.
        const QString prefix = QStringLiteral("store/") + lib->Info().ID + QLatin1Char('/');
        for (const QString &path : Changed(before, Snapshot(root)))
            Check(path == QLatin1String("store/index.xml") || path.startsWith(prefix) ||
                      path == prefix.chopped(1),
                  QStringLiteral("an import writes only its library and the index: ") + path);
        // A second starting point, taken after the import, so that what the import wrote is not
        // blamed on using the library.
        const auto imported = Snapshot(root);
        UseLibrary(lib);
        for (const QString &path : Changed(imported, Snapshot(root)))
            Check(path == QLatin1String("store/index.xml") || path.startsWith(prefix),
                  QStringLiteral("using a library changes only its own files: ") + path);
        // The store is read once more in the state the rename and the delete left it in. The
        // library pointer from before is not used after this.
        group.Load();
    }
    return 0;
}

// The input takes three roles in turn: the index of the whole store, the index of one library, and
// one component file. In each, the files around it are well formed, so a failure comes from the
// role being tried.
int ZvFuzz_userlib_store(const uint8_t *data, size_t size)
{
    SetUp();
    const QByteArray bytes = Bytes(data, size);
    const QByteArray thumb = UserLibStore::DefaultLibThumbPng();

    // As the group index: a broken one is kept under its dated name.
    {
        const QString store = Scratch(QStringLiteral("userlib_store"));
        Put(store + QStringLiteral("/index.xml"), bytes);
        // This library is on disk whether or not the input names it, so it shows that a broken
        // group index does not cost the user the folders.
        Put(store + QStringLiteral("/L-1/index.xml"), "<lib id=\"L-1\"/>");
        TZorvUserLibGroup group(true);
        group.SetTestPath(store);
        group.Load();
        // No copy at all is fine, as the input may be a usable index. When there is one, it must
        // hold the input byte for byte.
        const QStringList copies = QDir(store).entryList({QStringLiteral("Index_*.xml")}, QDir::Files);
        Check(copies.size() <= 1, "at most one dated copy");
        if (!copies.isEmpty()) {
            QFile f(store + QLatin1Char('/') + copies.first());
            Check(f.open(QIODevice::ReadOnly) && f.readAll() == bytes, "the dated copy holds the broken index");
        }
        Check(QFile::exists(store + QStringLiteral("/L-1/index.xml")), "library folders stay");
        for (TZorvUserLibAsset *lib : group.UserLibList())
            Check(lib->GetPath().startsWith(store + QLatin1Char('/')), "libraries lie in the store");
        for (TZorvUserLibAsset *lib : group.ShowUserLibList())
            UseLibrary(lib);
    }
    // As a library index and as a component file.
    for (int asComponent = 0; asComponent < 2; ++asComponent) {
        // Exactly one file is the input: the library index in the first pass, the component file
        // in the second. The component file C-1.xml exists in both passes, for an index that
        // happens to name it.
        const QString store = Scratch(QStringLiteral("userlib_store"));
        Put(store + QStringLiteral("/index.xml"), "<libs><lib id=\"L-1\" name=\"L\" show=\"True\"/></libs>");
        Put(store + QStringLiteral("/L-1/index.xml"),
                  asComponent ? QByteArray("<lib id=\"L-1\"><component id=\"C-1\" name=\"c\" isdeleted=\"False\"/></lib>")
                              : bytes);
        Put(store + QStringLiteral("/L-1/C-1.xml"), asComponent ? bytes : QByteArray("<ComponentLib/>"));
        Put(store + QStringLiteral("/L-1/thumbs/C-1.png"), thumb);
        Put(store + QStringLiteral("/L-1/images/P.png"), thumb);
        Put(store + QStringLiteral("/outside.png"), "outside");
        const auto before = Snapshot(store);
        TZorvUserLibGroup group(true);
        group.SetTestPath(store);
        group.Load();
        const auto loaded = Snapshot(store);
        // The one file a load may touch is the component's thumbnail; the indexes, the pictures
        // and the component file must stay as they were.
        for (const QString &path : Changed(before, loaded))
            Check(path == QLatin1String("L-1/thumbs/C-1.png"), QStringLiteral("a load changes nothing: ") + path);
        for (TZorvUserLibAsset *lib : group.ShowUserLibList())
            UseLibrary(lib);
        Check(QFile::exists(store + QStringLiteral("/outside.png")), "a file outside the library stays");
    }
    return 0;
}

int ZvFuzz_old_library(const uint8_t *data, size_t size)
{
    SetUp();
    const QByteArray bytes = Bytes(data, size);
    const QString root = Scratch(QStringLiteral("old_library"));
    const QString old = root + QStringLiteral("/libs");
    // The same bytes serve as a component, a template and a picture index, so one run takes them
    // through all three old formats.
    Put(old + QStringLiteral("/coms/Old/A.xml"), bytes);
    Put(old + QStringLiteral("/templates/Tpl/B.xml"), bytes);
    Put(old + QStringLiteral("/images/Pic/index.xml"), bytes);
    TUserAssetsCompatible compatible(root + QStringLiteral("/user_libs"), old, root + QStringLiteral("/oldest"));
    compatible.UserEmail = QStringLiteral("fuzz@example.com");
    compatible.UserID = QStringLiteral("1");
    compatible.UserName = QStringLiteral("Fuzz");
    compatible.ExecUpdateAsset();
    for (const QString &file : {QStringLiteral("/coms/Old/A.xml"), QStringLiteral("/templates/Tpl/B.xml"),
                                QStringLiteral("/images/Pic/index.xml")}) {
        QFile f(old + file);
        Check(f.open(QIODevice::ReadOnly) && f.readAll() == bytes, "the old files stay as they were");
    }
    // What the migration writes itself parses; component files are the user's bytes, copied as they were.
    QDirIterator it(root, {QStringLiteral("index.xml"), QStringLiteral("compatible.dat")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        // The name filter also finds the planted picture index, which lies under the same root. It
        // is the input itself and need not parse, so it is passed over.
        if (file == old + QStringLiteral("/images/Pic/index.xml"))
            continue; // the input, refused
        pugi::xml_document doc;
        Check(UserLibStore::LoadXml(doc, file), QStringLiteral("what the migration writes parses: ") + file);
    }
    // The migrated store loads.
    TZorvUserLibGroup group(true);
    // The path must come from the same email and root folder as the migration was given, or
    // another store would be loaded.
    group.SetTestPath(UserLibStore::AccountStorePath(compatible.UserEmail, root + QStringLiteral("/user_libs")));
    group.Load();
    for (TZorvUserLibAsset *lib : group.ShowUserLibList())
        UseLibrary(lib);
    return 0;
}

namespace {

// Compares field by field and in order, so a reply that comes back rearranged counts as different.
// A field added to the reader and writer is only checked once it is added here too.
bool SameLibs(const QList<TZorvUserLibSyncInfo> &A, const QList<TZorvUserLibSyncInfo> &B)
{
    if (A.size() != B.size())
        return false;
    for (int i = 0; i < A.size(); ++i)
        if (A[i].LibID != B[i].LibID || A[i].Name != B[i].Name || A[i].Description != B[i].Description ||
            A[i].Version != B[i].Version || A[i].OwnerEmail != B[i].OwnerEmail ||
            A[i].SharedCount != B[i].SharedCount || A[i].isPublic != B[i].isPublic)
            return false;
    return true;
}

bool SameLibs(const QList<TZorvPublicLibInfo> &A, const QList<TZorvPublicLibInfo> &B)
{
    if (A.size() != B.size())
        return false;
    for (int i = 0; i < A.size(); ++i)
        if (A[i].LibID != B[i].LibID || A[i].Name != B[i].Name || A[i].Description != B[i].Description ||
            A[i].Version != B[i].Version || A[i].ShareCount != B[i].ShareCount || A[i].ThumbURL != B[i].ThumbURL ||
            A[i].OwnerID != B[i].OwnerID || A[i].OwnerEmail != B[i].OwnerEmail ||
            A[i].OwnerName != B[i].OwnerName || A[i].IsAdd != B[i].IsAdd || A[i].PreviewURL != B[i].PreviewURL)
            return false;
    return true;
}

bool SameUsers(const QList<TUserLibShareUserInfo> &A, const QList<TUserLibShareUserInfo> &B)
{
    if (A.size() != B.size())
        return false;
    for (int i = 0; i < A.size(); ++i)
        if (A[i].UserID != B[i].UserID || A[i].Email != B[i].Email)
            return false;
    return true;
}

// A file that cannot be read gives the same empty result as an empty one. Comparing with known
// content such as "secret" therefore also catches a file that has gone.
QByteArray ReadFile(const QString &APath)
{
    QFile f(APath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

/** The attributes of every "component" element of a library index, by id. */
QMap<QString, QString> ComponentAttributes(const QString &AIndexFile)
{
    // Attributes are joined in document order, as in "id=C-1;name=c;", so a changed order counts
    // as a change. When an id occurs twice the later element wins, and an index that does not
    // parse gives an empty map.
    QMap<QString, QString> out;
    pugi::xml_document doc;
    if (!UserLibStore::LoadXml(doc, AIndexFile))
        return out;
    for (pugi::xml_node el : doc.document_element().children("component")) {
        QString attrs;
        for (pugi::xml_attribute a : el.attributes())
            attrs += QString::fromUtf8(a.name()) + QLatin1Char('=') + QString::fromUtf8(a.value()) + QLatin1Char(';');
        out.insert(QString::fromUtf8(el.attribute("id").value()), attrs);
    }
    return out;
}

} // namespace

int ZvFuzz_userlib_reply(const uint8_t *data, size_t size)
{
    SetUp();
    const QByteArray bytes = Bytes(data, size);
    qint32 code = 0;
    QString message;
    QJsonObject reply;
    const bool readable = UserLibReply::Read(bytes, code, message, reply);
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    // Qt's own parser is the second opinion: {"code":0} must be readable, while {"code":"0"} and
    // [] must not. The two have to agree in both directions.
    Check(readable == (doc.isObject() && doc.object().value(QLatin1String("code")).isDouble()),
          "only an object with a numeric code is a reply; anything else a failed transfer");
    if (!readable)
        return 0;
    // The written form is compared after reading it back, not with the input, since the input may
    // hold unknown or malformed members that the reader passes over.
    const QList<TZorvUserLibSyncInfo> cloud = UserLibReply::ReadCloudLibs(reply);
    Check(SameLibs(cloud, UserLibReply::ReadCloudLibs(UserLibReply::WriteCloudLibs(cloud))),
          "a cloud list read, written and read again agrees");
    const QList<TZorvPublicLibInfo> pub = UserLibReply::ReadPublicLibs(reply);
    Check(SameLibs(pub, UserLibReply::ReadPublicLibs(UserLibReply::WritePublicLibs(pub))),
          "a public list read, written and read again agrees");
    const QList<TUserLibShareUserInfo> users = UserLibReply::ReadShareUsers(reply);
    Check(SameUsers(users, UserLibReply::ReadShareUsers(UserLibReply::WriteShareUsers(users))),
          "a share list read, written and read again agrees");
    TUserLibShareUserInfo user;
    UserLibReply::ReadShareUser(reply, user);
    (void)UserLibReply::ReadStringArray(reply, "toDelete");
    (void)UserLibReply::VersionText(reply.value(QLatin1String("version")));
    for (const TZorvPublicLibInfo &l : pub) {
        // The ID comes from the reply, so one like "../x" must give either no path or a name
        // directly in the folder.
        const QString thumb = TZorvUserLibSync::PublicLibThumbFile(l.LibID, QStringLiteral("/thumbs"));
        Check(thumb.isEmpty() || QFileInfo(thumb).path() == QLatin1String("/thumbs"),
              "a public thumbnail stays in its folder");
    }
    return 0;
}

int ZvFuzz_userlib_patch(const uint8_t *data, size_t size)
{
    SetUp();
    const QByteArray bytes = Bytes(data, size);
    const QByteArray thumb = UserLibStore::DefaultLibThumbPng();
    // The bytes are applied first as a patch to the library, then as a whole downloaded library,
    // each time to a newly built copy of the same fixture.
    for (int asArchive = 0; asArchive < 2; ++asArchive) {
        const QString root = Scratch(QStringLiteral("userlib_patch"));
        const QString store = root + QStringLiteral("/store");
        Put(root + QStringLiteral("/secret.png"), "secret");
        Put(store + QStringLiteral("/index.xml"), "<libs><lib id=\"L-1\" name=\"L\" show=\"True\" share=\"True\" "
                                                  "libid=\"c1\" version=\"2\"/></libs>");
        // The entry holds a percent escape and a trailing space, so an index written back with
        // tidied values would differ in the comparison below.
        Put(store + QStringLiteral("/L-1/index.xml"),
            "<lib id=\"L-1\" name=\"L\"><component id=\"C-1\" name=\"Local%20one\" isdeleted=\"False\" "
            "createtime=\"2020-01-02 03:04:05 \"/></lib>");
        Put(store + QStringLiteral("/L-1/C-1.xml"), "<ComponentLib><URL>images\\P.png</URL></ComponentLib>");
        Put(store + QStringLiteral("/L-1/thumbs/C-1.png"), thumb);
        Put(store + QStringLiteral("/L-1/images/P.png"), thumb);
        Put(store + QStringLiteral("/L-1/thumb.png"), thumb);
        TZorvUserLibGroup group(true);
        group.SetTestPath(store);
        group.Load();
        TZorvUserLibAsset *lib = group.FindLib(QStringLiteral("L-1"));
        Check(lib != nullptr, "the fixture library loads");
        // Taken after the load, so that anything the load wrote is not counted against the patch.
        // The attributes also have to be read now, before the index can be replaced.
        const auto before = Snapshot(root);
        const QString localAttrs = ComponentAttributes(lib->GetIndexPath()).value(QStringLiteral("C-1"));
        const bool applied = asArchive ? group.AfterDownloadUserLibComplete(QStringLiteral("L-1"), bytes)
                                       : lib->AfterDownloadUserLibPatch(bytes);
        const auto after = Snapshot(root);
        if (!applied) {
            Check(after == before, "a refused patch or library leaves everything byte for byte");
            continue;
        }
        for (const QString &path : Changed(before, after))
            Check(path.startsWith(QLatin1String("store/L-1/")) || path == QLatin1String("store/L-1") ||
                      (asArchive && path == QLatin1String("store/index.xml")),
                  QStringLiteral("a patch or library writes only its library: ") + path);
        // Only a patch must keep the existing entry and the library thumbnail; a whole library may
        // bring its own.
        if (!asArchive) {
            Check(ComponentAttributes(lib->GetIndexPath()).value(QStringLiteral("C-1")) == localAttrs,
                  "an existing entry keeps its attributes");
            Check(ReadFile(store + QStringLiteral("/L-1/thumb.png")) == thumb, "the library thumbnail stays");
        }
        // The library is looked up again, as the pointer from before may no longer be the group's
        // after a replacement. Finding none is accepted.
        lib = group.FindLib(QStringLiteral("L-1"));
        if (lib)
            UseLibrary(lib);
        // Checked last, so that it also covers the rename and delete in UseLibrary, after which no
        // further snapshot is taken.
        Check(ReadFile(root + QStringLiteral("/secret.png")) == "secret", "a file outside stays");
    }
    return 0;
}
