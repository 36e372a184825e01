#pragma once

#include <components/UZorvComEditorHooks.h>
#include <controls/UZorvForm.h>
#include <document/UDocumentParams.h>
#include <document/UZorvProjectEvents.h>
#include <document/UZorvTypes.h>
#include <editor/UZorvPageWorker.h>
#include <editor/UZorvWorkArea.h>
#include <foundation/UZorvEnums.h>
#include <platform/ZvMessaging.h>
#include "UOpenProjectRecord.h"

#include <QPointer>
#include <QSizeF>
#include <QStringList>

#include <functional>
#include <memory>

class QLabel;
class QListWidget;
class QMenu;
class QSplitter;
class QToolButton;
class QVBoxLayout;
class TAcrossAction;
class TProjectManager;
class TShellProjectShell;
class TVaskListBox;
class TZorvComponent;
class TZorvDrawerGroup;
class TZorvGroup;
class TZorvLinkDragManager;
struct TTriggerRecord;
class TZorvPropPanelContainer;
class TQtTranslations;
class TMainEditorAnswers;
class TMainViewModes;
class TFrame_ProjectPanel;


/** What the right side shows: the inspector or the help panel. */
enum TFuncPanelType { fpProject, fpHelp };

/**
 * The file dialogs of the shell, one interface so that tests script them:
 * the project open dialog, the project save dialog (the project manager's
 * IProjectShell) and the fragment dialogs (IFragmentFileDialogs). An empty
 * answer is a cancel.
 */
class IShellFileDialogs
{
public:
    virtual ~IShellFileDialogs() = default;
    virtual QString AskOpenProjectFileName(QWidget *AParent) = 0;
    virtual QString AskSaveProjectFileName(QWidget *AParent, const QString &AProposedName) = 0;
    virtual QString AskExportFragmentFileName(QWidget *AParent, const QString &AProposedName) = 0;
    virtual QString AskImportFragmentFileName(QWidget *AParent) = 0;
    /** The component fragment (".cx") dialogs. */
    virtual QString AskExportComFragmentFileName(QWidget *AParent, const QString &AProposedName) = 0;
    virtual QString AskImportComFragmentFileName(QWidget *AParent) = 0;
    /** Where the picture of the selection goes ("PNG|*.png"). */
    virtual QString AskSavePngFileName(QWidget *AParent, const QString &AProposedName) = 0;
    /** A component library to import (".zvl", ".zvb"); empty when cancelled. */
    virtual QString AskUserLibFileName(QWidget *AParent);
    /** Pictures to import into a component library; empty when cancelled. */
    virtual QStringList AskUserLibPictureFiles(QWidget *AParent);
};

/** Replaces the dialogs (null: the platform's); returns the previous replacement. */
IShellFileDialogs *SetShellFileDialogs(IShellFileDialogs *ADialogs);
IShellFileDialogs &ShellFileDialogs();

/**
 * The main window: tool bar with the application menu, the left panel (project
 * tree above the resource area with the component catalogue), the work area
 * with rulers, and the right panel (inspector place, outline place, help). It
 * owns at most one open project (a project manager and a page editor), runs
 * the project flows (new, open, save, save as, close with its prompts), answers
 * the project's events and hands the current objects to the command facade.
 *
 * Construction runs the set-up in a fixed order; a failure there reports it,
 * tells the user and ends the process with code 1.
 */
class TFrm_Main : public TZorvForm, public IProjectEvents
{
    Q_OBJECT
public:
    explicit TFrm_Main(QWidget *AParent = nullptr);
    ~TFrm_Main() override;

    // ---- start-up hooks of the process (set before the window is made) ----------
    /** How the component catalogue is loaded (default: the built-in one). */
    static void SetCatalogueLoader(std::function<bool()> ALoader);
    /** Called with the module name when a failure is reported (before it is sent). */
    static void SetReportHook(std::function<void(const QString &)> AHook);
    /** How a handed-over installer is started (default: detached). */
    static void SetProgramStarter(std::function<bool(const QString &, const QStringList &)> AStarter);

