/*
 * Holds the arithmetic and text rules behind the colour drop-down as free functions without
 * widgets. Text entries are judged and normalised, the recent list is kept in order, and colour
 * lists are turned into cell rectangles. Cells made from a list follow its order, so an index
 * among the cells is also the index in the list. The layout function computes the rectangles and
 * the popup height in one pass from a few flags, and a separate function places the popup on its
 * form. Apart from the palette, built once and then reused, no state is kept between calls.
 */
#include "ZorvColorRules.h"

#include <foundation/UColorUtils.h>
#include <foundation/ZvValueForms.h>

#include <algorithm>
#include <cmath>

namespace ZvColorRules {

// The colour forms have one implementation, shared with the document and
// the catalogue (foundation/UColorUtils.h).
quint32 RgbToArgb(TRgbColor ARgb, float AOpacity)
{
    return ColorToAlphaColor(ARgb, std::clamp(static_cast<double>(AOpacity), 0.0, 1.0));
}

TRgbColor ArgbToRgb(quint32 AArgb)
{
    return AlphaColorToColor(AArgb);
}

bool IsLight(quint32 AArgb)
{
    return IsLightColor(AArgb);
}

QString HexDigits(quint32 AArgb)
{
    return ColorToHex(AArgb, 6, false);
}

TRgbColor HexTextToRgb(const QString &AText)
{
    QString t = AText.left(6);
    switch (t.size()) {
    case 3:
        t = QString() + t[0] + t[0] + t[1] + t[1] + t[2] + t[2];
        break;
    case 4:
        t += QStringLiteral("00");
        break;
    case 5:
        t = t.left(4) + QStringLiteral("00");
        break;
    case 6:
        break;
    default:
        return 0;
    }
    bool ok = false;
    const quint32 rrggbb = t.toUInt(&ok, 16);
    if (!ok)
        return 0;
    // The parsed number has red on top and TRgbColor has it in the low byte: "FF8800" parses to
    // 0xFF8800 and is returned as 0x0088FF.
    return ArgbToRgb(rrggbb);
}

THexEntry JudgeHexEntry(const QString &AText)
{
    QString t = AText.trimmed();
    if (t.startsWith(QLatin1Char('#')))
        t = t.mid(1).trimmed();
    if (t.isEmpty())
        return {THexEntryVerdict::Empty, QString()};
    // Each character is tested because toUInt with base 16 also accepts a "0x" prefix, and
    // "0x1234" has six characters.
    const bool hex = std::all_of(t.cbegin(), t.cend(), [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f'));
    });
    if (!hex || t.size() < 3 || t.size() > 6)
        return {THexEntryVerdict::NotColor, QString()};
    const QString digits = HexDigits(RgbToArgb(HexTextToRgb(t), 1.0f));
    return {t.size() == 6 ? THexEntryVerdict::AsTyped : THexEntryVerdict::Read, digits};
}

int ParseAlphaText(QString &AText)
{
    bool ok = false;
    int v = AText.trimmed().toInt(&ok);
    // Blanks around the number count as no number: " 50" gives 0 and the text becomes "0".
    // Otherwise "150" turns into "100" and "007" into "7".
    if (!ok || AText.trimmed().size() != AText.size()) {
        AText = QStringLiteral("0");
        return 0;
    }
    v = std::clamp(v, 0, 100);
    if (AText != QString::number(v))
        AText = QString::number(v);
    return v;
}

QString NormalizeAngleText(const QString &AText)
{
    // The whole text counts: "1000" is beyond 360, not the "100" of its first digits.
    const QString &t = AText;
    bool ok = false;
    const int v = t.toInt(&ok);
    // Tells a number too long for int from text that is no number: for "99999999999" toInt fails
    // but the characters are digits, so the result is "360", while "abc" gives "0".
    const bool digits = !t.isEmpty() && std::all_of(t.begin(), t.end(), [](QChar c) { return c.isDigit(); });
    if (!ok && !digits)
        return QStringLiteral("0");
    if (!ok || v > 360)
        return QStringLiteral("360");
    return t;
}

void AddRecentColor(TColorValueList &AList, quint32 AArgb)
{
    const auto same = std::find_if(AList.begin(), AList.end(), [AArgb](const std::unique_ptr<TColorValue> &e) {
        return (e->Color & 0xFFFFFF) == (AArgb & 0xFFFFFF);
    });
    // Removing the old entry already makes room, so the last one is dropped only for a colour the
    // list does not hold. In a full list a repeated colour just moves to the front.
    if (same != AList.end())
        AList.erase(same);
    else if (AList.size() == RecentColorMax)
        AList.pop_back();
    auto entry = std::make_unique<TColorValue>();
    entry->Color = (AArgb & 0xFFFFFF) | 0xFF000000u;
    entry->FillKind = FtSolid;
    AList.insert(AList.begin(), std::move(entry));
}

const std::vector<TCellPlace> &PaletteCells()
{
    static const std::vector<TCellPlace> cells = [] {
        std::vector<TCellPlace> out;
        out.reserve(216 + 12 + 20);
        auto add = [&out](double x, double y, TRgbColor c) { out.push_back({QRectF(x, y, 14, 14), c, -1}); };
        for (int k = 0; k < 6; ++k) {
            // Each k is one 6 by 6 block with a fixed red of 51 * k, three blocks in a row; green
            // grows by column, blue by row. For k = 4 the block starts at (104, 78) with red 204.
            // The step of 13 with cells of 14 makes neighbours share a border.
            const int x = 26 + 78 * (k % 3), y = 78 * (k / 3);
            for (int c = 0; c < 6; ++c)
                for (int r = 0; r < 6; ++r)
                    add(x + 13 * c, y + 13 * r,
                        static_cast<quint32>(51 * k) | (static_cast<quint32>(51 * c) << 8) |
                            (static_cast<quint32>(51 * r) << 16));
        }
        // Red is in the low byte here, so 0xFF0000 is blue and 0x0000FF is red.
        static const TRgbColor basics[12] = {0x000000, 0x333333, 0x666666, 0x999999, 0xCCCCCC, 0xFFFFFF,
                                             0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF};
        for (int i = 0; i < 12; ++i)
            add(0, 13 * i, basics[i]);
        static const int greys[20] = {0,   13,  27,  40,  54,  67,  81,  94,  107, 121,
                                      134, 148, 161, 174, 188, 201, 215, 228, 242, 255};
        for (int i = 0; i < 20; ++i) {
            const quint32 g = static_cast<quint32>(greys[i]);
            add(13 * i, 166, g | (g << 8) | (g << 16));
        }
        return out;
    }();
    return cells;
}

int FirstPaletteCell(TRgbColor AColor)
{
    const auto &cells = PaletteCells();
    for (size_t i = 0; i < cells.size(); ++i)
        if (cells[i].Color == AColor)
            return static_cast<int>(i);
    return -1;
}

std::vector<TCellPlace> RecentCells(const TColorValueList *AList)
{
    std::vector<TCellPlace> out;
    if (!AList)
        return out;
    const int n = std::min<int>(static_cast<int>(AList->size()), RecentColorMax);
    for (int i = 0; i < n; ++i) {
        const quint32 c = (*AList)[i]->Color;
        out.push_back({QRectF(13 * i, 2, 14, 14), ArgbToRgb(c), static_cast<float>((c >> 24) & 0xFF) / 255.0f});
    }
    return out;
}

std::vector<TCellPlace> FavCells(const TColorValueList *AList)
{
    std::vector<TCellPlace> out;
    if (!AList)
        return out;
    const int n = std::min<int>(static_cast<int>(AList->size()), FavColorMax);
    for (int i = 0; i < n; ++i) {
        const int row = i / FavColorsPerRow, col = i % FavColorsPerRow;
        const quint32 c = (*AList)[i]->Color;
        out.push_back({QRectF(22 * col, row == 0 ? 2 : 21, 20, 20), ArgbToRgb(c),
                       static_cast<float>((c >> 24) & 0xFF) / 255.0f});
    }
    return out;
}

QPointF FavAddButtonPos(const std::vector<TCellPlace> &ACells)
{
    if (ACells.empty())
        return {0, 0};
    // Beside the last cell while its row has room, otherwise at the start of the next: 5 cells end
    // at (88, 2) and give (111, 3), 12 end at (242, 2) and give (0, 22).
    const QPointF last = ACells.back().Rect.topLeft();
    if (ACells.size() % FavColorsPerRow != 0)
        return {last.x() + 23, last.y() + 1};
    return {0, last.y() + 20};
}

TComboLayout CalcComboLayout(const TComboLayoutInput &AIn)
{
    TComboLayout L;
    const double rowW = 262;
    // 1. recent row
    L.RecentVisible = AIn.ShowRecentColors;
    L.RecentRow = QRectF(10, 10, rowW, 16);
    double y = AIn.ShowRecentColors ? 16 + 20 : 10;
    // 2. fill kind and gradient editor
    L.FillKindVisible = AIn.IsUseGradient;
    if (AIn.IsUseGradient) {
        L.FillKindText = QRectF(10, y, 60, 22);
        L.FillKindList = QRectF(70, y, 202, 22);
        y += 32;
        if (AIn.IsGradientFill) {
            L.GradientVisible = true;
            L.GradientEditor = QRectF(10, y, rowW, 36);
            y += 46;
        }
    }
    // 3. colour row and palette
    L.ColorRow = QRectF(10, y, rowW, 22);
    y += 32;
    L.Palette = QRectF(10, y, rowW, 180);
    // 4. where the expandable sections start
    double base = AIn.ShowRecentColors ? 290 : 270;
    // base has to move in step with y above: the fill kind row counts 32 and the gradient editor
    // 46 in both. With those and the recent row shown, the palette ends at 326 and base is 336.
    if (!AIn.IsUseGradient)
        base -= 32;
    else if (AIn.IsGradientFill)
        base += 46;
    // 5., 6. sections
    L.AdvVisible = AIn.ExpandModes.Contains(emAdvance);
    L.ProjectFavVisible = AIn.ExpandModes.Contains(emFavorite);
    L.LocalFavVisible = AIn.ExpandModes.Contains(emGlobalFavorite);
    const double advH = 128;
    const double a = L.AdvVisible ? advH : 0;
    L.AdvPanel = QRectF(10, base, 260, advH);
    L.ProjectFavRow = QRectF(10, base + 20 + a, rowW, 50);
    if (L.ProjectFavVisible)
        L.LocalFavRow = QRectF(10, L.ProjectFavRow.bottom() + 20, rowW, 40);
    else
        L.LocalFavRow = QRectF(10, base + 40 + a, rowW, 40);
    L.SplitLine = QRectF(10, L.LocalFavRow.top() - 20, L.ProjectFavRow.width(), 1);
    // 7. headers
    L.HeadersVisible = AIn.ShowFavoriteColors;
    const double t = L.AdvVisible ? L.AdvPanel.bottom() : base;
    L.ProjectHeaderIcon = QRectF(4, t + 2, 16, 16);
    if (L.ProjectFavVisible)
        L.LocalHeaderIcon = QRectF(4, L.ProjectFavRow.bottom() + 2, 16, 16);
    else
        L.LocalHeaderIcon = L.ProjectHeaderIcon.translated(0, 20);
    L.ProjectHeaderLabel = QRectF(20, L.ProjectHeaderIcon.top(), 200, 16);
    L.LocalHeaderLabel = QRectF(20, L.LocalHeaderIcon.top(), 200, 16);
    // 8. height
    double h = base;
    // The lowest visible section sets the height, so they are tested from the bottom up. The
    // additions after it make room for the headers: with base 270, favourites on and nothing
    // expanded, 10 and 40 give 320, and the second header ends at 308.
    if (L.LocalFavVisible)
        h = L.LocalFavRow.bottom() + 10;
    else if (L.ProjectFavVisible)
        h = L.ProjectFavRow.bottom() + 20;
    else if (L.AdvVisible)
        h = L.AdvPanel.bottom() + 20;
    if (AIn.ShowFavoriteColors) {
        if (!L.LocalFavVisible)
            h += 10;
        if (L.AdvVisible && !L.ProjectFavVisible && !L.LocalFavVisible)
            h += 20;
        else if (!L.AdvVisible && !L.ProjectFavVisible && !L.LocalFavVisible)
            h += 40;
    } else if (L.AdvVisible) {
        h -= 10;
    }
    L.PopupSize = QSizeF(ComboPopupWidth, h);
    return L;
}

QPointF CalcPopupPosition(const QRectF &ABoxInForm, const QSizeF &APopup, const QSizeF &AClient)
{
    double y = ABoxInForm.top() + ABoxInForm.height();
    if (y + APopup.height() > AClient.height())
        y = ABoxInForm.top() - APopup.height();
    double x = ABoxInForm.left();
    if (x + APopup.width() > AClient.width())
        x = AClient.width() - APopup.width();
    // Last, so it also catches a popup that fits neither below nor above: a box at 100 of height
    // 22 and a popup of 350 in a client height of 400 gives -250, then 1.
    if (y < 0)
        y = 1;
    return {x, y};
}

} // namespace ZvColorRules
