/*
 * Builds buttons out of four child parts (a backing shape, an icon, a label and a badge), a bar
 * that spreads four such buttons evenly, and a container group that fills itself with colour.
 * BindChildComs finds the parts; until it has run, setters that only pass a value on do nothing
 * and the matching getters give a default. Changes that affect size, such as style, icon size,
 * caption or badge text, end in LayoutChildComs, which places the parts and works out the button's
 * own size from them. The XML side writes and reads the button's own fields, among them a stored
 * badge colour and text kept apart from the badge part.
 */
#include "UZorvComIconButtonKinds.h"

#include "UZorvComTextKinds.h"
#include "UZorvKindParts.h"
#include "UZorvKindRegistry.h"
#include "UZorvKindSupport.h"

#include <components/UZorvComFactory.h>
#include <components/UZorvKeptXml.h>
#include <components/UWorkerInterface.h>
#include <foundation/HalvikError.h>
#include <foundation/UXmlNodeHelper.h>

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

const char *const kIconButton = "IconButton";

float RoundEven(double AValue)
{
    // With the usual rounding mode halves go to the even neighbour, so 2.5 becomes 2 and 3.5
    // becomes 4. Positions and sizes in the layouts pass through here to end up as whole numbers.
    return float(std::nearbyint(AValue));
}

} // namespace

// ---------------------------------------------------------------------------
// icon button base

TZorvIconButtonBase::TZorvIconButtonBase(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                                         const QString &AComTypeID, TZorvComContext AContext)
    : TZorvCompositeComBase(AParentGroup, AZOrder, AComData, AComTypeID, AContext), FIconSize(24, 8, 1000, 2)
{
    // The range starts at 24; the default for new buttons is put in here, before the size below is
    // taken from the same function.
    FIconSize.SetValue(GetDefaultIconSize());
    InitChildComMap();
    // The colour row is the icon's: the panel's own fill would paint it over the whole box.
    SetBackgroundVisible(false);
    // A new one stores the badge values a file without them reads.
    FStoredAlarmColor = 0xFFFF0000;
    FStoredAlarmText = QStringLiteral("2");
    FStyle = ibsNone;
    FShowText = true;
    FShowAlarm = false;
    SetSize(QSizeF(GetDefaultIconSize(), GetDefaultIconSize()));
    SetMinSize(QSizeF(8, 8));
}

TZorvIconButtonBase::~TZorvIconButtonBase() = default;

void TZorvIconButtonBase::InitChildComMap()
{
    // The list is made of pairs, the kind of a part and then its alias. BindChildComs and
    // InitNewChildComs look the parts up by these aliases, and since the badge is a Shape like the
    // backing, only the alias tells them apart.
    SetChildComMap({QStringLiteral("Shape"), QStringLiteral("shape"), QStringLiteral("Icon"), QStringLiteral("icon"),
                    QStringLiteral("Label"), QStringLiteral("label"), QStringLiteral("Shape"),
                    QStringLiteral("alarm")});
}

void TZorvIconButtonBase::doInitNewCom()
{
    TZorvCompositeComBase::doInitNewCom();
    InitNewChildComs();
}

void TZorvIconButtonBase::InitNewChildComs()
{
    // The parts are looked up by alias because the member pointers are filled only by
    // BindChildComs. The badge gets the same red and "2" that the constructor puts in the stored
    // fields, so keep both places alike.
    if (auto *alarm = qobject_cast<TZorvShapeBase *>(FindChildByAlias(QStringLiteral("alarm")))) {
        alarm->SetColor(0xFFFF0000);
        alarm->SetTextColor(0xFFFFFFFF);
        alarm->SetText(QStringLiteral("2"));
    }
    if (auto *label = qobject_cast<TZorvLabel *>(FindChildByAlias(QStringLiteral("label")))) {
        label->SetTextSize(12);
        label->SetTextHAlign(HaCenter);
    }
}

void TZorvIconButtonBase::doAfterNewComCreated()
{
    TZorvCompositeComBase::doAfterNewComCreated();
    BindChildComs();
}

