// The upgrade reads and writes values straight from pugixml's UTF-8 text; each
// reader must give what the program's QString forms give for the same text.
#include <document/UComDataUpdateSupport.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/ZvValueForms.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// Mostly edges: both sides of the 32-bit integer range, hex prefixes, signs, surrounding blanks,
// incomplete or huge exponents and non-ASCII bytes. The writer test encodes the same texts.
const char *const kTexts[] = {
    "", "0", "-0", "+0", "7", "-7", "007", "123456789", "-123456789", "2147483647", "-2147483648", "2147483648",
    "9999999999", "123456789012345678", "1234567890123456789", "0.5", "-0.25", ".5", "5.", "1e3", "1E-3", "1e",
    "1.5e400", "  12 ", "12 ", "\t3", "$FF", "0x1F", "0X1f", "abc", "1a", "--1", "+-1", "True", "false", "TRUE",
    " true ", "1.0", "nan", "inf", "\xE4\xB8\xAD", "1\xC2\xA0", "3.14159265358979323846", "-1e-320", "0.1",
};

TEST(UpgradeValueForms, ReadersAgreeWithTheTextForms)
{
    for (const char *text : kTexts) {
        const QString q = QString::fromUtf8(text);
        // No text in the table reads as -99, so a result of -99 means the reader fell back to its
        // default.
        EXPECT_EQ(zvupg::ReadInt(text, -99), StrToIntDef(q, -99)) << text;
        EXPECT_EQ(zvupg::ReadIntLenient(text, -99), zvupg::ReadIntLenient(q, -99)) << text;
        // Both defaults are tried, because with one alone a fallback could look like a value that
        // was read.
        EXPECT_EQ(zvupg::ReadBool(text, true), StrToBoolDef(q, true)) << text;
        EXPECT_EQ(zvupg::ReadBool(text, false), StrToBoolDef(q, false)) << text;
        EXPECT_EQ(zvupg::ReadColorBits(text, 5u), zvupg::ReadColorBits(q, 5u)) << text;
        const double fast = zvupg::ReadDouble(text, -99.0);
        const double slow = static_cast<double>(StrToFloatDefInv(q, -99.0));
        // NaN never equals itself, so two NaN results have to be accepted separately.
        EXPECT_TRUE(fast == slow || (std::isnan(fast) && std::isnan(slow))) << text << ": " << fast << " " << slow;
    }
}

TEST(UpgradeValueForms, WritersAgreeWithTheTextForms)
{
    // Covers both zeros and the values around 1e15, from 999999999999999 up to 1e16.
    for (long double v : {0.0L, -0.0L, 1.0L, -1.0L, 14.0L, 0.5L, -2.75L, 1e14L, 999999999999999.0L, 1e15L, 1e16L,
                          -1e15L, 123456.789L, 1e-7L, 3.0e300L}) {
        EXPECT_EQ(zvupg::FloatText(v), FloatToStrInv(v).toStdString()) << static_cast<double>(v);
    }
    for (const char *text : kTexts) {
        const std::string expected = URLEncodeSafe(QString::fromUtf8(text)).toStdString();
        EXPECT_EQ(zvupg::UrlEncode(text), expected) << text;
        // Must be true exactly when encoding would leave the text unchanged.
        EXPECT_EQ(zvupg::UrlEncodeKeeps(text), expected == text) << text;
    }
    // Each of these texts changes when encoded. The last is not valid UTF-8: fromUtf8 puts
    // replacement characters there, and the direct encoder must give the same result.
    for (const char *text : {"a b&c/d?e=f%", "!$'()*-._@~", "\xC3\xA9t\xC3\xA9 \xE4\xB8\xAD", "\xFF\xFE bad"}) {
        EXPECT_EQ(zvupg::UrlEncode(text), URLEncodeSafe(QString::fromUtf8(text)).toStdString()) << text;
        EXPECT_FALSE(zvupg::UrlEncodeKeeps(text)) << text;
    }
}

} // namespace
