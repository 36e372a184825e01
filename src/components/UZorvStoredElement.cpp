#include "UZorvStoredElement.h"

#include "UZorvComBase.h"
#include "UZorvGroup.h"
#include "UZorvMaster.h"

#include <foundation/UXmlNodeHelper.h>

#include <QHash>
#include <QScopeGuard>
#include <QVarLengthArray>
#include <QVariant>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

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

/** A node of a document kept per thread for the writes and elements looked at
 *  while noting and writing back: a document per component took a memory page
 *  of its own each time, and a page's read spent more on that memory than on
 *  its components. Removed again when it goes; uses nest (a group's write puts
 *  back its children's elements). */
class TScratchNode
{
public:
    TScratchNode() : FNode(Document().append_child(pugi::node_element)) {}
    ~TScratchNode() { Document().remove_child(FNode); }
    TScratchNode(const TScratchNode &) = delete;
    TScratchNode &operator=(const TScratchNode &) = delete;
    pugi::xml_node Node() const { return FNode; }

private:
    static pugi::xml_document &Document()
    {
        thread_local pugi::xml_document doc;
        return doc;
    }
    pugi::xml_node FNode;
};

/** Texts go with their length in front, so no name or value passes for a mark. */
void AppendText(std::string &AOut, const char *AText)
{
    const quint32 n = quint32(std::strlen(AText));
    AOut.append(reinterpret_cast<const char *>(&n), sizeof n);
    AOut.append(AText, n);
}

QByteArray TakeText(const char *&AAt)
{
    quint32 n;
    std::memcpy(&n, AAt, sizeof n);
    AAt += sizeof n;
    QByteArray text(AAt, qsizetype(n));
    AAt += n;
    return text;
}

constexpr char kAttributeMark = 'a';
constexpr char kChildrenMark = 'c';
constexpr char kEndMark = 'e';
static_assert(pugi::node_doctype < kAttributeMark, "node types and marks differ");

using TAreas = QVarLengthArray<pugi::xml_node, 4>;

/** Appends @p ANode (its name, value, attributes and children) as text. With
 *  @p AComparable what a comparison leaves out is left out: empty texts (a parse
 *  drops them, a write makes them), the attribute @p ASkipTop of the node itself
 *  and "coords" of @p AAreas; without it, `Decode` builds the node again exactly. */
void Encode(std::string &AOut, pugi::xml_node ANode, bool AComparable, const char *ASkipTop, const TAreas &AAreas)
{
    AOut += char(ANode.type());
    AppendText(AOut, ANode.name());
    AppendText(AOut, ANode.value());
    const bool isArea = AComparable && std::find(AAreas.begin(), AAreas.end(), ANode) != AAreas.end();
    for (pugi::xml_attribute a = ANode.first_attribute(); a; a = a.next_attribute()) {
        if ((ASkipTop && std::strcmp(a.name(), ASkipTop) == 0) || (isArea && std::strcmp(a.name(), "coords") == 0))
            continue;
        AOut += kAttributeMark;
        AppendText(AOut, a.name());
        AppendText(AOut, a.value());
    }
    AOut += kChildrenMark;
    for (pugi::xml_node c = ANode.first_child(); c; c = c.next_sibling())
        if (!AComparable || NextKept(c) == c)
            Encode(AOut, c, AComparable, nullptr, AAreas);
    AOut += kEndMark;
}

/** `Encode`'s text of @p ANode, made in one buffer kept per thread: every component
 *  of a page read is encoded, and growing a new text piece by piece took a read
 *  more time in the allocator than in the encoding. */
QByteArray Encoded(pugi::xml_node ANode, bool AComparable, const char *ASkipTop, const TAreas &AAreas)
{
    thread_local std::string buffer;
    buffer.clear();
    Encode(buffer, ANode, AComparable, ASkipTop, AAreas);
    return QByteArray(buffer.data(), qsizetype(buffer.size()));
}

/** Puts what `Encode` wrote at @p AAt into @p ANode (its name, value, attributes
 *  and children). */
