/*
 * Brings the index and the page entries of older project containers to the current layout. The
 * index upgrade walks a table of steps in order, and the steps edit one parsed index through a
 * shared context; some of them also read, add or remove container entries. Later steps rely on
 * what earlier ones wrote, so the table's order is part of the logic. Page entries are handled
 * apart from the index, by an icon clean-up and by the page format chain, and both put each result
 * back under the entry's own name. Nothing is rolled back here: an error leaves the work already
 * done in place.
 */
#include "UZorvDocumentCompatibile.h"

#include "UComDataUpdate.h"
#include "UComDataUpdateSupport.h"
#include "UZorvDocumentReader.h"

#include <foundation/HalvikError.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/ZvValueForms.h>


using namespace zvupg;

namespace {

// Old indexes named images by their path inside this folder of the container.
constexpr char kOldImageFolder[] = "0EDCD3EB-42DB-412B-9411-E5DD751EB4BA";


/** Parses a container entry; a damaged entry fails the upgrade with its name. */
void ParseEntry(pugi::xml_document &doc, const QByteArray &bytes, const QString &name)
{
    // load_buffer parses a private copy, so the callers may pass a temporary byte array that is
    // gone when this returns.
    const pugi::xml_parse_result r = doc.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()), kUpgradeParseFlags);
    if (!r)
        RaiseDamagedEntry(name, QStringLiteral("The entry \"%1\" is not well-formed XML (%2 at byte %3).")
                                    .arg(name, QString::fromUtf8(r.description()))
                                    .arg(r.offset));
}

// What the index steps share. The nodes are handles into the parsed index, so the document must
// outlive the context, and a step must not remove the params elements while later steps still
// write to them.
struct TIndexContext
{
    pugi::xml_node Root;
    pugi::xml_node Params;
    pugi::xml_node PageParam;
    pugi::xml_node ProjectParam;
    TDocumentOpenMode OpenMode;
    QString FileName;
    IDocumentStrategy &Container;
    // Empty when UpgradeIndexXml makes the context and filled in before its first step; only step
    // 1.6 reads it.
    QString PageVersion;
};

// Reuses the first child of that name and appends one only when there is none, so repeated calls
// do not pile up elements.
pugi::xml_node EnsureChild(pugi::xml_node parent, const char *name)
{
    pugi::xml_node n = parent.child(name);
    return n ? n : parent.append_child(name);
}

/** `pageSize` of the project parameters; a missing or empty value is (0,0). */
std::pair<int, int> ReadPageSize(const TIndexContext &ctx)
{
    const QString text = Q(ctx.ProjectParam.attribute("pageSize").value());
    if (text.trimmed().isEmpty())
        return {0, 0};
    // Text that is present but malformed raises here and stops the upgrade; only blank text counts
    // as "no size".
    return StrToSize(text);
}

// Renames the image list, cuts the folder from the image keys and moves the platform data from the
// root to projectParam, where step 1.8 looks for it.
void Step_1_3(TIndexContext &ctx)
{
    if (pugi::xml_node images = ctx.Root.child("_images_")) {
        images.set_name("images");
        // sizeof counts the closing null, hence the minus one: the prefix is 36 characters long.
        // Cutting at 37 also drops the separator, so the folder name followed by "/a.png" becomes
        // "a.png".
        const qsizetype prefixLength = static_cast<qsizetype>(sizeof(kOldImageFolder)) - 1;
        for (pugi::xml_node image : images.children()) {
            pugi::xml_attribute key = image.attribute("key");
            const QString value = Q(key.value());
            if (key && value.startsWith(QLatin1String(kOldImageFolder)))
                key.set_value(U(value.mid(prefixLength + 1)).c_str());
        }
    }
    // Copied into strings first, because value() points into the document's own memory and the
    // attributes are removed just below.
    const std::string platform = ctx.Root.attribute("platform").value();
    const std::string scale = ctx.Root.attribute("mobileScreenScale").value();
    ctx.Root.remove_attribute("platform");
    ctx.Root.remove_attribute("mobileScreenScale");
    ctx.Root.remove_attribute("addTime");
    // The scale moves only together with a platform; a scale found without one is dropped.
    if (!platform.empty()) {
        SetAttr(ctx.ProjectParam, "platform", platform.c_str());
        if (!scale.empty())
            SetAttr(ctx.ProjectParam, "mobileScreenScale", scale.c_str());
    }
}

