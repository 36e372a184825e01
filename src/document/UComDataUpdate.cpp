/*
 * Brings the XML of a page from its stored version to the current format by running a table of
 * conversion steps, oldest first, on the parsed tree. The two entry points parse the text, hand
 * the root to UpgradePageXml and serialise the tree again; they differ in how they treat bad input
 * and in which pages they upgrade. The steps share one context, which answers their searches from
 * a cached walk of the tree. That cache holds node handles, so it must be marked stale once nodes
 * it lists have been added or removed.
 */
#include "UComDataUpdate.h"

#include "UComDataUpdateServices.h"
#include "UComDataUpdateSupport.h"

#include <foundation/HalvikError.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/UZorvEnums.h>
#include <foundation/ZvValueForms.h>

#include <QMetaEnum>


using namespace zvupg;

namespace {

IComDataUpdateServices &ServicesOr(IComDataUpdateServices *services)
{
    return services ? *services : ComDataUpdateServices();
}


/** zOrder 0, 1, 2 for the `control` children of a node, other children not
 *  counted; groups number their own children from 0 again. */
void NumberGroupChildren(xml_node parent)
{
    // Groups may nest as deep as an old file is long: a list of the groups still to
    // number, not recursion.
    std::vector<xml_node> pending{parent};
    while (!pending.empty()) {
        const xml_node group = pending.back();
        pending.pop_back();
        int z = 0;
        for (xml_node c = group.child("control"); c; c = c.next_sibling("control")) {
            SetAttrInt(c, "zOrder", z++);
            if (Is(c.attribute("controlTypeID").value(), "__group__")) {
                if (xml_node g = Props(c).child("groupChildrenDescriptors"))
                    pending.push_back(g);
            }
        }
    }
}

struct TIconRename
{
    // Compared with the whole text of an icon, so spaces and commas count.
    const char *OldText;
    const char *NewName;
};

// File names of icons of an older icon library and the names they have now.
constexpr TIconRename kIconRenames[] = {
    {"百度, baidu.png", "baidu.png"},
    {"雌,女,ci,nv,female,woman.png", "female,woman.png"},
    {"豆瓣, douban.png", "douban.png"},
    {"开心网, kaixinwang, happy.png", "kaixinwang.png"},
    {"米聊, miliao, talk.png", "miliao.png"},
    {"朋友圈, pengyouquan, friends.png", "pengyouquan.png"},
    {"淘宝, taobao.png", "taobao.png"},
    {"腾讯微博, weibo, qq.png", "qqweibo.png"},
    {"微信, weixin, wechat.png", "weixin.png"},
    {"新浪, sina.png", "sina.png"},
    {"雄,男,xiong,nan,male,man.png", "male,man.png"},
    {"QQ空间, qqzone.png", "qqzone.png"},
};

const char kGray444[] = "-12303292"; // 0xFF444444 as a signed integer

/** The white background set of old input-like controls. */
void WhiteBackground(xml_node props, const QString &borderAlpha)
{
    // The old background alpha has to arrive as the argument, because the property itself is set
    // to 1 here.
    SetProp(props, "borderAlpha", borderAlpha);
    SetProp(props, "backgroundColor", "-1");
    SetProp(props, "backgroundAlpha", "1");
}

} // namespace

