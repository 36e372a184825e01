/*
 * Feeds hand-written JSON replies to TUpdateEntity and download addresses to
 * UpdateInstallerFileName, then compares the results, with no service running. Reply supplies one
 * payload in which only the star count varies, so the clamping and field tests read the same text.
 * One test parses into the same entity several times, because what Clear and a later parse leave
 * behind is part of the contract.
 */
#include <shell/UUpdateManager.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// The raw string is closed around AStars so the count arrives as a JSON number, negative ones
// included. Inside it, \r\n stays a JSON escape and becomes real line breaks only when parsed.
QJsonObject Reply(int AStars)
{
    // Written by hand as the service sends it.
    const QByteArray text = R"({"code":0,"message":"newer",
        "value":{"version":"3.2.0","downloadURL":"https://dl.example.test/files/ZorvaneSetup-3.2.0.exe",
                 "pageURL":"https://www.example.test/download","canAutoUpdate":true,"stars":)" +
        QByteArray::number(AStars) + R"(,"MD5":"ABCDEF0123",
                 "newerVersions":[{"version":"3.2.0","addTime":"2026-11-30","updateLog":"  \r\nFaster preview.\r\n "},
                                  {"version":"3.1.5","addTime":"2026-10-02","updateLog":"Fixes"}]}})";
    return QJsonDocument::fromJson(text).object();
}

} // namespace

TEST(UpdateEntity, StarsAreClampedToOneToFive)
{
    struct TCase
    {
        int Sent, Read;
    };
    for (const TCase c : {TCase{9, 5}, TCase{5, 5}, TCase{3, 3}, TCase{1, 1}, TCase{0, 1}, TCase{-2, 1}}) {
        TUpdateEntity e;
        e.ParseWebSource(Reply(c.Sent));
        EXPECT_EQ(e.Stars, c.Read) << c.Sent;
    }
}

TEST(UpdateEntity, ReplyFieldsAndNewerVersionsInReplyOrder)
{
    TUpdateEntity e;
    e.ParseWebSource(Reply(4));
    EXPECT_EQ(e.Message, QStringLiteral("newer"));
    EXPECT_EQ(e.Version, QStringLiteral("3.2.0"));
    EXPECT_EQ(e.DownloadURL, QStringLiteral("https://dl.example.test/files/ZorvaneSetup-3.2.0.exe"));
    EXPECT_EQ(e.DownloadWebURL, QStringLiteral("https://www.example.test/download"));
    EXPECT_TRUE(e.IsAutoUpdate);
    EXPECT_EQ(e.MD5, QStringLiteral("ABCDEF0123"));
    // Asserted rather than expected, because the next lines index both entries.
    ASSERT_EQ(e.VersionList.size(), 2u);
    EXPECT_EQ(e.VersionList[0]->Version, QStringLiteral("3.2.0"));
    EXPECT_EQ(e.VersionList[0]->UpdateTime.date(), QDate(2026, 11, 30));
    // Sent with blanks and line breaks on both sides; only the outer white space goes.
    EXPECT_EQ(e.VersionList[0]->UpdateRecord, QStringLiteral("Faster preview."));
    EXPECT_EQ(e.VersionList[1]->Version, QStringLiteral("3.1.5"));
    // Clear keeps the stars, the digest and the silent flag.
    e.Clear();
    EXPECT_TRUE(e.VersionList.empty());
    EXPECT_TRUE(e.Version.isEmpty() && e.Message.isEmpty() && e.DownloadURL.isEmpty() && e.DownloadWebURL.isEmpty());
    EXPECT_EQ(e.Stars, 4);
    EXPECT_EQ(e.MD5, QStringLiteral("ABCDEF0123"));
    EXPECT_TRUE(e.IsAutoUpdate);
    // A reply without a list empties the old one.
    e.ParseWebSource(Reply(4));
    // This value object has no newerVersions key, so the two entries of the parse before must not
    // survive.
    e.ParseWebSource(QJsonObject{{"message", "x"}, {"value", QJsonObject{{"version", "3.3.0"}}}});
    EXPECT_TRUE(e.VersionList.empty());
}

TEST(UpdateEntity, InstallerNamesStayInsideTheUpdateFolder)
{
    struct TCase
    {
        const char *Url;
        bool Minor;
        const char *Name;
    };
    // A separator that shows up only after decoding, as in ..%2F..%2Fx or b%5Cc.exe, makes the
    // whole name fall back to the default, as do a bare .. and an empty last segment. The query is
    // dropped, and the minor prefix goes on the fallback name too.
    for (const TCase c : {TCase{"https://dl.example.test/a/ZorvaneSetup.exe", false, "ZorvaneSetup.exe"},
                          TCase{"https://dl.example.test/a/ZorvaneSetup.exe?x=1", true, "zh_ZorvaneSetup.exe"},
                          TCase{"https://dl.example.test/../../x", false, "x"},
                          TCase{"https://dl.example.test/a/..%2F..%2Fx", false, "ZorvaneSetup.exe"},
                          TCase{"https://dl.example.test/a/..", true, "zh_ZorvaneSetup.exe"},
                          TCase{"https://dl.example.test/a/b%5Cc.exe", false, "ZorvaneSetup.exe"},
                          TCase{"https://dl.example.test/", false, "ZorvaneSetup.exe"}}) {
        const QString name = UpdateInstallerFileName(QString::fromLatin1(c.Url), c.Minor);
        EXPECT_EQ(name, QString::fromLatin1(c.Name)) << c.Url;
        EXPECT_FALSE(name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')));
    }
}
