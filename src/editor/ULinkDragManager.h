#pragma once

#include "ULinkTargetIndicator.h"

#include <document/UZorvLinksData.h>
#include <platform/ZvInput.h>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>

class IProjectDisplay;
class IUndoValue;
class TZorvAbstractNode;
class TZorvComponent;
class TZorvGroup;
class TZorvLinkDragButton;
class TZorvLinkDragButtonBar;
class TZorvPage;
class TZorvPageWorker;

/**
 * The project tree as a link drag sees it: which node's row lies under a
 * point, where a node's row is and whether it is in view, and the tree's two
 * drag modes (scroll near the ends, highlight the row under the mouse). The
 * project tree implements it; points and rectangles are in the tree control's
 * coordinates.
 */
class IProjectTreeLookup
{
public:
    virtual ~IProjectTreeLookup() = default;
    virtual QWidget *TreeControl() const = 0;
    /** The node of the row under APoint; null over no row. */
    virtual TZorvAbstractNode *NodeAt(const QPointF &APoint) const = 0;
    /** The node has a row in the tree. */
    virtual bool HasItem(TZorvAbstractNode *ANode) const = 0;
    /** The node of the row above ANode's row in the hierarchy; null for a top row. */
    virtual TZorvAbstractNode *ParentItem(TZorvAbstractNode *ANode) const = 0;
    virtual bool IsItemExpanded(TZorvAbstractNode *ANode) const = 0;
    virtual QRectF ItemRect(TZorvAbstractNode *ANode) const = 0;
    virtual TItemInVisualAreaMode ItemInVisualArea(TZorvAbstractNode *ANode) const = 0;
    /** Both drag modes on or off. */
    virtual void SetLinkDragModes(bool AOn) = 0;
    virtual void SetMoveOverItem(TZorvAbstractNode *ANode) = 0;
};


/**
 * The transparent layer over the main window's content while a link is
 * dragged: it draws the rubber line from the handle to the mouse and outlines
 * what would receive the link. All points are in its own coordinates (it sits
 * at the window content's origin).
 */
class TPageLinkSniffer : public QWidget
{
    Q_OBJECT
public:
    explicit TPageLinkSniffer(QWidget *AMainForm);

    QPointF AnchorPos() const { return FLinkAnchorPos; }
    void SetAnchorPos(QPointF P);
    QPointF StartPos() const { return FLinkStartPos; }
    void SetStartPos(QPointF P);
    QRectF ProjectTreeRect() const { return FProjectTreeRect; }
    void SetProjectTreeRect(const QRectF &R);

    /** What would receive the link: a component or a page's tree node (one at most). */
    TZorvComponent *ActiveCom() const { return FActiveCom.data(); }
    TZorvAbstractNode *ActiveNode() const { return FActiveNode.data(); }
    bool HasActiveItem() const { return FActiveCom || FActiveNode; }
    void SetActiveCom(TZorvComponent *C);
    void SetActiveNode(TZorvAbstractNode *N);
    void ClearActiveItem();
    bool ActiveEnabled() const { return FActiveEnabled; }
    void SetActiveEnabled(bool V) { FActiveEnabled = V; }
    int StackPanelSniffIndex() const { return FStackPanelSniffIndex; }
    void SetStackPanelSniffIndex(int I) { FStackPanelSniffIndex = I; }
    /** The slot rectangles of the active panel with their labels, in the sniffer's
     *  coordinates (set by the manager; drawn while the panel is active). */
    struct TSlot
    {
        QRectF Rect;
        QString Text;
    };
    void SetSlots(const QList<TSlot> &ASlots, bool AIsContentPanel);
    /** The active component's outline, in the sniffer's coordinates. */
    void SetActiveRect(const QRectF &R) { FActiveRect = R; }

    void MouseMove(TShiftState AShift, QPointF APos);
    void MouseUp(TMouseButton AButton, TShiftState AShift, QPointF APos);

    std::function<void(QObject *Sender, TShiftState AShift, QPointF APos)> OnAnchorMove;
    std::function<void(QObject *Sender)> OnStop;

    static constexpr quint32 LinkColor = 0xFF461F;
    static constexpr quint32 InactiveColor = 0x41C7D6;
    /** An RGB colour at an opacity, as the line and fills use it. */
    static QColor OpacityColor(quint32 ARgb, double AOpacity);

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;

private:
    QPointF FLinkAnchorPos, FLinkStartPos;
    QPointer<TZorvComponent> FActiveCom;
    QPointer<TZorvAbstractNode> FActiveNode;
    bool FActiveEnabled = false;
    QRectF FProjectTreeRect;
    QRectF FActiveRect;
    int FStackPanelSniffIndex = -1;
    QList<TSlot> FSlots;
    bool FSlotsAreContentPanel = false;
};

/**
 * Link dragging from the handles of the selected component: hooks the
 * handles, runs the sniffer from a press to the release, sets the link's
 * target page on a drop over a page of the project tree (one "LinkContent"
 * step), hands a drop on a component to the target pick (queued, so the
 * dialog opens after the drop was handled), prompts after a drop on nothing,
 * and shows the link-target indicators while a handle is hovered.
 *
 * One per main window. AMainForm is the window content the overlays cover.
 */
class TZorvLinkDragManager : public QObject
{
    Q_OBJECT
public:
    explicit TZorvLinkDragManager(QWidget *AMainForm);
    ~TZorvLinkDragManager() override;

