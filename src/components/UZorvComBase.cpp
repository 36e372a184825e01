/*
 * Implements the shared behaviour of canvas components and the child list of the groups that hold
 * them. A component stores no page data itself: scale, platform, skin, undo and inspector calls go
 * to a page worker found through its parent groups, with fallbacks when there is none.
 * Construction takes two steps, the constructor for defaults and group membership and then
 * AfterConstruction for what needs the finished class. Saving divides position and size by the
 * page scale, and loading multiplies them again. States and interactions set properties by name
 * through SetComponentPropValue, so the ordinary setters run and do the repainting and relayout.
 */
#include "UZorvComBase.h"

#include "UZorvComFactory.h"
#include "UZorvComInterface.h"
#include "UZorvKeptXml.h"

#include <document/UZorvComModels.h>
#include <document/UZorvCompositeComBase.h>
#include <document/UZorvDocumentTreeTypes.h>
#include <foundation/HalvikError.h>
#include <foundation/HalvikLogger.h>
#include <foundation/HalvikRttiUtils.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UMessageTable.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/UZorvaneOptions.h>
#include <foundation/ZvValueForms.h>

#include <QFileInfo>
#include <QGraphicsScene>
#include <QMetaProperty>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <QUrl>

#include <cmath>
#include <limits>
#include <typeinfo>
#include <utility>

namespace {

// These keys identify the states whatever the language; only the captions that BaseStatesSupported
// pairs with them are translated.
const char *const kStateMouseOver = "state_mouseOver";
const char *const kStateMouseDown = "state_mouseDown";

// Decides which state values are URL-encoded in the file. WriteStates and ReadStates both ask
// here, so the two directions stay in step; a name added here also changes how values already
// stored under it are read.
bool IsTextProp(const QString &propName)
{
    return propName == QLatin1String("Text") || propName == QLatin1String("MultilineText");
}

[[noreturn]] void RaiseConvert(const QString &text, int varType)
{
    // Code 11 gives Boolean and 4 floating point; any other code, 3 and 20 included, is reported
    // as an integer. The text abc with code 11 gives "'abc' is not a valid Boolean value".
    const char *kind = varType == 11 ? "Boolean" : varType == 4 ? "floating point" : "integer";
    throw EHalvikError(QStringLiteral("'%1' is not a valid %2 value").arg(text, QLatin1String(kind)));
}

// A process-wide scratch document for components without a page worker.
pugi::xml_document &FallbackScratch()
{
    // Made on the first call and then shared by the components that have no worker, so GetXmlNode
    // on one of them discards what it wrote there for another.
    static pugi::xml_document doc;
    return doc;
}

// The property reachable by name: declared from TZorvComponent down, exact
// name first, then without regard to letter case.
QMetaProperty FindComProperty(const QMetaObject *meta, const QString &name)
{
    // Starting at TZorvComponent's own offset keeps the properties of the Qt base classes, such as
    // objectName, out of reach by name.
    const int first = TZorvComponent::staticMetaObject.propertyOffset();
    const QByteArray n = name.toLatin1();
    // Walks from the most derived class down, so a property that a kind declares again under the
    // same name hides the one of its base.
    for (int i = meta->propertyCount() - 1; i >= first; --i) {
        if (n == meta->property(i).name())
            return meta->property(i);
    }
    // A separate pass, so that an exact name in a base class still wins over a name in a derived
    // class that differs only in letter case.
    for (int i = meta->propertyCount() - 1; i >= first; --i) {
        if (name.compare(QLatin1String(meta->property(i).name()), Qt::CaseInsensitive) == 0)
            return meta->property(i);
    }
    return QMetaProperty();
}

// The enumeration of an enumeration-valued property, also when the property
// names its type without the namespace the enumeration was declared in.
QMetaEnum PropEnum(const QMetaProperty &p)
{
    if (p.isEnumType())
        return p.enumerator();
    const QMetaType type = p.metaType();
    if (!type.flags().testFlag(QMetaType::IsEnumeration) || !type.metaObject())
        return QMetaEnum();
    QByteArray name = type.name();
    // Cuts the scope off, because an enumerator is looked up by its bare name: in
    // ZvTypes::TZorvAvatarStyle the last colon is at index 8, so the name starts at 9. Without a
    // colon lastIndexOf gives -1 and the whole name is kept.
    name = name.mid(name.lastIndexOf(':') + 1);
    const QMetaObject *meta = type.metaObject();
    const int index = meta->indexOfEnumerator(name.constData());
    return index >= 0 ? meta->enumerator(index) : QMetaEnum();
}

// The first enumeration- or set-valued property of an icon enumeration, in name
// order. An icon enumeration publishes a set as its bracketed text (the font
// styles' "[fsBold,fsItalic]"): its one text property is that set.
QMetaProperty FirstEnumProperty(const QObject *obj)
{
    const QMetaObject *meta = obj->metaObject();
    QMetaProperty best;
    // Begins after QObject's properties; objectName is a QString and would otherwise pass as the
    // text of a set.
    for (int i = TIconEnum::staticMetaObject.propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        const bool isEnum = p.isEnumType() || p.metaType().flags().testFlag(QMetaType::IsEnumeration);
        const bool isSetText = QByteArray(p.typeName()).startsWith("TEnumSet") ||
                               p.metaType().id() == QMetaType::QString;
        if (!isEnum && !isSetText)
            continue;
        // The smallest name wins, so the choice does not depend on the order in which the class
        // declares its properties.
        if (!best.isValid() || qstrcmp(p.name(), best.name()) < 0)
            best = p;
    }
    return best;
}

} // namespace

