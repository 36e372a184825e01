#include "FormMain.h"
#include "FormNewProject2.h"
#include "FrameStartup.h"
#include "UMainStartHooks.h"

#include "UHistoryProjectManager.h"
#include <export/snapshots/UZorvCache.h>
#include <export/UFunctionModules.h>
#include <export/snapshots/UZorvCacheAdapter.h>
#include "FormCreateNewPageWithLink.h"
#include "FrameLibButtonBar.h"
#include "FrameProjectPanel.h"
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
#include <QMouseEvent>
#include <QListWidget>
#include <panels/UMasterDisplay.h>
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
#include <assets/UIconAssetAdapters.h>
#include <assets/UIconManager.h>
#include <components/UZorvComImage.h>
#include <components/UZorvComInput.h>
#include <components/UZorvComFactory.h>
#include <components/UZorvGroup.h>
#include <controls/UZorvColorsManager.h>
#include <controls/USysUtilsUi.h>
#include <controls/VaskAction.h>
#include <controls/VaskDrawers.h>
#include <controls/VaskListBox.h>
#include <controls/ZvKeyCodes.h>
#include <document/UZorvComModels.h>
#include <document/UZorvDocument.h>
#include <document/UZorvPages.h>
#include <document/UZorvProjectManager.h>
#include <editor/UCanvasWriteBack.h>
#include <editor/UIconAssetApply.h>
#include <editor/UCanvasEditing.h>
#include <editor/ULinkDragManager.h>
#include <editor/UPageWorkerRoutines.h>
#include <editor/UZorvLockLayers.h>
#include <editor/UPreviewStop.h>
#include <editor/UUndo.h>
#include <editor/UTextInput.h>
#include <editor/UZorvPageWorker.h>
#include <editor/UZorvSelectFrame.h>
#include <document/UZorvPageDocument_new.h>
#include <editor/UZorvWorkArea.h>
#include <kinds/UZorvComGraffiti.h>
#include <foundation/HalvikError.h>
#include <foundation/HalvikFonts.h>
#include <foundation/HalvikHttpUtils.h>
#include <foundation/HalvikLogger.h>
#include <foundation/UAppStatus.h>
#include <foundation/UMessageTable.h>
#include <foundation/UMultiInstanceService.h>
#include <foundation/UURLHelper.h>
#include <foundation/UZorvAlert.h>
#include <foundation/UZorvDataDirs.h>
#include <foundation/UZorvLoggers.h>
#include <foundation/UZorvStrArrays.h>
#include <foundation/UZorvaneOptions.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation_ui/UZorvHints.h>
#include <panels/UPageLinkPanel.h>
#include <panels/UPropPanelContainer.h>
#include <panels/UZorvSimpleProject.h>
#include <platform/ZvMessaging.h>

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include <algorithm>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QScopeGuard>
#include <QSplitter>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdio>
#include <cstdlib>

// ---- file dialogs ------------------------------------------------------------------

namespace {

class TPlatformFileDialogs : public IShellFileDialogs
{
public:
    QString AskOpenProjectFileName(QWidget *AParent) override
    {
        return QFileDialog::getOpenFileName(AParent, QString(), QString(), QStringLiteral("Zorvane Project(*.zv)"));
    }
    QString AskSaveProjectFileName(QWidget *AParent, const QString &AProposedName) override
    {
        return QFileDialog::getSaveFileName(AParent, QString(), AProposedName, QStringLiteral("*.zv"));
    }
    QString AskExportFragmentFileName(QWidget *AParent, const QString &AProposedName) override
    {
        return QFileDialog::getSaveFileName(AParent, QString(), AProposedName, QStringLiteral("*.zx"));
    }
    QString AskImportFragmentFileName(QWidget *AParent) override
    {
        return QFileDialog::getOpenFileName(AParent, QString(), QString(), QStringLiteral("*.zx *.zv"));
    }
    QString AskExportComFragmentFileName(QWidget *AParent, const QString &AProposedName) override
    {
        QString name = QFileDialog::getSaveFileName(AParent, QString(), AProposedName, QStringLiteral("(*.cx)"));
        if (!name.isEmpty() && QFileInfo(name).suffix().isEmpty())
            name += QStringLiteral(".cx");
        return name;
    }
    QString AskImportComFragmentFileName(QWidget *AParent) override
    {
        return QFileDialog::getOpenFileName(AParent, QString(), QString(), QStringLiteral("(*.cx)"));
    }
    QString AskSavePngFileName(QWidget *AParent, const QString &AProposedName) override
    {
        QString name = QFileDialog::getSaveFileName(AParent, QString(), AProposedName, QStringLiteral("PNG (*.png)"));
        if (!name.isEmpty() && QFileInfo(name).suffix().isEmpty())
            name += QStringLiteral(".png");
        return name;
    }
};

IShellFileDialogs *&DialogsSlot()
{
    static IShellFileDialogs *dialogs = nullptr;
    return dialogs;
}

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

void Report(const QString &AModule)
{
    if (ReportHook())
        ReportHook()(AModule);
    TZorvLogger::Submit(AModule);
}

/** The file name without folder and extension, or a team file's title. */
QString DisplayTitle(const QString &APath, bool AWithExtension)
{
    const QFileInfo info(APath);
    return AWithExtension ? info.fileName() : info.completeBaseName();
}

bool SamePath(const QString &A, const QString &B)
{
    if (A.isEmpty() || B.isEmpty())
        return false;
    return QFileInfo(A).absoluteFilePath() == QFileInfo(B).absoluteFilePath();
}

IMultiInstanceService *ProjectService()
{
    TMultiInstanceManager *m = MultiInstanceManager();
    return m && m->Enable() ? m : nullptr;
}

} // namespace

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
        return ShellFileDialogs().AskExportFragmentFileName(FParent, AProposedName);
    }
    QString AskImportFileName() override { return ShellFileDialogs().AskImportFragmentFileName(FParent); }

private:
    QWidget *FParent;
};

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
    setAttribute(Qt::WA_DeleteOnClose, false);
    FShell = std::make_unique<TShellProjectShell>(this);
    FFragmentDialogs = std::make_unique<TShellFragmentDialogs>(this);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() > 1 && !args[1].startsWith(QLatin1Char('-')))
        FCommandLineProject = args[1];
    FormCreate();
}

void TFrm_Main::FormCreate()
{
    setWindowTitle(QStringLiteral("Zorvane"));
    FLockedPageSub = TMessageManager::DefaultManager().Subscribe<TZorvPageLockedMessage>(
        [this](const void *, TZorvPageLockedMessage &M) {
            if (FEditorAnswers && PageWorker() && PageWorker()->CurrentPage())
                FEditorAnswers->SetPageLocked(!M.IsCanEdit());
        });
    setWindowState(Qt::WindowMaximized);
    if (TMultiInstanceManager *m = MultiInstanceManager()) {
        m->CheckService();
        m->IncrementProcessCount();
        FCountedInstance = true;
        // A project path handed over by another process of this user.
        m->OnOpenRequest = [self = QPointer<TFrm_Main>(this)](const QString &APath) {
            if (self)
                self->OpenProjectFromFile(APath, false);
        };
    }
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
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(1);
}

void TFrm_Main::Step(const char *AName)
{
    FAppInitLog << QString::fromLatin1(AName);
}

void TFrm_Main::AppInit()
{
    const bool viewer = IsPreviewApp;
    BuildActions();
    BuildToolbar();
    BuildLayout();
    new TMainPopupMenus(*this);
    InitPanelHandlers();
    // 1
    Step("HideWorkArea");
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
    FOldStatusChange = ZorvAppStatusManager()->OnChange;
    ZorvAppStatusManager()->OnChange = [self = QPointer<TFrm_Main>(this)](TZorvAppStatusManager *S) {
        if (!self)
            return;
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
    FOldReportUrl = TZorvLogger::URL();
    TZorvLogger::SetURL(TURLHelper::ErrorReportUrl);
    // 9
    Step("ComponentDrawer");
    InitComponentDrawer();
    // 10
    Step("ComponentModels");
    ComModelManager().Init(GetAppOption()->ComponentSkinType);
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
    FEditorAnswers = new TMainEditorAnswers(this);
    FViewModes = new TMainViewModes(this);
    new TMainSmallCommands(*this);
    // 24
    Step("Texts");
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
    // No key or focus change reaches a window that is going.
    FKeyRouter.reset();
    // The page editor and the tree go before the project whose pages they show.
    if (FProjectManager) {
        ReleasePageWorker();
        ReleaseProjectManager();
    }
    MainManager().SetPageWorker(nullptr);
    MainManager().SetProjectManager(nullptr);
    FLinkDragManager.reset();
    ReleaseServices();
    // After the pages: the groups write their recent icons as they go.
    FIconManager.reset();
    TMessageManager::DefaultManager().Unsubscribe(FLockedPageSub);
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
            auto *across = new TAcrossAction(this);
            across->SetWinShortCut(MainActionShortCut(row.WinShortCut));
            across->SetMacShortCut(MainActionShortCut(row.MacShortCut));
            across->SetIsUseShortCut(true);
            a = across;
        }
        a->setObjectName(QString::fromLatin1(row.Name));
        a->setProperty("Category", QString::fromLatin1(row.Category));
        (row.Kind == akTeam ? ActionList_Enterprise : ActionList).append(a);
        // Connected before any handler, so each command sees the typed text committed.
        connect(a, &QAction::triggered, this, [this] { CommitTextInput(); });
    }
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

