/*
 * Keeps the recent-projects list in memory and in a JSON file that several instances of the
 * program may write. The constructor reads the file; adding and removing change the list, save it
 * and then notify the observers. Adding merges in the file's list before writing, while removing
 * overwrites the file. One shared manager is made on the first request and lives until it is
 * released, so a pointer to it must not be kept beyond that.
 */
#include "UHistoryProjectManager.h"

#include <foundation/HalvikLogger.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UZorvDataDirs.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLockFile>
#include <QSaveFile>

namespace {

std::unique_ptr<THistoryProjectManager> &Instance()
{
    static std::unique_ptr<THistoryProjectManager> manager;
    return manager;
}

/** Held while the file is read for a merge and written: other instances wait their turn. */
class THistoryLock
{
public:
    explicit THistoryLock(const QString &AFile) : FLock(AFile + QStringLiteral(".lock"))
    {
        // A lock file older than 10 seconds counts as left behind, and waiting ends after 2
        // seconds. FLocked records whether the lock was gained, so the destructor releases only
        // what it holds.
        FLock.setStaleLockTime(10000);
        FLocked = FLock.tryLock(2000);
    }
    ~THistoryLock()
    {
        if (FLocked)
            FLock.unlock();
    }

private:
    QLockFile FLock;
    bool FLocked = false;
};

} // namespace

THistoryOption::THistoryOption(const QString &ADir) : FDir(ADir.isEmpty() ? GetConfigDir() : ADir)
{
}

QString THistoryOption::GetFileName() const
{
    return QDir(FDir).filePath(QString::fromLatin1(FileName));
}

void THistoryOption::Save()
{
    try {
        ForceDirectoriesEx(FDir);
        QSaveFile file(GetFileName());
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write(QJsonDocument(FData).toJson(QJsonDocument::Indented));
        CommitSaveFile(file);
    } catch (const std::exception &e) {
        WriteLog(QStringLiteral("Recent projects: %1").arg(QString::fromUtf8(e.what())));
    }
}

QJsonArray THistoryOption::GetHistoryData() const
{
    // A missing "history" value, or one that is not an array, gives an empty list.
    return FData.value(QStringLiteral("history")).toArray();
}

void THistoryOption::SetHistoryData(const QJsonArray &AList)
{
    FData.insert(QStringLiteral("history"), AList);
}

THistoryProjectManager::THistoryProjectManager(const QString &ADir)
    : FDir(ADir.isEmpty() ? GetConfigDir() : ADir), FObservable(CreateObservable())
{
    try {
        const QString current = QDir(FDir).filePath(QString::fromLatin1(THistoryOption::FileName));
        const QString old = QDir(FDir).filePath(QString::fromLatin1(THistoryOption::OldFileName));
        // The file with the old name is copied only while there is none with the current name, and
        // before loading, so its list is found right away.
        if (!QFileInfo::exists(current) && QFileInfo::exists(old))
            CopyFileForce(old, current);
    } catch (const std::exception &e) {
        WriteLog(QStringLiteral("Recent projects: %1").arg(QString::fromUtf8(e.what())));
    }
    {
        // The block ends the lock once the option object is created; LoadHistory then works on the
        // data in memory.
        const THistoryLock lock(QDir(FDir).filePath(QString::fromLatin1(THistoryOption::FileName)));
        FOption = TAppOptionBase::Create<THistoryOption>(FDir);
    }
    LoadHistory(*FOption, FHistoryList);
}

THistoryProjectManager::~THistoryProjectManager() = default;

QString THistoryProjectManager::FilePath() const
{
    return FOption->GetFileName();
}

void THistoryProjectManager::LoadHistory(const THistoryOption &AOption, QStringList &AList)
{
    for (const QJsonValue &v : AOption.GetHistoryData()) {
        // Anything but a text ends the list: what was read so far is kept.
        if (!v.isString())
            return;
        const QString path = v.toString();
        // Empty paths, paths that are not existing files and repeats are skipped, so a stored list
        // of a, b, a yields a, b when both files exist.
        if (!path.isEmpty() && QFileInfo(path).isFile() && !AList.contains(path))
            AList.append(path);
    }
}

void THistoryProjectManager::SaveHistory(bool AMerge)
{
    try {
        // Held across reading, merging and writing; otherwise two instances could start from the
        // same list and the later write would drop the other's entry.
        const THistoryLock lock(FOption->GetFileName());
        if (AMerge) {
            // What other instances stored since joins at the end, in their order.
            THistoryOption stored(FDir);
            // A second option object reads the file afresh, because FOption still holds what this
            // instance last loaded or saved.
            stored.TAppOptionBase::Open();
            QStringList others;
            LoadHistory(stored, others);
            for (const QString &path : std::as_const(others))
                if (!FHistoryList.contains(path))
                    FHistoryList.append(path);
        }
        // Cutting from the end drops merged paths first: 20 own paths and 3 from other instances
        // leave the 20 own ones.
        while (FHistoryList.size() > MaxCount)
            FHistoryList.removeLast();
        FOption->SetHistoryData(QJsonArray::fromStringList(FHistoryList));
        FOption->Save();
    } catch (const std::exception &e) {
        WriteLog(QStringLiteral("Recent projects: %1").arg(QString::fromUtf8(e.what())));
    }
}

void THistoryProjectManager::Notify()
{
    FObservable->NotifyObservers(new THistoryProjectChangeMessage, true);
}

void THistoryProjectManager::AddProject(const QString &AFilename)
{
    // Adding the current project again changes nothing and writes nothing. The names are compared
    // as exact text.
    if (AFilename == FCurrentProjectFileName)
        return;
    FCurrentProjectFileName = AFilename;
    if (!QFileInfo(AFilename).isFile())
        return;
    // Removing before inserting moves a known path to the top instead of doubling it: adding c to
    // a, b, c gives c, a, b.
    FHistoryList.removeAll(AFilename);
    FHistoryList.insert(0, AFilename);
    while (FHistoryList.size() > MaxCount)
        FHistoryList.removeLast();
    SaveHistory(true);
    try {
        Notify();
    } catch (const std::exception &e) {
        WriteLog(QStringLiteral("Recent projects: %1").arg(QString::fromUtf8(e.what())));
    }
}

void THistoryProjectManager::Clean(const QString &AFilename)
{
    FHistoryList.removeAll(AFilename);
    // Saved without merging, as the file still holds the removed path and a merge would bring it
    // back.
    SaveHistory(false);
    Notify();
}

void THistoryProjectManager::CleanAll()
{
    FHistoryList.clear();
    SaveHistory(false);
    Notify();
}

void THistoryProjectManager::SetCurrentProjectFileName(const QString &AValue)
{
    // Only the current name changes here; the list and its file stay as they are.
    FCurrentProjectFileName = AValue;
    Notify();
}

THistoryProjectManager *HistoryProjectManager()
{
    if (!Instance())
        Instance() = std::make_unique<THistoryProjectManager>();
    return Instance().get();
}

bool HasHistoryProjectManager()
{
    // Asks without creating the manager, which HistoryProjectManager would do.
    return Instance() != nullptr;
}

void ReleaseHistoryProjectManager()
{
    // A later call of HistoryProjectManager makes a new manager that loads its list from the file.
    Instance().reset();
}
