#pragma once

// The icon kinds that draw a library icon themselves (icon button, icon label,
// alarm icon), the help button placeholder, and the annotation kinds (sticky
// note, call-out, tooltip balloon).

#include "UZorvComTextKinds.h"

#include <components/UZorvComBase.h>
#include <components/UZorvComInterface.h>
#include <document/UIconUndoValues.h>
#include <document/UZorvIconAssetData.h>
#include <document/UZorvShapePath.h>
#include <document/UZorvTypes.h>

#include <QImage>
#include <QPainterPath>

#include <memory>

/**
 * The icon an icon kind shows: the value the editor gave, its turn and mirrors,
 * and the picture as drawn (dropped by every change, built before painting).
 */
class TIconKindPicture
{
public:
    TIconAssetData Data;
    TRotationAngle Angle = TdZero;
    bool FlipH = false, FlipV = false;
    /** A stored "URL" no icon value took, written back as it was. */
    QString UnusedURL;

    void Drop() { FDrawn = QImage(); }
    /** Each stores the value and drops the drawn picture; false when nothing changed. */
    bool SetAngle(TRotationAngle AValue);
    bool SetFlipH(bool AValue);
    bool SetFlipV(bool AValue);
    /** A given value is copied (not the own one), nullptr clears it; the turn goes back to none. */
    void SetIcon(const TIconAssetData *AValue);
    /** The icon (or AFallback without one) recoloured, turned and mirrored; built once per change. */
    const QImage &Drawn(const QImage &AFallback, quint32 AColor);
    const QImage &Current() const { return FDrawn; }
    /** Writes "rotationAngle", "icon"/"ID", "URL", "FlipHorizontal", "FlipVertical" into props. */
    void Write(pugi::xml_node AProps) const;

private:
    QImage FDrawn;
};

/** The round, square or rounded-square button face with an icon ("IconButton"). */
class TZorvIconButton : public TZorvComponent, public IComIconAsset
{
    Q_OBJECT
public:
    enum TZorvIconButtonStyle { ISCircle, ISRectangle, ISRoundRectangle };
    Q_ENUM(TZorvIconButtonStyle)
private:
    Q_PROPERTY(QString IconData READ IconDataValue WRITE SetIconDataValue DESIGNABLE false)
    Q_PROPERTY(TRange *IconSize READ IconSize WRITE SetIconSize)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(TZorvIconButtonStyle IconBorderMode READ IconBorderMode WRITE SetIconBorderMode)
    Q_PROPERTY(quint32 IconColor READ IconColor WRITE SetIconColor)
    Q_PROPERTY(UZorvShapePath::TRotationAngle RotationAngle READ RotationAngle WRITE SetRotationAngle)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(bool FlipHorizontal READ FlipHorizontal WRITE SetFlipHorizontal)
    Q_PROPERTY(bool FlipVertical READ FlipVertical WRITE SetFlipVertical)
public:
    TZorvIconButton(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                    TZorvComContext AContext = {});

    TRange *IconSize() const { return FIconSize.Object(); }
    void SetIconSize(TRange *AValue);
    quint32 IconColor() const { return FIconColor; }
    void SetIconColor(quint32 AValue);
    TZorvIconButtonStyle IconBorderMode() const { return FStyle; }
    void SetIconBorderMode(TZorvIconButtonStyle AValue);
    TRotationAngle RotationAngle() const { return FIcon.Angle; }
    void SetRotationAngle(TRotationAngle AValue);
    bool FlipHorizontal() const { return FIcon.FlipH; }
    void SetFlipHorizontal(bool AValue);
    bool FlipVertical() const { return FIcon.FlipV; }
    void SetFlipVertical(bool AValue);
    const TIconAssetData &IconData() const { return FIcon.Data; }
    /** The icon value in its undo form (no inspector row). */
    QString IconDataValue() const { return zv_icon_undo::IconValue(IconData()); }
    void SetIconDataValue(const QString &AValue) { zv_icon_undo::ApplyIconValue(*this, IconData(), AValue); }
    void SetIconData(const TIconAssetData *AValue) override;
    /** Font icons are not shown here: the call changes nothing. */
    void SetSvgData(const TSvgAssetData *) override {}
    void SetBorderColor(quint32 AValue) override;
    /** The rectangle the icon is drawn into: the size inset by a fifth of the width. */
    QRectF IconRect() const;
    /** The border's width: 2 above 48 wide, else 1. */
    float BorderWidth() const { return Width() > 48 ? 2 : 1; }
    /** The icon as drawn (null before the first paint or after a change). */
    const QImage &DrawnIcon() const { return FIcon.Current(); }

