// Converters of the page formats 4.0 to 4.5.
#include "UComDataUpdate.h"

#include "UComDataUpdateServices.h"
#include "UComDataUpdateSupport.h"
#include "UIconLibraryService.h"

#include <foundation/HalvikSystemUtils.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/ZvValueForms.h>

#include <QDir>
#include <QSet>
#include <QUrl>

#include <cmath>
#include <string>
#include <unordered_set>

using namespace zvupg;

namespace {

/** Gives every control a page-unique ID (the first in document order keeps
 *  its own) and a zOrder equal to its position among all of its parent's
 *  children, groups included. */
/** What an ID is compared by: its lower-case form, as UTF-8. */
std::string IdKey(const char *id)
{
    // Only IDs with non-ASCII characters need Qt's Unicode lower-casing; plain ones are folded
    // byte by byte below without building a QString.
    if (!IsAscii(id))
        return Q(id).toLower().toStdString();
    std::string key(id);
    for (char &ch : key)
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch - 'A' + 'a');
    return key;
}

// The set is shared by all nesting levels, so an ID inside a group also collides with one outside
// it. Positions restart at 0 in each group and count nodes that are not controls too: for the
// children control, other element, control, the two controls get zOrder 0 and 2.
void MakeIdsUnique(xml_node parent, std::unordered_set<std::string> &seen, IComDataUpdateServices &services)
{
    // In document order, a group's controls before its next sibling; with a list of the
    // groups being walked, not recursion: groups may nest as deep as an old file is long.
    struct TLevel
    {
        xml_node Next;
        int Position;
    };
    std::vector<TLevel> levels{{parent.first_child(), 0}};
    while (!levels.empty()) {
        // This reference points into the vector, so it is dead after the push_back at the end of
        // the loop body. Next and Position are therefore advanced before a group is pushed.
        TLevel &level = levels.back();
        const xml_node child = level.Next;
        if (!child) {
            levels.pop_back();
            continue;
        }
        const int position = level.Position++;
        level.Next = child.next_sibling();
        if (child.type() != pugi::node_element || !Is(child.name(), "control"))
            continue;
        std::string key = IdKey(child.attribute("controlID").value());
        // Keys ignore case, so "ab1" followed by "AB1" is a duplicate and the second control gets
        // a new GUID. A missing controlID counts as an empty key: the first such control stays
        // without one and later ones are given one.
        if (seen.count(key)) {
            const QString id = services.NewGuidString();
            SetAttr(child, "controlID", id);
            // The new GUID is lower-cased like the result of IdKey, or a later control with the
            // same ID in other case would not be recognised.
            key = id.toLower().toStdString();
        }
        seen.insert(std::move(key));
        SetAttrInt(child, "zOrder", position);
        // A pushed group is walked to its end before this level continues, which gives document
        // order. Without properties or a group the node is null and nothing is pushed.
        if (xml_node group = Props(child).child("groupChildrenDescriptors"))
            levels.push_back({group.first_child(), 0});
    }
}

/** PNG icons of the old icon control become pictures of their own. */
void ConvertPngIcon(xml_node root, xml_node props, IComDataUpdateServices &services)
{
    xml_node icon = props.child("icon");
    // An icon that names a font is drawn from that font and has no picture to extract.
    if (!icon || *icon.child("iconFontName").child_value())
        return;
    // A missing or unreadable code reads as -1 and goes on to the picture lookup; any other number
    // marks a font icon and ends here.
    if (ReadInt(Q(icon.child("iconCode").child_value()), -1) != -1)
        return;
    const QString id = Q(icon.child("ID").child_value());
    if (id.isEmpty())
        return;
    IIconManager *icons = services.Icons();
    IZorvIconAsset *asset = icons ? icons->FindPngAsset(id) : nullptr;
    if (!asset)
        return;
    const QString dir = services.TempDir();
    const QString path = QDir(dir).filePath(services.NewGuidString() + QStringLiteral(".png"));
    // Every way to fail, whether an exception, a missing folder, a null bitmap or a failed write,
    // leads to the same log line and leaves the control as it was.
    bool saved = false;
    try {
        const QImage bitmap = asset->GetBitmap();
        // The order matters: the folder must exist before the save, and a null bitmap is never
        // written.
        saved = QDir().mkpath(dir) && !bitmap.isNull() && bitmap.save(path, "PNG");
    } catch (const std::exception &) {
        saved = false;
    }
    if (!saved) {
        services.Log(QStringLiteral("TComDataUpdateManager.Convert_4_2_AndBelow save bitmap error."));
        return;
    }
    // The URL is set only once the file is on disk, so the page never refers to a picture that
    // could not be written. The root is flagged in the same case only.
    SetProp(props, "URL", path);
    SetAttr(root, kPageUpdateFlag, "True");
}

