/*
 * Builds an avatar as a group of two parts, a backdrop shape and an icon, and keeps their size,
 * colours and glyph in step with the avatar's own fields. The constructor has the factory make the
 * parts; BindChildComs then finds them by alias and pushes the fields into them, and loading from
 * XML ends in the same call. The border's visibility, stroke colour and thickness live in the
 * shape alone. A resize, a border change or a new shape style runs LayoutChildComs, which places
 * the icon itself or hands over to the circle layout. The creators of both parts must be
 * registered with the factory before the first avatar is made.
 */
#include "UZorvComAvatar.h"

#include "UZorvComFactory.h"
#include "UZorvKeptXml.h"

#include <controls/UAppRes.h>
#include <document/UIconLibraryService.h>
#include <foundation/UColorUtils.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/ZvValueForms.h>

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

// ---------------------------------------------------------------------------
// assets

QString AvatarAssetID(TZorvAvatarStyle AStyle)
{
    // ApplyAvatarIcon takes these names apart, so each needs a font name, an underscore, a
    // hexadecimal code and a four-character extension. A value outside the cases gives an empty
    // string, which leaves the icon's glyph as it was.
    switch (AStyle) {
    case TZorvAvatarStyle::Contact: return QStringLiteral("hkiconfontB_E904.svg");
    case TZorvAvatarStyle::Person: return QStringLiteral("hkiconfontB_E901.svg");
    case TZorvAvatarStyle::User: return QStringLiteral("hkiconfontB_E902.svg");
    case TZorvAvatarStyle::Profile: return QStringLiteral("hkIonicons_F2D8.svg");
    case TZorvAvatarStyle::Doctor: return QStringLiteral("hkiconfontB_E903.svg");
    case TZorvAvatarStyle::Secret: return QStringLiteral("hkiconfontB_E900.svg");
    }
    return QString();
}

