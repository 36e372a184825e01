#include "UZorvGroup.h"
#include "UZorvPagePlacement.h"
#include "UZorvComArrow.h"

#include "UZorvComFactory.h"
#include "UZorvComInterface.h"
#include "UZorvGroupMessages.h"
#include "UZorvMaster.h"
#include "UZorvMeasureHold.h"
#include "UZorvStoredChildren.h"

#include <document/UZorvAbstractDocument.h>
#include <document/UZorvComXmlHelpers.h>
#include <document/UZorvLinksData.h>
#include <document/UZorvDocumentTreeTypes.h>
#include <document/UZorvPageDocument.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvPageWorkerCopyHelper.h>
#include <foundation/HalvikError.h>
#include <foundation/HalvikLogger.h>
#include <foundation/UMessageTable.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/ZvValueForms.h>

#include <QGraphicsScene>
#include <QHash>
#include <QSet>
#include <QUuid>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace {

/** A master instance's children take IDs made from the instance's ID and the
 *  master child's: two instances show different IDs, and one instance the same
 *  IDs every time its page is read, so a page read and written back stays as
 *  it was. Targets among the children follow their components. */
const QUuid &MadeIdSpace()
{
    static const QUuid kSpace(QStringLiteral("{6f1c2a5e-3b7d-4e90-8a41-5d2c9e7b0f13}"));
    return kSpace;
}

void RemapMasterChildIds(pugi::xml_node ARoot, const QString &AInstanceID)
{
    const QUuid &kSpace = MadeIdSpace();
    QHash<QString, QString> byOld;
    QSet<QString> made;
    for (pugi::xml_node c : XmlFindDescendants(ARoot, "control")) {
        const QString old = XmlGetAttrStr(c, "controlID");
        QString id;
        for (int n = 0; id.isEmpty() || made.contains(id); ++n)
            id = QUuid::createUuidV5(kSpace, QStringLiteral("%1/%2/%3").arg(AInstanceID, old).arg(n))
                     .toString(QUuid::WithoutBraces)
                     .toUpper();
        made.insert(id);
        XmlSetAttrStr(c, "controlID", id);
        if (!byOld.contains(old.toLower())) // the first of equal IDs is the one a target names
            byOld.insert(old.toLower(), id);
    }
    for (pugi::xml_node t : XmlFindDescendants(ARoot, "target")) {
        const auto it = byOld.constFind(XmlGetAttrStr(t, "targetID").toLower());
        if (it != byOld.cend())
            XmlSetAttrStr(t, "targetID", it.value());
    }
}

} // namespace

bool AppendMasterChildrenAsRead(TZorvAbstractDocument *ADocument, const QString &AMasterID, const QString &AInstanceID,
                                pugi::xml_node ARoot, TCopyBudget *ABudget)
{
    TZorvMasterPage *master = ADocument ? ADocument->FindMasterByID(AMasterID) : nullptr;
    if (!master)
        return false;
    pugi::xml_document copy;
    pugi::xml_node root = copy.append_child("root");
    const pugi::xml_node src =
        master->MasterDocument()->MasterCtrlData().child("controlProperties").child("groupChildrenDescriptors");
    if (ABudget)
        ABudget->Take(src, master->Title());
    for (pugi::xml_node c = src.first_child(); c; c = c.next_sibling())
        root.append_copy(c);
    RemapMasterChildIds(root, AInstanceID);
    for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling())
        ARoot.append_copy(c);
    return true;
}

namespace {

/** The link and entry areas a component makes as it is read (its element stores
 *  no area, or no link at all) take IDs made from the component's ID: the
 *  component writes the same at every read of its page, and a master instance's
 *  children, whose IDs are made so too, the same at every build of the instance. */
void SteadyMadeAreaIds(TZorvComponent *ACom, pugi::xml_node AElement)
{
    const pugi::xml_node props = AElement.child("controlProperties");
    // An area stored keeps the ID it stores, an empty one too.
    auto hasStoredArea = [](pugi::xml_node AList, const char *AItem, int AIndex) {
        int i = 0;
        for (pugi::xml_node n = AList.child(AItem); n; n = n.next_sibling(AItem), ++i)
            if (i == AIndex)
                return bool(n.child("area"));
        return false;
    };
    auto made = [ACom](const char *AWhat, int AIndex) {
        const QString name = QStringLiteral("%1/%2/%3").arg(ACom->ID(), QLatin1String(AWhat)).arg(AIndex);
        return QUuid::createUuidV5(MadeIdSpace(), name).toString().toUpper();
    };
    const pugi::xml_node links = props.child("links");
    for (int i = 0; i < ACom->Links().Count(); ++i)
        if (!hasStoredArea(links, "link", i))
            ACom->Links().Items(i)->Area().ID = made("link", i);
    const pugi::xml_node entries = props.child("interactiveData");
    for (int i = 0; i < ACom->InteractiveEntries().Count(); ++i)
        if (!hasStoredArea(entries, "entry", i))
            ACom->InteractiveEntries().Items(i)->Area().ID = made("entry", i);
}

template <typename L, typename... A>
void CallLastFirst(const L &AList, A &&...AArgs)
{
    // A handler may unregister itself: call a copy.
    const auto copy = AList;
    for (qsizetype i = copy.size() - 1; i >= 0; --i)
        copy[i].Handler(AArgs...);
}

TZorvGroup *AsGroup(TZorvComponent *ACom)
{
    return qobject_cast<TZorvGroup *>(ACom);
}

/** Far deeper than groups a designer nests. Components nest as the XML they are read from
 *  nests, and building, drawing, saving and freeing them goes down the tree by recursion:
 *  a page or sheet from outside nested deeper is refused, not built until the stack ends. */
constexpr int kMaxGroupNesting = 200;

/** How many groups hold AGroup. */
int GroupNesting(const TZorvComponent *AGroup)
{
    int depth = 0;
    for (const TZorvGroupBase *p = AGroup->ParentGroup(); p && depth <= kMaxGroupNesting; p = p->ParentGroup())
        ++depth;
    return depth;
}

/** Asks for the memory of the element a build reads next, while the current
 *  one is built. Building a component waits mostly on memory: a page's element
 *  (some 20 nodes and 45 attributes) is first met node by node, deep inside
 *  the component's reading, each node a pointer away from the last. pugixml
 *  lays an element's nodes, and the texts of a copied or written page, out one
 *  after another right behind the element itself, so the first kilobytes there
 *  are the element; a page laid out otherwise only loses the hint. */
void PrefetchElement(pugi::xml_node AElement)
{
    // About one stored component: 4.7 KB median on a saved page, 3.1 KB parsed
    // in place (its texts stay in the parsed buffer).
    constexpr int kBytes = 6 * 1024;
    if (const char *p = reinterpret_cast<const char *>(AElement.internal_object()))
        for (int k = 0; k < kBytes; k += 64)
            __builtin_prefetch(p + k);
}

/** Elements' kinds as texts, one shared copy per kind for the elements of one
 *  build: every component keeps its kind's name, and a group holds a handful
 *  of kinds many times. Gives exactly what XmlAttrStr gives. */
class TKindTexts
{
public:
    QString Of(pugi::xml_attribute AAttr)
    {
        if (!AAttr)
            return QString();
        const char *value = AAttr.value();
        for (const TKnown &k : FKnown)
            if (!k.Utf8.isNull() && std::strcmp(k.Utf8.constData(), value) == 0)
                return k.Text;
        const QString text = XmlAttrStr(AAttr);
        FKnown[FNext] = {QByteArray(value), text};
        FNext = (FNext + 1) % FKnown.size();
        return text;
    }

private:
    struct TKnown
    {
        QByteArray Utf8;
        QString Text;
    };
    std::array<TKnown, 8> FKnown;
    size_t FNext = 0;
};

/** Attributes a build gives an element for the component's own reading (kind,
 *  caption, place, z-order), put back as stored once the component has read
 *  it: a build never changes the XML it builds from, which may be the page's
 *  own document. An attribute already holding the text is not touched. */
class TReadOverlay
{
public:
    explicit TReadOverlay(pugi::xml_node AElement) : FElement(AElement) {}
    TReadOverlay(const TReadOverlay &) = delete;
    TReadOverlay &operator=(const TReadOverlay &) = delete;
    ~TReadOverlay() { Restore(); }

