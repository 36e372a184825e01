/*
 * Exercises the system helpers against real files, a real child process and the running event
 * loop. File tests work mostly in a temporary folder that removes itself, and build and read their
 * files with the small helpers below. Tests of deferred calls spin the event loop until a
 * condition holds, because the callbacks cannot run before the test gives control back to it.
 * Tables of cases cover the text, number and URL conversions.
 */
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UZorvDataDirs.h>
#include <foundation/HalvikMemIniFile.h>

#include "TestSupport.h"
#include "ZvLocalService.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>

namespace {

// Makes the folder first, so tests can name nested paths directly. A failed ASSERT leaves only
// this helper, not the test that called it. The file is flushed and closed when f goes out of
// scope.
void WriteFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(data);
}

// A file that cannot be opened reads as empty, so an empty result does not prove that the file
// exists.
QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Leaves no write permission for anyone, the owner included.
void MakeReadOnly(const QString &path)
{
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
}

// Runs the event loop until cond holds or the shared ceiling is reached.
bool SpinUntil(const std::function<bool()> &cond)
{
    return zvtest::WaitFor(cond);
}

} // namespace

TEST(SystemUtils, RandomStringUsesWholeAlphabet)
{
    EXPECT_TRUE(RandomString(0).isEmpty());
    EXPECT_TRUE(RandomString(-3).isEmpty());
    // 200 strings of 32 give 6400 characters. With 62 possible characters, the chance that one of
    // them never turns up is negligible, so the count below does not fail by bad luck.
    QSet<QChar> seen;
    for (int i = 0; i < 200; ++i) {
        const QString s = RandomString(32);
        ASSERT_EQ(s.size(), 32);
        for (QChar c : s) {
            ASSERT_TRUE((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) << int(c.unicode());
            seen.insert(c);
        }
    }
    EXPECT_EQ(seen.size(), 62);
    EXPECT_TRUE(seen.contains(QLatin1Char('0')));
}

TEST(SystemUtils, RandomStringOtherThanNeverReturnsPrevious)
{
    // With one character the chance of a repeat is high, so the loop is exercised.
    for (int i = 0; i < 500; ++i)
        EXPECT_NE(RandomStringOtherThan(QStringLiteral("A"), 1), QStringLiteral("A"));
}

TEST(SystemUtils, ForceDirectoriesCreatesEveryLevel)
{
    QTemporaryDir tmp;
    const QString deep = tmp.filePath(QStringLiteral("a/b/c"));
    ForceDirectoriesEx(deep);
    EXPECT_TRUE(QFileInfo(deep).isDir());
    const QString cwd = QDir::currentPath();
    ForceDirectoriesEx(deep); // existing: nothing changes
    EXPECT_EQ(QDir::currentPath(), cwd);

    // Only the folder part of the path is made; the last component is taken as a file name and not
    // created.
    ForceFileDirectory(tmp.filePath(QStringLiteral("x/y/file.txt")));
    EXPECT_TRUE(QFileInfo(tmp.filePath(QStringLiteral("x/y"))).isDir());
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath(QStringLiteral("x/y/file.txt"))));
}

TEST(SystemUtils, ForceDirectoriesRelativeGoesUnderDocuments)
{
    // The random part keeps the folder from clashing with one that is already in the documents
    // folder.
    const QString rel = QStringLiteral("zv-test-%1/inner").arg(RandomString(8));
    const QString docs = GetDocumentsDir();
    ForceDirectoriesEx(rel);
    EXPECT_TRUE(QFileInfo(QDir(docs).filePath(rel)).isDir());
    EXPECT_EQ(ExpandFileNameInDocuments(rel), QDir::cleanPath(QDir(docs).filePath(rel)));
    // Section 0 of the relative path is its top folder, so both levels are removed from the
    // documents folder.
    DeleteDirectory(QDir(docs).filePath(rel.section(QLatin1Char('/'), 0, 0)), true, true);
}

