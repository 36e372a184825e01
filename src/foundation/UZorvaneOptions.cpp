/*
 * Gives the option objects their defaults and moves them between memory, the JSON file and the
 * secret store. GetAppOption builds the single instance on first use by migrating, reading the
 * file, falling back to defaults and last adding the proxy password, which the JSON does not
 * carry; Save writes both places again. Resetting runs from the root through its sections in two
 * strengths: opInitialize also resets remembered state that opRestoreDefault leaves alone. The
 * file functions report failure through their result instead of letting ordinary errors escape.
 */
#include "UZorvaneOptions.h"

#include "HalvikSecurityOption.h"
#include "HalvikSerial.h"
#include "HalvikSystemUtils.h"
#include "UZorvOptionCompatible.h"

#include <QFile>
#include <QSaveFile>

namespace {

// The name under which the password is stored. LoadProxyPassword and Save must use the same one,
// and changing it would leave already stored passwords unread.
const QString ProxyPasswordSecret = QStringLiteral("ProxyPassword");

// Held in a function-local static so that GetAppOption can fill it and FreeAppOption can empty it.
std::unique_ptr<TAppOption> &AppOptionInstance()
{
    static std::unique_ptr<TAppOption> instance;
    return instance;
}

// A failing store must not stop the options from loading. ReadSecret throws before the assignment
// takes place, so the password then keeps its current value, which is empty in a fresh object.
void LoadProxyPassword(TAppOption *option)
{
    try {
        option->Proxy()->ProxyPassword =
            TAppOptionBase::Create<TZvSecretStore>()->ReadSecret(ProxyPasswordSecret);
    } catch (...) {
    }
}

} // namespace

// ---------------------------------------------------------------------------

QString TMapEntity::Get(const QString &key) const
{
    // The first match wins. A missing key gives an empty string, so callers cannot tell it from a
    // key stored with an empty value.
    for (const TMapBean &bean : *this)
        if (bean.Key == key)
            return bean.Value;
    return QString();
}

void TMapEntity::Push(const QString &key, const QString &value)
{
    bool found = false;
    // The loop does not stop at a match, so if a list holds the same key twice, both entries get
    // the new value and Get stays consistent.
    for (TMapBean &bean : *this)
        if (bean.Key == key) {
            bean.Value = value;
            found = true;
        }
    if (!found)
        append(TMapBean{key, value});
}

// A key that is not listed reads as true. Push drops entries equal to DefaultValue, so
// DefaultValue and the result for a missing key have to agree for a dropped entry to read back
// correctly.
bool TMapBoolean::Get(const QString &key) const
{
    for (const TMapBooleanBean &bean : *this)
        if (bean.Key == key)
            return bean.Value;
    return true;
}

void TMapBoolean::Push(const QString &key, bool value)
{
    // The default is stored as the absence of an entry, which keeps the list, and the file, down
    // to the deviations.
    if (value == DefaultValue) {
        for (qsizetype i = 0; i < size(); ++i)
            if (at(i).Key == key) {
                removeAt(i);
                // removeAt moves the later elements down, so the loop ends here instead of going
                // on with an index that no longer fits.
                break;
            }
        return;
    }
    bool found = false;
    for (TMapBooleanBean &bean : *this)
        if (bean.Key == key) {
            bean.Value = value;
            found = true;
        }
    if (!found)
        append(TMapBooleanBean{key, value});
}

// Called from the TAppOption constructor, ToJson and LoadAppOptionFile, so it has to stay harmless
// when repeated.
void ZvRegisterOptionTypes()
{
    ZvRegisterListType<TMapEntity, TMapBean>();
    ZvRegisterListType<TMapBoolean, TMapBooleanBean>();
}

// ---------------------------------------------------------------------------

void TUpdateData::RestoreDefaultOption(TOptions)
{
    // Both modes do the same here, which is why the parameter has no name.
    IsCheckUpdate = true;
    NoneAlertVersion.clear();
    MajorAlreadyDownloadVersion.clear();
    MajorAlreadyDownloadPath.clear();
}

void TMobileData::RestoreDefaultOption(TOptions)
{
    PreviewID.clear();
    DragBlockPoint = QPointF(0, 0);
    ProjectTabIndex = 0;
    IsShowPreviewCodeHelp = true;
}

