/*
 * Pins the JSON helpers in both directions: quoting a string into pure ASCII JSON, and parsing
 * text into a tree that can be searched by key or index and written back without blanks. Parse
 * gives a null pointer for text it refuses and fills the error string when one is passed, so the
 * tests check the pointer before they walk the tree.
 */
#include <foundation/HalvikJsonText.h>

#include <gtest/gtest.h>

TEST(JsonText, QuotesTextAsPureAscii)
{
    const struct { QString text; QByteArray expected; } cases[] = {
        {QStringLiteral("plain"), "\"plain\""},
        {QStringLiteral("a/b"), "\"a\\/b\""},
        {QString::fromUtf8("caf\xC3\xA9"), "\"caf\\u00E9\""},
        {QString::fromUtf8("\xE4\xB8\xAD"), "\"\\u4E2D\""},
        {QStringLiteral("q\"b\\"), "\"q\\\"b\\\\\""},
        {QString(QChar(0x08)) + QChar(0x09) + QChar(0x0A) + QChar(0x0C) + QChar(0x0D), "\"\\b\\t\\n\\f\\r\""},
        {QString(QChar(0x01)) + QChar(0x1F), "\"\\u0001\\u001F\""},
        {QString(QChar(0x7F)), "\"\x7F\""},
        {QString(QChar(0x80)), "\"\\u0080\""},
        // A character outside the basic plane is written as its two UTF-16 code units.
        {QString::fromUtf8("\xF0\x9F\x98\x80"), "\"\\uD83D\\uDE00\""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(JsonQuoteAscii(c.text), c.expected) << c.text.toStdString();
}

TEST(JsonText, ParsesAndRewritesCompactly)
{
    const QByteArray text = " { \"a\" : [ 1 , -2.5e3 , true , false , null ] , \"b\" : { } , \"c\" : \"\\u00e9\\/x\" } ";
    QString error;
    auto root = TZvJsonValue::Parse(text, &error);
    ASSERT_TRUE(root) << error.toStdString();
    EXPECT_EQ(root->ToCompactAscii(), QByteArray("{\"a\":[1,-2.5e3,true,false,null],\"b\":{},\"c\":\"\\u00E9\\/x\"}"));
    EXPECT_EQ(root->Find(QStringLiteral("a"))->Item(1)->Text(), QStringLiteral("-2.5e3"));
    EXPECT_EQ(root->Find(QStringLiteral("A")), nullptr) << "keys are case-sensitive";
}

TEST(JsonText, FirstOfDuplicateKeysWins)
{
    auto root = TZvJsonValue::Parse("{\"k\":1,\"k\":2}");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->Find(QStringLiteral("k"))->Text(), QStringLiteral("1"));
}

TEST(JsonText, RefusesBadText)
{
    const QByteArray cases[] = {
        "", "{", "{\"a\":}", "{\"a\" 1}", "[1,]", "{\"a\":1} x", "\"open", "{\"a\":tru}", "01x", "{'a':1}",
        "\"\\q\"", "\"\\u12G4\"", "{\"a\":\"line\nbreak\"}", "-", "1.", "1e",
    };
    // A refusal has to show twice, as a null result and as a non-empty error. Empty input counts
    // as a refusal too.
    for (const QByteArray &c : cases) {
        QString error;
        EXPECT_EQ(TZvJsonValue::Parse(c, &error), nullptr) << c.constData();
        EXPECT_FALSE(error.isEmpty()) << c.constData();
    }
}

TEST(JsonText, RefusesHostileNestingWithoutCrashing)
{
    // A parser that recursed once per bracket without a limit could exhaust the stack here, so
    // this depth must give null, while 100 levels must still parse.
    const QByteArray deep = QByteArray(100000, '[') + QByteArray(100000, ']');
    EXPECT_EQ(TZvJsonValue::Parse(deep), nullptr);
    const QByteArray fine = QByteArray(100, '[') + QByteArray(100, ']');
    EXPECT_NE(TZvJsonValue::Parse(fine), nullptr);
}

TEST(JsonText, SkipsByteOrderMark)
{
    auto root = TZvJsonValue::Parse("\xEF\xBB\xBF{\"a\":\"x\"}");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->Find(QStringLiteral("a"))->Text(), QStringLiteral("x"));
}
