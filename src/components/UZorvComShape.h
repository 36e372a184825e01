#pragma once

#include "UZorvShapeTypeEnum.h"
#include "UZorvTextComponent.h"

#include <controls/UGraphicsUtils.h>
#include <document/UZorvRadiusObject.h>
#include <document/UZorvShapePath.h>
#include <foundation/UZorvEnums.h>

#include <memory>

/**
 * The shape's border sides as the property panel and the editor's value paths (undo, states,
 * copied styles) reach them: the shape's own `TRectangleBorderMode`, whose text form
 * "L|T|R|B" ("-1" shown, "0" hidden) travels through `IUndoObject`.
 */
class TRectangleBorderModeObject : public TRectangleBorderMode
{
    Q_OBJECT
public:
    explicit TRectangleBorderModeObject(QObject *AOwner = nullptr) : TRectangleBorderMode(AOwner) {}
};

/** The outline of the visible sides of ARect, corners rounded with ARadius (at most half the
 *  shorter side) where both sides of a corner are visible; hidden sides leave the path open. */
QPainterPath BuildOpenRectPath(const QRectF &ARect, const TRectangleBorderMode &ASides, float ARadius);

/**
 * A basic figure with text inside: ellipse, rectangle, diamond, star,
 * parallelogram or triangle, filled and optionally outlined (solid or dashed).
 * Only the rectangle has rounded corners, borders on chosen sides and scroll
 * bars. The circle and the avatar's backdrop are built on it.
 */
class TZorvShapeBase : public TZorvTextComponent
{
    Q_OBJECT
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(quint32 BorderColor READ BorderColor WRITE SetBorderColor)
    Q_PROPERTY(bool BorderVisible READ BorderVisible WRITE SetBorderVisible)
    Q_PROPERTY(TTextHAlignEnum *TextHAlignEnum READ TextHAlignEnum WRITE SetTextHAlignEnum)
    Q_PROPERTY(TTextVAlignEnum *TextVAlignEnum READ TextVAlignEnum WRITE SetTextVAlignEnum)
    Q_PROPERTY(QString MultilineText READ MultiLineText WRITE SetMultilineText)
public:
    TZorvShapeBase(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                   TZorvComContext AContext = {});
    ~TZorvShapeBase() override;

    TShapeType ShapeType() const { return FShapeType; }
    /** Snapping to the inner rectangle follows the type (on for the rectangle only); the rows are updated. */
    void SetShapeType(TShapeType AValue);
    TShapeTypeEnum *ShapeTypeEnum();
    void SetShapeTypeEnum(TShapeTypeEnum *AValue);
    TRotationAngle TriangleDirection() const { return FTriangleDirection; }
    /** Ignored unless the shape is a triangle. */
    void SetTriangleDirection(TRotationAngle AValue);
    TRange *Thickness() const { return FThickness.Object(); }
    /** Copies value and bounds. */
    void SetThickness(TRange *ARange);
    float ThicknessValue() const { return FThickness.Value(); }
    TZorvStrokeDash DashMode() const { return FDashMode; }
    void SetDashMode(TZorvStrokeDash AValue);
    /** The four side flags as an object (filled from the flags on every call; the shape owns it). */
    TRectangleBorderModeObject *RectangleBorderMode();
    /** Copies the four flags (null changes nothing). */
    void SetRectangleBorderMode(TRectangleBorderModeObject *AValue) { SetSides(AValue); }
    void SetSides(const TRectangleBorderMode *AValue);
    const TRectangleBorderMode &Sides() const { return FSides; }
    TRange *Radius() const { return FRadius.Radius(); }
    void SetRadius(TRange *ARange);
    bool RadiusIsPercent() const { return FRadius.IsPercent(); }
    void SetRadiusIsPercent(bool AValue);
    float UsedRadius() const { return FRadius.UsedRadiusValue(); }
    /** The corner radius the rectangle is filled with: the used radius plus twice the thickness,
     *  at most half the shorter side (0 without a radius). */
    float FillRadius() const;
    void SetHScrollProgressRange(TRange *ARange) { SetHScrollProgress(ARange); }
    void SetVScrollProgressRange(TRange *ARange) { SetVScrollProgress(ARange); }
    void SetLineSpacingMultipleRange(TRange *ARange) { SetLineSpacingMultiple(ARange); }

