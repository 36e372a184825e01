#pragma once

// The program's own alert boxes for a test that types into them.

#include <controls/UAlert.h>
#include <foundation/UZorvAlert.h>

namespace teamtest {

/** While it lives TAlert shows the program's real boxes; the previous display returns after. */
class TRealAlerts
{
public:
    TRealAlerts() { FPrevious = TAlert::SetDisplay(&FDisplay); }
    ~TRealAlerts() { TAlert::SetDisplay(FPrevious); }
    TRealAlerts(const TRealAlerts &) = delete;
    TRealAlerts &operator=(const TRealAlerts &) = delete;

private:
    TControlsAlertDisplay FDisplay;
    IAlertDisplay *FPrevious = nullptr;
};

} // namespace teamtest