    /** AName: a literal (kept until the restore). */
    void Set(const char *AName, const QByteArray &AText)
    {
        pugi::xml_attribute a = FElement.attribute(AName);
        if (a && AText == a.value())
            return;
        FOld.push_back({AName, bool(a), a ? QByteArray(a.value()) : QByteArray()});
        (a ? a : FElement.append_attribute(AName)).set_value(AText.constData());
    }
    void Restore()
    {
        for (auto it = FOld.rbegin(); it != FOld.rend(); ++it) {
            if (it->Had)
                FElement.attribute(it->Name).set_value(it->Text.constData());
            else
                FElement.remove_attribute(it->Name);
        }
        FOld.clear();
    }

private:
    struct TOld
    {
        const char *Name;
        bool Had;
        QByteArray Text;
    };
    pugi::xml_node FElement;
    std::vector<TOld> FOld;
};

/** The stored IDs one build met, by a hash of their text: a page holds
 *  thousands of components and, as a rule, no ID twice, so a component costs
 *  one hash and no allocation; a hash met before is confirmed by the group's
 *  components themselves (a repeated ID, or two texts of one hash). */
class TStoredIDs
{
public:
    /** Whether a component of AGroup already holds AID (notes the ID). */
    bool Taken(const QString &AID, const QList<TZorvComponent *> &AGroup)
    {
        const std::u16string_view text(reinterpret_cast<const char16_t *>(AID.utf16()), size_t(AID.size()));
        const size_t hash = std::hash<std::u16string_view>{}(text) | 1; // 0 marks a free slot
        if ((FCount + 1) * 2 > FSlots.size())
            Grow();
        if (Note(hash))
            return false;
        for (const TZorvComponent *c : AGroup)
            if (c->ID() == AID)
                return true;
        return false;
    }

private:
    /** True when the hash was new. */
    bool Note(size_t AHash)
    {
        const size_t mask = FSlots.size() - 1;
        for (size_t i = AHash & mask;; i = (i + 1) & mask) {
            if (FSlots[i] == 0) {
                FSlots[i] = AHash;
                ++FCount;
                return true;
            }
            if (FSlots[i] == AHash)
                return false;
        }
    }
    void Grow()
    {
        const std::vector<size_t> old = std::exchange(FSlots, std::vector<size_t>(std::max<size_t>(64, FSlots.size() * 2)));
        FCount = 0;
        for (size_t h : old)
            if (h != 0)
                Note(h);
    }

    std::vector<size_t> FSlots;
    size_t FCount = 0;
};

} // namespace

TZorvGroup::TZorvGroup(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                       TZorvComContext AContext)
    : TZorvGroupBase(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    SetMinSize(QSizeF(1, 1));
}

TZorvGroup::~TZorvGroup()
{
    qDeleteAll(FDelayFreeItems);
    FDelayFreeItems.clear();
}

IGroupWorker *TZorvGroup::GroupWorker() const
{
    return dynamic_cast<IGroupWorker *>(GetPageWorker());
}

bool TZorvGroup::IsActiveGroup() const
{
    IGroupWorker *w = GroupWorker();
    return w && w->ActiveGroup() == this;
}

// ---- lookups ----------------------------------------------------------------

TZorvComponent *TZorvGroup::GetComByID(const QString &AComID, bool UseRecursion) const
{
    for (TZorvComponent *c : FItems) {
        if (c->ID() == AComID)
            return c;
        if (UseRecursion)
            if (TZorvGroup *g = AsGroup(c))
                if (TZorvComponent *found = g->GetComByID(AComID, true))
                    return found;
    }
    return nullptr;
}

TZorvComponent *TZorvGroup::GetComByAlias(const QString &AAlias) const
{
    for (TZorvComponent *c : FItems) {
        if (c->Alias() == AAlias)
            return c;
        if (TZorvGroup *g = AsGroup(c))
            if (TZorvComponent *found = g->GetComByAlias(AAlias))
                return found;
    }
    return nullptr;
}

int TZorvGroup::GetComCount() const
{
    int n = 0;
    for (TZorvComponent *c : FItems) {
        ++n;
        if (TZorvGroup *g = AsGroup(c))
            n += g->GetComCount();
    }
    return n;
}

void TZorvGroup::GetAllChildComs(QList<TZorvComponent *> &AList) const
{
    for (TZorvComponent *c : FItems) {
        if (TZorvGroup *g = AsGroup(c))
            g->GetAllChildComs(AList);
        AList.append(c);
    }
}

TZorvRootGroup *TZorvGroup::RootGroup()
{
    TZorvGroup *g = this;
    while (auto *up = dynamic_cast<TZorvGroup *>(g->parentItem()))
        g = up;
    if (!g->IsRootGroup())
        while (auto *pg = dynamic_cast<TZorvGroup *>(g->ParentGroup()))
            g = pg;
    if (auto *root = qobject_cast<TZorvRootGroup *>(g))
        return root;
    RaiseError(QStringLiteral("Zorvane internal error, not find root group!"));
}

TZorvGroup *TZorvGroup::GetOwnerPanel()
{
    return dynamic_cast<TZorvGroup *>(ParentGroup());
}

TZorvGroup *TZorvGroup::GetChildGroupIfIgnoreSelfEdit() const
{
    TZorvGroup *found = nullptr;
    for (TZorvComponent *c : FItems)
        if (TZorvGroup *g = AsGroup(c); g && g->isVisible() && g->IsIgnoreParentGroupEdit())
            found = g;
    return found;
}

