/*
 * Shows where a component's link leads and lets the user change it, through a list of drag
 * handles, a toolbar, a target line with a pop-up page tree, property fields and a transition
 * picker. TPageLinkPanel owns all of these but the list and wires their callbacks together;
 * choices about the target leave through its own handlers, and this code does not write them into
 * the link itself. LoadProperties fills the fields for a selection, while BindCurrentLink
 * separately sets the page, component and link that the toolbar and target line work on. A null
 * link with an empty link list counts as pending and may still be given a target.
 */
#include "UPageLinkPanel.h"

#include "UZorvPropertyPanel.h"
#include "UZorvSimpleProject.h"

#include <components/UZorvComBase.h>
#include <components/UZorvGroupExts.h>
#include <components/UZorvTextComponent.h>
#include <controls/USysUtilsUi.h>
#include <controls/VaskControls.h>
#include <document/UZorvDocument.h>
#include <document/UZorvLinksData.h>
#include <document/UZorvPages.h>
#include <document/UZorvProjectManager.h>
#include <editor/ULinkDragButtons.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UAppRuntimeOptions.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvLanguage.h>
#include <foundation/UZorvStrArrays.h>
#include <foundation_ui/UZorvHints.h>
#include <foundation_ui/ZvTextsWhenShown.h>
#include <foundation_ui/ZvUiHelpers.h>
#include <interactions/UAnimate.h>

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>

#include <algorithm>

namespace {

// Heights in pixels, stacked by Arrange: the property fields start at 20 + 24 + 4 = 48.
constexpr int ToolbarHeight = 20, TargetLineHeight = 24, PickerHeight = 20, Gap = 4;

/** The caption of a row, cut with an ellipsis to the room it has. */
class TRowCaption : public QWidget
{
public:
    TRowCaption(QWidget *AParent, const QString &AText) : QWidget(AParent), FText(AText)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    const QString &Text() const { return FText; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft,
                   fontMetrics().elidedText(FText, Qt::ElideRight, width()));
    }

private:
    QString FText;
};

/** A row: the link's drag handle at the left, the caption beside it. Presses
 *  outside the handle reach the list, which selects the row. */
class TLinkRow : public QWidget
{
public:
    // Made without a parent, because setItemWidget hands the row to the list later. ALink and
    // AEntry may both be null: the first for a pending link, the second when the component has
    // fewer entries than links.
    TLinkRow(const QString &ACaption, TZorvLink *ALink, TInteractiveEntry *AEntry)
    {
        Button = new TZorvLinkDragButton(this);
        Button->SetLink(ALink);
        Button->SetEntry(AEntry);
        Caption = new TRowCaption(this, ACaption);
    }
    TZorvLinkDragButton *Button;
    TRowCaption *Caption;

protected:
    void resizeEvent(QResizeEvent *) override
    {
        // The handle is a square as wide as a row is high, and the caption starts 2 pixels after
        // it. The clamp to 0 keeps the caption's width from going negative in a very narrow list.
        Button->setGeometry(0, 0, TLinkListBox::ItemHeight, height());
        Caption->setGeometry(TLinkListBox::ItemHeight + 2, 0, std::max(0, width() - TLinkListBox::ItemHeight - 2),
                             height());
    }
};

/** The picker's items are 20 square, 6 apart, flowing into as many rows as the width asks. */
bool IsContentPanelCom(const TZorvComponent *ACom)
{
    // Either test is enough, the class or the type ID. One such component in a selection makes
    // TPageLinkPanel::LoadProperties turn the whole panel off.
    return ACom->inherits("TZorvContentPanel") || ACom->TypeID() == QLatin1String("ContentPanel");
}

} // namespace

// ---------------------------------------------------------------------------

TLinkListBox::TLinkListBox(QWidget *AOwner, QList<QPointer<TZorvLinkDragButton>> *ADragButtons)
    : QListWidget(AOwner), FDragButtons(ADragButtons)
{
    setFrameShape(QFrame::NoFrame);
    // Holds because LoadProperties gives each item the same size hint; rows of differing heights
    // would need this switched off.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    hide();
}