    /** The set-up steps as they ran, by name, in order. */
    const QStringList &AppInitLog() const { return FAppInitLog; }

    // ---- panels -------------------------------------------------------------------
    void SwitchLibType(TLibType AValue);
    TLibType CurrentLibType() const { return FCurrentLibType; }
    void SetLibsExpandState(TLibsExpandState AValue);
    TLibsExpandState LibsExpandState() const { return FLibsExpandState; }
    /** Lays out the split between the project tree and the resource area. */
    void AdjustLibsLayout();
    /** The same for a given height available to both (tests and the resize handler). */
    void AdjustLibsLayoutFor(double AAvail);
    /** Height given to the resource area by the last layout. */
    double LibsHeight() const { return FLibsHeight; }
    int LibsBarHeight() const;
    /** The tab strip above the resource area. */
    class TFrame_LibButtonBar *LibsButtonBar() const { return FLibsButtonBar; }
    void SetFuncPanelType(TFuncPanelType AValue);
    TFuncPanelType FuncPanelType() const { return FCurrentFuncPanelType; }
    void SetWorkAreaVisible(bool AVisible);
    bool IsWorkAreaVisible() const { return FWorkAreaVisible; }
    TZorvDrawerGroup *ComDrawer() const { return FZorvComDrawer; }

    /** Applies page properties from the inspector's page panel (IsApply: whether it was done). */
    void ApplyPageProperties(const TPageProperties &AOption, const TApplyRec &AApplyRec, bool &IsApply);

    // ---- project flows -----------------------------------------------------------
    void CreateNewProject(TZorvProjectType AProjectType);
    void DoCreateNewProject(const TZorvProjectParams &AParams, bool IsSaveProject, TZorvProjectType AProjectType);
    /** The open dialog, then the open flow. */
    void OpenProjectFromFile();
    void OpenProjectFromFile(const QString &AFileName, bool IsAlert);
    void DoOpenProjectFromFile(const QString &AFileName);
    void OpenOrReloadProject(const QString &AFileName);
    /** True when no project remains open. */
    bool CloseProject(bool IsAsk);
    /**
     * The one way a command of the user closes the open project (Close, opening another
     * project by the dialog, the recent list or a drop, a new project, the window's close
     * and Quit, signing out): typed text goes in; a personal project's closing sync and a
     * team project's question to sync come first, and AResume runs the command again once
     * such a sync has ended (nobody is asked twice); then the question to save (unless
     * AAsk is false). True when no project remains open.
     */
    bool CloseProjectForCommand(const std::function<void()> &AResume, bool AAsk = true);
    /** Text typed into the canvas's in-place editor goes into its component as one undo
     *  step and the editor closes, as a click elsewhere does: every command of the window
     *  runs on what the window shows. */
    void CommitTextInput();
    void UpdateCaption();
    /** The project named on the command line (default: the first argument). */
    void SetCommandLineProject(const QString &APath) { FCommandLineProject = APath; }

    TProjectManager *ProjectManager() const { return FProjectManager.get(); }
    TZorvPageWorker *PageWorker() const;
    TZorvPageWorkContainer *WorkContainer() const { return FPageWorkContainer; }
    QWidget *ProjectTreeHost() const { return Lay_Tree; }
    /** The project panel of the left column (its tool bar, page search and the tree's place). */
    TFrame_ProjectPanel *ProjectPanel() const;
    /** The component, page and project tree menus (shell/UMainPopupMenus.h). */
    class TMainPopupMenus *PopupMenus() const;
    /** The splitters' double click and move handlers (shell/UMainPanelHandlers.cpp). */
    void InitPanelHandlers();
    /** The editor lays its children out again after a panel changed size. */
    void ResetEditorLayout();
    QSplitter *MainSplitter() const { return Spl_Main; }

