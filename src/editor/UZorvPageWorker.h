#pragma once

#include "UUndo.h"
#include "UZorvPageGeometry.h"

#include <components/UWorkerInterface.h>
#include <components/UZorvComEditorHooks.h>
#include <components/UZorvGroup.h>

#include <document/UComSheetPacker.h>
#include <document/UZorvAbstractDocument.h>
#include <document/UZorvProjectEvents.h>
#include <document/UZorvTypes.h>
#include <foundation/HalvikError.h>
#include <platform/ZvMessaging.h>

#include <QGraphicsObject>
#include <QGraphicsView>
#include <QMarginsF>
#include <QMenu>
#include <QPointer>
#include <QSet>
#include <QSizeF>
#include <QTimer>

#include <functional>
#include <vector>
#include <memory>
#include <optional>

class TZorvPage;
class TZorvSelectFrame;
class TZorvTopLayer;
class TZorvCanvasBackground;
class TZorvAbstractNode;
class QGraphicsPixmapItem;
class TCurvedLineAdujster;
class IZorvUserLibAsset;

/** Sent through TMessageManager::DefaultManager() each time the canvas unloads a page. */
class TClearPageWorkerMessage : public TMessage
{
};

enum TPageWorkerStatus { WsInitialling, WsNormal, WsLoadingPage, WsClearingPage, WsPreview, WsDestroy };
enum TPageContentChangedType {
    CcComCreated, CcComDeleted, CcComDeletedAll, CcComProperyChanged, CcContentPropChanged, CcUndo
};

/**
 * The page itself on the canvas: a rectangle of the page's size in its
 * background colour. The page's root group is its child, so component
 * coordinates are page pixels from its top-left corner.
 */
class TZorvPageWorkerContent : public QGraphicsObject
{
    Q_OBJECT
public:
    explicit TZorvPageWorkerContent(QGraphicsItem *AParent = nullptr) : QGraphicsObject(AParent) {}
    QRectF boundingRect() const override { return QRectF(QPointF(0, 0), FSize); }
    void paint(QPainter *APainter, const QStyleOptionGraphicsItem *AOption, QWidget *AWidget) override;

    QSizeF Size() const { return FSize; }
    /** Raises unless the page worker changes its content size: the page's size is the
     *  worker's (SetContentSize), never set on the content directly. */
    void SetSize(const QSizeF &ASize);
    quint32 BackgroundColor() const { return FBackgroundColor; }
    void SetBackgroundColor(quint32 AColor);

private:
    friend class TZorvPageWorker;
    void SetSizeFromWorker(const QSizeF &ASize);
    bool FIsCanChangeSize = false;
    QSizeF FSize{0, 0};
    quint32 FBackgroundColor = 0xFFFFFFFF;
};

/**
 * The canvas on which one page at a time is edited or previewed. The view is
 * its own scroll area; the scene holds the page content (and, once the device
 * frame exists, the frame around it: see SetShellFrame).
 *
 * Events are single listeners, as the main window assigns them.
 */
