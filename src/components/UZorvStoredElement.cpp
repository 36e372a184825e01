#include "UZorvStoredElement.h"

#include "UZorvComBase.h"
#include "UZorvGroup.h"
#include "UZorvMaster.h"
#include "UWorkerInterface.h"

#include <document/UZorvAbstractDocument.h>
#include <document/UZorvComXmlHelpers.h>
#include <document/UZorvPageDocument_new.h>
#include <foundation/UXmlNodeHelper.h>

#include <QGraphicsScene>
#include <QHash>
#include <QSet>
#include <QVarLengthArray>
#include <QVariant>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

namespace {

pugi::xml_node NextKept(pugi::xml_node N)
{
    while (N && N.type() == pugi::node_pcdata && !*N.value())
        N = N.next_sibling();
    return N;
}

/** The slot of the top group (the page's root) holding what its pages' reads
 *  found, by page: a component undo or redo builds again from its whole write
 *  finds its element there by ID, so a page undone back to as stored is written
 *  so, also across a read of the page in between (a preview, a visit to another
 *  page). */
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

/** Texts go with their length in front, so no name or value passes for a mark. */
void AppendText(std::string &AOut, const char *AText)
{
    const quint32 n = quint32(std::strlen(AText));
    AOut.append(reinterpret_cast<const char *>(&n), sizeof n);
    AOut.append(AText, n);
}

constexpr char kAttributeMark = 'a';
constexpr char kChildrenMark = 'c';
constexpr char kEndMark = 'e';
static_assert(pugi::node_doctype < kAttributeMark, "node types and marks differ");

bool Named(pugi::xml_node ANode, const char *AName) { return std::strcmp(ANode.name(), AName) == 0; }

/** Appends @p ANode (its name, value, attributes and children) as text, without
 *  what a comparison leaves out: empty texts (a parse drops them, a write makes
 *  them), the attribute @p ASkipTop of the node itself and the bounds ("coords")
 *  of every laid-out area (`ZvStoredElement::IsLaidOutArea`), of the components
 *  inside it too. */
void EncodeOne(std::string &AOut, pugi::xml_node ANode, const char *ASkipTop)
{
    AOut += char(ANode.type());
    AppendText(AOut, ANode.name());
    AppendText(AOut, ANode.value());
    const bool isArea = ZvStoredElement::IsLaidOutArea(ANode);
    for (pugi::xml_attribute a = ANode.first_attribute(); a; a = a.next_attribute()) {
        if ((ASkipTop && std::strcmp(a.name(), ASkipTop) == 0) || (isArea && std::strcmp(a.name(), "coords") == 0))
            continue;
        AOut += kAttributeMark;
        AppendText(AOut, a.name());
        AppendText(AOut, a.value());
    }
    AOut += kChildrenMark;
}

void Encode(std::string &AOut, pugi::xml_node ARoot, const char *ASkipTop)
{
    // What a component keeps from its element may nest as deep as the page is long:
    // walked without recursion, each node's end mark written as the walk leaves it.
    EncodeOne(AOut, ARoot, ASkipTop);
    for (pugi::xml_node n = ARoot;;) {
        if (const pugi::xml_node child = NextKept(n.first_child())) {
            EncodeOne(AOut, child, nullptr);
            n = child;
            continue;
        }
        for (;;) {
            AOut += kEndMark;
            if (n == ARoot)
                return;
            if (const pugi::xml_node next = NextKept(n.next_sibling())) {
                EncodeOne(AOut, next, nullptr);
                n = next;
                break;
            }
            n = n.parent();
        }
    }
}

/** The element as one text without what the component does not choose by
 *  itself: its own "zOrder" (its place among its siblings, which moves when
 *  another component is added, removed or brought to the front, and is written
 *  anew then) and the bounds of its links' and entries' areas, which drawing
 *  lays out (the box and all a layout follows are in the element). Made from the
 *  element where it lies, in one buffer kept per thread: every component of a
 *  page read is encoded, and growing a new text piece by piece took a read more
 *  time in the allocator than in the encoding. */
QByteArray Comparable(pugi::xml_node AElement)
{
    thread_local std::string buffer;
    buffer.clear();
    Encode(buffer, AElement, "zOrder");
    return QByteArray(buffer.data(), qsizetype(buffer.size()));
}

/** The masters the element and the elements inside it name, in order. */
void CollectMasterIDs(pugi::xml_node AElement, QByteArrayList &AIDs)
{
    for (pugi::xml_node n = AElement; n; n = XmlNextInTree(n, AElement)) {
        if (n.type() != pugi::node_element)
            continue;
        if (pugi::xml_attribute a = n.attribute("masterID"))
            AIDs << QByteArray(a.value());
    }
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
    // In document order, with a list of the elements still to take instead of recursion.
    std::vector<pugi::xml_node> pending{AElement};
    while (!pending.empty()) {
        const pugi::xml_node n = pending.back();
        pending.pop_back();
        AIDs << QByteArray(n.attribute("controlID").value());
        if (n.attribute("masterID"))
            continue;
        const size_t from = pending.size();
        for (pugi::xml_node c : n.child("controlProperties").child("groupChildrenDescriptors").children("control"))
            pending.push_back(c);
        std::reverse(pending.begin() + qsizetype(from), pending.end());
    }
}

QByteArrayList ControlIDs(pugi::xml_node AElement)
{
    QByteArrayList ids;
    CollectControlIDs(AElement, ids);
    return ids;
}


/** One read of a page: its components' elements as the read found them, by ID
 *  (the first of equal IDs, as the read keeps it; a master instance's components
 *  are its master page's and are not listed). The elements stay in the page's
 *  document until it changes (`TZorvKeptControls`); they are listed only when a
 *  write-back first looks for one. */
struct TPageRead
{
    std::shared_ptr<const TZorvKeptControls> Kept;

