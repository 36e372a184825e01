/*
 * Shows one icon, held either as a bitmap that is recoloured or as SVG text that is tinted, and
 * stores it in the page XML. The setters change values and let RefreshIcon drop the finished
 * pictures. PrepareDraw then brings the source of the kind in use up to date, and DrawContent
 * paints it, rendering the glyph when its cached picture no longer matches. While neither kind is
 * set, the skin methods draw a placeholder frame. Reading the XML goes through the same setters,
 * so their order there decides which kind wins.
 */
#include "UZorvComIcon.h"

#include "UZorvComAvatar.h"
#include "UZorvComEditorHooks.h"
#include "UZorvKeptXml.h"

#include <controls/UGraphicsUtils.h>
#include <document/UIconLibraryService.h>
#include <document/UZorvDocument.h>
#include <foundation/HalvikLogger.h>
#include <foundation/UColorUtils.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/ZvValueForms.h>

#include <QFile>
#include <QFileInfo>
#include <QMetaEnum>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

namespace {

const quint32 kPlaceholderColor = 0xFF666666;

/** The SVG text of a file the program may read pictures from; empty otherwise. */
QByteArray ReadAllowedSvgFile(const QString &APath)
{
    // Each failed check gives an empty array, which UpdateFontIcon takes as a reason to fall back
    // to the library's glyph. The source check comes before the file is opened.
    if (APath.isEmpty() || !QFileInfo(APath).isFile() || !TZorvDocument::IsAllowedImageSource(APath))
        return QByteArray();
    QFile f(APath);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

/** The child's text; an empty value leaves an empty element (no empty text node). */
void SetChildText(pugi::xml_node ANode, const char *AName, const QString &AValue)
{
    if (!AValue.isEmpty()) {
        XmlSetChildStr(ANode, AName, AValue);
        return;
    }
    // An element that is already there is emptied rather than left alone, so an old value does not
    // survive a save over an existing node.
    pugi::xml_node c = ANode.child(AName);
    if (!c)
        c = ANode.append_child(AName);
    XmlRemoveChildren(c);
}

} // namespace

TZorvIcon::TZorvIcon(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                     TZorvComContext AContext)
    : TZorvComponent(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    FSvgData.Clear();
    // Calls the base setter by name: the icon's own SetColor would also mark a pending change and
    // refresh while the object is still being set up.
    TZorvComponent::SetColor(0xFF666666);
    const float side = GetDefaultIconSize();
    SetSize(QSizeF(side, side));
    SetMinSize(QSizeF(8, 8));
    SetIsProportionAlways(true);
    FPropChangeActions = 0;
}

// ---------------------------------------------------------------------------
// icon values

void TZorvIcon::SetIconData(const TIconAssetData *AValue)
{
    // A new icon value outdates the path kept from the last read. XMLToProperty therefore assigns
    // FUnusedURL after it has called the icon setters.
    FUnusedURL.clear();
    if (AValue) {
        FSvgData.Clear();
        FSvgText.clear();
        FLoadedSvgPath.clear();
        FIconData.Assign(*AValue);
    } else {
        FIconData.Clear();
    }
    RefreshIcon();
}

// Clears the bitmap icon through SetIconData(nullptr), which leaves the loaded SVG text and its
// path in place. UpdateFontIcon can so reuse the text when the same file is set again.
void TZorvIcon::SetSvgData(const TSvgAssetData *AValue)
{
    // Without this bit UpdateFontIcon returns at once and the previous glyph would stay on show.
    FPropChangeActions |= paSetfontIcon;
    SetIconData(nullptr);
    FUnusedURL.clear();
    if (AValue)
        FSvgData.Assign(*AValue);
    else
        FSvgData.Clear();
    RefreshIcon();
}

void TZorvIcon::SetRotationAngle(TRotationAngle AValue)
{
    if (AValue == FRotationAngle)
        return;
    FRotationAngle = AValue;
    FPropChangeActions |= paSetRotation;
    RefreshIcon();
    if (IPageWorker *w = GetPageWorker())
        w->NotifyPropertiesChange(this, {QStringLiteral("RotationAngle")}, false);
}

void TZorvIcon::SetFlipHorizontal(bool AValue)
{
    if (AValue == FFlipHorizontal)
        return;
    FFlipHorizontal = AValue;
    FPropChangeActions |= paSetFlipHorizontal;
    RefreshIcon();
}

void TZorvIcon::SetFlipVertical(bool AValue)
{
    if (AValue == FFlipVertical)
        return;
    FFlipVertical = AValue;
    FPropChangeActions |= paSetFlipVertical;
    RefreshIcon();
}

void TZorvIcon::SetColor(quint32 AValue)
{
    TZorvComponent::SetColor(AValue);
    FPropChangeActions |= paSetColor;
    RefreshIcon();
}

void TZorvIcon::RefreshIcon()
{
    // The row is hidden for a font icon because the glyph path in DrawContent applies the flips
    // but no turn.
    SetPropVisibleOnInspector(QStringLiteral("RotationAngle"), !IsExistFontIcon(), true);
    // Only the finished pictures go. FSvgText and the bitmap inside FIconData stay, so a colour or
    // flip change needs no new file read or library lookup.
    FDrawingBitmap = QImage();
    FSvgPicture = QImage();
    Repaint();
}

// ---------------------------------------------------------------------------
// pictures

void TZorvIcon::UpdateFontIcon()
{
    if (!(FPropChangeActions & paSetfontIcon))
        return;
    // All bits are cleared together, although paSetfontIcon is the one that decides whether there
    // is work here.
    FPropChangeActions = 0;
    const QString path = FSvgData.URL();
    // Reads a file only when the path differs from the one loaded. The text is taken only if the
    // SVG renderer accepts it; otherwise control falls through to the library lookup below.
    if (!path.isEmpty() && path != FLoadedSvgPath) {
        const QByteArray text = ReadAllowedSvgFile(path);
        if (!text.isEmpty() && QSvgRenderer(text).isValid()) {
            FSvgText = text;
            FLoadedSvgPath = path;
            return;
        }
    } else if (!path.isEmpty() && path == FLoadedSvgPath && !FSvgText.isEmpty()) {
        return;
    }
    // No file of its own (or none that reads): the font library's glyph.
    FLoadedSvgPath.clear();
    FSvgText = FSvgData.IsEmpty() ? QByteArray() : FindSvgAssetData(FSvgData.AssetName());
}

void TZorvIcon::UpdateDrawingBitmap()
{
    // A picture that is not null is up to date, because RefreshIcon nulls it at every change.
    if (!FDrawingBitmap.isNull() || FIconData.IsEmpty())
        return;
    QImage source = FIconData.Bitmap();
    if (source.isNull()) {
        if (IIconManager *icons = IconManager()) {
            if (IZorvIconAsset *asset = icons->FindPngAsset(FIconData.ID())) {
                source = asset->GetBitmap();
                // Kept in the icon value, so the next recolouring starts from the untouched source
                // without asking the library again.
                FIconData.SetBitmap(source);
                // The library's file copy goes with the picture (an export links the file);
                // a library without copies leaves the stored path as it was.
                if (const QString url = asset->GetURL(); !url.isEmpty())
                    FIconData.SetURL(url);
            }
        }
    }
    // Nothing found: tried again at the next paint.
    if (source.isNull())
        return;
    // The order matters: flips act on the unturned picture and the turn comes last. With one flip
    // and a quarter turn set, swapping the two steps would mirror along the other axis.
    QImage bmp = CreateRecoloredBitmap(source, GetColor());
    if (FFlipHorizontal)
        FlipBitmap(bmp, 1);
    if (FFlipVertical)
        FlipBitmap(bmp, 2);
    switch (FRotationAngle) {
    case TdNinety: RotateBitmap(bmp, 90); break;
    case TdOneHundredEighty: RotateBitmap(bmp, 180); break;
    case TdTwoHundredSeventy: RotateBitmap(bmp, 270); break;
    default: break;
    }
    FDrawingBitmap = bmp;
}

QByteArray TZorvIcon::ShownSvgText()
{
    // Callers may ask before the first paint, so the pending change is taken over here and not
    // left to PrepareDraw.
    UpdateFontIcon();
    return IsExistFontIcon() ? FSvgText : QByteArray();
}

QImage TZorvIcon::ShownBitmap()
{
    if (IsExistFontIcon())
        return QImage();
    UpdateDrawingBitmap();
    return FDrawingBitmap;
}

void TZorvIcon::PrepareDraw(QPainter &ACanvas)
{
    TZorvComponent::PrepareDraw(ACanvas);
    if (IsExistFontIcon())
        UpdateFontIcon();
    else
        UpdateDrawingBitmap();
}

void TZorvIcon::DrawContent(QPainter *APainter)
{
    if (!APainter || Width() < 1 || Height() < 1)
        return;
    QPainter &c = *APainter;
    if (!IsExistFontIcon()) {
        if (FDrawingBitmap.width() > 0) {
            c.save();
            c.setRenderHint(QPainter::SmoothPixmapTransform, true);
            c.drawImage(LocalRect(), FDrawingBitmap, QRectF(FDrawingBitmap.rect()));
            c.restore();
        }
        return;
    }
    if (FSvgText.isEmpty())
        return;
    // The glyph is drawn at the device size it is shown at, tinted and mirrored, and kept until
    // size, colour, flips or the glyph change.
    const double scale = std::max(1.0, c.worldTransform().m11());
    // Rounded up so that no part of a pixel is lost: a width of 24 at scale 2 gives 48 pixels, and
    // 20.5 at scale 1.5 gives 30.75, so 31. The scale never drops below 1, even when zoomed out.
    const QSize px(TruncToInt(std::ceil(Width() * scale)), TruncToInt(std::ceil(Height() * scale)));
    // Covers both a changed zoom and a dropped picture: a null image has size 0 x 0, while px is
    // at least 1 x 1 after the check at the top.
    if (FSvgPicture.size() != px) {
        QImage img(px, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QSvgRenderer svg(FSvgText);
        if (svg.isValid()) {
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing, true);
            QTransform flip;
            // Scaling by -1 alone would put the glyph outside the image; the shift brings it back.
            // At 48 pixels wide, x = 10 lands on 48 - 10 = 38.
            flip.translate(FFlipHorizontal ? px.width() : 0, FFlipVertical ? px.height() : 0);
            flip.scale(FFlipHorizontal ? -1 : 1, FFlipVertical ? -1 : 1);
            p.setTransform(flip);
            svg.setAspectRatioMode(Qt::KeepAspectRatio);
            svg.render(&p, QRectF(QPointF(0, 0), QSizeF(px)));
            // Tinted where it lies, each pixel keeping its coverage (the colour's own alpha is
            // not the glyph's): no unpremultiplied copy to make and convert back when drawn.
            p.resetTransform();
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(img.rect(), QColor::fromRgb(GetColor() | 0xFF000000u));
        }
        // Stored even when the SVG was not valid: the transparent picture then has the right size,
        // and the text is not parsed again at each paint.
        FSvgPicture = std::move(img);
    }
    c.save();
    c.setRenderHint(QPainter::SmoothPixmapTransform, true);
    c.drawImage(LocalRect(), FSvgPicture, QRectF(FSvgPicture.rect()));
    c.restore();
}

void TZorvIcon::DrawModelSkinBitmap(QPainter &ACanvas)
{
    DrawIconSkin(ACanvas, true);
}

void TZorvIcon::DrawCustomSkin(QPainter &ACanvas)
{
    DrawIconSkin(ACanvas, false);
}

// Shared by both skin hooks. AModelPicture tells which one called: the model hook may pass on to
// the base picture, the custom hook never does, and either can draw the placeholder frame.
void TZorvIcon::DrawIconSkin(QPainter &ACanvas, bool AModelPicture)
{
    const bool hasIcon = IsExistFontIcon() || IsExistPngIcon();
    // Once an icon was shown the catalogue picture never comes back.
    if (hasIcon)
        SetCanDrawModelSkin(false);
    if (IsSketchSkin() || hasIcon) {
        if (AModelPicture)
            TZorvComponent::DrawModelSkinBitmap(ACanvas);
        return;
    }
    // The frame follows the size: the pen is 2 wide above a width of 64, else 1, and the corner
    // radius is an eighth of the width, so 4 at 32 and 8 at 64.
    const double w = Width() > 64 ? 2 : 1;
    const double r = Width() * 4 / 32;
    ACanvas.save();
    ACanvas.setRenderHint(QPainter::Antialiasing, true);
    ACanvas.setBrush(Qt::NoBrush);
    ACanvas.setPen(QPen(QColor::fromRgba(kPlaceholderColor), w));
    // Inset by half the pen width, because a stroke is centred on its outline and would otherwise
    // reach past the component.
    ACanvas.drawRoundedRect(LocalRect().adjusted(w / 2, w / 2, -w / 2, -w / 2), r, r);
    ACanvas.restore();
}

// ---------------------------------------------------------------------------
// editor

void TZorvIcon::UpdateInspectorPropsEnabled()
{
    TZorvComponent::UpdateInspectorPropsEnabled();
    SetPropVisibleOnInspector(QStringLiteral("RotationAngle"), !IsExistFontIcon(), true);
    SetPropEnableOnInspector(QStringLiteral("SizeLocked"), false);
}

void TZorvIcon::InitInteractiveCmdsSupported()
{
    SupportCmd(TSupportedCmd::Visibility);
    SupportCmd(TSupportedCmd::Move);
    SupportCmd(TSupportedCmd::Scale);
    SupportCmd(TSupportedCmd::SetColor, GetColor());
}

bool TZorvIcon::DoExecuteReturnKey()
{
    DoDoubleClickAfterSelected(0, 0);
    return false;
}

void TZorvIcon::DoDoubleClickAfterSelected(float AX, float AY)
{
    TZorvComponent::DoDoubleClickAfterSelected(AX, AY);
    // The hooks are null when the page worker does not offer them; the double click then does no
    // more than the base does.
    if (IComEditorHooks *hooks = ComEditorHooks(this))
        hooks->DispatchLibraryChange(LtIcon);
}

// ---------------------------------------------------------------------------
// XML

void TZorvIcon::PropertyToXML(pugi::xml_node ANode)
{
    TZorvComponent::PropertyToXML(ANode);
    pugi::xml_node props = ANode.child("controlProperties");
    if (!props)
        props = ANode.append_child("controlProperties");
    XmlSetChildStr(props, "rotationAngle", EnumToName(FRotationAngle));
    pugi::xml_node icon = props.child("icon");
    if (!icon)
        icon = props.append_child("icon");
    // The values of both kinds are written, so the one not in use leaves an empty element and the
    // file does not keep a former icon.
    SetChildText(icon, "ID", FIconData.ID());
    SetChildText(icon, "iconFontName", FSvgData.FontName());
    XmlSetChildInt(icon, "iconCode", FSvgData.FontCode());
    // A stored path no icon value took (a library icon gets its picture from the library) is
    // written back as it was.
    QString url = FUnusedURL;
    // The path of the icon in use takes precedence over the one kept from the last read.
    if (IsExistPngIcon() && !FIconData.URL().isEmpty())
        url = FIconData.URL();
    if (IsExistFontIcon() && !FSvgData.URL().isEmpty())
        url = FSvgData.URL();
    // With an icon set the element is written even for an empty path, which clears a stale one.
    // With neither icon nor path it is not touched.
    if (!url.isEmpty() || IsExistPngIcon() || IsExistFontIcon())
        SetChildText(props, "URL", url);
    XmlSetChildBool(props, "FlipHorizontal", FFlipHorizontal);
    XmlSetChildBool(props, "FlipVertical", FFlipVertical);
}

void TZorvIcon::XMLToProperty(pugi::xml_node ANode)
{
    TZorvComponent::XMLToProperty(ANode);
    // The order must match the name set below, because the collected children are looked up by
    // these positions.
    enum { KRotation, KIcon, KURL, KFlipH, KFlipV, KCount };
    static const TXmlNameSet names{"rotationAngle", "icon", "URL", "FlipHorizontal", "FlipVertical"};
    pugi::xml_node k[KCount];
    XmlCollectChildren(ANode.child("controlProperties"), names, k);

    auto logBad = [](pugi::xml_node AChild) {
        WriteLog(QStringLiteral("Icon: the value \"%1\" of \"%2\" cannot be read; its default is taken")
                     .arg(QString::fromUtf8(AChild.text().get()), QString::fromUtf8(AChild.name())));
    };
    // Upper and lower case count the same. A missing or empty value is quietly false, while other
    // text, such as "1", is logged and also read as false.
    auto readBool = [&](pugi::xml_node AChild) {
        const char *t = AChild ? AChild.text().get() : "";
        if (qstricmp(t, "True") == 0)
            return true;
        if (*t && qstricmp(t, "False") != 0)
            logBad(AChild);
        return false;
    };

    // Reset first, so that an element without the value, or with an unknown name, does not keep
    // the angle of an earlier read.
    SetRotationAngle(TdZero);
    if (const char *t = k[KRotation] ? k[KRotation].text().get() : ""; *t) {
        const QMetaEnum me = QMetaEnum::fromType<TRotationAngle>();
        bool known = false;
        for (int i = 0; i < me.keyCount(); ++i)
            if (qstricmp(t, me.key(i)) == 0) {
                SetRotationAngle(TRotationAngle(me.value(i)));
                known = true;
            }
        // An unknown name keeps the icon unturned.
        if (!known)
            logBad(k[KRotation]);
    }

    const QString url = XmlTextStr(k[KURL]);
    bool urlTaken = false;
    if (const pugi::xml_node icon = k[KIcon]) {
        TSvgAssetData svg;
        svg.SetFontName(XmlTextStr(XmlFindChild(icon, "iconFontName")));
        const pugi::xml_node code = XmlFindChild(icon, "iconCode");
        bool ok = true;
        const QString codeText = XmlTextStr(code);
        // An empty code becomes -1 without a log line. Text that is not a number also ends as -1,
        // but is logged.
        const int codeValue = codeText.isEmpty() ? -1 : codeText.toInt(&ok);
        if (!ok)
            logBad(code);
        svg.SetFontCode(ok ? codeValue : -1);
        if (!svg.IsEmpty()) {
            svg.SetURL(url);
            urlTaken = true;
        }
        // Called even with an empty value: it clears both kinds, so a second read does not keep
        // the former icon.
        SetSvgData(&svg);
        TIconAssetData png;
        png.SetID(XmlTextStr(XmlFindChild(icon, "ID")));
        if (!png.IsEmpty()) {
            IIconManager *icons = IconManager();
            // An icon the library knows takes its picture from there.
            if (!icons || !icons->FindPngAsset(png.ID())) {
                png.SetURL(url);
                urlTaken = true;
            }
            // When the element holds both kinds the bitmap icon wins, since setting it clears the
            // font icon assigned just before.
            SetIconData(&png);
        }
    }
    // Must follow the icon setters, as each of them empties this field.
    FUnusedURL = urlTaken ? QString() : url;
    SetFlipHorizontal(readBool(k[KFlipH]));
    SetFlipVertical(readBool(k[KFlipV]));
}

const TZorvXmlReadNames *TZorvIcon::XmlReadNames() const
{
    static const TZorvXmlReadNames names(
        &BaseXmlReadNames(), {.PropertiesChildren = {"rotationAngle", "icon", "URL", "FlipHorizontal", "FlipVertical"}});
    return &names;
}
