/*
 * Runs TBackupManager against a fake project and checks the files, callbacks, message boxes and
 * reports that come out. A timer tick or a forced call reads the project info, lets a callback
 * serialise the project and passes the finished container to a file writer, which for timed
 * backups works on another thread. A timed backup joins the list when the main thread takes it
 * over, so tests pair TimerTick with WaitForBackup. The backup folder and the message table are
 * shared by the process, so the fixture empties the one and restores the other around its tests.
 */
#include <document/UZorvBackup.h>
#include <document/UZorvDocument.h>
#include <document/UZorvDocumentDefaultFactory.h>
#include <document/UZorvPageFactory.h>
#include <document/ZipFileEx.h>
#include <foundation/HalvikError.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvAlert.h>
#include <foundation/UZorvDataDirs.h>

#include "ScriptedAlerts.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <atomic>
#include <future>
#include <thread>

namespace {

/** A project container with stored entries, as the backup serialisation makes it. */
QByteArray MakeContainer(const QByteArray &main, const QByteArray &page = "<page/>")
{
    QBuffer b;
    b.open(QIODevice::ReadWrite);
    TZipFileEx zip;
    zip.Open(&b, zmWrite);
    zip.Add(main, QStringLiteral("Main.zvk"), zcStored);
    zip.Add(page, QStringLiteral("ZBX/P1.zbx"), zcStored);
    zip.Close();
    // The bytes are taken after Close, because a zip's central directory is written last and the
    // container cannot be read without it.
    return b.data();
}

// An empty result can mean a missing, unreadable or empty file, so a test that compares two
// results must first make sure one of them has content.
QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Opens and closes the container within the call, so no handle stays on a file that a later step
// overwrites or removes.
QByteArray EntryOf(const QString &zipPath, const QString &name)
{
    TZipFileEx zip;
    zip.Open(zipPath, zmRead);
    QByteArray bytes;
    zip.Read(name, bytes);
    zip.Close();
    return bytes;
}

// Sees finished backups by their extension; leftovers under another name need a listing without
// the filter, as the failed-write test uses.
QStringList BackupFiles()
{
    return QDir(GetBackupDir()).entryList({QStringLiteral("*.zbxbak")}, QDir::Files);
}

/** The open project as the project manager would describe it, changeable by a test. */
struct TFakeProject {
    // The manager gets a copy each time it asks, so editing this between two calls is how a test
    // changes the project.
    TBackupProjectInfo Info;
    // Content of Main.zvk in the next serialisation. Tests vary it to tell from a file which state
    // was backed up or restored.
    QByteArray Main = "<main v=\"1\"/>";
    // Rises with each run of the fixture's backup callback, so an unchanged count proves that a
    // tick did not even start a backup.
    int Serialisations = 0;
    // Kept in the order reported, because the tests check that the last one is back to normal.
    QList<TBackupWorkerStatus> Statuses;
    int Reopens = 0;
    QStringList FreedLocks;
};

class BackupManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Files left by an earlier test or an aborted run would upset the counts and the listings.
        QDir(GetBackupDir()).removeRecursively();
        FSavedTexts = MessageTable.Strings();
        // The message ids index the full string list, so a copy of it is patched in place and the
        // other messages keep their texts.
        QStringList texts = FSavedTexts;
        const std::pair<TZorvMessageID, const char *> own[] = {
            {msgBackupErrorByNotEnoughDiskSpace, "disk is full"},
            {msgBackupErrorByOutOfMemory, "memory is short"},
            {msgBackupRestoreProjectBeforeSave, "save first"},
            {msgBackupRestoreFailure, "restore failed"},
            {msgBackupRestoreFailureByFileNotFound, "restore [%s] failed: %s not found"},
            {msgBackupFileHasBeenDamaged, "damaged backup"},
        };
        for (const auto &t : own)
            texts[t.first] = QString::fromLatin1(t.second);
        MessageTable.Assign(texts);

