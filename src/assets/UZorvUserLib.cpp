/*
 * Keeps one user library, a folder of component files, thumbs and pictures below its account
 * store, in step with component objects in memory. Library details come from the group's index,
 * while the component list comes from the library's own "index.xml". Changes go to the files and
 * that index first, then to the list, and the group is told that the library changed. Paths are
 * built from ids that pass a name check, and an empty path means there is no such file. Cloud
 * answers are parsed before they touch the folder, and the list must be loaded before ids can be
 * looked up.
 */
#include "UZorvUserLib.h"

#include "UUserLibStore.h"
#include "UZorvUserLibGroup.h"
#include "UZorvUserLibManager.h"

#include <document/UZorvAccountAccess.h>
#include <document/UZorvDocument.h>
#include <document/ZipFileEx.h>
#include <foundation/HalvikError.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UMessageTable.h>
#include <foundation/USysUtils.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/UZorvLanguage.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QSet>

#include <pugixml.hpp>

#include <cstring>
#include <sstream>

using namespace UserLibStore;

namespace {

// Longest thumb side, in pixels, that is kept in memory: 4096 x 4096 still passes, 4097 x 10 does
// not.
constexpr int kMaxThumbSide = 4096;

std::string Utf8(const QString &AText)
{
    return AText.toStdString();
}

// pugixml hands out an empty string, not null, for a missing attribute or text, so absent values
// arrive as empty text.
QString Text(const char *AValue)
{
    return QString::fromUtf8(AValue);
}

/** Collects every element named "URL" with non-empty text, in document order. */
QList<pugi::xml_node> UrlNodes(pugi::xml_node ARoot)
{
    // These are handles into the caller's tree, not copies: writing through one changes the
    // document, and the document must outlive the list.
    QList<pugi::xml_node> nodes;
    struct Walker : pugi::xml_tree_walker
    {
        QList<pugi::xml_node> *Out;
        bool for_each(pugi::xml_node &ANode) override
        {
            // The name is compared case-sensitively, and child_value() reads the first text child
            // of the element.
            if (ANode.type() == pugi::node_element && std::strcmp(ANode.name(), "URL") == 0 &&
                *ANode.child_value() != '\0')
                Out->append(ANode);
            // True keeps the walk going; false would end it at the first element.
            return true;
        }
    } walker;
    walker.Out = &nodes;
    ARoot.traverse(walker);
    return nodes;
}

void SetNodeText(pugi::xml_node ANode, const QString &AText)
{
    ANode.text().set(Utf8(AText).c_str());
}

/** An extension of up to ten letters or digits, with its dot; empty otherwise. */
QString SafeExtension(const QString &APath)
{
    QString name = APath;
    // The folder part goes first, so a dot in a folder name is not taken for an extension:
    // "my.dir/cat" gives none, "my.dir/cat.png" gives ".png". Without a separator the index is -1
    // and mid(0) keeps the whole name.
    const int slash = qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    name = name.mid(slash + 1);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QString();
    const QString ext = name.mid(dot + 1);
    if (ext.isEmpty() || ext.size() > 10)
        return QString();
    // isLetterOrNumber() accepts letters of many scripts, so the bound of 128 narrows it to ASCII.
    for (const QChar c : ext)
        if (!(c.isLetterOrNumber() && c.unicode() < 128))
            return QString();
    return QLatin1Char('.') + ext;
}

} // namespace

/** A name that can only be a file directly in its folder. */
bool IsSafeStoreName(const QString &AName)
{
    if (AName.isEmpty() || AName == QLatin1String(".") || AName == QLatin1String("..") || AName.size() > 200)
        return false;
    // Separators would lead into another folder and a colon could name a Windows drive or stream.
    // Dots inside a name are fine: "a..b" passes, "../b" fails on its slash.
    for (const QChar c : AName)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 32)
            return false;
    return true;
}

// Library "/s/L1" and id "A" give "/s/L1/A.xml". An empty result stands for "no such file", and
// callers test for it.
QString UserLibComFile(const QString &ALibPath, const QString &AComID)
{
    if (ALibPath.isEmpty() || !IsSafeStoreName(AComID))
        return QString();
    return ALibPath + QLatin1Char('/') + AComID + QStringLiteral(".xml");
}

/** The library picture a "URL" text names: only "images\<name>" (or "/") of a plain file name
 *  inside the library's "images" folder counts; anything else gives empty. */
QString LibraryImageFile(const QString &ALibPath, const QString &AText)
{
    if (ALibPath.isEmpty())
        return QString();
    QString t = AText;
    t.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!t.startsWith(QLatin1String("images/")))
        return QString();
    // Seven is the length of "images/". "images\a.png" leaves "a.png", while "images/../index.xml"
    // leaves "../index.xml", which the name check refuses because of its slash.
    const QString name = t.mid(7);
    if (!IsSafeStoreName(name))
        return QString();
    return ALibPath + QStringLiteral("/images/") + name;
}

