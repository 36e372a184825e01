/*
 * Builds the window's three pop-up menus (for components, for the bare page and for the project
 * tree) and brings their entries up to date at each opening. A right click on the editor's
 * viewport comes in through the event filter; PopupAt then decides what lies under the pointer,
 * prepares the matching menu and opens it. The screen point and the locked component found there
 * are stored, because the paste and unlock handlers run later and read them back. Many entries are
 * the window's own shared actions, others are linked to one or run code here. The menus are built
 * in the constructor, but react to clicks only after AttachEditor and AttachProjectTree have been
 * called with an editor and a project tree in place.
 */
#include "UMainPopupMenus.h"

#include "FormMain.h"
#include "FrameProjectPanel.h"
#include "UMainActionLinks.h"
#include "UMainPlacing.h"
#include "UMainToolMenus.h"

#include <components/UZorvComFactory.h>
#include <components/UZorvGroup.h>
#include <document/UZorvAutoFiller.h>
#include <document/UZorvDocumentTreeTypes.h>
#include <document/UZorvPages.h>
#include <document/UZorvProjectManager.h>
#include <editor/UGroupSelection.h>
#include <editor/UZorvPageWorker.h>
#include <editor/UZorvWorkArea.h>
#include <foundation/UMessageTable.h>
#include <kinds/UZorvComTextArea.h>
#include <panels/UZorvProjectTree.h>

#include <QContextMenuEvent>
#include <QMenu>

#include <cmath>

namespace {

/** The tree menu's items in the order shown; 0 is a separator. The action is the
 *  command the item sends the tree (-1: handled apart). */
struct TProjectItem
{
    // Becomes the action's object name and its key in FProjectItems. A row with a null name gives
    // a plain separator that is not stored, so it cannot be shown or hidden later.
    const char *Name;
    int Action;
    // A label only: it is kept in the property "shortcut2" and written beside the caption by
    // UpdateProjectMenu. No QAction shortcut is registered from it here.
    const char *Keys;
};

// A row with this value gets neither the RunProjectAction connection nor the enabled state set in
// the loop of UpdateProjectMenu, so it needs both written out by hand, as "Mu_ExportFragment" has.
// It cannot be 0, which the separator rows use.
constexpr int NoAction = -1;

// Read once to build the menu and again at each update. Other code here finds the rows by their
// name strings, so a renamed row must be renamed in BuildProjectMenu and UpdateProjectMenu too.
const TProjectItem ProjectItems[] = {
    {"Mu_ProjectPageBack", NoAction, "Alt+Left"},
    {"Mu_ProjectPageForward", NoAction, "Alt+Right"},
    {nullptr, 0, nullptr},
    {"Mu_ProjectNewPage", NoAction, "Ctrl+Enter"},
    {"Mu_InsertPage", paInsertPage, nullptr},
    {"Mu_ProjectNewChildPage", paNewChildPage, nullptr},
    {"Mu_ProjectNewModule", paNewModule, "Ctrl+Shift+Enter"},
    {"Mu_ProjectNewChildModule", paNewChildModule, nullptr},
    {"Mu_ProjectClassifyModule", paNewClassfiyModule, nullptr},
    {nullptr, 0, nullptr},
    {"Mu_ProjectRename", paRename, "F2"},
    {"Mu_ProjectClone", paClone, "Ctrl+D"},
    {"Mu_ProjectCloneSingle", paCloneSingle, nullptr},
    {"Mu_ProjectCopy", paCopy, "Ctrl+C"},
    {"Mu_ProjectCopySingle", paCopySingle, nullptr},
    {"Mu_ProjectCut", paCut, "Ctrl+X"},
    {"Mu_ProjectPaste", paPaste, "Ctrl+V"},
    {"Mu_ProjectCopyTo", paCopyTo, nullptr},
    {"Mu_ProjectMoveTo", paMoveTo, nullptr},
    {"Mu_ProjectDelete", paDelete, "Del"},
    {nullptr, 0, nullptr},
    {"Mu_ImportFragment", paImportFragment, nullptr},
    {"Mu_ExportFragment", NoAction, nullptr},
    {"Mu_ProjectImportPicturePages", paImportPicutrePages, nullptr},
    {"Mu_Sp_LockPage", 0, nullptr},
    {"Mu_ProjectLockPage", paLockPage, nullptr},
    {"Mu_ProjectUnLockPage", paUnLockPage, nullptr},
    {"Mu_ProjectUnLockAllPages", paUnlockAllPages, nullptr},
};

} // namespace