        FProject.Info.ID = QStringLiteral("P1");
        FProject.Info.Name = QStringLiteral("Shop");
        // Timed backups compare this code with that of the last backup; a test assigns another
        // value to pretend that the user edited something.
        FProject.Info.ChangeCode = QStringLiteral("code-1");
        FProjectFile = FDir.filePath(QStringLiteral("Shop.zv"));
        FProject.Info.FileName = FProjectFile;
        // The file on disk says "saved" while the serialisation says "1", so the content of a
        // backup shows which of the two it was made from.
        WriteProjectFile(MakeContainer("<main v=\"saved\"/>"));
    }
    void TearDown() override
    {
        // The manager goes first: its callbacks write to FReports, which is declared after it and
        // would otherwise be destroyed before it.
        FManager.reset();
        MessageTable.Assign(FSavedTexts);
        QDir(GetBackupDir()).removeRecursively();
    }

    // ASSERT_TRUE returns from this helper alone, which is why it must be void; after a failed
    // open the calling test still runs on.
    void WriteProjectFile(const QByteArray &bytes)
    {
        QFile f(FProjectFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    // Creates the manager at first use, so a test can set up FProject beforehand, and after
    // FManager.reset() the next call gives a new one with the same callbacks but no memory of
    // earlier backups.
    TBackupManager &Manager()
    {
        if (!FManager) {
            FManager = TBackupFactory::CreateBackupManager([this] { return FProject.Info; });
            FManager->SetBackupCallback([this](QIODevice *s) {
                ++FProject.Serialisations;
                s->seek(0);
                s->write(MakeContainer(FProject.Main));
            });
            // Module and text are joined with a colon, so tests can check the source with
            // startsWith and the message with endsWith.
            FManager->SetErrorReporter(
                [this](const QString &module, const QString &text) { FReports << module + QLatin1Char(':') + text; });
            TBackupHooks hooks;
            hooks.SetWorkerStatus = [this](TBackupWorkerStatus s) { FProject.Statuses << s; };
            hooks.ReopenProject = [this] { ++FProject.Reopens; };
            hooks.FreeTeamLocks = [this](const QString &id) { FProject.FreedLocks << id; };
            FManager->SetHooks(hooks);
        }
        return *FManager;
    }

    /** One timer tick, waiting (on the main thread's event loop) for the worker. */
    TBackupEntry *Tick()
    {
        // Null covers both a tick that made no backup and one whose backup failed; a test that
        // must tell them apart looks at the reports or the serialisation count.
        TBackupEntry *made = nullptr;
        bool done = false;
        Manager().SetBackupDoneCallback([&](TBackupEntry *e) {
            made = e;
            done = true;
        });
        Manager().TimerTick();
        // Without this wait the function would return while the worker may still be writing, and
        // the callback would not have run.
        Manager().WaitForBackup();
        // The callback refers to this function's local variables, so it must be gone before they
        // are.
        Manager().SetBackupDoneCallback({});
        return done ? made : nullptr;
    }

    QTemporaryDir FDir;
    QString FProjectFile;
    TFakeProject FProject;
    std::unique_ptr<TBackupManager> FManager;
    zvtest::TScriptedAlerts FAlerts;
    QStringList FReports;
    QStringList FSavedTexts;
};

// ---- timer and change code -------------------------------------------------

TEST_F(BackupManagerTest, TimerIntervalFollowsTheOptionRule)
{
    TBackupManager &m = Manager();
    EXPECT_EQ(m.BackupTimerInterval(), 600000); // the option's default of 10 minutes
    // 5 and 60 minutes are accepted as they are, 5 * 60000 being 300000 ms; 3 and 90 fall outside
    // and give the default of 10 minutes, 600000 ms.
    const struct {
        int minutes, ms;
    } cases[] = {{3, 600000}, {90, 600000}, {5, 300000}, {60, 3600000}};
    for (const auto &c : cases) {
        m.SetBackupInterval(c.minutes);
        EXPECT_EQ(m.BackupTimerInterval(), c.ms) << c.minutes;
    }
    // Built without a project callback, a manager covers the whole backup folder. It has no
    // project to save, so enabling is ignored and the interval is 0.
    TBackupManager folderWide;
    folderWide.SetBackupEnable(true);
    EXPECT_FALSE(folderWide.BackupEnable());
    EXPECT_EQ(folderWide.BackupTimerInterval(), 0);
}

TEST_F(BackupManagerTest, TimerRunsOnlyWhenTheProjectAllowsBackups)
{
    TBackupManager &m = Manager();
    EXPECT_FALSE(m.BackupEnable());
    // The flag is consulted when enabling is requested: the same call is refused with UseBackup
    // false and granted once it is true.
    FProject.Info.UseBackup = false;
    m.SetBackupEnable(true);
    EXPECT_FALSE(m.BackupEnable());
    FProject.Info.UseBackup = true;
    m.SetBackupEnable(true);
    EXPECT_TRUE(m.BackupEnable());
    m.SetBackupEnable(false);
    EXPECT_FALSE(m.BackupEnable());
}

TEST_F(BackupManagerTest, TimedBackupOnlyAfterAChange)
{
    TBackupManager &m = Manager();
    m.SetBackupEnable(true);

    // No backup exists yet, so the project's code counts as new and the first tick makes one.
    TBackupEntry *first = Tick();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->BackupMode(), bmNormal);
    EXPECT_EQ(FProject.Serialisations, 1);
    // Backuping covers the serialisation on the main thread; Normal follows when the container is
    // handed on.
    EXPECT_EQ(FProject.Statuses, (QList<TBackupWorkerStatus>{TBackupWorkerStatus::Backuping, TBackupWorkerStatus::Normal}));
    EXPECT_TRUE(m.BackupEnable());

    // Same change code: ticks write nothing.
    EXPECT_EQ(Tick(), nullptr);
    EXPECT_EQ(Tick(), nullptr);
    EXPECT_EQ(FProject.Serialisations, 1);
    EXPECT_EQ(BackupFiles().size(), 1);
    EXPECT_TRUE(m.BackupEnable());

    // Busy project: nothing, and the timer keeps running.
    FProject.Info.ChangeCode = QStringLiteral("code-2");
    FProject.Info.IsIdle = false;
    EXPECT_EQ(Tick(), nullptr);
    EXPECT_EQ(FProject.Serialisations, 1);
    EXPECT_TRUE(m.BackupEnable());

    // The busy tick must not have marked code-2 as done, or this idle tick would find nothing to
    // back up.
    FProject.Info.IsIdle = true;
    EXPECT_NE(Tick(), nullptr);
    EXPECT_EQ(FProject.Serialisations, 2);

    // Forced: made although nothing changed, without a busy status, timer on after.
    m.SetBackupEnable(false);
    FProject.Statuses.clear();
    TBackupEntry *forced = m.ForceBackup(bmAdjustment);
    ASSERT_NE(forced, nullptr);
    EXPECT_EQ(forced->BackupMode(), bmAdjustment);
    EXPECT_EQ(FProject.Serialisations, 3);
    EXPECT_TRUE(FProject.Statuses.isEmpty());
    EXPECT_TRUE(m.BackupEnable());
    EXPECT_TRUE(FReports.isEmpty()) << FReports.join(QLatin1Char('\n')).toStdString();
}

TEST_F(BackupManagerTest, RunningTimerMakesTheBackup)
{
    TBackupManager &m = Manager();
    TBackupEntry *made = nullptr;
    bool done = false;
    m.SetBackupDoneCallback([&](TBackupEntry *e) {
        made = e;
        done = true;
    });
    // Setting milliseconds directly passes by the rule for minutes, so the real timer can fire
    // within the test.
    m.SetBackupIntervalMs(1);
    m.SetBackupEnable(true);
    QDeadlineTimer guard(20000); // only against a hang; the loop ends on the callback
    // The loop has to process events itself, since both the timer and the worker's hand-over
    // depend on the main thread's event loop.
    while (!done && !guard.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    m.SetBackupEnable(false);
    ASSERT_TRUE(done);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->BackupMode(), bmNormal);
    // Lets a write that is still under way finish before the serialisations are counted.
    m.WaitForBackup();
    EXPECT_EQ(FProject.Serialisations, 1); // later ticks saw no change
}

