/*
 * Moves the project's index and configuration entries between XML and the objects of the open
 * document. Wrapper classes pair a ReadParams with a WriteParams over the same element and
 * attribute names, so the two sides have to change together. The index wrappers work on a node the
 * caller has already parsed, while the preview, colour and link-source wrappers take a stream and
 * parse or serialise the whole entry themselves. Pages are built recursively, with image keys
 * handed to a callback. Link sources are looked up by page ID, so the page and master trees must
 * be filled before they are read.
 */
#include "UZorvDocumentReader.h"

#include "UDocumentParams.h"
#include "UZorvAbstractDocument.h"
#include "UZorvDocumentImages.h"
#include "UZorvPageDocument_new.h"
#include "UZorvPageInterface.h"

#include <foundation/HalvikError.h>
#include <foundation/HalvikLogger.h>
#include <foundation/HalvikMemIniFile.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UMessageTable.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/ZvValueForms.h>

#include <QIODevice>
#include <QSet>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// AppDateToStr and AppStrToDate share this format. A change here would make dates in existing
// projects fail to parse, and AppStrToDate would then answer with the current time.
constexpr char kDateFormat[] = "yyyy-MM-dd HH:mm:ss";
constexpr char kPageFormat[] = "4.6";

// pugixml hands its output over in chunks, so write appends to Data and the result is complete
// once save returns.
struct TByteWriter : pugi::xml_writer
{
    QByteArray Data;
    void write(const void *data, size_t size) override
    {
        Data.append(static_cast<const char *>(data), static_cast<qsizetype>(size));
    }
};

/** The child of that name, added at the end when missing. */
pugi::xml_node EnsureChild(pugi::xml_node parent, const char *name)
{
    // pugixml returns a null node for a missing child, which tests false below. The readers call
    // this as well, so reading an index that lacks an element adds an empty one to the parsed
    // document.
    pugi::xml_node child = parent.child(name);
    if (!child)
        child = parent.append_child(name);
    return child;
}

pugi::xml_node ParamsNode(pugi::xml_node root)
{
    return EnsureChild(root, "params");
}

QString Attr(pugi::xml_node node, const char *name, const QString &def = QString())
{
    return XmlGetAttrStr(node, name, def);
}

// Names and IDs are read through this, while image keys and reference IDs are taken by Attr
// exactly as stored.
QString TrimmedAttr(pugi::xml_node node, const char *name)
{
    return ZvTrimControl(XmlGetAttrStr(node, name, QString()));
}

void SetAttr(pugi::xml_node node, const char *name, const QString &value)
{
    XmlSetAttrStr(node, name, value);
}

// Stores the enumerator's name, not its number, so renaming an enumerator changes the file format
// while renumbering does not. E must be known to Qt's meta-object system. A value without an
// enumerator gives a null key and is stored as an empty string.
template <typename E>
void SetEnumAttr(pugi::xml_node node, const char *name, E value)
{
    const char *key = QMetaEnum::fromType<E>().valueToKey(static_cast<int>(value));
    // An attribute already present is reused, since append_attribute would add a second one with
    // the same name.
    pugi::xml_attribute a = node.attribute(name);
    (a ? a : node.append_attribute(name)).set_value(key ? key : "");
}

// A missing attribute reaches EnumFromName as an empty name, so the fallback value is decided
// there and not here.
template <typename E>
E EnumAttr(pugi::xml_node node, const char *name)
{
    return EnumFromName<E>(Attr(node, name));
}

/** Colours are stored unsigned but older writers used signed numbers: read as
 *  64 bits and keep the low 32. */
quint32 ColorAttr(pugi::xml_node node, const char *name)
{
    // For example, a stored -16777216 and a stored 4278190080 both become 0xFF000000. A missing
    // attribute, or a null node, reads as 0.
    return static_cast<quint32>(XmlGetAttrInt64(node, name, 0));
}

void SetColorAttr(pugi::xml_node node, const char *name, quint32 value)
{
    SetAttr(node, name, ColorToXmlStr(value));
}

QString ComLinkTypeName(TZorvComLinkType t)
{
    return t == cltComLink ? QStringLiteral("cltComLink") : QStringLiteral("cltPageLink");
}

// Only cltComLink is recognised, ignoring case and surrounding blanks. A missing, empty or unknown
// name counts as a page link.
TZorvComLinkType ComLinkTypeFromName(const QString &name)
{
    return name.trimmed().compare(QLatin1String("cltComLink"), Qt::CaseInsensitive) == 0 ? cltComLink : cltPageLink;
}

// The answer comes from CurrentProjectType, not from the projectType attribute that
// TZorvProjectParamWrapper reads. It must be set before pages or masters are read or written, or
// the team attributes are passed over without an error.
bool IsTeam()
{
    return CurrentProjectType == ptTeamProject;
}

QSize DefaultPageSizeOf(TZorvPlatform platform)
{
    switch (platform) {
    case MtWeb:
        return {1100, 6000};
    case MtBlank:
        return {6000, 6000};
    case MtDesktop:
        return {800, 600};
    case MtMobile:
    case MtPad:
        return {360, 640};
    case MtCustom:
        // A custom platform has no default. It falls through to (0,0), which
        // TZorvProjectParamWrapper::ReadParams treats as a configuration error.
        break;
    }
    return {0, 0};
}

/** A format can be opened when its own version, or the oldest program
 *  version it declares enough, is not newer than ours. */
void CheckVersion(const QString &version, const QString &minAllowVersion, const char *ours)
{
    const QString current = QLatin1String(ours);
    // One passing test is enough. With ours at 4.6, a file of version 4.8 that allows 4.5 opens,
    // while one of version 4.8 that asks for 4.7 is refused.
    if (!VersionLess(current, version) || !VersionLess(current, minAllowVersion))
        return;
    throw EIngoreInfoError(MessageTable[msgProjectOpenErrorByHighVersion]);
}

QByteArray ReadAllFromStart(QIODevice *stream)
{
    // The stream is rewound first, so it does not matter where an earlier user left its position.
    CheckTrue(stream != nullptr);
    stream->seek(0);
    return stream->readAll();
}

