/*
 * A square 3 x 3 grid of buttons on which one point is selected, and conversions between a cell
 * and the anchor numbers used for resizing and scaling. The panel owns the selection, the layout
 * mode and the button mode and pushes the selection and button mode down to its buttons, which
 * keep copies for painting. A left click goes from the button to the panel, which updates the
 * buttons and then reports the change. Cells are numbered row by row from the top left, and the
 * tables, the placement and the arrow arithmetic depend on that order.
 */
#include "FramePointPanel.h"

#include <foundation/HalvikError.h>
#include <foundation/UMessageTable.h>

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

bool IsCorner(TPointType P)
{
    return P == ptTopLeft || P == ptTopRight || P == ptBottomLeft || P == ptBottomRight;
}

bool IsEdgeMiddle(TPointType P)
{
    return P == ptTop || P == ptLeft || P == ptRight || P == ptBottom;
}

// Indexed by cell, holding the anchor number of that cell. The two numberings differ: the centre
// is 4 for resizing but 0 for scaling.
constexpr int ResizeAnchors[9] = {0, 7, 1, 5, 4, 6, 2, 8, 3};
constexpr int ScaleAnchors[9] = {1, 7, 2, 5, 0, 6, 3, 8, 4};

// Inverse lookup by linear search: resize anchor 7 is found at index 1, the top cell. A number
// absent from the table gives the centre.
TPointType PointOf(const int (&ATable)[9], int AValue)
{
    for (int i = 0; i < 9; ++i)
        if (ATable[i] == AValue)
            return TPointType(i);
    return ptCenter;
}

/** The arrow in its 20 x 20 design square, pointing right or down-right; turned for the others. */
QPainterPath ArrowPath(bool ADiagonal)
{
    QPainterPath p;
    p.setFillRule(Qt::WindingFill);
    if (!ADiagonal) {
        p.addPolygon(QPolygonF({QPointF(10, 5), QPointF(20, 10), QPointF(10, 15)}));
        p.closeSubpath();
        p.addRect(QRectF(0, 9, 10, 2));
    } else {
        p.addPolygon(QPolygonF({QPointF(14, 6), QPointF(20, 20), QPointF(6, 14)}));
        p.closeSubpath();
        // A shaft 2 wide along the diagonal, from the centre to within 2 of the far corner.
        QPainterPath shaft;
        // Turned by 135 degrees, the length 11.31 becomes 8 left and 8 up, so the shaft runs from
        // (10, 10) to (2, 2).
        shaft.addRect(QRectF(-1, 0, 2, 11.31));
        QTransform t;
        t.translate(10, 10);
        t.rotate(135);
        p.addPath(t.map(shaft));
    }
    return p;
}

} // namespace

int ResizeAnchorOfPoint(TPointType APoint)
{
    return ResizeAnchors[int(APoint)];
}

TPointType PointOfResizeAnchor(int AValue)
{
    return PointOf(ResizeAnchors, AValue);
}

int ScaleAnchorOfPoint(TPointType APoint)
{
    return ScaleAnchors[int(APoint)];
}

TPointType PointOfScaleAnchor(int AValue)
{
    // The custom centre (9) has no cell.
    return PointOf(ScaleAnchors, AValue);
}

// --- panel ----------------------------------------------------------------------

TPointPanel::TPointPanel(QWidget *AParent) : QWidget(AParent)
{
    setFocusPolicy(Qt::StrongFocus);
    static const TZorvMessageID Hints[9] = {
        msgInteractionCenterModeTopLeft,    msgTop,    msgInteractionCenterModeTopRigth,
        msgLeft,                            msgInteractionCenterModeCenter, msgRight,
        msgInteractionCenterModeBottomLeft, msgBottom, msgInteractionCenterModeBottomRight};
    for (int i = 0; i < 9; ++i) {
        FButtons[size_t(i)] = new TPointButton(this, TPointType(i));
        // Kept for the button, not shown: its own hint display is off.
        FButtons[size_t(i)]->setProperty("Hint", MessageTable[Hints[i]]);
    }
    PlaceButtons();
}

// The centre is hidden in neither layout, so it can be selected whatever the mode.
bool TPointPanel::IsHidden(TPointType APoint) const
{
    return (FButtonsLayoutMode == plBorder && IsCorner(APoint)) ||
           (FButtonsLayoutMode == plCorner && IsEdgeMiddle(APoint));
}

// Refuses a point hidden by the current layout before anything changes. OnChange is not called
// from here, only after a click.
void TPointPanel::SetSelPointType(TPointType AValue)
{
    if (IsHidden(AValue))
        throw EZvException(QStringLiteral("Error SelPointType Params"));
    FSelPointType = AValue;
    for (TPointButton *b : FButtons)
        b->SetSelPointType(AValue);
}

// The selected point must be visible in the new layout: with the top cell selected, plCorner
// throws. Selecting the centre first makes either mode acceptable.
void TPointPanel::SetButtonsLayoutMode(TPointButtonsLayoutMode AValue)
{
    FButtonsLayoutMode = AValue;
    if (IsHidden(FSelPointType))
        throw EZvException(QStringLiteral("Error SelPointType Params"));
    for (TPointButton *b : FButtons)
        b->setVisible(!IsHidden(b->PointType()));
}

