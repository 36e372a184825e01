#include <document/UZorvProjectManager.h>

#include <document/UComDataUpdate.h>
#include <document/UDocumentParams.h>
#include <document/UEnterpriseFileManager.h>
#include <document/UZorvAccountAccess.h>
#include <document/UZorvDocumentDefaultFactory.h>
#include <document/UZorvDocumentReader.h>
#include <document/UZorvDocumentTreeTypes.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvPageFactory.h>
#include <document/UZorvProjectFile.h>
#include <document/ZipFileEx.h>

#include <foundation/HalvikError.h>
#include <foundation/HalvikLogger.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UMessageTable.h>
#include <foundation/ZvShownTimes.h>
#include <foundation/UMultiInstanceService.h>
#include <foundation/UURLHelper.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/UZorvAlert.h>
#include <foundation/UZorvLoggers.h>
#include <foundation/ZvFileErrorText.h>
#include <foundation/ZvOwnFiles.h>

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QRegularExpression>

#include <pugixml.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace {

/** Two paths of one file: the same file by its identity (a hard link, a bind mount, a
 *  link on the way), or for a file not there the same place. */
bool SamePath(const QString &A, const QString &B)
{
    return IsSameFile(A, B);
}

/** Runs the given step on leaving the scope, also when an exception passes. */
template <typename F>
struct TFinally
{
    F Fn;
    ~TFinally() { Fn(); }
};
template <typename F>
TFinally(F) -> TFinally<F>;

QString MessageOf(const std::exception &E) { return ExceptionMessage(E); }

/** Removes the temporaries of our own saves of APath that are older than the project:
 *  a save stopped before its last step, which a later save replaced, so none holds
 *  anything newer. Only a file our saves made under their own name, and whose content
 *  proves it, is touched (ZvOwnTemporariesOf): a user's "Plan.zv.backup" or
 *  "Plan.zv.sha256" beside the project stays. A newer one is left to RecoverableSaveFile. */
void RemoveStaleSaveFiles(const QString &APath)
{
    const QFileInfo Project(APath);
    if (!Project.isFile())
        return;
    const QDateTime ProjectTime = Project.lastModified();
    for (const QString &File : ZvOwnTemporariesOf(APath)) {
        if (QFileInfo(File).lastModified() >= ProjectTime)
            continue;
        if (QFile::remove(File))
            WriteLog(QStringLiteral("A save's temporary file older than its project removed: ") + File);
    }
}

/** Whether the file holds a whole project: a container with its index, every entry
 *  whole (its CRC checked) and an index that reads. A save stopped while writing
 *  leaves a file without its archive's directory, which fails at the start. */
bool HoldsWholeProject(const QString &APath)
{
    try {
        QFile F(APath);
        if (!F.open(QIODevice::ReadOnly))
            return false;
        QByteArray Bytes = F.readAll();
        QBuffer B(&Bytes);
        B.open(QIODevice::ReadOnly);
        {
            TZipFileEx Zip;
            Zip.Open(&B, zmRead);
            if (!ValidateProjectFileFormat(Zip))
                return false;
            QByteArray Entry;
            for (int I = 0; I < Zip.FileCount(); ++I)
                Zip.Read(I, Entry);
        }
        B.seek(0);
        TZorvDocument Doc;
        Doc.SetDocumentType(dtBackup);
        Doc.SuspendNotification();
        Doc.Open(&B, omRead, QFileInfo(APath).completeBaseName());
        return true;
    } catch (...) {
        return false;
    }
}

/** The newest save file beside APath that is newer than the project and holds a whole
 *  project: a save stopped after it had written everything, before the file took the
 *  project's place. One still being written, or damaged, is left alone. */
QString RecoverableSaveFile(const QString &APath)
{
    const QFileInfo Project(APath);
    if (!Project.isFile())
        return {};
    QFileInfoList Newer;
    for (const QString &File : ZvOwnTemporariesOf(APath))
        if (const QFileInfo F(File); F.lastModified() > Project.lastModified())
            Newer << F;
    std::sort(Newer.begin(), Newer.end(),
              [](const QFileInfo &A, const QFileInfo &B) { return A.lastModified() > B.lastModified(); });
    for (const QFileInfo &F : Newer)
        if (HoldsWholeProject(F.filePath()))
            return F.filePath();
    return {};
}

/** The managers of this process, for whether a file is open in one of them. */
QList<const TProjectManager *> &LiveManagers()
{
    static QList<const TProjectManager *> managers;
    return managers;
}

/** Puts ASource in ATarget's place in one step, as the save's own last step does. */
bool ReplaceFileWith(const QString &ATarget, const QString &ASource)
{
    return std::rename(QFile::encodeName(ASource).constData(), QFile::encodeName(ATarget).constData()) == 0;
}

} // namespace

// ---- TSimpleProjectDisplay --------------------------------------------------

void TSimpleProjectDisplay::SetProjectStatus(TProjectStatus AStatus)
{
    if (FStatus != TProjectStatus::psReadonly)
        FStatus = AStatus;
}

// ---- construction and queries ------------------------------------------------

TProjectManager::TProjectManager()
    : FPromptAlert(GetFactoryInstance()->CreateProjectAlert()),
      FEventsAdapter(std::make_unique<TProjectEventAdapter>(this)),
      FProperities(std::make_unique<TProjectPropertities>(this)),
      FFragment(std::make_unique<TProjectFragment>(this))
{
    if (const TTeamProjectHelperFactory &Make = TeamProjectHelperFactory())
        FTeamHelper = Make(this);
    LiveManagers().append(this);
}

TProjectManager::~TProjectManager()
{
    LiveManagers().removeAll(this);
    // Its replies must find no half-released project.
    FTeamHelper.reset();
    SetBackupActive(false);
    try {
        ReleaseProject();
    } catch (...) {
    }
}

bool TProjectManager::IsProjectFileOpen(const QString &APath)
{
    if (APath.isEmpty())
        return false;
    for (const TProjectManager *M : LiveManagers())
        if (M->FDocument && SamePath(M->FFileName, APath))
            return true;
    // Another process of the machine (another user's too) that has the file open for
    // editing marks the file itself, whatever path it took.
    if (TFileOpenMark::IsMarked(APath))
        return true;
    TMultiInstanceManager *Instances = MultiInstanceManager();
    return Instances && Instances->Enable() && Instances->IsProjectOpened(APath);
}

QString TProjectManager::GetDefaultProjectName() { return MessageTable[msgProject]; }
QString TProjectManager::GetDefaultHomePageName() { return MessageTable[msgHome]; }

QString TProjectManager::Name() const
{
    return FDocument ? FDocument->ProjectParam().Title : GetDefaultProjectName();
}

QString TProjectManager::FileNameWithoutExtension() const
{
    if (FFileName.isEmpty())
        return GetDefaultProjectName();
    return QFileInfo(FFileName).completeBaseName().trimmed();
}

QString TProjectManager::ID() const { return FDocument ? FDocument->ProjectParam().ID : QString(); }

