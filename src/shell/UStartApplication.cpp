#include "UStartApplication.h"

#include "UHistoryProjectManager.h"
#include "UZorvErrorFeedBack.h"
#include "ZvShellRegistration.h"

#include <components/UZorvComFactory.h>
#include <components/UZorvImageCache.h>
#include <components/ZvComponentsRegistration.h>
#include <controls/UAppCustomCursor.h>
#include <controls/ZvControlsRegistration.h>
#include <document/UComDefaultData.h>
#include <document/UZorvComModels.h>
#include <document/UZorvDocumentTreeTypes.h>
#include <document/UZorvPages.h>
#include <document/UZorvPagesDesktop.h>
#include <document/UZorvTypes.h>
#include <document/ZvDocumentRegistration.h>
#include <document_ui/ZvDocumentUiRegistration.h>
#include <editor/ZvEditorRegistration.h>
#include <interactions/ZvInteractionsRegistration.h>
#include <kinds/ZvKindsRegistration.h>
#include <panels/ZvPanelsRegistration.h>
#include <preview/ZvPreviewRegistration.h>
#include <foundation/HalvikHttpUtils.h>
#include <foundation/HalvikLogger.h>
#include <foundation/HalvikSystemUtils.h>
#include <export/UFunctionModules.h>
#include <export/snapshots/UZorvCache.h>
#include <export/ZvExportRegistration.h>
#include <foundation/UAppRuntimeOptions.h>
#include <foundation/UAppStatus.h>
#include <foundation/UMultiInstanceService.h>

#include <QMainWindow>
#include "UProgramCommandServices.h"
#include <foundation/UZorvDataDirs.h>
#include <foundation/UZorvLanguage.h>
#include <foundation/UZorvLoggers.h>
#include <foundation/UZorvStrArrays.h>
#include <foundation/ZvEndSignals.h>
#include <foundation/ZvFoundationRegistration.h>
#include <foundation_ui/MvpFramework.h>
#include <foundation_ui/UZorvHints.h>
#include <foundation_ui/ZvFoundationUiRegistration.h>
#include <platform/ZvPlatformRegistration.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

TEndRequestProc &EndRequestProcSlot()
{
    static TEndRequestProc proc;
    return proc;
}

std::shared_ptr<IExportAppResource> &ResourceSlot()
{
    static std::shared_ptr<IExportAppResource> resource;
    return resource;
}

TAppRestoreParams &RestoreParams()
{
    static TAppRestoreParams params;
    return params;
}

int &LockHandle()
{
    static int fd = -1;
    return fd;
}

bool &LockTaken()
{
    static bool taken = false;
    return taken;
}

std::unique_ptr<TMultiInstanceManager> &InstanceManager()
{
    static std::unique_ptr<TMultiInstanceManager> manager;
    return manager;
}

const char *const ApplicationLockName = "Halvik_Zorvane_21EA5DA6-603F-41F0-8558-063050B36184.lock";

/** The process-wide objects, lowest layer first; each layer's registration
 *  function stands where its first object does. */
void InitializeUnits()
{
    ZvRegisterPlatform();
    // 1: numbers are written and read in the invariant form everywhere; nothing to set.
    // 2: the log (an oversized one goes); 8: the address tables follow the language;
    //    the option types and the foundation's enumeration texts.
    ZvRegisterFoundation();
    // 3: the request settings.
    HttpRequestSetting();
    // 4: a new project is a personal one.
    CurrentProjectType = ptPersonalProject;
    // 5: the holder of released presenters.
    Purgatory();
    // 6: the language manager.
    LanguageManager();
    // 7: hover hints (and the framework's own boxes).
    ZvRegisterFoundationUi();
    GetHintManager();
    // 9: the service registry is a static table; 10: error reports go nowhere until
    //    the main window gives them an address.
    TZorvLogger::SetURL(QString());
    // 11: the state shared by the running instances.
    if (!MultiInstanceManager()) {
        InstanceManager() = std::make_unique<TMultiInstanceManager>();
        SetMultiInstanceManager(InstanceManager().get());
    }
    // 12: the component catalogue (loaded with the main window).
    ComModelManager();
    // 13 to 19: the serializer, the zip methods, the property maps, the document
    //    strategy, default data, special properties, sample texts; the document's
    //    enumeration texts.
    ZvRegisterDocument();
    ZvRegisterDocumentUi();
    // 20: the recent projects.
    HistoryProjectManager();
    // 21: the own controls and their boxes.
    ZvRegisterControls();
    // 22: the run-time options start empty.
    TAppRuntimeOptions::SetValues({});
    // 23: the enumeration texts, from now on rebuilt with every language.
    InstallEnumTexts();
    // 24: the accounts and the personal cloud sync come up with the window (TCloudAccountScope, TCloudSyncScope).
    // 25, 26: the image cache and the component factory.
    ImageCache();
    GlobalFactory();
    ZvRegisterComponents();
    ZvRegisterEditor();
    ZvRegisterInteractions();
    ZvRegisterKinds();
    ZvRegisterPanels();
    ZvRegisterPreview();
    // 27: the page snapshot cache (its size check starts on its own thread).
    ZorvCacheManager();
    // 28: the export functions, their entry points and the window's commands that reach them.
    ZvRegisterExport();
    FunctionModules();
    RegisterProgramCommands();
    // 29: not a viewer until a package says so.
    IsPreviewApp = false;
    // 30: the error feedback (stack addresses are kept by every exception the program raises).
    ZvRegisterShell();
}