QString TLinkListBox::DragHint()
{
    return MessageTable[msgInteractionDragHereSetTarget];
}

// Rebuilds the rows from nothing. Rows appear for exactly one component that can be a link source,
// on a non-null page; otherwise the list is emptied and hidden.
void TLinkListBox::LoadProperties(const QList<TZorvComponent *> &AComList, TZorvPage *APage)
{
    clear();
    // The button list belongs to the caller and is dereferenced unchecked, so it must exist as
    // long as this box does. It is emptied together with the rows and refilled in row order, so
    // its index equals the row number.
    FDragButtons->clear();
    TZorvComponent *com = AComList.size() == 1 ? AComList.first() : nullptr;
    if (!APage || !com || !com->IsSupportSetAsSource()) {
        hide();
        return;
    }
    const TZorvLinks &links = com->Links();
    const TInteractiveEntries &entries = com->InteractiveEntries();
    int n = links.Count();
    auto *text = dynamic_cast<TZorvTextComponent *>(com);
    // A text component with several links gets one row per text item, but no more than it has
    // links: 3 links and 2 items give 2 rows. With exactly one link the item count is ignored.
    if (n != 1 && text)
        n = std::min(n, int(text->Items().size()));
    // Older pages store an empty link list. Such a component still gets the row and handle
    // a new one has; the handle carries no link until its first use makes one, so a page
    // nobody edits is written back as it was read.
    const bool linkPending = links.Count() == 0;
    // The count is raised only after the limit above, which would otherwise bring a text component
    // without items back to 0.
    if (linkPending)
        n = 1;
    for (int i = 0; i < n; ++i) {
        QString caption;
        // Testing both counts matters. A text component with 3 links and one item also has n == 1,
        // yet its row must show that item's text and not the component's name. Other components
        // with several links are numbered from 1.
        if (n == 1 && links.Count() <= 1)
            caption = com->DisplayName();
        else if (text)
            caption = QString(text->Items().at(i)).remove(QStringLiteral("\r\n"));
        else
            caption = com->DisplayName() + QLatin1Char(' ') + QString::number(i + 1);
        auto *row = new TLinkRow(caption, linkPending ? nullptr : links.Items(i),
                                 i < entries.Count() ? entries.Items(i) : nullptr);
        GetHintManager()->SetHint(row->Button, DragHint(), QString(), 1000);
        auto *item = new QListWidgetItem(this);
        // Kept on the item as well, so that Caption can answer without going through the row
        // widget.
        item->setData(Qt::UserRole, caption);
        item->setSizeHint(QSize(0, ItemHeight));
        setItemWidget(item, row);
        FDragButtons->append(row->Button);
    }
    show();
    // The box is as high as its rows up to MaxVisibleRows; the rows beyond that are reached by
    // scrolling.
    setFixedHeight(ItemHeight * std::min(n, MaxVisibleRows));
}

QString TLinkListBox::Caption(int ARow) const
{
    QListWidgetItem *it = item(ARow);
    return it ? it->data(Qt::UserRole).toString() : QString();
}

TZorvLinkDragButton *TLinkListBox::DragButton(int ARow) const
{
    // The cast relies on LoadProperties having put a TLinkRow on each item. A row out of range has
    // no item and so no widget, and gives null.
    auto *row = static_cast<TLinkRow *>(itemWidget(item(ARow)));
    return row ? row->Button : nullptr;
}

// ---------------------------------------------------------------------------

TPageLinkToolbar::TPageLinkToolbar(QWidget *AOwner) : QWidget(AOwner)
{
    FLab_Title = new QLabel(this);
    // Each button looks at its handler when clicked, not when made, so handlers can be assigned
    // after construction, as TPageLinkPanel does. Without a handler the click does nothing.
    FBtn_Remove = MakeButton(QStringLiteral("interaction_remove"), [this] {
        if (OnRemoveLink)
            OnRemoveLink(this);
    });
    FBtn_NewPage = MakeButton(QStringLiteral("interaction_newPage"), [this] {
        if (OnCreateNewPage)
            OnCreateNewPage(this);
    });
    FBtn_Skip = MakeButton(QStringLiteral("interaction_Skip"), [this] {
        if (OnSkipPage)
            OnSkipPage(this);
    });
    FBtn_Back = MakeButton(QStringLiteral("interaction_goback"), [this] {
        if (OnGoBack)
            OnGoBack(this);
    });
    // Has to come after the four buttons are made: it stores their pointers with the hints and
    // lays them out.
    ApplyTexts();
}