// The window is the parent and deletes this object. The window's actions must exist by now: the
// build methods look them up by name once, and a shared action that is not found is simply left
// out of its menu.
TMainPopupMenus::TMainPopupMenus(TFrm_Main &AWindow) : QObject(&AWindow), FWindow(AWindow)
{
    setObjectName(QStringLiteral("MainPopupMenus"));
    BuildComMenu();
    BuildPageMenu();
    BuildProjectMenu();
}

TMainPopupMenus::~TMainPopupMenus() = default;

// Null when the page menu was last opened over no locked component, and again once the unlock
// entry has run.
TZorvComponent *TMainPopupMenus::LockComInCurrentPos() const
{
    return qobject_cast<TZorvComponent *>(FLockComInCurrentPos.data());
}

// ---- the component and page menus -------------------------------------------------------

void TMainPopupMenus::BuildComMenu()
{
    Pop_coms = new QMenu(&FWindow);
    Pop_coms->setObjectName(QStringLiteral("Pop_coms"));
    // Puts the window's own action into the menu, not a copy, so its caption, visibility and
    // enabled state are shared with every other place that shows it. Entries appear in the order
    // of these calls.
    auto add = [this](const char *AName) {
        if (QAction *a = FWindow.Action(QString::fromLatin1(AName)))
            Pop_coms->addAction(a);
    };
    for (const char *name : {"Act_CutCom", "Act_CopyCom", "Act_PasteCom", "Act_CloneCom", "Act_DeleteCom",
                             "Act_DisplayTextinputer", "Act_FormatPainter"})
        add(name);
    Pop_coms->addSeparator();
    // The order commands in two submenus: up (to the front, one step) and down (one step, to the back).
    auto submenu = [this](const char *AName, TZorvMessageID AText, std::initializer_list<const char *> AActions) {
        auto *m = new QMenu(Pop_coms);
        m->setObjectName(QString::fromLatin1(AName));
        // The submenu and the action that opens it get the same name. A lookup by name therefore
        // has to state the type, QMenu or QAction, to get the right one.
        m->menuAction()->setObjectName(QString::fromLatin1(AName));
        m->menuAction()->setText(MessageTable[AText]);
        for (const char *name : AActions)
            if (QAction *a = FWindow.Action(QString::fromLatin1(name)))
                m->addAction(a);
        Pop_coms->addAction(m->menuAction());
        return m;
    };
    Mu_UpLayer = submenu("Mu_UpLayer", msgBringUp, {"Act_BringToFront", "Act_MoveUpLayer"})->menuAction();
    Mu_DownLayer = submenu("Mu_DownLayer", msgSendBack, {"Act_MoveDownLayer", "Act_SendToBack"})->menuAction();
    Pop_coms->addSeparator()->setObjectName(QStringLiteral("Mu_Sp_Group"));
    for (const char *name : {"Act_Group", "Act_EditGroup", "Act_LockCom", "Act_LockComSizeSwitch"})
        add(name);
    Pop_coms->addSeparator();
    // An image's own entries: its picture, how it fits the picture, crop and slice.
    add("Act_ImageComInsertPicture");
    Mu_Sp_ImageComFit = submenu("Mu_Sp_ImageComFit", msgComImageAutoFit,
                                {"Act_ImageComFitToWidth", "Act_ImageComFitToHeight", "Act_ImageComFitToActualSize"})
                            ->menuAction();
    add("Act_CropImage");
    add("Act_BreakImage");
    auto *fill = new QMenu(Pop_coms);
    fill->setObjectName(QStringLiteral("Mu_AutoFill"));
    Mu_AutoFill = fill->menuAction();
    Mu_AutoFill->setObjectName(QStringLiteral("Mu_AutoFill"));
    Mu_AutoFill->setText(MessageTable[msgAutoFill]);
    QAction *again = fill->addAction(MessageTable[msgFillAlign]);
    again->setObjectName(QStringLiteral("Mu_AutoFillAgain"));
    // The argument says whether to clear: false fills the selected component again, true empties
    // it.
    connect(again, &QAction::triggered, this, [this] { AutoFillSelected(false); });
    QAction *clear = fill->addAction(MessageTable[msgClear]);
    clear->setObjectName(QStringLiteral("Mu_AutoFIllClear"));
    connect(clear, &QAction::triggered, this, [this] { AutoFillSelected(true); });
    Pop_coms->addAction(Mu_AutoFill);
    Mu_Sp_AddtoLib = Pop_coms->addSeparator();
    Mu_Sp_AddtoLib->setObjectName(QStringLiteral("Mu_Sp_AddtoLib"));
    add("Act_AddComToUserlib");
    Mu_AddToFragment1 = LinkedEntry(Pop_coms, "Mu_AddToFragment1", msgFragmentExportControl, "Act_ExportControlFragment");
    add("Act_SaveAsComsToImage");
    add("Act_CopyComToBitmap");
    Pop_coms->addSeparator()->setObjectName(QStringLiteral("MenuItem_Sp_Master"));
    for (const char *name : {"Act_Master", "Act_UnMaster", "Act_Remark"})
        add(name);
    // What the selection can turn into.
    Pop_coms->addSeparator()->setObjectName(QStringLiteral("Mu_Sp_Convert"));
    for (const char *name : {"Act_TranstoPopupPanel", "Act_TransToImg", "Act_TranstoRepeater"})
        add(name);
    // This prepares the menu when it is opened by another route than PopupAt. Opened by PopupAt it
    // is prepared twice, and the second run replaces the stored click point with the pointer's
    // current position.
    connect(Pop_coms, &QMenu::aboutToShow, this, [this] { OnComsPopup(QCursor::pos()); });
    KeepMenuPointWhileRunning(Pop_coms);
}

