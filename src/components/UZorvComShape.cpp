/*
 * Implements the shape component: a rectangle whose four sides can be shown separately, or another
 * figure such as an ellipse or a triangle, with text inside. The setters store a value and ask for
 * a repaint, and DrawContent then derives the fill, the outline and the text area from the stored
 * type, sides, radius and thickness. Reading from XML fills the same fields without most of the
 * setters, translating older type and border names on the way, and writing stores the values under
 * the current names. The circle is the same component, started as an ellipse.
 */
#include "UZorvComShape.h"

#include "UZorvComEditorHooks.h"
#include "UZorvKeptXml.h"

#include <controls/UAppRes.h>
#include <foundation/ZvArgb.h>
#include <foundation/HalvikLogger.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/ZvValueForms.h>

#include <QImage>
#include <QMetaEnum>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const char *const kShape = "Shape";

void LogUnreadable(pugi::xml_node AChild)
{
    WriteLog(QStringLiteral("%1: the value \"%2\" of \"%3\" cannot be read; its default is taken")
                 .arg(QString::fromLatin1(kShape), QString::fromUtf8(AChild.text().get()),
                      QString::fromUtf8(AChild.name())));
}

// Each element is read on its own: a missing one gives its default, one that does not
// read as its type is logged and gives its default too, and the others are still read.
float ShapeFloat(pugi::xml_node AChild, float ADefault)
{
    // An element that is there but empty counts as missing: it gives the default and nothing is
    // logged.
    const char *t = AChild ? AChild.text().get() : "";
    if (!*t)
        return ADefault;
    // A number no single holds (1e300) would become an infinity, written back as text no
    // reader takes.
    if (const auto v = AsFiniteSingle(TryUtf8ToFloatInv(t)))
        return *v;
    LogUnreadable(AChild);
    return ADefault;
}

// Only the words True and False are read, in any case; a text such as "1" is logged and gives the
// default.
bool ShapeBool(pugi::xml_node AChild, bool ADefault)
{
    const char *t = AChild ? AChild.text().get() : "";
    if (!*t)
        return ADefault;
    if (qstricmp(t, "True") == 0)
        return true;
    if (qstricmp(t, "False") == 0)
        return false;
    LogUnreadable(AChild);
    return ADefault;
}

/** The value the name stands for (any case); ADefault for an empty text, and for an unknown name (logged). */
template <typename E> E ShapeEnum(pugi::xml_node AChild, E ADefault)
{
    const char *t = AChild ? AChild.text().get() : "";
    if (!*t)
        return ADefault;
    // Found by the enumeration's name in the class's table: once, not at every read.
    static const QMetaEnum me = QMetaEnum::fromType<E>();
    for (int i = 0; i < me.keyCount(); ++i)
        if (qstricmp(t, me.key(i)) == 0)
            return E(me.value(i));
    LogUnreadable(AChild);
    return ADefault;
}

