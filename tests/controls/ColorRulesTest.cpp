/*
 * Pins the plain functions behind the colour box with worked values: conversions between colour
 * forms and text, the recent and favourite lists, the palette cells, and the size and place of the
 * drop-down. The tests share no state: a list comes fresh from ListOf, and Rgb turns RRGGBB
 * notation into the form with red in the low byte. Both number layouts occur here, so check which
 * one a constant uses before changing it.
 */
#include <controls/ZorvColorRules.h>

#include <gtest/gtest.h>

using namespace ZvColorRules;

namespace {

// Colours count up by one, so a value tells the index an entry started at: the last of ListOf(20)
// is 0xFF000013. The tests use this to see which entry moved or dropped out.
TColorValueList ListOf(int ACount, quint32 AFirst = 0xFF000000)
{
    TColorValueList list;
    for (int i = 0; i < ACount; ++i) {
        auto e = std::make_unique<TColorValue>();
        e->Color = AFirst + static_cast<quint32>(i);
        list.push_back(std::move(e));
    }
    return list;
}

/** RGB with red in the low byte, from the usual RRGGBB. */
TRgbColor Rgb(quint32 ARrggbb)
{
    return ArgbToRgb(ARrggbb);
}

} // namespace

TEST(ColorRules, HexTextReadsAsRrggbb)
{
    // Three digits are doubled, four or five keep the first four and end in 00, and digits past
    // the sixth are ignored. Two digits or none give black.
    const struct
    {
        const char *Text;
        quint32 Rrggbb;
    } cases[] = {
        {"abc", 0xAABBCC}, {"abcd", 0xABCD00}, {"abcde", 0xABCD00}, {"ab", 0},
        {"", 0},           {"12AB9f", 0x12AB9F}, {"12AB9f77", 0x12AB9F},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HexTextToRgb(c.Text), Rgb(c.Rrggbb)) << c.Text;
    // Alpha is left out and leading zeros stay, so the text has six digits.
    EXPECT_EQ(HexDigits(0x80ABCDEF), "ABCDEF");
    EXPECT_EQ(HexDigits(0xFF000A0B), "000A0B");
}

TEST(ColorRules, ColourFormsAndLightness)
{
    // Half opacity is 127.5 of 255 and has to round up to 0x80. Red and blue change places, and a
    // negative opacity is held at 0.
    EXPECT_EQ(RgbToArgb(0x332211, 0.5f), 0x80112233u);
    EXPECT_EQ(RgbToArgb(0x332211, -1), 0x00112233u);
    EXPECT_EQ(ArgbToRgb(0x80112233), 0x332211u);
    EXPECT_FALSE(IsLight(0xFF7F7F7F));
    // Alpha is 0 here, so lightness must come from the colour parts alone.
    EXPECT_TRUE(IsLight(0x00818181));
}

TEST(ColorRules, OpacityAndAngleTexts)
{
    const struct
    {
        const char *In;
        const char *Shown;
        int Value;
    } alpha[] = {{"250", "100", 100}, {"007", "7", 7}, {"", "0", 0}, {"55", "55", 55}};
    for (const auto &c : alpha) {
        QString t = c.In;
        // The call also rewrites its argument to the normal form, so it works on a local copy:
        // "250" returns 100 and leaves "100" in the text.
        EXPECT_EQ(ParseAlphaText(t), c.Value) << c.In;
        EXPECT_EQ(t, c.Shown) << c.In;
    }
    EXPECT_EQ(NormalizeAngleText("4000"), "360");
    EXPECT_EQ(NormalizeAngleText("400"), "360");
    EXPECT_EQ(NormalizeAngleText(""), "0");
    // Unlike the opacity text, an angle within range keeps its leading zero.
    EXPECT_EQ(NormalizeAngleText("045"), "045");
    EXPECT_EQ(NormalizeAngleText("90"), "90");
}

TEST(ColorRules, RecentColoursMoveToFrontAndStayAtMostTwenty)
{
    TColorValueList list = ListOf(3, 0xFF000010);
    AddRecentColor(list, 0x40000011); // same RGB as the second entry, other alpha
    ASSERT_EQ(list.size(), 3u);
    // 10, 11, 12 becomes 11, 10, 12, and the front entry is opaque although the added colour had
    // alpha 0x40.
    EXPECT_EQ(list[0]->Color, 0xFF000011u);
    EXPECT_EQ(list[1]->Color, 0xFF000010u);

    TColorValueList full = ListOf(20);
    AddRecentColor(full, 0xFFABCDEF);
    ASSERT_EQ(full.size(), 20u);
    EXPECT_EQ(full[0]->Color, 0xFFABCDEFu);
    EXPECT_EQ(full[19]->Color, 0xFF000012u); // the old last one (…13) dropped

    // A list read with 25 shows 20 and keeps 25; a new colour makes 26.
    TColorValueList big = ListOf(25);
    EXPECT_EQ(RecentCells(&big).size(), 20u);
    AddRecentColor(big, 0xFF123456);
    EXPECT_EQ(big.size(), 26u);
}