    QString GetDisplayName() override { return QStringLiteral("IconButton"); }
    bool DoExecuteReturnKey() override;
    void DoDoubleClickAfterSelected(float AX, float AY) override;
    void PropertyToXML(pugi::xml_node ANode) override;
    void XMLToProperty(pugi::xml_node ANode) override;
    const TZorvXmlReadNames *XmlReadNames() const override;

protected:
    void LoadModelDefaults() override;
    void PrepareDraw(QPainter &ACanvas) override;
    void DrawContent(QPainter *APainter) override;
    void UpdateInspectorPropsEnabled() override;

private:
    TRangeField FIconSize{24, 8, 128, 2};
    quint32 FIconColor = 0xFF444444;
    TZorvIconButtonStyle FStyle = ISCircle;
    TIconKindPicture FIcon;
    QImage FOutline;
};

/** An icon with a caption below, left or right of it ("IconLabel"). */
class TZorvIconLabel : public TZorvTextKind, public IComIconAsset
{
    Q_OBJECT
public:
    enum TZorvIconLabelDirection { MiTextBottom, MiTextLeft, MiTextRight };
    Q_ENUM(TZorvIconLabelDirection)
private:
    Q_PROPERTY(QString IconData READ IconDataValue WRITE SetIconDataValue DESIGNABLE false)
    Q_PROPERTY(TRange *IconSize READ IconSize WRITE SetIconSize)
    Q_PROPERTY(TZorvIconLabelDirection TextDirection READ TextDirection WRITE SetTextDirection)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(UZorvShapePath::TRotationAngle RotationAngle READ RotationAngle WRITE SetRotationAngle)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(bool FlipHorizontal READ FlipHorizontal WRITE SetFlipHorizontal)
    Q_PROPERTY(bool FlipVertical READ FlipVertical WRITE SetFlipVertical)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
public:
    TZorvIconLabel(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                   TZorvComContext AContext = {});

    TRange *IconSize() const { return FIconSize.Object(); }
    void SetIconSize(TRange *AValue);
    TZorvIconLabelDirection TextDirection() const { return FDirection; }
    void SetTextDirection(TZorvIconLabelDirection AValue);
    TRotationAngle RotationAngle() const { return FIcon.Angle; }
    void SetRotationAngle(TRotationAngle AValue);
    bool FlipHorizontal() const { return FIcon.FlipH; }
    void SetFlipHorizontal(bool AValue);
    bool FlipVertical() const { return FIcon.FlipV; }
    void SetFlipVertical(bool AValue);
    const TIconAssetData &IconData() const { return FIcon.Data; }
    /** The icon value in its undo form (no inspector row). */
    QString IconDataValue() const { return zv_icon_undo::IconValue(IconData()); }
    void SetIconDataValue(const QString &AValue) { zv_icon_undo::ApplyIconValue(*this, IconData(), AValue); }
    void SetIconData(const TIconAssetData *AValue) override;
    /** Font icons are refused: raises "UnKnown Error.". */
    void SetSvgData(const TSvgAssetData *) override;
    void SetColor(quint32 AValue) override;
    /** Icon and caption rectangles for that size, icon side and direction. */
    static void Layout(QSizeF ASize, float AIconSide, TZorvIconLabelDirection ADirection, QRectF &AIcon,
                       QRectF &ACaption);

    QString GetDisplayName() override { return QStringLiteral("IconLabel"); }
    void PropertyToXML(pugi::xml_node ANode) override;
    void XMLToProperty(pugi::xml_node ANode) override;
    const TZorvXmlReadNames *XmlReadNames() const override;

protected:
    void ApplyDefaultText() override;
    void PrepareDraw(QPainter &ACanvas) override;
    void DrawContent(QPainter *APainter) override;
    void DoMeasureSize(QPainter &ACanvas) override;
    void UpdateInspectorPropsEnabled() override;
    TComSizeModes NormalSizeModes() const override { return {}; }

private:
    TRangeField FIconSize{24, 8, 128, 2};
    TZorvIconLabelDirection FDirection = MiTextBottom;
    TIconKindPicture FIcon;
};