// ---- the worker ------------------------------------------------------------

TEST_F(BackupManagerTest, WorkerWritesTheSameFileAsTheMainThread)
{
    const QDateTime stamp(QDate(2026, 5, 6), QTime(7, 8, 9));
    TBackupManager &m = Manager();
    // A fixed clock gives both backups the same file name and the same property text, without
    // which their bytes could not be equal.
    m.SetClock([stamp] { return stamp; });
    const QByteArray container = MakeContainer(FProject.Main); // same input, entry times included
    m.SetBackupCallback([container](QIODevice *s) { s->write(container); });

    TBackupEntry *timed = Tick();
    ASSERT_NE(timed, nullptr);
    const QString path = timed->BackupFilename();
    const QByteArray fromWorker = ReadFile(path);
    ASSERT_FALSE(fromWorker.isEmpty());
    // With the first file gone, the second read can succeed only if the forced backup wrote the
    // file itself.
    ASSERT_TRUE(QFile::remove(path));

    TBackupEntry *forced = m.ForceBackup(bmNormal);
    ASSERT_NE(forced, nullptr);
    EXPECT_EQ(forced->BackupFilename(), path);
    EXPECT_EQ(ReadFile(path), fromWorker);

    // Every entry leaves compressed, with its content intact, and the property last.
    TZipFileEx zip;
    zip.Open(path, zmRead);
    EXPECT_EQ(zip.FileNames(), (QStringList{"Main.zvk", "ZBX/P1.zbx", "Zorv.property"}));
    for (const TZipHeader &h : zip.FileInfos())
        EXPECT_EQ(h.CompressionMethod, zcDeflate);
    zip.Close();
    EXPECT_EQ(EntryOf(path, QStringLiteral("Main.zvk")), FProject.Main);
    // The property entry inside the container must match what the entry object in memory reports.
    EXPECT_EQ(EntryOf(path, QStringLiteral("Zorv.property")), forced->PropertyText());
}

TEST_F(BackupManagerTest, ABackupOfTheProjectFileCopiesItsEntriesAsTheyAreWithTheirTimes)
{
    // DOS times in a zip count in steps of two seconds; 5:06:08 has an even second and so survives
    // unchanged.
    const quint32 written = DateTimeToZipDos(QDateTime(QDate(2021, 3, 4), QTime(5, 6, 8)));
    QBuffer file;
    file.open(QIODevice::ReadWrite);
    {
        TZipFileEx zip;
        zip.Open(&file, zmWrite);
        zip.AddWithTime(QByteArray("<main v=\"saved\"/>"), QStringLiteral("Main.zvk"), zcDeflate, written);
        // 4000 equal bytes shrink to a small fraction, so the comparison of raw data below works
        // on a truly compressed entry.
        zip.AddWithTime(QByteArray(4000, 'p'), QStringLiteral("ZBX/P1.zbx"), zcDeflate, written);
        // The one stored entry shows the other path: it has to be deflated for the backup and
        // still keep its time.
        zip.AddWithTime(QByteArray("thumb"), QStringLiteral("ZBX/P1.png"), zcStored, written);
        zip.Close();
    }
    WriteProjectFile(file.data());
    // Given a file name, the manager reads that file instead of calling the backup callback.
    TBackupEntry *e = Manager().ForceBackup(FProjectFile, bmNormal);
    ASSERT_NE(e, nullptr);

    TZipFileEx source;
    source.Open(FProjectFile, zmRead);
    TZipFileEx backup;
    backup.Open(e->BackupFilename(), zmRead);
    ASSERT_EQ(backup.FileNames(), source.FileNames() << QStringLiteral("Zorv.property"));
    // Runs over the source's entries, so the property entry that the backup adds at the end is
    // left out of the comparison.
    for (int i = 0; i < source.FileCount(); ++i) {
        SCOPED_TRACE(source.GetFileName(i).toStdString());
        const TZipHeader h = backup.GetFileInfo(i);
        EXPECT_EQ(h.ModifiedDateTime, written);
        EXPECT_EQ(h.CompressionMethod, zcDeflate);
        QByteArray was, now;
        // Reading by index relies on both containers having the same order, which the comparison
        // of names above has established.
        source.Read(i, was);
        backup.Read(i, now);
        EXPECT_EQ(now, was);
        if (source.GetFileInfo(i).CompressionMethod == zcDeflate) {
            // Not expanded and deflated again: the compressed bytes are the file's.
            const TZipRawEntry a = source.ReadRaw(i), b = backup.ReadRaw(i);
            EXPECT_EQ(QByteArray(b.Data(), b.CompressedSize), QByteArray(a.Data(), a.CompressedSize));
        }
    }
}

/** Blocks in the worker until the test lets it go. */
class TGateWriter : public IBackupFileWriter
{
public:
    // Carries the id of the writing thread and at the same time tells the test that the write has
    // begun.
    std::promise<std::thread::id> Entered;
    // Fulfilled by the test; until then the worker stands still inside WriteFile.
    std::promise<void> Release;
    // A promise can be fulfilled once and gives out its future once, so a second pass through the
    // gate would throw. Atomic, because a timed and a forced write may come from different
    // threads.
    std::atomic<bool> Used{false};
    /** Only the first write waits; later ones pass straight through. */
    void WriteFile(const QString &path, const QByteArray &bytes) override
    {
        if (!Used.exchange(true)) {
            Entered.set_value(std::this_thread::get_id());
            Release.get_future().wait();
        }
        // The gate delays but does not replace the write, so the file ends up on disk and can be
        // validated.
        TBackupSaveFileWriter().WriteFile(path, bytes);
    }
};

