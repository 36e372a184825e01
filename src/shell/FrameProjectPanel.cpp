/*
 * Turns title-bar clicks and action triggers into page commands for the open project, and runs the
 * page search and the page-tag pop-up. The constructor creates the actions first, then the title
 * bar, the tree area and the pop-up, and sets the texts last, because later steps look up actions
 * and widgets made earlier. Commands go through the main manager's project action or through the
 * display of the manager that Manager() returns. ActionListUpdate asks that display what is
 * possible and sets the enabled flags. The search box reads entries owned by the frame's adapter,
 * which are rebuilt when the box gains focus.
 */
#include "FrameProjectPanel.h"

#include "FormMain.h"

#include "UMainActionTable.h"
#include "UMainManager.h"
#include "ULayoutToggle.h"

#include <controls/UPromptWindows.h>
#include <controls/VaskAction.h>
#include <controls/VaskControls.h>
#include <controls/VaskSearchEdit.h>
#include <document/UDocumentParams.h>
#include <document/UZorvDocument.h>
#include <document/UZorvDocumentTreeTypes.h>
#include <document/UZorvProjectManager.h>
#include <foundation/UMessageTable.h>
#include <foundation/USysUtils.h>
#include <foundation/UZorvAlert.h>
#include <foundation/UZorvLanguage.h>
#include <foundation/UZorvaneOptions.h>
#include <foundation_ui/UZorvHints.h>
#include <foundation_ui/ZvUiHelpers.h>
#include <panels/UZorvProjectTree.h>

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// Reads the value as 0xAARRGGBB and keeps its alpha; building a QColor straight from the number
// would drop the alpha and make every colour opaque.
QColor Argb(quint32 AColor)
{
    return QColor::fromRgba(AColor);
}

void DrawToolPicture(QPainter &p, char AKind);

/** The small pictures of the title bar, drawn once at 16 x 16 (2x for sharp screens). */
QImage ToolPicture(char AKind)
{
    return SmallToolPicture(16, 0xFF505050u, [AKind](QPainter &p) { DrawToolPicture(p, AKind); });
}

// Draws on a 16 x 16 grid with whatever pen the caller has set. A letter without a case draws
// nothing, so a new button picture needs its own case here.
void DrawToolPicture(QPainter &p, char AKind)
{
    switch (AKind) {
    case 'p': // a page with a plus
        p.drawRect(QRectF(3.5, 2.5, 9, 11));
        p.drawLine(QPointF(8, 5.5), QPointF(8, 10.5));
        p.drawLine(QPointF(5.5, 8), QPointF(10.5, 8));
        break;
    case 'f': // a folder
        // A polyline does not close itself, so the first point is repeated at the end to draw the
        // left edge.
        p.drawPolyline(QPolygonF({QPointF(2.5, 4.5), QPointF(6.5, 4.5), QPointF(7.5, 6), QPointF(13.5, 6),
                                  QPointF(13.5, 12.5), QPointF(2.5, 12.5), QPointF(2.5, 4.5)}));
        break;
    case 'u':
    case 'd': { // arrows
        // The sign mirrors one arrow about y = 8. For 'u' the tip is at y = 3, the tail at 13 and
        // the barbs end at 6.5; for 'd' the tip is at 13, the tail at 3 and the barbs end at 9.5.
        const double s = AKind == 'u' ? 1 : -1;
        p.drawLine(QPointF(8, 8 - 5 * s), QPointF(8, 8 + 5 * s));
        p.drawLine(QPointF(8, 8 - 5 * s), QPointF(4.5, 8 - 1.5 * s));
        p.drawLine(QPointF(8, 8 - 5 * s), QPointF(11.5, 8 - 1.5 * s));
        break;
    }
    case 's': // a magnifier
        p.drawEllipse(QRectF(3, 3, 7, 7));
        p.drawLine(QPointF(9, 9), QPointF(13, 13));
        break;
    case 't': { // a tag
        QPainterPath path;
        path.moveTo(2.5, 3.5);
        path.lineTo(8.5, 3.5);
        path.lineTo(13.5, 8.5);
        path.lineTo(8.5, 13.5);
        path.lineTo(2.5, 7.5);
        path.closeSubpath();
        p.drawPath(path);
        p.drawEllipse(QPointF(5.5, 6.5), 1, 1);
        break;
    }
    case 'm': // two people
        p.drawEllipse(QRectF(3, 3, 4, 4));
        // Qt counts arc angles in sixteenths of a degree, so 180 * 16 is a half turn. Starting
        // from the right-hand side it gives the upper half of the circle, the shoulders under the
        // head.
        p.drawArc(QRectF(1.5, 8, 7, 7), 0, 180 * 16);
        p.drawEllipse(QRectF(9, 3, 4, 4));
        p.drawArc(QRectF(7.5, 8, 7, 7), 0, 180 * 16);
        break;
    }
}

