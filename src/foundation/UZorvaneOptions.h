/*
 * Declares the preferences as a tree of QObjects: one root that creates and owns a child object
 * per section. The Q_PROPERTY lists double as the file format, so a property name is a stored key,
 * while code reads and writes most values directly through the public fields. No property
 * announces changes, so an edit reaches the disk only when Save is called on the root. Resets
 * travel down the same tree with a mode that decides whether remembered state is kept, and two
 * free functions manage the one instance the process shares.
 */
#pragma once

#include "UZorvOptionTypes.h"

#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QSize>
#include <QString>

#include <memory>

/**
 * Every persistent user preference, stored as compact JSON in "options2.zvo"
 * in the data folder. Public fields are the stored keys (Q_PROPERTY MEMBER in
 * file order); sections are read-only object properties filled in place.
 *
 * The proxy password is not part of the JSON: it is kept in the secured
 * settings store (see ZvSecretStore.h) so it never lies on disk in the clear.
 */

enum TOptions { opInitialize, opRestoreDefault };

/* Common base that lets TAppOption reset its sections through one pointer type. It derives from
   QObject for the properties that are stored and for parent-child ownership. */
class TAppBase : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    /* Does nothing by default, so a section that does not override it keeps its values in both
       modes. That holds for TProxyData, TAssetsData and TMainLayoutData. */
    virtual void RestoreDefaultOption(TOptions) {}
};

/* The proxy settings have no reset: TAppOption calls RestoreDefaultOption on this section, but the
   empty base method runs and the user's connection data stays. STORED false marks the password as
   not belonging in the file, while the other four properties are stored. */
class TProxyData : public TAppBase
{
    Q_OBJECT
    Q_PROPERTY(TProxyType ProxyType MEMBER ProxyType)
    Q_PROPERTY(int ProxyPort MEMBER ProxyPort)
    Q_PROPERTY(QString ProxyIpAdress MEMBER ProxyIpAdress)
    Q_PROPERTY(QString ProxyUsername MEMBER ProxyUsername)
    Q_PROPERTY(QString ProxyPassword MEMBER ProxyPassword STORED false)
public:
    /* Q_INVOKABLE on the constructor allows creation through Qt's meta-object system, as on the
       other sections. Passing a parent hands over ownership. */
    Q_INVOKABLE explicit TProxyData(QObject *parent = nullptr) : TAppBase(parent) {}
    TProxyType ProxyType = PtNone;
    /* With a MEMBER property the stored key is the property name. Renaming a property means values
       saved under the old key are no longer found. */
    int ProxyPort = 0;
    QString ProxyIpAdress;
    QString ProxyUsername;
    /** Kept in the secured store, never in the options file. */
    QString ProxyPassword;
};

/* Both reset modes return this section to the state of a new object, including what was noted
   about a downloaded version. */
class TUpdateData : public TAppBase
{
    Q_OBJECT
    Q_PROPERTY(bool IsCheckUpdate MEMBER IsCheckUpdate)
    Q_PROPERTY(QString NoneAlertVersion MEMBER NoneAlertVersion)
    Q_PROPERTY(QString MajorAlreadyDownloadVersion MEMBER MajorAlreadyDownloadVersion)
    Q_PROPERTY(QString MajorAlreadyDownloadPath MEMBER MajorAlreadyDownloadPath)
public:
    Q_INVOKABLE explicit TUpdateData(QObject *parent = nullptr) : TAppBase(parent) {}
    void RestoreDefaultOption(TOptions options) override;
    bool IsCheckUpdate = true;
    QString NoneAlertVersion;
    /* Cleared together with MajorAlreadyDownloadPath on a reset, so a version is not left behind
       without its path. */
    QString MajorAlreadyDownloadVersion;
    QString MajorAlreadyDownloadPath;
};

/* Holds nothing that outlives a reset: the preview ID, the block position and the tab index are
   cleared in both modes. */
class TMobileData : public TAppBase
{
    Q_OBJECT
    Q_PROPERTY(QString PreviewID MEMBER PreviewID)
    Q_PROPERTY(QPointF DragBlockPoint MEMBER DragBlockPoint)
    Q_PROPERTY(int ProjectTabIndex MEMBER ProjectTabIndex)
    Q_PROPERTY(bool IsShowPreviewCodeHelp MEMBER IsShowPreviewCodeHelp)
public:
    Q_INVOKABLE explicit TMobileData(QObject *parent = nullptr) : TAppBase(parent) {}
    void RestoreDefaultOption(TOptions options) override;
    QString PreviewID;
    /* A default QPointF is (0, 0), the same point RestoreDefaultOption sets. */
    QPointF DragBlockPoint;
    int ProjectTabIndex = 0;
    bool IsShowPreviewCodeHelp = true;
};

/* Settings of four kinds of export, told apart by the prefixes App, Pic, Html and Tree. Unlike
   TProjectData, this section resets completely even with opRestoreDefault, target folders
   included. Adding a setting takes a property, a field with its initializer and a line in
   RestoreDefaultOption. */
