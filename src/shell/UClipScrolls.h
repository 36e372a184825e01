#pragma once

#include <components/UZorvComInput.h>

#include <QGraphicsObject>
#include <QPointer>
#include <QRectF>
#include <QSize>

#include <functional>

class QGraphicsSimpleTextItem;
class TZorvPageWorker;

/**
 * One handle of the clip band: a tag pointing left, 20 x 11, whose centre line
 * is its value. While it is dragged a label beside it shows the value in page
 * pixels.
 */
class TClipScrollControlPoint : public QGraphicsObject
{
    Q_OBJECT
public:
    explicit TClipScrollControlPoint(QGraphicsItem *AParent = nullptr);

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *APainter, const QStyleOptionGraphicsItem *, QWidget *) override;

    /** The centre line in the band's coordinates. */
    double Value() const { return y() + Height / 2; }
    void SetValue(double AValue);
    bool IsDragging() const { return FIsDrag; }
    /** The pointer in scene coordinates: pressed on the handle, moved, released. */
    void PressAt(const QPointF &AScenePos);
    void MoveTo(const QPointF &AScenePos);
    void Release();

    QColor Color, HoverColor, DownColor, BorderColor;
    std::function<void(TClipScrollControlPoint *)> OnPressDown, OnPressUp, OnPressMove;
    /** Asked for the new top while dragging: the band limits it. */
    std::function<double(TClipScrollControlPoint *, double)> OnLimitTop;
    /** The value as the label shows it (page pixels). */
    std::function<int(double)> OnLabelValue;

    static constexpr double Height = 12;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *AEvent) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *AEvent) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *AEvent) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent *AEvent) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *AEvent) override;

private:
    void UpdateLabel();
    QColor FFill;
    bool FIsDrag = false;
    double FDragStartY = 0;
    double FDragStartTop = 0;
    QGraphicsSimpleTextItem *FText = nullptr;
};

/**
 * The clip and scroll band of a phone or tablet page: two handles in a 24 pixel
 * strip right of the page set the top and bottom of the part that scrolls in the
 * prototype. While a handle is pressed the band lies over the page and shades the
 * fixed top and bottom areas, the scrolling part and the part a screen shows at
 * once; otherwise it lies under the page and only its handles show.
 *
 * It is an item of the editor's scene beside the page content, so it follows
 * zoom and scrolling with the page.
 */
class TClipScrollWorker : public QGraphicsObject, public IZorvMouseTarget
{
    Q_OBJECT
public:
    explicit TClipScrollWorker(QGraphicsItem *AParent = nullptr);
    ~TClipScrollWorker() override;

    /** The canvas's presses come through its dispatcher: the band sees them before the page. */
    void AttachToDispatcher(TZorvInputDispatcher *ADispatcher);
    bool TargetHitTest(const QPointF &AScenePos) const override;
    void TargetMouseDown(TMouseButton AButton, TShiftState AShift, const QPointF &AScenePos) override;
    void TargetMouseMove(TShiftState AShift, const QPointF &AScenePos) override;
    void TargetMouseUp(TMouseButton AButton, TShiftState AShift, const QPointF &AScenePos) override;

    QRectF boundingRect() const override;
    void paint(QPainter *APainter, const QStyleOptionGraphicsItem *, QWidget *) override;

    /** The page content the band measures; the layout starts anew (top 0, bottom its height). */
    void SetSourceControl(QGraphicsItem *ASource);
    QGraphicsItem *SourceControl() const { return FSource; }
    void ResetLayout(bool AIsInitCtrlPointValue);
    /** Fits the band to the page; with AChangeValue the handles take the values (both 0: the whole page). */
    void ChangeLayout(bool AChangeValue, double ABottomPointValue, double ATopPointValue);

