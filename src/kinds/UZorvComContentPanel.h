#pragma once

// Containers that show another page of the project: the scroll area (one
// included page in a scrolled viewport) and the content panel, which stacks
// scroll areas and shows one at a time, switching them with an animation in
// preview. TZorvContentPanelBase is the base of every such stacked container.

#include <components/UZorvComInterface.h>
#include <components/UZorvGroupExts.h>
#include <components/UZorvPartCaption.h>
#include <document/UZorvCompositeComBase.h>
#include <editor/UZorvMultiPanelCmd.h>
#include <editor/UZorvScrollLay.h>
#include <platform/ZvMessaging.h>
#include <document/UZorvTypes.h>
#include <foundation/UZorvEnums.h>

#include <functional>

class TInteractiveEntry;

/** The scroll area's viewport ("ScrollViewPort"): its children, the included page's, are built on demand. */
class TZorvScrollViewPort : public TZorvPanelGroupBase
{
    Q_OBJECT
public:
    TZorvScrollViewPort(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                        TZorvComContext AContext = {});
    /** True while stored children wait to be built. */
    bool HasDeferredChildren() const { return !ImmediatelyResolveChildNodes(); }
    /** Detaches and frees every child. */
    void ClearWhenPreview();
    /** What it shows: the page its area includes. */
    QString GetDisplayName() override;
    void XMLToProperty(pugi::xml_node ANode) override;
    void PropertyToXML(pugi::xml_node ComNode) override;
    /** Made by its area: the caption its kind has always written ("ScrollViewPort") stays in the file. */
    void MadeByArea() { FStoredCaption.Made(*this, QStringLiteral("ScrollViewPort")); }

protected:
    void DoSetIsPreview(bool AValue) override;
    void DoSetIsShow(bool AValue) override;

private:
    TPartCaption FStoredCaption;
};

/**
 * A scroll area ("ScrollArea"): a scrolled window onto an included page. Its
 * settings come from the content panel holding it; it stores nothing of its own.
 */
class TZorvScrollArea : public TZorvPanelGroupBase,
                        public IStackCom,
                        public IIncludePage,
                        public ICompositeCom,
                        public IScrollLayOwner
{
    Q_OBJECT
    Q_PROPERTY(bool CanHoriScroll READ CanHoriScroll WRITE SetCanHoriScroll)
    Q_PROPERTY(bool CanVertScroll READ CanVertScroll WRITE SetCanVertScroll)
public:
    TZorvScrollArea(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                    TZorvComContext AContext = {});
    ~TZorvScrollArea() override;

    TZorvScrollViewPort *ViewPort() const;
    TScrollLay *ScrollLay() const override { return FScrollLayer; }
    /** A layer of its content panel: named so; its caption ("Layer 1") is the layer's own. */
    QString GetDisplayName() override;

    bool CanHoriScroll() const { return FCanHoriScroll; }
    void SetCanHoriScroll(bool AValue);
    bool CanVertScroll() const { return FCanVertScroll; }
    void SetCanVertScroll(bool AValue);
    bool ShowScrollBars() const { return FShowScrollBars; }
    void SetShowScrollBars(bool AValue);
    TZorvContentLayout ContentLayout() const { return FContentLayout; }
    void SetContentLayout(TZorvContentLayout AValue);
    QString PromptTextWhenEmpty() const { return FPromptTextWhenEmpty; }
    /** An empty text brings the default prompt back. */
    void SetPromptTextWhenEmpty(const QString &AValue);

    /** Builds the included content once (the viewport's deferred children) and fits the viewport to it. */
    void LoadContent();
    /** The loaded content stays: nothing to do. */
    void ClearContent() {}
    /** Fits the viewport around its children; relative layout moves them to the origin first. */
    void AdjustViewPortSize();

    // IStackCom / IIncludePage
    int GetSelectedIndex() const override { return 0; }
    bool IsStackChildrenLinkable() const override { return false; }
    void SetSelectedIndex(int) override {}
    void SetLinktoChildren(const QString &ATargetPageID) override;
    IStackCom &IncludeStack() override { return *this; }
    /** Fits the viewport to content already built (nothing while it is deferred). */
    TZorvComponent *GetIncludePageHost() override;

    // ICompositeCom
    bool IsChildrenEditable() const override { return false; }
    bool CanConvertToPopupPanel() const override { return false; }
    bool CanConvertToMaster() const override { return false; }

    void doCreateNewComChildren() override;
    void doAfterNewComCreated() override;
    void PropertyToXML(pugi::xml_node ComNode) override;
    void XMLToProperty(pugi::xml_node ANode) override;
    const TZorvXmlReadNames *XmlReadNames() const override;

protected:
    void DrawContent(QPainter *APainter) override;
    void DoSetIsPreview(bool AValue) override;
    void DoSetIsShow(bool AValue) override;
    void InitNewLink(TZorvLink *ALink) override;

private:
    void ShowScrollLayer();

    TScrollLay *FScrollLayer = nullptr;
    /** Listens for the viewport's word that its content is built; made at the first load of content. */
    TMessageSubscription FLoadedSubscription;
    bool FCanHoriScroll = false;
    QString FPromptTextWhenEmpty;
    TZorvContentLayout FContentLayout = clAbsolute;
    bool FCanVertScroll = false;
    bool FShowScrollBars = true;
};

