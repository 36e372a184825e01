/*
 * Shows either a page's properties or those of the selected components, the latter split over a
 * property tab and an interaction tab. The editor's callbacks, wired in BindPropPanelContainer,
 * run through FollowSelection and FlushSelection to RefreshPropPanelContainer, which picks the
 * page view, the component view or a hidden panel. LoadComProperties then fills the sub-panels;
 * their edits go back through the builders to the page worker, whose change callback returns by
 * way of FollowPropChange. A waiting selection change and waiting property names share one rule: a
 * full reload makes the smaller refresh needless. The chosen tab and the expanded sections live in
 * the application options, so they outlast a selection.
 */
#include "UPropPanelContainer.h"

#include "UBeforePaint.h"

#include "FramePageProperty.h"
#include "UPageLinkPanel.h"
#include "UZorvInteractiveStatePopupPanel.h"
#include "UZorvPropertyControl.h"
#include "UZorvPropertyPanel.h"

#include <components/UZorvComBase.h>
#include <components/UZorvGroup.h>
#include <controls/VaskAccordion.h>
#include <controls/VaskTabButtons.h>
#include <document/UZorvDocumentTreeTypes.h>
#include <document/UZorvInteractiveData.h>
#include <document/UZorvTypes.h>
#include <editor/UComStatesCmd.h>
#include <editor/UInteractiveTargetComSelector.h>
#include <editor/ULinkDragButtons.h>
#include <components/UZorvComInterface.h>
#include <interactions/UAnimate.h>
#include <document/UZorvLinksData.h>
#include <document/UZorvAbstractDocument.h>
#include <editor/UZorvLockLayers.h>
#include <editor/UZorvPageWorker.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvLanguage.h>
#include <foundation/UZorvaneOptions.h>
#include <interactions/FrameInteractivePanel.h>
#include <interactions/UInteractiveTargetComTreeSelector.h>

#include <QFrame>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <optional>
#include <utility>

#include <algorithm>

namespace {

// The tab bodies start at 36 + 6 = 42 below the top. Padding is taken off on both sides: a panel
// 270 wide leaves 258 for the rows of the top part.
constexpr int HeadHeight = 36, HeadGap = 6, Padding = 6;

TPropertiesPanelData *PanelOptions()
{
    return GetAppOption()->Properties();
}

QFrame *Separator(QWidget *AParent)
{
    // The line gets a height here and nothing else; its place and width come from LayoutTop.
    auto *line = new QFrame(AParent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: #B9B9B9; border: none;"));
    return line;
}

/** The objects of a guarded list still alive, in order. */
template <typename T>
QList<T *> Alive(const QList<QPointer<T>> &AList)
{
    // A guarded pointer turns null when its object is destroyed, so the result can be shorter than
    // the list, down to empty.
    QList<T *> out;
    for (const QPointer<T> &p : AList)
        if (p)
            out.append(p.data());
    return out;
}

// Goes by the declared Qt properties, inherited ones included, so a new kind of component gets the
// text rows by declaring Text or MultilineText, with no class list to extend here.
bool PublishesText(const TZorvComponent *ACom)
{
    const QMetaObject *m = ACom->metaObject();
    return m->indexOfProperty("Text") >= 0 || m->indexOfProperty("MultilineText") >= 0;
}

} // namespace

TPagePropertyPanel::TPagePropertyPanel(QWidget *AOwner) : QWidget(AOwner), FContent(new TFrame_PageProperty(this)) {}

TZorvPage *TPagePropertyPanel::Page() const
{
    return FContent->Page();
}

void TPagePropertyPanel::SetPage(TZorvPage *APage)
{
    FContent->SetPage(APage);
}

void TPagePropertyPanel::RefreshPageSize(TZorvPage *APage)
{
    FContent->RefreshPageSize(APage);
}

void TPagePropertyPanel::SetOnApply(const TApplyPagePropertiesEvent &AValue)
{
    FContent->OnApply = AValue;
}

// Hiding hands the frame a null page first, so it is not left with a page that may be deleted
// while the panel is out of sight. Showing does not bring the page back: SetPage has to be called
// again, as LoadPageProperties does before it switches.
void TPagePropertyPanel::setVisible(bool AVisible)
{
    if (!AVisible)
        FContent->SetPage(nullptr);
    QWidget::setVisible(AVisible);
}

void TPagePropertyPanel::resizeEvent(QResizeEvent *AEvent)
{
    QWidget::resizeEvent(AEvent);
    FContent->setGeometry(rect());
}

// ---------------------------------------------------------------------------

TZorvPropPanelContainer::TZorvPropPanelContainer(QWidget *AOwner) : QWidget(AOwner)
{
    setAutoFillBackground(true);
    // The main areas have no layout object: resizeEvent, LayoutTop and ArrangeInteraction place
    // them by hand, so a widget added here needs its geometry set there.
    FHeadContainer = new QWidget(this);
    FSwitchBar = new TVaskTabButtonBar(FHeadContainer);
    FSwitchBar->SetRadius(0);
    FSwitchBar->SetStyle(tsFlat);
    FSwitchBar->SetBottomLineVisible(true);
    // The bar keeps this size; resizeEvent merely centres it. In a panel 270 wide it starts at
    // (270 - 257) / 2 = 6.
    FSwitchBar->resize(257, HeadHeight);

    FLayout_Prop = new QWidget(this);
    FLayout_Top_Prop = new QWidget(FLayout_Prop);
    FLayoutPanel = new TLayoutPanel(FLayout_Top_Prop);
    FLine_sp_Layout = Separator(FLayout_Top_Prop);
    FLayout_SizePos_Prop = new QWidget(FLayout_Top_Prop);
    FPositionPanel = new TPositionPropertyPanel(FLayout_SizePos_Prop);
    FSizePanel = new TSizePropertyPanel(FLayout_SizePos_Prop);
    FLine_sp_Text = Separator(FLayout_Top_Prop);
    FTextFontNamePanel = new TTextPropertyPanel(FLayout_Top_Prop);
    FTextPanel2 = new TTextPropertyPanel2(FLayout_Top_Prop);
    FCommonPropPanelScrollBox = new QScrollArea(FLayout_Prop);
    FCommonPropPanelScrollBox->setFrameShape(QFrame::NoFrame);
    FCommonPropPanelScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FCommonPropPanelScrollBox->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Made without a parent because setWidget passes ownership to the scroll area.
    FCommonPropPanel = new TCommonPropertyPanel;
    FCommonPropPanelScrollBox->setWidget(FCommonPropPanel);
    // The area must leave the width of its content alone, since LayoutTop works it out and fixes
    // it.
    FCommonPropPanelScrollBox->setWidgetResizable(false);
    FCommonPropPanelScrollBox->setContentsMargins(Padding, 0, 0, 0);

    FLayout_Interaction = new QWidget(this);
    FLinkListBox = new TLinkListBox(FLayout_Interaction, &FLinkDragButtonItems);
    // Follows the user's clicks and rows set by code alike; code that wants to set a row quietly
    // blocks the list's signals, as LoadComProperties does.
    connect(FLinkListBox, &QListWidget::currentRowChanged, this, [this](int) { EntrySelected(); });
    FInteractionAccordion = new TVaskAccordion(FLayout_Interaction);
    FInteractionAccordion->ItemBarHeight = 32;
    FInteractionAccordion->setAutoFillBackground(true);
    QPalette pal = FInteractionAccordion->palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(0xFFE5E5E5));
    FInteractionAccordion->setPalette(pal);
    PageLinkAccordionItem = FInteractionAccordion->AddAccordionItem(QString(), false);
    ComInteractionAccordionItem = FInteractionAccordion->AddAccordionItem(QString(), false);
    ComInteractionAccordionItem->SetIsExpand(false);
    FPageLinkPanel = new TPageLinkPanel;
    FPageLinkPanel->setContentsMargins(0, 0, 0, 12);
    PageLinkAccordionItem->AddControl(FPageLinkPanel);
    FInteractivePanel = new TFrame_InteractivePanel;
    ComInteractionAccordionItem->AddControl(FInteractivePanel);
    // Hooked up after the collapse above: the handler resizes FInteractivePanel, which must exist
    // by then, and stores the expand states in the options, which building the panel must not
    // change.
    FInteractionAccordion->OnExpandChange = [this](QObject *, bool, TVaskAccordionItem *) { SectionToggled(); };