/** One page-tag swatch of the tag pop-up. */
class TTagSwatch : public QWidget
{
public:
    TTagSwatch(QWidget *AParent, quint32 AFill, quint32 ABorder) : QWidget(AParent), FFill(AFill), FBorder(ABorder)
    {
        setFixedSize(84, 20);
        setCursor(Qt::PointingHandCursor);
    }
    std::function<void()> OnClick;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Argb(FFill));
        // Zero means no border. It cannot clash with a visible colour, since its alpha is zero
        // too.
        if (FBorder) {
            p.setPen(Argb(FBorder));
            // An outline one pixel wide falls one pixel beyond the rectangle's right and bottom
            // edges, so the 84 x 20 swatch draws an 83 x 19 rectangle to keep all four sides
            // inside.
            p.drawRect(rect().adjusted(0, 0, -1, -1));
        }
    }
    void mouseReleaseEvent(QMouseEvent *AEvent) override
    {
        if (AEvent->button() == Qt::LeftButton && OnClick)
            OnClick();
    }

private:
    quint32 FFill, FBorder;
};

/** The tag pop-up: closing it (a pick or a click elsewhere) tells its owner. */
class TTagPopup : public QFrame
{
public:
    // The Popup flag makes this a window of its own that Qt closes on a press outside it; the
    // parent still owns and deletes it.
    explicit TTagPopup(QWidget *AParent) : QFrame(AParent, Qt::Popup | Qt::FramelessWindowHint) {}
    std::function<void()> OnClose;

protected:
    // Hiding is the one event shared by a pick, which calls hide(), and an outside press, where Qt
    // closes the window. Reporting from here spares the owner from handling the two cases
    // separately.
    void hideEvent(QHideEvent *AEvent) override
    {
        QFrame::hideEvent(AEvent);
        if (OnClose)
            OnClose();
    }
};

// Paints a plain background through the palette. Without the auto-fill flag a plain QWidget would
// leave the Window colour undrawn.
void Colour(QWidget *AWidget, quint32 AColor)
{
    AWidget->setAutoFillBackground(true);
    QPalette pal = AWidget->palette();
    pal.setColor(QPalette::Window, Argb(AColor));
    AWidget->setPalette(pal);
}

} // namespace

// ---- page search ----------------------------------------------------------------------

TProjectSearchAdapter::TProjectSearchAdapter()
{
    // The locale is asked at each call, not stored, so the next rebuild of the entries follows a
    // language switch.
    IsChineseUI = [] { return LanguageManager().CurrentLocale() == mslChinese; };
}

// Hands out a pointer into FList, valid until the next CleanAdapter or RefreshAdapter; an index
// outside the list gives null. The cast is needed because the interface wants a non-const entry
// from a const method.
ISearchData *TProjectSearchAdapter::GetItem(int AIndex) const
{
    return AIndex >= 0 && AIndex < int(FList.size()) ? const_cast<TSearchData *>(&FList[size_t(AIndex)]) : nullptr;
}

