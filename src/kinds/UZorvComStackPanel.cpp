/*
 * Switches between stacked scroll views by list index, in the editor and in preview. The child
 * list is the source of truth: after panels are added or removed, FItemCount is recounted from it
 * before SetItemIndex clamps the wanted index against that count. In preview a new parameter value
 * goes through SetCurrentCmdParamValue and ApplyCmdParamValue into BuildSwitchCommands, which
 * fills entry 0; the current index changes later, when doBeforeInteractionStart runs. Editor
 * actions enter through SetValue, and Refresh brings the count and selection back in line after an
 * undo step.
 */
#include "UZorvComStackPanel.h"

#include "UZorvComScrollView.h"
#include "UZorvKindRegistry.h"
#include "UZorvKindSupport.h"

#include <components/UZorvKeptXml.h>
#include <document/UZorvInteractiveData.h>
#include <document/UZorvLinksData.h>
#include <editor/UGroupSelection.h>
#include <editor/UUndo.h>
#include <editor/UZorvPageWorker.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/ZvValueForms.h>

#include <algorithm>

namespace {

const char *const kStackPanel = "StackPanel";
const QString FireEvent = QStringLiteral("atFire");

} // namespace

TZorvStackPanel::TZorvStackPanel(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                                 const QString &AComTypeID, TZorvComContext AContext)
    : TZorvPanelGroupBase(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    SetIsSupportSetAsSource(false);
    SetIsSupportSetAsTarget(true);
}

// Panels keep the order of Items() and children of other classes are skipped, so a panel index is
// a position among the scroll views, not among all children.
QList<TZorvComponent *> TZorvStackPanel::GetPanelItems() const
{
    QList<TZorvComponent *> out;
    for (TZorvComponent *c : Items())
        if (qobject_cast<TZorvScrollView *>(c))
            out << c;
    return out;
}

// An index out of range gives null, and callers rely on that: InitSwitchCmds and
// DeleteItemWithUndo stop on it, and VisibleItem passes it on.
TZorvScrollView *TZorvStackPanel::Item(int AIndex) const
{
    const QList<TZorvComponent *> panels = GetPanelItems();
    return AIndex >= 0 && AIndex < panels.size() ? qobject_cast<TZorvScrollView *>(panels[AIndex]) : nullptr;
}

TZorvScrollView *TZorvStackPanel::VisibleItem() const
{
    return Item(FItemIndex);
}

QStringList TZorvStackPanel::GetChildTags() const
{
    QStringList tags;
    for (TZorvComponent *c : GetPanelItems())
        tags << c->Caption();
    return tags;
}

TZorvScrollView *TZorvStackPanel::AppendItem()
{
    // While this is set, doAfterNewComCreated leaves the selection alone; the new panel is
    // selected below, once it is set up.
    FAddStatus = true;
    TZorvScrollView *panel = nullptr;
    {
        const TForceCreateChildScope force(this);
        panel = qobject_cast<TZorvScrollView *>(CreateNewCom(QStringLiteral("ScrollView"), QPointF(0, 0), false, QString()));
    }
    FAddStatus = false;
    // The flag is already cleared here, so a failed creation does not keep later selection changes
    // blocked.
    if (!panel)
        return nullptr;
    panel->SetColor(GetColor());
    panel->SetBorderVisible(BorderVisible());
    panel->SetBorderColor(BorderColor());
    panel->SetHitTest(false);
    // The new panel is already in the list, so the number includes it: the third panel becomes
    // "Panel 3".
    panel->SetCaption(QStringLiteral("Panel %1").arg(GetPanelItems().size()));
    panel->SetPoisition(0, 0);
    panel->SetSize(QSizeF(Width(), Height()));
    // PreparePanels applies this edit mode and the next setting again to panels that arrive
    // another way, so the two places have to agree.
    panel->SetEditMode(emNormal);
    panel->SetIsIgnoreParentGroupEdit(true);
    panel->SetIsSupportSetAsSource(false);
    panel->SetIsSupportSetAsTarget(false);
    // The count must rise before SetItemIndex, which would otherwise clamp the new panel's index
    // to the one before it.
    FItemCount = int(GetPanelItems().size());
    SetItemIndex(FItemCount - 1);
    Repaint();
    return panel;
}

void TZorvStackPanel::SetItemCount(int AValue)
{
    if (AValue == FItemCount)
        return;
    if (AValue < FItemCount) {
        // Only the counter goes down: no panel is deleted.
        FItemCount = std::max(0, AValue);
        return;
    }
    // Progress comes from AppendItem raising FItemCount. A failed append leaves it unchanged, so
    // without the break the loop would not end.
    while (FItemCount < AValue)
        if (!AppendItem())
            break;
}