// Rebuilds the image list so that each entry is an "image" element carrying nothing but its key.
// Order and duplicates stay as they were.
void Step_1_5(TIndexContext &ctx)
{
    pugi::xml_node images = EnsureChild(ctx.Root, "images");
    // The keys are held as copies because removing the children also destroys the text they point
    // to.
    std::vector<std::string> keys;
    for (pugi::xml_node child : images.children()) {
        if (child.type() == pugi::node_element)
            keys.emplace_back(child.attribute("key").value());
    }
    XmlRemoveChildren(images);
    for (const std::string &key : keys)
        SetAttr(images.append_child("image"), "key", key.c_str());

    // The link sources are rebuilt from the pages when this entry is missing.
    const QString linkSources = QStringLiteral("Config/ComLinkSource.xml");
    // This changes the container itself, so it is done only when the project was opened for
    // writing.
    if (ctx.OpenMode == omReadWrite && ctx.Container.IsExist(linkSources))
        ctx.Container.RemoveResource(linkSources);
}

// Copies the page references kept in each master's own entry into the matching master of the
// index.
void Step_1_6(TIndexContext &ctx)
{
    // Both ends belong to the range: page versions 3.1 and 3.4 are handled, 3.0 and 3.5 are not.
    if (CompareVersion(ctx.PageVersion, QStringLiteral("3.1")) < 0
        || CompareVersion(ctx.PageVersion, QStringLiteral("3.4")) > 0)
        return;
    for (const QString &name : ctx.Container.GetFileNames()) {
        if (!name.startsWith(QLatin1String("Master")) || !name.endsWith(QLatin1String(".zbx")))
            continue;
        pugi::xml_document master;
        ParseEntry(master, ctx.Container.GetResourceBytes(name), name);
        pugi::xml_node fileRoot = master.document_element();
        pugi::xml_node refPages = fileRoot.child("refPages");
        if (!refPages)
            continue;
        // The ID comes from a file: compare it, never build a query from it.
        const char *id = fileRoot.attribute("ID").value();
        if (!Is(ctx.Root.name(), "project"))
            continue;
        pugi::xml_node target;
        for (pugi::xml_node m = ctx.Root.child("masters").child("master"); m; m = m.next_sibling("master")) {
            pugi::xml_attribute a = m.attribute("ID");
            // The attribute must exist: a missing one reads as "", which would match a master file
            // that has no ID either.
            if (a && Is(a.value(), id)) {
                target = m;
                break;
            }
        }
        if (!target)
            continue;
        pugi::xml_node targetRefs = EnsureChild(target, "refPages");
        // append_copy makes a deep copy inside the index, which is needed because the master's
        // document is destroyed at the end of this pass. References already in the index stay in
        // front of the copies.
        for (pugi::xml_node ref : refPages.children())
            targetRefs.append_copy(ref);
    }
}

// Gives a project without a page size the default size of one of its pages. It has to come before
// step 1.8, which picks the mobile type from that size.
void Step_1_7(TIndexContext &ctx)
{
    const auto [w, h] = ReadPageSize(ctx);
    // One non-zero side is enough to count as a size, so "(320,0)" is kept as it is.
    if (w != 0 || h != 0)
        return;
    for (const QString &name : ctx.Container.GetFileNames()) {
        if (!name.startsWith(QLatin1String("ZBX")) || !name.endsWith(QLatin1String(".zbx")))
            continue;
        pugi::xml_document page;
        ParseEntry(page, ctx.Container.GetResourceBytes(name), name);
        pugi::xml_node root = page.document_element();
        const int pw = ReadInt(Q(root.attribute("defaultW").value()), 0);
        const int ph = ReadInt(Q(root.attribute("defaultH").value()), 0);
        // The first page in container order with a non-zero side wins and ends the search. A page
        // of 375 by 667 gives "(375,667)"; if no page has a size, the parameter is left alone.
        if (pw != 0 || ph != 0) {
            SetAttr(ctx.ProjectParam, "pageSize", QStringLiteral("(%1,%2)").arg(pw).arg(ph));
            return;
        }
    }
}

/** Through "module" and "page" elements only; the tree may nest as deep as the index is
 *  long, so the walk skips what other elements hold instead of recursing. */
void GivePagesStatus(pugi::xml_node node)
{
    for (pugi::xml_node child = node.first_child(); child;) {
        const bool page = Is(child.name(), "page");
        // A status that is already there is kept; only pages without one become psWhite.
        if (page && !child.attribute("status"))
            SetAttr(child, "status", "psWhite");
        // The last argument says whether the walk enters this child. Pages nested in pages or
        // modules are therefore reached, while the content of other elements is passed over.
        child = XmlNextInTree(child, node, page || Is(child.name(), "module"));
    }
}

