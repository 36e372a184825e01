/*
 * Turns the JSON options of an older layout into the newer one by walking a fixed table of rows,
 * each naming an old dotted path, a way to convert the value and a place in the new object.
 * MigrateOldOptions is the file-level entry: it parses both files, lets MigrateOptionValues change
 * the new object in memory, replaces the new file in one step and only then stores the proxy
 * password. NeedsOptionMigration is a separate question for the caller; MigrateOldOptions does not
 * ask it. The helpers share no changing state, since the row table is constant and the JSON
 * objects are passed in.
 */
#include "UZorvOptionCompatible.h"

#include "HalvikOptionBase.h"
#include "HalvikSecurityOption.h"
#include "HalvikSystemUtils.h"
#include "UZorvDataDirs.h"
#include "ZvValueForms.h"

#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStringList>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <vector>

namespace {

// Selects the branch of MigrateOptionValues that converts a row. A new kind needs its own case
// there, and a choice about absent values: BoolAlways is handled before the test that drops them,
// the others after it.
enum class TKind {
    Bool,       // read as Boolean, written "True"/"False"
    BoolAlways, // as Bool, applied even when absent (absent reads False)
    Int,        // read as 64-bit integer, written as a number
    Text,       // copied as text; a value of another kind is copied unchanged
    Named,      // integer turned into a value name: Names[i] for i, the last name for any other value
    Secret,     // the proxy password: goes to the secured store, never into the file
    CropSize,   // the old size object's "width", used for both dimensions
    Skip,       // the old transition flag has no meaning as a transition name
};

// One step of the conversion. The texts are read with fromLatin1, so paths and keys must stay
// within Latin-1.
struct TRow
{
    // Members are separated by dots, so a member name that itself contains a dot cannot be
    // addressed. Case is ignored in the lookup but spelling is not: "app.proxyPassord" is matched
    // letter by letter, and tidying it up would make the row look for another member.
    const char *OldPath;
    TKind Kind;
    const char *Section; // nullptr: the root of the new object
    const char *NewKey;
    QStringList Names = {};
};

// Every row of the conversion, in the order they are applied.
const std::vector<TRow> &Rows()
{
    // Built once, at the first call, and then shared by reference. Rows run from top to bottom and
    // each overwrites its target, so if two rows name the same section and key, the later one
    // present in the old file wins. A Named row must list at least one name, because the
    // conversion falls back to the last.
    static const std::vector<TRow> rows = {
        {"app.IsShowStartupForm", TKind::Bool, nullptr, "IsShowStartupForm"},
        {"app.networkMode", TKind::Int, nullptr, "NetworkMode"},
        {"app.showImportOldFavorites", TKind::Bool, nullptr, "IsShowImportOldFavorites"},
        {"app.isUseSingleLetterShortcut", TKind::Bool, nullptr, "IsUseSingleLetterShortcut"},
        {"app.isShowVelmorAD", TKind::Bool, nullptr, "IsShowVelmorAD"},
        {"app.isShowAD", TKind::Bool, nullptr, "IsShowAD"},
        {"app.promptProjectExceptionSave", TKind::Bool, nullptr, "IsPromptProjectExceptionSave"},
        {"pageworker.isPromptShowLinkedSourcePage", TKind::Bool, nullptr, "IsPromptShowLinkedSourcePage"},
        {"pageworker.isCreatePageWithLinkByClone", TKind::Bool, nullptr, "IsCreatePageWithLinkByClone"},
        {"pageworker.createPageWithLinkTitle", TKind::Text, nullptr, "CreatePageWithLinkTitle"},
        {"interface.componentSkin", TKind::Text, nullptr, "ComponentSkinType"},
        {"interface.comClassifyLastOpenItem", TKind::Int, nullptr, "ComClassifyOpenedIndex"},
        {"crop.size", TKind::CropSize, nullptr, "CropSize"},
        {"app.showPreSyncPrompt", TKind::Bool, nullptr, "IsPromptySyncWithOpenProject"},
        {"app.showSavePromptWithBeginSync", TKind::Bool, nullptr, "IsPromptSyncWithUpload"},
        {"app.showSyncPromptyWithClose", TKind::Bool, nullptr, "IsPromptSyncWithClose"},
        {"interface.leftPanelVisible", TKind::Bool, nullptr, "IsLeftPanelVisible"},
        {"interface.leftPanelExpandWidth", TKind::Int, nullptr, "LeftPanelExpandWidth"},
        {"interface.rightPanelVisible", TKind::Bool, nullptr, "IsRightPanelVisible"},
        {"interface.rightPanelExpandWidth", TKind::Int, nullptr, "RightPanelExpandWidth"},
        {"interface.propertyWindowEmbedHeight", TKind::Int, nullptr, "PropertyWindowEmbedHeight"},
        {"app.ShowDownloadAppForm", TKind::Bool, nullptr, "IsShowDownloadAppForm"},
        {"app.ShowCloudInfoForm", TKind::Bool, nullptr, "IsShowCloudInfoForm"},
        {"app.interactionPanelHeight", TKind::Int, nullptr, "InteractionPanelHeight"},
        {"app.interactionPanelExpanded", TKind::Bool, nullptr, "IsInteractionPanelExpanded"},
        {"app.clipImageBreakMode", TKind::Int, nullptr, "ClipImageBreakMode"},
        {"app.openFilename", TKind::Text, nullptr, "OpenProjectFilename"},
        {"app.proxyType", TKind::Text, "proxy", "ProxyType"},
        {"app.proxyPort", TKind::Int, "proxy", "ProxyPort"},
        {"app.proxyAddress", TKind::Text, "proxy", "ProxyIpAdress"},
        {"app.proxyUsername", TKind::Text, "proxy", "ProxyUsername"},
        {"app.proxyPassord", TKind::Secret, "proxy", "ProxyPassword"},
        {"update.isAutoUpdate", TKind::BoolAlways, "update", "IsCheckUpdate"},
        {"project.isAutoBackup", TKind::Bool, "project", "IsAutoBackup"},
        {"project.autoBackupInternal", TKind::Int, "project", "AutoBackupInternal"},
        {"project.IsCleanProjectMoreThanSettingSize", TKind::Bool, "project", "IsCleanBackupMoreThanSettingSize"},
        {"project.cleanHistoryProjectDirectorySize", TKind::Int, "project", "CleanBackupDirSize"},
        {"project.isValidateAlertDeleteMorePage", TKind::Bool, "project", "IsValidateAlertDeleteMorePage"},
        {"project.lastMoveToPageID", TKind::Text, "project", "LastMoveToPageID"},
        {"project.isFirstDisplaySkinSelectForm", TKind::Bool, "project", "IsFirstCreateProject"},
        {"project.isShowPageQuickSearch", TKind::Bool, "project", "IsShowPageQuickSearch"},
        {"interface.lastCustomLibName", TKind::Text, "assets", "LastCustomComLibName"},
        {"interface.customLibSortType", TKind::Text, "assets", "CustomComLibSortType"},
        {"interface.lastTemplateLibName", TKind::Text, "assets", "LastTemplateLibName"},
        {"interface.templateLibSortType", TKind::Text, "assets", "TemplateLibSortType"},
        {"interface.lastImageLibName", TKind::Text, "assets", "LastImageLibName"},
        {"interface.imageLibSortType", TKind::Text, "assets", "ImageLibSortType"},
        {"project.exportApp.isOpenFloder", TKind::Bool, "export", "IsAppAfterOpenFolder"},
        {"project.exportApp.filePath", TKind::Text, "export", "AppTargetDir"},
        {"project.exportApp.isExportMacApp", TKind::Bool, "export", "IsAppExportMacApp"},
        {"project.exportApp.isExportWinApp", TKind::Bool, "export", "IsAppExportWinApp"},
        {"project.exportApp.showControllerPanel", TKind::Bool, "export", "IsAppShowControllerPanel"},
        {"project.export.filePath", TKind::Text, "export", "PicTargetDir"},
        {"project.export.zoomScale", TKind::Int, "export", "PicZoomScale"},
        {"project.export.isTransparent", TKind::Bool, "export", "IsPicTransparent"},
        {"project.export.isOpenFloder", TKind::Bool, "export", "IsPicAfterOpenFolder"},
        {"project.export.isDisplayEquipment", TKind::Bool, "export", "IsPicDisplayEquipment"},
        {"project.export.isAddPageNumber", TKind::Bool, "export", "IsPicAddPageNumber"},
        {"project.export.isAllProject", TKind::Bool, "export", "IsPicAllProject"},
        {"project.export.isAddBorder", TKind::Bool, "export", "IsPicAddBorder"},
        {"project.export.isIncludeChildPage", TKind::Bool, "export", "IsPicIncludeChildPage"},
        {"project.export.isOverrideSave", TKind::Bool, "export", "IsPicOverrideSavePicture"},
        {"project.export.isEffectiveArea", TKind::Bool, "export", "IsPicEffectiveArea"},
        {"project.export.marginLeft", TKind::Int, "export", "PicMarginLeft"},
        {"project.export.marginRight", TKind::Int, "export", "PicMarginRight"},
        {"project.export.marginTop", TKind::Int, "export", "PicMarginTop"},
        {"project.export.marginBottom", TKind::Int, "export", "PicMarginBottom"},
        {"project.export.includeOutComs", TKind::Bool, "export", "IsPicIncludeOutComs"},
        {"project.export.includeCommentComs", TKind::Bool, "export", "IsPicIncludeCommentComs"},
        {"project.export.exportPictureType", TKind::Text, "export", "PicPictureExtension"},
        {"project.export.exportPictureQuality", TKind::Int, "export", "PicPictureQuality"},
        {"project.exportHtml.isExportZipFile", TKind::Bool, "export", "IsHtmlCompressZip"},
        {"project.exportHtml.BackgroundColor", TKind::Int, "export", "HtmlBackgroundColor"},
        {"project.exportHtml.isExportZipFile", TKind::Bool, "export", "IsHtmlCompressZip"},
        {"project.exportHtml.isOpenFloder", TKind::Bool, "export", "IsHtmlAfterOpenFolder"},
        {"project.exportHtml.isShowControlPanel", TKind::Bool, "export", "IsHtmlShowControllerPanel"},
        {"project.exportHtml.isShowiOSGuide", TKind::Bool, "export", "IsHtmlShowIOSGuide"},
        {"project.exportHtml.isShowQRCode", TKind::Bool, "export", "IsHtmlShowQRCode"},
        {"project.exportHtml.filePath", TKind::Text, "export", "HtmlTargetDir"},
        {"project.exportHtml.ShellOS", TKind::Text, "export", "HtmlShellOS"},
        {"project.exportHtml.isShowInvitationInfo", TKind::Bool, "export", "IsHtmlShowInvitationInfo"},
        {"app.ExportProjectTreeOpenFolder", TKind::Bool, "export", "IsTreeAfterOpenFolder"},
        {"app.ExportProjectTreeOpenFile", TKind::Bool, "export", "IsTreeAfterOpenFile"},
        {"app.ExportProjectTreeScope", TKind::Named, "export", "TreeExportScope", {"esSelNodes", "esWhole"}},
        {"app.exportProjectTreeBackgroundColor", TKind::Int, "export", "TreeBackgroundColor"},
        {"app.exportProjectTreeShowBackgroundColor", TKind::Bool, "export", "IsTreeShowBackgrondColor"},
        {"app.exportProjectTreeBackgroundTheme", TKind::Int, "export", "TreeBackgroundTheme"},
        {"app.exportProjectTreeGradient", TKind::Bool, "export", "IsTreeGradient"},
        {"interface.importImageMethod", TKind::Int, "worker", "ImportImageMethod"},
        {"pageworker.importImageComIsOriginSize", TKind::Bool, "worker", "IsImportImageComIsOriginSize"},
        {"pageworker.importImageComIsCompress", TKind::Bool, "worker", "IsImportImageComIsCompress"},
        {"app.lastLinkAnimateType", TKind::Skip, "worker", "LastLinkAnimateType"},
        {"app.isDisplayBadLinkPromptFrm", TKind::Bool, "worker", "IsDisplayBadLinkFrm"},
        {"app.isDisplayDragLinkGuide", TKind::Bool, "worker", "IsDisplayDragLinkGuide"},
        {"pageworker.isSnapAlign", TKind::Bool, "worker", "IsSnapAlign"},
        {"pageworker.isSnapToGrid", TKind::Bool, "worker", "IsSnapToGrid"},
        {"pageworker.isShowGrid", TKind::Bool, "worker", "IsShowGrid"},
        {"pageworker.gridSize", TKind::Int, "worker", "GridSize"},
        {"pageworker.gridLineColor", TKind::Int, "worker", "GridLineColor"},
        {"pageworker.snapLineColor", TKind::Int, "worker", "SnapLineColor"},
        {"pageworker.isPageWorkShellFrameDefault", TKind::Bool, "worker", "IsPageWorkShellFrameDefault"},
        {"pageworker.pageWorkerShellFrameFillColor", TKind::Int, "worker", "PageWorkerShellFrameFillColor"},
        {"pageworker.pageWorkerShellFrameStrokeColor", TKind::Int, "worker", "PageWorkerShellFrameStrokeColor"},
        {"app.pageWorkerShellMode", TKind::Text, "worker", "PageworkerShellMode"},
        {"app.pageWorkerShellDrawMode", TKind::Text, "worker", "PageworkerShellDrawMode"},
        {"pageworker.guideLineColor", TKind::Int, "worker", "GuideLineColor"},
        {"pageworker.rulerMode", TKind::Named, "worker", "RulerMode", {"rmPixel", "rmPercent"}},
        {"app.isShowRuler", TKind::Bool, "worker", "IsShowRuler"},
        {"app.isShowGuideLines", TKind::Bool, "worker", "IsShowGuideLines"},
        {"app.isLastShowGuideLines", TKind::Bool, "worker", "IsLastShowGuideLines"},
        {"pageworker.groupFreezeState", TKind::Text, "worker", "GroupFreezeBgTransparency"},
        {"pageworker.isPasteComAtSamePlace", TKind::Bool, "worker", "IsPasteComAtSamePlace"},
        {"pageworker.isSelectComIntersect", TKind::Bool, "worker", "IsSelectComIntersect"},
        {"app.isPromptTransToPopupPanel", TKind::Bool, "worker", "IsPromptTransToPopupPanel"},
        {"app.comLinkFlagVisible", TKind::Bool, "worker", "IsShowComLinkFlag"},
        {"app.comInteractiveTargetFlagVisible", TKind::Bool, "worker", "IsShowComInteractiveTargetFlag"},
        {"preview.isDisplayLinkArea", TKind::Bool, "preview", "IsPreviewDisplayLinkArea"},
        {"preview.isDisplayLinkAreaWhenHover", TKind::Bool, "preview", "IsPreviewLinkAreaWhenHover"},
        {"preview.isDisplayCommentComs", TKind::Bool, "preview", "IsPreviewDisplayCommentComs"},
        {"preview.isDisplayRemark", TKind::Bool, "preview", "IsPreviewDisplayRemark"},
        {"preview.isPreviewSwitchPanel", TKind::Bool, "preview", "IsPreviewSwitchPanel"},
        {"preview.previewBackgroundColor", TKind::Int, "preview", "PreviewBackgroundColor"},
        {"preview.PreviewScale", TKind::Int, "preview", "PreviewScale"},
        {"preview.previewZoomMode", TKind::Named, "preview", "PreviewZoomMode", {"PzNoScale", "PzFit", "PzMiddle", "PzSmall"}},
        {"preview.shellOS", TKind::Named, "preview", "PreviewShellOS", {"SoIOS", "SoAndroid"}},
        {"preview.ShellDrawMode", TKind::Named, "preview", "PreviewShellDrawMode", {"SmNormal", "SmWireframe", "SmNone"}},
    };
    return rows;
}

/** The value at a dotted path, names matched without regard to case; Undefined when absent. */
QJsonValue ValueAt(const QJsonObject &root, const QString &path)
{
    // The leading parts are objects to step through and the last is the value to fetch:
    // "project.export.marginLeft" goes through "project" and "export", then reads "marginLeft". A
    // path without a dot skips the loop and is looked up in the root; split returns at least one
    // part, so last() has something to return.
    const QStringList parts = path.split(QLatin1Char('.'));
    QJsonObject current = root;
    for (int i = 0; i < parts.size() - 1; ++i)
        current = JsonObject(current, parts.at(i));
    return JsonGet(current, parts.last());
}

// Accepts a flag stored as a boolean, a number or a text. Null, arrays, objects and an undefined
// value fall through to false, which is what gives a BoolAlways row its "False" when the old
// member is absent.
bool AsBool(const QJsonValue &v)
{
    if (v.isBool())
        return v.toBool();
    // Zero is false and any other number is true, negative and fractional ones included: 0.5 and
    // -1 both read as true.
    if (v.isDouble())
        return v.toDouble() != 0;
    if (v.isString())
        return StrToBoolDef(v.toString(), false);
    return false;
}

// Reads a whole number from a number, a text or a boolean and gives 0 for anything else, undefined
// included. The CropSize and toolbar conversions rely on that 0 for a missing member. Fractions
// are cut toward zero, so 12.9 becomes 12 and -12.9 becomes -12.
qint64 AsInt(const QJsonValue &v)
{
    if (v.isDouble()) {
        // A number beyond 64 bits is no count the options hold: it reads as an
        // unreadable text does (converting it would be undefined).
        const double d = std::trunc(v.toDouble());
        // The bounds are -2^63, which a qint64 can hold, and 2^63, which it cannot, hence >= on
        // one side and < on the other. The largest qint64 has no exact double and would round up
        // to 2^63, so it is no use as a limit. Writing the test as a negation also sends NaN to 0,
        // as every comparison with NaN is false.
        if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0))
            return 0;
        return static_cast<qint64>(d);
    }
    if (v.isString())
        return StrToInt64Def(v.toString(), 0);
    if (v.isBool())
        return v.toBool() ? 1 : 0;
    return 0;
}

