/*
 * Implements a framed container panel, the border that draws its frame, a text-based connector and
 * a standalone painted shape. A panel does not stroke its frame itself: it makes a border child
 * under the alias "borderLayer", looks it up again whenever needed, and passes on colour,
 * visibility, thickness, dash and size. The panel keeps its own copy of these values, so its
 * setters also work while no such child exists. Entering or leaving editing moves the frame below
 * or above the other children. The shape is separate from this and caches a path that its geometry
 * setters rebuild.
 */
#include "UZorvComPanelKinds.h"

#include "UZorvKindRegistry.h"
#include "UZorvKindSupport.h"

#include <components/UZorvKeptXml.h>
#include <controls/USysUtilsUi.h>
#include <foundation/UColorUtils.h>
#include <foundation/UMessageID.h>
#include <foundation/UMessageTable.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/UZorvMessageLoader.h>
#include <foundation/ZvValueForms.h>

#include <QFont>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

const char *const kPanel = "Panel";
const char *const kBorder = "Border";

/** The stroke of a frame: square corners, the dash of the mode. */
QPen FramePen(quint32 AColor, float AThickness, TZorvStrokeDash ADash)
{
    QPen pen(QColor::fromRgba(AColor), AThickness);
    pen.setStyle(ToStrokeDash(ADash));
    pen.setJoinStyle(Qt::MiterJoin);
    // Qt's default square cap lengthens each dash by half the pen width at both ends; the flat cap
    // keeps the gaps as wide as the dash pattern says.
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

} // namespace

// ---------------------------------------------------------------------------
// border

TZorvBorder::TZorvBorder(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                         const QString &AComTypeID, TZorvComContext AContext)
    : TZorvComponent(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    // An inert decoration: nothing links from or to it, and the pointer goes through it.
    SetIsSupportSetAsSource(false);
    SetIsSupportSetAsTarget(false);
    SetHitTest(false);
    SetLocked(true);
    SetHitTestChangedByIsShow(false);
    // A border draws nothing until it is made visible; a panel does that by copying its own flag
    // in doAfterNewComCreated.
    SetBorderVisible(false);
    SetBorderColor(0xFF000000);
    SetCaption(MessageTable[msgBorder]);
}

void TZorvBorder::SetThickness(float AValue)
{
    FThickness = AValue;
    Repaint();
}

void TZorvBorder::SetDashMode(TZorvStrokeDash AValue)
{
    FDashMode = AValue;
    Repaint();
}

void TZorvBorder::SetBorderColor(quint32 AValue)
{
    TZorvComponent::SetBorderColor(AValue);
    Repaint();
}

void TZorvBorder::DoSetIsPreview(bool AValue)
{
    TZorvComponent::DoSetIsPreview(AValue);
    // Set again after the base has run, so that the pointer still goes through the border whatever
    // the base does when the preview mode changes.
    SetHitTest(false);
}

void TZorvBorder::DrawContent(QPainter *APainter)
{
    if (!BorderVisible())
        return;
    // drawRect centres the stroke on the rectangle's edge, so the edge moves in by half the
    // thickness to keep the whole stroke inside. With thickness 4 in a 100 x 50 border the
    // rectangle runs from (2, 2) to (98, 48) and the stroke covers the outer 4 units.
    const float half = FThickness / 2;
    APainter->save();
    APainter->setBrush(Qt::NoBrush);
    APainter->setPen(FramePen(BorderColor(), FThickness, FDashMode));
    APainter->drawRect(LocalRect().adjusted(half, half, -half, -half));
    APainter->restore();
}

QString TZorvBorder::GetDisplayName()
{
    return MessageTable[msgComTitleBorderLayer];
}

void TZorvBorder::PropertyToXML(pugi::xml_node ANode)
{
    TZorvComponent::PropertyToXML(ANode);
    FStoredCaption.Write(*this, ANode);
    pugi::xml_node props = zvkinds::PropertiesOf(ANode);
    XmlSetChildStr(props, "thickness", QString::number(int(FThickness)));
    XmlSetChildStr(props, "dashMode", EnumToName(FDashMode));
}

