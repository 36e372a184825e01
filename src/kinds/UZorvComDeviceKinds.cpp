/*
 * Implements the mobile controls: switches, status and navigation bars, action bars, the keyboard
 * and fixed pictures. Each kind sets colours and size in its constructor, paints itself in
 * DrawContent, and extends its base class's XML reading and writing with its own elements. The
 * bars cache a recoloured picture that must be dropped whenever a colour it depends on changes.
 * Kinds that belong at a page edge implement PlaceOnMobilePage, which fits them to the page width.
 * ZvRegisterDeviceKinds at the end ties the classes to their type names.
 */
#include "UZorvComDeviceKinds.h"

#include "UZorvKindRegistry.h"
#include "UZorvKindSupport.h"

#include <components/UZorvComInput.h>
#include <components/UZorvKeptXml.h>
#include <controls/UGraphicsUtils.h>
#include <document/UZorvComModels.h>
#include <document/UZorvInteractiveData.h>
#include <foundation/ZvArgb.h>
#include <foundation/UColorUtils.h>
#include <foundation/UMessageTable.h>
#include <foundation/UXmlNodeHelper.h>
#include <controls/UAppRes.h>
#include <foundation/HalvikLogger.h>
#include <foundation/ZvValueForms.h>

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// Writes the colour as a decimal number, alpha included: 0xFF000000 becomes "4278190080".
// ReadColor parses base ten, so a hexadecimal text here would not survive a reload.
QString ColorText(quint32 AColor)
{
    return QString::number(AColor);
}

// A colour element: a missing one gives the default, one that is no unsigned number is logged and gives it too.
quint32 ReadColor(pugi::xml_node AChild, quint32 ADefault, const char *AKind)
{
    // A missing element and an empty one both end up as an empty text and give the default without
    // a log entry.
    const char *t = AChild ? AChild.text().get() : "";
    if (!*t)
        return ADefault;
    bool ok = false;
    // toUInt refuses a sign, letters and anything above 4294967295. "-1" therefore counts as
    // unreadable and is logged.
    const quint32 v = QString::fromUtf8(t).trimmed().toUInt(&ok);
    if (ok)
        return v;
    // The three texts go into one arg call, which replaces all markers in a single pass. Chained
    // calls could mistake a "%2" inside the stored value for a marker.
    WriteLog(QStringLiteral("%1: the value \"%2\" of \"%3\" cannot be read; its default is taken")
                 .arg(QString::fromLatin1(AKind), QString::fromUtf8(t), QString::fromUtf8(AChild.name())));
    return ADefault;
}

// The root group's size, the component's own without a page.
QSizeF RootSize(TZorvComponent *ACom)
{
    // The parent is tested first, so the root is only asked for when the component sits in a
    // group.
    if (!ACom->ParentGroup())
        return QSizeF(ACom->Width(), ACom->Height());
    const TZorvComponent *root = ACom->GetGroupGroup();
    return QSizeF(root->Width(), root->Height());
}

} // namespace

// ---------------------------------------------------------------------------
// switches

TZorvSwitchBase::TZorvSwitchBase(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                                 const QString &AComTypeID, TZorvComContext AContext, QSizeF ASize)
    : TZorvStaticCom(AParentGroup, AZOrder, AComData, AComTypeID, AContext, ASize)
{
}

void TZorvSwitchBase::SetIsOpen(bool AValue)
{
    FIsOpen = AValue;
    Repaint();
}

void TZorvSwitchBase::SetOnColor(quint32 AValue)
{
    FOnColor = AValue;
    Repaint();
}

void TZorvSwitchBase::SetOffColor(quint32 AValue)
{
    FOffColor = AValue;
    Repaint();
}

// The state is flipped before the event is chosen, so the event names the new state: a closed
// switch becomes open and fires "atSwitchOn". With the order reversed it would report the state
// just left.
void TZorvSwitchBase::DoPreviewSwitch()
{
    TZorvStaticCom::DoPreviewSwitch();
    SetIsOpen(!FIsOpen);
    TriggerInteraction(FIsOpen ? QStringLiteral("atSwitchOn") : QStringLiteral("atSwitchOff"),
                       InputState().CurrentHoverTrigger, false);
}

// Does not call the base version, so a switch offers just these three events as triggers.
void TZorvSwitchBase::FillEventsSupported(QList<TEventReco> &AList)
{
    AddSupportedEvent(AList, QStringLiteral("atSwitchOn"), MessageTable[msgEventSwitchOn], ecExtand, true);
    AddSupportedEvent(AList, QStringLiteral("atSwitchOff"), MessageTable[msgEventSwitchOff], ecExtand, true);
    AddSupportedEvent(AList, QStringLiteral("atLoad"), MessageTable[msgEventLoad], ecBasic, false);
}

void TZorvSwitchBase::FillEventsAllowedAsTarget(QList<TEventReco> &AList)
{
    // The qualified call switches off virtual dispatch. A plain FillEventsSupported would land in
    // the override above and offer the switch's own on and off events to components that target
    // it.
    TZorvComponent::FillEventsSupported(AList);
}

void TZorvSwitchBase::PropertyToXML(pugi::xml_node ANode)
{
    TZorvStaticCom::PropertyToXML(ANode);
    pugi::xml_node props = zvkinds::PropertiesOf(ANode);
    XmlSetChildBool(props, "isOpen", FIsOpen);
    XmlSetChildStr(props, "onColor", ColorText(FOnColor));
    XmlSetChildStr(props, "offColor", ColorText(FOffColor));
}

