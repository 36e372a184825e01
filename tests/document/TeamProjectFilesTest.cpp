/*
 * Checks how team project files are named, found, replaced, backed up and deleted, and how
 * passwords, avatars and sync results are judged. A file name joins title, ID and sync ID with
 * "_", and the lookups work on that name alone: their test files hold a single byte. MakeFilePath
 * comes first in those tests, then Touch puts a file at the path, then the manager is asked for
 * it. The backup test needs a real archive, because there the content of the removed file counts.
 */
#include <document/UEnterpriseFileManager.h>
#include <document/UEnterpriseTypes.h>
#include <document/UZorvBackup.h>
#include <document/ZipFileEx.h>

#include <foundation/HalvikError.h>
#include <foundation/UZorvDataDirs.h>

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A failed ASSERT here leaves only this helper: the calling test goes on without its file and
// fails later as well.
void Touch(const QString &Path)
{
    QFile F(Path);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write("x");
}

class TeamFilesTest : public ::testing::Test
{
protected:
    QTemporaryDir Dir;
    // Not created here: the manager's constructor has to make this subfolder, which the first test
    // checks.
    QString Folder() const { return Dir.path() + QStringLiteral("/enterprise"); }
};

} // namespace

TEST_F(TeamFilesTest, MakesNamesAndFindsFilesByIdAndSyncId)
{
    TEnterpriseFileManager M(Folder());
    EXPECT_TRUE(QDir(Folder()).exists());
    // An empty sync ID still gets its separator, so the name keeps three parts: "Shop", "ID1" and
    // "".
    const QString Unsent = M.MakeFilePath(QStringLiteral("Shop"), QStringLiteral("ID1"), QString(), false);
    EXPECT_EQ(Unsent, Folder() + QStringLiteral("/Shop_ID1_.zvt"));
    const QString Sent = M.MakeFilePath(QStringLiteral("Blog"), QStringLiteral("ID2"), QStringLiteral("77"), false);
    const QString Underscored =
        M.MakeFilePath(QStringLiteral("my_app"), QStringLiteral("ID3"), QStringLiteral("88"), false);
    Touch(Unsent);
    Touch(Sent);
    Touch(Underscored);

    EXPECT_EQ(M.GetFilePathByGuid(QStringLiteral("ID1")), Unsent);
    EXPECT_EQ(M.GetFilePathByGuid(QStringLiteral("id1")), QString()); // case-sensitive
    EXPECT_EQ(M.GetFilePathBySyncID(QStringLiteral("77")), Sent);
    EXPECT_EQ(M.GetFilePathBySyncID(QString()), Unsent);              // first never-uploaded project
    EXPECT_EQ(M.GetFilePathBySyncID(QStringLiteral("88")), QString()); // title with "_" has four parts
    EXPECT_EQ(M.GetFilePathByGuid(QStringLiteral("app")), Underscored); // second part of "my_app_ID3_88"

    // Only Shop_ID1_.zvt counts as local: Blog has the sync ID 77, and "my_app_ID3_88" splits into
    // four parts.
    const auto Local = M.GetLocalFileProjects();
    ASSERT_EQ(Local.size(), 1);
    EXPECT_EQ(Local.first().Title, QStringLiteral("Shop"));
    EXPECT_EQ(Local.first().LocalPath, Unsent);
    EXPECT_TRUE(Local.first().IsMine);
    EXPECT_FALSE(Local.first().IsPublished);
}

TEST_F(TeamFilesTest, DeletingOlderFilesAndBySyncId)
{
    TEnterpriseFileManager M(Folder());
    const QString Old = M.MakeFilePath(QStringLiteral("Old"), QStringLiteral("G"), QStringLiteral("5"), false);
    Touch(Old);
    // With true as the last argument, making the new path deletes the earlier file. Old_G_5.zvt
    // shares ID and sync ID with the new name and differs only in its title.
    const QString New = M.MakeFilePath(QStringLiteral("New"), QStringLiteral("G"), QStringLiteral("5"), true);
    EXPECT_FALSE(QFile::exists(Old));
    EXPECT_EQ(New, Folder() + QStringLiteral("/New_G_5.zvt"));

    Touch(New);
    EXPECT_TRUE(M.DeleteFileBySyncID(QStringLiteral("404"))); // unknown: nothing deleted
    EXPECT_TRUE(QFile::exists(New));
    // A read-only file has to go too. On Windows that attribute blocks a plain delete, while on
    // Unix the folder's permissions decide.
    QFile::setPermissions(New, QFileDevice::ReadOwner);
    EXPECT_TRUE(M.DeleteFileBySyncID(QStringLiteral("5")));
    EXPECT_FALSE(QFile::exists(New));
    EXPECT_TRUE(TEnterpriseFileManager::DeleteFileByFilePath(New)); // already gone
}

