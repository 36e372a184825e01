/*
 * Checks the list of recently opened projects: its order, its size limit, its storage as JSON and
 * the change messages it sends. Most tests give a manager a temporary configuration folder and
 * feed it project files that really exist, because a path without a file is not listed. What a
 * manager holds in memory is compared with what Stored() reads from disk on its own. Several
 * managers on one folder play the part of several running instances or of a restart. The last test
 * goes through the process-wide manager instead and must clear and release it.
 */
#include <shell/UHistoryProjectManager.h>
#include <shell/UShellProjectShell.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

/** A configuration folder and project files of their own. */
class RecentProjectsTest : public ::testing::Test
{
protected:
    // Gives the path for an index, 1 becoming p01.zv, and creates an empty file there if none
    // exists. Calling it again after a removal therefore brings the file back.
    QString Project(int AIndex)
    {
        const QString path = Projects.filePath(QStringLiteral("p%1.zv").arg(AIndex, 2, 10, QLatin1Char('0')));
        if (!QFile::exists(path)) {
            QFile f(path);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        }
        return path;
    }
    QString ConfigFile(const char *AName) const { return Config.filePath(QString::fromLatin1(AName)); }
    void Write(const char *AName, const QByteArray &ABytes) const
    {
        QFile f(ConfigFile(AName));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ABytes);
    }
    // Gives an empty list for a missing file as well as for one that does not parse, because a
    // failed parse yields an empty object and so an empty array.
    QStringList Stored() const
    {
        QFile f(ConfigFile(THistoryOption::FileName));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList list;
        for (const QJsonValue &v : QJsonDocument::fromJson(f.readAll()).object().value("history").toArray())
            list << v.toString();
        return list;
    }
    QTemporaryDir Config, Projects;
};

/** Counts the change messages of a list. */
class TCounter : public IObserver
{
public:
    // Registers itself with the manager and unregisters in the destructor, so a counter must be
    // declared after its manager and thus be destroyed before it.
    explicit TCounter(THistoryProjectManager &AManager) : FManager(AManager) { AManager.Observable()->RegObserver(this); }
    ~TCounter() override { FManager.Observable()->UnRegObserver(this); }
    void DoObserverNotify(TMessage *AMsg) override
    {
        if (dynamic_cast<THistoryProjectChangeMessage *>(AMsg))
            ++Count;
    }
    int Count = 0;

private:
    THistoryProjectManager &FManager;
};

} // namespace

TEST_F(RecentProjectsTest, TheTwentyFirstDropsTheOldestAndTheSameProjectTwiceNotifiesOnce)
{
    THistoryProjectManager m(Config.path());
    TCounter changes(m);
    for (int i = 1; i <= 21; ++i)
        m.AddProject(Project(i));
    ASSERT_EQ(m.HistoryList().size(), THistoryProjectManager::MaxCount);
    EXPECT_EQ(m.HistoryList().first(), Project(21));
    // Projects 21 down to 2 remain, which makes 20 entries; number 1 was pushed out.
    EXPECT_EQ(m.HistoryList().last(), Project(2)) << "the oldest went";
    EXPECT_EQ(Stored(), m.HistoryList());
    EXPECT_EQ(changes.Count, 21);
    m.AddProject(Project(21));
    EXPECT_EQ(changes.Count, 21) << "the current project again changes nothing";
    // An older one comes back to the top.
    m.AddProject(Project(5));
    EXPECT_EQ(m.HistoryList().first(), Project(5));
    // The entry is moved, not copied, and the move counts as one more change: 21 becomes 22.
    EXPECT_EQ(m.HistoryList().count(Project(5)), 1);
    EXPECT_EQ(changes.Count, 22);
}

TEST_F(RecentProjectsTest, ADeletedFileBecomesCurrentButIsNotListed)
{
    THistoryProjectManager m(Config.path());
    m.AddProject(Project(1));
    // The path is kept in a variable, since another call of Project(2) would create the file
    // again.
    const QString gone = Project(2);
    QFile::remove(gone);
    TCounter changes(m);
    m.AddProject(gone);
    EXPECT_EQ(m.CurrentProjectFileName(), gone);
    EXPECT_EQ(m.HistoryList(), QStringList{Project(1)});
    EXPECT_EQ(changes.Count, 0);
    // Files gone since are dropped when the file is read again.
    QFile::remove(Project(1));
    THistoryProjectManager again(Config.path());
    EXPECT_TRUE(again.HistoryList().isEmpty());
}

