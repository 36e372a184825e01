#include <components/ZvComponentsRegistration.h>

#include <gtest/gtest.h>

#include <StateGuard.h>
#include <TestSupport.h>

// main() and the tests both call the registration; a second call must not
// register anything twice or fail.
TEST(ComponentsRegistration, CanBeCalledTwice)
{
    // What start-up registers stays for the whole process: the body runs in
    // a process of its own, so the rest of the suite runs without it.
    if (!zvtest::InOwnProcess())
        return;
    ZvRegisterComponents();
    // What the first call left (subscriptions, displays, services...) the
    // second leaves as it is.
    const std::string once = zvtest::StateText();
    ZvRegisterComponents();
    EXPECT_EQ(zvtest::StateText(), once);
}