void TMainPopupMenus::KeepMenuPointWhileRunning(QMenu *AMenu)
{
    // The menu hides before its entry runs: the flag stays up until the entry has run.
    connect(AMenu, &QMenu::aboutToShow, this, [this] { FMenuRunning = true; });
    connect(AMenu, &QMenu::aboutToHide, this, [this] {
        // The queued call is delivered only when control is back in the event loop, so a handler
        // triggered straight after the menu hides still finds the flag up. A menu closed without a
        // choice lowers the flag in the same way.
        QMetaObject::invokeMethod(this, [this] { FMenuRunning = false; }, Qt::QueuedConnection);
    });
}

void TMainPopupMenus::BuildPageMenu()
{
    Pop_WorkPageContent = new QMenu(&FWindow);
    Pop_WorkPageContent->setObjectName(QStringLiteral("Pop_WorkPageContent"));
    if (QAction *a = FWindow.Action(QStringLiteral("Act_PasteComFromMousePoint")))
        Pop_WorkPageContent->addAction(a);
    Mu_AddFromFragment1 =
        LinkedEntry(Pop_WorkPageContent, "Mu_AddFromFragment1", msgFragmentImportControl, "Act_ImportControlFragment");
    Pop_WorkPageContent->addSeparator();
    for (const char *name : {"Act_SelAllCom", "Act_UnLockCom", "Act_UnlockAllComs"})
        if (QAction *a = FWindow.Action(QString::fromLatin1(name)))
            Pop_WorkPageContent->addAction(a);
    // Paste here: the clipboard lands where the menu was opened.
    if (QAction *paste = FWindow.Action(QStringLiteral("Act_PasteComFromMousePoint")))
        connect(paste, &QAction::triggered, this, [this] {
            // The handler hangs on the window's action, not on this menu, so it runs however that
            // action is triggered and uses the point stored last. For example, a click at (0.3,
            // -0.2) in the group rounds to (0, 0) and is passed on as (0.001, 0). The null point
            // returned when there is no active group takes the same path.
            QPointF at = MenuPointInActiveGroup();
            // (0, 0) asks the paste for the key's place; the page's corner itself is one pixel off.
            if (at == QPointF(0, 0))
                at = QPointF(0.001, 0);
            FWindow.Placing().PasteAt(at);
        });
    // Unlock: the locked component the page menu was opened over.
    if (QAction *unlock = FWindow.Action(QStringLiteral("Act_UnLockCom")))
        connect(unlock, &QAction::triggered, this, [this] {
            TZorvPageWorker *w = FWindow.PageWorker();
            TZorvComponent *com = LockComInCurrentPos();
            if (!w || !com)
                return;
            UnLockCom(*w, com, true);
            // Forgotten at once, so that triggering the action again without a new menu finds
            // nothing and returns.
            FLockComInCurrentPos = nullptr;
            if (TZorvPage *page = w->CurrentPage())
                page->SetIsModified(true);
        });
    KeepMenuPointWhileRunning(Pop_WorkPageContent);
}