void TZorvBorder::XMLToProperty(pugi::xml_node ANode)
{
    TZorvComponent::XMLToProperty(ANode);
    // Made with its type's name as its caption ("Border", whatever the language), or its own
    // name in the language of the day.
    static const QStringList placeholders = BuiltInMessageTexts(msgComTitleBorderLayer) << QString::fromLatin1(kBorder);
    FStoredCaption.Read(*this, placeholders);
    const pugi::xml_node props = ANode.child("controlProperties");
    // Thickness and dash go straight into the fields, not through the setters, so the single
    // Repaint at the end serves both.
    FThickness = zvkinds::ReadFloat(props.child("thickness"), 1, kBorder);
    FDashMode = zvkinds::ReadEnum<TZorvStrokeDash>(props.child("dashMode"), SdSolid, kBorder);
    Repaint();
}

// Adds this class's element names to those of the base. They have to match what PropertyToXML
// writes and XMLToProperty reads, so a new property has to be added in three places.
const TZorvXmlReadNames *TZorvBorder::XmlReadNames() const
{
    static const TZorvXmlReadNames names(&BaseXmlReadNames(), {.PropertiesChildren = {"thickness", "dashMode"}});
    return &names;
}

// ---------------------------------------------------------------------------
// panel

TZorvPanel::TZorvPanel(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                       const QString &AComTypeID, TZorvComContext AContext)
    : TZorvPanelGroupBase(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    // The frame child is not made yet, so visibility and colour stay with the panel for now;
    // doAfterNewComCreated hands them over.
    SetBorderVisible(true);
    SetBorderColor(0xFF666666);
    SetIsAllowEmpty(true);
    SetSize(QSizeF(300, 400));
    AddGroupEditChangedNotify(this, [this] { EditingChanged(); });
}

TZorvPanel::~TZorvPanel()
{
    // The callback captures this, and the base parts are destroyed after this one. Removing it
    // here, under the key it was added with, keeps a late notification from running on a
    // half-destroyed panel.
    RemoveGroupEditChangedNotify(this);
}

// Searches the children anew on each call, so there is no stored pointer to go stale. The result
// is null when no child has the alias, and also when the first one that has it is not a
// TZorvBorder; callers must check.
TZorvBorder *TZorvPanel::BorderLayer() const
{
    for (TZorvComponent *c : Items())
        if (c->Alias() == QLatin1String("borderLayer"))
            return qobject_cast<TZorvBorder *>(c);
    return nullptr;
}

// The frame does not count as content: a new panel holding just its border is empty and may show
// the tip.
bool TZorvPanel::IsEmptyPanel() const
{
    for (TZorvComponent *c : Items())
        if (c->Alias() != QLatin1String("borderLayer"))
            return false;
    return true;
}

void TZorvPanel::doCreateNewComChildren()
{
    TZorvPanelGroupBase::doCreateNewComChildren();
    // Needs to be a named local, so that it lives until the function ends and spans the
    // CreateNewCom call. The alias passed there is the one BorderLayer and IsEmptyPanel compare
    // with.
    const TForceCreateChildScope force(this);
    CreateNewCom(QStringLiteral("Border"), QPointF(0, 0), false, QStringLiteral("borderLayer"));
}

void TZorvPanel::doAfterNewComCreated()
{
    TZorvPanelGroupBase::doAfterNewComCreated();
    TZorvBorder *layer = BorderLayer();
    if (!layer)
        return;
    layer->SetHitTest(false);
    layer->SetCanEdited(false);
    layer->SetIsIgnorenalHitTestCheckInPreview(true);
    layer->SetIsSupportSetAsSource(false);
    layer->SetIsSupportSetAsTarget(false);
    // The border starts out hidden and black. Pushing the panel's values makes the frame of a new
    // panel visible in 0xFF666666.
    layer->SetBorderColor(BorderColor());
    layer->SetBorderVisible(BorderVisible());
    layer->SetThickness(FThickness.Value());
    layer->SetDashMode(FDashMode);
    FitBorderLayer();
}