// Links and panels are matched by position. Passing null drops the relation but leaves the panels
// and their captions as they are.
void TZorvStackPanel::SetRelationCom(TZorvComponent *ACom)
{
    FRelationCom = ACom;
    if (!ACom)
        return;
    const QList<TZorvLink *> &links = ACom->Links().Items();
    SetItemCount(int(links.size()));
    for (int i = 0; i < links.size(); ++i)
        if (TZorvScrollView *panel = Item(i))
            panel->SetCaption(links[i]->Title);
}

void TZorvStackPanel::RemoveCurrentItem()
{
    RemoveItemByIndex(FItemIndex);
}

void TZorvStackPanel::RemoveItemByIndex(int AIndex)
{
    const QList<TZorvComponent *> panels = GetPanelItems();
    const int index = AIndex >= 0 && AIndex < panels.size() ? AIndex : FItemIndex;
    if (index < 0 || index >= panels.size())
        return;
    TZorvComponent *panel = panels[index];
    // The callback receives the panel while it still exists, so it has to run before DeleteCom2.
    if (OnBeforeDeleteCom)
        OnBeforeDeleteCom(panel, true);
    DeleteCom2(panel, false, false, true);
    FItemCount = int(GetPanelItems().size());
    // AppendItem selects the replacement itself, so no index has to be worked out here.
    if (FItemCount == 0) {
        AppendItem();
        return;
    }
    // The panel before the deleted one becomes current: deleting index 2 selects 1. Deleting index
    // 0 has no predecessor, so 0 stays selected and now means the panel that moved up.
    const int next = index - 1 >= 0 ? index - 1 : std::min(index, FItemCount - 1);
    SetItemIndex(next);
}

TZorvScrollView *TZorvStackPanel::AddItemWithUndo()
{
    auto *worker = dynamic_cast<TZorvPageWorker *>(GetPageWorker());
    if (worker && !worker->CheckCanEdit("add a panel"))
        return nullptr;
    TZorvScrollView *panel = AppendItem();
    if (panel)
        AddMultiPanelAddUndoCommand(worker, this, {panel});
    return panel;
}

// An index that matches no panel ends here without a change, whereas RemoveItemByIndex would fall
// back to the current panel.
void TZorvStackPanel::DeleteItemWithUndo(int AIndex)
{
    auto *worker = dynamic_cast<TZorvPageWorker *>(GetPageWorker());
    if (worker && !worker->CheckCanEdit("delete a panel"))
        return;
    TZorvComponent *panel = Item(AIndex);
    if (!panel)
        return;
    // Read before the removal, because RemoveItemByIndex refills an emptied stack and the size
    // would be 1 again afterwards.
    const bool last = GetPanelItems().size() == 1;
    TUndoManager *undo = worker ? worker->UndoManager() : nullptr;
    // The last panel goes with the fresh one that replaces it in one step.
    if (undo)
        undo->BeginCompound();
    // The deletion is recorded while the panel is still in the list; afterwards the pointer must
    // not be used.
    AddMultiPanelDelUndoCommand(worker, this, {panel});
    RemoveItemByIndex(AIndex);
    if (last)
        if (TZorvComponent *fresh = Item(0))
            AddMultiPanelAddUndoCommand(worker, this, {fresh});
    if (undo)
        undo->EndCompound();
}

void TZorvStackPanel::Refresh()
{
    PreparePanels();
    const QList<TZorvComponent *> panels = GetPanelItems();
    FItemCount = int(panels.size());
    // A panel an undo step brought back is shown, as it was when it was made or deleted.
    int index = std::min(FItemIndex, FItemCount - 1);
    // Panels missing from FKnownPanels are new since the last selection, and the last such panel
    // wins. This has to happen before SetItemIndex, which overwrites the known IDs. If nothing is
    // new, the old index is only cut to the new count: index 2 with two panels left becomes 1.
    for (int i = 0; i < panels.size(); ++i)
        if (!FKnownPanels.contains(panels[i]->ID()))
            index = i;
    SetItemIndex(index);
}