void TProjectManager::SetWorkerStatus(TWorkerStatus AStatus)
{
    if (AStatus == TWorkerStatus::psNormal || FWorkerStatus == TWorkerStatus::psNormal)
        FWorkerStatus = AStatus;
}

bool TProjectManager::CanSave() const { return !FDocument || FDocument->IsModified(); }

bool TProjectManager::CanSaveAs() const { return FFileName.isEmpty() || !QFileInfo::exists(FFileName); }

bool TProjectManager::IsIdle() const
{
    if (FWorkerStatus != TWorkerStatus::psNormal || !FProjectDisplay)
        return false;
    const TProjectStatus S = FProjectDisplay->GetProjectStatus();
    return S == TProjectStatus::psNormal || S == TProjectStatus::psReadonly;
}

bool TProjectManager::CanDoSave() const { return IsIdle() && CanSave(); }

QPointF TProjectManager::GetMaxValidSize(const QList<TZorvAbstractNode *> &ANodes, bool IsOnlyCalculationWorkerSpaceSize)
{
    QPointF Result(0, 0);
    std::function<void(const QList<TZorvAbstractNode *> &)> Walk = [&](const QList<TZorvAbstractNode *> &Nodes) {
        for (TZorvAbstractNode *Node : Nodes) {
            if (!Node)
                continue;
            if (auto *Page = dynamic_cast<TZorvPage *>(Node)) {
                if (TZorvPageDocument *PD = Page->PageDocument()) {
                    const QRect R = IsOnlyCalculationWorkerSpaceSize ? QRect(QPoint(0, 0), PD->PageSize())
                                                                     : PD->GetValidRectWithXML();
                    Result.setX(qMax<qreal>(Result.x(), R.width()));
                    Result.setY(qMax<qreal>(Result.y(), R.height()));
                }
            }
            Walk(Node->AllNodeItems());
        }
    };
    Walk(ANodes);
    return Result;
}

void TProjectManager::ShowAlert(const QString &AText)
{
    if (FPromptAlert)
        FPromptAlert->Alert(AText);
}

void TProjectManager::AddHistory(const QString &AFilename)
{
    if (FShell)
        FShell->AddProject(AFilename);
}

// ---- reading the file ----------------------------------------------------------

bool TProjectManager::IsDemoProject(const QString &APath) const
{
    return SamePath(APath.trimmed(), GetDemoProjectFileName());
}

void TProjectManager::LoadProjectFile(const QString &APath, bool AOwnFreshFile)
{
    FMemoryStream.reset();
    const QFileInfo Info(APath);
    // A file nobody may read is no read-only file: the message says it is a matter of
    // permission (the administrator reads it all the same, the mode bits say it).
    const QFileDevice::Permissions Readers = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    if (Info.exists() && Info.isFile() && (!Info.isReadable() || !(Info.permissions() & Readers)))
        throw EIngoreInfoError(MessageTable[msgProjectReadErrorByPermission]);
    // The owner's write bit stands for the read-only attribute.
    if (!FReadonly && !AOwnFreshFile && Info.exists() && Info.isFile() && !(Info.permissions() & QFileDevice::WriteOwner))
        throw EIngoreInfoError(MessageTable[msgProjectReadErrorByReadonly]);

    QFile File(APath);
    errno = 0;
    if (!File.open(QIODevice::ReadOnly)) {
        const int Error = errno;
        switch (GetFileErrorKind(Error)) {
        case fekAccessDenied:
            throw EIngoreInfoError(MessageTable[msgProjectReadErrorByPermission]);
        case fekSharingViolation:
            throw EIngoreInfoError(MessageTable[msgProjectReadErrorByFileIsOccupied]);
        default:
            throw EHalvikError(MessageTable[msgProjectReadFileError] + QStringLiteral("\r\n") + FileReadErrorReason(File, Error));
        }
    }
    QByteArray Bytes = File.readAll();
    if (File.error() != QFileDevice::NoError)
        throw EHalvikError(MessageTable[msgProjectReadFileError] + QStringLiteral("\r\n") + FileReadErrorReason(File, errno));
    File.close();

    auto Stream = std::make_unique<QBuffer>();
    Stream->setData(Bytes);
    Stream->open(QIODevice::ReadWrite);
    if (!ValidateProjectFileFormat(Stream.get()))
        throw EZvException(MessageTable[msgProjectFileFormatInvalid]);
    Stream->seek(0);
    FMemoryStream = std::move(Stream);
    FFileName = APath;
    StampDiskFile(Bytes);
}

void TProjectManager::StampDiskFile(const QByteArray &ABytes)
{
    FDiskStamp = TFileStamp::Of(FFileName, ABytes);
    // A save writes a new file: the mark goes to that one. A project only read (the
    // viewer, the demo project) is nobody's to edit and marks nothing.
    if (FReadonly || FFileName.isEmpty() || IsDemoProject(FFileName))
        FOpenMark.Release();
    else if (!FOpenMark.IsHeld() || FOpenMark.Identity() != FDiskStamp.Identity)
        FOpenMark.Take(FFileName);
}

bool TProjectManager::IsFileChangedOutside() const
{
    if (FFileName.isEmpty() || !FMemoryStream)
        return false;
    return CheckFileStamp(FFileName, FDiskStamp) == TFileStampCheck::Changed;
}

// ---- document, backups, displays ----------------------------------------------

void TProjectManager::CreateNewDocument()
{
    FDocument.reset();
    FDocumentNotify = std::make_unique<TDocumentNotify>(this, FEventsAdapter.get());
    FDocumentUpdateNotify = std::make_unique<TDocumentUpdateNotify>(this);
    FDocument = std::make_unique<TZorvDocument>();
    TZorvProjectParam &PP = FDocument->ProjectParam();
    PP.ID = NewGuidString();
    PP.Title = GetDefaultProjectName();
    FDocument->MainModule()->SetTitle(GetDefaultProjectName());
    PP.ProjectType = CurrentProjectType;
    FDocument->RegisterUpdateNotify(FDocumentUpdateNotify.get());
    FDocument->RegisterDocumentNotify(FDocumentNotify.get());
    FDocument->SuspendNotification();
}

