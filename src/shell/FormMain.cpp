/*
 * Builds the program's main window, takes it through its first show and decides whether it may
 * close. The constructor runs FormCreate and AppInit, which create the actions, tool bar, panels
 * and services in a fixed order, since later steps use what earlier ones made; an exception there
 * ends the process. The first show then opens or offers a project, and after it come sign-in and
 * the user's libraries. Menus, buttons and handlers find their commands by object name in the
 * lists that BuildActions fills. The destructor puts back the process-wide handlers that the
 * window replaced.
 */
#include "FormMain.h"
#include "FrameStartup.h"
#include "UMainStartHooks.h"

#include "UMainActionLinks.h"
#include "UMainActionTable.h"
#include "UMainActionUpdate.h"
#include "UMainCommandServices.h"
#include "UMainToolMenus.h"
#include "UMainKeyRouting.h"
#include "UMainEditorAnswers.h"
#include "UMainViewModes.h"
#include "UMainManager.h"
#include "UMainPlacing.h"
#include <foundation_ui/ZvQtTranslations.h>
#include "UMainPopupMenus.h"
#include "UMainSmallCommands.h"
#include "FrameHelp.h"
#include "UMainWindowHooks.h"
#include "UShellProjectShell.h"
#include "UShellTeamProjects.h"
#include "UStartApplication.h"
#include "UUpdateManager.h"
#include "UShellPreview.h"

#include <components/UZorvComBase.h>
#include <assets/UIconManager.h>
#include <components/UZorvComFactory.h>
#include <components/UZorvGroup.h>
#include <controls/USysUtilsUi.h>
#include <controls/UZorvColorsManager.h>
#include <controls/VaskAction.h>
#include <controls/ZvKeyCodes.h>
#include <document/UZorvComModels.h>
#include <document/UZorvDocument.h>
#include <document/UZorvPages.h>
#include <document/UZorvProjectManager.h>
#include <editor/ULinkDragManager.h>
#include <editor/UTextInput.h>
#include <editor/UZorvPageWorker.h>
#include <editor/UZorvSelectFrame.h>
#include <editor/UZorvWorkArea.h>
#include <foundation/HalvikError.h>
#include <foundation/HalvikHttpUtils.h>
#include <foundation/HalvikFonts.h>
#include <foundation/HalvikLogger.h>
#include <foundation/UAppStatus.h>
#include <foundation/UMessageTable.h>
#include <foundation/UMultiInstanceService.h>
#include <foundation/UURLHelper.h>
#include <foundation/UZorvAlert.h>
#include <foundation/UZorvDataDirs.h>
#include <foundation/UZorvLoggers.h>
#include <foundation/UZorvaneOptions.h>
#include <panels/UPropPanelContainer.h>
#include <panels/UZorvSimpleProject.h>
#include <platform/ZvMessaging.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <controls/UFileDialogs.h>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMenu>
#include <QProcess>
#include <QScopeGuard>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdio>
#include <cstdlib>

// ---- file dialogs ------------------------------------------------------------------

namespace {

// The dialogs used while no others have been set. The save questions that add a suffix leave an
// empty answer empty, so that callers can still tell that no file was chosen.
class TPlatformFileDialogs : public IShellFileDialogs
{
public:
    QString AskOpenProjectFileName(QWidget *AParent) override
    {
        return ZvAskOpenFile(AParent, QString::fromLatin1(FdpProject), QStringLiteral("Zorvane Project(*.zv)"));
    }
    QString AskSaveProjectFileName(QWidget *AParent, const QString &AProposedName) override
    {
        return ZvAskSaveFile(AParent, QString::fromLatin1(FdpProject), AProposedName, QStringLiteral("*.zv"));
    }
    QString AskExportFragmentFileName(QWidget *AParent, const QString &AProposedName) override
    {
        return ZvAskSaveFile(AParent, QString::fromLatin1(FdpFragment), AProposedName, QStringLiteral("*.zx"));
    }
    QString AskImportFragmentFileName(QWidget *AParent) override
    {
        return ZvAskOpenFile(AParent, QString::fromLatin1(FdpFragment), QStringLiteral("*.zx *.zv"));
    }
    QString AskExportComFragmentFileName(QWidget *AParent, const QString &AProposedName) override
    {
        QString name = ZvAskSaveFile(AParent, QString::fromLatin1(FdpComFragment), AProposedName, QStringLiteral("(*.cx)"));
        // Adds the suffix only where there is none: "button" becomes "button.cx", but "button.v2"
        // already has the suffix "v2" and stays as it is.
        if (!name.isEmpty() && QFileInfo(name).suffix().isEmpty())
            name += QStringLiteral(".cx");
        return name;
    }
    QString AskImportComFragmentFileName(QWidget *AParent) override
    {
        return ZvAskOpenFile(AParent, QString::fromLatin1(FdpComFragment), QStringLiteral("(*.cx)"));
    }
    QString AskSavePngFileName(QWidget *AParent, const QString &AProposedName) override
    {
        QString name = ZvAskSaveFile(AParent, QString::fromLatin1(FdpPicture), AProposedName, QStringLiteral("PNG (*.png)"));
        // Follows the same rule as the component fragment: "page" becomes "page.png", and a name
        // with any suffix is kept.
        if (!name.isEmpty() && QFileInfo(name).suffix().isEmpty())
            name += QStringLiteral(".png");
        return name;
    }
};

// Returns a reference to the pointer itself, so that the setter and the getter work on one slot.
// The slot does not own the dialogs.
IShellFileDialogs *&DialogsSlot()
{
    static IShellFileDialogs *dialogs = nullptr;
    return dialogs;
}

// Empty unless SetCatalogueLoader was called; AppInit then loads through ComModelManager.
std::function<bool()> &CatalogueLoader()
{
    static std::function<bool()> loader;
    return loader;
}

std::function<void(const QString &)> &ReportHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

std::function<bool(const QString &, const QStringList &)> &ProgramStarter()
{
    static std::function<bool(const QString &, const QStringList &)> starter;
    return starter;
}

// The hook is told first and does not replace the logger, which gets the module name in either
// case.
void Report(const QString &AModule)
{
    if (ReportHook())
        ReportHook()(AModule);
    TZorvLogger::Submit(AModule);
}

} // namespace

