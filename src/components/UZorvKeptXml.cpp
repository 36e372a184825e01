#include "UZorvKeptXml.h"

#include <cstring>
#include <string>

// ---------------------------------------------------------------------------
// names a kind reads

TZorvXmlReadNames::TZorvXmlReadNames(const TZorvXmlReadNames *ABase, const TNames &AOwn)
    : FBase(ABase),
      FAttributes{TXmlNameSet(AOwn.ControlAttributes), TXmlNameSet(AOwn.PropertiesAttributes),
                  TXmlNameSet(AOwn.BasicAttributes)},
      FChildren{TXmlNameSet(AOwn.ControlChildren), TXmlNameSet(AOwn.PropertiesChildren),
                TXmlNameSet(std::initializer_list<const char *>{})}
{
    for (int l = 0; l < LvCount; ++l)
        FChildOffset[l] = FBase ? FBase->FChildOffset[l] + FBase->FChildren[l].Size() : 0;
    // This class's names first, as the walk along the chain finds them.
    for (int l = 0; l < LvCount; ++l) {
        QVarLengthArray<const char *, 64> attrs, children;
        QVarLengthArray<qint16, 64> childIndex;
        for (const TZorvXmlReadNames *n = this; n; n = n->FBase) {
            for (int i = 0; i < n->FAttributes[l].Size(); ++i)
                attrs.append(n->FAttributes[l].Name(i));
            for (int i = 0; i < n->FChildren[l].Size(); ++i) {
                children.append(n->FChildren[l].Name(i));
                childIndex.append(qint16(n->FChildOffset[l] + i));
            }
        }
        FChainAttributesMerged[l] = FChainAttributes[l].Assign(attrs);
        FChainChildrenMerged[l] = FChainChildren[l].Assign(children);
        if (FChainChildrenMerged[l])
            std::copy(childIndex.begin(), childIndex.end(), FChainChildIndex[l]);
    }
}

bool TZorvXmlReadNames::ReadsAttribute(TLevel ALevel, const char *AName) const
{
    if (FChainAttributesMerged[ALevel])
        return FChainAttributes[ALevel].IndexOf(AName) >= 0;
    for (const TZorvXmlReadNames *n = this; n; n = n->FBase)
        if (n->FAttributes[ALevel].IndexOf(AName) >= 0)
            return true;
    return false;
}

int TZorvXmlReadNames::ChildIndex(TLevel ALevel, const char *AName) const
{
    if (FChainChildrenMerged[ALevel]) {
        const int i = FChainChildren[ALevel].IndexOf(AName);
        return i >= 0 ? FChainChildIndex[ALevel][i] : -1;
    }
    for (const TZorvXmlReadNames *n = this; n; n = n->FBase)
        if (const int i = n->FChildren[ALevel].IndexOf(AName); i >= 0)
            return n->FChildOffset[ALevel] + i;
    return -1;
}

// ---------------------------------------------------------------------------
// kept nodes

struct TZorvKeptXml::TStore
{
    pugi::xml_document Doc;
};

namespace {

const char *const kLevelNames[TZorvXmlReadNames::LvCount] = {"c", "p", "b"};

/** Nodes a read-name list can name: elements, and processing instructions, which pugixml's child() finds by name too. */
bool IsNamedNode(pugi::xml_node ANode)
{
    const pugi::xml_node_type t = ANode.type();
    return t == pugi::node_element || t == pugi::node_pi;
}

/** A node that holds a value: an element, or text. Comments and processing
 *  instructions hold none, and a snapshot read back (an undo) drops them. */
bool IsValueNode(pugi::xml_node ANode)
{
    const pugi::xml_node_type t = ANode.type();
    return t == pugi::node_element || t == pugi::node_pcdata || t == pugi::node_cdata;
}

/** A copy of AChild as ATarget's last child. */
void CopyChild(pugi::xml_node ATarget, pugi::xml_node AChild)
{
    if (AChild.type() == pugi::node_element)
        XmlCopyNode(ATarget.append_child(AChild.name()), AChild);
    else
        ATarget.append_copy(AChild);
}

/** A kept child as ATarget's last child. Text right after text joins it, as a read of
 *  the written element would: a stored element whose read child between two texts is
 *  written no more (a second one of a name) must not write two texts that a read back
 *  (an undo step, the clipboard) takes for one. */
void AppendKept(pugi::xml_node ATarget, pugi::xml_node AChild)
{
    if (pugi::xml_node last = ATarget.last_child();
        AChild.type() == pugi::node_pcdata && last.type() == pugi::node_pcdata) {
        last.set_value((std::string(last.value()) + AChild.value()).c_str());
        return;
    }
    CopyChild(ATarget, AChild);
}

} // namespace

TZorvKeptXml::~TZorvKeptXml()
{
    if (FStore && FHolder)
        XmlRemoveNode(FHolder);
}

