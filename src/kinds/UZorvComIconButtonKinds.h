#pragma once

// Icon buttons built from parts (a background shape, an icon, a caption and an
// alarm badge), the icon bar made of four of them, and the two field bars that
// are plain groups which may stay empty.

#include <components/UZorvComIcon.h>
#include <components/UZorvComInterface.h>
#include <components/UZorvComShape.h>
#include <components/UZorvGroupExts.h>
#include <document/UZorvCompositeComBase.h>
#include <document/UZorvIconAssetData.h>
#include <document/UZorvShapePath.h>
#include <document/UZorvTypes.h>

class TZorvLabel;
class TFontStylesEnum;

/** The composite behaviour over the panel group: parts by alias, created on placement and kept inert. */
using TZorvCompositeComBase = TZorvCompositeComBaseT<TZorvPanelGroupBase>;

/**
 * An icon with an optional round or square background, a caption beside or
 * below it and a red count badge in its top-right corner. The four parts are
 * ordinary children found by alias ("shape", "icon", "label", "alarm"); the
 * component's rows pass through to them, and its size always follows them.
 * A part missing from a damaged file leaves the component unbound: rows of
 * that part read defaults and take no writes.
 */
class TZorvIconButtonBase : public TZorvCompositeComBase, public IComIconAsset, public IComTextInputer
{
    Q_OBJECT
public:
    enum TZorvIconButtonStyle2 { ibsNone, ibsCircle, ibsRectangle };
    Q_ENUM(TZorvIconButtonStyle2)
    enum TZorvIconLabelDirection { MiTextBottom, MiTextLeft, MiTextRight };
    Q_ENUM(TZorvIconLabelDirection)

    TZorvIconButtonBase(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                        TZorvComContext AContext = {});
    ~TZorvIconButtonBase() override;

    TZorvShapeBase *Shape() const { return FShape; }
    TZorvIcon *Icon() const { return FIcon; }
    TZorvLabel *Label() const { return FLabel; }
    TZorvShapeBase *Alarm() const { return FAlarm; }
    /** All four parts are bound: the component lays itself out and is read-only inside. */
    bool IsBound() const { return FShape && FIcon && FLabel && FAlarm; }

    TZorvIconButtonStyle2 Style() const { return FStyle; }
    void SetStyle(TZorvIconButtonStyle2 AValue);
    quint32 GetColor() const override;
    void SetColor(quint32 AValue) override;
    TRange *IconSize() const { return FIconSize.Object(); }
    float IconSizeValue() const { return FIconSize.Value(); }
    void SetIconSize(TRange *ARange);
    quint32 BackgroundColor() const;
    void SetBackgroundColor(quint32 AValue);
    bool ShapeBorderVisible() const;
    void SetShapeBorderVisible(bool AValue);
    quint32 ShapeBorderColor() const;
    void SetShapeBorderColor(quint32 AValue);
    TRange *Thickness() const;
    void SetThickness(TRange *ARange);
    TRange *Radius() const;
    void SetRadius(TRange *ARange);
    bool RadiusIsPercent() const;
    void SetRadiusIsPercent(bool AValue);
    TRotationAngle RotationAngle() const;
    void SetRotationAngle(TRotationAngle AValue);
    bool ShowText() const { return FShowText; }
    void SetShowText(bool AValue);
    TZorvIconLabelDirection TextDirection() const { return FTextDirection; }
    void SetTextDirection(TZorvIconLabelDirection AValue);
    QString Text() const;
    void SetText(const QString &AValue) override;
    QString TextFontFamily() const;
    void SetTextFontFamily(const QString &AValue);
    /** The caption's face within its family (a style copy carries it with the family and styles). */
    QString FontWeightStyle() const;
    void SetFontWeightStyle(const QString &AValue);
    quint32 TextColor() const;
    void SetTextColor(quint32 AValue);
    int TextSize() const;
    void SetTextSize(int AValue);
    TFontStylesEnum *StylesEnum() const;
    void SetStylesEnum(TFontStylesEnum *AValue);
    bool ShowAlarm() const { return FShowAlarm; }
    void SetShowAlarm(bool AValue);
    quint32 AlarmColor() const;
    void SetAlarmColor(quint32 AValue);
    QString AlarmText() const;
    void SetAlarmText(const QString &AValue);
    /** The values kept for the file's own alarm elements (the badge's look is the part's). */
    quint32 StoredAlarmColor() const { return FStoredAlarmColor; }
    const QString &StoredAlarmText() const { return FStoredAlarmText; }
    bool FlipHorizontal() const;
    void SetFlipHorizontal(bool AValue);
    bool FlipVertical() const;
    void SetFlipVertical(bool AValue);