// Takes the stored screen point through viewport and scene into the active group's coordinates,
// rounded to whole units; a null point without an editor or group. For example, with the viewport
// at screen (200, 100), an unscrolled view at 200 % and a group moved to (20, 10), a click at
// (310, 180) gives viewport (110, 80), scene (55, 40) and the result (35, 30).
QPointF TMainPopupMenus::MenuPointInActiveGroup() const
{
    TZorvPageWorker *w = FWindow.PageWorker();
    TZorvGroup *group = w ? w->ActiveGroup() : nullptr;
    if (!group)
        return QPointF();
    const QPointF scene = w->mapToScene(w->viewport()->mapFromGlobal(FComPopupMenuMousePos.toPoint()));
    const QPointF local = group->mapFromScene(scene);
    return QPointF(std::round(local.x()), std::round(local.y()));
}

// Moves the menus to another editor; null only lets go of the old one. The filter comes off the
// old viewport first, so right clicks there no longer open these menus. Handing both menus to the
// editor also matters for PopupAt, which opens nothing on an editor that has neither.
void TMainPopupMenus::AttachEditor(TZorvPageWorker *AWorker)
{
    if (FViewport)
        FViewport->removeEventFilter(this);
    FWorker = AWorker;
    FViewport = AWorker ? AWorker->viewport() : nullptr;
    if (!AWorker)
        return;
    AWorker->SetComPopupMenu(Pop_coms);
    AWorker->SetPageContentPopupMenu(Pop_WorkPageContent);
    FViewport->installEventFilter(this);
}

bool TMainPopupMenus::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    if (AWatched == FViewport && AEvent->type() == QEvent::ContextMenu) {
        auto *e = static_cast<QContextMenuEvent *>(AEvent);
        PopupAt(e->pos());
        // Reported as handled even when PopupAt opens nothing, so the viewport does not get the
        // event as well.
        return true;
    }
    return QObject::eventFilter(AWatched, AEvent);
}