void TExportData::RestoreDefaultOption(TOptions)
{
    // These values repeat the member initializers in the class; change both together, or a new
    // object and a reset one will differ. Target folders are cleared in either mode.
    IsAppScopeAll = true;
    IsAppScopeSelectedPromptAgain = true;
    IsAppAfterOpenFolder = true;
    AppTargetDir.clear();
    IsAppExportMacApp = true;
    IsAppExportWinApp = true;
    IsAppShowControllerPanel = true;
    PicTargetDir.clear();
    PicZoomScale = 0;
    IsPicTransparent = false;
    IsPicAfterOpenFolder = true;
    IsPicDisplayEquipment = true;
    IsPicAddPageNumber = true;
    IsPicAllProject = false;
    IsPicAddBorder = false;
    IsPicIncludeChildPage = true;
    IsPicOverrideSavePicture = true;
    IsPicEffectiveArea = true;
    PicMarginLeft = 0;
    PicMarginRight = 0;
    PicMarginTop = 0;
    PicMarginBottom = 0;
    IsPicIncludeOutComs = true;
    IsPicIncludeCommentComs = true;
    PicPictureExtension.clear();
    PicPictureQuality = 80;
    IsHtmlCompressZip = true;
    HtmlBackgroundColor = 0xFFF0F0F0;
    IsHtmlAfterOpenFolder = true;
    IsHtmlShowControllerPanel = true;
    IsHtmlShowIOSGuide = true;
    IsHtmlShowQRCode = true;
    HtmlTargetDir.clear();
    HtmlShellOS = QStringLiteral("iPhone");
    HtmlBrowserIcon.clear();
    IsHtmlShowInvitationInfo = true;
    IsHtmlScopeAll = true;
    IsTreeAfterOpenFolder = false;
    IsTreeAfterOpenFile = true;
    TreeExportScope = esWhole;
    TreeBackgroundColor = 0xFFFFFFFF;
    IsTreeShowBackgrondColor = true;
    TreeBackgroundTheme = 0;
    IsTreeGradient = true;
}

void TProjectData::RestoreDefaultOption(TOptions options)
{
    IsAutoBackup = true;
    AutoBackupInternal = 10;
    IsCleanBackupMoreThanSettingSize = true;
    CleanBackupDirSize = 200;
    KeptBackupMaxAgeDays = 0;
    IsValidateAlertDeleteMorePage = true;
    LastMoveToPageID.clear();
    IsShowPageQuickSearch = false;
    IsUpgradeMajorVersionDataNotify = true;
    // What the user last opened or chose, and the default sizes, go back only on opInitialize.
    // With opRestoreDefault a filled LastOpenPages list survives, while LastMoveToPageID above is
    // cleared.
    if (options == opInitialize) {
        IsFirstCreateProject = true;
        LastOpenPages.clear();
        LastChoosedPlatform = MtMobile;
        MobileDefaultSize = QSize(0, 0);
        PadDefaultSize = QSize(0, 0);
        WebDefaultSize = QSize(0, 0);
        CustomDefaultSize = QSize(0, 0);
    }
}

void TWorkerData::RestoreDefaultOption(TOptions options)
{
    // The three keyed maps and IsShowShellFrame are not touched in either mode.
    ImportImageMethod = 0;
    IsImportImageComIsOriginSize = true;
    IsImportImageComIsCompress = false;
    IsDisplayBadLinkFrm = true;
    IsDisplayDragLinkGuide = true;
    IsSnapAlign = true;
    IsSnapToGrid = false;
    IsShowGrid = false;
    GridSize = 10;
    GridLineColor = 0xFF41C7D6;
    SnapLineColor = 0xFF41C7D6;
    IsPageWorkShellFrameDefault = true;
    PageWorkerShellFrameFillColor = 0xFF666666;
    PageWorkerShellFrameStrokeColor = 0xFF707070;
    PageworkerShellMode = SoIOS;
    PageworkerShellDrawMode = SmNormal;
    OldPageWorkerBackground = 0xFFFAFAFA;
    GuideLineColor = 0xFF41C7D6;
    RulerMode = rmPixel;
    IsShowRuler = false;
    IsShowGuideLines = false;
    IsLastShowGuideLines = false;
    GroupFreezeBgTransparency = FsLightVisible;
    IsPasteComAtSamePlace = false;
    IsSelectComIntersect = false;
    IsPromptTransToPopupPanel = true;
    IsShowComLinkFlag = true;
    IsShowComInteractiveTargetFlag = true;
    IsProportionLocked = false;
    MultiComAdjustBoundMode = csmPerCom;
    if (options == opInitialize)
        LastLinkAnimateType = AmNone;
}