// Returns the previous dialogs so that a caller can put them back; null returns to the platform's
// own. The object stays the caller's and has to live for as long as it is set.
IShellFileDialogs *SetShellFileDialogs(IShellFileDialogs *ADialogs)
{
    IShellFileDialogs *old = DialogsSlot();
    DialogsSlot() = ADialogs;
    return old;
}

IShellFileDialogs &ShellFileDialogs()
{
    static TPlatformFileDialogs platform;
    return DialogsSlot() ? *DialogsSlot() : platform;
}

/** The project manager's fragment dialogs, through the shell's dialogs. */
class TShellFragmentDialogs : public IFragmentFileDialogs
{
public:
    explicit TShellFragmentDialogs(QWidget *AParent) : FParent(AParent) {}
    QString AskExportFileName(const QString &AProposedName) override
    {
        // Asks for the shell's dialogs on each call instead of keeping them, so a later
        // SetShellFileDialogs also takes effect for an existing project manager.
        return ShellFileDialogs().AskExportFragmentFileName(FParent, AProposedName);
    }
    QString AskImportFileName() override { return ShellFileDialogs().AskImportFragmentFileName(FParent); }

private:
    QWidget *FParent;
};

// Has to be called before the window is constructed, because AppInit runs inside the constructor
// and loads the catalogue there.
void TFrm_Main::SetCatalogueLoader(std::function<bool()> ALoader) { CatalogueLoader() = std::move(ALoader); }
void TFrm_Main::SetReportHook(std::function<void(const QString &)> AHook) { ReportHook() = std::move(AHook); }
void TFrm_Main::SetProgramStarter(std::function<bool(const QString &, const QStringList &)> AStarter)
{
    ProgramStarter() = std::move(AStarter);
}

// ---- creation ----------------------------------------------------------------------

TFrm_Main::TFrm_Main(QWidget *AParent) : TZorvForm(AParent)
{
    setObjectName(QStringLiteral("Frm_Main"));
    // RunZorvMainWindow keeps the window as a local variable, so closing it must not delete it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // The shell and the fragment dialogs are made here and owned by the window. CreateProjectTree
    // passes them to each new project manager as plain pointers.
    FShell = std::make_unique<TShellProjectShell>(this);
    FFragmentDialogs = std::make_unique<TShellFragmentDialogs>(this);
    // Messages that end work started here (a sync, an export) show over this window also
    // while the user is in another program and no window of this one is active.
    FOldMessageForm = SetMessageMainForm(this);
    const QStringList args = QCoreApplication::arguments();
    // The first entry is the program's own name, so the project is looked for in the second.
    // Started with "a.zv" the window remembers that name for FormShow; an argument that starts
    // with a dash is not taken for a project.
    if (args.size() > 1 && !args[1].startsWith(QLatin1Char('-')))
        FCommandLineProject = args[1];
    FormCreate();
    WatchSystemEnd();
}

void TFrm_Main::FormCreate()
{
    setWindowTitle(QStringLiteral("Zorvane"));
    // Subscribed before AppInit has made FEditorAnswers, hence the test for it in the handler: a
    // message that comes earlier is passed over.
    FLockedPageSub = TMessageManager::DefaultManager().Subscribe<TZorvPageLockedMessage>(
        [this](const void *, TZorvPageLockedMessage &M) {
            if (FEditorAnswers && PageWorker() && PageWorker()->CurrentPage())
                FEditorAnswers->SetPageLocked(!M.IsCanEdit());
        });
    setWindowState(Qt::WindowMaximized);
    if (TMultiInstanceManager *m = MultiInstanceManager()) {
        m->CheckService();
        m->IncrementProcessCount();
        // Remembered so that the destructor lowers the process count only if this window has
        // raised it.
        FCountedInstance = true;
        // A project path handed over by another process of this user.
        m->OnOpenRequest = [self = QPointer<TFrm_Main>(this)](const QString &APath) {
            if (self)
                self->OpenProjectFromFile(APath, false);
        };
    }
    // The catch blocks differ in what the user sees. An EHalvikError brings its own text, while
    // the others pass an empty one, which makes FatalInitFailure show the general message; the
    // reason goes to the log in each case.
    try {
        AppInit();
    } catch (const EHalvikError &E) {
        FatalInitFailure(E.Message(), E.Message());
    } catch (const std::exception &E) {
        FatalInitFailure(QString(), QString::fromUtf8(E.what()));
    } catch (...) {
        FatalInitFailure(QString(), QStringLiteral("unknown error"));
    }
}

