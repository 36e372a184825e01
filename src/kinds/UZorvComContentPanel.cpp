/*
 * Builds a panel that stacks scroll areas on top of each other and shows one at a time, where an
 * area's viewport takes in the components of an included page. A switch enters through
 * SetSelectedIndex, which prepares the incoming item, stores the selection and then calls
 * DoSelectedIndexChanged: the preview builds an animation there, while the editor updates the link
 * and the area's title. The selected index and the selected item are a pair that has to change
 * together, and the list order of the items is what the index counts. Page content is built late,
 * when an area is first shown in the preview, and the scroll layer likewise exists only for the
 * preview.
 */
#include "UZorvComContentPanel.h"

#include "UZorvComPanelKinds.h"
#include "UZorvComStackPanel.h"
#include "UZorvKindRegistry.h"
#include "UZorvKindSupport.h"

#include <components/UZorvGroupMessages.h>
#include <components/UZorvKeptXml.h>

#include <document/UZorvAbstractDocument.h>
#include <foundation/UZorvMessageLoader.h>
#include <document/UZorvInteractiveData.h>
#include <document/UZorvLinksData.h>
#include <editor/UUndo.h>
#include <editor/UZorvPageWorker.h>
#include <foundation/UAppRuntimeOptions.h>
#include <foundation/UColorUtils.h>
#include <foundation/UMessageID.h>
#include <foundation/UMessageTable.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/ZvValueForms.h>

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

const char *const kContentPanel = "ContentPanel";
// ViewPort() finds the child by this alias and doCreateNewComChildren gives it to the viewport it
// makes, so both have to use the same constant.
const QString ViewPortAlias = QStringLiteral("viewPort");

// Gives null when there is no page worker or it is of another class, so callers test the result
// before they call through it.
TZorvPageWorker *WorkerOf(const TZorvComponent *ACom)
{
    return dynamic_cast<TZorvPageWorker *>(ACom->GetPageWorker());
}

} // namespace

// ---------------------------------------------------------------------------
// viewport

TZorvScrollViewPort::TZorvScrollViewPort(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                                         const QString &AComTypeID, TZorvComContext AContext)
    : TZorvPanelGroupBase(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    // The children stay unbuilt until LoadContent calls ResolveChildNodes; without this the
    // included content would be built along with the viewport.
    SetImmediatelyResolveChildNodes(false);
    SetIsSupportSetAsSource(false);
    SetIsSupportSetAsTarget(false);
}

QString TZorvScrollViewPort::GetDisplayName()
{
    return MessageTable[msgPage];
}

void TZorvScrollViewPort::XMLToProperty(pugi::xml_node ANode)
{
    TZorvPanelGroupBase::XMLToProperty(ANode);
    // Built once, on the first call, because the list is static. It joins the built-in texts for a
    // page, the class name, and each built-in "unknown" text with three dots added.
    static const QStringList placeholders = [] {
        QStringList all = BuiltInMessageTexts(msgPage) << QStringLiteral("ScrollViewPort");
        for (const QString &unknown : BuiltInMessageTexts(msgUnknown))
            all << unknown + QStringLiteral("...");
        return all;
    }();
    FStoredCaption.Read(*this, placeholders);
}

void TZorvScrollViewPort::PropertyToXML(pugi::xml_node ComNode)
{
    TZorvPanelGroupBase::PropertyToXML(ComNode);
    FStoredCaption.Write(*this, ComNode);
}

void TZorvScrollViewPort::ClearWhenPreview()
{
    DeleteAllComs(false);
}

void TZorvScrollViewPort::DoSetIsPreview(bool AValue)
{
    TZorvPanelGroupBase::DoSetIsPreview(AValue);
    // Set on entering and on leaving the preview alike, and after the base has run, so that
    // nothing the base does to the flag outlasts this call.
    IsStopTriggerInteractionByMouseUp = true;
}

void TZorvScrollViewPort::DoSetIsShow(bool)
{
    // The included page's components keep their own visibility.
}

// ---------------------------------------------------------------------------
// scroll area

TZorvScrollArea::TZorvScrollArea(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                                 const QString &AComTypeID, TZorvComContext AContext)
    : TZorvPanelGroupBase(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    FPromptTextWhenEmpty = MessageTable[msgLinkDragContentPanelPrompt];
    SetBackgroundVisible(true);
    SetIsSupportSetAsTarget(false);
}

TZorvScrollArea::~TZorvScrollArea()
{
    // The area owns the layer. Deleting null does nothing, so an area that was not previewed needs
    // no test here.
    delete FScrollLayer;
    FScrollLayer = nullptr;
}

// Searches the children on every call instead of keeping a pointer, so a viewport that was deleted
// or made anew cannot leave a stale one behind. A child must have both the alias and the class;
// otherwise the result is null, which callers have to expect.
TZorvScrollViewPort *TZorvScrollArea::ViewPort() const
{
    for (TZorvComponent *c : Items())
        if (c->Alias() == ViewPortAlias)
            if (auto *v = qobject_cast<TZorvScrollViewPort *>(c))
                return v;
    return nullptr;
}

// The field holds the setting while no layer exists; ShowScrollLayer hands it over when the
// preview starts. A layer already on screen is told at once. The next two setters work the same
// way.
void TZorvScrollArea::SetCanHoriScroll(bool AValue)
{
    FCanHoriScroll = AValue;
    if (FScrollLayer)
        FScrollLayer->SetCanHoriScroll(AValue);
}

void TZorvScrollArea::SetCanVertScroll(bool AValue)
{
    FCanVertScroll = AValue;
    if (FScrollLayer)
        FScrollLayer->SetCanVertScroll(AValue);
}

void TZorvScrollArea::SetShowScrollBars(bool AValue)
{
    FShowScrollBars = AValue;
    if (FScrollLayer)
        FScrollLayer->SetShowScrollBars(AValue);
}