void TProjectManager::DoCreateBackupManager()
{
    FBackupManager.reset();
    FBackupManager = TBackupFactory::CreateBackupManager([this] {
        TBackupProjectInfo Info;
        if (FDocument) {
            Info.ID = FDocument->ProjectParam().ID;
            Info.Name = FDocument->ProjectParam().Title;
            Info.ProjectType = FDocument->ProjectParam().ProjectType;
            Info.ChangeCode = FDocument->MainModule()->RandomCode();
            if (Info.ProjectType == ptTeamProject)
                Info.TeamSyncID = FDocument->EnterpriseParams().SyncID;
        }
        Info.FileName = FFileName;
        Info.IsIdle = FWorkerStatus == TWorkerStatus::psNormal;
        Info.UseBackup = FIsUseBackup;
        return Info;
    });
    SetBackupActive(false);
    FBackupManager->SetBackupCallback([this](QIODevice *AStream) {
        CheckTrue(FDocument != nullptr, QStringLiteral("No project is open."));
        AStream->seek(0);
        FDocument->Write(AStream, true, false);
    });
    FBackupManager->SetLoadCompleteCallback([] {});
    TBackupHooks Hooks;
    Hooks.SetWorkerStatus = [this](TBackupWorkerStatus AStatus) {
        switch (AStatus) {
        case TBackupWorkerStatus::Backuping: SetWorkerStatus(TWorkerStatus::psBackuping); break;
        case TBackupWorkerStatus::Restore: SetWorkerStatus(TWorkerStatus::psRestore); break;
        default: SetWorkerStatus(TWorkerStatus::psNormal); break;
        }
    };
    // After a restore over the project's own file: open it again, in the same places.
    Hooks.ReopenProject = [this] {
        QObject *Parent = FProjectDisplay ? FProjectDisplay->GetParent() : nullptr;
        QObject *MasterParent = FMasterDisplay ? FMasterDisplay->GetParent() : nullptr;
        const QString File = FFileName;
        DoOpenProject(Parent, MasterParent, File, true);
        FEventsAdapter->DoProjectReloadEvent();
    };
    Hooks.FreeTeamLocks = [this](const QString &ASyncID) {
        if (OnFreeTeamLocks)
            OnFreeTeamLocks(ASyncID);
    };
    Hooks.StoreShownPage = [this] {
        if (FDocument)
            FEventsAdapter->DoProjectBeforeBackupEvent();
    };
    Hooks.IsFileChangedOutside = [this] { return IsFileChangedOutside(); };
    FBackupManager->SetHooks(std::move(Hooks));
}

void TProjectManager::SetBackupActive(bool AActive)
{
    FBackupActive = AActive;
    if (FBackupManager)
        FBackupManager->SetBackupEnable(AActive);
}

void TProjectManager::BackupBeforeUpgrade()
{
    if (FUpgradeBackupDone)
        return;
    CheckTrue(FBackupManager != nullptr, QStringLiteral("No backup manager."));
    FBackupManager->ForceBackup(FFileName);
    FUpgradeBackupDone = true;
}

void TProjectManager::SetPagesWorking(bool AWorking)
{
    SetWorkerStatus(AWorking ? TWorkerStatus::psWorking : TWorkerStatus::psNormal);
}

void TProjectManager::ForcePagesBackup()
{
    // A failing backup never stops the editor; it is logged.
    try {
        if (FBackupManager && FIsUseBackup)
            FBackupManager->ForceBackup(bmAdjustment);
    } catch (const std::exception &E) {
        WriteLog(QStringLiteral("TProjectManager.ForcePagesBackup ") + MessageOf(E));
    }
}

void TProjectManager::CreateProjectDisplay(QObject *AParent)
{
    FProjectDisplay.reset();
    if (FDisplayFactory)
        FProjectDisplay = FDisplayFactory->CreateProjectDisplay(AParent, this);
    if (!FProjectDisplay)
        FProjectDisplay = std::make_shared<TSimpleProjectDisplay>(AParent);
}

void TProjectManager::CreateMasterDisplay(QObject *AMasterParent)
{
    if (FMasterDisplay) {
        FMasterDisplay->ReleaseDisplay();
        FMasterDisplay.reset();
    }
    if (!AMasterParent || !FDisplayFactory)
        return;
    FMasterDisplay = FDisplayFactory->CreateMasterDisplay(AMasterParent, this);
    if (FMasterDisplay)
        FMasterDisplay->RefreshMasters();
}

void TProjectManager::ReleaseProject()
{
    SetBackupActive(false);
    FProjectDisplay.reset();
    if (FMasterDisplay) {
        FMasterDisplay->ReleaseDisplay();
        FMasterDisplay.reset();
    }
    if (FBackupManager) {
        FBackupManager->SetBackupEnable(false);
        if (FBackupManager->IsBackupWriting())
            FBackupManager->WaitForBackup();
        if (FBackupManager->IsLoading())
            FBackupManager->WaitForLoad();
    }
    FDocument.reset();
    FDocumentNotify.reset();
    FDocumentUpdateNotify.reset();
    FMemoryStream.reset();
    FBackupManager.reset();
    FDiskStamp = {};
    FOpenMark.Release();
}

void TProjectManager::SetPageItemModifiedChange(TZorvAbstractNode *PageItem)
{
    HandlePageItemModifiedChange(PageItem, this, FEventsAdapter.get(), FIsReceivingModifyChange,
                                 [this] { SetEnterpriseSyncState(psNeedSync); });
}

void TProjectManager::SetEnterpriseSyncState(TEnterpriseProjectSyncState AState)
{
    FEnterpriseSyncState = AState;
    if (OnSyncStateChange)
        OnSyncStateChange(AState);
}

// ---- creating -----------------------------------------------------------------

bool TProjectManager::CreateNew(QObject *AParent, QObject *AMasterParent, const TZorvProjectParams &AParams)
{
    try {
        FEventsAdapter->DoProjectCloseEvent();
        ReleaseProject();
        try {
            FFileName.clear();
            CreateNewDocument();
            FDocument->ProjectParam().Params = AParams;
            TZorvPage *Home = FDocument->AddPage(FDocument->MainModule(), GetDefaultHomePageName());
            if (CurrentProjectType == ptTeamProject && Home) {
                Home->SetLockInfoIsMine();
                TZorvEnterpriseParam &EP = FDocument->EnterpriseParams();
                EP.Author = CurrentAccountUser().IDAsInteger();
                EP.SyncID.clear();
                EP.SyncVersion = 0;
                EP.IsModified = true;
                EP.CreateTime = QDateTime::currentDateTime();
                FDocument->ProjectParam().Title = AParams.FProjectTitle;
                FDocument->MainModule()->SetTitle(AParams.FProjectTitle);
            }
            DoCreateBackupManager();
            CreateProjectDisplay(AParent);
            FProjectDisplay->LoadProject();
            CreateMasterDisplay(AMasterParent);
            FDocument->RestartNotification();
            SetBackupActive(true);
        } catch (...) {
            ReleaseProject();
            throw;
        }
        return true;
    } catch (const std::exception &E) {
        ShowAlert(MessageTable[msgProjectCreateError]);
        TZorvLogger::Submit(QStringLiteral("TProjectManager.CreateNew"), MessageOf(E));
        return false;
    }
}

// ---- opening -------------------------------------------------------------------

