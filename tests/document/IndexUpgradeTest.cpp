/*
 * Runs the upgrade of old project indexes and pages and compares the outcome with expected XML. A
 * project here is an index document plus a container of named entries: index steps edit the
 * document in place and may also read, add or remove entries. The index version and the document
 * type decide which steps run, in ascending order, so that later ones see what earlier ones left.
 * Pages are upgraded separately, entry by entry, and written back into the container. Tests that
 * need entries build their own container in memory.
 */
#include "UpgradeTestSupport.h"

#include <document/UComDataUpdate.h>
#include <document/UZorvDocumentCompatibile.h>
#include <foundation/HalvikError.h>
#include <foundation/HalvikSystemUtils.h>

#include <TestSupport.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zvtest;

namespace {

// Steps over text and other nodes that are not elements. With no element it returns an empty node,
// on which pugixml calls are harmless, so the result can be passed on unchecked.
pugi::xml_node FirstElement(pugi::xml_node node)
{
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element)
            return c;
    return {};
}

// Hands the document back through a parameter because ASSERT macros need a function that returns
// void. A failed ASSERT leaves only this helper, so a caller that cannot go on without the
// document has to ask HasFatalFailure.
void LoadXml(pugi::xml_document &doc, const QByteArray &bytes)
{
    ASSERT_TRUE(doc.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()))) << bytes.toStdString();
}

// Pairs one upgrade step with one fixture file, named without folder or extension. A step may have
// several fixtures, one for each situation it treats differently.
struct TIndexCase
{
    const char *Step;
    const char *Fixture;
};

// GoogleTest uses this to name the parameter in its output. Without it the struct would be printed
// as raw bytes.
std::ostream &operator<<(std::ostream &os, const TIndexCase &c)
{
    return os << c.Fixture;
}

class IndexUpgradeStep : public ::testing::TestWithParam<TIndexCase>
{
};

const TIndexCase kIndexCases[] = {
    {"1.3", "1.3-platform"}, {"1.3", "1.3-no-platform"}, {"1.5", "1.5"},
    {"1.5", "1.5-no-images"}, {"1.6", "1.6"},            {"1.6", "1.6-other-page-version"},
    {"1.7", "1.7"},          {"1.7", "1.7-kept"},        {"1.7", "1.7-no-size"},
    {"1.8", "1.8"},          {"2.0", "2.0"},             {"2.1", "2.1"},
    {"2.2", "2.2"},          {"2.3", "2.3-team"},        {"2.3", "2.3-personal"},
};

