/*
 * Checks the colour and font helpers and the picture cache by calling them directly, without a
 * window. Colour functions work on 32-bit ARGB values, where 0 stands for text that gives no
 * colour. The palette function keeps its place in an index that the caller owns and passes back
 * in, and TResourceManager keeps loaded pictures and parked bitmaps until Clear.
 */
#include <controls/UAppRes.h>
#include <controls/USysUtilsUi.h>
#include <foundation/HalvikError.h>

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

TEST(NamedColors, ColourFromText)
{
    struct Case { const char *text; quint32 color; };
    // Surrounding blanks and letter case are ignored, and a hex colour needs its # or $: "#abc"
    // doubles each digit to 0xFFAABBCC, while "abc" gives 0. Four digits are refused as well.
    const Case cases[] = {
        {"#abc", 0xFFAABBCC},   {"#A0D468", 0xFFA0D468}, {"abc", 0},          {"#abcd", 0},
        {"blue", 0xFF5D9CEC},   {"蘭", 0xFF5D9CEC},      {" Red ", 0xFFED5555}, {"RED", 0xFFED5555},
        {"#ed5555", 0xFFED5555}, {"$ED5555", 0xFFED5555}, {"紅色", 0xFFED5555},  {"light gray", 0},
        {"", 0},                {"  ", 0},               {"grey", 0xFFA0A0A0}, {"#123456", 0xFF123456},
        {" #FFF ", 0xFFFFFFFF}, {"#GGG", 0},             {"black", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ColorFromText(QString::fromUtf8(c.text)), c.color) << c.text;
    EXPECT_TRUE(IsHexColorText(QStringLiteral(" #FFF ")));
    EXPECT_FALSE(IsHexColorText(QStringLiteral("#GGG")));
    EXPECT_EQ(HexTextToColor(QStringLiteral("abc")), 0u);
    EXPECT_EQ(NamedColors().size(), 12);
}

TEST(NamedColors, NextPaletteColourSkipsTheNeighbours)
{
    int index = 0;
    // Entries 0 and 1 are the two colours to avoid, so entry 2 is returned and the index moves on
    // to 3, where the next search starts.
    EXPECT_EQ(GetNextPaletteColor(0xFFED5555, 0xFFFC8D52, index), 0xFFFFCE55u);
    EXPECT_EQ(index, 3);
    // An index of 12 is past the last of the twelve entries, so the search wraps to entry 0 and
    // leaves the index at 1.
    index = 12;
    EXPECT_EQ(GetNextPaletteColor(0, 0, index), 0xFFED5555u);
    EXPECT_EQ(index, 1);
    // Nothing from the last entry on qualifies: the entry at Index all the same.
    index = 11;
    EXPECT_EQ(GetNextPaletteColor(0xFFA0A0A0, 0, index), 0xFFA0A0A0u);
    EXPECT_EQ(index, 12);
    index = 0;
    quint32 prev = 0;
    for (int i = 0; i < 12; ++i) {
        // Passing the previous pick back in keeps two neighbours from getting the same colour
        // through a whole round of the palette.
        const quint32 c = GetNextPaletteColor(prev, 0, index);
        EXPECT_NE(c, prev);
        prev = c;
    }
}

TEST(ResourceManagerTest, CachesPicturesAndParkedBitmaps)
{
    TResourceManager m;
    // A name without a picture gives nothing, and keeps giving nothing.
    EXPECT_TRUE(m.GetPicRes(QStringLiteral("no_such_picture")).isNull());
    EXPECT_TRUE(m.GetPicRes(QStringLiteral("no_such_picture")).isNull());
    // The failed lookup is itself kept as an entry, and asking twice does not add a second one.
    EXPECT_EQ(m.Count(), 1);

    QImage a(4, 4, QImage::Format_ARGB32);
    a.fill(Qt::red);
    m.AddBitmap(QStringLiteral("k"), a);
    EXPECT_EQ(m.GetBmpData(QStringLiteral("k")).cacheKey(), a.cacheKey());
    QImage b(2, 2, QImage::Format_ARGB32);
    b.fill(Qt::blue);
    // Adding under a name already in use replaces the bitmap, so the 2 by 2 picture is found
    // instead of the 4 by 4 one.
    m.AddBitmap(QStringLiteral("k"), b);
    EXPECT_EQ(m.GetBmpData(QStringLiteral("k")).size(), QSize(2, 2));
    EXPECT_TRUE(m.GetBmpData(QStringLiteral("other")).isNull());
    m.Clear();
    EXPECT_EQ(m.Count(), 0);
    EXPECT_TRUE(m.GetBmpData(QStringLiteral("k")).isNull());
}

TEST(CanvasFont, SystemFamilyAndSize)
{
    QImage img(4, 4, QImage::Format_ARGB32);
    QPainter p(&img);
    struct Case { double size, expected; };
    // Sizes of zero and below fall back to the default size.
    for (const Case &c : {Case{0, GetDefaultFontSize()}, Case{-3, GetDefaultFontSize()}, Case{9, 9}, Case{20, 20}}) {
        SetCanvasFont(p, 0xFF112233, {TFontStyle::fsBold}, c.size);
        EXPECT_EQ(p.font().pixelSize(), static_cast<int>(std::nearbyint(c.expected))) << c.size;
    }
    EXPECT_EQ(p.font().family(), GetDefaultFontFamily());
    EXPECT_TRUE(p.font().bold());
    EXPECT_EQ(p.pen().color().rgba(), 0xFF112233u);
    // The painter is still bold from the loop, so this shows that an empty style set clears the
    // old style.
    SetCanvasFont(p, 0xFF000000, {}, 9);
    EXPECT_FALSE(p.font().bold());
    EXPECT_GT(GetDefaultFontSize(), 0);
}
