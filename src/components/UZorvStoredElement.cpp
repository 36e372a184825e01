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

/** What the component wrote when noted, as `Comparable` gives it, and the element. */
struct TRecord
{
    QByteArray Written;
    /** The element as read, node for node (a parse of its text would lose an
     *  empty text it holds). None: the component writes its element as stored. */
    std::shared_ptr<const pugi::xml_document> Stored;
};

/** The element as one line without what the component does not choose by
 *  itself: its own "zOrder" (its place among its siblings, which moves when
 *  another component is added, removed or brought to the front, and is written
 *  anew then) and the bounds of its first link's and first entry's area, which
 *  every drawing fits to the component's box (the box itself is in the element). */
QByteArray Comparable(pugi::xml_node AElement)
{
    pugi::xml_document copy;
    pugi::xml_node element = copy.append_copy(AElement);
    element.remove_attribute("zOrder");
    // The components inside it too: a master instance's are drawn and fitted as well.
    QList<pugi::xml_node> pending{element};
    while (!pending.isEmpty()) {
        const pugi::xml_node control = pending.takeLast();
        const pugi::xml_node props = control.child("controlProperties");
        for (const char *list : {"links", "interactiveData"}) {
            pugi::xml_node first = props.child(list).first_child();
            while (first && first.type() != pugi::node_element)
                first = first.next_sibling();
            if (pugi::xml_node area = first.child("area"))
                area.remove_attribute("coords");
        }
        for (pugi::xml_node c : props.child("groupChildrenDescriptors").children("control"))
            pending << c;
    }
    return XmlNodeToBytes(element);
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

/** The IDs of the element and of the components a group of it holds, in order; a
 *  master instance's components are its master page's and are left out. */
void CollectControlIDs(pugi::xml_node AElement, QByteArrayList &AIDs)
{
    AIDs << QByteArray(AElement.attribute("controlID").value());
    if (AElement.attribute("masterID"))
        return;
    for (pugi::xml_node c : AElement.child("controlProperties").child("groupChildrenDescriptors").children("control"))
        CollectControlIDs(c, AIDs);
}

QByteArrayList ControlIDs(pugi::xml_node AElement)
{
    QByteArrayList ids;
    CollectControlIDs(AElement, ids);
    return ids;
}

} // namespace

Q_DECLARE_METATYPE(TRecord)

namespace {
/** Per page, per component ID, the records of its reads, the latest first. */
using TRecordsById = QHash<QString, QList<TRecord>>;
using TRecordsByPage = QHash<QString, TRecordsById>;
} // namespace
Q_DECLARE_METATYPE(std::shared_ptr<TRecordsByPage>)

namespace {

QString PageOf(const TZorvComponent *ATop) { return ATop->data(kPageKey).toString(); }

/** The records an earlier read left for a component that wrote @p AWritten:
 *  the latest read of the page tells how that write is stored. */
void ForgetOlder(QList<TRecord> &ARecords, const QByteArray &AWritten)
{
    ARecords.removeIf([&](const TRecord &r) { return r.Written == AWritten; });
}

/** The records the top group holds, made when @p AMake: one object changed in
 *  place, as every component of a page read notes into it. */
TRecordsByPage *RecordsOf(const TZorvComponent *ATop, bool AMake)
{
    const QVariant held = ATop->data(kStoredElementsByIdKey);
    if (held.isValid())
        return held.value<std::shared_ptr<TRecordsByPage>>().get();
    if (!AMake)
        return nullptr;
    auto made = std::make_shared<TRecordsByPage>();
    const_cast<TZorvComponent *>(ATop)->setData(kStoredElementsByIdKey, QVariant::fromValue(made));
    return made.get();
}

/** Notes the latest read of the component of @p AID on its page: @p ARecord, or
 *  (no Stored) that it writes its element as stored. */
void NoteOnPage(TZorvComponent *ATop, const QString &AID, const TRecord &ARecord)
{
    const QString page = PageOf(ATop);
    if (page.isEmpty() || AID.isEmpty())
        return;
    TRecordsByPage *byPage = RecordsOf(ATop, bool(ARecord.Stored));
    if (!byPage)
        return;
    auto pageIt = byPage->find(page);
    if (pageIt == byPage->end() && !ARecord.Stored)
        return;
    if (pageIt == byPage->end())
        pageIt = byPage->insert(page, {});
    auto it = pageIt->find(AID);
    if (it == pageIt->end() && !ARecord.Stored)
        return;
    if (it == pageIt->end())
        it = pageIt->insert(AID, {});
    ForgetOlder(*it, ARecord.Written);
    if (ARecord.Stored)
        it->prepend(ARecord);
    if (it->isEmpty())
        pageIt->erase(it);
}
} // namespace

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
    TZorvComponent *top = TopOf(ACom);
    TRecord record{Comparable(node), {}};
    // A drawing fits the first link's and entry's area to the component, whatever
    // the element holds: one that has them keeps its record however it reads.
    const bool fitted = ACom->Links().Count() > 0 || ACom->InteractiveEntries().Count() > 0;
    // A master the element names was lost and made again by the read, or an
    // instance sized by a master page changed since the page was written: the
    // element is mended, a real change, and is written as the component has it.
    // So is an ID the read gave anew (none stored, or one its siblings held already):
    // the page must name its components as the program does.
    if ((XmlSameNodes(node, AStored) && !fitted) || MasterIDs(node) != MasterIDs(AStored) ||
        ControlIDs(node) != ControlIDs(AStored) ||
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
        if (const TRecordsByPage *byPage = RecordsOf(top, false))
            records << byPage->value(PageOf(top)).value(ACom->ID());
    if (records.isEmpty())
        return;
    const QByteArray now = Comparable(AWritten);
    const auto match = std::find_if(records.cbegin(), records.cend(),
                                    [&](const TRecord &r) { return r.Stored && now == r.Written; });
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