void TZorvScrollArea::SetContentLayout(TZorvContentLayout AValue)
{
    FContentLayout = AValue;
    AdjustViewPortSize();
}

void TZorvScrollArea::SetPromptTextWhenEmpty(const QString &AValue)
{
    // An empty text brings back the built-in prompt. UpdateAreaTitle relies on this when the
    // linked page is not found.
    FPromptTextWhenEmpty = AValue.isEmpty() ? MessageTable[msgLinkDragContentPanelPrompt] : AValue;
    Repaint();
}

// Builds the deferred children of the viewport. It returns at once when none are waiting, so it
// can be called on every switch to the area.
void TZorvScrollArea::LoadContent()
{
    TZorvScrollViewPort *v = ViewPort();
    if (!v || !v->HasDeferredChildren())
        return;
    // Subscribed here rather than at construction: only an area whose content is built ever hears the
    // message, and a page of thousands of areas would otherwise add as many listeners to every message.
    if (!FLoadedSubscription.Id())
        FLoadedSubscription = TMessageSubscription(TMessageManager::DefaultManager().Subscribe<TScrollAreaThreadLoadedMessage>(
            [this](const void *ASender, TScrollAreaThreadLoadedMessage &) {
                // Every subscribed area hears the message, so the sender is compared with this
                // area's own viewport. The viewport is taken as a TZorvGroup first because the
                // comparison is by bare address, and the address of a base part can differ from
                // that of the whole object.
                const TZorvGroup *own = ViewPort();
                if (own && ASender == static_cast<const void *>(own))
                    AdjustViewPortSize();
            }));
    // The viewport counts as shown only while its children are built. Without putting the old
    // state back, loading a hidden one would leave it marked as shown.
    const bool shown = v->IsShow();
    v->SetIsShow(true);
    // Building the children sends the loaded message, which fits the viewport around them.
    v->ResolveChildNodes();
    v->SetIsShow(shown);
}

// Fits the viewport around its components. Take a 300 x 200 area with components reaching from
// (40, 30) to (240, 430): clRelatively moves them by (-40, -30), so they end at (200, 400) and the
// viewport becomes 300 x 400. Otherwise they stay put and the viewport becomes 300 x 430, with the
// gap at the left and top still part of it. An empty viewport keeps its size.
void TZorvScrollArea::AdjustViewPortSize()
{
    TZorvScrollViewPort *v = ViewPort();
    if (!v || v->Items().isEmpty())
        return;
    QRectF r = v->GetAvailableComsRect(v->Items());
    // After one pass the components start at (0, 0), so a repeated call shifts them by nothing.
    if (FContentLayout == clRelatively) {
        const QPointF shift = -r.topLeft();
        for (TZorvComponent *c : v->Items())
            c->SetPoisition(float(c->X() + shift.x()), float(c->Y() + shift.y()));
        r.translate(shift);
    }
    // Right and bottom edges are used rather than width and height, because the viewport starts at
    // 0 and has to reach the far edge. It is at least as large as the area.
    v->SetSize(QSizeF(std::max<qreal>(r.right(), Width()), std::max<qreal>(r.bottom(), Height())));
    // The scroll range is a copy of the viewport's size, so it has to be passed on after each fit.
    if (FScrollLayer)
        FScrollLayer->SetMaxValue(QSizeF(v->Width(), v->Height()));
}

// Points the viewport's first link at the page, adding a link if there is none. An empty ID is
// accepted and leaves a link without a target, which is how the panel clears an area.
void TZorvScrollArea::SetLinktoChildren(const QString &ATargetPageID)
{
    TZorvScrollViewPort *v = ViewPort();
    if (!v)
        return;
    TZorvLink *link = v->Links().HasLinks() ? v->Links().Items(0) : v->____AddLink(QString(), nullptr);
    if (!link)
        return;
    link->LinkType = ltIncludePage;
    link->IsApplyIncludePage = true;
    link->SetTargetPageID(ATargetPageID);
}

// Refits the viewport before answering, so this getter can move components and change sizes. The
// host it names is the area, not the viewport.
TZorvComponent *TZorvScrollArea::GetIncludePageHost()
{
    AdjustViewPortSize();
    return this;
}

void TZorvScrollArea::doCreateNewComChildren()
{
    TZorvPanelGroupBase::doCreateNewComChildren();
    // A viewport already there is kept; a second one under the same alias would be passed over by
    // ViewPort().
    if (ViewPort())
        return;
    // Has to be a named object: it must last until CreateNewCom has returned, and a temporary
    // would be gone before that line.
    const TForceCreateChildScope force(this);
    if (TZorvComponent *v = CreateNewCom(QStringLiteral("ScrollViewPort"), QPointF(0, 0), false, ViewPortAlias)) {
        if (auto *port = qobject_cast<TZorvScrollViewPort *>(v))
            port->MadeByArea();
        else
            v->SetCaption(QStringLiteral("ScrollViewPort"));
        v->SetPoisition(0, 0);
        v->SetSize(QSizeF(Width(), Height()));
        // Fully transparent, so that the area's own background shows behind the page content.
        v->SetColor(0x00000000);
        v->SetBorderVisible(false);
    }
}

// Settles the viewport once the area is complete. It takes hits only in the preview and cannot be
// moved or edited, so in the editor it stays in place inside its area.
void TZorvScrollArea::doAfterNewComCreated()
{
    TZorvPanelGroupBase::doAfterNewComCreated();
    TZorvScrollViewPort *v = ViewPort();
    if (!v)
        return;
    v->SetHitTest(IsPreview());
    v->SetCanEdited(false);
    v->SetCanMove(false);
    v->SetEditMode(emReadonly);
    v->SetBorderVisible(false);
    v->SetIsShowLinkAreaWhenHover(false);
    // Covers an area created while the preview is already on. ShowScrollLayer reuses a layer that
    // exists, so a later DoSetIsPreview(true) makes no second one.
    if (IsPreview())
        ShowScrollLayer();
}

