/*
 * Draws and measures curly braces, a captioned group box, a subtitle, a hot spot, a pointed button
 * and a segmented popover. Constructors set the size, the ways of resizing and the default text,
 * and DrawContent later paints from the current size, text and flags. The geometry is worked out
 * in separate helpers such as Layout, FramePath, Outline and SegmentRects, so the painting code
 * only fills in their results. Braces and the popover separator keep recoloured pictures between
 * draws, and for braces a change of colour or direction must discard that copy.
 * ZvRegisterMarkKinds ties the classes to their type names.
 */
#include "UZorvComMarkKinds.h"

#include "UZorvKindRegistry.h"
#include "UZorvKindSupport.h"

#include <components/UZorvComEditorHooks.h>
#include <components/UZorvKeptXml.h>
#include <controls/UGraphicsUtils.h>
#include <document/UZorvComModels.h>
#include <foundation/ZvArgb.h>
#include <foundation/UColorUtils.h>
#include <foundation/UMessageTable.h>
#include <foundation/USysUtils.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/ZvValueForms.h>

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The callback may not be installed, so it is tested before the call; without it the answer is no.
bool ChineseUI()
{
    const auto &services = TZorvComModelManager::TextServices();
    return services.IsChineseUI && services.IsChineseUI();
}

} // namespace

// ---------------------------------------------------------------------------
// braces

TZorvBraceBase::TZorvBraceBase(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                               const QString &AComTypeID, TZorvComContext AContext)
    : TZorvTextKind(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    SetMinSize(QSizeF(10, 10));
    SetTextHAlign(HaCenter);
    // The qualified call goes past SetColor of this class, which would also drop the drawn brace
    // and repaint. Nothing has been drawn yet, so setting the colour is enough.
    TZorvTextKind::SetColor(0xFF666666);
    SetIsAutoDrawlSkin(false);
    SetIsAutoSize(false);
    SetSizeModes({SmHori, SmVert});
    // During construction a virtual call reaches no further than the class being built, so this
    // runs the brace version even when a subclass object is being made.
    ApplyDefaultText();
}

void TZorvBraceBase::ApplyDefaultText()
{
    AssignTextField(MessageTable[msgComDefaultTextHcurly]);
}

void TZorvBraceBase::SetColor(quint32 AValue)
{
    // The colour is baked into the pixels of FDrawn, so storing a new one is not enough: the old
    // picture must go too, or the brace would keep its former colour.
    TZorvTextKind::SetColor(AValue);
    DropBrace();
}

void TZorvBraceBase::DropBrace()
{
    // A null image is the sign for PrepareDraw to build the brace again. Whatever changes its
    // colour or its turn has to pass through here.
    FDrawn = QImage();
    Repaint();
}

void TZorvBraceBase::DoSetTextWordWrap(bool AValue)
{
    TZorvTextKind::DoSetTextWordWrap(AValue);
    Repaint();
}

void TZorvBraceBase::PrepareDraw(QPainter &ACanvas)
{
    TZorvTextKind::PrepareDraw(ACanvas);
    // The recoloured picture is built once and reused until DropBrace clears it.
    if (!FDrawn.isNull())
        return;
    const QImage pic = zvkinds::CataloguePicture(Model(), 0);
    // If the catalogue has no picture, FDrawn stays null. DrawContent then paints the text alone,
    // and the next PrepareDraw tries again.
    if (pic.isNull())
        return;
    QImage bmp = CreateRecoloredBitmap(pic, GetColor());
    // One catalogue picture serves both directions; the opposite one is the same picture turned by
    // half a circle.
    if (IsTurned())
        RotateBitmap(bmp, 180);
    FDrawn = bmp;
}

