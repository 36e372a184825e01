#include <platform/ZvPlatformRegistration.h>
#include <gtest/gtest.h>

TEST(PlatformRegistration, CanBeCalledTwice)
{
    ZvRegisterPlatform();
    ZvRegisterPlatform();
    SUCCEED();
}
