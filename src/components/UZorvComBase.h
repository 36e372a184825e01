#pragma once

#include "UWorkerInterface.h"
#include "UZorvComInput.h"

#include <document/UZorvComStates.h>
#include <document/UZorvInteractiveData.h>
#include <document/UZorvInteractiveTypes.h>
#include <document/UZorvLinksData.h>
#include <document/UZorvTypes.h>
#include <foundation/UZorvEnums.h>
#include <foundation/UZorvServices.h>

#include <QGraphicsObject>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QMarginsF>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <pugixml.hpp>

#include <functional>
#include <memory>

class QPainter;
class QGraphicsPixmapItem;
class TZorvComModel;
class TZorvComData;
class TZorvGroupBase;
class TZorvKeptXml;
class TZorvXmlReadNames;

/** Directions in which the designer may resize a component. */
using TComSizeModes = TEnumSet<TDirection>;

/** The ID every component created without a parent group carries, and so the page root's ID. */
inline constexpr const char *ZvFreeComponentID = "621CFE42-60CC-48BB-A615-C257C072AFEF";

/** AValue (page units at AScale; 0 counts as 1) as the page file stores it: whole
 *  units, halves to the even neighbour, held inside int's range (0 when no number). */
int ScaledToXml(double AValue, double AScale);

/** A component's position and size as ratios of its container. */
struct TRectRatios
{
    float XRatio = 1, YRatio = 1, WRatio = 1, HRatio = 1;
    bool isMostRight = false, isMostBottom = false;
};

using TZorvComPropertyChangeEvent = std::function<void(const QString &APropName, const QVariant &APropValue)>;

/** What a component's builder tells its constructor: the page worker of a
 *  free component, and what the builder does straight after, so that the
 *  constructor makes no ID that would be replaced at once. */
struct TZorvComContext
{
    TZorvComContext(IPageWorker *AWorker = nullptr) : Worker(AWorker) {}
    IPageWorker *Worker = nullptr;
    /** The builder gives the component its stored ID: no GUID of its own. */
    bool TakesStoredID = false;
    /** The builder reads the component from an element (SetXmlNode): that
     *  first read reads the element's links and entries into the default ones. */
    bool IsRead = false;
};

/**
 * Base of every component on a page: a graphics item with a type ID, a GUID
 * ID, its catalogue entry, colours and border, states, links and interaction
 * entries, and its "control" element of the page XML.
 *
 * Properties reachable by name (the inspector, states, interactions and
 * Get/SetComponentPropValue) are the Q_PROPERTYs declared from this class
 * down, under their stored names; the graphics item's own properties ("x",
 * "opacity", ...) are not among them.
 *
 * The component keeps no XML of its own: PropertyToXML rebuilds its element
 * wherever it is asked to, and GetXmlNode uses the page worker's scratch
 * document. Only a kind that reads part of its element (XmlReadNames) keeps
 * the rest, as read, and SaveToXmlNode writes it back.
 *
 * The editor is reached through GetPageWorker: the context handed to the
 * component itself, else its parent group's; nil when there is none.
 */
class TZorvComponent : public QGraphicsObject
{
    Q_OBJECT
    Q_PROPERTY(UZorvInteractiveTypes::TPageLinkEventType LinkEvent READ GetLinkEvent WRITE SetLinkEvent)
    Q_PROPERTY(TRange *LinkAniDuration READ GetLinkAniDuration WRITE SetLinkAniDuration)
    Q_PROPERTY(float ScaleX READ ScaleX WRITE SetScaleX)
    Q_PROPERTY(float ScaleY READ ScaleY WRITE SetScaleY)
    Q_PROPERTY(float Height READ Height WRITE SetHeight)
    Q_PROPERTY(float Width READ Width WRITE SetWidth)
    Q_PROPERTY(TRange *Alpha100 READ GetAlpha100 WRITE SetAlpha100)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(QString LinkContent READ GetLinkListXMLStr WRITE SetXMLStrToLinkList)
    Q_PROPERTY(float X READ X WRITE SetX)
    Q_PROPERTY(float Y READ Y WRITE SetY)
    Q_PROPERTY(QString RemarkText READ RemarkText WRITE SetRemarkText)
    Q_PROPERTY(QString ExternalURL READ ExternalURL WRITE SetExternalURL)
    Q_PROPERTY(bool IsCommentCom READ IsCommentCom WRITE SetIsCommentCom)
    Q_PROPERTY(bool IsShow READ IsShow WRITE SetIsShow)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(float RotateAngle READ RotateAngle WRITE SetRotateAngle)
    Q_PROPERTY(QPointF RotationCenter READ RotationCenter WRITE SetRotationCenter)

public:
    /** Creates the component of type @p AComTypeID. With a parent group it
     *  takes a new ID from the page root and enters the group: AZOrder -1
     *  appends, AZOrder >= 0 inserts at min(AZOrder, item count), below -1 it
     *  stays outside (the caller then owns it). Without a parent group its ID
     *  is ZvFreeComponentID and @p AContext's worker (if any) is its page worker.
     *  An empty type ID raises "Com type ID error. ". */
    TZorvComponent(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                   TZorvComContext AContext = {});
    ~TZorvComponent() override;
    /** Finishes construction with the kind's own overrides, which the base
     *  constructor cannot reach: the caption (GetDisplayName), the comment flag
     *  (ICommentCom), the commands it supports, the first link (InitNewLink)
     *  and the remembered size modes. The factory calls it after creating a
     *  component; code that constructs a kind directly calls it too. */
    virtual void AfterConstruction();

    // --- identity -------------------------------------------------------
    const QString &ID() const { return FID; }
    const QString &TypeID() const { return FTypeID; }
    /** Replaces the ID (groups keep stored IDs when they build from XML). */
    void _ResetID_(const QString &AID) { FID = AID; }
    TZorvComModel *Model() const { return FModel; }
    /** Nil once the group is gone (a component kept outside its group may outlive it). */
    TZorvGroupBase *ParentGroup() const { return FParentGuard ? FParentGroup : nullptr; }
    const QString &Alias() const { return FAlias; }
    void SetAlias(const QString &AValue);
    QString DisplayName() { return GetDisplayName(); }
    virtual QString GetDisplayName();

