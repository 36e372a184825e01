/*
 * Lays out and paints navigation components whose text is split into items, one per button,
 * segment, link or site map box. Setting a text replaces a blank one with the kind's default, then
 * splits it into Items(). Drawing works out one rectangle per item, paints it and stores the same
 * rectangle as the area of the link with that index, so clickable areas follow the last drawing.
 * Link rows, bread crumbs and site maps also compute their own size from the text, and FKeepSize
 * holds that back while a stored component is read. Reading and writing XML call the base class
 * first and then handle the kind's own properties.
 */
#include "UZorvComNavKinds.h"

#include "UZorvKindRegistry.h"
#include "UZorvKindSupport.h"

#include <components/UZorvKeptXml.h>
#include <controls/UGraphicsUtils.h>
#include <document/UZorvComModels.h>
#include <foundation/ZvArgb.h>
#include <foundation/UColorUtils.h>
#include <foundation/UMessageTable.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/ZvValueForms.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

#include <algorithm>
#include <cstring>
#include <cmath>

namespace {

// Keys the classes are registered under at the end of the file. The button and scope bars also
// pass theirs to the value readers when they load properties.
const char *const kButtonBar = "ButtonBar";
const char *const kScopeBar = "ScopeBar";
const char *const kLinkBar = "LinkBar";
const char *const kBreadCrumbs = "BreadCrumbs";
const char *const kSiteMap = "SiteMap";

quint32 ReadColor(pugi::xml_node AChild, quint32 ADefault)
{
    return XmlUtf8ToColorDef(AChild ? AChild.text().get() : "", ADefault);
}

// Gives a null image when there is no model, the index is out of range or the entry is empty;
// *AScale9 is then left as it was. Callers test isNull() before they use the result.
QImage KindPicture(const TZorvComModel *AModel, int AIndex, QRectF *AScale9 = nullptr)
{
    if (!AModel || AIndex < 0 || AIndex >= AModel->ImageAssetData().size() || !AModel->ImageAssetData()[AIndex])
        return QImage();
    if (AScale9)
        *AScale9 = AModel->ImageAssetData()[AIndex]->Scale9;
    return AModel->ImageAssetData()[AIndex]->GetResourceBitmap();
}

// A rounded rectangle whose four corners each have their own x and y radius.
QPainterPath CornerPath(const QRectF &R, const TZorvScopeBar::TCorners &C)
{
    // Runs clockwise from the top left. arcTo() takes the box of the whole ellipse, hence the
    // doubled radii, and a sweep of -90 turns clockwise. With R 100 by 40 at the origin and a top
    // right radius of 10, the line ends at (90, 0), the box is (80, 0, 20, 20) and the arc ends at
    // (100, 10). A corner with an empty size gets no arc, so a zero radius leaves it square.
    QPainterPath p;
    p.moveTo(R.left() + C.TL.width(), R.top());
    p.lineTo(R.right() - C.TR.width(), R.top());
    if (!C.TR.isEmpty())
        p.arcTo(QRectF(R.right() - 2 * C.TR.width(), R.top(), 2 * C.TR.width(), 2 * C.TR.height()), 90, -90);
    p.lineTo(R.right(), R.bottom() - C.BR.height());
    if (!C.BR.isEmpty())
        p.arcTo(QRectF(R.right() - 2 * C.BR.width(), R.bottom() - 2 * C.BR.height(), 2 * C.BR.width(),
                       2 * C.BR.height()),
                0, -90);
    p.lineTo(R.left() + C.BL.width(), R.bottom());
    if (!C.BL.isEmpty())
        p.arcTo(QRectF(R.left(), R.bottom() - 2 * C.BL.height(), 2 * C.BL.width(), 2 * C.BL.height()), 270, -90);
    p.lineTo(R.left(), R.top() + C.TL.height());
    if (!C.TL.isEmpty())
        p.arcTo(QRectF(R.left(), R.top(), 2 * C.TL.width(), 2 * C.TL.height()), 180, -90);
    p.closeSubpath();
    return p;
}

// The site map's box picture of the current skin, loaded once per skin and shared by every map.
QImage SiteMapBox()
{
    static QString root;
    static QImage box;
    const QString now = ComModelManager().GetComponentAssetRoot();
    // A change of skin changes the asset root and so reloads the picture. A picture that failed to
    // load stays null and is tried again at the next call.
    if (root != now || box.isNull()) {
        root = now;
        box = LoadComImage(now + QStringLiteral("/Canvas"));
    }
    return box;
}

// The caller sets the font beforehand. The pen set here stays on the canvas afterwards, so code
// that draws lines next must set its own.
void CentredLine(QPainter &ACanvas, const QRectF &ARect, const QString &AText, quint32 AColor)
{
    ACanvas.setPen(Argb(AColor));
    zvkinds::DrawKindText(ACanvas, ARect, AText, HaCenter, VaMiddle, false);
}

} // namespace

// ---------------------------------------------------------------------------
// what the bars share

void TZorvHoverBar::SetShowHover(bool AValue)
{
    // The value is stored in any case; RepaintOnHoverSetting() decides just whether the change is
    // painted at once.
    FShowHover = AValue;
    if (RepaintOnHoverSetting())
        Repaint();
}

void TZorvHoverBar::SetHoveredColor(quint32 AValue)
{
    FHoveredColor = AValue;
    if (RepaintOnHoverSetting())
        Repaint();
}

void TZorvHoverBar::SetSelectedTextColor(quint32 AValue)
{
    // An unchanged colour is skipped unless the kind repaints on hover settings, in which case
    // even the same value causes a repaint.
    if (FSelectedTextColor == AValue && !RepaintOnHoverSetting())
        return;
    FSelectedTextColor = AValue;
    Repaint();
}

void TZorvHoverBar::SetThickness(TRange *ARange)
{
    FThickness.CopyFrom(ARange);
    Repaint();
}

bool TZorvHoverBar::IsHoveredRect(const QRectF &ARect) const
{
    // The flag is needed besides the position: DoMouseLeave() clears the flag but leaves FPointer
    // at the last point, which may still lie in a segment.
    return FPointerInside && ARect.contains(FPointer);
}

void TZorvHoverBar::MouseMove(TShiftState AShift, float X, float Y)
{
    // The dispatcher hands every move over the component here: that is the pointer the hover follows.
    FPointer = QPointF(X, Y);
    // The position is compared with the local rectangle, so a move reported from outside the
    // component ends the hover too. Both fields are set before the base handler runs.
    FPointerInside = LocalRect().contains(FPointer);
    TZorvTextKind::MouseMove(AShift, X, Y);
    // The pointer affects the picture only while hovering is shown, so other moves cost no
    // repaint.
    if (FShowHover)
        Repaint();
}

