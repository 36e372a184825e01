#pragma once

#include <QByteArray>
#include <QVarLengthArray>
#include <QString>
#include <QtGlobal>

#include <pugixml.hpp>

#include <cstring>
#include <initializer_list>
#include <vector>

/**
 * Typed values on pugixml element nodes, and the one place where pugixml's
 * UTF-8 strings meet QString. Every file the program writes through these
 * helpers shares one encoding:
 *   Boolean  "True"/"False"; read leniently (any case, or a number, 0 false)
 *   Integer  decimal, strict on read ("12abc" gives the default)
 *   Single   invariant, 15 significant digits of the widened value
 *   String   unchanged (pugixml escapes it)
 * Getters never raise: a missing or unreadable value gives the caller's default.
 * Names are UTF-8 (`const char *`, the fast path) or QString.
 */

// ---- pugixml <-> QString --------------------------------------------------
inline QString XmlStr(const pugi::char_t *s) { return QString::fromUtf8(s); }
inline QByteArray XmlUtf8(const QString &s) { return s.toUtf8(); }
inline QString XmlNodeName(pugi::xml_node node) { return QString::fromUtf8(node.name()); }
/** Text of the node's first text (or CDATA) child. */
inline QString XmlNodeText(pugi::xml_node node) { return QString::fromUtf8(node.text().get()); }
void XmlSetNodeText(pugi::xml_node node, const QString &text);

/** Parses a whole document from bytes (encoding from the declaration or BOM,
 *  UTF-8 otherwise). On failure returns false and, when asked, a message with
 *  the byte offset of the error. */
bool XmlLoadFromBytes(pugi::xml_document &doc, const QByteArray &data, QString *error = nullptr,
                      unsigned options = pugi::parse_default);
/** The same, parsing data in place: it must outlive doc and stay unchanged. */
bool XmlLoadInPlace(pugi::xml_document &doc, QByteArray &data, QString *error = nullptr,
                    unsigned options = pugi::parse_default);
/** The deepest level the program's XML writers indent. A tree nesting deeper is written
 *  unindented: indented, every line costs its depth in blanks, so a damaged or crafted file
 *  nested thousands deep would be written back at the square of its size (real pages,
 *  projects and libraries stay far shallower). */
constexpr int XmlIndentMaxDepth = 64;
/** True when no node lies more than ALevels below ANode; walked without recursion. */
bool XmlNestsWithin(pugi::xml_node ANode, int ALevels);
/** True when ANode's tree nests within XmlIndentMaxDepth and indenting it adds at most
 *  twice the bytes its unindented text holds: a file of many short elements far down
 *  (thousands of leaves at the deepest level still indented) would be written back thirty
 *  times larger. */
bool XmlIndentIsBounded(pugi::xml_node ANode);
/** pugixml's format for writing ANode and what lies below it, with AOther added:
 *  indented when XmlIndentIsBounded, unindented otherwise, so what is written stays within
 *  about three times its unindented size. Every writer of XML that may hold what came from
 *  outside formats through this. */
unsigned XmlIndentFormat(pugi::xml_node ANode, unsigned AOther = 0);

/** The document as UTF-8 text; indented with a tab per level (within XmlIndentMaxDepth)
 *  unless raw. */
QByteArray XmlSaveToBytes(const pugi::xml_document &doc, bool indent = true, bool withDeclaration = true);
/** One node (and its subtree) as UTF-8 text without a declaration; indented as above. */
QByteArray XmlNodeToBytes(pugi::xml_node node, bool indent = false);
/** The node as one line of XML text. */
inline QString XmlNodeStr(pugi::xml_node node) { return QString::fromUtf8(XmlNodeToBytes(node)); }

// ---- node and child operations ---------------------------------------------
/** The node after ANode in document order within ARoot's subtree, ARoot itself left out; null
 *  past its end. With AIntoChildren false, what ANode holds is passed over. A walk over a tree
 *  that came from outside goes this way, not by recursion: such a tree may nest as deep as
 *  it is long. */
inline pugi::xml_node XmlNextInTree(pugi::xml_node ANode, pugi::xml_node ARoot, bool AIntoChildren = true)
{
    if (AIntoChildren)
        if (const pugi::xml_node child = ANode.first_child())
            return child;
    while (ANode != ARoot && !ANode.next_sibling())
        ANode = ANode.parent();
    return ANode == ARoot ? pugi::xml_node() : ANode.next_sibling();
}

/** Every element named `name` below `node` (not `node` itself), in document
 *  order. Collected before returning, so callers may change the tree while
 *  they go through the list; the walk is iterative, so deep trees are safe. */
std::vector<pugi::xml_node> XmlFindDescendants(pugi::xml_node node, const char *name);

