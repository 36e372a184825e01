// The user's side of the automatic backups: the size check after start-up, the
// backup browser with its restore, and the clean-up dialog.
#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

class QUrl;
class QWidget;
class TProjectManager;

class TBackupUtils
{
public:
    /** Measures the backup folder on a background thread when the size prompt is on and
     *  the folder exists; a folder at or over the limit shows TFrmCheckAlert on the main
     *  thread, and a Yes opens the clean-up dialog for every project. */
    static void CheckBackupDiskSizeAndClean();
    /** Blocks until a running size check has handed its result to the main thread. */
    static void WaitForSizeCheck();
    /** The folder's bytes reach the limit given in megabytes. */
    static bool IsOverSizeLimit(qint64 ABytes, int ALimitMB);

    /** The backup browser: with a project, its backups (and a restore replaces it); without,
     *  every project's, and the restored file is handed to AOpenProc. */
    static void ShowProjectBackups(TProjectManager *AProjectManager, const std::function<void(const QString &)> &AOpenProc,
                                   QWidget *AParent = nullptr);
    /** The clean-up dialog; the open project (if any) is not offered. */
    static void ShowCleanBackup(TProjectManager *AProjectManager, QWidget *AParent = nullptr);

    /** A restore target typed by the user gets ".zv" unless it already ends so (any case). */
    static QString RestoreFileName(const QString &AChosen);
    /** A project whose newest backup was made 30 or more calendar days before today is offered
     *  for clean-up. Calendar days, because the clean-up lists backups by the date their file
     *  names carry: the time of day is not known there, and the age must not change with it. */
    static bool IsOutdatedBackup(const QDateTime &ANewest, const QDateTime &ANow);

    /** Where the save-file question of a restore goes (default: the file dialog); tests
     *  replace it. Arguments: parent, suggested path; answers the path or "" for cancel. */
    using TSavePathPicker = std::function<QString(QWidget *, const QString &)>;
    static TSavePathPicker SetSavePathPicker(TSavePathPicker APicker);
    static QString PickSavePath(QWidget *AParent, const QString &ASuggested);
};
