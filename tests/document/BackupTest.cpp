/*
 * Exercises backup naming, the property text kept inside each backup, forced backups, listing,
 * thinning and the clean-up of leftovers, using real zip files on disk. The fixture's tests share
 * one backup folder, emptied around each of them, so they cannot run side by side on the same data
 * directory. A typical test writes files with chosen times, calls LoadBackups and then
 * WaitForLoad, and reads BackupList only after that. When the manager makes a backup itself, one
 * callback supplies the project's identity and another writes the container into a stream.
 */
#include <document/UZorvBackup.h>
#include <document/UZorvDocumentDefaultFactory.h>
#include <document/ZipFileEx.h>
#include <foundation/HalvikError.h>
#include <foundation/UZorvDataDirs.h>
#include <foundation/UZorvaneOptions.h>
#include <foundation/ZvOwnFiles.h>

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

namespace {

/** A minimal project container: just the main module entry. */
void WriteContainer(QIODevice *stream, const QByteArray &content = "<main/>")
{
    TZipFileEx zip;
    zip.Open(stream, zmWrite);
    zip.Add(content, QStringLiteral("Main.zvk"));
    // A zip keeps its directory of entries at the end, so the stream does not hold a readable
    // container until this call.
    zip.Close();
}

void ClearBackupDir()
{
    // The folder itself goes along with its contents, so code that writes files there by hand has
    // to create it again first.
    QDir(GetBackupDir()).removeRecursively();
}

class BackupTest : public ::testing::Test
{
protected:
    // Clearing before the test as well covers files left by a run that stopped before TearDown.
    // Exact file counts, such as the 60 in the thinning test, depend on an empty start.
    void SetUp() override { ClearBackupDir(); }
    void TearDown() override { ClearBackupDir(); }

    // Builds the identity that a manager's project callback returns. The path is derived from the
    // name, so Shop gives /home/u/Projects/Shop.zvp. No such file has to exist; a test that needs
    // a real one replaces FileName afterwards.
    static TBackupProjectInfo Info(const QString &id, const QString &name)
    {
        TBackupProjectInfo i;
        i.ID = id;
        i.Name = name;
        i.FileName = QStringLiteral("/home/u/Projects/") + name + QStringLiteral(".zvp");
        return i;
    }

