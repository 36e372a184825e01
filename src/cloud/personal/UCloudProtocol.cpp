/*
 * Covers both ends of the personal cloud sync: the requests to the service and the work on project
 * containers on disk. An index of entry names and MD5 sums goes out with PreSync, and StateOf
 * reads from the reply whether to push, pull or settle a conflict. ExtractPatch packs the entries
 * for a push, and MergePatch rebuilds the project file from a pulled patch and the old entries.
 * Requests answer through success and failure callbacks, while the container work raises
 * exceptions. Two small records on disk hold the closing tips per file and the index a project was
 * last based on.
 */
#include "UCloudProtocol.h"

#include "UPublishTypes.h"

#include <document/UZorvBackup.h>
#include <document/UZorvProjectFile.h>
#include <document/UZorvProjectManager.h>
#include <document/ZipFileEx.h>
#include <foundation/HalvikHttpUtils.h>
#include <foundation/HalvikLogger.h>
#include <foundation/HalvikOptionBase.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UHttpUtilsEx.h>
#include <foundation/UMessageID.h>
#include <foundation/UMessageTable.h>
#include <foundation/UURLHelper.h>
#include <foundation/UZorvAlert.h>
#include <foundation/UZorvLoggers.h>

#include <openssl/evp.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMetaEnum>
#include <QSaveFile>
#include <QSet>
#include <QTemporaryFile>
#include <QTimeZone>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <limits>

void SubmitCloudReport(const QString &AModule, const QString &AText)
{
    TZorvLogger::Submit(AModule, AText);
}

namespace CloudSync {

const QString ThumbnailFolder = QStringLiteral("9A5BF20F-8912-4F74-9E2A-3A99ECE6F33E");

namespace {

const QString MergeModule = QStringLiteral("TZIPManager.Meger");

// The whole content is returned, so the file is closed again before the caller works on the bytes.
// A file that cannot be opened raises the system's error text, which the callers log or report
// before they put their own message in its place.
QByteArray ReadWholeFile(const QString &AFileName)
{
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EHalvikError(file.errorString());
    return file.readAll();
}

/** A project container read whole into memory and opened for reading: the file may
 *  change on disk while it is in use. Raises when it cannot be read. */
class TLoadedContainer
{
public:
    explicit TLoadedContainer(const QString &AFileName)
        : FData(ReadWholeFile(AFileName))
        , FBuffer(&FData)
    {
        FBuffer.open(QIODevice::ReadOnly);
        Zip.Open(&FBuffer, zmRead);
    }

private:
    // The order of these members matters. FBuffer points at FData and Zip reads from FBuffer, so
    // they are built in this order and destroyed in reverse; moving Zip or FBuffer above FData
    // would leave one of them using something already gone.
    QByteArray FData;
    QBuffer FBuffer;

public:
    TZipFileEx Zip;
};

/** A patch name that stays a plain relative name in any folder the container is ever
 *  unpacked to: no drive, no root, no "..". */
/** The crypto library's MD5 in upper-case hexadecimal: several times faster than Qt's own
 *  on the tens of megabytes an index reads, and the same digits. */
QString Md5Hex(const QByteArray &ABytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(ABytes.constData(), size_t(ABytes.size()), digest, &length, EVP_md5(), nullptr) != 1)
        throw EHalvikError(QStringLiteral("MD5 is not available."));
    // The digest length comes from the library: 16 bytes for MD5, hence 32 digits. Upper case is
    // part of the index format, and TSyncBaseRecord::TakeRestored raises the case of both sides
    // before it compares.
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), int(length)).toHex().toUpper());
}

bool IsSafeEntryName(const QString &AName)
{
    // The colon rules out drive forms such as "C:x", and the leading slash or backslash rules out
    // a root. A zero character is refused because it would end the name early for system calls
    // that take C strings.
    if (AName.isEmpty() || AName.startsWith(QLatin1Char('/')) || AName.startsWith(QLatin1Char('\\')) ||
        AName.contains(QLatin1Char(':')) || AName.contains(QChar(0)))
        return false;
    // Backslashes count as separators too, so "a\..\b" is refused just like "a/../b". Whole parts
    // are compared, not pieces of text: "a..b" is an ordinary name and passes.
    const QStringList parts = QString(AName).replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'));
    return !parts.contains(QStringLiteral(".."));
}

/** Copies entry AIndex of ASource into ATarget, as stored when deflated or stored. */
void CopyEntry(TZipFileEx &ASource, int AIndex, TZipFileEx &ATarget, const QString &AName, bool AVerify)
{
    // The entry moves in its stored form, without being compressed again. With AVerify it is also
    // expanded once and the result thrown away, so that an error in its data surfaces before the
    // entry reaches the target.
    const TZipRawEntry raw = ASource.ReadRaw(AIndex);
    if (AVerify) {
        QByteArray check;
        TZipFileEx::ExpandRaw(raw, check);
    }
    ATarget.AddRaw(raw, AName);
}

} // namespace

// Whole seconds since 1970 in UTC, whatever time zone the value carries; milliseconds are dropped.
// UnixToLocal goes the other way.
QString DateTimeToUnixText(const QDateTime &ALocal)
{
    return QString::number(ALocal.toSecsSinceEpoch());
}

QDateTime UnixToLocal(qint64 ASeconds)
{
    return QDateTime::fromSecsSinceEpoch(ASeconds).toLocalTime();
}

// Decides what the index covers. Folder entries hold no content to compare, and thumbnails are
// left out wherever the folder's name occurs in the path and in whatever case. MergePatch drops
// the thumbnails as well, so both sides of a sync agree on them.
bool IsSyncedEntry(const QString &AName)
{
    return !AName.endsWith(QLatin1Char('/')) && !AName.endsWith(QLatin1Char('\\')) &&
           !AName.contains(ThumbnailFolder, Qt::CaseInsensitive);
}

// Works in a fixed order: forbidden and control characters become underscores, then the ends are
// trimmed, then an empty rest gets a default name, then the length is cut. For example " ..a/b?."
// becomes " ..a_b_." and ends as "a_b_.zv". With the extension the result has at most 203
// characters.
QString ProjectFileNameOf(const QString &AName)
{
    QString name;
    for (const QChar c : AName)
        name += c.unicode() < 32 || QStringLiteral("/\\:*?\"<>|").contains(c) ? QChar(u'_') : c;
    // Dots and blanks at the ends make hidden files, ".." and names some systems refuse.
    while (!name.isEmpty() && (name.front() == QLatin1Char('.') || name.front().isSpace()))
        name.remove(0, 1);
    while (!name.isEmpty() && (name.back() == QLatin1Char('.') || name.back().isSpace()))
        name.chop(1);
    if (name.isEmpty())
        name = QStringLiteral("project");
    return name.left(200) + QStringLiteral(".zv");
}