    /** The caption shows and its part's bounds hold the point (component coordinates). */
    bool IsPointInLabel(float AX, float AY) const;
    /** Sizes and places the parts and the component (nothing unless label, icon and shape exist). */
    virtual void LayoutChildComs();
    /** Finds the parts by alias; a part of another kind raises. */
    virtual void BindChildComs();

    // IComIconAsset: the icon panel drops its icon on the icon part.
    void SetIconData(const TIconAssetData *AValue) override;
    void SetSvgData(const TSvgAssetData *AValue) override;
    /** The icon part's values in their undo forms (empty without the part). */
    QString IconDataValue() const { return FIcon ? FIcon->IconDataValue() : QString(); }
    void SetIconDataValue(const QString &AValue)
    {
        if (FIcon)
            zv_icon_undo::ApplyIconValue(*this, FIcon->IconData(), AValue);
    }
    QString SvgDataValue() const { return FIcon ? FIcon->SvgDataValue() : QString(); }
    void SetSvgDataValue(const QString &AValue)
    {
        if (FIcon)
            zv_icon_undo::ApplySvgValue(*this, FIcon->SvgData(), AValue);
    }

    // IComTextInputer: the caption, typed in place on one line.
    bool IsMultilineText() const override { return false; }
    QPointF GetTextInputPos() const override { return QPointF(0, 0); }
    QString GetText() const override { return Text(); }
    QString GetTextPropName() const override { return QStringLiteral("Text"); }
    bool IsIgnoreTextInput() const override { return false; }
    bool CanInputTextAt(float AX, float AY) const override { return IsPointInLabel(AX, AY); }

    void doInitNewCom() override;
    void doAfterNewComCreated() override;
    void DoDoubleClickAfterSelected(float AX, float AY) override;
    bool DoExecuteReturnKey() override;
    void PropertyToXML(pugi::xml_node ANode) override;
    void XMLToProperty(pugi::xml_node ANode) override;
    const TZorvXmlReadNames *XmlReadNames() const override;
    QString GetDisplayName() override { return TZorvComponent::GetDisplayName(); }

protected:
    virtual void InitChildComMap();
    /** Starting values of newly created parts. */
    virtual void InitNewChildComs();
    void InitInteractiveCmdsSupported() override;
    void UpdateInspectorPropsEnabled() override;
    void DoResized() override;

private:
    void UpdateStyleRows(bool AAtOnce);
    void UpdateAlarmRows(bool AAtOnce);

    TRangeField FIconSize;
    TZorvIconButtonStyle2 FStyle = ibsNone;
    bool FShowAlarm = false;
    quint32 FStoredAlarmColor = 0xFFFF0000;
    QString FStoredAlarmText;
    TZorvIconLabelDirection FTextDirection = MiTextBottom;
    bool FShowText = true;
    bool FLayingOut = false;
    TZorvShapeBase *FShape = nullptr;
    TZorvIcon *FIcon = nullptr;
    TZorvLabel *FLabel = nullptr;
    TZorvShapeBase *FAlarm = nullptr;
};