    /** The device screen (the project's default page size); (0, 0) keeps the handles hidden. */
    QSize ProjectDefaultSize() const { return FProjectDefaultSize; }
    void SetProjectDefaultSize(const QSize &ASize) { FProjectDefaultSize = ASize; }
    /** The screen height the page is measured against (a page of another width is turned). */
    double ScreenHeight() const;

    QRectF SourceAvailableRect() const;
    /** Left 0, top and bottom the handles' values (rounded), right the page's width. */
    QRectF ClipAreaRect() const;
    void SetClipAreaRect(const QRectF &ARect);
    /** The part of the scrolling area one screen shows at once; empty when nothing scrolls. */
    QRectF ScrollViewRect() const;

    bool Actived() const { return FActived; }
    void SetActived(bool AValue);
    bool IsCtrlPointVisible() const { return FIsCtrlPointVisible; }
    void SetIsCtrlPointVisible(bool AValue);
    bool IsAreaVisible() const { return FIsAreaVisible; }
    void SetIsAreaVisible(bool AValue);
    bool IsShowClipAreaOnly() const { return FIsShowClipAreaOnly; }
    void SetIsShowClipAreaOnly(bool AValue);

    TClipScrollControlPoint *TopCtrlPoint() const { return FTopCtrlPoint; }
    TClipScrollControlPoint *BottomCtrlPoint() const { return FBottomCtrlPoint; }

    QPointF PosOffset{0, 0};
    QSizeF SizeOffset{0, 0};
    std::function<void(TClipScrollWorker *)> OnChange, OnCtrlPointPressDown, OnCtrlPointPressUp;

    static constexpr double StripWidth = 24;

private:
    double LimitTop(TClipScrollControlPoint *APoint, double ATop) const;
    void UpdateHandles();
    void Stack();

    TClipScrollControlPoint *HandleAt(const QPointF &AScenePos) const;

    TClipScrollControlPoint *FTopCtrlPoint = nullptr;
    TClipScrollControlPoint *FBottomCtrlPoint = nullptr;
    TClipScrollControlPoint *FPressed = nullptr;
    QPointer<TZorvInputDispatcher> FDispatcher;
    QGraphicsItem *FSource = nullptr;
    QSizeF FSize;
    QSize FProjectDefaultSize;
    bool FActived = false;
    bool FIsAreaVisible = true;
    bool FIsShowClipAreaOnly = false;
    bool FIsCtrlPointVisible = true;
};

/**
 * Binds one clip band to the page editor of a phone or tablet project: the
 * window resets it for every page shown, sets it from the page's clip area and
 * hears the new area after each drag (only while Enabled). Hidden in preview.
 */
class TScrollClipManager : public QObject
{
    Q_OBJECT
public:
    explicit TScrollClipManager(QObject *AParent = nullptr);
    ~TScrollClipManager() override;

    TZorvPageWorker *PageWorker() const { return FPageWorker.data(); }
    /** Null removes the band. */
    void SetPageWorker(TZorvPageWorker *AWorker);
    TClipScrollWorker *ClipScrollWorker() const { return FClipScrollWorker; }

    void Reset();
    void ChangeLayout(bool AChangeValue, double ABottomPointValue, double ATopPointValue);
    /** The band's clip area while its handles show, else the empty rectangle. */
    QRectF ClipAreaRect() const;
    double TopValue() const;
    double BottomValue() const;
    bool IsCtrlPointVisible() const;
    void SetIsCtrlPointVisible(bool AValue);
    bool IsPreview() const { return FIsPreview; }
    void SetIsPreview(bool AValue);

    bool Enabled = true;
    std::function<void(TScrollClipManager *, const QRectF &AOld, const QRectF &ANew)> OnClipAreaRectChanged;
    std::function<void(TScrollClipManager *)> OnCtrlPointPressDown;

private:
    void SendShellFrameToBack();

    QPointer<TZorvPageWorker> FPageWorker;
    TClipScrollWorker *FClipScrollWorker = nullptr;
    QRectF FOldClipAreaRectValue;
    bool FIsPreview = false;
};
