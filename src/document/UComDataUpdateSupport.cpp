#include "UComDataUpdateSupport.h"

#include "UComDataUpdate.h"

#include <foundation/HalvikError.h>
#include <foundation/ZvValueForms.h>

#include <charconv>
#include <cmath>
#include <limits>

namespace zvupg {

namespace {

constexpr char kDiscarded[] = "__discarded__";

void CollectNamed(xml_node node, const char *name, std::vector<xml_node> &out)
{
    for (xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (Is(c.name(), name) && c.type() == pugi::node_element)
            out.push_back(c);
        if (c.first_child())
            CollectNamed(c, name, out);
    }
}

void CollectElements(xml_node node, std::vector<xml_node> &out)
{
    for (xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element) {
            out.push_back(c);
            CollectElements(c, out);
        }
    }
}

} // namespace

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
    bool holdsElements = false;
    for (xml_node c = node.first_child(); c && !holdsElements; c = c.next_sibling())
        holdsElements = c.type() == pugi::node_element;
    if (!holdsElements) {
        // A plain value hides no control: it can go at once.
        node.parent().remove_child(node);
        return;
    }
    node.set_name(kDiscarded);
    m_nodes.push_back(node);
}

TDiscard::~TDiscard()
{
    if (m_nodes.empty())
        return;
    // Delete only the outermost ones: a discarded node inside another goes
    // with it, and must not be touched after that.
    std::vector<xml_node> outermost;
    for (xml_node n : m_nodes) {
        bool inside = false;
        for (xml_node p = n.parent(); p && !inside; p = p.parent())
            inside = Is(p.name(), kDiscarded);
        if (!inside)
            outermost.push_back(n);
    }
    for (xml_node n : outermost)
        n.parent().remove_child(n);
    if (m_ctx)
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

static void AppendText(xml_node node, std::string &out)
{
    for (xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
            out += c.value();
        else if (c.type() == pugi::node_element)
            AppendText(c, out);
    }
}

std::string JoinedText(xml_node node)
{
    std::string out;
    AppendText(node, out);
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

bool ReadBool(const QString &text, bool def)
{
    return StrToBoolDef(text, def);
}

bool ReadBool(const char *text, bool def)
{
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
    return static_cast<double>(StrToFloatDefInv(Q(text), def));
}

QString IntColorStr(quint32 argb)
{
    return QString::number(static_cast<qint32>(argb));
}

QString ColorStr(quint32 argb)
{
    return ColorToXmlStr(argb);
}

quint32 ColorToAlphaColor(quint32 rgb, double opacity)
{
    double a = std::nearbyint(opacity * 255.0);
    if (!(a >= 0))
        a = 0;
    if (a > 255)
        a = 255;
    const quint32 alpha = static_cast<quint32>(a);
    const quint32 r = rgb & 0xFF, g = (rgb >> 8) & 0xFF, b = (rgb >> 16) & 0xFF;
    return (alpha << 24) | (r << 16) | (g << 8) | b;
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