/** The icon in a framed tile with the message badge "2" ("AlarmIcon"). */
class TZorvAlarmIcon : public TZorvComponent, public IComIconAsset
{
    Q_OBJECT
    Q_PROPERTY(QString IconData READ IconDataValue WRITE SetIconDataValue DESIGNABLE false)
    Q_PROPERTY(TRange *Size READ TileSize WRITE SetTileSize)
    Q_PROPERTY(UZorvShapePath::TRotationAngle RotationAngle READ RotationAngle WRITE SetRotationAngle)
    Q_PROPERTY(bool FlipHorizontal READ FlipHorizontal WRITE SetFlipHorizontal)
    Q_PROPERTY(bool FlipVertical READ FlipVertical WRITE SetFlipVertical)
public:
    TZorvAlarmIcon(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                   TZorvComContext AContext = {});

    TRange *TileSize() const { return FSize.Object(); }
    void SetTileSize(TRange *AValue);
    TRotationAngle RotationAngle() const { return FIcon.Angle; }
    void SetRotationAngle(TRotationAngle AValue);
    bool FlipHorizontal() const { return FIcon.FlipH; }
    void SetFlipHorizontal(bool AValue);
    bool FlipVertical() const { return FIcon.FlipV; }
    void SetFlipVertical(bool AValue);
    const TIconAssetData &IconData() const { return FIcon.Data; }
    /** The icon value in its undo form (no inspector row). */
    QString IconDataValue() const { return zv_icon_undo::IconValue(IconData()); }
    void SetIconDataValue(const QString &AValue) { zv_icon_undo::ApplyIconValue(*this, IconData(), AValue); }
    void SetIconData(const TIconAssetData *AValue) override;
    /** Font icons are refused: raises "UnKnown Error.". */
    void SetSvgData(const TSvgAssetData *) override;

    /** Badge, tile and icon rectangles of a tile in R. */
    static void Layout(const QRectF &R, QRectF &ABadge, QRectF &ATile, QRectF &AIcon);
    const QImage &DrawnIcon() const { return FIcon.Current(); }
    const QImage &Badge() const { return FBadge; }

    QString GetDisplayName() override { return QStringLiteral("AlarmIcon"); }
    bool DoExecuteReturnKey() override;
    void DoDoubleClickAfterSelected(float AX, float AY) override;
    void PropertyToXML(pugi::xml_node ANode) override;
    void XMLToProperty(pugi::xml_node ANode) override;
    const TZorvXmlReadNames *XmlReadNames() const override;

protected:
    void PrepareDraw(QPainter &ACanvas) override;
    void DrawContent(QPainter *APainter) override;
    void UpdateInspectorPropsEnabled() override;

private:
    TRangeField FSize{28, 48, 96, 4};
    TIconKindPicture FIcon;
    QImage FBadge;
};

/** A fixed-size placeholder that draws nothing of its own ("HelpButton"). */
class TZorvHelpButton : public TZorvComponent
{
    Q_OBJECT
public:
    TZorvHelpButton(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                    TZorvComContext AContext = {});
    const TZorvXmlReadNames *XmlReadNames() const override { return &BaseXmlReadNames(); }
};

/** A yellow paper with an optional tab at its top ("StickyNote"). */
class TZorvStickyNote : public TZorvTextKind, public ICommentCom
{
    Q_OBJECT
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(TTextHAlignEnum *TextHAlignEnum READ TextHAlignEnum WRITE SetTextHAlignEnum)
    Q_PROPERTY(TRange *LineSpacingMultiple READ LineSpacingMultiple WRITE SetLineSpacingMultiple)
    Q_PROPERTY(bool TextWordWrap READ TextWordwrap WRITE SetTextWordWrap)
    Q_PROPERTY(bool IsShowTabBar READ IsShowTabBar WRITE SetIsShowTabBar)
    Q_PROPERTY(QString MultilineText READ MultiLineText WRITE SetMultilineText)
public:
    TZorvStickyNote(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                    TZorvComContext AContext = {});
    bool IsComment() const override { return true; }
    bool IsShowTabBar() const { return FShowTab; }
    void SetIsShowTabBar(bool AValue);
    /** Where the text is drawn, and the tab when shown. */
    QRectF TextRect() const;
    QRectF TabRect() const;