void TProjectSearchAdapter::RefreshAdapter(TProjectManager *AProjectManager)
{
    CleanAdapter();
    TZorvDocument *doc = AProjectManager ? AProjectManager->Document() : nullptr;
    if (!doc)
        return;
    // Asked once, so all entries of one rebuild are made for the same language. An empty function
    // counts as not Chinese.
    const bool chinese = IsChineseUI && IsChineseUI();
    const QString slash = QStringLiteral("/");
    doc->TraverseAllPages([&](TZorvPage *APage) {
        const QString title = APage->Title();
        // The comma keeps the title and its initials apart: typed text without a comma cannot
        // match across the end of one and the start of the other.
        const QString content = chinese ? title + QLatin1Char(',') + GetPinyinInitials(title) : title;
        // The three values have separate jobs: the ID is the key later given to OpenPage, the tree
        // path is what the list shows, and the content is what the typed text is matched against.
        FList.emplace_back(APage->ID(), APage->GetTreePath(slash), content);
    });
}

// ---- the frame ------------------------------------------------------------------------

TFrame_ProjectPanel::TFrame_ProjectPanel(QWidget *AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("Frame_ProjectPanel"));
    ProjectManagerOf = [] { return MainManager().ProjectManager(); };
    // Must come before BuildTitleBar, which ties two buttons to their actions and dereferences
    // what Action() finds.
    AddActions();
    auto *frameLayout = new QVBoxLayout(this);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->setSpacing(0);
    BuildTitleBar(frameLayout);
    BuildTreeArea(frameLayout);
    BuildPageTagPopup();
    // The state already is esNormal, so OnLibsExpandChange is not called; the call is here to set
    // the hint and to show one of the two pictures.
    SetLibsExpandState(esNormal);
    InitTexts();
    FLanguageSubscription = TMessageSubscription(TMessageManager::DefaultManager().Subscribe<TLanguageChangedMessage>(
        [this](const void *, TLanguageChangedMessage &) { InitTexts(); }));
}

void TFrame_ProjectPanel::AddActions()
{
    AddAction(QStringLiteral("Act_ProjectNewPage"), QStringLiteral("Project"), "Ctrl+Enter", "Cmd+Enter");
    AddAction(QStringLiteral("Act_ProjectNewModule"), QStringLiteral("Project"), "Ctrl+Shift+Enter", "Shift+Cmd+Enter");
    AddAction(QStringLiteral("Act_MoveUpLayer"), QStringLiteral("Project"), "Ctrl+Up", "Cmd+Up");
    AddAction(QStringLiteral("Act_MoveDownLayer"), QStringLiteral("Project"), "Ctrl+Down", "Cmd+Down");
    // Page stepping gets no key text and no category here; PageNext and PagePrevious trigger these
    // two.
    AddAction(QStringLiteral("Act_PreviousPage"), QString(), "", "");
    AddAction(QStringLiteral("Act_NextPage"), QString(), "", "");
    // These actions are the frame's own: the window's key path dispatches only the
    // window's list, so Ctrl+Enter runs one new-page command, and Ctrl+Up/Down stay the
    // z-order keys; the move actions only lend their key text to the hints.
    auto run = [this](const char *AName, std::function<void(TProjectManager *)> AProc) {
        // The suspension and the manager are looked up at each trigger, so a project switched in
        // between is respected. AProc may receive a null manager and has to cope with it.
        connect(Action(QString::fromLatin1(AName)), &QAction::triggered, this, [this, AProc] {
            if (IsListSuspended && IsListSuspended())
                return;
            AProc(Manager());
        });
    };
    run("Act_ProjectNewPage", [](TProjectManager *) { MainManager().ProjectAction().NewPage(); });
    run("Act_ProjectNewModule", [](TProjectManager *) { MainManager().ProjectAction().NewModule(); });
    // Stepping through pages belongs to the tree class and not to the display interface, hence the
    // cast. Without a manager, or with another kind of display, the action does nothing.
    run("Act_PreviousPage", [](TProjectManager *APm) {
        if (auto *tree = APm ? dynamic_cast<TZorvProjectTree *>(APm->Display()) : nullptr)
            tree->OpenPreviousPage();
    });
    run("Act_NextPage", [](TProjectManager *APm) {
        if (auto *tree = APm ? dynamic_cast<TZorvProjectTree *>(APm->Display()) : nullptr)
            tree->OpenNextPage();
    });
}

