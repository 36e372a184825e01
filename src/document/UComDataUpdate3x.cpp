// Converters of the page formats 3.0 to 3.8.
#include "UComDataUpdate.h"

#include "UComDataUpdateServices.h"
#include "UComDataUpdateSupport.h"

#include <foundation/HalvikError.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/ZvValueForms.h>

#include <QDir>
#include <QFile>

#include <array>
#include <cmath>
#include <optional>

using namespace zvupg;

namespace {

// Compares without regard to letter case, so "sbstar" from a page matches "SbStar". The second
// argument is read as Latin-1, which fits the plain ASCII names used here.
bool SameName(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

/** A fixed set of names with a quick lookup from a node's name to its place
 *  in the set. */
class TNameTable
{
public:
    // Stores the pointers and not the characters, so the names must outlive the table; the tables
    // here are built from string literals. Names are placed by linear probing, and a set must stay
    // below 256 names so that a free slot remains to end a search.
    TNameTable(std::initializer_list<const char *> names) : m_names(names)
    {
        // -1 marks a free slot. The fill has to come first, because both the insertion below and
        // Find stop at the first negative slot.
        m_slots.fill(-1);
        for (size_t i = 0; i < m_names.size(); ++i) {
            // Masking with size - 1 replaces a modulo and works only while the slot count is a
            // power of two, here 256.
            size_t at = Hash(m_names[i]) & (m_slots.size() - 1);
            while (m_slots[at] >= 0)
                at = (at + 1) & (m_slots.size() - 1);
            m_slots[at] = static_cast<short>(i);
        }
    }
    // Returns the name's position in the initializer list, or -1. It probes from the hashed slot
    // exactly as the constructor did and compares the text at each step, since different names can
    // hash to the same slot.
    int Find(const char *name) const
    {
        for (size_t at = Hash(name) & (m_slots.size() - 1); m_slots[at] >= 0; at = (at + 1) & (m_slots.size() - 1))
            if (Is(m_names[static_cast<size_t>(m_slots[at])], name))
                return m_slots[at];
        return -1;
    }
    // The slot must come from Find or from an enum that mirrors the list; it is not range checked,
    // so -1 must not be passed on.
    const char *Name(int slot) const { return m_names[static_cast<size_t>(slot)]; }
    size_t Size() const { return m_names.size(); }

private:
    static size_t Hash(const char *s)
    {
        // 32-bit FNV-1a. The cast to unsigned char makes bytes from 0x80 up hash alike whether
        // plain char is signed or not.
        quint32 h = 2166136261u;
        for (; *s; ++s)
            h = (h ^ static_cast<unsigned char>(*s)) * 16777619u;
        return h;
    }
    // In list order: a name's index here is the slot number that callers use.
    std::vector<const char *> m_names;
    // Hash slot to index in m_names, -1 when free.
    std::array<short, 256> m_slots;
};

/** The first child of each name of a table, as child(name) finds it, taken in
 *  one pass over the property list. Kept in step by the caller with what it
 *  removes and appends. */
class TPropIndex
{
public:
    // Keeps a reference to the table, which must outlive the index; the tables in use are
    // function-level statics. Children whose names are not in the table are ignored, and changes
    // made to the list behind the index's back are not noticed.
    TPropIndex(xml_node props, const TNameTable &names) : m_props(props), m_names(names)
    {
        m_first.resize(names.Size());
        m_count.resize(names.Size());
        for (xml_node c = props.first_child(); c; c = c.next_sibling()) {
            const int slot = names.Find(c.name());
            if (slot < 0)
                continue;
            // Keeps the first of several children with one name, while the count below includes
            // the duplicates.
            if (!m_first[static_cast<size_t>(slot)])
                m_first[static_cast<size_t>(slot)] = c;
            ++m_count[static_cast<size_t>(slot)];
        }
    }
    xml_node Props() const { return m_props; }
    const char *Name(int slot) const { return m_names.Name(slot); }
    // An empty node when the property is absent. Reading such a node is harmless in pugixml:
    // child_value() gives an empty text, which the callers turn into their defaults.
    xml_node Get(int slot) const { return m_first[static_cast<size_t>(slot)]; }
    /** Removes the first child of that name through `discard`, when there is one. */
    void Remove(int slot, TDiscard &discard)
    {
        const size_t i = static_cast<size_t>(slot);
        if (!m_first[i])
            return;
        // The count drops together with the node. While duplicates are left, the next one is
        // looked up by name and takes over as first; when the last is gone the slot is emptied
        // without searching the list.
        discard.Remove(m_first[i]);
        // The removed node no longer answers to its name: the next one does.
        m_first[i] = --m_count[i] > 0 ? m_props.child(m_names.Name(slot)) : xml_node();
    }
    xml_node Append(int slot)
    {
        const size_t i = static_cast<size_t>(slot);
        xml_node n = m_props.append_child(m_names.Name(slot));
        // A new node goes to the end of the list, so it becomes the first of its name only if no
        // other is left. An earlier duplicate stays the one that Get returns.
        if (!m_first[i])
            m_first[i] = n;
        ++m_count[i];
        return n;
    }

private:
    xml_node m_props;
    // Shared with the other indexes built on the same table; not owned.
    const TNameTable &m_names;
    std::vector<xml_node> m_first;
    // How many children carry each name. It tells Remove whether a further search can find
    // anything.
    std::vector<int> m_count;
};

/** Old pages kept a Windows colour (red in the low byte) and a separate
 *  opacity in two properties; they become one ARGB colour property, moved to
 *  the end. Pairs other than the background are merged only when present. */
void MergeColorAlpha(TPropIndex &props, int colorSlot, int alphaSlot, bool always, TDiscard &discard)
{
    // When the colour is missing and `always` is false, the opacity property is left where it is
    // too.
    xml_node color = props.Get(colorSlot);
    if (!always && !color)
        return;
    // With `always` set and no colour present, this reads an empty text and falls back to 0, so
    // the merged property is created all the same.
    const quint32 rgb = ReadColorBits(color.child_value(), 0);
    xml_node alpha = props.Get(alphaSlot);
    const char *alphaText = alpha.child_value();
    // A missing or empty opacity counts as fully opaque, 1.0.
    const double opacity = *alphaText ? ReadDouble(alphaText, 1.0) : 1.0;
    // Both values have been read by now, so the old nodes can go. Removing the colour before
    // appending also matters for the index: unless a duplicate remains, Get then returns the
    // merged node, which BuildBasicGroup relies on.
    props.Remove(colorSlot, discard);
    props.Remove(alphaSlot, discard);
    props.Append(colorSlot).text().set(static_cast<unsigned int>(ColorToAlphaColor(rgb, opacity)));
}

// What the step of format 3.0 reads of a control's properties.
enum TOldProp
{
    opBackgroundColor, opBackgroundAlpha, opBorderColor, opBorderAlpha, opSelectedColor, opSelectedAlpha,
    opIconColor, opIconAlpha, opForegroundColor, opForegroundAlpha, opTextBackgroundColor, opTextBackgroundAlpha,
    opTextBorderColor, opTextBorderAlpha, opIsAutoSize, opStatus, opOpacity, opIsCommentCom, opCanMove, opAlias,
    opBorderVisiable, opText, opTextColor, opTextAlpha, opTextSize, opTextFontFamily, opTextAlign, opTextVAlign,
    opUseDefaultTextSize, opTextStyles, opLinks, opInterlaceColor
};

// The order must match TOldProp entry by entry, because the enum value is used as the slot:
// opStatus is 15 and "status" is the sixteenth name. A new property needs a place in both lists.
// Spellings such as "borderVisiable" are the ones looked up in the page and must stay as they are.
const TNameTable &OldProps()
{
    static const TNameTable table = {
        "backgroundColor", "backgroundAlpha", "borderColor", "borderAlpha", "selectedColor", "selectedAlpha",
        "iconColor", "iconAlpha", "ForegroundColor", "ForegroundAlpha", "textBackgroundColor",
        "textBackgroundAlpha", "textBorderColor", "textBorderAlpha", "isAutoSize", "status", "opacity",
        "isCommentCom", "canMove", "alias", "borderVisiable", "text", "textColor", "textAlpha", "textSize",
        "textFontFamily", "textAlign", "textVAlign", "useDefaultTextSize", "textStyles", "links", "interlaceColor"};
    return table;
}

// Gathers general settings into attributes of a new `basic` child. It must run after the colour
// merges, because it copies the border and background colours in their merged form. The source
// properties are read but not removed.
void BuildBasicGroup(TPropIndex &props)
{
    auto value = [&](int slot) { return props.Get(slot).child_value(); };
    auto boolText = [](bool v) { return v ? "True" : "False"; };
    const bool isAutoSize = ReadBool(value(opIsAutoSize), false);
    // The default applies when the property is absent; one that is present but empty stays empty.
    xml_node status = props.Get(opStatus);
    const std::string statusText = status ? status.child_value() : "MsEnabled";
    const double opacity = ReadDouble(value(opOpacity), 1.0);
    const bool isCommentCom = ReadBool(value(opIsCommentCom), false);
    const bool canMove = ReadBool(value(opCanMove), true);
    const std::string alias = value(opAlias);
    const bool borderVisible = ReadBool(value(opBorderVisiable), true);
    // The border pair is merged only when a border colour exists, so without one this default is
    // used: 0xFF444444, written as 4282664004.
    const quint32 borderColor = ReadColorBits(value(opBorderColor), 0xFF444444u);
    const quint32 color = ReadColorBits(value(opBackgroundColor), 0xFF000000u);

    // Appended directly to the property list, not through the index, as "basic" is not one of the
    // indexed names.
    xml_node basic = props.Props().append_child("basic");
    basic.append_attribute("isAutoSize") = boolText(isAutoSize);
    basic.append_attribute("status") = statusText.c_str();
    // Full opacity is written as a plain "1"; other values go through FloatText.
    if (opacity == 1.0)
        basic.append_attribute("opacity") = "1";
    else
        basic.append_attribute("opacity") = FloatText(opacity).c_str();
    basic.append_attribute("isCommentCom") = boolText(isCommentCom);
    basic.append_attribute("canMove") = boolText(canMove);
    basic.append_attribute("alias") = alias.c_str();
    basic.append_attribute("borderVisible") = boolText(borderVisible);
    basic.append_attribute("borderColor") = static_cast<unsigned int>(borderColor);
    basic.append_attribute("color") = static_cast<unsigned int>(color);
}

// Moves the text and its formatting from single properties into a `textSet` child. Each value is
// taken before its property is removed, and the text becomes a child element while the formatting
// becomes attributes.
void BuildTextSetGroup(TPropIndex &props, TDiscard &discard)
{
    xml_node textSet = props.Props().append_child("textSet");
    if (xml_node text = props.Get(opText)) {
        // A copy is taken because the source node is removed before the text is written to its new
        // place.
        const std::string value = text.child_value();
        props.Remove(opText, discard);
        SetText(textSet.append_child("text"), value.c_str());
    }

    xml_node colorNode = props.Get(opTextColor);
    xml_node alphaNode = props.Get(opTextAlpha);
    quint32 color = 0xFF000000u;
    // The two are combined only when both are present and not empty. A page with a text colour but
    // no opacity therefore gets the default, opaque black.
    if (colorNode && alphaNode && *colorNode.child_value() && *alphaNode.child_value()) {
        color = ColorToAlphaColor(ReadColorBits(colorNode.child_value(), 0xFF000000u),
                                  ReadDouble(alphaNode.child_value(), 1.0));
        // A result of 0 would be fully transparent black, which would hide the text, so it is
        // replaced by opaque black.
        if (color == 0)
            color = 0xFF000000u;
    }
    props.Remove(opTextColor, discard);
    props.Remove(opTextAlpha, discard);
    textSet.append_attribute("textColor") = static_cast<unsigned int>(color);

    // These keep their names and turn from child elements into attributes: a `textSize` child
    // holding 12 becomes textSize="12". Absent ones add no attribute.
    for (int slot : {opTextSize, opTextFontFamily, opTextAlign, opTextVAlign, opUseDefaultTextSize}) {
        if (xml_node p = props.Get(slot)) {
            SetAttr(textSet, props.Name(slot), p.child_value());
            props.Remove(slot, discard);
        }
    }
    if (xml_node styles = props.Get(opTextStyles)) {
        // The style attributes become one bracketed list of their values in a fixed order. With
        // bold="True", italic="False" and no others the result is "[True,False]"; with no
        // attribute at all it is "[]".
        std::string list = "[";
        bool first = true;
        for (const char *name : {"bold", "italic", "underLine", "strikeOut"}) {
            if (pugi::xml_attribute a = styles.attribute(name)) {
                if (!first)
                    list += ',';
                list += a.value();
                first = false;
            }
        }
        list += ']';
        props.Remove(opTextStyles, discard);
        // Bytes that are not UTF-8 read as replacement characters.
        SetAttr(textSet, "textStyles", IsAscii(list.c_str()) ? list : Q(list.c_str()).toStdString());
    }
}

// One colour name and the 32 bits it stands for. ConvertInterlaceColor compares the name without
// regard to letter case and passes the value on unchanged.
struct TClassicColor
{
    const char *Name;
    quint32 Value;
};

// The classic colour identifiers old pages could hold; the first twenty are
// Windows colours (red in the low byte), the rest system colour codes.
constexpr TClassicColor kClassicColors[] = {
    {"clBlack", 0x00000000},
    {"clMaroon", 0x00000080},
    {"clGreen", 0x00008000},
    {"clOlive", 0x00008080},
    {"clNavy", 0x00800000},
    {"clPurple", 0x00800080},
    {"clTeal", 0x00808000},
    {"clGray", 0x00808080},
    {"clSilver", 0x00C0C0C0},
    {"clRed", 0x000000FF},
    {"clLime", 0x0000FF00},
    {"clYellow", 0x0000FFFF},
    {"clBlue", 0x00FF0000},
    {"clFuchsia", 0x00FF00FF},
    {"clAqua", 0x00FFFF00},
    {"clWhite", 0x00FFFFFF},
    {"clMoneyGreen", 0x00C0DCC0},
    {"clSkyBlue", 0x00F0CAA6},
    {"clCream", 0x00F0FBFF},
    {"clMedGray", 0x00A4A0A0},
    {"clActiveBorder", 0xFF00000A},
    {"clActiveCaption", 0xFF000002},
    {"clAppWorkSpace", 0xFF00000C},
    {"clBackground", 0xFF000001},
    {"clBtnFace", 0xFF00000F},
    {"clBtnHighlight", 0xFF000014},
    {"clBtnShadow", 0xFF000010},
    {"clBtnText", 0xFF000012},
    {"clCaptionText", 0xFF000009},
    {"clDefault", 0x20000000},
    {"clGradientActiveCaption", 0xFF00001B},
    {"clGradientInactiveCaption", 0xFF00001C},
    {"clGrayText", 0xFF000011},
    {"clHighlight", 0xFF00000D},
    {"clHighlightText", 0xFF00000E},
    {"clHotLight", 0xFF00001A},
    {"clInactiveBorder", 0xFF00000B},
    {"clInactiveCaption", 0xFF000003},
    {"clInactiveCaptionText", 0xFF000013},
    {"clInfoBk", 0xFF000018},
    {"clInfoText", 0xFF000017},
    {"clMenu", 0xFF000004},
    {"clMenuBar", 0xFF00001E},
    {"clMenuHighlight", 0xFF00001D},
    {"clMenuText", 0xFF000007},
    {"clNone", 0x1FFFFFFF},
    {"clScrollBar", 0xFF000000},
    {"cl3DDkShadow", 0xFF000015},
    {"cl3DLight", 0xFF000016},
    {"clWindow", 0xFF000005},
    {"clWindowFrame", 0xFF000006},
    {"clWindowText", 0xFF000008},
};

/** A 32-bit integer as old colour texts were read: leading blanks, an
 *  optional sign, then decimal digits or hexadecimal digits after "$", "x" or
 *  "0x", and nothing after them. Hexadecimal spells the 32 bits. */
std::optional<quint32> ParseClassicInt(const QString &text)
{
    // Examples: "$FF" and "0xFF" give 255, "-1" and "-$1" both give 0xFFFFFFFF, and "12 " gives
    // nothing because of the trailing blank.
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    int base = 10;
    if (i < n && text[i] == QLatin1Char('$')) {
        base = 16;
        ++i;
    } else if (i < n && (text[i] == QLatin1Char('x') || text[i] == QLatin1Char('X'))) {
        base = 16;
        ++i;
    } else if (i + 1 < n && text[i] == QLatin1Char('0')
               && (text[i + 1] == QLatin1Char('x') || text[i + 1] == QLatin1Char('X'))) {
        base = 16;
        i += 2;
    }
    // A prefix or sign with nothing behind it, such as "$" or "-", ends here as unreadable.
    const QString digits = text.mid(i);
    if (digits.isEmpty())
        return std::nullopt;
    // Checked by hand because toULongLong is more lenient: it skips white space and accepts a "0x"
    // of its own in base 16, so "$0x10" would otherwise pass.
    for (QChar c : digits) {
        const char16_t u = c.unicode();
        const bool dec = u >= '0' && u <= '9';
        const bool hex = dec || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
        if (base == 10 ? !dec : !hex)
            return std::nullopt;
    }
    bool ok = false;
    // Read in 64 bits so that values just beyond 32 bits can be recognised and refused below; `ok`
    // is false when even 64 bits do not suffice.
    const qulonglong magnitude = digits.toULongLong(&ok, base);
    if (!ok)
        return std::nullopt;
    if (base == 16) {
        if (magnitude > 0xFFFFFFFFull)
            return std::nullopt;
        const quint32 bits = static_cast<quint32>(magnitude);
        // Negating in unsigned arithmetic gives the two's complement bits without signed overflow.
        return negative ? static_cast<quint32>(0u - bits) : bits;
    }
    if (negative) {
        // A negative number may reach one further than a positive one: "-2147483648" is accepted
        // and gives 0x80000000.
        if (magnitude > 0x80000000ull)
            return std::nullopt;
        return static_cast<quint32>(static_cast<qint32>(-static_cast<qint64>(magnitude)));
    }
    // Decimal text must fit a signed integer, so "4294967295" is refused although "$FFFFFFFF" is
    // accepted.
    if (magnitude > 0x7FFFFFFFull)
        return std::nullopt;
    return static_cast<quint32>(magnitude);
}

// Rewrites the stripe colour in place. The text is tried as a colour name, then as a number, and
// falls back to 0xFFF0F0F0 when it is neither. A page without the property is left without it.
void ConvertInterlaceColor(xml_node props)
{
    xml_node p = props.child("interlaceColor");
    if (!p)
        return;
    const QString text = Q(p.child_value());
    std::optional<quint32> value;
    for (const TClassicColor &c : kClassicColors) {
        if (SameName(text, c.Name)) {
            value = c.Value;
            break;
        }
    }
    if (!value)
        value = ParseClassicInt(text);
    // A matching name keeps the table's bits, so "clred" is written from 0x000000FF; no opacity is
    // merged in here.
    SetText(p, ColorStr(value.value_or(0xFFF0F0F0u)));
}

/** Old drawing canvases become shapes: their border kind moves into the
 *  shape type, rounded and dotted borders into the radius and dash mode. */
void ConvertShapeBorder(xml_node props)
{
    // Must be read before anything is written, since the final line overwrites the same property
    // with the result.
    QString border = PropStr(props, "shapeBorderType");
    // Decided while the original name is still held, because the rounded dotted name is replaced
    // just below. A radius already in the page wins over the 18.
    if ((SameName(border, "SbRoundDotRectangle") || SameName(border, "SbRoundRectangle"))
        && PropStr(props, "radius").isEmpty())
        SetProp(props, "radius", "18");
    if (!border.isEmpty()) {
        if (SameName(border, "SbRoundDotRectangle")) {
            border = QStringLiteral("SbRectangle");
            SetProp(props, "dashMode", "SdDash");
        }
    } else {
        // The older `borderType` is consulted only when the shape type is empty. A dotted line
        // gives a dashed rectangle with its radius untouched, a round rectangle also keeps its
        // radius, and other names get square corners.
        const QString borderType = PropStr(props, "borderType");
        if (!borderType.isEmpty()) {
            border = QStringLiteral("SbRectangle");
            if (SameName(borderType, "BtDottedLine"))
                SetProp(props, "dashMode", "SdDash");
            else if (!SameName(borderType, "BtRoundRectangle"))
                SetProp(props, "radius", "0"); // BtRectangle and unknown names
        } else {
            border = QStringLiteral("SbRectangle");
        }
    }
    static const char *const kShapeTypes[] = {"SbEllipse", "SbStar", "SbRectangle", "SbDiamond", "SbParallelogram",
                                              "SbTriangle"};
    // Maps the name onto a known shape in its exact spelling, so "sbstar" becomes "SbStar". Names
    // not in the list end as a rectangle, among them "SbRoundRectangle", whose rounding now lives
    // in the radius.
    const char *result = "SbRectangle";
    for (const char *t : kShapeTypes) {
        if (SameName(border, t)) {
            result = t;
            break;
        }
    }
    SetProp(props, "shapeBorderType", result);
}

/** The frame of a panel becomes a child of its own, the topmost one.
 *  Returns whether the panel got one. */
bool AddBorderLayer(xml_node panel, IComDataUpdateServices &services)
{
    // A panel without a child list, or without properties, gets no frame, and the result tells the
    // caller that nothing was added.
    xml_node children = Props(panel).child("groupChildrenDescriptors");
    if (!children)
        return false;
    xml_node border = children.append_child("control");
    SetAttr(border, "controlID", services.NewGuidString());
    SetAttr(border, "controlTypeID", "Border");
    SetAttr(border, "isShow", "True");
    SetAttr(border, "caption", "Border");
    SetAttr(border, "x", "0");
    SetAttr(border, "y", "0");
    // The frame starts at 0,0 and takes the panel's own size, so it covers the panel exactly. A
    // missing size reads as 0.
    SetAttrInt(border, "w", ReadIntLenient(panel.attribute("w").value(), 0));
    SetAttrInt(border, "h", ReadIntLenient(panel.attribute("h").value(), 0));
    SetAttr(border, "measuredW", "0");
    SetAttr(border, "measuredH", "0");
    SetAttr(border, "zOrder", "0");
    SetAttr(border, "locked", "True");
    SetAttr(border, "sizeLocked", "False");
    SetAttr(border, "isInGroup", "0");
    xml_node props = border.append_child("controlProperties");
    xml_node basic = props.append_child("basic");
    SetAttr(basic, "color", "4294967295");
    // The frame starts out hidden with the border colour 0xFF444444, the same default that
    // BuildBasicGroup uses.
    SetAttr(basic, "borderVisible", "False");
    SetAttr(basic, "borderColor", "4282664004");
    SetAttr(basic, "isAutoSize", "False");
    SetAttr(basic, "status", "MsEnabled");
    SetAttr(basic, "opacity", "1");
    SetAttr(basic, "isCommentCom", "False");
    SetAttr(basic, "canMove", "True");
    SetAttr(basic, "alias", "borderLayer");
    SetAttr(basic, "rotation", "0");
    SetProp(props, "thickness", "1");
    SetProp(props, "dashMode", "SdSolid");

    // The children are renumbered in document order, replacing the "0" set above. As the frame was
    // appended last it gets the highest number: with two existing children they become 0 and 1 and
    // the frame 2.
    int z = 0;
    for (xml_node c = children.child("control"); c; c = c.next_sibling("control"))
        SetAttrInt(c, "zOrder", z++);
    return true;
}

/** Help buttons are no longer a kind of their own: they become a picture of
 *  the old button, which joins the project when the page is next saved. */
void ConvertHelpButtons(xml_node root, const TPageUpgradeContext &ctx)
{
    // Services must be set in the context by now; the pointer is used without a test.
    IComDataUpdateServices &services = *ctx.Services;
    QByteArray picture;
    for (xml_node c : ctx.ControlsBelow(root)) {
        if (!Is(TypeOf(c), "HelpButton"))
            continue;
        xml_node props = Props(c);
        if (!props)
            props = c.append_child("controlProperties");
        // Only an existing `basic` group is adjusted; a button without one does not get one here.
        if (xml_node basic = props.child("basic")) {
            SetAttr(basic, "color", "4294967295");
            SetAttr(basic, "borderVisible", "True");
            SetAttr(basic, "borderColor", "4286611584");
        }
        SetProp(props, "rotationAngle", "TdZero");
        SetProp(props, "clipShapeType", "SbRectangle");
        SetProp(props, "radius", "0");
        SetProp(props, "radiusIsPercent", "True");
        SetProp(props, "filterType", "MfNone");
        SetProp(props, "filterPencilValue", "0");
        SetProp(props, "filterSketchValue", "0");
        SetProp(props, "FlipHorizontal", "False");
        SetProp(props, "FlipVertical", "False");
        SetProp(props, "fitMode", "2");

        // Fetched when the first help button turns up and reused for later ones, so pages without
        // help buttons never ask for it.
        if (picture.isEmpty())
            picture = services.HelpButtonPicture();
        const QString dir = services.TempDir();
        // Each button gets a file of its own under a fresh GUID name, so buttons do not share or
        // overwrite a picture.
        const QString path = QDir(dir).filePath(services.NewGuidString() + QStringLiteral(".png"));
        QFile file(path);
        // flush is part of the test because write may only fill a buffer, and a full disk would
        // show up only then. A failure raises an error and ends the step.
        if (!QDir().mkpath(dir) || !file.open(QIODevice::WriteOnly) || file.write(picture) != picture.size()
            || !file.flush())
            throw EHalvikError(QStringLiteral("Cannot write the picture \"%1\".").arg(path));
        file.close();
        SetProp(props, "URL", path);
        // Tells the caller that a picture now lies outside the page, so the page has to be loaded
        // and saved once.
        SetAttr(root, kPageUpdateFlag, "True");
        // Set last, after the file has been written, so a control becomes an image only once its
        // picture exists.
        SetAttr(c, "controlTypeID", "Image");
    }
}

/** Height of a rectangle written "(left,top,right,bottom)"; 0 when unreadable. */
double RectTextHeight(const QString &text)
{
    QString t = text.trimmed();
    if (t.size() < 2)
        return 0;
    // The first and last characters are dropped without checking that they are brackets.
    // "(10,20,110,60)" splits into four parts and gives 60 - 20 = 40.
    const QStringList parts = t.mid(1, t.size() - 2).split(QLatin1Char(','));
    if (parts.size() != 4)
        return 0;
    const auto top = TryStrToDoubleInv(parts[1]);
    const auto bottom = TryStrToDoubleInv(parts[3]);
    // Keeps infinities and NaN out of the page. A negative height is still returned; the caller's
    // lower limit of 15 takes care of it.
    if (!top || !bottom || !std::isfinite(*bottom - *top))
        return 0;
    return *bottom - *top;
}

/** Check boxes, radio buttons, tabs and button bars got a new look; their
 *  old settings are carried into the new properties. */
void ConvertChoiceControls(xml_node root, const TPageUpgradeContext &ctx, TDiscard &discard)
{
    for (xml_node c : ctx.ControlsBelow(root)) {
        xml_node props = Props(c);
        if (!props)
            continue;
        const char *type = TypeOf(c);
        xml_node basic = props.child("basic");

        // Applies to controls of any type with a radius, not just the choice controls, which is
        // why it stands before the type test. A radius of 4 becomes 8 percent.
        if (xml_node radius = props.child("radius")) {
            SetProp(props, "radiusIsPercent", "True");
            // Doubled in 32 bits, wrapping as the old program's integers did.
            const quint32 doubled = 2u * static_cast<quint32>(ReadIntLenient(radius.child_value(), 0));
            SetText(radius, IntText(static_cast<qint32>(doubled)));
        }

        const bool choice = IsOneOf(type, {"CheckBox", "CheckBoxGroup", "RadioButton", "RadioButtonGroup"});
        if (!choice) {
            if (Is(type, "Tabs")) {
                SetProp(props, "thickness", "1");
                SetProp(props, "indicatorPercentWidth", "100");
                SetProp(props, "indicatorHeight", "6");
                SetProp(props, "dividerPercentHeight", "50");
                SetProp(props, "dividerColor", "4278190080");
                if (basic) {
                    SetAttr(basic, "borderVisible", "True");
                    SetAttr(basic, "borderColor", "4278190080");
                }
            } else if (Is(type, "ScopeBar") || Is(type, "ButtonBar")) {
                if (Is(type, "ScopeBar")) {
                    // Runs after the doubling above, so a scope bar ends with exactly 4 units
                    // whatever radius it had before.
                    SetProp(props, "radiusIsPercent", "False");
                    SetProp(props, "radius", "4");
                } else {
                    // The selected text starts with the colour of the normal text, or 0 when the
                    // text group has none.
                    const QString textColor = Q(props.child("textSet").attribute("textColor").value());
                    SetProp(props, "selectedTextColor", ColorStr(ReadColorBits(textColor, 0)));
                }
                SetProp(props, "thickness", "1");
                SetProp(props, "showHover", "False");
                const quint32 selected = ReadColorBits(PropStr(props, "selectedColor"), 0xFF41C7D6u);
                // The hover colour is the selected colour with its opacity byte replaced by 0x40,
                // about a quarter. The default 0xFF41C7D6 gives 0x4041C7D6.
                SetProp(props, "hoverdColor", ColorStr((selected & 0x00FFFFFFu) | 0x40000000u));
            }
            continue;
        }

        SetProp(props, "size", "15");
        if (basic)
            SetAttr(basic, "borderColor", "4284900966");
        const double height = ReadDouble(c.attribute("h").value(), 0);

        if (Is(type, "CheckBoxGroup")) {
            SetProp(props, "selectedIndex", "-1");
            SetProp(props, "textDirection", "tdRight");
            // A group's check boxes had click events; each of the four kinds becomes a reaction to
            // the box being checked. Other event types are left alone.
            for (xml_node entry : Descendants(props, "entry")) {
                for (xml_node event : Descendants(entry, "event")) {
                    const QString kind = Q(event.attribute("eventType").value());
                    if (SameName(kind, "atClick") || SameName(kind, "atRightClick")
                        || SameName(kind, "atDoubleClick") || SameName(kind, "atLongPress"))
                        SetAttr(event, "eventType", "atCheckedChangeTrue");
                }
            }
        } else if (Is(type, "RadioButtonGroup")) {
            int selected = 0;
            // The text is stored URL encoded and must be decoded before the line breaks and the
            // "(o)" marks can be seen.
            const QString text = URLDecodeSafe(Q(props.child("textSet").child("text").child_value()));
            const QStringList lines = SplitLines(text);
            for (int i = 0; i < lines.size(); ++i) {
                // The first line marked as chosen sets the index, counted from 0: the lines "( )A"
                // and "(o)B" give 1. Without a mark the first button is selected.
                if (lines[i].startsWith(QLatin1String("(o)"), Qt::CaseInsensitive)
                    || lines[i].startsWith(QLatin1String("-(o)"), Qt::CaseInsensitive)) {
                    selected = i;
                    break;
                }
            }
            SetProp(props, "selectedIndex", QString::number(selected));
        }

        if (Is(type, "CheckBoxGroup") || Is(type, "RadioButtonGroup")) {
            // The single gap now serves both directions; a missing one reads as 0.
            const std::string gap = FloatText(ReadDouble(props.child("gap").child_value(), 0));
            SetProp(props, "rowGap", gap);
            SetProp(props, "columnGap", gap);
            const std::vector<xml_node> links = Descendants(props, "link");
            // The number of links stands for the number of items. It is at least 1 so that a group
            // without links still gets one column.
            const int count = std::max<int>(1, static_cast<int>(links.size()));
            if (PropStr(props, "layout") == QLatin1String("vertical")) {
                SetProp(props, "columnCount", "1");
                double itemHeight = height;
                if (!links.empty()) {
                    // The first link's area supplies the item height, from its `coords` attribute
                    // or else from a child of that name. "(0,0,80,22)" gives 22, while a height of
                    // 10 or unreadable coordinates give the minimum of 15. Without links the
                    // control's own height is used.
                    xml_node area = links.front().child("area");
                    QString coords = Q(area.attribute("coords").value());
                    if (!area.attribute("coords"))
                        coords = Q(area.child("coords").child_value());
                    const double h = RectTextHeight(coords);
                    itemHeight = h > 15 ? h : 15;
                }
                SetProp(props, "itemHeight", FloatToStrInv(itemHeight));
            } else {
                // Side by side, each item gets a column of its own and the full height of the
                // control. Any layout other than exactly "vertical" comes here.
                SetProp(props, "columnCount", QString::number(count));
                SetProp(props, "itemHeight", FloatToStrInv(height));
            }
            // Removed only now, because the choice between the two arrangements above reads it.
            discard.RemoveChild(props, "layout");
        }
    }
}

} // namespace

// Gives controls new IDs, turns canvases into shapes and regroups the flat properties into `basic`
// and `textSet`. The order within a control matters: type-specific changes first, then the index,
// the colour merges and the groups that read their results.
void Convert_3_0_AndBelow(pugi::xml_node node, const TPageUpgradeContext &ctx)
{
    TDiscard discard(&ctx);
    for (xml_node c : ctx.ControlsBelow(node)) {
        // Comes before the property test, so controls without properties get a new ID as well.
        SetAttr(c, "controlID", ctx.Services->NewGuidString());
        xml_node props = Props(c);
        if (Is(TypeOf(c), "Canvas")) {
            SetAttr(c, "controlTypeID", "Shape");
            if (props)
                ConvertShapeBorder(props);
        } else if (Is(TypeOf(c), "LetterNavigation") && props) {
            // Set as an old colour and opacity pair on purpose: the background merge below turns
            // them into the new form.
            SetProp(props, "backgroundColor", "0");
            SetProp(props, "backgroundAlpha", "1");
        }
        if (!props)
            continue;
        // Built after the changes above, because properties they add or replace directly would be
        // missing from it.
        TPropIndex index(props, OldProps());
        // The background is merged unconditionally, so each control with properties ends up with a
        // background colour.
        MergeColorAlpha(index, opBackgroundColor, opBackgroundAlpha, true, discard);
        MergeColorAlpha(index, opBorderColor, opBorderAlpha, false, discard);
        MergeColorAlpha(index, opSelectedColor, opSelectedAlpha, false, discard);
        MergeColorAlpha(index, opIconColor, opIconAlpha, false, discard);
        MergeColorAlpha(index, opForegroundColor, opForegroundAlpha, false, discard);
        MergeColorAlpha(index, opTextBackgroundColor, opTextBackgroundAlpha, false, discard);
        MergeColorAlpha(index, opTextBorderColor, opTextBorderAlpha, false, discard);
        BuildBasicGroup(index);
        BuildTextSetGroup(index, discard);
        if (xml_node links = index.Get(opLinks))
            SetAttr(links, "eventType", "AtClick");
        if (index.Get(opInterlaceColor))
            ConvertInterlaceColor(props);
    }
}

void Convert_3_1_AndBelow(pugi::xml_node node, const TPageUpgradeContext &ctx)
{
    for (xml_node props : ctx.ElementsBelow(node, TPageUpgradeContext::ekControlProperties)) {
        xml_node links = props.child("links");
        if (!links)
            continue;
        for (xml_node link : links.children()) {
            // Comments and processing instructions are kept when the page is parsed, so children
            // that are not elements can occur here and are skipped.
            if (link.type() != pugi::node_element)
                continue;
            SetAttr(link, "linkType", "ltPageLink");
            SetAttr(link, "isApplyIncludePage", "False");
        }
    }
}

// URL encodes captions and the titles of interactions. The value is rewritten only when encoding
// would change it, and an absent attribute is not added.
void Convert_3_2_AndBelow(pugi::xml_node node, const TPageUpgradeContext &ctx)
{
    auto encodeAttr = [](xml_node n, const char *name) {
        pugi::xml_attribute a = n.attribute(name);
        if (a && !UrlEncodeKeeps(a.value()))
            a.set_value(UrlEncode(a.value()).c_str());
    };
    for (xml_node c : ctx.ControlsBelow(node)) {
        encodeAttr(c, "caption");
        // A missing property list or `interactiveData` gives an empty range in pugixml, so no
        // separate test is needed.
        for (xml_node entry : Props(c).child("interactiveData").children()) {
            if (entry.type() != pugi::node_element)
                continue;
            encodeAttr(entry, "title");
            encodeAttr(entry.child("events"), "title");
        }
    }
}

void Convert_3_3_AndBelow(pugi::xml_node root, const TPageUpgradeContext &ctx)
{
    // `param` is looked up directly below the node passed in. Missing texts read as empty and are
    // written back as such.
    if (xml_node param = root.child("param")) {
        SetProp(param, "remark", UrlEncode(param.child("remark").child_value()));
        SetProp(param, "fontFamily", UrlEncode(param.child("fontFamily").child_value()));
    }
    for (xml_node props : ctx.ElementsBelow(root, TPageUpgradeContext::ekControlProperties)) {
        if (xml_node textSet = props.child("textSet"))
            SetAttr(textSet, "textFontFamily", UrlEncode(textSet.attribute("textFontFamily").value()));
        if (xml_node basic = props.child("basic"))
            SetAttr(basic, "alias", UrlEncode(basic.attribute("alias").value()));
        // Written whether or not the property was there, so a list without an external address
        // gets an empty one.
        SetProp(props, "externalURL", UrlEncode(props.child("externalURL").child_value()));
    }
}

void Convert_3_4_AndBelow(pugi::xml_node root, const TPageUpgradeContext &ctx)
{
    for (xml_node c : ctx.ControlsBelow(root)) {
        xml_node props = Props(c);
        if (!props)
            continue;
        if (Is(TypeOf(c), "StickyNote"))
            SetProp(props, "isShowTabBar", "True");
        else if (Is(TypeOf(c), "Panel"))
            if (xml_node basic = props.child("basic"))
                SetAttr(basic, "borderVisible", "False");
    }
}

void Convert_3_5_AndBelow(pugi::xml_node root, const TPageUpgradeContext &ctx)
{
    TDiscard discard(&ctx);
    // A copy of the list, taken before frames are added: the loops below work on the controls the
    // page came with and do not visit the new frames.
    const std::vector<xml_node> controls = ctx.ControlsBelow(root);
    const bool chinese = ctx.Services->IsChineseLocale();

    for (xml_node c : controls) {
        const char *type = TypeOf(c);
        xml_node props = Props(c);
        if (!props)
            continue;
        if (Is(type, "Line") || Is(type, "Arrow")) {
            xml_node text = props.child("textSet").child("text");
            if (!text)
                continue;
            QString caption = Q(type);
            if (chinese)
                caption = Is(type, "Line") ? QStringLiteral("线段") : QStringLiteral("箭头");
            // A text that merely repeats the default caption is cleared. The stored text is
            // encoded, so the caption is encoded before comparing. With a Chinese locale only the
            // Chinese word matches, otherwise only the type name.
            if (Q(text.child_value()).trimmed() == URLEncodeSafe(caption).trimmed())
                SetText(text, "");
        } else if (Is(type, "RadioButton") || Is(type, "RadioButtonGroup")) {
            // The old property placed the button, the new one places the text, so the side is
            // reversed: a button on the right puts the text on the left. A missing or unknown
            // value gives text on the right.
            const bool right = SameName(PropStr(props, "radioDirection"), "rdRadioRight");
            SetProp(props, "textDirection", right ? "tdLeft" : "tdRight");
            discard.RemoveChild(props, "radioDirection");
        }
    }

    auto hideBorder = [](xml_node control) {
        if (xml_node basic = Props(control).child("basic"))
            SetAttr(basic, "borderVisible", "False");
    };
    for (const char *kind : {"ContentPanel", "ImageCarousel"}) {
        for (xml_node c : controls) {
            if (!Is(TypeOf(c), kind))
                continue;
            hideBorder(c);
            // Borders are also hidden on the controls nested inside, not just on the container
            // itself.
            for (xml_node inner : Descendants(c, "control"))
                hideBorder(inner);
        }
    }
    bool added = false;
    for (const char *kind : {"Panel", "ScrollView"}) {
        for (xml_node c : controls) {
            if (Is(TypeOf(c), kind))
                added = AddBorderLayer(c, *ctx.Services) || added;
        }
    }
    if (added)
        ctx.ForgetControls();
}

void Convert_3_6_AndBelow(pugi::xml_node root, const TPageUpgradeContext &ctx)
{
    for (xml_node c : ctx.ControlsBelow(root)) {
        const char *type = TypeOf(c);
        if (!IsOneOf(type, {"Button", "Shape", "TextArea", "HCurly", "VCurly", "StickyNote"}))
            continue;
        xml_node textSet = Props(c).child("textSet");
        if (!textSet)
            continue;
        // Wrapping is turned on for the listed types only, and only where a text group exists.
        SetAttr(textSet, "textWordWrap", "True");
        if (Is(type, "Button"))
            SetAttr(textSet, "textVAlign", "VaMiddle");
    }
}

void Convert_3_7_AndBelow(pugi::xml_node root, const TPageUpgradeContext &ctx)
{
    for (xml_node c : ctx.ControlsBelow(root)) {
        xml_node props = Props(c);
        if (!props)
            continue;
        // The nested scroll bar group is flattened into properties with joined names. A direction
        // that is missing adds nothing; a missing value inside one reads as not shown or progress
        // 0. The old group is left in place.
        if (xml_node scrollbar = props.child("scrollbar")) {
            if (xml_node v = scrollbar.child("verticalScrollbar")) {
                SetProp(props, "verticalScrollbarShow", BoolToStr(ReadBool(Q(v.child("isShow").child_value()), false)));
                SetProp(props, "verticalScrollbarProgress",
                        QString::number(ReadInt(Q(v.child("progress").child_value()), 0)));
            }
            if (xml_node h = scrollbar.child("horizontalScrollbar")) {
                SetProp(props, "horizontalScrollbarShow",
                        BoolToStr(ReadBool(Q(h.child("isShow").child_value()), false)));
                SetProp(props, "horizontalScrollbarProgress",
                        QString::number(ReadInt(Q(h.child("progress").child_value()), 0)));
            }
        }
        const char *type = TypeOf(c);
        if (Is(type, "Image")) {
            if (xml_node filter = props.child("filter")) {
                static const char *const kFilters[] = {"MfNone", "MfPencil", "MfSketch", "MfMono"};
                const int kind = ReadInt(Q(filter.child("filterType").child_value()), 0);
                // The number becomes a name: 2 gives "MfSketch", and anything outside 1 to 3, such
                // as 7, gives "MfNone".
                SetProp(props, "filterType", kFilters[kind >= 1 && kind <= 3 ? kind : 0]);
                SetProp(props, "filterPencilValue",
                        QString::number(ReadInt(Q(filter.child("filterPencilValue").child_value()), 0)));
                SetProp(props, "filterSketchValue",
                        QString::number(ReadInt(Q(filter.child("filterSketchValue").child_value()), 0)));
            }
        } else if (Is(type, "SwitchIOS")) {
            SetProp(props, "isOpen", BoolToStr(ReadBool(PropStr(props, "switchStatus"), false)));
        }
    }
}

// Works in three passes that depend on their order: this loop reads the property radius while it
// is undoubled, then help buttons become images, and last ConvertChoiceControls doubles the radius
// in the properties.
void Convert_3_8_AndBelow(pugi::xml_node root, const TPageUpgradeContext &ctx)
{
    TDiscard discard(&ctx);
    for (xml_node c : ctx.ControlsBelow(root)) {
        // Only a missing attribute is filled in; a control already marked as hidden stays hidden.
        if (!c.attribute("isShow"))
            SetAttr(c, "isShow", "True");
        xml_node props = Props(c);
        const char *type = TypeOf(c);
        if (Is(type, "CircleProgressBar") && props) {
            // The slots are used as bare numbers below: 0 and 1 are one colour and opacity pair, 2
            // and 3 the other. The spelling "indicatoAlpha" is the name searched for in the page.
            static const TNameTable kProgressProps = {"indicatorColor", "indicatoAlpha", "trackColor", "trackAlpha"};
            TPropIndex index(props, kProgressProps);
            MergeColorAlpha(index, 0, 1, false, discard);
            MergeColorAlpha(index, 2, 3, false, discard);
        }
        if (Is(type, "RadioButton") || Is(type, "CheckBox")) {
            if (xml_node basic = props.child("basic"))
                SetAttr(basic, "borderColor", "4284900966");
        }
        // These two values are written on the control itself, beside its property list, and not
        // inside it.
        if (!c.child("radiusPercent"))
            SetText(c.append_child("radiusPercent"), "True");
        if (xml_node radius = props.child("radius")) {
            // The control's own radius is twice the one in the properties, so 5 becomes 10. Were
            // ConvertChoiceControls to run first, the result would be 20.
            const double value = ReadDouble(radius.child_value(), 0);
            xml_node own = c.child("radius");
            if (!own)
                own = c.append_child("radius");
            SetText(own, FloatText(2 * value));
        }
    }
    ConvertHelpButtons(root, ctx);
    ConvertChoiceControls(root, ctx, discard);
}
