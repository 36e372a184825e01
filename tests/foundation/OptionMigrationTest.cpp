/*
 * Checks how the old options file, nested by area and using JSON booleans, becomes the current
 * one, whose members sit at the root or in one section and whose switches are the strings "True"
 * and "False". The earlier tests convert JSON objects in memory with MigrateOptionValues. The
 * later ones put real files in the fixture's folder and go through MigrateOldOptions or
 * GetAppOption, so the files have to be written before the options are first asked for. A Version
 * member in the current file marks the conversion as done.
 */
#include "OptionTestSupport.h"

#include <foundation/UZorvOptionCompatible.h>

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

/** Sets a value at a dotted path, creating the objects on the way. */
void SetPath(QJsonObject &root, const QStringList &parts, const QJsonValue &value)
{
    // Needs at least one name in the list. Each level takes off the first name, and the last one
    // receives the value.
    if (parts.size() == 1) {
        root.insert(parts.first(), value);
        return;
    }
    // This is a copy, since QJsonObject is a value type. A member that is absent or not an object
    // yields an empty object, which creates the missing level.
    QJsonObject child = root.value(parts.first()).toObject();
    SetPath(child, parts.mid(1), value);
    // Puts the changed copy back; without this step the parent would keep its old child and the
    // value would be lost. For "project.export.zoomScale" it runs twice, first for "export" and
    // then for "project".
    root.insert(parts.first(), child);
}

// Looks at most one section deep, which is as deep as the rows go. A missing section or key gives
// an undefined value, which equals none of the expected ones, so a row that was not converted
// fails its comparison.
QJsonValue NewValue(const QJsonObject &root, const QString &section, const QString &key)
{
    const QJsonObject owner = section.isEmpty() ? root : root.value(section).toObject();
    return owner.value(key);
}

// Pairs one old member with the place and form it must have afterwards. For example, 1 at
// "pageworker.rulerMode" must turn up as "rmPercent" under RulerMode in the "worker" section.
struct TMigrationRow
{
    // Split at the dots, so a member name cannot contain one itself.
    const char *oldPath;
    QJsonValue oldValue;
    const char *section; // "" for the root
    const char *newKey;
    // In the stored form of the new file: a boolean false is expected as the text "False", a plain
    // number such as 302 stays a number, and some coded numbers become names, as 0 becomes
    // "esSelNodes" for the tree scope.
    QJsonValue expected;
};