void WriteAllAtStart(QIODevice *stream, const QByteArray &data)
{
    CheckTrue(stream != nullptr);
    stream->seek(0);
    // A short write becomes an exception, so a truncated entry is not mistaken for a stored one.
    if (stream->write(data) != data.size())
        throw EHalvikError(QStringLiteral("Cannot write a project entry: %1").arg(stream->errorString()));
}

// Reports the stored keys to the callback and leaves the page's own image list alone: linking a
// key to an image is the callback's job. Without a callback, or without an images element, nothing
// happens.
void ReadImageKeys(pugi::xml_node element, TZorvAbstractPage *page, const TZorvImageKeyProc &proc)
{
    pugi::xml_node images = element.child("images");
    if (!images || !proc)
        return;
    for (pugi::xml_node image : images.children()) {
        if (image.type() != pugi::node_element)
            continue;
        const QString key = Attr(image, "key");
        if (!key.isEmpty())
            proc(key, page);
    }
}

void WriteImageKeys(pugi::xml_node element, TZorvAbstractPage *page)
{
    // No images element is written for a page without pictures; ReadImageKeys takes its absence as
    // an empty list.
    if (page->ImageList().Count() == 0)
        return;
    QStringList keys = page->ImageList().Keys();
    if (keys.isEmpty())
        return;
    // The list is a hash; a fixed order keeps saved indexes identical run after run.
    std::sort(keys.begin(), keys.end());
    // Appended without looking for an existing one, so this may run just once for an element, and
    // that element must be freshly made.
    pugi::xml_node images = element.append_child("images");
    for (const QString &key : keys)
        SetAttr(images.append_child("image"), "key", key);
}

// Masters pass null for createDateName because they keep their creation date under another
// attribute name. Missing numbers read as 0 and missing flags as false, but a missing date becomes
// the current time through AppStrToDate.
void ReadTeamNodeFields(pugi::xml_node e, TZorvAbstractNode *node, const char *createDateName)
{
    node->SetIsDataModified(XmlGetAttrBool(e, "ismodified", false));
    node->SetModifiedDate(AppStrToDate(Attr(e, "modifieddate")));
    if (createDateName)
        node->SetCreateDate(AppStrToDate(Attr(e, createDateName)));
    node->SetAuthor(XmlGetAttrInt(e, "author", 0));
    node->SetIsDeleted(XmlGetAttrBool(e, "isdeleted", false));
    node->SetSyncVersion(XmlGetAttrInt(e, "syncversion", 0));
    node->SetLastEditor(XmlGetAttrInt(e, "lasteditor", 0));
}

// Far deeper than any real project; a hostile index must not exhaust the stack
// of every recursive walk over the tree.
constexpr int kMaxTreeDepth = 200;

/** Whether a child of the page tree is a page or folder; its image list and
 *  text are skipped, and any other element is an index this program cannot
 *  read. */
bool IsPageElement(pugi::xml_node e)
{
    // Opening runs this over every node of the index, so the usual element
    // is recognised by its name alone: of the nodes this parse keeps, only
    // elements have names. Other names are compared trimmed.
    const char *name = e.name();
    // pugixml gives an empty string, not null, for a node without a name, so strcmp needs no check
    // before it.
    if (std::strcmp(name, "page") == 0)
        return true;
    if (e.type() != pugi::node_element || std::strcmp(name, "images") == 0)
        return false;
    const QString tag = ZvTrimControl(QString::fromUtf8(name));
    if (tag == QLatin1String("images"))
        return false;
    // An unknown element stops the whole reading. Skipping it would drop its content silently, and
    // the next save would write the index without it.
    if (tag != QLatin1String("page"))
        RaiseUnknownError();
    return true;
}

// A dry run of ReadPageChildren: it raises the same errors for unknown elements and excessive
// depth but creates no nodes. The rule for descending, a nested page element, has to stay the same
// in both functions.
void CheckPageChildren(pugi::xml_node element, int depth)
{
    // The list directly under pages has depth 0, so lists down to depth 200 pass. That allows 201
    // levels of pages, and a 202nd is refused.
    if (depth > kMaxTreeDepth)
        RaiseDamagedEntry(QStringLiteral("Main.zvk"), QStringLiteral("The page tree of the project is nested too deeply."));
    // IsPageElement is called for its exception as much as for its answer, so it must stay the
    // first test. The cheap first_child test spares leaf pages the search by name.
    for (pugi::xml_node e = element.first_child(); e; e = e.next_sibling())
        if (IsPageElement(e) && e.first_child() && e.child("page"))
            CheckPageChildren(e, depth + 1);
}

