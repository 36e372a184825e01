/*
 * Draws, loads and saves a progress ring, sample charts, two page controls with dots, and sliders.
 * Each class computes its geometry in small helpers that its painting shares with the links, the
 * dragging or a caller. The extended page control carries the most state: dot count, size and gap
 * decide its width and left margin, and one link and one interactive entry per dot must follow
 * every change of them. A slider turns mouse points into progress, but only in preview. Reading
 * fills the fields after the base's part, with defaults that can differ from those of a newly
 * placed component.
 */
#include "UZorvComWidgetKinds.h"

#include "UZorvKindRead.h"
#include "UZorvKindRegistry.h"
#include "UZorvKindSupport.h"

#include <components/UWorkerInterface.h>
#include <components/UZorvKeptXml.h>
#include <controls/UGraphicsUtils.h>
#include <document/UZorvInteractiveData.h>
#include <foundation/ZvArgb.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/ZvValueForms.h>

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

/** A number element: the default for a missing, empty or unreadable one. */
float ReadFloatOr(pugi::xml_node AChild, float ADefault)
{
    // pugi returns an empty string, not null, for an element without text, so looking at the first
    // character is valid.
    if (!AChild || !*AChild.text().get())
        return ADefault;
    // A number no float holds reads as one that is no number.
    return AsFiniteSingle(TryUtf8ToFloatInv(AChild.text().get())).value_or(ADefault);
}

/** A whole-number element: the default for a missing one or one that is not a whole number. */
int ReadIntOr(pugi::xml_node AChild, int ADefault)
{
    return AChild ? Utf8ToIntDef(AChild.text().get(), ADefault) : ADefault;
}

// The default stands in both for a missing element and for a text that is no colour.
quint32 ReadColorOr(pugi::xml_node AChild, quint32 ADefault)
{
    return AChild ? XmlUtf8ToColorDef(AChild.text().get(), ADefault) : ADefault;
}

constexpr quint32 kGrey = 0xFF666666;
// Used for a disabled slider's track and thumb alike, in place of its own colours.
constexpr quint32 kDisabled = 0xFFCCCCCC;

} // namespace

// ---------------------------------------------------------------------------
// circle progress bar

TZorvCircleProgresser::TZorvCircleProgresser(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                                             const QString &AComTypeID, TZorvComContext AContext)
    : TZorvTextKind(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    // The ring is computed from the width alone, so the height has to stay equal to it.
    SetIsProportionAlways(true);
    // The skin is asked once, at construction. From then on the colour is an ordinary stored
    // property, and reading a page replaces it.
    FIndicatorColor = IsSketchSkin() ? 0xFF999999 : 0xFF41C7DB;
    SetSize(QSizeF(60, 60));
}

void TZorvCircleProgresser::SetProgress(TRange *ARange)
{
    FProgress.CopyFrom(ARange);
    Repaint();
}

void TZorvCircleProgresser::SetThickness(TRange *ARange)
{
    FThickness.CopyFrom(ARange);
    Repaint();
}

void TZorvCircleProgresser::SetIndicatorColor(quint32 AValue)
{
    FIndicatorColor = AValue;
    Repaint();
}

void TZorvCircleProgresser::SetTrackColor(quint32 AValue)
{
    FTrackColor = AValue;
    Repaint();
}

double TZorvCircleProgresser::RingRadius(double AWidth, double AThickness)
{
    // The pen is centred on this radius, so half the thickness is taken off to keep the outer edge
    // inside. A width of 60 with a thickness of 5 gives 30 - 2.5 = 27.5, and the stroke reaches
    // out to exactly 30.
    return RoundHalfEven(AWidth / 2) - AThickness / 2;
}

QString TZorvCircleProgresser::PercentText(double AValue)
{
    // Halves go to the even neighbour: 62.5 shows as 62% and 63.5 as 64%.
    return QString::number(RoundHalfEvenToInt(AValue)) + QLatin1Char('%');
}

void TZorvCircleProgresser::UpdateInspectorPropsEnabled()
{
    TZorvTextKind::UpdateInspectorPropsEnabled();
    // The ring draws its percentage in place of Text, so editing Text would show nothing.
    SetPropVisibleOnInspector(QStringLiteral("Text"), false, true);
}