void TPreviewData::RestoreDefaultOption(TOptions options)
{
    IsPreviewDisplayLinkArea = false;
    IsPreviewLinkAreaWhenHover = false;
    IsPreviewDisplayCommentComs = true;
    IsPreviewDisplayRemark = true;
    IsPreviewDisplayPageRemark = false;
    IsPreviewSwitchPanel = false;
    PreviewZoomMode = PzNoScale;
    PreviewShellOS = SoIOS;
    PreviewShellDrawMode = SmNormal;
    PreviewBackgroundColor = 0xFFC4C4C4;
    PreviewScale = 1.0f;
    // A restore of defaults leaves the toolbar where the user put it, but expands and shows it
    // again through the lines below.
    if (options == opInitialize)
        ControllerQuickToolBarPos = QPoint(0, 0);
    IsControllerQuickToolbarExpanded = true;
    IsShowControllerQuickToolbar = true;
    IsShowControllerPanel = true;
    IsHintLinksWhenClick = true;
    IsScrollComments = true;
}

void TPrintData::RestoreDefaultOption(TOptions)
{
    ZoomScale = 100;
    IsCenterLocation = true;
    ImgScale = 2;
    MarginLeft = 1;
    MarginTop = 1;
    MarginRight = 1;
    MarginBottom = 1;
    Copies = 1;
}

void TPropertiesPanelData::RestoreDefaultOption(TOptions)
{
    IsExpandLinkPanel = true;
    IsExpandInteractivePanel = false;
    IsShowComProperties = true;
}

void TCloudData::RestoreDefaultOption(TOptions options)
{
    // Emptying the map makes GetIsShow true again for every project.
    FNoShowTips.clear();
    FShowContributorsTips = true;
    // A user's choice not to see the upgrade policy outlives opRestoreDefault.
    if (options == opInitialize)
        FNoShowUpgradePolicy = false;
}

bool TCloudData::GetIsShow(const QString &projectID) const
{
    // SetIsShow stores the project ID as its own value, so a non-empty result means the project
    // was remembered. An empty ID stores an empty value and therefore keeps returning true.
    return FNoShowTips.Get(projectID).isEmpty();
}

void TCloudData::SetIsShow(const QString &projectID, bool)
{
    FNoShowTips.Push(projectID, projectID);
}

// ---------------------------------------------------------------------------

TAppOption::TAppOption(QObject *parent)
    : TAppBase(parent),
      FProxy(new TProxyData(this)),
      FUpdate(new TUpdateData(this)),
      FMobile(new TMobileData(this)),
      FExport(new TExportData(this)),
      FProject(new TProjectData(this)),
      FAssets(new TAssetsData(this)),
      FWorker(new TWorkerData(this)),
      FPreview(new TPreviewData(this)),
      FPrint(new TPrintData(this)),
      FProperties(new TPropertiesPanelData(this)),
      FCloud(new TCloudData(this)),
      FMainView(new TMainLayoutData(this))
{
    // The sections were created with this object as parent in the initializer list, so they exist
    // before the reset below walks them.
    ZvRegisterOptionTypes();
    RestoreDefaultOption(opInitialize);
}

// The sections need no delete: QObject destroys its children.
TAppOption::~TAppOption() = default;

