/*
 * Draws a table that is held as plain text: a line is a row, commas divide its cells, and a last
 * line in braces may give the columns' shares and alignment. DoSetText splits the text into
 * FCellItems, and DoMeasureSize turns those cells into natural widths, row heights and shares of
 * the width. EffectiveWidth, HeaderHeight and RowHeight answer from these measured lists, so
 * measuring has to come before drawing or writing the column ratios. PrepareDraw, PropertyToXML
 * and XMLToProperty see to that, the last two with FKeepSize set so that measuring leaves the
 * grid's size alone.
 */
#include "UZorvComDataGrid.h"

#include "UZorvComChoiceKinds.h"
#include "UZorvKindRegistry.h"
#include "UZorvKindSupport.h"

#include <components/UZorvKeptXml.h>
#include <controls/UGraphicsUtils.h>
#include <document/UZorvComModels.h>
#include <foundation/ZvArgb.h>
#include <foundation/UColorUtils.h>
#include <foundation/UMessageTable.h>
#include <foundation/USysUtils.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/ZvValueForms.h>

#include <QFontMetricsF>
#include <QImage>
#include <QLocale>
#include <QPainter>
#include <QPolygonF>
#include <QRegularExpression>

#include <optional>

#include <algorithm>
#include <cmath>

namespace {

// The ID the kind is registered under, also handed to ReadBool with the stored Booleans.
const char *const kDataGrid = "DataGrid";
// Check boxes, radio buttons and sort arrows share this colour, whatever the text or header colour
// is.
const quint32 kMarkColor = 0xFF444444;
const int kMinRowHeight = 22;

// A missing element is passed on as empty text, so it reads the same as an element that is there
// but empty.
quint32 ReadGridColor(pugi::xml_node AChild, quint32 ADefault)
{
    return XmlUtf8ToColorDef(AChild ? AChild.text().get() : "", ADefault);
}

// A stored Boolean: unreadable reads False, a missing element ADefault.
bool ReadPresentBool(pugi::xml_node AChild, bool AMissing)
{
    return AChild ? zvkinds::ReadBool(AChild, false, kDataGrid) : AMissing;
}

// Reads with the C locale, so the decimal sign is a point on every system. Infinity and NaN are
// refused because one of them would spoil the sum of the shares; the caller picks the fallback.
std::optional<double> ParseInvariant(const QString &AText)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(AText, &ok);
    return ok && std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

// The cells of one line: backslash-r escapes become line breaks, then commas split (the full-width one as fallback).
QStringList SplitCells(const QString &ALine)
{
    // The rows are already divided when this runs, so a line break made from an escape stays
    // inside its cell.
    QString line = ALine;
    line.replace(QLatin1String("\\r"), QLatin1String("\r\n")).replace(QLatin1String("\\R"), QLatin1String("\r\n"));
    QStringList cells;
    SplitText(cells, 1, line);
    return cells;
}

// Takes "{30,70R}" and also "{}", which is a configuration without entries; a lone brace is an
// ordinary row.
bool IsConfigurationLine(const QString &ALine)
{
    return !ALine.isEmpty() && ALine.startsWith(u'{') && ALine.endsWith(u'}');
}

} // namespace

TZorvDataGrid::TZorvDataGrid(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                             const QString &AComTypeID, TZorvComContext AContext)
    : TZorvTextKind(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    // Starting values only: a grid that sizes itself replaces the 400 by 200 when it is measured,
    // unless FKeepSize is set.
    SetBorderColor(0xFF666666);
    SetMinSize(QSizeF(10, 10));
    SetSize(QSizeF(400, 200));
    // The catalogue's stripe colour at its background opacity, when it names one.
    if (const TZorvComModel *m = Model(); m && m->Data().contains(QStringLiteral("interlaceColor")))
        FInterlaceColor = ColorToAlphaColor(m->GetInterlaceColor(), m->GetBackgroundAlpha());
    FItemHeight.CopyFromNewDatas(GetDefaultListItemHeight(), 16, 200, 1);
    ApplyDefaultText();
    SetMultilineText(Text());
}

void TZorvDataGrid::ApplyDefaultText()
{
    // Also the fallback of DoSetText for a blank text, which then goes on to split this sample
    // into cells.
    AssignTextField(MessageTable[msgComDefaultTextDataGrid]);
}

// ---------------------------------------------------------------------------
// text model

TZorvDataGrid::TSortMark TZorvDataGrid::SplitSortMark(QString &AText)
{
    // AText is shortened in place and the mark returned: "Price^v" becomes "Price" with SmBoth,
    // "Price^" becomes "Price" with SmUp. The two-character marks have to be tried first, or
    // "Price^v" would lose just its last letter and read as SmDown.
    const QString tail = AText.right(2).toLower();
    if (AText.size() >= 2 && (tail == QLatin1String("^v") || tail == QLatin1String("v^"))) {
        AText.chop(2);
        return SmBoth;
    }
    if (AText.endsWith(u'^')) {
        AText.chop(1);
        return SmUp;
    }
    // Only the lower-case letter: a word ending in "V" keeps it.
    if (AText.endsWith(u'v')) {
        AText.chop(1);
        return SmDown;
    }
    return SmNone;
}