    /** An element the latest read holds alike: this older read leaves it out. */
    void Drop(const QByteArray &AID)
    {
        FDropped.insert(AID);
        FByID.remove(AID);
    }
    /** The elements by ID. Listed once for a copy; the document's own nodes are
     *  listed by each use (`TElementsByID`), as the document may change under
     *  them without a new revision (a test, a tool) while nothing writes it back. */
    void List(QHash<QByteArray, pugi::xml_node> &AByID) const
    {
        QVarLengthArray<pugi::xml_node, 16> pending{Kept->Controls()};
        while (!pending.isEmpty()) {
            const pugi::xml_node list = pending.back();
            pending.removeLast();
            for (pugi::xml_node c : list.children("control")) {
                const QByteArray id(c.attribute("controlID").value());
                if (!AByID.contains(id) && !FDropped.contains(id))
                    AByID.insert(id, c);
                if (!c.attribute("masterID"))
                    if (const pugi::xml_node inner = c.child("controlProperties").child("groupChildrenDescriptors"))
                        pending.append(inner);
            }
        }
    }
    /** The elements of a read copied already, listed once. */
    const QHash<QByteArray, pugi::xml_node> *CopiedByID()
    {
        if (Kept->IsShared())
            return nullptr;
        if (!FListed) {
            List(FByID);
            FListed = true;
        }
        return &FByID;
    }

private:
    QHash<QByteArray, pugi::xml_node> FByID;
    QSet<QByteArray> FDropped;
    bool FListed = false;
};

/** The elements of a read by ID for one use: the read's own list once it holds a
 *  copy, else listed now from the document. */
class TElementsByID
{
public:
    explicit TElementsByID(TPageRead &ARead) : Controls(ARead.Kept->Controls()), FCopied(ARead.CopiedByID())
    {
        if (!FCopied)
            ARead.List(FNow);
    }
    const QHash<QByteArray, pugi::xml_node> &Get() const { return FCopied ? *FCopied : FNow; }
    /** The "controls" element the elements lie in. */
    const pugi::xml_node Controls;

private:
    const QHash<QByteArray, pugi::xml_node> *FCopied;
    QHash<QByteArray, pugi::xml_node> FNow;
};

/** Per page, its reads, the latest first. */
using TPageReads = QList<std::shared_ptr<TPageRead>>;
struct TReadsByPage
{
    QHash<QString, TPageReads> ByPage;
    /** The pages read, the latest last. */
    QStringList Recent;
};

/** Older reads kept per page: each holds only the elements a later read found changed. */
constexpr qsizetype kMaxReadsPerPage = 8;
/** Pages whose reads are kept (as many as a project keeps loaded): an undo back to
 *  as read on a page left long ago writes its components whole, as they are. */
constexpr qsizetype kMaxPages = 20;

} // namespace

Q_DECLARE_METATYPE(std::shared_ptr<TReadsByPage>)

