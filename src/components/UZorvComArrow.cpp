/*
 * Draws and edits a line made of one quadratic curve through a control, a start and an end point,
 * all kept in the item's own coordinates. A change to the points, heads or thickness ends in
 * Refit, which samples the curve, moves and resizes the item to the box around it, and shifts the
 * points back so that the line stays where it was. While the shared adjuster edits this arrow it
 * holds scene copies of the points, and Refit reads those first, so a setter must hand its point
 * to the adjuster before refitting. The geometry is also kept as text, which is compared before
 * and after an edit to decide on an undo step. Painting and hit tests use what the last refit and
 * the last paint left behind.
 */
#include "UZorvComArrow.h"

#include "UZorvComEditorHooks.h"
#include "UZorvComFactory.h"

#include <controls/UGraphicsUtils.h>
#include <document/UZorvComModels.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UColorUtils.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/ZvValueForms.h>

#include <QFontMetricsF>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// RebuildCurve picks sample 149 as the middle of the curve, so that index has to change together
// with this count.
constexpr int kSampleCount = 300;
constexpr quint32 kSelectionColor = 0xFF41C7D6;
/** How far a stored point may lie from the line's corner, and how far its points may lie
 *  apart (see XMLToProperty): single floats hold every whole number to 2^24. */
constexpr double kPointLimit = double(1 << 23);
constexpr double kSpanLimit = double(1 << 22);

/** Whole numbers in double: a corner past what a single holds exactly is kept
 *  where it is, not moved to the nearest single (g++ drops that narrowing here
 *  and clang keeps it, so a narrowed corner placed one line two ways). */
double RoundI(double v) { return std::nearbyint(v); }

} // namespace

// ---------------------------------------------------------------------------
// construction

TZorvArrowBase::TZorvArrowBase(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                               const QString &AComTypeID, TZorvComContext AContext)
    : TZorvTextComponent(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    SetSizeModes({});
    SetMinSize(QSizeF(1, 1));
    FThickness.SetValue(IsSketchSkin() ? 2.f : 1.f);
    TZorvComponent::SetColor(0xFF666666);
    FTextBorderColor = 0xFF666666;
    FTextBackgroundColor = 0xFFFFFFFF;
    FIsTextPosCenter = true;
    SetIsSupportSetAsSource(false);
    SetIsSupportSetAsTarget(false);
    SetIsFillSelectedBackground(false);
    // The curve is the whole look: the catalogue picture is the head, not a skin.
    SetIsAutoDrawlSkin(false);
    FIsDrawTextAllowed = true;
    FArrowPointShowModes = maStartArrow | maEndArrow;
    SetTextHAlign(HaCenter);
    // The head picture is the model's first image. Without one the bitmap stays null, and then
    // heads are neither drawn nor counted in the box.
    if (Model() && !Model()->ImageAssetData().isEmpty())
        FArrowOriginBmp = Model()->ImageAssetData().first()->GetResourceBitmap();

    // The default points are made from the size, so the catalogue size is taken here, not later by the group.
    if (MeasuredW() > 0 && MeasuredH() > 0)
        TZorvComponent::SetSize(QSizeF(MeasuredW(), MeasuredH()));
    // A catalogue size of 100 x 50 puts the control point at (0.8 * 2500 / 100, 0.2 * 50) = (20,
    // 10), which bends the curve above the straight line from corner to corner. The test for zero
    // width avoids a division by zero.
    const double W = Width(), H = Height();
    FControlPoint = W != 0 ? QPointF(0.8 * H * H / W, 0.2 * H) : QPointF(0, 0.2 * H);
    FStartPoint = QPointF(0, 0);
    FEndPoint = QPointF(W, H);
    setFlag(ItemSendsGeometryChanges, true);
    FOldPos = pos();
    // The text component applied the type ID as the caption; a default caption is never kept.
    if (IsDefaultCaption(Text()))
        AssignTextField(QString());
    RebuildCurve();
    ComputeHeadAngles();
    FCoordinateContent = BuildCoordinateContent();
    // A new arrow keeps its catalogue size and points until the first change refits it.
    FConstructed = true;
}

// The adjuster's handlers capture this, so they are taken off before the arrow goes. An adjuster
// that edits another arrow is left alone, since its handlers belong to that one.
TZorvArrowBase::~TZorvArrowBase()
{
    if (IsAdjusterEditingSelf()) {
        FCurveAdjuster->SetOnChanging({});
        FCurveAdjuster->SetOnChanged({});
    }
}

TZorvLine::TZorvLine(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData, const QString &AComTypeID,
                     TZorvComContext AContext)
    : TZorvArrowBase(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    // The base constructor has finished by now, so this setter already refits a line that has a
    // parent item, this time without the head rectangles in its box.
    SetArrowPointShowModes(0);
}

// ---------------------------------------------------------------------------
// geometry text

QString TZorvArrowBase::ShortestFloatStr(float AValue)
{
    // Called without a precision, std::to_chars gives the shortest text that reads back as the
    // same value, with a point as decimal sign whatever the locale.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, WritableNumber(AValue));
    return QString::fromLatin1(buf, int(res.ptr - buf));
}

// Splitting at commas and brackets turns "(12,3.5)" into "12" and "3.5"; "12,3.5" reads the same.
// Anything but exactly two readable numbers gives (0,0), so a damaged part does not stop the
// reading of the others.
QPointF TZorvArrowBase::ParsePointPart(const QString &APart)
{
    static const QRegularExpression seps(QStringLiteral("[,()]"));
    const QStringList parts = APart.split(seps, Qt::SkipEmptyParts);
    if (parts.size() != 2)
        return QPointF(0, 0);
    // A coordinate no single holds reads as a part that is no number does.
    const auto x = AsFiniteSingle(TryStrToFloatInv(parts[0])), y = AsFiniteSingle(TryStrToFloatInv(parts[1]));
    if (!x || !y)
        return QPointF(0, 0);
    return QPointF(double(*x), double(*y));
}

