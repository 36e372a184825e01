#include "UComDataUpdateSupport.h"

#include "UComDataUpdate.h"

#include <foundation/HalvikError.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/ZvValueForms.h>

#include <charconv>
#include <cstdlib>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace zvupg {

namespace {

constexpr char kDiscarded[] = "__discarded__";

// The walks below keep no stack: an old file may nest as deep as it is long.

void CollectNamed(xml_node node, const char *name, std::vector<xml_node> &out)
{
    for (xml_node c = node.first_child(); c; c = XmlNextInTree(c, node))
        if (Is(c.name(), name) && c.type() == pugi::node_element)
            out.push_back(c);
}

void CollectElements(xml_node node, std::vector<xml_node> &out)
{
    for (xml_node c = node.first_child(); c; c = XmlNextInTree(c, node))
        if (c.type() == pugi::node_element)
            out.push_back(c);
}

} // namespace

void AppendDescendants(xml_node node, const char *name, std::vector<xml_node> &out)
{
    CollectNamed(node, name, out);
}

std::vector<xml_node> Descendants(xml_node node, const char *name)
{
    std::vector<xml_node> out;
    CollectNamed(node, name, out);
    return out;
}

std::vector<xml_node> AllDescendantElements(xml_node node)
{
    std::vector<xml_node> out;
    CollectElements(node, out);
    return out;
}

void TDiscard::Remove(xml_node node)
{
    if (!node || Is(node.name(), kDiscarded))
        return;
    const bool isControl = Is(node.name(), "control");
    bool holdsElements = false;
    for (xml_node c = node.first_child(); c && !holdsElements; c = c.next_sibling())
        holdsElements = c.type() == pugi::node_element;
    if (!holdsElements && !isControl) {
        // A plain value hides no control: it can go at once.
        XmlRemoveNode(node);
        return;
    }
    if (isControl || node.find_node([](xml_node n) { return Is(n.name(), "control"); }))
        m_dropsControls = true;
    node.set_name(kDiscarded);
    m_nodes.push_back(node);
}

TDiscard::~TDiscard()
{
    if (m_nodes.empty())
        return;
    // Delete only the outermost ones: a discarded node inside another goes
    // with it, and must not be touched after that. Whether a node lies inside a
    // discarded one is kept for every node passed on the way up, so a file
    // nesting deep with a discarded node on each level costs its size, not the
    // square of its depth.
    std::unordered_map<const void *, bool> inDiscarded;
    std::vector<xml_node> path;
    std::vector<xml_node> outermost;
    for (xml_node n : m_nodes) {
        bool inside = false;
        path.clear();
        for (xml_node p = n.parent(); p; p = p.parent()) {
            if (const auto known = inDiscarded.find(p.internal_object()); known != inDiscarded.end()) {
                inside = known->second;
                break;
            }
            path.push_back(p);
            if (Is(p.name(), kDiscarded)) {
                inside = true;
                break;
            }
        }
        for (xml_node p : path)
            inDiscarded.emplace(p.internal_object(), inside);
        if (!inside)
            outermost.push_back(n);
    }
    for (xml_node n : outermost)
        XmlRemoveNode(n);
    // Only controls are shared between steps: other nodes leave the list as it was.
    if (m_ctx && m_dropsControls)
        m_ctx->ForgetControls();
}

void SetText(xml_node node, const char *value)
{
    xml_node child = node.first_child();
    while (child) {
        xml_node next = child.next_sibling();
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            node.remove_child(child);
        child = next;
    }
    if (value && *value)
        node.prepend_child(pugi::node_pcdata).set_value(value);
}

std::string JoinedText(xml_node node)
{
    std::string out;
    for (xml_node c = node.first_child(); c; c = XmlNextInTree(c, node))
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
            out += c.value();
    return out;
}

void SetProp(xml_node props, const char *name, const char *value)
{
    xml_node p = props.child(name);
    if (!p)
        p = props.append_child(name);
    SetText(p, value);
}

qint64 ReadInt64(const QString &text, qint64 def)
{
    return StrToInt64Def(text, def);
}

quint32 ReadColorBits(const QString &text, quint32 def)
{
    constexpr qint64 kBad = std::numeric_limits<qint64>::min();
    const qint64 v = StrToInt64Def(text, kBad);
    return v == kBad ? def : static_cast<quint32>(static_cast<quint64>(v) & 0xFFFFFFFFu);
}

qint32 ReadInt(const QString &text, qint32 def)
{
    return StrToIntDef(text, def);
}

qint32 ReadIntLenient(const QString &text, qint32 def)
{
    constexpr qint64 kBad = std::numeric_limits<qint64>::min();
    const qint64 v = StrToInt64Def(text, kBad);
    if (v != kBad && v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max())
        return static_cast<qint32>(v);
    if (auto f = TryStrToFloatInv(text)) {
        const long double r = std::nearbyint(*f);
        if (r >= std::numeric_limits<qint32>::min() && r <= std::numeric_limits<qint32>::max())
            return static_cast<qint32>(r);
    }
    return def;
}

double ReadDouble(const QString &text, double def)
{
    return StrToDoubleDefInv(text, def);
}

bool ReadBool(const QString &text, bool def)
{
    return StrToBoolDef(text, def);
}