QRectF TZorvGroup::GetContentAbsoluteBounds() const
{
    if (FIsAllowEmpty && FItems.isEmpty()) {
        auto *self = const_cast<TZorvGroup *>(this);
        TZorvRootGroup *root = self->RootGroup();
        return root->mapRectToScene(QRectF(0, 0, root->Width(), root->Height()));
    }
    double l = 1000000, t = 1000000, r = 0, b = 0;
    for (TZorvComponent *c : FItems) {
        const QRectF a = c->GetAbsoluteRect();
        l = std::min(l, a.left());
        t = std::min(t, a.top());
        r = std::max(r, a.right());
        b = std::max(b, a.bottom());
    }
    return QRectF(QPointF(l, t), QPointF(r, b));
}

QString TZorvGroup::GetDisplayName()
{
    if (Model())
        return TZorvComponent::GetDisplayName();
    return TZorvFactory::GetGroupDisplayName(TypeID());
}

// ---- selection ------------------------------------------------------------------

void TZorvGroup::AddComToSelItems(TZorvComponent *ACom)
{
    if (!ACom)
        return;
    if (!FSelItems.contains(ACom))
        FSelItems.append(ACom);
    ACom->SetIsSelected(true);
}

void TZorvGroup::RemoveComToSelItems(TZorvComponent *ACom)
{
    if (!ACom)
        return;
    FSelItems.removeAll(ACom);
    ACom->SetIsSelected(false);
}

void TZorvGroup::SelNone(bool IsUpadteSelection)
{
    FSelItems.clear();
    for (TZorvComponent *c : FItems)
        c->SetIsSelected(false);
    if (IsUpadteSelection) {
        if (IPageWorker *w = GetPageWorker())
            w->UpdateSelection(true);
        update();
    }
    NotificationComsSelecteChanged();
}

void TZorvGroup::SelOneItem(TZorvComponent *ACom)
{
    FSelItems.clear();
    if (ACom)
        FSelItems.append(ACom);
    for (TZorvComponent *c : FItems)
        c->SetIsSelected(c == ACom);
    NotificationComsSelecteChanged();
    if (IPageWorker *w = GetPageWorker())
        w->UpdateSelection(true);
    update();
}

void TZorvGroup::SelCurrentItems()
{
    if (FSelItems.isEmpty()) {
        SelNone(true);
        return;
    }
    std::stable_sort(FSelItems.begin(), FSelItems.end(),
                     [](TZorvComponent *a, TZorvComponent *b) { return a->ZOrder() < b->ZOrder(); });
    if (FSelItems.size() == 1) {
        SelOneItem(FSelItems.first());
        return;
    }
    for (TZorvComponent *c : FSelItems)
        c->SetIsSelected(true);
    if (IPageWorker *w = GetPageWorker())
        w->UpdateSelection(true);
    NotificationComsSelecteChanged();
}

TComSelectionMode TZorvGroup::GetComSelecionMode() const
{
    if (FSelItems.isEmpty())
        return CsNone;
    for (TZorvComponent *c : FSelItems)
        if (c->TypeID() != FSelItems.first()->TypeID())
            return CsMultiType;
    return CsSameType;
}

QRectF TZorvGroup::GetAvailableComsRect(const QList<TZorvComponent *> &AComs) const
{
    if (AComs.isEmpty()) {
        if (FIsChildrenLayoutAutoSize && FIsAllowEmpty)
            return QRectF(FEmptyPos, FEmptySize);
        return QRectF();
    }
    QRectF r = AComs.first()->GetValidBound();
    for (TZorvComponent *c : AComs)
        r |= c->GetValidBound();
    return r;
}

// ---- creating ---------------------------------------------------------------------

TZorvComponent *TZorvGroup::CreateNewCom(const QString &TypeID, QPointF Pos, bool IsAddUndo, const QString &AAlias)
{
    if (!FIsForceCreateChild) {
        if (FEditMode == emCreateDeleteChildDeny)
            return nullptr;
        if (!IsRootGroup() && IsInvisualInteractiveCom(TypeID))
            return nullptr;
    }
    IGroupWorker *w = GroupWorker();
    if (IsAddUndo && w && !w->CheckCanEdit("adding a component"))
        return nullptr;
    TZorvComponent *com = GlobalFactory().CreateComponent(TypeID, this, -1);
    if (!com)
        return nullptr;
    com->SetAlias(AAlias);
    // A new line is drawn straight and bent through the editor's adjuster.
    if (auto *line = qobject_cast<TZorvLine *>(com)) {
        IPageWorker *pw = GetPageWorker();
        line->MakeStraightAtCreation(pw ? pw->CurveAdjuster() : nullptr);
    }
    if (!FItems.contains(com))
        InsertItem(com, -1);
    com->SetZOrder(int(FItems.size()) - 1);
    SetInvisualComsBringtoFront();
    const QPointF pos = w ? w->VerifyComPos(Pos, com->Width(), com->Height()) : Pos;
    com->SetPoisition(float(pos.x()), float(pos.y()));
    if (IsRootGroup() && com->IsMobilePlatform())
        if (auto *placed = dynamic_cast<IPlacedOnMobilePage *>(com))
            placed->PlaceOnMobilePage(QSizeF(Width(), Height()));
    TZorvGroup *newGroup = AsGroup(com);
    if (newGroup) {
        // A kind that refuses to be made here (its default children cannot
        // be created) must not stay half made in the group.
        try {
            newGroup->doInitNewCom();
        } catch (...) {
            DetachChild(com);
            delete com;
            throw;
        }
    }
    if (IsAddUndo && w)
        w->AddComsAddUndoCommand({com});
    if (w)
        w->GroupContentChanged(0);
    if (newGroup)
        newGroup->doAfterNewComCreated();
    NotificationComsAdd({com});
    return com;
}

void TZorvGroup::CreateComItemsByXMLStr(const QString &XMLStr, QList<TZorvComponent *> *AResultList, QPointF OffsetPos,
                                        TCreateComFromXMLZOrderMode ZOrderMode, bool IsAddUndo, bool IsForceAsRepeater)
{
    CreateComItemsByXMLBytes(XMLStr.toUtf8(), AResultList, OffsetPos, ZOrderMode, IsAddUndo, IsForceAsRepeater);
}

void TZorvGroup::CreateComItemsByXMLBytes(const QByteArray &AXml, QList<TZorvComponent *> *AResultList,
                                          QPointF OffsetPos, TCreateComFromXMLZOrderMode ZOrderMode, bool IsAddUndo,
                                          bool IsForceAsRepeater)
{
    pugi::xml_document doc;
    const pugi::xml_parse_result res = doc.load_buffer(AXml.constData(), size_t(AXml.size()));
    if (!res)
        RaiseError(QStringLiteral("XML parse error: %1").arg(QString::fromUtf8(res.description())));
    CreateComItemsByXMLNode(doc.document_element(), AResultList, OffsetPos, ZOrderMode, IsAddUndo, IsForceAsRepeater);
}

