/*
 * Maps type ids to creator functions and answers questions about what kind a component is and what
 * it may be turned into. The constructor gives every row of the type table a generic creator, and
 * RegisterCreator later swaps in a specific one for an id already known. CreateComponent looks ids
 * up through a small cache of recent creators, which points into the creator map and must be
 * dropped whenever that map changes. The kind tests accept either a class name or a type id, and
 * the conversion checks combine them with a walk up the parent groups.
 */
#include "UZorvComFactory.h"
#include "UZorvGroup.h"
#include "UZorvStoredChildren.h"

#include <document/UZorvCompositeComBase.h>
#include <foundation/HalvikError.h>
#include <foundation/HalvikLogger.h>
#include <foundation/UMessageTable.h>

#include <memory>

namespace {

const TZorvComTypeEntry kTypeTable[] = {
#include "UZorvComTypeTable.inc"
};

// The ids that count as popup containers even when the component is only a generic one without a
// class of its own.
bool IsInvisualType(const QString &id)
{
    return id == QLatin1String("PopupPanel") || id == QLatin1String("HoverPanel") ||
           id == QLatin1String("AlertWindow") || id == QLatin1String("PopupMenu") ||
           id == QLatin1String("SlidingDrawer");
}

} // namespace

QString TZorvGenericGroup::GetDisplayName()
{
    // Group kinds in the catalogue (the popup containers) carry its title.
    if (Model())
        return TZorvComponent::GetDisplayName();
    return TZorvFactory::GetGroupDisplayName(TypeID());
}

// Tests the class as well as the id, so a generic group created under the id "Master" counts too.
// Null gives false.
bool IsMasterCom(const TZorvComponent *ACom)
{
    return ACom && (ACom->inherits("TZorvMaster") || ACom->TypeID() == QLatin1String("Master"));
}

bool IsPopupContainerCom(const TZorvComponent *ACom)
{
    return ACom && (ACom->inherits("TZorvPopupPanelBase") || IsInvisualType(ACom->TypeID()));
}

bool IsSizeFixedWhenRead(const TZorvComponent *ACom)
{
    // Only the placeholder on the page and its backdrop (which a read sizes to the
    // page): a popup's content (or a sliding drawer's panel) is an ordinary child
    // and keeps the size it is given.
    if (IsMasterCom(ACom) || IsPopupContainerCom(ACom))
        return true;
    const TZorvGroupBase *parent = ACom ? ACom->ParentGroup() : nullptr;
    // The backdrop is recognised by its alias and only as a direct child of a popup container; the
    // same alias elsewhere has no effect.
    return parent && IsPopupContainerCom(parent) && ACom->Alias() == QLatin1String("background");
}

bool IsPageRootOnlyCom(const TZorvComponent *ACom)
{
    return IsMasterCom(ACom) || (ACom && TZorvFactory::IsInvisualInteractiveCom(ACom->TypeID()));
}

TZorvFactory::TZorvFactory()
{
    // If the table held an id twice, the later row would win, since insert replaces the earlier
    // creator.
    for (const TZorvComTypeEntry &e : kTypeTable) {
        if (e.IsGroup) {
            FCreators.insert(QString::fromLatin1(e.TypeID),
                             [](TZorvGroupBase *g, int z, TZorvComData *d, const QString &id, TZorvComContext c) {
                                 return new TZorvGenericGroup(g, z, d, id, c);
                             });
        } else {
            FCreators.insert(QString::fromLatin1(e.TypeID),
                             [](TZorvGroupBase *g, int z, TZorvComData *d, const QString &id, TZorvComContext c) {
                                 return new TZorvGenericCom(g, z, d, id, c);
                             });
        }
    }
}

const QList<TZorvComTypeEntry> &TZorvFactory::TypeTable()
{
    // Copied from the array once, on the first call, so callers can keep the reference.
    static const QList<TZorvComTypeEntry> table(std::begin(kTypeTable), std::end(kTypeTable));
    return table;
}

TZorvComponent *TZorvFactory::CreateComponent(const QString &ATypeID, TZorvGroupBase *AGroup, int AZOrder,
                                              TZorvComContext AContext) const
{
    const TZorvComCreator *creator = nullptr;
    // Unused slots have a null creator and are skipped. A linear scan is enough because a run of
    // components often repeats a few ids.
    for (const TRecent &r : FRecent) {
        if (r.Creator && r.TypeID == ATypeID) {
            creator = r.Creator;
            break;
        }
    }
    if (!creator) {
        const auto it = FCreators.constFind(ATypeID);
        if (it == FCreators.constEnd()) {
            WriteLog(ATypeID + QStringLiteral(" not found"));
            throw EHalvikError(ATypeID + QStringLiteral(" not found."));
        }
        creator = &it.value();
        // The slots are filled in a ring: with four slots, the fifth new id overwrites slot 0. The
        // stored pointer refers to the value inside FCreators, not to a copy.
        FRecent[FRecentNext] = {ATypeID, creator};
        FRecentNext = (FRecentNext + 1) % FRecent.size();
    }
    TZorvComponent *com = (*creator)(AGroup, AZOrder, nullptr, ATypeID, AContext);
    // Runs once the creator has returned, when the object is fully constructed, so it can reach
    // overrides of the concrete class. Creators must therefore not return null.
    com->AfterConstruction();
    return com;
}