namespace {

/** What a walk of the page collects: controls (0) and the element kinds
 *  (their number plus one). */
constexpr int kControlKind = 0;

// Gives the number under which a walk stores an element, or -1 for names it leaves out. The switch
// on the first letter saves string comparisons for other names; an empty name lands in the default
// case.
int Classify(const char *name)
{
    switch (name[0]) {
    case 'c':
        if (Is(name, "control"))
            return kControlKind;
        return Is(name, "controlProperties") ? TPageUpgradeContext::ekControlProperties + 1 : -1;
    case 'l':
        return Is(name, "links") ? TPageUpgradeContext::ekLinks + 1 : -1;
    case 'i':
        return Is(name, "icon") ? TPageUpgradeContext::ekIcon + 1 : -1;
    case 't':
        return Is(name, "text") || Is(name, "title") ? TPageUpgradeContext::ekText + 1 : -1;
    case 'r':
        return Is(name, "remarkText") ? TPageUpgradeContext::ekText + 1 : -1;
    default:
        return -1;
    }
}

void Collect(xml_node parent, TPageUpgradeContext::TWalk &walk)
{
    for (xml_node c = parent.first_child(); c; c = XmlNextInTree(c, parent)) {
        const int kind = Classify(c.name());
        if (kind >= 0 && c.type() == pugi::node_element) {
            walk.Nodes.push_back(c);
            walk.Kinds.push_back(static_cast<unsigned char>(kind));
        }
    }
}

} // namespace

// Filters the cached walk by kind and makes a new walk when the cache is for another node or
// stale. The flag passed in belongs to the caller's sort of node, so stale controls do not force a
// new walk when elements are wanted. The result is a separate list, which the caller can go on
// reading after marking the cache stale.
std::vector<pugi::xml_node> TPageUpgradeContext::Select(pugi::xml_node node, int kind, bool &valid) const
{
    TWalk &walk = m_walk;
    // Steps alternate between the root and its controls node: one walk of the
    // root serves both, what lies below a child of the root being one
    // contiguous part of the root's list.
    const bool underRoot = Root && (node == Root || node.parent() == Root);
    const pugi::xml_node walked = underRoot ? Root : node;
    if (walk.For != walked || !valid) {
        walk = TWalk();
        if (underRoot) {
            for (xml_node child = Root.first_child(); child; child = child.next_sibling()) {
                TWalk::TSlice slice;
                slice.Child = child;
                slice.Begin = walk.Nodes.size();
                const int k = Classify(child.name());
                if (k >= 0 && child.type() == pugi::node_element) {
                    walk.Nodes.push_back(child);
                    walk.Kinds.push_back(static_cast<unsigned char>(k));
                }
                if (child.first_child())
                    Collect(child, walk);
                slice.End = walk.Nodes.size();
                if (slice.End > slice.Begin)
                    walk.Slices.push_back(slice);
            }
        } else {
            Collect(node, walk);
        }
        walk.For = walked;
        // One walk gathers both sorts, so both flags become valid whichever was asked for.
        m_controlsValid = true;
        m_elementsValid = true;
    }
    // Stays an empty range when the child has no slice. With two nodes collected under the first
    // child and five under the second, the slices are 0 to 2 and 2 to 7, and asking for the second
    // reads indexes 2 to 6.
    size_t begin = 0, end = 0;
    if (node == walked) {
        end = walk.Nodes.size();
    } else {
        for (const TWalk::TSlice &slice : walk.Slices) {
            if (slice.Child == node) {
                begin = slice.Begin;
                end = slice.End;
                // The child itself is not below itself.
                if (begin < end && walk.Nodes[begin] == node)
                    ++begin;
                break;
            }
        }
    }
    std::vector<pugi::xml_node> out;
    out.reserve(end - begin);
    for (size_t i = begin; i < end; ++i)
        if (walk.Kinds[i] == kind)
            out.push_back(walk.Nodes[i]);
    return out;
}

std::vector<pugi::xml_node> TPageUpgradeContext::ControlsBelow(pugi::xml_node node) const
{
    return Select(node, kControlKind, m_controlsValid);
}

// Needed after control nodes are added or removed. The old list stays in place until the next
// ControlsBelow, which then walks the tree afresh.
void TPageUpgradeContext::ForgetControls() const
{
    m_controlsValid = false;
}

std::vector<pugi::xml_node> TPageUpgradeContext::ElementsBelow(pugi::xml_node node, TElementKind kind) const
{
    return Select(node, kind + 1, m_elementsValid);
}

void TPageUpgradeContext::ForgetElements() const
{
    m_elementsValid = false;
}