// ---- TSearchEntry ---------------------------------------------------------

TSearchEntry::TSearchEntry(TZorvUserLibComAsset *ACom) : FCom(ACom) {}

QString TSearchEntry::GetDisplayName() const
{
    return FCom ? FCom->Info().Name : QString();
}

// In the Chinese locale two lowercased pinyin forms follow the name without a separator, so one
// substring search covers all three texts.
QString TSearchEntry::GetMatchContent() const
{
    const QString name = GetDisplayName();
    if (LanguageManager().CurrentLocale() != mslChinese)
        return name;
    return name + ChineseToPinyin(name, false, false).toLower() + ChineseToPinyin(name, true, false).toLower();
}

// Const, yet it refills cached fields. The returned reference belongs to this entry, and its text
// changes when a later call rebuilds it.
const QString &TSearchEntry::GetLowerMatchContent() const
{
    // A rename or a switch of language changes the text; otherwise the folded text is kept.
    const QString name = GetDisplayName();
    const int locale = int(LanguageManager().CurrentLocale());
    // FMatchMade covers the first call, when an empty name would otherwise equal the still empty
    // FName and the text would not be built.
    if (!FMatchMade || name != FName || locale != FLocale) {
        FName = name;
        FLocale = locale;
        FLower = SearchLowerCase(GetMatchContent());
        FMatchMade = true;
    }
    return FLower;
}

QImage TSearchEntry::GetBitmap() const
{
    return FCom ? FCom->Thumb() : QImage();
}

// ---- TZorvUserLibComAsset --------------------------------------------------

TZorvUserLibComAsset::TZorvUserLibComAsset(TZorvUserLibAsset *ALib) : FLib(ALib) {}

TZorvUserLibComAsset::~TZorvUserLibComAsset() = default;

QString TZorvUserLibComAsset::GetFileName() const
{
    return FLib && IsSafeStoreName(FInfo.ID) ? UserLibComFile(FLib->GetPath(), FInfo.ID) : QString();
}

QString TZorvUserLibComAsset::GetThumbFileName() const
{
    // The empty library path is tested here because the thumbs path would then be empty too, and
    // the result would become "/<id>.png" at the root of the drive.
    if (!FLib || !IsSafeStoreName(FInfo.ID) || FLib->GetPath().isEmpty())
        return QString();
    return FLib->GetThumbsPath() + QLatin1Char('/') + FInfo.ID + QStringLiteral(".png");
}

bool TZorvUserLibComAsset::Load(const QString &AID)
{
    // The id is set before the paths are asked for, since they are built from it; it stays set
    // when loading fails. Name, creation time and deleted flag are not read here, so the caller
    // fills them in.
    FInfo.ID = AID;
    const QString file = GetFileName();
    if (file.isEmpty())
        return false;
    if (!QFileInfo(file).isFile()) {
        // Without its component file a thumb has no use, so the leftover picture is deleted.
        QFile::remove(GetThumbFileName());
        return false;
    }
    FThumb = QImage();
    QImageReader reader(GetThumbFileName());
    // The size comes from the image header, before any pixels are decoded, so an oversized picture
    // costs no memory. A missing, unreadable or too large thumb leaves a null image, and the load
    // still succeeds.
    const QSize size = reader.size();
    if (size.isValid() && size.width() <= kMaxThumbSide && size.height() <= kMaxThumbSide)
        FThumb = reader.read();
    // The header's size is not always what the decoder makes: the picture is measured too.
    if (FThumb.width() > kMaxThumbSide || FThumb.height() > kMaxThumbSide)
        FThumb = QImage();
    if (!FSearchEntry) // kept across a rename: the search box may hold it
        FSearchEntry = std::make_unique<TSearchEntry>(this);
    return true;
}

bool TZorvUserLibComAsset::CheckAsset() const
{
    const QString file = GetFileName();
    return !file.isEmpty() && QFileInfo(file).isFile();
}

// Cuts the tie to the library: from here on both file names are empty and CheckAsset() gives
// false. The search entry stays, and shows an empty name.
void TZorvUserLibComAsset::Clear()
{
    FInfo = TZorvComponentInfo();
    FThumb = QImage();
    FLib = nullptr;
}