// The order is control, start, end, position, for example "(20,10)|(0,0)|(100,50)|(5,7)".
// SetCoordinateContent reads the parts by index, so both must change together. The optional fifth
// part, the size, is not written here.
QString TZorvArrowBase::BuildCoordinateContent() const
{
    auto pt = [](const QPointF &p) {
        return QLatin1Char('(') + ShortestFloatStr(float(p.x())) + QLatin1Char(',') + ShortestFloatStr(float(p.y())) +
               QLatin1Char(')');
    };
    return pt(FControlPoint) + QLatin1Char('|') + pt(FStartPoint) + QLatin1Char('|') + pt(FEndPoint) +
           QLatin1Char('|') + pt(QPointF(X(), Y()));
}

// Missing parts read as (0,0). The points go to the adjuster before anything else, because the
// Refit below takes them back from it and would otherwise restore the old line.
void TZorvArrowBase::SetCoordinateContent(const QString &AValue)
{
    const QStringList parts = AValue.split(QLatin1Char('|'));
    auto part = [&](int i) { return i < parts.size() ? ParsePointPart(parts[i]) : QPointF(0, 0); };
    FControlPoint = part(0);
    FStartPoint = part(1);
    FEndPoint = part(2);
    const QPointF pos = part(3);
    if (IsAdjusterEditingSelf())
        PassPointsToAdjuster();
    setPos(pos);
    FOldPos = pos;
    if (parts.size() > 4) {
        // A whole geometry with its size, as an undo step keeps it: taken as it
        // was, not fitted again (a fit of a turned arrow can land a pixel away).
        const QPointF size = part(4);
        // With this flag up, SetWidth and SetHeight set only the box; without it they would drag
        // an end point along and start a refit of their own.
        FInRefit = true;
        SetWidth(float(size.x()));
        SetHeight(float(size.y()));
        FInRefit = false;
        RebuildCurve();
        ComputeHeadAngles();
        if (IsAdjusterEditingSelf()) {
            PassPointsToAdjuster();
            FCurveAdjuster->SetArrowRect(ParentBounds());
        }
        Repaint();
    } else
        Refit();
    FCoordinateContent = BuildCoordinateContent();
}

// ---------------------------------------------------------------------------
// curve

void TZorvArrowBase::RebuildCurve()
{
    FCurvePoints.clear();
    FCurvePoints.reserve(kSampleCount);
    // The box starts from the two end points because the samples stop at t = 299/300 and never
    // reach the end itself.
    double minX = std::min(FStartPoint.x(), FEndPoint.x()), minY = std::min(FStartPoint.y(), FEndPoint.y());
    double maxX = std::max(FStartPoint.x(), FEndPoint.x()), maxY = std::max(FStartPoint.y(), FEndPoint.y());
    const double half = ThicknessValue() / 2;
    for (int k = 0; k < kSampleCount; ++k) {
        const double t = double(k) / kSampleCount, u = 1 - t;
        const QPointF s = u * u * FStartPoint + 2 * t * u * FControlPoint + t * t * FEndPoint;
        FCurvePoints.append(s);
        // Sample 149 lies at t = 0.497, close enough to the middle to anchor a centred caption.
        if (k == 149)
            FCurveCenterPoint = s;
        minX = std::min(minX, s.x() - half);
        maxX = std::max(maxX, s.x() + half);
        minY = std::min(minY, s.y() - half);
        maxY = std::max(maxY, s.y() + half);
    }
    auto extend = [&](const QRectF &r) {
        // Without a head picture HeadRect returns an empty rectangle at the origin, which would
        // stretch the box to (0,0).
        if (r.isEmpty())
            return;
        minX = std::min(minX, r.left());
        minY = std::min(minY, r.top());
        maxX = std::max(maxX, r.right());
        maxY = std::max(maxY, r.bottom());
    };
    if (FArrowPointShowModes & maStartArrow)
        extend(HeadRect(FStartPoint));
    if (FArrowPointShowModes & maEndArrow)
        extend(HeadRect(FEndPoint));
    const double left = std::nearbyint(minX), top = std::nearbyint(minY);
    FCurveRect = QRectF(QPointF(left, top), QPointF(maxX, maxY));
    const double th = ThicknessValue();
    // A flat line can get a box thinner than its stroke. From (0,0) to (100,0) with thickness 1, Y
    // runs from -0.5, rounded to 0, up to 0.5, so the height of 0.5 is raised to 1.
    if (FCurveRect.width() < th)
        FCurveRect.setWidth(th);
    else if (FCurveRect.height() < th)
        FCurveRect.setHeight(th);
}

// The unturned picture is placed with the point three quarters in from its left and top, then
// moved by 4 * cos 45 = 2.83 both ways. A 16 x 16 head at (100,50) has its corner at (90.83,
// 40.83).
QRectF TZorvArrowBase::HeadRect(const QPointF &APoint) const
{
    if (FArrowOriginBmp.isNull())
        return QRectF();
    const double w = FArrowOriginBmp.width(), h = FArrowOriginBmp.height();
    const double c = 4 * std::cos(M_PI / 4), s = 4 * std::sin(M_PI / 4);
    return QRectF(APoint.x() - 3 * w / 4 + c, APoint.y() - 3 * h / 4 + s, w, h);
}