TEST_P(IndexUpgradeStep, ConvertsTheFixture)
{
    const TIndexCase &c = GetParam();
    pugi::xml_document file;
    LoadXml(file, ReadAll(FixturePath(QStringLiteral("upgrade/index/%1.xml").arg(QLatin1String(c.Fixture)))));
    // The assertion inside LoadXml cannot end this test by itself, and going on would only add
    // misleading failures.
    if (HasFatalFailure())
        return;
    pugi::xml_node kase = file.child("case");

    // The entries must be in place before the step runs, since a step may read them as well as the
    // index.
    TMemoryContainer container;
    for (pugi::xml_node entry : kase.child("entries").children("entry"))
        container.Add(QString::fromUtf8(entry.attribute("name").value()), NodeText(FirstElement(entry)));

    pugi::xml_document index;
    // The input is copied into its own document, so that its root is the project and not the
    // surrounding case element, and so that editing it leaves the fixture alone.
    index.append_copy(FirstElement(kase.child("input")));
    ASSERT_TRUE(RunIndexUpgradeStep(QLatin1String(c.Step), index, omReadWrite,
                                    QString::fromUtf8(kase.attribute("fileName").value()), container.Strategy,
                                    QString::fromUtf8(kase.attribute("pageVersion").value())));
    // Both sides are normalized, so indentation in the fixture file makes no difference.
    EXPECT_EQ(NormalizedXml(index.document_element()), NormalizedXml(FirstElement(kase.child("expected"))));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, IndexUpgradeStep, ::testing::ValuesIn(kIndexCases),
                         [](const ::testing::TestParamInfo<TIndexCase> &info) {
                             std::string name = info.param.Fixture;
                             // Test names may hold only letters, digits and underscores, so
                             // "1.3-no-platform" becomes "1_3_no_platform". Fixtures that differ
                             // only in punctuation would end up with the same name. The cast
                             // matters because isalnum is undefined for negative char values.
                             for (char &ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

TEST(IndexUpgrade, VersionAndDocumentTypeDecideWhichStepsRun)
{
    const QStringList all = {"1.3", "1.5", "1.6", "1.7", "1.8", "2.0", "2.1", "2.2", "2.3"};
    // A step runs when the index version is not greater than the step's own, compared as text. An
    // empty version sorts before everything and runs them all. "2.10" comes after "2.1" but before
    // "2.2", so it needs just the last two. A backup knows only the steps 1.3, 2.2 and 2.3, and
    // skips 1.3 as well once its version is 1.4.
    const struct
    {
        const char *Version;
        TDocumentType Type;
        QStringList Steps;
    } cases[] = {
        {"2.4", dtNormal, {}},
        {"3.0", dtNormal, {}},
        {"2.3", dtNormal, {"2.3"}},
        {"2.2", dtNormal, {"2.2", "2.3"}},
        {"1.0", dtNormal, all},
        {"", dtNormal, all},
        // Character by character "10.0" lies between "1.8" and "2.0" ('0' follows '.').
        {"10.0", dtNormal, {"2.0", "2.1", "2.2", "2.3"}},
        {"2.10", dtFragment, {"2.2", "2.3"}},
        {"1.4", dtNormal, {"1.5", "1.6", "1.7", "1.8", "2.0", "2.1", "2.2", "2.3"}},
        {"1.0", dtBackup, {"1.3", "2.2", "2.3"}},
        {"1.4", dtBackup, {"2.2", "2.3"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IndexUpgradeStepsFor(QString::fromLatin1(c.Version), c.Type), c.Steps)
            << c.Version << " type " << c.Type;
}

TEST(IndexUpgrade, CurrentIndexIsLeftAlone)
{
    for (const char *version : {"2.4", "3.0"}) {
        // The index offers plenty to convert: a platform on the root, a name that differs from the
        // file name, and a leftover link entry. From version 2.4 on, none of it may be touched.
        // The text is already in normalized form, so it can be compared directly.
        const std::string text = std::string("<project name=\"x\" platform=\"MtPad\"><params><pageParam version=\"4.5\"/>"
                                             "<projectParam version=\"") + version + "\"/></params><modules/></project>";
        pugi::xml_document index;
        ASSERT_TRUE(index.load_string(text.c_str()));
        TMemoryContainer container;
        container.Add(QStringLiteral("Config/ComLinkSource.xml"), "<links/>");
        UpgradeIndexXml(index, dtNormal, omReadWrite, QStringLiteral("other"), container.Strategy);
        EXPECT_EQ(NormalizedXml(index.document_element()), text);
        EXPECT_TRUE(container.Strategy.IsExist(QStringLiteral("Config/ComLinkSource.xml")));
    }
}

TEST(IndexUpgrade, IndexWithoutParamsRunsEveryStep)
{
    pugi::xml_document index;
    // With no params element there is no version to read, which counts as the oldest index, so all
    // nine steps work on it in turn.
    ASSERT_TRUE(index.load_string(
        "<project name=\"Demo\" platform=\"MtMobile\" addTime=\"t\"><_images_><i key=\"k\"/></_images_>"
        "<modules><module><page ID=\"p\"/></module></modules><others><favoriteColors/></others></project>"));
    TMemoryContainer container;
    container.Add(QStringLiteral("Config/ComLinkSource.xml"), "<links/>");
    // The index has no page size, so it comes from this page: 360 and 640 become "(360,640)". The
    // step for the mobile type then finds no iOS size in it and writes mmtAndroid.
    container.Add(QStringLiteral("ZBX/p.zbx"), "<zizaze defaultW=\"360\" defaultH=\"640\"/>");
    UpgradeIndexXml(index, dtNormal, omReadWrite, QStringLiteral("Demo"), container.Strategy);

    // Shows the steps combined: the platform moves from the root to projectParam, "i" becomes
    // "image", modules become pages and addTime disappears. The steps write minAllowVersion but no
    // version attribute.
    const std::string expected =
        "<project name=\"Demo\"><images><image key=\"k\"/></images>"
        "<pages><page status=\"psWhite\" isfolder=\"True\"><page ID=\"p\" status=\"psWhite\" isfolder=\"False\"/></page></pages>"
        "<params><pageParam minAllowVersion=\"4.1\"/><projectParam platform=\"MtMobile\" pageSize=\"(360,640)\" "
        "mobileType=\"mmtAndroid\" minAllowVersion=\"2.1\" projectType=\"ptPersonalProject\"/></params></project>";
    EXPECT_EQ(NormalizedXml(index.document_element()), expected);
    EXPECT_FALSE(container.Strategy.IsExist(QStringLiteral("Config/ComLinkSource.xml")));
    EXPECT_TRUE(container.Strategy.IsExist(QStringLiteral("Config/Colors.xml")));
}

TEST(IndexUpgrade, BackupRunsOnlyItsOwnSteps)
{
    pugi::xml_document index;
    ASSERT_TRUE(index.load_string("<project platform=\"MtPad\"><params><pageParam/><projectParam version=\"1.0\"/>"
                                  "</params><_images_><i key=\"k\"/></_images_><modules><module/></modules></project>"));
    TMemoryContainer container;
    container.Add(QStringLiteral("Config/ComLinkSource.xml"), "<links/>");
    UpgradeIndexXml(index, dtBackup, omReadWrite, QString(), container.Strategy);

    // Only the work of steps 1.3, 2.2 and 2.3 shows. The images element is renamed while its "i"
    // child is not, and the page gets isfolder but no status. No page size or mobile type is
    // added, and the link entry stays because step 1.5 does not run for a backup.
    EXPECT_EQ(NormalizedXml(index.document_element()),
              "<project><params><pageParam/><projectParam version=\"1.0\" platform=\"MtPad\" "
              "projectType=\"ptPersonalProject\"/></params><images><i key=\"k\"/></images>"
              "<pages><page isfolder=\"True\"/></pages></project>");
    EXPECT_TRUE(container.Strategy.IsExist(QStringLiteral("Config/ComLinkSource.xml")));
}

TEST(IndexUpgrade, LinkSourcesAreDroppedOnlyFromAWritableContainer)
{
    for (TDocumentOpenMode mode : {omReadWrite, omRead}) {
        pugi::xml_document index;
        ASSERT_TRUE(index.load_string("<project><params><pageParam/><projectParam/></params></project>"));
        TMemoryContainer container;
        container.Add(QStringLiteral("Config/ComLinkSource.xml"), "<links/>");
        RunIndexUpgradeStep(QStringLiteral("1.5"), index, mode, QString(), container.Strategy, QString());
        // The entry must survive exactly when the mode is omRead, because a container opened for
        // reading is not to be altered.
        EXPECT_EQ(container.Strategy.IsExist(QStringLiteral("Config/ComLinkSource.xml")), mode == omRead);
    }
}

TEST(IndexUpgrade, FavouriteColoursMoveToTheirOwnEntry)
{
    pugi::xml_document index;
    ASSERT_TRUE(index.load_string("<project name=\"n\"><params><pageParam/><projectParam/></params><others>"
                                  "<favoriteColors><favoriteColor color=\"1\" fillKind=\"FtSolid\"/>"
                                  "<favoriteColor color=\"2\" fillKind=\"FtGradient\"><gradient angle=\"90\"/>"
                                  "</favoriteColor></favoriteColors></others></project>"));
    TMemoryContainer container;
    // An older colour entry is already there. The step has to replace it, which the count of one
    // further down confirms, since a second entry of the same name would leave two candidates for
    // reading.
    container.Add(QStringLiteral("Config/Colors.xml"), "<colors version=\"1.0\"/>");
    RunIndexUpgradeStep(QStringLiteral("2.1"), index, omReadWrite, QStringLiteral("n"), container.Strategy,
                        QString());

    const QByteArray colors = container.Get(QStringLiteral("Config/Colors.xml"));
    // The raw bytes are checked because normalizing would hide them: a UTF-8 byte order mark comes
    // first, children are indented by two spaces and no line break follows the root.
    EXPECT_TRUE(colors.startsWith("\xEF\xBB\xBF<colors version=\"1.0\">\n  <favoriteColor")) << colors.toStdString();
    EXPECT_FALSE(colors.endsWith('\n'));
    EXPECT_EQ(NormalizedXml(colors),
              "<colors version=\"1.0\"><favoriteColor color=\"1\" fillKind=\"FtSolid\"/><favoriteColor color=\"2\" "
              "fillKind=\"FtGradient\"><gradient angle=\"90\"/></favoriteColor></colors>");
    EXPECT_EQ(container.Strategy.GetFileNames().count(QStringLiteral("Config/Colors.xml")), 1);
    // Once the colours have moved out, the emptied others element goes as well.
    EXPECT_FALSE(index.document_element().child("others"));
}

TEST(IndexUpgrade, OldFileNameIsKeptWhenItDiffersFromTheProjectName)
{
    // The file name is kept when it differs from the project name, and the comparison is
    // case-sensitive, so "shop" against "Shop" counts as different. A missing name compares as
    // empty: together with an empty file name the two agree and nothing is written.
    const struct
    {
        const char *Root;
        const char *FileName;
        const char *Expected; // nullptr: no attribute
    } cases[] = {
        {"<project name=\"Same\">", "Same", nullptr},
        {"<project name=\"Shop\">", "Shop v2", "Shop v2"},
        {"<project name=\"Shop\">", "", ""},
        {"<project>", "", nullptr},
        {"<project name=\"shop\">", "Shop", "Shop"},
    };
    for (const auto &c : cases) {
        pugi::xml_document index;
        const std::string text = std::string(c.Root) + "<params><pageParam/><projectParam/></params></project>";
        ASSERT_TRUE(index.load_string(text.c_str()));
        TMemoryContainer container;
        RunIndexUpgradeStep(QStringLiteral("2.1"), index, omReadWrite, QString::fromUtf8(c.FileName),
                            container.Strategy, QString());
        // In pugixml a missing attribute also reads as an empty string, so absence is tested on
        // the attribute handle and not on its value.
        pugi::xml_attribute a = index.document_element().child("params").child("projectParam").attribute("filename_2_2_8");
        if (c.Expected)
            EXPECT_STREQ(a.value(), c.Expected) << c.Root << " " << c.FileName;
        else
            EXPECT_FALSE(a) << c.Root << " " << c.FileName;
    }
}

TEST(IndexUpgrade, MobileTypeFollowsPlatformAndPageSize)
{
    // On a phone 375x667, 320x568 and 414x736 mean iOS, while the other sizes here mean Android. A
    // pad of 768x1024 is mmtPad, and otherwise mmtTablet. Web gets no mobile type. An empty or
    // unknown platform is treated as a phone, and platform names are read ignoring case, so
    // "mtpad" without a size gives mmtTablet.
    const struct
    {
        const char *Platform;
        const char *Size;
        const char *Expected; // nullptr: not written
    } cases[] = {
        {"MtMobile", "(375,667)", "mmtIOS"}, {"MtMobile", "(320,568)", "mmtIOS"},
        {"MtMobile", "(414,736)", "mmtIOS"}, {"MtMobile", "(360,640)", "mmtAndroid"},
        {"MtPad", "(768,1024)", "mmtPad"},   {"MtPad", "(800,1280)", "mmtTablet"},
        {"MtWeb", "(375,667)", nullptr},     {"", "(375,667)", "mmtIOS"},
        {"Unknown", "(1,1)", "mmtAndroid"},  {"mtpad", "", "mmtTablet"},
    };
    for (const auto &c : cases) {
        pugi::xml_document index;
        const std::string text = std::string("<project><params><pageParam/><projectParam platform=\"") + c.Platform
                                 + "\" pageSize=\"" + c.Size + "\"/></params></project>";
        ASSERT_TRUE(index.load_string(text.c_str()));
        TMemoryContainer container;
        RunIndexUpgradeStep(QStringLiteral("1.8"), index, omReadWrite, QString(), container.Strategy, QString());
        pugi::xml_attribute a = index.document_element().child("params").child("projectParam").attribute("mobileType");
        if (c.Expected)
            EXPECT_STREQ(a.value(), c.Expected) << c.Platform << " " << c.Size;
        else
            EXPECT_FALSE(a) << c.Platform << " " << c.Size;
    }
}

TEST(IndexUpgrade, DamagedInputStopsTheUpgradeWithAClearError)
{
    {
        pugi::xml_document index;
        // The size uses a semicolon where a comma belongs. It must raise a conversion error and
        // not fall back to some default size.
        ASSERT_TRUE(index.load_string("<project><params><pageParam/><projectParam pageSize=\"(1;2)\"/></params></project>"));
        TMemoryContainer container;
        EXPECT_THROW(UpgradeIndexXml(index, dtNormal, omReadWrite, QString(), container.Strategy), EConvertError);
    }
    {
        pugi::xml_document index;
        ASSERT_TRUE(index.load_string("<project><params><pageParam version=\"3.3\"/><projectParam/></params></project>"));
        TMemoryContainer container;
        // This master page is cut off in the middle. Page version 3.3 is old enough for the
        // upgrade to read master pages, so the damage comes to light.
        container.Add(QStringLiteral("Master/M1.zbx"), "<master ID=\"M1\"><refPages>");
        // EXPECT_THROW would not show the message, and the point is that it names the broken
        // entry. ADD_FAILURE covers the case in which nothing is thrown.
        try {
            UpgradeIndexXml(index, dtNormal, omReadWrite, QString(), container.Strategy);
            ADD_FAILURE() << "no error";
        } catch (const EHalvikError &e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("Master/M1.zbx"))) << e.Message().toStdString();
        }
    }
    {
        // A document without a root element is refused, not turned into an empty project.
        pugi::xml_document empty;
        TMemoryContainer container;
        EXPECT_THROW(UpgradeIndexXml(empty, dtNormal, omReadWrite, QString(), container.Strategy), EHalvikError);
    }
}

TEST(LinkAnimateType, NamesAreReadIgnoringCase)
{
    // The whole name must match, prefix included, so "fade" is unknown although "amfade" is not.
    // Numbers are not taken as positions in the enumeration: "6" gives AmNone, as does empty text.
    // An unknown name therefore costs the transition but raises no error.
    const struct
    {
        const char *Name;
        TZorvLinkAnimateType Expected;
    } cases[] = {
        {"AmFade", AmFade}, {"amfade", AmFade}, {"AMIRIS", AmIris}, {"fade", AmNone},
        {"6", AmNone},      {"", AmNone},       {"AmPushDown", AmPushDown},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StrToLinkAnimateType(QString::fromLatin1(c.Name)), c.Expected) << c.Name;
}

TEST(OldPageIconData, CleansIconsAndTransitionNames)
{
    const QByteArray page =
        "<zizaze><controls><control><controlProperties>"
        "<icon><ID>a.png</ID><libName>old</libName></icon>"
        "<links animate=\"amfade\"/><links animate=\"fade\"/><links animate=\"6\"/><links/>"
        "</controlProperties><icon><skin>x</skin><libName/></icon></control></controls></zizaze>";
    const QByteArray out = CleanOldPageIconDataStream(page);
    // Both icons end with empty libName and skin elements, the missing one being added, while the
    // ID is kept. Known transition names get their proper spelling, and unknown, numeric or
    // missing ones become AmNone.
    EXPECT_EQ(NormalizedXml(out),
              "<zizaze><controls><control><controlProperties>"
              "<icon><ID>a.png</ID><libName/><skin/></icon>"
              "<links animate=\"AmFade\"/><links animate=\"AmNone\"/><links animate=\"AmNone\"/><links animate=\"AmNone\"/>"
              "</controlProperties><icon><skin/><libName/></icon></control></controls></zizaze>");
    // Indentation has to be checked on the raw output, because normalizing removes it.
    EXPECT_TRUE(out.contains("\n  <controls>"));
    EXPECT_THROW(CleanOldPageIconDataStream("<zizaze>"), EHalvikError);
}

TEST(OldPageIconData, EveryPageFileOfTheContainerIsCleaned)
{
    TMemoryContainer container;
    // Has the same links element as the pages but is not a page, so it must come through byte for
    // byte. The entry "M.ZBX" below shows that an extension in capitals still marks a page.
    container.Add(QStringLiteral("Main.zvk"), "<project><links animate=\"6\"/></project>");
    container.Add(QStringLiteral("ZBX/P.zbx"), "<zizaze><links animate=\"6\"/></zizaze>");
    container.Add(QStringLiteral("Master/M.ZBX"), "<master><links/></master>");
    CleanOldPageIconData(container.Strategy);
    EXPECT_EQ(NormalizedXml(container.Get(QStringLiteral("ZBX/P.zbx"))), "<zizaze><links animate=\"AmNone\"/></zizaze>");
    EXPECT_EQ(NormalizedXml(container.Get(QStringLiteral("Master/M.ZBX"))), "<master><links animate=\"AmNone\"/></master>");
    EXPECT_EQ(container.Get(QStringLiteral("Main.zvk")), QByteArray("<project><links animate=\"6\"/></project>"));
}

// GoogleTest creates this fixture anew for each test, so every test gets its own temporary folder
// and its own services.
class AllPageData : public ::testing::Test
{
protected:
    // Must stay declared before m_services, which takes its path during construction. Members are
    // destroyed in reverse order, so the folder also outlasts the services.
    QTemporaryDir m_temp;
    TFakeUpdateServices m_services{m_temp.path()};
};

TEST_F(AllPageData, EveryPageIsRewrittenAndPagesWithNewPicturesAreReturned)
{
    TMemoryContainer container;
    container.Add(QStringLiteral("Main.zvk"), "<project/>");
    // Converting this old help button brings in a new picture, which puts P1 into the returned
    // list. P2 has nothing of the kind and is rewritten without being reported.
    container.Add(QStringLiteral("ZBX/P1.zbx"),
                  "<zizaze version=\"3.8\"><controls><control controlTypeID=\"HelpButton\"><controlProperties><basic/>"
                  "</controlProperties></control></controls></zizaze>");
    container.Add(QStringLiteral("ZBX/P2.zbx"), "<zizaze version=\"4.5\"><controls/></zizaze>");
    // Already at version 4.6, yet it carries the update flag. That alone puts M1 into the returned
    // list, and the flag itself is removed when the page is written.
    container.Add(QStringLiteral("Master/M1.ZBX"), "<master version=\"4.6\" ___page__update__flag__=\"True\"/>");
    container.Add(QStringLiteral("Config/Colors.xml"), "<colors/>");

    QList<QList<int>> progress;
    const QStringList ids = UpgradeAllPageData(
        &container.Strategy, [&](int phase, int total, int index) { progress.append({phase, total, index}); },
        &m_services);

    // The pages carry no ID attribute, so these names come from the entry names without folder and
    // extension.
    EXPECT_EQ(ids, (QStringList{QStringLiteral("P1"), QStringLiteral("M1")}));
    // The index counts the pages already finished: 0, 1 and 2 ahead of each page, then 3 of 3 at
    // the end.
    EXPECT_EQ(progress, (QList<QList<int>>{{0, 3, 0}, {0, 3, 1}, {0, 3, 2}, {0, 3, 3}}));
    for (const char *name : {"ZBX/P1.zbx", "ZBX/P2.zbx", "Master/M1.ZBX"}) {
        pugi::xml_document page;
        LoadXml(page, container.Get(QLatin1String(name)));
        EXPECT_STREQ(page.document_element().attribute("version").value(), "4.6") << name;
        EXPECT_STREQ(page.document_element().attribute("minAllowVersion").value(), "4.6") << name;
        EXPECT_FALSE(page.document_element().attribute("___page__update__flag__")) << name;
    }
    // Rewritten pages move behind the untouched entries but keep their order among themselves, so
    // nothing may rely on the position of an entry in the container.
    EXPECT_EQ(container.Strategy.GetFileNames(),
              (QStringList{"Main.zvk", "Config/Colors.xml", "ZBX/P1.zbx", "ZBX/P2.zbx", "Master/M1.ZBX"}));
    EXPECT_EQ(container.Get(QStringLiteral("Config/Colors.xml")), QByteArray("<colors/>"));
}

TEST_F(AllPageData, ContainerWithoutPagesReportsTheEndOnly)
{
    TMemoryContainer container;
    container.Add(QStringLiteral("Main.zvk"), "<project/>");
    QList<QList<int>> progress;
    const QStringList ids = UpgradeAllPageData(
        &container.Strategy, [&](int phase, int total, int index) { progress.append({phase, total, index}); },
        &m_services);
    EXPECT_TRUE(ids.isEmpty());
    // With no pages the total is reported as 1 and not 0, so the progress still reaches its end
    // and a caller can divide by the total.
    EXPECT_EQ(progress, (QList<QList<int>>{{0, 1, 1}}));
}

TEST_F(AllPageData, DamagedPageStopsTheUpgradeNamingIt)
{
    TMemoryContainer container;
    container.Add(QStringLiteral("ZBX/A.zbx"), "<zizaze version=\"4.5\"/>");
    container.Add(QStringLiteral("ZBX/B.zbx"), "<zizaze version=\"4.5\"><controls>");
    container.Add(QStringLiteral("ZBX/C.zbx"), "<zizaze version=\"4.5\"/>");
    try {
        // A null progress callback is accepted, so a caller without a progress display can leave
        // it out.
        UpgradeAllPageData(&container.Strategy, nullptr, &m_services);
        ADD_FAILURE() << "no error";
    } catch (const EHalvikError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("ZBX/B.zbx"))) << e.Message().toStdString();
    }
    // Pages are stored one at a time and nothing is rolled back. When B fails, A is already at
    // 4.6, while B and C keep their old bytes. After an error the container is therefore a mix of
    // both formats, and a caller should not save it as a finished upgrade.
    EXPECT_TRUE(container.Get(QStringLiteral("ZBX/A.zbx")).contains("version=\"4.6\""));
    EXPECT_EQ(container.Get(QStringLiteral("ZBX/B.zbx")), QByteArray("<zizaze version=\"4.5\"><controls>"));
    EXPECT_EQ(container.Get(QStringLiteral("ZBX/C.zbx")), QByteArray("<zizaze version=\"4.5\"/>"));
}

TEST_F(AllPageData, MissingContainerIsAnError)
{
    // A null container raises an exception instead of counting as a project without pages, which
    // would return an empty list.
    EXPECT_THROW(UpgradeAllPageData(nullptr, nullptr, &m_services), EZvException);
}

} // namespace