    // --- page worker ----------------------------------------------------
    /** The context handed to this component, else the parent group's; nil when none. */
    IPageWorker *GetPageWorker() const;
    /** Hands a context to this component (root groups, free components). */
    void SetPageWorker(IPageWorker *AContext) { FContext = AContext; }
    QPointF CurrentPageScale() const;
    TZorvPlatform ProjectPlatform() const;
    bool IsMobilePlatform() const;
    bool IsWebPlatform() const;
    bool IsLandscapePage() const;
    bool IsSketchSkin() const;
    bool IsWireframeSkin() const;
    /** The page root above: for a free component the component itself, which must then be a group. */
    TZorvGroupBase *GetGroupGroup();
    /** IDs of the enclosing groups below the page root, outermost first, joined by ",". */
    QString GetGroupPathToRootGroup() const;
    /** May this group create a child of @p ATypeID? (asked of groups) */
    bool CanContainComType(const QString &ATypeID) const;

    // --- geometry (published) -------------------------------------------
    float X() const { return float(pos().x()); }
    float Y() const { return float(pos().y()); }
    void SetX(float AValue) { setPos(AValue, pos().y()); }
    void SetY(float AValue) { setPos(pos().x(), AValue); }
    void SetPoisition(float AX, float AY) { setPos(AX, AY); }
    float Width() const { return FWidth; }
    float Height() const { return FHeight; }
    virtual void SetWidth(float AValue);
    virtual void SetHeight(float AValue);
    /** Width and height through the size setters and their minimum-size rule. */
    virtual void SetSize(const QSizeF &ASize);
    float ScaleX() const { return FScaleX; }
    float ScaleY() const { return FScaleY; }
    void SetScaleX(float AValue);
    void SetScaleY(float AValue);
    float RotateAngle() const { return FRotateAngle; }
    void SetRotateAngle(float AValue);
    /** Relative to the size: (0.5, 0.5) is the centre. */
    QPointF RotationCenter() const { return FRotationCenter; }
    void SetRotationCenter(const QPointF &AValue);
    TRange *Rotation() const { return FRotation.Object(); }
    float RotationValue() const { return FRotation.Value(); }
    void SetRotation(const TRange *ARange);
    /** The value with the standard bounds -360..360, step 1. */
    void SetRotationValue(float AValue);
    QRectF LocalRect() const { return QRectF(0, 0, FWidth, FHeight); }
    /** The bounds in the parent's coordinates. */
    virtual QRectF GetValidBound() const;
    virtual bool IntersectsWith(const QRectF &R) const;
    QRectF GetAbsoluteRect() const;
    /** The local rectangle, or the band of BoundGap just outside it. */
    virtual bool PointInObjectLocal(float AX, float AY) const;
    virtual QSizeF GetMinSize() const { return FMinSize; }
    QSizeF MinSize() const { return FMinSize; }
    void SetMinSize(const QSizeF &AValue) { FMinSize = AValue; }
    static QSizeF GetDefaultSize() { return QSizeF(60, 60); }
    float BoundGap() const { return FBoundGap; }
    void SetBoundGap(float AValue);
    TComSizeModes SizeModes() const { return FSizeModes; }
    void SetSizeModes(TComSizeModes AValue);
    bool SizeLocked() const { return FSizeLocked; }
    void SetSizeLocked(bool AValue) { DoSetSizeLocked(AValue); }
    bool IsAutoSize() const { return FIsAutoSize; }
    void SetIsAutoSize(bool AValue);
    int GetScrollBarSize() const { return (FIsShowHorizontalBar || FIsShowVerticalbar) ? 14 : 0; }
    virtual QRectF GetSkinContentRect() const;
    virtual QRectF GetSnapAlignInnerRect() const { return GetSkinContentRect(); }
    /** The local rectangle less the catalogue padding: the default area of link and entry 0. */
    QRectF GetPaddedRect() const;
    const QMarginsF &CanvasPadding() const { return FCanvasPadding; }
    int MeasuredW() const { return FMeasuredW; }
    int MeasuredH() const { return FMeasuredH; }

    // Per-platform default sizes the kinds take at creation.
    float GetDefaultBarHeight() const { return 48; }
    float GetDefaultIconBarHeight() const { return 56; }
    float GetDefaultButtonHeight() const { return IsMobilePlatform() ? 48 : 28; }
    float GetDefaultCheckBoxHeight() const { return IsMobilePlatform() ? 36 : IsWebPlatform() ? 19 : 16; }
    float GetDefaultRadioButtonHeight() const { return GetDefaultCheckBoxHeight(); }
    float GetDefaultInputHeight() const { return IsMobilePlatform() ? 39 : 24; }
    float GetDefaultListItemHeight() const { return IsMobilePlatform() ? 48 : 25; }
    float GetDefaultIconSize() const { return 24; }
    float GetDefaultTextSize() const { return (IsMobilePlatform() || IsWebPlatform()) ? 14 : 12; }