void TZorvSwitchBase::XMLToProperty(pugi::xml_node ANode)
{
    TZorvStaticCom::XMLToProperty(ANode);
    pugi::xml_node props = ANode.child("controlProperties");
    // Any type other than "Switch" is treated as the pill switch. The name serves the log messages
    // of the reads below.
    const char *kind = TypeID() == QLatin1String("Switch") ? "Switch" : "SwitchIOS";
    // The pill switch reads nothing from an element without properties: it stays as made.
    if (!props && TypeID() != QLatin1String("Switch"))
        return;
    // A "Switch" without properties still gets here. Children of a null pugi node are null too, so
    // all three reads give their defaults.
    SetIsOpen(zvkinds::ReadBool(props.child("isOpen"), ReadDefaultOpen(), kind));
    SetOnColor(ReadColor(props.child("onColor"), ReadDefaultOnColor(), kind));
    SetOffColor(ReadColor(props.child("offColor"), ReadDefaultOffColor(), kind));
}

const TZorvXmlReadNames *TZorvSwitchBase::XmlReadNames() const
{
    // Built on the first call and shared by all switches, so the returned pointer stays valid. The
    // names have to match the elements XMLToProperty reads.
    static const TZorvXmlReadNames names(&BaseXmlReadNames(),
                                         {.PropertiesChildren = {"isOpen", "onColor", "offColor"}});
    return &names;
}

TZorvSwitch::TZorvSwitch(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                         const QString &AComTypeID, TZorvComContext AContext)
    : TZorvSwitchBase(AParentGroup, AZOrder, AComData, AComTypeID, AContext, QSizeF(78, 24))
{
    // The virtual defaults are asked for here and not in TZorvSwitchBase's constructor, because
    // during the base constructor the overrides of this class are not yet in effect.
    FOnColor = ReadDefaultOnColor();
    FOffColor = ReadDefaultOffColor();
    SetColor(IsSketchSkin() ? 0xFFC3C3C3 : 0xFFDDDDDD);
    SetBorderColor(0xFF666666);
    SetBorderVisible(true);
    SetIsAutoDrawlSkin(false);
}

quint32 TZorvSwitch::ReadDefaultOnColor() const
{
    // In the sketch skin the on and off defaults are the same grey, so only the side of the filled
    // half and its text show the state.
    return IsSketchSkin() ? 0xFF999999 : 0xFF41C7DB;
}

quint32 TZorvSwitch::ReadDefaultOffColor() const
{
    return IsSketchSkin() ? 0xFF999999 : 0xFFC0C0C0;
}

// Insets by the border and takes one half, the right one when open. At 78 by 24 with the plain
// border the inside is 76 wide: closed covers x 1 to 39, open 39 to 77. The sketch border takes 2
// per side, which leaves halves of 37.
QRectF TZorvSwitch::StateRect() const
{
    QRectF r = LocalRect();
    if (BorderVisible()) {
        const double b = IsSketchSkin() ? 2 : 1;
        r.adjust(b, b, -b, -b);
    }
    r.setWidth(r.width() / 2);
    if (FIsOpen)
        r.translate(r.width(), 0);
    return r;
}

void TZorvSwitch::DrawContent(QPainter *APainter)
{
    if (!APainter)
        return;
    APainter->save();
    // The whole ground comes first; the coloured half and its text are painted over it.
    FillRoundRectWithBorder(*APainter, LocalRect(), BorderColor(), 0, 1, GetColor(), BorderVisible(),
                            IsSketchSkin());
    const QRectF half = StateRect();
    APainter->fillRect(half, Argb(FIsOpen ? FOnColor : FOffColor));
    QFont font;
    font.setBold(true);
    // A pixel size, unlike a point size, does not vary with the resolution of the paint device.
    font.setPixelSize(14);
    APainter->setFont(font);
    APainter->setPen(Argb(0xFFFFFFFF));
    APainter->drawText(half, Qt::AlignCenter | Qt::TextSingleLine,
                       FIsOpen ? QStringLiteral("ON") : QStringLiteral("OFF"));
    APainter->restore();
}

TZorvIosSwitch::TZorvIosSwitch(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                               const QString &AComTypeID, TZorvComContext AContext)
    : TZorvSwitchBase(AParentGroup, AZOrder, AComData, AComTypeID, AContext, QSizeF(48, 26))
{
    FOnColor = ReadDefaultOnColor();
    FOffColor = 0xFFDDDDDD;
    SetBorderColor(0xFF666666);
    SetBorderVisible(false);
    SetIsAutoDrawlSkin(false);
    // Qt applies this flag to child items; the switch's own painting is not clipped by it.
    setFlag(ItemClipsChildrenToShape, true);
}

quint32 TZorvIosSwitch::ReadDefaultOnColor() const
{
    return IsSketchSkin() ? 0xFF999999 : 0xFF4AD662;
}

// A square as high as the inset bar, moved to one end. With a stroke of 1 on 48 by 26 the inset is
// 1.5 and the side 23. Closed puts the left edge at 1.5; open puts it at 48 - 23 - 2 + 0.5 = 23.5,
// so the knob ends 1.5 before the right edge.
QRectF TZorvIosSwitch::KnobRect() const
{
    const double t = StrokeThickness();
    QRectF r = LocalRect().adjusted(t / 2 + 1, t / 2 + 1, -(t / 2 + 1), -(t / 2 + 1));
    const double side = r.height();
    const double left = FIsOpen ? Width() - side - 2 + t / 2 : t / 2 + 1;
    return QRectF(left, r.top(), side, side);
}

void TZorvIosSwitch::DrawContent(QPainter *APainter)
{
    if (!APainter)
        return;
    const double t = StrokeThickness();
    APainter->save();
    APainter->setRenderHint(QPainter::Antialiasing, true);
    QRectF r = LocalRect();
    APainter->setPen(Qt::NoPen);
    APainter->setBrush(Argb(FIsOpen ? FOnColor : FOffColor));
    // A corner radius of half the height turns both ends into half circles.
    APainter->drawRoundedRect(r, r.height() / 2, r.height() / 2);
    // A pen straddles its path, so the outline is moved in by half a stroke to keep the border
    // inside the component.
    r.adjust(t / 2, t / 2, -t / 2, -t / 2);
    if (BorderVisible()) {
        APainter->setBrush(Qt::NoBrush);
        APainter->setPen(QPen(Argb(BorderColor()), t));
        APainter->drawRoundedRect(r, r.height() / 2, r.height() / 2);
    }
    // The border may have left a pen set; without this reset the knob would get an outline when
    // the border is visible.
    APainter->setPen(Qt::NoPen);
    APainter->setBrush(Argb(0xFFFFFFFF));
    APainter->drawEllipse(KnobRect());
    APainter->restore();
}

