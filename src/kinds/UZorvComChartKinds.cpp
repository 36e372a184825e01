/*
 * Turns lines of comma-separated text into drawn charts (columns, bars, pies, lines) and into a
 * form of labelled fields. For the charts, DoSetText in the base class splits the text into lines,
 * lets the kind's BuildNodes make nodes of them and then fills in missing colours; painting reads
 * those nodes and never the text. A chart built to be read from XML postpones that work until its
 * element has been read. The form goes another way: its text becomes rows only in DoMeasureSize,
 * and its height, link areas and painting follow from those rows. Row geometry is worked out both
 * in RowRects and in the form's DrawContent, so a change to one has to be made in the other.
 */
#include "UZorvComChartKinds.h"

#include "UZorvKindRegistry.h"
#include "UZorvKindRead.h"
#include "UZorvKindSupport.h"

#include <components/UZorvKeptXml.h>
#include <controls/UAppRes.h>
#include <controls/UGraphicsUtils.h>
#include <document/UZorvComModels.h>
#include <foundation/ZvArgb.h>
#include <foundation/UColorUtils.h>
#include <foundation/UMessageTable.h>
#include <foundation/USysUtils.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/ZvValueForms.h>

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <optional>
#include <cmath>

namespace {

// Turns the full-width comma U+FF0C into an ASCII one, so that SplitText meets a single kind of
// separator.
QString WithAsciiCommas(QString AText)
{
    return AText.replace(QChar(0xFF0C), QLatin1Char(','));
}

// Takes its rectangle by value because RoundRectF changes its argument in place; the caller's own
// rectangle stays as it was.
QRectF Rounded(QRectF ARect)
{
    RoundRectF(ARect);
    return ARect;
}

// Colour of the axes and of the column borders. It is fixed: the component's BorderColor does not
// reach them.
constexpr quint32 kGrey = 0xFF666666;

/** A field as an invariant number, or none. */
std::optional<long double> NumberOf(QStringView AField)
{
    // A number is plain ASCII: a field is read from a small buffer, not a new string.
    const QStringView f = AField.trimmed();
    std::array<char, 64> buffer;
    // One place is kept for the closing zero, so 63 characters is the longest field that fits.
    // Longer ones go through a string instead of being cut.
    if (f.size() >= qsizetype(buffer.size()))
        return TryStrToFloatInv(f.toString());
    for (qsizetype i = 0; i < f.size(); ++i) {
        const char16_t c = f[i].unicode();
        // A zero character would end the C string early and let the digits before it pass as a
        // number, and a wider character would be cut down to some other byte by the cast below.
        // Both mean that the field is no number.
        if (c == 0 || c >= 0x80)
            return std::nullopt;
        buffer[size_t(i)] = char(c);
    }
    buffer[size_t(f.size())] = 0;
    return TryUtf8ToFloatInv(buffer.data());
}

} // namespace

// ---------------------------------------------------------------------------
// chart base

TZorvChartBase::TLineFields::TLineFields(QStringView ALine)
{
    // An empty line has no fields at all, whereas a line holding just a comma has two empty ones.
    if (ALine.isEmpty())
        return;
    // Quotes need the full splitter, which yields new strings. FQuoted keeps those strings alive,
    // because FFields holds only views into them; without quotes the views point into the caller's
    // line, which must then outlive this object.
    if (ALine.contains(u'"')) {
        QString line = ALine.toString();
        SplitText(FQuoted, 1, WithAsciiCommas(line));
        for (const QString &f : std::as_const(FQuoted))
            FFields.append(QStringView(f));
        return;
    }
    // Every comma, ASCII or full-width, ends a field; one at the end opens an empty one.
    qsizetype start = 0;
    // For example "10,red," gives "10", "red" and an empty third field.
    for (qsizetype i = 0; i < ALine.size(); ++i) {
        const char16_t c = ALine[i].unicode();
        if (c == u',' || c == 0xFF0C) {
            FFields.append(ALine.sliced(start, i - start));
            start = i + 1;
        }
    }
    FFields.append(ALine.sliced(start));
}

// FLines holds views into FText, the object's own copy, so the carriage returns have to be removed
// before the first view is taken.
TZorvChartBase::TDataLines::TDataLines(const QString &AText) : FText(AText)
{
    // The line splitter drops every carriage return and splits at line feeds only.
    if (FText.contains(u'\r'))
        FText.remove(u'\r');
    // Only truly empty lines are skipped here. A line of spaces is kept, and the kinds' BuildNodes
    // deal with it after trimming.
    for (QStringView line : QStringView(FText).tokenize(u'\n', Qt::SkipEmptyParts))
        FLines.append(line);
}

// Reads "value,colour" and ignores further fields. Without a colour the node keeps its initial
// one, and AssignMissingColors replaces that if it is 0.
TZorvChartBase::TNodeData TZorvChartBase::TNodeData::FromLine(QStringView ALine)
{
    TNodeData node;
    const TLineFields fields(ALine);
    if (fields.size() == 0)
        return node;
    node.NodeValue = ReadNumber(fields[0]);
    if (fields.size() > 1 && !fields[1].isEmpty())
        node.NodeColor = ColorFromText(fields[1].toString());
    return node;
}

