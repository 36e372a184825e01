#pragma once

#include "UZorvComBase.h"

#include <foundation/UZorvEnums.h>

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <pugixml.hpp>

#include <functional>
#include <memory>
#include <utility>

class TZorvAbstractDocument;
class TZorvGroup;
class TZorvRootGroup;
class TPageDocument;
class TZOrderRestore;

/** Where components built from XML go in the child list and whether they keep their stored IDs. */
enum TCreateComFromXMLZOrderMode { zmForceEqual, zmReference, zmAuto, zmReferenceEx, zmForceEqualEx };
enum TGroupChildCoordinateMode { cmAbsolute, cmRelative };
enum TComSelectionMode { CsNone, CsSameType, CsMultiType };
enum TComsZOrderMode { CzBringToFront, CzSendToBack, CzBringForward, CzBringBackward };

/**
 * What groups need of the editor beyond IPageWorker: placement, the active
 * group, layout ratios, undo recording and the page's document. The page
 * worker implements it; groups find it by asking their page worker for it,
 * and work without it (no placement correction, no undo) in export or tests.
 */
class IGroupWorker
{
public:
    virtual ~IGroupWorker() = default;
    /** APos corrected so that a component of that size stays where components may be placed. */
    virtual QPointF VerifyComPos(const QPointF &APos, float AWidth, float AHeight) = 0;
    virtual TZorvGroup *ActiveGroup() const = 0;
    virtual TZorvRootGroup *WorkerRootGroup() const = 0;
    /** 0 = created, 1 = deleted, 2 = all deleted, 3 = property changed (the page worker's content-changed kinds). */
    virtual void GroupContentChanged(int AKind) = 0;
    virtual void RecordComLayoutRatios(TZorvComponent *ACom, float AOffsetX, float AOffsetY, TZorvComponent *AControl) = 0;
    virtual void AdjustComBound(TZorvComponent *ACom, float AOffsetX, float AOffsetY, TZorvComponent *AControl) = 0;
    virtual void AddComsAddUndoCommand(const QList<TZorvComponent *> &AComs) = 0;
    virtual void AddComsDeleteUndoCommand(const QList<TZorvComponent *> &AComs) = 0;
    /** Records one z-order step: the group's child IDs before and after. */
    virtual void AddGroupOrderUndoCommand(TZorvGroup *AGroup, const QStringList &ABefore, const QStringList &AAfter) = 0;
    virtual void StartOnLoadInteraction(TZorvGroup *AGroup) = 0;
    virtual void RefreshSelectFrame() = 0;
    /** The open project's document (master pages); null when none. */
    virtual TZorvAbstractDocument *WorkerDocument() const = 0;
    /** The team lock check of every change; false refuses it. */
    virtual bool CheckCanEdit(const char *AOperation) const = 0;
    /** A master instance's children, built from its master page: the editor
     *  drops their interaction targets that the page lacks once it is loaded. */
    virtual void CacheAllMasterChildItems(const QList<TZorvComponent *> &AItems) { Q_UNUSED(AItems); }
    /** ACom is about to be deleted: the editor stops editing it and the groups inside it. */
    virtual void BeforeComDeleted(TZorvComponent *ACom) { Q_UNUSED(ACom); }
};

/**
 * A component that holds other components: the ordered child list (index =
 * z-order, 0 at the bottom), the selected subset, children whose release is
 * delayed, building children from component XML and writing them back, and
 * observers told of changes.
 *
 * Observers are called from the last registered to the first; a key
 * registered twice is held once.
 */
class TZorvGroup : public TZorvGroupBase
{
    Q_OBJECT
public:
    using TComsEvent = std::function<void(const QList<TZorvComponent *> &AComs)>;
    using TNotifyEvent = std::function<void()>;

    TZorvGroup(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
               TZorvComContext AContext = {});
    ~TZorvGroup() override;

    // --- lookups -----------------------------------------------------------
    TZorvComponent *GetComByID(const QString &AComID, bool UseRecursion) const;
    /** Depth first: a child is compared before its own children are searched. */
    virtual TZorvComponent *GetComByAlias(const QString &AAlias) const;
    int GetComCount() const;
    int GetAllChildComCount() const { return GetComCount(); }
    int GetTotalComsCount() const { return GetComCount(); }
    /** Each group's descendants before the group itself, children in list order. */
    void GetAllChildComs(QList<TZorvComponent *> &AList) const;
    TZorvRootGroup *RootGroup();
    virtual TZorvGroup *GetContentPanel() { return this; }
    virtual TZorvGroup *GetOwnerPanel();
    TZorvGroup *GetChildGroupIfIgnoreSelfEdit() const;
    /** The page may be left when no child refuses (asked in list order, groups ask their own). */
    bool doBeforeSkipPage() override;
    QRectF GetContentAbsoluteBounds() const;
    QString GetDisplayName() override;
    IGroupWorker *GroupWorker() const;
    bool IsActiveGroup() const;