QString TZorvUserLibComAsset::Data() const
{
    // This also proves that FLib is set, because GetFileName() is empty without it; the loop below
    // dereferences FLib.
    if (!CheckAsset())
        throw EHalvikError(FormatMsg(msgAssetLibraryHasBeanDeleted, {FInfo.Name}));
    pugi::xml_document doc;
    if (!LoadXml(doc, GetFileName()))
        throw EHalvikError(FormatMsg(msgAssetLibraryHasBeanDeleted, {FInfo.Name}));
    for (pugi::xml_node url : UrlNodes(doc)) {
        const QString file = LibraryImageFile(FLib->GetPath(), Text(url.child_value()));
        if (file.isEmpty())
            continue; // not one of the library's pictures: left as it is
        // Changed in the loaded tree alone: the page gets the path of a temporary copy, while the
        // file on disk keeps its "images\..." reference.
        SetNodeText(url, CopyFileToTempByMD5(file));
    }
    pugi::xml_node root = doc.document_element();
    // The component is looked for under "ComponentLib", then "zizaze"; a file with neither is
    // returned from its root element.
    pugi::xml_node node = root.child("ComponentLib");
    if (!node)
        node = root.child("zizaze");
    if (!node)
        node = root;
    // Unindented: the text goes into a page, which reads it back, and indentation would
    // cost every element its depth in blanks (a component nested thousands deep would
    // ask for gigabytes).
    std::ostringstream os;
    node.print(os, "", pugi::format_raw, pugi::encoding_utf8);
    return QString::fromStdString(os.str());
}

// ---- sorting ----------------------------------------------------------------

void SortUserLibComs(QList<TZorvUserLibComAsset *> &AList, TUserLibSortType ASortType)
{
    // Insertion sort: the items before i are in order, and item i moves in front of the first one
    // it precedes. Creation times 1, 3, 2 become 3, 1, 2 and then 3, 2, 1. The comparisons are
    // strict, so equal items keep their order.
    for (int i = 1; i < AList.size(); ++i) {
        TZorvUserLibComAsset *item = AList[i];
        for (int j = 0; j < i; ++j) {
            const TZorvComponentInfo &a = item->Info();
            const TZorvComponentInfo &b = AList[j]->Info();
            // Names ascend without regard to case; the other sort type puts the newest first.
            const bool before = ASortType == TUserLibSortType::stSortByLibName
                                    ? QString::compare(a.Name, b.Name, Qt::CaseInsensitive) < 0
                                    : a.CreateTime > b.CreateTime;
            if (before) {
                AList.move(i, j);
                break;
            }
        }
    }
}

// ---- TZorvUserLibAsset -----------------------------------------------------

TZorvUserLibAsset::TZorvUserLibAsset(const QString &AID, TZorvUserLibGroup *AGroup) : FGroup(AGroup)
{
    // An empty id makes a new one, but no folder or index entry is created for it here.
    FInfo.ID = AID.isEmpty() ? NewGuidString() : AID;
    ReadInfo();
}

TZorvUserLibAsset::~TZorvUserLibAsset()
{
    Clear();
}

// Takes the first "lib" element with this id from the group's index. When the index cannot be read
// or has no such id, FInfo keeps the values it had.
void TZorvUserLibAsset::ReadInfo()
{
    if (!FGroup)
        return;
    pugi::xml_document doc;
    if (!LoadXml(doc, FGroup->GetIndexPath()))
        return;
    const std::string id = Utf8(FInfo.ID);
    for (pugi::xml_node lib : doc.document_element().children("lib")) {
        if (id != lib.attribute("id").value())
            continue;
        auto s = [&](const char *AName) { return Text(lib.attribute(AName).value()); };
        auto b = [&](const char *AName) { return TextToBool(s(AName)); };
        // Name, description and owner name are stored URL-encoded and must be decoded; the other
        // attributes are taken as they stand.
        FInfo.Name = URLDecodeSafe(s("name"));
        FInfo.Description = URLDecodeSafe(s("description"));
        FInfo.LibID = s("libid");
        FInfo.Version = s("version");
        FInfo.OwnerID = s("ownerid");
        FInfo.OwnerEmail = s("owneremail");
        FInfo.OwnerName = URLDecodeSafe(s("ownername"));
        FInfo.IsShared = b("share");
        // Text that is not a number reads as 0.
        FInfo.ShareCount = s("sharecount").trimmed().toInt();
        FInfo.IsMotified = b("ismotified");
        FInfo.IsShow = b("show");
        FInfo.IsDeleted = b("isdeleted");
        FInfo.IsNeedDownlaod = b("isneeddownload");
        FInfo.IsCloudDeleted = b("isclouddeleted");
        FInfo.IsPublicLib = b("ispubliclib");
        FInfo.IsAddPublicLib = b("isaddpubliclib");
        FInfo.PreviewURL = s("previewurl");
        FInfo.IsThumbMotified = b("isthumbmotified");
        return;
    }
}

// The library's other paths are built on this one. A result that is not empty also means FGroup is
// set, which later code relies on.
QString TZorvUserLibAsset::GetPath() const
{
    if (!FGroup || !IsSafeStoreName(FInfo.ID))
        return QString();
    const QString store = FGroup->GetPath();
    return store.isEmpty() ? QString() : store + QLatin1Char('/') + FInfo.ID;
}

// Passes an empty library path on as empty; joining it would give "/index.xml" at the root of the
// drive.
static QString Under(const QString &APath, const QString &AName)
{
    return APath.isEmpty() ? QString() : APath + QLatin1Char('/') + AName;
}

