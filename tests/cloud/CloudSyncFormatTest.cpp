/*
 * Checks the formats that cloud sync depends on: the JSON index built from a project container,
 * the patch cut from a project and merged back into it, the two records kept on disk, and the
 * conversion of times and list items. Container tests build small zips in memory, pass them
 * through CloudSync and compare names, order and bytes exactly. Failure tests expect two things
 * together, an ECloudSyncError with a fixed text and reports sent to the sink. The fixture gives a
 * test its own temporary directory and language, while the time and list tests need neither.
 */
#include "CloudSyncSupport.h"

#include <ScopedLanguage.h>

#include <QCryptographicHash>
#include <QDir>
#include <QTemporaryDir>

using namespace cloudtest;

namespace {

// Folder prefix, slash included, that marks an entry as a thumbnail in these tests; the index
// skips such entries, and a merge takes them from the patch only.
const QString Thumb = QStringLiteral("9A5BF20F-8912-4F74-9E2A-3A99ECE6F33E/");

QString Md5(const QByteArray &AData)
{
    // The index is compared as plain text, so the upper-case hex matters: lower-case digits would
    // fail the comparison.
    return QString::fromLatin1(QCryptographicHash::hash(AData, QCryptographicHash::Md5).toHex().toUpper());
}

QString IndexOf(const QByteArray &AContainer)
{
    // QBuffer needs a non-const array and does not own it, so the copy is declared first and
    // outlives the buffer.
    QByteArray copy = AContainer;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return CloudSync::BuildProjectIndex(&buffer, {});
}

class CloudSyncFormat : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test of this fixture
        // goes on without a directory or a loaded language.
        ASSERT_TRUE(FDir.isValid());
        ASSERT_TRUE(FLanguage.Loaded);
    }
    // The name is fixed, so a second call in the same test would overwrite the first project.
    // EXPECT is used because the ASSERT macros return without a value and cannot stand in a
    // function that returns a string.
    QString Project(const TEntryList &AEntries, bool AStored = false)
    {
        const QString name = FDir.filePath(QStringLiteral("project.zv"));
        EXPECT_TRUE(WriteFile(name, MakeContainer(AEntries, AStored)));
        return name;
    }
    TScopedLanguage FLanguage;
    QTemporaryDir FDir;
};

} // namespace

TEST_F(CloudSyncFormat, TheIndexListsEntriesInOrderWithoutFoldersAndThumbnails)
{
    // A folder may end in a slash or a backslash. With both kinds and a thumbnail left out nothing
    // remains, and the index is then an empty array, not empty text.
    EXPECT_EQ(IndexOf(MakeContainer({{"ZBX/", ""}, {Thumb + "p1.png", "png"}, {"img\\", ""}})), QStringLiteral("[]"));
    const QByteArray container = MakeContainer({{"Main.zvk", "<main/>"}, {"ZBX/p1.xml", "<page/>"}, {Thumb + "a.png", "x"}});
    // Expected text is compact JSON with MD5 before name in each object. The hash is taken over
    // the unpacked content, which is why the stored container below gives the same index.
    EXPECT_EQ(IndexOf(container), QStringLiteral("[{\"MD5\":\"%1\",\"name\":\"Main.zvk\"},{\"MD5\":\"%2\",\"name\":"
                                                 "\"ZBX/p1.xml\"}]")
                                      .arg(Md5("<main/>"), Md5("<page/>")));
    // Thumbnails change no index; stored and deflated bytes give the same one.
    EXPECT_EQ(IndexOf(container),
              IndexOf(MakeContainer({{"Main.zvk", "<main/>"}, {"ZBX/p1.xml", "<page/>"}, {Thumb + "a.png", "other"}},
                                    true)));
}

TEST_F(CloudSyncFormat, ADamagedContainerGivesTheIndexErrorAfterAReport)
{
    TReports reports;
    QByteArray damaged = SpoilCrc(MakeContainer({{"Main.zvk", QByteArray(2000, 'm')}}), "Main.zvk");
    QBuffer buffer(&damaged);
    buffer.open(QIODevice::ReadOnly);
    try {
        CloudSync::BuildProjectIndex(&buffer, reports.Sink());
        // Reached only if no exception came; FAIL leaves the test at once, so the report checks
        // below are skipped.
        FAIL() << "a damaged entry gave an index";
    } catch (const ECloudSyncError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Errors in file index."));
    }
    ASSERT_EQ(reports.List.size(), 1);
    EXPECT_EQ(reports.List[0].first, QStringLiteral("TZIPManager.RetrievalMD5"));
    EXPECT_TRUE(reports.List[0].second.startsWith(QStringLiteral("Get MD5 error : ")));
}