void TZorvGroup::CreateComItemsByXMLNode(pugi::xml_node ComItemsNode, QList<TZorvComponent *> *AResultList,
                                         QPointF OffsetPos, TCreateComFromXMLZOrderMode ZOrderMode, bool,
                                         bool IsForceAsRepeater)
{
    if (AResultList)
        AResultList->clear();
    // All or nothing: an element that cannot be built (an unknown kind, say)
    // takes away what was built before it, so outside XML that fails leaves
    // the group as it was instead of half pasted and outside the undo history.
    QList<TZorvComponent *> made;
    try {
        BuildChildrenFromXML(this, IsForceAsRepeater, ZOrderMode, OffsetPos, &made, ComItemsNode);
    } catch (...) {
        DropBuiltChildren(made);
        throw;
    }
    if (AResultList)
        *AResultList = made;
    if (IGroupWorker *w = GroupWorker())
        w->GroupContentChanged(0);
}

void TZorvGroup::DropBuiltChildren(const QList<TZorvComponent *> &AMade)
{
    for (qsizetype i = AMade.size() - 1; i >= 0; --i) {
        TZorvComponent *com = AMade[i];
        DetachChild(com);
        delete com;
    }
    if (!AMade.isEmpty() && !(GetPageWorker() && GetPageWorker()->IsPreview()))
        ResetComsZOrder();
}

void TZorvGroup::CreateComItemsByPageXML(pugi::xml_node AControls, QList<TZorvComponent *> *AResultList,
                                         TZOrderRestore &ARestore)
{
    if (AResultList)
        AResultList->clear();
    BuildChildrenFromXML(this, false, zmForceEqual, QPointF(), AResultList, AControls, &ARestore);
    if (IGroupWorker *w = GroupWorker())
        w->GroupContentChanged(0);
}

void TZorvGroup::BuildChildrenFromXML(TZorvGroup *ATarget, bool AIsRepeater, TCreateComFromXMLZOrderMode AMode,
                                      QPointF AOffsetPos, QList<TZorvComponent *> *AResultList, pugi::xml_node ANode,
                                      TZOrderRestore *ANumbering)
{
    if (!ANode)
        return;
    if (GroupNesting(ATarget) > kMaxGroupNesting)
        RaiseError(QStringLiteral("The components are nested more than %1 groups deep.").arg(kMaxGroupNesting));
    IPageWorker *pw = GetPageWorker();
    IGroupWorker *w = GroupWorker();
    const bool inPreview = pw && pw->IsPreview();
    int count = 0;
    // Numbering while reading (one walk of the page instead of two): every element
    // takes the next number, one that is no component too, and the stored children
    // a kind reads but not from here are numbered whole before anything reads them.
    // What a kind keeps as data is never numbered: it is written back as read.
    // Most elements hold no children: the names are told apart by their first
    // letter before a whole comparison (the same element XmlFindChild finds).
    auto innerControls = [](pugi::xml_node AElement) {
        for (pugi::xml_node c = XmlFindChild(AElement, "controlProperties").first_child(); c; c = c.next_sibling()) {
            const char *name = c.name();
            if (name[0] == 'g' && c.type() == pugi::node_element && std::strcmp(name, "groupChildrenDescriptors") == 0)
                return c;
        }
        return pugi::xml_node();
    };
    auto numberInside = [&](pugi::xml_node AElement) {
        if (const pugi::xml_node inner = innerControls(AElement))
            RenumberReadZOrder(inner, ANumbering);
    };
    auto nextElement = [](pugi::xml_node n) {
        do
            n = n.next_sibling();
        while (n && n.type() != pugi::node_element);
        return n;
    };
    pugi::xml_node first = ANode.child("control");
    if (ANumbering) {
        first = ANode.first_child();
        if (first && first.type() != pugi::node_element)
            first = nextElement(first);
    }
    int index = 0;
    // Master instances build their master's children afresh, each a copy: the copies of
    // one build count against one limit, however many instances it holds.
    TCopyBudget masterCopies;
    TStoredIDs storedIDs;
    TKindTexts kindTexts;
    const TZorvMeasureCanvas measureCanvas;
    for (pugi::xml_node el = first; el; el = ANumbering ? nextElement(el) : el.next_sibling("control")) {
        PrefetchElement(el.next_sibling());
        // The three the build itself reads, in one pass over the element's attributes.
        static const TXmlNameSet buildAttrs{"controlID", "controlTypeID", "zOrder"};
        pugi::xml_attribute attrs[3];
        XmlCollectAttrs(el, buildAttrs, attrs);
        if (ANumbering) {
            SetZOrderAttr(el, attrs[2], index++, ANumbering);
            if (std::strcmp(el.name(), "control") != 0)
                continue;
        }
        const QString storedID = XmlAttrStr(attrs[0]);
        const int storedZ = ANumbering ? index - 1 : XmlAttrInt(attrs[2], 0);
        QString typeID = kindTexts.Of(attrs[1]);
        TReadOverlay overlay(el);
        if (AIsRepeater && typeID == QLatin1String("__group__")) {
            typeID = QStringLiteral("RepeaterChildItem");
            overlay.Set("controlTypeID", typeID.toUtf8());
            overlay.Set("caption", TZorvFactory::GetGroupDisplayName(typeID).toUtf8());
        }
        if (!CanContainComType(typeID)) {
            // One element the group may not hold must not drop every later one.
            WriteLog(QStringLiteral("TZorvGroup: a \"%1\" cannot be placed in this group; skipped.").arg(typeID));
            // Numbered as its kind is wherever it is read (a group's content
            // numbered before it is built cannot know it is skipped here).
            if (ANumbering && KindReadsStoredChildren(typeID))
                numberInside(el);
            continue;
        }
        int factoryZ = -1;
        int p = -1;
        switch (AMode) {
        case zmReference:
        case zmReferenceEx:
            factoryZ = p = storedZ + count + 1;
            break;
        case zmForceEqual:
        case zmForceEqualEx:
            factoryZ = p = storedZ;
            break;
        case zmAuto:
            break;
        }
        // A component stored without an ID, or with one an earlier component of
        // this build took, gets a new one: undo finds a component by its group
        // and ID, and would find none, or the other one.
        bool takesStoredID =
            (AMode == zmForceEqual || AMode == zmForceEqualEx || AMode == zmReferenceEx) && !storedID.isEmpty();
        if (takesStoredID && storedIDs.Taken(storedID, ATarget->FItems))
            takesStoredID = false;
        // The kind's constructor and its reading measure its text once, after the element is read.
        std::optional<TZorvMeasureHold> measureHold(std::in_place);
        TZorvComContext context;
        context.TakesStoredID = takesStoredID;
        context.IsRead = true;
        TZorvComponent *com = GlobalFactory().CreateComponent(typeID, ATarget, factoryZ, context);
        if (!com)
            RaiseError(QStringLiteral("Unknown component type \"%1\".").arg(typeID));
        // The constructor put the component at its z-order argument (or on top).
        const int last = int(ATarget->FItems.size()) - 1;
        const bool appended = ATarget->FItems.value(last) == com;
        qsizetype now = appended ? last : ATarget->IndexOfItem(com);
        const qsizetype want = (p < 0 || p > last) ? last : p;
        if (now < 0) {
            ATarget->InsertItem(com, int(want));
            now = want;
        } else if (now != want) {
            ATarget->MoveItem(int(now), int(want));
            now = want;
        }
        // Listed at once: a component that fails to read below is taken away
        // with the others of the same failed build (CreateComItemsByXMLNode).
        if (ATarget == this && AResultList)
            AResultList->append(com);
        com->SetZOrder(int(now));
        if (takesStoredID)
            com->_ResetID_(storedID);
        if (!inPreview) {
            // Only an insertion below the top moves the others' numbers.
            if (now != ATarget->FItems.size() - 1)
                ATarget->ResetComsZOrder();
            // A page being numbered already reads the place taken, as a rule.
            if (!ANumbering || com->ZOrder() != storedZ)
                overlay.Set("zOrder", QByteArray::number(com->ZOrder()));
            if (AMode != zmForceEqual && ATarget == this) {
                QPointF pos(XmlGetAttrFloat(el, "x", 0) + AOffsetPos.x(), XmlGetAttrFloat(el, "y", 0) + AOffsetPos.y());
                if (w) {
                    // The element holds the page's stored units, the work area is measured on the
                    // canvas: on a page shown at a scale a component of most of the page's height
                    // would otherwise count as taller than the area and be pushed to its top.
                    QPointF scale = pw ? pw->PageScale() : QPointF(1, 1);
                    scale = QPointF(scale.x() == 0 ? 1 : scale.x(), scale.y() == 0 ? 1 : scale.y());
                    const QPointF shown = w->VerifyComPos(QPointF(pos.x() * scale.x(), pos.y() * scale.y()),
                                                          float(XmlGetAttrFloat(el, "w", 0) * scale.x()),
                                                          float(XmlGetAttrFloat(el, "h", 0) * scale.y()));
                    pos = QPointF(shown.x() / scale.x(), shown.y() / scale.y());
                }
                // Pasted XML may hold any number: kept inside int's range.
                overlay.Set("x", QByteArray::number(RoundHalfEvenToInt(pos.x())));
                overlay.Set("y", QByteArray::number(RoundHalfEvenToInt(pos.y())));
            }
        }
        TZorvGroup *g = AsGroup(com);
        const bool readsChildren = g && typeID != QLatin1String("Master");
        const bool childrenBuiltHere = readsChildren && g->ImmediatelyResolveChildNodes();
        if (ANumbering && readsChildren && !childrenBuiltHere)
            numberInside(el);
        com->SetXmlNode(el);
        overlay.Restore();
        measureHold.reset();
        if (!inPreview) {
            if (w && ATarget != w->WorkerRootGroup()) {
                w->RecordComLayoutRatios(com, 0, 0, ATarget);
            }
            com->SetHitTest(ATarget->IsEditing() && !com->Locked());
        }
        if (g && typeID != QLatin1String("Master")) {
            if (g->ImmediatelyResolveChildNodes()) {
                const TCreateComFromXMLZOrderMode inner =
                    (AMode == zmReference || AMode == zmAuto) ? zmAuto : zmForceEqual;
                g->BuildChildrenFromXML(g, false, inner, QPointF(), nullptr,
                                        el.child("controlProperties").child("groupChildrenDescriptors"),
                                        childrenBuiltHere ? ANumbering : nullptr);
            }
            g->doAfterNewComCreated();
        } else if (g) {
            // A master instance shows its master's current children, with new IDs each time.
            TZorvAbstractDocument *doc = w ? w->WorkerDocument() : nullptr;
            // The instance's own master ID: one recreated while reading has a new ID.
            auto *instance = qobject_cast<TZorvMaster *>(g);
            const QString masterID = instance ? instance->MasterID() : XmlGetAttrStr(el, "masterID");
            pugi::xml_document copy;
            pugi::xml_node root = copy.append_child("root");
            if (AppendMasterChildrenAsRead(doc, masterID, com->ID(), root, &masterCopies))
                g->BuildChildrenFromXML(g, false, zmForceEqual, QPointF(), nullptr, root);
            g->doAfterNewComCreated();
        }
        if (auto *include = g ? dynamic_cast<IIncludePage *>(com) : nullptr)
            include->GetIncludePageHost();
        SteadyMadeAreaIds(com, el);
        ++count;
    }
    // A page being read: its order as stored, and as shown once its popups are raised.
    const bool reading = ANumbering && ATarget == this;
    if (reading)
        FStoredOrderIDs = ChildIDs();
    const bool raised = SetInvisualComsBringtoFront();
    // Nothing raised: the same order, the same list shared.
    if (reading)
        FRaisedOrderIDs = raised ? ChildIDs() : FStoredOrderIDs;
}

