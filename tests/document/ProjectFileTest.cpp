#include <document/UZorvProjectFile.h>
#include <document/ZipFileEx.h>

#include <foundation/HalvikError.h>

#include <QBuffer>
#include <QFile>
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
    const QString Path = Dir.path() + QStringLiteral("/sub/p.zv");
    const QByteArray First = MakeZip(QStringLiteral("Main.zvk"), "<project>1</project>");
    WriteProjectFileSafely(Path, First);
    EXPECT_TRUE(ValidateProjectFileFormat(Path));

    EXPECT_THROW(WriteProjectFileSafely(Path, QByteArray("damaged")), EHalvikError);
    QFile F(Path);
    ASSERT_TRUE(F.open(QIODevice::ReadOnly));
    EXPECT_EQ(F.readAll(), First);
    F.close();

    QFile::setPermissions(Dir.path() + QStringLiteral("/sub"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const QByteArray Second = MakeZip(QStringLiteral("Main.zvk"), "<project>2</project>");
    QFile Probe(Dir.path() + QStringLiteral("/sub/probe"));
    if (!Probe.open(QIODevice::WriteOnly)) { // not running with rights that ignore permissions
        EXPECT_THROW(WriteProjectFileSafely(Path, Second), EHalvikError);
        ASSERT_TRUE(F.open(QIODevice::ReadOnly));
        EXPECT_EQ(F.readAll(), First);
        F.close();
    }
    QFile::setPermissions(Dir.path() + QStringLiteral("/sub"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    WriteProjectFileSafely(Path, Second);
    ASSERT_TRUE(F.open(QIODevice::ReadOnly));
    EXPECT_EQ(F.readAll(), Second);
}