    /** The figure's rectangle: the local one inset by half the stroke when the border shows. */
    QRectF FigureRect() const;
    /** Where the text goes: the figure's rectangle inset by half the stroke again, clear of the scroll bars. */
    QRectF TextRect() const;
    /** The outline as drawn, in local coordinates (for the rectangle: the open outline of its visible sides). */
    QPainterPath OutlinePath() const;

    void PropertyToXML(pugi::xml_node ANode) override;
    void XMLToProperty(pugi::xml_node ANode) override;
    const TZorvXmlReadNames *XmlReadNames() const override;
    /** The rectangle inset by the editor's snap margin: what lies inside snaps to it. */
    QRectF GetSnapAlignInnerRect() const override;

protected:
    void DrawContent(QPainter *APainter) override;
    void DoSetText(const QString &AValue) override;
    void DoSetTextWordWrap(bool AValue) override;
    void ApplyDefaultText() override;
    void ApplyEmptyText() override;
    void UpdateInspectorPropsEnabled() override;
    void DoResized() override;

private:
    TShapeType FShapeType = SbRectangle;
    // The inspector's shape and sides objects (the shape pictures with them) are
    // made when it first asks: most of a page's shapes are never inspected.
    std::unique_ptr<TShapeTypeEnum> FShapeTypeEnum;
    TRotationAngle FTriangleDirection = TdZero;
    TRangeField FThickness{1, 1, 16, 1};
    TZorvStrokeDash FDashMode = SdSolid;
    TRectangleBorderMode FSides;
    std::unique_ptr<TRectangleBorderModeObject> FSidesObject;
    TRadiusObject FRadius;
};

/** The shape kind ("Shape"). */
class TZorvShape : public TZorvShapeBase
{
    Q_OBJECT
    Q_PROPERTY(TShapeTypeEnum *ShapeTypeEnum READ ShapeTypeEnum WRITE SetShapeTypeEnum)
    Q_PROPERTY(UZorvShapePath::TRotationAngle TriangleDirection READ TriangleDirection WRITE SetTriangleDirection)
    Q_PROPERTY(TRange *Thickness READ Thickness WRITE SetThickness)
    Q_PROPERTY(ZvTypes::TZorvStrokeDash DashMode READ DashMode WRITE SetDashMode)
    Q_PROPERTY(bool ShowHorizontalScrollBar READ ShowHorizontalScrollBar WRITE SetShowHorizontalScrollBar)
    Q_PROPERTY(TRange *HScrollProgress READ HScrollProgress WRITE SetHScrollProgressRange)
    Q_PROPERTY(bool ShowVerticalScrollBar READ ShowVerticalScrollBar WRITE SetShowVerticalScrollBar)
    Q_PROPERTY(TRange *VScrollProgress READ VScrollProgress WRITE SetVScrollProgressRange)
    Q_PROPERTY(TRange *LineSpacingMultiple READ LineSpacingMultiple WRITE SetLineSpacingMultipleRange)
    Q_PROPERTY(bool TextWordWrap READ TextWordwrap WRITE SetTextWordWrap)
    Q_PROPERTY(TRange *Radius READ Radius WRITE SetRadius)
    Q_PROPERTY(bool RadiusIsPercent READ RadiusIsPercent WRITE SetRadiusIsPercent)
    Q_PROPERTY(TRectangleBorderModeObject *RectangleBorderMode READ RectangleBorderMode WRITE SetRectangleBorderMode)
public:
    using TZorvShapeBase::TZorvShapeBase;
};

/** The circle ("Circle"): the shape fixed to an ellipse at creation. */
class TZorvCircle : public TZorvShapeBase
{
    Q_OBJECT
public:
    TZorvCircle(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                TZorvComContext AContext = {});
};
