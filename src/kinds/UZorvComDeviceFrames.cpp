/*
 * Draws phone and tablet frames in two ways: a vector shell painted by TShellBox, or a picture
 * from the model's image assets stretched to the component's size. The common base owns the
 * direction, the automatic size and the stored XML, and leaves the size, the effect of a loaded
 * direction and the extra elements to its subclasses. A direction changed by the user may also
 * change the size, while a loaded one only updates what is drawn. Everything painted inside a
 * frame is placed relative to its screen area, which GetSkinContentRect computes from the current
 * size.
 */
#include "UZorvComDeviceFrames.h"

#include "UZorvKindRegistry.h"
#include "UZorvKindSupport.h"

#include <components/UZorvKeptXml.h>
#include <controls/UAppRes.h>
#include <controls/UGraphicsUtils.h>
#include <document/UZorvComModels.h>
#include <foundation/ZvArgb.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/ZvValueForms.h>

#include <QHash>
#include <QPainter>
#include <QTransform>

#include <cmath>

namespace {

// Gives null for a missing model or an index out of range, so a model with fewer pictures is
// allowed and callers test the result.
std::shared_ptr<TZorvModelAssetData> AssetData(const TZorvComModel *AModel, int AIndex)
{
    if (!AModel || AIndex < 0 || AIndex >= AModel->ImageAssetData().size())
        return nullptr;
    return AModel->ImageAssetData()[AIndex];
}

// A missing asset becomes a null QImage, which the drawing and sizing code tests with isNull()
// before use.
QImage FrameAsset(const TZorvComModel *AModel, int AIndex)
{
    const auto data = AssetData(AModel, AIndex);
    return data ? data->GetResourceBitmap() : QImage();
}

// Rounds by the current floating point mode, by default halves to the even number: 22.5 gives 22
// and 23.5 gives 24. std::round would give 23 for the first and shift edges by one.
double Nearest(double AValue)
{
    return std::nearbyint(AValue);
}

} // namespace

TScreenDirection::TScreenDirection(QObject *AOwner) : TIconEnum(AOwner)
{
    for (const char *name : {"iphone_v", "iphone_h"})
        Icons().append(ResourceManager().GetPicRes(QString::fromLatin1(name)));
}

TPhoneStatus::TPhoneStatus(QObject *AOwner) : TIconEnum(AOwner)
{
    for (const char *name : {"iphone_allwrite", "iphone_toponly", "iphone_topbackbottom", "iphone_allback"})
        Icons().append(ResourceManager().GetPicRes(QString::fromLatin1(name)));
}

// ---------------------------------------------------------------------------
// common part

TZorvDeviceFrameBase::TZorvDeviceFrameBase(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                                           const QString &AComTypeID, TZorvComContext AContext)
    : TZorvStaticCom(AParentGroup, AZOrder, AComData, AComTypeID, AContext, QSizeF()),
      FDirectionEnum(std::make_unique<TScreenDirection>())
{
    SetIsAutoDrawlSkin(false);
    SetIsSnapAlignInnerRect(true);
}

// FDirection is the real value; the enum object is only a view of it, brought up to date on each
// read. The component keeps ownership of the returned object.
TScreenDirection *TZorvDeviceFrameBase::ScreenDirection()
{
    FDirectionEnum->SetDirection(FDirection);
    return FDirectionEnum.get();
}

// Null and an unchanged direction are ignored. A real change goes through the virtual
// SetDirection, so size and drawing follow in the way of the subclass.
void TZorvDeviceFrameBase::SetScreenDirection(TScreenDirection *AValue)
{
    if (AValue && AValue->Direction() != FDirection)
        SetDirection(AValue->Direction());
}

// Switching on removes the size modes and takes the size from AutoSize(); switching off gives back
// both directions unless the size is locked.
void TZorvDeviceFrameBase::DoSetIsAutoSize(bool AValue)
{
    TZorvStaticCom::DoSetIsAutoSize(AValue);
    if (AValue) {
        SetSizeModes({});
        // A stored frame keeps its stored size.
        if (!FReading)
            SetSize(AutoSize());
    } else if (!SizeLocked()) {
        SetSizeModes({SmHori, SmVert});
    }
}

