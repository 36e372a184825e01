/*
 * Builds mouse and key events and hands them over with QApplication::sendEvent, so the widget has
 * handled them when a call returns. Click and DoubleClick are built on Mouse, and Type on Key.
 */
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

/** Synthetic input for widget tests, delivered straight to the widget. */
namespace zvinput {

inline void Mouse(QWidget *w, QEvent::Type type, Qt::MouseButton b, QPointF pos)
{
    // On release the button is no longer held down.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(b);
    QMouseEvent e(type, pos, w->mapToGlobal(pos), b, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

inline void Click(QWidget *w, QPointF pos, Qt::MouseButton b = Qt::LeftButton)
{
    Mouse(w, QEvent::MouseButtonPress, b, pos);
    Mouse(w, QEvent::MouseButtonRelease, b, pos);
}

inline void DoubleClick(QWidget *w, QPointF pos)
{
    // Qt's order for a double click is press, release, double click, release.
    Click(w, pos);
    Mouse(w, QEvent::MouseButtonDblClick, Qt::LeftButton, pos);
    Mouse(w, QEvent::MouseButtonRelease, Qt::LeftButton, pos);
}

inline void Key(QWidget *w, int key, const QString &text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
}

inline void Type(QWidget *w, const QString &text)
{
    // Small letters need mapping, as Key_A has the code of the capital; digits already equal their
    // key codes.
    for (QChar c : text)
        Key(w, c.unicode() >= 'a' && c.unicode() <= 'z' ? Qt::Key_A + (c.unicode() - 'a') : c.unicode(), QString(c));
}

} // namespace zvinput
