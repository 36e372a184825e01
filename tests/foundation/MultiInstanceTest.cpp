/*
 * Checks how program instances share open projects, used ports and sign-in state through a state
 * file in a common folder. One test starts this same executable as a second process and
 * synchronises with it through marker files. Others place two managers on one folder within a
 * single process, or write a damaged state file by hand. CheckService is the step by which a
 * manager notices what others changed or that a process has gone.
 */
#include <foundation/UMultiInstanceService.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>
#include "TestSupport.h"
#include "ZvLocalService.h"

namespace {

// Carries the shared folder to the child and also acts as the switch: without it the child test
// skips itself.
const char *ChildDirVar = "ZV_INSTANCE_CHILD_DIR";

class UserListener : public IUserInfoChange
{
public:
    int Reloads = 0;
    void ReloadUserInfo() override { ++Reloads; }
};

// Replaces the real bind test, so the expected port depends on the shared table and not on what
// the machine is running.
bool AllPortsFree(int) { return true; }

} // namespace

// Runs only as the child process started by TwoProcessesSeeEachOther.
TEST(MultiInstanceChild, HoldsAProjectAndAPort)
{
    const QString Dir = qEnvironmentVariable(ChildDirVar);
    if (Dir.isEmpty())
        GTEST_SKIP() << "child part of a two-process test";
    TMultiInstanceManager M(Dir, false);
    M.SetHasMainWindow(true);
    bool Restored = false;
    // Only sets a flag; the loop below creates the marker file that the parent waits for.
    M.OnRestoreRequest = [&](const QString &Path) { Restored = Path.endsWith(QLatin1String("child.zv")); };
    M.IncrementProcessCount();
    M.SetOpenProject(Dir + QStringLiteral("/child.zv"));
    M.SetUsePort(6568);
    // Must come last: once the parent sees this file, it relies on the count, the project and the
    // port being registered.
    QFile(Dir + QStringLiteral("/child.ready")).open(QIODevice::WriteOnly);
    QElapsedTimer T;
    T.start();
    // Stays alive so that the parent can query it, but ends after 30 seconds if nobody kills it.
    // Events have to be processed here, since the thread never returns to a normal event loop.
    while (T.elapsed() < 30000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (Restored)
            QFile(Dir + QStringLiteral("/child.restored")).open(QIODevice::WriteOnly);
        QThread::msleep(20);
    }
}

TEST(MultiInstance, TwoProcessesSeeEachOther)
{
    QTemporaryDir Dir;
    // Declared after Dir and therefore destroyed first: if an assertion leaves the test early, the
    // child is killed before its folder is removed.
    QProcess Child;
    QProcessEnvironment Env = zvtest::ChildTestEnvironment();
    Env.insert(QString::fromLatin1(ChildDirVar), Dir.path());
    Child.setProcessEnvironment(Env);
    Child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=MultiInstanceChild.*")});
    ASSERT_TRUE(Child.waitForStarted(zvtest::WaitCeilingMs));
    QElapsedTimer T;
    T.start();
    while (!QFile::exists(Dir.path() + QStringLiteral("/child.ready")) && T.elapsed() < 15000)
        QThread::msleep(20);
    ASSERT_TRUE(QFile::exists(Dir.path() + QStringLiteral("/child.ready")));

    TMultiInstanceManager M(Dir.path(), false);
    M.PortTest = AllPortsFree;
    M.SetHasMainWindow(true);
    M.IncrementProcessCount();
    // Afterwards the count is 2, the child and this process, and the temporary files must stay
    // because another instance may be using them.
    M.CheckService();
    EXPECT_EQ(M.GetProcessCount(), 2);
    EXPECT_FALSE(M.IsNeedCleanTemp());
    // Paths are compared in canonical form: another spelling of the same file counts.
    EXPECT_TRUE(M.IsProjectOpened(Dir.path() + QStringLiteral("/./child.zv")));
    // Upper and lower case are distinct, so this names a different file.
    EXPECT_FALSE(M.IsProjectOpened(Dir.path() + QStringLiteral("/CHILD.zv")));
    // The child holds 6568, so the next candidate is offered.
    EXPECT_EQ(M.GetAvailablePort(), 6569);

    // Our own open project is not "opened elsewhere", and both changes survive
    // (each change reloads before it writes).
    M.SetOpenProject(Dir.path() + QStringLiteral("/mine.zv"));
    EXPECT_FALSE(M.IsProjectOpened(Dir.path() + QStringLiteral("/mine.zv")));
    EXPECT_TRUE(M.IsProjectOpened(Dir.path() + QStringLiteral("/child.zv")));

    EXPECT_TRUE(M.OpenProjectByExternalInstance(Dir.path() + QStringLiteral("/child.zv"))) << "the other one answered";
    T.restart();
    // The marker proves that the callback really ran in the other process, beyond the true
    // returned here.
    while (!QFile::exists(Dir.path() + QStringLiteral("/child.restored")) && T.elapsed() < 10000)
        QThread::msleep(20);
    EXPECT_TRUE(QFile::exists(Dir.path() + QStringLiteral("/child.restored")));

    // Killing gives the child no chance to sign off, so its entries are left for CheckService to
    // drop.
    Child.kill();
    // The process has to be gone before the check, or it would still count as alive.
    ASSERT_TRUE(Child.waitForFinished(zvtest::WaitCeilingMs));
    M.CheckService();
    EXPECT_EQ(M.GetProcessCount(), 1);
    EXPECT_TRUE(M.IsNeedCleanTemp());
    EXPECT_FALSE(M.IsProjectOpened(Dir.path() + QStringLiteral("/child.zv")));
}