/** The icon button other kinds build from ("IconButtonCommon"); it publishes the rows. */
class TZorvIconButtonCommon : public TZorvIconButtonBase
{
    Q_OBJECT
    Q_PROPERTY(QString IconData READ IconDataValue WRITE SetIconDataValue DESIGNABLE false)
    Q_PROPERTY(QString SvgData READ SvgDataValue WRITE SetSvgDataValue DESIGNABLE false)
    Q_PROPERTY(TZorvIconButtonStyle2 Style READ Style WRITE SetStyle)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(TRange *IconSize READ IconSize WRITE SetIconSize)
    Q_PROPERTY(quint32 BackgroundColor READ BackgroundColor WRITE SetBackgroundColor)
    Q_PROPERTY(bool BorderVisible READ ShapeBorderVisible WRITE SetShapeBorderVisible)
    Q_PROPERTY(quint32 BorderColor READ ShapeBorderColor WRITE SetShapeBorderColor)
    Q_PROPERTY(TRange *Thickness READ Thickness WRITE SetThickness)
    Q_PROPERTY(TRange *Radius READ Radius WRITE SetRadius)
    Q_PROPERTY(bool RadiusIsPercent READ RadiusIsPercent WRITE SetRadiusIsPercent)
    Q_PROPERTY(UZorvShapePath::TRotationAngle RotationAngle READ RotationAngle WRITE SetRotationAngle)
    Q_PROPERTY(bool ShowText READ ShowText WRITE SetShowText)
    Q_PROPERTY(TZorvIconLabelDirection TextDirection READ TextDirection WRITE SetTextDirection)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(QString TextFontFamily READ TextFontFamily WRITE SetTextFontFamily)
    Q_PROPERTY(QString FontWeightStyle READ FontWeightStyle WRITE SetFontWeightStyle)
    Q_PROPERTY(quint32 TextColor READ TextColor WRITE SetTextColor)
    Q_PROPERTY(int TextSize READ TextSize WRITE SetTextSize)
    Q_PROPERTY(TFontStylesEnum *StylesEnum READ StylesEnum WRITE SetStylesEnum)
    Q_PROPERTY(bool ShowAlarm READ ShowAlarm WRITE SetShowAlarm)
    Q_PROPERTY(quint32 AlarmColor READ AlarmColor WRITE SetAlarmColor)
    Q_PROPERTY(QString AlarmText READ AlarmText WRITE SetAlarmText)
public:
    TZorvIconButtonCommon(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                          const QString &AComTypeID, TZorvComContext AContext = {});
};

/** An icon with its caption ("IconLabel2"). */
class TZorvIconLabel2 : public TZorvIconButtonCommon
{
    Q_OBJECT
public:
    TZorvIconLabel2(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                    TZorvComContext AContext = {});
};

/** A round icon button without caption ("IconButton2"). */
class TZorvIconButton2 : public TZorvIconButtonCommon
{
    Q_OBJECT
public:
    TZorvIconButton2(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                     TZorvComContext AContext = {});
};

/** An icon with its alarm badge ("AlarmIcon2"). */
class TZorvAlarmIcon2 : public TZorvIconButtonCommon
{
    Q_OBJECT
public:
    TZorvAlarmIcon2(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                    TZorvComContext AContext = {});
};

/**
 * Four icon buttons ("btn1" .. "btn4") spread evenly across the bar
 * ("IconBar"); each keeps its own size and is centred in its slot.
 */
class TZorvIconbar : public TZorvCompositeComBase
{
    Q_OBJECT
public:
    TZorvIconbar(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                 TZorvComContext AContext = {});
    ~TZorvIconbar() override;

    /** The empty space left and right of the buttons (not stored). */
    TRange *HoriMargin() const { return FHoriMargin.Object(); }
    void SetHoriMargin(TRange *ARange);
    void LayoutButtons();

    void doAfterNewComCreated() override;
    QString GetDisplayName() override { return TZorvComponent::GetDisplayName(); }

protected:
    void DoResized() override;

private:
    TRangeField FHoriMargin{0, 0, 1000, 10};
};

/** A group that may stay empty and lays out nothing of its own; the field bars are two of its kinds. */
class TZorvAlignContainerGroup : public TZorvCanEmptyGroup
{
    Q_OBJECT
public:
    /** A new one takes the catalogue's size for the project's platform. */
    TZorvAlignContainerGroup(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                             const QString &AComTypeID, TZorvComContext AContext = {});

protected:
    /** Its colour; while it holds nothing, the catalogue picture too, so that an empty bar can be seen. */
    void DrawContent(QPainter *APainter) override;
};

/** The bar fixed at the top of a mobile page ("TopField"). */
class TZorvTopField : public TZorvAlignContainerGroup
{
    Q_OBJECT
public:
    using TZorvAlignContainerGroup::TZorvAlignContainerGroup;
};

/** The bar fixed at the bottom of a mobile page ("BottomField"). */
class TZorvBottomField : public TZorvAlignContainerGroup
{
    Q_OBJECT
public:
    using TZorvAlignContainerGroup::TZorvAlignContainerGroup;
};

void ZvRegisterIconButtonKinds();