// Counts the index entries below "ZBX/", leaving out folder entries. The names "ZBX/1", "zbx/2",
// "ZBX/" and "cover" give 2. Text that is not a JSON array gives 0, because the parsed array is
// then empty.
int PageCountOfIndex(const QString &AIndexJson)
{
    int count = 0;
    for (const QJsonValue &v : QJsonDocument::fromJson(AIndexJson.toUtf8()).array()) {
        const QString name = v.toObject().value(QStringLiteral("name")).toString();
        if (name.startsWith(QStringLiteral("ZBX/"), Qt::CaseInsensitive) && !name.endsWith(QLatin1Char('/')))
            ++count;
    }
    return count;
}

// An empty result stands for both a file without project information and one that could not be
// read; the second is logged. IsOtherProject takes an empty ID as unknown, so neither case is
// reported there as a different project.
QString ProjectIDOfFile(const QString &AFileName)
{
    try {
        const std::optional<TBackupProjectInfo> info = TBackupManager::ProjectInfoOf(ReadWholeFile(AFileName));
        return info ? info->ID.trimmed() : QString();
    } catch (const std::exception &e) {
        WriteLog(QStringLiteral("CloudSync.ProjectIDOfFile: ") + ExceptionMessage(e));
        return QString();
    }
}

// Says yes only when both IDs are known and differ. Blanks, one pair of braces and letter case do
// not count: "{ab-1}" and "AB-1" are the same project. An empty ID on either side gives false.
bool IsOtherProject(const QString &ALocalID, const QString &ACloudID)
{
    const auto Plain = [](QString AID) {
        AID = AID.trimmed();
        if (AID.startsWith(QLatin1Char('{')) && AID.endsWith(QLatin1Char('}')))
            AID = AID.mid(1, AID.size() - 2);
        return AID.toUpper();
    };
    const QString local = Plain(ALocalID);
    const QString cloud = Plain(ACloudID);
    return !local.isEmpty() && !cloud.isEmpty() && local != cloud;
}

// The check to make before a download starts. It tells the user itself, so a caller that gets
// false has nothing more to show. WriteDownloadedProject repeats the test but raises instead of
// showing a message.
bool CheckDownloadTarget(const QString &AFileName)
{
    if (!TProjectManager::IsProjectFileOpen(AFileName))
        return true;
    TAlert::Ok(FormatMsg(msgProjectFileOpenNotReplaced, {QFileInfo(AFileName).fileName()}));
    return false;
}

void WriteDownloadedProject(const QString &AFileName, const QByteArray &AData)
{
    // Asked again: the project may have been opened while the download ran.
    if (TProjectManager::IsProjectFileOpen(AFileName))
        throw ECloudSyncError(FormatMsg(msgProjectFileOpenNotReplaced, {QFileInfo(AFileName).fileName()}));
    // The old file must be in the backups before it is replaced. If that fails, the exception ends
    // the method here and the file on disk stays as it was.
    try {
        TBackupManager::KeepReplacedFile(AFileName, bmSynchronize);
    } catch (const std::exception &e) {
        WriteLog(QStringLiteral("CloudSync.WriteDownloadedProject: ") + ExceptionMessage(e));
        throw ECloudSyncError(FormatMsg(msgProjectReplacedFileNotKept, {QFileInfo(AFileName).fileName()}));
    }
    WriteProjectFileSafely(AFileName, AData);
}

// Gives a compact JSON array with one object per synced entry, in container order:
// [{"name":"ZBX/1","MD5":"…"}]. The MD5 is taken over the expanded content, so the same page
// compressed differently has the same sum. AStream must be open for reading and seekable. One
// unreadable entry fails the whole index, since a shorter one would look as if entries had been
// deleted.
QString BuildProjectIndex(QIODevice *AStream, const TCloudReport &AReport)
{
    try {
        TZipFileEx zip;
        AStream->seek(0);
        zip.Open(AStream, zmRead);
        QJsonArray index;
        QByteArray bytes;
        for (int i = 0; i < zip.FileCount(); ++i) {
            const QString name = zip.GetFileName(i);
            if (!IsSyncedEntry(name))
                continue;
            zip.Read(i, bytes);
            index.append(QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("MD5"), Md5Hex(bytes)}});
        }
        zip.Close();
        return QString::fromUtf8(QJsonDocument(index).toJson(QJsonDocument::Compact));
    } catch (const std::exception &e) {
        // The detail goes to the report, which may be empty, and the caller gets a general message
        // fit for the user.
        if (AReport)
            AReport(QStringLiteral("TZIPManager.RetrievalMD5"), QStringLiteral("Get MD5 error : ") + ExceptionMessage(e));
        throw ECloudSyncError(MessageTable[msgCloudFileIndexError]);
    }
}

// Reads the file into memory first and indexes the copy, so the project file is not held open
// while the sums are computed. A read failure is reported and raised exactly as BuildProjectIndex
// does it, so callers see one kind of error.
QString GetProjectIndex(const QString &AFileName, const TCloudReport &AReport)
{
    QByteArray data;
    try {
        data = ReadWholeFile(AFileName);
    } catch (const std::exception &e) {
        if (AReport)
            AReport(QStringLiteral("TZIPManager.RetrievalMD5"), QStringLiteral("Get MD5 error : ") + ExceptionMessage(e));
        throw ECloudSyncError(MessageTable[msgCloudFileIndexError]);
    }
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    return BuildProjectIndex(&buffer, AReport);
}

namespace {
// Collects the "name" of each element. A missing or wrong value counts as an empty array, and
// elements without a name are passed over, so the callers need no checks of their own.
QStringList NamesOf(const QJsonValue &AArray)
{
    QStringList names;
    for (const QJsonValue &v : AArray.toArray()) {
        const QString name = v.toObject().value(QStringLiteral("name")).toString();
        if (!name.isEmpty())
            names << name;
    }
    return names;
}
} // namespace

