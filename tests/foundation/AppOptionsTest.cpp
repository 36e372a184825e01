/*
 * Checks how the application options are loaded, defaulted, reset and written back as JSON, and
 * how the proxy password is kept apart from them. A typical test writes an option file, calls
 * GetAppOption, which loads it on first use and then hands out the same object, and inspects the
 * fields. FreeAppOption drops that object, so the next GetAppOption reads the disk again; without
 * it a newly written file would go unnoticed. The last two tests need no files and cover the small
 * key/value maps the options are built on.
 */
#include "OptionTestSupport.h"
#include "TestSupport.h"

#include <foundation/UZorvOptionCompatible.h>

#include <QFileInfo>

#include <sys/stat.h>

#include <functional>

// Adds nothing to its base; it only gives these tests a suite name of their own.
class AppOptions : public TOptionFolderTest
{
};

TEST_F(AppOptions, DefaultFileMatchesTheGoldenTextByteForByte)
{
    // Built directly instead of through GetAppOption, so no option file plays a part. Comparing
    // bytes pins the key order, the number format and the spacing as well as the values.
    TAppOption option;
    const QByteArray expected = zvtest::ReadAll(zvtest::DataPath(QStringLiteral("default-options2.zvo")));
    const QByteArray actual = option.ToJson();
    EXPECT_EQ(actual, expected);

    // The file has to hold exactly what ToJson returns, with no byte order mark or closing newline
    // added.
    ASSERT_TRUE(option.SaveToFile(Path(QStringLiteral("written.zvo"))));
    EXPECT_EQ(ReadFile(Path(QStringLiteral("written.zvo"))), expected);
}

TEST_F(AppOptions, FirstCallWithoutFilesGivesDefaultsAndWritesNothing)
{
    // Loading alone must not create the file; only the explicit Save further down does. The second
    // call returning the same pointer shows that callers share one object, so a change made by one
    // is seen by the others.
    TAppOption *option = GetAppOption();
    ASSERT_NE(option, nullptr);
    EXPECT_EQ(option, GetAppOption());
    EXPECT_EQ(option->Version, QStringLiteral("1.0"));
    EXPECT_EQ(option->Worker()->GridLineColor, 0xFF41C7D6u);
    EXPECT_FALSE(QFileInfo::exists(GetOptionFileName()));

    option->Save();
    EXPECT_EQ(ReadFile(GetOptionFileName()),
              zvtest::ReadAll(zvtest::DataPath(QStringLiteral("default-options2.zvo"))));
}

TEST_F(AppOptions, MissingKeysKeepDefaultsAndPresentKeysApply)
{
    // Covers the ways values are spelled: booleans and sizes as text, enums by name whatever their
    // case ("mtweb" gives MtWeb), maps as lists of Key/Value pairs. "Unknown" matches no member
    // and is passed over without failing the load.
    WriteFile(GetOptionFileName(),
              "{\"Version\":\"1.0\",\"IsShowStartupForm\":\"False\",\"CropSize\":\"(40,30)\",\"Unknown\":1,"
              "\"worker\":{\"GridSize\":25,\"GridLineColor\":-1,\"InteractiveEventType\":[{\"Key\":\"_Default_\",\"Value\":\"Click\"}]},"
              "\"project\":{\"LastOpenPages\":[{\"ProjectID\":\"p1\",\"PageID\":\"g7\"}],\"LastChoosedPlatform\":\"mtweb\"},"
              "\"main\":{\"OutlinePanelHeightRadio\":0.5},\"preview\":{\"PreviewScale\":1.25}}");
    TAppOption *option = GetAppOption();
    EXPECT_FALSE(option->IsShowStartupForm);
    EXPECT_EQ(option->CropSize, QSize(40, 30));
    EXPECT_EQ(option->Worker()->GridSize, 25);
    // The colour is written as a signed number, so -1 becomes 0xFFFFFFFF once held in 32 unsigned
    // bits.
    EXPECT_EQ(option->Worker()->GridLineColor, 0xFFFFFFFFu);
    EXPECT_EQ(option->Worker()->InteractiveEventType().Get(QStringLiteral("_Default_")), QStringLiteral("Click"));
    ASSERT_EQ(option->Project()->LastOpenPages.size(), 1);
    EXPECT_EQ(option->Project()->LastOpenPages[0].PageID, QStringLiteral("g7"));
    EXPECT_EQ(option->Project()->LastChoosedPlatform, MtWeb);
    EXPECT_FLOAT_EQ(option->MainView()->OutlinePanelHeightRadio, 0.5f);
    EXPECT_FLOAT_EQ(option->Preview()->PreviewScale, 1.25f);
    // Untouched keys keep their defaults.
    EXPECT_EQ(option->LeftPanelExpandWidth, 280);
    // The file has no section for this object or for the print options, so a missing section has
    // to leave a complete object with its defaults.
    EXPECT_EQ(option->ExportData()->HtmlShellOS, QStringLiteral("iPhone"));
    EXPECT_EQ(option->Print()->Copies, 1);
    EXPECT_TRUE(option->Worker()->PropPanelCategoryExpandState().DefaultValue);
}

