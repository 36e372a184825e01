/*
 * Declares the device frames a page can hold: vector frames, which draw a TShellBox, and picture
 * frames, which stretch a catalogue image. Both families share one base that keeps the orientation
 * and leaves turning, automatic size and the taking over of a stored orientation to its
 * subclasses. Below that, a tablet and a phone base publish the Qt properties, and the concrete
 * kinds at the bottom add nothing but a shell type or a landscape key. Orientation and bar style
 * each exist twice, as a plain enum value in the frame and as a small object with pictures for the
 * property panel.
 */
#pragma once

#include "UZorvShellBox.h"
#include "UZorvStaticComs.h"

#include <document/UZorvTypes.h>

#include <QImage>

#include <memory>

/** A device frame's orientation as the property panel shows it, with its two pictures. */
class TScreenDirection : public TIconEnum
{
    Q_OBJECT
    Q_PROPERTY(ZvTypes::TDirection Direction READ Direction WRITE SetDirection)
public:
    explicit TScreenDirection(QObject *AOwner = nullptr);
    TDirection Direction() const { return FDirection; }
    /* Only stores the value. The setter itself reaches no frame, so changing this object does not
       by itself turn anything; the frame has to be given the direction through its own setters. */
    void SetDirection(TDirection AValue) { FDirection = AValue; }

private:
    /* Starts at the same value as FDirection in TZorvDeviceFrameBase, so a new panel object and a
       new frame agree before either is set. */
    TDirection FDirection = SmVert;
};

/** A phone frame's bar style, with its four pictures. */
class TPhoneStatus : public TIconEnum
{
    Q_OBJECT
public:
    /* Q_ENUM exposes these names to QMetaEnum, so renaming an enumerator also changes the text any
       lookup by name finds. */
    enum TPhoneType { PtAllWhite, PtTopOnly, PtTopAndBottom, PtAllBlack };
    Q_ENUM(TPhoneType)
private:
    /* The private section does not hide the property: Qt's meta-object system reaches a Q_PROPERTY
       whatever access section it stands in. */
    Q_PROPERTY(TPhoneType PhoneType READ PhoneType WRITE SetPhoneType)
public:
    explicit TPhoneStatus(QObject *AOwner = nullptr);
    TPhoneType PhoneType() const { return FType; }
    void SetPhoneType(TPhoneType AValue) { FType = AValue; }

private:
    TPhoneType FType = PtAllWhite;
};

/** What every device frame shares: an orientation, stored as "direction", and an automatic size. */
class TZorvDeviceFrameBase : public TZorvStaticCom
{
    Q_OBJECT
public:
    /* SetDirection, AutoSize and ApplyReadDirection are pure virtual at this level, so this
       constructor must not call them. Choosing a first picture or shell size is work for a derived
       constructor. */
    TZorvDeviceFrameBase(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                         TZorvComContext AContext);

    TScreenDirection *ScreenDirection();
    void SetScreenDirection(TScreenDirection *AValue);
    /* Returns the frame's own value, not the one in the panel object, which can be edited
       separately through its setter. */
    TDirection Direction() const { return FDirection; }
    /** Turns the frame (as the property panel does). */
    virtual void SetDirection(TDirection AValue) = 0;
    /** The size auto-size gives in the orientation. */
    virtual QSizeF AutoSize() const = 0;

    void PropertyToXML(pugi::xml_node ANode) override;
    void XMLToProperty(pugi::xml_node ANode) override;

protected:
    void DoSetIsAutoSize(bool AValue) override;
    /** Takes the stored orientation without turning anything. */
    virtual void ApplyReadDirection() = 0;
    /** The kind's own elements beyond "direction". */
    virtual void ReadFrameXml(pugi::xml_node) {}
    /* Empty instead of pure, so a kind without elements of its own needs no override; the two
       phone bases override both hooks. An element written here needs a matching read in
       ReadFrameXml, or its value is lost when the document is loaded again. */
    virtual void WriteFrameXml(pugi::xml_node) {}

