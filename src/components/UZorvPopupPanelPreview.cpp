// The popup containers in preview: requests become a script in entry 0, the
// content floats above the page, and clicks on the form may close them.

#include "UZorvPopupHookHost.h"
#include "UZorvPopupPanel.h"

#include "UZorvComInput.h"
#include "UZorvComInterface.h"
#include "UZorvGroup.h"

#include <document/UZorvInteractiveData.h>
#include <document/UZorvLinksData.h>
#include <foundation/UColorUtils.h>
#include <foundation/UMessageTable.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/UZorvMessageLoader.h>

#include <QFontDatabase>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>

namespace {

const QString FireEvent = QStringLiteral("atFire");
const QString ClickEvent = QStringLiteral("atClick");

/** Above every component of the page: the content floats over the page in preview. */
constexpr qreal FloatingContentZ = 100000;

/** Script parameter names that the commands spell differently. */
QString CommandParamName(const QString &AScriptName)
{
    if (AScriptName == QLatin1String("AutoReverse"))
        return QStringLiteral("AniAutoReverse");
    if (AScriptName == QLatin1String("Loop"))
        return QStringLiteral("AniLoop");
    return AScriptName;
}

QRectF RectInRoot(const TZorvComponent *ACom, const TZorvRootGroup *ARoot)
{
    return QRectF(ACom->mapToItem(ARoot, QPointF(0, 0)), QSizeF(ACom->Width(), ACom->Height()));
}

/** The topmost visible component under APoint (root coordinates), deepest first. */
TZorvComponent *TopMostAt(TZorvGroupBase *AGroup, const TZorvRootGroup *ARoot, const QPointF &APoint)
{
    const QList<TZorvComponent *> &items = AGroup->Items();
    for (qsizetype i = items.size() - 1; i >= 0; --i) {
        TZorvComponent *c = items[i];
        if (!c->isVisible() || !RectInRoot(c, ARoot).contains(APoint))
            continue;
        if (auto *g = qobject_cast<TZorvGroupBase *>(c))
            if (TZorvComponent *inner = TopMostAt(g, ARoot, APoint))
                return inner;
        return c;
    }
    return nullptr;
}

/** Whether ACom still lies on a page: the components of a page left are detached from its root
 *  until they are freed, a group with all it holds. */
bool IsOnPage(const TZorvComponent *ACom)
{
    const TZorvGroupBase *g = ACom->ParentGroup();
    while (g && g->ParentGroup())
        g = g->ParentGroup();
    return g && g->IsRootGroup();
}

/** Whether a component under APoint drives AID through its own "atClick". */
bool HasClickTriggerAt(TZorvGroupBase *AGroup, const TZorvRootGroup *ARoot, const QPointF &APoint, const QString &AID)
{
    for (TZorvComponent *c : AGroup->Items()) {
        if (RectInRoot(c, ARoot).contains(APoint))
            for (TInteractiveEntry *e : c->InteractiveEntries().Items())
                if (e->FindTarget(ClickEvent, AID))
                    return true;
        if (auto *g = qobject_cast<TZorvGroupBase *>(c))
            if (HasClickTriggerAt(g, ARoot, APoint, AID))
                return true;
    }
    return false;
}

} // namespace

TZorvPopupPanelBase::~TZorvPopupPanelBase()
{
    UnHookClicks();
}

void TZorvPopupPanelBase::ApplyScriptToEntry()
{
    if (!HasPopupParts())
        return;
    if (InteractiveEntries().Count() == 0)
        AddWholeAreaEntry();
    TInteractiveEntry *entry = InteractiveEntries().Items(0);
    entry->Clear();
    for (const TPopupScriptCommand &sc : std::as_const(FScript)) {
        TInteractiveRecord rec;
        AddInteractiveCmd(entry, FireEvent, rec, true, sc.CommandName, sc.IsBackdrop ? FBackground : FContent);
        TInteractiveTarget *target = rec.Target.get();
        TInteractiveCommand *cmd = rec.Command.get();
        if (!target || !cmd)
            continue;
        if (sc.InSequence)
            target->ExecMode = emSequence;
        for (auto it = sc.Params.cbegin(); it != sc.Params.cend(); ++it) {
            if (it.key() == QLatin1String("ExecMode"))
                target->ExecMode = TInteractiveExecuteMode(it.value().toInt());
            else
                cmd->SetOrAddParam(CommandParamName(it.key()), it.value());
        }
    }
}