int ScaledToXml(double value, double scale)
{
    if (scale == 0)
        scale = 1;
    const double r = std::nearbyint(value / scale);
    // A value no whole number can hold is written as the nearest one that can.
    if (!std::isfinite(r))
        return 0;
    // The limits are applied before the cast, since converting a double outside the range of int
    // is undefined in C++. A value of 3e9 is stored as 2147483647.
    return int(std::clamp(r, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

// ---------------------------------------------------------------------------
// construction

namespace {
/** Mouse over and mouse down with the current language's captions: built again
 *  only when the language changed, copied without allocating otherwise. */
const QList<TZorvComStateReco> &BaseStatesSupported()
{
    // One list per thread, so no lock is needed. Comparing the captions is the language check:
    // when either differs from the message table the list is made again, and components that took
    // the former list keep their copy.
    thread_local QList<TZorvComStateReco> list;
    const QString &over = MessageTable[msgStateMouseOver];
    const QString &down = MessageTable[msgEventMouseDown];
    if (list.size() != 2 || list.at(0).Caption != over || list.at(1).Caption != down)
        list = {{QString::fromLatin1(kStateMouseOver), over}, {QString::fromLatin1(kStateMouseDown), down}};
    return list;
}
} // namespace

// The order matters here. The parent link comes first because platform and scale are found through
// it, the type ID comes before the model and caption that depend on it, and FID is settled before
// InitHiddenEnums tests it. Virtual calls made from here reach only this class's versions, which
// is why AfterConstruction repeats or finishes some of the steps.
TZorvComponent::TZorvComponent(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *, const QString &AComTypeID,
                               TZorvComContext AContext)
    : QGraphicsObject(nullptr)
{
    FFirstReadReusesDefaults = AContext.IsRead;
    if (AComTypeID.isEmpty())
        throw EHalvikError(QStringLiteral("Com type ID error. "));
    // Only a component without a parent stores the worker. One inside a group finds it through its
    // parents, so linking it to another group also moves it to that group's worker.
    FContext = AParentGroup ? nullptr : AContext.Worker;
    SetParentGroupLink(AParentGroup);

    FTypeID = AComTypeID;
    FModel = ComModelManager().GetModel(AComTypeID);
    FCaption = GetDisplayName();

    if (AParentGroup) {
        // The ID is asked of the nearest root group above, or of the topmost group when none is
        // marked as root. With TakesStoredID no ID is made here, and XMLToProperty does not read
        // controlID, so it does not come from there either.
        TZorvGroupBase *root = AParentGroup;
        while (!root->IsRootGroup() && root->ParentGroup())
            root = root->ParentGroup();
        // A GUID costs more than reading a whole component from a page.
        if (!AContext.TakesStoredID)
            FID = root->MakeComID();
        // An order of -1 appends, and one of 0 or more is capped at the number of items: 9 in a
        // group of four inserts at 4, the end. A value below -1 leaves the component linked to the
        // group but not in its list.
        if (AZOrder == -1)
            AParentGroup->InsertItem(this, -1);
        else if (AZOrder >= 0)
            AParentGroup->InsertItem(this, std::min(AZOrder, AParentGroup->ItemCount()));
    } else {
        // The shared ID marks a component outside any group. InitHiddenEnums and
        // GetGroupPathToRootGroup both test for it.
        FID = QString::fromLatin1(ZvFreeComponentID);
    }

    // Links and entries: one of each over the whole component.
    const bool showFlags = GetAppOption()->Worker()->IsShowComLinkFlag;
    FLinkFlagVisible = FInteractiveFlagVisible = FRemarkTextFlagVisible = showFlags;
    const TZorvPlatform platform = ProjectPlatform();
    // Inside a group on the web, desktop and blank platforms links start without animation;
    // otherwise they start with the type last used in the application.
    if (AParentGroup && (platform == MtWeb || platform == MtDesktop || platform == MtBlank))
        FLinks.SetAnimate(AmNone);
    else
        FLinks.SetAnimate(GetAppOption()->Worker()->LastLinkAnimateType);
    if (FFirstReadReusesDefaults) {
        // Read at once: the element's areas bring their IDs (XMLToProperty
        // gives these new ones when it has none), a GUID made here would go.
        SetUpNewLink(FLinks.Add(TZorvLinkArea::TNoID{}), QString(), nullptr);
        SetUpNewEntry(FInteractiveEntries.Add(TZorvLinkArea::TNoID{}), nullptr);
    } else {
        ____AddLink(QString(), nullptr);
        ____AddEntry(nullptr);
    }
    // The supported commands are built once the kind is complete
    // (AfterConstruction), shared with the components of the same kind.

    // The states every component offers, one list shared by all of them.
    FStatesSupported = BaseStatesSupported();

    LoadModelDefaults();

    InitHiddenEnums();
    setAcceptHoverEvents(true);
    // Moves and turns pass through itemChange, which clears the old picture first.
    setFlag(QGraphicsItem::ItemSendsGeometryChanges, true);
}

// Has to be called once the most derived constructor has finished: before that the cast to
// ICommentCom could not see the derived class, and GetDisplayName would not reach an override. The
// size modes noted at the end are what DoSetSizeLocked restores when a lock is lifted.
void TZorvComponent::AfterConstruction()
{
    FCaption = GetDisplayName();
    if (auto *comment = dynamic_cast<ICommentCom *>(this))
        FIsCommentCom = comment->IsComment();
    BuildInteractiveCmdsSupported();
    if (FLinks.Count() > 0)
        InitNewLink(FLinks.Items(0));
    FNormalSizeMode = FSizeModes;
}

TZorvComponent::~TZorvComponent()
{
    // Leaves the group's list while the component is still whole, so the list is not left with a
    // dangling pointer. Group code that frees its own children clears the link beforehand, which
    // skips this step.
    if (TZorvGroupBase *group = ParentGroup())
        group->RemoveItem(this);
    // FStates holds raw pointers that ReadStates released from their unique_ptr, so their disposal
    // has to be asked for explicitly.
    FStates.DisposeAll();
    // The links go with the member list right after; nothing calls their
    // change callback on the way.
}

QString TZorvComponent::GetDisplayName()
{
    if (!FModel) {
        // A part a kind makes of a kind the catalogue does not offer on its own (an icon bar's
        // buttons) is still named by the table, as the catalogue names its kinds.
        QString key = QStringLiteral("ComTitle") + FTypeID;
        // Message keys hold no brackets or spaces, so they are removed from the type ID: a type
        // called Bar (Top) is looked up as ComTitleBarTop. A key that is unknown or has no text
        // gives an empty name.
        key.remove(QLatin1Char('(')).remove(QLatin1Char(')')).remove(QLatin1Char(' '));
        const std::optional<TZorvMessageID> id = MessageIDFromKey(key);
        return id && MessageTable.HasText(*id) ? MessageTable[*id] : QString();
    }
    try {
        return FModel->GetDisplayName();
    } catch (const EZvException &) {
        // A catalogue entry without a title must not keep the page from loading.
        return FTypeID;
    }
}

// Takes padding and the measured size for the current platform from the catalogue. Without a model
// the fields keep their initial values. XMLToProperty later replaces the measured size with the
// stored one, or with 0 where the element has none.
void TZorvComponent::LoadModelDefaults()
{
    if (!FModel)
        return;
    FCanvasPadding = FModel->GetPadding();
    const TZorvPlatform platform = ProjectPlatform();
    FMeasuredW = FModel->GetMeasureWidthByPlatform(platform);
    FMeasuredH = FModel->GetMeasureHeightByPlatform(platform);
}

void TZorvComponent::InitHiddenEnums()
{
    FHiddenEnumList.clear();
    if (FID != QLatin1String(ZvFreeComponentID) && IsMobilePlatform())
        FHiddenEnumList.append({QStringLiteral("LinkEvent"), QStringLiteral("2,1")});
}

void TZorvComponent::AddStateSupported(const QString &AStateType, const QString &ACaption)
{
    // Each component's list is an implicitly shared copy of the one from BaseStatesSupported; the
    // append detaches it, so the added state appears on this component alone.
    FStatesSupported.append({AStateType, ACaption});
}

// ---------------------------------------------------------------------------
// page worker

void TZorvComponent::SetParentGroupLink(TZorvGroupBase *AGroup)
{
    // The plain pointer and the guard are set together, so they cannot come to name different
    // groups. Only the link changes here: the group's list and Qt's parent item are the caller's
    // business.
    FParentGroup = AGroup;
    FParentGuard = AGroup;
}

// The component's own worker comes first, then that of the nearest ancestor holding one. The
// result is null for a component outside a page, so callers test it. The walk is repeated on each
// call, and its cost grows with the nesting depth.
IPageWorker *TZorvComponent::GetPageWorker() const
{
    if (FContext)
        return FContext;
    for (const TZorvComponent *g = ParentGroup(); g; g = g->ParentGroup()) {
        if (g->FContext)
            return g->FContext;
    }
    return nullptr;
}

QPointF TZorvComponent::CurrentPageScale() const
{
    const IPageWorker *w = GetPageWorker();
    return w ? w->PageScale() : QPointF(1, 1);
}

TZorvPlatform TZorvComponent::ProjectPlatform() const
{
    const IPageWorker *w = GetPageWorker();
    return w ? w->ProjectPlatform() : ComModelManager().Platforms();
}

bool TZorvComponent::IsMobilePlatform() const
{
    const TZorvPlatform p = ProjectPlatform();
    return p == MtMobile || p == MtPad;
}

bool TZorvComponent::IsWebPlatform() const
{
    return ProjectPlatform() == MtWeb;
}

bool TZorvComponent::IsLandscapePage() const
{
    const IPageWorker *w = GetPageWorker();
    return w && w->IsLandscapePage();
}

bool TZorvComponent::IsSketchSkin() const
{
    const IPageWorker *w = GetPageWorker();
    return (w ? w->SkinType() : ComModelManager().ComponentSkinType()) == McSketch;
}

bool TZorvComponent::IsWireframeSkin() const
{
    const IPageWorker *w = GetPageWorker();
    return (w ? w->SkinType() : ComModelManager().ComponentSkinType()) == McWireframe;
}

// Finds the nearest root group, which is not necessarily the topmost one: the climb stops at the
// first group marked as root. A component without a parent must itself be a group and is returned
// without a root check; a chain that ends without a root raises an error.
TZorvGroupBase *TZorvComponent::GetGroupGroup()
{
    if (!ParentGroup()) {
        auto *self = qobject_cast<TZorvGroupBase *>(this);
        if (!self)
            throw EHalvikError(QStringLiteral("Invalid class typecast"));
        return self;
    }
    TZorvGroupBase *g = ParentGroup();
    while (!g->IsRootGroup() && g->ParentGroup())
        g = g->ParentGroup();
    if (!g->IsRootGroup())
        throw EHalvikError(QStringLiteral("Root group can not be found."));
    return g;
}

// Lists the IDs of the enclosing groups from the outermost to the direct parent, without the
// component itself. In group B inside group A inside a group with the free ID the result is "A,B",
// since the walk stops at the free ID.
QString TZorvComponent::GetGroupPathToRootGroup() const
{
    QStringList ids;
    for (const TZorvGroupBase *g = ParentGroup(); g; g = g->ParentGroup()) {
        if (g->ID() == QLatin1String(ZvFreeComponentID))
            break;
        ids.prepend(g->ID());
    }
    return ids.join(u',');
}

// Master may stand only directly in a root group. The popup kinds listed below need a root group
// that is not itself inside a popup or combo box, and other types may go anywhere.
bool TZorvComponent::CanContainComType(const QString &ATypeID) const
{
    const auto *group = qobject_cast<const TZorvGroupBase *>(this);
    const bool isRoot = group && group->IsRootGroup();
    if (ATypeID == QLatin1String("Master"))
        return isRoot;
    if (isRoot) {
        // A root inside a popup container (preview of a popup's content) is no page root.
        bool insidePopup = false;
        // The check uses class names through the meta-object, so it also matches derived classes
        // without including their headers here.
        for (const TZorvGroupBase *g = ParentGroup(); g; g = g->ParentGroup()) {
            if (g->inherits("TZorvPopupPanelBase") || g->inherits("TCompositeComboBox"))
                insidePopup = true;
        }
        if (!insidePopup)
            return true;
    }
    static const QStringList popups{QStringLiteral("PopupPanel"), QStringLiteral("PopupMenu"),
                                    QStringLiteral("SlidingDrawer"), QStringLiteral("AlertWindow"),
                                    QStringLiteral("HoverPanel")};
    return !popups.contains(ATypeID);
}

// ---------------------------------------------------------------------------
// geometry

void TZorvComponent::SetWidth(float AValue)
{
    // The minimum counts only when both its sides are nonzero. A smaller width is refused, not
    // raised to the minimum: with a minimum of 40 x 20, setting 30 on a component 100 wide leaves
    // it at 100.
    if (FMinSize.width() != 0 && FMinSize.height() != 0 && AValue < FMinSize.width())
        return;
    if (AValue == FWidth)
        return;
    // The old area is repainted first, while the box still has its old size, and Qt requires
    // prepareGeometryChange before the bounding rectangle changes. The transform follows the new
    // width because its centre is a fraction of it. DoResized comes before the signal, so
    // listeners find the parts already laid out.
    RepaintWhereDrawn();
    prepareGeometryChange();
    FWidth = AValue;
    ApplyTransform();
    DoResized();
    // What follows the component's box (the selection frame) listens, as it does to x and y.
    emit widthChanged();
}

void TZorvComponent::SetHeight(float AValue)
{
    if (FMinSize.width() != 0 && FMinSize.height() != 0 && AValue < FMinSize.height())
        return;
    // An unchanged height ends here, so DoResized does not run and no signal is sent.
    if (AValue == FHeight)
        return;
    RepaintWhereDrawn();
    prepareGeometryChange();
    FHeight = AValue;
    ApplyTransform();
    DoResized();
    emit heightChanged();
}

// The two sides are set one after the other, so when both change DoResized runs twice, the first
// time with the new width and the old height. Each side is also tested against the minimum
// separately, so one may be accepted and the other refused.
void TZorvComponent::SetSize(const QSizeF &ASize)
{
    SetWidth(float(ASize.width()));
    SetHeight(float(ASize.height()));
}

void TZorvComponent::SetScaleX(float AValue)
{
    FScaleX = AValue;
    ApplyTransform();
}

void TZorvComponent::SetScaleY(float AValue)
{
    FScaleY = AValue;
    ApplyTransform();
}

// Changes only the angle used for drawing. FRotation, which PropertyToXML saves, stays as it is;
// SetRotation and SetRotationValue set both.
void TZorvComponent::SetRotateAngle(float AValue)
{
    const bool Changed = AValue != FRotateAngle;
    FRotateAngle = AValue;
    ApplyTransform();
    if (Changed)
        emit rotationChanged();
}

void TZorvComponent::SetRotationCenter(const QPointF &AValue)
{
    FRotationCenter = AValue;
    ApplyTransform();
}

void TZorvComponent::SetRotation(const TRange *ARange)
{
    FRotation.CopyFrom(ARange);
    SetRotateAngle(FRotation.Value());
}

void TZorvComponent::SetRotationValue(float AValue)
{
    // The value goes through the range first and is read back from it, so the angle drawn and the
    // one saved are the same number.
    FRotation.CopyFromNewDatas(AValue, -360, 360, 1);
    SetRotateAngle(FRotation.Value());
}

void TZorvComponent::ApplyTransform()
{
    // Scale first, then the rotation about the relative centre of the scaled box.
    QTransform t;
    // Unrotated and unscaled (most components, set several times while a page
    // loads): the steps below give the identity, which is what t already is.
    if (FRotateAngle != 0 || FScaleX != 1 || FScaleY != 1) {
        // The centre is a fraction of the scaled box: for a 200 x 100 box at scale 2 with centre
        // 0.5, 0.5 it is 200, 100. Qt applies the calls below to a point in reverse order, so
        // scaling comes first. The middle of the box, 100, 50, becomes 200, 100, which is the
        // centre itself and stays put under any angle.
        const QPointF c(FRotationCenter.x() * FWidth * FScaleX, FRotationCenter.y() * FHeight * FScaleY);
        t.translate(c.x(), c.y());
        t.rotate(FRotateAngle);
        t.translate(-c.x(), -c.y());
        t.scale(FScaleX, FScaleY);
    }
    // The graphics item makes its transform record on the first call even for
    // the transform it already has (none); every resize of an unrotated
    // component while a page loads would make one.
    if (t == transform())
        return;
    setTransform(t);
}

// The box in the parent's coordinates, without scale or rotation, as IntersectsWith also uses it.
// GetAbsoluteRect is the one that follows the transform.
QRectF TZorvComponent::GetValidBound() const
{
    return QRectF(X(), Y(), FWidth, FHeight);
}

bool TZorvComponent::IntersectsWith(const QRectF &R) const
{
    return R.intersects(QRectF(X(), Y(), FWidth, FHeight));
}

QRectF TZorvComponent::GetAbsoluteRect() const
{
    // For a turned component mapRectToScene gives the upright rectangle around the turned box,
    // which is larger than the box. The gap is then added along the scene's axes, multiplied by
    // the component's own scale: a gap of 4 at ScaleX 2 adds 8 on the left and on the right.
    const QRectF r = mapRectToScene(LocalRect());
    return r.adjusted(-FBoundGap * FScaleX, -FBoundGap * FScaleY, FBoundGap * FScaleX, FBoundGap * FScaleY);
}

bool TZorvComponent::PointInObjectLocal(float AX, float AY) const
{
    // Half-open rectangles: the right and bottom edges belong to the next band.
    auto in = [AX, AY](double l, double t, double r, double b) { return AX >= l && AX < r && AY >= t && AY < b; };
    // Tests the box and the four bands around it, the top and bottom ones including the corners.
    // With width 100 and gap 5, x = 100 falls in the right band and x = 105 is outside, while x =
    // -5 still belongs to the left band.
    const double L = 0, T = 0, R = FWidth, B = FHeight, g = FBoundGap;
    return in(L, T, R, B) || in(L - g, T - g, R + g, T) || in(L - g, B, R + g, B + g) || in(L - g, T, L, B) ||
           in(R, T, R + g, B);
}

void TZorvComponent::SetBoundGap(float AValue)
{
    // boundingRect includes the gap, so Qt has to be told before the gap changes, or its index
    // would keep the old rectangle.
    prepareGeometryChange();
    FBoundGap = AValue;
}

QRectF TZorvComponent::boundingRect() const
{
    return LocalRect().adjusted(-FBoundGap, -FBoundGap, FBoundGap, FBoundGap);
}

QPainterPath TZorvComponent::shape() const
{
    QPainterPath p;
    p.addRect(boundingRect());
    return p;
}

bool TZorvComponent::contains(const QPointF &APoint) const
{
    return PointInObjectLocal(float(APoint.x()), float(APoint.y()));
}

void TZorvComponent::paint(QPainter *APainter, const QStyleOptionGraphicsItem *, QWidget *)
{
    // From here on there is a picture on the canvas to clear when the component moves or changes
    // size; RepaintWhereDrawn does nothing until this is set.
    FDrawn = true;
    PaintComponent(*APainter);
}

QVariant TZorvComponent::itemChange(GraphicsItemChange AChange, const QVariant &AValue)
{
    // Both notices arrive before Qt applies the change, so the rectangle repainted is the one the
    // component is about to leave. They are sent only because the constructor sets
    // ItemSendsGeometryChanges.
    if (AChange == ItemPositionChange || AChange == ItemTransformChange)
        RepaintWhereDrawn();
    return QGraphicsObject::itemChange(AChange, AValue);
}

void TZorvComponent::RepaintWhereDrawn()
{
    // Never drawn (a page being built): nothing on the canvas to clear.
    if (!FDrawn || !isVisible())
        return;
    QGraphicsScene *s = scene();
    if (!s)
        return;
    // Child items may reach beyond the component's own box, so their area is cleared along with
    // it.
    QRectF r = boundingRect();
    if (!childItems().isEmpty())
        r |= childrenBoundingRect();
    // The scene hands the rectangle to its views now, not when it next handles its items; the
    // marks beside the component go with it.
    s->update(mapRectToScene(r) | MarksSceneRect());
}

void TZorvComponent::SetSizeModes(TComSizeModes AValue)
{
    if (AValue == FSizeModes)
        return;
    FSizeModes = AValue;
    Repaint();
}

void TZorvComponent::DoSetSizeLocked(bool AValue)
{
    if (AValue == FSizeLocked)
        return;
    FSizeLocked = AValue;
    // Locking stores the present size modes and empties them, and unlocking puts them back. While
    // the size is automatic the modes stay empty on unlocking, as the user may not drag the size
    // then either.
    if (AValue) {
        FNormalSizeMode = FSizeModes;
        SetSizeModes({});
    } else if (!FIsAutoSize) {
        SetSizeModes(FNormalSizeMode);
    }
    // The worker is told only when the class publishes a SizeLocked property, since other kinds
    // have no such row to refresh.
    if (metaObject()->indexOfProperty("SizeLocked") >= 0) {
        if (IPageWorker *w = GetPageWorker())
            w->NotifyPropertiesChange(this, {QStringLiteral("SizeLocked")}, false);
    }
    SetPropEnableOnInspector(QStringLiteral("IsAutoSize"), !FSizeLocked);
}

// There is no early return for an unchanged value, so the inspector rows are set again on each
// call, including the one from XMLToProperty. Automatic size and size lock exclude each other:
// each disables the other's row.
void TZorvComponent::SetIsAutoSize(bool AValue)
{
    FIsAutoSize = AValue;
    DoSetIsAutoSize(AValue);
    SetPropEnableOnInspector(QStringLiteral("SizeLocked"), !AValue);
    SetPropEnableOnInspector(QStringLiteral("Width"), !AValue);
    SetPropEnableOnInspector(QStringLiteral("Height"), !AValue);
}

void TZorvComponent::UpdateInspectorPropsEnabled()
{
    SetPropEnableOnInspector(QStringLiteral("SizeLocked"), !FIsAutoSize);
    SetPropEnableOnInspector(QStringLiteral("IsAutoSize"), !FSizeLocked);
    SetPropEnableOnInspector(QStringLiteral("VScrollProgress"), FIsShowVerticalbar);
    SetPropEnableOnInspector(QStringLiteral("HScrollProgress"), FIsShowHorizontalBar);
    // The editor gives such a component no size (it would not survive a load): shown read-only.
    if (IsSizeFixedWhenRead(this))
    {
        SetPropEnableOnInspector(QStringLiteral("Width"), false);
        SetPropEnableOnInspector(QStringLiteral("Height"), false);
    }
}

// The area inside both the skin's borders and the padding. A box of 100 x 40 with side borders of
// 6, top and bottom borders of 4 and padding of 2 gives a rectangle at 8, 6 of size 84 x 28.
// Nothing is clamped, so a box narrower than its margins gives a negative width.
QRectF TZorvComponent::GetSkinContentRect() const
{
    const QRectF local = LocalRect();
    if (!FModel)
        return local;
    const QMarginsF &p = FCanvasPadding;
    return QRectF(local.left() + FModel->L.width() + p.left(), local.top() + FModel->T.height() + p.top(),
                  local.width() - FModel->L.width() - FModel->R.width() - (p.left() + p.right()),
                  local.height() - FModel->T.height() - FModel->B.height() - (p.top() + p.bottom()));
}

// Takes off only the padding, not the skin's borders that GetSkinContentRect also removes.
// UpdateDefaultLinkArea uses it for the first link and entry.
QRectF TZorvComponent::GetPaddedRect() const
{
    const QRectF local = LocalRect();
    if (!FModel)
        return local;
    return local.marginsRemoved(FCanvasPadding);
}

// ---------------------------------------------------------------------------
// look and flags

void TZorvComponent::SetAlias(const QString &AValue)
{
    FAlias = AValue;
    Repaint();
}

void TZorvComponent::SetColor(quint32 AValue)
{
    if (AValue == FColor)
        return;
    FColor = AValue;
    Repaint();
}

void TZorvComponent::SetBorderColor(quint32 AValue)
{
    if (AValue == FBorderColor)
        return;
    FBorderColor = AValue;
    Repaint();
}

void TZorvComponent::SetBorderVisible(bool AValue)
{
    if (AValue == FBorderVisible)
        return;
    FBorderVisible = AValue;
    DoSetBorderVisible(AValue);
    Repaint();
}

void TZorvComponent::SetAlpha(const TRange *ARange)
{
    if (!ARange)
        return;
    FAlpha.CopyFrom(ARange);
    setOpacity(FAlpha.Value());
}

void TZorvComponent::SetAlphaValue(float AValue)
{
    FAlpha.CopyFromNewDatas(AValue, 0, 1, 0.1f);
    setOpacity(FAlpha.Value());
}

// FAlpha holds the real value and the percentage is worked out again on each read: 0.35 reads as
// 35, and SetAlpha100 divides by 100 on the way back.
TRange *TZorvComponent::GetAlpha100() const
{
    FAlpha100.CopyFromNewDatas(FAlpha.Value() * 100, 0, 100, 10);
    return FAlpha100.Object();
}

void TZorvComponent::SetAlpha100(TRange *ARange)
{
    if (!ARange)
        return;
    FAlpha.SetValue(ARange->Value() / 100);
    setOpacity(FAlpha.Value());
}

void TZorvComponent::SetStatus(TZorvComStatus2 AValue)
{
    if (AValue == FStatus)
        return;
    FStatus = AValue;
    Repaint();
}

void TZorvComponent::SetCaption(const QString &AValue)
{
    FCaption = AValue;
    NotifyPropertyChange(QStringLiteral("Caption"), AValue);
}

void TZorvComponent::SetRemarkText(const QString &AValue)
{
    if (AValue == FRemarkText)
        return;
    FRemarkText = AValue;
    UpdateRemarkFlag();
    Repaint();
}

void TZorvComponent::SetIsCommentCom(bool AValue)
{
    FIsCommentCom = AValue;
    Repaint();
}

void TZorvComponent::SetIsShow(bool AValue)
{
    FIsShow = AValue;
    // In preview a component that is hidden must not take clicks either, so FHitTest goes with it.
    // Showing it again does not simply set the flag but lets ApplyPreviewHitTest decide. Outside
    // preview the flag is not touched.
    if (FIsPreview && FHitTestChangedByIsShow) {
        if (AValue)
            ApplyPreviewHitTest();
        else
            FHitTest = false;
    }
    DoSetIsShow(AValue);
    Repaint();
}

void TZorvComponent::DoSetIsShow(bool AValue)
{
    NotifyPropertyChange(QStringLiteral("IsShow"), AValue);
}

void TZorvComponent::SetLocked(bool AValue)
{
    if (AValue == FIsLocked)
        return;
    FIsLocked = AValue;
    NotifyPropertyChange(QStringLiteral("Locked"), AValue);
    Repaint();
}

void TZorvComponent::SetCanMove(bool AValue)
{
    if (AValue == FCanMove)
        return;
    FCanMove = AValue;
    Repaint();
}

void TZorvComponent::SetIsSelected(bool AValue)
{
    // Clearing a selection walks every component of a group: only those whose look changes repaint.
    if (FIsSelected == AValue)
        return;
    FIsSelected = AValue;
    Repaint();
}

void TZorvComponent::SetIsHovered(bool AValue)
{
    FIsHovered = AValue;
    // The group hears only of the component that gains the hover; losing it changes just this
    // component's flag.
    if (AValue && ParentGroup())
        ParentGroup()->SetHoveredChild(this);
    Repaint();
}


void TZorvComponent::SetIsEditing(bool AValue)
{
    FIsEditing = AValue;
    // A Qt graphics item can take the keyboard focus only with this flag, so it is set before
    // DoSetIsEditing, where a kind may ask for the focus.
    setFlag(QGraphicsItem::ItemIsFocusable, AValue);
    DoSetIsEditing(AValue);
}

void TZorvComponent::SetIsMakingSnapShot(bool AValue)
{
    FIsMakeSnapshot = AValue;
    Repaint();
}

void TZorvComponent::SetIsDrawNoShowState(bool AValue)
{
    FIsDrawNoShowState = AValue;
    Repaint();
}

void TZorvComponent::SetLinkAreaOpacity(float AValue)
{
    FLinkAreaOpacity = AValue;
    DoSetLinkAreaOpacity();
    Repaint();
}

void TZorvComponent::PropChangedProc(const QString &APropName, const QVariant &AValue, const QVariant &AUndoValue,
                                     const QString &AState)
{
    if (OnPropChanged)
        OnPropChanged(this, APropName, AValue, AState, AUndoValue, false);
}

void TZorvComponent::doBeforeStopPreviewAction()
{
    if (OnBeforeStopPreviewFinished)
        OnBeforeStopPreviewFinished(this);
}

void TZorvComponent::doAfterInteractionFinish(bool)
{
    if (OnInteractionFinish)
        OnInteractionFinish(this);
}

void TZorvComponent::SetLinkFlagVisible(bool AValue)
{
    FLinkFlagVisible = AValue;
    Repaint();
}

void TZorvComponent::SetInteractiveFlagVisible(bool AValue)
{
    FInteractiveFlagVisible = AValue;
    Repaint();
}

void TZorvComponent::SetShowHorizontalScrollBar(bool AValue)
{
    FIsShowHorizontalBar = AValue;
    SetPropInitiaToInspector();
    Repaint();
}

void TZorvComponent::SetShowVerticalScrollBar(bool AValue)
{
    FIsShowVerticalbar = AValue;
    SetPropInitiaToInspector();
    Repaint();
}

void TZorvComponent::SetHScrollProgress(const TRange *ARange)
{
    FHorizontalProgress.CopyFrom(ARange);
    Repaint();
}

void TZorvComponent::SetVScrollProgress(const TRange *ARange)
{
    FVerticalProgress.CopyFrom(ARange);
    Repaint();
}

// ---------------------------------------------------------------------------
// z-order

void TZorvComponent::DoChangeZOrder(int ANewIndex, bool IsAddUndo)
{
    if (!ParentGroup())
        return;
    // The current place is looked up in the list and not taken from FZOrder, because an insertion
    // leaves the stored orders of the later siblings as they were.
    const int oldIndex = int(ParentGroup()->Items().indexOf(this));
    if (oldIndex < 0)
        return;
    // The component is in the list, so there is at least one item and the range is valid. Asking
    // for 7 in a group of three gives 2.
    ANewIndex = std::clamp(ANewIndex, 0, ParentGroup()->ItemCount() - 1);
    // Noted before the renumbering below overwrites it, as the undo command needs the former
    // value.
    const int oldZOrder = FZOrder;
    ParentGroup()->MoveItem(oldIndex, ANewIndex);
    FZOrder = ANewIndex;
    ParentGroup()->ResetComsZOrder();
    ParentGroup()->update();
    if (IsAddUndo) {
        if (IPageWorker *w = GetPageWorker())
            w->AddComZOrderUndoCommand(this, oldZOrder, ANewIndex);
    }
}

void TZorvComponent::BringtoFrontSelf()
{
    if (ParentGroup())
        DoChangeZOrder(ParentGroup()->ItemCount() - 1, false);
}

void TZorvComponent::SendToBackSelf()
{
    DoChangeZOrder(0, false);
}

// Does nothing when the component is already the last in the list. The target is the stored order
// plus the step, and DoChangeZOrder cuts it to the group's range.
void TZorvComponent::MoveZOrderForward(int AStep)
{
    if (ParentGroup() && ParentGroup()->Items().indexOf(this) < ParentGroup()->ItemCount() - 1)
        DoChangeZOrder(FZOrder + AStep, false);
}

void TZorvComponent::MoveZOrderBackward(int AStep)
{
    // AStep is added as it stands, so a move towards the back takes a negative step: from order 3,
    // -1 leads to 2.
    if (FZOrder > 0)
        DoChangeZOrder(FZOrder + AStep, false);
}

// ---------------------------------------------------------------------------
// listeners and inspector

void TZorvComponent::AddPropertyChangeNotify(const void *AKey, TZorvComPropertyChangeEvent AHandler)
{
    // One handler per key: a second registration under the same key is ignored and the first
    // stays. To replace a handler, remove the key first.
    for (const auto &entry : std::as_const(FPropertyChangeEventList)) {
        if (entry.first == AKey)
            return;
    }
    FPropertyChangeEventList.append({AKey, std::move(AHandler)});
}

void TZorvComponent::RemovePropertyChangeNotify(const void *AKey)
{
    FPropertyChangeEventList.removeIf([AKey](const auto &entry) { return entry.first == AKey; });
}

void TZorvComponent::NotifyPropertyChange(const QString &APropName, const QVariant &APropValue)
{
    const auto handlers = FPropertyChangeEventList; // a handler may unregister itself
    // The latest registration is called first. As the loop runs over a copy, a handler that
    // another one removes meanwhile is still called in this round, so whatever it captured must
    // stay alive until the loop ends.
    for (qsizetype i = handlers.size() - 1; i >= 0; --i)
        handlers[i].second(APropName, APropValue);
}

void TZorvComponent::SetPropVisibleOnInspector(const QString &APropName, bool AVisible, bool IsUpdateAtOnce)
{
    if (IPageWorker *w = GetPageWorker())
        w->ComVisibleChangeFromInspector(this, APropName, AVisible, IsUpdateAtOnce);
}

void TZorvComponent::SetPropEnableOnInspector(const QString &APropName, bool AEnable)
{
    if (IPageWorker *w = GetPageWorker())
        w->ComEnableChangeFromInspector(this, APropName, AEnable);
}

// ---------------------------------------------------------------------------
// XML

void TZorvComponent::PropertyToXML(pugi::xml_node ANode)
{
    // The node is emptied first, so anything to be added to it, as SaveToXmlNode does with the
    // kept parts, has to come afterwards.
    XmlClearNode(ANode);
    const QPointF scale = CurrentPageScale();
    XmlSetAttrStr(ANode, "controlID", FID);
    XmlSetAttrStr(ANode, "controlTypeID", FTypeID);
    XmlSetAttrBool(ANode, "isShow", FIsShow);
    // Free text is stored URL-encoded: the caption, alias, external address and remark.
    // XMLToProperty decodes the same four, so the two methods must change together.
    XmlSetAttrStr(ANode, "caption", URLEncodeSafe(FCaption));
    XmlSetAttrInt(ANode, "x", ScaledToXml(X(), scale.x()));
    XmlSetAttrInt(ANode, "y", ScaledToXml(Y(), scale.y()));
    XmlSetAttrInt(ANode, "w", ScaledToXml(FWidth, scale.x()));
    XmlSetAttrInt(ANode, "h", ScaledToXml(FHeight, scale.y()));
    XmlSetAttrInt(ANode, "measuredW", FMeasuredW);
    XmlSetAttrInt(ANode, "measuredH", FMeasuredH);
    XmlSetAttrInt(ANode, "zOrder", FZOrder);
    XmlSetAttrBool(ANode, "locked", FIsLocked);
    XmlSetAttrBool(ANode, "sizeLocked", FSizeLocked);

    pugi::xml_node props = ANode.append_child("controlProperties");
    pugi::xml_node basic = props.append_child("basic");
    XmlSetAttrStr(basic, "color", ColorToXmlStr(GetColor()));
    XmlSetAttrBool(basic, "borderVisible", FBorderVisible);
    XmlSetAttrStr(basic, "borderColor", ColorToXmlStr(FBorderColor));
    XmlSetAttrBool(basic, "isAutoSize", FIsAutoSize);
    XmlSetAttrStr(basic, "status", EnumToName(FStatus));
    XmlSetAttrFloat(basic, "opacity", FAlpha.Value());
    XmlSetAttrBool(basic, "isCommentCom", FIsCommentCom);
    XmlSetAttrBool(basic, "canMove", FCanMove);
    XmlSetAttrStr(basic, "alias", URLEncodeSafe(FAlias));
    XmlSetAttrFloat(basic, "rotation", FRotation.Value());

    WriteStates(props.append_child("states"));
    if (!FExternalURL.isEmpty())
        XmlSetChildStr(props, "externalURL", URLEncodeSafe(FExternalURL));
    if (!FRemarkText.isEmpty())
        XmlSetChildStr(props, "remarkText", URLEncodeSafe(FRemarkText));
    XmlSetChildBool(props, "verticalScrollbarShow", FIsShowVerticalbar);
    // Scroll progress is cut to a whole number, not rounded like positions and sizes: 30.9 is
    // saved as 30.
    XmlSetChildInt(props, "verticalScrollbarProgress", TruncToInt(FVerticalProgress.Value()));
    XmlSetChildBool(props, "horizontalScrollbarShow", FIsShowHorizontalBar);
    XmlSetChildInt(props, "horizontalScrollbarProgress", TruncToInt(FHorizontalProgress.Value()));

    FLinks.ExportToXML(props.append_child("links"));
    FInteractiveEntries.ExportXml(props.append_child("interactiveData"), FID);
}

void TZorvComponent::WriteStates(pugi::xml_node AStates) const
{
    for (const TZorvComState *state : std::as_const(FStates)) {
        pugi::xml_node n = AStates.append_child("state");
        XmlSetAttrStr(n, "propName", state->PropName());
        XmlSetAttrStr(n, "stateType", state->StateType());
        XmlSetAttrBool(n, "isChecked", state->IsChecked);
        QString text = InteractiveValueToText(state->Value);
        if (IsTextProp(state->PropName()))
            text = URLEncodeSafe(text);
        XmlSetAttrStr(n, "value", text);
        // The type code travels with the text, because ReadStates needs it to turn the text back
        // into a value of the same kind.
        XmlSetAttrInt(n, "varType", InteractiveVarTypeOf(state->Value));
    }
}

// Names what the base class reads and writes in a component's element. Both the taking and the
// writing back of kept XML work from this list, so an attribute or child added to PropertyToXML
// and XMLToProperty belongs here too.
const TZorvXmlReadNames &TZorvComponent::BaseXmlReadNames()
{
    static const TZorvXmlReadNames names(
        nullptr,
        {.ControlAttributes = {"controlID", "controlTypeID", "isShow", "caption", "x", "y", "w", "h", "measuredW",
                               "measuredH", "zOrder", "locked", "sizeLocked"},
         .ControlChildren = {"controlProperties"},
         .PropertiesAttributes = {},
         .PropertiesChildren = {"basic", "states", "externalURL", "remarkText", "verticalScrollbarShow",
                                "verticalScrollbarProgress", "horizontalScrollbarShow", "horizontalScrollbarProgress",
                                "links", "interactiveData"},
         .BasicAttributes = {"color", "borderVisible", "borderColor", "isAutoSize", "status", "opacity", "isCommentCom",
                             "canMove", "alias", "rotation"}});
    return names;
}

void TZorvComponent::SaveToXmlNode(pugi::xml_node ANode)
{
    PropertyToXML(ANode);
    // The kept parts go in last because PropertyToXML clears the node. A kind whose XmlReadNames
    // gives null writes only its own properties.
    if (FKeptXml)
        if (const TZorvXmlReadNames *names = XmlReadNames())
            FKeptXml->WriteInto(ANode, *names);
}

// Restores what PropertyToXML wrote, except the ID and type ID. Missing control attributes fall
// back to defaults, but without a controlProperties child the look, states, links and entries keep
// what they had. Size is set near the end, through the setters, so DoResized runs with the look
// already read.
void TZorvComponent::XMLToProperty(pugi::xml_node ANode)
{
    // Taken first, so that a kind's own reading never sees the kept copies.
    if (const TZorvXmlReadNames *names = XmlReadNames())
        FKeptXml = TZorvKeptXml::Take(ANode, *names);

    // Each element's attributes and children are gathered in one pass, then
    // read in the order the setters below have always been called in.
    enum { CaCaption, CaIsShow, CaX, CaY, CaW, CaH, CaMeasuredW, CaMeasuredH, CaZOrder, CaLocked, CaSizeLocked, CaCount };
    // The names stand in the order of the enumerators above, since each result lands in ca at the
    // index of its name: "w" is the fifth name and CaW is 4. A name added to one list has to go to
    // the same place in the other.
    static const TXmlNameSet controlAttrs{"caption", "isShow", "x", "y", "w", "h", "measuredW", "measuredH",
                                          "zOrder", "locked", "sizeLocked"};
    pugi::xml_attribute ca[CaCount];
    XmlCollectAttrs(ANode, controlAttrs, ca);

    const QPointF scale = CurrentPageScale();
    // A caption that is present but empty stays empty; only a missing one is replaced by the
    // display name.
    if (ca[CaCaption])
        FCaption = URLDecodeSafe(XmlAttrStr(ca[CaCaption]));
    else
        FCaption = GetDisplayName();
    FIsShow = XmlAttrBool(ca[CaIsShow], true);
    // A number too large for a float reads as the default, as unreadable text
    // does; one beyond the file's whole numbers as the nearest they hold, which
    // is what a save writes (a part placed from the larger one would move).
    auto finite = [](float v) {
        return std::isfinite(v) ? std::clamp(v, float(std::numeric_limits<int>::min()), float(std::numeric_limits<int>::max()))
                                : 0.0f;
    };
    const float rawX = finite(XmlAttrFloat(ca[CaX], 0));
    const float rawY = finite(XmlAttrFloat(ca[CaY], 0));
    const float rawW = finite(XmlAttrFloat(ca[CaW], 0));
    const float rawH = finite(XmlAttrFloat(ca[CaH], 0));
    FMeasuredW = XmlAttrInt(ca[CaMeasuredW], 0);
    FMeasuredH = XmlAttrInt(ca[CaMeasuredH], 0);
    FZOrder = XmlAttrInt(ca[CaZOrder], 0);
    FIsLocked = XmlAttrBool(ca[CaLocked], false);
    SetSizeLocked(XmlAttrBool(ca[CaSizeLocked], false));

    FHitTest = true;

    bool linksRead = false, entriesRead = false;
    // Only the first read reuses the defaults, even one that fails half-way
    // (the component stays where it was built): the default link and entry
    // the element did not replace get their area IDs on every way out.
    const bool reuseDefaults = std::exchange(FFirstReadReusesDefaults, false);
    struct TDefaultIDs
    {
        TZorvComponent &Com;
        // References and not copies: the two read flags are still false when the guard is made and
        // turn true further down, and the destructor has to see their final values.
        const bool &Reuse, &LinksRead, &EntriesRead;
        ~TDefaultIDs()
        {
            if (!Reuse)
                return;
            if (!LinksRead)
                for (TZorvLink *link : Com.FLinks.Items())
                    if (link->Area().ID.isEmpty())
                        link->Area().ID = TZorvLinkArea().ID;
            if (!EntriesRead)
                for (TInteractiveEntry *entry : Com.FInteractiveEntries.Items())
                    if (entry->Area().ID.isEmpty())
                        entry->Area().ID = TZorvLinkArea().ID;
        }
    };
    const TDefaultIDs defaultIDs{*this, reuseDefaults, linksRead, entriesRead};
    if (pugi::xml_node props = ANode.child("controlProperties")) {
        enum { PcBasic, PcStates, PcExternalURL, PcRemarkText, PcVShow, PcVProgress, PcHShow, PcHProgress, PcLinks,
               PcEntries, PcCount };
        static const TXmlNameSet propChildren{"basic", "states", "externalURL", "remarkText", "verticalScrollbarShow",
                                              "verticalScrollbarProgress", "horizontalScrollbarShow",
                                              "horizontalScrollbarProgress", "links", "interactiveData"};
        pugi::xml_node pc[PcCount];
        if (XmlCollectChildren(props, propChildren, pc)) {
            // A processing instruction bears one of the names: these four take
            // whatever node comes first, as pugixml's child() does.
            pc[PcBasic] = props.child("basic");
            pc[PcStates] = props.child("states");
            pc[PcLinks] = props.child("links");
            pc[PcEntries] = props.child("interactiveData");
        }
        enum { BaColor, BaBorderVisible, BaBorderColor, BaIsAutoSize, BaStatus, BaOpacity, BaRotation, BaIsCommentCom,
               BaCanMove, BaAlias, BaCount };
        // Paired with the enumerators by position, as for the control attributes; rotation follows
        // opacity in both lists.
        static const TXmlNameSet basicAttrs{"color", "borderVisible", "borderColor", "isAutoSize", "status",
                                            "opacity", "rotation", "isCommentCom", "canMove", "alias"};
        pugi::xml_attribute ba[BaCount];
        // An element without <basic> reads as the defaults; the element is never changed.
        const pugi::xml_node basic = pc[PcBasic];
        XmlCollectAttrs(basic, basicAttrs, ba);
        SetColor(XmlUtf8ToColorDef(ba[BaColor].value(), 0xFFFFFFFF));
        SetBorderVisible(XmlAttrBool(ba[BaBorderVisible], false));
        SetBorderColor(XmlUtf8ToColorDef(ba[BaBorderColor].value(), 0xFF666666));
        SetIsAutoSize(XmlAttrBool(ba[BaIsAutoSize], false));
        // Set past SetStatus, as the Repaint at the end of the method covers it.
        FStatus = EnumFromUtf8Name<TZorvComStatus2>(ba[BaStatus].value());
        SetAlphaValue(XmlAttrFloat(ba[BaOpacity], 1));
        SetRotationValue(XmlAttrFloat(ba[BaRotation], 0));

        // Has to follow the opacity: an Alpha100 state without a usable type code takes its value
        // from FAlpha.
        ReadStates(pc[PcStates]);

        FIsCommentCom = XmlAttrBool(ba[BaIsCommentCom], false);
        FCanMove = XmlAttrBool(ba[BaCanMove], true);
        FAlias = URLDecodeSafe(XmlAttrStr(ba[BaAlias]));
        SetExternalURL(URLDecodeSafe(XmlTextStr(pc[PcExternalURL])));
        FRemarkText = URLDecodeSafe(XmlTextStr(pc[PcRemarkText]));
        FIsShowVerticalbar = XmlTextBool(pc[PcVShow], false);
        FVerticalProgress.SetValue(XmlTextFloat(pc[PcVProgress], 30));
        FIsShowHorizontalBar = XmlTextBool(pc[PcHShow], false);
        FHorizontalProgress.SetValue(XmlTextFloat(pc[PcHProgress], 30));

        if (pugi::xml_node links = pc[PcLinks]) {
            linksRead = true;
            FLinks.ImportFromXML(links, reuseDefaults);
            // The imported links did not go through SetUpNewLink, which attaches this callback, so
            // it is set here on each of them.
            for (TZorvLink *link : FLinks.Items())
                link->OnLinkChange = [this](TZorvLink *) { Repaint(); };
            // Comes after the import, so outside the mobile and pad platforms it overrides the
            // animation that the file names.
            if (!IsMobilePlatform())
                FLinks.SetAnimate(AmNone);
        }
        if (pugi::xml_node entries = pc[PcEntries]) {
            entriesRead = true;
            FInteractiveEntries.ImportXml(entries, FID, reuseDefaults);
        }
    }

    // -1 stands for the catalogue's measured size at every page scale.
    SetWidth(rawW == -1 ? float(FMeasuredW) : float(rawW * scale.x()));
    SetHeight(rawH == -1 ? float(FMeasuredH) : float(rawH * scale.y()));
    setPos(rawX * scale.x(), rawY * scale.y());
    Repaint();
}

void TZorvComponent::ReadStates(pugi::xml_node AStates)
{
    enum { SaPropName, SaStateType, SaIsChecked, SaValue, SaVarType, SaCount };
    static const TXmlNameSet stateAttrs{"propName", "stateType", "isChecked", "value", "varType"};
    for (pugi::xml_node n = AStates.first_child(); n; n = n.next_sibling()) {
        if (n.type() != pugi::node_element)
            continue;
        pugi::xml_attribute sa[SaCount];
        XmlCollectAttrs(n, stateAttrs, sa);
        // Held by unique_ptr until it joins the list, so a value that cannot be converted raises
        // without leaking the state. The states read before it stay in FStates.
        auto state = std::make_unique<TZorvComState>(XmlAttrStr(sa[SaPropName]), XmlAttrStr(sa[SaStateType]));
        state->IsChecked = XmlAttrBool(sa[SaIsChecked], false);
        QString text = XmlAttrStr(sa[SaValue]);
        if (IsTextProp(state->PropName()))
            text = URLDecodeSafe(text);
        const int varType = XmlAttrInt(sa[SaVarType], 0);
        // With one of these four codes the text must convert. For any other code an Alpha100 state
        // ignores its text and takes the present opacity: 0.5 gives 50.
        const bool typed = varType == 3 || varType == 20 || varType == 11 || varType == 4;
        if (!typed && state->PropName() == QLatin1String("Alpha100")) {
            state->Value = FAlpha.Value() * 100;
        } else if (!InteractiveValueFromText(text, varType, state->Value)) {
            RaiseConvert(text, varType);
        }
        FStates.append(state.release());
    }
}

pugi::xml_node TZorvComponent::GetXmlNode()
{
    IPageWorker *w = GetPageWorker();
    pugi::xml_document &doc = w ? w->ScratchXmlDocument() : FallbackScratch();
    // The document is reused, so the node returned is good only until the next call that uses the
    // same scratch document. Copy out of it what has to last longer.
    doc.reset();
    pugi::xml_node node = doc.append_child("control");
    SaveToXmlNode(node);
    return node;
}

void TZorvComponent::SetXmlNode(pugi::xml_node ANode)
{
    // Checked before anything is read, so an element of another type leaves the component
    // unchanged.
    if (!XmlUtf8Equals(ANode.attribute("controlTypeID").value(), FTypeID))
        throw EHalvikError(QStringLiteral("Type different, cannot set this value to component xml data."));
    XMLToProperty(ANode);
}

// ---------------------------------------------------------------------------
// property access by name

QVariant TZorvComponent::GetPropObjectValue(const QString &APropName, QObject *AObject) const
{
    if (!AObject)
        return QVariant();
    if (auto *undo = dynamic_cast<IUndoObject *>(AObject))
        return undo->ToValue();
    // An icon enumeration travels as the key of its value, or as the text of its set;
    // SetComponentPropValue takes the same form back.
    if (qobject_cast<TIconEnum *>(AObject)) {
        const QMetaProperty p = FirstEnumProperty(AObject);
        if (p.isValid()) {
            const QVariant v = p.read(AObject);
            if (p.isEnumType())
                return QString::fromLatin1(p.enumerator().valueToKey(v.toInt()));
            return v.toString();
        }
        return QVariant();
    }
    throw EHalvikError(QStringLiteral("please check TypeID: ") + FTypeID + QStringLiteral(", PropName: ") + APropName);
}

// Reads a property in the form that states and interactions store: enumerations as names, objects
// as their plain value. An unknown name and a failed read both give an empty QVariant, but only
// the failure is logged.
QVariant TZorvComponent::GetComponentPropValue(const QString &APropName)
{
    try {
        const QMetaProperty p = FindComProperty(metaObject(), APropName);
        if (!p.isValid())
            return QVariant();
        QVariant v = p.read(this);
        // Names are used instead of numbers; the members of a flag set are joined by "|", which
        // SetComponentPropValue accepts again.
        if (const QMetaEnum e = PropEnum(p); e.isValid())
            return QString::fromLatin1(e.isFlag() ? e.valueToKeys(v.toInt()) : QByteArray(e.valueToKey(v.toInt())));
        if (v.metaType().flags().testFlag(QMetaType::PointerToQObject))
            return GetPropObjectValue(QLatin1String(p.name()), v.value<QObject *>());
        return v;
    } catch (const std::exception &) {
        WriteLog(QStringLiteral("GetComponentPropValue error: TypeID = ") + FTypeID + QStringLiteral(" PropName = ") +
                 APropName);
        return QVariant();
    }
}

// Converts the value according to the kind of the property: object, 32-bit colour, enumeration, or
// whatever QVariant can convert. An unknown or read-only property and a value that does not
// convert are passed over silently, so callers get no sign of failure.
void TZorvComponent::SetComponentPropValue(const QString &APropName, const QVariant &AValue)
{
    const QMetaProperty p = FindComProperty(metaObject(), APropName);
    if (!p.isValid() || !p.isWritable())
        return;
    IPageWorker *w = GetPageWorker();
    // Raised only for the duration of the write. The catch below lets control reach the line that
    // lowers it again even when a setter throws a standard exception.
    if (w)
        w->SetIsValueFromInspector(true);
    try {
        if (p.metaType().flags().testFlag(QMetaType::PointerToQObject)) {
            QObject *obj = p.read(this).value<QObject *>();
            if (auto *undo = dynamic_cast<IUndoObject *>(obj)) {
                undo->ParseValue(AValue);
                // Writing the same object back runs the property's setter. Parsing alone would
                // change the range object but not what follows from it, such as the transform
                // after a new rotation.
                p.write(this, QVariant::fromValue(obj));
            } else if (qobject_cast<TIconEnum *>(obj)) {
                const QMetaProperty ep = FirstEnumProperty(obj);
                if (ep.isValid()) {
                    if (ep.isEnumType()) {
                        const int v = EnumValueFromName(ep.enumerator(), AValue.toString());
                        ep.write(obj, v);
                    } else {
                        ep.write(obj, AValue.toString());
                    }
                    p.write(this, QVariant::fromValue(obj));
                }
            }
        } else if (p.metaType().id() == QMetaType::UInt) {
            // Colours: the low 32 bits of the number, so values above $7FFFFFFF are kept.
            bool ok = false;
            // The signed reading comes first, so -1 becomes 0xFFFFFFFF and 4294901760 becomes
            // 0xFFFF0000. The unsigned one below is for numbers beyond the signed 64-bit range.
            qint64 n = AValue.toLongLong(&ok);
            if (!ok) {
                const quint64 u = AValue.toULongLong(&ok);
                n = qint64(u);
            }
            if (ok)
                p.write(this, quint32(quint64(n) & 0xFFFFFFFFu));
        } else if (const QMetaEnum e = PropEnum(p); e.isValid()) {
            bool isNumber = false;
            const int n = AValue.toInt(&isNumber);
            int v = n;
            // Text such as "a, b" becomes "a|b" before the lookup, and empty text means the empty
            // set. When a name is unknown the property's present value is written back, so a
            // partly understood set is not applied.
            if (e.isFlag() && (AValue.typeId() == QMetaType::QString || !isNumber)) {
                // A set travels as its member names, joined by "|" or, from the property panel, by ",".
                const QByteArray keys = AValue.toString().replace(u',', u'|').remove(u' ').toLatin1();
                bool ok = true;
                v = keys.isEmpty() ? 0 : e.keysToValue(keys.constData(), &ok);
                if (!ok)
                    v = p.read(this).toInt();
            } else if (AValue.typeId() == QMetaType::QString || !isNumber) {
                v = EnumValueFromName(e, AValue.toString());
            }
            // Wraps the number in the property's own enumeration type, so the write does not
            // depend on a conversion from int.
            QVariant ev(p.metaType(), &v);
            p.write(this, ev);
        } else {
            QVariant v = AValue;
            if (v.convert(p.metaType()))
                p.write(this, v);
        }
    } catch (const std::exception &) {
        // The property keeps its value.
    }
    if (w)
        w->SetIsValueFromInspector(false);
}

// ---------------------------------------------------------------------------
// links and external address

TRange *TZorvComponent::GetLinkAniDuration() const
{
    // FLinks holds the duration and this range is only its view, refreshed on each read. The
    // setter rounds to a whole number, so 300.6 is read back as 301.
    FLinkAniDuration.SetValue(float(FLinks.AnimateDuration()));
    return FLinkAniDuration.Object();
}

void TZorvComponent::SetLinkAniDuration(TRange *ARange)
{
    if (!ARange)
        return;
    FLinks.SetAnimateDuration(qint32(std::nearbyint(ARange->Value())));
    FLinkAniDuration.CopyFrom(ARange);
}

void TZorvComponent::SetXMLStrToLinkList(const QString &AText)
{
    FLinks.ImportFromXMLStr(AText);
    for (TZorvLink *link : FLinks.Items())
        link->OnLinkChange = [this](TZorvLink *) { Repaint(); };
    if (IPageWorker *w = GetPageWorker())
        w->NotifyPropertiesChange(this, {QStringLiteral("LinkContent")}, false);
}

TZorvLink *TZorvComponent::____AddLink(const QString &ATargetPageID, const TZorvLinkArea *AArea)
{
    return SetUpNewLink(FLinks.Add(), ATargetPageID, AArea);
}

TZorvLink *TZorvComponent::SetUpNewLink(TZorvLink *link, const QString &ATargetPageID, const TZorvLinkArea *AArea)
{
    // Target and area are filled in before the callback is attached, so setting up a new link
    // causes no repaint. The callback captures this component, which is sound because the links
    // are its own member. InitNewLink comes last and sees the finished link.
    link->SetTargetPageID(ATargetPageID);
    if (AArea)
        link->Area().Assign(*AArea);
    else
        link->Area().Coords = LocalRect();
    link->OnLinkChange = [this](TZorvLink *) { Repaint(); };
    InitNewLink(link);
    return link;
}

TInteractiveEntry *TZorvComponent::____AddEntry(const TZorvLinkArea *AArea)
{
    return SetUpNewEntry(FInteractiveEntries.Add(), AArea);
}

TInteractiveEntry *TZorvComponent::SetUpNewEntry(TInteractiveEntry *entry, const TZorvLinkArea *AArea)
{
    if (AArea)
        entry->Area().Assign(*AArea);
    else
        entry->Area().Coords = LocalRect();
    return entry;
}

void TZorvComponent::ClearInteractiveDatas()
{
    FInteractiveEntries.Clear();
    // The list is not left empty: the entry for the whole component returns at once, and
    // UpdateDefaultLinkArea relies on finding it at index 0.
    AddWholeAreaEntry();
}

// Links to the given page lose their target and area but stay in the list, so the indexes by which
// SyncEntryAreaWithLink pairs links with entries do not shift. An empty ID is turned away first,
// as it would match the links that have no target.
void TZorvComponent::EmptyLink(const QString &ATargetPageID)
{
    if (ATargetPageID.isEmpty())
        return;
    for (TZorvLink *link : FLinks.Items()) {
        if (link->TargetPageID() == ATargetPageID) {
            link->SetTargetPageID(QString());
            link->Area().Coords = QRectF(0, 0, 0, 0);
        }
    }
    Repaint();
}

void TZorvComponent::UpdateDefaultLinkArea()
{
    // Only the first link and the first entry count as covering the whole component; later ones
    // keep the areas they were given.
    const QRectF padded = GetPaddedRect();
    if (FLinks.Count() > 0)
        FLinks.Items(0)->Area().Coords = padded;
    if (FInteractiveEntries.Count() > 0)
        FInteractiveEntries.Items(0)->Area().Coords = padded;
}

void TZorvComponent::SyncEntryAreaWithLink(int AIndex)
{
    // Links and entries are paired by index, and an index missing from either list is ignored.
    // Only coordinates and shape are copied, so the entry's area keeps its own ID.
    if (AIndex < 0 || AIndex >= FLinks.Count() || AIndex >= FInteractiveEntries.Count())
        return;
    TZorvLinkArea &entryArea = FInteractiveEntries.Items(AIndex)->Area();
    const TZorvLinkArea &linkArea = FLinks.Items(AIndex)->Area();
    entryArea.Coords = linkArea.Coords;
    entryArea.Shape = linkArea.Shape;
}

QString TZorvComponent::QueryCanSetAsInteractiveTarget(TInteractiveEntry *AEntry, const QString &AEventType,
                                                       const QString &, TZorvComponent *ATargetCom)
{
    if (!ATargetCom)
        return QString();
    // An empty result means the target is allowed. The popup test comes second and its message
    // replaces the first: within one entry and event a popup panel can be the target only once.
    // The wording names the entry only when there is more than one.
    QString reason;
    if (!ATargetCom->IsSupportSetAsTarget())
        reason = MessageTable[msgInteractionNotSuportAsTarget];
    if (AEntry && ATargetCom->inherits("TZorvPopupPanelBase") && AEntry->FindTarget(AEventType, ATargetCom->ID())) {
        if (FInteractiveEntries.Count() <= 1)
            reason = FormatMsg(msgInteractionNotSupportPopupPanelUnique, {GetDisplayName()});
        else
            reason = FormatMsg(msgInteractionNotSupportPopupPanelUniqueEntry, {GetDisplayName(), AEntry->Title});
    }
    return reason;
}

void TZorvComponent::AddInteractiveCmd(TInteractiveEntry *AEntry, const QString &AEventType,
                                       TInteractiveRecord &ARecord, bool IsChecked, const QString &ACommandName,
                                       TZorvComponent *ATargetCom)
{
    if (!AEntry || !ATargetCom)
        throw EHalvikError(QStringLiteral("A entry parameter must be assigned."));
    ARecord = AEntry->CreateNewTarget(AEventType, ATargetCom->ID(), true);
    ARecord.EntryIndex = FInteractiveEntries.GetIndexByItem(AEntry);
    auto command = std::make_shared<TInteractiveCommand>();
    // Copied into a new command, so checking it here does not alter the target's own list of
    // supported commands. A name the target does not offer still gives a command, holding just
    // that name.
    if (const TInteractiveCommand *supported = ATargetCom->InteractiveCmdsSupportedView().FindByName(ACommandName))
        command->Assign(*supported);
    else
        command->CmdName = ACommandName;
    if (IsChecked)
        command->IsChecked = true;
    // The record and the target hold the same command object, so a later change through one is
    // seen through the other.
    ARecord.Command = command;
    if (TInteractiveTarget *target = ARecord.Target.get()) {
        target->SetTargetCom(ATargetCom);
        target->IsAutoRecovery = false;
        target->CommandItems.Add(command);
    }
}

void TZorvComponent::RemoveInteractiveTargetByID(const QString &ATargetID)
{
    // The remembered record is cleared as well, or it would go on holding a target that the
    // entries no longer have.
    if (!LastInteractiveRec.Target || LastInteractiveRec.Target->TargetID == ATargetID)
        LastInteractiveRec.Clear();
    for (TInteractiveEntry *entry : FInteractiveEntries.Items())
        entry->RemoveTargetByID(ATargetID);
}

void TZorvComponent::RestorePropsForInteraction()
{
    for (const TPropNameValue &pv : std::as_const(FInteractivePropDictionary)) {
        // The one property named in FIgnoreRestorePropName keeps the value that the interaction
        // gave it.
        if (pv.PropName != FIgnoreRestorePropName)
            SetComponentPropValue(pv.PropName, pv.Value);
    }
}

void TZorvComponent::SetExternalURL(const QString &AValue)
{
    if (AValue.isEmpty()) {
        FExternalURL.clear();
        return;
    }
    if (AValue.startsWith(QLatin1String("file:///"))) {
        FExternalURL = QString(AValue).replace(u'\\', u'/');
        return;
    }
    // Looks at the disk, so the same text can become a file address on one machine and be parsed
    // as a web address on another. The case above comes first because text already in file form
    // would not be found as a path.
    if (QFileInfo::exists(AValue)) {
        FExternalURL = QUrl::fromLocalFile(QString(AValue).replace(u'\\', u'/')).toString();
        return;
    }
    const QUrl url(AValue, QUrl::TolerantMode);
    // The prefix is added only to text that QUrl rejects even in tolerant mode.
    FExternalURL = url.isValid() ? url.toString() : QStringLiteral("http://") + AValue;
}

// ---------------------------------------------------------------------------
// states

void TZorvComponent::ApplyState(const QString &AStateType)
{
    // While content panel data is loading, states are not applied. Composite components are left
    // out by this method and by the restoring and saving ones below, so the four must keep the
    // same test.
    if (IPageWorker *w = GetPageWorker(); w && w->IsLoadingContentPanelData())
        return;
    if (dynamic_cast<ICompositeCom *>(this))
        return;
    for (TZorvComState *state : std::as_const(FStates)) {
        if (state->IsChecked && state->StateType() == AStateType)
            SetComponentPropValue(state->PropName(), state->Value);
    }
    FIsInState = true;
}

void TZorvComponent::RestoreState(const QString &AStateType)
{
    if (dynamic_cast<ICompositeCom *>(this))
        return;
    // Writes back what SaveStatesOldValues recorded. Only the checked states of this type are
    // touched, just as ApplyState changed only those.
    for (TZorvComState *state : std::as_const(FStates)) {
        if (state->IsChecked && state->StateType() == AStateType)
            SetComponentPropValue(state->PropName(), state->OldValue);
    }
    FIsInState = false;
}

void TZorvComponent::RestoreAllStates()
{
    if (dynamic_cast<ICompositeCom *>(this))
        return;
    for (TZorvComState *state : std::as_const(FStates)) {
        if (state->IsChecked)
            SetComponentPropValue(state->PropName(), state->OldValue);
    }
    FIsInState = false;
}

// Has to run while no state is applied, before ApplyState. Run later, it would record the state's
// own values as the old ones, and a restore would change nothing.
void TZorvComponent::SaveStatesOldValues()
{
    if (dynamic_cast<ICompositeCom *>(this))
        return;
    for (TZorvComState *state : std::as_const(FStates)) {
        if (state->IsChecked)
            state->OldValue = GetComponentPropValue(state->PropName());
    }
    FIsInState = false;
}

// True only when there is at least one state and each of them is checked: three states with one
// unchecked give false.
bool TZorvComponent::HasCheckedStates() const
{
    if (FStates.isEmpty())
        return false;
    for (const TZorvComState *state : std::as_const(FStates)) {
        if (!state->IsChecked)
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// interaction events

void TZorvComponent::AddSupportedEvent(QList<TEventReco> &AList, const QString &AEventType, const QString &ACaption,
                                       TEventCategory ACategory, bool IsMust)
{
    TEventReco reco;
    reco.EventType = AEventType;
    reco.EventCaption = ACaption;
    reco.EventCategory = ACategory;
    reco.IsMust = IsMust;
    AList.append(reco);
}

void TZorvComponent::FillEventsSupported(QList<TEventReco> &AList)
{
    AddSupportedEvent(AList, QStringLiteral("atClick"), MessageTable[msgEventClick], ecBasic, false);
    // Mobile and pad pages offer a long press in place of the right click and double click.
    if (IsMobilePlatform()) {
        AddSupportedEvent(AList, QStringLiteral("atLongPress"), MessageTable[msgEventLongPress], ecBasic, false);
    } else {
        AddSupportedEvent(AList, QStringLiteral("atRightClick"), MessageTable[msgEventRightClick], ecBasic, false);
        AddSupportedEvent(AList, QStringLiteral("atDoubleClick"), MessageTable[msgEventDoubleClick], ecBasic, false);
    }
    AddSupportedEvent(AList, QStringLiteral("atLoad"), MessageTable[msgEventLoad], ecBasic, false);
}

QList<TEventReco> TZorvComponent::QueryInteractiveEventsSupported(TZorvComponent *ATargetCom)
{
    QList<TEventReco> events;
    FillEventsSupported(events);
    if (!ATargetCom)
        return events;
    QList<TEventReco> allowed;
    ATargetCom->FillEventsAllowedAsTarget(allowed);
    // Keeps the events that the target also accepts, along with those marked as a must. For a
    // target that allows only the click, a desktop component's click, right click, double click
    // and load come down to click.
    events.removeIf([&allowed](const TEventReco &e) {
        if (e.IsMust)
            return false;
        for (const TEventReco &a : std::as_const(allowed)) {
            // Events are matched by caption and not by type, so both lists have to take their
            // captions from the same message texts.
            if (a.EventCaption == e.EventCaption)
                return false;
        }
        return true;
    });
    return events;
}

// ---------------------------------------------------------------------------
// group base

TZorvGroupBase::~TZorvGroupBase()
{
    // Taken, not copied and cleared: clearing a shared list allocates a new one.
    const QList<TZorvComponent *> items = std::exchange(FItems, {});
    for (qsizetype i = items.size() - 1; i >= 0; --i) {
        TZorvComponent *com = items[i];
        // Clearing the link keeps the child's destructor from calling back into a group that is
        // itself being destroyed. The children go here, before the QGraphicsItem destructor runs;
        // each one leaves its parent item as it dies, so Qt does not delete it a second time.
        com->SetParentGroupLink(nullptr);
        delete com;
    }
}

void TZorvGroupBase::FreeRemovedChild(TZorvComponent *ACom)
{
    // The child's destructor would look for itself in the list it is no
    // longer in, a whole scan per child; freeing a group's children one by one
    // would cost O(n^2). Its item parent is still dropped by QGraphicsItem.
    ACom->SetParentGroupLink(nullptr);
    delete ACom;
}

void TZorvGroupBase::InsertItem(TZorvComponent *ACom, int AIndex)
{
    // Null and a component already in the list are ignored; an index outside the list means the
    // end. The component is not taken out of a former group's list, so that has to happen before
    // the call.
    if (!ACom || FItems.contains(ACom))
        return;
    if (AIndex < 0 || AIndex > ItemCount())
        AIndex = ItemCount();
    FItems.insert(AIndex, ACom);
    ACom->SetParentGroupLink(this);
    ACom->setParentItem(this);
    // Only the new item's stored order is set. Inserting C at 0 before A (0) and B (1) leaves the
    // orders 0, 0, 1 until ResetComsZOrder runs, while the drawing is already right through the
    // z-values below.
    ACom->FZOrder = AIndex;
    // Drawing follows the list; the stored z-orders are renumbered by the group's own operations.
    for (int i = 0; i < ItemCount(); ++i)
        FItems[i]->setZValue(FItems[i]->StackZValue(i));
}

// Detaches the child without deleting it, so the caller owns it afterwards. A component that is
// not in the list is left alone, links included.
void TZorvGroupBase::RemoveItem(TZorvComponent *ACom)
{
    if (FItems.removeOne(ACom)) {
        ACom->setParentItem(nullptr);
        ACom->SetParentGroupLink(nullptr);
    }
}

void TZorvGroupBase::MoveItem(int AFrom, int ATo)
{
    if (AFrom < 0 || AFrom >= ItemCount() || ATo < 0 || ATo >= ItemCount() || AFrom == ATo)
        return;
    // ATo is the index after the move: moving 0 to 2 in A, B, C, D gives B, C, A, D. The stored
    // z-orders are not changed here, which is why DoChangeZOrder calls ResetComsZOrder next.
    FItems.move(AFrom, ATo);
    for (int i = 0; i < ItemCount(); ++i)
        FItems[i]->setZValue(FItems[i]->StackZValue(i));
}

void TZorvGroupBase::ResetComsZOrder()
{
    for (int i = 0; i < ItemCount(); ++i) {
        // Brings the stored order back in line with the list position, closing the gaps and
        // repeats that insertions and removals leave behind.
        FItems[i]->FZOrder = i;
        FItems[i]->setZValue(FItems[i]->StackZValue(i));
    }
}

QString TZorvGroupBase::MakeComID()
{
    return NewGuidString();
}
