/*
 * Runs the personal cloud sync of the edited project and serves the window that lists the cloud's
 * projects. Execute checks the conditions and asks the prompts, StartPreSync compares the file's
 * index with the cloud, and DoPreSyncComplete decides from the resulting FState whether to stop,
 * download silently or open the dialog, which starts Pull or Push. Replies arrive in callbacks, so
 * the run's data lives in members: FProjectInfo holds the name, path and index taken at the start,
 * and later steps check the file against that index. FIsRuning must be false when StartPreSync is
 * entered, or it does nothing.
 */
#include "UCloudManager.h"

#include "FormCloudProjectList.h"
#include "FormSetPassword.h"
#include "FormSyncAlarmInfo.h"

#include <controls/UPromptWindows.h>

#include <document/UZorvProjectFile.h>
#include <document/ZipFileEx.h>
#include <foundation/HalvikLogger.h>

#include <foundation/UMessageTable.h>
#include <foundation/UZorvAlert.h>
#include <foundation/UZorvaneOptions.h>

#include <QBuffer>
#include <QFile>
#include <controls/UFileDialogs.h>
#include <QFileInfo>
#include <QTimer>
#include <QUrl>

#include <future>

namespace {

/** The largest patch and project uploaded without asking. */
constexpr qint64 LargePatchBytes = 52428800;
// Push compares with "greater than", so a project of exactly 200 pages or a patch of exactly
// 52428800 bytes (50 MiB) still goes up without a question.
constexpr int LargePageCount = 200;

// Prompts agree with either code: the version notice, for example, gives mrYes from its button and
// mrOk when it is not shown.
bool Confirmed(int AResult)
{
    return AResult == mrOk || AResult == mrYes;
}

// A prompt that is not set counts as agreed, so the engine can run without dialogs.
int Ask(const std::function<int()> &APrompt)
{
    return APrompt ? APrompt() : mrOk;
}

/** A download address from a reply must be a web address, never a local file. */
bool IsDownloadAddress(const QString &AURL)
{
    const QUrl url(AURL);
    return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) &&
           !url.host().isEmpty();
}

