#include <components/UZorvTextMarkup.h>

#include <gtest/gtest.h>

namespace {

struct TMarkupCase
{
    const char *Input;
    const char *Plain;
};

class MarkupToPlain : public ::testing::TestWithParam<TMarkupCase>
{
};

} // namespace

TEST_P(MarkupToPlain, GivesThePlainText)
{
    const TMarkupCase &c = GetParam();
    EXPECT_EQ(MarkupToPlainText(QString::fromUtf8(c.Input)), QString::fromUtf8(c.Plain)) << c.Input;
}

INSTANTIATE_TEST_SUITE_P(
    Table, MarkupToPlain,
    ::testing::Values(
        TMarkupCase{"*bold* text", "bold text"}, TMarkupCase{"{color:#ff0000}red{color} x", "red x"},
        TMarkupCase{"a &x& b", "a x b"},
        // the character before an opening mark stays
        TMarkupCase{"a *bold* b", "a bold b"}, TMarkupCase{"(_it_)", "(it)"}, TMarkupCase{"x;[link]", "x;link"},
        TMarkupCase{"a -gone- b", "a gone b"}, TMarkupCase{"_i_ and *b*", "i and b"},
        // no boundary before the mark: unchanged
        TMarkupCase{"a*b*c", "a*b*c"}, TMarkupCase{"un_der_score", "un_der_score"}, TMarkupCase{"for_x_ y", "for_x_ y"},
        // escapes keep the mark without the backslash
        TMarkupCase{"a \\[ b \\] c", "a [ b ] c"}, TMarkupCase{"a \\* b \\- c", "a * b - c"},
        TMarkupCase{"a ** b", "a ** b"},
        // an escaped ampersand is an ampersand, never "&amp;"
        TMarkupCase{"x\\&y", "x&y"}, TMarkupCase{"a & b", "a & b"}, TMarkupCase{"R&D", "R&D"},
        // spans do not run over a line break
        TMarkupCase{"*a\nb*", "*a\nb*"}, TMarkupCase{"*a*\n*b*", "a\nb"},
        TMarkupCase{"{color:00ff00}g{color}", "g"}, TMarkupCase{"", ""}));

TEST(MarkupCache, ConvertsOnlyWhenTheTextChanges)
{
    TMarkupPlainTextCache cache;
    EXPECT_EQ(cache.PlainText(QStringLiteral("*a* b")), QStringLiteral("a b"));
    EXPECT_EQ(cache.PlainText(QStringLiteral("*a* b")), QStringLiteral("a b"));
    EXPECT_EQ(cache.Conversions(), 1);
    EXPECT_EQ(cache.PlainText(QStringLiteral("c")), QStringLiteral("c"));
    EXPECT_EQ(cache.Conversions(), 2);
}