TEST_F(TeamFilesTest, ARemovedTeamFileIsKeptAmongTheBackupsAndStaysWhenItCannotBe)
{
    // The backup folder lies outside the fixture's temporary folder, so it is emptied first;
    // otherwise older backups would break the count of exactly one below. It is emptied again at
    // the end for the tests that follow.
    QDir(GetBackupDir()).removeRecursively();
    TEnterpriseFileManager M(Folder());
    const QString File = M.MakeFilePath(QStringLiteral("Shop"), QStringLiteral("G7"), QStringLiteral("9"), false);
    {
        TZipFileEx Zip;
        // The project type expected from the backup stands only inside Main.zvk, whereas the ID G7
        // is also part of the file name.
        Zip.Open(File, zmWrite);
        Zip.Add(QByteArray("<Zorvane ID=\"G7\" name=\"Shop\"><params><projectParam projectType=\"ptTeamProject\"/>"
                           "</params><enterprise/></Zorvane>"),
                QStringLiteral("Main.zvk"));
        Zip.Add(QByteArray("<page/>"), QStringLiteral("ZBX/P1.zbx"));
        Zip.Close();
    }
    const QByteArray Bytes = zvtest::ReadAll(File);

    // No room for the copy: the file is not removed.
    {
        // The cap ends with this block, so the same delete can succeed further down.
        zvtest::FileSizeCap Cap(64);
        EXPECT_FALSE(M.DeleteFileBySyncID(QStringLiteral("9")));
    }
    EXPECT_EQ(zvtest::ReadAll(File), Bytes);

    EXPECT_TRUE(M.DeleteFileBySyncID(QStringLiteral("9")));
    EXPECT_FALSE(QFile::exists(File));
    TBackupManager All;
    All.LoadBackups();
    // The list may be read only after this wait, when loading has finished.
    All.WaitForLoad();
    ASSERT_EQ(All.BackupList().size(), 1);
    const TBackupEntry &Kept = *All.BackupList().first();
    EXPECT_EQ(Kept.BackupMode(), bmReplacedFile);
    EXPECT_EQ(Kept.ProjectID(), QStringLiteral("G7"));
    EXPECT_EQ(Kept.ProjectType(), ptTeamProject);
    EXPECT_EQ(TBackupManager::ProjectContainerOf(zvtest::ReadAll(Kept.BackupFilename())).size() > 0, true);
    QDir(GetBackupDir()).removeRecursively();
}

TEST(TeamFileNames, TitlePartAndUnsafeNames)
{
    EXPECT_EQ(TEnterpriseFileManager::GetFileTitleName(QStringLiteral("/a/Shop_ID_1.zvt")), QStringLiteral("Shop"));
    EXPECT_EQ(TEnterpriseFileManager::GetFileTitleName(QStringLiteral("/a/Shop.zvt")), QString());

    QTemporaryDir Dir;
    TEnterpriseFileManager M(Dir.path());
    // Each text is tried as the title and then as the sync ID, since both become part of the file
    // name: path separators, parent folders, a control character and 200 characters must all
    // throw.
    const QString Bad[] = {QStringLiteral("../x"), QStringLiteral("a/b"), QStringLiteral("a\\b"),
                           QStringLiteral("tab\there"), QString(200, QLatin1Char('a')), QStringLiteral("..")};
    for (const QString &Title : Bad) {
        EXPECT_THROW(M.MakeFilePath(Title, QStringLiteral("G"), QString(), false), EHalvikError) << Title.toStdString();
        EXPECT_THROW(M.MakeFilePath(QStringLiteral("T"), QStringLiteral("G"), Title, false), EHalvikError);
    }
    // Spaces and non-ASCII letters are allowed in a title.
    EXPECT_NO_THROW(M.MakeFilePath(QStringLiteral("项目 1"), QStringLiteral("G"), QString(), false));
}

TEST(TeamTypes, PasswordsAvatarsAndSyncChecks)
{
    // The longest password accepted has 49 characters; the 50th makes it invalid.
    EXPECT_TRUE(IsValidPasswordText(QString(49, QLatin1Char('p'))));
    EXPECT_FALSE(IsValidPasswordText(QString(50, QLatin1Char('p'))));
    EXPECT_FALSE(IsValidPasswordText(QStringLiteral("a b")));

    struct Case { QString Name; QString Letter; quint32 Color; };
    // A name of blanks gives no letter but still a colour, the same one as the name of 60 letters.
    const Case Cases[] = {
        {QStringLiteral("anna"), QStringLiteral("A"), 0xFF9ACB5B},
        {QStringLiteral("christine"), QStringLiteral("C"), 0xFFF4BE48},
        {QStringLiteral("张三"), QStringLiteral("张"), 0xFF9ACB5B},
        {QStringLiteral("张三李四五"), QStringLiteral("张"), 0xFFF4BE48},
        {QString(60, QLatin1Char('z')), QStringLiteral("Z"), 0xFFFF7E59},
        {QStringLiteral("   "), QString(), 0xFFFF7E59},
    };
    for (const Case &C : Cases) {
        // Starts as "?" so that the blank name shows the function clearing the letter, not just
        // leaving it untouched.
        QString Letter = QStringLiteral("?");
        EXPECT_EQ(GetAvatarLetterAndColor(C.Name, Letter), C.Color) << C.Name.toStdString();
        EXPECT_EQ(Letter, C.Letter);
    }

    TSyncCheckInfo Info;
    EXPECT_FALSE(Info.IsNeedUploadData());
    EXPECT_FALSE(Info.PageHasConflict());
    Info.PageRemoteInfo.RemovePages << QStringLiteral("p");
    // A conflict in the master must not be reported as a page conflict, so the page check below
    // stays false.
    Info.MasterConflictInfo.ServerMessage << QStringLiteral("m");
    EXPECT_TRUE(Info.IsNeedUploadData());
    EXPECT_TRUE(Info.MasterHasConflict());
    EXPECT_FALSE(Info.PageHasConflict());
}