    // Worker, change handler, loading flag, enabling and refreshing are passed on through this
    // list, so a new property panel has to be added here to take part.
    FPropPanelList = {FPositionPanel, FSizePanel, FTextFontNamePanel, FTextPanel2, FCommonPropPanel};
    for (TZorvPropPanelBase *p : std::as_const(FPropPanelList))
        p->Initia();
    // The link rows belong to the page-link panel, which loads them itself.
    FPropPanelList.append(FPageLinkPanel->LinkPropPanel());
    // The layout is made once here; the heights that follow the selection are set by LayoutTop.
    // Room at both ends for the adjustment-mode brackets, and beside the size panel for the lock.
    FPositionPanel->setGeometry(12, 0, 108, 46);
    FSizePanel->setGeometry(134, 0, 100, 46);
    // The proportion lock stands beside width and height; the adjustment-mode brackets frame
    // the whole row while several components are selected. Both are the page editor's settings.
    FProportionLocker = new TProportionLocker(FLayout_SizePos_Prop);
    // QRect::right() is x + width - 1, here 134 + 100 - 1 = 233, so the lock starts at 236 and
    // leaves two free pixels after the size panel.
    FProportionLocker->setGeometry(FSizePanel->geometry().right() + 3, 4, 8, 38);
    // LoadComProperties reads this setting again, so a change made elsewhere shows with the next
    // components loaded.
    FProportionLocker->SetIsSelected(GetAppOption()->Worker()->IsProportionLocked);
    FProportionLocker->OnChange = [this](QObject *) {
        GetAppOption()->Worker()->IsProportionLocked = FProportionLocker->IsSelected();
    };
    FAdjustModeController = new TMultiComAdjustModeController(FLayout_SizePos_Prop);
    // LayoutTop spreads the brackets over the whole row, so they must lie beneath the position and
    // size panels; on top they would take the clicks meant for those.
    FAdjustModeController->lower();
    FAdjustModeController->hide();
    FAdjustModeController->OnChange = [this](QObject *) {
        const TMultiComAdjustBoundMode mode = FAdjustModeController->Mode();
        GetAppOption()->Worker()->MultiComAdjustBoundMode = mode;
        const QList<TZorvComponent *> coms = CurrentComs();
        for (TZorvPropPanelBase *p : {static_cast<TZorvPropPanelBase *>(FPositionPanel),
                                      static_cast<TZorvPropPanelBase *>(FSizePanel)}) {
            // Set before LoadProperties, so that the reload already works in the new mode. With no
            // live components the mode is still passed on, and the next load uses it.
            p->Builder()->MultiComAdjustBoundMode = int(mode);
            if (!coms.isEmpty())
                p->LoadProperties(coms);
        }
    };

    // Created last, so it lies over everything; the panel takes no input until a page is opened.
    FLockLayer = new TZorvLockLayer(this);
    FLockLayer->SetIsLocked(true);

    FSwitchBar->OnSelected = [this](QObject *, int AIndex) { TabSelected(AIndex); };
    ApplyTexts();
    // Nothing is selected yet, so ApplyTabContents hides both tab bodies and leaves just the head.
    SwitchComPropChildPanel(PtProperty, {});
    FLockSubscription = TMessageSubscription(TMessageManager::DefaultManager().Subscribe<TZorvPageLockedMessage>(
        [this](const void *, TZorvPageLockedMessage &AMsg) { ApplyPageLock(AMsg.IsCanEdit()); }));
    FLanguageSubscription = TMessageSubscription(TMessageManager::DefaultManager().Subscribe<TLanguageChangedMessage>(
        [this](const void *, TLanguageChangedMessage &) { ApplyTexts(); }));
    FEntryIndexSubscription = TMessageSubscription(
        TMessageManager::DefaultManager().Subscribe<TZorvEntryIndexChangedMessage>(
            [this](const void *, TZorvEntryIndexChangedMessage &AMsg) {
                // The index may not fit the rows shown here and is then ignored. A valid one that
                // differs from the current row goes through the list's own signal, so
                // EntrySelected runs as after a click.
                if (AMsg.EntryIndex() >= 0 && AMsg.EntryIndex() < FLinkListBox->count())
                    FLinkListBox->setCurrentRow(AMsg.EntryIndex());
            }));
    resize(270, 700);
}