bool TZorvDataGrid::IsNotCellMark(const QString &AText)
{
    // True for ordinary text, so callers negate it to find a mark. The whole cell must be the
    // mark: "[X]" counts because case is ignored, while "[x] Done" is drawn as text.
    const QString t = AText.toLower();
    return t != QLatin1String("[]") && t != QLatin1String("[x]") && t != QLatin1String("()") &&
           t != QLatin1String("(o)");
}

QString TZorvDataGrid::RatioText(double AValue)
{
    // Rounds to one decimal and drops what carries no value: 33.333 gives "33.3", 25 gives "25"
    // and 0.5 gives ".5". Zero is tested after rounding, so 0.04 gives an empty text and a tiny
    // negative value never shows as "-0".
    const double r = std::nearbyint(AValue * 10) / 10;
    if (r == 0)
        return QString();
    QString s = QString::number(r, 'f', 1);
    if (s.endsWith(QLatin1String(".0")))
        s.chop(2);
    if (s.startsWith(QLatin1String("0.")))
        s.remove(0, 1);
    else if (s.startsWith(QLatin1String("-0.")))
        s.remove(1, 1);
    return s;
}

void TZorvDataGrid::DoSetText(const QString &AText)
{
    // The work below reads Text() and Items(); AText is merely handed on to the second pass, so
    // the text field must hold the new text before this is called.
    if (IsBlankText(Text()))
        ApplyDefaultText();
    // Has to come before Items() is copied, or the cells would be split from the lines of the
    // earlier text.
    UpdateTextItems(0, true);
    QStringList lines = Items();
    if (!lines.isEmpty() && IsConfigurationLine(lines.last())) {
        // The configuration line is no row.
        if (Links().Count() > 0)
            Links().Delete(Links().Count() - 1);
        if (InteractiveEntries().Count() > 0)
            InteractiveEntries().Delete(InteractiveEntries().Count() - 1);
        // Changes the local copy only. DoMeasureSize reads Items() afresh and makes the same
        // replacement for itself.
        lines.last().replace(QChar(0xFF0C), u',');
        // With "{50,50}" as the whole text, deleting the configuration's link leaves none. The
        // text then becomes an empty line followed by "{50,50}", and a second pass finds a row
        // ahead of the configuration. That pass does the splitting, hence the return.
        if (Links().Count() == 0) {
            // An empty first row goes before a text that is only a configuration line.
            AssignTextField(QStringLiteral("\r\n") + Text());
            DoSetText(AText);
            return;
        }
    }
    // Every line gets an entry, the configuration line included, so indexes match those of
    // Items(). DoMeasureSize leaves that last entry out through FRowCount.
    FCellItems.clear();
    for (const QString &line : std::as_const(lines))
        FCellItems << SplitCells(line);
    // Until this is set DrawContent paints the background and border but no cells. Clearing
    // FMeasured makes PropertyToXML measure the new text before it writes the ratios.
    FCellsSplit = true;
    FMeasured = false;
    Repaint();
}

QSizeF TZorvDataGrid::TextSize(const QPainter &ACanvas, const QString &AText)
{
    // Sizes are remembered by text alone, so they hold for one font; a change of the font's key
    // empties the store. The canvas must already carry the grid's font when this is called.
    const QString font = ACanvas.font().key();
    if (font != FMetricsFont) {
        FMetrics.clear();
        FMetricsFont = font;
    }
    auto it = FMetrics.constFind(AText);
    if (it != FMetrics.constEnd())
        return *it;
    const QSizeF s(zvkinds::TextWidth(ACanvas, AText), zvkinds::TextHeight(ACanvas, AText));
    FMetrics.insert(AText, s);
    return s;
}

