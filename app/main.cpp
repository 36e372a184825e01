#include <shell/FormMain.h>
#include <shell/UCloudMainAccount.h>
#include <shell/UShellCloudSync.h>
#include <shell/UShellPreview.h>
#include <shell/UShellTeamProjects.h>
#include <shell/UMainStartHooks.h>
#include <shell/UStartApplication.h>
#include <shell/UZorvErrorFeedBack.h>

#include <document/UZorvDocument.h>
#include <document/UZorvProjectManager.h>
#include <editor/UZorvPageWorker.h>

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <optional>

namespace {

// Two start options for the start-up benchmark, not offered to users:
// "--zv-first-paint FILE" ends the program once the page of FILE is painted,
// "--zv-headless-open FILE" opens FILE without any window and ends.
const char *const FirstPaintOption = "--zv-first-paint";
const char *const HeadlessOpenOption = "--zv-headless-open";
// Two more for the accounts' benchmark: "--zv-first-paint-signed-in FILE" starts with the
// program's start services, cloud sync and accounts (the data folder's stored account),
// "--zv-first-paint-stand-in FILE" the same with the stand-in account; both end as
// "--zv-first-paint" does.
const char *const SignedInFirstPaintOption = "--zv-first-paint-signed-in";
const char *const StandInFirstPaintOption = "--zv-first-paint-stand-in";
// "--preview FILE" opens FILE and plays its page at once.
const char *const PreviewOption = "--preview";

/** Ends the event loop at the first paint of the page editor's view. */
class TFirstPaintWatch : public QObject
{
public:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override
    {
        if (AEvent->type() == QEvent::Paint && !FDone) {
            auto *w = qobject_cast<QWidget *>(AWatched);
            auto *worker = w ? qobject_cast<TZorvPageWorker *>(w->parentWidget()) : nullptr;
            if (worker && worker->CurrentPage()) {
                FDone = true;
                QTimer::singleShot(0, [] { QApplication::exit(0); });
            }
        }
        return false;
    }

private:
    bool FDone = false;
};

int RunUntilFirstPaint(const QString &AFile)
{
    TFirstPaintWatch watch;
    qApp->installEventFilter(&watch);
    TFrm_Main window;
    window.SetCommandLineProject(AFile);
    window.showMaximized();
    const int rc = QApplication::exec();
    qApp->removeEventFilter(&watch);
    return rc;
}

int OpenHeadless(const QString &AFile)
{
    TProjectManager manager;
    return manager.OpenProject(nullptr, nullptr, AFile, false) && manager.Document() ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QString benchFile;
    QString previewFile;
    bool headless = false;
    bool withServices = false;
    bool signedIn = false;
    if (argc == 3 && std::strcmp(argv[1], PreviewOption) == 0) {
        previewFile = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
        argc = 1; // the window opens it itself, into the preview
    }
    if (argc == 3 && (std::strcmp(argv[1], FirstPaintOption) == 0 || std::strcmp(argv[1], HeadlessOpenOption) == 0)) {
        headless = std::strcmp(argv[1], HeadlessOpenOption) == 0;
        benchFile = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
        argc = 1; // the project is not the command line's project
    }
    if (argc == 3 && (std::strcmp(argv[1], SignedInFirstPaintOption) == 0
                      || std::strcmp(argv[1], StandInFirstPaintOption) == 0)) {
        withServices = true;
        signedIn = std::strcmp(argv[1], SignedInFirstPaintOption) == 0;
        benchFile = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
        argc = 1;
    }
    TZorvApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Zorvane"));
    QCoreApplication::setApplicationVersion(QStringLiteral("3.1.2"));
    if (withServices) {
        TProgramStartServicesScope startServices;
        return StartApplication([benchFile, signedIn] {
            std::optional<TCloudAccountScope> accounts;
            if (signedIn)
                accounts.emplace();
            TCloudSyncScope cloudSync;
            return RunUntilFirstPaint(benchFile);
        });
    }
    if (!benchFile.isEmpty()) {
        if (headless)
            return StartApplication([benchFile] { return OpenHeadless(benchFile); });
        return StartApplication([benchFile] { return RunUntilFirstPaint(benchFile); });
    }
    // Sign-in, the library upgrade and the backup check of the window's first show.
    TProgramStartServicesScope startServices;
    return StartApplication([previewFile] {
        // The accounts come up once the address tables and the instances are set, before the window.
        TCloudAccountScope accounts;
        // Personal projects sync with the cloud of the signed-in account.
        TCloudSyncScope cloudSync;
        // Team projects show their members and revisions from the team service.
        TTeamProjectScope teamProjects;
        return RunZorvMainWindowWithPreview(previewFile);
    });
}
