#pragma once

#include "UZorvComInterface.h"
#include "UZorvCurveAdjusterIntf.h"
#include "UZorvTextComponent.h"

#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <memory>

#include <document/UZorvArrowHeads.h>

/**
 * Base of the arrow ("Arrow") and the line ("Line"): a quadratic curve from
 * a start point through a control point's pull to an end point, optional
 * heads at both ends and a caption in a rounded box on the curve.
 *
 * The component's bounds follow the curve: after every change of the points
 * it is moved and resized to the bounding rectangle of curve, stroke and
 * heads, and the points are shifted so the curve stays where it is on the
 * page (Refit). The whole geometry is one text, CoordinateContent, so that a
 * single property step undoes any edit of the points.
 *
 * "Absolute" points are scene coordinates.
 */
class TZorvArrowBase : public TZorvTextComponent, public ICommentCom
{
    Q_OBJECT
    Q_PROPERTY(TRange *Thickness READ Thickness WRITE SetThickness)
    Q_PROPERTY(ZvTypes::TZorvStrokeDash DashMode READ DashMode WRITE SetDashMode)
    Q_PROPERTY(quint32 TextBackgroundColor READ TextBackgroundColor WRITE SetTextBackgroundColor)
    Q_PROPERTY(quint32 TextBorderColor READ TextBorderColor WRITE SetTextBorderColor)
    Q_PROPERTY(quint32 Color READ GetColor WRITE SetColor)
    Q_PROPERTY(QString CoordinateContent READ CoordinateContent WRITE SetCoordinateContent)
    Q_PROPERTY(bool IsCurved READ IsCurved WRITE SetIsCurved)
    Q_PROPERTY(UZorvArrowHeads::TArrowPointShowModes ArrowPointShowModes READ ArrowPointShowModeSet WRITE
                   SetArrowPointShowModeSet)
    Q_PROPERTY(TTextHAlignEnum *TextHAlignEnum READ TextHAlignEnum WRITE SetTextHAlignEnum)
    Q_PROPERTY(bool IsTextPosCenter READ IsTextPosCenter WRITE SetIsTextPosCenter)
    Q_PROPERTY(QString MultilineText READ GetText WRITE SetText)

public:
    TZorvArrowBase(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                   TZorvComContext AContext = {});
    ~TZorvArrowBase() override;

    // --- geometry -------------------------------------------------------
    QPointF ControlPoint() const { return FControlPoint; }
    QPointF StartPoint() const { return FStartPoint; }
    QPointF EndPoint() const { return FEndPoint; }
    /** Stores the point and refits; passed on when the adjuster edits this component. */
    void SetControlPoint(const QPointF &APoint);
    /** Only while an adjuster is attached: stored, passed to it and refitted. */
    void SetStartPoint(const QPointF &APoint);
    void SetEndPoint(const QPointF &APoint);
    const QList<QPointF> &CurvePoints() const { return FCurvePoints; }
    QPointF CurveCenterPoint() const { return FCurveCenterPoint; }
    QRectF CurveRect() const { return FCurveRect; }
    /** The geometry now; while the curve adjuster drags a point, the geometry from before the drag. */
    QString CoordinateContent() const { return FIsChanging ? FCoordinateContent : BuildCoordinateContent(); }
    /** Control, start, end and position from the text; then refit. A fifth part
     *  "(w,h)" gives the size as well, and the geometry is taken without a refit. */
    void SetCoordinateContent(const QString &AValue);
    /** The geometry as text: "(cx,cy)|(sx,sy)|(ex,ey)|(X,Y)". */
    QString BuildCoordinateContent() const;
    /** Parses one "(x,y)" part; (0, 0) when it does not parse. */
    static QPointF ParsePointPart(const QString &APart);
    /** The shortest decimal form of a single-precision value, "." as separator. */
    static QString ShortestFloatStr(float AValue);
    bool IsCurved() const { return FIsCurved; }
    void SetIsCurved(bool AValue);
    /** A line the designer creates: the editor's adjuster and a straight line, recorded in no step of its own
     *  (the component's creation is the step). */
    void MakeStraightAtCreation(ICurveAdjuster *AAdjuster);
    int ArrowPointShowModes() const { return FArrowPointShowModes; }
    void SetArrowPointShowModes(int AValue);
    /** The heads as the property panel's set of boxes edits them. */
    TArrowPointShowModes ArrowPointShowModeSet() const { return TArrowPointShowModes(FArrowPointShowModes); }
    void SetArrowPointShowModeSet(TArrowPointShowModes AValue) { SetArrowPointShowModes(int(AValue)); }
    TRange *Thickness() const { return FThickness.Object(); }
    void SetThickness(TRange *ARange);
    float ThicknessValue() const { return FThickness.Value(); }
    TZorvStrokeDash DashMode() const { return FDashMode; }
    void SetDashMode(TZorvStrokeDash AValue);
    quint32 TextBackgroundColor() const { return FTextBackgroundColor; }
    void SetTextBackgroundColor(quint32 AValue);
    quint32 TextBorderColor() const { return FTextBorderColor; }
    void SetTextBorderColor(quint32 AValue);
    bool IsTextPosCenter() const { return FIsTextPosCenter; }
    void SetIsTextPosCenter(bool AValue);
    bool IsDrawTextAllowed() const { return FIsDrawTextAllowed; }
    void SetIsDrawTextAllowed(bool AValue);
    void SetColor(quint32 AValue) override;
    void SetWidth(float AValue) override;
    void SetHeight(float AValue) override;
    float StartRotationAngle() const { return FStartRotationAngle; }
    float EndRotationAngle() const { return FEndRotationAngle; }
    /** The head rectangle at @p APoint (empty without a head picture). */
    QRectF HeadRect(const QPointF &APoint) const;
    /** The caption box, computed from the current caption and anchor. */
    QRectF TextRect() const;
    bool IsDefaultCaption(const QString &AText) const;