class TZorvPageWorker : public QGraphicsView,
                        public IPageWorker,
                        public IComEditorHooks,
                        public IGroupWorker,
                        public IUndoHost,
                        public IProjectSimpleEvents
{
    Q_OBJECT
public:
    explicit TZorvPageWorker(const TZorvProjectParams &AProjectParams, QWidget *AParent = nullptr);
    ~TZorvPageWorker() override;

    TPageWorkerStatus Status() const { return FWorkerStatus; }
    TZorvPage *CurrentPage() const { return FCurrentPage.data(); }
    TUndoManager *UndoManager() const { return FUndoManager.get(); }
    QGraphicsScene *Scene() const { return FScene; }
    TZorvPageWorkerContent *Content() const { return FContent; }
    const TZorvProjectParams &ProjectParams() const { return FProjectParams; }
    void ResetProjectParams(const TZorvProjectParams &AParams) { FProjectParams = AParams; }
    bool GetIsPreview() const { return FIsPreview; }
    /** The content size over the stored page size, per axis; (1, 1) in preview. */
    QSizeF GetPageScale() const { return FPageScale; }

    /**
     * Where the device frame goes: the frame item becomes the parent of the
     * page content, which sits inside it at APadding. Null puts the content
     * back at the scene's origin. The canvas does not own the frame.
     */
    void SetShellFrame(QGraphicsItem *AFrame, const QMarginsF &APadding);
    QGraphicsItem *ShellFrame() const { return FShellFrame; }
    QMarginsF ShellFramePadding() const { return FShellFramePadding; }

    /** Unloads the current page; nothing without one. With NeedSave the
     *  components are written back to the page first. */
    void Clear(bool ADelayFreeCom, bool NeedSave);

    /** The scroll position of the work area (horizontal, vertical bar values). */
    QPointF PosValue() const;
    void SetPosValue(const QPointF &AValue);

    // --- team lock -------------------------------------------------------
    /** False while the team lock forbids editing the page on the canvas. */
    bool IsPageEditable() const override { return FIsCanEdit; }
    /** The one check every change of the page goes through: false (and a log
     *  line naming AOperation) while the page may not be edited. */

    // --- IUndoHost -------------------------------------------------------
    TZorvAbstractNode *UndoPageNode() const override;

    // --- page events -----------------------------------------------------
    /** PmOnlySave writes the canvas back, PmReload rebuilds it from the page,
     *  PmRemove of the shown page unloads it, of another page clears the
     *  shown components' links to it. */
    void DoProjectPageChangeEvent(TZorvPage *APage, TPageChangeMode AMode) override;

    std::function<void(TZorvPageWorker *Sender, const QString &ErrorMsg)> OnError;
    std::function<void(TZorvPageWorker *Sender, TPageContentChangedType AType)> OnContentChanged;
    std::function<void(TZorvPageWorker *Sender, TZorvPage *APage)> OnBeforePageLoad;
    std::function<void(TZorvPageWorker *Sender, TZorvPage *APage)> OnAfterPageLoad;
    std::function<void(TZorvPageWorker *Sender, float OldW, float OldH, float NewW, float NewH)> OnContentSizeChanged;

    /** Raises OnContentChanged when assigned. */
    void ContentChanged(TPageContentChangedType AType);

    // --- component tree ----------------------------------------------------
    TZorvRootGroup *RootGroup() const { return FRootGroup; }
    /** The frame around the active group's selection (owned by the page content). */
    TZorvSelectFrame *SelectFrame() const { return FSelFrame; }
    /** The marquee layer (owned by the page content), shown while a marquee is dragged. */
    TZorvTopLayer *TopLayer() const { return FTopLayer; }
    TZorvGroup *ActiveGroup() const override { return FActiveGroup; }
    void SetActiveGroup(TZorvGroup *AGroup) { FActiveGroup = AGroup ? AGroup : FRootGroup; }
    /** The open project's document; the canvas asks it for master pages. */
    void SetDocument(TZorvAbstractDocument *ADocument)
    {
        if (ADocument != FDocument)
            FRemovedPageIDs.clear();
        FDocument = ADocument;
    }
    /** The pages removed from the project since it was opened: an undo or redo must not
     *  bring back a link to one of them (a link stored to a page that was never in the
     *  project is the page's own, and stays). */
    void NoteRemovedPage(const QString &APageID) { FRemovedPageIDs.insert(APageID); }
    bool IsRemovedPage(const QString &APageID) const { return FRemovedPageIDs.contains(APageID); }

    // --- loading and saving ----------------------------------------------------
    /** Editing state only; false (and OnError "ErrLoadPage") when the page cannot be shown. */
    bool LoadPage(TZorvPage *APage, bool DelayFreeCom, bool NeedSave);
    void Reload();
    /** Preview state only; AfterProc runs AfterProcDelay ms after the load. */
    void LoadPageInPreviewState(TZorvPage *APage, std::function<void()> AfterProc, int AfterProcDelay,
                                bool DelayFreeCom, bool NeedSave);
    /** Writes the components into the page document; the page is changed only
     *  when every component wrote itself. Returns whether it was written. */
    bool SavePageComsData(bool AEndGroupEdit);
    /** Starts, in list order and depth-first, the page-load interaction of every
     *  component of AGroup (nil: the root group) that may be a source and has an entry. */
    void StartOnLoadInteraction(TZorvGroup *AGroup) override;
    void SetIsPreview(bool AValue);
    /** Depth-first, every component takes back the properties its interactions changed. */
    void RestoreComsPropsForInteraction(TZorvGroup *AGroup);
    /** Depth-first, every component takes back the values of its states. */
    void RestoreComsState(TZorvGroup *AGroup);
    /** Tells the interaction panel to show the current entry again (OnComInteractiveDataChanged). */
    void UpdateInteractiveFaceData();
    std::function<void(TZorvPageWorker *Sender)> OnComInteractiveDataChanged;

    // --- property changes and queries -------------------------------------------
    void AssignComPropValue(const QList<TZorvComponent *> &AComList, const QString &PropName, const QVariant &Value,
                            IUndoValue *UndoValue = nullptr, bool IsUpdateComSelection = false);
    void SetSelectedTextComponentFontStyle(const QString &AStyleName);
    TZorvComponent *GetTopMostCom(float X, float Y, bool IsIgnoreHitTest, bool IsIgnoreVisible, bool IsIgnoreIShow) const;
    TZorvComponent *GetComByGroupIDPath(const QString &AGroupIDPath, const QString &AComID, bool ACreateIfNotExist);
    void CreateComInSpecifiedGroup(const QString &AGroupIDPath, const QByteArray &AComXML, QList<TZorvComponent *> *ComList);
    QString GetComsText(bool IsWhole, bool IsIncludeHideCom, const QRectF &AbsoluteRect) const;
    QSizeF GetActiveGroupChildrenExtent() const;
    /** The area where components may be placed, in page pixels. */
    QRectF GetComsAvailablePositionArea() const;
    QPointF VerifyComPos(const QPointF &APos, float AWidth, float AHeight) override;
    void SelComsInSpecifiedGroup(const QString &AGroupPath, const QStringList &AIDs);

    // --- page geometry and zoom (UZorvPageWorkerZoom.cpp) --------------------
    /** The zoom (1 = 100 %), 0.06 to 4.0; setting it keeps the selection's
     *  centre (else the view's centre) on the same screen point. */
    double ScaleValue() const override { return FZoom.ScaleValue(); }
    void SetScaleValue(double AValue);
    /** One zoom step in (ADirection > 0) or out that keeps the scene point under the view
     *  point AViewPos (the mouse of a Ctrl+wheel) where it is. */
    void ZoomStepAt(int ADirection, const QPoint &AViewPos);
    QString PercentScaleStr() const { return FZoom.PercentScaleStr(); }
    /** The caller's zoom steps ("50%", ...), used by ZoomIn and ZoomOut. */
    void SetScaleList(const QStringList &AValue) { FZoom.SetScaleList(AValue); }
    void ZoomIn();
    void ZoomOut();
    void ZoomNone();
    std::function<void(TZorvPageWorker *Sender, double AOld, double ANew)> OnZoomChange;
    QSizeF GetContentSize() const;
    /** Raises "Invalid page size." when exactly one side is 0. In preview the
     *  content takes the page's own size (mobile: its default size, turned to
     *  the page's orientation) inside the frame's current shell; (0, 0) takes
     *  the frame's content size; while loading, a page with a size of its own
     *  sizes the shell. Ends in DoAdjustSize. */
    void SetContentSize(const QSizeF &AValue, bool IsLoading);
    /** The preview's window gave the shell a new size: the content follows it,
     *  never below the project's default page size on mobile projects. */
    void RefreshSize(const QSizeF &AShellSize);
    /** The last shell size: the content size plus the frame's insets. */
    QSizeF ShellSize() const { return FShellSize; }
    std::function<void(TZorvPageWorker *Sender)> OnContentSizeChanging;
    /** The screen-rotate button beside the device frame (mobile projects only; null otherwise). */
    QGraphicsItem *RotateButton() const;
    /** Shows the rotate button beside the frame (hidden in preview) with the hint of the turn it makes. */
    void LayoutRotateButton();
    /** The union of the root group's children's bounds; empty for an empty page. */
    QRectF GetComsValidBound() const;
    /** The page fitted into 160 x 160, without selection frames (the caller owns it). */
    QImage CreatePageThumb();
    /** Makes the current page's thumbnail when the page needs one. */
    void MakePageThumb();
    /** A shot of APage (the current page when null) at AScale; the page that was
     *  current is loaded again afterwards, also when the shot failed. Null on failure. */
    QImage CreateScreenShotByScale(double AScale, TZorvPage *APage, bool IsBgTransparent);
    int PageFontSize() const override;
    QString PageFontFamily() const override;
    quint32 PageBackgroundColor() const override;
    /** The part of the page the view shows, in page pixels. */
    QRectF GetActualVisualWorkContentRect() const;
    /** Runs OnAutoScrollStep every 10 ms until StopAutoScroll (the step itself is the mouse handling's). */
    void StartAutoScroll();
    void StopAutoScroll();
    bool IsAutoScrolling() const { return FIsAutoScrolling; }
    /** The timer of the steps (null before the first start). */
    QTimer *AutoScrollTimer() const { return FAutoScrollTimer; }
    std::function<void(TZorvPageWorker *Sender)> OnAutoScrollStep;

    // --- preview display flags (UZorvPageWorkerDisplay.cpp) -----------------------
    bool IsDisplayLinkArea() const { return FIsDisplayLinkArea; }
    /** Link areas show at opacity 0.3 (0 when off); in preview every component repaints. */
    void SetIsDisplayLinkArea(bool AValue);
    bool IsDisplayLinkAreaWhenHover() const { return FIsDisplayLinkAreaWhenHover; }
    void SetIsDisplayLinkAreaWhenHover(bool AValue);
    /** Shows or hides the page's top-level comment components. */
    void SetIsDisplayCommentComs(bool AValue);

    // --- group and ungroup ---------------------------------------------------------
    /** Groups the active group's selection; nil when nothing is selected. A non-empty
     *  ANewGroupID becomes the new group's ID (redo makes the same group again). */
    TZorvGroup *Group(bool IsAddUndo, const QString &ANewGroupID = QString());
    /** Groups components of one parent group; those of other parents are left out. */
    TZorvGroup *GroupItem(QList<TZorvComponent *> ASelItems, bool IsAddUndo, const QString &ANewGroupID = QString());
    /** Dissolves the single selected group of the active group; nothing otherwise. */
    void UnGroup(bool IsAddUndo, bool IsSelComsAfterUnGroup, QList<TZorvComponent *> *ResultComList = nullptr);
    /** AGroupMarked: whether the group's comment mark was set on the group rather than made from its
     *  children (then every child takes it; otherwise each keeps its own); unset, it is judged from the
     *  children the group has now (`IsCommentMarkSetOnGroup`). */
    void UnGroupItem(TZorvGroup *AGroup, bool IsAddUndo, bool IsSelComsAfterUnGroup,
                     QList<TZorvComponent *> *ResultComList = nullptr,
                     std::optional<bool> AGroupMarked = std::nullopt);
    /** The group's comment mark differs from what its children make of it (a comment when all are). */
    static bool IsCommentMarkSetOnGroup(const TZorvGroup *AGroup);

    // --- editing a group in place ----------------------------------------------------
    /** Enters AGroup: its children become editable, everything outside it is frozen.
     *  AUnGroup is the outermost group of a nested entry (nil from callers). */
    void EditGroup(TZorvGroup *AGroup, bool IsAddUndo, TZorvGroup *AUnGroup = nullptr);
    /** Leaves AGroup; an auto-sized group follows its children, which keep their page positions. */
    void EndEditGroup(TZorvGroup *AGroup, bool IsAddUndo, TZorvGroup *AUnGroup = nullptr);
    void EndEditAllGroup();
    bool ActiveGroupIsInEdit() const;
    /** The edited groups, outermost first. */
    QList<TZorvGroup *> GroupChainItems() const;
    /** How the components outside the edited group show. */
    TFreezeState FreezeState() const { return FFreezeState; }
    void SetFreezeState(TFreezeState AValue);
    bool IsFrozen(const TZorvComponent *ACom) const;
    /** Before entering a group: clearing CanGoon stops the entry. */
    std::function<void(TZorvPageWorker *Sender, TZorvGroup *AGroup, bool &CanGoon, bool IsAddUndo)> OnBeforeEditGroup;
    std::function<void(TZorvPageWorker *Sender, TZorvGroup *AGroup, bool &CanGoon, bool IsAddUndo)> OnAfterEndEditGroup;
    std::function<void(TZorvPageWorker *Sender, const QList<TZorvGroup *> &AChain)> OnGroupChainChange;

    // --- clipboard, libraries and style copy (UZorvPageWorkerClipboard.cpp) ----------
    /** Puts the active group's selection on the clipboard as a sheet and remembers
     *  a single selected component as the style source; false without a selection. */
    bool CopyComToClipboard();
    /** Pastes the clipboard's sheet into the active group (one undo step); AList gets the
     *  pasted components. Nothing when the group takes no new children or the page is locked. */
    void PasteComFromClipboard(QList<TZorvComponent *> &AList, bool IsAutoLocalPoint, QPointF AOffSetPos);
    /** The picture of the selection on the system clipboard (IsCopyContent is not used). */
    bool CopyComBitmapToClipoard(bool IsCopyContent);
    bool AddComToUserLib(IZorvUserLibAsset &AAssetComLib, const QString &AComname);
    void AddImageToUserLib(IZorvUserLibAsset &AAssetComLib, const QString &AFileName);
    /** The component whose style a style paste applies; nil once it left the page. */
    TZorvComponent *CurrentSourceStyleCom() const;
    /** ASourceCom's style onto ADestComList as one undo step. */
    void CopyComStyle(TZorvComponent *ASourceCom, const QList<TZorvComponent *> &ADestComList,
                      bool IsNotifyPropertiesChange);
    void PasteComStyleFromCurrent();
    /** The canvas as a clipboard sheet's origin and paste target. */
    ICopyHelperPageWorker &SheetContext();

    // --- IPageWorker ---------------------------------------------------------
    void NotifyPropertiesChange(QObject *ACom, const QStringList &PropNameArray, bool ForceUpdate) override;
    void NotifyComMeasured(QObject *ACom) override;
    void UpdateSelection(bool IsTrigerChangeEvent) override;
    QPointF PageScale() const override { return QPointF(FPageScale.width(), FPageScale.height()); }
    TZorvPlatform ProjectPlatform() const override { return FProjectParams.ZorvPlatform; }
    TZorvComponentSkinType SkinType() const override;
    bool IsPreview() const override { return FIsPreview; }
    bool IsLandscapePage() const override;
    bool IsLoadingContentPanelData() const override { return false; }
    bool IsValueFromInspector() const override { return FIsValueFromInspector; }
    void SetIsValueFromInspector(bool AValue) override { FIsValueFromInspector = AValue; }
    void ComVisibleChangeFromInspector(TZorvComponent *ACom, const QString &PropName, bool Visible,
                                       bool IsUpdateAtOnce) override;
    void ComEnableChangeFromInspector(TZorvComponent *ACom, const QString &PropName, bool Enable) override;
    void AddComZOrderUndoCommand(TZorvComponent *ACom, int OldZOrder, int NewZOrder) override;
    pugi::xml_document &ScratchXmlDocument() override { return FScratch; }

    // --- IComEditorHooks ---------------------------------------------------------
    void AddPropertyUndoCommand(TZorvComponent *ACom, const QList<TUndoKeyValue> &AOldValues,
                                const QList<TUndoKeyValue> &ANewValues) override;
    QPointF VerifyComPos(float AX, float AY, float AW, float AH) override
    {
        return VerifyComPos(QPointF(AX, AY), AW, AH);
    }
    /** Components ask for it after an action: the quick-action toolbar, when there is one, reads them anew. */
    void RefreshAssistToolbar() override;
    /** Handed on to OnLibraryChange (the main window switches its resource area). */
    void DispatchLibraryChange(TLibType ALibType) override;
    int SnapAlignMargin() const override { return FSnapAlignMargin; }

    // --- IGroupWorker ----------------------------------------------------------
    TZorvRootGroup *WorkerRootGroup() const override { return FRootGroup; }
    void GroupContentChanged(int AKind) override { ContentChanged(TPageContentChangedType(AKind)); }
    void RecordComLayoutRatios(TZorvComponent *ACom, float AOffsetX, float AOffsetY, TZorvComponent *AControl) override;
    void AdjustComBound(TZorvComponent *ACom, float AOffsetX, float AOffsetY, TZorvComponent *AControl) override;
    void AddComsAddUndoCommand(const QList<TZorvComponent *> &AComs) override;
    void AddComsDeleteUndoCommand(const QList<TZorvComponent *> &AComs) override;
    void AddGroupOrderUndoCommand(TZorvGroup *AGroup, const QStringList &ABefore, const QStringList &AAfter) override;
    void RefreshSelectFrame() override;
    /** The selection's box changed while the selection stayed: the frame, the
     *  link-drag bars and the quick-action toolbar fit it, the focus stays. */
    void FollowSelectionBox();
    TZorvAbstractDocument *WorkerDocument() const override;
    bool CheckCanEdit(const char *AOperation) const override;
    void CacheAllMasterChildItems(const QList<TZorvComponent *> &AItems) override;
    void BeforeComDeleted(TZorvComponent *ACom) override;
    /** Drops, from the cached master children, the interaction targets the page lacks; empties the cache. */
    void ClearMasterChildTargets();

    std::function<void(QObject *Sender, const QStringList &PropNames)> OnComPropChange;
    std::function<void(QObject *Sender, const QString &PropName, bool Enable)> OnComEnableChangeFromInspector;
    /** A component shows or hides one of its property rows (IsUpdateAtOnce: the panel lays out now). */
    std::function<void(QObject *Sender, const QString &PropName, bool Visible, bool IsUpdateAtOnce)>
        OnComVisibleChangeFromInspector;
    /** The selection changed: Sender is the page worker, or nil when nothing is selected. */
    std::function<void(TZorvPageWorker *Sender)> OnSelectedItemChange;
    /** Ctrl-click on a link flag of the selected component: follow its link. */
    std::function<void(TZorvPageWorker *Sender, const QString &AComID, const QString &ATargetPageID)> OnSkipToTargetPage;
    /** A component asks for a library of the resource area (an icon double-clicked asks for the icons). */
    std::function<void(TZorvPageWorker *Sender, TLibType ALibType)> OnLibraryChange;

    // --- curve adjuster of arrows and lines (UZorvPageWorkerCurve.cpp) ----------
    TCurvedLineAdujster *ArrowCurveAdjuster() const { return FArrowCurveAdjuster; }
    ICurveAdjuster *CurveAdjuster() const override;
    /** Attaches the adjuster to the one selected arrow or line; false (nothing done) otherwise. */
    bool ShowArrowCurveAdjuster();
    /** The component menu (also the adjuster's) and the page menu; not owned. */
    void SetComPopupMenu(QMenu *AMenu);
    void SetPageContentPopupMenu(QMenu *AMenu);
    QMenu *ComPopupMenu() const { return FComPopupMenu; }
    QMenu *PageContentPopupMenu() const { return FPageContentPopupMenu; }
    /** A press outside the adjuster's handles (Sender is the adjuster); clearing Missed takes the press. */
    std::function<void(QObject *Sender, TMouseButton AButton, TShiftState AShift, float X, float Y, bool &Missed)>
        OnArrowCurveAdjusterNotSelfAreaMouseDown;

    // --- orientation, rotate button, the loaded page's size (UZorvPageWorkerPageSize.cpp) ---------
    /** The current page's orientation; portrait without a page. */
    TZorvScreenOrientation ScreenOrientation() const;
    /** Turns the current page of a mobile project (its document and the layout); OnOrientationChanged in every case. */
    void SetScreenOrientation(TZorvScreenOrientation AValue);
    std::function<void(TZorvPageWorker *Sender, TZorvScreenOrientation ANew)> OnOrientationChanged;
    /** The screen-rotate button was clicked; without a handler the button turns the page itself. */
    std::function<void(TZorvPageWorker *Sender)> OnRotateScreen;
    void RotateButtonClick();
    void SetRotateButtonEnabled(bool AValue);
    void SetRotateButtonVisible(bool AValue);
    /** The content size of a mobile page whose project has no default page size. */
    QSizeF ViewAreaSize() const { return FViewAreaSize; }
    void SetViewAreaSize(const QSizeF &AValue);
    /** A shot of APage (the current page when null) rendered by the export side with these options; the page
     *  that was current is loaded again afterwards, also when the shot failed. Null on failure. */
    QImage CreateScreenShotByScale(double AScale, TZorvPage *APage, bool AOnlyContent, bool IsBgTransparent,
                                   bool IsAddBorder, bool IsIncludeOutComs, bool IsIncludeCommentComs,
                                   bool IsIncludeOutCommentComs);

    /** Whether the page's document holds what the canvas holds (UCanvasWriteBack.h):
     *  the page's change code when it last did, and whether the editor announced a
     *  change of the canvas since. */
    struct TCanvasStoredState
    {
        QString ChangeCode;
        bool Touched = false;
    };
    TCanvasStoredState &CanvasStoredState() { return FCanvasStored; }
    const TCanvasStoredState &CanvasStoredState() const { return FCanvasStored; }

Q_SIGNALS:
    /** A group was entered or left: overlays that follow the edited group refresh. */
    void GroupChainChanged();

protected:
    /** Snap lines of the selection frame across the page (UZorvPageWorkerOverlay.cpp). */
    void drawForeground(QPainter *APainter, const QRectF &ARect) override;
    void doLoad(TZorvPage *APage, bool DelayFreeCom, bool NeedSave);
    void doLoadPageInPreviewState(TZorvPage *APage, const std::function<void()> &AfterProc, int AfterProcDelay,
                                  bool DelayFreeCom, bool NeedSave);
    /** Sets the page content's size and the scene rect around it. */
    void ApplyPageSize(const QSize &ASize);
    void UpdateSceneRect();
    /** Zooms to AValue (clamped) keeping the scene point AAnchor on the same view point. */
    void ApplyScaleAround(double AValue, const QPointF &AAnchor);
    /** Takes a new shell size after a content size change and tells the listeners. */
    void DoAdjustSize(const QSizeF &AShellSize, const QSizeF &AOldContentSize);
    void SetCurrentPageInternal(TZorvPage *APage);
    /** The frame fits the selection, then the link-drag bars and the toolbar follow it. */
    void FitSelectFrame(bool ATakeFocus);

    TZorvProjectParams FProjectParams;
    QGraphicsScene *FScene = nullptr;
    TZorvPageWorkerContent *FContent = nullptr;
    QGraphicsItem *FShellFrame = nullptr;
    QMarginsF FShellFramePadding;
    QPointer<TZorvPage> FCurrentPage;
    std::unique_ptr<TUndoManager> FUndoManager;
    TPageWorkerStatus FWorkerStatus = WsInitialling;
    bool FIsPreview = false;
    bool FIsLoaded = false;
    /** An undo or redo ran since the page was loaded: the canvas may differ from what the
     *  page holds though the page is not marked (undone back to its last save). */
    bool FHistoryRanSinceLoad = false;
    QSet<QString> FRemovedPageIDs;
    TCanvasStoredState FCanvasStored;
    bool FIsCanEdit = true;
    QSizeF FPageScale{1, 1};
    TMessageSubscription FLockSubscription;
    /** The page's top-level components on a grid of cells, for finding the one
     *  under a point without walking the page; rebuilt after any change. */
    struct THitIndex
    {
        bool Dirty = true;
        QRectF Bounds;
        double CellW = 1, CellH = 1;
        int Cols = 0, Rows = 0;
        /** Cell k holds Entries[Starts[k]] .. Entries[Starts[k + 1] - 1]: item
         *  numbers, bottom to top (one block, not a list per cell). */
        std::vector<int> Starts, Entries;
    };
    void BuildHitIndex() const;
    TZorvComponent *FindTopMostIn(TZorvGroup *AGroup, const QPointF &APoint, bool IsIgnoreHitTest,
                                  bool IsIgnoreVisible, bool IsIgnoreIShow) const;
    mutable THitIndex FHitIndex;
    TZorvRootGroup *FRootGroup = nullptr;
    TZorvGroup *FActiveGroup = nullptr;
    TZorvSelectFrame *FSelFrame = nullptr;
    TZorvTopLayer *FTopLayer = nullptr;
    std::unique_ptr<TZorvCanvasBackground> FCanvasBackground;
    TZorvAbstractDocument *FDocument = nullptr;
    bool FIsValueFromInspector = false;
    /** The gap snapping keeps from the page's edges and between components (and inside a shape). */
    int FSnapAlignMargin = 10;
    bool FIsDisplayLinkArea = false;
    bool FIsDisplayLinkAreaWhenHover = false;
    /** The after-paint layer and the input dispatcher of the scene. */
    void InitCanvasLayers();
    void InitCurveAdjuster();
    void InitRotateButtonPress();
    /** The page document's size at a load (zero when it has none), by platform and device frame; AFallback
     *  when nothing else gives a size. */
    void ApplyPageSize(const QSizeF &ASize, const QSizeF &AFallback);
    void ReLayoutByOrientation();
    QSizeF FViewAreaSize;
    bool FRotateButtonVisible = true;
    /** Follows a selection change: the adjuster for one arrow or line, else closed. */
    void SyncCurveAdjuster();
    bool CurveAdjusterNotSelfAreaMouseDownProc(QObject *Sender, TMouseButton AButton, TShiftState AShift, QPointF APos);
    TCurvedLineAdujster *FArrowCurveAdjuster = nullptr;
    QPointer<QMenu> FComPopupMenu, FPageContentPopupMenu;
    TMessageSubscription FCurveClearSubscription;
    TZorvPageZoom FZoom;
    QTimer *FAutoScrollTimer = nullptr;
    bool FIsAutoScrolling = false;
    QSizeF FOldContentSize;
    QSizeF FShellSize;
    QGraphicsPixmapItem *FRotateButton = nullptr;
    pugi::xml_document FScratch;
    // Editing a group in place: the chain of edited groups and the frozen components
    // with the opacity each had before it was frozen.
    struct TFrozenCom
    {
        QPointer<TZorvComponent> Com;
        qreal Opacity = 1;
    };
    QList<QPointer<TZorvGroup>> FGroupChainItems;
    QList<TFrozenCom> FFreezeComItems;
    TFreezeState FFreezeState = FsLightVisible;
    void FreezeCom(TZorvComponent *ACom);
    void UnfreezeSiblings(TZorvGroup *AGroup);
    void RaiseGroupChainChange();
    QPointer<TZorvComponent> FCurrentSourceStyleCom;
    QList<QPointer<TZorvComponent>> FAllMasterChildItems;
    std::unique_ptr<ICopyHelperPageWorker> FSheetContext;
};

/** ARect with as much again around it on every side (at least 10,000 units): as far as a view
 *  wider than the page, or a component moved off it, can show. */
QRectF ZvReachAroundPage(const QRectF &ARect);