void TZorvCircleProgresser::DrawContent(QPainter *APainter)
{
    if (!APainter)
        return;
    QPainter &c = *APainter;
    const double W = Width();
    // The rounded half width serves as the centre in both directions, as RingRadius uses it, so
    // ring and edge stay aligned at odd widths too.
    const double R = RoundHalfEven(W / 2);
    const double t = FThickness.Value();
    const double r = RingRadius(W, t);
    const QRectF ring(R - r, R - r, 2 * r, 2 * r);
    c.save();
    c.setRenderHint(QPainter::Antialiasing, true);
    c.setBrush(Qt::NoBrush);
    // The track is a full circle drawn first; the indicator covers part of it, and at progress 0
    // the track stands alone.
    c.setPen(QPen(Argb(FTrackColor), t, Qt::SolidLine, Qt::RoundCap));
    c.drawEllipse(ring);
    // Qt's angles run counter-clockwise from three o'clock: twelve o'clock is 90, clockwise sweeps negative.
    if (FProgress.Value() != 0) {
        c.setPen(QPen(Argb(FIndicatorColor), t, Qt::SolidLine, Qt::RoundCap));
        // Qt counts angles in sixteenths of a degree, and one percent is 3.6 degrees. A progress
        // of 25 gives -1440, a quarter turn from the top to three o'clock.
        c.drawArc(ring, 90 * 16, -int(std::lround(FProgress.Value() * 3.6 * 16)));
    }
    ApplyCanvasFont(&c);
    c.setPen(Argb(TextColor()));
    // The text gets the middle three quarters of the square: with a width of 60 it starts at 7.5
    // and is 45 wide.
    zvkinds::DrawKindText(c, QRectF(W / 8, W / 8, 0.75 * W, 0.75 * W), PercentText(FProgress.Value()), HaCenter,
                          VaMiddle, false);
    c.restore();
}

void TZorvCircleProgresser::PropertyToXML(pugi::xml_node ANode)
{
    TZorvTextKind::PropertyToXML(ANode);
    pugi::xml_node props = zvkinds::PropertiesOf(ANode);
    XmlSetChildStr(props, "value", FloatToStrInv(FProgress.Value()));
    XmlSetChildStr(props, "thickness", FloatToStrInv(FThickness.Value()));
    XmlSetChildStr(props, "indicatorColor", ColorToXmlStr(FIndicatorColor));
    XmlSetChildStr(props, "trackColor", ColorToXmlStr(FTrackColor));
    // This replaces whatever text the base wrote: the percentage follows from "value", so no text
    // of its own is stored.
    XmlSetChildStr(props, "text", QString());
}

void TZorvCircleProgresser::XMLToProperty(pugi::xml_node ANode)
{
    TZorvTextKind::XMLToProperty(ANode);
    pugi::xml_node props = ANode.child("controlProperties");
    // An element without properties leaves the ring as constructed; the defaults below apply only
    // to single children missing from an existing list.
    if (!props)
        return;
    static const TXmlNameSet names{"value", "thickness", "indicatorColor", "trackColor"};
    pugi::xml_node k[4];
    XmlCollectChildren(props, names, k);
    FProgress.SetValue(ReadFloatOr(k[0], 70));
    FThickness.SetValue(float(ReadIntOr(k[1], 5)));
    // A ring stored without its colours draws them transparent.
    FIndicatorColor = ReadColorOr(k[2], 0);
    FTrackColor = ReadColorOr(k[3], 0);
    Repaint();
}

const TZorvXmlReadNames *TZorvCircleProgresser::XmlReadNames() const
{
    // "text" belongs in the list because PropertyToXML writes that child itself.
    static const TZorvXmlReadNames names(
        &TextXmlReadNames(), {.PropertiesChildren = {"value", "thickness", "indicatorColor", "trackColor", "text"}});
    return &names;
}

// ---------------------------------------------------------------------------
// sample charts

TZorvSampleChart::TZorvSampleChart(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                                   const QString &AComTypeID, TZorvComContext AContext)
    : TZorvComponent(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    SetSize(QSizeF(190, 176));
}