void RenumberReadZOrder(pugi::xml_node ANode, TZOrderRestore *ARestore)
{
    // Iterative: groups nested without end in a damaged file must not exhaust the stack.
    QList<pugi::xml_node> pending{ANode};
    while (!pending.isEmpty()) {
        const pugi::xml_node node = pending.takeLast();
        int z = 0;
        for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element)
                continue;
            SetZOrderAttr(c, z++, ARestore);
            if (std::strcmp(c.name(), "control") != 0 ||
                !KindReadsStoredChildren(QString::fromUtf8(c.attribute("controlTypeID").value())))
                continue;
            if (const pugi::xml_node inner = XmlFindChild(XmlFindChild(c, "controlProperties"), "groupChildrenDescriptors"))
                pending.append(inner);
        }
    }
}

void TZorvGroup::ResolveChildNodes()
{
    if (FImmediatelyResolveChildNodes)
        return;
    FImmediatelyResolveChildNodes = true;
    // Built from the children kept when the element was read: the component keeps no XML of its own.
    const std::unique_ptr<pugi::xml_document> kept = std::move(FDeferredChildren);
    if (kept)
        BuildChildrenFromXML(this, false, zmForceEqual, QPointF(), nullptr, kept->first_child());
    TMessageManager::DefaultManager().SendMessage(this, std::make_unique<TScrollAreaThreadLoadedMessage>());
    if (IGroupWorker *w = GroupWorker())
        w->StartOnLoadInteraction(this);
}

TZorvComponent *TZorvGroup::ImportCom(const QString &XMLDataStr, QList<TZorvComponent *> *AList, QPointF Pos)
{
    SelNone(true);
    if (FEditMode == emCreateDeleteChildDeny && !FIsForceCreateChild)
        return nullptr;
    IGroupWorker *w = GroupWorker();
    if (w && !w->CheckCanEdit("importing components"))
        return nullptr;
    QString text = XMLDataStr;
    RemapControlIdsInText(text, int(FItems.size()));
    QList<TZorvComponent *> list;
    FIsStopZOrderChangedNotify = true;
    try {
        CreateComItemsByXMLStr(text, &list, QPointF(std::nearbyint(Pos.x()), std::nearbyint(Pos.y())), zmForceEqualEx);
    } catch (...) {
        FIsStopZOrderChangedNotify = false;
        throw;
    }
    NotificationComsAdd(list);
    FIsStopZOrderChangedNotify = false;
    for (TZorvComponent *c : list)
        AddComToSelItems(c);
    SelCurrentItems();
    if (w)
        w->AddComsAddUndoCommand(list);
    if (AList)
        *AList = list;
    return list.isEmpty() ? nullptr : list.first();
}