void TFrm_Main::FatalInitFailure(const QString &AShownText, const QString &AReason)
{
    // A half-built window is never left running: the user is told, the failure
    // reported, and the process ends with a failure code.
    if (AShownText.isEmpty()) {
        Report(QStringLiteral("TFrm_Main.AppInit"));
        TAlert::Ok(MessageTable[msgMainAppInitiaError]);
    } else {
        TAlert::Ok(AShownText);
        Report(QStringLiteral("TFrm_Main.AppInit"));
    }
    WriteLog(QStringLiteral("TFrm_Main.AppInit failed (%1); the program ends.").arg(AReason));
    std::fprintf(stderr, "Zorvane: the main window cannot be set up: %s\n", qPrintable(AReason));
    // _Exit ends the process without running destructors or exit handlers and need not write out
    // buffered output, so both streams are flushed first.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(1);
}

// Notes the name of a step as it begins. After a failure the last entry therefore names the step
// that was running.
void TFrm_Main::Step(const char *AName)
{
    FAppInitLog << QString::fromLatin1(AName);
}

void TFrm_Main::AppInit()
{
    // The preview program goes through the same steps but leaves out the icon library and gets a
    // null sync manager.
    const bool viewer = IsPreviewApp;
    // The actions come first because the tool bar's menus and buttons are built from them.
    BuildActions();
    BuildToolbar();
    BuildLayout();
    new TMainPopupMenus(*this);
    InitPanelHandlers();
    // 1
    Step("HideWorkArea");
    // Nothing of the working surface shows while the window is being set up; FormShow brings the
    // tool bar back.
    Lay_WorkMain->setVisible(false);
    Rect_Toolbar->setVisible(false);
    // 2
    Step("TempFolders");
    QDir().mkpath(GetAppTempDir());
    QDir().mkpath(QDir(GetAppDataDir()).filePath(QStringLiteral("temp")));
    // 3: the input hooks of every form are installed by the controls' registration.
    Step("RootUI");
    // 4
    Step("WindowFlags");
    // The previous handler is kept for the destructor to put back. It is replaced, not chained, so
    // it is not called while this window lives.
    FOldStatusChange = ZorvAppStatusManager()->OnChange;
    ZorvAppStatusManager()->OnChange = [self = QPointer<TFrm_Main>(this)](TZorvAppStatusManager *S) {
        if (!self)
            return;
        // The five project commands, both action lists and the canvas keys follow this one value,
        // so they are switched on and off together.
        const bool normal = S->AppStatus() == TZorvAppStatus::asNormal;
        for (QAction *a : {static_cast<QAction *>(self->Act_ProjectNew), static_cast<QAction *>(self->Act_ProjectOpen),
                           static_cast<QAction *>(self->Act_ProjectSave), static_cast<QAction *>(self->Act_ProjectSaveAs),
                           static_cast<QAction *>(self->Act_ProjectClose)})
            a->setEnabled(normal);
        // Outside the normal status no list dispatches a key and the canvas keys are off.
        const TActionListState state = normal ? TActionListState::asNormal : TActionListState::asSuspended;
        self->SetActionListState(state);
        self->SetEnterpriseListState(state);
        if (normal)
            self->ActiveComActionShortCuts();
        else
            self->DeactiveAllComActionShortCuts();
        // Back to normal (a project opened, a dialog closed): the commands are ready at once.
        if (normal) {
            self->UpdateActionsNow();
        } else {
            self->RequestActionUpdate();
        }
    };
    // 5
    Step("Fonts");
    GetFontManager();
    // 6
    Step("Colors");
    ColorsManager()->Load();
    // 7
    Step("WindowSize");
    resize(1200, 700);
    // 8
    Step("NetworkHooks");
    // Kept because the report address belongs to the whole process; the destructor sets it back.
    FOldReportUrl = TZorvLogger::URL();
    TZorvLogger::SetURL(TURLHelper::ErrorReportUrl);
    // 9
    Step("ComponentDrawer");
    InitComponentDrawer();
    // 10
    Step("ComponentModels");
    ComModelManager().Init(GetAppOption()->ComponentSkinType);
    // A loader that was set takes the place of the normal load. Either way false throws,
    // FormCreate catches it and the process ends, since the lists built next need the component
    // models.
    const bool loaded = CatalogueLoader() ? CatalogueLoader()() : ComModelManager().Load();
    if (!loaded)
        throw std::runtime_error("Cannot load component model file(coms.model).");
    BuildCatalogueLists(ComModelManager().Models());
    // 11
    if (!viewer) {
        Step("IconLibrary");
        InitIconLibrary();
    }
    // 12 to 14: the recent-projects menu, the language menu and the start page
    // belong to later parts of the shell; their places stay empty.
    Step("RecentMenu");
    BuildRecentMenu();
    Step("LanguageMenu");
    Step("StartFrame");
    CreateStartFrame();
    // 15 to 19
    Step("LeftPanel");
    InitiaLeftPanel();
    Step("RightPanel");
    InitiaRightPanel();
    Step("PropertyWindow");
    InitPropertyWindow();
    Step("WorkArea");
    InitWorkArea();
    Step("Hints");
    InitHints();
    InitPanelExtras();
    UpdateLayExpandButton();
    // 20
    Step("AvatarButton");
    CreateAvatarButton();
    // 21
    Step("LinkDragManager");
    FLinkDragManager = std::make_unique<TZorvLinkDragManager>(this);
    FLinkDragManager->SetProjectPanelVisible(GetAppOption()->IsLeftPanelVisible);
    // 22
    Step("SplitterColors");
    InitSplitterColors();
    // 23
    Step("ScrollClipManager");
    // From here on the page lock messages subscribed to in FormCreate have a receiver.
    FEditorAnswers = new TMainEditorAnswers(this);
    FViewModes = new TMainViewModes(this);
    new TMainSmallCommands(*this);
    // 24
    Step("Texts");
    // Runs after the tool bar and panels exist, because it writes into their widgets.
    ApplyTexts();
    InstallTexts();
    // 25
    if (!viewer) {
        Step("SyncManager");
        MainSmallCommands(*this)->InitSyncManager();
    } else {
        MainManager().SetSyncManager(nullptr);
    }
    InstallKeyRouting();
    InstallShellDialogs();
    InstallMainUpdateManager(*this);
}

