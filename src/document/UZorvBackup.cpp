#include "UZorvBackup.h"

#include "UDocumentParams.h"
#include "UEnterpriseFileManager.h"
#include "UTeamRestoreBase.h"
#include "UZorvDocument.h"
#include "UZorvDocumentDefaultFactory.h"
#include "UZorvProjectFile.h"
#include "UZorvProjectManager.h"
#include "ZipFileEx.h"

#include <foundation/HalvikError.h>
#include <foundation/HalvikLogger.h>
#include <foundation/HalvikMemIniFile.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvAlert.h>
#include <foundation/UZorvDataDirs.h>
#include <foundation/UZorvLoggers.h>
#include <foundation/UZorvaneOptions.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/ZvFileIdentity.h>
#include <foundation/ZvOwnFiles.h>

#include <pugixml.hpp>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QPainter>
#include <QPointer>
#include <QSet>
#include <QStringDecoder>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <new>
#include <system_error>
#include <thread>

namespace {

const char *const kModeNames[] = {"bmNormal",       "bmProjectCovert", "bmAdjustment", "bmSynchronize",
                                  "bmReplacedFile", "bmBeforeRestore", "bmSessionEnd"};
constexpr int kModeCount = int(sizeof(kModeNames) / sizeof(kModeNames[0]));
constexpr int kMaxTitleLength = 80;
/** A property entry is a few short lines; anything larger is not ours. */
constexpr quint32 kMaxPropertySize = 64 * 1024;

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
    for (int i = 0; i < kModeCount; ++i)
        if (name == QLatin1String(kModeNames[i]))
            return TBackupMode(i);
    return bmNormal;
}

bool IsKeptBackupMode(TBackupMode mode)
{
    return mode == bmProjectCovert || mode == bmSynchronize || mode == bmReplacedFile || mode == bmBeforeRestore;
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
    e->FProjectFileID = FProjectFileID;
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
    // Read by this program only; older ones skip a key they do not know.
    if (!FProjectFileID.isEmpty())
        line("ProjectFileID", FProjectFileID);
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
    FProjectFileID.clear();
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
        else if (key == QLatin1String("ProjectFileID"))
            FProjectFileID = TZvFileIdentity::FromString(value).ToString();
    }
    if (!FBackupTime.isValid())
        FBackupTime = QDateTime::currentDateTime();
}

bool BackupBelongsToFile(const TBackupEntry &entry, const TBackupProjectInfo &info)
{
    if (entry.ProjectID() != info.ID)
        return false;
    // Made while the project had no file yet: the file it was saved as is its own.
    if (entry.ProjectPath().isEmpty())
        return true;
    if (info.FileName.isEmpty())
        return false;
    // The file the backup was made of is still where it was: it is that file's, whichever
    // path reaches it, and no other file's (a Save As copy keeps the project's ID).
    if (QFileInfo(entry.ProjectPath()).isFile())
        return IsSameFile(entry.ProjectPath(), info.FileName);
    // Gone from there (moved or renamed since): known by what the backup recorded of it.
    const TZvFileIdentity recorded = TZvFileIdentity::FromString(entry.ProjectFileID());
    if (recorded.IsValid() && recorded == TZvFileIdentity::Of(info.FileName))
        return true;
    // A team project's local file is the program's own, one per project in its account's
    // folder, and its name follows the project as it syncs (its ID, its title): gone from
    // the name it had, it is the team file of that project in the same folder.
    if (entry.ProjectType() == ptTeamProject && info.ProjectType == ptTeamProject &&
        QDir::cleanPath(QFileInfo(entry.ProjectPath()).absolutePath()) ==
            QDir::cleanPath(QFileInfo(info.FileName).absolutePath()))
        return true;
    if (recorded.IsValid())
        return false;
    return QDir::cleanPath(QFileInfo(entry.ProjectPath()).absoluteFilePath()) ==
           QDir::cleanPath(QFileInfo(info.FileName).absoluteFilePath());
}

QImage MakeBackupThumb(const QImage &thumb, TZorvPlatform platform)
{
    QImage image = thumb.isNull() ? QImage(TBackupEntry::ThumbSize, TBackupEntry::ThumbSize, QImage::Format_ARGB32)
                                  : thumb.convertToFormat(QImage::Format_ARGB32);
    if (!thumb.isNull() && platform != MtWeb && platform != MtBlank)
        return image;
    // Web and blank pages have no device frame around them, so they get a
    // white card with a light border instead.
    image.fill(Qt::white);
    QPainter painter(&image);
    if (!thumb.isNull())
        painter.drawImage(0, 0, thumb);
    QPen pen(QColor::fromRgba(0xFFE0E0E0));
    pen.setWidth(2);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(image.rect()).adjusted(1, 1, -1, -1));
    return image;
}