/** The page and folder tools, the page status and search switches, and the libraries' expand switch. */
void TFrame_ProjectPanel::BuildTitleBar(QVBoxLayout *AFrameLayout)
{
    Lay_Project_Title = new QWidget(this);
    Lay_Project_Title->setObjectName(QStringLiteral("Lay_Project_Title"));
    // Matches the buttons: 20 high plus the bar's margins of 2 above and 2 below.
    Lay_Project_Title->setFixedHeight(24);
    AFrameLayout->addWidget(Lay_Project_Title);
    auto *titleLayout = new QHBoxLayout(Lay_Project_Title);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    Pnl_ProjectToolbar = new QWidget(Lay_Project_Title);
    Pnl_ProjectToolbar->setObjectName(QStringLiteral("Pnl_ProjectToolbar"));
    Colour(Pnl_ProjectToolbar, 0xFFD9D9D9u);
    titleLayout->addWidget(Pnl_ProjectToolbar);
    auto *bar = new QHBoxLayout(Pnl_ProjectToolbar);
    bar->setContentsMargins(0, 2, 4, 2);
    bar->setSpacing(0);

    // AddButton appends to the bar's layout, so that layout must exist by now and the order of
    // these calls is the order from left to right. The bar's spacing is 0; the gaps are the second
    // argument.
    Btn_NewPage = AddButton(QStringLiteral("Btn_NewPage"), 6, ToolPicture('p'));
    BtnNewFolder = AddButton(QStringLiteral("BtnNewFolder"), 2, ToolPicture('f'));
    Btn_ProjectMoveUp = AddButton(QStringLiteral("Btn_ProjectMoveUp"), 2, ToolPicture('u'));
    Btn_ProjectMoveDown = AddButton(QStringLiteral("Btn_ProjectMoveDown"), 2, ToolPicture('d'));
    Btn_Search = AddButton(QStringLiteral("Btn_Search"), 2, ToolPicture('s'));
    Btn_ChangePageStatus = AddButton(QStringLiteral("Btn_ChangePageStatus"), 2, ToolPicture('t'));
    Btn_Contributors = AddButton(QStringLiteral("Btn_Contributors"), 2, ToolPicture('m'));
    // Stays hidden until ActionListUpdate finds an open document of a team project.
    Btn_Contributors->setVisible(false);
    bar->addStretch(1);
    Btn_Search->SetCanChecked(true);
    Btn_ChangePageStatus->SetCanChecked(true);

    // The buttons follow their actions' enabled flag (the action list's pass sets it).
    auto follow = [](TVaskSpeedButton *AButton, QAction *AAction) {
        // Copies the present flag first, because the changed signal reports later changes and not
        // the state at connection time.
        AButton->setEnabled(AAction->isEnabled());
        QObject::connect(AAction, &QAction::changed, AButton, [AButton, AAction] { AButton->setEnabled(AAction->isEnabled()); });
        // A click triggers the action instead of running the command directly, so the suspension
        // check made in AddActions covers the button as well.
        QObject::connect(AButton, &TVaskSpeedButton::clicked, AAction, [AAction] {
            if (AAction->isEnabled())
                AAction->trigger();
        });
    };
    follow(Btn_NewPage, Action(QStringLiteral("Act_ProjectNewPage")));
    follow(BtnNewFolder, Action(QStringLiteral("Act_ProjectNewModule")));
    // The move buttons bypass Act_MoveUpLayer and Act_MoveDownLayer, which have no handler in this
    // frame. That is why ActionListUpdate sets the enabled flag on these buttons themselves.
    connect(Btn_ProjectMoveUp, &TVaskSpeedButton::clicked, this, [] { MainManager().ProjectAction().MovePrevious(); });
    connect(Btn_ProjectMoveDown, &TVaskSpeedButton::clicked, this, [] { MainManager().ProjectAction().MoveNext(); });
    Btn_Search->OnCheckChanged = [this](QObject *) { SearchCheckChanged(); };
    connect(Btn_ChangePageStatus, &TVaskSpeedButton::clicked, this, [this] { ShowPageTagPopup(); });
    connect(Btn_Contributors, &TVaskSpeedButton::clicked, this, [this] { ContributorsClick(); });

    // The libraries' expand switch at the right end of the title bar.
    auto *toggle = new TLayoutToggle(Pnl_ProjectToolbar);
    Rect_Layout = toggle;
    Rect_Layout->setObjectName(QStringLiteral("Rect_Layout"));
    bar->addWidget(Rect_Layout, 0, Qt::AlignVCenter);
    Img_Max = toggle->Img_Max;
    Img_Restore = toggle->Img_Restore;
    // From esMin a click goes back to esNormal, from any other state to esMin.
    toggle->OnClick = [this] { SetLibsExpandState(FLibsExpandState == esMin ? esNormal : esMin); };
}