class TExportData : public TAppBase
{
    Q_OBJECT
    Q_PROPERTY(bool IsAppScopeAll MEMBER IsAppScopeAll)
    Q_PROPERTY(bool IsAppScopeSelectedPromptAgain MEMBER IsAppScopeSelectedPromptAgain)
    Q_PROPERTY(bool IsAppAfterOpenFolder MEMBER IsAppAfterOpenFolder)
    Q_PROPERTY(QString AppTargetDir MEMBER AppTargetDir)
    Q_PROPERTY(bool IsAppExportMacApp MEMBER IsAppExportMacApp)
    Q_PROPERTY(bool IsAppExportWinApp MEMBER IsAppExportWinApp)
    Q_PROPERTY(bool IsAppShowControllerPanel MEMBER IsAppShowControllerPanel)
    Q_PROPERTY(QString PicTargetDir MEMBER PicTargetDir)
    Q_PROPERTY(int PicZoomScale MEMBER PicZoomScale)
    Q_PROPERTY(bool IsPicTransparent MEMBER IsPicTransparent)
    Q_PROPERTY(bool IsPicAfterOpenFolder MEMBER IsPicAfterOpenFolder)
    Q_PROPERTY(bool IsPicDisplayEquipment MEMBER IsPicDisplayEquipment)
    Q_PROPERTY(bool IsPicAddPageNumber MEMBER IsPicAddPageNumber)
    Q_PROPERTY(bool IsPicAllProject MEMBER IsPicAllProject)
    Q_PROPERTY(bool IsPicAddBorder MEMBER IsPicAddBorder)
    Q_PROPERTY(bool IsPicIncludeChildPage MEMBER IsPicIncludeChildPage)
    Q_PROPERTY(bool IsPicOverrideSavePicture MEMBER IsPicOverrideSavePicture)
    Q_PROPERTY(bool IsPicEffectiveArea MEMBER IsPicEffectiveArea)
    Q_PROPERTY(int PicMarginLeft MEMBER PicMarginLeft)
    Q_PROPERTY(int PicMarginRight MEMBER PicMarginRight)
    Q_PROPERTY(int PicMarginTop MEMBER PicMarginTop)
    Q_PROPERTY(int PicMarginBottom MEMBER PicMarginBottom)
    Q_PROPERTY(bool IsPicIncludeOutComs MEMBER IsPicIncludeOutComs)
    Q_PROPERTY(bool IsPicIncludeCommentComs MEMBER IsPicIncludeCommentComs)
    Q_PROPERTY(QString PicPictureExtension MEMBER PicPictureExtension)
    Q_PROPERTY(int PicPictureQuality MEMBER PicPictureQuality)
    Q_PROPERTY(bool IsHtmlCompressZip MEMBER IsHtmlCompressZip)
    Q_PROPERTY(quint32 HtmlBackgroundColor MEMBER HtmlBackgroundColor)
    Q_PROPERTY(bool IsHtmlAfterOpenFolder MEMBER IsHtmlAfterOpenFolder)
    Q_PROPERTY(bool IsHtmlShowControllerPanel MEMBER IsHtmlShowControllerPanel)
    Q_PROPERTY(bool IsHtmlShowIOSGuide MEMBER IsHtmlShowIOSGuide)
    Q_PROPERTY(bool IsHtmlShowQRCode MEMBER IsHtmlShowQRCode)
    Q_PROPERTY(QString HtmlTargetDir MEMBER HtmlTargetDir)
    Q_PROPERTY(QString HtmlShellOS MEMBER HtmlShellOS)
    Q_PROPERTY(QString HtmlBrowserIcon MEMBER HtmlBrowserIcon)
    Q_PROPERTY(bool IsHtmlShowInvitationInfo MEMBER IsHtmlShowInvitationInfo)
    Q_PROPERTY(bool IsHtmlScopeAll MEMBER IsHtmlScopeAll)
    Q_PROPERTY(bool IsTreeAfterOpenFolder MEMBER IsTreeAfterOpenFolder)
    Q_PROPERTY(bool IsTreeAfterOpenFile MEMBER IsTreeAfterOpenFile)
    Q_PROPERTY(TProjectTreeScope TreeExportScope MEMBER TreeExportScope)
    Q_PROPERTY(quint32 TreeBackgroundColor MEMBER TreeBackgroundColor)
    Q_PROPERTY(bool IsTreeShowBackgrondColor MEMBER IsTreeShowBackgrondColor)
    Q_PROPERTY(int TreeBackgroundTheme MEMBER TreeBackgroundTheme)
    Q_PROPERTY(bool IsTreeGradient MEMBER IsTreeGradient)
public:
    Q_INVOKABLE explicit TExportData(QObject *parent = nullptr) : TAppBase(parent) {}
    void RestoreDefaultOption(TOptions options) override;
    /* The initializers from here on equal the values in RestoreDefaultOption, so an object that
       was never reset behaves like one that was. */
    bool IsAppScopeAll = true;
    bool IsAppScopeSelectedPromptAgain = true;
    bool IsAppAfterOpenFolder = true;
    /* Empty until a folder has been stored, so code that exports must cope with having no folder
       preset. */
    QString AppTargetDir;
    bool IsAppExportMacApp = true;
    bool IsAppExportWinApp = true;
    bool IsAppShowControllerPanel = true;
    QString PicTargetDir;
    int PicZoomScale = 0;
    bool IsPicTransparent = false;
    bool IsPicAfterOpenFolder = true;
    bool IsPicDisplayEquipment = true;
    bool IsPicAddPageNumber = true;
    bool IsPicAllProject = false;
    bool IsPicAddBorder = false;
    bool IsPicIncludeChildPage = true;
    bool IsPicOverrideSavePicture = true;
    bool IsPicEffectiveArea = true;
    /* A MEMBER property assigns without checking a range, so code using the margins gets whatever
       number was stored. */
    int PicMarginLeft = 0;
    int PicMarginRight = 0;
    int PicMarginTop = 0;
    int PicMarginBottom = 0;
    bool IsPicIncludeOutComs = true;
    bool IsPicIncludeCommentComs = true;
    /* Empty by default, so the code that writes pictures has to choose a format itself when
       nothing was stored. */
    QString PicPictureExtension;
    int PicPictureQuality = 80;
    bool IsHtmlCompressZip = true;
    /* Colors are unsigned because the values do not fit a signed int: 0xFFF0F0F0 is 4293980400,
       above the int maximum of 2147483647. */
    quint32 HtmlBackgroundColor = 0xFFF0F0F0;
    bool IsHtmlAfterOpenFolder = true;
    bool IsHtmlShowControllerPanel = true;
    bool IsHtmlShowIOSGuide = true;
    bool IsHtmlShowQRCode = true;
    QString HtmlTargetDir;
    /* Kept as text, whereas TPreviewData and TWorkerData hold their shell as a TShellOS value; the
       two forms cannot be compared directly. */
    QString HtmlShellOS = QStringLiteral("iPhone");
    QString HtmlBrowserIcon;
    bool IsHtmlShowInvitationInfo = true;
    bool IsHtmlScopeAll = true;
    /* Starts off, unlike the AfterOpenFolder flags of the App, Pic and Html groups; for the tree,
       IsTreeAfterOpenFile is the one that starts on. */
    bool IsTreeAfterOpenFolder = false;
    bool IsTreeAfterOpenFile = true;
    TProjectTreeScope TreeExportScope = esWhole;
    quint32 TreeBackgroundColor = 0xFFFFFFFF;
    bool IsTreeShowBackgrondColor = true;
    int TreeBackgroundTheme = 0;
    bool IsTreeGradient = true;
};