TEST_F(CloudSyncFormat, ThePatchHoldsTheNamedLocalEntriesOnce)
{
    const QString project = Project({{"Main.zvk", "main"}, {"ZBX/p1.xml", "one"}, {"ZBX/p2.xml", "two"}}, true);
    // Four names go in and three come out: ZBX/p2.xml stands in both lists and keeps its first
    // place, with added read before updated.
    const QJsonObject push = QJsonDocument::fromJson(R"({"basedVersion":"3","index":{
        "added":[{"name":"ZBX/p2.xml"},{"name":"ZBX/gone.xml"}],
        "updated":[{"name":"zbx/P1.XML"},{"name":"ZBX/p2.xml"}]}})").object();
    const QStringList names = CloudSync::PushNames(push);
    EXPECT_EQ(names, (QStringList{"ZBX/p2.xml", "ZBX/gone.xml", "zbx/P1.XML"}));
    // Lookup ignores case but returns the spelling asked for, so zbx/P1.XML finds ZBX/p1.xml,
    // while ZBX/gone.xml drops out.
    EXPECT_EQ(CloudSync::ExistingNames(project, names), (QStringList{"ZBX/p2.xml", "zbx/P1.XML"}));
    // The full list is passed, including the name with no local entry; it is skipped without an
    // error. The patch stores the content of ZBX/p1.xml under the requested name zbx/P1.XML.
    const QString patch = CloudSync::ExtractPatch(project, names);
    const TEntryList entries = ReadContainer(ReadFile(patch));
    EXPECT_EQ(entries, (TEntryList{{"ZBX/p2.xml", "two"}, {"zbx/P1.XML", "one"}}));
    // The patch is a file that remains after the call, so the caller has to delete it.
    EXPECT_TRUE(QFile::remove(patch));

    // Nothing local named: an empty list, so the engine pushes nothing.
    const QJsonObject none = QJsonDocument::fromJson(R"({"index":{"added":[{"name":"x"}],"updated":[]}})").object();
    EXPECT_TRUE(CloudSync::ExistingNames(project, CloudSync::PushNames(none)).isEmpty());
}

TEST_F(CloudSyncFormat, AMergeTakesThePatchAndKeepsTheRest)
{
    const QString project = Project({{"Main.zvk", "main"},
                                     {"ZBX/Page.xml", "old page"},
                                     {"ZBX/keep.xml", "keep"},
                                     {"ZBX/Gone.xml", "gone"},
                                     {"ZBX/Case.xml", "case"},
                                     {Thumb + "p.png", "local thumb"}});
    // Patch entries come first in the result, then the surviving local ones in their old order.
    // The local p.png disappears although neither the patch nor the removed list names it.
    const QByteArray patch = MakeContainer({{"zbx/page.XML", "new page"}, {Thumb + "q.png", "cloud thumb"}});
    TReports reports;
    CloudSync::MergePatch(project, patch, {"ZBX/Gone.xml", "zbx/case.xml"}, reports.Sink());
    EXPECT_TRUE(reports.List.isEmpty());
    // The patch's entry wins under its own name; a removed name differing in case removes nothing.
    EXPECT_EQ(ReadContainer(ReadFile(project)), (TEntryList{{"zbx/page.XML", "new page"},
                                                            {Thumb + "q.png", "cloud thumb"},
                                                            {"Main.zvk", "main"},
                                                            {"ZBX/keep.xml", "keep"},
                                                            {"ZBX/Case.xml", "case"}}));
}