    /* Owned by the frame: a raw pointer taken from it is dead once the frame is destroyed and must
       not be deleted by whoever holds it. */
    std::unique_ptr<TScreenDirection> FDirectionEnum;
    TDirection FDirection = SmVert;
    bool FReading = false;
};

/** The vector frames: a shell drawn one pixel inside the component. */
class TZorvMobileShellBase : public TZorvDeviceFrameBase
{
    Q_OBJECT
public:
    /* AType is fixed by each concrete class (stIPad, stTablet, stIOS or stAndroid) and is no
       property, so a frame's shell type is settled when it is made. */
    TZorvMobileShellBase(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                         TZorvComContext AContext, TShellBox::TShellType AType);

    /* The non-const overload hands out the live shell. A change made through it goes past
       SetColor, SetBorderColor and SetDirection of the component. */
    TShellBox &Shell() { return FShell; }
    const TShellBox &Shell() const { return FShell; }
    void SetColor(quint32 AValue) override;
    void SetBorderColor(quint32 AValue) override;
    void SetDirection(TDirection AValue) override;
    QSizeF AutoSize() const override;
    /** The shell's content area (in the shell's own coordinates, which lie one pixel inside). */
    QRectF GetSkinContentRect() const override;
    QRectF GetSnapAlignInnerRect() const override;
    const TZorvXmlReadNames *XmlReadNames() const override;

protected:
    void DrawContent(QPainter *APainter) override;
    void ApplyReadDirection() override;
    /** The shell's size: the component's less a pixel on every side. */
    void SyncShellSize();
    /* Held by value, so it lives and dies with the component, but its size has to be brought along
       whenever the component's changes. By the one pixel rule, a component of 200 by 400 carries a
       shell of 198 by 398. */
    TShellBox FShell;
};

/** The vector tablets ("IPad2", "TabletPC2"): no status bar. */
class TZorvVectorPadBase : public TZorvMobileShellBase
{
    Q_OBJECT
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(float Width READ Width WRITE SetWidth)
    Q_PROPERTY(float Height READ Height WRITE SetHeight)
    Q_PROPERTY(TScreenDirection *ScreenDirection READ ScreenDirection WRITE SetScreenDirection)
    Q_PROPERTY(bool IsAutoSize READ IsAutoSize WRITE SetIsAutoSize)
public:
    using TZorvMobileShellBase::TZorvMobileShellBase;
};

/** The vector phones ("IPhone2", "Android"): a status bar unless full screen, a see-through screen on request. */
class TZorvVectorPhoneBase : public TZorvMobileShellBase
{
    Q_OBJECT
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(float Width READ Width WRITE SetWidth)
    Q_PROPERTY(float Height READ Height WRITE SetHeight)
    Q_PROPERTY(TScreenDirection *ScreenDirection READ ScreenDirection WRITE SetScreenDirection)
    Q_PROPERTY(bool IsAutoSize READ IsAutoSize WRITE SetIsAutoSize)
    Q_PROPERTY(bool IsFullScreen READ IsFullScreen WRITE SetIsFullScreen)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
public:
    /* Written out here, while the tablet base simply inherits its constructors; in both the last
       argument selects the shell. */
    TZorvVectorPhoneBase(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                         const QString &AComTypeID, TZorvComContext AContext, TShellBox::TShellType AType);
    bool IsFullScreen() const { return FIsFullScreen; }
    void SetIsFullScreen(bool AValue);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool AValue);

protected:
    void ReadFrameXml(pugi::xml_node AProps) override;
    void WriteFrameXml(pugi::xml_node AProps) override;

private:
    /* Both start off, so a new phone has its status bar and an opaque screen. */
    bool FIsFullScreen = false, FTransparent = false;
};

/* Differs from TZorvVectorTablet only in the shell type it passes up. The context has a default
   argument in the concrete kinds alone; the bases insist on one. */