TZorvPropPanelContainer::~TZorvPropPanelContainer()
{
    // The shared state popup must not announce through builders of panels going away.
    ClearBuilderComListAfterSelComsDelete();
}

void TZorvPropPanelContainer::ApplyTexts()
{
    const int index = FSwitchBar->Items().isEmpty() ? 0 : FSwitchBar->SelectedIndex();
    // The handler is off while titles and index are put back; otherwise a language change could
    // run TabSelected, which writes the tab into the options.
    FSwitchBar->OnSelected = nullptr;
    // Both titles go in as one comma-separated string. Their order fixes the indexes used
    // elsewhere: 0 for properties, 1 for interaction.
    FSwitchBar->SetText(MessageTable[msgPropertyTitle] + QLatin1Char(',') + MessageTable[msgInteractionTitle]);
    FSwitchBar->SetSelectedIndex(index);
    FSwitchBar->OnSelected = [this](QObject *, int AIndex) { TabSelected(AIndex); };
    PageLinkAccordionItem->SetTitle(MessageTable[msgLinkToPage]);
    ComInteractionAccordionItem->SetTitle(MessageTable[msgLinkToCom]);
}

void TZorvPropPanelContainer::ApplyPageLock(bool IsCanEdit)
{
    // The lock applies to team projects alone: in another project type the layer is lifted even
    // when IsCanEdit is false.
    FLockLayer->SetIsLocked(CurrentProjectType == ptTeamProject && !IsCanEdit);
}

void TZorvPropPanelContainer::SetPageWorker(TZorvPageWorker *AWorker)
{
    FPageWorker = AWorker;
    FLayoutPanel->SetPageWorker(AWorker);
    FInteractivePanel->SetPageWorker(AWorker);
    // A null worker is accepted, as BindPropPanelContainer passes one to detach the container; the
    // platform then counts as not mobile.
    FPageLinkPanel->SetIsMobilePlatForm(AWorker && AWorker->ProjectParams().IsMobilePlatform());
    for (TZorvPropPanelBase *p : std::as_const(FPropPanelList))
        p->Builder()->PageWorker = AWorker;
}

void TZorvPropPanelContainer::SetLayoutActions(const TLayoutBarActions &AActions)
{
    FLayoutPanel->SetActions(AActions);
}

void TZorvPropPanelContainer::SetOnPropertyValueChangeEvents(const TZorvPropertyChangeEvent &AValue)
{
    for (TZorvPropPanelBase *p : std::as_const(FPropPanelList))
        p->Builder()->OnPropertyValueChange = AValue;
    // The state popup is shared and not a part of this container, so it reports to the handler
    // that was set last.
    ZorvPropStateManager()->Builder()->OnPropertyValueChange = AValue;
    FPageLinkPanel->SetOnPropertyValueChange(AValue);
}

void TZorvPropPanelContainer::SetProjectManager(TProjectManager *AManager)
{
    FProjectManager = AManager;
    FPageLinkPanel->SetProjectManager(AManager);
}

QList<TZorvLinkDragButton *> TZorvPropPanelContainer::LinkDragBtnItems() const
{
    return Alive(FLinkDragButtonItems);
}

void TZorvPropPanelContainer::ChangeSelectedLinkIndex(int AIndex, bool IsChanged)
{
    if (FLinkListBox->count() == 0 || AIndex == FLinkListBox->currentRow())
        return;
    // A blocker on a null object does nothing. With IsChanged the new row is announced and
    // EntrySelected runs; without it the list moves silently.
    const QSignalBlocker blocker(IsChanged ? nullptr : FLinkListBox);
    FLinkListBox->setCurrentRow(AIndex);
    // With the signal blocked EntrySelected did not run, so the index is kept in step by hand. The
    // link and interaction panels stay as they were, and the caller has to see to them.
    if (!IsChanged && AIndex >= 0 && AIndex < FLinkListBox->count())
        FEntryIndex = AIndex;
}

void TZorvPropPanelContainer::SetOnDeactiveShortCutEvents(const std::function<void(QObject *)> &AValue)
{
    for (TZorvPropPanelBase *p : std::as_const(FPropPanelList))
        p->Builder()->OnDeactiveShortCut = AValue;
}

QList<TZorvComponent *> TZorvPropPanelContainer::CurrentComs() const
{
    // Components deleted since they were loaded drop out, so the list can be empty while
    // FHasSelection is still true; ApplyTabContents tests both.
    return Alive(FCurrentComList);
}

int TZorvPropPanelContainer::FixedPartHeight() const
{
    return FLayout_Top_Prop->height();
}

void TZorvPropPanelContainer::ShowSelf()
{
    setVisible(true);
    update();
}

void TZorvPropPanelContainer::HideSelf()
{
    // Cancels a selection change still waiting: the FlushSelection already posted then finds
    // nothing to do and does not bring the hidden panel back.
    FSelectionPending = false;
    setVisible(false);
}

void TZorvPropPanelContainer::SetOnPagePropApplyChange(const TApplyPagePropertiesEvent &AValue)
{
    // The page panel is made on first use, so the handler is kept here until LoadPageProperties
    // can pass it on; a panel that exists gets it at once.
    FOnPagePropApplyChange = AValue;
    if (FPagePropertyPanel)
        FPagePropertyPanel->SetOnApply(AValue);
}

void TZorvPropPanelContainer::LoadPageProperties(TZorvPage *APage)
{
    FSelectionPending = false;
    ShowSelf();
    if (!FPagePropertyPanel) {
        FPagePropertyPanel = new TPagePropertyPanel(this);
        FPagePropertyPanel->SetOnApply(FOnPagePropApplyChange);
        // Sized by hand, because the container's last resizeEvent may have come before this panel
        // existed.
        FPagePropertyPanel->setGeometry(rect());
        // A new child lies above its siblings, so without this the page panel would cover the lock
        // layer and take input on a locked page.
        FLockLayer->raise();
    }
    FPagePropertyPanel->SetPage(APage);
    SwitchPanel(true);
}