// Gives four shapes in two pairs, as horizontal bars or as upright columns. AQ-like offsets aside,
// q shifts them by a fraction of a pixel so that thin outlines come out sharp.
QList<QRectF> TZorvSampleChart::Shapes(const QSizeF &ASize, bool ABars, double q)
{
    const double W = ASize.width(), H = ASize.height();
    if (ABars) {
        // One unit is both the bar height and the grid step, with 6 between the bars of a pair. A
        // height of 176 gives 174 / 7, rounded to 25, so with q at 0 the bars start at 25, 56, 100
        // and 131.
        const double u = RoundHalfEven((H - 2) / 7);
        return {QRectF(1, u + q, W / 2 + q, u), QRectF(1, 2 * u + 6 + q, 0.625 * W + q, u),
                QRectF(1, 4 * u + q, 0.875 * W + q, u), QRectF(1, 5 * u + 6 + q, 0.75 * W + q, u)};
    }
    // The same grid runs across the width here: 190 gives a unit of 27 and columns at 27, 60, 108
    // and 141. Each top and height add up to H - 1 before q, so the columns share one base line;
    // at a height of 176 the first goes from 88 to 175.
    const double u = RoundHalfEven((W - 2) / 7);
    return {QRectF(u + q, H / 2 + q, u, H / 2 - 1), QRectF(2 * u + 6 + q, 0.375 * H + q, u, 0.625 * H - 1),
            QRectF(4 * u + q, 0.125 * H + q, u, 0.875 * H - 1), QRectF(5 * u + 6 + q, 0.25 * H + q, u, 0.75 * H - 1)};
}

void TZorvSampleChart::DrawContent(QPainter *APainter)
{
    if (!APainter)
        return;
    QPainter &c = *APainter;
    // The sketch skin outlines with a pen of 2 and needs no shift; the pen of 1 is moved by half a
    // pixel onto pixel centres. Any type id other than "BarChart" gets columns.
    const bool sketch = IsSketchSkin();
    const QList<QRectF> shapes =
        Shapes(QSizeF(Width(), Height()), TypeID() == QLatin1String("BarChart"), sketch ? 0 : 0.5);
    c.save();
    c.setRenderHint(QPainter::Antialiasing, true);
    for (int i = 0; i < shapes.size(); ++i) {
        c.setBrush(Argb(i % 2 ? 0xFF999999 : 0xFFDDDDDD));
        c.setPen(QPen(Argb(kGrey), sketch ? 2 : 1));
        c.drawRect(shapes[i]);
    }
    // The axes come last, so they lie over the shapes' edges. Their pen of 2 centred on 1 covers 0
    // to 2 and is not cut at the border.
    c.setPen(QPen(Argb(kGrey), 2));
    c.drawLine(QPointF(1, 1), QPointF(1, Height() - 1));
    c.drawLine(QPointF(1, Height() - 1), QPointF(Width() - 1, Height() - 1));
    c.restore();
}

// ---------------------------------------------------------------------------
// fixed page control

TZorvPageControl::TZorvPageControl(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                                   const QString &AComTypeID, TZorvComContext AContext)
    : TZorvComponent(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    // The size is fixed because the dots are: five of 12 at steps of 17 end at 4 * 17 + 12 = 80.
    SetSizeModes({});
    SetSize(QSizeF(80, 12));
}

void TZorvPageControl::DrawContent(QPainter *APainter)
{
    if (!APainter)
        return;
    QPainter &c = *APainter;
    c.save();
    c.setRenderHint(QPainter::Antialiasing, true);
    c.setPen(Qt::NoPen);
    for (int i = 0; i < 5; ++i) {
        // The fourth dot has the selected look; this control has no index to change that.
        c.setBrush(Argb(i == 3 ? (IsSketchSkin() ? 0xFF999999 : 0xFF41C7D6) : 0xFFDDDDDD));
        c.drawEllipse(QRectF(i * 17, 0, 12, 12));
    }
    c.restore();
}

// ---------------------------------------------------------------------------
// page control

TZorvPageControl2::TZorvPageControl2(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                                     const QString &AComTypeID, TZorvComContext AContext)
    : TZorvComponent(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    // Only the height may be dragged, since the width follows from the dots.
    SetSizeModes({SmVert});
    SetBorderVisible(false);
    SetColor(0xFF999999);
    // The height has to be there before UpdateSize, which takes the larger of it and the dot size.
    SetHeight(40);
    UpdateSize();
    // A control built to be read makes its dots' links once, for the count it reads.
    if (!zvkinds::IsBuiltToBeRead(*this))
        UpdateLinks();
}