// The direction is stored by its enum name, and WriteFrameXml then adds the subclass's elements to
// the same properties node.
void TZorvDeviceFrameBase::PropertyToXML(pugi::xml_node ANode)
{
    TZorvStaticCom::PropertyToXML(ANode);
    pugi::xml_node props = zvkinds::PropertiesOf(ANode);
    XmlSetChildStr(props, "direction", EnumToName(FDirection));
    WriteFrameXml(props);
}

void TZorvDeviceFrameBase::XMLToProperty(pugi::xml_node ANode)
{
    {
        // The flag spans only the inherited read, where DoSetIsAutoSize must not replace the
        // stored size by AutoSize().
        FReading = true;
        TZorvStaticCom::XMLToProperty(ANode);
        FReading = false;
    }
    pugi::xml_node props = ANode.child("controlProperties");
    const QByteArray kind = TypeID().toLatin1();
    // Stored before it is applied: loading never exchanges width and height.
    FDirection = zvkinds::ReadEnum<TDirection>(props.child("direction"), SmVert, kind.constData());
    FDirectionEnum->SetDirection(FDirection);
    // The direction must be in FDirection by now: the subclass copies it to its shell or picks its
    // picture by it, without touching the size.
    ApplyReadDirection();
    ReadFrameXml(props);
    Repaint();
}

// ---------------------------------------------------------------------------
// vector frames

TZorvMobileShellBase::TZorvMobileShellBase(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                                           const QString &AComTypeID, TZorvComContext AContext,
                                           TShellBox::TShellType AType)
    : TZorvDeviceFrameBase(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    FShell.Direction = SmVert;
    FShell.ShowStatusBar = false;
    SetColor(0xFFF8F9F9);
    SetBorderColor(0xFF999999);
    // The type is set before the size because AutoSize() and the shell's painting both read it
    // from FShell later.
    FShell.ShellType = AType;
    SetSize(TShellBox::GetShellDesignSize(AType));
}

// The colour lives twice, in the inherited property and in the shell, which paints from its own
// copy. Both must change together.
void TZorvMobileShellBase::SetColor(quint32 AValue)
{
    TZorvDeviceFrameBase::SetColor(AValue);
    FShell.SetFillColor(AValue);
}

void TZorvMobileShellBase::SetBorderColor(quint32 AValue)
{
    TZorvDeviceFrameBase::SetBorderColor(AValue);
    FShell.BorderColor = AValue;
}

// The design size counts as upright, so a landscape frame swaps it: 300 x 600 becomes 600 x 300.
QSizeF TZorvMobileShellBase::AutoSize() const
{
    const QSizeF d = TShellBox::GetShellDesignSize(FShell.ShellType);
    return FDirection == SmVert ? d : d.transposed();
}

void TZorvMobileShellBase::SetDirection(TDirection AValue)
{
    if (AValue == FDirection)
        return;
    // Must come before AutoSize(), which reads FDirection; otherwise the frame would get the size
    // of the direction it is leaving. Without automatic size the current width and height are
    // exchanged, so a stretched frame keeps its proportions, turned.
    FDirection = AValue;
    if (IsAutoSize())
        SetSize(AutoSize());
    else
        SetSize(QSizeF(Height(), Width()));
    FShell.Direction = FDirection;
    Repaint();
}

void TZorvMobileShellBase::ApplyReadDirection()
{
    FShell.Direction = FDirection;
}

// The shell is 2 smaller than the component in each direction, leaving 1 on every side;
// DrawContent shifts by the same 1. The lower limit of 0 keeps a component narrower than 2 from
// giving a negative size.
void TZorvMobileShellBase::SyncShellSize()
{
    FShell.SetSize(QSizeF(std::max(0.f, Width() - 2), std::max(0.f, Height() - 2)));
}

// Works on a copy of the shell, as a const method can't resize FShell. The result is in the
// shell's own coordinates, before the shift by 1 that painting applies.
QRectF TZorvMobileShellBase::GetSkinContentRect() const
{
    TShellBox shell = FShell;
    shell.SetSize(QSizeF(std::max(0.f, Width() - 2), std::max(0.f, Height() - 2)));
    return shell.ScreenRect();
}