void TProjectManager::DoOpenProject(QObject *AParent, QObject *AMasterParent, const QString &AFilename,
                                    bool IsAddHistory)
{
    // A file another window or instance edits (by whatever path it reached it) is its
    // own: two editors of one file would each drop the other's work at their saves.
    if (!FReadonly && !(FDocument && SamePath(AFilename, FFileName)) && IsProjectFileOpen(AFilename))
        throw EIngoreInfoError(FormatMsg(msgProjectIsOpenedError, {QFileInfo(AFilename).completeBaseName()}));
    FEventsAdapter->DoProjectClearCurrentPageEvent();
    ReleaseProject();
    if (FPromptAlert && FPromptAlert->IsOpenProjectShowPrompt(AFilename))
        FPromptAlert->ShowOpenPropInfo(MessageTable[msgProjectLoadingProjectAlert]);
    SetWorkerStatus(TWorkerStatus::psOpening);
    FUpgradeBackupDone = false;
    try {
        LoadProjectFile(AFilename);
        // A save stopped before its last step leaves its temporary file beside the project.
        QString Recovered, Declined;
        if (!FReadonly) {
            RemoveStaleSaveFiles(AFilename);
            const QString Newer = RecoverableSaveFile(AFilename);
            if (!Newer.isEmpty()) {
                if (AskToOpenRecoveredSave(AFilename, Newer)) {
                    LoadProjectFile(Newer);
                    FFileName = AFilename;
                    Recovered = Newer;
                } else {
                    Declined = Newer;
                }
            }
        }
        CreateNewDocument();
        DoCreateBackupManager();
        FDocument->SetOpenPlatform(opDesktop);
        FMemoryStream->seek(0);
        FDocument->Open(FMemoryStream.get(), omReadWrite, QFileInfo(FFileName).completeBaseName().trimmed());
        if (!Recovered.isEmpty())
            TakeRecoveredSave(Recovered);
        else if (!Declined.isEmpty())
            SetDeclinedSaveAside(Declined);
        if (FDocument->OpenPlatform() != opDesktop)
            FIsUseBackup = false;
        else
            FBackupManager->LoadBackups();

        // A project opened read-only (the viewer) is upgraded in memory only.
        if (!FReadonly && (FDocument->IsNeedUpgradePageData() || FDocument->IsNeedUpdateIndexData())) {
            try {
                // The file on disk is still the old one: copy it before it is rewritten,
                // also when only the index needed the upgrade.
                BackupBeforeUpgrade();
                SaveProjectToFile(FFileName, sstProjectUpgrade);
            } catch (const std::exception &E) {
                WriteLog(QStringLiteral("TProjectManager.OpenProject upgrade save: ") + MessageOf(E));
                throw EHalvikError(MessageTable[msgProjectOpenErrorBySaveAs]);
            }
            SetBackupActive(false);
        }
        FDocument->PageParam().Version = QLatin1String(kPageFormatVersion);
        FDocument->PageParam().MinAllowVersion = QLatin1String(kPageFormatVersion);
        FDocument->ProjectParam().Version = QLatin1String(kProjectIndexVersion);
        FDocument->ProjectParam().MinAllowVersion = QLatin1String(kProjectIndexVersion);

        CreateProjectDisplay(AParent);
        FProjectDisplay->LoadProject();
        CreateMasterDisplay(AMasterParent);
        CheckDemoProjectReadonly();
        if (IsAddHistory && (FFileName.endsWith(QLatin1String("zv")) || FFileName.endsWith(QLatin1String("zvt"))))
            AddHistory(FFileName);
        FDocument->RestartNotification();
        SetBackupActive(true);
    } catch (...) {
        if (FPromptAlert)
            FPromptAlert->HideOpenPropInfo();
        SetWorkerStatus(TWorkerStatus::psNormal);
        ReleaseProject();
        throw;
    }
    if (FPromptAlert)
        FPromptAlert->HideOpenPropInfo();
    SetWorkerStatus(TWorkerStatus::psNormal);
    // The project is open, but pages the index lists had nothing in the file: they are
    // empty now, and the user hears which before editing or saving them.
    if (const QStringList Lost = FDocument ? FDocument->PagesWithoutEntry() : QStringList(); !Lost.isEmpty())
        ShowAlert(FormatMsg(msgProjectPagesUnreadable, {Lost.join(QStringLiteral(", "))}));
}

bool TProjectManager::AskToOpenRecoveredSave(const QString &AProject, const QString &ASaveFile)
{
    const QString Saved = ShownDateTime(QFileInfo(ASaveFile).lastModified(), TShownTime::Seconds);
    TAlert::YesNo(FormatMsg(msgProjectRecoverStoppedSave, {QFileInfo(AProject).fileName(), Saved}),
                  MessageTable[msgPrompt]);
    return TAlert::LastResult() == arYes || TAlert::LastResult() == arOk;
}

void TProjectManager::TakeRecoveredSave(const QString &ASaveFile)
{
    // The file on disk is still the old version: it goes into the backups before the
    // recovered one takes its place, so that choosing the newer version loses nothing.
    try {
        FBackupManager->ForceBackup(FFileName, bmReplacedFile);
    } catch (const std::exception &E) {
        WriteLog(QStringLiteral("TProjectManager.TakeRecoveredSave backup: ") + MessageOf(E));
        throw EHalvikError(MessageTable[msgProjectRecoverErrorByFailedBackup]);
    }
    SetBackupActive(false);
    // Failing, the recovered version is open all the same and its file stays beside the
    // project, still newer: the next save writes it, or the next open offers it again.
    if (!ReplaceFileWith(FFileName, ASaveFile))
        WriteLog(QStringLiteral("A recovered save could not take the project's place: ") + ASaveFile);
}

void TProjectManager::SetDeclinedSaveAside(const QString &ASaveFile)
{
    // Kept among the project's backups, where it can still be restored; when it cannot
    // be backed up it stays where it is.
    try {
        FBackupManager->ForceBackup(ASaveFile, bmReplacedFile);
        SetBackupActive(false);
        if (QFile::remove(ASaveFile))
            WriteLog(QStringLiteral("A stopped save declined at open moved into the backups: ") + ASaveFile);
    } catch (const std::exception &E) {
        WriteLog(QStringLiteral("TProjectManager.SetDeclinedSaveAside: ") + MessageOf(E));
    }
}

void TProjectManager::CheckDemoProjectReadonly()
{
    if (FProjectDisplay && IsDemoProject(FFileName))
        FProjectDisplay->SetProjectStatus(TProjectStatus::psReadonly);
}

bool TProjectManager::OpenProject(QObject *AParent, QObject *AMasterParent, const QString &AFilename, bool IsAddHistory)
{
    const QString Operation = QStringLiteral("TProjectManager.OpenProject");
    try {
        DoOpenProject(AParent, AMasterParent, AFilename, IsAddHistory);
        return true;
    } catch (const EIngoreInfoError &E) {
        ShowAlert(E.Message());
    } catch (const EHalvikError &E) {
        TZorvLogger::Submit(Operation, ReportedMessage(E));
        ShowAlert(E.Message());
    } catch (const std::exception &E) {
        TZorvLogger::Submit(Operation, MessageOf(E));
        ShowAlert(MessageTable[msgProjectFileFormatInvalid]);
    }
    return false;
}