void TZorvIconButtonBase::BindChildComs()
{
    // The members stay null while the parts are looked up and are then set together. A layout set
    // off in between returns at its first test instead of working with half the parts.
    FShape = nullptr;
    FIcon = nullptr;
    FLabel = nullptr;
    FAlarm = nullptr;
    TZorvShapeBase *shape = zvkinds::PartAs<TZorvShapeBase>(this, "shape", "Shape");
    TZorvIcon *icon = zvkinds::PartAs<TZorvIcon>(this, "icon", "Icon");
    TZorvLabel *label = zvkinds::PartAs<TZorvLabel>(this, "label", "Label");
    TZorvShapeBase *alarm = zvkinds::PartAs<TZorvShapeBase>(this, "alarm", "Shape");
    FShape = shape;
    FIcon = icon;
    FLabel = label;
    FAlarm = alarm;
    if (FAlarm) {
        FAlarm->SetBorderVisible(false);
        FAlarm->SetRadiusIsPercent(true);
        TRange r;
        // The part's own range is copied first, so that only the value changes and its limits are
        // kept. A radius of 100 percent rounds the badge's ends fully.
        r.CopyFrom(FAlarm->Radius());
        r.SetValue(100);
        FAlarm->SetRadius(&r);
    }
    // Has to follow the assignments above, as it passes on the icon's colour and would get the
    // default grey without an icon.
    InitInteractiveCmdsSupported();
    // The label is used without a test inside, so IsBound() must not be true while FLabel is null.
    if (IsBound()) {
        LayoutChildComs();
        SetEditMode(emReadonly);
        SupportCmd(TSupportedCmd::SetTextColor, QVariant(FLabel->TextColor()));
    }
    UpdateInspectorPropsEnabled();
}