// One row per row of the conversion table, each with a value that differs
// from the default so a row that is missing or misrouted shows.
const TMigrationRow Rows[] = {
    {"app.IsShowStartupForm", false, "", "IsShowStartupForm", "False"},
    {"app.networkMode", 2, "", "NetworkMode", 2},
    {"app.showImportOldFavorites", false, "", "IsShowImportOldFavorites", "False"},
    {"app.isUseSingleLetterShortcut", true, "", "IsUseSingleLetterShortcut", "True"},
    {"app.isShowVelmorAD", false, "", "IsShowVelmorAD", "False"},
    {"app.isShowAD", false, "", "IsShowAD", "False"},
    {"app.promptProjectExceptionSave", false, "", "IsPromptProjectExceptionSave", "False"},
    {"pageworker.isPromptShowLinkedSourcePage", false, "", "IsPromptShowLinkedSourcePage", "False"},
    {"pageworker.isCreatePageWithLinkByClone", true, "", "IsCreatePageWithLinkByClone", "True"},
    {"pageworker.createPageWithLinkTitle", "Next", "", "CreatePageWithLinkTitle", "Next"},
    {"interface.componentSkin", "McSketch", "", "ComponentSkinType", "McSketch"},
    {"interface.comClassifyLastOpenItem", 3, "", "ComClassifyOpenedIndex", 3},
    {"app.showPreSyncPrompt", false, "", "IsPromptySyncWithOpenProject", "False"},
    {"app.showSavePromptWithBeginSync", false, "", "IsPromptSyncWithUpload", "False"},
    {"app.showSyncPromptyWithClose", false, "", "IsPromptSyncWithClose", "False"},
    {"interface.leftPanelVisible", false, "", "IsLeftPanelVisible", "False"},
    {"interface.leftPanelExpandWidth", 301, "", "LeftPanelExpandWidth", 301},
    {"interface.rightPanelVisible", false, "", "IsRightPanelVisible", "False"},
    {"interface.rightPanelExpandWidth", 302, "", "RightPanelExpandWidth", 302},
    {"interface.propertyWindowEmbedHeight", 303, "", "PropertyWindowEmbedHeight", 303},
    {"app.ShowDownloadAppForm", false, "", "IsShowDownloadAppForm", "False"},
    {"app.ShowCloudInfoForm", false, "", "IsShowCloudInfoForm", "False"},
    {"app.interactionPanelHeight", 211, "", "InteractionPanelHeight", 211},
    {"app.interactionPanelExpanded", false, "", "IsInteractionPanelExpanded", "False"},
    {"app.clipImageBreakMode", 1, "", "ClipImageBreakMode", 1},
    {"app.openFilename", "/p/old.zv", "", "OpenProjectFilename", "/p/old.zv"},
    {"app.proxyType", "PtSocksProxy", "proxy", "ProxyType", "PtSocksProxy"},
    {"app.proxyPort", 1080, "proxy", "ProxyPort", 1080},
    {"app.proxyAddress", "10.0.0.1", "proxy", "ProxyIpAdress", "10.0.0.1"},
    {"app.proxyUsername", "me", "proxy", "ProxyUsername", "me"},
    {"update.isAutoUpdate", true, "update", "IsCheckUpdate", "True"},
    {"project.isAutoBackup", false, "project", "IsAutoBackup", "False"},
    {"project.autoBackupInternal", 15, "project", "AutoBackupInternal", 15},
    {"project.IsCleanProjectMoreThanSettingSize", false, "project", "IsCleanBackupMoreThanSettingSize", "False"},
    {"project.cleanHistoryProjectDirectorySize", 500, "project", "CleanBackupDirSize", 500},
    {"project.isValidateAlertDeleteMorePage", false, "project", "IsValidateAlertDeleteMorePage", "False"},
    {"project.lastMoveToPageID", "pg1", "project", "LastMoveToPageID", "pg1"},
    {"project.isFirstDisplaySkinSelectForm", false, "project", "IsFirstCreateProject", "False"},
    {"project.isShowPageQuickSearch", true, "project", "IsShowPageQuickSearch", "True"},
    {"interface.lastCustomLibName", "mine", "assets", "LastCustomComLibName", "mine"},
    {"interface.customLibSortType", "stSortByDate", "assets", "CustomComLibSortType", "stSortByDate"},
    {"interface.lastTemplateLibName", "tpl", "assets", "LastTemplateLibName", "tpl"},
    {"interface.templateLibSortType", "stSortByDate", "assets", "TemplateLibSortType", "stSortByDate"},
    {"interface.lastImageLibName", "img", "assets", "LastImageLibName", "img"},
    {"interface.imageLibSortType", "stSortByDate", "assets", "ImageLibSortType", "stSortByDate"},
    {"project.exportApp.isOpenFloder", false, "export", "IsAppAfterOpenFolder", "False"},
    {"project.exportApp.filePath", "/out/app", "export", "AppTargetDir", "/out/app"},
    {"project.exportApp.isExportMacApp", false, "export", "IsAppExportMacApp", "False"},
    {"project.exportApp.isExportWinApp", false, "export", "IsAppExportWinApp", "False"},
    {"project.exportApp.showControllerPanel", false, "export", "IsAppShowControllerPanel", "False"},
    {"project.export.filePath", "/out/pic", "export", "PicTargetDir", "/out/pic"},
    {"project.export.zoomScale", 2, "export", "PicZoomScale", 2},
    {"project.export.isTransparent", true, "export", "IsPicTransparent", "True"},
    {"project.export.isOpenFloder", false, "export", "IsPicAfterOpenFolder", "False"},
    {"project.export.isDisplayEquipment", false, "export", "IsPicDisplayEquipment", "False"},
    {"project.export.isAddPageNumber", false, "export", "IsPicAddPageNumber", "False"},
    {"project.export.isAllProject", true, "export", "IsPicAllProject", "True"},
    {"project.export.isAddBorder", true, "export", "IsPicAddBorder", "True"},
    {"project.export.isIncludeChildPage", false, "export", "IsPicIncludeChildPage", "False"},
    {"project.export.isOverrideSave", false, "export", "IsPicOverrideSavePicture", "False"},
    {"project.export.isEffectiveArea", false, "export", "IsPicEffectiveArea", "False"},
    {"project.export.marginLeft", 4, "export", "PicMarginLeft", 4},
    {"project.export.marginRight", 5, "export", "PicMarginRight", 5},
    {"project.export.marginTop", 6, "export", "PicMarginTop", 6},
    {"project.export.marginBottom", 7, "export", "PicMarginBottom", 7},
    {"project.export.includeOutComs", false, "export", "IsPicIncludeOutComs", "False"},
    {"project.export.includeCommentComs", false, "export", "IsPicIncludeCommentComs", "False"},
    {"project.export.exportPictureType", "png", "export", "PicPictureExtension", "png"},
    {"project.export.exportPictureQuality", 90, "export", "PicPictureQuality", 90},
    {"project.exportHtml.isExportZipFile", false, "export", "IsHtmlCompressZip", "False"},
    {"project.exportHtml.BackgroundColor", 4278190335.0, "export", "HtmlBackgroundColor", 4278190335.0},
    {"project.exportHtml.isOpenFloder", false, "export", "IsHtmlAfterOpenFolder", "False"},
    {"project.exportHtml.isShowControlPanel", false, "export", "IsHtmlShowControllerPanel", "False"},
    {"project.exportHtml.isShowiOSGuide", false, "export", "IsHtmlShowIOSGuide", "False"},
    {"project.exportHtml.isShowQRCode", false, "export", "IsHtmlShowQRCode", "False"},
    {"project.exportHtml.filePath", "/out/html", "export", "HtmlTargetDir", "/out/html"},
    {"project.exportHtml.ShellOS", "Android", "export", "HtmlShellOS", "Android"},
    {"project.exportHtml.isShowInvitationInfo", false, "export", "IsHtmlShowInvitationInfo", "False"},
    {"app.ExportProjectTreeOpenFolder", true, "export", "IsTreeAfterOpenFolder", "True"},
    {"app.ExportProjectTreeOpenFile", false, "export", "IsTreeAfterOpenFile", "False"},
    {"app.ExportProjectTreeScope", 0, "export", "TreeExportScope", "esSelNodes"},
    {"app.exportProjectTreeBackgroundColor", -16777216, "export", "TreeBackgroundColor", -16777216},
    {"app.exportProjectTreeShowBackgroundColor", false, "export", "IsTreeShowBackgrondColor", "False"},
    {"app.exportProjectTreeBackgroundTheme", 2, "export", "TreeBackgroundTheme", 2},
    {"app.exportProjectTreeGradient", false, "export", "IsTreeGradient", "False"},
    {"interface.importImageMethod", 1, "worker", "ImportImageMethod", 1},
    {"pageworker.importImageComIsOriginSize", false, "worker", "IsImportImageComIsOriginSize", "False"},
    {"pageworker.importImageComIsCompress", true, "worker", "IsImportImageComIsCompress", "True"},
    {"app.isDisplayBadLinkPromptFrm", false, "worker", "IsDisplayBadLinkFrm", "False"},
    {"app.isDisplayDragLinkGuide", false, "worker", "IsDisplayDragLinkGuide", "False"},
    {"pageworker.isSnapAlign", false, "worker", "IsSnapAlign", "False"},
    {"pageworker.isSnapToGrid", true, "worker", "IsSnapToGrid", "True"},
    {"pageworker.isShowGrid", true, "worker", "IsShowGrid", "True"},
    {"pageworker.gridSize", 8, "worker", "GridSize", 8},
    {"pageworker.gridLineColor", -1, "worker", "GridLineColor", -1},
    {"pageworker.snapLineColor", -2, "worker", "SnapLineColor", -2},
    {"pageworker.isPageWorkShellFrameDefault", false, "worker", "IsPageWorkShellFrameDefault", "False"},
    {"pageworker.pageWorkerShellFrameFillColor", -3, "worker", "PageWorkerShellFrameFillColor", -3},
    {"pageworker.pageWorkerShellFrameStrokeColor", -4, "worker", "PageWorkerShellFrameStrokeColor", -4},
    {"app.pageWorkerShellMode", "SoAndroid", "worker", "PageworkerShellMode", "SoAndroid"},
    {"app.pageWorkerShellDrawMode", "SmNone", "worker", "PageworkerShellDrawMode", "SmNone"},
    {"pageworker.guideLineColor", -5, "worker", "GuideLineColor", -5},
    {"pageworker.rulerMode", 1, "worker", "RulerMode", "rmPercent"},
    {"app.isShowRuler", true, "worker", "IsShowRuler", "True"},
    {"app.isShowGuideLines", true, "worker", "IsShowGuideLines", "True"},
    {"app.isLastShowGuideLines", true, "worker", "IsLastShowGuideLines", "True"},
    {"pageworker.groupFreezeState", "FsVisible", "worker", "GroupFreezeBgTransparency", "FsVisible"},
    {"pageworker.isPasteComAtSamePlace", true, "worker", "IsPasteComAtSamePlace", "True"},
    {"pageworker.isSelectComIntersect", true, "worker", "IsSelectComIntersect", "True"},
    {"app.isPromptTransToPopupPanel", false, "worker", "IsPromptTransToPopupPanel", "False"},
    {"app.comLinkFlagVisible", false, "worker", "IsShowComLinkFlag", "False"},
    {"app.comInteractiveTargetFlagVisible", false, "worker", "IsShowComInteractiveTargetFlag", "False"},
    {"preview.isDisplayLinkArea", true, "preview", "IsPreviewDisplayLinkArea", "True"},
    {"preview.isDisplayLinkAreaWhenHover", true, "preview", "IsPreviewLinkAreaWhenHover", "True"},
    {"preview.isDisplayCommentComs", false, "preview", "IsPreviewDisplayCommentComs", "False"},
    {"preview.isDisplayRemark", false, "preview", "IsPreviewDisplayRemark", "False"},
    {"preview.isPreviewSwitchPanel", true, "preview", "IsPreviewSwitchPanel", "True"},
    {"preview.previewBackgroundColor", -6, "preview", "PreviewBackgroundColor", -6},
    {"preview.PreviewScale", 2, "preview", "PreviewScale", 2},
    {"preview.previewZoomMode", 2, "preview", "PreviewZoomMode", "PzMiddle"},
    {"preview.shellOS", 1, "preview", "PreviewShellOS", "SoAndroid"},
    {"preview.ShellDrawMode", 1, "preview", "PreviewShellDrawMode", "SmWireframe"},
};

} // namespace