// Derives the width and the left margin from dot count, size and gap. Dots under 40 get half a gap
// at each end: five of 12 with a gap of 5 take 60 + 20 = 80, plus 5 makes 85, and the first dot
// starts at 2.5. From 40 on there is no margin.
void TZorvPageControl2::UpdateSize()
{
    const double n = FColumnCount.Value(), size = FSize.Value(), gap = FGap.Value();
    FStartLeft = 0;
    double w = n * size + (n - 1) * gap;
    if (size < 40) {
        FStartLeft = float(gap / 2);
        w += gap;
    }
    // The height only ever grows here: a dot larger than the control raises it, but a smaller dot
    // later does not lower it again.
    SetSize(QSizeF(w, std::max<double>(Height(), size)));
    // Width and height changed as a result of some other property, so they are reported
    // separately.
    if (IPageWorker *pw = GetPageWorker())
        pw->NotifyPropertiesChange(this, {QStringLiteral("Width"), QStringLiteral("Height")}, false);
}

// Brings links and interactive entries to one per dot. Surplus ones go from the end and new ones
// are appended, so the remaining dots keep what was set on them.
void TZorvPageControl2::UpdateLinks()
{
    const int n = Count();
    while (Links().Count() > n)
        Links().Delete(Links().Count() - 1);
    while (InteractiveEntries().Count() > n)
        InteractiveEntries().Delete(InteractiveEntries().Count() - 1);
    while (Links().Count() < n)
        ____AddLink(QString(), nullptr);
    while (InteractiveEntries().Count() < n)
        ____AddEntry(nullptr);
    for (int i = 0; i < n; ++i) {
        // The titles are numbered again from 1 for every dot, which replaces any title an entry
        // had.
        Links().Items(i)->Title = QString::number(i + 1);
        InteractiveEntries().Items(i)->Title = QString::number(i + 1);
    }
    UpdateLinkAreas();
}

void TZorvPageControl2::UpdateLinkAreas()
{
    // Stops at the shorter of dot count and link list, so no missing link is touched.
    for (int i = 0; i < Count() && i < Links().Count(); ++i) {
        Links().Items(i)->Area().Coords = DotLinkArea(i);
        // The entry takes its area from the link, so the link's coordinates must be set first.
        SyncEntryAreaWithLink(i);
    }
}

void TZorvPageControl2::SetSelectedColor(quint32 AValue)
{
    if (AValue == FSelectedColor)
        return;
    FSelectedColor = AValue;
    Repaint();
}

void TZorvPageControl2::SetColumnCount(TRange *ARange)
{
    if (!ARange)
        return;
    FColumnCount.SetValue(ARange->Value());
    // Removing the selected dot moves the selection to the last one left: going from five dots to
    // three turns index 4 into 2.
    if (FSelectedIndex >= FColumnCount.Value())
        FSelectedIndex = int(FColumnCount.Value() - 1);
    // A dot's horizontal place does not depend on the count, so the links may be laid out before
    // the width is renewed.
    UpdateLinks();
    UpdateSize();
    if (IPageWorker *pw = GetPageWorker())
        pw->UpdateSelection(false);
    Repaint();
}

void TZorvPageControl2::SetSelectedIndex(int AValue)
{
    if (AValue == FSelectedIndex)
        return;
    // The index is taken unchecked; one that belongs to no dot simply leaves every dot in the
    // normal colour.
    FSelectedIndex = AValue;
    Repaint();
}

QStringList TZorvPageControl2::Items() const
{
    QStringList items;
    // The item names count from 1 while the selected index counts from 0, so index 3 is the item
    // "4".
    for (int i = 1; i <= Count(); ++i)
        items << QString::number(i);
    return items;
}

void TZorvPageControl2::SetGap(TRange *ARange)
{
    // The range given may be the control's own, already holding the new value.
    if (!ARange)
        return;
    FGap.SetValue(ARange->Value());
    // The size goes first because it sets the left margin the link areas are computed from: a gap
    // raised from 5 to 10 moves the first small dot from 2.5 to 5.
    UpdateSize();
    UpdateLinks();
}

void TZorvPageControl2::SetDotSize(TRange *ARange)
{
    if (!ARange)
        return;
    FSize.SetValue(ARange->Value());
    // Again the size before the links: crossing 40 adds or removes the margin, and a large dot can
    // raise the height. Both move the link areas.
    UpdateSize();
    UpdateLinks();
}

void TZorvPageControl2::SetPageContrlShape(TZorvPageControlShape AValue)
{
    FShape = AValue;
    Repaint();
}