void TZorvDataGrid::DoMeasureSize(QPainter &ACanvas)
{
    // Works in three steps: natural column widths and row heights from the cells, then the grid's
    // own size if it is automatic, then the shares from the configuration line. A share of 0 means
    // that the column keeps its natural width; such widths add up in FLockCellWidth, and the other
    // columns divide what remains.
    const QStringList &lines = Items();
    const QString last = lines.isEmpty() ? QString() : lines.last().trimmed();
    FLstIsCfg = IsConfigurationLine(last);
    FColumnCount = 0;
    // The configuration line's cells count here too: four entries over rows of three cells make
    // four columns, the last one empty.
    for (const QStringList &cells : std::as_const(FCellItems))
        FColumnCount = std::max(FColumnCount, int(cells.size()));
    // The padding is 6 when there is no model or its data holds no number for it.
    const double p = Model() ? Model()->Data().value(QStringLiteral("padding")).toDouble(6) : 6;
    FRowCount = std::max(0, int(lines.size()) - (FLstIsCfg ? 1 : 0));
    // The loops index FCellItems by row, so the count must not run past what has been split.
    FRowCount = std::min(FRowCount, int(FCellItems.size()));
    FCellWidth = QList<int>(FColumnCount, 0);
    FColumnScale = QList<double>(FColumnCount, 0);
    FCellAlignCfg = QStringList(FColumnCount, QString());
    FRowHeight = QList<int>(FRowCount, 0);
    for (int r = 0; r < FRowCount; ++r) {
        int h = kMinRowHeight;
        QStringList &cells = FCellItems[r];
        for (int j = 0; j < cells.size(); ++j) {
            // Trimmed in place, so DrawContent later finds the trimmed text in FCellItems. An
            // empty cell is measured as one blank, which still gives its row a line's height.
            cells[j] = cells[j].trimmed();
            const QSizeF s = TextSize(ACanvas, cells[j].isEmpty() ? QStringLiteral(" ") : cells[j]);
            // Padding goes on both sides: a text 31.2 wide with padding 6 asks for 32 + 12 = 44.
            FCellWidth[j] = std::max(FCellWidth[j], int(std::ceil(s.width()) + 2 * p));
            h = std::max(h, int(std::ceil(s.height())));
        }
        FRowHeight[r] = h;
    }
    FMeasured = true;
    // The row heights must be complete here because HeaderHeight reads the first of them. Rows
    // measured at 22 with an item height of 30 count 30 each. FKeepSize holds this back while a
    // grid is being read or written.
    if (IsAutoSize() && !FKeepSize) {
        int w = 0;
        for (int v : std::as_const(FCellWidth))
            w += v;
        float h = 0;
        for (int r = 0; r < FRowCount; ++r)
            h += r == 0 && FShowHeader ? HeaderHeight()
                                       : std::max<float>(FRowHeight[r], std::nearbyint(FItemHeight.Value()));
        SetSize(QSizeF(w, h));
    }
    double sum = 0;
    if (FLstIsCfg) {
        // Cuts off the two braces; full-width commas are accepted as separators as well.
        QString t = last.mid(1, last.size() - 2);
        t.replace(QChar(0xFF0C), u',');
        QStringList entries;
        SplitText(entries, 1, t);
        FLockCellWidth = 0;
        static const QRegularExpression letters(QStringLiteral("[A-Z,a-z]"));
        int i = 0;
        for (; i < entries.size() && i < FColumnCount; ++i) {
            const QString &e = entries[i];
            // A last letter C, L or R, in either case, sets the column's alignment and does not
            // affect its share: "30R" is a share of 30, aligned right. It is kept as typed, and
            // GetColumnHAlign ignores the case.
            if (!e.isEmpty() && QStringLiteral("CLRclr").contains(e.back()))
                FCellAlignCfg[i] = QString(e.back());
            QString number = QString(e).remove(letters).trimmed();
            if (number.isEmpty())
                number = QStringLiteral("0");
            if (ParseInvariant(number).value_or(5) == 0)
                FLockCellWidth += FCellWidth[i];
            FColumnScale[i] = ParseInvariant(number).value_or(0);
            sum += FColumnScale[i];
        }
        // Carries on from the last entry used: columns the configuration does not mention have
        // share 0, so they keep their natural width and count as locked.
        for (; i < FColumnCount; ++i)
            FLockCellWidth += FCellWidth[i];
    }
    FTextMeasureWidth = 0;
    for (int v : std::as_const(FCellWidth))
        FTextMeasureWidth += v;
    // Shares are relative and are scaled to add up to 100. "{1,0,3R}" sums to 4, so the shares
    // become 25, 0 and 75 and the middle column stays at its natural width. A sum of 0 is left out
    // here because it cannot be divided by.
    if (sum != 100 && sum != 0)
        for (double &s : FColumnScale)
            s *= 100 / sum;
    // Reached without a configuration line as well as with "{0,0}". Natural widths of 50 and 150
    // give shares of 25 and 75, and since every column now stretches, none is locked.
    if (sum == 0) {
        // No share anywhere: the columns stretch in proportion to their natural widths.
        FLockCellWidth = 0;
        // Guards the division in the other branch: with no natural width to go by, the columns get
        // equal shares.
        if (FTextMeasureWidth == 0) {
            FTextMeasureWidth = RoundHalfEvenToInt(Width());
            for (double &s : FColumnScale)
                s = FColumnCount > 0 ? 100.0 / FColumnCount : 0;
        } else {
            for (int c = 0; c < FColumnCount; ++c)
                FColumnScale[c] = FCellWidth[c] * 100.0 / FTextMeasureWidth;
        }
    }
}

