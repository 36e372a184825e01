#include <foundation/HalvikError.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvEnums.h>
#include <foundation/UZorvLanguage.h>
#include <foundation/UZorvStrArrays.h>

#include <QObject>

#include <gtest/gtest.h>

namespace EnumTextsTestTypes {
Q_NAMESPACE
enum TThreeWays { twOne, twTwo, twThree };
Q_ENUM_NS(TThreeWays)
} // namespace EnumTextsTestTypes

using namespace EnumTextsTestTypes;

namespace {

/** The exception text of a call, or empty when it does not raise. */
template <typename F>
QString RaisedText(F &&ACall)
{
    try {
        ACall();
    } catch (const std::exception &e) {
        return ExceptionMessage(e);
    }
    return QString();
}

/** Loads the real language tables into a manager of its own and puts the
 *  language back as the other tests found it. */
class EnumTextsTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        Texts.reset();
        Languages.reset();
        MessageTable.Assign(FSaved);
    }
    QStringList FSaved = MessageTable.Strings();
    std::unique_ptr<TLanguageManager> Languages = std::make_unique<TLanguageManager>(std::make_unique<TLanguageFactory>());
    std::unique_ptr<TEnumStrManager> Texts = std::make_unique<TEnumStrManager>();
};

} // namespace

TEST_F(EnumTextsTest, LookupsRaiseBeforeTheFirstLanguage)
{
    EXPECT_EQ(Texts->Count(), 0);
    EXPECT_EQ(RaisedText([&] { Texts->GetEnumNameStr(AmFade); }),
              QStringLiteral("枚举类型: TZorvLinkAnimateType.AmFade未注册"));
    EXPECT_EQ(RaisedText([&] { Texts->GetEnumNameStr(TZorvAvatarStyle::Doctor); }),
              QStringLiteral("枚举类型: TZorvAvatarStyle.Doctor未注册"));
}

TEST_F(EnumTextsTest, TextsFollowTheLanguageAndAvatarWordsStayEnglish)
{
    ASSERT_TRUE(Languages->LoadDefaultLanguage());  // Chinese at the first start
    EXPECT_EQ(Texts->GetEnumNameStr(AmFade), QStringLiteral("淡入淡出"));
    EXPECT_EQ(Texts->GetEnumNameStr(McBasic), QStringLiteral("基础"));
    EXPECT_EQ(Texts->GetEnumNameStr(TZorvAvatarStyle::Contact), QStringLiteral("Contact"));
    ASSERT_TRUE(Languages->SwitchLanguage(QStringLiteral("English")));
    EXPECT_EQ(Texts->GetEnumNameStr(AmFade), QStringLiteral("Fade"));
    EXPECT_EQ(Texts->GetEnumNameStr(MtMobile), QStringLiteral("Mobile phone"));
    EXPECT_EQ(Texts->GetEnumNameStr(asRect), QStringLiteral("Square"));
    const QStringList avatars = {QStringLiteral("Contact"), QStringLiteral("Person"), QStringLiteral("User"),
                                 QStringLiteral("Profile"), QStringLiteral("Doctor"), QStringLiteral("Secret")};
    for (int i = 0; i < avatars.size(); ++i)
        EXPECT_EQ(Texts->GetEnumNameStr(static_cast<TZorvAvatarStyle>(i)), avatars[i]);
    // Every value of every registered type has a text in both built-in languages.
    int values = 0;
    for (const TEnumTextRegistration &r : EnumTextRegistrations())
        values += r.Enum.keyCount();
    EXPECT_EQ(Texts->Count(), values);
    EXPECT_GE(EnumTextRegistrations().size(), 36);
}

TEST_F(EnumTextsTest, ARegisteredValueWithoutTextFailsTheLoad)
{
    ASSERT_TRUE(Languages->LoadDefaultLanguage());
    RegisterEnumTexts<TThreeWays>({msgOK, msgCancel});
    EXPECT_EQ(RaisedText([&] { Texts->LoadEnumTexts(); }), QStringLiteral("Key: TThreeWays.twThree not set data values."));
    // A text that the table holds empty fails the same way.
    RegisterEnumTexts<TThreeWays>({msgOK, msgCancel, ""});
    EXPECT_EQ(RaisedText([&] { Texts->LoadEnumTexts(); }), QStringLiteral("Key: TThreeWays.twThree not set data values."));
    RegisterEnumTexts<TThreeWays>({msgOK, msgCancel, msgYes});
    EXPECT_TRUE(RaisedText([&] { Texts->LoadEnumTexts(); }).isEmpty());
    EXPECT_EQ(Texts->GetEnumNameStr(twThree), MessageTable[msgYes]);
    // The program's manager answers the untyped lookup of the property inspector.
    ASSERT_FALSE(HasEnumStrManager());
    EnumStrManager().LoadEnumTexts();
    EXPECT_EQ(GetEnumNameStrOf(QMetaEnum::fromType<TThreeWays>(), twTwo), MessageTable[msgCancel]);
    ReleaseEnumStrManager();
    UnregisterEnumTexts(QMetaEnum::fromType<TThreeWays>());
}

TEST_F(EnumTextsTest, TypesRegisteredOrDroppedBetweenSwitchesAreFollowed)
{
    struct TDrop
    {
        ~TDrop() { UnregisterEnumTexts(QMetaEnum::fromType<TThreeWays>()); }
    } drop;
    ASSERT_TRUE(Languages->LoadDefaultLanguage());
    ASSERT_TRUE(Languages->SwitchLanguage(QStringLiteral("English")));
    const int before = Texts->Count();
    RegisterEnumTexts<TThreeWays>({msgOK, msgCancel, msgYes});
    EXPECT_FALSE(RaisedText([&] { Texts->GetEnumNameStr(twTwo); }).isEmpty());
    ASSERT_TRUE(Languages->SwitchLanguage(QStringLiteral("Chinese")));
    EXPECT_EQ(Texts->GetEnumNameStr(twTwo), MessageTable[msgCancel]);
    EXPECT_EQ(Texts->GetEnumNameStr(AmFade), QStringLiteral("淡入淡出"));
    EXPECT_EQ(Texts->Count(), before + 3);
    // Other texts for a registered type take the old ones' places at the next switch.
    RegisterEnumTexts<TThreeWays>({msgYes, msgOK, msgCancel});
    ASSERT_TRUE(Languages->SwitchLanguage(QStringLiteral("English")));
    EXPECT_EQ(Texts->GetEnumNameStr(twOne), MessageTable[msgYes]);
    EXPECT_EQ(Texts->GetEnumNameStr(twThree), MessageTable[msgCancel]);
    EXPECT_EQ(Texts->GetEnumNameStr(AmFade), QStringLiteral("Fade"));
    // A type registered no more keeps its last texts; the others follow the language.
    const QString last = Texts->GetEnumNameStr(twOne);
    UnregisterEnumTexts(QMetaEnum::fromType<TThreeWays>());
    ASSERT_TRUE(Languages->SwitchLanguage(QStringLiteral("Chinese")));
    EXPECT_EQ(Texts->GetEnumNameStr(twOne), last);
    EXPECT_EQ(Texts->GetEnumNameStr(AmFade), QStringLiteral("淡入淡出"));
    EXPECT_EQ(Texts->Count(), before + 3);
}

#include "EnumTextsTest.moc"