/** The rectangle as a path whose corners are rounded only where AAllCorners or both sides show. */
QPainterPath RoundedCornersPath(const QRectF &R, float ARadius, const TRectangleBorderMode &ASides)
{
    QPainterPath p;
    // The radius cannot exceed half the shorter side, or opposite corners would overlap: in a
    // rectangle of 40 by 20 a radius of 18 becomes 10.
    const double r = std::min<double>(ARadius, std::min(R.width(), R.height()) / 2);
    if (r <= 0) {
        p.addRect(R);
        return p;
    }
    const bool tl = ASides.IsLeftVisible && ASides.IsTopVisible;
    const bool tr = ASides.IsTopVisible && ASides.IsRightVisible;
    const bool br = ASides.IsRightVisible && ASides.IsBottomVisible;
    const bool bl = ASides.IsBottomVisible && ASides.IsLeftVisible;
    const double d = 2 * r;
    // The path runs clockwise from the top left. Each line stops one radius before a rounded
    // corner, exactly where the arc starts, since arcTo would otherwise add a connecting line.
    // With a rectangle from 0 to 100 and a radius of 10, the top line ends at (90, 0) and the arc
    // leads on to (100, 10).
    p.moveTo(R.left() + (tl ? r : 0), R.top());
    p.lineTo(R.right() - (tr ? r : 0), R.top());
    if (tr)
        p.arcTo(QRectF(R.right() - d, R.top(), d, d), 90, -90);
    p.lineTo(R.right(), R.bottom() - (br ? r : 0));
    if (br)
        p.arcTo(QRectF(R.right() - d, R.bottom() - d, d, d), 0, -90);
    p.lineTo(R.left() + (bl ? r : 0), R.bottom());
    if (bl)
        p.arcTo(QRectF(R.left(), R.bottom() - d, d, d), 270, -90);
    p.lineTo(R.left(), R.top() + (tl ? r : 0));
    if (tl)
        p.arcTo(QRectF(R.left(), R.top(), d, d), 180, -90);
    p.closeSubpath();
    return p;
}

/** A quarter arc around the centre, angles clockwise from the x axis with y pointing down. */
void ArcAround(QPainterPath &APath, QPointF ACentre, double ARadius, double AStart, double ASweep)
{
    // With a start of 180 and a sweep of -90 the arc leads from the circle's leftmost point to its
    // lowest one, which is the turn from a left side into a bottom side.
    const QRectF box(ACentre.x() - ARadius, ACentre.y() - ARadius, 2 * ARadius, 2 * ARadius);
    // QPainterPath counts angles the other way round.
    APath.arcTo(box, -AStart, -ASweep);
}

} // namespace

// ---------------------------------------------------------------------------
// the type's icon group

TShapeTypeEnum::TShapeTypeEnum(QObject *AOwner) : TIconEnum(AOwner)
{
    for (const char *name : {"ellipse", "rectangle_d", "diamound", "star", "parallelogram", "triangle"})
        Icons().append(ResourceManager().GetPicRes(QString::fromLatin1(name)));
}

// ---------------------------------------------------------------------------
// open outline

QPainterPath BuildOpenRectPath(const QRectF &F, const TRectangleBorderMode &S, float ARadius)
{
    // The sides are walked left, bottom, right, top, and the path is never closed. Two visible
    // neighbours are linked by an arc when there is a radius. With square corners each side begins
    // a subpath of its own, so the corners get their look from the pen's cap, not from its join.
    QPainterPath p;
    // A negative radius, or a figure narrower than its own border, ends as 0 and so as square
    // corners.
    const double r = std::max(0.0, std::min<double>(ARadius, std::min(F.width(), F.height()) / 2));
    const bool round = r > 0;
    bool leftDrawn = false, bottomDrawn = false, rightDrawn = false;
    if (S.IsLeftVisible) {
        // An end is shortened only where the neighbouring side is visible too; beside a hidden
        // side the line runs right into the corner.
        p.moveTo(F.left(), S.IsTopVisible && round ? F.top() + r : F.top());
        p.lineTo(F.left(), S.IsBottomVisible && round ? F.bottom() - r : F.bottom());
        leftDrawn = true;
    }
    if (S.IsBottomVisible) {
        // The arc continues from the point where the left side stopped. For a figure from 0 to 100
        // with a radius of 10, the side ends at (0, 90), the arc around (10, 90) reaches (10,
        // 100), and the bottom runs on to (90, 100).
        if (leftDrawn && round)
            ArcAround(p, QPointF(F.left() + r, F.bottom() - r), r, 180, -90);
        else
            p.moveTo(F.left(), F.bottom());
        p.lineTo(S.IsRightVisible && round ? F.right() - r : F.right(), F.bottom());
        bottomDrawn = true;
    }
    if (S.IsRightVisible) {
        if (bottomDrawn && round)
            ArcAround(p, QPointF(F.right() - r, F.bottom() - r), r, 90, -90);
        else
            p.moveTo(F.right(), F.bottom());
        p.lineTo(F.right(), S.IsTopVisible && round ? F.top() + r : F.top());
        rightDrawn = true;
    }
    if (S.IsTopVisible) {
        if (rightDrawn && round)
            ArcAround(p, QPointF(F.right() - r, F.top() + r), r, 0, -90);
        else
            p.moveTo(F.right(), F.top());
        p.lineTo(S.IsLeftVisible && round ? F.left() + r : F.left(), F.top());
        // The last corner leads back to the point where the left side began, so with all sides
        // visible the outline has no gap although it is not closed.
        if (S.IsLeftVisible && round)
            ArcAround(p, QPointF(F.left() + r, F.top() + r), r, -90, -90);
    }
    return p;
}