QString TZorvUserLibAsset::GetIndexPath() const { return Under(GetPath(), QStringLiteral("index.xml")); }
QString TZorvUserLibAsset::GetThumbFile() const { return Under(GetPath(), QStringLiteral("thumb.png")); }
QString TZorvUserLibAsset::GetUploadPatchPath() const { return Under(GetPath(), QStringLiteral("upload.zip")); }
QString TZorvUserLibAsset::GetThumbsPath() const { return Under(GetPath(), QStringLiteral("thumbs")); }
QString TZorvUserLibAsset::GetImagesPath() const { return Under(GetPath(), QStringLiteral("images")); }

bool TZorvUserLibAsset::CheckUserLib() const
{
    const QString path = GetPath();
    return !path.isEmpty() && QFileInfo(path).isDir();
}

bool TZorvUserLibAsset::CheckPermission() const
{
    return FInfo.OwnerEmail == CurrentAccountUser().Email;
}

// Frees the component objects, so pointers handed out earlier become invalid. FInfo is kept.
void TZorvUserLibAsset::Clear()
{
    qDeleteAll(FAssetList);
    FAssetList.clear();
    FIsLoad = false;
}

// False means the list was already loaded, not that something failed. An unreadable index still
// gives true, with an empty list.
bool TZorvUserLibAsset::Load()
{
    if (FIsLoad)
        return false;
    qDeleteAll(FAssetList);
    FAssetList.clear();
    pugi::xml_document doc;
    if (LoadXml(doc, GetIndexPath())) {
        for (pugi::xml_node el : doc.document_element().children("component")) {
            // Deleted components keep their index entry but get no object.
            if (TextToBool(Text(el.attribute("isdeleted").value())))
                continue;
            auto com = std::make_unique<TZorvUserLibComAsset>(this);
            try {
                if (!com->Load(Text(el.attribute("id").value())))
                    continue;
            } catch (...) {
                // A component that throws is left out, and the rest still load.
                continue;
            }
            com->Info().Name = URLDecodeSafe(Text(el.attribute("name").value()));
            com->Info().IsDeleted = false;
            com->Info().CreateTime = TextToDateTime(Text(el.attribute("createtime").value()));
            FAssetList.append(com.release());
        }
    }
    SortUserLibComs(FAssetList, TUserLibSortType::stSortByLibTime);
    FIsLoad = true;
    return true;
}

// Clear() must come first: it resets FIsLoad, without which Load() would return at once. Component
// pointers held from before are invalid afterwards.
bool TZorvUserLibAsset::ReLoad()
{
    Clear();
    ReadInfo();
    return Load();
}

// Changes the tree alone; the caller saves it. The time is stored in whole seconds, so two
// components made within the same second tie after a reload and keep their index order.
static void AppendComponentElement(pugi::xml_document &ADoc, const QString &AID, const QString &AName)
{
    pugi::xml_node el = ADoc.document_element().append_child("component");
    el.append_attribute("id") = Utf8(AID).c_str();
    el.append_attribute("name") = Utf8(URLEncodeSafe(AName)).c_str();
    el.append_attribute("isdeleted") = "False";
    el.append_attribute("createtime") = Utf8(DateTimeToText(QDateTime::currentDateTime())).c_str();
}

// The entry is marked, not removed. An id marked this way still counts as known when a downloaded
// patch is merged, so it gets no second entry.
static bool MarkComponentDeleted(pugi::xml_document &ADoc, const QString &AID)
{
    const std::string id = Utf8(AID);
    for (pugi::xml_node el : ADoc.document_element().children("component")) {
        if (id == el.attribute("id").value()) {
            pugi::xml_attribute a = el.attribute("isdeleted");
            if (!a)
                a = el.append_attribute("isdeleted");
            a = "True";
            return true;
        }
    }
    return false;
}

