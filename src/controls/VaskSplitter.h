#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

/** Where a control is docked in its parent, as the splitter reads its neighbours. */
enum TSplitterAlign { saNone, saLeft, saRight, saTop, saBottom, saMostLeft, saMostRight, saMostTop, saMostBottom };

/**
 * The splitter between panels: dragging it resizes the neighbouring panel on
 * its docked side within MinSize and MaxSize; a coloured grip in its middle
 * shows a white triangle pointing where a click moves the panel, and a click
 * on the grip is reported as OnDblClick.
 */
class TVaskSplitter : public QWidget
{
    Q_OBJECT
public:
    explicit TVaskSplitter(QWidget *parent = nullptr);
    TSplitterAlign Align() const { return FAlign; }
    /** The thickness carries over to the new direction. */
    void SetAlign(TSplitterAlign Value);
    float MinSize() const { return FMinSize; }
    void SetMinSize(float Value) { FMinSize = Value; }
    float MaxSize() const { return FMaxSize; }
    void SetMaxSize(float Value) { FMaxSize = Value; }
    bool DragAvailable() const { return FDragAvailable; }
    void SetDragAvailable(bool Value);
    bool ShowGrip() const { return FShowGrip; }
    void SetShowGrip(bool Value);
    void SetGripHeight(int Value);
    void SetGripWidth(int Value);
    void SetGripColor(quint32 Value);
    void SetGripHoverColor(quint32 Value);
    QWidget *Grip() const { return FGripControl; }
    /** The target a press would resize now (none for other alignments or no neighbour). */
    QWidget *FindTarget() const;
    /** The grip triangle's corners in the grip's coordinates (empty for none). */
    QPolygonF GripTriangle() const;
    Qt::CursorShape CursorShape() const { return cursor().shape(); }

    std::function<void(QObject *)> OnChange;
    std::function<void(QObject *)> OnDblClick;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool Horizontal() const;
    void ApplyCursor();
    void PlaceGrip();
    float ComputeSplit(QPointF APoint, float &ASplit) const;
    void ApplySize(float ANewSize);

    bool FPressed = false;
    QPointer<QWidget> FControl;
    QPointF FDownPos;
    float FMinSize = 20;
    float FMaxSize = 0;
    float FNewSize = 0;
    float FOldSize = -1;
    float FSplit = 0;
    bool FShowGrip = true;
    QWidget *FGripControl;
    int FGripHeight = 40;
    int FGripWidth = 0;
    quint32 FGripColor = 0xFF41C7D6u;
    quint32 FGripHoverColor = 0xFF41C7D6u;
    bool FGripHover = false;
    bool FDragAvailable = true;
    TSplitterAlign FAlign = saLeft;
};
