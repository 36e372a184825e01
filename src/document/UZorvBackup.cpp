#include "UZorvBackup.h"

#include "ZipFileEx.h"

#include <foundation/HalvikError.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UZorvDataDirs.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QPointer>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>
#include <thread>

namespace {

const char *const kModeNames[] = {"bmNormal", "bmProjectCovert", "bmAdjustment", "bmSynchronize"};
constexpr int kMaxTitleLength = 80;

QString TeamProjectFolder()
{
    return GetAppDataDir() + QStringLiteral("/enterprise");
}

bool HasEntry(TZipFileEx &zip, const char *name)
{
    return zip.IndexOf(QString::fromLatin1(name)) >= 0;
}

} // namespace

QString BackupModeToName(TBackupMode mode)
{
    return QString::fromLatin1(kModeNames[int(mode)]);
}

TBackupMode BackupModeFromName(const QString &name)
{
    for (int i = 0; i < 4; ++i)
        if (name == QLatin1String(kModeNames[i]))
            return TBackupMode(i);
    return bmNormal;
}

QString SafeBackupTitle(const QString &title)
{
    static const QString reserved = QStringLiteral("/\\:*?\"<>|");
    QString out;
    out.reserve(title.size());
    for (QChar c : title) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || reserved.contains(c) || c.category() == QChar::Other_Control)
            out += QLatin1Char('_');
        else
            out += c;
    }
    while (out.contains(QLatin1String("..")))
        out.replace(QLatin1String(".."), QLatin1String("_"));
    out = out.trimmed();
    while (out.startsWith(QLatin1Char('.')) || out.endsWith(QLatin1Char('.')))
        out = (out.startsWith(QLatin1Char('.')) ? out.mid(1) : out.chopped(1)).trimmed();
    if (out.size() > kMaxTitleLength)
        out.truncate(kMaxTitleLength);
    if (out.isEmpty())
        out = QStringLiteral("Untitled");
    return out;
}

QString BackupFileName(const QString &projectID, const QString &projectTitle, const QDateTime &time)
{
    return QStringLiteral("{") + SafeBackupTitle(projectID) + QStringLiteral("}-") + SafeBackupTitle(projectTitle) +
           QLatin1Char('-') + time.toString(QStringLiteral("yyyyMMddHHmmss")) + QLatin1String(BackupFileExt);
}

// ---------------------------------------------------------------------------

TBackupEntry::TBackupEntry(TBackupManager *projectBackup, const QString &backupFilename)
    : FProjectBackup(projectBackup), FBackupFilename(backupFilename)
{
}

TZorvProjectType TBackupEntry::ProjectType() const
{
    if (FProjectType == ptPersonalProject && !FProjectPath.isEmpty() &&
        FProjectPath.contains(TeamProjectFolder(), Qt::CaseSensitive))
        return ptTeamProject;
    return FProjectType;
}

std::unique_ptr<TBackupEntry> TBackupEntry::Clone() const
{
    auto e = std::make_unique<TBackupEntry>(FProjectBackup, FBackupFilename);
    e->FProjectID = FProjectID;
    e->FProjectName = FProjectName;
    e->FBackupTime = FBackupTime;
    e->FProjectPath = FProjectPath;
    e->FProjectType = FProjectType;
    e->FBackupMode = FBackupMode;
    return e;
}

bool TBackupEntry::Validate() const
{
    return QFileInfo(FBackupFilename).isFile();
}