// Writes thumb, pictures and component file before the index entry, so a failure on the way leaves
// no entry for a half-made component. Gives null when the library folder is missing; later
// failures throw.
TZorvUserLibComAsset *TZorvUserLibAsset::AddCom(const TZorvUserLibComAssetEntry &AEntry)
{
    if (!CheckUserLib())
        return nullptr;
    const QString id = NewGuidString();
    const QString libPath = GetPath();
    try {
        const QString thumbFile = GetThumbsPath() + QLatin1Char('/') + id + QStringLiteral(".png");
        QFile::remove(thumbFile);
        // Saving does not create folders, so the path is made first. The add goes on without a
        // thumb when saving fails, as Load() accepts a component that has none.
        QDir().mkpath(GetThumbsPath());
        AEntry.Thumb.save(thumbFile, "PNG");

        pugi::xml_document doc;
        const QByteArray source = AEntry.Source.toUtf8();
        if (!doc.load_buffer(source.constData(), size_t(source.size())))
            throw EHalvikError(QString());
        for (pugi::xml_node url : UrlNodes(doc)) {
            const QString text = Text(url.child_value());
            // The reference is stored with a backslash, and the copy below turns it into a slash.
            // "C:/pics/cat.png" becomes "images\<new id>.png". Two elements naming one file get
            // separate copies, which matters because Remove() deletes a component's pictures with
            // it.
            const QString rel = QStringLiteral("images\\") + NewGuidString() + SafeExtension(text);
            QDir().mkpath(GetImagesPath());
            // A sheet from a team page could name any local file; only pictures the program
            // itself holds or the user picked may end up in a library that gets shared.
            if (!QFileInfo(text).isFile() || !TZorvDocument::IsAllowedImageSource(text) ||
                !QFile::copy(text, libPath + QLatin1Char('/') + QString(rel).replace(QLatin1Char('\\'), QLatin1Char('/'))))
                throw EFileNotFoundError(text);
            SetNodeText(url, rel);
        }
        if (!SaveXml(doc, libPath + QLatin1Char('/') + id + QStringLiteral(".xml")))
            throw EHalvikError(QString());
        pugi::xml_document index;
        if (LoadXml(index, GetIndexPath())) {
            AppendComponentElement(index, id, AEntry.Name);
            SaveXml(index, GetIndexPath());
        }
    } catch (const EHalvikError &) {
        throw;
    } catch (...) {
        // Failures of other kinds reach the caller as one type, with an empty text.
        throw EHalvikError(QString());
    }
    auto com = std::make_unique<TZorvUserLibComAsset>(this);
    if (!com->Load(id))
        throw EHalvikError(QStringLiteral("load failure"));
    TZorvUserLibComAsset *result = com.release();
    FAssetList.append(result);
    if (FGroup)
        FGroup->SetLibModified(FInfo.ID);
    // Load() has set just the id and the thumb; the rest is taken from the entry, not read back
    // from the index.
    result->Info().Name = AEntry.Name;
    result->Info().IsDeleted = false;
    result->Info().CreateTime = QDateTime::currentDateTime();
    SortUserLibComs(FAssetList, TUserLibSortType::stSortByLibTime);
    return result;
}

bool TZorvUserLibAsset::Remove(TZorvUserLibComAsset *ACom)
{
    if (!ACom)
        return false;
    if (!ACom->CheckAsset()) {
        // The file vanished from disk, so the list is rebuilt. That frees ACom as well, and the
        // caller must not use it after this false.
        ReLoad();
        return false;
    }
    if (!CheckUserLib() || !FAssetList.contains(ACom) || !QFileInfo::exists(GetIndexPath()))
        return false;
    pugi::xml_document index;
    // The index is marked before the files go: a stop in between leaves stray files that Load()
    // does not list.
    if (LoadXml(index, GetIndexPath()) && MarkComponentDeleted(index, ACom->Info().ID))
        SaveXml(index, GetIndexPath());
    try {
        pugi::xml_document doc;
        // The pictures are known from the component file alone, so they are looked up and deleted
        // before that file goes.
        if (LoadXml(doc, ACom->GetFileName()))
            for (pugi::xml_node url : UrlNodes(doc)) {
                const QString file = LibraryImageFile(GetPath(), Text(url.child_value()));
                if (!file.isEmpty())
                    QFile::remove(file);
            }
        QFile::remove(ACom->GetThumbFileName());
        QFile::remove(ACom->GetFileName());
    } catch (...) {
    }
    FAssetList.removeAll(ACom);
    delete ACom;
    // This is the result of the group's update; the component is already gone even when it is
    // false.
    return FGroup && FGroup->SetLibModified(FInfo.ID);
}

