#pragma once

#include "UZorvComBase.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>

/** Creates a component of one class with the base constructor's arguments. */
using TZorvComCreator = std::function<TZorvComponent *(TZorvGroupBase *AGroup, int AZOrder, TZorvComData *AComData,
                                                       const QString &ATypeID, IPageWorker *AContext)>;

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

    /** Creates the component of @p ATypeID in @p AGroup at @p AZOrder (as the
     *  base constructor inserts it). An ID outside the table is logged as
     *  "<ID> not found" and raises "<ID> not found.". */
    TZorvComponent *CreateComponent(const QString &ATypeID, TZorvGroupBase *AGroup, int AZOrder,
                                    IPageWorker *AContext = nullptr) const;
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
    // Changes with every change of FCreators (unique across factories): the
    // creators each thread remembers for the last type IDs asked for hold
    // only while it is the same.
    quint64 FGeneration = 0;
    void CreatorsChanged();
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