float TZorvDataGrid::EffectiveWidth(int AColumn) const
{
    // A column outside the measured lists has width 0, which also covers a grid that is not
    // measured yet.
    if (AColumn < 0 || AColumn >= FColumnScale.size() || AColumn >= FCellWidth.size())
        return 0;
    if (FColumnScale[AColumn] == 0)
        return float(FCellWidth[AColumn]);
    // The scroll bar takes 14 off the width to be shared. With a width of 400, 100 locked and the
    // bar shown, a share of 50 gives (400 - 100 - 14) * 50 / 100 = 143.
    const double sb = ShowVerticalScrollBar() ? 14 : 0;
    return float(std::nearbyint((Width() - FLockCellWidth - sb) * FColumnScale[AColumn] / 100));
}

THoriAlign TZorvDataGrid::GetColumnHAlign(int AColumn) const
{
    // A column without a letter in the configuration, or outside the list, ends up with the grid's
    // own text alignment.
    const QString a = AColumn >= 0 && AColumn < FCellAlignCfg.size() ? FCellAlignCfg[AColumn].toUpper() : QString();
    if (a == QLatin1String("C"))
        return HaCenter;
    if (a == QLatin1String("L"))
        return HaLeft;
    if (a == QLatin1String("R"))
        return HaRight;
    return TextHAlign();
}

float TZorvDataGrid::HeaderHeight() const
{
    if (!FShowHeader)
        return 0;
    // The header grows with its titles: a setting of 22 and a first row measured at 40 give 40.
    // Before measuring, the setting stands alone.
    const float setting = std::nearbyint(FDataGridHeaderHeight.Value());
    return FRowCount > 0 && !FRowHeight.isEmpty() ? std::max<float>(FRowHeight[0], setting) : setting;
}

float TZorvDataGrid::RowHeight(int ARow) const
{
    // FRowHeight holds the height of the text alone and the setting is compared on each call, so a
    // new item height needs no new measuring to be drawn. ARow must not be negative.
    return std::max<float>(ARow < FRowHeight.size() ? FRowHeight[ARow] : kMinRowHeight,
                           std::nearbyint(FItemHeight.Value()));
}

// ---------------------------------------------------------------------------
// setters

void TZorvDataGrid::SetInterlaceColor(quint32 AValue)
{
    if (AValue == FInterlaceColor)
        return;
    FInterlaceColor = AValue;
    Repaint();
}

void TZorvDataGrid::SetIsInterlace(bool AValue)
{
    if (AValue == FIsInterLace)
        return;
    FIsInterLace = AValue;
    Repaint();
    // The stripe colour can be edited only while stripes are on, so its row in the inspector has
    // to follow.
    UpdateInspectorPropsEnabled();
}

void TZorvDataGrid::SetItemHeight(TRange *ARange)
{
    FItemHeight.CopyFrom(ARange);
    Repaint();
}

void TZorvDataGrid::SetShowVLine(bool AValue)
{
    if (AValue == FShowVline)
        return;
    FShowVline = AValue;
    Repaint();
}

void TZorvDataGrid::SetShowHLine(bool AValue)
{
    if (AValue == FShowHLine)
        return;
    FShowHLine = AValue;
    Repaint();
}

void TZorvDataGrid::SetIsShowHead(bool AValue)
{
    if (AValue == FShowHeader)
        return;
    FShowHeader = AValue;
    Repaint();
    // The header's colours and height are enabled in the inspector only while the header is shown.
    UpdateInspectorPropsEnabled();
}

void TZorvDataGrid::SetSeparatorColor(quint32 AValue)
{
    if (AValue == FSeparatorColor)
        return;
    FSeparatorColor = AValue;
    Repaint();
}

void TZorvDataGrid::SetDataGridHeaderHeight(TRange *ARange)
{
    // Takes over the value alone and not the rest of ARange; a null range leaves the height as it
    // is.
    if (ARange)
        FDataGridHeaderHeight.SetValue(ARange->Value());
    Repaint();
}

void TZorvDataGrid::SetHeaderColor(quint32 AValue)
{
    FHeaderColor = AValue;
    Repaint();
}

void TZorvDataGrid::SetHeaderTextColor(quint32 AValue)
{
    FHeaderTextColor = AValue;
    Repaint();
}

void TZorvDataGrid::DoSetIsAutoSize(bool AValue)
{
    TZorvTextKind::DoSetIsAutoSize(AValue);
    ApplyAutoSizeModes(AValue);
}

void TZorvDataGrid::UpdateInspectorPropsEnabled()
{
    TZorvTextKind::UpdateInspectorPropsEnabled();
    SetPropEnableOnInspector(QStringLiteral("InterlaceColor"), FIsInterLace);
    for (const char *name : {"HeaderColor", "HeaderTextColor", "DataGridHeaderHeight"})
        SetPropEnableOnInspector(QString::fromLatin1(name), FShowHeader);
}

// ---------------------------------------------------------------------------
// drawing

