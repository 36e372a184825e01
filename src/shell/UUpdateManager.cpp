/*
 * Asks the update service for a newer version and carries the answer through to a started
 * installer. CheckUpdateRequest fills the one shared FUpdateEntity, and CheckUpdate then chooses
 * between a quiet background download with a small notice and a modal form. Both ways end in
 * Install, which checks address, folder and digest again before it hands the file to
 * OnInstallNotify. The notice and the form hold a pointer to the shared entity, so a later reply
 * or a Clear changes what they point at; the background download therefore keeps its own copies of
 * address and digest.
 */
#include "UUpdateManager.h"

#include "FormUpdate.h"

#include <controls/UDialogForm.h>
#include <document/UEnterpriseFileManager.h>
#include <foundation/HalvikHttpUtils.h>
#include <foundation/HalvikLogger.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UMessageTable.h>
#include <foundation/UMultiInstanceService.h>
#include <foundation/USysUtils.h>
#include <foundation/UPlatform.h>
#include <foundation/UURLHelper.h>
#include <foundation/UZorvAlert.h>
#include <foundation/UZorvDataDirs.h>
#include <foundation/UZorvaneOptions.h>
#include <foundation/UZorvServices.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>
#include <QUrl>

#include <exception>

namespace {

// Cuts every character with a code up to 32 from both ends, so control characters go along with
// blanks and line ends; inner line breaks stay. "\r\n Fixed \n" gives "Fixed". For a text of
// nothing but such characters b reaches e, the second loop does not run and the result is empty.
QString TrimControls(const QString &AText)
{
    int b = 0, e = int(AText.size());
    while (b < e && AText[b].unicode() <= 32)
        ++b;
    while (e > b && AText[e - 1].unicode() <= 32)
        --e;
    return AText.mid(b, e - b);
}

/** The digest of a file in lower case; empty when it cannot be read. */
QString FileDigest(const QString &APath)
{
    try {
        // An unreadable file ends as an empty digest, which SameDigest counts as a mismatch, so
        // callers need no handling of their own.
        return GetFileMD5(APath).toLower();
    } catch (const std::exception &) {
        return QString();
    }
}

bool SameDigest(const QString &APath, const QString &AExpected)
{
    const QString digest = FileDigest(APath);
    // The emptiness test comes first: without it an unreadable file would match a reply that
    // carries no digest. Case and outer blanks of the expected value do not count, so " AB12"
    // matches "ab12".
    return !digest.isEmpty() && digest == AExpected.trimmed().toLower();
}

/** Whether APath names a file inside the update folder (links resolved). */
bool InsideUpdateDir(const QString &APath)
{
    const QString folder = QDir(GetUpdateDir()).canonicalPath();
    const QString file = QFileInfo(APath).canonicalFilePath();
    // Both canonical paths are empty when their target does not exist, which counts as outside.
    // The added slash keeps a neighbour out: with the folder "/x/update", the file "/x/update2/a"
    // does not match.
    return !folder.isEmpty() && !file.isEmpty() && file.startsWith(folder + QLatin1Char('/'));
}

} // namespace

QJsonObject TVersionEntity::AsJSONObject() const
{
    // These keys are not the ones ParseWebSource reads ("UpdateTime" here, "addTime" there), so
    // this output cannot be parsed back by it.
    return QJsonObject{{QStringLiteral("Version"), Version},
                       {QStringLiteral("UpdateTime"), UpdateTime.toString(Qt::ISODate)},
                       {QStringLiteral("UpdateRecord"), UpdateRecord}};
}

void TUpdateEntity::Clear()
{
    // Stars, MD5 and IsAutoUpdate keep their values here; the next ParseWebSource overwrites them.
    VersionList.clear();
    Version.clear();
    Message.clear();
    DownloadURL.clear();
    DownloadWebURL.clear();
}