/** In reverse order of InitializeUnits: what it created goes. */
void FinalizeUnits()
{
    ReleaseErrorFeedBackManager();
    UnregisterProgramCommands();
    ReleaseFunctionModules();
    ReleaseZorvCacheManager();
    if (LockHandle() >= 0) {
        ::flock(LockHandle(), LOCK_UN);
        ::close(LockHandle());
        LockHandle() = -1;
    }
    TCustomCursor::Release();
    ReleaseEnumStrManager();
    SetPlatformTextProc(nullptr);
    TAppRuntimeOptions::SetValues({});
    ReleaseHistoryProjectManager();
    if (InstanceManager()) {
        SetMultiInstanceManager(nullptr);
        InstanceManager().reset();
    }
    ReleaseZorvAppStatusManager();
}

void TakeApplicationLock()
{
    // Shared: every instance holds it, none waits; it only says that one runs.
    const QString file = ApplicationLockFile();
    QDir().mkpath(QFileInfo(file).absolutePath());
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
        ::close(fd);
        return;
    }
    LockHandle() = fd;
    LockTaken() = true;
}

} // namespace

void SetExportAppResource(std::shared_ptr<IExportAppResource> AResource)
{
    ResourceSlot() = std::move(AResource);
}

IExportAppResource &ExportAppResource()
{
    if (!ResourceSlot())
        ResourceSlot() = TZorvExportAppResource().DefaultShared();
    return *ResourceSlot();
}

const TAppRestoreParams &AppRestoreParams()
{
    return RestoreParams();
}

QString ApplicationLockFile()
{
    return QDir(TMultiInstanceManager::DefaultStateDir()).filePath(QString::fromLatin1(ApplicationLockName));
}

bool ApplicationLockTaken()
{
    return LockTaken();
}

void RestoreViewerSession()
{
    IExportAppResource &resource = ExportAppResource();
    if (!resource.GetIsPreview()) {
        IsPreviewApp = false;
        return;
    }
    TAppRestoreParams params;
    resource.ResotreSource(params);
    if (params.ProjectPath.isEmpty() || !QFileInfo(params.ProjectPath).isFile()) {
        // A package whose project did not come out: an ordinary start.
        IsPreviewApp = false;
        return;
    }
    RestoreParams() = params;
    SetTempBaseDir(params.PreviewDir);
    SetIconLibBaseDir(params.IconLibPath);
    if (TMultiInstanceManager *m = MultiInstanceManager())
        m->SetEnable(false);
    IsPreviewApp = true;
}

bool HandOverToRunningInstance(const QStringList &AArguments)
{
    const QString path = AArguments.value(1);
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return false;
    TMultiInstanceManager *m = MultiInstanceManager();
    if (!m || !m->Enable() || !m->IsProjectOpened(path))
        return false;
    // Only an answer from the other instance ends this start without a word; otherwise it
    // starts as usual and its own opening of the project says what stands in the way.
    if (m->OpenProjectByExternalInstance(path))
        return true;
    WriteLog(QStringLiteral("The instance holding %1 did not answer; this one starts.").arg(path));
    return false;
}

void BringWindowForward(QWidget *AWindow)
{
    if (!AWindow)
        return;
    // Out of the task bar as it was left: a maximised or full-screen window stays so.
    if (AWindow->isMinimized())
        AWindow->setWindowState((AWindow->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    if (!AWindow->isVisible())
        AWindow->show();
    AWindow->raise();
    AWindow->activateWindow();
}

int RunMainWindow(const TMainWindowRunner &ARunMainWindow)
{
    TakeApplicationLock();
    if (TMultiInstanceManager *m = MultiInstanceManager()) {
        m->SetHasMainWindow(true);
        // Another instance was asked to open a project this one has open: come forward.
        m->OnRestoreRequest = [](const QString &) {
            // The main window; without one (a stand-in) the first visible top-level window.
            QWidget *main = nullptr;
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (!w->isWindow() || w->parentWidget() || !w->isVisible())
                    continue;
                if (qobject_cast<QMainWindow *>(w)) {
                    main = w;
                    break;
                }
                if (!main)
                    main = w;
            }
            BringWindowForward(main);
        };
    }
    // A logout, a shutdown or a closed terminal ends the program through its event loop,
    // where the window first keeps what is unsaved (SetEndRequestProc).
    TZvEndSignalWatch endSignals([](int ASignal) {
        WriteLog(QStringLiteral("The system asked the program to end (signal %1).").arg(ASignal));
        if (const TEndRequestProc &proc = EndRequestProcSlot())
            proc(ASignal);
        else
            QCoreApplication::quit();
    });
    return ARunMainWindow ? ARunMainWindow() : 0;
}

TEndRequestProc SetEndRequestProc(TEndRequestProc AProc)
{
    TEndRequestProc old = std::move(EndRequestProcSlot());
    EndRequestProcSlot() = std::move(AProc);
    return old;
}

int StartApplication(const TMainWindowRunner &ARunMainWindow)
{
    int code = 0;
    InitializeUnits();
    try {
        RegisterDesktopClasses();
        if (!LanguageManager().LoadDefaultLanguage()) {
            // The language manager has told the user; a start without texts is a failed start.
            WriteLog(QStringLiteral("Start-up ends: the language table cannot be loaded."));
            code = 1;
        } else {
            InstallExceptionHandler();
            RestoreViewerSession();
            if (!HandOverToRunningInstance(QCoreApplication::arguments()))
                code = RunMainWindow(ARunMainWindow);
        }
    } catch (const std::exception &e) {
        WriteLog(QStringLiteral("Start-up failed: %1").arg(ExceptionMessage(e)));
        code = 1;
    }
    FinalizeUnits();
    return code;
}