// ---------------------------------------------------------------------------
// status and navigation bars

TZorvMobileBarBase::TZorvMobileBarBase(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                                       const QString &AComTypeID, TZorvComContext AContext)
    : TZorvStaticCom(AParentGroup, AZOrder, AComData, AComTypeID, AContext, QSizeF())
{
    // No usable size is passed to the base: the status and navigation bars set theirs in their own
    // constructors, where the page width or the picture's height is known.
    SetIsAutoDrawlSkin(false);
}

float TZorvMobileBarBase::NewBarWidth() const
{
    return IsMobilePlatform() ? float(PageSize().width()) : 340.f;
}

// A null image marks the cache as stale, and PrepareDraw builds it again. Every change to
// something the drawing depends on has to come through here.
void TZorvMobileBarBase::DropDrawing()
{
    FDrawing = QImage();
}

void TZorvMobileBarBase::SetColor(quint32 AValue)
{
    TZorvStaticCom::SetColor(AValue);
    // In automatic mode the picture is tinted to contrast with the background, so a new background
    // makes the cached one wrong.
    DropDrawing();
}

void TZorvMobileBarBase::SetIsAutoTextColor(bool AValue)
{
    if (AValue == FIsAutoTextColor)
        return;
    FIsAutoTextColor = AValue;
    UpdateInspectorPropsEnabled();
    DropDrawing();
    Repaint();
}

// The colour is stored in automatic mode too, where it has no visible effect; it comes into use
// once automatic mode is switched off.
void TZorvMobileBarBase::SetForegroundColor(quint32 AValue)
{
    if (AValue == FForegroundColor)
        return;
    FForegroundColor = AValue;
    DropDrawing();
    Repaint();
}

// The colour for content painted directly, such as the status bar's clock. In automatic mode a
// light ground gives black and any other gives white, whatever foreground colour is stored.
quint32 TZorvMobileBarBase::ContentColor() const
{
    if (!FIsAutoTextColor)
        return FForegroundColor;
    return IsLightColor(GetColor()) ? 0xFF000000 : 0xFFFFFFFF;
}

void TZorvMobileBarBase::UpdateInspectorPropsEnabled()
{
    TZorvStaticCom::UpdateInspectorPropsEnabled();
    SetPropEnableOnInspector(QStringLiteral("ForegroundColor"), !FIsAutoTextColor);
}

QImage TZorvMobileBarBase::SourcePicture() const
{
    return zvkinds::CataloguePicture(Model(), 0);
}

// Fills the cache that DrawContent only reads, so it has to run before painting. Without a source
// picture the cache stays null, the next call tries again, and DrawGround reports an empty
// rectangle.
void TZorvMobileBarBase::PrepareDraw(QPainter &)
{
    if (!FDrawing.isNull())
        return;
    const QImage src = SourcePicture();
    if (src.isNull())
        return;
    FDrawing = FIsAutoTextColor ? CreateContrastBitmap(src, GetColor()) : CreateRecoloredBitmap(src, FForegroundColor);
}

// Paints the background and returns where the picture goes: full width, centred vertically, empty
// when there is no picture.
QRectF TZorvMobileBarBase::DrawGround(QPainter &ACanvas, bool ATruncatedTop)
{
    ACanvas.fillRect(LocalRect(), Argb(GetColor()));
    if (FDrawing.isNull())
        return QRectF();
    // A picture higher than the bar is squeezed to the bar's height. Otherwise it keeps its own
    // and the rest is split: a 17 high picture in a bar of 20.5 starts at 1.75, or at 1.5 when the
    // difference is truncated first.
    const double h = std::min<double>(FDrawing.height(), Height());
    const double top = ATruncatedTop ? std::trunc(Height() - h) / 2 : (Height() - h) / 2;
    return QRectF(0, top, Width(), h);
}

void TZorvMobileBarBase::PropertyToXML(pugi::xml_node ANode)
{
    TZorvStaticCom::PropertyToXML(ANode);
    pugi::xml_node props = ANode.child("controlProperties");
    // Here the properties node is only looked up, not asked for through PropertiesOf as in the
    // switches, so without one neither value is written.
    if (!props)
        return;
    XmlSetChildStr(props, "ForegroundColor", ColorText(FForegroundColor));
    XmlSetChildBool(props, "IsAutoTextColor", FIsAutoTextColor);
}

void TZorvMobileBarBase::XMLToProperty(pugi::xml_node ANode)
{
    TZorvStaticCom::XMLToProperty(ANode);
    pugi::xml_node props = ANode.child("controlProperties");
    if (!props)
        return;
    // The byte array must outlive the reads below, which only receive a pointer into it.
    const QByteArray kind = TypeID().toLatin1();
    FForegroundColor = ReadColor(props.child("ForegroundColor"), 0xFFFFFFFF, kind.constData());
    FIsAutoTextColor = zvkinds::ReadBool(props.child("IsAutoTextColor"), true, kind.constData());
    // The fields above are set directly and not through their setters, so the stale drawing has to
    // be dropped here.
    DropDrawing();
    Repaint();
}

const TZorvXmlReadNames *TZorvMobileBarBase::XmlReadNames() const
{
    static const TZorvXmlReadNames names(&BaseXmlReadNames(),
                                         {.PropertiesChildren = {"ForegroundColor", "IsAutoTextColor"}});
    return &names;
}