// Stretches the frame over the whole panel, from its own origin. It runs once after creation and
// again on each resize, since the frame does not follow the size by itself.
void TZorvPanel::FitBorderLayer()
{
    TZorvBorder *layer = BorderLayer();
    if (!layer)
        return;
    layer->SetPoisition(0, 0);
    layer->SetSize(QSizeF(Width(), Height()));
}

void TZorvPanel::DoResized()
{
    TZorvPanelGroupBase::DoResized();
    FitBorderLayer();
}

void TZorvPanel::EditingChanged()
{
    TZorvBorder *layer = BorderLayer();
    if (!layer)
        return;
    // While edited the children lie above the frame, so that they can be
    // reached; afterwards the frame covers their edges again.
    QStringList order = ChildIDs();
    // Taking the frame out first means its ID is in the list just once when put back. Children a,
    // b, frame become frame, a, b during editing and a, b, frame afterwards.
    order.removeAll(layer->ID());
    if (IsEditing())
        order.prepend(layer->ID());
    else
        order.append(layer->ID());
    ApplyChildOrder(order);
}

void TZorvPanel::SetBorderColor(quint32 AValue)
{
    TZorvPanelGroupBase::SetBorderColor(AValue);
    if (TZorvBorder *layer = BorderLayer())
        layer->SetBorderColor(AValue);
}

void TZorvPanel::DoSetBorderVisible(bool AValue)
{
    TZorvPanelGroupBase::DoSetBorderVisible(AValue);
    if (TZorvBorder *layer = BorderLayer())
        layer->SetBorderVisible(AValue);
}

// A null range is ignored. The panel keeps a range, while the border takes only its current value.
void TZorvPanel::SetThickness(TRange *ARange)
{
    if (!ARange)
        return;
    FThickness.CopyFrom(ARange);
    if (TZorvBorder *layer = BorderLayer())
        layer->SetThickness(FThickness.Value());
    Repaint();
}

void TZorvPanel::SetDashMode(TZorvStrokeDash AValue)
{
    FDashMode = AValue;
    if (TZorvBorder *layer = BorderLayer())
        layer->SetDashMode(AValue);
    Repaint();
}

void TZorvPanel::SetIsShowTip(bool AValue)
{
    FIsShowTip = AValue;
    Repaint();
}

void TZorvPanel::SetIsHoverShowTip(bool AValue)
{
    FIsHoverShowTip = AValue;
    Repaint();
}

void TZorvPanel::DoSetIsShow(bool AValue)
{
    TZorvPanelGroupBase::DoSetIsShow(AValue);
    // The frame follows the panel in both branches. Without recursion the other children keep
    // their own show state.
    if (FIsRecursionSetChildIsShow) {
        for (TZorvComponent *c : Items())
            c->SetIsShow(AValue);
    } else if (TZorvBorder *layer = BorderLayer()) {
        layer->SetIsShow(AValue);
    }
}

void TZorvPanel::hoverEnterEvent(QGraphicsSceneHoverEvent *AEvent)
{
    TZorvPanelGroupBase::hoverEnterEvent(AEvent);
    // The tip in DrawContent depends on the hover state, so entering and leaving each need a
    // repaint.
    Repaint();
}

void TZorvPanel::hoverLeaveEvent(QGraphicsSceneHoverEvent *AEvent)
{
    TZorvPanelGroupBase::hoverLeaveEvent(AEvent);
    Repaint();
}

void TZorvPanel::DrawContent(QPainter *APainter)
{
    TZorvPanelGroupBase::DrawContent(APainter);
    if (!FIsShowTip || IsPreview() || IsMakingSnapShot() || !IsEmptyPanel())
        return;
    QString tip;
    if (IsEditing()) {
        tip = MessageTable[msgComInteractiveDragComForEdit];
    } else if (EditMode() != emReadonly) {
        auto *parent = dynamic_cast<TZorvGroup *>(ParentGroup());
        // A panel that is its group's only selected item shows the tip even with the hover tip
        // switched off. If the parent is not a TZorvGroup the cast gives null and only hovering
        // counts.
        const bool single = parent && parent->GetSelOneItem() == this;
        if (((IsHovered() || IsPanelHovered()) && FIsHoverShowTip) || single)
            tip = MessageTable[msgComInteractiveInfoDbClickToEdit];
    }
    if (!tip.isEmpty())
        DrawContainerEditTip(APainter, LocalRect(), tip, GetColor());
}

