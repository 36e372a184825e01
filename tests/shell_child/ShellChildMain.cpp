// A program that starts like the real one (StartApplication with all its steps),
// with a stand-in main window that reports what happens on its standard output,
// for the start-up tests that need processes of their own:
//   "window"            the main window was shown
//   "restore PATH"      another instance asked this one to come forward
//   "minimised N"       whether the window is still minimised after that
//   "alert TEXT"        a message box would have been shown
//   "viewer ..."        the viewer state when the window is shown
//   "lock-taken N"      whether the application lock was taken (at the end)
//   "exit N"            the code StartApplication returned
// Environment: ZV_CHILD_OPEN=PATH marks PATH open in this instance;
// ZV_CHILD_NO_LANGUAGE=1 offers no language at all; ZV_CHILD_VIEWER=DIR makes
// the program carry a viewer package whose project and folders lie in DIR;
// ZV_CHILD_STOP=FILE ends the window once FILE exists (else after 100 ms);
// ZV_CHILD_MAIN=1 makes the program's main window instead of the stand-in
// ("report MODULE" when it reports a failure), ZV_CHILD_NO_CATALOGUE=1 gives
// it no component catalogue. ZV_CHILD_EDIT=PATH (with ZV_CHILD_MAIN) opens the
// project PATH ("new": a new web project, never saved), adds a page with the
// project panel's button and a button from the catalogue onto it, saves nothing,
// lets the timed backup run ("backed-up FILE" once it is written) and then
// waits, for the test to kill it. ZV_CHILD_NO_TIMED=1 leaves the timer at its
// minutes (no timed backup comes); ZV_CHILD_UNCHANGED=1 opens the project and
// changes nothing. "edited" is printed once the window waits.
// ZV_CHILD_PREVIEW=PATH (with ZV_CHILD_MAIN) opens the
// project PATH ("painted" once its page is painted), plays it as F5 does ("previewed" once
// the preview's page is painted, "preview-failed" when it cannot be shown), ends the preview
// ("ended"), closes the window and says "peak-kb N", the most memory the process held;
// "dialog NAME" names each modal window shown meanwhile, which is closed.
// ZV_CHILD_MEMORY_LIMIT_MB=N bounds the process's address space to N MB.
#include <shell/FormMain.h>
#include <shell/FrameProjectPanel.h>
#include <shell/UShellPreview.h>
#include <shell/UStartApplication.h>
#include <shell/UZorvErrorFeedBack.h>

#include <components/ULibItems.h>
#include <controls/VaskListBox.h>
#include <controls/VaskControls.h>
#include <controls/ZvControlsRegistration.h>
#include <document/UZorvBackup.h>
#include <document/UZorvProjectManager.h>
#include <document/UZorvTypes.h>
#include <editor/UZorvPageWorker.h>
#include <foundation/UMultiInstanceService.h>
#include <foundation/UZorvAlert.h>
#include <foundation/UZorvDataDirs.h>
#include <foundation/UZorvLanguage.h>
#include <foundation_ui/ZvFoundationUiRegistration.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <sys/resource.h>

#include <cstdio>

