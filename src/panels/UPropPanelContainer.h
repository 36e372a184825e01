#pragma once

#include "FrameComLayout.h"
#include "UZorvPropertyBuilder.h"

#include <foundation/HalvikTypes.h>
#include <foundation/UZorvEnums.h>
#include <platform/ZvMessaging.h>

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QFrame;
class QScrollArea;
class TFrame_PageProperty;
class TCommonPropertyPanel;
class TFrame_InteractivePanel;
class TPositionPropertyPanel;
class TMultiComAdjustModeController;
class TProjectManager;
class TProportionLocker;
class TSizePropertyPanel;
class TTextPropertyPanel;
class TTextPropertyPanel2;
class TVaskAccordion;
class TVaskAccordionItem;
class TVaskTabButtonBar;
class TZorvComponent;
class TZorvLockLayer;
class TZorvPage;
class TZorvPageWorker;
class TZorvPropPanelBase;
class TLinkListBox;
class TPageLinkPanel;
class TZorvLinkDragButton;


/** The page properties frame as the right-hand panel shows it; hiding it lets go of the page. */
class TPagePropertyPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TPagePropertyPanel(QWidget *AOwner = nullptr);
    TFrame_PageProperty *Content() const { return FContent; }
    TZorvPage *Page() const;
    void SetPage(TZorvPage *APage);
    void RefreshPageSize(TZorvPage *APage);
    void SetOnApply(const TApplyPagePropertiesEvent &AValue);
    void setVisible(bool AVisible) override;

protected:
    void resizeEvent(QResizeEvent *AEvent) override;

private:
    TFrame_PageProperty *FContent;
};

/**
 * The right-hand property panel: the "Properties" tab (layout bar, position
 * and size, the two text rows and the grouped properties) and the
 * "Interactions" tab (its sections, the interaction editor) for the
 * selection, and a lock layer over everything while a team project's page is
 * locked by somebody else. It keeps guarded copies of the selection: a
 * component freed meanwhile is skipped.
 */
class TZorvPropPanelContainer : public QWidget
{
    Q_OBJECT
public:
    explicit TZorvPropPanelContainer(QWidget *AOwner = nullptr);
    ~TZorvPropPanelContainer() override;

    /** Shows the open page's own properties (the page panel is made on first use). */
    void LoadPageProperties(TZorvPage *APage);
    /** Shows the panel and, once the page panel exists, its size fields for the page again. */
    void RefreshPageSizeProperty(TZorvPage *APage);
    /** Where the page panel hands its values over (the main window applies them). */
    void SetOnPagePropApplyChange(const TApplyPagePropertiesEvent &AValue);
    TPagePropertyPanel *PagePropertyPanel() const { return FPagePropertyPanel; }
    /** Shows the selection; an empty list changes nothing. */
    void LoadComProperties(TZorvPage *APage, const QList<TZorvComponent *> &AComList);
    void ShowSelf();
    void HideSelf();
    void SwitchPanel(bool IsShowPageProperty);
    /** Selects the tab; a non-empty set opens or closes the interaction section
     *  (open exactly when it holds itComInteraction). */
    void SwitchComPropChildPanel(TZorvComPropPanelType AType, const TZorvInteractionTypeSet &AExpandTypes);
    void UpdatePropControlValue(const QStringList &APropNames);
    /** The editor's announced changes, shown once the event loop turns: a key held down or
     *  an undo of many components fills the rows once, after the canvas has taken the change. */
    void FollowPropChange(const QStringList &APropNames);
    /** Shows the changes still waiting now. */
    void FlushPropChange();
    /** The editor's selection changed: a selection is shown at once, an emptied one once the
     *  current event has been handled, so a selection taken in steps (emptied, then filled)
     *  loads the panel once. */
    void FollowSelection();
    /** Shows the editor's selection now when a change of it is still waiting. */
    void FlushSelection();
    /** While a value typed into the panel is applied, its changes show at once. */
    struct TScopedTypedEdit
    {
        explicit TScopedTypedEdit(TZorvPropPanelContainer &ABox) : Box(ABox) { ++Box.FTypedEdits; }
        ~TScopedTypedEdit() { --Box.FTypedEdits; }
        TScopedTypedEdit(const TScopedTypedEdit &) = delete;
        TScopedTypedEdit &operator=(const TScopedTypedEdit &) = delete;
        TZorvPropPanelContainer &Box;
    };
    void SetComPropEnable(const QString &APropName, bool IsEnabled);
    void SetComPropVisible(const QString &APropName, bool IsVisible, bool IsUpdateAtOnce);
    /** After the selected components were deleted: no builder refers to them any more. */
    void ClearBuilderComListAfterSelComsDelete();
    void SetOnPropertyValueChangeEvents(const TZorvPropertyChangeEvent &AValue);
    void SetOnDeactiveShortCutEvents(const std::function<void(QObject *Sender)> &AValue);
    void SetPageWorker(TZorvPageWorker *AWorker);
    TZorvPageWorker *PageWorker() const { return FPageWorker; }
    void SetProjectManager(TProjectManager *AManager);
    TProjectManager *ProjectManager() const { return FProjectManager; }
    /** The main window's actions whose shortcuts the layout bar's hints show. */
    void SetLayoutActions(const TLayoutBarActions &AActions);

