#pragma once

#include "UZorvComBase.h"

#include <QHash>
#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <type_traits>

/** Creates a component of one class with the base constructor's arguments. A
 *  creator that takes the page worker alone makes its components build their
 *  own IDs, which a read then replaces: correct, only slower. */
class TZorvComCreator
{
public:
    using TFunction = std::function<TZorvComponent *(TZorvGroupBase *AGroup, int AZOrder, TZorvComData *AComData,
                                                     const QString &ATypeID, TZorvComContext AContext)>;
    TZorvComCreator() = default;
    template <typename F>
        requires std::is_constructible_v<TFunction, F> && (!std::is_same_v<std::decay_t<F>, TZorvComCreator>)
    TZorvComCreator(F AMake) : FMake(std::move(AMake))
    {
    }
    template <typename F>
        requires(!std::is_constructible_v<TFunction, F>) &&
                std::is_invocable_r_v<TZorvComponent *, F &, TZorvGroupBase *, int, TZorvComData *, const QString &,
                                      IPageWorker *>
    TZorvComCreator(F AMake)
        : FMake([make = std::move(AMake)](TZorvGroupBase *g, int z, TZorvComData *d, const QString &id,
                                          TZorvComContext c) mutable { return make(g, z, d, id, c.Worker); })
    {
    }
    explicit operator bool() const { return bool(FMake); }
    TZorvComponent *operator()(TZorvGroupBase *AGroup, int AZOrder, TZorvComData *AComData, const QString &ATypeID,
                               TZorvComContext AContext) const
    {
        return FMake(AGroup, AZOrder, AComData, ATypeID, AContext);
    }

private:
    TFunction FMake;
};

/** One known component type ID and the class it stands for. */
struct TZorvComTypeEntry
{
    const char *TypeID;
    const char *ClassName;
    bool IsGroup;
};

/**
 * A component of a kind whose own class is not built yet: the base
 * behaviour with its catalogue entry, and the look values published as the
 * kinds publish them. It reads what the base reads and keeps every other
 * value its element stores, so a page shown and saved writes them back.
 */
class TZorvGenericCom : public TZorvComponent
{
    Q_OBJECT
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(bool IsAutoSize READ IsAutoSize WRITE SetIsAutoSize)
    Q_PROPERTY(bool SizeLocked READ SizeLocked WRITE SetSizeLocked)
    Q_PROPERTY(TRange *Alpha READ Alpha WRITE SetAlphaRange)
    Q_PROPERTY(ZvTypes::TZorvComStatus2 Status READ Status WRITE SetStatus)
public:
    using TZorvComponent::TZorvComponent;
    void SetAlphaRange(TRange *ARange) { SetAlpha(ARange); }
    const TZorvXmlReadNames *XmlReadNames() const override { return &BaseXmlReadNames(); }
};

/** The group counterpart of TZorvGenericCom, for the group type IDs until the group classes register;
 *  its stored children too are kept as data. */
class TZorvGenericGroup : public TZorvGroupBase
{
    Q_OBJECT
public:
    using TZorvGroupBase::TZorvGroupBase;
    QString GetDisplayName() override;
    const TZorvXmlReadNames *XmlReadNames() const override { return &BaseXmlReadNames(); }
};

/**
 * Turns a component type ID into a component, and answers the questions the
 * editor asks before turning a selection into a popup panel or a master.
 * The table of type IDs is fixed; the kinds register the creators of their
 * classes for their IDs (the generic classes stand in until they do).
 */
class TZorvFactory
{
public:
    TZorvFactory();
    TZorvFactory(const TZorvFactory &) = delete;
    TZorvFactory &operator=(const TZorvFactory &) = delete;

    /** Creates the component of @p ATypeID in @p AGroup at @p AZOrder (as the
     *  base constructor inserts it). An ID outside the table is logged as
     *  "<ID> not found" and raises "<ID> not found.". */
    TZorvComponent *CreateComponent(const QString &ATypeID, TZorvGroupBase *AGroup, int AZOrder,
                                    TZorvComContext AContext = {}) const;
    /** Replaces the creator of a known type ID; an unknown ID raises. */
    void RegisterCreator(const QString &ATypeID, TZorvComCreator ACreator);
    bool IsKnownType(const QString &ATypeID) const { return FCreators.contains(ATypeID); }
    /** The creator registered for a type ID (empty for an unknown one), so that it can be put back. */
    TZorvComCreator CreatorOf(const QString &ATypeID) const { return FCreators.value(ATypeID); }
    /** The class name the table gives an ID; empty for an unknown ID. */
    QString ClassNameOf(const QString &ATypeID) const;

    static bool IsInvisualInteractiveCom(const QString &ATypeID);
    static QString GetGroupDisplayName(const QString &ATypeID);
    static QString GetComDescription(const QString &) { return QString(); }
    /** The parent is a composite combo box, or a popup container is among the enclosing groups. */
    static bool HasPopupParentGroup(const TZorvComponent *ACom);
    /** @p AGroup is a master instance or lies inside one (the page root is not). */
    static bool IsInsideMaster(const TZorvGroupBase *AGroup);
    static bool CanTranstlateToPopup(const TZorvComponent *ACom);
    static bool CanTranstlateToMaster(const TZorvComponent *ACom);

    static const QList<TZorvComTypeEntry> &TypeTable();

private:
    QHash<QString, TZorvComCreator> FCreators;
    // A page holds a few kinds over and over: comparing the type text with the
    // last few asked for costs less than hashing it for the table. Emptied at
    // every change of the creators (components are built on the main thread).
    struct TRecent
    {
        QString TypeID;
        const TZorvComCreator *Creator = nullptr;
    };
    mutable std::array<TRecent, 4> FRecent;
    mutable size_t FRecentNext = 0;
    // KindReadsStoredChildren's answers for these creators.
    mutable QHash<QString, bool> FReadsStoredChildren;

    friend bool KindReadsStoredChildren(const QString &ATypeID);
};

/** The one factory of the program. */
TZorvFactory &GlobalFactory();

/** The component is a master instance. */
bool IsMasterCom(const TZorvComponent *ACom);
/** The component is a popup container (popup panel, hover panel, alert window, popup menu, sliding drawer). */
bool IsPopupContainerCom(const TZorvComponent *ACom);
/** The component's size is fixed by its kind whenever it is read (a master instance takes its
 *  master's size, a popup container's placeholder is always 46 x 46, its backdrop the page's size):
 *  a size given to it in the editor would be gone at the next load, so the editor does not give it one. */
bool IsSizeFixedWhenRead(const TZorvComponent *ACom);
/** The component sits in the page's root group only (a master instance, a popup
 *  container): a group made around it, or an instance's content, would drop it
 *  on the next load, so neither is made. */
bool IsPageRootOnlyCom(const TZorvComponent *ACom);