// Sets one value in the root or in a named section, keeping the section's other members.
void Put(QJsonObject &newObj, const char *section, const QString &key, const QJsonValue &value)
{
    if (!section) {
        JsonPut(newObj, key, value);
        return;
    }
    // QJsonObject is a value type, so sub is a copy and changing it leaves newObj alone. The last
    // line of the function must therefore put the section back, or the new value would be lost.
    QJsonObject sub = JsonObject(newObj, QString::fromLatin1(section));
    JsonPut(sub, key, value);
    JsonPut(newObj, QString::fromLatin1(section), sub);
}

} // namespace

// The old and new names differ but share a directory, so writing the converted options does not
// touch their source.
QString GetOldOptionFileName()
{
    return GetAppDataDir() + QStringLiteral("/options.zvo");
}

QString GetOptionFileName()
{
    return GetAppDataDir() + QStringLiteral("/options2.zvo");
}

// Only reads the new file. Since no row of the table writes "version", running the conversion on a
// file without one does not by itself turn this answer to false.
bool NeedsOptionMigration()
{
    // A file that exists but cannot be opened counts the same as a missing one.
    QFile file(GetOptionFileName());
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return true;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return true;
    const QJsonValue version = JsonGet(doc.object(), QStringLiteral("version"));
    // The version has to be a non-empty text: {"version":"3"} gives false, while {"version":3},
    // {"version":""} and an object without the member give true.
    return !version.isString() || version.toString().isEmpty();
}