/** The tree's place, with the page search above it. */
void TFrame_ProjectPanel::BuildTreeArea(QVBoxLayout *AFrameLayout)
{
    auto *container = new QWidget(this);
    container->setObjectName(QStringLiteral("Lay_Project_Container"));
    Colour(container, 0xFFD9D9D9u);
    AFrameLayout->addWidget(container, 1);
    auto *containerLayout = new QVBoxLayout(container);
    containerLayout->setContentsMargins(0, 0, 0, 0);
    Lay_Tree = new QWidget(container);
    Lay_Tree->setObjectName(QStringLiteral("Lay_Tree"));
    containerLayout->addWidget(Lay_Tree);
    auto *treeLayout = new QVBoxLayout(Lay_Tree);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    treeLayout->setSpacing(0);
    Edt_Search = new TVaskSearchEdit(Lay_Tree);
    Edt_Search->setObjectName(QStringLiteral("Edt_Search"));
    Edt_Search->setFixedHeight(22);
    Edt_Search->SetDropItemHeight(30);
    Edt_Search->SetDropDownCount(10);
    Edt_Search->SetDropBackgoundColor(0xFFF0F0F0u);
    Edt_Search->SetDropBorderColor(0xFFD3D3D3u);
    Edt_Search->SetDropNavigationBarHeight(50);
    Edt_Search->SetDropSizeMode(ddmFllowParentSize);
    Edt_Search->SetSearchMode(siNone);
    // The box sits in a row of its own so that hiding the row takes the margins along; hiding just
    // the box would leave an empty strip of 4 pixels above the tree.
    auto *searchRow = new QWidget(Lay_Tree);
    auto *searchLayout = new QVBoxLayout(searchRow);
    searchLayout->setContentsMargins(6, 0, 6, 4);
    searchLayout->addWidget(Edt_Search);
    treeLayout->addWidget(searchRow);
    // SearchCheckChanged finds the row again under this property name, so both spellings must
    // agree. It is stored as a plain QObject pointer and cast back there.
    Edt_Search->setProperty("ZvSearchRow", QVariant::fromValue<QObject *>(searchRow));
    FAdapter = std::make_unique<TProjectSearchAdapter>();
    // The box gets a bare pointer while the frame keeps ownership, so the adapter has to be
    // detached before it is freed.
    Edt_Search->SetAdapter(FAdapter.get());
    // Installed after the adapter is created, since the filter dereferences it on the first focus.
    Edt_Search->installEventFilter(this);
    Edt_Search->OnSearchResult = [this](ISearchData *AData) {
        TProjectManager *pm = Manager();
        if (!pm || !pm->Display() || !AData)
            return;
        pm->Display()->OpenPage(AData->GetKey());
    };
}

TFrame_ProjectPanel::~TFrame_ProjectPanel()
{
    // FAdapter is freed right after this body, but the box is a child widget and lives until the
    // QWidget base destructor runs. Detaching here keeps the box from holding a pointer to a freed
    // adapter in between.
    Edt_Search->SetAdapter(nullptr);
}

TProjectManager *TFrame_ProjectPanel::Manager() const
{
    // May be null, so callers check the manager and then its display before using them.
    return ProjectManagerOf ? ProjectManagerOf() : nullptr;
}