void TZorvScrollArea::InitNewLink(TZorvLink *ALink)
{
    ALink->LinkType = ltIncludePage;
    ALink->IsApplyIncludePage = false;
}

void TZorvScrollArea::DoSetIsPreview(bool AValue)
{
    TZorvPanelGroupBase::DoSetIsPreview(AValue);
    if (AValue) {
        ShowScrollLayer();
    } else {
        // The layer goes with the preview. The scroll settings survive in the area's fields and
        // are given to a new layer the next time.
        delete FScrollLayer;
        FScrollLayer = nullptr;
    }
    if (TZorvScrollViewPort *v = ViewPort())
        v->SetHitTest(AValue);
}

void TZorvScrollArea::DoSetIsShow(bool AValue)
{
    TZorvPanelGroupBase::DoSetIsShow(AValue);
    if (FScrollLayer)
        FScrollLayer->setVisible(AValue);
}

// Makes the layer if needed and hands it the area's whole state, so it may be called again to
// bring an existing layer up to date. Without a viewport there is nothing to scroll and no layer
// is made.
void TZorvScrollArea::ShowScrollLayer()
{
    TZorvScrollViewPort *v = ViewPort();
    if (!v)
        return;
    if (!FScrollLayer)
        FScrollLayer = new TScrollLay(this);
    FScrollLayer->setVisible(IsShow());
    FScrollLayer->SetViewport(v);
    FScrollLayer->SetCanHoriScroll(FCanHoriScroll);
    FScrollLayer->SetCanVertScroll(FCanVertScroll);
    FScrollLayer->SetShowScrollBars(FShowScrollBars);
    FScrollLayer->SetViewportSize(QSizeF(Width(), Height()));
    // The range is the viewport's size as it stands now. When the content is built later,
    // AdjustViewPortSize raises it.
    FScrollLayer->SetMaxValue(QSizeF(v->Width(), v->Height()));
    const TZorvPlatform p = ProjectPlatform();
    FScrollLayer->SetIsMobilePlatform(p == MtMobile || p == MtPad);
    // The scroll position is the viewport's offset with the sign turned: a viewport at Y = -120
    // means the content is scrolled down by 120.
    FScrollLayer->ScrollTo(-v->X(), -v->Y());
    FScrollLayer->SetIsLocked(false);
    FScrollLayer->SetTrackMode(TMobileScrollTrackMode::StNone);
    // The worker is reached through an interface, so this cast crosses to its QObject side. It
    // gives null when there is none, and the layer is then left without a worker.
    if (auto *worker = dynamic_cast<QObject *>(GetPageWorker()))
        FScrollLayer->SetPageWorker(worker);
}

void TZorvScrollArea::DrawContent(QPainter *APainter)
{
    TZorvPanelGroupBase::DrawContent(APainter);
    // The prompt and the dashed outline are aids for the designer; in the preview only the base's
    // drawing remains.
    if (IsPreview())
        return;
    // While a link is dragged the area shows what lies under it, not the request to drop one.
    if (!TAppRuntimeOptions::IsTrue(QStringLiteral("isLinkDraging")))
        DrawContainerEditTip(APainter, LocalRect().adjusted(10, 10, -10, -10), FPromptTextWhenEmpty, GetColor());
    DrawDashedOutline(APainter, LocalRect());
}

QString TZorvScrollArea::GetDisplayName()
{
    return MessageTable[msgLayer];
}

void TZorvScrollArea::PropertyToXML(pugi::xml_node ComNode)
{
    TZorvPanelGroupBase::PropertyToXML(ComNode);
    // The panel base's corner radius is the designer's to set (a pasted style sets it): kept with the page.
    XmlSetChildStr(zvkinds::PropertiesOf(ComNode), "radius", FloatToStrInv(Radius()));
}

void TZorvScrollArea::XMLToProperty(pugi::xml_node ANode)
{
    TZorvPanelGroupBase::XMLToProperty(ANode);
    // A negative radius in the stored page is raised to 0.
    SetRadius(std::max(0.f, zvkinds::ReadFloat(ANode.child("controlProperties").child("radius"), 0, "ScrollArea")));
}

const TZorvXmlReadNames *TZorvScrollArea::XmlReadNames() const
{
    static const TZorvXmlReadNames names(&BaseXmlReadNames(),
                                         {.PropertiesChildren = {"groupChildrenDescriptors", "radius"}});
    return &names;
}

// ---------------------------------------------------------------------------
// stacked container base

TZorvContentPanelBase::TZorvContentPanelBase(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                                             const QString &AComTypeID, TZorvComContext AContext)
    : TZorvPanelGroupBase(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    SetBorderVisible(false);
    SetBorderColor(0xFF666666);
}

// An index outside the items is ignored, so this cannot clear the selection. The fields are set
// before DoSelectedIndexChanged because that method works on the selected item. It runs even when
// the index stays the same, while the change callback comes last and only for a real change.
void TZorvContentPanelBase::SetSelectedIndex(int AValue)
{
    if (AValue < 0 || AValue >= Items().size())
        return;
    const int old = FSelectedIndex;
    RememberItems();
    PrepareItemForShow(AValue);
    FSelectedIndex = AValue;
    FSelectedItem = Items().at(AValue);
    // The shown item is drawn above the others; the list order (the item order) stays.
    for (TZorvComponent *c : Items())
        c->setZValue(c == FSelectedItem ? 1 : 0);
    DoSelectedIndexChanged(AValue);
    if (old != AValue && FSelectedIndexChange)
        FSelectedIndexChange(old, AValue);
}

// Keeps the IDs of the present items so that Refresh can tell which ones have come back since. A
// method that adds or removes items must lead here, or the next Refresh would take its new item
// for a returned one and jump to it.
void TZorvContentPanelBase::RememberItems()
{
    FKnownItems.clear();
    for (TZorvComponent *c : Items())
        FKnownItems << c->ID();
}