namespace {

QString PageOf(const TZorvComponent *ATop) { return ATop->data(kPageKey).toString(); }

/** The reads the top group holds, made when @p AMake. */
TReadsByPage *ReadsOf(const TZorvComponent *ATop, bool AMake)
{
    const QVariant held = ATop->data(kStoredElementsByIdKey);
    if (held.isValid())
        return held.value<std::shared_ptr<TReadsByPage>>().get();
    if (!AMake)
        return nullptr;
    auto made = std::make_shared<TReadsByPage>();
    const_cast<TZorvComponent *>(ATop)->setData(kStoredElementsByIdKey, QVariant::fromValue(made));
    return made.get();
}

/** The page worker of a component built again from its element: it reads what
 *  the page's worker reads (the document's masters, the page's scale and
 *  platform) and changes nothing of it (no content change, undo step or
 *  selection). */
class TQuietWorker final : public IPageWorker, public IGroupWorker
{
public:
    explicit TQuietWorker(IPageWorker *AOf) : FOf(AOf), FGroupOf(dynamic_cast<IGroupWorker *>(AOf)) {}

    void NotifyPropertiesChange(QObject *, const QStringList &, bool) override {}
    void UpdateSelection(bool) override {}
    QPointF PageScale() const override { return FOf ? FOf->PageScale() : QPointF(1, 1); }
    TZorvPlatform ProjectPlatform() const override { return FOf ? FOf->ProjectPlatform() : MtMobile; }
    TZorvComponentSkinType SkinType() const override { return FOf ? FOf->SkinType() : McSketch; }
    bool IsPreview() const override { return false; }
    bool IsLandscapePage() const override { return FOf && FOf->IsLandscapePage(); }
    bool IsLoadingContentPanelData() const override { return FOf && FOf->IsLoadingContentPanelData(); }
    bool IsValueFromInspector() const override { return false; }
    void SetIsValueFromInspector(bool) override {}
    void ComVisibleChangeFromInspector(TZorvComponent *, const QString &, bool, bool) override {}
    void ComEnableChangeFromInspector(TZorvComponent *, const QString &, bool) override {}
    void AddComZOrderUndoCommand(TZorvComponent *, int, int) override {}
    pugi::xml_document &ScratchXmlDocument() override { return FScratch; }
    double ScaleValue() const override { return FOf ? FOf->ScaleValue() : 1; }
    int PageFontSize() const override { return FOf ? FOf->PageFontSize() : 0; }
    QString PageFontFamily() const override { return FOf ? FOf->PageFontFamily() : QString(); }

