#include <document/ZvDocumentRegistration.h>
#include <gtest/gtest.h>

#include <StateGuard.h>
#include <TestSupport.h>

TEST(DocumentRegistration, CanBeCalledTwice)
{
    // What start-up registers stays for the whole process: the body runs in
    // a process of its own, so the rest of the suite runs without it.
    if (!zvtest::InOwnProcess())
        return;
    ZvRegisterDocument();
    // What the first call left (subscriptions, displays, services...) the
    // second leaves as it is.
    const std::string once = zvtest::StateText();
    ZvRegisterDocument();
    EXPECT_EQ(zvtest::StateText(), once);
}