// ---------------------------------------------------------------------------
// shape

TZorvShapeBase::TZorvShapeBase(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                               const QString &AComTypeID, TZorvComContext AContext)
    : TZorvTextComponent(AParentGroup, AZOrder, AComData, AComTypeID, AContext),
      FRadius([this] { return std::min(Width(), Height()); },
              [this] {
                  // FRadius reports its changes through this callback; a shape without a page
                  // worker has nobody to tell.
                  if (IPageWorker *w = GetPageWorker())
                      w->NotifyPropertiesChange(this, {QStringLiteral("Radius")}, false);
              })
{
    // With automatic skin drawing off, the base leaves the model's picture out and calls
    // DrawCustomSkin instead.
    SetIsAutoDrawlSkin(false);
    SetBorderColor(0xFF666666);
    SetTextHAlign(HaCenter);
    SetTextVAlign(VaMiddle);
    // A new shape has no text.
    AssignTextField(QString());
    FThickness.CopyFromNewDatas(IsSketchSkin() ? 2 : 1, 1, 16, 1);
    SetIsSnapAlignInnerRect(true);
    SetSize(QSizeF(120, 120));
}

TZorvShapeBase::~TZorvShapeBase() = default;

// A shape starts without text, so both the default and the empty case store an empty string. The
// field is written directly, and unlike DoSetText neither asks for a repaint.
void TZorvShapeBase::ApplyDefaultText()
{
    AssignTextField(QString());
}

void TZorvShapeBase::ApplyEmptyText()
{
    AssignTextField(QString());
}

void TZorvShapeBase::DoSetText(const QString &AValue)
{
    AssignTextField(AValue);
    Repaint();
}

void TZorvShapeBase::DoSetTextWordWrap(bool AValue)
{
    TZorvTextComponent::DoSetTextWordWrap(AValue);
    Repaint();
}

// Only the rectangle snaps by its inner rectangle. The inspector is updated after the type is
// stored, because what it enables is worked out from FShapeType.
void TZorvShapeBase::SetShapeType(TShapeType AValue)
{
    FShapeType = AValue;
    SetIsSnapAlignInnerRect(AValue == SbRectangle);
    UpdateInspectorPropsEnabled();
    Repaint();
}

// The shape owns the returned object, makes it at the first call and brings it up to date at each
// one. It is only a view of the type: a change made to it takes effect through SetShapeTypeEnum.
TShapeTypeEnum *TZorvShapeBase::ShapeTypeEnum()
{
    if (!FShapeTypeEnum)
        FShapeTypeEnum = std::make_unique<TShapeTypeEnum>();
    FShapeTypeEnum->SetShapeType(FShapeType);
    return FShapeTypeEnum.get();
}

void TZorvShapeBase::SetShapeTypeEnum(TShapeTypeEnum *AValue)
{
    if (AValue)
        SetShapeType(AValue->ShapeType());
}

// Ignored unless the shape is a triangle, so the type has to be set before the direction.
void TZorvShapeBase::SetTriangleDirection(TRotationAngle AValue)
{
    if (FShapeType != SbTriangle)
        return;
    FTriangleDirection = AValue;
    Repaint();
}