/** Addresses typed without a scheme ("www.example.com") did work in old
 *  versions; they get "http://" so that they keep working. */
void ConvertExternalUrl(xml_node props)
{
    xml_node p = props.child("externalURL");
    if (!p || !*p.child_value())
        return;
    // The stored value is URL-encoded, so it is decoded before the scheme is looked for and
    // encoded again when written back. An address that already has a scheme only makes this round
    // trip.
    QString address = URLDecodeSafe(Q(p.child_value()));
    if (address.isEmpty())
        return;
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        address.prepend(QStringLiteral("http://"));
    SetText(p, URLEncodeSafe(address));
}

// Sets the properties that depend on the control type, replacing values already there. It must run
// before the font step of Convert_4_2_AndBelow, which reads the textFontFamily written here.
void ConvertByKind(xml_node c, xml_node props, TDiscard &discard)
{
    const char *type = TypeOf(c);
    xml_node basic = props.child("basic");
    if (Is(type, "Tab") || Is(type, "VerticalTabBar")) {
        if (Is(type, "Tab"))
            SetProp(props, "tabStyle", "csLean");
        else
            SetProp(props, "tabDirection", "SmHori");
        SetProp(props, "tabEdge", "20");
        SetProp(props, "radius", "0");
        SetProp(props, "tabColor", "4292730333");
        pugi::xml_attribute color = basic.attribute("color");
        // The selected tab takes over the control's own background colour when one is stored, and
        // the fixed value otherwise.
        SetProp(props, "selectedColor", color ? color.value() : "4294967295");
    } else if (Is(type, "SwitchIOS")) {
        if (basic)
            SetAttr(basic, "borderColor", "0");
        SetProp(props, "onColor", "4283094626");
        SetProp(props, "offColor", "4292730333");
    } else if (Is(type, "Switch")) {
        if (basic)
            SetAttr(basic, "color", "4292730333");
        SetProp(props, "onColor", "4282501078");
        SetProp(props, "offColor", "4290822336");
    } else if (Is(type, "CircleProgressBar")) {
        if (xml_node textSet = props.child("textSet")) {
            const double w = ReadDouble(c.attribute("w").value(), 0);
            const double h = ReadDouble(c.attribute("h").value(), 0);
            // The text size follows the shorter side: 120 by 80 gives 80 * 0.75 * 0.3 = 18. Halves
            // round to the even number in the default rounding mode, so 100 gives 22.5 and then
            // 22. An unreadable width or height counts as 0.
            const double size = std::nearbyint(std::min(w, h) * 0.75 * 0.3);
            SetAttrInt(textSet, "textSize", static_cast<qint64>(size));
        }
    } else if (Is(type, "Top ActionBar")) {
        xml_node textSet = props.child("textSet");
        // Unlike the progress bar above, this control gets a text set even if it had none, so that
        // all the attributes below have a place.
        if (!textSet)
            textSet = props.append_child("textSet");
        SetAttr(textSet, "textColor", "4278190080");
        SetAttr(textSet, "textSize", "12");
        SetAttr(textSet, "textFontFamily", "%E5%BE%AE%E8%BD%AF%E9%9B%85%E9%BB%91");
        SetAttr(textSet, "lineSpacingMultiple", "1");
        SetAttr(textSet, "textAlign", "HaCenter");
        SetAttr(textSet, "textVAlign", "VaMiddle");
        SetAttr(textSet, "textWordWrap", "False");
        SetAttr(textSet, "lineSpacing", "16");
        SetAttr(textSet, "useDefaultTextSize", "True");
        xml_node text = textSet.child("text");
        if (!text)
            text = textSet.append_child("text");
        SetText(text, "");
    } else if (Is(type, "Image")) {
        SetProp(props, "showText", "False");
    } else if (Is(type, "Tree")) {
        SetProp(props, "iconSize", "16");
        // A missing text set or attribute gives an empty string here, and the colour falls back to
        // 0xFF444444, which is 4282664004 in decimal, the same value TableView gets. Negative
        // numbers keep their low 32 bits: "-1" is written as 4294967295.
        const char *textColor = props.child("textSet").attribute("textColor").value();
        SetProp(props, "iconColor", IntText(ReadColorBits(textColor, 0xFF444444u)));
    } else if (Is(type, "TableView")) {
        SetProp(props, "iconSize", "16");
        SetProp(props, "iconColor", "4282664004");
    } else if (Is(type, "List")) {
        // ShowHLine is carried over before it is discarded, because a plain value may be deleted
        // at once. A list without it gets "False".
        SetProp(props, "showSeparator", ReadBool(props.child("ShowHLine").child_value(), false) ? "True" : "False");
        discard.RemoveChild(props, "ShowHLine");
        SetProp(props, "separatorColor", "4282664004");
    } else if (Is(type, "Accordion")) {
        SetProp(props, "showSeparator", "True");
        SetProp(props, "separatorColor", "4282664004");
    } else if (Is(type, "DataGrid")) {
        SetProp(props, "separatorColor", "4282664004");
    }
}

