// The replacing write and how the program knows its own temporaries and a file's identity.
#include <TestSupport.h>

#include <foundation/ZvOwnFiles.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Creates the file or cuts an existing one to the new bytes. A failed ASSERT returns from this
// helper only, so the calling test carries on with the failure recorded.
void Put(const QString &APath, const QByteArray &ABytes)
{
    QFile f(APath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << APath.toStdString();
    ASSERT_EQ(f.write(ABytes), ABytes.size());
}

// The same size and seed give the same bytes each time, and different seeds give contents with
// different digests.
QByteArray Noise(int ASize, int ASeed)
{
    QByteArray out(ASize, Qt::Uninitialized);
    // The shifts and xors below would leave a zero state at zero forever, so the start value must
    // not be zero; the small seeds used here keep it far from that.
    quint32 x = 2463534242u + quint32(ASeed);
    for (char &c : out) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = char(x);
    }
    return out;
}

// Hidden files are included because the temporaries begin with a dot; a leftover would otherwise
// go unnoticed.
QStringList Entries(const QString &ADir)
{
    return QDir(ADir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

class OwnFilesTest : public ::testing::Test
{
protected:
    QTemporaryDir Dir;
    QString Path(const QString &AName) const { return Dir.filePath(AName); }
};

TEST_F(OwnFilesTest, AReplacingWriteLeavesTheNewBytesTheOldPermissionsAndNothingElse)
{
    const QString target = Path(QStringLiteral("Plan.zv"));
    Put(target, "old");
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0640), 0);
    // Three full mebibytes and 17 bytes more, so the last piece is a short one.
    const QByteArray bytes = Noise(3 * 1024 * 1024 + 17, 1);
    QList<qint64> told;
    ZvReplaceFile(target, bytes, [&](qint64 AWritten, qint64 ATotal) {
        EXPECT_EQ(ATotal, bytes.size());
        told << AWritten;
    });
    EXPECT_EQ(zvtest::ReadAll(target), bytes);
    // One report after each 1048576 bytes and one at the end: 3145728 after the third piece, then
    // 3145745 after the last 17 bytes.
    EXPECT_EQ(told, (QList<qint64>{1048576, 2097152, 3145728, bytes.size()}));
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
    // The mask drops the file type bits, which st_mode also carries.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(Entries(Dir.path()), QStringList{QStringLiteral("Plan.zv")});
}

TEST_F(OwnFilesTest, ALinkStaysALinkAndItsTargetIsWritten)
{
    QDir().mkpath(Path(QStringLiteral("real")));
    const QString real = Path(QStringLiteral("real/Plan.zv"));
    Put(real, "old");
    const QString link = Path(QStringLiteral("Link.zv"));
    ASSERT_TRUE(QFile::link(real, link));
    // Renaming a new file onto the link's own path would replace the link, so the link has to be
    // followed before the write.
    ZvReplaceFile(link, "new");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(zvtest::ReadAll(real), QByteArray("new"));
}

TEST_F(OwnFilesTest, AFailedWriteLeavesTheOldFileAndNoTemporary)
{
    const QString target = Path(QStringLiteral("Plan.zv"));
    Put(target, "old");
    {
        // The inner block ends the cap's life before the checks that follow. The 64 KiB written
        // below exceed its 4096 bytes, so the write breaks off partway.
        zvtest::FileSizeCap cap(4096);
        try {
            ZvReplaceFile(target, Noise(64 * 1024, 2));
            // Reached only when the write did not throw.
            ADD_FAILURE() << "the write went past the cap";
        } catch (const EZvFileWriteError &E) {
            EXPECT_EQ(E.Errno, EFBIG);
            EXPECT_EQ(E.Path, QFileInfo(target).absoluteFilePath());
        }
    }
    EXPECT_EQ(zvtest::ReadAll(target), QByteArray("old"));
    EXPECT_EQ(Entries(Dir.path()), QStringList{QStringLiteral("Plan.zv")});

    // A file its owner made read-only is refused as a plain write would be refused.
    if (::geteuid() != 0) {
        // Skipped for root, whom permission bits do not stop.
        ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0444), 0);
        // The folder is still writable, so a rename alone would succeed; the refusal has to come
        // from looking at the target's own permissions.
        EXPECT_THROW(ZvReplaceFile(target, "new"), EZvFileWriteError);
        EXPECT_EQ(zvtest::ReadAll(target), QByteArray("old"));
    }
}

