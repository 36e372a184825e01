#pragma once

#include <QList>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>

class QLabel;
class QScrollBar;
class TZorvComponent;

/**
 * A transparent layer that blocks a panel the user may not work in: while
 * locked it takes every click and shows the not-allowed cursor; unlocked,
 * it lies hidden, so the mouse reaches what is below whatever way the
 * window system delivers it. Draws nothing itself.
 */
class TZorvLockLayer : public QWidget
{
    Q_OBJECT
public:
    explicit TZorvLockLayer(QWidget *AOwner);
    bool IsLocked() const { return FIsLocked; }
    /** Locked layers take the mouse and come to the front; unlocked ones hide. */
    void SetIsLocked(bool AValue);
    /** What the owner asks is kept for the next lock: an unlocked layer stays hidden. */
    void setVisible(bool AVisible) override;

protected:
    virtual void DoLockChanged(bool) {}
    void mousePressEvent(QMouseEvent *AEvent) override;
    void mouseReleaseEvent(QMouseEvent *AEvent) override;
    void wheelEvent(QWheelEvent *AEvent) override;

    bool FIsLocked = false;

private:
    bool FOwnerHidden = false;
    bool FHiddenByUnlock = false;
};

/**
 * The lock layer over the page of a team project that may not be edited:
 * a click shows a message panel (a no-entry icon, "The current page can't be
 * edited." and a clickable "Click here to edit." that asks for the page's
 * lock through OnChangeLock).
 */
class TZorvPageWorkerLockLayer : public TZorvLockLayer
{
    Q_OBJECT
public:
    explicit TZorvPageWorkerLockLayer(QWidget *AOwner);
    ~TZorvPageWorkerLockLayer() override;

    /** Hides the message panel. */
    void HidePanel();
    bool IsPanelVisible() const;
    QWidget *Panel() const { return FBackground; }
    QWidget *CloseIcon() const { return FCloseIcon; }
    QLabel *LockText() const { return FLockText; }
    QLabel *Text() const { return FText; }
    bool IsCanUnlock() const { return FIsCanUnlock; }
    /** False when another user holds the lock: the icon turns to the warning colour. */
    void SetIsCanUnLock(bool AValue);
    /** The icon's colour now. */
    QColor IconColor() const;

    std::function<void(TZorvPageWorkerLockLayer *)> OnChangeLock;

protected:
    void DoLockChanged(bool AValue) override;
    void mousePressEvent(QMouseEvent *AEvent) override;
    void mouseMoveEvent(QMouseEvent *AEvent) override;
    void leaveEvent(QEvent *AEvent) override;
    void resizeEvent(QResizeEvent *AEvent) override;
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void ShowPanel();
    void UpdateCursorAt(const QPointF &APos);

    QWidget *FBackground = nullptr;
    QWidget *FIcon = nullptr;
    QWidget *FCloseIcon = nullptr;
    QLabel *FText = nullptr;
    QLabel *FLockText = nullptr;
    bool FIsCanUnlock = true;
    bool FCloseHovered = false;
};

/**
 * What the format painter needs of the work area and its page editor.
 * Points are in the painter layer's coordinates unless named otherwise.
 */
class IFormatPainterHost
{
public:
    virtual ~IFormatPainterHost() = default;
    /** The work scroll area's rectangle in layer coordinates. */
    virtual QRectF WorkAreaRect() const = 0;
    /** A layer point in the coordinates of the page content. */
    virtual QPointF LayerToContent(const QPointF &APoint) const = 0;
    /** A layer point in the coordinates of the active group. */
    virtual QPointF LayerToActiveGroup(const QPointF &APoint) const = 0;
    virtual float Zoom() const = 0;
    /** The active group's single selected component; nil unless exactly one is selected. */
    virtual TZorvComponent *SelectedSource() const = 0;
    /** The topmost component at a content point, whatever its hit test, visibility and state. */
    virtual TZorvComponent *TopMostComAt(const QPointF &AContentPoint) const = 0;
    virtual QList<TZorvComponent *> ActiveGroupItems() const = 0;
    /** Applies @p ASource's style to @p ATargets as one undo step. */
    virtual void CopyComStyle(TZorvComponent *ASource, const QList<TZorvComponent *> &ATargets) = 0;
    /** The work area's scroll bars (nil when it has none) and what scrolls the page. */
    virtual QScrollBar *WorkHScrollBar() const = 0;
    virtual QScrollBar *WorkVScrollBar() const = 0;
    virtual void doHScrollChange(int AValue) = 0;
    virtual void doVScrollChange(int AValue) = 0;
};

/**
 * The format painter: a transparent layer over the main window. While open,
 * a click on a component gives it the style of the component selected at the
 * press; a rubber band over empty page area gives it to every component the
 * band takes in. Its own scroll bars keep the page scrollable.
 */
class TFormatPainterLayer : public QWidget
{
    Q_OBJECT
public:
    explicit TFormatPainterLayer(QWidget *AOwner);
    void SetPageWorker(IFormatPainterHost *AHost) { FPageWorker = AHost; }
    bool GetIsOpen() const { return FIsOpen; }
    void SetIsOpen(bool AValue);
    bool IsSelecting() const { return FIsSelecting; }
    QRectF SelRect() const { return FSelRect; }
    QScrollBar *HScrollBar() const { return FHScrollBar; }
    QScrollBar *VScrollBar() const { return FVScrollBar; }

    /** The band's test for one component (Alt inverts the touching rule). */
    static bool IsInScope(TZorvComponent *ACom, const QRectF &AGroupRect, bool AAltHeld);

    std::function<void(TFormatPainterLayer *)> OnClose;

protected:
    void mousePressEvent(QMouseEvent *AEvent) override;
    void mouseMoveEvent(QMouseEvent *AEvent) override;
    void mouseReleaseEvent(QMouseEvent *AEvent) override;
    void wheelEvent(QWheelEvent *AEvent) override;
    void paintEvent(QPaintEvent *AEvent) override;

private:
    QRectF BandInGroup(const QRectF &ABand) const;

    bool FIsOpen = false;
    IFormatPainterHost *FPageWorker = nullptr;
    QScrollBar *FHScrollBar = nullptr;
    QScrollBar *FVScrollBar = nullptr;
    QRectF FSelRect;
    QPointF FSelAnchorPoint;
    QPointF FMousePt;
    bool FIsSelecting = false;
};
