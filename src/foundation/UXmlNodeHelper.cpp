#include "UXmlNodeHelper.h"
#include "HalvikLogger.h"

#include "ZvValueForms.h"
#include "ZvValueFormsChars.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Collects saved text straight into a QByteArray.
struct TByteWriter : pugi::xml_writer
{
    QByteArray Data;
    void write(const void *data, size_t size) override
    {
        Data.append(static_cast<const char *>(data), static_cast<qsizetype>(size));
    }
};

/** Text of the first child element of that name; "" when there is none. */
const char *ChildValue(pugi::xml_node node, const char *name)
{
    const pugi::xml_node c = XmlFindChild(node, name);
    return c ? c.text().get() : "";
}

pugi::xml_attribute EnsureAttr(pugi::xml_node node, const char *name)
{
    pugi::xml_attribute a = node.attribute(name);
    return a ? a : node.append_attribute(name);
}

pugi::xml_node EnsureChild(pugi::xml_node node, const char *name)
{
    pugi::xml_node c = XmlFindChild(node, name);
    return c ? c : node.append_child(name);
}

/** A whole number's digits on the stack: every component's write sets dozens. */
struct TNumberText
{
    explicit TNumberText(qint64 AValue)
    {
        const auto [end, ec] = std::to_chars(Text, Text + sizeof Text - 1, AValue);
        *end = '\0';
        Length = std::size_t(end - Text);
    }
    char Text[24];
    std::size_t Length;
};

void SetText(pugi::xml_node node, const QByteArray &utf8)
{
    node.text().set(utf8.constData());
}

bool IsInside(pugi::xml_node node, pugi::xml_node ancestor)
{
    for (pugi::xml_node p = node; p; p = p.parent())
        if (p == ancestor)
            return true;
    return false;
}

} // namespace

void XmlSetNodeText(pugi::xml_node node, const QString &text)
{
    SetText(node, text.toUtf8());
}

namespace {

bool ParseResult(const pugi::xml_parse_result &r, QString *error)
{
    if (r)
        return true;
    if (error)
        *error = QStringLiteral("%1 at offset %2").arg(QString::fromUtf8(r.description())).arg(r.offset);
    return false;
}

} // namespace

bool XmlLoadFromBytes(pugi::xml_document &doc, const QByteArray &data, QString *error, unsigned options)
{
    return ParseResult(doc.load_buffer(data.constData(), static_cast<size_t>(data.size()), options), error);
}

bool XmlLoadInPlace(pugi::xml_document &doc, QByteArray &data, QString *error, unsigned options)
{
    return ParseResult(doc.load_buffer_inplace(data.data(), static_cast<size_t>(data.size()), options), error);
}

namespace {

/** Visits ANode and all it holds in document order, with each node's depth below ANode, without
    recursion; false, and the walk ends, where a node lies deeper than ALevels. */
template <typename TVisit> bool XmlWalkWithin(pugi::xml_node ANode, int ALevels, TVisit &&AVisit)
{
    int depth = 0;
    for (pugi::xml_node n = ANode; n;) {
        AVisit(n, depth);
        if (pugi::xml_node child = n.first_child()) {
            if (++depth > ALevels)
                return false;
            n = child;
            continue;
        }
        while (n != ANode && !n.next_sibling()) {
            n = n.parent();
            --depth;
        }
        n = n == ANode ? pugi::xml_node() : n.next_sibling();
    }
    return true;
}

} // namespace

bool XmlNestsWithin(pugi::xml_node ANode, int ALevels)
{
    return XmlWalkWithin(ANode, ALevels, [](pugi::xml_node, int) {});
}