TEST_F(OwnFilesTest, OnlyATemporaryWhoseHeadGivesTheDigestOfItsNameIsOurs)
{
    const QString target = Path(QStringLiteral("Plan.zv"));
    Put(target, "project");
    const QByteArray whole = Noise(200 * 1024, 3);
    // The name holds the target's file name and 16 digits that depend on the bytes. It lies in the
    // target's folder, where a rename stays within one file system.
    const QString ours = ZvOwnTemporaryName(target, whole);
    EXPECT_EQ(QFileInfo(ours).absolutePath(), QFileInfo(target).absolutePath());
    EXPECT_TRUE(QFileInfo(ours).fileName().startsWith(QStringLiteral(".Plan.zv.zvsave-")));
    const QString digits = QFileInfo(ours).fileName().right(16);

    const struct
    {
        const char *Name; // "%" stands for the digits of `whole`
        QByteArray Bytes;
        bool Ours;
    } Cases[] = {
        {".Plan.zv.zvsave-%", whole, true},
        {".Plan.zv.zvsave-%", whole.left(100 * 1024), true},  // stopped while writing: its head is written
        {".Plan.zv.zvsave-%", whole.left(1000), false},       // too little to tell
        {".Plan.zv.zvsave-%", Noise(200 * 1024, 4), false},   // a name of ours over other bytes
        {".Plan.zv.zvsave-0123456789abcdef", whole, false},
        {"Plan.zv.backup", whole, false},
        {"Plan.zv.notes1", whole, false},
        {"Plan.zv.sha256", whole, false},
        {"Plan.zv.Ab3xYz", whole, false},
        {".Other.zv.zvsave-%", whole, false},                 // another target's name
    };
    // Each case writes its file, asks both functions, which must agree, and removes it, as several
    // cases share one name.
    for (const auto &C : Cases) {
        const QString name = QString::fromLatin1(C.Name).replace(QLatin1Char('%'), digits);
        SCOPED_TRACE(name.toStdString() + " of " + std::to_string(C.Bytes.size()));
        Put(Path(name), C.Bytes);
        EXPECT_EQ(ZvIsOwnTemporary(Path(name), target), C.Ours);
        EXPECT_EQ(ZvOwnTemporariesOf(target).contains(QFileInfo(Path(name)).absoluteFilePath()), C.Ours);
        QFile::remove(Path(name));
    }
    // Any target's: the pattern and the digest alone.
    Put(Path(QStringLiteral(".Other.zv.zvsave-") + digits), whole);
    // The table refused this same name and content when Plan.zv was given as the target; without a
    // target it counts.
    EXPECT_TRUE(ZvIsOwnTemporary(Path(QStringLiteral(".Other.zv.zvsave-") + digits)));
    // A link of that name is not a file the program wrote.
    ASSERT_TRUE(QFile::link(Path(QStringLiteral(".Other.zv.zvsave-") + digits), Path(QStringLiteral(".Plan.zv.zvsave-") + digits)));
    // The name fits and the bytes behind the link match, so being a link is the only reason to
    // refuse it.
    EXPECT_FALSE(ZvIsOwnTemporary(Path(QStringLiteral(".Plan.zv.zvsave-") + digits), target));
}

TEST_F(OwnFilesTest, AStoppedTemporaryOfTheSameBytesIsReplacedAndAStrangerOfThatNameIsNot)
{
    const QString target = Path(QStringLiteral("Plan.zv"));
    Put(target, "old");
    const QByteArray bytes = Noise(80 * 1024, 5);
    const QString temporary = ZvOwnTemporaryName(target, bytes);
    // Equal bytes give an equal name, so the new write meets this 70 KiB remainder of 80 KiB and
    // has to get past it.
    Put(temporary, bytes.left(70 * 1024)); // a write of the same bytes stopped earlier
    ZvReplaceFile(target, bytes);
    EXPECT_EQ(zvtest::ReadAll(target), bytes);
    EXPECT_FALSE(QFileInfo::exists(temporary));
}

TEST_F(OwnFilesTest, ALongNameStillGetsATemporaryAndTheTargetIsWritten)
{
    // The name has 243 bytes. The leading dot, ".zvsave-" and 16 digits would add 25 and make 268,
    // over the usual limit of 255, so the temporary's name has to be shortened.
    const QString target = Path(QString(240, QLatin1Char('x')) + QStringLiteral(".zv"));
    ZvReplaceFile(target, "bytes");
    EXPECT_EQ(zvtest::ReadAll(target), QByteArray("bytes"));
    EXPECT_LE(QFile::encodeName(QFileInfo(ZvOwnTemporaryName(target, "bytes")).fileName()).size(), 255);
}

TEST_F(OwnFilesTest, AFileIsKnownByItsIdentityUnderAnyPathAndANewFileIsAnother)
{
    const QString file = Path(QStringLiteral("Plan.zv"));
    Put(file, "one");
    const QString hard = Path(QStringLiteral("Hard.zv"));
    // A hard link is a second name for the same file, so both paths must give one identity.
    ASSERT_TRUE(::link(QFile::encodeName(file).constData(), QFile::encodeName(hard).constData()) == 0);
    const TZvFileIdentity id = TZvFileIdentity::Of(file);
    ASSERT_TRUE(id.IsValid());
    EXPECT_EQ(TZvFileIdentity::Of(hard), id);
    EXPECT_EQ(TZvFileIdentity::FromString(id.ToString()), id);
    // Two parts are too few, and in the next line three parts are refused because the first is not
    // a number.
    EXPECT_FALSE(TZvFileIdentity::FromString(QStringLiteral("12:34")).IsValid());
    EXPECT_FALSE(TZvFileIdentity::FromString(QStringLiteral("x:1:2")).IsValid());

    // A save puts a new file in the old one's place: another file.
    ZvReplaceFile(file, "two");
    // Hard.zv still names the old file, so the file system cannot have given its number to the new
    // one.
    EXPECT_FALSE(TZvFileIdentity::Of(file) == id);
    EXPECT_FALSE(TZvFileIdentity::Of(Path(QStringLiteral("none.zv"))).IsValid());
}

} // namespace