QRectF TZorvPageControl2::DotRect(int AIndex) const
{
    const double size = FSize.Value();
    // Dots are centred vertically: 12 in a height of 40 start at 14. A dot higher than the control
    // starts at 0 and not above it.
    const double y = std::max(0.0, RoundHalfEven((Height() - size) / 2));
    // With a margin of 2.5, a size of 12 and a gap of 5, the dot at index 2 starts at 2.5 + 2 * 17
    // = 36.5.
    const double x = FStartLeft + AIndex * (size + FGap.Value());
    return QRectF(x, y, size, size);
}

QRectF TZorvPageControl2::DotLinkArea(int AIndex) const
{
    // As high as a read gives the control back (a height given at a page scale is stored in its units).
    const QRectF r = DotRect(AIndex).adjusted(0.5, 0.5, -0.5, -0.5);
    QRectF a(r.left(), 0, r.width(), zvkinds::StoredSize(*this).height());
    // Small dots get a wider strip to click, up to dot plus gap but at most 40. With size 12 and
    // gap 5 the first dot's area of 3 to 14 grows by 3 on each side to 0 to 17, and the second
    // becomes 17 to 34, so neighbours meet without overlapping. An area already that wide is
    // neither widened nor rounded.
    const double w = std::min<double>(FSize.Value() + FGap.Value(), 40);
    if (a.width() < w) {
        const double grow = (w - a.width()) / 2;
        a.adjust(-grow, 0, grow, 0);
        a = QRectF(QPointF(RoundHalfEven(a.left()), RoundHalfEven(a.top())),
                   QPointF(RoundHalfEven(a.right()), RoundHalfEven(a.bottom())));
    }
    return a;
}

void TZorvPageControl2::DoPreviewSelectItem(int AIndex)
{
    TZorvComponent::DoPreviewSelectItem(AIndex);
    // An index past the last dot leaves the selection unchanged.
    if (AIndex < FColumnCount.Value())
        SetSelectedIndex(AIndex);
}

void TZorvPageControl2::DrawContent(QPainter *APainter)
{
    if (!APainter)
        return;
    QPainter &c = *APainter;
    c.save();
    c.setRenderHint(QPainter::Antialiasing, true);
    const QPen border(Argb(BorderColor()), 1);
    for (int i = 0; i < Count(); ++i) {
        QRectF r = DotRect(i);
        c.setPen(Qt::NoPen);
        c.setBrush(Argb(i == FSelectedIndex ? FSelectedColor : GetColor()));
        if (FShape == stRound)
            c.drawEllipse(r);
        else
            c.drawRect(r);
        // The border runs half a pixel inside the dot, so its stroke of 1 does not spill over the
        // filled shape.
        r.adjust(0.5, 0.5, -0.5, -0.5);
        if (BorderVisible()) {
            c.setPen(border);
            c.setBrush(Qt::NoBrush);
            if (FShape == stRound)
                c.drawEllipse(r);
            else
                c.drawRect(r);
        }
    }
    c.restore();
    // The height can change without UpdateSize being called, so painting renews the areas that
    // depend on it.
    UpdateLinkAreas();
}

void TZorvPageControl2::PropertyToXML(pugi::xml_node ANode)
{
    // The dots' areas follow the size, which may have changed since the last paint.
    UpdateLinkAreas();
    TZorvComponent::PropertyToXML(ANode);
    pugi::xml_node props = zvkinds::PropertiesOf(ANode);
    // Gap and size are written as whole numbers because XMLToProperty accepts nothing else; a text
    // with a fraction would fall back to the default there.
    XmlSetChildInt(props, "gap", int(FGap.Value()));
    XmlSetChildInt(props, "size", int(FSize.Value()));
    XmlSetChildInt(props, "columnCount", Count());
    XmlSetChildInt(props, "selectedIndex", FSelectedIndex);
    XmlSetChildStr(props, "shapeType", EnumToName(FShape));
    XmlSetChildStr(props, "selectedColor", ColorToXmlStr(FSelectedColor));
}

