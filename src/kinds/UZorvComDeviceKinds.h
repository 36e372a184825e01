#pragma once

#include "UZorvComTextKinds.h"
#include "UZorvStaticComs.h"

#include <components/UZorvPagePlacement.h>
#include <document/UZorvTypes.h>

#include <QImage>

/**
 * The mobile kinds of a phone screen: switches, system bars, action bars, the
 * on-screen keyboard and a few fixed screen pictures. Bars and the keyboard
 * dock on a new mobile page (IPlacedOnMobilePage).
 */

/** What both switches share: on or off, two colours and the switch events. */
class TZorvSwitchBase : public TZorvStaticCom
{
    Q_OBJECT
public:
    TZorvSwitchBase(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                    TZorvComContext AContext, QSizeF ASize);

    bool IsOpen() const { return FIsOpen; }
    void SetIsOpen(bool AValue);
    quint32 OnColor() const { return FOnColor; }
    void SetOnColor(quint32 AValue);
    quint32 OffColor() const { return FOffColor; }
    void SetOffColor(quint32 AValue);

    void PropertyToXML(pugi::xml_node ANode) override;
    void XMLToProperty(pugi::xml_node ANode) override;
    const TZorvXmlReadNames *XmlReadNames() const override;
    void FillEventsSupported(QList<TEventReco> &AList) override;
    void FillEventsAllowedAsTarget(QList<TEventReco> &AList) override;

protected:
    void DoPreviewSwitch() override;
    /** What a stored switch without the element reads. */
    virtual bool ReadDefaultOpen() const = 0;
    virtual quint32 ReadDefaultOnColor() const = 0;
    virtual quint32 ReadDefaultOffColor() const = 0;
    bool FIsOpen = true;
    quint32 FOnColor = 0, FOffColor = 0;
};

/** The rectangular switch ("Switch"): "ON" or "OFF" on its coloured half. */
class TZorvSwitch : public TZorvSwitchBase
{
    Q_OBJECT
    Q_PROPERTY(bool IsOpen READ IsOpen WRITE SetIsOpen)
    Q_PROPERTY(quint32 OnColor READ OnColor WRITE SetOnColor)
    Q_PROPERTY(quint32 OffColor READ OffColor WRITE SetOffColor)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
public:
    TZorvSwitch(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                TZorvComContext AContext = {});
    /** The half that shows the state, in local coordinates. */
    QRectF StateRect() const;

protected:
    void DrawContent(QPainter *APainter) override;
    bool ReadDefaultOpen() const override { return false; }
    quint32 ReadDefaultOnColor() const override;
    quint32 ReadDefaultOffColor() const override;
};

/** The pill switch ("SwitchIOS") with its round knob. */
class TZorvIosSwitch : public TZorvSwitchBase
{
    Q_OBJECT
    Q_PROPERTY(bool IsOpen READ IsOpen WRITE SetIsOpen)
    Q_PROPERTY(quint32 OnColor READ OnColor WRITE SetOnColor)
    Q_PROPERTY(quint32 OffColor READ OffColor WRITE SetOffColor)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
public:
    TZorvIosSwitch(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                   TZorvComContext AContext = {});
    float StrokeThickness() const { return IsSketchSkin() ? 2 : 1; }
    /** The knob, in local coordinates. */
    QRectF KnobRect() const;

protected:
    void DrawContent(QPainter *APainter) override;
    bool ReadDefaultOpen() const override { return true; }
    quint32 ReadDefaultOnColor() const override;
    quint32 ReadDefaultOffColor() const override { return 0xFFFFFFFF; }
};

/** What the status and navigation bars share: a picture recoloured to stay readable on the bar's colour. */
class TZorvMobileBarBase : public TZorvStaticCom, public IPlacedOnMobilePage
{
    Q_OBJECT
public:
    TZorvMobileBarBase(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                       TZorvComContext AContext);

    bool IsAutoTextColor() const { return FIsAutoTextColor; }
    void SetIsAutoTextColor(bool AValue);
    quint32 ForegroundColor() const { return FForegroundColor; }
    void SetForegroundColor(quint32 AValue);
    void SetColor(quint32 AValue) override;
    /** The picture as drawn (made before the next paint when missing). */
    const QImage &DrawingPicture() const { return FDrawing; }
    /** The colour of what is drawn over the bar. */
    quint32 ContentColor() const;

    void PropertyToXML(pugi::xml_node ANode) override;
    void XMLToProperty(pugi::xml_node ANode) override;
    const TZorvXmlReadNames *XmlReadNames() const override;

protected:
    void PrepareDraw(QPainter &ACanvas) override;
    void UpdateInspectorPropsEnabled() override;
    /** The picture drawn (not owned). */
    virtual QImage SourcePicture() const;
    /** The common drawing: the bar's colour; the picture's place (empty when there is none). */
    QRectF DrawGround(QPainter &ACanvas, bool ATruncatedTop);
    void DropDrawing();
    /** The page's width on mobile and pad projects, else 340. */
    float NewBarWidth() const;

