/*
 * Builds the main window's centre tool bar and the popup menus for export, cloud sync, rulers and
 * guide lines, and keeps the editor's view switches in step with the stored options. Buttons and
 * sync entries hold action links, which are pointed at either the personal or the team commands,
 * so one set of controls serves both kinds of project. An event filter on the window, the tool
 * bar, the work area, the rulers and the buttons drives the bar's placement, the ruler menus and
 * the rereading of the link flag. The window creates the object once, then hands it each page
 * worker through the attach step, which also extends the link panel's animation handler to the
 * whole selection.
 */
#include "UMainToolMenus.h"

#include "FormMain.h"
#include "UMainActionLinks.h"
#include "UMainEditorAnswers.h"
#include "UMainOutline.h"
#include "UMainUserLibs.h"

#include <components/UZorvComBase.h>
#include <components/UZorvGroup.h>
#include <document/UZorvDocumentTreeTypes.h>
#include <document/UZorvLinksData.h>
#include <interactions/UAnimate.h>
#include <document/UZorvPages.h>
#include <document/UZorvTypes.h>
#include <editor/ULinkDragButtons.h>
#include <editor/ULinkDragManager.h>
#include <editor/UZorvPageWorker.h>
#include <editor/UZorvWorkArea.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvaneOptions.h>
#include <foundation_ui/UZorvHints.h>
#include <panels/UPageLinkPanel.h>
#include <panels/UPropPanelContainer.h>

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>

#include <cmath>

namespace {

/** Every component of the group, its groups' contents included. */
QList<TZorvComponent *> AllComs(TZorvGroup *AGroup)
{
    QList<TZorvComponent *> all;
    // A null group gives an empty list, so callers can loop over the result without a check of
    // their own.
    if (AGroup)
        AGroup->GetAllChildComs(all);
    return all;
}

} // namespace

TMainToolMenus::TMainToolMenus(TFrm_Main &AWindow) : QObject(&AWindow), FWindow(AWindow)
{
    // ToolMenus() finds this object among the window's direct children by this exact name.
    setObjectName(QStringLiteral("MainToolMenus"));
    // The menus come first: building the bar ends in BindCloud, which dereferences the sync menu's
    // entry links made here.
    BuildMenus();
    BuildCentreToolbar();
}

TMainToolMenus::~TMainToolMenus() = default;

// ---- the centre tool bar -----------------------------------------------------------------