TVaskSpeedButton *TPageLinkToolbar::MakeButton(const QString &APicture, const std::function<void()> &AClick)
{
    auto *b = new TVaskSpeedButton(this);
    b->resize(22, ToolbarHeight);
    b->SetBitmapSize(12);
    b->SetHoverAlpha(0.1f);
    b->SetCanChecked(false);
    b->SetBorderVisible(false);
    b->SetArrowVisible(false);
    b->SetBitmap(LoadBitmapFromResourceKey(APicture));
    connect(b, &TVaskSpeedButton::clicked, this, AClick);
    return b;
}

// Runs again after a language switch, so it replaces both the hint table and the hints registered
// for the buttons.
void TPageLinkToolbar::ApplyTexts()
{
    FLab_Title->setText(MessageTable[msgTarget]);
    FLab_Title->adjustSize();
    FHints = {{FBtn_Remove, MessageTable[msgRemove]},
              {FBtn_NewPage, QLatin1Char(' ') + MessageTable[msgLinkBarCreateNewTargetPage]},
              {FBtn_Skip, QLatin1Char(' ') + MessageTable[msgLinkBarSkipTargetPage]},
              {FBtn_Back, QLatin1Char(' ') + MessageTable[msgLinkBarCreateBackLink]}};
    for (const auto &h : std::as_const(FHints))
        GetHintManager()->SetHint(h.first, h.second);
    // The title's size may have changed with its text while the toolbar's has not, so no resize
    // event would follow. The handler does not read its argument, which makes null acceptable.
    resizeEvent(nullptr);
}

// Gives the text as registered, including the leading space that all but the remove button's have;
// an unknown button gives an empty string.
QString TPageLinkToolbar::HintOf(TVaskSpeedButton *AButton) const
{
    for (const auto &h : FHints)
        if (h.first == AButton)
            return h.second;
    return QString();
}

void TPageLinkToolbar::resizeEvent(QResizeEvent *)
{
    FLab_Title->move(0, std::max(0, (height() - FLab_Title->height()) / 2));
    // Right-aligned in the order made: remove at the edge, then 4 between each.
    int right = width();
    // At a width of 250 the left edges are 228, 202, 176 and 150: each button takes 22, with 4
    // skipped before each one after the first.
    for (TVaskSpeedButton *b : {FBtn_Remove, FBtn_NewPage, FBtn_Skip, FBtn_Back}) {
        if (b != FBtn_Remove)
            right -= 4;
        b->setGeometry(right - 22, 0, 22, height());
        right -= 22;
    }
}

// ---------------------------------------------------------------------------

TItemRect::TItemRect(QWidget *AOwner)
    : QWidget(AOwner), FPlus(LoadBitmapFromResourceKey(QStringLiteral("plus_point"))),
      FMinus(LoadBitmapFromResourceKey(QStringLiteral("minus_point")))
{
}

// More than a choice of sign: while it is set, the target line ignores clicks and does not show or
// hide the thumbnail on hover.
void TItemRect::SetIsPopuped(bool AValue)
{
    FIsPopuped = AValue;
    update();
}

void TItemRect::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(QColor::fromRgba(0xFF999999));
    p.setBrush(QColor::fromRgba(0xFFF0F0F0));
    // One pixel smaller each way, since the outline is drawn on the right and bottom edges and
    // would otherwise fall outside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    const QImage &sign = FIsPopuped ? FMinus : FPlus;
    // Both signs are drawn at the size of the minus image, in logical pixels: 24 pixels at a ratio
    // of 2 give 12. A missing minus image gives 0 and nothing is drawn.
    const int s = FMinus.isNull() ? 0 : int(FMinus.width() / std::max(1.0, FMinus.devicePixelRatio()));
    if (s > 0)
        p.drawImage(QRect(width() - s - 6, qRound((height() - s) / 2.0), s, s), sign);
}