bool TBackupEntry::LoadProject()
{
    Clear();
    if (!Validate())
        return false;
    try {
        TZorvDocument doc;
        doc.SetDocumentType(dtBackup);
        doc.SuspendNotification();
        doc.Open(FBackupFilename);
        const TZorvPlatform platform = doc.ProjectParam().Params.ZorvPlatform;
        for (TZorvPage *page : doc.GetAllPages()) {
            if (page->Thumb().isNull())
                FPagesWithoutThumb << int(FThumbList.size());
            FThumbList << MakeBackupThumb(page->Thumb(), platform);
            FNameList << page->GetTreePath(QStringLiteral("/"));
        }
        return true;
    } catch (const std::exception &e) {
        WriteLog(QStringLiteral("backup preview failed: ") + QString::fromStdString(e.what()));
    }
    Clear();
    return false;
}

void TBackupEntry::Clear()
{
    FThumbList.clear();
    FNameList.clear();
    FPagesWithoutThumb.clear();
}

// ---------------------------------------------------------------------------

void TBackupSaveFileWriter::WriteFile(const QString &path, const QByteArray &bytes)
{
    // Through a temporary of our own name, which the size check of the backup folder can
    // tell from anything else there.
    try {
        ZvReplaceFile(path, bytes);
    } catch (const EZvFileWriteError &e) {
        throw EBackupWriteError(e.Message(), e.Errno ? GetFileErrorKind(e.Errno) : int(fekOther));
    }
}

QByteArray BuildBackupFileBytes(const QByteArray &container, const QByteArray &propertyText,
                                const QDateTime &backupTime)
{
    QByteArray source = container;
    QBuffer in(&source);
    in.open(QIODevice::ReadOnly);
    TZipFileEx reader;
    reader.Open(&in, zmRead);
    // Grown once to about the container's size, not doubled and copied on the way up.
    QByteArray written;
    written.reserve(container.size() + propertyText.size() + 4096);
    QBuffer out(&written);
    out.open(QIODevice::ReadWrite);
    TZipFileEx writer;
    writer.Open(&out, zmWrite);
    const QString property = QString::fromLatin1(BackupPropertyEntry);
    const QList<TZipHeader> infos = reader.FileInfos();
    for (int i = 0; i < infos.size(); ++i) {
        const QString name = reader.GetFileName(i);
        if (name.compare(property, Qt::CaseInsensitive) == 0)
            continue;
        if (infos[i].CompressionMethod == zcDeflate) {
            // A backup of the project file: its entries are copied as they are, not
            // expanded and deflated again.
            writer.AddRaw(reader.ReadRaw(i), name, infos[i].ModifiedDateTime);
            continue;
        }
        QByteArray data;
        reader.Read(i, data);
        writer.AddWithTime(data, name, zcDeflate, infos[i].ModifiedDateTime);
    }
    writer.AddWithTime(propertyText, property, zcDeflate, DateTimeToZipDos(backupTime));
    writer.Close();
    reader.Close();
    out.close();
    return written;
}

// ---------------------------------------------------------------------------

namespace {

/** The text and kind of a failure, for the boxes and the report. */
void DescribeError(std::exception_ptr error, QString &message, int &kind)
{
    kind = fekOther;
    try {
        std::rethrow_exception(error);
    } catch (const EBackupWriteError &e) {
        message = e.Message();
        kind = e.Kind;
    } catch (const EZvException &e) {
        message = e.Message();
    } catch (const std::bad_alloc &) {
        message = QStringLiteral("Out of memory");
        kind = fekOutOfMemory;
    } catch (const std::exception &e) {
        message = QString::fromStdString(e.what());
    } catch (...) {
        message = QStringLiteral("Unknown error");
    }
}

QString ExceptionText(std::exception_ptr error)
{
    QString message;
    int kind;
    DescribeError(error, message, kind);
    return message;
}

QByteArray ReadWholeFile(const QString &fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EFileNotFoundError(QFileInfo(fileName).fileName());
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw EHalvikError(f.errorString() + QLatin1Char(' ') + fileName);
    return bytes;
}

/** One backup file's information; raises EHalvikError (with damagedText) for a
 *  damaged file. Any thread. */
std::unique_ptr<TBackupEntry> ReadBackupFileInfo(TBackupManager *owner, const QString &fileName,
                                                 const QString &damagedText)
{
    QByteArray property;
    try {
        TZipFileEx zip;
        zip.Open(fileName, zmRead);
        const int at = zip.IndexOf(QString::fromLatin1(BackupPropertyEntry));
        if (!HasEntry(zip, "Main.zvk") || at < 0 || zip.GetFileInfo(at).UncompressedSize > kMaxPropertySize)
            throw EHalvikError(damagedText);
        zip.Read(at, property);
        zip.Close();
    } catch (const EHalvikError &) {
        throw;
    } catch (const EZvException &) {
        throw EHalvikError(damagedText);
    }
    auto e = std::make_unique<TBackupEntry>(owner, fileName);
    e->ReadPropertyText(property);
    return e;
}

void RunLoad(TBackupManager *owner, bool hasProject, const TBackupProjectInfo &project, TBackupLoadMode mode,
             const QString &damagedText, std::vector<std::unique_ptr<TBackupEntry>> &out)
{
    try {
        const QStringList files = GetFilesBySuffix(GetBackupDir(), QLatin1String(BackupFileExt));
        for (int i = files.size() - 1; i >= 0; --i) {
            const QString &file = files[i];
            if (hasProject && !QFileInfo(file).fileName().contains(project.ID))
                continue;
            std::unique_ptr<TBackupEntry> e;
            if (mode == BlNormal) {
                try {
                    e = ReadBackupFileInfo(owner, file, damagedText);
                } catch (const EHalvikError &) {
                    // Not listed, and not removed: what does not read as our backup may be
                    // anything, and the clean-up dialog still lists it by its name.
                    WriteLog(QStringLiteral("A file of the backup folder does not read as a backup: ") + file);
                    continue;
                }
            } else {
                e = owner->ReadBackupFileName(file);
            }
            if (!e || (hasProject && !BackupBelongsToFile(*e, project)))
                continue;
            out.push_back(std::move(e));
        }
    } catch (...) {
        out.clear();
    }
}

} // namespace

