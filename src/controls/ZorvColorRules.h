#pragma once

#include "UZorvColorsManager.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <vector>

/**
 * The rules of the colour drop-down that need no widget: text forms of the
 * hex, opacity and angle edits, the recent-list order, where cells, buttons
 * and sections go. The widgets in ZorvColorboxs call these, and tests and
 * the benchmark check them directly.
 *
 * Two colour forms meet here: an RGB value with red in the low byte and no
 * alpha (inside the cells and selectors), and ARGB with alpha in the top byte
 * everywhere else.
 */

/** Red in the low byte, blue in the third; no alpha. */
using TRgbColor = quint32;

namespace ZvColorRules {

/** ARGB of an RGB value with alpha = Opacity x 255 rounded half to even. */
quint32 RgbToArgb(TRgbColor ARgb, float AOpacity);
/** The RGB value of an ARGB colour; the alpha is dropped. */
TRgbColor ArgbToRgb(quint32 AArgb);
/** 0.299 R + 0.587 G + 0.114 B above 128. */
bool IsLight(quint32 AArgb);
/** Six upper-case hex digits of red, green and blue, no "#". */
QString HexDigits(quint32 AArgb);

/** The hex edit's text as an RGB colour: of its first six characters three
 *  are doubled ("abc" is aabbcc), four or five are padded with "00", fewer
 *  than three or digits that do not parse give black. */
TRgbColor HexTextToRgb(const QString &AText);

/** What the hex edit makes of a typed entry: a "#" and blanks around it are
 *  no part of it; six hexadecimal digits are taken as typed, three to five are
 *  read by the rule of HexTextToRgb (said, since the field then shows other
 *  digits), anything else is no colour and refused (said). */
enum class THexEntryVerdict { AsTyped, Read, NotColor, Empty };
struct THexEntry
{
    THexEntryVerdict Verdict = THexEntryVerdict::AsTyped;
    /** The six upper-case digits the field takes; empty when refused. */
    QString Digits;
};
THexEntry JudgeHexEntry(const QString &AText);

/** The opacity edit's rule: the text as a whole number 0 to 100 ("0" for no
 *  number); the text is rewritten when it differs from that number. */
int ParseAlphaText(QString &AText);
/** The angle rule: "0" for no number, at most 360 (a number of any length beyond it is 360). */
QString NormalizeAngleText(const QString &AText);

/** Most recent first, each RGB once, stored opaque; a new colour drops the
 *  last entry of a full list of 20. */
void AddRecentColor(TColorValueList &AList, quint32 AArgb);
constexpr int RecentColorMax = 20;
constexpr int FavColorMax = 24;
constexpr int FavColorsPerRow = 12;

/** One cell of a selector: its rectangle in the selector and its colour. */
struct TCellPlace
{
    QRectF Rect;
    TRgbColor Color = 0;
    float Alpha = -1; ///< -1: no opacity of its own
};

/** The fixed palette in creation order: the web-safe cube, the column of
 *  twelve basic colours, the row of twenty greys (261 x 180 in all). */
const std::vector<TCellPlace> &PaletteCells();
/** The index of the first palette cell of that colour, -1 for none. */
int FirstPaletteCell(TRgbColor AColor);
/** The recent row's cells for a list (at most 20). */
std::vector<TCellPlace> RecentCells(const TColorValueList *AList);
/** The favourite rows' cells for a list (at most 24, two rows of 12). */
std::vector<TCellPlace> FavCells(const TColorValueList *AList);
/** Where the favourites' add button goes after those cells. */
QPointF FavAddButtonPos(const std::vector<TCellPlace> &ACells);

/** What decides the drop-down's layout. */
struct TComboLayoutInput
{
    bool ShowRecentColors = false;
    bool IsUseGradient = true;
    bool IsGradientFill = false;
    bool ShowFavoriteColors = false;
    TVaskColorBoxExpandModes ExpandModes;
};

/** Where every part of the drop-down goes, in the panel's coordinates. */
struct TComboLayout
{
    QRectF RecentRow;
    bool RecentVisible = false;
    QRectF FillKindText, FillKindList;
    bool FillKindVisible = false;
    QRectF GradientEditor;
    bool GradientVisible = false;
    QRectF ColorRow;
    QRectF Palette;
    QRectF AdvPanel;
    bool AdvVisible = false;
    QRectF ProjectFavRow;
    bool ProjectFavVisible = false;
    QRectF LocalFavRow;
    bool LocalFavVisible = false;
    QRectF SplitLine;
    QRectF ProjectHeaderIcon, LocalHeaderIcon;
    QRectF ProjectHeaderLabel, LocalHeaderLabel;
    bool HeadersVisible = false;
    QSizeF PopupSize;
};

constexpr float ComboPopupWidth = 282;
TComboLayout CalcComboLayout(const TComboLayoutInput &AIn);

/** Where the drop-down opens on its form: below the box, above it when it
 *  would pass the bottom, shifted left to end at the right edge, never above
 *  the top (y at least 1). */
QPointF CalcPopupPosition(const QRectF &ABoxInForm, const QSizeF &APopup, const QSizeF &AClient);

} // namespace ZvColorRules
