/*
 * Keeps a JSON record and a lock file per window under one random name, and collects the records
 * that other instances left behind. SetProject takes the lock on first use and then rewrites the
 * record; an entry without ID, or the destructor, removes both files. TakeAbandoned tells a left
 * record from a live one only by whether its lock can be taken.
 */
#include "UOpenProjectRecord.h"

#include <foundation/HalvikLogger.h>
#include <foundation/UZorvDataDirs.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QSaveFile>
#include <QUuid>

#include <algorithm>

namespace {

const char *const RecordSuffix = ".json";
const char *const LockSuffix = ".lock";

QString TypeName(TZorvProjectType AType)
{
    return AType == ptTeamProject ? QStringLiteral("ptTeamProject") : QStringLiteral("ptPersonalProject");
}

} // namespace

TOpenProjectRecord::TOpenProjectRecord() = default;

TOpenProjectRecord::~TOpenProjectRecord()
{
    RemoveFiles();
}

QString TOpenProjectRecord::Folder()
{
    return GetAppDataDir() + QStringLiteral("/sessions");
}

// FName and FLock are set and cleared together: a failure leaves both empty, and after a success
// the same name serves until RemoveFiles or Abandon.
bool TOpenProjectRecord::EnsureLock()
{
    if (FLock)
        return true;
    const QString folder = Folder();
    if (!QDir().mkpath(folder))
        return false;
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    FName = QUuid::createUuid().toString(QUuid::WithoutBraces);
    auto lock = std::make_unique<QLockFile>(folder + QLatin1Char('/') + FName + QLatin1String(LockSuffix));
    // Held for the window's life: only its owner's death makes it stale, never its age.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        FName.clear();
        return false;
    }
    FLock = std::move(lock);
    return true;
}

void TOpenProjectRecord::RemoveFiles()
{
    if (FName.isEmpty())
        return;
    // The record goes while the lock is still held; unlocked first, it could be taken as abandoned
    // by another instance starting at that moment.
    QFile::remove(Folder() + QLatin1Char('/') + FName + QLatin1String(RecordSuffix));
    if (FLock)
        FLock->unlock();
    FLock.reset();
    FName.clear();
}

void TOpenProjectRecord::SetProject(const TEntry &AEntry)
{
    // An equal entry with an ID is skipped only while the lock is held, so after a failed
    // EnsureLock the same project is tried again.
    if (AEntry == FProject && (AEntry.ID.isEmpty() || FLock))
        return;
    FProject = AEntry;
    if (AEntry.ID.isEmpty()) {
        RemoveFiles();
        return;
    }
    if (!EnsureLock()) {
        WriteLog(QStringLiteral("The open project could not be recorded in ") + Folder());
        return;
    }
    const QJsonObject object{{QStringLiteral("id"), AEntry.ID},
                             {QStringLiteral("name"), AEntry.Name},
                             {QStringLiteral("file"), AEntry.FileName},
                             {QStringLiteral("type"), TypeName(AEntry.ProjectType)}};
    // QSaveFile replaces the target only on commit, so a crash in the middle of writing leaves the
    // previous record whole.
    QSaveFile file(Folder() + QLatin1Char('/') + FName + QLatin1String(RecordSuffix));
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(object).toJson(QJsonDocument::Compact)) < 0 ||
        !file.commit())
        WriteLog(QStringLiteral("The open project could not be recorded: ") + file.errorString());
}

void TOpenProjectRecord::Abandon()
{
    if (FLock)
        FLock->unlock();
    FLock.reset();
    // With the name cleared, the destructor's RemoveFiles returns at once and the JSON file stays
    // on disk.
    FName.clear();
    FProject = TEntry();
}

QList<TOpenProjectRecord::TEntry> TOpenProjectRecord::TakeAbandoned()
{
    const QDir folder(Folder());
    if (!folder.exists())
        return {};
    QFileInfoList records = folder.entryInfoList({QStringLiteral("*") + QLatin1String(RecordSuffix)}, QDir::Files);
    std::sort(records.begin(), records.end(),
              [](const QFileInfo &A, const QFileInfo &B) { return A.lastModified() < B.lastModified(); });
    QList<TEntry> result;
    for (const QFileInfo &record : records) {
        // Only the last suffix is dropped, so "abc.json" is paired with "abc.lock".
        QLockFile lock(folder.filePath(record.completeBaseName() + QLatin1String(LockSuffix)));
        lock.setStaleLockTime(0);
        // Held: its window is still open, in this process or another one.
        if (!lock.tryLock(0))
            continue;
        QFile file(record.filePath());
        // A file that cannot be opened or parsed, or is cut off by the 65536-byte limit, gives an
        // empty object: its ID is empty, so it is removed below without adding a result.
        const QJsonObject object =
            file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.read(64 * 1024)).object() : QJsonObject();
        file.close();
        TEntry entry;
        entry.ID = object.value(QStringLiteral("id")).toString();
        entry.Name = object.value(QStringLiteral("name")).toString();
        entry.FileName = object.value(QStringLiteral("file")).toString();
        entry.ProjectType = object.value(QStringLiteral("type")).toString() == TypeName(ptTeamProject)
                                ? ptTeamProject
                                : ptPersonalProject;
        if (!entry.ID.isEmpty())
            result << entry;
        // Removed before the unlock, so two instances starting together cannot both take the same
        // project.
        QFile::remove(record.filePath());
        lock.unlock();
    }
    return result;
}
