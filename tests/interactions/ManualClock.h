#pragma once

// One manual clock for the interaction run time's deferred calls and Qt's
// animations; used by the interaction suite and its benchmark.

#include <QAnimationDriver>
#include <QCoreApplication>
#include <QVariantAnimation>

#include <algorithm>
#include <functional>
#include <map>
#include <utility>

namespace itest {

/** Qt's animation clock, moved by hand. */
class TManualDriver : public QAnimationDriver
{
public:
    qint64 Now = 0;
    qint64 elapsed() const override { return Now; }
    void StepTo(qint64 AMs)
    {
        Now = AMs;
        advance();
    }

protected:
    // Once started it keeps running: a stopped driver lets Qt mix wall-clock
    // time into the next start, and the steps would no longer be exact.
    void stop() override {}
};

/**
 * One clock for the run time's deferred calls and for Qt's animations.
 * Advance moves it in 1 ms steps: first the running animations, then the
 * calls that fall due.
 */
class TManualClock
{
public:
    TManualClock()
    {
        FDriver.install();
        // Qt starts the driver with its first animation and takes the wall clock's
        // time since its last tick into that first step, and it restarts its time
        // whenever no animation runs: one that always runs takes the first step
        // and keeps the time going.
        FKeepAlive.setDuration(1000000);
        FKeepAlive.setStartValue(0.0);
        FKeepAlive.setEndValue(1.0);
        FKeepAlive.setLoopCount(-1);
        FKeepAlive.start();
        QCoreApplication::processEvents();
        FDriver.StepTo(0);
    }
    ~TManualClock()
    {
        FKeepAlive.stop();
        FDriver.uninstall();
    }

    std::function<void(int, std::function<void()>)> Scheduler()
    {
        return [this](int AMs, std::function<void()> AProc) {
            FQueue.emplace(std::make_pair(FNow + std::max(0, AMs), FSeq++), std::move(AProc));
        };
    }
    qint64 Now() const { return FNow; }
    /** Each step lets Qt deliver what is queued (animations start from a queued
     *  call); off while an event loop of the code under test runs the clock. */
    bool ProcessEvents = true;
    int Pending() const { return int(FQueue.size()); }
    void Advance(int AMs)
    {
        const qint64 end = FNow + AMs;
        while (FNow < end) {
            ++FNow;
            Step();
        }
    }
    /** Moves the running animations to now, runs what falls due now and lets
     *  the animations started meanwhile join the clock (from now). */
    void Step()
    {
        FDriver.StepTo(FNow);
        while (!FQueue.empty() && FQueue.begin()->first.first <= FNow) {
            auto proc = std::move(FQueue.begin()->second);
            FQueue.erase(FQueue.begin());
            proc();
        }
        // Qt starts new animations from a queued call.
        if (ProcessEvents)
            QCoreApplication::processEvents();
    }

private:
    TManualDriver FDriver;
    QVariantAnimation FKeepAlive;
    qint64 FNow = 0;
    quint64 FSeq = 0;
    std::map<std::pair<qint64, quint64>, std::function<void()>> FQueue;
};

} // namespace itest