    QPointF VerifyComPos(const QPointF &APos, float, float) override { return APos; }
    TZorvGroup *ActiveGroup() const override { return nullptr; }
    /** The page's root: a master instance is no larger than the page's canvas. */
    TZorvRootGroup *WorkerRootGroup() const override { return FGroupOf ? FGroupOf->WorkerRootGroup() : nullptr; }
    void GroupContentChanged(int) override {}
    void RecordComLayoutRatios(TZorvComponent *, float, float, TZorvComponent *) override {}
    void AdjustComBound(TZorvComponent *, float, float, TZorvComponent *) override {}
    void AddComsAddUndoCommand(const QList<TZorvComponent *> &) override {}
    void AddComsDeleteUndoCommand(const QList<TZorvComponent *> &) override {}
    void AddGroupOrderUndoCommand(TZorvGroup *, const QStringList &, const QStringList &) override {}
    void StartOnLoadInteraction(TZorvGroup *) override {}
    void RefreshSelectFrame() override {}
    TZorvAbstractDocument *WorkerDocument() const override { return FGroupOf ? FGroupOf->WorkerDocument() : nullptr; }
    bool CheckCanEdit(const char *) const override { return true; }

private:
    IPageWorker *FOf;
    IGroupWorker *FGroupOf;
    pugi::xml_document FScratch;
};

/** A root group of no page, for a component built again from its element. */
class TFreshRoot final : public TZorvRootGroup
{
public:
    explicit TFreshRoot(TQuietWorker &AWorker) : TZorvRootGroup(nullptr, &AWorker) {}
    const QList<TZorvComponent *> &Build(pugi::xml_node AControls)
    {
        TZOrderRestore numbering;
        BuildChildrenFromXML(this, false, zmForceEqual, QPointF(), &FMade, AControls, &numbering);
        return FMade;
    }

private:
    QList<TZorvComponent *> FMade;
};

/** The read put the component into a group other than the one whose element holds
 *  @p AStored (an older popup's alert goes into the content made round it): its place is
 *  in that group's frame now, and the stored one would put it elsewhere. */
bool MovedByRead(const TZorvComponent *ACom, pugi::xml_node AStored)
{
    const pugi::xml_node list = AStored.parent();
    const QByteArray stored =
        Named(list, "groupChildrenDescriptors") ? QByteArray(list.parent().parent().attribute("controlID").value()) : QByteArray();
    const TZorvGroupBase *group = ACom->ParentGroup();
    const QByteArray now = group && group->ParentGroup() ? group->ID().toUtf8() : QByteArray();
    return stored != now;
}

/** A master the element names was lost and made again by the read, or an
 *  instance sized by a master page changed since the page was written: the
 *  element is mended, a real change, and is written as the component has it.
 *  So is an ID the read gave anew (none stored, or one its siblings held
 *  already): the page must name its components as the program does. */
bool MendedByRead(const TZorvComponent *ACom, pugi::xml_node AWritten, pugi::xml_node AStored)
{
    return MovedByRead(ACom, AStored) || MasterIDs(AWritten) != MasterIDs(AStored) ||
           ControlIDs(AWritten) != ControlIDs(AStored) ||
           (qobject_cast<const TZorvMaster *>(ACom) && !SameStoredSize(AWritten, AStored));
}

/** @p AElement, or one inside it, names a master the page's project lacks. */
bool NamesMissingMaster(const TZorvComponent *ATop, pugi::xml_node AElement)
{
    const QByteArrayList ids = MasterIDs(AElement);
    if (ids.isEmpty())
        return false;
    const auto *root = qobject_cast<const TZorvRootGroup *>(ATop);
    const auto *worker = root ? dynamic_cast<IGroupWorker *>(root->PageWorker()) : nullptr;
    TZorvAbstractDocument *doc = worker ? worker->WorkerDocument() : nullptr;
    if (!doc)
        return false;
    return std::any_of(ids.cbegin(), ids.cend(),
                       [doc](const QByteArray &id) { return !doc->FindMasterByID(QString::fromUtf8(id)); });
}

/** @p AWritten becomes @p AStored, at the place it has now. */
void WriteAsStored(pugi::xml_node AWritten, pugi::xml_node AStored)
{
    const QByteArray place(AWritten.attribute("zOrder").value());
    XmlCopyNode(AWritten, AStored);
    if (pugi::xml_attribute z = AWritten.attribute("zOrder"); z && place != z.value())
        z.set_value(place.constData());
    else if (!z && !place.isEmpty())
        AWritten.append_attribute("zOrder").set_value(place.constData());
}

/** The "control" child of @p AList whose ID is @p AID, looked for from @p AFrom
 *  on first (children are written in their group's order). */
pugi::xml_node ChildByID(pugi::xml_node AList, pugi::xml_node AFrom, const QByteArray &AID)
{
    auto matches = [&AID](pugi::xml_node c) {
        return c.type() == pugi::node_element && std::strcmp(c.name(), "control") == 0 &&
               AID == c.attribute("controlID").value();
    };
    for (pugi::xml_node c = AFrom; c; c = c.next_sibling())
        if (matches(c))
            return c;
    for (pugi::xml_node c = AList.first_child(); c && c != AFrom; c = c.next_sibling())
        if (matches(c))
            return c;
    return {};
}

pugi::xml_node ChildrenList(pugi::xml_node AElement)
{
    return AElement.child("controlProperties").child("groupChildrenDescriptors");
}

/** Calls @p AVisit with each component @p ACom holds and the element its write
 *  @p AWritten gave it; a master instance's components are its master page's,
 *  written whole, and are not visited. */
template <typename F>
void ForEachInner(const TZorvComponent *ACom, pugi::xml_node AWritten, F &&AVisit)
{
    if (qobject_cast<const TZorvMaster *>(ACom))
        return;
    const auto *group = dynamic_cast<const TZorvGroupBase *>(ACom);
    if (!group || group->Items().isEmpty())
        return;
    const pugi::xml_node list = ChildrenList(AWritten);
    pugi::xml_node from = list.first_child();
    for (TZorvComponent *c : group->Items()) {
        const pugi::xml_node written = ChildByID(list, from, c->ID().toUtf8());
        if (!written)
            continue;
        from = written.next_sibling();
        AVisit(c, written);
    }
}

/** The element inside @p AOutermost (read by a build from it) that @p ACom, built
 *  somewhere inside it, was read from. */
pugi::xml_node ReadElementOf(pugi::xml_node AOutermost, const TZorvComponent *ACom)
{
    QVarLengthArray<const TZorvComponent *, 8> chain;
    for (const TZorvComponent *c = ACom; c && c->ParentGroup(); c = c->ParentGroup())
        chain.append(c);
    // The outermost component built is the last of the chain; its element is AOutermost.
    pugi::xml_node read = AOutermost;
    for (qsizetype i = chain.size() - 2; i >= 0 && read; --i) {
        const pugi::xml_node list = ChildrenList(read);
        read = ChildByID(list, list.first_child(), chain[i]->ID().toUtf8());
    }
    return read;
}

/** The components inside @p ACom, written in @p AWritten, go back as they were
 *  read from @p ARead (@p ACom was just built from it), unless the read mended them. */
void PutBackAsRead(const TZorvComponent *ACom, pugi::xml_node AWritten, pugi::xml_node ARead)
{
    const pugi::xml_node readList = ChildrenList(ARead);
    pugi::xml_node from = readList.first_child();
    ForEachInner(ACom, AWritten, [&](const TZorvComponent *c, pugi::xml_node written) {
        const pugi::xml_node read = ChildByID(readList, from, c->ID().toUtf8());
        if (!read)
            return;
        from = read.next_sibling();
        PutBackAsRead(c, written, read);
        if (!XmlSameNodes(written, read) && !MendedByRead(c, written, read))
            WriteAsStored(written, read);
    });
}

/** What a component read from its stored element writes, as a page's write-back
 *  compares it: its whole write with the components inside it as they were read
 *  (unless the read mended them), kept as the comparison needs it. */
struct TFreshWrite
{
    QByteArray Comparable;
    QByteArrayList MasterIDs;
    QByteArrayList ControlIDs;
    /** Its "w" and "h" as written (empty when it writes none). */
    QByteArray W, H;
};

TFreshWrite NoteFresh(pugi::xml_node AWritten)
{
    TFreshWrite out;
    out.Comparable = Comparable(AWritten);
    out.MasterIDs = MasterIDs(AWritten);
    out.ControlIDs = ControlIDs(AWritten);
    out.W = AWritten.attribute("w").value();
    out.H = AWritten.attribute("h").value();
    return out;
}

/** MendedByRead of a fresh write noted. */
bool MendedByRead(const TZorvComponent *ACom, const TFreshWrite &AFresh, pugi::xml_node AStored)
{
    auto sameSize = [&] {
        for (const auto &[side, written] : {std::pair{"w", &AFresh.W}, std::pair{"h", &AFresh.H}})
            if (pugi::xml_attribute a = AStored.attribute(side); a && *written != a.value())
                return false;
        return true;
    };
    return MovedByRead(ACom, AStored) || AFresh.MasterIDs != MasterIDs(AStored) ||
           AFresh.ControlIDs != ControlIDs(AStored) || (qobject_cast<const TZorvMaster *>(ACom) && !sameSize());
}

/**
 * The components a page's write-back builds again from one of its stored top-level
 * elements (a read's element holding those inside it), and what each of them writes
 * (`TFreshWrite`). Each is read where it lies, inside the groups around it (a group's
 * children are placed by it), and what it writes does not change since it was read
 * unless what it reads from beyond its element did.
 *
 * The element is built once for the whole write-back, and written once: the components
 * inside it, last first, are noted and put back as read into the write of the one
 * holding them, so each one's note is what its own write would give. Building the
 * element again for each component inside it cost a page of nested groups the cube of
 * their depth.
 */
class TFreshBuild
{
public:
    TFreshBuild(const TZorvComponent *ATop, pugi::xml_node AOutermost)
        : FOutermost(AOutermost), FQuiet(QuietOf(ATop)), FRoot(std::make_unique<TFreshRoot>(*FQuiet))
    {
        pugi::xml_node controls = FCopy.append_child("controls");
        FOutermostRead = controls.append_copy(AOutermost);
        // On a canvas of its own, as the page's are: a text measures its size on one.
        FCanvas.addItem(FRoot.get());
        try {
            const QList<TZorvComponent *> made = FRoot->Build(controls);
            if (made.size() != 1)
                return;
            pugi::xml_node written = FWritten.append_child(AOutermost.name());
            made.first()->SaveToXmlNode(written);
            Note(made.first(), written, FOutermostRead);
            FBuilt = made.first();
        } catch (const std::exception &) {
            FBuilt = nullptr;
        }
    }
    ~TFreshBuild()
    {
        FCanvas.removeItem(FRoot.get());
        FRoot.reset();
    }
    TFreshBuild(const TFreshBuild &) = delete;
    TFreshBuild &operator=(const TFreshBuild &) = delete;