TEST(SystemUtils, ForceDirectoriesRefusesRunawayDepth)
{
    QTemporaryDir tmp;
    QString path = tmp.path();
    for (int i = 0; i < 120; ++i)
        path += QStringLiteral("/d");
    try {
        ForceDirectoriesEx(path);
        FAIL() << "no error";
    } catch (const EDirPathError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Dir is Invalid."));
    }
    // Not even the first of the 120 levels exists, so the depth is judged before anything is
    // created.
    EXPECT_FALSE(QFileInfo::exists(tmp.filePath(QStringLiteral("d"))));
}

TEST(SystemUtils, DeleteAndCopyForceHandleReadOnlyFiles)
{
    QTemporaryDir tmp;
    const QString a = tmp.filePath(QStringLiteral("a.txt")), b = tmp.filePath(QStringLiteral("sub/b.txt"));
    WriteFile(a, "alpha");
    // Removing the target before copying would destroy the only copy here, so equal names must be
    // caught first.
    CopyFileForce(a, a); // same name: nothing happens
    EXPECT_EQ(ReadFile(a), QByteArray("alpha"));

    WriteFile(b, "old");
    MakeReadOnly(b);
    CopyFileForce(a, b);
    EXPECT_EQ(ReadFile(b), QByteArray("alpha"));
    // The old target's read-only state does not carry over to the new copy.
    EXPECT_TRUE(QFileInfo(b).isWritable());

    CopyFileForce(a, tmp.filePath(QStringLiteral("new/dir/c.txt"))); // target folder made on demand
    EXPECT_EQ(ReadFile(tmp.filePath(QStringLiteral("new/dir/c.txt"))), QByteArray("alpha"));

    DeleteFileForce(tmp.filePath(QStringLiteral("missing.txt"))); // no error
    MakeReadOnly(a);
    DeleteFileForce(a);
    EXPECT_FALSE(QFileInfo::exists(a));
    // The source was deleted just above, so this is a copy from a missing file, and it raises
    // instead of passing silently like the delete.
    EXPECT_THROW(CopyFileForce(a, b), EFileNotFoundError);
}

TEST(SystemUtils, CopyDeleteAndMeasureFolderTrees)
{
    QTemporaryDir tmp;
    const QString src = tmp.filePath(QStringLiteral("src"));
    WriteFile(src + QStringLiteral("/one.zv"), QByteArray(10, 'x'));
    WriteFile(src + QStringLiteral("/two.ZV"), QByteArray(20, 'x'));
    WriteFile(src + QStringLiteral("/three.txt"), QByteArray(5, 'x'));
    WriteFile(src + QStringLiteral("/sub/deep/four.bin"), QByteArray(100, 'x'));

    // The three files directly in src hold 10 + 20 + 5 = 35 bytes; the one two folders down adds
    // 100.
    EXPECT_EQ(GetDirectorySize(src, false), 35);
    EXPECT_EQ(GetDirectorySize(src, true), 135);
    // A missing folder or file measures 0 and raises nothing, so 0 does not tell missing from
    // empty.
    EXPECT_EQ(GetDirectorySize(tmp.filePath(QStringLiteral("missing")), true), 0);
    EXPECT_EQ(GetFileByteSize(src + QStringLiteral("/one.zv")), 10);
    EXPECT_EQ(GetFileByteSize(src + QStringLiteral("/none")), 0);

    // The suffix is matched without regard to case, and sub-folders are not searched. The list is
    // sorted because its order is not part of what is checked.
    QStringList zv = GetFilesBySuffix(src, QStringLiteral(".zv"));
    zv.sort();
    EXPECT_EQ(zv, QStringList({QDir::cleanPath(src + QStringLiteral("/one.zv")), QDir::cleanPath(src + QStringLiteral("/two.ZV"))}));
    // An empty suffix lets every file directly in the folder through, which here is three;
    // four.bin lies deeper.
    EXPECT_EQ(GetFilesBySuffix(src, QString()).size(), 3);
    EXPECT_TRUE(GetFilesBySuffix(tmp.filePath(QStringLiteral("missing")), QString()).isEmpty());

    const QString dst = tmp.filePath(QStringLiteral("dst"));
    // A read-only file in the source must not stop the copying of the tree.
    MakeReadOnly(src + QStringLiteral("/three.txt"));
    CopyDirectory(src, dst);
    EXPECT_EQ(GetDirectorySize(dst, true), 135);
    EXPECT_EQ(ReadFile(dst + QStringLiteral("/sub/deep/four.bin")).size(), 100);

    // The first flag takes in the sub-folders and the second removes the folder itself. Asking for
    // the folder without its sub-folders raises an error while any are left.
    DeleteDirectory(dst, false, false); // files directly in it only
    EXPECT_EQ(GetDirectorySize(dst, false), 0);
    EXPECT_TRUE(QFileInfo::exists(dst + QStringLiteral("/sub/deep/four.bin")));
    EXPECT_THROW(DeleteDirectory(dst, false, true), EZvException); // sub-folders left
    DeleteDirectory(dst, true, true);
    EXPECT_FALSE(QFileInfo::exists(dst));
}

