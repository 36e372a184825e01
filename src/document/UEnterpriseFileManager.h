#pragma once

#include <document/UTeamProjectRevisions.h>

#include <QDateTime>
#include <QList>
#include <QString>

/** A team project found on disk that was never uploaded. */
struct TLocalTeamProjectInfo
{
    QString Title;
    QString ID;
    bool IsPublished = false;
    bool IsMine = true;
    QString LocalPath;
    QDateTime UpdateTime;
};

/** True when a name taken from a title or from server data may stand in a file name:
 *  not empty unless AllowEmpty, no separators, no "..", no control characters, no
 *  characters that other systems refuse, at most MaxFileNamePartLength characters. */
bool IsSafeFileNamePart(const QString &AName, bool AllowEmpty = false);
constexpr int MaxFileNamePartLength = 120;

/** Team projects on disk: "<title>_<project id>_<sync id>.zvt" in the team-project folder. */
class TEnterpriseFileManager : public ITeamProjectFiles
{
public:
    /** Uses AFolder (created when missing); empty means the data folder's "enterprise". */
    explicit TEnterpriseFileManager(const QString &AFolder = QString());

    QString GetFileFolder() const { return FFolder; }
    /** Raises EHalvikError when a part is not a safe file-name part (the sync ID and
     *  the ID may be empty). With AIsDeletedLocalFile older files of the project go first. */
    QString MakeFilePath(const QString &ATitle, const QString &AGuid, const QString &ASyncID,
                         bool AIsDeletedLocalFile) override;
    QString GetFilePathByGuid(const QString &AGuid);
    QString GetFilePathBySyncID(const QString &ASyncID) override;
    static QString GetFileTitleName(const QString &AFilePath);
    /** Removes a team project file after keeping it among the backups (KeepReplacedFile);
     *  false, with the file left, when it could not be kept or removed. */
    static bool DeleteFileByFilePath(const QString &AFilePath);
    bool DeleteFileBySyncID(const QString &ASyncID);
    QList<TLocalTeamProjectInfo> GetLocalFileProjects();

    /** The parts of a team file name (without folder and extension, trimmed) split at "_". */
    static QStringList ParseFileName(const QString &AFilePath);

private:
    QStringList ListFiles();
    QString FFolder;
};

/** The process-wide manager over the data folder's "enterprise" folder. */
TEnterpriseFileManager &EnterpriseFileManager();

/** The share-password rule: fewer than 50 characters, no blank. */
bool IsValidPasswordText(const QString &AText);
/** The trimmed text takes more bytes in a multi-byte encoding than it has characters. */
bool HasMultiByteChars(const QString &AText);
/** The avatar's letter and colour (32-bit ARGB) for a user name. */
quint32 GetAvatarLetterAndColor(const QString &AName, QString &ALetter);
