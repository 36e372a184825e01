/*
 * Builds, draws and stores the annotation components: icon button, icon label, alarm icon, help
 * button, sticky note, call-out and tooltip. The three icon kinds share one picture helper, which
 * recolours, turns and flips the chosen icon once and keeps the result until an input changes.
 * Their PrepareDraw has to run before DrawContent, because DrawContent only paints what is already
 * cached. Catalogue pictures of the component model supply frames, outlines and fallback icons.
 * PropertyToXML and XMLToProperty run the base's part first and then their own children of the
 * properties element. The last function registers the classes under their type names.
 */
#include "UZorvComAnnotationKinds.h"

#include "UZorvKindRegistry.h"
#include "UZorvKindSupport.h"

#include <components/UZorvComEditorHooks.h>
#include <components/UZorvKeptXml.h>
#include <controls/UAppRes.h>
#include <controls/UGraphicsUtils.h>
#include <document/UIconLibraryService.h>
#include <document/UZorvComModels.h>
#include <foundation/ZvArgb.h>
#include <foundation/HalvikError.h>
#include <foundation/HalvikLogger.h>
#include <foundation/UColorUtils.h>
#include <foundation/UMessageTable.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/ZvValueForms.h>

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Gives the nine-patch slices of one catalogue picture. An empty rectangle comes back when there
// is no model, the index is past the end or the entry is null; only the upper bound is tested, so
// the index must not be negative.
QRectF AssetSlices(const TZorvComModel *AModel, int AIndex)
{
    if (!AModel || AIndex >= AModel->ImageAssetData().size() || !AModel->ImageAssetData()[AIndex])
        return QRectF();
    return AModel->ImageAssetData()[AIndex]->Scale9;
}

// The language query is a hook that may be unset. It is tested before it is called, and an unset
// hook counts as a non-Chinese interface.
bool ChineseUI()
{
    const auto &services = TZorvComModelManager::TextServices();
    return services.IsChineseUI && services.IsChineseUI();
}

/** The child's text; an empty value leaves an empty element. */
void SetChildText(pugi::xml_node ANode, const char *AName, const QString &AValue)
{
    if (!AValue.isEmpty()) {
        XmlSetChildStr(ANode, AName, AValue);
        return;
    }
    // An element left from an earlier write is reused rather than doubled, so the parent keeps one
    // child of this name.
    pugi::xml_node c = ANode.child(AName);
    if (!c)
        c = ANode.append_child(AName);
    // Clearing the children removes the old text; without it an emptied value would still be
    // stored with its former content.
    XmlRemoveChildren(c);
}

// Tells the page worker which properties changed. A component without a worker is skipped
// silently, so setters may call this at any stage.
void NotifyProps(TZorvComponent *ACom, const QStringList &ANames, bool AForced)
{
    if (IPageWorker *w = ACom->GetPageWorker())
        w->NotifyPropertiesChange(ACom, ANames, AForced);
}

// Asks the editor to switch its library to the icons. Outside an editor there are no hooks and
// nothing happens.
void OpenIconLibrary(TZorvComponent *ACom)
{
    if (IComEditorHooks *hooks = ComEditorHooks(ACom))
        hooks->DispatchLibraryChange(LtIcon);
}

/** The icon value's picture: its own, else the icon library's (taking the library file's path). */
QImage IconSource(TIconAssetData &AData)
{
    if (AData.IsEmpty())
        return QImage();
    QImage source = AData.Bitmap();
    // The library is searched only when the value carries no picture of its own.
    if (source.isNull()) {
        if (IIconManager *icons = IconManager()) {
            if (IZorvIconAsset *asset = icons->FindPngAsset(AData.ID())) {
                source = asset->GetBitmap();
                // The found picture is handed to the value, which is why the parameter is not
                // const: looking an icon up can change the stored data.
                AData.SetBitmap(source);
                // An empty library path is not copied, so a path the value already has survives.
                if (const QString url = asset->GetURL(); !url.isEmpty())
                    AData.SetURL(url);
            }
        }
    }
    return source;
}

// The order must match the enum in ReadIconKindElements, which picks the collected nodes by
// position. A name moved here without its enum entry would, for example, read the flip flag as the
// angle.
const char *const kIconElements[] = {"rotationAngle", "icon", "URL", "FlipHorizontal", "FlipVertical"};

} // namespace

// ---------------------------------------------------------------------------
// the icon an icon kind shows

const QImage &TIconKindPicture::Drawn(const QImage &AFallback, quint32 AColor)
{
    // The colour and the fallback count only while nothing is cached. Whoever changes either must
    // call Drop() first, as SetIconColor does, or the old picture keeps being returned.
    if (!FDrawn.isNull())
        return FDrawn;
    QImage source = IconSource(Data);
    if (source.isNull())
        source = AFallback;
    // With neither an icon nor a fallback the null picture is returned and nothing is cached, so
    // the next call tries again.
    if (source.isNull())
        return FDrawn;
    // Recolouring comes first, then the turn, then the flips. A quarter turn and a mirror do not
    // commute, so swapping these steps would change how an icon with both looks. The flips
    // therefore act on the already turned picture.
    QImage bmp = CreateRecoloredBitmap(source, AColor);
    switch (Angle) {
    case TdNinety: RotateBitmap(bmp, 90); break;
    case TdOneHundredEighty: RotateBitmap(bmp, 180); break;
    case TdTwoHundredSeventy: RotateBitmap(bmp, 270); break;
    default: break;
    }
    if (FlipH)
        FlipBitmap(bmp, 1);
    if (FlipV)
        FlipBitmap(bmp, 2);
    FDrawn = bmp;
    return FDrawn;
}

// The result says whether anything changed. Callers use it to skip the notice and the repaint, and
// an unchanged value keeps the cached picture.
bool TIconKindPicture::SetAngle(TRotationAngle AValue)
{
    if (AValue == Angle)
        return false;
    Angle = AValue;
    Drop();
    return true;
}

bool TIconKindPicture::SetFlipH(bool AValue)
{
    if (AValue == FlipH)
        return false;
    FlipH = AValue;
    Drop();
    return true;
}

bool TIconKindPicture::SetFlipV(bool AValue)
{
    if (AValue == FlipV)
        return false;
    FlipV = AValue;
    Drop();
    return true;
}

// Takes a new icon, or clears it on null. The angle goes back to zero while both flips stay as
// they were, so a stored angle must be set after the icon.
void TIconKindPicture::SetIcon(const TIconAssetData *AValue)
{
    // The kept path belonged to the previous state. Loading therefore stores its leftover path
    // only after ReadIconKindElements has returned, since that function comes through here.
    UnusedURL.clear();
    if (AValue) {
        // The caller may pass the held value itself; assigning it to itself is skipped, but the
        // angle is still reset.
        if (AValue != &Data)
            Data.Assign(*AValue);
    } else {
        Data.Clear();
    }
    Angle = TdZero;
    Drop();
}

