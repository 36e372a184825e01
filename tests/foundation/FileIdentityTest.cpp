// One file reached by several paths (hard links, a folder through a symbolic link, the
// same folder by another spelling) is known as one; a file written by another program
// is told from the one a window read; a file marked open is seen as open through every
// path, from another process too.
#include "TestSupport.h"

#include <foundation/HalvikSystemUtils.h>
#include <foundation/UMultiInstanceService.h>
#include <foundation/ZvFileIdentity.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

const char *MarkChildVar = "ZV_FILE_MARK_CHILD";

void Write(const QString &APath, const QByteArray &ABytes)
{
    QFile F(APath);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate)) << APath.toStdString();
    F.write(ABytes);
}

/** What a save does: a new file renamed over the old one. */
void Replace(const QString &APath, const QByteArray &ABytes)
{
    QSaveFile F(APath);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(ABytes);
    ASSERT_TRUE(F.commit());
}

/** A folder holding "Plan.zv", a hard link "Link.zv" to it, a folder "Via" that is a
 *  symbolic link to the folder, and an unrelated "Copy.zv" of the same bytes. */
class FileIdentity : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(Real()));
        Write(Plan(), "project bytes");
        ASSERT_EQ(::link(QFile::encodeName(Plan()).constData(), QFile::encodeName(Link()).constData()), 0);
        ASSERT_TRUE(QFile::link(Real(), Root.filePath(QStringLiteral("Via"))));
        Write(Copy(), "project bytes");
    }
    QString Real() const { return Root.filePath(QStringLiteral("real")); }
    QString Plan() const { return Real() + QStringLiteral("/Plan.zv"); }
    QString Link() const { return Real() + QStringLiteral("/Link.zv"); }
    QString Via(const QString &AName) const { return Root.filePath(QStringLiteral("Via/") + AName); }
    QString Copy() const { return Real() + QStringLiteral("/Copy.zv"); }

    QTemporaryDir Root;
};

} // namespace

TEST_F(FileIdentity, EveryPathToOneFileIsThatFileAndNoOther)
{
    struct TCase {
        QString A, B;
        bool Same;
        const char *Why;
    };
    const QList<TCase> cases = {
        {Plan(), Link(), true, "a hard link"},
        {Plan(), Via(QStringLiteral("Plan.zv")), true, "a folder through a symbolic link"},
        {Link(), Via(QStringLiteral("Plan.zv")), true, "a hard link through the linked folder"},
        {Plan(), Real() + QStringLiteral("/../real/./Plan.zv"), true, "another spelling"},
        {Plan(), Copy(), false, "a copy of the same bytes"},
        {Real() + QStringLiteral("/New.zv"), Via(QStringLiteral("New.zv")), true, "a file not made yet, by its place"},
        {Real() + QStringLiteral("/New.zv"), Plan(), false, "a file not made yet and a file"},
        {QString(), QString(), false, "no path"},
    };
    for (const TCase &c : cases) {
        EXPECT_EQ(IsSameFile(c.A, c.B), c.Same) << c.Why;
        EXPECT_EQ(IsSameFile(c.B, c.A), c.Same) << c.Why;
    }
    EXPECT_EQ(FileIdentityOf(Plan()), FileIdentityOf(Via(QStringLiteral("Link.zv"))));
    EXPECT_FALSE(FileIdentityOf(Real() + QStringLiteral("/New.zv")).Valid);
    EXPECT_NE(FileIdentityOf(Real() + QStringLiteral("/New.zv")), FileIdentityOf(Real() + QStringLiteral("/New.zv")))
        << "nothing there is no file to be the same as";
}

TEST_F(FileIdentity, AStampTellsAnotherProgramsWriteFromTheSameBytesWrittenAgain)
{
    const TFileStamp stamp = TFileStamp::Of(Plan(), "project bytes");
    ASSERT_FALSE(stamp.IsEmpty());
    EXPECT_EQ(CheckFileStamp(Plan(), stamp), TFileStampCheck::Unchanged);
    EXPECT_EQ(CheckFileStamp(Link(), stamp), TFileStampCheck::Unchanged) << "the same file by its other name";

    // The same bytes written again, in place or by a save's rename: nothing to lose.
    Write(Plan(), "project bytes");
    EXPECT_EQ(CheckFileStamp(Plan(), stamp), TFileStampCheck::Unchanged);
    Replace(Plan(), "project bytes");
    EXPECT_EQ(CheckFileStamp(Plan(), stamp), TFileStampCheck::Unchanged);

    // Other bytes of the same size, in place through the hard link and by a rename.
    Write(Link(), "PROJECT bytes");
    EXPECT_EQ(CheckFileStamp(Link(), stamp), TFileStampCheck::Changed);
    Replace(Plan(), "other project");
    EXPECT_EQ(CheckFileStamp(Via(QStringLiteral("Plan.zv")), stamp), TFileStampCheck::Changed);

    ASSERT_TRUE(QFile::remove(Plan()));
    EXPECT_EQ(CheckFileStamp(Plan(), stamp), TFileStampCheck::Missing);
    EXPECT_EQ(CheckFileStamp(Plan(), TFileStamp()), TFileStampCheck::Unchanged) << "an empty stamp checks nothing";
}

