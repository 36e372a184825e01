#include <platform/ZvPlatformRegistration.h>
#include <gtest/gtest.h>

#include <TestSupport.h>

TEST(PlatformRegistration, CanBeCalledTwice)
{
    // What start-up registers stays for the whole process: the body runs in
    // a process of its own, so the rest of the suite runs without it.
    if (!zvtest::InOwnProcess())
        return;
    ZvRegisterPlatform();
    ZvRegisterPlatform();
    SUCCEED();
}