/* Mixes real preferences with remembered state. opRestoreDefault resets the preferences, while the
   last open pages, the last platform, the first-project flag and the four default sizes change
   only on opInitialize. Decide which kind a new field is before adding it to RestoreDefaultOption. */
class TProjectData : public TAppBase
{
    Q_OBJECT
    Q_PROPERTY(bool IsAutoBackup MEMBER IsAutoBackup)
    Q_PROPERTY(int AutoBackupInternal MEMBER AutoBackupInternal)
    Q_PROPERTY(bool IsCleanBackupMoreThanSettingSize MEMBER IsCleanBackupMoreThanSettingSize)
    Q_PROPERTY(int CleanBackupDirSize MEMBER CleanBackupDirSize)
    Q_PROPERTY(int KeptBackupMaxAgeDays MEMBER KeptBackupMaxAgeDays)
    Q_PROPERTY(bool IsValidateAlertDeleteMorePage MEMBER IsValidateAlertDeleteMorePage)
    Q_PROPERTY(QString LastMoveToPageID MEMBER LastMoveToPageID)
    Q_PROPERTY(bool IsFirstCreateProject MEMBER IsFirstCreateProject)
    Q_PROPERTY(bool IsShowPageQuickSearch MEMBER IsShowPageQuickSearch)
    Q_PROPERTY(QList<TProjectLastOpenPageBean> LastOpenPages MEMBER LastOpenPages)
    Q_PROPERTY(bool IsUpgradeMajorVersionDataNotify MEMBER IsUpgradeMajorVersionDataNotify)
    Q_PROPERTY(TZorvPlatform LastChoosedPlatform MEMBER LastChoosedPlatform)
    Q_PROPERTY(QSize MobileDefaultSize MEMBER MobileDefaultSize)
    Q_PROPERTY(QSize PadDefaultSize MEMBER PadDefaultSize)
    Q_PROPERTY(QSize WebDefaultSize MEMBER WebDefaultSize)
    Q_PROPERTY(QSize CustomDefaultSize MEMBER CustomDefaultSize)
public:
    Q_INVOKABLE explicit TProjectData(QObject *parent = nullptr) : TAppBase(parent) {}
    void RestoreDefaultOption(TOptions options) override;
    bool IsAutoBackup = true;
    int AutoBackupInternal = 10;
    bool IsCleanBackupMoreThanSettingSize = true;
    int CleanBackupDirSize = 200;
    /** Days a copy kept because something wrote over a file stays among the backups;
     *  0 keeps it until the user removes it. */
    int KeptBackupMaxAgeDays = 0;
    bool IsValidateAlertDeleteMorePage = true;
    /* Cleared in both modes, unlike the other remembered values of this section. */
    QString LastMoveToPageID;
    /* Only opInitialize sets it back to true, so restoring the defaults does not make an
       experienced user a first-time one again. */
    bool IsFirstCreateProject = true;
    bool IsShowPageQuickSearch = false;
    /* Starts empty and survives opRestoreDefault, so resetting preferences does not lose the pages
       recorded per project. */
    QList<TProjectLastOpenPageBean> LastOpenPages;
    bool IsUpgradeMajorVersionDataNotify = true;
    TZorvPlatform LastChoosedPlatform = MtMobile;
    /* The zeros are written out because a default QSize is (-1, -1), which Qt treats as invalid.
       (0, 0) is valid but empty, so test these sizes with isEmpty and not with isValid. */
    QSize MobileDefaultSize{0, 0};
    QSize PadDefaultSize{0, 0};
    QSize WebDefaultSize{0, 0};
    QSize CustomDefaultSize{0, 0};
};

/* What was last used in the three asset libraries. There is no override of RestoreDefaultOption,
   and TAppOption leaves this section out of its reset, so the names and sort orders persist in
   both modes. */
