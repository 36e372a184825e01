#include "ZvUiHelpers.h"

#include <QCursor>
#include <QPainter>
#include <QWidget>

#include <cmath>

QPointF GetMousePosition()
{
    return QPointF(QCursor::pos());
}

QImage MakeScreenshotScaleSize(QWidget *Control, QSizeF Scale)
{
    if (!Control || Scale.width() <= 0 || Scale.height() <= 0)
        return QImage();
    const int w = static_cast<int>(std::nearbyint(Control->width() * Scale.width()));
    const int h = static_cast<int>(std::nearbyint(Control->height() * Scale.height()));
    QImage image(std::max(w, 0), std::max(h, 0), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    image.setDevicePixelRatio(1);
    image.fill(Qt::transparent);
    QPainter painter;
    if (!painter.begin(&image))
        return image; // cleared, as promised
    painter.scale(Scale.width(), Scale.height());
    Control->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.end();
    return image;
}

QImage MakeScreenshotWithNotScenceScale(QWidget *Control)
{
    return MakeScreenshotScaleSize(Control, QSizeF(1, 1));
}
