/*
 * Turns a stored page into the XML a preview plays, and holds the ID and zOrder helpers that
 * copying controls needs. BuildZizazeXml copies the page's controls into a new document while
 * pulling in included pages, then wraps the clip area in a scroll view, renumbers zOrder and
 * expands masters. These steps edit one tree in place and build on each other, so their order
 * matters. A shared TCopyBudget is charged before the content of an included page or a master is
 * copied, and ends the build with an exception when it runs out. PreviewPlaysPageAsStored tells
 * beforehand whether a page needs such changes, so its tests must follow the build's.
 */
#include "UZorvComXmlHelpers.h"
#include "UZorvPagePlayXml.h"

#include "UDocumentParams.h"
#include "UZorvAbstractDocument.h"
#include "UZorvDocumentTreeTypes.h"
#include "UZorvPageDocument_new.h"

#include <foundation/HalvikError.h>
#include <foundation/UMessageTable.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/ZvValueForms.h>

#include <QHash>
#include <QList>
#include <QRectF>
#include <QStringList>

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// Supplied from outside through RegisterInvisualInteractiveComQuery; while it is empty, no control
// type counts as invisual.
TInvisualInteractiveComQuery g_invisualQuery;

// Returns a list made up front, so callers can append, move or remove children while they loop
// over it. Text and comment nodes are left out.
QList<pugi::xml_node> ChildElements(pugi::xml_node node)
{
    QList<pugi::xml_node> out;
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element)
            out.append(c);
    return out;
}

// A null node gives a null result instead of an added child, so nested calls pass a missing parent
// through.
pugi::xml_node ChildOrAdd(pugi::xml_node node, const char *name)
{
    pugi::xml_node c = XmlFindChild(node, name);
    if (!c && node)
        c = node.append_child(name);
    return c;
}

/** Round half to even, like the page format's N(); held inside int's range (the page's
 *  numbers may be any size). */
int N(double v)
{
    return RoundHalfEvenToInt(v);
}

/** Truncation toward zero, the page format's T(); held inside int's range likewise. */
int T(double v)
{
    return TruncToInt(v);
}

// Numbers the direct element children in document order, whatever zOrder they had; deeper levels
// are not touched.
void SetZOrders(pugi::xml_node node, int start)
{
    int z = start;
    for (pugi::xml_node c : ChildElements(node))
        XmlSetAttrInt(c, "zOrder", z++);
}

// ---- inclusion of pages -------------------------------------------------------

QString IncludedPageID(pugi::xml_node controlProperties)
{
    pugi::xml_node links = XmlFindChild(controlProperties, "links");
    pugi::xml_node first;
    for (pugi::xml_node c = links.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element) {
            // Only the first element under links decides. A page link further down does not count
            // as an inclusion.
            first = c;
            break;
        }
    if (!first)
        return QString();
    if (StrToLinkType(XmlGetAttrStr(first, "linkType")) != ltIncludePage)
        return QString();
    // A missing isApplyIncludePage counts as false, so the link must switch the inclusion on
    // explicitly.
    if (!XmlGetAttrBool(first, "isApplyIncludePage", false))
        return QString();
    return XmlGetAttrStr(first, "targetPageID");
}

/** As deep as groups nest on a page the program builds. */
constexpr qsizetype kMaxInclusionNesting = 200;

/** One build's inclusion of pages. */
struct TInclusion
{
    TZorvAbstractDocument *Doc = nullptr;
    // The controls element of the page being built. Invisual controls land here from any inclusion
    // depth, while visible ones go into the group of the control that includes them.
    pugi::xml_node TopTarget;
    /** The pages included around the current step, the outermost first. */
    QStringList UnderInclusion;
    // A reference, because the master expansion that follows goes on charging the same budget.
    TCopyBudget &Budget;
};

