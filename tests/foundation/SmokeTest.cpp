#include <foundation/ZvFoundationRegistration.h>
#include <gtest/gtest.h>

#include <StateGuard.h>
#include <TestSupport.h>

TEST(FoundationRegistration, CanBeCalledTwice)
{
    // What start-up registers stays for the whole process: the body runs in
    // a process of its own, so the rest of the suite runs without it.
    if (!zvtest::InOwnProcess())
        return;
    ZvRegisterFoundation();
    // What the first call left (subscriptions, displays, services...) the
    // second leaves as it is.
    const std::string once = zvtest::StateText();
    ZvRegisterFoundation();
    EXPECT_EQ(zvtest::StateText(), once);
}