// ---------------------------------------------------------------------------

TPageLinkSetPanel::TPageLinkSetPanel(TPageLinkPanel *AParentPanel)
    : QWidget(AParentPanel), FParentPanel(AParentPanel)
{
    resize(width(), 12);
    FRect_Target = new TItemRect(this);
    FLab_Target = new TVasklabel(FRect_Target);
    FLab_Target->SetIsLink(true);
    FLab_Target->SetIsUnderLine(true);
    FLab_Target->setWordWrap(false);
    // Page titles are plain text, never markup.
    FLab_Target->setTextFormat(Qt::PlainText);
    // Enter and leave events go to the label and not to this widget, so they are watched through a
    // filter.
    FLab_Target->installEventFilter(this);
    connect(FLab_Target, &TVasklabel::clicked, this, [this] {
        if (FRect_Target->IsPopuped())
            return;
        // The page tree opens over the place of the thumbnail.
        FParentPanel->ShowTargetPageThumb(false);
        // Set before the handler is called, because ShowSelector takes it back when there is no
        // link to choose a target for. In the other order the line would stay marked as open with
        // no popup.
        FRect_Target->SetIsPopuped(true);
        if (OnShowTargetPageSelector)
            OnShowTargetPageSelector(this);
    });
}

void TPageLinkSetPanel::resizeEvent(QResizeEvent *)
{
    FRect_Target->setGeometry(0, 0, std::max(0, width() - 3), height());
    // Room on the right for the plus sign.
    FLab_Target->setGeometry(4, 4, std::max(0, FRect_Target->width() - 8 - 16), std::max(0, FRect_Target->height() - 8));
}

bool TPageLinkSetPanel::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AWatched == FLab_Target && !FRect_Target->IsPopuped()) {
        if (AEvent->type() == QEvent::Enter)
            FParentPanel->ShowTargetPageThumb(true);
        else if (AEvent->type() == QEvent::Leave)
            FParentPanel->ShowTargetPageThumb(false);
    }
    // The events are only observed; they go on to the label, which still needs them for its own
    // behaviour.
    return QWidget::eventFilter(AWatched, AEvent);
}

void TPageLinkSetPanel::SetHint(const QString &AText)
{
    FHint = AText;
    if (AText.isEmpty())
        GetHintManager()->CancelHint(FLab_Target);
    else
        GetHintManager()->SetHint(FLab_Target, AText);
}

// Reads the target afresh from the bound link. A target page found in the document comes first,
// then the back command, then "none"; an ID whose page no longer exists therefore falls through to
// the last two.
void TPageLinkSetPanel::Update()
{
    TZorvPage *page = FParentPanel->CurrentPage();
    if (!page || !FParentPanel->CurrentCom()) {
        FLab_Target->setText(MessageTable[msgErrorInfo]);
        return;
    }
    TZorvLink *link = FParentPanel->CurrentLink();
    TZorvAbstractDocument *doc = page->Document();
    TZorvPage *target = link && doc && !link->TargetPageID().isEmpty() ? doc->FindPageByID(link->TargetPageID()) : nullptr;
    if (target) {
        FLab_Target->setText(target->Title());
        SetHint(target->Title());
    } else if (link && link->IsBackCommand()) {
        // A back link names no page: the line says where it leads.
        FLab_Target->setText(MessageTable[msgLinkTargetGoBack]);
        SetHint(MessageTable[msgLinkTargetGoBack]);
    } else {
        FLab_Target->setText(MessageTable[msgNone]);
        SetHint(QString());
    }
}

// Changes the shown text alone, ahead of the link itself. Update brings the line back to what the
// link holds.
void TPageLinkSetPanel::UpdateLinkTitle(TZorvPage *APage)
{
    FLab_Target->setText(APage ? APage->Title() : MessageTable[msgNone]);
}

// ---------------------------------------------------------------------------