// Builds the nodes below one element and recurses for nested pages. The set readIds is shared by
// the whole recursion, which makes IDs unique across the tree and not just among siblings.
void ReadPageChildren(TZorvAbstractNode *parent, pugi::xml_node element, const TZorvImageKeyProc &proc,
                      QSet<QString> &readIds, int depth = 0)
{
    if (depth > kMaxTreeDepth)
        RaiseDamagedEntry(QStringLiteral("Main.zvk"), QStringLiteral("The page tree of the project is nested too deeply."));
    for (pugi::xml_node e : element.children()) {
        if (!IsPageElement(e))
            continue;

        const QString name = TrimmedAttr(e, "name");
        const QString id = TrimmedAttr(e, "ID");
        const bool isFolder = XmlGetAttrBool(e, "isfolder", false);
        std::unique_ptr<TZorvAbstractNode> node;
        // The isfolder flag selects the class. A folder becomes a TZorvModule and gets no image
        // keys, change codes or last-open mark.
        if (isFolder) {
            node = std::make_unique<TZorvModule>(parent, id);
        } else {
            auto page = std::make_unique<TZorvPage>(parent, id);
            page->SetIsLastOpen(XmlGetAttrBool(e, "isLastOpen", false));
            // The callback runs before the page is added to its parent, and the page may still be
            // dropped below as a duplicate. It must therefore not rely on the page staying alive.
            ReadImageKeys(e, page.get(), proc);
            node = std::move(page);
        }
        node->SetTitle(name);
        node->SetIsExpanded(XmlGetAttrBool(e, "expanded", false));
        node->SetPageStatus(EnumAttr<TZorvPageStatus>(e, "status"));
        node->SetIsFolder(isFolder);
        // Follows the setters above, so the stored modification flag, dates and editors are the
        // values that are set last.
        if (IsTeam())
            ReadTeamNodeFields(e, node.get(), "createdate");
        if (auto *page = dynamic_cast<TZorvPage *>(node.get())) {
            // Last: setting the title and status above draws a fresh change code.
            const QString code = Attr(e, "code");
            // An index without a code gets a random one of ten characters, so the page is not left
            // with an empty code. The thumbnail code below is treated the same way.
            page->SetRandomCode(code.isEmpty() ? RandomString(10) : code);
            const QString thumbCode = Attr(e, "thumbCode");
            page->SetThumbCode(thumbCode.isEmpty() ? RandomString(10) : thumbCode);
        }

        // The subtree is read while the unique_ptr still owns this node, so an exception from
        // deeper levels destroys it on the way out. It also means that descendants record their
        // IDs before this node is checked.
        if (e.child("page"))
            ReadPageChildren(node.get(), e, proc, readIds, depth + 1);

        // An ID seen before (a sibling, or the node's own descendant) would make
        // two nodes answer to one ID: the later one is dropped with its subtree.
        if (readIds.contains(id))
            continue;
        // From here the unique_ptr no longer owns the node. Nodes skipped above are destroyed when
        // the loop moves on.
        TZorvAbstractNode *raw = node.release();
        parent->AddNode(raw, false, false);
        readIds.insert(id);
    }
}

// The attribute names must match those in ReadTeamNodeFields. TZorvMasterDataWrapper::WriteParams
// writes the same fields in its own code, so a new field has to be added in both places.
void WriteTeamNodeFields(pugi::xml_node e, TZorvAbstractNode *node, bool withCreateDate)
{
    XmlSetAttrInt(e, "author", node->Author());
    if (withCreateDate)
        SetAttr(e, "createdate", AppDateToStr(node->CreateDate()));
    SetAttr(e, "modifieddate", AppDateToStr(node->ModifiedDate()));
    XmlSetAttrBool(e, "isdeleted", node->IsDeleted());
    XmlSetAttrBool(e, "ismodified", node->IsDataModified());
    XmlSetAttrInt(e, "syncversion", node->SyncVersion());
    XmlSetAttrInt(e, "lasteditor", node->LastEditor());
}

/** For an element just appended: the attribute cannot be there yet, so it is
 *  appended without a lookup (an index holds one element per page). */
void NewAttr(pugi::xml_node node, const char *name, const char *value)
{
    node.append_attribute(name).set_value(value);
}

// Short plain ASCII text is narrowed into a stack buffer, which avoids allocating a UTF-8 copy for
// each attribute. Text of 128 or more units, or with a zero or a non-ASCII character, takes the
// general conversion at the end.
void NewAttr(pugi::xml_node node, const char *name, const QString &value)
{
    constexpr qsizetype kShort = 128;
    const qsizetype n = value.size();
    if (n < kShort) {
        char buf[kShort];
        // A QChar is one 16-bit UTF-16 unit, so the string's data can be read as char16_t.
        const char16_t *u = reinterpret_cast<const char16_t *>(value.constData());
        qsizetype i = 0;
        for (; i < n && u[i] != 0 && u[i] < 0x80; ++i)
            buf[i] = char(u[i]);
        // "Page 1" is copied whole, i reaches 6 and the buffer is used. With "Größe" the loop
        // stops at i = 2 and the text is converted below instead. An empty string has i and n both
        // 0 and is stored as an empty value. The length is passed along because the buffer has no
        // terminator.
        if (i == n) {
            node.append_attribute(name).set_value(buf, size_t(n));
            return;
        }
    }
    // The temporary UTF-8 array lives until the end of this statement, which is long enough
    // because pugixml copies the value.
    node.append_attribute(name).set_value(value.toUtf8().constData());
}

// Writes the tree in the order of AllNodeItems, one page element per node with its children nested
// inside. ReadPageChildren adds nodes in document order, so this order is the one restored on
// opening.
void WritePageChildren(pugi::xml_node element, TZorvAbstractNode *parent)
{
    for (TZorvAbstractNode *node : parent->AllNodeItems()) {
        pugi::xml_node e = element.append_child("page");
        auto *page = dynamic_cast<TZorvPage *>(node);
        NewAttr(e, "name", ZvTrimControl(node->Title()));
        NewAttr(e, "ID", node->ID());
        NewAttr(e, "expanded", node->IsExpanded() ? "True" : "False");
        if (page) {
            NewAttr(e, "code", page->RandomCode());
            NewAttr(e, "thumbCode", page->ThumbCode());
            // Written only when set, since the reader takes a missing isLastOpen as false.
            if (page->IsLastOpen())
                NewAttr(e, "isLastOpen", "True");
        }
        const char *status = QMetaEnum::fromType<TZorvPageStatus>().valueToKey(static_cast<int>(node->PageStatus()));
        NewAttr(e, "status", status ? status : "");
        // The folder flag is derived from the node's type, not from the flag that reading sets
        // with SetIsFolder, so it agrees with the class the reader will create.
        NewAttr(e, "isfolder", node->NodeDataType() == ndtModuleData ? "True" : "False");
        if (IsTeam())
            WriteTeamNodeFields(e, node, true);
        if (page)
            WriteImageKeys(e, page);
        WritePageChildren(e, node);
    }
}

} // namespace

// An invalid date is stored as a fixed text that parses again. It therefore comes back as 30
// December 1899 and not as the current time, which an empty text would produce.
QString AppDateToStr(const QDateTime &ADate)
{
    if (!ADate.isValid())
        return QStringLiteral("1899-12-30 00:00:00");
    return ADate.toString(QLatin1String(kDateFormat)).trimmed();
}