void TZorvGroup::CloneCom(QPointF Offset)
{
    IGroupWorker *w = GroupWorker();
    if (FEditMode == emCreateDeleteChildDeny) {
        if (w)
            w->RefreshSelectFrame();
        return;
    }
    if (FSelItems.isEmpty() || (w && !w->CheckCanEdit("cloning components")))
        return;
    // The copies' elements, in selection order, inside one wrapper.
    pugi::xml_document sheet;
    pugi::xml_node root = sheet.append_child("root");
    QList<TZorvComponent *> sources = FSelItems;
    std::stable_sort(sources.begin(), sources.end(),
                     [](TZorvComponent *a, TZorvComponent *b) { return a->ZOrder() < b->ZOrder(); });
    for (TZorvComponent *c : sources)
        c->SaveToXmlNode(root.append_child("control"));
    RemapControlIds(root, -1);
    SelNone(false);
    FIsStopZOrderChangedNotify = true;
    try {
        QList<TZorvComponent *> list;
        CreateComItemsByXMLNode(root, &list, Offset, zmReferenceEx);
        for (TZorvComponent *c : list)
            AddComToSelItems(c);
        NotificationComsAdd(list);
        SelCurrentItems();
        if (w)
            w->AddComsAddUndoCommand(list);
    } catch (const std::exception &e) {
        WriteLog(QStringLiteral("TZorvGroup.CloneCom: %1").arg(QString::fromUtf8(e.what())));
    }
    FIsStopZOrderChangedNotify = false;
}

// ---- deleting and arranging --------------------------------------------------------

bool TZorvGroup::CanDeleteChildCom() const
{
    return FEditMode != emCreateDeleteChildDeny && FEditMode != emReadonly;
}

void TZorvGroup::DetachChild(TZorvComponent *ACom)
{
    FSelItems.removeAll(ACom);
    RemoveItem(ACom);
    ACom->setParentItem(nullptr);
    if (ACom->scene())
        ACom->scene()->removeItem(ACom);
}

void TZorvGroup::RemoveChildCom(TZorvComponent *ACom, bool IsAddUndo, bool AutoUnGroup)
{
    IGroupWorker *w = GroupWorker();
    if (IsAddUndo && w)
        w->AddComsDeleteUndoCommand({ACom});
    if (w)
        w->BeforeComDeleted(ACom);
    DetachChild(ACom);
    delete ACom;
    ResetComsZOrder();
    Q_UNUSED(AutoUnGroup);
}

void TZorvGroup::DeleteCom2(TZorvComponent *ACom, bool IsAddUndo, bool AutoUnGroup, bool IsUpdateInteraction)
{
    if (!ACom)
        return;
    IGroupWorker *w = GroupWorker();
    if (IsAddUndo && w && !w->CheckCanEdit("deleting a component"))
        return;
    if (OnBeforeDeleteCom)
        OnBeforeDeleteCom(ACom, IsUpdateInteraction);
    NotificationComsRemove({ACom});
    FIsStopZOrderChangedNotify = true;
    RemoveChildCom(ACom, IsAddUndo, AutoUnGroup);
    FIsStopZOrderChangedNotify = false;
    NotificationComsZOrderChanged();
    if (w)
        w->GroupContentChanged(1);
}

void TZorvGroup::DeleteSelComs(bool IsAddUndo)
{
    if (!CanDeleteChildCom() || FSelItems.isEmpty())
        return;
    IGroupWorker *w = GroupWorker();
    if (w && !w->CheckCanEdit("deleting components"))
        return;
    if (!FItems.isEmpty())
        FEmptyPos = GetAvailableComsRect(FItems).topLeft();
    const QList<TZorvComponent *> sel = FSelItems;
    NotificationComsRemove(sel);
    FIsStopZOrderChangedNotify = true;
    if (IsAddUndo && w)
        w->AddComsDeleteUndoCommand(sel);
    for (qsizetype i = sel.size() - 1; i >= 0; --i) {
        if (w)
            w->BeforeComDeleted(sel[i]);
        DetachChild(sel[i]);
        delete sel[i];
    }
    ResetComsZOrder();
    SelNone(true);
    FIsStopZOrderChangedNotify = false;
    NotificationComsZOrderChanged();
    if (w)
        w->GroupContentChanged(1);
}

void TZorvGroup::DeleteAllComs(bool ADelayFreeCom, bool IsAddUndo)
{
    if (!CanDeleteChildCom() && !IsRootGroup())
        return;
    IGroupWorker *w = GroupWorker();
    if (!FItems.isEmpty())
        FEmptyPos = GetAvailableComsRect(FItems).topLeft();
    if (IsAddUndo && w)
        w->AddComsDeleteUndoCommand(FItems);
    FSelItems.clear();
    if (!ADelayFreeCom) {
        // Last first: the list and the item's siblings shrink from the end, and the
        // list is never copied (a copy would be detached at the first removal).
        while (!FItems.isEmpty())
            FreeRemovedChild(FItems.takeLast());
        if (w)
            w->GroupContentChanged(2);
        return;
    }
    const QList<TZorvComponent *> items = FItems;
    for (qsizetype i = items.size() - 1; i >= 0; --i) {
        TZorvComponent *c = items[i];
        // A page left while it plays is not played any more: what its components took for
        // the preview (the window's input hooks, timers, popups floating in the root) goes
        // now, while they still stand on the page, not when they are freed at the next page.
        if (c->IsPreview()) {
            if (TZorvGroup *g = AsGroup(c))
                g->SetIsPreviewTree(false);
            else
                c->SetIsPreview(false);
        }
        DetachChild(c);
        {
            QList<TZorvComponent *> all{c};
            if (TZorvGroup *g = AsGroup(c))
                g->GetAllChildComs(all);
            for (TZorvComponent *d : all)
                if (auto *n = dynamic_cast<IComponentDelayReleaseNotify *>(d))
                    n->DoComponentRemovedUINotification();
            FDelayFreeItems.append(c);
        }
    }
    if (w)
        w->GroupContentChanged(2);
}

void TZorvGroup::DestroyDelayedFreeComs()
{
    qDeleteAll(FDelayFreeItems);
    FDelayFreeItems.clear();
}

void TZorvGroup::ResetComsZOrder()
{
    TZorvGroupBase::ResetComsZOrder();
}

int TZorvGroup::IndexOfItem(TZorvComponent *ACom) const
{
    // Children keep their z-order equal to their index; check that first.
    const int z = ACom->ZOrder();
    if (z >= 0 && z < FItems.size() && FItems[z] == ACom)
        return z;
    return int(FItems.indexOf(ACom));
}