void TZorvHoverBar::DoMouseLeave()
{
    FPointerInside = false;
    TZorvTextKind::DoMouseLeave();
    if (FShowHover)
        Repaint();
}

void TZorvHoverBar::DoSetText(const QString &)
{
    // The argument is ignored and the text is read back through Text(). The default must be in
    // place before UpdateTextItems(), or the items would be split from the blank text.
    if (IsBlankText(Text()))
        ApplyDefaultText();
    UpdateTextItems(1, true);
    Repaint();
}

// ---------------------------------------------------------------------------
// button bar

TZorvButtonBar::TZorvButtonBar(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                               const QString &AComTypeID, TZorvComContext AContext)
    : TZorvHoverBar(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    SetIsAutoDrawlSkin(false);
    SetBorderColor(0xFF666666);
    SetColor(0x00FFFFFF);
    // Selected text starts in the ordinary text colour, which is also the fallback when the colour
    // is read from XML.
    FSelectedTextColor = TextColor();
    // On a mobile platform a bar placed directly in the root group spans that group's whole width;
    // anywhere else it starts 340 wide.
    const float w = IsMobilePlatform() && ParentGroup() && ParentGroup()->IsRootGroup() ? ParentGroup()->Width() : 340;
    SetSize(QSizeF(w, GetDefaultButtonHeight()));
    ApplyDefaultText();
    // ApplyDefaultText() assigns just the text field. Passing the same text to SetText() sends it
    // through the normal setter as well.
    SetText(Text());
}

void TZorvButtonBar::ApplyDefaultText()
{
    AssignTextField(MessageTable[msgComDefaultTextButtonBar]);
}

float TZorvButtonBar::OutlineWidth() const
{
    // A hidden border counts as width 0, so SegmentRects() then applies no inset. The sketch skin
    // uses 2 whatever the thickness property holds.
    if (!BorderVisible())
        return 0;
    return IsSketchSkin() ? 2 : FThickness.Value();
}

void TZorvButtonBar::DoSetBorderVisible(bool AValue)
{
    TZorvHoverBar::DoSetBorderVisible(AValue);
    Repaint();
}

void TZorvButtonBar::UpdateInspectorPropsEnabled()
{
    TZorvHoverBar::UpdateInspectorPropsEnabled();
    // OutlineWidth() ignores the thickness in the sketch skin, so the property is hidden there.
    SetPropVisibleOnInspector(QStringLiteral("Thickness"), !IsSketchSkin(), true);
}

QList<QRectF> TZorvButtonBar::SegmentRects() const
{
    QList<QRectF> out;
    const int n = int(Items().size());
    if (n == 0)
        return out;
    // The common width is rounded and the last segment takes up the difference. Six items in 340
    // with a border of 1 give 57 each; the last runs from 285.5 to 339.5 and is 54 wide.
    const double s = std::nearbyint(Width() / n);
    const double t = OutlineWidth();
    for (int i = 0; i < n; ++i) {
        // The inset of half the border keeps the outline inside the component, as the pen is
        // centred on the rectangle's edge. Neighbours share an edge, so their borders fall on one
        // line.
        QRectF r(i * s + t / 2, t / 2, s, Height() - t);
        if (i == n - 1)
            r.setRight(Width() - t / 2);
        out << r;
    }
    return out;
}

