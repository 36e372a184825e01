#include <document/UDocumentParams.h>
#include <document/UEnterpriseFileManager.h>
#include <document/UZorvBackup.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvProjectFile.h>
#include <document/UZorvDocumentDefaultFactory.h>
#include <document/UZorvPageFactory.h>
#include <document/UZorvProjectManager.h>
#include <document/ZipFileEx.h>

#include <foundation/HalvikError.h>
#include <foundation/HalvikFileReader.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UMessageTable.h>
#include <foundation/UURLHelper.h>
#include <foundation/UZorvAlert.h>
#include <foundation/UZorvDataDirs.h>
#include <foundation/ZvOwnFiles.h>

#include "ScriptedAlerts.h"
#include "ProjectTestSupport.h"
#include "TestSupport.h"
#include "ZipTestSupport.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <optional>
#include <stdexcept>
#include <unistd.h>

namespace {

// ---- fakes ---------------------------------------------------------------------

/** Every prompt of the manager, in order. */
class FakeAlert : public IProjectAlert
{
public:
    QStringList Calls;
    bool Prompt = false;
    bool IsOpenProjectShowPrompt(const QString &) override { return Prompt; }
    void ShowOpenPropInfo(const QString &C) override { Calls << QStringLiteral("Show:") + C; }
    void ShowOpenProgressPropInfo(const QString &C, int P) override { Calls << QStringLiteral("Progress:%1:%2").arg(C).arg(P); }
    void HideOpenPropInfo() override { Calls << QStringLiteral("Hide"); }
    void Alert(const QString &C) override { Calls << QStringLiteral("Alert:") + C; }
    void ShowProjectConvertAlert(const QString &F) override { Calls << QStringLiteral("Convert:") + QFileInfo(F).fileName(); }
    QStringList Alerts() const { return Calls.filter(QRegularExpression(QStringLiteral("^Alert:"))); }
};

std::shared_ptr<FakeAlert> GAlert;

class TestFactory : public TProjectDefaultFactory
{
public:
    explicit TestFactory(TCreateKey Key) : TProjectDefaultFactory(Key) {}
    IProjectAlertPtr CreateProjectAlert() override { return GAlert; }
};

/** Records the save and load notifications; tests set the status field directly. */
class FakeDisplay : public TSimpleProjectDisplay
{
public:
    using TSimpleProjectDisplay::TSimpleProjectDisplay;
    QStringList *Log = nullptr;
    TProjectStatus Status = TProjectStatus::psNormal;
    void Add(const QString &S) { if (Log) *Log << S; }
    void LoadProject() override { Add(QStringLiteral("Display.Load")); }
    TProjectStatus GetProjectStatus() override { return Status; }
    void SetProjectStatus(TProjectStatus S) override
    {
        if (Status != TProjectStatus::psReadonly)
            Status = S;
    }
    void BeforeSave() override { Add(QStringLiteral("Display.BeforeSave")); }
    void AfterSave() override { Add(QStringLiteral("Display.AfterSave")); }
    void UpdateLastOpenPage() override { Add(QStringLiteral("Display.LastOpen")); }
};

class FakeMasters : public IMasterDisplay
{
public:
    QStringList *Log = nullptr;
    QObject *Parent = nullptr;
    void RefreshMasters() override { *Log << QStringLiteral("Masters.Refresh"); }
    void ReleaseDisplay() override { *Log << QStringLiteral("Masters.Release"); }
    void SetSearchFocus() override {}
    QObject *GetParent() override { return Parent; }
};

class FakeDisplays : public IProjectDisplayFactory
{
public:
    QStringList Log;
    std::shared_ptr<FakeDisplay> Last;
    std::shared_ptr<IProjectDisplay> CreateProjectDisplay(QObject *AParent, TProjectManager *) override
    {
        Last = std::make_shared<FakeDisplay>(AParent);
        Last->Log = &Log;
        return Last;
    }
    std::shared_ptr<IMasterDisplay> CreateMasterDisplay(QObject *AParent, TProjectManager *) override
    {
        auto M = std::make_shared<FakeMasters>();
        M->Log = &Log;
        M->Parent = AParent;
        return M;
    }
};

class FakeShell : public IProjectShell
{
public:
    QStringList History;
    QStringList Proposed;
    QString Answer;
    void AddProject(const QString &F) override { History << F; }
    QString AskSaveFileName(const QString &P) override
    {
        Proposed << P;
        return Answer;
    }
};

class Listener : public IProjectEvents
{
public:
    QStringList Calls;
    void DoProjectPageChangeEvent(TZorvPage *, TPageChangeMode M) override { Calls << QStringLiteral("PageChange:%1").arg(int(M)); }
    bool DoProjectBeforeSaveAs(const QString &F) override
    {
        Calls << QStringLiteral("BeforeSaveAs:") + QFileInfo(F).fileName();
        return true;
    }
    void DoProjectAfterSaveAs(const QString &F) override { Calls << QStringLiteral("AfterSaveAs:") + QFileInfo(F).fileName(); }
    void DoProjectMasterMouseEvent(QObject *, TMasterMouseEvent) override {}
    void DoProjectCreateMasterEvent(TZorvMasterPage *) override {}
    void DoProjectPageEvent(TZorvAbstractNode *N, TZorvPageEvent E) override
    {
        Calls << QStringLiteral("Page:%1:%2").arg(N->Title()).arg(int(E));
    }
    void DoProjectSaveEvent(TProjectSaveEvent E, TProjectSaveStorageType T) override
    {
        Calls << QStringLiteral("%1:%2").arg(E == evtBeforeSave ? QStringLiteral("BeforeSave") : QStringLiteral("AfterSave")).arg(int(T));
    }
    void DoProjectBuildPageThumbEvent() override {}
    void DoProjectModifiedChangeEvent() override { Calls << QStringLiteral("Modified"); }
    void DoProjectCloseEvent() override { Calls << QStringLiteral("Close"); }
    void DoProjectReloadEvent() override { Calls << QStringLiteral("Reload"); }
    void DoProjectClearCurrentPageEvent() override { Calls << QStringLiteral("Clear"); }
    void DoProjectCreateImagePageEvent(TZorvPage *, const QString &) override {}
    void DoProjectBeforeBackupEvent() override
    {
        Calls << QStringLiteral("BeforeBackup");
        if (BeforeBackup)
            BeforeBackup();
    }
    /** What the window does before a backup: puts what it shows into the project. */
    std::function<void()> BeforeBackup;
    /** The calls without the modified notices, which depend on how many nodes change. */
    QStringList Flow() const
    {
        QStringList R;
        for (const QString &C : Calls)
            if (C != QLatin1String("Modified"))
                R << C;
        return R;
    }
};

// ---- fixture helpers -------------------------------------------------------------

QByteArray ReadFile(const QString &Path)
{
    QFile F(Path);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

void WriteFile(const QString &Path, const QByteArray &Bytes)
{
    QDir().mkpath(QFileInfo(Path).path());
    QFile F(Path);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
    F.write(Bytes);
}

/** A container made of a fixture folder, with text edits applied to some entries. */
QByteArray ZipFixture(const QString &AFixture, const QList<std::tuple<QString, QString, QString>> &AEdits = {})
{
    const QString Src = zvtest::DataPath(QStringLiteral("projects/") + AFixture);
    QByteArray Bytes;
    QBuffer B(&Bytes);
    B.open(QIODevice::ReadWrite);
    TZipFileEx Zip;
    Zip.Open(&B, zmWrite);
    QDirIterator It(Src, QDir::Files, QDirIterator::Subdirectories);
    QStringList Files;
    while (It.hasNext())
        Files << It.next();
    Files.sort();
    for (const QString &F : Files) {
        const QString Rel = QDir(Src).relativeFilePath(F);
        QByteArray Data = ReadFile(F);
        for (const auto &[Entry, From, To] : AEdits)
            if (Entry == Rel) {
                EXPECT_TRUE(Data.contains(From.toUtf8())) << From.toStdString();
                Data.replace(From.toUtf8(), To.toUtf8());
            }
        Zip.Add(Data, Rel, zcDeflate);
    }
    Zip.Close();
    return Bytes;
}

QByteArray EntryOf(const QByteArray &Container, const QString &Name)
{
    ziptest::OpenArchive Archive(Container, zmRead);
    QByteArray Out;
    if (Archive.zip.IndexOf(Name) >= 0)
        Archive.zip.Read(Name, Out);
    return Out;
}

/** The built-in English texts, so the expected messages are the real ones. */
QStringList EnglishTable()
{
    QFile F(QStringLiteral(":/language/LANGUAGE_ENGLISH"));
    if (!F.open(QIODevice::ReadOnly))
        return {};
    TPropertyFileReader Reader;
    Reader.LoadFromBytes(F.readAll());
    QStringList Strings;
    for (int I = 0; I < ZorvMessageCount; ++I) {
        QString Text = Reader.Values(GetMessageKey(static_cast<TZorvMessageID>(I)));
        Strings << Text.replace(QStringLiteral("\\r\\n"), QStringLiteral("\r\n"));
    }
    return Strings;
}

QStringList BackupFiles()
{
    return QDir(GetBackupDir()).entryList({QStringLiteral("*.zbxbak")}, QDir::Files, QDir::Name);
}

class ProjectManagerTest : public ::testing::Test
{
protected:
    projecttest::TFactoryClassScope FactoryScope;

    void SetUp() override
    {
        OldTable = MessageTable.Strings();
        MessageTable.Assign(EnglishTable());
        ASSERT_EQ(MessageTable[msgHome], QStringLiteral("Home"));
        GAlert = std::make_shared<FakeAlert>();
        TProjectManagerFactory::RegisterFactoryClass<TestFactory>();
        CurrentProjectType = ptPersonalProject;
        QDir(GetBackupDir()).removeRecursively();
        PM = std::make_unique<TProjectManager>();
        PM->SetDisplayFactory(&Displays);
        PM->SetShell(&Shell);
        PM->Events().RegisterEvents(&Events);
    }
    void TearDown() override
    {
        PM.reset();
        ReleaseFactoryInstance();
        GAlert.reset();
        MessageTable.Assign(OldTable);
    }

    QString Path(const QString &Name) const { return Dir.filePath(Name); }

    /** A new project saved as Name (without extension) through the dialog. */
    void CreateAndSave(const QString &Name)
    {
        ASSERT_TRUE(PM->CreateNew(&Parent, &MasterParent, TZorvProjectParams()));
        Shell.Answer = Path(Name);
        ASSERT_TRUE(PM->Save());
        ASSERT_EQ(PM->FileName(), Path(Name + QStringLiteral(".zv")));
    }

    void ClearLogs()
    {
        Events.Calls.clear();
        Displays.Log.clear();
        GAlert->Calls.clear();
        Shell.History.clear();
        Boxes.Texts.clear();
    }

    QStringList OldTable;
    QTemporaryDir Dir;
    QObject Parent, MasterParent;
    FakeDisplays Displays;
    FakeShell Shell;
    Listener Events;
    zvtest::TScriptedAlerts Boxes;
    std::unique_ptr<TProjectManager> PM;
};

} // namespace

// ---- creating and saving -----------------------------------------------------------

TEST_F(ProjectManagerTest, CreateSaveAsAndSaveAgain)
{
    ASSERT_TRUE(PM->CreateNew(&Parent, &MasterParent, TZorvProjectParams()));
    ASSERT_NE(PM->Document(), nullptr);
    EXPECT_EQ(Events.Flow().value(0), QStringLiteral("Close"));
    EXPECT_EQ(Displays.Log, (QStringList{QStringLiteral("Display.Load"), QStringLiteral("Masters.Refresh")}));
    EXPECT_EQ(PM->Document()->GetAllPageCount(), 1);
    EXPECT_EQ(PM->Document()->GetFirstPage()->Title(), MessageTable[msgHome]);
    EXPECT_EQ(PM->Name(), MessageTable[msgProject]);
    EXPECT_EQ(PM->FileNameWithoutExtension(), MessageTable[msgProject]);
    EXPECT_TRUE(PM->CanSaveAs());
    EXPECT_TRUE(PM->IsBackupActive());
    EXPECT_EQ(PM->ID().size(), 36);

    // Never saved: Save asks for a name; a cancel changes nothing.
    ClearLogs();
    Shell.Answer.clear();
    EXPECT_FALSE(PM->Save());
    EXPECT_EQ(Shell.Proposed, QStringList{QDir(GetDocumentsDir()).filePath(QStringLiteral("Project.zv"))});
    EXPECT_TRUE(Events.Calls.isEmpty());
    EXPECT_TRUE(PM->FileName().isEmpty());

    // A name without extension gets ".zv".
    Shell.Answer = Path(QStringLiteral("First"));
    EXPECT_TRUE(PM->Save());
    const QString File = Path(QStringLiteral("First.zv"));
    EXPECT_EQ(PM->FileName(), File);
    EXPECT_EQ(Events.Flow(), (QStringList{QStringLiteral("BeforeSaveAs:First.zv"), QStringLiteral("BeforeSave:0"),
                                          QStringLiteral("AfterSave:0"), QStringLiteral("AfterSaveAs:")}));
    EXPECT_EQ(Displays.Log, (QStringList{QStringLiteral("Display.BeforeSave"), QStringLiteral("Display.AfterSave")}));
    EXPECT_EQ(Shell.History, QStringList{File});
    EXPECT_EQ(PM->Document()->MainModule()->Title(), QStringLiteral("First"));
    EXPECT_FALSE(PM->Document()->IsModified());
    EXPECT_FALSE(PM->CanSave());
    EXPECT_EQ(ReadFile(File), PM->MemoryCopy());
    EXPECT_TRUE(GAlert->Alerts().isEmpty());

    // Nothing changed: no write.
    ClearLogs();
    const QDateTime Stamp = QFileInfo(File).lastModified();
    const QByteArray Before = ReadFile(File);
    EXPECT_FALSE(PM->Save());
    EXPECT_EQ(ReadFile(File), Before);
    EXPECT_EQ(QFileInfo(File).lastModified(), Stamp);
    EXPECT_TRUE(Events.Calls.isEmpty());

    // A change raises the flags up to the project and is saved in place.
    PM->Document()->AddPage(PM->Document()->MainModule(), QStringLiteral("Second"));
    EXPECT_TRUE(PM->Document()->IsModified());
    EXPECT_TRUE(Events.Calls.contains(QStringLiteral("Modified")));
    EXPECT_TRUE(Events.Calls.contains(QStringLiteral("Page:Second:0")));
    ClearLogs();
    EXPECT_TRUE(PM->Save());
    EXPECT_EQ(Events.Flow(), (QStringList{QStringLiteral("BeforeSave:0"), QStringLiteral("AfterSave:0")}));
    EXPECT_FALSE(PM->Document()->IsModified());

    // Read apart from the manager that has it open for editing.
    TProjectManager Other;
    Other.SetIsReadOnly(true);
    ASSERT_TRUE(Other.OpenProject(nullptr, nullptr, File, false));
    EXPECT_EQ(Other.Document()->GetAllPageCount(), 2);
    EXPECT_EQ(Other.Document()->ProjectParam().ID, PM->ID());
}

TEST_F(ProjectManagerTest, OpeningRemovesOnlyItsOwnSavesTemporariesAndOffersNoUsersFile)
{
    CreateAndSave(QStringLiteral("tree"));
    PM.reset();
    const QString File = Path(QStringLiteral("tree.zv"));
    const QByteArray Project = ReadFile(File);
    const QDateTime Saved = QFileInfo(File).lastModified();
    // A save of ours stopped before its last step, later saved again: its name and its
    // head prove it ours.
    const QString OwnOlder = QFileInfo(ZvOwnTemporaryName(File, Project)).fileName();
    const struct
    {
        QString Name;
        QByteArray Bytes;
        int AgeSeconds; // against the project's time
        bool Removed;
    } Cases[] = {
        {OwnOlder, Project, -60, true},
        // The user's files beside the project, a whole copy of it among them, older and
        // newer than the project: never removed, never offered, never moved.
        {QStringLiteral("tree.zv.backup"), Project, -60, false},
        {QStringLiteral("tree.zv.notes1"), "notes", -60, false},
        {QStringLiteral("tree.zv.sha256"), "0123abcd  tree.zv", -60, false},
        {QStringLiteral("tree.zv.Ab3xYz"), Project, -60, false},
        {QStringLiteral("tree.zv.copy01"), Project, 60, false},
        {QStringLiteral("tree.zv.QW12rt"), Project, 60, false},
        // Our name over bytes our save did not write.
        {QStringLiteral(".tree.zv.zvsave-0123456789abcdef"), Project, -60, false},
        {QFileInfo(ZvOwnTemporaryName(File, "other bytes")).fileName(), Project, -60, false},
        // Another project's own temporary.
        {QStringLiteral(".xtree.zv.zvsave-") + OwnOlder.right(16), Project, -60, false},
    };
    for (const auto &C : Cases) {
        QFile F(Path(C.Name));
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write(C.Bytes);
        ASSERT_TRUE(F.flush()); // written before the time is set, not at the close
        ASSERT_TRUE(F.setFileTime(Saved.addSecs(C.AgeSeconds), QFileDevice::FileModificationTime));
    }

    TProjectManager Other;
    ASSERT_TRUE(Other.OpenProject(nullptr, nullptr, File, false));
    EXPECT_TRUE(Boxes.Texts.isEmpty()) << Boxes.Texts.join(QLatin1Char('|')).toStdString();
    for (const auto &C : Cases) {
        if (C.Removed) {
            EXPECT_FALSE(QFile::exists(Path(C.Name))) << C.Name.toStdString();
        } else {
            EXPECT_EQ(ReadFile(Path(C.Name)), C.Bytes) << C.Name.toStdString();
        }
    }
    EXPECT_EQ(ReadFile(File), Project);
    EXPECT_TRUE(BackupFiles().isEmpty());
}

TEST_F(ProjectManagerTest, SaveAsOverAnotherFileAndAfterwardsTitleFollowsTheName)
{
    CreateAndSave(QStringLiteral("One"));
    const QString Target = Path(QStringLiteral("Two.ZV")); // the extension is kept in any case
    WriteFile(Target, "an older file of the user");
    Shell.Answer = Target;
    ClearLogs();
    EXPECT_TRUE(PM->SaveAs());
    EXPECT_EQ(PM->FileName(), Target);
    EXPECT_TRUE(ValidateProjectFileFormat(Target));
    EXPECT_EQ(PM->Document()->MainModule()->Title(), QStringLiteral("Two"));
    EXPECT_EQ(Events.Flow().first(), QStringLiteral("BeforeSaveAs:Two.ZV"));
    EXPECT_EQ(Events.Flow().last(), QStringLiteral("AfterSaveAs:One.zv"));
    EXPECT_TRUE(ValidateProjectFileFormat(Path(QStringLiteral("One.zv"))));
}

TEST_F(ProjectManagerTest, FailedSavesKeepTheOldFileAndTheChanges)
{
    CreateAndSave(QStringLiteral("Keep"));
    const QString File = PM->FileName();
    const QByteArray Old = ReadFile(File);
    PM->Document()->AddPage(PM->Document()->MainModule(), QStringLiteral("Unsaved"));

    // In place, over a file that became read-only.
    QFile::setPermissions(File, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    ClearLogs();
    EXPECT_FALSE(PM->Save());
    EXPECT_EQ(GAlert->Alerts(), QStringList{QStringLiteral("Alert:") + MessageTable[msgProjectSaveErrorByPermission]});
    EXPECT_EQ(ReadFile(File), Old);
    EXPECT_TRUE(PM->Document()->IsModified());
    EXPECT_TRUE(PM->CanSave());
    EXPECT_EQ(PM->WorkerStatus(), TWorkerStatus::psNormal);
    EXPECT_EQ(Events.Flow(), (QStringList{QStringLiteral("BeforeSave:0"), QStringLiteral("AfterSave:0")}));

    // Save As onto a read-only file: the target stays, the project keeps its file and names.
    const QString Target = Path(QStringLiteral("Locked.zv"));
    WriteFile(Target, "locked");
    QFile::setPermissions(Target, QFileDevice::ReadOwner);
    Shell.Answer = Target;
    ClearLogs();
    EXPECT_FALSE(PM->SaveAs());
    EXPECT_EQ(GAlert->Alerts(), QStringList{QStringLiteral("Alert:") + MessageTable[msgProjectSaveErrorByPermission]});
    EXPECT_EQ(ReadFile(Target), QByteArray("locked"));
    EXPECT_EQ(PM->FileName(), File);
    EXPECT_EQ(PM->Document()->MainModule()->Title(), QStringLiteral("Keep"));
    EXPECT_TRUE(PM->IsBackupActive());

    // Once writable again the same changes are written.
    QFile::setPermissions(File, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_TRUE(PM->Save());
    // Read apart from the manager that has it open for editing.
    TProjectManager Other;
    Other.SetIsReadOnly(true);
    ASSERT_TRUE(Other.OpenProject(nullptr, nullptr, File, false));
    EXPECT_EQ(Other.Document()->GetAllPageCount(), 2);
}

TEST_F(ProjectManagerTest, SavingWaitsForAnIdleTree)
{
    CreateAndSave(QStringLiteral("Busy"));
    PM->Document()->AddPage(PM->Document()->MainModule(), QStringLiteral("P"));
    Displays.Last->Status = TProjectStatus::psPasting;
    const QByteArray Old = ReadFile(PM->FileName());
    EXPECT_FALSE(PM->Save());
    EXPECT_EQ(ReadFile(PM->FileName()), Old);
    Displays.Last->Status = TProjectStatus::psNormal;
    EXPECT_TRUE(PM->Save());
    EXPECT_NE(ReadFile(PM->FileName()), Old);
}

TEST_F(ProjectManagerTest, PageCommandsWorkOnTheOpenProject)
{
    CreateAndSave(QStringLiteral("Pages"));
    PM->Document()->AddPage(PM->Document()->MainModule(), QStringLiteral("Second"));
    const QString Fragment = Path(QStringLiteral("part.zx"));
    PM->Fragment().ExportNodes({PM->Document()->MainModule()}, Fragment);
    EXPECT_TRUE(ValidateProjectFileFormat(Fragment));
    EXPECT_EQ(PM->WorkerStatus(), TWorkerStatus::psNormal);

    PM->SetPagesWorking(true);
    EXPECT_EQ(PM->WorkerStatus(), TWorkerStatus::psWorking);
    EXPECT_FALSE(PM->Save()); // busy
    PM->SetPagesWorking(false);
    PM->ForcePagesBackup();
    ASSERT_EQ(BackupFiles().size(), 1);
    EXPECT_TRUE(EntryOf(ReadFile(QDir(GetBackupDir()).filePath(BackupFiles()[0])), QString::fromLatin1(BackupPropertyEntry))
                    .contains("bmAdjustment"));
    EXPECT_TRUE(PM->Save());
}

TEST_F(ProjectManagerTest, TeamProjectsLiveUnderNamesMadeOfTitleAndIds)
{
    CurrentProjectType = ptTeamProject;
    TZorvProjectParams Params;
    Params.FProjectTitle = QStringLiteral("Alpha");
    ASSERT_TRUE(PM->CreateNew(&Parent, nullptr, Params));
    EXPECT_EQ(PM->Name(), QStringLiteral("Alpha"));
    EXPECT_TRUE(PM->Document()->EnterpriseParams().IsModified);
    const QString Folder = EnterpriseFileManager().GetFileFolder();
    const QString First = Folder + QStringLiteral("/Alpha_") + PM->ID() + QStringLiteral("_.zvt");
    EXPECT_TRUE(PM->Save()); // no dialog: the name is made
    EXPECT_TRUE(Shell.Proposed.isEmpty());
    EXPECT_EQ(PM->FileName(), First);

    // A new title moves the file on the next save; the old file goes only after the new one is complete.
    PM->Document()->MainModule()->SetTitle(QStringLiteral("Beta")); // the project title follows it
    PM->Document()->AddPage(PM->Document()->MainModule(), QStringLiteral("P"));
    EXPECT_TRUE(PM->Save());
    const QString Second = Folder + QStringLiteral("/Beta_") + PM->ID() + QStringLiteral("_.zvt");
    EXPECT_EQ(PM->FileName(), Second);
    EXPECT_TRUE(ValidateProjectFileFormat(Second));
    EXPECT_FALSE(QFileInfo::exists(First));
    EXPECT_EQ(Shell.History.last(), Second);

    // A title that cannot be a file name is refused; nothing is written.
    PM->Document()->MainModule()->SetTitle(QStringLiteral("../escape"));
    PM->Document()->AddPage(PM->Document()->MainModule(), QStringLiteral("Q"));
    const QByteArray Before = ReadFile(Second);
    ClearLogs();
    EXPECT_FALSE(PM->Save());
    EXPECT_EQ(GAlert->Alerts().size(), 1);
    EXPECT_EQ(PM->FileName(), Second);
    EXPECT_FALSE(QFileInfo::exists(Folder + QStringLiteral("/../escape_") + PM->ID() + QStringLiteral("_.zvt")));
    CurrentProjectType = ptPersonalProject;
}

TEST_F(ProjectManagerTest, ReloadingATeamProjectAsksTheTeamLayerLater)
{
    CurrentProjectType = ptTeamProject;
    TZorvProjectParams Params;
    Params.FProjectTitle = QStringLiteral("Gamma");
    ASSERT_TRUE(PM->CreateNew(&Parent, nullptr, Params));
    PM->Document()->EnterpriseParams().SyncID = QStringLiteral("S42");
    ASSERT_TRUE(PM->Save());
    QStringList Calls;
    PM->OnCheckSyncState = [&] { Calls << QStringLiteral("check"); };
    PM->OnFetchContributors = [&](const QString &Sync, bool Mine) {
        Calls << QStringLiteral("contributors:%1:%2").arg(Sync).arg(Mine);
    };
    ASSERT_TRUE(PM->ReloadProject());
    EXPECT_TRUE(Calls.isEmpty()); // later, on the main thread
    QElapsedTimer T;
    T.start();
    while (Calls.size() < 2 && T.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(Calls, (QStringList{QStringLiteral("check"), QStringLiteral("contributors:S42:1")}));

    // Nothing runs once the manager is gone.
    ASSERT_TRUE(PM->ReloadProject());
    PM.reset();
    bool Later = false; // due after both deferred calls
    CallByTimeOut(300, [&] { Later = true; });
    T.restart();
    while (!Later && T.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_TRUE(Later);
    EXPECT_EQ(Calls.size(), 2);
    CurrentProjectType = ptPersonalProject;
}

TEST_F(ProjectManagerTest, TimedBackupsRunOnlyWhileTheProjectIsIdleAndChanged)
{
    CreateAndSave(QStringLiteral("Timed"));
    TBackupManager *B = PM->BackupManager();
    ASSERT_NE(B, nullptr);
    EXPECT_TRUE(B->BackupEnable());
    PM->Document()->MainModule()->SetRandomCode(QStringLiteral("changed-1"));
    B->TimerTick();
    B->WaitForBackup();
    QCoreApplication::processEvents();
    ASSERT_EQ(BackupFiles().size(), 1);
    EXPECT_EQ(PM->WorkerStatus(), TWorkerStatus::psNormal);

    // Unchanged, or busy: no new backup.
    B->TimerTick();
    B->WaitForBackup();
    PM->Document()->MainModule()->SetRandomCode(QStringLiteral("changed-2"));
    PM->SetPagesWorking(true);
    B->TimerTick();
    B->WaitForBackup();
    QCoreApplication::processEvents();
    EXPECT_EQ(BackupFiles().size(), 1);
    PM->SetPagesWorking(false);

    // Not in a process that does without backups.
    PM->SetIsUseBackup(false);
    PM->SetBackupActive(true);
    EXPECT_FALSE(B->BackupEnable());
}

TEST_F(ProjectManagerTest, RestoringABackupReopensTheProjectInItsPlaces)
{
    CreateAndSave(QStringLiteral("Restore"));
    TBackupEntry *Entry = PM->BackupManager()->ForceBackup(bmNormal);
    ASSERT_NE(Entry, nullptr);
    PM->Document()->AddPage(PM->Document()->MainModule(), QStringLiteral("Later"));
    ASSERT_TRUE(PM->Save());
    ASSERT_EQ(PM->Document()->GetAllPageCount(), 2);
    ClearLogs();
    EXPECT_TRUE(PM->BackupManager()->RestoreProject(Entry));
    ASSERT_NE(PM->Document(), nullptr);
    EXPECT_EQ(PM->Document()->GetAllPageCount(), 1);
    EXPECT_EQ(Displays.Last->GetParent(), &Parent);
    EXPECT_EQ(Events.Flow().last(), QStringLiteral("Reload"));
    EXPECT_EQ(PM->WorkerStatus(), TWorkerStatus::psNormal);
    EXPECT_TRUE(PM->IsBackupActive());
}

TEST_F(ProjectManagerTest, LargestPageSizeOverNodesAndEverythingBelow)
{
    ASSERT_TRUE(PM->CreateNew(&Parent, nullptr, TZorvProjectParams()));
    TZorvDocument *Doc = PM->Document();
    TZorvModule *Folder = Doc->AddModule(Doc->MainModule(), QStringLiteral("F"));
    TZorvPage *Wide = Doc->AddPage(Folder, QStringLiteral("Wide"));
    TZorvPage *Tall = Doc->AddPage(Wide, QStringLiteral("Tall"));
    Wide->PageDocument()->SetPageSize(QSize(1900, 300));
    Tall->PageDocument()->SetPageSize(QSize(400, 2600));
    Doc->GetFirstPage()->PageDocument()->SetPageSize(QSize(800, 600));
    EXPECT_EQ(TProjectManager::GetMaxValidSize({Folder}, true), QPointF(1900, 2600));
    EXPECT_EQ(TProjectManager::GetMaxValidSize({Doc->GetFirstPage()}, true), QPointF(800, 600));
    EXPECT_EQ(TProjectManager::GetMaxValidSize({}, true), QPointF(0, 0));
}

// ---- opening -----------------------------------------------------------------------

TEST_F(ProjectManagerTest, OpenFailuresShowTheirTextAndLeaveNothingOpen)
{
    const QString Folder = Path(QStringLiteral("folder.zv"));
    QDir().mkpath(Folder);
    QByteArray NoIndex;
    {
        QBuffer B(&NoIndex);
        B.open(QIODevice::ReadWrite);
        TZipFileEx Zip;
        Zip.Open(&B, zmWrite);
        Zip.Add(QByteArray("<x/>"), QStringLiteral("Other.xml"));
        Zip.Close();
    }
    const QByteArray Good = ZipFixture(QStringLiteral("basic"));
    struct Case
    {
        const char *Name;
        QByteArray Content; // empty: no file is written
        bool ReadOnly;
        QString Expected; // the start of the text shown
        bool Whole = false; // Expected is the whole text: nothing of the platform's English follows
    };
    const auto ReadError = [this](const char *AName, TZorvMessageID AReason) {
        return MessageTable[msgProjectReadFileError] + QStringLiteral("\r\n") +
               FormatMsg(AReason, {QDir::toNativeSeparators(Path(QString::fromLatin1(AName)))});
    };
    const QList<Case> Cases = {
        {"text.zv", "this is no zip archive", false, MessageTable[msgProjectFileFormatInvalid]},
        {"noindex.zv", NoIndex, false, MessageTable[msgProjectFileFormatInvalid]},
        {"half.zv", Good.left(Good.size() / 2), false, MessageTable[msgProjectFileFormatInvalid]},
        {"readonly.zv", Good, true, MessageTable[msgProjectReadErrorByReadonly]},
        {"missing.zv", QByteArray(), false, ReadError("missing.zv", msgProjectFileNotFound), true},
        {"folder.zv", QByteArray(), false, ReadError("folder.zv", msgFileIsFolder), true},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Name);
        const QString File = Path(QString::fromLatin1(C.Name));
        if (!C.Content.isEmpty()) {
            WriteFile(File, C.Content);
            if (C.ReadOnly)
                QFile::setPermissions(File, QFileDevice::ReadOwner);
        }
        ASSERT_TRUE(PM->CreateNew(&Parent, nullptr, TZorvProjectParams()));
        ClearLogs();
        EXPECT_FALSE(PM->OpenProject(&Parent, nullptr, File, true));
        EXPECT_EQ(PM->Document(), nullptr);
        EXPECT_EQ(PM->Display(), nullptr);
        EXPECT_EQ(PM->WorkerStatus(), TWorkerStatus::psNormal);
        const QStringList Alerts = GAlert->Alerts();
        ASSERT_EQ(Alerts.size(), 1);
        EXPECT_TRUE(Alerts[0].startsWith(QStringLiteral("Alert:") + C.Expected)) << Alerts[0].toStdString();
        if (C.Whole)
            EXPECT_EQ(Alerts[0], QStringLiteral("Alert:") + C.Expected);
        EXPECT_EQ(Events.Calls.value(0), QStringLiteral("Clear"));
        EXPECT_TRUE(Shell.History.isEmpty());
        if (!C.Content.isEmpty()) {
            EXPECT_EQ(ReadFile(File), C.Content);
        }
    }

    // The viewer opens read-only files.
    PM->SetIsReadOnly(true);
    EXPECT_TRUE(PM->OpenProject(&Parent, nullptr, Path(QStringLiteral("readonly.zv")), false));
}

TEST_F(ProjectManagerTest, OldProjectsNestedDeepShowTheFormatMessageAndStayAsTheyWere)
{
    // Crafted projects of older versions whose upgrade went down the tree one call per
    // level: the stack ended before any message. A page tree nested past what opens, and
    // elements a page tree cannot hold, are now found after the upgrade, as in a current file.
    const auto zip = [](const QByteArray &AIndex) {
        QByteArray bytes;
        QBuffer B(&bytes);
        B.open(QIODevice::ReadWrite);
        TZipFileEx Zip;
        Zip.Open(&B, zmWrite);
        Zip.Add(AIndex, QStringLiteral("Main.zvk"));
        Zip.Close();
        return bytes;
    };
    const auto index = [](const char *AVersion, const QByteArray &AModules) {
        return QByteArrayLiteral("<project version=\"") + AVersion + "\" name=\"Old\"><params><pageParam version=\"4.2\"/>"
               "<projectParam version=\"" + AVersion + "\" platform=\"MtWeb\" pageSize=\"(1200,800)\"/></params><modules>" +
               AModules + "</modules><masters/></project>";
    };
    constexpr int Levels = 300000;
    const struct
    {
        const char *Name;
        QByteArray Content;
    } Cases[] = {
        {"folders.zv", index("1.7", QByteArray("<module>").repeated(Levels) + QByteArray("</module>").repeated(Levels))},
        {"other-2.1.zv", index("2.1", QByteArray("<y>").repeated(Levels) + QByteArray("</y>").repeated(Levels))},
        {"other-2.2.zv", index("2.2", QByteArray("<y>").repeated(Levels) + QByteArray("</y>").repeated(Levels))},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Name);
        const QString File = Path(QString::fromLatin1(C.Name));
        const QByteArray Bytes = zip(C.Content);
        WriteFile(File, Bytes);
        // Checked before the open project is closed, and opened.
        ClearLogs();
        EXPECT_FALSE(PM->CheckProjectFileOpens(File, false));
        ASSERT_EQ(GAlert->Alerts(), QStringList{QStringLiteral("Alert:") + MessageTable[msgProjectFileFormatInvalid]});
        ClearLogs();
        EXPECT_FALSE(PM->OpenProject(&Parent, nullptr, File, true));
        EXPECT_EQ(GAlert->Alerts(), QStringList{QStringLiteral("Alert:") + MessageTable[msgProjectFileFormatInvalid]});
        EXPECT_EQ(ReadFile(File), Bytes);
    }
}

TEST_F(ProjectManagerTest, OpenShowsTheLoadingPromptAndAddsHistoryByExtension)
{
    const QByteArray Good = ZipFixture(QStringLiteral("basic"));
    struct Case { const char *Name; bool IsAddHistory; bool Added; };
    const Case Cases[] = {{"a.zv", true, true}, {"b.zvt", true, true}, {"c.ZV", true, false}, {"d.zv", false, false}};
    GAlert->Prompt = true;
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Name);
        const QString File = Path(QString::fromLatin1(C.Name));
        WriteFile(File, Good);
        ClearLogs();
        ASSERT_TRUE(PM->OpenProject(&Parent, &MasterParent, File, C.IsAddHistory));
        EXPECT_EQ(Shell.History, C.Added ? QStringList{File} : QStringList{});
        EXPECT_EQ(GAlert->Calls, (QStringList{QStringLiteral("Show:") + MessageTable[msgProjectLoadingProjectAlert],
                                              QStringLiteral("Hide")}));
        EXPECT_EQ(Events.Calls, QStringList{QStringLiteral("Clear")});
        QStringList Shown{QStringLiteral("Display.Load"), QStringLiteral("Masters.Refresh")};
        if (&C != &Cases[0])
            Shown.prepend(QStringLiteral("Masters.Release")); // the project opened before
        EXPECT_EQ(Displays.Log, Shown);
        EXPECT_EQ(PM->Document()->GetAllPageCount(), 2);
        EXPECT_FALSE(PM->Document()->IsModified());
        EXPECT_EQ(ReadFile(File), Good); // a current project is not rewritten on opening
        EXPECT_EQ(PM->MemoryCopy().size(), Good.size());
    }
    EXPECT_TRUE(BackupFiles().isEmpty());
}

TEST_F(ProjectManagerTest, OldProjectsAreCopiedBeforeTheUpgradeIsWritten)
{
    const QString Home = QStringLiteral("ZBX/A1000000-0000-4000-8000-000000000001.zbx");
    const QString Cart = QStringLiteral("ZBX/A1000000-0000-4000-8000-000000000002.zbx");
    const auto PageEdits = [&](const char *V) {
        const QString To = QStringLiteral("version=\"%1\" minAllowVersion=\"%1\"").arg(QLatin1String(V));
        const QString From = QStringLiteral("version=\"4.6\" minAllowVersion=\"4.6\"");
        return QList<std::tuple<QString, QString, QString>>{
            {QStringLiteral("Main.zvk"), QStringLiteral("<pageParam ") + From, QStringLiteral("<pageParam ") + To},
            {Home, From, To},
            {Cart, From, To}};
    };
    struct Case { const char *Name; QList<std::tuple<QString, QString, QString>> Edits; QByteArray OldMark; bool Major; };
    const QList<Case> Cases = {
        {"pages45.zv", PageEdits("4.5"), "<pageParam version=\"4.5\"", false},
        {"pages29.zv", PageEdits("2.9"), "<pageParam version=\"2.9\"", true},
        {"index23.zv",
         {{QStringLiteral("Main.zvk"), QStringLiteral("<projectParam version=\"2.4\" minAllowVersion=\"2.4\""),
           QStringLiteral("<projectParam version=\"2.3\" minAllowVersion=\"2.3\"")}},
         "<projectParam version=\"2.3\"", false},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Name);
        QDir(GetBackupDir()).removeRecursively();
        const QString File = Path(QString::fromLatin1(C.Name));
        const QByteArray Old = ZipFixture(QStringLiteral("basic"), C.Edits);
        WriteFile(File, Old);
        ClearLogs();
        ASSERT_TRUE(PM->OpenProject(&Parent, nullptr, File, false));

        // The file now carries the current formats...
        const QByteArray Index = EntryOf(ReadFile(File), QStringLiteral("Main.zvk"));
        EXPECT_TRUE(Index.contains("<pageParam version=\"4.6\"")) << Index.left(400).toStdString();
        EXPECT_TRUE(Index.contains("<projectParam version=\"2.4\""));
        EXPECT_FALSE(PM->Document()->IsNeedUpgradePageData());
        EXPECT_FALSE(PM->Document()->IsNeedUpdateIndexData());
        EXPECT_TRUE(PM->IsBackupActive());
        // ...and exactly one backup holds the untouched old file.
        const QStringList Backups = BackupFiles();
        ASSERT_EQ(Backups.size(), 1);
        const QByteArray Backup = ReadFile(QDir(GetBackupDir()).filePath(Backups[0]));
        EXPECT_TRUE(EntryOf(Backup, QStringLiteral("Main.zvk")).contains(C.OldMark));
        EXPECT_EQ(EntryOf(Backup, Home), EntryOf(Old, Home));
        EXPECT_TRUE(EntryOf(Backup, QString::fromLatin1(BackupPropertyEntry)).contains("bmProjectCovert"));
        // Events of the upgrade save, the conversion prompt for very old pages.
        EXPECT_EQ(Events.Flow(), (QStringList{QStringLiteral("Clear"), QStringLiteral("BeforeSave:2"),
                                              QStringLiteral("AfterSave:2")}));
        EXPECT_EQ(GAlert->Calls.contains(QStringLiteral("Convert:") + QString::fromLatin1(C.Name)), C.Major);
    }
}