    // --- look and flags -------------------------------------------------
    virtual quint32 GetColor() const { return FColor; }
    virtual void SetColor(quint32 AValue);
    quint32 BorderColor() const { return FBorderColor; }
    virtual void SetBorderColor(quint32 AValue);
    bool BorderVisible() const { return FBorderVisible; }
    void SetBorderVisible(bool AValue);
    quint32 BackgroundColor() const { return FBackgroundColor; }
    TRange *Alpha() const { return FAlpha.Object(); }
    float AlphaValue() const { return FAlpha.Value(); }
    /** Copies the whole range (a null one changes nothing) and shows the value. */
    void SetAlpha(const TRange *ARange);
    /** The value with the standard bounds 0..1, step 0.1. */
    void SetAlphaValue(float AValue);
    TRange *GetAlpha100() const;
    void SetAlpha100(TRange *ARange);
    TZorvComStatus2 Status() const { return FStatus; }
    virtual void SetStatus(TZorvComStatus2 AValue);
    const QString &Caption() const { return FCaption; }
    void SetCaption(const QString &AValue);
    const QString &RemarkText() const { return FRemarkText; }
    void SetRemarkText(const QString &AValue);
    bool IsCommentCom() const { return FIsCommentCom; }
    virtual void SetIsCommentCom(bool AValue);
    bool IsShow() const { return FIsShow; }
    void SetIsShow(bool AValue);
    bool Visible() const { return isVisible(); }
    void SetVisible(bool AValue) { setVisible(AValue); }
    bool Locked() const { return FIsLocked; }
    void SetLocked(bool AValue);
    bool CanMove() const { return FCanMove; }
    void SetCanMove(bool AValue);
    int ZOrder() const { return FZOrder; }
    /** Where it is drawn among its siblings when it stands at AIndex of its group's list
     *  (the index; a popup opened for editing lies above the whole page). */
    virtual qreal StackZValue(int AIndex) const { return AIndex; }
    void SetZOrder(int AValue) { FZOrder = AValue; }
    bool CanEdited() const { return FCanEdited; }
    void SetCanEdited(bool AValue) { FCanEdited = AValue; }
    bool IsCanTransToOtherCom() const { return FIsCanTransToOtherCom; }
    void SetIsCanTransToOtherCom(bool AValue) { FIsCanTransToOtherCom = AValue; }
    bool IsSupportSetAsSource() const { return FIsSupportSetAsSource; }
    void SetIsSupportSetAsSource(bool AValue) { FIsSupportSetAsSource = AValue; }
    bool IsSupportSetAsTarget() const { return FIsSupportSetAsTarget; }
    void SetIsSupportSetAsTarget(bool AValue) { FIsSupportSetAsTarget = AValue; }
    bool IsPreview() const { return FIsPreview; }
    bool IsSelected() const { return FIsSelected; }
    void SetIsSelected(bool AValue);
    bool IsHovered() const { return FIsHovered; }
    /** Also tells the parent group which child the pointer is over. */
    void SetIsHovered(bool AValue);
    bool IsInMultiSelectScope() const { return FIsInMultiSelectScope; }
    void SetIsInMultiSelectScope(bool AValue) { FIsInMultiSelectScope = AValue; }
    /** Stores the flag and lets the kind react (preview behaviour of the kinds). */
    void SetIsPreview(bool AValue);
    bool IsEditing() const { return FIsEditing; }
    /** In-place editing: the component takes the keyboard focus while it lasts. */
    void SetIsEditing(bool AValue);
    bool IsMakingSnapShot() const { return FIsMakeSnapshot; }
    void SetIsMakingSnapShot(bool AValue);
    bool HintVisible() const { return FHintVisible; }
    void SetHintVisible(bool AValue);
    /** Cancels whatever hover hint shows for the component (its item tool tip, which the view shows). */
    void SetHint();
    bool IsDrawNoShowState() const { return FIsDrawNoShowState; }
    virtual void SetIsDrawNoShowState(bool AValue);
    bool IsShowLinkAreaWhenHover() const { return FIsShowLinkAreaWhenHover; }
    virtual void SetIsShowLinkAreaWhenHover(bool AValue) { FIsShowLinkAreaWhenHover = AValue; }
    float LinkAreaOpacity() const { return FLinkAreaOpacity; }
    void SetLinkAreaOpacity(float AValue);
    int HoverIndex() const { return FLinkAreaHoverIndex; }
    void SetHoverIndex(int AValue) { FLinkAreaHoverIndex = AValue; }
    bool IsRepeaterChild() const { return FIsRepeaterChild; }
    void SetIsRepeaterChild(bool AValue) { FIsRepeaterChild = AValue; }
    bool IsSnapAlignInnerRect() const { return FIsSnapAlignInnerRect; }
    void SetIsSnapAlignInnerRect(bool AValue) { FIsSnapAlignInnerRect = AValue; }
    bool IsTestActualRect() const { return FIsTestActualRect; }
    void SetIsTestActualRect(bool AValue) { FIsTestActualRect = AValue; }
    bool IsForceHitTestInPreview() const { return FIsForceHitTestInPreview; }
    void SetIsForceHitTestInPreview(bool AValue) { FIsForceHitTestInPreview = AValue; }
    bool IsIgnorenalHitTestCheckInPreview() const { return FIsIgnorenalHitTestCheckInPreview; }
    void SetIsIgnorenalHitTestCheckInPreview(bool AValue) { FIsIgnorenalHitTestCheckInPreview = AValue; }
    bool HitTestChangedByIsShow() const { return FHitTestChangedByIsShow; }
    void SetHitTestChangedByIsShow(bool AValue) { FHitTestChangedByIsShow = AValue; }
    bool IsToggled() const { return FIsToggled; }
    void SetIsToggled(bool AValue) { FIsToggled = AValue; }
    bool InteractionHasExecuted() const { return FInteractionHasExecuted; }
    void SetInteractionHasExecuted(bool AValue) { FInteractionHasExecuted = AValue; }
    bool IsSelectedState() const { return FIsSelectedState; }
    bool IsDisableState() const { return FIsDisableState; }
    bool IsFocusState() const { return FIsFocusState; }
    TZorvComponent *InteractiveSourceCom() const { return FInteractiveSourceCom; }
    void SetInteractiveSourceCom(TZorvComponent *ACom) { FInteractiveSourceCom = ACom; }
    bool HitTest() const { return FHitTest; }
    /** In preview the hit test follows IsShow as well. */
    virtual void SetHitTest(bool AValue);
    const QString &Tooltip() const { return FTooltip; }
    void SetTooltip(const QString &AValue) { FTooltip = AValue; }
    bool LinkFlagVisible() const { return FLinkFlagVisible; }
    void SetLinkFlagVisible(bool AValue);
    bool InteractiveFlagVisible() const { return FInteractiveFlagVisible; }
    void SetInteractiveFlagVisible(bool AValue);
    bool RemarkFlagVisible() const { return FRemarkTextFlagVisible; }
    void SetRemarkFlagVisible(bool AValue);
    /** Shows the remark marker (editor, remark text set, flag on), else hides it. */
    virtual void UpdateRemarkFlag();
    /** The remark marker; nil until a remark was first shown. */
    QGraphicsPixmapItem *RemarkFlag() const { return FRemarkFlag; }
    bool RemarkTextShowed() const { return FRemarkTextShowed; }
    /** A press on the remark marker (button, shift, position). */
    std::function<void(TZorvComponent *, TMouseButton, TShiftState, const QPointF &)> OnRemarkMouseDownDispatch;
    bool ShowHorizontalScrollBar() const { return FIsShowHorizontalBar; }
    bool ShowVerticalScrollBar() const { return FIsShowVerticalbar; }
    void SetShowHorizontalScrollBar(bool AValue);
    void SetShowVerticalScrollBar(bool AValue);
    TRange *HScrollProgress() const { return FHorizontalProgress.Object(); }
    TRange *VScrollProgress() const { return FVerticalProgress.Object(); }
    void SetHScrollProgress(const TRange *ARange);
    void SetVScrollProgress(const TRange *ARange);
    const QList<THiddenEnumEntry> &HiddenEnumList() const { return FHiddenEnumList; }
    TRectRatios &RectRatios() { return FRectRatiosInGroup; }
    bool IsSizingProportionAllowed() const { return FIsSizingProportionAllowed; }
    bool IsProportionAlways() const { return FIsProportionAlways; }
    void SetIsProportionAlways(bool AValue) { FIsProportionAlways = AValue; }
    TZorvComAssistActionKinds AssistActionKinds() const { return FAssistActionKinds; }