// Returns a valid date for whatever text it gets. "2020-05-01" fails the full format, matches the
// second and becomes midnight of that day; empty or unreadable text yields the current time, so
// its result differs from one reading to the next.
QDateTime AppStrToDate(const QString &AText)
{
    const QString t = AText.trimmed();
    if (!t.isEmpty()) {
        QDateTime d = QDateTime::fromString(t, QLatin1String(kDateFormat));
        if (!d.isValid()) // a date alone is a valid date too
            d = QDateTime::fromString(t, QStringLiteral("yyyy-MM-dd"));
        if (d.isValid())
            return d;
    }
    return QDateTime::currentDateTime();
}

// Serialises to UTF-8 with a byte order mark and without an XML declaration.
QByteArray SaveProjectXml(const pugi::xml_document &ADoc)
{
    TByteWriter w;
    ADoc.save(w, "  ", XmlIndentFormat(ADoc, pugi::format_no_declaration | pugi::format_write_bom),
              pugi::encoding_utf8);
    // The serialiser may end its output with a line break, so trailing breaks are cut and the
    // stored bytes end with the last tag.
    while (w.Data.endsWith('\n') || w.Data.endsWith('\r'))
        w.Data.chop(1);
    return w.Data;
}

// Does not return. The loaders below rely on that: after a failed parse nothing else keeps their
// callers from using the document.
void RaiseDamagedEntry(const QString &AEntryName, const QString &ADetail)
{
    QString text = FormatMsg(msgProjectEntryUnreadable, {AEntryName});
    // Before a language is loaded the text is the bare key: the entry is named all the same.
    if (!text.contains(AEntryName))
        text += QStringLiteral(" (") + AEntryName + QLatin1Char(')');
    throw EDetailedError(text, ADetail);
}

void LoadProjectXml(pugi::xml_document &ADoc, const QByteArray &AData, const QString &AEntryName)
{
    QString error;
    if (!XmlLoadFromBytes(ADoc, AData, &error, pugi::parse_default))
        RaiseDamagedEntry(AEntryName, QStringLiteral("\"%1\" is not valid XML: %2").arg(AEntryName, error));
}

// In-place parsing in pugixml writes into the buffer and lets nodes point into it. The caller has
// to keep AData alive and unchanged for as long as ADoc is in use.
void LoadProjectXmlInPlace(pugi::xml_document &ADoc, QByteArray &AData, const QString &AEntryName)
{
    QString error;
    if (!XmlLoadInPlace(ADoc, AData, &error))
        RaiseDamagedEntry(AEntryName, QStringLiteral("\"%1\" is not valid XML: %2").arg(AEntryName, error));
}

// ---------------------------------------------------------------------------

TZorvPageParamWrapper::TZorvPageParamWrapper(TZorvPageParam *AParams, pugi::xml_node AXmlNode)
    : FPageParam(AParams), FXmlNode(AXmlNode)
{
    // A null parameter object or node is refused here, so the methods use both without testing
    // them again. The wrappers below follow the same pattern.
    CheckTrue(AParams != nullptr && AXmlNode);
}

void TZorvPageParamWrapper::ReadParams()
{
    pugi::xml_node p = EnsureChild(ParamsNode(FXmlNode), "pageParam");
    // A missing version counts as 1.0. A missing minAllowVersion counts as our own version, which
    // satisfies CheckVersion whatever the first attribute says.
    FPageParam->Version = Attr(p, "version", QStringLiteral("1.0"));
    FPageParam->MinAllowVersion = Attr(p, "minAllowVersion", QLatin1String(kPageFormat));
    CheckVersion(FPageParam->Version, FPageParam->MinAllowVersion, kPageFormat);
}

void TZorvPageParamWrapper::WriteParams()
{
    // The program's own format is written, not the version held in FPageParam, so a page read from
    // an older file is marked with the current format once saved.
    pugi::xml_node p = EnsureChild(ParamsNode(FXmlNode), "pageParam");
    XmlClearNode(p);
    SetAttr(p, "version", QLatin1String(kPageFormat));
    SetAttr(p, "minAllowVersion", QLatin1String(kPageFormat));
}

// ---------------------------------------------------------------------------

TZorvProjectParamWrapper::TZorvProjectParamWrapper(TZorvProjectParam *AParams, pugi::xml_node AXmlNode)
    : FProjectParam(AParams), FXmlNode(AXmlNode)
{
    CheckTrue(AParams != nullptr && AXmlNode);
}

// The version check comes before the other fields are read, so an index that is too new is
// reported as such and not as a wrong value further down. ID and name sit on the root element, the
// rest on projectParam.
void TZorvProjectParamWrapper::ReadParams()
{
    pugi::xml_node p = EnsureChild(ParamsNode(FXmlNode), "projectParam");
    TZorvProjectParam &pp = *FProjectParam;
    pp.Version = Attr(p, "version", QStringLiteral("1.0"));
    pp.MinAllowVersion = Attr(p, "minAllowVersion", QLatin1String(kProjectIndexVersion));
    CheckVersion(pp.Version, pp.MinAllowVersion, kProjectIndexVersion);

    pp.ID = TrimmedAttr(FXmlNode, "ID");
    pp.Title = TrimmedAttr(FXmlNode, "name");
    // The platform has to be read first: it decides whether the mobile fields apply and which
    // default page size is used. On other platforms the mobile fields keep the values they had.
    pp.Params.ZorvPlatform = EnumAttr<TZorvPlatform>(p, "platform");
    if (pp.Params.IsMobilePlatform()) {
        pp.Params.ScreenOrientation = EnumAttr<TZorvScreenOrientation>(p, "orientation");
        pp.Params.PageRatio = XmlGetAttrFloat(p, "mobileScreenScale", 0);
        pp.Params.FMobileType = EnumAttr<TZorvMobileType>(p, "mobileType");
    }
    const auto size = StrToSize(Attr(p, "pageSize", QStringLiteral("(0,0)")));
    QSize pageSize(size.first, size.second);
    // A missing size and a stored (0,0) are treated alike. A web project then gets 1100 by 6000,
    // while a custom one still has (0,0) after this and is refused below.
    if (pageSize == QSize(0, 0))
        pageSize = DefaultPageSizeOf(pp.Params.ZorvPlatform);
    if (pageSize == QSize(0, 0))
        throw EHalvikError(MessageTable[msgProjectOpenErrorByConfigInfo]);
    pp.Params.FDefaultPageSize = pageSize;
    pp.Params.FBackgroundColor = ColorAttr(p, "backgroundColor");
    pp.Params.FDefaultFontSize = XmlGetAttrInt(p, "fontSize", 0);
    pp.Params.FDefaultFontFamily = Attr(p, "fontFamily");
    pp.ProjectType = EnumAttr<TZorvProjectType>(p, "projectType");
    pp.Filename_2_2_8_version = Attr(p, "filename_2_2_8");
}