void TZorvPropPanelContainer::RefreshPageSizeProperty(TZorvPage *APage)
{
    ShowSelf();
    if (FPagePropertyPanel)
        FPagePropertyPanel->RefreshPageSize(APage);
}

// The property panels get the whole list, while the first component stands for it on the
// interaction tab. Null entries are dropped, and if nothing is left the call returns before it
// changes any state, a waiting selection change included.
void TZorvPropPanelContainer::LoadComProperties(TZorvPage *APage, const QList<TZorvComponent *> &AComList)
{
    QList<TZorvComponent *> coms;
    for (TZorvComponent *c : AComList)
        if (c)
            coms.append(c);
    if (coms.isEmpty())
        return;
    // What is shown now is newer than a selection change still waiting.
    FSelectionPending = false;
    FCurrentComList.clear();
    for (TZorvComponent *c : coms)
        FCurrentComList.append(c);
    FHasSelection = true;
    FCurrentPage = APage;
    FCurrentCom = coms.first();

    for (TZorvPropPanelBase *p : std::as_const(FPropPanelList))
        p->Builder()->IsUpdateProperties = true;
    // The destructor lowers the flag however the method is left, by an exception too; otherwise
    // the builders would go on counting as loading after the load is over.
    struct TDone
    {
        QList<TZorvPropPanelBase *> &Panels;
        ~TDone()
        {
            for (TZorvPropPanelBase *p : std::as_const(Panels))
                p->Builder()->IsUpdateProperties = false;
        }
    } done{FPropPanelList};

    SwitchPanel(false);
    ShowSelf();
    // One component without text hides the text rows for the whole selection: two texts and a
    // picture show none. The list is known not to be empty here, so all_of cannot be true for want
    // of components.
    FShowingTexts = std::all_of(coms.begin(), coms.end(), PublishesText);
    const TMultiComAdjustBoundMode mode = GetAppOption()->Worker()->MultiComAdjustBoundMode;
    FAdjustModeController->SetMode(mode);
    FAdjustModeController->setVisible(coms.size() > 1);
    FPositionPanel->Builder()->MultiComAdjustBoundMode = int(mode);
    FSizePanel->Builder()->MultiComAdjustBoundMode = int(mode);
    FProportionLocker->SetIsSelected(GetAppOption()->Worker()->IsProportionLocked);
    // Has to follow FShowingTexts, which decides whether the text rows are shown and how high the
    // top part is.
    LayoutTop();
    // One row per link; the entry the user last looked at on this component, a stale index the first.
    {
        const QSignalBlocker blocker(FLinkListBox);
        FLinkListBox->LoadProperties(coms, APage);
    }
    // A component read without any entry (an older page) shows the empty section a new one
    // shows; its entry is made when the first interaction is added.
    const int entries = int(FCurrentCom->InteractiveEntries().Count());
    // Three entries with three list rows give 3. No entries on a component that can be a source
    // allow 1 row, the empty section; on another component they give 0.
    const int rows = std::min(FLinkListBox->count(), entries == 0 && FCurrentCom->IsSupportSetAsSource() ? 1 : entries);
    FEntryIndex = FCurrentCom->LastInteractiveRec.EntryIndex;
    // A remembered index of 4 with 2 rows falls back to 0. With no rows the index becomes -1,
    // which keeps the interaction tab empty.
    if (FEntryIndex < 0 || FEntryIndex >= rows)
        FEntryIndex = rows > 0 ? 0 : -1;
    // The accordion starts below the link list, so it is placed again once the list has been
    // loaded.
    ArrangeInteraction();
    // Holds for the steps in between; SwitchComPropChildPanel below decides again by the tab and
    // the number of components.
    FLayout_Interaction->setVisible(FEntryIndex >= 0);
    if (FEntryIndex >= 0) {
        const QSignalBlocker blocker(FLinkListBox);
        FLinkListBox->setCurrentRow(FEntryIndex);
    }
    // The list was filled and its row set with signals blocked, so this one call does the work
    // with the final row, not with those passed on the way.
    EntrySelected();
    if (OnLinkRowsBuilt)
        OnLinkRowsBuilt(FCurrentCom, LinkDragBtnItems());
    // The link section lives on the interaction tab, which shows one component only: for
    // several it stays empty rather than read every component's link settings unseen.
    FPageLinkPanel->LoadProperties(coms.size() == 1 ? coms : QList<TZorvComponent *>());
    // The link rows are left out, since the page-link panel has just been loaded on its own terms:
    // with several components it stays empty, and loading its rows here would undo that.
    for (TZorvPropPanelBase *p : std::as_const(FPropPanelList))
        if (p != FPageLinkPanel->LinkPropPanel())
            p->LoadProperties(coms);
    // Opens the tab kept in the options. The switch runs with the tab handler off, so nothing is
    // written back.
    SwitchComPropChildPanel(PanelOptions()->IsShowComProperties ? PtProperty : PtInteraction, {});
    FLayoutPanel->Update(&coms);
    // SectionToggled stores the states of both sections. Without this flag, setting the first
    // could overwrite the saved state of the second with what it shows now, before the next line
    // has read it.
    FApplyingSections = true;
    PageLinkAccordionItem->SetIsExpand(PanelOptions()->IsExpandLinkPanel);
    ComInteractionAccordionItem->SetIsExpand(PanelOptions()->IsExpandInteractivePanel);
    FApplyingSections = false;
    FOldCom = FCurrentCom;
    // Has to come after the tab is chosen, because it returns at once while the interaction tab is
    // not in view.
    RestoreInteractionSelection(FCurrentCom);
    FitInteractionPanel();
}

