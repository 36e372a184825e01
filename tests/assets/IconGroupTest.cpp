/*
 * Tests how a group of icon libraries loads from a directory, orders its assets and tags, and
 * remembers recent icons. The group tests write small libraries into a temporary directory, call
 * LoadLibs and compare the IDs that come out; for a failed load they check the message and what
 * the group still holds. Tag sorting and the recent file are also tested on their own, without a
 * group. The last test joins the parts: one group stores its recent icons and a second one reads
 * them back.
 */
#include "IconLibTestSupport.h"

#include <assets/UIconAssetLibGroup.h>
#include <foundation/HalvikError.h>

#include <ScopedLanguage.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace icontest;

namespace {

QStringList IDs(const QList<TZorvBaseIconAsset *> &AList)
{
    QStringList out;
    for (const TZorvBaseIconAsset *a : AList)
        out << a->ID();
    return out;
}

// Serves lists of a derived asset type: a QList of derived pointers does not convert to a QList of
// base pointers, so the overload above cannot take them.
template<typename T>
QStringList IDs(const QList<T *> &AList)
{
    QStringList out;
    for (const T *a : AList)
        out << a->ID();
    return out;
}

// Loads the group and returns the message of the EZvException it raised, or an empty text when the
// load succeeded. An exception of another type passes through and fails the test.
template<typename T>
QString LoadError(TIconAssetLibGroup<T> &AGroup)
{
    try {
        AGroup.LoadLibs();
    } catch (const EZvException &e) {
        return e.Message();
    }
    return QString();
}

// Replaces the whole file if it exists, since WriteOnly truncates; the QFile destructor closes it.
// A failed ASSERT_TRUE leaves only this helper, not the test that called it.
void WriteText(const QString &APath, const QByteArray &AText)
{
    QFile f(APath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(AText);
}

} // namespace

// Prepares a group over a fresh directory that requires two libraries, named without their ending.
// Nothing is loaded yet: a test writes its files first and then calls LoadLibs. Dir is declared
// before Group, so the directory outlives the group that works in it.
class IconGroupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Language.Loaded);
        Group.SetWorkerDir(Dir.path());
        Group.SetLoadFiles({QStringLiteral("charge"), QStringLiteral("free")});
    }
    QString Path(const QString &AName) const { return Dir.filePath(AName); }

    TScopedLanguage Language;
    QTemporaryDir Dir;
    TIconAssetLibGroup<TZorvIconAsset> Group;
};

TEST_F(IconGroupTest, ForeignFilesStayUnloadedAndLibrariesEndingLikeARequiredOneLoad)
{
    WritePngLibrary(Path(QStringLiteral("charge.zvi2")), QStringLiteral("SortType=\"StTop\" OwnerType=\"CtSystem\""),
                    {{QStringLiteral("C.png")}});
    WritePngLibrary(Path(QStringLiteral("free.zvi2")), QStringLiteral("SortType=\"StMostTop\" OwnerType=\"CtSystem\""),
                    {{QStringLiteral("Emoticon.png")}});
    // Not on the required list, though its name ends like "free"; it must load as well.
    WritePngLibrary(Path(QStringLiteral("old-free.zvi2")), QStringLiteral("SortType=\"StNone\""),
                    {{QStringLiteral("Old.png")}});
    WriteText(Path(QStringLiteral("readme.txt")), "hello");
    QDir(Dir.path()).mkdir(QStringLiteral("sub"));

    // The contents are no archive, so taking this file for a library would make the load fail.
    WriteText(Path(QStringLiteral("free.zvi2.bak")), "someone's copy");
    Group.LoadLibs();
    // Not the program's to remove.
    EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("readme.txt"))));
    EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("free.zvi2.bak"))));
    EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("old-free.zvi2"))));
    EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("sub"))));
    // Most-top first, then top, then the rest.
    EXPECT_EQ(IDs(Group.GetAllAssets()),
              (QStringList{QStringLiteral("Emoticon.png"), QStringLiteral("C.png"), QStringLiteral("Old.png")}));
    // Compares pointers: the lookup returns the very object that the list holds.
    EXPECT_EQ(Group.FindAsset(QStringLiteral("C.png")), Group.GetAllAssets().at(1));
    // IDs are matched with their case, and an empty ID finds nothing.
    EXPECT_EQ(Group.FindAsset(QStringLiteral("c.png")), nullptr);
    EXPECT_EQ(Group.FindAsset(QString()), nullptr);
}