void TZorvShapeBase::SetThickness(TRange *ARange)
{
    if (!ARange)
        return;
    FThickness.CopyFrom(ARange);
    Repaint();
}

void TZorvShapeBase::SetDashMode(TZorvStrokeDash AValue)
{
    FDashMode = AValue;
    Repaint();
}

// Hands out one object owned by the shape and overwritten at every call. Changes made to it do not
// reach FSides by themselves; SetSides stores them.
TRectangleBorderModeObject *TZorvShapeBase::RectangleBorderMode()
{
    if (!FSidesObject)
        FSidesObject = std::make_unique<TRectangleBorderModeObject>();
    FSidesObject->IsLeftVisible = FSides.IsLeftVisible;
    FSidesObject->IsTopVisible = FSides.IsTopVisible;
    FSidesObject->IsRightVisible = FSides.IsRightVisible;
    FSidesObject->IsBottomVisible = FSides.IsBottomVisible;
    return FSidesObject.get();
}

void TZorvShapeBase::SetSides(const TRectangleBorderMode *AValue)
{
    if (!AValue)
        return;
    FSides.IsLeftVisible = AValue->IsLeftVisible;
    FSides.IsTopVisible = AValue->IsTopVisible;
    FSides.IsRightVisible = AValue->IsRightVisible;
    FSides.IsBottomVisible = AValue->IsBottomVisible;
    Repaint();
}

void TZorvShapeBase::SetRadius(TRange *ARange)
{
    FRadius.SetRadius(ARange);
    Repaint();
}

void TZorvShapeBase::SetRadiusIsPercent(bool AValue)
{
    FRadius.SetIsPercent(AValue);
    Repaint();
}

// The fill covers the whole component, while the outline's radius is that of the border's centre
// line. With radius 18 and thickness 4 the border's outer edge has a radius of 20; the fill takes
// 18 + 8 = 26, so its corner lies under the border line instead of showing outside it. Square
// corners stay square, and half the shorter side is the limit.
float TZorvShapeBase::FillRadius() const
{
    const float r = FRadius.UsedRadiusValue();
    if (r <= 0)
        return 0;
    return std::min(r + 2 * FThickness.Value(), std::min(Width(), Height()) / 2);
}

QRectF TZorvShapeBase::GetSnapAlignInnerRect() const
{
    const QRectF r = TZorvTextComponent::GetSnapAlignInnerRect();
    const IComEditorHooks *hooks = ComEditorHooks(this);
    // The margin comes from the editor; without editor hooks it is 0 and the base's rectangle
    // stands.
    const qreal m = hooks ? hooks->SnapAlignMargin() : 0;
    return r.adjusted(m, m, -m, -m);
}

void TZorvShapeBase::DoResized()
{
    TZorvTextComponent::DoResized();
    // The radius depends on the shorter side, which may just have changed, so it is checked after
    // the base has handled the new size.
    FRadius.VerifyRadius();
}

void TZorvShapeBase::UpdateInspectorPropsEnabled()
{
    // The base goes first, so the answers given below stand wherever both set the same property.
    // The scroll progress properties need their bar to be shown, besides the shape being a
    // rectangle.
    TZorvTextComponent::UpdateInspectorPropsEnabled();
    const bool rect = FShapeType == SbRectangle;
    SetPropEnableOnInspector(QStringLiteral("TriangleDirection"), FShapeType == SbTriangle);
    for (const char *name :
         {"RectangleBorderMode", "ShowHorizontalScrollBar", "ShowVerticalScrollBar", "RadiusIsPercent", "Radius"})
        SetPropEnableOnInspector(QString::fromLatin1(name), rect);
    SetPropEnableOnInspector(QStringLiteral("HScrollProgress"), rect && ShowHorizontalScrollBar());
    SetPropEnableOnInspector(QStringLiteral("VScrollProgress"), rect && ShowVerticalScrollBar());
}

