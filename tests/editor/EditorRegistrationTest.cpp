#include <editor/ZvEditorRegistration.h>

#include <gtest/gtest.h>

#include <StateGuard.h>
#include <TestSupport.h>

// main() and the tests both call the registration; a second call must not
// register anything twice or fail.
TEST(EditorRegistration, CanBeCalledTwice)
{
    // What start-up registers stays for the whole process: the body runs in
    // a process of its own, so the rest of the suite runs without it.
    if (!zvtest::InOwnProcess())
        return;
    ZvRegisterEditor();
    // What the first call left (subscriptions, displays, services...) the
    // second leaves as it is.
    const std::string once = zvtest::StateText();
    ZvRegisterEditor();
    EXPECT_EQ(zvtest::StateText(), once);
}