void TZorvPropPanelContainer::LayoutTop()
{
    const int w = std::max(0, FLayout_Prop->width() - 2 * Padding);
    FLayoutPanel->setGeometry(0, 0, w, 44);
    FLine_sp_Layout->setGeometry(0, 44 + 6, w, 1);
    // bottom() is the last pixel inside, so + 1 gives the first free one and + 6 the gap: the line
    // at 50 puts this row at 57. The rows below are chained the same way.
    FLayout_SizePos_Prop->setGeometry(0, FLine_sp_Layout->geometry().bottom() + 1 + 6, w, 46);
    FAdjustModeController->setGeometry(0, 0, w, 46);
    FLine_sp_Text->setGeometry(0, FLayout_SizePos_Prop->geometry().bottom() + 1 + 6, w, 1);
    FTextFontNamePanel->setGeometry(0, FLine_sp_Text->geometry().bottom() + 1 + 6, w, 22);
    FTextPanel2->setGeometry(0, FTextFontNamePanel->geometry().bottom() + 1 + 6, w, 22);
    FTextFontNamePanel->setVisible(FShowingTexts);
    FTextPanel2->setVisible(FShowingTexts);
    FLine_sp_Text->setVisible(FShowingTexts);
    // With texts the rows end at 166 (57 + 46, the line at 109, rows of 22 at 116 and 144), and a
    // gap of 6 makes 172. Without them 110 ends just below the place of the second line. A changed
    // row height or gap needs both numbers changed.
    FLayout_Top_Prop->setGeometry(Padding, 0, w, FShowingTexts ? 172 : 110);
    const int top = FLayout_Top_Prop->height();
    FCommonPropPanelScrollBox->setGeometry(0, top, FLayout_Prop->width(), std::max(0, FLayout_Prop->height() - top));
    // As wide as the room beside the scroll bar, whether it shows or not: wider, the area
    // would scroll it sideways whenever Tab brings a row's right edge into view.
    const QMargins m = FCommonPropPanelScrollBox->contentsMargins();
    const int bar = FCommonPropPanelScrollBox->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr,
                                                                     FCommonPropPanelScrollBox->verticalScrollBar());
    // The narrower of two limits wins. At width 270 the first gives 270 - 6 - 12 = 252; the
    // second, with a left margin of 6, no frame and a bar of 16, gives 248, so 248 is used. With a
    // bar of 10 it would be 254, and 252 is used.
    FCommonPropPanel->setFixedWidth(std::max(0, std::min(FLayout_Prop->width() - Padding - 12,
                                                         FLayout_Prop->width() - m.left() - m.right() - bar -
                                                             2 * FCommonPropPanelScrollBox->frameWidth())));
}

void TZorvPropPanelContainer::resizeEvent(QResizeEvent *AEvent)
{
    QWidget::resizeEvent(AEvent);
    FHeadContainer->setGeometry(0, 0, width(), HeadHeight);
    FSwitchBar->move(std::max(0, (width() - FSwitchBar->width()) / 2), 0);
    const QRect body(0, HeadHeight + HeadGap, width(), std::max(0, height() - HeadHeight - HeadGap));
    // Both bodies share one rectangle, since ApplyTabContents shows at most one of them. It is set
    // before ArrangeInteraction, LayoutTop and FitInteractionPanel, which read its size.
    FLayout_Prop->setGeometry(body);
    FLayout_Interaction->setGeometry(body);
    ArrangeInteraction();
    if (FPagePropertyPanel)
        FPagePropertyPanel->setGeometry(rect());
    FLockLayer->setGeometry(rect());
    FLockLayer->raise();
    LayoutTop();
    FitInteractionPanel();
}

void TZorvPropPanelContainer::ArrangeInteraction()
{
    const int w = FLayout_Interaction->width();
    FLinkListBox->setGeometry(Padding, 0, std::max(0, w - 2 * Padding), FLinkListBox->height());
    // isHidden() asks about the list itself. isVisible() would also be false while the whole tab
    // is out of sight, and the accordion would then be placed over the list.
    const int top = FLinkListBox->isHidden() ? 0 : FLinkListBox->height() + Padding;
    FInteractionAccordion->setGeometry(0, top, w, std::max(0, FLayout_Interaction->height() - top));
    // Sets the left edge and the width; top and height are kept as they are, because the panel
    // sits inside an accordion item.
    FPageLinkPanel->setGeometry(Padding, FPageLinkPanel->y(), std::max(0, w - 2 * Padding), FPageLinkPanel->height());
}

void TZorvPropPanelContainer::EntrySelected()
{
    const int index = FLinkListBox->currentRow();
    if (index < 0 || !FCurrentCom)
        return;
    // A component without entries can still show one row. Row 0 then fails this test and
    // FEntryIndex stays as LoadComProperties left it, while the link panel is bound to the row all
    // the same.
    if (index < FCurrentCom->InteractiveEntries().Count())
        FEntryIndex = index;
    FPageLinkPanel->BindCurrentLink(FCurrentPage, FCurrentCom, index);
    RestoreInteractionSelection(FCurrentCom);
}

void TZorvPropPanelContainer::SwitchPanel(bool IsShowPageProperty)
{
    if (FPagePropertyPanel)
        FPagePropertyPanel->setVisible(IsShowPageProperty);
    FHeadContainer->setVisible(!IsShowPageProperty);
    if (IsShowPageProperty) {
        FLayout_Prop->hide();
        FLayout_Interaction->hide();
    } else {
        // An index of -1, no tab chosen, becomes the property tab. The cast needs the enum to
        // count like the tabs, with PtProperty as 0.
        SwitchComPropChildPanel(TZorvComPropPanelType(std::max(0, FSwitchBar->SelectedIndex())), {});
    }
}

void TZorvPropPanelContainer::ApplyTabContents()
{
    const QList<TZorvComponent *> coms = CurrentComs();
    // Components deleted while they were shown count as no selection, so neither body is left
    // standing with their values.
    if (!FHasSelection || coms.isEmpty()) {
        FLayout_Prop->hide();
        FLayout_Interaction->hide();
        return;
    }
    if (FSwitchBar->SelectedIndex() == 0) {
        FLayout_Prop->show();
        FLayout_Interaction->hide();
        return;
    }
    FLayout_Prop->hide();
    // One component that carries interactions, with at least one entry to show.
    const bool one = coms.size() == 1 && coms.first()->IsSupportSetAsSource() && FEntryIndex >= 0;
    FLayout_Interaction->setVisible(one);
}

