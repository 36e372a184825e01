#pragma once

#include "UZorvComInterface.h"
#include "UZorvGroupExts.h"
#include "UZorvPartCaption.h"
#include "UZorvPopupLogic.h"

#include <document/UZorvCompositeComBase.h>

#include <QVariant>
#include <platform/ZvInput.h>

#include <memory>

/**
 * Base of the popup containers: a "background" backdrop child that covers
 * the page and a "content" child. On the canvas the 46 x 46 placeholder; in
 * preview show/hide requests build the show/hide script (UZorvPopupLogic.h)
 * and opening places the content by its policy.
 */
class TZorvPopupPanelBase : public TZorvInvisualInteractiveCom, public ICompositeCom, public IComponentDelayReleaseNotify
{
    Q_OBJECT
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(UZorvInteractiveTypes::TPopupPanelAniType AniType READ AniType WRITE SetAniType)
    Q_PROPERTY(bool IsBackgroundFade READ IsBackgroundFade WRITE SetIsBackgroundFade)
    Q_PROPERTY(bool IsShowBackground READ IsShowBackground WRITE SetIsShowBackground)
    Q_PROPERTY(TRange *DelayBeforePopup READ DelayBeforePopup WRITE SetDelayBeforePopup)
    Q_PROPERTY(ZvTypes::TPopupPanelCloseByClickMode CloseByClickMode READ CloseByClickMode WRITE SetCloseByClickMode)
    Q_PROPERTY(ZvTypes::TPopupPanelPositionPolicy PositionPolicy READ PositionPolicy WRITE SetPositionPolicy)
    Q_PROPERTY(TRange *PositionMargin READ PositionMargin WRITE SetPositionMargin)
    Q_PROPERTY(ZvTypes::TPopupPositoinScreenMode PositionScreenMode READ PositionScreenMode WRITE SetPositionScreenMode)
    Q_PROPERTY(ZvTypes::TPopupPositoinComMode PositionComMode READ PositionComMode WRITE SetPositionComMode)
public:
    TZorvPopupPanelBase(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                        TZorvComContext AContext = {});

    TZorvComponent *Background() const { return FBackground; }
    TZorvComponent *Content() const { return FContent; }
    bool HasPopupParts() const { return FBackground && FContent; }

    void SetColor(quint32 AValue) override;
    TPopupPanelAniType AniType() const { return FAniType; }
    void SetAniType(TPopupPanelAniType AValue) { FAniType = AValue; }
    TPopupPanelAniType_Mobile AniType_Mobile() const { return FAniType_Mobile; }
    void SetAniType_Mobile(TPopupPanelAniType_Mobile AValue) { FAniType_Mobile = AValue; }
    bool IsBackgroundFade() const { return FIsBackgroundFade; }
    void SetIsBackgroundFade(bool AValue) { FIsBackgroundFade = AValue; }
    bool IsShowBackground() const { return FIsShowBackground; }
    void SetIsShowBackground(bool AValue);
    TRange *DelayBeforePopup() const { return FDelayBeforePopup.Object(); }
    void SetDelayBeforePopup(TRange *ARange);
    TRange *AniDuration() const { return FAniDuration.Object(); }
    void SetAniDuration(TRange *ARange);
    TPopupPanelCloseByClickMode CloseByClickMode() const { return FCloseByClickMode; }
    void SetCloseByClickMode(TPopupPanelCloseByClickMode AValue) { FCloseByClickMode = AValue; }
    TPopupPanelPositionPolicy PositionPolicy() const { return FPositionPolicy; }
    /** ppScreenFix is refused on a blank project (a warning every other refusal). */
    void SetPositionPolicy(TPopupPanelPositionPolicy AValue);
    TRange *PositionMargin() const { return FPositionMargin.Object(); }
    void SetPositionMargin(TRange *ARange);
    TPopupPositoinScreenMode PositionScreenMode() const { return FPositionScreenMode; }
    void SetPositionScreenMode(TPopupPositoinScreenMode AValue) { FPositionScreenMode = AValue; }
    TPopupPositoinComMode PositionComMode() const { return FPositionComMode; }
    void SetPositionComMode(TPopupPositoinComMode AValue) { FPositionComMode = AValue; }

    /** A show, hide or toggle request: rebuilds the show/hide script. */
    void SetCurrentCmdParamValue(const QVariant &AValue);
    QVariant CurrentCmdParamValue() const { return FCurrentCmdnParamValue; }
    bool IsPopupShowing() const { return FToggle.IsPopupShowing(); }
    /** The script the last request built (backdrop first). */
    const QList<TPopupScriptCommand> &Script() const { return FScript; }
    /** Where the content goes when the popup opens in preview. */
    QPointF CalcPopupPosition();