    // ---- page editor -------------------------------------------------------------
    void CreatePageWorker(const TZorvProjectParams &AParams);
    void HookComEvents(TZorvComponent *ACom, bool Recursive);
    void DoBeforeDeleteCom(TZorvComponent *ACom, bool Flag);
    /** A component made in the editor: hooked up, its page links registered with their targets. */
    void DoComCreated(TZorvComponent *ACom);
    /** The pointer entered a component's link: the link-target indicator shows where it leads. */
    void DoComLinkEnter(TZorvComponent *ACom, const TTriggerRecord &ATrigger);
    TZorvLinkDragManager *LinkDragManager() const;
    /** Puts an instance of the master on the open page at the point (nothing in a team
     *  project whose open page this user has not locked). */
    void ImportMaster(const QString &AMasterID, QPointF APoint);
    /** The stored snap-line colour as the editor takes it (the option is updated). */
    static quint32 NormalizeSnapLineColor(quint32 AStored);

    // ---- placing components on the page (shell/UMainPlacing.h) ----------------------
    class TMainPlacing &Placing();
    /** The page's drop target while the pointer is over the page; else as the form finds it. */
    QWidget *ControlAtScreenPoint(const QPointF &AScreenPoint) const override;
    bool IsCatalogueList(const QListWidget *AList) const;

    // ---- side panels (shell/UMainPanelHandlers.cpp) -----------------------------------
    /** Hides the left panel (its width is remembered) or shows it at that width, at least 210. */
    void SetLeftPanelHidden(bool AHide);
    void SetRightPanelHidden(bool AHide);
    /** The expand button's state (Tag 1 while a panel shows) and hint. */
    void UpdateLayExpandButton();
    /** The expand button: hides both panels while one shows, else shows both. */
    void OnLayExpandClick();
    /** The next library panel: components, icons, user libraries, masters, components. */
    void SwitchToNextLibType();
    QToolButton *LayExpandButton() const { return Btn_LayExpand; }

    // ---- component fragments (shell/UComFragment.h) ------------------------------------
    /** Writes the selection to a ".cx" file the user picks. */
    bool ExportComFragment();
    /** Puts a ".cx" file's components on the page at the pointer when it is over the
     *  page, else inside the visible corner. */
    bool ImportComFragment();

    // ---- catalogue lists (shell/UMainCatalogueLists.cpp) -------------------------------
    /** Fills the basic grid and every drawer list from the models (by category, in order). */
    void BuildCatalogueLists(const QList<class TZorvComModel *> &AModels);
    /** The catalogue's names (texts and tips) in the language now in use. */
    void RefreshCatalogueTexts();
    /** Sizes the basic grid for the left panel's width (the panel's resize runs it). */
    void Lay_LeftPanelResize();
    void Lay_LeftPanelResizeFor(double APanelWidth);
    /** Columns of the basic grid in a left panel that wide holding that many items. */
    static int BasicComColumns(double APanelWidth, int ACount);
    /** Columns of a drawer list that wide. */
    static int DrawerListColumns(double AListWidth);
    /** The basic list first, then the drawers' lists in order. */
    QList<TVaskListBox *> CatalogueLists() const;
    /** A press on a catalogue list: the other lists lose their selection. */
    void CatalogueMousePress(QObject *AViewport);

    // ---- outline, centre tool bar and menus, user libraries (UMainOutline.h, UMainToolMenus.h,
    //      UMainUserLibs.h) -------------------------------------------------------------------
    /** Builds the outline panel, the centre tool bar with its menus and the catalogue's search box. */
    void InitPanelExtras();
    /** The outline and the tool menus follow a new editor (null: none). */
    void AttachPanelExtras(TZorvPageWorker *AWorker);
    class TMainOutline *Outline() const;
    class TMainToolMenus *ToolMenus() const;
    /** The window's side of the user libraries (TMainUserLibs): their dialogs and event handlers. */
    void InitUserLibEvents();
    /** The library panel in Pnl_MyLibs, made once a user's libraries are loaded. */
    void CreateUserLibPanel();
    /** The page's drop layer marks the page while a library item is held (a press or a drag). */
    void SetPageDropLayerVisible(bool AVisible);
    bool IsPageDropLayerVisible() const;
    /** The catalogue's search box: a picked entry is placed at the visible corner of the page. */
    class TVaskSearchEdit *Edt_SearchCom = nullptr;
    void InitCatalogueSearch();