TAcrossAction *TFrame_ProjectPanel::AddAction(const QString &AName, const QString &ACategory, const char *AWin,
                                              const char *AMac)
{
    auto *a = new TAcrossAction(this);
    // The object name is the key that Action() searches for; renaming an action means changing the
    // lookups by that name too.
    a->setObjectName(AName);
    a->setProperty("Category", ACategory);
    a->SetWinShortCut(MainActionShortCut(AWin));
    a->SetMacShortCut(MainActionShortCut(AMac));
    a->SetIsUseShortCut(true);
    ActionList.append(a);
    return a;
}

TAcrossAction *TFrame_ProjectPanel::Action(const QString &AName) const
{
    // Compares names one by one and returns null for an unknown one. Callers in this file use the
    // result unchecked, which holds as long as AddActions has created the names they ask for.
    for (TAcrossAction *a : ActionList)
        if (a->objectName() == AName)
            return a;
    return nullptr;
}

TVaskSpeedButton *TFrame_ProjectPanel::AddButton(const QString &AName, int ALeftMargin, const QImage &APicture)
{
    auto *b = new TVaskSpeedButton(Pnl_ProjectToolbar);
    b->setObjectName(AName);
    b->setFixedSize(24, 20);
    b->SetBitmapSize(16);
    b->SetHoverAlpha(0.1f);
    b->SetBitmap(APicture);
    // The cast is unchecked and relies on BuildTitleBar having given the toolbar a horizontal
    // layout.
    auto *bar = static_cast<QHBoxLayout *>(Pnl_ProjectToolbar->layout());
    bar->addSpacing(ALeftMargin);
    bar->addWidget(b);
    return b;
}

// Runs at the end of construction and again after each language change, so it must stay
// repeatable. A text that depends on the language and is set elsewhere would keep the old
// language.
void TFrame_ProjectPanel::InitTexts()
{
    Edt_Search->SetPromptText(MessageTable[msgSearch]);
    Edt_Search->SetNothingFoundText(MessageTable[msgSearchNothingFound]);
    Action(QStringLiteral("Act_ProjectNewPage"))->setText(MessageTable[msgProjectNewPage]);
    Action(QStringLiteral("Act_ProjectNewModule"))->setText(MessageTable[msgProjectNewModule]);
    Action(QStringLiteral("Act_MoveUpLayer"))->setText(MessageTable[msgBringUp]);
    Action(QStringLiteral("Act_MoveDownLayer"))->setText(MessageTable[msgSendBack]);
    THintManager *hints = GetHintManager();
    auto suffix = [this](const char *AName) { return GetShortCutHintSuffix(Action(QString::fromLatin1(AName))); };
    hints->SetHint(Btn_NewPage, MessageTable[msgProjectNewPage] + suffix("Act_ProjectNewPage"));
    hints->SetHint(BtnNewFolder, MessageTable[msgProjectNewModule] + suffix("Act_ProjectNewModule"));
    // The hint joins the button's own wording with the key text of the layer action, whose own
    // text is a different message.
    hints->SetHint(Btn_ProjectMoveUp, MessageTable[msgMoveUp] + suffix("Act_MoveUpLayer"));
    hints->SetHint(Btn_ProjectMoveDown, MessageTable[msgMoveDown] + suffix("Act_MoveDownLayer"));
    hints->SetHint(Btn_ChangePageStatus, MessageTable[msgProjectPageTag]);
    hints->SetHint(Btn_Search, MessageTable[msgSearch]);
    hints->SetHint(Btn_Contributors, MessageTable[msgEnterpriseProjectContributors]);
    // The hint names what the next click does, not the present state: in esMin it offers to
    // restore. SetLibsExpandState makes the same choice and has to stay in step.
    hints->SetHint(Rect_Layout, FLibsExpandState == esMin ? MessageTable[msgRestore] : MessageTable[msgMaximize]);
}