// A short file stays in the device's buffer until the commit, so a full disk shows
// only there; the old file must survive it whole, and nothing else may be left.
TEST(SystemUtils, CommitSaveFileKeepsTheOldFileWhenTheTailCannotBeWritten)
{
    QTemporaryDir tmp;
    const QString target = tmp.filePath(QStringLiteral("settings.ini"));
    const QByteArray old("[Old]\r\nKey=1\r\n");
    WriteFile(target, old);

    {
        // No file may grow past 64 bytes within this block. The 200 bytes fit into the buffer, so
        // write succeeds and only the commit meets the limit. The block's end lifts the cap before
        // the last part writes again.
        zvtest::FileSizeCap cap(64);
        QSaveFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(QByteArray(200, 'n')), 200); // buffered: no error yet
        EXPECT_FALSE(CommitSaveFile(f));

        TMemoryIniFile ini;
        // 100 characters make the ini text longer than the cap, so SaveToFile must fail in the
        // same way, but by raising.
        ini.WriteString(QStringLiteral("New"), QStringLiteral("Text"), QString(100, QLatin1Char('t')));
        EXPECT_THROW(ini.SaveToFile(target), EHalvikError);
    }
    EXPECT_EQ(ReadFile(target), old);
    // Hidden files are listed too, so that a temporary file left by a failed save would show up.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("settings.ini")});

    QSaveFile f(target);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("new");
    EXPECT_TRUE(CommitSaveFile(f));
    EXPECT_EQ(ReadFile(target), QByteArray("new"));
}

TEST(SystemUtils, DeleteOldFilesStaysInsideItsFolderAndRemovesALinkNotItsTarget)
{
    // The temporary and update folders' clean-up: what lies beside the folder, or what a link
    // inside it points to, is someone else's.
    QTemporaryDir tmp;
    const QString data = tmp.path();
    // "temp.txt" and "temporary" begin with the same letters as this folder, so a plain comparison
    // of path beginnings would wrongly take them for its contents.
    const QString temp = data + QStringLiteral("/temp");
    WriteFile(temp + QStringLiteral("/left.png"), "ours");
    WriteFile(data + QStringLiteral("/temp.txt"), "beside");
    WriteFile(data + QStringLiteral("/temporary/notes.txt"), "near name");
    WriteFile(data + QStringLiteral("/mine/plan.zv"), "the user's");
    ASSERT_TRUE(QFile::link(data + QStringLiteral("/mine/plan.zv"), temp + QStringLiteral("/link.zv")));
    ASSERT_TRUE(QFile::link(data + QStringLiteral("/mine"), temp + QStringLiteral("/linked-folder")));
    // Zero days takes files of any age, so the ones just written qualify.
    DeleteOldFiles(temp, 0);
    EXPECT_FALSE(QFileInfo::exists(temp + QStringLiteral("/left.png")));
    // Asks about the link itself; an existence check would follow it to its target.
    EXPECT_FALSE(QFileInfo(temp + QStringLiteral("/link.zv")).isSymLink());
    // Both links lead to this file, one directly and one through its folder, so its survival shows
    // that neither was followed.
    EXPECT_EQ(ReadFile(data + QStringLiteral("/mine/plan.zv")), QByteArray("the user's"));
    EXPECT_EQ(ReadFile(data + QStringLiteral("/temp.txt")), QByteArray("beside"));
    EXPECT_EQ(ReadFile(data + QStringLiteral("/temporary/notes.txt")), QByteArray("near name"));
}