// Added and updated entries are treated alike, since the content of both has to travel. Added
// names come first, and a name in both lists is kept once, at its first place.
QStringList PushNames(const QJsonObject &APush)
{
    const QJsonObject index = APush.value(QStringLiteral("index")).toObject();
    QStringList names = NamesOf(index.value(QStringLiteral("added"))) + NamesOf(index.value(QStringLiteral("updated")));
    names.removeDuplicates();
    return names;
}

QStringList RemovedNames(const QJsonObject &APull)
{
    return NamesOf(APull.value(QStringLiteral("index")).toObject().value(QStringLiteral("removed")));
}

// Keeps the order of ANames and leaves out names the container does not hold. A container that
// cannot be opened raises, so an empty list means that none of the names were found.
QStringList ExistingNames(const QString &AFileName, const QStringList &ANames)
{
    QStringList result;
    try {
        // Only the central directory is read: the names are all this needs.
        TZipFileEx source;
        source.Open(AFileName, zmRead);
        for (const QString &name : ANames)
            if (source.IndexOf(name) >= 0)
                result << name;
    } catch (const std::exception &) {
        throw ECloudSyncError(MessageTable[msgCloudExtractPatchError]);
    }
    return result;
}

// Returns the path of a new temporary ZIP file that belongs to the caller, who has to delete it
// after use. Names missing from the project are skipped without an error, so the patch may hold
// fewer entries than ANames or none.
QString ExtractPatch(const QString &AFileName, const QStringList &ANames)
{
    QString patchName;
    try {
        // Read from the file, not a copy in memory: a patch is usually a page or two of
        // a project that may hold tens of megabytes, and the call ends before any event
        // could let the file change.
        TZipFileEx source;
        source.Open(AFileName, zmRead);

        QTemporaryFile temp(QDir::temp().filePath(QStringLiteral("zvpatch-XXXXXX.zip")));
        // The temporary file object ends with this block, and by default it would delete the file
        // whose name is being returned.
        temp.setAutoRemove(false);
        if (!temp.open())
            throw EHalvikError(temp.errorString());
        patchName = temp.fileName();
        TZipFileEx patch;
        patch.Open(&temp, zmWrite);
        QSet<QString> written;
        for (const QString &name : ANames) {
            const int index = source.IndexOf(name);
            // Names that differ only in case count as one, and the first wins. MergePatch refuses
            // a patch with such a pair, so both must keep the same rule.
            if (index < 0 || written.contains(name.toLower()))
                continue;
            written.insert(name.toLower());
            // A deflated entry is copied as it stands, which saves expanding and compressing it
            // again. An entry with another method is read out and packed with deflate, so the
            // patch holds deflated entries throughout.
            if (source.GetCompressionMethod(index) == zcDeflate) {
                CopyEntry(source, index, patch, name, false);
            } else {
                QByteArray bytes;
                source.Read(index, bytes);
                patch.Add(bytes, name, zcDeflate);
            }
        }
        // Closing comes before the flush because a ZIP file ends with its directory; flushing
        // first could leave the end of the archive in the buffer, where a failed write would go
        // unnoticed.
        patch.Close();
        if (!temp.flush())
            throw EHalvikError(temp.errorString());
        return patchName;
    } catch (const std::exception &) {
        // The name is set once the file exists, so a failure before that has nothing to remove.
        // The file object was already destroyed on leaving the try block, so the file is closed
        // here, which Windows needs before it can delete it.
        if (!patchName.isEmpty())
            QFile::remove(patchName);
        throw ECloudSyncError(MessageTable[msgCloudExtractPatchError]);
    }
}

// Rebuilds the project in three steps: the patch entries go into a new container, then the old
// entries that are neither patched nor removed, then the result replaces the file. The patch goes
// first so that its names are known when the old entries are filtered. A failure in any step
// raises ECloudSyncError.
void MergePatch(const QString &AFileName, const QByteArray &APatch, const QStringList &ARemoved,
                const TCloudReport &AReport)
{
    const auto report = [&](const QString &AText) {
        if (AReport)
            AReport(MergeModule, AText);
    };
    // Does not return: it reports the step and the general line, then throws. The steps below rely
    // on this, because a failed one must not let the next go on with a half-built container.
    const auto fail = [&](const QString &AStep, const std::exception &e) {
        report(AStep + ExceptionMessage(e));
        report(QStringLiteral("Meger ZIP patch error : ") + ExceptionMessage(e));
        throw ECloudSyncError(MessageTable[msgCloudMergerPatchError]);
    };
    // Removed names are matched exactly as the service wrote them, while patched names are matched
    // without regard to case.
    const QSet<QString> removed(ARemoved.begin(), ARemoved.end());
    // The merged container is built in memory and written only whole and checked: the
    // project file is never cut by a failure half way.
    QBuffer merged;
    merged.open(QIODevice::ReadWrite);
    TZipFileEx target;
    QSet<QString> patched;
    try {
        target.Open(&merged, zmWrite);
        // QBuffer needs an array it may point to as writable, which the const parameter is not.
        // The copy shares its bytes until someone changes them, so it costs little.
        QByteArray patchData = APatch;
        QBuffer patchBuffer(&patchData);
        patchBuffer.open(QIODevice::ReadOnly);
        TZipFileEx patch;
        patch.Open(&patchBuffer, zmRead);
        for (int i = 0; i < patch.FileCount(); ++i) {
            const QString name = patch.GetFileName(i);
            // One unusable or repeated name refuses the whole patch. Nothing has been written to
            // disk yet, so the project stays unchanged.
            if (!IsSafeEntryName(name) || patched.contains(name.toLower()))
                throw EHalvikError(QStringLiteral("Invalid entry name: ") + name);
            patched.insert(name.toLower());
            // The patch came over the network, so its entries are expanded as a check; the old
            // entries below are copied without that cost.
            CopyEntry(patch, i, target, name, true);
        }
    } catch (const std::exception &e) {
        fail(QStringLiteral("Meger patch to ZIP error : "), e);
    }
    try {
        // The old project is read from memory, so its file is not held open when the last step
        // replaces it.
        TLoadedContainer loaded(AFileName);
        TZipFileEx &local = loaded.Zip;
        // Example: the patch holds "ZBX/1", the removed list "ZBX/2", and the project all of
        // "ZBX/1" to "ZBX/3". The new "ZBX/1" is already in the target, the old one and "ZBX/2"
        // are skipped here, and "ZBX/3" is copied.
        for (int i = 0; i < local.FileCount(); ++i) {
            const QString name = local.GetFileName(i);
            if (name.contains(ThumbnailFolder, Qt::CaseInsensitive) || removed.contains(name) ||
                patched.contains(name.toLower()))
                continue;
            CopyEntry(local, i, target, name, false);
        }
        // The container must be finished before the bytes of merged are taken below; without its
        // directory they would be no readable ZIP.
        target.Close();
    } catch (const std::exception &e) {
        fail(QStringLiteral("Meger old source to ZIP error : "), e);
    }
    try {
        WriteProjectFileSafely(AFileName, merged.data());
    } catch (const std::exception &e) {
        fail(QStringLiteral("Replace file error : "), e);
    }
}

