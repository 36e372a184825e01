#pragma once

#include "UZorvComBase.h"

#include <document/UZorvShapePath.h>
#include <document/UZorvTypes.h>
#include <foundation/UZorvEnums.h>

#include <QByteArray>
#include <QImage>

#include <memory>

/**
 * The basic shape ("Shape", and "Circle" fixed to an ellipse): a filled
 * outline with an optional border. Only what the avatar and the circle need
 * of the shape kind is here: type, fill, border and its width.
 */
class TZorvShapeBase : public TZorvComponent
{
    Q_OBJECT
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(TRange *Thickness READ Thickness WRITE SetThickness)
    Q_PROPERTY(UZorvShapePath::TShapeType ShapeTypeEnum READ ShapeType WRITE SetShapeType)
public:
    TZorvShapeBase(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                   IPageWorker *AContext = nullptr);

    TShapeType ShapeType() const { return FShapeType; }
    void SetShapeType(TShapeType AValue);
    TRange *Thickness() const { return FThickness.Object(); }
    void SetThickness(TRange *ARange);
    float ThicknessValue() const { return FThickness.Value(); }
    /** The outline as drawn, in local coordinates. */
    QPainterPath OutlinePath() const;

    void PropertyToXML(pugi::xml_node ANode) override;
    void XMLToProperty(pugi::xml_node ANode) override;
    /** Only type and thickness are read yet: the rest of a stored shape is kept. */
    const TZorvXmlReadNames *XmlReadNames() const override;

protected:
    void DrawContent(QPainter *APainter) override;

private:
    TShapeType FShapeType = SbRectangle;
    TRangeField FThickness{1, 0, 20, 1};
};

/** The shape kind ("Shape"). */
class TZorvShape : public TZorvShapeBase
{
    Q_OBJECT
public:
    using TZorvShapeBase::TZorvShapeBase;
};

/** The circle ("Circle"): the shape fixed to an ellipse at creation. */
class TZorvCircle : public TZorvShapeBase
{
    Q_OBJECT
public:
    TZorvCircle(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                IPageWorker *AContext = nullptr);
};

/**
 * The icon ("Icon") as far as the avatar uses it: a vector icon drawn in one
 * colour, fitted into the component.
 */
class TZorvIcon : public TZorvComponent
{
    Q_OBJECT
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
public:
    TZorvIcon(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
              IPageWorker *AContext = nullptr);
    const QByteArray &SvgData() const { return FSvgData; }
    /** Shows the SVG text (empty: nothing drawn). */
    void SetSvgData(const QByteArray &AData);
    void SetColor(quint32 AValue) override;

    void PropertyToXML(pugi::xml_node ANode) override;
    void XMLToProperty(pugi::xml_node ANode) override;
    /** Only the colour is read yet: the rest of a stored icon (its icon, flips, rotation) is kept. */
    const TZorvXmlReadNames *XmlReadNames() const override;

protected:
    void DrawContent(QPainter *APainter) override;

private:
    QByteArray FSvgData;
    QImage FCache;
};

/** The avatar's type for the inspector's icon group. */
class TAvatarTypeEnum : public TIconEnum
{
    Q_OBJECT
    Q_PROPERTY(ZvTypes::TZorvAvatarStyle AvatarStyle READ AvatarStyle WRITE SetAvatarStyle)
public:
    explicit TAvatarTypeEnum(QObject *AOwner = nullptr);
    TZorvAvatarStyle AvatarStyle() const { return FStyle; }
    void SetAvatarStyle(TZorvAvatarStyle AValue) { FStyle = AValue; }

private:
    TZorvAvatarStyle FStyle = TZorvAvatarStyle::Contact;
};

/** The SVG text of a vector icon: the icon library's, else our built-in stand-in; empty when neither has it. */
QByteArray FindSvgAssetData(const QString &AAssetID);
/** The icon asset of each avatar type. */
QString AvatarAssetID(TZorvAvatarStyle AStyle);

/**
 * The avatar ("AvatarEx"): a backdrop shape (alias "shape") with a person
 * icon (alias "icon") on it, in six types, two shapes and three colour
 * styles. The parts cannot be edited on their own.
 */