TEST_F(BackupManagerTest, TimedBackupWritesWithoutHoldingTheMainThread)
{
    auto gate = std::make_shared<TGateWriter>();
    std::future<std::thread::id> entered = gate->Entered.get_future();
    TBackupManager &m = Manager();
    // The writer must be in place before the tick, which starts the worker.
    m.SetFileWriter(gate);
    TBackupEntry *made = nullptr;
    int done = 0;
    m.SetBackupDoneCallback([&](TBackupEntry *e) {
        made = e;
        ++done;
    });

    m.TimerTick(); // returns although the write cannot finish yet
    // Blocks until the worker is inside WriteFile, so the checks that follow look at a write that
    // has certainly begun and cannot end.
    const std::thread::id writerThread = entered.get();
    EXPECT_NE(writerThread, std::this_thread::get_id());
    EXPECT_TRUE(m.IsBackupWriting());
    // The entry is added on the main thread after the write, so the list is still empty and the
    // callback has not run.
    EXPECT_TRUE(m.BackupList().isEmpty());
    EXPECT_EQ(done, 0);
    // The project is not busy while the worker writes.
    EXPECT_EQ(FProject.Statuses.last(), TBackupWorkerStatus::Normal);

    // Must come before WaitForBackup, which would otherwise wait for a worker that is waiting for
    // this.
    gate->Release.set_value();
    m.WaitForBackup();
    EXPECT_EQ(done, 1);
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(m.BackupList().size(), 1);
    EXPECT_EQ(m.BackupList()[0], made);
    EXPECT_TRUE(TBackupManager::ValidateBackupFile(made->BackupFilename()));
}

TEST_F(BackupManagerTest, LateTimedBackupDoesNotHideALaterChange)
{
    auto gate = std::make_shared<TGateWriter>();
    std::future<std::thread::id> entered = gate->Entered.get_future();
    TBackupManager &m = Manager();
    m.SetFileWriter(gate);
    m.TimerTick(); // serialises code-1, then waits in the worker
    entered.wait();
    gate->Release.set_value();
    // The worker's backup belongs to code-1, the forced one below to code-2. If the late hand-over
    // set the remembered code back to code-1, the last tick would back up code-2 a second time.
    FProject.Info.ChangeCode = QStringLiteral("code-2");
    // Joins the worker; its hand-over stays queued until events run again.
    ASSERT_NE(m.ForceBackup(bmAdjustment), nullptr);
    m.WaitForBackup();
    ASSERT_EQ(m.BackupList().size(), 2);
    EXPECT_EQ(m.BackupList()[0]->BackupMode(), bmAdjustment); // newest first
    EXPECT_EQ(FProject.Serialisations, 2);
    EXPECT_EQ(Tick(), nullptr); // code-2 is backed up already
    EXPECT_EQ(FProject.Serialisations, 2);
}

TEST_F(BackupManagerTest, BackupsMadeDuringAListingStayListedOnce)
{
    TBackupManager &m = Manager();
    const QDateTime base(QDate(2024, 1, 1), QTime(9, 0));
    int n = 0;
    // Every reading of the clock is a second later than the one before, so the backups get
    // distinct times and a clear order.
    m.SetClock([&] { return base.addSecs(n++); });
    for (int i = 0; i < 5; ++i)
        ASSERT_NE(m.ForceBackup(bmNormal), nullptr);
    for (int round = 0; round < 5; ++round) {
        // Starts reading the folder in the background. The backup made next may be found by that
        // read and also be added directly, yet must be listed once.
        m.LoadBackups();
        ASSERT_NE(m.ForceBackup(bmSynchronize), nullptr); // may land before, during or after the read
        m.WaitForLoad();
        QStringList names;
        for (TBackupEntry *e : m.BackupList())
            names << e->BackupFilename();
        // Five backups from the start plus one per round: 6 in round 0, 10 in round 4.
        EXPECT_EQ(names.size(), 6 + round) << round;
        // removeDuplicates returns how many names it took out, so 0 means that no file was listed
        // twice.
        EXPECT_EQ(names.removeDuplicates(), 0);
        EXPECT_EQ(m.BackupList()[0]->BackupMode(), bmSynchronize);
    }
}

// ---- failures --------------------------------------------------------------

class TFailingWriter : public IBackupFileWriter
{
public:
    // The kind travels in the exception and decides which message box appears, if one appears at
    // all.
    explicit TFailingWriter(int kind) : Kind(kind) {}
    int Kind;
    void WriteFile(const QString &path, const QByteArray &) override
    {
        throw EBackupWriteError(QStringLiteral("cannot write ") + path, Kind);
    }
};

TEST_F(BackupManagerTest, FailedWritesAreShownReportedAndLeaveNothing)
{
    const struct {
        int kind;
        const char *box; // empty: no box
    } cases[] = {{fekDiskFull, "disk is full"}, {fekOutOfMemory, "memory is short"}, {fekAccessDenied, ""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.kind);
        // A new manager forgets the list and the last change code. Alerts and reports belong to
        // the fixture and have to be cleared separately.
        FManager.reset();
        FAlerts.Texts.clear();
        FReports.clear();
        TBackupManager &m = Manager();
        m.SetFileWriter(std::make_shared<TFailingWriter>(c.kind));
        int done = 0;
        // The callback also runs after a failure, with null, so whoever waits for it is not left
        // waiting.
        m.SetBackupDoneCallback([&](TBackupEntry *e) {
            EXPECT_EQ(e, nullptr);
            ++done;
        });
        m.TimerTick();
        m.WaitForBackup();
        EXPECT_EQ(done, 1);
        EXPECT_EQ(m.ForceBackup(bmAdjustment), nullptr);

        // The timed and the forced attempt each show the box, hence the text twice. An empty
        // string means that the error is reported without a box.
        const QStringList boxes = *c.box ? QStringList{c.box, c.box} : QStringList{};
        EXPECT_EQ(FAlerts.Texts, boxes);
        ASSERT_EQ(FReports.size(), 2);
        for (const QString &r : FReports) {
            EXPECT_TRUE(r.startsWith(QStringLiteral("TBackupManager.DoCreateBackupEntry:"))) << r.toStdString();
            EXPECT_TRUE(r.contains(QStringLiteral("cannot write"))) << r.toStdString();
        }
        EXPECT_TRUE(m.BackupList().isEmpty());
        // Lists all files rather than just backups, so a temporary file left behind would fail the
        // test too.
        EXPECT_TRUE(QDir(GetBackupDir()).entryList(QDir::Files).isEmpty());

        // The failed timed backup does not count: the next tick tries again.
        const int before = FProject.Serialisations;
        m.TimerTick();
        m.WaitForBackup();
        // The writer still fails here; what counts is that the tick serialised again although the
        // change code is the same.
        EXPECT_EQ(FProject.Serialisations, before + 1);
    }
}

