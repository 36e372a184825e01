/*
 * Builds a scrollable container for a designed page from a view, a content layer that holds the
 * designer's components, and a border laid over the view's area. The view finds both parts among
 * its children by alias whenever it needs them. Scrolling is the content layer's position: zero at
 * the start, negative once scrolled. In editing, wheel hooks move that layer directly; in preview,
 * a scroll layer made on entry and deleted on exit takes it as its viewport. Both classes
 * subscribe to group edit changes under their own pointer and have to unsubscribe in their
 * destructors.
 */
#include "UZorvComScrollView.h"

#include "UZorvComPanelKinds.h"
#include "UZorvKindRegistry.h"
#include "UZorvKindSupport.h"

#include <components/UZorvKeptXml.h>
#include <controls/USysUtilsUi.h>
#include <document/UZorvInteractiveData.h>
#include <editor/UZorvPageWorker.h>
#include <editor/UZorvWorkArea.h>
#include <foundation/UColorUtils.h>
#include <foundation/UMessageID.h>
#include <foundation/UMessageTable.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/UZorvMessageLoader.h>
#include <foundation/ZvValueForms.h>

#include <QGraphicsView>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

const char *const kScrollView = "ScrollView";

/** The work area showing the component's page, when there is one. */
TZorvPageWorkContainer *WorkContainerOf(TZorvComponent *ACom)
{
    // The walk starts at the worker widget itself and climbs its parents. With no page worker, or
    // one of another class, the loop doesn't run and the result is null, so callers check it.
    auto *worker = dynamic_cast<TZorvPageWorker *>(ACom->GetPageWorker());
    for (QWidget *w = worker; w; w = w->parentWidget())
        if (auto *c = qobject_cast<TZorvPageWorkContainer *>(w))
            return c;
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// content layer

TZorvScrollViewPanelContent::TZorvScrollViewPanelContent(TZorvGroupBase *AParentGroup, int AZOrder,
                                                         TZorvComData *AComData, const QString &AComTypeID,
                                                         TZorvComContext AContext)
    : TZorvPanelGroupBase(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    SetBorderVisible(false);
    SetBorderColor(0xFF000000);
    SetHitTest(false);
    SetMinSize(QSizeF(10, 10));
    SetSize(QSizeF(10, 10));
    SetIsSupportSetAsSource(false);
    SetIsSupportSetAsTarget(false);
    SetCaption(QStringLiteral("滚动区内容层"));
    // The callback captures this, so the destructor has to remove it under the same key.
    AddGroupEditChangedNotify(this, [this] { EditingChanged(); });
}

TZorvScrollViewPanelContent::~TZorvScrollViewPanelContent()
{
    // The edit callback goes first, then the input hooks; all of them capture this and would
    // otherwise call into a destroyed layer.
    RemoveGroupEditChangedNotify(this);
    UnhookWheel();
}

TZorvScrollView *TZorvScrollViewPanelContent::ScrollView() const
{
    // Null when the parent is missing or is some other group; every caller here handles that.
    return qobject_cast<TZorvScrollView *>(ParentGroup());
}

TZorvGroup *TZorvScrollViewPanelContent::GetOwnerPanel()
{
    // The scroll view sets the owner explicitly, both when it makes the layer and after creation;
    // the parent serves until then.
    if (FOwnerPanel)
        return FOwnerPanel;
    return qobject_cast<TZorvGroup *>(ParentGroup());
}

QString TZorvScrollViewPanelContent::GetDisplayName()
{
    // Its alias ("contentPanel") is how the scroll view finds it, no name for the designer.
    return MessageTable[msgComTitleScrollContent];
}

void TZorvScrollViewPanelContent::XMLToProperty(pugi::xml_node ANode)
{
    TZorvPanelGroupBase::XMLToProperty(ANode);
    // Made with the group rule's "Unknown..." (in the language of the day) as its caption,
    // or with its own name.
    static const QStringList placeholders = [] {
        // Built on the first read and shared by all later ones, so the list must not depend on the
        // instance.
        QStringList all = BuiltInMessageTexts(msgComTitleScrollContent);
        for (const QString &unknown : BuiltInMessageTexts(msgUnknown))
            all << unknown + QStringLiteral("...");
        return all << QStringLiteral("contentPanel");
    }();
    FStoredCaption.Read(*this, placeholders);
}

void TZorvScrollViewPanelContent::PropertyToXML(pugi::xml_node ComNode)
{
    TZorvPanelGroupBase::PropertyToXML(ComNode);
    FStoredCaption.Write(*this, ComNode);
}

const TZorvXmlReadNames *TZorvScrollViewPanelContent::XmlReadNames() const
{
    static const TZorvXmlReadNames names(&BaseXmlReadNames(), {.PropertiesChildren = {"groupChildrenDescriptors"}});
    return &names;
}

bool TZorvScrollViewPanelContent::IsInScrollView() const
{
    return ScrollView() != nullptr;
}

bool TZorvScrollViewPanelContent::CanHoriScroll() const
{
    const TZorvScrollView *v = ScrollView();
    return v && v->CanHoriScroll();
}

bool TZorvScrollViewPanelContent::CanVertScroll() const
{
    const TZorvScrollView *v = ScrollView();
    return v && v->CanVertScroll();
}

void TZorvScrollViewPanelContent::SetScrollPos(const QPointF &AValue)
{
    // Records the value without moving the layer. EditMouseWheel is the place that changes
    // position and record together.
    FScrollPos = AValue;
}

void TZorvScrollViewPanelContent::doAfterNewComCreated()
{
    TZorvPanelGroupBase::doAfterNewComCreated();
    AdjustChildRect();
}

void TZorvScrollViewPanelContent::AdjustChildRect()
{
    // Layout is left alone in preview, and an empty layer has nothing to adapt to.
    if (IsPreview() || Items().isEmpty())
        return;
    float w = Width(), h = Height();
    const QRectF R = GetAvailableComsRect(Items());
    float dx = 0, dy = 0;
    // Overflow to the left is followed only if the view can scroll horizontally. Example for the
    // top: a layer 200 high at y 0 with a child at y -20 gives dy 20, so the children move down by
    // 20, the height becomes 220 and the layer goes to y -20.
    if (CanHoriScroll() && R.left() < 0)
        dx = float(std::fabs(R.left()));
    if (R.top() < 0)
        dy = float(std::fabs(R.top()));
    if (dx != 0 || dy != 0) {
        // Everything inside moves by the shift and the layer back by it: nothing moves on screen.
        for (TZorvComponent *c : Items())
            c->SetPoisition(c->X() + dx, c->Y() + dy);
        w += dx;
        h += dy;
        SetPoisition(X() - dx, Y() - dy);
    }
    // Taking the maximum means this method can enlarge the layer but not shrink it; removing a
    // component leaves the size as it is.
    w = std::max(w, float(R.right()));
    h = std::max(h, float(R.bottom()));
    // A shift has already added to w or h, so it passes this test too and the controller is
    // refreshed for it as well.
    if (w != Width() || h != Height()) {
        SetSize(QSizeF(w, h));
        if (TZorvPageWorkContainer *c = WorkContainerOf(this))
            c->RefreshScrollViewController();
    }
}

void TZorvScrollViewPanelContent::EditingChanged()
{
    TZorvScrollView *view = ScrollView();
    // Runs on both entering and leaving edit mode. Entering clips the view's children, so content
    // larger than the view is cut at its edge.
    if (IsEditing()) {
        if (view)
            view->setFlag(QGraphicsItem::ItemClipsChildrenToShape, true);
        // The wheel scrolls the content while it is edited; the work area keeps still meanwhile.
        UnhookWheel();
        // The manager is remembered so that UnhookWheel removes the hooks from the same one they
        // were added to.
        FHookedManager = RootUI().Manager();
        // The wheel event carries no position, so this hook keeps the last mouse point for the
        // wheel handler to test against the view.
        FHookedManager->HookMouseMove(MakeHook<TMouseMoveHookEvent>(
            this, "ScrollContentMove", [this](QObject *, TShiftState, float X, float Y) {
                FMouseWindowPoint = QPointF(X, Y);
            }));
        FHookedManager->HookMouseWheel(MakeHook<TMouseWheelHookEvent>(
            this, "ScrollContentWheel", [this](QObject *, TShiftState AShift, int ADelta, bool &AHandled) {
                // A turn that scrolled the content goes no further (neither the work area nor its bars).
                if (EditMouseWheel(AShift, ADelta, FMouseWindowPoint))
                    AHandled = true;
            }));
    } else {
        // Leaving edit mode gives the wheel back and drops the selection inside the layer.
        UnhookWheel();
        SelNone(false);
    }
}

void TZorvScrollViewPanelContent::UnhookWheel()
{
    // Safe to call repeatedly: a null manager means nothing is hooked. The stop flag is cleared
    // before the pointer is dropped, or the work area would stay deaf to the wheel. The key names
    // must match those used in EditingChanged.
    if (!FHookedManager)
        return;
    FHookedManager->SetStopMainMouseWheel(false);
    FHookedManager->UnHookMouseWheel(THookKey{this, QByteArray("ScrollContentWheel")});
    FHookedManager->UnHookMouseMove(THookKey{this, QByteArray("ScrollContentMove")});
    FHookedManager = nullptr;
}

bool TZorvScrollViewPanelContent::EditMouseWheel(TShiftState AShift, int AWheelDelta, const QPointF &AWindowPoint)
{
    // Cleared at the start of each turn, so the early returns below leave the work area free to
    // scroll; it is set again once the mouse is known to be over the view.
    if (FHookedManager)
        FHookedManager->SetStopMainMouseWheel(false);
    TZorvScrollView *view = ScrollView();
    if (!view || !IsEditing() || !scene() || scene()->views().isEmpty())
        return false;
    const QGraphicsView *gv = scene()->views().first();
    // The point goes from window to scene coordinates through the first graphics view, then into
    // the scroll view's own coordinates for the test.
    const QPointF inScene = MapWorkPoint(gv, AWindowPoint, TZorvCoordSpace::Window, TZorvCoordSpace::Scene);
    if (!view->LocalRect().contains(view->mapFromScene(inScene)))
        return false;
    if (FHookedManager)
        FHookedManager->SetStopMainMouseWheel(true);
    // Half the wheel delta: a turn of 120 moves the layer by 60, vertically or, with Shift held,
    // horizontally.
    const float step = float(AWheelDelta) / 2;
    float x = X(), y = Y();
    if (AShift.testFlag(ssShift))
        x += step;
    else
        y += step;
    // The content never leaves the window.
    x = std::max(std::min(x, 0.f), std::min(0.f, view->Width() - Width()));
    // Example: a view 200 high and a layer 500 high allow y from -300 to 0, so -280 with a step of
    // -60 stops at -300. A layer smaller than the view is held at 0.
    y = std::max(std::min(y, 0.f), std::min(0.f, view->Height() - Height()));
    SetPoisition(x, y);
    // The scroll position is the layer's position with its sign turned: y -300 is recorded as 300.
    FScrollPos = QPointF(-x, -y);
    if (TZorvPageWorkContainer *c = WorkContainerOf(this))
        c->RefreshScrollViewController();
    // Also true when the limits left the layer where it was, so a turn at the end of the range
    // does not go on to the work area.
    return true;
}

void TZorvScrollViewPanelContent::DrawContent(QPainter *APainter)
{
    TZorvPanelGroupBase::DrawContent(APainter);
    // The tip is for an empty layer in the designer; the first component inside or a preview
    // removes it.
    if (IsPreview() || !Items().isEmpty())
        return;
    TZorvScrollView *view = ScrollView();
    const QSizeF size = view ? QSizeF(view->Width(), view->Height()) : QSizeF(Width(), Height());
    // While editing, the layer may be scrolled, so the tip is shifted back to stay over the view:
    // with the layer at y -40 it starts at y 40 in layer coordinates, which is the view's top.
    if (IsEditing())
        DrawContainerEditTip(APainter, QRectF(QPointF(-X(), -Y()), size), MessageTable[msgComInteractiveDragComForEdit],
                    view ? view->GetColor() : GetColor());
    else
        DrawContainerEditTip(APainter, QRectF(QPointF(0, 0), size), MessageTable[msgComInteractiveInfoDbClickToEdit],
                    view ? view->GetColor() : GetColor());
}

// ---------------------------------------------------------------------------
// scroll view

TZorvScrollView::TZorvScrollView(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                                 const QString &AComTypeID, TZorvComContext AContext)
    : TZorvPanelGroupBase(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    SetBorderVisible(true);
    SetBorderColor(0xFF666666);
    SetIsSupportSetAsSource(false);
    SetIsSupportSetAsTarget(true);
    const TZorvPlatform p = ProjectPlatform();
    // Horizontal scrolling starts off for mobile and pad projects. Reading a page replaces this
    // value in XMLToProperty.
    FCanHoriScroll = !(p == MtMobile || p == MtPad);
    AddGroupEditChangedNotify(this, [this] { EditingChanged(); });
}

TZorvScrollView::~TZorvScrollView()
{
    RemoveGroupEditChangedNotify(this);
    // The scroll layer's callbacks capture this view, so it is deleted while the view is still
    // whole.
    delete FScrollLayer;
    FScrollLayer = nullptr;
}

TZorvScrollViewPanelContent *TZorvScrollView::ContentLayer() const
{
    // Both alias and class must match; a child with the alias but another class is passed over.
    // The alias has to stay the one given in doCreateNewComChildren.
    for (TZorvComponent *c : Items())
        if (c->Alias() == QLatin1String("contentPanel"))
            if (auto *content = qobject_cast<TZorvScrollViewPanelContent *>(c))
                return content;
    return nullptr;
}

TZorvBorder *TZorvScrollView::BorderLayer() const
{
    for (TZorvComponent *c : Items())
        if (c->Alias() == QLatin1String("borderLayer"))
            return qobject_cast<TZorvBorder *>(c);
    return nullptr;
}

TZorvGroup *TZorvScrollView::GetContentPanel()
{
    // Falls back to the view itself, so the result is not null even before the layer exists.
    if (TZorvScrollViewPanelContent *c = ContentLayer())
        return c;
    return this;
}

TZorvComponent *TZorvScrollView::CreateNewContextCom(const QString &ATypeID, QPointF APos, const QString &AAlias,
                                                      bool IsAddUndo)
{
    // New components go into the content layer, not beside it; without a layer nothing is made and
    // the caller gets null. The scope object has to outlive the CreateNewCom call.
    TZorvScrollViewPanelContent *c = ContentLayer();
    if (!c)
        return nullptr;
    const TForceCreateChildScope force(c);
    return c->CreateNewCom(ATypeID, APos, IsAddUndo, AAlias);
}

void TZorvScrollView::SetCanHoriScroll(bool AValue)
{
    // Outside preview there is no scroll layer to tell; DoSetIsPreview hands the stored flag over
    // when it makes one.
    FCanHoriScroll = AValue;
    if (FScrollLayer)
        FScrollLayer->SetCanHoriScroll(AValue);
}

void TZorvScrollView::SetCanVertScroll(bool AValue)
{
    FCanVertScroll = AValue;
    if (FScrollLayer)
        FScrollLayer->SetCanVertScroll(AValue);
}

QPointF TZorvScrollView::ScrollPos() const
{
    const TZorvScrollViewPanelContent *c = ContentLayer();
    return c ? c->GetScrollPos() : QPointF();
}

QSizeF TZorvScrollView::GetMaxValue() const
{
    const TZorvScrollViewPanelContent *c = ContentLayer();
    // The whole content size, without the view's subtracted: content 500 high in a view 200 high
    // gives 500, although the layer can move up by 300 at most.
    return c ? QSizeF(c->Width(), c->Height()) : QSizeF();
}

void TZorvScrollView::SetVertPosition(float AValue)
{
    FVertPosition = AValue;
    if (FScrollLayer) {
        const TZorvScrollViewPanelContent *c = ContentLayer();
        // ScrollTo takes both axes, so the present horizontal offset is passed along unchanged.
        // Without a scroll layer the value is only stored.
        FScrollLayer->ScrollTo(c ? -c->X() : 0, AValue);
    }
}

void TZorvScrollView::doCreateNewComChildren()
{
    TZorvPanelGroupBase::doCreateNewComChildren();
    const TForceCreateChildScope force(this);
    // Each part is created only if its lookup finds none, so children already present are not
    // doubled. Neither creation adds an undo step of its own.
    if (!ContentLayer()) {
        if (auto *c = qobject_cast<TZorvScrollViewPanelContent *>(CreateNewCom(
                QStringLiteral("ScrollViewContentPanel"), QPointF(0, 0), false, QStringLiteral("contentPanel")))) {
            c->SetOwnerPanel(this);
            c->SetPoisition(0, 0);
            c->SetSize(QSizeF(Width(), Height()));
            c->SetColor(0x00000000);
        }
    }
    if (!BorderLayer()) {
        if (TZorvComponent *b =
                CreateNewCom(QStringLiteral("Border"), QPointF(0, 0), false, QStringLiteral("borderLayer"))) {
            b->SetBorderVisible(BorderVisible());
            b->SetBorderColor(BorderColor());
            b->SetHitTest(false);
            UpdateBorderLayer();
        }
    }
}

void TZorvScrollView::doAfterNewComCreated()
{
    TZorvPanelGroupBase::doAfterNewComCreated();
    if (FIsClipArea)
        SetColor(0x00000000);
    // Applied to whichever layer is there, including one that doCreateNewComChildren found and
    // left untouched. Locked and not editable, it stays a fixed part of the view.
    if (TZorvScrollViewPanelContent *c = ContentLayer()) {
        c->SetIsIgnoreParentGroupEdit(true);
        c->SetOwnerPanel(this);
        if (FIsClipArea)
            c->SetColor(0x00000000);
        c->SetLocked(true);
        c->SetCanEdited(false);
    }
    if (TZorvBorder *b = BorderLayer()) {
        b->SetBorderVisible(BorderVisible());
        b->SetBorderColor(BorderColor());
    }
    UpdateBorderLayer();
    UpdateScrollLayer();
}

void TZorvScrollView::UpdateBorderLayer()
{
    TZorvBorder *b = BorderLayer();
    if (!b)
        return;
    // The border covers the whole view, so it is kept out of hit testing; otherwise it could take
    // clicks meant for the content.
    b->SetHitTest(false);
    b->SetIsIgnorenalHitTestCheckInPreview(true);
    b->SetIsSupportSetAsSource(false);
    b->SetIsSupportSetAsTarget(false);
    b->SetPoisition(0, 0);
    b->SetSize(QSizeF(Width(), Height()));
    b->SetCanEdited(false);
}

void TZorvScrollView::DoResized()
{
    TZorvPanelGroupBase::DoResized();
    if (TZorvScrollViewPanelContent *c = ContentLayer()) {
        // The layer is at least as large as the view. An empty one outside preview takes the
        // view's exact size, so it also shrinks with it.
        float w = std::max(Width(), c->Width());
        float h = std::max(Height(), c->Height());
        if (!IsPreview() && c->Items().isEmpty()) {
            w = Width();
            h = Height();
        }
        c->SetSize(QSizeF(w, h));
        // Pulls the layer back when the view grows: with content 500 high at y -300, a view going
        // from 200 to 300 high moves it to -200, leaving no gap below.
        c->SetPoisition(std::max(std::min(0.f, Width() - w), c->X()), std::max(std::min(0.f, Height() - h), c->Y()));
        UpdateScrollLayer();
    }
    UpdateBorderLayer();
}

void TZorvScrollView::SetBorderColor(quint32 AValue)
{
    TZorvPanelGroupBase::SetBorderColor(AValue);
    if (TZorvBorder *b = BorderLayer())
        b->SetBorderColor(AValue);
}

void TZorvScrollView::DoSetBorderVisible(bool AValue)
{
    TZorvPanelGroupBase::DoSetBorderVisible(AValue);
    if (TZorvBorder *b = BorderLayer())
        b->SetBorderVisible(AValue);
}

void TZorvScrollView::DoSetIsShow(bool AValue)
{
    TZorvPanelGroupBase::DoSetIsShow(AValue);
    if (FScrollLayer)
        FScrollLayer->setVisible(AValue);
}

void TZorvScrollView::EditingChanged()
{
    if (!IsEditing())
        if (TZorvScrollViewPanelContent *c = ContentLayer())
            c->SelNone(false);
    // Set on entering and on leaving, so the content stays clipped to the view either way.
    setFlag(QGraphicsItem::ItemClipsChildrenToShape, true);
}

void TZorvScrollView::DoSetIsPreview(bool AValue)
{
    TZorvPanelGroupBase::DoSetIsPreview(AValue);
    TZorvScrollViewPanelContent *c = ContentLayer();
    // Leaving preview discards the scroll layer with its position and puts the content back at its
    // start.
    if (!AValue) {
        delete FScrollLayer;
        FScrollLayer = nullptr;
        if (c)
            c->SetPoisition(0, 0);
        return;
    }
    SetHitTest(true);
    // Hit testing is already on at this point, even when no scroll layer is wanted. An existing
    // one is kept, so a repeated call makes no second.
    if (!FShowScrollBarInEditing || FScrollLayer)
        return;
    FScrollLayer = new TScrollLay(this);
    // DoSetIsShow reaches only an existing scroll layer, so a new one has to take over the current
    // visibility here.
    FScrollLayer->setVisible(IsShow());
    FScrollLayer->SetTrackMode(TMobileScrollTrackMode::StNone);
    const TZorvPlatform p = ProjectPlatform();
    FScrollLayer->SetIsMobilePlatform(p == MtMobile || p == MtPad);
    UpdateScrollLayer();
    FScrollLayer->SetCanHoriScroll(FCanHoriScroll);
    FScrollLayer->SetCanVertScroll(FCanVertScroll);
    FScrollLayer->SetShowScrollBars(FShowScrollBars);
    FScrollLayer->SetIsLocked(false);
    // Vertical moves go through DoVertScroll, which stores the position before reporting it;
    // horizontal moves are just reported.
    FScrollLayer->SetOnVerScroll([this](TScrollLay *) { DoVertScroll(); });
    FScrollLayer->SetOnHorScroll([this](TScrollLay *) {
        if (OnScrollChange && FScrollLayer)
            OnScrollChange(this, QPointF(FScrollLayer->GetHPosition(), FScrollLayer->GetVPosition()));
    });
    if (auto *worker = dynamic_cast<QObject *>(GetPageWorker()))
        FScrollLayer->SetPageWorker(worker);
}

void TZorvScrollView::UpdateScrollLayer()
{
    TZorvScrollViewPanelContent *c = ContentLayer();
    // Callers need not check the mode: outside preview, or with either layer missing, this does
    // nothing.
    if (!IsPreview() || !FScrollLayer || !c)
        return;
    FScrollLayer->SetMaxValue(QSizeF(c->Width(), c->Height()));
    FScrollLayer->SetViewportSize(QSizeF(Width(), Height()));
    FScrollLayer->SetViewport(c);
    // The content sits at zero or negative coordinates while the scroll layer counts upwards: y
    // -120 becomes 120. A place reached while editing thus carries over into preview.
    FScrollLayer->SetHPosition(float(std::fabs(c->X())));
    FScrollLayer->SetVPosition(float(std::fabs(c->Y())));
}

void TZorvScrollView::DoVertScroll()
{
    if (!FScrollLayer)
        return;
    FVertPosition = FScrollLayer->GetVPosition();
    if (OnScrollChange)
        OnScrollChange(this, QPointF(FScrollLayer->GetHPosition(), FVertPosition));
}

void TZorvScrollView::UpdateInspectorPropsEnabled()
{
    TZorvPanelGroupBase::UpdateInspectorPropsEnabled();
    SetPropEnableOnInspector(QStringLiteral("IsCommentCom"), false);
    SetPropEnableOnInspector(QStringLiteral("ExternalURL"), false);
}

void TZorvScrollView::InitInteractiveCmdsSupported()
{
    InteractiveCmdsSupported().AssignParam(QStringLiteral("Scroll Position"), QStringLiteral("ScrollTo"), 0);
    SupportCmd(TSupportedCmd::Visibility);
    SupportCmd(TSupportedCmd::Move);
}

void TZorvScrollView::DrawContent(QPainter *APainter)
{
    TZorvPanelGroupBase::DrawContent(APainter);
    // A view without a visible border gets a dashed outline in the designer, so its extent can
    // still be seen.
    if (IsPreview() || BorderVisible())
        return;
    DrawDashedOutline(APainter, LocalRect());
}

void TZorvScrollView::PropertyToXML(pugi::xml_node ComNode)
{
    TZorvPanelGroupBase::PropertyToXML(ComNode);
    pugi::xml_node props = zvkinds::PropertiesOf(ComNode);
    XmlSetChildStr(props, "canHoriScroll", FCanHoriScroll ? QStringLiteral("True") : QStringLiteral("False"));
    XmlSetChildStr(props, "canVertScroll", FCanVertScroll ? QStringLiteral("True") : QStringLiteral("False"));
    XmlSetChildStr(props, "showScrollBars", FShowScrollBars ? QStringLiteral("True") : QStringLiteral("False"));
    // The panel base's corner radius is the designer's to set: kept with the page.
    XmlSetChildStr(props, "radius", FloatToStrInv(Radius()));
}

void TZorvScrollView::XMLToProperty(pugi::xml_node ANode)
{
    TZorvPanelGroupBase::XMLToProperty(ANode);
    const pugi::xml_node props = ANode.child("controlProperties");
    // The members are assigned directly, without the setters; a scroll layer receives them when
    // DoSetIsPreview creates it.
    FCanHoriScroll = zvkinds::ReadBool(props.child("canHoriScroll"), true, kScrollView);
    FCanVertScroll = zvkinds::ReadBool(props.child("canVertScroll"), true, kScrollView);
    FShowScrollBars = zvkinds::ReadBool(props.child("showScrollBars"), true, kScrollView);
    // A negative radius is raised to 0.
    SetRadius(std::max(0.f, zvkinds::ReadFloat(props.child("radius"), 0, kScrollView)));
    // Written by the page builder around a tall page's clip area; kept as read, never written by the view.
    const pugi::xml_attribute clip = ANode.attribute("isClipArea");
    // A missing attribute means false; the comparison ignores case, so "true" counts as well.
    FIsClipArea = clip && qstricmp(clip.value(), "True") == 0;
    // A clip area scrolls vertically even if the page stores canVertScroll as False.
    if (FIsClipArea)
        FCanVertScroll = true;
}

const TZorvXmlReadNames *TZorvScrollView::XmlReadNames() const
{
    // Lists the property children that XMLToProperty reads; a property added there needs its name
    // here too.
    static const TZorvXmlReadNames names(
        &BaseXmlReadNames(),
        {.PropertiesChildren = {"groupChildrenDescriptors", "canHoriScroll", "canVertScroll", "showScrollBars",
                                "radius"}});
    return &names;
}

void ZvRegisterScrollViewKinds()
{
    RegisterKindClass<TZorvScrollView>("ScrollView");
    // This type name must equal the one doCreateNewComChildren passes to CreateNewCom, whose
    // result is cast to this class.
    RegisterKindClass<TZorvScrollViewPanelContent>("ScrollViewContentPanel");
}
