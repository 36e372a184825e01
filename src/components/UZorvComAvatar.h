#pragma once

#include "UZorvComBase.h"
#include "UZorvComIcon.h"
#include "UZorvComShape.h"

#include <document/UZorvShapePath.h>
#include <document/UZorvTypes.h>
#include <foundation/UZorvEnums.h>

#include <QByteArray>
#include <QImage>

#include <memory>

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
                  TZorvComContext AContext = {});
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