QRectF TZorvShapeBase::FigureRect() const
{
    // The pen is centred on the path, so half the thickness is taken off each side: with thickness
    // 4 the path lies 2 inside, and the line's outer edge falls on the component's edge.
    const double half = BorderVisible() ? FThickness.Value() / 2 : 0;
    return LocalRect().adjusted(half, half, -half, -half);
}

QRectF TZorvShapeBase::TextRect() const
{
    // FigureRect has already taken off half the thickness; the second half clears the border's
    // inner edge. In a shape 120 wide with thickness 4 the text runs from 4 to 116, and with a
    // vertical bar to 102. The 14 has to match the bar width S in DrawContent.
    const double half = BorderVisible() ? FThickness.Value() / 2 : 0;
    QRectF T = FigureRect().adjusted(half, half, -half, -half);
    const bool rect = FShapeType == SbRectangle;
    if (rect && ShowVerticalScrollBar())
        T.setRight(T.right() - 14);
    if (rect && ShowHorizontalScrollBar())
        T.setBottom(T.bottom() - 14);
    return T;
}

QPainterPath TZorvShapeBase::OutlinePath() const
{
    // The rectangle goes through the open path because sides may be hidden; the other figures have
    // no separate sides.
    if (FShapeType == SbRectangle)
        return BuildOpenRectPath(FigureRect(), FSides, FRadius.UsedRadiusValue());
    QPainterPath path;
    BuildShapePath(FShapeType, FigureRect(), FTriangleDirection, path, FRadius.UsedRadiusValue());
    return path;
}

void TZorvShapeBase::DrawContent(QPainter *APainter)
{
    if (!APainter)
        return;
    QPainter &c = *APainter;
    const QRectF L = LocalRect();
    const double W = L.width(), H = L.height(), S = 14;
    const bool rect = FShapeType == SbRectangle;
    // Scroll bars belong to the rectangle only.
    FShowVerticalbarAllowed = rect;
    FShowHorizontalBarAllowed = rect;
    const bool hBar = ShowHorizontalScrollBar(), vBar = ShowVerticalScrollBar();
    // With both bars shown, each stops 14 short of the corner they would share. At 120 by 120 the
    // horizontal one covers x from 0 to 106 at the bottom, and the vertical one y from 0 to 106 at
    // the right.
    if (hBar && vBar) {
        FHorizontalScrollBarRectF = QRectF(QPointF(0, H - S), QPointF(W - S, H));
        FVerticalScrollBarRectF = QRectF(QPointF(W - S, 0), QPointF(W, H - S));
    } else {
        FHorizontalScrollBarRectF = hBar ? QRectF(QPointF(0, H - S), QPointF(W, H)) : QRectF();
        FVerticalScrollBarRectF = vBar ? QRectF(QPointF(W - S, 0), QPointF(W, H)) : QRectF();
    }

    c.save();
    c.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(Argb(BorderColor()), FThickness.Value());
    pen.setStyle(ToStrokeDash(FDashMode));
    pen.setJoinStyle(Qt::MiterJoin);
    // The rectangle is filled and stroked in two steps. Its outline may be open or made of
    // separate lines, which would not give the right area to fill, so the fill has a closed path
    // of its own over the whole component.
    if (rect) {
        const bool all = FSides.IsAllCorners();
        // Flat caps make the open end of a side stop exactly at its corner when a neighbour is
        // hidden.
        pen.setCapStyle(all ? Qt::RoundCap : Qt::FlatCap);
        c.setPen(Qt::NoPen);
        c.setBrush(Argb(GetColor()));
        c.drawPath(RoundedCornersPath(L, FillRadius(), FSides));
        if (BorderVisible()) {
            c.setBrush(Qt::NoBrush);
            c.setPen(pen);
            c.drawPath(OutlinePath());
        }
    } else {
        c.setBrush(Argb(GetColor()));
        c.setPen(BorderVisible() ? pen : QPen(Qt::NoPen));
        c.drawPath(OutlinePath());
    }
    if (!Text().isEmpty()) {
        // The font has to be on the painter before the text is laid out, since line breaks and
        // positions depend on it.
        ApplyCanvasFont(&c);
        c.setPen(Argb(TextColor()));
        DrawLaidOutText(c, TextRect(), Text(), TextHAlign(), TextVAlign(), TextWordwrap(), LineSpacingValue());
    }
    c.restore();
}