void TZorvGroup::InsertItem(TZorvComponent *ACom, int AIndex)
{
    // A new child (its constructor names this group as its parent but has not
    // made it a child item yet) is inserted touching only the children above
    // it, so a page of n components loads in O(n), not O(n^2).
    if (!ACom || ACom->ParentGroup() != this || ACom->parentItem() != nullptr) {
        TZorvGroupBase::InsertItem(ACom, AIndex);
        return;
    }
    const int count = int(FItems.size());
    if (AIndex < 0 || AIndex > count)
        AIndex = count;
    FItems.insert(AIndex, ACom);
    ACom->setParentItem(this);
    ACom->SetZOrder(AIndex);
    for (int i = AIndex; i <= count; ++i)
        FItems[i]->setZValue(FItems[i]->StackZValue(i));
}

bool TZorvGroup::SetInvisualComsBringtoFront()
{
    QList<TZorvComponent *> invisual;
    for (TZorvComponent *c : FItems)
        if (IsInvisualInteractiveCom(c->TypeID()))
            invisual.append(c);
    if (invisual.isEmpty())
        return false;
    bool moved = false;
    for (TZorvComponent *c : invisual) {
        const int from = int(FItems.indexOf(c));
        if (from != FItems.size() - 1) {
            MoveItem(from, int(FItems.size()) - 1);
            moved = true;
        }
    }
    ResetComsZOrder();
    return moved;
}

QList<TZorvComponent *> TZorvGroup::ItemsInStoredOrder() const
{
    // Only while the children stand as the read left them: an order anyone changed
    // since (a component added, removed or moved in depth) is written as shown. The
    // choice depends on the children alone, so an undo back to as read writes the
    // page as it was written before the step.
    if (FStoredOrderIDs.isEmpty() || ChildIDs() != FRaisedOrderIDs)
        return FItems;
    QHash<QString, TZorvComponent *> byID;
    for (TZorvComponent *c : FItems)
        byID.insert(c->ID(), c);
    if (byID.size() != FItems.size())
        return FItems; // IDs given twice: the order cannot be told apart
    QList<TZorvComponent *> order;
    order.reserve(FItems.size());
    for (const QString &id : FStoredOrderIDs)
        order << byID.value(id);
    return order;
}

QStringList TZorvGroup::ChildIDs() const
{
    QStringList ids;
    ids.reserve(FItems.size());
    for (TZorvComponent *c : FItems)
        ids << c->ID();
    return ids;
}

QList<TZorvComponent *> TZorvGroup::ReplaceChildrenByXml(const QStringList &AIDs, const QString &AElementsXml,
                                                         const QStringList &AOrder)
{
    for (const QString &id : AIDs)
        if (TZorvComponent *c = GetComByID(id, false))
            DeleteCom2(c, false, false, false);
    QList<TZorvComponent *> made;
    CreateComItemsByXMLStr(QStringLiteral("<controls>%1</controls>").arg(AElementsXml), &made, QPointF(), zmForceEqual);
    ApplyChildOrder(AOrder);
    return made;
}

void TZorvGroup::ApplyChildOrder(const QStringList &AIDs)
{
    int to = 0;
    for (const QString &id : AIDs) {
        TZorvComponent *c = GetComByID(id, false);
        if (!c)
            continue;
        const int from = int(FItems.indexOf(c));
        if (from != to)
            MoveItem(from, to);
        ++to;
    }
    ResetComsZOrder();
    NotificationComsZOrderChanged();
}

void TZorvGroup::ChangeComsZOrder(TComsZOrderMode AMode)
{
    if (FSelItems.isEmpty())
        return;
    IGroupWorker *w = GroupWorker();
    if (w && !w->CheckCanEdit("changing the z-order"))
        return;
    QList<TZorvComponent *> sel = FSelItems;
    std::stable_sort(sel.begin(), sel.end(), [](TZorvComponent *a, TZorvComponent *b) { return a->ZOrder() < b->ZOrder(); });
    bool continuous = true;
    for (qsizetype i = 1; i < sel.size(); ++i)
        continuous = continuous && sel[i]->ZOrder() == sel[i - 1]->ZOrder() + 1;
    const int last = int(FItems.size()) - 1;
    if (continuous && (AMode == CzSendToBack || AMode == CzBringBackward) && sel.first()->ZOrder() == 0)
        return;
    if (continuous && (AMode == CzBringToFront || AMode == CzBringForward) && sel.last()->ZOrder() == last)
        return;
    const QStringList before = ChildIDs();
    FIsStopZOrderChangedNotify = true;
    auto moveTo = [this](TZorvComponent *c, int to) {
        const int from = int(FItems.indexOf(c));
        to = std::clamp(to, 0, int(FItems.size()) - 1);
        if (from != to)
            MoveItem(from, to);
        ResetComsZOrder();
    };
    switch (AMode) {
    case CzBringToFront:
        for (TZorvComponent *c : sel)
            moveTo(c, int(FItems.size()) - 1);
        break;
    case CzSendToBack:
        for (qsizetype i = sel.size() - 1; i >= 0; --i)
            moveTo(sel[i], 0);
        break;
    case CzBringForward: {
        // Just past the next component above that overlaps the selection, or to the top.
        const QRectF r = GetAvailableComsRect(sel);
        const int zlast = sel.last()->ZOrder();
        int step = last - zlast;
        for (int i = zlast + 1; i <= last; ++i)
            if (FItems[i]->GetValidBound().intersects(r)) {
                step = i - zlast;
                break;
            }
        for (qsizetype i = sel.size() - 1; i >= 0; --i)
            if (sel[i]->ZOrder() < last)
                moveTo(sel[i], sel[i]->ZOrder() + step);
        break;
    }
    case CzBringBackward: {
        const QRectF r = GetAvailableComsRect(sel);
        const int zfirst = sel.first()->ZOrder();
        int step = -zfirst;
        for (int i = zfirst - 1; i >= 0; --i)
            if (FItems[i]->GetValidBound().intersects(r)) {
                step = i - zfirst;
                break;
            }
        for (TZorvComponent *c : sel)
            if (c->ZOrder() > 0)
                moveTo(c, c->ZOrder() + step);
        break;
    }
    }
    SetInvisualComsBringtoFront();
    FIsStopZOrderChangedNotify = false;
    const QStringList after = ChildIDs();
    if (w && before != after)
        w->AddGroupOrderUndoCommand(this, before, after);
    NotificationComsZOrderChanged();
    if (w)
        w->GroupContentChanged(3);
}

// ---- observers --------------------------------------------------------------------