TEST_F(ProjectManagerTest, AFailedUpgradeSaveFailsTheOpeningAndKeepsTheFile)
{
    const QString File = Path(QStringLiteral("old.zv"));
    const QByteArray Old = ZipFixture(QStringLiteral("basic"),
                                      {{QStringLiteral("Main.zvk"), QStringLiteral("<projectParam version=\"2.4\" minAllowVersion=\"2.4\""),
                                        QStringLiteral("<projectParam version=\"2.3\" minAllowVersion=\"2.3\"")}});
    WriteFile(File, Old);
    // The backup folder cannot be made: a file stands in its place.
    QDir(GetBackupDir()).removeRecursively();
    WriteFile(GetBackupDir(), "not a folder");
    ClearLogs();
    EXPECT_FALSE(PM->OpenProject(&Parent, nullptr, File, false));
    EXPECT_EQ(GAlert->Alerts(), QStringList{QStringLiteral("Alert:") + MessageTable[msgProjectOpenErrorBySaveAs]});
    EXPECT_EQ(ReadFile(File), Old);
    EXPECT_EQ(PM->Document(), nullptr);
    QFile::remove(GetBackupDir());
}

TEST_F(ProjectManagerTest, TheDemoProjectOpensReadOnly)
{
    const QString Demo = GetDemoProjectFileName();
    if (QFileInfo::exists(Demo))
        GTEST_SKIP() << "a demo project is installed beside the tests";
    const bool MadeFolder = !QFileInfo::exists(GetDemoDir());
    const QByteArray Good = ZipFixture(QStringLiteral("basic"));
    WriteFile(Demo, Good);
    struct TCleanup
    {
        QString File, Folder;
        bool RemoveFolder;
        ~TCleanup()
        {
            QFile::remove(File);
            if (RemoveFolder)
                QDir().rmdir(Folder);
        }
    } Cleanup{Demo, GetDemoDir(), MadeFolder};

    // Another spelling of the same path counts.
    ASSERT_TRUE(PM->OpenProject(&Parent, nullptr, GetDemoDir() + QStringLiteral("/./Demo.zv"), false));
    EXPECT_EQ(Displays.Last->Status, TProjectStatus::psReadonly);
    PM->Document()->AddPage(PM->Document()->MainModule(), QStringLiteral("Mine"));
    ClearLogs();
    EXPECT_FALSE(PM->Save());
    EXPECT_EQ(GAlert->Alerts(), QStringList{QStringLiteral("Alert:") + MessageTable[msgProjectSaveErrorByPermission]});
    EXPECT_EQ(ReadFile(Demo), Good);
    Boxes.Fallback = arNo;
    EXPECT_EQ(PM->CloseProject(), TProjectCloseStatus(pcsCloseOK));
}