// Works on objects in memory and touches no file. newObj may already hold values: those with a
// convertible old counterpart are overwritten, the others stay. The caller has to store the
// password itself, because the Secret row adds nothing to newObj; with a null proxyPassword it is
// simply dropped.
void MigrateOptionValues(QJsonObject &newObj, const QJsonObject &oldObj, QString *proxyPassword)
{
    for (const TRow &row : Rows()) {
        const QJsonValue old = ValueAt(oldObj, QString::fromLatin1(row.OldPath));
        const QString key = QString::fromLatin1(row.NewKey);
        // Has to come before the undefined test below, or an absent member would be skipped.
        // Without "update.isAutoUpdate" in the old file, "IsCheckUpdate" in section "update" is
        // set to "False", even over a value newObj already had.
        if (row.Kind == TKind::BoolAlways) {
            Put(newObj, row.Section, key, BoolToStr(AsBool(old)));
            continue;
        }
        // An absent member leaves the new value as it is. A JSON null is not undefined and goes on
        // to the switch, where a Bool row writes "False", an Int row 0 and a Text row the null
        // itself.
        if (old.isUndefined())
            continue;
        switch (row.Kind) {
        case TKind::Bool:
            Put(newObj, row.Section, key, BoolToStr(AsBool(old)));
            break;
        case TKind::Int:
            // As a whole number: a double past 2^53 is written with an exponent, which
            // the options' reader takes for no number and refuses the whole file for.
            Put(newObj, row.Section, key, QJsonValue(AsInt(old)));
            break;
        case TKind::Text:
            Put(newObj, row.Section, key, old.isString() ? QJsonValue(old.toString()) : old);
            break;
        case TKind::Named: {
            const qint64 n = AsInt(old);
            // The last name stands both for its own index and for everything out of range, so the
            // test stops one short of the list's size. With the four names of "PreviewZoomMode", 0
            // gives "PzNoScale" and 2 gives "PzMiddle", while 3, 9 and -1 all give "PzSmall". The
            // range test also keeps the narrowing to int harmless.
            const QString name = n >= 0 && n < row.Names.size() - 1 ? row.Names.at(static_cast<int>(n))
                                                                     : row.Names.last();
            Put(newObj, row.Section, key, name);
            break;
        }
        // The row's Section and NewKey are not used here. An old value that is not a text comes
        // out of toString() empty, which MigrateOldOptions treats as no password.
        case TKind::Secret:
            if (proxyPassword)
                *proxyPassword = old.toString();
            break;
        case TKind::CropSize: {
            // An old value that is not an object, or has no "width", reads as 0 and is written as
            // "(0,0)". A width of 200 gives "(200,200)", since arg fills both %1 marks, and -5
            // fails the range test and writes nothing.
            const qint64 width = AsInt(JsonGet(old.toObject(), QStringLiteral("width")));
            // A side no size holds is left out: the new file keeps its default.
            if (width >= 0 && width <= std::numeric_limits<int>::max())
                Put(newObj, row.Section, key, QStringLiteral("(%1,%1)").arg(width));
            break;
        }
        // BoolAlways was dealt with before the switch and is listed only to cover the enum; Skip
        // rows deliberately write nothing.
        case TKind::BoolAlways:
        case TKind::Skip:
            break;
        }
    }

    // The toolbar position is the one new value made of two old members.
    const QJsonValue x = ValueAt(oldObj, QStringLiteral("app.PreviewControllerQuickToolbarPosX"));
    // The x member decides: without it nothing is written, even if y is there. With x but no y,
    // AsInt turns the undefined y into 0, so an x of 12 is paired with a y of 0.
    if (!x.isUndefined()) {
        const QJsonValue y = ValueAt(oldObj, QStringLiteral("app.PreviewControllerQuickToolbarPosY"));
        Put(newObj, "preview", QStringLiteral("ControllerQuickToolBarPos"),
            QStringLiteral("(%1,%2)")
                .arg(FloatToStrInv(static_cast<double>(AsInt(x))), FloatToStrInv(static_cast<double>(AsInt(y)))));
    }
}

