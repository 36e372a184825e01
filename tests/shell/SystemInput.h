#pragma once

// The mouse as the window system hands it over. An X server knows nothing of widgets: it gives
// a press to the topmost mapped window under the pointer, which for Qt is the top-level, an
// open popup (which holds the pointer), or any widget that was given a native window of its
// own, transparent to the mouse or not. The helpers here find that window as the server would
// and deliver the event to it, so the program's own routing from there on is what runs.

#include <QApplication>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

namespace zvtest {

namespace sysinput_detail {

/** The topmost visible widget with a native window of its own under AGlobal, below AParent. */
inline QWidget *TopNativeAt(QWidget *AParent, const QPoint &AGlobal)
{
    const QObjectList &children = AParent->children();
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        auto *child = qobject_cast<QWidget *>(*it);
        if (!child || child->isWindow() || !child->isVisible() ||
            !child->rect().contains(child->mapFromGlobal(AGlobal)))
            continue;
        if (QWidget *inner = TopNativeAt(child, AGlobal))
            return inner;
        if (child->internalWinId())
            return child;
    }
    return nullptr;
}

} // namespace sysinput_detail

/** The widget whose window the server would give a pointer event at AGlobal: an open popup,
 *  else the topmost native widget of the window holding AWidget, else that window. */
inline QWidget *SystemTargetAt(QWidget *AWidget, const QPoint &AGlobal)
{
    if (QWidget *popup = QApplication::activePopupWidget())
        return popup;
    QWidget *top = AWidget->window();
    if (QWidget *native = sysinput_detail::TopNativeAt(top, AGlobal))
        return native;
    return top;
}

/** One pointer event handed to AWidget's window, in that window's coordinates: the window routes
 *  it on as it routes what the server sends (also where the window system's own window is smaller
 *  than the widget, as on a test screen). */
inline void SendToWindow(QWidget *AWidget, QEvent::Type AType, const QPoint &AGlobal, Qt::MouseButton AButton,
                         Qt::MouseButtons AButtons, Qt::KeyboardModifiers AMods)
{
    QWindow *window = AWidget->windowHandle();
    const QPointF local = AWidget->mapFromGlobal(AGlobal);
    QMouseEvent e(AType, local, local, QPointF(AGlobal), AButton, AButtons, AMods);
    QApplication::sendEvent(window, &e);
}

/** A click (press and release) at ALocal of AWidget, handed over as the server would. */
inline void SystemClick(QWidget *AWidget, const QPoint &ALocal, Qt::MouseButton AButton = Qt::LeftButton,
                        Qt::KeyboardModifiers AMods = {})
{
    const QPoint global = AWidget->mapToGlobal(ALocal);
    QPointer<QWidget> target = SystemTargetAt(AWidget, global);
    SendToWindow(target, QEvent::MouseButtonPress, global, AButton, AButton, AMods);
    // The press may have closed or opened a popup: the release goes where the server sends it.
    if (!target || !target->isVisible())
        target = SystemTargetAt(AWidget, global);
    if (target)
        SendToWindow(target, QEvent::MouseButtonRelease, global, AButton, Qt::NoButton, AMods);
    QCoreApplication::processEvents();
}

/** A double click at ALocal of AWidget, as the server hands it over. */
inline void SystemDoubleClick(QWidget *AWidget, const QPoint &ALocal)
{
    const QPoint global = AWidget->mapToGlobal(ALocal);
    QPointer<QWidget> target = SystemTargetAt(AWidget, global);
    SendToWindow(target, QEvent::MouseButtonPress, global, Qt::LeftButton, Qt::LeftButton, {});
    if (target)
        SendToWindow(target, QEvent::MouseButtonRelease, global, Qt::LeftButton, Qt::NoButton, {});
    if (target)
        SendToWindow(target, QEvent::MouseButtonDblClick, global, Qt::LeftButton, Qt::LeftButton, {});
    if (target)
        SendToWindow(target, QEvent::MouseButtonRelease, global, Qt::LeftButton, Qt::NoButton, {});
    QCoreApplication::processEvents();
}

/** The pointer moved over ALocal of AWidget with no button held. */
inline void SystemMove(QWidget *AWidget, const QPoint &ALocal)
{
    const QPoint global = AWidget->mapToGlobal(ALocal);
    SendToWindow(SystemTargetAt(AWidget, global), QEvent::MouseMove, global, Qt::NoButton, Qt::NoButton, {});
    QCoreApplication::processEvents();
}

/** ANotches notches of the wheel (negative: towards the user) at ALocal of AWidget. */
inline void SystemWheel(QWidget *AWidget, const QPoint &ALocal, int ANotches)
{
    const QPoint global = AWidget->mapToGlobal(ALocal);
    QWidget *target = SystemTargetAt(AWidget, global);
    // As the window system's own event: a wheel turn a widget leaves goes on to its parents.
    QWindowSystemInterface::handleWheelEvent(target->windowHandle(), target->mapFromGlobal(global), QPointF(global),
                                             QPoint(), QPoint(0, 120 * ANotches), Qt::NoModifier);
    QWindowSystemInterface::flushWindowSystemEvents();
    QCoreApplication::processEvents();
}

/** The widgets below AWindow that have a native window of their own (windows aside), named
 *  by class: the server gives them every press over them, whatever lies above. */
inline QStringList NativeChildren(QWidget *AWindow)
{
    QStringList out;
    for (QWidget *w : AWindow->findChildren<QWidget *>())
        if (!w->isWindow() && w->internalWinId())
            out << QString::fromLatin1(w->metaObject()->className()) + QLatin1Char('(') + w->objectName() +
                       QLatin1Char(')');
    return out;
}

/** Which widget a press handed over at ALocal of AWidget reaches first (nothing else happens:
 *  the press is taken away before anyone acts on it). */
inline QWidget *SystemPressReceiver(QWidget *AWidget, const QPoint &ALocal)
{
    struct TCatch : QObject
    {
        QWidget *First = nullptr;
        bool eventFilter(QObject *o, QEvent *e) override
        {
            // The window itself routes the event on to a widget: only a widget's is taken away.
            auto *w = qobject_cast<QWidget *>(o);
            if (!w || (e->type() != QEvent::MouseButtonPress && e->type() != QEvent::MouseButtonRelease))
                return false;
            if (!First && e->type() == QEvent::MouseButtonPress)
                First = w;
            return true;
        }
    } catcher;
    // The press would also move the keyboard's focus; the probe leaves it where it was.
    QPointer<QWidget> focus = QApplication::focusWidget();
    qApp->installEventFilter(&catcher);
    const QPoint global = AWidget->mapToGlobal(ALocal);
    QWidget *target = SystemTargetAt(AWidget, global);
    SendToWindow(target, QEvent::MouseButtonPress, global, Qt::LeftButton, Qt::LeftButton, {});
    SendToWindow(target, QEvent::MouseButtonRelease, global, Qt::LeftButton, Qt::NoButton, {});
    qApp->removeEventFilter(&catcher);
    if (focus && QApplication::focusWidget() != focus)
        focus->setFocus(Qt::OtherFocusReason);
    return catcher.First;
}

} // namespace zvtest
