/*
 * Checks how a form's input reaches the code that registered for it, and how a form runs its own
 * drag and drop. The manager keeps lists of hooks, identified by an object together with a method
 * or name, and the tests read the running order from a shared log. Other tests send real events to
 * widgets to cover the way from window to hook. Key codes and shortcuts are converted in both
 * directions. During a drag, moves ask the target under the pointer for an operation, and the
 * release ends in a drop or a leave.
 */
#include <controls/URootUI.h>
#include <controls/UZorvForm.h>
#include <controls/ZvKeyCodes.h>
#include <foundation/HalvikError.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/USysUtils.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// Records the order in which the hooks of one object ran.
struct TProbe
{
    // Not owned. Probes that share one log show the order in which hooks of different objects ran.
    std::vector<std::string> *Log;
    std::string Name;
    void MouseDown(QObject *, TMouseButton, TShiftState, float, float) { Log->push_back(Name); }
    void MouseUp(QObject *, TMouseButton, TShiftState, float, float) { Log->push_back(Name + "-up"); }
};

// The log's address and the name together identify the hook, so hooks on one log stay separate as
// long as their names differ. The hook keeps a reference to the log and the bare name pointer, so
// both must outlive it; string literals do.
THook<TMouseHookEvent> Logging(std::vector<std::string> &log, const char *name)
{
    return MakeHook<TMouseHookEvent>(&log, name, [&log, name](QObject *, TMouseButton, TShiftState, float, float) {
        log.push_back(name);
    });
}

// Keeps the exceptions that reach the deferred handler and puts the old
// handler back afterwards.
struct TCaughtErrors
{
    TCaughtErrors()
    {
        // The handler captures this object, so the destructor has to put the old handler back
        // before the object is gone.
        old = SetDeferredExceptionHandler([this](std::exception_ptr e) {
            try {
                // An exception_ptr cannot be read directly; throwing it again is the way to get at
                // the message.
                std::rethrow_exception(e);
            } catch (const std::exception &x) {
                Messages.push_back(ExceptionMessage(x));
            }
        });
    }
    ~TCaughtErrors() { SetDeferredExceptionHandler(old); }
    QStringList Messages;
    TDeferredExceptionHandler old;
};

} // namespace

TEST(FormUIManager, PriorityMouseDownRunsLast)
{
    std::vector<std::string> log;
    TProbe a{&log, "A"}, b{&log, "B"};
    TFormUIManager m;
    m.HookMouseDown(MakeHook(&a, &TProbe::MouseDown));
    // Priority puts the entry at the front of the list, and a run goes from the end to the front,
    // so this hook comes last.
    m.HookMouseDown(MakeHook(&b, &TProbe::MouseDown), true);
    const auto keys = m.MouseDownKeys();
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].Object, &b); // the list is B, A
    m.ExecHookMouseDown(mbLeft, {}, 1, 2);
    EXPECT_EQ(log, (std::vector<std::string>{"A", "B"}));

    // Appended handlers: the latest runs first. Priority means nothing for mouse-up.
    log.clear();
    m.HookMouseUp(MakeHook(&a, &TProbe::MouseUp));
    m.HookMouseUp(MakeHook(&b, &TProbe::MouseUp), true);
    m.ExecHookMouseUp(mbLeft, {}, 0, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"B-up", "A-up"}));
}

TEST(FormUIManager, OneEntryPerHandlerAndStopFlags)
{
    std::vector<std::string> log;
    TProbe a{&log, "A"};
    TFormUIManager m;
    m.HookMouseDown(MakeHook(&a, &TProbe::MouseDown), false, true);
    m.HookMouseDown(MakeHook(&a, &TProbe::MouseDown), false, false); // already there: flag unchanged
    EXPECT_TRUE(m.StopMainMouseDown());
    // The method is part of the identity, so this adds a second entry where the repeated
    // registration above did not.
    m.HookMouseDown(MakeHook(&a, &TProbe::MouseUp)); // another method of the same object
    EXPECT_EQ(m.HookCount(), 2);
    EXPECT_FALSE(m.StopMainMouseDown()); // the latest registration's flag
    // Unhooking compares identities: a freshly built hook for the same object and method removes
    // the stored one. What remains is the MouseUp method registered for mouse-down, hence "A-up".
    m.UnHookMouseDown(MakeHook(&a, &TProbe::MouseDown));
    EXPECT_EQ(m.HookCount(), 1);
    m.ExecHookMouseDown(mbLeft, {}, 0, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"A-up"}));

    // The hook answers through its reference argument: a delta of 120 is positive, so handled
    // becomes true.
    m.HookMouseWheel(MakeHook<TMouseWheelHookEvent>(&m, "w", [](QObject *, TShiftState, int d, bool &h) { h = d > 0; }),
                     false, true);
    EXPECT_TRUE(m.StopMainMouseWheel());
    bool handled = false;
    m.ExecHookMouseWheel({}, 120, handled);
    EXPECT_TRUE(handled);
}