void TZorvArrowBase::ComputeHeadAngles()
{
    // Gives the turn for a head at P on a curve coming from C. The result is 0 when P lies up and
    // left of C at 45 degrees, and grows clockwise: P (100,0) with C (50,0) gives 180 - 0 - 45 =
    // 135.
    auto angle = [](const QPointF &P, const QPointF &C) {
        double x = P.x();
        // Equal X values would divide by zero, so P is taken one unit to the right: P (0,100) with
        // C (0,50) gives 180 + 88.9 - 45 = 223.9.
        if (x == C.x())
            x = P.x() + 1;
        double theta;
        if (C.x() < x)
            theta = 180 - std::atan((P.y() - C.y()) / (C.x() - x)) * 180 / M_PI;
        else
            theta = std::atan((P.y() - C.y()) / (x - C.x())) * 180 / M_PI;
        return float(theta - 45);
    };
    FStartRotationAngle = angle(FStartPoint, FControlPoint);
    FEndRotationAngle = angle(FEndPoint, FControlPoint);
    // The turned pictures belong to the old angles; leaving them null makes PrepareDraw build new
    // ones.
    FStartBmp = QImage();
    FEndBmp = QImage();
}

QRectF TZorvArrowBase::ParentBounds() const { return QRectF(pos(), QSizeF(Width(), Height())); }

// Fits the item to its curve without moving the line in the parent. At position (100,100) with a
// curve box starting at (10,20), the item goes to (110,120) and each point shifts by (-10,-20).
// The position, the shift and the size are whole numbers, so repeated refits do not let the line
// drift.
void TZorvArrowBase::Refit()
{
    // Without a parent item nothing at all is updated, not even the samples or the geometry text,
    // so a caller that needs those must rebuild them itself. The flag stops the position and size
    // changes below from starting another refit.
    if (!parentItem() || FInRefit)
        return;
    FInRefit = true;
    if (IsAdjusterEditingSelf())
        TakePointsFromAdjuster();
    RebuildCurve();
    // The box is placed unturned (a rotation turns the finished box about its
    // centre): mapping through the rotation would move a rotated line at every refit.
    const QPointF tl = pos() + FCurveRect.topLeft();
    const QPointF P(RoundI(tl.x()), RoundI(tl.y()));
    const double dx = RoundI(pos().x() - P.x()), dy = RoundI(pos().y() - P.y());
    // The points still belong to the old position here. itemChange sees FInRefit and does not pass
    // them on, as the adjuster would otherwise show the line displaced until the end of the refit.
    setPos(P);
    TZorvComponent::SetWidth(float(RoundI(FCurveRect.width())));
    TZorvComponent::SetHeight(float(RoundI(FCurveRect.height())));
    if (IPageWorker *w = GetPageWorker())
        w->NotifyPropertiesChange(this, {QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Width"),
                                         QStringLiteral("Height")},
                                  true);
    FOldPos = pos();
    const QPointF d(dx, dy);
    FControlPoint += d;
    FStartPoint += d;
    FEndPoint += d;
    FCurveCenterPoint += d;
    FCoordinateContent = BuildCoordinateContent();
    // Samples, caption anchor and box must follow the shifted points, since the hit tests read
    // them in the new local coordinates.
    RebuildCurve();
    if (IsAdjusterEditingSelf()) {
        PassPointsToAdjuster();
        FCurveAdjuster->SetArrowRect(ParentBounds());
        FCurveAdjuster->ShowSelf();
    }
    ComputeHeadAngles();
    FInRefit = false;
    Repaint();
}

void TZorvArrowBase::ApplyPoints(const QPointF &AControl, const QPointF &AStart, const QPointF &AEnd)
{
    FControlPoint = AControl;
    FStartPoint = AStart;
    FEndPoint = AEnd;
}

// ---------------------------------------------------------------------------
// points and adjuster

bool TZorvArrowBase::IsAdjusterEditingSelf() const
{
    // One adjuster can be known to several arrows, so having the pointer is not enough: its points
    // and rectangle may be touched only while it edits this one.
    return FCurveAdjuster && FCurveAdjuster->Arrow() == this;
}

void TZorvArrowBase::TakePointsFromAdjuster()
{
    ApplyPoints(mapFromScene(FCurveAdjuster->ControlAbsolutePoint()), mapFromScene(FCurveAdjuster->StartAbsolutePoint()),
                mapFromScene(FCurveAdjuster->EndAbsolutePoint()));
}

void TZorvArrowBase::PassPointsToAdjuster()
{
    FCurveAdjuster->SetControlAbsolutePoint(mapToScene(FControlPoint));
    FCurveAdjuster->SetStartAbsolutePoint(mapToScene(FStartPoint));
    FCurveAdjuster->SetEndAbsolutePoint(mapToScene(FEndPoint));
}

// Order matters: Refit reads the three points back from an adjuster that edits this arrow, so a
// point not passed on first would be lost.
void TZorvArrowBase::SetControlPoint(const QPointF &APoint)
{
    FControlPoint = APoint;
    if (IsAdjusterEditingSelf())
        FCurveAdjuster->SetControlAbsolutePoint(mapToScene(APoint));
    Refit();
}

void TZorvArrowBase::SetStartPoint(const QPointF &APoint)
{
    // Until an adjuster has been set, whichever arrow it edits, the call changes nothing. SetWidth
    // and SetHeight depend on this as well.
    if (!FCurveAdjuster)
        return;
    FStartPoint = APoint;
    if (IsAdjusterEditingSelf())
        FCurveAdjuster->SetStartAbsolutePoint(mapToScene(APoint));
    Refit();
}