TEST_F(BackupManagerTest, SerialisationFailureIsReportedNotTakenForABackup)
{
    TBackupManager &m = Manager();
    // Running out of memory while serialising must lead to the same box as a writer that reports
    // fekOutOfMemory.
    m.SetBackupCallback([](QIODevice *) { throw std::bad_alloc(); });
    EXPECT_EQ(m.ForceBackup(bmNormal), nullptr);
    EXPECT_EQ(FAlerts.Texts, QStringList{"memory is short"});
    m.SetBackupCallback([](QIODevice *) { throw EHalvikError(QStringLiteral("page broken")); });
    EXPECT_EQ(Tick(), nullptr);
    // Still the one box from the forced attempt: an ordinary error goes to the reports alone.
    EXPECT_EQ(FAlerts.Texts.size(), 1);
    ASSERT_EQ(FReports.size(), 2);
    EXPECT_TRUE(FReports[1].endsWith(QStringLiteral("page broken"))) << FReports[1].toStdString();
    // The status went back to normal although the serialisation raised.
    EXPECT_EQ(FProject.Statuses.last(), TBackupWorkerStatus::Normal);
    EXPECT_TRUE(BackupFiles().isEmpty());
}

TEST(BackupSaveFileWriter, UnwritableTargetRaisesAndCreatesNothing)
{
    QTemporaryDir dir;
    // Neither of the two parent folders exists, and the writer is expected not to create them.
    const QString path = dir.filePath(QStringLiteral("missing/folder/x.zbxbak"));
    EXPECT_THROW(TBackupSaveFileWriter().WriteFile(path, "data"), EBackupWriteError);
    EXPECT_FALSE(QFileInfo::exists(path));
    // Folders are listed as well, so a newly created "missing" would be noticed.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST(BackupSaveFileWriter, ARefusedWriteKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("x.zbxbak"));
    TBackupSaveFileWriter().WriteFile(path, "old");
    // Stays at -1 if nothing is thrown, and then the check of the kind fails.
    int kind = -1;
    {
        // The block ends the cap before the results are read. 4000 bytes do not fit under 512, so
        // the write is refused partway.
        zvtest::FileSizeCap cap(512);
        try {
            TBackupSaveFileWriter().WriteFile(path, QByteArray(4000, 'b'));
        } catch (const EBackupWriteError &e) {
            kind = e.Kind;
        }
    }
    EXPECT_EQ(kind, int(fekDiskFull));
    EXPECT_EQ(zvtest::ReadAll(path), QByteArray("old"));
    // Hidden files are included, because a temporary file may have a name that starts with a dot.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("x.zbxbak")});
}

// ---- restore ---------------------------------------------------------------

TEST_F(BackupManagerTest, RestoreWritesTheProjectsOwnFileAndReopens)
{
    TBackupManager &m = Manager();
    FProject.Main = "<main v=\"old\"/>";
    TBackupEntry *old = m.ForceBackup(bmNormal);
    ASSERT_NE(old, nullptr);
    FProject.Main = "<main v=\"new\"/>";
    // Makes the project differ from its last backup, so the restore has to save the current state
    // before it overwrites the file.
    FProject.Info.ChangeCode = QStringLiteral("code-2");
    FProject.Statuses.clear();

    EXPECT_TRUE(m.RestoreProject(old));
    // The fixture's file said "saved", so "old" can only have come from the backup.
    EXPECT_EQ(EntryOf(FProjectFile, QStringLiteral("Main.zvk")), QByteArray("<main v=\"old\"/>"));
    EXPECT_EQ(FProject.Reopens, 1);
    EXPECT_EQ(FProject.Statuses.last(), TBackupWorkerStatus::Normal);
    EXPECT_TRUE(FProject.Statuses.contains(TBackupWorkerStatus::Restore));
    // The fixture sets no team id, so there are no locks to free.
    EXPECT_TRUE(FProject.FreedLocks.isEmpty());
    EXPECT_TRUE(FAlerts.Texts.isEmpty()) << FAlerts.Texts.join(QLatin1Char('|')).toStdString();
    // The changed state was backed up first.
    ASSERT_EQ(m.BackupList().size(), 2);
    EXPECT_EQ(EntryOf(m.BackupList()[0]->BackupFilename(), QStringLiteral("Main.zvk")),
              QByteArray("<main v=\"new\"/>"));
}