void TZorvPropPanelContainer::SwitchComPropChildPanel(TZorvComPropPanelType AType,
                                                      const TZorvInteractionTypeSet &AExpandTypes)
{
    // A tab set by code must not run TabSelected, which would store it in the options as the
    // user's choice.
    FSwitchBar->OnSelected = nullptr;
    FSwitchBar->SetSelectedIndex(AType == PtProperty ? 0 : 1);
    FSwitchBar->OnSelected = [this](QObject *, int AIndex) { TabSelected(AIndex); };
    ApplyTabContents();
    // An empty set leaves the sections alone. Any other set opens the interaction section if it
    // holds itComInteraction and closes it if not, and SectionToggled then fits the panel and
    // stores the result.
    if (!AExpandTypes.IsEmpty()) {
        ComInteractionAccordionItem->SetIsExpand(AExpandTypes.Contains(itComInteraction));
        SectionToggled();
    }
}

void TZorvPropPanelContainer::TabSelected(int AIndex)
{
    ApplyTabContents();
    // Turning to the interaction tab restores even for the same component, because
    // RestoreInteractionSelection did nothing while the tab was hidden. ApplyTabContents has to
    // come first for the same reason.
    if (FCurrentCom != FOldCom || AIndex == 1) {
        FOldCom = FCurrentCom;
        RestoreInteractionSelection(FCurrentCom);
    }
    PanelOptions()->IsShowComProperties = AIndex == 0;
}

void TZorvPropPanelContainer::ComInteractiveDataChanged()
{
    // With several components the interaction tab is empty, so there is nothing to refresh.
    if (FCurrentCom && FCurrentComList.size() == 1)
        RestoreInteractionSelection(FCurrentCom);
}

// Finds the event, target and command last looked at on the component again, as far as the current
// entry has them, stores them as the new record and shows them. It does nothing unless the
// interaction tab is in view, so callers switch the tab first.
void TZorvPropPanelContainer::RestoreInteractionSelection(TZorvComponent *ACom)
{
    if (!ACom || !FLayout_Interaction->isVisible() || FSwitchBar->SelectedIndex() != 1 || FEntryIndex < 0)
        return;
    const TInteractiveEntries &entries = ACom->InteractiveEntries();
    if (entries.Count() == 0) {
        ACom->LastInteractiveRec.Clear();
        FInteractivePanel->Update(ACom, ACom->LastInteractiveRec, true);
        return;
    }
    // The index can be past the end once entries have been removed; the panel then keeps what it
    // shows.
    if (FEntryIndex >= entries.Count())
        return;
    TInteractiveEntry *entry = entries.Items(FEntryIndex);
    const TInteractiveRecord &last = ACom->LastInteractiveRec;
    // Built apart from the component's record: last refers to that very record and is read until
    // the new one is assigned at the end.
    TInteractiveRecord rec;
    QString eventType = QStringLiteral("atClick");
    if (last.EntryIndex < entries.Count() && last.Event)
        eventType = last.Event->EventType;
    rec.EntryIndex = FEntryIndex;
    // The remembered event type is looked up in the entry shown now, even if it was remembered for
    // another entry; with nothing remembered it is atClick.
    rec.Event = entry->Data()->GetEvent(eventType);
    TInteractiveTarget *target = nullptr;
    // The target is searched by its ID within this entry rather than reused, since the remembered
    // one may belong to another entry or be gone from this one.
    if (TInteractiveTarget *lastTarget = last.Target.get())
        target = entry->FindTarget(eventType, lastTarget->TargetID);
    rec.Target = target;
    // A remembered command stays only when the found target still lists it.
    TInteractiveCommand *command = last.Command.get();
    if (!target || target->CommandItems.IndexOf(command) < 0)
        command = nullptr;
    rec.Command = command;
    ACom->LastInteractiveRec = rec;
    FInteractivePanel->Update(ACom, rec, true);
}

void TZorvPropPanelContainer::FitInteractionPanel()
{
    if (!ComInteractionAccordionItem)
        return;
    // 32 is the ItemBarHeight set in the constructor, and the two must change together. The point
    // is the lower edge of the section's bar in this container's coordinates: at 300 in a panel
    // 700 high, 400 are left for the interaction panel, or its MinHeight if that is more.
    const int barBottom = ComInteractionAccordionItem->mapTo(this, QPoint(0, 32)).y();
    FInteractivePanel->resize(FLayout_Interaction->width(), std::max(FInteractivePanel->MinHeight(), height() - barBottom));
    FInteractionAccordion->ReCalcLayout();
}

void TZorvPropPanelContainer::SectionToggled()
{
    FitInteractionPanel();
    // The panel is fitted even while the states come from the options; just the storing is
    // skipped.
    if (FApplyingSections)
        return;
    PanelOptions()->IsExpandLinkPanel = PageLinkAccordionItem->IsExpand();
    PanelOptions()->IsExpandInteractivePanel = ComInteractionAccordionItem->IsExpand();
}

void TZorvPropPanelContainer::UpdatePropControlValue(const QStringList &APropNames)
{
    for (TZorvPropPanelBase *p : std::as_const(FPropPanelList))
        p->UpdatePropControlValue(APropNames);
}

void TZorvPropPanelContainer::FollowPropChange(const QStringList &APropNames)
{
    // A value typed in this panel is being applied, so the fields follow at once instead of after
    // the event. A selection still waiting is shown first, so the values are not written into rows
    // about to be replaced.
    if (FTypedEdits > 0) {
        FlushSelection();
        UpdatePropControlValue(APropNames);
        return;
    }
    // The first name queues one FlushPropChange, and later ones join the list without doubles:
    // changes of A, B and A again within one event give a single refresh with two names.
    const bool scheduled = !FPendingPropNames.isEmpty();
    for (const QString &name : APropNames)
        if (!FPendingPropNames.contains(name))
            FPendingPropNames.append(name);
    if (scheduled || FPendingPropNames.isEmpty())
        return;
    QMetaObject::invokeMethod(this, &TZorvPropPanelContainer::FlushPropChange, Qt::QueuedConnection);
}

void TZorvPropPanelContainer::FlushPropChange()
{
    // A selection still to be shown reads every value anew.
    if (FSelectionPending) {
        FlushSelection();
        return;
    }
    // The list is emptied before the refresh, so names that arrive during it queue a new call. It
    // may be empty already, when FlushSelection cleared it after this call was queued. A hidden
    // panel drops the names, as loading components reads their values anew.
    const QStringList names = std::exchange(FPendingPropNames, {});
    if (!names.isEmpty() && isVisible())
        UpdatePropControlValue(names);
}