// The checks run from the most specific target to the least: a guide line, then a component, then
// the bare page. Nothing opens without an active group or while the format painter is open.
void TMainPopupMenus::PopupAt(const QPoint &AViewportPos)
{
    TZorvPageWorker *w = FWindow.PageWorker();
    TZorvGroup *group = w ? w->ActiveGroup() : nullptr;
    if (!group || FWindow.IsFormatPainterOpen())
        return;
    // The editor's menus are the page editor's while it has them: the preview takes them away,
    // and a right click on its page is the page's own (a right-click interaction, a link).
    if (!w->ComPopupMenu() && !w->PageContentPopupMenu())
        return;
    const QPoint screen = w->viewport()->mapToGlobal(AViewportPos);
    const QPointF scene = w->mapToScene(AViewportPos);
    // A guide line under the pointer has its own menu.
    if (TZorvPageWorkContainer *area = FWindow.WorkContainer(); area && area->IsShowGuideLines()) {
        if (const int line = area->GuideLineAt(AViewportPos); line >= 0) {
            if (TMainToolMenus *menus = FWindow.ToolMenus())
                menus->PopupGuideLine(line, screen);
            return;
        }
    }
    // A right click on a component makes it the selection (unless it already is part of it).
    TZorvComponent *com = GetTopZOrderCom(group, scene, true);
    if (com && !com->IsSelected()) {
        // The selection has to change before OnComsPopup, which sets the entries by it. With three
        // components selected, a right click on one of them keeps all three for the menu's
        // commands, while a click on a fourth leaves only the fourth selected.
        group->SelNone(false);
        group->SelOneItem(com);
    }
    QMenu *menu = com ? Pop_coms : Pop_WorkPageContent;
    if (menu == Pop_WorkPageContent)
        OnPageContentPopup(screen);
    else
        OnComsPopup(screen);
    FMenuRunning = true;
    // This call returns at once and the chosen entry runs later from the event loop. What the
    // entry needs must therefore be in the members set above, not in local variables.
    menu->popup(screen);
}

// Makes an entry with its own caption that is tied to a command of the window. The link is a child
// of the entry and is deleted with it. Unlike a shared action, the entry is added even when the
// window has no command of that name.
QAction *TMainPopupMenus::LinkedEntry(QMenu *AMenu, const char *AName, TZorvMessageID AText, const char *AAction)
{
    QAction *item = AMenu->addAction(MessageTable[AText]);
    item->setObjectName(QString::fromLatin1(AName));
    (new TMainActionLink(item, true))->SetAction(FWindow.Action(QString::fromLatin1(AAction)));
    return item;
}

void TMainPopupMenus::OnComsPopup(const QPoint &AScreenPos)
{
    // Comes first, so that the settings made below for Act_Remark and Act_Master are laid over the
    // general update and not replaced by it.
    FWindow.UpdateActionsNow();
    FComPopupMenuMousePos = AScreenPos;
    TZorvPageWorker *w = FWindow.PageWorker();
    TZorvGroup *group = w ? w->ActiveGroup() : nullptr;
    const QList<TZorvComponent *> sel = group ? group->SelItems() : QList<TZorvComponent *>();
    const bool one = sel.size() == 1;
    // The count is tested before first() is called, which must not be called on an empty list.
    Mu_AutoFill->setVisible(one && dynamic_cast<TZorvTextArea *>(sel.first()));
    // The separator under the fill entry is shown and hidden together with it.
    Mu_Sp_AddtoLib->setVisible(Mu_AutoFill->isVisible());
    if (QAction *remark = FWindow.Action(QStringLiteral("Act_Remark")))
        remark->setVisible(one);
    if (QAction *master = FWindow.Action(QStringLiteral("Act_Master"))) {
        // Masters can be made only from the page's root group, not while another group is being
        // edited. An empty selection turns the command off, and so does a single component that
        // cannot become a master, whatever the others allow.
        bool can = group && w && group == static_cast<TZorvGroup *>(w->RootGroup()) && !sel.isEmpty();
        for (TZorvComponent *c : sel)
            can = can && TZorvFactory::CanTranstlateToMaster(c);
        master->setEnabled(can);
    }
}