bool TProjectManager::CheckProjectFileOpens(const QString &AFilename, bool AReadonly)
{
    const QString Operation = QStringLiteral("TProjectManager.CheckProjectFileOpens");
    // Reading a document sets the kind of project the process has open; the probe reads a
    // file that is not open yet, and the open project (a team project asked about before it
    // closes) keeps its kind.
    const TZorvProjectType OpenKind = CurrentProjectType;
    const auto KeepKind = qScopeGuard([OpenKind] { CurrentProjectType = OpenKind; });
    TProjectManager Probe;
    Probe.FReadonly = AReadonly;
    try {
        // The steps of an open up to the index read, without the recovered saves, the
        // upgrade save, the backups and the displays an open goes on to.
        Probe.LoadProjectFile(AFilename);
        Probe.CreateNewDocument();
        Probe.FDocument->SetOpenPlatform(opDesktop);
        Probe.FMemoryStream->seek(0);
        Probe.FDocument->Open(Probe.FMemoryStream.get(), omReadWrite, QFileInfo(AFilename).completeBaseName().trimmed());
        return true;
    } catch (const EIngoreInfoError &E) {
        Probe.ShowAlert(E.Message());
    } catch (const EHalvikError &E) {
        TZorvLogger::Submit(Operation, ReportedMessage(E));
        Probe.ShowAlert(E.Message());
    } catch (const std::exception &E) {
        TZorvLogger::Submit(Operation, MessageOf(E));
        Probe.ShowAlert(MessageTable[msgProjectFileFormatInvalid]);
    }
    return false;
}

// ---- closing -------------------------------------------------------------------

TProjectCloseStatus TProjectManager::CloseProject()
{
    if (!FProjectDisplay)
        return {pcsCloseOK, pcsCloseSave};
    const TProjectStatus S = FProjectDisplay->GetProjectStatus();
    if (S != TProjectStatus::psNormal && S != TProjectStatus::psReadonly)
        return {};
    TProjectCloseStatus Result;
    if (!CanSave() && IsFileChangedOutside()) {
        // Nothing unsaved, but the file no longer holds what the window shows (another
        // program or instance wrote it): what the window holds may be in no file now.
        switch (AskAboutChangedFile(true)) {
        case TChangedFileChoice::NotChanged:
            Result = {pcsCloseOK, pcsCloseSave};
            break;
        case TChangedFileChoice::KeepTheirs:
            if (KeepWindowInBackups())
                Result = {pcsCloseOK, pcsCloseSave};
            break;
        case TChangedFileChoice::SaveMine:
            if (SaveOverChangedFile(sstCloseProject))
                Result = {pcsCloseOK, pcsCloseSave};
            break;
        case TChangedFileChoice::SaveAs:
            if (DoSaveAs(sstCloseProject))
                Result = {pcsCloseOK, pcsCloseSave};
            break;
        case TChangedFileChoice::Cancel:
            break;
        }
    } else if (!CanSave()) {
        Result = {pcsCloseOK, pcsCloseSave};
    } else {
        TAlert::YesNoCanel(MessageTable[msgMainSaveProjectQuery], MessageTable[msgSave]);
        switch (TAlert::LastResult()) {
        case arYes:
            if (DoSave(sstCloseProject))
                Result = {pcsCloseOK, pcsCloseSave};
            else if (FClosedWithTheirs)
                Result = {pcsCloseOK, pcsCloseSave};
            break;
        case arNo:
            Result = pcsCloseOK;
            break;
        default:
            break;
        }
        FClosedWithTheirs = false;
    }
    if (FProjectDisplay)
        FProjectDisplay->UpdateLastOpenPage();
    return Result;
}

TProjectManager::TChangedFileChoice TProjectManager::AskAboutChangedFile(bool AClosing)
{
    if (!IsFileChangedOutside())
        return TChangedFileChoice::NotChanged;
    const QString Name = QFileInfo(FFileName).fileName();
    const int Chosen = TAlert::Choose(
        FormatMsg(AClosing ? msgProjectFileChangedOutsideClose : msgProjectFileChangedOutside, {Name}),
        MessageTable[msgPrompt],
        {MessageTable[msgProjectFileKeepTheirs], MessageTable[msgProjectFileSaveMine],
         MessageTable[msgProjectFileSaveMineAs], MessageTable[msgCancel]});
    WriteLog(QStringLiteral("The project file was changed by another program; choice %1: ").arg(Chosen) + FFileName);
    switch (Chosen) {
    case 0: return TChangedFileChoice::KeepTheirs;
    case 1: return TChangedFileChoice::SaveMine;
    case 2: return TChangedFileChoice::SaveAs;
    default: return TChangedFileChoice::Cancel;
    }
}

bool TProjectManager::KeepWindowInBackups()
{
    // The page on the canvas goes in as well (every backup takes it); nothing is marked saved.
    TBackupEntry *Entry = nullptr;
    try {
        if (FBackupManager)
            Entry = FBackupManager->ForceBackup(bmReplacedFile); // the file's version replaces it
    } catch (const std::exception &E) {
        WriteLog(QStringLiteral("TProjectManager.KeepWindowInBackups: ") + MessageOf(E));
        Entry = nullptr;
    }
    if (!Entry)
        ShowAlert(MessageTable[msgProjectReloadErrorByFailedBackup]);
    return Entry != nullptr;
}

bool TProjectManager::TakeTheirVersion()
{
    // What the window holds is kept before the file's version replaces it.
    if (!KeepWindowInBackups())
        return false;
    try {
        ReloadProjectThrowException(false);
        return true;
    } catch (const std::exception &E) {
        TZorvLogger::Submit(QStringLiteral("TProjectManager.TakeTheirVersion"), MessageOf(E));
        ShowAlert(MessageTable[msgProjectReloadError]);
        return false;
    }
}

bool TProjectManager::SaveOverChangedFile(TProjectSaveStorageType AStorageType)
{
    // Their version goes into the backups (the save keeps a file changed meanwhile);
    // the window's whole project is written, also when nothing in it is marked changed.
    try {
        SaveProjectToFile(FFileName, AStorageType);
        return true;
    } catch (const std::exception &E) {
        HandleSaveError(E, QStringLiteral("TProjectManager.Save"));
        return false;
    }
}

std::optional<bool> TProjectManager::SettleChangedFileBeforeSave(TProjectSaveStorageType AStorageType)
{
    // Another program or instance wrote the file since this window read or wrote it: the
    // user says which version stays; neither is lost whatever he chooses.
    switch (AskAboutChangedFile(AStorageType == sstCloseProject)) {
    case TChangedFileChoice::NotChanged:
    case TChangedFileChoice::SaveMine:
        return std::nullopt;
    case TChangedFileChoice::KeepTheirs:
        if (AStorageType == sstCloseProject)
            FClosedWithTheirs = KeepWindowInBackups(); // it closes as the file is, the window's work backed up
        else
            TakeTheirVersion();
        return false;
    case TChangedFileChoice::SaveAs:
        return DoSaveAs(AStorageType);
    case TChangedFileChoice::Cancel:
        break;
    }
    return false;
}

