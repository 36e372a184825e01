#pragma once

// The personal cloud's wire and disk formats: the requests of "/sync/" with their reply
// keys, the project index of entry checksums, the push patch, the merge of a pull patch
// into the local project file, and the sync record "syncRecord.xml".

#include "UCloudTypes.h"

#include <foundation/HalvikError.h>
#include <foundation/UZorvEnums.h>

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QIODevice;

/** One cloud project as the personal cloud passes it around. */
struct TCloudProjectInfo {
    QString ID;
    /** The project name, which is the project's key in the cloud. */
    QString Name;
    QString Path;
    QDateTime LatestVersionTime;
    /** LatestVersionTime as "yyyy-MM-dd hh:mm". */
    QString LastDate;
    QString IndexJson;
    /** The view code; kept only for phone and tablet projects. */
    QString key;
    bool PublishedState = false;
    QString Version;
    QString PageVersion;
    QString URL;
    QString Password;
    TZorvPlatform Platform = MtMobile;
};

/** A failure of the sync formats; the message is the user's text. */
class ECloudSyncError : public EHalvikError
{
public:
    using EHalvikError::EHalvikError;
};

/** Where the format routines send their error reports (module, text); the web
 *  service's error report unless a caller (a test) gives its own. */
using TCloudReport = std::function<void(const QString &AModule, const QString &AText)>;
void SubmitCloudReport(const QString &AModule, const QString &AText);

namespace CloudSync {

/** Folder of the page thumbnails in a project container; never synchronised. */
extern const QString ThumbnailFolder;
/** The largest pull patch or project download the client accepts. */
constexpr qint64 MaxDownloadBytes = 256LL * 1024 * 1024;

/** Decimal Unix seconds of a local date-time. */
QString DateTimeToUnixText(const QDateTime &ALocal);
/** Local time of Unix seconds. */
QDateTime UnixToLocal(qint64 ASeconds);

bool IsSyncedEntry(const QString &AName);

/** The project name as a plain file name (with ".zv") for the save dialog: no folder
 *  part, no character a file system refuses, never empty. */
QString ProjectFileNameOf(const QString &AName);

/** The index text of a project container: [{"name", "MD5"}] in entry order, folders and
 *  thumbnails left out. Raises ECloudSyncError ("Errors in file index.") after a report. */
QString BuildProjectIndex(QIODevice *AStream, const TCloudReport &AReport = SubmitCloudReport);
QString GetProjectIndex(const QString &AFileName, const TCloudReport &AReport = SubmitCloudReport);

/** How many pages an index names (its "ZBX/" entries): what the service counts for the
 *  version the index becomes. */
int PageCountOfIndex(const QString &AIndexJson);

/** The project ID a project file's index names; empty when it names none or the file
 *  cannot be read. */
QString ProjectIDOfFile(const QString &AFileName);
/** Whether two project IDs name different projects: both known, and unequal once braces
 *  and letter case are set aside. An ID not known tells nothing. */
bool IsOtherProject(const QString &ALocalID, const QString &ACloudID);

/** Whether a downloaded project may be written to AFileName: not over a project open for
 *  editing (here or in another instance); when it may not, the user is told why. */
bool CheckDownloadTarget(const QString &AFileName);
/**
 * Writes a downloaded project to AFileName, whole or not at all. A project open for
 * editing is never written over; an existing project file is first kept among its own
 * backups. Raises ECloudSyncError with the text to show when it refuses, and what the
 * write raises when that fails (bytes that are no project among them).
 */
void WriteDownloadedProject(const QString &AFileName, const QByteArray &AData);

/** The names a push object asks for: "added", then "updated", each once. */
QStringList PushNames(const QJsonObject &APush);
/** The "removed" names of a pull object. */
QStringList RemovedNames(const QJsonObject &APull);
/** The names of ANames the project holds (lookup ignores case), in ANames' order. */
QStringList ExistingNames(const QString &AFileName, const QStringList &ANames);

/** A new temporary zip with the named entries of the project; the caller deletes it.
 *  Deflated entries are copied as stored. Raises ECloudSyncError. */
QString ExtractPatch(const QString &AFileName, const QStringList &ANames);

/**
 * Merges a pull patch into the project file: the patch's entries, then the local ones
 * that are not thumbnails, not removed (exact names) and not in the patch (ignoring
 * case). The file is replaced only by a complete, checked container; any failure
 * reports, raises ECloudSyncError ("Errors in merging patch packages…") and leaves the
 * file byte for byte.
 */
void MergePatch(const QString &AFileName, const QByteArray &APatch, const QStringList &ARemoved,
                const TCloudReport &AReport = SubmitCloudReport);

/** A project of the list reply. */
TCloudProjectInfo ProjectFromListItem(const QJsonObject &AItem);
/** The projects of a list reply; *AReadable false (and no project) when "projects" is no
 *  array or one of them is no object with an ID. Never raises. */
QList<TCloudProjectInfo> ReadProjectList(const QJsonObject &AReply, bool *AReadable = nullptr);
/** A project as the list reply carries it; ProjectFromListItem reads it back the same. */
QJsonObject ProjectToListItem(const TCloudProjectInfo &AInfo);

/** What the pre-sync reply says, reading only its listed keys. */
struct TPreSyncReply {
    bool HasPush = false;
    bool HasPull = false;
    QJsonObject Push;
    QJsonObject Pull;
    QString ID;
    QDateTime LatestVersionTime;
    int LatestVersionPageCount = 0;
    /** The project ID the cloud's newest version names (empty from a service that does
     *  not tell it): the cloud may hold another project under the same name. */
    QString LatestVersionProjectID;
    /** "basedVersion" of push: empty means the cloud has no copy yet. */
    QString BasedVersion() const { return Push.value(QStringLiteral("basedVersion")).toVariant().toString(); }
};
TPreSyncReply ReadPreSyncReply(const QJsonObject &AReply);
/** The state a pre-sync reply leads to: both instructions a conflict, one of them a pull
 *  or a push, none "in step"; AIsNewProject tells a push to a cloud without a copy. */
TSyncState StateOf(const TPreSyncReply &AReply, bool *AIsNewProject = nullptr);
/** What the user reads for a refusal of the personal cloud (its reply's code): the service
 *  words its refusals in English only, so the client says them in the interface's language;
 *  the service's own words go to the log. */
QString RefusalText(int ACode, const QString &AServiceText);
/** The same for a picture sent to "/upload/image": there a damaged or too large request is
 *  a picture the cloud does not take. */
QString IconRefusalText(int ACode, const QString &AServiceText);

} // namespace CloudSync