TFrm_Main::~TFrm_Main()
{
    SetEndRequestProc(std::move(FOldEndRequest));
    // Put back only if this window is still the registered one, so that a form set later is not
    // overwritten.
    if (MessageMainForm() == this)
        SetMessageMainForm(FOldMessageForm);
    // No key or focus change reaches a window that is going.
    FKeyRouter.reset();
    // The page editor and the tree go before the project whose pages they show.
    if (FProjectManager) {
        ReleasePageWorker();
        ReleaseProjectManager();
    }
    // The facade is told to forget the worker and the project manager, which the window has just
    // released, so that no later command reaches them through it.
    MainManager().SetPageWorker(nullptr);
    MainManager().SetProjectManager(nullptr);
    FLinkDragManager.reset();
    ReleaseServices();
    // After the pages: the groups write their recent icons as they go.
    FIconManager.reset();
    TMessageManager::DefaultManager().Unsubscribe(FLockedPageSub);
    // Asks whether the status manager exists before using it, as it may already be gone at the end
    // of the program.
    if (HasZorvAppStatusManager()) {
        ZorvAppStatusManager()->OnChange = FOldStatusChange;
        // Nothing quits any more once the window is gone.
        if (ZorvAppStatusManager()->AppStatus() == TZorvAppStatus::asQuitApp)
            ZorvAppStatusManager()->RestoreAppStatus(TZorvAppStatus::asQuitApp);
    }
    TZorvLogger::SetURL(FOldReportUrl);
    if (TMultiInstanceManager *m = MultiInstanceManager()) {
        m->OnOpenRequest = nullptr;
        if (FCountedInstance)
            m->DecrementProcessCount();
    }
}

// ---- actions and tool bar ------------------------------------------------------------

void TFrm_Main::BuildActions()
{
    // Every command from the one table: the main list, plain actions and the team list.
    for (const TMainActionRow &row : MainActionTable()) {
        QAction *a = nullptr;
        if (row.Kind == akPlain) {
            a = new QAction(this);
        } else {
            // Actions that are not akPlain carry separate Windows and Mac shortcuts from their
            // table row; plain ones get no shortcut here.
            auto *across = new TAcrossAction(this);
            across->SetWinShortCut(MainActionShortCut(row.WinShortCut));
            across->SetMacShortCut(MainActionShortCut(row.MacShortCut));
            across->SetIsUseShortCut(true);
            a = across;
        }
        // The object name is the key by which Action() finds the command, so it has to match the
        // names used in the menus and handlers below.
        a->setObjectName(QString::fromLatin1(row.Name));
        a->setProperty("Category", QString::fromLatin1(row.Category));
        (row.Kind == akTeam ? ActionList_Enterprise : ActionList).append(a);
        // Connected before any handler, so each command sees the typed text committed.
        connect(a, &QAction::triggered, this, [this] { CommitTextInput(); });
    }
    // Gives null for a name that is not in the table and also for an akPlain row, because such an
    // action is no TAcrossAction. The six commands below therefore need another kind.
    auto across = [this](const char *AName) { return qobject_cast<TAcrossAction *>(Action(QString::fromLatin1(AName))); };
    Act_ProjectNew = across("Act_ProjectNew");
    Act_ProjectOpen = across("Act_ProjectOpen");
    Act_ProjectClose = across("Act_ProjectClose");
    Act_ProjectSave = across("Act_ProjectSave");
    Act_ProjectSaveAs = across("Act_ProjectSaveAs");
    Act_Exit = across("Act_Exit");
    connect(Act_ProjectNew, &QAction::triggered, this, [this] { CreateNewProject(ptPersonalProject); });
    connect(Act_ProjectOpen, &QAction::triggered, this, [this] { OpenProjectFromFile(); });
    connect(Act_ProjectSave, &QAction::triggered, this, [this] { SaveFromAction(); });
    connect(Act_ProjectSaveAs, &QAction::triggered, this, [] { MainManager().ProjectAction().SaveAs(); });
    connect(Act_ProjectClose, &QAction::triggered, this, [this] { Act_ProjectCloseExecute(Act_ProjectClose); });
    connect(Act_Exit, &QAction::triggered, this, [this] { close(); });

    // Commands of the facade and the active group; each does nothing without a project.
    auto on = [this](const char *AName, std::function<void()> AHandler) {
        connect(Action(QString::fromLatin1(AName)), &QAction::triggered, this, [AHandler] { AHandler(); });
    };
    // Looks up the active group at each trigger instead of once, because the worker and its group
    // come and go with the project. Null means there is nothing to act on.
    auto group = [this]() -> TZorvGroup * { return PageWorker() ? PageWorker()->ActiveGroup() : nullptr; };
    on("Act_BringToFront", [] { MainManager().Edit_Com_BringtoFront(); });
    on("Act_SendToBack", [] { MainManager().Edit_Com_SendToBack(); });
    on("Act_MoveUpLayer", [] { MainManager().Edit_Com_BringForward(); });
    on("Act_MoveDownLayer", [] { MainManager().Edit_Com_SendBackward(); });
    on("Act_ComLeftAlign", [] { MainManager().Edit_Com_AlignLeft(); });
    on("Act_ComHoriCenterAlign", [] { MainManager().Edit_Com_AlignHoriCenter(); });
    on("Act_ComRightAlign", [] { MainManager().Edit_Com_AlignRight(); });
    on("Act_ComTopAlign", [] { MainManager().Edit_Com_AlignTop(); });
    on("Act_ComVertCenterAlign", [] { MainManager().Edit_Com_AlignVertMiddle(); });
    on("Act_ComBottomAlign", [] { MainManager().Edit_Com_AlignBottom(); });
    on("Act_ComSpaceHori", [] { MainManager().Edit_Com_EqualSpaceHori(); });
    on("Act_ComSpaceVert", [] { MainManager().Edit_Com_EqualSpaceVert(); });
    on("Act_Undo", [] { MainManager().EditAction().Undo(); });
    on("Act_Redo", [] { MainManager().EditAction().Redo(); });
    on("Act_ProjectNewPage", [] { MainManager().ProjectAction().NewPage(); });
    on("Act_ProjectNewModule", [] { MainManager().ProjectAction().NewModule(); });
    on("Act_Tutorial", [] { MainManager().HelpAction().OpenHelp(); });
    on("Act_SelAllCom", [group] {
        if (TZorvGroup *g = group()) {
            // The old selection is cleared first, then each item is added, and SelCurrentItems is
            // called once at the end instead of once per item.
            g->SelNone(false);
            for (TZorvComponent *c : g->Items())
                g->AddComToSelItems(c);
            g->SelCurrentItems();
        }
    });
    on("Act_UnSelAllCom", [group] {
        if (TZorvGroup *g = group())
            g->SelNone(true);
    });
    on("Act_CloneCom", [group] {
        if (TZorvGroup *g = group())
            g->CloneCom(QPointF(6, 6));
    });
    on("Act_CopyCom", [this] {
        if (TZorvPageWorker *w = PageWorker())
            w->CopyComToClipboard();
    });
    on("Act_DeleteCom", [group] {
        if (TZorvGroup *g = group())
            g->DeleteSelComs(true);
    });
    on("Act_CutCom", [this] {
        // Copying has to come first, since deleting takes away the components that are to be
        // copied. Going through the two actions keeps cutting in step with whatever they do.
        Action(QStringLiteral("Act_CopyCom"))->trigger();
        Action(QStringLiteral("Act_DeleteCom"))->trigger();
    });
    on("Act_Display_ProjectPanel", [this] { SetFuncPanelType(fpProject); });
    BuildCommandHandlers();
    on("Act_ExportControlFragment", [this] { ExportComFragment(); });
    on("Act_ImportControlFragment", [this] { ImportComFragment(); });
    on("Act_PasteCom", [this] { Placing().PasteAt(QPointF(0, 0)); });
    on("Act_RightSwitchLib", [this] { SwitchToNextLibType(); });
    on("Act_SaveAsComsToImage", [this] { Placing().SaveSelectionAsPng(this); });
}