struct TBackupManager::TLoadState {
    mutable std::mutex Lock;
    bool Loading = false;
    bool Writing = false;
    bool Destroyed = false; // main thread only
    std::thread Worker;     // the listing
    std::thread Writer;     // a timed backup's compression and write

    void JoinWriter()
    {
        if (Writer.joinable())
            Writer.join();
    }
};

/** A backup on its way: filled on the main thread, written by RunJob. */
struct TBackupManager::TBackupJob {
    QByteArray Container;
    QByteArray PropertyText;
    QDateTime Time;
    QString Path;
    QString ChangeCode;
    quint64 Serial = 0;
    std::unique_ptr<TBackupEntry> Entry;
    std::exception_ptr Error;
};

TBackupManager::TBackupManager(TProjectInfoCallback projectInfo)
    : FProjectInfo(std::move(projectInfo)), FWriter(std::make_shared<TBackupSaveFileWriter>()),
      FErrorReporter([](const QString &module, const QString &text) { TZorvLogger::Submit(module, text); }),
      FLoad(std::make_shared<TLoadState>())
{
    if (FProjectInfo) {
        FBackupTimer = std::make_unique<QTimer>();
        QTimer *timer = FBackupTimer.get();
        QObject::connect(timer, &QTimer::timeout, timer, [this] { TimerTick(); });
        int minutes = 10;
        if (TAppOption *options = GetAppOption())
            minutes = options->Project()->AutoBackupInternal;
        SetBackupInterval(minutes);
    }
}

TBackupManager::~TBackupManager()
{
    FLoad->Destroyed = true;
    if (FBackupTimer)
        FBackupTimer->stop();
    if (FLoad->Worker.joinable())
        FLoad->Worker.join();
    FLoad->JoinWriter();
    ClearLists();
}

int TBackupManager::BackupIntervalMs(int minutes)
{
    return (minutes >= 5 && minutes <= 60) ? minutes * 60000 : 600000;
}

void TBackupManager::SetFileWriter(std::shared_ptr<IBackupFileWriter> writer)
{
    FLoad->JoinWriter();
    FWriter = writer ? std::move(writer) : std::make_shared<TBackupSaveFileWriter>();
}

void TBackupManager::ClearLists()
{
    FAllBackupList.clear();
    qDeleteAll(FBackupList);
    FBackupList.clear();
}

// ---- timer ----------------------------------------------------------------

bool TBackupManager::BackupEnable() const
{
    return FBackupTimer && FBackupTimer->isActive();
}

void TBackupManager::SetBackupEnable(bool value)
{
    if (!FBackupTimer)
        return;
    if (value && FProjectInfo().UseBackup) {
        if (!FBackupTimer->isActive())
            FBackupTimer->start();
    } else {
        FBackupTimer->stop();
    }
}

void TBackupManager::SetBackupInterval(int minutes)
{
    if (FBackupTimer)
        FBackupTimer->setInterval(BackupIntervalMs(minutes));
}

void TBackupManager::SetBackupIntervalMs(int ms)
{
    if (FBackupTimer)
        FBackupTimer->setInterval(std::max(ms, 1));
}

int TBackupManager::BackupTimerInterval() const
{
    return FBackupTimer ? FBackupTimer->interval() : 0;
}

void TBackupManager::TimerTick()
{
    if (!FProjectInfo || FShowingError || !FProjectInfo().IsIdle)
        return; // busy: the timer keeps running and tries again
    if (FBackupTimer)
        FBackupTimer->stop();
    DoCreateBackupEntry(false, bmNormal, true);
    SetBackupEnable(true);
}

bool TBackupManager::IsBackupWriting() const
{
    std::lock_guard<std::mutex> g(FLoad->Lock);
    return FLoad->Writing;
}