    // --- selection ---------------------------------------------------------
    const QList<TZorvComponent *> &SelItems() const { return FSelItems; }
    void AddComToSelItems(TZorvComponent *ACom);
    void RemoveComToSelItems(TZorvComponent *ACom);
    void SelNone(bool IsUpadteSelection);
    void SelOneItem(TZorvComponent *ACom);
    void SelCurrentItems();
    TZorvComponent *GetSelOneItem() const { return FSelItems.size() == 1 ? FSelItems.first() : nullptr; }
    TComSelectionMode GetComSelecionMode() const;
    virtual QRectF GetAvailableComsRect(const QList<TZorvComponent *> &AComs) const;

    // --- creating ----------------------------------------------------------
    /** Creates a child from a type ID (nil when refused or unknown). */
    virtual TZorvComponent *CreateNewCom(const QString &TypeID, QPointF Pos, bool IsAddUndo, const QString &AAlias);
    /** Parses the text (raising on bad XML) and builds from its document element. */
    void CreateComItemsByXMLStr(const QString &XMLStr, QList<TZorvComponent *> *AResultList, QPointF OffsetPos,
                                TCreateComFromXMLZOrderMode ZOrderMode, bool IsAddUndo = false,
                                bool IsForceAsRepeater = false);
    /** The same from the element's bytes as written (an undo's snapshot). */
    void CreateComItemsByXMLBytes(const QByteArray &AXml, QList<TZorvComponent *> *AResultList, QPointF OffsetPos,
                                  TCreateComFromXMLZOrderMode ZOrderMode, bool IsAddUndo = false,
                                  bool IsForceAsRepeater = false);
    void CreateComItemsByXMLNode(pugi::xml_node ComItemsNode, QList<TZorvComponent *> *AResultList, QPointF OffsetPos,
                                 TCreateComFromXMLZOrderMode ZOrderMode, bool IsAddUndo = false,
                                 bool IsForceAsRepeater = false);
    /** A page's components from its "controls" element, as CreateComItemsByXMLNode
     *  with zmForceEqual, each element given "zOrder" 0, 1, 2, ... per level (as
     *  RenumberZOrder does) before it is read; ARestore records every change, so a
     *  build that fails can put the page back as stored. */
    void CreateComItemsByPageXML(pugi::xml_node AControls, QList<TZorvComponent *> *AResultList,
                                 TZOrderRestore &ARestore);
    void ResolveChildNodes();
    TZorvComponent *ImportCom(const QString &XMLDataStr, QList<TZorvComponent *> *AList, QPointF Pos);
    void CloneCom(QPointF Offset);

    // --- deleting and arranging ---------------------------------------------
    bool CanDeleteChildCom() const;
    void DeleteCom2(TZorvComponent *ACom, bool IsAddUndo, bool AutoUnGroup, bool IsUpdateInteraction);
    void DeleteSelComs(bool IsAddUndo);
    void DeleteAllComs(bool ADelayFreeCom, bool IsAddUndo = false);
    void DestroyDelayedFreeComs();
    /** Popup containers and their kin back above every other child. */
    /** True when it moved any. */
    bool SetInvisualComsBringtoFront();
    /** The children in the order their page is written in: while they stand as the
     *  read left them, the page's own order (popup containers the read raised to the
     *  top go back where the page held them); else the order shown. */
    QList<TZorvComponent *> ItemsInStoredOrder() const;
    void ChangeComsZOrder(TComsZOrderMode AMode);
    /** The children's IDs in list order. */
    QStringList ChildIDs() const;
    /** Puts the children into the order of AIDs (IDs not present are skipped, children not named stay after). */
    void ApplyChildOrder(const QStringList &AIDs);
    /** The children AIDs give way to the components of AElementsXml (saved
     *  elements, read with their own IDs), then the children take AOrder;
     *  returns the components made. */
    QList<TZorvComponent *> ReplaceChildrenByXml(const QStringList &AIDs, const QString &AElementsXml,
                                                 const QStringList &AOrder);
    void ResetComsZOrder() override;
    void InsertItem(TZorvComponent *ACom, int AIndex) override;
    /** The child's index, -1 when it is not a child. */
    int IndexOfItem(TZorvComponent *ACom) const;