// Derives the mobile type from the platform and the page size, then fills in missing page
// statuses. It reads the places that steps 1.3 and 1.7 write to.
void Step_1_8(TIndexContext &ctx)
{
    // A negative ordinal is raised to 0, so such a platform name is treated like the platform with
    // ordinal 0.
    const int platform = std::max(0, PlatformOrdinalFromName(Q(ctx.ProjectParam.attribute("platform").value())));
    // A named pair, not a structured binding: lambdas capture bindings only
    // from C++20 compilers that implement it (clang before 16 does not).
    const std::pair<int, int> size = ReadPageSize(ctx);
    auto is = [&size](int a, int b) { return size.first == a && size.second == b; };
    // Width and height are compared in that order: on platform 0, 375 by 667 gives mmtIOS but 667
    // by 375 gives mmtAndroid. Platforms above 1 get no mobileType here.
    if (platform == 0)
        SetAttr(ctx.ProjectParam, "mobileType",
                is(320, 568) || is(375, 667) || is(414, 736) ? "mmtIOS" : "mmtAndroid");
    else if (platform == 1)
        SetAttr(ctx.ProjectParam, "mobileType", is(768, 1024) ? "mmtPad" : "mmtTablet");
    if (pugi::xml_node modules = ctx.Root.child("modules"))
        GivePagesStatus(modules);
}

void Step_2_0(TIndexContext &ctx)
{
    SetAttr(ctx.PageParam, "minAllowVersion", "4.1");
    SetAttr(ctx.ProjectParam, "minAllowVersion", "2.1");
}

/** Colours the project kept in its index move to their own entry. */
QByteArray ColorsEntry(pugi::xml_node favoriteColors)
{
    // The colours are copied into a document of their own, so the caller may remove the originals
    // once it has the bytes.
    pugi::xml_document doc;
    pugi::xml_node colors = doc.append_child("colors");
    SetAttr(colors, "version", "1.0");
    for (pugi::xml_node c : favoriteColors.children())
        colors.append_copy(c);
    return SaveProjectXml(doc);
}

// Resets the status of modules and masters, moves the favourite colours to their own entry and
// notes a file name that differs from the project's name.
void Step_2_1(TIndexContext &ctx)
{
    if (pugi::xml_node modules = ctx.Root.child("modules")) {
        // Must run before step 2.2, which renames these elements to "page" so that a search for
        // "module" no longer finds them.
        for (pugi::xml_node m : Descendants(modules, "module"))
            SetAttr(m, "status", "psWhite");
    }
    if (pugi::xml_node masters = ctx.Root.child("masters")) {
        for (pugi::xml_node m : masters.children()) {
            if (m.type() == pugi::node_element)
                SetAttr(m, "status", "psWhite");
        }
    }
    pugi::xml_node others = ctx.Root.child("others");
    // If "others" is missing, its null handle simply yields another null handle, so no separate
    // check is needed.
    if (pugi::xml_node favorites = others.child("favoriteColors")) {
        ctx.Container.AddResourceBytes(QStringLiteral("Config/Colors.xml"), ColorsEntry(favorites));
        // Only after the colours are stored, because they live inside this element. Without
        // favoriteColors the "others" element stays.
        XmlRemoveNode(others);
    }
    if (Q(ctx.Root.attribute("name").value()) != ctx.FileName)
        SetAttr(ctx.ProjectParam, "filename_2_2_8", ctx.FileName);
}

/** Each element's own name decides: the order of the walk changes nothing, and it keeps
 *  no stack. */
void ModulesToFolders(pugi::xml_node node)
{
    for (pugi::xml_node child = node.first_child(); child; child = XmlNextInTree(child, node)) {
        if (child.type() != pugi::node_element)
            continue;
        // The else-if matters: a module just renamed to "page" must not fall into the next branch,
        // which would mark it as no folder.
        if (Is(child.name(), "module")) {
            child.set_name("page");
            SetAttr(child, "isfolder", "True");
        } else if (Is(child.name(), "page")) {
            SetAttr(child, "isfolder", "False");
        }
    }
}

// Merges modules and pages into one kind of element told apart by "isfolder". Renaming the
// container element also guards against a second run: it finds no "modules" and returns, where
// another walk would turn every folder into a plain page.
void Step_2_2(TIndexContext &ctx)
{
    pugi::xml_node modules = ctx.Root.child("modules");
    if (!modules)
        return;
    modules.set_name("pages");
    ModulesToFolders(modules);
}