TTargetPageSelector::TTargetPageSelector(QWidget *AOwner) : QWidget(AOwner, Qt::Popup)
{
    resize(360, 242);
    FRect_background = new QWidget(this);
    FRect_background->setStyleSheet(QStringLiteral("background: white; border: 1px solid #999999;"));
}

TTargetPageSelector::~TTargetPageSelector() = default;

// The background takes its size first because DoPopup fits the tree into it. Placement starts from
// the lower left corner of APlacement, so the popup opens beneath it.
void TTargetPageSelector::Popup(QWidget *APlacement, int AWidth)
{
    resize(AWidth, 242);
    FRect_background->setGeometry(rect());
    MovePopupInsideScreen(this, APlacement->mapToGlobal(QPoint(0, APlacement->height())), APlacement);
    DoPopup();
    show();
}

// Builds a new tree on each opening and forgets the previous choice. Without a project manager the
// popup has no tree.
void TTargetPageSelector::DoPopup()
{
    delete FTree;
    FTree = nullptr;
    FIsFilled = false;
    FSelectedPage = nullptr;
    if (!FProjectManager)
        return;
    FTree = new TZorvSimpleProjectTree(FRect_background, FProjectManager);
    FTree->setGeometry(FRect_background->rect().adjusted(1, 1, -1, -1));
    FTree->SetIsUserControlClick(true);
    FTree->SetIsAssociationManagerStatus(false);
    // Items that are not pages are ignored and leave the popup open. For a page, the choice is
    // stored before anything is raised, because the handler of OnSelected reads it through
    // SelectedPage.
    FTree->OnItemClick = [this](TZorvTreeViewItem *AItem) {
        auto *page = AItem ? dynamic_cast<TZorvPage *>(AItem->DataSource()) : nullptr;
        if (!page)
            return;
        FTree->OpenPage(page);
        // Remembered for the next opening: OpenInitialPage starts from this page when the link has
        // no target.
        TAppRuntimeOptions::SetProperties(QString::fromLatin1(PropLinkPageIDKey), page->ID());
        FSelectedPage = page;
        // Hiding raises OnClosed through hideEvent, so the target line is already marked closed
        // when OnSelected runs.
        hide();
        if (OnSelected)
            OnSelected(this);
    };
    FTree->show();
    // The tree fills after the popup is on screen, then opens the page to start from.
    QPointer<TZorvSimpleProjectTree> tree(FTree);
    QPointer<TTargetPageSelector> self(this);
    // By the time either step runs, the selector may be gone or may have been opened again with
    // another tree. Both steps check for this, so a step left from an earlier opening does
    // nothing.
    CallByTimeOut(2, [self, tree] {
        if (!self || !tree || self->FTree != tree)
            return;
        tree->LoadProject();
        CallByTimeOut(2, [self, tree] {
            if (self && tree && self->FTree == tree)
                self->OpenInitialPage();
        });
    });
}

// Tries the link's target, then the last page picked, then the page open in the editor. The last
// pick is used only when CurrentPageID is empty: a target ID that is not found goes straight to
// the editor's page.
void TTargetPageSelector::OpenInitialPage()
{
    TZorvDocument *doc = FProjectManager ? FProjectManager->Document() : nullptr;
    if (!doc)
        return;
    QString id = CurrentPageID;
    if (id.isEmpty())
        id = TAppRuntimeOptions::GetProperties(QString::fromLatin1(PropLinkPageIDKey)).toString();
    TZorvPage *page = id.isEmpty() ? nullptr : doc->FindPageByID(id);
    if (!page && FProjectManager->Display())
        page = FProjectManager->Display()->GetCurrentOpenPage();
    if (page)
        FTree->OpenPage(page);
    // Set even if no page was found to open, but not when there is no document.
    FIsFilled = true;
}

// Every way of closing passes here, whether a page was picked or the user clicked elsewhere, so
// the owner can reset its state in one place.
void TTargetPageSelector::hideEvent(QHideEvent *AEvent)
{
    QWidget::hideEvent(AEvent);
    if (OnClosed)
        OnClosed(this);
}

// ---------------------------------------------------------------------------

