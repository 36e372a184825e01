/*
 * Pins the text form, parsing and equality of TColorValue, the tolerance of SameValueF, and the
 * link between enum values and their stored names. The text form has three parts split by "|": the
 * main colour, the name of the fill kind, and five gradient fields split by commas. Values are
 * built inside each test, so no test depends on another.
 */
#include <foundation/HalvikError.h>
#include <foundation/UGlobalTypes.h>
#include <foundation/UZorvEnums.h>
#include <foundation/ZvValueForms.h>

#include <gtest/gtest.h>

#include <memory>

TEST(ColorValue, NewValueTextForm)
{
    TColorValue v;
    EXPECT_EQ(v.ToValue().toString(), QStringLiteral("#00000000|FtSolid|#00000000,#00000000,0,0,0"));
    TColorValue back;
    // Moved away from the default first, so the equality below proves that the parse really wrote
    // the colour.
    back.Color = 5;
    back.ParseValue(v.ToValue());
    EXPECT_TRUE(back.IsEqual(v));
}

TEST(ColorValue, GradientRoundTrip)
{
    TColorValue v;
    v.Color = 0xFF3399CC;
    v.FillKind = FtGradient;
    v.Gradient = {0xFF000000, 0xFFFFFFFF, 0.1f, 1.0f, 90};
    const QString text = v.ToValue().toString();
    // The ratio is a float printed with the digits of a double, so 0.1f reads 0.100000001490116.
    // That is precise enough for the exact comparison of ColorRatio after parsing.
    EXPECT_EQ(text, QStringLiteral("#FF3399CC|FtGradient|#FF000000,#FFFFFFFF,0.100000001490116,1,90"));
    TColorValue w;
    w.ParseValue(text);
    EXPECT_TRUE(w.IsEqual(v));
    EXPECT_EQ(w.Gradient.ColorRatio, 0.1f);
    std::unique_ptr<TColorValue> c(v.Clone());
    EXPECT_TRUE(c->IsEqual(v));
}

TEST(ColorValue, ParseEdgeCases)
{
    TColorValue v;
    v.Color = 0x12345678;
    v.ParseValue(QVariant()); // null: unchanged
    EXPECT_EQ(v.Color, 0x12345678u);

    const char *bad[] = {
        "#FF000000|FtSolid",                        // two parts
        "#FF000000|FtSolid|#0,#0,0,0",              // four gradient parts
        "zz|FtSolid|#0,#0,0,0,0",                   // colour
        "#FF000000|FtSolid|#0,#0,x,0,0",            // ratio
        "#FF000000|FtSolid|#0,#0,0,0,1.5",          // angle
        "#123456789|FtSolid|#0,#0,0,0,0",           // nine digits
    };
    for (const char *t : bad) {
        EXPECT_THROW(v.ParseValue(QString::fromLatin1(t)), EZvException) << t;
        // One value runs through all the bad texts, so a partial write by an earlier case would
        // show here too.
        EXPECT_EQ(v.Color, 0x12345678u) << t; // a failed parse changes nothing
    }
    // An unknown fill kind reads as solid; colour names and short hex forms.
    v.ParseValue(QStringLiteral("Red|Weird|#FFF,claBlue,0.5,1,-45"));
    EXPECT_EQ(v.FillKind, FtSolid);
    EXPECT_EQ(v.Color, 0xFFFF0000u);
    // Short hex is read as a plain number: "#FFF" gives 0x00000FFF with zero alpha, not opaque
    // white. Named colours do come out opaque.
    EXPECT_EQ(v.Gradient.Color, 0xFFFu);
    EXPECT_EQ(v.Gradient.Color1, 0xFF0000FFu);
    EXPECT_EQ(v.Gradient.Angle, -45);
}

TEST(ColorValue, EqualityUsesEveryField)
{
    TColorValue a, b;
    a.Color = b.Color = 0xFF00FF00;
    b.Gradient.Angle = 10; // solid, but the gradient still counts
    EXPECT_FALSE(a.IsEqual(b));
    b.Gradient.Angle = 0;
    b.Gradient.ColorRatio = 0.00005f; // within tolerance
    EXPECT_TRUE(a.IsEqual(b));
    b.Gradient.ColorRatio = 0.001f;
    EXPECT_FALSE(a.IsEqual(b));
    EXPECT_THROW(a.ToString(), EZvException);
}

TEST(ColorValue, SameValueTolerance)
{
    // The tolerance grows with the numbers: at 0 a gap of 0.0001 still passes, while at 10000 a
    // gap of 0.9 passes and 1.1 does not.
    struct { float a, b; bool same; } cases[] = {
        {1.0f, 1.00005f, true}, {1.0f, 1.001f, false}, {0.0f, 0.0001f, true}, {0.0f, 0.0002f, false},
        {10000.0f, 10000.9f, true}, {10000.0f, 10001.1f, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SameValueF(c.a, c.b), c.same) << c.a << " " << c.b;
}

TEST(SharedEnums, StoredNames)
{
    EXPECT_EQ(EnumToName(MtDesktop), QStringLiteral("MtDesktop"));
    EXPECT_EQ(EnumFromName<TZorvPlatform>(QStringLiteral("mtweb")), MtWeb);
    // An unknown name does not throw but falls back to MtMobile. Known names match in any letter
    // case.
    EXPECT_EQ(EnumFromName<TZorvPlatform>(QStringLiteral("nonsense")), MtMobile);
    EXPECT_EQ(EnumToName(TZorvAvatarStyle::Doctor), QStringLiteral("Doctor"));
    EXPECT_EQ(EnumFromName<TInternalLayout>(QStringLiteral("HORIZONTAL")), TInternalLayout::horizontal);
    EXPECT_EQ(EnumToName(SdDashDotDot), QStringLiteral("SdDashDotDot"));
    TZorvPlatforms set{MtMobile, MtPad};
    EXPECT_TRUE(set.Contains(MtPad));
    EXPECT_FALSE(set.Contains(MtWeb));
    set.Exclude(MtPad);
    EXPECT_EQ(set, TZorvPlatforms{MtMobile});
}