// Copies the children of source into the target, then looks in those copies for controls that
// include a page and fills their groups by calling itself. Working from the list of copies
// matters: TopTarget also receives controls from deeper steps, and those have already been handled
// there.
void IncludeStep(TInclusion &AInclusion, pugi::xml_node currentTarget, pugi::xml_node source)
{
    QList<pugi::xml_node> copies;
    for (pugi::xml_node c : ChildElements(source)) {
        const bool invisual = IsInvisualInteractiveCom(XmlGetAttrStr(c, "controlTypeID"));
        copies.append((invisual ? AInclusion.TopTarget : currentTarget).append_copy(c));
    }
    QStringList &underInclusion = AInclusion.UnderInclusion;
    for (pugi::xml_node copy : std::as_const(copies)) {
        const auto props = XmlFindDescendants(copy, "controlProperties");
        for (pugi::xml_node cp : props) {
            const QString id = IncludedPageID(cp);
            // A page inside itself is left out, and so is one included past what any
            // project nests: each inclusion nests its page one group deeper, and the
            // program builds no tree of groups deeper than that (nor recurses here past it).
            if (id.isEmpty() || underInclusion.contains(id) || underInclusion.size() >= kMaxInclusionNesting)
                continue;
            TZorvPage *included = AInclusion.Doc ? AInclusion.Doc->FindPageByID(id) : nullptr;
            if (!included)
                continue;
            const pugi::xml_node controls = included->PageDocument()->GetControlsData();
            // Charged before anything is copied, so a page that is too large raises the error
            // without first being duplicated.
            AInclusion.Budget.Take(controls, included->Title());
            // The ID stays in the list only while this page's content is being expanded. The same
            // page can therefore be included twice side by side, but not again beneath itself.
            underInclusion.append(id);
            pugi::xml_node target = ChildOrAdd(cp, "groupChildrenDescriptors");
            // New IDs are given on a scratch copy. The stored page keeps its own, and each
            // inclusion of the same page gets a distinct set, with the targets inside it
            // following.
            pugi::xml_document scratch;
            pugi::xml_node scratchControls = scratch.append_copy(controls);
            RemapIds(scratchControls);
            IncludeStep(AInclusion, target, scratchControls);
            underInclusion.removeLast();
        }
    }
}

// ---- the scroll view of the clip area ---------------------------------------------

void AppendBasic(pugi::xml_node props, bool borderVisible, const QString &alias)
{
    pugi::xml_node basic = props.append_child("basic");
    XmlSetAttrStr(basic, "color", QStringLiteral("4294967295"));
    XmlSetAttrBool(basic, "borderVisible", borderVisible);
    XmlSetAttrStr(basic, "borderColor", QStringLiteral("4282664004"));
    XmlSetAttrBool(basic, "isAutoSize", false);
    XmlSetAttrStr(basic, "status", QStringLiteral("MsEnabled"));
    XmlSetAttrFloat(basic, "opacity", 1);
    XmlSetAttrBool(basic, "isCommentCom", false);
    XmlSetAttrBool(basic, "canMove", true);
    XmlSetAttrStr(basic, "alias", alias);
}