class TAssetsData : public TAppBase
{
    Q_OBJECT
    Q_PROPERTY(QString LastCustomComLibName MEMBER LastCustomComLibName)
    Q_PROPERTY(TAssetSortType CustomComLibSortType MEMBER CustomComLibSortType)
    Q_PROPERTY(QString LastTemplateLibName MEMBER LastTemplateLibName)
    Q_PROPERTY(TAssetSortType TemplateLibSortType MEMBER TemplateLibSortType)
    Q_PROPERTY(QString LastImageLibName MEMBER LastImageLibName)
    Q_PROPERTY(TAssetSortType ImageLibSortType MEMBER ImageLibSortType)
public:
    Q_INVOKABLE explicit TAssetsData(QObject *parent = nullptr) : TAppBase(parent) {}
    QString LastCustomComLibName;
    /* Each library keeps its own sort order, so changing one does not reorder the other two. */
    TAssetSortType CustomComLibSortType = stSortByName;
    QString LastTemplateLibName;
    TAssetSortType TemplateLibSortType = stSortByName;
    QString LastImageLibName;
    TAssetSortType ImageLibSortType = stSortByName;
};

/* Settings of the page editor. Most are plain public fields; the three keyed maps are private and
   reached through accessors. RestoreDefaultOption leaves the maps alone, so what they have
   collected outlives a reset, and IsShowShellFrame is left out of storage by STORED false. */
class TWorkerData : public TAppBase
{
    Q_OBJECT
    Q_PROPERTY(int ImportImageMethod MEMBER ImportImageMethod)
    Q_PROPERTY(bool IsImportImageComIsOriginSize MEMBER IsImportImageComIsOriginSize)
    Q_PROPERTY(bool IsImportImageComIsCompress MEMBER IsImportImageComIsCompress)
    Q_PROPERTY(TZorvLinkAnimateType LastLinkAnimateType MEMBER LastLinkAnimateType)
    Q_PROPERTY(bool IsDisplayBadLinkFrm MEMBER IsDisplayBadLinkFrm)
    Q_PROPERTY(bool IsDisplayDragLinkGuide MEMBER IsDisplayDragLinkGuide)
    Q_PROPERTY(bool IsSnapAlign MEMBER IsSnapAlign)
    Q_PROPERTY(bool IsSnapToGrid MEMBER IsSnapToGrid)
    Q_PROPERTY(bool IsShowGrid MEMBER IsShowGrid)
    Q_PROPERTY(int GridSize MEMBER GridSize)
    Q_PROPERTY(quint32 GridLineColor MEMBER GridLineColor)
    Q_PROPERTY(quint32 SnapLineColor MEMBER SnapLineColor)
    Q_PROPERTY(bool IsPageWorkShellFrameDefault MEMBER IsPageWorkShellFrameDefault)
    Q_PROPERTY(quint32 PageWorkerShellFrameFillColor MEMBER PageWorkerShellFrameFillColor)
    Q_PROPERTY(quint32 PageWorkerShellFrameStrokeColor MEMBER PageWorkerShellFrameStrokeColor)
    Q_PROPERTY(TShellOS PageworkerShellMode MEMBER PageworkerShellMode)
    Q_PROPERTY(TShellDrawMode PageworkerShellDrawMode MEMBER PageworkerShellDrawMode)
    Q_PROPERTY(quint32 OldPageWorkerBackground MEMBER OldPageWorkerBackground)
    Q_PROPERTY(quint32 GuideLineColor MEMBER GuideLineColor)
    Q_PROPERTY(TZorvRulerMode RulerMode MEMBER RulerMode)
    Q_PROPERTY(bool IsShowRuler MEMBER IsShowRuler)
    Q_PROPERTY(bool IsShowGuideLines MEMBER IsShowGuideLines)
    Q_PROPERTY(bool IsLastShowGuideLines MEMBER IsLastShowGuideLines)
    Q_PROPERTY(TFreezeState GroupFreezeBgTransparency MEMBER GroupFreezeBgTransparency)
    Q_PROPERTY(bool IsPasteComAtSamePlace MEMBER IsPasteComAtSamePlace)
    Q_PROPERTY(bool IsSelectComIntersect MEMBER IsSelectComIntersect)
    Q_PROPERTY(bool IsPromptTransToPopupPanel MEMBER IsPromptTransToPopupPanel)
    Q_PROPERTY(bool IsShowComLinkFlag MEMBER IsShowComLinkFlag)
    Q_PROPERTY(bool IsShowComInteractiveTargetFlag MEMBER IsShowComInteractiveTargetFlag)
    Q_PROPERTY(bool IsProportionLocked MEMBER IsProportionLocked)
    Q_PROPERTY(TMultiComAdjustBoundMode MultiComAdjustBoundMode MEMBER MultiComAdjustBoundMode)
    Q_PROPERTY(bool IsShowShellFrame MEMBER IsShowShellFrame STORED false)
    Q_PROPERTY(TMapEntity InteractiveEventType MEMBER FInteractiveEventType)
    Q_PROPERTY(TMapEntity InteractiveCmdName MEMBER FInteractiveCmdName)
    Q_PROPERTY(TMapBoolean PropPanelCategoryExpandState MEMBER FPropPanelCategoryExpandState)
public:
    Q_INVOKABLE explicit TWorkerData(QObject *parent = nullptr) : TAppBase(parent) {}
    void RestoreDefaultOption(TOptions options) override;
    int ImportImageMethod = 0;
    bool IsImportImageComIsOriginSize = true;
    bool IsImportImageComIsCompress = false;
    /* The last animation chosen is remembered state and returns to AmNone only on opInitialize. */
    TZorvLinkAnimateType LastLinkAnimateType = AmNone;
    bool IsDisplayBadLinkFrm = true;
    bool IsDisplayDragLinkGuide = true;
    bool IsSnapAlign = true;
    bool IsSnapToGrid = false;
    bool IsShowGrid = false;
    int GridSize = 10;
    /* Grid, snap and guide lines start with the same color but are three separate settings;
       changing one default does not move the others. */
    quint32 GridLineColor = 0xFF41C7D6;
    quint32 SnapLineColor = 0xFF41C7D6;
    bool IsPageWorkShellFrameDefault = true;
    quint32 PageWorkerShellFrameFillColor = 0xFF666666;
    quint32 PageWorkerShellFrameStrokeColor = 0xFF707070;
    TShellOS PageworkerShellMode = SoIOS;
    /* Separate from PreviewShellDrawMode in TPreviewData, which starts with the same value; the
       editor and the preview can differ. */
    TShellDrawMode PageworkerShellDrawMode = SmNormal;
    quint32 OldPageWorkerBackground = 0xFFFAFAFA;
    quint32 GuideLineColor = 0xFF41C7D6;
    TZorvRulerMode RulerMode = rmPixel;
    bool IsShowRuler = false;
    bool IsShowGuideLines = false;
    /* Reset to false together with IsShowGuideLines, so no older state is left behind. */
    bool IsLastShowGuideLines = false;
    TFreezeState GroupFreezeBgTransparency = FsLightVisible;
    bool IsPasteComAtSamePlace = false;
    bool IsSelectComIntersect = false;
    bool IsPromptTransToPopupPanel = true;
    bool IsShowComLinkFlag = true;
    bool IsShowComInteractiveTargetFlag = true;
    bool IsProportionLocked = false;
    TMultiComAdjustBoundMode MultiComAdjustBoundMode = csmPerCom;
    /** Not stored. */
    bool IsShowShellFrame = true;