void TUpdateEntity::ParseWebSource(const QJsonObject &AReply)
{
    // A missing key, or one of another type, reads as an empty text, false or 0, so nothing of an
    // earlier reply survives in the fields set here.
    Message = AReply.value(QStringLiteral("message")).toString();
    const QJsonObject v = AReply.value(QStringLiteral("value")).toObject();
    Version = v.value(QStringLiteral("version")).toString();
    DownloadURL = v.value(QStringLiteral("downloadURL")).toString();
    DownloadWebURL = v.value(QStringLiteral("pageURL")).toString();
    IsAutoUpdate = v.value(QStringLiteral("canAutoUpdate")).toBool();
    const int stars = v.value(QStringLiteral("stars")).toInt();
    // Held within 1 to 5: 9 becomes 5, 3 stays 3, and 0 or a missing value becomes 1.
    Stars = stars > 5 ? 5 : (stars <= 0 ? 1 : stars);
    MD5 = v.value(QStringLiteral("MD5")).toString();
    // The entity is reused for each check; without this the versions of a second reply would be
    // added to those of the first.
    VersionList.clear();
    for (const QJsonValue &item : v.value(QStringLiteral("newerVersions")).toArray()) {
        const QJsonObject o = item.toObject();
        auto e = std::make_unique<TVersionEntity>();
        e->Version = o.value(QStringLiteral("version")).toString();
        e->UpdateTime = QDateTime::fromString(o.value(QStringLiteral("addTime")).toString(), Qt::ISODate);
        e->UpdateRecord = TrimControls(o.value(QStringLiteral("updateLog")).toString());
        VersionList.push_back(std::move(e));
    }
}

QJsonObject TUpdateEntity::AsJSONObject() const
{
    QJsonArray list;
    for (const auto &e : VersionList)
        list.append(e->AsJSONObject());
    return QJsonObject{{QStringLiteral("Version"), Version},     {QStringLiteral("Message"), Message},
                       {QStringLiteral("DownloadURL"), DownloadURL}, {QStringLiteral("IsAutoUpdate"), IsAutoUpdate},
                       {QStringLiteral("DownloadWebURL"), DownloadWebURL}, {QStringLiteral("Stars"), Stars},
                       {QStringLiteral("MD5"), MD5},             {QStringLiteral("VersionList"), list}};
}

QString UpdateInstallerFileName(const QString &ADownloadURL, bool AIsMinor)
{
    // The address comes from the network: only a plain last segment becomes a name.
    // The segment is cut before decoding, so an encoded "/" cannot make a path.
    const QString path = QUrl(ADownloadURL).path(QUrl::FullyEncoded);
    QString name = QUrl::fromPercentEncoding(path.section(QLatin1Char('/'), -1).toUtf8());
    if (name.contains(QLatin1Char('\\')) || !IsSafeFileNamePart(name))
        name = QStringLiteral("ZorvaneSetup.exe");
    // A path ending in "/dl/Setup%201.exe?x=1" gives "Setup 1.exe", the query being no part of the
    // path; the minor update's file becomes "zh_Setup 1.exe", so the two kinds do not share a file
    // name.
    return AIsMinor ? QStringLiteral("zh_") + name : name;
}

// ---- the manager -------------------------------------------------------------------------

TUpdateManager::TUpdateManager(QWidget *AMainForm) : FMainForm(AMainForm)
{
}

TUpdateManager::~TUpdateManager()
{
    if (FDownloader)
        FDownloader->Cancel();
    // The notice calls back into this manager and points at its entity, so it must not outlive it.
    // Deleting a null pointer does nothing when no notice is up.
    delete FFrmMinorVersionUpate.data();
}

QWidget *TUpdateManager::MainForm() const
{
    return FMainForm;
}

TFileDownloader *TUpdateManager::Downloader() const
{
    return FDownloader;
}

TFrame_MinorVersionUpdate *TUpdateManager::MinorFrame() const
{
    return FFrmMinorVersionUpate;
}

TUpdateForm *TUpdateManager::MajorForm() const
{
    return FFrmMajorVersionUpdate;
}

void TUpdateManager::CheckUpdateForDelay(int Delay)
{
    if (!Enable)
        return;
    // With this as the timer's context, the check is dropped when the manager goes first.
    // CheckUpdate looks at Enable again when the timer fires, so switching it off during the delay
    // still counts.
    QTimer::singleShot(Delay, this, [this] { CheckUpdate(true); });
}