// Selects by pointer. Null, or a component that is not among the items, leaves index -1 and no
// item. Unlike SetSelectedIndex it neither prepares the item, nor sets the drawing order, nor
// calls DoSelectedIndexChanged; AddItem does the last two itself.
void TZorvContentPanelBase::SetSelectedItem(TZorvComponent *AItem)
{
    RememberItems();
    const int old = FSelectedIndex;
    FSelectedItem = AItem;
    FSelectedIndex = AItem ? int(Items().indexOf(AItem)) : -1;
    if (FSelectedIndex < 0)
        FSelectedItem = nullptr;
    if (old != FSelectedIndex && FSelectedIndexChange)
        FSelectedIndexChange(old, FSelectedIndex);
}

void TZorvContentPanelBase::SetSelectedItemAlias(const QString &AAlias)
{
    if (FSelectedItem)
        FSelectedItem->SetAlias(AAlias);
}

void TZorvContentPanelBase::SetPlayIntervalValue(float AValue)
{
    FPlayInterval.CopyFromNewDatas(AValue, 1000, 100000, 500);
}

// Moves an item, or the shown one when AItem is null. The reordering works on the group's
// selection, so the item is made the sole selection for that call and whatever was selected before
// is lost. If the shown item moves from index 1 to 2, SetSelectedItem finds it at 2 and reports
// the change from 1 to 2.
void TZorvContentPanelBase::ChangeItemZOrder(TZorvComponent *AItem, TComsZOrderMode AMode)
{
    TZorvComponent *item = AItem ? AItem : FSelectedItem;
    if (!item)
        return;
    SelNone(false);
    AddComToSelItems(item);
    ChangeComsZOrder(AMode);
    SelNone(false);
    // The list order is the item order: the shown item keeps being shown at its new index.
    SetSelectedItem(FSelectedItem);
}

void TZorvContentPanelBase::SendItemToBack(TZorvComponent *AItem)
{
    ChangeItemZOrder(AItem, CzSendToBack);
}

void TZorvContentPanelBase::BringItemToFront(TZorvComponent *AItem)
{
    ChangeItemZOrder(AItem, CzBringToFront);
}

// Puts the incoming item where its animation starts: just past the right edge for push and slide,
// invisible for fade. In the content panel, doAfterInteractionFinish restores position and opacity
// afterwards. Outside the preview nothing is touched.
void TZorvContentPanelBase::PrepareItemForShow(int AIndex)
{
    if (!IsPreview() || AIndex < 0 || AIndex >= Items().size())
        return;
    TZorvComponent *item = Items().at(AIndex);
    if (FAniType == spaPush || FAniType == spaSlide)
        item->SetX(Width());
    else if (FAniType == spaFade)
        item->setOpacity(0);
}

// Only creates the item and gives it the panel's visibility. Selecting it and recording the undo
// step are left to the caller. The result is null when creation fails.
TZorvComponent *TZorvContentPanelBase::CreateItem(const QString &ATypeID)
{
    const TForceCreateChildScope force(this);
    TZorvComponent *c = CreateNewCom(ATypeID, QPointF(0, 0), false, QString());
    if (c)
        c->SetIsShow(IsShow());
    return c;
}

// Deletes the given item, or the shown one when AItem is null. A panel without either still runs
// the part below, which brings the selection in line with the list.
void TZorvContentPanelBase::DeleteItem(TZorvComponent *AItem, bool AWithUndo)
{
    TZorvComponent *c = AItem;
    if (!c) {
        c = FSelectedItem;
        FSelectedItem = nullptr;
    }
    if (c) {
        // The undo command is recorded while the item is still in the panel, and the selected
        // pointer is dropped before the item is deleted, so it does not point to a dead component.
        if (AWithUndo)
            AddMultiPanelDelUndoCommand(WorkerOf(this), this, {c});
        if (c == FSelectedItem)
            FSelectedItem = nullptr;
        DeleteCom2(c, false, false, true);
    }
    RememberItems();
    // Deleting the shown item at index 2 of 3 leaves two items and gives min(2, 1) = 1, the new
    // last one. At index 1 of 3 the index stays and now means the item that followed. With no
    // items left it becomes -1 and the pointer null.
    FSelectedIndex = std::min(FSelectedIndex, int(Items().size()) - 1);
    FSelectedItem = FSelectedIndex < 0 ? nullptr : Items().at(FSelectedIndex);
    if (FSelectedItem)
        for (TZorvComponent *i : Items())
            i->setZValue(i == FSelectedItem ? 1 : 0);
    // Called even when the number is unchanged, because a different item may now stand at that
    // index.
    DoSelectedIndexChanged(FSelectedIndex);
}

// Rebuilds the commands of the panel's first interactive entry for one switch. The entry is
// emptied first, so commands of earlier switches do not pile up. With no valid ATo it stays empty.
void TZorvContentPanelBase::BuildSwitchAnimation(int AFrom, int ATo)
{
    if (InteractiveEntries().Count() == 0)
        AddWholeAreaEntry();
    TInteractiveEntry *entry = InteractiveEntries().Items(0);
    entry->Clear();
    const QList<TZorvComponent *> items = Items();
    TZorvComponent *incoming = ATo >= 0 && ATo < items.size() ? items[ATo] : nullptr;
    // There is no outgoing item when AFrom is -1, as before a first selection, or when both
    // indexes are the same.
    TZorvComponent *outgoing = AFrom >= 0 && AFrom < items.size() && AFrom != ATo ? items[AFrom] : nullptr;
    if (!incoming)
        return;
    // An earlier switch may have left either item away from its place, so both start from the
    // panel's origin at full size.
    for (TZorvComponent *c : {incoming, outgoing})
        if (c) {
            c->SetPoisition(0, 0);
            c->SetSize(QSizeF(Width(), Height()));
        }
    // Both items have to be visible while they move, though the end of the previous switch hid all
    // but the selected one. The incoming item starts at the right edge: X = 300 in a panel 300
    // wide.
    if (FAniType == spaPush || FAniType == spaSlide) {
        incoming->SetIsShow(true);
        if (outgoing)
            outgoing->SetIsShow(true);
        incoming->SetX(Width());
    }
    BuildSwitchCommands(this, entry, incoming, outgoing, FAniType, Width(), FAniDuration);
}

