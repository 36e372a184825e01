// The window's side of a start after a killed or crashed instance: the projects it left
// open, saved or never saved, are offered back from their newest backups.
#include "FormMain.h"
#include "FormProjectHistory.h"
#include "UBackupUtils.h"
#include "UHistoryProjectManager.h"
#include "UOpenProjectRecord.h"
#include "UStartApplication.h"

#include <document/UZorvBackup.h>
#include <document/UZorvProjectManager.h>
#include <foundation/HalvikLogger.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvAlert.h>
#include <foundation/UZorvDataDirs.h>
#include <foundation/UZorvaneOptions.h>

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QPointer>
#include <QDialog>
#include <QTimer>

#include <functional>
#if QT_CONFIG(sessionmanager)
#include <QSessionManager>
#endif

namespace {

/** The newest readable backup of the file the project was open as (a project never saved:
 *  of the project as it was without a file), or none. Another file of the same project, a
 *  Save As copy, has backups of its own that are never offered for this one. */
std::unique_ptr<TBackupEntry> NewestBackupOf(const TBackupManager &AFinder, const TOpenProjectRecord::TEntry &AProject)
{
    const QString prefix = QLatin1Char('{') + AProject.ID + QStringLiteral("}-");
    TBackupProjectInfo file;
    file.ID = AProject.ID;
    file.FileName = AProject.FileName;
    file.ProjectType = AProject.ProjectType;
    std::unique_ptr<TBackupEntry> newest;
    const QDir folder(GetBackupDir());
    for (const QFileInfo &backup : folder.entryInfoList({QStringLiteral("*") + QLatin1String(BackupFileExt)}, QDir::Files)) {
        if (!backup.fileName().startsWith(prefix))
            continue;
        std::unique_ptr<TBackupEntry> entry;
        try {
            entry = AFinder.ReadBackupFile(backup.filePath());
        } catch (const std::exception &) {
            continue; // a damaged one offers nothing
        }
        if (!entry || !BackupBelongsToFile(*entry, file))
            continue;
        // Made before the project's first save: older than its file, nothing to offer.
        if (!AProject.FileName.isEmpty() && entry->ProjectPath().isEmpty())
            continue;
        // Times of whole seconds: two of the same second are told apart by their files.
        if (!newest || entry->BackupTime() > newest->BackupTime() ||
            (entry->BackupTime() == newest->BackupTime() &&
             backup.lastModified() > QFileInfo(newest->BackupFilename()).lastModified()))
            newest = std::move(entry);
    }
    return newest;
}

/** Where a recovered project goes: its own file, or for one never saved where the user
 *  says (the suggestion: its title in the Documents folder, or the team folder's name). */
class TRecoveryTarget : public IBackupRestoreTarget
{
public:
    TRecoveryTarget(QWidget *AParent, const QString &AFileName, const QString &AName)
        : FParent(AParent), FFileName(AFileName), FName(AName) {}
    QString PickRestorePath(const TBackupEntry &, const QString &ASuggestedPath) override
    {
        if (!FFileName.isEmpty())
            return FFileName;
        const QString suggested = !ASuggestedPath.isEmpty()
                                      ? ASuggestedPath
                                      : QDir(GetDocumentsDir()).filePath(FName + QStringLiteral(".zv"));
        const QString chosen = ShellFileDialogs().AskSaveProjectFileName(FParent, suggested);
        return chosen.isEmpty() ? QString() : TBackupUtils::RestoreFileName(chosen);
    }

private:
    QWidget *FParent;
    QString FFileName, FName;
};

} // namespace

bool TFrm_Main::OfferAbandonedProjects()
{
    if (IsPreviewApp)
        return false;
    const QList<TOpenProjectRecord::TEntry> left = TOpenProjectRecord::TakeAbandoned();
    if (left.isEmpty())
        return false;
    // The file an instance had open is told of here, project by project.
    GetAppOption()->OpenProjectFilename.clear();
    GetAppOption()->Save();
    TBackupManager finder;
    bool opened = false;
    for (const TOpenProjectRecord::TEntry &project : left) {
        std::unique_ptr<TBackupEntry> newest = NewestBackupOf(finder, project);
        if (!newest)
            continue;
        const QFileInfo file(project.FileName);
        const bool saved = !project.FileName.isEmpty() && file.isFile();
        // A file saved after its newest backup was written holds all that backup does.
        if (saved && QFileInfo(newest->BackupFilename()).lastModified() < file.lastModified())
            continue;
        const QString made = TFrmProjectHistory::FormatTime(newest->BackupTime());
        TAlert::YesNo(saved ? FormatMsg(msgMainProjectRecoverFromBackup, {file.fileName(), made})
                            : FormatMsg(msgMainNewProjectRecoverFromBackup, {project.Name, made}),
                      MessageTable[msgPrompt]);
        if (TAlert::LastResult() != arYes && TAlert::LastResult() != arOk)
            continue;
        TRecoveryTarget target(this, project.FileName, project.Name);
        finder.SetRestoreTarget(&target);
        // The restore keeps the file it replaces among that file's backups.
        finder.RestoreProjectByGlobal(newest.get(), [this, &opened](const QString &APath) {
            if (HasHistoryProjectManager())
                HistoryProjectManager()->AddProject(APath);
            if (!opened) {
                opened = true;
                OpenProjectFromFile(APath, true);
            }
        });
        finder.SetRestoreTarget(nullptr);
    }
    return true;
}