// Six entries have the ending, but only three are libraries: "charge", "free" and "Extra-Free"
// with its capital letters. The hidden file, the folder and the link without a target are passed
// over without an error.
TEST_F(IconGroupTest, LibrariesAreTheVisibleFilesEndingInZvi2InAnyCase)
{
    WritePngLibrary(Path(QStringLiteral("charge.zvi2")), QString(), {{QStringLiteral("C.png")}});
    WritePngLibrary(Path(QStringLiteral("free.zvi2")), QString(), {{QStringLiteral("F.png")}});
    WritePngLibrary(Path(QStringLiteral("Extra-Free.ZVI2")), QString(), {{QStringLiteral("X.png")}});
    WritePngLibrary(Path(QStringLiteral(".hidden-free.zvi2")), QString(), {{QStringLiteral("H.png")}});
    QDir(Dir.path()).mkdir(QStringLiteral("folder-free.zvi2"));
    ASSERT_TRUE(QFile::link(Dir.filePath(QStringLiteral("gone")), Path(QStringLiteral("broken-free.zvi2"))));

    Group.LoadLibs();
    EXPECT_TRUE(QFileInfo(Path(QStringLiteral("broken-free.zvi2"))).isSymLink()); // known: kept, not loaded
    const QStringList ids = IDs(Group.GetAllAssets());
    EXPECT_TRUE(ids.contains(QStringLiteral("X.png"))) << ids.join(u' ').toStdString();
    EXPECT_FALSE(ids.contains(QStringLiteral("H.png")));
    EXPECT_EQ(ids.size(), 3);
    EXPECT_EQ(Group.Libs().size(), 3u);
}

// A required file that is gone must be noticed before the loaded libraries are given up, so a
// failed reload leaves the group as it was.
TEST_F(IconGroupTest, AMissingRequiredFileLosesNothing)
{
    WritePngLibrary(Path(QStringLiteral("charge.zvi2")), QString(), {{QStringLiteral("C.png")}});
    WritePngLibrary(Path(QStringLiteral("free.zvi2")), QString(), {{QStringLiteral("F.png")}});
    Group.LoadLibs();
    ASSERT_EQ(Group.GetAllAssets().size(), 2);

    QFile::remove(Path(QStringLiteral("free.zvi2")));
    WriteText(Path(QStringLiteral("readme.txt")), "hello");
    EXPECT_EQ(LoadError(Group), QStringLiteral("Icon resource directory lost."));
    EXPECT_TRUE(QFileInfo::exists(Path(QStringLiteral("readme.txt"))));
    EXPECT_EQ(Group.GetAllAssets().size(), 2); // the loaded libraries stay

    // A directory that does not exist gives the same message, even with no required files set.
    TIconAssetLibGroup<TZorvIconAsset> nowhere;
    nowhere.SetWorkerDir(Path(QStringLiteral("absent")));
    EXPECT_EQ(LoadError(nowhere), QStringLiteral("Icon resource directory lost."));
}

