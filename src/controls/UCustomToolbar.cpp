/*
 * Collects the widgets that become its children and lines them up in a row or a column. The
 * setters run MeasureSize, but adding a child does not, so MeasureSize has to be called after a
 * widget is added, shown, hidden or resized.
 */
#include "UCustomToolbar.h"

#include <QChildEvent>
#include <QPainter>

#include <cmath>

TCustomToolBar::TCustomToolBar(QWidget *AParent) : QWidget(AParent)
{
    resize(width(), 22);
    setContentsMargins(2, 2, 2, 2);
}

TCustomToolBar::~TCustomToolBar() = default;

void TCustomToolBar::SetChildLayout(TChildLayout AValue)
{
    FChildLayout = AValue;
    MeasureSize();
}

void TCustomToolBar::SetItemGap(float AValue)
{
    FItemGap = AValue;
    MeasureSize();
}

QList<QWidget *> TCustomToolBar::ControlList() const
{
    QList<QWidget *> list;
    // A deleted widget leaves a null pointer in FControls, which is skipped here.
    for (const QPointer<QWidget> &w : FControls)
        if (w)
            list << w.data();
    return list;
}

void TCustomToolBar::childEvent(QChildEvent *AEvent)
{
    QWidget::childEvent(AEvent);
    if (AEvent->type() != QEvent::ChildAdded || !AEvent->child()->isWidgetType())
        return;
    auto *w = static_cast<QWidget *>(AEvent->child());
    // A widget that leaves and comes back keeps its first place.
    if (!FControls.contains(w))
        FControls << w;
}

void TCustomToolBar::MeasureSize()
{
    // With no shown widget the bar keeps its length.
    int w = width(), h = height();
    const bool horizontal = FChildLayout == Horizontal;
    if (horizontal)
        h = 22;
    else
        w = 22;
    double pos = 2;
    for (QWidget *c : ControlList()) {
        if (c->isHidden())
            continue;
        if (horizontal) {
            c->setGeometry(int(std::lround(pos)), 2, c->width(), h - 4);
            pos += c->width() + FItemGap;
            // Two controls 18 wide with a gap of 4 stand at 2 and 24, so the bar ends at 24 + 18 +
            // 2 = 44.
            w = c->geometry().right() + 1 + 2;
        } else {
            c->setGeometry(2, int(std::lround(pos)), w - 4, c->height());
            pos += c->height() + FItemGap;
            h = c->geometry().bottom() + 1 + 2;
        }
    }
    if (width() != w || height() != h)
        resize(w, h);
}

void TCustomToolBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(QPen(QColor::fromRgba(0xFF666666), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}
