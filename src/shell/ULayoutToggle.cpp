/*
 * Draws a 15 by 15 switch and calls OnClick when the left button is released inside it. The widget
 * paints its own fill and border, and the pointer entering or leaving changes the fill. Two labels
 * hold the pictures; the expand one shows at first, and a click does not swap them, so that is
 * left to the owner.
 */
#include "ULayoutToggle.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

/** A box with a heavy top (expand) or two boxes (restore). */
QImage TogglePicture(bool ARestore)
{
    return SmallToolPicture(16, 0xFF505050u, [ARestore](QPainter &p) {
        if (!ARestore) {
            p.drawRect(QRectF(3.5, 3.5, 8, 8));
            // With a 1.4 wide pen the edge at 3.5 reaches down to 4.2 and this line starts at 4.3,
            // so both read as one heavy edge.
            p.drawLine(QPointF(3.5, 5), QPointF(11.5, 5));
        } else {
            p.drawRect(QRectF(3.5, 5.5, 6, 6));
            // The rear box is an open line that starts and ends on the front box's edges, so its
            // covered part is not drawn.
            p.drawPolyline(QPolygonF({QPointF(5.5, 5.5), QPointF(5.5, 3.5), QPointF(11.5, 3.5), QPointF(11.5, 9.5),
                                      QPointF(9.5, 9.5)}));
        }
    });
}

} // namespace

TLayoutToggle::TLayoutToggle(QWidget *AParent) : QWidget(AParent)
{
    setFixedSize(15, 15);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    Img_Max = new QLabel(this);
    Img_Max->setObjectName(QStringLiteral("Img_Max"));
    Img_Restore = new QLabel(this);
    Img_Restore->setObjectName(QStringLiteral("Img_Restore"));
    for (QLabel *label : {Img_Max, Img_Restore}) {
        // Without this the labels would receive the mouse events in place of the switch.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setAlignment(Qt::AlignCenter);
        label->setPixmap(QPixmap::fromImage(TogglePicture(label == Img_Restore)));
        stack->addWidget(label);
    }
    Img_Restore->setVisible(false);
}

void TLayoutToggle::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgba(Fill));
    p.setPen(QColor::fromRgba(0xFFC9C9C9u));
    // A one-pixel outline covers one pixel more than the rectangle's size, so 14 by 14 fills the
    // 15 by 15 widget exactly.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TLayoutToggle::enterEvent(QEnterEvent *)
{
    SetFill(0xFFDDDDDDu);
}

void TLayoutToggle::leaveEvent(QEvent *)
{
    SetFill(0xFFF0F0F0u);
}

void TLayoutToggle::mouseReleaseEvent(QMouseEvent *AEvent)
{
    if (AEvent->button() == Qt::LeftButton && rect().contains(AEvent->position().toPoint()) && OnClick)
        OnClick();
}

void TLayoutToggle::SetFill(quint32 AValue)
{
    Fill = AValue;
    update();
}

QImage SmallToolPicture(int ASize, quint32 APen, const std::function<void(QPainter &)> &ADraw)
{
    // A size of 16 gives 32 by 32 pixels; with the ratio of 2, ADraw still works in coordinates
    // from 0 to 16.
    QImage img(ASize * 2, ASize * 2, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    img.setDevicePixelRatio(2);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor::fromRgba(APen), 1.4));
    p.setBrush(Qt::NoBrush);
    ADraw(p);
    return img;
}