// Panels take mouse hits only in preview; in the editor the hits are left to the stack panel. It
// can be repeated without harm, as it only sets fixed states.
void TZorvStackPanel::PreparePanels()
{
    for (TZorvComponent *c : GetPanelItems()) {
        c->SetHitTest(IsPreview());
        if (auto *g = qobject_cast<TZorvGroup *>(c)) {
            g->SetIsIgnoreParentGroupEdit(true);
            g->SetEditMode(emNormal);
        }
    }
}

// A target out of range is ignored, not clamped, so ToFrontward on the last panel and ToBackward
// on the first do nothing. The selection follows the moved panel to its new position.
void TZorvStackPanel::MoveToIndex(int AValue)
{
    if (AValue < 0 || AValue >= FItemCount)
        return;
    TZorvComponent *current = Item(FItemIndex);
    if (!current)
        return;
    MoveComToZOrder(this, current, AValue);
    FItemIndex = AValue;
    SetItemIndex(AValue);
}

void TZorvStackPanel::ToFrontward()
{
    MoveToIndex(FItemIndex + 1);
}

void TZorvStackPanel::ToBackward()
{
    MoveToIndex(FItemIndex - 1);
}

// Clamps the index, so with three panels 7 selects 2 and -1 selects 0. FItemCount must be up to
// date before the call. In preview the change callback fires even if the index stays the same.
void TZorvStackPanel::SetItemIndex(int AValue)
{
    // The known IDs are renewed even when there is no panel to select, so Refresh compares against
    // the latest list.
    FKnownPanels.clear();
    for (TZorvComponent *c : GetPanelItems())
        FKnownPanels << c->ID();
    // With a count of 0 the upper bound below would be -1, and std::clamp requires the lower bound
    // not to exceed the upper one.
    if (FItemCount <= 0)
        return;
    FItemIndex = std::clamp(AValue, 0, FItemCount - 1);
    // The current panel is drawn above the others; the list order (the panel order) stays.
    const QList<TZorvComponent *> panels = GetPanelItems();
    for (int i = 0; i < panels.size(); ++i)
        panels[i]->setZValue(i == FItemIndex ? 1 : 0);
    Repaint();
    DoPreviewItemIndexChange();
}

void TZorvStackPanel::DoPreviewItemIndexChange()
{
    if (IsPreview() && OnPreviewItemIndexChange)
        OnPreviewItemIndexChange(this);
}

void TZorvStackPanel::SetCurrentCmdParamValue(const QVariant &AValue)
{
    FCurrentCmdParamValue = AValue;
    ApplyCmdParamValue(AValue);
}

// A value that does not convert to a number reads as 0 and so aims at the first panel. An index
// outside the list leaves entry 0 and any running switch untouched.
void TZorvStackPanel::ApplyCmdParamValue(const QVariant &AValue)
{
    const int n = AValue.toInt();
    if (n < 0 || n >= GetPanelItems().size())
        return;
    // A switch arriving while the last one runs ends it first: the entry it runs is rebuilt below.
    if (IInteractiveManager *m = InteractiveManager(); FSwitchRunning && m && m->IsRunning())
        m->TerminateAll();
    FSwitchRunning = false;
    if (InteractiveEntries().Count() == 0)
        AddWholeAreaEntry();
    // FItemIndex still names the outgoing panel here; doBeforeInteractionStart moves it to the new
    // one only when the commands start.
    InitSwitchCmds(n, FItemIndex, FAniType, InteractiveEntries().Items(0));
}

void TZorvStackPanel::InitSwitchCmds(int ANew, int AOld, TStackPanelAniType AAniType, TInteractiveEntry *AEntry)
{
    // The entry is reused for each switch, so the commands of the last one must go first or they
    // would run again.
    AEntry->Clear();
    // Switching to the current panel has no outgoing side: it is made without animation, and null
    // is passed as the outgoing panel below.
    if (ANew == AOld)
        AAniType = spaNone;
    TZorvScrollView *newPanel = Item(ANew);
    if (!newPanel)
        return;
    // The start position of one panel width places the incoming panel just right of the visible
    // area; -1 leaves the duration to the commands.
    BuildSwitchCommands(this, AEntry, newPanel, ANew == AOld ? nullptr : Item(AOld), AAniType, newPanel->Width(), -1);
}