bool XmlIndentIsBounded(pugi::xml_node ANode)
{
    // Counted as pugixml writes: a line per node, its depth in indents before it (two
    // blanks, the wider of the program's two indents), a second line for the end tag of an
    // element holding more than one text; the text itself as the unindented file holds it.
    // Indentation may add twice the text: what a designer's files nest (properties some
    // twelve levels down in groups of groups) adds less than the text itself.
    constexpr qint64 Blanks = 2;
    qint64 text = 0, indent = 0;
    // A document's own children are written at level 0.
    const int top = ANode.type() == pugi::node_document ? 1 : 0;
    const bool within = XmlWalkWithin(ANode, XmlIndentMaxDepth, [&](pugi::xml_node n, int depth) {
        if (depth >= top) {
            const qint64 level = depth - top;
            const pugi::xml_node first = n.first_child();
            const bool inlineText = first && !first.next_sibling() &&
                                    (first.type() == pugi::node_pcdata || first.type() == pugi::node_cdata);
            const bool ownLine = !(n != ANode && n.parent().first_child() == n && !n.next_sibling() &&
                                   (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata));
            if (ownLine)
                indent += level * Blanks + 1;
            if (n.type() == pugi::node_element) {
                // "<a/>", or "<a>" and "</a>" around what it holds.
                text += first ? 2 * qint64(std::strlen(n.name())) + 5 : qint64(std::strlen(n.name())) + 3;
                for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
                    text += qint64(std::strlen(a.name()) + std::strlen(a.value())) + 4;
                if (first && !inlineText)
                    indent += level * Blanks + 1;
            } else {
                text += qint64(std::strlen(n.name()) + std::strlen(n.value()));
            }
        }
    });
    return within && indent <= 2 * text;
}

unsigned XmlIndentFormat(pugi::xml_node ANode, unsigned AOther)
{
    return (XmlIndentIsBounded(ANode) ? pugi::format_indent : pugi::format_raw) | AOther;
}

QByteArray XmlSaveToBytes(const pugi::xml_document &doc, bool indent, bool withDeclaration)
{
    TByteWriter w;
    unsigned flags = indent ? XmlIndentFormat(doc) : pugi::format_raw;
    if (!withDeclaration)
        flags |= pugi::format_no_declaration;
    doc.save(w, "\t", flags, pugi::encoding_utf8);
    return w.Data;
}

QByteArray XmlNodeToBytes(pugi::xml_node node, bool indent)
{
    TByteWriter w;
    node.print(w, "\t", indent ? XmlIndentFormat(node) : pugi::format_raw, pugi::encoding_utf8);
    return w.Data;
}

bool XmlTextMayHoldElement(const char *data, size_t size, const char *name)
{
    const size_t nameLength = std::strlen(name);
    if (!data || nameLength == 0)
        return true;
    // UTF-16 and UTF-32 text spells "<name" with zero bytes in between; its
    // byte-order mark or the zero bytes around its first "<" give it away.
    // (UTF-8 never uses the bytes 0xFE and 0xFF.)
    for (size_t i = 0; i < std::min<size_t>(size, 4); ++i) {
        const unsigned char c = static_cast<unsigned char>(data[i]);
        if (c == 0 || c >= 0xFE)
            return true;
    }
    // A name's first letter is usually rarer than '<', so memchr jumps
    // further; each hit is checked for the '<' before and the rest after.
    const char first = name[0];
    const char *p = data + 1;
    const char *const end = data + size;
    while (p + nameLength <= end) {
        const char *hit = static_cast<const char *>(std::memchr(p, first, size_t(end - p) - nameLength + 1));
        if (!hit)
            return false;
        if (hit[-1] == '<' && std::memcmp(hit, name, nameLength) == 0)
            return true;
        p = hit + 1;
    }
    return false;
}

std::vector<pugi::xml_node> XmlFindDescendants(pugi::xml_node node, const char *name)
{
    std::vector<pugi::xml_node> out;
    if (!node)
        return out;
    pugi::xml_node cur = node.first_child();
    while (cur) {
        if (cur.type() == pugi::node_element && std::strcmp(cur.name(), name) == 0)
            out.push_back(cur);
        if (cur.first_child()) {
            cur = cur.first_child();
            continue;
        }
        while (cur && cur != node && !cur.next_sibling())
            cur = cur.parent();
        if (!cur || cur == node)
            break;
        cur = cur.next_sibling();
    }
    return out;
}

void XmlRemoveChildren(pugi::xml_node Node)
{
    // Down to a leaf along the last children, the leaf off, back to its parent: every
    // node is freed once it holds nothing, so pugixml never recurses.
    for (pugi::xml_node n = Node.last_child(); n;) {
        while (pugi::xml_node last = n.last_child())
            n = last;
        pugi::xml_node parent = n.parent();
        parent.remove_child(n);
        n = parent == Node ? Node.last_child() : parent;
    }
}