int PlatformOrdinalFromName(const QString &name)
{
    const QMetaEnum platforms = QMetaEnum::fromType<TZorvPlatform>();
    for (int i = 0; i < platforms.keyCount(); ++i) {
        if (name.compare(QLatin1String(platforms.key(i)), Qt::CaseInsensitive) == 0)
            return platforms.value(i);
    }
    return -1;
}

// Pages without a controls node are handled from the root, so steps meant for the controls then
// see the whole page.
pugi::xml_node PageControlsNode(pugi::xml_node root)
{
    pugi::xml_node controls = root.child("controls");
    return controls ? controls : root;
}

void Convert_2_1_AndBelow(pugi::xml_node node, const TPageUpgradeContext &ctx)
{
    const bool noTransitions = ctx.Platform == MtWeb || ctx.Platform == MtDesktop || ctx.Platform == MtBlank;
    // Indexed by the number that animate used to hold, so the order matters: 3 becomes AmSlideUp,
    // while 0 and 5 both become AmNone. Numbers outside 0 to 6 leave the attribute alone.
    static const char *const kOldAnimations[] = {"AmNone",      "AmSlideLeft", "AmSlideRight", "AmSlideUp",
                                                 "AmSlideDown", "AmNone",      "AmFade"};
    for (xml_node links : ctx.ElementsBelow(node, TPageUpgradeContext::ekLinks)) {
        if (noTransitions) {
            SetAttr(links, "animate", "AmNone");
            continue;
        }
        const int old = ReadInt(links.attribute("animate").value(), 0);
        if (old >= 0 && old <= 6)
            SetAttr(links, "animate", kOldAnimations[old]);
    }
}

void Convert_2_2_AndBelow(pugi::xml_node node, const TPageUpgradeContext &ctx)
{
    // Elements named "text", "remarkText" or "title".
    for (xml_node e : ctx.ElementsBelow(node, TPageUpgradeContext::ekText)) {
        // Encodes the text in place. A second run would encode the percent signs again, so this
        // depends on the version test to keep it away from text already converted.
        const char *value = e.child_value();
        if (*value)
            SetText(e, UrlEncode(value));
    }
}

void Convert_2_3_AndBelow(pugi::xml_node node, const TPageUpgradeContext &)
{
    NumberGroupChildren(node);
}

void Convert_2_4_AndBelow(pugi::xml_node node, const TPageUpgradeContext &ctx)
{
    for (xml_node icon : ctx.ElementsBelow(node, TPageUpgradeContext::ekIcon)) {
        xml_node id = icon.child("ID");
        if (!id)
            continue;
        // The text of the icon itself is copied into its ID child, renamed if the table knows it:
        // "淘宝, taobao.png" gives taobao.png, and a text without an entry goes in unchanged.
        const std::string text = JoinedText(icon);
        const char *name = text.c_str();
        for (const TIconRename &r : kIconRenames) {
            if (text == r.OldText) {
                name = r.NewName;
                break;
            }
        }
        SetText(id, std::string(name).c_str());
    }
}

void Convert_2_5_AndBelow(pugi::xml_node node, const TPageUpgradeContext &ctx)
{
    for (xml_node c : ctx.ControlsBelow(node)) {
        if (!Is(c.attribute("controlTypeID").value(), "Shape"))
            continue;
        xml_node props = Props(c);
        // A shape without a radius does not get one, and other border types keep theirs.
        xml_node radius = props.child("radius");
        if (radius && Q(props.child("shapeBorderType").child_value()).compare(QLatin1String("SbRectangle"),
                                                                              Qt::CaseInsensitive) == 0)
            SetText(radius, "0");
    }
}

