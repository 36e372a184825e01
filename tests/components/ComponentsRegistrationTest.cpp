#include <components/ZvComponentsRegistration.h>

#include <gtest/gtest.h>

// main() and the tests both call the registration; a second call must not
// register anything twice or fail.
TEST(ComponentsRegistration, CanBeCalledTwice)
{
    ZvRegisterComponents();
    ZvRegisterComponents();
    SUCCEED();
}