void TAppOption::RestoreDefaultOption(TOptions options)
{
    Version = QStringLiteral("1.0");
    // FAssets is not in the list, and its class has no reset of its own. For FProxy and FMainView
    // the call reaches the empty base method, so their values stay in both modes.
    for (TAppBase *section : std::initializer_list<TAppBase *>{FProxy, FUpdate, FMobile, FExport, FProject, FWorker,
                                                               FPreview, FPrint, FProperties, FCloud, FMainView})
        section->RestoreDefaultOption(options);

    IsShowStartupForm = true;
    IsUseSingleLetterShortcut = false;
    IsPromptProjectExceptionSave = true;
    IsPromptShowLinkedSourcePage = true;
    IsPromptUseFormatPainter = true;
    IsCreatePageWithLinkByClone = false;
    IsCreatePageAfterOpenPage = true;
    IsPromptySyncWithOpenProject = true;
    IsPromptSyncWithUpload = true;
    IsPromptSyncWithClose = true;
    IsPromptUpdateMaster = true;
    IsLeftPanelVisible = true;
    LeftPanelExpandWidth = 280;
    IsRightPanelVisible = true;
    RightPanelExpandWidth = 280;
    IsShowDownloadAppForm = true;
    IsShowCloudInfoForm = true;
    InteractionPanelHeight = 180;
    IsInteractionPanelExpanded = true;
    ClipImageBreakMode = 0;
    IsPromptLockPage = true;
    IsPromptUnLockPage = true;
    IsPromptUpdateToTeamFile = true;
    IsPromptUpdateToTeamFileSucceed = true;
    IsPromptTeamProjectCloseSync = true;
    // Remembered state and the advertising flags: opRestoreDefault must not reopen notices that
    // were switched off or forget the last project file.
    if (options == opInitialize) {
        OpenProjectFilename.clear();
        NetworkMode = 0;
        IsShowImportOldFavorites = true;
        IsShowVelmorAD = true;
        IsShowAD = true;
        IsShowHostingAD = true;
        IsShowTeamAD = true;
        IsShowTeam2AD = true;
        CreatePageWithLinkTitle.clear();
        ComponentSkinType = McWireframe;
        ComClassifyOpenedIndex = 0;
        IsUserLibMakeOldLibsCompatible = true;
        UserLibAddComLibGuid.clear();
        UserLibOpenedIndex = 0;
        CropSize = QSize(100, 100);
        PropertyWindowEmbedHeight = 0;
        IsShowTeamADInfo = true;
    }
}

QByteArray TAppOption::ToJson() const
{
    ZvRegisterOptionTypes();
    // A failed serialization becomes an empty array, which SaveToFile treats as failure, so an
    // existing file is not replaced by nothing.
    return TSerializer<TAppOption>::SerializeToStream(*this, SerialFormatJson).value_or(QByteArray());
}

bool TAppOption::SaveToFile(const QString &fileName) const
{
    try {
        const QByteArray bytes = ToJson();
        if (bytes.isEmpty())
            return false;
        ForceFileDirectory(fileName);
        // QSaveFile writes to a temporary file and replaces the target only on commit; the early
        // returns drop the temporary file and leave the old options in place.
        QSaveFile file(fileName);
        // Comparing the count catches a short write, such as on a full disk, as well as the -1 of
        // an error.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return false;
        return CommitSaveFile(file);
    } catch (...) {
        return false;
    }
}

void TAppOption::Save()
{
    // The result is ignored, and the password is written even if the file was not; the two stores
    // can succeed or fail independently.
    SaveToFile(GetOptionFileName());
    try {
        TAppOptionBase::Create<TZvSecretStore>()->WriteSecret(ProxyPasswordSecret, FProxy->ProxyPassword);
    } catch (...) {
    }
}

// ---------------------------------------------------------------------------

std::unique_ptr<TAppOption> LoadAppOptionFile(const QString &fileName, QString *error)
{
    try {
        ZvRegisterOptionTypes();
        QFile file(fileName);
        if (!file.open(QIODevice::ReadOnly)) {
            if (error)
                *error = file.errorString();
            return nullptr;
        }
        // A null result without an exception leaves error unset, so callers must test the pointer
        // and not the message. The proxy password is not filled in here; GetAppOption does that.
        auto option = TSerializer<TAppOption>::DeserializeFromStream(file.readAll(), SerialFormatJson);
        if (option)
            option->ComponentSkinType = McWireframe;
        return option;
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return nullptr;
    }
}

TAppOption *GetAppOption()
{
    auto &instance = AppOptionInstance();
    if (instance)
        return instance.get();
    // Migration comes before the existence check, so that a file it produces is read in this same
    // call.
    if (NeedsOptionMigration())
        MigrateOldOptions();
    const QString fileName = GetOptionFileName();
    if (QFile::exists(fileName)) {
        instance = LoadAppOptionFile(fileName);
        if (!instance) {
            // Keep the unreadable file for inspection; the next save replaces it.
            TAppOptionBase::KeepDamagedCopy(fileName);
        }
    }
    if (!instance)
        instance = std::make_unique<TAppOption>();
    // Runs for loaded and default options alike, since neither has the password yet.
    LoadProxyPassword(instance.get());
    return instance.get();
}

void FreeAppOption()
{
    // Nothing is saved here: unsaved changes are lost, and pointers obtained from GetAppOption,
    // including those to its sections, become invalid.
    AppOptionInstance().reset();
}