    void Open() override;
    void Close() override;

    // --- preview (UZorvPopupPanelPreview.cpp) ----------------------------------
    ~TZorvPopupPanelBase() override;
    /** A "Popup State Change" or "Hover" request: the request's script, then its
     *  run from entry 0 ("atFire"), ASource being where the request came from. */
    void RequestVisibility(TCommandVisibility AValue, TZorvComponent *ASource);
    /** Puts the script's commands into entry 0 under "atFire" (backdrop, then content). */
    void ApplyScriptToEntry();
    /** The form's mouse-down while showing (form coordinates): a click may
     *  follow a link in the popup or close it, by its close-by-click mode. */
    void HandleHookMouseDown(TMouseButton AButton, TShiftState AShift, float X, float Y);
    /** Closes through the script: a hide request run from entry 0. */
    void CloseByClick();
    bool IsClickHooked() const { return FIsClickHooked; }
    /** The one command a popup offers as a target: "Popup State Change" (the hover panel: "Hover"). */
    virtual QString RequestCommandName() const { return QStringLiteral("Popup State Change"); }
    void InitInteractiveCmdsSupported() override;
    void DoSetIsPreview(bool AValue) override;
    void doBeforeInteractionStart() override;
    void doAfterInteractionFinish(bool IsByTerminate) override;
    void doAfterNewComCreated() override;
    void doCreateNewComChildren() override;
    /** The page is left: the content floating in its root goes with the popup, hidden. */
    void DoComponentRemovedUINotification() override;
    virtual TZorvComponent *CreateContent() = 0;
    virtual void AdjustScriptInput(TPopupScriptInput &) {}

    void PropertyToXML(pugi::xml_node ComNode) override;
    void XMLToProperty(pugi::xml_node ANode) override;

    // ICompositeCom: a popup container is never turned into a popup or a master.
    bool IsChildrenEditable() const override { return false; }
    bool CanConvertToPopupPanel() const override { return false; }
    bool CanConvertToMaster() const override { return false; }

protected:
    void UpdateInspectorPropsEnabled() override;
    QSizeF RootSize();
    /** A popup read without its backdrop or content (older pages) gets them made. */
    void MakeMissingParts();
    /** The content of a popup read from an older page that holds its one component (of one of
     *  these kinds) in the popup itself: made round that component, where the page places it,
     *  which it keeps (with its ID) under the alias; nil when the popup holds none. */
    TZorvComponent *WrapReadComponent(const QStringList &AKinds, const QString &AAlias);
    /** The content made round what an older page holds, for the kinds that hold one component. */
    virtual TZorvComponent *ContentFromReadPage() { return nullptr; }
    /** The part of the page the view shows, in the page root's coordinates; empty without a view. */
    QRectF VisibleRootRect();

    TZorvComponent *FBackground = nullptr;
    TZorvComponent *FContent = nullptr;
    QVariant FCurrentCmdnParamValue;
    TPopupToggleState FToggle;
    QList<TPopupScriptCommand> FScript;
    TAniInterpolationType FAniInterpolationType = aiNone;
    TPopupPanelAniType_Mobile FAniType_Mobile = aniFade;
    TPopupPanelAniType FAniType = dnNone;
    bool FIsBackgroundFade = false;
    bool FIsShowBackground = false;
    float FOldBackgroundAlpha = 112;
    TPopupPanelCloseByClickMode FCloseByClickMode = cmClickOutSizeArea;
    QString FCloseByKeyModes = QStringLiteral("[kmEsc,kmEnter]");
    TRangeField FDelayBeforePopup{0, 0, 1000000, 100};
    TRangeField FAniDuration{200, 0, 1000000, 100};
    TRangeField FPositionMargin{0, 0, 10000, 1};
    QPointF FOldContentPosition;
    bool FContentPosChanged = false;
    TPopupPanelPositionPolicy FPositionPolicy = ppFree;
    TPopupPositoinScreenMode FPositionScreenMode = psCenter;
    TPopupPositoinComMode FPositionComMode = pcBottom;
    int FPopupTipsCount = 0;
    QRectF FContentOldRect;
    bool FIsClickHooked = false;
    void HookClicks();
    void UnHookClicks();
};