TPageLinkPanel::TPageLinkPanel(QWidget *AOwner) : QWidget(AOwner)
{
    setFocusPolicy(Qt::StrongFocus);
    FPageLinkToolbar = new TPageLinkToolbar(this);
    FLinkSetBar = new TPageLinkSetPanel(this);
    FTargetPageSelector = new TTargetPageSelector(this);
    FLinkPropPanel = new TLinkPropertyPanel(this);
    FLinkPropPanel->Initia();
    FAniSelector = new TAniSelector(this);

    FLinkSetBar->OnShowTargetPageSelector = [this](QObject *) { ShowSelector(); };
    FTargetPageSelector->OnClosed = [this](QObject *) { FLinkSetBar->ItemRect()->SetIsPopuped(false); };
    FTargetPageSelector->OnSelected = [this](QObject *) { PageSelected(); };
    FAniSelector->OnItemSelectedChange = [this](TAniSelector *, TAniSelectorItem *AItem) {
        if (OnAniSelectedChange)
            OnAniSelectedChange(this, AItem);
    };
    // A null page tells the handler to take the target away. The line shows "none" before the
    // handler is called.
    FPageLinkToolbar->OnRemoveLink = [this](QObject *) {
        FLinkSetBar->UpdateLinkTitle(nullptr);
        if (OnTargetLinkSelected)
            OnTargetLinkSelected(this, CurrentLink(), nullptr);
    };
    FPageLinkToolbar->OnCreateNewPage = [this](QObject *ASender) {
        if (OnCreateNewPageFromLink && FCurrentCom)
            OnCreateNewPageFromLink(ASender, FCurrentCom->ID(), CurrentLink());
    };
    FPageLinkToolbar->OnGoBack = [this](QObject *ASender) {
        if (OnCreateGoBackLink)
            OnCreateGoBackLink(ASender, FCurrentCom, CurrentLink());
    };
    FPageLinkToolbar->OnSkipPage = [this](QObject *) {
        TZorvLink *link = CurrentLink();
        if (!OnSkipToTargetPage || !link || !FCurrentCom || !link->IsValidLink())
            return;
        // Taken now, raised once the click has been handled.
        const QString comID = FCurrentCom->ID(), pageID = link->TargetPageID();
        // The component and page travel as ID strings, so the delayed call holds no pointer to
        // either. The panel itself may be deleted before then, hence the guarded pointer and the
        // second look at the handler.
        QPointer<TPageLinkPanel> self(this);
        CallBySyncThread([self, comID, pageID] {
            if (self && self->OnSkipToTargetPage)
                self->OnSkipToTargetPage(self, comID, pageID);
        });
    };
    // Gives the picker its first items. It ends in Arrange, which uses every part of the panel, so
    // it can only follow their creation.
    SetIsMobilePlatForm(false);
    // Folded away or without a component most of the time: a switch then gives the panel
    // its texts when it is shown.
    FTexts = new TTextsWhenShown(this, [this] {
        FPageLinkToolbar->ApplyTexts();
        ApplyAniHints();
        FLinkSetBar->Update();
    });
    // Subscribed after FTexts is made, since the handler uses it unchecked.
    FLanguageSubscription = TMessageSubscription(TMessageManager::DefaultManager().Subscribe<TLanguageChangedMessage>(
        [this](const void *, TLanguageChangedMessage &) { FTexts->Refresh(); }));
    resize(250, 100);
    Arrange();
}

TPageLinkPanel::~TPageLinkPanel()
{
    // The property panel is a child widget and is destroyed after this body, so its builder can
    // still be reached here to let go of the component list.
    FLinkPropPanel->Builder()->SetCurrentComList(nullptr);
}

TZorvLink *TPageLinkPanel::CurrentLink() const
{
    return FCurrentLink.data();
}

TProjectManager *TPageLinkPanel::ProjectManager() const
{
    return FTargetPageSelector->ProjectManager();
}

void TPageLinkPanel::SetProjectManager(TProjectManager *AValue)
{
    FTargetPageSelector->SetProjectManager(AValue);
}

void TPageLinkPanel::SetOnPropertyValueChange(const TZorvPropertyChangeEvent &AValue)
{
    FLinkPropPanel->Builder()->OnPropertyValueChange = AValue;
}