void TPointPanel::SetButtonsMode(TPointButtonsMode AValue)
{
    FButtonsMode = AValue;
    for (TPointButton *b : FButtons)
        b->SetButtonsMode(AValue);
}

void TPointPanel::ButtonClicked(TPointType APoint)
{
    if (APoint != FSelPointType) {
        SetSelPointType(APoint);
        if (OnChange)
            OnChange(this);
    }
    setFocus(Qt::MouseFocusReason);
}

// Keeps the panel square, with the height deciding and the width following: a height of 100
// becomes 99 x 99.
void TPointPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (FFitting || width() == 0 || height() == 0)
        return;
    int h = height();
    if (h % 3 != 0)
        h = 3 * (h / 3);
    if (h != height() || width() != h) {
        // resize() can deliver a nested resizeEvent; the flag makes that one return early, and the
        // outer call places the buttons.
        FFitting = true;
        resize(h, h);
        FFitting = false;
    }
    PlaceButtons();
}

void TPointPanel::PlaceButtons()
{
    const int side = qMin(width(), height());
    // Cells are one pixel larger than their step, so neighbours share a border line. A side of 99
    // gives cells of 34 at 0, 33 and 66.
    const int cell = side / 3 + 1;
    for (int i = 0; i < 9; ++i)
        FButtons[size_t(i)]->setGeometry((i % 3) * (cell - 1), (i / 3) * (cell - 1), cell, cell);
}

// --- button ----------------------------------------------------------------------

TPointPanel::TPointButton::TPointButton(TPointPanel *APanel, TPointType APoint)
    : QWidget(APanel), FPanel(APanel), FPointType(APoint)
{
}

void TPointPanel::TPointButton::SetPointType(TPointType AValue)
{
    FPointType = AValue;
    update();
}

void TPointPanel::TPointButton::SetSelPointType(TPointType AValue)
{
    FSelPointType = AValue;
    update();
}

void TPointPanel::TPointButton::SetButtonsMode(TPointButtonsMode AValue)
{
    FButtonsMode = AValue;
    update();
}

// The arrow points away from the selected cell, and appears only on its direct neighbours or along
// a side between two corners.
TPointArrowDir TPointPanel::TPointButton::ArrowDirection() const
{
    if (FButtonsMode != pbArrow || FPointType == FSelPointType)
        return adNone;
    const int dc = int(FPointType) % 3 - int(FSelPointType) % 3;
    const int dr = int(FPointType) / 3 - int(FSelPointType) / 3;
    const bool neighbour = qAbs(dc) <= 1 && qAbs(dr) <= 1;
    // With the edge middles hidden, corners on the same side count as neighbours. From top left to
    // bottom left, dc is 0 and dr is 2, which gives adDown; the opposite corner gets no arrow.
    const bool cornerLine = FPanel->ButtonsLayoutMode() == plCorner && IsCorner(FPointType) &&
                            IsCorner(FSelPointType) && (dc == 0 || dr == 0);
    if (!neighbour && !cornerLine)
        return adNone;
    const int sx = (dc > 0) - (dc < 0), sy = (dr > 0) - (dr < 0);
    static const TPointArrowDir Dirs[3][3] = {{adUpLeft, adUp, adUpRight},
                                              {adLeft, adNone, adRight},
                                              {adDownLeft, adDown, adDownRight}};
    return Dirs[sy + 1][sx + 1];
}

void TPointPanel::TPointButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half pixel inset puts the one pixel pen on pixel centres, so the border stays sharp
    // under antialiasing.
    const QRectF outer = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(QColor(0x99, 0x99, 0x99), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(outer);
    const QRectF inner = outer.adjusted(3.5, 3.5, -3.5, -3.5);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    if (FPointType == FSelPointType) {
        QRectF dot(0, 0, inner.width() / 2, inner.height() / 2);
        dot.moveCenter(inner.center());
        // The dot is half the inner square but at least 8 wide: a width of 6 grows by 1 on both
        // sides.
        if (dot.width() < 8) {
            const double grow = (8 - dot.width()) / 2;
            dot.adjust(-grow, -grow, grow, grow);
        }
        p.drawEllipse(dot);
        return;
    }
    const TPointArrowDir dir = ArrowDirection();
    if (dir == adNone)
        return;
    // Indexed by the direction value, so the rows must follow the order of TPointArrowDir. Angles
    // turn clockwise: the right arrow at 90 points down.
    static const struct
    {
        bool Diagonal;
        qreal Angle;
    } Shapes[] = {{false, 0}, {false, 180}, {false, 0}, {false, 270}, {false, 90},
                  {true, 180}, {true, 270},  {true, 90}, {true, 0}};
    const auto &s = Shapes[dir];
    // The last call acts first on the path: it is turned about its centre (10, 10), then scaled
    // from the 20 x 20 design square and moved into the inner square.
    QTransform t;
    t.translate(inner.left(), inner.top());
    t.scale(inner.width() / 20, inner.height() / 20);
    t.translate(10, 10);
    t.rotate(s.Angle);
    t.translate(-10, -10);
    p.drawPath(t.map(ArrowPath(s.Diagonal)));
}

void TPointPanel::TPointButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        FPanel->ButtonClicked(FPointType);
}