class TZorvAvatarEx : public TZorvGroupBase
{
    Q_OBJECT
    Q_PROPERTY(TAvatarTypeEnum *AvatarTypeEnum READ AvatarTypeEnum WRITE SetAvatarTypeEnum)
    Q_PROPERTY(ZvTypes::TZorvAvatarShapeStyle AvatarShapeStyle READ AvatarShapeStyle WRITE SetAvatarShapeStyle)
    Q_PROPERTY(ZvTypes::TZorvAvatarColorStyle IconColorStyle READ IconColorStyle WRITE SetIconColorStyle)
    Q_PROPERTY(quint32 AvatarBorderColor READ AvatarBorderColor WRITE SetAvatarBorderColor)
    Q_PROPERTY(quint32 AvatarColor READ AvatarColor WRITE SetAvatarColor)
    Q_PROPERTY(bool BorderVisible READ AvatarBorderVisible WRITE SetAvatarBorderVisible)
    Q_PROPERTY(quint32 BorderColor READ AvatarBorderStrokeColor WRITE SetAvatarBorderStrokeColor)
    Q_PROPERTY(TRange *Thickness READ Thickness WRITE SetThickness)
public:
    TZorvAvatarEx(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                  IPageWorker *AContext = nullptr);
    ~TZorvAvatarEx() override;

    TZorvShapeBase *Shape() const { return FShape; }
    TZorvIcon *Icon() const { return FIcon; }
    TAvatarTypeEnum *AvatarTypeEnum();
    void SetAvatarTypeEnum(TAvatarTypeEnum *AValue);
    TZorvAvatarStyle AvatarType() const { return FAvatarType; }
    void SetAvatarType(TZorvAvatarStyle AValue);
    TZorvAvatarShapeStyle AvatarShapeStyle() const { return FAvatarShapeStyle; }
    void SetAvatarShapeStyle(TZorvAvatarShapeStyle AValue);
    TZorvAvatarColorStyle IconColorStyle() const { return FColorStyle; }
    void SetIconColorStyle(TZorvAvatarColorStyle AValue);
    quint32 AvatarBorderColor() const { return FAvatarBorderColor; }
    void SetAvatarBorderColor(quint32 AValue);
    quint32 AvatarColor() const { return FAvatarColor; }
    void SetAvatarColor(quint32 AValue);
    bool AvatarBorderVisible() const;
    void SetAvatarBorderVisible(bool AValue);
    quint32 AvatarBorderStrokeColor() const;
    void SetAvatarBorderStrokeColor(quint32 AValue);
    TRange *Thickness() const;
    void SetThickness(TRange *ARange);
    bool AvatarColorSetIsEnabled() const { return FAvatarColorSetIsEnabled; }

    /** Finds the parts by alias and gives them colours, icon and layout. */
    void BindChildComs();
    /** Places the icon on the backdrop (hidden when the border leaves no room). */
    void LayoutChildComs();

    void PropertyToXML(pugi::xml_node ANode) override;
    void XMLToProperty(pugi::xml_node ANode) override;
    void DoDoubleClickAfterSelected(float, float) override {}
    /** The catalogue title, as for any component (not the group naming). */
    QString GetDisplayName() override { return TZorvComponent::GetDisplayName(); }

protected:
    void InitInteractiveCmdsSupported() override;
    void UpdateInspectorPropsEnabled() override;
    void DoResized() override;

private:
    void CreateParts();
    void LayoutCircleIcon();
    void ApplyAvatarIcon();
    void ApplyColorStyle();
    void ApplyShapeStyle();
    void UpdateAvatarColorRows();
    float BorderAllowance() const;

    TZorvShapeBase *FShape = nullptr;
    TZorvIcon *FIcon = nullptr;
    TZorvAvatarColorStyle FColorStyle = asNormal;
    quint32 FAvatarBorderColor = 0xFF999999;
    quint32 FAvatarColor = 0xFFFFFFFF;
    TZorvAvatarStyle FAvatarType = TZorvAvatarStyle::Contact;
    std::unique_ptr<TAvatarTypeEnum> FAvatarTypeEnum;
    bool FAvatarColorSetIsEnabled = false;
    bool FAvatarShapeStyleIsCircle = false;
    TZorvAvatarShapeStyle FAvatarShapeStyle = asRect;
};

void ZvRegisterAvatarKinds();