    pugi::xml_node Outermost() const { return FOutermost; }

    /** What the component built from @p AStored (the outermost element or one inside it)
     *  writes; null when the element builds none. */
    const TFreshWrite *Of(pugi::xml_node AStored)
    {
        if (!FBuilt)
            return nullptr;
        TZorvComponent *com = FBuilt;
        if (AStored != FOutermost) {
            auto *group = qobject_cast<TZorvGroup *>(FBuilt);
            com = group ? group->GetComByID(QString::fromUtf8(AStored.attribute("controlID").value()), true) : nullptr;
            if (!com)
                return nullptr;
        }
        if (const auto found = FWrites.find(com); found != FWrites.end())
            return &found->second;
        // One the writes of those holding it do not hold as a group's child: written alone.
        try {
            pugi::xml_document alone;
            pugi::xml_node into = alone.append_child(AStored.name());
            com->SaveToXmlNode(into);
            if (const pugi::xml_node read = ReadElementOf(FOutermostRead, com))
                PutBackAsRead(com, into, read);
            return &FWrites.insert_or_assign(com, NoteFresh(into)).first->second;
        } catch (const std::exception &) {
            return nullptr;
        }
    }

private:
    static std::unique_ptr<TQuietWorker> QuietOf(const TZorvComponent *ATop)
    {
        const auto *root = qobject_cast<const TZorvRootGroup *>(ATop);
        return std::make_unique<TQuietWorker>(root ? root->PageWorker() : nullptr);
    }