void TZorvPopupPanelBase::RequestVisibility(TCommandVisibility AValue, TZorvComponent *ASource)
{
    if (!HasPopupParts())
        return;
    SetInteractiveSourceCom(ASource);
    SetCurrentCmdParamValue(int(AValue));
    if (InteractiveEntries().Count() > 0)
        StartInteraction(FireEvent, InteractiveEntries().Items(0), ASource);
}

QRectF TZorvPopupPanelBase::VisibleRootRect()
{
    TZorvRootGroup *root = RootGroup();
    if (!root || !scene() || scene()->views().isEmpty())
        return QRectF();
    QGraphicsView *view = scene()->views().first();
    const QRectF seen = root->mapFromScene(view->mapToScene(view->viewport()->rect())).boundingRect();
    return seen.intersected(QRectF(0, 0, root->Width(), root->Height()));
}

void TZorvPopupPanelBase::HookClicks()
{
    // A show that ends after its page was left hooks nothing: the window's clicks are the next page's.
    if (FIsClickHooked || !IsOnPage(this))
        return;
    IPopupHookHost *host = TZorvServices::Get<IPopupHookHost>();
    if (!host)
        return;
    host->HookMouseDown(this, [this](TMouseButton B, TShiftState S, float X, float Y) { HandleHookMouseDown(B, S, X, Y); });
    FIsClickHooked = true;
}

void TZorvPopupPanelBase::UnHookClicks()
{
    if (!FIsClickHooked)
        return;
    FIsClickHooked = false;
    if (IPopupHookHost *host = TZorvServices::Get<IPopupHookHost>())
        host->UnHookMouseDown(this);
}

void TZorvPopupPanelBase::CloseByClick()
{
    UnHookClicks();
    SetInteractiveSourceCom(nullptr);
    SetCurrentCmdParamValue(int(vbHide));
    if (InteractiveEntries().Count() > 0)
        StartInteraction(FireEvent, InteractiveEntries().Items(0), nullptr);
}

void TZorvPopupPanelBase::HandleHookMouseDown(TMouseButton, TShiftState, float X, float Y)
{
    if (!HasPopupParts() || !IsOnPage(this))
        return;
    if (IInteractiveManager *m = InteractiveManager(); m && m->IsRunning())
        return;
    IPopupHookHost *host = TZorvServices::Get<IPopupHookHost>();
    TZorvRootGroup *root = RootGroup();
    if (!host || !root)
        return;
    const QPointF p = host->FormToPage(QPointF(X, Y));
    const QRectF area = PopupCloseArea(FCloseByClickMode, RectInRoot(this, root), RectInRoot(FContent, root),
                                       QRectF(0, 0, root->Width(), root->Height()));

    // A linked component inside the close area follows its link at once.
    TZorvComponent *hit = TopMostAt(root, root, p);
    if (hit && hit->IsSupportSetAsSource() && area.contains(p) && !dynamic_cast<IIncludePage *>(hit)) {
        const QPointF local = hit->mapFromItem(root, p);
        if (TZorvLink *link = hit->GetPageLinkByPoint(local)) {
            TComInputState &in = hit->InputState();
            in.IsIgnoreLongPress = true;
            if (link->TargetPageID() != host->CurrentPageID())
                UnHookClicks();
            TTriggerRecord trigger = in.CurrentHoverTrigger;
            if (!trigger.Link && !trigger.Entry)
                hit->FillTrigger(trigger, local);
            hit->TriggerInteraction(ClickEvent, trigger, false);
            return;
        }
    }
    // The component whose own click drives this popup decides itself.
    if (HasClickTriggerAt(root, root, p, ID()))
        return;
    if (IsCloseByClick(FCloseByClickMode, area, p))
        CloseByClick();
}