TEST(SystemUtils, DeleteOldFilesWithZeroDaysEmptiesTreeButKeepsRoot)
{
    QTemporaryDir tmp;
    const QString root = tmp.filePath(QStringLiteral("old"));
    WriteFile(root + QStringLiteral("/a.txt"), "a");
    WriteFile(root + QStringLiteral("/s1/b.txt"), "b");
    WriteFile(root + QStringLiteral("/s1/s2/c.keep"), "c");

    // A filter keeps one file and therefore its folders.
    DeleteOldFiles(root, 0, [](const QString &f) { return !f.endsWith(QLatin1String(".keep")); });
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/a.txt")));
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/s1/s2/c.keep")));

    DeleteOldFiles(root, 1); // nothing is a day old yet
    EXPECT_TRUE(QFileInfo::exists(root + QStringLiteral("/s1/s2/c.keep")));

    // Without the filter the kept file goes as well, and then the folders that only it had held in
    // place. The root itself stays, even though it is empty.
    DeleteOldFiles(root, 0);
    EXPECT_TRUE(QFileInfo(root).isDir());
    EXPECT_TRUE(QDir(root).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    DeleteOldFiles(tmp.filePath(QStringLiteral("missing")), 0); // no error
}

TEST(SystemUtils, FileErrorKinds)
{
    // Two different codes mean access denied, and a code without a kind of its own, such as
    // ENOENT, falls to fekOther.
    const struct {
        int err;
        int kind;
    } cases[] = {{EACCES, fekAccessDenied}, {EPERM, fekAccessDenied}, {ETXTBSY, fekSharingViolation},
                 {ENOSPC, fekDiskFull},     {ENOMEM, fekOutOfMemory}, {ENOENT, fekOther}};
    for (const auto &c : cases)
        EXPECT_EQ(GetFileErrorKind(c.err), c.kind) << c.err;
}

TEST(SystemUtils, Md5Digests)
{
    // Known digests of "" and "abc".
    EXPECT_EQ(GetStringMD5(QString()), QStringLiteral("D41D8CD98F00B204E9800998ECF8427E"));
    // The digest is in upper-case hexadecimal. The stream and file checks below expect the same
    // one, which ties the three functions together.
    EXPECT_EQ(GetStringMD5(QStringLiteral("abc")), QStringLiteral("900150983CD24FB0D6963F7D28E17F72"));
    // Characters outside ASCII count as "?".
    EXPECT_EQ(GetStringMD5(QStringLiteral("a\u00e9c")), GetStringMD5(QStringLiteral("a?c")));

    QBuffer buf;
    buf.setData("abc");
    buf.open(QIODevice::ReadOnly);
    buf.seek(2); // hashed from position 0 whatever the position
    EXPECT_EQ(GetStreamMD5(&buf), QStringLiteral("900150983CD24FB0D6963F7D28E17F72"));

    QTemporaryDir tmp;
    WriteFile(tmp.filePath(QStringLiteral("f")), "abc");
    EXPECT_EQ(GetFileMD5(tmp.filePath(QStringLiteral("f"))), QStringLiteral("900150983CD24FB0D6963F7D28E17F72"));
    EXPECT_THROW(GetFileMD5(tmp.filePath(QStringLiteral("none"))), EFileNotFoundError);
}

TEST(SystemUtils, ShellOpensOnlyWhatIsSafe)
{
    QList<QUrl> opened;
    // The handler takes the place of the real opening and only records each URL, so the test
    // starts no browser or file manager.
    TShellOpenHandler previous = SetShellOpenHandler([&](const QUrl &u) {
        opened << u;
        return true;
    });
    QTemporaryDir tmp;
    const QString file = tmp.filePath(QStringLiteral("doc.txt"));
    WriteFile(file, "x");

    EXPECT_TRUE(OpenURL(QStringLiteral("https://example.invalid/a?b=1")));
    // The scheme is accepted in capitals.
    EXPECT_TRUE(OpenURL(QStringLiteral("HTTP://example.invalid/"), true));
    // Other schemes, a bare path, an empty text and a web address without a host must all be
    // turned down.
    const char *refused[] = {"file:///etc/passwd", "javascript:alert(1)", "smb://host/share", "/bin/sh", "", "http://"};
    for (const char *r : refused)
        EXPECT_FALSE(OpenURL(QString::fromUtf8(r))) << r;
    EXPECT_FALSE(ShellOpenFile(QStringLiteral("ftp://example.invalid/x")));
    EXPECT_FALSE(ShellOpenFile(tmp.filePath(QStringLiteral("missing.txt"))));
    EXPECT_TRUE(ShellOpenFile(file));
    EXPECT_TRUE(ShowInExplorer(file)); // a file: its folder is shown
    EXPECT_TRUE(ShowInExplorer(tmp.path()));

    // Two web addresses, one opened file and two shown folders make five; a refused call that
    // still reached the handler would raise the count. The indexes below follow the order of the
    // calls.
    ASSERT_EQ(opened.size(), 5);
    EXPECT_EQ(opened[0].scheme(), QStringLiteral("https"));
    EXPECT_EQ(opened[2], QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()));
    EXPECT_EQ(opened[3], QUrl::fromLocalFile(QFileInfo(file).absolutePath()));
    SetShellOpenHandler(previous);
}