void TZorvShapeBase::PropertyToXML(pugi::xml_node ANode)
{
    // The written line spacing follows from the font as it is now, not as it was at the last paint.
    // A surface per thread: pages are written on worker threads as well.
    {
        // Nothing is drawn on the surface; a painter just needs a device for the font to be
        // applied to. A QImage, unlike a QPixmap, may be painted on outside the GUI thread. The
        // block ends the painter before the base writes its properties.
        thread_local QImage surface(1, 1, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&surface);
        ApplyCanvasFont(&p);
    }
    TZorvTextComponent::PropertyToXML(ANode);
    pugi::xml_node props = ANode.child("controlProperties");
    if (!props)
        props = ANode.append_child("controlProperties");
    XmlSetChildStr(props, "shapeBorderType", EnumToName(FShapeType));
    XmlSetChildStr(props, "triangleType", EnumToName(FTriangleDirection));
    XmlSetChildStr(props, "dashMode", EnumToName(FDashMode));
    XmlSetChildBool(props, "rectangleBorderLeftVisible", FSides.IsLeftVisible);
    XmlSetChildBool(props, "rectangleBorderRightVisible", FSides.IsRightVisible);
    XmlSetChildBool(props, "rectangleBorderTopVisible", FSides.IsTopVisible);
    XmlSetChildBool(props, "rectangleBorderBottomVisible", FSides.IsBottomVisible);
    // The radius is stored as entered, not as used for drawing, so it means something only
    // together with radiusIsPercent.
    XmlSetChildStr(props, "radius", FloatToStrInv(FRadius.Value()));
    XmlSetChildBool(props, "radiusIsPercent", FRadius.IsPercent());
    XmlSetChildStr(props, "thickness", FloatToStrInv(FThickness.Value()));
}