void TZorvProjectParamWrapper::WriteParams()
{
    const TZorvProjectParam &pp = *FProjectParam;
    // The version is written on the root and again on projectParam; ReadParams checks the one on
    // projectParam.
    SetAttr(FXmlNode, "version", QLatin1String(kProjectIndexVersion));
    SetAttr(FXmlNode, "name", pp.Title);
    SetAttr(FXmlNode, "ID", pp.ID);

    pugi::xml_node p = EnsureChild(ParamsNode(FXmlNode), "projectParam");
    // Cleared first because some attributes below are conditional. Otherwise an orientation or
    // mobile type from an earlier save could remain after the platform changed.
    XmlClearNode(p);
    SetAttr(p, "version", QLatin1String(kProjectIndexVersion));
    SetAttr(p, "minAllowVersion", QLatin1String(kProjectIndexVersion));
    SetEnumAttr(p, "platform", pp.Params.ZorvPlatform);
    if (pp.Params.IsMobilePlatform()) {
        SetEnumAttr(p, "orientation", pp.Params.ScreenOrientation);
        XmlSetAttrFloat(p, "mobileScreenScale", pp.Params.PageRatio);
        SetEnumAttr(p, "mobileType", pp.Params.FMobileType);
    }
    SetAttr(p, "pageSize", SizeToStr(pp.Params.FDefaultPageSize.width(), pp.Params.FDefaultPageSize.height()));
    SetColorAttr(p, "backgroundColor", pp.Params.FBackgroundColor);
    XmlSetAttrInt(p, "fontSize", pp.Params.FDefaultFontSize);
    SetAttr(p, "fontFamily", pp.Params.FDefaultFontFamily);
    SetEnumAttr(p, "projectType", pp.ProjectType);
    if (!pp.Filename_2_2_8_version.isEmpty())
        SetAttr(p, "filename_2_2_8", pp.Filename_2_2_8_version);
}

// ---------------------------------------------------------------------------

TZorvImagesWrapper::TZorvImagesWrapper(TDocumentImageList *AImageList, pugi::xml_node AXmlNode)
    : FImageList(AImageList), FXmlNode(AXmlNode)
{
    CheckTrue(AImageList != nullptr && AXmlNode);
}

// Registers the keys with empty cache paths. TZorvDocument::ReadImages later extracts the files,
// fills in the paths and removes entries whose key is invalid or whose image cannot be found, so
// the paths are not usable until it has run.
void TZorvImagesWrapper::ReadParams()
{
    pugi::xml_node images = EnsureChild(FXmlNode, "images");
    for (pugi::xml_node e : images.children()) {
        if (e.type() != pugi::node_element)
            continue;
        const QString key = Attr(e, "key");
        // A repeated key is skipped, so an image listed twice still has one entity.
        if (key.isEmpty() || FImageList->Contain(key))
            continue;
        FImageList->Add(key, new TImageCacheEntity(key, QString()));
    }
}

void TZorvImagesWrapper::WriteParams()
{
    pugi::xml_node images = EnsureChild(FXmlNode, "images");
    // The old list must go first, since the loop below only appends and would otherwise store the
    // keys twice.
    XmlClearNode(images);
    QStringList keys = FImageList->Keys();
    // Sorted for the same reason as in WriteImageKeys: the same images give the same index.
    std::sort(keys.begin(), keys.end());
    for (const QString &key : keys)
        SetAttr(images.append_child("image"), "key", key);
}

// ---------------------------------------------------------------------------

TZorvEnterpriseInfoWrapper::TZorvEnterpriseInfoWrapper(TZorvEnterpriseParam *AParams, pugi::xml_node AXmlNode)
    : FEnterpriseParam(AParams), FXmlNode(AXmlNode)
{
    CheckTrue(AParams != nullptr && AXmlNode);
}

// An index without an enterprise element reads as empty: no sync ID, zeros, not modified, and the
// current time as its creation time.
void TZorvEnterpriseInfoWrapper::ReadParams()
{
    pugi::xml_node e = EnsureChild(FXmlNode, "enterprise");
    FEnterpriseParam->SyncID = Attr(e, "syncid");
    FEnterpriseParam->Author = XmlGetAttrInt(e, "author", 0);
    FEnterpriseParam->SyncVersion = XmlGetAttrInt(e, "syncversion", 0);
    FEnterpriseParam->IsModified = XmlGetAttrBool(e, "ismodified", false);
    FEnterpriseParam->CreateTime = AppStrToDate(Attr(e, "createtime"));
}

void TZorvEnterpriseInfoWrapper::WriteParams()
{
    pugi::xml_node e = EnsureChild(FXmlNode, "enterprise");
    XmlClearNode(e);
    SetAttr(e, "syncid", FEnterpriseParam->SyncID);
    XmlSetAttrInt(e, "author", FEnterpriseParam->Author);
    XmlSetAttrInt(e, "syncversion", FEnterpriseParam->SyncVersion);
    XmlSetAttrBool(e, "ismodified", FEnterpriseParam->IsModified);
    SetAttr(e, "createtime", AppDateToStr(FEnterpriseParam->CreateTime));
}

// ---------------------------------------------------------------------------

TZorvDataWrapperBase::TZorvDataWrapperBase(TZorvAbstractDocument *ADocument, pugi::xml_node AXmlNode)
    : FDocument(ADocument), FXmlNode(AXmlNode)
{
    CheckTrue(ADocument != nullptr && AXmlNode);
}

