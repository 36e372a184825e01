/*
 * Keeps lists of input handlers for a window and feeds them from Qt's event stream.
 * InstallFormHooks puts a filter on the application that picks out the events of one window,
 * translates them into key codes, shift states and window coordinates, and passes them to the
 * ExecHook methods of a TFormUIManager. Those go through Run, which calls the handlers from the
 * end of the list to its front and calls none while FIsStopHook is set. Key and wheel handlers can
 * hold an event back through their reference arguments; mouse button and move handlers only
 * observe.
 */
#include "URootUI.h"

#include "ZvKeyCodes.h"

#include <foundation/HalvikSystemUtils.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>

// ---------------------------------------------------------------- registry

template <typename E>
bool TFormUIManager::Add(TList<E> &List, const THook<E> &H, bool Front)
{
    auto &items = List.Items;
    // A key can stand in a list only once. A second hook with the same key is refused and the
    // first handler stays; the false result also keeps the callers from changing their StopMain
    // flag.
    if (std::any_of(items.begin(), items.end(), [&](const THook<E> &x) { return x.Key == H.Key; }))
        return false;
    // Run walks the list backwards, so an entry put in front is called last: with A and B listed,
    // adding C in front gives C, A, B and the calls go B, A, C.
    if (Front)
        items.insert(items.begin(), H);
    else
        items.push_back(H);
    return true;
}

template <typename E>
void TFormUIManager::Remove(TList<E> &List, const THookKey &Key)
{
    auto &items = List.Items;
    // Removing a key that is not listed changes nothing.
    items.erase(std::remove_if(items.begin(), items.end(), [&](const THook<E> &x) { return x.Key == Key; }),
                items.end());
}

template <typename E, typename... A>
void TFormUIManager::Run(TList<E> &List, A &&...Args)
{
    if (FIsStopHook)
        return;
    // Handlers may add or remove hooks while they run (a pop-up closing
    // itself): walk a snapshot of the keys and call only those still listed.
    std::vector<THookKey> keys;
    keys.reserve(List.Items.size());
    // Hooks added by a handler during this round are not in the snapshot and first run at the next
    // event.
    for (const auto &h : List.Items)
        keys.push_back(h.Key);
    try {
        for (auto k = keys.rbegin(); k != keys.rend(); ++k) {
            // Looked up afresh each time, because a handler that adds or removes hooks can
            // invalidate iterators into the list.
            auto it = std::find_if(List.Items.begin(), List.Items.end(), [&](const THook<E> &x) { return x.Key == *k; });
            if (it == List.Items.end())
                continue;
            // Called through a copy: a handler may unhook itself, which destroys the stored entry
            // while its code is still running.
            const E handler = it->Handler;
            handler(nullptr, Args...);
        }
    } catch (...) {
        // The try block encloses the whole loop, so a handler that throws also ends the round for
        // those not yet called.
        HandleDeferredException(std::current_exception());
    }
}

void TFormUIManager::HookKeyDown(const THook<TKeyHookEvent> &Handler, bool, bool StopMain, bool)
{
    // A hook offered while hooks are stopped is dropped, not kept for later, and the caller is not
    // told.
    if (FIsStopHook)
        return;
    // There is one stop flag for the whole list, so the latest accepted hook decides its value for
    // all of them.
    if (Add(FKeyDownEvents, Handler, false))
        FStopMainKeyDown = StopMain;
}

void TFormUIManager::HookKeyUp(const THook<TKeyHookEvent> &Handler, bool, bool StopMain, bool)
{
    if (FIsStopHook)
        return;
    if (Add(FKeyUpEvents, Handler, false))
        FStopMainKeyUp = StopMain;
}

void TFormUIManager::HookMouseDown(const THook<TMouseHookEvent> &Handler, bool IsPriority, bool StopMain, bool)
{
    if (FIsStopHook)
        return;
    if (Add(FMouseDownEvents, Handler, IsPriority))
        FStopMainMouseDown = StopMain;
}

void TFormUIManager::HookMouseMove(const THook<TMouseMoveHookEvent> &Handler, bool, bool StopMain, bool)
{
    // Unlike the key, mouse-down and resize hooks, those for move, release and wheel are accepted
    // even while FIsStopHook is set; they stay silent until it is cleared.
    if (Add(FMouseMoveEvents, Handler, false))
        FStopMainMouseMove = StopMain;
}

void TFormUIManager::HookMouseUp(const THook<TMouseHookEvent> &Handler, bool, bool StopMain, bool)
{
    if (Add(FMouseUpEvents, Handler, false))
        FStopMainMouseUp = StopMain;
}

void TFormUIManager::HookMouseWheel(const THook<TMouseWheelHookEvent> &Handler, bool, bool StopMain, bool)
{
    if (Add(FMouseWheelEvents, Handler, false))
        FStopMainMouseWheel = StopMain;
}