// Only refills and lays out the picker. Whether it is shown, and whether the delay and duration
// fields are enabled, follows at the next LoadProperties.
void TPageLinkPanel::SetIsMobilePlatForm(bool AValue)
{
    FIsMobilePlatForm = AValue;
    TZorvLinkAnimateTypes types;
    if (AValue) {
        // Runs through the enumeration by value, so each transition between AmNone and AmIris is
        // offered, both ends included. A value added after AmIris would be left out.
        for (int t = AmNone; t <= AmIris; ++t)
            types.Include(TZorvLinkAnimateType(t));
    } else {
        types.Include(AmNone);
    }
    FAniSelector->SetData(types);
    // Has to follow SetData, because the hints are attached to the items the picker holds now.
    ApplyAniHints();
    Arrange();
}

// Records an entry for each item even when it has no text, so AniHint gives an empty string in
// that case. A failed name lookup costs that one item its hint and does not stop the others.
void TPageLinkPanel::ApplyAniHints()
{
    FAniHints.clear();
    for (TAniSelectorItem *item : FAniSelector->Items()) {
        QString text;
        // Before any language is loaded the table is empty and has no text to give.
        if (HasEnumStrManager() && EnumStrManager().Count() > 0) {
            try {
                text = EnumStrManager().GetEnumNameStr(item->AniType());
            } catch (const std::exception &) {
                text.clear();
            }
        }
        FAniHints.append({item, text});
        if (!text.isEmpty())
            GetHintManager()->SetHint(item, text);
    }
}

QString TPageLinkPanel::AniHint(TAniSelectorItem *AItem) const
{
    for (const auto &h : FAniHints)
        if (h.first == AItem)
            return h.second;
    return QString();
}

void TPageLinkPanel::LoadProperties(const QList<TZorvComponent *> &AComList)
{
    // The explicit test for an empty list is needed because all_of is true for one. A single null,
    // unsupported or content panel component rules out the whole selection.
    const bool eligible = !AComList.isEmpty() && std::all_of(AComList.begin(), AComList.end(), [](TZorvComponent *c) {
        return c && c->IsSupportSetAsSource() && !IsContentPanelCom(c);
    });
    if (!eligible) {
        // Its rows let go of the components shown before, so no later refresh reads them.
        FLinkPropPanel->LoadProperties({});
        FLinkPropPanel->hide();
        FAniSelector->hide();
        FLinkSetBar->setEnabled(false);
        FPageLinkToolbar->setEnabled(false);
        Arrange();
        return;
    }
    FLinkPropPanel->show();
    FLinkSetBar->setEnabled(true);
    FPageLinkToolbar->setEnabled(true);
    FLinkPropPanel->Builder()->IsUpdateProperties = true;
    FLinkPropPanel->LoadProperties(AComList);
    FLinkPropPanel->Builder()->IsUpdateProperties = false;
    // Delay and duration go with a transition, and without the mobile flag the picker offers
    // AmNone alone.
    FLinkPropPanel->SetPropEnable(QStringLiteral("LinkAniAutoDelay"), FIsMobilePlatForm);
    FLinkPropPanel->SetPropEnable(QStringLiteral("LinkAniDuration"), FIsMobilePlatForm);
    if (AComList.size() == 1) {
        TZorvComponent *com = AComList.first();
        // Showing the component's transition is no choice of the user's.
        auto handler = std::move(FAniSelector->OnItemSelectedChange);
        // A moved-from std::function is left in an unspecified state, so it is cleared explicitly
        // to keep SetAniType from calling it.
        FAniSelector->OnItemSelectedChange = nullptr;
        FAniSelector->SetAniType(com->Links().Animate());
        FAniSelector->OnItemSelectedChange = std::move(handler);
        // A component of the invisible kind keeps its property fields but cannot use the target
        // line or toolbar. This is checked for a single selection only; with several components
        // both stay enabled.
        const bool visual = !dynamic_cast<TZorvInvisualInteractiveCom *>(com);
        FLinkSetBar->setEnabled(visual);
        FPageLinkToolbar->setEnabled(visual);
    }
    FAniSelector->setVisible(FIsMobilePlatForm);
    Arrange();
}