// Returns at once; the outcome comes later through one of the two procedures, either of which may
// be empty. Only a reply whose code is the number 0 touches FUpdateEntity. A code of 3 is reported
// with that number, a missing code as a network error.
void TUpdateManager::CheckUpdateRequest(QObject *AOwner, TSuccessProc ASuccessProc, TFailProc AFailProc)
{
    auto *request = new THttpRequest(TURLHelper::UpdateCheckUrl);
    request->Method = HmGET;
    request->AddParameter(QStringLiteral("name"), QStringLiteral("Zorvane").remove(QLatin1Char(' ')));
    request->AddParameter(QStringLiteral("version"), QString::fromLatin1(UpdateProgramVersion));
    request->AddParameter(QStringLiteral("platform"), GetPlatformName());
    request->AddParameter(QStringLiteral("mac"), GetCustomPlatform().GetMacAddress());
    request->AddParameter(QStringLiteral("clientversion"), QString::fromLatin1(UpdateProgramVersion));
    // The request is tied to AOwner when there is one, and the manager may go before that owner;
    // the replies therefore test this guarded pointer before they use the manager.
    QPointer<TUpdateManager> self(this);
    request->OnLoadSuccess = [self, ASuccessProc, AFailProc](const QString &AText) {
        if (!self)
            return;
        const QJsonObject reply = QJsonDocument::fromJson(AText.toUtf8()).object();
        // A reply that is no object, or has no numeric code, is a failure like any other.
        if (!reply.value(QStringLiteral("code")).isDouble() || reply.value(QStringLiteral("code")).toInt() != 0) {
            // The service's own text is English whatever the user reads: the user gets the code
            // in the interface's language, the log the service's words.
            const QString message = reply.value(QStringLiteral("message")).toString();
            WriteLog(QStringLiteral("update check refused: ") + (message.isEmpty() ? AText.left(200) : message));
            if (AFailProc)
                AFailProc(reply.value(QStringLiteral("code")).isDouble()
                              ? FormatMsg(msgServiceRefusedRequest, {QString::number(reply.value(QStringLiteral("code")).toInt())})
                              : MessageTable[msgConnectionNetworkError]);
            return;
        }
        self->FUpdateEntity.ParseWebSource(reply);
        if (ASuccessProc)
            ASuccessProc(self->FUpdateEntity);
    };
    request->OnLoadFailed = [self, AFailProc](THttpError) {
        WriteLog(QStringLiteral("update check failed: no answer from the service."));
        if (self && AFailProc)
            AFailProc(MessageTable[msgConnectionNetworkError]);
    };
    // Bound to the manager as well, so a reply never arrives at a freed manager.
    request->AddFreeNotifySelf(AOwner ? AOwner : this);
    request->Start();
}

// A check at launch stays quiet: it obeys the user's option, skips the version the user muted,
// downloads an automatic update in the background and shows no failure. A check the user asked for
// skips these rules and ends in a message or the major version form.
void TUpdateManager::CheckUpdate(bool IsLunchCheck)
{
    if (!Enable || (IsLunchCheck && !GetAppOption()->Update()->IsCheckUpdate))
        return;
    CheckUpdateRequest(
        nullptr,
        [this, IsLunchCheck](TUpdateEntity &AEntity) {
            // Versions are compared as text for equality, not for order: whatever differs from the
            // running version goes on as an update.
            if (AEntity.Version == QLatin1String(UpdateProgramVersion)) {
                WriteLog(QStringLiteral("update check: the program is up to date."));
                // Asked for, the check answers even when there is nothing to do.
                if (!IsLunchCheck)
                    TAlert::Ok(FormatMsg(msgUpdateUpToDate, {AEntity.Version}));
                return;
            }
            if (IsLunchCheck && AEntity.Version == GetAppOption()->Update()->NoneAlertVersion)
                return;
            if (IsLunchCheck && AEntity.IsAutoUpdate) {
                DoDownloadMinorVersionUpdateFile();
                return;
            }
            // The notice points at the entity that DoMajorVersionUpdate clears when it ends, and
            // the form takes over its offer.
            delete FFrmMinorVersionUpate.data();
            DoMajorVersionUpdate();
        },
        [IsLunchCheck](const QString &AMessage) {
            if (!IsLunchCheck)
                TAlert::Ok(FormatMsg(msgUpdateCheckFailed, {AMessage}));
        });
}