void TFormUIManager::HookFormResize(const THook<TNotifyHookEvent> &Handler, bool IsPriority, bool StopMain, bool)
{
    if (FIsStopHook)
        return;
    if (Add(FFormResizeEvents, Handler, IsPriority))
        FStopFormMainResize = StopMain;
}

void TFormUIManager::UnHookKeyDown(const THookKey &Key) { Remove(FKeyDownEvents, Key); }
void TFormUIManager::UnHookKeyUp(const THookKey &Key) { Remove(FKeyUpEvents, Key); }
void TFormUIManager::UnHookMouseDown(const THookKey &Key) { Remove(FMouseDownEvents, Key); }
void TFormUIManager::UnHookMouseMove(const THookKey &Key) { Remove(FMouseMoveEvents, Key); }
void TFormUIManager::UnHookMouseUp(const THookKey &Key) { Remove(FMouseUpEvents, Key); }
void TFormUIManager::UnHookMouseWheel(const THookKey &Key) { Remove(FMouseWheelEvents, Key); }
void TFormUIManager::UnHookFormResize(const THookKey &Key) { Remove(FFormResizeEvents, Key); }

void TFormUIManager::ExecHookKeyDown(quint16 &Key, QChar &KeyChar, TShiftState Shift)
{
    Run(FKeyDownEvents, Key, KeyChar, Shift);
}

void TFormUIManager::ExecHookKeyUp(quint16 &Key, QChar &KeyChar, TShiftState Shift)
{
    Run(FKeyUpEvents, Key, KeyChar, Shift);
}

void TFormUIManager::ExecHookMouseDown(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    Run(FMouseDownEvents, Button, Shift, X, Y);
}

void TFormUIManager::ExecHookMouseMove(TShiftState Shift, float X, float Y)
{
    if (FIsStopHook)
        return;
    // Stored before the handlers run, so they already find the new position. While hooks are
    // stopped the last position is kept.
    FGlobalX = X;
    FGlobalY = Y;
    Run(FMouseMoveEvents, Shift, X, Y);
}

void TFormUIManager::ExecHookMouseUp(TMouseButton Button, TShiftState Shift, float X, float Y)
{
    Run(FMouseUpEvents, Button, Shift, X, Y);
}

void TFormUIManager::ExecHookMouseWheel(TShiftState Shift, int WheelDelta, bool &Handled)
{
    Run(FMouseWheelEvents, Shift, WheelDelta, Handled);
}

void TFormUIManager::ExecHookFormResize()
{
    Run(FFormResizeEvents);
}

// Returns the keys in list order, the reverse of the order in which Run calls them.
std::vector<THookKey> TFormUIManager::MouseDownKeys() const
{
    std::vector<THookKey> keys;
    for (const auto &h : FMouseDownEvents.Items)
        keys.push_back(h.Key);
    return keys;
}

int TFormUIManager::HookCount() const
{
    return static_cast<int>(FMouseMoveEvents.Items.size() + FMouseWheelEvents.Items.size() +
                            FKeyDownEvents.Items.size() + FKeyUpEvents.Items.size() + FMouseUpEvents.Items.size() +
                            FMouseDownEvents.Items.size() + FFormResizeEvents.Items.size());
}

TRootUI &RootUI()
{
    static TRootUI root;
    return root;
}

// ---------------------------------------------------------------- the window's feed

namespace {

TMouseButton ButtonOf(Qt::MouseButton b)
{
    switch (b) {
    case Qt::RightButton: return mbRight;
    case Qt::MiddleButton: return mbMiddle;
    // Any button other than right and middle, such as a side button, is reported as the left one.
    default: return mbLeft;
    }
}

// Listens on the application because a filter on the form alone would not see events sent to its
// child widgets. As a child of the form it is deleted together with it.
class TFormHookFilter : public QObject
{
public:
    TFormHookFilter(QWidget *form, TFormUIManager *manager) : QObject(form), form_(form), manager_(manager)
    {
        qApp->installEventFilter(this);
    }
    ~TFormHookFilter() override
    {
        if (qApp)
            qApp->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject *obj, QEvent *ev) override
    {
        try {
            // Exceptions must not travel through Qt's event dispatch. After one, the event is
            // treated as not handled and goes on to its receiver.
            return Handle(obj, ev);
        } catch (...) {
            HandleDeferredException(std::current_exception());
            return false;
        }
    }

private:
    // An ignored key or mouse event travels up the parents (as the same
    // object or as a copy with the same time stamp); it is fed to the hooks
    // once, at the first widget that gets it.
    // A filter of the application may also hand the very event to its receiver again (the
    // window's key routing does): the second delivery to the same receiver is not fed either.
    bool Seen(QWidget *receiver, const QInputEvent *ev, const QPoint &what)
    {
        // A repeat needs the same type, time stamp and detail, plus either the same event object
        // at the same receiver or a receiver that is an ancestor of the last one. A key ignored by
        // an edit field and passed to its panel is thus a repeat; a new event object for the same
        // field is not.
        const bool same = ev->type() == lastType_ && ev->timestamp() == lastTime_ && what == lastWhat_ &&
                          !lastReceiver_.isNull() &&
                          (lastReceiver_ == receiver ? ev == lastEvent_ : receiver->isAncestorOf(lastReceiver_));
        // Updated for repeats too, so that each further step up the parents is compared with the
        // widget just below it.
        lastType_ = ev->type();
        lastTime_ = ev->timestamp();
        lastWhat_ = what;
        lastReceiver_ = receiver;
        lastEvent_ = ev;
        return same;
    }

