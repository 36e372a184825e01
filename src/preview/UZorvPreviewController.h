// The preview controller: turns the page editor's canvas into a player of the
// prototype, page by page, with links, transitions, history and the panels around it.
#pragma once

#include "UPreviewLayers.h"
#include "UPreviewType.h"

#include <document/UZorvLinksData.h>
#include <foundation/UZorvEnums.h>
#include <platform/ZvInput.h>

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class IScrollViewCom;
class QMenu;
class QVariantAnimation;
class TFormUIManager;
class TFrame_PreviewControllerPanel;
class TFrame_navigateBar;
class TFrm_PageRemark;
class TPageView;
class TProjectManager;
class TZorvPage;
class TZorvPageWorkContainer;
class TZorvPageWorker;
class TZorvComponent;

/**
 * Lies over the work area (client-aligned, taking no mouse itself) while the
 * canvas, switched into preview state, plays the pages. Its panels and layers
 * are widgets over the work area beside it; input reaches it through the
 * application's input hooks (ReadyContinue installs them, Stop removes them).
 */
class TZorvPreviewController : public QWidget
{
    Q_OBJECT
public:
    /** AParent: the work area it lies over. */
    explicit TZorvPreviewController(QWidget *AParent);
    ~TZorvPreviewController() override;

    void SetOnFullScreenChange(std::function<void(bool)> AProc);
    void SetPageworkeContainer(TZorvPageWorkContainer *AContainer);
    void SetPageworker(TZorvPageWorker *AWorker);
    void SetProjectManager(TProjectManager *AManager);
    /** The hooks' registry (the application's by default). */
    void SetUIManager(TFormUIManager *AManager);

    void Start(int ADelay);
    void ReadyContinue();
    void Stop();
    void SkipPage(TZorvLink *ALink);
    void SkipPage(TZorvPage *APage);
    void GoBack();
    void DoNavigate(TNavigateType AType);
    void SetIsFullScreen(bool AValue);
    void RefreshPageworkerWhenPageChange();
    QImage MakeScreenshotWithNotScenceScale();
    QImage MakeScreenshotScaleSize(QSizeF AScale);

    bool IsStarted() const { return FIsStarted; }
    bool IsTerminate() const { return FIsTerminate; }
    float OffsetLeft() const { return FOffsetLeft; }
    QList<TZorvPage *> BackPageList() const;
    QList<TZorvPage *> NextPageList() const;
    TZorvPage *LastOpenPage() const { return FLastOpenPage.data(); }
    TZorvPage *OldPage() const { return FOldPage.data(); }
    bool IsBlockMoveProc() const { return FIsBlockMoveProc; }
    bool IsDelayStartLoadInteractive() const { return FIsDelayStartLoadInteractive; }
    TZorvPageWorker *PageWorker() const { return FPageWorker.data(); }

    TFrame_PreviewControllerPanel *LeftPanel() const { return FLeftPanel; }
    TFrame_navigateBar *NavigateBar() const { return FNavigateBar; }
    TFrm_PageRemark *PageRemark() const { return FPageRemark; }
    TPreviewCommontLayer &CommontLayer() { return FCommontLayer; }
    TRemarkLayer *RemarkLayer() const { return FRemarkLayer; }
    TSelectLayer *SelectLayer() const { return FSelectLayer; }
    /** The transition player; null before the first transition. */
    TPageView *PageView() const { return FPageView; }
    /** The clock of the transitions' delayed starts (tests); passed to the player. */
    void SetTransitionScheduler(std::function<void(int, std::function<void()>)> AScheduler);
    /** The hotspot flash is running. */
    bool IsFlashing() const;
    /** The scroll values of the tall phone page's clip area (zero after every page load). */
    QPointF ClipAreaScrollValue() const { return FClipAreaScrollValue; }
    /** The clip-area scroll view of the shown page while it is followed, else null. */
    IScrollViewCom *ClipAreaView() const;
    QVariantAnimation *FlashAni() const { return FFadeAni; }

    std::function<void(QObject *Sender)> OnStartPreviewvBefore;
    std::function<void(QObject *Sender)> OnEndPreviewAfter;
    /** A page was loaded into the canvas in preview (the session hooks its components). */
    std::function<void(TZorvPage *APage)> OnPageShown;