    // --- events ---------------------------------------------------------
    /** A property changed through the inspector (PropName, Value, State, UndoValue, IsUpdateSelection). */
    std::function<void(TZorvComponent *, const QString &, const QVariant &, const QString &, const QVariant &, bool)>
        OnPropChanged;
    std::function<void(TZorvComponent *, TZorvLink *)> OnTriggerLinkEvent;
    std::function<void(TZorvComponent *)> OnTriggerExternalLinkEvent;
    std::function<void(TZorvComponent *, const TTriggerRecord &)> OnComLinkEnter, OnComLinkLeave;
    std::function<void(TZorvComponent *)> OnInteractionStart, OnInteractionFinish;
    std::function<void(TZorvComponent *)> OnBeforeDestroy;
    std::function<void(TZorvComponent *)> OnBeforeStopPreviewFinished;
    std::function<void(TZorvComponent *, const QString &, const QString &, const QVariant &)>
        OnInteractiveParamChanged;
    /** Fires OnPropChanged (not echoed back to the inspector). */
    virtual void PropChangedProc(const QString &APropName, const QVariant &AValue, const QVariant &AUndoValue,
                                 const QString &AState);
    virtual void doBeforeStopPreviewAction();
    virtual void doAfterInteractionFinish(bool IsByTerminate);
    virtual void doBeforeInteractionStart() {}
    /** May the page change now? */
    virtual bool doBeforeSkipPage() { return true; }
    virtual bool DoExecuteReturnKey() { return true; }
    virtual void DoDoubleClickAfterSelected(float, float) {}
    virtual void DoPreviewSelectItem(int) {}
    virtual void DoPreviewCheck() {}
    virtual void DoPreviewSwitch() {}
    virtual bool PointInSelectionArea(const QPointF &APoint) const { return LocalRect().contains(APoint); }
    virtual float GetSelectionStrokeThickness() const { return 0; }

    // --- z-order --------------------------------------------------------
    /** Moves the component to @p ANewIndex among its parent's children; with
     *  @p IsAddUndo the move is recorded as one undo step. */
    void DoChangeZOrder(int ANewIndex, bool IsAddUndo);
    void BringtoFrontSelf();
    void SendToBackSelf();
    void MoveZOrderForward(int AStep);
    void MoveZOrderBackward(int AStep);

    // --- listeners and inspector ----------------------------------------
    /** Registers a handler under @p AKey; a key registered twice is held once. */
    void AddPropertyChangeNotify(const void *AKey, TZorvComPropertyChangeEvent AHandler);
    void RemovePropertyChangeNotify(const void *AKey);
    /** Calls the handlers from the last registered to the first. */
    void NotifyPropertyChange(const QString &APropName, const QVariant &APropValue);
    void SetPropVisibleOnInspector(const QString &APropName, bool AVisible, bool IsUpdateAtOnce);
    void SetPropEnableOnInspector(const QString &APropName, bool AEnable);
    void SetPropInitiaToInspector() { UpdateInspectorPropsEnabled(); }

    // --- XML ------------------------------------------------------------
    /** Rebuilds the component's element in @p ANode (cleared first) from
     *  its values: what it reads, not what it kept (SaveToXmlNode). */
    virtual void PropertyToXML(pugi::xml_node ANode);
    /** Reads the component's values from its element; a kind that reads only
     *  part of it (XmlReadNames) keeps the rest, in place of what it kept before. */
    virtual void XMLToProperty(pugi::xml_node ANode);
    /** Writes the component's element into @p ANode as a page stores it:
     *  PropertyToXML, then what the component kept of the element it read,
     *  at its stored places. Whatever stores, copies or snapshots an element
     *  calls this rather than PropertyToXML, so nothing kept is lost. */
    void SaveToXmlNode(pugi::xml_node ANode);
    /** The names of its element the kind reads, for a kind whose reading is
     *  not complete: the rest of the element is kept and written back
     *  unchanged. nullptr (the default) for a kind that reads all it stores. */
    virtual const TZorvXmlReadNames *XmlReadNames() const { return nullptr; }
    /** What the component base reads, the set a kind's own set builds on. */
    static const TZorvXmlReadNames &BaseXmlReadNames();
    /** What the component kept of the element it last read; nullptr when nothing. */
    const TZorvKeptXml *KeptXml() const { return FKeptXml.get(); }
    /** The element rebuilt from the component, in the page worker's scratch
     *  document (a process-wide one without page worker); valid until the
     *  next call. */
    pugi::xml_node GetXmlNode();
    /** Loads the component from @p ANode. Raises "Type different, cannot set
     *  this value to component xml data." when its "controlTypeID" is not the
     *  component's type. */
    void SetXmlNode(pugi::xml_node ANode);