// ---- saving --------------------------------------------------------------------

bool TProjectManager::Save() { return DoSave(sstNormal); }
bool TProjectManager::SaveAs() { return DoSaveAs(sstNormal); }

ITeamProjectFiles &TProjectManager::TeamFiles() const
{
    return FTeamFiles ? *FTeamFiles : EnterpriseFileManager();
}

QString TProjectManager::TeamFilePath() const
{
    const TZorvProjectParam &PP = FDocument->ProjectParam();
    return TeamFiles().MakeFilePath(PP.Title, PP.ID, FDocument->EnterpriseParams().SyncID, false);
}

bool TProjectManager::DoSave(TProjectSaveStorageType AStorageType)
{
    if (CanSaveAs())
        return DoSaveAs(AStorageType);
    if (!CanDoSave())
        return false;
    if (const std::optional<bool> Settled = SettleChangedFileBeforeSave(AStorageType))
        return *Settled;
    try {
        SaveInPlace(AStorageType);
        if (CurrentProjectType == ptTeamProject && FDocument
            && TEnterpriseFileManager::GetFileTitleName(FFileName) != FDocument->ProjectParam().Title) {
            const QString NewPath = TeamFilePath();
            if (!SamePath(NewPath, FFileName)) {
                // The new file is complete before the old one goes.
                WriteProjectFileSafely(NewPath, FMemoryStream->data(), OnWriteProgress);
                DeleteFileForce(FFileName, true);
                FFileName = NewPath;
                StampDiskFile(FMemoryStream->data());
                AddHistory(FFileName);
            }
        }
        return true;
    } catch (const std::exception &E) {
        HandleSaveError(E, QStringLiteral("TProjectManager.Save"));
        return false;
    }
}

void TProjectManager::CheckWritable(const QString &APath) const
{
    // A project opened read-only (the viewer, the demo) is never written over.
    if ((FReadonly || IsDemoProject(APath)) && SamePath(APath, FFileName))
        throw EProjectFileWriteError(APath, fekAccessDenied);
    const QFileInfo Info(APath);
    if (Info.exists() && !(Info.permissions() & QFileDevice::WriteOwner))
        throw EProjectFileWriteError(APath, fekAccessDenied);
}

void TProjectManager::SaveInPlace(TProjectSaveStorageType AStorageType)
{
    if (!CanDoSave())
        return;
    SetWorkerStatus(TWorkerStatus::psSaving);
    {
        TFinally Done{[this, AStorageType] { EndSave(AStorageType); }};
        FEventsAdapter->DoProjectSaveEvent(evtBeforeSave, AStorageType);
        FProjectDisplay->BeforeSave();
        CheckWritable(FFileName);
        // Written meanwhile by someone else: that version stays among the backups.
        if (IsFileChangedOutside())
            KeepReplacedProjectFile(FFileName);

        bool Written = false;
        if (FMemoryStream && ValidateProjectFileFormat(FMemoryStream.get())) {
            try {
                FMemoryStream->seek(0);
                FDocument->Write(FMemoryStream.get(), false, true);
                Written = ValidateProjectFileFormat(FMemoryStream.get());
                if (!Written)
                    FDocument->RestoreBeforeSaveNodeModified();
            } catch (const std::exception &E) {
                WriteLog(QStringLiteral("TProjectManager.Save rebuilds the container: ") + MessageOf(E));
            }
        }
        if (!Written) {
            auto Fresh = std::make_unique<QBuffer>();
            Fresh->open(QIODevice::ReadWrite);
            FDocument->Write(Fresh.get(), true, true);
            FMemoryStream = std::move(Fresh);
        }
        try {
            WriteProjectFileSafely(FFileName, FMemoryStream->data(), OnWriteProgress);
        } catch (...) {
            FDocument->RestoreBeforeSaveNodeModified();
            throw;
        }
        StampDiskFile(FMemoryStream->data());
    }
    if (!ValidateProjectFileFormat(FFileName))
        SaveProjectToFile(FFileName, AStorageType);
}

void TProjectManager::EndSave(TProjectSaveStorageType AStorageType)
{
    if (FProjectDisplay)
        FProjectDisplay->AfterSave();
    FEventsAdapter->DoProjectSaveEvent(evtAfterSave, AStorageType);
    SetWorkerStatus(TWorkerStatus::psNormal);
}

void TProjectManager::KeepReplacedProjectFile(const QString &APath)
{
    try {
        TBackupManager::KeepReplacedFile(APath);
    } catch (const EBackupWriteError &E) {
        // A full disk or too little memory stops the save as it would stop the write.
        WriteLog(QStringLiteral("TProjectManager: the file replaced could not be kept: ") + E.Message());
        if (E.Kind != fekOther)
            throw EProjectFileWriteError(E.Message(), E.Kind);
        throw EHalvikError(FormatMsg(msgProjectReplacedFileNotKept, {QFileInfo(APath).fileName()}));
    } catch (const std::exception &E) {
        WriteLog(QStringLiteral("TProjectManager: the file replaced could not be kept: ") + MessageOf(E));
        throw EHalvikError(FormatMsg(msgProjectReplacedFileNotKept, {QFileInfo(APath).fileName()}));
    }
}

QByteArray TProjectManager::WriteWholeDocument()
{
    QBuffer Out;
    Out.open(QIODevice::ReadWrite);
    FDocument->Write(&Out, true, true);
    return Out.data();
}

void TProjectManager::SaveProjectToFile(const QString &AFileName, TProjectSaveStorageType AStorageType)
{
    if (!IsIdle() && FWorkerStatus != TWorkerStatus::psOpening)
        return;
    CheckTrue(FDocument != nullptr, QStringLiteral("No project is open."));
    SetBackupActive(false);
    SetWorkerStatus(TWorkerStatus::psSaving);
    {
        TFinally Done{[this, AStorageType] {
            EndSave(AStorageType);
            SetBackupActive(true);
        }};
        FEventsAdapter->DoProjectSaveEvent(evtBeforeSave, AStorageType);
        if (FProjectDisplay)
            FProjectDisplay->BeforeSave();
        // An existing target is replaced only by the finished new file.
        if (AStorageType != sstProjectUpgrade)
            CheckWritable(AFileName);
        // Another project's file written over stays among its own backups, and so does
        // this project's own file when another program wrote it meanwhile.
        if (AStorageType != sstProjectUpgrade
            && (!SamePath(AFileName, FFileName) || (FMemoryStream && IsFileChangedOutside())))
            KeepReplacedProjectFile(AFileName);

        TZorvProjectParam &PP = FDocument->ProjectParam();
        const QString OldMainTitle = FDocument->MainModule()->Title();
        const bool OldMainModified = FDocument->MainModule()->IsModified();
        const bool OldMainSpecial = FDocument->MainModule()->IsSpecialModified();
        const QString OldTitle = PP.Title;
        const QString OldOldName = PP.Filename_2_2_8_version;
        try {
            if (AStorageType != sstProjectUpgrade) {
                const QString Title = CurrentProjectType == ptTeamProject
                                          ? PP.Title.trimmed()
                                          : QFileInfo(AFileName).completeBaseName().trimmed();
                FDocument->MainModule()->SetTitle(Title);
                PP.Filename_2_2_8_version.clear();
            }
            const QByteArray Bytes = WriteWholeDocument();
            try {
                WriteProjectFileSafely(AFileName, Bytes, OnWriteProgress);
            } catch (...) {
                FDocument->RestoreBeforeSaveNodeModified();
                throw;
            }
        } catch (...) {
            // The file was not written: the project keeps the names it had (the write gave
            // the project the new file's name as its title too), and the main module the
            // flags it had before it was named for the file.
            if (FDocument->MainModule()->Title() != OldMainTitle)
                FDocument->MainModule()->SetTitle(OldMainTitle);
            PP.Title = OldTitle;
            PP.Filename_2_2_8_version = OldOldName;
            FDocument->RestoreNodeFlags(FDocument->MainModule(), OldMainModified, OldMainSpecial);
            throw;
        }
        // Our own fresh file: no attribute check on the read-back.
        LoadProjectFile(AFileName, true);
    }
    if (!ValidateProjectFileFormat(FFileName))
        throw EHalvikError(MessageTable[msgProjectSaveAsValidateFileError]);
    AddHistory(FFileName);
}