std::unique_ptr<TZorvKeptXml> TZorvKeptXml::Take(pugi::xml_node AElement, const TZorvXmlReadNames &ANames)
{
    std::unique_ptr<TZorvKeptXml> kept;
    // Room for a whole level on the stack: the order is wanted only when something is kept.
    QVarLengthArray<qint16, 64> order[TZorvXmlReadNames::LvCount];
    auto level = [&kept](int ALevel) -> pugi::xml_node {
        if (!kept) {
            kept.reset(new TZorvKeptXml());
            // The thread's store: a record holds it, so it outlives the thread's last record.
            static thread_local std::shared_ptr<TStore> store;
            if (!store)
                store = std::make_shared<TStore>();
            kept->FStore = store;
            kept->FHolder = store->Doc.append_child("k");
        }
        pugi::xml_node &n = kept->FLevel[ALevel];
        if (!n)
            n = kept->FHolder.append_child(kLevelNames[ALevel]);
        return n;
    };
    // The levels' elements as the reading finds them (first node of the name, as child() finds it).
    const pugi::xml_node props = AElement.child("controlProperties");
    const pugi::xml_node levels[TZorvXmlReadNames::LvCount] = {AElement, props, props.child("basic")};
    for (int l = 0; l < TZorvXmlReadNames::LvCount; ++l) {
        const auto lv = TZorvXmlReadNames::TLevel(l);
        const pugi::xml_node el = levels[l];
        if (el.type() != pugi::node_element)
            continue;
        for (pugi::xml_attribute a = el.first_attribute(); a; a = a.next_attribute())
            if (!ANames.ReadsAttribute(lv, a.name()))
                level(l).append_attribute(a.name()).set_value(a.value());
        for (pugi::xml_node c = el.first_child(); c; c = c.next_sibling()) {
            const int index = IsNamedNode(c) ? ANames.ChildIndex(lv, c.name()) : -1;
            if (index >= 0) {
                order[l].append(qint16(index));
            } else if (IsValueNode(c)) {
                CopyChild(level(l), c);
                order[l].append(kKept);
            }
        }
    }
    if (kept)
        for (int l = 0; l < TZorvXmlReadNames::LvCount; ++l)
            if (kept->FLevel[l].first_child())
                kept->FOrder[l] = TOrder(order[l].begin(), order[l].end());
    return kept;
}

int TZorvKeptXml::Count() const
{
    int n = 0;
    for (const pugi::xml_node &level : FLevel) {
        for (pugi::xml_attribute a = level.first_attribute(); a; a = a.next_attribute())
            ++n;
        for (pugi::xml_node c = level.first_child(); c; c = c.next_sibling())
            ++n;
    }
    return n;
}

void TZorvKeptXml::WriteInto(pugi::xml_node AElement, const TZorvXmlReadNames &ANames) const
{
    // The levels' written elements, found before any child moves (made when the component wrote none).
    auto childElement = [](pugi::xml_node AParent, const char *AName) {
        const pugi::xml_node n = AParent.child(AName);
        return n.type() == pugi::node_element ? n : AParent.append_child(AName);
    };
    pugi::xml_node written[TZorvXmlReadNames::LvCount];
    written[TZorvXmlReadNames::LvControl] = AElement;
    if (FLevel[TZorvXmlReadNames::LvProperties] || FLevel[TZorvXmlReadNames::LvBasic])
        written[TZorvXmlReadNames::LvProperties] = childElement(AElement, "controlProperties");
    if (FLevel[TZorvXmlReadNames::LvBasic])
        written[TZorvXmlReadNames::LvBasic] = childElement(written[TZorvXmlReadNames::LvProperties], "basic");
    for (int l = 0; l < TZorvXmlReadNames::LvCount; ++l)
        if (FLevel[l])
            WriteLevel(written[l], TZorvXmlReadNames::TLevel(l), ANames);
}

void TZorvKeptXml::WriteLevel(pugi::xml_node AWritten, TZorvXmlReadNames::TLevel ALevel,
                              const TZorvXmlReadNames &ANames) const
{
    const pugi::xml_node kept = FLevel[ALevel];
    // An attribute the component wrote itself wins over the kept one.
    for (pugi::xml_attribute a = kept.first_attribute(); a; a = a.next_attribute())
        if (!AWritten.attribute(a.name()))
            AWritten.append_attribute(a.name()).set_value(a.value());
    if (!kept.first_child())
        return;

    // The children the component wrote, and which stored child each stands for.
    QVarLengthArray<pugi::xml_node, 32> written;
    QVarLengthArray<int, 32> index;
    QVarLengthArray<bool, 32> placed;
    for (pugi::xml_node c = AWritten.first_child(); c; c = c.next_sibling()) {
        written.append(c);
        index.append(IsNamedNode(c) ? ANames.ChildIndex(ALevel, c.name()) : -1);
        placed.append(false);
    }
    // The stored order: each read child stands where the stored one stood, each kept one as stored.
    // Entries: >= 0 a written child, below 0 the kept child -(entry + 1).
    QVarLengthArray<int, 48> stored;
    int nextKept = 0;
    for (const qint16 code : FOrder[ALevel]) {
        if (code == kKept) {
            stored.append(-(nextKept++ + 1));
            continue;
        }
        for (qsizetype w = 0; w < written.size(); ++w) {
            if (!placed[w] && index[w] == code) {
                placed[w] = true;
                stored.append(int(w));
                break;
            }
        }
    }
    QVarLengthArray<pugi::xml_node, 16> keptNodes;
    for (pugi::xml_node c = kept.first_child(); c; c = c.next_sibling())
        keptNodes.append(c);
    // A child the component wrote anew (none was stored) follows the written child it followed.
    auto isWrittenToo = [&written](pugi::xml_node AKept) {
        if (AKept.type() != pugi::node_element)
            return false;
        for (const pugi::xml_node &w : written)
            if (w.type() == pugi::node_element && std::strcmp(w.name(), AKept.name()) == 0)
                return true;
        return false;
    };
    auto emitWritten = [&](qsizetype AFrom) {
        for (qsizetype w = AFrom; w < written.size() && !placed[w]; ++w)
            AWritten.append_move(written[w]);
    };
    emitWritten(0);
    for (const int entry : stored) {
        if (entry >= 0) {
            AWritten.append_move(written[entry]);
            emitWritten(entry + 1);
        } else if (const pugi::xml_node k = keptNodes.value(-entry - 1); k && !isWrittenToo(k)) {
            // One the component wrote itself wins over the kept one.
            AppendKept(AWritten, k);
        }
    }
}