    /* Returns a reference so that callers can Push into the map in place. The stored property
       reads the same member, so such a change is part of the next save. */
    TMapEntity &InteractiveEventType() { return FInteractiveEventType; }
    TMapEntity &InteractiveCmdName() { return FInteractiveCmdName; }
    /* An unlisted category reads as true. Pushing the map's default value removes the entry, so
       the list may be shorter than the number of categories ever set. */
    TMapBoolean &PropPanelCategoryExpandState() { return FPropPanelCategoryExpandState; }

private:
    /* The F prefix leaves the plain name free for the accessor; the stored key is the property
       name InteractiveEventType, without the prefix. */
    TMapEntity FInteractiveEventType;
    TMapEntity FInteractiveCmdName;
    TMapBoolean FPropPanelCategoryExpandState;
};

/* Display settings of the preview. opRestoreDefault resets everything here except the position of
   the quick toolbar. */
class TPreviewData : public TAppBase
{
    Q_OBJECT
    Q_PROPERTY(bool IsPreviewDisplayLinkArea MEMBER IsPreviewDisplayLinkArea)
    Q_PROPERTY(bool IsPreviewLinkAreaWhenHover MEMBER IsPreviewLinkAreaWhenHover)
    Q_PROPERTY(bool IsPreviewDisplayCommentComs MEMBER IsPreviewDisplayCommentComs)
    Q_PROPERTY(bool IsPreviewDisplayRemark MEMBER IsPreviewDisplayRemark)
    Q_PROPERTY(bool IsPreviewDisplayPageRemark MEMBER IsPreviewDisplayPageRemark)
    Q_PROPERTY(bool IsPreviewSwitchPanel MEMBER IsPreviewSwitchPanel)
    Q_PROPERTY(TPreviewZoomMode PreviewZoomMode MEMBER PreviewZoomMode)
    Q_PROPERTY(TShellOS PreviewShellOS MEMBER PreviewShellOS)
    Q_PROPERTY(TShellDrawMode PreviewShellDrawMode MEMBER PreviewShellDrawMode)
    Q_PROPERTY(quint32 PreviewBackgroundColor MEMBER PreviewBackgroundColor)
    Q_PROPERTY(float PreviewScale MEMBER PreviewScale)
    Q_PROPERTY(QPoint ControllerQuickToolBarPos MEMBER ControllerQuickToolBarPos)
    Q_PROPERTY(bool IsControllerQuickToolbarExpanded MEMBER IsControllerQuickToolbarExpanded)
    Q_PROPERTY(bool IsShowControllerQuickToolbar MEMBER IsShowControllerQuickToolbar)
    Q_PROPERTY(bool IsShowControllerPanel MEMBER IsShowControllerPanel)
    Q_PROPERTY(bool IsHintLinksWhenClick MEMBER IsHintLinksWhenClick)
    Q_PROPERTY(bool IsScrollComments MEMBER IsScrollComments)
public:
    Q_INVOKABLE explicit TPreviewData(QObject *parent = nullptr) : TAppBase(parent) {}
    void RestoreDefaultOption(TOptions options) override;
    bool IsPreviewDisplayLinkArea = false;
    bool IsPreviewLinkAreaWhenHover = false;
    bool IsPreviewDisplayCommentComs = true;
    bool IsPreviewDisplayRemark = true;
    bool IsPreviewDisplayPageRemark = false;
    bool IsPreviewSwitchPanel = false;
    TPreviewZoomMode PreviewZoomMode = PzNoScale;
    TShellOS PreviewShellOS = SoIOS;
    TShellDrawMode PreviewShellDrawMode = SmNormal;
    quint32 PreviewBackgroundColor = 0xFFC4C4C4;
    float PreviewScale = 1.0f;
    /* Kept by opRestoreDefault; only opInitialize moves the toolbar back to (0, 0). */
    QPoint ControllerQuickToolBarPos{0, 0};
    bool IsControllerQuickToolbarExpanded = true;
    bool IsShowControllerQuickToolbar = true;
    bool IsShowControllerPanel = true;
    bool IsHintLinksWhenClick = true;
    bool IsScrollComments = true;
};

