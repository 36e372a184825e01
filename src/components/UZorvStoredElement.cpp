#include "UZorvStoredElement.h"

#include "UZorvComBase.h"
#include "UZorvGroup.h"

#include <foundation/UXmlNodeHelper.h>

#include <QVariant>

#include <cstring>

namespace {

pugi::xml_node NextKept(pugi::xml_node N)
{
    while (N && N.type() == pugi::node_pcdata && !*N.value())
        N = N.next_sibling();
    return N;
}

/** The graphics item data slot the record takes; nothing else of the program uses one. */
constexpr int kStoredElementKey = 0x5A56;

/** What the component wrote when noted, and the element, each as one line of XML. */
struct TRecord
{
    QByteArray Written, Stored;
};

/** The element as one line without its own "zOrder": its place among its
 *  siblings, which moves when another component is added, removed or
 *  brought to the front, and is written anew then. */
QByteArray WithoutPlace(pugi::xml_node AElement)
{
    QByteArray bytes = XmlNodeToBytes(AElement);
    const qsizetype tagEnd = bytes.indexOf('>'); // attribute values write '>' as "&gt;"
    const qsizetype at = bytes.indexOf(" zOrder=\"");
    if (at < 0 || (tagEnd >= 0 && at > tagEnd))
        return bytes;
    const qsizetype close = bytes.indexOf('"', at + 9);
    return close < 0 ? bytes : bytes.remove(at, close + 1 - at);
}

} // namespace

Q_DECLARE_METATYPE(TRecord)

bool XmlSameNodes(pugi::xml_node A, pugi::xml_node B)
{
    if (A.type() != B.type() || std::strcmp(A.name(), B.name()) != 0 || std::strcmp(A.value(), B.value()) != 0)
        return false;
    pugi::xml_attribute a = A.first_attribute(), b = B.first_attribute();
    for (; a && b; a = a.next_attribute(), b = b.next_attribute())
        if (std::strcmp(a.name(), b.name()) != 0 || std::strcmp(a.value(), b.value()) != 0)
            return false;
    if (a || b)
        return false;
    pugi::xml_node x = NextKept(A.first_child()), y = NextKept(B.first_child());
    for (; x && y; x = NextKept(x.next_sibling()), y = NextKept(y.next_sibling()))
        if (!XmlSameNodes(x, y))
            return false;
    return !x && !y;
}

namespace ZvStoredElement {

void Note(TZorvComponent *ACom, pugi::xml_node AStored)
{
    ACom->setData(kStoredElementKey, QVariant());
    // Its first drawing fits the first link's and entry's area to it: fitted
    // here, so that drawing the page changes nothing its write holds.
    QList<TZorvComponent *> fitted{ACom};
    if (auto *group = qobject_cast<TZorvGroup *>(ACom))
        group->GetAllChildComs(fitted);
    for (TZorvComponent *c : std::as_const(fitted))
        if (c->ParentGroup())
            c->UpdateDefaultLinkArea();
    pugi::xml_document written;
    pugi::xml_node node = written.append_child(AStored.name());
    ACom->SaveToXmlNode(node);
    if (XmlSameNodes(node, AStored))
        return;
    ACom->setData(kStoredElementKey, QVariant::fromValue(TRecord{WithoutPlace(node), XmlNodeToBytes(AStored)}));
}

void PutBack(const TZorvComponent *ACom, pugi::xml_node AWritten)
{
    const QVariant v = ACom->data(kStoredElementKey);
    if (!v.isValid())
        return;
    const TRecord record = v.value<TRecord>();
    if (WithoutPlace(AWritten) != record.Written)
        return;
    pugi::xml_document stored;
    if (!stored.load_buffer(record.Stored.constData(), size_t(record.Stored.size()), pugi::parse_full))
        return;
    const QByteArray place(AWritten.attribute("zOrder").value());
    XmlCopyNode(AWritten, stored.document_element());
    // Its place is the one it has now.
    if (pugi::xml_attribute z = AWritten.attribute("zOrder"); z && place != z.value())
        z.set_value(place.constData());
    else if (!z && !place.isEmpty())
        AWritten.append_attribute("zOrder").set_value(place.constData());
}

} // namespace ZvStoredElement