TZorvChartBase::TZorvChartBase(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                               const QString &AComTypeID, TZorvComContext AContext)
    : TZorvTextKind(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    SetSize(QSizeF(190, 190));
}

// Text that is no number counts as 0 and raises no error. The column and pie charts then drop such
// a node, while the line chart draws it as a point at the bottom.
float TZorvChartBase::ReadNumber(QStringView AField)
{
    // A number no float holds reads as one that is no number.
    return AsFiniteSingle(NumberOf(AField)).value_or(0.f);
}

// A colour of 0 means that none was given. The nodes form a ring, so the first and the last count
// as neighbours, and both neighbours' colours are handed to the palette. Going from left to right,
// each node after the first finds its predecessor already coloured.
void TZorvChartBase::AssignMissingColors(std::vector<TNodeData> &ANodes)
{
    int index = 0;
    const int n = int(ANodes.size());
    for (int i = 0; i < n; ++i) {
        if (ANodes[i].NodeColor != 0)
            continue;
        // Adding n keeps the index from going negative: with three nodes, node 0 looks back at (0
        // + 3 - 1) % 3 = 2. A single node is its own neighbour on both sides.
        const quint32 before = ANodes[(i + n - 1) % n].NodeColor;
        const quint32 after = ANodes[(i + 1) % n].NodeColor;
        ANodes[i].NodeColor = GetNextPaletteColor(before, after, index);
    }
}

void TZorvChartBase::SetAxisVisible(bool AValue)
{
    FAxisVisible = AValue;
    Repaint();
}

// Assigns the text field directly instead of calling DoSetText, which itself falls back on this
// method when there is nothing to show.
void TZorvChartBase::ApplyDefaultText()
{
    const auto [wireframe, sketch] = DefaultTextMessages();
    AssignTextField(MessageTable[TZorvMessageID(IsSketchSkin() ? sketch : wireframe)]);
}

// Relies on DefaultTextMessages and BuildNodes of the concrete kind, so it cannot run from this
// base class's constructor, where those overrides are not yet in effect. For a chart about to be
// read, building the nodes now would be wasted if a text follows; the flag leaves it to
// XMLToProperty.
void TZorvChartBase::StartWithDefaultData()
{
    ApplyDefaultText();
    if (zvkinds::IsBuiltToBeRead(*this))
        FNodesPending = true;
    else
        DoSetText(Text());
}

void TZorvChartBase::DoSetText(const QString &AValue)
{
    TZorvTextKind::DoSetText(AValue);
    // Cleared before the nodes are built, so the guard in XMLToProperty does not build them a
    // second time.
    FNodesPending = false;
    FNodes.clear();
    if (IsBlankText(Text()))
        ApplyDefaultText();
    // The lines keep their own copy of the text. After a fallback to the default text they must be
    // made anew, which is why they sit in an optional that can be refilled.
    std::optional<TDataLines> lines(std::in_place, Text());
    if (lines->isEmpty()) {
        ApplyDefaultText();
        lines.emplace(Text());
    }
    if (!lines->isEmpty())
        BuildNodes(*lines);
    // Has to follow BuildNodes: the neighbours that matter are the nodes that were kept, not the
    // lines of the text.
    AssignMissingColors(FNodes);
    Repaint();
}

void TZorvChartBase::UpdateInspectorPropsEnabled()
{
    TZorvTextKind::UpdateInspectorPropsEnabled();
    // The charts paint shapes and axes but no text, so these settings would have no visible
    // effect.
    for (const char *name : {"TextFontFamily", "TextColor", "TextSize", "StylesEnum", "TextPadding", "FontWeightStyle"})
        SetPropEnableOnInspector(QString::fromLatin1(name), false);
}

void TZorvChartBase::InitInteractiveCmdsSupported()
{
    SupportCmd(TSupportedCmd::Visibility);
    SupportCmd(TSupportedCmd::Move);
    SupportCmd(TSupportedCmd::Scale);
    SupportCmd(TSupportedCmd::Resize);
    SupportCmd(TSupportedCmd::Rotate);
}