void TZorvIconButtonBase::LayoutChildComs()
{
    // SetSize further down can come back here through DoResized, and FLayingOut stops that second
    // run. With a part missing nothing is placed, which lets setters be called before the parts
    // exist.
    if (!FLabel || !FIcon || !FShape || FLayingOut)
        return;
    FLayingOut = true;
    // Clears the flag however the method is left; a flag left set would block all later layouts.
    struct Reset
    {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{FLayingOut};

    const double iconW = FIcon->Width(), iconH = FIcon->Height();
    // Without a backing the box is as wide as the icon. With one it has to hold the icon's square
    // inside a circle with some room: an icon of 24 gives 24 / 0.7071 / 0.9 = 37.7, so 38.
    const float s = FStyle == ibsNone ? float(iconW) : RoundEven(iconW / std::cos(M_PI / 4) / 0.9);
    // The minimum is lifted first, so that it cannot keep the part larger than the size set next.
    FShape->SetMinSize(QSizeF(0, 0));
    FShape->SetSize(QSizeF(s, s));
    float w = s, h = s;
    if (!FShowText) {
        FShape->SetPoisition(0, 0);
        // Hidden, the caption waits at the origin: where it stood before is no part of the page.
        FLabel->SetPoisition(0, 0);
    } else {
        // Measured afresh only when the label is in a scene; otherwise the layout uses the size
        // the label has now.
        if (FLabel->scene())
            FLabel->MeasureSize();
        const float lw = FLabel->Width(), lh = FLabel->Height();
        switch (FTextDirection) {
        case MiTextBottom:
            // With a backing of 38 and a label of 50 by 16 the button becomes 54 by 58. The
            // backing stands at x 8, the label at (2,42), which leaves a gap of 4 between them.
            w = (s > lw ? s : lw) + 4;
            h = lh + s + 4;
            FShape->SetPoisition(RoundEven((w - s) / 2.0), 0);
            FLabel->SetPoisition(RoundEven((w - lw) / 2.0), h - lh);
            FLabel->SetTextHAlign(HaCenter);
            break;
        case MiTextLeft:
        case MiTextRight:
            // With the same 38 and 50 by 16, the button is 92 wide and 38 high. On the left the
            // label stands at (0,11) and the backing at x 54; on the right the backing is at x 0
            // and the label at (42,11).
            w = lw + s + 4;
            h = lh + 4 >= s ? lh + 4 : s;
            if (FTextDirection == MiTextLeft) {
                FLabel->SetPoisition(0, RoundEven((h - lh) / 2.0));
                FShape->SetPoisition(FLabel->X() + lw + 4, RoundEven((h - s) / 2.0));
                FLabel->SetTextHAlign(HaRight);
            } else {
                FShape->SetPoisition(0, RoundEven((h - s) / 2.0));
                FLabel->SetPoisition(FShape->X() + s + 4, RoundEven((h - lh) / 2.0));
                FLabel->SetTextHAlign(HaLeft);
            }
            break;
        }
    }
    SetSize(QSizeF(w, h));
    FLabel->setVisible(FShowText);
    // Centred on the backing, not on the button, so the backing is placed even in the style that
    // hides it. An icon of 24 on a backing of 38 is 7 in from its edges.
    FIcon->SetPoisition(FShape->X() + RoundEven((s - iconW) / 2.0), FShape->Y() + RoundEven((s - iconH) / 2.0));

    if (FAlarm) {
        FAlarm->setVisible(FShowAlarm);
        const QString text = FAlarm->Text();
        // An empty badge is a small dot, one with text is larger: for a backing of 38 that is 6
        // against 13, and the lower limits 6 and 12 keep it visible on small icons.
        const float d = text.isEmpty() ? std::max(6.f, RoundEven(s / 6.0)) : std::max(12.f, RoundEven(s / 3.0));
        // The side of the square that fits in a circle of this diameter, less 1: for 13 it is
        // 8.19, which gives a text size of 8.
        const double f = std::cos(M_PI / 4) * d - 1;
        const int textSize = std::max(1, int(RoundEven(f)));
        // Set only when it differs, so a layout that changes nothing leaves the badge's text
        // settings alone.
        if (FAlarm->TextSize() != textSize) {
            FAlarm->SetUseDefaultTextSize(false);
            FAlarm->SetTextSize(textSize);
        }
        float aw = d;
        if (!text.isEmpty()) {
            QFont font = FAlarm->CanvasFont();
            font.setPixelSize(textSize);
            const double tw = QFontMetricsF(font).horizontalAdvance(text);
            // The badge stays round until its text needs more room. At a diameter of 13 each side
            // takes 4.8, so a text 3 wide still fits in 13, while one 5 wide stretches the badge
            // to 15.
            aw = std::max(d, float(std::ceil(tw + 2 * (d - f))));
        }
        FAlarm->SetMinSize(QSizeF(0, 0));
        FAlarm->SetSize(QSizeF(aw, d));
        // Lies against the button's right edge and top, so it uses the width worked out above and
        // has to come after the caption was measured.
        FAlarm->SetPoisition(w - aw, 0);
    }

    if (FStyle == ibsNone) {
        // Hidden as the plain shape it was made as, so that a style undone leaves the page as before.
        FShape->setVisible(false);
        FShape->SetShapeType(SbRectangle);
    } else {
        FShape->setVisible(true);
        FShape->SetShapeType(FStyle == ibsCircle ? SbEllipse : SbRectangle);
    }
    // Width and height are results of the layout and not something typed in, so the worker has to
    // be told about them.
    if (IPageWorker *worker = GetPageWorker())
        worker->NotifyPropertiesChange(this, {QStringLiteral("Width"), QStringLiteral("Height")}, true);
}

void TZorvIconButtonBase::DoResized()
{
    TZorvCompositeComBase::DoResized();
    // The constructor sets a size before any part exists, hence the test. Once they do, the layout
    // sets the size from the parts again after a resize.
    if (AllChildComsExist())
        LayoutChildComs();
}

bool TZorvIconButtonBase::IsPointInLabel(float AX, float AY) const
{
    // A hidden caption still has a size and waits at the origin, so without the first test clicks
    // in that corner would count as clicks on it.
    return FShowText && FLabel && FLabel->GetValidBound().contains(QPointF(AX, AY));
}

// --- rows --------------------------------------------------------------------

void TZorvIconButtonBase::SetStyle(TZorvIconButtonStyle2 AValue)
{
    if (AValue == FStyle)
        return;
    // The field is set before the two calls below, which both read it to decide on the rows and
    // the layout.
    FStyle = AValue;
    UpdateStyleRows(true);
    LayoutChildComs();
    Repaint();
}

quint32 TZorvIconButtonBase::GetColor() const
{
    // The button's colour is the icon's; the grey is given while there is no icon part.
    return FIcon ? FIcon->GetColor() : 0xFF666666;
}

void TZorvIconButtonBase::SetColor(quint32 AValue)
{
    // The panel base gives its colour while it is made: no icon part yet.
    if (FIcon)
        FIcon->SetColor(AValue);
}

void TZorvIconButtonBase::SetIconSize(TRange *ARange)
{
    if (!ARange)
        return;
    // Takes over the whole range, limits included, and then makes the icon a square of that side.
    // The value is kept even when there is no icon part yet.
    FIconSize.CopyFrom(ARange);
    if (FIcon) {
        FIcon->SetMinSize(QSizeF(0, 0));
        FIcon->SetSize(QSizeF(FIconSize.Value(), FIconSize.Value()));
    }
    LayoutChildComs();
}

quint32 TZorvIconButtonBase::BackgroundColor() const
{
    return FShape ? FShape->GetColor() : 0;
}

void TZorvIconButtonBase::SetBackgroundColor(quint32 AValue)
{
    if (FShape)
        FShape->SetColor(AValue);
}

bool TZorvIconButtonBase::ShapeBorderVisible() const
{
    return FShape ? FShape->BorderVisible() : false;
}

void TZorvIconButtonBase::SetShapeBorderVisible(bool AValue)
{
    if (!FShape)
        return;
    // Set on the button itself as well as on the backing, while the getter above reads only the
    // backing.
    SetBorderVisible(AValue);
    FShape->SetBorderVisible(AValue);
}

quint32 TZorvIconButtonBase::ShapeBorderColor() const
{
    return FShape ? FShape->BorderColor() : 0;
}

void TZorvIconButtonBase::SetShapeBorderColor(quint32 AValue)
{
    if (FShape)
        FShape->SetBorderColor(AValue);
}

TRange *TZorvIconButtonBase::Thickness() const
{
    return FShape ? FShape->Thickness() : nullptr;
}

void TZorvIconButtonBase::SetThickness(TRange *ARange)
{
    if (FShape)
        FShape->SetThickness(ARange);
}

TRange *TZorvIconButtonBase::Radius() const
{
    return FShape ? FShape->Radius() : nullptr;
}

void TZorvIconButtonBase::SetRadius(TRange *ARange)
{
    if (FShape)
        FShape->SetRadius(ARange);
}

bool TZorvIconButtonBase::RadiusIsPercent() const
{
    return FShape ? FShape->RadiusIsPercent() : false;
}

void TZorvIconButtonBase::SetRadiusIsPercent(bool AValue)
{
    if (FShape)
        FShape->SetRadiusIsPercent(AValue);
}

TRotationAngle TZorvIconButtonBase::RotationAngle() const
{
    return FIcon ? FIcon->RotationAngle() : TdZero;
}

void TZorvIconButtonBase::SetRotationAngle(TRotationAngle AValue)
{
    if (FIcon)
        FIcon->SetRotationAngle(AValue);
}

void TZorvIconButtonBase::SetShowText(bool AValue)
{
    FShowText = AValue;
    // The same names are listed in UpdateInspectorPropsEnabled, which sets these rows anew on each
    // refresh, so a caption property added here belongs there too.
    for (const char *name : {"Text", "TextFontFamily", "FontWeightStyle", "TextSize", "TextColor", "StylesEnum", "TextDirection"})
        SetPropEnableOnInspector(QString::fromLatin1(name), FShowText);
    LayoutChildComs();
}

void TZorvIconButtonBase::SetTextDirection(TZorvIconLabelDirection AValue)
{
    FTextDirection = AValue;
    LayoutChildComs();
}

QString TZorvIconButtonBase::Text() const
{
    return FLabel ? FLabel->Text() : QString();
}

void TZorvIconButtonBase::SetText(const QString &AValue)
{
    if (!FLabel)
        return;
    FLabel->SetMultilineText(AValue);
    // A different caption has a different size, and the button's size and the places of the parts
    // depend on it. The font setters below lay out for the same reason; the colour setter has no
    // need to.
    LayoutChildComs();
}

QString TZorvIconButtonBase::TextFontFamily() const
{
    return FLabel ? FLabel->TextFontFamily() : QString();
}

void TZorvIconButtonBase::SetTextFontFamily(const QString &AValue)
{
    if (!FLabel)
        return;
    FLabel->SetTextFontFamily(AValue);
    LayoutChildComs();
}

QString TZorvIconButtonBase::FontWeightStyle() const
{
    return FLabel ? FLabel->FontWeightStyle() : QString();
}

void TZorvIconButtonBase::SetFontWeightStyle(const QString &AValue)
{
    if (!FLabel)
        return;
    FLabel->SetFontWeightStyle(AValue);
    LayoutChildComs();
}

quint32 TZorvIconButtonBase::TextColor() const
{
    return FLabel ? FLabel->TextColor() : 0;
}

void TZorvIconButtonBase::SetTextColor(quint32 AValue)
{
    if (FLabel)
        FLabel->SetTextColor(AValue);
}

int TZorvIconButtonBase::TextSize() const
{
    return FLabel ? FLabel->TextSize() : 0;
}

void TZorvIconButtonBase::SetTextSize(int AValue)
{
    if (!FLabel)
        return;
    // 12 is the default size: the label follows the page's default again, so an undone size
    // leaves the label as it was.
    FLabel->SetUseDefaultTextSize(AValue == 12);
    FLabel->SetTextSize(AValue);
    LayoutChildComs();
}

TFontStylesEnum *TZorvIconButtonBase::StylesEnum() const
{
    return FLabel ? FLabel->StylesEnum() : nullptr;
}

void TZorvIconButtonBase::SetStylesEnum(TFontStylesEnum *AValue)
{
    if (!FLabel)
        return;
    FLabel->SetStylesEnum(AValue);
    LayoutChildComs();
}

void TZorvIconButtonBase::SetShowAlarm(bool AValue)
{
    FShowAlarm = AValue;
    // Reads FShowAlarm, so it must follow the assignment.
    UpdateAlarmRows(true);
    LayoutChildComs();
}

quint32 TZorvIconButtonBase::AlarmColor() const
{
    return FAlarm ? FAlarm->GetColor() : 0;
}

void TZorvIconButtonBase::SetAlarmColor(quint32 AValue)
{
    if (FAlarm)
        FAlarm->SetColor(AValue);
}

QString TZorvIconButtonBase::AlarmText() const
{
    return FAlarm ? FAlarm->Text() : QString();
}

void TZorvIconButtonBase::SetAlarmText(const QString &AValue)
{
    if (!FAlarm)
        return;
    FAlarm->SetMultilineText(AValue);
    // The badge's diameter depends on whether there is text, and its width on how long that text
    // is.
    LayoutChildComs();
}

bool TZorvIconButtonBase::FlipHorizontal() const
{
    return FIcon && FIcon->FlipHorizontal();
}

void TZorvIconButtonBase::SetFlipHorizontal(bool AValue)
{
    if (FIcon)
        FIcon->SetFlipHorizontal(AValue);
}

bool TZorvIconButtonBase::FlipVertical() const
{
    return FIcon && FIcon->FlipVertical();
}

void TZorvIconButtonBase::SetFlipVertical(bool AValue)
{
    if (FIcon)
        FIcon->SetFlipVertical(AValue);
}

void TZorvIconButtonBase::SetIconData(const TIconAssetData *AValue)
{
    if (FIcon)
        FIcon->SetIconData(AValue);
    // The row for the rotation angle depends on whether the icon is a font icon, which a new
    // picture can change. SetSvgData refreshes the rows for the same reason.
    UpdateInspectorPropsEnabled();
}

void TZorvIconButtonBase::SetSvgData(const TSvgAssetData *AValue)
{
    if (FIcon)
        FIcon->SetSvgData(AValue);
    UpdateInspectorPropsEnabled();
}

// --- editor --------------------------------------------------------------------

void TZorvIconButtonBase::InitInteractiveCmdsSupported()
{
    SupportCmd(TSupportedCmd::Visibility);
    SupportCmd(TSupportedCmd::Move);
    SupportCmd(TSupportedCmd::Scale);
    SupportCmd(TSupportedCmd::SetColor, QVariant(GetColor()));
}

void TZorvIconButtonBase::UpdateStyleRows(bool AAtOnce)
{
    // Border and background rows make sense only with a backing, and the radius rows only with a
    // rectangle, so a circle shows the first group without the second.
    const bool background = FStyle != ibsNone;
    for (const char *name : {"BorderVisible", "Thickness", "BorderColor", "BackgroundColor"})
        SetPropVisibleOnInspector(QString::fromLatin1(name), background, AAtOnce);
    for (const char *name : {"Radius", "RadiusIsPercent"})
        SetPropVisibleOnInspector(QString::fromLatin1(name), FStyle == ibsRectangle, AAtOnce);
}

void TZorvIconButtonBase::UpdateAlarmRows(bool AAtOnce)
{
    for (const char *name : {"AlarmColor", "AlarmText"})
        SetPropVisibleOnInspector(QString::fromLatin1(name), FShowAlarm, AAtOnce);
}

void TZorvIconButtonBase::UpdateInspectorPropsEnabled()
{
    TZorvCompositeComBase::UpdateInspectorPropsEnabled();
    // A preview stops here, before any of the rows are set.
    if (IsPreview())
        return;
    for (const char *name : {"Text", "TextFontFamily", "FontWeightStyle", "TextSize", "TextColor", "StylesEnum", "TextDirection"})
        SetPropEnableOnInspector(QString::fromLatin1(name), FShowText);
    UpdateAlarmRows(false);
    UpdateStyleRows(false);
    SetPropVisibleOnInspector(QStringLiteral("SizeLocked"), false, false);
    // Hidden only when the icon part exists and holds a font icon.
    SetPropVisibleOnInspector(QStringLiteral("RotationAngle"), !FIcon || !FIcon->IsExistFontIcon(), false);
}

void TZorvIconButtonBase::DoDoubleClickAfterSelected(float AX, float AY)
{
    if (FIcon && FIcon->GetValidBound().contains(QPointF(AX, AY)))
        FIcon->DoDoubleClickAfterSelected(AX - FIcon->X(), AY - FIcon->Y());
}

bool TZorvIconButtonBase::DoExecuteReturnKey()
{
    if (FIcon)
        FIcon->DoDoubleClickAfterSelected(0, 0);
    return false;
}

// --- XML -------------------------------------------------------------------------

void TZorvIconButtonBase::PropertyToXML(pugi::xml_node ANode)
{
    TZorvCompositeComBase::PropertyToXML(ANode);
    pugi::xml_node props = zvkinds::PropertiesOf(ANode);
    // Written as the enumerator's name, so renaming one changes what is written and what older
    // pages can be matched with. The text direction below works the same way.
    XmlSetChildStr(props, "style", QString::fromLatin1(QMetaEnum::fromType<TZorvIconButtonStyle2>().valueToKey(FStyle)));
    XmlSetChildStr(props, "textDirection",
                   QString::fromLatin1(QMetaEnum::fromType<TZorvIconLabelDirection>().valueToKey(FTextDirection)));
    // Rounded to a whole number because XMLToProperty reads it with toInt, which refuses a text
    // such as "24.5".
    XmlSetChildStr(props, "iconSize", QString::number(qint64(std::nearbyint(FIconSize.Value()))));
    XmlSetChildBool(props, "showText", FShowText);
    XmlSetChildBool(props, "showAlarm", FShowAlarm);
    // Taken from the stored fields and not from the badge part; the setters for the badge's colour
    // and text change the part and leave these fields alone.
    XmlSetChildStr(props, "AlarmColor", QString::number(FStoredAlarmColor));
    XmlSetChildStr(props, "AlarmText", FStoredAlarmText);
}

void TZorvIconButtonBase::XMLToProperty(pugi::xml_node ANode)
{
    TZorvCompositeComBase::XMLToProperty(ANode);
    const pugi::xml_node props = ANode.child("controlProperties");
    // Without this element the fields keep the values they have.
    if (!props)
        return;
    // From here on the fields are set directly and not through the setters, so reading them
    // neither runs a layout nor changes a part.
    FStyle = zvkinds::ReadEnum<TZorvIconButtonStyle2>(props.child("style"), ibsNone, kIconButton);
    FTextDirection = zvkinds::ReadEnum<TZorvIconLabelDirection>(props.child("textDirection"), MiTextBottom, kIconButton);
    // Stored as written: the icon part keeps its own stored size.
    bool ok = false;
    const int size = QString::fromUtf8(props.child("iconSize").text().get()).trimmed().toInt(&ok);
    FIconSize.SetValue(ok ? float(size) : GetDefaultIconSize());
    FShowText = zvkinds::ReadBool(props.child("showText"), true, kIconButton);
    FShowAlarm = zvkinds::ReadBool(props.child("showAlarm"), true, kIconButton);
    const pugi::xml_node color = props.child("AlarmColor");
    // A missing element and an empty one are treated alike, as pugixml gives an empty text for
    // both: the colour becomes opaque red and the text "2".
    FStoredAlarmColor = *color.text().get() ? quint32(XmlTextInt64(color, 0xFFFF0000)) : 0xFFFF0000;
    const pugi::xml_node text = props.child("AlarmText");
    FStoredAlarmText = *text.text().get() ? XmlTextStr(text) : QStringLiteral("2");
}

const TZorvXmlReadNames *TZorvIconButtonBase::XmlReadNames() const
{
    // Made once and chained to the base names; the returned pointer stays valid for the whole run.
    // A child newly read in XMLToProperty has to be added to this list.
    static const TZorvXmlReadNames names(
        &BaseXmlReadNames(), {.PropertiesChildren = {"groupChildrenDescriptors", "style", "textDirection", "iconSize",
                                                     "showText", "showAlarm", "AlarmColor", "AlarmText"}});
    return &names;
}

// ---------------------------------------------------------------------------
// the four kinds

TZorvIconButtonCommon::TZorvIconButtonCommon(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                                             const QString &AComTypeID, TZorvComContext AContext)
    : TZorvIconButtonBase(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    SetSizeModes(TComSizeModes{});
}

TZorvIconLabel2::TZorvIconLabel2(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                                 const QString &AComTypeID, TZorvComContext AContext)
    : TZorvIconButtonCommon(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    SetStyle(ibsNone);
    SetShowText(true);
}

TZorvIconButton2::TZorvIconButton2(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                                   const QString &AComTypeID, TZorvComContext AContext)
    : TZorvIconButtonCommon(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    // The setters mostly just record values at this stage: with no parts bound the layout returns
    // at once, and BindChildComs runs it later with the style and flags set here.
    SetStyle(ibsCircle);
    SetShowText(false);
}

TZorvAlarmIcon2::TZorvAlarmIcon2(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                                 const QString &AComTypeID, TZorvComContext AContext)
    : TZorvIconButtonCommon(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    SetStyle(ibsNone);
    SetShowText(false);
    SetShowAlarm(true);
}

// ---------------------------------------------------------------------------
// icon bar

TZorvIconbar::TZorvIconbar(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                           const QString &AComTypeID, TZorvComContext AContext)
    : TZorvCompositeComBase(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    // Four pairs of kind and alias. The kind must be a name registered at the end of the file, as
    // "IconButtonCommon" is.
    SetChildComMap({QStringLiteral("IconButtonCommon"), QStringLiteral("btn1"), QStringLiteral("IconButtonCommon"),
                    QStringLiteral("btn2"), QStringLiteral("IconButtonCommon"), QStringLiteral("btn3"),
                    QStringLiteral("IconButtonCommon"), QStringLiteral("btn4")});
    SetSize(QSizeF(300, GetDefaultIconBarHeight()));
    SetMinSize(QSizeF(8, 8));
}

TZorvIconbar::~TZorvIconbar() = default;

void TZorvIconbar::SetHoriMargin(TRange *ARange)
{
    if (!ARange)
        return;
    FHoriMargin.CopyFrom(ARange);
    LayoutButtons();
}

void TZorvIconbar::doAfterNewComCreated()
{
    TZorvCompositeComBase::doAfterNewComCreated();
    LayoutButtons();
}

void TZorvIconbar::DoResized()
{
    TZorvCompositeComBase::DoResized();
    // The size set in the constructor comes before the buttons exist, so that resize is passed
    // over.
    if (AllChildComsExist())
        LayoutButtons();
}

void TZorvIconbar::LayoutButtons()
{
    const QList<TZorvComponent *> &items = Items();
    // Also keeps the division by the number of items below from dividing by zero.
    if (items.isEmpty())
        return;
    // Laid out from the sizes the page stores: on a page shown at a scale the buttons are placed as a
    // read of the saved page places them again.
    const QSizeF size = zvkinds::StoredSize(*this);
    const double margin = FHoriMargin.Value();
    // The width between the margins is shared out equally: 300 wide with a margin of 10 and four
    // buttons gives slots of 70.
    const double slot = (size.width() - 2 * margin) / double(items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        TZorvComponent *c = items[i];
        const QSizeF own = zvkinds::StoredSize(*c);
        // Centred in its slot: with slots of 70 and a margin of 10, buttons 38 wide stand at 26,
        // 96, 166 and 236. Each place is worked out from the index and not from its neighbour, so
        // rounding errors do not add up.
        c->SetPoisition(RoundEven((slot - own.width()) / 2 + margin + double(i) * slot),
                        RoundEven((size.height() - own.height()) / 2));
    }
}

// ---------------------------------------------------------------------------
// field bars

TZorvAlignContainerGroup::TZorvAlignContainerGroup(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                                                   const QString &AComTypeID, TZorvComContext AContext)
    : TZorvCanEmptyGroup(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    // Used only when both measures are positive; otherwise the size from the base class stays.
    if (MeasuredW() > 0 && MeasuredH() > 0)
        SetSize(QSizeF(MeasuredW(), MeasuredH()));
}

void TZorvAlignContainerGroup::DrawContent(QPainter *APainter)
{
    TZorvCanEmptyGroup::DrawContent(APainter);
    if (!APainter)
        return;
    APainter->save();
    // Painted after the base class has drawn, so an opaque colour covers what that put inside this
    // rectangle.
    APainter->fillRect(LocalRect(), QColor::fromRgba(GetColor()));
    // The picture stands in only while the group is empty; as soon as it has a child, the plain
    // colour remains behind it.
    if (Items().isEmpty())
        if (const QImage picture = zvkinds::CataloguePicture(Model(), 0); !picture.isNull()) {
            APainter->setRenderHint(QPainter::SmoothPixmapTransform, true);
            APainter->drawImage(LocalRect(), picture);
        }
    APainter->restore();
}

void ZvRegisterIconButtonKinds()
{
    // The string is the name by which a kind is asked for, and the icon bar's child list uses this
    // one, so the two have to stay the same.
    RegisterKindClass<TZorvIconButtonCommon>("IconButtonCommon");
    RegisterKindClass<TZorvIconLabel2>("IconLabel2");
    RegisterKindClass<TZorvIconButton2>("IconButton2");
    RegisterKindClass<TZorvAlarmIcon2>("AlarmIcon2");
    RegisterKindClass<TZorvIconbar>("IconBar");
    RegisterKindClass<TZorvTopField>("TopField");
    RegisterKindClass<TZorvBottomField>("BottomField");
}
