/*
 * Checks the tables of default values kept for each component type, both the built-in one behind
 * ComDefaultData() and small ones passed to LoadFromJson. An entry names its type with ID and may
 * name an earlier entry with BaseID; its other keys are values laid over the inherited ones.
 * FindVariantBase returns the finished set, so a reader need not follow the chain itself.
 */
#include <document/UComDefaultData.h>

#include <foundation/HalvikError.h>

#include <gtest/gtest.h>

TEST(ComDefaultData, ButtonInheritsTheWholeChain)
{
    const TVariantReader *button = ComDefaultData().FindVariantBase("Button");
    ASSERT_NE(button, nullptr);
    // Base values, text values and its own.
    EXPECT_EQ(button->GetInt64("Color"), 4294967295LL);
    EXPECT_EQ(button->GetInt64("BorderColor"), 4282664004LL);
    EXPECT_EQ(button->GetString("Status"), "MsEnabled");
    EXPECT_TRUE(button->GetBoolean("IsShow"));
    EXPECT_EQ(button->GetString("TextAlign"), "HaLeft");
    EXPECT_EQ(button->GetString("TextVAlign"), "VaMiddle");
    EXPECT_EQ(button->GetInt64("SelectedColor"), 4282501083LL);
    EXPECT_EQ(button->GetString("ButtonStatus"), "BsNormal");
    EXPECT_EQ(button->GetInteger("IconSize"), 24);
    EXPECT_EQ(button->GetInteger("Thickness"), 1);
    // Every value of the base types is there; an integer stays an integer kind.
    const TVariantReader *base = ComDefaultData().FindVariantBase("ComBase");
    const TVariantReader *text = ComDefaultData().FindVariantBase("ComTextBase");
    ASSERT_NE(base, nullptr);
    ASSERT_NE(text, nullptr);
    // The counts include inherited values: the text type adds 12 to 19, and Button adds 4 to 31.
    // Adding a value to the base type changes all three numbers.
    EXPECT_EQ(base->Count(), 19);
    EXPECT_EQ(text->Count(), 31);
    EXPECT_EQ(button->Count(), 35);
    for (auto it = text->VariantMap().cbegin(); it != text->VariantMap().cend(); ++it)
        EXPECT_TRUE(button->Contains(it.key())) << it.key().toStdString();
    EXPECT_EQ(button->GetValue("IconSize").typeId(), QMetaType::LongLong);
    EXPECT_EQ(button->GetValue("LineSpacingMultiple").typeId(), QMetaType::Double);
}

TEST(ComDefaultData, GroupHoldsExactlyTheBaseValues)
{
    const TVariantReader *group = ComDefaultData().FindVariantBase("__group__");
    const TVariantReader *base = ComDefaultData().FindVariantBase("ComBase");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->VariantMap(), base->VariantMap());
    // An unknown type gives a null pointer and no error, so callers have to test the result.
    EXPECT_EQ(ComDefaultData().FindVariantBase("NoSuchKind"), nullptr);
}

TEST(ComDefaultData, IsEqualValueComparesByValue)
{
    auto &d = ComDefaultData();
    EXPECT_TRUE(d.IsEqualValue("Button", "TextSize", 14));
    EXPECT_TRUE(d.IsEqualValue("Button", "TextSize", 14.0));
    EXPECT_FALSE(d.IsEqualValue("Button", "TextSize", 12));
    // An unknown type or value name compares as not equal and does not raise.
    EXPECT_FALSE(d.IsEqualValue("NoSuchKind", "TextSize", 14));
    EXPECT_FALSE(d.IsEqualValue("Button", "NoSuchValue", 14));
    // The default has single precision: 1.3f widened to double is about 1.29999995, which is not
    // equal to the double 1.3.
    EXPECT_TRUE(d.IsEqualValue("ComTextBase", "LineSpacingMultiple", double(1.3f)));
    EXPECT_FALSE(d.IsEqualValue("ComTextBase", "LineSpacingMultiple", 1.3));
}

TEST(ComDefaultData, BadTablesStopTheLoad)
{
    struct Case { const char *name; const char *json; };
    const Case cases[] = {
        {"base named later", R"([{"ID":"A","BaseID":"B"},{"ID":"B"}])"},
        {"same ID twice", R"([{"ID":"A"},{"ID":"A"}])"},
        {"null value", R"([{"ID":"A","X":null}])"},
        {"object value", R"([{"ID":"A","X":{}}])"},
        {"empty ID", R"([{"ID":""}])"},
        {"no ID", R"([{"X":1}])"},
        {"not an array", R"({"ID":"A"})"},
        {"not JSON", "[{"},
    };
    for (const Case &c : cases) {
        try {
            TComDefaultDataManager::LoadFromJson(c.json);
            // This failure is not fatal, so the remaining cases still run. All cases share one
            // message, and only the name tells them apart.
            ADD_FAILURE() << c.name << " loaded";
        } catch (const EHalvikError &e) {
            EXPECT_EQ(e.Message(), "ComDefaultData source not exist.") << c.name;
        }
    }
}

TEST(ComDefaultData, TrailingCommasAndOverridesAreAccepted)
{
    // The text starts with a UTF-8 byte order mark and has commas before closing brackets, which
    // strict JSON does not allow. B replaces V, inherits S and adds W.
    auto m = TComDefaultDataManager::LoadFromJson(
        "\xEF\xBB\xBF[{\"ID\":\"A\",\"V\":1,\"S\":\"x\",},{\"ID\":\"B\",\"BaseID\":\"A\",\"V\":2.5,\"W\":true,},]");
    const TVariantReader *b = m->FindVariantBase("B");
    ASSERT_NE(b, nullptr);
    EXPECT_FLOAT_EQ(b->GetFloat("V"), 2.5f);
    EXPECT_EQ(b->GetString("S"), "x");
    EXPECT_TRUE(b->GetBoolean("W"));
    // A still has 1 after B set V to 2.5, so an override must not write through to the base entry.
    EXPECT_EQ(m->FindVariantBase("A")->GetInteger("V"), 1);
}