void TMainToolMenus::BuildCentreToolbar()
{
    // Not in the tool bar's row: it is placed over the work area by hand.
    Lay_Toolbar_center = new QWidget(FWindow.Rect_Toolbar);
    Lay_Toolbar_center->setObjectName(QStringLiteral("Lay_Toolbar_center"));
    auto *row = new QHBoxLayout(Lay_Toolbar_center);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto button = [this, row](const char *AName, const QString &AText, int AWidth) {
        auto *b = new QToolButton(Lay_Toolbar_center);
        b->setObjectName(QString::fromLatin1(AName));
        b->setText(AText);
        b->setAutoRaise(true);
        // The fixed height equals the bar height used in Lay_WorkAreaResize; the fixed widths are
        // what that method adds up.
        b->setFixedSize(AWidth, 28);
        row->addWidget(b);
        // A button shown or hidden changes the bar's width.
        b->installEventFilter(this);
        return b;
    };
    Btn_ShowComLinksFlag = button("Btn_ShowComLinksFlag", QStringLiteral("\u2197"), 36);
    Btn_ShowComLinksFlag->setCheckable(true);
    // Checked before toggled is connected, so taking over the stored flag does not run
    // ShowComLinksFlag and write the options back.
    Btn_ShowComLinksFlag->setChecked(GetAppOption()->Worker()->IsShowComLinkFlag);
    connect(Btn_ShowComLinksFlag, &QToolButton::toggled, this, [this](bool AChecked) { ShowComLinksFlag(AChecked); });
    // Preview on a phone: shown only while a phone or tablet page is edited.
    Btn_QRCode = button("Btn_QRCode", QStringLiteral("QR"), 36);
    connect(Btn_QRCode, &QToolButton::clicked, this, [this] {
        if (QAction *run = FWindow.Action(QStringLiteral("Act_Run")))
            run->trigger();
    });
    Btn_QRCode->hide();
    Btn_Export = button("Btn_Export", MessageTable[msgExport], 72);
    connect(Btn_Export, &QToolButton::clicked, this, [this] { PopupUnder(Btn_Export, Popup_Export); });
    Btn_Share = button("Btn_Share", MessageTable[msgCloudRelease], 120);
    FShareLink = new TMainActionLink(Btn_Share);
    Btn_SyncProject = button("Btn_SyncProject", MessageTable[msgCloudSync], 96);
    FSyncLink = new TMainActionLink(Btn_SyncProject);
    Btn_SyncMenu = button("Btn_SyncMenu", QString(), 18);
    Btn_SyncMenu->setArrowType(Qt::DownArrow);
    Btn_SyncMenu->setStyleSheet(QStringLiteral("QToolButton { padding: 0px; }")); // the arrow needs the room
    connect(Btn_SyncMenu, &QToolButton::clicked, this, [this] { PopupUnder(Btn_SyncMenu, Pop_ProjectSync); });
    // Gives all links a command from the start, the personal ones; OnSyncPopup chooses again each
    // time the sync menu opens.
    BindCloud(false);
    if (THintManager *hints = GetHintManager()) {
        hints->SetHint(Btn_ShowComLinksFlag, MessageTable[msgShowComLinkFlagVisible]);
        hints->SetHint(Btn_QRCode, MessageTable[msgMobilePreview]);
    }
    FWorkArea = FWindow.findChild<QWidget *>(QStringLiteral("Lay_WorkArea"));
    // Without a work area the bar is centred over the whole tool bar instead.
    if (FWorkArea)
        FWorkArea->installEventFilter(this);
    FWindow.Rect_Toolbar->installEventFilter(this);
    FWindow.installEventFilter(this);
    Lay_WorkAreaResize();
    // A right click on a guide line's button of a ruler opens the guide-line menu.
    if (TZorvPageWorkContainer *area = FWindow.WorkContainer())
        for (QWidget *ruler : {static_cast<QWidget *>(area->HoriRuler()), static_cast<QWidget *>(area->VertRuler())})
            if (ruler)
                ruler->installEventFilter(this);
}