// Writes the icon's state in the form ReadIconKindElements reads. The ID sits inside the icon
// element, while the path and the flips are its siblings.
void TIconKindPicture::Write(pugi::xml_node AProps) const
{
    XmlSetChildStr(AProps, "rotationAngle", EnumToName(Angle));
    pugi::xml_node icon = AProps.child("icon");
    if (!icon)
        icon = AProps.append_child("icon");
    SetChildText(icon, "ID", Data.ID());
    // The icon's own path wins. Without an icon, or with an icon that has no path, the path kept
    // from loading is written back, so saving does not lose it.
    const QString url = !Data.IsEmpty() && !Data.URL().isEmpty() ? Data.URL() : UnusedURL;
    // With an icon set, the URL element is written even when the path is empty. With no icon and
    // no kept path it is not touched.
    if (!url.isEmpty() || !Data.IsEmpty())
        SetChildText(AProps, "URL", url);
    XmlSetChildBool(AProps, "FlipHorizontal", FlipH);
    XmlSetChildBool(AProps, "FlipVertical", FlipV);
}

/** Reads the icon elements through the kind's setters (the angle after the icon, which resets it);
 *  gives back a stored path no icon value took. */
template <typename K>
QString ReadIconKindElements(K *AKind, pugi::xml_node AProps, const char *AKindName)
{
    // These positions follow kIconElements; KCount is the array size and must stay last.
    enum { KRotation, KIcon, KURL, KFlipH, KFlipV, KCount };
    static const TXmlNameSet names{kIconElements[0], kIconElements[1], kIconElements[2], kIconElements[3],
                                   kIconElements[4]};
    pugi::xml_node k[KCount];
    XmlCollectChildren(AProps, names, k);
    const QString url = XmlTextStr(k[KURL]);
    TIconAssetData png;
    png.SetID(XmlTextStr(XmlFindChild(k[KIcon], "ID")));
    bool urlTaken = false;
    // Without an ID the setter is not called, so the icon the component already holds is left
    // alone and the stored path goes back to the caller.
    if (!png.IsEmpty()) {
        IIconManager *icons = IconManager();
        // An icon the library knows takes its picture from there; the stored path of any
        // other goes through the icon value's own check of the folders pictures may come from.
        if (!icons || !icons->FindPngAsset(png.ID())) {
            png.SetURL(url);
            urlTaken = true;
        }
        // Going through the kind's setter resets the angle and clears the kept path, which fixes
        // the order of the steps below.
        AKind->SetIconData(&png);
    }
    // A new icon resets the turn: the stored one is read after it.
    AKind->SetRotationAngle(zvkinds::ReadEnum<TRotationAngle>(k[KRotation], TdZero, AKindName));
    AKind->SetFlipHorizontal(zvkinds::ReadBool(k[KFlipH], false, AKindName));
    AKind->SetFlipVertical(zvkinds::ReadBool(k[KFlipV], false, AKindName));
    // A path given to the icon value is reported as empty. Any other is returned for UnusedURL:
    // with a library icon, for example, it is written again on saving if the icon value has no
    // path itself.
    return urlTaken ? QString() : url;
}

// ---------------------------------------------------------------------------
// icon button

TZorvIconButton::TZorvIconButton(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                                 const QString &AComTypeID, TZorvComContext AContext)
    : TZorvComponent(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    // The size range runs from 8 to 128, and the component's square takes its side from the
    // range's value.
    FIconSize.CopyFromNewDatas(GetDefaultIconSize(), 8, 128, 2);
    SetSize(QSizeF(FIconSize.Value(), FIconSize.Value()));
    SetMinSize(QSizeF(8, 8));
    SetSizeModes({});
    SetBorderVisible(true);
    SetIsAutoDrawlSkin(false);
    // A virtual call made in the base's constructor cannot reach this class's override, so the
    // icon colour from the model is picked up by this call.
    LoadModelDefaults();
    // Comes after the model defaults, so this grey is the starting border whatever they contain.
    SetBorderColor(0xFF666666);
}

// Takes the icon colour from the model on top of the base's defaults. Without a model the member's
// initial colour stays.
void TZorvIconButton::LoadModelDefaults()
{
    TZorvComponent::LoadModelDefaults();
    if (!Model())
        return;
    const QJsonObject &d = Model()->Data();
    bool ok = false;
    // The text is read as hexadecimal: "FF8800" gives 0xFF8800. A missing key or unreadable text
    // fails the conversion and leaves the colour unchanged; a missing alpha counts as 1.
    const quint32 rgb = d.value(QStringLiteral("iconColor")).toString().toUInt(&ok, 16);
    if (ok)
        FIconColor = ColorToAlphaColor(rgb, d.value(QStringLiteral("iconAlpha")).toDouble(1));
}

// The range value becomes both width and height, so the button stays square. The size rows are
// then told with the forced flag.
void TZorvIconButton::SetIconSize(TRange *AValue)
{
    FIconSize.CopyFrom(AValue);
    SetSize(QSizeF(FIconSize.Value(), FIconSize.Value()));
    NotifyProps(this, {QStringLiteral("Width"), QStringLiteral("Height")}, true);
    Repaint();
}

void TZorvIconButton::SetIconColor(quint32 AValue)
{
    FIconColor = AValue;
    // The colour is baked into the cached picture, so a repaint alone would show the old one.
    FIcon.Drop();
    Repaint();
}

void TZorvIconButton::SetIconBorderMode(TZorvIconButtonStyle AValue)
{
    if (AValue == FStyle)
        return;
    FStyle = AValue;
    // Setting the same colour again looks idle, but SetBorderColor drops the cached outline, and
    // the outline picture depends on the style just changed.
    SetBorderColor(BorderColor());
    Repaint();
}

// Unlike the flips, a turn is also reported to the page worker, because an icon change resets it
// and a shown value may be outdated.
void TZorvIconButton::SetRotationAngle(TRotationAngle AValue)
{
    if (!FIcon.SetAngle(AValue))
        return;
    NotifyProps(this, {QStringLiteral("RotationAngle")}, false);
    Repaint();
}

void TZorvIconButton::SetFlipHorizontal(bool AValue)
{
    if (FIcon.SetFlipH(AValue))
        Repaint();
}

void TZorvIconButton::SetFlipVertical(bool AValue)
{
    if (FIcon.SetFlipV(AValue))
        Repaint();
}

void TZorvIconButton::SetIconData(const TIconAssetData *AValue)
{
    FIcon.SetIcon(AValue);
    Repaint();
}

void TZorvIconButton::SetBorderColor(quint32 AValue)
{
    TZorvComponent::SetBorderColor(AValue);
    // The outline is kept already recoloured. Dropping it makes the next PrepareDraw build it in
    // the new colour.
    FOutline = QImage();
}

QRectF TZorvIconButton::IconRect() const
{
    // A fifth of the width, rounded to a whole number, is taken off each side. At 32 by 32 that is
    // 6.4, so 6, which leaves an icon of 20 by 20.
    const double inset = RoundHalfEven(Width() * 0.2);
    return LocalRect().adjusted(inset, inset, -inset, -inset);
}