// A rename retires the old id and gives the component a new one. Renaming A to "Dog" marks A as
// deleted and appends an entry B named "Dog". The object itself survives and takes over B, so
// pointers to it stay valid.
bool TZorvUserLibAsset::Rename(TZorvUserLibComAsset *ACom, const QString &ANewName)
{
    if (!ACom || !ACom->CheckAsset() || !CheckUserLib())
        return false;
    if (!FAssetList.contains(ACom) || !QFileInfo::exists(GetIndexPath()))
        return false;
    const QString oldId = ACom->Info().ID;
    const QString newId = NewGuidString();
    const QString libPath = GetPath();
    {
        pugi::xml_document index;
        if (LoadXml(index, GetIndexPath()) && MarkComponentDeleted(index, oldId))
            SaveXml(index, GetIndexPath());
        // Read again from disk, so the new entry builds on what was saved. It is appended even
        // when the old id was not found.
        pugi::xml_document again;
        if (LoadXml(again, GetIndexPath())) {
            AppendComponentElement(again, newId, ANewName);
            SaveXml(again, GetIndexPath());
        }
    }
    try {
        const QString file = ACom->GetFileName();
        pugi::xml_document doc;
        if (LoadXml(doc, file)) {
            for (pugi::xml_node url : UrlNodes(doc)) {
                const QString text = Text(url.child_value());
                const QString old = LibraryImageFile(libPath, text);
                if (old.isEmpty())
                    continue; // not the library's own picture: never moved
                const QString name = NewGuidString() + SafeExtension(old);
                // The old picture goes, and the reference changes, only once the copy exists;
                // after a failed copy the text still names the old file.
                if (QFile::copy(old, GetImagesPath() + QLatin1Char('/') + name)) {
                    QFile::remove(old);
                    SetNodeText(url, QStringLiteral("images\\") + name);
                }
            }
            pugi::xml_node root = doc.document_element();
            pugi::xml_node control = root.child("control");
            if (!control)
                control = root.child("ComponentLib").child("control");
            // child() on a missing node gives a null node, so this chain works without a
            // "ComponentLib" too.
            if (control) {
                pugi::xml_attribute caption = control.attribute("caption");
                if (!caption)
                    caption = control.append_attribute("caption");
                caption = Utf8(URLEncodeSafe(ANewName)).c_str();
            }
            // Saved under the old name first, so the copy below carries the new caption and
            // picture names.
            SaveXml(doc, file);
        }
        const QString newFile = libPath + QLatin1Char('/') + newId + QStringLiteral(".xml");
        if (QFile::copy(file, newFile))
            QFile::remove(file);
        // ACom still holds the old id here. Load(newId) switches it, so both old paths must be
        // taken before that call.
        const QString oldThumb = ACom->GetThumbFileName();
        if (QFile::copy(oldThumb, GetThumbsPath() + QLatin1Char('/') + newId + QStringLiteral(".png")))
            QFile::remove(oldThumb);
        ACom->Load(newId);
        ACom->Info().Name = ANewName;
        ACom->Info().IsDeleted = false;
        ACom->Info().CreateTime = QDateTime::currentDateTime();
    } catch (...) {
    }
    const bool result = FGroup && FGroup->SetLibModified(FInfo.ID);
    SortUserLibComs(FAssetList, TUserLibSortType::stSortByLibTime);
    return result;
}

// Writes name and description into the library's own index. The group's index and FInfo are not
// touched, so they keep the old texts until updated elsewhere.
bool TZorvUserLibAsset::EditInfo(const QString &AName, const QString &ADescription)
{
    pugi::xml_document index;
    if (!LoadXml(index, GetIndexPath()))
        return false;
    pugi::xml_node root = index.document_element();
    for (const auto &[key, value] : {std::pair{"name", AName}, std::pair{"description", ADescription}}) {
        pugi::xml_attribute a = root.attribute(key);
        if (!a)
            a = root.append_attribute(key);
        a = Utf8(URLEncodeSafe(value)).c_str();
    }
    return SaveXml(index, GetIndexPath());
}

TZorvUserLibComAsset *TZorvUserLibAsset::FindComAsset(const QString &AID) const
{
    for (TZorvUserLibComAsset *com : FAssetList)
        if (com->Info().ID == AID)
            return com;
    return nullptr;
}

// Counts objects in memory, so components that are only in an index not yet loaded are missing
// from the result.
int TZorvUserLibAsset::GetAvailableComCount() const
{
    int n = 0;
    for (const TZorvUserLibComAsset *com : FAssetList)
        if (!com->Info().IsDeleted)
            ++n;
    return n;
}

void TZorvUserLibAsset::Sort(TUserLibSortType ASortType)
{
    SortUserLibComs(FAssetList, ASortType);
}

bool TZorvUserLibAsset::ShowLib(bool AShow)
{
    return FGroup && FGroup->ShowLib(FInfo.ID, AShow);
}

bool TZorvUserLibAsset::CompressLib(const QString &AFileName) const
{
    // An earlier archive of this name goes first, and is lost even when packing fails.
    QFile::remove(AFileName);
    const QString libPath = GetPath();
    if (libPath.isEmpty())
        return false;
    try {
        TZipFileEx zip;
        zip.Open(AFileName, zmWrite);
        QDirIterator it(libPath, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString name = it.fileName();
            // Leaves out "upload.zip", and the archive being written when it lies inside the
            // library. The test is case-sensitive.
            if (name.endsWith(QLatin1String(".zip")))
                continue;
            const QString rel = QDir(libPath).relativeFilePath(file);
            // Folders are flattened to three places: "images/x/y.png" becomes "images/y.png" and
            // "sub/c.xml" becomes "c.xml". "thumb.png" does not contain "thumbs", so it stays at
            // the top.
            QString entry = name;
            if (rel.contains(QLatin1String("thumbs")))
                entry = QStringLiteral("thumbs/") + name;
            else if (rel.contains(QLatin1String("images")))
                entry = QStringLiteral("images/") + name;
            zip.Add(file, entry);
        }
        zip.Close();
        return true;
    } catch (...) {
        // The archive object was destroyed on leaving the try block, before the partial file is
        // deleted here.
        QFile::remove(AFileName);
        return false;
    }
}