void TZorvDataGrid::PrepareDraw(QPainter &ACanvas)
{
    TZorvTextKind::PrepareDraw(ACanvas);
    // Measures at the first drawing, unless XMLToProperty has already done so and set FIsAllow.
    // The font goes onto the canvas first because TextSize measures with whatever font it finds
    // there.
    if (!FIsAllow) {
        FIsAllow = true;
        ApplyCanvasFont(&ACanvas);
        DoMeasureSize(ACanvas);
    }
}

void TZorvDataGrid::DrawMark(QPainter &ACanvas, const QString &AText, const QRectF &ABox)
{
    // Expects one of the four marks. Whatever does not start with a square bracket is drawn as a
    // radio button, so callers ask IsNotCellMark first.
    const QString t = AText.toLower();
    const bool sketch = IsSketchSkin();
    const double opacity = ACanvas.opacity();
    if (t.startsWith(u'['))
        _DoDrawCheckBoxIcon(ACanvas, ABox, kMarkColor, t == QLatin1String("[x]"), opacity, sketch);
    else
        _DoDrawRadioIcon(ACanvas, ABox, kMarkColor, t == QLatin1String("(o)"), opacity, sketch);
}

// Draws a cell of row 0 even when the header is off: AH0 is then 0 and the row's own height takes
// its place. Sort marks are recognised here and not in body cells.
void TZorvDataGrid::DrawHeaderCell(QPainter &ACanvas, QString AText, int AColumn, float AX, float AH0,
                                   float ARowHeight)
{
    AText = AText.trimmed();
    if (AText.isEmpty())
        return;
    const double p = Model() ? Model()->Data().value(QStringLiteral("padding")).toDouble(6) : 6;
    const float W = Width(), H = Height();
    const double L = AX + p;
    double B = AH0 != 0 ? AH0 : ARowHeight;
    // In a grid lower than its header the title is centred in the part that can be seen.
    if (H < B)
        B = std::trunc(H);
    // The width truncated here where the cells round it.
    double w = EffectiveWidth(AColumn);
    if (AColumn < FColumnScale.size() && FColumnScale[AColumn] != 0)
        w = std::trunc((W - FLockCellWidth - (ShowVerticalScrollBar() ? 14 : 0)) * FColumnScale[AColumn] / 100);
    // The right end is cut at the grid's edge before the padding comes off; if nothing is left
    // between the paddings, the cell stays empty.
    double R = std::min<double>(AX + w, std::trunc(W)) - p;
    if (R <= L)
        return;
    // The sort mark comes off before the text is tested and measured, so the title is placed
    // without it. It reserves 16 on the right: a column from 0 to 100 with padding 6 ends its text
    // at 78, and the arrow takes 80 to 90.
    const TSortMark mark = SplitSortMark(AText);
    if (mark != SmNone)
        R -= 16;
    const float m = DefaultChoiceMarkSize(IsMobilePlatform());
    const THoriAlign align = GetColumnHAlign(AColumn);
    if (!IsNotCellMark(AText)) {
        const double x = align == HaLeft ? L : align == HaRight ? R - m - p : L + (R - L - m) / 2;
        DrawMark(ACanvas, AText, QRectF(std::nearbyint(x), std::nearbyint((B - m) / 2), m, m));
    } else {
        ACanvas.setPen(Argb(FShowHeader ? FHeaderTextColor : TextColor()));
        // A title wider than its narrowed column keeps its start and loses its end, whatever
        // the column's alignment: centred or right-aligned it would lose its first letters.
        const bool fits = QFontMetricsF(ACanvas.font()).boundingRect(QRectF(), Qt::AlignLeft, AText).width() <= R - L;
        zvkinds::DrawKindText(ACanvas, QRectF(QPointF(L, 0), QPointF(R, B)), AText, fits ? align : HaLeft, VaMiddle,
                              false);
    }
    if (mark == SmNone)
        return;
    // A box 10 wide and 8 high about the middle of the row: a height of 30 puts it from 11 to 19.
    QRectF g(QPointF(R + 2, std::nearbyint((B - 8) / 2)), QPointF(R + 12, std::nearbyint((B + 8) / 2)));
    const double cx = g.center().x(), cy = g.center().y();
    ACanvas.save();
    ACanvas.setRenderHint(QPainter::Antialiasing, true);
    ACanvas.setPen(Qt::NoPen);
    ACanvas.setBrush(Argb(kMarkColor));
    // A single arrow is flattened to 6 high by taking one off the top and the bottom.
    if (mark == SmDown) {
        g.adjust(0, 1, 0, -1);
        ACanvas.drawPolygon(QPolygonF({g.topLeft(), g.topRight(), QPointF(cx, g.bottom())}));
    } else if (mark == SmUp) {
        g.adjust(0, 1, 0, -1);
        ACanvas.drawPolygon(QPolygonF({QPointF(cx, g.top()), g.bottomRight(), g.bottomLeft()}));
    } else {
        // Two arrows share a box stretched to 10 high, with a gap of 2 between them about its
        // centre.
        g.adjust(0, -1, 0, 1);
        ACanvas.drawPolygon(
            QPolygonF({QPointF(cx, g.top()), QPointF(g.right(), cy - 1), QPointF(g.left(), cy - 1)}));
        ACanvas.drawPolygon(
            QPolygonF({QPointF(cx, g.bottom()), QPointF(g.right(), cy + 1), QPointF(g.left(), cy + 1)}));
    }
    ACanvas.restore();
}