// Adds nothing to the base fixture; it gives these tests a suite name of their own, along with a
// separate data folder and fresh options for each.
class OptionMigration : public TOptionFolderTest
{
};

// Converts all rows in a single pass, so a row that writes into the place of another shows up as
// well as one that is missing.
TEST_F(OptionMigration, EveryRowOfTheTableReachesItsNewMember)
{
    QJsonObject old;
    // Rows with a common prefix end up in the same old object, because SetPath extends the objects
    // that are already there.
    for (const TMigrationRow &row : Rows)
        SetPath(old, QString::fromLatin1(row.oldPath).split(QLatin1Char('.')), row.oldValue);
    // Members that do not fit the one-to-one table are added by hand. Here only a width is given,
    // and it must serve for both sides of the crop size.
    SetPath(old, {QStringLiteral("crop"), QStringLiteral("size")}, QJsonObject{{QStringLiteral("width"), 64}});
    SetPath(old, {QStringLiteral("app"), QStringLiteral("PreviewControllerQuickToolbarPosX")}, 12);
    // Together with the X member above it forms one new value, and the negative number checks that
    // the sign survives.
    SetPath(old, {QStringLiteral("app"), QStringLiteral("PreviewControllerQuickToolbarPosY")}, -7);
    // The key has to be spelled exactly this way, as it is the name the conversion looks for.
    SetPath(old, {QStringLiteral("app"), QStringLiteral("proxyPassord")}, QStringLiteral("pw"));
    // Given a value so that the check below can show that this member is left behind and not
    // carried over.
    SetPath(old, {QStringLiteral("app"), QStringLiteral("lastLinkAnimateType")}, true);

    QJsonObject converted;
    QString password;
    MigrateOptionValues(converted, old, &password);
    // EXPECT_EQ goes on after a failure, and the old path in the message tells which rows are
    // wrong.
    for (const TMigrationRow &row : Rows)
        EXPECT_EQ(NewValue(converted, QString::fromLatin1(row.section), QString::fromLatin1(row.newKey)), row.expected)
            << row.oldPath;
    // Sizes and points are stored as text in the form "(x,y)"; the width of 64 appears twice.
    EXPECT_EQ(converted.value(QStringLiteral("CropSize")), QJsonValue(QStringLiteral("(64,64)")));
    EXPECT_EQ(NewValue(converted, QStringLiteral("preview"), QStringLiteral("ControllerQuickToolBarPos")),
              QJsonValue(QStringLiteral("(12,-7)")));
    EXPECT_EQ(password, QStringLiteral("pw"));
    // The password is handed out only through the pointer argument, so that whoever stores the
    // converted object does not write it as plain text.
    EXPECT_FALSE(converted.value(QStringLiteral("proxy")).toObject().contains(QStringLiteral("ProxyPassword")));
    EXPECT_FALSE(converted.value(QStringLiteral("worker")).toObject().contains(QStringLiteral("LastLinkAnimateType")));
    // The conversion leaves Version out on purpose of the format: while it is absent,
    // NeedsOptionMigration goes on answering true.
    EXPECT_FALSE(converted.contains(QStringLiteral("Version")));
}

