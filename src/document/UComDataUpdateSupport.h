#pragma once

/*
 * Internal helpers shared by the format upgrades (page chain, index steps and
 * the icon clean-up). Not part of the library's interface: include only from
 * the upgrade units.
 */

#include <foundation/UColorUtils.h>

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <pugixml.hpp>

struct TPageUpgradeContext;

#include <cstring>
#include <string>
#include <vector>

namespace zvupg {

using pugi::xml_node;

inline bool Is(const char *a, const char *b)
{
    return std::strcmp(a, b) == 0;
}

inline bool IsOneOf(const char *value, std::initializer_list<const char *> names)
{
    for (const char *n : names)
        if (Is(value, n))
            return true;
    return false;
}

inline bool IsAscii(const char *s)
{
    for (; *s; ++s)
        if (static_cast<unsigned char>(*s) >= 128)
            return false;
    return true;
}

inline QString Q(const char *s)
{
    return QString::fromUtf8(s);
}

inline std::string U(const QString &s)
{
    return s.toStdString();
}

/** Ordinal (code unit by code unit) comparison of two format versions. */
inline int CompareVersion(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseSensitive);
}

/** Every element named `name` below `node` (not `node` itself), in document
 *  order. Collected first so callers may change the tree while they go. */
std::vector<xml_node> Descendants(xml_node node, const char *name);
/** The same, added to the end of `out`. */
void AppendDescendants(xml_node node, const char *name, std::vector<xml_node> &out);

/**
 * Removes nodes while a step still walks a list of controls it collected
 * before changing anything. Old files could hide a control inside a property
 * that a step drops; deleting it at once would leave the list pointing at
 * freed nodes. A removed node is renamed at once, so lookups by name no longer
 * find it, and deleted when the step ends; a control itself always waits.
 */
class TDiscard
{
public:
    explicit TDiscard(const TPageUpgradeContext *ctx = nullptr) : m_ctx(ctx) {}
    ~TDiscard();
    TDiscard(const TDiscard &) = delete;
    TDiscard &operator=(const TDiscard &) = delete;

    void Remove(xml_node node);
    /** Removes the first child of that name, when there is one. */
    void RemoveChild(xml_node parent, const char *name)
    {
        if (xml_node n = parent.child(name))
            Remove(n);
    }

private:
    const TPageUpgradeContext *m_ctx;
    std::vector<xml_node> m_nodes;
    bool m_dropsControls = false;
};

/** Every element below `node`, in document order. */
std::vector<xml_node> AllDescendantElements(xml_node node);

/** Replaces the text content of an element (an empty value leaves it empty). */
void SetText(xml_node node, const char *value);
inline void SetText(xml_node node, const QString &value)
{
    SetText(node, value.toUtf8().constData());
}
inline void SetText(xml_node node, const std::string &value)
{
    SetText(node, value.c_str());
}

/** All text below an element, joined in document order. */
std::string JoinedText(xml_node node);

/** Sets an attribute, adding it at the end when it is missing. */
inline void SetAttr(xml_node node, const char *name, const char *value)
{
    pugi::xml_attribute a = node.attribute(name);
    if (!a)
        a = node.append_attribute(name);
    a.set_value(value);
}
inline void SetAttr(xml_node node, const char *name, const QString &value)
{
    SetAttr(node, name, value.toUtf8().constData());
}
inline void SetAttr(xml_node node, const char *name, const std::string &value)
{
    SetAttr(node, name, value.c_str());
}
/** Sets an attribute to a decimal integer. */
void SetAttrInt(xml_node node, const char *name, qint64 value);

/* Properties: the children of a `controlProperties` element, one element per
 * property holding the value as its text. */

inline xml_node Props(xml_node control)
{
    return control.child("controlProperties");
}

inline bool HasProp(xml_node props, const char *name)
{
    return static_cast<bool>(props.child(name));
}

/** The property's text, `def` only when the property is missing. */
inline QString PropStr(xml_node props, const char *name, const QString &def = QString())
{
    xml_node p = props.child(name);
    return p ? Q(p.child_value()) : def;
}

/** Sets a property, adding it at the end when it is missing. */
void SetProp(xml_node props, const char *name, const char *value);
inline void SetProp(xml_node props, const char *name, const QString &value)
{
    SetProp(props, name, value.toUtf8().constData());
}
inline void SetProp(xml_node props, const char *name, const std::string &value)
{
    SetProp(props, name, value.c_str());
}

/* Value forms. */

/** Strict 64-bit integer (decimal, or hexadecimal after "$"/"0x"); `def` for bad text. */
qint64 ReadInt64(const QString &text, qint64 def);
/** A colour held as an integer: the low 32 bits of a 64-bit reading. */
quint32 ReadColorBits(const QString &text, quint32 def);
/** Strict 32-bit integer; `def` for bad text. */
qint32 ReadInt(const QString &text, qint32 def);
/** An integer, or a floating-point text rounded half to even; `def` otherwise. */
qint32 ReadIntLenient(const QString &text, qint32 def);
/** Lenient Boolean ("true"/"false" in any case, or a number). */
bool ReadBool(const QString &text, bool def);

/* The same readers over the UTF-8 text of a node, with a quick path for the
 * plain forms that nearly every file holds. */
bool ReadBool(const char *text, bool def);
quint32 ReadColorBits(const char *text, quint32 def);
double ReadDouble(const char *text, double def);
double ReadDouble(const QString &text, double def);
qint32 ReadInt(const char *text, qint32 def);
qint32 ReadIntLenient(const char *text, qint32 def);

/** Decimal text of an integer. */
std::string IntText(qint64 value);
/** The invariant text of a number, as FloatToStrInv writes it. */
std::string FloatText(long double value);

/** The URL-encoded form of UTF-8 text, as URLEncodeSafe gives it. */
std::string UrlEncode(const char *text);
/** True when URL encoding leaves the text as it is. */
bool UrlEncodeKeeps(const char *text);

/** Colour written "as an integer": the 32 bits as a signed decimal. */
QString IntColorStr(quint32 argb);
/** Colour written "as a colour": the 32 bits as an unsigned decimal. */
QString ColorStr(quint32 argb);

/** Lines of a text: every line feed ends an item, carriage returns are
 *  dropped, a last line without a line feed counts when it is not empty. */
QStringList SplitLines(const QString &text);

/** A control element's kind: its "controlTypeID". */
inline const char *TypeOf(pugi::xml_node control)
{
    return control.attribute("controlTypeID").value();
}

} // namespace zvupg