/* Print settings, all reset in both modes. */
class TPrintData : public TAppBase
{
    Q_OBJECT
    Q_PROPERTY(int ZoomScale MEMBER ZoomScale)
    Q_PROPERTY(bool IsCenterLocation MEMBER IsCenterLocation)
    Q_PROPERTY(int ImgScale MEMBER ImgScale)
    Q_PROPERTY(float MarginLeft MEMBER MarginLeft)
    Q_PROPERTY(float MarginTop MEMBER MarginTop)
    Q_PROPERTY(float MarginRight MEMBER MarginRight)
    Q_PROPERTY(float MarginBottom MEMBER MarginBottom)
    Q_PROPERTY(int Copies MEMBER Copies)
public:
    Q_INVOKABLE explicit TPrintData(QObject *parent = nullptr) : TAppBase(parent) {}
    void RestoreDefaultOption(TOptions options) override;
    int ZoomScale = 100;
    bool IsCenterLocation = true;
    int ImgScale = 2;
    /* The margins are floats, so fractions such as 0.5 can be stored; the picture margins of
       TExportData are whole numbers. */
    float MarginLeft = 1;
    float MarginTop = 1;
    float MarginRight = 1;
    float MarginBottom = 1;
    int Copies = 1;
};

/* Three flags with no remembered state among them, so both modes bring back the link panel open
   and the interactive panel closed. */
class TPropertiesPanelData : public TAppBase
{
    Q_OBJECT
    Q_PROPERTY(bool IsExpandLinkPanel MEMBER IsExpandLinkPanel)
    Q_PROPERTY(bool IsExpandInteractivePanel MEMBER IsExpandInteractivePanel)
    Q_PROPERTY(bool IsShowComProperties MEMBER IsShowComProperties)
public:
    Q_INVOKABLE explicit TPropertiesPanelData(QObject *parent = nullptr) : TAppBase(parent) {}
    void RestoreDefaultOption(TOptions options) override;
    bool IsExpandLinkPanel = true;
    bool IsExpandInteractivePanel = false;
    bool IsShowComProperties = true;
};

/* Notices the user has dismissed. The fields are private, and the property names, which are the
   stored keys, drop the F prefix. NoShowUpgradePolicy outlasts opRestoreDefault, while the
   dismissed project tips and ShowContributorsTips go back to their defaults. */
class TCloudData : public TAppBase
{
    Q_OBJECT
    Q_PROPERTY(TMapEntity NoShowTips MEMBER FNoShowTips)
    Q_PROPERTY(bool NoShowUpgradePolicy MEMBER FNoShowUpgradePolicy)
    Q_PROPERTY(bool ShowContributorsTips MEMBER FShowContributorsTips)
public:
    Q_INVOKABLE explicit TCloudData(QObject *parent = nullptr) : TAppBase(parent) {}
    void RestoreDefaultOption(TOptions options) override;

    /* Gives direct access to the map. An entry added here must have a non-empty value, because
       GetIsShow takes an empty one as not remembered. */
    TMapEntity &NoShowTips() { return FNoShowTips; }
    bool NoShowUpgradePolicy() const { return FNoShowUpgradePolicy; }
    /* Changes memory only, like the other setters and fields; the caller has to save the options
       for the choice to last. */
    void SetNoShowUpgradePolicy(bool value) { FNoShowUpgradePolicy = value; }
    bool ShowContributorsTips() const { return FShowContributorsTips; }
    void SetShowContributorsTips(bool value) { FShowContributorsTips = value; }

    /** True while the project-name conflict notice may be shown for the project. */
    bool GetIsShow(const QString &projectID) const;
    /** Remembers the project; the flag is not used. */
    void SetIsShow(const QString &projectID, bool flag);

private:
    /* Used as a set: SetIsShow stores the project ID as both key and value, so pushing the same
       project twice keeps one entry. */
    TMapEntity FNoShowTips;
    bool FNoShowUpgradePolicy = false;
    bool FShowContributorsTips = true;
};

/* Sizes and expand states of the main window. TAppOption includes it in a reset, but without an
   override the call does nothing, so the user's layout stays in both modes. */
class TMainLayoutData : public TAppBase
{
    Q_OBJECT
    Q_PROPERTY(int ProjectSpliterPosition MEMBER ProjectSpliterPosition)
    Q_PROPERTY(TLibsExpandState LibsPanelExpandState MEMBER LibsPanelExpandState)
    Q_PROPERTY(float OutlinePanelHeightRadio MEMBER OutlinePanelHeightRadio)
    Q_PROPERTY(TLibsExpandState OutlinePanelExpandState MEMBER OutlinePanelExpandState)
    Q_PROPERTY(bool OutlinePanelUseDefaultHeight MEMBER OutlinePanelUseDefaultHeight)
public:
    Q_INVOKABLE explicit TMainLayoutData(QObject *parent = nullptr) : TAppBase(parent) {}
    int ProjectSpliterPosition = 500;
    TLibsExpandState LibsPanelExpandState = esNormal;
    float OutlinePanelHeightRadio = 0.3f;
    TLibsExpandState OutlinePanelExpandState = esNormal;
    bool OutlinePanelUseDefaultHeight = true;
};

/* Root of the option tree. Its own values come first in the property list, then the sections. The
   section properties have only a READ, so the pointers cannot be replaced through them and loading
   has to fill the objects the constructor made. */
