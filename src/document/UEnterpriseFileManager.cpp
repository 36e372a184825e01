/*
 * Manages a folder of team project files in which the file name is the only index: title, project
 * ID and sync ID are joined with "_" when a path is made and split again when a file is looked up.
 * Lookups list the folder afresh each time, so nothing cached can go stale. A file is handed to
 * the backups before it is deleted. Two small helpers for share passwords and avatars follow at
 * the end.
 */
#include <document/UEnterpriseFileManager.h>
#include <document/UZorvBackup.h>

#include <foundation/HalvikError.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UZorvDataDirs.h>

#include <QDir>
#include <QFileInfo>

#include <cmath>

bool IsSafeFileNamePart(const QString &AName, bool AllowEmpty)
{
    if (AName.isEmpty())
        return AllowEmpty;
    if (AName.size() > MaxFileNamePartLength)
        return false;
    // The double dot is refused anywhere, so "a..b" fails as well as "..".
    if (AName == QLatin1String(".") || AName.contains(QLatin1String("..")))
        return false;
    for (QChar C : AName) {
        if (C.unicode() < 0x20 || C.unicode() == 0x7F)
            return false;
        if (QStringLiteral("/\\:*?\"<>|").contains(C))
            return false;
    }
    return true;
}

TEnterpriseFileManager::TEnterpriseFileManager(const QString &AFolder)
    : FFolder(AFolder.isEmpty() ? GetAppDataDir() + QStringLiteral("/enterprise") : AFolder)
{
    QDir().mkpath(FFolder);
}

QStringList TEnterpriseFileManager::ListFiles()
{
    // Created again here because the folder may have been removed since the constructor ran.
    QDir().mkpath(FFolder);
    QStringList Result;
    // Sorted by name, so a lookup with several matches returns the first in that order.
    const QFileInfoList Infos = QDir(FFolder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo &Info : Infos)
        Result << Info.absoluteFilePath();
    return Result;
}

QStringList TEnterpriseFileManager::ParseFileName(const QString &AFilePath)
{
    // Only the last extension is cut and empty parts are kept: "Shop 1.2_G7_15.zvt" gives "Shop
    // 1.2", "G7", "15", and "Shop_G7_.zvt" gives "Shop", "G7" and an empty sync ID.
    return QFileInfo(AFilePath).completeBaseName().trimmed().split(QLatin1Char('_'));
}

QString TEnterpriseFileManager::MakeFilePath(const QString &ATitle, const QString &AGuid, const QString &ASyncID,
                                             bool AIsDeletedLocalFile)
{
    // Checked before anything is deleted, so a refused name leaves the older files in place.
    if (!IsSafeFileNamePart(ATitle, true) || !IsSafeFileNamePart(AGuid, true) || !IsSafeFileNamePart(ASyncID, true))
        throw EHalvikError(QStringLiteral("Invalid team project file name: ") + ATitle);
    if (AIsDeletedLocalFile) {
        if (!AGuid.isEmpty()) {
            const QString Old = GetFilePathByGuid(AGuid);
            if (!Old.isEmpty() && !DeleteFileByFilePath(Old))
                throw EHalvikError(QStringLiteral("The old team project file was not removed: ") + Old);
        }
        // An empty sync ID must not be searched for: it would match the file of some other project
        // that has none yet. The lookup runs after the deletion above, so a file matching both IDs
        // is not found twice.
        if (!ASyncID.isEmpty()) {
            const QString Old = GetFilePathBySyncID(ASyncID);
            if (!Old.isEmpty() && !DeleteFileByFilePath(Old))
                throw EHalvikError(QStringLiteral("The old team project file was not removed: ") + Old);
        }
    }
    return FFolder + QLatin1Char('/') + ATitle + QLatin1Char('_') + AGuid + QLatin1Char('_') + ASyncID +
           QStringLiteral(".zvt");
}

QString TEnterpriseFileManager::GetFilePathByGuid(const QString &AGuid)
{
    for (const QString &Path : ListFiles()) {
        const QStringList Parts = ParseFileName(Path);
        if (Parts.size() > 2 && Parts.at(1) == AGuid)
            return Path;
    }
    return QString();
}