// Searches the main list before the team list and returns the first match, or null for an unknown
// name. Most menu code passes the result straight on, so a renamed table row has to be renamed
// there as well.
QAction *TFrm_Main::Action(const QString &AName) const
{
    for (const QList<QAction *> *list : {&ActionList, &ActionList_Enterprise})
        for (QAction *a : *list)
            if (a->objectName() == AName)
                return a;
    return nullptr;
}

void TFrm_Main::BuildToolbar()
{
    Rect_Toolbar = new QWidget(this);
    Rect_Toolbar->setObjectName(QStringLiteral("Rect_Toolbar"));
    Rect_Toolbar->setAutoFillBackground(true);
    QPalette pal = Rect_Toolbar->palette();
    // The value is in alpha, red, green, blue order: FF is opaque, followed by red 3C, green 3F
    // and blue 41.
    pal.setColor(QPalette::Window, QColor::fromRgba(0xFF3C3F41));
    pal.setColor(QPalette::ButtonText, Qt::white);
    Rect_Toolbar->setPalette(pal);
    Rect_Toolbar->setStyleSheet(QStringLiteral(
        "QToolButton { color: white; background: transparent; border: none; padding: 3px 8px; }"
        "QToolButton:hover { background: #55595C; }"
        "QToolButton:disabled { color: #8A8D90; }"));
    auto *bar = new QHBoxLayout(Rect_Toolbar);
    bar->setContentsMargins(6, 4, 6, 4);
    Btn_Zorvane = new QToolButton(Rect_Toolbar);
    Btn_Zorvane->setObjectName(QStringLiteral("Btn_Zorvane"));
    Btn_Zorvane->setText(QStringLiteral("Zorvane"));
    Btn_Zorvane->setPopupMode(QToolButton::InstantPopup);
    Mnu_App = new QMenu(Btn_Zorvane);
    Mnu_App->setObjectName(QStringLiteral("Mnu_App"));
    Mnu_App->addAction(Act_ProjectNew);
    Mnu_App->addAction(Act_ProjectOpen);
    Mnu_App->addSeparator();
    Mnu_App->addAction(Act_ProjectSave);
    Mnu_App->addAction(Act_ProjectSaveAs);
    Mnu_App->addAction(Act_ProjectClose);
    Mnu_App->addSeparator();
    // Export and print, then the user's cloud projects.
    Mu_Export = new QMenu(Mnu_App);
    Mu_Export->setObjectName(QStringLiteral("Mu_Export"));
    // A menu and the action that shows it in its parent menu are two objects; both get the name,
    // so either can be found by it.
    Mu_Export->menuAction()->setObjectName(QStringLiteral("Mu_Export"));
    Mu_Export->setTitle(MessageTable[msgExport]);
    for (const char *name : {"Act_ExportImages", "Act_ExportHtml", "Act_ExportApp", "Act_ExportTree", "",
                             "Act_PrintCurrentPage", "Act_PrintAllPages"}) {
        // An empty name in the list stands for a separator, and a name without an action is
        // skipped.
        if (!*name)
            Mu_Export->addSeparator();
        else if (QAction *a = Action(QString::fromLatin1(name)))
            Mu_Export->addAction(a);
    }
    Mnu_App->addMenu(Mu_Export);
    // The preview on a phone, and the components' drawing style.
    Mnu_App->addAction(Action(QStringLiteral("Act_Run")));
    Mu_Skin = new QMenu(Mnu_App);
    Mu_Skin->setObjectName(QStringLiteral("Mu_Skin"));
    Mu_Skin->menuAction()->setObjectName(QStringLiteral("Mu_Skin"));
    Mu_Skin->setTitle(MessageTable[msgSkin]);
    Mu_Skin->addAction(Action(QStringLiteral("Act_Sketch")));
    Mu_Skin->addAction(Action(QStringLiteral("Act_Wireframe")));
    Mnu_App->addMenu(Mu_Skin);
    QAction *cloud = Mnu_App->addAction(MessageTable[msgEnterpriseActionCloudHot]);
    cloud->setObjectName(QStringLiteral("Mu_CloudProject_Hot"));
    (new TMainActionLink(cloud, true))->SetAction(Action(QStringLiteral("Act_CloudProjectManage")));
    Mnu_App->addAction(Action(QStringLiteral("Act_EnterpriseProjects")));
    Mnu_App->addSeparator();
    // The program's own dialogs, then its help.
    for (const char *name : {"Act_ProjectHistory", "Act_Display_Setting", "Act_CheckForUpdate"})
        Mnu_App->addAction(Action(QString::fromLatin1(name)));
    Mnu_App->addSeparator();
    BuildHelpMenu();
    Mnu_App->addMenu(Mu_Help);
    Mnu_App->addSeparator();
    Mnu_App->addAction(Act_Exit);
    Btn_Zorvane->setMenu(Mnu_App);
    bar->addWidget(Btn_Zorvane);
    // Makes a tool button, adds it to the bar and records it in FToolButtons. With an action, the
    // button takes its text, state and click from it; with null, the caller supplies these itself,
    // as for Btn_LayExpand.
    auto button = [this, bar](const char *AName, QAction *AAction) {
        auto *b = new QToolButton(Rect_Toolbar);
        b->setObjectName(QString::fromLatin1(AName));
        if (AAction)
            b->setDefaultAction(AAction);
        b->setAutoRaise(true);
        bar->addWidget(b);
        FToolButtons << b;
        return b;
    };
    Btn_Save = button("Btn_Save", Act_ProjectSave);
    Btn_ProjectClose = button("Btn_ProjectClose", Act_ProjectClose);
    Btn_LayExpand = button("Btn_LayExpand", nullptr);
    Btn_LayExpand->setText(QStringLiteral("\u25E7"));
    Btn_LayExpand->setVisible(false);
    connect(Btn_LayExpand, &QToolButton::clicked, this, [this] { OnLayExpandClick(); });
    bar->addStretch(1);
    // Puts the bar in the place of the main window's menu bar.
    setMenuWidget(Rect_Toolbar);
}