// Unlike a missing file, an error in the contents of a library leaves the group empty, including
// what an earlier load had put there.
TEST_F(IconGroupTest, ARepeatedIDOrABrokenLibraryEmptiesTheGroup)
{
    WritePngLibrary(Path(QStringLiteral("charge.zvi2")), QString(), {{QStringLiteral("A.png")}});
    WritePngLibrary(Path(QStringLiteral("free.zvi2")), QString(), {{QStringLiteral("B.png")}});
    Group.LoadLibs();
    // Now both libraries hold "A.png"; the message must name the repeated ID.
    WritePngLibrary(Path(QStringLiteral("free.zvi2")), QString(), {{QStringLiteral("A.png")}});
    EXPECT_TRUE(LoadError(Group).contains(QStringLiteral("A.png")));
    EXPECT_TRUE(Group.GetAllAssets().isEmpty());
    EXPECT_EQ(Group.GetIconTags(), nullptr);

    WriteText(Path(QStringLiteral("free.zvi2")), "no archive");
    // For an unreadable library the message names the file instead.
    EXPECT_TRUE(LoadError(Group).contains(QStringLiteral("free.zvi2")));
    EXPECT_TRUE(Group.Libs().empty());
}

TEST_F(IconGroupTest, TagsComeByPriorityThenByOrdinalTitle)
{
    WritePngLibrary(Path(QStringLiteral("charge.zvi2")), QString(),
                    {{QStringLiteral("a.png"), QStringLiteral("Life")},
                     {QStringLiteral("b.png"), QStringLiteral("File")},
                     {QStringLiteral("c.png"), QStringLiteral("Edit")}});
    WritePngLibrary(Path(QStringLiteral("free.zvi2")), QString(),
                    {{QStringLiteral("d.png"), QStringLiteral("Number")}, {QStringLiteral("e.png"), QStringLiteral("Life")}});
    Group.LoadLibs();
    TIconTags *tags = Group.GetIconTags();
    ASSERT_NE(tags, nullptr);
    QStringList titles;
    for (TIconTagSource *t : tags->GetTags())
        titles << t->Title;
    // "Number" stands before "Edit" although N comes after E, so priority is compared before the
    // title. The last three titles then follow in alphabetical order.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("All"), QStringLiteral("Recent"), QStringLiteral("Number"),
                                   QStringLiteral("Edit"), QStringLiteral("File"), QStringLiteral("Life")}));
    // One tag gathers icons from both libraries, in the order of the libraries: "a.png" from
    // "charge", then "e.png" from "free".
    EXPECT_EQ(IDs(tags->GetTags().last()->List), (QStringList{QStringLiteral("a.png"), QStringLiteral("e.png")}));
    EXPECT_EQ(tags->GetCurrent(), tags->GetAll());
    // Choosing what GetOther returns leaves the selection on the "All" tag, while choosing a
    // listed tag below takes effect.
    tags->SetCurrent(tags->GetOther());
    EXPECT_EQ(tags->GetCurrent(), tags->GetAll());
    tags->SetCurrent(tags->GetTags().at(3));
    EXPECT_EQ(tags->GetCurrent()->Title, QStringLiteral("Edit"));
}

TEST(IconTags, EqualPrioritiesSortByCodeUnits)
{
    TZorvBaseIconAsset lower(nullptr), upper(nullptr);
    lower.SetDescription(QStringLiteral("edit"), 3, {}, {});
    upper.SetDescription(QStringLiteral("File"), 3, {}, {});
    TIconTags tags;
    tags.LoadTags({&lower, &upper}, {});
    // Index 2 is the first place after the two fixed tags. "F" is code unit 70 and "e" is 101, so
    // "File" precedes "edit", the reverse of dictionary order.
    EXPECT_EQ(tags.GetTags().at(2)->Title, QStringLiteral("File"));
    tags.AddRecent(&lower);
    tags.AddRecent(&upper);
    // Adding an icon again moves it to the front and makes no second entry; otherwise the list
    // would read upper, lower.
    tags.AddRecent(&lower);
    EXPECT_EQ(tags.GetRecent()->List, (QList<TZorvBaseIconAsset *>{&lower, &upper}));
}

class IconRecentTest : public ::testing::Test
{
protected:
    QTemporaryDir Dir;
    // The "cfg" folder is not created here, so the first save has to make it.
    QString File() const { return Dir.filePath(QStringLiteral("cfg/svg_icon.xml")); }
    // Builds numbered records in ascending order: the prefix "old" with a count of 3 gives old0,
    // old1 and old2, by default of library "L".
    static QList<TIconRecentData> Records(const QString &APrefix, int ACount, const QString &ALib = QStringLiteral("L"))
    {
        QList<TIconRecentData> out;
        for (int i = 0; i < ACount; ++i)
            out.append({APrefix + QString::number(i), ALib});
        return out;
    }
};

