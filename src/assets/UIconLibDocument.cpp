/*
 * Reads an icon library's XML index in one pass over a buffer it owns: the parameters first, then
 * the groups, then the items, each handed to a visitor as views into the parsed text. The groups
 * must be complete before the first item, because an item carries a pointer into the group list.
 * LoadFromStream is one such visitor and copies the views into strings that outlive the parse.
 * Errors leave by exception, so a visitor may already have seen some items when reading fails.
 */
#include "UIconLibDocument.h"

#include <foundation/HalvikError.h>
#include <foundation/UMessageTable.h>

#include <pugixml.hpp>

#include <cstring>
#include <vector>

namespace {

QString Text(const char *AUtf8) { return QString::fromUtf8(AUtf8); }

QString Text(std::string_view AUtf8) { return QString::fromUtf8(AUtf8.data(), qsizetype(AUtf8.size())); }

/** Without the characters up to U+0020 at both ends, as the format's ids are trimmed. In UTF-8
 *  those characters are single bytes no other character contains. */
std::string_view TrimControls(const char *AUtf8)
{
    std::string_view v(AUtf8);
    // The cast matters where char is signed: bytes of 0x80 and above would be negative there and
    // be cut off as if they were controls.
    while (!v.empty() && static_cast<unsigned char>(v.front()) <= 0x20)
        v.remove_prefix(1);
    while (!v.empty() && static_cast<unsigned char>(v.back()) <= 0x20)
        v.remove_suffix(1);
    return v;
}

// A name's position in ANames becomes the enum value, so each list must follow its enum's
// declaration order from 0. "ctcharge" matches "CtCharge" at position 1 and gives
// TIconChargeType::CtCharge; an absent attribute arrives as "" and gives the sentinel.
template<typename T, size_t N>
T EnumByName(const char *AName, const char *const (&ANames)[N], T ASentinel)
{
    const QString name = Text(AName);
    for (size_t i = 0; i < N; ++i)
        if (name.compare(QLatin1String(ANames[i]), Qt::CaseInsensitive) == 0)
            return T(i);
    return ASentinel;
}

pugi::xml_node RequiredChild(pugi::xml_node AParent, const char *AName)
{
    pugi::xml_node n = AParent.child(AName);
    if (!n)
        throw EHalvikError(FormatMsg(msgAssetIconIndexMissing, {QLatin1String(AName)}));
    return n;
}

/** A declared group and its key as the index spells it. */
struct TGroupEntry
{
    // Points into the parsed document, so an entry must not outlive it.
    const char *Key;
    TIconGroupItem Item;
};

/** The group an item names: first by its bytes (the usual case, no text made), else by the
 *  text they read as, which is how groups are told apart. */
const TIconGroupItem *FindGroup(const std::vector<TGroupEntry> &AGroups, const char *AKey, std::size_t &AHint)
{
    const std::size_t n = AGroups.size();
    for (std::size_t k = 0; k < n; ++k) {
        // The search starts at the last group matched and wraps round: with 5 groups and a hint of
        // 3 the order is 3, 4, 0, 1, 2. Without groups the loop body never runs, so there is no
        // division by zero.
        const std::size_t i = (AHint + k) % n; // items mostly come group by group
        if (std::strcmp(AGroups[i].Key, AKey) == 0) {
            AHint = i;
            return &AGroups[i].Item;
        }
    }
    const QString key = Text(AKey);
    for (const TGroupEntry &g : AGroups)
        if (g.Item.GroupID == key)
            return &g.Item;
    throw EHalvikError(FormatMsg(msgAssetIconIndexGroupMissing, {key}));
}

} // namespace