    // --- display and input ---------------------------------------------------------------
    void ApplyDisplayOptions();
    /** Lays the page out in the work area (preview, or the editor's variant after Stop). */
    void LayoutPage(bool AResetScroll, bool AIsPreview = true);
    void PlaceCommentLayer();
    void ToggleControllerPanel();
    void TogglePageRemark();
    void CopyAllText();
    void ShowSelectLayer();
    void StartHotspotFlash();
    void StopHotspotFlash();

    // The input hooks (public so the registry's hook objects can name them).
    void HookKeyDown(QObject *Sender, quint16 &Key, QChar &KeyChar, TShiftState Shift);
    void HookKeyUp(QObject *Sender, quint16 &Key, QChar &KeyChar, TShiftState Shift);
    void HookMouseDown(QObject *Sender, TMouseButton Button, TShiftState Shift, float X, float Y);
    void HookMouseMove(QObject *Sender, TShiftState Shift, float X, float Y);

protected:
    void resizeEvent(QResizeEvent *E) override;
    bool eventFilter(QObject *AObject, QEvent *AEvent) override;

private:
    void DoSkipPage();
    void PageLoadedSteps();
    void AfterSkipPageLoaded(bool ATransition);
    void PageSkiped();
    void EndPreview();
    void AttachComments();
    void DetachComments();
    void SetRemarkFlagsVisible(bool AValue);
    void StartLoadInteractions();
    void LoadTarget(TZorvPage *APage, std::function<void()> AAfter, int ADelay, bool ADelayFree);
    QImage PageSnapshot();
    void RemoveHooks();
    void ShowPageRemarkAsOption(bool AAnimated);
    bool IsMobileProject() const;
    TZorvPlatform Platform() const;
    void PlaceNavigateBar();
    QWidget *Host() const;
    void HookClipAreaScrollView();
    void UnhookClipAreaScrollView();
    /** A wheel over a scroll view of the page scrolls that view; true when one took it. */
    bool WheelScrollView(const QPointF &AViewportPoint, int ADelta);

    TPreviewCommontLayer FCommontLayer;
    TFrame_PreviewControllerPanel *FLeftPanel = nullptr;
    TFrame_navigateBar *FNavigateBar = nullptr;
    QPointer<TZorvPageWorker> FPageWorker;
    TProjectManager *FProjectManager = nullptr;
    QPointer<QMenu> FPopupMenu, FParentPopupMenu;
    double FOldPageWorkerScale = 1;
    TShellOS FOldShellOS = SoIOS;
    TShellDrawMode FOldShellDrawMode = SmNormal;
    QList<QPointer<TZorvPage>> FBackPageList, FNextPageList;
    QPointer<TZorvPage> FOldPage;
    QPointer<TZorvPageWorkContainer> FPageworkContainer;
    std::function<void(QObject *)> FOldOnShellChange;
    TTrackedPtr<TZorvLink> FCurrentSkipLink;
    TPageView *FPageView = nullptr;
    QPointer<TZorvPage> FTargetPage;
    bool FIsDelayStartLoadInteractive = false;
    bool FIsTerminate = false;
    TRemarkLayer *FRemarkLayer = nullptr;
    TSelectLayer *FSelectLayer = nullptr;
    bool FIsBlockMoveProc = false;
    float FOffsetLeft = 0;
    QPointer<TZorvPage> FLastOpenPage;
    std::function<void(bool)> FOnFullScreenChange;
    std::function<void(TZorvPageWorker *, double, double)> FOldPageworkerZoomChange;
    std::function<void(TZorvPageWorker *, TZorvPage *)> FOldAfterPageLoad;
    bool FIsStarted = false;
    std::function<void(TZorvPageWorkContainer *)> FOldOnScrollAreaValueChange;
    QVariantAnimation *FFadeAni = nullptr;
    TFrm_PageRemark *FPageRemark = nullptr;
    TShellOS FOldMobilePreviewShellOS = SoIOS;
    bool FKeyPress = false;
    TFormUIManager *FUIManager = nullptr;
    bool FHooked = false;
    bool FOldStopHook = false;
    bool FOldRulers = false;
    QColor FOldBackground;
    bool FStopping = false;
    std::function<void(int, std::function<void()>)> FTransitionScheduler;
    QPointer<TZorvComponent> FClipAreaCom;
    std::function<void(IScrollViewCom *, const QPointF &)> FOldOnClipAreaScroll;
    QPointF FClipAreaScrollValue;
    QPointer<QWidget> FWheelViewport;
};