void TZorvArrowBase::SetEndPoint(const QPointF &APoint)
{
    if (!FCurveAdjuster)
        return;
    FEndPoint = APoint;
    if (IsAdjusterEditingSelf())
        FCurveAdjuster->SetEndAbsolutePoint(mapToScene(APoint));
    Refit();
}

// Passing null only drops the pointer. The points, the rectangle and the two handlers go to the
// adjuster only if it already names this arrow, so it has to be aimed at the arrow before this
// call.
void TZorvArrowBase::SetCurveAdjuster(ICurveAdjuster *AAdjuster)
{
    FCurveAdjuster = AAdjuster;
    if (!AAdjuster)
        return;
    if (AAdjuster->Arrow() == this) {
        PassPointsToAdjuster();
        AAdjuster->SetArrowRect(ParentBounds());
        AAdjuster->SetOnChanging([this] { DoAdjusterChanging(); });
        AAdjuster->SetOnChanged([this] { DoAdjusterChanged(); });
    }
    FOldPos = pos();
    FCoordinateContent = BuildCoordinateContent();
    WHVisibleOnInspector();
    Repaint();
}

void TZorvArrowBase::MouseDown(TMouseButton AButton, TShiftState AShift, float X, float Y)
{
    QPointer<TZorvArrowBase> self(this);
    // The base handler runs first, and self is the first thing tested after it, because the other
    // tests read members of an object that may be gone.
    TZorvTextComponent::MouseDown(AButton, AShift, X, Y);
    // The press may have selected this arrow, which attaches the adjuster; a handler may also have freed it.
    if (!self || IsPreview() || AShift.testFlag(ssDouble) || AButton != mbRight || !FCurveAdjuster)
        return;
    FCurveAdjuster->ShowPopupMenuAt(mapToScene(QPointF(X, Y)));
}

void TZorvArrowBase::DoAdjusterChanging()
{
    // The geometry before the drag, for its undo step: moves since the last step
    // do not refresh the kept text.
    if (!FIsChanging)
        FCoordinateContent = BuildCoordinateContent();
    // While the flag is up, DrawContent leaves the caption out and the kept text stays at the
    // geometry from before the drag. Samples and box are not rebuilt until DoAdjusterChanged.
    FIsChanging = true;
    if (IsAdjusterEditingSelf())
        TakePointsFromAdjuster();
    ComputeHeadAngles();
    Repaint();
}

void TZorvArrowBase::DoAdjusterChanged()
{
    // Refit overwrites the kept text, so the state from before the drag is copied first; compared
    // afterwards, the two would always be equal and no step would be recorded.
    const QString old = FCoordinateContent;
    FIsChanging = false;
    Refit();
    WHVisibleOnInspector();
    RecordCoordinateStep(old);
}

void TZorvArrowBase::RecordCoordinateStep(const QString &AOld)
{
    FCoordinateContent = BuildCoordinateContent();
    // A drag that ends where it began, or a property that left the geometry alone, adds no undo
    // step.
    if (AOld == FCoordinateContent)
        return;
    // A value set through the inspector is one step there, with the geometry in it.
    if (IPageWorker *w = GetPageWorker(); w && w->IsValueFromInspector())
        return;
    if (IComEditorHooks *hooks = ComEditorHooks(this))
        hooks->AddPropertyUndoCommand(this, {TUndoKeyValue(QStringLiteral("CoordinateContent"), AOld)},
                                      {TUndoKeyValue(QStringLiteral("CoordinateContent"), FCoordinateContent)});
}

// FIsCurved true is the state in which the control point is held midway between the ends, so the
// line is straight; only then do the size fields follow its direction. Otherwise the size modes
// stay as they are.
void TZorvArrowBase::WHVisibleOnInspector()
{
    if (!FIsCurved)
        return;
    auto same = [](double a, double b) { return SameValueF(float(a), float(b)); };
    // An upright line can change only its height and a level one only its width; a slanting one
    // offers neither. The comparison is made in singles, the precision in which the geometry text
    // is written.
    if (same(FStartPoint.x(), FEndPoint.x())) {
        SetSizeModes({SmVert});
        SetPropEnableOnInspector(QStringLiteral("Width"), false);
        SetPropEnableOnInspector(QStringLiteral("Height"), true);
    } else if (same(FStartPoint.y(), FEndPoint.y())) {
        SetSizeModes({SmHori});
        SetPropEnableOnInspector(QStringLiteral("Width"), true);
        SetPropEnableOnInspector(QStringLiteral("Height"), false);
    } else {
        SetSizeModes({});
        SetPropEnableOnInspector(QStringLiteral("Width"), false);
        SetPropEnableOnInspector(QStringLiteral("Height"), false);
    }
}

QVariant TZorvArrowBase::itemChange(GraphicsItemChange AChange, const QVariant &AValue)
{
    const QVariant result = TZorvTextComponent::itemChange(AChange, AValue);
    if (AChange == ItemPositionHasChanged && FConstructed) {
        FMoveOffset = pos() - FOldPos;
        FOldPos = pos();
        // The local points are the same after a move but their scene positions are not, so the
        // adjuster gets them again. During a refit this waits until the points have been shifted
        // too.
        if (IsAdjusterEditingSelf() && !FInRefit) {
            PassPointsToAdjuster();
            FCurveAdjuster->SetArrowRect(ParentBounds());
        }
    }
    return result;
}

void TZorvArrowBase::DoResized()
{
    TZorvTextComponent::DoResized();
    if (FConstructed && IsAdjusterEditingSelf())
        FCurveAdjuster->SetArrowRect(ParentBounds());
}