TEST_F(AppOptions, NumbersNoMemberHoldsReadAsNoValueWhateverFileTheyComeFrom)
{
    // A tool-bar position or a count past int, in the current file or an older one: the
    // position reads as one that is no number, the count leaves its default; the rest loads.
    const struct
    {
        const char *Name;
        // Chooses which of the two option files gets the text; the older one uses other key names
        // and splits the position into X and Y.
        bool Old;
        QByteArray Text;
        // The grid size expected after loading: 10 is the default, kept when the number doesn't
        // fit or is absent, and 33 is a value that does fit.
        int Grid;
    } cases[] = {
        {"current, past 2^31", false, "{\"Version\":\"1.0\",\"preview\":{\"ControllerQuickToolBarPos\":\"(3000000000,5)\"},"
                                      "\"worker\":{\"GridSize\":2147483648}}", 10},
        {"current, -1e300", false, "{\"Version\":\"1.0\",\"preview\":{\"ControllerQuickToolBarPos\":\"(5,-1e300)\"},"
                                   "\"worker\":{\"GridSize\":-9223372036854775808}}", 10},
        {"current, -2^31 and 2^31 - 1", false, "{\"Version\":\"1.0\",\"preview\":{\"ControllerQuickToolBarPos\":"
                                               "\"(-2147483648,2147483647)\"},\"worker\":{\"GridSize\":33}}", 33},
        {"older, 3e9", true, "{\"app\":{\"PreviewControllerQuickToolbarPosX\":3000000000,\"PreviewControllerQuickToolbarPosY\":5},"
                             "\"pageworker\":{\"gridSize\":3000000000}}", 10},
        {"older, 1e18", true, "{\"app\":{\"PreviewControllerQuickToolbarPosX\":1e18,\"PreviewControllerQuickToolbarPosY\":-1e18}}", 10},
        {"older, text of 2^63", true, "{\"app\":{\"PreviewControllerQuickToolbarPosX\":\"9223372036854775807\","
                                      "\"PreviewControllerQuickToolbarPosY\":\"-9223372036854775808\"}}", 10},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        // The cached object and both files go before each case, so that only the file written next
        // can supply values.
        FreeAppOption();
        QFile::remove(GetOptionFileName());
        QFile::remove(GetOldOptionFileName());
        WriteFile(c.Old ? GetOldOptionFileName() : GetOptionFileName(), c.Text);
        TAppOption *option = GetAppOption();
        // Only the case at the limits of int keeps its position. In the others one bad coordinate
        // costs the whole point: "(3000000000,5)" gives (0,0), not (0,5). The lowest int is
        // written as -2147483647 - 1 because 2147483648 by itself doesn't fit an int.
        const QPoint expected = QByteArray(c.Name).contains("2^31 - 1") ? QPoint(-2147483647 - 1, 2147483647) : QPoint(0, 0);
        EXPECT_EQ(option->Preview()->ControllerQuickToolBarPos, expected);
        EXPECT_EQ(option->Worker()->GridSize, c.Grid);
        EXPECT_EQ(option->LeftPanelExpandWidth, 280);
    }
}