// ---- closing -----------------------------------------------------------------------

TEST_F(ProjectManagerTest, CloseAsksOnlyWhenThereAreChanges)
{
    struct Case
    {
        const char *Name;
        bool Modify;
        TProjectStatus Status;
        TAlertResult Answer;
        TProjectCloseStatus Expected;
        bool Asked;
        bool Saved;
    };
    const TProjectCloseStatus Both = {pcsCloseOK, pcsCloseSave};
    const Case Cases[] = {
        {"unchanged", false, TProjectStatus::psNormal, arCancel, Both, false, false},
        {"busy", true, TProjectStatus::psPasting, arYes, {}, false, false},
        {"yes", true, TProjectStatus::psNormal, arYes, Both, true, true},
        {"no", true, TProjectStatus::psNormal, arNo, pcsCloseOK, true, false},
        {"cancel", true, TProjectStatus::psNormal, arCancel, {}, true, false},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Name);
        CreateAndSave(QString::fromLatin1(C.Name));
        if (C.Modify)
            PM->Document()->AddPage(PM->Document()->MainModule(), QStringLiteral("X"));
        Displays.Last->Status = C.Status;
        Boxes.Fallback = C.Answer;
        ClearLogs();
        EXPECT_EQ(PM->CloseProject(), C.Expected);
        EXPECT_EQ(Boxes.Texts, C.Asked ? QStringList{MessageTable[msgMainSaveProjectQuery]} : QStringList{});
        EXPECT_EQ(Events.Flow().contains(QStringLiteral("AfterSave:1")), C.Saved);
        EXPECT_NE(PM->Document(), nullptr); // closing never releases
        EXPECT_EQ(Displays.Log.contains(QStringLiteral("Display.LastOpen")), C.Status == TProjectStatus::psNormal);
    }
}