/** Builds the scroll view into `doc`; returns the content container. */
pugi::xml_node BuildScrollView(pugi::xml_document &doc, const QRectF &C, int H, int MH)
{
    pugi::xml_node sv = doc.append_child("control");
    XmlSetAttrStr(sv, "controlID", NewGuidString());
    XmlSetAttrStr(sv, "controlTypeID", QStringLiteral("ScrollView"));
    XmlSetAttrBool(sv, "isShow", true);
    XmlSetAttrStr(sv, "caption", QStringLiteral("ScrollView"));
    XmlSetAttrInt(sv, "x", N(C.left()) + 3);
    XmlSetAttrInt(sv, "y", N(C.top()) + 3);
    XmlSetAttrInt(sv, "w", N(C.width()) - 6);
    // C arrives 3 larger on each side than the stored clip area, so the +3 and -6 undo that. The
    // height is what the screen leaves once everything outside the clip area is taken off: with H
    // 640, MH 1000 and a stored height of 500, C is 506 high and this gives 640 - 494 - 6 = 140.
    XmlSetAttrInt(sv, "h", N(H - (MH - C.height())) - 6);
    XmlSetAttrInt(sv, "measuredW", 0);
    XmlSetAttrInt(sv, "measuredH", 0);
    XmlSetAttrInt(sv, "zOrder", 0);
    XmlSetAttrBool(sv, "locked", false);
    XmlSetAttrBool(sv, "sizeLocked", false);
    XmlSetAttrBool(sv, "isClipArea", true);
    XmlSetAttrBool(sv, "isHitTestInPreview", true);

    pugi::xml_node props = sv.append_child("controlProperties");
    XmlSetNodeText(props.append_child("canHoriScroll"), QStringLiteral("False"));
    AppendBasic(props, true,
                QStringLiteral("__________________________ClidArea_______________________0000000000000000000000"));
    pugi::xml_node children = props.append_child("groupChildrenDescriptors");

    // The panel keeps the full size of C while the view around it is cut to the screen, and this
    // difference is what can be scrolled. With the numbers above, 506 of content sits in a view of
    // 140.
    pugi::xml_node panel = children.append_child("control");
    XmlSetAttrStr(panel, "controlID", NewGuidString());
    XmlSetAttrStr(panel, "controlTypeID", QStringLiteral("ScrollViewContentPanel"));
    XmlSetAttrBool(panel, "isShow", true);
    XmlSetAttrStr(panel, "caption", QStringLiteral("UnKown..."));
    XmlSetAttrInt(panel, "x", 0);
    XmlSetAttrInt(panel, "y", 0);
    XmlSetAttrInt(panel, "w", N(C.width()));
    XmlSetAttrInt(panel, "h", N(C.height()));
    XmlSetAttrInt(panel, "measuredW", 0);
    XmlSetAttrInt(panel, "measuredH", 0);
    XmlSetAttrInt(panel, "zOrder", 0);
    XmlSetAttrBool(panel, "locked", false);
    XmlSetAttrBool(panel, "sizeLocked", false);
    XmlSetAttrBool(panel, "isHitTestInPreview", true);
    pugi::xml_node panelProps = panel.append_child("controlProperties");
    AppendBasic(panelProps, false, QStringLiteral("contentPanel"));
    return panelProps.append_child("groupChildrenDescriptors");
}

} // namespace

void RegisterInvisualInteractiveComQuery(TInvisualInteractiveComQuery AQuery)
{
    g_invisualQuery = std::move(AQuery);
}

bool IsInvisualInteractiveCom(const QString &AControlTypeID)
{
    return g_invisualQuery ? g_invisualQuery(AControlTypeID) : false;
}

TZorvLinkType StrToLinkType(const QString &AName)
{
    return EnumFromName<TZorvLinkType>(AName);
}

// Gives every control below the node a new ID and then redirects the targets, which needs the
// complete old-to-new table first, as a target may precede the control it names. Targets naming a
// control outside the node keep their ID. Unlike RemapIds, it ignores case and lets the first of
// several equal IDs win.
void RemapControlIds(pugi::xml_node ANode, int AStartZOrder)
{
    const auto controls = XmlFindDescendants(ANode, "control");
    if (controls.empty())
        return;
    QStringList oldIds, newIds;
    oldIds.reserve(controls.size());
    newIds.reserve(controls.size());
    for (pugi::xml_node c : controls) {
        oldIds.append(XmlGetAttrStr(c, "controlID"));
        const QString id = NewGuidString();
        XmlSetAttrStr(c, "controlID", id);
        newIds.append(id);
    }
    // -1 means the zOrder values stay as they are; any other start renumbers the node's direct
    // children only.
    if (AStartZOrder != -1)
        SetZOrders(ANode, AStartZOrder);
    // Lower-cased keys: the first old ID wins, compared without regard to case.
    QHash<QString, int> index;
    for (int i = 0; i < oldIds.size(); ++i) {
        const QString key = oldIds.at(i).toLower();
        if (!index.contains(key))
            index.insert(key, i);
    }
    for (pugi::xml_node t : XmlFindDescendants(ANode, "target")) {
        auto it = index.constFind(XmlGetAttrStr(t, "targetID").toLower());
        if (it != index.cend())
            XmlSetAttrStr(t, "targetID", newIds.at(it.value()));
    }
}