TEST(SystemUtils, RunProgramPassesArgumentsUnjoined)
{
    QTemporaryDir tmp;
    // The shell takes the first argument after the script as $0, here the output path, and the
    // rest as "$@". The script writes each of those followed by a bar, so an argument that was
    // split or expanded on the way would change the text.
    const QString out = tmp.filePath(QStringLiteral("out.txt"));
    // An argument with a blank and one with shell characters arrive whole.
    ASSERT_TRUE(RunProgram(QStringLiteral("sh"),
                           {QStringLiteral("-c"), QStringLiteral("printf '%s|' \"$@\" > \"$0\""), out,
                            QStringLiteral("a b"), QStringLiteral("c"), QStringLiteral("$(x);y")},
                           false));
    // The program may still be running when the call returns, so the file is polled until all
    // three bars are there.
    ASSERT_TRUE(SpinUntil([&] { return ReadFile(out).endsWith('|') && ReadFile(out).count('|') == 3; }));
    EXPECT_EQ(ReadFile(out), QByteArray("a b|c|$(x);y|"));
    EXPECT_FALSE(RunProgram(QString(), {}));
}

TEST(SystemUtils, FormatFloatPatterns)
{
    // 2.25 lies exactly halfway and goes to the even digit, 2.2, while 1.005 is stored slightly
    // below its written value and gives 1.00. Sections split by semicolons serve positive,
    // negative and zero values, so -5 shows as "(5)" without a minus sign. A negative number that
    // rounds to zero loses its sign too.
    const struct {
        const char *format;
        double value;
        const char *expected;
    } cases[] = {
        {"#.#", 0.5, ".5"},          {"#.#", 0, ""},          {"#.#", 2.25, "2.2"},   {"#.#", 12, "12"},
        {"0.00", 1.005, "1.00"},     {"0.00", -3.5, "-3.50"}, {"#,##0.00", 1234567.891, "1,234,567.89"},
        {"0.###", 1.5, "1.5"},       {"000", 7, "007"},       {"0.00E+00", 1234.5, "1.23E+03"},
        {"0;(0);'zero'", -5, "(5)"}, {"0;(0);'zero'", 0, "zero"}, {"'x='0.0", 2, "x=2.0"},
        {"0", -0.2, "0"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatFloatInv(QString::fromUtf8(c.format), c.value), QString::fromUtf8(c.expected))
            << c.format << " " << c.value;
}

TEST(SystemUtils, VariantTextForms)
{
    EXPECT_EQ(VarToStrInv(QVariant(0.5)), QStringLiteral("0.5"));
    // The float is widened to double and written with 15 significant digits, which shows the error
    // of the shorter type.
    EXPECT_EQ(VarToStrInv(QVariant(0.1f)), QStringLiteral("0.100000001490116"));
    EXPECT_EQ(VarToStrInv(QVariant(true)), QStringLiteral("True"));
    EXPECT_EQ(VarToStrInv(QVariant(42)), QStringLiteral("42"));
    EXPECT_EQ(VarToStrInv(QVariant(QStringLiteral("t"))), QStringLiteral("t"));
    EXPECT_EQ(VarToStrInv(QVariant()), QString());
    EXPECT_EQ(VarToStrDefInv(QVariant(), QStringLiteral("Default Variant")), QStringLiteral("Default Variant"));
    EXPECT_EQ(VarToStrDefInv(QVariant::fromValue(nullptr), QStringLiteral("D")), QStringLiteral("D"));
    EXPECT_TRUE(IsNullVariant(QVariant::fromValue(nullptr)));
    // A zero is a value, so it must not be replaced by a default.
    EXPECT_FALSE(IsNullVariant(QVariant(0)));
}

TEST(SystemUtils, SizePointAndRectForms)
{
    EXPECT_EQ(StrToSize(QStringLiteral(" ( 320 , 480 ) ")), std::make_pair(320, 480));
    EXPECT_EQ(StrToSize(QStringLiteral("(-1,0)")), std::make_pair(-1, 0));
    // A wrong separator, a letter, a missing number, an empty text and a fraction each raise an
    // error instead of giving a partial size.
    const char *bad[] = {"(320;480)", "(a,1)", "(1,)", "", "(1.5,2)"};
    for (const char *b : bad)
        EXPECT_THROW(StrToSize(QString::fromUtf8(b)), EConvertError) << b;
    EXPECT_EQ(SizeToStr(320, 480), QStringLiteral("(320,480)"));
    EXPECT_EQ(PointToStr(QPoint(-3, 4)), QStringLiteral("(-3,4)"));
    EXPECT_EQ(PointFToStr(QPointF(0.5, 2)), QStringLiteral("(0.5,2)"));
    EXPECT_EQ(StrToPointF(QStringLiteral("(0.5, -2.25)")), QPointF(0.5, -2.25));
    EXPECT_THROW(StrToPointF(QStringLiteral("(1,2,3)")), EConvertError);
    // 1.5 and 2.5 both become 2, since a half goes to the even neighbour.
    const QRect r = StrToRect(QStringLiteral("(1.5,2.5,10,20)")); // half to even
    EXPECT_EQ(r.left(), 2);
    EXPECT_EQ(r.top(), 2);
    EXPECT_EQ(RectToStr(r), QStringLiteral("(2,2,10,20)"));
    // The first byte holds the length: 5 takes "TEdit" whole, while 9 with only two characters
    // behind it gives just those two.
    EXPECT_EQ(ShortStringToString(QByteArray("\x05TEdit", 6)), QStringLiteral("TEdit"));
    EXPECT_EQ(ShortStringToString(QByteArray("\x09TE", 3)), QStringLiteral("TE")); // never reads past the end
}

TEST(SystemUtils, UrlEncodingRoundTrips)
{
    // A blank becomes a plus, so a real plus has to be written as %2B to survive the way back.
    // Characters outside ASCII are escaped by UTF-8 byte, which makes three escapes for one
    // Chinese character.
    const struct {
        const char *plain;
        const char *encoded;
    } cases[] = {
        {"a b", "a+b"},           {"&", "%26"},       {"\xc3\xa9", "%C3%A9"},
        {"!$'()*-._@", "!$'()*-._@"}, {"a/b?c=d#e", "a%2Fb%3Fc%3Dd%23e"}, {"%", "%25"},
        {"\xe4\xb8\xad\xe6\x96\x87", "%E4%B8%AD%E6%96%87"}, {"+", "%2B"},
    };
    for (const auto &c : cases) {
        const QString plain = QString::fromUtf8(c.plain);
        EXPECT_EQ(URLEncodeSafe(plain), QString::fromUtf8(c.encoded)) << c.plain;
        EXPECT_EQ(URLDecodeSafe(QString::fromUtf8(c.encoded)), plain) << c.encoded;
    }
    // Bad escapes leave the text as it was.
    const char *undecodable[] = {"abc%4", "abc%", "%G1x", "%FF%FE"};
    // The last of these has well-formed escapes, but their bytes are not valid UTF-8, so the text
    // is kept whole as well.
    for (const char *u : undecodable)
        EXPECT_EQ(URLDecodeSafe(QString::fromUtf8(u)), QString::fromUtf8(u)) << u;
    // A doubled percent sign stands for a single one.
    EXPECT_EQ(URLDecodeSafe(QStringLiteral("100%%")), QStringLiteral("100%"));
    EXPECT_EQ(URLDecodeSafe(QStringLiteral("caf\u00e9+%41")), QStringLiteral("caf\u00e9 A"));
    // Characters of two, three and four UTF-8 bytes kept around what is decoded.
    EXPECT_EQ(URLDecodeSafe(QString::fromUtf8("\xd0\xb6\xe4\xb8\xad\xf0\x9f\x98\x80+%41%0D%0A\xe4\xb8\xad")),
              QString::fromUtf8("\xd0\xb6\xe4\xb8\xad\xf0\x9f\x98\x80 A\r\n\xe4\xb8\xad"));
}

TEST(SystemUtils, Assertions)
{
    EXPECT_NO_THROW(CheckTrue(true, QStringLiteral("x")));
    EXPECT_THROW(CheckTrue(false, QStringLiteral("broken")), EAssertionFailed);
    EXPECT_THROW(EnsureTrue(false, QStringLiteral("broken")), EAssertionFailed);
    try {
        RaiseUnknownError();
    } catch (const EHalvikError &) {
        FAIL() << "an impossible case is not a user error";
    } catch (const EZvException &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("UnKnown Error."));
    }
    EXPECT_THROW(RaiseIgnoreInfoError(QStringLiteral("i")), EIngoreInfoError);
    EXPECT_THROW(RaiseHalvikError(QStringLiteral("h")), EHalvikError);
    auto *p = new int(3);
    // The pointer is taken by reference, so the caller's own variable becomes null and cannot be
    // used again by mistake.
    FreeObjectAndNil(p);
    EXPECT_EQ(p, nullptr);
}