// Reads one project of the service's list. The identifying values pass through a variant, so 42
// and "42" both give the text "42"; a plain toString would turn the number into an empty text.
TCloudProjectInfo ProjectFromListItem(const QJsonObject &AItem)
{
    TCloudProjectInfo info;
    info.ID = AItem.value(QStringLiteral("ID")).toVariant().toString();
    info.Name = AItem.value(QStringLiteral("Title")).toString();
    info.key = AItem.value(QStringLiteral("Key")).toVariant().toString();
    info.PublishedState = AItem.value(QStringLiteral("Published")).toBool();
    info.Version = AItem.value(QStringLiteral("Version")).toVariant().toString();
    info.PageVersion = AItem.value(QStringLiteral("PageVersion")).toVariant().toString();
    info.URL = AItem.value(QStringLiteral("ShareURL")).toString();
    info.Password = AItem.value(QStringLiteral("Password")).toString();
    // The order here must follow the values of TZorvPlatform, since the position found is cast to
    // that type. ProjectToListItem holds the same names in the same order; a new platform has to
    // be added to both.
    static const QStringList platforms{QStringLiteral("MtMobile"), QStringLiteral("MtPad"),   QStringLiteral("MtWeb"),
                                       QStringLiteral("MtDesktop"), QStringLiteral("MtBlank"), QStringLiteral("MtCustom")};
    const int platform = platforms.indexOf(AItem.value(QStringLiteral("Platform")).toString());
    info.Platform = platform < 0 ? MtMobile : static_cast<TZorvPlatform>(platform);
    // A key is kept just for the mobile and pad platforms. An unknown platform name is shown as
    // MtMobile but loses its key as well, because the fallback says nothing about the real
    // platform.
    if (platform < 0 || (info.Platform != MtMobile && info.Platform != MtPad))
        info.key.clear();
    // Without this field the time keeps its default, which ProjectToListItem then leaves out again
    // if it is invalid.
    if (AItem.contains(QStringLiteral("LatestVersionTime"))) {
        info.LatestVersionTime = UnixToLocal(JsonWholeNumber(AItem.value(QStringLiteral("LatestVersionTime")),
                                                             std::numeric_limits<qint64>::min(),
                                                             std::numeric_limits<qint64>::max(), 0));
    }
    return info;
}

// The list is taken whole or not at all: one bad element empties it and clears the flag. AReadable
// tells two empty results apart, since an empty "projects" array is readable and a missing one is
// not.
QList<TCloudProjectInfo> ReadProjectList(const QJsonObject &AReply, bool *AReadable)
{
    QList<TCloudProjectInfo> list;
    const QJsonValue projects = AReply.value(QStringLiteral("projects"));
    bool readable = projects.isArray();
    for (const QJsonValue &v : projects.toArray()) {
        const QJsonObject item = v.toObject();
        // A project without its ID could be neither downloaded nor deleted.
        if (!v.isObject() || item.value(QStringLiteral("ID")).toVariant().toString().isEmpty()) {
            readable = false;
            list.clear();
            break;
        }
        list.append(ProjectFromListItem(item));
    }
    if (AReadable)
        *AReadable = readable;
    return list;
}

// The counterpart of ProjectFromListItem, with the same field names, so that a saved item can be
// read back. Numbers that came from the service are written as text, which the reader accepts too.
// A platform outside the table is written as "MtMobile".
QJsonObject ProjectToListItem(const TCloudProjectInfo &AInfo)
{
    static const char *const platforms[] = {"MtMobile", "MtPad", "MtWeb", "MtDesktop", "MtBlank", "MtCustom"};
    const int platform = int(AInfo.Platform);
    QJsonObject item{{QStringLiteral("ID"), AInfo.ID},
                     {QStringLiteral("Title"), AInfo.Name},
                     {QStringLiteral("Key"), AInfo.key},
                     {QStringLiteral("Published"), AInfo.PublishedState},
                     {QStringLiteral("Version"), AInfo.Version},
                     {QStringLiteral("PageVersion"), AInfo.PageVersion},
                     {QStringLiteral("ShareURL"), AInfo.URL},
                     {QStringLiteral("Password"), AInfo.Password},
                     {QStringLiteral("Platform"),
                      QLatin1String(platform >= 0 && platform < 6 ? platforms[platform] : platforms[0])}};
    if (AInfo.LatestVersionTime.isValid())
        item.insert(QStringLiteral("LatestVersionTime"), AInfo.LatestVersionTime.toSecsSinceEpoch());
    return item;
}

TPreSyncReply ReadPreSyncReply(const QJsonObject &AReply)
{
    TPreSyncReply r;
    // The service answers by which of the two objects it sends. A null or any other kind of value
    // counts as absent, and then Push or Pull is just an empty object, so the flags have to be
    // asked and not the objects.
    r.HasPush = AReply.value(QStringLiteral("push")).isObject();
    r.HasPull = AReply.value(QStringLiteral("pull")).isObject();
    r.Push = AReply.value(QStringLiteral("push")).toObject();
    r.Pull = AReply.value(QStringLiteral("pull")).toObject();
    r.ID = AReply.value(QStringLiteral("ID")).toVariant().toString();
    if (AReply.contains(QStringLiteral("latestVersionTime")))
        r.LatestVersionTime = UnixToLocal(JsonWholeNumber(AReply.value(QStringLiteral("latestVersionTime")),
                                                          std::numeric_limits<qint64>::min(),
                                                          std::numeric_limits<qint64>::max(), 0));
    r.LatestVersionPageCount = int(JsonWholeNumber(AReply.value(QStringLiteral("latestVersionPageCount")),
                                                   std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), 0));
    // Taken only from a text value; with any other kind the field keeps its default.
    if (const QJsonValue id = AReply.value(QStringLiteral("latestVersionProjectID")); id.isString())
        r.LatestVersionProjectID = id.toString().trimmed();
    return r;
}