QString TEnterpriseFileManager::GetFilePathBySyncID(const QString &ASyncID)
{
    for (const QString &Path : ListFiles()) {
        const QStringList Parts = ParseFileName(Path);
        if (Parts.size() == 3 && Parts.at(2) == ASyncID)
            return Path;
    }
    return QString();
}

QString TEnterpriseFileManager::GetFileTitleName(const QString &AFilePath)
{
    // A name without "_" has no title part: "Shop.zvt" gives an empty string, "Shop_G7_15.zvt"
    // gives "Shop".
    const QStringList Parts = QFileInfo(AFilePath).fileName().split(QLatin1Char('_'));
    return Parts.size() >= 2 ? Parts.first() : QString();
}

bool TEnterpriseFileManager::DeleteFileByFilePath(const QString &AFilePath)
{
    // A file that is already gone counts as deleted.
    if (!QFileInfo::exists(AFilePath))
        return true;
    try {
        // Saved pages not synced yet may be in it alone: it goes into the backups first,
        // and stays where it is when it cannot.
        TBackupManager::KeepReplacedFile(AFilePath);
        DeleteFileForce(AFilePath, true);
    } catch (...) {
        return false;
    }
    // Success is judged by looking at the disk again.
    return !QFileInfo::exists(AFilePath);
}

bool TEnterpriseFileManager::DeleteFileBySyncID(const QString &ASyncID)
{
    const QString Path = GetFilePathBySyncID(ASyncID);
    return Path.isEmpty() || DeleteFileByFilePath(Path);
}

QList<TLocalTeamProjectInfo> TEnterpriseFileManager::GetLocalFileProjects()
{
    QList<TLocalTeamProjectInfo> Result;
    if (!QDir(FFolder).exists()) {
        QDir().mkpath(FFolder);
        return Result;
    }
    for (const QString &Path : ListFiles()) {
        const QStringList Parts = ParseFileName(Path);
        // An empty third part marks a project without a sync ID; names with another number of
        // parts are skipped.
        if (Parts.size() != 3 || !Parts.at(2).isEmpty())
            continue;
        TLocalTeamProjectInfo Info;
        Info.Title = Parts.first();
        Info.LocalPath = Path;
        Info.UpdateTime = QFileInfo(Path).lastModified();
        Result << Info;
    }
    return Result;
}

TEnterpriseFileManager &EnterpriseFileManager()
{
    static TEnterpriseFileManager Manager;
    return Manager;
}

bool IsValidPasswordText(const QString &AText)
{
    // 49 characters is the longest accepted text; an empty one passes.
    return AText.size() < 50 && !AText.contains(QLatin1Char(' '));
}

bool HasMultiByteChars(const QString &AText)
{
    const QString T = AText.trimmed();
    // Characters outside Latin-1 take more than one byte in every multi-byte code page.
    for (QChar C : T)
        if (C.unicode() > 0xFF)
            return true;
    return false;
}

quint32 GetAvatarLetterAndColor(const QString &AName, QString &ALetter)
{
    static const quint32 Colors[6] = {0xFF9ACB5B, 0xFF47BDD8, 0xFFF4BE48, 0xFF6CC64F, 0xFFF4A852, 0xFFFF7E59};
    if (AName.trimmed().isEmpty()) {
        ALetter.clear();
        return Colors[5];
    }
    ALetter = AName.left(1).toUpper();
    const double D = HasMultiByteChars(AName) ? 2.0 : 4.0;
    // The name's length picks the colour, one step per four characters, or per two with characters
    // beyond Latin-1. "Alexander" has 9, so 8 / 4 gives index 2; a three-character Chinese name
    // gives 2 / 2 = 1. From 21 or 11 characters on, the last colour is used.
    int Index = static_cast<int>(std::trunc((AName.size() - 1) / D));
    if (Index > 5)
        Index = 5;
    if (Index < 0)
        Index = 0;
    return Colors[Index];
}