TEST_F(AppOptions, ANumberPastDoubleReadsAsNoValueAndCostsNoOtherOption)
{
    // Floats past double as text and as bare numbers, a point past double, one past a
    // single: each leaves its option as it was; the others load, the file written back
    // holds no word a reader refuses, and the next start reads it whole.
    const struct
    {
        const char *Name;
        // The same limits are tried as quoted text and as bare JSON numbers, which may be parsed
        // along different paths. 3.4028236e38 fits a double but lies just above the largest
        // single, about 3.4028235e38, so it tests the narrowing step. MarginBottom and GridSize
        // are ordinary values that must still arrive.
        QByteArray Json;
    } cases[] = {
        {"as text", "{\"preview\":{\"PreviewScale\":\"1e400\"},\"print\":{\"MarginLeft\":\"1e400\",\"MarginTop\":\"-1e400\","
                    "\"MarginRight\":\"3.4028236e38\",\"MarginBottom\":\"2.5\"},\"main\":{\"OutlinePanelHeightRadio\":\"1e5000\"},"
                    "\"mobile\":{\"DragBlockPoint\":\"(1e400,-1e5000)\"},\"worker\":{\"GridSize\":25}}"},
        {"as numbers", "{\"preview\":{\"PreviewScale\":1e400},\"print\":{\"MarginLeft\":-1e400,\"MarginTop\":1e5000,"
                       "\"MarginRight\":3.4028236e38,\"MarginBottom\":2.5},\"main\":{\"OutlinePanelHeightRadio\":1e400},"
                       "\"mobile\":{\"DragBlockPoint\":\"(5,1e400)\"},\"worker\":{\"GridSize\":25}}"},
    };
    // The expected values come from a fresh object, so the test holds even if a default changes.
    const TAppOption defaults;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        FreeAppOption();
        // A copy left by an earlier case would make the checks for a missing .bad file fail for
        // the wrong reason.
        QFile::remove(GetOptionFileName() + QStringLiteral(".bad"));
        WriteFile(GetOptionFileName(), c.Json);
        TAppOption *option = GetAppOption();
        EXPECT_EQ(option->Preview()->PreviewScale, defaults.Preview()->PreviewScale);
        EXPECT_EQ(option->Print()->MarginLeft, defaults.Print()->MarginLeft);
        EXPECT_EQ(option->Print()->MarginTop, defaults.Print()->MarginTop);
        EXPECT_EQ(option->Print()->MarginRight, defaults.Print()->MarginRight) << "past a single";
        EXPECT_EQ(option->MainView()->OutlinePanelHeightRadio, defaults.MainView()->OutlinePanelHeightRadio);
        // A point doesn't keep its old value as the single numbers do: it becomes (0,0), and for
        // "(5,1e400)" the readable 5 is lost too.
        EXPECT_EQ(option->Mobile()->DragBlockPoint, QPointF(0, 0)) << "as a point whose text is no number";
        // 2.5 has an exact binary form, so plain equality is enough here.
        EXPECT_EQ(option->Print()->MarginBottom, 2.5f);
        EXPECT_EQ(option->Worker()->GridSize, 25);
        // A number out of range is not a broken file: the load succeeds and no copy is set aside.
        EXPECT_FALSE(QFileInfo::exists(GetOptionFileName() + QStringLiteral(".bad")));

        option->Save();
        const QByteArray written = ReadFile(GetOptionFileName());
        // JSON has no word for infinity or not-a-number. Had such a value reached an option, the
        // saved file could be refused at the next start and every option lost with it.
        EXPECT_FALSE(written.contains("INF") || written.contains("inf") || written.contains("NAN")) << written.constData();
        FreeAppOption();
        option = GetAppOption();
        EXPECT_EQ(option->Worker()->GridSize, 25) << "the next start keeps the options";
        EXPECT_EQ(option->Print()->MarginBottom, 2.5f);
        EXPECT_FALSE(QFileInfo::exists(GetOptionFileName() + QStringLiteral(".bad")));
    }
}