TZorvStatusBar::TZorvStatusBar(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                               const QString &AComTypeID, TZorvComContext AContext)
    : TZorvMobileBarBase(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    SetMinSize(QSizeF(260, 16));
    SetSizeModes({SmHori, SmVert});
    SetColor(0xFF000000);
    SetSize(QSizeF(NewBarWidth(), 20));
}

// Only the width follows the page; the height, 20 on a new bar, stays as it is.
void TZorvStatusBar::PlaceOnMobilePage(const QSizeF &APageSize)
{
    SetPoisition(0, 0);
    SetWidth(float(APageSize.width()));
}

void TZorvStatusBar::DrawContent(QPainter *APainter)
{
    if (!APainter)
        return;
    APainter->save();
    const QRectF dst = DrawGround(*APainter, true);
    if (!dst.isEmpty()) {
        // The widths of the picture's two end parts. They stay 0 unless there is a model with a
        // first asset entry.
        double left = 0, right = 0;
        if (Model() && !Model()->ImageAssetData().isEmpty() && Model()->ImageAssetData()[0]) {
            left = Model()->ImageAssetData()[0]->Scale9.left();
            right = Model()->ImageAssetData()[0]->Scale9.right();
        }
        DrawThreePartBitmap(*APainter, FDrawing, dst, left, right, false, 1);
    }
    // Painted independently of the picture, so the clock appears even when the catalogue has none.
    if (ShowsClock()) {
        QFont font(ComModelManager().FontFamily());
        font.setWeight(QFont::Normal);
        // Six tenths of the height, at most 12 and at least 1, because Qt wants a pixel size above
        // zero. A bar 20 high gives 12, one 16 high gives 9.
        font.setPixelSize(std::max(1, int(std::min<double>(0.6 * Height(), 12))));
        APainter->setFont(font);
        APainter->setPen(Argb(ContentColor()));
        APainter->drawText(LocalRect(), Qt::AlignCenter | Qt::TextSingleLine, QStringLiteral("4:20 PM"));
    }
    APainter->restore();
}

TZorvNavigationBar::TZorvNavigationBar(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                                       const QString &AComTypeID, TZorvComContext AContext)
    : TZorvMobileBarBase(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    SetMinSize(QSizeF(260, 48));
    SetSizeModes({SmHori, SmVert});
    SetColor(IsSketchSkin() ? 0xFF999999 : 0xFF000000);
    // The virtual call already reaches this class's SourcePicture, since its own constructor is
    // running. The picture's height becomes the bar's height, with a fixed value when there is no
    // picture.
    const QImage pic = SourcePicture();
    SetSize(QSizeF(NewBarWidth(), pic.isNull() ? 46 : pic.height()));
}

QImage TZorvNavigationBar::SourcePicture() const
{
    return Model() ? Model()->AssetBmp() : QImage();
}

// Keeps the picture's proportions: 360 by 48 at a width of 720 gives 96. Without a usable picture
// the present height is returned, which also avoids a division by zero.
float TZorvNavigationBar::CalRatioHeightBySpecifiedWidth(float AWidth) const
{
    const QImage pic = SourcePicture();
    if (pic.isNull() || pic.width() == 0)
        return Height();
    return float(pic.height()) * AWidth / float(pic.width());
}

void TZorvNavigationBar::PlaceOnMobilePage(const QSizeF &APageSize)
{
    // The height is needed first because the bar is placed from the bottom: a height of 48 on a
    // page 640 high puts it at y 592.
    const float h = CalRatioHeightBySpecifiedWidth(float(APageSize.width()));
    SetSize(QSizeF(APageSize.width(), h));
    SetPoisition(0, float(APageSize.height() - h));
}

void TZorvNavigationBar::DrawContent(QPainter *APainter)
{
    if (!APainter)
        return;
    APainter->save();
    const QRectF dst = DrawGround(*APainter, false);
    if (!dst.isEmpty()) {
        APainter->setRenderHint(QPainter::SmoothPixmapTransform, true);
        APainter->drawImage(dst, FDrawing);
    }
    APainter->restore();
}

// ---------------------------------------------------------------------------
// action bars

TZorvTopActionBar::TZorvTopActionBar(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                                     const QString &AComTypeID, TZorvComContext AContext)
    : TZorvTextKind(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    SetColor(0xFFDDDDDD);
    SetIsAutoDrawlSkin(false);
    SetSizeModes({SmHori, SmVert});
    // Whatever the text base put in is removed, then one link and one entry are added per title in
    // the same order. UpdateIconAreas relies on a link and its entry having the same index.
    while (Links().Count() > 0)
        Links().Delete(0);
    while (InteractiveEntries().Count() > 0)
        InteractiveEntries().Delete(0);
    for (const QString &title : Items()) {
        ____AddLink(QString(), nullptr)->Title = title;
        ____AddEntry(nullptr)->Title = title;
    }
    const float w = IsMobilePlatform() && ParentGroup() ? float(RootSize(this).width()) : 340.f;
    SetSize(QSizeF(w, 48));
    SetMinSize(QSizeF(50, 30));
    UpdateIconAreas();
}

void TZorvTopActionBar::DoResized()
{
    TZorvTextKind::DoResized();
    // The menu icon hangs on the right edge and both icons on the height, so each resize moves
    // their click areas.
    UpdateIconAreas();
}

// The back title comes first and the menu title second. UpdateIconAreas and XMLToProperty depend
// on this order.
QStringList TZorvTopActionBar::Items() const
{
    return {MessageTable[msgComDefaultTextTopActionBarBack], MessageTable[msgComDefaultTextTopActionBarMenu]};
}

void TZorvTopActionBar::SetShowBack(bool AValue)
{
    FShowBack = AValue;
    UpdateIconAreas();
    Repaint();
}

void TZorvTopActionBar::SetShowMenu(bool AValue)
{
    FShowMenu = AValue;
    UpdateIconAreas();
    Repaint();
}

void TZorvTopActionBar::SetIconColor(quint32 AValue)
{
    FIconColor = AValue;
    Repaint();
}