// Centres the bar over the work area, in the tool bar's coordinates. With the phone button hidden
// the buttons add up to 36 + 72 + 120 + 96 + 18 = 342; over a work area 1000 wide that starts at
// 200, the bar's left edge is 200 + (1000 - 342) / 2 = 529. When the work area is narrower than
// the buttons the offset turns negative and the bar sticks out evenly on both sides.
void TMainToolMenus::Lay_WorkAreaResize()
{
    int sum = 0;
    // Visibility is asked relative to the bar, so the sum is already right while the window itself
    // has not been shown, as during construction.
    for (QWidget *child : Lay_Toolbar_center->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (child->isVisibleTo(Lay_Toolbar_center))
            sum += child->width();
    const int h = 28;
    int left = 0, width = FWindow.Rect_Toolbar->width();
    if (FWorkArea && FWorkArea->isVisibleTo(&FWindow)) {
        // Both positions are taken in the window, their common ancestor, because the work area is
        // not a child of the tool bar.
        left = FWorkArea->mapTo(&FWindow, QPoint(0, 0)).x() - FWindow.Rect_Toolbar->mapTo(&FWindow, QPoint(0, 0)).x();
        width = FWorkArea->width();
    }
    const int x = left + int(std::lround((width - sum) / 2.0));
    // A tool bar lower than 28 pixels would give a negative top; it is held at 0.
    Lay_Toolbar_center->setGeometry(x, std::max(0, (FWindow.Rect_Toolbar->height() - h) / 2), sum, h);
    // Over the tool bar's other parts, below what is meant to stay over it (the sync badge,
    // which answers each raise of the bar by raising itself: both would repaint for nothing).
    const QObjectList &siblings = FWindow.Rect_Toolbar->children();
    // Qt keeps sibling widgets in stacking order, so only those after the bar in the list lie
    // above it. The bar is raised only if one of them lacks the stay-above property.
    for (qsizetype i = siblings.indexOf(Lay_Toolbar_center) + 1; i < siblings.size(); ++i)
        if (siblings[i]->isWidgetType() && !siblings[i]->property(StaysAboveCentreBar).toBool()) {
            Lay_Toolbar_center->raise();
            // Raising reorders the very list being walked, so the loop must end here.
            break;
        }
}

void TMainToolMenus::PopupUnder(QToolButton *AButton, QMenu *AMenu)
{
    // The menu hangs from the button's bottom-left corner.
    AMenu->popup(AButton->mapToGlobal(QPoint(0, AButton->height())));
}

// ---- menus ---------------------------------------------------------------------------------

void TMainToolMenus::BuildMenus()
{
    // A null name makes a separator; a name the window has no action for is left out without a
    // message.
    auto menu = [this](const char *AName, std::initializer_list<const char *> AActions) {
        auto *m = new QMenu(&FWindow);
        m->setObjectName(QString::fromLatin1(AName));
        for (const char *name : AActions) {
            if (!name)
                m->addSeparator();
            else if (QAction *a = FWindow.Action(QString::fromLatin1(name)))
                m->addAction(a);
        }
        return m;
    };
    Popup_Export = menu("Popup_Export", {"Act_ExportImages", "Act_ExportHtml", "Act_ExportApp", "Act_ExportTree"});
    // The sync menu's entries run the personal or the team commands (BindCloud).
    Pop_ProjectSync = menu("Pop_ProjectSync", {});
    // Each entry is an action of its own without text, so that its link can be moved between the
    // personal and the team command while the entry stays in place.
    auto entry = [this](const char *AName) {
        QAction *a = Pop_ProjectSync->addAction(QString());
        a->setObjectName(QString::fromLatin1(AName));
        return new TMainActionLink(a, false);
    };
    FSyncEntry = entry("MenuItem_CloudProjectSync");
    FShareEntry = entry("MenuItem_CloudProjectShare");
    FVersionEntry = entry("MenuItem_CloudProjectVersion");
    Pop_ProjectSync->addSeparator();
    // This command is the same for personal and team projects, so it is added directly, without a
    // link.
    if (QAction *manage = FWindow.Action(QStringLiteral("Act_CloudProjectManage")))
        Pop_ProjectSync->addAction(manage);
    FHelpEntry = entry("MenuItem_CloudProjectHelp");
    connect(Pop_ProjectSync, &QMenu::aboutToShow, this, [this] { OnSyncPopup(); });
    Pop_Ruler = menu("Pop_Ruler", {"Act_RulerModePixel", "Act_RulerModePercent", nullptr});
    for (const auto &[name, action] : {std::pair{"MenuItem_ShowRuler", "Act_ShowRuler"}, std::pair{"MenuItem58", "Act_ShowGuideLines"}}) {
        QAction *a = Pop_Ruler->addAction(QString());
        a->setObjectName(QString::fromLatin1(name));
        // Its caption and enabled state are the command's (the ruler and guide-line keys' commands).
        (new TMainActionLink(a, false))->SetAction(FWindow.Action(QString::fromLatin1(action)));
    }
    connect(Pop_Ruler, &QMenu::aboutToShow, this, [this] { FWindow.UpdateActionsNow(); });
    Pop_GuideLine = menu("Pop_GuideLine", {"Act_LockGuideLine", "Act_DeleteGuideline", nullptr, "Act_DeleteAllGuidelines"});
    connect(Pop_GuideLine, &QMenu::aboutToShow, this, [this] { OnGuideLinePopup(); });
}

void TMainToolMenus::OnSyncPopup()
{
    // A team project syncs with its team; any other with the personal cloud.
    BindCloud(FWindow.ProjectManager() && CurrentProjectType == ptTeamProject);
    // Comes after the binding, so that the commands now linked are brought up to date before the
    // menu appears.
    FWindow.UpdateActionsNow();
}

// Share and sync each have two links, the bar's button and the menu's entry. Both are set
// together, so button and entry run the same command: with ATeam true, both sync links get
// Act_EnterpriseSync.
void TMainToolMenus::BindCloud(bool ATeam)
{
    auto act = [this](const char *AName) { return FWindow.Action(QString::fromLatin1(AName)); };
    QAction *share = act(ATeam ? "Act_EnterpriseShare" : "Act_CloudProjectShare");
    QAction *sync = act(ATeam ? "Act_EnterpriseSync" : "Act_CloudProjectSync");
    for (TMainActionLink *link : {FShareLink, FShareEntry})
        link->SetAction(share);
    for (TMainActionLink *link : {FSyncLink, FSyncEntry})
        link->SetAction(sync);
    FVersionEntry->SetAction(act(ATeam ? "Act_EnterpriseRevision" : "Act_CloudProjectVersion"));
    FHelpEntry->SetAction(act(ATeam ? "Act_EnterpriseHelp" : "Act_CloudProjectHelp"));
}

// Names the lock command by what it will do to the current guide line: unlock when it is locked,
// lock otherwise. With no valid current line the caption stays as it was.
void TMainToolMenus::OnGuideLinePopup()
{
    TZorvPageWorkContainer *area = FWindow.WorkContainer();
    QAction *lock = FWindow.Action(QStringLiteral("Act_LockGuideLine"));
    if (!area || !lock)
        return;
    const int i = area->CurrentGuideLine();
    if (i < 0 || i >= int(area->GuideLines().size()))
        return;
    lock->setText(MessageTable[area->GuideLines()[size_t(i)].IsLocked ? msgMainUnlockGuideLine : msgMainLockGuideLine]);
}

void TMainToolMenus::PopupGuideLine(int AIndex, const QPoint &AScreenPos)
{
    // Must precede the popup, whose aboutToShow signal runs OnGuideLinePopup, and that reads the
    // current line.
    if (TZorvPageWorkContainer *area = FWindow.WorkContainer())
        area->SetCurrentGuideLine(AIndex);
    Pop_GuideLine->popup(AScreenPos);
}

// ---- the editor's switches ----------------------------------------------------------------

void TMainToolMenus::ShowComLinksFlag(bool AChecked)
{
    // One button drives two stored options; SyncLinkFlagButton reads the button's state back from
    // the first.
    TWorkerData *o = GetAppOption()->Worker();
    o->IsShowComLinkFlag = AChecked;
    o->IsShowComInteractiveTargetFlag = AChecked;
    if (TZorvPageWorker *w = FWindow.PageWorker()) {
        for (TZorvComponent *c : AllComs(w->RootGroup())) {
            c->SetLinkFlagVisible(AChecked);
            c->SetInteractiveFlagVisible(AChecked);
        }
        // One repaint after the loop covers all the components changed.
        w->viewport()->update();
    }
    if (!AChecked)
        if (TZorvLinkDragManager *m = FWindow.LinkDragManager())
            m->HideLinkTargetIndicator();
}

void TMainToolMenus::SyncLinkFlagButton()
{
    const bool stored = GetAppOption()->Worker()->IsShowComLinkFlag;
    // Goes through the toggled signal, so ShowComLinksFlag also brings the components on the page
    // in line with the option.
    if (Btn_ShowComLinksFlag->isChecked() != stored)
        Btn_ShowComLinksFlag->setChecked(stored);
}

QToolButton *TMainToolMenus::GroupBackgroundButton() const
{
    return FWindow.EditorAnswers() ? FWindow.EditorAnswers()->Btn_ShowEditGroupBackground : nullptr;
}

void TMainToolMenus::ShowEditGroupBackground(bool AChecked)
{
    TZorvPageWorker *w = FWindow.PageWorker();
    // Without a page worker the stored option is left alone too.
    if (!w)
        return;
    // Checked: the page around an edited group shows through, lightly; else it is hidden.
    const TFreezeState state = AChecked ? FsLightVisible : FsInvisible;
    GetAppOption()->Worker()->GroupFreezeBgTransparency = state;
    w->SetFreezeState(state);
    w->viewport()->update();
}

void TMainToolMenus::AttachEditor(TZorvPageWorker *AWorker)
{
    FWorker = AWorker;
    // Being checkable doubles as the mark that the button is already set up: later attachments
    // skip this block, so toggled is connected only once. The check state is set before the
    // connection, so it does not trigger ShowEditGroupBackground.
    if (QToolButton *bg = GroupBackgroundButton(); bg && !bg->isCheckable()) {
        bg->setCheckable(true);
        bg->setChecked(GetAppOption()->Worker()->GroupFreezeBgTransparency != FsInvisible);
        connect(bg, &QToolButton::toggled, this, [this](bool AChecked) { ShowEditGroupBackground(AChecked); });
    }
    SyncLinkFlagButton();
    if (!AWorker || !FWindow.FPropPanelContainer)
        return;
    TPageLinkPanel *links = FWindow.FPropPanelContainer->PageLinkPanel();
    if (!links)
        return;
    // The panel changes the component it shows (one undo step); the choice goes to
    // every selected component, and new links start with it.
    auto shown = links->OnAniSelectedChange;
    // The handler is kept by the panel and may be called after this object is gone; the pointer is
    // then null and the handler returns early.
    QPointer<TMainToolMenus> self(this);
    links->OnAniSelectedChange = [self, shown](QObject *ASender, TAniSelectorItem *AItem) {
        TZorvPageWorker *w = self ? self->FWindow.PageWorker() : nullptr;
        TZorvGroup *group = w ? w->ActiveGroup() : nullptr;
        // With nothing selected or no item, the earlier handler is not called either.
        if (!group || group->SelItems().isEmpty() || !AItem)
            return;
        // The earlier handler runs first; the loop below then skips components that already have
        // the chosen type, so they are not set a second time.
        if (shown)
            shown(ASender, AItem);
        const TZorvLinkAnimateType type = AItem->AniType();
        for (TZorvComponent *c : group->SelItems())
            if (c->Links().Animate() != type)
                c->Links().SetAnimate(type);
        GetAppOption()->Worker()->LastLinkAnimateType = type;
        if (TZorvPage *page = w->CurrentPage())
            page->SetIsModified(true);
    };
}

bool TMainToolMenus::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AEvent->type() == QEvent::ContextMenu) {
        TZorvPageWorkContainer *area = FWindow.WorkContainer();
        if (area && (AWatched == area->HoriRuler() || AWatched == area->VertRuler())) {
            auto *e = static_cast<QContextMenuEvent *>(AEvent);
            // Index 0 is a valid guide line; a negative result means the click missed the
            // guide-line buttons and gets the general ruler menu.
            const int line = area->GuideLineButtonAt(AWatched == area->HoriRuler(), e->pos());
            if (line >= 0)
                PopupGuideLine(line, e->globalPos());
            else
                Pop_Ruler->popup(e->globalPos());
            // Consumes the event, so the ruler does not handle the same click as well.
            return true;
        }
    }
    switch (AEvent->type()) {
    case QEvent::Resize:
    case QEvent::Move:
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
        // Changes of the window itself are left out, as the bar is placed relative to the tool bar
        // and the work area, which are watched themselves. Placing the bar may move its buttons
        // and lead back here, but the same sizes give the same geometry, so it settles.
        if (AWatched != &FWindow)
            Lay_WorkAreaResize();
        break;
    case QEvent::LayoutRequest:
        if (AWatched == &FWindow)
            Lay_WorkAreaResize();
        break;
    case QEvent::WindowActivate:
        // The options dialog may have changed the flag while the window was inactive.
        if (AWatched == &FWindow)
            SyncLinkFlagButton();
        break;
    default:
        break;
    }
    // Apart from the rulers' context menus, events are only observed and go on to their targets.
    return QObject::eventFilter(AWatched, AEvent);
}

// ---- the window's side ----------------------------------------------------------------------

TMainToolMenus *TFrm_Main::ToolMenus() const
{
    // Null until InitPanelExtras has run, hence the checks at the callers.
    return findChild<TMainToolMenus *>(QStringLiteral("MainToolMenus"), Qt::FindDirectChildrenOnly);
}

// Needs the tool bar to exist, since the tool menus place their bar in it. Call it once: each call
// makes new objects, the tool menus being owned by the window.
void TFrm_Main::InitPanelExtras()
{
    new TMainOutline(*this);
    new TMainToolMenus(*this);
    InitCatalogueSearch();
    InitUserLibEvents();
}

void TFrm_Main::AttachPanelExtras(TZorvPageWorker *AWorker)
{
    if (TMainOutline *o = Outline())
        o->AttachEditor(AWorker);
    if (TMainToolMenus *m = ToolMenus())
        m->AttachEditor(AWorker);
}