bool TUpdateManager::IsTrustedInstallerURL(const QString &AURL)
{
    const QUrl url(AURL);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    // Plain http only from our own service: the address must start with its API base.
    const QString base = TURLHelper::ApiBase;
    // The slash ends the host or path part of the base, so an address that merely begins with the
    // same letters does not match.
    return !base.isEmpty() && AURL.startsWith(base + QLatin1Char('/'));
}

bool TUpdateManager::IsVerifiedInstaller(const QString &APath) const
{
    // Measures against the latest reply's digest. A background download is measured against the
    // digest it was started with instead, since a newer reply may have come meanwhile.
    return InsideUpdateDir(APath) && SameDigest(APath, FUpdateEntity.MD5);
}

void TUpdateManager::Install(const QString &APath, const QString &AURL, const QString &ADigest)
{
    // Everything is checked at the last moment, as the file may have changed since its download or
    // since the question to the user. The digest comes last because it reads the whole file. A
    // failed check ends without a message.
    if (!OnInstallNotify || !IsTrustedInstallerURL(AURL) || !InsideUpdateDir(APath) || !SameDigest(APath, ADigest))
        return;
    // A downloaded file usually has no execute permission on Unix systems; the permissions it
    // already has are kept.
    QFile::setPermissions(APath, QFile::permissions(APath) | QFile::ExeOwner | QFile::ExeUser);
    OnInstallNotify(APath);
}

void TUpdateManager::DoDownloadMinorVersionUpdateFile()
{
    DebugLog(QStringLiteral("start minor version update."));
    IMultiInstanceService *instances = TZorvServices::Get<IMultiInstanceService>();
    // With another instance running there is no background update; without the service the count
    // is unknown and the update goes on.
    if (instances && instances->GetProcessCount() > 1)
        return;
    if (FFrmMajorVersionUpdate)
        return;
    const QString url = FUpdateEntity.DownloadURL;
    if (!IsTrustedInstallerURL(url)) {
        WriteLog(QStringLiteral("minor update version file refused: not a trusted address."));
        return;
    }
    QDir().mkpath(GetUpdateDir());
    const QString target = QDir(GetUpdateDir()).filePath(UpdateInstallerFileName(url, true));
    // Copied because the user may click the notice long after a further check has changed the
    // entity; DoImmediateUpdate installs with these two.
    FMinorURL = url;
    FMinorDigest = FUpdateEntity.MD5;
    // A complete file from an earlier run is offered without a new download. A partial one has
    // another digest and is fetched again.
    if (QFileInfo(target).isFile() && SameDigest(target, FUpdateEntity.MD5)) {
        FMinorVersionFilename = target;
        ShowMinorVersionUpdateFrame();
        return;
    }
    // One background download at a time: the newer reply replaces the older one's.
    if (FDownloader)
        FDownloader->Cancel();
    auto *downloader = new TFileDownloader(url);
    downloader->AddParameter(QStringLiteral("clientversion"), QString::fromLatin1(UpdateProgramVersion));
    downloader->SavePath = target;
    downloader->AutoRename = true;
    downloader->SetAutoRelease(true);
    const QString digest = FMinorDigest;
    QPointer<TUpdateManager> self(this);
    downloader->OnFailed = [](TDownloader *) { WriteLog(QStringLiteral("download minor update version file error.")); };
    downloader->OnComplete = [self, digest](TDownloader *ASender) {
        WriteLog(QStringLiteral("download minor update version file success."));
        if (!self)
            return;
        // Read back from the downloader rather than taken from the target, since AutoRename is on.
        self->FMinorVersionFilename = static_cast<TFileDownloader *>(ASender)->SavePath;
        // The digest of the reply that started this download, whatever came since.
        if (SameDigest(self->FMinorVersionFilename, digest) && InsideUpdateDir(self->FMinorVersionFilename))
            self->ShowMinorVersionUpdateFrame();
    };
    downloader->AddFreeNotifySelf(this);
    FDownloader = downloader;
    downloader->Start();
}