void TZorvGroup::AddComsAddNotify(const void *AKey, TComsEvent AHandler) { AddKeyed(FAddChildEvents, AKey, std::move(AHandler)); }
void TZorvGroup::RemoveComsAddNotify(const void *AKey) { RemoveKeyed(FAddChildEvents, AKey); }
void TZorvGroup::AddComsRemoveNotify(const void *AKey, TComsEvent AHandler) { AddKeyed(FRemoveChildEvents, AKey, std::move(AHandler)); }
void TZorvGroup::RemoveComsRemoveNotify(const void *AKey) { RemoveKeyed(FRemoveChildEvents, AKey); }
void TZorvGroup::AddComsZOrderChangedNotify(const void *AKey, TNotifyEvent AHandler) { AddKeyed(FZOrderChangedEvents, AKey, std::move(AHandler)); }
void TZorvGroup::RemoveComsZOrderChangedNotify(const void *AKey) { RemoveKeyed(FZOrderChangedEvents, AKey); }
void TZorvGroup::AddComsSelectedChangedNotify(const void *AKey, TNotifyEvent AHandler) { AddKeyed(FSelectedsChangedEvents, AKey, std::move(AHandler)); }
void TZorvGroup::RemoveComsSelectedChangedNotify(const void *AKey) { RemoveKeyed(FSelectedsChangedEvents, AKey); }
void TZorvGroup::AddGroupEditChangedNotify(const void *AKey, TNotifyEvent AHandler) { AddKeyed(FEditChangedEvents, AKey, std::move(AHandler)); }
void TZorvGroup::RemoveGroupEditChangedNotify(const void *AKey) { RemoveKeyed(FEditChangedEvents, AKey); }

void TZorvGroup::NotificationComsAdd(const QList<TZorvComponent *> &AComs) { CallLastFirst(FAddChildEvents, AComs); }
void TZorvGroup::NotificationComsRemove(const QList<TZorvComponent *> &AComs) { CallLastFirst(FRemoveChildEvents, AComs); }

void TZorvGroup::NotificationComsZOrderChanged()
{
    if (IsPreview() || FIsStopZOrderChangedNotify)
        return;
    CallLastFirst(FZOrderChangedEvents);
}

void TZorvGroup::NotificationComsSelecteChanged()
{
    if (IsPreview())
        return;
    CallLastFirst(FSelectedsChangedEvents);
}

void TZorvGroup::NotificationGroupEditChanged() { CallLastFirst(FEditChangedEvents); }

void TZorvGroup::SetIsEditing(bool AValue)
{
    if (FIsEditing == AValue)
        return;
    FIsEditing = AValue;
    if (!FIsStopEditChangedNotify)
        NotificationGroupEditChanged();
    FIsStopEditChangedNotify = false;
    if (AValue) {
        FGroupClipchildrenRecordList.clear();
        for (TZorvGroup *g = this; g; g = dynamic_cast<TZorvGroup *>(g->ParentGroup())) {
            const bool clips = g->flags().testFlag(QGraphicsItem::ItemClipsChildrenToShape);
            FGroupClipchildrenRecordList.append({QPointer<TZorvGroup>(g), clips});
            g->setFlag(QGraphicsItem::ItemClipsChildrenToShape, false);
        }
    } else {
        for (const auto &[g, clips] : FGroupClipchildrenRecordList)
            if (g)
                g->setFlag(QGraphicsItem::ItemClipsChildrenToShape, clips);
        FGroupClipchildrenRecordList.clear();
    }
    if (OnEditingStateChange)
        OnEditingStateChange(this, AValue);
}

// ---- persistence --------------------------------------------------------------------

void TZorvGroup::PropertyToXML(pugi::xml_node ComNode)
{
    XmlClearNode(ComNode);
    TZorvComponent::PropertyToXML(ComNode);
    // A container showing an included page holds no children of its own.
    const QList<TZorvLink *> &links = Links().Items();
    if (!links.isEmpty() && links.first()->IsApplyIncludePage)
        return;
    pugi::xml_node props = ComNode.child("controlProperties");
    if (!props)
        props = ComNode.append_child("controlProperties");
    XmlRemoveNode(props.child("groupChildrenDescriptors"));
    pugi::xml_node desc = props.append_child("groupChildrenDescriptors");
    // Children not built yet are written as they were read, so a save never drops them.
    if (FDeferredChildren)
        for (pugi::xml_node c = FDeferredChildren->first_child().first_child(); c; c = c.next_sibling())
            desc.append_copy(c);
    for (TZorvComponent *c : FItems)
        c->SaveToXmlNode(desc.append_child("control"));
}

void TZorvGroup::SetIsPreviewTree(bool AValue)
{
    SetIsPreview(AValue);
    for (TZorvComponent *c : FItems) {
        if (auto *g = qobject_cast<TZorvGroup *>(c))
            g->SetIsPreviewTree(AValue);
        else
            c->SetIsPreview(AValue);
    }
}

void TZorvGroup::XMLToProperty(pugi::xml_node ANode)
{
    TZorvGroupBase::XMLToProperty(ANode);
    if (FImmediatelyResolveChildNodes)
        return;
    FDeferredChildren = std::make_unique<pugi::xml_document>();
    FDeferredChildren->append_copy(ANode.child("controlProperties").child("groupChildrenDescriptors"));
}

void TZorvGroup::AdjustChildrenLayout()
{
    if (FIsEditing || !FIsChildrenLayoutAutoSize)
        return;
    if (IGroupWorker *w = GroupWorker())
        for (TZorvComponent *c : FItems)
            w->AdjustComBound(c, 0, 0, this);
}

// ---- root group ------------------------------------------------------------------------

TZorvRootGroup::TZorvRootGroup(QGraphicsItem *AParent, IPageWorker *APageWorker)
    : TZorvGroup(nullptr, -1, nullptr, QStringLiteral("__group__"), APageWorker),
      FAbstractDocument(std::make_unique<TPageDocument>()), FPageWorker(APageWorker)
{
    SetIsEditing(true);
    setParentItem(AParent);
}

TZorvRootGroup::~TZorvRootGroup()
{
    // Children before the document their data may point into.
    DeleteAllComs(false);
    DestroyDelayedFreeComs();
}

QString TZorvRootGroup::MakeComID()
{
    return NewGuidString();
}

QString TZorvRootGroup::GetDisplayName()
{
    return MessageTable.Text(msgRootGroup);
}

QList<TZorvComponent *> TZorvRootGroup::UnLockAllComs()
{
    QList<TZorvComponent *> unlocked;
    std::function<void(TZorvGroup *)> walk = [&](TZorvGroup *g) {
        for (TZorvComponent *c : g->Items()) {
            if (c->CanEdited() && c->Locked()) {
                c->SetLocked(false);
                if (g->IsActiveGroup())
                    c->SetHitTest(true);
                unlocked.append(c);
            }
            if (TZorvGroup *sub = qobject_cast<TZorvGroup *>(c))
                walk(sub);
        }
    };
    walk(this);
    return unlocked;
}

bool TZorvGroup::doBeforeSkipPage()
{
    // A child closing itself (a popup) may change the list.
    const QList<TZorvComponent *> items = FItems;
    for (TZorvComponent *c : items)
        if (!c->doBeforeSkipPage())
            return false;
    return TZorvGroupBase::doBeforeSkipPage();
}

void RegisterGroupClasses()
{
    GlobalFactory().RegisterCreator(QStringLiteral("__group__"),
                                    [](TZorvGroupBase *AGroup, int AZOrder, TZorvComData *AComData,
                                       const QString &ATypeID, TZorvComContext AContext) -> TZorvComponent * {
                                        return new TZorvGroup(AGroup, AZOrder, AComData, ATypeID, AContext);
                                    });
}