// ---- reloading ---------------------------------------------------------------------

TEST_F(ProjectManagerTest, ReloadReopensAndRestoresFromItsBackupWhenTheFileBroke)
{
    ASSERT_TRUE(PM->CreateNew(&Parent, &MasterParent, TZorvProjectParams()));
    ClearLogs();
    EXPECT_TRUE(PM->ReloadProject()); // never saved: nothing happens
    EXPECT_TRUE(Events.Calls.isEmpty());

    Shell.Answer = Path(QStringLiteral("Reload"));
    ASSERT_TRUE(PM->Save());
    const QString File = PM->FileName();
    ClearLogs();
    EXPECT_TRUE(PM->ReloadProject());
    // The page shown is written back, the backup asks for what the window shows, then the reopening.
    EXPECT_EQ(Events.Flow(), (QStringList{QStringLiteral("PageChange:1"), QStringLiteral("BeforeBackup"),
                                          QStringLiteral("Clear"), QStringLiteral("Reload")}));
    EXPECT_EQ(Displays.Last->GetParent(), &Parent);
    EXPECT_EQ(BackupFiles().size(), 1);
    EXPECT_EQ(Shell.History, QStringList{File});

    // An unsaved page, then the file is damaged behind our back: the reload puts the
    // backup (made from the open project) in place and opens it.
    PM->Document()->AddPage(PM->Document()->MainModule(), QStringLiteral("Unsaved"));
    WriteFile(File, "damaged");
    ClearLogs();
    EXPECT_TRUE(PM->ReloadProject());
    ASSERT_NE(PM->Document(), nullptr);
    EXPECT_EQ(PM->Document()->GetAllPageCount(), 2);
    EXPECT_TRUE(ValidateProjectFileFormat(File));
    EXPECT_TRUE(EntryOf(ReadFile(File), QString::fromLatin1(BackupPropertyEntry)).isEmpty());
    EXPECT_EQ(Events.Flow().last(), QStringLiteral("Reload"));
    EXPECT_TRUE(GAlert->Alerts().isEmpty());
}