void BuildSwitchCommands(TZorvComponent *AOwner, TInteractiveEntry *AEntry, TZorvComponent *AIncoming, TZorvComponent *AOutgoing,
                         TStackPanelAniType AAniType, float AFromX, int ADuration)
{
    // Adds one command for a target and returns it, or null if none was made, which is why each
    // caller tests the result before setting parameters.
    const auto add = [&](TZorvComponent *ATarget, const QString &ACmd) -> TInteractiveCommand * {
        TInteractiveRecord rec;
        AOwner->AddInteractiveCmd(AEntry, FireEvent, rec, true, ACmd, ATarget);
        if (TInteractiveTarget *t = rec.Target.get())
            t->ExecMode = emSequence;
        TInteractiveCommand *c = rec.Command.get();
        if (c && ADuration >= 0)
            c->SetOrAddParam(QStringLiteral("AniDuration"), ADuration);
        return c;
    };
    const QString visibility = QStringLiteral("Change Visibility"), move = QStringLiteral("Move");
    switch (AAniType) {
    case spaNone:
        if (TInteractiveCommand *c = add(AIncoming, visibility)) {
            c->SetOrAddParam(QStringLiteral("Value"), 0);
            c->SetOrAddParam(QStringLiteral("AniInterpolation"), 0);
        }
        if (AOutgoing)
            if (TInteractiveCommand *c = add(AOutgoing, visibility)) {
                c->SetOrAddParam(QStringLiteral("Value"), 1);
                c->SetOrAddParam(QStringLiteral("AniInterpolation"), 0);
            }
        break;
    // Both kinds bring the incoming panel from AFromX to 0. With a width of 300 it travels from
    // 300 to 0, starting at the given position and not at wherever an earlier switch left it.
    case spaPush:
    case spaSlide:
        if (TInteractiveCommand *c = add(AIncoming, move)) {
            c->SetOrAddParam(QStringLiteral("MoveMode"), 1);
            c->SetOrAddParam(QStringLiteral("ValueFromCurrent"), false);
            c->SetOrAddParam(QStringLiteral("FromX"), double(AFromX));
            c->SetOrAddParam(QStringLiteral("ToX"), 0.0);
            c->SetOrAddParam(QStringLiteral("AniInterpolation"), 1);
        }
        // Only a push moves the outgoing panel too, here from 0 to -300, so both travel together.
        // In a slide it stays in place and is covered by the incoming one.
        if (AAniType == spaPush && AOutgoing)
            if (TInteractiveCommand *c = add(AOutgoing, move)) {
                c->SetOrAddParam(QStringLiteral("MoveMode"), 1);
                c->SetOrAddParam(QStringLiteral("ValueFromCurrent"), false);
                c->SetOrAddParam(QStringLiteral("FromX"), 0.0);
                c->SetOrAddParam(QStringLiteral("ToX"), -double(AOutgoing->Width()));
                c->SetOrAddParam(QStringLiteral("AniInterpolation"), 1);
                c->SetOrAddParam(QStringLiteral("AniAutoReverse"), false);
            }
        break;
    // Uses the same values as the case without animation, but with interpolation 1 and a forced
    // initial value.
    case spaFade:
        if (TInteractiveCommand *c = add(AIncoming, visibility)) {
            c->SetOrAddParam(QStringLiteral("ForceFromInitValue"), true);
            c->SetOrAddParam(QStringLiteral("Value"), 0);
            c->SetOrAddParam(QStringLiteral("AniInterpolation"), 1);
        }
        if (AOutgoing)
            if (TInteractiveCommand *c = add(AOutgoing, visibility)) {
                c->SetOrAddParam(QStringLiteral("ForceFromInitValue"), true);
                c->SetOrAddParam(QStringLiteral("Value"), 1);
                c->SetOrAddParam(QStringLiteral("AniInterpolation"), 1);
            }
        break;
    }
}

// The flag falls on a normal finish and on a termination alike, so the next ApplyCmdParamValue
// does not try to end a switch that is over.
void TZorvStackPanel::doAfterInteractionFinish(bool IsByTerminate)
{
    TZorvPanelGroupBase::doAfterInteractionFinish(IsByTerminate);
    FSwitchRunning = false;
}

// Makes the target panel current as the commands start, which raises it above the outgoing one for
// the animation. A stored value beyond the list is clamped by SetItemIndex.
void TZorvStackPanel::doBeforeInteractionStart()
{
    TZorvPanelGroupBase::doBeforeInteractionStart();
    FSwitchRunning = true;
    SetItemIndex(FCurrentCmdParamValue.toInt());
}

