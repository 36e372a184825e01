#include <foundation_ui/ZvFoundationUiRegistration.h>
#include <gtest/gtest.h>

#include <TestSupport.h>

TEST(FoundationUiRegistration, CanBeCalledTwice)
{
    // What start-up registers stays for the whole process: the body runs in
    // a process of its own, so the rest of the suite runs without it.
    if (!zvtest::InOwnProcess())
        return;
    ZvRegisterFoundationUi();
    ZvRegisterFoundationUi();
    SUCCEED();
}