void TBackupManager::WaitForBackup()
{
    FLoad->JoinWriter();
    while (IsBackupWriting())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

void TBackupManager::SetWorkerStatus(TBackupWorkerStatus status)
{
    if (FHooks.SetWorkerStatus)
        FHooks.SetWorkerStatus(status);
}

// ---- making backups --------------------------------------------------------

std::unique_ptr<TBackupManager::TBackupJob> TBackupManager::PrepareJob(QIODevice *container, TBackupMode mode,
                                                                      const TBackupProjectInfo &info)
{
    auto job = std::make_unique<TBackupJob>();
    job->Time = FClock ? FClock() : QDateTime::currentDateTime();
    // Whole seconds: the file name and the property entry carry no more.
    job->Time.setTime(QTime(job->Time.time().hour(), job->Time.time().minute(), job->Time.time().second()));
    const QString dir = GetBackupDir();
    if (!QDir().mkpath(dir))
        throw EBackupWriteError(QStringLiteral("Cannot create the backup folder ") + dir, GetFileErrorKind());
    job->Path = dir + QLatin1Char('/') + BackupFileName(info.ID, info.Name, job->Time);
    // Names carry whole seconds: a second backup within the same second takes the
    // next free second instead of replacing the first one.
    for (int i = 0; i < 60 && QFileInfo::exists(job->Path); ++i) {
        job->Time = job->Time.addSecs(1);
        job->Path = dir + QLatin1Char('/') + BackupFileName(info.ID, info.Name, job->Time);
    }
    job->ChangeCode = info.ChangeCode;
    job->Serial = FNextJobSerial++;

    job->Entry = std::make_unique<TBackupEntry>(this, job->Path);
    job->Entry->SetProjectID(info.ID);
    job->Entry->SetProjectName(info.Name);
    job->Entry->SetBackupTime(job->Time);
    job->Entry->SetProjectPath(info.FileName);
    job->Entry->SetProjectFileID(TZvFileIdentity::Of(info.FileName).ToString());
    job->Entry->SetProjectType(info.ProjectType);
    job->Entry->SetBackupMode(mode);
    job->PropertyText = job->Entry->PropertyText();

    // Our own buffer hands its bytes over without a copy.
    if (auto *buffer = qobject_cast<QBuffer *>(container))
        job->Container = buffer->data();
    else {
        container->seek(0);
        job->Container = container->readAll();
    }
    return job;
}

void TBackupManager::RunJob(TBackupJob &job, IBackupFileWriter &writer)
{
    try {
        const QByteArray bytes = BuildBackupFileBytes(job.Container, job.PropertyText, job.Time);
        job.Container.clear();
        QByteArray copy = bytes;
        QBuffer check(&copy);
        check.open(QIODevice::ReadOnly);
        if (!ValidateProjectFileFormat(&check))
            throw EZvException(QStringLiteral("Check the backup file is abnormal. Filename: ") + job.Path);
        writer.WriteFile(job.Path, bytes);
        if (!ValidateBackupFile(job.Path)) {
            QFile::remove(job.Path);
            throw EZvException(QStringLiteral("Check the backup file is abnormal. Filename: ") + job.Path);
        }
    } catch (...) {
        job.Error = std::current_exception();
    }
}

TBackupEntry *TBackupManager::AdoptEntry(std::unique_ptr<TBackupEntry> entry)
{
    TBackupEntry *result = entry.release();
    // A backup made within the same second replaced the file of the same name.
    for (int i = FBackupList.size() - 1; i >= 0; --i)
        if (FBackupList[i]->BackupFilename() == result->BackupFilename())
            delete FBackupList.takeAt(i);
    int at = 0;
    while (at < FBackupList.size() && FBackupList[at]->BackupTime() > result->BackupTime())
        ++at;
    FBackupList.insert(at, result);
    if (IsLoading())
        FMadeWhileLoading << result->BackupFilename();
    for (int i = FBackupList.size() - 1; i >= 0; --i)
        if (!FBackupList[i]->Validate())
            delete FBackupList.takeAt(i);
    ThinBackups(result);
    for (auto &group : FAllBackupList)
        group.removeIf([this](TBackupEntry *e) { return !FBackupList.contains(e); });
    FAllBackupList.removeIf([](const TBackupEntryList &group) { return group.isEmpty(); });
    return FBackupList.contains(result) ? result : nullptr;
}

void TBackupManager::ThinBackups(const TBackupEntry *made)
{
    if (!FProjectInfo)
        return;
    const TBackupProjectInfo info = FProjectInfo();
    int keptDays = 0;
    if (TAppOption *options = GetAppOption())
        keptDays = options->Project()->KeptBackupMaxAgeDays;
    const QDateTime now = FClock ? FClock() : QDateTime::currentDateTime();
    int timed = 0;
    // Newest first: the 61st timed backup of this file and every older one go. Copies of
    // replaced files go only by the age the options set; another file's backups (those of
    // the file before a Save As) are never this file's to thin.
    for (int i = 0; i < FBackupList.size();) {
        TBackupEntry *e = FBackupList[i];
        bool drop = false;
        if (e != made && BackupBelongsToFile(*e, info)) {
            if (IsKeptBackupMode(e->BackupMode()))
                drop = keptDays > 0 && e->BackupTime().daysTo(now) > keptDays;
            else
                drop = ++timed > MaxBackupCount;
        } else if (e == made && !IsKeptBackupMode(e->BackupMode())) {
            ++timed;
        }
        if (!drop) {
            ++i;
            continue;
        }
        FBackupList.removeAt(i);
        QFile::remove(e->BackupFilename());
        delete e;
    }
}

void TBackupManager::RememberChangeCode(const QString &code, quint64 serial)
{
    if (serial < FLastCodeSerial)
        return;
    FLastCodeSerial = serial;
    FLastBackupMainModuleRandomCode = code;
}

void TBackupManager::ReportBackupError(const QString &message, int kind)
{
    QString shown;
    if (kind == fekDiskFull)
        shown = MessageTable[msgBackupErrorByNotEnoughDiskSpace];
    else if (kind == fekOutOfMemory)
        shown = MessageTable[msgBackupErrorByOutOfMemory];
    if (!shown.isEmpty() && FShowErrors) {
        FShowingError = true;
        TAlert::Ok(shown);
        FShowingError = false;
    }
    if (FErrorReporter)
        FErrorReporter(QStringLiteral("TBackupManager.DoCreateBackupEntry"), shown.trimmed() + QLatin1Char(' ') + message);
    WriteLog(QStringLiteral("project backup error. info: ") + message);
}

TBackupEntry *TBackupManager::DoCreateBackupEntry(bool forced, TBackupMode mode, bool onWorker)
{
    std::unique_ptr<TBackupJob> job;
    try {
        CheckTrue(bool(FBackupCallback), QStringLiteral("No backup callback set."));
        if (onWorker && IsBackupWriting())
            return nullptr; // the previous one is still being written; the next tick tries again
        // The page on the canvas first: edited there, it is what the window shows, and
        // the change it makes to the project is what tells that a backup is due.
        if (forced || !FProjectInfo || FProjectInfo().IsIdle)
            StoreShownPage();
        const TBackupProjectInfo info = FProjectInfo ? FProjectInfo() : TBackupProjectInfo{};
        if (!forced && (!info.IsIdle || info.ChangeCode == FLastBackupMainModuleRandomCode))
            return nullptr;
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        {
            if (!forced)
                SetWorkerStatus(TBackupWorkerStatus::Backuping);
            struct TStatusBack {
                TBackupManager *Self;
                bool Active;
                ~TStatusBack()
                {
                    if (Active)
                        Self->SetWorkerStatus(TBackupWorkerStatus::Normal);
                }
            } statusBack{this, !forced};
            // The serialisation stays here; its compression moves to RunJob.
            TStoredEntriesScope stored;
            FBackupCallback(&buffer);
        }
        job = PrepareJob(&buffer, mode, info);
    } catch (...) {
        QString message;
        int kind;
        DescribeError(std::current_exception(), message, kind);
        ReportBackupError(message, kind);
        return nullptr;
    }

    if (!onWorker) {
        RunJob(*job, *FWriter);
        if (job->Error) {
            QString message;
            int kind;
            DescribeError(job->Error, message, kind);
            ReportBackupError(message, kind);
            return nullptr;
        }
        RememberChangeCode(job->ChangeCode, job->Serial);
        return AdoptEntry(std::move(job->Entry));
    }

    FLoad->JoinWriter();
    {
        std::lock_guard<std::mutex> g(FLoad->Lock);
        FLoad->Writing = true;
    }
    auto state = FLoad;
    auto writer = FWriter;
    std::shared_ptr<TBackupJob> shared(std::move(job));
    // The worker owns nothing of the manager: it gets the job and the writer and
    // hands the job back to the main thread, where the list is changed.
    try {
        FLoad->Writer = std::thread([this, state, writer, shared]() {
            RunJob(*shared, *writer);
            auto finish = [this, state, shared]() {
                {
                    std::lock_guard<std::mutex> g(state->Lock);
                    state->Writing = false;
                }
                if (state->Destroyed)
                    return;
                TBackupEntry *entry = nullptr;
                if (shared->Error) {
                    QString message;
                    int kind;
                    DescribeError(shared->Error, message, kind);
                    ReportBackupError(message, kind);
                } else {
                    RememberChangeCode(shared->ChangeCode, shared->Serial);
                    entry = AdoptEntry(std::move(shared->Entry));
                }
                if (FBackupDone)
                    FBackupDone(entry);
            };
            if (QCoreApplication *app = QCoreApplication::instance())
                QMetaObject::invokeMethod(app, finish, Qt::QueuedConnection);
            else {
                std::lock_guard<std::mutex> g(state->Lock);
                state->Writing = false;
            }
        });
    } catch (const std::system_error &e) {
        {
            std::lock_guard<std::mutex> g(FLoad->Lock);
            FLoad->Writing = false;
        }
        ReportBackupError(QString::fromStdString(e.what()), fekOther);
    }
    return nullptr;
}

void TBackupManager::StoreShownPage()
{
    if (!FHooks.StoreShownPage)
        return;
    // A page that cannot be written back leaves the project as it was: the backup is
    // made of that rather than not at all.
    try {
        FHooks.StoreShownPage();
    } catch (...) {
        WriteLog(QStringLiteral("project backup: the page shown could not be stored: ") +
                 ExceptionText(std::current_exception()));
    }
}

TBackupEntry *TBackupManager::ForceBackup(TBackupMode mode)
{
    FLoad->JoinWriter();
    if (FBackupTimer)
        FBackupTimer->stop();
    TBackupEntry *entry = DoCreateBackupEntry(true, mode, false);
    SetBackupEnable(true);
    return entry;
}

TBackupEntry *TBackupManager::ForceBackup(const QString &fileName, TBackupMode mode)
{
    if (FBackupTimer)
        FBackupTimer->stop();
    QBuffer buffer;
    buffer.setData(ReadWholeFile(fileName));
    buffer.open(QIODevice::ReadWrite);
    TBackupEntry *entry = SaveBackupFile(&buffer, mode);
    SetBackupEnable(true);
    return entry;
}

TBackupEntry *TBackupManager::SaveBackupFile(QIODevice *container, TBackupMode mode)
{
    FLoad->JoinWriter();
    const TBackupProjectInfo info = FProjectInfo ? FProjectInfo() : TBackupProjectInfo{};
    std::unique_ptr<TBackupJob> job = PrepareJob(container, mode, info);
    RunJob(*job, *FWriter);
    if (job->Error)
        std::rethrow_exception(job->Error);
    return AdoptEntry(std::move(job->Entry));
}

std::optional<TBackupProjectInfo> TBackupManager::ProjectInfoOf(const QByteArray &container)
{
    QByteArray bytes = container;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    if (!ValidateProjectFileFormat(&buffer))
        return std::nullopt;
    buffer.seek(0);
    QByteArray index;
    {
        TZipFileEx zip;
        zip.Open(&buffer, zmRead);
        zip.Read(QString::fromLatin1(kMainIndexEntry), index);
    }
    TBackupProjectInfo info;
    pugi::xml_document xml;
    if (XmlLoadFromBytes(xml, index)) {
        const pugi::xml_node root = xml.document_element();
        info.ID = ZvTrimControl(XmlGetAttrStr(root, "ID", QString()));
        info.Name = ZvTrimControl(XmlGetAttrStr(root, "name", QString()));
        const QString type = XmlGetAttrStr(root.child("params").child("projectParam"), "projectType", QString());
        info.ProjectType = type.compare(QLatin1String("ptTeamProject"), Qt::CaseInsensitive) == 0 ? ptTeamProject
                                                                                                   : ptPersonalProject;
    }
    return info;
}

QString TBackupManager::KeepReplacedFile(const QString &fileName, TBackupMode mode)
{
    if (fileName.isEmpty() || !QFileInfo(fileName).isFile())
        return {};
    // Whatever the caller's reason, such a copy is the only one of what the file held.
    if (!IsKeptBackupMode(mode))
        mode = bmReplacedFile;
    QByteArray bytes = ReadWholeFile(fileName);
    std::optional<TBackupProjectInfo> read = ProjectInfoOf(bytes);
    if (!read)
        return {}; // no project: nothing a restore could give back
    TBackupProjectInfo info = *read;
    if (info.ID.isEmpty())
        info.ID = QStringLiteral("unknown");
    if (info.Name.isEmpty())
        info.Name = QFileInfo(fileName).completeBaseName();
    info.FileName = fileName;
    TBackupManager keeper([info] { return info; });
    QBuffer container(&bytes);
    container.open(QIODevice::ReadOnly);
    TBackupEntry *entry = keeper.SaveBackupFile(&container, mode);
    return entry ? entry->BackupFilename() : QString();
}

bool TBackupManager::ValidateBackupFile(const QString &fileName)
{
    return QFileInfo(fileName).isFile() && ValidateProjectFileFormat(fileName);
}

// ---- restoring -------------------------------------------------------------

namespace {

TBackupManager::TRestoredFileListener &RestoredFileListener()
{
    static TBackupManager::TRestoredFileListener listener;
    return listener;
}

void TellRestored(const QString &fileName)
{
    if (!RestoredFileListener())
        return;
    // What the listener records only helps the next sync: a failure there is no failed restore.
    try {
        RestoredFileListener()(fileName);
    } catch (const std::exception &e) {
        WriteLog(QStringLiteral("The restored file's sync record: ") + QString::fromUtf8(e.what()));
    }
}

/** What a restore writes over AFileName: the backup's project, with the team state of the
 *  team project file it replaces. */
QByteArray RestoredBytes(const QByteArray &backupFile, const QString &fileName)
{
    QByteArray project = TBackupManager::ProjectContainerOf(backupFile);
    if (QFileInfo(fileName).isFile())
        project = RebaseRestoredTeamProject(project, ReadWholeFile(fileName));
    return project;
}

} // namespace

TBackupManager::TRestoredFileListener TBackupManager::SetRestoredFileListener(TRestoredFileListener listener)
{
    TRestoredFileListener old = std::move(RestoredFileListener());
    RestoredFileListener() = std::move(listener);
    return old;
}

QByteArray TBackupManager::ProjectContainerOf(const QByteArray &backupFile)
{
    QByteArray bytes = backupFile;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadWrite);
    TZipFileEx zip;
    zip.Open(&buffer, zmReadWrite);
    if (zip.IndexOf(QString::fromLatin1(BackupPropertyEntry)) < 0)
        return backupFile;
    // Whose copy it is and when it was made tells nothing about the project itself; in the
    // project file it would go to the cloud with the next upload.
    zip.Delete(QString::fromLatin1(BackupPropertyEntry));
    zip.Close();
    return buffer.data();
}