TEST(SystemUtils, CallByTimeOutZeroRunsBeforeReturning)
{
    int runs = 0;
    // With no delay the function runs within the call itself, without a turn of the event loop.
    CallByTimeOut(0, [&] { ++runs; });
    EXPECT_EQ(runs, 1);
}

TEST(SystemUtils, CallByTimeOutRunsOnceAndCleansUp)
{
    int runs = 0;
    CallByTimeOut(10, [&] { ++runs; });
    // The event loop has not run since the call, so the function cannot have run either, however
    // slow the machine is.
    EXPECT_EQ(runs, 0);
    ASSERT_TRUE(SpinUntil([&] { return runs > 0; }));
    bool later = false;
    CallByTimeOut(60, [&] { later = true; });
    ASSERT_TRUE(SpinUntil([&] { return later; })); // a second tick of the first would have come before
    EXPECT_EQ(runs, 1);
}

TEST(SystemUtils, DeferredExceptionsReachTheHandlerNotTheLoop)
{
    QStringList caught;
    // The handler receives the exception as a pointer and has to rethrow it to get at its type and
    // message.
    auto previous = SetDeferredExceptionHandler([&](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception &ex) {
            caught << ExceptionMessage(ex);
        }
    });
    CallByTimeOut(1, [] { throw EHalvikError(QStringLiteral("timer")); });
    CallBySyncThread([] { throw EHalvikError(QStringLiteral("sync")); });
    EXPECT_TRUE(SpinUntil([&] { return caught.size() == 2; }));
    // The timer and the posted call may finish in either order, so the texts are sorted before
    // they are compared.
    caught.sort();
    EXPECT_EQ(caught, QStringList({QStringLiteral("sync"), QStringLiteral("timer")}));
    SetDeferredExceptionHandler(previous);
}