    // --- observers ---------------------------------------------------------
    void AddComsAddNotify(const void *AKey, TComsEvent AHandler);
    void RemoveComsAddNotify(const void *AKey);
    void AddComsRemoveNotify(const void *AKey, TComsEvent AHandler);
    void RemoveComsRemoveNotify(const void *AKey);
    void AddComsZOrderChangedNotify(const void *AKey, TNotifyEvent AHandler);
    void RemoveComsZOrderChangedNotify(const void *AKey);
    void AddComsSelectedChangedNotify(const void *AKey, TNotifyEvent AHandler);
    void RemoveComsSelectedChangedNotify(const void *AKey);
    void AddGroupEditChangedNotify(const void *AKey, TNotifyEvent AHandler);
    void RemoveGroupEditChangedNotify(const void *AKey);
    void NotificationComsAdd(const QList<TZorvComponent *> &AComs);
    void NotificationComsRemove(const QList<TZorvComponent *> &AComs);
    void NotificationComsZOrderChanged();
    void NotificationComsSelecteChanged();
    void NotificationGroupEditChanged();

    // --- flags ---------------------------------------------------------------
    TModeGroupEditMode EditMode() const { return FEditMode; }
    void SetEditMode(TModeGroupEditMode AValue) { FEditMode = AValue; }
    bool IsForceCreateChild() const { return FIsForceCreateChild; }
    void SetIsForceCreateChild(bool AValue) { FIsForceCreateChild = AValue; }
    bool IsStopZOrdeChangedNotify() const { return FIsStopZOrderChangedNotify; }
    void SetIsStopZOrdeChangedNotify(bool AValue) { FIsStopZOrderChangedNotify = AValue; }
    bool ImmediatelyResolveChildNodes() const { return FImmediatelyResolveChildNodes; }
    void SetImmediatelyResolveChildNodes(bool AValue) { FImmediatelyResolveChildNodes = AValue; }
    bool IsAllowEmpty() const { return FIsAllowEmpty; }
    void SetIsAllowEmpty(bool AValue) { FIsAllowEmpty = AValue; }
    bool IsChildrenLayoutAutoSize() const { return FIsChildrenLayoutAutoSize; }
    void SetIsChildrenLayoutAutoSize(bool AValue) { FIsChildrenLayoutAutoSize = AValue; }
    TGroupChildCoordinateMode ChildrenCoordinateMode() const { return FChildrenCoordinateMode; }
    void SetChildrenCoordinateMode(TGroupChildCoordinateMode AValue) { FChildrenCoordinateMode = AValue; }
    bool IsIgnoreParentGroupEdit() const { return FIsIgnoreParentGroupEdit; }
    void SetIsIgnoreParentGroupEdit(bool AValue) { FIsIgnoreParentGroupEdit = AValue; }
    bool IsEditing() const { return FIsEditing; }
    /** Entering switches clipping off up the chain of containers, leaving restores it. */
    void SetIsEditing(bool AValue);
    bool IsStopEditChangedNotify() const { return FIsStopEditChangedNotify; }
    void SetIsStopEditChangedNotify(bool AValue) { FIsStopEditChangedNotify = AValue; }
    QPointF EmptyPos() const { return FEmptyPos; }
    QSizeF EmptySize() const { return FEmptySize; }
    std::function<void(QObject *Sender, bool IsEditState)> OnEditingStateChange;
    std::function<void(TZorvComponent *ACom, bool IsUpdateInteraction)> OnBeforeDeleteCom;

    // --- persistence -----------------------------------------------------------
    void PropertyToXML(pugi::xml_node ComNode) override;
    /** With children deferred, also keeps the element's children until ResolveChildNodes. */
    void XMLToProperty(pugi::xml_node ANode) override;
    /** Switches this group and every component below it to or from preview. */
    void SetIsPreviewTree(bool AValue);

    // --- hooks -------------------------------------------------------------------
    virtual void AdjustChildrenLayout();
    virtual void doInitNewCom() {}
    virtual void doAfterNewComCreated() {}
    virtual void AdjustChildRect() {}

protected:
    template <typename F>
    struct TKeyed
    {
        const void *Key;
        F Handler;
    };
    template <typename F>
    static void AddKeyed(QList<TKeyed<F>> &AList, const void *AKey, F AHandler)
    {
        for (const auto &e : AList)
            if (e.Key == AKey)
                return;
        AList.append({AKey, std::move(AHandler)});
    }
    template <typename F>
    static void RemoveKeyed(QList<TKeyed<F>> &AList, const void *AKey)
    {
        AList.removeIf([AKey](const TKeyed<F> &e) { return e.Key == AKey; });
    }