void TZorvFactory::RegisterCreator(const QString &ATypeID, TZorvComCreator ACreator)
{
    // Only replaces: an id without a table row throws, so a misspelt id shows up at registration.
    if (!FCreators.contains(ATypeID))
        throw EHalvikError(ATypeID + QStringLiteral(" not found."));
    FCreators.insert(ATypeID, std::move(ACreator));
    // Both caches depend on the old creator. The recent slots point into the map just written to,
    // and a new class may give a different answer about stored children.
    FRecent = {};
    FReadsStoredChildren.clear();
}

// Tells whether components of this kind are built on TZorvGroup. Answers are kept in the factory,
// so each id is probed at most once until a registration clears them.
bool KindReadsStoredChildren(const QString &ATypeID)
{
    const TZorvFactory &factory = GlobalFactory();
    QHash<QString, bool> &answers = factory.FReadsStoredChildren;
    const auto it = answers.constFind(ATypeID);
    if (it != answers.constEnd())
        return *it;
    bool reads = false;
    // "Master" is answered false without building one. Unknown ids also give false, as
    // CreateComponent would throw for them.
    if (ATypeID != QLatin1String("Master") && factory.IsKnownType(ATypeID)) {
        // The kind's class decides: one component made apart, once, tells.
        const std::unique_ptr<TZorvComponent> probe(factory.CreateComponent(ATypeID, nullptr, -2));
        reads = qobject_cast<TZorvGroup *>(probe.get()) != nullptr;
    }
    answers.insert(ATypeID, reads);
    return reads;
}

// Returns the class name from the table, not that of a creator registered later; an unknown id
// gives an empty string.
QString TZorvFactory::ClassNameOf(const QString &ATypeID) const
{
    for (const TZorvComTypeEntry &e : kTypeTable) {
        if (ATypeID == QLatin1String(e.TypeID))
            return QString::fromLatin1(e.ClassName);
    }
    return QString();
}

bool TZorvFactory::IsInvisualInteractiveCom(const QString &ATypeID)
{
    return IsInvisualType(ATypeID);
}

QString TZorvFactory::GetGroupDisplayName(const QString &ATypeID)
{
    if (ATypeID == QLatin1String("__group__"))
        return MessageTable[msgGroup];
    if (ATypeID == QLatin1String("Master"))
        return MessageTable[msgMaster];
    return MessageTable[msgUnknown] + QStringLiteral("...");
}

bool TZorvFactory::HasPopupParentGroup(const TZorvComponent *ACom)
{
    if (!ACom)
        return false;
    const TZorvGroupBase *parent = ACom->ParentGroup();
    // A combo box counts only as the direct parent, whereas the loop below accepts a popup
    // container at any depth. For a button in a group in a PopupPanel, the loop finds the panel at
    // its second step.
    if (parent && (parent->inherits("TCompositeComboBox") || parent->TypeID() == QLatin1String("CompositeComboBox")))
        return true;
    for (const TZorvGroupBase *g = parent; g; g = g->ParentGroup()) {
        if (IsPopupContainerCom(g))
            return true;
    }
    return false;
}

bool TZorvFactory::IsInsideMaster(const TZorvGroupBase *AGroup)
{
    for (const TZorvGroupBase *g = AGroup; g; g = g->ParentGroup()) {
        // Tested before the master check, so a root group ends the walk with false even if it is
        // itself a master.
        if (g->IsRootGroup())
            return false;
        if (IsMasterCom(g))
            return true;
    }
    return false;
}

bool TZorvFactory::CanTranstlateToPopup(const TZorvComponent *ACom)
{
    if (!ACom || !ACom->IsCanTransToOtherCom() || IsMasterCom(ACom))
        return false;
    if (HasPopupParentGroup(ACom))
        return false;
    const auto *asGroup = qobject_cast<const TZorvGroupBase *>(ACom);
    // A group starts the walk at itself and any other component at its parent, since only groups
    // can be links in the chain.
    if (IsInsideMaster(asGroup ? asGroup : ACom->ParentGroup()))
        return false;
    // A composite has the last word, but only after the general checks have passed.
    if (const auto *composite = dynamic_cast<const ICompositeCom *>(ACom))
        return composite->CanConvertToPopupPanel();
    return true;
}

bool TZorvFactory::CanTranstlateToMaster(const TZorvComponent *ACom)
{
    if (!ACom || !ACom->IsCanTransToOtherCom() || IsMasterCom(ACom))
        return false;
    const TZorvGroupBase *parent = ACom->ParentGroup();
    // Only a direct child of the root group qualifies; a component nested in another group is
    // refused.
    if (!parent || !parent->IsRootGroup())
        return false;
    if (const auto *composite = dynamic_cast<const ICompositeCom *>(ACom))
        return composite->CanConvertToMaster();
    return true;
}

TZorvFactory &GlobalFactory()
{
    // Built on first use, so registrations made during start-up find the table's creators already
    // in place.
    static TZorvFactory factory;
    return factory;
}