void TZorvPageControl2::XMLToProperty(pugi::xml_node ANode)
{
    // The constructor makes no links for a control built to be read, so even a failed read has to
    // make them before the exception travels on.
    try {
        TZorvComponent::XMLToProperty(ANode);
    } catch (...) {
        UpdateLinks(); // a link and an entry for each dot, as built
        throw;
    }
    if (pugi::xml_node props = ANode.child("controlProperties")) {
        static const TXmlNameSet names{"gap", "size", "columnCount", "selectedIndex", "shapeType", "selectedColor"};
        pugi::xml_node k[6];
        XmlCollectChildren(props, names, k);
        // Stored values are taken as they are: the stored size stays.
        FGap.SetValue(float(ReadIntOr(k[0], 5)));
        // The fields are set directly, because SetDotSize and its like would run UpdateSize and
        // overwrite the width just read.
        FSize.SetValue(float(ReadIntOr(k[1], 12)));
        FColumnCount.SetValue(float(ReadIntOr(k[2], 5)));
        FSelectedIndex = ReadIntOr(k[3], 3);
        FShape = zvkinds::ReadEnum<TZorvPageControlShape>(k[4], stRound, "PageControlEx");
        FSelectedColor = ReadColorOr(k[5], 0xFF41C7DB);
        // The margin follows the stored dots as the size's rule sets it, the stored width kept.
        FStartLeft = FSize.Value() < 40 ? FGap.Value() / 2 : 0;
        const pugi::xml_node basic = props.child("basic");
        const pugi::xml_attribute color = basic.attribute("color");
        // An element without a colour reads as 0xFFCCCCCC, not as the 0xFF999999 of a newly placed
        // control. A missing "basic" node is no special case, as pugi then returns an empty
        // attribute.
        TZorvComponent::SetColor(color ? XmlUtf8ToColorDef(color.value(), 0xFFCCCCCC) : 0xFFCCCCCC);
        const pugi::xml_attribute bv = basic.attribute("borderVisible");
        SetBorderVisible(bv ? Utf8ToBoolDef(bv.value(), false) : false);
        Repaint();
    }
    // Runs after the count is known, and also when there were no properties, so every read ends
    // with one link and one entry per dot.
    UpdateLinks();
}

const TZorvXmlReadNames *TZorvPageControl2::XmlReadNames() const
{
    static const TZorvXmlReadNames names(
        &BaseXmlReadNames(),
        {.PropertiesChildren = {"gap", "size", "columnCount", "selectedIndex", "shapeType", "selectedColor"}});
    return &names;
}

// ---------------------------------------------------------------------------
// extended sliders

TZorvSliderEx::TZorvSliderEx(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                             const QString &AComTypeID, TZorvComContext AContext)
    : TZorvComponent(AParentGroup, AZOrder, AComData, AComTypeID, AContext),
      FVertical(AComTypeID == QLatin1String("VSlider")),
      FDrag(
          this,
          [this](const QPointF &p) {
              // Returning false refuses the press, so a slider that is not enabled, or one hit
              // outside its area, keeps its value.
              if (!LocalRect().contains(p) || Status() != MsEnabled)
                  return false;
              FProgress.SetValue(
                  DragValue(FVertical, FShape, true, p, QSizeF(Width(), Height()), FProgress.Value()));
              Repaint();
              return true;
          },
          [this](const QPointF &p) {
              // A move is not checked against the slider's area, since the mouse may leave it
              // during a drag; DragValue limits the result to 0 to 100.
              FProgress.SetValue(
                  DragValue(FVertical, FShape, false, p, QSizeF(Width(), Height()), FProgress.Value()));
              Repaint();
          })
{
    SetIsAutoDrawlSkin(false);
    // The type id alone decides the direction. Only the length can be dragged, and it never falls
    // below 50; the thickness stays 14.
    if (FVertical) {
        SetSizeModes({SmVert});
        SetMinSize(QSizeF(14, 50));
        SetSize(QSizeF(14, 200));
    } else {
        SetSizeModes({SmHori});
        SetMinSize(QSizeF(50, 14));
        SetSize(QSizeF(200, 14));
    }
}

void TZorvSliderEx::SetProgress(TRange *ARange)
{
    FProgress.CopyFrom(ARange);
    Repaint();
}

void TZorvSliderEx::SetTrackColor(quint32 AValue)
{
    FTrackColor = AValue;
    Repaint();
}

void TZorvSliderEx::SetSliderColor(quint32 AValue)
{
    FSliderColor = AValue;
    Repaint();
}

void TZorvSliderEx::SetSliderShapeType(TSliderShapeType AValue)
{
    FShape = AValue;
    Repaint();
}

void TZorvSliderEx::SetStatus(TZorvComStatus2 AValue)
{
    // The comparison has to come before the base stores the new status, or a change could not be
    // told from a repeat.
    if (AValue == Status())
        return;
    TZorvComponent::SetStatus(AValue);
    Repaint();
}