// ---------------------------------------------------------------------------
// properties

void TZorvArrowBase::SetIsCurved(bool AValue)
{
    // Taken before any change, for the undo step. Switching to false moves no point, so both texts
    // are equal, no step is added, and the line stays straight until its control point is moved.
    const QString old = BuildCoordinateContent();
    FIsCurved = AValue;
    if (AValue) {
        // The midpoint: ends at (10,40) and (110,0) give (10 + 50, 0 + 20) = (60,20).
        const double mx = std::min(FStartPoint.x(), FEndPoint.x()) + std::abs(FEndPoint.x() - FStartPoint.x()) / 2;
        const double my = std::min(FStartPoint.y(), FEndPoint.y()) + std::abs(FEndPoint.y() - FStartPoint.y()) / 2;
        SetControlPoint(QPointF(mx, my));
        if (FCurveAdjuster)
            FCurveAdjuster->SetControlPointVisible(false);
    } else if (FCurveAdjuster) {
        FCurveAdjuster->SetControlPointVisible(true);
    }
    RecordCoordinateStep(old);
    Repaint();
}

// Sets the same midpoint as SetIsCurved but records no undo step, so making the arrow and
// straightening it do not become two steps. The adjuster is set first, so that the new control
// point reaches it when it edits this arrow.
void TZorvArrowBase::MakeStraightAtCreation(ICurveAdjuster *AAdjuster)
{
    if (AAdjuster)
        SetCurveAdjuster(AAdjuster);
    FIsCurved = true;
    const double mx = std::min(FStartPoint.x(), FEndPoint.x()) + std::abs(FEndPoint.x() - FStartPoint.x()) / 2;
    const double my = std::min(FStartPoint.y(), FEndPoint.y()) + std::abs(FEndPoint.y() - FStartPoint.y()) / 2;
    SetControlPoint(QPointF(mx, my));
    FCoordinateContent = BuildCoordinateContent();
    Repaint();
}

void TZorvArrowBase::SetArrowPointShowModes(int AValue)
{
    // Bits other than the two head flags are dropped. The heads count in the curve's box, so a
    // refit is needed and not just a repaint.
    FArrowPointShowModes = AValue & (maStartArrow | maEndArrow);
    Refit();
    Repaint();
}

void TZorvArrowBase::SetThickness(TRange *ARange)
{
    if (!ARange)
        return;
    // Half the thickness is added around each sample, so the box changes with it. Dash, colours
    // and caption placement below leave the box alone and need only a repaint.
    FThickness.CopyFrom(ARange);
    Refit();
    Repaint();
}

void TZorvArrowBase::SetDashMode(TZorvStrokeDash AValue)
{
    FDashMode = AValue;
    Repaint();
}

void TZorvArrowBase::SetTextBackgroundColor(quint32 AValue)
{
    FTextBackgroundColor = AValue;
    Repaint();
}

void TZorvArrowBase::SetTextBorderColor(quint32 AValue)
{
    FTextBorderColor = AValue;
    Repaint();
}

void TZorvArrowBase::SetIsTextPosCenter(bool AValue)
{
    FIsTextPosCenter = AValue;
    Repaint();
}

void TZorvArrowBase::SetIsDrawTextAllowed(bool AValue)
{
    FIsDrawTextAllowed = AValue;
    Repaint();
}

void TZorvArrowBase::SetColor(quint32 AValue)
{
    TZorvTextComponent::SetColor(AValue);
    // The head pictures have the colour painted into them, so they are dropped and made again at
    // the next PrepareDraw.
    FStartBmp = QImage();
    FEndBmp = QImage();
    Repaint();
}

// Stretches the line by moving the end that lies further right, or the end point when both have
// the same X: from (0,0) to (100,50), a width of 160 moves the end to (160,50). Without an
// adjuster the points stay, and the closing Refit of an arrow with a parent brings the box back to
// the curve.
void TZorvArrowBase::SetWidth(float AValue)
{
    // Construction and refits set the box from the points, so here the points must not follow the
    // box.
    if (FInRefit || !FConstructed) {
        TZorvTextComponent::SetWidth(AValue);
        return;
    }
    if (AValue == Width())
        return;
    TZorvTextComponent::SetWidth(AValue);
    if (FStartPoint.x() > FEndPoint.x())
        SetStartPoint(QPointF(AValue, FStartPoint.y()));
    else
        SetEndPoint(QPointF(AValue, FEndPoint.y()));
    // Moving one end leaves the control point of a straight line off centre. It is put midway
    // again and passed on before Refit reads it back.
    if (FCurveAdjuster && FIsCurved) {
        FControlPoint = (FStartPoint + FEndPoint) / 2;
        if (IsAdjusterEditingSelf())
            FCurveAdjuster->SetControlAbsolutePoint(mapToScene(FControlPoint));
    }
    Refit();
}

// The counterpart of SetWidth for Y: the lower of the two points moves, and the end point does
// when both are level.
void TZorvArrowBase::SetHeight(float AValue)
{
    if (FInRefit || !FConstructed) {
        TZorvTextComponent::SetHeight(AValue);
        return;
    }
    if (AValue == Height())
        return;
    TZorvTextComponent::SetHeight(AValue);
    if (FStartPoint.y() > FEndPoint.y())
        SetStartPoint(QPointF(FStartPoint.x(), AValue));
    else
        SetEndPoint(QPointF(FEndPoint.x(), AValue));
    if (FCurveAdjuster && FIsCurved) {
        FControlPoint = (FStartPoint + FEndPoint) / 2;
        if (IsAdjusterEditingSelf())
            FCurveAdjuster->SetControlAbsolutePoint(mapToScene(FControlPoint));
    }
    Refit();
}