    /** Writes a backup file by hand with a chosen time (for listing tests). */
    static QString WriteBackup(const QString &id, const QString &name, const QDateTime &time, bool withProperty = true,
                               bool withMain = true, TBackupMode mode = bmNormal, const QString &projectPath = QString(),
                               const QString &fileID = QString())
    {
        // SetUp has removed the folder, and the zip cannot be created without it. Repeated calls
        // do no harm, since mkpath also succeeds when the folder is there.
        QDir().mkpath(GetBackupDir());
        // The name depends on ID, title and time to the second. Two calls with the same three
        // values would write to one path, so callers vary at least one of them.
        const QString path = GetBackupDir() + QLatin1Char('/') + BackupFileName(id, name, time);
        TZipFileEx zip;
        zip.Open(path, zmWrite);
        // Leaving out one of the two entries still gives a well-formed zip, which lets a test show
        // that a listing refuses it for the missing entry and not for a broken archive.
        if (withMain)
            zip.Add(QByteArray("<main/>"), QStringLiteral("Main.zvk"));
        if (withProperty) {
            // A temporary entry formats the text, so a file written by hand carries the same
            // property format as one written by the manager.
            TBackupEntry e(nullptr, path);
            e.SetProjectID(id);
            e.SetProjectName(name);
            e.SetBackupTime(time);
            e.SetBackupMode(mode);
            e.SetProjectPath(projectPath);
            e.SetProjectFileID(fileID);
            zip.Add(e.PropertyText(), QString::fromLatin1(BackupPropertyEntry));
        }
        zip.Close();
        return path;
    }
};

// Values from 5 to 60 are multiplied by 60000. The ones outside are not pulled to the nearest
// bound but replaced by ten minutes: 4 gives 600000 and not 300000, and 61 gives 600000 and not
// 3600000.
TEST(BackupNamesTest, IntervalKeepsFiveToSixtyMinutesOtherwiseTen)
{
    const struct {
        int minutes;
        int ms;
    } cases[] = {{3, 600000}, {4, 600000}, {5, 300000}, {30, 1800000}, {60, 3600000}, {61, 600000}, {90, 600000}, {0, 600000}, {-5, 600000}};
    for (const auto &c : cases)
        EXPECT_EQ(TBackupManager::BackupIntervalMs(c.minutes), c.ms) << c.minutes;
}

TEST(BackupNamesTest, FileNameHasIdTitleAndTime)
{
    // Month, day, minute and second are single digits, so the expected name also pins the zero
    // padding: 4 March 2026, 17:05:09 becomes 20260304170509.
    const QDateTime t(QDate(2026, 3, 4), QTime(17, 5, 9));
    EXPECT_EQ(BackupFileName(QStringLiteral("AB-12"), QStringLiteral("Shop"), t),
              QStringLiteral("{AB-12}-Shop-20260304170509.zbxbak"));
}

TEST(BackupNamesTest, HostileTitlesCannotLeaveTheFolder)
{
    // The title becomes part of a file name inside the backup folder, so a separator left in it
    // would point to another directory. The samples cover separators, parent references, control
    // characters, a drive prefix, excess length and no title at all.
    const QString titles[] = {QStringLiteral("../../etc/passwd"), QStringLiteral("a\\b/c"), QStringLiteral(".."),
                              QStringLiteral("x\ny\tz"), QStringLiteral("C:evil"), QString(200, QLatin1Char('w')),
                              QString()};
    for (const QString &t : titles) {
        const QString s = SafeBackupTitle(t);
        // An empty title must still yield some text, so that the file name has a title part
        // between the ID and the time.
        EXPECT_FALSE(s.isEmpty()) << t.toStdString();
        EXPECT_FALSE(s.contains(QLatin1Char('/')) || s.contains(QLatin1Char('\\')) || s.contains(QLatin1Char(':')))
            << s.toStdString();
        EXPECT_FALSE(s.contains(QLatin1String(".."))) << s.toStdString();
        // The title shares the file name with the ID, the time and the extension, so its length is
        // bounded: 200 letters must come back as 80 or fewer.
        EXPECT_LE(s.size(), 80);
        // Code units below 0x20 are control characters. The sample with a newline (0x0A) and a tab
        // (0x09) is the one that puts this to the test.
        for (QChar c : s)
            EXPECT_GE(c.unicode(), 0x20);
    }
    // A title that needs no change must come back as it was, spaces included.
    EXPECT_EQ(SafeBackupTitle(QStringLiteral("My project 2")), QStringLiteral("My project 2"));
}

TEST(BackupNamesTest, PropertyTextRoundTripsAndMarksNonMidnightTimes)
{
    TBackupEntry e(nullptr, QStringLiteral("x.zbxbak"));
    e.SetProjectName(QStringLiteral("Café"));
    e.SetProjectID(QStringLiteral("ID1"));
    e.SetBackupMode(bmAdjustment);
    e.SetBackupTime(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
    e.SetProjectPath(QStringLiteral("/p/a.zvp"));
    const QByteArray text = e.PropertyText();
    // The last letter is outside ASCII and its bytes depend on the encoding, so only the ASCII
    // start is checked here. The full name is compared after the round trip.
    EXPECT_TRUE(text.contains("ProjectName=Caf"));
    // This pins the order of the keys, the CRLF line ends and the space after a time that is not
    // midnight. The midnight case further down expects no such space.
    EXPECT_TRUE(text.contains("\r\nProjectID=ID1\r\nBackupMode=bmAdjustment\r\nBackupTime=2026-01-02 03:04:05 \r\n"
                              "ProjectPath=/p/a.zvp\r\nProjectType=ptPersonalProject\r\n"));

    TBackupEntry r(nullptr, QStringLiteral("x.zbxbak"));
    r.ReadPropertyText(text);
    EXPECT_EQ(r.ProjectName(), QStringLiteral("Café"));
    EXPECT_EQ(r.ProjectID(), QStringLiteral("ID1"));
    EXPECT_EQ(r.BackupMode(), bmAdjustment);
    EXPECT_EQ(r.BackupTime(), e.BackupTime());
    EXPECT_EQ(r.ProjectPath(), QStringLiteral("/p/a.zvp"));

    e.SetBackupTime(QDateTime(QDate(2026, 1, 2), QTime(0, 0)));
    EXPECT_TRUE(e.PropertyText().contains("BackupTime=2026-01-02 00:00:00\r\n"));

    TBackupEntry u(nullptr, QStringLiteral("x.zbxbak"));
    // Unknown mode and type names fall back to the defaults instead of failing, and an unreadable
    // time still leaves a valid one, so code that sorts or prints the time has a date to work
    // with.
    u.ReadPropertyText("BackupMode=bmWhatever\r\nProjectType=ptOther\r\nBackupTime=garbage\r\n");
    EXPECT_EQ(u.BackupMode(), bmNormal);
    EXPECT_EQ(u.ProjectType(), ptPersonalProject);
    EXPECT_TRUE(u.BackupTime().isValid());
}

// Follows a forced backup from end to end: the project callback names it, the backup callback
// fills the container, and the manager adds the property entry. Reading the stored file again
// shows that the values reached the disk and not just the returned entry.
TEST_F(BackupTest, ForcedBackupWritesContainerWithPropertyEntry)
{
    TBackupManager m([] { return Info(QStringLiteral("P1"), QStringLiteral("Shop")); });
    m.SetBackupCallback([](QIODevice *s) { WriteContainer(s); });
    TBackupEntry *e = m.ForceBackup(bmSynchronize);
    // The pointer is dereferenced below, so a null must end the test here. The test does not free
    // it, whereas ReadBackupFile hands over a unique_ptr.
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(QFileInfo(e->BackupFilename()).fileName().startsWith(QStringLiteral("{P1}-Shop-")));
    // Both sides are made absolute, so the comparison also holds when the data directory is given
    // as a relative path.
    EXPECT_EQ(QFileInfo(e->BackupFilename()).absolutePath(), QFileInfo(GetBackupDir()).absoluteFilePath());

    std::unique_ptr<TBackupEntry> back = m.ReadBackupFile(e->BackupFilename());
    EXPECT_EQ(back->ProjectID(), QStringLiteral("P1"));
    EXPECT_EQ(back->ProjectName(), QStringLiteral("Shop"));
    EXPECT_EQ(back->BackupMode(), bmSynchronize);
    EXPECT_EQ(back->ProjectPath(), QStringLiteral("/home/u/Projects/Shop.zvp"));

    // A container that already carries a property entry gets exactly one.
    QFile f(e->BackupFilename());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QBuffer again;
    // QBuffer ignores setData while it is open, so the bytes of the finished backup go in before
    // the call to open.
    again.setData(f.readAll());
    again.open(QIODevice::ReadWrite);
    f.close();
    TBackupEntry *e2 = m.SaveBackupFile(&again, bmNormal);
    TZipFileEx zip;
    zip.Open(e2->BackupFilename(), zmRead);
    // A zip may hold two entries of the same name, so counting them catches a property entry that
    // was appended beside the old one instead of replacing it.
    EXPECT_EQ(zip.FileNames().count(QString::fromLatin1(BackupPropertyEntry)), 1);
    zip.Close();
}

// The callback delivers a well-formed zip that lacks Main.zvk, so the refusal rests on the missing
// main module. The manager must then return null, report once, list nothing and leave no partial
// file behind.
TEST_F(BackupTest, NotAContainerIsRefusedAndNothingIsLeft)
{
    TBackupManager m([] { return Info(QStringLiteral("P1"), QStringLiteral("Shop")); });
    m.SetBackupCallback([](QIODevice *s) {
        TZipFileEx zip;
        zip.Open(s, zmWrite);
        zip.Add(QByteArray("x"), QStringLiteral("Other.txt"));
        zip.Close();
    });
    QStringList reports;
    // ForceBackup answers this failure with a null and not with an exception, so the reporter is
    // where the reason shows up. Module and text are joined by a colon to check both in one
    // string.
    m.SetErrorReporter([&](const QString &module, const QString &text) { reports << module + QLatin1Char(':') + text; });
    EXPECT_EQ(m.ForceBackup(bmNormal), nullptr);
    // The checks below index the first report, so a wrong count has to stop the test before them.
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].startsWith(QStringLiteral("TBackupManager.DoCreateBackupEntry:"))) << reports[0].toStdString();
    EXPECT_TRUE(reports[0].contains(QStringLiteral("Check the backup file is abnormal"))) << reports[0].toStdString();
    EXPECT_TRUE(m.BackupList().isEmpty());
    EXPECT_TRUE(QDir(GetBackupDir()).entryList(QDir::Files).isEmpty());
}