class TZorvVectorIPad : public TZorvVectorPadBase
{
    Q_OBJECT
public:
    TZorvVectorIPad(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                    TZorvComContext AContext = {})
        : TZorvVectorPadBase(AParentGroup, AZOrder, AComData, AComTypeID, AContext, TShellBox::stIPad)
    {
    }
};
class TZorvVectorTablet : public TZorvVectorPadBase
{
    Q_OBJECT
public:
    TZorvVectorTablet(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                      TZorvComContext AContext = {})
        : TZorvVectorPadBase(AParentGroup, AZOrder, AComData, AComTypeID, AContext, TShellBox::stTablet)
    {
    }
};
/* The phone counterpart: it inherits the full screen and transparency switches and only picks the
   stIOS shell. */
class TZorvVectorIPhone : public TZorvVectorPhoneBase
{
    Q_OBJECT
public:
    TZorvVectorIPhone(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                      TZorvComContext AContext = {})
        : TZorvVectorPhoneBase(AParentGroup, AZOrder, AComData, AComTypeID, AContext, TShellBox::stIOS)
    {
    }
};
class TZorvVectorAndroid : public TZorvVectorPhoneBase
{
    Q_OBJECT
public:
    TZorvVectorAndroid(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                       TZorvComContext AContext = {})
        : TZorvVectorPhoneBase(AParentGroup, AZOrder, AComData, AComTypeID, AContext, TShellBox::stAndroid)
    {
    }
};

/** The picture frames: the catalogue's device picture stretched, turned at run time for landscape. */
class TZorvBitmapFrameBase : public TZorvDeviceFrameBase
{
    Q_OBJECT
public:
    /* ALandscapeKey names the turned picture of the kind. Turned pictures are shared per key and
       skin, so two kinds with different portraits must not pass the same key, or one would show
       the other's picture in landscape. */
    TZorvBitmapFrameBase(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                         TZorvComContext AContext, const QString &ALandscapeKey);

    void SetDirection(TDirection AValue) override;
    QSizeF AutoSize() const override;
    /* A reference into the frame, which changes when another picture is chosen. Copy the QImage to
       keep the present one; Qt shares the pixels, so the copy is cheap. */
    const QImage &FramePicture() const { return FPicture; }
    /** The screen of the orientation scaled from picture pixels to the component. */
    QRectF GetSkinContentRect() const override;
    /** The catalogue's default size (its platform's, else the top-level one). */
    QSizeF CatalogueSize() const;
    /** The portrait picture turned a quarter counter-clockwise, made once per key and skin. */
    static QImage LandscapePicture(const QString &AKey, const QImage &APortrait, bool ASketch);

protected:
    void ApplyReadDirection() override;
    void ChoosePicture();
    QImage FPortrait, FPicture;
    /* Measured in picture pixels, one rectangle for each orientation. With a picture 400 pixels
       wide on a component 200 wide, a screen edge at 40 ends up at 20. */
    QRectF FPortraitScreen, FLandscapeScreen;
    QString FLandscapeKey;
};

/* Publishes no colour properties, unlike the vector tablets, since the look comes from the
   picture. */
class TZorvPadBase : public TZorvBitmapFrameBase
{
    Q_OBJECT
    Q_PROPERTY(float Width READ Width WRITE SetWidth)
    Q_PROPERTY(float Height READ Height WRITE SetHeight)
    Q_PROPERTY(TScreenDirection *ScreenDirection READ ScreenDirection WRITE SetScreenDirection)
    Q_PROPERTY(bool IsAutoSize READ IsAutoSize WRITE SetIsAutoSize)
public:
    TZorvPadBase(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                 TZorvComContext AContext, const QString &ALandscapeKey);
    const TZorvXmlReadNames *XmlReadNames() const override;

protected:
    void DrawContent(QPainter *APainter) override;
};

/* Adds to the picture frame what a phone needs on its screen: a bar style, the full screen switch
   and transparency. These are kept here and not in TZorvBitmapFrameBase, so the tablets stay free
   of them. */
