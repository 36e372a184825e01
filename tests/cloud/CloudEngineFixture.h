/*
 * Runs the real TSyncManager against a live local service, with everything around it faked or
 * temporary. CloudSyncEngine signs a seeded account in, hands its token to the client code and
 * ties a fresh engine to a TFakeEditor; tests then write a project with Project, put versions into
 * the cloud with Upload and let the engine work until WaitIdle. What the engine does comes back
 * through the editor's counters, States and Reloads. TDialogSteps and TDialogScript poll for the
 * engine's dialog from a timer, so they act on it even while the call that opened it has not
 * returned.
 */
#pragma once

// The sync engine against the local service: a signed-in account, a fake editor, the
// project file in a temporary folder, and the engine's dialog driven as it shows.

#include "CloudSyncSupport.h"
#include "ZvLocalService.h"

#include <cloud/personal/FormSyncAlarmInfo.h>
#include <cloud/personal/FormSyncPrompts.h>
#include <cloud/personal/UCloudManager.h>
#include <foundation/UMessageTable.h>
#include <foundation/UURLHelper.h>
#include <foundation/UZorvaneOptions.h>

#include <ScopedLanguage.h>

#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace cloudtest {

class TFakeEditor : public ICloudPageEditor
{
public:
    void EndEditAllGroup() override { ++GroupEnds; }
    void SavePageComsData() override { ++PageStores; }
    bool IsDemoProject() const override { return false; }
    TZorvPlatform Platform() const override { return MtWeb; }
    bool HasProject() const override { return true; }
    QString ProjectName() const override { return Name; }
    bool IsModified() const override { return Modified && Modified(); }
    bool IsNeverSaved() const override { return false; }
    bool Save() override { return true; }
    // The call is counted even when BackupWorks is false, so a test can tell a backup that failed
    // from one that was not tried.
    bool ForceBackup() override
    {
        ++Backups;
        return BackupWorks;
    }
    QString SaveAsOtherName() override { return SaveAsOther ? SaveAsOther() : QString(); }
    QString Name;
    /** What the save dialog of a rename gives: the new file, or empty (cancelled). */
    std::function<QString()> SaveAsOther;
    /** Whether the window holds changes not in the file, asked each time; none when empty. */
    std::function<bool()> Modified;
    int GroupEnds = 0, PageStores = 0, Backups = 0;
    bool BackupWorks = true;
};

/** Runs the actions on the engine's sync dialogs as they show, one per dialog in order. */
class TDialogSteps : public QObject
{
public:
    // The engine is held by reference and must outlive this object.
    TDialogSteps(TSyncManager &AEngine, QList<std::function<void(TFrmSyncAlarmInfo &)>> ASteps)
        : FEngine(AEngine), FSteps(std::move(ASteps))
    {
        FTimer.setInterval(20);
        // The timer is also the connection's context, so the lambda goes with this object and
        // cannot run on a dead one.
        QObject::connect(&FTimer, &QTimer::timeout, &FTimer, [this] {
            TFrmSyncAlarmInfo *form = FEngine.SyncAlarmForm();
            // A dialog that got its step is skipped while it stays open, so with two steps and one
            // lasting dialog the second step waits for the next dialog. FLast is a QPointer and
            // turns null when its form is deleted, so a later form at the same address still
            // counts as new.
            if (!form || !form->isVisible() || form == FLast || FSteps.isEmpty())
                return;
            // Noted before the step runs, because the step may close the form and the pointer may
            // be stale afterwards.
            FLast = form;
            ++Shown;
            FSteps.takeFirst()(*form);
        });
        FTimer.start();
    }
    // Counts the dialogs that got a step; one that shows after the steps have run out is not
    // counted.
    int Shown = 0;

private:
    TSyncManager &FEngine;
    QList<std::function<void(TFrmSyncAlarmInfo &)>> FSteps;
    QPointer<TFrmSyncAlarmInfo> FLast;
    QTimer FTimer;
};

/** Runs AAction once on the engine's sync dialog as soon as it shows. */
class TDialogScript : public QObject
{
public:
    TDialogScript(TSyncManager &AEngine, std::function<void(TFrmSyncAlarmInfo &)> AAction)
        : FEngine(AEngine), FAction(std::move(AAction))
    {
        FTimer.setInterval(20);
        QObject::connect(&FTimer, &QTimer::timeout, &FTimer, [this] {
            TFrmSyncAlarmInfo *form = FEngine.SyncAlarmForm();
            if (!form || !form->isVisible())
                return;
            // Counts timer ticks with a visible dialog, not dialogs: one that stays open for 100
            // ms adds about five. Compare it with zero, not with an exact number.
            ++Shown;
            // An empty action leaves a pure watcher that just counts.
            if (FAction && FDone == 0) {
                ++FDone;
                FAction(*form);
            }
        });
        FTimer.start();
    }
    int Shown = 0;

private:
    TSyncManager &FEngine;
    std::function<void(TFrmSyncAlarmInfo &)> FAction;
    QTimer FTimer;
    int FDone = 0;
};

inline void Click(QPushButton *AButton)
{
    // A failed ASSERT leaves this function alone: the click is skipped, but the calling test goes
    // on.
    ASSERT_TRUE(AButton->isVisible());
    QTest::mouseClick(AButton, Qt::LeftButton);
}

inline const TEntryList Base{{"Main.zvk", "main"}, {"ZBX/p1.xml", "page one"}, {"ZBX/p2.xml", "page two"}};