// Starts with the folder exactly at the cap: 60 files one second apart, from 00:00:00 to 00:00:59
// on 1 January 2020. One more backup must push out the first of them and leave the total as it
// was.
TEST_F(BackupTest, TheSixtyFirstBackupRemovesTheOldest)
{
    TBackupManager m([] { return Info(QStringLiteral("P1"), QStringLiteral("Shop")); });
    m.SetBackupCallback([](QIODevice *s) { WriteContainer(s); });
    // Older backups listed first, as a listing would leave them.
    for (int i = 0; i < 60; ++i)
        WriteBackup(QStringLiteral("P1"), QStringLiteral("Shop"), QDateTime(QDate(2020, 1, 1), QTime(0, 0)).addSecs(i));
    m.LoadBackups();
    m.WaitForLoad();
    ASSERT_EQ(m.BackupList().size(), 60);
    // The list runs newest first, so the last entry is the file written with i = 0. Its path is
    // copied now because the entry leaves the list during ForceBackup.
    const QString oldest = m.BackupList().last()->BackupFilename();
    EXPECT_TRUE(oldest.contains(QStringLiteral("20200101000000")));

    m.ForceBackup(bmNormal);
    EXPECT_EQ(m.BackupList().size(), 60);
    EXPECT_FALSE(QFile::exists(oldest));
    // Counting the files as well as the entries shows that the list and the folder stay in step.
    EXPECT_EQ(QDir(GetBackupDir()).entryList(QDir::Files).size(), 60);
}