bool TBackupManager::RestoreProject(TBackupEntry *entry)
{
    if (!entry)
        return false;
    const TBackupProjectInfo info = FProjectInfo ? FProjectInfo() : TBackupProjectInfo{};
    if (info.FileName.isEmpty() || !QFileInfo(info.FileName).isFile()) {
        TAlert::Ok(MessageTable[msgBackupRestoreProjectBeforeSave]);
        return false;
    }
    // The reopening frees this manager and its entries: keep copies of all that
    // is needed afterwards.
    const QString projectName = entry->ProjectName();
    const QString backupPath = entry->BackupFilename();
    const TErrorReporter reporter = FErrorReporter;
    const TBackupHooks hooks = FHooks;
    const QString module = QStringLiteral("TZorvProjectTree.RestoreProject");
    try {
        if (!QFileInfo(backupPath).isFile())
            throw EFileNotFoundError(QFileInfo(backupPath).fileName());
        if (!ValidateBackupFile(backupPath))
            throw EHalvikError(MessageTable[msgBackupFileHasBeenDamaged]);
        // Read before the backup of the current state: keeping 60 may delete the
        // very file being restored.
        const QByteArray bytes = ReadWholeFile(backupPath);
        FLoad->JoinWriter();
        // Whether the window holds anything no backup has: the page on the canvas counts.
        StoreShownPage();
        const bool changed = FProjectInfo().ChangeCode != FLastBackupMainModuleRandomCode;
        TBackupEntry *current = DoCreateBackupEntry(false, bmBeforeRestore, false);
        if (!FProjectInfo().IsIdle)
            return false; // busy: nothing is copied and nothing reopened
        // Unsaved changes would be lost with nothing to go back to.
        if (changed && !current)
            throw EZvException(QStringLiteral("The current state could not be backed up before the restore."));
        // Another program's or instance's version of the file, written since the project
        // read it, is in no backup yet: it goes into one before the restore replaces it.
        if (hooks.IsFileChangedOutside && hooks.IsFileChangedOutside()) {
            try {
                KeepReplacedFile(info.FileName, bmNormal);
            } catch (...) {
                WriteLog(QStringLiteral("RestoreProject: ") + ExceptionText(std::current_exception()));
                throw EHalvikError(FormatMsg(msgProjectReplacedFileNotKept, {QFileInfo(info.FileName).fileName()}));
            }
        }
        if (FBackupTimer)
            FBackupTimer->stop();
        SetWorkerStatus(TBackupWorkerStatus::Restore);
        try {
            WriteProjectFileSafely(info.FileName, RestoredBytes(bytes, info.FileName));
        } catch (...) {
            SetWorkerStatus(TBackupWorkerStatus::Normal);
            SetBackupEnable(true);
            throw;
        }
        SetWorkerStatus(TBackupWorkerStatus::Normal);
        TellRestored(info.FileName);
        if (!info.TeamSyncID.isEmpty() && hooks.FreeTeamLocks)
            hooks.FreeTeamLocks(info.TeamSyncID);
        if (hooks.ReopenProject)
            hooks.ReopenProject(); // nothing of this manager is touched after this
        return true;
    } catch (const EFileNotFoundError &e) {
        if (reporter)
            reporter(module, e.Message());
        TAlert::Ok(FormatMsg(msgBackupRestoreFailureByFileNotFound, {projectName, e.Message()}));
    } catch (const EHalvikError &e) {
        if (reporter)
            reporter(module, e.Message());
        TAlert::Ok(e.Message());
    } catch (...) {
        if (reporter)
            reporter(module, ExceptionText(std::current_exception()));
        TAlert::Ok(MessageTable[msgBackupRestoreFailure]);
    }
    return false;
}