// Lays out one 24 by 24 square per panel, 34 apart, wrapping when the next square and its 10
// margin no longer fit. At width 120 the squares start at x 10, 44 and 78; the fourth would start
// at 112 and need 146, so it goes to x 10, y 44.
QList<QRectF> TZorvStackPanel::ChildLaySniffRects() const
{
    QList<QRectF> out;
    float x = 10, y = 10;
    for (int i = 0; i < FItemCount; ++i) {
        if (i > 0) {
            x += 34;
            if (Width() < x + 34) {
                x = 10;
                y += 34;
            }
        }
        out << QRectF(x, y, 24, 24);
    }
    return out;
}

// The index is saved only on the first call. A repeated call during a drag would otherwise save a
// previewed panel as the one to return to.
void TZorvStackPanel::BeginWhenSnifferLinkTarget()
{
    if (!FIsSniffing)
        FOldItemIndex = FItemIndex;
    FIsSniffing = true;
}

void TZorvStackPanel::EndWhenSnifferLinkTarget()
{
    SetItemIndex(FOldItemIndex);
    FIsSniffing = false;
}

void TZorvStackPanel::PreviewWithLinkDrag(int AIndex)
{
    SetItemIndex(AIndex);
}

// Returns to the saved panel but keeps the sniffing state, so the drag can preview another panel;
// EndWhenSnifferLinkTarget closes it.
void TZorvStackPanel::StopPreviewWithLinkDrag()
{
    SetItemIndex(FOldItemIndex);
}

TZorvComAssistActionKinds TZorvStackPanel::GetKinds() const
{
    TZorvComAssistActionKinds k;
    k.Include(asList);
    k.Include(asAdd);
    k.Include(asColor);
    k.Include(asDelete);
    k.Include(asUp);
    k.Include(asDown);
    return k;
}

// Only the list and colour actions carry a value; the others, and a colour without a visible
// panel, give an invalid QVariant.
QVariant TZorvStackPanel::GetValue(TZorvComAssistActionKind AKind) const
{
    if (AKind == asList)
        return FItemIndex;
    if (AKind == asColor)
        if (TZorvScrollView *p = VisibleItem())
            return p->GetColor();
    return QVariant();
}

void TZorvStackPanel::SetValue(TZorvComAssistActionKind AKind, const QVariant &AValue)
{
    switch (AKind) {
    case asAdd:
        AddItemWithUndo();
        break;
    case asDelete:
        DeleteItemWithUndo(FItemIndex);
        break;
    case asList:
        SetItemIndex(AValue.toInt());
        break;
    case asUp:
        ToFrontward();
        break;
    case asDown:
        ToBackward();
        break;
    case asColor:
        if (TZorvScrollView *p = VisibleItem())
            AssignPanelColourWithUndo(p, AValue.toUInt());
        break;
    default:
        break;
    }
}

// The size setters call this after their base method, because it reads the stack panel's new
// Width() and Height().
void TZorvStackPanel::FitPanels()
{
    for (TZorvComponent *c : GetPanelItems())
        c->SetSize(QSizeF(Width(), Height()));
}

void TZorvStackPanel::SetWidth(float AValue)
{
    TZorvPanelGroupBase::SetWidth(AValue);
    FitPanels();
}

void TZorvStackPanel::SetHeight(float AValue)
{
    TZorvPanelGroupBase::SetHeight(AValue);
    FitPanels();
}

void TZorvStackPanel::SetSize(const QSizeF &ASize)
{
    TZorvPanelGroupBase::SetSize(ASize);
    FitPanels();
}

// The colour goes to the current panel only, as panels may differ in colour; border colour and
// visibility go to all of them.
void TZorvStackPanel::SetColor(quint32 AValue)
{
    TZorvPanelGroupBase::SetColor(AValue);
    if (TZorvScrollView *p = VisibleItem())
        p->SetColor(AValue);
}

void TZorvStackPanel::SetBorderColor(quint32 AValue)
{
    TZorvPanelGroupBase::SetBorderColor(AValue);
    for (TZorvComponent *c : GetPanelItems())
        c->SetBorderColor(AValue);
}

void TZorvStackPanel::DoSetBorderVisible(bool AValue)
{
    TZorvPanelGroupBase::DoSetBorderVisible(AValue);
    for (TZorvComponent *c : GetPanelItems())
        c->SetBorderVisible(AValue);
}

// Leaving preview undoes what switches did to the panels: a push leaves the outgoing one shifted
// left by its width, and the visibility commands can leave one hidden or faded.
void TZorvStackPanel::DoSetIsPreview(bool AValue)
{
    TZorvPanelGroupBase::DoSetIsPreview(AValue);
    if (AValue)
        return;
    for (TZorvComponent *c : GetPanelItems()) {
        c->SetPoisition(0, 0);
        c->setVisible(true);
        c->setOpacity(1.0);
    }
    ClearInteractiveDatas();
}

