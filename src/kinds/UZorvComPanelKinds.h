#pragma once

// The bordered panel and the pieces other containers build on: the inert
// border frame a panel lays over itself, the connector's settings and the
// small vector shape composite kinds draw with.

#include <components/UZorvGroupExts.h>
#include <components/UZorvPartCaption.h>
#include <components/UZorvTextComponent.h>
#include <kinds/UZorvComTextKinds.h>
#include <document/UZorvCompositeComBase.h>
#include <document/UZorvShapePath.h>
#include <document/UZorvTypes.h>
#include <foundation/UZorvEnums.h>

#include <QGraphicsItem>
#include <QPainterPath>

/**
 * An inert frame ("Border"): neither interaction source nor target, never hit,
 * locked. Containers lay one over their contents as their border layer, so
 * their children draw inside the frame while it is edited and under it after.
 */
class TZorvBorder : public TZorvComponent
{
    Q_OBJECT
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(float Thickness READ Thickness WRITE SetThickness)
    Q_PROPERTY(ZvTypes::TZorvStrokeDash DashMode READ DashMode WRITE SetDashMode)
public:
    TZorvBorder(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                TZorvComContext AContext = {});
    float Thickness() const { return FThickness; }
    void SetThickness(float AValue);
    TZorvStrokeDash DashMode() const { return FDashMode; }
    void SetDashMode(TZorvStrokeDash AValue);
    void SetBorderColor(quint32 AValue) override;
    /** A part of the panel it draws the frame of: named so in the outline and the status bar. */
    QString GetDisplayName() override;

    void PropertyToXML(pugi::xml_node ANode) override;
    void XMLToProperty(pugi::xml_node ANode) override;
    const TZorvXmlReadNames *XmlReadNames() const override;

protected:
    void DrawContent(QPainter *APainter) override;
    void DoSetIsPreview(bool AValue) override;

private:
    TPartCaption FStoredCaption;
    float FThickness = 1;
    TZorvStrokeDash FDashMode = SdSolid;
};

/**
 * A bordered container ("Panel"). Its frame is a "Border" child (alias
 * "borderLayer") that takes the panel's border colour, visibility, thickness
 * and dash; while the panel is edited the frame goes behind the children,
 * after it in front of them.
 */
class TZorvPanel : public TZorvPanelGroupBase, public ICompositeCom
{
    Q_OBJECT
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(TRange *Thickness READ Thickness WRITE SetThickness)
    Q_PROPERTY(ZvTypes::TZorvStrokeDash DashMode READ DashMode WRITE SetDashMode)
public:
    TZorvPanel(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
               TZorvComContext AContext = {});
    ~TZorvPanel() override;

    TRange *Thickness() const { return FThickness.Object(); }
    void SetThickness(TRange *ARange);
    float ThicknessValue() const { return FThickness.Value(); }
    float ThicknessMax() const { return FThickness.Max(); }
    TZorvStrokeDash DashMode() const { return FDashMode; }
    void SetDashMode(TZorvStrokeDash AValue);
    void SetBorderColor(quint32 AValue) override;
    bool IsShowTip() const { return FIsShowTip; }
    void SetIsShowTip(bool AValue);
    bool IsHoverShowTip() const { return FIsHoverShowTip; }
    void SetIsHoverShowTip(bool AValue);
    bool IsRecursionSetChildIsShow() const { return FIsRecursionSetChildIsShow; }
    void SetIsRecursionSetChildIsShow(bool AValue) { FIsRecursionSetChildIsShow = AValue; }
    /** The frame child, null when the panel has none (a page stored without it). */
    TZorvBorder *BorderLayer() const;
    /** Only the frame (or nothing) among the children. */
    bool IsEmptyPanel() const;

    void doCreateNewComChildren() override;
    void doAfterNewComCreated() override;

    // ICompositeCom: a panel is one whole.
    bool IsChildrenEditable() const override { return true; }
    bool CanConvertToPopupPanel() const override { return true; }
    bool CanConvertToMaster() const override { return true; }