void RemapControlIdsInText(QString &AXml, int AStartZOrder)
{
    if (AXml.isEmpty())
        return;
    pugi::xml_document doc;
    // Text that does not parse, or has no root element, is handed back unchanged.
    if (!XmlLoadFromBytes(doc, AXml.toUtf8()) || !doc.document_element())
        return;
    RemapControlIds(doc.document_element(), AStartZOrder);
    AXml = QString::fromUtf8(XmlSaveToBytes(doc, true, true));
}

// Compares IDs exactly, and when two controls share an old ID the later one takes the map entry,
// so targets follow the last. Targets that name a control outside the node are left alone.
void RemapIds(pugi::xml_node ANode)
{
    QHash<QString, QString> map;
    for (pugi::xml_node c : XmlFindDescendants(ANode, "control")) {
        const QString id = NewGuidString();
        map.insert(XmlGetAttrStr(c, "controlID"), id);
        XmlSetAttrStr(c, "controlID", id);
    }
    for (pugi::xml_node t : XmlFindDescendants(ANode, "target")) {
        const QString target = XmlGetAttrStr(t, "targetID");
        // A control without an ID is stored under the empty key; skipping empty targets keeps them
        // from being tied to it.
        if (target.isEmpty())
            continue;
        auto it = map.constFind(target);
        if (it != map.cend())
            XmlSetAttrStr(t, "targetID", it.value());
    }
}

void TZOrderRestore::Record(pugi::xml_node AControl, pugi::xml_attribute AOld)
{
    // The old text is copied, since the caller overwrites the attribute right afterwards. The flag
    // tells an absent attribute from an empty one, so that Restore can remove what was added.
    FChanges.push_back({AControl, bool(AOld), AOld ? QByteArray(AOld.value()) : QByteArray()});
}

void TZOrderRestore::Restore()
{
    // Newest first, so a control changed more than once ends at its oldest value: after 3 to 5 to
    // 7, it goes back to 5 and then 3. The recorded nodes must still exist in their document at
    // this point.
    for (auto it = FChanges.rbegin(); it != FChanges.rend(); ++it) {
        if (it->Had)
            it->Control.attribute("zOrder").set_value(it->Old.constData());
        else
            it->Control.remove_attribute("zOrder");
    }
    FChanges.clear();
}

void SetZOrderAttr(pugi::xml_node AControl, int AZ, TZOrderRestore *ARestore)
{
    SetZOrderAttr(AControl, AControl.attribute("zOrder"), AZ, ARestore);
}

// Takes the attribute already looked up, which must belong to AControl or be null; null makes it
// append one.
void SetZOrderAttr(pugi::xml_node AControl, pugi::xml_attribute a, int AZ, TZOrderRestore *ARestore)
{
    char text[16];
    const auto end = std::to_chars(text, text + sizeof(text) - 1, AZ).ptr;
    *end = '\0';
    // Compared as text, so an attribute that already holds the number is neither rewritten nor
    // recorded for Restore.
    if (a && std::strcmp(a.value(), text) == 0)
        return;
    if (ARestore)
        ARestore->Record(AControl, a);
    (a ? a : AControl.append_attribute("zOrder")).set_value(text);
}

void RenumberZOrder(pugi::xml_node ANode, TZOrderRestore *ARestore)
{
    // Iterative: groups nested without end in a damaged file must not
    // exhaust the stack.
    QList<pugi::xml_node> pending{ANode};
    while (!pending.isEmpty()) {
        // Each container is numbered from 0 on its own, so the order in which pending ones are
        // taken makes no difference.
        pugi::xml_node node = pending.takeLast();
        int z = 0;
        for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element)
                continue;
            SetZOrderAttr(c, z++, ARestore);
            pugi::xml_node inner = XmlFindChild(XmlFindChild(c, "controlProperties"), "groupChildrenDescriptors");
            if (inner)
                pending.append(inner);
        }
    }
}