void TFrame_ProjectPanel::ActionListUpdate()
{
    // While suspended the flags keep their last values instead of being switched off.
    if (IsListSuspended && IsListSuspended())
        return;
    TProjectManager *pm = Manager();
    IProjectDisplay *d = pm ? pm->Display() : nullptr;
    // Without a manager or a display each question is answered with no, so the page commands are
    // disabled when no project is open.
    auto can = [d](TProjectAction AAction) { return d && d->CanExecuteAction(AAction); };
    Action(QStringLiteral("Act_ProjectNewPage"))->setEnabled(can(paNewPage));
    Action(QStringLiteral("Act_ProjectNewModule"))->setEnabled(can(paNewModule));
    Btn_ProjectMoveUp->setEnabled(can(paMovePrivious));
    Btn_ProjectMoveDown->setEnabled(can(paMoveNext));
    Btn_ChangePageStatus->setEnabled(can(paChangePageStatus));
    Btn_Contributors->setVisible(pm && pm->Document() && CurrentProjectType == ptTeamProject);
}

void TFrame_ProjectPanel::AfterCreateProjectAction()
{
    const bool show = GetAppOption()->Project()->IsShowPageQuickSearch;
    // The row is built visible and the button starts unchecked. With the option off, setting the
    // check to false would change nothing and could leave the row showing, so the handler is
    // called directly in that case.
    if (Btn_Search->IsChecked() == show)
        SearchCheckChanged(); // the box follows even when the check does not change
    else
        Btn_Search->SetIsChecked(show);
    ActionListUpdate();
}

void TFrame_ProjectPanel::SearchCheckChanged()
{
    const bool checked = Btn_Search->IsChecked();
    auto *row = qobject_cast<QWidget *>(Edt_Search->property("ZvSearchRow").value<QObject *>());
    row->setVisible(checked);
    // Focus is taken when the frame is on screen; the focus event in turn makes eventFilter
    // rebuild the entries, so they are fresh when typing starts.
    if (checked && isVisible())
        Edt_Search->setFocus(Qt::OtherFocusReason);
    // Written back on each change, so AfterCreateProjectAction restores the last choice for the
    // next project.
    GetAppOption()->Project()->IsShowPageQuickSearch = checked;
}

bool TFrame_ProjectPanel::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    // Entering the box rebuilds the entries (pages added or retitled since are found);
    // the box first drops its results so none points at an entry about to be freed.
    if (AWatched == Edt_Search && AEvent->type() == QEvent::FocusIn) {
        Edt_Search->CloseDropDown();
        Edt_Search->ResetSearch();
        FAdapter->RefreshAdapter(Manager());
    }
    // The event is passed on after the rebuild, so the box still receives its focus normally.
    return QWidget::eventFilter(AWatched, AEvent);
}

void TFrame_ProjectPanel::PageNext()
{
    TProjectManager *pm = Manager();
    auto *tree = pm ? dynamic_cast<TZorvProjectTree *>(pm->Display()) : nullptr;
    // Checks first that there is a page to go to, then triggers the action instead of calling the
    // tree, so a suspended list also blocks this path.
    if (tree && tree->PageNavigation().CanNext())
        Action(QStringLiteral("Act_NextPage"))->trigger();
}

void TFrame_ProjectPanel::PagePrevious()
{
    TProjectManager *pm = Manager();
    auto *tree = pm ? dynamic_cast<TZorvProjectTree *>(pm->Display()) : nullptr;
    if (tree && tree->PageNavigation().CanPrevious())
        Action(QStringLiteral("Act_PreviousPage"))->trigger();
}

int TFrame_ProjectPanel::TitleHeight() const
{
    // QRect::bottom() is the last row inside the rectangle, so one is added: a bar at y = 0 and 24
    // high has bottom 23 and gives 24.
    return Lay_Project_Title->geometry().bottom() + 1;
}

void TFrame_ProjectPanel::SetLibsExpandState(TLibsExpandState AValue)
{
    if (AValue != FLibsExpandState) {
        // Stored before the callback runs, so a listener that asks LibsExpandState() gets the new
        // value. Setting the same value again skips the callback but still refreshes the hint and
        // pictures below.
        FLibsExpandState = AValue;
        if (OnLibsExpandChange)
            OnLibsExpandChange(AValue);
    }
    GetHintManager()->SetHint(Rect_Layout, AValue == esMin ? MessageTable[msgRestore] : MessageTable[msgMaximize]);
    Img_Max->setVisible(AValue == esNormal);
    Img_Restore->setVisible(AValue == esMin);
}