// Brings the selection back in line after the item list was changed from outside, as by an undo
// step.
void TZorvContentPanelBase::Refresh()
{
    const QList<TZorvComponent *> items = Items();
    if (items.isEmpty()) {
        FSelectedIndex = -1;
        FSelectedItem = nullptr;
    } else {
        // The index is clamped when it is too large or its item is gone: index 2 with two items
        // left becomes 1, and -1 with a null item becomes 0.
        if (FSelectedIndex >= items.size() || !items.contains(FSelectedItem))
            FSelectedIndex = std::clamp(FSelectedIndex, 0, int(items.size()) - 1);
        // An item an undo step brought back is shown, as it was when it was made or deleted.
        for (int i = 0; i < items.size(); ++i)
            if (!FKnownItems.contains(items[i]->ID()))
                FSelectedIndex = i;
        FSelectedItem = items[FSelectedIndex];
    }
    RememberItems();
    for (TZorvComponent *c : items)
        c->setZValue(c == FSelectedItem ? 1 : 0);
    if (IGroupWorker *w = GroupWorker())
        w->RefreshSelectFrame();
}

// Colours the panel and the shown item; the other items keep their own colour. Code that only
// wants the panel to follow an item calls TZorvPanelGroupBase::SetColor instead.
void TZorvContentPanelBase::SetColor(quint32 AValue)
{
    TZorvPanelGroupBase::SetColor(AValue);
    if (FSelectedItem)
        FSelectedItem->SetColor(AValue);
}

void TZorvContentPanelBase::doAfterNewComCreated()
{
    TZorvPanelGroupBase::doAfterNewComCreated();
    for (TZorvComponent *c : Items()) {
        c->SetHitTest(IsPreview());
        c->SetCanEdited(false);
        c->SetCanMove(false);
    }
    // Picks the first item only when the index is out of range. A valid index read from the page
    // is left alone, even though no item pointer belongs to it yet.
    if ((FSelectedIndex < 0 || FSelectedIndex >= Items().size()) && !Items().isEmpty())
        SetSelectedIndex(0);
}

// Drops the interactive data on leaving, since the switch commands were built for the preview
// only.
void TZorvContentPanelBase::DoSetIsPreview(bool AValue)
{
    TZorvPanelGroupBase::DoSetIsPreview(AValue);
    if (!AValue)
        ClearInteractiveDatas();
}

void TZorvContentPanelBase::PropertyToXML(pugi::xml_node ComNode)
{
    TZorvPanelGroupBase::PropertyToXML(ComNode);
    pugi::xml_node props = zvkinds::PropertiesOf(ComNode);
    XmlSetChildStr(props, "selectedIndex", QString::number(FSelectedIndex));
    XmlSetChildStr(props, "aniType", EnumToName(FAniType));
    XmlSetChildStr(props, "playInterval", QString::number(TruncToInt(FPlayInterval.Value())));
}

void TZorvContentPanelBase::XMLToProperty(pugi::xml_node ANode)
{
    TZorvPanelGroupBase::XMLToProperty(ANode);
    const pugi::xml_node props = ANode.child("controlProperties");
    // Goes straight into the field without a check against the items; doAfterNewComCreated settles
    // an index that does not fit them.
    FSelectedIndex = int(zvkinds::ReadFloat(props.child("selectedIndex"), -1, kContentPanel));
    FAniType = zvkinds::ReadEnum(props.child("aniType"), spaNone, kContentPanel);
    FPlayInterval.SetValue(zvkinds::ReadFloat(props.child("playInterval"), 0, kContentPanel));
}

const TZorvXmlReadNames *TZorvContentPanelBase::XmlReadNames() const
{
    static const TZorvXmlReadNames names(
        &BaseXmlReadNames(),
        {.PropertiesChildren = {"groupChildrenDescriptors", "selectedIndex", "aniType", "playInterval"}});
    return &names;
}

// ---------------------------------------------------------------------------
// content panel

TZorvContentPanel::TZorvContentPanel(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                                     const QString &AComTypeID, TZorvComContext AContext)
    : TZorvContentPanelBase(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    SetColor(0xFFFFFFFF);
    SetEditMode(emReadonly);
    SetIsSupportSetAsTarget(true);
    SetSize(QSizeF(300, 300));
    const TZorvPlatform p = ProjectPlatform();
    // Sideways scrolling starts switched off for phone and pad projects. For a panel read from a
    // page, XMLToProperty replaces this value.
    FCanHoriScroll = !(p == MtMobile || p == MtPad);
}

// Gives null for an index out of range and for an item that is not a scroll area, which is why the
// loops below test each result.
TZorvScrollArea *TZorvContentPanel::Area(int AIndex) const
{
    return AIndex >= 0 && AIndex < Items().size() ? qobject_cast<TZorvScrollArea *>(Items().at(AIndex)) : nullptr;
}

TZorvScrollArea *TZorvContentPanel::ShownArea() const
{
    return qobject_cast<TZorvScrollArea *>(FSelectedItem);
}

// The panel's field is the master value: present areas get it here, and areas added later get it
// from PrepareArea. The three setters that follow do the same.
void TZorvContentPanel::SetContentLayout(TZorvContentLayout AValue)
{
    FContentLayout = AValue;
    for (int i = 0; i < Items().size(); ++i)
        if (TZorvScrollArea *a = Area(i))
            a->SetContentLayout(AValue);
}