void XmlRemoveNode(pugi::xml_node Node)
{
    pugi::xml_node parent = Node.parent();
    if (!parent)
        return;
    XmlRemoveChildren(Node);
    parent.remove_child(Node);
}

void XmlClearNode(pugi::xml_node Node)
{
    Node.remove_attributes();
    XmlRemoveChildren(Node);
}

void XmlCopyNode(pugi::xml_node Target, pugi::xml_node Source)
{
    if (!Target || !Source || Target == Source)
        return;
    if (IsInside(Target, Source)) {
        // Clearing the target would cut into the source; copy from a detached clone.
        pugi::xml_document scratch;
        pugi::xml_node clone = scratch.append_copy(Source);
        XmlCopyNode(Target, clone);
        return;
    }
    XmlClearNode(Target);
    for (pugi::xml_attribute a : Source.attributes())
        Target.append_attribute(a.name()).set_value(a.value());
    for (pugi::xml_node c : Source.children())
        Target.append_copy(c);
}

pugi::xml_node XmlFindChild(pugi::xml_node Node, const char *Name)
{
    // The first byte tells most names apart without a call to strcmp (a
    // page's numbering looks for a group's children in every control).
    const char first = Name[0];
    for (pugi::xml_node c = Node.first_child(); c; c = c.next_sibling()) {
        const char *n = c.name();
        if (n[0] == first && std::strcmp(n, Name) == 0 && c.type() == pugi::node_element)
            return c;
    }
    return {};
}
pugi::xml_node XmlFindChild(pugi::xml_node Node, const QString &Name) { return XmlFindChild(Node, Name.toUtf8().constData()); }
bool XmlHasChild(pugi::xml_node Node, const char *Name) { return static_cast<bool>(XmlFindChild(Node, Name)); }
bool XmlHasChild(pugi::xml_node Node, const QString &Name) { return XmlHasChild(Node, Name.toUtf8().constData()); }

// ---- several names in one pass ---------------------------------------------------
TXmlNameSet::TXmlNameSet(std::initializer_list<const char *> Names)
{
    std::fill(std::begin(FHead), std::end(FHead), qint8(-1));
    Q_ASSERT(Names.size() <= size_t(kMax));
    // Chained in list order, so the earlier of two names in one chain is tried first.
    qint8 *tail[256];
    for (int b = 0; b < 256; ++b)
        tail[b] = &FHead[b];
    for (const char *name : Names) {
        if (FSize == kMax || !name || !*name)
            break;
        Add(name, tail);
    }
}

bool TXmlNameSet::Assign(const QVarLengthArray<const char *, 64> &ANames)
{
    if (ANames.size() > kMax)
        return false;
    std::fill(std::begin(FHead), std::end(FHead), qint8(-1));
    FSize = 0;
    qint8 *tail[256];
    for (int b = 0; b < 256; ++b)
        tail[b] = &FHead[b];
    for (const char *name : ANames)
        if (name && *name)
            Add(name, tail);
    return true;
}

void TXmlNameSet::Add(const char *AName, qint8 **ATail)
{
    FNames[FSize] = AName;
    FNext[FSize] = -1;
    qint8 *&t = ATail[Bucket(static_cast<unsigned char>(AName[0]), static_cast<unsigned char>(AName[1]))];
    *t = qint8(FSize);
    t = &FNext[FSize];
    ++FSize;
}

void XmlCollectAttrs(pugi::xml_node Node, const TXmlNameSet &Names, pugi::xml_attribute *Out)
{
    int left = Names.Size();
    for (pugi::xml_attribute a = Node.first_attribute(); a && left > 0; a = a.next_attribute()) {
        const int i = Names.IndexOf(a.name());
        if (i >= 0 && !Out[i]) {
            Out[i] = a;
            --left;
        }
    }
}