TEST_F(BackupManagerTest, RestoringTheOldestOfAFullListKeepsItAndWhatItReplaced)
{
    TBackupManager &m = Manager();
    const QDateTime base(QDate(2024, 1, 1), QTime(9, 0));
    int n = 0;
    m.SetClock([&] { return base.addSecs(n++); });
    FProject.Main = "<main v=\"oldest\"/>";
    ASSERT_NE(m.ForceBackup(bmNormal), nullptr);
    FProject.Main = "<main v=\"later\"/>";
    // Starts at 1 because the oldest backup exists already: 1 + 59 fills the list to its 60.
    for (int i = 1; i < TBackupManager::MaxBackupCount; ++i)
        ASSERT_NE(m.ForceBackup(bmNormal), nullptr);
    ASSERT_EQ(m.BackupList().size(), 60);
    // The list runs from newest to oldest, so the last entry is the first one made.
    TBackupEntry *oldest = m.BackupList().last();
    // The name is copied now, since the restore changes the list to which the entry belongs.
    const QString oldestFile = oldest->BackupFilename();

    // The restore backs up what it replaces first: a copy kept as such, which thins no
    // timed backup, the one restored included.
    FProject.Info.ChangeCode = QStringLiteral("changed");
    EXPECT_TRUE(m.RestoreProject(oldest));
    EXPECT_TRUE(QFile::exists(oldestFile));
    EXPECT_EQ(EntryOf(FProjectFile, QStringLiteral("Main.zvk")), QByteArray("<main v=\"oldest\"/>"));
    EXPECT_EQ(FProject.Reopens, 1);
    // 60 backups plus the copy made before the restore: that copy does not push out an old one,
    // even though the list was full.
    ASSERT_EQ(BackupFiles().size(), 61);
    // Reads the mode back from the file, which shows that it was saved there and not just held in
    // memory.
    std::unique_ptr<TBackupEntry> kept = m.ReadBackupFile(m.BackupList().first()->BackupFilename());
    EXPECT_EQ(kept->BackupMode(), bmBeforeRestore);
}

TEST_F(BackupManagerTest, RestoreRefusals)
{
    TBackupManager &m = Manager();
    TBackupEntry *e = m.ForceBackup(bmNormal);
    ASSERT_NE(e, nullptr);
    const QByteArray before = ReadFile(FProjectFile);
    const QString backupName = QFileInfo(e->BackupFilename()).fileName();

    // Never saved.
    const QString savedFile = FProject.Info.FileName;
    // Without a file name there is nowhere to restore to, and the user is told to save first.
    FProject.Info.FileName.clear();
    EXPECT_FALSE(m.RestoreProject(e));
    EXPECT_EQ(FAlerts.Texts, QStringList{"save first"});
    FProject.Info.FileName = savedFile;

    // Busy project: nothing copied, nothing reopened.
    FAlerts.Texts.clear();
    FProject.Info.IsIdle = false;
    EXPECT_FALSE(m.RestoreProject(e));
    FProject.Info.IsIdle = true;
    EXPECT_TRUE(FAlerts.Texts.isEmpty());

    // Damaged backup.
    {
        // The file still exists but is no longer a container, which must give another message than
        // a deleted file.
        QFile f(e->BackupFilename());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("not a zip");
    }
    EXPECT_FALSE(m.RestoreProject(e));
    EXPECT_EQ(FAlerts.Texts, QStringList{"damaged backup"});

    // Deleted backup.
    FAlerts.Texts.clear();
    QFile::remove(e->BackupFilename());
    EXPECT_FALSE(m.RestoreProject(e));
    // The text has two placeholders: the project's name comes first, then the backup's file name
    // without its folder.
    EXPECT_EQ(FAlerts.Texts, QStringList{QStringLiteral("restore [Shop] failed: ") + backupName + QStringLiteral(" not found")});
    EXPECT_TRUE(FReports.last().startsWith(QStringLiteral("TZorvProjectTree.RestoreProject:")));

    EXPECT_EQ(m.RestoreProject(nullptr), false);
    // After all the refusals the project file must still have its original bytes.
    EXPECT_EQ(ReadFile(FProjectFile), before);
    EXPECT_EQ(FProject.Reopens, 0);
}

TEST_F(BackupManagerTest, RestoreStopsWhenTheChangedStateCannotBeBackedUp)
{
    TBackupManager &m = Manager();
    TBackupEntry *e = m.ForceBackup(bmNormal);
    ASSERT_NE(e, nullptr);
    const QByteArray before = ReadFile(FProjectFile);
    // Swapped in after the first backup succeeded, so that just the copy made ahead of the restore
    // fails.
    m.SetFileWriter(std::make_shared<TFailingWriter>(fekDiskFull));
    FProject.Info.ChangeCode = QStringLiteral("code-2");
    EXPECT_FALSE(m.RestoreProject(e));
    // Two boxes in this order: the reason the backup failed, then the restore that was given up
    // because of it.
    EXPECT_EQ(FAlerts.Texts, (QStringList{"disk is full", "restore failed"}));
    EXPECT_EQ(ReadFile(FProjectFile), before);
    EXPECT_EQ(FProject.Reopens, 0);

    // Unchanged since the last backup: nothing to lose, the restore goes on.
    FProject.Info.ChangeCode = QStringLiteral("code-1");
    FAlerts.Texts.clear();
    // The failing writer is still set, so success shows that no backup was tried and that the
    // project file is not written through it.
    EXPECT_TRUE(m.RestoreProject(e));
    EXPECT_TRUE(FAlerts.Texts.isEmpty());
    EXPECT_EQ(FProject.Reopens, 1);
}

TEST_F(BackupManagerTest, RestoreOfATeamProjectFreesItsLocks)
{
    // Must be set before the restore, which passes this id to the FreeTeamLocks hook.
    FProject.Info.TeamSyncID = QStringLiteral("sync-7");
    TBackupManager &m = Manager();
    TBackupEntry *e = m.ForceBackup(bmNormal);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(m.RestoreProject(e));
    EXPECT_EQ(FProject.FreedLocks, QStringList{"sync-7"});
    EXPECT_EQ(FProject.Reopens, 1);
}

/** The user's answer to "where to restore". */
class TPickedPath : public IBackupRestoreTarget
{
public:
    // Empty stands for a cancelled dialog.
    QString Answer;
    // Records what was offered, so tests can check the suggested path even when the user cancels.
    QStringList Suggestions;
    QString PickRestorePath(const TBackupEntry &, const QString &suggestedPath) override
    {
        Suggestions << suggestedPath;
        return Answer;
    }
};

