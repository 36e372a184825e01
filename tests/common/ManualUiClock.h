#pragma once

#include <controls/UPromptWindows.h>

namespace zvtest {

/** The window's clock of click times and toasts, set by the test while it lives (the
 *  clock found before comes back after). */
class TManualUiClock : public IUiClock
{
public:
    TManualUiClock() { FPrevious = SetUiClock(this); }
    ~TManualUiClock() override { SetUiClock(FPrevious); }
    TManualUiClock(const TManualUiClock &) = delete;
    TManualUiClock &operator=(const TManualUiClock &) = delete;
    qint64 NowMs() const override { return Now; }
    qint64 Now = 100000;

private:
    IUiClock *FPrevious;
};

} // namespace zvtest