TEST(MultiInstance, PortsFollowTheTableAndABindTest)
{
    QTemporaryDir Dir;
    TMultiInstanceManager M(Dir.path(), false);
    QList<int> Busy;
    // Captures Busy by reference, so ports added later affect the following calls.
    M.PortTest = [&](int Port) { return !Busy.contains(Port); };
    EXPECT_EQ(M.GetAvailablePort(), 6568);
    M.SetUsePort(6568);
    EXPECT_EQ(M.GetAvailablePort(), 6569);
    M.SetUsePort(6569);
    EXPECT_EQ(M.GetAvailablePort(), 6560);
    Busy << 6560; // taken by another program: skipped although free in the table
    EXPECT_EQ(M.GetAvailablePort(), 6561);
    // Marks every candidate except 6485, whatever its place in the order, so that exactly one is
    // left to find.
    for (int P : TMultiInstanceManager::PortCandidates())
        if (P != 6485)
            M.SetUsePort(P);
    EXPECT_EQ(M.GetAvailablePort(), 6485);
    M.SetUsePort(6485);
    EXPECT_EQ(M.GetAvailablePort(), TMultiInstanceManager::FallbackPort);
    // A released port is offered again and takes precedence over the fallback.
    M.ReleaseProt(6570);
    EXPECT_EQ(M.GetAvailablePort(), 6570);
}

// Two managers on one folder play two instances. A change by one must reload the other's listener
// on its next check, and further checks must not repeat it.
TEST(MultiInstance, SignInChangesReachOtherInstancesOnce)
{
    QTemporaryDir Dir;
    TMultiInstanceManager A(Dir.path(), false);
    TMultiInstanceManager B(Dir.path(), false);
    UserListener L;
    B.RegisterUserNotification(&L);
    A.SetUserLogin(true);
    B.CheckService();
    EXPECT_EQ(L.Reloads, 1);
    B.SetUserLogin(true); // answers A's change: keeps the code, so A does not reload
    UserListener LA;
    A.RegisterUserNotification(&LA);
    A.CheckService();
    EXPECT_EQ(LA.Reloads, 0);
    EXPECT_TRUE(A.GetUserLogin());
    B.CheckService();
    EXPECT_EQ(L.Reloads, 1);
}

TEST(MultiInstance, DisabledInstanceWritesNothingAndDamagedStateIsIgnored)
{
    QTemporaryDir Dir;
    {
        TMultiInstanceManager M(Dir.path(), false);
        // Has to precede the first change, or the state file would already have been written.
        M.SetEnable(false);
        M.IncrementProcessCount();
        M.SetOpenProject(Dir.path() + QStringLiteral("/x.zv"));
        EXPECT_EQ(M.GetProcessCount(), 1); // its own view still answers
        EXPECT_FALSE(QFile::exists(M.StateFile()));
    }
    QFile F(Dir.path() + QStringLiteral("/instances.xml"));
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    // The XML breaks off inside a tag. The readable count of 3 must not be used either: the
    // manager starts from 0 and can still register itself.
    F.write("<Zorvane><multiProcess count='3'><process handle=");
    F.close();
    TMultiInstanceManager M(Dir.path(), false);
    M.CheckService();
    EXPECT_EQ(M.GetProcessCount(), 0);
    M.IncrementProcessCount();
    EXPECT_EQ(M.GetProcessCount(), 1);
}

// Cut to a signed 32-bit number, each of these handles becomes zero or negative: 1 << 40 leaves 0,
// and 1 << 31 becomes the lowest negative value.
TEST(MultiInstance, AHandleThatIsNoProcessIDIsNeverAlive)
{
    // 4294967295 cut down to a process ID is -1, which every process answers.
    for (const qint64 Handle : {qint64(0), qint64(-1), qint64(4294967295LL), qint64(1) << 40, qint64(1) << 31})
        EXPECT_FALSE(TMultiInstanceManager::IsProcessAlive(Handle)) << Handle;
    // The counter-check: a real process ID must still be recognised, so rejecting everything would
    // not pass.
    EXPECT_TRUE(TMultiInstanceManager::IsProcessAlive(QCoreApplication::applicationPid()));

    // A damaged state file's entry with such a handle holds no project open.
    QTemporaryDir Dir;
    QFile F(Dir.path() + QStringLiteral("/instances.xml"));
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    // %2F is a percent-encoded slash, so the entry names a.zv inside the temporary folder.
    F.write("<Zorvane><projects><project path='" + QFile::encodeName(Dir.path()) +
            "%2Fa.zv' handle='4294967295'/></projects></Zorvane>");
    F.close();
    TMultiInstanceManager M(Dir.path(), false);
    EXPECT_FALSE(M.IsProjectOpened(Dir.path() + QStringLiteral("/a.zv")));
}