/** Whether the bytes are a container that opens; nothing else goes to disk as a project. */
bool IsContainer(const QByteArray &AData)
{
    // Opening throws when the bytes are no archive, and that is turned into a plain no. An archive
    // without entries is refused as well.
    try {
        QByteArray copy = AData;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        TZipFileEx zip;
        zip.Open(&buffer, zmRead);
        return zip.FileCount() > 0;
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace

// The bases file is kept beside the record file. Prompts, DoPublish and PublishDemo get working
// defaults here. DoPublish reads the editor when it is called, not now, and falls back to MtMobile
// when there is none.
TSyncManager::TSyncManager(QWidget *AMainForm, const QString &ARecordFile)
    : FMainForm(AMainForm)
    , FRecord(ARecordFile)
    , FBases(BasesFileOf(ARecordFile))
{
    FRecord.Load();
    Prompts = TSyncPrompts::Dialogs(AMainForm);
    DoPublish = [this](const QString &AID) { PublishProject(AID, {}, FEditor ? FEditor->Platform() : MtMobile, {}); };
    PublishDemo = [this] { ShowDemoRelease(); };
}

// "data/record.json" gives "data/syncBases.json": only the folder is taken from the argument.
QString TSyncManager::BasesFileOf(const QString &ARecordFile)
{
    return QFileInfo(ARecordFile).dir().filePath(QStringLiteral("syncBases.json"));
}

// Reset still reports a changed state or running flag, so whatever OnSyncStateChanged and
// OnRunningChanged refer to must be alive at this point.
TSyncManager::~TSyncManager()
{
    Reset();
    FRecord.Save();
}

TFrmSyncAlarmInfo *TSyncManager::SyncAlarmForm() const
{
    return FSyncAlarmForm;
}

// Stores the state before reporting it, so a listener that reads it back sees the new value.
// Unlike SetRunning, it reports even when the value stays the same.
void TSyncManager::SetState(TSyncState AState)
{
    FState = AState;
    if (OnSyncStateChanged)
        OnSyncStateChanged(AState);
}

void TSyncManager::SetRunning(bool AValue)
{
    if (FIsRuning == AValue)
        return;
    FIsRuning = AValue;
    if (OnRunningChanged)
        OnRunningChanged(AValue);
}

// Does nothing while a sync runs. Block is cleared because Execute would otherwise turn the
// publish away.
void TSyncManager::Publish(const QString &APath, bool AShowCloudInfoForm)
{
    if (FIsRuning)
        return;
    Block = false;
    FShowCloudInfoForm = AShowCloudInfoForm;
    Execute(APath, StRelease, true);
}

// The way into every sync: general conditions first, then the preparation for the sync type, then
// the notices, and last StartPreSync. Each early return ends the run before anything is
// transferred. With AIsNeedSave false, unsaved changes stay out of the sync, because the index is
// taken from the file at APath.
void TSyncManager::Execute(const QString &APath, TSyncType ASyncType, bool AIsNeedSave)
{
    FAutoUploadByRelease = false;
    if (ASyncType == StRelease && FEditor && FEditor->IsDemoProject()) {
        if (PublishDemo)
            PublishDemo();
        return;
    }
    if (!FEditor)
        return;
    FEditor->EndEditAllGroup();
    if (Block) {
        FSyncType = StOpened;
        return;
    }
    // Kept even if the run stops below: Clear later uses this path for the sync at closing.
    FCureentFilePath = APath;
    FSyncType = ASyncType;
    if (ASyncType == StNormal && FEditor->IsDemoProject())
        return;
    // Closing skips these checks; Clear has already made sure that the file exists.
    if (ASyncType != StClosing) {
        if (!APath.isEmpty() && !QFile::exists(APath)) {
            TAlert::Ok(MessageTable[msgFileNotFound]);
            return;
        }
        if (FEditor->IsNeverSaved()) {
            // Only a sync the user started explains why it cannot go on; one at opening stays
            // silent.
            if (ASyncType == StNormal || ASyncType == StRelease)
                TAlert::Ok(MessageTable[msgCloudSyncIsNewProjectAlert]);
            return;
        }
        if (!FEditor->HasProject())
            return;
    }
    switch (ASyncType) {
    case StNormal:
        if (FEditor->IsModified()) {
            FEditor->SavePageComsData();
            if (AIsNeedSave) {
                // With the prompt switched off the project is saved without asking. A refusal or a
                // failed save ends the run, so the file is never compared in its outdated state.
                if (GetAppOption()->IsPromptSyncWithUpload && !Confirmed(Ask(Prompts.SavePrompt)))
                    return;
                if (!FEditor->Save())
                    return;
            }
        }
        if (!GetCloudProjectInfo(APath))
            return;
        break;
    case StOpened:
        if (FEditor->IsDemoProject() || !GetCloudProjectInfo(APath))
            return;
        // A name on record goes straight to the comparison. For an unknown one the service is
        // first asked whether it has the project, and the run goes on in the reply, which is why
        // this branch returns.
        if (FRecord.IndexOf(FProjectInfo.Name) < 0) {
            // Only a project the cloud holds is synced on opening.
            SetRunning(true);
            const QString name = FProjectInfo.Name;
            CloudRequests::Exists(
                this, name,
                [this, name](bool AExists) {
                    // Must come before StartPreSync, which returns at once while the flag is set.
                    SetRunning(false);
                    if (AExists) {
                        // From now on the name is on record, so the next opening skips this
                        // question.
                        FRecord.Ensure(name);
                        StartPreSync();
                    } else {
                        SetState(SyNone);
                    }
                },
                [this](const QString &) {
                    SetRunning(false);
                    SetState(SyNone);
                });
            return;
        }
        SetState(SyNone);
        break;
    case StClosing: {
        // The name of an earlier run comes first; the editor is asked only if there was none.
        const QString name = FProjectInfo.Name.isEmpty() ? FEditor->ProjectName() : FProjectInfo.Name;
        const int index = FRecord.IndexOf(name);
        // ShowSyncAlarm sets NeedTipsByClosing when its dialog ends agreed and clears it when the
        // user declines. A project that was declined last time, or that is not on record,
        // therefore gets no sync at closing.
        if (index < 0 || !FRecord.Items().at(index).NeedTipsByClosing) {
            Reset();
            return;
        }
        if (!GetCloudProjectInfo(APath))
            return;
        break;
    }
    case StRelease:
        if (AIsNeedSave)
            FEditor->Save(); // a failed save does not stop the publish
        if (!GetCloudProjectInfo(APath))
            return;
        if (FShowCloudInfoForm && GetAppOption()->IsShowCloudInfoForm) {
            // Lets the dialog start the upload by itself, since the introduction already asked for
            // consent. A refusal leaves no trace: the next Execute clears the flag first.
            FAutoUploadByRelease = true;
            const TZorvPlatform platform = FEditor->Platform();
            if (!Confirmed(Prompts.PublishIntroduction ? Prompts.PublishIntroduction(platform) : mrOk)) {
                SetRunning(false);
                return;
            }
        }
        break;
    }
    // Publish may have switched the introduction off for this run only; later runs get the default
    // back.
    FShowCloudInfoForm = true;
    if (ASyncType == StNormal || ASyncType == StRelease) {
        if (!Confirmed(Prompts.VersionNotice ? Prompts.VersionNotice(ASyncType) : mrOk)) {
            SetRunning(false);
            return;
        }
        // completeBaseName drops only the last suffix: "plan.v2.zv" gives "plan.v2". The notice
        // comes when this differs from the project's name, and that name is also the key under
        // which it can be silenced.
        const QString fileName = QFileInfo(APath).completeBaseName();
        if (FProjectInfo.Name != fileName && Prompts.NameNotice &&
            !Confirmed(Prompts.NameNotice(FProjectInfo.Name, FProjectInfo.Name, fileName))) {
            SetRunning(false);
            return;
        }
    }
    StartPreSync();
}

// Takes the snapshot the rest of the run relies on: the index and project ID from the file, the
// name from the editor. The IDs the cloud gave in an earlier run are cleared, so that they cannot
// be matched with this project. Returns false, after telling the user, when the index cannot be
// built.
bool TSyncManager::GetCloudProjectInfo(const QString &APath)
{
    SetRunning(true);
    try {
        FProjectInfo.IndexJson = CloudSync::GetProjectIndex(APath);
    } catch (const ECloudSyncError &e) {
        SetRunning(false);
        TAlert::Ok(e.Message(), MessageTable[msgError]);
        return false;
    }
    // The flag covers only the building of the index; left set, it would keep StartPreSync from
    // running.
    SetRunning(false);
    FProjectInfo.Name = FEditor->ProjectName();
    FProjectInfo.Path = APath;
    FProjectInfo.ID.clear();
    // The name finds the cloud's project; the project ID tells whether it is this one.
    FLocalProjectID = CloudSync::ProjectIDOfFile(APath);
    FCloudProjectID.clear();
    return true;
}

QDateTime TSyncManager::LocalFileTime() const
{
    return QFileInfo(FProjectInfo.Path).lastModified();
}

// Sends the index, the file time and what FBases knows of the last agreed state, and turns the
// reply into FState plus the two lists that Pull and Push work from. Without a name there is
// nothing to ask, and the run ends as "no difference".
void TSyncManager::StartPreSync()
{
    if (FProjectInfo.Name.isEmpty()) {
        FState = SyNone;
        DoPreSyncComplete(false);
        return;
    }
    if (FIsRuning)
        return;
    SetRunning(true);
    // Emptied before the request, so that a failed check does not leave the lists of an earlier
    // run behind.
    FPullInfo = QJsonObject();
    FPushInfo = QJsonObject();
    CloudRequests::PreSync(
        this, FProjectInfo.Name, FProjectInfo.IndexJson, LocalFileTime(),
        [this](const CloudSync::TPreSyncReply &AReply) {
            FPushInfo = AReply.Push;
            FPullInfo = AReply.Pull;
            bool isNew = false;
            const TSyncState state = CloudSync::StateOf(AReply, &isNew);
            FLastVersionTime = AReply.LatestVersionTime;
            FSyncVersionPageCount = AReply.LatestVersionPageCount;
            FProjectInfo.ID = AReply.ID;
            FCloudProjectID = AReply.LatestVersionProjectID;
            // Both sides are equal, so the current index is the state that later changes on either
            // side start from.
            if (state == SyFinish)
                RecordBase(FProjectInfo.IndexJson);
            // The state must be set first: DoPreSyncComplete reads FState to choose what happens
            // next.
            SetState(state);
            DoPreSyncComplete(isNew);
        },
        [this](const QString &AMessage) {
            SetRunning(false);
            // Opening and closing never bother the user with a failed check.
            if (FSyncType == StNormal)
                TAlert::Ok(AMessage.isEmpty() ? MessageTable[msgCloudSyncErrorByDisconnect] : AMessage,
                           MessageTable[msgError]);
            else if (FSyncType == StRelease)
                TAlert::Ok(AMessage.isEmpty() || AMessage == MessageTable[msgCloudSyncErrorByDisconnect]
                               ? MessageTable[msgCloudPublishedError]
                               : AMessage,
                           MessageTable[msgError]);
            CloseSyncAlarm(mrCancel);
        },
        FBases.Based(FProjectInfo.Path, FProjectInfo.Name));
    // The name goes on record whatever the check answers.
    FRecord.Ensure(FProjectInfo.Name);
}

// Chooses the next step from the sync type and FState; the order of the tests matters. What passes
// them all needs the user: a difference in a manual sync or a publish, a conflict or a doubtful
// download at opening, or an upload at closing.
void TSyncManager::DoPreSyncComplete(bool AIsNewProject)
{
    if (!FEditor || FProjectInfo.Path.isEmpty()) {
        if (FSyncType == StClosing)
            RunCloseFlow();
        SetRunning(false);
        return;
    }
    // Nothing to transfer. A manual sync says so, closing resumes, a publish goes on with the
    // version the cloud already has, and opening stays silent.
    if (FState == SyFinish || FState == SyChange || FState == SyNone) {
        SetRunning(false);
        if (FSyncType == StNormal)
            TAlert::Ok(MessageTable[msgCloudProjectNoDiff]);
        else if (FSyncType == StClosing)
            RunCloseFlow();
        else if (FSyncType == StRelease && DoPublish)
            DoPublish(FProjectInfo.ID);
        return;
    }
    if (FSyncType == StOpened && FState == SyPush) {
        SetRunning(false); // opening never uploads
        return;
    }
    // A download at opening goes without a question only while the window holds nothing
    // that is not in the file: edits made since the project opened (a page, a component on
    // the canvas) would go with the reload. Then the dialog asks, and tells where they stay.
    // Another project under the same name is never taken for this one's copy: only the
    // user replaces a side, in the dialog.
    if (FSyncType == StOpened && FState == SyPull && !GetAppOption()->IsPromptySyncWithOpenProject &&
        !FEditor->IsModified() && !IsOtherProjectInCloud()) {
        Pull();
        return;
    }
    if (FSyncType == StClosing && (FState == SyPull || FState == SyConflict)) {
        RunCloseFlow(); // closing never downloads
        SetRunning(false);
        return;
    }
    FIsNewProject = AIsNewProject;
    ShowSyncAlarm();
}

// Runs the dialog modally. The transfer happens inside exec(): the dialog calls Push or Pull, and
// their replies reach it through FSyncAlarmForm while it is open. The code after exec() then draws
// the consequences of the user's choice.
void TSyncManager::ShowSyncAlarm()
{
    auto *form = new TFrmSyncAlarmInfo(FMainForm);
    FSyncAlarmForm = form;
    const bool other = IsOtherProjectInCloud();
    form->SetSyncState(FState);
    form->SetSyncType(FSyncType);
    form->SetIsNewProject(FIsNewProject);
    form->SetOtherProject(other);
    // A publish uploads at once only over the cloud copy of this very project.
    form->AutoUpload = FAutoUploadByRelease && !other;
    form->SetProjectName(FEditor ? FEditor->ProjectName() : FProjectInfo.Name);
    // The local side as it goes up: the file whose index the service was asked about (an
    // upload sends exactly that), not the window, which may hold changes not saved.
    form->InitMsg(FSyncVersionPageCount, CloudSync::PageCountOfIndex(FProjectInfo.IndexJson), LocalFileTime(),
                  FLastVersionTime);
    form->OnUploadProc = [this](const QString &AComment) { Push(AComment); };
    form->OnDownloadProc = [this] { Pull(); };
    const int result = form->exec();
    // The choices are read before the dialog is deleted.
    const bool download = form->ChoseDownload();
    const bool rename = form->ChoseRename();
    SetRunning(false);
    // Cleared before the follow-up steps, so that nothing they call reaches the deleted dialog.
    FSyncAlarmForm = nullptr;
    delete form;
    if (rename) {
        RenameAndSync();
        return;
    }
    const int index = FRecord.IndexOf(FProjectInfo.Name);
    if (Confirmed(result)) {
        // A publish has already run its finishing step from the transfer's reply; doing it here
        // again would publish twice. For the rest, the state tells the direction, and only a
        // conflict needs the button: with Download the pull is finished, otherwise the push.
        if (FSyncType != StRelease) {
            if (FState == SyPull || (FState == SyConflict && download))
                DoPullFinished();
            else if (FState == SyPush || FState == SyConflict)
                DoPushFinished();
        }
        if (index >= 0)
            FRecord.Ensure(FProjectInfo.Name).NeedTipsByClosing = true;
    } else {
        if (index >= 0)
            FRecord.Ensure(FProjectInfo.Name).NeedTipsByClosing = false;
        // Declining the sync does not keep the project open: closing goes on.
        if (FSyncType == StClosing)
            RunCloseFlow();
    }
}

// Pre-sync finds the cloud project by name, so equal names prove nothing; the project IDs of the
// file and of the cloud's latest version decide.
bool TSyncManager::IsOtherProjectInCloud() const
{
    return CloudSync::IsOtherProject(FLocalProjectID, FCloudProjectID);
}

// Saves the project under another name and syncs that file. A run that began at opening continues
// as a manual one, because DoPreSyncComplete never uploads for StOpened and the renamed project
// has to go up. No save is asked for, as the file has just been written.
void TSyncManager::RenameAndSync()
{
    const TSyncType type = FSyncType;
    const QString file = FEditor ? FEditor->SaveAsOtherName() : QString();
    if (type == StClosing) {
        // The project closes as the user asked; the new name syncs when he syncs it.
        RunCloseFlow();
        return;
    }
    if (file.isEmpty())
        return; // the save dialog was cancelled: nothing changed
    // A name the cloud does not hold yet: this project goes up as a project of its own.
    Execute(file, type == StRelease ? StRelease : StNormal, false);
}

// Without an open dialog this does nothing. done() makes exec() return AResult in ShowSyncAlarm,
// which then treats the run as agreed or declined.
void TSyncManager::CloseSyncAlarm(int AResult)
{
    if (!FSyncAlarmForm)
        return;
    if (Confirmed(AResult))
        FSyncAlarmForm->IsComplete();
    else
        FSyncAlarmForm->RestoreSetWhenCancel();
    FSyncAlarmForm->done(AResult);
    FSyncAlarmForm->hide();
}

// A silent download at opening has no dialog, and its progress is then dropped.
void TSyncManager::SetAlarmProgress(int AValue)
{
    if (FSyncAlarmForm)
        FSyncAlarmForm->ChangeProgressValue(AValue);
}

// The common way out of a failed transfer. The dialog is ended before the message appears, so the
// user does not see a running transfer behind it.
void TSyncManager::Fail(const QString &AMessage, const QString &ATitle)
{
    SetRunning(false);
    CloseSyncAlarm(mrCancel);
    TAlert::Ok(AMessage, ATitle);
}

// True only when the editor made the backup. No editor, a refusal and an exception all give false,
// and DownloadPatch then leaves the file alone.
bool TSyncManager::BackupBeforeMerge()
{
    try {
        return FEditor && FEditor->ForceBackup();
    } catch (const std::exception &e) {
        WriteLog(QStringLiteral("TSyncManager.BackupBeforeMerge: ") + QString::fromUtf8(e.what()));
        return false;
    }
}

// First step of a download: the service turns FPullInfo into an address, and DownloadPatch fetches
// it. The progress stands at 5 once the address is known.
void TSyncManager::Pull()
{
    SetRunning(true);
    CloudRequests::Pull(
        this, FProjectInfo.Name, FPullInfo,
        [this](const QString &AID, const QString &AURL) {
            if (!IsDownloadAddress(AURL)) {
                Fail(MessageTable[msgCloudSyncErrorByDisconnect]);
                return;
            }
            FProjectInfo.ID = AID;
            SetAlarmProgress(5);
            DownloadPatch(AURL);
        },
        // The service's reason when it gave one (the cloud changed meanwhile: sync again).
        [this](const QString &AMessage) {
            Fail(AMessage.isEmpty() ? MessageTable[msgCloudSyncErrorByDisconnect] : AMessage);
        });
}

// Fetches the patch, checks that neither the file nor the window has changed in the meantime,
// takes the backup and only then merges. The progress continues from 5: 0 percent gives 5, 50
// gives 52 and 100 gives 100.
void TSyncManager::DownloadPatch(const QString &AURL)
{
    CloudRequests::DownloadBytes(
        this, AURL, [this](int APercent) { SetAlarmProgress(5 + int(APercent / 1.05)); },
        [this](const QByteArray &AData) {
            try {
                // The patch brings the cloud copy over the file as the pre-sync saw it: a file
                // changed since (another instance saved it) would lose that change or mix it in.
                if (CloudSync::GetProjectIndex(FProjectInfo.Path) != FProjectInfo.IndexJson) {
                    Fail(MessageTable[msgCloudProjectChangedDuringSync]);
                    return;
                }
                // Nobody was asked (the download at opening), and the window was changed while
                // it ran: the reload after the merge would take that away unasked.
                if (!FSyncAlarmForm && FSyncType == StOpened && FEditor && FEditor->IsModified()) {
                    Fail(MessageTable[msgCloudProjectEditedDuringOpenSync]);
                    return;
                }
                // The local side goes into one backup right before the merge: a download the
                // service or this check refuses changes nothing and leaves none behind, and the
                // reload that follows takes no second one of the same content.
                if (!BackupBeforeMerge()) {
                    Fail(MessageTable[msgCloudBackupBeforeDownloadError]);
                    return;
                }
                CloudSync::MergePatch(FProjectInfo.Path, AData, CloudSync::RemovedNames(FPullInfo));
                // The index is built anew, because the merge changed the file and
                // FProjectInfo.IndexJson still describes it as it was before.
                RecordBase(CloudSync::GetProjectIndex(FProjectInfo.Path));
            } catch (const ECloudSyncError &e) {
                Fail(e.Message());
                return;
            }
            SetRunning(false);
            // An open dialog shows the completion, and ShowSyncAlarm calls DoPullFinished once the
            // user closes it. Without a dialog, or in a publish, nobody else would, so it is
            // called here.
            if (FSyncAlarmForm && FSyncType != StRelease)
                FSyncAlarmForm->IsComplete();
            else
                DoPullFinished();
        },
        [this](const QString &) { Fail(MessageTable[msgCloudSyncErrorByDisconnect]); });
}

// Remembers the index on which the file and the cloud agree, keyed by path and name. After Reset
// both are empty and nothing is stored.
void TSyncManager::RecordBase(const QString &AIndex)
{
    if (!FProjectInfo.Path.isEmpty() && !FProjectInfo.Name.isEmpty())
        FBases.Set(FProjectInfo.Path, FProjectInfo.Name, AIndex);
}

// Reports the finished state and lets OnPullProc react to the merged file. In a publish the dialog
// is still open here, and it is closed with mrOk after DoPublish.
void TSyncManager::DoPullFinished()
{
    SetState(SyFinish);
    if (OnPullProc)
        OnPullProc();
    FPullInfo = QJsonObject();
    if (FSyncType == StRelease) {
        if (DoPublish)
            DoPublish(FProjectInfo.ID);
        CloseSyncAlarm(mrOk);
    }
}

// Packs the entries the service asked for into a patch file and uploads it. Once made, the patch
// file is removed on each way out: refusal, success and failure.
void TSyncManager::Push(const QString &AComment)
{
    SetRunning(true);
    QString patch;
    try {
        const QStringList names =
            CloudSync::ExistingNames(FProjectInfo.Path, CloudSync::PushNames(FPushInfo));
        // None of the requested entries is in the file, so there is nothing to send; the run ends
        // as if there were no difference.
        if (names.isEmpty()) {
            SetRunning(false);
            CloseSyncAlarm(mrCancel);
            TAlert::Ok(MessageTable[msgCloudProjectNoDiff]);
            return;
        }
        patch = CloudSync::ExtractPatch(FProjectInfo.Path, names);
    } catch (const ECloudSyncError &e) {
        Fail(e.Message());
        return;
    }
    // What goes up is the file the pre-sync described (its index), not what the window
    // shows: a window may hold pages never saved, or fewer than the file.
    if (QFileInfo(patch).size() > LargePatchBytes || CloudSync::PageCountOfIndex(FProjectInfo.IndexJson) > LargePageCount) {
        TAlert::YesNo(MessageTable[msgCloudProjectIsTooLarge]);
        if (TAlert::LastResult() != arYes) {
            QFile::remove(patch);
            SetRunning(false);
            CloseSyncAlarm(mrCancel);
            return;
        }
    }
    SetAlarmProgress(10);
    CloudRequests::Push(
        this, FProjectInfo.Name, patch, FPushInfo, AComment,
        [this, patch](const QString &AID) {
            QFile::remove(patch);
            SetRunning(false);
            FProjectInfo.ID = AID;
            // The service stored the index the pre-sync sent (it refuses any other patch).
            RecordBase(FProjectInfo.IndexJson);
            if (FSyncAlarmForm && FSyncType != StRelease)
                FSyncAlarmForm->IsComplete();
            else
                DoPushFinished();
        },
        [this, patch](const QString &AMessage) {
            QFile::remove(patch);
            Fail(AMessage.isEmpty() ? MessageTable[msgCloudSyncErrorByDisconnect] : AMessage);
        },
        [this](int APercent) { SetAlarmProgress(std::max(10, APercent)); });
}

// The counterpart of DoPullFinished. If the upload was part of closing, FCanClose is set and the
// interrupted close resumes.
void TSyncManager::DoPushFinished()
{
    SetState(SyFinish);
    FPushInfo = QJsonObject();
    if (FSyncType == StRelease) {
        if (DoPublish)
            DoPublish(FProjectInfo.ID);
        CloseSyncAlarm(mrOk);
    } else if (FCanClose) {
        RunCloseFlow();
    }
}

void TSyncManager::RunCloseFlow()
{
    // After the current answer: the resumed action may close the project and reset us.
    QTimer::singleShot(0, this, [this] { FCloseFlow->Execute(); });
}

// Called when the project goes away. The first call may start a closing sync instead of resetting,
// but only for a pending upload or a marked change, as closing never downloads. FCanClose is set
// before that, so the call made by the resumed close goes straight to Reset.
void TSyncManager::Clear(bool AIsNeedSave)
{
    if (!FCanClose && FEditor) {
        FCanClose = true;
        if (QFile::exists(FCureentFilePath) && !FEditor->IsDemoProject() && GetAppOption()->IsPromptSyncWithClose &&
            (FState == SyPush || FState == SyChange)) {
            Execute(FCureentFilePath, StClosing, AIsNeedSave);
            return;
        }
    }
    Reset();
}

// Marks a file as changed without asking the cloud. SyChange is one of the two states for which
// Clear starts a closing sync.
void TSyncManager::SymbolProjectSyncState(const QString &AFileName)
{
    FCureentFilePath = AFileName;
    SetState(AFileName.isEmpty() ? SyNone : SyChange);
}

// Forgets the project and returns to idle. The editor pointer goes too, so Execute does nothing
// until an editor is set again. FRecord and FBases are kept, since they describe more than the
// current project.
void TSyncManager::Reset()
{
    if (FState != SyNone)
        SetState(SyNone);
    SetRunning(false);
    FCureentFilePath.clear();
    FSyncType = StNormal;
    FPullInfo = QJsonObject();
    FPushInfo = QJsonObject();
    FProjectInfo.ID.clear();
    FProjectInfo.Name.clear();
    FProjectInfo.Path.clear();
    FProjectInfo.IndexJson.clear();
    Block = false;
    FEditor = nullptr;
}

// ---------------------------------------------------------------- cloud project list

TFrm_CloudList *TSyncManager::CloudListForm() const
{
    return FCloudList;
}

// Runs the list modally, one at a time. A download reports back through FDownloadedFile: the
// callbacks store the file name there and end the list with mrOk, and the file is handed on after
// the list is gone.
void TSyncManager::ShowCloudProjectList()
{
    if (FIsShowCloudList)
        return;
    FIsShowCloudList = true;
    // A name left from an earlier list must not be opened after this one.
    FDownloadedFile.clear();
    auto *list = new TFrm_CloudList(FMainForm);
    FCloudList = list;
    list->OnCreateComplete = [this, list](TFrm_CloudList::TListSuccess ASuccess, TFrm_CloudList::TListFailure AFailure) {
        ListSyncProject(list, std::move(ASuccess), std::move(AFailure), [] { ProgressIndicator()->Hide(); });
    };
    list->OnPublish = [this](const QString &AID, bool AIsPublished, TFrm_CloudList::TPublishResult AResult,
                             std::function<void()> AFailure, TZorvPlatform APlatform) {
        SwitchPublished(AID, AIsPublished, std::move(AResult), std::move(AFailure), APlatform);
    };
    list->OnSetSharePassword = [](QWidget *AParent, TCloudProjectInfo &AProject) {
        TFormSetSharePassword dialog(AParent);
        dialog.SetProject(AProject);
        // The row is replaced only on OK; a cancelled dialog leaves AProject as it was.
        if (dialog.exec() != mrOk)
            return false;
        AProject = dialog.FProject;
        return true;
    };
    list->OnDownloadRevision = [this, list](const QString &AFileName) {
        FDownloadedFile = AFileName;
        list->done(mrOk);
    };
    list->OnStartDownload = [this, list](const QString &AID, const QString &AName, bool AOpenAfter) {
        StartListDownload(list, AID, AName, AOpenAfter);
    };
    list->OnRemoveFromCloud = [this](const QString &AName, const QString &AID,
                                     std::function<void(const QString &)> ASuccess, std::function<void()> AFailure) {
        RemoveFromCloud(AName, AID, std::move(ASuccess), std::move(AFailure));
    };
    int result = mrCancel;
    try {
        result = list->exec();
    } catch (...) {
        // The flag has to be cleared on this way out too, or the list could not be opened again.
        delete list;
        FIsShowCloudList = false;
        throw;
    }
    delete list;
    FIsShowCloudList = false;
    if (Confirmed(result) && !FDownloadedFile.isEmpty()) {
        DoSyncProjectDownloaded(FDownloadedFile);
        // Set once more after the handler has run, so that the finished state stands whatever the
        // handler did to it.
        SetState(SyFinish);
    }
}

void TSyncManager::ListSyncProject(QObject *AOwner, std::function<void(const QList<TCloudProjectInfo> &)> ASuccess,
                                   std::function<void(const QString &)> AFailure, std::function<void()> AFinished)
{
    TCloudRequest::ListSyncProject(std::move(ASuccess), std::move(AFailure), std::move(AFinished), AOwner);
}

// Asks for the address of a project and passes it on only if it is a web address; an unusable one
// counts as a failure. Either callback may be empty. The service's error text is not passed on.
void TSyncManager::DownloadSyncProject(QObject *AOwner, const QString &AID,
                                       std::function<void(const QString &)> ASuccess, std::function<void()> AFailure)
{
    CloudRequests::DownloadProject(
        AOwner, AID,
        [ASuccess, AFailure](const QString &AURL) {
            if (!IsDownloadAddress(AURL)) {
                if (AFailure)
                    AFailure();
            } else if (ASuccess) {
                ASuccess(AURL);
            }
        },
        [AFailure](const QString &) {
            if (AFailure)
                AFailure();
        });
}

QString TSyncManager::SelectSaveFile(const QString &AName)
{
    // A cloud title is anybody's text: only its plain file name is proposed, so the dialog
    // starts in its own folder whatever the title holds.
    const QString proposed = CloudSync::ProjectFileNameOf(AName);
    QString file = AskSaveFileName
                       ? AskSaveFileName(FMainForm, proposed)
                       : ZvAskSaveFile(FMainForm, QString::fromLatin1(FdpProject), proposed,
                                       QStringLiteral("Zorvane Project(*.zv)"));
    // Only a name without a suffix gets one: "plan" becomes "plan.zv".
    if (!file.isEmpty() && QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".zv");
    return file;
}

// Downloads a whole project from the list: choose the file, get the address, fetch the bytes,
// check and write them, then record name and base. The list may be closed and deleted while the
// requests run, so the replies hold it by QPointer and stop when it is gone.
void TSyncManager::StartListDownload(TFrm_CloudList *AList, const QString &AID, const QString &AName, bool AOpenAfter)
{
    const QString file = SelectSaveFile(AName);
    if (file.isEmpty() || !CloudSync::CheckDownloadTarget(file))
        return;
    QPointer<TFrm_CloudList> list(AList);
    const auto fail = [list](const QString &AMessage) {
        if (list) {
            list->Progress(0);
            list->SetProgressBarVisible(false);
            list->SetIsRuning(false);
        }
        TAlert::Ok(AMessage);
    };
    AList->SetIsRuning(true);
    AList->SetProgressBarVisible(true);
    AList->Progress(0);
    DownloadSyncProject(
        AList, AID,
        [this, list, fail, file, AName, AOpenAfter](const QString &AURL) {
            if (!list)
                return;
            CloudRequests::DownloadBytes(
                list, AURL,
                [list](int APercent) {
                    // Maps 0 to 0, 50 to 50 and 100 to 100, so the bar ends full.
                    if (list)
                        list->Progress(int((APercent + 1) / 1.01));
                },
                [this, list, fail, file, AName, AOpenAfter](const QByteArray &AData) {
                    if (!list)
                        return;
                    // Checked before writing, so an error page or a broken download does not
                    // replace the chosen file.
                    if (!IsContainer(AData)) {
                        fail(MessageTable[msgCloudDownloadError]);
                        return;
                    }
                    // The file is the cloud's newest version: what its next sync derives from.
                    // Its index is taken from the bytes received, not read back from the disk,
                    // and is made while the file is written: the two only read those bytes.
                    std::future<QString> index = std::async(std::launch::async, [AData] {
                        QByteArray received = AData;
                        QBuffer buffer(&received);
                        buffer.open(QIODevice::ReadOnly);
                        return CloudSync::BuildProjectIndex(&buffer, {});
                    });
                    // Leaving through a catch here still waits for the index: the future of
                    // std::async blocks in its destructor until the task has ended.
                    try {
                        CloudSync::WriteDownloadedProject(file, AData);
                    } catch (const ECloudSyncError &e) {
                        fail(e.Message());
                        return;
                    } catch (const std::exception &e) {
                        fail(ExceptionMessage(e));
                        return;
                    }
                    list->SetProgressBarVisible(false);
                    FRecord.Ensure(AName);
                    try {
                        // get() waits for the task and throws here what the task threw, which is
                        // why an index error is caught at this place.
                        FBases.Set(file, AName, index.get());
                    } catch (const ECloudSyncError &) {
                        FBases.Set(file, AName, QString()); // not known: its sync asks when both differ
                    }
                    // Set before done(), because ShowCloudProjectList reads it as soon as exec()
                    // returns.
                    FDownloadedFile = file;
                    list->SetIsRuning(false);
                    if (!AOpenAfter) {
                        TAlert::YesNo(MessageTable[msgCloudProjectIsDownloaded]);
                        if (TAlert::LastResult() != arYes && TAlert::LastResult() != arOk)
                            return;
                    }
                    // The question above ran its own event loop, in which the list may have been
                    // deleted, so it is tested again.
                    if (list)
                        list->done(mrOk);
                },
                [fail](const QString &) { fail(MessageTable[msgCloudSyncErrorByDisconnect]); });
        },
        [fail] { fail(MessageTable[msgCloudDownloadError]); });
}

void TSyncManager::SwitchPublished(const QString &AID, bool AIsPublished, TPublishResultProc AResult,
                                   std::function<void()> AFailure, TZorvPlatform APlatform)
{
    // AIsPublished is the present state, not the wanted one: a published project is withdrawn and
    // the other kind is published.
    if (AIsPublished)
        UnPublish(AID, std::move(AResult), std::move(AFailure));
    else
        PublishProject(AID, std::move(AResult), APlatform, std::move(AFailure));
}

void TSyncManager::DoSyncProjectDownloaded(const QString &AFileName)
{
    SetState(SyFinish);
    if (OnSyncProjectDownloadedProc)
        OnSyncProjectDownloadedProc(AFileName);
}

// After the cloud has deleted the project, its name leaves the record, so a later opening asks the
// service again instead of assuming it is there. If the project open in the editor has this name,
// its state falls back to none.
void TSyncManager::RemoveFromCloud(const QString &AName, const QString &AID,
                                   std::function<void(const QString &)> ASuccess, std::function<void()> AFailure)
{
    QPointer<TSyncManager> self(this);
    CloudRequests::Delete(
        this, AID,
        [self, AName, AID, ASuccess] {
            if (!self)
                return;
            self->FRecord.Remove(AName);
            if (self->FEditor && self->FEditor->HasProject() && self->FEditor->ProjectName() == AName)
                self->SetState(SyNone);
            if (ASuccess)
                ASuccess(AID);
        },
        [AFailure](const QString &AMessage) {
            // The service's reason, when it gives one, goes on a second line below the general
            // message.
            TAlert::Ok(AMessage.isEmpty() ? MessageTable[msgCloudRemoveProjectError]
                                           : MessageTable[msgCloudRemoveProjectError] + QLatin1Char('\n') + AMessage);
            if (AFailure)
                AFailure();
        });
}