TEST_F(FileIdentity, AMarkIsSeenThroughEveryPathUntilItGoes)
{
    EXPECT_FALSE(TFileOpenMark::IsMarked(Plan()));
    {
        TFileOpenMark mark;
        ASSERT_TRUE(mark.Take(Link()));
        EXPECT_EQ(mark.Identity(), FileIdentityOf(Plan()));
        for (const QString &path : {Plan(), Link(), Via(QStringLiteral("Plan.zv")), Via(QStringLiteral("Link.zv"))})
            EXPECT_TRUE(TFileOpenMark::IsMarked(path)) << path.toStdString();
        EXPECT_FALSE(TFileOpenMark::IsMarked(Copy()));
        // Another descriptor of this process, opened and closed, leaves the mark alone.
        {
            QFile other(Plan());
            ASSERT_TRUE(other.open(QIODevice::ReadOnly));
        }
        EXPECT_TRUE(TFileOpenMark::IsMarked(Plan()));
        mark.Release();
        EXPECT_FALSE(TFileOpenMark::IsMarked(Plan()));
        ASSERT_TRUE(mark.Take(Plan()));
    }
    EXPECT_FALSE(TFileOpenMark::IsMarked(Plan())) << "the mark goes with its owner";
    TFileOpenMark none;
    EXPECT_FALSE(none.Take(Real() + QStringLiteral("/New.zv")));
    EXPECT_FALSE(none.Take(Real()));
    EXPECT_FALSE(none.IsHeld());
}

// Runs only as the child process started by AMarkOfAnotherProcessIsSeenUntilItEnds.
TEST(FileIdentityChild, HoldsAMark)
{
    const QString path = qEnvironmentVariable(MarkChildVar);
    if (path.isEmpty())
        GTEST_SKIP() << "child part of a two-process test";
    TFileOpenMark mark;
    ASSERT_TRUE(mark.Take(path));
    QFile(path + QStringLiteral(".ready")).open(QIODevice::WriteOnly);
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(path + QStringLiteral(".stop")) && t.elapsed() < 60000)
        QThread::msleep(10);
}

TEST_F(FileIdentity, AMarkOfAnotherProcessIsSeenUntilItEnds)
{
    QProcess child;
    QProcessEnvironment env = zvtest::ChildTestEnvironment();
    env.insert(QString::fromLatin1(MarkChildVar), Via(QStringLiteral("Link.zv")));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=FileIdentityChild.*")});
    ASSERT_TRUE(child.waitForStarted(30000));
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(Via(QStringLiteral("Link.zv.ready"))) && child.state() == QProcess::Running &&
           t.elapsed() < 30000)
        QThread::msleep(10);
    ASSERT_TRUE(QFile::exists(Via(QStringLiteral("Link.zv.ready"))));
    EXPECT_TRUE(TFileOpenMark::IsMarked(Plan()));
    Write(Via(QStringLiteral("Link.zv.stop")), "");
    ASSERT_TRUE(child.waitForFinished(30000));
    EXPECT_EQ(child.exitCode(), 0);
    EXPECT_FALSE(TFileOpenMark::IsMarked(Plan()));
}

TEST_F(FileIdentity, AnInstanceHoldingAProjectHoldsItByEveryPath)
{
    QTemporaryDir state;
    TMultiInstanceManager holder(state.path(), false);
    holder.SetOpenProject(Link());
    const TFileIdentity held = FileIdentityOf(Link());
    TMultiInstanceManager asker(state.path(), false);
    asker.CheckService();
    EXPECT_TRUE(asker.IsProjectOpened(Plan()));
    EXPECT_TRUE(asker.IsProjectOpened(Via(QStringLiteral("Plan.zv"))));
    EXPECT_FALSE(asker.IsProjectOpened(Copy()));
    // The holder saves: a new file takes the path; its other names keep the old one,
    // which nobody edits now. The holder's path still reaches its project.
    Replace(Link(), "saved by the holder");
    asker.CheckService();
    EXPECT_TRUE(asker.IsProjectOpened(Via(QStringLiteral("Link.zv"))));
    EXPECT_FALSE(asker.IsProjectOpened(Plan()));

    // The shared state carries the identity, for an instance whose path reaches nothing
    // from here (another user's view of the folders).
    QFile stateFile(holder.StateFile());
    ASSERT_TRUE(stateFile.open(QIODevice::ReadOnly));
    const QByteArray text = stateFile.readAll();
    stateFile.close();
    EXPECT_TRUE(text.contains("inode=\"" + QByteArray::number(qulonglong(held.Inode)) + "\"")) << text.constData();
    QByteArray elsewhere = text;
    elsewhere.replace(URLEncodeSafe(TMultiInstanceManager::CanonicalPath(Link())).toUtf8(),
                      URLEncodeSafe(Root.filePath(QStringLiteral("gone/Link.zv"))).toUtf8());
    ASSERT_NE(elsewhere, text);
    {
        QFile out(holder.StateFile());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(elsewhere);
    }
    asker.CheckService();
    EXPECT_TRUE(asker.IsProjectOpened(Plan())) << "the file the holder recorded";
    EXPECT_FALSE(asker.IsProjectOpened(Link())) << "a file the holder never had";
}