TEST_F(OptionMigration, NamedValuesAndAbsentMembers)
{
    // Numbers that stand for names, including ones outside the known range. Those fall to one
    // fixed name: the zoom modes 9 and -1 both give "PzSmall", ruler mode 7 gives "rmPercent" and
    // draw mode 5 gives "SmNone".
    const struct { const char *path; int value; const char *section; const char *key; const char *name; } cases[] = {
        {"app.ExportProjectTreeScope", 0, "export", "TreeExportScope", "esSelNodes"},
        {"app.ExportProjectTreeScope", 3, "export", "TreeExportScope", "esWhole"},
        {"pageworker.rulerMode", 0, "worker", "RulerMode", "rmPixel"},
        {"pageworker.rulerMode", 7, "worker", "RulerMode", "rmPercent"},
        {"preview.previewZoomMode", 0, "preview", "PreviewZoomMode", "PzNoScale"},
        {"preview.previewZoomMode", 1, "preview", "PreviewZoomMode", "PzFit"},
        {"preview.previewZoomMode", 9, "preview", "PreviewZoomMode", "PzSmall"},
        {"preview.previewZoomMode", -1, "preview", "PreviewZoomMode", "PzSmall"},
        {"preview.shellOS", 0, "preview", "PreviewShellOS", "SoIOS"},
        {"preview.ShellDrawMode", 0, "preview", "PreviewShellDrawMode", "SmNormal"},
        {"preview.ShellDrawMode", 5, "preview", "PreviewShellDrawMode", "SmNone"},
    };
    // Several cases use the same path with different numbers, so each one needs its own old and
    // converted objects.
    for (const auto &c : cases) {
        QJsonObject old;
        SetPath(old, QString::fromLatin1(c.path).split(QLatin1Char('.')), c.value);
        QJsonObject converted;
        // The password pointer may be left out when the caller does not want it.
        MigrateOptionValues(converted, old);
        EXPECT_EQ(NewValue(converted, QString::fromLatin1(c.section), QString::fromLatin1(c.key)),
                  QJsonValue(QString::fromLatin1(c.name)))
            << c.path << " " << c.value;
    }

    // An old file without "update" turns update checks off; nothing else is written.
    QJsonObject converted;
    // An empty old object behaves like an old file that lacks every member.
    MigrateOptionValues(converted, QJsonObject());
    // Compares the whole object, so one extra member is enough to fail. The parentheses around the
    // expected value keep the preprocessor from splitting the macro argument at the comma between
    // the braces.
    EXPECT_EQ(converted, (QJsonObject{{QStringLiteral("update"),
                                       QJsonObject{{QStringLiteral("IsCheckUpdate"), QStringLiteral("False")}}}}));
}