TEST(SystemUtils, CallBySyncThreadRunsLaterOnMainThread)
{
    QThread *mainThread = QCoreApplication::instance()->thread();
    // Atomic, so that a callback that wrongly ran on the worker thread would still be counted
    // without a data race.
    std::atomic<int> runs{0};
    QThread *ranOn = nullptr;
    CallBySyncThread([&] {
        ranOn = QThread::currentThread();
        ++runs;
    });
    EXPECT_EQ(runs.load(), 0); // deferred until the current handler returns

    // From a worker thread, including a delayed timer made on the main thread.
    QThread *timerThread = nullptr;
    // The worker only runs this function and has no event loop, so a timer living in it would
    // never fire; the delayed call has to be carried over to the main thread.
    std::unique_ptr<QThread> worker(QThread::create([&] {
        CallBySyncThread([&] { ++runs; });
        CallByTimeOut(5, [&] {
            timerThread = QThread::currentThread();
            ++runs;
        });
    }));
    worker->start();
    // The main thread is blocked here, so a CallBySyncThread that waited for it would hold up the
    // worker until the five seconds ran out.
    ASSERT_TRUE(worker->wait(5000));
    // One call from the main thread and two from the worker make three.
    ASSERT_TRUE(SpinUntil([&] { return runs.load() == 3; }));
    EXPECT_EQ(ranOn, mainThread);
    EXPECT_EQ(timerThread, mainThread);
}