void TZorvButtonBar::DrawContent(QPainter *APainter)
{
    TZorvHoverBar::DrawContent(APainter);
    if (!APainter)
        return;
    QPainter &c = *APainter;
    const double t = OutlineWidth();
    const QList<QRectF> rects = SegmentRects();
    c.save();
    c.setOpacity(effectiveOpacity());
    ApplyCanvasFont(&c);
    for (int i = 0; i < rects.size(); ++i) {
        const QRectF &r = rects[i];
        const bool selected = i == SelectedIndex();
        // Selection wins over hovering, and hovering over the bar's own colour.
        const quint32 fill = selected                                ? SelectedColor()
                             : (FShowHover && IsHoveredRect(r)) ? FHoveredColor
                                                                     : GetColor();
        c.fillRect(r, Argb(fill));
        if (t > 0) {
            c.setPen(QPen(Argb(BorderColor()), t, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
            c.setBrush(Qt::NoBrush);
            c.drawRect(r);
        }
        CentredLine(c, r, Items()[i], selected ? FSelectedTextColor : TextColor());
        // There may be fewer links than items; segments beyond the last link are drawn but get no
        // area. The area is set before SyncEntryAreaWithLink() is called for the same index.
        if (i < Links().Count()) {
            Links().Items(i)->Area().Coords = r;
            SyncEntryAreaWithLink(i);
        }
    }
    c.restore();
}

void TZorvButtonBar::PropertyToXML(pugi::xml_node ANode)
{
    TZorvHoverBar::PropertyToXML(ANode);
    pugi::xml_node props = PropsOf(ANode);
    // These child names must match the ones in XMLToProperty() and XmlReadNames(); a new property
    // needs an entry in all three places.
    XmlSetChildStr(props, "thickness", FloatToStrInv(FThickness.Value()));
    XmlSetChildBool(props, "showHover", FShowHover);
    XmlSetChildStr(props, "hoveredColor", ColorToXmlStr(FHoveredColor));
    XmlSetChildStr(props, "selectedTextColor", ColorToXmlStr(FSelectedTextColor));
}

void TZorvButtonBar::XMLToProperty(pugi::xml_node ANode)
{
    TZorvHoverBar::XMLToProperty(ANode);
    pugi::xml_node props = ANode.child("controlProperties");
    if (!props)
        return;
    // The enumerators index k, which is filled in the order of the names below, so both lists must
    // keep the same order.
    enum { KThickness, KShowHover, KHoveredColor, KSelectedTextColor, KCount };
    static const TXmlNameSet names{"thickness", "showHover", "hoveredColor", "selectedTextColor"};
    pugi::xml_node k[KCount];
    XmlCollectChildren(props, names, k);
    FThickness.SetValue(zvkinds::ReadFloat(k[KThickness], IsSketchSkin() ? 2 : 1, kButtonBar));
    FShowHover = zvkinds::ReadBool(k[KShowHover], false, kButtonBar);
    FHoveredColor = ReadColor(k[KHoveredColor], 0x4041C7D6);
    // The fallback is TextColor() as it stands after the base class has read the node, so the base
    // call has to come first.
    FSelectedTextColor = ReadColor(k[KSelectedTextColor], TextColor());
    Repaint();
}

const TZorvXmlReadNames *TZorvButtonBar::XmlReadNames() const
{
    // Built at the first call and kept for the life of the program, so the returned pointer stays
    // valid. The text kind's names are chained in front of the bar's own.
    static const TZorvXmlReadNames names(
        &TextXmlReadNames(), {.PropertiesChildren = {"thickness", "showHover", "hoveredColor", "selectedTextColor"}});
    return &names;
}

// ---------------------------------------------------------------------------
// scope bar

TZorvScopeBar::TZorvScopeBar(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                             const QString &AComTypeID, TZorvComContext AContext)
    : TZorvHoverBar(AParentGroup, AZOrder, AComData, AComTypeID, AContext),
      FRadius([this] { return std::min(Width(), Height()); },
              [this] {
                  // Reports a changed radius to the page worker under the property's name. There
                  // may be no worker, so the pointer is tested.
                  if (IPageWorker *w = GetPageWorker())
                      w->NotifyPropertiesChange(this, {QStringLiteral("Radius")}, false);
              })
{
    FRadius.Radius()->CopyFromNewDatas(100, 0, 100000, 1);
    // The start value is 100 as a percentage, the same pair XMLToProperty() falls back to.
    FRadius.InitValue(100, true);
    SetIsAutoDrawlSkin(false);
    SetMinSize(QSizeF(50, 24));
    SetSizeModes({SmHori, SmVert});
    SetBorderColor(0xFF666666);
    SetColor(0x00FFFFFF);
    FSelectedTextColor = 0xFF000000;
    const float w = IsMobilePlatform() && ParentGroup() && ParentGroup()->IsRootGroup() ? ParentGroup()->Width() : 340;
    SetSize(QSizeF(w, GetDefaultBarHeight()));
    ApplyDefaultText();
    SetText(Text());
}

void TZorvScopeBar::ApplyDefaultText()
{
    AssignTextField(MessageTable[msgComDefaultTextScopeBar]);
}

void TZorvScopeBar::SetRadius(TRange *ARange)
{
    FRadius.SetRadius(ARange);
    Repaint();
}

void TZorvScopeBar::SetRadiusIsPercent(bool AValue)
{
    FRadius.SetIsPercent(AValue);
    Repaint();
}

void TZorvScopeBar::SetBorderColor(quint32 AValue)
{
    TZorvHoverBar::SetBorderColor(AValue);
    // FOutline holds the picture in the old colour. Emptying it makes PrepareDraw() recolour the
    // original at the next paint.
    FOutline = QImage();
    Repaint();
}

void TZorvScopeBar::DoResized()
{
    TZorvHoverBar::DoResized();
    // The radius is tied to the shorter side, so it is checked again once the base class has taken
    // the new size.
    FRadius.VerifyRadius();
}

void TZorvScopeBar::UpdateInspectorPropsEnabled()
{
    TZorvHoverBar::UpdateInspectorPropsEnabled();
    const bool sketch = IsSketchSkin();
    // In the sketch skin the corners come from the picture's data and the outline from the picture
    // itself, so the radius and thickness values would have no effect there.
    for (const char *name : {"RadiusIsPercent", "Radius", "Thickness", "BorderVisible"})
        SetPropVisibleOnInspector(QString::fromLatin1(name), !sketch, false);
    SetPropVisibleOnInspector(QStringLiteral("BorderVisible"), !sketch, true);
}

void TZorvScopeBar::PrepareDraw(QPainter &ACanvas)
{
    TZorvHoverBar::PrepareDraw(ACanvas);
    // The recoloured picture is kept between paints and rebuilt only when it is null. The colour's
    // alpha is forced to opaque. DrawContent() stops while this picture is null, in the other
    // skins as well.
    if (FOutline.isNull()) {
        const QImage picture = KindPicture(Model(), 0);
        if (!picture.isNull())
            FOutline = CreateRecoloredBitmap(picture, BorderColor() | 0xFF000000u);
    }
}

QSizeF TZorvScopeBar::ParseRadiusText(const QString &AText)
{
    static const QRegularExpression split(QStringLiteral("[,()]"));
    // The first field is empty; the x and y radius follow, however the text brackets them.
    QStringList parts = AText.split(split);
    // "(30,10)" splits into an empty field, "30", "10" and another empty field; dropping the empty
    // ones leaves the two radii, 30 across and 10 down. Fewer than two fields give square corners.
    parts.removeFirst();
    parts.removeAll(QString());
    if (parts.size() < 2)
        return QSizeF(0, 0);
    // Invariant numbers a double holds: "inf", "nan" and "1e400" read as text that is no number.
    const auto x = TryStrToDoubleInv(parts[0]), y = TryStrToDoubleInv(parts[1]);
    // One unreadable number discards both, so a corner never gets a radius in one direction alone
    // from a failed read.
    return x && y ? QSizeF(*x, *y) : QSizeF(0, 0);
}

QList<QRectF> TZorvScopeBar::SegmentRects() const
{
    QList<QRectF> out;
    const int n = int(Items().size());
    if (n == 0)
        return out;
    // Truncating keeps the segments within the bar. Three items in 340 give 113 each, and the last
    // pixel column belongs to no segment; the background covers it, being painted over the whole
    // bar.
    const double s = std::trunc(Width() / n);
    for (int i = 0; i < n; ++i)
        out << QRectF(i * s, 0, s, Height());
    return out;
}

TZorvScopeBar::TCorners TZorvScopeBar::SegmentCorners(int AIndex, int ACount) const
{
    QSizeF left, right;
    // The sketch skin takes separate left and right radii from its first picture's data, or 30 by
    // 10 and 10 by 10 without one. Other skins use one circular radius for both ends.
    if (IsSketchSkin()) {
        const TZorvComModel *m = Model();
        const bool has = m && !m->ImageAssetData().isEmpty() && m->ImageAssetData()[0];
        left = has ? ParseRadiusText(m->ImageAssetData()[0]->Data.value(QStringLiteral("leftRadius")).toString())
                   : QSizeF(30, 10);
        right = has ? ParseRadiusText(m->ImageAssetData()[0]->Data.value(QStringLiteral("rightRadius")).toString())
                    : QSizeF(10, 10);
    } else {
        const double r = UsedRadius();
        left = right = QSizeF(r, r);
    }
    TCorners c;
    // Only the ends of the bar are rounded. With three segments the first gets the left corners,
    // the last the right ones and the middle stays square. A single segment has the left radii on
    // both sides.
    if (AIndex == 0) {
        c.TL = c.BL = left;
        if (ACount == 1)
            c.TR = c.BR = left;
    }
    if (AIndex == ACount - 1 && ACount >= 2)
        c.TR = c.BR = right;
    return c;
}

void TZorvScopeBar::DrawContent(QPainter *APainter)
{
    TZorvHoverBar::DrawContent(APainter);
    if (!APainter || FOutline.isNull() || Items().isEmpty())
        return;
    QPainter &c = *APainter;
    const bool sketch = IsSketchSkin();
    const double pw = FThickness.Value();
    const double opacity = effectiveOpacity();
    c.save();
    c.setOpacity(opacity);
    c.setRenderHint(QPainter::Antialiasing, true);
    // background
    {
        // The sketch background uses fixed radii, equal to the left fallback in SegmentCorners().
        const double rx = sketch ? 30 : UsedRadius(), ry = sketch ? 10 : UsedRadius();
        QPainterPath bg;
        bg.addRoundedRect(LocalRect(), rx, ry);
        c.fillPath(bg, Argb(GetColor()));
    }
    const QList<QRectF> rects = SegmentRects();
    const int n = int(rects.size());
    TCorners last;
    ApplyCanvasFont(&c);
    for (int i = 0; i < n; ++i) {
        QRectF r = rects[i];
        const TCorners corners = SegmentCorners(i, n);
        // Kept for the border below, which is drawn after the loop. There is at least one segment
        // here, as an empty bar has already returned.
        last = corners;
        const bool selected = i == SelectedIndex();
        if (selected) {
            // This changes r itself, so the caption and the link's area of the selected segment
            // use the rounded rectangle too.
            RoundRectF(r);
            c.fillPath(CornerPath(r, corners), Argb(SelectedColor()));
        } else if (FShowHover && IsHoveredRect(r)) {
            c.fillPath(CornerPath(r, corners), Argb(FHoveredColor));
        }
        CentredLine(c, r, Items()[i], selected ? FSelectedTextColor : TextColor());
        if (i < Links().Count()) {
            Links().Items(i)->Area().Coords = r;
            SyncEntryAreaWithLink(i);
        }
    }
    if (BorderVisible()) {
        if (sketch) {
            // The stretchable middle of the picture in its own pixels: 30 is kept at the left and
            // right, 15 at the top and bottom. A picture of 100 by 50 would have its centre at
            // (30, 15) with size 40 by 20.
            const QRectF centre(30, 15, FOutline.width() - 60, FOutline.height() - 30);
            DrawNinePatchBitmap(c, FOutline, centre, opacity, LocalRect());
        } else {
            // The path is moved in by half the pen so that the whole stroke stays inside the
            // component.
            const QRectF border = LocalRect().adjusted(pw / 2, pw / 2, -pw / 2, -pw / 2);
            auto reduce = [&](QSizeF s) {
                // The path follows the middle of the stroke, so its radius is half a pen smaller:
                // 12 with a thickness of 2 becomes 11. A radius no larger than the thickness is
                // left alone.
                return UsedRadius() > pw ? QSizeF(std::max(0.0, s.width() - pw / 2), std::max(0.0, s.height() - pw / 2))
                                         : s;
            };
            // The outline takes the radii of the last drawn segment at its four corners.
            TCorners o;
            // A single segment supplies its top left radius. With several, the last one has no
            // left corners, so its top right radius is used; square segments give a square border.
            const QSizeF any = !last.TL.isEmpty() ? last.TL : !last.TR.isEmpty() ? last.TR : QSizeF(0, 0);
            o.TL = o.TR = o.BR = o.BL = reduce(any);
            c.setPen(QPen(Argb(BorderColor()), pw));
            c.setBrush(Qt::NoBrush);
            c.drawPath(CornerPath(border, o));
        }
    }
    c.restore();
}

void TZorvScopeBar::PropertyToXML(pugi::xml_node ANode)
{
    TZorvHoverBar::PropertyToXML(ANode);
    pugi::xml_node props = PropsOf(ANode);
    XmlSetChildStr(props, "thickness", FloatToStrInv(FThickness.Value()));
    XmlSetChildStr(props, "radius", FloatToStrInv(FRadius.Value()));
    XmlSetChildBool(props, "radiusIsPercent", FRadius.IsPercent());
    XmlSetChildBool(props, "showHover", FShowHover);
    XmlSetChildStr(props, "hoveredColor", ColorToXmlStr(FHoveredColor));
    XmlSetChildStr(props, "selectedTextColor", ColorToXmlStr(FSelectedTextColor));
}

void TZorvScopeBar::XMLToProperty(pugi::xml_node ANode)
{
    TZorvHoverBar::XMLToProperty(ANode);
    pugi::xml_node props = ANode.child("controlProperties");
    if (!props)
        return;
    enum { KThickness, KRadius, KPercent, KShowHover, KHoveredColor, KSelectedTextColor, KCount };
    static const TXmlNameSet names{"thickness",  "radius",       "radiusIsPercent",
                                   "showHover", "hoveredColor", "selectedTextColor"};
    pugi::xml_node k[KCount];
    XmlCollectChildren(props, names, k);
    FThickness.SetValue(zvkinds::ReadFloat(k[KThickness], IsSketchSkin() ? 2 : 1, kScopeBar));
    // Value and percent flag are set in one call, because the number means something different
    // under each flag.
    FRadius.InitValue(zvkinds::ReadFloat(k[KRadius], 100, kScopeBar), zvkinds::ReadBool(k[KPercent], true, kScopeBar));
    FShowHover = zvkinds::ReadBool(k[KShowHover], false, kScopeBar);
    FHoveredColor = ReadColor(k[KHoveredColor], 0x4041C7D6);
    // The fallback here is opaque black, as in the constructor, and not the text colour the button
    // bar uses.
    FSelectedTextColor = ReadColor(k[KSelectedTextColor], 0xFF000000);
    Repaint();
}

const TZorvXmlReadNames *TZorvScopeBar::XmlReadNames() const
{
    static const TZorvXmlReadNames names(&TextXmlReadNames(),
                                         {.PropertiesChildren = {"thickness", "radius", "radiusIsPercent", "showHover",
                                                                 "hoveredColor", "selectedTextColor"}});
    return &names;
}

// ---------------------------------------------------------------------------
// link bar and bread crumbs

void TZorvLinkRow::SetGAP(TRange *ARange)
{
    FGap.CopyFrom(ARange);
    // The gaps are part of the row's width, so a new gap needs a new measurement.
    SetIsNeedMeasureSize(true);
    Repaint();
}

void TZorvLinkRow::DoSetText(const QString &)
{
    if (IsBlankText(Text()))
        ApplyDefaultText();
    UpdateTextItems(1, true);
    // XMLToProperty() sets FKeepSize while it reads, so a text that arrives from there asks for no
    // measurement and cannot replace the stored size.
    if (!FKeepSize)
        SetIsNeedMeasureSize(true);
    Repaint();
}

void TZorvLinkRow::PropertyToXML(pugi::xml_node ANode)
{
    TZorvTextKind::PropertyToXML(ANode);
    XmlSetChildStr(PropsOf(ANode), "gap", FloatToStrInv(FGap.Value()));
}

void TZorvLinkRow::XMLToProperty(pugi::xml_node ANode)
{
    // The stored size is the one its text gave when saved: reading keeps it.
    FKeepSize = true;
    // The flag must already be set here, as the base class reads the common text properties during
    // this call.
    TZorvTextKind::XMLToProperty(ANode);
    pugi::xml_node props = ANode.child("controlProperties");
    // Several kinds share this reader, so the name comes from TypeID(). The byte array behind the
    // pointer lives until the end of this statement and must not be kept longer. Without
    // properties, child() on the null node gives another null node and the default of 12 applies.
    const float gap = zvkinds::ReadFloat(props.child("gap"), 12, TypeID().toLatin1().constData());
    FGap.CopyFromNewDatas(gap, 12, 40, 4);
    FKeepSize = false;
    DropHeldMeasure();
    Repaint();
}

const TZorvXmlReadNames *TZorvLinkRow::XmlReadNames() const
{
    static const TZorvXmlReadNames names(&TextXmlReadNames(), {.PropertiesChildren = {"gap"}});
    return &names;
}

TZorvLinkBar::TZorvLinkBar(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                           const QString &AComTypeID, TZorvComContext AContext)
    : TZorvLinkRow(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    FGap.CopyFromNewDatas(12, 10, 40, 4);
    SetIsAutoDrawlSkin(false);
    SetSizeModes({});
    TZorvLinkRow::SetColor(0xFF666666);
    // The original picture is kept apart from the coloured copy, so a later colour change always
    // starts from unaltered pixels.
    FRule = KindPicture(Model(), 0);
    ApplyDefaultText();
    SetText(Text());
}

void TZorvLinkBar::ApplyDefaultText()
{
    AssignTextField(MessageTable[msgComDefaultTextLinkBar]);
}

void TZorvLinkBar::SetColor(quint32 AValue)
{
    TZorvLinkRow::SetColor(AValue);
    // Drops the copy in the old colour; PrepareDraw() makes a new one before the next drawing.
    FRuleColored = QImage();
    Repaint();
}

void TZorvLinkBar::PrepareDraw(QPainter &ACanvas)
{
    TZorvLinkRow::PrepareDraw(ACanvas);
    if (FRuleColored.isNull() && !FRule.isNull())
        FRuleColored = CreateRecoloredBitmap(FRule, GetColor() | 0xFF000000u);
}

void TZorvLinkBar::DoMeasureSize(QPainter &ACanvas)
{
    if (FKeepSize)
        return;
    double w = 0;
    // The widths are rounded one by one exactly as DrawContent() does, so the last item ends at
    // the component's edge. Items of 40.4 and 50.6 with a gap of 12 give 40 + 51 + 12 = 103.
    for (const QString &item : Items())
        w += std::nearbyint(QFontMetricsF(ACanvas.font()).horizontalAdvance(item));
    // The lower limit of 0 keeps an empty row from counting minus one gap.
    w += std::max<qsizetype>(0, Items().size() - 1) * FGap.Value();
    // The first item's height stands for the row; without items the present height is kept.
    const double h = Items().isEmpty() ? Height() : zvkinds::TextHeight(ACanvas, Items()[0]);
    SetSize(QSizeF(std::max(1.0, w), h));
}

void TZorvLinkBar::DrawContent(QPainter *APainter)
{
    TZorvLinkRow::DrawContent(APainter);
    if (!APainter)
        return;
    QPainter &c = *APainter;
    c.save();
    c.setOpacity(effectiveOpacity());
    ApplyCanvasFont(&c);
    const QFontMetricsF fm(c.font());
    // The uncoloured picture serves as a stand-by while no coloured copy exists. If both are null,
    // the items keep their gaps but get no separator.
    const QImage &rule = FRuleColored.isNull() ? FRule : FRuleColored;
    // The list describes the latest drawing, so it starts empty each time.
    FSeparators.clear();
    double x = 0;
    const float gap = FGap.Value();
    for (int i = 0; i < Items().size(); ++i) {
        const double w = std::nearbyint(fm.horizontalAdvance(Items()[i]));
        const QRectF r(x, 0, w, Height());
        // The selected item takes the component's colour, the one the separators are tinted with.
        CentredLine(c, r, Items()[i], i == SelectedIndex() ? GetColor() : TextColor());
        if (i < Links().Count()) {
            Links().Items(i)->Area().Coords = r;
            SyncEntryAreaWithLink(i);
        }
        if (i + 1 < Items().size() && !rule.isNull()) {
            // Centred in the gap after the item: with the item ending at 40, a gap of 12 and a
            // picture 2 wide, it starts at 40 + 6 - 1 = 45. It stays 2 clear of the top and
            // bottom.
            const QRectF sep(x + w + gap / 2 - rule.width() / 2.0, 2, rule.width(), Height() - 4);
            c.setRenderHint(QPainter::SmoothPixmapTransform, true);
            c.drawImage(sep, rule);
            FSeparators << sep;
        }
        x += w + gap;
    }
    c.restore();
}

TZorvBreadCrumbs::TZorvBreadCrumbs(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                                   const QString &AComTypeID, TZorvComContext AContext)
    : TZorvLinkRow(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    SetIsAutoDrawlSkin(false);
    SetSizeModes({});
    ApplyDefaultText();
    SetText(Text());
}

void TZorvBreadCrumbs::ApplyDefaultText()
{
    AssignTextField(MessageTable[msgComDefaultTextBreadCrumbs]);
}

void TZorvBreadCrumbs::DoMeasureSize(QPainter &ACanvas)
{
    if (FKeepSize)
        return;
    double w = 0;
    for (const QString &item : Items())
        w += zvkinds::TextWidth(ACanvas, item);
    w += std::max<qsizetype>(0, Items().size() - 1) * FGap.Value();
    double h = Items().isEmpty() ? 0 : zvkinds::TextHeight(ACanvas, Items()[0]);
    // The separator may be taller than the text, so the row is at least as high as the glyph.
    h = std::max<double>(h, SeparatorGlyph.height());
    SetSize(QSizeF(std::max(1.0, w), std::max(1.0, h)));
}

void TZorvBreadCrumbs::DrawContent(QPainter *APainter)
{
    TZorvLinkRow::DrawContent(APainter);
    if (!APainter || Items().isEmpty())
        return;
    QPainter &c = *APainter;
    c.save();
    c.setOpacity(effectiveOpacity());
    ApplyCanvasFont(&c);
    const float gap = FGap.Value();
    const double h = zvkinds::TextHeight(c, Items()[0]);
    double x = 0;
    const int n = int(Items().size());
    for (int i = 0; i < n; ++i) {
        // The font is set afresh for each item, because the underline put on the previous one
        // would otherwise carry over to the last.
        ApplyCanvasFont(&c);
        const bool last = i == n - 1;
        QFont f = c.font();
        // Every crumb but the last is underlined like a link; the last one is drawn plain and in
        // black.
        if (!last)
            f.setUnderline(true);
        c.setFont(f);
        const double w = zvkinds::TextWidth(c, Items()[i]);
        const double top = std::floor((Height() - h) / 2);
        const QRectF r(x, top, w, h);
        c.setPen(Argb(last ? 0xFF000000u : TextColor()));
        zvkinds::DrawKindText(c, r, Items()[i], HaLeft, VaMiddle, false);
        if (!last && !SeparatorGlyph.isNull()) {
            // The glyph is drawn at its own size, with smoothing turned off.
            c.setRenderHint(QPainter::SmoothPixmapTransform, false);
            c.drawImage(QPointF(x + w + gap / 2 - SeparatorGlyph.width() / 2.0,
                                (Height() - SeparatorGlyph.height()) / 2.0),
                        SeparatorGlyph);
        }
        if (i < Links().Count()) {
            // The area covers the item's text alone, so the gap and its separator belong to no
            // link.
            Links().Items(i)->Area().Coords = r;
            SyncEntryAreaWithLink(i);
        }
        x += w + gap;
    }
    c.restore();
}

// ---------------------------------------------------------------------------
// site map

namespace {

/** The dashes a line starts with (its level), four characters compared at a time: a deep map's
 *  lines are mostly dashes. */
int LeadingDashes(const QString &ALine)
{
    const ushort *p = ALine.utf16();
    const qsizetype n = ALine.size();
    // Four UTF-16 dashes in one number. All four units are equal, so the value is the same in
    // either byte order.
    constexpr quint64 kFourDashes = 0x002D002D002D002DULL;
    qsizetype i = 0;
    for (; i + 4 <= n; i += 4) {
        quint64 four;
        // Copying the bytes avoids reading a 64-bit number through a pointer that is aligned for
        // 16-bit units only.
        std::memcpy(&four, p + i, sizeof four);
        if (four != kFourDashes)
            break;
    }
    // Counts the rest one at a time. For "-----A" the first block gives 4, a second block would
    // pass the end, and this loop adds the fifth dash.
    while (i < n && p[i] == u'-')
        ++i;
    return int(i);
}

} // namespace

TZorvSiteMap::TZorvSiteMap(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                           const QString &AComTypeID, TZorvComContext AContext)
    : TZorvTextKind(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    SetSizeModes({});
    SetIsAutoDrawlSkin(false);
    FBox = SiteMapBox();
    FLineWidth = 2;
    if (const TZorvComModel *m = Model()) {
        // The line thickness comes from the first entry of the skin's list in the model, else from
        // the first picture's data, else it is 2.
        const QJsonArray list = m->Data().value(IsSketchSkin() ? QStringLiteral("sketch") : QStringLiteral("wireframe"))
                                    .toArray();
        if (!list.isEmpty())
            FLineWidth = float(list.first().toObject().value(QStringLiteral("thickness")).toDouble(2));
        else if (!m->ImageAssetData().isEmpty() && m->ImageAssetData()[0])
            FLineWidth = float(m->ImageAssetData()[0]->Data.value(QStringLiteral("thickness")).toDouble(2));
    }
    // Lines of odd thickness are moved by half a pixel so that their edges fall on pixel borders:
    // a thickness of 1 or 3 gives 0.5, and 2 gives 0.
    FLineOffset = int(FLineWidth) % 2 == 1 ? 0.5f : 0.f;
    ApplyDefaultText();
    SetMultilineText(Text());
}

TZorvSiteMap::~TZorvSiteMap() = default;

void TZorvSiteMap::ApplyDefaultText()
{
    AssignTextField(MessageTable[msgComDefaultTextSiteMap]);
}

void TZorvSiteMap::DoSetText(const QString &)
{
    if (IsBlankText(Text()))
        ApplyDefaultText();
    // The items must be split anew before BuildTree(), which reads the levels from the leading
    // dashes and then writes the items back without them.
    UpdateTextItems(0, true);
    BuildTree();
    Repaint();
}

void TZorvSiteMap::BuildErrorTree()
{
    FNodes.clear();
    const QString text = Text();
    // One item, link and entry, the component's text left as it is.
    AssignTextField(QStringLiteral("E"));
    // The one-letter text makes the split yield a single item; the user's text is put back
    // straight after, so a faulty map can still be edited.
    UpdateTextItems(0, true);
    AssignTextField(text);
    QStringList items = Items();
    if (items.isEmpty())
        items << QString();
    // The prompt replaces the letter as the item shown. The list was filled above if it was empty,
    // so index 0 exists.
    items[0] = MessageTable[msgComDefaultTextSiteMapErrorPrompt];
    SetItems(items);
    if (Links().Count() > 0)
        Links().Items(0)->Title = MessageTable[msgLink];
    auto node = std::make_unique<TZorvNode>();
    node->FText = items[0];
    // The result is a tree of one node on level 0, which measuring and drawing treat like any
    // other root.
    FNodes.push_back(std::move(node));
    FMaxLevel = 0;
    FIsError = true;
}

/** Levels below the top a site map shows at most, as deep as groups nest on a page. */
constexpr int kMaxSiteMapLevels = 200;

void TZorvSiteMap::BuildTree()
{
    FNodes.clear();
    FIsError = false;
    FMaxLevel = 0;
    QStringList items = Items();
    std::vector<bool> present;
    int roots = 0;
    for (int i = 0; i < items.size(); ++i) {
        // A reference into items: the entry is overwritten further down in this pass, so line must
        // not be used after that.
        const QString &line = items[i];
        const int level = LeadingDashes(line);
        // Measuring, placing and drawing go down the levels by recursion: a map deeper than
        // any site is shown as one that does not form a tree.
        if (level > kMaxSiteMapLevels) {
            BuildErrorTree();
            return;
        }
        // present notes which levels occur. It grows to the deepest one met, and a level that was
        // skipped stays false.
        if (int(present.size()) <= level)
            present.resize(level + 1, false);
        present[level] = true;
        FMaxLevel = std::max(FMaxLevel, level);
        if (level == 0)
            ++roots;
        QString box = line.mid(level);
        // A backslash followed by the letter r stands for a line break inside a box, since real
        // line breaks separate the boxes.
        if (box.contains(u'\\'))
            box.replace(QStringLiteral("\\r"), QStringLiteral("\n"));
        // A line of dashes alone still makes a box, with a single space as its text.
        if (box.isEmpty())
            box = QStringLiteral(" ");
        items[i] = box;
        auto node = std::make_unique<TZorvNode>();
        node->FText = box;
        // The line number is also the index of the node's link, which DrawNode() relies on.
        node->FIndex = i;
        node->FLevel = level;
        FNodes.push_back(std::move(node));
    }
    SetItems(items);
    const bool allLevels = std::all_of(present.begin(), present.end(), [](bool b) { return b; });
    // A tree needs exactly one line without dashes and no unused level between it and the deepest.
    // Anything else shows the error prompt.
    if (roots != 1 || !allLevels || FNodes.empty()) {
        BuildErrorTree();
        return;
    }
    // One pass with the open parents on a stack gives the children the line walk gives: a line
    // one level deeper than the stack's top is its child, deeper ones are passed over.
    std::vector<TZorvNode *> open;
    for (auto &n : FNodes) {
        // Removes siblings and deeper nodes, whose subtrees end here. For levels 0, 1, 2, 1 the
        // last line removes the 2 and the first 1 and becomes a child of the root.
        while (!open.empty() && open.back()->FLevel >= n->FLevel)
            open.pop_back();
        if (!open.empty() && open.back()->FLevel == n->FLevel - 1)
            open.back()->AddChild(n.get());
        open.push_back(n.get());
    }
    // Levels can all occur and still not connect: in 0, 1, 2, 3, 1, 3 the last line follows a 1
    // and finds no parent. This also catches a root that is not the first line, so FNodes.front()
    // can be taken as the root from here on.
    for (size_t i = 1; i < FNodes.size(); ++i)
        if (!FNodes[i]->FParenNode) {
            BuildErrorTree();
            return;
        }
}

float TZorvSiteMap::MeasureNode(QPainter &ACanvas, TZorvNode &ANode)
{
    const QStringList lines = ANode.FText.split(QLatin1Char('\n'));
    float tw = 0;
    for (const QString &l : lines)
        tw = std::max(tw, zvkinds::TextWidth(ACanvas, l));
    ANode.FTextWidth = tw;
    ANode.FTextHeight = float(lines.size()) * zvkinds::TextHeight(ACanvas, QStringLiteral("^p"));
    // Text 100 wide gives 140, text 30 wide gives the minimum of 80. BoxRect() later takes 20 off
    // as the space between neighbours, which leaves 10 on each side of a wide text.
    const float boxWidth = std::max(80.f, tw + 40);
    ANode.FRect = QRectF(0, 0, boxWidth, 0);
    float sum = 0;
    for (TZorvNode *child : ANode.FChildItems)
        sum += MeasureNode(ACanvas, *child);
    // A column is as wide as its children together or its own box, whichever is more: three
    // children of 80 under a box of 140 give 240. Widths are settled from the bottom up, before
    // any position is known.
    const float width = std::max(sum, boxWidth);
    ANode.FNodeRect.setWidth(width);
    return width;
}

void TZorvSiteMap::PlaceColumns(TZorvNode &ANode, float ALeft)
{
    const float w = float(ANode.FNodeRect.width());
    ANode.FNodeRect.moveLeft(ALeft);
    ANode.FNodeRect.setWidth(w);
    // Children are packed from the parent's left edge without gaps. Any space left over is shared
    // out by CentreChildren().
    float x = ALeft;
    for (TZorvNode *child : ANode.FChildItems) {
        PlaceColumns(*child, x);
        x += float(child->FNodeRect.width());
    }
}

// Moves everything below ANode but not ANode itself.
void TZorvSiteMap::ShiftSubtree(TZorvNode &ANode, float ADx)
{
    for (TZorvNode *child : ANode.FChildItems) {
        child->FNodeRect.translate(ADx, 0);
        ShiftSubtree(*child, ADx);
    }
}

void TZorvSiteMap::CentreChildren(TZorvNode &ANode)
{
    if (!ANode.FChildItems.empty()) {
        const double span = ANode.FChildItems.back()->FNodeRect.right() - ANode.FChildItems.front()->FNodeRect.left();
        // A parent of 200 over a single child of 80 leaves 120, so the child and all below it move
        // right by 60. The children are then treated in the same way from their new places.
        const double diff = ANode.FNodeRect.width() - span;
        if (diff > 0)
            ShiftSubtree(ANode, float(diff / 2));
    }
    for (TZorvNode *child : ANode.FChildItems)
        CentreChildren(*child);
}

void TZorvSiteMap::DoMeasureSize(QPainter &ACanvas)
{
    if (FNodes.empty())
        BuildTree();
    if (FNodes.empty())
        return;
    TZorvNode &root = *FNodes.front();
    // The next three calls depend on their order: columns need the measured widths, and centring
    // needs the placed columns. The canvas must already carry the component's font.
    MeasureNode(ACanvas, root);
    PlaceColumns(root, 0);
    CentreChildren(root);
    FLevelHeights.assign(FMaxLevel + 1, 0);
    for (auto &n : FNodes) {
        // Boxes leave 10 above and below the text and are at least 50 high: two lines of 16 give
        // 52. Each box keeps its own height, while its level takes the highest.
        const float h = std::nearbyint(std::max(n->FTextHeight + 20, 50.f));
        n->FRect.setHeight(h);
        if (n->FLevel <= FMaxLevel)
            FLevelHeights[n->FLevel] = std::max(FLevelHeights[n->FLevel], h);
    }
    // The layout above is done in either case; the flag protects just the component's size.
    if (FKeepSize)
        return;
    // Levels are 50 apart. Heights of 50, 52 and 50 give 2 * 50 + 152 = 252.
    float height = float(FMaxLevel) * 50;
    for (float h : FLevelHeights)
        height += h;
    // The last 20 of the root's column is the space BoxRect() leaves to the right of a box, so it
    // is not counted.
    SetSize(QSizeF(std::max(1.0, root.FNodeRect.width() - 20), height));
}

float TZorvSiteMap::BandTop(int ALevel) const
{
    float y = 0;
    // Adds up the levels above with their spaces: with heights 50 and 52, level 2 starts at 50 +
    // 50 + 52 + 50 = 202.
    for (int l = 0; l < ALevel && l < int(FLevelHeights.size()); ++l)
        y += FLevelHeights[l] + 50;
    return y;
}

QRectF TZorvSiteMap::BoxRect(const TZorvNode &ANode) const
{
    // The full width is centred in the column, but the 20 is taken off at the right. A box of 140
    // in a column from 0 to 240 covers 50 to 170, so its middle is 110, 10 left of the column's.
    // The connecting lines allow for this with their - 10.
    const double left = ANode.FNodeRect.left() + (ANode.FNodeRect.width() - ANode.FRect.width()) / 2;
    return QRectF(std::nearbyint(left), std::nearbyint(BandTop(ANode.FLevel)),
                  std::nearbyint(ANode.FRect.width() - 20), std::nearbyint(ANode.FRect.height()));
}

void TZorvSiteMap::DrawNode(QPainter &ACanvas, const TZorvNode &ANode)
{
    QPainter &c = ACanvas;
    const float y = BandTop(ANode.FLevel);
    const float levelHeight = ANode.FLevel < int(FLevelHeights.size()) ? FLevelHeights[ANode.FLevel] : 50;
    // The height of the horizontal connector, halfway down the space below the level: with y at 0
    // and a level 50 high, 100 - 25 = 75, less the half pixel for odd lines.
    const double b = std::nearbyint(y + levelHeight + 50) - FLineOffset - 25;
    const QRectF box = BoxRect(ANode);
    // The white goes on before the box picture and the text, which would otherwise be covered.
    c.fillRect(box, Qt::white);
    DrawNinePatchBitmap(c, FBox, QRectF(5, 5, FBox.width() - 10, FBox.height() - 10), c.opacity(), box);
    if (ANode.FIndex < Links().Count()) {
        Links().Items(ANode.FIndex)->Area().Coords = box;
        SyncEntryAreaWithLink(ANode.FIndex);
    }
    const QRectF block(box.center().x() - ANode.FTextWidth / 2, box.center().y() - ANode.FTextHeight / 2,
                       ANode.FTextWidth, ANode.FTextHeight);
    ApplyCanvasFont(&c);
    c.setPen(Argb(TextColor()));
    c.drawText(block, Qt::AlignCenter, ANode.FText);
    const double cx = std::trunc(ANode.FNodeRect.left() + ANode.FNodeRect.width() / 2 - 10) + FLineOffset;
    // Set after the text, which needs its own pen. The flat cap ends a line exactly at its end
    // point.
    c.setPen(QPen(Argb(0xFF666666), FLineWidth, Qt::SolidLine, Qt::FlatCap));
    if (!ANode.FChildItems.empty()) {
        // Starts at the bottom of this node's own box, which may be higher up than the bottom of
        // its level.
        c.drawLine(QPointF(cx, y + box.height()), QPointF(cx, b));
        auto childX = [](const TZorvNode *n) {
            return std::trunc(n->FNodeRect.left() + n->FNodeRect.width() / 2 - 10);
        };
        // Reaches half a line width past the outer children's lines, so the corners are filled in
        // spite of the flat caps.
        c.drawLine(QPointF(childX(ANode.FChildItems.front()) + FLineOffset - FLineWidth / 2, b),
                   QPointF(childX(ANode.FChildItems.back()) + FLineOffset + FLineWidth / 2, b));
    }
    // The child's half of the connector: 25 up from its level's top is where the parent drew the
    // horizontal line.
    if (ANode.FParenNode)
        c.drawLine(QPointF(cx, std::nearbyint(y) - 25), QPointF(cx, y));
    for (const TZorvNode *child : ANode.FChildItems)
        DrawNode(c, *child);
}

void TZorvSiteMap::DrawContent(QPainter *APainter)
{
    TZorvTextKind::DrawContent(APainter);
    if (!APainter || FBox.isNull() || FNodes.empty())
        return;
    if (FLevelHeights.empty()) {
        // Laid out at its first drawing when it was read without a canvas; its stored size stays.
        FKeepSize = true;
        // The font has to be set before measuring, as the text widths are taken from this painter.
        ApplyCanvasFont(APainter);
        DoMeasureSize(*APainter);
        FKeepSize = false;
    }
    QPainter &c = *APainter;
    c.save();
    c.setOpacity(effectiveOpacity());
    DrawNode(c, *FNodes.front());
    c.restore();
}

void TZorvSiteMap::XMLToProperty(pugi::xml_node ANode)
{
    FKeepSize = true;
    TZorvTextKind::XMLToProperty(ANode);
    // Empty level heights mark the layout as out of date, and DrawContent() then measures again.
    // Without this the boxes would be placed by the heights of the former text.
    FLevelHeights.clear();
    FKeepSize = false;
    // The tree is laid out again at the next drawing; the stored size is the one its text gave.
    DropHeldMeasure();
    Repaint();
}

void ZvRegisterNavigationKinds()
{
    RegisterKindClass<TZorvButtonBar>(kButtonBar);
    RegisterKindClass<TZorvScopeBar>(kScopeBar);
    RegisterKindClass<TZorvLinkBar>(kLinkBar);
    RegisterKindClass<TZorvBreadCrumbs>(kBreadCrumbs);
    RegisterKindClass<TZorvSiteMap>(kSiteMap);
    RegisterKindClass<TZorvTabBar>("Tab");
    RegisterKindClass<TZorvVerticalTabBar>("VerticalTabBar");
    RegisterKindClass<TZorvAndroidTabs>("Tabs");
    RegisterKindClass<TZorvAccordion>("Accordion");
}