    void PropertyToXML(pugi::xml_node ComNode) override;
    void XMLToProperty(pugi::xml_node ANode) override;
    const TZorvXmlReadNames *XmlReadNames() const override;

protected:
    void DrawContent(QPainter *APainter) override;
    void DoSetBorderVisible(bool AValue) override;
    void DoSetIsShow(bool AValue) override;
    void DoResized() override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent *AEvent) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *AEvent) override;

private:
    void EditingChanged();
    void FitBorderLayer();

    bool FIsHoverShowTip = true;
    bool FIsShowTip = true;
    TRangeField FThickness{1, 1, 16, 1};
    TZorvStrokeDash FDashMode = SdSolid;
    bool FIsRecursionSetChildIsShow = true;
};

/** A connector: a text component with its line settings only; it draws and stores nothing of its own. */
class TZorvConnector : public TZorvTextKind
{
    Q_OBJECT
public:
    enum TArrowPointShow { maStartArrow = 1, maEndArrow = 2 };
    TZorvConnector(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                   TZorvComContext AContext = {});
    float ThicknessValue() const { return FThickness.Value(); }
    quint32 TextBorderColor() const { return FTextBorderColor; }
    quint32 TextBackgroundColor() const { return FTextBackgroundColor; }
    int ArrowPointShow() const { return FArrowPointShow; }
    bool PointInSelectionArea(const QPointF &) const override { return false; }

protected:
    TComSizeModes NormalSizeModes() const override { return {}; }

private:
    TRangeField FThickness{2, 1, 16, 1};
    quint32 FTextBorderColor = 0xFF666666;
    quint32 FTextBackgroundColor = 0xFFFFFFFF;
    int FArrowPointShow = maStartArrow | maEndArrow;
};

/**
 * A small vector shape drawn inside other components (a drop-down arrow, a
 * marker): its path is stretched over its bounds.
 */
class TBaseShape : public QGraphicsItem
{
public:
    explicit TBaseShape(QGraphicsItem *AParent = nullptr);
    /** A triangle pointing down, borderless and black, owned by AOwner. */
    static TBaseShape *CreateDownArrow(QGraphicsItem *AOwner);

    QRectF boundingRect() const override { return QRectF(QPointF(0, 0), FSize); }
    void paint(QPainter *APainter, const QStyleOptionGraphicsItem *AOption, QWidget *AWidget) override;

    void SetSize(const QSizeF &AValue);
    QSizeF Size() const { return FSize; }
    TShapeType ShapeType() const { return FShapeType; }
    void SetShapeType(TShapeType AValue);
    TRotationAngle Rotation() const { return FRotation; }
    void SetRotation(TRotationAngle AValue);
    float Radius() const { return FRadius; }
    void SetRadius(float AValue);
    quint32 Color() const { return FColor; }
    void SetColor(quint32 AValue);
    quint32 BorderColor() const { return FBorderColor; }
    void SetBorderColor(quint32 AValue);
    bool BorderVisible() const { return FBorderVisible; }
    void SetBorderVisible(bool AValue);
    TZorvStrokeDash BorderMode() const { return FBorderMode; }
    void SetBorderMode(TZorvStrokeDash AValue);
    float BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(float AValue);
    /** The path over the current bounds. */
    const QPainterPath &Path() const { return FPath; }

private:
    void BuildPath();

    QSizeF FSize{24, 24};
    TShapeType FShapeType = SbRectangle;
    TRotationAngle FRotation = TdZero;
    float FRadius = 0;
    quint32 FColor = 0xFFFFFFFF;
    quint32 FBorderColor = 0xFF000000;
    bool FBorderVisible = true;
    TZorvStrokeDash FBorderMode = SdSolid;
    float FBorderWidth = 1;
    QPainterPath FPath;
};

/** A container's editing tip: 12 px, word-wrapped, centred, black on a light colour, else white. */
void DrawContainerEditTip(QPainter *APainter, const QRectF &ARect, const QString &ATip, quint32 ABackColor);
/** The containers' editor outline: dashed $FFB9B9B9, square corners, half a pixel inside ARect. */
void DrawDashedOutline(QPainter *APainter, const QRectF &ARect);

void ZvRegisterPanelKinds();