bool TBackupManager::RestoreProjectByGlobal(TBackupEntry *entry, const std::function<void(const QString &)> &proc)
{
    try {
        if (!entry || !entry->Validate())
            throw EZvException(QStringLiteral("file not found."));
        if (!ValidateBackupFile(entry->BackupFilename()))
            throw EHalvikError(MessageTable[msgBackupFileHasBeenDamaged]);
        // The path inside the backup is only a suggestion: the file it names is
        // written only when the user picks it.
        QString suggested = entry->ProjectPath();
        if (suggested.isEmpty() && entry->ProjectType() == ptTeamProject) {
            try {
                suggested = TEnterpriseFileManager().MakeFilePath(entry->ProjectName(), entry->ProjectID(), QString(),
                                                                  false);
            } catch (const EZvException &) {
                suggested.clear();
            }
        }
        if (!FRestoreTarget)
            throw EHalvikError(QStringLiteral("No place to restore the backup to."));
        const QString target = FRestoreTarget->PickRestorePath(*entry, suggested);
        if (target.isEmpty())
            return false;
        // A project open for editing is its window's: a restore over its file would be
        // undone by its next save, or lose what the window holds.
        if (TProjectManager::IsProjectFileOpen(target)) {
            TAlert::Ok(FormatMsg(msgProjectFileOpenNotReplaced, {QFileInfo(target).fileName()}));
            return false;
        }
        const QByteArray bytes = RestoredBytes(ReadWholeFile(entry->BackupFilename()), target);
        try {
            KeepReplacedFile(target, bmBeforeRestore);
        } catch (...) {
            WriteLog(QStringLiteral("RestoreProjectByGlobal: ") + ExceptionText(std::current_exception()));
            TAlert::Ok(FormatMsg(msgProjectReplacedFileNotKept, {QFileInfo(target).fileName()}));
            return false;
        }
        if (!QDir().mkpath(QFileInfo(target).absolutePath()))
            throw EHalvikError(QStringLiteral("Cannot create the folder of ") + target);
        WriteProjectFileSafely(target, bytes);
        TellRestored(target);
        if (proc)
            proc(target);
        return true;
    } catch (...) {
        if (FErrorReporter)
            FErrorReporter(QStringLiteral("RestoreProjectByGlobal"), ExceptionText(std::current_exception()));
        TAlert::Ok(MessageTable[msgBackupRestoreFailure]);
    }
    return false;
}