void TZorvShapeBase::XMLToProperty(pugi::xml_node ANode)
{
    TZorvTextComponent::XMLToProperty(ANode);
    const pugi::xml_node props = ANode.child("controlProperties");
    // A shape has no items: the stored selection is carried along as read.
    if (!IsParseText())
        AssignSelectedIndexField(XmlTextInt(XmlFindChild(props, "selectedIndex"), 0));
    // The enumerators index the array k and have to keep the order of the names below; KCount
    // gives the array its size, so it stays last.
    enum { KType, KTriangle, KDash, KLeft, KRight, KTop, KBottom, KRadius, KPercent, KThickness, KOldType, KCount };
    static const TXmlNameSet names{"shapeBorderType",
                                   "triangleType",
                                   "dashMode",
                                   "rectangleBorderLeftVisible",
                                   "rectangleBorderRightVisible",
                                   "rectangleBorderTopVisible",
                                   "rectangleBorderBottomVisible",
                                   "radius",
                                   "radiusIsPercent",
                                   "thickness",
                                   "borderType"};
    // Children that are not found stay null nodes, which the Shape readers turn into their
    // defaults.
    pugi::xml_node k[KCount];
    XmlCollectChildren(props, names, k);

    QString type = XmlTextStr(k[KType]);
    FThickness.SetValue(ShapeFloat(k[KThickness], 1));
    // These two older type names imply round corners, so a missing radius is read as 18 for them
    // and as 0 otherwise.
    const bool older = type.compare(QLatin1String("SbRoundRectangle"), Qt::CaseInsensitive) == 0 ||
                       type.compare(QLatin1String("SbRoundDotRectangle"), Qt::CaseInsensitive) == 0;
    float radius = ShapeFloat(k[KRadius], older ? 18 : 0);
    const bool percent = ShapeBool(k[KPercent], true);
    FDashMode = ShapeEnum<TZorvStrokeDash>(k[KDash], SdSolid);
    // This comes after dashMode was read and overrides it: the older name itself says that the
    // line is dashed.
    if (type.compare(QLatin1String("SbRoundDotRectangle"), Qt::CaseInsensitive) == 0) {
        type = QStringLiteral("SbRectangle");
        FDashMode = SdDash;
    } else if (type.isEmpty()) {
        // Files older than the shape types name only the border. An element that names neither
        // keeps the radius it stores.
        const QString border = XmlTextStr(k[KOldType]);
        type = QStringLiteral("SbRectangle");
        const bool dotted = border.compare(QLatin1String("BtDottedLine"), Qt::CaseInsensitive) == 0;
        const bool round = border.compare(QLatin1String("BtRoundRectangle"), Qt::CaseInsensitive) == 0;
        // A dotted border sets the dash and keeps the radius as read, BtRoundRectangle keeps both
        // as read, and any other border named in the file makes the corners square.
        if (k[KOldType] && dotted)
            FDashMode = SdDash;
        else if (k[KOldType] && !round)
            radius = 0;
    }
    // The radius is set only now, because the older names above may still have changed it.
    FRadius.InitValue(radius, percent);
    TShapeType shape = SbRectangle;
    // ShapeEnum cannot be used here: the type may have been replaced above and no longer be the
    // element's text.
    static const QMetaEnum me = QMetaEnum::fromType<TShapeType>();
    bool known = false;
    for (int i = 0; i < me.keyCount(); ++i)
        if (type.compare(QLatin1String(me.key(i)), Qt::CaseInsensitive) == 0) {
            shape = TShapeType(me.value(i));
            known = true;
        }
    // An unknown type leaves the shape a rectangle and is logged. The older round names are
    // expected, so they are left out of the log.
    if (!known && !older)
        LogUnreadable(k[KType]);
    // The type itself, without the setter: reading leaves snapping to the inner rectangle as it was.
    FShapeType = shape;
    // The field is written directly because SetTriangleDirection ignores the value for other
    // figures; this way a stored direction survives reading and writing whatever the type is.
    FTriangleDirection = ShapeEnum<TRotationAngle>(k[KTriangle], TdZero);
    FSides.IsLeftVisible = ShapeBool(k[KLeft], true);
    FSides.IsRightVisible = ShapeBool(k[KRight], true);
    FSides.IsTopVisible = ShapeBool(k[KTop], true);
    FSides.IsBottomVisible = ShapeBool(k[KBottom], true);
    Repaint();
}

const TZorvXmlReadNames *TZorvShapeBase::XmlReadNames() const
{
    // An older file's "borderType" is read only while "shapeBorderType" is missing; it is kept
    // as stored (the written type says the same), so nothing of the file is lost.
    static const TZorvXmlReadNames names(
        &TextXmlReadNames(),
        {.PropertiesChildren = {"shapeBorderType", "triangleType", "dashMode", "rectangleBorderLeftVisible",
                                "rectangleBorderRightVisible", "rectangleBorderTopVisible",
                                "rectangleBorderBottomVisible", "radius", "radiusIsPercent", "thickness"}});
    return &names;
}

// A shape that starts as an ellipse. The type goes through the setter, which also turns off the
// snapping to the inner rectangle that the base constructor turned on. Reading from XML may still
// give it another type.
TZorvCircle::TZorvCircle(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                         const QString &AComTypeID, TZorvComContext AContext)
    : TZorvShapeBase(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    SetShapeType(SbEllipse);
}