// Adds the shift by 1 used in DrawContent, so that children snap to the screen as it is painted.
QRectF TZorvMobileShellBase::GetSnapAlignInnerRect() const
{
    return GetSkinContentRect().translated(1, 1);
}

void TZorvMobileShellBase::DrawContent(QPainter *APainter)
{
    if (!APainter)
        return;
    // The shell doesn't follow the component's size by itself, so it is brought up to date before
    // each paint.
    SyncShellSize();
    APainter->save();
    APainter->translate(1, 1);
    FShell.Paint(*APainter);
    APainter->restore();
}

// The names are built once and shared by all instances. The list includes isTransparent and
// fullScreen, which TZorvVectorPhoneBase reads and writes, not this class.
const TZorvXmlReadNames *TZorvMobileShellBase::XmlReadNames() const
{
    static const TZorvXmlReadNames names(&BaseXmlReadNames(),
                                         {.PropertiesChildren = {"direction", "isTransparent", "fullScreen"}});
    return &names;
}

TZorvVectorPhoneBase::TZorvVectorPhoneBase(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                                           const QString &AComTypeID, TZorvComContext AContext,
                                           TShellBox::TShellType AType)
    : TZorvMobileShellBase(AParentGroup, AZOrder, AComData, AComTypeID, AContext, AType)
{
    // Overrides the hidden status bar set by the parent constructor: a phone shows it unless it is
    // full screen.
    FShell.ShowStatusBar = !FIsFullScreen;
}

void TZorvVectorPhoneBase::SetIsFullScreen(bool AValue)
{
    FIsFullScreen = AValue;
    FShell.ShowStatusBar = !AValue;
    Repaint();
}

// Only the screen's content colour changes: fully clear, or opaque white. The shell body keeps its
// own fill colour.
void TZorvVectorPhoneBase::SetTransparent(bool AValue)
{
    FTransparent = AValue;
    FShell.ContentColor = AValue ? 0x00000000 : 0xFFFFFFFF;
    Repaint();
}

// Uses the setters, not the fields, because both values also have to reach FShell.
void TZorvVectorPhoneBase::ReadFrameXml(pugi::xml_node AProps)
{
    const QByteArray kind = TypeID().toLatin1();
    SetIsFullScreen(zvkinds::ReadBool(AProps.child("fullScreen"), false, kind.constData()));
    SetTransparent(zvkinds::ReadBool(AProps.child("isTransparent"), false, kind.constData()));
}

void TZorvVectorPhoneBase::WriteFrameXml(pugi::xml_node AProps)
{
    XmlSetChildBool(AProps, "isTransparent", FTransparent);
    XmlSetChildBool(AProps, "fullScreen", FIsFullScreen);
}

// ---------------------------------------------------------------------------
// picture frames

TZorvBitmapFrameBase::TZorvBitmapFrameBase(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                                           const QString &AComTypeID, TZorvComContext AContext,
                                           const QString &ALandscapeKey)
    : TZorvDeviceFrameBase(AParentGroup, AZOrder, AComData, AComTypeID, AContext), FLandscapeKey(ALandscapeKey)
{
    // Asset 0 is the upright picture, and its Scale9 rectangle marks the screen within it, in
    // picture pixels.
    FPortrait = FrameAsset(Model(), 0);
    if (const auto data = AssetData(Model(), 0))
        FPortraitScreen = data->Scale9;
    const double pw = FPortrait.isNull() ? 0 : FPortrait.width();
    // Turning the picture by 270 degrees moves a point (x, y) to (y, pw - x), so the old right
    // edge becomes the top. In a 400 x 800 picture the screen (20, 100, 340 x 600) has its right
    // edge at 360 and becomes (100, 40, 600 x 340).
    FLandscapeScreen = QRectF(FPortraitScreen.top(), pw - FPortraitScreen.right(), FPortraitScreen.height(),
                              FPortraitScreen.width());
    SetColor(0xFFFFFFFF);
    ChoosePicture();
    if (!FPortrait.isNull())
        SetSize(QSizeF(FPortrait.size()));
}