namespace {

void Say(const QString &ALine)
{
    std::printf("%s\n", qPrintable(ALine));
    std::fflush(stdout);
}

class TPrintedAlerts : public IAlertDisplay
{
public:
    TAlertResult Ok(const QString &AText, const QString &, int, int) override { return Record(AText, arOk); }
    TAlertResult OkCanel(const QString &AText, const QString &) override { return Record(AText, arCancel); }
    TAlertResult YesNo(const QString &AText, const QString &, int, int) override { return Record(AText, arNo); }
    TAlertResult YesNoCanel(const QString &AText, const QString &) override { return Record(AText, arCancel); }
    void ShowLanguageStringError(const QString &, const QString &, const QString &AText) override { Record(AText, arOk); }

private:
    static TAlertResult Record(const QString &AText, TAlertResult AResult)
    {
        Say(QStringLiteral("alert ") + AText);
        return AResult;
    }
};

/** Offers no language at all. */
class TNoLanguages : public TLanguageFactory
{
public:
    class TEmptyList : public ILanguageListLoader
    {
    public:
        QList<TZorvLanguageID> GetApplyLanguages() override { return {}; }
        void SaveLanguageTypes(const QList<TZorvLanguageID> &) override {}
        bool CheckLanguageExist(const QString &) const override { return false; }
        TZorvLanguageID GetLanguageID(const QString &) const override { return {}; }
    };
    std::unique_ptr<ILanguageListLoader> CreateListLoader(ILanguageDefaultLocale *) override
    {
        return std::make_unique<TEmptyList>();
    }
};

/** A viewer package laid out in a folder. */
class TFolderPackage : public IExportAppResource
{
public:
    explicit TFolderPackage(const QString &ADir) : FDir(ADir) {}
    QString PackSource(TProjectManager *, const TExportAppParams &) override { return {}; }
    bool GetIsPreview() override { return true; }
    void ResotreSource(TAppRestoreParams &AParams) override
    {
        AParams.PreviewDir = FDir + QStringLiteral("/preview");
        AParams.ProjectPath = FDir + QStringLiteral("/project.zv");
        AParams.IconLibPath = FDir + QStringLiteral("/icons");
    }

private:
    QString FDir;
};

int RunWindow()
{
    QWidget window;
    window.resize(200, 100);
    window.show();
    Say(QStringLiteral("window"));
    Say(QStringLiteral("viewer %1 temp %2 icons %3 instances %4")
            .arg(IsPreviewApp ? 1 : 0)
            .arg(GetAppTempDir(), GetIconsDir())
            .arg(MultiInstanceManager() && MultiInstanceManager()->Enable() ? 1 : 0));
    if (TMultiInstanceManager *m = MultiInstanceManager()) {
        const QString open = qEnvironmentVariable("ZV_CHILD_OPEN");
        if (!open.isEmpty())
            m->SetOpenProject(open);
        // The owner of the project waits minimised: the request must bring it back.
        if (!open.isEmpty())
            window.showMinimized();
        auto restore = m->OnRestoreRequest;
        m->OnRestoreRequest = [restore, &window](const QString &APath) {
            Say(QStringLiteral("restore ") + APath);
            if (restore)
                restore(APath);
            Say(QStringLiteral("minimised %1").arg(window.isMinimized() ? 1 : 0));
        };
    }
    Say(QStringLiteral("ready"));
    const QString stop = qEnvironmentVariable("ZV_CHILD_STOP");
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (stop.isEmpty() || QFileInfo::exists(stop))
            QCoreApplication::quit();
    });
    poll.start(stop.isEmpty() ? 100 : 20);
    return QApplication::exec();
}

/** The edits of ZV_CHILD_EDIT through the window's own controls; false when one failed. */
bool EditThenBackUp(TFrm_Main &AWindow, const QString &AProject)
{
    if (AProject == QLatin1String("new")) {
        TZorvProjectParams params(MtWeb, QSizeF(1200, 800));
        params.SetDefaultPageSize(QSize(1200, 800));
        AWindow.DoCreateNewProject(params, true, ptPersonalProject);
    } else {
        AWindow.OpenProjectFromFile(AProject, true);
    }
    TProjectManager *project = AWindow.ProjectManager();
    if (!project || !project->BackupManager() || !AWindow.ProjectPanel())
        return false;
    if (qEnvironmentVariable("ZV_CHILD_UNCHANGED") == QLatin1String("1")) {
        Say(QStringLiteral("edited"));
        return true;
    }
    QTest::mouseClick(AWindow.ProjectPanel()->Btn_NewPage, Qt::LeftButton);
    QCoreApplication::processEvents();
    if (AWindow.CatalogueLists().isEmpty())
        return false;
    TVaskListBox *basic = AWindow.CatalogueLists().first();
    for (int i = 0; i < basic->count(); ++i)
        if (basic->item(i)->data(LibItemValueRole).toString() == QLatin1String("Button")) {
            basic->scrollToItem(basic->item(i));
            const QPoint at = basic->visualItemRect(basic->item(i)).center();
            QTest::mouseClick(basic->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(basic->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseRelease(basic->viewport(), Qt::LeftButton, {}, at);
            QCoreApplication::processEvents();
            break;
        }
    project->BackupManager()->SetBackupDoneCallback([](TBackupEntry *AEntry) {
        if (AEntry)
            Say(QStringLiteral("backed-up ") + AEntry->BackupFilename());
    });
    if (qEnvironmentVariable("ZV_CHILD_NO_TIMED") != QLatin1String("1"))
        project->BackupManager()->SetBackupIntervalMs(50);
    Say(QStringLiteral("edited"));
    return true;
}

/** Counts the paints of the page editor's view while it shows a page. */
class TPagePaints : public QObject
{
public:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override
    {
        if (AEvent->type() == QEvent::Paint) {
            auto *w = qobject_cast<QWidget *>(AWatched);
            auto *worker = w ? qobject_cast<TZorvPageWorker *>(w->parentWidget()) : nullptr;
            if (worker && worker->CurrentPage())
                ++(worker->GetIsPreview() ? PreviewPaints : EditorPaints);
        }
        return false;
    }
    int EditorPaints = 0;
    int PreviewPaints = 0;
};

/** ZV_CHILD_PREVIEW: the project painted, played and closed. */
int PaintPreviewClose(TFrm_Main &AWindow, const QString &AProject)
{
    constexpr int kCeiling = 120000;
    int dialogs = 0;
    QTimer modal;
    QObject::connect(&modal, &QTimer::timeout, [&dialogs] {
        if (QWidget *m = QApplication::activeModalWidget()) {
            Say(QStringLiteral("dialog ") + m->objectName());
            ++dialogs;
            if (auto *d = qobject_cast<QDialog *>(m))
                d->reject();
            else
                m->close();
        }
    });
    modal.start(20);
    TPagePaints paints;
    qApp->installEventFilter(&paints);
    AWindow.OpenProjectFromFile(AProject, true);
    if (QTest::qWaitFor([&] { return paints.EditorPaints > 0; }, kCeiling)) {
        Say(QStringLiteral("painted"));
        // The page is built as the preview starts: a page it cannot show is said at once.
        const int before = dialogs;
        ExecuteMainWindowPreview(AWindow);
        if (dialogs > before) {
            Say(QStringLiteral("preview-failed"));
        } else {
            paints.PreviewPaints = 0;
            if (QTest::qWaitFor([&] { return paints.PreviewPaints > 0; }, kCeiling))
                Say(QStringLiteral("previewed"));
        }
        StopMainWindowPreview(AWindow);
        if (QTest::qWaitFor([&] { return !MainWindowPreview(AWindow); }, kCeiling))
            Say(QStringLiteral("ended"));
    }
    qApp->removeEventFilter(&paints);
    AWindow.close();
    QCoreApplication::processEvents();
    return 0;
}

void SayPeakMemory()
{
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) == 0)
        Say(QStringLiteral("peak-kb %1").arg(usage.ru_maxrss));
}

} // namespace

