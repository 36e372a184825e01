/*
 * Pins the exact results of small helpers for picture files, names, paths, dates, GUIDs and system
 * descriptions. The first three tests run mostly from tables of input and expected result, and the
 * picture test writes each row to a real file first. Several expectations fix details that callers
 * may lean on, such as the case of a scheme or the line break at the end of a description.
 */
#include <foundation/HalvikError.h>
#include <foundation/USysUtils.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(SysUtilsFiles, ImageTypeFromTheFirstTwoBytes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case { const char *name; QByteArray bytes; int type; };
    // The content decides, not the suffix: "bm.txt" counts as a picture because it starts with
    // "BM", and "other" gives 5 because no signature fits.
    const Case cases[] = {
        {"a.png", QByteArray::fromHex("89504E470D0A1A0A"), 4},
        {"a.jpg", QByteArray::fromHex("FFD8FFE0"), 1},
        {"bm.txt", QByteArray("BM is a text"), 0},
        {"a.gif", QByteArray("GIF89a"), 2},
        {"a.pcx", QByteArray::fromHex("0A0501"), 3},
        {"other", QByteArray("hello"), 5},
        {"empty", QByteArray(), 5},
        {"one", QByteArray("B"), 5}, // too short for a signature: not a picture, no read error
    };
    for (const Case &c : cases) {
        QFile f(dir.filePath(QString::fromUtf8(c.name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        // Closing writes out the buffered bytes, which must be on disk before the function opens
        // the file by name.
        f.close();
        EXPECT_EQ(GetImageFileType(f.fileName()), c.type) << c.name;
    }
    EXPECT_EQ(GetImageFileType(QString()), 5);
    EXPECT_EQ(GetImageFileType(dir.filePath(QStringLiteral("missing.png"))), 5);
    EXPECT_EQ(GetImageFileType(dir.path()), 5); // a folder is no file
}

TEST(SysUtilsFiles, ResourceKeys)
{
    struct Case { const char *path, *key; };
    // A run of slashes or backslashes becomes one underscore, but a blank and a bracket become one
    // each: "a (1).png" gives "a__1_.png". The dot stays.
    const Case cases[] = {
        {"Resource/images/bold_d", "Resource_images_bold_d"},
        {"Resource/images/a (1).png", "Resource_images_a__1_.png"},
        {"Resource//images\\\\x", "Resource_images_x"},
        {"a\\b c", "a_b_c"},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ResourceKeyFromPath(QString::fromUtf8(c.path)), QString::fromUtf8(c.key)) << c.path;
}

TEST(SysUtilsFiles, FileNameChecks)
{
    struct Case { const char *text; bool validWithDot, validWithoutDot; };
    // Passing true refuses a dot as well; the other characters are judged the same both ways. An
    // empty name passes, so a caller that needs a name must test for that itself.
    const Case cases[] = {
        {"a.b", false, true}, {"a,b", false, false}, {"plain", true, true}, {"", true, true},
        {"a/b", false, false}, {"a\\b", false, false}, {"a:b", false, false}, {"a?b", false, false},
        {"a*b", false, false}, {"a\"b", false, false}, {"a<b", false, false}, {"a>b", false, false},
        {"a|b", false, false}, {"中文 名", true, true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(IsValidFileName(QString::fromUtf8(c.text), true), c.validWithDot) << c.text;
        EXPECT_EQ(IsValidFileName(QString::fromUtf8(c.text), false), c.validWithoutDot) << c.text;
    }
    // The dot and the comma are removed too, while the blank stays.
    EXPECT_EQ(RemoveInvalidFileNameChars(QStringLiteral("a.b,c/d:e?f*g\"h<i>j|k\\l m")), "abcdefghijkl m");
    EXPECT_EQ(ToBackslashPath(QStringLiteral("a/b/c")), "a\\b\\c");
    EXPECT_TRUE(IsHttpUrl(QStringLiteral("https://x")));
    EXPECT_TRUE(IsHttpUrl(QStringLiteral("http://x")));
    EXPECT_FALSE(IsHttpUrl(QStringLiteral("HTTP://x")));
    EXPECT_FALSE(IsHttpUrl(QStringLiteral("ftp://x")));
}

TEST(SysUtilsFiles, TextsDatesAndGuids)
{
    // Only the line feed ends the line, so the carriage return of a Windows line end stays in the
    // result.
    EXPECT_EQ(GetFirstLine(QStringLiteral("one\r\ntwo")), "one\r");
    EXPECT_EQ(GetFirstLine(QStringLiteral("single")), "single");
    EXPECT_EQ(GetFirstLine(QString()), "");

    const QDateTime t(QDate(2024, 3, 5), QTime(7, 9, 30));
    EXPECT_EQ(FormatDateTimeText(QStringLiteral("yyyy-MM-dd"), QStringLiteral("hh:mm"), t), "2024-03-05 07:09");
    // In the date part "mm" is the month, and in the time part "nn" is the minute. The slashes
    // come out as hyphens.
    EXPECT_EQ(FormatDateTimeText(QStringLiteral("yyyy/mm/dd"), QStringLiteral("hh:nn:ss"), t),
              "2024-03-05 07:09:30");
    // At exactly midnight the time is left out together with the blank before it.
    EXPECT_EQ(FormatDateTimeText(QStringLiteral("yyyy-MM-dd"), QStringLiteral("hh:mm"),
                                 QDateTime(QDate(2024, 3, 5), QTime(0, 0))),
              "2024-03-05");
    EXPECT_FALSE(FormatDateTimeText(QString(), QString(), t).isEmpty());

    const QDateTime u = XMLTimeToUTCDateTime(QStringLiteral("2024-03-01T10:20:30+08:00"));
    // QDateTime compares moments and not time zones, so the time spec needs a check of its own.
    EXPECT_EQ(u.timeSpec(), Qt::UTC);
    // 10:20:30 at eight hours ahead of UTC is 02:20:30 in UTC.
    EXPECT_EQ(u, QDateTime(QDate(2024, 3, 1), QTime(2, 20, 30), Qt::UTC));
    EXPECT_EQ(XMLTimeToUTCDateTime(QStringLiteral("2024-03-01T10:20:30.5Z")).time(), QTime(10, 20, 30, 500));
    EXPECT_THROW(XMLTimeToUTCDateTime(QStringLiteral("yesterday")), EHalvikError);

    const QString g = NewGuidString();
    // 32 hexadecimal digits and four hyphens make 36; braces would make it 38.
    EXPECT_EQ(g.size(), 36);
    EXPECT_EQ(g, g.toUpper());
    EXPECT_NE(g, NewGuidString());
    EXPECT_TRUE(IsCtrlInShift(ssCtrl | ssShift));
    EXPECT_FALSE(IsCtrlInShift(ssShift));
}

TEST(SysUtilsFiles, SystemDescriptions)
{
    EXPECT_EQ(GetOSArchitectureName(TOSArchitecture::arIntelX86), "IntelX86");
    EXPECT_EQ(GetOSArchitectureName(TOSArchitecture::arIntelX64), "IntelX64");
    // A valid enum value can still have no name of its own and gets the fallback text.
    EXPECT_EQ(GetOSArchitectureName(TOSArchitecture::arARM64), "UNKNOWN OS architecture");
    EXPECT_EQ(GetOSPlatformName(TOSPlatform::pfWindows), "Windows");
    EXPECT_EQ(GetOSPlatformName(TOSPlatform::pfMacOS), "MacOS");
    EXPECT_EQ(GetOSPlatformName(TOSPlatform::pfLinux), "UNKNOWN OS Platform");
    const QString d = GetOSDescription();
    EXPECT_TRUE(d.endsWith("\r\n"));
    // Each label is searched with the line break before it, so it must begin a line and cannot be
    // the first thing in the text.
    for (const char *label : {"\r\nArchitecture: ", "\r\nPlatform: ", "\r\nBuild: ", "\r\nMajor: ", "\r\nMinor: ",
                              "\r\nName: ", "\r\nService Pack - Major: ", "\r\nService Pack - Minor: "})
        EXPECT_TRUE(d.contains(QLatin1String(label))) << label;
    EXPECT_EQ(GetDefaultDialogSize(), QSizeF(500, 200));
    EXPECT_EQ(GetPlatformName(), "linux");
}