void TZorvChartBase::DrawAxes(QPainter &ACanvas, const QRectF &ARect) const
{
    if (!FAxisVisible)
        return;
    const double t = Thickness();
    // A pen paints half its width to either side of its path. Moving the path in by that half
    // keeps the stroke inside the rectangle: at thickness 2 the left axis runs along x = 1 and
    // covers 0 to 2.
    const QRectF r = ARect.adjusted(t / 2, t / 2, -t / 2, -t / 2);
    ACanvas.save();
    ACanvas.setBrush(Qt::NoBrush);
    ACanvas.setPen(QPen(Argb(kGrey), t, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    ACanvas.drawPolyline(QPolygonF({r.topLeft(), r.bottomLeft(), r.bottomRight()}));
    ACanvas.restore();
}

void TZorvChartBase::PropertyToXML(pugi::xml_node ANode)
{
    TZorvTextKind::PropertyToXML(ANode);
    pugi::xml_node props = PropsOf(ANode);
    XmlSetChildBool(props, "axisvisible", FAxisVisible);
    XmlSetChildBool(props, "borderStyle", IsAutoDrawlSkin());
}

void TZorvChartBase::XMLToProperty(pugi::xml_node ANode)
{
    // An element without a text (or a read cut short) leaves the chart with the default data's nodes.
    struct TPendingNodes
    {
        // The destructor runs on a normal return and also when the read throws, after the rest of
        // the method is done with. The flag is still set only if no DoSetText call came in
        // between, and Text() is then what the chart holds at that moment.
        TZorvChartBase &Chart;
        ~TPendingNodes()
        {
            if (!Chart.FNodesPending)
                return;
            // An exception leaving a destructor would end the program, so it has to stop here.
            try {
                Chart.DoSetText(Chart.Text());
            } catch (...) {
                // Leaving a failed read: its own error is the one reported.
            }
        }
    } pending{*this};
    TZorvTextKind::XMLToProperty(ANode);
    static const TXmlNameSet names{"axisvisible", "borderStyle"};
    // The slots follow the order of the names above: k[0] is "axisvisible" and k[1] is
    // "borderStyle". A further name needs a larger array as well.
    pugi::xml_node k[2];
    XmlCollectChildren(ANode.child("controlProperties"), names, k);
    FAxisVisible = zvkinds::ReadBool(k[0], true, "chart");
    SetIsAutoDrawlSkin(zvkinds::ReadBool(k[1], true, "chart"));
    Repaint();
}

const TZorvXmlReadNames *TZorvChartBase::XmlReadNames() const
{
    // Adds the chart's own names to those of the text kinds. Keep the list in step with the names
    // that XMLToProperty collects.
    static const TZorvXmlReadNames names(&TextXmlReadNames(), {.PropertiesChildren = {"axisvisible", "borderStyle"}});
    return &names;
}

// ---------------------------------------------------------------------------
// column and bar charts

void TZorvColumnChartEx::BuildNodes(const TDataLines &ALines)
{
    // Values are percentages of the plot height or width: "150" becomes 100, while "-5" becomes 0.
    // A node of 0 is left out altogether, so it takes up no slot and the remaining columns grow
    // wider.
    FNodes.reserve(size_t(ALines.size()));
    for (QStringView line : ALines) {
        TNodeData node = TNodeData::FromLine(line.trimmed());
        node.NodeValue = std::clamp(node.NodeValue, 0.f, 100.f);
        if (node.NodeValue != 0)
            FNodes.push_back(node);
    }
}

std::pair<int, int> TZorvColumnChartEx::DefaultTextMessages() const
{
    return {msgComDefaultTextVRect, msgComDefaultTextVRectIsSketch};
}

// Returns one rectangle per node, in node order, which DrawContent needs to pair shapes with
// colours. Four columns in 200 by 200 get a plot of 180, a slot s of 45, a gap g of 11 and a
// column width c of 34, so the first spans 11 to 45 and the second starts at 56. A value of 50 is
// 90 high and begins at y = 110.
QList<QRectF> TZorvColumnChartEx::Shapes(const std::vector<TNodeData> &ANodes, const QSizeF &ASize, bool ABars)
{
    QList<QRectF> shapes;
    const int n = int(ANodes.size());
    if (n == 0)
        return shapes;
    const double W = ASize.width(), H = ASize.height();
    const double cw = RoundHalfEven(W * 0.9), ch = RoundHalfEven(H * 0.9);
    // With very many nodes the slot can round to 0, as 171 / 400 does. The shapes then have no
    // thickness, and DrawContent passes over them.
    const double s = RoundHalfEven((ABars ? ch : cw) / n);
    const double g = RoundHalfEven(s * 0.25), c = RoundHalfEven(s * 0.75);
    if (!ABars) {
        double x = g;
        for (const TNodeData &node : ANodes) {
            const double h = node.NodeValue / 100 * ch;
            const QRectF r = Rounded(QRectF(x, H - h, c, h));
            // Continues from the rounded right edge, so the gaps stay equal and rounding errors do
            // not add up.
            x = r.right() + g;
            shapes << r;
        }
        return shapes;
    }
    // Here y is the distance from the bottom edge. Bars are stacked upwards starting with the last
    // node, which puts the first node's bar on top.
    double y = g;
    QList<QRectF> fromLast;
    for (int i = n - 1; i >= 0; --i) {
        const double w = ANodes[size_t(i)].NodeValue / 100 * cw;
        const QRectF r(0, H - y - c, w, c);
        y = H - r.top() + g;
        fromLast << Rounded(r);
    }
    // Turns the bottom-up list round again, so that index i belongs to node i.
    for (int i = int(fromLast.size()) - 1; i >= 0; --i)
        shapes << fromLast[i];
    return shapes;
}

void TZorvColumnChartEx::DrawContent(QPainter *APainter)
{
    if (!APainter)
        return;
    QPainter &c = *APainter;
    const double t = Thickness();
    const QList<QRectF> shapes = Shapes(FNodes, QSizeF(Width(), Height()), IsBars());
    c.save();
    for (int i = 0; i < shapes.size(); ++i) {
        const QRectF &r = shapes[i];
        if (r.width() <= 0 || r.height() <= 0)
            continue;
        c.fillRect(r, Argb(FNodes[size_t(i)].NodeColor));
        if (BorderVisible()) {
            c.setBrush(Qt::NoBrush);
            c.setPen(QPen(Argb(kGrey), t, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
            c.drawRect(r.adjusted(t / 2, t / 2, -t / 2, -t / 2));
        }
    }
    c.restore();
    // Drawn after the shapes, so the axes lie on top of columns that touch them.
    DrawAxes(c, LocalRect());
}

// ---------------------------------------------------------------------------
// pie chart

void TZorvPieChartEx::DoSetText(const QString &AValue)
{
    // The total first: a pie summing to nothing shows the default data.
    // Lines end at line feeds (carriage returns dropped); a value ends at the first comma.
    const auto firstField = [](QStringView ALine) {
        // Only the value counts towards the total: "30,red" gives "30", and a line without a comma
        // is taken whole.
        for (qsizetype i = 0; i < ALine.size(); ++i)
            if (ALine[i] == u',' || ALine[i].unicode() == 0xFF0C)
                return ALine.first(i);
        return ALine;
    };
    const auto gross = [&firstField](const QString &AText, bool AToFirstEmptyLine) {
        QString text = AText;
        if (text.contains(u'\r'))
            text.remove(u'\r');
        float sum = 0;
        for (QStringView line : QStringView(text).tokenize(u'\n')) {
            if (line.isEmpty() && AToFirstEmptyLine)
                break;
            // The same range as in BuildNodes, so a value weighs as much in the total as in its
            // slice. A negative value adds nothing.
            sum += std::clamp(ReadNumber(firstField(line)), 0.f, 10000.f);
        }
        return sum;
    };
    FGross = IsBlankText(Text()) ? 0 : gross(Text(), true);
    if (FGross == 0) {
        ApplyDefaultText();
        FGross = gross(Text(), false);
    }
    TZorvChartBase::DoSetText(AValue);
}

void TZorvPieChartEx::BuildNodes(const TDataLines &ALines)
{
    // Pie values are amounts, not percentages, so they may go up to 10000; DrawContent turns them
    // into shares of FGross. Nodes of 0 would have no slice and are left out.
    FNodes.reserve(size_t(ALines.size()));
    for (QStringView line : ALines) {
        TNodeData node = TNodeData::FromLine(line.trimmed());
        node.NodeValue = std::clamp(node.NodeValue, 0.f, 10000.f);
        if (node.NodeValue != 0)
            FNodes.push_back(node);
    }
}

std::pair<int, int> TZorvPieChartEx::DefaultTextMessages() const
{
    return {msgComDefaultTextPie, msgComDefaultTextPieIsSketch};
}

// Angles are in degrees, clockwise from three o'clock. The path starts at the centre, so arcTo
// first adds the straight edge out to the arc, and closing the path adds the edge back.
QPainterPath TZorvPieChartEx::Slice(const QRectF &ARect, double AStart, double ASweep)
{
    // Qt's arcs run counter-clockwise: a clockwise angle is its negative.
    QPainterPath path(ARect.center());
    path.arcTo(ARect, -AStart, -ASweep);
    path.closeSubpath();
    return path;
}

void TZorvPieChartEx::DrawContent(QPainter *APainter)
{
    if (!APainter)
        return;
    QPainter &c = *APainter;
    c.save();
    c.setRenderHint(QPainter::Antialiasing, true);
    c.setPen(Qt::NoPen);
    // Starts at twelve o'clock.
    double a = -90;
    for (const TNodeData &node : FNodes) {
        // Without a positive total there are no shares, and the division below would be by zero.
        if (FGross <= 0)
            break;
        // With values 30 and 90 and a total of 120, the sweeps are 90 and 270 degrees.
        const double sweep = node.NodeValue / FGross * 360;
        c.setBrush(Argb(node.NodeColor));
        c.drawPath(Slice(LocalRect(), a, sweep));
        a += sweep;
    }
    if (BorderVisible()) {
        const double t = Thickness();
        c.setBrush(Qt::NoBrush);
        c.setPen(QPen(Argb(BorderColor()), t));
        c.drawEllipse(LocalRect().adjusted(t / 2, t / 2, -t / 2, -t / 2));
    }
    c.restore();
}

// ---------------------------------------------------------------------------
// line chart

void TZorvLineChartEx::BuildNodes(const TDataLines &ALines)
{
    FMaxLineLength = 0;
    const auto point = [](QStringView AField) {
        const QStringView f = AField.trimmed();
        // A lone "-" marks a gap in the line, not a zero: the point keeps its place on the x axis
        // but has no height. Other text that is no number becomes 0.
        return f == u"-" ? MissingPoint : std::clamp(ReadNumber(f), 0.f, 100.f);
    };
    FNodes.reserve(size_t(ALines.size()));
    for (QStringView raw : ALines) {
        const QStringView line = raw.trimmed();
        if (line.isEmpty())
            continue;
        const TLineFields fields(line);
        TNodeData node;
        // A single field is taken as a point even if it names a colour, so "red" alone is a line
        // with one point of 0.
        if (fields.size() < 2) {
            node.NodePoints << point(fields.value(0));
        } else {
            qsizetype count = fields.size();
            // The last field may be a colour instead of a point. "10,40,-,80,red" gives four
            // points, one of them a gap, and the colour red; in "10,20,abc" the last field is no
            // colour and stays a point of 0.
            const QStringView lastView = fields[count - 1].trimmed();
            // Most last fields are points, and no colour is named by a number or "-".
            if (!lastView.isEmpty() && lastView != u"-" && !NumberOf(lastView)) {
                const QString last = lastView.toString();
                if (FindNamedColor(last) != 0 || IsHexColorText(last)) {
                    node.NodeColor = ColorFromText(last);
                    --count;
                }
            }
            node.NodePoints.reserve(count);
            for (qsizetype i = 0; i < count; ++i)
                node.NodePoints << point(fields[i]);
        }
        // The longest line sets the spacing for all lines, so points with the same index share the
        // same x.
        FMaxLineLength = std::max(FMaxLineLength, int(node.NodePoints.size()));
        FNodes.push_back(std::move(node));
    }
}

std::pair<int, int> TZorvLineChartEx::DefaultTextMessages() const
{
    return {msgComDefaultTextLine, msgComDefaultTextLineIsSketch};
}

void TZorvLineChartEx::DrawContent(QPainter *APainter)
{
    if (!APainter)
        return;
    QPainter &c = *APainter;
    const double t = Thickness();
    const QRectF r = LocalRect().adjusted(t / 2, t / 2, -t / 2, -t / 2);
    const double ph = RoundHalfEven(r.height() * 0.9);
    c.save();
    c.setRenderHint(QPainter::Antialiasing, true);
    c.setBrush(Qt::NoBrush);
    // A line needs two points, and with a longest line of 1 the spacing below would divide by
    // zero.
    if (FMaxLineLength >= 2) {
        const double dx = RoundHalfEven(r.width() * 0.9 / (FMaxLineLength - 1));
        for (const TNodeData &node : FNodes) {
            if (node.NodePoints.size() < 2)
                continue;
            QPainterPath path;
            double x = r.left();
            int i = 0;
            // Gaps at the start move x on without drawing, so the path begins at the first real
            // point in its proper place.
            while (i < node.NodePoints.size() && node.NodePoints[i] == MissingPoint) {
                x += dx;
                ++i;
            }
            if (i >= node.NodePoints.size())
                continue;
            path.moveTo(x, r.bottom() - node.NodePoints[i] / 100 * ph);
            x += dx;
            // A gap inside the line is bridged by a straight segment between its neighbours. The
            // check against the right edge is needed because dx is rounded: 110 points in a width
            // of 198 give 1.63, rounded to 2, and the last ones would fall outside.
            for (++i; i < node.NodePoints.size(); ++i, x += dx)
                if (node.NodePoints[i] != MissingPoint && x < r.right())
                    path.lineTo(x, r.bottom() - node.NodePoints[i] / 100 * ph);
            c.setPen(QPen(Argb(node.NodeColor), t, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            c.drawPath(path);
        }
    }
    c.restore();
    DrawAxes(c, LocalRect());
}

// ---------------------------------------------------------------------------
// form

TZorvFormComponent::TZorvFormComponent(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                                       const QString &AComTypeID, TZorvComContext AContext)
    : TZorvTextKind(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    ApplyDefaultText();
    FRowHeight = IsMobilePlatform() ? 36 : 24;
    SetWidth(400);
    // Only the width is the user's to change; the height follows from the rows.
    SetSizeModes({SmHori});
    // The rows are parsed during measuring, so FRows stays empty until that has happened.
    SetIsNeedMeasureSize(true);
}

void TZorvFormComponent::ApplyDefaultText()
{
    AssignTextField(MessageTable[msgComDefaultTextForm]);
}

void TZorvFormComponent::SetGap(TRange *ARange)
{
    FGap.CopyFrom(ARange);
    UpdateHeight();
    Repaint();
}

void TZorvFormComponent::SetBorderColor(quint32 AValue)
{
    // The frame is stored already recoloured in the border colour. Dropping it makes PrepareDraw
    // build it again with the new one.
    FFrame = QImage();
    FSeparator = QImage();
    SetIsNeedMeasureSize(true);
    TZorvTextKind::SetBorderColor(AValue);
}

void TZorvFormComponent::DoSetText(const QString &AValue)
{
    TZorvTextKind::DoSetText(AValue);
    // The rows are the text's non-empty lines, split at every CR and LF, joined by CR LF.
    const QStringView all = Text();
    QString joined;
    joined.reserve(all.size());
    qsizetype start = 0;
    // Runs one step past the end, so the end of the text closes the last line just as a line break
    // would. "a", two line breaks and "b" become two rows, with no empty one between them.
    for (qsizetype i = 0; i <= all.size(); ++i) {
        if (i < all.size() && all[i] != u'\r' && all[i] != u'\n')
            continue;
        if (i > start) {
            if (!joined.isEmpty())
                joined += u"\r\n";
            joined += all.sliced(start, i - start);
        }
        start = i + 1;
    }
    const QString text = joined.trimmed();
    if (IsBlankText(text))
        ApplyDefaultText();
    else
        AssignTextField(text);
}

// Reads "label,value" or "label,value,markup", where the value may itself hold commas.
// "Name,John,50" is an input labelled Name, holding John, at 50 percent width; "Size,S,M,()" is a
// row of radio buttons with the options S and M.
TZorvFormComponent::TRow TZorvFormComponent::ParseLine(const QString &ALine, int AMinWidth)
{
    TRow row;
    // Read in place: only the label, the value and the short markup become strings.
    const QStringView line = QStringView(ALine).trimmed();
    if (line.isEmpty())
        return row;
    // A percentage of the space to the right of the label column, not pixels.
    row.Width = 100;
    row.Type = FmInput;
    const qsizetype f = line.indexOf(u',');
    const qsizetype l = line.lastIndexOf(u',');
    row.Label = (f < 0 ? line : line.left(f)).toString();
    const qsizetype commas = line.count(u',');
    const auto hasDigit = [](QStringView AText) {
        return std::any_of(AText.begin(), AText.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    };
    if (commas >= 2) {
        const QString markup = line.mid(l + 1).toString().toLower().trimmed();
        const QStringView between = line.mid(f + 1, l - f - 1);
        struct TMark
        {
            const char *Text;
            TFormType Type;
        };
        bool marked = false;
        for (const TMark &m : {TMark{"()", FmRadio}, TMark{"(o)", FmRadioSelect}, TMark{"[]", FmCheck},
                               TMark{"[x]", FmCheckSelect}})
            if (markup == QLatin1String(m.Text)) {
                row.Type = m.Type;
                row.Value = between.toString();
                marked = true;
            }
        if (!marked) {
            // A view into markup without its leading type sign, so "v50" leaves "50" for the
            // width.
            QStringView rest = markup;
            if (markup.startsWith(QLatin1Char('v'))) {
                row.Type = FmCombo;
                rest = rest.mid(1);
                row.Value = between.toString();
            } else if (markup.startsWith(QLatin1Char('='))) {
                row.Type = FmArea;
                rest = rest.mid(1);
                row.Value = between.toString();
            } else if (hasDigit(markup)) {
                row.Value = between.toString();
            } else {
                // A last field that is no markup belongs to the value: "City,Rome,Italy" has the
                // value "Rome,Italy".
                row.Value = line.mid(f + 1).toString();
            }
            if (row.Value == between && hasDigit(rest)) {
                bool ok = false;
                // Digits mixed with other characters, as in "v5x", do not convert and count as 5.
                // The limits below then apply as they do to a plain number.
                int w = rest.trimmed().toInt(&ok);
                if (!ok)
                    w = 5;
                row.Width = std::max(std::min(w, 100), AMinWidth);
            }
        }
        return row;
    }
    if (f >= 0)
        row.Value = line.mid(f + 1).toString();
    // A final "=" (not after a backslash) makes a text area.
    if (line.size() > 1 && line.endsWith(QLatin1Char('=')) && line.at(line.size() - 2) != QLatin1Char('\\')) {
        row.Type = FmArea;
        if (f < 0)
            row.Label.chop(1);
        else
            row.Value.chop(1);
    }
    return row;
}

// A text area counts as three rows, and the gap between rows is at least 2. With a row height of
// 24 and a gap of 0, an input, an area and another input need 24 + 72 + 24 + 2 * 2 = 124.
int TZorvFormComponent::RowsHeight(const QList<TRow> &ARows, int ARowHeight, float AGap)
{
    int h = 0;
    for (const TRow &row : ARows)
        h += row.Type == FmArea ? 3 * ARowHeight : ARowHeight;
    if (!ARows.isEmpty())
        h += int(ARows.size() - 1) * std::max(int(AGap), 2);
    return h;
}

void TZorvFormComponent::UpdateHeight()
{
    if (!FRows.isEmpty())
        TZorvTextKind::SetHeight(float(RowsHeight(FRows, FRowHeight, FGap.Value())));
}

// Once there are rows, the given height is ignored and the one they need is set instead. Before
// the first measuring there are none, and the value is taken as it is.
void TZorvFormComponent::SetHeight(float AValue)
{
    TZorvTextKind::SetHeight(FRows.isEmpty() ? AValue : float(RowsHeight(FRows, FRowHeight, FGap.Value())));
}

void TZorvFormComponent::DoMeasureSize(QPainter &ACanvas)
{
    QStringList lines;
    SplitText(lines, 0, Text());
    UpdateTextItems(0, true);
    // Starts from 0 so that the label column can also shrink when a long label goes away. It ends
    // as the widest label, which gives the fields a common left edge.
    FLabelWidth = 0;
    FRows.clear();
    const int minWidth = int(std::ceil(zvkinds::TextWidth(ACanvas, QStringLiteral("AAA"))));
    for (const QString &line : lines) {
        TRow row = ParseLine(line, minWidth);
        if (row.Type != FmNone)
            FLabelWidth = std::max(FLabelWidth, int(std::ceil(zvkinds::TextWidth(ACanvas, row.Label))));
        FRows << row;
    }
    FRowHeight = IsMobilePlatform() ? 36 : 24;
    // The order matters: the height needs the new rows, and the link areas are cut off at that
    // height.
    UpdateHeight();
    UpdateDefaultLinkArea();
    Repaint();
}

QList<QRectF> TZorvFormComponent::RowRects() const
{
    QList<QRectF> rects;
    // The width as a read gives it back (a width given at a page scale is stored in its units).
    const double W = zvkinds::StoredSize(*this).width(), H = std::trunc(Height()), rh = FRowHeight;
    double y = 0;
    for (const TRow &row : FRows) {
        // Rows are cut off at the bottom edge, and one that would start below it ends the list, so
        // there may be fewer rectangles than rows. With a row height of 24 and no gap, rows start
        // at 0, 26 and 52.
        double b = std::min(y + rh, H);
        if (b < y)
            break;
        if (row.Type == FmArea)
            b = std::min(b + 2 * rh, H);
        rects << QRectF(QPointF(0, y), QPointF(W, b));
        y = b + std::max(std::trunc(double(FGap.Value())), 2.0);
    }
    return rects;
}

void TZorvFormComponent::UpdateDefaultLinkArea()
{
    if (FRows.isEmpty()) {
        TZorvComponent::UpdateDefaultLinkArea();
        return;
    }
    const QList<QRectF> rects = RowRects();
    // Link i belongs to row i. Links beyond the last visible row keep the area they had.
    for (int i = 0; i < rects.size() && i < Links().Count(); ++i) {
        Links().Items(i)->Area().Coords = rects[i];
        SyncEntryAreaWithLink(i);
    }
}

void TZorvFormComponent::PrepareDraw(QPainter &ACanvas)
{
    TZorvTextKind::PrepareDraw(ACanvas);
    // The pictures are fetched once and kept. The catalogue positions are fixed: check, checked,
    // radio, selected radio, triangle and frame are 0 to 5.
    if (FCheck.isNull())
        FCheck = zvkinds::CataloguePicture(Model(), 0);
    if (FCheckSelect.isNull())
        FCheckSelect = zvkinds::CataloguePicture(Model(), 1);
    if (FRadio.isNull())
        FRadio = zvkinds::CataloguePicture(Model(), 2);
    if (FRadioSelect.isNull())
        FRadioSelect = zvkinds::CataloguePicture(Model(), 3);
    if (FTriangle.isNull())
        FTriangle = zvkinds::CataloguePicture(Model(), 4);
    if (FFrame.isNull())
        FFrame = CreateRecoloredBitmap(zvkinds::CataloguePicture(Model(), 5), BorderColor());
}

void TZorvFormComponent::DrawOptions(QPainter &ACanvas, const QString &AValue, const QImage &APicture, double ATop,
                                     double ABottom, double ALeft)
{
    const double W = Width();
    if (W < ALeft || APicture.isNull())
        return;
    const double rh = FRowHeight, v = std::trunc(rh * 0.1);
    const double pw = APicture.width(), ph = APicture.height();
    double x = ALeft;
    for (const QString &option : AValue.split(QLatin1Char(','))) {
        // Centres the picture in the row: one 14 high in a row of 24 leaves 5 above and below. At
        // the right edge the rectangle is cut to the component, which squeezes the picture into
        // the space left.
        const QRectF pic(QPointF(x, RoundHalfEven((rh - ph) / 2 + ATop)),
                         QPointF(std::min(x + pw, W), RoundHalfEven(ABottom - (rh - ph) / 2)));
        // No room is left for this option, and those after it would lie even further right.
        if (pic.width() <= 0)
            return;
        ACanvas.drawImage(pic, APicture);
        const double tw = std::ceil(zvkinds::TextWidth(ACanvas, option));
        const double left = x + pw + 6;
        const QRectF caption(QPointF(left, ATop + v), QPointF(std::min(left + tw, W), ABottom - v));
        if (caption.width() <= 0)
            return;
        zvkinds::DrawKindText(ACanvas, caption, option, HaLeft, VaMiddle, false);
        x = left + tw + 6;
    }
}

void TZorvFormComponent::DrawContent(QPainter *APainter)
{
    if (!APainter)
        return;
    QPainter &c = *APainter;
    c.save();
    ApplyCanvasFont(&c);
    // Kept because the pen may be changed while fields are drawn; it is set again ahead of the
    // texts.
    const QPen textPen = c.pen();
    const double W = Width(), H = std::trunc(Height());
    const double rh = FRowHeight, v = std::trunc(rh * 0.1);
    const QRectF slices = Model() && Model()->ImageAssetData().size() > 5 && Model()->ImageAssetData()[5]
                              ? Model()->ImageAssetData()[5]->Scale9
                              : QRectF();
    double y = 0;
    for (int i = 0; i < FRows.size(); ++i) {
        const TRow &row = FRows[i];
        const double labelRight = std::min(std::trunc(W), double(FLabelWidth));
        double b = std::min(y + rh, H);
        if (b < y)
            break;
        c.setPen(textPen);
        zvkinds::DrawKindText(c, QRectF(QPointF(0, y + v), QPointF(labelRight, b - v)), row.Label, TextHAlign(),
                              VaMiddle, false);
        double x = FLabelWidth + 6;
        if (row.Type == FmInput || row.Type == FmArea || row.Type == FmCombo) {
            // With a width of 400 and labels 94 wide, x is 100, and a field of 50 percent ends at
            // 300 * 50 / 100 + 100 = 250.
            double fr = std::trunc((W - x) * row.Width / 100 + x);
            if (row.Type == FmArea)
                b = std::min(b + 2 * rh, H);
            const QRectF field(QPointF(x, y), QPointF(std::min(fr, std::trunc(W)), b));
            if (field.width() > 0) {
                x += 6;
                // White goes underneath first, so a translucent colour does not let the background
                // through. In a combo box the right 20 pixels stay white for the arrow.
                c.fillRect(field, Qt::white);
                if (row.Type == FmCombo) {
                    if (field.width() - 20 > 0)
                        c.fillRect(field.adjusted(0, 0, -20, 0), Argb(GetColor()));
                } else {
                    c.fillRect(field, Argb(GetColor()));
                }
                if (!FFrame.isNull())
                    DrawNinePatchBitmap(c, FFrame, slices, 1, field);
                if (row.Type == FmCombo) {
                    if (field.width() > field.height())
                        DrawPixelLine(c, BorderColor(), false, field.right() - 20, field.top(), field.right() - 20,
                                      field.bottom(), 1, false);
                    // The triangle is 10 by 10 and sits in the middle of the 20 pixel arrow area,
                    // 5 away from either side.
                    if (field.width() >= 20 && !FTriangle.isNull())
                        c.drawImage(QRectF(field.right() - 15, field.center().y() - 5, 10, 10), FTriangle);
                    // Ends the text before the arrow area.
                    fr -= 20;
                }
                c.setPen(textPen);
                const QRectF value(QPointF(x, y + v), QPointF(fr - 6, b - v));
                if (row.Type == FmArea)
                    zvkinds::DrawKindText(c, value, row.Value, HaLeft, VaTop, true);
                else
                    zvkinds::DrawKindText(c, value, row.Value, HaLeft, VaMiddle, false);
            }
        } else {
            const QImage &pic = row.Type == FmCheck         ? FCheck
                                : row.Type == FmCheckSelect ? FCheckSelect
                                : row.Type == FmRadio       ? FRadio
                                                            : FRadioSelect;
            c.setPen(textPen);
            DrawOptions(c, row.Value, pic, y, b, x);
        }
        if (i < Links().Count()) {
            Links().Items(i)->Area().Coords = QRectF(QPointF(0, y), QPointF(W, b));
            SyncEntryAreaWithLink(i);
        }
        // The same step, with the same minimum of 2, as in RowRects and RowsHeight. If they
        // differed, the links or the height would no longer match the painted rows.
        y = b + std::max(std::trunc(double(FGap.Value())), 2.0);
    }
    c.restore();
}

void TZorvFormComponent::PropertyToXML(pugi::xml_node ANode)
{
    // The rows' areas follow the size, which may have changed since the last paint.
    UpdateDefaultLinkArea();
    TZorvTextKind::PropertyToXML(ANode);
    XmlSetChildInt(PropsOf(ANode), "gap", int(FGap.Value()));
}

void TZorvFormComponent::XMLToProperty(pugi::xml_node ANode)
{
    TZorvTextKind::XMLToProperty(ANode);
    pugi::xml_node props = ANode.child("controlProperties");
    if (!props)
        return;
    // The rows are no items to select: the stored selection is carried along.
    AssignSelectedIndexField(XmlTextInt(XmlFindChild(props, "selectedIndex"), 0));
    // A missing "gap" reads as 0, which still leaves the minimum distance of 2 between rows.
    FGap.SetValue(float(XmlTextInt(XmlFindChild(props, "gap"), 0)));
    // The gap is part of the height, so the height has to be worked out again after it.
    UpdateHeight();
    Repaint();
}

const TZorvXmlReadNames *TZorvFormComponent::XmlReadNames() const
{
    static const TZorvXmlReadNames names(&TextXmlReadNames(), {.PropertiesChildren = {"gap"}});
    return &names;
}

void ZvRegisterChartKinds()
{
    // Each string is the name its class is registered under, so it has to stay as it is even if
    // the class is renamed.
    RegisterKindClass<TZorvColumnChartEx>("ColumnChartEx");
    RegisterKindClass<TZorvBarChartEx>("BarChartEx");
    RegisterKindClass<TZorvPieChartEx>("PieChartEx");
    RegisterKindClass<TZorvLineChartEx>("LineChartEx");
    RegisterKindClass<TZorvFormComponent>("Form");
}