TEST(FormUIManager, StopHookSuspendsRunsAndSomeRegistrations)
{
    std::vector<std::string> log;
    TFormUIManager m;
    // While hooks are stopped, key and mouse-down registrations are dropped, not queued, but a
    // mouse-move registration is still accepted.
    m.SetIsStopHook(true);
    m.HookKeyDown(MakeHook<TKeyHookEvent>(&log, "k", [&](QObject *, quint16 &, QChar &, TShiftState) {
        log.push_back("key");
    }));
    m.HookMouseDown(Logging(log, "down"));
    m.HookMouseMove(MakeHook<TMouseMoveHookEvent>(&log, "m", [&](QObject *, TShiftState, float, float) {
        log.push_back("move");
    }));
    EXPECT_EQ(m.HookCount(), 1); // only the mouse-move registration is taken
    m.ExecHookMouseMove({}, 5, 6);
    EXPECT_TRUE(log.empty());
    // A suspended run does not record the pointer position either; it becomes 5, 6 only with the
    // run after hooks are allowed again.
    EXPECT_EQ(m.GlobalX(), 0);
    m.SetIsStopHook(false);
    m.ExecHookMouseMove({}, 5, 6);
    EXPECT_EQ(log, (std::vector<std::string>{"move"}));
    EXPECT_EQ(m.GlobalX(), 5);
    EXPECT_EQ(m.GlobalY(), 6);
}

TEST(FormUIManager, AThrowingHookStopsOnlyThatRun)
{
    TCaughtErrors errors;
    std::vector<std::string> log;
    TFormUIManager m;
    m.HookMouseDown(Logging(log, "first"));
    m.HookMouseDown(MakeHook<TMouseHookEvent>(&log, "bad", [&](QObject *, TMouseButton, TShiftState, float, float) {
        log.push_back("bad");
        throw EHalvikError(QStringLiteral("hook failed"));
    }));
    m.HookMouseDown(Logging(log, "last"));
    EXPECT_NO_THROW(m.ExecHookMouseDown(mbLeft, {}, 0, 0));
    // The run starts with the latest hook and ends at the exception, so "first" is not reached.
    // The caller sees no exception; the message goes to the deferred handler.
    EXPECT_EQ(log, (std::vector<std::string>{"last", "bad"}));
    EXPECT_EQ(errors.Messages, QStringList{"hook failed"});
    log.clear();
    // The bare key is enough to unhook, without building a callable. The next run shows that the
    // failure left the other hooks working.
    m.UnHookMouseDown(THookKey{&log, "bad"});
    m.ExecHookMouseDown(mbLeft, {}, 0, 0);
    EXPECT_EQ(log, (std::vector<std::string>{"last", "first"}));
}

TEST(FormUIManager, KeyHooksChangeTheKeyAndAHookMayUnhookAnother)
{
    TFormUIManager m;
    std::vector<std::string> log;
    // Registered first and therefore due last, after "eat" has had the chance to remove it.
    m.HookKeyDown(MakeHook<TKeyHookEvent>(&log, "late", [&](QObject *, quint16 &, QChar &, TShiftState) {
        log.push_back("late");
    }));
    m.HookKeyDown(MakeHook<TKeyHookEvent>(&log, "eat", [&](QObject *, quint16 &k, QChar &c, TShiftState s) {
        log.push_back("eat");
        // Key and character are references, so clearing them here is what the caller sees after
        // the run: the key is consumed.
        if (IsCtrlInShift(s))
            k = 0, c = QChar();
        // Changes the list while it is being run, so the run must notice that an entry has gone
        // before calling it.
        m.UnHookKeyDown(THookKey{&log, "late"});
    }));
    quint16 key = 'A';
    QChar ch('a');
    m.ExecHookKeyDown(key, ch, ssCtrl);
    EXPECT_EQ(key, 0);
    EXPECT_TRUE(ch.isNull());
    EXPECT_EQ(log, (std::vector<std::string>{"eat"})); // removed during the run: not called
}