    void PropertyToXML(pugi::xml_node ANode) override;
    void XMLToProperty(pugi::xml_node ANode) override;
    const TZorvXmlReadNames *XmlReadNames() const override;

protected:
    void ApplyDefaultText() override;
    void ApplyEmptyText() override { AssignTextField(QString()); }
    void DrawContent(QPainter *APainter) override;
    void DoSetTextWordWrap(bool AValue) override;
    void UpdateInspectorPropsEnabled() override;

private:
    QSize TabPictureSize() const;
    bool FShowTab = true;
    float FInitialWidth = 109;
};

/** A numbered badge, a tag once enlarged ("CallOut"). */
class TZorvCallOut : public TZorvTextKind, public ICommentCom
{
    Q_OBJECT
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(TRange *LineSpacingMultiple READ LineSpacingMultiple WRITE SetLineSpacingMultiple)
    Q_PROPERTY(bool TextWordWrap READ TextWordwrap WRITE SetTextWordWrap)
    Q_PROPERTY(QString MultilineText READ MultiLineText WRITE SetMultilineText)
public:
    TZorvCallOut(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                 TZorvComContext AContext = {});
    bool IsComment() const override { return true; }
    /** True while the frame picture is wider and higher than the component: drawn as a circle. */
    bool IsSmall() const;

protected:
    void ApplyDefaultText() override;
    void DrawContent(QPainter *APainter) override;
    void DoSetTextWordWrap(bool AValue) override;
};

/** The tooltip's pointer position as the property panel shows it, with its eight pictures. */
class TToolTipDirection : public TIconEnum
{
    Q_OBJECT
public:
    enum TAroundDirection { AdLeftTop, AdTop, AdRightTop, AdRight, AdRightBottom, AdBottom, AdLeftBottom, AdLeft };
    Q_ENUM(TAroundDirection)
private:
    Q_PROPERTY(TAroundDirection Direction READ Direction WRITE SetDirection)
public:
    explicit TToolTipDirection(QObject *AOwner = nullptr);
    TAroundDirection Direction() const { return FDirection; }
    void SetDirection(TAroundDirection AValue) { FDirection = AValue; }

private:
    TAroundDirection FDirection = AdLeftBottom;
};

/** A balloon whose pointer sits at one of eight places around it ("ToolTip"). */
class TZorvTooltip : public TZorvTextKind
{
    Q_OBJECT
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(TToolTipDirection *TooltipDirection READ TooltipDirection WRITE SetTooltipDirection)
    Q_PROPERTY(TTextHAlignEnum *TextHAlignEnum READ TextHAlignEnum WRITE SetTextHAlignEnum)
    Q_PROPERTY(TTextVAlignEnum *TextVAlignEnum READ TextVAlignEnum WRITE SetTextVAlignEnum)
    Q_PROPERTY(QString MultilineText READ MultiLineText WRITE SetMultilineText)
public:
    using TAroundDirection = TToolTipDirection::TAroundDirection;
    TZorvTooltip(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                 TZorvComContext AContext = {});
    ~TZorvTooltip() override;

    TAroundDirection Pointer() const { return FPointer; }
    void SetPointer(TAroundDirection AValue);
    TToolTipDirection *TooltipDirection();
    void SetTooltipDirection(TToolTipDirection *AValue);
    /** The balloon's outline in a rectangle of that size. */
    static QPainterPath BuildTooltipPath(QSizeF ASize, TAroundDirection APointer);
    /** The rectangle the text is laid out in (before the 6-pixel inset). */
    static QRectF TextArea(QSizeF ASize, TAroundDirection APointer);

    void PropertyToXML(pugi::xml_node ANode) override;
    void XMLToProperty(pugi::xml_node ANode) override;
    const TZorvXmlReadNames *XmlReadNames() const override;

protected:
    void ApplyDefaultText() override;
    void DrawContent(QPainter *APainter) override;

private:
    TAroundDirection FPointer = TToolTipDirection::AdLeftBottom;
    std::unique_ptr<TToolTipDirection> FDirectionEnum;
};

void ZvRegisterAnnotationKinds();