QString TProjectManager::AskSaveFileName()
{
    if (!FShell)
        return {};
    // The dialog opens beside the project's file, a project never saved in the Documents
    // folder: never in whatever folder the process happened to start in.
    const QString Folder = !FFileName.isEmpty() && QFileInfo(FFileName).absoluteDir().exists()
                               ? QFileInfo(FFileName).absolutePath()
                               : GetDocumentsDir();
    const QString Proposed = QDir(Folder).filePath(
        (Name().isEmpty() ? GetDefaultProjectName() : (FDocument ? FDocument->MainModule()->Title() : Name())) +
        QStringLiteral(".zv"));
    QString Chosen = FShell->AskSaveFileName(Proposed);
    if (Chosen.isEmpty())
        return {};
    Chosen = ExpandFileNameInDocuments(Chosen);
    if (!Chosen.endsWith(QLatin1String(".zv"), Qt::CaseInsensitive))
        Chosen += QStringLiteral(".zv");
    return Chosen;
}

bool TProjectManager::DoSaveAs(TProjectSaveStorageType AStorageType)
{
    try {
        if (!FDocument)
            return false;
        const QString Target = CurrentProjectType == ptTeamProject ? TeamFilePath() : AskSaveFileName();
        if (Target.isEmpty() || !IsIdle())
            return false;
        // A file open for editing, here or in another instance, is that project's alone.
        const bool OwnFile = SamePath(Target, FFileName);
        if (!OwnFile && IsProjectFileOpen(Target)) {
            ShowAlert(FormatMsg(msgProjectIsOpenedError, {QFileInfo(Target).completeBaseName()}));
            return false;
        }
        // The project's own file by another name (a link, a bind mount): a save over it,
        // which asks as every save does when another program wrote it meanwhile.
        if (OwnFile && CurrentProjectType != ptTeamProject) {
            if (const std::optional<bool> Settled = SettleChangedFileBeforeSave(AStorageType))
                return *Settled;
        }
        const QString OldFileName = FFileName;
        // The window may refuse the name (a file another instance has open); without
        // a window nobody is asked.
        const bool HasWindow = dynamic_cast<IProjectEvents *>(FEventsAdapter->Listener()) != nullptr;
        if (!FEventsAdapter->DoProjectBeforeSaveAs(Target) && HasWindow)
            return false;
        TFinally After{[this, &OldFileName] { FEventsAdapter->DoProjectAfterSaveAs(OldFileName); }};
        SaveProjectToFile(Target, AStorageType);
        return true;
    } catch (const std::exception &E) {
        HandleSaveError(E, QStringLiteral("TProjectManager.SaveAs"));
        return false;
    }
}

void TProjectManager::HandleSaveError(const std::exception &E, const QString &AOperation)
{
    QString Text;
    bool IsReport = false;
    int Kind = fekOther;
    const auto *WriteError = dynamic_cast<const EProjectFileWriteError *>(&E);
    if (WriteError)
        Kind = WriteError->Kind;
    if (WriteError && Kind == fekOther) {
        const QString Shown = QDir::toNativeSeparators(WriteError->Path);
        // A folder in the file's place is refused before any call of the system: there is
        // no number to name. Else the system's own words are English: the user reads the
        // file and the number.
        if (!WriteError->Path.isEmpty() && QFileInfo(WriteError->Path).isDir())
            Text = FormatMsg(msgFileIsFolder, {Shown});
        else
            Text = FormatMsg(msgFileWriteErrorCode, {Shown, WriteError->Errno});
        WriteLog(AOperation + QLatin1Char(' ') + WriteError->Message());
        TZorvLogger::Submit(AOperation, WriteError->Message());
    } else if (const auto *H = dynamic_cast<const EHalvikError *>(&E); H && !WriteError) {
        Text = H->Message();
        IsReport = !dynamic_cast<const EIngoreInfoError *>(&E);
        // The report gets what was found besides the text shown.
        if (IsReport && dynamic_cast<const EDetailedError *>(&E)) {
            TZorvLogger::Submit(AOperation, ReportedMessage(E));
            IsReport = false;
        }
    } else {
        if (!WriteError && dynamic_cast<const std::bad_alloc *>(&E))
            Kind = fekOutOfMemory;
        switch (Kind) {
        case fekAccessDenied: Text = MessageTable[msgProjectSaveErrorByPermission]; break;
        case fekSharingViolation: Text = MessageTable[msgProjectSaveErrorByIsBeingUsed]; break;
        case fekDiskFull: Text = MessageTable[msgProjectSaveErrorByNotEnoughDiskSpace]; break;
        case fekOutOfMemory: Text = MessageTable[msgProjectSaveErrorByOutOfMemory]; break;
        default: {
            const QString Message = MessageOf(E);
            TZorvLogger::Submit(AOperation, Message);
            WriteLog(AOperation + QLatin1Char(' ') + Message);
            // The box has no link control: the help address follows the text.
            TAlert::Ok(MessageTable[msgProjectSaveError] + QStringLiteral("\r\n") + MessageTable[msgScanViewHelp]
                       + QStringLiteral(": ") + TURLHelper::SaveErrorHelpUrl);
            return;
        }
        }
        IsReport = true;
    }
    if (IsReport)
        TZorvLogger::Submit(AOperation, Text);
    if (!Text.isEmpty()) {
        WriteLog(Text);
        ShowAlert(Text);
    }
}

// ---- reloading -----------------------------------------------------------------