TEST_F(AppOptions, VersionOnlyFileLoadsAllDefaults)
{
    WriteFile(GetOptionFileName(), "{\"Version\":\"1.0\"}");
    TAppOption defaults;
    // Comparing the whole JSON text covers each option that is written to the file, including ones
    // added later.
    EXPECT_EQ(GetAppOption()->ToJson(), defaults.ToJson());
}

TEST_F(AppOptions, SkinIsAlwaysWireframeAfterLoading)
{
    WriteFile(GetOptionFileName(), "{\"Version\":\"1.0\",\"ComponentSkinType\":\"McSketch\"}");
    // The value in the file is valid but doesn't count: loading ends with McWireframe whatever was
    // stored.
    EXPECT_EQ(GetAppOption()->ComponentSkinType, McWireframe);
}

TEST_F(AppOptions, BadFilesGiveAllDefaultsAndAreKeptForInspection)
{
    // In turn: text that isn't JSON, a size without numbers, a fraction where NetworkMode is read,
    // and an array at the top level. Two of them also carry a valid "False" for IsShowStartupForm,
    // which would show if values were applied before the whole file had been accepted.
    const QByteArray cases[] = {
        "this is not json",
        "{\"Version\":\"1.0\",\"CropSize\":\"(ab,cd)\",\"IsShowStartupForm\":\"False\"}",
        "{\"Version\":\"1.0\",\"IsShowStartupForm\":\"False\",\"NetworkMode\":1.5}",
        "[\"Version\"]",
    };
    for (const QByteArray &content : cases) {
        SCOPED_TRACE(content.constData());
        FreeAppOption();
        WriteFile(GetOptionFileName(), content);
        TAppOption *option = GetAppOption();
        EXPECT_TRUE(option->IsShowStartupForm) << "nothing of a failed load is half applied";
        EXPECT_EQ(option->CropSize, QSize(100, 100));
        // The .bad file isn't removed between the cases, so each failed load also has to overwrite
        // the copy left by the one before.
        EXPECT_EQ(ReadFile(GetOptionFileName() + QStringLiteral(".bad")), content);

        option->Save();
        EXPECT_EQ(ReadFile(GetOptionFileName()), TAppOption().ToJson()) << "replaced at the next save";
    }
}