void TZorvStackPanel::UpdateInspectorPropsEnabled()
{
    TZorvPanelGroupBase::UpdateInspectorPropsEnabled();
    SetPropEnableOnInspector(QStringLiteral("IsCommentCom"), false);
    SetPropEnableOnInspector(QStringLiteral("ExternalURL"), false);
    SetPropEnableOnInspector(QStringLiteral("Color"), false);
}

void TZorvStackPanel::InitInteractiveCmdsSupported()
{
    TInteractiveCommandList &list = InteractiveCmdsSupported();
    // The common parameters first, the delay among them: the switch's parameter frame edits
    // the delay, and a parameter the command lacks takes no value.
    list.doCreateCommandInit(QStringLiteral("Switch Stack Panel"));
    list.AssignParam(QStringLiteral("Switch Stack Panel"), QStringLiteral("SelecedIndex"), 0);
    list.AssignParam(QStringLiteral("Switch Stack Panel"), QStringLiteral("AniInterpolation"), 0);
}

// The count test keeps a stack that already has panels from getting an extra one.
void TZorvStackPanel::doCreateNewComChildren()
{
    TZorvPanelGroupBase::doCreateNewComChildren();
    if (FItemCount == 0)
        AppendItem();
}

// The panels present are prepared and counted before selecting, since SetItemIndex clamps against
// FItemCount. The last panel becomes current.
void TZorvStackPanel::doAfterNewComCreated()
{
    TZorvPanelGroupBase::doAfterNewComCreated();
    PreparePanels();
    FItemCount = int(GetPanelItems().size());
    if (!FAddStatus)
        SetItemIndex(FItemCount - 1);
}

void TZorvStackPanel::PropertyToXML(pugi::xml_node ComNode)
{
    TZorvPanelGroupBase::PropertyToXML(ComNode);
    // A node the base has already written is reused. Reading takes the first controlProperties
    // child, so values in a second one would be missed.
    pugi::xml_node props = ComNode.child("controlProperties");
    if (!props)
        props = ComNode.append_child("controlProperties");
    XmlSetAttrStr(props, "aniType", EnumToName(FAniType));
    // The panel base's corner radius is the designer's to set: kept with the page.
    XmlSetChildStr(props, "radius", FloatToStrInv(Radius()));
}

// An absent or unknown aniType falls back to spaNone, and a negative radius becomes 0. A missing
// controlProperties node is harmless, as pugixml returns empty nodes that can still be queried.
void TZorvStackPanel::XMLToProperty(pugi::xml_node ANode)
{
    TZorvPanelGroupBase::XMLToProperty(ANode);
    const QString name = XmlGetAttrStr(ANode.child("controlProperties"), "aniType", QStringLiteral("spaNone"));
    const QMetaEnum e = QMetaEnum::fromType<TStackPanelAniType>();
    bool ok = false;
    const int v = e.keyToValue(name.toLatin1().constData(), &ok);
    FAniType = ok ? TStackPanelAniType(v) : spaNone;
    SetRadius(std::max(0.f, zvkinds::ReadFloat(ANode.child("controlProperties").child("radius"), 0, kStackPanel)));
}

// The table is static, so the returned pointer stays valid. A name newly read by XMLToProperty has
// to be listed here as well.
const TZorvXmlReadNames *TZorvStackPanel::XmlReadNames() const
{
    static const TZorvXmlReadNames names(
        &BaseXmlReadNames(), {.PropertiesAttributes = {"aniType"}, .PropertiesChildren = {"groupChildrenDescriptors", "radius"}});
    return &names;
}

// Without a page worker the colour is set directly and no undo step is recorded.
void AssignPanelColourWithUndo(TZorvComponent *APanel, quint32 AColour)
{
    auto *worker = dynamic_cast<TZorvPageWorker *>(APanel->GetPageWorker());
    if (!worker) {
        APanel->SetColor(AColour);
        return;
    }
    // A colour step records the colour from before, as the colour editors hand it.
    TUndoValueImpl undo;
    undo.SetPropName(QStringLiteral("Color"));
    undo.AddValue(QVariant(APanel->GetColor()));
    worker->AssignComPropValue({APanel}, QStringLiteral("Color"), QVariant(AColour), &undo);
}

void ZvRegisterStackPanelKind()
{
    RegisterKindClass<TZorvStackPanel>("StackPanel");
}