    // --- adjuster -------------------------------------------------------
    ICurveAdjuster *CurveAdjuster() const { return FCurveAdjuster; }
    void SetCurveAdjuster(ICurveAdjuster *AAdjuster);
    /** The attached adjuster edits this component. */
    bool IsAdjusterEditingSelf() const;
    bool IsChanging() const { return FIsChanging; }
    /** A handle moved (the adjuster's OnChanging). */
    void DoAdjusterChanging();
    /** A handle drag ended (the adjuster's OnChanged): refit, and one undo step when the geometry changed. */
    void DoAdjusterChanged();
    /** The inspector's size rows follow the line's direction. */
    void WHVisibleOnInspector();

    // --- hooks ----------------------------------------------------------
    /** The component's press; a right press in the editor opens the adjuster's popup menu. */
    void MouseDown(TMouseButton AButton, TShiftState AShift, float X, float Y) override;
    bool IsComment() const override = 0;
    bool PointInSelectionArea(const QPointF &APoint) const override;
    bool IntersectsWith(const QRectF &R) const override;
    QRectF GetValidBound() const override;
    float GetSelectionStrokeThickness() const override { return ThicknessValue(); }
    QPainterPath GetSelectionPath() const;
    void PropertyToXML(pugi::xml_node ANode) override;
    void XMLToProperty(pugi::xml_node ANode) override;
    /** Rebuilds the bounds around the curve (see the class comment). */
    void Refit();

protected:
    void DrawContent(QPainter *APainter) override;
    void PrepareDraw(QPainter &ACanvas) override;
    void DrawSelectionState(QPainter &) override {}
    void DoSetSizeLocked(bool) override {}
    void DoSetText(const QString &AValue) override;
    void ApplyDefaultText() override { AssignTextField(QString()); }
    QPointF DoGetTextInputPos() const override { return TextRect().topLeft(); }
    void DoResized() override;
    QVariant itemChange(GraphicsItemChange AChange, const QVariant &AValue) override;

private:
    void RebuildCurve();
    void ComputeHeadAngles();
    void TakePointsFromAdjuster();
    void PassPointsToAdjuster();
    void RecordCoordinateStep(const QString &AOld);
    void ApplyPoints(const QPointF &AControl, const QPointF &AStart, const QPointF &AEnd);
    QRectF ParentBounds() const;
    QFont CaptionFont() const;

    TZorvStrokeDash FDashMode = SdSolid;
    TRangeField FThickness{1, 1, 5, 1};
    bool FIsCurved = false;
    ICurveAdjuster *FCurveAdjuster = nullptr;
    QPointF FCurveCenterPoint;
    QList<QPointF> FCurvePoints;
    QRectF FCurveRect;
    QPointF FOldPos;
    QPointF FMoveOffset;
    QPointF FControlPoint, FStartPoint, FEndPoint;
    bool FIsChanging = false;
    bool FInRefit = false;
    bool FConstructed = false;
    QImage FArrowOriginBmp;
    QImage FStartBmp, FEndBmp;
    float FStartRotationAngle = 0, FEndRotationAngle = 0;
    QRectF FStartArrowRect, FEndArrowRect;
    quint32 FTextBackgroundColor = 0xFFFFFFFF;
    quint32 FTextBorderColor = 0xFF666666;
    int FArrowPointShowModes = maStartArrow | maEndArrow;
    QString FCoordinateContent;
    bool FIsTextPosCenter = true;
    bool FIsDrawTextAllowed = true;
};

/** The arrow ("Arrow"): an annotation. */
class TZorvArrow : public TZorvArrowBase
{
    Q_OBJECT
public:
    using TZorvArrowBase::TZorvArrowBase;
    bool IsComment() const override { return true; }
};

/** The line ("Line"): page content, without heads at creation. */
class TZorvLine : public TZorvArrowBase
{
    Q_OBJECT
    Q_PROPERTY(float Width READ Width WRITE SetWidth)
public:
    TZorvLine(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
              TZorvComContext AContext = {});
    bool IsComment() const override { return false; }
};

/** Registers the arrow and line creators with the factory. */
void ZvRegisterArrowKinds();
