#pragma once

#include "UZorvPropertyBuilder.h"

#include <document/UZorvInteractiveTypes.h>
#include <foundation/UZorvEnums.h>
#include <platform/ZvMessaging.h>

#include <QList>
#include <QListWidget>
#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class TAniSelector;
class TAniSelectorItem;
class TLinkPropertyPanel;
class TPageLinkPanel;
class TProjectManager;
class TTextsWhenShown;
class TVaskSpeedButton;
class TVasklabel;
class TZorvComponent;
class TZorvLink;
class TZorvLinkDragButton;
class TZorvPage;
class TZorvSimpleProjectTree;

/** The run-time key of the page last chosen in any target page selector (never written to disk). */
inline constexpr const char *PropLinkPageIDKey = "__PROP_LINK_PAGE_ID__";

/**
 * The links of the selected component, one row per link, each with the drag
 * handle from which the link is dragged onto a page or a component. Selecting
 * a row makes that link and its interaction entry current for the tab.
 */
class TLinkListBox : public QListWidget
{
    Q_OBJECT
public:
    static constexpr int ItemHeight = 20;
    static constexpr int MaxVisibleRows = 6;

    /** ADragButtons: the shared list every row's handle is appended to (emptied on each load). */
    TLinkListBox(QWidget *AOwner, QList<QPointer<TZorvLinkDragButton>> *ADragButtons);

    /** Rebuilds the rows; hidden unless a page is given and exactly one component that carries interactions. */
    void LoadProperties(const QList<TZorvComponent *> &AComList, TZorvPage *APage);
    int ItemIndex() const { return currentRow(); }
    /** The caption of a row. */
    QString Caption(int ARow) const;
    TZorvLinkDragButton *DragButton(int ARow) const;
    /** The hint the handles show. */
    static QString DragHint();

private:
    QList<QPointer<TZorvLinkDragButton>> *FDragButtons;
};

/** The page-link section's title and its four buttons (the first made is the rightmost). */
class TPageLinkToolbar : public QWidget
{
    Q_OBJECT
public:
    explicit TPageLinkToolbar(QWidget *AOwner);
    QLabel *Title() const { return FLab_Title; }
    TVaskSpeedButton *BtnRemove() const { return FBtn_Remove; }
    TVaskSpeedButton *BtnNewPage() const { return FBtn_NewPage; }
    TVaskSpeedButton *BtnSkip() const { return FBtn_Skip; }
    TVaskSpeedButton *BtnBack() const { return FBtn_Back; }
    /** The hint of a button as it was last set. */
    QString HintOf(TVaskSpeedButton *AButton) const;
    void ApplyTexts();

    std::function<void(QObject *)> OnRemoveLink, OnGoBack, OnCreateNewPage, OnSkipPage;

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    TVaskSpeedButton *MakeButton(const QString &APicture, const std::function<void()> &AClick);
    QLabel *FLab_Title;
    TVaskSpeedButton *FBtn_Remove, *FBtn_NewPage, *FBtn_Skip, *FBtn_Back;
    QList<QPair<TVaskSpeedButton *, QString>> FHints;
};

/** The framed box of the target line: a plus sign, or a minus sign while the selector is open. */
class TItemRect : public QWidget
{
    Q_OBJECT
public:
    explicit TItemRect(QWidget *AOwner);
    bool IsPopuped() const { return FIsPopuped; }
    void SetIsPopuped(bool AValue);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QImage FPlus, FMinus;
    bool FIsPopuped = false;
};

/** The line with the current link's target page; a click on it opens the selector. */
class TPageLinkSetPanel : public QWidget
{
    Q_OBJECT
public:
    TPageLinkSetPanel(TPageLinkPanel *AParentPanel);
    TItemRect *ItemRect() const { return FRect_Target; }
    TVasklabel *Label() const { return FLab_Target; }
    /** The hint of the label ("" when removed). */
    QString HintText() const { return FHint; }
    /** The target of the current link, "None" or "Error information". */
    void Update();
    /** Shows the page's title, or "None" for no page; the hint stays. */
    void UpdateLinkTitle(TZorvPage *APage);
    std::function<void(QObject *)> OnShowTargetPageSelector;

protected:
    void resizeEvent(QResizeEvent *) override;
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void SetHint(const QString &AText);
    TPageLinkPanel *FParentPanel;
    TItemRect *FRect_Target;
    TVasklabel *FLab_Target;
    QString FHint;
};