/** "PopupPanelContent": the content group of the popup kinds, with its editing hints on the canvas. */
class TZorvPopupPanelContent : public TZorvCanEmptyGroup
{
    Q_OBJECT
public:
    TZorvPopupPanelContent(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                           const QString &AComTypeID, TZorvComContext AContext = {});
    void DrawContent(QPainter *APainter) override;
    /** What the empty content shows on the canvas: nothing, the drop hint while
     *  edited, or the double-click hint inside a dashed outline. */
    enum THint { HintNone, HintDropHere, HintDoubleClick };
    THint Hint() const;
    QString HintText() const;
    QString GetDisplayName() override;
    void XMLToProperty(pugi::xml_node ANode) override;
    void PropertyToXML(pugi::xml_node ComNode) override;

private:
    TPartCaption FStoredCaption;
};

/** "PopupPanel": free content centred on the page. */
class TZorvPopupPanel : public TZorvPopupPanelBase
{
    Q_OBJECT
    Q_PROPERTY(UZorvInteractiveTypes::TPopupPanelAniType_Mobile AniType_Mobile READ AniType_Mobile WRITE SetAniType_Mobile)
    Q_PROPERTY(TRange *AniDuration READ AniDuration WRITE SetAniDuration)
public:
    using TZorvPopupPanelBase::TZorvPopupPanelBase;
    TZorvComponent *CreateContent() override;
};

/** "HoverPanel": like the popup panel, driven by the "Hover" command. */
class TZorvHoverPanel : public TZorvPopupPanel
{
    Q_OBJECT
public:
    using TZorvPopupPanel::TZorvPopupPanel;
    QString RequestCommandName() const override { return QStringLiteral("Hover"); }
    /** The catalogue offers no hover panel (a button's hover makes it), so its title is its own. */
    QString GetDisplayName() override;
    /** Only the mouse hovering its source drives it, and only where there is a mouse. */
    void FillEventsAllowedAsTarget(QList<TEventReco> &AList) override;
};

/** "AlertWindow": content holding one "Alert", 2/3 of the page wide, with a fading backdrop. */
class TZorvAlertWindow : public TZorvPopupPanelBase
{
    Q_OBJECT
    Q_PROPERTY(UZorvInteractiveTypes::TPopupPanelAniType_Mobile AniType_Mobile READ AniType_Mobile WRITE SetAniType_Mobile)
public:
    TZorvAlertWindow(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                     TZorvComContext AContext = {});
    TZorvComponent *CreateContent() override;
    void doAfterNewComCreated() override;
    /** Every open re-reads the alert and keeps it from becoming a target or being transformed. */
    void Open() override;

protected:
    TZorvComponent *ContentFromReadPage() override;
};

/** "PopupMenu": content holding one menu at the top-right corner ("List" on mobile and pad, else "Menu"). */
class TZorvPopupMenu : public TZorvPopupPanelBase
{
    Q_OBJECT
    Q_PROPERTY(UZorvInteractiveTypes::TPopupPanelAniType_Mobile AniType_Mobile READ AniType_Mobile WRITE SetAniType_Mobile)
public:
    TZorvPopupMenu(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                   TZorvComContext AContext = {});
    TZorvComponent *CreateContent() override;
    void doAfterNewComCreated() override;
    void Open() override;
    /** The menu inside the content; nil without one. */
    TZorvComponent *Menu() const;

protected:
    TZorvComponent *ContentFromReadPage() override;
};

/** "SlidingDrawer": a side panel 4/5 of the page wide (mobile and pad projects only). */
class TZorvSlidingDrawer : public TZorvPopupPanelBase
{
    Q_OBJECT
    Q_PROPERTY(ZvTypes::TDrawerSlideDirecton DrawerSlideDirection READ DrawerSlideDirection WRITE SetDrawerSlideDirection)
public:
    TZorvSlidingDrawer(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                       TZorvComContext AContext = {});
    TDrawerSlideDirecton DrawerSlideDirection() const { return FDirection; }
    void SetDrawerSlideDirection(TDrawerSlideDirecton AValue) { FDirection = AValue; }
    TZorvComponent *CreateContent() override;
    void AdjustScriptInput(TPopupScriptInput &AInput) override;
    void PropertyToXML(pugi::xml_node ComNode) override;
    void XMLToProperty(pugi::xml_node ANode) override;

private:
    TDrawerSlideDirecton FDirection = sdLeft;
};

/** Registers "PopupPanel", "HoverPanel", "AlertWindow" and "SlidingDrawer" with the factory. */
void RegisterPopupPanelClasses();