void TZorvContentPanel::SetCanHoriScroll(bool AValue)
{
    FCanHoriScroll = AValue;
    for (int i = 0; i < Items().size(); ++i)
        if (TZorvScrollArea *a = Area(i))
            a->SetCanHoriScroll(AValue);
}

void TZorvContentPanel::SetCanVertScroll(bool AValue)
{
    FCanVertScroll = AValue;
    for (int i = 0; i < Items().size(); ++i)
        if (TZorvScrollArea *a = Area(i))
            a->SetCanVertScroll(AValue);
}

void TZorvContentPanel::SetShowScrollBars(bool AValue)
{
    FShowScrollBars = AValue;
    for (int i = 0; i < Items().size(); ++i)
        if (TZorvScrollArea *a = Area(i))
            a->SetShowScrollBars(AValue);
}

QString TZorvContentPanel::EditedPageID() const
{
    TZorvPageWorker *w = WorkerOf(this);
    return w && w->CurrentPage() ? w->CurrentPage()->ID() : QString();
}

// Names the shown area after the page it includes, in the editor only. A page that is found, and
// is not the one being edited, gives its title as prompt, alias and caption. An ID without a page
// restores the built-in prompt and numbers the alias from 1, so index 0 becomes number 1. An empty
// ID leaves the texts as they are.
void TZorvContentPanel::UpdateAreaTitle(const QString &APageID)
{
    TZorvScrollArea *area = ShownArea();
    if (IsPreview() || !area)
        return;
    TZorvPageWorker *w = WorkerOf(this);
    TZorvAbstractDocument *doc = w ? w->WorkerDocument() : nullptr;
    TZorvPage *page = doc && !APageID.isEmpty() ? doc->FindPageByID(APageID) : nullptr;
    if (page) {
        if (page->ID() != EditedPageID()) {
            area->SetPromptTextWhenEmpty(page->Title());
            area->SetAlias(page->Title());
            area->SetCaption(page->Title());
        }
    } else if (!APageID.isEmpty()) {
        area->SetPromptTextWhenEmpty(QString());
        area->SetAlias(QStringLiteral("%1 %2").arg(MessageTable[msgLayer]).arg(FSelectedIndex + 1));
    }
    area->update();
}

void TZorvContentPanel::PrepareItemForShow(int AIndex)
{
    TZorvContentPanelBase::PrepareItemForShow(AIndex);
    TZorvScrollArea *area = Area(AIndex);
    // The included page is built in preview only; the editor shows the area's prompt.
    if (!area || !IsPreview())
        return;
    // The content is built on the first showing, so areas that are not visited in the preview cost
    // nothing.
    area->LoadContent();
    if (!IsShow())
        area->SetIsShow(false);
}

// Follows a selection that is already stored, so the index shown before must come from
// FPreviousIndex. The preview builds the animation and stops there; only the editor goes on to
// links and titles.
void TZorvContentPanel::DoSelectedIndexChanged(int AIndex)
{
    TZorvScrollArea *area = ShownArea();
    // The base's setter is called directly, because the panel's own SetColor would send the colour
    // back to the area.
    if (area)
        TZorvPanelGroupBase::SetColor(area->GetColor());
    if (IsPreview()) {
        if (!FCanSwitch) {
            // A switch arriving while one runs ends it first: the entry it runs is rebuilt below.
            if (IInteractiveManager *m = InteractiveManager(); m && m->IsRunning())
                m->TerminateAll();
            FCanSwitch = true;
        }
        // Going from 0 to 2 builds the animation (0, 2) and stores 2; asking for 2 again builds
        // nothing. FCanSwitch stays false until doAfterInteractionFinish, or until the next switch
        // ends the running one.
        if (FPreviousIndex != AIndex) {
            FCanSwitch = false;
            BuildSwitchAnimation(FPreviousIndex, AIndex);
        }
        FPreviousIndex = AIndex;
        return;
    }
    FPreviousIndex = AIndex;
    if (!area)
        return;
    TZorvScrollViewPort *v = area->ViewPort();
    const QString target = v && v->Links().HasLinks() ? v->Links().Items(0)->TargetPageID() : QString();
    // Only an area that includes a page names the panel's link: a panel read with a link keeps it.
    if (Links().HasLinks() && !target.isEmpty())
        Links().Items(0)->SetTargetPageID(target);
    UpdateAreaTitle(target);
}

// Gives an area the panel's settings and locks it against moving and editing. It runs for new
// areas, for loaded ones and on each Refresh, so an area brought back by undo takes the settings
// valid now and not those from when it was deleted.
void TZorvContentPanel::PrepareArea(TZorvScrollArea *AArea)
{
    AArea->SetEditMode(emReadonly);
    AArea->SetIsSupportSetAsTarget(false);
    AArea->SetCanMove(false);
    AArea->SetCanEdited(false);
    AArea->SetBorderVisible(false);
    AArea->SetHitTest(IsPreview());
    AArea->SetCanHoriScroll(FCanHoriScroll);
    AArea->SetCanVertScroll(FCanVertScroll);
    AArea->SetShowScrollBars(FShowScrollBars);
    AArea->SetContentLayout(FContentLayout);
}

// Adds an area on top, selects it and records one undo step. That step comes last, when the area
// has its name, size and settings.
void TZorvContentPanel::AddItem()
{
    auto *area = qobject_cast<TZorvScrollArea *>(CreateItem(QStringLiteral("ScrollArea")));
    if (!area)
        return;
    // This sets only the index and the pointer, so the drawing order and DoSelectedIndexChanged
    // follow below by hand.
    SetSelectedItem(area);
    area->SetPoisition(0, 0);
    area->SetSize(QSizeF(Width(), Height()));
    for (TZorvComponent *c : Items())
        c->setZValue(c == area ? 1 : 0);
    // The count already includes the new area, so the second one gets number 2. Numbers can repeat
    // after a deletion.
    const QString name = QStringLiteral("%1 %2").arg(MessageTable[msgLayer]).arg(Items().size());
    area->SetAlias(name);
    area->SetCaption(name);
    PrepareArea(area);
    DoSelectedIndexChanged(FSelectedIndex);
    AddMultiPanelAddUndoCommand(WorkerOf(this), this, {area});
}

