#include "ULayoutToggle.h"

#include <QMouseEvent>
#include <QPainter>

TLayoutToggle::TLayoutToggle(QWidget *AParent) : QWidget(AParent)
{
    setFixedSize(15, 15);
}

void TLayoutToggle::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgba(Fill));
    p.setPen(QColor::fromRgba(0xFFC9C9C9u));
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

QImage LayoutTogglePicture(bool ARestore)
{
    QImage img(32, 32, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    img.setDevicePixelRatio(2);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor::fromRgba(0xFF505050u), 1.4));
    p.setBrush(Qt::NoBrush);
    if (!ARestore) {
        p.drawRect(QRectF(3.5, 3.5, 8, 8));
        p.drawLine(QPointF(3.5, 5), QPointF(11.5, 5));
    } else {
        p.drawRect(QRectF(3.5, 5.5, 6, 6));
        p.drawPolyline(QPolygonF({QPointF(5.5, 5.5), QPointF(5.5, 3.5), QPointF(11.5, 3.5), QPointF(11.5, 9.5),
                                  QPointF(9.5, 9.5)}));
    }
    return img;
}