void TFrm_Main::BuildHelpMenu()
{
    // Mnu_App is the parent here, so BuildToolbar has to create that menu before it calls this
    // method.
    Mu_Help = new QMenu(Mnu_App);
    Mu_Help->setObjectName(QStringLiteral("Mu_Help"));
    Mu_Help->menuAction()->setObjectName(QStringLiteral("Mu_Help"));
    Mu_Help->setTitle(MessageTable[msgHelp]);
    Mu_Help->addAction(Action(QStringLiteral("Act_shortCuts")));
    // The help page takes the inspector's place on the right until it is unticked.
    Mu_HelpPanel = Mu_Help->addAction(MessageTable[msgMainHelpPanel]);
    Mu_HelpPanel->setObjectName(QStringLiteral("Mu_HelpPanel"));
    Mu_HelpPanel->setCheckable(true);
    // AOn is the state after the click. Unticking returns to the project panel through its own
    // command, while ticking first brings back a hidden right panel, as the help page would
    // otherwise open out of sight.
    connect(Mu_HelpPanel, &QAction::triggered, this, [this](bool AOn) {
        if (!AOn) {
            Action(QStringLiteral("Act_Display_ProjectPanel"))->trigger();
            return;
        }
        if (!Lay_RightPanel->isVisible())
            SetRightPanelHidden(false);
        SetFuncPanelType(fpHelp);
    });
    for (const char *name : {"Act_Tutorial", "Act_Support", "", "Act_HomePage", "Act_Blog", "Act_ZorvWechat", "",
                             "Act_About"}) {
        if (!*name)
            Mu_Help->addSeparator();
        else
            Mu_Help->addAction(Action(QString::fromLatin1(name)));
    }
}

// ---- texts ------------------------------------------------------------------------------

void TFrm_Main::ApplyTexts()
{
    ApplyTableTexts();
    Btn_Save->setText(MessageTable[msgSave]);
    Btn_ProjectClose->setText(MessageTable[msgMainCloseProject]);
    InitHints();
    ApplyPanelTexts();
    BuildLanguageMenu();
    if (!IsPreviewApp)
        ComModelManager().LoadQuickSearchEntry();
    RefreshCatalogueTexts();
}

