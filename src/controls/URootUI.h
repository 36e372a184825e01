#pragma once

#include <platform/ZvInput.h>

#include <QByteArray>
#include <QChar>
#include <QObject>
#include <QPointer>

#include <functional>
#include <utility>
#include <vector>

class QWidget;

/**
 * Application-wide input hooks: pop-ups, sliders, colour pickers and the
 * preview register handlers here to see key, mouse, wheel and resize input
 * anywhere in a window (to close a drop-down on a click outside it, to keep
 * tracking a slider dragged off its track). The registry itself knows no
 * widgets; InstallFormHooks feeds it from one application event filter.
 *
 * Handlers run last-registered-first. A handler registered with IsPriority
 * (mouse-down and form-resize only) goes to the front of its list, so it runs
 * last. A handler that throws ends that run: the exception goes to
 * HandleDeferredException and never reaches the window.
 */

using TKeyHookEvent = std::function<void(QObject *Sender, quint16 &Key, QChar &KeyChar, TShiftState Shift)>;
using TMouseHookEvent = std::function<void(QObject *Sender, TMouseButton Button, TShiftState Shift, float X, float Y)>;
using TMouseMoveHookEvent = std::function<void(QObject *Sender, TShiftState Shift, float X, float Y)>;
using TMouseWheelHookEvent = std::function<void(QObject *Sender, TShiftState Shift, int WheelDelta, bool &Handled)>;
using TNotifyHookEvent = std::function<void(QObject *Sender)>;

/** Who a handler is: its object and its method together, so one object can
 *  register several methods and unregister each. */
struct THookKey
{
    const void *Object = nullptr;
    QByteArray Method;
    bool operator==(const THookKey &o) const { return Object == o.Object && Method == o.Method; }
};

template <typename TEvent>
struct THook
{
    THookKey Key;
    TEvent Handler;
};

/** A hook calling Obj->Method; its key is the object and the method. */
template <class C, class... A>
THook<std::function<void(A...)>> MakeHook(C *Obj, void (C::*Method)(A...))
{
    THookKey key{Obj, QByteArray(reinterpret_cast<const char *>(&Method), sizeof(Method))};
    return {key, [Obj, Method](A... args) { (Obj->*Method)(std::forward<A>(args)...); }};
}

/** A hook running a function, known by an owner and a name of its own. */
template <typename TEvent, typename F>
THook<TEvent> MakeHook(const void *Owner, const char *Name, F &&Fn)
{
    return {THookKey{Owner, QByteArray(Name)}, TEvent(std::forward<F>(Fn))};
}

class TFormUIManager
{
public:
    TFormUIManager() = default;
    TFormUIManager(const TFormUIManager &) = delete;
    TFormUIManager &operator=(const TFormUIManager &) = delete;

    // StopOther has no effect; IsPriority only for mouse-down and form-resize.
    void HookKeyDown(const THook<TKeyHookEvent> &Handler, bool IsPriority = false, bool StopMain = false,
                     bool StopOther = false);
    void HookKeyUp(const THook<TKeyHookEvent> &Handler, bool IsPriority = false, bool StopMain = false,
                   bool StopOther = false);
    void HookMouseDown(const THook<TMouseHookEvent> &Handler, bool IsPriority = false, bool StopMain = false,
                       bool StopOther = false);
    void HookMouseMove(const THook<TMouseMoveHookEvent> &Handler, bool IsPriority = false, bool StopMain = false,
                       bool StopOther = false);
    void HookMouseUp(const THook<TMouseHookEvent> &Handler, bool IsPriority = false, bool StopMain = false,
                     bool StopOther = false);
    void HookMouseWheel(const THook<TMouseWheelHookEvent> &Handler, bool IsPriority = false, bool StopMain = false,
                        bool StopOther = false);
    void HookFormResize(const THook<TNotifyHookEvent> &Handler, bool IsPriority = false, bool StopMain = false,
                        bool StopOther = false);

    void UnHookKeyDown(const THookKey &Key);
    void UnHookKeyUp(const THookKey &Key);
    void UnHookMouseDown(const THookKey &Key);
    void UnHookMouseMove(const THookKey &Key);
    void UnHookMouseUp(const THookKey &Key);
    void UnHookMouseWheel(const THookKey &Key);
    void UnHookFormResize(const THookKey &Key);
    template <typename E> void UnHookKeyDown(const THook<E> &H) { UnHookKeyDown(H.Key); }
    template <typename E> void UnHookKeyUp(const THook<E> &H) { UnHookKeyUp(H.Key); }
    template <typename E> void UnHookMouseDown(const THook<E> &H) { UnHookMouseDown(H.Key); }
    template <typename E> void UnHookMouseMove(const THook<E> &H) { UnHookMouseMove(H.Key); }
    template <typename E> void UnHookMouseUp(const THook<E> &H) { UnHookMouseUp(H.Key); }
    template <typename E> void UnHookMouseWheel(const THook<E> &H) { UnHookMouseWheel(H.Key); }
    template <typename E> void UnHookFormResize(const THook<E> &H) { UnHookFormResize(H.Key); }