void DecodeInto(const char *&AAt, pugi::xml_node ANode)
{
    ++AAt; // the node's type, which ANode has
    ANode.set_name(TakeText(AAt).constData());
    if (const QByteArray value = TakeText(AAt); !value.isEmpty())
        ANode.set_value(value.constData());
    while (*AAt == kAttributeMark) {
        ++AAt;
        const QByteArray name = TakeText(AAt);
        ANode.append_attribute(name.constData()).set_value(TakeText(AAt).constData());
    }
    ++AAt; // kChildrenMark
    while (*AAt != kEndMark)
        DecodeInto(AAt, ANode.append_child(pugi::xml_node_type(*AAt)));
    ++AAt;
}

/** The element @p AEncoded holds, built again under the scratch node @p AInto. */
pugi::xml_node Decoded(const QByteArray &AEncoded, const TScratchNode &AInto)
{
    const char *at = AEncoded.constData();
    pugi::xml_node node = AInto.Node().append_child(pugi::xml_node_type(*at));
    DecodeInto(at, node);
    return node;
}

/** The element as one text without what the component does not choose by
 *  itself: its own "zOrder" (its place among its siblings, which moves when
 *  another component is added, removed or brought to the front, and is written
 *  anew then) and the bounds of its first link's and first entry's area, which
 *  every drawing fits to the component's box (the box itself is in the element).
 *  Made from the element where it lies. */
QByteArray Comparable(pugi::xml_node AElement)
{
    // The components inside it too: a master instance's are drawn and fitted as well.
    TAreas areas;
    QVarLengthArray<pugi::xml_node, 8> pending{AElement};
    while (!pending.isEmpty()) {
        const pugi::xml_node control = pending.back();
        pending.removeLast();
        const pugi::xml_node props = control.child("controlProperties");
        for (const char *list : {"links", "interactiveData"}) {
            pugi::xml_node first = props.child(list).first_child();
            while (first && first.type() != pugi::node_element)
                first = first.next_sibling();
            if (pugi::xml_node area = first.child("area"))
                areas.append(area);
        }
        for (pugi::xml_node c : props.child("groupChildrenDescriptors").children("control"))
            pending.append(c);
    }
    return Encoded(AElement, true, "zOrder", areas);
}

/** The element as `Decoded` builds it again. */
QByteArray Exact(pugi::xml_node AElement)
{
    return Encoded(AElement, false, nullptr, {});
}

/** What the component wrote when noted, as `Comparable` gives it, and the element
 *  as read. Shared by the copies of a record (item data, the page's records). */
struct TRecordData
{
    /** The element as read, as `Exact` gives it. Empty: the component writes its
     *  element as stored. */
    QByteArray Stored;
    /** The write is the element as read: `Written` comes from `Stored` when first
     *  asked for (most components of a page the program wrote). */
    bool WroteStored = false;
    mutable QByteArray WrittenText;
    mutable bool WrittenKnown = false;

    const QByteArray &Written() const
    {
        if (!WrittenKnown) {
            const TScratchNode scratch;
            WrittenText = Comparable(Decoded(Stored, scratch));
            WrittenKnown = true;
        }
        return WrittenText;
    }
    bool HasStored() const { return !Stored.isEmpty(); }
};

using TRecord = std::shared_ptr<const TRecordData>;