/**
 * Base of the containers whose children lie on one rectangle and of which one,
 * the selected item, is shown. Kinds fill in the nine virtual operations.
 */
class TZorvContentPanelBase : public TZorvPanelGroupBase,
                              public IContentPanelCom,
                              public ICompositeCom,
                              public IContentPanelRefresh
{
    Q_OBJECT
    // What the interaction run time saves and puts back around a switch; the shown area is
    // chosen on the page, so the property panel offers no row for it.
    Q_PROPERTY(int SelectedIndex READ SelectedIndex WRITE SetSelectedIndex DESIGNABLE false)
public:
    TZorvContentPanelBase(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                          const QString &AComTypeID, TZorvComContext AContext = {});

    int SelectedIndex() const { return FSelectedIndex; }
    TZorvComponent *SelectedItem() const { return FSelectedItem; }
    void SetSelectedItem(TZorvComponent *AItem);
    void SetSelectedItemAlias(const QString &AAlias);
    TStackPanelAniType AniType() const { return FAniType; }
    void SetAniType(TStackPanelAniType AValue) { FAniType = AValue; }
    int AniDuration() const { return FAniDuration; }
    void SetAniDuration(int AValue) { FAniDuration = AValue; }
    TRange *PlayInterval() const { return FPlayInterval.Object(); }
    float PlayIntervalValue() const { return FPlayInterval.Value(); }
    void SetPlayIntervalValue(float AValue);
    /** Moves an item (null: the shown one) in the list order, with undo. */
    void SendItemToBack(TZorvComponent *AItem);
    void BringItemToFront(TZorvComponent *AItem);
    /** Fired after the selected index changed (old, new). */
    std::function<void(int AOld, int ANew)> FSelectedIndexChange;

    // The kinds' operations.
    virtual void PrepareItemForShow(int AIndex);
    virtual TZorvComponent *CreateItem(const QString &ATypeID);
    /** Deletes AItem (null: the shown item), with AWithUndo as one multi-panel step. */
    virtual void DeleteItem(TZorvComponent *AItem, bool AWithUndo);
    virtual void DoSelectedIndexChanged(int) {}
    virtual void AddItem() {}
    virtual void DeleteSelectedItem() {}
    /** Builds in entry 0 the commands that take item AFrom out and bring item ATo in. */
    virtual void BuildSwitchAnimation(int AFrom, int ATo);
    void SetLinktoChildren(const QString &) override {}
    void Refresh() override;

    // IContentPanelCom
    int GetSelectedIndex() const override { return FSelectedIndex; }
    bool IsStackChildrenLinkable() const override { return false; }
    void SetSelectedIndex(int AValue) override;
    QList<TZorvComponent *> GetPanelItems() const override { return Items(); }

    // ICompositeCom
    bool IsChildrenEditable() const override { return false; }
    bool CanConvertToPopupPanel() const override { return true; }
    bool CanConvertToMaster() const override { return true; }

    void SetColor(quint32 AValue) override;
    void doAfterNewComCreated() override;
    void PropertyToXML(pugi::xml_node ComNode) override;
    void XMLToProperty(pugi::xml_node ANode) override;
    const TZorvXmlReadNames *XmlReadNames() const override;

protected:
    void DoSetIsPreview(bool AValue) override;
    /** Runs the group's z-order change for AItem alone, with undo. */
    void ChangeItemZOrder(TZorvComponent *AItem, TComsZOrderMode AMode);
    void RememberItems();

    int FSelectedIndex = -1;
    TZorvComponent *FSelectedItem = nullptr;
    TStackPanelAniType FAniType = spaNone;
    int FAniDuration = 200;
    TRangeField FPlayInterval{6000, 1000, 1000000, 500};
    /** The items' IDs when one was last shown: an undo step's new item is not among them. */
    QStringList FKnownItems;
};