bool XmlCollectChildren(pugi::xml_node Node, const TXmlNameSet &Names, pugi::xml_node *Out)
{
    bool other = false;
    int left = Names.Size();
    for (pugi::xml_node c = Node.first_child(); c && left > 0; c = c.next_sibling()) {
        const int i = Names.IndexOf(c.name());
        if (i < 0)
            continue;
        if (c.type() != pugi::node_element) {
            other = true;
            continue;
        }
        if (!Out[i]) {
            Out[i] = c;
            --left;
        }
    }
    return other;
}

// ---- values already found ------------------------------------------------------
float XmlUtf8ToSingle(const char *Text, float Default)
{
    // Whole numbers of up to nine digits, most of what files hold, skip the
    // general reader: exact as integers, rounded to single as it would round.
    if (Text) {
        const char *p = Text + (Text[0] == '-');
        qint32 whole = 0;
        int n = 0;
        for (; n < 9 && p[n] >= '0' && p[n] <= '9'; ++n)
            whole = whole * 10 + (p[n] - '0');
        if (n > 0 && p[n] == '\0') {
            const float f = static_cast<float>(whole);
            return p != Text ? -f : f;
        }
    }
    const auto v = TryUtf8ToFloatInv(Text);
    if (!v)
        return Default;
    // A value a single cannot hold (even one beyond double's or the extended
    // reading's own range) would become infinity, be saved as "INF" and read back
    // as nothing: refused like any other unreadable number, with a note in the log
    // since the file held a number.
    // Below the limit a value rounds to a finite single, so the largest single's
    // 15-digit written form (a little above it) reads back as itself.
    constexpr long double SingleLimit = 0x1.ffffffp+127L; // halfway past the largest single
    if (!std::isfinite(*v) || std::fabs(*v) >= SingleLimit) {
        WriteLog(QStringLiteral("XmlUtf8ToSingle: %1 is beyond the range of a number, read as %2")
                     .arg(QString::fromUtf8(Text).left(64), FloatToStrInv(Default)));
        return Default;
    }
    return static_cast<float>(*v);
}
bool XmlUtf8Equals(const char *Text, const QString &S)
{
    const char16_t *u = reinterpret_cast<const char16_t *>(S.constData());
    const qsizetype n = S.size();
    qsizetype i = 0;
    for (; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(Text[i]);
        if (c == 0)
            return false; // S is longer (a QString made from the text ends at its NUL)
        if (c >= 0x80)
            return QString::fromUtf8(Text) == S;
        if (u[i] != c)
            return false;
    }
    return Text[n] == '\0';
}
namespace {

bool Utf8Bool(const char *v, bool Default)
{
    // The written forms first: a project index holds several per page.
    if (v[0] == 'T' && v[1] == 'r' && v[2] == 'u' && v[3] == 'e' && v[4] == '\0')
        return true;
    if (v[0] == 'F' && v[1] == 'a' && v[2] == 'l' && v[3] == 's' && v[4] == 'e' && v[5] == '\0')
        return false;
    return Utf8ToBoolDef(v, Default);
}

} // namespace

bool XmlAttrBool(pugi::xml_attribute Attr, bool Default) { return Utf8Bool(Attr.value(), Default); }
qint32 XmlAttrInt(pugi::xml_attribute Attr, qint32 Default) { return Utf8ToIntDef(Attr.value(), Default); }
qint64 XmlAttrInt64(pugi::xml_attribute Attr, qint64 Default) { return Utf8ToInt64Def(Attr.value(), Default); }
float XmlAttrFloat(pugi::xml_attribute Attr, float Default) { return XmlUtf8ToSingle(Attr.value(), Default); }
QString XmlAttrStr(pugi::xml_attribute Attr, const QString &Default)
{
    return Attr ? QString::fromUtf8(Attr.value()) : Default;
}
bool XmlTextBool(pugi::xml_node Child, bool Default) { return Utf8Bool(Child ? Child.text().get() : "", Default); }
qint32 XmlTextInt(pugi::xml_node Child, qint32 Default) { return Utf8ToIntDef(Child ? Child.text().get() : "", Default); }
qint64 XmlTextInt64(pugi::xml_node Child, qint64 Default) { return Utf8ToInt64Def(Child ? Child.text().get() : "", Default); }
float XmlTextFloat(pugi::xml_node Child, float Default) { return XmlUtf8ToSingle(Child ? Child.text().get() : "", Default); }
QString XmlTextStr(pugi::xml_node Child, const QString &Default)
{
    return Child ? QString::fromUtf8(Child.text().get()) : Default;
}

