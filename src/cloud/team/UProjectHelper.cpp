/*
 * Keeps a team project's local file in step with the cloud service and handles page locks and
 * publishing. A sync saves the project, then takes one of two paths: a project without a sync ID
 * is uploaded whole, and one with an ID is checked, its differences put to the user where needed,
 * and merged back into the file. One operation state admits a single sync at a time, so the paths
 * out of a sync set it back. Replies arrive later through callbacks, which test that the helper
 * still lives and that the same project is open before they touch either.
 */
#include "UProjectHelper.h"

#include "FormReleaseAlert.h"
#include "UPublishTypes.h"
#include "UTeamManager.h"
#include "UTeamRecords.h"
#include "UTeamSync.h"
#include "UTeamSyncDialogHost.h"
#include "UZorvEnterpriseSync.h"

#include <controls/UPromptWindows.h>
#include <document/UDocumentParams.h>
#include <document/UTeamProjectRevisions.h>
#include <document/UZorvBackup.h>
#include <document/UZorvAbstractDocument.h>
#include <document/UZorvAccountAccess.h>
#include <document/UZorvDocument.h>
#include <document/UZorvProjectFile.h>
#include <document/UZorvProjectManager.h>
#include <foundation/HalvikError.h>
#include <foundation/HalvikLogger.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvAlert.h>
#include <foundation/UZorvDataDirs.h>
#include <foundation/UZorvaneOptions.h>
#include <foundation/ZvShownTimes.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QWidget>

namespace {

// Names used inside a temporary folder made for each run, so the same index name in a sync's
// folder and in a state check's folder never meets.
const QString IndexFileName = QStringLiteral("Main.zvk");
const QString ChangeListFileName = QStringLiteral("enterprisediff.json");
const QString PatchFileName = QStringLiteral("enterprisepatch.zip");

QJsonArray ToArray(const QStringList &AList)
{
    QJsonArray a;
    for (const QString &s : AList)
        a.append(s);
    return a;
}

QJsonObject ToObject(const TSyncInfo &AInfo)
{
    // Key order is the reader's business; the compact writer sorts them anyway.
    QJsonObject o;
    o.insert(QStringLiteral("add"), ToArray(AInfo.AddPages));
    o.insert(QStringLiteral("update"), ToArray(AInfo.UpdatePages));
    o.insert(QStringLiteral("remove"), ToArray(AInfo.RemovePages));
    return o;
}

// Repeats already inside A stay; only B's entries are tested before they are added. With A = {1,
// 1} and B = {2, 1, 2} the result is {1, 1, 2}.
QStringList UnionList(const QStringList &A, const QStringList &B)
{
    QStringList r = A;
    for (const QString &s : B)
        if (!r.contains(s))
            r.append(s);
    return r;
}

/** The entries of both lists once each, in first-seen order. */
QStringList Distinct(const QStringList &A, const QStringList &B)
{
    // Starting from an empty list makes the inner call test A's entries too, which UnionList alone
    // does not do: {1, 1} and {2, 1} give {1, 2}.
    return UnionList(UnionList({}, A), B);
}

// The old file goes first and QSaveFile puts the new one in place only on commit, so after a
// failure the path holds no file rather than stale or partial content. Throws when opening,
// writing or committing fails.
void WriteWholeFile(const QString &APath, const QByteArray &ABytes)
{
    QFile::remove(APath);
    QSaveFile f(APath);
    if (!f.open(QIODevice::WriteOnly) || f.write(ABytes) != ABytes.size() || !f.commit())
        throw EHalvikError(QStringLiteral("Cannot write ") + APath + QStringLiteral(": ") + f.errorString());
}

// Throws when the file cannot be opened; an empty file gives an empty array, so a caller that
// needs content has to test for it.
QByteArray ReadWholeFile(const QString &APath)
{
    QFile f(APath);
    if (!f.open(QIODevice::ReadOnly))
        throw EHalvikError(QStringLiteral("Cannot read ") + APath + QStringLiteral(": ") + f.errorString());
    return f.readAll();
}

/** The note after taking or giving up locks, while its option asks for it; the box's
 *  "don't show again" goes back into the option. */
void PromptOnce(bool &AOption, TZorvMessageID AText)
{
    // AOption refers to the application's own option, so the assignment at the end changes the
    // setting itself. Once it is false the box is not shown again from here.
    if (!AOption)
        return;
    bool again = true;
    TAlert::PromptAgain(TDialogButtonTypes{BtOk}, MessageTable[AText], again);
    AOption = again;
}

} // namespace

// Each kind of change is joined with its own kind only, so a page listed under add in A and under
// update in B stays in both lists. Callers that need it once pass the lists through Distinct.
TSyncInfo UnionSyncInfo(const TSyncInfo &A, const TSyncInfo &B)
{
    TSyncInfo r;
    r.AddPages = UnionList(A.AddPages, B.AddPages);
    r.UpdatePages = UnionList(A.UpdatePages, B.UpdatePages);
    r.RemovePages = UnionList(A.RemovePages, B.RemovePages);
    return r;
}

// Builds the list of changes sent with a merge: "page" and "master" at the top, each with "local"
// and "remote", each of those with "add", "update" and "remove" arrays of IDs. Empty lists are
// written as empty arrays, so all twelve arrays are present whatever changed.
QByteArray MakeSyncChangeList(const TSyncInfo &APageLocal, const TSyncInfo &APageRemote,
                              const TSyncInfo &AMasterLocal, const TSyncInfo &AMasterRemote)
{
    QJsonObject page{{QStringLiteral("local"), ToObject(APageLocal)}, {QStringLiteral("remote"), ToObject(APageRemote)}};
    QJsonObject master{{QStringLiteral("local"), ToObject(AMasterLocal)},
                       {QStringLiteral("remote"), ToObject(AMasterRemote)}};
    return QJsonDocument(QJsonObject{{QStringLiteral("page"), page}, {QStringLiteral("master"), master}})
        .toJson(QJsonDocument::Compact);
}

/** What one merge keeps from its start to its reply. */
struct TProjectHelper::TMergeState
{
    // Called after a merge that was written; emptied when writing fails, so that what was to
    // follow the sync does not run on an unmerged project.
    TContinuation Continuation;
    // Page lists with the conflict choice already joined in. They are kept because the removals
    // are needed again when the reply is written to the file; the lists for masters are used only
    // for the request.
    TSyncInfo PageLocal;
    TSyncInfo PageRemote;
    QString PatchFilePath;
    QString JsonFilePath;
    // The main node at the start of the merge. It tells in AfterMerge whether the project that
    // asked is still the open one.
    QPointer<TZorvAbstractNode> Main;
};

// FRequests is the object passed as owner of a request when the caller gives none of its own.
TProjectHelper::TProjectHelper(TProjectManager *AManager)
    : FManager(AManager), FEnterpriseSync(std::make_unique<TZorvEnterpriseSync>()),
      FRequests(std::make_unique<QObject>())
{
}