QAction *TFrm_Main::Action(const QString &AName) const
{
    for (const QList<QAction *> *list : {&ActionList, &ActionList_Enterprise})
        for (QAction *a : *list)
            if (a->objectName() == AName)
                return a;
    return nullptr;
}

void TFrm_Main::SaveFromAction()
{
    Act_ProjectSave->setEnabled(false);
    auto again = qScopeGuard([this] { Act_ProjectSave->setEnabled(true); });
    MainManager().ProjectAction().Save();
}

void TFrm_Main::BuildToolbar()
{
    Rect_Toolbar = new QWidget(this);
    Rect_Toolbar->setObjectName(QStringLiteral("Rect_Toolbar"));
    Rect_Toolbar->setAutoFillBackground(true);
    QPalette pal = Rect_Toolbar->palette();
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
    Mu_Export->menuAction()->setObjectName(QStringLiteral("Mu_Export"));
    Mu_Export->setTitle(MessageTable[msgExport]);
    for (const char *name : {"Act_ExportImages", "Act_ExportHtml", "Act_ExportApp", "Act_ExportTree", "",
                             "Act_PrintCurrentPage", "Act_PrintAllPages"}) {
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
    setMenuWidget(Rect_Toolbar);
}

void TFrm_Main::BuildHelpMenu()
{
    Mu_Help = new QMenu(Mnu_App);
    Mu_Help->setObjectName(QStringLiteral("Mu_Help"));
    Mu_Help->menuAction()->setObjectName(QStringLiteral("Mu_Help"));
    Mu_Help->setTitle(MessageTable[msgHelp]);
    Mu_Help->addAction(Action(QStringLiteral("Act_shortCuts")));
    // The help page takes the inspector's place on the right until it is unticked.
    Mu_HelpPanel = Mu_Help->addAction(MessageTable[msgMainHelpPanel]);
    Mu_HelpPanel->setObjectName(QStringLiteral("Mu_HelpPanel"));
    Mu_HelpPanel->setCheckable(true);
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

// ---- panels ----------------------------------------------------------------------------

void TFrm_Main::BuildLayout()
{
    Lay_WorkMain = new QWidget(this);
    Lay_WorkMain->setObjectName(QStringLiteral("Lay_WorkMain"));
    setCentralWidget(Lay_WorkMain);
    auto *main = new QVBoxLayout(Lay_WorkMain);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    Spl_Main = new QSplitter(Qt::Horizontal, Lay_WorkMain);
    Spl_Main->setObjectName(QStringLiteral("Spl_Main"));
    main->addWidget(Spl_Main, 1);
    Lab_PageWokeStatus = new QLabel(Lay_WorkMain);
    Lab_PageWokeStatus->setObjectName(QStringLiteral("Lab_PageWokeStatus"));
    Lab_PageWokeStatus->setContentsMargins(8, 2, 8, 2);
    main->addWidget(Lab_PageWokeStatus);

    Rect_LeftPanel = new QWidget(Spl_Main);
    Rect_LeftPanel->setObjectName(QStringLiteral("Rect_LeftPanel"));
    auto *left = new QVBoxLayout(Rect_LeftPanel);
    left->setContentsMargins(0, 0, 0, 0);
    VaskSplitter_Project = new QSplitter(Qt::Vertical, Rect_LeftPanel);
    VaskSplitter_Project->setObjectName(QStringLiteral("VaskSplitter_Project"));
    left->addWidget(VaskSplitter_Project);
    VaskSplitter_Project->installEventFilter(this);
    auto *projectPanel = new TFrame_ProjectPanel(VaskSplitter_Project);
    FMainProjectPanel = projectPanel;
    Lay_Tree = projectPanel->Lay_Tree;
    projectPanel->IsListSuspended = [this] { return ActionListState() != TActionListState::asNormal; };
    projectPanel->OnOpenContributors = [this] { MainCommandServices().Run(*this, QStringLiteral("Act_EnterpriseContributors")); };
    Lay_Libs = new QWidget(VaskSplitter_Project);
    Lay_Libs->setObjectName(QStringLiteral("Lay_Libs"));
    auto *libs = new QVBoxLayout(Lay_Libs);
    libs->setContentsMargins(0, 0, 0, 0);
    libs->setSpacing(0);
    // The tab strip above the resource area; the window switches the panels it chooses.
    Lay_LibsBar = new QWidget(Lay_Libs);
    Lay_LibsBar->setObjectName(QStringLiteral("Lay_LibsBar"));
    auto *bar = new QVBoxLayout(Lay_LibsBar);
    bar->setContentsMargins(0, 0, 0, 0);
    FLibsButtonBar = new TFrame_LibButtonBar(Lay_LibsBar);
    bar->addWidget(FLibsButtonBar);
    libs->addWidget(Lay_LibsBar);
    auto *libPanels = new QWidget(Lay_Libs);
    auto *lp = new QVBoxLayout(libPanels);
    lp->setContentsMargins(0, 0, 0, 0);
    Pnl_Coms = new QWidget(libPanels);
    Pnl_Coms->setObjectName(QStringLiteral("Pnl_Coms"));
    Pnl_Icons = new QWidget(libPanels);
    Pnl_Icons->setObjectName(QStringLiteral("Pnl_Icons"));
    Pnl_MyLibs = new QWidget(libPanels);
    Pnl_MyLibs->setObjectName(QStringLiteral("Pnl_MyLibs"));
    Pnl_Master = new QWidget(libPanels);
    Pnl_Master->setObjectName(QStringLiteral("Pnl_Master"));
    for (QWidget *w : {Pnl_Coms, Pnl_Icons, Pnl_MyLibs, Pnl_Master})
        lp->addWidget(w, 1);
    libs->addWidget(libPanels, 1);

    Lay_WorkArea = new QWidget(Spl_Main);
    Lay_WorkArea->setObjectName(QStringLiteral("Lay_WorkArea"));
    auto *wa = new QVBoxLayout(Lay_WorkArea);
    wa->setContentsMargins(0, 0, 0, 0);
    Lay_RightPanel = new QWidget(Spl_Main);
    Lay_RightPanel->setObjectName(QStringLiteral("Lay_RightPanel"));
}

void TFrm_Main::InitComponentDrawer()
{
    // The catalogue: the basic list, then one drawer per classification.
    auto *coms = new QVBoxLayout(Pnl_Coms);
    coms->setContentsMargins(0, 0, 0, 0);
    Lst_BasicComs = new TVaskListBox(Pnl_Coms);
    Lst_BasicComs->setObjectName(QStringLiteral("Lst_BasicComs"));
    Lst_BasicComs->setFixedHeight(32);
    coms->addWidget(Lst_BasicComs);
    FZorvComDrawer = new TZorvDrawerGroup(Pnl_Coms);
    FZorvComDrawer->setObjectName(QStringLiteral("FZorvComDrawer"));
    coms->addWidget(FZorvComDrawer, 1);
    const QMetaEnum classify = QMetaEnum::fromType<TZorvComsClassify>();
    for (int i = 1; i < classify.keyCount(); ++i) {
        const int value = classify.value(i);
        auto *list = new TVaskListBox;
        list->setObjectName(QStringLiteral("Lst_Coms%1").arg(value));
        QString title;
        try {
            title = GetEnumNameStr(TZorvComsClassify(value));
        } catch (...) {
            title = QString::fromLatin1(classify.key(i));
        }
        TZorvDrawerItem *item = FZorvComDrawer->AddItem(title, list);
        item->setProperty("TagString", QString::number(value));
        item->setProperty("Tag", value);
        // A quiet grey line above each title; the title itself lets the panel show through.
        item->SetTitleHeight(25);
        item->Title()->SetSides(1);
        item->Title()->SetFillColor(0);
        item->Title()->SetStrokeColor(0xFFB9B9B9u);
    }
    FZorvComDrawer->OnItemOpened = [this](QObject *) {
        GetAppOption()->ComClassifyOpenedIndex = FZorvComDrawer->OpenItemIndex();
    };
    const int count = int(FZorvComDrawer->Items().size());
    int &opened = GetAppOption()->ComClassifyOpenedIndex;
    if (opened < 0 || opened >= count)
        opened = 0;
    FZorvComDrawer->SetOpenItemIndex(opened);
}

namespace {

/** A library icon the icon panel hands over: onto the selected components, or, when
 *  APlaceNew and the selection is not all of kinds that show icons, as a new icon. */
void UseLibraryIcon(TFrm_Main &AWindow, TZorvBaseIconAsset *AAsset, bool APlaceNew)
{
    TZorvPageWorker *w = AWindow.PageWorker();
    auto *png = dynamic_cast<TZorvIconAsset *>(AAsset);
    auto *svg = dynamic_cast<TZorvSvgAsset *>(AAsset);
    if (!w || !w->CurrentPage() || (!png && !svg))
        return;
    const QList<TZorvComponent *> sel = w->ActiveGroup() ? w->ActiveGroup()->SelItems() : QList<TZorvComponent *>();
    const bool allShowIcons = !sel.isEmpty() && std::all_of(sel.begin(), sel.end(), [](TZorvComponent *c) {
        return dynamic_cast<IComIconAsset *>(c) != nullptr;
    });
    if (!APlaceNew || allShowIcons) {
        const bool changed = png ? SetComsIconAsset(*w, TIconAssetAdapter(*png), sel)
                                 : SetComsIconAsset(*w, TSvgAssetAdapter(*svg), sel);
        if (changed)
            AAsset->AddRecent();
        return;
    }
    TLibIconAsset icon;
    icon.IsSvg = svg != nullptr;
    if (svg) {
        icon.FontName = svg->GetLibName();
        icon.FontCode = svg->Code();
        icon.URL = svg->GetURL();
    } else {
        icon.ID = png->ID();
        icon.URL = png->GetURL();
    }
    if (AWindow.Placing().PlaceCatalogueCom(QStringLiteral("Icon"), true, &icon, 0, 0))
        AAsset->AddRecent();
}

} // namespace

void TFrm_Main::InitIconLibrary()
{
    // The icon library panel belongs to the libraries; its place is Pnl_Icons.
    FIconManager.reset();
    FIconManager = std::make_unique<TIconManager>();
    // The icon panel's choice (search result or click) and its drop onto the selection.
    FIconManager->Event().OnSearchEvent = [this](TZorvBaseIconAsset *AAsset) { UseLibraryIcon(*this, AAsset, true); };
    FIconManager->Event().OnStartDragEvent = [this](void *ASender, TZorvBaseIconAsset *AAsset) {
        if (!AAsset)
            return;
        // The page shows it takes the icon until the button comes up, and the list's drag is
        // the window's own, with the page as its target.
        SetPageDropLayerVisible(true);
        if (auto *grid = qobject_cast<TVaskGridView *>(static_cast<QObject *>(ASender)))
            grid->DragStarter = [this](const QModelIndex &ARow, const QImage &AThumb, QPoint AOffset) {
                SetDragThumbOffset(-QPointF(AOffset));
                FMBeginDragDrop(QVariant::fromValue(QPersistentModelIndex(ARow)), AThumb);
            };
    };
    FIconManager->Event().OnEndDragEvent = [this](void *, TZorvBaseIconAsset *AAsset) {
        SetPageDropLayerVisible(false);
        UseLibraryIcon(*this, AAsset, false);
    };
    // The panel's items carry the icon's ID only: its file is written when it is used.
    Placing().ResolveIcon = [this](TLibIconAsset &AAsset) {
        if (!FIconManager)
            return;
        if (AAsset.IsSvg) {
            if (TZorvSvgAsset *svg = FIconManager->FindSvgIcon(AAsset.ID))
                AAsset.URL = svg->GetURL();
        } else if (TZorvIconAsset *png = FIconManager->FindPngIcon(AAsset.ID)) {
            AAsset.URL = png->GetURL();
        }
    };
    Placing().OnIconUsed = [this](const TLibIconAsset &AAsset) {
        if (!FIconManager)
            return;
        TZorvBaseIconAsset *asset = nullptr;
        if (AAsset.IsSvg)
            asset = FIconManager->FindSvgIcon(AAsset.ID);
        else
            asset = FIconManager->FindPngIcon(AAsset.ID);
        if (asset)
            asset->AddRecent();
    };
    // A lost folder or file, or a broken library, ends the start with its message: pages
    // would otherwise lose their icons silently.
    FIconManager->LoadLibrary();
    FIconManager->CreateLibPanel(Pnl_Icons);
    // The grids are filled when the icons tab is chosen, not at every start; a skin
    // switch while the tab shows fills the new panel at once.
    if (FCurrentLibType == LtIcon)
        FIconManager->BuildLibrary();
}

void TFrm_Main::InitiaLeftPanel()
{
    TAppOption *o = GetAppOption();
    Rect_LeftPanel->setAutoFillBackground(true);
    QPalette pal = Rect_LeftPanel->palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(0xFFE5E5E5));
    Rect_LeftPanel->setPalette(pal);
    Rect_LeftPanel->setMinimumWidth(210);
    Rect_LeftPanel->setMaximumWidth(400);
    SwitchLibType(LtCom);
    Rect_LeftPanel->setVisible(o->IsLeftPanelVisible);
    FLibsExpandState = o->MainView()->LibsPanelExpandState;
    FLibsButtonBar->SetLibsExpandState(FLibsExpandState);
    FLibsButtonBar->LibTypeChangedProc = [this](TLibType AValue) { SwitchLibType(AValue); };
    FLibsButtonBar->OnLibsExpandStateChageProc = [this](TLibsExpandState AValue) { SetLibsExpandState(AValue); };
    if (TFrame_ProjectPanel *panel = ProjectPanel()) {
        panel->SetLibsExpandState(FLibsExpandState);
        panel->OnLibsExpandChange = [this](TLibsExpandState AValue) { SetLibsExpandState(AValue); };
    }
}

void TFrm_Main::InitiaRightPanel()
{
    Lay_RightPanel->setMinimumWidth(100);
    Lay_RightPanel->setMaximumWidth(600);
    auto *right = new QVBoxLayout(Lay_RightPanel);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    auto *title = new QWidget(Lay_RightPanel);
    title->setObjectName(QStringLiteral("Rect_PropertyTitle"));
    title->setFixedHeight(6);
    title->setAutoFillBackground(true);
    QPalette pal = title->palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(0xFFD9D9D9));
    title->setPalette(pal);
    right->addWidget(title);
    Pnl_Right = new QWidget(Lay_RightPanel);
    Pnl_Right->setObjectName(QStringLiteral("Pnl_Right"));
    right->addWidget(Pnl_Right, 1);
    Pnl_Help = new QWidget(Lay_RightPanel);
    Pnl_Help->setObjectName(QStringLiteral("Pnl_Help"));
    Pnl_Help->setVisible(false);
    right->addWidget(Pnl_Help, 1);
    // The outline tree of the page takes this place at the bottom.
    Lay_Outline = new QWidget(Lay_RightPanel);
    Lay_Outline->setObjectName(QStringLiteral("Lay_Outline"));
    Lay_Outline->setMinimumHeight(200);
    right->addWidget(Lay_Outline);
    Lay_RightPanel->setVisible(GetAppOption()->IsRightPanelVisible);
    Spl_Main->setStretchFactor(0, 0);
    Spl_Main->setStretchFactor(1, 1);
    Spl_Main->setStretchFactor(2, 0);
    Spl_Main->setSizes({GetAppOption()->LeftPanelExpandWidth, 650, 270});
}

