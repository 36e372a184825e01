#include "UZorvStoredElement.h"

#include "UZorvComBase.h"
#include "UZorvGroup.h"
#include "UZorvMaster.h"

#include <foundation/UXmlNodeHelper.h>

#include <QHash>
#include <QScopeGuard>
#include <QVariant>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

pugi::xml_node NextKept(pugi::xml_node N)
{
    while (N && N.type() == pugi::node_pcdata && !*N.value())
        N = N.next_sibling();
    return N;
}

/** The graphics item data slot the record takes; nothing else of the program uses one. */
constexpr int kStoredElementKey = 0x5A56;
/** The slot of the top group (the page's root) holding the records of its pages'
 *  components by page and ID: a component undo or redo builds again from its
 *  whole write finds its record there, so a page undone back to as stored is
 *  written so, also across a read of the page in between (a preview, a visit to
 *  another page). */
constexpr int kStoredElementsByIdKey = 0x5A57;
/** The slot of the top group naming the page it shows (see `SetPage`). */
constexpr int kPageKey = 0x5A59;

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
    QByteArray Written, WrittenFitted;
    /** The element as read, node for node (a parse of its text would lose an
     *  empty text it holds). None: the component writes its element as stored. */
    std::shared_ptr<const pugi::xml_document> Stored;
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

/** The size the element stores, where it stores one, is the written one. */
bool SameStoredSize(pugi::xml_node AWritten, pugi::xml_node AStored)
{
    for (const char *side : {"w", "h"})
        if (pugi::xml_attribute a = AStored.attribute(side);
            a && std::strcmp(a.value(), AWritten.attribute(side).value()) != 0)
            return false;
    return true;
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
/** Per page, per component ID, the records of its reads, the latest first. */
using TRecordsById = QHash<QString, QList<TRecord>>;
using TRecordsByPage = QHash<QString, TRecordsById>;

QString PageOf(const TZorvComponent *ATop) { return ATop->data(kPageKey).toString(); }

/** The records an earlier read left for a component that wrote @p AWritten or
 *  @p AWrittenFitted: the latest read of the page tells how that write is stored. */
void ForgetOlder(QList<TRecord> &ARecords, const QByteArray &AWritten, const QByteArray &AWrittenFitted)
{
    ARecords.removeIf([&](const TRecord &r) {
        return r.Written == AWritten || r.Written == AWrittenFitted || r.WrittenFitted == AWritten ||
               r.WrittenFitted == AWrittenFitted;
    });
}

/** Notes the latest read of the component of @p AID on its page: @p ARecord, or
 *  (no Stored) that it writes its element as stored. */
void NoteOnPage(TZorvComponent *ATop, const QString &AID, const TRecord &ARecord)
{
    const QString page = PageOf(ATop);
    if (page.isEmpty() || AID.isEmpty())
        return;
    const QVariant held = ATop->data(kStoredElementsByIdKey);
    if (!held.isValid() && !ARecord.Stored)
        return;
    TRecordsByPage byPage = held.value<TRecordsByPage>();
    auto pageIt = byPage.find(page);
    if (pageIt == byPage.end() && !ARecord.Stored)
        return;
    if (pageIt == byPage.end())
        pageIt = byPage.insert(page, {});
    auto it = pageIt->find(AID);
    if (it == pageIt->end() && !ARecord.Stored)
        return;
    if (it == pageIt->end())
        it = pageIt->insert(AID, {});
    ForgetOlder(*it, ARecord.Written, ARecord.WrittenFitted);
    if (ARecord.Stored)
        it->prepend(ARecord);
    if (it->isEmpty())
        pageIt->erase(it);
    ATop->setData(kStoredElementsByIdKey, QVariant::fromValue(byPage));
}
} // namespace
Q_DECLARE_METATYPE(TRecordsById)
Q_DECLARE_METATYPE(TRecordsByPage)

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
/** While a component is noted, only the records of the components just read
 *  count: what an earlier read left must not stand in for what it writes now. */
thread_local int t_noting = 0;
} // namespace

TPageWrite::TPageWrite() { ++t_pageWrites; }
TPageWrite::~TPageWrite() { --t_pageWrites; }

void Note(TZorvComponent *ACom, pugi::xml_node AStored)
{
    ACom->setData(kStoredElementKey, QVariant());
    // Written as a page writes it: a group's children noted before it go back as stored.
    const TPageWrite asPage;
    ++t_noting;
    const auto noted = qScopeGuard([] { --t_noting; });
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
    TZorvComponent *top = TopOf(ACom);
    TRecord record{WithoutPlace(node), WithoutPlace(drawnNode), {}};
    // A master the element names was lost and made again by the read, or an
    // instance sized by a master page changed since the page was written: the
    // element is mended, a real change, and is written as the component has it.
    if ((XmlSameNodes(node, AStored) && XmlSameNodes(drawnNode, AStored)) || MasterIDs(node) != MasterIDs(AStored) ||
        (qobject_cast<const TZorvMaster *>(ACom) && !SameStoredSize(node, AStored))) {
        if (top != ACom)
            NoteOnPage(top, ACom->ID(), record);
        return;
    }
    auto stored = std::make_shared<pugi::xml_document>();
    stored->append_copy(AStored);
    record.Stored = std::move(stored);
    ACom->setData(kStoredElementKey, QVariant::fromValue(record));
    if (top != ACom)
        NoteOnPage(top, ACom->ID(), record);
}

void SetPage(TZorvComponent *ATop, const QString &APageKey)
{
    // Another project: the records of the last one's pages go.
    const QString was = PageOf(ATop);
    if (was.section(QLatin1Char('/'), 0, 0) != APageKey.section(QLatin1Char('/'), 0, 0))
        ATop->setData(kStoredElementsByIdKey, QVariant());
    ATop->setData(kPageKey, APageKey);
}

void PutBack(const TZorvComponent *ACom, pugi::xml_node AWritten)
{
    if (t_pageWrites == 0)
        return;
    // A master instance's components are its master page's, read from there
    // whole: the instance's own element holds them as its page stored them.
    for (TZorvGroupBase *g = ACom->ParentGroup(); g; g = g->ParentGroup())
        if (qobject_cast<const TZorvMaster *>(g))
            return;
    // Its own record, then those its page's reads left for its ID, the latest first.
    QList<TRecord> records;
    if (const QVariant v = ACom->data(kStoredElementKey); v.isValid())
        records << v.value<TRecord>();
    if (TZorvComponent *top = TopOf(ACom); top != ACom && t_noting == 0)
        records << top->data(kStoredElementsByIdKey).value<TRecordsByPage>().value(PageOf(top)).value(ACom->ID());
    if (records.isEmpty())
        return;
    const QByteArray now = WithoutPlace(AWritten);
    const auto match = std::find_if(records.cbegin(), records.cend(), [&](const TRecord &r) {
        return r.Stored && (now == r.Written || now == r.WrittenFitted);
    });
    if (match == records.cend())
        return;
    const TRecord &record = *match;
    const pugi::xml_node stored = record.Stored->document_element();
    // Written as stored already, in the program's own form (an empty text kept).
    if (XmlSameNodes(AWritten, stored))
        return;
    const QByteArray place(AWritten.attribute("zOrder").value());
    XmlCopyNode(AWritten, stored);
    // Its place is the one it has now.
    if (pugi::xml_attribute z = AWritten.attribute("zOrder"); z && place != z.value())
        z.set_value(place.constData());
    else if (!z && !place.isEmpty())
        AWritten.append_attribute("zOrder").set_value(place.constData());
}

} // namespace ZvStoredElement