// Works on its own copy, so Base stays as it is. A known name is replaced in place and keeps its
// position; an unknown one is appended. With(Base, "ZBX/p1.xml", "x") still has three entries,
// with the second one changed.
inline TEntryList With(TEntryList AList, const QString &AName, const QByteArray &AData)
{
    for (auto &e : AList)
        if (e.first == AName) {
            e.second = AData;
            return AList;
        }
    AList.append({AName, AData});
    return AList;
}

/** The options the engine reads, put back after each test. */
struct TSavedOptions {
    // Must stay the first member: the initializers below read through it, in order of declaration.
    TAppOption *O = GetAppOption();
    bool Upload = O->IsPromptSyncWithUpload, Open = O->IsPromptySyncWithOpenProject, Close = O->IsPromptSyncWithClose,
         Info = O->IsShowCloudInfoForm, Policy = O->Cloud()->NoShowUpgradePolicy();
    ~TSavedOptions()
    {
        O->IsPromptSyncWithUpload = Upload;
        O->IsPromptySyncWithOpenProject = Open;
        O->IsPromptSyncWithClose = Close;
        O->IsShowCloudInfoForm = Info;
        O->Cloud()->SetNoShowUpgradePolicy(Policy);
    }
};

class CloudSyncEngine : public AccountServiceTest
{
protected:
    void SetUp() override
    {
        AccountServiceTest::SetUp();
        ASSERT_TRUE(FLanguage.Loaded);
        ASSERT_TRUE(FDir.isValid());
        // The client's requests go to this base. Tests may point it elsewhere for a while and must
        // put it back before they need the service again.
        TURLHelper::ApiBase = Service->ApiBase();
        const QString email = UniqueEmail("engine");
        SeedUser(email, QStringLiteral("secret-pw"));
        FToken = zvtest::FetchJson(Service->Api(QStringLiteral("/user/login")),
                                   SignedForm({{"email", email}, {"password", "secret-pw"}}))
                     .value(QStringLiteral("sid"))
                     .toString();
        // A refused login has no sid and ends the setup here, before an engine exists.
        ASSERT_FALSE(FToken.isEmpty());
        SetAccessToken(FToken);
        Editor.Name = QStringLiteral("Shop");
        // The sync record lies in the test's temporary folder, so no test sees the record of
        // another.
        Engine = std::make_unique<TSyncManager>(nullptr, FDir.filePath(QStringLiteral("sync/syncRecord.xml")));
        Engine->Prompts = TSyncPrompts{};
        Engine->OnSyncStateChanged = [this](TSyncState AState) { States.append(AState); };
        Engine->OnPullProc = [this] { ++Reloads; };
        // Comes last, so the callbacks are in place before the engine gets its editor.
        Engine->Init(&Editor);
    }
    void TearDown() override
    {
        // The engine goes before the base fixture is torn down, while the editor it was given
        // still exists.
        Engine.reset();
        AccountServiceTest::TearDown();
    }

    // The file name is fixed, so a second call in the same test aims at the same file.
    QString Project(const TEntryList &AEntries)
    {
        const QString name = FDir.filePath(QStringLiteral("Shop.zv"));
        EXPECT_TRUE(WriteFile(name, MakeContainer(AEntries)));
        return name;
    }

    /** Puts a version of the entries into the cloud under the title, as another machine would. */
    void Upload(const TEntryList &AEntries, const QString &AComment = QString())
    {
        const QString file = FDir.filePath(QStringLiteral("other.zv"));
        ASSERT_TRUE(WriteFile(file, MakeContainer(AEntries)));
        bool done = false;
        CloudSync::TPreSyncReply reply;
        // Uploads in two steps without using the engine: the service gets the project's index and
        // answers which parts it wants, then a patch with just those parts is pushed. The engine's
        // record and bases therefore know nothing of such a version.
        CloudRequests::PreSync(
            nullptr, Editor.Name, CloudSync::GetProjectIndex(file, {}), QDateTime::currentDateTime(),
            [&](const CloudSync::TPreSyncReply &r) {
                reply = r;
                done = true;
            },
            [&](const QString &) { done = true; });
        ASSERT_TRUE(zvtest::WaitFor([&] { return done; }));
        ASSERT_TRUE(reply.HasPush);
        const QString patch = CloudSync::ExtractPatch(file, CloudSync::PushNames(reply.Push));
        done = false;
        bool ok = false;
        // Both callbacks end the wait but just the first sets ok, so a refusal fails at once
        // instead of running into the timeout.
        CloudRequests::Push(
            nullptr, Editor.Name, patch, reply.Push, AComment,
            [&](const QString &) { ok = done = true; }, [&](const QString &) { done = true; });
        ASSERT_TRUE(zvtest::WaitFor([&] { return done; }));
        // Removed before ok is checked, so a refused push leaves no patch file behind.
        QFile::remove(patch);
        ASSERT_TRUE(ok);
    }

    // Both conditions count: an engine that has stopped may still have its dialog open.
    bool WaitIdle(int ATimeOut = zvtest::WaitCeilingMs)
    {
        return zvtest::WaitFor([this] { return !Engine->IsRunning() && !Engine->SyncAlarmForm(); }, ATimeOut);
    }

    TScopedLanguage FLanguage;
    // Built before SetUp and destroyed after TearDown, so the options are restored for a test that
    // fails early too.
    TSavedOptions FOptions;
    QTemporaryDir FDir;
    QString FToken;
    TFakeEditor Editor;
    std::unique_ptr<TSyncManager> Engine;
    QList<TSyncState> States;
    int Reloads = 0;
};

} // namespace cloudtest