/** False only when XML text surely holds no element of that name: the text is
 *  ASCII-compatible (no UTF-16/32 byte-order mark or zero byte in its first
 *  four bytes) and "<name" occurs nowhere in it. True may be a false alarm
 *  (a longer name, a comment). Run it before an in-place parse, which writes
 *  over the text. Far cheaper than parsing or walking the tree. */
bool XmlTextMayHoldElement(const char *data, size_t size, const char *name);

/** Deletes all attributes and all children of the node (as XmlRemoveChildren does). */
void XmlClearNode(pugi::xml_node Node);
/** Removes the node from its parent with all it holds, freeing the deepest nodes first:
 *  pugixml's remove_child frees what a node holds with one nested call per level, which a
 *  tree nested hundreds of thousands deep (a hostile file) turns into a stack overflow.
 *  Use it, never remove_child or remove_children, for a node whose content came from outside. */
void XmlRemoveNode(pugi::xml_node Node);
/** Removes every child of the node the same way; its attributes stay. */
void XmlRemoveChildren(pugi::xml_node Node);
/** Target becomes a copy of Source: the source's attributes in order, then deep
 *  copies of its children. Copying a node onto itself changes nothing; Target
 *  may lie inside Source. */
void XmlCopyNode(pugi::xml_node Target, pugi::xml_node Source);
/** First child element with exactly that name (case-sensitive), or an empty node. */
pugi::xml_node XmlFindChild(pugi::xml_node Node, const char *Name);
pugi::xml_node XmlFindChild(pugi::xml_node Node, const QString &Name);
bool XmlHasChild(pugi::xml_node Node, const char *Name);
bool XmlHasChild(pugi::xml_node Node, const QString &Name);

// ---- values already found ------------------------------------------------------
/** Readings of an attribute (or a child element's text) found by the caller,
 *  e.g. in one pass over an element: the same results as the getters by name
 *  below, and an empty attribute/node reads as a missing one. Numbers and
 *  Booleans are read from pugixml's text without a QString. */
float XmlUtf8ToSingle(const char *Text, float Default);
/** QString::fromUtf8(Text) == S, without building a QString for ASCII text. */
bool XmlUtf8Equals(const char *Text, const QString &S);
bool XmlAttrBool(pugi::xml_attribute Attr, bool Default);
qint32 XmlAttrInt(pugi::xml_attribute Attr, qint32 Default);
qint64 XmlAttrInt64(pugi::xml_attribute Attr, qint64 Default);
float XmlAttrFloat(pugi::xml_attribute Attr, float Default);
QString XmlAttrStr(pugi::xml_attribute Attr, const QString &Default = QString());
bool XmlTextBool(pugi::xml_node Child, bool Default);
qint32 XmlTextInt(pugi::xml_node Child, qint32 Default);
qint64 XmlTextInt64(pugi::xml_node Child, qint64 Default);
float XmlTextFloat(pugi::xml_node Child, float Default);
QString XmlTextStr(pugi::xml_node Child, const QString &Default = QString());

// ---- several names in one pass -------------------------------------------------
/** A fixed list of names (at most 32, none empty) found by their first byte:
 *  telling which of them a name is costs one comparison for most names. */
class TXmlNameSet
{
public:
    TXmlNameSet(std::initializer_list<const char *> Names);
    TXmlNameSet() : TXmlNameSet(std::initializer_list<const char *>{}) {}
    /** At most kMax names; false (the set left as it was) when ANames hold more. */
    bool Assign(const QVarLengthArray<const char *, 64> &ANames);
    static constexpr int kMax = 64;
    int Size() const { return FSize; }
    const char *Name(int AIndex) const { return FNames[AIndex]; }
    /** Index of Name in the list, -1 when it is none of them. */
    int IndexOf(const char *Name) const
    {
        const unsigned char c0 = static_cast<unsigned char>(Name[0]);
        const unsigned char c1 = c0 ? static_cast<unsigned char>(Name[1]) : 0;
        for (int i = FHead[Bucket(c0, c1)]; i >= 0; i = FNext[i]) {
            const char *n = FNames[i];
            if (static_cast<unsigned char>(n[0]) != c0 || static_cast<unsigned char>(n[1]) != c1)
                continue;
            if (c1 == 0)
                return i;
            // Names are short and mostly differ early: a plain loop beats a call.
            const char *a = Name + 2, *b = n + 2;
            while (*a == *b && *a)
                ++a, ++b;
            if (*a == *b)
                return i;
        }
        return -1;
    }

private:
    // Chained by their first two bytes: names of one element often share the
    // first ("controlID", "controlTypeID", "caption", "canMove").
    static unsigned Bucket(unsigned char A0, unsigned char A1) { return (A0 * 31u + A1) & 255u; }
    void Add(const char *AName, qint8 **ATail);
    const char *FNames[kMax] = {};
    qint8 FNext[kMax] = {};
    qint8 FHead[256];
    int FSize = 0;
};