// A folder that is already missing counts as success. The objects in memory and the group's index
// are left alone.
bool TZorvUserLibAsset::DeleteLib()
{
    const QString path = GetPath();
    if (path.isEmpty())
        return false;
    try {
        if (QFileInfo(path).isDir())
            return QDir(path).removeRecursively();
        return true;
    } catch (...) {
        return false;
    }
}

int TZorvUserLibAsset::ImportPictures(const std::function<bool(const QString &)> &AImportOne,
                                      const TImportPicturesUI &AUI)
{
    const QStringList files = AUI.PickFiles ? AUI.PickFiles() : QStringList();
    if (files.isEmpty())
        return 0;
    auto alert = [&](const QString &AText) { if (AUI.Alert) AUI.Alert(AText); };
    auto toast = [&](const QString &AText) { if (AUI.Toast) AUI.Toast(AText); };
    auto close = [&] { if (AUI.CloseProgress) AUI.CloseProgress(); };
    // The batch is refused whole, before the first picture is imported.
    if (files.size() > MaxImportPictures) {
        alert(MessageTable[msgUserLibImportMaxPicturesHint]);
        return 0;
    }
    int done = 0;
    try {
        bool stopped = false;
        const QString title = FormatMsg(msgImportImageCount, {files.size()});
        for (int i = 0; i < files.size(); ++i) {
            if (AUI.ShowProgress)
                AUI.ShowProgress(title, FormatMsg(msgImportImageProgress, {i + 1}));
            // True once the count has reached MaxComCount: with a limit of 5, it stops at 5. It is
            // tested before each picture, because the imports may raise the count.
            if (GetAvailableComCount() > MaxComCount - 1) {
                close();
                alert(MessageTable[msgUserLibExceedMaxComsHint]);
                stopped = true;
                break;
            }
            // A refused picture is just not counted and the loop goes on: ten files with two
            // refused give 8.
            if (AImportOne && !files[i].isEmpty() && AImportOne(files[i]))
                ++done;
        }
        close();
        if (done > 0) {
            if (AUI.Rebuild)
                AUI.Rebuild();
            toast(MessageTable[msgImportCompleted]);
        } else if (stopped) {
            toast(MessageTable[msgImportFail]);
        }
    } catch (...) {
        close();
        // Pictures imported before the exception stay, and are still counted in the result.
        alert(MessageTable[msgAssetImportImagesError]);
    }
    return done;
}

// ---- cloud results ------------------------------------------------------------

namespace {

/** A library index the service sent: well formed, its root "lib". */
bool ParseLibIndex(pugi::xml_document &ADoc, const QString &AText)
{
    // pugixml copies the buffer, so the parsed tree stays valid after these bytes are gone.
    const QByteArray bytes = AText.toUtf8();
    return !bytes.isEmpty() && ADoc.load_buffer(bytes.constData(), size_t(bytes.size())) &&
           std::strcmp(ADoc.document_element().name(), "lib") == 0;
}

// Looks at the last path part, so "thumb.png" and "a\thumb.png" match and "thumbs/x.png" does not.
// A downloaded patch therefore leaves the library's own thumbnail alone.
bool IsThumbEntry(const QString &AEntry)
{
    QString name = AEntry;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return name.section(QLatin1Char('/'), -1) == QLatin1String("thumb.png");
}

} // namespace

// Packs the chosen components with a trimmed index into "upload.zip". There is no return value: a
// missing file means there was nothing to send or packing failed.
void TZorvUserLibAsset::BuildUploadPatch(const QStringList &AToUpload)
{
    const QString patch = GetUploadPatchPath();
    if (patch.isEmpty())
        return;
    QFile::remove(patch);
    if (AToUpload.isEmpty() && !FInfo.IsThumbMotified)
        return;
    pugi::xml_document index;
    if (!LoadXml(index, GetIndexPath()))
        return;
    pugi::xml_node root = index.document_element();
    for (pugi::xml_node el = root.child("component"); el;) {
        // The next element is fetched first, since a removed node can no longer lead to its
        // sibling. With entries A, B, C and only B to upload, B alone remains.
        pugi::xml_node next = el.next_sibling("component");
        if (!AToUpload.contains(Text(el.attribute("id").value())))
            XmlRemoveNode(el);
        el = next;
    }
    std::ostringstream os;
    // The trimmed index goes into the archive; the one on disk stays complete.
    index.save(os, "  ", XmlIndentFormat(index), pugi::encoding_utf8);
    try {
        TZipFileEx zip;
        zip.Open(patch, zmWrite);
        zip.Add(QByteArray::fromStdString(os.str()), QStringLiteral("index.xml"));
        if (FInfo.IsThumbMotified && QFileInfo(GetThumbFile()).isFile())
            zip.Add(GetThumbFile(), QStringLiteral("thumb.png"));
        for (const QString &id : AToUpload) {
            const TZorvUserLibComAsset *com = FindComAsset(id);
            if (!com || !com->CheckAsset())
                continue;
            pugi::xml_document doc;
            if (LoadXml(doc, com->GetFileName()))
                for (pugi::xml_node url : UrlNodes(doc)) {
                    const QString file = LibraryImageFile(GetPath(), Text(url.child_value()));
                    if (!file.isEmpty() && QFileInfo(file).isFile())
                        zip.Add(file, QStringLiteral("images/") + QFileInfo(file).fileName());
                }
            if (QFileInfo(com->GetThumbFileName()).isFile())
                zip.Add(com->GetThumbFileName(), QStringLiteral("thumbs/") + id + QStringLiteral(".png"));
            zip.Add(com->GetFileName(), QFileInfo(com->GetFileName()).fileName());
        }
        zip.Close();
    } catch (...) {
        QFile::remove(patch);
    }
}

