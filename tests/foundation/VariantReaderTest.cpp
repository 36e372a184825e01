/*
 * Checks a bag of named values that can be stored as one kind and read as another, and the
 * comparison helpers for variants. A missing name quietly gives a default, but a value that is
 * present and cannot be converted raises EVariantTypeCastError. Each test builds its own reader,
 * so nothing carries over between them.
 */
#include <foundation/HalvikReader.h>

#include <gtest/gtest.h>

TEST(VariantReader, AbsentNamesGiveEachReadersOwnDefault)
{
    TVariantReader r;
    EXPECT_FLOAT_EQ(r.GetFloat("Missing"), 1.0f); // one, not zero
    EXPECT_EQ(r.GetInteger("Missing"), 0);
    EXPECT_EQ(r.GetInt64("Missing"), 0);
    EXPECT_FALSE(r.GetBoolean("Missing"));
    EXPECT_TRUE(r.GetString("Missing").isEmpty());
    // GetValue has no fixed default of its own here; the caller's 7 comes back.
    EXPECT_EQ(r.GetValue("Missing", 7).toInt(), 7);
}

TEST(VariantReader, ReadingConvertsBetweenKinds)
{
    TVariantReader r;
    r.SetInteger("I", 5);
    r.SetString("T", "True");
    r.SetString("Digits", "42");
    r.SetString("Fraction", "2.5");
    r.SetFloat("F", 0.1f);
    r.SetBoolean("B", true);
    // 4294967295 is 2^32 - 1: it fits easily in 64 bits but is above the int limit of 2147483647,
    // so the 32-bit read below has to raise and must not truncate.
    r.SetInt64("Big", 4294967295LL);

    EXPECT_EQ(r.GetString("I"), "5");
    EXPECT_TRUE(r.GetBoolean("T"));
    EXPECT_EQ(r.GetInteger("Digits"), 42);
    EXPECT_EQ(r.GetInt64("Digits"), 42);
    EXPECT_FLOAT_EQ(r.GetFloat("Fraction"), 2.5f);
    EXPECT_EQ(r.GetInteger("Fraction"), 2); // half to even
    // A single is kept widened, so its text shows the widened value.
    EXPECT_EQ(r.GetString("F"), "0.100000001490116");
    // The stored kind is double even though a float was set, so code that inspects the raw value
    // must not expect a float.
    EXPECT_EQ(r.GetValue("F").typeId(), QMetaType::Double);
    EXPECT_EQ(r.GetString("B"), "True");
    EXPECT_EQ(r.GetInteger("B"), 1);
    EXPECT_EQ(r.GetInt64("Big"), 4294967295LL);
    EXPECT_THROW(r.GetInteger("Big"), EVariantTypeCastError); // does not fit 32 bits
}

TEST(VariantReader, TextThatDoesNotConvertRaises)
{
    TVariantReader r;
    r.SetString("Letters", "abc");
    // The name exists, so the default for absent names does not apply and the failed conversion is
    // reported.
    EXPECT_THROW(r.GetInteger("Letters"), EVariantTypeCastError);
    EXPECT_THROW(r.GetInt64("Letters"), EVariantTypeCastError);
    EXPECT_THROW(r.GetFloat("Letters"), EVariantTypeCastError);
    EXPECT_THROW(r.GetBoolean("Letters"), EVariantTypeCastError);
    // The failed reads leave the stored text as it was.
    EXPECT_EQ(r.GetString("Letters"), "abc");
}

TEST(VariantReader, NamesAreCaseSensitiveAndAssignReplacesTheBag)
{
    TVariantReader a;
    a.SetInteger("Color", 3);
    EXPECT_FALSE(a.Contains("color"));
    // A name in the wrong case counts as absent, so the read gives 0 and raises nothing.
    EXPECT_EQ(a.GetInteger("color"), 0);

    TVariantReader b;
    b.SetString("Other", "x");
    // Assign does not merge: "Other" disappears and only the single entry of the source remains.
    b.Assign(a);
    EXPECT_FALSE(b.Contains("Other"));
    EXPECT_EQ(b.GetInteger("Color"), 3);
    EXPECT_EQ(b.Count(), 1);
}

TEST(VariantReader, EqualityAcrossKinds)
{
    struct Case { QVariant a, b; bool equal; };
    // Numbers compare by value across kinds, and text takes part if it converts: "3" equals 3.
    // Text that does not convert makes the pair unequal without raising. 1.3f widened to double is
    // about 1.29999995, so it differs from 1.3. An empty variant is not the same as 0.
    const Case cases[] = {
        {QVariant::fromValue<qlonglong>(1), QVariant(1.0), true},
        {QVariant(14), QVariant::fromValue<qlonglong>(14), true},
        {QVariant(double(1.3f)), QVariant(1.3), false},
        {QVariant(double(1.3f)), QVariant(double(1.3f)), true},
        {QVariant(QStringLiteral("a")), QVariant(QStringLiteral("A")), false},
        {QVariant(true), QVariant(QStringLiteral("True")), true},
        {QVariant(QStringLiteral("abc")), QVariant(3), false},
        {QVariant(QStringLiteral("3")), QVariant(3), true},
        {QVariant(), QVariant(0), false},
        // Interaction parameters keep small kinds (bytes, shorts) and compare them by value.
        {QVariant::fromValue<uchar>(200), QVariant(200.0), true},
        {QVariant::fromValue<uchar>(200), QVariant::fromValue<short>(200), true},
        {QVariant::fromValue<uchar>(1), QVariant(true), true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(HalvikVariant::Equals(c.a, c.b), c.equal) << c.a.toString().toStdString() << " vs " << c.b.toString().toStdString();
        // The swapped call checks that the result does not depend on which side is converted.
        EXPECT_EQ(HalvikVariant::Equals(c.b, c.a), c.equal);
    }
    // A byte is written as its number and not as the character with that code.
    EXPECT_EQ(HalvikVariant::ToString(QVariant::fromValue<uchar>(200)), QStringLiteral("200"));
    EXPECT_EQ(HalvikVariant::ToInt(QVariant::fromValue<short>(-3)), -3);
}
