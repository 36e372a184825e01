/*
 * Turns a caught end signal into a call made from the event loop. The handler records the signal
 * in the file's globals and writes one byte to a socket pair; the notifier on the other end reads
 * it and runs the procedure. Pending covers the time between handler and loop, Taken the time
 * after it, and together they decide what a further signal does.
 */
#include <foundation/ZvEndSignals.h>

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int ZvEndSignalList[] = {SIGTERM, SIGHUP, SIGINT};
constexpr int ZvEndSignalCount = int(sizeof(ZvEndSignalList) / sizeof(ZvEndSignalList[0]));

// What the handler may touch: plain values and a write(2).
volatile sig_atomic_t GZvEndWriteFd = -1;
volatile sig_atomic_t GZvEndPending = 0;
volatile sig_atomic_t GZvEndTaken = 0;

extern "C" void ZvEndSignalHandler(int ASignal)
{
    if (GZvEndTaken)
        return; // the program is ending already
    // The signal is blocked while its own handler runs, so the raised one takes its default action
    // once this returns.
    if (GZvEndPending) {
        // The loop has not answered the first one: end as the signal would have.
        ::signal(ASignal, SIG_DFL);
        ::raise(ASignal);
        return;
    }
    GZvEndPending = ASignal;
    // write() may change errno under the code that was interrupted.
    const int saved = errno;
    const char byte = char(ASignal);
    if (GZvEndWriteFd >= 0)
        (void)!::write(GZvEndWriteFd, &byte, 1);
    errno = saved;
}

} // namespace

struct TZvEndSignalWatch::TState {
    int Fds[2] = {-1, -1};
    struct sigaction Old[ZvEndSignalCount] = {};
    std::unique_ptr<QSocketNotifier> Notifier;
    TProc Proc;
};

TZvEndSignalWatch::TZvEndSignalWatch(TProc AProc) : FState(std::make_unique<TState>())
{
    FState->Proc = std::move(AProc);
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, FState->Fds) != 0)
        return;
    // The globals are set before the handlers go in, so even an immediate signal finds a
    // descriptor to write to.
    GZvEndPending = 0;
    GZvEndTaken = 0;
    GZvEndWriteFd = FState->Fds[0];
    FState->Notifier = std::make_unique<QSocketNotifier>(FState->Fds[1], QSocketNotifier::Read);
    TState *state = FState.get();
    QObject::connect(FState->Notifier.get(), &QSocketNotifier::activated, FState->Notifier.get(), [state] {
        char byte = 0;
        if (::read(state->Fds[1], &byte, 1) != 1)
            return;
        // Taken goes up before Pending is cleared; the other way round, a signal in between would
        // count as a new first one.
        GZvEndTaken = 1;
        GZvEndPending = 0;
        state->Notifier->setEnabled(false);
        if (state->Proc)
            state->Proc(int(byte));
    });
    struct sigaction action = {};
    action.sa_handler = ZvEndSignalHandler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < ZvEndSignalCount; ++i)
        ::sigaction(ZvEndSignalList[i], &action, &FState->Old[i]);
    FInstalled = true;
}

TZvEndSignalWatch::~TZvEndSignalWatch()
{
    // Handlers go back first, and the notifier goes before the descriptor it watches is closed.
    if (FInstalled)
        for (int i = 0; i < ZvEndSignalCount; ++i)
            ::sigaction(ZvEndSignalList[i], &FState->Old[i], nullptr);
    GZvEndWriteFd = -1;
    GZvEndPending = 0;
    GZvEndTaken = 0;
    FState->Notifier.reset();
    for (int fd : FState->Fds)
        if (fd >= 0)
            ::close(fd);
}
