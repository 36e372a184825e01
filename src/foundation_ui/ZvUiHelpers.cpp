#include "ZvUiHelpers.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <QPainter>
#include <QWidget>

#include <algorithm>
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

QPoint FitPopupInside(const QRect &AArea, const QPoint &ADesired, const QSize &ASize)
{
    if (!AArea.isValid())
        return ADesired;
    int x = ADesired.x(), y = ADesired.y();
    // The far edges first, so that a pop-up larger than the area shows its top-left part.
    x = std::min(x, AArea.right() + 1 - ASize.width());
    y = std::min(y, AArea.bottom() + 1 - ASize.height());
    x = std::max(x, AArea.left());
    y = std::max(y, AArea.top());
    return QPoint(x, y);
}

namespace {

/** The free area of the screen a pop-up of AOwner goes on, and the pop-up's size with the
 *  frame the window system may draw around it. */
QRect PopupScreenArea(QWidget *APopup, const QPoint &ADesired, const QWidget *AOwner, QSize *AOuter)
{
    const QWidget *owner = AOwner ? AOwner : APopup->parentWidget();
    QScreen *screen = nullptr;
    if (owner && owner->isVisible()) {
        const QWidget *top = owner->window();
        screen = QGuiApplication::screenAt(top->frameGeometry().center());
        if (!screen)
            screen = top->screen();
    }
    if (!screen)
        screen = QGuiApplication::screenAt(ADesired);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QSize size = APopup->isVisible() || APopup->testAttribute(Qt::WA_Resized) ? APopup->size()
                                                                                     : APopup->sizeHint();
    // The window system may draw a frame around it, which must fit as well; a window not made
    // yet is made to ask (createWinId only makes a window). Not through winId: that marks the
    // pop-up native, which makes every sibling of its parent native too, up to the top, and a
    // native child takes the presses over it from the window system even while it is
    // transparent to the mouse. Nor while the parent is not made: that would make it native.
    QMargins frame;
    if (APopup->isWindow()) {
        const QWidget *parent = APopup->parentWidget();
        if (!APopup->windowHandle() && (!parent || parent->testAttribute(Qt::WA_WState_Created)))
            APopup->createWinId();
        if (const QWindow *made = APopup->windowHandle())
            frame = made->frameMargins();
    }
    *AOuter = size.grownBy(frame);
    return screen ? screen->availableGeometry() : QRect();
}

} // namespace

void MovePopupInsideScreen(QWidget *APopup, const QPoint &ADesired, const QWidget *AOwner)
{
    if (!APopup)
        return;
    QSize outer;
    const QRect area = PopupScreenArea(APopup, ADesired, AOwner, &outer);
    APopup->move(FitPopupInside(area, ADesired, outer));
}

void MovePopupNextTo(QWidget *APopup, const QWidget *AAnchor)
{
    if (!APopup || !AAnchor)
        return;
    QPoint at = AAnchor->mapToGlobal(QPoint(0, AAnchor->height()));
    QSize outer;
    const QRect area = PopupScreenArea(APopup, at, AAnchor, &outer);
    const int top = AAnchor->mapToGlobal(QPoint(0, 0)).y();
    if (area.isValid() && at.y() + outer.height() > area.bottom() + 1 && top - outer.height() >= area.top())
        at.setY(top - outer.height());
    APopup->move(FitPopupInside(area, at, outer));
}