/** Both records were noted from one write (as `Comparable` gives it). */
bool SameWrite(const TRecordData &A, const TRecordData &B)
{
    // Two elements read as written, alike, were written alike.
    if (A.WroteStored && B.WroteStored && A.Stored == B.Stored)
        return true;
    return A.Written() == B.Written();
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
void ForgetOlder(QList<TRecord> &ARecords, const TRecordData &AWritten)
{
    ARecords.removeIf([&](const TRecord &r) { return SameWrite(*r, AWritten); });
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

/** Earlier reads of the page left records for the component of @p AID. */
bool PageHoldsRecordsFor(const TZorvComponent *ATop, const QString &AID)
{
    const TRecordsByPage *byPage = RecordsOf(ATop, false);
    if (!byPage)
        return false;
    const auto pageIt = byPage->constFind(PageOf(ATop));
    return pageIt != byPage->cend() && pageIt->contains(AID);
}

/** Notes the latest read of the component of @p AID on its page: @p ARecord, or
 *  (no Stored) that it writes its element as stored. */
void NoteOnPage(TZorvComponent *ATop, const QString &AID, const TRecord &ARecord)
{
    const QString page = PageOf(ATop);
    if (page.isEmpty() || AID.isEmpty())
        return;
    TRecordsByPage *byPage = RecordsOf(ATop, ARecord->HasStored());
    if (!byPage)
        return;
    auto pageIt = byPage->find(page);
    if (pageIt == byPage->end() && !ARecord->HasStored())
        return;
    if (pageIt == byPage->end())
        pageIt = byPage->insert(page, {});
    auto it = pageIt->find(AID);
    if (it == pageIt->end() && !ARecord->HasStored())
        return;
    if (it == pageIt->end())
        it = pageIt->insert(AID, {});
    ForgetOlder(*it, *ARecord);
    if (ARecord->HasStored())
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
    // Setting an item's data puts the item into Qt's one store of all items'
    // data: a component without a record (most of a page) is left out of it.
    if (ACom->data(kStoredElementKey).isValid())
        ACom->setData(kStoredElementKey, QVariant());
    // Written as a page writes it: a group's children noted before it go back as stored.
    const TPageWrite asPage;
    ++t_noting;
    const auto noted = qScopeGuard([] { --t_noting; });
    const TScratchNode scratch;
    pugi::xml_node node = scratch.Node();
    node.set_name(AStored.name());
    ACom->SaveToXmlNode(node);
    TZorvComponent *top = TopOf(ACom);
    auto record = std::make_shared<TRecordData>();
    // The write is the element as read (the masters, IDs and size it names too).
    record->WroteStored = XmlSameNodes(node, AStored);
    if (!record->WroteStored) {
        record->WrittenText = Comparable(node);
        record->WrittenKnown = true;
    }
    // A drawing fits the first link's and entry's area to the component, whatever
    // the element holds: one that has them keeps its record however it reads.
    const bool fitted = ACom->Links().Count() > 0 || ACom->InteractiveEntries().Count() > 0;
    // A master the element names was lost and made again by the read, or an
    // instance sized by a master page changed since the page was written: the
    // element is mended, a real change, and is written as the component has it.
    // So is an ID the read gave anew (none stored, or one its siblings held already):
    // the page must name its components as the program does.
    const bool asWritten = record->WroteStored
                               ? !fitted
                               : MasterIDs(node) != MasterIDs(AStored) || ControlIDs(node) != ControlIDs(AStored) ||
                                     (qobject_cast<const TZorvMaster *>(ACom) && !SameStoredSize(node, AStored));
    if (asWritten) {
        if (top != ACom && PageHoldsRecordsFor(top, ACom->ID())) {
            // Only compared with what earlier reads left.
            if (!record->WrittenKnown) {
                record->WrittenText = Comparable(node);
                record->WrittenKnown = true;
            }
            NoteOnPage(top, ACom->ID(), record);
        }
        return;
    }
    record->Stored = Exact(AStored);
    const TRecord kept = std::move(record);
    ACom->setData(kStoredElementKey, QVariant::fromValue(kept));
    if (top != ACom)
        NoteOnPage(top, ACom->ID(), kept);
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
    // The first record the write matches, as `Comparable` gives them, is the one
    // put back; a write that is its element node for node is written as stored
    // already (what an unedited component writes).
    QByteArray exact, now;
    TRecord match;
    for (const TRecord &r : std::as_const(records)) {
        if (!r->HasStored())
            continue;
        if (exact.isNull())
            exact = Exact(AWritten);
        if (exact == r->Stored)
            return;
        if (now.isNull())
            now = Comparable(AWritten);
        if (now == r->Written()) {
            match = r;
            break;
        }
    }
    if (!match)
        return;
    const TScratchNode scratch;
    const pugi::xml_node stored = Decoded(match->Stored, scratch);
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