// Push and pull together are a conflict, one of them alone gives the direction, and neither means
// that both sides already match. The project counts as new when there is something to push,
// nothing to pull and no version it is based on. AIsNewProject may be null.
TSyncState StateOf(const TPreSyncReply &AReply, bool *AIsNewProject)
{
    if (AIsNewProject)
        *AIsNewProject = AReply.HasPush && !AReply.HasPull && AReply.BasedVersion().isEmpty();
    if (AReply.HasPull)
        return AReply.HasPush ? SyConflict : SyPull;
    return AReply.HasPush ? SyPush : SyFinish;
}

} // namespace CloudSync

QString CloudSync::RefusalText(int ACode, const QString &AServiceText)
{
    // The service's own words go to the log and not to the user, who gets a text chosen by the
    // code alone.
    WriteLog(QStringLiteral("cloud request refused (%1): %2").arg(ACode).arg(AServiceText));
    switch (ACode) {
    case 401: return MessageTable[msgUserPleaseLoginAgain];
    // The personal cloud holds only the caller's own projects: its 403 is a sync overtaken
    // by another one.
    case 403: return MessageTable[msgCloudSyncExpired];
    case 404: return MessageTable[msgCloudProjectNotInCloud];
    case 413: return MessageTable[msgCloudRequestTooLarge];
    case 400: return MessageTable[msgCloudRequestDamaged];
    default: return FormatMsg(msgServiceRefusedRequest, {QString::number(ACode)});
    }
}

QString CloudSync::IconRefusalText(int ACode, const QString &AServiceText)
{
    // Codes 400 and 413 would otherwise speak of a damaged or oversized sync request, which makes
    // no sense for a picture. The remaining codes mean the same as for other requests.
    if (ACode != 400 && ACode != 413)
        return RefusalText(ACode, AServiceText);
    WriteLog(QStringLiteral("cloud icon refused (%1): %2").arg(ACode).arg(AServiceText));
    return MessageTable[msgCloudIconRefused];
}

// ---------------------------------------------------------------- requests

