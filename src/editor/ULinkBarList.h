#pragma once

#include <platform/ZvMessaging.h>

#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>

#include <functional>

class TZorvComponent;
class TZorvLinkDragButtonBar;
class TZorvLinkTargetPageThumbPanel;
class TZorvPage;
class TZorvPageWorker;

/**
 * The link-drag button bars of the page worker: one bar per link of the one
 * selected component, as widgets over the worker's viewport. Each bar's place
 * is worked out in the component's coordinates (PlaceLinkBar) and goes through
 * the work area's one scene-to-viewport mapping, so bars follow zoom and scroll.
 *
 * Lives as a child of its worker; LinkBarList() finds or makes it.
 */
class TZorvLinkBarList : public QObject
{
    Q_OBJECT
public:
    explicit TZorvLinkBarList(TZorvPageWorker *AWorker);
    ~TZorvLinkBarList() override;

    /** The bars, in the order of the component's links. */
    QList<TZorvLinkDragButtonBar *> Bars() const;
    /** The component the bars belong to (null when there are none). */
    TZorvComponent *BarCom() const { return FBarCom.data(); }
    bool IsAllLinkItemsHoriLayout() const { return FIsAllLinkItemsHoriLayout; }

    /** Rebuilds the bars for the current selection. */
    void CreateLinkBars();
    /** The selection changed: rebuilds the bars when another component (or another
     *  number of links) is selected, else lays them out again. */
    void SelectionChanged();
    /** Decides the row layout, then lays the bars out now or after 1 ms. */
    void ResetLinkDragButtonbars(bool IsNeedDelay);
    /** The layout put off by ResetLinkDragButtonbars has not run yet. */
    bool IsLayoutDelayed() const { return FDelayPending; }
    void LayoutLinkBars();
    /** Lays the bars out and shows those that may be shown. */
    void RefreshLinkBarsVisibility();
    void HideLinkDragButtonbars();
    /** Hides the bars until the pointer next moves over the page (a property set from a
     *  handle: the bars would stand where the old value put them). */
    void HideLinkDragButtonbarsUntilMouseMove();
    bool IsShowLinkDragButtonByMouseMove() const { return FIsShowLinkDragButtonByMouseMove; }
    /** The pointer moved over the page: bars held back until then are shown. */
    void MouseMovedOverPage();
    /** Releases every bar (after the current event) and empties the list. */
    void RemoveLinkDragButtonbars();

    /** The link target page's thumbnail at APos (the window's coordinates); nothing for a null
     *  page. The panel is made on first use, over the worker's window. */
    void ShowLinkTargetPageThumbPanel(TZorvPage *ATargetPage, QPointF APos);
    /** Remembers the shown page and place, then hides the panel. */
    void HideLinkTargetPagePanel();
    TZorvLinkTargetPageThumbPanel *ThumbPanel() const;
    TZorvPage *OldPageThumbTargetPage() const;
    QPointF OldPageThumbPos() const { return FOldPageThumbPos; }

    /** Raised after new bars were made (the drag manager hooks their handles). */
    std::function<void(TZorvComponent *ACom, const QList<TZorvLinkDragButtonBar *> &ABars)> OnBarsCreated;

private:
    TZorvComponent *SingleSelected() const;
    bool AreAllLinkBarsLinked() const;

    TZorvPageWorker *FWorker;
    QList<QPointer<TZorvLinkDragButtonBar>> FBars;
    QPointer<TZorvComponent> FBarCom;
    bool FIsAllLinkItemsHoriLayout = false;
    bool FDelayPending = false;
    /** The selected component has no link yet: its one bar carries none until its first use. */
    bool FLinkPending = false;
    bool FIsShowLinkDragButtonByMouseMove = false;
    QPointer<TZorvLinkTargetPageThumbPanel> FThumbPanel;
    QPointer<TZorvPage> FOldPageThumbTargetPage;
    QPointF FOldPageThumbPos;
    TMessageSubscription FClearSubscription;
};

/** The worker's bar list, made on first use. */
TZorvLinkBarList &LinkBarList(TZorvPageWorker &AWorker);
/** The list when one was made, else null (the worker's hooks never make one). */
TZorvLinkBarList *FindLinkBarList(const TZorvPageWorker &AWorker);