TEST_F(ProjectManagerTest, ReloadWithoutABackupLeavesTheProject)
{
    CreateAndSave(QStringLiteral("NoBackup"));
    QDir(GetBackupDir()).removeRecursively();
    WriteFile(GetBackupDir(), "not a folder");
    TZorvDocument *Before = PM->Document();
    ClearLogs();
    PM->ReloadProject();
    EXPECT_EQ(GAlert->Alerts(), QStringList{QStringLiteral("Alert:") + MessageTable[msgProjectReloadErrorByFailedBackup]});
    EXPECT_EQ(PM->Document(), Before);
    QFile::remove(GetBackupDir());
}

// ---- team data -----------------------------------------------------------------------

TEST_F(ProjectManagerTest, MergingTeamDataFailsLoudly)
{
    CreateAndSave(QStringLiteral("Team"));
    const QString File = PM->FileName();
    const QByteArray Old = ReadFile(File);

    QBuffer NotAZip;
    NotAZip.setData("garbage");
    NotAZip.open(QIODevice::ReadOnly);
    EXPECT_THROW(PM->UpdatePagesData(File, &NotAZip, false, {}), std::exception);
    QBuffer BadIndex;
    BadIndex.setData("<unclosed");
    BadIndex.open(QIODevice::ReadOnly);
    EXPECT_THROW(PM->UpdatePagesData(File, &BadIndex, true, {}), EHalvikError);
    EXPECT_EQ(ReadFile(File), Old);

    // A readable index that would leave a file that is no team project is refused too: the
    // sync merges only into team files (the team sync tests merge into real ones).
    const QByteArray NewIndex = EntryOf(Old, QStringLiteral("Main.zvk")).replace("Team", "Renamed");
    QBuffer Index;
    Index.setData(NewIndex);
    Index.open(QIODevice::ReadOnly);
    EXPECT_THROW(PM->UpdatePagesData(File, &Index, true, {}), EHalvikError);
    EXPECT_EQ(ReadFile(File), Old);
    EXPECT_FALSE(PM->RemovePagesData({QStringLiteral("x")}));
}

// ---- a save killed half-way ------------------------------------------------------------