void TZorvBraceBase::DrawContent(QPainter *APainter)
{
    if (!APainter)
        return;
    QPainter &c = *APainter;
    QRectF brace, text;
    THoriAlign h;
    TVertAlign v;
    Layout(QSizeF(Width(), Height()), brace, text, h, v);
    c.save();
    if (!FDrawn.isNull()) {
        c.setRenderHint(QPainter::SmoothPixmapTransform, true);
        c.drawImage(brace, FDrawn);
    }
    ApplyCanvasFont(&c);
    // Layout can return a negative size for a small component. At the minimum height of 10 a
    // horizontal brace leaves 10 - 18 = -8 for the text, and the text is then skipped.
    if (text.width() > 0 && text.height() > 0)
        TZorvTextComponent::DrawLaidOutText(c, text, Text(), h, v, TextWordwrap(), LineSpacingValue());
    c.restore();
}

TZorvHCurly::TZorvHCurly(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                         TZorvComContext AContext)
    : TZorvBraceBase(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    // The height is that of the brace picture plus one input line. A null picture has height 0, so
    // without it the component is just as tall as the input line.
    SetSize(QSizeF(180, zvkinds::CataloguePicture(Model(), 0).height() + GetDefaultInputHeight()));
}

void TZorvHCurly::SetDirection(TZorvHCurlyDir AValue)
{
    if (AValue == FDirection)
        return;
    FDirection = AValue;
    DropBrace();
}

// Splits the height into a 15-unit strip for the brace and the rest for the text, with a gap of 3
// between them. At height 100 with DrBottom the brace covers 85 to 100 and the text 0 to 82;
// otherwise the brace covers 0 to 15 and the text 18 to 100. The vertical alignment pushes the
// text towards the brace, and the brace strip shrinks with a component lower than 15.
void TZorvHCurly::Layout(QSizeF ASize, QRectF &ABrace, QRectF &AText, THoriAlign &AHorz, TVertAlign &AVert) const
{
    const double W = ASize.width(), H = ASize.height();
    // Always centred across, whatever the alignment row says.
    AHorz = HaCenter;
    if (FDirection == DrBottom) {
        ABrace = QRectF(QPointF(0, std::max(H - 15, 0.0)), QPointF(W, H));
        AText = QRectF(QPointF(0, 0), QPointF(W, H - 18));
        AVert = VaBottom;
    } else {
        ABrace = QRectF(QPointF(0, 0), QPointF(W, std::min(H, 15.0)));
        AText = QRectF(QPointF(0, 18), QPointF(W, H));
        AVert = VaTop;
    }
}

void TZorvHCurly::PropertyToXML(pugi::xml_node ANode)
{
    TZorvBraceBase::PropertyToXML(ANode);
    // The direction is saved by the name of its enum value, so renaming that value changes what is
    // written to documents.
    XmlSetChildStr(zvkinds::PropertiesOf(ANode), "direction", EnumToName(FDirection));
}

void TZorvHCurly::XMLToProperty(pugi::xml_node ANode)
{
    TZorvBraceBase::XMLToProperty(ANode);
    // DrTop is handed over as the fallback value. Going through SetDirection also drops the drawn
    // brace when the direction differs from the present one.
    SetDirection(zvkinds::ReadEnum<TZorvHCurlyDir>(XmlFindChild(ANode.child("controlProperties"), "direction"), DrTop,
                                                   "HCurly"));
}

const TZorvXmlReadNames *TZorvHCurly::XmlReadNames() const
{
    // Built on the first call and kept until the program ends, so the returned pointer stays
    // valid. It extends the names of the text kinds and must list the elements that XMLToProperty
    // reads.
    static const TZorvXmlReadNames names(&TextXmlReadNames(), {.PropertiesChildren = {"direction"}});
    return &names;
}

TZorvVCurly::TZorvVCurly(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                         TZorvComContext AContext)
    : TZorvBraceBase(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    SetSize(QSizeF(100, 180));
}

void TZorvVCurly::SetDirection(TZorvVCurlyDir AValue)
{
    if (AValue == FDirection)
        return;
    FDirection = AValue;
    DropBrace();
}