/**
 * The content panel ("ContentPanel"): scroll areas, each including a page, one
 * shown at a time; the quick-action toolbar adds, deletes, orders and
 * recolours them, each add and delete one undo step.
 */
class TZorvContentPanel : public TZorvContentPanelBase, public IIncludePage, public IAssistToolbarCom
{
    Q_OBJECT
    Q_PROPERTY(ZvTypes::TZorvContentLayout ContentLayout READ ContentLayout WRITE SetContentLayout)
    Q_PROPERTY(bool CanHoriScroll READ CanHoriScroll WRITE SetCanHoriScroll)
    Q_PROPERTY(bool CanVertScroll READ CanVertScroll WRITE SetCanVertScroll)
    Q_PROPERTY(bool ShowScrollBars READ ShowScrollBars WRITE SetShowScrollBars)
    Q_PROPERTY(ZvTypes::TStackPanelAniType AniType READ AniType WRITE SetAniType)
public:
    TZorvContentPanel(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                      TZorvComContext AContext = {});

    TZorvScrollArea *Area(int AIndex) const;
    TZorvScrollArea *ShownArea() const;
    TZorvContentLayout ContentLayout() const { return FContentLayout; }
    void SetContentLayout(TZorvContentLayout AValue);
    bool CanHoriScroll() const { return FCanHoriScroll; }
    void SetCanHoriScroll(bool AValue);
    bool CanVertScroll() const { return FCanVertScroll; }
    void SetCanVertScroll(bool AValue);
    bool ShowScrollBars() const { return FShowScrollBars; }
    void SetShowScrollBars(bool AValue);
    bool CanSwitch() const { return FCanSwitch; }
    /** The shown area's title and prompt from the page it includes. */
    void UpdateAreaTitle(const QString &APageID);

    void PrepareItemForShow(int AIndex) override;
    void DoSelectedIndexChanged(int AIndex) override;
    void AddItem() override;
    void DeleteSelectedItem() override;
    void SetLinktoChildren(const QString &ATargetPageID) override;
    void Refresh() override;

    // IIncludePage: the panel is the stack its areas' pages are shown in.
    IStackCom &IncludeStack() override { return *this; }
    TZorvComponent *GetIncludePageHost() override { return this; }

    // IAssistToolbarCom
    TZorvComAssistActionKinds GetKinds() const override;
    QVariant GetValue(TZorvComAssistActionKind AKind) const override;
    void SetValue(TZorvComAssistActionKind AKind, const QVariant &AValue) override;

    void doCreateNewComChildren() override;
    void doAfterNewComCreated() override;
    void doAfterInteractionFinish(bool IsByTerminate) override;
    void PropertyToXML(pugi::xml_node ComNode) override;
    void XMLToProperty(pugi::xml_node ANode) override;
    const TZorvXmlReadNames *XmlReadNames() const override;

protected:
    void DoResized() override;
    void DoSetIsPreview(bool AValue) override;
    void InitNewLink(TZorvLink *ALink) override;
    void FillEventsSupported(QList<TEventReco> &AList) override;
    void InitInteractiveCmdsSupported() override;
    void UpdateInspectorPropsEnabled() override;

private:
    void LayoutItems();
    void PrepareArea(TZorvScrollArea *AArea);
    /** The page open in the editor, empty without one. */
    QString EditedPageID() const;

    TZorvContentLayout FContentLayout = clAbsolute;
    bool FCanHoriScroll = true;
    bool FCanVertScroll = true;
    bool FShowScrollBars = true;
    bool FCanSwitch = true;
    /** The area shown before the current one: a switch pushes it out. */
    int FPreviousIndex = -1;
};

void ZvRegisterContentPanelKinds();