void Step_2_3(TIndexContext &ctx)
{
    // The presence of the "enterprise" element alone decides, whatever it holds.
    SetAttr(ctx.ProjectParam, "projectType", ctx.Root.child("enterprise") ? "ptTeamProject" : "ptPersonalProject");
}

// One row of the upgrade table. Version is the highest index version the step still applies to,
// and ForBackup lets it run for backups too.
struct TIndexStep
{
    const char *Version;
    bool ForBackup; // every step runs for normal documents and fragments
    void (*Run)(TIndexContext &ctx);
};

// Rows run from top to bottom, and some depend on that: 1.3 and 1.7 prepare the platform and size
// for 1.8, and 2.1 needs the "module" names that 2.2 replaces.
constexpr TIndexStep kIndexSteps[] = {
    {"1.3", true, &Step_1_3},  {"1.5", false, &Step_1_5}, {"1.6", false, &Step_1_6},
    {"1.7", false, &Step_1_7}, {"1.8", false, &Step_1_8}, {"2.0", false, &Step_2_0},
    {"2.1", false, &Step_2_1}, {"2.2", true, &Step_2_2},  {"2.3", true, &Step_2_3},
};

/** The root and its parameters; an index without them gets empty ones. */
TIndexContext MakeContext(pugi::xml_document &doc, TDocumentOpenMode mode, const QString &fileName,
                          IDocumentStrategy &container, const QString &pageVersion)
{
    pugi::xml_node root = doc.document_element();
    if (!root)
        RaiseDamagedEntry(QStringLiteral("Main.zvk"), QStringLiteral("The project index has no root element."));
    pugi::xml_node params = EnsureChild(root, "params");
    pugi::xml_node pageParam = EnsureChild(params, "pageParam");
    pugi::xml_node projectParam = EnsureChild(params, "projectParam");
    return TIndexContext{root, params, pageParam, projectParam, mode, fileName, container, pageVersion};
}

QString EntryBaseName(const QString &name)
{
    // A separator that is not found gives -1, so a bare name is taken from position 0.
    // "Pages/ZBX12.zbx" is cut at 6 to "ZBX12.zbx" and then at its last dot to "ZBX12"; "a.b.zbx"
    // keeps "a.b".
    QString base = name.mid(std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\'))) + 1);
    const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        base.truncate(dot);
    return base;
}

bool IsPageEntry(const QString &name)
{
    // Looks at the extension only, so master entries count as well, and ignores letter case,
    // unlike the name tests in steps 1.6 and 1.7.
    return name.endsWith(QLatin1String(".zbx"), Qt::CaseInsensitive);
}

} // namespace

TZorvLinkAnimateType StrToLinkAnimateType(const QString &AName)
{
    return EnumFromName<TZorvLinkAnimateType>(AName);
}

namespace {
// The one place that decides which steps apply, shared by the listing and the real upgrade so that
// the two agree.
bool IndexStepRuns(const QString &indexVersion, TDocumentType type, const TIndexStep &step)
{
    if (CompareVersion(indexVersion, QLatin1String(kIndexFormatVersion)) >= 0)
        return false;
    // A step of the index's own version still runs. A normal document at "2.1" runs 2.1, 2.2 and
    // 2.3; a backup at "1.5" runs only 2.2 and 2.3.
    if (CompareVersion(indexVersion, QLatin1String(step.Version)) > 0)
        return false;
    return type != dtBackup || step.ForBackup;
}
} // namespace

QStringList IndexUpgradeStepsFor(const QString &AIndexVersion, TDocumentType ADocumentType)
{
    QStringList out;
    for (const TIndexStep &step : kIndexSteps) {
        if (IndexStepRuns(AIndexVersion, ADocumentType, step))
            out << QLatin1String(step.Version);
    }
    return out;
}

bool RunIndexUpgradeStep(const QString &AStep, pugi::xml_document &AXmlDocument, TDocumentOpenMode AOpenMode,
                         const QString &AWithoutExtensionFilename, IDocumentStrategy &AStrategy,
                         const QString &APageVersion)
{
    for (const TIndexStep &step : kIndexSteps) {
        if (AStep == QLatin1String(step.Version)) {
            // Built only for a known step, so an unknown name leaves the document untouched.
            // Neither the index version nor the document type is checked on this path.
            TIndexContext ctx = MakeContext(AXmlDocument, AOpenMode, AWithoutExtensionFilename, AStrategy,
                                            APageVersion);
            step.Run(ctx);
            return true;
        }
    }
    return false;
}