// The sideways counterpart of the horizontal brace. At width 100 with DrRight the brace covers 85
// to 100 and the text 0 to 82, aligned right so that it ends near the brace; otherwise the brace
// covers 0 to 15 and the text starts at 18, aligned left. Both cases centre the text vertically.
void TZorvVCurly::Layout(QSizeF ASize, QRectF &ABrace, QRectF &AText, THoriAlign &AHorz, TVertAlign &AVert) const
{
    const double W = ASize.width(), H = ASize.height();
    AVert = VaMiddle;
    if (FDirection == DrRight) {
        ABrace = QRectF(QPointF(std::max(W - 15, 0.0), 0), QPointF(W, H));
        AText = QRectF(QPointF(0, 0), QPointF(W - 18, H));
        AHorz = HaRight;
    } else {
        ABrace = QRectF(QPointF(0, 0), QPointF(std::min(W, 15.0), H));
        AText = QRectF(QPointF(18, 0), QPointF(W, H));
        AHorz = HaLeft;
    }
}

void TZorvVCurly::PropertyToXML(pugi::xml_node ANode)
{
    TZorvBraceBase::PropertyToXML(ANode);
    XmlSetChildStr(zvkinds::PropertiesOf(ANode), "direction", EnumToName(FDirection));
}

void TZorvVCurly::XMLToProperty(pugi::xml_node ANode)
{
    TZorvBraceBase::XMLToProperty(ANode);
    SetDirection(zvkinds::ReadEnum<TZorvVCurlyDir>(XmlFindChild(ANode.child("controlProperties"), "direction"), DrLeft,
                                                   "VCurly"));
}

const TZorvXmlReadNames *TZorvVCurly::XmlReadNames() const
{
    static const TZorvXmlReadNames names(&TextXmlReadNames(), {.PropertiesChildren = {"direction"}});
    return &names;
}

// ---------------------------------------------------------------------------
// group box

TZorvGroupBox::TZorvGroupBox(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                             const QString &AComTypeID, TZorvComContext AContext)
    : TZorvTextKind(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    SetSize(QSizeF(200, 170));
    SetIsAutoDrawlSkin(false);
    SetIsAutoSize(false);
    SetSizeModes({SmHori, SmVert});
    ApplyDefaultText();
}

void TZorvGroupBox::ApplyDefaultText()
{
    // The display name is used only when the interface is Chinese and there is a model to ask;
    // otherwise the fixed caption applies.
    AssignTextField(ChineseUI() && Model() ? Model()->GetDisplayName() : QStringLiteral("GroupBox"));
}

QRectF TZorvGroupBox::GetSnapAlignInnerRect() const
{
    const IComEditorHooks *hooks = ComEditorHooks(const_cast<TZorvGroupBox *>(this));
    // Without editor hooks the margin is 0, and the whole skin content rectangle is offered for
    // snapping.
    const double m = hooks ? hooks->SnapAlignMargin() : 0;
    return GetSkinContentRect().adjusted(m, m, -m, -m);
}

// Traces the border as an open line that leaves a gap for the caption. For a 200 by 170 box with a
// caption 40 wide and 20 high and a line of 1, the top edge lies at 10.5. The path starts at x 15,
// runs left, down, right and up, and returns along the top to x 61.5, while the caption fills 18
// to 58.
QPainterPath TZorvGroupBox::FramePath(QSizeF ASize, double tw, double th, double t)
{
    const double h = std::trunc(th / 2);
    // Moving the edges in by half the line thickness keeps the whole stroke inside the component.
    const QRectF R = QRectF(QPointF(0, h), QPointF(ASize.width(), ASize.height())).adjusted(t / 2, t / 2, -t / 2, -t / 2);
    QPainterPath p;
    p.moveTo(15, R.top());
    p.lineTo(R.left(), R.top());
    p.lineTo(R.left(), R.bottom());
    p.lineTo(R.right(), R.bottom());
    p.lineTo(R.right(), R.top());
    // With a long caption the end point is held at the right edge, so the line stops at the corner
    // and does not run past it.
    p.lineTo(std::min(R.right(), R.left() + tw + 21), R.top());
    return p;
}