    QImage FDrawing;
    quint32 FForegroundColor = 0xFFFFFFFF;
    bool FIsAutoTextColor = true;
};

/** The status bars ("StatusBar(IOS)", "StatusBar(Android)"): the picture in three slices, iOS with its clock. */
class TZorvStatusBar : public TZorvMobileBarBase
{
    Q_OBJECT
    Q_PROPERTY(float Width READ Width WRITE SetWidth)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(bool IsAutoTextColor READ IsAutoTextColor WRITE SetIsAutoTextColor)
    Q_PROPERTY(quint32 ForegroundColor READ ForegroundColor WRITE SetForegroundColor)
public:
    TZorvStatusBar(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                   TZorvComContext AContext = {});
    /** At the page's top-left corner, the page's width. */
    void PlaceOnMobilePage(const QSizeF &APageSize) override;
    bool ShowsClock() const { return TypeID() == QLatin1String("StatusBar(IOS)"); }

protected:
    void DrawContent(QPainter *APainter) override;
};

class TZorvIosStatusBar : public TZorvStatusBar
{
    Q_OBJECT
public:
    using TZorvStatusBar::TZorvStatusBar;
};
class TZorvAndroidStatusBar : public TZorvStatusBar
{
    Q_OBJECT
public:
    using TZorvStatusBar::TZorvStatusBar;
};

/** The navigation bar ("NavigationBar"): its picture stretched, docked at the bottom of a mobile page. */
class TZorvNavigationBar : public TZorvMobileBarBase
{
    Q_OBJECT
    Q_PROPERTY(float Width READ Width WRITE SetWidth)
    Q_PROPERTY(float Height READ Height WRITE SetHeight)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(bool IsAutoTextColor READ IsAutoTextColor WRITE SetIsAutoTextColor)
    Q_PROPERTY(quint32 ForegroundColor READ ForegroundColor WRITE SetForegroundColor)
public:
    TZorvNavigationBar(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                       TZorvComContext AContext = {});
    /** The height that keeps the picture's proportions at that width. */
    float CalRatioHeightBySpecifiedWidth(float AWidth) const;
    void PlaceOnMobilePage(const QSizeF &APageSize) override;

protected:
    QImage SourcePicture() const override;
    void DrawContent(QPainter *APainter) override;
};

/** The top action bar ("Top ActionBar"): back arrow, title, menu; the arrow and the menu carry a link each. */
class TZorvTopActionBar : public TZorvTextKind, public IPlacedOnMobilePage
{
    Q_OBJECT
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(bool ShowBack READ ShowBack WRITE SetShowBack)
    Q_PROPERTY(bool ShowMenu READ ShowMenu WRITE SetShowMenu)
    Q_PROPERTY(quint32 IconColor READ IconColor WRITE SetIconColor)
    Q_PROPERTY(QStringList Items READ Items)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
public:
    TZorvTopActionBar(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                      TZorvComContext AContext = {});
    static constexpr float kIconSize = 24;

    bool ShowBack() const { return FShowBack; }
    void SetShowBack(bool AValue);
    bool ShowMenu() const { return FShowMenu; }
    void SetShowMenu(bool AValue);
    quint32 IconColor() const { return FIconColor; }
    void SetIconColor(quint32 AValue);
    /** The back and menu titles. */
    QStringList Items() const;
    /** The icon squares (local). */
    QRectF BackRect() const;
    QRectF MenuRect() const;
    /** The hit box of an icon square: 40 x 40 about its centre, no higher than the bar. */
    QRectF HitBox(const QRectF &AIcon) const;
    /** Gives the links and entries their areas as drawn. */
    void UpdateIconAreas();
    /** The size as the page reads it back: at a page scale the stored whole units times the
     *  scale, so that the icons' areas, which the page stores, come out the same after reading. */
    QSizeF ReadBackSize() const;

    void PlaceOnMobilePage(const QSizeF &APageSize) override;
    void PropertyToXML(pugi::xml_node ANode) override;
    void XMLToProperty(pugi::xml_node ANode) override;
    const TZorvXmlReadNames *XmlReadNames() const override;

protected:
    void DrawContent(QPainter *APainter) override;
    void UpdateDefaultLinkArea() override {}
    void DoResized() override;
    void ApplyEmptyText() override { AssignTextField(QString()); }

private:
    bool FShowBack = true, FShowMenu = true;
    quint32 FIconColor = 0xFF000000;
};

/** The contextual action bar ("Contexual ActionBar"): tick, rule, selection text, then three icons. */
class TZorvContextBar : public TZorvTextKind, public IPlacedOnMobilePage
{
    Q_OBJECT
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
public:
    TZorvContextBar(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                    TZorvComContext AContext = {});
    void PlaceOnMobilePage(const QSizeF &APageSize) override;

protected:
    void DrawContent(QPainter *APainter) override;
    void ApplyDefaultText() override;
    void ApplyEmptyText() override { AssignTextField(QString()); }
};