void TZorvPropPanelContainer::FollowSelection()
{
    TZorvGroup *group = FPageWorker ? FPageWorker->ActiveGroup() : nullptr;
    if (group && !group->SelItems().isEmpty()) {
        // What is selected now is shown now (a change still waiting goes with it).
        FSelectionPending = true;
        FlushSelection();
        return;
    }
    // An emptied selection is mostly a step of a command that selects what it made next (a
    // paste, a duplicate): it is shown once the current event has been handled, unless
    // something was selected meanwhile, so the page's properties do not come up in between.
    if (FSelectionPending)
        return;
    FSelectionPending = true;
    // If something is selected before this runs, the branch above shows it and clears the flag,
    // and the posted call then does nothing. A paste that empties the selection and then selects
    // the copies thus loads the panel once.
    PostBeforePaint(this, [this] { FlushSelection(); });
}

void TZorvPropPanelContainer::FlushSelection()
{
    // Testing and clearing in one step lets the direct call and the posted one refresh once
    // between them.
    if (!std::exchange(FSelectionPending, false))
        return;
    // The reload reads the values anew, so the waiting names have nothing left to do.
    FPendingPropNames.clear();
    RefreshPropPanelContainer(this, FPageWorker);
}

void TZorvPropPanelContainer::SetComPropEnable(const QString &APropName, bool IsEnabled)
{
    // Goes to the whole list because the container does not keep track of which panel holds which
    // property.
    for (TZorvPropPanelBase *p : std::as_const(FPropPanelList)) {
        p->SetPropEnable(APropName, IsEnabled);
        p->update();
    }
}

void TZorvPropPanelContainer::SetComPropVisible(const QString &APropName, bool IsVisible, bool IsUpdateAtOnce)
{
    for (TZorvPropPanelBase *p : std::as_const(FPropPanelList)) {
        p->SetPropVisible(APropName, IsVisible, IsUpdateAtOnce);
        p->update();
    }
}

// Makes the builders let go of their components, so a later property change cannot reach deleted
// ones through them. FCurrentComList is left as it is; its pointers are guarded.
void TZorvPropPanelContainer::ClearBuilderComListAfterSelComsDelete()
{
    for (TZorvPropPanelBase *p : std::as_const(FPropPanelList))
        p->Builder()->SetCurrentComList(nullptr);
}

// ---------------------------------------------------------------------------

namespace {

/** Changes the component's links in place as one "LinkContent" step of the editor (the old links are the undo value). */
void ChangeComLinks(TZorvPageWorker *AWorker, TZorvComponent *ACom, const std::function<void()> &AChange)
{
    // If editing is refused AChange is not run at all, so a caller must make its whole change
    // inside it and nothing beforehand.
    if (!AWorker || !ACom || !AWorker->CheckCanEdit("changing a link"))
        return;
    auto undo = std::make_unique<TUndoValueImpl>();
    undo->SetPropName(QStringLiteral("LinkContent"));
    // The links are changed in place, so their old text has to be taken before AChange; afterwards
    // it could no longer be read from the component.
    undo->AddValue(ACom->GetLinkListXMLStr());
    AChange();
    AWorker->AssignComPropValue({ACom}, QStringLiteral("LinkContent"), ACom->GetLinkListXMLStr(), undo.get(), true);
}

/** The editor's answers to the page-link section: targets, back links, transitions, skipping to the target. */
void WirePageLinkPanel(TPageLinkPanel *APanel, TZorvPageWorker *AWorker)
{
    // The handlers stay on the panel, which can outlive the worker. The guarded pointer is null
    // then, and ChangeComLinks returns without a change.
    QPointer<TZorvPageWorker> worker(AWorker);
    QPointer<TPageLinkPanel> panel(APanel);
    APanel->OnTargetLinkSelected = [worker, panel](QObject *, TZorvLink *ALink, TZorvPage *APage) {
        TZorvComponent *com = panel ? panel->CurrentCom() : nullptr;
        const bool make = !ALink && APage && panel && panel->IsLinkPending();
        // Two cases go on: a page picked while the link is pending, where the link is made first,
        // and an existing link that still belongs to the component. For the latter a null page
        // sets an empty ID and title.
        if (!com || (!make && (!ALink || !com->Links().Items().contains(ALink))))
            return;
        const QString id = APage ? APage->ID() : QString(), title = APage ? APage->Title() : QString();
        ChangeComLinks(worker, com, [&] {
            // Made inside the step, so its undo takes the link away again.
            if (make)
                ALink = com->____AddLink(QString(), nullptr);
            ALink->SetTargetPageID(id);
            ALink->Title = title;
            if (auto *stack = dynamic_cast<IStackCom *>(com))
                stack->SetLinktoChildren(id);
        });
        panel->LinkSetBar()->Update();
    };
    APanel->OnCreateGoBackLink = [worker, panel](QObject *, TZorvComponent *ACom, TZorvLink *ALink) {
        if (!ACom || !ALink || !ACom->Links().Items().contains(ALink))
            return;
        // A back link is an ordinary link with the back command in place of a page ID.
        ChangeComLinks(worker, ACom, [&] { ALink->SetTargetPageID(ZorvLinkCommandBack); });
        if (panel)
            panel->LinkSetBar()->Update();
    };
    APanel->OnAniSelectedChange = [worker, panel](QObject *, TAniSelectorItem *AItem) {
        TZorvComponent *com = panel ? panel->CurrentCom() : nullptr;
        // Picking the transition already set makes no change, so it leaves no undo step.
        if (com && AItem && com->Links().Animate() != AItem->AniType())
            ChangeComLinks(worker, com, [&] { com->Links().SetAnimate(AItem->AniType()); });
    };
    // Opening the target page is the editor's own answer to the canvas's skip.
    APanel->OnSkipToTargetPage = [worker](QObject *, const QString &AComID, const QString &APageID) {
        if (worker && worker->OnSkipToTargetPage)
            worker->OnSkipToTargetPage(worker, AComID, APageID);
    };
}

} // namespace

TZorvPropPanelContainer *PlacePropPanelContainer(QWidget *APlace)
{
    auto *box = new TZorvPropPanelContainer(APlace);
    // An existing layout is reused, but its margins are set to zero too. The box becomes a child
    // of APlace and stays hidden until a page or a selection is loaded.
    auto *layout = APlace->layout() ? APlace->layout() : new QVBoxLayout(APlace);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(box);
    box->HideSelf();
    return box;
}