void TMainPopupMenus::OnPageContentPopup(const QPoint &AScreenPos)
{
    FWindow.UpdateActionsNow();
    FComPopupMenuMousePos = AScreenPos;
    // Cleared before the search, so that a component found at an earlier opening does not stay
    // when there is no active group now. The unlock entry is shown only when this opening finds
    // one.
    FLockComInCurrentPos = nullptr;
    TZorvPageWorker *w = FWindow.PageWorker();
    TZorvGroup *group = w ? w->ActiveGroup() : nullptr;
    if (group) {
        const QPointF scene = w->mapToScene(w->viewport()->mapFromGlobal(AScreenPos));
        FLockComInCurrentPos = FindLockedComByPoint(group, group->mapFromScene(scene), w->ScaleValue());
    }
    FWindow.SetActUnlockVisible(FLockComInCurrentPos != nullptr);
    FWindow.SetActPasteVisible();
}

// Checks the selection afresh instead of relying on the menu's state, and does nothing unless
// exactly one component is selected. It works through the ITextAutoFill interface, while the menu
// entry is shown for TZorvTextArea only.
void TMainPopupMenus::AutoFillSelected(bool AClear)
{
    TZorvPageWorker *w = FWindow.PageWorker();
    TZorvGroup *group = w ? w->ActiveGroup() : nullptr;
    if (!group || group->SelItems().size() != 1)
        return;
    auto *fill = dynamic_cast<ITextAutoFill *>(group->SelItems().first());
    if (!fill)
        return;
    if (AClear)
        fill->ClearFill();
    else
        fill->AutoFill();
}

// ---- the project tree's menu -----------------------------------------------------------

void TMainPopupMenus::BuildProjectMenu()
{
    Pop_Projects = new QMenu(&FWindow);
    Pop_Projects->setObjectName(QStringLiteral("Pop_Projects"));
    for (const TProjectItem &item : ProjectItems) {
        QAction *a = nullptr;
        if (!item.Name) {
            Pop_Projects->addSeparator();
            continue;
        }
        const QString name = QString::fromLatin1(item.Name);
        if (name == QLatin1String("Mu_Sp_LockPage")) {
            // This separator keeps its name and is stored like an entry, so that UpdateProjectMenu
            // can hide it together with the page lock entries below it.
            a = Pop_Projects->addSeparator();
        } else {
            a = Pop_Projects->addAction(QString());
            const int action = item.Action;
            if (action != NoAction)
                connect(a, &QAction::triggered, this, [this, action] { RunProjectAction(action); });
        }
        a->setObjectName(name);
        if (item.Keys)
            a->setProperty("shortcut2", QString::fromLatin1(item.Keys));
        FProjectItems.insert(name, a);
    }
    // The project's cloud entries: their captions are those of the commands they run.
    Pop_Projects->addSeparator();
    // Adds an entry without a caption, stores it under its name and returns its link, so that the
    // caller can choose the command now or change it later through BindCloud.
    auto cloud = [this](const char *AName) {
        QAction *a = Pop_Projects->addAction(QString());
        a->setObjectName(QString::fromLatin1(AName));
        FProjectItems.insert(a->objectName(), a);
        return new TMainActionLink(a, false);
    };
    FPublishLink = cloud("Mu_ProjectPublish");
    FRevisionLink = cloud("Mu_ProjectRevision");
    FHelpLink = cloud("Mu_ProjectHelp");
    // A personal project becomes a team project, and a team project gives a personal file.
    cloud("Mu_ProjectUpdateToTeam")->SetAction(FWindow.Action(QStringLiteral("Act_EnterpriseUpdateToTeamFile")));
    cloud("Mu_ProjectExportZV")->SetAction(FWindow.Action(QStringLiteral("Act_EnterpriseExportZV")));
    QAction *members = Pop_Projects->addSeparator();
    members->setObjectName(QStringLiteral("Mu_EnterpriseContributors"));
    FProjectItems.insert(members->objectName(), members);
    FContributorsLink = cloud("Mu_ProjectContributors");
    // Has to follow the creation of the links and of the members separator, since it uses them
    // unchecked. The menu starts out bound to the personal project's commands.
    BindCloud(false);
    connect(ProjectItem(QStringLiteral("Mu_ProjectNewPage")), &QAction::triggered, this, [this] {
        // The entry's own state comes from the tree's paNewPage, so the state of the window's
        // command is checked here separately before it is run.
        if (QAction *a = FWindow.Action(QStringLiteral("Act_ProjectNewPage")); a && a->isEnabled())
            a->trigger();
    });
    connect(ProjectItem(QStringLiteral("Mu_ProjectPageBack")), &QAction::triggered, this, [this] {
        if (FWindow.ProjectManager() && FWindow.ProjectPanel())
            FWindow.ProjectPanel()->PagePrevious();
    });
    connect(ProjectItem(QStringLiteral("Mu_ProjectPageForward")), &QAction::triggered, this, [this] {
        if (FWindow.ProjectManager() && FWindow.ProjectPanel())
            FWindow.ProjectPanel()->PageNext();
    });
    connect(ProjectItem(QStringLiteral("Mu_ExportFragment")), &QAction::triggered, this, [this] {
        if (TProjectManager *pm = FWindow.ProjectManager())
            pm->Fragment().ExportFragment();
    });
    connect(Pop_Projects, &QMenu::aboutToShow, this, [this] { UpdateProjectMenu(); });
}

