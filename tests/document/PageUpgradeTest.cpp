/*
 * Checks the upgrade of old page XML at several levels: single converter steps, the choice of
 * steps for a version, the byte stream of a whole page, and sheet text whose mode decides whether
 * the steps run. Step and whole-page cases load a fixture, run the upgrade on its input and
 * compare normalized XML with the expected part. Fake services supply the folder, ids, language
 * and icons, so results are repeatable and the temporary folder can be masked before comparing. A
 * new converter step needs an entry in the case table, because one test looks up each step there.
 */
#include "UpgradeTestSupport.h"

#include <document/UComDataUpdate.h>
#include <document/UZorvDocumentCompatibile.h>
#include <foundation/HalvikError.h>

#include <TestSupport.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zvtest;

namespace {

// parse_default alone would drop comments; keeping them lets the comments in a fixture's page
// reach the steps as they would from a real document.
constexpr unsigned kFixtureFlags = pugi::parse_default | pugi::parse_comments;

// Skips comments and text in front of the first element. Without an element the result is a null
// node, which converts to false and is caught by the assertion in LoadFixture; a null argument
// also ends there, since pugixml gives a null first child for it.
pugi::xml_node FirstElement(pugi::xml_node node)
{
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element)
            return c;
    return {};
}

/** A fixture: <case> with the page before (<input>) and after (<expected>). */
struct TFixture
{
    // Owns the tree; the three nodes below are only handles into it and are valid no longer than
    // this document. That is also why a fixture is filled by reference rather than returned.
    pugi::xml_document File;
    pugi::xml_node Case;
    pugi::xml_node Input;
    pugi::xml_node Expected;
};

// Returns void because the ASSERT macros need it. They leave only this function, so each caller
// has to check HasFatalFailure() before it uses the nodes.
void LoadFixture(const QString &relative, TFixture &f)
{
    const QByteArray bytes = ReadAll(FixturePath(relative));
    ASSERT_TRUE(f.File.load_buffer(bytes.constData(), bytes.size(), kFixtureFlags)) << relative.toStdString();
    f.Case = f.File.child("case");
    f.Input = FirstElement(f.Case.child("input"));
    f.Expected = FirstElement(f.Case.child("expected"));
    ASSERT_TRUE(f.Input && f.Expected) << relative.toStdString();
}

// Replaces each occurrence of the folder with TEMP, so "/tmp/ab/G1.png" with the folder "/tmp/ab"
// becomes "TEMP/G1.png" and can be compared with a fixed fixture. tempDir must not be empty or
// part of "TEMP", otherwise the search would keep finding it and the loop would not end.
std::string WithoutTempDir(std::string text, const QString &tempDir)
{
    const std::string dir = tempDir.toStdString();
    for (size_t at = text.find(dir); at != std::string::npos; at = text.find(dir))
        text.replace(at, dir.size(), "TEMP");
    return text;
}

// Step must equal a version in the step table exactly; Fixture is the file name without its
// extension and also becomes the test's name.
struct TStepCase
{
    const char *Step;
    const char *Fixture;
};

// Lets GoogleTest show the fixture name for a parameter instead of a dump of its bytes.
std::ostream &operator<<(std::ostream &os, const TStepCase &c)
{
    return os << c.Fixture;
}

class PageUpgradeStep : public ::testing::TestWithParam<TStepCase>
{
};

