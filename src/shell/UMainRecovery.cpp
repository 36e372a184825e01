// The window's side of a start after a killed or crashed instance: the projects it left
// open, saved or never saved, are offered back from their newest backups.
#include "FormMain.h"
#include "FormProjectHistory.h"
#include "UBackupUtils.h"
#include "UHistoryProjectManager.h"
#include "UOpenProjectRecord.h"

#include <document/UZorvBackup.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvAlert.h>
#include <foundation/UZorvDataDirs.h>
#include <foundation/UZorvaneOptions.h>

#include <QDir>
#include <QFileInfo>

namespace {

/** The project's newest readable backup, or none. */
std::unique_ptr<TBackupEntry> NewestBackupOf(const TBackupManager &AFinder, const QString &AProjectID)
{
    const QString prefix = QLatin1Char('{') + AProjectID + QStringLiteral("}-");
    std::unique_ptr<TBackupEntry> newest;
    const QDir folder(GetBackupDir());
    for (const QFileInfo &file : folder.entryInfoList({QStringLiteral("*") + QLatin1String(BackupFileExt)}, QDir::Files)) {
        if (!file.fileName().startsWith(prefix))
            continue;
        std::unique_ptr<TBackupEntry> entry;
        try {
            entry = AFinder.ReadBackupFile(file.filePath());
        } catch (const std::exception &) {
            continue; // a damaged one offers nothing
        }
        if (!entry || entry->ProjectID() != AProjectID)
            continue;
        // Times of whole seconds: two of the same second are told apart by their files.
        if (!newest || entry->BackupTime() > newest->BackupTime() ||
            (entry->BackupTime() == newest->BackupTime() &&
             file.lastModified() > QFileInfo(newest->BackupFilename()).lastModified()))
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
        std::unique_ptr<TBackupEntry> newest = NewestBackupOf(finder, project.ID);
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