// ---- show, activation, close -----------------------------------------------------------

TZorvPageWorker *TFrm_Main::PageWorker() const
{
    // Null until the work area's container has been made and whenever that container has no
    // worker, so callers test the result.
    return FPageWorkContainer ? FPageWorkContainer->Worker() : nullptr;
}

void TFrm_Main::showEvent(QShowEvent *AEvent)
{
    TZorvForm::showEvent(AEvent);
    // A window gets a show event each time it is shown again, but the start-up work must run once.
    // The flag is set before FormShow because that method can open dialogs, during which another
    // show event may arrive.
    if (FShown)
        return;
    FShown = true;
    FormShow();
}

void TFrm_Main::FormShow()
{
    Rect_Toolbar->setVisible(true);
    // The size is read before the next line hides the work area.
    FWorkerFixViewAreaSize = FPageWorkContainer ? QSizeF(FPageWorkContainer->size()) : QSizeF();
    SetWorkAreaVisible(false);
    TAppOption *o = GetAppOption();
    // What killed or crashed instances left open is offered back from its backups; the
    // general notice would only repeat that.
    const bool offered = OfferAbandonedProjects();
    // Crash notice: only the one running instance tells of a project left open.
    TMultiInstanceManager *m = MultiInstanceManager();
    // Without an instance service this process counts as the only one.
    const int processes = m ? m->GetProcessCount() : 1;
    if (!offered && !IsPreviewApp && processes == 1 && o->IsPromptProjectExceptionSave &&
        !o->OpenProjectFilename.isEmpty()) {
        TAlert::Ok(MessageTable[msgMainProjectLastTimeSaveFailed]);
        // The name and the flag are cleared and saved at once, so the same notice does not return
        // at the next start.
        o->OpenProjectFilename.clear();
        o->IsPromptProjectExceptionSave = false;
        o->Save();
    }
    // The preview program opens the project from its start parameters; otherwise a project named
    // on the command line is opened. The start page follows if neither has led to a project
    // manager.
    if (IsPreviewApp)
        OpenProjectFromFile(AppRestoreParams().ProjectPath, true);
    else if (!FCommandLineProject.isEmpty())
        // What was named and cannot be opened (gone, a folder) is said, not passed over.
        OpenProjectFromFile(FCommandLineProject, true);
    if (!FProjectManager)
        ShowStartFrame();
    AfterFirstShow();
}

void TFrm_Main::AfterFirstShow()
{
    // Without start services the rest is skipped, sign-in included.
    IMainStartServices *services = MainStartServices();
    if (!services)
        return;
    if (!IsPreviewApp && !services->IsSignedIn()) {
        // Nobody signed in: the only instance asks, the others tell; either way
        // nothing of the user's libraries or the network starts without a user.
        TMultiInstanceManager *m = MultiInstanceManager();
        const int processes = m ? m->GetProcessCount() : 1;
        bool signedIn = false;
        if (processes <= 1)
            signedIn = services->SignIn(this);
        else
            TAlert::Ok(MessageTable[msgMainLoginZorvaneAlert]);
        if (!signedIn) {
            // Queued because this still runs inside the window's first show event; the close then
            // starts from the event loop, after the show has ended.
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
            return;
        }
    }
    // Reached with a signed-in user or in the preview program. Old libraries are upgraded before
    // they are loaded, so the order of these calls matters.
    services->RegisterUserNotify();
    services->UpgradeOldUserLibraries();
    services->LoadUserLibraries();
    // The preview program stops here, without the backup size check, the update check and the team
    // promotion.
    if (IsPreviewApp)
        return;
    services->StartBackupSizeCheck();
    services->CheckUpdateForDelay(800);
    PopupTeamPromotion(*this);
}

void TFrm_Main::FormActivate()
{
    TZorvAppStatusManager *S = HasZorvAppStatusManager() ? ZorvAppStatusManager() : nullptr;
    if (S && S->AppStatus() == TZorvAppStatus::asQuitApp)
        return;
    // Another instance may have opened or closed projects or changed the user meanwhile.
    if (TMultiInstanceManager *m = MultiInstanceManager())
        m->CheckService();
    // The canvas gets the focus only when no widget has it, so returning to the window does not
    // pull the cursor out of a field.
    if (TZorvPageWorker *w = PageWorker(); w && w->SelectFrame() && !QApplication::focusWidget())
        w->SelectFrame()->setFocus();
}

void TFrm_Main::changeEvent(QEvent *AEvent)
{
    TZorvForm::changeEvent(AEvent);
    // The event comes for gaining and for losing activation, and only the first is wanted.
    if (AEvent->type() == QEvent::ActivationChange && isActiveWindow()) {
        FormActivate();
    } else if (AEvent->type() == QEvent::WindowStateChange) {
        auto *e = static_cast<QWindowStateChangeEvent *>(AEvent);
        // A maximised window restored from the task bar comes back maximised.
        if (e->oldState() & Qt::WindowMinimized) {
            // Minimising a maximised window stores Maximized in FOldWindowState below. If it then
            // comes back with no state, it is maximised again; a window that was normal before
            // stays normal. The call is queued so that the state does not change again in the
            // middle of this event.
            if (FOldWindowState & Qt::WindowMaximized && windowState() == Qt::WindowNoState)
                QMetaObject::invokeMethod(this, [this] { showMaximized(); }, Qt::QueuedConnection);
        } else if (windowState() & Qt::WindowMinimized) {
            FOldWindowState = e->oldState();
        }
    }
}

