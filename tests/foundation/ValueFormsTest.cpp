/*
 * Checks how numbers, truth values, colours and enumerations are turned into text and read back,
 * mostly through tables of inputs and expected results. The writers must give one exact spelling,
 * while the readers accept more forms and fall back to the caller's default or, in the throwing
 * variant, raise EHalvikError. The two rounding helpers are checked at the edges of the int range,
 * where a plain cast would be undefined. The tests share no state, so they can run in any order.
 */
#include <foundation/HalvikError.h>
#include <foundation/ZvValueForms.h>

#include <QObject>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Q_ENUM puts the enumerator names into the meta-object, where they can be looked up at run time.
// Because the class is declared in a .cpp file, the generated .moc has to be included further
// down, after this declaration.
class EnumHolder : public QObject
{
    Q_OBJECT
public:
    enum TPageStyle { psNormal, psSketch, psWireframe };
    Q_ENUM(TPageStyle)
};

struct FloatCase { long double value; const char *text; };

} // namespace

TEST(ValueForms, FloatToStrInvTable)
{
    // Text carries at most fifteen significant digits: 1234567890123456 has sixteen, so it becomes
    // 1.23456789012346E15. Exponent form starts at 1E15, while 999999999999999 is still written in
    // full. Negative zero loses its sign. The largest double would round up to
    // 1.79769313486232E308, which is out of range, so the expected text ends in 231 instead.
    const FloatCase cases[] = {
        {static_cast<long double>(0.1f), "0.100000001490116"},
        {0.5L, "0.5"},
        {1.5L, "1.5"},
        {0.0L, "0"},
        {-0.0L, "0"},
        {-2.25L, "-2.25"},
        {100.0L, "100"},
        {1e20L, "1E20"},
        {1e-7L, "1E-7"},
        {123456789012345.0L, "123456789012345"},
        {static_cast<long double>(320.0f), "320"},
        // Whole numbers on both sides of where the exponent form starts.
        {-5.0L, "-5"},
        {999999999999999.0L, "999999999999999"},
        {-999999999999999.0L, "-999999999999999"},
        {1e15L, "1E15"},
        {-1e15L, "-1E15"},
        {1234567890123456.0L, "1.23456789012346E15"},
        // What no double holds, and the largest doubles, whose 15 digits round past it:
        // a number that reads back, never a word no reader takes.
        {std::numeric_limits<long double>::infinity(), "1.79769313486231E308"},
        {-std::numeric_limits<long double>::infinity(), "-1.79769313486231E308"},
        {std::numeric_limits<long double>::quiet_NaN(), "0"},
        {1e400L, "1.79769313486231E308"},
        {static_cast<long double>(std::numeric_limits<double>::max()), "1.79769313486231E308"},
        {-static_cast<long double>(std::numeric_limits<double>::max()), "-1.79769313486231E308"},
        {1.7976931348623e308L, "1.7976931348623E308"},
        {static_cast<long double>(std::numeric_limits<float>::max()), "3.40282346638529E38"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FloatToStrInv(c.value).toStdString(), c.text);
    // A single's infinities are written as the largest single, which reads back as one.
    EXPECT_EQ(FloatToStrInv(std::numeric_limits<float>::infinity()).toStdString(), "3.40282346638529E38");
    // The argument type decides the limit: a float infinity stops at the largest single, while the
    // long double infinities in the table above stop at the largest double.
    EXPECT_EQ(FloatToStrInv(-std::numeric_limits<float>::infinity()).toStdString(), "-3.40282346638529E38");
    EXPECT_EQ(FloatToStrInv(std::numeric_limits<float>::quiet_NaN()).toStdString(), "0");
}

TEST(ValueForms, FloatRoundTripsThroughSinglePrecision)
{
    // Exact equality is intended. Nine significant digits are enough to identify a single, so
    // fifteen must bring back the same float once the parsed value is narrowed.
    for (float f : {0.1f, 3.3f, -7.77f, 1e-3f, 12345.678f}) {
        const QString s = FloatToStrInv(f);
        EXPECT_EQ(static_cast<float>(StrToFloatInv(s)), f) << s.toStdString();
    }
}

TEST(ValueForms, FloatParseRejectsNonInvariantText)
{
    // The default of -1 is a value that none of these texts spells, so getting it back proves the
    // text was refused. The list includes forms that C-style parsers accept, such as "0x10" and
    // "inf", and a partial match like "1.5x" counts as a failure too.
    for (const char *bad : {"", "1,5", "abc", "1.5x", "0x10", "inf", "1e", "."})
        EXPECT_EQ(StrToFloatDefInv(QString::fromLatin1(bad), -1.0L), -1.0L) << bad;
    EXPECT_THROW(StrToFloatInv(QStringLiteral("1,5")), EHalvikError);
    // Blanks around the number are ignored, and an exponent without a plus sign is read, which is
    // the form the writer produces.
    EXPECT_EQ(StrToFloatDefInv(QStringLiteral(" 2.5 "), 0), 2.5L);
    EXPECT_EQ(StrToFloatDefInv(QStringLiteral("-1E3"), 0), -1000.0L);
}

TEST(ValueForms, BoolLenientRead)
{
    // For recognised texts the default is the opposite of the expected value, so a silent fallback
    // would fail the row. Any non-zero number is true, as "-3" shows. The word "yes" appears with
    // both defaults to prove that the result is the default and not a reading.
    struct { const char *text; bool def; bool expected; } cases[] = {
        {"True", false, true}, {"true", false, true}, {"TRUE", false, true}, {"1", false, true},
        {"-3", false, true}, {"0", true, false}, {"False", true, false}, {"yes", true, true},
        {"yes", false, false}, {"", true, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StrToBoolDef(QString::fromLatin1(c.text), c.def), c.expected) << c.text;
    EXPECT_EQ(BoolToStr(true), QStringLiteral("True"));
    EXPECT_EQ(BoolToStr(false), QStringLiteral("False"));
}

TEST(ValueForms, StrictIntegers)
{
    EXPECT_EQ(StrToIntDef(QStringLiteral("-5"), 0), -5);
    // Leading digits are not enough: the whole text must be an integer, or the default 7 comes
    // back.
    EXPECT_EQ(StrToIntDef(QStringLiteral("12abc"), 7), 7);
    EXPECT_EQ(StrToIntDef(QStringLiteral(""), 7), 7);
    EXPECT_EQ(StrToIntDef(QStringLiteral("1.0"), 7), 7);
    // 2147483648 is one more than the largest int, so it gives the default and neither wraps nor
    // clamps.
    EXPECT_EQ(StrToIntDef(QStringLiteral("2147483648"), 7), 7);
    // A dollar sign marks hexadecimal: 15 * 16 + 15 = 255.
    EXPECT_EQ(StrToIntDef(QStringLiteral("$FF"), 7), 255);
    EXPECT_EQ(StrToInt64Def(QStringLiteral("9000000000"), 0), 9000000000LL);
    // The lowest value has no positive counterpart in 64 bits, so a reader that parses the digits
    // first and negates afterwards would overflow here.
    EXPECT_EQ(StrToInt64Def(QStringLiteral("-9223372036854775808"), 0), std::numeric_limits<qint64>::min());
}

TEST(ValueForms, RoundToIntHalvesToEvenAndStaysInsideIntsRange)
{
    constexpr int lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    struct Case { double v; int out; };
    // Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Rounding comes before the limit
    // matters in 2147483646.6, which becomes exactly the largest int. Values beyond the range stop
    // at the nearer end, and NaN gives 0.
    const Case cases[] = {{2.5, 2},          {-2.5, -2},       {3.5, 4},     {2147483646.6, hi}, {2147483647.0, hi},
                          {1e11, hi},        {-1e11, lo},      {-2147483648.0, lo}, {1e308, hi},  {-1e308, lo},
                          {std::numeric_limits<double>::infinity(), hi}, {std::nan(""), 0}};
    for (const Case &c : cases)
        EXPECT_EQ(RoundHalfEvenToInt(c.v), c.out) << c.v;
}

TEST(ValueForms, TruncToIntCutsTowardZeroAndStaysInsideIntsRange)
{
    constexpr int lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    struct Case { double v; int out; };
    // 2147483647.9 and -2147483648.9 lie outside the int range only by their fractions, so cutting
    // them lands on the limits. 9223372036854775808.0 is 2^63, one past the largest 64-bit
    // integer, so going through a 64-bit cast would not be enough to clamp it.
    const Case cases[] = {{2.9, 2},     {-2.9, -2},         {2147483647.9, hi}, {2147483648.0, hi},
                          {-2147483648.9, lo}, {-2147483649.0, lo}, {9223372036854775808.0, hi}, {-9223372036854775808.0, lo},
                          {1e300, hi},  {-1e300, lo},       {std::numeric_limits<double>::infinity(), hi},
                          {-std::numeric_limits<double>::infinity(), lo}, {std::nan(""), 0}};
    for (const Case &c : cases)
        EXPECT_EQ(TruncToInt(c.v), c.out) << c.v;
}

TEST(ValueForms, Colours)
{
    EXPECT_EQ(ColorToXmlStr(0xFF000000u), QStringLiteral("4278190080"));
    EXPECT_EQ(XmlStrToColorDef(QStringLiteral("4278190080"), 0), 0xFF000000u);
    // The signed spelling names the same 32 bits: 4294967296 - 16777216 = 4278190080.
    EXPECT_EQ(XmlStrToColorDef(QStringLiteral("-16777216"), 0), 0xFF000000u);
    EXPECT_EQ(XmlStrToColorDef(QStringLiteral("#80FF0000"), 0), 0x80FF0000u);
    // Six hexadecimal digits carry no alpha, so the colour is made opaque with FF. With eight
    // digits, as above, the first two are the alpha.
    EXPECT_EQ(XmlStrToColorDef(QStringLiteral("#00FF00"), 0), 0xFF00FF00u);
    EXPECT_EQ(XmlStrToColorDef(QStringLiteral("red"), 5), 5u);
    EXPECT_EQ(ColorToSigned(0xFFFFFFFFu), -1);
}

TEST(ValueForms, EnumerationsByNameIgnoringCase)
{
    EXPECT_EQ(EnumFromName<EnumHolder::TPageStyle>(QStringLiteral("PSSKETCH")), EnumHolder::psSketch);
    EXPECT_EQ(EnumFromName<EnumHolder::TPageStyle>(QStringLiteral("psWireframe")), EnumHolder::psWireframe);
    // An unknown or empty name gives the first enumerator without an error, so a caller cannot
    // tell it from a stored psNormal.
    EXPECT_EQ(EnumFromName<EnumHolder::TPageStyle>(QStringLiteral("nothing")), EnumHolder::psNormal);
    EXPECT_EQ(EnumFromName<EnumHolder::TPageStyle>(QString()), EnumHolder::psNormal);
    EXPECT_EQ(EnumToName(EnumHolder::psSketch), QStringLiteral("psSketch"));
}

#include "ValueFormsTest.moc"

TEST(ValueForms, EnumSetsInBrackets)
{
    using TAligns = TEnumSet<TAlign>;
    // The set is built with AlRight first but written with AlLeft first, so the text does not
    // depend on insertion order.
    EXPECT_EQ(EnumSetToStr(TAligns{AlRight, AlLeft}), QStringLiteral("[AlLeft,AlRight]"));
    EXPECT_EQ(EnumSetToStr(TAligns{}), QStringLiteral("[]"));
    EXPECT_EQ(EnumSetToStr(TAligns{AlBottom}), QStringLiteral("[AlBottom]"));

    // Reading is looser than writing: blanks, letter case and missing brackets are all tolerated,
    // and both "[]" and empty text give the empty set.
    const struct
    {
        const char *text;
        TAligns expected;
    } reads[] = {
        {"[AlLeft,AlRight]", {AlLeft, AlRight}},
        {" [ alleft , ALBOTTOM ] ", {AlLeft, AlBottom}},
        {"AlTop", {AlTop}},
        {"[]", {}},
        {"", {}},
        // An unknown name adds nothing rather than the first value.
        {"[AlNowhere,AlMiddle]", {AlMiddle}},
    };
    for (const auto &r : reads)
        EXPECT_EQ(EnumSetFromStr<TAlign>(QString::fromUtf8(r.text)), r.expected) << r.text;
}