int main(int argc, char **argv)
{
    TZorvApplication app(argc, argv);
    // The boxes are printed instead of shown: the lower registrations run first
    // (they are done once), then the printing display replaces theirs.
    ZvRegisterFoundationUi();
    ZvRegisterControls();
    static TPrintedAlerts alerts;
    TAlert::SetDisplay(&alerts);
    if (qEnvironmentVariable("ZV_CHILD_NO_LANGUAGE") == QLatin1String("1"))
        SetLanguageManager(std::make_unique<TLanguageManager>(std::make_unique<TNoLanguages>()));
    const QString viewer = qEnvironmentVariable("ZV_CHILD_VIEWER");
    if (!viewer.isEmpty())
        SetExportAppResource(std::make_shared<TFolderPackage>(viewer));
    if (qEnvironmentVariable("ZV_CHILD_NO_CATALOGUE") == QLatin1String("1"))
        TFrm_Main::SetCatalogueLoader([] { return false; });
    TFrm_Main::SetReportHook([](const QString &AModule) { Say(QStringLiteral("report ") + AModule); });
    // A bound on the address space (ZV_CHILD_MEMORY_LIMIT_MB): a run that would take all
    // the machine's memory fails instead.
    if (const int mb = qEnvironmentVariableIntValue("ZV_CHILD_MEMORY_LIMIT_MB"); mb > 0) {
        const rlimit limit{rlim_t(mb) << 20, rlim_t(mb) << 20};
        setrlimit(RLIMIT_AS, &limit);
    }
    const bool mainWindow = qEnvironmentVariable("ZV_CHILD_MAIN") == QLatin1String("1");
    // The window loads the icon libraries the build made (a viewer package names its own).
    if (mainWindow)
        SetIconLibBaseDir(QStringLiteral(ZV_BINARY_DIR "/app/libs"));
    const int code = StartApplication(mainWindow ? TMainWindowRunner([] {
        TFrm_Main window;
        window.show();
        Say(QStringLiteral("window"));
        const QString played = qEnvironmentVariable("ZV_CHILD_PREVIEW");
        if (!played.isEmpty())
            return PaintPreviewClose(window, played);
        const QString edit = qEnvironmentVariable("ZV_CHILD_EDIT");
        if (!edit.isEmpty()) {
            if (!EditThenBackUp(window, edit))
                Say(QStringLiteral("edit failed"));
            return QApplication::exec();
        }
        QTimer::singleShot(100, &window, [&window] { window.close(); });
        return QApplication::exec();
    })
                                                 : TMainWindowRunner(RunWindow));
    Say(QStringLiteral("lock-taken %1").arg(ApplicationLockTaken() ? 1 : 0));
    if (!qEnvironmentVariable("ZV_CHILD_PREVIEW").isEmpty())
        SayPeakMemory();
    Say(QStringLiteral("exit %1").arg(code));
    return code;
}