namespace {
const char *const KillDirVar = "ZV_PROJMAN_KILL_DIR";
const char *const KillSaveVar = "ZV_PROJMAN_KILL_SAVE";
const char *const KillPointVar = "ZV_PROJMAN_KILL_POINT";
/** When set, every save of the child is a Save As onto this file. */
const char *const KillSaveAsVar = "ZV_PROJMAN_KILL_SAVE_AS";
constexpr int KillPages = 120;

QImage NoiseImage(int ASeed)
{
    QImage Image(160, 160, QImage::Format_ARGB32);
    QRandomGenerator Random(quint32(ASeed) + 1);
    for (int Y = 0; Y < Image.height(); ++Y) {
        auto *Line = reinterpret_cast<quint32 *>(Image.scanLine(Y));
        for (int X = 0; X < Image.width(); ++X)
            Line[X] = Random.generate() | 0xFF000000u;
    }
    return Image;
}

/** Says where the child stands and waits there to be killed. */
[[noreturn]] void HaltAt(const char *APoint)
{
    printf("halted %s\n", APoint);
    fflush(stdout);
    for (;;)
        QThread::sleep(60);
}

/** Halts at the chosen save when it begins. */
class SaveMarker : public Listener
{
public:
    int Round = 0;
    int HaltSave = 0;
    QByteArray Point;
    void DoProjectSaveEvent(TProjectSaveEvent E, TProjectSaveStorageType) override
    {
        if (E == evtBeforeSave && ++Round == HaltSave && Point == "begin")
            HaltAt("begin");
    }
};

/** Every file of a folder, hidden ones too: a left-over temporary file shows here. */
QStringList FilesIn(const QString &ADir)
{
    return QDir(ADir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

/** Starts the child part in ADir, waits until it halts at APoint of its save number
 *  ASave, and kills it there. With ASaveAsTarget the child saves with Save As onto it. */
void KillChildAt(const QString &ADir, const char *APoint, int ASave, const QString &ASaveAsTarget = {})
{
    QProcess Child;
    QProcessEnvironment Env = zvtest::ChildTestEnvironment();
    Env.insert(QString::fromLatin1(KillDirVar), ADir);
    Env.insert(QString::fromLatin1(KillSaveVar), QString::number(ASave));
    Env.insert(QString::fromLatin1(KillPointVar), QString::fromLatin1(APoint));
    Env.remove(QString::fromLatin1(KillSaveAsVar));
    if (!ASaveAsTarget.isEmpty())
        Env.insert(QString::fromLatin1(KillSaveAsVar), ASaveAsTarget);
    Child.setProcessEnvironment(Env);
    Child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=ProjectManagerChild.*")});
    ASSERT_TRUE(Child.waitForStarted(10000));
    const QByteArray Wanted = QByteArray("halted ") + APoint + '\n';
    QByteArray Out;
    while (!Out.contains(Wanted) && Child.state() == QProcess::Running)
        if (Child.waitForReadyRead(60000))
            Out += Child.readAllStandardOutput();
    ASSERT_TRUE(Out.contains(Wanted)) << Out.toStdString() << Child.readAllStandardError().toStdString();
    ::kill(pid_t(Child.processId()), SIGKILL);
    ASSERT_TRUE(Child.waitForFinished(10000));
    EXPECT_EQ(Child.exitStatus(), QProcess::CrashExit);
}

/** Pages of the project in the file; -1 when it does not open. */
int PageCountOf(const QString &AFile)
{
    // A reader: the file may be open for editing in the test's own manager.
    TProjectManager Probe;
    Probe.SetIsReadOnly(true);
    if (!Probe.OpenProject(nullptr, nullptr, AFile, false) || !Probe.Document())
        return -1;
    return Probe.Document()->GetAllPageCount();
}
} // namespace

// Runs only as the child process started by the kill tests below: saves again and
// again (each save adds one page), in place or by Save As, and halts at the chosen
// point of the chosen save.
TEST(ProjectManagerChild, SavesUntilKilled)
{
    const QString Dir = qEnvironmentVariable(KillDirVar);
    if (Dir.isEmpty())
        GTEST_SKIP() << "child part of a kill test";
    TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
    TProjectManager PM;
    SaveMarker Marker;
    Marker.HaltSave = qEnvironmentVariableIntValue(KillSaveVar);
    Marker.Point = qgetenv(KillPointVar);
    PM.Events().RegisterEvents(&Marker);
    FakeShell Shell;
    Shell.Answer = qEnvironmentVariable(KillSaveAsVar);
    PM.SetShell(&Shell);
    PM.OnWriteProgress = [&](qint64 Written, qint64 Total) {
        if (Marker.Round != Marker.HaltSave)
            return;
        if ((Marker.Point == "first" && Written <= 1024 * 1024)
            || (Marker.Point == "half" && Written >= Total / 2 && Written < Total)
            || (Marker.Point == "full" && Written == Total))
            HaltAt(Marker.Point.constData());
    };
    ASSERT_TRUE(PM.OpenProject(nullptr, nullptr, Dir + QStringLiteral("/big.zv"), false));
    for (int I = 0;; ++I) {
        const QList<TZorvPage *> Pages = PM.Document()->GetAllPages();
        TZorvPage *Page = Pages[I % Pages.size()];
        Page->SetThumb(NoiseImage(1000 + I));
        Page->SetIsModified(true);
        PM.Document()->AddPage(PM.Document()->MainModule(), QStringLiteral("Added %1").arg(I));
        if (Shell.Answer.isEmpty()) {
            ASSERT_TRUE(PM.Save());
        } else {
            ASSERT_TRUE(PM.SaveAs());
        }
    }
}

namespace {
class ProjectManagerKillTest : public ProjectManagerTest
{
protected:
    /** A project of some megabytes in "big.zv": every page carries an incompressible
     *  thumbnail, so a write takes several pieces. */
    QString MakeBigProject()
    {
        EXPECT_TRUE(PM->CreateNew(&Parent, nullptr, TZorvProjectParams()));
        for (int I = 1; I < KillPages; ++I)
            PM->Document()->AddPage(PM->Document()->MainModule(), QStringLiteral("Page %1").arg(I));
        int Seed = 0;
        for (TZorvPage *Page : PM->Document()->GetAllPages())
            Page->SetThumb(NoiseImage(Seed++));
        Shell.Answer = Path(QStringLiteral("big.zv"));
        EXPECT_TRUE(PM->Save());
        PM.reset();
        const QString File = Path(QStringLiteral("big.zv"));
        EXPECT_GT(QFileInfo(File).size(), 4 * 1024 * 1024);
        return File;
    }
};
} // namespace

TEST_F(ProjectManagerKillTest, AKilledSaveLeavesTheOldFileIntact)
{
    const QString File = MakeBigProject();
    ASSERT_FALSE(HasFailure());

    // The kill lands before anything is written, after the first piece, half-way,
    // and when the whole new file waits for its rename; after one to three saves.
    const char *const Points[] = {"begin", "first", "half", "full"};
    int Round = 0;
    for (const char *Point : Points) {
        const int KillDuring = 1 + Round++ % 3;
        SCOPED_TRACE(std::string(Point) + " in save " + std::to_string(KillDuring));
        const QByteArray Before = ReadFile(File);
        const int PagesBefore = PageCountOf(File);
        ASSERT_NO_FATAL_FAILURE(KillChildAt(Dir.path(), Point, KillDuring));

        // The file is the last complete save, openable, with the pages of the saves before.
        const QByteArray After = ReadFile(File);
        if (KillDuring == 1) {
            EXPECT_EQ(After, Before);
        }
        EXPECT_TRUE(ValidateProjectFileFormat(File));
        EXPECT_EQ(PageCountOf(File), PagesBefore + KillDuring - 1);
        // Nothing but the project file is left in the folder.
        EXPECT_EQ(FilesIn(Dir.path()), QStringList{QStringLiteral("big.zv")});
    }
}

TEST_F(ProjectManagerKillTest, AKilledSaveAsLeavesTheTargetWholeAndTheSourceUntouched)
{
    const QString Source = MakeBigProject();
    ASSERT_FALSE(HasFailure());
    const QByteArray SourceBytes = ReadFile(Source);
    const int SourcePages = PageCountOf(Source);
    const QString Target = Path(QStringLiteral("older.zv"));
    const QByteArray OlderProject = ZipFixture(QStringLiteral("basic"));
    WriteFile(Target, OlderProject);
    ASSERT_EQ(PageCountOf(Target), 2);

    // Killed in the first Save As the target must still be the older project; killed in
    // the second one it is the complete result of the first, never a mix.
    struct Case { const char *Point; int KillDuring; };
    const Case Cases[] = {{"begin", 1}, {"first", 1}, {"half", 1}, {"full", 1}, {"half", 2}, {"full", 2}};
    for (const Case &C : Cases) {
        SCOPED_TRACE(std::string(C.Point) + " in save as " + std::to_string(C.KillDuring));
        WriteFile(Target, OlderProject);
        ASSERT_NO_FATAL_FAILURE(KillChildAt(Dir.path(), C.Point, C.KillDuring, Target));

        if (C.KillDuring == 1) {
            EXPECT_EQ(ReadFile(Target), OlderProject);
        } else {
            EXPECT_TRUE(ValidateProjectFileFormat(Target));
            EXPECT_EQ(PageCountOf(Target), SourcePages + 1);
        }
        EXPECT_EQ(ReadFile(Source), SourceBytes);
        EXPECT_EQ(FilesIn(Dir.path()), (QStringList{QStringLiteral("big.zv"), QStringLiteral("older.zv")}));
    }
}

// ---- a Save As whose write fails -----------------------------------------------------

TEST_F(ProjectManagerTest, AFailedSaveAsKeepsBothFilesAndSaysSo)
{
    CreateAndSave(QStringLiteral("Source"));
    const QString Source = PM->FileName();
    PM->Document()->AddPage(PM->Document()->MainModule(), QStringLiteral("Unsaved"));
    const QByteArray SourceBytes = ReadFile(Source);
    const QByteArray Copy = PM->MemoryCopy();
    const QString Target = Path(QStringLiteral("Older.zv"));
    const QByteArray OlderProject = ZipFixture(QStringLiteral("basic"));
    WriteFile(Target, OlderProject);
    Shell.Answer = Target;

    struct Case
    {
        const char *Name;
        bool RaiseAtTheEnd; // else the system refuses the bytes
        QStringList Alerts, Boxes;
    };
    const Case Cases[] = {
        // The whole file is written and waits for its rename when the write gives up.
        {"the write raises at the end", true, {},
         {MessageTable[msgProjectSaveError] + QStringLiteral("\r\n") + MessageTable[msgScanViewHelp]
          + QStringLiteral(": ") + TURLHelper::SaveErrorHelpUrl}},
        // As on a full disk, after part of the file went out.
        {"the file may not grow", false, {QStringLiteral("Alert:") + MessageTable[msgProjectSaveErrorByNotEnoughDiskSpace]}, {}},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Name);
        ClearLogs();
        if (C.RaiseAtTheEnd)
            PM->OnWriteProgress = [](qint64 W, qint64 T) {
                if (W == T)
                    throw std::runtime_error("no more room");
            };
        bool Saved = false;
        {
            std::optional<zvtest::FileSizeCap> Cap;
            if (!C.RaiseAtTheEnd)
                Cap.emplace(512);
            Saved = PM->SaveAs();
        }
        PM->OnWriteProgress = {};
        EXPECT_FALSE(Saved);
        EXPECT_EQ(GAlert->Alerts(), C.Alerts);
        EXPECT_EQ(Boxes.Texts, C.Boxes);
        EXPECT_EQ(ReadFile(Target), OlderProject);
        EXPECT_EQ(ReadFile(Source), SourceBytes);
        EXPECT_EQ(FilesIn(Dir.path()), (QStringList{QStringLiteral("Older.zv"), QStringLiteral("Source.zv")}));
        // The project stays where it was, with its names and its unsaved change.
        EXPECT_EQ(PM->FileName(), Source);
        EXPECT_EQ(PM->MemoryCopy(), Copy);
        EXPECT_EQ(PM->Document()->MainModule()->Title(), QStringLiteral("Source"));
        EXPECT_TRUE(PM->Document()->IsModified());
        EXPECT_EQ(PM->WorkerStatus(), TWorkerStatus::psNormal);
        EXPECT_TRUE(PM->IsBackupActive());
    }

    // Once the write goes through, the same Save As replaces the older project.
    ClearLogs();
    EXPECT_TRUE(PM->SaveAs());
    EXPECT_EQ(PM->FileName(), Target);
    EXPECT_EQ(PageCountOf(Target), 2);
    EXPECT_EQ(ReadFile(Target), PM->MemoryCopy());
    EXPECT_EQ(ReadFile(Source), SourceBytes);
    EXPECT_TRUE(GAlert->Alerts().isEmpty());
}

// ---- pages below pages -------------------------------------------------------------

namespace {

/** Moves the page's first component to AX, as an edit in the page editor does. */
void MoveFirstComponent(TZorvAbstractPage *APage, int AX)
{
    pugi::xml_node Control = APage->AbstractPageDocument()->GetControlsData().child("control");
    ASSERT_TRUE(Control) << APage->Title().toStdString();
    Control.attribute("x").set_value(AX);
    APage->SetIsModified(true);
}

/** The x of the first component of the page or master AId as another open of AFile reads it. */
int StoredX(const QString &AFile, const QString &AId)
{
    TProjectManager Other;
    Other.SetIsReadOnly(true); // a reader of a file the test's manager has open
    if (!Other.OpenProject(nullptr, nullptr, AFile, false))
        return -1;
    TZorvAbstractPage *Page = Other.Document()->FindPageByID(AId);
    if (!Page)
        Page = Other.Document()->FindMasterByID(AId);
    if (!Page)
        return -2;
    return Page->AbstractPageDocument()->GetControlsData().child("control").attribute("x").as_int(-3);
}

} // namespace

// Every page is saved when edited, wherever it sits: with sub-pages, under a page
// with sub-pages, in a folder in a folder, and the master.
TEST_F(ProjectManagerTest, EditedPagesAreSavedAtEveryDepth)
{
    const QString File = Path(QStringLiteral("Nested.zv"));
    WriteFile(File, ZipFixture(QStringLiteral("nested")));
    const auto Id = [](int N) { return QStringLiteral("B2000000-0000-4000-8000-%1").arg(N, 12, 10, QLatin1Char('0')); };
    struct TCase
    {
        const char *What;
        int Page;
    };
    const TCase Cases[] = {
        {"page with sub-pages in a folder", 1},
        {"page with a sub-page below a page", 2},
        {"leaf at depth three", 3},
        {"leaf beside a page with sub-pages", 4},
        {"page with a sub-page in a folder in a folder", 5},
        {"leaf in a folder in a folder", 6},
        {"top-level leaf", 7},
        {"master", 90},
    };
    const auto Edit = [&](int APage, int AX) {
        TZorvAbstractPage *Page = PM->Document()->FindPageByID(Id(APage));
        if (!Page)
            Page = PM->Document()->FindMasterByID(Id(APage));
        ASSERT_NE(Page, nullptr);
        MoveFirstComponent(Page, AX);
    };
    ASSERT_TRUE(PM->OpenProject(&Parent, &MasterParent, File, false));
    ASSERT_FALSE(PM->Document()->IsModified());

    // One page at a time, each saved in place.
    int X = 500;
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.What);
        Edit(C.Page, ++X);
        ASSERT_TRUE(PM->Document()->IsModified());
        ASSERT_TRUE(PM->Save());
        EXPECT_FALSE(PM->Document()->IsModified());
        EXPECT_EQ(StoredX(File, Id(C.Page)), X);
    }

    // All at once, then again after a parent and its sub-page were both saved.
    for (int Round = 0; Round < 2; ++Round) {
        for (const TCase &C : Cases)
            Edit(C.Page, 700 + 10 * Round + C.Page % 10);
        ASSERT_TRUE(PM->Save());
        for (const TCase &C : Cases)
            EXPECT_EQ(StoredX(File, Id(C.Page)), 700 + 10 * Round + C.Page % 10) << C.What << " round " << Round;
    }

    // Save As writes them, and so does the Save in place that follows it.
    Edit(1, 801);
    Edit(2, 802);
    const QString Copy = Path(QStringLiteral("Copy.zv"));
    Shell.Answer = Copy;
    ASSERT_TRUE(PM->SaveAs());
    ASSERT_EQ(PM->FileName(), Copy);
    EXPECT_EQ(StoredX(Copy, Id(1)), 801);
    EXPECT_EQ(StoredX(Copy, Id(2)), 802);
    for (const TCase &C : Cases) {
        SCOPED_TRACE(C.What);
        Edit(C.Page, 900 + C.Page % 10);
        ASSERT_TRUE(PM->Save());
        EXPECT_EQ(StoredX(Copy, Id(C.Page)), 900 + C.Page % 10);
    }
}

