/*
 * Checks how project containers are recognised and how they are written to disk. The tests build
 * small zip archives in memory, feed them to the two format checks, or hand them to the safe write
 * and read the path back. The rule behind the write tests is that a refused write throws and
 * leaves the earlier file byte for byte as it was. Failures are provoked in three ways: bytes that
 * are no archive, a folder without write permission, and a cap on file size.
 */
#include <document/UZorvProjectFile.h>
#include <document/ZipFileEx.h>

#include <foundation/HalvikError.h>
#include <foundation/HalvikSystemUtils.h>

#include "TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray MakeZip(const QString &Entry, const QByteArray &Data)
{
    QByteArray Bytes;
    QBuffer B(&Bytes);
    B.open(QIODevice::ReadWrite);
    TZipFileEx Zip;
    Zip.Open(&B, zmWrite);
    Zip.Add(Data, Entry);
    Zip.Close();
    return Bytes;
}

// Works on a copy because QBuffer needs a non-const array, and a new buffer per call means each
// check starts reading at position 0.
bool Check(const QByteArray &Bytes, bool Enterprise)
{
    QByteArray Copy = Bytes;
    QBuffer B(&Copy);
    B.open(QIODevice::ReadOnly);
    return Enterprise ? ValidateEnterpriseFileFormat(&B) : ValidateProjectFileFormat(&B);
}

} // namespace

TEST(ProjectFile, FormatChecks)
{
    const QByteArray Personal = MakeZip(QStringLiteral("Main.zvk"), "<project><main/></project>");
    const QByteArray Team = MakeZip(QStringLiteral("Main.zvk"), "<project><enterprise/></project>");
    const QByteArray NoIndex = MakeZip(QStringLiteral("Other.xml"), "<x/>");
    struct Case { QByteArray Bytes; bool Project; bool Enterprise; };
    // A team container passes both checks, a personal one only the first. The half archive still
    // begins like a zip but has lost the directory that zip keeps at its end.
    const Case Cases[] = {
        {Personal, true, false},
        {Team, true, true},
        {NoIndex, false, false},
        {QByteArray("not a zip at all"), false, false},
        {Personal.left(Personal.size() / 2), false, false},
        {QByteArray(), false, false},
    };
    for (const Case &C : Cases) {
        EXPECT_EQ(Check(C.Bytes, false), C.Project);
        EXPECT_EQ(Check(C.Bytes, true), C.Enterprise);
    }
    EXPECT_FALSE(ValidateProjectFileFormat(static_cast<QIODevice *>(nullptr)));
    EXPECT_FALSE(ValidateProjectFileFormat(QStringLiteral("/no/such/file.zv")));
}

TEST(ProjectFile, SafeWriteKeepsTheOldFileOnFailure)
{
    QTemporaryDir Dir;
    // The folder "sub" does not exist yet, so the first write has to create it.
    const QString Path = Dir.path() + QStringLiteral("/sub/p.zv");
    const QByteArray First = MakeZip(QStringLiteral("Main.zvk"), "<project>1</project>");
    WriteProjectFileSafely(Path, First);
    EXPECT_TRUE(ValidateProjectFileFormat(Path));

    EXPECT_THROW(WriteProjectFileSafely(Path, QByteArray("damaged")), EHalvikError);
    QFile F(Path);
    ASSERT_TRUE(F.open(QIODevice::ReadOnly));
    EXPECT_EQ(F.readAll(), First);
    F.close();

    // Without the write right on the folder no file can be created or renamed in it, while the
    // execute right still lets p.zv be opened and read.
    QFile::setPermissions(Dir.path() + QStringLiteral("/sub"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const QByteArray Second = MakeZip(QStringLiteral("Main.zvk"), "<project>2</project>");
    QFile Probe(Dir.path() + QStringLiteral("/sub/probe"));
    if (!Probe.open(QIODevice::WriteOnly)) { // not running with rights that ignore permissions
        EXPECT_THROW(WriteProjectFileSafely(Path, Second), EHalvikError);
        ASSERT_TRUE(F.open(QIODevice::ReadOnly));
        EXPECT_EQ(F.readAll(), First);
        F.close();
    }
    // The write right must come back before the last write, which has to succeed.
    QFile::setPermissions(Dir.path() + QStringLiteral("/sub"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    WriteProjectFileSafely(Path, Second);
    ASSERT_TRUE(F.open(QIODevice::ReadOnly));
    EXPECT_EQ(F.readAll(), Second);
}

TEST(ProjectFile, AWriteTheSystemRefusesKeepsTheOldFile)
{
    QTemporaryDir Dir;
    const QString Path = Dir.path() + QStringLiteral("/p.zv");
    const QByteArray Old = MakeZip(QStringLiteral("Main.zvk"), "<project>old</project>");
    WriteProjectFileSafely(Path, Old);

    // Incompressible, so the long container goes out as one whole piece plus a short tail.
    QByteArray Noise(1024 * 1024 + 4096, Qt::Uninitialized);
    QRandomGenerator Random(7);
    // 1,052,672 bytes make 263,168 words with no remainder, so no byte of the uninitialized array
    // stays unset.
    Random.fillRange(reinterpret_cast<quint32 *>(Noise.data()), Noise.size() / 4);
    QByteArray Long;
    {
        QBuffer B(&Long);
        B.open(QIODevice::ReadWrite);
        TZipFileEx Zip;
        Zip.Open(&B, zmWrite);
        Zip.Add(QByteArray("<project>new</project>"), QStringLiteral("Main.zvk"));
        Zip.Add(Noise, QStringLiteral("noise.bin"));
        Zip.Close();
    }
    struct Case { const char *Name; QByteArray Container; qint64 Cap; };
    // The second cap, 1,049,600 bytes, lies past the first 1,048,576 but below the noise alone, so
    // the refusal comes in the tail. In the short case 3000 random bytes become 4000 base64
    // characters, which cannot deflate to anywhere near 512.
    const Case Cases[] = {
        {"short", MakeZip(QStringLiteral("Main.zvk"), "<project>" + Noise.left(3000).toBase64() + "</project>"), 512},
        {"refused in the tail", Long, 1024 * 1024 + 1024},
        {"refused in the first piece", Long, 64 * 1024},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Name);
        ASSERT_GT(C.Container.size(), C.Cap);
        // Stays -1 if nothing is thrown, so a write that wrongly succeeds fails the comparison
        // below.
        int Kind = -1;
        {
            zvtest::FileSizeCap Cap(C.Cap);
            try {
                WriteProjectFileSafely(Path, C.Container);
            } catch (const EProjectFileWriteError &E) {
                Kind = E.Kind;
            }
        }
        EXPECT_EQ(Kind, int(fekDiskFull));
        QFile F(Path);
        ASSERT_TRUE(F.open(QIODevice::ReadOnly));
        EXPECT_EQ(F.readAll(), Old);
        // Hidden files are listed too, so a leftover temporary with a dot name would show.
        EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("p.zv")});
    }
}