TEST(FormUIManager, WindowInputFeedsTheHooksOnce)
{
    TFormUIManager m;
    QWidget form;
    form.resize(200, 100);
    auto *child = new QWidget(&form);
    child->setGeometry(50, 20, 100, 50);
    form.show();
    InstallFormHooks(&form, &m);
    std::vector<QPointF> presses;
    int resizes = 0;
    m.HookMouseDown(MakeHook<TMouseHookEvent>(&presses, "p", [&](QObject *, TMouseButton b, TShiftState s, float x, float y) {
        EXPECT_EQ(b, mbRight);
        EXPECT_TRUE(s.testFlag(ssShift));
        presses.emplace_back(x, y);
    }));
    m.HookFormResize(MakeHook<TNotifyHookEvent>(&presses, "r", [&](QObject *) { ++resizes; }));
    m.HookKeyDown(MakeHook<TKeyHookEvent>(&presses, "k", [](QObject *, quint16 &k, QChar &c, TShiftState) {
        if (k == 0x1B)
            k = 0, c = QChar();
    }));
    m.HookMouseWheel(MakeHook<TMouseWheelHookEvent>(&presses, "w", [](QObject *, TShiftState, int, bool &h) { h = true; }));

    // A plain widget ignores the press, so the same event also reaches the form.
    const QPointF local(10, 5);
    QMouseEvent press(QEvent::MouseButtonPress, local, child->mapToGlobal(local), Qt::RightButton, Qt::RightButton,
                      Qt::ShiftModifier);
    QApplication::sendEvent(child, &press);
    ASSERT_EQ(presses.size(), 1u);
    // The child sits at 50, 20 in the form, so its point 10, 5 becomes 60, 25.
    EXPECT_EQ(presses[0], QPointF(60, 25)); // window coordinates

    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
    // The hook clears Escape; either the return value or the accepted flag may show that the key
    // was taken.
    EXPECT_TRUE(QApplication::sendEvent(child, &esc) || esc.isAccepted());
    QWheelEvent wheel(QPointF(1, 1), child->mapToGlobal(QPointF(1, 1)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(child, &wheel);
    form.resize(300, 120);
    QApplication::processEvents();
    // Showing and resizing may deliver more than one resize event, so only a minimum is checked.
    EXPECT_GE(resizes, 1);

    QWidget other;
    other.show();
    QMouseEvent elsewhere(QEvent::MouseButtonPress, QPointF(1, 1), other.mapToGlobal(QPointF(1, 1)), Qt::RightButton,
                          Qt::RightButton, Qt::ShiftModifier);
    QApplication::sendEvent(&other, &elsewhere);
    EXPECT_EQ(presses.size(), 1u); // another window's input is not this form's
}

TEST(KeyCodes, VirtualKeysAndShortcuts)
{
    struct Case { int qt; quint16 vk; };
    const Case cases[] = {{Qt::Key_A, 0x41}, {Qt::Key_9, 0x39}, {Qt::Key_Return, 0x0D}, {Qt::Key_Left, 0x25},
                          {Qt::Key_Up, 0x26}, {Qt::Key_F1, 0x70}, {Qt::Key_F12, 0x7B}, {Qt::Key_Delete, 0x2E},
                          {Qt::Key_Escape, 0x1B}, {Qt::Key_Space, 0x20}, {Qt::Key_Equal, 0xBB}, {Qt::Key_Minus, 0xBD}};
    // Each pair is converted both ways, so a key in this table must have exactly one code and the
    // code must lead back to it.
    for (const Case &c : cases) {
        EXPECT_EQ(QtKeyToVirtualKey(c.qt), c.vk) << c.qt;
        EXPECT_EQ(VirtualKeyToQtKey(c.vk), c.qt) << c.vk;
    }
    // The second argument selects the keypad: 5 gives 0x65 there, not the 0x35 of the main row.
    EXPECT_EQ(QtKeyToVirtualKey(Qt::Key_5, true), 0x65);
    EXPECT_EQ(QtKeyToVirtualKey(Qt::Key_Plus, true), 0x6B);
    EXPECT_EQ(ShortCutToKeySequence(24614), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Up)); // $6026
    EXPECT_EQ(ShortCutToKeySequence(0x8000 | 'S'), QKeySequence(Qt::ALT | Qt::Key_S));
    EXPECT_EQ(ShortCutToKeySequence(0x1000 | 0x2000 | 0x26), QKeySequence(Qt::META | Qt::SHIFT | Qt::Key_Up));
    // Zero means no shortcut: it gives an empty sequence and an empty text, and an empty sequence
    // gives zero.
    EXPECT_TRUE(ShortCutToKeySequence(0).isEmpty());
    EXPECT_EQ(KeySequenceToShortCut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Up)), 24614);
    EXPECT_EQ(KeySequenceToShortCut(QKeySequence()), 0);
    EXPECT_EQ(ShortCutToText(0), QString());
    // Compared with Qt's own native text, because the wording of modifiers depends on the
    // platform.
    EXPECT_EQ(ShortCutToText(0x4000 | 'C'), QKeySequence(Qt::CTRL | Qt::Key_C).toString(QKeySequence::NativeText));
    // The main typing key is Enter in the program's menus and hints.
    EXPECT_EQ(ShortCutToText(0x4000 | 0x0D), QStringLiteral("Ctrl+Enter"));
    EXPECT_EQ(ShortCutToText(0x0D), QStringLiteral("Enter"));
}