void UpgradeIndexXml(pugi::xml_document &AXmlDocument, TDocumentType ADocumentType,
                     TDocumentOpenMode AOpenMode, const QString &AWithoutExtensionFilename,
                     IDocumentStrategy &AStrategy)
{
    // This adds missing params elements before the version is looked at, so even an index that
    // needs no step may gain empty ones.
    TIndexContext ctx = MakeContext(AXmlDocument, AOpenMode, AWithoutExtensionFilename, AStrategy, QString());
    pugi::xml_attribute version = ctx.ProjectParam.attribute("version");
    // An index without a version attribute counts as "1.0", which makes every step run for a
    // normal document.
    const QString indexVersion = version ? Q(version.value()) : QStringLiteral("1.0");
    if (CompareVersion(indexVersion, QLatin1String(kIndexFormatVersion)) >= 0)
        return;
    ctx.PageVersion = Q(ctx.PageParam.attribute("version").value());
    for (const TIndexStep &step : kIndexSteps) {
        if (IndexStepRuns(indexVersion, ADocumentType, step))
            step.Run(ctx);
    }
}

QByteArray CleanOldPageIconDataStream(const QByteArray &AStream)
{
    pugi::xml_document doc;
    ParseEntry(doc, AStream, QStringLiteral("page"));
    pugi::xml_node root = doc.document_element();
    for (pugi::xml_node icon : Descendants(root, "icon")) {
        // Both children are emptied rather than removed, and created where missing, so each icon
        // ends up with an empty libName and skin.
        for (const char *name : {"libName", "skin"}) {
            pugi::xml_node child = icon.child(name);
            if (!child)
                child = icon.append_child(name);
            SetText(child, "");
        }
    }
    for (pugi::xml_node links : Descendants(root, "links")) {
        // Going through the enum normalises the text: a name in other letter case gets its
        // standard spelling, and an unknown or missing one becomes the name of AmNone.
        const TZorvLinkAnimateType value = StrToLinkAnimateType(Q(links.attribute("animate").value()));
        SetAttr(links, "animate", EnumToName(value));
    }
    return SaveUpgradedXml(doc);
}

void CleanOldPageIconData(IDocumentStrategy &AStrategy)
{
    // The loop runs over a list of names, not over the container, so replacing entries on the way
    // does not disturb it.
    for (const QString &name : AStrategy.GetFileNames()) {
        if (!IsPageEntry(name))
            continue;
        QByteArray cleaned;
        try {
            cleaned = CleanOldPageIconDataStream(AStrategy.GetResourceBytes(name));
        } catch (const std::exception &e) {
            // The clean-up itself knows the text only as "page"; the error is raised again here
            // with the real entry name.
            RaiseDamagedEntry(name, QStringLiteral("The page \"%1\" cannot be upgraded: %2").arg(name, ExceptionMessage(e)));
        }
        AStrategy.AddResourceBytes(name, cleaned);
    }
}

QStringList UpgradeAllPageData(IDocumentStrategy *AStrategy, const TDocumentUpdateProgressCallback &AProgress,
                               IComDataUpdateServices *services)
{
    CheckTrue(AStrategy != nullptr);
    QStringList pages;
    // Names are gathered first because the progress reports need the total before the first page
    // is upgraded.
    for (const QString &name : AStrategy->GetFileNames()) {
        if (IsPageEntry(name))
            pages << name;
    }
    // At least 1, so a listener can divide by it. Three pages report indexes 0, 1, 2 and finally
    // 3, all with total 3; an empty container reports just (0, 1, 1).
    const int total = std::max<int>(1, static_cast<int>(pages.size()));
    QStringList changedIds;
    for (int index = 0; index < pages.size(); ++index) {
        const QString &name = pages[index];
        if (AProgress)
            AProgress(0, total, index);
        bool changed = false;
        QByteArray upgraded;
        try {
            upgraded = UpgradePageStream(AStrategy->GetResourceBytes(name), changed, services);
        } catch (const std::exception &e) {
            RaiseDamagedEntry(name, QStringLiteral("The page \"%1\" cannot be upgraded: %2").arg(name, ExceptionMessage(e)));
        }
        // Written back whether or not "changed" is set: the flag only selects the pages whose IDs
        // are returned.
        AStrategy->AddResourceBytes(name, upgraded);
        if (changed)
            changedIds << EntryBaseName(name);
    }
    if (AProgress)
        AProgress(0, total, total);
    return changedIds;
}