TEST_F(BackupManagerTest, GlobalRestoreWritesOnlyWhereTheUserPicks)
{
    // A backup whose property entry names a file elsewhere.
    const QString stored = FDir.filePath(QStringLiteral("elsewhere/Stored.zv"));
    // Neither this file nor its folder exists; the path lives on in the backup's property entry.
    FProject.Info.FileName = stored;
    FProject.Main = "<main v=\"backed\"/>";
    ASSERT_NE(Manager().ForceBackup(bmNormal), nullptr);
    // The manager of the single project is dropped, so what follows knows the backup from the
    // folder alone.
    FManager.reset();

    TBackupManager all;
    all.SetErrorReporter([this](const QString &module, const QString &text) { FReports << module + ':' + text; });
    all.LoadBackups();
    all.WaitForLoad();
    ASSERT_EQ(all.BackupList().size(), 1);
    TBackupEntry *e = all.BackupList()[0];
    EXPECT_EQ(e->ProjectPath(), stored);

    TPickedPath picker;
    all.SetRestoreTarget(&picker);
    QStringList opened;
    auto open = [&](const QString &p) { opened << p; };

    // Cancelled: nothing written, nothing shown.
    EXPECT_FALSE(all.RestoreProjectByGlobal(e, open));
    EXPECT_EQ(picker.Suggestions, QStringList{stored});
    EXPECT_TRUE(FAlerts.Texts.isEmpty());
    EXPECT_TRUE(opened.isEmpty());

    // The folder "picked" does not exist yet either; the restore has to create it.
    picker.Answer = FDir.filePath(QStringLiteral("picked/Restored.zv"));
    EXPECT_TRUE(all.RestoreProjectByGlobal(e, open));
    EXPECT_EQ(opened, QStringList{picker.Answer});
    EXPECT_EQ(EntryOf(picker.Answer, QStringLiteral("Main.zvk")), QByteArray("<main v=\"backed\"/>"));
    // The suggested path is a proposal: nothing may appear there when the user chose another
    // place.
    EXPECT_FALSE(QFileInfo::exists(stored));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(stored).path()));

    // Without anyone to ask, nothing is written.
    all.SetRestoreTarget(nullptr);
    EXPECT_FALSE(all.RestoreProjectByGlobal(e, open));
    EXPECT_EQ(FAlerts.Texts, QStringList{"restore failed"});
    EXPECT_TRUE(FReports.last().startsWith(QStringLiteral("RestoreProjectByGlobal:")));
    EXPECT_FALSE(QFileInfo::exists(stored));

    // A missing backup file.
    all.SetRestoreTarget(&picker);
    QFile::remove(e->BackupFilename());
    EXPECT_FALSE(all.RestoreProjectByGlobal(e, open));
    EXPECT_FALSE(all.RestoreProjectByGlobal(nullptr, open));
    EXPECT_EQ(opened.size(), 1);
    // One box from the restore without a target, one for the missing file and one for the null
    // entry.
    EXPECT_EQ(FAlerts.Texts.size(), 3);
}

TEST_F(BackupManagerTest, GlobalRestoreOfAnUnsavedTeamProjectSuggestsItsTeamFile)
{
    // With no saved path to offer, the suggestion is built from name and id: Shop and P1 give
    // Shop_P1_.zvt in the enterprise folder.
    FProject.Info.FileName.clear();
    FProject.Info.ProjectType = ptTeamProject;
    TBackupEntry *made = Manager().ForceBackup(bmNormal);
    ASSERT_NE(made, nullptr);
    // Read back from disk, so the project type and the id come from the property entry as they
    // would after a restart.
    std::unique_ptr<TBackupEntry> e = Manager().ReadBackupFile(made->BackupFilename());
    TPickedPath picker;
    Manager().SetRestoreTarget(&picker);
    // The picker's answer is empty and counts as cancelled, so the empty open function is not
    // reached.
    EXPECT_FALSE(Manager().RestoreProjectByGlobal(e.get(), {}));
    ASSERT_EQ(picker.Suggestions.size(), 1);
    EXPECT_TRUE(picker.Suggestions[0].endsWith(QStringLiteral("/enterprise/Shop_P1_.zvt")))
        << picker.Suggestions[0].toStdString();
}

// ---- thumbnails ------------------------------------------------------------

TEST(BackupThumbs, CardRule)
{
    QImage thumb(40, 30, QImage::Format_ARGB32);
    thumb.fill(Qt::red);
    const QRgb frame = 0xFFE0E0E0;
    // With a thumbnail the card keeps its size, 40 by 30, and the frame is drawn over its edge;
    // without one it is a white 160 by 160 card. A thumbnail for MtMobile comes back unframed.
    const struct {
        bool withThumb;
        TZorvPlatform platform;
        QSize size;
        bool card;
    } cases[] = {{true, MtMobile, {40, 30}, false}, {true, MtWeb, {40, 30}, true}, {true, MtBlank, {40, 30}, true},
                 {false, MtMobile, {160, 160}, true}, {false, MtWeb, {160, 160}, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.platform) * 10 + c.withThumb);
        const QImage img = MakeBackupThumb(c.withThumb ? thumb : QImage(), c.platform);
        EXPECT_EQ(img.size(), c.size);
        if (!c.card) {
            EXPECT_EQ(img.pixel(0, 0), QColor(Qt::red).rgba());
            continue;
        }
        EXPECT_EQ(img.pixel(0, 0), frame);
        EXPECT_EQ(img.pixel(img.width() - 1, img.height() - 1), frame);
        // Row 1 in the middle of the top edge still has the frame's colour, so the frame is at
        // least two pixels thick there.
        EXPECT_EQ(img.pixel(img.width() / 2, 1), frame);
        const QRgb inner = img.pixel(img.width() / 2, img.height() / 2);
        EXPECT_EQ(inner, c.withThumb ? QColor(Qt::red).rgba() : QColor(Qt::white).rgba());
    }
}