TEST_F(BackupTest, ListingSortsGroupsAndLeavesOutDamagedFiles)
{
    // The offsets of 0, 60, 120 and 30 seconds interleave the two projects and are not written in
    // time order, so neither the order of writing nor time alone gives the expected result.
    const QDateTime base(QDate(2025, 6, 1), QTime(10, 0));
    WriteBackup(QStringLiteral("A"), QStringLiteral("Alpha"), base);
    WriteBackup(QStringLiteral("B"), QStringLiteral("Beta"), base.addSecs(60));
    WriteBackup(QStringLiteral("A"), QStringLiteral("Alpha"), base.addSecs(120));
    WriteBackup(QStringLiteral("B"), QStringLiteral("Beta"), base.addSecs(30));
    const QString noProperty = WriteBackup(QStringLiteral("C"), QStringLiteral("Gamma"), base, false);
    const QString noMain = WriteBackup(QStringLiteral("D"), QStringLiteral("Delta"), base, true, false);
    // The name is a proper backup name and only the content is wrong, so the file has to be
    // refused by reading it.
    QFile junk(GetBackupDir() + QStringLiteral("/{E}-Junk-20250101000000.zbxbak"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a zip");
    // Closing flushes the buffered bytes, so the loader meets the text and not an empty file.
    junk.close();

    // With no project callback the manager covers the whole folder, and this is the case in which
    // AllBackupList is filled.
    TBackupManager all;
    int completions = 0;
    all.SetLoadCompleteCallback([&] { ++completions; });
    all.LoadBackups();
    // The state still reads as loading straight after the call, even with this few files. Reading
    // the lists before WaitForLoad would be too early.
    EXPECT_TRUE(all.IsLoading());
    all.WaitForLoad();
    // The callback fires once for the whole load, not once per file or per project.
    EXPECT_EQ(completions, 1);

    QStringList order;
    for (TBackupEntry *e : all.BackupList())
        order << e->ProjectID() + QLatin1Char(':') + e->BackupTime().toString(QStringLiteral("mmss"));
    // Backups of one project stand together, newest first. Minutes and seconds are enough to tell
    // them apart, as all times lie between 10:00:00 and 10:02:00: the offset of 120 seconds shows
    // as 0200 and that of 30 as 0030.
    EXPECT_EQ(order, (QStringList{"A:0200", "A:0000", "B:0100", "B:0030"}));
    // Each project has one group, in the same order as the flat list, so [1][0] is the newest
    // backup of Beta.
    ASSERT_EQ(all.AllBackupList().size(), 2);
    EXPECT_EQ(all.AllBackupList()[0].size(), 2);
    EXPECT_EQ(all.AllBackupList()[1][0]->ProjectName(), QStringLiteral("Beta"));
    // Not listed, and not removed: what does not read as a backup of ours is not ours to delete.
    EXPECT_TRUE(QFile::exists(noProperty));
    EXPECT_TRUE(QFile::exists(noMain));
    EXPECT_TRUE(QFile::exists(junk.fileName()));

    // A project's manager lists only its own backups and builds no groups.
    TBackupManager one([] { return Info(QStringLiteral("B"), QStringLiteral("Beta")); });
    one.LoadBackups();
    one.WaitForLoad();
    ASSERT_EQ(one.BackupList().size(), 2);
    EXPECT_TRUE(one.AllBackupList().isEmpty());
}

// In BlSimple mode the ID, title and time come from the file name alone. The Alpha file has no
// property entry and is listed all the same, while a full load would leave it out. A name without
// the braces around an ID is skipped.
TEST_F(BackupTest, SimpleListingReadsNamesOnly)
{
    WriteBackup(QStringLiteral("A"), QStringLiteral("Alpha"), QDateTime(QDate(2025, 6, 1), QTime(10, 0)), false);
    QFile odd(GetBackupDir() + QStringLiteral("/nobrace.zbxbak"));
    ASSERT_TRUE(odd.open(QIODevice::WriteOnly));
    odd.close();
    TBackupManager all;
    all.SetLoadMode(BlSimple);
    all.LoadBackups();
    all.WaitForLoad();
    ASSERT_EQ(all.BackupList().size(), 1);
    EXPECT_EQ(all.BackupList()[0]->ProjectID(), QStringLiteral("A"));
    EXPECT_EQ(all.BackupList()[0]->ProjectName(), QStringLiteral("Alpha"));
    EXPECT_EQ(all.BackupList()[0]->BackupTime().date(), QDate(2025, 6, 1));
}

// ReadBackupFileName works on the path text, so none of the files in the table has to exist. The
// ID is what the braces enclose, the time follows the last dash, and what lies between them is the
// title with its own dashes kept.
TEST_F(BackupTest, SimpleNamesKeepEveryCharacterOfTheTitle)
{
    TBackupManager m;
    // The current date is the fallback when a name holds no usable time, be it an impossible month
    // or no time part at all.
    const QDate today = QDate::currentDate();
    const struct {
        const char *file;
        const char *id;
        const char *name;
        QDate date;
    } cases[] = {
        {"{A}-Alpha-20250601100000.zbxbak", "A", "Alpha", QDate(2025, 6, 1)},
        {"{A}-My-Shop-20250601100000.zbxbak", "A", "My-Shop", QDate(2025, 6, 1)}, // the time is the last part
        {"{D}-v1.2 a-b-20250602100000.zbxbak", "D", "v1.2 a-b", QDate(2025, 6, 2)},
        {"{B-1}-Beta-20251399000000.zbxbak", "B-1", "Beta", today}, // month 13
        {"{C}-Gamma.zbxbak", "C", "Gamma", today},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        auto e = m.ReadBackupFileName(GetBackupDir() + QLatin1Char('/') + QLatin1String(c.file));
        ASSERT_TRUE(e);
        EXPECT_EQ(e->ProjectID(), QLatin1String(c.id));
        EXPECT_EQ(e->ProjectName(), QLatin1String(c.name));
        EXPECT_EQ(e->BackupTime().date(), c.date);
    }
    // With either brace missing there is no ID to take, and the result is empty, so a caller has
    // to test it before use.
    EXPECT_FALSE(m.ReadBackupFileName(QStringLiteral("A}-x-20250601100000.zbxbak")));
    EXPECT_FALSE(m.ReadBackupFileName(QStringLiteral("{A-x-20250601100000.zbxbak")));
}

// In a full load the name is not enough: the second file has P1 and Shop in its name just like the
// first, yet it is left out for want of its property entry.
TEST_F(BackupTest, ProjectListingLeavesOutItsBackupWithoutPropertyEntry)
{
    const QDateTime t(QDate(2025, 6, 1), QTime(10, 0));
    const QString good = WriteBackup(QStringLiteral("P1"), QStringLiteral("Shop"), t);
    const QString bare = WriteBackup(QStringLiteral("P1"), QStringLiteral("Shop"), t.addSecs(5), false);
    const QString other = WriteBackup(QStringLiteral("P2"), QStringLiteral("Else"), t, false);
    TBackupManager m([] { return Info(QStringLiteral("P1"), QStringLiteral("Shop")); });
    m.LoadBackups();
    m.WaitForLoad();
    ASSERT_EQ(m.BackupList().size(), 1);
    EXPECT_EQ(m.BackupList()[0]->BackupFilename(), good);
    EXPECT_TRUE(QFile::exists(bare));
    EXPECT_TRUE(QFile::exists(other)); // another project's files are not read at all
}

TEST_F(BackupTest, OversizedPropertyEntryCountsAsDamaged)
{
    QDir().mkpath(GetBackupDir());
    const QString path = GetBackupDir() + QStringLiteral("/{P1}-Shop-20250101000000.zbxbak");
    TZipFileEx zip;
    zip.Open(path, zmWrite);
    zip.Add(QByteArray("<main/>"), QStringLiteral("Main.zvk"));
    // The entry opens with a readable ProjectID line and continues with 102400 filler bytes,
    // 102414 in all, so its size is what sets it apart from an accepted one.
    zip.Add(QByteArray("ProjectID=P1\r\n") + QByteArray(100 * 1024, 'x'), QString::fromLatin1(BackupPropertyEntry));
    zip.Close();
    TBackupManager m;
    // Reading the file directly reports the damage by throwing. The folder load that follows meets
    // the same file and finishes without it.
    EXPECT_THROW(m.ReadBackupFile(path), EHalvikError);
    m.LoadBackups();
    m.WaitForLoad();
    EXPECT_TRUE(m.BackupList().isEmpty());
    EXPECT_TRUE(QFile::exists(path));
}

TEST_F(BackupTest, MissingFolderCompletesAtOnceAndDiskSizeCountsBackupsOnly)
{
    TBackupManager all;
    bool done = false;
    // SetUp has removed the folder, so the load ends inside LoadBackups, before any WaitForLoad. A
    // completion callback must therefore be set before the call, or it would miss this case.
    all.SetLoadCompleteCallback([&] { done = true; });
    all.LoadBackups();
    EXPECT_TRUE(done);
    EXPECT_FALSE(all.IsLoading());
    // A missing folder counts as zero bytes and is not an error.
    EXPECT_EQ(TBackupManager::GetBackupDiskSize(), 0);

    const QString b = WriteBackup(QStringLiteral("A"), QStringLiteral("Alpha"), QDateTime::currentDateTime());
    // The look-alike files get the bytes of a real backup, so content alone cannot decide what is
    // removed.
    const QByteArray backupBytes = zvtest::ReadAll(b);
    // What someone put into the folder, names near a backup's among it, stays; a backup
    // write of ours stopped before its end (its name and head prove it) goes.
    const QString own = ZvOwnTemporaryName(GetBackupDir() + QStringLiteral("/{A}-Alpha-20250101000000.zbxbak"), backupBytes);
    // Pairs a name and content with the expected fate. The row with the zvsave suffix stays in
    // spite of its backup content, because its made-up name is not one that ZvOwnTemporaryName
    // gave.
    const struct
    {
        QString Name;
        QByteArray Bytes;
        bool Removed;
    } files[] = {
        {QStringLiteral("README.txt"), "my notes", false},
        {QStringLiteral("Plan.zv"), backupBytes, false},
        {QStringLiteral("left.tmp"), "12345", false},
        {QStringLiteral("{A}-Alpha-20250101000000.zbxbak.old"), backupBytes, false},
        {QStringLiteral("{A}-Alpha-20250101000000.zbxbak.Ab3xYz"), backupBytes, false},
        {QStringLiteral(".{A}-Alpha-20250101000000.zbxbak.zvsave-0123456789abcdef"), backupBytes, false},
        {QFileInfo(own).fileName(), backupBytes, true},
    };
    for (const auto &f : files) {
        QFile out(QDir(GetBackupDir()).filePath(f.Name));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(f.Bytes);
    }
    QDir().mkpath(GetBackupDir() + QStringLiteral("/sub"));
    QFile inSub(GetBackupDir() + QStringLiteral("/sub/kept.zv"));
    ASSERT_TRUE(inSub.open(QIODevice::WriteOnly));
    inSub.close();

    // This call does more than measure: it also removes the leftover, so it has to run before the
    // existence checks. The sum equals the one real backup, without the look-alikes, the leftover
    // or the file in the subfolder.
    EXPECT_EQ(TBackupManager::GetBackupDiskSize(), QFileInfo(b).size());
    for (const auto &f : files)
        EXPECT_EQ(QFile::exists(QDir(GetBackupDir()).filePath(f.Name)), !f.Removed) << f.Name.toStdString();
    EXPECT_TRUE(QFile::exists(inSub.fileName()));
}

// Two files share the project ID P1, so the recorded path decides whose backup is whose. The first
// forced backup runs with the age limit at 0 and shows the cap of 60 on timed backups; the second
// runs with a limit of 30 days and shows the age rule on kept copies.
TEST_F(BackupTest, TheCapThinsOnlyTheFilesTimedBackupsAndCopiesOfReplacedFilesGoByAgeAlone)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Shop.zv"));
    const QString copy = dir.filePath(QStringLiteral("ShopCopy.zv")); // a Save As copy: the same ID
    for (const QString &f : {file, copy}) {
        QFile out(f);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("zv");
    }
    // These are the settings shared by the whole process, so a changed age would carry over into
    // later tests.
    TProjectData *options = GetAppOption()->Project();
    const int savedAge = options->KeptBackupMaxAgeDays;
    // Puts the age back from its destructor, because a failed ASSERT returns from the test at once
    // and would skip a plain assignment at the end.
    struct TRestore {
        TProjectData *O;
        int Age;
        ~TRestore() { O->KeptBackupMaxAgeDays = Age; }
    } restore{options, savedAge};
    // Zero switches the age rule off, so the copies that are 100 days old must survive the first
    // forced backup.
    options->KeptBackupMaxAgeDays = 0;

    // A fixed time, also given to the manager as its clock, keeps the ages at 100 and 10 days on
    // whatever day the test runs.
    const QDateTime now(QDate(2025, 6, 1), QTime(12, 0));
    const QDateTime base = now.addDays(-100);
    // The oldest of all: copies of files something wrote over, kept for this file.
    const QString replaced = WriteBackup(QStringLiteral("P1"), QStringLiteral("Shop"), base, true, true, bmReplacedFile, file);
    const QString beforeRestore =
        WriteBackup(QStringLiteral("P1"), QStringLiteral("Shop"), base.addSecs(1), true, true, bmBeforeRestore, file);
    const QString converted =
        WriteBackup(QStringLiteral("P1"), QStringLiteral("Shop"), base.addSecs(2), true, true, bmProjectCovert, file);
    // The copy's own timed backups, older than this file's: never this file's to thin.
    QStringList copies;
    // These start 10 seconds after base, while the 60 timed ones start a day later. A cap that
    // went by project ID alone would delete these first.
    for (int i = 0; i < 3; ++i)
        copies << WriteBackup(QStringLiteral("P1"), QStringLiteral("ShopCopy"), base.addSecs(10 + i), true, true, bmNormal,
                              copy);
    QStringList timed;
    for (int i = 0; i < 60; ++i)
        timed << WriteBackup(QStringLiteral("P1"), QStringLiteral("Shop"), base.addDays(1).addSecs(i), true, true, bmNormal,
                             file);

    TBackupProjectInfo info = Info(QStringLiteral("P1"), QStringLiteral("Shop"));
    // The path from Info is made up. The real one takes its place, as it is compared with the path
    // recorded in the backups.
    info.FileName = file;
    TBackupManager m([info] { return info; });
    m.SetClock([now] { return now; });
    m.SetBackupCallback([](QIODevice *s) { WriteContainer(s); });
    m.LoadBackups();
    m.WaitForLoad();
    // 60 timed backups and 3 kept copies. Counting the other file's three as well would give 66.
    ASSERT_EQ(m.BackupList().size(), 63) << "the copy's backups are not this file's";

    ASSERT_NE(m.ForceBackup(bmNormal), nullptr);
    EXPECT_FALSE(QFile::exists(timed.first())) << "the 61st timed backup thins the oldest timed one";
    for (const QString &f : timed.mid(1))
        EXPECT_TRUE(QFile::exists(f));
    for (const QString &f : {replaced, beforeRestore, converted})
        EXPECT_TRUE(QFile::exists(f)) << f.toStdString();
    for (const QString &f : copies)
        EXPECT_TRUE(QFile::exists(f)) << f.toStdString();
    // Kept copies listed as what they are.
    QMap<TBackupMode, int> modes;
    for (TBackupEntry *e : m.BackupList())
        ++modes[e->BackupMode()];
    // One timed backup was thinned and one was added, so the count is again 60, and the kept
    // copies took up no room under the cap.
    EXPECT_EQ(modes.value(bmNormal), 60);
    EXPECT_EQ(modes.value(bmReplacedFile), 1);
    EXPECT_EQ(modes.value(bmBeforeRestore), 1);
    EXPECT_EQ(modes.value(bmProjectCovert), 1);

    // The age the options set removes kept copies older than it, and only those.
    const QString recent =
        WriteBackup(QStringLiteral("P1"), QStringLiteral("Shop"), now.addDays(-10), true, true, bmReplacedFile, file);
    // The new file was written directly to the folder, so the manager knows of it only after
    // another load.
    m.LoadBackups();
    m.WaitForLoad();
    // Copies from about 100 days before the fixed clock are now past the limit, and the one from
    // 10 days before is not. The other file's backups are just as old but stay, since they do not
    // belong to this file.
    options->KeptBackupMaxAgeDays = 30;
    ASSERT_NE(m.ForceBackup(bmNormal), nullptr);
    for (const QString &f : {replaced, beforeRestore, converted})
        EXPECT_FALSE(QFile::exists(f)) << f.toStdString();
    EXPECT_TRUE(QFile::exists(recent));
    for (const QString &f : copies)
        EXPECT_TRUE(QFile::exists(f)) << f.toStdString();
}

// Checks which backups a manager claims for its project. The ID has to match first; then either
// the recorded path names the project's file, or that path leads nowhere and the recorded identity
// is the file's, or no path was recorded at all.
TEST_F(BackupTest, AProjectsBackupsAreThoseOfItsFileByPathOrIdentity)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Other.zv"));
    const QString copy = dir.filePath(QStringLiteral("OtherCopy.zv"));
    // The identities of both files are taken further down, so the files have to exist by then.
    for (const QString &f : {file, copy}) {
        QFile out(f);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("zv");
    }
    const QDateTime t(QDate(2025, 6, 1), QTime(10, 0));
    // No path is recorded here, as for a project not yet saved, so all three P1 listings below
    // include it.
    const QString unsaved = WriteBackup(QStringLiteral("P1"), QStringLiteral("Project"), t);
    const QString ofFile = WriteBackup(QStringLiteral("P1"), QStringLiteral("Other"), t.addSecs(1), true, true, bmNormal, file);
    const QString ofCopy =
        WriteBackup(QStringLiteral("P1"), QStringLiteral("OtherCopy"), t.addSecs(2), true, true, bmNormal, copy);
    // The extra /./ spells the path of the same file differently, so comparing the raw strings
    // would miss this backup.
    const QString spelled = WriteBackup(QStringLiteral("P1"), QStringLiteral("OtherCopy"), t.addSecs(3), true, true,
                                        bmNormal, dir.path() + QStringLiteral("/./OtherCopy.zv"));
    // Made of the copy under a name it no longer has: known by the identity it recorded.
    const QString moved = WriteBackup(QStringLiteral("P1"), QStringLiteral("Old"), t.addSecs(4), true, true, bmNormal,
                                      dir.filePath(QStringLiteral("Old.zv")), TZvFileIdentity::Of(copy).ToString());
    // A file gone whose identity is another's.
    const QString gone = WriteBackup(QStringLiteral("P1"), QStringLiteral("Gone"), t.addSecs(5), true, true, bmNormal,
                                     dir.filePath(QStringLiteral("Gone.zv")), TZvFileIdentity::Of(file).ToString());
    // It has the same path as the copy's backup but another project ID, which shows that a
    // matching path is not enough.
    const QString another = WriteBackup(QStringLiteral("P2"), QStringLiteral("OtherCopy"), t.addSecs(6), true, true,
                                        bmNormal, copy);

    // Asks a fresh manager each time and returns paths, not entries, as the manager ends with the
    // call. The result is sorted, and so are the expected lists, which keeps the order of listing
    // out of the comparison.
    const auto listed = [](const QString &AFile, const QString &AID) {
        TBackupProjectInfo info;
        info.ID = AID;
        info.FileName = AFile;
        TBackupManager m([info] { return info; });
        m.LoadBackups();
        m.WaitForLoad();
        QStringList files;
        for (TBackupEntry *e : m.BackupList())
            files << e->BackupFilename();
        files.sort();
        return files;
    };
    QStringList want{unsaved, ofCopy, spelled, moved};
    want.sort();
    EXPECT_EQ(listed(copy, QStringLiteral("P1")), want);
    // The backup titled Gone belongs here through its identity alone, as its recorded path was
    // never created.
    want = QStringList{unsaved, ofFile, gone};
    want.sort();
    EXPECT_EQ(listed(file, QStringLiteral("P1")), want);
    // Never saved: only what was made without a file.
    EXPECT_EQ(listed(QString(), QStringLiteral("P1")), QStringList{unsaved});
    // The backup without a path is missing here because it carries P1, so the ID rule holds for
    // unsaved projects too.
    EXPECT_EQ(listed(copy, QStringLiteral("P2")), QStringList{another});
}