// Passes each side through ScaledToXml and multiplies by the same scale again, so the icons are
// placed by the size that survives this round trip and not by the raw one. A page scale of 0 is
// replaced by 1.
QSizeF TZorvTopActionBar::ReadBackSize() const
{
    const QPointF scale = CurrentPageScale();
    auto back = [](double AValue, double AScale) {
        const double s = AScale == 0 ? 1 : AScale;
        return ScaledToXml(AValue, s) * s;
    };
    return QSizeF(back(Width(), scale.x()), back(Height(), scale.y()));
}

QRectF TZorvTopActionBar::BackRect() const
{
    const double y0 = std::round((ReadBackSize().height() - kIconSize) / 2);
    return QRectF(10, y0, kIconSize, kIconSize);
}

QRectF TZorvTopActionBar::MenuRect() const
{
    const QSizeF size = ReadBackSize();
    const double y0 = std::round((size.height() - kIconSize) / 2);
    // The right margin is 15 against 10 on the left. nearbyint sends halves to the even number by
    // default, whereas round sends them away from zero.
    return QRectF(std::nearbyint(size.width() - 15 - kIconSize), y0, kIconSize, kIconSize);
}

// A square around the icon's centre, larger than the icon where the bar allows: 40 in a bar 48
// high, 30 in one 30 high.
QRectF TZorvTopActionBar::HitBox(const QRectF &AIcon) const
{
    const double side = std::min<double>(40, ReadBackSize().height());
    const QPointF c = AIcon.center();
    return QRectF(c.x() - side / 2, c.y() - side / 2, side, side);
}

// Finds each icon's link by its title and gives it the click area, or an empty one while the icon
// is hidden. The link itself stays, so its settings return when the icon is shown again. A link
// whose title matches neither text is left alone.
void TZorvTopActionBar::UpdateIconAreas()
{
    const QStringList titles = Items();
    const bool shown[2] = {FShowBack, FShowMenu};
    const QRectF icons[2] = {BackRect(), MenuRect()};
    int taken = -1;
    for (int k = 0; k < 2; ++k) {
        // The first link of the icon's title; the menu never takes the back arrow's link,
        // also when a language gives both the same title.
        int found = -1;
        for (int i = 0; i < Links().Count() && found < 0; ++i)
            if (i != taken && Links().Items(i)->Title == titles[k])
                found = i;
        if (found < 0)
            continue;
        taken = found;
        Links().Items(found)->Area().Coords = shown[k] ? HitBox(icons[k]) : QRectF();
        // There can be fewer entries than links, so the matching entry is updated only if it
        // exists.
        if (found < InteractiveEntries().Count())
            SyncEntryAreaWithLink(found);
    }
}

void TZorvTopActionBar::PlaceOnMobilePage(const QSizeF &APageSize)
{
    SetPoisition(0, 0);
    SetWidth(float(APageSize.width()));
}

void TZorvTopActionBar::DrawContent(QPainter *APainter)
{
    if (!APainter)
        return;
    APainter->save();
    APainter->fillRect(LocalRect(), Argb(GetColor()));
    APainter->setRenderHint(QPainter::Antialiasing, true);
    APainter->setBrush(Qt::NoBrush);
    const double s = kIconSize;
    if (FShowBack) {
        const QRectF b = BackRect();
        const QPointF c = b.center();
        APainter->setPen(QPen(Argb(FIconColor), 2));
        // Both strokes end at the same point, a quarter icon left of the centre, which forms the
        // arrowhead.
        APainter->drawLine(QPointF(c.x() + s / 4, b.top()), QPointF(c.x() - s / 4, c.y()));
        APainter->drawLine(QPointF(c.x() + s / 4, b.bottom()), QPointF(c.x() - s / 4, c.y()));
    }
    if (FShowMenu) {
        const QRectF m = MenuRect().adjusted(0.5, 0.5, -0.5, -0.5);
        APainter->setPen(QPen(Argb(FIconColor), 1));
        // The three squares of the menu are 6 wide, hence the 3 to centre them. Each is drawn half
        // a unit smaller on every side, so its outline of 1 fills exactly 6 by 6.
        const double x = m.center().x() - 3;
        for (double y : {m.top(), m.center().y() - 3, m.bottom() - 6})
            APainter->drawRect(QRectF(x, y, 6, 6).adjusted(0.5, 0.5, -0.5, -0.5));
    }
    // The areas depend on the page scale as well as the size, and no other method here responds to
    // a change of scale, so they are refreshed at each paint.
    UpdateIconAreas();
    if (!Text().isEmpty()) {
        ApplyCanvasFont(APainter);
        zvkinds::DrawKindText(*APainter, LocalRect(), Text(), HaCenter, VaMiddle, false);
    }
    APainter->restore();
}

void TZorvTopActionBar::PropertyToXML(pugi::xml_node ANode)
{
    TZorvTextKind::PropertyToXML(ANode);
    pugi::xml_node props = PropsOf(ANode);
    XmlSetChildBool(props, "showMenu", FShowMenu);
    XmlSetChildBool(props, "showBack", FShowBack);
    XmlSetChildStr(props, "iconColor", ColorText(FIconColor));
}

void TZorvTopActionBar::XMLToProperty(pugi::xml_node ANode)
{
    TZorvTextKind::XMLToProperty(ANode);
    pugi::xml_node props = ANode.child("controlProperties");
    FShowMenu = zvkinds::ReadBool(props.child("showMenu"), true, "Top ActionBar");
    FShowBack = zvkinds::ReadBool(props.child("showBack"), true, "Top ActionBar");
    SetIconColor(ReadColor(props.child("iconColor"), 0xFF000000, "Top ActionBar"));
    const QStringList titles = Items();
    // UpdateIconAreas finds links by title, so untitled ones get theirs first: the link at index 0
    // becomes back, any other becomes menu.
    for (int i = 0; i < Links().Count(); ++i)
        if (Links().Items(i)->Title.isEmpty())
            Links().Items(i)->Title = i == 0 ? titles[0] : titles[1];
    UpdateIconAreas();
}