void TZorvMainDataWrapper::ReadParams(const TZorvImageKeyProc &AImageProc)
{
    TZorvMainModule *main = FDocument->MainModule();
    // Reading only adds nodes, so the module must be empty. The set below starts empty too and
    // would not know the IDs of pages already there.
    CheckTrue(main != nullptr && main->AllNodeItems().isEmpty());
    QSet<QString> readIds;
    ReadPageChildren(main, EnsureChild(FXmlNode, "pages"), AImageProc, readIds);
}

// Lets a caller reject a damaged page tree before any node is created. It looks for pages with
// child and not EnsureChild, so the checked document stays as it was; an index without pages
// passes.
void TZorvMainDataWrapper::CheckParams(pugi::xml_node AXmlNode)
{
    if (pugi::xml_node pages = AXmlNode.child("pages"))
        CheckPageChildren(pages, 0);
}

void TZorvMainDataWrapper::WriteParams()
{
    pugi::xml_node pages = EnsureChild(FXmlNode, "pages");
    XmlClearNode(pages);
    WritePageChildren(pages, FDocument->MainModule());
}

// Masters form a flat list without folders, so no recursion is needed. As with pages, the module
// must be empty beforehand.
void TZorvMasterDataWrapper::ReadParams(const TZorvImageKeyProc &AImageProc)
{
    TZorvMainMasterModule *masters = FDocument->MasterModule();
    CheckTrue(masters != nullptr && masters->AllNodeItems().isEmpty());
    for (pugi::xml_node e : EnsureChild(FXmlNode, "masters").children()) {
        if (e.type() != pugi::node_element)
            continue;
        auto master = std::make_unique<TZorvMasterPage>(masters, TrimmedAttr(e, "ID"));
        master->SetTitle(TrimmedAttr(e, "name"));
        master->SetPageStatus(EnumAttr<TZorvPageStatus>(e, "status"));
        master->SetCreateDate(AppStrToDate(Attr(e, "createDate")));
        // Null keeps the creation date read just above. With a name, the team reader would look up
        // a second attribute and, if it were missing, replace the date with the current time.
        if (IsTeam())
            ReadTeamNodeFields(e, master.get(), nullptr);
        if (pugi::xml_node refs = e.child("refPages")) {
            // Clears references the new master may already have, so the stored counts replace them
            // and are not added to them. Without a refPages element they are left as they are.
            for (const QString &old : master->ToPageReferenceArray())
                master->RemovePageReference(old);
            for (pugi::xml_node r : refs.children()) {
                if (r.type() != pugi::node_element)
                    continue;
                const QString pageId = Attr(r, "ID");
                const int count = XmlGetAttrInt(r, "refCount", 0);
                // An entry without a page ID, or with a count of zero or less, describes no use of
                // the master and is ignored. A missing refCount reads as 0 and falls under the
                // same rule.
                if (pageId.isEmpty() || count <= 0)
                    continue;
                if (master->PageReferences().contains(pageId)) {
                    // A repeated reference is redundant; failing the whole open over it would lose the project.
                    WriteLog(QStringLiteral("master %1 lists page %2 twice in refPages; the second entry is ignored.")
                                 .arg(master->ID(), pageId));
                    continue;
                }
                master->AddPageReference(pageId, count);
            }
        }
        ReadImageKeys(e, master.get(), AImageProc);
        masters->AddNode(master.release(), false, false);
    }
}

void TZorvMasterDataWrapper::WriteParams()
{
    pugi::xml_node list = EnsureChild(FXmlNode, "masters");
    XmlClearNode(list);
    for (TZorvAbstractNode *node : FDocument->MasterModule()->AllNodeItems()) {
        auto *master = dynamic_cast<TZorvMasterPage *>(node);
        if (!master)
            continue;
        pugi::xml_node e = list.append_child("master");
        SetAttr(e, "name", master->Title());
        SetAttr(e, "ID", master->ID());
        SetEnumAttr(e, "status", master->PageStatus());
        // Written for every project type, unlike the createdate of pages, which belongs to the
        // team fields.
        SetAttr(e, "createDate", AppDateToStr(master->CreateDate()));
        if (IsTeam()) {
            XmlSetAttrInt(e, "author", master->Author());
            SetAttr(e, "modifieddate", AppDateToStr(master->ModifiedDate()));
            XmlSetAttrBool(e, "isdeleted", master->IsDeleted());
            XmlSetAttrBool(e, "ismodified", master->IsDataModified());
            XmlSetAttrInt(e, "syncversion", master->SyncVersion());
            XmlSetAttrInt(e, "lasteditor", master->LastEditor());
        }
        // Written even when the master has no references, because ReadParams resets the references
        // only if it finds this element.
        pugi::xml_node refs = e.append_child("refPages");
        QStringList ids = master->ToPageReferenceArray();
        std::sort(ids.begin(), ids.end());
        for (const QString &id : ids) {
            pugi::xml_node r = refs.append_child("page");
            SetAttr(r, "ID", id);
            XmlSetAttrInt(r, "refCount", master->PageReferences().value(id));
        }
        WriteImageKeys(e, master);
    }
}

// ---------------------------------------------------------------------------

TZorvPreviewParamWrapper::TZorvPreviewParamWrapper(TZorvPreviewParam *AParams) : FPreviewParam(AParams)
{
    CheckTrue(AParams != nullptr);
}

void TZorvPreviewParamWrapper::ReadParams(QIODevice *AStream)
{
    pugi::xml_document doc;
    // The whole entry is parsed before the first setter runs, so a damaged file raises its error
    // while the current settings are still intact.
    LoadProjectXml(doc, ReadAllFromStart(AStream), QStringLiteral("Config/Preview.xml"));
    pugi::xml_node root = doc.document_element();
    TZorvPreviewParam &p = *FPreviewParam;
    p.SetIsDisplayLink(XmlGetChildBool(root, "isDisplayLink", false));
    p.SetIsDisplayHoverLink(XmlGetChildBool(root, "isDisplayHoverLink", false));
    p.SetIsDisplayRemark(XmlGetChildBool(root, "isDisplayRemark", false));
    p.SetIsDisplayComment(XmlGetChildBool(root, "isDisplayComment", false));
    // Narrowed from 64 bits as in ColorAttr, so signed and unsigned forms of a colour give the
    // same value.
    p.SetBackgroundColor(static_cast<quint32>(XmlGetChildInt64(root, "backgroundColor", 0)));
    // The one flag that defaults to true: settings without this element show the controller panel.
    p.SetIsShowControllerPanel(XmlGetChildBool(root, "isShowControllerPanel", true));
    // The stored name is shellDrawModel, with a final l. Both sides use it, so correcting it in
    // one place would lose the setting.
    p.SetShellDrawMode(EnumFromName<TShellDrawMode>(XmlGetChildStr(root, "shellDrawModel", QString())));
}