namespace {

/** Whether a page (its root element as @p ARoot) shows its clip area in a scroll
 *  view when it plays; gives the page's screen height and measured height then. */
bool ClipAreaScrolls(bool AProjectIsLandscape, pugi::xml_node ARoot, int &H, int &MH)
{
    const QString platform = XmlGetAttrStr(ARoot, "platform");
    if (platform != QLatin1String("MtMobile") && platform != QLatin1String("MtPad"))
        return false;
    const bool pageIsLandscape = XmlGetAttrStr(ARoot, "screenOrientation") == QLatin1String("MoLandscape");
    int W = XmlGetAttrInt(ARoot, "defaultW", 0);
    H = XmlGetAttrInt(ARoot, "defaultH", 0);
    // The default size is turned when the page and the project differ in orientation: a stored 360
    // x 640 is then compared as 640 x 360.
    if (pageIsLandscape != AProjectIsLandscape)
        std::swap(W, H);
    const int MW = XmlGetAttrInt(ARoot, "measureW", 0);
    MH = XmlGetAttrInt(ARoot, "measureH", 0);
    // There is nothing to scroll without a default size, without a clip area, when the page is
    // exactly the screen's size, or when it is at most 20 taller. With H 640, an MH of 660 still
    // gives false and 661 gives true.
    return !((W == 0 && H == 0) || (W == MW && H == MH) || MH - H <= 20 || !ARoot.attribute("clipArea"));
}

bool ProjectIsLandscape(TZorvAbstractDocument *ADocument)
{
    return ADocument && ADocument->ProjectParam().Params.ScreenOrientation == MoLandscape;
}

} // namespace

// Moves the controls lying in the clip area into a new scroll view and pulls those below it up to
// fit the screen. It reads the page's attributes from ARoot, so they must be there before the
// call.
void WrapClipAreaInScrollView(bool AProjectIsLandscape, pugi::xml_node ARoot)
{
    int H = 0, MH = 0;
    pugi::xml_node controls = XmlFindChild(ARoot, "controls");
    if (!controls || !ClipAreaScrolls(AProjectIsLandscape, ARoot, H, MH))
        return;

    const QRectF stored = ParsePageRect(XmlGetAttrStr(ARoot, "clipArea", QStringLiteral("(0,0,0,0)"))).value_or(QRectF());
    // The margin of 3 lets controls that slightly overhang the clip area still count as inside;
    // BuildScrollView takes it off again.
    const QRectF C = stored.adjusted(-3, -3, 3, 3);

    // Pass 1: comments and invisible interactive components stay where they are.
    const QList<pugi::xml_node> elements = ChildElements(controls);
    QList<bool> fixed;
    fixed.reserve(elements.size());
    for (pugi::xml_node e : elements) {
        pugi::xml_node props = XmlFindChild(e, "controlProperties");
        const bool isFixed = XmlGetAttrBool(XmlFindChild(props, "basic"), "isCommentCom", false)
                             || IsInvisualInteractiveCom(XmlGetAttrStr(e, "controlTypeID"));
        XmlSetAttrBool(props, "_isCommentCom_", isFixed);
        fixed.append(isFixed);
    }

    pugi::xml_document scratch;
    pugi::xml_node K = BuildScrollView(scratch, C, H, MH);
    // The lower edge of the shortened clip area, margin included. With H 640, MH 1000 and a stored
    // area from 100 to 600, C runs from 97 to 603 and L is 640 + 97 - 494 = 243, which is 3 below
    // the view's bottom at 240.
    const double L = N(H + C.top() - (MH - C.height()));

    QList<pugi::xml_node> moved;
    for (qsizetype i = 0; i < elements.size(); ++i) {
        if (fixed.at(i))
            continue;
        pugi::xml_node e = elements.at(i);
        const double x = XmlGetAttrFloat(e, "x", 0), y = XmlGetAttrFloat(e, "y", 0);
        const double w = XmlGetAttrFloat(e, "w", 0), h = XmlGetAttrFloat(e, "h", 0);
        const double rl = x, rt = y, rr = x + w, rb = y + h;
        const bool contains = rl >= C.left() && rr <= C.right() && rt >= C.top() && rb <= C.bottom();
        const bool intersects = rl < C.right() && rr > C.left() && rt < C.bottom() && rb > C.top();
        // Overhang is tolerated up to 3 beyond C. With C.top() at 97, a control starting at 94 and
        // reaching into the area still moves into the view, while one starting at 93 stays
        // outside. Sticking out at the left or right does not matter.
        const bool above = rt < C.top() && C.top() < rb && C.top() - rt > 3;
        const bool below = rt < C.bottom() && C.bottom() < rb && rb - C.bottom() > 3;
        if (contains || (intersects && !above && !below)) {
            pugi::xml_node copy = K.append_copy(e);
            XmlSetAttrInt(copy, "x", T(rl));
            // Makes y relative to the stored top: 150 on the page becomes 150 - 97 - 3 = 50 in the
            // panel.
            XmlSetAttrInt(copy, "y", T(rt - C.top() - 3));
            moved.append(e);
        } else {
            double ny = y;
            // Controls below the area keep their distance from the bottom edge. In the example
            // above, y 620 becomes 243 + (620 - 603) = 260, which is 380 above the bottom both on
            // the page of 1000 and on the screen of 640.
            if (L < y + 3)
                ny = L + (y - C.bottom());
            XmlSetAttrInt(e, "y", T(ny));
        }
    }
    for (pugi::xml_node e : std::as_const(moved))
        XmlRemoveNode(e);

    // The remaining controls still carry their old zOrder, so the first that differs from its
    // position marks where a moved one was taken out. With 0, 1, 4, 5 left, the view goes before 4
    // and keeps the layer of its contents. Without a gap it goes on top.
    pugi::xml_node insertBefore;
    int index = 0;
    for (pugi::xml_node c : ChildElements(controls)) {
        if (XmlGetAttrInt(c, "zOrder", 0) != index) {
            insertBefore = c;
            break;
        }
        ++index;
    }
    pugi::xml_node scrollView = scratch.document_element();
    if (insertBefore)
        controls.insert_copy_before(scrollView, insertBefore);
    else
        controls.append_copy(scrollView);
    SetZOrders(controls, 0);
}