class TAppOption : public TAppBase
{
    Q_OBJECT
    Q_CLASSINFO("hkRoot", "TAppOption")
    Q_PROPERTY(QString Version MEMBER Version)
    Q_PROPERTY(QString OpenProjectFilename MEMBER OpenProjectFilename)
    Q_PROPERTY(bool IsShowStartupForm MEMBER IsShowStartupForm)
    Q_PROPERTY(int NetworkMode MEMBER NetworkMode)
    Q_PROPERTY(bool IsShowImportOldFavorites MEMBER IsShowImportOldFavorites)
    Q_PROPERTY(bool IsUseSingleLetterShortcut MEMBER IsUseSingleLetterShortcut)
    Q_PROPERTY(bool IsShowVelmorAD MEMBER IsShowVelmorAD)
    Q_PROPERTY(bool IsShowAD MEMBER IsShowAD)
    Q_PROPERTY(bool IsShowHostingAD MEMBER IsShowHostingAD)
    Q_PROPERTY(bool IsShowTeamAD MEMBER IsShowTeamAD)
    Q_PROPERTY(bool IsShowTeam2AD MEMBER IsShowTeam2AD)
    Q_PROPERTY(bool IsPromptProjectExceptionSave MEMBER IsPromptProjectExceptionSave)
    Q_PROPERTY(bool IsPromptShowLinkedSourcePage MEMBER IsPromptShowLinkedSourcePage)
    Q_PROPERTY(bool IsPromptUseFormatPainter MEMBER IsPromptUseFormatPainter)
    Q_PROPERTY(bool IsCreatePageWithLinkByClone MEMBER IsCreatePageWithLinkByClone)
    Q_PROPERTY(QString CreatePageWithLinkTitle MEMBER CreatePageWithLinkTitle)
    Q_PROPERTY(bool IsCreatePageAfterOpenPage MEMBER IsCreatePageAfterOpenPage)
    Q_PROPERTY(TZorvComponentSkinType ComponentSkinType MEMBER ComponentSkinType)
    Q_PROPERTY(int ComClassifyOpenedIndex MEMBER ComClassifyOpenedIndex)
    Q_PROPERTY(bool IsUserLibMakeOldLibsCompatible MEMBER IsUserLibMakeOldLibsCompatible)
    Q_PROPERTY(QString UserLibAddComLibGuid MEMBER UserLibAddComLibGuid)
    Q_PROPERTY(int UserLibOpenedIndex MEMBER UserLibOpenedIndex)
    Q_PROPERTY(QSize CropSize MEMBER CropSize)
    Q_PROPERTY(bool IsPromptySyncWithOpenProject MEMBER IsPromptySyncWithOpenProject)
    Q_PROPERTY(bool IsPromptSyncWithUpload MEMBER IsPromptSyncWithUpload)
    Q_PROPERTY(bool IsPromptSyncWithClose MEMBER IsPromptSyncWithClose)
    Q_PROPERTY(bool IsPromptUpdateMaster MEMBER IsPromptUpdateMaster)
    Q_PROPERTY(bool IsLeftPanelVisible MEMBER IsLeftPanelVisible)
    Q_PROPERTY(int LeftPanelExpandWidth MEMBER LeftPanelExpandWidth)
    Q_PROPERTY(bool IsRightPanelVisible MEMBER IsRightPanelVisible)
    Q_PROPERTY(int RightPanelExpandWidth MEMBER RightPanelExpandWidth)
    Q_PROPERTY(int PropertyWindowEmbedHeight MEMBER PropertyWindowEmbedHeight)
    Q_PROPERTY(bool IsShowDownloadAppForm MEMBER IsShowDownloadAppForm)
    Q_PROPERTY(bool IsShowCloudInfoForm MEMBER IsShowCloudInfoForm)
    Q_PROPERTY(int InteractionPanelHeight MEMBER InteractionPanelHeight)
    Q_PROPERTY(bool IsInteractionPanelExpanded MEMBER IsInteractionPanelExpanded)
    Q_PROPERTY(int ClipImageBreakMode MEMBER ClipImageBreakMode)
    Q_PROPERTY(bool IsPromptLockPage MEMBER IsPromptLockPage)
    Q_PROPERTY(bool IsPromptUnLockPage MEMBER IsPromptUnLockPage)
    Q_PROPERTY(bool IsPromptUpdateToTeamFile MEMBER IsPromptUpdateToTeamFile)
    Q_PROPERTY(bool IsPromptUpdateToTeamFileSucceed MEMBER IsPromptUpdateToTeamFileSucceed)
    Q_PROPERTY(bool IsPromptTeamProjectCloseSync MEMBER IsPromptTeamProjectCloseSync)
    Q_PROPERTY(bool IsShowTeamADInfo MEMBER IsShowTeamADInfo)
    Q_PROPERTY(TProxyData *proxy READ Proxy)
    Q_PROPERTY(TUpdateData *update READ Update)
    Q_PROPERTY(TMobileData *mobile READ Mobile)
    Q_PROPERTY(TExportData *export READ ExportData)
    Q_PROPERTY(TProjectData *project READ Project)
    Q_PROPERTY(TAssetsData *assets READ Assets)
    Q_PROPERTY(TWorkerData *worker READ Worker)
    Q_PROPERTY(TPreviewData *preview READ Preview)
    Q_PROPERTY(TPrintData *print READ Print)
    Q_PROPERTY(TPropertiesPanelData *propertyPanel READ Properties)
    Q_PROPERTY(TCloudData *cloud READ Cloud)
    Q_PROPERTY(TMainLayoutData *main READ MainView)
public:
    /* Creates the sections as children and then applies opInitialize, so a new object is complete
       before a file is read into it. */
    Q_INVOKABLE explicit TAppOption(QObject *parent = nullptr);
    ~TAppOption() override;

    /* Passes the mode on to the sections and then resets its own fields. opInitialize does
       everything opRestoreDefault does and adds the remembered state. */
    void RestoreDefaultOption(TOptions options) override;

    /** Writes "options2.zvo" (and the proxy password to the secured store);
     *  errors are swallowed and leave the previous file. */
    void Save();
    /** The same into a given file; false when nothing was written. */
    bool SaveToFile(const QString &fileName) const;
    /** The exact bytes Save writes. */
    QByteArray ToJson() const;