    /** ANumbering: number the elements as they are read (CreateComItemsByPageXML). */
    void BuildChildrenFromXML(TZorvGroup *ATarget, bool AIsRepeater, TCreateComFromXMLZOrderMode AMode,
                              QPointF AOffsetPos, QList<TZorvComponent *> *AResultList, pugi::xml_node ANode,
                              TZOrderRestore *ANumbering = nullptr);
    void RemoveChildCom(TZorvComponent *ACom, bool IsAddUndo, bool AutoUnGroup);
    /** Takes a child out of the list and the scene without freeing it. */
    void DetachChild(TZorvComponent *ACom);
    /** Frees the children one CreateComItemsByXMLNode built before it failed. */
    void DropBuiltChildren(const QList<TZorvComponent *> &AMade);

    QList<TZorvComponent *> FSelItems;
    QList<TZorvComponent *> FDelayFreeItems;
    QList<TKeyed<TComsEvent>> FAddChildEvents;
    QList<TKeyed<TComsEvent>> FRemoveChildEvents;
    QList<TKeyed<TNotifyEvent>> FZOrderChangedEvents;
    QList<TKeyed<TNotifyEvent>> FSelectedsChangedEvents;
    QList<TKeyed<TNotifyEvent>> FEditChangedEvents;
    // Guarded: a group above may be dissolved or deleted while this one is edited.
    QList<std::pair<QPointer<TZorvGroup>, bool>> FGroupClipchildrenRecordList;
    bool FIsStopZOrderChangedNotify = false;
    bool FIsStopEditChangedNotify = false;
    bool FImmediatelyResolveChildNodes = true;
    /** The stored children ("groupChildrenDescriptors") while they are deferred. */
    std::unique_ptr<pugi::xml_document> FDeferredChildren;
    /** The children's IDs as their page was read, and once its popups were raised. */
    QStringList FStoredOrderIDs, FRaisedOrderIDs;
    bool FIsChildrenLayoutAutoSize = true;
    bool FIsAllowEmpty = false;
    bool FIsForceCreateChild = false;
    bool FIsAllowChildChangeByResize = true;
    bool FIsIgnoreParentGroupEdit = false;
    bool FIsEditing = false;
    TModeGroupEditMode FEditMode = emNormal;
    TGroupChildCoordinateMode FChildrenCoordinateMode = cmAbsolute;
    QPointF FEmptyPos;
    QSizeF FEmptySize{50, 50};
};

/**
 * The top of a page's component tree: owns the page's component document,
 * makes the IDs of every component of the page and is always being edited.
 */
class TZorvRootGroup : public TZorvGroup
{
    Q_OBJECT
public:
    TZorvRootGroup(QGraphicsItem *AParent, IPageWorker *APageWorker);
    ~TZorvRootGroup() override;

    QString MakeComID() override;
    bool IsRootGroup() const override { return true; }
    QPointF CenterPoint() const { return QPointF(Width() / 2, Height() / 2); }
    QString GetDisplayName() override;
    IPageWorker *PageWorker() const { return FPageWorker; }
    /** Unlocks every locked component that can be edited; returns them. */
    QList<TZorvComponent *> UnLockAllComs();

private:
    std::unique_ptr<TPageDocument> FAbstractDocument;
    IPageWorker *FPageWorker;
};

/** While it lives, the group takes children its edit mode would refuse (its own
 *  parts); the flag it found is back afterwards, also when creating throws. */
class TForceCreateChildScope
{
public:
    explicit TForceCreateChildScope(TZorvGroup *AGroup) : FGroup(AGroup), FOld(AGroup->IsForceCreateChild())
    {
        AGroup->SetIsForceCreateChild(true);
    }
    ~TForceCreateChildScope() { FGroup->SetIsForceCreateChild(FOld); }
    TForceCreateChildScope(const TForceCreateChildScope &) = delete;
    TForceCreateChildScope &operator=(const TForceCreateChildScope &) = delete;

private:
    TZorvGroup *FGroup;
    bool FOld;
};

/** Makes the factory create TZorvGroup for plain groups; start-up calls it (ZvRegisterComponents). */
void RegisterGroupClasses();