void Convert_2_6_AndBelow(pugi::xml_node root, const TPageUpgradeContext &ctx)
{
    if (xml_node param = root.child("param")) {
        // Has to be asked before the children go. If controls were among them, the cached list
        // would still hold handles to deleted nodes.
        const bool heldControls = param.find_node([](xml_node n) { return Is(n.name(), "control"); });
        while (param.first_attribute())
            param.remove_attribute(param.first_attribute());
        XmlRemoveChildren(param);
        if (heldControls)
            ctx.ForgetControls();
    }
    for (xml_node c : ctx.ControlsBelow(root)) {
        const char *type = c.attribute("controlTypeID").value();
        xml_node props = Props(c);
        if (!props || (!Is(type, "Phone") && !Is(type, "IPhone")))
            continue;
        // The old opacity must be copied before the next line resets it: 0.4 ends up in
        // isTransparent and opacity becomes 1.
        SetProp(props, "isTransparent", props.child("opacity").child_value());
        SetProp(props, "opacity", "1");
    }
}

// Applies to pages without a controls node. The background is filled in when it reads as 0, other
// colours stay, and param is created if the page has none. On a page that also ran step 2.6 param
// is empty by now, so the colour comes from the services.
void Convert_2_7_AndBelow(pugi::xml_node root, const TPageUpgradeContext &ctx)
{
    if (root.child("controls"))
        return;
    xml_node param = root.child("param");
    if (!param)
        param = root.append_child("param");
    const qint64 background = ReadInt64(PropStr(param, "backgroundColor"), 0);
    if (background == 0)
        SetProp(param, "backgroundColor", ColorStr(ctx.Services->OldPageWorkerBackground()));
}

void Convert_2_8_AndBelow(pugi::xml_node node, const TPageUpgradeContext &ctx)
{
    for (xml_node c : ctx.ControlsBelow(node)) {
        xml_node props = Props(c);
        if (!props)
            continue;
        const char *type = c.attribute("controlTypeID").value();
        if (Is(type, "Button")) {
            SetProp(props, "borderColor", kGray444);
        } else if (Is(type, "StatusBar(IOS)") || Is(type, "StatusBar(Android)")) {
            SetProp(props, "backgroundColor", "-16777216");
            SetProp(props, "backgroundAlpha", "1");
        } else if (Is(type, "COM_NAVIGATIONBAR")) {
            SetProp(props, "backgroundColor", "-6710887");
            SetProp(props, "backgroundAlpha", "1");
        }
    }
}

void Convert_2_9_AndBelow(pugi::xml_node node, const TPageUpgradeContext &ctx)
{
    for (xml_node c : ctx.ControlsBelow(node)) {
        xml_node props = Props(c);
        if (!props)
            continue;
        const char *type = c.attribute("controlTypeID").value();
        if (Is(type, "ScopeBar") || Is(type, "ButtonBar")) {
            SetProp(props, "borderColor", kGray444);
            SetProp(props, "borderAlpha", "1");
        } else if (Is(type, "LabelTextInput") || Is(type, "Search") || Is(type, "Form")) {
            SetProp(props, "borderColor", kGray444);
            WhiteBackground(props, QStringLiteral("1"));
        } else if (Is(type, "DateTimePicker") || Is(type, "NumericStepper")) {
            // The old background colour becomes the border colour, so it must be read before
            // WhiteBackground replaces it.
            SetProp(props, "borderColor", IntColorStr(ReadColorBits(PropStr(props, "backgroundColor"), 0)));
            WhiteBackground(props, PropStr(props, "backgroundAlpha"));
            SetProp(props, "textColor", "-16777216");
            SetProp(props, "textAlpha", "1");
        } else if (Is(type, "ProgressBar")) {
            SetProp(props, "borderColor", kGray444);
            SetProp(props, "borderAlpha", "1");
            // The bar keeps its background properties; their colour and alpha are merged into one
            // indicator colour, with an unreadable alpha counted as 1.
            const quint32 rgb = ReadColorBits(PropStr(props, "backgroundColor"), 0);
            const double alpha = StrToDoubleDefInv(PropStr(props, "backgroundAlpha"), 1);
            SetProp(props, "indicatorColor", ColorStr(ColorToAlphaColor(rgb, alpha)));
            SetProp(props, "trackColor", "4294967295");
        } else if (Is(type, "ComboBox")) {
            SetProp(props, "borderColor", IntColorStr(ReadColorBits(PropStr(props, "backgroundColor"), 0)));
            WhiteBackground(props, PropStr(props, "backgroundAlpha"));
        } else if (Is(type, "LinkBar") || Is(type, "BreadCrumbs")) {
            SetProp(props, "gap", "12");
        }
    }
}