void TUpdateManager::ShowMinorVersionUpdateFrame()
{
    // Asked again here because the form may have opened while the download ran.
    if (FFrmMajorVersionUpdate)
        return;
    delete FFrmMinorVersionUpate.data();
    QWidget *host = FMainForm ? FMainForm.data() : QApplication::activeWindow();
    auto *frame = new TFrame_MinorVersionUpdate(host);
    frame->SetUpdateEntity(&FUpdateEntity);
    frame->OnImmediateUpdate = [this](QObject *ASender) { DoImmediateUpdate(ASender); };
    FFrmMinorVersionUpate = frame;
    frame->AniShow();
}

void TUpdateManager::DoImmediateUpdate(QObject *)
{
    // The file may have been removed while the notice was up.
    if (!QFileInfo(FMinorVersionFilename).isFile())
        return;
    if (FFrmMinorVersionUpate)
        FFrmMinorVersionUpate->Close();
    Install(FMinorVersionFilename, FMinorURL, FMinorDigest);
}

// Runs to the end of the user's answers, as the form is modal. A download kept from an earlier
// refusal is offered first; otherwise the form opens. Both exits clear the entity, so Install and
// the options must take their values before that.
void TUpdateManager::DoMajorVersionUpdate()
{
    DebugLog(QStringLiteral("start major version update."));
    TUpdateData *options = GetAppOption()->Update();
    const QString storedVersion = options->MajorAlreadyDownloadVersion;
    const QString storedPath = options->MajorAlreadyDownloadPath;
    // With "2.1" stored and "2.1" in the reply, the stored file is considered; with "2.2" in the
    // reply the form opens and the stored entry stays until a later download replaces it.
    if (!storedVersion.isEmpty() && FUpdateEntity.Version == storedVersion && QFileInfo(storedPath).isFile()) {
        // A stored download counts only inside the update folder with the digest of this reply.
        if (IsVerifiedInstaller(storedPath) && IsTrustedInstallerURL(FUpdateEntity.DownloadURL)) {
            TAlert::YesNo(FormatMsg(msgUpdateInstallNowByStartup, {storedVersion}));
            const TAlertResult answer = TAlert::LastResult();
            if (answer == arYes || answer == arOk) {
                Install(storedPath, FUpdateEntity.DownloadURL, FUpdateEntity.MD5);
            } else {
                // A second refusal forgets the file, so the next check opens the form instead of
                // asking about it again.
                options->MajorAlreadyDownloadVersion.clear();
                options->MajorAlreadyDownloadPath.clear();
            }
            FUpdateEntity.Clear();
            return;
        }
        // The stored file did not pass: its entry goes and the form below offers a new download.
        options->MajorAlreadyDownloadVersion.clear();
        options->MajorAlreadyDownloadPath.clear();
    }
    QWidget *host = FMainForm ? FMainForm.data() : QApplication::activeWindow();
    auto *form = new TUpdateForm(this, &FUpdateEntity, host);
    // Set before exec, whose event loop can deliver the end of a background download;
    // ShowMinorVersionUpdateFrame sees the form and shows no notice over it.
    FFrmMajorVersionUpdate = form;
    const int result = form->exec();
    // The pointer is tested again because the form may be destroyed while exec runs, for instance
    // together with its host window.
    if (result == mrOk && FFrmMajorVersionUpdate && OnInstallNotify) {
        const QString path = form->SavePath();
        TAlert::YesNo(MessageTable[msgUpdateInstallNowByDownloadCompleted]);
        const TAlertResult answer = TAlert::LastResult();
        if (answer == arYes || answer == arOk) {
            Install(path, FUpdateEntity.DownloadURL, FUpdateEntity.MD5);
        } else {
            // Postponed, not lost: the next check that reports this version offers the file
            // without downloading it again.
            options->MajorAlreadyDownloadVersion = FUpdateEntity.Version;
            options->MajorAlreadyDownloadPath = path;
        }
    }
    delete FFrmMajorVersionUpdate.data();
    FUpdateEntity.Clear();
}
