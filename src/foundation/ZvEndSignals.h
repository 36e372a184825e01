// The system's requests to end the program (SIGTERM at logout or shutdown, SIGHUP when
// its terminal goes, SIGINT from the keyboard) brought into the event loop, where the
// program can keep what is unsaved before it ends.
#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

/**
 * While it lives, SIGTERM, SIGHUP and SIGINT are caught. The handler does no work: it
 * writes the signal's number into a socket pair, and the event loop (the main one or a
 * modal one) reads it and calls the procedure. A second signal before the loop took the
 * first (the loop is stuck) ends the program as the system would; signals after the loop
 * took one are ignored, the program is ending. Destroying the watch restores what the
 * signals did before. One watch at a time; main thread.
 */
class TZvEndSignalWatch
{
public:
    using TProc = std::function<void(int ASignal)>;
    explicit TZvEndSignalWatch(TProc AProc);
    ~TZvEndSignalWatch();
    TZvEndSignalWatch(const TZvEndSignalWatch &) = delete;
    TZvEndSignalWatch &operator=(const TZvEndSignalWatch &) = delete;

    /** Whether the handlers are in place (false when the socket pair could not be made). */
    bool IsInstalled() const { return FInstalled; }

private:
    struct TState;
    std::unique_ptr<TState> FState;
    bool FInstalled = false;
};