TEST_F(AppOptions, RestoreDefaultKeepsWhatTheUserCannotReset)
{
    TAppOption option;
    // Every option checked below is first moved away from its default; otherwise a kept value and
    // a reset one would look the same.
    option.OpenProjectFilename = QStringLiteral("/p/a.zv");
    option.IsShowStartupForm = false;
    option.IsShowAD = false;
    option.CropSize = QSize(9, 9);
    option.ComClassifyOpenedIndex = 4;
    option.LeftPanelExpandWidth = 99;
    option.Proxy()->ProxyType = PtSocksProxy;
    option.Proxy()->ProxyPort = 1080;
    option.Assets()->CustomComLibSortType = stSortByDate;
    option.MainView()->ProjectSpliterPosition = 10;
    option.Worker()->LastLinkAnimateType = AmFade;
    option.Worker()->GridSize = 33;
    option.Worker()->InteractiveCmdName().Push(QStringLiteral("k"), QStringLiteral("v"));
    // Has to be false: the map drops entries equal to its default of true, and the size check
    // below would then find nothing.
    option.Worker()->PropPanelCategoryExpandState().Push(QStringLiteral("c"), false);
    option.Project()->LastOpenPages.append(TProjectLastOpenPageBean{QStringLiteral("p"), QStringLiteral("g")});
    option.Project()->LastChoosedPlatform = MtPad;
    option.Project()->AutoBackupInternal = 3;
    option.Preview()->ControllerQuickToolBarPos = QPoint(5, 6);
    option.Preview()->PreviewScale = 2;
    option.Cloud()->NoShowTips().Push(QStringLiteral("x"), QStringLiteral("x"));
    option.Cloud()->SetNoShowUpgradePolicy(true);
    option.Cloud()->SetShowContributorsTips(false);

    // The reset works option by option, not object by object. Within Worker, GridSize goes back to
    // 10 while LastLinkAnimateType stays; within Cloud the tips are cleared while
    // NoShowUpgradePolicy stays. Replacing a whole sub-object with a new one would lose the kept
    // half.
    option.RestoreDefaultOption(opRestoreDefault);

    // Reset.
    EXPECT_TRUE(option.IsShowStartupForm);
    EXPECT_EQ(option.LeftPanelExpandWidth, 280);
    EXPECT_EQ(option.Worker()->GridSize, 10);
    EXPECT_EQ(option.Project()->AutoBackupInternal, 10);
    EXPECT_FLOAT_EQ(option.Preview()->PreviewScale, 1.0f);
    EXPECT_TRUE(option.Cloud()->NoShowTips().isEmpty());
    EXPECT_TRUE(option.Cloud()->ShowContributorsTips());
    // Kept.
    EXPECT_EQ(option.OpenProjectFilename, QStringLiteral("/p/a.zv"));
    EXPECT_FALSE(option.IsShowAD);
    EXPECT_EQ(option.CropSize, QSize(9, 9));
    EXPECT_EQ(option.ComClassifyOpenedIndex, 4);
    EXPECT_EQ(option.Proxy()->ProxyType, PtSocksProxy);
    EXPECT_EQ(option.Proxy()->ProxyPort, 1080);
    EXPECT_EQ(option.Assets()->CustomComLibSortType, stSortByDate);
    EXPECT_EQ(option.MainView()->ProjectSpliterPosition, 10);
    EXPECT_EQ(option.Worker()->LastLinkAnimateType, AmFade);
    EXPECT_EQ(option.Worker()->InteractiveCmdName().size(), 1);
    EXPECT_EQ(option.Worker()->PropPanelCategoryExpandState().size(), 1);
    EXPECT_EQ(option.Project()->LastOpenPages.size(), 1);
    EXPECT_EQ(option.Project()->LastChoosedPlatform, MtPad);
    EXPECT_EQ(option.Preview()->ControllerQuickToolBarPos, QPoint(5, 6));
    EXPECT_TRUE(option.Cloud()->NoShowUpgradePolicy());
    EXPECT_EQ(option.Version, QStringLiteral("1.0"));
}

TEST_F(AppOptions, SavedValuesRoundTrip)
{
    TAppOption *option = GetAppOption();
    option->OpenProjectFilename = QString::fromUtf8("/home/u/\xE9\xA1\xB9\xE7\x9B\xAE.zv");
    option->Worker()->PropPanelCategoryExpandState().Push(QStringLiteral("Text_Button"), false);
    // Despite its name, passing true records the id in NoShowTips, so GetIsShow answers false for
    // it after the reload.
    option->Cloud()->SetIsShow(QStringLiteral("proj"), true);
    // Zero is a real colour here and must not be taken for a missing value when read back.
    option->ExportData()->HtmlBackgroundColor = 0x00000000;
    option->Mobile()->DragBlockPoint = QPointF(1.5, -2);
    option->Save();
    const QByteArray saved = ReadFile(GetOptionFileName());
    EXPECT_TRUE(saved.contains("\"OpenProjectFilename\":\"\\/home\\/u\\/\\u9879\\u76EE.zv\"")) << saved.constData();
    EXPECT_TRUE(saved.contains("\"PropPanelCategoryExpandState\":[{\"Key\":\"Text_Button\",\"Value\":\"False\"}]"));
    EXPECT_TRUE(saved.contains("\"NoShowTips\":[{\"Key\":\"proj\",\"Value\":\"proj\"}]"));

    FreeAppOption();
    TAppOption *back = GetAppOption();
    EXPECT_EQ(back->OpenProjectFilename, QString::fromUtf8("/home/u/\xE9\xA1\xB9\xE7\x9B\xAE.zv"));
    EXPECT_FALSE(back->Worker()->PropPanelCategoryExpandState().Get(QStringLiteral("Text_Button")));
    EXPECT_FALSE(back->Cloud()->GetIsShow(QStringLiteral("proj")));
    EXPECT_EQ(back->ExportData()->HtmlBackgroundColor, 0u);
    EXPECT_EQ(back->Mobile()->DragBlockPoint, QPointF(1.5, -2));
    // Loading and writing again gives the same bytes, so repeated saves don't let the file drift.
    EXPECT_EQ(back->ToJson(), saved);
}