void TFrm_Main::InitPropertyWindow()
{
    FPropWindow = new QWidget(Pnl_Right);
    FPropWindow->setObjectName(QStringLiteral("FPropWindow"));
    auto *l = new QVBoxLayout(Pnl_Right);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(FPropWindow);
    const int h = GetAppOption()->PropertyWindowEmbedHeight;
    FPropWindow->setMinimumHeight(h != 0 ? h : 400);
    FPropPanelContainer = PlacePropPanelContainer(FPropWindow);
    FPropPanelContainer->OnLinkRowsBuilt = [this](TZorvComponent *ACom, const QList<TZorvLinkDragButton *> &AButtons) {
        if (FLinkDragManager)
            FLinkDragManager->HookButtons(ACom, AButtons);
    };
    if (TPageLinkPanel *links = FPropPanelContainer->PageLinkPanel())
        links->OnCreateNewPageFromLink = [this](QObject *, const QString &AComID, TZorvLink *ALink) {
            CreatePageWithLink(*this, AComID, ALink);
        };
}

void TFrm_Main::InitWorkArea()
{
    FPageWorkContainer = new TZorvPageWorkContainer(Lay_WorkArea);
    FPageWorkContainer->setObjectName(QStringLiteral("FPageWorkContainer"));
    Lay_WorkArea->layout()->addWidget(FPageWorkContainer);
    const TWorkerData &w = *GetAppOption()->Worker();
    FPageWorkContainer->SetRulerMode(w.RulerMode);
    FPageWorkContainer->SetIsShowGuideLines(false);
    FPageWorkContainer->SetIsShowRuler(w.IsShowRuler);
    ZvKeepGuideLinesInPages(FPageWorkContainer);
    // Scrolling moves the page away from where the indicator points.
    FPageWorkContainer->OnScrollPosValueChange = [this](TZorvPageWorkContainer *) {
        if (FLinkDragManager)
            FLinkDragManager->HideLinkTargetIndicator();
    };
    auto *rulerModes = new QActionGroup(this);
    for (const char *name : {"Act_RulerModePixel", "Act_RulerModePercent"}) {
        QAction *a = Action(QString::fromLatin1(name));
        a->setCheckable(true);
        rulerModes->addAction(a);
    }
    Action(QString::fromLatin1(w.RulerMode == rmPercent ? "Act_RulerModePercent" : "Act_RulerModePixel"))->setChecked(true);
    // The page-link animation's layer (its two pictures fill it) and the format
    // painter's layer over the window; both hidden until their features run.
    FLinkAniLayout = new QWidget(FPageWorkContainer);
    FLinkAniLayout->setObjectName(QStringLiteral("FLinkAniLayout"));
    auto *ani = new QStackedLayout(FLinkAniLayout);
    ani->setStackingMode(QStackedLayout::StackAll);
    for (const char *name : {"FLinkAniImage", "FLinkTargetAniImage"}) {
        auto *image = new QLabel(FLinkAniLayout);
        image->setObjectName(QString::fromLatin1(name));
        ani->addWidget(image);
    }
    FLinkAniLayout->setVisible(false);
    FFormatPainterLayer = new TFormatPainterLayer(this);
    FFormatPainterLayer->setObjectName(QStringLiteral("FFormatPainterLayer"));
    FFormatPainterLayer->setVisible(false);
    Lab_PageWokeStatus->clear();
}