void TZorvDataGrid::DrawBodyCell(QPainter &ACanvas, QString AText, int AColumn, float AX, float AY, float AH)
{
    AText = AText.trimmed();
    if (AText.isEmpty())
        return;
    const double p = Model() ? Model()->Data().value(QStringLiteral("padding")).toDouble(6) : 6;
    const float w = EffectiveWidth(AColumn);
    const float m = DefaultChoiceMarkSize(IsMobilePlatform());
    const THoriAlign align = GetColumnHAlign(AColumn);
    // The mark's box is worked out for text cells too, because the width test below comes before
    // text and marks part ways. With a mark of 14 and padding 6, a right-aligned column 18 wide
    // puts the box 2 left of AX, and the cell is left out whichever it holds. A left-aligned box
    // starts at the padding and passes.
    const double left = align == HaCenter ? AX + std::trunc((w - m) / 2) : align == HaRight ? AX + w - p - m : AX + p;
    QRectF box(left, AY + std::trunc((AH - m) / 2), m, m);
    RoundRectF(box);
    // A column narrower than the mark draws nothing.
    if (AX > box.left())
        return;
    if (!IsNotCellMark(AText)) {
        DrawMark(ACanvas, AText, box);
        return;
    }
    ACanvas.setPen(Argb(TextColor()));
    zvkinds::DrawKindText(ACanvas, QRectF(QPointF(AX + p, AY), QPointF(AX + w - p, AY + AH)), AText, align, VaMiddle,
                          false);
}

void TZorvDataGrid::DrawInterlace(QPainter &ACanvas)
{
    const float W = Width(), H = Height();
    double y = 0;
    int i = 0;
    for (; i < FRowCount; ++i) {
        if (i == 0 && FShowHeader) {
            y += FDataGridHeaderHeight.Value();
            continue;
        }
        const double h = std::max<double>(FRowHeight[i], FItemHeight.Value());
        // Odd rows are striped and the header counts as row 0, so the first row below a header has
        // a stripe; without a header it is the second row of the grid.
        if (i % 2 == 1)
            ACanvas.fillRect(QRectF(QPointF(0, y), QPointF(W, std::min<double>(y + h, H))), Argb(FInterlaceColor));
        y += h;
        if (y >= H)
            return;
    }
    // The stripes go on below the last row down to the bottom edge.
    const double h = std::max(1.f, FItemHeight.Value());
    for (; y < H; y += h, ++i)
        if (i % 2 == 1)
            ACanvas.fillRect(QRectF(QPointF(0, y), QPointF(W, std::min<double>(y + h, H))), Argb(FInterlaceColor));
}

void TZorvDataGrid::DrawHorizontalLines(QPainter &ACanvas)
{
    const float W = Width(), H = Height();
    ACanvas.save();
    ACanvas.setPen(QPen(Argb(FSeparatorColor), 1, Qt::SolidLine));
    double y = 0;
    for (int i = 0; i < FRowCount; ++i) {
        // Adds the row's height first, so a line lies at the lower edge of its row and none at the
        // top of the grid.
        y += i == 0 && FShowHeader ? FDataGridHeaderHeight.Value()
                                   : std::max<double>(FRowHeight[i], FItemHeight.Value());
        if (y >= H) {
            ACanvas.restore();
            return;
        }
        // The half-pixel offset centres the one-pixel pen on a pixel row.
        ACanvas.drawLine(QPointF(0.5, y + 0.5), QPointF(W - 0.5, y + 0.5));
    }
    const double h = std::max(1.f, FItemHeight.Value());
    // The last row's lower edge is already ruled, so the first step comes before the first line.
    for (y += h; y < H; y += h)
        ACanvas.drawLine(QPointF(0.5, y + 0.5), QPointF(W - 0.5, y + 0.5));
    ACanvas.restore();
}

void TZorvDataGrid::DrawVerticalLines(QPainter &ACanvas)
{
    const bool sketch = IsSketchSkin();
    const double t = sketch ? 2 : 1;
    double x = 0;
    // Starts at column 1 to draw lines between columns only; the outer edges are left to the
    // border. The positions add up EffectiveWidth just as the cells do, so lines and cells stay in
    // step.
    for (int c = 1; c < FColumnCount; ++c) {
        x += EffectiveWidth(c - 1);
        DrawPixelLine(ACanvas, FSeparatorColor, sketch, x + t, t, x + t, Height() - t, ACanvas.opacity(), false);
    }
}