// The cache is shared by all frames, so a picture is turned once per key and skin. An entry counts
// only while its size is the portrait's size swapped; otherwise it is replaced. Content isn't
// compared, so different pictures of equal size need different keys.
QImage TZorvBitmapFrameBase::LandscapePicture(const QString &AKey, const QImage &APortrait, bool ASketch)
{
    static QHash<QString, QImage> cache;
    const QString key = AKey + (ASketch ? QStringLiteral("|sketch") : QStringLiteral("|wireframe"));
    auto it = cache.find(key);
    if (it != cache.end() && it->size() == APortrait.size().transposed())
        return *it;
    QTransform t;
    t.rotate(270);
    const QImage turned = APortrait.transformed(t);
    cache.insert(key, turned);
    return turned;
}

// The model's size for the project's platform, in upright form; without a model the current size
// stands in.
QSizeF TZorvBitmapFrameBase::CatalogueSize() const
{
    const TZorvComModel *m = Model();
    if (!m)
        return QSizeF(Width(), Height());
    return QSizeF(m->GetMeasureWidthByPlatform(ProjectPlatform()), m->GetMeasureHeightByPlatform(ProjectPlatform()));
}

QSizeF TZorvBitmapFrameBase::AutoSize() const
{
    const QSizeF c = CatalogueSize();
    return FDirection == SmVert ? c : c.transposed();
}

// Depends on FDirection and so has to run after each change of it. Without a portrait the picture
// is null and nothing is drawn.
void TZorvBitmapFrameBase::ChoosePicture()
{
    if (FPortrait.isNull()) {
        FPicture = QImage();
        return;
    }
    FPicture = FDirection == SmVert ? FPortrait : LandscapePicture(FLandscapeKey, FPortrait, IsSketchSkin());
}

void TZorvBitmapFrameBase::SetDirection(TDirection AValue)
{
    if (AValue == FDirection)
        return;
    // The size turns only if it is exactly the catalogue size for the direction being left. With a
    // catalogue size of 320 x 480, an upright 320 x 480 frame becomes 480 x 320, but one stretched
    // to 400 x 480 keeps its size and the turned picture is fitted into it.
    const QSizeF c = CatalogueSize();
    const QSizeF now(Width(), Height());
    if ((AValue == SmVert && now == c.transposed()) || (AValue == SmHori && now == c))
        SetSize(now.transposed());
    FDirection = AValue;
    ChoosePicture();
    Repaint();
}

void TZorvBitmapFrameBase::ApplyReadDirection()
{
    ChoosePicture();
}

// Scales the screen from picture pixels to component units and rounds each value by itself. With a
// picture 400 wide drawn 300 wide, a left edge of 30 gives 22.5, rounded to 22, and a width of 340
// gives 255. The null test also keeps the divisors from being zero.
QRectF TZorvBitmapFrameBase::GetSkinContentRect() const
{
    if (FPicture.isNull())
        return TZorvDeviceFrameBase::GetSkinContentRect();
    const QRectF s = FDirection == SmVert ? FPortraitScreen : FLandscapeScreen;
    const double pw = FPicture.width(), ph = FPicture.height();
    const double W = Width(), H = Height();
    return QRectF(Nearest(W * s.left() / pw), Nearest(H * s.top() / ph), Nearest(s.width() * W / pw),
                  Nearest(s.height() * H / ph));
}

TZorvPadBase::TZorvPadBase(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                           const QString &AComTypeID, TZorvComContext AContext, const QString &ALandscapeKey)
    : TZorvBitmapFrameBase(AParentGroup, AZOrder, AComData, AComTypeID, AContext, ALandscapeKey)
{
}

void TZorvPadBase::DrawContent(QPainter *APainter)
{
    if (!APainter || FPicture.isNull())
        return;
    APainter->save();
    APainter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    APainter->drawImage(LocalRect(), FPicture);
    // Painted after the picture, because it has to cover the screen area of the picture with the
    // chosen colour.
    APainter->fillRect(GetSkinContentRect(), Argb(GetColor()));
    APainter->restore();
}

const TZorvXmlReadNames *TZorvPadBase::XmlReadNames() const
{
    static const TZorvXmlReadNames names(&BaseXmlReadNames(), {.PropertiesChildren = {"direction"}});
    return &names;
}