// Callbacks hold FAlive only weakly and test whether it has expired, which happens when this
// helper's members are destroyed. A strong copy captured in a callback would keep that test from
// ever failing and let the callback reach a dead helper.
TProjectHelper::~TProjectHelper()
{
    *FAlive = false;
    if (FAlertWindow)
        delete FAlertWindow.data();
}

// ---- small parts -------------------------------------------------------------------------

TZorvAbstractNode *TProjectHelper::MainModule() const
{
    // Null when there is no manager or no open document. Besides giving access to the pages, the
    // main node serves as the identity of the open project in the guards the callbacks carry.
    TZorvDocument *doc = FManager ? FManager->Document() : nullptr;
    return doc ? doc->GetMainModule() : nullptr;
}

// Empty without a document and for a project that was never uploaded. That emptiness chooses
// between upload and check, and between local and requested locks.
QString TProjectHelper::SyncID() const
{
    TZorvDocument *doc = FManager ? FManager->Document() : nullptr;
    return doc ? doc->EnterpriseParams().SyncID : QString();
}

bool TProjectHelper::IsSameProject(const QPointer<TZorvAbstractNode> &AMain) const
{
    // The guard itself must be set: with the project closed both sides would be null, and a plain
    // comparison would take "nothing open" for the same project.
    return AMain && MainModule() == AMain.data();
}

void TProjectHelper::Message(const QString &AText, int ADuration)
{
    if (AText.isEmpty())
        return;
    FLastMessage = AText;
    // Over the project's window: the outcome of a sync comes when the dialogs that asked
    // for it have gone, perhaps with no window active at all.
    TToast::ShowOver(MainForm(), AText, true, ADuration);
}

void TProjectHelper::Failure(const QString &AText)
{
    // The text is remembered before the box opens, since the box waits for the user.
    if (AText.isEmpty())
        return;
    FLastMessage = AText;
    TAlert::Ok(AText);
}

void TProjectHelper::SyncFailure(const TEnterpriseCallBackInfo &AResult)
{
    // Lost membership comes before any other reason, because the user's unsynced work may need a
    // backup and the message then has to say where it is.
    if (AResult.NotMember) {
        KeepWorkOfFormerMember();
        return;
    }
    // The client's own failures say what failed and what to do; a refusal gives the
    // service's reason, in the interface's language.
    Failure(AResult.Code == 1 ? AResult.ServerMessage : FormatMsg(msgTeamSyncRefused, {AResult.ServerMessage}));
}

void TProjectHelper::KeepWorkOfFormerMember()
{
    TZorvDocument *doc = FManager ? FManager->Document() : nullptr;
    if (!doc)
        return;
    // Work counts as unsynced if the document is marked modified for the team, has unsaved
    // changes, or has a visible page with either modified flag set. One hit is enough; with none,
    // the user is only told that the membership has ended and no backup is made.
    bool unsynced = doc->EnterpriseParams().IsModified || FManager->CanSave();
    if (TZorvAbstractNode *main = MainModule())
        for (TZorvAbstractNode *n : main->GetAllVisibleNodes(false))
            unsynced = unsynced || n->IsDataModified() || n->IsModified();
    if (!unsynced) {
        Failure(MessageTable[msgTeamNoLongerMemberNoWork]);
        return;
    }
    // The project file may be replaced or removed with the membership; a backup of the
    // work as it is now (unsaved changes included) stays whatever becomes of it. Told
    // again with nothing changed since (the check after opening, then a sync), the same
    // backup is named.
    const QString code = MainModule() ? MainModule()->RandomCode() : QString();
    // The earlier backup is named again only if the change code is the same, nothing waits to be
    // saved and the backup file still exists. A backup deleted in the meantime therefore leads to
    // a new one.
    if (!FFormerMemberBackup.isEmpty() && code == FFormerMemberChangeCode && !FManager->CanSave() &&
        QFileInfo::exists(FFormerMemberBackup)) {
        Failure(FormatMsg(msgTeamNoLongerMemberWorkKept,
                          {ShownDateTime(FFormerMemberBackupTime, TShownTime::Seconds),
                           QDir::toNativeSeparators(FFormerMemberBackup)}));
        return;
    }
    // Stays null when there is no backup manager, when it makes no entry and when it throws. All
    // three end in the same message, which names the project file so that the user can copy it
    // himself.
    TBackupEntry *entry = nullptr;
    try {
        if (TBackupManager *backups = FManager->BackupManager())
            entry = backups->ForceBackup(bmSynchronize);
    } catch (const std::exception &E) {
        WriteLog(QStringLiteral("TProjectHelper backup of a former member's work: ") + ExceptionMessage(E));
    }
    if (!entry) {
        Failure(FormatMsg(msgTeamNoLongerMemberBackupFailed, {QDir::toNativeSeparators(FManager->FileName())}));
        return;
    }
    FFormerMemberBackup = entry->BackupFilename();
    FFormerMemberBackupTime = entry->BackupTime();
    // The code is read after the backup, so a later call compares against the project as the
    // backup left it.
    FFormerMemberChangeCode = MainModule() ? MainModule()->RandomCode() : QString();
    Failure(FormatMsg(msgTeamNoLongerMemberWorkKept,
                      {ShownDateTime(FFormerMemberBackupTime, TShownTime::Seconds),
                       QDir::toNativeSeparators(FFormerMemberBackup)}));
}

// The window that holds the project's display, or the active window when there is no display or
// its parent is no widget. It can be null when the application has no active window.
QWidget *TProjectHelper::MainForm() const
{
    IProjectDisplay *display = FManager ? FManager->Display() : nullptr;
    if (auto *w = qobject_cast<QWidget *>(display ? display->GetParent() : nullptr))
        return w->window();
    return QApplication::activeWindow();
}

void TProjectHelper::SetBackups(bool AOn)
{
    // Backups are off while a check or merge is under way and go on again when it ends. With no
    // document open the call does nothing, so it can be made on paths where the project has just
    // gone.
    if (FManager && FManager->Document())
        FManager->SetBackupActive(AOn);
}

/** A folder of its own below the program's temporary folder, made again when it is gone (never
 *  made yet, or cleaned by the system). */
static std::unique_ptr<QTemporaryDir> NewTempFolder(const QString &APattern)
{
    QDir().mkpath(GetAppTempDir());
    // QTemporaryDir replaces the X's with random characters and removes the folder with its
    // content when the object is destroyed. Whoever holds the pointer therefore decides how long
    // the files last.
    return std::make_unique<QTemporaryDir>(QDir(GetAppTempDir()).filePath(APattern));
}