// ---- listing ---------------------------------------------------------------

std::unique_ptr<TBackupEntry> TBackupManager::ReadBackupFile(const QString &fileName) const
{
    return ReadBackupFileInfo(const_cast<TBackupManager *>(this), fileName, MessageTable[msgBackupFileHasBeenDamaged]);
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
    // The time is the last part and holds no dash; a title may hold any number of them.
    const int dash = rest.lastIndexOf(QLatin1Char('-'));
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
    FMadeWhileLoading.clear();
    auto state0 = FLoad;
    auto finish = [this, state0](std::vector<std::unique_ptr<TBackupEntry>> entries) {
        if (state0->Destroyed)
            return;
        TBackupEntryList list;
        QSet<QString> listed;
        for (auto &e : entries) {
            listed.insert(e->BackupFilename());
            list << e.release();
        }
        // Backups made while the worker read the folder stay even when it missed them.
        for (int i = FBackupList.size() - 1; i >= 0; --i) {
            TBackupEntry *e = FBackupList[i];
            if (FMadeWhileLoading.contains(e->BackupFilename()) && !listed.contains(e->BackupFilename()) &&
                e->Validate())
                list << FBackupList.takeAt(i);
        }
        FMadeWhileLoading.clear();
        ClearLists();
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
    // Everything the worker needs is taken here, on the main thread; it builds
    // its own vector, and the manager's lists are replaced on the main thread.
    const bool hasProject = bool(FProjectInfo);
    const TBackupProjectInfo project = hasProject ? FProjectInfo() : TBackupProjectInfo{};
    const TBackupLoadMode mode = FLoadMode;
    const QString damaged = MessageTable[msgBackupFileHasBeenDamaged];
    auto alive = std::make_shared<std::function<void(std::vector<std::unique_ptr<TBackupEntry>>)>>(finish);
    FLoad->Worker = std::thread([this, hasProject, project, mode, damaged, alive]() {
        auto result = std::make_shared<std::vector<std::unique_ptr<TBackupEntry>>>();
        RunLoad(this, hasProject, project, mode, damaged, *result);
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
        if (fi.fileName().endsWith(QLatin1String(BackupFileExt), Qt::CaseSensitive)) {
            total += fi.size();
        } else if (ZvIsOwnTemporary(fi.absoluteFilePath())) {
            // A backup write stopped before its end (the program killed): ours, and of no use.
            if (!QFile::remove(fi.absoluteFilePath()))
                total += fi.size();
        }
        // Anything else someone put here is theirs, and stays.
    }
    return total;
}