// Points the same entries at the team's or the personal project's commands, and can be called
// again when the kind of project changes. The entries for moving between the two kinds are bound
// once in BuildProjectMenu and are not touched here.
void TMainPopupMenus::BindCloud(bool ATeam)
{
    auto act = [this](const char *AName) { return FWindow.Action(QString::fromLatin1(AName)); };
    FPublishLink->SetAction(act(ATeam ? "Act_EnterpriseShare" : "Act_CloudProjectShare"));
    FRevisionLink->SetAction(act(ATeam ? "Act_EnterpriseRevision" : "Act_CloudProjectVersion"));
    FHelpLink->SetAction(act(ATeam ? "Act_EnterpriseHelp" : "Act_CloudProjectHelp"));
    // A personal project has no members to manage.
    FContributorsLink->SetAction(ATeam ? act("Act_EnterpriseContributors") : nullptr);
    ProjectItem(QStringLiteral("Mu_EnterpriseContributors"))->setVisible(ATeam);
}

// Has no effect until the project manager has a display and that display is a TZorvProjectTree, so
// it must be called after the tree is in place. Calling it again replaces the handler. The handler
// uses this object, which must therefore live as long as the tree can call it.
void TMainPopupMenus::AttachProjectTree()
{
    TProjectManager *pm = FWindow.ProjectManager();
    auto *tree = pm && pm->Display() ? dynamic_cast<TZorvProjectTree *>(pm->Display()) : nullptr;
    if (!tree)
        return;
    tree->OnPopupMenu = [this](const QPoint &AScreenPos) {
        // The menu's aboutToShow runs the same update again. That does no harm, because the update
        // sets each state anew and replaces the keys in a caption instead of adding to them.
        UpdateProjectMenu();
        Pop_Projects->popup(AScreenPos);
    };
}

void TMainPopupMenus::RunProjectAction(int AAction)
{
    TProjectManager *pm = FWindow.ProjectManager();
    if (!pm || !pm->Display())
        return;
    pm->Display()->ExecuteAction(TProjectAction(AAction), nullptr);
    // Copy and cut only mark their rows, and a paste that opened no page (a move, several pages)
    // leaves the canvas as it was: the highlight goes back to the page the canvas shows.
    if (AAction == paCopy || AAction == paCut || AAction == paPaste)
        if (auto *tree = dynamic_cast<TZorvProjectTree *>(pm->Display()); tree && tree->OpenItem())
            tree->SetSelected(tree->OpenItem());
    // Imported pages may bring masters with them.
    if (AAction == paImportFragment && pm->Masters())
        pm->Masters()->RefreshMasters();
}