    /** Locks the panel while the open page of a team project may not be edited (a personal project never). */
    void ApplyPageLock(bool IsCanEdit);
    /** The selection still alive, in the order given. */
    QList<TZorvComponent *> CurrentComs() const;
    /** Interactions changed outside the interaction editor (undo, redo, a link dropped on a
     *  component, the event dialog): the editor shows the current component's anew. */
    void ComInteractiveDataChanged();
    /** The fixed upper part of the properties tab: 172 with the text rows, 110 without. */
    int FixedPartHeight() const;

    TLayoutPanel *LayoutPanel() const { return FLayoutPanel; }
    TCommonPropertyPanel *CommonPropPanel() const { return FCommonPropPanel; }
    TPositionPropertyPanel *PositionPanel() const { return FPositionPanel; }
    TSizePropertyPanel *SizePanel() const { return FSizePanel; }
    TTextPropertyPanel *TextFontNamePanel() const { return FTextFontNamePanel; }
    TTextPropertyPanel2 *TextPanel2() const { return FTextPanel2; }
    TVaskTabButtonBar *SwitchBar() const { return FSwitchBar; }
    QWidget *HeadContainer() const { return FHeadContainer; }
    QWidget *LayoutProp() const { return FLayout_Prop; }
    QWidget *LayoutTopProp() const { return FLayout_Top_Prop; }
    QWidget *LayoutInteraction() const { return FLayout_Interaction; }
    TVaskAccordion *InteractionAccordion() const { return FInteractionAccordion; }
    TVaskAccordionItem *PageLinkAccordionItem = nullptr;
    TVaskAccordionItem *ComInteractionAccordionItem = nullptr;
    TFrame_InteractivePanel *InteractivePanel() const { return FInteractivePanel; }
    TZorvLockLayer *LockLayer() const { return FLockLayer; }
    /** Frames the position and size row while two or more components are selected. */
    TMultiComAdjustModeController *AdjustModeController() const { return FAdjustModeController; }
    /** Beside width and height: whether sizes keep their proportion. */
    TProportionLocker *ProportionLocker() const { return FProportionLocker; }
    TLinkListBox *LinkListBox() const { return FLinkListBox; }
    /** The "Page link" section's content; the main window answers its events. */
    TPageLinkPanel *PageLinkPanel() const { return FPageLinkPanel; }
    /** The drag handles of the link list's rows, for the link dragging to hook. */
    QList<TZorvLinkDragButton *> LinkDragBtnItems() const;
    /** Raised after the link list was rebuilt for a component, with its rows' handles. */
    std::function<void(TZorvComponent *ACom, const QList<TZorvLinkDragButton *> &AButtons)> OnLinkRowsBuilt;
    /** Selects row AIndex of the link list; with IsChanged false the entry is not opened. */
    void ChangeSelectedLinkIndex(int AIndex, bool IsChanged);
    /** The entry of the current component the interactions tab shows; -1 without one. */
    int CurrentEntryIndex() const { return FEntryIndex; }

protected:
    void resizeEvent(QResizeEvent *AEvent) override;

private:
    void LayoutTop();
    QStringList FPendingPropNames;
    int FTypedEdits = 0;
    bool FSelectionPending = false;
    void ApplyTabContents();
    void TabSelected(int AIndex);
    void RestoreInteractionSelection(TZorvComponent *ACom);
    void EntrySelected();
    void ArrangeInteraction();
    void FitInteractionPanel();
    void SectionToggled();
    void ApplyTexts();