    // ---- update installer ------------------------------------------------------------
    /** The update manager's notice: a downloaded installer; the window closes. */
    void OnInstallNotify(const QString &AFileName);

    // ---- IProjectEvents ------------------------------------------------------------
    bool DoProjectBeforeSaveAs(const QString &AFilename) override;
    void DoProjectAfterSaveAs(const QString &AOldFilename) override;
    void DoProjectMasterMouseEvent(QObject *Sender, TMasterMouseEvent AMouseEvent) override;
    void DoProjectCreateMasterEvent(TZorvMasterPage *AMasterPage) override;
    void DoProjectPageEvent(TZorvAbstractNode *ANode, TZorvPageEvent APageEvent) override;
    void DoProjectSaveEvent(TProjectSaveEvent ASaveEvent, TProjectSaveStorageType AStorageType) override;
    void DoProjectBuildPageThumbEvent() override;
    void DoProjectModifiedChangeEvent() override;
    /** Tells the personal cloud engine that the project was created, saved or changed. */
    void SymbolProjectSyncState();
    void DoProjectCloseEvent() override;
    void DoProjectReloadEvent() override;
    void DoProjectClearCurrentPageEvent() override;
    void DoProjectCreateImagePageEvent(TZorvPage *APage, const QString &AFilename) override;
    void DoProjectBeforeBackupEvent() override;
    void DoProjectPageChangeEvent(TZorvPage *APage, TPageChangeMode AMode) override;

    // ---- actions ----------------------------------------------------------------------
    /** The window's commands (made from the action table), and the team-project commands. */
    QList<QAction *> ActionList, ActionList_Enterprise;
    /** The action of that name in either list; null when there is none. */
    QAction *Action(const QString &AName) const;
    TAcrossAction *Act_ProjectNew = nullptr;
    TAcrossAction *Act_ProjectOpen = nullptr;
    TAcrossAction *Act_ProjectSave = nullptr;
    TAcrossAction *Act_ProjectSaveAs = nullptr;
    TAcrossAction *Act_ProjectClose = nullptr;
    TAcrossAction *Act_Exit = nullptr;
    // ---- shortcut sets and key routing (UMainShortCuts.cpp, UMainKeyRouting.cpp) -------
    /** Whether a list dispatches shortcuts and runs its update pass. */
    enum class TActionListState { asNormal, asSuspended };
    TActionListState ActionListState() const { return FActionListState; }
    TActionListState EnterpriseListState() const { return FEnterpriseListState; }
    void SetActionListState(TActionListState AValue) { FActionListState = AValue; }
    void SetEnterpriseListState(TActionListState AValue) { FEnterpriseListState = AValue; }
    /** The component commands' keys back on (all off while the text inputer is open). */
    void ActiveComActionShortCuts();
    void DeactiveAllComActionShortCuts();
    void DeactiveSelectedComActionShortCuts();
    /** Saves every main-list action's shortcut flag and switches it off, except the
     *  named ones (letter case ignored); RestoreShortCuts puts the saved flags back. */
    void SuspendShortCutsExcept(const QStringList &ANames);
    void RestoreShortCuts();
    /** Runs the enabled action of a list in use whose key this is; true when one ran. */
    bool DispatchShortCut(quint16 AShortCut);
    /** Puts the focus into the search box of the library tab shown. */
    void FocusLibrarySearch();
    bool IsFullScreen() const { return FIsFullScreen; }
    bool IsKeyPressed() const { return FKeyPress; }
    bool IsMousePressed() const { return FMousePress; }
    void SetMouseOverProjectTree(bool AValue) { FIsMouseOverProjectTree = AValue; }
    /** The last mouse position over the window (screen coordinates). */
    QPoint LastMouseScreenPos() const;
    /** The format painter: shown over the work area with every shortcut but its own off. */
    void OpenFormatPainter();
    void CloseFormatPainter();
    bool IsFormatPainterOpen() const;
    /** The open page belongs to a team project and this user has not locked it. */
    bool IsOpenPageLockedForMe() const;