// UpgradePageXml runs the list from top to bottom, so entries must stay sorted by version: step
// 2.7, for one, looks at the param that step 2.6 has cleared. The second field selects the whole
// root instead of the controls node.
const std::vector<TPageUpgradeStep> &PageUpgradeSteps()
{
    static const std::vector<TPageUpgradeStep> kSteps = {
        // The last field: the step changes attributes and texts only.
        {"2.1", false, &Convert_2_1_AndBelow, true},  {"2.2", false, &Convert_2_2_AndBelow, true},
        {"2.3", false, &Convert_2_3_AndBelow, true},  {"2.4", false, &Convert_2_4_AndBelow, true},
        {"2.5", false, &Convert_2_5_AndBelow, true},  {"2.6", true, &Convert_2_6_AndBelow},
        {"2.7", true, &Convert_2_7_AndBelow},         {"2.8", false, &Convert_2_8_AndBelow},
        {"2.9", false, &Convert_2_9_AndBelow},        {"3.0", false, &Convert_3_0_AndBelow},
        {"3.1", false, &Convert_3_1_AndBelow, true},  {"3.2", false, &Convert_3_2_AndBelow, true},
        {"3.3", true, &Convert_3_3_AndBelow},         {"3.4", true, &Convert_3_4_AndBelow},
        {"3.5", true, &Convert_3_5_AndBelow},         {"3.6", true, &Convert_3_6_AndBelow, true},
        {"3.7", true, &Convert_3_7_AndBelow},         {"3.8", true, &Convert_3_8_AndBelow},
        {"4.0", false, &Convert_4_0_AndBelow, true},  {"4.1", true, &Convert_4_1_AndBelow},
        {"4.2", true, &Convert_4_2_AndBelow},         {"4.3", true, &Convert_4_3_AndBelow},
        {"4.4", true, &Convert_4_4_AndBelow},         {"4.5", false, &Convert_4_5_AndBelow},
    };
    return kSteps;
}

namespace {
// A step also runs for pages of exactly its own version: a page at 2.5 skips 2.1 to 2.4 and starts
// with 2.5. The current format is excluded first, even if a step bears the same number.
bool StepRuns(const QString &version, const TPageUpgradeStep &step)
{
    return version != QLatin1String(kPageFormatVersion) && CompareVersion(version, QLatin1String(step.Version)) <= 0;
}
} // namespace

QStringList PageUpgradeStepsFor(const QString &AVersion)
{
    QStringList out;
    for (const TPageUpgradeStep &step : PageUpgradeSteps()) {
        if (StepRuns(AVersion, step))
            out << QLatin1String(step.Version);
    }
    return out;
}

// Changes the tree in place and leaves writing the new version to the caller. AVersion stays the
// same through the loop, so the choice of steps depends on where the page started, not on what has
// been converted so far.
void UpgradePageXml(const QString &AVersion, pugi::xml_node ARoot, int APlatform, IComDataUpdateServices *services)
{
    if (AVersion == QLatin1String(kPageFormatVersion))
        return;
    TPageUpgradeContext ctx;
    ctx.Root = ARoot;
    ctx.Platform = APlatform;
    ctx.Services = &ServicesOr(services);
    for (const TPageUpgradeStep &step : PageUpgradeSteps()) {
        if (!StepRuns(AVersion, step))
            continue;
        step.Run(step.OnRoot ? ARoot : PageControlsNode(ARoot), ctx);
        // A step not marked as keeping the elements makes their cached list stale. Changes to
        // controls are not covered here; the step has to call ForgetControls itself.
        if (!step.KeepsElements)
            ctx.ForgetElements();
    }
}