void TZorvPopupPanelBase::DoSetIsPreview(bool AValue)
{
    TZorvInvisualInteractiveCom::DoSetIsPreview(AValue);
    if (!HasPopupParts())
        return;
    TZorvRootGroup *root = RootGroup();
    if (AValue) {
        SetHitTest(false);
        FBackground->SetHitTest(FIsShowBackground);
        FContentOldRect = QRectF(FContent->X(), FContent->Y(), FContent->Width(), FContent->Height());
        // Floating under the root, the content is neither clipped by the
        // placeholder nor covered by any page component.
        if (root && FContent->parentItem() != root) {
            FContent->setParentItem(root);
            FContent->setZValue(FloatingContentZ);
        }
    } else {
        SetHitTest(true);
        FBackground->SetIsLocked(true, true);
        if (FContent->parentItem() != this) {
            FContent->setParentItem(this);
            FContent->setZValue(IndexOfItem(FContent));
        }
        FContent->SetPoisition(float(FContentOldRect.x()), float(FContentOldRect.y()));
        FContent->SetSize(FContentOldRect.size());
        ClearInteractiveDatas();
    }
}

void TZorvPopupPanelBase::DoComponentRemovedUINotification()
{
    UnHookClicks();
    if (!HasPopupParts())
        return;
    // The root stays for the next page while the components of the page left wait to be
    // freed: content still floating in it would be drawn over that page, and a show still
    // pending for the popup would show it there.
    FContent->setVisible(false);
    if (FContent->parentItem() != this)
        FContent->setParentItem(this);
}

void TZorvPopupPanelBase::doBeforeInteractionStart()
{
    TZorvInvisualInteractiveCom::doBeforeInteractionStart();
    if (!HasPopupParts())
        return;
    if (IsPopupShowing() && FContent->parentItem()) {
        qreal top = FloatingContentZ;
        for (QGraphicsItem *sibling : FContent->parentItem()->childItems())
            if (sibling != FContent)
                top = std::max(top, sibling->zValue() + 1);
        FContent->setZValue(top);
    }
    SetIsShowBackground(FIsShowBackground);
}

void TZorvPopupPanelBase::doAfterInteractionFinish(bool IsByTerminate)
{
    TZorvInvisualInteractiveCom::doAfterInteractionFinish(IsByTerminate);
    if (!HasPopupParts())
        return;
    if (IsByTerminate) {
        Close();
        return;
    }
    if (IsPopupShowing()) {
        HookClicks();
        update();
    }
    const int request = FCurrentCmdnParamValue.toInt();
    if (request == vbHide || (request == vbToggle && !FToggle.IsToggled()))
        Close();
}

// ---- what a popup offers as a target ----------------------------------------------------------

void TZorvPopupPanelBase::InitInteractiveCmdsSupported()
{
    // Replaces the inherited commands: a popup only takes show, hide and toggle requests.
    TInteractiveCommandList &list = InteractiveCmdsSupported();
    const QString name = RequestCommandName();
    list.doCreateCommandInit(name);
    list.AssignParam(name, QStringLiteral("Value"), QVariant::fromValue(uchar(vbToggle)));
    list.AssignParam(name, QStringLiteral("AniType"), QVariant::fromValue(uchar(FAniType_Mobile)));
    list.AssignParam(name, QStringLiteral("AniInterpolation"), QVariant::fromValue(uchar(FAniInterpolationType)));
}

void TZorvHoverPanel::FillEventsAllowedAsTarget(QList<TEventReco> &AList)
{
    if (IsMobilePlatform() || ProjectPlatform() == MtPad)
        return;
    AddSupportedEvent(AList, QStringLiteral("atMouseHovered"), MessageTable[msgEventMouseHover], ecBasic, false);
}

// ---- the content group ----------------------------------------------------------------------

TZorvPopupPanelContent::TZorvPopupPanelContent(TZorvGroupBase *AParentGroup, int AZOrder, TZorvComData *AComData,
                                               const QString &AComTypeID, TZorvComContext AContext)
    : TZorvCanEmptyGroup(AParentGroup, AZOrder, AComData, AComTypeID, AContext)
{
    SetIsIgnoreParentGroupEdit(true);
    SetIsSupportSetAsTarget(false);
    SetSize(QSizeF(300, 200));
}