QByteArray TBackupEntry::PropertyText() const
{
    QString time = FBackupTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (FBackupTime.time() != QTime(0, 0))
        time += QLatin1Char(' ');
    const QString typeName = ProjectType() == ptTeamProject ? QStringLiteral("ptTeamProject")
                                                            : QStringLiteral("ptPersonalProject");
    QString text;
    auto line = [&](const char *key, const QString &value) {
        text += QLatin1String(key) + QLatin1Char('=') + value + QStringLiteral("\r\n");
    };
    line("ProjectName", FProjectName);
    line("ProjectID", FProjectID);
    line("BackupMode", BackupModeToName(FBackupMode));
    line("BackupTime", time);
    line("ProjectPath", FProjectPath);
    line("ProjectType", typeName);
    // Written with a byte-order mark so any title survives; readers pick the
    // encoding from it and fall back to the local code page without one.
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

void TBackupEntry::ReadPropertyText(const QByteArray &bytes)
{
    QString text;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        text = QString::fromUtf8(bytes.mid(3));
    else if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        auto enc = QStringConverter::encodingForData(bytes);
        QStringDecoder dec(enc.value_or(QStringConverter::Utf16));
        text = dec(bytes);
    } else
        text = QString::fromLocal8Bit(bytes);
    FBackupMode = bmNormal;
    FProjectType = ptPersonalProject;
    FBackupTime = QDateTime();
    for (const QString &raw : text.split(QLatin1Char('\n'))) {
        QString l = raw;
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
        const int eq = l.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString key = l.left(eq), value = l.mid(eq + 1);
        if (key == QLatin1String("ProjectName"))
            FProjectName = value;
        else if (key == QLatin1String("ProjectID"))
            FProjectID = value;
        else if (key == QLatin1String("BackupMode"))
            FBackupMode = BackupModeFromName(value);
        else if (key == QLatin1String("BackupTime"))
            FBackupTime = QDateTime::fromString(value.trimmed(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        else if (key == QLatin1String("ProjectPath"))
            FProjectPath = value;
        else if (key == QLatin1String("ProjectType"))
            FProjectType = value == QLatin1String("ptTeamProject") ? ptTeamProject : ptPersonalProject;
    }
    if (!FBackupTime.isValid())
        FBackupTime = QDateTime::currentDateTime();
}

// ---------------------------------------------------------------------------

struct TBackupManager::TLoadState {
    std::mutex Lock;
    bool Loading = false;
    bool Destroyed = false; // main thread only
    std::thread Worker;
};

TBackupManager::TBackupManager(TProjectInfoCallback projectInfo)
    : FProjectInfo(std::move(projectInfo)), FLoad(std::make_shared<TLoadState>())
{
}

TBackupManager::~TBackupManager()
{
    FLoad->Destroyed = true;
    if (FLoad->Worker.joinable())
        FLoad->Worker.join();
    ClearLists();
}

int TBackupManager::BackupIntervalMs(int minutes)
{
    return (minutes >= 5 && minutes <= 60) ? minutes * 60000 : 600000;
}

void TBackupManager::ClearLists()
{
    FAllBackupList.clear();
    qDeleteAll(FBackupList);
    FBackupList.clear();
}

TBackupEntry *TBackupManager::ForceBackup(TBackupMode mode)
{
    CheckTrue(bool(FBackupCallback), QStringLiteral("No backup callback set."));
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    FBackupCallback(&buffer);
    return SaveBackupFile(&buffer, mode);
}

TBackupEntry *TBackupManager::ForceBackup(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EFileNotFoundError(f.errorString() + QLatin1Char(' ') + fileName);
    QBuffer buffer;
    buffer.setData(f.readAll());
    buffer.open(QIODevice::ReadWrite);
    return SaveBackupFile(&buffer, bmProjectCovert);
}

TBackupEntry *TBackupManager::SaveBackupFile(QIODevice *container, TBackupMode mode)
{
    const TBackupProjectInfo info = FProjectInfo ? FProjectInfo() : TBackupProjectInfo{};
    const QDateTime now = QDateTime::currentDateTime();
    const QString dir = GetBackupDir();
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + BackupFileName(info.ID, info.Name, now);
    if (QFile::exists(path) && !QFile::remove(path))
        throw EHalvikError(QStringLiteral("Cannot replace the backup file ") + path);

    auto entry = std::make_unique<TBackupEntry>(this, path);
    entry->SetProjectID(info.ID);
    entry->SetProjectName(info.Name);
    entry->SetBackupTime(now);
    entry->SetProjectPath(info.FileName);
    entry->SetProjectType(info.ProjectType);
    entry->SetBackupMode(mode);

    {
        container->seek(0);
        TZipFileEx zip;
        zip.Open(container, zmReadWrite);
        zip.Delete(QString::fromLatin1(BackupPropertyEntry));
        zip.Add(entry->PropertyText(), QString::fromLatin1(BackupPropertyEntry), zcDeflate);
        zip.Close();
    }

    QSaveFile out(path);
    container->seek(0);
    if (!out.open(QIODevice::WriteOnly) || out.write(container->readAll()) < 0 || !out.commit())
        throw EZvException(out.errorString() + QLatin1Char(' ') + path);

    TBackupEntry *result = entry.release();
    FBackupList.prepend(result);
    for (int i = FBackupList.size() - 1; i >= 0; --i)
        if (!FBackupList[i]->Validate())
            delete FBackupList.takeAt(i);
    while (FBackupList.size() > MaxBackupCount) {
        TBackupEntry *last = FBackupList.takeLast();
        QFile::remove(last->BackupFilename());
        delete last;
    }
    for (auto &group : FAllBackupList)
        group.removeIf([this](TBackupEntry *e) { return !FBackupList.contains(e); });

    bool valid = false;
    {
        TZipFileEx check;
        try {
            check.Open(path, zmRead);
            valid = HasEntry(check, "Main.zvk");
            check.Close();
        } catch (const EZvException &) {
            valid = false;
        }
    }
    if (!valid) {
        FBackupList.removeOne(result);
        delete result;
        QFile::remove(path);
        throw EZvException(QStringLiteral("Check the backup file is abnormal. Filename: ") + path);
    }
    return result;
}

std::unique_ptr<TBackupEntry> TBackupManager::ReadBackupFile(const QString &fileName) const
{
    QByteArray property;
    try {
        TZipFileEx zip;
        zip.Open(fileName, zmRead);
        if (!HasEntry(zip, "Main.zvk") || !HasEntry(zip, BackupPropertyEntry))
            throw EHalvikError(QCoreApplication::translate("Backup", "Backup files have been damaged."));
        zip.Read(QString::fromLatin1(BackupPropertyEntry), property);
        zip.Close();
    } catch (const EHalvikError &) {
        throw;
    } catch (const EZvException &) {
        throw EHalvikError(QCoreApplication::translate("Backup", "Backup files have been damaged."));
    }
    auto e = std::make_unique<TBackupEntry>(const_cast<TBackupManager *>(this), fileName);
    e->ReadPropertyText(property);
    return e;
}

std::unique_ptr<TBackupEntry> TBackupManager::ReadBackupFileName(const QString &fileName) const
{
    const QString base = QFileInfo(fileName).completeBaseName();
    const int close = base.indexOf(QLatin1String("}-"));
    if (!base.startsWith(QLatin1Char('{')) || close < 0)
        return nullptr;
    auto e = std::make_unique<TBackupEntry>(const_cast<TBackupManager *>(this), fileName);
    e->SetProjectID(base.mid(1, close - 1));
    const QString rest = base.mid(close + 2);
    const int dash = rest.indexOf(QLatin1Char('-'));
    e->SetProjectName(dash < 0 ? rest : rest.left(dash));
    QDate d;
    if (dash >= 0)
        d = QDate::fromString(rest.mid(dash + 1, 8), QStringLiteral("yyyyMMdd"));
    e->SetBackupTime(d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime::currentDateTime());
    return e;
}

void TBackupManager::SortBackups(TBackupEntryList &list)
{
    std::stable_sort(list.begin(), list.end(),
                     [](TBackupEntry *a, TBackupEntry *b) { return a->BackupTime() > b->BackupTime(); });
    TBackupEntryList gathered;
    gathered.reserve(list.size());
    QList<bool> taken(list.size(), false);
    for (int i = 0; i < list.size(); ++i) {
        if (taken[i])
            continue;
        for (int j = i; j < list.size(); ++j)
            if (!taken[j] && list[j]->ProjectID() == list[i]->ProjectID()) {
                taken[j] = true;
                gathered << list[j];
            }
    }
    list = gathered;
}

void TBackupManager::RunLoad(std::vector<std::unique_ptr<TBackupEntry>> &out) const
{
    const QString projectID = FProjectInfo ? FProjectInfo().ID : QString();
    try {
        const QStringList files = GetFilesBySuffix(GetBackupDir(), QLatin1String(BackupFileExt));
        for (int i = files.size() - 1; i >= 0; --i) {
            const QString &file = files[i];
            if (FProjectInfo && !QFileInfo(file).fileName().contains(projectID))
                continue;
            std::unique_ptr<TBackupEntry> e;
            if (FLoadMode == BlNormal) {
                try {
                    e = ReadBackupFile(file);
                } catch (const EHalvikError &) {
                    QFile::remove(file);
                    continue;
                }
            } else {
                e = ReadBackupFileName(file);
            }
            if (!e || (FProjectInfo && e->ProjectID() != projectID))
                continue;
            out.push_back(std::move(e));
        }
    } catch (...) {
        out.clear();
    }
}

bool TBackupManager::IsLoading() const
{
    std::lock_guard<std::mutex> g(FLoad->Lock);
    return FLoad->Loading;
}

void TBackupManager::LoadBackups()
{
    if (FLoad->Worker.joinable())
        FLoad->Worker.join();
    {
        std::lock_guard<std::mutex> g(FLoad->Lock);
        FLoad->Loading = true;
    }
    auto state0 = FLoad;
    auto finish = [this, state0](std::vector<std::unique_ptr<TBackupEntry>> entries) {
        if (state0->Destroyed)
            return;
        ClearLists();
        TBackupEntryList list;
        for (auto &e : entries)
            list << e.release();
        SortBackups(list);
        FBackupList = list;
        if (!FProjectInfo) {
            for (int i = 0; i < FBackupList.size(); ++i) {
                TBackupEntry *e = FBackupList[i];
                if (i == 0 || e->ProjectID() != FBackupList[i - 1]->ProjectID() ||
                    e->ProjectName() != FBackupList[i - 1]->ProjectName())
                    FAllBackupList.append(TBackupEntryList());
                FAllBackupList.last() << e;
            }
        }
        {
            std::lock_guard<std::mutex> g(FLoad->Lock);
            FLoad->Loading = false;
        }
        if (FLoadCompleteCallback)
            FLoadCompleteCallback();
    };
    if (!QDir(GetBackupDir()).exists()) {
        finish({});
        return;
    }
    // The worker only builds its own vector; the manager's lists are replaced
    // on the main thread, so nothing is shared unguarded.
    auto state = FLoad;
    auto alive = std::make_shared<std::function<void(std::vector<std::unique_ptr<TBackupEntry>>)>>(finish);
    FLoad->Worker = std::thread([this, state, alive]() {
        auto result = std::make_shared<std::vector<std::unique_ptr<TBackupEntry>>>();
        RunLoad(*result);
        QCoreApplication *app = QCoreApplication::instance();
        if (!app)
            return;
        QMetaObject::invokeMethod(
            app, [alive, result]() { (*alive)(std::move(*result)); }, Qt::QueuedConnection);
    });
}

void TBackupManager::WaitForLoad()
{
    if (FLoad->Worker.joinable())
        FLoad->Worker.join();
    while (IsLoading())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

qint64 TBackupManager::GetBackupDiskSize()
{
    const QString dir = GetBackupDir();
    QDir d(dir);
    if (!d.exists())
        return 0;
    qint64 total = 0;
    for (const QFileInfo &fi : d.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (fi.fileName().endsWith(QLatin1String(BackupFileExt), Qt::CaseSensitive))
            total += fi.size();
        else if (!QFile::remove(fi.absoluteFilePath()))
            return 0;
    }
    for (const QFileInfo &fi : d.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
        DeleteDirectory(fi.absoluteFilePath(), true, false);
    return total;
}