    /** @p ACom, written in @p AWritten and read from @p ARead (none: not found there),
     *  and the components inside it, those first. */
    void Note(const TZorvComponent *ACom, pugi::xml_node AWritten, pugi::xml_node ARead)
    {
        const pugi::xml_node readList = ChildrenList(ARead);
        pugi::xml_node from = readList.first_child();
        ForEachInner(ACom, AWritten, [&](const TZorvComponent *c, pugi::xml_node written) {
            const pugi::xml_node read = ARead ? ChildByID(readList, from, c->ID().toUtf8()) : pugi::xml_node();
            if (read)
                from = read.next_sibling();
            Note(c, written, read);
            if (read && !XmlSameNodes(written, read) && !MendedByRead(c, written, read))
                WriteAsStored(written, read);
        });
        FWrites.insert_or_assign(ACom, NoteFresh(AWritten));
    }

    pugi::xml_node FOutermost;
    pugi::xml_document FCopy;
    pugi::xml_node FOutermostRead;
    pugi::xml_document FWritten;
    std::unique_ptr<TQuietWorker> FQuiet;
    QGraphicsScene FCanvas;
    std::unique_ptr<TFreshRoot> FRoot;
    TZorvComponent *FBuilt = nullptr;
    /** Node by node: a note handed out stays where it is as more are made. */
    std::unordered_map<const TZorvComponent *, TFreshWrite> FWrites;
};

/** The top-level element of the page's "controls" @p AControls holding @p AStored; null
 *  when it lies outside them. */
pugi::xml_node OutermostOf(pugi::xml_node AControls, pugi::xml_node AStored)
{
    pugi::xml_node outermost = AStored;
    while (outermost.parent() && outermost.parent() != AControls)
        outermost = outermost.parent();
    return outermost.parent() ? outermost : pugi::xml_node();
}

} // namespace