    /** A property reachable by name, enumerations as their names and object
     *  values in their value forms; empty when there is none or reading fails. */
    QVariant GetComponentPropValue(const QString &APropName);
    /** Sets a property reachable by name; unknown names and failures change nothing. */
    void SetComponentPropValue(const QString &APropName, const QVariant &AValue);
    /** The value form of an object-valued property. */
    QVariant GetPropObjectValue(const QString &APropName, QObject *AObject) const;

    // --- links, entries, external address -------------------------------
    TZorvLinks &Links() const { return FLinks; }
    TInteractiveEntries &InteractiveEntries() const { return FInteractiveEntries; }
    /** Built once the kind is complete (AfterConstruction), or on first use.
     *  Components whose kinds built the same commands share one list until one
     *  of them asks for it here: it then gets a list of its own to change. */
    TInteractiveCommandList &InteractiveCmdsSupported() const;
    /** The same commands, to read only: never makes the component its own copy. */
    const TInteractiveCommandList &InteractiveCmdsSupportedView() const;
    /** The supported commands a kind names in InitInteractiveCmdsSupported. */
    enum class TSupportedCmd : quint8 { Visibility, Move, Scale, Resize, Rotate, SetColor, SetTextColor, SetText };
    /** The values saved when the preview's interactions first changed them. */
    QList<TPropNameValue> &InteractivePropDictionary() { return FInteractivePropDictionary; }
    const QList<TPropNameValue> &SavedInteractiveProps() const { return FInteractivePropDictionary; }
    const QString &IgnoreRestorePropName() const { return FIgnoreRestorePropName; }
    void SetIgnoreRestorePropName(const QString &AValue) { FIgnoreRestorePropName = AValue; }
    TInteractiveRecord LastInteractiveRec;
    TPageLinkEventType GetLinkEvent() const { return FLinks.EventType(); }
    /** Sets the trigger on the list and on every link. */
    void SetLinkEvent(TPageLinkEventType AValue) { FLinks.SetEventType(AValue); }
    /** The link list's duration as the range's value. */
    TRange *GetLinkAniDuration() const;
    void SetLinkAniDuration(TRange *ARange);
    TRange *LinkAniAutoDelay() const { return FLinkAniAutoDelay.Object(); }
    /** The links as XML text under a root "links". */
    QString GetLinkListXMLStr() const { return FLinks.ToXmlStr(); }
    /** Replaces the links from such a text; a malformed text raises and changes nothing. */
    void SetXMLStrToLinkList(const QString &AText);
    /** A new link to @p ATargetPageID over a copy of @p AArea (the whole local rectangle when null). */
    TZorvLink *____AddLink(const QString &ATargetPageID, const TZorvLinkArea *AArea);
    /** A new entry over a copy of @p AArea (the whole local rectangle when null). */
    TInteractiveEntry *____AddEntry(const TZorvLinkArea *AArea);
    TInteractiveEntry *AddWholeAreaEntry() { return ____AddEntry(nullptr); }
    /** Frees every entry and adds one whole-area entry. */
    void ClearInteractiveDatas();
    /** Every link to that page loses its target and its area. */
    void EmptyLink(const QString &ATargetPageID);
    /** Link 0 and entry 0 cover the padded rectangle. */
    virtual void UpdateDefaultLinkArea();
    void SyncEntryAreaWithLink(int AIndex);
    bool HasAvailablePageLink() const { return FLinks.HasAvailablePageLink(); }
    bool HasAvailableEntry() const { return FInteractiveEntries.HasAvailableEntry(); }
    /** Empty when @p ATargetCom may become a target of the entry's event, else the reason. */
    QString QueryCanSetAsInteractiveTarget(TInteractiveEntry *AEntry, const QString &AEventType,
                                           const QString &ACommandName, TZorvComponent *ATargetCom);
    /** Adds a copy of @p ATargetCom's supported command @p ACommandName under
     *  the entry's event, reported in @p ARecord. Entry and target are required
     *  ("A entry parameter must be assigned."). */
    void AddInteractiveCmd(TInteractiveEntry *AEntry, const QString &AEventType, TInteractiveRecord &ARecord,
                           bool IsChecked, const QString &ACommandName, TZorvComponent *ATargetCom);
    /** Removes every reference to the component @p ATargetID from the entries. */
    void RemoveInteractiveTargetByID(const QString &ATargetID);
    bool HasTerminteCmd(const TZorvComponent *ATargetCom) const
    {
        return FInteractiveEntries.HasTerminateCmd(ATargetCom);
    }
    /** Puts back the property values interactions changed (except the ignored one). */
    void RestorePropsForInteraction();
    const QString &ExternalURL() const { return FExternalURL; }
    void SetExternalURL(const QString &AValue);

    // --- states ---------------------------------------------------------
    TZorvComStateList &States() { return FStates; }
    const QList<TZorvComStateReco> &StatesSupported() const { return FStatesSupported; }
    bool IsInState() const { return FIsInState; }
    void ApplyState(const QString &AStateType);
    void RestoreState(const QString &AStateType);
    void RestoreAllStates();
    void SaveStatesOldValues();
    bool HasCheckedStates() const;