void DrawContainerEditTip(QPainter *APainter, const QRectF &ARect, const QString &ATip, quint32 ABackColor)
{
    APainter->save();
    QFont font(GetDefaultFontFamily());
    font.setPixelSize(12);
    font.setWeight(QFont::Normal);
    APainter->setFont(font);
    // Black text on a light background, white on a dark one, so the tip stays readable on any
    // panel colour.
    APainter->setPen(QColor::fromRgba(IsLightColor(ABackColor) ? 0xFF000000 : 0xFFFFFFFF));
    APainter->drawText(ARect, Qt::AlignCenter | Qt::TextWordWrap, ATip);
    APainter->restore();
}

void DrawDashedOutline(QPainter *APainter, const QRectF &ARect)
{
    APainter->save();
    QPen pen(QColor::fromRgba(0xFFB9B9B9), 1);
    pen.setStyle(Qt::DashLine);
    pen.setJoinStyle(Qt::MiterJoin);
    APainter->setPen(pen);
    APainter->setBrush(Qt::NoBrush);
    // Half a unit inwards keeps the 1-wide line inside the rectangle: 100 x 40 is drawn from (0.5,
    // 0.5) to (99.5, 39.5).
    APainter->drawRect(ARect.adjusted(0.5, 0.5, -0.5, -0.5));
    APainter->restore();
}

// The element is spelled "thinkness" here, in XMLToProperty and in XmlReadNames, unlike the
// border's "thickness". Changing the spelling would leave the value in saved pages unread.
void TZorvPanel::PropertyToXML(pugi::xml_node ComNode)
{
    TZorvPanelGroupBase::PropertyToXML(ComNode);
    pugi::xml_node props = zvkinds::PropertiesOf(ComNode);
    XmlSetChildStr(props, "thinkness", FloatToStrInv(FThickness.Value()));
    XmlSetChildStr(props, "dashMode", EnumToName(FDashMode));
    // The panel base's corner radius is the designer's to set: kept with the page, not lost at the next load.
    XmlSetChildStr(props, "radius", FloatToStrInv(Radius()));
}

// Limits the stored thickness to 1 to 16: 0.5 becomes 1, 8 stays, 20 becomes 16. Only the panel's
// own copies are set; the border saves and loads its thickness and dash itself.
void TZorvPanel::XMLToProperty(pugi::xml_node ANode)
{
    TZorvPanelGroupBase::XMLToProperty(ANode);
    const pugi::xml_node props = ANode.child("controlProperties");
    // A loaded panel keeps the range a new one offers: pages written with a
    // thicker frame than 5 must read back as they were written.
    FThickness.CopyFromNewDatas(std::clamp(zvkinds::ReadFloat(props.child("thinkness"), 1, kPanel), 1.f, 16.f), 1, 16,
                                1);
    FDashMode = zvkinds::ReadEnum<TZorvStrokeDash>(props.child("dashMode"), SdSolid, kPanel);
    // A negative stored radius becomes 0.
    SetRadius(std::max(0.f, zvkinds::ReadFloat(props.child("radius"), 0, kPanel)));
}

const TZorvXmlReadNames *TZorvPanel::XmlReadNames() const
{
    static const TZorvXmlReadNames names(&BaseXmlReadNames(),
                                         {.PropertiesChildren = {"groupChildrenDescriptors", "thinkness", "dashMode", "radius"}});
    return &names;
}

// ---------------------------------------------------------------------------
// connector