// Turns a mouse point into a progress from 0 at the left or top to 100 at the other end. Press and
// move follow separate rules, and the pointer shape has other end zones than circle and square.
// ALast comes back where a size leaves nothing to divide by.
float TZorvSliderEx::DragValue(bool AVertical, TSliderShapeType AShape, bool APress, const QPointF &APoint,
                               const QSizeF &ASize, float ALast)
{
    const double W = ASize.width(), H = ASize.height();
    const bool pointer = AShape == SIncisive;
    // Each rule: below ALow gives 0, above AHigh gives 100, else AValue over ADivisor.
    const auto ratio = [ALast](double ANumerator, double ADivisor) -> float {
        // Zero over zero would be NaN, which clamp passes on, so the last value is kept instead.
        if (ADivisor == 0)
            return ALast;
        return float(std::clamp(ANumerator / ADivisor * 100, 0.0, 100.0));
    };
    if (!AVertical) {
        const double x = APoint.x();
        if (APress) {
            // For a slider of 200 by 14 the full value lies at 196 with the pointer and at 186
            // with the other shapes, so a press at 98 or 93 gives 50.
            const double end = pointer ? W - 4 : W - H;
            return x <= end ? ratio(x, end) : 100;
        }
        if (x < (pointer ? 4 : H / 2))
            return 0;
        // During a move both shapes divide by W - 8: at a width of 200, x = 96 gives 50. Near the
        // ends the value snaps to 0 or 100.
        return x <= (pointer ? W - 8 : W - H / 2) ? ratio(x, W - 8) : 100;
    }
    const double y = APoint.y();
    if (APress) {
        if (y < (pointer ? 4 : W))
            return 0;
        // The distance is taken from the bottom and subtracted from 100. At a height of 200 the
        // pointer divides by 196, so a press at 102 gives 100 - 98 / 196 * 100 = 50.
        const double d = pointer ? H - 4 : H - 8;
        return d == 0 ? ALast : float(std::clamp(100 - (H - y) / d * 100, 0.0, 100.0));
    }
    if (y < (pointer ? 8 : W))
        return 0;
    if (y > (pointer ? H - 4 : H - W / 2))
        return 100;
    // A move at a height of 200 and a width of 14 divides by 192 for the pointer and by 186
    // otherwise; 50 then lies at 104 and at 107.
    const double d = pointer ? H - 8 : H - W;
    return d == 0 ? ALast : float(std::clamp(100 - (H - y) / d * 100, 0.0, 100.0));
}

QPointF TZorvSliderEx::PointerTip(const QSizeF &ASize, double AProgress)
{
    // The pointer is 8 wide, so its tip stays 4 away from both ends: at a width of 200 it moves
    // from 4 to 196 and stands at 100 for a progress of 50.
    const double x = 4 + (ASize.width() - 8) * AProgress / 100;
    return QPointF(RoundHalfEven(x), 1);
}

void TZorvSliderEx::DoSetIsPreview(bool AValue)
{
    TZorvComponent::DoSetIsPreview(AValue);
    // The thumb reacts to the mouse only in preview; leaving it unhooks the drag, so that editing
    // the page does not change the progress.
    if (AValue)
        FDrag.Hook();
    else
        FDrag.UnHook();
}