/** The requests of the personal cloud. Each reports once, on the main thread: the
 *  failure with the service's message, or the sync requests' network message when no
 *  reply came. The signed-in token goes with every request and is never logged. */
namespace CloudRequests {

using TFail = std::function<void(const QString &AMessage)>;

/** ABasedIndex, when known, is the index of the cloud copy the local copy derives from
 *  (the one last in step with it, TSyncBaseRecord); sent as "basedIndex". Without it the
 *  service cannot tell changes made here from changes made in the cloud, and answers a
 *  conflict whenever the local copy differs from every cloud version. */
void PreSync(QObject *AOwner, const QString &ATitle, const QString &AIndex, const QDateTime &AUpdateTime,
             std::function<void(const CloudSync::TPreSyncReply &)> ASuccess, TFail AFail,
             const QString &ABasedIndex = QString());
/** AProgress: per cent of the request sent. */
void Push(QObject *AOwner, const QString &ATitle, const QString &APatchFile, const QJsonObject &APush,
          const QString &AMessage, std::function<void(const QString &AID)> ASuccess, TFail AFail,
          std::function<void(int)> AProgress = {});
void Pull(QObject *AOwner, const QString &ATitle, const QJsonObject &APull,
          std::function<void(const QString &AID, const QString &AURL)> ASuccess, TFail AFail);
/** The body of a download address, refused beyond CloudSync::MaxDownloadBytes. */
void DownloadBytes(QObject *AOwner, const QString &AURL, std::function<void(int)> AProgress,
                   std::function<void(const QByteArray &)> ASuccess, TFail AFail);
void Exists(QObject *AOwner, const QString &ATitle, std::function<void(bool)> ASuccess, TFail AFail);
/** The whole project's download address. */
void DownloadProject(QObject *AOwner, const QString &AID, std::function<void(const QString &AURL)> ASuccess,
                     TFail AFail);
void Delete(QObject *AOwner, const QString &AID, std::function<void()> ASuccess, TFail AFail);
void List(QObject *AOwner, std::function<void(const QList<TCloudProjectInfo> &)> ASuccess, TFail AFail);
struct TPublishResult {
    QString Key, ShareURL, Password, URL;
};
void Publish(QObject *AOwner, const QString &AID, std::function<void(const TPublishResult &)> ASuccess, TFail AFail);
void Unpublish(QObject *AOwner, const QString &AID, std::function<void()> ASuccess, TFail AFail);
void SetConfig(QObject *AOwner, const QString &AID, const QString &AConfig, std::function<void()> ASuccess,
               TFail AFail);
void UploadIcon(QObject *AOwner, const QString &AFileName, std::function<void(const QString &AURL)> ASuccess,
                TFail AFail);
void SetPassword(QObject *AOwner, const QString &AID, const QString &APassword, std::function<void()> ASuccess,
                 TFail AFail);
/** The revisions reply as sent ("code", "message", "revisions" of "AddTime", "Message",
 *  "URL"); a failure arrives as a reply with its code and message (code 1, no message,
 *  when no answer came). */
void Revisions(QObject *AOwner, const QString &ATitle, std::function<void(const QJsonObject &AReply)> AReply);

} // namespace CloudRequests