TZorvPhoneBase::TZorvPhoneBase(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                               const QString &AComTypeID, TZorvComContext AContext, const QString &ALandscapeKey)
    : TZorvBitmapFrameBase(AParentGroup, AZOrder, AComData, AComTypeID, AContext, ALandscapeKey),
      FStatusEnum(std::make_unique<TPhoneStatus>())
{
    // Asset 1 is the status bar picture and asset 2 the title bar, whose Scale9 gives the insets
    // for stretching it.
    FStatusPicture = FrameAsset(Model(), 1);
    FBarPicture = FrameAsset(Model(), 2);
    if (const auto data = AssetData(Model(), 2))
        FBarInsets = data->Scale9;
    if (const TZorvComModel *m = Model()) {
        // 20 and 40 apply when the model data has no such number. The bottom bar has no entry of
        // its own and takes the top bar's height.
        FStateBarHeight = float(m->Data().value(QStringLiteral("stateBarHeight")).toDouble(20));
        FTopBarHeight = float(m->Data().value(QStringLiteral("topBarHeight")).toDouble(40));
        FBottomBarHeight = FTopBarHeight;
    }
}

TPhoneStatus *TZorvPhoneBase::PhoneStatus()
{
    FStatusEnum->SetPhoneType(FBarStyle);
    return FStatusEnum.get();
}

void TZorvPhoneBase::SetPhoneStatus(TPhoneStatus *AValue)
{
    if (AValue)
        SetBarStyle(AValue->PhoneType());
}

// Keeps the enum object in step with FBarStyle, as a caller may still hold the pointer from
// PhoneStatus().
void TZorvPhoneBase::SetBarStyle(TPhoneStatus::TPhoneType AValue)
{
    FBarStyle = AValue;
    FStatusEnum->SetPhoneType(AValue);
    Repaint();
}

void TZorvPhoneBase::SetIsFullScreen(bool AValue)
{
    FIsFullScreen = AValue;
    Repaint();
}

void TZorvPhoneBase::SetTransparent(bool AValue)
{
    FTransparent = AValue;
    Repaint();
}

QRectF TZorvPhoneBase::GetSnapAlignInnerRect() const
{
    QRectF r = GetSkinContentRect();
    if (!FIsFullScreen)
        r.setTop(r.top() + FStatusPicture.height());
    return r;
}

// Empty in full screen or without a picture. The height is in picture pixels and is scaled by the
// vertical stretch: 20 in a picture 800 high, drawn 400 high, gives 10.
QRectF TZorvPhoneBase::StatusBarRect() const
{
    if (FIsFullScreen || FPicture.isNull())
        return QRectF();
    const QRectF s = GetSkinContentRect();
    const double k = Height() / FPicture.height();
    return QRectF(s.left(), s.top(), s.width(), Nearest(FStateBarHeight * k));
}