bool TProjectManager::ReloadProject(const TBackupEntry *ABackupTaken)
{
    try {
        ReloadProjectThrowException(true, ABackupTaken);
        return true;
    } catch (const std::exception &E) {
        TZorvLogger::Submit(QStringLiteral("TProjectManager.ReloadProject"), MessageOf(E));
        ShowAlert(MessageTable[msgProjectReloadError]);
        return false;
    }
}

void TProjectManager::ReloadProjectThrowException(bool ForceBackup, const TBackupEntry *ABackupTaken)
{
    if (CanSaveAs())
        return;
    FEventsAdapter->DoProjectPageChangeEvent(nullptr, PmOnlySave);
    if (!ForceBackup) {
        DoReopenProject();
        return;
    }
    const TBackupEntry *Entry = ABackupTaken;
    if (!Entry) {
        try {
            if (FBackupManager)
                Entry = FBackupManager->ForceBackup(bmSynchronize);
        } catch (const std::exception &E) {
            WriteLog(QStringLiteral("TProjectManager.ReloadProject backup: ") + MessageOf(E));
            Entry = nullptr;
        }
    }
    if (!Entry) {
        ShowAlert(MessageTable[msgProjectReloadErrorByFailedBackup]);
        return;
    }
    // The entry belongs to the backup manager, which the reopening releases.
    const std::unique_ptr<TBackupEntry> Copy = Entry->Clone();
    QObject *Parent = FProjectDisplay ? FProjectDisplay->GetParent() : nullptr;
    QObject *MasterParent = FMasterDisplay ? FMasterDisplay->GetParent() : nullptr;
    try {
        DoReopenProject();
    } catch (const std::exception &E) {
        WriteLog(QStringLiteral("TProjectManager.ReloadProject restores the backup: ") + MessageOf(E));
        RestoreFromBackup(*Copy, Parent, MasterParent);
    }
}

void TProjectManager::DoReopenProject()
{
    if (CurrentProjectType == ptTeamProject && FDocument) {
        const QString NewPath = TeamFilePath();
        if (!QFileInfo::exists(NewPath)) {
            CopyFileForce(FFileName, NewPath);
            DeleteFileForce(FFileName, true);
            FFileName = NewPath;
            AddHistory(FFileName);
        }
    }
    if (FProjectDisplay)
        FProjectDisplay->UpdateLastOpenPage();
    QObject *Parent = FProjectDisplay ? FProjectDisplay->GetParent() : nullptr;
    QObject *MasterParent = FMasterDisplay ? FMasterDisplay->GetParent() : nullptr;
    const QString File = FFileName;
    DoOpenProject(Parent, MasterParent, File, true);
    FEventsAdapter->DoProjectReloadEvent();
    if (CurrentProjectType != ptTeamProject)
        return;
    const std::weak_ptr<bool> Alive = FAlive;
    CallByTimeOut(200, [this, Alive] {
        if (Alive.expired() || !FDocument || !OnFetchContributors)
            return;
        const QString SyncID = FDocument->EnterpriseParams().SyncID;
        if (!SyncID.isEmpty())
            OnFetchContributors(SyncID, CurrentAccountUser().IDAsInteger() == FDocument->EnterpriseParams().Author);
    });
    CallByTimeOut(100, [this, Alive] {
        if (!Alive.expired() && FDocument && OnCheckSyncState)
            OnCheckSyncState();
    });
}

void TProjectManager::RestoreFromBackup(const TBackupEntry &AEntry, QObject *AParent, QObject *AMasterParent)
{
    // The project was released by the failed reopening: put the backup's container
    // (without its property entry) in place of the file and open that.
    QFile In(AEntry.BackupFilename());
    errno = 0;
    if (!In.open(QIODevice::ReadOnly))
        throw EHalvikError(MessageTable[msgProjectReadFileError] + QStringLiteral("\r\n") + FileReadErrorReason(In, errno));
    const QByteArray Container = TBackupManager::ProjectContainerOf(In.readAll());
    In.close();
    const QString Target = AEntry.ProjectPath().isEmpty() ? FFileName : AEntry.ProjectPath();
    WriteProjectFileSafely(Target, Container, OnWriteProgress);
    DoOpenProject(AParent, AMasterParent, Target, true);
    FEventsAdapter->DoProjectReloadEvent();
}

// ---- team data -----------------------------------------------------------------

bool TProjectManager::UpdatePagesData(const QString &AFilename, QIODevice *AStream, bool AIsIndexFile,
                                      const QStringList &ARemovePages)
{
    CheckTrue(FDocument != nullptr && AStream != nullptr, QStringLiteral("No project or no data to merge."));
    QFile In(AFilename);
    errno = 0;
    if (!In.open(QIODevice::ReadOnly))
        throw EHalvikError(MessageTable[msgProjectReadFileError] + QStringLiteral("\r\n") + FileReadErrorReason(In, errno));
    QBuffer Container;
    Container.setData(In.readAll());
    In.close();
    Container.open(QIODevice::ReadWrite);

    // What the merge must produce, read before it: a broken download is refused here.
    QList<QPair<QString, QByteArray>> Expected;
    AStream->seek(0);
    if (AIsIndexFile) {
        const QByteArray Index = AStream->readAll();
        pugi::xml_document Xml;
        if (!XmlLoadFromBytes(Xml, Index) || !Xml.document_element())
            throw EHalvikError(QStringLiteral("The downloaded project index is not readable."));
        Expected.append({QString::fromLatin1(kMainIndexEntry), Index});
    } else {
        TZipFileEx Update;
        Update.Open(AStream, zmRead);
        for (const QString &Name : Update.FileNames()) {
            QByteArray Bytes;
            Update.Read(Name, Bytes);
            Expected.append({Name, Bytes});
        }
        Update.Close();
    }

    FDocument->EnterpriseUpdatePagesData(&Container, AStream, AIsIndexFile, ARemovePages);

    // The document logs and swallows its own failures; check that the merge happened.
    {
        Container.seek(0);
        TZipFileEx Zip;
        Zip.Open(&Container, zmRead);
        for (const auto &[Name, Bytes] : Expected) {
            QByteArray Stored;
            if (Zip.IndexOf(Name) < 0 || (Zip.Read(Name, Stored), Stored != Bytes))
                throw EHalvikError(QStringLiteral("Merging the downloaded project data failed: ") + Name);
        }
        for (const QString &Id : ARemovePages)
            if (Zip.IndexOf(QStringLiteral("ZBX/") + Id + QStringLiteral(".zbx")) >= 0)
                throw EHalvikError(QStringLiteral("Merging the downloaded project data failed: ") + Id);
        Zip.Close();
    }
    // A team file stays a team file: a download that would make it anything else is refused.
    Container.seek(0);
    if (!ValidateEnterpriseFileFormat(&Container))
        throw EHalvikError(QStringLiteral("The merged project is not a team project."));
    WriteProjectFileSafely(FFileName, Container.data(), OnWriteProgress);
    // The merge is the open project's own doing: the reload that follows reads it.
    StampDiskFile(Container.data());
    return true;
}