/** The keyboard's orientation as the property panel shows it, with its two pictures. */
class TKeyboardEnum : public TIconEnum
{
    Q_OBJECT
    Q_PROPERTY(ZvTypes::TDirection Direction READ Direction WRITE SetDirection)
public:
    explicit TKeyboardEnum(QObject *AOwner = nullptr);
    TDirection Direction() const { return FDirection; }
    void SetDirection(TDirection AValue) { FDirection = AValue; }

private:
    TDirection FDirection = SmVert;
};

/** The on-screen keyboard ("Keyboard"): letters, symbols or a number pad, portrait or landscape. */
class TZorvKeyboard : public TZorvStaticCom, public IPlacedOnMobilePage
{
    Q_OBJECT
public:
    enum TZorvKeyboardType { ktNumber, ktLetter, ktGridNine };
    Q_ENUM(TZorvKeyboardType)
private:
    Q_PROPERTY(TKeyboardEnum *KeyBoardDirection READ KeyBoardDirection WRITE SetKeyBoardDirection)
    Q_PROPERTY(TZorvKeyboardType KeyboardType READ KeyboardType WRITE SetKeyboardType)
    Q_PROPERTY(bool IsAutoSize READ IsAutoSize WRITE SetIsAutoSize)
    Q_PROPERTY(float Width READ Width WRITE SetWidth)
    Q_PROPERTY(float Height READ Height WRITE SetHeight)
public:
    TZorvKeyboard(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                  TZorvComContext AContext = {});

    TKeyboardEnum *KeyBoardDirection();
    void SetKeyBoardDirection(TKeyboardEnum *AValue);
    TDirection Direction() const { return FDirection; }
    void SetDirection(TDirection AValue);
    TZorvKeyboardType KeyboardType() const { return FType; }
    void SetKeyboardType(TZorvKeyboardType AValue);
    /** The catalogue picture in use. */
    const QImage &Picture() const { return FPicture; }
    int PictureIndex() const;
    /** The catalogue's default size of the orientation. */
    QSizeF DefaultSizeOf(TDirection ADirection) const;
    bool ShowDefaultSize() const { return FShowDefaultSize; }
    float CalRatioHeightBySpecifiedWidth(float AWidth) const;

    void SetSize(const QSizeF &ASize) override;
    void SetWidth(float AValue) override;
    void SetHeight(float AValue) override;
    void PlaceOnMobilePage(const QSizeF &APageSize) override;
    void PropertyToXML(pugi::xml_node ANode) override;
    void XMLToProperty(pugi::xml_node ANode) override;
    const TZorvXmlReadNames *XmlReadNames() const override;

protected:
    void DrawContent(QPainter *APainter) override;
    void DoSetIsAutoSize(bool AValue) override;

private:
    void ChoosePicture();
    void UpdateShowDefaultSize();
    std::unique_ptr<TKeyboardEnum> FDirectionEnum;
    TDirection FDirection = SmVert;
    TZorvKeyboardType FType = ktLetter;
    QImage FPicture;
    bool FShowDefaultSize = true;
    bool FChoosing = false;
};

/** The mobile avatar ("Avatar(Mobile)"): a grey-framed placeholder with a coloured corner; not resizable. */
class TZorvAvatarMobile : public TZorvStaticCom
{
    Q_OBJECT
public:
    TZorvAvatarMobile(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                      TZorvComContext AContext = {});
    quint32 TriangleColor() const { return IsSketchSkin() ? 0xFF666666 : 0xFF41C7DB; }

protected:
    void DrawContent(QPainter *APainter) override;

private:
    QImage FDrawing;
};

/** The screen pictures ("QuickContact", "TimePicker", "TimePicker2"): the catalogue picture stretched. */
class TZorvMobilePicture : public TZorvStaticCom, public IPlacedOnMobilePage
{
    Q_OBJECT
    Q_PROPERTY(float Width READ Width WRITE SetWidth)
    Q_PROPERTY(float Height READ Height WRITE SetHeight)
public:
    TZorvMobilePicture(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                       TZorvComContext AContext = {});
    /** The contact screen covers the page; a picker spans its width at its picture's proportions. */
    void PlaceOnMobilePage(const QSizeF &APageSize) override;
    QSizeF PictureSize() const;
    /** The size on a mobile page of that size. */
    QSizeF MobileSize(const QSizeF &APageSize) const;
};
class TZorvQuickContact : public TZorvMobilePicture
{
    Q_OBJECT
public:
    using TZorvMobilePicture::TZorvMobilePicture;
};
class TZorvTimePicker : public TZorvMobilePicture
{
    Q_OBJECT
public:
    using TZorvMobilePicture::TZorvMobilePicture;
};
class TZorvTimePicker2 : public TZorvMobilePicture
{
    Q_OBJECT
public:
    using TZorvMobilePicture::TZorvMobilePicture;
};

void ZvRegisterDeviceKinds();
