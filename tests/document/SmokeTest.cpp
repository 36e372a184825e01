#include <document/ZvDocumentRegistration.h>
#include <gtest/gtest.h>

TEST(DocumentRegistration, CanBeCalledTwice)
{
    ZvRegisterDocument();
    ZvRegisterDocument();
    SUCCEED();
}