TEST_F(AppOptions, ProxyPasswordNeverReachesTheOptionsFile)
{
    TAppOption *option = GetAppOption();
    option->Proxy()->ProxyType = PtHttpProxy;
    option->Proxy()->ProxyUsername = QStringLiteral("me");
    // Save splits the proxy settings: type and user name go to the options file, the password to
    // the file behind TZvSecretStore.
    option->Proxy()->ProxyPassword = QStringLiteral("s3cr3t-pass");
    option->Save();

    const QByteArray saved = ReadFile(GetOptionFileName());
    EXPECT_FALSE(saved.contains("s3cr3t")) << saved.constData();
    // Not even the key may appear, so an empty password entry in the options file would fail too.
    EXPECT_FALSE(saved.contains("ProxyPassword"));
    const QByteArray store = ReadFile(TZvSecretStore().GetFileName());
    EXPECT_FALSE(store.isEmpty());
    // The store isn't empty, yet the password can't be found in it as plain text.
    EXPECT_FALSE(store.contains("s3cr3t"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(TZvSecretStore().GetFileName()).constData(), &st), 0);
    // The mask drops the file type bits from st_mode. What remains, 0600, lets the owner read and
    // write and gives group and others nothing.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    FreeAppOption();
    // With the cached object gone and no password in the options file, this value can only have
    // been fetched from the store while loading.
    EXPECT_EQ(GetAppOption()->Proxy()->ProxyPassword, QStringLiteral("s3cr3t-pass"));
    EXPECT_EQ(GetAppOption()->Proxy()->ProxyType, PtHttpProxy);
}

// The default is true, so only false entries are stored. The size goes from 1 after the first "a",
// still 1 after its repeat, to 2 with "A", and back to 1 when "a" is set to true, which removes
// its entry.
TEST(OptionMaps, BooleanMapKeepsOnlyValuesDifferentFromTheDefault)
{
    TMapBoolean map;
    EXPECT_TRUE(map.Get(QStringLiteral("a")));
    map.Push(QStringLiteral("a"), false);
    EXPECT_FALSE(map.Get(QStringLiteral("a")));
    EXPECT_EQ(map.size(), 1);
    map.Push(QStringLiteral("a"), false);
    EXPECT_EQ(map.size(), 1);
    map.Push(QStringLiteral("A"), false);
    EXPECT_EQ(map.size(), 2) << "keys are case-sensitive";
    map.Push(QStringLiteral("a"), true);
    EXPECT_EQ(map.size(), 1);
    EXPECT_TRUE(map.Get(QStringLiteral("a")));
}

TEST(OptionMaps, EntityMapUpdatesOrAppends)
{
    TMapEntity map;
    // A key that was never pushed reads as an empty string, so callers can't tell it from one
    // stored with an empty value.
    EXPECT_EQ(map.Get(QStringLiteral("k")), QString());
    map.Push(QStringLiteral("k"), QStringLiteral("1"));
    map.Push(QStringLiteral("k"), QStringLiteral("2"));
    map.Push(QStringLiteral("K"), QStringLiteral("3"));
    // Pushing "k" twice updates a single entry, and "K" counts as another key: three calls, two
    // entries.
    EXPECT_EQ(map.size(), 2);
    EXPECT_EQ(map.Get(QStringLiteral("k")), QStringLiteral("2"));

    TCloudData cloud;
    EXPECT_TRUE(cloud.GetIsShow(QStringLiteral("p")));
    // An id is shown until SetIsShow has been called for it. Either argument turns it off: "p"
    // with false and "q" with true both read as false afterwards.
    cloud.SetIsShow(QStringLiteral("p"), false);
    EXPECT_FALSE(cloud.GetIsShow(QStringLiteral("p")));
    cloud.SetIsShow(QStringLiteral("q"), true);
    EXPECT_FALSE(cloud.GetIsShow(QStringLiteral("q")));
}