/** The popup page tree from which a link's target is chosen; rebuilt at every pop-up. */
class TTargetPageSelector : public QWidget
{
    Q_OBJECT
public:
    explicit TTargetPageSelector(QWidget *AOwner);
    ~TTargetPageSelector() override;
    TProjectManager *ProjectManager() const { return FProjectManager; }
    void SetProjectManager(TProjectManager *AValue) { FProjectManager = AValue; }
    QString CurrentPageID;
    TZorvPage *SelectedPage() const { return FSelectedPage; }
    TZorvSimpleProjectTree *Tree() const { return FTree; }
    /** The tree has loaded the project and opened the page to start from. */
    bool IsFilled() const { return FIsFilled; }
    /** Opens below APlacement, AWidth wide; the tree is made anew and filled in two deferred steps. */
    void Popup(QWidget *APlacement, int AWidth);
    /** Raised after a page was clicked and the popup closed. */
    std::function<void(QObject *)> OnSelected;
    /** Raised when the popup closes, however. */
    std::function<void(QObject *)> OnClosed;

protected:
    void hideEvent(QHideEvent *) override;

private:
    void DoPopup();
    void OpenInitialPage();
    TProjectManager *FProjectManager = nullptr;
    QPointer<TZorvPage> FSelectedPage;
    TZorvSimpleProjectTree *FTree = nullptr;
    bool FIsFilled = false;
    QWidget *FRect_background;
};

/**
 * The "Page link" section: the current link's target line with a toolbar,
 * the popup page tree, the links' property rows and the transition picker.
 * It changes no link itself: the main window answers its events (with undo).
 */
class TPageLinkPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TPageLinkPanel(QWidget *AOwner = nullptr);
    ~TPageLinkPanel() override;

    void LoadProperties(const QList<TZorvComponent *> &AComList);
    /** The component's link at AIndex becomes current (-1: none); nothing without a page or component. */
    void BindCurrentLink(TZorvPage *APage, TZorvComponent *ACom, int AIndex);
    bool IsMobilePlatForm() const { return FIsMobilePlatForm; }
    void SetIsMobilePlatForm(bool AValue);
    TProjectManager *ProjectManager() const;
    void SetProjectManager(TProjectManager *AValue);
    TZorvPage *CurrentPage() const { return FCurrentPage; }
    TZorvComponent *CurrentCom() const { return FCurrentCom; }
    TZorvLink *CurrentLink() const;
    void SetOnPropertyValueChange(const TZorvPropertyChangeEvent &AValue);
    /** The hint of a transition item ("" when it has none). */
    QString AniHint(TAniSelectorItem *AItem) const;

    TLinkPropertyPanel *LinkPropPanel() const { return FLinkPropPanel; }
    TAniSelector *AniSelector() const { return FAniSelector; }
    TPageLinkSetPanel *LinkSetBar() const { return FLinkSetBar; }
    TTargetPageSelector *TargetPageSelector() const { return FTargetPageSelector; }
    TPageLinkToolbar *PageLinkToolbar() const { return FPageLinkToolbar; }

    std::function<void(QObject *Sender, TAniSelectorItem *AItem)> OnAniSelectedChange;
    /** ANewTargetPage null: the target is removed. ALink null with a page: the current component
     *  has no link yet (IsLinkPending) and the answer makes it. */
    std::function<void(QObject *Sender, TZorvLink *ALink, TZorvPage *ANewTargetPage)> OnTargetLinkSelected;
    /** The current component was read without links: its row stands for the link its first target makes. */
    bool IsLinkPending() const;
    std::function<void(QObject *Sender, const QString &ASourceComID, TZorvLink *ALink)> OnCreateNewPageFromLink;
    std::function<void(QObject *Sender, TZorvComponent *ASelCom, TZorvLink *ALink)> OnCreateGoBackLink;
    std::function<void(QObject *Sender, const QString &AComID, const QString &ATargetPageID)> OnSkipToTargetPage;
    /** The pointer came onto the target line (AShow) or left it: the link's page may be shown
     *  as a thumbnail whose top-right corner is at APos (screen coordinates). */
    std::function<void(QObject *Sender, TZorvLink *ALink, QPointF APos, bool AShow)> OnShowTargetPageThumb;
    /** Raises OnShowTargetPageThumb for the current link. */
    void ShowTargetPageThumb(bool AShow);

protected:
    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    void Arrange();
    void ShowSelector();
    void PageSelected();
    void ApplyAniHints();

    TLinkPropertyPanel *FLinkPropPanel;
    TAniSelector *FAniSelector;
    bool FIsMobilePlatForm = false;
    TPageLinkSetPanel *FLinkSetBar;
    TTargetPageSelector *FTargetPageSelector;
    TPageLinkToolbar *FPageLinkToolbar;
    QPointer<TZorvPage> FCurrentPage;
    QPointer<TZorvComponent> FCurrentCom;
    TTrackedPtr<TZorvLink> FCurrentLink;
    QList<QPair<TAniSelectorItem *, QString>> FAniHints;
    TMessageSubscription FLanguageSubscription;
    TTextsWhenShown *FTexts = nullptr;
};
