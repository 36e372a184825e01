#include "UZorvStoredElement.h"

#include "UZorvComBase.h"
#include "UZorvGroup.h"

#include <foundation/UXmlNodeHelper.h>

#include <QHash>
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
/** The slot of the top group (the page's root) holding the records of its
 *  components by ID: a component undo or redo builds again from its whole write
 *  finds its record there, so a page undone back to as stored is written so. */
constexpr int kStoredElementsByIdKey = 0x5A57;

TZorvComponent *TopOf(const TZorvComponent *ACom)
{
    TZorvComponent *top = const_cast<TZorvComponent *>(ACom);
    while (TZorvGroupBase *g = top->ParentGroup())
        top = g;
    return top;
}

/** What the component wrote when noted (as read, and with its first link's and
 *  entry's area fitted as its first drawing fits them), and the element, each as
 *  one line of XML. */
struct TRecord
{
    QByteArray Written, WrittenFitted, Stored;
};

/** The areas a drawing fits, as they are: put back by the destructor, so that
 *  noting a component leaves it as read. */
class TFittedAreas
{
public:
    explicit TFittedAreas(const QList<TZorvComponent *> &AComs)
    {
        for (TZorvComponent *c : AComs) {
            TKept k{c, {}, {}};
            if (c->Links().Count() > 0)
                k.Link = c->Links().Items(0)->Area().Coords;
            if (c->InteractiveEntries().Count() > 0)
                k.Entry = c->InteractiveEntries().Items(0)->Area().Coords;
            FKept << k;
        }
    }
    ~TFittedAreas()
    {
        for (const TKept &k : std::as_const(FKept)) {
            if (k.Com->Links().Count() > 0)
                k.Com->Links().Items(0)->Area().Coords = k.Link;
            if (k.Com->InteractiveEntries().Count() > 0)
                k.Com->InteractiveEntries().Items(0)->Area().Coords = k.Entry;
        }
    }

private:
    struct TKept
    {
        TZorvComponent *Com;
        QRectF Link, Entry;
    };
    QList<TKept> FKept;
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

/** The masters the element and the elements inside it name, in order. */
void CollectMasterIDs(pugi::xml_node AElement, QByteArrayList &AIDs)
{
    if (pugi::xml_attribute a = AElement.attribute("masterID"))
        AIDs << QByteArray(a.value());
    for (pugi::xml_node c = AElement.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element)
            CollectMasterIDs(c, AIDs);
}

QByteArrayList MasterIDs(pugi::xml_node AElement)
{
    QByteArrayList ids;
    CollectMasterIDs(AElement, ids);
    return ids;
}

} // namespace

Q_DECLARE_METATYPE(TRecord)

namespace {
using TRecordsById = QHash<QString, TRecord>;
}
Q_DECLARE_METATYPE(TRecordsById)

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

namespace {
thread_local int t_pageWrites = 0;
} // namespace

TPageWrite::TPageWrite() { ++t_pageWrites; }
TPageWrite::~TPageWrite() { --t_pageWrites; }

void Note(TZorvComponent *ACom, pugi::xml_node AStored)
{
    ACom->setData(kStoredElementKey, QVariant());
    // Written as a page writes it: a group's children noted before it go back as stored.
    const TPageWrite asPage;
    pugi::xml_document written;
    pugi::xml_node node = written.append_child(AStored.name());
    ACom->SaveToXmlNode(node);
    // Its first drawing fits the first link's and entry's area to it: what it
    // writes then is noted too, and the component is left as read.
    QList<TZorvComponent *> fitted{ACom};
    if (auto *group = qobject_cast<TZorvGroup *>(ACom))
        group->GetAllChildComs(fitted);
    pugi::xml_document drawn;
    pugi::xml_node drawnNode = drawn.append_child(AStored.name());
    {
        const TFittedAreas keep(fitted);
        for (TZorvComponent *c : std::as_const(fitted))
            if (c->ParentGroup())
                c->UpdateDefaultLinkArea();
        ACom->SaveToXmlNode(drawnNode);
    }
    if (XmlSameNodes(node, AStored) && XmlSameNodes(drawnNode, AStored))
        return;
    // A master the element names was lost and made again by the read: the element
    // is mended, a real change, and is written as the component has it.
    if (MasterIDs(node) != MasterIDs(AStored))
        return;
    const TRecord record{WithoutPlace(node), WithoutPlace(drawnNode), XmlNodeToBytes(AStored)};
    ACom->setData(kStoredElementKey, QVariant::fromValue(record));
    if (TZorvComponent *top = TopOf(ACom); top != ACom && !ACom->ID().isEmpty()) {
        TRecordsById byId = top->data(kStoredElementsByIdKey).value<TRecordsById>();
        byId.insert(ACom->ID(), record);
        top->setData(kStoredElementsByIdKey, QVariant::fromValue(byId));
    }
}

void PutBack(const TZorvComponent *ACom, pugi::xml_node AWritten)
{
    if (t_pageWrites == 0)
        return;
    const QVariant v = ACom->data(kStoredElementKey);
    TRecord record;
    if (v.isValid())
        record = v.value<TRecord>();
    else if (TZorvComponent *top = TopOf(ACom); top != ACom)
        record = top->data(kStoredElementsByIdKey).value<TRecordsById>().value(ACom->ID());
    if (record.Stored.isEmpty())
        return;
    const QByteArray now = WithoutPlace(AWritten);
    if (now != record.Written && now != record.WrittenFitted)
        return;
    pugi::xml_document stored;
    if (!stored.load_buffer(record.Stored.constData(), size_t(record.Stored.size()), pugi::parse_full))
        return;
    // Written as stored already, in the program's own form (an empty text kept).
    if (XmlSameNodes(AWritten, stored.document_element()))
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