// ---- what the window shows, and files written over -------------------------------------

TEST_F(ProjectManagerTest, EveryBackupTakesWhatTheWindowShowsBeforeItDecides)
{
    CreateAndSave(QStringLiteral("Shown"));
    TBackupManager *B = PM->BackupManager();
    B->TimerTick(); // the first one after opening
    B->WaitForBackup();
    QCoreApplication::processEvents();
    ASSERT_EQ(BackupFiles().size(), 1);
    ASSERT_FALSE(PM->CanSave());

    // The window holds a page the project does not have yet: it gives it over when asked,
    // and that change is what makes the timed backup due.
    int Asked = 0;
    Events.BeforeBackup = [&] {
        if (Asked++ == 0)
            PM->Document()->AddPage(PM->Document()->MainModule(), QStringLiteral("On the canvas"));
    };
    std::optional<QString> Made;
    B->SetBackupDoneCallback([&](TBackupEntry *E) { Made = E ? E->BackupFilename() : QString(); });
    B->TimerTick();
    B->WaitForBackup();
    QCoreApplication::processEvents();
    ASSERT_TRUE(Made.has_value());
    ASSERT_FALSE(Made->isEmpty());
    EXPECT_TRUE(EntryOf(ReadFile(*Made), QStringLiteral("Main.zvk")).contains("On the canvas"));
    // A backup is no save: the page stays to be saved.
    EXPECT_TRUE(PM->CanSave());

    // Nothing more on the canvas: no new backup. A busy project is not asked at all.
    Made.reset();
    B->TimerTick();
    B->WaitForBackup();
    QCoreApplication::processEvents();
    EXPECT_FALSE(Made.has_value());
    PM->SetPagesWorking(true);
    const int Before = Asked;
    B->TimerTick();
    EXPECT_EQ(Asked, Before);
    PM->SetPagesWorking(false);

    // Forced backups ask too.
    ASSERT_NE(B->ForceBackup(bmSynchronize), nullptr);
    EXPECT_EQ(Asked, Before + 1);
    B->SetBackupDoneCallback({});
}

TEST_F(ProjectManagerTest, SaveAsOverAnotherProjectKeepsItAmongItsOwnBackups)
{
    CreateAndSave(QStringLiteral("Mine"));
    const QString Other = Path(QStringLiteral("Other.zv"));
    const QByteArray OtherBytes = ZipFixture(QStringLiteral("basic"));
    WriteFile(Other, OtherBytes);
    Shell.Answer = Other;
    ASSERT_TRUE(PM->SaveAs());
    EXPECT_EQ(PM->FileName(), Other);
    const QStringList Kept = BackupFiles();
    ASSERT_EQ(Kept.size(), 1) << Kept.join(' ').toStdString();
    // Under the replaced project's own ID and title, where its own backups are listed.
    EXPECT_TRUE(Kept[0].startsWith(QStringLiteral("{A1000000-0000-4000-8000-0000000000AA}-Shop App-")));
    const QString Backup = QDir(GetBackupDir()).filePath(Kept[0]);
    EXPECT_EQ(EntryOf(ReadFile(Backup), QStringLiteral("Main.zvk")), EntryOf(OtherBytes, QStringLiteral("Main.zvk")));
    TBackupManager All;
    const std::unique_ptr<TBackupEntry> Entry = All.ReadBackupFile(Backup);
    EXPECT_EQ(Entry->ProjectPath(), Other);

    // A file that holds no project has nothing to keep.
    const QString Text = Path(QStringLiteral("Text.zv"));
    WriteFile(Text, "not a project");
    Shell.Answer = Text;
    ASSERT_TRUE(PM->SaveAs());
    EXPECT_EQ(BackupFiles().size(), 1);
}

TEST_F(ProjectManagerTest, NoSaveAsOrRestoreWritesOverAProjectOpenForEditing)
{
    CreateAndSave(QStringLiteral("Mine"));
    const QString Held = Path(QStringLiteral("Held.zv"));
    WriteFile(Held, ZipFixture(QStringLiteral("basic")));
    auto Other = std::make_unique<TProjectManager>();
    ASSERT_TRUE(Other->OpenProject(nullptr, nullptr, Held, false));
    ASSERT_TRUE(TProjectManager::IsProjectFileOpen(Held));
    const QByteArray HeldBytes = ReadFile(Held);
    ClearLogs();

    Shell.Answer = Held;
    EXPECT_FALSE(PM->SaveAs());
    EXPECT_EQ(GAlert->Alerts(),
              QStringList{QStringLiteral("Alert:") + FormatMsg(msgProjectIsOpenedError, {QStringLiteral("Held")})});
    EXPECT_EQ(ReadFile(Held), HeldBytes);
    EXPECT_EQ(PM->FileName(), Path(QStringLiteral("Mine.zv")));

    // A backup restored without a project of its own: never over the file another holds.
    TBackupEntry *Made = PM->BackupManager()->ForceBackup(bmNormal);
    ASSERT_NE(Made, nullptr);
    TBackupManager All;
    const std::unique_ptr<TBackupEntry> Entry = All.ReadBackupFile(Made->BackupFilename());
    struct TAnswer : IBackupRestoreTarget {
        QString Path;
        QString PickRestorePath(const TBackupEntry &, const QString &) override { return Path; }
    } Answer;
    Answer.Path = Held;
    All.SetRestoreTarget(&Answer);
    QStringList Opened;
    EXPECT_FALSE(All.RestoreProjectByGlobal(Entry.get(), [&](const QString &P) { Opened << P; }));
    EXPECT_EQ(Boxes.Texts, QStringList{FormatMsg(msgProjectFileOpenNotReplaced, {QStringLiteral("Held.zv")})});
    EXPECT_EQ(ReadFile(Held), HeldBytes);
    EXPECT_TRUE(Opened.isEmpty());

    // Once it is closed, the restore goes there and keeps the file it replaced.
    Other.reset();
    ASSERT_FALSE(TProjectManager::IsProjectFileOpen(Held));
    const QStringList Before = BackupFiles();
    EXPECT_TRUE(All.RestoreProjectByGlobal(Entry.get(), [&](const QString &P) { Opened << P; }));
    EXPECT_EQ(Opened, QStringList{Held});
    QStringList Kept = BackupFiles();
    for (const QString &F : Before)
        Kept.removeAll(F);
    ASSERT_EQ(Kept.size(), 1);
    EXPECT_TRUE(Kept[0].startsWith(QStringLiteral("{A1000000-0000-4000-8000-0000000000AA}-")));
    EXPECT_EQ(EntryOf(ReadFile(QDir(GetBackupDir()).filePath(Kept[0])), QStringLiteral("Main.zvk")),
              EntryOf(HeldBytes, QStringLiteral("Main.zvk")));
    All.SetRestoreTarget(nullptr);
}

