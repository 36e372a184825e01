/*
 * Checks that installing the shell's enumeration texts makes platform and enumeration names follow
 * the language in use.
 */
#include <shell/ZvShellRegistration.h>

#include <document/UZorvPages.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvLanguage.h>
#include <foundation/UZorvStrArrays.h>

#include <gtest/gtest.h>

TEST(ShellEnumTexts, ThePagesNamePlatformsWithTheEnumerationTextsOfTheLanguage)
{
    // Loading a language may rewrite the shared message table, so its strings are put back at the
    // end.
    const QStringList saved = MessageTable.Strings();
    ASSERT_FALSE(HasEnumStrManager());
    InstallEnumTexts();
    {
        TLanguageManager languages(std::make_unique<TLanguageFactory>());
        ASSERT_TRUE(languages.LoadDefaultLanguage());
        ASSERT_TRUE(languages.SwitchLanguage(QStringLiteral("English")));
        EXPECT_EQ(GetPlatformText(MtMobile), QStringLiteral("Mobile phone"));
        EXPECT_EQ(GetEnumNameStr(MtBlank), MessageTable[msgNewProjectWhiteBoard]);
        ASSERT_TRUE(languages.SwitchLanguage(QStringLiteral("Chinese")));
        EXPECT_EQ(GetPlatformText(MtMobile), QStringLiteral("手机"));
    }
    // The installed callback and manager outlive this test unless undone; the first assertion
    // needs a start without them.
    SetPlatformTextProc(nullptr);
    ReleaseEnumStrManager();
    MessageTable.Assign(saved);
}