namespace CloudRequests {

namespace {

QString SyncURL(const char *APath)
{
    return TURLHelper::Api(QLatin1String(APath));
}

/** A call whose network failure reads as the sync's own message. */
THTTP *Call(QObject *AOwner, const THeaderParams &AParams, const QString &AURL, TFail AFail)
{
    // The request is only prepared here. The caller sets OnSuccess and any further handlers and
    // then sends it with Post or Get, so that the handlers are in place before an answer can come.
    auto *http = new THTTP(AOwner, AParams, AURL);
    http->ShowIndicator = false;
    // No reply, or one that is not the service's JSON, reads as the sync's network failure.
    http->OnErrorCode = [AFail](const QString &AMessage, int ACode) {
        if (AFail)
            AFail(ACode <= 0 ? MessageTable[msgCloudSyncErrorByDisconnect] : CloudSync::RefusalText(ACode, AMessage));
    };
    return http;
}

/** A download that keeps at most MaxDownloadBytes: more refuses the whole body. */
class TCappedBuffer : public QBuffer
{
public:
    using QBuffer::QBuffer;
    bool Overflow = false;

protected:
    qint64 writeData(const char *AData, qint64 ALength) override
    {
        // The refusal sticks: after one block is turned away, a smaller one that would still fit
        // is refused too. Otherwise the body could end up with a hole in the middle and pass for
        // complete.
        if (Overflow || size() + ALength > CloudSync::MaxDownloadBytes) {
            Overflow = true;
            return -1;
        }
        return QBuffer::writeData(AData, ALength);
    }
};

class TCappedDownload : public TDownloader
{
public:
    using TDownloader::TDownloader;
    QByteArray Data;

protected:
    std::unique_ptr<QIODevice> CreateStream() override
    {
        auto buffer = std::make_unique<TCappedBuffer>();
        // Ownership of the buffer goes to the caller with the returned pointer. FBuffer merely
        // looks at it, so that SaveResult can reach the bytes and the overflow flag.
        FBuffer = buffer.get();
        buffer->open(QIODevice::WriteOnly);
        return buffer;
    }
    void SaveResult() override
    {
        // The limit is checked again at the end, so a body cut off at the limit is not taken for a
        // whole one. Data is filled from the buffer because DownloadBytes hands out Data once the
        // download completes.
        if (!FBuffer || FBuffer->Overflow)
            throw EHalvikError(QStringLiteral("The download is too large"));
        Data = FBuffer->data();
    }

private:
    TCappedBuffer *FBuffer = nullptr;
};

} // namespace

// Asks the service what a sync would have to do; no content travels yet. AIndex is the text made
// by BuildProjectIndex, and the reply reaches ASuccess already read into a TPreSyncReply, ready
// for StateOf.
void PreSync(QObject *AOwner, const QString &ATitle, const QString &AIndex, const QDateTime &AUpdateTime,
             std::function<void(const CloudSync::TPreSyncReply &)> ASuccess, TFail AFail, const QString &ABasedIndex)
{
    THeaderParams params{MakeHeaderParam(QStringLiteral("title"), ATitle), MakeHeaderParam(QStringLiteral("index"), AIndex),
                         MakeHeaderParam(QStringLiteral("currentTime"),
                                         CloudSync::DateTimeToUnixText(QDateTime::currentDateTime())),
                         MakeHeaderParam(QStringLiteral("updateTime"), CloudSync::DateTimeToUnixText(AUpdateTime))};
    // Sent only when a base is known, so the service can tell a missing base from an empty one.
    if (!ABasedIndex.isEmpty())
        params.append(MakeHeaderParam(QStringLiteral("basedIndex"), ABasedIndex));
    THTTP *http = Call(AOwner, params, SyncURL("/sync/preSync"), AFail);
    http->OnSuccess = [ASuccess](const QJsonObject &AReply) {
        if (ASuccess)
            ASuccess(CloudSync::ReadPreSyncReply(AReply));
    };
    http->Post();
}

// Sends the patch file together with the push object of the preceding PreSync reply, which goes
// back as compact JSON in "diff". APatchFile is a path, and the file is not deleted here; that
// stays with the caller. ASuccess gets the ID from the reply.
void Push(QObject *AOwner, const QString &ATitle, const QString &APatchFile, const QJsonObject &APush,
          const QString &AMessage, std::function<void(const QString &)> ASuccess, TFail AFail,
          std::function<void(int)> AProgress)
{
    THTTP *http =
        Call(AOwner,
             {MakeHeaderParam(QStringLiteral("title"), ATitle), MakeHeaderParam(QStringLiteral("patch"), APatchFile, FhFile),
              MakeHeaderParam(QStringLiteral("diff"), QString::fromUtf8(QJsonDocument(APush).toJson(QJsonDocument::Compact))),
              MakeHeaderParam(QStringLiteral("message"), AMessage)},
             SyncURL("/sync/push"), AFail);
    http->OnSuccess = [ASuccess](const QJsonObject &AReply) {
        if (ASuccess)
            ASuccess(AReply.value(QStringLiteral("ID")).toVariant().toString());
    };
    http->OnUploadProgress = std::move(AProgress);
    http->Post();
}

// Sends back the pull object of the PreSync reply and gets an ID and an address, not the content.
// The bytes behind the address need a separate DownloadBytes call before MergePatch can use them.
void Pull(QObject *AOwner, const QString &ATitle, const QJsonObject &APull,
          std::function<void(const QString &, const QString &)> ASuccess, TFail AFail)
{
    THTTP *http = Call(
        AOwner,
        {MakeHeaderParam(QStringLiteral("title"), ATitle),
         MakeHeaderParam(QStringLiteral("diff"), QString::fromUtf8(QJsonDocument(APull).toJson(QJsonDocument::Compact)))},
        SyncURL("/sync/pull"), AFail);
    http->OnSuccess = [ASuccess](const QJsonObject &AReply) {
        if (ASuccess)
            ASuccess(AReply.value(QStringLiteral("ID")).toVariant().toString(),
                     AReply.value(QStringLiteral("URL")).toString());
    };
    http->Post();
}

// Keeps the body in memory and hands it over whole. The handlers are set before Start, and the
// failure handler gives the sync's network message whatever the cause was.
void DownloadBytes(QObject *AOwner, const QString &AURL, std::function<void(int)> AProgress,
                   std::function<void(const QByteArray &)> ASuccess, TFail AFail)
{
    auto *download = new TCappedDownload(AURL);
    download->AddParameter(QStringLiteral("clientversion"), ClientVersion());
    download->SetAutoRelease(true);
    download->AddFreeNotifySelf(AOwner);
    if (AProgress)
        download->OnProgressProc = AProgress;
    download->OnComplete = [ASuccess](TDownloader *ASender) {
        // The cast holds because this handler is set on the TCappedDownload created above and on
        // no other downloader.
        if (ASuccess)
            ASuccess(static_cast<TCappedDownload *>(ASender)->Data);
    };
    download->OnFailedProc = [AFail] {
        if (AFail)
            AFail(MessageTable[msgCloudSyncErrorByDisconnect]);
    };
    download->Start();
}

void Exists(QObject *AOwner, const QString &ATitle, std::function<void(bool)> ASuccess, TFail AFail)
{
    THTTP *http = Call(AOwner, {MakeHeaderParam(QStringLiteral("title"), ATitle)}, SyncURL("/sync/exists"), AFail);
    http->OnSuccess = [ASuccess](const QJsonObject &AReply) {
        // A reply without a boolean "exist" reads as false, the same as a project that is not
        // there.
        if (ASuccess)
            ASuccess(AReply.value(QStringLiteral("exist")).toBool());
    };
    http->Post();
}

// Answers with the address of the project, not its content; the text is empty when the reply has
// no "URL".
void DownloadProject(QObject *AOwner, const QString &AID, std::function<void(const QString &)> ASuccess, TFail AFail)
{
    THTTP *http = Call(AOwner, {MakeHeaderParam(QStringLiteral("ID"), AID)}, SyncURL("/sync/download"), AFail);
    http->OnSuccess = [ASuccess](const QJsonObject &AReply) {
        if (ASuccess)
            ASuccess(AReply.value(QStringLiteral("URL")).toString());
    };
    http->Get();
}

namespace {
// For calls where success itself is the whole answer: the reply's content is ignored. APost
// chooses between Post and Get, which the commands below fix for their own address.
void Plain(QObject *AOwner, const char *APath, const THeaderParams &AParams, bool APost, std::function<void()> ASuccess,
           TFail AFail)
{
    THTTP *http = Call(AOwner, AParams, SyncURL(APath), AFail);
    http->OnSuccess = [ASuccess](const QJsonObject &) {
        if (ASuccess)
            ASuccess();
    };
    if (APost)
        http->Post();
    else
        http->Get();
}
} // namespace

void Delete(QObject *AOwner, const QString &AID, std::function<void()> ASuccess, TFail AFail)
{
    Plain(AOwner, "/sync/delete", {MakeHeaderParam(QStringLiteral("ID"), AID)}, false, ASuccess, AFail);
}

void List(QObject *AOwner, std::function<void(const QList<TCloudProjectInfo> &)> ASuccess, TFail AFail)
{
    // Built without Call, because its error handler would put the network message where the list
    // needs an empty text.
    auto *http = new THTTP(AOwner, EmptyHeaderParams(), SyncURL("/sync/list"));
    http->ShowIndicator = false;
    // The list shows its own text when no answer of the service came: no message then.
    http->OnErrorCode = [AFail](const QString &AMessage, int ACode) {
        if (AFail)
            AFail(ACode <= 0 ? QString() : CloudSync::RefusalText(ACode, AMessage));
    };
    http->OnSuccess = [ASuccess, AFail](const QJsonObject &AReply) {
        bool readable = false;
        const QList<TCloudProjectInfo> list = CloudSync::ReadProjectList(AReply, &readable);
        // A reply that cannot be read is treated like no answer at all. Passing on the empty list
        // would tell the user that the cloud holds no projects.
        if (!readable) {
            if (AFail)
                AFail(QString());
        } else if (ASuccess) {
            ASuccess(list);
        }
    };
    http->Get();
}

void Publish(QObject *AOwner, const QString &AID, std::function<void(const TPublishResult &)> ASuccess, TFail AFail)
{
    THTTP *http = Call(AOwner, {MakeHeaderParam(QStringLiteral("ID"), AID)}, SyncURL("/sync/publish"), AFail);
    http->OnSuccess = [ASuccess, AID](const QJsonObject &AReply) {
        const TPublishProjectParam p = ReadPublishReply(AReply, AID, MtMobile);
        // The values fill TPublishResult by position, so their order must follow the order of its
        // fields.
        if (ASuccess)
            ASuccess({p.Key, p.ShareURL, p.Password, p.URL});
    };
    http->Get();
}

void Unpublish(QObject *AOwner, const QString &AID, std::function<void()> ASuccess, TFail AFail)
{
    Plain(AOwner, "/sync/unpublish", {MakeHeaderParam(QStringLiteral("ID"), AID)}, false, ASuccess, AFail);
}

void SetConfig(QObject *AOwner, const QString &AID, const QString &AConfig, std::function<void()> ASuccess, TFail AFail)
{
    Plain(AOwner, "/sync/config",
          {MakeHeaderParam(QStringLiteral("ID"), AID), MakeHeaderParam(QStringLiteral("config"), AConfig)}, true,
          ASuccess, AFail);
}

void UploadIcon(QObject *AOwner, const QString &AFileName, std::function<void(const QString &)> ASuccess, TFail AFail)
{
    THTTP *http = Call(AOwner, {MakeHeaderParam(QStringLiteral("file"), AFileName, FhFile)}, SyncURL("/upload/image"),
                       AFail);
    // A refused picture is the picture's fault, not damaged sync data.
    http->OnErrorCode = [AFail](const QString &AMessage, int ACode) {
        if (AFail)
            AFail(ACode <= 0 ? MessageTable[msgCloudSyncErrorByDisconnect] : CloudSync::IconRefusalText(ACode, AMessage));
    };
    http->OnSuccess = [ASuccess](const QJsonObject &AReply) {
        if (ASuccess)
            ASuccess(AReply.value(QStringLiteral("URL")).toString());
    };
    http->Post();
}

void SetPassword(QObject *AOwner, const QString &AID, const QString &APassword, std::function<void()> ASuccess,
                 TFail AFail)
{
    Plain(AOwner, "/sync/setpassword",
          {MakeHeaderParam(QStringLiteral("ID"), AID), MakeHeaderParam(QStringLiteral("password"), APassword)}, true,
          ASuccess, AFail);
}

// Has no separate failure callback: errors are put into the same form as a reply, which
// ReadRevisionsReply then reads. A 404, for instance, arrives as code 404 with its message and
// gives an empty list.
void Revisions(QObject *AOwner, const QString &ATitle, std::function<void(const QJsonObject &)> AReply)
{
    auto *http = new THTTP(AOwner, {MakeHeaderParam(QStringLiteral("title"), ATitle)}, SyncURL("/sync/revisions"));
    http->ShowIndicator = false;
    // Every outcome reaches the reader as a reply: no answer is code 1 without a message,
    // so the dialog shows its own text.
    http->OnErrorCode = [AReply](const QString &AMessage, int ACode) {
        const bool none = ACode <= 0;
        if (AReply)
            AReply(QJsonObject{{QStringLiteral("code"), none ? 1 : ACode},
                               {QStringLiteral("message"), none ? QString() : CloudSync::RefusalText(ACode, AMessage)}});
    };
    http->OnSuccess = [AReply](const QJsonObject &AObject) {
        if (AReply)
            AReply(AObject);
    };
    http->Get();
}

} // namespace CloudRequests