    // ---- texts (UMainTexts.cpp) ------------------------------------------------------
    /** Rebuilds the language menu: the languages offered, only while no project is open. */
    void BuildLanguageMenu();
    /** Switches to the language of that key after the current event (not with a project open). */
    void OnLanguageMenuItemClick(const QString &ALangKey);
    QMenu *Mu_Language = nullptr;

    // ---- enablement (UMainEnablement.cpp) --------------------------------------------
    /** The update passes of the two lists (a suspended list skips its pass). */
    void ActionListUpdate();
    void ActionList_EnterpriseUpdate();
    /** Both passes now. */
    void UpdateActionsNow();
    /** Runs both passes once in the next event-loop turn. */
    void RequestActionUpdate();
    /** What the pass sets by name: a command, else an entry of the window's menus. */
    QAction *UpdateTarget(const QString &AName) const;
    /** What the pass reads, as gathered now. */
    void GatherActionState(struct TMainActionState &S) const;
    /** Paste is shown when the clipboard holds something a page takes. */
    void SetActPasteVisible();
    void SetActUnlockVisible(bool AValue);
    /** Gives Ctrl+F5 to the personal or the team sync, by the kind of project open. */
    void BindSyncActions();

    /** The application menu (behind the program button of the tool bar). */
    QMenu *Mnu_App = nullptr;
    /** The application menu's export and print submenu. */
    QMenu *Mu_Export = nullptr;
    /** The program menu's help part: shortcuts, the help page, tutorials, support, about. */
    QMenu *Mu_Help = nullptr;
    /** The components' drawing style: sketch or wireframe. */
    QMenu *Mu_Skin = nullptr;
    QAction *Mu_HelpPanel = nullptr; ///< ticked while the help page shows on the right
    QToolButton *Btn_Zorvane = nullptr;
    QWidget *Rect_Toolbar = nullptr;
    QWidget *Lay_WorkMain = nullptr;
    QWidget *Rect_LeftPanel = nullptr;
    QWidget *Lay_RightPanel = nullptr;
    QWidget *Lay_Libs = nullptr;
    QWidget *Pnl_Coms = nullptr;
    QWidget *Pnl_Icons = nullptr;
    QWidget *Pnl_MyLibs = nullptr;
    QWidget *Pnl_Master = nullptr;
    QWidget *Pnl_Right = nullptr;
    QWidget *Pnl_Help = nullptr;
    QWidget *FPropWindow = nullptr;
    TZorvPropPanelContainer *FPropPanelContainer = nullptr;
    QWidget *Lay_Outline = nullptr;
    QLabel *Lab_PageWokeStatus = nullptr;
    /** The page-link animation's layer (over the work area) and the format painter's. */
    QWidget *FLinkAniLayout = nullptr;
    QWidget *FFormatPainterLayer = nullptr;
    QToolButton *Btn_Save = nullptr;
    QToolButton *Btn_ProjectClose = nullptr;
    /** How the window follows the page editor (status bar, centring, page lock, links). */
    TMainEditorAnswers *EditorAnswers() const { return FEditorAnswers; }
    /** Full screen, drawing style, format painter, rulers and guide lines. */
    TMainViewModes *ViewModes() const { return FViewModes; }