// A null page or component leaves the earlier binding in place. An index out of range still binds
// the page and component, with a null link: index 0 on an empty link list is how a pending link
// arises.
void TPageLinkPanel::BindCurrentLink(TZorvPage *APage, TZorvComponent *ACom, int AIndex)
{
    if (!APage || !ACom)
        return;
    FCurrentPage = APage;
    FCurrentCom = ACom;
    FCurrentLink = AIndex >= 0 && AIndex < ACom->Links().Count() ? ACom->Links().Items(AIndex) : nullptr;
    FLinkSetBar->Update();
}

void TPageLinkPanel::ShowTargetPageThumb(bool AShow)
{
    if (!OnShowTargetPageThumb)
        return;
    // Beside the section, level with the target line: the page tree does not cover it.
    const QPointF pos = FLinkSetBar->mapToGlobal(QPoint(0, 0));
    OnShowTargetPageThumb(this, CurrentLink(), pos, AShow);
}

bool TPageLinkPanel::IsLinkPending() const
{
    // Tells a component that has no links yet from a null link with another cause, such as an
    // index past the end of a list that does have links.
    return !CurrentLink() && FCurrentCom && FCurrentCom->Links().Count() == 0 && FCurrentCom->IsSupportSetAsSource();
}

void TPageLinkPanel::ShowSelector()
{
    TZorvLink *link = CurrentLink();
    if (!link && !IsLinkPending()) {
        // Takes back the open mark that the click set just before calling here, as no popup will
        // appear to clear it on closing.
        FLinkSetBar->ItemRect()->SetIsPopuped(false);
        return;
    }
    FTargetPageSelector->CurrentPageID = link ? link->TargetPageID() : QString();
    // At least 360 wide, so a panel of 250 gets a popup wider than itself.
    FTargetPageSelector->Popup(FLinkSetBar, std::max(width(), 360));
}

void TPageLinkPanel::PageSelected()
{
    TZorvLink *link = CurrentLink();
    TZorvPage *page = FTargetPageSelector->SelectedPage();
    // A component read without links has its link made by the answer (ALink null).
    if (!page || (!link && !IsLinkPending()) || (link && page->ID() == link->TargetPageID()))
        return;
    FLinkSetBar->UpdateLinkTitle(page);
    if (OnTargetLinkSelected)
        OnTargetLinkSelected(this, link, page);
}

// Stacks the parts from the top and then fixes the panel's height to the lowest one shown. With
// fields 60 high and a picker of 20, they start at 48 and 112 and the height is 132; with both
// hidden it is 44.
void TPageLinkPanel::Arrange()
{
    const int w = width();
    FPageLinkToolbar->setGeometry(0, 0, w, ToolbarHeight);
    FLinkSetBar->setGeometry(0, ToolbarHeight, w, TargetLineHeight);
    int bottom = ToolbarHeight + TargetLineHeight;
    FLinkPropPanel->setGeometry(0, bottom + Gap, w, FLinkPropPanel->height());
    // isHidden and not isVisible: before the panel itself is on screen its children are not
    // visible either, and their heights would be missed. The 1 is added because QRect::bottom is
    // the last row inside the rectangle.
    if (!FLinkPropPanel->isHidden())
        bottom = FLinkPropPanel->geometry().bottom() + 1;
    // As high as the picker's own rows: a height of fewer rows would cut off the last items.
    FAniSelector->setGeometry(0, FLinkPropPanel->geometry().bottom() + 1 + Gap, w,
                              std::max(PickerHeight, FAniSelector->HeightForWidth(w)));
    if (!FAniSelector->isHidden())
        bottom = FAniSelector->geometry().bottom() + 1;
    // A changed height brings a resize event and so another Arrange. It settles because the
    // heights depend on the width, which stays the same.
    setFixedHeight(bottom);
}

void TPageLinkPanel::resizeEvent(QResizeEvent *AEvent)
{
    QWidget::resizeEvent(AEvent);
    Arrange();
}

void TPageLinkPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgba(0xFFE5E5E5));
}