bool TZorvUserLibAsset::AfterGetUserLibSyncInfoComplete(const QString &ANewIndex, const QStringList &AToDelete,
                                                        const QStringList &AToUpload)
{
    // Everything is checked before the first file goes: a refused answer leaves the library whole.
    pugi::xml_document newIndex;
    if (!ParseLibIndex(newIndex, ANewIndex) || !QFileInfo(GetIndexPath()).isFile())
        return false;
    QList<TZorvUserLibComAsset *> doomed;
    // Ids are looked up in the loaded list, so one that is unknown or has no file refuses the
    // whole answer.
    for (const QString &id : AToDelete) {
        TZorvUserLibComAsset *com = FindComAsset(id);
        if (!com || !com->CheckAsset())
            return false;
        doomed.append(com);
    }
    for (TZorvUserLibComAsset *com : doomed)
        if (!Remove(com))
            return false;
    // The patch is built from the index still on disk, so this must come after the removals and
    // before the new index replaces it.
    BuildUploadPatch(AToUpload);
    return SaveXml(newIndex, GetIndexPath());
}

bool TZorvUserLibAsset::AfterUploadUserLibPatchComplete(const QString &ANewIndex)
{
    pugi::xml_document index;
    // Text that does not parse stops before the save. The component list in memory is not reloaded
    // here.
    return ParseLibIndex(index, ANewIndex) && SaveXml(index, GetIndexPath());
}

bool TZorvUserLibAsset::AfterDownloadUserLibPatch(const QByteArray &AStream)
{
    const QString path = GetPath();
    pugi::xml_document local;
    if (path.isEmpty() || !LoadXml(local, GetIndexPath()))
        return false;
    // The patch is unpacked beside the library and moved in only when all of it came out and
    // its index read; a refused patch leaves the library as it was.
    const QString staging = FGroup->GetPath() + QStringLiteral("/.patch-") + NewGuidString();
    QByteArray indexBytes;
    // The patch's index is read into memory, not unpacked, so moving the files cannot overwrite
    // the local index.
    bool ok = ExtractArchive(AStream, staging, IsThumbEntry, &indexBytes);
    pugi::xml_document patch;
    // A patch without an index is accepted; its files are moved in and the local index stays
    // unchanged.
    if (ok && !indexBytes.isEmpty())
        ok = patch.load_buffer(indexBytes.constData(), size_t(indexBytes.size())) &&
             std::strcmp(patch.document_element().name(), "lib") == 0;
    if (ok && !indexBytes.isEmpty()) {
        // The merge only adds: local A, B and patch B, C give A, B, C, with B keeping its local
        // values.
        QSet<QString> known;
        pugi::xml_node root = local.document_element();
        for (pugi::xml_node el : root.children("component"))
            known.insert(Text(el.attribute("id").value()));
        for (pugi::xml_node el : patch.document_element().children("component")) {
            const QString id = Text(el.attribute("id").value());
            if (known.contains(id))
                continue;
            // Covers an id that appears twice within the patch.
            known.insert(id);
            pugi::xml_node added = root.append_child("component");
            added.append_attribute("id") = el.attribute("id").value();
            // Copied still encoded; encoding it again would spoil the name.
            added.append_attribute("name") = el.attribute("name").value();
            added.append_attribute("isdeleted") = Utf8(BoolToText(TextToBool(Text(el.attribute("isdeleted").value())))).c_str();
            added.append_attribute("createtime") = el.attribute("createtime").value();
        }
    }
    if (ok)
        ok = MoveFolderContents(staging, path) && (indexBytes.isEmpty() || SaveXml(local, GetIndexPath()));
    // The staging folder goes on success and on failure alike.
    QDir(staging).removeRecursively();
    if (!ok)
        return false;
    // Rebuilds the list from the merged index; component pointers from before this call are
    // invalid.
    ReLoad();
    return true;
}