QRectF TZorvGroupBox::CaptionRect(QSizeF ASize, double tw, double th)
{
    const double right = tw + 15 > ASize.width() ? ASize.width() : tw + 18;
    return QRectF(QPointF(18, 0), QPointF(right, std::min(std::ceil(th), ASize.height())));
}

void TZorvGroupBox::DrawContent(QPainter *APainter)
{
    if (!APainter)
        return;
    QPainter &c = *APainter;
    c.save();
    ApplyCanvasFont(&c);
    const double t = IsSketchSkin() ? 2 : 1;
    // Measured after ApplyCanvasFont, since the size of the gap depends on the font set on the
    // painter.
    const double tw = zvkinds::TextWidth(c, Text());
    const double th = zvkinds::TextHeight(c, Text());
    const double h = std::trunc(th / 2);
    // The fill begins at half the caption height, level with the border, so the upper half of the
    // caption stands on whatever lies behind the component.
    c.fillRect(QRectF(QPointF(0, h), QPointF(Width(), Height())), Argb(GetColor()));
    c.setBrush(Qt::NoBrush);
    // Flat caps end the line exactly at the gap; square caps would reach further towards the
    // caption.
    c.setPen(QPen(Argb(BorderColor()), t, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    c.drawPath(FramePath(QSizeF(Width(), Height()), tw, th, t));
    // The frame has put its own pen on the painter, so the text settings are applied again before
    // the caption is drawn.
    ApplyCanvasFont(&c);
    zvkinds::DrawKindText(c, CaptionRect(QSizeF(Width(), Height()), tw, th), Text(), HaLeft, VaMiddle, false);
    c.restore();
}

// ---------------------------------------------------------------------------
// subtitle

TZorvSubtitle::TZorvSubtitle(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                             const QString &AComTypeID, TZorvComContext AContext)
    : TZorvTitle(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    // The constructor of TZorvTitle cannot reach this class's override, so the subtitle's own
    // default has to be set here, followed by a request for a new measurement.
    ApplyDefaultText();
    SetIsNeedMeasureSize(true);
}

void TZorvSubtitle::ApplyDefaultText()
{
    AssignTextField(MessageTable[msgComDefaultTextSubTitle]);
}

void TZorvSubtitle::DrawContent(QPainter *APainter)
{
    if (!APainter)
        return;
    APainter->save();
    ApplyCanvasFont(APainter);
    QRectF r = LocalRect();
    if (TextHAlign() == HaRight)
        r.setRight(r.right() - 4);
    zvkinds::DrawKindText(*APainter, r, Text(), TextHAlign(), VaMiddle, false);
    APainter->restore();
}

// ---------------------------------------------------------------------------
// hot spot

TZorvHotSpot::TZorvHotSpot(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                           const QString &AComTypeID, TZorvComContext AContext)
    : TZorvComponent(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    SetSize(QSizeF(48, 48));
    SetIsAutoDrawlSkin(false);
}

void TZorvHotSpot::DrawContent(QPainter *APainter)
{
    // The tint appears on the editing canvas only; either kind of preview leaves the spot
    // invisible.
    if (!APainter || IsPreview() || IsEditorPreview())
        return;
    // The alpha byte 0x20 is 32 of 255, so the red covers about an eighth and the components below
    // stay readable.
    APainter->fillRect(LocalRect().adjusted(0.5, 0.5, -0.5, -0.5), Argb(0x20FF0000));
}

void TZorvHotSpot::UpdateInspectorPropsEnabled()
{
    TZorvComponent::UpdateInspectorPropsEnabled();
    // The base settles its rows first, so these settings have the last word. Rows are found by
    // property name as plain text, and the compiler will not notice a misspelt one.
    SetPropVisibleOnInspector(QStringLiteral("IsShow"), false, false);
    SetPropVisibleOnInspector(QStringLiteral("Alpha100"), false, false);
    SetPropVisibleOnInspector(QStringLiteral("IsCommentCom"), false, true);
}

// ---------------------------------------------------------------------------
// pointy button

TPointyTypeEnum::TPointyTypeEnum(const QList<QImage> &AIcons, QObject *AOwner) : TIconEnum(AOwner)
{
    Icons() = AIcons;
}

TZorvPointyButton::TZorvPointyButton(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                                     const QString &AComTypeID, TZorvComContext AContext)
    : TZorvTextKind(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    SetIsAutoDrawlSkin(false);
    SetIsProportionAlways(false);
    ApplyDefaultText();
    SetIsAutoSize(false);
    SetSize(QSizeF(100, GetDefaultIconSize()));
    // Read back after SetSize; DoMeasureSize uses it as the least height, so automatic sizing
    // never makes the button lower than this.
    FDefaultHeight = Height();
    // Comes after SetIsAutoSize, because the hook for that setting calls ApplyAutoSizeModes.
    SetSizeModes({SmHori, SmVert});
    SetBorderColor(0xFF666666);
}

TZorvPointyButton::~TZorvPointyButton() = default;

void TZorvPointyButton::ApplyDefaultText()
{
    AssignTextField(MessageTable[msgComDefaultTextPointyButton]);
}

void TZorvPointyButton::SetPointType(THoriAlign AValue)
{
    FPointType = AValue;
    Repaint();
}

TPointyTypeEnum *TZorvPointyButton::PointyDirection()
{
    if (!FEnum)
        FEnum = std::make_unique<TPointyTypeEnum>(QList<QImage>{zvkinds::CataloguePicture(Model(), 0), zvkinds::CataloguePicture(Model(), 2), zvkinds::CataloguePicture(Model(), 4)});
    // The enum object is made on first use and then kept, so its value is refreshed on each call.
    // The button owns it through FEnum, and callers must not delete the pointer.
    FEnum->SetPointyType(FPointType);
    return FEnum.get();
}

void TZorvPointyButton::SetPointyDirection(TPointyTypeEnum *AValue)
{
    // Only the direction is taken over; the object passed in is not kept, and null changes
    // nothing.
    if (AValue)
        SetPointType(AValue->PointyType());
}

void TZorvPointyButton::SetShowMenu(bool AValue)
{
    FShowMenu = AValue;
    // The triangle is 16 units for a text size above 40 and 8 otherwise, so exactly 40 still gives
    // 8. DoMeasureSize adds this size to the width, which is why a new measurement is requested
    // next.
    FShowMenuSize = TextSize() > 40 ? 16 : 8;
    SetIsNeedMeasureSize(true);
    Repaint();
}

// The pointed end reaches its tip at half height, 12 units beyond its shoulders, and the blunt end
// has corners rounded by 4. For a rectangle 100 wide and 40 high with HaLeft, the tip is at (0,
// 20) and the shoulders are at x 12. HaCenter has no tip and gives a plain rounded rectangle.
QPainterPath TZorvPointyButton::Outline(const QRectF &r, THoriAlign APointType)
{
    const double L = r.left(), R = r.right(), T = r.top(), B = r.bottom(), cy = r.center().y();
    QPainterPath p;
    switch (APointType) {
    case HaLeft:
        p.moveTo(L, cy);
        p.lineTo(L + 12, T);
        p.lineTo(R - 4, T);
        p.quadTo(R, T, R, T + 4);
        p.lineTo(R, B - 4);
        p.quadTo(R, B, R - 4, B);
        p.lineTo(L + 12, B);
        p.closeSubpath();
        break;
    case HaCenter: p.addRoundedRect(r, 4, 4); break;
    case HaRight:
        p.moveTo(L + 4, T);
        p.lineTo(R - 12, T);
        p.lineTo(R, cy);
        p.lineTo(R - 12, B);
        p.lineTo(L + 4, B);
        p.quadTo(L, B, L, B - 4);
        p.lineTo(L, T + 4);
        p.quadTo(L, T, L + 4, T);
        p.closeSubpath();
        break;
    }
    return p;
}

QRectF TZorvPointyButton::MenuBox(const QRectF &r, float m)
{
    // Keeps 10 units free to the right of the triangle. For a button 100 wide and 40 high with
    // size 8, the box runs from x 82 to 90 and starts at y 16.
    return QRectF(r.right() - m - 10, RoundHalfEven((r.height() - m) / 2 + r.top()), m, m);
}

void TZorvPointyButton::DrawContent(QPainter *APainter)
{
    if (!APainter)
        return;
    QPainter &c = *APainter;
    QRectF r = LocalRect();
    const bool sketch = IsSketchSkin();
    c.save();
    c.setRenderHint(QPainter::Antialiasing, true);
    if (BorderVisible()) {
        const double bw = sketch ? 2 : 1;
        // The outline shrinks by half the pen width so that the border is not cut off at the
        // edges.
        r.adjust(bw / 2, bw / 2, -bw / 2, -bw / 2);
        c.setPen(QPen(Argb(BorderColor()), bw));
    } else {
        c.setPen(Qt::NoPen);
    }
    c.setBrush(Argb(GetColor()));
    c.drawPath(Outline(r, FPointType));
    double xR = r.right();
    const bool enabled = Status() == MsEnabled;
    if (FShowMenu) {
        const QRectF box = MenuBox(r, FShowMenuSize);
        c.setPen(Qt::NoPen);
        c.setBrush(Argb(enabled ? 0xFF000000 : 0xFFCCCCCC));
        c.drawPolygon(QPolygonF({box.topLeft(), QPointF(box.right(), box.center().y()), box.bottomLeft()}));
        // The text area now ends where the triangle begins, so the two do not share space.
        xR = box.left();
    }
    ApplyCanvasFont(&c);
    const double tw = std::ceil(zvkinds::TextWidth(c, Text()));
    const double L = r.left();
    QRectF text(QPointF(L, r.top()), QPointF(xR, r.bottom()));
    if (TextHAlign() == HaCenter)
        text.setLeft(L + (xR - L - tw) / 2);
    else if (TextHAlign() == HaRight)
        text.setLeft(xR - tw);
    if (sketch)
        text.setBottom(text.bottom() - 1);
    // Set after ApplyCanvasFont so that grey has the last word. It applies to any status other
    // than MsEnabled.
    if (!enabled)
        c.setPen(Argb(0xFFCCCCCC));
    zvkinds::DrawKindText(c, text, Text(), HaCenter, VaMiddle, false);
    c.restore();
}

void TZorvPointyButton::DoMeasureSize(QPainter &ACanvas)
{
    if (!IsAutoSize())
        return;
    const double extra = 31 + (FShowMenu ? FShowMenuSize : 0);
    // A text 40 wide with a menu triangle of 8 gives 40 + 39 + 12 = 91. Without the triangle it is
    // 83.
    const double w = std::ceil(zvkinds::TextWidthWithMargin(ACanvas, Text())) + extra + 12;
    const double h = std::max<double>(RoundHalfEven(zvkinds::TextHeight(ACanvas, Text())) + 2, FDefaultHeight);
    SetSize(QSizeF(w, h));
}

void TZorvPointyButton::DoSetIsAutoSize(bool AValue)
{
    TZorvTextKind::DoSetIsAutoSize(AValue);
    ApplyAutoSizeModes(AValue);
}

void TZorvPointyButton::PropertyToXML(pugi::xml_node ANode)
{
    TZorvTextKind::PropertyToXML(ANode);
    pugi::xml_node props = zvkinds::PropertiesOf(ANode);
    XmlSetChildBool(props, "showMenu", FShowMenu);
    // Saved as the number of the enum value, while the reader maps 1 and 2 by hand. Reordering
    // THoriAlign would change what is written but not how it is read.
    XmlSetChildInt(props, "direction", int(FPointType));
}

void TZorvPointyButton::XMLToProperty(pugi::xml_node ANode)
{
    TZorvTextKind::XMLToProperty(ANode);
    enum { KMenu, KDirection, KCount };
    // The nodes land in k at the position of their name in this set, so the names must stay in the
    // order of the enum above.
    static const TXmlNameSet names{"showMenu", "direction"};
    pugi::xml_node k[KCount];
    XmlCollectChildren(ANode.child("controlProperties"), names, k);
    // The base has read its part by now, which matters because SetShowMenu takes the triangle size
    // from TextSize.
    SetShowMenu(zvkinds::ReadBool(k[KMenu], false, "PointyButton"));
    const float d = zvkinds::ReadFloat(k[KDirection], 0, "PointyButton");
    // A number outside the three ends reads as the first.
    FPointType = d == 1 ? HaCenter : d == 2 ? HaRight : HaLeft;
    Repaint();
}

const TZorvXmlReadNames *TZorvPointyButton::XmlReadNames() const
{
    static const TZorvXmlReadNames names(&TextXmlReadNames(), {.PropertiesChildren = {"showMenu", "direction"}});
    return &names;
}

// ---------------------------------------------------------------------------
// popover

TZorvControlPopOver::TZorvControlPopOver(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                                         const QString &AComTypeID, TZorvComContext AContext)
    : TZorvTextKind(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    SetIsAutoDrawlSkin(false);
    SetIsAutoSize(false);
    SetSizeModes({SmHori});
    // ParentGroup is tested first because the mobile width comes from the surrounding group;
    // otherwise the width is 340.
    const bool mobile = IsMobilePlatform() && ParentGroup();
    SetSize(QSizeF(mobile ? const_cast<TZorvControlPopOver *>(this)->GetGroupGroup()->Width() : 340, GetDefaultBarHeight()));
    ApplyDefaultText();
    // Sends the default text through the ordinary setter as well, the path that leads to DoSetText
    // and its text items.
    SetMultilineText(Text());
}

void TZorvControlPopOver::DoSetText(const QString &)
{
    // The argument is not used. The split mode 1 is the same as in Segments, so item and segment
    // numbers agree.
    UpdateTextItems(1, true);
    Repaint();
}

void TZorvControlPopOver::ApplyDefaultText()
{
    AssignTextField(MessageTable[msgComDefaultTextControlPopOver]);
}

QStringList TZorvControlPopOver::Segments() const
{
    QStringList items;
    SplitText(items, 1, Text());
    return items;
}

QList<int> TZorvControlPopOver::CharacterCounts(const QStringList &ASegments)
{
    QList<int> counts;
    // An empty segment counts as one character, so it still receives some width and the total
    // stays above zero.
    for (const QString &s : ASegments)
        counts << std::max<int>(1, int(s.size()));
    return counts;
}

// Shares the width out by character count after setting aside 20 per segment, one separator each
// and 40 for the right end. For width 340, counts 4 and 4 and a separator of 2, 340 - 84 = 256
// remains, or 32 per character. Each segment is then 4 * 32 + 22 = 150 wide; they start at 0 and
// 150, and the right end begins at 300.
QList<QRectF> TZorvControlPopOver::SegmentRects(const QRectF &c, const QList<int> &ACounts, double ASeparator)
{
    QList<QRectF> rects;
    const int n = int(ACounts.size());
    int total = 0;
    for (const int k : ACounts)
        total += k;
    // Stops before a division by zero; DrawContent then has no rectangles to go through.
    if (n == 0 || total == 0)
        return rects;
    const double u = (c.width() - (n * 20 + 40 + n * ASeparator)) / total;
    double x = c.left();
    for (const int k : ACounts) {
        const QRectF S(x, c.top(), k * u + 22, c.height() - 8);
        rects << S;
        x += S.width() - 2 + ASeparator;
    }
    return rects;
}

void TZorvControlPopOver::DoMeasureSize(QPainter &ACanvas)
{
    if (!IsAutoSize())
        return;
    double sum = 0;
    // An empty segment is measured as one letter, in line with CharacterCounts, which gives it one
    // character.
    for (const QString &s : Segments())
        sum += std::ceil(zvkinds::TextWidthWithMargin(ACanvas, s.isEmpty() ? QStringLiteral("a") : s)) + 20;
    SetSize(QSizeF(sum + 40, RoundHalfEven(zvkinds::TextHeight(ACanvas, QStringLiteral("a"))) + 26));
}

void TZorvControlPopOver::DrawContent(QPainter *APainter)
{
    if (!APainter)
        return;
    QPainter &c = *APainter;
    const QRectF C = GetSkinContentRect();
    const QStringList segments = Segments();
    const QList<QRectF> rects = SegmentRects(C, CharacterCounts(segments), SeparatorWidth());
    const QImage pointer = zvkinds::CataloguePicture(Model(), 0), left = zvkinds::CataloguePicture(Model(), 1), centre = zvkinds::CataloguePicture(Model(), 2),
                 right = zvkinds::CataloguePicture(Model(), 3);
    if (FSeparator.isNull()) {
        const QImage sep = zvkinds::CataloguePicture(Model(), 4);
        // The white separator is kept after the first success; while the picture is missing, each
        // draw asks for it again.
        if (!sep.isNull())
            FSeparator = CreateRecoloredBitmap(sep, 0xFFFFFFFF);
    }
    c.save();
    c.setRenderHint(QPainter::SmoothPixmapTransform, true);
    ApplyCanvasFont(&c);
    double x = C.left();
    for (int i = 0; i < rects.size(); ++i) {
        const QRectF S = rects[i];
        if (i == SelectedIndex() && !pointer.isNull()) {
            // The pointer is centred below the segment, but one that is as wide or wider starts at
            // the segment's left edge.
            const double px = pointer.width() >= S.width() ? S.left() : S.left() + (S.width() - pointer.width()) / 2;
            // Drawn before the segment's ground. The segments end 8 units above the bottom and the
            // pointer is 9 high, so the ground covers the one unit they share.
            c.drawImage(QRectF(px, C.height() - 9, pointer.width(), 9), pointer);
        }
        const QImage &ground = i == 0 ? left : centre;
        if (!ground.isNull())
            c.drawImage(S, ground);
        const QRectF text(S.left() + 10, S.top() + 6, S.width() - 20, S.height() - 12);
        zvkinds::DrawKindText(c, text, segments[i], HaCenter, VaMiddle, false);
        // There may be fewer links than segments, so the index is checked. Link areas are updated
        // while drawing and so follow the text as painted; the coordinates must be set before they
        // are passed on to the entry.
        if (i < Links().Count()) {
            Links().Items(i)->Area().Coords = text;
            SyncEntryAreaWithLink(i);
        }
        // Repeats the step of SegmentRects: the separator starts 2 units inside the segment's
        // right edge, and the next segment follows it. Both places must change together, or gaps
        // would appear.
        x = S.left() + S.width() - 2;
        c.fillRect(QRectF(x, C.top(), SeparatorWidth(), S.height()), Qt::black);
        if (!FSeparator.isNull()) {
            const QRectF src = IsSketchSkin() ? QRectF(1, 1, FSeparator.width() - 2, FSeparator.height() - 1)
                                              : QRectF(0, 1, FSeparator.width(), FSeparator.height() - 1);
            c.drawImage(QRectF(std::trunc(x) + 0.5, std::trunc(C.top()) + 0.5, SeparatorWidth(), S.height()), FSeparator, src);
        }
        x += SeparatorWidth();
    }
    // The right end takes all the width left after the last separator, 40 units in a layout made
    // by SegmentRects.
    if (!right.isNull())
        c.drawImage(QRectF(x, C.top(), Width() - x, C.height() - 8), right);
    c.restore();
}

void ZvRegisterMarkKinds()
{
    // Kinds are registered under these exact strings, and this one contains a space that its class
    // name lacks.
    RegisterKindClass<TZorvControlPopOver>("Control PopOver");
    RegisterKindClass<TZorvHCurly>("HCurly");
    RegisterKindClass<TZorvVCurly>("VCurly");
    RegisterKindClass<TZorvGroupBox>("GroupBox");
    RegisterKindClass<TZorvSubtitle>("Subtitle");
    RegisterKindClass<TZorvHotSpot>("HotSpot");
    RegisterKindClass<TZorvPointyButton>("PointyButton");
}
