/*
 * Draws four text-based components and stores their settings as XML: a bar of tabs above or below
 * a body, a column of tabs beside one, a strip of equal cells with an indicator, and an accordion.
 * A new text rebuilds the Items() lines, and drawing lays those lines out from the current font,
 * size and selection. The same drawing writes the rectangle of a line into the link with the same
 * index, so clickable areas are as fresh as the last painting. Reading XML runs the inherited
 * reader first, then fills in the component's own fields. The accordion also measures itself and
 * handles presses in preview.
 */
#include "UZorvComNavKinds.h"

#include "UZorvKindSupport.h"

#include <components/UZorvComEditorHooks.h>
#include <components/UZorvKeptXml.h>
#include <controls/UGraphicsUtils.h>
#include <document/UZorvComModels.h>
#include <foundation/ZvArgb.h>
#include <foundation/UColorUtils.h>
#include <foundation/UMessageTable.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/ZvValueForms.h>

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <utility>
#include <cmath>

namespace {

// These names go to the read helpers as their last argument, one name for each of the four classes
// below.
const char *const kTab = "Tab";
const char *const kVerticalTabBar = "VerticalTabBar";
const char *const kTabs = "Tabs";
const char *const kAccordion = "Accordion";

// A missing node is handed on as empty text together with the default, so callers can pass
// whatever the child lookup gave them.
quint32 ReadTabColor(pugi::xml_node AChild, quint32 ADefault)
{
    return XmlUtf8ToColorDef(AChild ? AChild.text().get() : "", ADefault);
}

// Touching edges count as inside: in an outer rectangle that ends at 260, a tab ending at 260 fits
// and one ending at 260.5 does not.
bool Inside(const QRectF &AOuter, const QRectF &AInner)
{
    return AInner.left() >= AOuter.left() && AInner.top() >= AOuter.top() && AInner.right() <= AOuter.right() &&
           AInner.bottom() <= AOuter.bottom();
}

// The content rectangle less the editor's snap margin on every side.
QRectF SnapInset(const TZorvComponent *ACom, const QRectF &ARect)
{
    // Without editor hooks the margin is 0 and the rectangle comes back unchanged.
    const IComEditorHooks *hooks = ComEditorHooks(ACom);
    const qreal m = hooks ? hooks->SnapAlignMargin() : 0;
    return ARect.adjusted(m, m, -m, -m);
}

// A new tab height can lower the radius behind the user's back, so whoever shows the radius has to
// be told. A component without a page worker has nobody to tell.
void TellRadiusChanged(TZorvComponent *ACom)
{
    if (IPageWorker *w = ACom->GetPageWorker())
        w->NotifyPropertiesChange(ACom, {QStringLiteral("Radius")}, false);
}

// Both tab bars keep their tabs' corner radius within half the tab height.

void TakeTabHeight(TRangeField &AHeight, TRangeField &ARadius, const TRange *ASource)
{
    // The height must be copied first, because the radius limit is worked out from the new value.
    // A height of 25 gives 12.5, cut to 12: a radius of 20 drops to 12, while a radius of 5 stays
    // and merely gets the new maximum.
    AHeight.CopyFrom(ASource);
    const float max = std::trunc(AHeight.Value() / 2);
    ARadius.CopyFromNewDatas(std::min(ARadius.Value(), max), ARadius.Min(), max, ARadius.Frequency());
}

/** Whether @p ASource changed the edge. */
bool TakeTabEdge(TRangeField &AEdge, const TRange *ASource)
{
    // A null source counts as no change, like an equal value; the setters then skip the repaint.
    if (!ASource || ASource->Value() == AEdge.Value())
        return false;
    AEdge.SetValue(ASource->Value());
    return true;
}

/** Whether @p ASource changed the radius. A radius from elsewhere (a pasted style) keeps
 *  within half the tab height, as reading does. */
bool TakeRadius(TRangeField &ARadius, const TRange *ASource)
{
    // The comparison uses the limited value. With a maximum of 12 and a radius already at 12, a
    // source of 30 is no change and causes no repaint.
    if (!ASource || std::min(ASource->Value(), ARadius.Max()) == ARadius.Value())
        return false;
    ARadius.SetValue(std::min(ASource->Value(), ARadius.Max()));
    return true;
}

// The strip that opens a selected tab into the body: cleared, then filled.
void OpenStrip(QPainter &ACanvas, const QRectF &AStrip, quint32 AColor)
{
    if (AStrip.width() <= 0 || AStrip.height() <= 0)
        return;
    ACanvas.save();
    // Clearing first matters for a translucent colour: filled straight over the border line, it
    // would let the line show through. The restore brings back the normal composition mode before
    // the strip is filled.
    ACanvas.setCompositionMode(QPainter::CompositionMode_Clear);
    ACanvas.fillRect(AStrip, Qt::transparent);
    ACanvas.restore();
    ACanvas.fillRect(AStrip, Argb(AColor));
}

} // namespace

// ---------------------------------------------------------------------------
// tab bar

TZorvTabBar::TZorvTabBar(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                         const QString &AComTypeID, TZorvComContext AContext)
    : TZorvTextKind(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    SetMinSize(QSizeF(10, 10));
    SetIsAutoDrawlSkin(false);
    SetBorderColor(0xFF666666);
    // The colour goes in through the inherited setter and is then read back for the selected tab,
    // so tab and body start out alike.
    TZorvTextKind::SetColor(0xFFFFFFFF);
    SetSelectedColor(GetColor());
    SetIsSnapAlignInnerRect(true);
    SetSize(QSizeF(260, 120));
    // The default goes into the text field first, since the next call passes on whatever Text()
    // returns.
    ApplyDefaultText();
    SetText(Text());
}

void TZorvTabBar::ApplyDefaultText()
{
    AssignTextField(MessageTable[msgComDefaultTextTabBar]);
}

// The argument is ignored; the work is done on the stored text. An empty text is replaced by the
// default before the lines are rebuilt from it.
void TZorvTabBar::DoSetText(const QString &)
{
    if (Text().isEmpty())
        ApplyDefaultText();
    UpdateTextItems(1, true);
    Repaint();
}

void TZorvTabBar::DoPreviewSelectItem(int AIndex)
{
    // A press runs the tab's link or interaction; the selected tab stays.
    TZorvComponent::DoPreviewSelectItem(AIndex);
}

void TZorvTabBar::SetTabStyle(THoriTabBarTabStyle AValue)
{
    FTabStyle = AValue;
    UpdateInspectorPropsEnabled();
    Repaint();
}

void TZorvTabBar::SetTabPosition(THoriAlign AValue)
{
    FTabPosition = AValue;
    Repaint();
}

void TZorvTabBar::SetHTabDirection(TVertDirection AValue)
{
    FDirection = AValue;
    Repaint();
}

// The radius message goes out on every call, even when the new height left the radius as it was.
void TZorvTabBar::SetTabHeight(TRange *ARange)
{
    TakeTabHeight(FTabHeight, FRadius, ARange);
    Repaint();
    TellRadiusChanged(this);
}

void TZorvTabBar::SetTabEdge(TRange *ARange)
{
    if (TakeTabEdge(FTabEdge, ARange))
        Repaint();
}

void TZorvTabBar::SetRadius(TRange *ARange)
{
    if (TakeRadius(FRadius, ARange))
        Repaint();
}

void TZorvTabBar::SetTabColor(quint32 AValue)
{
    if (FTabColor == AValue)
        return;
    FTabColor = AValue;
    Repaint();
}

