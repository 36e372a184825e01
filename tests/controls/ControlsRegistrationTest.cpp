#include <controls/UAlert.h>
#include <controls/ZvControlsRegistration.h>

#include <foundation/UHttpUtilsEx.h>
#include <foundation/UZorvAlert.h>

#include <gtest/gtest.h>

// main() and the tests both call the registration; a second call must not
// register anything twice or fail. The own dialogs become the alert display.
TEST(ControlsRegistration, CanBeCalledTwice)
{
    IAlertDisplay *before = TAlert::SetDisplay(nullptr);
    ZvRegisterControls();
    ZvRegisterControls();
    EXPECT_NE(dynamic_cast<TControlsAlertDisplay *>(TAlert::Display()), nullptr);
    TAlert::SetDisplay(before);
    SetBusyIndicator(nullptr);
}