// Visibility and colour are chosen independently: TitleWindow gets both, Image only the
// visibility, Tree only the colour. Types in neither list keep what they have, and a control
// without a basic group is not given one.
void ApplyBorderDefaults(const char *type, xml_node basic)
{
    if (!basic)
        return;
    if (IsOneOf(type, {"TextInput", "LabelTextInput", "Switch", "TitleWindow", "Search", "SwitchIOS",
                       "NumericStepper", "PointyButton", "ProgressBar"}))
        SetAttr(basic, "borderVisible", "True");
    else if (IsOneOf(type, {"ImageCarousel", "ContentPanel", "Image"}))
        SetAttr(basic, "borderVisible", "False");
    if (IsOneOf(type, {"TextArea", "Menu", "MenuBar", "TitleWindow", "Tree", "DataGrid", "Tab", "PointyButton",
                       "TableView", "Accordion", "GroupBox", "SwitchIOS", "VerticalTabBar"}))
        SetAttr(basic, "borderColor", "4282664004");
}

/** Builds the content panel that now holds an alert or menu inside a popup. */
void WrapPopupContent(xml_node popup, xml_node inner, IComDataUpdateServices &services)
{
    // The inner control may lie at any depth below the popup, so the panel goes into its direct
    // parent, exactly where the control stood.
    xml_node parent = inner.parent();
    xml_node content = parent.insert_child_before("control", inner);
    SetAttr(content, "controlID", services.NewGuidString());
    SetAttr(content, "controlTypeID", "PopupPanelContent");
    SetAttr(content, "isShow", "True");
    SetAttr(content, "caption", URLEncodeSafe(services.UnknownText() + QStringLiteral("...")));
    // The panel takes over the control's geometry and stacking position as whole numbers: "12.6"
    // becomes 13, and missing or unreadable text becomes 0.
    for (const char *name : {"x", "y", "w", "h", "measuredW", "measuredH", "zOrder"})
        SetAttrInt(content, name, ReadIntLenient(inner.attribute(name).value(), 0));
    SetAttr(content, "locked", "True");
    SetAttr(content, "sizeLocked", "False");

    xml_node props = content.append_child("controlProperties");
    xml_node basic = props.append_child("basic");
    SetAttr(basic, "color", "16777215");
    SetAttr(basic, "borderVisible", "False");
    SetAttr(basic, "borderColor", "4284900966");
    SetAttr(basic, "isAutoSize", "False");
    SetAttr(basic, "status", "MsEnabled");
    SetAttr(basic, "opacity", "1");
    SetAttr(basic, "isCommentCom", "False");
    SetAttr(basic, "canMove", "True");
    SetAttr(basic, "alias", "content");
    SetAttr(basic, "rotation", "0");
    props.append_child("states");
    SetProp(props, "verticalScrollbarShow", "False");
    SetProp(props, "verticalScrollbarProgress", "0");
    SetProp(props, "horizontalScrollbarShow", "False");
    SetProp(props, "horizontalScrollbarProgress", "0");
    xml_node links = props.append_child("links");
    SetAttr(links, "eventType", "AtClick");
    SetAttr(links, "animate", "AmNone");
    SetAttr(links, "animateAutoDelay", "0");
    SetAttr(links, "animateDuration", "500");
    xml_node link = links.append_child("link");
    SetAttr(link, "targetPageID", "");
    SetAttr(link, "linkType", "ltPageLink");
    SetAttr(link, "isApplyIncludePage", "False");
    SetAttr(link, "title", "");

    xml_node children = props.append_child("groupChildrenDescriptors");
    // This is a deep copy that keeps the controlID. The ID stays unique because the original is
    // removed at the end, while the panel has a new GUID.
    xml_node copy = children.append_copy(inner);
    // The panel already carries the old position, so the copy starts at the panel's origin as its
    // only child.
    SetAttr(copy, "zOrder", "0");
    SetAttr(copy, "x", "0");
    SetAttr(copy, "y", "0");
    // The alias of a control lives in its basic group.
    xml_node copyProps = Props(copy);
    if (!copyProps)
        copyProps = copy.append_child("controlProperties");
    xml_node copyBasic = copyProps.child("basic");
    if (!copyBasic)
        copyBasic = copyProps.append_child("basic");
    // The alias depends on the popup, not on the control inside: a List in an AlertWindow is
    // called "alert", and the same List in a PopupMenu is called "menu".
    SetAttr(copyBasic, "alias", Is(TypeOf(popup), "AlertWindow") ? "alert" : "menu");

    // From here on the caller's handle to the original is invalid, as is any list of controls that
    // still holds it.
    XmlRemoveNode(inner);
}

} // namespace