namespace {

pugi::xml_node EveryChild(pugi::xml_node N) { return N; }

/** The node itself (type, name, value, attributes in order) without its children. */
bool SameHead(pugi::xml_node A, pugi::xml_node B)
{
    if (A.type() != B.type() || std::strcmp(A.name(), B.name()) != 0 || std::strcmp(A.value(), B.value()) != 0)
        return false;
    pugi::xml_attribute a = A.first_attribute(), b = B.first_attribute();
    for (; a && b; a = a.next_attribute(), b = b.next_attribute())
        if (std::strcmp(a.name(), b.name()) != 0 || std::strcmp(a.value(), b.value()) != 0)
            return false;
    return !a && !b;
}

/** One walk for both comparisons: they differ only in which children count. What a
 *  component keeps from its element may nest as deep as the page is long: both trees
 *  are walked side by side without recursion. */
template <pugi::xml_node (*Next)(pugi::xml_node)>
bool SameNodes(pugi::xml_node A, pugi::xml_node B)
{
    if (!SameHead(A, B))
        return false;
    pugi::xml_node x = A, y = B;
    for (;;) {
        const pugi::xml_node cx = Next(x.first_child()), cy = Next(y.first_child());
        if (cx || cy) {
            if (!cx || !cy || !SameHead(cx, cy))
                return false;
            x = cx;
            y = cy;
            continue;
        }
        // Both have no (more) children: on to the next siblings, up as far as needed.
        for (;;) {
            if (x == A)
                return true;
            const pugi::xml_node nx = Next(x.next_sibling()), ny = Next(y.next_sibling());
            if (nx || ny) {
                if (!nx || !ny || !SameHead(nx, ny))
                    return false;
                x = nx;
                y = ny;
                break;
            }
            x = x.parent();
            y = y.parent();
        }
    }
}

} // namespace

bool XmlSameNodes(pugi::xml_node A, pugi::xml_node B) { return SameNodes<NextKept>(A, B); }

bool XmlIdenticalNodes(pugi::xml_node A, pugi::xml_node B) { return SameNodes<EveryChild>(A, B); }

namespace ZvStoredElement {

bool IsLaidOutArea(pugi::xml_node ANode)
{
    if (!Named(ANode, "area"))
        return false;
    const pugi::xml_node list = ANode.parent().parent();
    return (Named(list, "links") || Named(list, "interactiveData")) && Named(list.parent(), "controlProperties");
}

void NoteRead(TZorvComponent *ATop, const TZorvAbstractPageDocument &ADocument)
{
    const QString page = PageOf(ATop);
    if (page.isEmpty())
        return;
    TReadsByPage &byPage = *ReadsOf(ATop, true);
    byPage.Recent.removeOne(page);
    byPage.Recent.append(page);
    while (byPage.Recent.size() > kMaxPages)
        byPage.ByPage.remove(byPage.Recent.takeFirst());
    TPageReads &reads = byPage.ByPage[page];
    // Read as the last read found it (a visit to another page and back): the
    // document is at the same revision, nothing new.
    std::shared_ptr<const TZorvKeptControls> kept = ADocument.KeepControls();
    if (!reads.isEmpty() && reads.first()->Kept == kept)
        return;
    auto read = std::make_shared<TPageRead>();
    read->Kept = std::move(kept);
    reads.prepend(std::move(read));
    if (reads.size() <= kMaxReadsPerPage)
        return;
    // Too many kept: an older read's element the latest holds alike tells nothing
    // more, and a read left with none goes before the oldest does.
    const TElementsByID latest(*reads.first());
    for (qsizetype r = 1; r < reads.size(); ++r) {
        TPageRead &older = *reads[r];
        QByteArrayList alike;
        {
            const TElementsByID elements(older);
            for (auto it = elements.Get().cbegin(); it != elements.Get().cend(); ++it)
                if (const pugi::xml_node now = latest.Get().value(it.key()); now && XmlSameNodes(now, it.value()))
                    alike << it.key();
        }
        for (const QByteArray &id : std::as_const(alike))
            older.Drop(id);
    }
    reads.removeIf([](const std::shared_ptr<TPageRead> &r) { return TElementsByID(*r).Get().isEmpty(); });
    if (reads.size() > kMaxReadsPerPage)
        reads.resize(kMaxReadsPerPage);
}

void SetPage(TZorvComponent *ATop, const QString &APageKey)
{
    // Another project: the reads of the last one's pages go.
    const QString was = PageOf(ATop);
    if (was.section(QLatin1Char('/'), 0, 0) != APageKey.section(QLatin1Char('/'), 0, 0))
        ATop->setData(kStoredElementsByIdKey, QVariant());
    ATop->setData(kPageKey, APageKey);
}

/** What a write-back needs of the page's reads, listed once for it. */
struct TPageWriteBack::TReads
{
    const TZorvComponent *Top = nullptr;
    /** The page's reads, the latest first, each with its elements by ID. */
    std::vector<std::unique_ptr<TElementsByID>> ByID;
    TPageReads Held;
    /** Per read, the last of its top-level elements built again: the components a
     *  write-back compares are taken inside one top-level component after another. */
    mutable std::vector<std::unique_ptr<TFreshBuild>> Fresh;