// One case per converter, several where a step has distinct paths.
const TStepCase kStepCases[] = {
    {"2.1", "2.1-mobile"},        {"2.1", "2.1-web"},           {"2.2", "2.2"},
    {"2.3", "2.3"},               {"2.4", "2.4"},               {"2.5", "2.5"},
    {"2.6", "2.6"},               {"2.7", "2.7-bad-background"}, {"2.7", "2.7-no-param"},
    {"2.7", "2.7-kept"},          {"2.7", "2.7-controls"},      {"2.8", "2.8"},
    {"2.9", "2.9"},               {"3.0", "3.0-groups"},        {"3.0", "3.0-kinds"},
    {"3.0", "3.0-interlace"},     {"3.1", "3.1"},               {"3.2", "3.2"},
    {"3.3", "3.3"},               {"3.4", "3.4"},               {"3.5", "3.5-english"},
    {"3.5", "3.5-chinese"},       {"3.6", "3.6"},               {"3.7", "3.7"},
    {"3.8", "3.8-common"},        {"3.8", "3.8-helpbutton"},    {"3.8", "3.8-choice"},
    {"3.8", "3.8-bars"},          {"4.0", "4.0"},               {"4.1", "4.1"},
    {"4.2", "4.2-tabs-switches"}, {"4.2", "4.2-lists"},         {"4.2", "4.2-text"},
    {"4.2", "4.2-url"},           {"4.2", "4.2-icon"},          {"4.3", "4.3"},
    {"4.4", "4.4"},               {"4.5", "4.5"},
};