// Asks the icon library first and then the built-in resources; an asset found with empty data
// counts as not found. The result is empty when neither source has the picture.
QByteArray FindSvgAssetData(const QString &AAssetID)
{
    if (IIconManager *icons = IconManager()) {
        if (IZorvSvgAsset *asset = icons->FindSvgAsset(AAssetID)) {
            const QByteArray data = asset->GetSvgData();
            if (!data.isEmpty())
                return data;
        }
    }
    // Until an icon library holds them, the avatar draws our own stand-ins.
    QFile f(QStringLiteral(":/avatars/") + AAssetID);
    // A slash in the ID is refused before the file is opened, so the lookup cannot reach into
    // another resource folder.
    if (AAssetID.contains(QLatin1Char('/')) || !f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

TAvatarTypeEnum::TAvatarTypeEnum(QObject *AOwner) : TIconEnum(AOwner)
{
    // The pictures are appended in the same order as the cases of AvatarAssetID.
    for (const char *name :
         {"avatar_contact", "avatar_person", "avatar_user", "avatar_profile", "avatar_doctor", "avatar_secret"})
        Icons().append(ResourceManager().GetPicRes(QString::fromLatin1(name)));
}

// ---------------------------------------------------------------------------
// avatar

TZorvAvatarEx::TZorvAvatarEx(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                             const QString &AComTypeID, TZorvComContext AContext)
    : TZorvGroupBase(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    // The parts are created only after the size is set. LayoutChildComs returns early while a part
    // is null, so the first real layout is the one BindChildComs starts at the end.
    SetSizeModes({SmHori, SmVert});
    SetIsAutoDrawlSkin(false);
    SetSize(QSizeF(120, 120));
    FAvatarTypeEnum = std::make_unique<TAvatarTypeEnum>();
    FAvatarTypeEnum->SetAvatarStyle(TZorvAvatarStyle::Contact);
    SetIsProportionAlways(true);
    CreateParts();
    // A new avatar's backdrop has a border two units wide.
    if (FShape) {
        // The shape's range is copied before the value is changed, so SetThickness receives the
        // shape's own range settings with only the value replaced.
        TRange r;
        r.CopyFrom(FShape->Thickness());
        r.SetValue(2);
        FShape->SetThickness(&r);
    }
    BindChildComs();
}

TZorvAvatarEx::~TZorvAvatarEx() = default;

void TZorvAvatarEx::CreateParts()
{
    // The alias is the link between creation and BindChildComs, which looks for exactly these two
    // strings. A part stays null when the factory returns nothing or an object of another class.
    auto make = [this](const QString &type, const QString &alias) -> TZorvComponent * {
        TZorvComponent *c = GlobalFactory().CreateComponent(type, this, -1);
        if (c)
            c->SetAlias(alias);
        return c;
    };
    FShape = qobject_cast<TZorvShapeBase *>(make(QStringLiteral("Shape"), QStringLiteral("shape")));
    FIcon = qobject_cast<TZorvIcon *>(make(QStringLiteral("Icon"), QStringLiteral("icon")));
}

// Drops both pointers and finds the parts again among the group's items, then reapplies all the
// avatar's state to them. It can be called repeatedly. With one part missing, the other still gets
// its colour, but layout, glyph and styles are skipped.
void TZorvAvatarEx::BindChildComs()
{
    FShape = nullptr;
    FIcon = nullptr;
    for (TZorvComponent *c : Items()) {
        if (c->Alias() == QLatin1String("shape"))
            FShape = qobject_cast<TZorvShapeBase *>(c);
        else if (c->Alias() == QLatin1String("icon"))
            FIcon = qobject_cast<TZorvIcon *>(c);
    }
    if (FShape) {
        FShape->SetHitTest(false);
        FShape->SetColor(FAvatarBorderColor);
    }
    if (FIcon) {
        FIcon->SetHitTest(false);
        FIcon->SetColor(FAvatarColor);
        if (FShape)
            FIcon->SetSize(QSizeF(0.85 * FShape->Width(), 0.85 * FShape->Height()));
    }
    if (FShape && FIcon) {
        // The order matters: ApplyColorStyle comes after the plain colours set above, so that the
        // black and gray presets win over them, and ApplyShapeStyle comes last and lays the icon
        // out again for a circle.
        LayoutChildComs();
        InitInteractiveCmdsSupported();
        ApplyAvatarIcon();
        ApplyColorStyle();
        ApplyShapeStyle();
    }
}

// The space the border takes from both sides together: a visible border 2 thick gives 4, a hidden
// one still leaves 1. The shape must exist, as it is used here without a check.
float TZorvAvatarEx::BorderAllowance() const
{
    return FShape->BorderVisible() ? FShape->ThicknessValue() * 2 : 1;
}

void TZorvAvatarEx::LayoutChildComs()
{
    if (!FShape || !FIcon)
        return;
    // Shown again on each layout, because an earlier pass at a smaller width may have hidden the
    // icon.
    FIcon->setVisible(true);
    FShape->setPos(0, 0);
    FShape->SetSize(QSizeF(Width(), Height()));
    const float b = BorderAllowance();
    // The icon follows the size the page stores: on a page shown at a scale the
    // live size is given back only to those units, and an icon laid out from
    // the live one would be saved one unit off after the page is read again.
    const QPointF scale = CurrentPageScale();
    // Converts the live size to stored units and back, so that the result is the size a reload
    // would give. A scale of 0 is multiplied back as 1, which keeps the size from collapsing to
    // nothing.
    const float sw = float(ScaledToXml(FShape->Width(), scale.x()) * (scale.x() == 0 ? 1 : scale.x()));
    const float sh = float(ScaledToXml(FShape->Height(), scale.y()) * (scale.y() == 0 ? 1 : scale.y()));
    const bool scaled = scale != QPointF(1, 1);
    const float baseW = scaled ? sw : FShape->Width(), baseH = scaled ? sh : FShape->Height();
    const float iw = (baseW - b) * 0.85f, ih = (baseH - b) * 0.85f;
    const float border = FShape->ThicknessValue();
    // On an unscaled page this is true exactly when the width is less than twice the border, where
    // the icon's width would be negative. With width 6 and border 4, iw is (6 - 8) * 0.85 = -1.7,
    // and -1.7 + 8 = 6.3 exceeds 6, so the icon is hidden.
    if (FShape->Width() < iw + border * 2 && FShape->BorderVisible()) {
        FIcon->setVisible(false);
        return;
    }
    if (FAvatarShapeStyleIsCircle) {
        LayoutCircleIcon();
        return;
    }
    // The base's minimum size must not keep a small avatar's icon from following.
    FIcon->SetMinSize(QSizeF(0, 0));
    FIcon->SetSize(QSizeF(iw, ih));
    // The icon is centred across, rounded to a whole unit, and stands on the inner edge of the
    // bottom border. For a 120 by 120 avatar with border 2, b is 4 and the icon 98.6 wide and
    // high; x is 10.7 rounded to 11, y is 120 - 98.6 - 2 = 19.4, and its bottom lies at 118.
    const float x = FShape->X() + float(std::nearbyint((baseW - iw) / 2));
    const float y = FShape->Y() + baseH - ih - b / 2;
    FIcon->setPos(x, y);
}

// Gives the icon the largest box with the backdrop's proportions that fits inside the ellipse:
// each side is the inner diameter divided by the square root of 2. At 120 by 120 with border 2 the
// inner diameter is 116, the icon about 82 wide, and its left edge at about 19. It does not touch
// the icon's visibility.
void TZorvAvatarEx::LayoutCircleIcon()
{
    if (!FShape || !FIcon)
        return;
    const float b = BorderAllowance();
    const float w = float(std::sqrt(2.0) * (FShape->Width() - b) / 2);
    const float h = float(std::sqrt(2.0) * (FShape->Height() - b) / 2);
    FIcon->SetMinSize(QSizeF(0, 0));
    FIcon->SetSize(QSizeF(w, h));
    const QPointF c = QPointF(FShape->X(), FShape->Y()) + QPointF(FShape->Width() / 2, FShape->Height() / 2);
    FIcon->setPos(c.x() - w / 2, c.y() - h / 2);
}

void TZorvAvatarEx::DoResized()
{
    TZorvGroupBase::DoResized();
    LayoutChildComs();
}

void TZorvAvatarEx::ApplyAvatarIcon()
{
    if (!FIcon)
        return;
    // The asset names a glyph: the font's name, "_", the code in hexadecimal, ".svg".
    const QString asset = AvatarAssetID(FAvatarType);
    // For "hkiconfontB_E904.svg" the cut is at 11 and the length is 20, so mid takes 20 - 11 - 5 =
    // 4 characters, "E904", which is 59652. The 5 covers the underscore and the extension.
    const qsizetype cut = asset.lastIndexOf(QLatin1Char('_'));
    bool ok = false;
    const int code = asset.mid(cut + 1, asset.size() - cut - 5).toInt(&ok, 16);
    if (cut <= 0 || !ok)
        return;
    TSvgAssetData glyph;
    glyph.SetFontName(asset.left(cut));
    glyph.SetFontCode(code);
    FIcon->SetSvgData(&glyph);
}

void TZorvAvatarEx::ApplyColorStyle()
{
    if (!FShape || !FIcon)
        return;
    // The presets colour only the parts and leave FAvatarBorderColor and FAvatarColor alone, so
    // going back to asNormal restores the user's colours.
    switch (FColorStyle) {
    case asNormal:
        FAvatarColorSetIsEnabled = false;
        FShape->SetColor(FAvatarBorderColor);
        FIcon->SetColor(FAvatarColor);
        break;
    case asBlack:
        FShape->SetColor(0xFFFFFFFF);
        FIcon->SetColor(0xFF000000);
        FAvatarColorSetIsEnabled = true;
        break;
    case asGray:
        FShape->SetColor(0xFFCCCCCC);
        FIcon->SetColor(0xFFFFFFFF);
        FAvatarColorSetIsEnabled = true;
        break;
    }
    UpdateAvatarColorRows();
}

// The flag reads the opposite way to its name: true means a preset decides the colours, and the
// two colour rows are then disabled.
void TZorvAvatarEx::UpdateAvatarColorRows()
{
    SetPropEnableOnInspector(QStringLiteral("AvatarBorderColor"), !FAvatarColorSetIsEnabled);
    SetPropEnableOnInspector(QStringLiteral("AvatarColor"), !FAvatarColorSetIsEnabled);
}

// For a circle this also lays out the icon, but for a rectangle it changes the outline only and
// relies on the caller having run LayoutChildComs.
void TZorvAvatarEx::ApplyShapeStyle()
{
    if (!FShape)
        return;
    if (FAvatarShapeStyle == asCircle) {
        FShape->SetShapeType(SbEllipse);
        LayoutCircleIcon();
    } else {
        FShape->SetShapeType(SbRectangle);
    }
}

TAvatarTypeEnum *TZorvAvatarEx::AvatarTypeEnum()
{
    // Brought up to date at each read, since SetAvatarType and loading change FAvatarType without
    // touching this object. The avatar keeps ownership of the returned pointer.
    FAvatarTypeEnum->SetAvatarStyle(FAvatarType);
    return FAvatarTypeEnum.get();
}

void TZorvAvatarEx::SetAvatarTypeEnum(TAvatarTypeEnum *AValue)
{
    if (!AValue)
        return;
    FAvatarTypeEnum->SetAvatarStyle(AValue->AvatarStyle());
    SetAvatarType(AValue->AvatarStyle());
}

void TZorvAvatarEx::SetAvatarType(TZorvAvatarStyle AValue)
{
    FAvatarType = AValue;
    ApplyAvatarIcon();
}

void TZorvAvatarEx::SetAvatarShapeStyle(TZorvAvatarShapeStyle AValue)
{
    // Both fields must be set before the calls below: LayoutChildComs reads the flag,
    // ApplyShapeStyle reads the style.
    FAvatarShapeStyleIsCircle = AValue == asCircle;
    FAvatarShapeStyle = AValue;
    UpdateAvatarColorRows();
    LayoutChildComs();
    ApplyShapeStyle();
}

void TZorvAvatarEx::SetIconColorStyle(TZorvAvatarColorStyle AValue)
{
    FColorStyle = AValue;
    ApplyColorStyle();
    Repaint();
}

// Sets the backdrop's own colour; the line around it is AvatarBorderStrokeColor.
void TZorvAvatarEx::SetAvatarBorderColor(quint32 AValue)
{
    FAvatarBorderColor = AValue;
    if (FShape)
        FShape->SetColor(AValue);
}

void TZorvAvatarEx::SetAvatarColor(quint32 AValue)
{
    FAvatarColor = AValue;
    if (FIcon)
        FIcon->SetColor(AValue);
}

bool TZorvAvatarEx::AvatarBorderVisible() const { return FShape ? FShape->BorderVisible() : false; }

void TZorvAvatarEx::SetAvatarBorderVisible(bool AValue)
{
    if (!FShape)
        return;
    // Visibility changes BorderAllowance, so the icon must be laid out again: at 120 wide with
    // border 2, hiding the border makes a rectangle avatar's icon grow from 98.6 to 101.15.
    FShape->SetBorderVisible(AValue);
    UpdateInspectorPropsEnabled();
    LayoutChildComs();
}

quint32 TZorvAvatarEx::AvatarBorderStrokeColor() const { return FShape ? FShape->BorderColor() : 0; }

void TZorvAvatarEx::SetAvatarBorderStrokeColor(quint32 AValue)
{
    if (FShape)
        FShape->SetBorderColor(AValue);
}

TRange *TZorvAvatarEx::Thickness() const { return FShape ? FShape->Thickness() : nullptr; }

void TZorvAvatarEx::SetThickness(TRange *ARange)
{
    if (!FShape)
        return;
    FShape->SetThickness(ARange);
    LayoutChildComs();
}

void TZorvAvatarEx::InitInteractiveCmdsSupported()
{
    SupportCmd(TSupportedCmd::Visibility);
    SupportCmd(TSupportedCmd::Move);
    SupportCmd(TSupportedCmd::Scale);
    SupportCmd(TSupportedCmd::Resize);
}

void TZorvAvatarEx::UpdateInspectorPropsEnabled()
{
    TZorvGroupBase::UpdateInspectorPropsEnabled();
    // The group's general colour row is hidden, as the avatar has separate rows for backdrop and
    // icon. Stroke colour and thickness can be edited only while the border is visible.
    SetPropVisibleOnInspector(QStringLiteral("Color"), false, true);
    for (const char *name : {"BorderColor", "BorderVisible", "Thickness"})
        SetPropVisibleOnInspector(QString::fromLatin1(name), true, true);
    if (FShape) {
        SetPropEnableOnInspector(QStringLiteral("BorderColor"), FShape->BorderVisible());
        SetPropEnableOnInspector(QStringLiteral("Thickness"), FShape->BorderVisible());
    }
    UpdateAvatarColorRows();
}

void TZorvAvatarEx::PropertyToXML(pugi::xml_node ANode)
{
    TZorvGroupBase::PropertyToXML(ANode);
    pugi::xml_node props = ANode.child("controlProperties");
    if (!props)
        props = ANode.append_child("controlProperties");
    // The parts are written as the group's children, so their own values survive.
    pugi::xml_node children = props.child("groupChildrenDescriptors");
    if (!children)
        children = props.append_child("groupChildrenDescriptors");
    for (TZorvComponent *c : Items())
        c->SaveToXmlNode(children.append_child("control"));
    XmlSetChildStr(props, "avatartype", EnumToName(FAvatarType));
    XmlSetChildStr(props, "colorstyle", EnumToName(FColorStyle));
    XmlSetChildStr(props, "avatarshapestyle", EnumToName(FAvatarShapeStyle));
    XmlSetChildStr(props, "avatarbordcolor", ColorToXmlStr(FAvatarBorderColor));
    XmlSetChildStr(props, "avatarcolor", ColorToXmlStr(FAvatarColor));
    XmlSetChildBool(props, "avatarcolorsetisenabled", FAvatarColorSetIsEnabled);
    XmlSetChildBool(props, "avatarshapestyleiscircle", FAvatarShapeStyleIsCircle);
}

namespace {

// Matches the text against the enum's key names without regard to case; empty or unknown text
// gives the default, so a misspelt value does not stop the load. The enum must be known to Qt's
// meta-object system.
template <typename E> E EnumOrDefault(const QString &AText, E ADefault)
{
    if (AText.isEmpty())
        return ADefault;
    const QMetaEnum me = QMetaEnum::fromType<E>();
    for (int i = 0; i < me.keyCount(); ++i)
        if (AText.compare(QLatin1String(me.key(i)), Qt::CaseInsensitive) == 0)
            return E(me.value(i));
    return ADefault;
}

} // namespace

void TZorvAvatarEx::XMLToProperty(pugi::xml_node ANode)
{
    TZorvGroupBase::XMLToProperty(ANode);
    const pugi::xml_node props = ANode.child("controlProperties");
    static const TXmlNameSet names{"avatartype",     "avatarbordcolor",          "avatarcolor",      "avatarcolorsetisenabled",
                                   "avatarshapestyleiscircle", "colorstyle", "avatarshapestyle"};
    // The indexes below follow the order of the names above, so an added or moved name needs the
    // array size and the reads changed with it.
    pugi::xml_node kc[7];
    XmlCollectChildren(props, names, kc);
    FAvatarType = EnumOrDefault(XmlTextStr(kc[0]), TZorvAvatarStyle::Contact);
    FAvatarBorderColor = quint32(XmlTextInt64(kc[1], 0));
    FAvatarColor = quint32(XmlTextInt64(kc[2], 0));
    FAvatarColorSetIsEnabled = XmlTextBool(kc[3], false);
    FAvatarShapeStyleIsCircle = XmlTextBool(kc[4], false);
    FColorStyle = EnumOrDefault(XmlTextStr(kc[5]), asNormal);
    FAvatarShapeStyle = EnumOrDefault(XmlTextStr(kc[6]), asRect);
    // Each stored part gives its values to the part of the same alias. The
    // parts were made with new IDs; where the avatar took the ID its element
    // stores (a page load, an undo), each part takes its stored one too, so
    // whatever refers to a part by ID still finds it. A copy (the avatar has an
    // ID of its own) keeps the new ones; an empty or already taken ID is not used.
    const bool keepsStoredIDs = XmlGetAttrStr(ANode, "controlID") == ID();
    // Starting with the avatar's own ID keeps a part from taking it, and adding each ID once used
    // keeps two parts from sharing one.
    QStringList taken{ID()};
    for (pugi::xml_node c = props.child("groupChildrenDescriptors").child("control"); c;
         c = c.next_sibling("control")) {
        const QString type = XmlGetAttrStr(c, "controlTypeID");
        // The part is chosen by controlTypeID; elements of other types are skipped. If two
        // elements have the same type, the later one's values overwrite the earlier one's.
        TZorvComponent *part = type == QLatin1String("Shape") ? static_cast<TZorvComponent *>(FShape)
                               : type == QLatin1String("Icon") ? static_cast<TZorvComponent *>(FIcon)
                                                                : nullptr;
        if (!part)
            continue;
        part->XMLToProperty(c);
        if (!keepsStoredIDs)
            continue;
        const QString stored = XmlGetAttrStr(c, "controlID");
        if (!stored.isEmpty() && !taken.contains(stored)) {
            part->_ResetID_(stored);
            taken.append(stored);
        }
    }
    // Must come after both the fields and the parts are read: it puts the avatar's colours, glyph
    // and shape style over what the parts loaded, while the border settings from the shape's
    // element remain.
    BindChildComs();
}

void ZvRegisterAvatarKinds()
{
    // The generic parameter lets one helper take each of the different lambda types below. Each
    // creator returns a new object by raw pointer.
    auto reg = [](const char *id, auto make) { GlobalFactory().RegisterCreator(QString::fromLatin1(id), make); };
    reg("Shape", [](TZorvGroupBase *g, int z, TZorvComData *d, const QString &t, TZorvComContext c) -> TZorvComponent * {
        return new TZorvShape(g, z, d, t, c);
    });
    reg("Circle", [](TZorvGroupBase *g, int z, TZorvComData *d, const QString &t, TZorvComContext c) -> TZorvComponent * {
        return new TZorvCircle(g, z, d, t, c);
    });
    reg("Icon", [](TZorvGroupBase *g, int z, TZorvComData *d, const QString &t, TZorvComContext c) -> TZorvComponent * {
        return new TZorvIcon(g, z, d, t, c);
    });
    reg("AvatarEx", [](TZorvGroupBase *g, int z, TZorvComData *d, const QString &t, TZorvComContext c) -> TZorvComponent * {
        return new TZorvAvatarEx(g, z, d, t, c);
    });
}
