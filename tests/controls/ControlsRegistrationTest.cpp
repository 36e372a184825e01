#include <controls/UAlert.h>
#include <controls/ZvControlsRegistration.h>

#include <foundation/UHttpUtilsEx.h>
#include <foundation/UZorvAlert.h>

#include <gtest/gtest.h>

#include <TestSupport.h>

// main() and the tests both call the registration; a second call must not
// register anything twice or fail. The own dialogs become the alert display.
TEST(ControlsRegistration, CanBeCalledTwice)
{
    // What start-up registers stays for the whole process: the body runs in
    // a process of its own, so the rest of the suite runs without it.
    if (!zvtest::InOwnProcess())
        return;
    IAlertDisplay *before = TAlert::SetDisplay(nullptr);
    ZvRegisterControls();
    ZvRegisterControls();
    EXPECT_NE(dynamic_cast<TControlsAlertDisplay *>(TAlert::Display()), nullptr);
    TAlert::SetDisplay(before);
    SetBusyIndicator(nullptr);
}