void TFrm_Main::InitHints()
{
    THintManager *hints = GetHintManager();
    hints->Init(-1, -1, QColor::fromRgba(0xFF403102), QColor::fromRgba(0xFF725603), QColor::fromRgba(0xFFFACF4E), false);
    const QString root = QStringLiteral("Resource/images");
    // The pictures do not change with the language: a switch only sets the texts again.
    if (hints->HelpButtonBitmap().isNull()) {
        hints->SetHelpButtonBitmap(LoadBitmapFromResourcePath(root + QStringLiteral("/tips")));
        hints->SetHelpButtonHoverBitmap(LoadBitmapFromResourcePath(root + QStringLiteral("/tips_hover")));
        hints->SetHelpButtonDownBitmap(LoadBitmapFromResourcePath(root + QStringLiteral("/tips_down")));
    }
    hints->SetHint(Btn_Save, MessageTable[msgSave] + GetShortCutHintSuffix(Act_ProjectSave));
    hints->SetHint(Btn_ProjectClose, MessageTable[msgMainCloseProject] + GetShortCutHintSuffix(Act_ProjectClose));
}

void TFrm_Main::InitSplitterColors()
{
    for (QSplitter *s : {Spl_Main, VaskSplitter_Project})
        s->setStyleSheet(QStringLiteral("QSplitter::handle { background: #EEEEEE; }"));
}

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

void TFrm_Main::SwitchLibType(TLibType AValue)
{
    if (FIsRuningSwitchLeftPanel)
        return;
    FIsRuningSwitchLeftPanel = true;
    // A switch the strip itself reports has its tabs drawn already.
    if (FLibsButtonBar && !FLibsButtonBar->IsBlocked())
        FLibsButtonBar->SetLibType(AValue);
    Pnl_Coms->setVisible(AValue == LtCom);
    Pnl_Icons->setVisible(AValue == LtIcon);
    if (AValue == LtIcon && FIconManager)
        FIconManager->BuildLibrary();
    Pnl_MyLibs->setVisible(AValue == LtUserLibs);
    Pnl_Master->setVisible(AValue == LtMaster);
    FCurrentLibType = AValue;
    FIsRuningSwitchLeftPanel = false;
}

void TFrm_Main::SetLibsExpandState(TLibsExpandState AValue)
{
    if (FIsSettingLibsExpandState)
        return;
    FIsSettingLibsExpandState = true;
    FLibsExpandState = AValue;
    GetAppOption()->MainView()->LibsPanelExpandState = AValue;
    AdjustLibsLayout();
    // The project panel's switch and the tab bar's button show the same state; the one
    // the change came from reports nothing more (this call is still running).
    if (TFrame_ProjectPanel *panel = ProjectPanel())
        panel->SetLibsExpandState(AValue);
    if (FLibsButtonBar)
        FLibsButtonBar->SetLibsExpandState(AValue);
    FIsSettingLibsExpandState = false;
}

int TFrm_Main::LibsBarHeight() const
{
    return Lay_LibsBar ? Lay_LibsBar->sizeHint().height() : 0;
}

void TFrm_Main::AdjustLibsLayout()
{
    if (!FProjectManager || !VaskSplitter_Project)
        return;
    AdjustLibsLayoutFor(VaskSplitter_Project->height() - VaskSplitter_Project->handleWidth());
}

void TFrm_Main::AdjustLibsLayoutFor(double AAvail)
{
    TMainLayoutData *o = GetAppOption()->MainView();
    double h = 0;
    switch (FLibsExpandState) {
    case esMax:
        h = AAvail;
        break;
    case esMin:
        h = 0;
        break;
    case esNormal:
        if (AAvail < 270 + 138)
            h = std::max<double>(LibsBarHeight(), AAvail - 138);
        else
            h = std::min<double>(std::max(o->ProjectSpliterPosition, 270), AAvail - 138);
        o->ProjectSpliterPosition = int(std::lround(h));
        break;
    }
    FLibsHeight = h;
    const int total = int(AAvail);
    VaskSplitter_Project->setSizes({std::max(0, total - int(h)), int(h)});
    VaskSplitter_Project->handle(1)->setEnabled(FLibsExpandState == esNormal);
}

void TFrm_Main::SetFuncPanelType(TFuncPanelType AValue)
{
    Pnl_Right->setVisible(AValue == fpProject);
    Pnl_Help->setVisible(AValue == fpHelp);
    FCurrentFuncPanelType = AValue;
    if (Mu_HelpPanel)
        Mu_HelpPanel->setChecked(AValue == fpHelp);
}

void TFrm_Main::SetWorkAreaVisible(bool AVisible)
{
    FWorkAreaVisible = AVisible;
    Lay_WorkArea->setVisible(AVisible);
    Lab_PageWokeStatus->setVisible(AVisible);
    Lay_Libs->setEnabled(AVisible);
    Lay_WorkMain->setVisible(AVisible);
    Rect_LeftPanel->setVisible(GetAppOption()->IsLeftPanelVisible);
    Lay_RightPanel->setVisible(GetAppOption()->IsRightPanelVisible);
    for (QToolButton *b : FToolButtons)
        if (b != Btn_LayExpand)
            b->setVisible(AVisible);
    if (TMainToolMenus *m = ToolMenus()) {
        TZorvPageWorker *w = PageWorker();
        m->Btn_QRCode->setVisible(AVisible && w && w->ProjectParams().IsMobilePlatform());
        m->Lay_WorkAreaResize();
    }
}

void TFrm_Main::ApplyPageProperties(const TPageProperties &AOption, const TApplyRec &AApplyRec, bool &IsApply)
{
    IsApply = false;
    TZorvPageWorker *w = PageWorker();
    if (!w || !FProjectManager || !FProjectManager->Document())
        return;
    w->SavePageComsData(false);
    IsApply = true;
    TZorvProjectParams P = w->ProjectParams();
    // Asked before the page size is dropped for phones: any choice counts.
    const bool toAll = (AApplyRec.ApplyBackground || AApplyRec.ApplyFontSize || AApplyRec.ApplyPageSize ||
                        AApplyRec.ApplyFontFamily) &&
        FProjectManager->Document()->GetAllPageCount() > 1;
    TApplyRec rec = AApplyRec;
    TPageProperties option = AOption;
    if (P.IsMobilePlatform()) {
        // A phone or tablet page keeps the device's size.
        rec.ApplyPageSize = false;
        if (w->CurrentPage() && w->CurrentPage()->PageDocument())
            option.PageSize = w->CurrentPage()->PageDocument()->PageSize();
    }
    if (toAll) {
        TAlert::YesNo(MessageTable[msgPagePropertyApplyAllTips], MessageTable[msgPrompt]);
        const TAlertResult r = TAlert::LastResult();
        if (r != arYes && r != arOk) {
            IsApply = false;
            return;
        }
        if (rec.ApplyBackground)
            P.FBackgroundColor = AOption.BackgroundColor;
        if (rec.ApplyFontSize)
            P.FDefaultFontSize = qint32(AOption.Font.pointSizeF() > 0 ? AOption.Font.pointSizeF() : AOption.Font.pixelSize());
        if (rec.ApplyFontFamily && !AOption.Font.family().isEmpty())
            P.FDefaultFontFamily = AOption.Font.family();
        if (rec.ApplyPageSize)
            P.FDefaultPageSize = AOption.PageSize;
        w->ResetProjectParams(P);
    }
    FProjectManager->Properities().SetPagePropertites(&option, toAll, rec, false);
    w->Reload();
}

// ---- show, activation, close -----------------------------------------------------------

TZorvPageWorker *TFrm_Main::PageWorker() const
{
    return FPageWorkContainer ? FPageWorkContainer->Worker() : nullptr;
}

void TFrm_Main::showEvent(QShowEvent *AEvent)
{
    TZorvForm::showEvent(AEvent);
    if (FShown)
        return;
    FShown = true;
    FormShow();
}

void TFrm_Main::FormShow()
{
    Rect_Toolbar->setVisible(true);
    FWorkerFixViewAreaSize = FPageWorkContainer ? QSizeF(FPageWorkContainer->size()) : QSizeF();
    SetWorkAreaVisible(false);
    TAppOption *o = GetAppOption();
    // Crash notice: only the one running instance tells of a project left open.
    TMultiInstanceManager *m = MultiInstanceManager();
    const int processes = m ? m->GetProcessCount() : 1;
    if (!IsPreviewApp && processes == 1 && o->IsPromptProjectExceptionSave && !o->OpenProjectFilename.isEmpty()) {
        TAlert::Ok(MessageTable[msgMainProjectLastTimeSaveFailed]);
        o->OpenProjectFilename.clear();
        o->IsPromptProjectExceptionSave = false;
        o->Save();
    }
    if (IsPreviewApp)
        OpenProjectFromFile(AppRestoreParams().ProjectPath, true);
    else if (!FCommandLineProject.isEmpty() && QFileInfo(FCommandLineProject).isFile())
        OpenProjectFromFile(FCommandLineProject, true);
    if (!FProjectManager)
        ShowStartFrame();
    AfterFirstShow();
}