const TZorvXmlReadNames *TZorvTopActionBar::XmlReadNames() const
{
    static const TZorvXmlReadNames names(&TextXmlReadNames(),
                                         {.PropertiesChildren = {"showMenu", "showBack", "iconColor"}});
    return &names;
}

TZorvContextBar::TZorvContextBar(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                                 const QString &AComTypeID, TZorvComContext AContext)
    : TZorvTextKind(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    SetColor(0xFFFFFFFF);
    SetIsAutoDrawlSkin(false);
    ApplyDefaultText();
    const float w = IsMobilePlatform() && ParentGroup() ? float(RootSize(this).width()) : 340.f;
    SetSize(QSizeF(w, 48));
}

// Puts the language's standard wording into the text field; the constructor uses it for a new bar.
void TZorvContextBar::ApplyDefaultText()
{
    AssignTextField(MessageTable[msgComDefaultTextContextBar]);
}

void TZorvContextBar::PlaceOnMobilePage(const QSizeF &APageSize)
{
    SetPoisition(0, 0);
    SetWidth(float(APageSize.width()));
}

void TZorvContextBar::DrawContent(QPainter *APainter)
{
    // pictures: 0 rule, 1 cut, 2 paste, 3 select all, 4 tick
    const QImage rule = zvkinds::CataloguePicture(Model(), 0), cut = zvkinds::CataloguePicture(Model(), 1), paste = zvkinds::CataloguePicture(Model(), 2),
                 all = zvkinds::CataloguePicture(Model(), 3), tick = zvkinds::CataloguePicture(Model(), 4);
    if (!APainter)
        return;
    APainter->save();
    // The icons are laid out between whole-number edges, while the background still fills the
    // exact rectangle. A width of 340.7 gives a right edge of 340.
    QRectF r = LocalRect();
    r.setLeft(std::round(r.left()));
    r.setRight(std::trunc(r.right()));
    APainter->fillRect(LocalRect(), Argb(GetColor()));
    // Without any one of these four only the background is painted, with no text either. A missing
    // cut picture does not stop the drawing; its place simply stays blank. The restore balances
    // the save above.
    if (tick.isNull() || rule.isNull() || paste.isNull() || all.isNull()) {
        APainter->restore();
        return;
    }
    APainter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    const double g = 8, q = 32;
    // Icons are 32 square with gaps of 8. In a bar of 340 by 48 y is 8, the tick spans 8 to 40 and
    // the rule starts at 48. From the right, paste starts at 300, cut at 260 and select all at
    // 220.
    const double y = std::round(r.top() + (r.height() - q) / 2);
    const QRectF tickRect(r.left() + g, y, q, q);
    const QRectF ruleRect(tickRect.right() + g, y, rule.width(), q);
    for (const auto &[rect, pic] : {std::pair{tickRect, tick}, std::pair{ruleRect, rule}})
        if (rect.right() <= r.right())
            APainter->drawImage(rect, pic);
    const QRectF pasteRect(r.right() - g - q, y, q, q);
    const QRectF cutRect = pasteRect.translated(-(g + q), 0);
    const QRectF allRect = cutRect.translated(-(g + q), 0);
    // An icon that would cross the left edge is left out whole, not cut off; the loop above does
    // the same at the right edge for the tick and the rule.
    for (const auto &[rect, pic] : {std::pair{pasteRect, paste}, std::pair{cutRect, cut}, std::pair{allRect, all}})
        if (rect.left() >= r.left() && !pic.isNull())
            APainter->drawImage(rect, pic);
    const QRectF textRect(QPointF(ruleRect.right() + g, y), QPointF(allRect.left(), y + q));
    // In a narrow bar the two icon groups meet or overlap, the width is no longer positive and the
    // text is skipped.
    if (textRect.width() > 0 && textRect.left() >= r.left() && textRect.right() <= r.right()) {
        ApplyCanvasFont(APainter);
        zvkinds::DrawKindText(*APainter, textRect, Text(), HaLeft, VaMiddle, false);
    }
    APainter->restore();
}

// ---------------------------------------------------------------------------
// keyboard

TKeyboardEnum::TKeyboardEnum(QObject *AOwner) : TIconEnum(AOwner)
{
    for (const char *name : {"keyboard_wide", "keyboard_standard"})
        Icons().append(ResourceManager().GetPicRes(QString::fromLatin1(name)));
}

TZorvKeyboard::TZorvKeyboard(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                             const QString &AComTypeID, TZorvComContext AContext)
    : TZorvStaticCom(AParentGroup, AZOrder, AComData, AComTypeID, AContext, QSizeF()),
      FDirectionEnum(std::make_unique<TKeyboardEnum>())
{
    const QSizeF page = PageSize();
    // The orientation has to be known before ChoosePicture, which uses it for both the picture
    // index and the default size.
    FDirection = IsLandscapePage() ? SmHori : SmVert;
    FDirectionEnum->SetDirection(FDirection);
    SetIsAutoDrawlSkin(false);
    FShowDefaultSize = true;
    ChoosePicture();
    SetSize(QSizeF(IsMobilePlatform() && ParentGroup() ? page.width() : 340, 240));
}

// Without a model fixed sizes apply. With one, landscape reads two catalogue values, each with its
// own fallback, and portrait asks for the measures of the project's platform.
QSizeF TZorvKeyboard::DefaultSizeOf(TDirection ADirection) const
{
    const TZorvComModel *m = Model();
    if (!m)
        return ADirection == SmHori ? QSizeF(522, 178) : QSizeF(342, 240);
    if (ADirection == SmHori)
        return QSizeF(m->Data().value(QStringLiteral("landscapeWidth")).toDouble(522),
                      m->Data().value(QStringLiteral("landscapeHeight")).toDouble(178));
    return QSizeF(m->GetMeasureWidthByPlatform(ProjectPlatform()), m->GetMeasureHeightByPlatform(ProjectPlatform()));
}