// Uses networkMode as a sample of a member that is carried over as a plain whole number.
TEST_F(OptionMigration, WholeNumbersAreCutTowardZeroAndOnesBeyondSixtyFourBitsReadAsZero)
{
    // Cutting toward zero makes -4.2 into -4, where rounding down would give -5. The largest
    // signed 64-bit value is about 9.22e18, so 9.3e18 is just past it and reads as 0. Converting
    // such a double to an integer is undefined in C++, so the range has to be tested before the
    // cast.
    const struct { double old; double converted; } cases[] = {
        {12.7, 12}, {-4.2, -4}, {3e40, 0}, {-3e40, 0}, {9.3e18, 0}, {-9.3e18, 0}, {1e300, 0},
    };
    for (const auto &c : cases) {
        const QJsonObject old{{QStringLiteral("app"), QJsonObject{{QStringLiteral("networkMode"), c.old}}}};
        QJsonObject converted;
        MigrateOptionValues(converted, old);
        EXPECT_EQ(converted.value(QStringLiteral("NetworkMode")), QJsonValue(c.converted)) << c.old;
    }
}

TEST_F(OptionMigration, OldMembersMatchWithoutRegardToCaseAndOverwriteInPlace)
{
    // Both the section and the member are in another case than the table's
    // "app.IsShowStartupForm", so each level of the lookup has to ignore case.
    const QJsonObject old{{QStringLiteral("APP"), QJsonObject{{QStringLiteral("ISSHOWSTARTUPFORM"), false}}}};
    // The current object already holds the member in a spelling of its own, next to one that no
    // row touches.
    QJsonObject converted{{QStringLiteral("isshowstartupform"), QStringLiteral("True")},
                          {QStringLiteral("Keep"), 1}};
    MigrateOptionValues(converted, old);
    // The new value goes under the spelling already present.
    EXPECT_EQ(converted.value(QStringLiteral("isshowstartupform")), QJsonValue(QStringLiteral("False")));
    // A second member in the table's spelling would leave two that differ only in case, with
    // contradicting values.
    EXPECT_FALSE(converted.contains(QStringLiteral("IsShowStartupForm")));
    EXPECT_EQ(converted.value(QStringLiteral("Keep")), QJsonValue(1));
}