TEST_F(IconRecentTest, FileKeepsTheNewestFortyAndWhatThisRunDoesNotHold)
{
    TIconRecentImp recent(File());
    QList<TIconRecentData> read{{QStringLiteral("kept"), QString()}};
    recent.LoadRecent(read); // no file: unchanged
    EXPECT_EQ(read.size(), 1);

    recent.SaveRecent(Records(QStringLiteral("old"), 40));
    QList<TIconRecentData> now = Records(QStringLiteral("new"), 3);
    now.append({QStringLiteral("old0"), QStringLiteral("other")}); // another library's icon of that ID stays apart
    recent.SaveRecent(now);
    recent.LoadRecent(read);
    ASSERT_EQ(read.size(), 40);
    // The four records of this save come first and leave 36 of the 40 places to the earlier ones.
    // These are old0 to old35, so old36 to old39 drop out.
    EXPECT_EQ(read.mid(0, 4), now);
    EXPECT_EQ(read.mid(4), Records(QStringLiteral("old"), 36));

    // Other element names read the same; broken text reads as nothing.
    QFile f(File());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The second element has no libName, which must read as an empty library name.
    f.write("<x><y ID=\"a\" libName=\"b\"/><z ID=\"c\"/></x>");
    f.close();
    recent.LoadRecent(read);
    EXPECT_EQ(read, (QList<TIconRecentData>{{QStringLiteral("a"), QStringLiteral("b")}, {QStringLiteral("c"), QString()}}));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<x><y");
    f.close();
    recent.LoadRecent(read);
    // Broken text empties the list, whereas the absent file at the start left it alone.
    EXPECT_TRUE(read.isEmpty());
}

TEST_F(IconGroupTest, RecentIconsSurviveTheGroupAndKeepFortyOnDisk)
{
    QList<TItem> items;
    for (int i = 0; i < 45; ++i)
        items.append({QStringLiteral("I%1.png").arg(i)});
    WritePngLibrary(Path(QStringLiteral("charge.zvi2")), QString(), items);
    WritePngLibrary(Path(QStringLiteral("free.zvi2")), QString(), {{QStringLiteral("F.png")}});
    const QString recentFile = Path(QStringLiteral("png_icon.xml.d/png_icon.xml"));
    {
        TIconAssetLibGroup<TZorvIconAsset> group;
        group.SetWorkerDir(Dir.path());
        group.SetLoadFiles({QStringLiteral("charge"), QStringLiteral("free")});
        group.SetRecentFilename(recentFile);
        group.LoadLibs();
        for (int i = 0; i < 45; ++i)
            group.FindAsset(QStringLiteral("I%1.png").arg(i))->AddRecent();
        EXPECT_EQ(group.GetIconTags()->GetRecent()->List.size(), 45);
    }
    QList<TIconRecentData> onDisk;
    TIconRecentImp(recentFile).LoadRecent(onDisk);
    ASSERT_EQ(onDisk.size(), 40);
    EXPECT_EQ(onDisk.first().ID, QStringLiteral("I44.png"));

    TIconAssetLibGroup<TZorvIconAsset> next;
    next.SetWorkerDir(Dir.path());
    next.SetLoadFiles({QStringLiteral("charge"), QStringLiteral("free")});
    next.SetRecentFilename(recentFile);
    next.LoadLibs();
    const QList<TZorvBaseIconAsset *> &recent = next.GetIconTags()->GetRecent()->List;
    ASSERT_EQ(recent.size(), 40);
    EXPECT_EQ(recent.first()->ID(), QStringLiteral("I44.png"));
    EXPECT_EQ(recent.last()->ID(), QStringLiteral("I5.png"));
}
