#include <editor/ZvEditorRegistration.h>

#include <gtest/gtest.h>

// main() and the tests both call the registration; a second call must not
// register anything twice or fail.
TEST(EditorRegistration, CanBeCalledTwice)
{
    ZvRegisterEditor();
    ZvRegisterEditor();
    SUCCEED();
}