QString TZorvPopupPanelContent::GetDisplayName()
{
    // A kind the catalogue does not offer is named by the group's rule, which calls every
    // such group "Unknown...": the outline and the editing path named the content so.
    return MessageTable[msgComTitlePopupPanelContent];
}

void TZorvPopupPanelContent::XMLToProperty(pugi::xml_node ANode)
{
    TZorvCanEmptyGroup::XMLToProperty(ANode);
    // Contents were written with the group rule's "Unknown..." as their caption, in whichever
    // language was active (and reading an older page gives its wrapped content the same).
    static const QStringList placeholders = [] {
        QStringList all;
        for (const QString &unknown : BuiltInMessageTexts(msgUnknown))
            all << unknown + QStringLiteral("...");
        return all + BuiltInMessageTexts(msgComTitlePopupPanelContent);
    }();
    FStoredCaption.Read(*this, placeholders + QStringList{MessageTable[msgUnknown] + QStringLiteral("...")});
}

void TZorvPopupPanelContent::PropertyToXML(pugi::xml_node ComNode)
{
    TZorvCanEmptyGroup::PropertyToXML(ComNode);
    FStoredCaption.Write(*this, ComNode);
}

TZorvPopupPanelContent::THint TZorvPopupPanelContent::Hint() const
{
    if (IsPreview() || GetComCount() > 0)
        return HintNone;
    if (IsEditing())
        return HintDropHere;
    if (EditMode() != emReadonly && (GetColor() >> 24) == 0)
        return HintDoubleClick;
    return HintNone;
}

QString TZorvPopupPanelContent::HintText() const
{
    switch (Hint()) {
    case HintDropHere:
        return MessageTable[msgComInteractiveDragComForEdit];
    case HintDoubleClick:
        return MessageTable[msgComInteractiveInfoDbClickToEdit];
    default:
        return QString();
    }
}

void TZorvPopupPanelContent::DrawContent(QPainter *APainter)
{
    // Edited, the content is a sheet laid on the page: what the page holds under it does not
    // show through, across the components put into it (a transparent content shows the page
    // in preview, where the popup is not edited).
    const auto *popup = dynamic_cast<const TZorvInvisualInteractiveCom *>(ParentGroup());
    if (popup && popup->IsRaisedForEditing() && !IsPreview() && !IsEditorPreview()) {
        const IPageWorker *w = GetPageWorker();
        APainter->save();
        APainter->setOpacity(1);
        APainter->fillRect(LocalRect(), Qt::white);
        APainter->fillRect(LocalRect(), QColor::fromRgba(w ? w->PageBackgroundColor() : 0xFFFFFFFFu));
        APainter->restore();
    }
    TZorvCanEmptyGroup::DrawContent(APainter);
    const THint hint = Hint();
    if (hint == HintNone)
        return;
    const QString text = HintText();
    APainter->save();
    if (hint == HintDoubleClick) {
        QPen pen(QColor::fromRgba(0xFFC0C0C0), 1, Qt::DashLine);
        APainter->setPen(pen);
        APainter->setBrush(Qt::NoBrush);
        APainter->drawRect(QRectF(0.5, 0.5, Width() - 1, Height() - 1));
    }
    // The text sits in the middle of what the editor's view shows of the page.
    QRectF textRect(0, 0, Width(), Height());
    if (scene() && !scene()->views().isEmpty()) {
        QGraphicsView *view = scene()->views().first();
        textRect = mapFromScene(view->mapToScene(view->viewport()->rect())).boundingRect();
    }
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(12);
    font.setBold(false);
    font.setItalic(false);
    APainter->setFont(font);
    APainter->setPen(IsLightColor(GetColor()) ? Qt::black : Qt::white);
    // Language files may keep the line break as its escape.
    QString lines = text;
    lines.replace(QLatin1String("\\r\\n"), QLatin1String("\n")).replace(QLatin1String("\r\n"), QLatin1String("\n"));
    APainter->drawText(textRect, Qt::AlignCenter, lines);
    APainter->restore();
}