QString TProjectHelper::NewSyncFolder()
{
    // Each sync writes into a folder of its own: two running instances never share files.
    FSyncDir = NewTempFolder(QStringLiteral("teamsync-XXXXXX"));
    // The member already holds the unusable folder object when this throws; the callers' error
    // paths drop it.
    if (!FSyncDir->isValid())
        throw EHalvikError(QStringLiteral("Cannot make a folder for the sync: ") + FSyncDir->errorString());
    return FSyncDir->path();
}

// Removes the folder and whatever the sync left in it, so files need no separate clean-up on the
// failure paths.
void TProjectHelper::DropSyncFolder() { FSyncDir.reset(); }

QString TProjectHelper::SyncFolder() const { return FSyncDir ? FSyncDir->path() : QString(); }

// A new window is made each time, so that it is a child of the project's present window. User
// input stays queued while events are processed, so a click cannot start another action here, but
// timers and network replies can run before this returns.
void TProjectHelper::ShowEnterpriseAlert(const QString &APrompt)
{
    if (FAlertWindow)
        delete FAlertWindow.data();
    FAlertWindow = new TFullScreenAlertWindow(MainForm());
    FAlertWindow->SetPrompt(APrompt, QString());
    FAlertWindow->show();
    // Painted before the upload that follows starts.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TProjectHelper::HideEnterpriseAlert()
{
    if (FAlertWindow)
        FAlertWindow->hide();
}

// The way out of a sync that stops before its merge request is sent. It leaves FCloseProc alone:
// the callers clear it, so that a failed sync does not go on to close the project.
void TProjectHelper::EndSyncFailed()
{
    FManager->SetEnterpriseSyncState(psNeedSync);
    FSyncOperationState = psoNone;
    SetBackups(true);
    DropSyncFolder();
}

bool TProjectHelper::BackupBeforeMerge()
{
    // A merge may replace the user's pages: without this copy it does not run.
    TBackupManager *backups = FManager->BackupManager();
    TBackupEntry *entry = nullptr;
    try {
        // The sync saved the project before its check: unless it changed since, the
        // file is the user's version and is copied as it is, without writing the
        // whole project out again.
        if (backups && !FManager->CanSave() && QFileInfo::exists(FManager->FileName()))
            entry = backups->ForceBackup(FManager->FileName(), bmReplacedFile);
        else
            entry = backups ? backups->ForceBackup(bmReplacedFile) : nullptr;
    } catch (const std::exception &E) {
        WriteLog(QStringLiteral("TProjectHelper backup before merge: ") + QString::fromUtf8(E.what()));
    }
    // A missing entry covers a missing manager, a refusal and an exception alike. The user is told
    // here, so callers only have to end the sync.
    if (entry)
        return true;
    TAlert::Ok(MessageTable[msgProjectReloadErrorByFailedBackup]);
    return false;
}

// ---- page locks ----------------------------------------------------------------------------

void TProjectHelper::ApplyPagesLockInfo(const QList<TEnterprisePageLockInfo> *AList, const TEnterpriseCallBackInfo &AInfo)
{
    // A failed refresh leaves nothing counted as editable until the next one.
    ApplyTeamPageLocks(MainModule(), AList && AInfo.Code == 0 ? *AList : QList<TEnterprisePageLockInfo>());
}

void TProjectHelper::EnterpriseGetPagesLockInfo(TLockListProc ACallBack)
{
    // Without a callback the list is applied to the pages; with one, the callback takes over and
    // has to apply it. The callback is not called when no project is open, when the project has no
    // sync ID, or when the project has changed before the reply.
    TZorvAbstractNode *main = MainModule();
    if (!main)
        return;
    const QString id = SyncID();
    if (id.isEmpty()) {
        // Nobody else can hold a page of a project the service has never seen.
        for (TZorvAbstractNode *n : main->GetAllVisibleNodes(false))
            n->SetLockInfoIsMine();
        return;
    }
    // The pair of guards used by the requests here: one follows the main node, the other the
    // helper. Both are taken before the request goes out, since the reply may come after either is
    // gone.
    QPointer<TZorvAbstractNode> guard(main);
    const std::weak_ptr<bool> alive = FAlive;
    FEnterpriseSync->GetPagesLockInfo(
        FRequests.get(), id,
        [this, guard, alive, ACallBack](const QList<TEnterprisePageLockInfo> *AList, const TEnterpriseCallBackInfo &AInfo) {
            // The helper's life is tested first, because IsSameProject is a member and already
            // needs a living object.
            if (alive.expired() || !IsSameProject(guard))
                return;
            if (ACallBack)
                ACallBack(AList, AInfo);
            else
                ApplyPagesLockInfo(AList, AInfo);
        });
}

void TProjectHelper::EnterpriseLockPages(const QString &APagesID, TLockProc ACallBack)
{
    // Takes IDs joined by commas; empty parts are skipped, so "12,,15" means pages 12 and 15.
    // Without a callback the reply marks the pages and shows the note about editing; a callback
    // replaces both. A project without a sync ID is handled locally and the callback is not
    // called.
    if (APagesID.isEmpty() || !MainModule())
        return;
    if (SyncID().isEmpty()) {
        // The service has never seen the project: it has no ID to lock under and nobody
        // else can hold its pages. The creator edits them all (as a refresh says), and the
        // first upload takes their locks.
        for (const QString &id : APagesID.split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (TZorvAbstractNode *n = MainModule()->FindNodeByID(id))
                n->SetLockInfoIsMine();
        return;
    }
    QPointer<TZorvAbstractNode> guard(MainModule());
    const std::weak_ptr<bool> alive = FAlive;
    FEnterpriseSync->LockPage(
        FRequests.get(), SyncID(),
        [this, guard, alive, ACallBack](const QString &AIDs, const TEnterpriseCallBackInfo &AInfo) {
            if (alive.expired() || !IsSameProject(guard))
                return;
            if (ACallBack)
                ACallBack(AIDs, AInfo);
            else
                AfterLockPages(AIDs, AInfo);
        },
        APagesID);
}

void TProjectHelper::EnterpriseUnLockPages(const QString &APagesID)
{
    if (APagesID.isEmpty() || !MainModule())
        return;
    QPointer<TZorvAbstractNode> guard(MainModule());
    const std::weak_ptr<bool> alive = FAlive;
    // The marks on the pages change only when the reply reports success, so after a refusal the
    // pages still show as held.
    FEnterpriseSync->UnLockPage(
        FRequests.get(), SyncID(),
        [this, guard, alive](const QString &AIDs, const TEnterpriseCallBackInfo &AInfo) {
            if (!alive.expired() && IsSameProject(guard))
                AfterUnLockPages(AIDs, AInfo);
        },
        APagesID);
}

// Brings the pages in line with a lock reply and returns true only if the service agreed. On
// failure no mark changes and the reason is shown here, so callers must not report it a second
// time. IDs that no longer belong to a page, such as one removed while the request was out, are
// passed over.
bool TProjectHelper::MarkLocks(const QString &APagesID, const TEnterpriseCallBackInfo &AInfo, bool ATaken)
{
    if (AInfo.Code != 0) {
        if (AInfo.NotMember)
            KeepWorkOfFormerMember();
        else
            Failure(TeamLockFailureText(AInfo, ATaken));
        return false;
    }
    if (TZorvAbstractNode *main = MainModule())
        for (const QString &id : APagesID.split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (TZorvAbstractNode *n = main->FindNodeByID(id)) {
                if (ATaken)
                    n->SetLockInfoIsMine();
                else
                    n->SetDefaultLockInfo(true);
            }
    return true;
}

void TProjectHelper::AfterLockPages(const QString &APagesID, const TEnterpriseCallBackInfo &AInfo)
{
    // After a refusal the note must not appear: it would tell the user that editing has begun on
    // pages he did not get.
    if (!MarkLocks(APagesID, AInfo, true))
        return;
    HideEnterpriseAlert();
    PromptOnce(GetAppOption()->IsPromptLockPage, msgEnterpriseProjectHelperPageStartEditHint);
}

void TProjectHelper::AfterUnLockPages(const QString &APagesID, const TEnterpriseCallBackInfo &AInfo)
{
    if (MarkLocks(APagesID, AInfo, false))
        PromptOnce(GetAppOption()->IsPromptUnLockPage, msgEnterpriseProjectHelperPageEndEditHint);
}

void TProjectHelper::EnterpriseCheckNewVersion(TNewVersionProc ACallBack)
{
    TZorvDocument *doc = FManager ? FManager->Document() : nullptr;
    if (!doc)
        return;
    QPointer<TZorvAbstractNode> guard(MainModule());
    const std::weak_ptr<bool> alive = FAlive;
    // The sync ID and version are read when the request is made, so the answer refers to the
    // project as it was then. Without a callback the answer is dropped.
    FEnterpriseSync->CheckNewVersion(
        FRequests.get(), doc->EnterpriseParams().SyncID,
        [this, guard, alive, ACallBack](bool AHasNewer, const TEnterpriseCallBackInfo &AInfo) {
            if (!alive.expired() && IsSameProject(guard) && ACallBack)
                ACallBack(AHasNewer, AInfo);
        },
        doc->EnterpriseParams().SyncVersion);
}

void TProjectHelper::AfterPush()
{
    TZorvAbstractNode *main = MainModule();
    if (!main)
        return;
    // All visible pages are asked for in one request, for example "3,7,9". With no visible page
    // the joined text is empty and EnterpriseLockPages returns at once.
    QStringList ids;
    for (TZorvAbstractNode *n : main->GetAllVisibleNodes(false))
        ids.append(n->ID());
    // As a lock taken by hand, without the note.
    EnterpriseLockPages(ids.join(QLatin1Char(',')), [this](const QString &AIDs, const TEnterpriseCallBackInfo &AInfo) {
        if (MarkLocks(AIDs, AInfo, true))
            HideEnterpriseAlert();
    });
}

// ---- sync --------------------------------------------------------------------------------

TEnterpriseProjectSyncState TProjectHelper::EnterpriseNeedSync() const
{
    // The document's own mark goes before the stored state: an edit made after the last check
    // needs a sync even though that check found none was needed.
    TZorvDocument *doc = FManager ? FManager->Document() : nullptr;
    if (doc && doc->EnterpriseParams().IsModified)
        return psNeedSync;
    return FManager ? FManager->EnterpriseSyncState() : psNone;
}

void TProjectHelper::EnterpriseSync(QObject *AOwner, TContinuation AContinuation)
{
    TZorvDocument *doc = FManager ? FManager->Document() : nullptr;
    // A second request while a sync is running is dropped along with its continuation; it is not
    // queued. Without this the two would share the operation state and the sync folder.
    if (!doc || FSyncOperationState == psoSync)
        return;
    // A project for which CanSaveAs holds is first written among the team files, under a path made
    // from its title, ID and sync ID. A failure is thrown to the caller before the sync state
    // changes, so the sync can simply be asked for again.
    if (FManager->CanSaveAs()) {
        try {
            const TZorvProjectParam &pp = doc->ProjectParam();
            FManager->SaveProjectToFile(
                FManager->TeamFiles().MakeFilePath(pp.Title, pp.ID, doc->EnterpriseParams().SyncID, false), sstNormal);
        } catch (const std::exception &E) {
            WriteLog(QStringLiteral("TProjectHelper.EnterpriseSync save: ") + QString::fromUtf8(E.what()));
            throw EHalvikError(FormatMsg(msgTeamSyncNotSaved, {ExceptionMessage(E)}));
        }
    }
    // The check and the upload both read the project from its file, not from memory, so unsaved
    // edits would be left out. If saving does not succeed, the sync ends here with nothing to
    // undo.
    if (FManager->CanSave() && !FManager->Save())
        return;
    // From here on each way out has to bring the state back to psoNone, or later syncs would be
    // refused at the test above.
    FSyncOperationState = psoSync;
    if (doc->EnterpriseParams().SyncID.isEmpty())
        EnterprisePush(AOwner, std::move(AContinuation));
    else
        EnterpriseCheck(AOwner, std::move(AContinuation));
}

void TProjectHelper::EnterpriseCheck(QObject *AOwner, TContinuation AContinuation)
{
    // With no file there is nothing to compare. The sync ends quietly and the continuation is not
    // called.
    if (!QFileInfo::exists(FManager->FileName())) {
        FSyncOperationState = psoNone;
        return;
    }
    ShowEnterpriseAlert(MessageTable[msgEnterpriseProjectCheckHint]);
    SetBackups(false);
    try {
        const QString folder = NewSyncFolder();
        QBuffer container;
        container.setData(ReadWholeFile(FManager->FileName()));
        container.open(QIODevice::ReadWrite);
        const QByteArray index = FManager->Document()->EnterpriseGetMainIndexFilePath(&container);
        // An index that could not be read must stop here: written out empty, it would be sent as
        // if it described the project.
        if (index.isEmpty())
            throw EHalvikError(QStringLiteral("The project file has no index."));
        const QString path = QDir(folder).filePath(IndexFileName);
        WriteWholeFile(path, index);
        QPointer<TZorvAbstractNode> guard(MainModule());
        const std::weak_ptr<bool> alive = FAlive;
        QPointer<QObject> owner(AOwner);
        // A QPointer is null both when no owner was given and when the owner has died. This flag
        // tells the two apart: no owner means FRequests is used, a dead owner means the sync is
        // given up.
        const bool owned = AOwner != nullptr;
        auto ended = [this] {
            // The project went while the service was asked: nothing to apply it to.
            HideEnterpriseAlert();
            FSyncOperationState = psoNone;
            DropSyncFolder();
        };
        // The locks first, then the check: whether a page coming down is one the user
        // holds is told by the locks as they are now (a failed list leaves none held).
        FEnterpriseSync->GetPagesLockInfo(
            FRequests.get(), SyncID(),
            [=, this](const QList<TEnterprisePageLockInfo> *AList, const TEnterpriseCallBackInfo &ALocks) {
                if (alive.expired())
                    return;
                if (!IsSameProject(guard) || (owned && !owner))
                    return ended();
                ApplyPagesLockInfo(AList, ALocks);
                FEnterpriseSync->Check(
                    owner ? owner.data() : FRequests.get(), path, AContinuation,
                    [this, guard, alive, ended](const TSyncCheckInfo &AInfo, const TEnterpriseCallBackInfo &AResult,
                                                const TZorvEnterpriseSync::TProcedure &APublishProc) {
                        if (alive.expired())
                            return;
                        if (!IsSameProject(guard))
                            return ended();
                        // From here the procedure that came with the check's reply is the
                        // continuation of the sync.
                        EnterpriseAfterCheckComplete(AInfo, AResult, APublishProc);
                    },
                    SyncID());
            });
    } catch (const std::exception &E) {
        // Undoes the steps already taken, in whatever order they failed: window, backups, state
        // and folder. The caller then gets the reason as a message for the user.
        WriteLog(QStringLiteral("TProjectHelper.EnterpriseCheck: ") + QString::fromUtf8(E.what()));
        HideEnterpriseAlert();
        SetBackups(true);
        FSyncOperationState = psoNone;
        DropSyncFolder();
        throw EHalvikError(FormatMsg(msgTeamSyncCannotStart, {ExceptionMessage(E)}));
    }
}

void TProjectHelper::EnterpriseAfterCheckComplete(const TSyncCheckInfo &AInfo, const TEnterpriseCallBackInfo &AResult,
                                                  TContinuation AContinuation)
{
    HideEnterpriseAlert();
    if (FSyncDir)
        QFile::remove(QDir(FSyncDir->path()).filePath(IndexFileName));
    // Code 2 is the answer for a project that needs no sync, so it is handled as success although
    // it is not 0. The locks are read again without a callback, which applies them to the pages.
    if (AResult.Code == 2) {
        SetBackups(true);
        FManager->SetEnterpriseSyncState(psNone);
        EnterpriseGetPagesLockInfo(nullptr);
        FSyncOperationState = psoNone;
        DropSyncFolder();
        // A caller with a continuation tells the user about its own outcome, so the success note
        // is left out. A pending close is not run in that case either.
        if (AContinuation) {
            AContinuation();
        } else {
            Message(MessageTable[msgEnterpriseProjectSyncSucceedHint]);
            // The close procedure is moved into a local before it runs, so it can run only once,
            // and nothing of the helper is touched after it.
            if (TContinuation close = std::exchange(FCloseProc, {})) {
                FManager->Document()->EnterpriseParams().IsModified = false;
                close();
            }
        }
        return;
    }
    // Any other code is a failure. The sync is wound up before the message is shown, because the
    // box waits for the user, and the pending close is dropped so that the project stays open.
    if (AResult.Code != 0) {
        SetBackups(true);
        FManager->SetEnterpriseSyncState(psNeedSync);
        FSyncOperationState = psoNone;
        DropSyncFolder();
        FCloseProc = {};
        SyncFailure(AResult);
        return;
    }
    // A page the user holds is his work in progress: another member's version takes its
    // place only when he says so (a backup before the merge keeps his).
    if (const QStringList held = HeldPagesComingDown(AInfo); !held.isEmpty()) {
        QPointer<TZorvAbstractNode> guard(MainModule());
        const std::weak_ptr<bool> alive = FAlive;
        TAlert::YesNo(FormatMsg(msgEnterpriseSyncHeldPagesComeDown, {held.join(QStringLiteral(", "))}));
        if (alive.expired() || !StillOpenAfterAsking(guard))
            return;
        // Anything but a clear yes counts as declining, including an answer that leaves the box
        // without a choice.
        if (TAlert::LastResult() != arYes)
            return SyncDeclined(std::move(AContinuation));
    }
    // Changes that only come down, with no conflict, need no decision and are merged without the
    // dialog. Passing true for "keep mine" picks no pages here, since both conflict branches in
    // DoExtractSyncData are skipped.
    if (!AInfo.IsNeedUploadData() && !AInfo.PageHasConflict() && !AInfo.MasterHasConflict()) {
        if (!BackupBeforeMerge()) {
            EndSyncFailed();
            FCloseProc = {};
            return;
        }
        SetBackups(false);
        DoExtractSyncData(true, QString(), std::move(AContinuation), AInfo);
        return;
    }
    // Taken afresh because the dialog waits for the user, and the project or the helper can go
    // while it is open.
    QPointer<TZorvAbstractNode> guard(MainModule());
    const std::weak_ptr<bool> alive = FAlive;
    const TTeamSyncDialogAnswer answer =
        ShowTeamSyncDialog(MainForm(), ssSync, AInfo, FManager->Document()->ProjectParam().Title);
    if (alive.expired() || !StillOpenAfterAsking(guard))
        return;
    if (answer.Accepted) {
        // The backup comes after the user has agreed, so a declined dialog leaves no extra copy
        // behind.
        if (!BackupBeforeMerge()) {
            EndSyncFailed();
            FCloseProc = {};
            return;
        }
        SetBackups(false);
        DoExtractSyncData(answer.UseMine, answer.Description, std::move(AContinuation), AInfo);
        return;
    }
    SyncDeclined(std::move(AContinuation));
}

// When this returns false it has already ended the sync, so the caller only has to return. The
// caller tests the helper's life first, since this is a member call.
bool TProjectHelper::StillOpenAfterAsking(const QPointer<TZorvAbstractNode> &AMain)
{
    if (IsSameProject(AMain))
        return true;
    FSyncOperationState = psoNone;
    DropSyncFolder();
    return false;
}

// The continuation is not run, because what was to follow depended on the sync. It only decides
// about closing: a pending close goes ahead when there is none, and stays where it is otherwise.
void TProjectHelper::SyncDeclined(TContinuation AContinuation)
{
    SetBackups(true);
    FSyncOperationState = psoNone;
    DropSyncFolder();
    const std::weak_ptr<bool> alive = FAlive;
    if (!AContinuation)
        if (TContinuation close = std::exchange(FCloseProc, {})) {
            // Closing without syncing: the close flow asks nothing more.
            FManager->Document()->EnterpriseParams().IsModified = false;
            // The close runs later through CallByTimeOut, so it checks that the helper is still
            // there and uses only its own copy of the procedure.
            CallByTimeOut(1, [alive, close] {
                if (!alive.expired())
                    close();
            });
        }
}

QStringList TProjectHelper::HeldPagesComingDown(const TSyncCheckInfo &AInfo) const
{
    QStringList titles;
    TZorvAbstractNode *main = MainModule();
    if (!main)
        return titles;
    // Looks at pages the merge would replace or remove locally, each once: with updates {a, b} and
    // removals {b}, page b is named a single time. Conflicting pages have lists of their own and
    // are settled in the dialog. Whether a page is held comes from the lock marks, so they have to
    // be refreshed before this is called.
    for (const QString &id : Distinct(AInfo.PageLocalInfo.UpdatePages, AInfo.PageLocalInfo.RemovePages))
        if (TZorvAbstractNode *n = main->FindNodeByID(id); n && !n->IsDeleted() && n->IsLockedEditor())
            titles.append(QStringLiteral("\u201C%1\u201D").arg(n->Title()));
    return titles;
}

std::unique_ptr<QIODevice> TProjectHelper::ExtractPagesDataStream(const QStringList &APages,
                                                                  const QStringList &AMasters)
{
    TZorvDocument *doc = FManager ? FManager->Document() : nullptr;
    if (!doc)
        return nullptr;
    try {
        auto stream = std::make_unique<QBuffer>();
        stream->open(QIODevice::ReadWrite);
        doc->ExtractPagesData(stream.get(), APages, AMasters);
        // The caller reads from the current position; without going back to the start it would get
        // nothing after the data just written.
        stream->seek(0);
        return stream;
    } catch (const std::exception &E) {
        WriteLog(QStringLiteral("TProjectHelper.ExtractPagesDataStream: ") + QString::fromUtf8(E.what()));
        return nullptr;
    }
}

void TProjectHelper::DoExtractSyncData(bool AKeepMine, const QString &ADescription, TContinuation AContinuation,
                                       const TSyncCheckInfo &AInfo)
{
    TZorvDocument *doc = FManager->Document();
    // A project over the limit may still be synced if the user says yes; any other answer ends the
    // sync as failed and keeps the project open.
    if (IsTooLargeToSync(QFileInfo(FManager->FileName()).size(), doc->GetAllPageCount())) {
        TAlert::YesNo(MessageTable[msgCloudProjectIsTooLarge]);
        if (TAlert::LastResult() != arYes) {
            EndSyncFailed();
            FCloseProc = {};
            return;
        }
    }
    // Shared with the reply's callback, which keeps it alive after this method has returned.
    auto state = std::make_shared<TMergeState>();
    state->Continuation = std::move(AContinuation);
    state->Main = MainModule();
    TSyncInfo masterLocal = AInfo.MasterLocalInfo;
    TSyncInfo masterRemote = AInfo.MasterRemoteInfo;
    state->PageLocal = AInfo.PageLocalInfo;
    state->PageRemote = AInfo.PageRemoteInfo;
    // The lists that are free of conflict are kept, and the chosen side's lists are joined to
    // them. If PageRemote updates {p1} and the chosen side's RemoteInfo updates {p2}, the request
    // updates {p1, p2}, and p2's data goes into the patch as well.
    if (AInfo.PageHasConflict()) {
        const TSyncConflictPagesInfo &c =
            AKeepMine ? AInfo.PageConflictInfo.MinSyncInfo : AInfo.PageConflictInfo.TheirsSyncInfo;
        state->PageLocal = UnionSyncInfo(state->PageLocal, c.LocalInfo);
        state->PageRemote = UnionSyncInfo(state->PageRemote, c.RemoteInfo);
    }
    if (AInfo.MasterHasConflict()) {
        const TSyncConflictPagesInfo &c =
            AKeepMine ? AInfo.MasterConflictInfo.MinSyncInfo : AInfo.MasterConflictInfo.TheirsSyncInfo;
        masterLocal = UnionSyncInfo(masterLocal, c.LocalInfo);
        masterRemote = UnionSyncInfo(masterRemote, c.RemoteInfo);
    }
    try {
        // After a check the folder already exists and is used again; otherwise one is made now.
        const QString folder = FSyncDir ? FSyncDir->path() : NewSyncFolder();
        state->JsonFilePath = QDir(folder).filePath(ChangeListFileName);
        state->PatchFilePath = QDir(folder).filePath(PatchFileName);
        try {
            WriteWholeFile(state->JsonFilePath,
                           MakeSyncChangeList(state->PageLocal, state->PageRemote, masterLocal, masterRemote));
        } catch (...) {
            QFile::remove(state->JsonFilePath);
            throw;
        }
        QFile::remove(state->PatchFilePath);
        // Only pages added or updated on the remote side need their data sent; removals are told
        // by ID in the change list. With added {p4} and updated {p2, p4} the patch takes p4 and
        // p2, once each.
        const QStringList pages = Distinct(state->PageRemote.AddPages, state->PageRemote.UpdatePages);
        const QStringList masters = Distinct(masterRemote.AddPages, masterRemote.UpdatePages);
        if (std::unique_ptr<QIODevice> patch = ExtractPagesDataStream(pages, masters)) {
            try {
                WriteWholeFile(state->PatchFilePath, patch->readAll());
            } catch (const std::exception &E) {
                QFile::remove(state->PatchFilePath);
                throw EHalvikError(QStringLiteral("ProjectManager ExtractPagesData Error! ") +
                                   QString::fromUtf8(E.what()));
            }
        }
    } catch (const std::exception &E) {
        // Nothing has been sent yet, so the project file is unchanged. The sync is wound up before
        // the message, which waits for the user.
        WriteLog(QStringLiteral("TProjectHelper.DoExtractSyncData: ") + QString::fromUtf8(E.what()));
        EndSyncFailed();
        FCloseProc = {};
        Failure(FormatMsg(msgTeamSyncCannotStart, {ExceptionMessage(E)}));
        return;
    }
    ShowEnterpriseAlert(MessageTable[msgEnterpriseProjectSyncHint]);
    const std::weak_ptr<bool> alive = FAlive;
    // The callback tests only the helper's life; AfterMerge compares the project itself, using the
    // main node kept in the state.
    FEnterpriseSync->Merge(
        FRequests.get(), doc->EnterpriseParams().SyncID,
        [this, alive, state](QIODevice *AStream, bool AIsIndex, const TEnterpriseCallBackInfo &AResult) {
            if (!alive.expired())
                AfterMerge(state, AStream, AIsIndex, AResult);
        },
        state->PatchFilePath, state->JsonFilePath, AInfo.BaseVersion,
        AKeepMine ? QStringLiteral("mine") : QStringLiteral("theirs"), ADescription);
}

void TProjectHelper::AfterMerge(const std::shared_ptr<TMergeState> &AState, QIODevice *AStream, bool AIsIndex,
                                const TEnterpriseCallBackInfo &AResult)
{
    HideEnterpriseAlert();
    const std::weak_ptr<bool> alive = FAlive;
    TContinuation close;
    // The project that asked has been closed or replaced, so the reply must not be written: the
    // file name now belongs to whatever the manager has open.
    if (!IsSameProject(AState->Main)) {
        FSyncOperationState = psoNone;
        DropSyncFolder();
        return;
    }
    // What failed is told last, once the sync has ended: the box waits for the user.
    std::function<void()> failure;
    if (AResult.Code != 0) {
        failure = [this, AResult] { SyncFailure(AResult); };
        FManager->SetEnterpriseSyncState(psNeedSync);
    } else {
        QFile::remove(AState->JsonFilePath);
        QFile::remove(AState->PatchFilePath);
        // Pages removed on either side must go from the file, once each. They are passed by ID,
        // since removed pages bring no data in the reply.
        const QStringList removals = Distinct(AState->PageLocal.RemovePages, AState->PageRemote.RemovePages);
        try {
            FManager->UpdatePagesData(FManager->FileName(), AStream, AIsIndex, removals);
            // A project that is about to close needs its file written but not loaded again.
            // Clearing the modified mark keeps the close from treating the project as unsynced.
            if (!AState->Continuation && FCloseProc) {
                FManager->Document()->EnterpriseParams().IsModified = false;
                close = std::exchange(FCloseProc, {});
            } else {
                // The merged pages are in the file only; loading it brings them into memory. The
                // locks are asked for after that, so that they are applied to the pages as loaded.
                FManager->ReloadProjectThrowException(false);
                FManager->SetEnterpriseSyncState(psNone);
                EnterpriseGetPagesLockInfo(nullptr);
                if (!AState->Continuation)
                    Message(MessageTable[msgEnterpriseProjectSyncSucceedHint]);
            }
        } catch (const std::exception &E) {
            // The file is what the last good write left; the user may sync again.
            WriteLog(QStringLiteral("TProjectHelper merge: ") + QString::fromUtf8(E.what()));
            const QString reason = ExceptionMessage(E);
            failure = [this, reason] { Failure(FormatMsg(msgTeamSyncNotWritten, {reason})); };
            // A failed reload can leave no document, and then there is no project to mark.
            if (FManager->Document())
                FManager->SetEnterpriseSyncState(psNeedSync);
            AState->Continuation = {};
        }
    }
    // The sync ends before anything below runs: a box waits for the user, and a close or
    // continuation may start further work that needs the state free and the backups on.
    FSyncOperationState = psoNone;
    SetBackups(true);
    DropSyncFolder();
    if (AResult.Code != 0)
        FCloseProc = {};
    // At most one of the three runs: the failure message, the pending close or the continuation.
    // The close comes last in its branch because the helper may not outlive it.
    if (failure) {
        FCloseProc = {};
        failure();
    } else if (close) {
        close();
    } else if (AResult.Code == 0 && AState->Continuation && !alive.expired()) {
        AState->Continuation();
    }
}

void TProjectHelper::EnterprisePush(QObject *AOwner, TContinuation AContinuation)
{
    if (!QFileInfo::exists(FManager->FileName())) {
        FSyncOperationState = psoNone;
        return;
    }
    // The upload dialog waits for the user, so both guards are taken before it opens and tested
    // after it. Declining leaves the project as it was, and the continuation is not called.
    QPointer<TZorvAbstractNode> guard(MainModule());
    const std::weak_ptr<bool> alive = FAlive;
    const TTeamSyncDialogAnswer answer =
        ShowTeamSyncDialog(MainForm(), ssPush, TSyncCheckInfo(), FManager->Document()->ProjectParam().Title);
    if (alive.expired())
        return;
    if (!answer.Accepted || !IsSameProject(guard)) {
        FSyncOperationState = psoNone;
        return;
    }
    // Must come before the upload: it saves the author into the project file, and that file is
    // what is sent.
    EnterpriseStampAuthor();
    ShowEnterpriseAlert(MessageTable[msgEnterpriseProjectPushHint]);
    FEnterpriseSync->Push(
        AOwner ? AOwner : FRequests.get(), answer.Description,
        [this, alive, guard, AContinuation](const QString &ASyncID, QIODevice *AStream,
                                            const TEnterpriseCallBackInfo &AResult) {
            if (alive.expired())
                return;
            if (!IsSameProject(guard)) {
                HideEnterpriseAlert();
                FSyncOperationState = psoNone;
                return;
            }
            AfterPushUpload(ASyncID, AStream, AResult, AContinuation);
        },
        FManager->FileName());
}

void TProjectHelper::AfterPushUpload(const QString &ASyncID, QIODevice *AStream, const TEnterpriseCallBackInfo &AResult,
                                     TContinuation AContinuation)
{
    HideEnterpriseAlert();
    FSyncOperationState = psoNone;
    // Success needs all three: code 0, an index stream and a sync ID. Code 0 with either of the
    // others missing is reported as an unreadable answer, and the file is not touched.
    if (AResult.Code != 0 || !AStream || ASyncID.isEmpty()) {
        SetBackups(true);
        if (AResult.Code != 0)
            SyncFailure(AResult);
        else
            Failure(MessageTable[msgTeamSyncAnswerUnreadable]);
        return;
    }
    try {
        // The new index is put into a copy of the project in memory and tested there, so a bad
        // answer never reaches the file on disk.
        QBuffer container;
        container.setData(ReadWholeFile(FManager->FileName()));
        container.open(QIODevice::ReadWrite);
        FManager->Document()->EnterpriseUpdateIndexData(&container, AStream);
        // Updating the container has read the stream, so it goes back to the start to get the full
        // bytes for the comparison below.
        AStream->seek(0);
        const QByteArray index = AStream->readAll();
        container.seek(0);
        // The document logs its own failures: the file takes the index only when it
        // holds exactly what came down and still opens as a team project.
        if (FManager->Document()->EnterpriseGetMainIndexFilePath(&container) != index ||
            !TProjectManager::ValidateEnterpriseFileFormat(&container))
            throw EHalvikError(QStringLiteral("The downloaded project index is not valid."));
        WriteProjectFileSafely(FManager->FileName(), container.data());
        // The ID is taken over only after the file has been written; until then the project must
        // not count as known to the service.
        FManager->Document()->EnterpriseParams().SyncID = ASyncID;
        TTeamManager::Instance().OpenProjectID = ASyncID;
        FManager->ReloadProjectThrowException(false);
        FManager->SetEnterpriseSyncState(psNone);
        if (AContinuation)
            AContinuation();
        else
            Message(MessageTable[msgEnterpriseProjectPushSucceedHint]);
        // Comes after the reload, so that the IDs and the guard for the lock request are taken
        // from the pages now in memory.
        AfterPush();
    } catch (const std::exception &E) {
        WriteLog(QStringLiteral("EnterprisePush update main.zvk Failed. ") + QString::fromUtf8(E.what()));
        SetBackups(true);
        Failure(FormatMsg(msgTeamSyncNotWritten, {ExceptionMessage(E)}));
        return;
    }
    SetBackups(true);
}

void TProjectHelper::EnterpriseStampAuthor()
{
    TZorvDocument *doc = FManager->Document();
    const qint32 me = CurrentAccountUser().IDAsInteger();
    doc->EnterpriseParams().Author = me;
    if (TZorvAbstractNode *main = MainModule())
        for (TZorvAbstractNode *n : main->GetAllVisibleNodes(false))
            n->SetAuthor(me);
    // Marks the document as changed so that Save has something to write, with notifications
    // suspended around the mark.
    doc->SuspendNotification();
    doc->SetIsModified(true);
    doc->RestartNotification();
    FManager->Save();
}

void TProjectHelper::EnterpriseCheckProjectSyncState()
{
    TZorvDocument *doc = FManager ? FManager->Document() : nullptr;
    if (!doc)
        return;
    // A project that was never uploaded, or that has no file, needs a sync in any case, so the
    // service is not asked.
    if (doc->EnterpriseParams().SyncID.isEmpty() || !QFileInfo::exists(FManager->FileName())) {
        FManager->SetEnterpriseSyncState(psNeedSync);
        return;
    }
    EnterpriseGetPagesLockInfo(nullptr);
    SetBackups(false);
    try {
        // Its own folder: a sync may start while this check is still out.
        const std::shared_ptr<QTemporaryDir> folder = NewTempFolder(QStringLiteral("teamstate-XXXXXX"));
        // The callback below holds the folder too, so the index file exists until the reply has
        // been handled and is removed after that.
        if (!folder->isValid())
            throw EHalvikError(folder->errorString());
        QBuffer container;
        container.setData(ReadWholeFile(FManager->FileName()));
        container.open(QIODevice::ReadWrite);
        const QString path = QDir(folder->path()).filePath(IndexFileName);
        WriteWholeFile(path, doc->EnterpriseGetMainIndexFilePath(&container));
        QPointer<TZorvAbstractNode> guard(MainModule());
        const std::weak_ptr<bool> alive = FAlive;
        FEnterpriseSync->Check(
            FRequests.get(), path, nullptr,
            [this, alive, guard, folder](const TSyncCheckInfo &, const TEnterpriseCallBackInfo &AResult,
                                         const TZorvEnterpriseSync::TProcedure &) {
                if (alive.expired() || !IsSameProject(guard))
                    return;
                // Only code 2 says that nothing differs. A failed check also ends as "needs sync",
                // so that an unknown state is not shown as up to date.
                FManager->SetEnterpriseSyncState(AResult.Code == 2 ? psNone : psNeedSync);
                // A sync started while this check was out has turned the backups off for itself
                // and will turn them on when it ends; turning them on here would do so in the
                // middle of it.
                if (FSyncOperationState != psoSync)
                    SetBackups(true);
                // A running sync meets the same refusal and reports it through SyncFailure, so
                // telling it here too would show the message twice.
                if (AResult.NotMember && FSyncOperationState != psoSync)
                    KeepWorkOfFormerMember();
            },
            doc->EnterpriseParams().SyncID);
    } catch (const std::exception &E) {
        WriteLog(QStringLiteral("TProjectHelper.EnterpriseCheckProjectSyncState: ") + QString::fromUtf8(E.what()));
        SetBackups(true);
    }
}

// ---- publishing ----------------------------------------------------------------------------

void TProjectHelper::EnterprisePublishAndSync()
{
    if (!FManager || !FManager->Document())
        return;
    // Publishing waits for the sync by being its continuation. If the user declines the sync or it
    // fails, the continuation is not run and nothing is published.
    if (EnterpriseNeedSync() == psNeedSync) {
        const std::weak_ptr<bool> alive = FAlive;
        EnterpriseSync(nullptr, [this, alive] {
            if (!alive.expired())
                EnterprisePublish();
        });
    } else {
        EnterprisePublish();
    }
}

void TProjectHelper::EnterprisePublish()
{
    TZorvDocument *doc = FManager ? FManager->Document() : nullptr;
    if (!doc)
        return;
    // The request gets a bare pointer, so both callbacks hold the record to keep it alive until
    // one of them has run.
    auto project = std::make_shared<TProjectInfo>();
    project->ID = doc->EnterpriseParams().SyncID;
    project->SetIsPublished(false);
    project->Platform = doc->ProjectParam().Params.ZorvPlatform;
    ShowEnterpriseAlert(MessageTable[msgEnterpriseProjectPublishHint]);
    const std::weak_ptr<bool> alive = FAlive;
    Enterprise::TSyncManager().PublishedProject(
        FRequests.get(), project.get(),
        [this, alive, project](const QString &AMessage, TProjectInfo *) {
            if (alive.expired())
                return;
            HideEnterpriseAlert();
            Failure(FormatMsg(msgTeamPublishRefused, {AMessage}));
        },
        [this, alive, project](TProjectInfo *AProject) {
            if (alive.expired())
                return;
            HideEnterpriseAlert();
            TPublishProjectParam param;
            MakePublishParam(AProject->ID, AProject->Key(), AProject->ShareURL(), param, AProject->Platform,
                             AProject->Password(), AProject->ShareURL());
            param.IsTeamProject = true;
            // The function that submits the settings captures nothing, so it does not depend on
            // this helper while the release window is open. Note that the failure callback is
            // passed before the success callback, the reverse of the order in which they are
            // received.
            TFrm_ReleaseAlert::Show(FManager, param,
                                    [](const THtmlOptions &AOptions, const QString &AID, const QString &APassword,
                                       std::function<void()> ASuccess, std::function<void(const QString &)> AFail) {
                                        Enterprise::TSyncManager().SubmitHTMLConfigByCurrentProject(
                                            AOptions, AID, AFail, ASuccess, APassword);
                                    });
        });
}

// ---- registration ------------------------------------------------------------------------

namespace {

// Holds the factory that was in place before this one, for the time this one is registered.
TTeamProjectHelperFactory &PreviousFactory()
{
    static TTeamProjectHelperFactory previous;
    return previous;
}

bool &Registered()
{
    static bool registered = false;
    return registered;
}

} // namespace

void ZvRegisterCloud()
{
    // A second registration would store this program's own factory as the previous one, and
    // unregistering could then no longer restore the original.
    if (Registered())
        return;
    Registered() = true;
    PreviousFactory() = SetTeamProjectHelperFactory(
        [](TProjectManager *AManager) -> std::unique_ptr<ITeamProjectHelper> {
            return std::make_unique<TProjectHelper>(AManager);
        });
}

void ZvUnregisterCloud()
{
    if (!Registered())
        return;
    Registered() = false;
    // Puts back the factory that registration replaced. The early return above keeps an unmatched
    // call from installing an empty one.
    SetTeamProjectHelperFactory(std::move(PreviousFactory()));
}