/** Out[i] (Names.Size() slots, empty on entry) becomes the first attribute
 *  named Names[i], as Node.attribute would find it; one pass over the element. */
void XmlCollectAttrs(pugi::xml_node Node, const TXmlNameSet &Names, pugi::xml_attribute *Out);
/** Out[i] (empty on entry) becomes the first child element named Names[i], as
 *  XmlFindChild would find it; one pass over the children. True when a child
 *  that is no element (a processing instruction) bears one of the names:
 *  pugixml's child(name) would give that one, so callers using child()
 *  semantics must look again. */
bool XmlCollectChildren(pugi::xml_node Node, const TXmlNameSet &Names, pugi::xml_node *Out);

// ---- attributes --------------------------------------------------------------
bool XmlGetAttrBool(pugi::xml_node Node, const char *Name, bool Default);
qint32 XmlGetAttrInt(pugi::xml_node Node, const char *Name, qint32 Default);
qint64 XmlGetAttrInt64(pugi::xml_node Node, const char *Name, qint64 Default);
float XmlGetAttrFloat(pugi::xml_node Node, const char *Name, float Default);
/** The value whenever the attribute exists, even empty; Default only when missing. */
QString XmlGetAttrStr(pugi::xml_node Node, const char *Name, const QString &Default = QString());

bool XmlGetAttrBool(pugi::xml_node Node, const QString &Name, bool Default);
qint32 XmlGetAttrInt(pugi::xml_node Node, const QString &Name, qint32 Default);
qint64 XmlGetAttrInt64(pugi::xml_node Node, const QString &Name, qint64 Default);
float XmlGetAttrFloat(pugi::xml_node Node, const QString &Name, float Default);
QString XmlGetAttrStr(pugi::xml_node Node, const QString &Name, const QString &Default = QString());

void XmlSetAttrBool(pugi::xml_node Node, const char *Name, bool Value);
void XmlSetAttrInt(pugi::xml_node Node, const char *Name, qint32 Value);
void XmlSetAttrInt64(pugi::xml_node Node, const char *Name, qint64 Value);
void XmlSetAttrFloat(pugi::xml_node Node, const char *Name, float Value);
void XmlSetAttrStr(pugi::xml_node Node, const char *Name, const QString &Value);

void XmlSetAttrBool(pugi::xml_node Node, const QString &Name, bool Value);
void XmlSetAttrInt(pugi::xml_node Node, const QString &Name, qint32 Value);
void XmlSetAttrInt64(pugi::xml_node Node, const QString &Name, qint64 Value);
void XmlSetAttrFloat(pugi::xml_node Node, const QString &Name, float Value);
void XmlSetAttrStr(pugi::xml_node Node, const QString &Name, const QString &Value);

// ---- child texts ---------------------------------------------------------------
bool XmlGetChildBool(pugi::xml_node Node, const char *ChildName, bool Default);
qint32 XmlGetChildInt(pugi::xml_node Node, const char *ChildName, qint32 Default);
qint64 XmlGetChildInt64(pugi::xml_node Node, const char *ChildName, qint64 Default);
float XmlGetChildFloat(pugi::xml_node Node, const char *ChildName, float Default);
/** Default only when there is no such child; an empty child gives "". */
QString XmlGetChildStr(pugi::xml_node Node, const char *ChildName, const QString &Default = QString());

bool XmlGetChildBool(pugi::xml_node Node, const QString &ChildName, bool Default);
qint32 XmlGetChildInt(pugi::xml_node Node, const QString &ChildName, qint32 Default);
qint64 XmlGetChildInt64(pugi::xml_node Node, const QString &ChildName, qint64 Default);
float XmlGetChildFloat(pugi::xml_node Node, const QString &ChildName, float Default);
QString XmlGetChildStr(pugi::xml_node Node, const QString &ChildName, const QString &Default = QString());

/** Setters change the first child of that name, adding it at the end when
 *  there is none, and replace its text. */
void XmlSetChildBool(pugi::xml_node Node, const char *ChildName, bool Value);
void XmlSetChildInt(pugi::xml_node Node, const char *ChildName, qint32 Value);
void XmlSetChildInt64(pugi::xml_node Node, const char *ChildName, qint64 Value);
void XmlSetChildFloat(pugi::xml_node Node, const char *ChildName, float Value);
void XmlSetChildStr(pugi::xml_node Node, const char *ChildName, const QString &Value);

void XmlSetChildBool(pugi::xml_node Node, const QString &ChildName, bool Value);
void XmlSetChildInt(pugi::xml_node Node, const QString &ChildName, qint32 Value);
void XmlSetChildInt64(pugi::xml_node Node, const QString &ChildName, qint64 Value);
void XmlSetChildFloat(pugi::xml_node Node, const QString &ChildName, float Value);
void XmlSetChildStr(pugi::xml_node Node, const QString &ChildName, const QString &Value);