    // ---- account, start page and recent projects (UMainStartHooks.cpp) ------------------
    /** The start page: made once when the option allows it, shown while no project is open. */
    void CreateStartFrame();
    void ShowStartFrame();
    void HideStartFrame();
    class TFrameStartup *StartupFrame() const;
    /** The recent-projects submenu of the application menu, rebuilt on each change of the list. */
    void BuildRecentMenu();
    void OnMenuItem_Recent_Click(QAction *AItem);
    /** Closes modal forms and opens the demo project 100 ms later. */
    void OnUserOpenDemoEvent();
    void SavePanelWidths();
    /** The application menu just below its button. */
    void PopupAppMenu();
    void CreateAvatarButton();
    void UpdateAvatarHint(const struct TMainUserInfo *AUser);
    void UpdateAvatarImage(bool ASignedIn);
    /** The account service's events. */
    void OnLoginStateChange(bool ASignedIn);
    void OnAvatarChange();
    void OnAccountQuit();
    /** Whether the user may log out now (a project open is closed first). */
    bool OnBeforeLogout();
    /** The projects that instances killed or crashed left open: each one whose newest
     *  backup is newer than its file (or that was never saved) is offered for a restore
     *  from that backup; the first one restored opens here. Run as the window shows.
     *  Whether such instances had left any project. */
    bool OfferAbandonedProjects();
    /** What this window has open, as the next start reads it after a crash. */
    TOpenProjectRecord &OpenProjectRecord() { return *FOpenRecord; }
    /** The system asks the program to end (SIGTERM, SIGHUP, SIGINT): what is unsaved goes
     *  into a backup that the next start offers as after a crash, then the window closes
     *  without a question and the program ends. A save or an opening under way is waited
     *  for first. */
    void EndAtSystemRequest();
    /** When the open project holds anything unsaved (the page on the canvas and typed text
     *  included): a backup of it (bmSessionEnd), nothing marked saved; with ALeaveRecord the
     *  open-project record is left for the next start, as a killed process leaves it.
     *  True when a backup was made. Run at the session's end, at a quit that no close of
     *  the window came before, and by EndAtSystemRequest. */
    bool KeepUnsavedForNextStart(bool ALeaveRecord);
    /** Records what the project manager holds now (nothing once it is gone): after a step
     *  that may change the open project's ID or kind without a save of the window's own. */
    void NoteOpenProject();
    void OnAvatarClick();
    QMenu *Mu_OpenRecent_Hot = nullptr;
    QToolButton *Btn_UserAvatar = nullptr;

protected:
    void showEvent(QShowEvent *AEvent) override;
    void closeEvent(QCloseEvent *AEvent) override;
    void changeEvent(QEvent *AEvent) override;
    void resizeEvent(QResizeEvent *AEvent) override;
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void FormCreate();
    void AppInit();
    void Step(const char *AName);
    void FormShow();
    bool FormCloseQuery();
    void FormClose();
    void FatalInitFailure(const QString &AShownText, const QString &AReason);

    void BuildToolbar();
    void BuildHelpMenu();
    void BuildActions();
    void BuildLayout();
    void InitComponentDrawer();
    void InitIconLibrary();
    void InitiaLeftPanel();
    void InitiaRightPanel();
    void InitPropertyWindow();
    void InitWorkArea();
    void InitHints();
    void InitSplitterColors();
    void ApplyTexts();

    void CreateProjectTree();
    void AfterCreateProject();
    void ReleaseProjectManager();
    bool DoNormalCloseProject(const QString &AFileName, bool AIsSaved = false);
    /** The close-project command; resumed by the sync engine after a closing sync. */
    void Act_ProjectCloseExecute(QObject *ASender);
    void AfterCloseProject();
    void ReleasePageWorker();
    void ShowPage(TZorvPage *APage);
    void UpdatePageStatusLine(bool AShow, bool ASaving);
    void SaveFromAction();
    void AfterFirstShow();
    void FormActivate();

    QStringList FAppInitLog;
    QString FCommandLineProject;
    bool FShown = false;
    bool FWorkAreaVisible = false;
    QSizeF FWorkerFixViewAreaSize;
    QString FAppInstallPath;
    bool FIsRuningSwitchLeftPanel = false;
    TLibType FCurrentLibType = LtCom;
    TLibsExpandState FLibsExpandState = esNormal;
    bool FIsSettingLibsExpandState = false;
    double FLibsHeight = 0;
    TFuncPanelType FCurrentFuncPanelType = fpProject;
    Qt::WindowStates FOldWindowState;