TZorvConnector::TZorvConnector(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                               const QString &AComTypeID, TZorvComContext AContext)
    : TZorvTextKind(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    SetSizeModes(TComSizeModes{});
    SetMinSize(QSizeF(12, 12));
    SetIsFillSelectedBackground(false);
}

// ---------------------------------------------------------------------------
// path shape

TBaseShape::TBaseShape(QGraphicsItem *AParent) : QGraphicsItem(AParent)
{
    // Gives the shape a path that fits its default fields, so it can be painted before any setter
    // is called.
    BuildPath();
}

// The owner becomes the parent item and deletes the arrow with itself; with a null owner the
// caller has to. The size is left at its default, for the caller to set.
TBaseShape *TBaseShape::CreateDownArrow(QGraphicsItem *AOwner)
{
    auto *s = new TBaseShape(AOwner);
    s->SetShapeType(SbTriangle);
    s->SetRotation(TdOneHundredEighty);
    s->SetBorderVisible(false);
    s->SetColor(0xFF000000);
    return s;
}

// Rebuilds the cached path from type, bounds, rotation and radius, so a change to any of these has
// to come through here. Colours and border settings are read in paint and need just an update. The
// radius is passed for rectangles only.
void TBaseShape::BuildPath()
{
    FPath = QPainterPath();
    BuildShapePath(FShapeType, boundingRect(), FRotation, FPath, FShapeType == SbRectangle ? FRadius : 0);
}

void TBaseShape::SetSize(const QSizeF &AValue)
{
    // Qt requires this call before the bounds change; otherwise the scene's index keeps the old
    // area and may leave traces or miss repaints.
    prepareGeometryChange();
    FSize = AValue;
    BuildPath();
    update();
}

void TBaseShape::SetShapeType(TShapeType AValue)
{
    FShapeType = AValue;
    BuildPath();
    update();
}

void TBaseShape::SetRotation(TRotationAngle AValue)
{
    FRotation = AValue;
    // Other types skip the rebuild, but the angle is kept: turn a rectangle, then switch it to a
    // triangle, and SetShapeType builds the triangle already turned.
    if (FShapeType == SbStar || FShapeType == SbTriangle)
        BuildPath();
    update();
}

void TBaseShape::SetRadius(float AValue)
{
    FRadius = AValue;
    // As with rotation, a radius set on another type is stored and takes effect once the shape
    // becomes a rectangle.
    if (FShapeType == SbRectangle)
        BuildPath();
    update();
}

void TBaseShape::SetColor(quint32 AValue)
{
    FColor = AValue;
    update();
}

void TBaseShape::SetBorderColor(quint32 AValue)
{
    FBorderColor = AValue;
    update();
}

void TBaseShape::SetBorderVisible(bool AValue)
{
    FBorderVisible = AValue;
    update();
}

void TBaseShape::SetBorderMode(TZorvStrokeDash AValue)
{
    FBorderMode = AValue;
    update();
}

void TBaseShape::SetBorderWidth(float AValue)
{
    FBorderWidth = AValue;
    update();
}

void TBaseShape::paint(QPainter *APainter, const QStyleOptionGraphicsItem *, QWidget *)
{
    APainter->save();
    APainter->setRenderHint(QPainter::Antialiasing);
    APainter->setBrush(QColor::fromRgba(FColor));
    if (FBorderVisible) {
        QPen pen(QColor::fromRgba(FBorderColor), FBorderWidth);
        pen.setStyle(ToStrokeDash(FBorderMode));
        APainter->setPen(pen);
    } else {
        // Without this the path would be outlined with whatever pen the painter already carries.
        APainter->setPen(Qt::NoPen);
    }
    APainter->drawPath(FPath);
    APainter->restore();
}

// Ties type names to classes. "Border" is also the name a panel passes to CreateNewCom for its
// frame, so the two must stay equal. TBaseShape is a plain graphics item and is not registered.
void ZvRegisterPanelKinds()
{
    RegisterKindClass<TZorvPanel>("Panel");
    RegisterKindClass<TZorvBorder>("Border");
    RegisterKindClass<TZorvConnector>("Connector");
}