// The catalogue holds the landscape pictures from index 0 and the portrait ones from 3. Portrait
// with type value 1 gives 4. A type value of 3 or more would make a landscape keyboard pick a
// portrait picture.
int TZorvKeyboard::PictureIndex() const
{
    return (FDirection == SmHori ? 0 : 3) + int(FType);
}

float TZorvKeyboard::CalRatioHeightBySpecifiedWidth(float AWidth) const
{
    if (FPicture.isNull() || FPicture.width() == 0)
        return Height();
    return float(FPicture.height()) * AWidth / float(FPicture.width());
}

// Swaps the picture and, while the keyboard shows its default size, resizes to match. On a mobile
// page without auto-size the width then follows the page. FChoosing keeps the default flag steady
// between the two resizes; afterwards it is judged afresh. A default of 342 by 240 on a page 360
// wide becomes 360 by 240 and the flag turns false.
void TZorvKeyboard::ChoosePicture()
{
    FPicture = zvkinds::CataloguePicture(Model(), PictureIndex());
    FChoosing = true;
    if (FShowDefaultSize)
        TZorvStaticCom::SetSize(DefaultSizeOf(FDirection));
    if (!IsAutoSize() && ParentGroup() && IsMobilePlatform() && FShowDefaultSize)
        TZorvStaticCom::SetWidth(float(PageSize().width()));
    FChoosing = false;
    UpdateShowDefaultSize();
}

void TZorvKeyboard::UpdateShowDefaultSize()
{
    if (FChoosing)
        return;
    // The flag is derived from the present size, so resizing back to the default by hand turns it
    // on again.
    FShowDefaultSize = QSizeF(Width(), Height()) == DefaultSizeOf(FDirection);
}

// Size, width and height setters are all overridden, so the flag is judged again after a change
// through any of them.
void TZorvKeyboard::SetSize(const QSizeF &ASize)
{
    TZorvStaticCom::SetSize(ASize);
    UpdateShowDefaultSize();
}

void TZorvKeyboard::SetWidth(float AValue)
{
    TZorvStaticCom::SetWidth(AValue);
    UpdateShowDefaultSize();
}

void TZorvKeyboard::SetHeight(float AValue)
{
    TZorvStaticCom::SetHeight(AValue);
    UpdateShowDefaultSize();
}

TKeyboardEnum *TZorvKeyboard::KeyBoardDirection()
{
    // Brought up to date on each call, because the object can be edited from outside. It still
    // belongs to the keyboard.
    FDirectionEnum->SetDirection(FDirection);
    return FDirectionEnum.get();
}

void TZorvKeyboard::SetKeyBoardDirection(TKeyboardEnum *AValue)
{
    if (AValue)
        SetDirection(AValue->Direction());
}

void TZorvKeyboard::SetDirection(TDirection AValue)
{
    FDirection = AValue;
    FDirectionEnum->SetDirection(AValue);
    // On a mobile page the width usually differs from the default, which leaves the flag false.
    // Setting it makes ChoosePicture apply the new orientation's size instead of keeping the old
    // one.
    if (IsMobilePlatform())
        FShowDefaultSize = true;
    ChoosePicture();
    Repaint();
}

// Only the picture changes. The size stays, and the default flag leaves with the value it came in
// with.
void TZorvKeyboard::SetKeyboardType(TZorvKeyboardType AValue)
{
    FType = AValue;
    const bool keep = FShowDefaultSize;
    FShowDefaultSize = false;
    FChoosing = true;
    FPicture = zvkinds::CataloguePicture(Model(), PictureIndex());
    FChoosing = false;
    FShowDefaultSize = keep;
    Repaint();
}

// Switching on removes the size modes and applies the default size of the orientation. Switching
// off gives both modes back, unless the size is locked.
void TZorvKeyboard::DoSetIsAutoSize(bool AValue)
{
    TZorvStaticCom::DoSetIsAutoSize(AValue);
    if (AValue) {
        SetSizeModes({});
        SetSize(DefaultSizeOf(FDirection));
    } else if (!SizeLocked()) {
        SetSizeModes({SmHori, SmVert});
    }
}

void TZorvKeyboard::PlaceOnMobilePage(const QSizeF &APageSize)
{
    // The ratio comes from the picture now chosen, so a change of orientation has to happen before
    // the keyboard is placed.
    const float h = CalRatioHeightBySpecifiedWidth(float(APageSize.width()));
    SetSize(QSizeF(APageSize.width(), h));
    SetPoisition(0, float(APageSize.height() - h));
}

void TZorvKeyboard::DrawContent(QPainter *APainter)
{
    if (!APainter || FPicture.isNull())
        return;
    APainter->save();
    APainter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    APainter->drawImage(LocalRect(), FPicture);
    APainter->restore();
}

void TZorvKeyboard::PropertyToXML(pugi::xml_node ANode)
{
    TZorvStaticCom::PropertyToXML(ANode);
    pugi::xml_node props = zvkinds::PropertiesOf(ANode);
    XmlSetChildStr(props, "direction", EnumToName(FDirection));
    // Stored as the enumerator's name, not its number: reordering the enum does no harm to saved
    // documents, but renaming an entry makes them fall back to ktLetter.
    XmlSetChildStr(props, "keyboardType",
                   QString::fromLatin1(QMetaEnum::fromType<TZorvKeyboardType>().valueToKey(FType)));
}

void TZorvKeyboard::XMLToProperty(pugi::xml_node ANode)
{
    TZorvStaticCom::XMLToProperty(ANode);
    pugi::xml_node props = ANode.child("controlProperties");
    // Set directly, because SetDirection would put the default size over the stored one on a
    // mobile page.
    FDirection = zvkinds::ReadEnum<TDirection>(props.child("direction"), SmVert, "Keyboard");
    FDirectionEnum->SetDirection(FDirection);
    FType = zvkinds::ReadEnum<TZorvKeyboardType>(props.child("keyboardType"), ktLetter, "Keyboard");
    // Compares against the default of the orientation just read, so it cannot run before that.
    UpdateShowDefaultSize();
    const bool keep = FShowDefaultSize;
    // A stored keyboard keeps its stored size: the picture is chosen without resizing.
    FShowDefaultSize = false;
    FChoosing = true;
    FPicture = zvkinds::CataloguePicture(Model(), PictureIndex());
    FChoosing = false;
    FShowDefaultSize = keep;
    Repaint();
}