    // --- interaction events ---------------------------------------------
    /** The events the component offers; when @p ATargetCom is given, only those
     *  it allows as a target (or marked IsMust). */
    QList<TEventReco> QueryInteractiveEventsSupported(TZorvComponent *ATargetCom = nullptr);
    virtual void FillEventsSupported(QList<TEventReco> &AList);
    virtual void FillEventsAllowedAsTarget(QList<TEventReco> &AList) { FillEventsSupported(AList); }
    static void AddSupportedEvent(QList<TEventReco> &AList, const QString &AEventType, const QString &ACaption,
                                  TEventCategory ACategory, bool IsMust);

    // --- pointer input (UZorvComInput.cpp) -------------------------------
    // The scene's TZorvInputDispatcher calls these; items never take the mouse themselves.
    virtual void MouseDown(TMouseButton AButton, TShiftState AShift, float X, float Y);
    virtual void MouseMove(TShiftState AShift, float X, float Y);
    virtual void MouseUp(TMouseButton AButton, TShiftState AShift, float X, float Y);
    virtual void DoMouseEnter();
    virtual void DoMouseLeave();
    /** Entry and link under the point (valid ones only); a link takes the list's transition. */
    void FillTrigger(TTriggerRecord &ARecord, const QPointF &APoint) const;
    bool HasPageLinkOrComInteraction(const TTriggerRecord &ARecord) const;
    /** Runs an event for a trigger record; true when a page link will be followed (10 ms later). */
    bool TriggerInteraction(const QString &AEventType, const TTriggerRecord &ATrigger, bool IsForceExecInteraction);
    /** Starts the first behaviour of the entry's checked event of that type, when all its targets are on the page. */
    void StartInteraction(const QString &AEventType, TInteractiveEntry *AEntry, TZorvComponent *ARootSource);
    bool ContainSelectionPoints(const QPointF &APoint) const { return PointInSelectionArea(APoint); }
    TZorvLink *GetPageLinkByPoint(const QPointF &APoint) const;
    /** The first link whose area holds the point, valid or not; -1 when none. */
    int GetLinkIndexByPoint(const QPointF &APoint) const;
    void ApplyPreviewHitTest();
    void SetIsLocked(bool AValue, bool IsUpdateSel);
    void DoLongPressTimer();
    bool IsPageRoot() const;
    TComInputState &InputState();
    bool IsStopTriggerInteractionByMouseUp = false;
    static TZorvComponent *FindComponentByID(TZorvGroupBase *AGroup, const QString &AID);

    // --- painting (UZorvComPaint.cpp) -------------------------------------
    /** The decorations drawn above the children (selection and hover frames,
     *  link and entry flags, preview link areas). The scene's after-paint
     *  layer calls it, in the component's coordinates, after all components
     *  were painted. */
    void AfterPaint(QPainter &ACanvas);
    /** Where the link's mark is drawn (and hovered): beside the component's right edge, level
     *  with the bottom of the link's area, when the area reaches that edge, so the mark never
     *  covers what the component shows; else in the area's bottom-right corner. In the
     *  component's coordinates; empty without a link. */
    QRectF GetLinkFlagRect(const TZorvLink *ALink) const;
    /** The scene rectangle the component's marks may take: its own and the room beside its right
     *  edge where link marks are drawn. */
    QRectF MarksSceneRect() const;
    bool IsFillSelectedBackground() const { return FIsFillSelectedBackground; }
    void SetIsFillSelectedBackground(bool AValue) { FIsFillSelectedBackground = AValue; }
    bool CanDrawModelSkin() const { return FCanDrawModelSkin; }
    void SetCanDrawModelSkin(bool AValue) { FCanDrawModelSkin = AValue; }
    bool IsAutoDrawlSkin() const { return FIsAutoDrawlSkin; }
    void SetIsAutoDrawlSkin(bool AValue) { FIsAutoDrawlSkin = AValue; }
    bool IsActualBorderVisible() const { return FIsActualBorderVisible; }
    void SetIsActualBorderVisible(bool AValue) { FIsActualBorderVisible = AValue; }
    /** The editor's zoom (1 without an editor). */
    double EditorScaleValue() const;
    /** The editor plays the page (its preview flag; the component's own without an editor). */
    bool IsEditorPreview() const;

