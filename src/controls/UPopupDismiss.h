#pragma once

// Floating lists and panels that are no pop-up windows of the toolkit (a result list that
// leaves the focus in its search box, a drop-down drawn inside its window) close the way a
// menu closes: on Escape, on a press anywhere else, when a modal window opens over their
// window, when the program is left for another, and when what they belong to is hidden.

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

class TPopupDismiss : public QObject
{
public:
    enum TReason { drEscape, drPressOutside, drBlocked, drDeactivated, drOwnerHidden };

    /**
     * Watches @p APopup (and becomes its child): while it shows, the program's input is
     * looked at and @p AClose runs for the first reason to close it. @p AOwner is the widget
     * it belongs to: presses on it are its own (it opens and closes the panel itself), and
     * hiding it closes the panel.
     */
    TPopupDismiss(QWidget *APopup, QWidget *AOwner, std::function<void(TReason)> AClose);
    ~TPopupDismiss() override;

    /** Presses on @p AWidget (and inside it) leave the panel open: its owner handles them. */
    void AddOwnArea(QWidget *AWidget);
    /** Whether a press outside closes the panel (on unless the owner closes it itself). */
    void SetClosesOnPressOutside(bool AValue) { FPressOutside = AValue; }
    /** Whether the program's input is being watched now (only while the panel shows). */
    bool IsWatching() const { return FWatching; }

    /** Whether @p AInner is @p AOuter or lies inside it, across the windows it opened. */
    static bool Contains(const QWidget *AOuter, const QWidget *AInner);

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void Watch(bool AOn);
    void Close(TReason AReason);
    bool IsOwnArea(const QWidget *AWidget) const;
    bool IsOurWindow(const QWidget *AWidget) const;

    QPointer<QWidget> FPopup;
    QPointer<QWidget> FOwner;
    QList<QPointer<QWidget>> FOwnAreas;
    std::function<void(TReason)> FClose;
    bool FPressOutside = true;
    bool FWatching = false;
    // An Escape taken from the shortcut map comes back as a key press, which is ours as well.
    bool FEatEscapePress = false;
};