    TZorvLockLayer *FLockLayer = nullptr;
    QFrame *FLine_sp_Layout = nullptr;
    QFrame *FLine_sp_Text = nullptr;
    QList<QPointer<TZorvComponent>> FCurrentComList;
    bool FHasSelection = false;
    TZorvPage *FCurrentPage = nullptr;
    TVaskAccordion *FInteractionAccordion = nullptr;
    TFrame_InteractivePanel *FInteractivePanel = nullptr;
    QWidget *FHeadContainer = nullptr;
    TVaskTabButtonBar *FSwitchBar = nullptr;
    QScrollArea *FCommonPropPanelScrollBox = nullptr;
    QWidget *FLayout_Prop = nullptr;
    QWidget *FLayout_Interaction = nullptr;
    QWidget *FLayout_Top_Prop = nullptr;
    QWidget *FLayout_SizePos_Prop = nullptr;
    TLayoutPanel *FLayoutPanel = nullptr;
    TCommonPropertyPanel *FCommonPropPanel = nullptr;
    TPositionPropertyPanel *FPositionPanel = nullptr;
    TSizePropertyPanel *FSizePanel = nullptr;
    TMultiComAdjustModeController *FAdjustModeController = nullptr;
    TProportionLocker *FProportionLocker = nullptr;
    TTextPropertyPanel *FTextFontNamePanel = nullptr;
    TTextPropertyPanel2 *FTextPanel2 = nullptr;
    QPointer<TZorvPageWorker> FPageWorker;
    TPagePropertyPanel *FPagePropertyPanel = nullptr;
    TApplyPagePropertiesEvent FOnPagePropApplyChange;
    TProjectManager *FProjectManager = nullptr;
    QList<TZorvPropPanelBase *> FPropPanelList;
    QPointer<TZorvComponent> FOldCom;
    QPointer<TZorvComponent> FCurrentCom;
    int FEntryIndex = -1;
    bool FShowingTexts = true;
    bool FApplyingSections = false;
    TLinkListBox *FLinkListBox = nullptr;
    TPageLinkPanel *FPageLinkPanel = nullptr;
    QList<QPointer<TZorvLinkDragButton>> FLinkDragButtonItems;
    TMessageSubscription FLockSubscription;
    TMessageSubscription FEntryIndexSubscription;
    TMessageSubscription FLanguageSubscription;
};

/** Makes the property panel fill @p APlace (the main window's right-hand place). */
TZorvPropPanelContainer *PlacePropPanelContainer(QWidget *APlace);
/** Ties the panel to a new page editor: its selection fills the panel, the panel's
 *  edits reach the page (a state's value through the state path); with nothing
 *  selected on the page's own level it shows the page's properties, whose Apply
 *  goes to @p AOnPageApply. A null editor hides it. */
void BindPropPanelContainer(TZorvPropPanelContainer *AContainer, TZorvPageWorker *AWorker,
                            const TApplyPagePropertiesEvent &AOnPageApply = nullptr);
/** What the panel shows for the editor's page now: the selection, the page's own
 *  properties when nothing is selected on the page's level, else nothing. */
void RefreshPropPanelContainer(TZorvPropPanelContainer *AContainer, TZorvPageWorker *AWorker);
/** Nothing selected inside an edited group: the members' common properties (hidden for an empty group). */
void ShowEditedGroupMembers(TZorvPropPanelContainer *AContainer, TZorvPageWorker *AWorker);