// Body and selected tab share this colour, so that the tab looks like part of the body. A
// different selected colour therefore has to be set after this one.
void TZorvTabBar::SetColor(quint32 AValue)
{
    SetSelectedColor(AValue);
    TZorvTextKind::SetColor(AValue);
}

QRectF TZorvTabBar::GetSnapAlignInnerRect() const
{
    return SnapInset(this, GetSkinContentRect());
}

// Paints one tab, outline, opening and caption. ARect is both input and result: it comes back
// empty when the tab does not fit into the component and nothing was painted, so a caller that
// still needs the rectangle passes a copy.
void TZorvTabBar::DrawTab(QPainter &ACanvas, QRectF &ARect, const QString &AText, bool ASelected, float AT)
{
    QPainter &c = ACanvas;
    const QRectF local = LocalRect();
    if (!local.contains(ARect.topLeft())) {
        ARect = QRectF();
        return;
    }
    const bool top = FDirection == VdTop;
    const bool lean = FTabStyle == csLean;
    const QRectF &R = ARect;
    // The outline is pulled in by half a pen on three sides so that the stroke stays within the
    // tab. The side facing the body is left at full length to meet the body's border.
    const QRectF S = top ? QRectF(QPointF(R.left() + AT / 2, R.top() + AT / 2), QPointF(R.right() - AT / 2, R.bottom()))
                         : QRectF(QPointF(R.left() + AT / 2, R.top()), QPointF(R.right() - AT / 2, R.bottom() - AT / 2));
    const double v = FRadius.Value();
    // Only the horizontal reach of the corners is limited, so that the two curves cannot cross on
    // a narrow tab. A lean tab first gives up the 20 pixels its slanted right side takes.
    const double r = lean ? std::min(v, (S.width() - 20) / 2) : std::min(v, S.width() / 2);
    // The outline, open towards the body; for tabs below the body its mirror image.
    const double edge = top ? S.top() : S.bottom();
    const double base = top ? S.bottom() : S.top();
    const double dir = top ? 1 : -1;
    QPainterPath p;
    // Example for a square tab of 60 by 18 at the origin, above the body, pen 1 and radius 4: from
    // (0.5, 18) up to (0.5, 4.5), curve to (4.5, 0.5), across to (55.5, 0.5), curve to (59.5, 4.5)
    // and down to (59.5, 18). With dir at -1 the same steps run upside down.
    p.moveTo(S.left(), base);
    p.lineTo(S.left(), edge + dir * v);
    p.quadTo(S.left(), edge, S.left() + r, edge);
    if (!lean) {
        p.lineTo(S.right() - r, edge);
        p.quadTo(S.right(), edge, S.right(), edge + dir * v);
    } else if (v <= 0) {
        p.lineTo(S.right() - 20, edge);
    } else {
        // The curve starts half a radius before the top of the slant and ends half a radius past
        // it, which rounds the blunt corner without moving the slant's foot.
        p.lineTo(S.right() - 20 - r / 2, edge);
        p.quadTo(S.right() - 20, edge, S.right() - 20 + r / 2, edge + dir * v / 2);
    }
    p.lineTo(S.right(), base);
    if (!Inside(local, R)) {
        ARect = QRectF();
        return;
    }
    // Filling closes the path by itself, while the stroke below leaves it open, so no line is
    // drawn between the tab and the body.
    c.fillPath(p, Argb(ASelected ? SelectedColor() : FTabColor));
    c.setPen(QPen(Argb(BorderColor()), AT, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    c.setBrush(Qt::NoBrush);
    c.drawPath(p);
    if (ASelected) {
        // This is the piece of the body's border that lies under the tab. It is shortened by one
        // pen at both ends to keep the tab's side lines: a tab from 0 to 60 with pen 1 opens from
        // 1 to 59, or to 59.5 when lean, where the slant meets the border.
        QRectF strip = top ? QRectF(R.left(), R.bottom(), R.width(), AT) : QRectF(R.left(), R.top() - AT, R.width(), AT);
        strip.adjust(AT, 0, -AT, 0);
        if (lean)
            strip.setRight(strip.right() + AT / 2);
        OpenStrip(c, strip, GetColor());
    }
    ApplyCanvasFont(&c);
    QRectF text = R;
    // Centres the caption in the part left of the slant. A text 40 wide makes a lean tab of 66;
    // less 14 that is 52, so 6 pixels remain on either side.
    if (lean)
        text.setRight(text.right() - 14);
    zvkinds::DrawKindText(c, text, AText, HaCenter, VaMiddle, false);
}

void TZorvTabBar::DrawContent(QPainter *APainter)
{
    TZorvTextKind::DrawContent(APainter);
    if (!APainter)
        return;
    QPainter &c = *APainter;
    // One pen width serves borders, tab outlines and the overlap of square tabs, so it has to be
    // the same value throughout the drawing.
    const float t = IsSketchSkin() ? 2 : 1;
    const bool lean = FTabStyle == csLean;
    const float W = Width(), H = Height(), th = FTabHeight.Value();
    c.save();
    c.setOpacity(effectiveOpacity());
    c.setRenderHint(QPainter::Antialiasing, true);
    ApplyCanvasFont(&c);
    const QStringList &items = Items();
    const int n = int(items.size());
    QList<double> widths;
    double total = 0;
    for (const QString &item : items) {
        // The added space is the caption's padding, and for lean tabs also room for the slanted
        // side.
        const double w = std::nearbyint(QFontMetricsF(c.font()).horizontalAdvance(item)) + (lean ? 26 : 16);
        widths << w;
        total += w;
    }
    // Neighbours overlap, by 10 pixels when lean and by one border line when square. Square tabs
    // of 50, 60 and 40 with pen 1 take 148 rather than 150; as lean tabs they would take 130.
    if (n > 0)
        total -= (n - 1) * (lean ? 10.0 : t);
    QRectF body = FDirection == VdTop ? QRectF(QPointF(0, th), QPointF(W, H)) : QRectF(QPointF(0, 0), QPointF(W, H - th));
    // Tabs as high as the component, or higher, leave no body to draw.
    if (body.height() > 0) {
        c.fillRect(body, Argb(GetColor()));
        body.adjust(t / 2, t / 2, -t / 2, -t / 2);
        c.setPen(QPen(Argb(BorderColor()), t, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        c.setBrush(Qt::NoBrush);
        // With the border off, the one line between the tabs and the body is still drawn.
        if (BorderVisible())
            c.drawRect(body);
        else if (FDirection == VdTop)
            c.drawLine(body.topLeft(), body.topRight());
        else
            c.drawLine(body.bottomLeft(), body.bottomRight());
        if (ShowVerticalScrollBar())
            FVerticalScrollBarRectF =
                QRectF(QPointF(body.right() - GetScrollBarSize() - t, body.top()), body.bottomRight());
    }
    // x is the right end of the whole row, because the tabs are placed from the last to the first.
    // The edge distance counts from the left or the right side and has no effect on a centred row.
    double x = FTabPosition == HaLeft     ? total + FTabEdge.Value()
               : FTabPosition == HaCenter ? std::nearbyint((W + total) / 2)
                                          : W - FTabEdge.Value();
    const double top = FDirection == VdTop ? 0 : H - th;
    FTabRects.clear();
    // The list gets its full length up front, since the loop below fills it from the back by
    // index.
    for (int i = 0; i < n; ++i)
        FTabRects << QRectF();
    int selected = -1;
    QRectF selectedRect;
    // Going from right to left lets a tab cover the start of its right neighbour. With widths 50,
    // 60 and 40, pen 1, left position and no edge, the tabs land at 108 to 148, 49 to 109 and 0 to
    // 50.
    for (int i = n - 1; i >= 0; --i) {
        QRectF R(QPointF(x - widths[i], top), QPointF(x, top + th));
        FTabRects[i] = R;
        // A copy is passed on because DrawTab empties the rectangle of a tab it does not paint.
        QRectF drawn = R;
        if (i == SelectedIndex()) {
            selected = i;
            selectedRect = R;
        } else {
            DrawTab(c, drawn, items[i], false, t);
        }
        // There may be fewer links than tabs. A tab that sticks out of the component is not
        // painted, so its link gets an empty area and cannot be hit.
        if (i < Links().Count()) {
            Links().Items(i)->Area().Coords = Inside(LocalRect(), R) ? R : QRectF(0, 0, 0, 0);
            SyncEntryAreaWithLink(i);
        }
        x = x - widths[i] + (lean ? 10 : t);
    }
    // The selected tab comes last so that it lies over both neighbours and its opening in the
    // body's border is not painted over. An index outside the tabs selects none.
    if (selected >= 0)
        DrawTab(c, selectedRect, items[selected], true, t);
    c.restore();
}

void TZorvTabBar::PropertyToXML(pugi::xml_node ANode)
{
    TZorvTextKind::PropertyToXML(ANode);
    pugi::xml_node props = PropsOf(ANode);
    XmlSetChildStr(props, "direction", QString::fromLatin1(QMetaEnum::fromType<TVertDirection>().valueToKey(FDirection)));
    XmlSetChildStr(props, "tabPosition", QString::fromLatin1(QMetaEnum::fromType<THoriAlign>().valueToKey(FTabPosition)));
    XmlSetChildStr(props, "tabStyle", QString::fromLatin1(QMetaEnum::fromType<THoriTabBarTabStyle>().valueToKey(FTabStyle)));
    // The radius is cut to a whole number while the edge is rounded: 3.7 is stored as 3 for the
    // radius and as 4 for the edge. The height keeps its fraction.
    XmlSetChildStr(props, "radius", QString::number(TruncToInt(FRadius.Value())));
    XmlSetChildStr(props, "tabColor", ColorToXmlStr(FTabColor));
    XmlSetChildStr(props, "tabEdge", QString::number(qRound(FTabEdge.Value())));
    XmlSetChildStr(props, "tabHeight", FloatToStrInv(FTabHeight.Value()));
}

void TZorvTabBar::XMLToProperty(pugi::xml_node ANode)
{
    TZorvTextKind::XMLToProperty(ANode);
    pugi::xml_node props = ANode.child("controlProperties");
    // The enum indexes the collected nodes, so its order has to match the list of names below it.
    // A new property needs an entry at the same place in both.
    enum { KDirection, KPosition, KStyle, KHeight, KRadius, KEdge, KColor, KCount };
    static const TXmlNameSet names{"direction", "tabPosition", "tabStyle", "tabHeight", "radius", "tabEdge", "tabColor"};
    pugi::xml_node k[KCount];
    XmlCollectChildren(props, names, k);
    FDirection = zvkinds::ReadEnum<TVertDirection>(k[KDirection], VdTop, kTab);
    FTabPosition = zvkinds::ReadEnum<THoriAlign>(k[KPosition], HaLeft, kTab);
    // A page without the style has lean tabs; any other name than lean is square.
    const QString style = k[KStyle] ? QString::fromUtf8(k[KStyle].text().get()).trimmed() : QString();
    FTabStyle = style.isEmpty() || style.compare(QLatin1String("csLean"), Qt::CaseInsensitive) == 0 ? csLean : csSquare;
    const float height = zvkinds::ReadFloat(k[KHeight], 18, kTab);
    FRadius.SetValue(zvkinds::ReadFloat(k[KRadius], 0, kTab));
    FTabEdge.SetValue(zvkinds::ReadFloat(k[KEdge], 0, kTab));
    FTabColor = ReadTabColor(k[KColor], 0xFFDDDDDD);
    // The height is applied last, through the setter, because that call limits the radius just
    // read. With a height of 18 a stored radius of 15 ends at no more than 9. The setter also
    // repaints.
    TRange range(height, FTabHeight.Min(), FTabHeight.Max(), FTabHeight.Frequency());
    SetTabHeight(&range);
}

const TZorvXmlReadNames *TZorvTabBar::XmlReadNames() const
{
    // Names the same seven elements that PropertyToXML writes and XMLToProperty reads, so the
    // three have to change together. Being static, the list outlives the call that returns its
    // address.
    static const TZorvXmlReadNames names(
        &TextXmlReadNames(),
        {.PropertiesChildren = {"direction", "tabPosition", "tabStyle", "radius", "tabColor", "tabEdge", "tabHeight"}});
    return &names;
}

// ---------------------------------------------------------------------------
// vertical tab bar

TZorvVerticalTabBar::TZorvVerticalTabBar(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                                         const QString &AComTypeID, TZorvComContext AContext)
    : TZorvTextKind(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    SetMinSize(QSizeF(10, 10));
    SetIsAutoDrawlSkin(false);
    TZorvTextKind::SetColor(0xFFFFFFFF);
    SetSelectedColor(GetColor());
    SetIsSnapAlignInnerRect(true);
    SetSize(QSizeF(200, 240));
    ApplyDefaultText();
    SetText(Text());
}

void TZorvVerticalTabBar::ApplyDefaultText()
{
    AssignTextField(MessageTable[msgComDefaultTextVerticaltab]);
}

// Turns a typed backslash and r into a line break, and a doubled backslash and r into the plain
// characters \r. So A\rB becomes two lines and A\\rB becomes the single line A\rB.
QString TZorvVerticalTabBar::DecodeTabText(const QString &AText)
{
    QString s = AText;
    // The doubled form has to be set aside first, or the next replacements would find the \r
    // inside it and leave a backslash in front of a line break. Replacing is case-sensitive, hence
    // a pass for each letter case.
    s.replace(QStringLiteral("\\\\r"), QStringLiteral("~~~&ebsp&~~~"));
    s.replace(QStringLiteral("\\\\R"), QStringLiteral("~~~&EBSP&~~~"));
    s.replace(QStringLiteral("\\r"), QStringLiteral("\r\n"));
    s.replace(QStringLiteral("\\R"), QStringLiteral("\r\n"));
    s.replace(QStringLiteral("~~~&EBSP&~~~"), QStringLiteral("\\R"));
    s.replace(QStringLiteral("~~~&ebsp&~~~"), QStringLiteral("\\r"));
    return s;
}

void TZorvVerticalTabBar::DoSetText(const QString &)
{
    if (Text().isEmpty())
        ApplyDefaultText();
    UpdateTextItems(1, true);
    // FTexts runs parallel to Items(), and DrawContent draws no tabs while their counts differ. An
    // entry stays invisible until DrawTab has placed it.
    FTexts.resize(Items().size());
    for (int i = 0; i < Items().size(); ++i) {
        FTexts[i].Text = DecodeTabText(Items()[i]);
        FTexts[i].Visible = false;
    }
    Repaint();
}

void TZorvVerticalTabBar::DoSetIsShow(bool AValue)
{
    TZorvTextKind::DoSetIsShow(AValue);
    for (TTabText &t : FTexts)
        t.Visible = AValue;
    Repaint();
}

// Chooses the side of the body on which the tabs stand. How their captions run is a separate
// setting, made in SetTabDirection.
void TZorvVerticalTabBar::SetVTabDirection(THoriDirection AValue)
{
    if (FDirection == AValue)
        return;
    FDirection = AValue;
    Repaint();
}

void TZorvVerticalTabBar::SetTabDirection(TDirection AValue)
{
    FTextDirection = AValue;
    Repaint();
}

void TZorvVerticalTabBar::SetTabHeight(TRange *ARange)
{
    TakeTabHeight(FTabHeight, FRadius, ARange);
    Repaint();
    TellRadiusChanged(this);
}

void TZorvVerticalTabBar::SetTabEdge(TRange *ARange)
{
    if (TakeTabEdge(FTabEdge, ARange))
        Repaint();
}

void TZorvVerticalTabBar::SetRadius(TRange *ARange)
{
    if (TakeRadius(FRadius, ARange))
        Repaint();
}

void TZorvVerticalTabBar::SetTabColor(quint32 AValue)
{
    if (FTabColor == AValue)
        return;
    FTabColor = AValue;
    Repaint();
}

void TZorvVerticalTabBar::SetColor(quint32 AValue)
{
    SetSelectedColor(AValue);
    TZorvTextKind::SetColor(AValue);
}

// The area beside the tab column, less 2 pixels on every side. FTabWidth comes from the last
// DrawContent, so a new text or font counts only after a repaint. At a width of 200 with tabs 50
// wide, the area runs from 52 to 198, or from 2 to 148 with the tabs on the right.
QRectF TZorvVerticalTabBar::GetSkinContentRect() const
{
    if (FDirection == HdLeft)
        return QRectF(QPointF(FTabWidth + 2, 2), QPointF(Width() - 2, Height() - 2));
    return QRectF(QPointF(2, 2), QPointF(Width() - FTabWidth - 2, Height() - 2));
}

QRectF TZorvVerticalTabBar::GetSnapAlignInnerRect() const
{
    QRectF r = SnapInset(this, GetSkinContentRect());
    // The scroll bar stands at the right of the body, so that side loses its width as well.
    if (ShowVerticalScrollBar())
        r.setRight(r.right() - GetScrollBarSize());
    return r;
}

// Paints one tab and records in AText where and at what angle its caption stands. The result is
// false, with the caption hidden, when the tab does not lie fully within the component.
bool TZorvVerticalTabBar::DrawTab(QPainter &ACanvas, const QRectF &ARect, TTabText &AText, bool ASelected, float AT)
{
    QPainter &c = ACanvas;
    const bool left = FDirection == HdLeft;
    if (!Inside(LocalRect(), ARect)) {
        AText.Visible = false;
        return false;
    }
    // The fill follows the outer edge of the tab and the border runs half a pen further in, so the
    // fill takes the slightly larger corner radius.
    const double rr = FRadius.Value() + 1;
    // Walks from the body side around the outer side and back to the body. Left open, the path
    // gives a border without a line between the tab and the body.
    auto sidePath = [&](const QRectF &R, double r, bool closed) {
        QPainterPath p;
        if (left) {
            p.moveTo(R.right(), R.top());
            p.lineTo(R.left() + r, R.top());
            p.quadTo(R.left(), R.top(), R.left(), R.top() + r);
            p.lineTo(R.left(), R.bottom() - r);
            p.quadTo(R.left(), R.bottom(), R.left() + r, R.bottom());
            p.lineTo(R.right(), R.bottom());
        } else {
            p.moveTo(R.left(), R.top());
            p.lineTo(R.right() - r, R.top());
            p.quadTo(R.right(), R.top(), R.right(), R.top() + r);
            p.lineTo(R.right(), R.bottom() - r);
            p.quadTo(R.right(), R.bottom(), R.right() - r, R.bottom());
            p.lineTo(R.left(), R.bottom());
        }
        if (closed)
            p.closeSubpath();
        return p;
    };
    c.fillPath(sidePath(ARect, rr, true), Argb(ASelected ? SelectedColor() : FTabColor));
    if (ASelected) {
        // One pen wide at first, the strip then grows by a pen to both sides and loses a pen at
        // top and bottom, which keeps the tab's own border lines. A left tab of 50 by 25 at the
        // origin with pen 1 opens from 49 to 52 across and from 1 to 24 down.
        QRectF strip = left ? QRectF(ARect.right(), ARect.top(), AT, ARect.height())
                            : QRectF(ARect.left() - AT, ARect.top(), AT, ARect.height());
        strip.adjust(-AT, AT, AT, -AT);
        OpenStrip(c, strip, SelectedColor());
    }
    AText.Visible = IsShow();
    if (FTextDirection == SmHori) {
        AText.Bounds = ARect;
        AText.Rotation = 0;
    } else {
        // For turned text the bounds swap width and height, and their top left corner is the point
        // to rotate about: the tab's top right corner for +90 and its bottom left for -90. A left
        // tab at (0, 10), 25 wide and 60 high, gives bounds of 60 by 25 at (0, 70), which turned
        // by -90 cover the tab again.
        QRectF b(ARect.left(), ARect.top(), ARect.height(), ARect.width());
        if (!left) {
            b.translate(ARect.width(), 0);
            AText.Rotation = 90;
        } else {
            b.translate(0, ARect.height());
            AText.Rotation = -90;
        }
        AText.Bounds = b;
    }
    if (AText.Visible) {
        // The shift and rotation apply to the caption alone; without the restore the border below
        // would be drawn turned as well.
        c.save();
        ApplyCanvasFont(&c);
        c.translate(AText.Bounds.topLeft());
        c.rotate(AText.Rotation);
        zvkinds::DrawKindText(c, QRectF(QPointF(0, 0), AText.Bounds.size()), AText.Text, HaCenter, VaMiddle, false);
        c.restore();
    }
    c.setPen(QPen(Argb(BorderColor()), AT, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    c.setBrush(Qt::NoBrush);
    c.drawPath(sidePath(ARect.adjusted(AT / 2, AT / 2, -AT / 2, -AT / 2), FRadius.Value(), false));
    return true;
}

void TZorvVerticalTabBar::DrawContent(QPainter *APainter)
{
    if (!APainter)
        return;
    QPainter &c = *APainter;
    const float t = IsSketchSkin() ? 2 : 1;
    const float W = Width(), H = Height();
    c.save();
    c.setOpacity(effectiveOpacity());
    c.setRenderHint(QPainter::Antialiasing, true);
    ApplyCanvasFont(&c);
    const QFontMetricsF fm(c.font());
    // Captions may hold the line breaks made by DecodeTabText, so the widest line counts.
    auto textWidth = [&](const QString &s) {
        double w = 0;
        for (const QString &line : s.split(QStringLiteral("\r\n")))
            w = std::max(w, fm.horizontalAdvance(line));
        return w;
    };
    float S;
    // S is the width of the whole tab column. With vertical text the tab height setting supplies
    // it; with horizontal text it is the widest caption plus 16, so 42.3 gives 58.
    if (FTextDirection == SmVert) {
        S = FTabHeight.Value();
    } else {
        double w = 0;
        for (const TTabText &tt : FTexts)
            w = std::max(w, textWidth(tt.Text));
        S = float(std::nearbyint(w) + 16);
    }
    // Kept for GetSkinContentRect, which has no painter at hand to measure the captions with.
    FTabWidth = S;
    const double bodyLeft = FDirection == HdLeft ? S : 0;
    QRectF body(bodyLeft, 0, W - S, H);
    if (body.width() > 0) {
        body.adjust(t / 2, t / 2, -t / 2, -t / 2);
        c.setPen(QPen(Argb(BorderColor()), t, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        c.setBrush(Qt::NoBrush);
        if (BorderVisible()) {
            c.drawRect(body);
            // The fill comes after the border, so the body shrinks by another half pen to stay off
            // the line.
            body.adjust(t / 2, t / 2, -t / 2, -t / 2);
        } else if (FDirection == HdRight) {
            c.drawLine(body.topRight(), body.bottomRight());
            // Without a border there is just the line next to the tabs. The body moves half a pen
            // away from it and regains its full height: for a body from 0 to 150 and pen 1 the
            // line covers 149 to 150 and the fill 0 to 149.
            body.translate(-t / 2, 0);
            body.adjust(0, -t / 2, 0, t / 2);
        } else {
            c.drawLine(body.topLeft(), body.bottomLeft());
            body.translate(t / 2, 0);
            body.adjust(0, -t / 2, 0, t / 2);
        }
        c.fillRect(body, Argb(GetColor()));
        if (ShowVerticalScrollBar())
            FVerticalScrollBarRectF =
                QRectF(QPointF(body.right() - GetScrollBarSize() - t, body.top()), body.bottomRight());
    }
    if (int(FTexts.size()) == Items().size()) {
        double y = FTabEdge.Value();
        const double x = FDirection == HdLeft ? 0 : W - S;
        for (int i = 0; i < int(FTexts.size()); ++i) {
            // The counterpart to S: with horizontal text the tab height setting is the height of a
            // tab, with vertical text each tab is as long as its own caption plus 16.
            const double h =
                FTextDirection == SmHori ? FTabHeight.Value() : std::nearbyint(textWidth(FTexts[i].Text)) + 16;
            const QRectF R(x, y, S, h);
            // Stays empty unless the tab is painted, so a tab that does not fit leaves its link
            // without a clickable area.
            QRectF area;
            if (Inside(LocalRect(), R)) {
                if (DrawTab(c, R, FTexts[i], i == SelectedIndex(), t))
                    area = R;
            } else {
                FTexts[i].Visible = false;
            }
            if (i < Links().Count()) {
                Links().Items(i)->Area().Coords = area;
                SyncEntryAreaWithLink(i);
            }
            // Neighbours share one border line. Tabs 25 high with pen 1 start at 0, 24 and 48.
            y = R.bottom() - t;
        }
    }
    c.restore();
}

void TZorvVerticalTabBar::PropertyToXML(pugi::xml_node ANode)
{
    TZorvTextKind::PropertyToXML(ANode);
    pugi::xml_node props = PropsOf(ANode);
    XmlSetChildStr(props, "direction", QString::fromLatin1(QMetaEnum::fromType<THoriDirection>().valueToKey(FDirection)));
    XmlSetChildStr(props, "tabHeight", FloatToStrInv(FTabHeight.Value()));
    XmlSetChildStr(props, "tabDirection",
                   QString::fromLatin1(QMetaEnum::fromType<TDirection>().valueToKey(FTextDirection)));
    XmlSetChildStr(props, "tabEdge", QString::number(qRound(FTabEdge.Value())));
    XmlSetChildStr(props, "radius", QString::number(qRound(FRadius.Value())));
    XmlSetChildStr(props, "tabColor", ColorToXmlStr(FTabColor));
}

void TZorvVerticalTabBar::XMLToProperty(pugi::xml_node ANode)
{
    TZorvTextKind::XMLToProperty(ANode);
    pugi::xml_node props = ANode.child("controlProperties");
    enum { KDirection, KTextDirection, KColor, KEdge, KHeight, KRadius, KCount };
    static const TXmlNameSet names{"direction", "tabDirection", "tabColor", "tabEdge", "tabHeight", "radius"};
    pugi::xml_node k[KCount];
    XmlCollectChildren(props, names, k);
    FDirection = zvkinds::ReadEnum<THoriDirection>(k[KDirection], HdLeft, kVerticalTabBar);
    FTextDirection = zvkinds::ReadEnum<TDirection>(k[KTextDirection], SmHori, kVerticalTabBar);
    FTabColor = ReadTabColor(k[KColor], 0xFFDDDDDD);
    FTabEdge.SetValue(zvkinds::ReadFloat(k[KEdge], 0, kVerticalTabBar));
    // The height waits in a local until the radius is in place, because SetTabHeight limits the
    // radius by it. The default of 25 allows a radius of 12.
    const float height = zvkinds::ReadFloat(k[KHeight], 25, kVerticalTabBar);
    FRadius.SetValue(zvkinds::ReadFloat(k[KRadius], 0, kVerticalTabBar));
    TRange range(height, FTabHeight.Min(), FTabHeight.Max(), FTabHeight.Frequency());
    SetTabHeight(&range);
}

const TZorvXmlReadNames *TZorvVerticalTabBar::XmlReadNames() const
{
    // The same six elements are written by PropertyToXML and read by XMLToProperty; keep the three
    // in step.
    static const TZorvXmlReadNames names(
        &TextXmlReadNames(),
        {.PropertiesChildren = {"direction", "tabHeight", "tabDirection", "tabEdge", "radius", "tabColor"}});
    return &names;
}

// ---------------------------------------------------------------------------
// mobile tab strip

TZorvAndroidTabs::TZorvAndroidTabs(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                                   const QString &AComTypeID, TZorvComContext AContext)
    : TZorvTextKind(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    SetIsAutoSize(false);
    SetIsAutoDrawlSkin(false);
    FDividerWidth = IsSketchSkin() ? 2 : 1;
    SetSelectedColor(IsSketchSkin() ? 0xFFCCCCCC : 0xFF41C7DB);
    SetBorderColor(0xFF666666);
    // The alpha byte is 0, so the strip starts with a transparent background.
    TZorvTextKind::SetColor(0x00FFFFFF);
    // Directly on the root group of a mobile platform the strip takes the full width of that
    // group; elsewhere it starts at 340.
    const float w = IsMobilePlatform() && ParentGroup() && ParentGroup()->IsRootGroup() ? ParentGroup()->Width() : 340;
    SetSize(QSizeF(w, GetDefaultBarHeight()));
    ApplyDefaultText();
    SetText(Text());
}

void TZorvAndroidTabs::LoadModelDefaults()
{
    TZorvTextKind::LoadModelDefaults();
    ApplyDefaultText();
    // Remembered as the smallest size that DoMeasureSize gives to an auto-sized strip.
    FDefaultSize = QSizeF(Width(), Height());
}

void TZorvAndroidTabs::ApplyDefaultText()
{
    AssignTextField(MessageTable[msgComDefaultTextAndroidTabs]);
}

void TZorvAndroidTabs::DoSetText(const QString &)
{
    if (Text().isEmpty())
        ApplyDefaultText();
    UpdateTextItems(1, true);
    Repaint();
}

void TZorvAndroidTabs::DoMeasureSize(QPainter &ACanvas)
{
    if (!IsAutoSize())
        return;
    // Adds 12 pixels for each tab to the measured text: 300.4 with four tabs gives 301 + 48 = 349.
    // The default size wins in the direction where it is larger.
    const double w = std::ceil(zvkinds::TextWidthWithMargin(ACanvas, Text())) + 12.0 * Items().size();
    const double h = zvkinds::TextHeight(ACanvas, Text());
    SetSize(QSizeF(std::max(FDefaultSize.width(), w), std::max(FDefaultSize.height(), h)));
}

void TZorvAndroidTabs::SetSelectedTextColor(quint32 AValue)
{
    if (FSelectedTextColor == AValue)
        return;
    FSelectedTextColor = AValue;
    Repaint();
}

void TZorvAndroidTabs::SetThickness(TRange *ARange)
{
    FThickness.CopyFrom(ARange);
    Repaint();
}

void TZorvAndroidTabs::SetIndicatorPercentWidth(TRange *ARange)
{
    FIndicatorPercentWidth.CopyFrom(ARange);
    Repaint();
}

void TZorvAndroidTabs::SetIndicatorHeight(TRange *ARange)
{
    FIndicatorHeight.CopyFrom(ARange);
    Repaint();
}

void TZorvAndroidTabs::SetDividerPercentHeight(TRange *ARange)
{
    FDividerPercentHeight.CopyFrom(ARange);
    Repaint();
}

void TZorvAndroidTabs::SetDividerColor(quint32 AValue)
{
    FDividerColor = AValue;
    Repaint();
}

void TZorvAndroidTabs::DrawContent(QPainter *APainter)
{
    TZorvTextKind::DrawContent(APainter);
    if (!APainter)
        return;
    const TZorvComModel *m = Model();
    // Both model pictures must be loaded, whichever skin is on. Until then nothing below is drawn,
    // and the indicator, the dividers and the link areas keep their last values.
    if (!m || m->ImageAssetData().size() < 2 || !m->ImageAssetData()[0] || !m->ImageAssetData()[1])
        return;
    const QImage line = m->ImageAssetData()[0]->GetResourceBitmap();
    if (line.isNull() || m->ImageAssetData()[1]->GetResourceBitmap().isNull())
        return;
    QPainter &c = *APainter;
    const double opacity = effectiveOpacity();
    c.save();
    c.setOpacity(opacity);
    const QRectF C = GetSkinContentRect();
    c.fillRect(C, Argb(GetColor()));
    const double tt = FThickness.Value();
    // The height above the bottom line. Captions and dividers are centred in this part, while the
    // indicator stands on the bottom edge of the whole area.
    const double hb = C.height() - tt;
    if (BorderVisible()) {
        if (IsSketchSkin()) {
            // The picture's slice lines cut it into ends and a stretched middle; the middle is drawn
            // too, or the line would break off between the two ends.
            const QRectF s9 = m->ImageAssetData()[0]->Scale9;
            const QRectF centre(s9.left(), 0, std::max<qreal>(1, s9.width()), line.height());
            DrawNinePatchBitmap(c, line, centre, opacity, QRectF(C.left(), C.bottom() - 6, C.width(), 6), true, false,
                                false, true);
        } else {
            c.setPen(QPen(Argb(BorderColor()), tt, Qt::SolidLine, Qt::FlatCap));
            // The pen is centred half its width above the bottom edge, so the line fills exactly
            // the lowest tt pixels.
            c.drawLine(QPointF(tt / 2, C.bottom() - tt / 2), QPointF(C.width() - tt / 2, C.bottom() - tt / 2));
        }
    }
    const int n = int(Items().size());
    FIndicator = QRectF();
    FDividers.clear();
    if (n > 0) {
        const double w = C.width() / n;
        double x = C.left();
        for (int i = 0; i < n; ++i) {
            // The cell leaves out the divider's width at its right end. It serves both as the
            // caption's width and as the clickable area.
            const QRectF cell(QPointF(x, C.top()), QPointF(x + w - FDividerWidth, C.bottom()));
            const bool selected = i == SelectedIndex();
            if (selected) {
                // With cells 100 wide and 50 percent, the indicator is 50 wide and starts 25
                // pixels into the cell. It is painted before the caption and so lies behind it.
                const double iw = std::nearbyint(w * FIndicatorPercentWidth.Value() / 100);
                const double ih = std::min<double>(FIndicatorHeight.Value(), C.height());
                const double ix = std::nearbyint((w - iw) / 2 + x);
                FIndicator = QRectF(QPointF(ix, C.bottom() - ih), QPointF(ix + iw, C.bottom()));
                c.fillRect(FIndicator, Argb(SelectedColor()));
            }
            // Advancing here, before the divider, makes x the boundary to the next cell, which is
            // where the divider belongs. The last cell gets none.
            x += w;
            if (FDividerPercentHeight.Value() > 0 && i < n - 1) {
                const double dw = FDividerWidth;
                const double dh = FDividerPercentHeight.Value() * hb / 100;
                // Half a pen is taken off so that a line of width 1 covers whole pixels. With the
                // boundary at 100, hb at 47 and 50 percent, the divider stands at 99.5 and runs
                // from 12.5 to 34.5.
                const double xd = std::nearbyint(x) - dw / 2;
                const double y1 = std::nearbyint(hb / 2 - dh / 2) + dw / 2;
                const double y2 = std::nearbyint(hb / 2 + dh / 2) - dw / 2;
                c.setPen(QPen(Argb(FDividerColor), dw, Qt::SolidLine, Qt::FlatCap));
                const QLineF l(xd, y1, xd, y2);
                c.drawLine(l);
                FDividers << l;
            }
            ApplyCanvasFont(&c);
            // Set after ApplyCanvasFont and after the divider's pen, so this colour is in force
            // when the caption is drawn.
            if (selected)
                c.setPen(Argb(FSelectedTextColor));
            zvkinds::DrawKindText(c, QRectF(cell.left(), cell.top(), cell.width(), hb), Items()[i], HaCenter, VaMiddle,
                                  false);
            if (i < Links().Count()) {
                Links().Items(i)->Area().Coords = cell;
                SyncEntryAreaWithLink(i);
            }
        }
    }
    c.restore();
}

void TZorvAndroidTabs::PropertyToXML(pugi::xml_node ANode)
{
    TZorvTextKind::PropertyToXML(ANode);
    pugi::xml_node props = PropsOf(ANode);
    XmlSetChildStr(props, "thickness", FloatToStrInv(FThickness.Value()));
    XmlSetChildStr(props, "indicatorPercentWidth", FloatToStrInv(FIndicatorPercentWidth.Value()));
    XmlSetChildStr(props, "indicatorHeight", FloatToStrInv(FIndicatorHeight.Value()));
    XmlSetChildStr(props, "dividerPercentHeight", FloatToStrInv(FDividerPercentHeight.Value()));
    XmlSetChildStr(props, "dividerColor", ColorToXmlStr(FDividerColor));
    XmlSetChildStr(props, "selectedTextColor", ColorToXmlStr(FSelectedTextColor));
}

void TZorvAndroidTabs::XMLToProperty(pugi::xml_node ANode)
{
    TZorvTextKind::XMLToProperty(ANode);
    pugi::xml_node props = ANode.child("controlProperties");
    // Without this element the strip keeps its current values instead of taking the defaults
    // below.
    if (!props)
        return;
    enum { KThickness, KPercentWidth, KIndicatorHeight, KDividerHeight, KSelectedText, KDividerColor, KCount };
    static const TXmlNameSet names{"thickness",           "indicatorPercentWidth", "indicatorHeight",
                                   "dividerPercentHeight", "selectedTextColor",     "dividerColor"};
    pugi::xml_node k[KCount];
    XmlCollectChildren(props, names, k);
    FThickness.SetValue(zvkinds::ReadFloat(k[KThickness], IsSketchSkin() ? 2 : 1, kTabs));
    FIndicatorPercentWidth.SetValue(zvkinds::ReadFloat(k[KPercentWidth], 1, kTabs));
    FIndicatorHeight.SetValue(zvkinds::ReadFloat(k[KIndicatorHeight], 3, kTabs));
    FDividerPercentHeight.SetValue(zvkinds::ReadFloat(k[KDividerHeight], 50, kTabs));
    FSelectedTextColor = ReadTabColor(k[KSelectedText], 0xFF000000);
    FDividerColor = ReadTabColor(k[KDividerColor], 0xFF666666);
    Repaint();
}

const TZorvXmlReadNames *TZorvAndroidTabs::XmlReadNames() const
{
    // Lists the six elements that PropertyToXML writes and XMLToProperty reads; a change to one
    // has to reach the others.
    static const TZorvXmlReadNames names(&TextXmlReadNames(),
                                         {.PropertiesChildren = {"thickness", "indicatorPercentWidth", "indicatorHeight",
                                                                 "dividerPercentHeight", "dividerColor",
                                                                 "selectedTextColor"}});
    return &names;
}

// ---------------------------------------------------------------------------
// accordion

TZorvAccordion::TZorvAccordion(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                               const QString &AComTypeID, TZorvComContext AContext)
    : TZorvTextKind(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    SetBorderColor(0xFF666666);
    SetSize(QSizeF(150, 245));
    SetIsAutoDrawlSkin(BorderVisible());
    ApplyDefaultText();
    SetMultilineText(Text());
}

void TZorvAccordion::LoadModelDefaults()
{
    TZorvTextKind::LoadModelDefaults();
    if (const TZorvComModel *m = Model()) {
        // A model without an item height, or with one that is not above zero, gets rows of 29, the
        // value XMLToProperty falls back to as well.
        const double h = m->Data().value(QStringLiteral("itemHeight")).toDouble(0);
        FItemHeight = h > 0 ? float(h) : 29;
    }
    ApplyDefaultText();
    FDefaultSize = QSizeF(Width(), Height());
}

void TZorvAccordion::ApplyDefaultText()
{
    AssignTextField(MessageTable[msgComDefaultTextAccordion]);
}

void TZorvAccordion::DoSetText(const QString &)
{
    if (IsBlankText(Text()))
        ApplyDefaultText();
    UpdateTextItems(0, true);
    // While XMLToProperty runs, FKeepSize is set and the stored size must not be replaced by a
    // measured one.
    if (!FKeepSize)
        SetIsNeedMeasureSize(true);
    Repaint();
}

void TZorvAccordion::DoSetIsAutoSize(bool AValue)
{
    TZorvTextKind::DoSetIsAutoSize(AValue);
    ApplyAutoSizeModes(AValue);
}

void TZorvAccordion::DoSetSelectedIndex(int)
{
    // Another group open shows another number of rows: an auto-sized accordion follows.
    if (IsAutoSize() && !FKeepSize)
        SetIsNeedMeasureSize(true);
    Repaint();
}

void TZorvAccordion::DoSetBorderVisible(bool AValue)
{
    TZorvTextKind::DoSetBorderVisible(AValue);
    SetIsAutoDrawlSkin(AValue);
    Repaint();
}

void TZorvAccordion::DoSetIsPreview(bool AValue)
{
    TZorvTextKind::DoSetIsPreview(AValue);
    // Forgets a press from before the switch, so the first selection in the new mode is not taken
    // for a followed link.
    FDownPosHasTrigger = false;
}

void TZorvAccordion::SetSeparatorColor(quint32 AValue)
{
    FSeparatorColor = AValue;
    Repaint();
}

void TZorvAccordion::SetShowSeparator(bool AValue)
{
    FShowSeparator = AValue;
    Repaint();
}

// Lines come in two sorts: item lines, and headings, which open a group made of the item lines
// after them.
int TZorvAccordion::HeaderCount() const
{
    return int(std::count_if(Items().begin(), Items().end(), [](const QString &l) { return !IsItemLine(l); }));
}

// Gives the number, counted from 1, of the heading at or above the selected line, which is the
// open group. For heading, item, item, heading, item, index 2 gives 1 and index 4 gives 2. The
// result is 0 when nothing is selected or no heading comes before the selection.
int TZorvAccordion::SelectedHeader() const
{
    int header = 0, current = 0;
    for (int j = 0; j < Items().size() && j <= SelectedIndex(); ++j)
        if (!IsItemLine(Items()[j]))
            current = ++header;
    return SelectedIndex() < 0 ? 0 : current;
}

// Counts all headings plus the items of the open group. For heading, item, item, heading, item,
// that is 4 with the first group open, 3 with the second and 2 with none.
int TZorvAccordion::VisibleRows() const
{
    const int selected = SelectedHeader();
    int header = 0, items = 0;
    for (const QString &l : Items()) {
        if (!IsItemLine(l))
            ++header;
        else if (selected > 0 && header == selected)
            ++items;
    }
    return HeaderCount() + items;
}

void TZorvAccordion::DoMeasureSize(QPainter &ACanvas)
{
    // Item captions are indented by the width of two capital letters in the current font, so the
    // value has to be renewed when the font changes.
    FIndentation = std::ceil(QFontMetricsF(ACanvas.font()).horizontalAdvance(QStringLiteral("DD")));
    if (IsAutoSize() && !FKeepSize) {
        float w = 0;
        for (const QString &l : Items())
            w = std::max(w, zvkinds::TextWidth(ACanvas, l));
        const double h = AutoSizeHeight();
        SetSize(QSizeF(std::max<double>(w, FDefaultSize.width()), std::max(h, FDefaultSize.height())));
    }
    Repaint();
}

// Lays the lines out from top to bottom: headings up to the open one, then its items, with the
// remaining headings pushed down to the bottom edge. Items of closed groups take no room.
void TZorvAccordion::DrawContent(QPainter *APainter)
{
    TZorvTextKind::DrawContent(APainter);
    if (!APainter)
        return;
    QPainter &c = *APainter;
    const bool sketch = IsSketchSkin();
    const double opacity = effectiveOpacity();
    const double line = sketch ? 2 : 1;
    FillRoundRectWithBorder(c, LocalRect(), BorderColor(), 0, opacity, GetColor(), BorderVisible(), sketch);
    // Zero means the indentation was not measured since the last reading, so it is taken from the
    // font here.
    if (FIndentation <= 0)
        FIndentation = std::ceil(QFontMetricsF(CanvasFont()).horizontalAdvance(QStringLiteral("DD")));
    const QRectF r = LocalRect().adjusted(line, line, -line, -line);
    const double ih = FItemHeight;
    // The scroll bar narrows the item rows but not the headings.
    const double s = ShowVerticalScrollBar() ? 14 : 0;
    const int selectedHeader = SelectedHeader();
    const int visibleRows = VisibleRows();
    double y = r.top();
    int n = 0;
    bool expanded = false;
    double scrollTop = -1, scrollBottom = -1;
    c.save();
    c.setOpacity(opacity);
    const QStringList &lines = Items();
    for (int j = 0; j < lines.size(); ++j) {
        QRectF A;
        if (!IsItemLine(lines[j])) {
            ++n;
            // This is the first heading after the open group, and the free height goes in front of
            // it. One row is held back because later headings are drawn at y + ih. With 243 high,
            // rows of 29 and three headings, the first open with two items, 98 remain: y goes from
            // 88 to 157, and the last two headings stand at 186 and 215, ending at the bottom
            // edge, 244.
            if (expanded) {
                if (r.height() - visibleRows * ih > 0)
                    y += (r.height() - visibleRows * ih) - ih;
                else
                    y += r.height() - std::nearbyint(r.height() / ih) * ih;
            }
            // A heading without room gets no area, yet y still moves on below, so the headings
            // after it find no room either.
            if (y + ih > r.height()) {
                A = QRectF();
            } else {
                expanded = false;
                double sepY;
                if (n <= selectedHeader) {
                    A = QRectF(r.left(), y, r.width(), ih);
                    if (n == selectedHeader) {
                        c.fillRect(A, Argb(SelectedColor()));
                        expanded = true;
                    }
                    // The separator lies under the headings down to the open one and above those
                    // after it, so it always borders the open group's side or the next heading
                    // above.
                    sepY = A.bottom();
                } else {
                    A = QRectF(r.left(), y + ih, r.width(), ih);
                    sepY = A.top();
                }
                if (!BorderVisible())
                    A.adjust(1, 0, -1, 0);
                if (FShowSeparator)
                    DrawPixelLine(c, FSeparatorColor, sketch, r.left(), sepY, r.right(), sepY, 1, true);
                // The scroll bar spans the open group: from the row below its heading to the top
                // of the next heading.
                if (n == selectedHeader)
                    scrollTop = y + ih;
                if (n == selectedHeader + 1)
                    scrollBottom = y + ih;
                ApplyCanvasFont(&c);
                zvkinds::DrawKindText(c, A.adjusted(5, 0, -5, 0), lines[j], TextHAlign(), VaMiddle, false);
            }
            y += ih;
        } else if (expanded) {
            if (y + ih > r.height()) {
                A = QRectF();
            } else {
                // One pixel is left free above and below the row, so the selection's fill does not
                // touch its neighbours.
                A = QRectF(r.left(), y + 1, r.width() - s, ih - 2);
                if (j == SelectedIndex())
                    c.fillRect(A, Argb(SelectedColor()));
                ApplyCanvasFont(&c);
                const QRectF text(QPointF(r.left() + FIndentation, A.top()), QPointF(r.width() - s, A.bottom()));
                // The first character only marks the line as an item and is not shown.
                zvkinds::DrawKindText(c, text, lines[j].mid(1), TextHAlign(), VaMiddle, false);
                y += ih;
            }
        }
        // A heading can reach past the inner rectangle; its clickable area is cut at the bottom
        // edge, or dropped when it starts below it.
        if (!A.isEmpty()) {
            if (A.top() > r.bottom())
                A = QRectF();
            else
                A.setBottom(std::min(A.bottom(), r.bottom()));
        }
        // Runs for hidden lines too. Their area is empty, which takes away the one they had while
        // their group was open.
        if (j < Links().Count()) {
            Links().Items(j)->Area().Coords = A;
            SyncEntryAreaWithLink(j);
        }
    }
    c.restore();
    // With the last group open there is no next heading to end at, so the scroll bar runs down to
    // the end.
    if (expanded || scrollBottom < 0)
        scrollBottom = r.height();
    if (ShowVerticalScrollBar() && scrollTop >= 0)
        FVerticalScrollBarRectF = QRectF(QPointF(r.right() - s, scrollTop - line), QPointF(r.right(), scrollBottom));
}

void TZorvAccordion::MouseDown(TMouseButton AButton, TShiftState AShift, float X, float Y)
{
    // Cleared on every press, in preview or not, so a press whose release did not arrive cannot
    // affect a later one.
    FClickStartedAtPress = false;
    if (IsPreview() && IsShow()) {
        FDownPosHasTrigger = false;
        const QPointF p(X, Y);
        // The line under the pointer: through a link that leads somewhere, else through an
        // interaction entry's area.
        int line = -1;
        // The first match ends the search. The loop stops at the shorter of the two lists, because
        // the index found is used on both.
        for (int j = 0; j < Links().Count() && j < Items().size(); ++j)
            if (TZorvLink *link = Links().Items(j); link->IsValidLink() && link->ContainsPoint(p)) {
                line = j;
                break;
            }
        if (line >= 0) {
            // A heading leading to another page (or back to the one before) is followed; the
            // groups stay as they are.
            if (!IsItemLine(Items()[line]) && Links().Items(line)->LinkType == ltPageLink)
                FDownPosHasTrigger = true;
        } else if (TInteractiveEntry *entry = InteractiveEntries().GetEntryByMousePoint(p)) {
            // Found through its interaction: a click interaction starts at once, on the press.
            const TInteractiveEvent *click = entry->Data() ? entry->Data()->GetEvent(QStringLiteral("atClick")) : nullptr;
            if (click && click->IsChecked) {
                StartInteraction(QStringLiteral("atClick"), entry, nullptr);
                FClickStartedAtPress = true;
            }
        }
    }
    // Runs last, so that a selection made during the inherited handling finds FDownPosHasTrigger
    // already decided for this press.
    TZorvTextKind::MouseDown(AButton, AShift, X, Y);
}

void TZorvAccordion::MouseUp(TMouseButton AButton, TShiftState AShift, float X, float Y)
{
    // The click the press started is not started again by the release.
    const bool started = std::exchange(FClickStartedAtPress, false);
    // The previous value is put back after the inherited call instead of plain false, so a stop
    // set by someone else stays in force.
    const bool stop = IsStopTriggerInteractionByMouseUp;
    if (started)
        IsStopTriggerInteractionByMouseUp = true;
    TZorvTextKind::MouseUp(AButton, AShift, X, Y);
    IsStopTriggerInteractionByMouseUp = stop;
}

void TZorvAccordion::DoPreviewSelectItem(int AIndex)
{
    // A press on a heading that leads to another page follows the link and leaves the groups as they are.
    if (FDownPosHasTrigger) {
        TZorvComponent::DoPreviewSelectItem(AIndex);
        return;
    }
    TZorvTextKind::DoPreviewSelectItem(AIndex);
}

void TZorvAccordion::PropertyToXML(pugi::xml_node ANode)
{
    TZorvTextKind::PropertyToXML(ANode);
    pugi::xml_node props = PropsOf(ANode);
    XmlSetChildStr(props, "itemHeight", FloatToStrInv(FItemHeight));
    XmlSetChildStr(props, "separatorColor", ColorToXmlStr(FSeparatorColor));
    XmlSetChildBool(props, "showSeparator", FShowSeparator);
}

void TZorvAccordion::XMLToProperty(pugi::xml_node ANode)
{
    // Keeps the stored size while the text and selection are read: the hooks for both would
    // otherwise ask for a new measurement. It has to be taken back at the end, or auto-sizing
    // would stay off.
    FKeepSize = true;
    TZorvTextKind::XMLToProperty(ANode);
    pugi::xml_node props = ANode.child("controlProperties");
    enum { KItemHeight, KSeparatorColor, KShowSeparator, KCount };
    static const TXmlNameSet names{"itemHeight", "separatorColor", "showSeparator"};
    pugi::xml_node k[KCount];
    XmlCollectChildren(props, names, k);
    // Read as a whole number: a stored fraction gives the default.
    FItemHeight = 29;
    if (k[KItemHeight]) {
        bool ok = false;
        // The text 30 gives 30, while 30.5, 0 and -4 all leave the default of 29.
        const int v = QString::fromUtf8(k[KItemHeight].text().get()).trimmed().toInt(&ok);
        if (ok && v > 0)
            FItemHeight = float(v);
    }
    // Falls back to the border colour, which is why the inherited reading has to come first.
    FSeparatorColor = ReadTabColor(k[KSeparatorColor], BorderColor());
    FShowSeparator = zvkinds::ReadBool(k[KShowSeparator], true, kAccordion);
    // The inherited reading may have changed the border, and the automatic skin drawing follows it
    // as in DoSetBorderVisible.
    SetIsAutoDrawlSkin(BorderVisible());
    // The stored size stays: nothing to measure now but the indentation, which the next
    // drawing takes from the font as read.
    DropHeldMeasure();
    FIndentation = 0;
    FKeepSize = false;
    Repaint();
}

const TZorvXmlReadNames *TZorvAccordion::XmlReadNames() const
{
    // The three names match those in PropertyToXML and XMLToProperty and have to be kept equal to
    // them.
    static const TZorvXmlReadNames names(&TextXmlReadNames(),
                                         {.PropertiesChildren = {"itemHeight", "separatorColor", "showSeparator"}});
    return &names;
}