TEST_F(CloudSyncFormat, AFailedMergeLeavesTheFileByteForByte)
{
    struct TCase {
        const char *What;
        QByteArray Local;
        QByteArray Patch;
        QStringList Removed;
        QStringList Reports;
    };
    const QByteArray good = MakeContainer({{"Main.zvk", "main"}, {"ZBX/a.xml", "a"}}, true);
    const QByteArray spoiled = SpoilMethod(good, "ZBX/a.xml");
    const QByteArray badCrc = SpoilCrc(MakeContainer({{"ZBX/b.xml", QByteArray(500, 'b')}}), "ZBX/b.xml");
    // Each case stops the merge at a different step and expects two reports: first the step that
    // failed, then the general merge error. In the last case the removal of Main.zvk leaves only
    // ZBX/n.xml and ZBX/a.xml, and the error comes when the file is to be replaced.
    const QList<TCase> cases{
        {"a local entry cannot be copied", spoiled, MakeContainer({{"ZBX/n.xml", "n"}}), {},
         {"Meger old source to ZIP error : ", "Meger ZIP patch error : "}},
        {"the patch is not a zip", good, "not a zip", {}, {"Meger patch to ZIP error : ", "Meger ZIP patch error : "}},
        {"a patch entry is damaged", good, badCrc, {}, {"Meger patch to ZIP error : ", "Meger ZIP patch error : "}},
        {"a patch name leaves its folder", good, MakeContainer({{"../evil.xml", "x"}}), {},
         {"Meger patch to ZIP error : ", "Meger ZIP patch error : "}},
        {"the result lacks the index entry", good, MakeContainer({{"ZBX/n.xml", "n"}}), {"Main.zvk"},
         {"Replace file error : ", "Meger ZIP patch error : "}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.What);
        const QString project = FDir.filePath(QStringLiteral("p.zv"));
        // Written anew for each case, so one case cannot affect the next.
        ASSERT_TRUE(WriteFile(project, c.Local));
        TReports reports;
        try {
            CloudSync::MergePatch(project, c.Patch, c.Removed, reports.Sink());
            // Not fatal, unlike FAIL, so the file and report checks below still run for this case.
            ADD_FAILURE() << "the merge succeeded";
        } catch (const ECloudSyncError &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Errors in merging patch packages into the current project."));
        }
        EXPECT_EQ(ReadFile(project), c.Local);
        // Must be fatal, because the loop indexes both lists by the same counter.
        ASSERT_EQ(reports.List.size(), c.Reports.size());
        for (int i = 0; i < reports.List.size(); ++i) {
            EXPECT_EQ(reports.List[i].first, QStringLiteral("TZIPManager.Meger"));
            EXPECT_TRUE(reports.List[i].second.startsWith(c.Reports[i])) << reports.List[i].second.toStdString();
        }
    }
}

TEST_F(CloudSyncFormat, TheSyncRecordKeepsNamesAndReadsMissingFlagsAsTrue)
{
    const QString file = FDir.filePath(QStringLiteral("sync/syncRecord.xml"));
    TSyncRecordManager record(file);
    // The names hold an ampersand, a percent sign, angle brackets and non-Latin letters, which
    // must survive both the escaping in the file and the reading back.
    record.Ensure(QStringLiteral("Tom & Jerry 原型")).NeedTipsByClosing = false;
    record.Ensure(QStringLiteral("100% <plain>"));
    record.Save();
    TSyncRecordManager again(file);
    again.Load();
    ASSERT_EQ(again.Items().size(), 2);
    EXPECT_EQ(again.Items()[0].FileName, QStringLiteral("Tom & Jerry 原型"));
    EXPECT_FALSE(again.Items()[0].NeedTipsByClosing);
    EXPECT_EQ(again.Items()[1].FileName, QStringLiteral("100% <plain>"));
    EXPECT_TRUE(again.Items()[1].NeedTipsByClosing);

    struct TCase {
        const char *Attribute;
        bool Expected;
    };
    // Only a recognised false value turns the flag off: FALSE in capitals and 0 do, while a
    // missing attribute, 1 and an unknown word leave it true.
    for (const TCase &c : {TCase{"", true}, TCase{"needTipsByClosing=\"FALSE\"", false},
                           TCase{"needTipsByClosing=\"0\"", false}, TCase{"needTipsByClosing=\"1\"", true},
                           TCase{"needTipsByClosing=\"maybe\"", true}}) {
        SCOPED_TRACE(c.Attribute);
        // The text ends inside a tag on purpose. Names are percent-encoded, so A%26B reads as A&B,
        // and a fileName element counts as an entry just like item.
        ASSERT_TRUE(WriteFile(file, QByteArray("<zorvane_sync_record><item ") + c.Attribute +
                                        ">A%26B</item><fileName>second</fileName><broken"));
        TSyncRecordManager read(file);
        read.Load();
        ASSERT_EQ(read.Items().size(), 2); // what was read before the damage stays
        EXPECT_EQ(read.Items()[0].FileName, QStringLiteral("A&B"));
        EXPECT_EQ(read.Items()[0].NeedTipsByClosing, c.Expected);
    }
}