void TZorvContentPanel::DeleteSelectedItem()
{
    if (Items().size() < 2) {
        // The only area goes with its panel.
        if (auto *parent = qobject_cast<TZorvGroup *>(ParentGroup())) {
            // The parent deletes what it has selected, so the panel is selected there first. The
            // panel may be destroyed by the next call, so no member may be used after it.
            parent->SelOneItem(this);
            parent->DeleteSelComs(true);
        }
        return;
    }
    DeleteItem(FSelectedItem, true);
}

// Works on the shown area only. A link to another page goes to the area's viewport and renames the
// area, and the panel's own link is left as it is.
void TZorvContentPanel::SetLinktoChildren(const QString &ATargetPageID)
{
    TZorvScrollArea *area = ShownArea();
    if (!area)
        return;
    TZorvScrollViewPort *v = area->ViewPort();
    const QString edited = EditedPageID();
    if (ATargetPageID != edited) {
        area->SetLinktoChildren(ATargetPageID);
        UpdateAreaTitle(ATargetPageID);
        return;
    }
    // A page cannot include itself: the area loses a link to the edited page, and the panel's link shows the area's.
    area->SetLinktoChildren(QString());
    if (v && v->Links().HasLinks()) {
        TZorvLink *link = v->Links().Items(0);
        if (link->TargetPageID() == edited)
            link->SetTargetPageID(QString());
    }
    const QString kept = v && v->Links().HasLinks() ? v->Links().Items(0)->TargetPageID() : QString();
    if (Links().HasLinks())
        Links().Items(0)->SetTargetPageID(kept);
    UpdateAreaTitle(kept);
}

// Settings and positions are put right before the base picks the shown item and refreshes the
// selection frame.
void TZorvContentPanel::Refresh()
{
    for (int i = 0; i < Items().size(); ++i)
        if (TZorvScrollArea *a = Area(i))
            PrepareArea(a);
    LayoutItems();
    TZorvContentPanelBase::Refresh();
}

TZorvComAssistActionKinds TZorvContentPanel::GetKinds() const
{
    TZorvComAssistActionKinds k;
    for (TZorvComAssistActionKind a : {asList, asAdd, asColor, asDelete, asUp, asDown})
        k.Include(a);
    return k;
}

QVariant TZorvContentPanel::GetValue(TZorvComAssistActionKind AKind) const
{
    if (AKind == asList)
        return FSelectedIndex;
    if (AKind == asColor && FSelectedItem)
        return FSelectedItem->GetColor();
    return QVariant();
}

void TZorvContentPanel::SetValue(TZorvComAssistActionKind AKind, const QVariant &AValue)
{
    TZorvPageWorker *w = WorkerOf(this);
    switch (AKind) {
    case asList:
        // A text would pass through toInt, which gives 0 when it is not a number, and so would
        // jump to the first area.
        if (AValue.typeId() == QMetaType::QString)
            return;
        SetSelectedIndex(AValue.toInt());
        break;
    case asAdd:
        AddItem();
        break;
    case asColor:
        if (FSelectedItem) {
            // The area's colour is the one changed with undo; the panel only copies the result.
            AssignPanelColourWithUndo(FSelectedItem, AValue.toUInt());
            TZorvPanelGroupBase::SetColor(FSelectedItem->GetColor());
        }
        break;
    case asDelete:
        DeleteSelectedItem();
        return; // the panel itself may be gone
    // Up and down move the shown area all the way to the front or back, not by one place.
    case asUp:
        BringItemToFront(FSelectedItem);
        break;
    case asDown:
        SendItemToBack(FSelectedItem);
        break;
    default:
        return;
    }
    if (w)
        w->RefreshAssistToolbar();
}

// Each item covers the whole panel from its origin, so which one is seen depends on drawing order
// and visibility, not on position.
void TZorvContentPanel::LayoutItems()
{
    for (TZorvComponent *c : Items()) {
        c->SetPoisition(0, 0);
        c->SetSize(QSizeF(Width(), Height()));
    }
}

void TZorvContentPanel::DoResized()
{
    TZorvContentPanelBase::DoResized();
    LayoutItems();
}

void TZorvContentPanel::doCreateNewComChildren()
{
    TZorvContentPanelBase::doCreateNewComChildren();
    if (Items().isEmpty()) {
        // The first area is part of the new panel, not a step of its own.
        TZorvPageWorker *w = WorkerOf(this);
        // The former state is kept so that an undo manager already switched off by a caller stays
        // off afterwards.
        const bool was = w && w->UndoManager() ? w->UndoManager()->Enable() : false;
        if (w && w->UndoManager())
            w->UndoManager()->SetEnable(false);
        AddItem();
        if (w && w->UndoManager())
            w->UndoManager()->SetEnable(was);
    }
}

// FPreviousIndex is set before the base runs because the base may select an item, and in the
// preview that compares the two indexes. Take index 2 read from a page of three areas: the base
// leaves it alone, the item pointer is still null, and the call below selects 2. As the previous
// index is 2 as well, no animation is built.
void TZorvContentPanel::doAfterNewComCreated()
{
    for (int i = 0; i < Items().size(); ++i)
        if (TZorvScrollArea *a = Area(i))
            PrepareArea(a);
    LayoutItems();
    FPreviousIndex = FSelectedIndex;
    TZorvContentPanelBase::doAfterNewComCreated();
    if (!FSelectedItem && !Items().isEmpty())
        SetSelectedIndex(FSelectedIndex < 0 ? 0 : FSelectedIndex);
    FPreviousIndex = FSelectedIndex;
}