    void ExecHookKeyDown(quint16 &Key, QChar &KeyChar, TShiftState Shift);
    void ExecHookKeyUp(quint16 &Key, QChar &KeyChar, TShiftState Shift);
    void ExecHookMouseDown(TMouseButton Button, TShiftState Shift, float X, float Y);
    /** Records X and Y as GlobalX and GlobalY first. */
    void ExecHookMouseMove(TShiftState Shift, float X, float Y);
    void ExecHookMouseUp(TMouseButton Button, TShiftState Shift, float X, float Y);
    void ExecHookMouseWheel(TShiftState Shift, int WheelDelta, bool &Handled);
    void ExecHookFormResize();

    /** Does nothing: hooks belong to the controls that added them. */
    void CleerHooks(QObject *AForm) { Q_UNUSED(AForm); }

    /** Suspends every run, and the key, mouse-down and resize registrations. */
    bool IsStopHook() const { return FIsStopHook; }
    void SetIsStopHook(bool Value) { FIsStopHook = Value; }
    /** Set by pop-ups that take the wheel: the page's scroll area then does
     *  not scroll on the wheel (Ctrl + wheel still zooms). */
    bool StopMainMouseWheel() const { return FStopMainMouseWheel; }
    void SetStopMainMouseWheel(bool Value) { FStopMainMouseWheel = Value; }
    bool StopContentMouseWheel() const { return FStopContentMouseWheel; }
    void SetStopContentMouseWheel(bool Value) { FStopContentMouseWheel = Value; }
    /** Set by sliders while dragged: scroll layers do not scroll meanwhile. */
    bool StopScrollWhenDrag() const { return FStopScroll; }
    void SetStopScrollWhenDrag(bool Value) { FStopScroll = Value; }
    bool StopMainMouseDown() const { return FStopMainMouseDown; }
    bool StopMainMouseUp() const { return FStopMainMouseUp; }
    bool StopMainMouseMove() const { return FStopMainMouseMove; }
    bool StopMainKeyDown() const { return FStopMainKeyDown; }
    bool StopMainKeyUp() const { return FStopMainKeyUp; }
    bool StopFormMainResize() const { return FStopFormMainResize; }
    /** The last position passed to ExecHookMouseMove (form coordinates). */
    float GlobalX() const { return FGlobalX; }
    float GlobalY() const { return FGlobalY; }

    /** Registered handlers of a kind, in list order (for tests and checks). */
    std::vector<THookKey> MouseDownKeys() const;
    int HookCount() const;

private:
    template <typename E>
    struct TList
    {
        std::vector<THook<E>> Items;
    };

    template <typename E>
    static bool Add(TList<E> &List, const THook<E> &H, bool Front);
    template <typename E>
    static void Remove(TList<E> &List, const THookKey &Key);
    template <typename E, typename... A>
    void Run(TList<E> &List, A &&...Args);

    bool FStopMainMouseDown = false;
    bool FStopMainMouseUp = false;
    bool FStopMainMouseMove = false;
    bool FStopMainMouseWheel = false;
    bool FStopMainKeyDown = false;
    bool FStopMainKeyUp = false;
    bool FStopFormMainResize = false;
    bool FStopContentMouseWheel = false;
    bool FStopScroll = false;
    TList<TMouseMoveHookEvent> FMouseMoveEvents;
    TList<TMouseWheelHookEvent> FMouseWheelEvents;
    TList<TKeyHookEvent> FKeyDownEvents;
    TList<TKeyHookEvent> FKeyUpEvents;
    TList<TMouseHookEvent> FMouseUpEvents;
    float FGlobalX = 0;
    float FGlobalY = 0;
    bool FIsStopHook = false;
    TList<TMouseHookEvent> FMouseDownEvents;
    TList<TNotifyHookEvent> FFormResizeEvents;
};

/** The root of the program's windows; holds the manager of the main window. */
class TRootUI
{
public:
    TFormUIManager *Manager() { return &FManager; }

private:
    TFormUIManager FManager;
};

/** The shared root, created on first use. */
TRootUI &RootUI();

/**
 * Feeds a manager from the input of one window: every key, mouse, wheel
 * event of the window's widgets (positions in window coordinates) and the
 * window's resizes. A key cleared by a hook (key and character 0) and a
 * wheel marked handled go no further. The filter is a child of the window
 * and goes with it.
 */
QObject *InstallFormHooks(QWidget *Form, TFormUIManager *Manager);