// Reads, converts in memory, then writes, so each return before the commit leaves the new file
// untouched. The caller gets no result and no exception, whether the conversion ran or not.
void MigrateOldOptions()
{
    try {
        QFile oldFile(GetOldOptionFileName());
        if (!oldFile.exists() || !oldFile.open(QIODevice::ReadOnly))
            return;
        QJsonParseError error;
        QByteArray oldBytes = oldFile.readAll();
        // Drops a leading UTF-8 byte order mark, three bytes long, so that parsing begins at the
        // JSON text itself.
        if (oldBytes.startsWith("\xEF\xBB\xBF"))
            oldBytes.remove(0, 3);
        const QJsonDocument oldDoc = QJsonDocument::fromJson(oldBytes, &error);
        if (error.error != QJsonParseError::NoError || !oldDoc.isObject())
            return;

        // The conversion starts from what the new file already holds, so options unknown to the
        // old layout survive. A missing file means starting from an empty object.
        QJsonObject newObj;
        QFile newFile(GetOptionFileName());
        if (newFile.exists()) {
            // Going on with an empty object here would replace an existing file and lose its
            // values, so an unreadable file ends the conversion. The parse check below does the
            // same for content that is not a JSON object.
            if (!newFile.open(QIODevice::ReadOnly))
                return;
            const QJsonDocument newDoc = QJsonDocument::fromJson(newFile.readAll(), &error);
            if (error.error != QJsonParseError::NoError || !newDoc.isObject())
                return;
            newObj = newDoc.object();
        }

        QString proxyPassword;
        MigrateOptionValues(newObj, oldDoc.object(), &proxyPassword);

        // QSaveFile does not create directories, so the folder has to exist before open.
        ForceFileDirectory(GetOptionFileName());
        // QSaveFile writes to a temporary file and replaces the target only on commit. A failed
        // open or a short write returns before that, and the destructor then discards the partial
        // data.
        QSaveFile out(GetOptionFileName());
        const QByteArray bytes = QJsonDocument(newObj).toJson(QJsonDocument::Indented);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !CommitSaveFile(out))
            return;
        // Done after the commit, so a failed file write leaves the secured store alone as well. An
        // empty password is not written, which keeps any secret already stored. If this step
        // throws, the converted file is already in place.
        if (!proxyPassword.isEmpty())
            TAppOptionBase::Create<TZvSecretStore>()->WriteSecret(QStringLiteral("ProxyPassword"), proxyPassword);
    } catch (...) {
        // The conversion is best effort: the options then load from what exists.
    }
}