void TIconLibDocument::ReadIndex(QByteArray AXml, TIconLibParams &AParams, const TItemVisitor &AVisit)
{
    AParams = TIconLibParams();
    // The nodes and every view taken from them point into AXml's buffer, so both must last until
    // the final visit. AXml is a parameter by value, and its non-const data() detaches from a
    // shared buffer before the parser writes into it.
    pugi::xml_document doc;
    // Parsed in place, the texts kept in their elements: no copy of the index and no node per
    // text, the index holding thousands of one-text elements.
    const pugi::xml_parse_result r =
        doc.load_buffer_inplace(AXml.data(), size_t(AXml.size()), pugi::parse_default | pugi::parse_embed_pcdata);
    if (!r)
        throw EHalvikError(MessageTable[msgAssetIconIndexInvalid]);
    const pugi::xml_node root = doc.document_element();
    const pugi::xml_node params = RequiredChild(root, "params");
    static const char *const charges[] = {"CtFree", "CtCharge"};
    static const char *const owners[] = {"CtSystem", "CtCustom"};
    static const char *const sorts[] = {"StNone", "StTop", "StMostTop"};
    AParams.ChargeType = EnumByName(params.attribute("Charge").value(), charges, TIconChargeType::Unknown);
    AParams.OwnerType = EnumByName(params.attribute("OwnerType").value(), owners, TIconOwnerType::Unknown);
    AParams.SortType = EnumByName(params.attribute("SortType").value(), sorts, TIconSortType::Unknown);
    AParams.LibName = Text(params.attribute("Name").value());

    std::vector<TGroupEntry> groups;
    for (pugi::xml_node g : RequiredChild(root, "groups").children()) {
        if (g.type() != pugi::node_element)
            continue;
        TGroupEntry entry{g.attribute("name").value(), {}};
        TIconGroupItem &item = entry.Item;
        item.GroupID = Text(entry.Key);
        bool ok = false;
        // Text that is no whole number counts as 0: "7" gives 7, while "7a" or an absent attribute
        // gives 0.
        item.Priority = Text(g.attribute("priority").value()).toInt(&ok);
        if (!ok)
            item.Priority = 0;
        item.GroupZn = Text(g.child("zhCN").text().get());
        item.GroupEn = Text(g.child("enUS").text().get());
        // Keys are compared as decoded text, so FindGroup's comparison by text can have one answer
        // only.
        for (const TGroupEntry &other : groups)
            if (other.Item.GroupID == item.GroupID)
                throw EHalvikError(FormatMsg(msgAssetIconIndexGroupTwice, {item.GroupID}));
        // No entry is added once the items are being read: growth would move the entries and leave
        // text.Group dangling.
        groups.push_back(std::move(entry));
    }
    const pugi::xml_node items = RequiredChild(root, "items");
    for (pugi::xml_node n : items.children())
        AParams.ItemCount += n.type() == pugi::node_element ? 1 : 0;
    std::size_t hint = 0;
    // One object serves all items, so a visitor must copy whatever it keeps.
    TIconLibItemText text;
    for (pugi::xml_node n : items.children()) {
        if (n.type() != pugi::node_element)
            continue;
        text.ID = TrimControls(n.attribute("id").value());
        // One pass over the item's and its search key's children, the first of each name counting.
        pugi::xml_node group, keys;
        for (pugi::xml_node c = n.first_child(); c && !(group && keys); c = c.next_sibling()) {
            const char *name = c.name();
            if (!group && name[0] == 'g' && std::strcmp(name, "group") == 0)
                group = c;
            else if (!keys && name[0] == 's' && std::strcmp(name, "searchKey") == 0)
                keys = c;
        }
        // An absent group element reads as an empty key, which raises unless a group with an empty
        // name is declared.
        text.Group = FindGroup(groups, group.text().get(), hint);
        // Called for its exception alone: without keys the loop above has seen every child, so
        // this lookup fails too.
        if (!keys)
            RequiredChild(n, "searchKey");
        pugi::xml_node zn, en, spell;
        for (pugi::xml_node c = keys.first_child(); c && !(zn && en && spell); c = c.next_sibling()) {
            const char *name = c.name();
            if (!zn && std::strcmp(name, "zhCN") == 0)
                zn = c;
            else if (!en && std::strcmp(name, "enUS") == 0)
                en = c;
            else if (!spell && std::strcmp(name, "zhSpell") == 0)
                spell = c;
        }
        // A list that is absent leaves a null node, whose text reads as "".
        text.SearchZn = zn.text().get();
        text.SearchEn = en.text().get();
        text.SearchSpell = spell.text().get();
        AVisit(text);
    }
}

QString TIconLibDocument::SearchText(std::string_view AUtf8)
{
    // Trimming after decoding also removes wide spaces such as U+3000, which a byte-wise trim
    // would leave.
    return Text(AUtf8).trimmed();
}

void TIconLibDocument::LoadFromStream(const QByteArray &AXml)
{
    FLibParams = TIconLibParams();
    FLibItemList.clear();
    try {
        ReadIndex(AXml, FLibParams, [this](const TIconLibItemText &AText) {
            TIconLibItem item;
            item.ID = Text(AText.ID);
            item.Priority = AText.Group->Priority;
            item.GroupZn = AText.Group->GroupZn;
            item.GroupEn = AText.Group->GroupEn;
            item.SearchZn = SearchText(AText.SearchZn);
            item.SearchEn = SearchText(AText.SearchEn);
            item.SearchSpell = SearchText(AText.SearchSpell);
            FLibItemList.append(std::move(item));
        });
    } catch (...) {
        // Items appended before the failing one are dropped too, so a load is all or nothing.
        FLibParams = TIconLibParams();
        FLibItemList.clear();
        throw;
    }
}