    /* The section getters return pointers that are set once in the constructor and live as long as
       this object; callers must not delete them. The methods are const but the sections stay
       editable, even through a const TAppOption. */
    TProxyData *Proxy() const { return FProxy; }
    TUpdateData *Update() const { return FUpdate; }
    TMobileData *Mobile() const { return FMobile; }
    /* The stored key is "export", while the getter has the longer name. */
    TExportData *ExportData() const { return FExport; }
    TProjectData *Project() const { return FProject; }
    TAssetsData *Assets() const { return FAssets; }
    TWorkerData *Worker() const { return FWorker; }
    TPreviewData *Preview() const { return FPreview; }
    TPrintData *Print() const { return FPrint; }
    /* Stored under "propertyPanel", so the key does not follow the getter name. */
    TPropertiesPanelData *Properties() const { return FProperties; }
    TCloudData *Cloud() const { return FCloud; }
    /* Stored under "main". Renaming a getter is harmless as long as the property keeps its name,
       because files depend on the latter. */
    TMainLayoutData *MainView() const { return FMainView; }

    /* Has no initializer; the constructor sets it to "1.0" through RestoreDefaultOption. */
    QString Version;
    /* Cleared only by opInitialize, so restoring the defaults keeps the reference to the last
       project. */
    QString OpenProjectFilename;
    bool IsShowStartupForm = true;
    int NetworkMode = 0;
    bool IsShowImportOldFavorites = true;
    bool IsUseSingleLetterShortcut = false;
    bool IsShowVelmorAD = true;
    /* This and the other advertising flags stay as the user left them on opRestoreDefault; only
       opInitialize turns them on again. */
    bool IsShowAD = true;
    bool IsShowHostingAD = true;
    bool IsShowTeamAD = true;
    bool IsShowTeam2AD = true;
    /* The IsPrompt flags are set back to true in both modes, so restoring the defaults brings back
       questions the user had silenced. */
    bool IsPromptProjectExceptionSave = true;
    bool IsPromptShowLinkedSourcePage = true;
    bool IsPromptUseFormatPainter = true;
    bool IsCreatePageWithLinkByClone = false;
    QString CreatePageWithLinkTitle;
    bool IsCreatePageAfterOpenPage = true;
    /* LoadAppOptionFile overwrites whatever was stored with McWireframe, so another value lasts
       only until the options are next read from the file. */
    TZorvComponentSkinType ComponentSkinType = McWireframe;
    /* An index remembered between sessions and kept by opRestoreDefault. The number of groups may
       have changed since it was stored, so check it against the list before use. */
    int ComClassifyOpenedIndex = 0;
    bool IsUserLibMakeOldLibsCompatible = true;
    QString UserLibAddComLibGuid;
    int UserLibOpenedIndex = 0;
    /* Starts at 100 by 100, since a default QSize would be invalid. The last size used survives
       opRestoreDefault. */
    QSize CropSize{100, 100};
    bool IsPromptySyncWithOpenProject = true;
    bool IsPromptSyncWithUpload = true;
    bool IsPromptSyncWithClose = true;
    bool IsPromptUpdateMaster = true;
    /* Visibility and width of both side panels are reset together in either mode: a hidden left
       panel that was 400 wide comes back visible at 280. */
    bool IsLeftPanelVisible = true;
    int LeftPanelExpandWidth = 280;
    bool IsRightPanelVisible = true;
    int RightPanelExpandWidth = 280;
    /* Goes back to 0 only on opInitialize, whereas InteractionPanelHeight returns to 180 in both
       modes. */
    int PropertyWindowEmbedHeight = 0;
    bool IsShowDownloadAppForm = true;
    bool IsShowCloudInfoForm = true;
    int InteractionPanelHeight = 180;
    bool IsInteractionPanelExpanded = true;
    int ClipImageBreakMode = 0;
    bool IsPromptLockPage = true;
    bool IsPromptUnLockPage = true;
    bool IsPromptUpdateToTeamFile = true;
    bool IsPromptUpdateToTeamFileSucceed = true;
    bool IsPromptTeamProjectCloseSync = true;
    /* Belongs with the advertising flags and not with the prompts above it: opRestoreDefault
       leaves it unchanged. */
    bool IsShowTeamADInfo = true;

private:
    /* Plain pointers, because QObject ownership frees the sections; a smart pointer here would add
       a second owner. The constructor initializes them in this declaration order. A new section
       needs a member here, a getter, a property and, if it overrides RestoreDefaultOption, a place
       in the reset list. */
    TProxyData *FProxy;
    TUpdateData *FUpdate;
    TMobileData *FMobile;
    TExportData *FExport;
    TProjectData *FProject;
    TAssetsData *FAssets;
    TWorkerData *FWorker;
    TPreviewData *FPreview;
    TPrintData *FPrint;
    TPropertiesPanelData *FProperties;
    TCloudData *FCloud;
    TMainLayoutData *FMainView;
};

/**
 * The application options of this process, made on first use: the old
 * "options.zvo" is converted when needed, then "options2.zvo" is read; a
 * missing or damaged file gives all defaults (a damaged one is first copied
 * to "options2.zvo.bad" so it can be inspected). Main thread only.
 */
TAppOption *GetAppOption();
/** Frees the options; the next GetAppOption reads the file again. The main
 *  window calls it when it is destroyed, tests between cases. */
void FreeAppOption();

/** Reads an options file; nullptr when it is missing or cannot be read.
 *  ComponentSkinType is forced to McWireframe as after every load. */
std::unique_ptr<TAppOption> LoadAppOptionFile(const QString &fileName, QString *error = nullptr);
