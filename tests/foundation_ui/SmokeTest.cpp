#include <foundation_ui/ZvFoundationUiRegistration.h>
#include <gtest/gtest.h>

TEST(FoundationUiRegistration, CanBeCalledTwice)
{
    ZvRegisterFoundationUi();
    ZvRegisterFoundationUi();
    SUCCEED();
}