void TZorvPhoneBase::DrawContent(QPainter *APainter)
{
    if (!APainter || FPicture.isNull())
        return;
    APainter->save();
    APainter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    APainter->drawImage(LocalRect(), FPicture);
    const QRectF S = GetSkinContentRect();
    const double opacity = APainter->opacity();
    // Opacity 0 makes the white fill paint nothing, so the picture's own screen pixels stay. The
    // former opacity returns right after, since the status bar and title bars are drawn on a
    // transparent phone too.
    APainter->setOpacity(FTransparent ? 0 : opacity);
    APainter->fillRect(S, Argb(0xFFFFFFFF));
    APainter->setOpacity(opacity);
    const double k = Height() / FPicture.height();
    // Top of the area left for content: the screen's top in full screen, otherwise moved to the
    // lower edge of the status bar.
    double y = S.top();
    if (!FIsFullScreen) {
        const QRectF bar = StatusBarRect();
        // Black lies beneath the status picture, and is the whole bar when the model has none.
        APainter->fillRect(bar, Argb(0xFF000000));
        if (!FStatusPicture.isNull())
            APainter->drawImage(bar, FStatusPicture);
        y = bar.bottom();
        if (TypeID() == QLatin1String("IPhone")) {
            QFont font(ComModelManager().FontFamily());
            // At least 1, because QFont doesn't accept a pixel size of 0, which a very flat frame
            // would give.
            font.setPixelSize(std::max(1, int(bar.height() / 2)));
            APainter->setFont(font);
            APainter->setPen(Argb(0xFFFFFFFF));
            APainter->drawText(bar, Qt::AlignCenter | Qt::TextSingleLine, QStringLiteral("4:20 PM"));
        }
    }
    const double barH = FBarPicture.isNull() ? 0 : FBarPicture.height();
    // The bar spans the screen's width but keeps the height of its picture; only its position
    // follows the scale.
    auto drawBar = [&](double ATop) {
        if (!FBarPicture.isNull())
            DrawNinePatchBitmap(*APainter, FBarPicture, FBarInsets, 1, QRectF(S.left(), ATop, S.width(), barH));
    };
    switch (FBarStyle) {
    case TPhoneStatus::PtAllWhite:
        break;
    case TPhoneStatus::PtTopOnly:
        // Puts the bar's lower edge at the top bar height below y. At scale 1, with a height of 40
        // and a picture 30 high, it starts at y + 10 and ends at y + 40.
        drawBar(Nearest((FTopBarHeight - barH) * k + y));
        break;
    case TPhoneStatus::PtTopAndBottom:
        drawBar(Nearest((FTopBarHeight - barH) * k + y));
        drawBar(S.bottom() - Nearest(FBottomBarHeight * k));
        break;
    case TPhoneStatus::PtAllBlack:
        APainter->setOpacity(FTransparent ? 0 : opacity);
        // Starts at y, not at the screen's top, so that the status bar stays visible.
        APainter->fillRect(QRectF(QPointF(S.left(), y), QPointF(S.right(), S.bottom())), Argb(0xFF3F3F3F));
        APainter->setOpacity(opacity);
        break;
    }
    APainter->restore();
}

// The bar style goes through its setter because the enum object holds a copy. The two flags have
// none and are set directly; XMLToProperty repaints once afterwards.
void TZorvPhoneBase::ReadFrameXml(pugi::xml_node AProps)
{
    const QByteArray kind = TypeID().toLatin1();
    SetBarStyle(zvkinds::ReadEnum<TPhoneStatus::TPhoneType>(AProps.child("phoneType"), TPhoneStatus::PtAllWhite,
                                                            kind.constData()));
    FIsFullScreen = zvkinds::ReadBool(AProps.child("fullScreen"), false, kind.constData());
    FTransparent = zvkinds::ReadBool(AProps.child("isTransparent"), false, kind.constData());
}

void TZorvPhoneBase::WriteFrameXml(pugi::xml_node AProps)
{
    // The enum's key is what gets stored, so renaming a value of TPhoneType changes the XML that
    // is written.
    XmlSetChildStr(AProps, "phoneType",
                   QString::fromLatin1(QMetaEnum::fromType<TPhoneStatus::TPhoneType>().valueToKey(FBarStyle)));
    XmlSetChildBool(AProps, "isTransparent", FTransparent);
    XmlSetChildBool(AProps, "fullScreen", FIsFullScreen);
}

const TZorvXmlReadNames *TZorvPhoneBase::XmlReadNames() const
{
    static const TZorvXmlReadNames names(
        &BaseXmlReadNames(), {.PropertiesChildren = {"direction", "phoneType", "isTransparent", "fullScreen"}});
    return &names;
}

// The id "IPhone" is also tested in TZorvPhoneBase::DrawContent for the clock text, so the two
// strings must change together.
void ZvRegisterDeviceFrames()
{
    RegisterKindClass<TZorvVectorIPad>("IPad2");
    RegisterKindClass<TZorvVectorTablet>("TabletPC2");
    RegisterKindClass<TZorvVectorIPhone>("IPhone2");
    RegisterKindClass<TZorvVectorAndroid>("Android");
    RegisterKindClass<TZorvIPad>("IPad");
    RegisterKindClass<TZorvAndroidPad>("TabletPC");
    RegisterKindClass<TZorvIPhone>("IPhone");
    RegisterKindClass<TZorvAndroidPhone>("Phone");
}