namespace {

void ExpandMastersCounted(TZorvAbstractDocument *ADocument, pugi::xml_document &AXml, TCopyBudget &ABudget)
{
    pugi::xml_node controls = XmlFindChild(AXml.document_element(), "controls");
    // Collected before any content is copied in, so the loop below handles the instances the page
    // had at the start and not those a master brings along.
    QList<pugi::xml_node> instances;
    for (pugi::xml_node c : XmlFindDescendants(controls, "control"))
        if (XmlGetAttrStr(c, "controlTypeID") == QLatin1String("Master"))
            instances.append(c);
    for (pugi::xml_node inst : std::as_const(instances)) {
        const QString masterID = XmlGetAttrStr(inst, "masterID");
        pugi::xml_node children = ChildOrAdd(ChildOrAdd(inst, "controlProperties"), "groupChildrenDescriptors");
        // Whatever the instance held is replaced by the master's current content; an instance
        // whose master is not found ends as an empty group.
        XmlClearNode(children);
        TZorvMasterPage *master = ADocument ? ADocument->FindMasterByID(masterID) : nullptr;
        if (master) {
            // A master's content sits in the group of the first control on its page; that outer
            // control itself is not copied.
            pugi::xml_node masterControl = XmlFindChild(master->MasterDocument()->GetControlsData(), "control");
            pugi::xml_node source =
                XmlFindChild(XmlFindChild(masterControl, "controlProperties"), "groupChildrenDescriptors");
            ABudget.Take(source, master->Title());
            for (pugi::xml_node c : ChildElements(source))
                children.append_copy(c);
        }
        // Once it is an ordinary group, a later pass no longer takes it for an instance. The new
        // IDs keep two instances of one master from sharing theirs.
        XmlSetAttrStr(inst, "controlTypeID", QStringLiteral("__group__"));
        RemapIds(inst);
    }
}

} // namespace