// ---------------------------------------------------------------------------
// caption

bool TZorvArrowBase::IsDefaultCaption(const QString &AText) const
{
    // The default caption is the type ID, or the model's display name under a Chinese interface;
    // if fetching that name throws, the type ID stands. Case is ignored, so "arrow" counts as the
    // default for "Arrow".
    const auto &services = TZorvComModelManager::TextServices();
    const bool chinese = services.IsChineseUI && services.IsChineseUI();
    QString def = TypeID();
    if (chinese && Model()) {
        try {
            def = Model()->GetDisplayName();
        } catch (...) {
        }
    }
    return AText.compare(def, Qt::CaseInsensitive) == 0;
}

void TZorvArrowBase::DoSetText(const QString &AValue)
{
    // A default caption is stored as empty text, so the tests for an empty caption also cover it
    // in the hit tests and bounds.
    if (AValue.isEmpty() || IsDefaultCaption(AValue))
        AssignTextField(QString());
    Repaint();
}

QFont TZorvArrowBase::CaptionFont() const { return CanvasFont(); }

QRectF TZorvArrowBase::TextRect() const
{
    const QFontMetricsF fm(CaptionFont());
    const QString t = Text();
    // Leaves 6 units at each side and 3 above and below. Text 40.2 wide and 14.5 high gives a 53 x
    // 21 box, which around the anchor (50,25) starts at (24,14), as halves round to the even
    // number.
    const double w = std::ceil(fm.horizontalAdvance(t)) + 12, h = std::ceil(fm.height()) + 6;
    const QPointF anchor = FIsTextPosCenter ? FCurveCenterPoint : FStartPoint;
    return QRectF(std::nearbyint(anchor.x() - w / 2), std::nearbyint(anchor.y() - h / 2), w, h);
}

// ---------------------------------------------------------------------------
// hit tests

QPainterPath TZorvArrowBase::GetSelectionPath() const
{
    QPainterPath p(FStartPoint);
    p.quadTo(FControlPoint, FEndPoint);
    return p;
}

bool TZorvArrowBase::PointInSelectionArea(const QPointF &APoint) const
{
    try {
        // Each sample is hit within a square that shrinks as the stroke grows: thickness 2 accepts
        // a point up to 6 units away in X and in Y. APoint is in the item's coordinates, like the
        // samples.
        const double half = 8 - ThicknessValue();
        if (half > 0) {
            for (const QPointF &s : FCurvePoints)
                if (std::abs(APoint.x() - s.x()) <= half && std::abs(APoint.y() - s.y()) <= half)
                    return true;
        }
        if (!Text().isEmpty() && TextRect().contains(APoint))
            return true;
        return FStartArrowRect.contains(APoint) || FEndArrowRect.contains(APoint);
    } catch (...) {
        return false;
    }
}

bool TZorvArrowBase::IntersectsWith(const QRectF &R) const
{
    try {
        const double half = 8 - ThicknessValue();
        // R is in the parent's coordinates, while samples, caption and heads are local, so each is
        // moved by the item's position before the test.
        const QPointF origin = pos();
        // Cheap reject first: a marquee that misses the whole area misses every sample.
        const QRectF whole = QRectF(origin + FCurveRect.topLeft(), FCurveRect.size()).adjusted(-8, -8, 8, 8);
        if (R.intersects(whole) && half > 0) {
            for (const QPointF &s : FCurvePoints) {
                const QPointF p = s + origin;
                if (R.intersects(QRectF(p.x() - half, p.y() - half, 2 * half, 2 * half)))
                    return true;
            }
        }
        // Tested apart from the cheap reject above, because a caption can reach well outside the
        // curve's box.
        if (!Text().isEmpty() && R.intersects(TextRect().translated(origin)))
            return true;
        return (!FStartArrowRect.isEmpty() && R.intersects(FStartArrowRect.translated(origin))) ||
               (!FEndArrowRect.isEmpty() && R.intersects(FEndArrowRect.translated(origin)));
    } catch (...) {
        return false;
    }
}

// Widens the bounds by whatever part of the caption hangs over the item. With a width of 100 and a
// caption from -10 to 110, the left edge goes to X - 10 and the right edge moves out by 10.
QRectF TZorvArrowBase::GetValidBound() const
{
    QRectF b = TZorvTextComponent::GetValidBound();
    if (Text().isEmpty())
        return b;
    const QRectF t = TextRect();
    if (t.left() < 0)
        b.setLeft(X() + t.left());
    if (t.top() < 0)
        b.setTop(Y() + t.top());
    if (t.right() > Width())
        b.setRight(b.right() + t.right() - Width());
    if (t.bottom() > Height())
        b.setBottom(b.bottom() + t.bottom() - Height());
    return b;
}

// ---------------------------------------------------------------------------
// painting

void TZorvArrowBase::PrepareDraw(QPainter &ACanvas)
{
    TZorvTextComponent::PrepareDraw(ACanvas);
    auto make = [&](float angle) {
        QImage img = CreateRecoloredBitmap(FArrowOriginBmp, GetColor());
        RotateBitmap(img, angle);
        return img;
    };
    if (FArrowOriginBmp.isNull())
        return;
    // The pictures are kept between paints and are null only after a change of angle or colour, so
    // recolouring and turning are not repeated at each paint.
    if (FStartBmp.isNull())
        FStartBmp = make(FStartRotationAngle);
    if (FEndBmp.isNull())
        FEndBmp = make(FEndRotationAngle);
}