TEST_F(OptionMigration, WithoutTheOldFileNothingIsWritten)
{
    // With no current file there is no Version, so a conversion counts as needed even though there
    // is nothing to convert.
    EXPECT_TRUE(NeedsOptionMigration());
    MigrateOldOptions();
    // Not even the member that an empty old object would produce may be written when the old file
    // is absent.
    EXPECT_FALSE(QFileInfo::exists(GetOptionFileName()));
}

TEST_F(OptionMigration, OldFileAloneBecomesTheNewFileAndLoads)
{
    // Has to exist before GetAppOption is called, because that call does the reading.
    WriteFile(GetOldOptionFileName(),
              "{\"app\":{\"IsShowStartupForm\":false,\"proxyType\":\"PtHttpProxy\",\"proxyPassord\":\"old-secret\"},"
              "\"pageworker\":{\"gridSize\":20},\"crop\":{\"size\":{\"width\":50}},\"update\":{\"isAutoUpdate\":true}}");
    // Nothing in this test calls MigrateOldOptions, so the first request for the options has to
    // convert the old file before it loads.
    TAppOption *option = GetAppOption();
    EXPECT_FALSE(option->IsShowStartupForm);
    EXPECT_EQ(option->Worker()->GridSize, 20);
    // Goes through the stored text: the old width 50 becomes "(50,50)", which loads as a square
    // size.
    EXPECT_EQ(option->CropSize, QSize(50, 50));
    EXPECT_EQ(option->Proxy()->ProxyType, PtHttpProxy);
    // The password must arrive in the loaded options although the converted values do not contain
    // it.
    EXPECT_EQ(option->Proxy()->ProxyPassword, QStringLiteral("old-secret"));
    EXPECT_EQ(option->LeftPanelExpandWidth, 280) << "members without a row keep their defaults";

    // Read before Save, so these are the bytes the conversion left behind.
    const QByteArray written = ReadFile(GetOptionFileName());
    // The old file holds the password as plain text; the new one must not contain that text
    // anywhere.
    EXPECT_FALSE(written.contains("old-secret"));
    EXPECT_TRUE(NeedsOptionMigration()) << "the converted file has no Version until saved";
    EXPECT_TRUE(QFileInfo::exists(GetOldOptionFileName())) << "the old file is never removed";

    // Saving writes the Version member, which ends the need for conversion; from then on the
    // values of the old file no longer count.
    option->Save();
    EXPECT_FALSE(NeedsOptionMigration());
}

