#include <foundation_ui/ZvFoundationUiRegistration.h>
#include <gtest/gtest.h>

#include <StateGuard.h>
#include <TestSupport.h>

TEST(FoundationUiRegistration, CanBeCalledTwice)
{
    // What start-up registers stays for the whole process: the body runs in
    // a process of its own, so the rest of the suite runs without it.
    if (!zvtest::InOwnProcess())
        return;
    ZvRegisterFoundationUi();
    // What the first call left (subscriptions, displays, services...) the
    // second leaves as it is.
    const std::string once = zvtest::StateText();
    ZvRegisterFoundationUi();
    EXPECT_EQ(zvtest::StateText(), once);
}