QByteArray UpgradePageStream(const QByteArray &AStream, bool &AChanged, IComDataUpdateServices *services)
{
    AChanged = false;
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed =
        doc.load_buffer(AStream.constData(), static_cast<size_t>(AStream.size()), kUpgradeParseFlags);
    if (!parsed)
        throw EHalvikError(QStringLiteral("The page is not well-formed XML (%1 at byte %2).")
                               .arg(QString::fromUtf8(parsed.description()))
                               .arg(parsed.offset));
    pugi::xml_node root = doc.document_element();
    if (!root)
        throw EHalvikError(QStringLiteral("The page has no root element."));

    const QString version = Q(root.attribute("version").value());
    const int platform = PlatformOrdinalFromName(Q(root.attribute("platform").value()));
    UpgradePageXml(version, root, platform, services);
    // Written even if no step ran, and only after the upgrade, which needs the old version to
    // choose its steps.
    SetAttr(root, "version", kPageFormatVersion);
    SetAttr(root, "minAllowVersion", kPageFormatVersion);
    // The report comes from the flag attribute alone, not from whether steps ran. The flag is then
    // removed to keep it out of the saved page.
    AChanged = ReadBool(Q(root.attribute(kPageUpdateFlag).value()), false);
    root.remove_attribute(kPageUpdateFlag);
    return SaveUpgradedXml(doc);
}

// Unlike UpgradePageStream this does not throw on bad input: text that cannot be parsed or has no
// root leaves AResult empty. It also does not stamp the current version on the root.
void UpgradeComDataXml(const QString &AXml, int AMode, QString &AResult, IComDataUpdateServices *services)
{
    AResult.clear();
    const QByteArray bytes = AXml.toUtf8();
    pugi::xml_document doc;
    // The bytes were just made with toUtf8, so the encoding is given outright and a different one
    // in the declaration has no effect.
    if (!doc.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()), kUpgradeParseFlags, pugi::encoding_utf8))
        return;
    pugi::xml_node root = doc.document_element();
    if (!root)
        return;

    const QString version = Q(root.attribute("version").value());
    const QString platformName = Q(root.attribute("platform").value());
    bool run = false;
    // Mode 0 needs a version, mode 4 a version and a platform, and modes 1 and 3 run even without
    // either. Any other mode converts nothing, yet the text is still parsed and written out again.
    switch (AMode) {
    case 0:
        run = !version.isEmpty();
        break;
    case 1:
    case 3:
        run = true;
        break;
    case 4:
        run = !version.isEmpty() && !platformName.isEmpty();
        break;
    default:
        break;
    }
    if (run)
        UpgradePageXml(version, root, PlatformOrdinalFromName(platformName), services);
    root.remove_attribute(kPageUpdateFlag);
    AResult = QString::fromUtf8(SaveUpgradedXml(doc));
}

namespace {

// Collects what pugixml writes. Output may arrive in several pieces, so write appends; the array
// is held by reference and must outlive the writer.
class TByteArrayWriter final : public pugi::xml_writer
{
public:
    explicit TByteArrayWriter(QByteArray &out) : m_out(out) {}
    void write(const void *data, size_t size) override
    {
        m_out.append(static_cast<const char *>(data), static_cast<qsizetype>(size));
    }

private:
    QByteArray &m_out;
};

} // namespace

QByteArray SaveUpgradedXml(pugi::xml_document &doc)
{
    // The output is UTF-8 whatever the source was, so an encoding named in the declaration has to
    // match. A declaration without one is left alone.
    for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling()) {
        if (n.type() == pugi::node_declaration && n.attribute("encoding"))
            n.attribute("encoding").set_value("UTF-8");
    }
    QByteArray out;
    TByteArrayWriter writer(out);
    // The no-declaration flag stops pugixml from adding a declaration of its own; one that is
    // already in the tree is still written.
    doc.save(writer, "  ", XmlIndentFormat(doc, pugi::format_no_declaration), pugi::encoding_utf8);
    return out;
}