TEST(BackupThumbs, PagesOfABackupWithTheirTreePaths)
{
    // Loading the project's pages needs a registered factory. The registration is global, so the
    // end of the test releases it.
    TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
    QTemporaryDir dir;
    const QString project = dir.filePath(QStringLiteral("basic.zv"));
    TZipFileEx::ZipDirectoryContents(project, zvtest::DataPath(QStringLiteral("projects/basic")));

    // No backup callback is set: the backup below is made from a file and needs just the id and
    // the name.
    TBackupManager m([] {
        TBackupProjectInfo info;
        info.ID = QStringLiteral("A1000000-0000-4000-8000-0000000000AA");
        info.Name = QStringLiteral("Shop App");
        return info;
    });
    TBackupEntry *e = m.ForceBackup(project);
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(e->LoadProject());
    ASSERT_EQ(e->NameList().size(), 2);
    EXPECT_TRUE(e->NameList()[0].endsWith(QStringLiteral("Screens/Home"))) << e->NameList()[0].toStdString();
    EXPECT_TRUE(e->NameList()[1].endsWith(QStringLiteral("/Cart"))) << e->NameList()[1].toStdString();
    ASSERT_EQ(e->ThumbList().size(), 2);
    // A web project: both are framed cards; only Home carries its thumbnail.
    for (const QImage &img : e->ThumbList()) {
        EXPECT_EQ(img.size(), QSize(160, 160));
        EXPECT_EQ(img.pixel(0, 0), 0xFFE0E0E0);
    }
    // Proves that the page's own thumbnail was drawn, since two blank cards of the same size would
    // be equal.
    EXPECT_NE(e->ThumbList()[0], e->ThumbList()[1]);
    EXPECT_EQ(e->ThumbList()[1], MakeBackupThumb(QImage(), MtWeb));
    // Holds positions in the name list, so 1 stands for Cart.
    EXPECT_EQ(e->PagesWithoutThumb(), QList<int>{1});

    // Thumbnails do not travel with a copy; a missing file loads nothing.
    std::unique_ptr<TBackupEntry> copy = e->Clone();
    EXPECT_TRUE(copy->ThumbList().isEmpty());
    // Both entries refer to the same file, but the original keeps the thumbnails it has loaded
    // until Clear.
    QFile::remove(copy->BackupFilename());
    EXPECT_FALSE(copy->LoadProject());
    EXPECT_TRUE(copy->NameList().isEmpty());
    e->Clear();
    EXPECT_TRUE(e->ThumbList().isEmpty());
    EXPECT_TRUE(e->PagesWithoutThumb().isEmpty());
    ReleaseFactoryInstance();
    // This test does not use the fixture, so it has to empty the shared backup folder itself.
    QDir(GetBackupDir()).removeRecursively();
}

// ---- the serialisation leaves compression to the worker --------------------

TEST(BackupSerialisation, ProjectIsWrittenStoredAndBackedUpDeflated)
{
    TProjectManagerFactory::RegisterFactoryClass<TProjectDefaultFactory>();
    {
        QTemporaryDir dir;
        const QString project = dir.filePath(QStringLiteral("basic.zv"));
        TZipFileEx::ZipDirectoryContents(project, zvtest::DataPath(QStringLiteral("projects/basic")));
        QFile file(project);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        // The buffer works on bytes without copying them, so bytes must outlive it, and both must
        // outlive the document opened on it.
        QBuffer stream(&bytes);
        stream.open(QIODevice::ReadWrite);
        TZorvDocument doc;
        doc.Open(&stream, omReadWrite, QStringLiteral("basic"));

        QByteArray serialised;
        TBackupManager m([] {
            TBackupProjectInfo info;
            info.ID = QStringLiteral("A1000000-0000-4000-8000-0000000000AA");
            info.Name = QStringLiteral("Shop App");
            return info;
        });
        m.SetBackupCallback([&](QIODevice *s) {
            s->seek(0);
            doc.Write(s, true, false);
            s->seek(0);
            // Takes the raw result out before the manager compresses it; the seek ahead of this is
            // needed because writing left the position at the end.
            serialised = s->readAll();
        });
        TBackupEntry *e = m.ForceBackup(bmSynchronize);
        ASSERT_NE(e, nullptr);

        QBuffer plain;
        plain.open(QIODevice::ReadWrite);
        // The same arguments as in the callback, so the difference in compression below comes from
        // the backup being under way and not from the call.
        doc.Write(&plain, true, false);

        QBuffer s(&serialised);
        s.open(QIODevice::ReadOnly);
        TZipFileEx fromCallback;
        fromCallback.Open(&s, zmRead);
        for (const TZipHeader &h : fromCallback.FileInfos())
            EXPECT_EQ(h.CompressionMethod, zcStored);

        plain.seek(0);
        TZipFileEx normal;
        normal.Open(&plain, zmRead);
        TZipFileEx backup;
        backup.Open(e->BackupFilename(), zmRead);
        // The backup must hold the same entries in the same order as a normal save, with the
        // property entry added at the end.
        QStringList expected = normal.FileNames();
        expected << QStringLiteral("Zorv.property");
        EXPECT_EQ(backup.FileNames(), expected);
        for (int i = 0; i < normal.FileCount(); ++i) {
            EXPECT_EQ(backup.GetFileInfo(i).CompressionMethod, zcDeflate);
            QByteArray a, b;
            normal.Read(i, a);
            backup.Read(i, b);
            EXPECT_EQ(a, b) << normal.GetFileName(i).toStdString();
        }
        // Outside a backup the project is still written compressed.
        for (const TZipHeader &h : normal.FileInfos())
            EXPECT_EQ(h.CompressionMethod, zcDeflate);
    }
    // Follows the inner block, so the document is destroyed before the factory is released.
    ReleaseFactoryInstance();
    QDir(GetBackupDir()).removeRecursively();
}

} // namespace