    bool Handle(QObject *obj, QEvent *ev)
    {
        const QEvent::Type t = ev->type();
        // While the form is being destroyed this pointer is already null, though the filter may
        // still be installed.
        if (form_.isNull())
            return false;
        if (t == QEvent::Resize && obj == form_) {
            // Filters run ahead of the receiver, so these hooks are called before the form's own
            // resizeEvent.
            manager_->ExecHookFormResize();
            return false;
        }
        if (t != QEvent::KeyPress && t != QEvent::KeyRelease && t != QEvent::MouseButtonPress &&
            t != QEvent::MouseMove && t != QEvent::MouseButtonRelease && t != QEvent::Wheel)
            return false;
        auto *w = qobject_cast<QWidget *>(obj);
        // Leaves out the QWindow objects that get native input first, and widgets in other
        // top-level windows such as dialogs.
        if (!w || w->window() != form_)
            return false;

        if (t == QEvent::KeyPress || t == QEvent::KeyRelease) {
            auto *ke = static_cast<QKeyEvent *>(ev);
            // The point only carries two numbers to compare, the key code and the auto-repeat
            // flag; it is no position.
            if (Seen(w, ke, QPoint(ke->key(), ke->isAutoRepeat())))
                return false;
            quint16 key = QtKeyToVirtualKey(ke->key(), ke->modifiers() & Qt::KeypadModifier);
            QChar ch = ke->text().isEmpty() ? QChar() : ke->text().at(0);
            const TShiftState shift = ShiftStateFromQt(ke->modifiers());
            if (t == QEvent::KeyPress)
                manager_->ExecHookKeyDown(key, ch, shift);
            else
                manager_->ExecHookKeyUp(key, ch, shift);
            // Handlers receive key and ch by reference. To hold the event back one must clear
            // both; clearing only one lets it go on. An event that came without a key code is
            // never held back.
            return key == 0 && ch.isNull() && (ke->key() != 0);
        }
        if (t == QEvent::Wheel) {
            auto *we = static_cast<QWheelEvent *>(ev);
            if (Seen(w, we, we->globalPosition().toPoint()))
                return false;
            bool handled = false;
            manager_->ExecHookMouseWheel(ShiftStateFromQt(we->modifiers(), we->buttons()), we->angleDelta().y(),
                                         handled);
            // True when a handler set the flag; the wheel event then does not reach the widget.
            return handled;
        }
        auto *me = static_cast<QMouseEvent *>(ev);
        if (Seen(w, me, me->globalPosition().toPoint()))
            return false;
        // Relative to the form, not to the widget that got the event: with the form at (100, 50)
        // on screen, a press at (130, 90) is reported as (30, 40).
        const QPointF p = me->globalPosition() - form_->mapToGlobal(QPointF(0, 0));
        // On release buttons() no longer contains the button that was let go, so button() is added
        // to keep it in the shift state.
        const TShiftState shift = ShiftStateFromQt(me->modifiers(), me->buttons() | me->button());
        if (t == QEvent::MouseButtonPress)
            manager_->ExecHookMouseDown(ButtonOf(me->button()), shift, p.x(), p.y());
        else if (t == QEvent::MouseMove)
            manager_->ExecHookMouseMove(shift, p.x(), p.y());
        else
            manager_->ExecHookMouseUp(ButtonOf(me->button()), shift, p.x(), p.y());
        return false;
    }

    QPointer<QWidget> form_;
    // Not owned: the manager has to outlive the form, and with it this filter.
    TFormUIManager *manager_;
    QPointer<QWidget> lastReceiver_;
    QEvent::Type lastType_ = QEvent::None;
    quint64 lastTime_ = 0;
    QPoint lastWhat_;
    const QInputEvent *lastEvent_ = nullptr; // only compared, never read
};

} // namespace

QObject *InstallFormHooks(QWidget *Form, TFormUIManager *Manager)
{
    // Each call adds another filter with its own memory of repeats, so installing twice for one
    // form would feed every event to the hooks twice.
    return new TFormHookFilter(Form, Manager);
}