void TZorvArrowBase::DrawContent(QPainter *APainter)
{
    if (!APainter)
        return;
    QPainter &c = *APainter;
    c.save();
    c.setRenderHint(QPainter::Antialiasing, true);
    c.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // True only when an adjuster is set that edits another arrow or is not shown. With its handles
    // visible on this arrow, or with no adjuster at all, selection alone does not change the
    // line's colour.
    const bool adjusterHidden = FCurveAdjuster && (!IsAdjusterEditingSelf() || !FCurveAdjuster->IsShown());
    const bool hot = !IsEditorPreview() && (IsHovered() || (IsSelected() && adjusterHidden));
    const quint32 color = hot ? kSelectionColor : GetColor();
    const double th = ThicknessValue();
    QPen pen(QColor::fromRgba(color), th, ToStrokeDash(FDashMode), Qt::FlatCap);
    QPointF s = FStartPoint, ctl = FControlPoint, e = FEndPoint;
    // A stroke of odd width is sharp when centred on half pixels, so a straight line is drawn from
    // shifted copies: (10.7, 20.2) becomes (10.5, 19.5). The stored points are not touched.
    if (FIsCurved && (int(th) % 2) == 1) {
        auto crisp = [](QPointF p) { return QPointF(std::trunc(p.x()) + 0.5, std::trunc(p.y()) - 0.5); };
        s = crisp(s), ctl = crisp(ctl), e = crisp(e);
    }
    QPainterPath path(s);
    path.quadTo(ctl, e);
    c.setPen(pen);
    c.setBrush(Qt::NoBrush);
    c.drawPath(path);
    // The hit tests read these two rectangles, so they are cleared first: a head that is switched
    // off or has no picture can then no longer be hit.
    FStartArrowRect = FEndArrowRect = QRectF();
    // The rotated head grew to hold its corners; centre it on its rectangle.
    auto drawHead = [&](const QImage &img, const QPointF &at, QRectF &remember) {
        const QRectF r = HeadRect(at);
        if (img.isNull() || r.isEmpty())
            return;
        const QRectF target(r.center() - QPointF(img.width() / 2.0, img.height() / 2.0), QSizeF(img.size()));
        c.drawImage(target, img);
        // The unturned rectangle is remembered, not the larger target, so the empty corners gained
        // by turning do not count as hits.
        remember = r;
    };
    if (FArrowPointShowModes & maStartArrow)
        drawHead(FStartBmp, FStartPoint, FStartArrowRect);
    if (FArrowPointShowModes & maEndArrow)
        drawHead(FEndBmp, FEndPoint, FEndArrowRect);

    ApplyCanvasFont(&c);
    const QString text = Text();
    // During a drag the caption's centre anchor is still that of the last rebuilt curve, so the
    // caption would be left behind by the moving line.
    if (FIsDrawTextAllowed && !text.isEmpty() && !IsDefaultCaption(text) && !FIsChanging) {
        const QRectF box = TextRect();
        const QRectF inner = box.adjusted(th / 2, th / 2, -th / 2, -th / 2);
        c.setPen(QPen(QColor::fromRgba(FTextBorderColor), 1));
        c.setBrush(QColor::fromRgba(FTextBackgroundColor));
        c.drawRoundedRect(inner, 5, 5);
        c.setPen(QColor::fromRgba(TextColor()));
        const Qt::Alignment h = TextHAlign() == HaRight ? Qt::AlignRight
                                : TextHAlign() == HaLeft ? Qt::AlignLeft
                                                         : Qt::AlignHCenter;
        // The inset of 6 at each side matches the 12 that TextRect adds to the width; changing one
        // without the other would cut the text off or set it off centre.
        c.drawText(box.adjusted(6, 0, -6, 0), int(h | Qt::AlignVCenter | Qt::TextSingleLine), text);
    }
    c.restore();
}

// ---------------------------------------------------------------------------
// XML

void TZorvArrowBase::PropertyToXML(pugi::xml_node ANode)
{
    TZorvTextComponent::PropertyToXML(ANode);
    // The base may already have written this node, so it is reused; a second one would hide these
    // values from a reader that takes the first child of that name.
    pugi::xml_node props = ANode.child("controlProperties");
    if (!props)
        props = ANode.append_child("controlProperties");
    // The points are written as whole numbers, ties going to the even one: (12.5, 3.5) is stored
    // as 12 and 4.
    auto pt = [](const QPointF &p) { return PointToStr(QPoint(RoundHalfEvenToInt(p.x()), RoundHalfEvenToInt(p.y()))); };
    XmlSetChildStr(props, "controlPoint", pt(FControlPoint));
    XmlSetChildStr(props, "startPoint", pt(FStartPoint));
    XmlSetChildStr(props, "endPoint", pt(FEndPoint));
    XmlSetChildStr(props, "thickness", FloatToStrInv(FThickness.Value()));
    XmlSetChildStr(props, "dashMode", EnumToName(FDashMode));
    XmlSetChildStr(props, "textBackgroundColor", ColorToXmlStr(FTextBackgroundColor));
    XmlSetChildStr(props, "textBorderColor", ColorToXmlStr(FTextBorderColor));
    // The file form of these two is "1"/"0", not the general Boolean text.
    XmlSetChildStr(props, "showStartArrow", (FArrowPointShowModes & maStartArrow) ? QStringLiteral("1") : QStringLiteral("0"));
    XmlSetChildStr(props, "showEndArrow", (FArrowPointShowModes & maEndArrow) ? QStringLiteral("1") : QStringLiteral("0"));
    XmlSetChildBool(props, "isCurved", FIsCurved);
    XmlSetChildBool(props, "isTextPosCenter", FIsTextPosCenter);
}