// Starts with an empty set, so IDs are unique within the given node but are not compared between
// calls.
void Convert_4_0_AndBelow(pugi::xml_node node, const TPageUpgradeContext &ctx)
{
    std::unordered_set<std::string> seen;
    MakeIdsUnique(node, seen, *ctx.Services);
}

// Fills in defaults only where the property is missing, so a direction or keyboard type already
// stored in the page is kept.
void Convert_4_1_AndBelow(pugi::xml_node root, const TPageUpgradeContext &ctx)
{
    SetAttr(root, "minAllowVersion", "4.1");
    for (xml_node c : ctx.ControlsBelow(root)) {
        xml_node props = Props(c);
        if (!props)
            continue;
        const char *type = TypeOf(c);
        if (IsOneOf(type, {"CheckBox", "CheckBoxGroup", "RadioButton", "RadioButtonGroup"})) {
            if (!HasProp(props, "textDirection"))
                SetProp(props, "textDirection", "tdRight");
        } else if (Is(type, "LabelTextInput")) {
            if (!HasProp(props, "textDirection"))
                SetProp(props, "textDirection", "tdLeft");
        } else if (Is(type, "Keyboard")) {
            if (!HasProp(props, "keyboardType"))
                SetProp(props, "keyboardType", "ktLetter");
        }
    }
}