// Passes the request on to CloudRequests::List and adds AFinished, which runs once in both
// outcomes and before the result is delivered. Each of the callbacks may be empty.
void TCloudRequest::ListSyncProject(std::function<void(const QList<TCloudProjectInfo> &)> ASuccess,
                                    std::function<void(const QString &)> AFailure, std::function<void()> AFinished,
                                    QObject *AOwner)
{
    CloudRequests::List(
        AOwner,
        [ASuccess, AFinished](const QList<TCloudProjectInfo> &AProjects) {
            if (AFinished)
                AFinished();
            if (ASuccess)
                ASuccess(AProjects);
        },
        [AFailure, AFinished](const QString &AMessage) {
            if (AFinished)
                AFinished();
            if (AFailure)
                AFailure(AMessage);
        });
}

// ---------------------------------------------------------------- sync record

TSyncRecordManager::TSyncRecordManager(const QString &AFileName)
    : FFileName(AFileName)
{
}

// Starts from an empty list, so a missing or unreadable file leaves an empty record and no items
// of an earlier load.
void TSyncRecordManager::Load()
{
    FItems.clear();
    QFile file(FFileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // Every child of the root is an item whatever its name; what was read before an
    // error stays.
    QXmlStreamReader xml(&file);
    if (!xml.readNextStartElement())
        return;
    while (xml.readNextStartElement()) {
        TItem item;
        const QString tips = xml.attributes().value(QStringLiteral("needTipsByClosing")).toString().trimmed().toLower();
        // Tips are on unless switched off plainly: a missing attribute or an unknown word keeps
        // them on, while "0" and " FALSE " turn them off.
        item.NeedTipsByClosing = !(tips == QLatin1String("false") || tips == QLatin1String("0"));
        // The text of the item and of every element inside it, read without recursion (Qt's
        // own reading of nested text recurses once per element, and a file may nest them as
        // deep as it is long).
        QString text;
        // Starts at 1 because the item's own start tag has been read, and ends when its end tag
        // brings the count to 0. For an item with the content a<b>c</b>d the depth goes 1, 2, 1, 0
        // and the text becomes "acd". The check for the end of input stops the loop on a file that
        // breaks off.
        for (int depth = 1; depth > 0 && !xml.atEnd();) {
            switch (xml.readNext()) {
            case QXmlStreamReader::StartElement:
                ++depth;
                break;
            case QXmlStreamReader::EndElement:
                --depth;
                break;
            case QXmlStreamReader::Characters:
            case QXmlStreamReader::EntityReference:
                text += xml.text();
                break;
            default:
                break;
            }
        }
        // The item being read when the error came is dropped, since its name may be cut short.
        if (xml.hasError())
            return;
        // A name no save could write back (half of a surrogate pair, from damaged bytes)
        // is read as the text a save writes of it, so that a record saved reads the same.
        item.FileName = QString::fromUtf8(URLDecodeSafe(text).toUtf8());
        FItems.append(item);
    }
}

// Writes the list in the form Load reads: names URL-encoded, the flag as "true" or "false". The
// target is replaced by the commit at the end, so a write that fails earlier leaves the previous
// record in place. A file that cannot be opened ends the method without an error.
void TSyncRecordManager::Save() const
{
    QDir().mkpath(QFileInfo(FFileName).absolutePath());
    QSaveFile file(FFileName);
    if (!file.open(QIODevice::WriteOnly))
        return;
    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("zorvane_sync_record"));
    for (const TItem &item : FItems) {
        xml.writeStartElement(QStringLiteral("fileName"));
        xml.writeAttribute(QStringLiteral("needTipsByClosing"),
                           item.NeedTipsByClosing ? QStringLiteral("true") : QStringLiteral("false"));
        xml.writeCharacters(URLEncodeSafe(item.FileName));
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    file.commit();
}

int TSyncRecordManager::IndexOf(const QString &AName) const
{
    for (int i = 0; i < FItems.size(); ++i)
        if (FItems.at(i).FileName == AName)
            return i;
    return -1;
}

// Finds the item or adds one with tips switched on, the same default Load uses. The reference
// points into FItems, so it must not be used after another item is added or removed or after Load.
// Changes stay in memory until Save.
TSyncRecordManager::TItem &TSyncRecordManager::Ensure(const QString &AName)
{
    int i = IndexOf(AName);
    if (i < 0) {
        FItems.append({AName, true});
        i = static_cast<int>(FItems.size()) - 1;
    }
    return FItems[i];
}

void TSyncRecordManager::Remove(const QString &AName)
{
    const int i = IndexOf(AName);
    if (i >= 0)
        FItems.removeAt(i);
}

// ---------------------------------------------------------------- sync bases

namespace {

QString BaseKeyPath(const QString &APath)
{
    // Gives different spellings of one path the same key: "/p/a/../x.zv" becomes "/p/x.zv". An
    // empty path stays empty, which is how Set recognises it.
    return APath.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(APath).absoluteFilePath());
}

} // namespace