const TZorvXmlReadNames *TZorvKeyboard::XmlReadNames() const
{
    static const TZorvXmlReadNames names(&BaseXmlReadNames(), {.PropertiesChildren = {"direction", "keyboardType"}});
    return &names;
}

// ---------------------------------------------------------------------------
// mobile pictures

TZorvAvatarMobile::TZorvAvatarMobile(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                                     const QString &AComTypeID, TZorvComContext AContext)
    : TZorvStaticCom(AParentGroup, AZOrder, AComData, AComTypeID, AContext, QSizeF(48, 48), {})
{
    SetIsAutoDrawlSkin(false);
}

void TZorvAvatarMobile::DrawContent(QPainter *APainter)
{
    // Made before the painter is checked, so a call without a painter still prepares the picture.
    // Its tint is fixed, so this cache never needs dropping.
    if (FDrawing.isNull()) {
        const QImage src = zvkinds::CataloguePicture(Model(), 0);
        if (!src.isNull())
            FDrawing = CreateRecoloredBitmap(src, 0xFF666666);
    }
    if (!APainter)
        return;
    APainter->save();
    const double w = Width(), h = Height();
    APainter->fillRect(LocalRect(), Argb(0xFFFFFFFF));
    APainter->setBrush(Qt::NoBrush);
    APainter->setPen(QPen(Argb(0xFF666666), 2));
    // A pen of 2 on a path moved in by 1 covers the outer 2 units; the picture below is inset by 2
    // and stays clear of it.
    APainter->drawRect(LocalRect().adjusted(1, 1, -1, -1));
    if (!FDrawing.isNull()) {
        APainter->setRenderHint(QPainter::SmoothPixmapTransform, true);
        APainter->drawImage(LocalRect().adjusted(2, 2, -2, -2), FDrawing);
    }
    // Fills the bottom right corner over a quarter of each side: at 48 by 48 from (48, 36) to (36,
    // 48).
    QPainterPath tri;
    tri.moveTo(w, h);
    tri.lineTo(w, h - h / 4);
    tri.lineTo(w - w / 4, h);
    tri.closeSubpath();
    APainter->fillPath(tri, Argb(TriangleColor()));
    APainter->restore();
}

TZorvMobilePicture::TZorvMobilePicture(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                                       const QString &AComTypeID, TZorvComContext AContext)
    : TZorvStaticCom(AParentGroup, AZOrder, AComData, AComTypeID, AContext, QSizeF())
{
    // The picture's own size is set first and stays unless the component is on a mobile page.
    SetSize(PictureSize());
    if (IsMobilePlatform() && ParentGroup())
        SetSize(MobileSize(PageSize()));
}

// Takes the first catalogue picture, then the model's asset. With neither it returns the present
// size, so setting it changes nothing.
QSizeF TZorvMobilePicture::PictureSize() const
{
    QImage pic = zvkinds::CataloguePicture(Model(), 0);
    if (pic.isNull() && Model())
        pic = Model()->AssetBmp();
    return pic.isNull() ? QSizeF(Width(), Height()) : QSizeF(pic.size());
}

QSizeF TZorvMobilePicture::MobileSize(const QSizeF &APageSize) const
{
    if (TypeID() == QLatin1String("QuickContact"))
        return APageSize;
    const QSizeF pic = PictureSize();
    if (pic.width() <= 0)
        return pic;
    // Scales to the page width and cuts the height to a whole number. A picture of 300 by 200 on a
    // page 360 wide becomes 360 by 240; on a page only 220 high it stays 300 by 200.
    const double h = std::trunc(APageSize.width() / pic.width() * pic.height());
    // A picker taller than its page could not be placed on it: it keeps the picture's size.
    return h <= APageSize.height() ? QSizeF(APageSize.width(), h) : pic;
}

void TZorvMobilePicture::PlaceOnMobilePage(const QSizeF &APageSize)
{
    SetSize(MobileSize(APageSize));
    // QuickContact covers the page from its corner. Another picture moves to the left edge only if
    // it took the page's width, and keeps its y. The width is compared as float because that is
    // how the component stores it.
    if (TypeID() == QLatin1String("QuickContact"))
        SetPoisition(0, 0);
    else if (Width() == float(APageSize.width()))
        SetPoisition(0, Y());
}

// Links each class to its type name. The code above compares TypeID() with "Switch" and
// "QuickContact", so those names have to change in both places; all of them are keys and must keep
// their exact spelling, spaces and brackets included.
void ZvRegisterDeviceKinds()
{
    RegisterKindClass<TZorvSwitch>("Switch");
    RegisterKindClass<TZorvIosSwitch>("SwitchIOS");
    RegisterKindClass<TZorvIosStatusBar>("StatusBar(IOS)");
    RegisterKindClass<TZorvAndroidStatusBar>("StatusBar(Android)");
    RegisterKindClass<TZorvNavigationBar>("NavigationBar");
    RegisterKindClass<TZorvTopActionBar>("Top ActionBar");
    RegisterKindClass<TZorvContextBar>("Contexual ActionBar");
    RegisterKindClass<TZorvKeyboard>("Keyboard");
    RegisterKindClass<TZorvAvatarMobile>("Avatar(Mobile)");
    RegisterKindClass<TZorvQuickContact>("QuickContact");
    RegisterKindClass<TZorvTimePicker>("TimePicker");
    RegisterKindClass<TZorvTimePicker2>("TimePicker2");
}