class TZorvPhoneBase : public TZorvBitmapFrameBase
{
    Q_OBJECT
    Q_PROPERTY(float Width READ Width WRITE SetWidth)
    Q_PROPERTY(float Height READ Height WRITE SetHeight)
    Q_PROPERTY(TScreenDirection *ScreenDirection READ ScreenDirection WRITE SetScreenDirection)
    Q_PROPERTY(bool IsAutoSize READ IsAutoSize WRITE SetIsAutoSize)
    Q_PROPERTY(TPhoneStatus *PhoneStatus READ PhoneStatus WRITE SetPhoneStatus)
    Q_PROPERTY(bool IsFullScreen READ IsFullScreen WRITE SetIsFullScreen)
    Q_PROPERTY(bool Transparent READ Transparent WRITE SetTransparent)
public:
    TZorvPhoneBase(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                   TZorvComContext AContext, const QString &ALandscapeKey);

    TPhoneStatus *PhoneStatus();
    void SetPhoneStatus(TPhoneStatus *AValue);
    /* The plain value of the bar style, for code that needs no pictures; PhoneStatus gives the
       same choice as an object for the property panel. */
    TPhoneStatus::TPhoneType BarStyle() const { return FBarStyle; }
    void SetBarStyle(TPhoneStatus::TPhoneType AValue);
    bool IsFullScreen() const { return FIsFullScreen; }
    void SetIsFullScreen(bool AValue);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool AValue);
    QRectF GetSnapAlignInnerRect() const override;
    /** The status bar's place (empty when full screen). */
    QRectF StatusBarRect() const;
    const TZorvXmlReadNames *XmlReadNames() const override;

protected:
    void DrawContent(QPainter *APainter) override;
    void ReadFrameXml(pugi::xml_node AProps) override;
    void WriteFrameXml(pugi::xml_node AProps) override;

private:
    std::unique_ptr<TPhoneStatus> FStatusEnum;
    TPhoneStatus::TPhoneType FBarStyle = TPhoneStatus::PtAllWhite;
    bool FIsFullScreen = false, FTransparent = false;
    QImage FStatusPicture, FBarPicture;
    QRectF FBarInsets;
    float FStateBarHeight = 20, FTopBarHeight = 40, FBottomBarHeight = 40;
};

class TZorvIPad : public TZorvPadBase
{
    Q_OBJECT
public:
    TZorvIPad(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
              TZorvComContext AContext = {})
        : TZorvPadBase(AParentGroup, AZOrder, AComData, AComTypeID, AContext, QStringLiteral("ipad_h"))
    {
    }
};
/* Its key has a suffix that the keys of the other three picture kinds lack. The text is a key, so
   it has to stay exactly as it is spelled. */
class TZorvAndroidPad : public TZorvPadBase
{
    Q_OBJECT
public:
    TZorvAndroidPad(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                    TZorvComContext AContext = {})
        : TZorvPadBase(AParentGroup, AZOrder, AComData, AComTypeID, AContext, QStringLiteral("TabletPC_h.png"))
    {
    }
};
class TZorvIPhone : public TZorvPhoneBase
{
    Q_OBJECT
public:
    TZorvIPhone(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                TZorvComContext AContext = {})
        : TZorvPhoneBase(AParentGroup, AZOrder, AComData, AComTypeID, AContext, QStringLiteral("iphone_h"))
    {
    }
};
/* Like the other concrete kinds it has its own Q_OBJECT, which gives it a class name of its own in
   the meta-object system although it adds no members. */
class TZorvAndroidPhone : public TZorvPhoneBase
{
    Q_OBJECT
public:
    TZorvAndroidPhone(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                      TZorvComContext AContext = {})
        : TZorvPhoneBase(AParentGroup, AZOrder, AComData, AComTypeID, AContext, QStringLiteral("phone_h"))
    {
    }
};

void ZvRegisterDeviceFrames();