TSyncBaseRecord::TSyncBaseRecord(const QString &AFileName)
    : FFileName(AFileName)
{
}

// Reads the file anew on each call and keeps nothing in memory, so Based and Set work on what was
// last written. Elements with a missing or wrong field are skipped, and the next Set drops them
// from the file for good. The index is returned as compact text.
QList<TSyncBaseRecord::TItem> TSyncBaseRecord::Items() const
{
    QList<TItem> items;
    QFile file(FFileName);
    if (!file.open(QIODevice::ReadOnly))
        return items;
    const QJsonArray bases = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("bases")).toArray();
    for (const QJsonValue &v : bases) {
        const QJsonObject o = v.toObject();
        const QJsonValue path = o.value(QStringLiteral("path"));
        const QJsonValue name = o.value(QStringLiteral("name"));
        const QJsonValue index = o.value(QStringLiteral("index"));
        if (!path.isString() || !name.isString() || !index.isArray() || path.toString().isEmpty())
            continue;
        items.append({path.toString(), name.toString(),
                      QString::fromUtf8(QJsonDocument(index.toArray()).toJson(QJsonDocument::Compact))});
    }
    return items;
}

QString TSyncBaseRecord::Based(const QString &APath, const QString &AName) const
{
    const QString path = BaseKeyPath(APath);
    const QList<TItem> items = Items();
    // Searched from the end, where Set puts the newest entry, so the latest wins if the file holds
    // the same pair twice. An empty result means that no base is recorded.
    for (auto it = items.crbegin(); it != items.crend(); ++it)
        if (it->Path == path && it->Name == AName)
            return it->Index;
    return QString();
}

void TSyncBaseRecord::Set(const QString &APath, const QString &AName, const QString &AIndex)
{
    const QString path = BaseKeyPath(APath);
    if (path.isEmpty())
        return;
    QList<TItem> items = Items();
    // The old entry goes first and the new one is appended, which keeps one entry per path and
    // name and makes it the newest. If AIndex is not a JSON array nothing is appended, so such a
    // call simply forgets the base.
    items.removeIf([&](const TItem &AItem) { return AItem.Path == path && AItem.Name == AName; });
    const QJsonDocument index = QJsonDocument::fromJson(AIndex.toUtf8());
    if (index.isArray())
        items.append({path, AName, AIndex});
    // The front of the list holds the entries set longest ago, so those are the ones given up when
    // the limit is passed.
    while (items.size() > MaxItems)
        items.removeFirst();
    Write(items);
}

// Called for a project file that was restored. If no base is recorded, or the recorded one matches
// the content now in the file, RestoredBase takes its place; a base that differs from the content
// is left alone. Team projects and files without project information are passed over. An error is
// logged and not raised.
void TSyncBaseRecord::TakeRestored(const QString &APath)
{
    try {
        const QByteArray container = CloudSync::ReadWholeFile(APath);
        const std::optional<TBackupProjectInfo> project = TBackupManager::ProjectInfoOf(container);
        if (!project || project->ProjectType == ptTeamProject)
            return;
        QByteArray bytes = container;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        const QString index = CloudSync::BuildProjectIndex(&buffer, {});
        const QString based = Based(APath, project->Name);
        // Turns an index into a map from name to MD5, so that neither the order of the entries nor
        // the case of the digits matters: a:"0F", b:"1A" equals b:"1a", a:"0f".
        const auto entries = [](const QString &AIndex) {
            QHash<QString, QString> byName;
            for (const QJsonValue &v : QJsonDocument::fromJson(AIndex.toUtf8()).array())
                byName.insert(v.toObject().value(QStringLiteral("name")).toString(),
                              v.toObject().value(QStringLiteral("MD5")).toString().toUpper());
            return byName;
        };
        if (based.isEmpty() || entries(based) == entries(index))
            Set(APath, project->Name, RestoredBase);
    } catch (const std::exception &e) {
        WriteLog(QStringLiteral("TSyncBaseRecord.TakeRestored: ") + ExceptionMessage(e));
    }
}

void TSyncBaseRecord::Write(const QList<TItem> &AItems) const
{
    QJsonArray bases;
    // The index is stored as a real JSON array, not as text inside a string, because Items skips
    // an element whose "index" is no array.
    for (const TItem &item : AItems)
        bases.append(QJsonObject{{QStringLiteral("path"), item.Path},
                                 {QStringLiteral("name"), item.Name},
                                 {QStringLiteral("index"), QJsonDocument::fromJson(item.Index.toUtf8()).array()}});
    QDir().mkpath(QFileInfo(FFileName).absolutePath());
    // The old record stays until the commit replaces it, so an interrupted write does not cost the
    // bases already recorded.
    QSaveFile file(FFileName);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(QJsonDocument(QJsonObject{{QStringLiteral("bases"), bases}}).toJson(QJsonDocument::Indented));
    file.commit();
}