void TFrm_Main::AfterFirstShow()
{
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
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
            return;
        }
    }
    services->RegisterUserNotify();
    services->UpgradeOldUserLibraries();
    services->LoadUserLibraries();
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
    if (TZorvPageWorker *w = PageWorker(); w && w->SelectFrame() && !QApplication::focusWidget())
        w->SelectFrame()->setFocus();
}

void TFrm_Main::changeEvent(QEvent *AEvent)
{
    TZorvForm::changeEvent(AEvent);
    if (AEvent->type() == QEvent::ActivationChange && isActiveWindow()) {
        FormActivate();
    } else if (AEvent->type() == QEvent::WindowStateChange) {
        auto *e = static_cast<QWindowStateChangeEvent *>(AEvent);
        // A maximised window restored from the task bar comes back maximised.
        if (e->oldState() & Qt::WindowMinimized) {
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
    bool canClose = true;
    if (PageWorker()) {
        // Typed text goes in before any closing sync or question counts the changes.
        CommitTextInput();
        bool ask = true;
        if (ISyncManager *sync = PersonalSyncManager(*this)) {
            // A closing sync may hold the close up: the engine closes the window
            // again when it has ended, and then nobody is asked a second time.
            QPointer<TFrm_Main> self(this);
            sync->CloseFlowManager.SetCloseExitProc([self] {
                if (self)
                    self->close();
            });
            sync->CloseFlowManager.InitCloseArgs();
            ask = sync->GetSyncType() != StClosing;
        }
        // A team project may sync first; the window closes again once that has ended.
        QPointer<TFrm_Main> self(this);
        if (ask && AskTeamProjectCloseSync(*this, [self] {
                if (self)
                    self->close();
            }))
            return false;
        canClose = CloseProject(ask);
    }
    if (!canClose)
        return false;
    // Pending requests of the web service end with the process.
    S->SetAppStatus(TZorvAppStatus::asQuitApp);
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
    SavePanelWidths();
    GetAppOption()->Save();
}

void TFrm_Main::OnInstallNotify(const QString &AFileName)
{
    if (!QFileInfo(AFileName).isFile())
        return;
    FAppInstallPath = AFileName;
    close();
}

// ---- project flows -------------------------------------------------------------------------

void TFrm_Main::CreateNewProject(TZorvProjectType AProjectType)
{
    TZorvProjectParams params;
    if (!AskNewProjectParams(this, AProjectType, params))
        return;
    params.FBackgroundColor = quint32(-1);
    DoCreateNewProject(params, true, AProjectType);
}

void TFrm_Main::DoCreateNewProject(const TZorvProjectParams &AParams, bool IsSaveProject,
                                   TZorvProjectType AProjectType)
{
    if (ISyncManager *sync = PersonalSyncManager(*this); sync && FProjectManager) {
        // Resumed after a closing sync without asking again.
        QPointer<TFrm_Main> self(this);
        sync->CloseFlowManager.SetCloseCreateProc(
            [self](const TZorvProjectParams &AArgs, bool AIsSave, TZorvProjectType AType) {
                if (self)
                    self->DoCreateNewProject(AArgs, AIsSave, AType);
            });
        sync->CloseFlowManager.InitCloseArgs(AParams, false, AProjectType);
    }
    if (!CloseProject(IsSaveProject))
        return;
    CurrentProjectType = AProjectType;
    CreateProjectTree();
    if (!FProjectManager->CreateNew(Lay_Tree, Pnl_Master, AParams) || !FProjectManager->Document()) {
        // A project that could not be made leaves the window as without one.
        ReleaseProjectManager();
        AfterCloseProject();
        return;
    }
    AfterCreateProject();
    UpdateCaption();
    TZorvPage *page = FProjectManager->Display() ? FProjectManager->Display()->GetCurrentOpenPage() : nullptr;
    if (!page)
        page = FProjectManager->Document()->GetFirstPage();
    CreatePageWorker(FProjectManager->Document()->ProjectParam().Params);
    AttachSnapshotCache();
    ShowPage(page);
    GetAppOption()->Project()->LastChoosedPlatform = AParams.ZorvPlatform;
    Btn_LayExpand->setVisible(true);
    if (AParams.IsMobilePlatform())
        FProjectManager->Document()->PreviewParam().SetShellOS(
            AParams.FMobileType == mmtIOS || AParams.FMobileType == mmtPad ? SoIOS : SoAndroid);
}

void TFrm_Main::OpenProjectFromFile()
{
    const QString file = ShellFileDialogs().AskOpenProjectFileName(this);
    if (!file.isEmpty())
        DoOpenProjectFromFile(file);
}

void TFrm_Main::OpenProjectFromFile(const QString &AFileName, bool IsAlert)
{
    if (!AFileName.isEmpty() && QFileInfo(AFileName).isFile()) {
        DoOpenProjectFromFile(AFileName);
        return;
    }
    if (IsAlert)
        TAlert::Ok(MessageTable[msgProjectFileNotFound].arg(DisplayTitle(AFileName, true)));
}

void TFrm_Main::DoOpenProjectFromFile(const QString &AFileName)
{
    const QString file = QFileInfo(AFileName).absoluteFilePath();
    if (!AFileName.endsWith(QStringLiteral("zv"), Qt::CaseInsensitive) &&
        !AFileName.endsWith(QStringLiteral("zvt"), Qt::CaseInsensitive)) {
        TAlert::Ok(MessageTable[msgProjectExtensionError].arg(QStringLiteral("zv")));
        return;
    }
    TZorvAppStatusManager *S = ZorvAppStatusManager();
    if (S->AppStatus() == TZorvAppStatus::asPreview)
        return;
    if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != this)
        return;
    if (QApplication::activePopupWidget())
        return;
    if (S->AppStatus() == TZorvAppStatus::asExporting) {
        TAlert::YesNo(MessageTable[msgMainIsExportingStatus]);
        return;
    }
    if (S->AppStatus() == TZorvAppStatus::asOpeningProject || S->AppStatus() == TZorvAppStatus::asClosingProject) {
        // Parked: opened once the open or close in progress has ended.
        QPointer<TFrm_Main> self(this);
        S->FilePath = file;
        S->StatusProc = [self, S](const QString &APath) {
            S->StatusProc = nullptr;
            if (self)
                self->DoOpenProjectFromFile(APath);
        };
        return;
    }
    if (FProjectManager && SamePath(FProjectManager->FileName(), file))
        return;
    if (IMultiInstanceService *ps = ProjectService(); ps && ps->IsProjectOpened(file)) {
        TAlert::Ok(MessageTable[msgProjectIsOpenedError].arg(DisplayTitle(file, false)));
        return;
    }
    // A file that is no readable project leaves the open project open and as it was:
    // it is read on its own before anything of the open project is asked or closed.
    if (FProjectManager && PageWorker() && !TProjectManager::CheckProjectFileOpens(file, IsPreviewApp))
        return;
    bool ask = true;
    if (ISyncManager *sync = PersonalSyncManager(*this); sync && FProjectManager) {
        // A closing sync of the open project opens this file when it has ended.
        QPointer<TFrm_Main> self(this);
        sync->CloseFlowManager.SetCloseOpenProc([self](const QString &AFile) {
            if (self)
                self->DoOpenProjectFromFile(AFile);
        });
        sync->CloseFlowManager.InitCloseArgs(file);
        ask = sync->GetSyncType() != StClosing;
    }
    S->SetAppStatus(TZorvAppStatus::asOpeningProject);
    auto restore = qScopeGuard([S] { S->RestoreAppStatus(TZorvAppStatus::asOpeningProject); });
    if (!CloseProject(ask))
        return;
    CreateProjectTree();
    if (!FProjectManager->OpenProject(Lay_Tree, Pnl_Master, file, !IsPreviewApp) || !FProjectManager->Document()) {
        // The manager has told the user; nothing of the project stays.
        ReleaseProjectManager();
        AfterCloseProject();
        return;
    }
    AfterCreateProject();
    if (!PageWorker())
        CreatePageWorker(FProjectManager->Document()->ProjectParam().Params);
    AttachSnapshotCache();
    if (FProjectManager->Masters())
        FProjectManager->Masters()->RefreshMasters();
    IProjectDisplay *display = FProjectManager->Display();
    if (IsPreviewApp && display)
        display->OpenPage(FProjectManager->Document()->GetFirstPage());
    TZorvPage *page = display ? display->GetCurrentOpenPage() : nullptr;
    if (!page)
        page = FProjectManager->Document()->GetFirstPage();
    ShowPage(page);
    Btn_LayExpand->setVisible(true);
    UpdateCaption();
    GetAppOption()->OpenProjectFilename = file;
    GetAppOption()->Save();
    if (IMultiInstanceService *ps = ProjectService())
        ps->SetOpenProject(file);
    if (TMainSmallCommands *c = MainSmallCommands(*this); c && c->SyncManager() && !c->SyncManager()->IsRunning()) {
        // A project opened from its file may run its own closing sync.
        c->SyncManager()->SetCanClose(false);
        c->DoSyncProject(StOpened);
    }
}

void TFrm_Main::OpenOrReloadProject(const QString &AFileName)
{
    if (FProjectManager && SamePath(FProjectManager->FileName(), AFileName))
        FProjectManager->ReloadProject();
    else
        OpenProjectFromFile(AFileName, true);
}

void TFrm_Main::CreateProjectTree()
{
    ReleaseProjectManager();
    FProjectManager = std::make_unique<TProjectManager>();
    FProjectManager->SetDisplayFactory(ZvProjectTreeFactory());
    FProjectManager->SetShell(FShell.get());
    FProjectManager->Fragment().SetFileDialogs(FFragmentDialogs.get());
    MainManager().SetProjectManager(FProjectManager.get());
    if (FPropPanelContainer)
        FPropPanelContainer->SetProjectManager(FProjectManager.get());
    FProjectManager->Events().RegisterEvents(this);
    if (IsPreviewApp) {
        FProjectManager->SetIsUseBackup(false);
        FProjectManager->SetIsReadOnly(true);
    }
}

void TFrm_Main::AfterCreateProject()
{
    HideStartFrame();
    // The tree the manager made goes into the project panel.
    if (IProjectDisplay *d = FProjectManager->Display())
        if (auto *tree = qobject_cast<QWidget *>(d->GetControl())) {
            if (tree->parentWidget() != Lay_Tree)
                tree->setParent(Lay_Tree);
            Lay_Tree->layout()->addWidget(tree);
            tree->show();
        }
    if (FLinkDragManager && FProjectManager) {
        FLinkDragManager->SetProjectDisplay(FProjectManager->Display());
        FLinkDragManager->SetProjectTree(
            FProjectManager->Display() ? dynamic_cast<IProjectTreeLookup *>(FProjectManager->Display()->GetControl()) : nullptr);
    }
    if (TFrame_ProjectPanel *panel = ProjectPanel())
        panel->AfterCreateProjectAction();
    PopupMenus()->AttachProjectTree();
    AdjustLibsLayout();
    BuildLanguageMenu();
    BindSyncActions();
    TeamProjectOpened(*this);
}

void TFrm_Main::AttachSnapshotCache()
{
    // The cache renders this project's pages on this editor until the project closes.
    if (HasZorvCacheManager() && FProjectManager && PageWorker())
        ZorvCacheManager().SetCacheAdapter(std::make_shared<TZorvCacheAdapter>(PageWorker(), FProjectManager.get()));
    // The exports and the phone preview work on this project from now on.
    if (FProjectManager)
        FunctionModules().RegisterAdapter(std::make_shared<TFunctionAdapter>(
            FProjectManager.get(),
            [this] {
                MainCommandServices().Run(*this, CurrentProjectType == ptTeamProject
                                                     ? QStringLiteral("Act_EnterpriseShare")
                                                     : QStringLiteral("Act_CloudProjectShare"));
            },
            PageWorker()));
}

void TFrm_Main::ReleaseProjectManager()
{
    if (HasZorvCacheManager())
        ZorvCacheManager().SetCacheAdapter(nullptr);
    // Another window's project keeps its adapter.
    if (FProjectManager && FunctionModules().Adapter() &&
        FunctionModules().Adapter()->GetProjectManager() == FProjectManager.get())
        FunctionModules().RemoveAdapter();
    if (FLinkDragManager) {
        FLinkDragManager->HideLinkTargetIndicator();
        FLinkDragManager->SetProjectDisplay(nullptr);
        FLinkDragManager->SetProjectTree(nullptr);
    }
    if (HasHistoryProjectManager())
        HistoryProjectManager()->SetCurrentProjectFileName(QString());
    MainManager().SetProjectManager(nullptr);
    if (FPropPanelContainer)
        FPropPanelContainer->SetProjectManager(nullptr);
    if (FProjectManager)
        FProjectManager->Events().RegisterEvents(nullptr);
    if (FProjectManager)
        TeamProjectClosed(*this);
    FProjectManager.reset();
}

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

bool TFrm_Main::CloseProject(bool IsAsk)
{
    if (!PageWorker() || !FProjectManager)
        return true;
    // A drawing board left open closes without its strokes before the project goes;
    // typed text goes in, so the question to save counts it.
    ExitGraffitiEdit(*PageWorker());
    CommitTextInput();
    TZorvAppStatusManager *S = ZorvAppStatusManager();
    S->SetAppStatus(TZorvAppStatus::asClosingProject);
    auto restore = qScopeGuard([S] { S->RestoreAppStatus(TZorvAppStatus::asClosingProject); });
    QString fileName = FProjectManager->FileName();
    if (!IsAsk || IsPreviewApp)
        return DoNormalCloseProject(fileName);
    const TProjectCloseStatus status = FProjectManager->CloseProject();
    if (status.testFlag(pcsCloseSave))
        fileName = FProjectManager->FileName(); // a save as may have named another file
    if (!status.testFlag(pcsCloseOK))
        return false;
    return DoNormalCloseProject(fileName, status.testFlag(pcsCloseSave));
}

void TFrm_Main::Act_ProjectCloseExecute(QObject *ASender)
{
    CommitTextInput();
    bool ask = true;
    if (ISyncManager *sync = PersonalSyncManager(*this); sync && FProjectManager) {
        QPointer<TFrm_Main> self(this);
        sync->CloseFlowManager.SetCloseNormalProc([self](QObject *AArg) {
            if (self)
                self->Act_ProjectCloseExecute(AArg);
        });
        sync->CloseFlowManager.InitCloseArgs(ASender);
        ask = sync->GetSyncType() != StClosing;
    }
    QPointer<TFrm_Main> self(this);
    if (ask && AskTeamProjectCloseSync(*this, [self] {
            if (self)
                self->Act_ProjectCloseExecute(nullptr);
        }))
        return;
    if (CloseProject(ask))
        ShowStartFrame();
}

void TFrm_Main::ReleasePageWorker()
{
    if (!FPageWorkContainer)
        return;
    TZorvPageWorker *w = FPageWorkContainer->Worker();
    AttachPanelExtras(nullptr);
    BindPropPanelContainer(FPropPanelContainer, nullptr);
    FPageWorkContainer->Close();
    MainManager().SetPageWorker(nullptr);
    if (FLinkDragManager)
        FLinkDragManager->SetPageWorker(nullptr);
    FPageWorkContainer->SetWorker(nullptr);
    delete w;
}

bool TFrm_Main::DoNormalCloseProject(const QString &AFileName, bool AIsSaved)
{
    // The phone preview serves the project that is going.
    MainCommandServices().StopMobilePreview();
    if (ISyncManager *sync = PersonalSyncManager(*this)) {
        // The engine may first sync what changed; it resumes the pending action when done.
        sync->Clear(AIsSaved);
        if (sync->IsRunning())
            return false;
    }
    Btn_Zorvane->setFocus();
    auto finish = qScopeGuard([this, AFileName] {
        if (!AFileName.isEmpty())
            if (IMultiInstanceService *ps = ProjectService())
                ps->SetCloseProject(AFileName);
        GetAppOption()->OpenProjectFilename.clear();
        GetAppOption()->Save();
        Btn_LayExpand->setVisible(false);
    });
    ReleasePageWorker();
    ReleaseProjectManager();
    // Finished interaction runs of the closed project are freed with it.
    if (IInteractiveManager *im = InteractiveManager())
        im->ClearTrashPool();
    AfterCloseProject();
    return true;
}

void TFrm_Main::AfterCloseProject()
{
    SetWorkAreaVisible(false);
    UpdateCaption();
    Lab_PageWokeStatus->clear();
    SavePanelWidths();
    BuildLanguageMenu();
    BuildRecentMenu();
    ShowStartFrame();
}

void TFrm_Main::UpdateCaption()
{
    if (!FProjectManager) {
        setWindowTitle(QStringLiteral("Zorvane"));
        return;
    }
    if (CurrentProjectType == ptTeamProject) {
        TZorvDocument *d = FProjectManager->Document();
        setWindowTitle(d ? QStringLiteral("{ %1 }").arg(d->ProjectParam().Title) : QStringLiteral("Zorvane"));
        return;
    }
    setWindowTitle(FProjectManager->FileNameWithoutExtension());
}

void TFrm_Main::ShowPage(TZorvPage *APage)
{
    if (!APage || !FPageWorkContainer)
        return;
    // The work area was hidden until now: it takes its size before the page is
    // placed in it, so the page lands in the visible area.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (ZvShowPageInWorkArea(FPageWorkContainer, APage))
        FEditorAnswers->AfterPageShown(APage);
    RefreshPropPanelContainer(FPropPanelContainer, PageWorker());
    // The scene marks the new page's items for repainting in a call it queues; made now, it
    // joins the repaint the switch asked for, instead of drawing the page again afterwards.
    if (TZorvPageWorker *w = PageWorker())
        QCoreApplication::sendPostedEvents(w->scene(), QEvent::MetaCall);
}

void TFrm_Main::UpdatePageStatusLine(bool AShow, bool ASaving)
{
    if (!AShow) {
        Lab_PageWokeStatus->clear();
        return;
    }
    FEditorAnswers->UpdatePageStatusLine(true, ASaving);
}

// ---- the page editor ------------------------------------------------------------------

quint32 TFrm_Main::NormalizeSnapLineColor(quint32 AStored)
{
    if ((AStored >> 24) != 0x30)
        return AStored;
    const quint32 opaque = 0xFF000000u | (AStored & 0x00FFFFFFu);
    return opaque == 0xFF000000u ? 0xFF41C7D6u : opaque;
}

void TFrm_Main::CreatePageWorker(const TZorvProjectParams &AParams)
{
    ReleasePageWorker();
    // The editor is made for the visible work area: it is shown and laid out first.
    SetWorkAreaVisible(true);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    auto *w = new TZorvPageWorker(AParams, FPageWorkContainer);
    w->setObjectName(QStringLiteral("FPageWorker"));
    w->SetDocument(FProjectManager ? FProjectManager->Document() : nullptr);
    FPageWorkContainer->SetWorker(w);
    FPageWorkContainer->SetPosValue(QPointF(0, 0));
    FPageWorkContainer->SetGuideLineColor(QColor::fromRgba(GetAppOption()->Worker()->GuideLineColor));
    MainManager().SetPageWorker(w);
    w->OnError = [](TZorvPageWorker *, const QString &AMsg) { WriteLog(QStringLiteral("page editor: ") + AMsg); };
    w->OnLibraryChange = [this](TZorvPageWorker *, TLibType ALibType) { SwitchLibType(ALibType); };
    w->OnOrientationChanged = [this](TZorvPageWorker *, TZorvScreenOrientation) {
        if (TZorvPageWorker *pw = PageWorker(); pw && pw->CurrentPage() && pw->CurrentPage()->PageDocument()) {
            const QSize size = pw->CurrentPage()->PageDocument()->PageSize();
            pw->CurrentPage()->PageDocument()->SetClipArea(QRectF(0, 0, size.width(), size.height()));
        }
    };
    TWorkerData *opt = GetAppOption()->Worker();
    opt->SnapLineColor = NormalizeSnapLineColor(opt->SnapLineColor);
    if (TZorvRootGroup *root = w->RootGroup()) {
        root->AddComsAddNotify(this, [this](const QList<TZorvComponent *> &AComs) {
            for (TZorvComponent *c : AComs)
                DoComCreated(c);
        });
        root->OnBeforeDeleteCom = [this](TZorvComponent *ACom, bool Flag) { DoBeforeDeleteCom(ACom, Flag); };
    }
    if (FLinkDragManager) {
        FLinkDragManager->SetPageWorker(w);
        ConnectLinkDragManager(*FLinkDragManager, *w);
    }
    BindPropPanelContainer(FPropPanelContainer, w, [this](const TPageProperties &O, const TApplyRec &R, bool) { bool done = false; ApplyPageProperties(O, R, done); });
    FEditorAnswers->Hook(w);
    AttachPlacing(w);
    SetWorkAreaVisible(true);
    AdoptPageWorkerKeys(w);
    w->setFocus();
}

void TFrm_Main::HookComEvents(TZorvComponent *ACom, bool Recursive)
{
    if (!ACom)
        return;
    QPointer<TFrm_Main> self(this);
    ACom->OnTriggerLinkEvent = [](TZorvComponent *C, TZorvLink *ALink) {
        if (IMainPreview *p = MainPreview())
            p->TriggerLink(C, ALink);
    };
    ACom->OnTriggerExternalLinkEvent = [](TZorvComponent *C) {
        if (C && !C->ExternalURL().isEmpty())
            OpenExternalAddress(C->ExternalURL());
    };
    ACom->OnInteractiveParamChanged = [self](TZorvComponent *C, const QString &ACommandName, const QString &AParamName,
                                             const QVariant &AValue) {
        if (TZorvPageWorker *w = self ? self->PageWorker() : nullptr)
            UpdateComInteractiveCmdParam(*w, C, ACommandName, AParamName, AValue);
    };
    ACom->OnComLinkEnter = [self](TZorvComponent *C, const TTriggerRecord &ATrigger) {
        if (self)
            self->DoComLinkEnter(C, ATrigger);
    };
    ACom->OnComLinkLeave = [self](TZorvComponent *, const TTriggerRecord &) {
        if (self && self->FLinkDragManager)
            self->FLinkDragManager->HideLinkTargetIndicator();
    };
    if (!Recursive)
        return;
    if (auto *g = qobject_cast<TZorvGroup *>(ACom)) {
        QList<TZorvComponent *> children;
        g->GetAllChildComs(children);
        for (TZorvComponent *c : children)
            HookComEvents(c, false);
    }
}

void TFrm_Main::DoComCreated(TZorvComponent *ACom)
{
    HookComEvents(ACom, true);
    TZorvPageWorker *w = PageWorker();
    // A page that is being built registers its links when it is loaded.
    if (!w || !FProjectManager || w->Status() != WsNormal)
        return;
    // Built again by an undo or redo, it comes back as its step recorded it.
    UpdateComLinkSources(FProjectManager.get(), w->CurrentPage(), ACom, true,
                         w->UndoManager() && w->UndoManager()->IsRunning());
}

void TFrm_Main::DoComLinkEnter(TZorvComponent *ACom, const TTriggerRecord &ATrigger)
{
    if (!FLinkDragManager)
        return;
    FLinkDragManager->SetPageWorker(PageWorker());
    FLinkDragManager->SetProjectDisplay(FProjectManager ? FProjectManager->Display() : nullptr);
    if (FCurrentFuncPanelType == fpProject && Lay_RightPanel->isVisible())
        FLinkDragManager->ShowLinkTargetIndicator(ACom, ATrigger, true, true);
}

TZorvLinkDragManager *TFrm_Main::LinkDragManager() const
{
    return FLinkDragManager.get();
}

void TFrm_Main::DoBeforeDeleteCom(TZorvComponent *ACom, bool Flag)
{
    TZorvPageWorker *w = PageWorker();
    // While the editor empties its page nothing is deleted from the project's links.
    if (!Flag || !w || !ACom || w->Status() == WsClearingPage)
        return;
    RemoveComInteractive(*w, ACom);
    if (FProjectManager)
        UpdateComLinkSources(FProjectManager.get(), w->CurrentPage(), ACom, false);
}

// ---- project events ---------------------------------------------------------------------

bool TFrm_Main::DoProjectBeforeSaveAs(const QString &AFilename)
{
    if (FProjectManager && AFilename.compare(FProjectManager->FileName(), Qt::CaseInsensitive) == 0)
        return true;
    if (IMultiInstanceService *ps = ProjectService(); ps && ps->IsProjectOpened(AFilename)) {
        TAlert::Ok(MessageTable[msgProjectIsOpenedError].arg(DisplayTitle(AFilename, false)));
        return false;
    }
    return true;
}

void TFrm_Main::DoProjectAfterSaveAs(const QString &AOldFilename)
{
    IMultiInstanceService *ps = ProjectService();
    if (ps && !AOldFilename.isEmpty())
        ps->SetCloseProject(AOldFilename);
    if (!FProjectManager)
        return;
    if (ps)
        ps->SetOpenProject(FProjectManager->FileName());
    GetAppOption()->OpenProjectFilename = FProjectManager->FileName();
    GetAppOption()->Save();
}

namespace {

/**
 * A press on a master's tile: once the pointer leaves the list with the button
 * held, the window's own drag takes the master to the page. Gone at the release.
 */
class TMasterDragWatch : public QObject
{
public:
    TMasterDragWatch(QListWidget *AList, std::function<void(QListWidgetItem *)> AStart)
        : QObject(AList), FList(AList), FItem(AList->currentItem()), FStart(std::move(AStart))
    {
        setObjectName(Name());
        AList->viewport()->installEventFilter(this);
    }
    static QString Name() { return QStringLiteral("zvMasterDragWatch"); }

protected:
    bool eventFilter(QObject *, QEvent *AEvent) override
    {
        if (AEvent->type() != QEvent::MouseMove)
            return false;
        auto *e = static_cast<QMouseEvent *>(AEvent);
        if (!(e->buttons() & Qt::LeftButton)) {
            deleteLater();
            return false;
        }
        if (FItem && !FList->viewport()->rect().contains(e->position().toPoint())) {
            QListWidgetItem *item = FItem;
            FItem = nullptr;
            FStart(item);
            deleteLater();
        }
        return false;
    }

private:
    QListWidget *FList;
    QListWidgetItem *FItem;
    std::function<void(QListWidgetItem *)> FStart;
};

} // namespace

void TFrm_Main::DoProjectMasterMouseEvent(QObject *ASender, TMasterMouseEvent AMouseEvent)
{
    auto *list = qobject_cast<QListWidget *>(ASender);
    if (!list)
        return;
    // The class has no meta-object of its own: it is found by its name.
    delete list->findChild<QObject *>(TMasterDragWatch::Name(), Qt::FindDirectChildrenOnly);
    if (AMouseEvent != evtMouseDown || !list->currentItem())
        return;
    new TMasterDragWatch(list, [this](QListWidgetItem *AItem) {
        auto *panel = FProjectManager ? dynamic_cast<TFrame_MasterDisplay *>(FProjectManager->Masters()) : nullptr;
        TZorvMasterPage *master = panel ? panel->MasterOf(AItem) : nullptr;
        if (!master || !PageWorker())
            return;
        SetLibItem(AItem, TLibItemKind::Master, master->ID());
        QImage thumb = master->HasThumb() ? master->Thumb() : AItem->icon().pixmap(96, 72).toImage();
        if (thumb.width() > 160)
            thumb = thumb.scaledToWidth(160, Qt::SmoothTransformation);
        SetDragThumbOffset(-QPointF(thumb.width() / 2.0, thumb.height() / 2.0));
        FMBeginDragDrop(QVariant::fromValue(static_cast<void *>(AItem)), thumb);
    });
}

void TFrm_Main::DoProjectCreateMasterEvent(TZorvMasterPage *AMasterPage)
{
    TZorvPageWorker *w = PageWorker();
    if (!AMasterPage || !w)
        return;
    // 24 pixels inside the visible corner of the page.
    const QPointF scroll = w->PosValue();
    const QMarginsF padding = w->ShellFramePadding();
    const double x = scroll.x() > 0 ? std::round(scroll.x() - padding.left()) + 24 : 24;
    const double y = scroll.y() > 0 ? std::round(scroll.y() - padding.top()) + 24 : 24;
    ImportMaster(AMasterPage->ID(), QPointF(x, y));
}

void TFrm_Main::ImportMaster(const QString &AMasterID, QPointF APoint)
{
    TZorvPageWorker *w = PageWorker();
    TZorvDocument *doc = FProjectManager ? FProjectManager->Document() : nullptr;
    if (!w || !doc || !w->ActiveGroup())
        return;
    if (CurrentProjectType == ptTeamProject && !(w->CurrentPage() && w->CurrentPage()->IsLockedEditor()))
        return;
    TZorvMasterPage *master = doc->FindMasterByID(AMasterID);
    if (!master || !master->MasterDocument())
        return;
    try {
        // The group turns the master's element into an instance of it.
        pugi::xml_document element;
        pugi::xml_node instance = element.append_copy(master->MasterDocument()->MasterCtrlData());
        // The group places what it imports by the element's own corner: the instance's is the point.
        XmlSetAttrInt(instance, "x", 0);
        XmlSetAttrInt(instance, "y", 0);
        const QString xml = QStringLiteral("<masteradd>") + XmlNodeStr(instance) + QStringLiteral("</masteradd>");
        w->ActiveGroup()->ImportCom(xml, nullptr, APoint);
    } catch (const std::exception &E) {
        WriteLog(QStringLiteral("TFrm_Main.ImportMaster: ") + QString::fromUtf8(E.what()));
    }
}

void TFrm_Main::DoProjectSaveEvent(TProjectSaveEvent ASaveEvent, TProjectSaveStorageType AStorageType)
{
    if (ASaveEvent == evtBeforeSave) {
        if (PageWorker())
            ZvWriteShownPageBeforeSave(FPageWorkContainer, AStorageType == sstCloseProject);
        UpdatePageStatusLine(true, true);
        return;
    }
    UpdatePageStatusLine(true, false);
    UpdateCaption();
    SymbolProjectSyncState();
    if (FProjectManager && !FProjectManager->CanSave())
        if (TZorvPageWorker *w = PageWorker(); w && w->UndoManager())
            w->UndoManager()->SetProjectSaveState();
}

void TFrm_Main::DoProjectBuildPageThumbEvent()
{
    TZorvPageWorker *w = PageWorker();
    TZorvPage *page = w ? w->CurrentPage() : nullptr;
    if (!page || !page->IsNeedMakeThumb())
        return;
    const TZorvPlatform platform = w->ProjectParams().ZorvPlatform;
    if (w->RootGroup() && w->RootGroup()->GetComCount() == 0 &&
        (platform == MtWeb || platform == MtBlank || platform == MtCustom)) {
        page->SetThumb(QImage());
        return;
    }
    // A thumbnail only looks: a page nobody edited is not written back (nor marked).
    SavePageIfEdited(*w, false);
    QImage thumb;
    try {
        thumb = w->CreatePageThumb();
    } catch (...) {
        thumb = QImage();
    }
    page->SetThumb(thumb);
}

void TFrm_Main::DoProjectModifiedChangeEvent()
{
    // A change made after a dialog closed (a confirmed delete) comes with no input to the
    // window, and a disabled Save would swallow the Ctrl+S typed next.
    RequestActionUpdate();
    if (FProjectManager && FProjectManager->CanSave())
        SymbolProjectSyncState();
    MainCommandServices().RefreshMobilePreview();
}

void TFrm_Main::SymbolProjectSyncState()
{
    // The badge shows local changes of a personal project (none for one never saved).
    ISyncManager *sync = PersonalSyncManager(*this);
    if (!sync || !FProjectManager || sync->IsRunning())
        return;
    sync->SymbolProjectSyncState(FProjectManager->CanSaveAs() ? QString() : FProjectManager->FileName());
}

void TFrm_Main::DoProjectCloseEvent()
{
    CloseProject(false);
}

void TFrm_Main::DoProjectReloadEvent()
{
    // The reloaded project comes with a tree of its own.
    AfterCreateProject();
    UpdateCaption();
}

void TFrm_Main::DoProjectClearCurrentPageEvent()
{
    if (TZorvPageWorker *w = PageWorker())
        w->Clear(false, true);
}

void TFrm_Main::DoProjectCreateImagePageEvent(TZorvPage *, const QString &AFilename)
{
    TZorvPageWorker *w = PageWorker();
    TZorvGroup *group = w ? w->ActiveGroup() : nullptr;
    if (!group)
        return;
    // Building the page is no step of its own to undo.
    TUndoManager *undo = w->UndoManager();
    if (undo)
        undo->SetEnable(false);
    auto enable = qScopeGuard([undo] {
        if (undo)
            undo->SetEnable(true);
    });
    auto *image = qobject_cast<TZorvImage *>(group->CreateNewCom(QStringLiteral("Image"), QPointF(0, 0), false, QString()));
    if (!image)
        return;
    image->SetURL(AFilename);
    // Switched on and off: the picture's natural size, then free to be sized.
    image->SetIsAutoSize(true);
    image->SetIsAutoSize(false);
    image->SetWidth(group->Width());
    if (image->Height() > w->ProjectParams().DefaultPageSize().height())
        w->SetContentSize(QSizeF(group->Width(), image->Height()), false);
    image->SetPoisition(0, 0);
}

void TFrm_Main::DoProjectPageEvent(TZorvAbstractNode *ANode, TZorvPageEvent APageEvent)
{
    TZorvPageWorker *w = PageWorker();
    auto *page = dynamic_cast<TZorvAbstractPage *>(ANode);
    TZorvDocument *doc = FProjectManager ? FProjectManager->Document() : nullptr;
    if (APageEvent != evtRemovePage || !page || !doc || !w || !w->UndoManager())
        return;
    // The document has just taken the links to the removed page off the pages that
    // held them, outside their histories: an undo on one of them back to its last
    // save must leave it marked, or the next save keeps the link on file.
    for (const TZorvComLinkSource *source : page->LinkSources().ComLinkSources())
        if (const TZorvAbstractNode *holder = doc->FindNodeByID(source->SourcePageID()); holder && holder->IsModified())
            w->UndoManager()->LoseSavePoint(holder->ID());
}

void TFrm_Main::DoProjectPageChangeEvent(TZorvPage *APage, TPageChangeMode AMode)
{
    TZorvPageWorker *w = PageWorker();
    if (!APage || !w)
        return;
    // A reload brings a new document: the editor works on the one the page is in.
    if (FProjectManager && FProjectManager->Document())
        w->SetDocument(FProjectManager->Document());
    const bool isOpen = w->CurrentPage() == APage;
    // A page about to be left loses its selection with its components: announced now, the
    // panels would show the leaving page's properties and the canvas repaint it just before
    // both follow the page shown next.
    const bool leaving = !isOpen && !w->GetIsPreview() && AMode != PmOnlySave && AMode != PmRemove &&
        AMode != PmRename && AMode != PmReload;
    if (w->RootGroup() && !leaving)
        w->RootGroup()->SelNone(true);
    switch (AMode) {
    case PmOnlySave:
        if (isOpen)
            ZvWriteShownPageBeforeSave(FPageWorkContainer, false);
        break;
    case PmRemove:
        if (isOpen)
            w->SavePageComsData(false);
        ClearLinksToPage(w, APage->ID());
        w->viewport()->update();
        if (isOpen)
            w->Clear(false, true);
        break;
    case PmRename:
        UpdatePageStatusLine(true, false);
        break;
    case PmReload:
        if (!w->GetIsPreview())
            w->Reload();
        break;
    default:
        if (isOpen || w->GetIsPreview())
            break;
        ShowPage(APage);
        if (w->SelectFrame())
            w->SelectFrame()->setFocus();
        break;
    }
}

// ---- the program's window -----------------------------------------------------------------

int RunZorvMainWindow()
{
    TFrm_Main window;
    window.showMaximized();
    return QApplication::exec();
}
