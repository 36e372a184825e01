#include <foundation/ZvFoundationRegistration.h>
#include <gtest/gtest.h>

TEST(FoundationRegistration, CanBeCalledTwice)
{
    ZvRegisterFoundation();
    ZvRegisterFoundation();
    SUCCEED();
}
