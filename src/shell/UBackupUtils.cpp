/*
 * Runs the backup dialogs on the calling thread and measures the backup folder on a worker thread,
 * whose only link back to the interface is a queued call. The size check keeps its future in a
 * lock-guarded global, which the waiting function takes over. Browsing works on either the
 * project's backup manager or a temporary one, and restores from a copy of the chosen entry once
 * the dialog is gone. The save-path question goes through a replaceable picker.
 */
#include "UBackupUtils.h"

#include "FormCleanBackup.h"
#include "FormProjectHistory.h"

#include <document/UZorvBackup.h>
#include <document/UZorvDocumentDefaultFactory.h>
#include <document/UZorvProjectManager.h>
#include <foundation/UZorvDataDirs.h>
#include <foundation/UZorvaneOptions.h>

#include <QApplication>
#include <QDir>
#include <controls/UFileDialogs.h>
#include <QFileInfo>
#include <QPointer>

#include <future>
#include <mutex>

namespace {

std::mutex GSizeCheckLock;
std::future<void> GSizeCheck;

TBackupUtils::TSavePathPicker &SavePathPicker()
{
    static TBackupUtils::TSavePathPicker picker;
    return picker;
}

/** The size prompt and, after a Yes, the clean-up of every project (main thread). */
void ShowSizePrompt()
{
    // The inner block destroys the alert before the clean-up dialog opens.
    int result = mrNo;
    {
        TFrmCheckAlert alert(QApplication::activeWindow());
        result = alert.exec();
    }
    if (result == mrYes)
        TBackupUtils::ShowCleanBackup(nullptr, QApplication::activeWindow());
}

/** The restore target of a backup browser: the user already chose the path in the browser. */
class TChosenRestorePath : public IBackupRestoreTarget
{
public:
    QString PickRestorePath(const TBackupEntry &, const QString &ASuggestedPath) override { return ASuggestedPath; }
};

} // namespace

bool TBackupUtils::IsOverSizeLimit(qint64 ABytes, int ALimitMB)
{
    // Widening to qint64 first keeps the product from overflowing int: a limit of 4096 gives
    // 4294967296 bytes. A folder of exactly the limit counts as over.
    return ABytes >= qint64(ALimitMB) * 1048576;
}

void TBackupUtils::CheckBackupDiskSizeAndClean()
{
    const TProjectData *o = GetAppOption()->Project();
    if (!o->IsCleanBackupMoreThanSettingSize || !QDir(GetBackupDir()).exists())
        return;
    const int limit = o->CleanBackupDirSize;
    std::lock_guard lock(GSizeCheckLock);
    // Replacing an unfinished async future would block here until its thread ended, so a running
    // check makes this call return instead.
    if (GSizeCheck.valid() && GSizeCheck.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return; // one check at a time
    GSizeCheck = std::async(std::launch::async, [limit] {
        if (!IsOverSizeLimit(TBackupManager::GetBackupDiskSize(), limit))
            return;
        // Queued rather than blocking: the thread ends at once and a closing program
        // never waits for a prompt nobody answers.
        QMetaObject::invokeMethod(qApp, &ShowSizePrompt, Qt::QueuedConnection);
    });
}

void TBackupUtils::WaitForSizeCheck()
{
    // Moving the future out lets the wait happen without the lock, and leaves the global invalid
    // so a new check can start.
    std::future<void> f;
    {
        std::lock_guard lock(GSizeCheckLock);
        f = std::move(GSizeCheck);
    }
    if (f.valid())
        f.wait();
}

void TBackupUtils::ShowProjectBackups(TProjectManager *AProjectManager,
                                      const std::function<void(const QString &)> &AOpenProc, QWidget *AParent)
{
    // Declared ahead of the dialog so that a temporary manager outlives both it and the restore.
    std::unique_ptr<TBackupManager> own;
    TBackupManager *manager = AProjectManager ? AProjectManager->BackupManager() : nullptr;
    if (!manager) {
        own = TBackupFactory::CreateBackupManager({});
        manager = own.get();
    }
    // The entry is cloned because it is used after the dialog is deleted. If the dialog is
    // destroyed during exec, the QPointer turns null and this counts as a cancel.
    std::unique_ptr<TBackupEntry> copy;
    {
        QPointer<TFrmProjectHistory> dlg = new TFrmProjectHistory(AParent);
        dlg->SetIsProjectBackups(AProjectManager != nullptr);
        dlg->SetHistoryManager(manager);
        const int result = dlg->exec();
        if (dlg && result == mrOk && dlg->CurrentEntry())
            copy = dlg->CurrentEntry()->Clone();
        delete dlg;
    }
    if (!copy) {
        if (own)
            own->WaitForLoad();
        return;
    }
    if (AProjectManager) {
        manager->RestoreProject(copy.get());
    } else {
        TChosenRestorePath target;
        // The target lives on the stack, so the manager's pointer is cleared before the scope
        // ends.
        manager->SetRestoreTarget(&target);
        manager->RestoreProjectByGlobal(copy.get(), AOpenProc);
        manager->SetRestoreTarget(nullptr);
    }
}

void TBackupUtils::ShowCleanBackup(TProjectManager *AProjectManager, QWidget *AParent)
{
    QPointer<TFrmCleanBackup> dlg = new TFrmCleanBackup(AParent);
    dlg->SetProjectManager(AProjectManager);
    dlg->exec();
    delete dlg;
}

QString TBackupUtils::RestoreFileName(const QString &AChosen)
{
    // "Plan.ZV" stays as it is, while "Plan.zip" becomes "Plan.zip.zv".
    if (QFileInfo(AChosen).fileName().toLower().endsWith(QLatin1String(".zv")))
        return AChosen;
    return AChosen + QLatin1String(".zv");
}

bool TBackupUtils::IsOutdatedBackup(const QDateTime &ANewest, const QDateTime &ANow)
{
    // From 1 March 23:59 to 31 March 00:01 is 30 days, hence outdated. An invalid date yields 0,
    // hence not outdated.
    return ANewest.date().daysTo(ANow.date()) >= 30;
}

TBackupUtils::TSavePathPicker TBackupUtils::SetSavePathPicker(TSavePathPicker APicker)
{
    // The previous picker is returned so the caller can put it back; an empty one brings back the
    // file dialog.
    TSavePathPicker old = std::move(SavePathPicker());
    SavePathPicker() = std::move(APicker);
    return old;
}

QString TBackupUtils::PickSavePath(QWidget *AParent, const QString &ASuggested)
{
    if (SavePathPicker())
        return SavePathPicker()(AParent, ASuggested);
    return ZvAskSaveFile(AParent, QString::fromLatin1(FdpProject), ASuggested, QStringLiteral("Zorvane Project(*.zv)"));
}