void TZorvDataGrid::DrawContent(QPainter *APainter)
{
    TZorvTextKind::DrawContent(APainter);
    if (!APainter)
        return;
    QPainter &c = *APainter;
    const float W = Width(), H = Height();
    c.save();
    c.setOpacity(effectiveOpacity());
    // Later layers cover earlier ones: background, header, stripes, horizontal lines, selection,
    // cell text, vertical lines, border. The selection therefore hides the stripe of its row but
    // not its text.
    c.fillRect(LocalRect(), Argb(GetColor()));
    if (!FCellsSplit) {
        c.restore();
        return;
    }
    ApplyCanvasFont(&c);
    const float H0 = HeaderHeight();
    if (FShowHeader)
        c.fillRect(QRectF(0, 0, std::trunc(W), std::min(H0, std::trunc(H))), Argb(FHeaderColor));
    if (FIsInterLace)
        DrawInterlace(c);
    if (FShowHLine)
        DrawHorizontalLines(c);
    // Rows: links, entries and the selection. Rows below the bottom edge get empty areas.
    float y = 0;
    for (int r = 0; r < FRowCount; ++r) {
        const float h = r == 0 && FShowHeader ? H0 : RowHeight(r);
        // There may be fewer links than rows. The areas come from the row heights of this drawing,
        // and the row's entry is brought into line right after its link.
        if (r < Links().Count()) {
            QRectF area = y < H ? QRectF(QPointF(0, y), QPointF(W, std::min(y + h, H))) : QRectF();
            if (r == 0 && !area.isNull())
                area.translate(0, 0.01);
            Links().Items(r)->Area().Coords = area;
            SyncEntryAreaWithLink(r);
        }
        // A selected header is filled with its own colour, so it shows no highlight.
        if (r == SelectedIndex() && y < H)
            c.fillRect(QRectF(QPointF(0, y), QPointF(W, std::min(y + h, std::trunc(H)))),
                       Argb(r == 0 && FShowHeader ? FHeaderColor : SelectedColor()));
        y += h;
    }
    // Columns: each cell that ends at or above the bottom edge.
    float x = 0;
    for (int col = 0; col < FColumnCount; ++col) {
        const float w = EffectiveWidth(col);
        float cy = 0;
        for (int r = 0; r < FRowCount; ++r) {
            float h = RowHeight(r);
            // A row is drawn whole or not at all: with the header off, rows of 30 in a height of
            // 100 show three, and the column ends there.
            if (cy + h > H)
                break;
            const QStringList &cells = FCellItems[r];
            // Rows may have fewer cells than there are columns; the ones lacking count as empty
            // and draw nothing.
            const QString text = col < cells.size() ? cells[col] : QString();
            if (r == 0) {
                if (x >= 0)
                    DrawHeaderCell(c, text, col, x, H0, h);
                if (FShowHeader)
                    h = H0;
            } else if (x >= 0) {
                DrawBodyCell(c, text, col, x, cy, h);
            }
            cy += h;
        }
        x += w;
    }
    if (FShowVline)
        DrawVerticalLines(c);
    c.restore();
    if (BorderVisible())
        FillRoundRectWithBorder(c, LocalRect(), BorderColor(), 0, effectiveOpacity(), 0x00000000, true,
                                IsSketchSkin());
}

// ---------------------------------------------------------------------------
// XML

void TZorvDataGrid::PropertyToXML(pugi::xml_node ANode)
{
    TZorvTextKind::PropertyToXML(ANode);
    pugi::xml_node props = PropsOf(ANode);
    XmlSetChildBool(props, "showVLine", FShowVline);
    XmlSetChildBool(props, "showHLine", FShowHLine);
    XmlSetChildBool(props, "showHeader", FShowHeader);
    XmlSetChildStr(props, "interlaceColor", ColorToXmlStr(FInterlaceColor));
    // Heights are stored as whole numbers, with halves going to the even neighbour: 30.5 is
    // written as 30.
    XmlSetChildInt(props, "itemHeight", qint32(std::nearbyint(FItemHeight.Value())));
    XmlSetChildBool(props, "isInterlace", FIsInterLace);
    XmlSetChildStr(props, "separatorColor", ColorToXmlStr(FSeparatorColor));
    XmlSetChildInt(props, "headerHeight", qint32(std::nearbyint(FDataGridHeaderHeight.Value())));
    XmlSetChildStr(props, "headerColor", ColorToXmlStr(FHeaderColor));
    XmlSetChildStr(props, "headerTextColor", ColorToXmlStr(FHeaderTextColor));
    // The drawn widths as the columns share the width now (measured first when the text
    // changed since), so the value does not depend on whether the grid was painted.
    if (!FMeasured) {
        // A one-pixel image is enough, since the painter serves only to measure text when no
        // canvas is at hand.
        thread_local QImage surface(1, 1, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&surface);
        ApplyCanvasFont(&p);
        // Without this, writing a grid that sizes itself could resize it.
        const TFlagScope keepSize(FKeepSize);
        DoMeasureSize(p);
    }
    const std::vector<double> drawn = DrawnRatios();
    if (!drawn.empty()) {
        // Columns drawn 100 and 300 wide in a grid of 400 give "{25,75}". ReadGridXml does not
        // take this element back; the shares come from the configuration line in the text. A grid
        // without columns writes no element.
        QStringList ratios;
        for (double r : drawn)
            ratios << RatioText(r);
        XmlSetChildStr(props, "columnRatio", QLatin1Char('{') + ratios.join(u',') + QLatin1Char('}'));
    }
}