/** The page titles of a project container. */
QStringList PageTitlesOf(const QByteArray &AContainer)
{
    QByteArray Bytes = AContainer;
    QBuffer B(&Bytes);
    B.open(QIODevice::ReadOnly);
    TZorvDocument Doc;
    Doc.SetDocumentType(dtBackup);
    Doc.SuspendNotification();
    Doc.Open(&B, omRead, QStringLiteral("read"));
    QStringList Titles;
    for (TZorvPage *P : Doc.GetAllPages())
        Titles << P->Title();
    return Titles;
}

/** The page titles of every backup in the folder, one list per backup. */
QList<QStringList> BackedUpPages()
{
    QList<QStringList> All;
    for (const QString &F : BackupFiles())
        All << PageTitlesOf(TBackupManager::ProjectContainerOf(ReadFile(QDir(GetBackupDir()).filePath(F))));
    return All;
}

/** Another program (or another instance) adds a page to the project file and writes it
 *  back through a save's rename; the bytes it wrote. */
QByteArray AddPageOutside(const QString &APath, const QString &ATitle)
{
    QByteArray Bytes = ReadFile(APath);
    QBuffer In(&Bytes);
    In.open(QIODevice::ReadWrite);
    TZorvDocument Doc;
    Doc.SuspendNotification();
    Doc.Open(&In, omReadWrite, QFileInfo(APath).completeBaseName());
    Doc.AddPage(Doc.MainModule(), ATitle);
    QBuffer Out;
    Out.open(QIODevice::ReadWrite);
    Doc.Write(&Out, true, true);
    WriteProjectFileSafely(APath, Out.data());
    return Out.data();
}

TEST_F(ProjectManagerTest, ASaveOverAFileAnotherProgramWroteAsksAndNoAnswerLosesEitherPage)
{
    struct TCase {
        const char *Name;
        int Choice; // keep theirs, save mine, save as, cancel; -1 the box closed
        bool Saved;
    };
    for (const TCase &C : {TCase{"KeepTheirs", 0, false}, TCase{"SaveMine", 1, true}, TCase{"SaveAs", 2, true},
                           TCase{"Cancel", 3, false}, TCase{"Closed", -1, false}}) {
        SCOPED_TRACE(C.Name);
        QDir(GetBackupDir()).removeRecursively();
        CreateAndSave(QString::fromLatin1(C.Name));
        const QString File = PM->FileName();
        EXPECT_FALSE(PM->IsFileChangedOutside());
        PM->Document()->AddPage(PM->Document()->MainModule(), QStringLiteral("Mine"));
        const QByteArray Theirs = AddPageOutside(File, QStringLiteral("Theirs"));
        EXPECT_TRUE(PM->IsFileChangedOutside());
        ClearLogs();
        Boxes.Choices = {C.Choice};
        Shell.Answer = Path(QString::fromLatin1(C.Name) + QStringLiteral("Copy"));
        EXPECT_EQ(PM->Save(), C.Saved);
        ASSERT_EQ(Boxes.ChoiceButtons.size(), 1);
        EXPECT_EQ(Boxes.ChoiceButtons.first(),
                  (QStringList{MessageTable[msgProjectFileKeepTheirs], MessageTable[msgProjectFileSaveMine],
                               MessageTable[msgProjectFileSaveMineAs], MessageTable[msgCancel]}));
        EXPECT_EQ(Boxes.Texts.value(0), FormatMsg(msgProjectFileChangedOutside, {QFileInfo(File).fileName()}));
        Boxes.ChoiceButtons.clear();

        const QList<QStringList> Backups = BackedUpPages();
        const auto InABackup = [&](const QString &APage) {
            return std::any_of(Backups.begin(), Backups.end(), [&](const QStringList &L) { return L.contains(APage); });
        };
        switch (C.Choice) {
        case 0: // the file's version is open now; the window's page went into a backup first
            EXPECT_EQ(ReadFile(File), Theirs);
            EXPECT_TRUE(PageTitlesOf(PM->MemoryCopy()).contains(QStringLiteral("Theirs")));
            EXPECT_FALSE(PM->CanSave());
            EXPECT_TRUE(InABackup(QStringLiteral("Mine")));
            break;
        case 1: // the window's project in the file; the other version in a backup
            EXPECT_TRUE(PageTitlesOf(ReadFile(File)).contains(QStringLiteral("Mine")));
            EXPECT_TRUE(InABackup(QStringLiteral("Theirs")));
            EXPECT_FALSE(PM->IsFileChangedOutside());
            break;
        case 2: // the window's project in a file of its own; theirs as they left it
            EXPECT_EQ(PM->FileName(), Shell.Answer + QStringLiteral(".zv"));
            EXPECT_TRUE(PageTitlesOf(ReadFile(PM->FileName())).contains(QStringLiteral("Mine")));
            EXPECT_EQ(ReadFile(File), Theirs);
            break;
        default: // nothing written, nothing dropped: the window still holds its page unsaved
            EXPECT_EQ(ReadFile(File), Theirs);
            EXPECT_TRUE(PM->CanSave());
            EXPECT_TRUE(PM->IsFileChangedOutside());
            break;
        }
        // Its own saves ask nothing more.
        if (C.Saved) {
            PM->Document()->AddPage(PM->Document()->MainModule(), QStringLiteral("Third"));
            ClearLogs();
            ASSERT_TRUE(PM->Save());
            EXPECT_TRUE(Boxes.Texts.isEmpty());
        }
        Boxes.Answers = {arNo};
        PM->CloseProject();
        PM->CreateNew(&Parent, &MasterParent, TZorvProjectParams());
    }
}

TEST_F(ProjectManagerTest, AnUnchangedWindowOverAFileAnotherProgramWroteAsksAtTheClose)
{
    CreateAndSave(QStringLiteral("Mine"));
    const QString File = PM->FileName();
    // Another program writes its own version over the file: the window's is in no file now.
    const QByteArray Theirs = ZipFixture(QStringLiteral("basic"));
    WriteFile(File, Theirs);
    EXPECT_TRUE(PM->IsFileChangedOutside());
    EXPECT_FALSE(PM->CanSave());

    ClearLogs();
    Boxes.Choices = {3};
    EXPECT_EQ(PM->CloseProject(), TProjectCloseStatus());
    EXPECT_EQ(Boxes.Texts, QStringList{FormatMsg(msgProjectFileChangedOutsideClose, {QStringLiteral("Mine.zv")})});
    EXPECT_EQ(ReadFile(File), Theirs);

    // Keep theirs: the project closes, the file as it is, the window's version backed up.
    Boxes.Choices = {0};
    EXPECT_EQ(PM->CloseProject(), TProjectCloseStatus(pcsCloseOK) | pcsCloseSave);
    EXPECT_EQ(ReadFile(File), Theirs);
    const QList<QStringList> Backups = BackedUpPages();
    ASSERT_EQ(Backups.size(), 1);
    EXPECT_EQ(Backups.first(), QStringList{MessageTable[msgHome]});

    // Save mine: the window's project in the file, theirs among the backups.
    QDir(GetBackupDir()).removeRecursively();
    CreateAndSave(QStringLiteral("Mine2"));
    WriteFile(PM->FileName(), Theirs);
    Boxes.Choices = {1};
    EXPECT_EQ(PM->CloseProject(), TProjectCloseStatus(pcsCloseOK) | pcsCloseSave);
    EXPECT_EQ(PageTitlesOf(ReadFile(Path(QStringLiteral("Mine2.zv")))), QStringList{MessageTable[msgHome]});
    const QStringList Kept = BackupFiles();
    ASSERT_EQ(Kept.size(), 1);
    EXPECT_EQ(EntryOf(ReadFile(QDir(GetBackupDir()).filePath(Kept[0])), QStringLiteral("Main.zvk")),
              EntryOf(Theirs, QStringLiteral("Main.zvk")));
}

TEST_F(ProjectManagerTest, AProjectOpenByOnePathIsOpenByEveryOther)
{
    CreateAndSave(QStringLiteral("Plan"));
    const QString File = PM->FileName();
    // The same file by a hard link, and its folder through a symbolic link.
    const QString Link = Path(QStringLiteral("Link.zv"));
    ASSERT_EQ(::link(QFile::encodeName(File).constData(), QFile::encodeName(Link).constData()), 0);
    QTemporaryDir Elsewhere;
    const QString Via = Elsewhere.filePath(QStringLiteral("Via"));
    ASSERT_TRUE(QFile::link(Dir.path(), Via));
    const QByteArray Before = ReadFile(File);

    for (const QString &Other : {Link, Via + QStringLiteral("/Plan.zv"), Via + QStringLiteral("/Link.zv")}) {
        SCOPED_TRACE(Other.toStdString());
        EXPECT_TRUE(TProjectManager::IsProjectFileOpen(Other));
        // Another window opening it is refused, and so is its Save As onto it.
        TProjectManager Second;
        GAlert->Calls.clear();
        EXPECT_FALSE(Second.OpenProject(&Parent, &MasterParent, Other, false));
        EXPECT_EQ(GAlert->Alerts(),
                  QStringList{QStringLiteral("Alert:") + FormatMsg(msgProjectIsOpenedError, {QFileInfo(Other).completeBaseName()})});
        EXPECT_EQ(Second.Document(), nullptr);
        FakeShell SecondShell;
        Second.SetShell(&SecondShell);
        ASSERT_TRUE(Second.CreateNew(&Parent, &MasterParent, TZorvProjectParams()));
        SecondShell.Answer = Other;
        GAlert->Calls.clear();
        EXPECT_FALSE(Second.SaveAs());
        EXPECT_EQ(GAlert->Alerts().size(), 1);
        EXPECT_EQ(ReadFile(File), Before);
    }
    // The window's own Save As onto another name of its file is a save of that file.
    PM->Document()->AddPage(PM->Document()->MainModule(), QStringLiteral("Mine"));
    Shell.Answer = Link;
    ClearLogs();
    ASSERT_TRUE(PM->SaveAs());
    EXPECT_TRUE(Boxes.Texts.isEmpty());
    EXPECT_TRUE(BackupFiles().isEmpty()) << "nothing of another project was replaced";
    EXPECT_TRUE(PageTitlesOf(ReadFile(Link)).contains(QStringLiteral("Mine")));

    PM.reset();
    EXPECT_FALSE(TProjectManager::IsProjectFileOpen(Link));
    EXPECT_FALSE(TProjectManager::IsProjectFileOpen(File));
}
