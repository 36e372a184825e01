#include <platform/ZvPlatformRegistration.h>
#include <gtest/gtest.h>

#include <StateGuard.h>
#include <TestSupport.h>

TEST(PlatformRegistration, CanBeCalledTwice)
{
    // What start-up registers stays for the whole process: the body runs in
    // a process of its own, so the rest of the suite runs without it.
    if (!zvtest::InOwnProcess())
        return;
    ZvRegisterPlatform();
    // What the first call left (subscriptions, displays, services...) the
    // second leaves as it is.
    const std::string once = zvtest::StateText();
    ZvRegisterPlatform();
    EXPECT_EQ(zvtest::StateText(), once);
}