TEST_F(RecentProjectsTest, AnotherInstancesEntryJoinsAtTheEndOnTheNextAdd)
{
    // Both managers are made while the folder is empty, so neither knows of the entries the other
    // adds later.
    THistoryProjectManager first(Config.path());
    THistoryProjectManager second(Config.path());
    first.AddProject(Project(1));
    first.AddProject(Project(2));
    second.Clean(Project(9));  // a removal writes without taking the others' entries in
    EXPECT_TRUE(second.HistoryList().isEmpty());
    // The first manager still holds 2 and 1 in memory, so its add leaves 3, 2, 1 in the file.
    first.AddProject(Project(3));
    second.AddProject(Project(4));
    // The second manager's own list was empty: its new entry 4 comes first and the file's 3, 2, 1
    // follow in their order.
    EXPECT_EQ(second.HistoryList(), (QStringList{Project(4), Project(3), Project(2), Project(1)}));
    EXPECT_EQ(Stored(), second.HistoryList());
    // Clean and CleanAll write the list as it is.
    second.Clean(Project(2));
    EXPECT_EQ(Stored(), (QStringList{Project(4), Project(3), Project(1)}));
    second.CleanAll();
    EXPECT_TRUE(Stored().isEmpty());
}

TEST_F(RecentProjectsTest, TheOldFileIsMigratedAndADamagedFileGivesAnEmptyList)
{
    // The old file names 7, 8, 7 again and a path that does not exist; the repeat and the missing
    // file drop out, which leaves 7, 8.
    const QByteArray old = "{\"history\": [\"" + Project(7).toUtf8() + "\", \"" + Project(8).toUtf8() + "\", \"" +
                           Project(7).toUtf8() + "\", \"/no/such/file.zv\"]}";
    Write(THistoryOption::OldFileName, old);
    {
        THistoryProjectManager m(Config.path());
        EXPECT_EQ(m.HistoryList(), (QStringList{Project(7), Project(8)}));
        EXPECT_TRUE(QFile::exists(ConfigFile(THistoryOption::FileName)));
    }
    // The new file wins over the old one from now on.
    Write(THistoryOption::FileName, "{\"history\": [\"" + Project(8).toUtf8() + "\"]}");
    EXPECT_EQ(THistoryProjectManager(Config.path()).HistoryList(), QStringList{Project(8)});

    // In turn: JSON cut short, no JSON, an array at the top, a history that is not an array, and
    // an empty file.
    const QList<QByteArray> damaged = {"{\"history\": [", "not json", "[1, 2]", "{\"history\": 5}", ""};
    for (const QByteArray &bytes : damaged) {
        Write(THistoryOption::FileName, bytes);
        THistoryProjectManager m(Config.path());
        EXPECT_TRUE(m.HistoryList().isEmpty()) << bytes.constData();
        m.AddProject(Project(1));
        EXPECT_EQ(Stored(), QStringList{Project(1)}) << "a damaged file is replaced by a good one";
    }
    // A list that turns to something else keeps what came before.
    Write(THistoryOption::FileName, "{\"history\": [\"" + Project(8).toUtf8() + "\", 3, \"" + Project(7).toUtf8() + "\"]}");
    // Reading stops at the number 3, so 7 is not taken although it is a valid entry.
    EXPECT_EQ(THistoryProjectManager(Config.path()).HistoryList(), QStringList{Project(8)});
}

TEST_F(RecentProjectsTest, TheShellPassesOpenedProjectsToTheRecentList)
{
    // No earlier test may have left the process-wide manager behind, or the shell could not be
    // shown to create it.
    ASSERT_FALSE(HasHistoryProjectManager());
    TShellProjectShell shell;
    shell.AddProject(Project(3));
    ASSERT_TRUE(HasHistoryProjectManager());
    EXPECT_EQ(HistoryProjectManager()->CurrentProjectFileName(), Project(3));
    EXPECT_EQ(HistoryProjectManager()->HistoryList().value(0), Project(3));
    // The program's list lives in the run's own data folder: leave it as found.
    HistoryProjectManager()->CleanAll();
    // Releasing it makes HasHistoryProjectManager() false again, which the assertion at the top of
    // this test relies on when tests are repeated in one process.
    ReleaseHistoryProjectManager();
}