void Convert_4_2_AndBelow(pugi::xml_node root, const TPageUpgradeContext &ctx)
{
    // Declared outside the loop on purpose: discarded nodes that hold elements are only renamed
    // until this object is destroyed at the end of the function, so the handles being iterated
    // stay valid.
    TDiscard discard(&ctx);
    for (xml_node c : ctx.ControlsBelow(root)) {
        xml_node props = Props(c);
        if (!props)
            continue;
        const char *type = TypeOf(c);
        ConvertPngIcon(root, props, *ctx.Services);
        ConvertExternalUrl(props);
        if (IsOneOf(type, {"Button", "TextArea", "Shape", "Line", "Arrow", "StickyNote", "CallOut", "HCurly",
                           "VCurly", "LabelTextInput", "ToolTip", "CheckBoxGroup", "RadioButtonGroup", "List",
                           "Menu", "Alert", "Tree", "SiteMap", "DataGrid", "Accordion", "BrowserWindow",
                           "TableView", "Form"})) {
            // For these types a state that changes "Text" must now name "MultilineText"; states of
            // other properties are untouched.
            for (xml_node state : props.child("states").children()) {
                pugi::xml_attribute name = state.attribute("propName");
                if (name && Is(name.value(), "Text"))
                    name.set_value("MultilineText");
            }
        }
        ConvertByKind(c, props, discard);
        ApplyBorderDefaults(type, props.child("basic"));
        if (xml_node textSet = props.child("textSet")) {
            xml_node font = textSet.child("font");
            if (!font)
                font = textSet.append_child("font");
            // Comes last so that it copies the family ConvertByKind may just have written, as it
            // does for "Top ActionBar".
            SetAttr(font, "family", textSet.attribute("textFontFamily").value());
        }
    }
}

void Convert_4_3_AndBelow(pugi::xml_node root, const TPageUpgradeContext &ctx)
{
    TDiscard discard(&ctx);
    for (xml_node c : ctx.ControlsBelow(root)) {
        if (!Is(TypeOf(c), "BrowserWindow"))
            continue;
        xml_node props = Props(c);
        // Only the first child of each of these nodes survives. A control without properties gives
        // null nodes here and is skipped.
        for (const char *name : {"links", "interactiveData"}) {
            xml_node n = props.child(name);
            if (!n || !n.first_child())
                continue;
            xml_node first = n.first_child();
            // Walks backwards from the end: of a, b, c it removes c, then b, and stops at a. The
            // previous sibling is fetched first because Remove may delete the node at once.
            for (xml_node last = n.last_child(); last != first;) {
                xml_node previous = last.previous_sibling();
                discard.Remove(last);
                last = previous;
            }
        }
    }
}

void Convert_4_4_AndBelow(pugi::xml_node root, const TPageUpgradeContext &ctx)
{
    for (xml_node c : ctx.ControlsBelow(root)) {
        xml_node props = Props(c);
        if (!props)
            continue;
        const char *type = TypeOf(c);
        if (Is(type, "HSlider") || Is(type, "VSlider")) {
            SetProp(props, "trackColor", "4278190080");
            SetProp(props, "indicatorColor", "4278190080");
            SetProp(props, "sliderShapeType", "SIncisive");
        } else if (Is(type, "Tree")) {
            SetProp(props, "iconVisible", "True");
            xml_node textSet = props.child("textSet");
            // A row is the text size plus 16: size 12 gives 28. Without a text set, or with an
            // unreadable size, it is 16 + 16 = 32.
            const double height = textSet ? ReadDouble(textSet.attribute("textSize").value(), 16) + 16 : 32;
            SetProp(props, "itemHeight", FloatText(height));
        }
    }
}

// Must run once per page: a second run would find the control inside its new panel and wrap it
// again. Only popups directly below the node are considered.
void Convert_4_5_AndBelow(pugi::xml_node node, const TPageUpgradeContext &ctx)
{
    // Popups are collected before any is changed, because wrapping inserts and removes nodes. The
    // nodes removed lie inside the popups, so these handles stay valid.
    std::vector<xml_node> popups;
    for (xml_node c = node.child("control"); c; c = c.next_sibling("control")) {
        if ((Is(TypeOf(c), "AlertWindow") || Is(TypeOf(c), "PopupMenu")) && Props(c))
            popups.push_back(c);
    }
    bool wrapped = false;
    for (xml_node popup : popups) {
        xml_node inner;
        // Takes the first match in document order at any depth; a popup without one is left
        // unchanged.
        for (xml_node candidate : Descendants(Props(popup), "control")) {
            if (IsOneOf(TypeOf(candidate), {"Alert", "List", "Menu"})) {
                inner = candidate;
                break;
            }
        }
        if (inner) {
            WrapPopupContent(popup, inner, *ctx.Services);
            wrapped = true;
        }
    }
    // The shared control list would still hold the removed originals and lack the panels and
    // copies, so later steps need it rebuilt.
    if (wrapped)
        ctx.ForgetControls();
}