    /** The window messages went to before this one registered itself. */
    QPointer<QWidget> FOldMessageForm;
    std::unique_ptr<TShellProjectShell> FShell;
    /** The icon libraries while the window lives (registered as the program's icon manager). */
    std::unique_ptr<class TIconManager> FIconManager;
    std::unique_ptr<class TShellFragmentDialogs> FFragmentDialogs;
    std::unique_ptr<TProjectManager> FProjectManager;
    std::unique_ptr<TOpenProjectRecord> FOpenRecord = std::make_unique<TOpenProjectRecord>();
    /** Ending at the system's request: the close asks nothing. */
    bool FEndingAtSystemRequest = false;
    /** The end-request procedure before this window's (restored when it goes). */
    std::function<void(int)> FOldEndRequest;
    /** Hooks up the system's ways to end the program (signals, session end, quit). */
    void WatchSystemEnd();
    QPointer<TZorvPageWorkContainer> FPageWorkContainer;
    std::unique_ptr<TZorvLinkDragManager> FLinkDragManager;
    QPointer<QWidget> FMainProjectPanel;
    QWidget *Lay_Tree = nullptr;
    QSplitter *VaskSplitter_Project = nullptr;
    QSplitter *Spl_Main = nullptr;
    QWidget *Lay_LibsBar = nullptr;
    class TFrame_LibButtonBar *FLibsButtonBar = nullptr;
    QWidget *Lay_WorkArea = nullptr;
    TZorvDrawerGroup *FZorvComDrawer = nullptr;
    TVaskListBox *Lst_BasicComs = nullptr;
    QList<QToolButton *> FToolButtons;
    QToolButton *Btn_LayExpand = nullptr;

    friend class TMainKeyRouter;
    friend class TMainViewModes;
    std::unique_ptr<class TMainKeyRouter> FKeyRouter;
    QList<QPair<QPointer<class TAcrossAction>, bool>> FActionEnableList;
    TActionListState FActionListState = TActionListState::asNormal;
    TActionListState FEnterpriseListState = TActionListState::asNormal;
    bool FKeyPress = false;
    bool FMousePress = false;
    bool FIsFullScreen = false;
    bool FIsMouseOverProjectTree = false;
    void BuildCommandHandlers();
    void BuildGroupHandlers();
    void BuildServiceHandlers();
    void BuildPageCommandHandlers();
    /** Asks the new master's name, makes the selection a master of that name and lists it at once. */
    void MakeMaster(TZorvPageWorker &AWorker);
    void ApplyTableTexts();
    void InstallTexts();
    /** The sync button's hint names the shortcut of the sync in use (personal or team). */
    void UpdateSyncButtonHint();
    TMessageSubscription FLanguageSub;
    std::unique_ptr<TQtTranslations> FQtTranslations;
    /** The text table resolved for this window (UMainTexts.cpp), made at the first texts. */
    class TMainTextTable *FTextTable = nullptr;
    /** The texts and hints of the controls built after the window's own (tool bar, outline). */
    void ApplyPanelTexts();
    void InstallKeyRouting();
    /** The backup, options and update dialogs behind their actions. */
    void InstallShellDialogs();
    void AdoptPageWorkerKeys(TZorvPageWorker *AWorker);
    void ShortCutsFocusChanged(QWidget *AOld, QWidget *ANow);
    void GroupActionsUpdate();
    std::unique_ptr<struct TMainActionUpdateData> FActionUpdate;
    bool FActionUpdatePending = false;

    QString FOldReportUrl;
    std::function<void(class TZorvAppStatusManager *)> FOldStatusChange;
    int FLockedPageSub = 0;
    TMainEditorAnswers *FEditorAnswers = nullptr;
    TMainViewModes *FViewModes = nullptr;
    void AttachPlacing(TZorvPageWorker *AWorker);
    std::unique_ptr<class TMainPlacing> FPlacing;
    QPointer<QWidget> FPageDropTarget;
    void FillCatalogueList(TVaskListBox *AList, const QList<class TZorvComModel *> &AModels, bool ABasic);
    QObject *FCatalogueWatch = nullptr;
    bool FCountedInstance = false;
    class TMainStartHooks &StartHooks();
    void ReleaseServices();
    /** Hands the page snapshot cache the open project and its editor. */
    void AttachSnapshotCache();
    class TMainStartHooks *FStartHooks = nullptr;
};

/** Runs the program's main window until it closes; the exit code of the event loop. */
int RunZorvMainWindow();