TEST(ColorRules, PaletteOrderPutsTheCubeFirst)
{
    // Indices run through 216 cube cells, 12 basic cells and 20 greys. The search returns the
    // lowest match, so reordering the groups changes the result for colours that occur twice.
    const auto &cells = PaletteCells();
    ASSERT_EQ(cells.size(), 248u);
    EXPECT_EQ(FirstPaletteCell(0x000000), 0);
    EXPECT_EQ(cells[0].Rect, QRectF(26, 0, 14, 14));
    // The basic column follows the cube; its blue ($FF0000 with red low) is found there first.
    EXPECT_EQ(cells[216].Rect, QRectF(0, 0, 14, 14));
    EXPECT_LT(FirstPaletteCell(0xFF0000), 216);
    EXPECT_EQ(cells[247].Rect, QRectF(247, 166, 14, 14));
    EXPECT_EQ(cells[247].Color, 0xFFFFFFu);
    // A grey only the grey row has.
    EXPECT_EQ(FirstPaletteCell(0x0D0D0D), 216 + 12 + 1);
    EXPECT_EQ(FirstPaletteCell(0x123456), -1);
    // A null rectangle adds nothing to a union, so the size comes from the cells alone: 247 + 14 =
    // 261 and 166 + 14 = 180.
    QRectF all;
    for (const auto &c : cells)
        all |= c.Rect;
    EXPECT_EQ(all.size(), QSizeF(261, 180));
}

TEST(ColorRules, FavouriteCellsAndAddButton)
{
    EXPECT_EQ(FavAddButtonPos({}), QPointF(0, 0));
    TColorValueList five = ListOf(5);
    auto cells = FavCells(&five);
    EXPECT_EQ(cells[4].Rect, QRectF(88, 2, 20, 20));
    // Cells are 22 apart, so the fifth ends at 88 + 20 = 108 and the button follows 3 further on.
    EXPECT_EQ(FavAddButtonPos(cells), QPointF(111, 3));
    TColorValueList twelve = ListOf(12);
    // Twelve cells fill a row, so the button wraps to the next. Two rows are the limit, which
    // leaves 24 cells for 30 entries.
    EXPECT_EQ(FavAddButtonPos(FavCells(&twelve)), QPointF(0, 22));
    TColorValueList thirty = ListOf(30);
    cells = FavCells(&thirty);
    ASSERT_EQ(cells.size(), 24u);
    EXPECT_EQ(cells[12].Rect.topLeft(), QPointF(0, 21));
}

TEST(ColorRules, DropDownSizes)
{
    // The advanced panel adds 128, as 308 and 436 show.
    const struct
    {
        bool Recent, Gradient, Fav;
        TVaskColorBoxExpandModes Modes;
        double Height;
    } cases[] = {
        {false, true, false, {}, 270},
        {true, false, true, {}, 308},
        {true, false, true, {emAdvance}, 436},
        {false, false, false, {emAdvance}, 376},
    };
    for (const auto &c : cases) {
        TComboLayoutInput in;
        in.ShowRecentColors = c.Recent;
        in.IsUseGradient = c.Gradient;
        in.ShowFavoriteColors = c.Fav;
        in.ExpandModes = c.Modes;
        const TComboLayout l = CalcComboLayout(in);
        EXPECT_EQ(l.PopupSize, QSizeF(282, c.Height)) << c.Height;
    }
    TComboLayoutInput all;
    all.ShowRecentColors = all.ShowFavoriteColors = true;
    all.ExpandModes = {emAdvance, emFavorite, emGlobalFavorite};
    const TComboLayout l = CalcComboLayout(all);
    EXPECT_EQ(l.AdvPanel.top(), 290);
    EXPECT_EQ(l.ProjectFavRow.top(), 290 + 20 + 128);
    EXPECT_EQ(l.LocalFavRow.top(), l.ProjectFavRow.bottom() + 20);
    EXPECT_EQ(l.SplitLine.top(), l.LocalFavRow.top() - 20);
    EXPECT_EQ(l.PopupSize.height(), l.LocalFavRow.bottom() + 10);
}

TEST(ColorRules, PopupPlacement)
{
    // Below the first box the popup ends at 122 + 270 = 392 and fits. From 522 it would end at
    // 792, so it goes to 500 - 270 = 230. In the short form neither side fits, and 100 - 270 =
    // -170 is raised to 1.
    const QSizeF popup(282, 270), client(800, 600);
    // Room below.
    EXPECT_EQ(CalcPopupPosition(QRectF(100, 100, 60, 22), popup, client), QPointF(100, 122));
    // Near the bottom: above the box.
    EXPECT_EQ(CalcPopupPosition(QRectF(100, 500, 60, 22), popup, client), QPointF(100, 230));
    // Near the right edge: ends at the edge.
    EXPECT_EQ(CalcPopupPosition(QRectF(700, 100, 60, 22), popup, client), QPointF(518, 122));
    // A short form: never above its top.
    EXPECT_EQ(CalcPopupPosition(QRectF(10, 100, 60, 22), popup, QSizeF(800, 300)), QPointF(10, 1));
}