// Fills both caches before painting. A missing outline picture leaves the cache null, so it is
// looked up again on the next call.
void TZorvIconButton::PrepareDraw(QPainter &ACanvas)
{
    TZorvComponent::PrepareDraw(ACanvas);
    if (FOutline.isNull()) {
        // Catalogue pictures 0, 1 and 2 are the circle, rectangle and rounded outlines; the order
        // differs from the style names, so the choice is spelt out.
        const QImage outline = zvkinds::CataloguePicture(Model(), FStyle == ISCircle ? 0 : FStyle == ISRectangle ? 1 : 2);
        if (!outline.isNull())
            FOutline = CreateRecoloredBitmap(outline, BorderColor());
    }
    // Called for its effect: it fills the cache DrawContent reads through Current(). Picture 3
    // stands in when no icon is set or found.
    FIcon.Drawn(zvkinds::CataloguePicture(Model(), 3), FIconColor);
}

// Paints the filled shape, then the border, then the icon, each over the one before. The painter's
// state is restored at the end.
void TZorvIconButton::DrawContent(QPainter *APainter)
{
    if (!APainter || Width() <= 0 || Height() <= 0)
        return;
    QPainter &c = *APainter;
    const double W = Width(), H = Height();
    const bool sketch = IsSketchSkin();
    c.save();
    c.setRenderHint(QPainter::Antialiasing, true);
    c.setPen(Qt::NoPen);
    c.setBrush(Argb(GetColor()));
    switch (FStyle) {
    case ISRectangle: c.drawRect(LocalRect()); break;
    case ISRoundRectangle:
        // The sketch corners scale with each side separately: a 64 by 64 button gets radii of 18,
        // against 8 in the plain skin. The sketch fill also starts one unit inside the left, top
        // and right edges.
        if (sketch)
            c.drawRoundedRect(QRectF(1, 1, W - 2, H - 1), W / 64 * 18, H / 64 * 18);
        else
            c.drawRoundedRect(LocalRect(), W / 64 * 8, W / 64 * 8);
        break;
    case ISCircle: c.drawEllipse(LocalRect()); break;
    }
    if (BorderVisible()) {
        if (sketch) {
            // In the sketch skin the border is the recoloured catalogue picture stretched over the
            // component, so the border width has no effect there.
            if (!FOutline.isNull()) {
                c.setRenderHint(QPainter::SmoothPixmapTransform, true);
                c.drawImage(LocalRect(), FOutline);
            }
        } else {
            const double bw = BorderWidth();
            c.setBrush(Qt::NoBrush);
            c.setPen(QPen(Argb(BorderColor()), bw, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
            // Moving the edge in by half the pen keeps the whole stroke inside. A border of 2 is
            // drawn on a rectangle inset by 1.
            const QRectF inset = LocalRect().adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2);
            switch (FStyle) {
            case ISRectangle: c.drawRect(inset); break;
            case ISRoundRectangle: c.drawRoundedRect(inset, W / 64 * 8, W / 64 * 8); break;
            // The circle is stroked on the component's own edge: half the pen lies outside.
            case ISCircle: c.drawEllipse(LocalRect()); break;
            }
        }
    }
    if (!FIcon.Current().isNull()) {
        c.setRenderHint(QPainter::SmoothPixmapTransform, true);
        c.drawImage(IconRect(), FIcon.Current());
    }
    c.restore();
}

// The base runs first, so these three rows get their state from here. The button's size is meant
// to follow the icon size rather than free width and height.
void TZorvIconButton::UpdateInspectorPropsEnabled()
{
    TZorvComponent::UpdateInspectorPropsEnabled();
    SetPropVisibleOnInspector(QStringLiteral("SizeLocked"), false, false);
    SetPropVisibleOnInspector(QStringLiteral("Width"), false, false);
    SetPropVisibleOnInspector(QStringLiteral("Height"), false, true);
}

// Return does the same as a double click. The coordinates are placeholders that only reach the
// base's handler.
bool TZorvIconButton::DoExecuteReturnKey()
{
    DoDoubleClickAfterSelected(0, 0);
    return false;
}

void TZorvIconButton::DoDoubleClickAfterSelected(float AX, float AY)
{
    TZorvComponent::DoDoubleClickAfterSelected(AX, AY);
    OpenIconLibrary(this);
}

void TZorvIconButton::PropertyToXML(pugi::xml_node ANode)
{
    TZorvComponent::PropertyToXML(ANode);
    pugi::xml_node props = zvkinds::PropertiesOf(ANode);
    XmlSetChildInt(props, "size", RoundHalfEvenToInt(FIconSize.Value()));
    XmlSetChildStr(props, "buttonStyle", EnumToName(FStyle));
    // A 64-bit integer keeps an opaque colour positive: 0xFF000000 is stored as 4278190080, where
    // a signed 32-bit value would be negative.
    XmlSetChildInt64(props, "iconColor", qint64(FIconColor));
    FIcon.Write(props);
}

void TZorvIconButton::XMLToProperty(pugi::xml_node ANode)
{
    TZorvComponent::XMLToProperty(ANode);
    enum { KSize, KStyle, KIconColor, KCount };
    static const TXmlNameSet names{"size", "buttonStyle", "iconColor"};
    pugi::xml_node k[KCount];
    const pugi::xml_node props = ANode.child("controlProperties");
    XmlCollectChildren(props, names, k);
    // The range only: the component keeps the size its element gives.
    FIconSize.SetValue(zvkinds::ReadFloat(k[KSize], 32, "IconButton"));
    FStyle = zvkinds::ReadEnum<TZorvIconButtonStyle>(k[KStyle], ISCircle, "IconButton");
    // Opaque black is set first and stays when the element is missing, empty or unreadable; only
    // unreadable text is logged.
    FIconColor = 0xFF000000;
    if (const QString color = XmlTextStr(k[KIconColor]); !color.isEmpty()) {
        bool ok = false;
        const qulonglong argb = color.toULongLong(&ok);
        // The text is a decimal number, as PropertyToXML writes it. Anything above 4294967295 does
        // not fit the 32-bit colour and is refused instead of being cut down.
        if (ok && argb <= 0xFFFFFFFFull)
            FIconColor = quint32(argb);
        else
            WriteLog(QStringLiteral("IconButton: the value \"%1\" of \"iconColor\" cannot be read; its default is taken")
                         .arg(color));
    }
    // The style was assigned directly, past its setter, so the cached outline is dropped by
    // setting the unchanged colour.
    SetBorderColor(BorderColor());
    // The assignment happens after the call returns. Inside the call SetIconData clears UnusedURL,
    // so storing it any earlier would lose the path.
    FIcon.UnusedURL = ReadIconKindElements(this, props, "IconButton");
    Repaint();
}

// Lists the same children XMLToProperty reads, icon elements included, on top of the base's names.
// The static is built once, so the returned pointer stays valid between calls.
const TZorvXmlReadNames *TZorvIconButton::XmlReadNames() const
{
    static const TZorvXmlReadNames names(
        &BaseXmlReadNames(), {.PropertiesChildren = {"size", "buttonStyle", "iconColor", "rotationAngle", "icon", "URL",
                                                     "FlipHorizontal", "FlipVertical"}});
    return &names;
}

// ---------------------------------------------------------------------------
// icon label

TZorvIconLabel::TZorvIconLabel(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                               const QString &AComTypeID, TZorvComContext AContext)
    : TZorvTextKind(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    // Sets only the range; the component's own size comes from DoMeasureSize, once font and
    // caption are known.
    FIconSize.CopyFromNewDatas(GetDefaultIconSize(), 8, 128, 2);
    SetBorderVisible(false);
    SetIsAutoDrawlSkin(false);
    SetTextSize(int(GetDefaultTextSize()));
    ApplyDefaultText();
    // Always sized to its icon and caption.
    SetIsAutoSize(true);
    SetSizeModes({});
    SetIsNeedMeasureSize(true);
}

void TZorvIconLabel::ApplyDefaultText()
{
    AssignTextField(MessageTable[msgComDefaultTextIconLabel]);
}

void TZorvIconLabel::SetIconSize(TRange *AValue)
{
    FIconSize.CopyFrom(AValue);
    // The size depends on the caption as well, so it is not set here but marked for measuring.
    SetIsNeedMeasureSize(true);
    NotifyProps(this, {QStringLiteral("Width"), QStringLiteral("Height")}, true);
    Repaint();
}

// Placing the caption beside or below the icon changes both dimensions, so a new measurement is
// needed along with the repaint.
void TZorvIconLabel::SetTextDirection(TZorvIconLabelDirection AValue)
{
    FDirection = AValue;
    SetIsNeedMeasureSize(true);
    Repaint();
}

void TZorvIconLabel::SetRotationAngle(TRotationAngle AValue)
{
    if (!FIcon.SetAngle(AValue))
        return;
    NotifyProps(this, {QStringLiteral("RotationAngle")}, false);
    Repaint();
}

void TZorvIconLabel::SetFlipHorizontal(bool AValue)
{
    if (FIcon.SetFlipH(AValue))
        Repaint();
}

void TZorvIconLabel::SetFlipVertical(bool AValue)
{
    if (FIcon.SetFlipV(AValue))
        Repaint();
}

void TZorvIconLabel::SetIconData(const TIconAssetData *AValue)
{
    FIcon.SetIcon(AValue);
    Repaint();
}

// The label takes its icon only as TIconAssetData; a call with SVG data ends in an error whatever
// is passed.
void TZorvIconLabel::SetSvgData(const TSvgAssetData *)
{
    RaiseUnknownError();
}

void TZorvIconLabel::SetColor(quint32 AValue)
{
    TZorvTextKind::SetColor(AValue);
    // The icon is drawn in the component's colour, so the cached picture is outdated as soon as
    // that changes.
    FIcon.Drop();
}

// Splits the area into an icon square and a caption with a gap of 4 between them. For 100 by 32
// with a 32 icon and the text on the right, the icon spans 0 to 32 and the caption 36 to 100. The
// gap must agree with the one DoMeasureSize adds.
void TZorvIconLabel::Layout(QSizeF ASize, float AIconSide, TZorvIconLabelDirection ADirection, QRectF &AIcon,
                            QRectF &ACaption)
{
    const double W = ASize.width(), H = ASize.height(), s = AIconSide;
    switch (ADirection) {
    case MiTextLeft:
        AIcon = QRectF(W - s, (H - s) / 2, s, s);
        ACaption = QRectF(QPointF(0, 0), QPointF(W - s - 4, H));
        break;
    case MiTextRight:
        AIcon = QRectF(0, (H - s) / 2, s, s);
        ACaption = QRectF(QPointF(s + 4, 0), QPointF(W, H));
        break;
    // Any other direction puts the icon at the top, centred, with the caption across the full
    // width below it.
    default:
        AIcon = QRectF((W - s) / 2, 0, s, s);
        ACaption = QRectF(QPointF(0, s + 4), QPointF(W, H));
        break;
    }
}

// Sizes the label from the icon side and the caption rounded up to whole units. With a 32 icon and
// a caption of 50.2 by 17.1, taken as 51 by 18, the text below gives 55 by 54 and the text beside
// gives 87 by 32. In the second case Layout leaves exactly 51 for the caption.
void TZorvIconLabel::DoMeasureSize(QPainter &ACanvas)
{
    const float s = FIconSize.Value();
    const QSizeF t = zvkinds::TextSizeWithMargin(ACanvas, Text());
    const double tw = std::ceil(t.width()), th = std::ceil(t.height());
    if (FDirection == MiTextBottom)
        SetSize(QSizeF(std::max<double>(s, tw) + 4, th + s + 4));
    else
        SetSize(QSizeF(s + tw + 4, std::max<double>(s, th + 4)));
}

void TZorvIconLabel::PrepareDraw(QPainter &ACanvas)
{
    TZorvTextKind::PrepareDraw(ACanvas);
    // Picture 0 serves as the fallback icon here, and DrawContent also uses it as the frame when
    // the border is visible.
    FIcon.Drawn(zvkinds::CataloguePicture(Model(), 0), GetColor());
}

void TZorvIconLabel::DrawContent(QPainter *APainter)
{
    if (!APainter)
        return;
    QPainter &c = *APainter;
    QRectF icon, caption;
    Layout(QSizeF(Width(), Height()), FIconSize.Value(), FDirection, icon, caption);
    c.save();
    c.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QImage &drawn = FIcon.Current();
    if (!drawn.isNull()) {
        if (BorderVisible()) {
            const QImage frame = zvkinds::CataloguePicture(Model(), 0);
            if (!frame.isNull())
                c.drawImage(icon, frame);
            // Inside a frame the icon gives up a tenth on each side: a 32 square draws the icon at
            // 25.6.
            c.drawImage(icon.adjusted(icon.width() * 0.1, icon.height() * 0.1, -icon.width() * 0.1,
                                      -icon.height() * 0.1),
                        drawn);
        } else {
            c.drawImage(icon, drawn);
        }
    }
    ApplyCanvasFont(&c);
    zvkinds::DrawKindText(c, caption, Text(), HaCenter, VaMiddle, false);
    c.restore();
}

void TZorvIconLabel::UpdateInspectorPropsEnabled()
{
    // Runs before the rows below, which cover the size the label measures for itself.
    TZorvTextKind::UpdateInspectorPropsEnabled();
    SetPropVisibleOnInspector(QStringLiteral("SizeLocked"), false, false);
    SetPropVisibleOnInspector(QStringLiteral("Width"), false, false);
    SetPropVisibleOnInspector(QStringLiteral("Height"), false, true);
}

void TZorvIconLabel::PropertyToXML(pugi::xml_node ANode)
{
    TZorvTextKind::PropertyToXML(ANode);
    pugi::xml_node props = zvkinds::PropertiesOf(ANode);
    XmlSetChildInt(props, "size", RoundHalfEvenToInt(FIconSize.Value()));
    XmlSetChildStr(props, "iconDirection", EnumToName(FDirection));
    FIcon.Write(props);
}

void TZorvIconLabel::XMLToProperty(pugi::xml_node ANode)
{
    TZorvTextKind::XMLToProperty(ANode);
    enum { KSize, KDirection, KCount };
    static const TXmlNameSet names{"size", "iconDirection"};
    pugi::xml_node k[KCount];
    const pugi::xml_node props = ANode.child("controlProperties");
    XmlCollectChildren(props, names, k);
    // A loaded label offers the narrower range its files were made with.
    FIconSize.CopyFromNewDatas(zvkinds::ReadFloat(k[KSize], 32, "IconLabel"), 8, 64, 4);
    // The fields are set directly, without the setters' notices; the single measuring request at
    // the end covers size, direction and caption together.
    FDirection = zvkinds::ReadEnum<TZorvIconLabelDirection>(k[KDirection], MiTextBottom, "IconLabel");
    FIcon.UnusedURL = ReadIconKindElements(this, props, "IconLabel");
    SetIsNeedMeasureSize(true);
}

const TZorvXmlReadNames *TZorvIconLabel::XmlReadNames() const
{
    static const TZorvXmlReadNames names(
        &TextXmlReadNames(),
        {.PropertiesChildren = {"size", "iconDirection", "rotationAngle", "icon", "URL", "FlipHorizontal", "FlipVertical"}});
    return &names;
}

// ---------------------------------------------------------------------------
// alarm icon

TZorvAlarmIcon::TZorvAlarmIcon(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                               const QString &AComTypeID, TZorvComContext AContext)
    : TZorvComponent(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    // The range runs from 48 to 96, and the starting value is the default button height. The
    // component is a square of that side.
    FSize.CopyFromNewDatas(GetDefaultButtonHeight(), 48, 96, 4);
    SetSize(QSizeF(FSize.Value(), FSize.Value()));
    SetSizeModes({});
    SetIsAutoDrawlSkin(false);
}

void TZorvAlarmIcon::SetTileSize(TRange *AValue)
{
    FSize.CopyFrom(AValue);
    SetSize(QSizeF(FSize.Value(), FSize.Value()));
    Repaint();
}

void TZorvAlarmIcon::SetRotationAngle(TRotationAngle AValue)
{
    if (!FIcon.SetAngle(AValue))
        return;
    NotifyProps(this, {QStringLiteral("RotationAngle")}, false);
    Repaint();
}

void TZorvAlarmIcon::SetFlipHorizontal(bool AValue)
{
    if (FIcon.SetFlipH(AValue))
        Repaint();
}

void TZorvAlarmIcon::SetFlipVertical(bool AValue)
{
    if (FIcon.SetFlipV(AValue))
        Repaint();
}

void TZorvAlarmIcon::SetIconData(const TIconAssetData *AValue)
{
    FIcon.SetIcon(AValue);
    Repaint();
}

// As with the icon label, SVG data is not accepted and the call ends in an error.
void TZorvAlarmIcon::SetSvgData(const TSvgAssetData *)
{
    RaiseUnknownError();
}

// Divides the height into sevenths. At 56 by 56 the badge is a 16 square in the top right corner
// and the tile covers 0 to 48 across and 8 to 56 down, so the badge overlaps the tile's corner by
// 8 each way. The icon is then a 24 square inside the tile.
void TZorvAlarmIcon::Layout(const QRectF &R, QRectF &ABadge, QRectF &ATile, QRectF &AIcon)
{
    const double b = std::ceil(R.height() * 2 / 7);
    ABadge = QRectF(QPointF(R.right() - b, R.top()), QPointF(R.right(), R.top() + b));
    // The tile's inner edges are rounded to whole units, while the outer ones follow the given
    // rectangle.
    ATile = QRectF(QPointF(R.left(), RoundHalfEven(R.top() + R.height() / 7)),
                   QPointF(RoundHalfEven(R.right() - R.height() / 7), R.bottom()));
    AIcon = ATile.adjusted(12, 12, -12, -12);
    // A tile of 24 or less in either direction has no room for margins of 12, so margins of 4 are
    // used: a tile of 24 then holds an icon of 16.
    if (AIcon.width() <= 0 || AIcon.height() <= 0)
        AIcon = ATile.adjusted(4, 4, -4, -4);
}

void TZorvAlarmIcon::PrepareDraw(QPainter &ACanvas)
{
    TZorvComponent::PrepareDraw(ACanvas);
    // The icon colour is a fixed grey, so no colour change has to drop this cache.
    FIcon.Drawn(zvkinds::CataloguePicture(Model(), 2), 0xFF999999);
    // The badge with its number is painted once and kept, since neither the picture nor the digit
    // depends on the component's properties.
    if (FBadge.isNull()) {
        QImage badge = zvkinds::CataloguePicture(Model(), 1);
        if (!badge.isNull()) {
            // The painter needs a format it can draw on, with transparency kept; a palette image,
            // for instance, cannot be painted on.
            badge = badge.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            QPainter p(&badge);
            QFont font = p.font();
            // The height is in the badge picture's own pixels, so the digit scales with the
            // picture when DrawContent fits it into the badge area.
            font.setPixelSize(30);
            p.setFont(font);
            p.setPen(Qt::white);
            p.drawText(QRectF(badge.rect()), Qt::AlignCenter, QStringLiteral("2"));
            // Painting is finished before the image is shared with the member, so the copy does
            // not happen under an active painter.
            p.end();
            FBadge = badge;
        }
    }
}

void TZorvAlarmIcon::DrawContent(QPainter *APainter)
{
    if (!APainter)
        return;
    QPainter &c = *APainter;
    QRectF R = LocalRect();
    // The sketch skin works one unit inside the component, which also makes the badge and tile
    // slightly smaller.
    if (IsSketchSkin())
        R.adjust(1, 1, -1, -1);
    QRectF badge, tile, icon;
    Layout(R, badge, tile, icon);
    c.save();
    const QImage frame = zvkinds::CataloguePicture(Model(), 0);
    if (!frame.isNull())
        DrawNinePatchBitmap(c, frame, AssetSlices(Model(), 0), c.opacity(), tile);
    c.setRenderHint(QPainter::SmoothPixmapTransform, true);
    if (!FIcon.Current().isNull()) {
        const double o = c.opacity();
        // The icon is drawn at full opacity even when the component is translucent. The former
        // value is put back so the badge follows the component again.
        c.setOpacity(1);
        c.drawImage(icon, FIcon.Current());
        c.setOpacity(o);
    }
    // Drawn last because it overlaps the tile's corner.
    if (!FBadge.isNull())
        c.drawImage(badge, FBadge);
    c.restore();
}

void TZorvAlarmIcon::UpdateInspectorPropsEnabled()
{
    TZorvComponent::UpdateInspectorPropsEnabled();
    SetPropVisibleOnInspector(QStringLiteral("SizeLocked"), false, false);
    SetPropVisibleOnInspector(QStringLiteral("Width"), false, false);
    SetPropVisibleOnInspector(QStringLiteral("Height"), false, true);
}

bool TZorvAlarmIcon::DoExecuteReturnKey()
{
    // Return opens the icon library by the same route as a double click, which the handler below
    // serves.
    DoDoubleClickAfterSelected(0, 0);
    return false;
}

void TZorvAlarmIcon::DoDoubleClickAfterSelected(float AX, float AY)
{
    TZorvComponent::DoDoubleClickAfterSelected(AX, AY);
    OpenIconLibrary(this);
}

void TZorvAlarmIcon::PropertyToXML(pugi::xml_node ANode)
{
    TZorvComponent::PropertyToXML(ANode);
    pugi::xml_node props = zvkinds::PropertiesOf(ANode);
    // The element is "Size" with a capital, unlike the "size" of the other icon kinds; XML names
    // are case-sensitive, so reader and writer must both keep it. The number is written
    // independently of the locale.
    XmlSetChildStr(props, "Size", FloatToStrInv(FSize.Value()));
    FIcon.Write(props);
}

void TZorvAlarmIcon::XMLToProperty(pugi::xml_node ANode)
{
    TZorvComponent::XMLToProperty(ANode);
    const pugi::xml_node props = ANode.child("controlProperties");
    // The side goes into the range only: the component keeps the size its element gives, which
    // a page shown at a scale has already scaled (the stored side is in the file's units).
    FSize.SetValue(zvkinds::ReadFloat(XmlFindChild(props, "Size"), 0, "AlarmIcon"));
    FIcon.UnusedURL = ReadIconKindElements(this, props, "AlarmIcon");
}

const TZorvXmlReadNames *TZorvAlarmIcon::XmlReadNames() const
{
    static const TZorvXmlReadNames names(
        &BaseXmlReadNames(),
        {.PropertiesChildren = {"Size", "rotationAngle", "icon", "URL", "FlipHorizontal", "FlipVertical"}});
    return &names;
}

// ---------------------------------------------------------------------------
// help button

TZorvHelpButton::TZorvHelpButton(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                                 const QString &AComTypeID, TZorvComContext AContext)
    : TZorvComponent(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    // The starting size is also the minimum, and the empty set of size modes goes with it.
    SetSize(QSizeF(14, 15));
    SetMinSize(QSizeF(14, 15));
    SetSizeModes({});
}

// ---------------------------------------------------------------------------
// sticky note

TZorvStickyNote::TZorvStickyNote(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                                 const QString &AComTypeID, TZorvComContext AContext)
    : TZorvTextKind(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    if (Model())
        FInitialWidth = float(Model()->GetMeasureWidthByPlatform(ProjectPlatform()));
    // TabRect divides by this width, so a missing model or a measure of zero or less is replaced
    // by 109, the width the note starts with.
    if (FInitialWidth <= 0)
        FInitialWidth = 109;
    SetSize(QSizeF(109, 123));
    SetColor(0xFFF1C232);
    SetIsAutoDrawlSkin(false);
    SetIsAutoSize(false);
    SetSizeModes({SmHori, SmVert});
    ApplyDefaultText();
}

// The caption is the model's display name in a Chinese interface and a fixed English word
// otherwise, including when there is no model.
void TZorvStickyNote::ApplyDefaultText()
{
    if (ChineseUI() && Model())
        AssignTextField(Model()->GetDisplayName());
    else
        AssignTextField(QStringLiteral("StickyNote"));
}

void TZorvStickyNote::SetIsShowTabBar(bool AValue)
{
    FShowTab = AValue;
    Repaint();
}

// A missing picture gives a size of 0 by 0, which the two rectangle methods below take as a tab
// without extent.
QSize TZorvStickyNote::TabPictureSize() const
{
    return zvkinds::CataloguePicture(Model(), 1).size();
}

// Leaves 12 at the sides, 10 above and 6 below, and starts under the full tab. On a 109 by 123
// note with a tab 20 high the text runs from (12, 30) to (97, 117).
QRectF TZorvStickyNote::TextRect() const
{
    const double W = Width(), H = Height();
    const double t = FShowTab ? std::max(0, TabPictureSize().height()) : 0;
    return FShowTab ? QRectF(QPointF(12, t + 10), QPointF(W - 12, H - 6)) : QRectF(QPointF(12, 10), QPointF(W - 12, H - 6));
}

QRectF TZorvStickyNote::TabRect() const
{
    if (!FShowTab)
        return QRectF();
    const QSize pic = TabPictureSize();
    const double W = Width(), H = Height();
    // The tab's width grows with the note, its height does not. A 60 wide picture on a note
    // stretched from 109 to 218 becomes 120 wide and spans 49 to 169. The limits in the next line
    // keep it within the note.
    const double k = pic.width() * W / FInitialWidth;
    return QRectF(QPointF(std::max(0.0, W / 2 - k / 2), 0), QPointF(std::min(W, W / 2 + k / 2), std::min<double>(pic.height(), H)));
}

void TZorvStickyNote::DrawContent(QPainter *APainter)
{
    if (!APainter)
        return;
    QPainter &c = *APainter;
    const double W = Width(), H = Height();
    const QImage tab = FShowTab ? zvkinds::CataloguePicture(Model(), 1) : QImage();
    const double t = tab.height();
    // The paper starts at half the tab's height, so the tab sticks out over its upper edge by
    // half. Without a picture the height is 0 and the paper fills the note.
    const QRectF P = FShowTab ? QRectF(QPointF(0, t / 2), QPointF(W, H)) : LocalRect();
    c.save();
    c.setPen(Qt::NoPen);
    c.setBrush(Argb(GetColor()));
    if (IsSketchSkin()) {
        c.setRenderHint(QPainter::Antialiasing, true);
        const double w = W / 100, h = H / 100;
        // A slightly uneven sheet in hundredths of the note's size: a nick near the right of the
        // top edge and a cut corner at the bottom left, 2 across and 10 up. The minimum and
        // maximum calls hold the points inside the paper when the note is very small.
        const QPolygonF paper({QPointF(P.left(), std::min(P.top() + h, P.bottom())),
                               QPointF(std::min(P.left() + 5 * w, P.right()), P.top()),
                               QPointF(std::max(P.right() - 10 * w, P.left()), P.top()),
                               QPointF(std::max(P.right() - 7 * w, P.left()), std::min(P.top() + h, P.bottom())),
                               QPointF(P.right(), P.top()), QPointF(P.right(), P.bottom()),
                               QPointF(std::min(P.left() + 2 * w, P.right()), P.bottom()),
                               QPointF(P.left(), std::max(P.bottom() - 10 * h, P.top()))});
        c.drawPolygon(paper);
    } else {
        c.drawRect(P);
    }
    if (!tab.isNull()) {
        c.setRenderHint(QPainter::SmoothPixmapTransform, true);
        c.drawImage(TabRect(), tab);
    }
    ApplyCanvasFont(&c);
    // The text always starts at the top; only the horizontal alignment, wrapping and line spacing
    // come from the properties.
    TZorvTextComponent::DrawLaidOutText(c, TextRect(), Text(), TextHAlign(), VaTop, TextWordwrap(), LineSpacingValue());
    c.restore();
}

void TZorvStickyNote::DoSetTextWordWrap(bool AValue)
{
    TZorvTextKind::DoSetTextWordWrap(AValue);
    Repaint();
}

void TZorvStickyNote::UpdateInspectorPropsEnabled()
{
    // Only the remark: the note's size rows stay as they are.
    SetPropEnableOnInspector(QStringLiteral("RemarkText"), false);
}

void TZorvStickyNote::PropertyToXML(pugi::xml_node ANode)
{
    TZorvTextKind::PropertyToXML(ANode);
    XmlSetChildBool(zvkinds::PropertiesOf(ANode), "isShowTabBar", FShowTab);
}

void TZorvStickyNote::XMLToProperty(pugi::xml_node ANode)
{
    TZorvTextKind::XMLToProperty(ANode);
    // A missing element means no tab bar. The field is set directly because the repaint follows
    // anyway.
    FShowTab = zvkinds::ReadBool(XmlFindChild(ANode.child("controlProperties"), "isShowTabBar"), false, "StickyNote");
    Repaint();
}

const TZorvXmlReadNames *TZorvStickyNote::XmlReadNames() const
{
    static const TZorvXmlReadNames names(&TextXmlReadNames(), {.PropertiesChildren = {"isShowTabBar"}});
    return &names;
}

// ---------------------------------------------------------------------------
// call-out

TZorvCallOut::TZorvCallOut(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                           const QString &AComTypeID, TZorvComContext AContext)
    : TZorvTextKind(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    SetSize(QSizeF(28, 28));
    SetMinSize(QSizeF(24, 24));
    SetColor(0xFFFFCC00);
    SetIsAutoDrawlSkin(false);
    SetIsAutoSize(false);
    SetSizeModes({SmHori, SmVert});
    ApplyDefaultText();
}

void TZorvCallOut::ApplyDefaultText()
{
    AssignTextField(QStringLiteral("1"));
}

// True only if the catalogue picture is larger in both directions. With a 30 by 30 picture a 28 by
// 28 call-out is small, but one of 40 by 28 is not. Without a picture the answer is false.
bool TZorvCallOut::IsSmall() const
{
    const QImage pic = zvkinds::CataloguePicture(Model(), 0);
    return pic.width() > Width() && pic.height() > Height();
}

void TZorvCallOut::DrawContent(QPainter *APainter)
{
    // The picture is needed in both skins: the sketch skin draws it, and both compare against its
    // size. When it is missing nothing is painted, the text included.
    const QImage pic = zvkinds::CataloguePicture(Model(), 0);
    if (!APainter || pic.isNull())
        return;
    QPainter &c = *APainter;
    const double W = Width(), H = Height();
    // Decides the shape: a small call-out is an ellipse, a larger one a rectangle with corners of
    // radius 12.
    const bool small = IsSmall();
    const bool sketch = IsSketchSkin();
    QRectF B;
    c.save();
    c.setRenderHint(QPainter::Antialiasing, true);
    if (sketch) {
        B = LocalRect().adjusted(3, 2, -3, -4);
        // The frame goes down first and the colour is filled over it, a few units in, so that its
        // rim stays visible.
        DrawNinePatchBitmap(c, pic, AssetSlices(Model(), 0), c.opacity(), LocalRect());
        c.setPen(Qt::NoPen);
        c.setBrush(Argb(GetColor()));
        if (small)
            c.drawEllipse(QRectF(2, 2, W - 4, H - 4));
        else
            c.drawRoundedRect(B, 12, 12);
    } else {
        B = LocalRect();
        c.setPen(Qt::NoPen);
        c.setBrush(Argb(GetColor()));
        if (small)
            c.drawEllipse(B);
        else
            c.drawRoundedRect(B, 12, 12);
    }
    // Only the left and top edges move in, which sets where the text begins; the right and bottom
    // still reach the body's edge.
    const QRectF text = sketch ? B.adjusted(6, 4, 0, 0) : B.adjusted(10, 5, 0, 0);
    ApplyCanvasFont(&c);
    TZorvTextComponent::DrawLaidOutText(c, text, Text(), HaLeft, VaTop, TextWordwrap(), LineSpacingValue());
    c.restore();
}

void TZorvCallOut::DoSetTextWordWrap(bool AValue)
{
    TZorvTextKind::DoSetTextWordWrap(AValue);
    Repaint();
}

// ---------------------------------------------------------------------------
// tooltip

TToolTipDirection::TToolTipDirection(QObject *AOwner) : TIconEnum(AOwner)
{
    // The pictures are appended clockwise from the top left corner, and their place in the list is
    // their index.
    for (const char *name : {"tip_left_top_d", "tip_top_d", "tip_right_top_d", "tip_right_d", "tip_right_bottom_d",
                             "tip_bottom_d", "tip_left_bottom_d", "tip_left_d"})
        Icons().append(ResourceManager().GetPicRes(QString::fromLatin1(name)));
}

TZorvTooltip::TZorvTooltip(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                           const QString &AComTypeID, TZorvComContext AContext)
    : TZorvTextKind(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    SetSize(QSizeF(IsMobilePlatform() ? 300 : 100, GetDefaultBarHeight()));
    SetMinSize(QSizeF(45, 30));
    SetIsAutoDrawlSkin(false);
    SetIsAutoSize(false);
    SetSizeModes({SmHori, SmVert});
    SetTextHAlign(HaCenter);
    SetTextVAlign(VaMiddle);
    ApplyDefaultText();
}

TZorvTooltip::~TZorvTooltip() = default;

void TZorvTooltip::ApplyDefaultText()
{
    AssignTextField(MessageTable[msgComDefaultTextToolTip]);
}

void TZorvTooltip::SetPointer(TAroundDirection AValue)
{
    FPointer = AValue;
    Repaint();
}

// Creates the choice object on first use and owns it afterwards, so callers must not delete it.
// The direction is refreshed from FPointer on each call.
TToolTipDirection *TZorvTooltip::TooltipDirection()
{
    if (!FDirectionEnum)
        FDirectionEnum = std::make_unique<TToolTipDirection>();
    FDirectionEnum->SetDirection(FPointer);
    return FDirectionEnum.get();
}

// Only the direction is taken over; the object stays with the caller, and null changes nothing.
void TZorvTooltip::SetTooltipDirection(TToolTipDirection *AValue)
{
    if (AValue)
        SetPointer(AValue->Direction());
}

// Outlines body and pointer as one closed path, so fill and border have no seam between them. For
// 100 by 40 with the pointer at the top, the body begins at 9.5, the tip is at (50, 0.5) and its
// base runs from 44 to 56.
QPainterPath TZorvTooltip::BuildTooltipPath(QSizeF ASize, TAroundDirection APointer)
{
    using D = TToolTipDirection;
    // DrawContent strokes with a pen of 1. Half a unit of inset puts the line's centre mid-pixel
    // and keeps the whole stroke inside the component.
    const QRectF R = QRectF(QPointF(0, 0), ASize).adjusted(0.5, 0.5, -0.5, -0.5);
    const double L = R.left(), T = R.top(), Rt = R.right(), B = R.bottom();
    const double cx = R.center().x(), cy = R.center().y();
    const double k = 4, gap = 9;
    // The body: the rectangle without the pointer's side band.
    double bl = L, bt = T, br = Rt, bb = B;
    switch (APointer) {
    case D::AdLeftTop: case D::AdTop: case D::AdRightTop: bt = T + gap; break;
    case D::AdLeftBottom: case D::AdBottom: case D::AdRightBottom: bb = B - gap; break;
    case D::AdRight: br = Rt - gap; break;
    case D::AdLeft: bl = L + gap; break;
    }
    // The pointer runs from s over the tip to e. Which side e lies on decides which way the body
    // must be followed afterwards, so the two cannot be swapped alone.
    QPointF s, tip, e;
    switch (APointer) {
    // At a corner the tip leans outwards: it is 15 from the edge, while its base lies between 20
    // and 30.
    case D::AdLeftTop: s = {L + 20, bt}; tip = {L + 15, T}; e = {L + 30, bt}; break;
    case D::AdTop: s = {cx - 6, bt}; tip = {cx, T}; e = {cx + 6, bt}; break;
    case D::AdRightTop: s = {Rt - 30, bt}; tip = {Rt - 15, T}; e = {Rt - 20, bt}; break;
    case D::AdRight: s = {br, cy + 6}; tip = {Rt, cy}; e = {br, cy - 6}; break;
    case D::AdRightBottom: s = {Rt - 30, bb}; tip = {Rt - 15, B}; e = {Rt - 20, bb}; break;
    case D::AdBottom: s = {cx - 6, bb}; tip = {cx, B}; e = {cx + 6, bb}; break;
    case D::AdLeftBottom: s = {L + 20, bb}; tip = {L + 15, B}; e = {L + 30, bb}; break;
    case D::AdLeft: s = {bl, cy + 6}; tip = {L, cy}; e = {bl, cy - 6}; break;
    }
    QPainterPath p;
    p.moveTo(s);
    p.lineTo(tip);
    p.lineTo(e);
    // Corners as quadratic curves of size k with the body corner as control point.
    auto topRight = [&] { p.lineTo(br - k, bt); p.quadTo(br, bt, br, bt + k); };
    auto bottomRight = [&] { p.lineTo(br, bb - k); p.quadTo(br, bb, br - k, bb); };
    auto bottomLeft = [&] { p.lineTo(bl + k, bb); p.quadTo(bl, bb, bl, bb - k); };
    auto topLeft = [&] { p.lineTo(bl, bt + k); p.quadTo(bl, bt, bl + k, bt); };
    // Each branch goes on from e to the nearest corner on that side and ends at the corner before
    // s. Top and left pointers go round clockwise, bottom and right ones anticlockwise; the wrong
    // way would run back across the pointer's base.
    switch (APointer) {
    case D::AdLeftTop: case D::AdTop: case D::AdRightTop:
        topRight(); bottomRight(); bottomLeft(); topLeft();
        break;
    case D::AdLeftBottom: case D::AdBottom: case D::AdRightBottom:
        // Along the bottom to the right, then round the body anticlockwise on screen.
        p.lineTo(br - k, bb); p.quadTo(br, bb, br, bb - k);
        p.lineTo(br, bt + k); p.quadTo(br, bt, br - k, bt);
        p.lineTo(bl + k, bt); p.quadTo(bl, bt, bl, bt + k);
        p.lineTo(bl, bb - k); p.quadTo(bl, bb, bl + k, bb);
        break;
    case D::AdRight:
        p.lineTo(br, bt + k); p.quadTo(br, bt, br - k, bt);
        p.lineTo(bl + k, bt); p.quadTo(bl, bt, bl, bt + k);
        p.lineTo(bl, bb - k); p.quadTo(bl, bb, bl + k, bb);
        p.lineTo(br - k, bb); p.quadTo(br, bb, br, bb - k);
        break;
    case D::AdLeft:
        p.lineTo(bl, bt + k); p.quadTo(bl, bt, bl + k, bt);
        p.lineTo(br - k, bt); p.quadTo(br, bt, br, bt + k);
        p.lineTo(br, bb - k); p.quadTo(br, bb, br - k, bb);
        p.lineTo(bl + k, bb); p.quadTo(bl, bb, bl, bb - k);
        break;
    }
    // Closing draws the last piece of the pointer's side, from the final corner back to s.
    p.closeSubpath();
    return p;
}

// Cuts the pointer's band off the component's area. The 9 must equal the gap in BuildTooltipPath,
// or the text would no longer match the body. For 100 by 40 with the pointer on the left, the area
// runs from 9 to 100 across.
QRectF TZorvTooltip::TextArea(QSizeF ASize, TAroundDirection APointer)
{
    using D = TToolTipDirection;
    QRectF r(QPointF(0, 0), ASize);
    switch (APointer) {
    case D::AdRight: r.setWidth(r.width() - 9); break;
    case D::AdLeft: r.setWidth(r.width() - 9); r.translate(9, 0); break;
    case D::AdLeftTop: case D::AdTop: case D::AdRightTop: r.setHeight(r.height() - 9); r.translate(0, 9); break;
    // Covers the three bottom directions, where the band is below and the origin stays put.
    default: r.setHeight(r.height() - 9); break;
    }
    return r;
}

void TZorvTooltip::DrawContent(QPainter *APainter)
{
    if (!APainter)
        return;
    QPainter &c = *APainter;
    c.save();
    c.setRenderHint(QPainter::Antialiasing, true);
    c.setBrush(Argb(GetColor()));
    c.setPen(QPen(Argb(BorderColor()), 1));
    c.drawPath(BuildTooltipPath(QSizeF(Width(), Height()), FPointer));
    ApplyCanvasFont(&c);
    // The text keeps 6 units from the body on each side and is wrapped whatever the word-wrap
    // property says.
    TZorvTextComponent::DrawLaidOutText(c, TextArea(QSizeF(Width(), Height()), FPointer).adjusted(6, 6, -6, -6), Text(),
                                        TextHAlign(), TextVAlign(), true, LineSpacingValue());
    c.restore();
}

void TZorvTooltip::PropertyToXML(pugi::xml_node ANode)
{
    TZorvTextKind::PropertyToXML(ANode);
    XmlSetChildStr(zvkinds::PropertiesOf(ANode), "tipCornerDirection", EnumToName(FPointer));
}

void TZorvTooltip::XMLToProperty(pugi::xml_node ANode)
{
    TZorvTextKind::XMLToProperty(ANode);
    // A missing element gives a pointer at the bottom left. The field is assigned directly and the
    // repaint below shows it.
    FPointer = zvkinds::ReadEnum<TAroundDirection>(XmlFindChild(ANode.child("controlProperties"), "tipCornerDirection"),
                                                   TToolTipDirection::AdLeftBottom, "ToolTip");
    Repaint();
}

const TZorvXmlReadNames *TZorvTooltip::XmlReadNames() const
{
    static const TZorvXmlReadNames names(&TextXmlReadNames(), {.PropertiesChildren = {"tipCornerDirection"}});
    return &names;
}

// Ties each type name to its class. The spelling matters: the tooltip is registered as "ToolTip",
// while its class is written with a small second t.
void ZvRegisterAnnotationKinds()
{
    RegisterKindClass<TZorvIconButton>("IconButton");
    RegisterKindClass<TZorvIconLabel>("IconLabel");
    RegisterKindClass<TZorvAlarmIcon>("AlarmIcon");
    RegisterKindClass<TZorvHelpButton>("HelpButton");
    RegisterKindClass<TZorvStickyNote>("StickyNote");
    RegisterKindClass<TZorvCallOut>("CallOut");
    RegisterKindClass<TZorvTooltip>("ToolTip");
}