    TZorvPageWorker *PageWorker() const { return FPageWorker.data(); }
    void SetPageWorker(TZorvPageWorker *AWorker) { FPageWorker = AWorker; }
    /** The project tree's display (thumbnail zoomer) and its item lookup; either may be null.
     *  Each is let go when its control is destroyed: a reload frees the tree and shows the
     *  first page of the new one before the window hands that one over. */
    void SetProjectDisplay(IProjectDisplay *ADisplay);
    void SetProjectTree(IProjectTreeLookup *ATree);
    IProjectDisplay *ProjectDisplay() const { return FProjectDisplay; }
    IProjectTreeLookup *ProjectTree() const { return FProjectTree; }
    bool ProjectPanelVisible() const { return FProjectPanelVisible; }
    void SetProjectPanelVisible(bool V) { FProjectPanelVisible = V; }

    void HookButtons(TZorvComponent *ASelCom, const QList<TZorvLinkDragButton *> &AItems);
    void HookButton(TZorvComponent *ASelCom, TZorvLinkDragButton *ABtn);
    void HookButtonBar(TZorvComponent *ASelCom, const QList<TZorvLinkDragButtonBar *> &ABars);

    /** The line starts again at the handle's centre (the handle may have moved). */
    void UpdateStartPos();
    /** Sets the dragged handle's link to a page (empty: removes the target). */
    void UpdateComLink(const QString &ANewTargetID, const QString &ANewTargetTitle);

    void ShowLinkTargetIndicator(TZorvComponent *ASourceCom, const TTriggerRecord &ATrigger, bool IsShowPageTarget,
                                 bool IsShowComTarget);
    void HideLinkTargetIndicator();
    QList<TZorvLinkTargetIndicator *> Indicators() const;

    // Handlers (public so that other handles and tests can drive them).
    void DoDragButtonMouseDown(QObject *Sender, TMouseButton AButton, TShiftState AShift, QPointF APos);
    void DoDragButtonMouseEnter(QObject *Sender);
    void DoDragButtonMouseLeave(QObject *Sender);
    /** AX, AY in the main form's coordinates. */
    void DoSnifferAnchorMove(QObject *Sender, TShiftState AShift, QPointF APos);
    void DoSnifferStop(QObject *Sender);

    TPageLinkSniffer *Sniffer() const { return FLinkSniffer.data(); }
    TZorvLinkDragButton *CurrentDragButton() const { return FCurrentLnkDragBtn.data(); }
    TZorvComponent *SelCom() const { return FSelCom.data(); }
    bool IsLinkDragging() const { return FIsLinkDragging; }

    /** The main window applies a link change as a property change with undo. */
    std::function<void(const QList<TZorvComponent *> &AComs, const QString &APropName, const QVariant &AValue,
                       int ALinkIndex, bool IsRemoveAction, IUndoValue *AUndoValue, bool IsUpdateSelection)>
        OnLinkPropertyChange;
    std::function<void(QObject *Sender)> OnLinkDragManagerStart;
    std::function<void(QObject *Sender)> OnLinkDragManagerEnd;
    /** A drop on a component: raised from the event loop after the drop was handled.
     *  AParamName is "SelecedIndex" with the slot index for stacked and content panels. */
    std::function<void(QObject *Sender, TZorvComponent *ASourceCom, TInteractiveEntry *AEntry,
                       const QString &ANewTargetID, const QString &AParamName, const QVariant &AValue)>
        OnInteractiveTargetSelect;

private:
    QPointF ToForm(QWidget *AFrom, QPointF AP) const;
    QRectF SceneRectToForm(const QRectF &AScene) const;
    QPointF SceneToForm(QPointF AScene) const;
    QPointF HandleCentre() const;
    void UpdateSniffIndex(QPointF APos);
    void SelectInteractiveTarget(const QString &ATargetID);
    void StopStackPanelPreview();
    QRectF TreeRectInForm() const;

    QPointer<QWidget> FMainForm;
    QPointer<TZorvComponent> FSelCom;
    QPointer<TZorvPageWorker> FPageWorker;
    IProjectDisplay *FProjectDisplay = nullptr;
    QMetaObject::Connection FProjectDisplayGone;
    IProjectTreeLookup *FProjectTree = nullptr;
    QMetaObject::Connection FProjectTreeGone;
    QPointer<TPageLinkSniffer> FLinkSniffer;
    QPointer<TZorvLinkDragButton> FCurrentLnkDragBtn;
    QList<QPointer<TZorvLinkTargetIndicator>> FIndicatorList;
    TLinkTargetIndicatorLineMode FLinkTargetIndicatorLineMode = imShowNear;
    QPointer<TZorvComponent> FBeforActiveItem;
    bool FProjectPanelVisible = true;
    QList<QPointer<TZorvLinkDragButton>> FLinkDragButtonItems;
    bool FIsLinkDragging = false;
};

/**
 * What the main window does for the canvas: the worker's bars are hooked as
 * they are made, a link change is applied to the worker as one "LinkContent"
 * step, and a drop on a component runs the process's target pick
 * (InteractiveTargetSelector: the event and command dialog, one interaction step).
 */
void ConnectLinkDragManager(TZorvLinkDragManager &AManager, TZorvPageWorker &AWorker);