// ---- page tags --------------------------------------------------------------------------

void TFrame_ProjectPanel::BuildPageTagPopup()
{
    auto *popup = new TTagPopup(this);
    Popup_ChangePageStatus = popup;
    popup->setObjectName(QStringLiteral("Popup_ChangePageStatus"));
    // Sized to its contents: 8 + 84 + 8 across, and 8 + 6 * 20 + 5 * 4 + 8 = 156 down. One more
    // swatch needs 24 more pixels of height.
    popup->setFixedSize(100, 156);
    // The selector names the pop-up itself, so the style does not spread to child frames; it must
    // match the object name set above.
    popup->setStyleSheet(QStringLiteral("QFrame#Popup_ChangePageStatus { background: #F3F3F1; border: 1px solid #494949; }"));
    auto *l = new QVBoxLayout(popup);
    l->setContentsMargins(8, 8, 8, 8);
    l->setSpacing(4);
    struct TSwatch { const char *Name; quint32 Fill; quint32 Border; int Tag; };
    // The order on screen is not the tag order: green sends 2, blue 1.
    const TSwatch swatches[] = {{"Rect_PageStatusWhite", 0xFFFFFFFFu, 0xFFD0D0D0u, 0},
                                {"Rect_PageStatusGreen", 0xFF66CC99u, 0, 2},
                                {"Rect_PageStatusBlue", 0xFF0E98D3u, 0, 1},
                                {"Rect_PageStatusYellow", 0xFFE4BA0Eu, 0, 4},
                                {"Rect_PageStatusRed", 0xFFE85C00u, 0, 3},
                                {"Rect_PageStatusGray", 0xFF999999u, 0, 5}};
    for (const TSwatch &s : swatches) {
        auto *w = new TTagSwatch(popup, s.Fill, s.Border);
        w->setObjectName(QString::fromLatin1(s.Name));
        // The tag is copied into the handler, because s refers to a local array that is gone when
        // a swatch is clicked.
        w->OnClick = [this, tag = s.Tag] { SendPageTag(tag); };
        l->addWidget(w);
    }
    popup->OnClose = [this] { Btn_ChangePageStatus->SetIsChecked(false); };
}

void TFrame_ProjectPanel::ShowPageTagPopup()
{
    if (!Btn_ChangePageStatus->isEnabled())
        return;
    // The button stays checked while the pop-up is open; the pop-up's OnClose clears it again.
    Btn_ChangePageStatus->SetIsChecked(true);
    MovePopupInsideScreen(Popup_ChangePageStatus,
                          Btn_ChangePageStatus->mapToGlobal(QPoint(0, Btn_ChangePageStatus->height())), Btn_ChangePageStatus);
    Popup_ChangePageStatus->show();
}

void TFrame_ProjectPanel::SendPageTag(int ATag)
{
    TProjectManager *pm = Manager();
    if (pm && pm->Display()) {
        // The action takes a pointer to the tag as its data, and this byte exists just for the
        // duration of the call.
        quint8 tag = quint8(ATag);
        pm->Display()->ExecuteAction(paChangePageStatus, &tag);
    }
    // Hidden even when there was no project to tag. Hiding fires OnClose, which unchecks the
    // button.
    Popup_ChangePageStatus->hide();
}

void TFrame_ProjectPanel::ContributorsClick()
{
    TProjectManager *pm = Manager();
    TZorvDocument *doc = pm ? pm->Document() : nullptr;
    if (!doc)
        return;
    // A team project without a sync ID has not been uploaded, so the user is told so and the
    // members dialog stays closed.
    if (doc->EnterpriseParams().SyncID.isEmpty()) {
        TAlert::Ok(MessageTable[msgTeamNotUploadedYet]);
        return;
    }
    if (OnOpenContributors)
        OnOpenContributors();
}

TFrame_ProjectPanel *TFrm_Main::ProjectPanel() const
{
    // Gives null when the window holds no panel or one of another type, so callers need to check.
    return qobject_cast<TFrame_ProjectPanel *>(FMainProjectPanel.data());
}
