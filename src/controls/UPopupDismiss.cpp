#include "UPopupDismiss.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

TPopupDismiss::TPopupDismiss(QWidget *APopup, QWidget *AOwner, std::function<void(TReason)> AClose)
    : QObject(APopup), FPopup(APopup), FOwner(AOwner), FClose(std::move(AClose))
{
    setObjectName(QStringLiteral("ZvPopupDismiss"));
    APopup->installEventFilter(this);
    if (AOwner)
        AOwner->installEventFilter(this);
    if (APopup->isVisible())
        Watch(true);
}

TPopupDismiss::~TPopupDismiss()
{
    Watch(false);
}

void TPopupDismiss::AddOwnArea(QWidget *AWidget)
{
    if (AWidget)
        FOwnAreas << AWidget;
}

bool TPopupDismiss::Contains(const QWidget *AOuter, const QWidget *AInner)
{
    // Across windows: a list the panel opened is the panel's too.
    for (const QWidget *w = AInner; w; w = w->parentWidget())
        if (w == AOuter)
            return true;
    return false;
}

void TPopupDismiss::Watch(bool AOn)
{
    if (AOn == FWatching || !qApp)
        return;
    FWatching = AOn;
    // The whole program's input passes here only while the panel shows.
    if (AOn)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

void TPopupDismiss::Close(TReason AReason)
{
    if (!FPopup || !FPopup->isVisible())
        return;
    if (FClose)
        FClose(AReason);
    else
        FPopup->hide();
}

bool TPopupDismiss::IsOwnArea(const QWidget *AWidget) const
{
    if (FOwner && Contains(FOwner, AWidget) && AWidget->window() == FOwner->window())
        return true;
    for (const QPointer<QWidget> &area : FOwnAreas)
        if (area && Contains(area, AWidget))
            return true;
    return false;
}

bool TPopupDismiss::IsOurWindow(const QWidget *AWidget) const
{
    const QWidget *window = AWidget->window();
    return (FPopup && (window == FPopup->window() || Contains(FPopup, AWidget))) ||
           (FOwner && window == FOwner->window());
}

bool TPopupDismiss::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    const QEvent::Type type = AEvent->type();
    if (AWatched == FPopup) {
        if (type == QEvent::Show)
            Watch(true);
        else if (type == QEvent::Hide && !FEatEscapePress)
            Watch(false);
        return false;
    }
    if (AWatched == FOwner && AWatched != qApp) {
        if (type == QEvent::Hide)
            Close(drOwnerHidden);
        // The owner's own events pass on to the checks below as well.
    }
    if (!FWatching)
        return false;
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto *w = qobject_cast<QWidget *>(AWatched);
        if (!w || !FPressOutside || !FPopup || !FPopup->isVisible())
            return false;
        // A menu or list open over everything takes the press itself: the first press closes only it.
        if (QWidget *open = QApplication::activePopupWidget(); open && open != FPopup && Contains(open, w))
            return false;
        if (!Contains(FPopup, w) && !IsOwnArea(w))
            Close(drPressOutside);
        return false; // the press goes on to what is under it
    }
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        auto *e = static_cast<QKeyEvent *>(AEvent);
        auto *w = qobject_cast<QWidget *>(AWatched);
        if (e->key() != Qt::Key_Escape || !w || !IsOurWindow(w))
            return false;
        if (type == QEvent::KeyPress && FEatEscapePress) {
            // The key that closed the panel does nothing more.
            FEatEscapePress = false;
            if (!FPopup || !FPopup->isVisible())
                Watch(false);
            return true;
        }
        if (!FPopup || !FPopup->isVisible())
            return false;
        // A menu open over the panel closes first.
        if (QWidget *open = QApplication::activePopupWidget(); open && open != FPopup)
            return false;
        if (type == QEvent::ShortcutOverride) {
            FEatEscapePress = true;
            e->accept();
        }
        Close(drEscape);
        return true;
    }
    case QEvent::WindowBlocked: {
        // A modal window opened over the panel's window: nothing stays over it.
        auto *w = qobject_cast<QWidget *>(AWatched);
        if (w && w->isWindow() && IsOurWindow(w))
            Close(drBlocked);
        return false;
    }
    case QEvent::Move:
    case QEvent::Resize: {
        // The owner's window moved or changed size: the panel would stand where it no longer belongs.
        auto *w = qobject_cast<QWidget *>(AWatched);
        if (w && FOwner && FPopup && w == FOwner->window() && w != FPopup->window())
            Close(drOwnerHidden);
        return false;
    }
    case QEvent::ApplicationStateChange:
        // The program was left for another one: a list standing over every window goes.
        if (AWatched == qApp &&
            static_cast<QApplicationStateChangeEvent *>(AEvent)->applicationState() != Qt::ApplicationActive)
            Close(drDeactivated);
        return false;
    default:
        return false;
    }
}