    // --- graphics item --------------------------------------------------
    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    bool contains(const QPointF &APoint) const override;
    void paint(QPainter *APainter, const QStyleOptionGraphicsItem *AOption, QWidget *AWidget) override;

protected:
    /** Before a move or a turn, repaints where it is drawn now (see RepaintWhereDrawn). */
    QVariant itemChange(GraphicsItemChange AChange, const QVariant &AValue) override;
    /**
     * Repaints the scene where the component and its children are drawn now, at
     * once: called before its place, size or transform changes, so the view clears
     * what it drew there. Qt clears a moved item's old place only after it handled
     * the scene's pending updates, and a view painted before that (any update
     * request sent first) forgets where the item was; the old picture stayed on
     * the canvas.
     */
    void RepaintWhereDrawn();
    virtual void DoSetIsShow(bool AValue);
    virtual void DoSetSizeLocked(bool AValue);
    virtual void DoSetIsAutoSize(bool) {}
    virtual void DoSetIsEditing(bool) {}
    /** Saves (true) or puts back (false) hit test, IsShow, state and interaction values; kinds call it first. */
    virtual void DoSetIsPreview(bool AValue);
    void DoPreviewClick(TMouseButton AButton);
    /** The double-click rule at a left release in preview. */
    bool DoubleClickTest();
    void DispatchEditorMouseDown(TMouseButton AButton, TShiftState AShift, float X, float Y);
    quint32 TickNow() const;
    virtual void DoSetLinkAreaOpacity() {}
    void SetStateFlags(bool ASelected, bool ADisabled, bool AFocus)
    {
        FIsSelectedState = ASelected;
        FIsDisableState = ADisabled;
        FIsFocusState = AFocus;
    }
    virtual void DoSetBorderVisible(bool) {}
    virtual void UpdateInspectorPropsEnabled();
    virtual void LoadModelDefaults();
    /** Sets up a new link; the base makes it a page link. */
    virtual void InitNewLink(TZorvLink *ALink) { ALink->LinkType = ltPageLink; }
    /** The commands other components may apply to this one. */
    virtual void InitInteractiveCmdsSupported();
    /** Adds a supported command, or gives it its default values again (value:
     *  the colour or the text of the "Set ..." commands). Kinds naming their
     *  commands only through this share one list per set of commands and values. */
    void SupportCmd(TSupportedCmd ACmd, const QVariant &AValue = QVariant());
    /** Paints the kind's own content; the base draws nothing. */
    virtual void DrawContent(QPainter *) {}
    /** Runs before the content is drawn (text kinds measure here). */
    virtual void PrepareDraw(QPainter &) {}
    /** The skin of kinds that draw it themselves. */
    virtual void DrawCustomSkin(QPainter &) {}
    virtual void DrawComSkin(QPainter &ACanvas);
    virtual void DrawModelSkinBitmap(QPainter &ACanvas);
    virtual void DrawSelectionState(QPainter &ACanvas);
    virtual void DrawHoverFrame(QPainter &ACanvas);
    virtual void DrawSelectedFrame(QPainter &ACanvas);
    /** The frame colour by the component's state: red when size-locked, blue
     *  when auto-sized, else APlainColor (ARGB). */
    quint32 StateFrameColor(quint32 APlainColor) const;
    /** The one-pixel frame just inside the component's bounds. */
    void DrawFrameRect(QPainter &ACanvas, quint32 AColor, Qt::PenStyle AStyle) const;
    virtual void DrawLinkFlags(QPainter &ACanvas, int AIndex);
    virtual void DrawLinkAreas(QPainter &ACanvas);
    /** Skin (or hidden look), then content: the component's own layers. */
    void PaintComponent(QPainter &ACanvas);
    void FillBackground(QPainter &ACanvas);
    void DrawNoShowState(QPainter &ACanvas);
    void DrawScrollBars(QPainter &ACanvas);
    /** Kinds may place the scroll-bar tracks themselves (null: the default place). */
    QRectF FVerticalScrollBarRectF, FHorizontalScrollBarRectF;
    bool FShowVerticalbarAllowed = true;
    bool FShowHorizontalBarAllowed = true;
    /** Called after the size changed. */
    virtual void DoResized() {}
    /** Repaints the component and its decorations in the after-paint layer. */
    void Repaint();
    void ApplyTransform();
    void AddStateSupported(const QString &AStateType, const QString &ACaption);

    QString FID;
    QString FTypeID;
    TZorvComModel *FModel = nullptr;
    TZorvGroupBase *FParentGroup = nullptr;
    QPointer<QObject> FParentGuard;
    void SetParentGroupLink(TZorvGroupBase *AGroup);

private:
    friend class TZorvGroupBase;
    void InitHiddenEnums();
    void WriteStates(pugi::xml_node AStates) const;
    void ReadStates(pugi::xml_node AStates);

    IPageWorker *FContext = nullptr;
    QList<std::pair<const void *, TZorvComPropertyChangeEvent>> FPropertyChangeEventList;

    float FWidth = 60, FHeight = 60;
    float FScaleX = 1, FScaleY = 1;
    float FRotateAngle = 0;
    QPointF FRotationCenter{0.5, 0.5};
    QSizeF FMinSize{4, 4};
    TComSizeModes FSizeModes{SmHori, SmVert};
    TComSizeModes FNormalSizeMode{SmHori, SmVert};
    bool FSizeLocked = false;
    bool FIsAutoSize = false;
    float FBoundGap = 1;
    /** Painted at least once: a change of place has a picture to clear (see RepaintWhereDrawn). */
    bool FDrawn = false;
    QMarginsF FCanvasPadding;
    int FMeasuredW = 0, FMeasuredH = 0;
    TRectRatios FRectRatiosInGroup;

    quint32 FColor = 0xFFFFFFFF;
    quint32 FBorderColor = 0xFF666666;
    quint32 FBackgroundColor = 0xFFFFFFFF;
    bool FBorderVisible = true;
    TRangeField FAlpha{1, 0, 1, 0.1f};
    mutable TRangeField FAlpha100{100, 0, 100, 10};
    TRangeField FRotation{0, -360, 360, 1};
    TRangeField FVerticalProgress{0, 0, 100, 10};
    TRangeField FHorizontalProgress{0, 0, 100, 10};
    mutable TRangeField FLinkAniDuration{400, 0, 1000000, 100};
    TRangeField FLinkAniAutoDelay{0, 0, 1000000, 100};
    TZorvComStatus2 FStatus = MsEnabled;
    QString FCaption;
    QString FAlias;
    QString FRemarkText;
    QString FExternalURL;
    QString FTooltip;
    bool FIsCommentCom = false;
    bool FIsShow = true;
    bool FIsLocked = false;
    bool FCanMove = true;
    int FZOrder = 0;
    bool FCanEdited = true;
    bool FIsCanTransToOtherCom = true;
    bool FIsSupportSetAsSource = true;
    bool FIsSupportSetAsTarget = true;
    bool FIsPreview = false;
    bool FIsSelected = false;
    bool FIsHovered = false;
    bool FIsInMultiSelectScope = false;
    bool FIsEditing = false;
    bool FIsMakeSnapshot = false;
    bool FHintVisible = true;
    bool FIsDrawNoShowState = true;
    bool FIsShowLinkAreaWhenHover = false;
    float FLinkAreaOpacity = 0;
    int FLinkAreaHoverIndex = -1;
    bool FIsRepeaterChild = false;
    bool FIsSnapAlignInnerRect = false;
    bool FIsTestActualRect = false;
    bool FIsForceHitTestInPreview = false;
    bool FIsIgnorenalHitTestCheckInPreview = false;
    bool FHitTestChangedByIsShow = true;
    bool FIsToggled = false;
    bool FInteractionHasExecuted = false;
    bool FIsSelectedState = false;
    bool FIsDisableState = false;
    bool FIsFocusState = false;
    QPointer<TZorvComponent> FInteractiveSourceCom;
    bool FHitTest = true;
    bool FLinkFlagVisible = true;
    bool FInteractiveFlagVisible = true;
    bool FRemarkTextFlagVisible = true;
    bool FIsShowHorizontalBar = false;
    bool FIsShowVerticalbar = false;
    bool FIsSizingProportionAllowed = true;
    bool FIsProportionAlways = false;
    TZorvComAssistActionKinds FAssistActionKinds;
    QList<THiddenEnumEntry> FHiddenEnumList;
    bool FIsFillSelectedBackground = true;
    bool FCanDrawModelSkin = true;
    bool FIsAutoDrawlSkin = true;
    bool FIsActualBorderVisible = true;
    // Grey scroll-bar pictures of a disabled component, made when first drawn.
    struct TGreyScrollPictures
    {
        QImage HorzTrack, HorzThumb, VertTrack, VertThumb;
    };
    std::unique_ptr<TGreyScrollPictures> FGreyScroll;
    std::unique_ptr<TComInputState> FInput;
    QGraphicsPixmapItem *FRemarkFlag = nullptr; // child item, freed with the component
    bool FRemarkTextShowed = false;