void TMainPopupMenus::UpdateProjectMenu()
{
    TProjectManager *pm = FWindow.ProjectManager();
    IProjectDisplay *d = pm ? pm->Display() : nullptr;
    auto *tree = dynamic_cast<TZorvProjectTree *>(d);
    // False without a display, so the entries that go by it are switched off or hidden when no
    // project is there.
    auto can = [d](int AAction) { return d && d->CanExecuteAction(TProjectAction(AAction)); };
    for (const TProjectItem &item : ProjectItems) {
        if (!item.Name)
            continue;
        // The caption is cut at its first tab before the keys are added: "Rename" becomes
        // "Rename", tab, "F2", and at the next opening it is cut back to "Rename" first, so the
        // keys do not pile up.
        QAction *a = ProjectItem(QString::fromLatin1(item.Name));
        // The keys shown beside an entry (the table texts set the caption before them).
        if (const QString keys = a->property("shortcut2").toString(); !keys.isEmpty())
            a->setText(a->text().section(QLatin1Char('\t'), 0, 0) + QLatin1Char('\t') + keys);
        if (item.Action != NoAction)
            a->setEnabled(can(item.Action));
    }
    const bool open = pm && pm->Document();
    ProjectItem(QStringLiteral("Mu_ProjectNewPage"))->setEnabled(can(paNewPage));
    // Follows the cut entry, whose state was set in the loop above, so this line must stay after
    // the loop.
    ProjectItem(QStringLiteral("Mu_ProjectMoveTo"))->setEnabled(ProjectItem(QStringLiteral("Mu_ProjectCut"))->isEnabled());
    ProjectItem(QStringLiteral("Mu_ProjectImportPicturePages"))->setVisible(false);
    ProjectItem(QStringLiteral("Mu_ProjectCloneSingle"))->setVisible(can(paCloneSingle));
    ProjectItem(QStringLiteral("Mu_ProjectCopySingle"))->setVisible(can(paCopySingle));
    ProjectItem(QStringLiteral("Mu_ExportFragment"))->setEnabled(open);
    // The project type counts only while a document is open. The lock entries and their separator
    // are hidden, not just greyed, for other projects.
    const bool team = open && CurrentProjectType == ptTeamProject;
    for (const char *name : {"Mu_ProjectLockPage", "Mu_ProjectUnLockPage", "Mu_ProjectUnLockAllPages", "Mu_Sp_LockPage"})
        ProjectItem(QString::fromLatin1(name))->setVisible(team);
    // The cloud entries follow their commands, but like every entry of this menu they are
    // off without a project.
    for (TMainActionLink *link : {FPublishLink, FRevisionLink, FHelpLink, FContributorsLink}) {
        // The refresh comes before the switching off: in the other order it could turn the entry
        // on again from its command's state. The cast below relies on each link having its menu
        // entry as parent, as they are created in BuildProjectMenu.
        link->Refresh();
        if (!open)
            static_cast<QAction *>(link->parent())->setEnabled(false);
    }
    // Back and forward follow the page history kept by the tree, and are off when there is no
    // tree.
    ProjectItem(QStringLiteral("Mu_ProjectPageBack"))->setEnabled(tree && tree->PageNavigation().CanPrevious());
    ProjectItem(QStringLiteral("Mu_ProjectPageForward"))->setEnabled(tree && tree->PageNavigation().CanNext());
    if (tree)
        tree->setProperty("PopupMenuHasShow", true);
}

// Finds the object by the name set in its constructor, among the window's direct children only, so
// the name and the parent must both stay as they are. Returns null while the menus have not been
// created.
TMainPopupMenus *TFrm_Main::PopupMenus() const
{
    return findChild<TMainPopupMenus *>(QStringLiteral("MainPopupMenus"), Qt::FindDirectChildrenOnly);
}