void ExpandMasters(TZorvAbstractDocument *ADocument, pugi::xml_document &AXml)
{
    TCopyBudget budget;
    ExpandMastersCounted(ADocument, AXml, budget);
}

void TCopyBudget::Take(pugi::xml_node ASource, const QString &AName)
{
    // The element count is kept per source node, so repeated copies are charged each time but
    // counted once. The source must therefore not change while the budget is in use. Zero means
    // not counted yet, which the extra step below also keeps unambiguous: 9 elements cost 10, and
    // three copies of them 30.
    qsizetype &size = FSizes[ASource.internal_object()];
    if (size == 0) {
        for (pugi::xml_node e = ASource.first_child(); e; e = XmlNextInTree(e, ASource))
            size += e.type() == pugi::node_element;
        // A source without elements costs a step too.
        ++size;
    }
    if (size > FLeft)
        throw EHalvikError(FormatMsg(msgPageCopiesTooMany, {AName, Limit}));
    FLeft -= size;
}

std::unique_ptr<pugi::xml_document> BuildZizazeXml(TZorvPage *APage)
{
    CheckTrue(APage != nullptr);
    TZorvAbstractDocument *doc = APage->Document();
    auto xml = std::make_unique<pugi::xml_document>();
    pugi::xml_node root = xml->append_child("zizaze");
    TZorvPageDocument *content = APage->PageDocument();
    // The root attributes come first because the clip area step reads the platform, sizes and
    // orientation from this new root.
    for (pugi::xml_attribute a : content->XmlDocument().document_element().attributes())
        root.append_attribute(a.name()) = a.value();
    pugi::xml_node controls = root.append_child("controls");

    // Included pages and masters share one count of what they copy.
    TCopyBudget budget;
    TInclusion inclusion{doc, controls, {}, budget};
    IncludeStep(inclusion, controls, content->GetControlsData());

    // Runs after the inclusion, so included invisual controls are seen as fixed, and before the
    // renumbering, since it finds its place by the old zOrder values. Masters come last: instances
    // from included pages or inside the scroll view are expanded too, and the copied content keeps
    // the zOrder it has in the master.
    WrapClipAreaInScrollView(ProjectIsLandscape(doc), root);
    RenumberZOrder(controls);
    ExpandMastersCounted(doc, *xml, budget);
    return xml;
}

// Answers false as soon as it meets something BuildZizazeXml may expand or wrap, so a new step
// there needs a matching test here. An inclusion counts even if its page cannot be found, and
// zOrder values are not looked at.
bool PreviewPlaysPageAsStored(TZorvPage *APage)
{
    CheckTrue(APage != nullptr);
    TZorvPageDocument *content = APage->PageDocument();
    int H = 0, MH = 0;
    if (ClipAreaScrolls(ProjectIsLandscape(APage->Document()), content->XmlDocument().document_element(), H, MH))
        return false;
    // Every element below the controls, as BuildZizazeXml finds master instances and
    // included pages (a kind may keep components elsewhere than in a group's children).
    pugi::xml_node top = content->GetControlsData();
    // Walks the tree depth first without recursion or a list of nodes, so deep nesting costs no
    // stack.
    for (pugi::xml_node n = top.first_child(); n;) {
        if (n.type() == pugi::node_element) {
            const char *name = n.name();
            if (std::strcmp(name, "control") == 0 &&
                std::strcmp(n.attribute("controlTypeID").value(), "Master") == 0)
                return false;
            if (std::strcmp(name, "controlProperties") == 0 && !IncludedPageID(n).isEmpty())
                return false;
            // Interactions hold no components, and on a page that plays many they
            // are most of its elements.
            const bool holdsComponents = std::strcmp(name, "interactiveData") != 0;
            if (pugi::xml_node child = holdsComponents ? n.first_child() : pugi::xml_node()) {
                n = child;
                continue;
            }
        }
        // Climbs until a node has a next sibling. Stopping at top matters, as the walk would
        // otherwise go on into whatever follows the controls element.
        while (n && !n.next_sibling() && n != top)
            n = n.parent();
        if (!n || n == top)
            break;
        n = n.next_sibling();
    }
    return true;
}