// ---- attributes ----------------------------------------------------------------
bool XmlGetAttrBool(pugi::xml_node Node, const char *Name, bool Default)
{
    return XmlAttrBool(Node.attribute(Name), Default);
}
qint32 XmlGetAttrInt(pugi::xml_node Node, const char *Name, qint32 Default)
{
    return XmlAttrInt(Node.attribute(Name), Default);
}
qint64 XmlGetAttrInt64(pugi::xml_node Node, const char *Name, qint64 Default)
{
    return XmlAttrInt64(Node.attribute(Name), Default);
}
float XmlGetAttrFloat(pugi::xml_node Node, const char *Name, float Default)
{
    return XmlAttrFloat(Node.attribute(Name), Default);
}
QString XmlGetAttrStr(pugi::xml_node Node, const char *Name, const QString &Default)
{
    return XmlAttrStr(Node.attribute(Name), Default);
}

bool XmlGetAttrBool(pugi::xml_node Node, const QString &Name, bool Default) { return XmlGetAttrBool(Node, Name.toUtf8().constData(), Default); }
qint32 XmlGetAttrInt(pugi::xml_node Node, const QString &Name, qint32 Default) { return XmlGetAttrInt(Node, Name.toUtf8().constData(), Default); }
qint64 XmlGetAttrInt64(pugi::xml_node Node, const QString &Name, qint64 Default) { return XmlGetAttrInt64(Node, Name.toUtf8().constData(), Default); }
float XmlGetAttrFloat(pugi::xml_node Node, const QString &Name, float Default) { return XmlGetAttrFloat(Node, Name.toUtf8().constData(), Default); }
QString XmlGetAttrStr(pugi::xml_node Node, const QString &Name, const QString &Default) { return XmlGetAttrStr(Node, Name.toUtf8().constData(), Default); }

void XmlSetAttrBool(pugi::xml_node Node, const char *Name, bool Value)
{
    EnsureAttr(Node, Name).set_value(Value ? "True" : "False");
}
void XmlSetAttrInt(pugi::xml_node Node, const char *Name, qint32 Value)
{
    XmlSetAttrInt64(Node, Name, Value);
}
void XmlSetAttrInt64(pugi::xml_node Node, const char *Name, qint64 Value)
{
    const TNumberText text(Value);
    EnsureAttr(Node, Name).set_value(text.Text, text.Length);
}
void XmlSetAttrFloat(pugi::xml_node Node, const char *Name, float Value)
{
    char buf[64];
    // An infinite single is written as the largest one, which reads back as itself.
    const std::size_t n = FloatToCharsInv(WritableNumber(Value), buf);
    EnsureAttr(Node, Name).set_value(buf, n);
}
void XmlSetAttrStr(pugi::xml_node Node, const char *Name, const QString &Value)
{
    // Most values (IDs, codes, names of values) are short ASCII: those skip the
    // heap. Writing a project index sets thousands of them.
    constexpr qsizetype kShort = 128;
    const qsizetype n = Value.size();
    if (n < kShort) {
        char buf[kShort];
        const char16_t *u = reinterpret_cast<const char16_t *>(Value.constData());
        qsizetype i = 0;
        for (; i < n && u[i] != 0 && u[i] < 0x80; ++i)
            buf[i] = char(u[i]);
        if (i == n) {
            buf[n] = '\0';
            EnsureAttr(Node, Name).set_value(buf, size_t(n));
            return;
        }
    }
    EnsureAttr(Node, Name).set_value(Value.toUtf8().constData());
}

void XmlSetAttrBool(pugi::xml_node Node, const QString &Name, bool Value) { XmlSetAttrBool(Node, Name.toUtf8().constData(), Value); }
void XmlSetAttrInt(pugi::xml_node Node, const QString &Name, qint32 Value) { XmlSetAttrInt(Node, Name.toUtf8().constData(), Value); }
void XmlSetAttrInt64(pugi::xml_node Node, const QString &Name, qint64 Value) { XmlSetAttrInt64(Node, Name.toUtf8().constData(), Value); }
void XmlSetAttrFloat(pugi::xml_node Node, const QString &Name, float Value) { XmlSetAttrFloat(Node, Name.toUtf8().constData(), Value); }
void XmlSetAttrStr(pugi::xml_node Node, const QString &Name, const QString &Value) { XmlSetAttrStr(Node, Name.toUtf8().constData(), Value); }