void TZorvPreviewParamWrapper::WriteParams(QIODevice *AStream)
{
    const TZorvPreviewParam &p = *FPreviewParam;
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("previews");
    SetAttr(root, "version", p.Version);
    XmlSetChildBool(root, "isDisplayLink", p.IsDisplayLink());
    XmlSetChildBool(root, "isDisplayHoverLink", p.IsDisplayHoverLink());
    XmlSetChildBool(root, "isDisplayRemark", p.IsDisplayRemark());
    XmlSetChildBool(root, "isDisplayComment", p.IsDisplayComment());
    XmlSetChildStr(root, "backgroundColor", ColorToXmlStr(p.BackgroundColor()));
    XmlSetChildBool(root, "isShowControllerPanel", p.IsShowControllerPanel());
    XmlSetChildStr(root, "shellDrawModel", EnumToName(p.ShellDrawMode()));
    WriteAllAtStart(AStream, SaveProjectXml(doc));
}

// ---------------------------------------------------------------------------

TZorvColorParamWrapper::TZorvColorParamWrapper(TZorvColorParams *AParams) : FColorParam(AParams)
{
    CheckTrue(AParams != nullptr);
}

void TZorvColorParamWrapper::ReadParams(QIODevice *AStream)
{
    const QByteArray data = ReadAllFromStart(AStream);
    pugi::xml_document doc;
    // Parsed here directly because LoadProjectXml raises an error for any failure, including the
    // harmless one of having no element. For other failures it parses the same bytes again to
    // raise the error that names the entry.
    const pugi::xml_parse_result r = doc.load_buffer(data.constData(), size_t(data.size()));
    // An entry without any element is an empty list, not a damaged file.
    if (!r && r.status != pugi::status_no_document_element)
        LoadProjectXml(doc, data, QStringLiteral("Config/Colors.xml"));
    pugi::xml_node root = doc.document_element();
    // Gives the empty case a root, so the code below runs unchanged and ends with an empty list
    // and an empty version.
    if (!root)
        root = doc.append_child("colors");

    // Collected apart from the live list: an invalid colour halfway through throws, and the user's
    // favourites stay as they were.
    std::vector<std::unique_ptr<TColorValue>> colors;
    for (pugi::xml_node e : root.children()) {
        if (e.type() != pugi::node_element)
            continue;
        auto value = std::make_unique<TColorValue>();
        const QString colorText = Attr(e, "color", QStringLiteral("0"));
        // A marker for unreadable text, chosen outside the 32-bit colour range so that 0 and -1
        // remain valid colours. A missing attribute reads as "0" and so is not an error.
        constexpr qint64 kBad = std::numeric_limits<qint64>::min();
        const qint64 color = StrToInt64Def(colorText, kBad);
        if (color == kBad)
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(colorText));
        value->Color = static_cast<quint32>(color);
        value->FillKind = EnumAttr<TColorFillKind>(e, "fillKind");
        // Our own files always carry the gradient; a missing one reads as zeros.
        pugi::xml_node g = e.child("gradient");
        value->Gradient.Color = ColorAttr(g, "startColor");
        value->Gradient.Color1 = ColorAttr(g, "endColor");
        value->Gradient.ColorRatio = XmlGetAttrFloat(g, "startRatio", 0);
        value->Gradient.ColorRatio1 = XmlGetAttrFloat(g, "endRatio", 0);
        value->Gradient.Angle = XmlGetAttrInt(g, "angle", 0);
        colors.push_back(std::move(value));
    }
    // Only a fully read list replaces the old one.
    FColorParam->Version = Attr(root, "version");
    FColorParam->FavoriteColors() = std::move(colors);
}

void TZorvColorParamWrapper::WriteParams(QIODevice *AStream)
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("colors");
    SetAttr(root, "version", FColorParam->Version);
    for (const auto &c : FColorParam->FavoriteColors()) {
        pugi::xml_node e = root.append_child("favoriteColor");
        SetColorAttr(e, "color", c->Color);
        SetEnumAttr(e, "fillKind", c->FillKind);
        // The gradient is written whatever the fill kind, so its values survive while a plain fill
        // is in use.
        pugi::xml_node g = e.append_child("gradient");
        SetColorAttr(g, "startColor", c->Gradient.Color);
        SetColorAttr(g, "endColor", c->Gradient.Color1);
        XmlSetAttrFloat(g, "startRatio", c->Gradient.ColorRatio);
        XmlSetAttrFloat(g, "endRatio", c->Gradient.ColorRatio1);
        XmlSetAttrInt(g, "angle", c->Gradient.Angle);
    }
    WriteAllAtStart(AStream, SaveProjectXml(doc));
}

// ---------------------------------------------------------------------------

TZorvComLinkSourceWrapper::TZorvComLinkSourceWrapper(TZorvAbstractDocument *ADocument) : FDocument(ADocument)
{
}