// Runs a single converter on the fixture's input, without the steps before or after it, so the
// input must already be in the form that this step expects.
TEST_P(PageUpgradeStep, ConvertsTheFixture)
{
    const TStepCase &c = GetParam();
    TFixture f;
    LoadFixture(QStringLiteral("upgrade/page/%1.xml").arg(QLatin1String(c.Fixture)), f);
    if (HasFatalFailure())
        return;

    QTemporaryDir temp;
    TFakeUpdateServices services(temp.path() + QStringLiteral("/pictures"));
    services.Chinese = QLatin1String(f.Case.attribute("locale").value()) == QLatin1String("chinese");
    TFakeIconManager icons;
    // The case opts in to icons with an attribute. "ic1" is a real 2 by 2 picture, while "bad" is
    // a null image that Qt can't save, which takes the step down its failure path.
    if (f.Case.attribute("icons")) {
        QImage red(2, 2, QImage::Format_ARGB32);
        red.fill(Qt::red);
        icons.Add(QStringLiteral("ic1"), red);
        icons.Add(QStringLiteral("bad"), QImage());
        services.IconLibrary = &icons;
    }

    pugi::xml_document page;
    // Works on a copy in a document of its own, so the step sees the page as the document's root
    // element rather than nested in the case, and the fixture stays as loaded.
    pugi::xml_node root = page.append_copy(f.Input);
    const TPageUpgradeStep *step = nullptr;
    for (const TPageUpgradeStep &s : PageUpgradeSteps())
        if (QLatin1String(s.Version) == QLatin1String(c.Step))
            step = &s;
    // A version in the case table that matches no step ends here instead of being dereferenced
    // below.
    ASSERT_NE(step, nullptr) << c.Step;

    TPageUpgradeContext ctx;
    ctx.Root = root;
    ctx.Platform = PlatformOrdinalFromName(QString::fromUtf8(root.attribute("platform").value()));
    ctx.Services = &services;
    // Some steps work on the root itself, others on the node that holds the controls; the step's
    // own flag decides which one it gets.
    step->Run(step->OnRoot ? root : PageControlsNode(root), ctx);

    EXPECT_EQ(WithoutTempDir(NormalizedXml(root), services.TempFolder), NormalizedXml(f.Expected));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, PageUpgradeStep, ::testing::ValuesIn(kStepCases),
                         [](const ::testing::TestParamInfo<TStepCase> &info) {
                             // GoogleTest takes only letters, digits and underscores here, so
                             // "2.7-bad-background" becomes "2_7_bad_background". Names must stay
                             // unique after this change. The cast is needed because isalnum is
                             // undefined for negative char values.
                             std::string name = info.param.Fixture;
                             for (char &ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

// Fails for a step that has no entry in kStepCases, so a new converter can't be added without at
// least one fixture.
TEST(PageUpgradeStep, EveryStepHasAFixture)
{
    for (const TPageUpgradeStep &s : PageUpgradeSteps()) {
        bool found = false;
        for (const TStepCase &c : kStepCases)
            found = found || QLatin1String(c.Step) == QLatin1String(s.Version);
        EXPECT_TRUE(found) << s.Version;
    }
}

TEST(PageUpgradeChain, VersionDecidesWhichStepsRun)
{
    const QStringList all = {"2.1", "2.2", "2.3", "2.4", "2.5", "2.6", "2.7", "2.8", "2.9", "3.0", "3.1", "3.2",
                             "3.3", "3.4", "3.5", "3.6", "3.7", "3.8", "4.0", "4.1", "4.2", "4.3", "4.4", "4.5"};
    // A step runs when its version, compared as text, is not below the page's. "3.9" has no step
    // and starts at "4.0"; "4.5" still runs its own step; "4.10" sorts before "4.2" because '1' is
    // below '2', so it starts at "4.2" although "4.1" is left out.
    const struct
    {
        const char *Version;
        QStringList Steps;
    } cases[] = {
        {"", all},
        {"10.0", all}, // sorts before "2.1" character by character
        {"2.1", all},
        {"2.0", all},
        {"2.2", all.mid(1)},
        {"3.8", {"3.8", "4.0", "4.1", "4.2", "4.3", "4.4", "4.5"}},
        {"3.9", {"4.0", "4.1", "4.2", "4.3", "4.4", "4.5"}},
        {"4.10", {"4.2", "4.3", "4.4", "4.5"}},
        {"4.5", {"4.5"}},
        {"4.6", {}},
        {"4.7", {}},
        {"5", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PageUpgradeStepsFor(QString::fromLatin1(c.Version)), c.Steps) << c.Version;
}

struct TChainCase
{
    const char *Fixture;
};

class PageUpgradeStream : public ::testing::TestWithParam<const char *>
{
};

// Takes the page as bytes through parsing, the chain and saving. Here the steps follow from the
// version inside the page, unlike the test for single steps, which picks one itself.
TEST_P(PageUpgradeStream, UpgradesTheWholePage)
{
    TFixture f;
    LoadFixture(QStringLiteral("upgrade/chain/%1.xml").arg(QLatin1String(GetParam())), f);
    if (HasFatalFailure())
        return;
    QTemporaryDir temp;
    TFakeUpdateServices services(temp.path());

    bool changed = false;
    const QByteArray out = UpgradePageStream(NodeText(f.Input), changed, &services);

    EXPECT_EQ(WithoutTempDir(NormalizedXml(out), services.TempFolder), NormalizedXml(f.Expected));
    // The flag is part of what a fixture expects. Only the exact text "True" counts, so a missing
    // attribute means that false is expected.
    EXPECT_EQ(changed, QLatin1String(f.Case.attribute("changed").value()) == QLatin1String("True"));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, PageUpgradeStream,
                         ::testing::Values("from-2.1", "from-3.9", "from-3.8-helpbutton", "at-4.6", "at-4.7"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             std::string name = info.param;
                             for (char &ch : name)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

// The input starts with a UTF-8 signature and has version 4.5, so just the last step runs.
TEST(PageUpgradeStream, WritesIndentedUtf8WithoutSignature)
{
    QTemporaryDir temp;
    TFakeUpdateServices services(temp.path());
    // Starts as true so that the false expected below must have been written by the call.
    bool changed = true;
    const QByteArray in = QByteArrayLiteral("\xEF\xBB\xBF<zizaze version=\"4.5\"><controls><control "
                                            "controlID=\"A\" caption=\"\xC3\xA9\"/></controls></zizaze>");
    const QByteArray out = UpgradePageStream(in, changed, &services);
    // The flag is false although the output has a new version and layout, so callers can't take it
    // to mean that the text is the same as before.
    EXPECT_FALSE(changed);
    // One comparison covers three rules: no signature before the first tag, the version raised to
    // 4.6 together with minAllowVersion, and two spaces of indentation per level.
    EXPECT_TRUE(out.startsWith("<zizaze version=\"4.6\" minAllowVersion=\"4.6\">\n  <controls>\n    <control"))
        << out.toStdString();
    // The accented letter has to come out as its two UTF-8 bytes, not as a numeric character
    // reference.
    EXPECT_TRUE(out.contains("caption=\"\xC3\xA9\"")) << out.toStdString();
}

TEST(PageUpgradeStream, PictureOfAHelpButtonIsWrittenToTheTemporaryFolder)
{
    QTemporaryDir temp;
    // QTemporaryDir makes only the outer folder; the nested ones have to exist by the time the
    // picture is written, or it can't be opened below.
    TFakeUpdateServices services(temp.path() + QStringLiteral("/not/yet/there"));
    bool changed = false;
    UpgradePageStream(QByteArrayLiteral("<zizaze version=\"3.8\"><controls><control controlTypeID=\"HelpButton\">"
                                        "<controlProperties><basic/></controlProperties></control></controls></zizaze>"),
                      changed, &services);
    // Here the flag is true, in contrast to the page above that merely got a new version.
    EXPECT_TRUE(changed);
    // The fake services number their ids from G1, so the file name is known in advance.
    QFile picture(services.TempFolder + QStringLiteral("/G1.png"));
    ASSERT_TRUE(picture.open(QIODevice::ReadOnly));
    EXPECT_EQ(picture.readAll(), QByteArrayLiteral("help-picture"));
}

// Four ways to have no usable page: no bytes, an element left open, a document without a root
// element, and plain text. Each must raise EHalvikError with a message; an exception of another
// type isn't caught here and fails the test.
TEST(PageUpgradeStream, BadInputRaisesAClearError)
{
    QTemporaryDir temp;
    TFakeUpdateServices services(temp.path());
    for (const QByteArray &bad : {QByteArray(), QByteArray("<zizaze version=\"2.1\"><controls>"),
                                  QByteArray("<!-- only a comment -->"), QByteArray("not xml at all")}) {
        bool changed = true;
        try {
            UpgradePageStream(bad, changed, &services);
            ADD_FAILURE() << "no error for " << bad.toStdString();
        } catch (const EHalvikError &e) {
            EXPECT_FALSE(e.Message().isEmpty());
        }
        // Checked after the exception: the flag has to be cleared even when the call fails, so a
        // caller never sees the true it passed in.
        EXPECT_FALSE(changed);
    }
}

TEST(PageUpgradeStream, SavingAnIconPictureThatFailsIsLoggedAndLeavesTheControl)
{
    QTemporaryDir temp;
    TFakeUpdateServices services(temp.path());
    TFakeIconManager icons;
    // A null image makes the save fail while the id itself is still found, so it is the saving
    // that is tested and not the lookup.
    icons.Add(QStringLiteral("bad"), QImage());
    services.IconLibrary = &icons;
    bool changed = true;
    const QByteArray page = "<zizaze version=\"4.2\"><controls><control controlTypeID=\"Icon\"><controlProperties>"
                            "<icon><ID>bad</ID></icon></controlProperties></control></controls></zizaze>";
    const QByteArray out = UpgradePageStream(page, changed, &services);
    EXPECT_FALSE(changed);
    EXPECT_FALSE(out.contains("<URL"));
    // Compares the whole list, so a second message or a repeated one fails as well as a missing
    // one.
    EXPECT_EQ(services.LogLines,
              QStringList{QStringLiteral("TComDataUpdateManager.Convert_4_2_AndBelow save bitmap error.")});
}

TEST(ComDataXml, ModeDecidesWhetherTheChainRuns)
{
    // What the chain makes of the sheet below: controlID "A" becomes the fake's first id, G1, and
    // defaults such as zOrder and isShow are added. The version stays 2.1; only minAllowVersion is
    // new.
    const QString upgradedSheet = QStringLiteral(
        "<Zorvane version=\"2.1\" platform=\"MtMobile\" minAllowVersion=\"4.1\"><controls><control controlID=\"G1\" "
        "controlTypeID=\"Label\" zOrder=\"0\" isShow=\"True\"><radiusPercent>True</radiusPercent></control>"
        "</controls></Zorvane>");
    const QString sheet = QStringLiteral("<Zorvane version=\"2.1\" platform=\"MtMobile\" ___page__update__flag__=\"True\">"
                                         "<controls><control controlID=\"A\" controlTypeID=\"Label\"/></controls>"
                                         "</Zorvane>");
    // Differs from the input just by the missing ___page__update__flag__, which is removed even
    // when the chain doesn't run.
    const QString sheetUnchanged = QStringLiteral(
        "<Zorvane version=\"2.1\" platform=\"MtMobile\"><controls><control controlID=\"A\" controlTypeID=\"Label\"/>"
        "</controls></Zorvane>");
    // The variants are cut from the same texts, so input and expectation differ from the full
    // sheet by exactly the one missing attribute.
    QString noPlatform = sheet;
    noPlatform.replace(QStringLiteral(" platform=\"MtMobile\""), QString());
    QString noPlatformUnchanged = sheetUnchanged;
    noPlatformUnchanged.replace(QStringLiteral(" platform=\"MtMobile\""), QString());
    QString noVersion = sheet;
    noVersion.replace(QStringLiteral(" version=\"2.1\""), QString());
    QString noVersionUnchanged = sheetUnchanged;
    noVersionUnchanged.replace(QStringLiteral(" version=\"2.1\""), QString());
    QString noVersionUpgraded = upgradedSheet;
    noVersionUpgraded.replace(QStringLiteral(" version=\"2.1\""), QString());

    // Mode 0 runs the chain only if there is a version, while mode 1 also runs it without one.
    // Mode 4 doesn't run it when the platform is missing, and modes 2 and 5 leave the sheet alone
    // even with both attributes present.
    const struct
    {
        const char *Name;
        QString Xml;
        int Mode;
        QString Expected;
    } cases[] = {
        {"mode 0 with a version", sheet, 0, upgradedSheet},
        {"mode 0 without a version", noVersion, 0, noVersionUnchanged},
        {"mode 1 without a version", noVersion, 1, noVersionUpgraded},
        {"mode 3 keeps the version", sheet, 3, upgradedSheet},
        {"mode 4 with both", sheet, 4, upgradedSheet},
        {"mode 4 without a platform", noPlatform, 4, noPlatformUnchanged},
        {"mode 2 never runs", sheet, 2, sheetUnchanged},
        {"mode 5 never runs", sheet, 5, sheetUnchanged},
    };
    for (const auto &c : cases) {
        QTemporaryDir temp;
        TFakeUpdateServices services(temp.path());
        // A value that no case expects, so a call that forgets to write its result is noticed.
        QString result = QStringLiteral("stale");
        UpgradeComDataXml(c.Xml, c.Mode, result, &services);
        EXPECT_EQ(NormalizedXml(result.toUtf8()), NormalizedXml(c.Expected.toUtf8())) << c.Name;
    }
}

// Unreadable text must clear the result whatever the mode, including 9, which the table above
// doesn't cover. The services argument is left out here.
TEST(ComDataXml, TextThatIsNotXmlGivesAnEmptyResult)
{
    for (const char *bad : {"", "<a><b></a>", "plain text", "<!-- nothing -->"}) {
        for (int mode : {0, 1, 3, 4, 9}) {
            QString result = QStringLiteral("stale");
            UpgradeComDataXml(QString::fromUtf8(bad), mode, result);
            EXPECT_TRUE(result.isEmpty()) << bad << " mode " << mode;
        }
    }
}

// The ordinals have gaps between the names tested here, so they can't be replaced by a position in
// this list. An empty name, which is what a missing platform attribute gives, is -1, and so is an
// ordinal written as text, such as "2".
TEST(PageUpgradeChain, PlatformNamesAreReadIgnoringCase)
{
    EXPECT_EQ(PlatformOrdinalFromName(QStringLiteral("MtMobile")), 0);
    EXPECT_EQ(PlatformOrdinalFromName(QStringLiteral("mtweb")), 2);
    EXPECT_EQ(PlatformOrdinalFromName(QStringLiteral("MtCustom")), 5);
    EXPECT_EQ(PlatformOrdinalFromName(QString()), -1);
    EXPECT_EQ(PlatformOrdinalFromName(QStringLiteral("2")), -1);
}

} // namespace

namespace {

TEST(PageUpgradeStream, ControlsHiddenInsideDroppedPropertiesAreDroppedSafely)
{
    // Properties that the chain removes or trims hold controls of their own here;
    // they must go with their property, and nothing may touch them afterwards.
    const QByteArray page =
        "<zizaze version=\"2.0\" platform=\"MtMobile\"><controls>"
        "<control controlID=\"A\" controlTypeID=\"RadioButtonGroup\"><controlProperties>"
        "<text>x<control controlID=\"T\" controlTypeID=\"Button\"><controlProperties><text>t</text>"
        "</controlProperties></control></text>"
        "<textColor><control controlID=\"C\" controlTypeID=\"List\"><controlProperties><ShowHLine>"
        "<control controlID=\"D\" controlTypeID=\"Panel\"/></ShowHLine></controlProperties></control></textColor>"
        "<backgroundAlpha><control controlID=\"E\"/></backgroundAlpha>"
        "<layout><control controlID=\"F\" controlTypeID=\"Tree\"/></layout>"
        "<radioDirection><control controlID=\"G\" controlTypeID=\"HelpButton\"/></radioDirection>"
        "</controlProperties></control>"
        "<control controlID=\"B\" controlTypeID=\"BrowserWindow\"><controlProperties>"
        "<links><link/><link><control controlID=\"H\" controlTypeID=\"List\"><controlProperties>"
        "<ShowHLine>True</ShowHLine></controlProperties></control></link></links>"
        "</controlProperties></control>"
        "</controls></zizaze>";
    QTemporaryDir temp;
    TFakeUpdateServices services(temp.path());
    bool changed = true;
    const QByteArray out = UpgradePageStream(page, changed, &services);
    EXPECT_FALSE(changed);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_buffer(out.constData(), static_cast<size_t>(out.size())));
    const std::vector<pugi::xml_node> controls = [&] {
        std::vector<pugi::xml_node> v;
        // Searches at any depth, so a control left behind inside a property or link would be
        // counted too. Of the nine controls in the input only A and B may remain.
        for (pugi::xpath_node n : doc.select_nodes("//control"))
            v.push_back(n.node());
        return v;
    }();
    // Must be an ASSERT, since the lines below index the first two entries.
    ASSERT_EQ(controls.size(), 2u) << out.toStdString();
    EXPECT_STREQ(controls[0].attribute("controlTypeID").value(), "RadioButtonGroup");
    EXPECT_STREQ(controls[1].attribute("controlTypeID").value(), "BrowserWindow");
    EXPECT_FALSE(out.contains("__discarded__"));
}

} // namespace

namespace {

TEST(ComDataUpdateServices, ProgramServicesGiveUsableValues)
{
    IComDataUpdateServices &services = ComDataUpdateServices();
    const QString guid = services.NewGuidString();
    // 32 hexadecimal digits and 4 hyphens; the form with braces would be 38 characters long.
    EXPECT_EQ(guid.size(), 36);
    EXPECT_EQ(guid, guid.toUpper());
    EXPECT_NE(services.NewGuidString(), guid);
    EXPECT_EQ(services.OldPageWorkerBackground(), 0xFFFAFAFAu);
    EXPECT_TRUE(services.TempDir().startsWith(qEnvironmentVariable("ZORVANE_DATA_DIR")))
        << services.TempDir().toStdString();
    EXPECT_FALSE(services.UnknownText().isEmpty());
    QImage picture;
    EXPECT_TRUE(picture.loadFromData(services.HelpButtonPicture(), "PNG"));
    EXPECT_FALSE(picture.isNull());

    // A test may put its own world in place and take it away again.
    QTemporaryDir temp;
    TFakeUpdateServices fake(temp.path());
    SetComDataUpdateServices(&fake);
    // An EXPECT lets the test go on after a failure, so the next line still takes the fake out of
    // use. That has to happen before this function ends, because fake is a local object.
    EXPECT_EQ(ComDataUpdateServices().NewGuidString(), QStringLiteral("G1"));
    SetComDataUpdateServices(nullptr);
    // The length of 36 shows that null brought the program's own services back, as the fake's ids
    // are as short as "G1".
    EXPECT_EQ(ComDataUpdateServices().NewGuidString().size(), 36);
}

} // namespace