void TFrm_Main::resizeEvent(QResizeEvent *AEvent)
{
    TZorvForm::resizeEvent(AEvent);
    // A window on its way out is not laid out again.
    if (HasZorvAppStatusManager() && ZorvAppStatusManager()->AppStatus() == TZorvAppStatus::asQuitApp)
        return;
    AdjustLibsLayout();
}

bool TFrm_Main::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    // The left panel's resize lays out the split between tree and resource area.
    if (AWatched == VaskSplitter_Project && AEvent->type() == QEvent::Resize)
        AdjustLibsLayout();
    return TZorvForm::eventFilter(AWatched, AEvent);
}

void TFrm_Main::closeEvent(QCloseEvent *AEvent)
{
    // A refused close leaves the window as it is. Widths and options are saved only after the
    // query has agreed.
    if (!FormCloseQuery()) {
        AEvent->ignore();
        return;
    }
    FormClose();
    AEvent->accept();
}

bool TFrm_Main::FormCloseQuery()
{
    TZorvAppStatusManager *S = ZorvAppStatusManager();
    TAppOption *o = GetAppOption();
    // The cleared project name is not saved here but in FormClose, which closeEvent calls after a
    // true answer.
    if (FEndingAtSystemRequest) {
        // What was unsaved is in a backup the next start offers: nobody is asked, and
        // nothing parked for later runs any more. An end the system asked for is no
        // crash: the next start does not report the project as left open.
        o->OpenProjectFilename.clear();
        S->StatusProc = nullptr;
        S->SetAppStatus(TZorvAppStatus::asQuitApp);
        return true;
    }
    if (IsPreviewApp) {
        o->OpenProjectFilename.clear();
        o->Save();
        S->RestoreAppStatus(S->AppStatus());
        S->SetAppStatus(TZorvAppStatus::asQuitApp);
        return true;
    }
    if (S->AppStatus() == TZorvAppStatus::asPreview) {
        StopMainWindowPreview(*this); // a close while the page plays only ends the preview
        return false;
    }
    if (S->AppStatus() != TZorvAppStatus::asNormal)
        return false; // opening, closing, exporting, previewing: the window stays
    if (PageWorker()) {
        // The window closes again once a sync the close started has ended.
        QPointer<TFrm_Main> self(this);
        // False keeps the window open, either for good or until the callback closes it. That
        // second close starts this query again from the top, so the status is tested afresh.
        if (!CloseProjectForCommand([self] {
                if (self)
                    self->close();
            }))
            return false;
    }
    // Pending requests of the web service end with the process.
    S->SetAppStatus(TZorvAppStatus::asQuitApp);
    // The installer starts only here, once nothing can refuse the close any more, and only if its
    // file still exists. The path is cleared first so that another query cannot start it twice. It
    // runs detached and so outlives this process.
    if (!FAppInstallPath.isEmpty() && QFileInfo(FAppInstallPath).isFile()) {
        const QString path = FAppInstallPath;
        FAppInstallPath.clear();
        if (ProgramStarter())
            ProgramStarter()(path, {QStringLiteral("/SILENT")});
        else
            QProcess::startDetached(path, {QStringLiteral("/SILENT")});
    }
    return true;
}

void TFrm_Main::FormClose()
{
    // The panel widths go first, so that the save after them covers them.
    SavePanelWidths();
    GetAppOption()->Save();
}

void TFrm_Main::OnInstallNotify(const QString &AFileName)
{
    if (!QFileInfo(AFileName).isFile())
        return;
    // Stored before close(), because FormCloseQuery starts the installer from it. If the close is
    // refused the path stays, and the next close that succeeds starts it.
    FAppInstallPath = AFileName;
    close();
}

// ---- the project manager and typed text ----------------------------------------------------

void TFrm_Main::CreateProjectTree()
{
    // The old manager is released before the new one is made, so two never exist side by side in
    // this window.
    ReleaseProjectManager();
    FProjectManager = std::make_unique<TProjectManager>();
    FProjectManager->SetDisplayFactory(ZvProjectTreeFactory());
    FProjectManager->SetShell(FShell.get());
    FProjectManager->Fragment().SetFileDialogs(FFragmentDialogs.get());
    // The facade and the property panel get plain pointers to the manager that the window owns, so
    // they have to be given the new one each time.
    MainManager().SetProjectManager(FProjectManager.get());
    if (FPropPanelContainer)
        FPropPanelContainer->SetProjectManager(FProjectManager.get());
    FProjectManager->Events().RegisterEvents(this);
    if (IsPreviewApp) {
        // The preview program only shows the project: it makes no backups and opens it read-only.
        FProjectManager->SetIsUseBackup(false);
        FProjectManager->SetIsReadOnly(true);
    }
}

// BuildActions connects this to each table action ahead of the command's own handler. Without it,
// Save or Undo would run while text was still in the input field and not yet in the document.
void TFrm_Main::CommitTextInput()
{
    TZorvPageWorker *w = PageWorker();
    ITextInputer *inputer = w ? WorkerTextInputer(*w) : nullptr;
    if (!inputer || !inputer->IsVisible())
        return;
    HideTextInputer(*w, *inputer, ticCommit);
    // The commit may have made Save and Undo available: a command deciding on them now sees it.
    UpdateActionsNow();
}

// ---- the program's window -----------------------------------------------------------------

int RunZorvMainWindow()
{
    // A local variable, so its destructor runs after the event loop has ended, while the caller's
    // application object still exists.
    TFrm_Main window;
    window.showMaximized();
    return QApplication::exec();
}