TEST_F(OptionMigration, CurrentFileWithVersionIsNotConverted)
{
    WriteFile(GetOldOptionFileName(), "{\"app\":{\"IsShowStartupForm\":false}}");
    // The two files disagree on purpose, so the loaded value tells which one was used. The
    // lower-case "version" also shows that this member is recognised without regard to case.
    WriteFile(GetOptionFileName(), "{\"version\":\"1.0\",\"IsShowStartupForm\":\"True\"}");
    EXPECT_FALSE(NeedsOptionMigration());
    EXPECT_TRUE(GetAppOption()->IsShowStartupForm);
}

TEST_F(OptionMigration, CurrentFileWithoutVersionTakesTheOldValues)
{
    WriteFile(GetOldOptionFileName(), "{\"app\":{\"IsShowStartupForm\":false}}");
    // Holds one member that the old file also has and one that it lacks, but no Version, so the
    // conversion is still due.
    WriteFile(GetOptionFileName(), "{\"IsShowStartupForm\":\"True\",\"LeftPanelExpandWidth\":333}");
    TAppOption *option = GetAppOption();
    // The old file wins where both have the member: its false replaces the "True" of the current
    // file.
    EXPECT_FALSE(option->IsShowStartupForm);
    // The old file says nothing about this width, so 333 stays and does not fall back to the
    // default of 280.
    EXPECT_EQ(option->LeftPanelExpandWidth, 333);
}

TEST_F(OptionMigration, DamagedFilesStopTheConversionWithoutChanges)
{
    // The current file below is readable and has no Version, so only the damage to the old file
    // can stop the conversion.
    WriteFile(GetOldOptionFileName(), "{ not json");
    WriteFile(GetOptionFileName(), "{\"LeftPanelExpandWidth\":333}");
    MigrateOldOptions();
    // Compares bytes and not parsed values, so even rewriting the same content in another layout
    // would fail.
    EXPECT_EQ(ReadFile(GetOptionFileName()), QByteArray("{\"LeftPanelExpandWidth\":333}"));

    WriteFile(GetOldOptionFileName(), "{\"app\":{\"IsShowStartupForm\":false}}");
    // Now the other way round: the old file is readable, but the current one cannot be parsed.
    // Treating it as empty and writing over it would destroy what the user could still recover by
    // hand.
    WriteFile(GetOptionFileName(), "{ damaged");
    MigrateOldOptions();
    EXPECT_EQ(ReadFile(GetOptionFileName()), QByteArray("{ damaged"));
}