std::vector<double> TZorvDataGrid::DrawnRatios() const
{
    std::vector<double> out;
    // Unrounded: the same grid at another page scale gives the same shares.
    const double W = Width();
    // The same division as in EffectiveWidth, without the rounding. In a grid 400 wide without a
    // scroll bar, with one column locked at 100 and two shares of 50, the result is 25, 37.5 and
    // 37.5. A grid of no width gives zeros instead of dividing by 0.
    const double shared = W - FLockCellWidth - (ShowVerticalScrollBar() ? 14 : 0);
    for (int c = 0; c < FColumnCount; ++c) {
        const double share = c < FColumnScale.size() ? FColumnScale[c] : 0;
        const double width = share == 0 ? (c < FCellWidth.size() ? FCellWidth[c] : 0) : shared * share / 100;
        out.push_back(W > 0 ? width * 100.0 / W : 0);
    }
    return out;
}

void TZorvDataGrid::XMLToProperty(pugi::xml_node ANode)
{
    // A stored grid keeps its size; its cells are measured for drawing only, here rather than
    // after the element (TZorvMeasureHold), where it would size itself again.
    const TFlagScope keepSize(FKeepSize);
    // The base reads its part first because ReadGridXml takes BorderColor() as the default for the
    // separator colour.
    TZorvTextKind::XMLToProperty(ANode);
    ReadGridXml(ANode.child("controlProperties"));
    MeasureSizeNow();
    // Measured: the first drawing need not measure again (it would size the grid anew).
    if (!IsNeedMeasureSize())
        FIsAllow = true;
}

void TZorvDataGrid::ReadGridXml(pugi::xml_node AProps)
{
    // Without properties the grid keeps the values it has.
    const pugi::xml_node props = AProps;
    if (!props)
        return;
    // The enumerators index k in the order of the names below, so a new element must go to the
    // same place in both lists, ahead of KCount.
    enum { KVLine, KHLine, KHeader, KInterlaceColor, KItemHeight, KInterlace, KSeparator, KHeaderHeight,
           KHeaderColor, KHeaderTextColor, KCount };
    static const TXmlNameSet names{"showVLine",   "showHLine",      "showHeader",   "interlaceColor",
                                   "itemHeight",  "isInterlace",    "separatorColor", "headerHeight",
                                   "headerColor", "headerTextColor"};
    pugi::xml_node k[KCount];
    XmlCollectChildren(props, names, k);
    // Missing lines elements read the opposite of a new grid's: vertical off, horizontal on.
    FShowVline = ReadPresentBool(k[KVLine], false);
    FShowHLine = ReadPresentBool(k[KHLine], true);
    FShowHeader = ReadPresentBool(k[KHeader], true);
    FInterlaceColor = ReadGridColor(k[KInterlaceColor], FInterlaceColor);
    // A missing item height or stripe colour keeps the present value, which the constructor may
    // have taken from the catalogue. The header's height and colours fall back to fixed values
    // instead.
    if (k[KItemHeight])
        FItemHeight.SetValue(float(XmlTextInt(k[KItemHeight], 0)));
    FIsInterLace = zvkinds::ReadBool(k[KInterlace], true, kDataGrid);
    FSeparatorColor = ReadGridColor(k[KSeparator], BorderColor());
    FDataGridHeaderHeight.SetValue(float(XmlTextInt(k[KHeaderHeight], 22)));
    FHeaderColor = ReadGridColor(k[KHeaderColor], 0xFF999999);
    FHeaderTextColor = ReadGridColor(k[KHeaderTextColor], 0xFF000000);
}

const TZorvXmlReadNames *TZorvDataGrid::XmlReadNames() const
{
    // Adds the grid's own elements to the names of the text kind. The list includes columnRatio,
    // which PropertyToXML writes although ReadGridXml does not use it; an element added to either
    // method belongs here too.
    static const TZorvXmlReadNames names(
        &TextXmlReadNames(),
        {.PropertiesChildren = {"showVLine", "showHLine", "showHeader", "interlaceColor", "itemHeight", "isInterlace",
                                "separatorColor", "headerHeight", "headerColor", "headerTextColor", "columnRatio"}});
    return &names;
}

void ZvRegisterDataGrid()
{
    RegisterKindClass<TZorvDataGrid>(kDataGrid);
}