void TZorvSliderEx::DrawContent(QPainter *APainter)
{
    if (!APainter)
        return;
    QPainter &c = *APainter;
    const bool disabled = Status() == MsDisabled;
    // Disabling changes only the colours painted; the chosen ones stay stored and return with the
    // status.
    const QColor track = Argb(disabled ? kDisabled : FTrackColor);
    const QColor thumb = Argb(disabled ? kDisabled : FSliderColor);
    const double W = Width(), H = Height(), p = FProgress.Value();
    c.save();
    c.setRenderHint(QPainter::Antialiasing, true);
    // The track is drawn first so that the thumb covers it, and flat caps end it exactly at the
    // given points.
    c.setPen(QPen(track, 2, Qt::SolidLine, Qt::FlatCap));
    if (FVertical) {
        const double x = RoundHalfEven(W / 2);
        c.drawLine(QPointF(x, 1), QPointF(x, H - 1));
    } else {
        const double y = RoundHalfEven(H / 2);
        c.drawLine(QPointF(2, y), QPointF(W - 2, y));
    }
    c.setPen(Qt::NoPen);
    c.setBrush(thumb);
    if (FShape == SIncisive) {
        QPolygonF pointer;
        if (FVertical) {
            // The tip points right and moves down with the progress: at a height of 200 and a
            // progress of 25 it stands at 48 + 4 = 52. The body reaches 4 above and below it,
            // which the 8 taken off the travel leaves room for.
            const QPointF t(RoundHalfEven(W - 1), RoundHalfEven((H - 8) * p / 100) + 4);
            const double l = 1;
            pointer << t << QPointF(t.x() - 3, t.y() + 4) << QPointF(l, t.y() + 4) << QPointF(l, t.y() - 4)
                    << QPointF(t.x() - 3, t.y() - 4) << t;
        } else {
            // Lying flat, the pointer has its tip at the top and its body reaching down to one
            // short of the height.
            const QPointF t = PointerTip(QSizeF(W, H), p);
            const double b = RoundHalfEven(H - 1);
            pointer << t << QPointF(t.x() + 4, t.y() + 3) << QPointF(t.x() + 4, b) << QPointF(t.x() - 4, b)
                    << QPointF(t.x() - 4, t.y() + 3) << t;
        }
        c.drawPolygon(pointer);
    } else {
        // The thumb is as wide as the slider is thick, so it travels the length less that
        // thickness: for 200 by 14 a progress of 50 places it at 93.
        const QRectF r = FVertical ? QRectF(0, RoundHalfEven((H - W) * p / 100), W, W)
                                   : QRectF(RoundHalfEven((W - H) * p / 100), 0, H, H);
        if (FShape == SCircle)
            c.drawEllipse(r);
        else
            c.drawRect(r);
    }
    c.restore();
}

void TZorvSliderEx::PropertyToXML(pugi::xml_node ANode)
{
    TZorvComponent::PropertyToXML(ANode);
    pugi::xml_node props = zvkinds::PropertiesOf(ANode);
    XmlSetChildStr(props, "progress", FloatToStrInv(FProgress.Value()));
    XmlSetChildStr(props, "sliderColor", ColorToXmlStr(FSliderColor));
    XmlSetChildStr(props, "trackColor", ColorToXmlStr(FTrackColor));
    XmlSetChildStr(props, "sliderShapeType", EnumToName(FShape));
    // The status is stored under "state", the name XMLToProperty looks for.
    XmlSetChildStr(props, "state", EnumToName(Status()));
}

void TZorvSliderEx::XMLToProperty(pugi::xml_node ANode)
{
    TZorvComponent::XMLToProperty(ANode);
    pugi::xml_node props = ANode.child("controlProperties");
    if (!props)
        return;
    // The slots of k follow this list and not the order of writing: the state is k[3] and the
    // shape k[4].
    static const TXmlNameSet names{"progress", "sliderColor", "trackColor", "state", "sliderShapeType"};
    pugi::xml_node k[5];
    XmlCollectChildren(props, names, k);
    // The progress is set without a repaint of its own, as the colour setters after it repaint in
    // any case.
    FProgress.SetValue(ReadFloatOr(k[0], 0));
    SetSliderColor(ReadColorOr(k[1], 0xFF000000));
    SetTrackColor(ReadColorOr(k[2], 0xFF000000));
    // A missing or unknown state or shape keeps what a new slider has.
    SetStatus(zvkinds::ReadEnum<TZorvComStatus2>(k[3], MsEnabled, TypeID().toLatin1().constData()));
    SetSliderShapeType(zvkinds::ReadEnum<TSliderShapeType>(k[4], SIncisive, TypeID().toLatin1().constData()));
}

const TZorvXmlReadNames *TZorvSliderEx::XmlReadNames() const
{
    // Chained to the component base's names, not the text base's, because a slider carries no
    // text.
    static const TZorvXmlReadNames names(
        &BaseXmlReadNames(),
        {.PropertiesChildren = {"progress", "sliderColor", "trackColor", "sliderShapeType", "state"}});
    return &names;
}

void ZvRegisterWidgetKinds()
{
    // Some ids do more than name a class: "VSlider" makes a slider vertical and "BarChart" turns
    // the chart's columns into bars, so those strings must match the comparisons above.
    RegisterKindClass<TZorvCircleProgresser>("CircleProgressBar");
    RegisterKindClass<TZorvColumnChart>("ColumnChart");
    RegisterKindClass<TZorvBarChart>("BarChart");
    RegisterKindClass<TZorvPageControl>("PageControl");
    RegisterKindClass<TZorvPageControl2>("PageControlEx");
    RegisterKindClass<TZorvHSliderEx>("HSlider");
    RegisterKindClass<TZorvVSliderEx>("VSlider");
}