// Fills the link sources of the pages, which say who links to them. Without a stream, or with a
// list older than the current version, they are worked out from the page contents. A missing
// version counts as 1.0.
void TZorvComLinkSourceWrapper::ReadParams(QIODevice *AStream)
{
    CheckTrue(FDocument != nullptr);
    if (!AStream) {
        RebuildFromPages();
        return;
    }
    pugi::xml_document doc;
    LoadProjectXml(doc, ReadAllFromStart(AStream), QStringLiteral("Config/ComLinkSource.xml"));
    pugi::xml_node root = doc.document_element();
    if (VersionLess(Attr(root, "version", QStringLiteral("1.0")), QLatin1String(kComLinkSourceVersion))) {
        RebuildFromPages();
        return;
    }
    for (pugi::xml_node e : root.children()) {
        if (e.type() != pugi::node_element)
            continue;
        const QString id = Attr(e, "ID");
        // The ID may belong to a page or to a master. If neither has it, the entry is passed over
        // and its sources are not restored.
        TZorvAbstractPage *page = FDocument->FindPageByID(id);
        if (!page)
            page = FDocument->FindMasterByID(id);
        if (!page)
            continue;
        TZorvComLinkSources &sources = page->LinkSources();
        for (pugi::xml_node s : e.children()) {
            if (s.type() != pugi::node_element)
                continue;
            TZorvComLinkSource *src = sources.CreateComLinkSource();
            src->SetSourcePageID(Attr(s, "sourcePageID"));
            src->SetComID(Attr(s, "comID"));
            src->SetComLinkType(ComLinkTypeFromName(Attr(s, "comLinkType")));
        }
        // Duplicates are removed once, after the page's whole list has been added.
        sources.CheckAndCleanEqualLinkSource();
    }
}

// Inverts the links: the walk visits the pages and masters that contain links, and each link found
// is recorded at the page it points to. Returning from the lambda skips one node and lets the walk
// go on.
void TZorvComLinkSourceWrapper::RebuildFromPages()
{
    CheckTrue(FDocument != nullptr);
    TZorvAbstractDocument *doc = FDocument;
    doc->TraverseAllNodes(
        [doc](TZorvAbstractNode *node) {
            auto *page = dynamic_cast<TZorvAbstractPage *>(node);
            if (!page)
                return;
            // A page that is not loaded is read into a scratch document and
            // stays in the store as it was: rebuilding the sources neither
            // keeps every page of a large project in memory nor gives up the
            // stored form a save copies. A page that cannot be read adds no
            // sources; the error reaches the user when the page is opened.
            std::unique_ptr<TZorvAbstractPageDocument> scratch;
            TZorvAbstractPageDocument *content = nullptr;
            try {
                IDocumentDataStore *store = doc->GetDocumentDataStore();
                // The store is used only for a page that is not loaded and has a stored entry. A
                // loaded page may hold newer content than the store, and a page without an entry
                // has nothing to extract.
                if (!page->IsLoaded() && store && store->IsExist(page->ID())) {
                    // Masters and pages are parsed by different document classes, so the node's
                    // type has to be checked before loading.
                    if (page->NodeDataType() == ndtMasterPageData)
                        scratch = std::make_unique<TZorvMasterDocument>();
                    else
                        scratch = std::make_unique<TZorvPageDocument>();
                    scratch->LoadFromData(store->ExtractBytes(page->ID()));
                    content = scratch.get();
                } else {
                    content = page->AbstractPageDocument();
                }
            } catch (const std::exception &e) {
                WriteLog(QStringLiteral("Link sources: page ") + page->ID() + QStringLiteral(" skipped: ")
                         + ExceptionMessage(e));
                return;
            }
            if (!content)
                return;
            const QString sourceId = page->ID();
            content->TraversalAllLink([doc, &sourceId](const QString &controlId, pugi::xml_node link) {
                // Targets are looked up among pages only, so a link whose target ID is missing or
                // unknown there adds no source.
                TZorvPage *target = doc->FindPageByID(XmlGetAttrStr(link, "targetPageID", QString()));
                if (!target)
                    return;
                TZorvComLinkSource *src = target->LinkSources().CreateComLinkSource();
                src->SetSourcePageID(sourceId);
                src->SetComID(controlId);
                // One control can link to the same page more than once, which would give equal
                // sources, so they are cleaned after each addition.
                target->LinkSources().CheckAndCleanEqualLinkSource();
            });
        },
        TNodeDataTypes{ndtPageData, ndtMasterPageData});
}

void TZorvComLinkSourceWrapper::WriteParams(QIODevice *AStream)
{
    CheckTrue(FDocument != nullptr && AStream != nullptr);
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("LinkSources");
    SetAttr(root, "version", QLatin1String(kComLinkSourceVersion));
    qint64 pageCount = 0;
    qint64 sourceCount = 0;
    FDocument->TraverseAllNodes(
        [&](TZorvAbstractNode *node) {
            auto *page = dynamic_cast<TZorvAbstractPage *>(node);
            if (!page)
                return;
            TZorvComLinkSources &sources = page->LinkSources();
            // Cleaned before counting, so duplicates neither reach the file nor push the total
            // over the limit below.
            sources.CheckAndCleanEqualLinkSource();
            sourceCount += sources.ComLinkSources().size();
            // Pages without sources are counted too, though they get no element, because the limit
            // is an average over the whole project.
            ++pageCount;
            if (sources.ComLinkSources().isEmpty())
                return;
            pugi::xml_node e = root.append_child("page");
            SetAttr(e, "ID", page->ID());
            for (const TZorvComLinkSource *s : sources.ComLinkSources()) {
                pugi::xml_node x = e.append_child("linkSource");
                SetAttr(x, "sourcePageID", s->SourcePageID());
                SetAttr(x, "comID", s->ComID());
                SetAttr(x, "comLinkType", ComLinkTypeName(s->ComLinkType()));
            }
        },
        TNodeDataTypes{ndtPageData, ndtMasterPageData});
    // More than 30 sources per page on average cancels the save: with 10 pages, 300 sources pass
    // and 301 throw. The exception comes before the stream is touched, so no partial list is
    // written.
    if (pageCount * 30 < sourceCount)
        throw EIngoreInfoError(QStringLiteral("trigger raise exception not save com link source."));
    const QByteArray data = SaveProjectXml(doc);
    // Unlike WriteAllAtStart, this writes at the stream's current position, so the caller has to
    // pass it positioned where the entry begins.
    if (AStream->write(data) != data.size())
        throw EHalvikError(QStringLiteral("Cannot write a project entry: %1").arg(AStream->errorString()));
}