// Ties the container to a worker; a null worker detaches and hides it. Handlers already on the
// worker are kept and called first. Each call wraps them once more, so a worker should be bound
// once.
void BindPropPanelContainer(TZorvPropPanelContainer *AContainer, TZorvPageWorker *AWorker,
                            const TApplyPagePropertiesEvent &AOnPageApply)
{
    if (!AContainer)
        return;
    AContainer->ClearBuilderComListAfterSelComsDelete();
    AContainer->SetPageWorker(AWorker);
    AContainer->HideSelf();
    if (!AWorker)
        return;
    QPointer<TZorvPropPanelContainer> box(AContainer);
    QPointer<TZorvPageWorker> worker(AWorker);
    // A page opened for editing can be edited until a team lock says otherwise.
    AContainer->ApplyPageLock(true);
    AContainer->SetOnPagePropApplyChange(AOnPageApply);
    WirePageLinkPanel(AContainer->PageLinkPanel(), AWorker);
    // Shows what is selected already, as no change event will announce it.
    RefreshPropPanelContainer(AContainer, AWorker);
    auto previousSel = AWorker->OnSelectedItemChange;
    // The worker keeps this handler even after the container is gone: box is then null, and the
    // earlier handler is still called.
    AWorker->OnSelectedItemChange = [box, previousSel](TZorvPageWorker *ASender) {
        if (previousSel)
            previousSel(ASender);
        if (box)
            box->FollowSelection();
    };
    auto previousData = AWorker->OnComInteractiveDataChanged;
    AWorker->OnComInteractiveDataChanged = [box, previousData](TZorvPageWorker *ASender) {
        if (previousData)
            previousData(ASender);
        if (box)
            box->ComInteractiveDataChanged();
    };
    // The target picker's pick asks for event and command as a dropped link handle does.
    if (TFrame_InteractivePanel *panel = AContainer->InteractivePanel())
        panel->OnInteractiveTargetSelect = [worker, panel = QPointer<TFrame_InteractivePanel>(panel)](
                                               QObject *, TZorvComponent *ASource, TInteractiveEntry *AEntry,
                                               const QString &AID, const QString &AParam, const QVariant &AValue) {
            if (worker)
                PostInteractiveTargetSelect(worker, ASource, AEntry, AID, AParam, AValue,
                                            [panel](bool AOk, const TInteractiveRecord &) {
                                                // The command made is shown: its parameters come into view.
                                                if (AOk && panel)
                                                    panel->RevealParamPanel();
                                            });
        };
    auto previousProps = AWorker->OnComPropChange;
    AWorker->OnComPropChange = [box, worker, previousProps](QObject *ASender, const QStringList &ANames) {
        if (previousProps)
            previousProps(ASender, ANames);
        // While the panel is hidden no names are collected; the next components loaded bring their
        // current values.
        if (box && box->isVisible())
            box->FollowPropChange(ANames);
    };
    AContainer->SetOnPropertyValueChangeEvents(
        [worker, box](const QList<TZorvComponent *> &AComs, const QString &AProp, const QVariant &AValue,
                 TZorvComState *AState, IUndoValue *AUndo, bool AUpdate) {
            if (!worker)
                return;
            // A value typed here shows at once what followed it (a locked proportion's other side).
            using TTyped = TZorvPropPanelContainer::TScopedTypedEdit;
            // The guard lasts through the assignment below, so changes the worker reports
            // meanwhile take the immediate way in FollowPropChange. The optional stays empty if
            // the container is gone; the value is assigned all the same.
            const std::optional<TTyped> typed = box ? std::optional<TTyped>(std::in_place, *box) : std::nullopt;
            // With a state given, the state itself is assigned to the components, and the property
            // name, value, undo value and update flag are not used.
            if (AState)
                AssignComStateValue(*worker, AComs, *AState);
            else
                worker->AssignComPropValue(AComs, AProp, AValue, AUndo, AUpdate);
        });
}

// Without a page or an active group the container is hidden. Otherwise it shows the selected
// components or, with nothing selected, the page at the root group and the members inside any
// other group.
void RefreshPropPanelContainer(TZorvPropPanelContainer *AContainer, TZorvPageWorker *AWorker)
{
    if (!AContainer || !AWorker || !AWorker->CurrentPage() || !AWorker->ActiveGroup()) {
        if (AContainer)
            AContainer->HideSelf();
        return;
    }
    const QList<TZorvComponent *> sel = AWorker->ActiveGroup()->SelItems();
    // Without a selection the component panels hold nothing: what they showed may be
    // deleted, and a later property change of another component reaches every panel.
    if (sel.isEmpty())
        AContainer->ClearBuilderComListAfterSelComsDelete();
    if (!sel.isEmpty()) {
        AContainer->LoadComProperties(AWorker->CurrentPage(), sel);
        // Components of one kind say which of the rows just shown apply to them (a popup's
        // rows follow its position policy, some kinds hide their size): the rows as loaded
        // are all shown and enabled.
        if (AWorker->ActiveGroup()->GetComSelecionMode() == CsSameType)
            sel.last()->SetPropInitiaToInspector();
    } else if (AWorker->ActiveGroup() == AWorker->RootGroup())
        AContainer->LoadPageProperties(AWorker->CurrentPage());
    else
        ShowEditedGroupMembers(AContainer, AWorker);
}

void ShowEditedGroupMembers(TZorvPropPanelContainer *AContainer, TZorvPageWorker *AWorker)
{
    // Inside a group with nothing chosen an empty panel tells the user nothing: it shows
    // what the members have in common, and a value set there goes to every member.
    TZorvGroup *group = AWorker ? AWorker->ActiveGroup() : nullptr;
    QList<TZorvComponent *> members;
    if (group && AWorker->CurrentPage())
        for (TZorvComponent *c : group->Items())
            if (c)
                members.append(c);
    // A null worker, no active group or no current page end here too, since members stays empty in
    // those cases.
    if (members.isEmpty()) {
        AContainer->HideSelf();
        return;
    }
    AContainer->LoadComProperties(AWorker->CurrentPage(), members);
}