// ---- child texts -------------------------------------------------------------------
bool XmlGetChildBool(pugi::xml_node Node, const char *ChildName, bool Default)
{
    return Utf8Bool(ChildValue(Node, ChildName), Default);
}
qint32 XmlGetChildInt(pugi::xml_node Node, const char *ChildName, qint32 Default)
{
    return Utf8ToIntDef(ChildValue(Node, ChildName), Default);
}
qint64 XmlGetChildInt64(pugi::xml_node Node, const char *ChildName, qint64 Default)
{
    return Utf8ToInt64Def(ChildValue(Node, ChildName), Default);
}
float XmlGetChildFloat(pugi::xml_node Node, const char *ChildName, float Default)
{
    return XmlUtf8ToSingle(ChildValue(Node, ChildName), Default);
}
QString XmlGetChildStr(pugi::xml_node Node, const char *ChildName, const QString &Default)
{
    return XmlTextStr(XmlFindChild(Node, ChildName), Default);
}

bool XmlGetChildBool(pugi::xml_node Node, const QString &ChildName, bool Default) { return XmlGetChildBool(Node, ChildName.toUtf8().constData(), Default); }
qint32 XmlGetChildInt(pugi::xml_node Node, const QString &ChildName, qint32 Default) { return XmlGetChildInt(Node, ChildName.toUtf8().constData(), Default); }
qint64 XmlGetChildInt64(pugi::xml_node Node, const QString &ChildName, qint64 Default) { return XmlGetChildInt64(Node, ChildName.toUtf8().constData(), Default); }
float XmlGetChildFloat(pugi::xml_node Node, const QString &ChildName, float Default) { return XmlGetChildFloat(Node, ChildName.toUtf8().constData(), Default); }
QString XmlGetChildStr(pugi::xml_node Node, const QString &ChildName, const QString &Default) { return XmlGetChildStr(Node, ChildName.toUtf8().constData(), Default); }

void XmlSetChildBool(pugi::xml_node Node, const char *ChildName, bool Value)
{
    SetText(EnsureChild(Node, ChildName), Value ? QByteArrayLiteral("True") : QByteArrayLiteral("False"));
}
void XmlSetChildInt(pugi::xml_node Node, const char *ChildName, qint32 Value)
{
    XmlSetChildInt64(Node, ChildName, Value);
}
void XmlSetChildInt64(pugi::xml_node Node, const char *ChildName, qint64 Value)
{
    EnsureChild(Node, ChildName).text().set(TNumberText(Value).Text);
}
void XmlSetChildFloat(pugi::xml_node Node, const char *ChildName, float Value)
{
    char buf[64];
    FloatToCharsInv(WritableNumber(Value), buf);
    EnsureChild(Node, ChildName).text().set(buf);
}
void XmlSetChildStr(pugi::xml_node Node, const char *ChildName, const QString &Value)
{
    SetText(EnsureChild(Node, ChildName), Value.toUtf8());
}

void XmlSetChildBool(pugi::xml_node Node, const QString &ChildName, bool Value) { XmlSetChildBool(Node, ChildName.toUtf8().constData(), Value); }
void XmlSetChildInt(pugi::xml_node Node, const QString &ChildName, qint32 Value) { XmlSetChildInt(Node, ChildName.toUtf8().constData(), Value); }
void XmlSetChildInt64(pugi::xml_node Node, const QString &ChildName, qint64 Value) { XmlSetChildInt64(Node, ChildName.toUtf8().constData(), Value); }
void XmlSetChildFloat(pugi::xml_node Node, const QString &ChildName, float Value) { XmlSetChildFloat(Node, ChildName.toUtf8().constData(), Value); }
void XmlSetChildStr(pugi::xml_node Node, const QString &ChildName, const QString &Value) { XmlSetChildStr(Node, ChildName.toUtf8().constData(), Value); }