// Runs whether the switch finished or was terminated. It allows the next switch, hides every item
// but the selected one, and undoes the positions and opacity the animation left.
void TZorvContentPanel::doAfterInteractionFinish(bool IsByTerminate)
{
    TZorvContentPanelBase::doAfterInteractionFinish(IsByTerminate);
    FCanSwitch = true;
    for (TZorvComponent *c : Items()) {
        c->SetIsShow(c == FSelectedItem);
        c->setOpacity(1.0);
    }
    LayoutItems();
}

void TZorvContentPanel::DoSetIsPreview(bool AValue)
{
    TZorvContentPanelBase::DoSetIsPreview(AValue);
    FCanSwitch = true;
    FPreviousIndex = FSelectedIndex;
    for (int i = 0; i < Items().size(); ++i) {
        TZorvScrollArea *a = Area(i);
        if (!a)
            continue;
        a->SetHitTest(AValue);
        // On entering, areas take the panel's visibility. On leaving, they are all shown and
        // opaque again, because a switch in the preview hides the ones not selected.
        if (AValue) {
            a->SetIsShow(IsShow());
            a->SetContentLayout(FContentLayout);
        } else {
            a->SetIsShow(true);
            a->setOpacity(1.0);
        }
    }
    LayoutItems();
    // Only the shown area is built at the start; the others wait until PrepareItemForShow reaches
    // them.
    if (AValue)
        if (TZorvScrollArea *a = ShownArea()) {
            a->LoadContent();
            a->setOpacity(1.0);
        }
}

void TZorvContentPanel::InitNewLink(TZorvLink *ALink)
{
    ALink->LinkType = ltIncludePage;
    ALink->IsApplyIncludePage = false;
}

void TZorvContentPanel::FillEventsSupported(QList<TEventReco> &AList)
{
    AddSupportedEvent(AList, QStringLiteral("atClick"), MessageTable[msgEventClick], ecBasic, false);
}

void TZorvContentPanel::InitInteractiveCmdsSupported()
{
    TInteractiveCommandList &list = InteractiveCmdsSupported();
    // The common parameters first, the delay among them: the switch's parameter frame edits
    // the delay, and a parameter the command lacks takes no value.
    list.doCreateCommandInit(QStringLiteral("Switch Stack Panel"));
    list.AssignParam(QStringLiteral("Switch Stack Panel"), QStringLiteral("SelecedIndex"), 0);
    list.AssignParam(QStringLiteral("Switch Stack Panel"), QStringLiteral("AniInterpolation"), 0);
}

void TZorvContentPanel::UpdateInspectorPropsEnabled()
{
    TZorvContentPanelBase::UpdateInspectorPropsEnabled();
    // The panel's colour merely follows the shown area, so it is closed for editing here; the
    // asColor action changes it on the area.
    SetPropEnableOnInspector(QStringLiteral("Color"), false);
    SetPropEnableOnInspector(QStringLiteral("Alpha100"), false);
}

void TZorvContentPanel::PropertyToXML(pugi::xml_node ComNode)
{
    TZorvContentPanelBase::PropertyToXML(ComNode);
    pugi::xml_node props = zvkinds::PropertiesOf(ComNode);
    XmlSetChildStr(props, "contentLayout", EnumToName(FContentLayout));
    XmlSetChildStr(props, "canHoriScroll", BoolToStr(FCanHoriScroll));
    XmlSetChildStr(props, "canVertScroll", BoolToStr(FCanVertScroll));
    XmlSetChildStr(props, "showScrollBars", BoolToStr(FShowScrollBars));
    // The panel base's corner radius is the designer's to set: kept with the page, as the other panels keep it.
    XmlSetChildStr(props, "radius", FloatToStrInv(Radius()));
}

void TZorvContentPanel::XMLToProperty(pugi::xml_node ANode)
{
    TZorvContentPanelBase::XMLToProperty(ANode);
    const pugi::xml_node props = ANode.child("controlProperties");
    // Three outcomes: 0 or more is the index of the stored layout, -2 chooses by platform
    // (relative for MtBlank, absolute otherwise), and any other negative result means relative.
    const int layout = zvkinds::ReadEnumIndex(props.child("contentLayout"), QMetaEnum::fromType<TZorvContentLayout>(),
                                              kContentPanel);
    if (layout == -2)
        FContentLayout = ProjectPlatform() == MtBlank ? clRelatively : clAbsolute;
    else
        FContentLayout = layout >= 0 ? TZorvContentLayout(layout) : clRelatively;
    // The two scroll flags go into the fields only and reach the areas through PrepareArea in
    // doAfterNewComCreated.
    FCanHoriScroll = zvkinds::ReadBool(props.child("canHoriScroll"), false, kContentPanel);
    FCanVertScroll = zvkinds::ReadBool(props.child("canVertScroll"), true, kContentPanel);
    SetShowScrollBars(zvkinds::ReadBool(props.child("showScrollBars"), true, kContentPanel));
    SetRadius(std::max(0.f, zvkinds::ReadFloat(props.child("radius"), 0, kContentPanel)));
}

const TZorvXmlReadNames *TZorvContentPanel::XmlReadNames() const
{
    static const TZorvXmlReadNames names(
        TZorvContentPanelBase::XmlReadNames(),
        {.PropertiesChildren = {"contentLayout", "canHoriScroll", "canVertScroll", "showScrollBars", "radius"}});
    return &names;
}

// The type names have to match those passed to CreateNewCom: AddItem asks for "ScrollArea" and the
// area asks for "ScrollViewPort". The shared base class is not registered, as it is used only
// through the content panel here.
void ZvRegisterContentPanelKinds()
{
    RegisterKindClass<TZorvScrollArea>("ScrollArea");
    RegisterKindClass<TZorvScrollViewPort>("ScrollViewPort");
    RegisterKindClass<TZorvContentPanel>("ContentPanel");
}
