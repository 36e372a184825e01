#include <editor/UPageWorkerRoutines.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UZorvDataDirs.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

/** A demo folder beside the test program, removed again afterwards unless it was there before. */
class DemoFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FHadDemo = QDir(GetDemoDir()).exists();
        ASSERT_TRUE(QDir().mkpath(GetDemoDir()));
        Demo = QDir(GetDemoDir()).filePath(QStringLiteral("routines-test-demo.zv"));
        Touch(Demo);
    }
    void TearDown() override
    {
        QFile::remove(Demo);
        if (!FHadDemo)
            QDir(GetDemoDir()).removeRecursively();
    }
    static void Touch(const QString &path)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    QString Demo;
    QTemporaryDir Elsewhere;
    bool FHadDemo = false;
};

const QString kDemoID = QString::fromLatin1(ZvDemoProjectIDs[0]);

} // namespace

TEST_F(DemoFolder, DemoNeedsItsIdItsFolderAndAtMostFortyPages)
{
    EXPECT_TRUE(IsDemoProjectFile(kDemoID, Demo, 40));
    EXPECT_TRUE(IsDemoProjectFile(QString::fromLatin1(ZvDemoProjectIDs[1]).toLower(), Demo, 1));
    EXPECT_FALSE(IsDemoProjectFile(kDemoID, Demo, 41)); // grown past 40 pages
    EXPECT_FALSE(IsDemoProjectFile(QStringLiteral("00000000-0000-0000-0000-000000000000"), Demo, 1));
    EXPECT_FALSE(IsDemoProjectFile(kDemoID, QString(), 1));
}

TEST_F(DemoFolder, CopyOutsideTheDemoFolderIsNoDemoEvenWhenItsPathNamesIt)
{
    // A copy in a folder whose path merely contains the demo folder's text.
    const QString lookalike = Elsewhere.filePath(GetDemoDir().mid(1) + QStringLiteral("x"));
    ASSERT_TRUE(QDir().mkpath(lookalike));
    const QString copy = QDir(lookalike).filePath(QStringLiteral("routines-test-demo.zv"));
    Touch(copy);
    EXPECT_FALSE(IsDemoProjectFile(kDemoID, copy, 1));
    // A path that walks into the demo folder and out again.
    const QString outAgain = GetDemoDir() + QStringLiteral("/../") + QFileInfo(Demo).fileName();
    EXPECT_FALSE(IsDemoProjectFile(kDemoID, outAgain, 1));
}

TEST(PathInsideFolder, ComparesCanonicalFolders)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("a/b")));
    const QString canon = QFileInfo(dir.path()).canonicalFilePath();
    EXPECT_TRUE(IsPathInsideFolder(canon + QStringLiteral("/a/b/f"), dir.path() + QStringLiteral("/a")));
    EXPECT_FALSE(IsPathInsideFolder(canon + QStringLiteral("/ab/f"), dir.path() + QStringLiteral("/a")));
    EXPECT_FALSE(IsPathInsideFolder(canon + QStringLiteral("/a"), dir.path() + QStringLiteral("/a")));
    EXPECT_FALSE(IsPathInsideFolder(canon + QStringLiteral("/x/f"), dir.path() + QStringLiteral("/missing")));
}