// This form of ForceBackup takes the container from a file on disk, so the manager needs no backup
// callback.
TEST_F(BackupTest, ProjectFileOnDiskIsBackedUpBeforeAnUpgrade)
{
    TBackupManager m([] { return Info(QStringLiteral("P9"), QStringLiteral("Old")); });
    const QString project = QDir(qEnvironmentVariable("ZORVANE_DATA_DIR")).filePath(QStringLiteral("old.zvp"));
    {
        // Leaving the inner scope destroys the QFile, which flushes and closes it, so the backup
        // is taken from a complete container.
        QFile f(project);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The content differs from WriteContainer's default, so finding it in the backup proves
        // that it came from this file.
        WriteContainer(&f, "<old/>");
    }
    TBackupEntry *e = m.ForceBackup(project);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(m.ReadBackupFile(e->BackupFilename())->BackupMode(), bmProjectCovert);
    TZipFileEx zip;
    zip.Open(e->BackupFilename(), zmRead);
    QByteArray main;
    zip.Read(QStringLiteral("Main.zvk"), main);
    zip.Close();
    EXPECT_EQ(main, QByteArray("<old/>"));

    // A missing project file throws, unlike a refused container, which gives null. The list keeps
    // just the entry made before.
    EXPECT_THROW(m.ForceBackup(project + QStringLiteral(".missing")), EHalvikError);
    EXPECT_EQ(m.BackupList().size(), 1);
}

} // namespace

// The function passed in decides the kind of manager: a filled one binds it to a project, while {}
// gives an empty one and with it a manager for the whole folder.
TEST(BackupFactory, MakesProjectAndFolderWideManagers)
{
    auto project = TBackupFactory::CreateBackupManager([] {
        TBackupProjectInfo info;
        info.ID = QStringLiteral("A1000000-0000-4000-8000-0000000000AA");
        info.Name = QStringLiteral("Shop");
        return info;
    });
    ASSERT_TRUE(project);
    EXPECT_TRUE(project->HasProject());
    auto folderWide = TBackupFactory::CreateBackupManager({});
    ASSERT_TRUE(folderWide);
    EXPECT_FALSE(folderWide->HasProject());
}