// ---------------------------------------------------------------- the form's own drag

namespace {

// A drop target with a fixed answer that counts its calls and keeps the last data, so a test can
// tell which notifications arrived.
class TTarget : public QLabel, public IZorvDragTarget
{
public:
    TTarget(QWidget *parent, TDragOperation accept) : QLabel(parent), Accept(accept) {}
    void DragOver(const TDragObject &data, const QPointF &, TDragOperation &op) override
    {
        ++Overs;
        LastData = data.Source;
        // This answer decides how a release ends: None leads to DragLeave, Copy to DragDrop.
        op = Accept;
    }
    void DragLeave() override { ++Leaves; }
    void DragDrop(const TDragObject &data, const QPointF &p) override
    {
        ++Drops;
        LastData = data.Source;
        DropPoint = p;
    }
    TDragOperation Accept;
    int Overs = 0, Leaves = 0, Drops = 0;
    QVariant LastData;
    QPointF DropPoint;
};

// A shown form with two targets side by side, one refusing and one accepting. They cover x from 10
// to 109 and from 150 to 249, which leaves empty space for a drag that is over neither. The
// central widget owns both.
struct TDragFixture
{
    TDragFixture()
    {
        form.resize(300, 200);
        auto *central = new QWidget(&form);
        form.setCentralWidget(central);
        refusing = new TTarget(central, TDragOperation::None);
        refusing->setGeometry(10, 10, 100, 100);
        accepting = new TTarget(central, TDragOperation::Copy);
        accepting->setGeometry(150, 10, 100, 100);
        form.show();
        // A cursor other than the default arrow, so the test can tell a restored cursor from one
        // merely reset.
        form.setCursor(Qt::IBeamCursor);
    }
    // The form's drag methods take screen positions, while the target is given the point in its
    // own coordinates.
    QPointF At(QWidget *w, QPointF p) { return w->mapToGlobal(p); }

    TZorvForm form;
    TTarget *refusing;
    TTarget *accepting;
};

} // namespace