    /** What the component read from @p AStored, an element of the read @p ARead, writes. */
    const TFreshWrite *FreshWrite(size_t ARead, pugi::xml_node AStored) const
    {
        const pugi::xml_node outermost = OutermostOf(ByID[ARead]->Controls, AStored);
        if (!outermost)
            return nullptr;
        if (Fresh.size() <= ARead)
            Fresh.resize(ByID.size());
        std::unique_ptr<TFreshBuild> &build = Fresh[ARead];
        if (!build || build->Outermost() != outermost) {
            build.reset();
            build = std::make_unique<TFreshBuild>(Top, outermost);
        }
        return build->Of(AStored);
    }
};

namespace {

/** @p AWritten, the whole write of @p ACom on the page of @p ATop, becomes the
 *  element the page's latest read holding a component that writes the same
 *  stored (its inner components already put back). */
void PutBackOne(const TPageWriteBack::TReads &AReads, const TZorvComponent *ACom, pugi::xml_node AWritten)
{
    const QByteArray id = ACom->ID().toUtf8();
    // The latest read whose component would write what this one writes tells how it is stored.
    QByteArray now;
    for (size_t r = 0; r < AReads.ByID.size(); ++r) {
        const pugi::xml_node stored = AReads.ByID[r]->Get().value(id);
        if (!stored)
            continue;
        // What an unedited component of a page the program wrote writes.
        if (XmlSameNodes(AWritten, stored))
            return;
        // The read made a master it names again: the element is mended (and a
        // second read would make yet another).
        if (NamesMissingMaster(AReads.Top, stored))
            return;
        const TFreshWrite *fresh = AReads.FreshWrite(r, stored);
        if (!fresh)
            continue;
        if (now.isNull())
            now = Comparable(AWritten);
        if (now != fresh->Comparable)
            continue;
        if (!MendedByRead(ACom, *fresh, stored))
            WriteAsStored(AWritten, stored);
        return;
    }
}

/** The components inside @p ACom first, as a group's write holds theirs, then @p ACom. */
void PutBackTree(const TPageWriteBack::TReads &AReads, const TZorvComponent *ACom, pugi::xml_node AWritten)
{
    ForEachInner(ACom, AWritten,
                 [&](const TZorvComponent *c, pugi::xml_node written) { PutBackTree(AReads, c, written); });
    PutBackOne(AReads, ACom, AWritten);
}

} // namespace

TPageWriteBack::TPageWriteBack(const TZorvComponent *ATop) : FReads(std::make_unique<TReads>())
{
    FReads->Top = ATop;
    if (const TReadsByPage *byPage = ReadsOf(ATop, false)) {
        FReads->Held = byPage->ByPage.value(PageOf(ATop));
        for (const std::shared_ptr<TPageRead> &read : std::as_const(FReads->Held))
            FReads->ByID.push_back(std::make_unique<TElementsByID>(*read));
    }
}

TPageWriteBack::~TPageWriteBack() = default;

void TPageWriteBack::Write(TZorvComponent *ACom, pugi::xml_node AInto)
{
    ACom->SaveToXmlNode(AInto);
    if (FReads->ByID.empty() || ACom == FReads->Top)
        return;
    // A master instance's components are its master page's, read from there
    // whole: the instance's own element holds them as its page stored them.
    for (TZorvGroupBase *g = ACom->ParentGroup(); g; g = g->ParentGroup())
        if (qobject_cast<const TZorvMaster *>(g))
            return;
    PutBackTree(*FReads, ACom, AInto);
}

void Write(TZorvComponent *ACom, pugi::xml_node AInto, TZorvWriteMode AMode)
{
    if (AMode == wmAsStored)
        TPageWriteBack(TopOf(ACom)).Write(ACom, AInto);
    else
        ACom->SaveToXmlNode(AInto);
}

} // namespace ZvStoredElement