TEST(SystemUtils, AFileCopiedToTheTemporaryFolderIsNamedByItsContent)
{
    QTemporaryDir tmp;
    WriteFile(tmp.filePath(QStringLiteral("photo.png")), "abc");
    // The same content under another name must lead to the same copy, because the name is made of
    // the digest and the suffix.
    WriteFile(tmp.filePath(QStringLiteral("other.png")), "abc");
    const QString copy = CopyFileToTempByMD5(tmp.filePath(QStringLiteral("photo.png")));
    EXPECT_EQ(copy, QDir(GetAppTempDir()).filePath(QStringLiteral("900150983CD24FB0D6963F7D28E17F72.png")));
    ASSERT_TRUE(QFile::exists(copy));
    // The same content again replaces the copy.
    WriteFile(copy, "stale");
    // A file that already has the right name may hold other bytes, so it is written anew and not
    // taken as it is.
    EXPECT_EQ(CopyFileToTempByMD5(tmp.filePath(QStringLiteral("other.png"))), copy);
    QFile f(copy);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("abc"));
    f.close();
    // The copy lies in the program's own temporary folder, which tmp does not clean up.
    QFile::remove(copy);

    QString error;
    // A missing source raises nothing: the result is empty and the reason, with the file's name,
    // goes into the optional second argument.
    EXPECT_TRUE(CopyFileToTempByMD5(tmp.filePath(QStringLiteral("none.png")), &error).isEmpty());
    EXPECT_TRUE(error.contains(QStringLiteral("none.png"))) << error.toStdString();
}