bool ReadBool(const char *text, bool def)
{
    if (!*text)
        return def;
    if (Is(text, "True") || Is(text, "true"))
        return true;
    if (Is(text, "False") || Is(text, "false"))
        return false;
    return ReadBool(Q(text), def);
}

namespace {
/** Optional "-", then 1 to 18 digits: a number no reader can see otherwise. */
bool IsPlainInteger(const char *text, size_t &length)
{
    const char *p = text;
    if (*p == '-')
        ++p;
    const char *digits = p;
    while (*p >= '0' && *p <= '9')
        ++p;
    length = static_cast<size_t>(p - text);
    return *p == 0 && p > digits && p - digits <= 18;
}
} // namespace

namespace {
/** Optional "-", then 1 to 9 digits: always within 32 bits. */
bool IsPlainInt32(const char *text, size_t &length)
{
    return IsPlainInteger(text, length) && length - (*text == '-' ? 1 : 0) <= 9;
}

/** The form TryStrToFloatInv reads once blanks are trimmed: sign, digits with
 *  at most one ".", an optional exponent. Text that passes holds no blank, so
 *  trimming would not have changed it. */
bool IsPlainFloat(const char *text)
{
    const char *p = text;
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (*p == '+' || *p == '-')
        ++p;
    int digits = 0;
    while (digit(*p)) {
        ++p;
        ++digits;
    }
    if (*p == '.') {
        ++p;
        while (digit(*p)) {
            ++p;
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    if (*p == 'e' || *p == 'E') {
        ++p;
        if (*p == '+' || *p == '-')
            ++p;
        int expDigits = 0;
        while (digit(*p)) {
            ++p;
            ++expDigits;
        }
        if (expDigits == 0)
            return false;
    }
    return *p == 0;
}

bool IsUnreservedByte(unsigned char b)
{
    return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '!' || b == '$'
        || b == '\'' || b == '(' || b == ')' || b == '*' || b == '-' || b == '.' || b == '_' || b == '@';
}

/** Reads a plain decimal that fits without building a QString; false for
 *  anything else, which the slower readers handle. */
bool TryPlainInt32(const char *text, qint32 &value)
{
    size_t length = 0;
    if (!IsPlainInt32(text, length))
        return false;
    value = 0;
    std::from_chars(text, text + length, value);
    return true;
}
} // namespace

qint32 ReadInt(const char *text, qint32 def)
{
    qint32 v = 0;
    return TryPlainInt32(text, v) ? v : ReadInt(Q(text), def);
}

qint32 ReadIntLenient(const char *text, qint32 def)
{
    qint32 v = 0;
    return TryPlainInt32(text, v) ? v : ReadIntLenient(Q(text), def);
}

std::string IntText(qint64 value)
{
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

void SetAttrInt(xml_node node, const char *name, qint64 value)
{
    char buf[24];
    *std::to_chars(buf, buf + sizeof buf - 1, value).ptr = 0;
    SetAttr(node, name, buf);
}

std::string FloatText(long double value)
{
    // Whole numbers below 10^15 print as plain digits in the invariant form.
    if (value == std::floor(value) && std::fabs(value) < 1e15L)
        return IntText(static_cast<qint64>(value));
    return FloatToStrInv(value).toStdString();
}

bool UrlEncodeKeeps(const char *text)
{
    for (const char *p = text; *p; ++p)
        if (!IsUnreservedByte(static_cast<unsigned char>(*p)))
            return false;
    return true;
}

std::string UrlEncode(const char *text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char *p = text; *p; ++p) {
        const auto b = static_cast<unsigned char>(*p);
        if (b >= 128) // other than ASCII: let the reader of UTF-8 decide what the bytes are
            return URLEncodeSafe(Q(text)).toStdString();
        if (IsUnreservedByte(b)) {
            out += static_cast<char>(b);
        } else if (b == ' ') {
            out += '+';
        } else {
            out += '%';
            out += hex[b >> 4];
            out += hex[b & 15];
        }
    }
    return out;
}

quint32 ReadColorBits(const char *text, quint32 def)
{
    size_t length = 0;
    if (IsPlainInteger(text, length)) {
        qint64 v = 0;
        std::from_chars(text, text + length, v);
        return static_cast<quint32>(static_cast<quint64>(v) & 0xFFFFFFFFu);
    }
    return ReadColorBits(Q(text), def);
}

double ReadDouble(const char *text, double def)
{
    size_t length = 0;
    if (IsPlainInteger(text, length)) {
        qint64 v = 0;
        std::from_chars(text, text + length, v);
        return static_cast<double>(v);
    }
    if (IsPlainFloat(text)) {
        char *end = nullptr;
        const long double v = std::strtold(text, &end);
        if (*end == 0)
            return static_cast<double>(v);
        return def;
    }
    return StrToDoubleDefInv(Q(text), def);
}

QString IntColorStr(quint32 argb)
{
    return QString::number(static_cast<qint32>(argb));
}

QString ColorStr(quint32 argb)
{
    return ColorToXmlStr(argb);
}

QStringList SplitLines(const QString &text)
{
    QStringList out;
    QString cur;
    for (QChar c : text) {
        if (c == QLatin1Char('\n')) {
            out << cur;
            cur.clear();
        } else if (c != QLatin1Char('\r')) {
            cur += c;
        }
    }
    if (!cur.isEmpty())
        out << cur;
    return out;
}

} // namespace zvupg