/** The list request of "My cloud projects". */
struct TCloudRequest {
    /** Bound to AOwner; AFinished runs first on any outcome. A failure carries the reply's
     *  message, empty when no answer (or no readable list) came. */
    static void ListSyncProject(std::function<void(const QList<TCloudProjectInfo> &)> ASuccess,
                                std::function<void(const QString &)> AFailure, std::function<void()> AFinished,
                                QObject *AOwner);
};

/** The projects known to be in the cloud, with whether closing one runs the closing sync;
 *  kept in "syncRecord.xml". Reading and saving never raise. */
class TSyncRecordManager
{
public:
    struct TItem {
        QString FileName;
        bool NeedTipsByClosing = true;
    };
    explicit TSyncRecordManager(const QString &AFileName);

    void Load();
    void Save() const;
    const QList<TItem> &Items() const { return FItems; }
    int IndexOf(const QString &AName) const;
    /** Adds the name when missing; returns its item. */
    TItem &Ensure(const QString &AName);
    void Remove(const QString &AName);
    void Clear() { FItems.clear(); }

private:
    QString FFileName;
    QList<TItem> FItems;
};

/**
 * The cloud copy each local project file was last in step with, by file and project name:
 * its project index, recorded when a sync found both equal, after a push, after a merged
 * pull and after a project was downloaded into the file. The pre-sync sends it so that the
 * service tells what changed in the cloud since from what changed here. Kept in its own
 * JSON file beside the sync record ("syncBases.json"), read and written at every use so
 * that instances sharing the data folder see each other's syncs; never raises.
 */
class TSyncBaseRecord
{
public:
    struct TItem {
        QString Path;
        QString Name;
        /** The project index text (compact JSON). */
        QString Index;
    };
    explicit TSyncBaseRecord(const QString &AFileName);

    /** The index last in step with the file for the project name; empty when not known. */
    QString Based(const QString &APath, const QString &AName) const;
    /** Records the index for the file and name (the newest last); an empty index forgets it. */
    void Set(const QString &APath, const QString &AName, const QString &AIndex);
    /** What the file holds now, the items it cannot read left out. */
    QList<TItem> Items() const;
    const QString &FileName() const { return FFileName; }

    /** The most files kept; the oldest go first. */
    static constexpr int MaxItems = 500;

    /**
     * A restore from a backup wrote the personal project file: what it holds now is the
     * user's own, to be uploaded or, where the cloud changed too, asked about. A recorded
     * base other than the file's content already says so. When the file holds exactly the
     * recorded base (or none is recorded, and the service would take a copy equal to one of
     * its versions for one that has nothing of its own), the base becomes RestoredBase:
     * the next sync then asks the conflict question instead of downloading the cloud's newer
     * version over what was restored. Team project files are left alone; never raises.
     */
    void TakeRestored(const QString &APath);
    /** The base of a file restored from a backup: an index no cloud version has. */
    static inline const QString RestoredBase = QStringLiteral("[]");

private:
    void Write(const QList<TItem> &AItems) const;

    QString FFileName;
};