    // Members, handed out as mutable through const getters as before.
    mutable TZorvLinks FLinks;
    mutable TInteractiveEntries FInteractiveEntries;
    // Shared with every component that built the same commands (copy on write).
    std::shared_ptr<TInteractiveCommandList> FInteractiveCmdsSupported;
    bool FInteractiveCmdsBuilt = false;
    struct TSupportedCmdRecipe;
    TSupportedCmdRecipe *FSupportedCmdRecipe = nullptr; // while the kind names its commands
    void BuildInteractiveCmdsSupported();
    QList<TPropNameValue> FInteractivePropDictionary;
    QString FIgnoreRestorePropName;

    TZorvComStateList FStates{this};
    QList<TZorvComStateReco> FStatesSupported;
    std::unique_ptr<TZorvKeptXml> FKeptXml;
    bool FIsInState = false;
    // Built to be read at once: the first read reuses the default link and entry,
    // whose areas get their IDs there (from the element, or new ones without).
    bool FFirstReadReusesDefaults = false;
    TZorvLink *SetUpNewLink(TZorvLink *ALink, const QString &ATargetPageID, const TZorvLinkArea *AArea);
    TInteractiveEntry *SetUpNewEntry(TInteractiveEntry *AEntry, const TZorvLinkArea *AArea);
};

/**
 * What identifies the group classes and what a component needs of its
 * parent: the ordered child list (index = z-order, 0 at the bottom), the
 * page root and the ID source. The group behaviour proper builds on it.
 *
 * The group owns its children: they are its child items and are freed with it.
 */
class TZorvGroupBase : public TZorvComponent
{
    Q_OBJECT
public:
    using TZorvComponent::TZorvComponent;
    ~TZorvGroupBase() override;

    const QList<TZorvComponent *> &Items() const { return FItems; }
    int ItemCount() const { return int(FItems.size()); }
    /** Puts @p ACom into the child list at @p AIndex (-1 or past the end appends). */
    virtual void InsertItem(TZorvComponent *ACom, int AIndex);
    /** Takes @p ACom out of the child list without freeing it. */
    virtual void RemoveItem(TZorvComponent *ACom);
    /** Moves a child within the list. */
    void MoveItem(int AFrom, int ATo);
    /** ZOrder := index for every child, and the drawing order follows. */
    virtual void ResetComsZOrder();
    /** The page root (the top of a page's group tree). */
    virtual bool IsRootGroup() const { return inherits("TZorvRootGroup"); }
    /** A new component ID; asked of the page root. */
    virtual QString MakeComID();
    /** Told which child the pointer is over. */
    virtual void SetHoveredChild(TZorvComponent *) {}

protected:
    /** Frees a child already taken out of the list, without it searching the list for itself. */
    static void FreeRemovedChild(TZorvComponent *ACom);
    QList<TZorvComponent *> FItems;
};

/** The interaction run time of the preview, registered from above (TZorvServices). */
class IInteractiveManager : public IServiceBase
{
public:
    virtual bool IsRunning() const = 0;
    /** Starts a behaviour of @p ASourceCom's entry. */
    virtual void Start(TZorvComponent *ASourceCom, TInteractiveBehaviour *ABehaviour,
                       TZorvComponent *ARootSourceCom) = 0;
    /** Links a target of a behaviour about to start, and its commands, to the
     *  components it plays on (the run time may know they hold them already). */
    virtual void LinkTarget(TInteractiveTarget *ATarget, TZorvComponent *ATargetCom, TZorvComponent *ASourceCom,
                            TZorvComponent *ARootSourceCom)
    {
        ATarget->SetLinks(ATargetCom, ASourceCom, ARootSourceCom);
    }
    virtual void TerminateAll() = 0;
    /** Run once, when after a termination the last live worker has stopped;
     *  an empty function clears it. */
    virtual void SetTerminateFinishProc(std::function<void()> AProc) = 0;
    /** Stops what drives @p ATargetCom on behalf of sources other than @p ATerminateSourceCom. */
    virtual void TerminateWorkerByTargetCom(TZorvComponent *ATerminateSourceCom, TZorvComponent *ATargetCom)
    {
        Q_UNUSED(ATerminateSourceCom);
        Q_UNUSED(ATargetCom);
    }
    /** @p ACom is the source or a target of something still running. */
    virtual bool IsComBusy(const TZorvComponent *ACom) const
    {
        Q_UNUSED(ACom);
        return false;
    }
    /** Frees the finished workers kept since earlier runs (a project closes). */
    virtual void ClearTrashPool() {}
};

/** The registered interaction run time; nil when none is. */
inline IInteractiveManager *InteractiveManager()
{
    return TZorvServices::Get<IInteractiveManager>();
}