TEST_F(CloudSyncFormat, TheBasesKeepEachFilesCopyByFileAndNameAcrossReadsAndForgetOnAnEmptyIndex)
{
    const QString record = FDir.filePath(QStringLiteral("sync/syncBases.json"));
    const QString one = Project({{"Main.zvk", "main"}, {"ZBX/p1.xml", "one"}});
    const QString index = CloudSync::GetProjectIndex(one, {});
    TSyncBaseRecord bases(record);
    EXPECT_TRUE(bases.Based(one, QStringLiteral("Shop")).isEmpty()) << "no file yet";
    bases.Set(one, QStringLiteral("Shop"), index);
    bases.Set(FDir.filePath(QStringLiteral("other.zv")), QStringLiteral("Shop"), QStringLiteral("[]"));

    // Another reader of the same file (another instance) sees it; the key is the file and the name.
    TSyncBaseRecord again(record);
    EXPECT_EQ(again.Based(one, QStringLiteral("Shop")), index);
    // Paths are normalised before they are compared, so sub/../project.zv finds the entry of
    // project.zv even though the test never creates sub.
    EXPECT_EQ(again.Based(FDir.filePath(QStringLiteral("sub/../project.zv")), QStringLiteral("Shop")), index);
    EXPECT_TRUE(again.Based(one, QStringLiteral("Shop 2")).isEmpty());
    EXPECT_EQ(again.Based(FDir.filePath(QStringLiteral("other.zv")), QStringLiteral("Shop")), QStringLiteral("[]"));
    again.Set(one, QStringLiteral("Shop"), QString());
    // The older object sees the removal made through the other one, so a lookup must not answer
    // from a list it kept in memory.
    EXPECT_TRUE(bases.Based(one, QStringLiteral("Shop")).isEmpty());
    EXPECT_EQ(bases.Items().size(), 1);

    // What cannot be read is left out, the rest stays; at most MaxItems files, the oldest go.
    ASSERT_TRUE(WriteFile(record, "{\"bases\": [{\"path\": \"/a.zv\", \"name\": \"A\", \"index\": \"[]\"},"
                                  "{\"path\": \"/b.zv\", \"name\": \"B\", \"index\": []}]}"));
    // An index counts only as a JSON array: the entry with the string "[]" is dropped, the one
    // with a real array is kept and returned as text.
    EXPECT_TRUE(bases.Based(QStringLiteral("/a.zv"), QStringLiteral("A")).isEmpty());
    EXPECT_EQ(bases.Based(QStringLiteral("/b.zv"), QStringLiteral("B")), QStringLiteral("[]"));
    // The bound is inclusive, so MaxItems + 1 files are added to the /b.zv already there, and the
    // oldest entries have to go.
    for (int i = 0; i <= TSyncBaseRecord::MaxItems; ++i)
        bases.Set(QStringLiteral("/f%1.zv").arg(i), QStringLiteral("F"), QStringLiteral("[]"));
    EXPECT_EQ(bases.Items().size(), TSyncBaseRecord::MaxItems);
    EXPECT_TRUE(bases.Based(QStringLiteral("/b.zv"), QStringLiteral("B")).isEmpty());
    EXPECT_EQ(bases.Based(QStringLiteral("/f500.zv"), QStringLiteral("F")), QStringLiteral("[]"));
    ASSERT_TRUE(WriteFile(record, "not json"));
    // A file that is not JSON reads as an empty list and raises no error.
    EXPECT_TRUE(bases.Items().isEmpty());
}

TEST(CloudSyncTimes, UnixTextIsUtcSeconds)
{
    // 2 January 2020 03:04:05 UTC is 1577923200 seconds for midnight plus 11045 for the time of
    // day, 1577934245 in all. Passing local time shows that the machine's zone does not change the
    // result.
    const QDateTime utc(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC);
    EXPECT_EQ(CloudSync::DateTimeToUnixText(utc.toLocalTime()), QStringLiteral("1577934245"));
    EXPECT_EQ(CloudSync::UnixToLocal(1577934245), utc.toLocalTime());
}

TEST(CloudSyncList, AListItemFillsTheProjectAndClearsForeignKeys)
{
    const QJsonObject item = QJsonDocument::fromJson(R"({"ID":"7","Title":"Shop","Key":"ab12","Published":true,
        "Version":"2.0","PageVersion":"4.1","ShareURL":"http://x/v","Password":"pw","Platform":"MtPad",
        "LatestVersionTime":1577934245})").object();
    const TCloudProjectInfo info = CloudSync::ProjectFromListItem(item);
    EXPECT_EQ(info.ID, QStringLiteral("7"));
    EXPECT_EQ(info.Name, QStringLiteral("Shop"));
    EXPECT_EQ(info.key, QStringLiteral("ab12"));
    EXPECT_EQ(info.Platform, MtPad);
    EXPECT_EQ(info.URL, QStringLiteral("http://x/v"));
    EXPECT_EQ(info.LatestVersionTime, QDateTime::fromSecsSinceEpoch(1577934245));
    // The same item with only the platform changed loses its key, both for another known platform
    // and for an unknown name; with MtPad above the key ab12 stays.
    for (const char *platform : {"MtWeb", "NoSuchPlatform"}) {
        QJsonObject other = item;
        other.insert(QStringLiteral("Platform"), QLatin1String(platform));
        EXPECT_TRUE(CloudSync::ProjectFromListItem(other).key.isEmpty()) << platform;
    }
}