void TZorvArrowBase::XMLToProperty(pugi::xml_node ANode)
{
    TZorvTextComponent::XMLToProperty(ANode);
    const pugi::xml_node props = ANode.child("controlProperties");
    if (!props)
        return;
    static const TXmlNameSet names{"controlPoint",        "startPoint",      "endPoint",       "thickness",
                                   "dashMode",            "textBackgroundColor", "textBorderColor", "showStartArrow",
                                   "showEndArrow",        "isCurved",        "isTextPosCenter", "selectedIndex"};
    // The slots follow the order of the names above, from kc[0] for controlPoint to kc[11] for
    // selectedIndex. A new name needs a larger array and must go at the end, or the indexes below
    // shift.
    pugi::xml_node kc[12];
    XmlCollectChildren(props, names, kc);
    // An arrow never has items, so the text component's reading clamps every
    // stored index to -1 and a new arrow's 0 would not survive a reload: the
    // index is carried as stored (missing: 0, as on a new arrow).
    AssignSelectedIndexField(XmlTextInt(kc[11], 0));
    // A refit moves the points into the curve's box, at its corner, and the
    // line's geometry is kept in singles: a point or a box past what a single
    // holds exactly is written as another number, read back as another line (a
    // curved one takes its control point from the other two), and an undo step
    // that builds the line again from its write would not give back the line as
    // read. The points are read within kPointLimit, and no further apart than
    // kSpanLimit, counted from the lowest: a refit only moves them, so every
    // point the line writes lies inside both and reads back as written.
    auto point = [](pugi::xml_node AText) {
        // The limit is 8388608 either way; infinite or undefined values become 0, as std::clamp
        // would let an undefined one through.
        auto within = [](double v) { return std::isfinite(v) ? std::clamp(v, -kPointLimit, kPointLimit) : 0.0; };
        const QPointF p = ParsePointPart(XmlTextStr(AText));
        return QPointF(within(p.x()), within(p.y()));
    };
    QPointF points[3] = {point(kc[0]), point(kc[1]), point(kc[2])};
    const double lowX = std::min({points[0].x(), points[1].x(), points[2].x()});
    const double lowY = std::min({points[0].y(), points[1].y(), points[2].y()});
    // X and Y are cut separately, counted from the lowest value of each. With X values 0, 100 and
    // 5000000 the last becomes 4194304 and the others stay.
    for (QPointF &p : points)
        p = QPointF(std::min(p.x(), lowX + kSpanLimit), std::min(p.y(), lowY + kSpanLimit));
    FControlPoint = points[0];
    FStartPoint = points[1];
    FEndPoint = points[2];
    // A missing value does not mean the look of a new arrow: thickness reads as 0 and the
    // caption's border, below, as opaque black, where the constructor sets 1 or 2 and a grey.
    FThickness.SetValue(XmlTextFloat(kc[3], 0));
    // A name that is no dash pattern draws solid.
    FDashMode = EnumFromUtf8Name<TZorvStrokeDash>(kc[4] ? kc[4].text().get() : "");
    FTextBackgroundColor = quint32(XmlTextInt64(kc[5], 0xFFFFFFFF));
    FTextBorderColor = quint32(XmlTextInt64(kc[6], 0xFF000000));
    // Only the exact text "1" turns a head on; a missing node or a word such as "true" leaves it
    // off.
    auto isOne = [](pugi::xml_node c) { return c && std::strcmp(c.text().get(), "1") == 0; };
    int modes = 0;
    if (isOne(kc[7]))
        modes |= maStartArrow;
    if (isOne(kc[8]))
        modes |= maEndArrow;
    // Written straight to the field, because the setter would refit with half of the properties
    // still unread.
    FArrowPointShowModes = modes;
    FIsCurved = XmlTextBool(kc[9], false);
    // A straight line ignores the stored control point and takes the midpoint of its limited ends.
    if (FIsCurved)
        FControlPoint = QPointF(std::min(FStartPoint.x(), FEndPoint.x()) + std::abs(FEndPoint.x() - FStartPoint.x()) / 2,
                                std::min(FStartPoint.y(), FEndPoint.y()) + std::abs(FEndPoint.y() - FStartPoint.y()) / 2);
    SetIsTextPosCenter(XmlTextBool(kc[10], true));
    FOldPos = pos();
    Refit();
    // Refit does nothing for an arrow without a parent item, so samples and head angles are built
    // here in any case.
    RebuildCurve();
    ComputeHeadAngles();
    FCoordinateContent = BuildCoordinateContent();
}

// ---------------------------------------------------------------------------

void ZvRegisterArrowKinds()
{
    // The creators pass their arguments on unchanged and capture nothing, so no object has to
    // outlive the registration.
    GlobalFactory().RegisterCreator(QStringLiteral("Arrow"),
                                    [](TZorvGroupBase *AGroup, int AZOrder, TZorvComData *AComData,
                                       const QString &ATypeID, TZorvComContext AContext) -> TZorvComponent * {
                                        return new TZorvArrow(AGroup, AZOrder, AComData, ATypeID, AContext);
                                    });
    GlobalFactory().RegisterCreator(QStringLiteral("Line"),
                                    [](TZorvGroupBase *AGroup, int AZOrder, TZorvComData *AComData,
                                       const QString &ATypeID, TZorvComContext AContext) -> TZorvComponent * {
                                        return new TZorvLine(AGroup, AZOrder, AComData, ATypeID, AContext);
                                    });
}