TEST(ZorvFormDrag, RefusedDropGivesDragLeaveAndNoDrop)
{
    TDragFixture f;
    QImage thumb(16, 16, QImage::Format_ARGB32);
    thumb.fill(Qt::red);
    f.form.FMBeginDragDrop(QVariant(QStringLiteral("page-1")), thumb);
    EXPECT_TRUE(f.form.IsDragDrop());
    EXPECT_TRUE(f.form.DragThumbImage()->isVisible());
    EXPECT_EQ(f.form.cursor().shape(), Qt::DragMoveCursor);

    // The thumbnail and the move cursor are already there before this first move; a target hears
    // of the drag only now.
    f.form.DragMouseMove(f.At(f.refusing, QPointF(20, 20)));
    EXPECT_EQ(f.refusing->Overs, 1);
    EXPECT_EQ(f.refusing->LastData.toString(), "page-1");
    // Over a refusing target the release counts as leaving. It also ends the drag, hides the
    // thumbnail and brings back the cursor.
    f.form.DragMouseUp(f.At(f.refusing, QPointF(20, 20)));
    EXPECT_EQ(f.refusing->Leaves, 1);
    EXPECT_EQ(f.refusing->Drops, 0);
    EXPECT_FALSE(f.form.IsDragDrop());
    EXPECT_FALSE(f.form.DragThumbImage()->isVisible());
    EXPECT_EQ(f.form.cursor().shape(), Qt::IBeamCursor); // back to what it was
}

TEST(ZorvFormDrag, AcceptedDropArrivesOnceAfterMovingAcrossTargets)
{
    TDragFixture f;
    f.form.FMBeginDragDrop(QVariant(42), QImage(8, 8, QImage::Format_ARGB32));
    f.form.DragMouseMove(f.At(f.refusing, QPointF(5, 5)));
    f.form.DragMouseMove(f.At(f.accepting, QPointF(5, 5)));
    EXPECT_EQ(f.refusing->Leaves, 1); // left for the other control
    // DragOver comes with every move over the target, not just on entering it: two moves give two
    // calls and no leave.
    f.form.DragMouseMove(f.At(f.accepting, QPointF(7, 9)));
    EXPECT_EQ(f.accepting->Overs, 2);
    EXPECT_EQ(f.accepting->Leaves, 0);

    // Released through the window's own mouse events: the move is the drag's,
    // the release drops.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(7, 9), f.At(f.accepting, QPointF(7, 9)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    // Sent to the label, not the form, so this also checks that the form gets a release that
    // happens over one of its children.
    QApplication::sendEvent(f.accepting, &release);
    EXPECT_EQ(f.accepting->Drops, 1);
    EXPECT_EQ(f.accepting->DropPoint, QPointF(7, 9));
    EXPECT_EQ(f.accepting->LastData.toInt(), 42);
    EXPECT_FALSE(f.form.IsDragDrop());
    // The drag is already over, so a second release must not drop again.
    f.form.DragMouseUp(f.At(f.accepting, QPointF(7, 9)));
    EXPECT_EQ(f.accepting->Drops, 1);
}

TEST(ZorvFormDrag, StoppedDragHidesTheThumbnailAtTheNextMove)
{
    TDragFixture f;
    f.form.FMBeginDragDrop(QVariant(1), QImage(8, 8, QImage::Format_ARGB32));
    // Stopping leaves the thumbnail on screen; the next mouse move hides it, and that move no
    // longer reaches the target below it.
    f.form.FMStopDrop();
    EXPECT_TRUE(f.form.DragThumbImage()->isVisible());
    QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), f.At(f.refusing, QPointF(3, 3)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(f.refusing, &move);
    EXPECT_FALSE(f.form.DragThumbImage()->isVisible());
    EXPECT_EQ(f.refusing->Overs, 0);
}

TEST(ZorvFormDrag, LeavingEveryTargetTellsTheLastOneAndDropsNothing)
{
    TDragFixture f;
    f.form.FMBeginDragDrop(QVariant(7), QImage(8, 8, QImage::Format_ARGB32));
    f.form.DragMouseMove(f.At(f.accepting, QPointF(5, 5)));
    // Right of the accepting target, which ends at x 249, and below it, so no target is under this
    // point.
    const QPointF empty = f.form.mapToGlobal(QPointF(290, 190));
    f.form.DragMouseMove(empty);
    EXPECT_EQ(f.accepting->Leaves, 1);
    // The leave was already sent by the move, so the release adds neither a drop nor a second
    // leave.
    f.form.DragMouseUp(empty);
    EXPECT_EQ(f.accepting->Drops, 0);
    EXPECT_EQ(f.accepting->Leaves, 1);
    EXPECT_FALSE(f.form.IsDragDrop());
}