// ---- the system's ways to end the program -----------------------------------------------------

namespace {

/** Sees the request to quit sent to the application, before the windows are closed by it.
 *  An object of its own: the window's filter on the application comes and goes with drags. */
class TQuitRequestWatch : public QObject
{
public:
    TQuitRequestWatch(QObject *AParent, std::function<void()> AProc) : QObject(AParent), FProc(std::move(AProc)) {}

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override
    {
        if (AEvent->type() == QEvent::Quit && AWatched == qApp && FProc)
            FProc();
        return false;
    }

private:
    std::function<void()> FProc;
};

} // namespace

void TFrm_Main::WatchSystemEnd()
{
    QPointer<TFrm_Main> self(this);
    FOldEndRequest = SetEndRequestProc([self](int) {
        if (self)
            self->EndAtSystemRequest();
        else
            QCoreApplication::quit();
    });
#if QT_CONFIG(sessionmanager)
    // The session is about to end (a logout): its manager may still cancel it, so the
    // window stays; should the session then end the process, the backup is there.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &) {
        KeepUnsavedForNextStart(false);
    });
#endif
    // The session manager's end of the session reaches the program as a request to quit,
    // which closes the windows: the watch sees it first. The user closed no window, so
    // nobody is asked; what is unsaved waits for the next start, and the close that
    // follows asks nothing. (A quit after the user's own close finds no project here.)
    auto *quitWatch = new TQuitRequestWatch(this, [this] {
        if (FEndingAtSystemRequest || !FProjectManager || !FProjectManager->Document())
            return;
        KeepUnsavedForNextStart(true);
        FEndingAtSystemRequest = true;
    });
    qApp->installEventFilter(quitWatch);
    // The event loop ends without any close (an exit after a fatal error): nobody was
    // asked, so what is unsaved waits for the next start.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        if (!FEndingAtSystemRequest)
            KeepUnsavedForNextStart(true);
    });
}

bool TFrm_Main::KeepUnsavedForNextStart(bool ALeaveRecord)
{
    if (IsPreviewApp || !FProjectManager || !FProjectManager->Document())
        return false;
    CommitTextInput();
    // The page on the canvas counts: its edits mark it modified as they are made.
    if (!FProjectManager->CanSave())
        return false;
    TBackupEntry *entry = nullptr;
    if (TBackupManager *backups = FProjectManager->BackupManager(); backups && FProjectManager->IsUseBackup()) {
        // Nobody may be there to answer a box: a failure goes to the log only.
        backups->SetShowErrors(false);
        entry = backups->ForceBackup(bmSessionEnd);
        backups->SetShowErrors(true);
    }
    WriteLog(entry ? QStringLiteral("What was unsaved is kept for the next start: ") + entry->BackupFilename()
                   : QStringLiteral("What was unsaved could not be backed up as the program ended."));
    if (ALeaveRecord) {
        // The next start takes the record as one a killed instance left, and offers the
        // project's newest backup when it is newer than its file.
        NoteOpenProject();
        FOpenRecord->Abandon();
    }
    return entry != nullptr;
}

void TFrm_Main::EndAtSystemRequest()
{
    if (FEndingAtSystemRequest)
        return;
    // A save or an opening runs on: the backup is made of what it leaves.
    if (FProjectManager && FProjectManager->WorkerStatus() != TWorkerStatus::psNormal) {
        QTimer::singleShot(100, this, [this] { EndAtSystemRequest(); });
        return;
    }
    KeepUnsavedForNextStart(true);
    FEndingAtSystemRequest = true;
    close();
    // A dialog open now (the sign-in of the first show, a question) runs a loop of its own,
    // before the main one or above it, which a quit does not end: each closes as its
    // Cancel would, and what was unsaved is already in the backup.
    for (int i = 0; i < 32; ++i) {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            break;
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
        if (QApplication::activeModalWidget() == modal)
            break;
    }
    // Also with other windows (a preview) still open.
    QCoreApplication::quit();
}
