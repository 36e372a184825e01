// Copy and paste of components through the clipboard sheet, pictures and
// library entries of the selection, and style copy, on the canvas.

#include "UZorvPageWorkerClipboard.h"

#include "UEntriesCmd.h"
#include "UStyleCopy.h"
#include "UUndoCommands.h"
#include "UUserLibTransfer.h"
#include "UZorvPageWorker.h"

#include <components/UZorvGroup.h>
#include <document/UZorvPageWorkerCopyHelper.h>
#include <document/UDocumentParams.h>
#include <document/UZorvPages.h>
#include <foundation/HalvikLogger.h>
#include <foundation/UZorvaneOptions.h>

#include <QScrollBar>
#include <QSet>

namespace {

// Moves components between the canvas and the clipboard sheet, and hands the selection on as
// pictures, library entries or a style source. Copying takes the active group's selection in
// drawing order, turns each component into XML and packs it with page details from the sheet
// context. Pasting goes back through that context, which builds the components in the active
// group. The context holds a reference to the worker, so its calls see the page, group and scale
// of that moment. CopyComToClipboard also sets the style source that PasteComStyleFromCurrent
// reads later. Pastes and style copies that change something are recorded for undo.
TZorvComponent *AsCom(QObject *AObject)
{
    return qobject_cast<TZorvComponent *>(AObject);
}

// Null objects and objects that are not components drop out, so the result can be shorter than the
// input and an index in one list does not carry over to the other.
QList<TZorvComponent *> AsComs(const QList<QObject *> &AObjects)
{
    QList<TZorvComponent *> list;
    for (QObject *o : AObjects)
        if (TZorvComponent *c = AsCom(o))
            list << c;
    return list;
}

/** The selection in drawing order, so that a sheet keeps the components' stacking. */
QList<TZorvComponent *> SelectionInOrder(TZorvGroup *AGroup)
{
    QList<TZorvComponent *> list;
    if (!AGroup)
        return list;
    const QList<TZorvComponent *> &sel = AGroup->SelItems();
    // The outer loop runs over the group's items, so their order decides the result: with items A,
    // B, C selected as C then A, the list is A, C.
    for (TZorvComponent *c : AGroup->Items())
        if (sel.contains(c))
            list << c;
    return list;
}

bool AcceptsNewChildren(const TZorvGroup *AGroup)
{
    return AGroup && (AGroup->EditMode() != emCreateDeleteChildDeny || AGroup->IsForceCreateChild());
}

/** Whether ACom is still a component of the page below ARoot (every link of its chain holds it). */
bool IsOnPage(TZorvComponent *ACom, const TZorvGroupBase *ARoot)
{
    if (!ACom || !ARoot)
        return false;
    TZorvComponent *c = ACom;
    // ARoot itself passes without a step. A chain that ends before reaching ARoot fails at the
    // cast below, which gives null for a null parent.
    while (c != ARoot) {
        auto *p = qobject_cast<TZorvGroup *>(c->ParentGroup());
        // Having a parent is not enough: the parent must also list the component, so one taken out
        // of its group but still pointing to it counts as off the page.
        if (!p || p->IndexOfItem(c) < 0)
            return false;
        c = p;
    }
    return true;
}

/** The worker's page scale, a side of 0 counting as 1. */
QPointF SheetScale(const TZorvPageWorker &AWorker)
{
    const QPointF s = AWorker.PageScale();
    // Each side is replaced on its own, so (0, 2) becomes (1, 2) and the callers can divide by
    // either side.
    return QPointF(s.x() == 0 ? 1 : s.x(), s.y() == 0 ? 1 : s.y());
}

/** A rectangle of the canvas in the units a sheet holds (the page's stored units). */
QRectF ToSheetUnits(const QRectF &ARect, QPointF AScale)
{
    // At a scale of 2 by 4, a canvas rectangle at (100, 200) sized 300 by 400 becomes one at (50,
    // 50) sized 150 by 100.
    return QRectF(ARect.left() / AScale.x(), ARect.top() / AScale.y(), ARect.width() / AScale.x(),
                  ARect.height() / AScale.y());
}

} // namespace

// ---- the sheet's view of the canvas
// A sheet holds places and sizes as the page stores them; on a page shown at a
// scale the canvas is measured times that scale, so every place and area the
// sheet is compared with is handed over divided back (or a paste that fits is
// moved as if it did not). ---------------------------------------------------------------

TZorvPlatform TPageWorkerSheetContext::ProjectPlatform() const
{
    return FWorker.ProjectPlatform();
}

QString TPageWorkerSheetContext::CurrentPageID() const
{
    // With no current page the ID is empty, as is the project ID below when the worker has no
    // document.
    return FWorker.CurrentPage() ? FWorker.CurrentPage()->ID() : QString();
}

QString TPageWorkerSheetContext::CurrentProjectID() const
{
    TZorvAbstractDocument *doc = FWorker.WorkerDocument();
    return doc ? doc->ProjectParam().ID : QString();
}

QSizeF TPageWorkerSheetContext::ContentSize() const
{
    const QPointF s = SheetScale(FWorker);
    const QSizeF c = FWorker.GetContentSize();
    return QSizeF(c.width() / s.x(), c.height() / s.y());
}

QRectF TPageWorkerSheetContext::VisibleContentRect() const
{
    return ToSheetUnits(FWorker.GetActualVisualWorkContentRect(), SheetScale(FWorker));
}

QRectF TPageWorkerSheetContext::ViewportRect() const
{
    // The view scrolls the page itself: its scroll position in page pixels is
    // the visible part's top-left.
    return ToSheetUnits(FWorker.GetActualVisualWorkContentRect(), SheetScale(FWorker));
}

QRectF TPageWorkerSheetContext::GetComsAvailablePositionArea() const
{
    return ToSheetUnits(FWorker.GetComsAvailablePositionArea(), SheetScale(FWorker));
}

QPointF TPageWorkerSheetContext::VerifyComPos(float posX, float posY, float w, float h) const
{
    const QPointF s = SheetScale(FWorker);
    // The check runs in canvas units and its answer is converted back. At scale 2, x = 10 with
    // width 30 is checked as 20 with width 60, and an answer of 40 returns as 20.
    const QPointF p = FWorker.VerifyComPos(QPointF(posX * s.x(), posY * s.y()), float(w * s.x()), float(h * s.y()));
    return QPointF(p.x() / s.x(), p.y() / s.y());
}

void TPageWorkerSheetContext::ClearInvalidInteractiveTarget(const QList<QObject *> &comList)
{
    ClearInvalidInteractiveTargets(FWorker, AsComs(comList));
}

bool TPageWorkerSheetContext::IsPasteComAtSamePlace() const
{
    return GetAppOption()->Worker()->IsPasteComAtSamePlace;
}

void TPageWorkerSheetContext::ActiveGroupSelNone()
{
    if (TZorvGroup *g = FWorker.ActiveGroup())
        g->SelNone(true);
}

int TPageWorkerSheetContext::ActiveGroupChildCount() const
{
    TZorvGroup *g = FWorker.ActiveGroup();
    return g ? g->GetComCount() : 0;
}

void TPageWorkerSheetContext::SetActiveGroupStopZOrderChangedNotify(bool stop)
{
    // The flag goes to whichever group is active at the call, so a caller must set and clear it
    // with the same group active, or the first group keeps it.
    if (TZorvGroup *g = FWorker.ActiveGroup())
        g->SetIsStopZOrdeChangedNotify(stop);
}

QList<QObject *> TPageWorkerSheetContext::ActiveGroupCreateComItemsByXMLStr(const QString &xmlStr)
{
    QList<QObject *> result;
    TZorvGroup *g = FWorker.ActiveGroup();
    if (!g)
        return result;
    // The copier's interface speaks of QObject, so the typed list that the group fills is copied
    // over item by item.
    QList<TZorvComponent *> made;
    g->CreateComItemsByXMLStr(xmlStr, &made, QPointF(0, 0), zmForceEqualEx);
    for (TZorvComponent *c : made)
        result << c;
    return result;
}

void TPageWorkerSheetContext::ActiveGroupNotificationComsAdd(const QList<QObject *> &coms)
{
    if (TZorvGroup *g = FWorker.ActiveGroup())
        g->NotificationComsAdd(AsComs(coms));
}

void TPageWorkerSheetContext::ActiveGroupAddComToSelItems(QObject *com)
{
    TZorvGroup *g = FWorker.ActiveGroup();
    // The cast keeps null and objects of other kinds away from the group's selection.
    if (g && AsCom(com))
        g->AddComToSelItems(AsCom(com));
}

void TPageWorkerSheetContext::ActiveGroupSelCurrentItems()
{
    if (TZorvGroup *g = FWorker.ActiveGroup())
        g->SelCurrentItems();
}

// ---- interaction targets of pasted components -----------------------------------------------------

void ClearInvalidInteractiveTargets(TZorvPageWorker &AWorker, const QList<TZorvComponent *> &AComList)
{
    if (AComList.isEmpty() || !AWorker.RootGroup())
        return;
    // The IDs are read from the page as it stands now, so pasted components must already be in it.
    // Otherwise targets pointing from one pasted component to another would count as missing.
    QList<TZorvComponent *> all;
    AWorker.RootGroup()->GetAllChildComs(all);
    QSet<QString> ids;
    for (TZorvComponent *c : all)
        ids.insert(c->ID());

    // A std::function rather than auto, because the lambda calls itself by name for nested groups.
    std::function<void(TZorvComponent *)> clean = [&](TZorvComponent *ACom) {
        // Missing IDs are gathered first and removed after the loops, so the target lists do not
        // change while they are walked. The set also merges repeats: with a and b on the page,
        // targets a, x, x lead to one removal, of x.
        QSet<QString> gone;
        TInteractiveEntries &entries = ACom->InteractiveEntries();
        for (TInteractiveEntry *entry : entries.Items())
            for (const auto &event : entry->Data()->EventItems)
                for (const auto &behaviour : event->BehaviourItems)
                    for (const auto &target : behaviour->TargetItems)
                        if (!ids.contains(target->TargetID))
                            gone.insert(target->TargetID);
        for (const QString &id : gone)
            ACom->RemoveInteractiveTargetByID(id);
        if (auto *g = qobject_cast<TZorvGroup *>(ACom))
            for (TZorvComponent *child : g->Items())
                clean(child);
    };
    for (TZorvComponent *c : AComList)
        if (c)
            clean(c);
}

// ---- the page worker's operations ---------------------------------------------------------------

ICopyHelperPageWorker &TZorvPageWorker::SheetContext()
{
    // Made on first use and then kept. It can be reused after a page or group change because it
    // stores nothing but the reference to this worker.
    if (!FSheetContext)
        FSheetContext = std::make_unique<TPageWorkerSheetContext>(*this);
    return *FSheetContext;
}

bool TZorvPageWorker::CopyComToClipboard()
{
    if (!FActiveGroup)
        return false;
    // Replaced before the checks below, so even a copy that then fails changes the style source,
    // to null if no single component is returned.
    FCurrentSourceStyleCom = FActiveGroup->GetSelOneItem();
    const QList<TZorvComponent *> sel = SelectionInOrder(FActiveGroup);
    if (sel.isEmpty())
        return false;
    QStringList xml;
    for (TZorvComponent *c : sel)
        xml << ComXmlText(c);
    const QString sheet = ComSheetPacker().PackCopyData(SheetContext(), xml);
    // An empty sheet counts as a failure, and the copy helper is not called.
    if (sheet.isEmpty())
        return false;
    CopyHelper().Copy(sheet, FActiveGroup->GetAvailableComsRect(sel));
    return true;
}

void TZorvPageWorker::PasteComFromClipboard(QList<TZorvComponent *> &AList, bool IsAutoLocalPoint, QPointF AOffSetPos)
{
    // Cleared before the checks, so the caller gets an empty list on every early return and never
    // components from an earlier paste.
    AList.clear();
    if (!AcceptsNewChildren(FActiveGroup) || !CheckCanEdit("pasting"))
        return;
    QList<QObject *> made;
    CopyHelper().Paste(SheetContext(), made, IsAutoLocalPoint, AOffSetPos);
    AList = AsComs(made);
    // A paste that made nothing leaves no undo step and does not mark the page as modified.
    if (AList.isEmpty())
        return;
    AddComsAddUndoCommand(AList);
    if (FCurrentPage)
        FCurrentPage->SetIsModified(true);
}

bool TZorvPageWorker::CopyComBitmapToClipoard(bool IsCopyContent)
{
    Q_UNUSED(IsCopyContent);
    return FActiveGroup && ::CopyComBitmapToClipboard(SelectionInOrder(FActiveGroup));
}

bool TZorvPageWorker::AddComToUserLib(IZorvUserLibAsset &AAssetComLib, const QString &AComname)
{
    if (!FActiveGroup)
        return false;
    SavePageComsData(false);
    // The leading :: picks the free function. Without it the name would resolve to this member,
    // which has a different parameter list.
    return ::AddComToUserLib(AAssetComLib, AComname, SelectionInOrder(FActiveGroup), SheetContext());
}

void TZorvPageWorker::AddImageToUserLib(IZorvUserLibAsset &AAssetComLib, const QString &AFileName)
{
    SavePageComsData(false);
    // The selection is dropped before the worker is handed over for the picture, and it is not put
    // back afterwards.
    if (FActiveGroup)
        FActiveGroup->SelNone(true);
    ::AddImageToUserLib(AAssetComLib, AFileName, this);
}

TZorvComponent *TZorvPageWorker::CurrentSourceStyleCom() const
{
    // A page load frees the components; a delayed free may leave one alive off the page.
    TZorvComponent *c = FCurrentSourceStyleCom.data();
    // IsOnPage accepts null, so a source that has been deleted needs no check of its own.
    return IsOnPage(c, FRootGroup) ? c : nullptr;
}

void TZorvPageWorker::CopyComStyle(TZorvComponent *ASourceCom, const QList<TZorvComponent *> &ADestComList,
                                   bool IsNotifyPropertiesChange)
{
    // A null source is an ordinary case: PasteComStyleFromCurrent passes one when the copied
    // component has left the page.
    if (!ASourceCom || ADestComList.isEmpty() || !CheckCanEdit("copying a style"))
        return;
    TZorvRootGroup *root = FRootGroup;
    // A style value may rebuild a target's interaction entries (fewer dots drop theirs): undo
    // puts back the very entries, with their IDs and what the designer gave them.
    QList<TZorvComponent *> targets;
    // Runs parallel to targets: entry i belongs to target i. Both are filled before the style is
    // applied, since afterwards the old entries may be gone.
    QStringList oldEntries;
    for (TZorvComponent *c : ADestComList)
        if (c && c != ASourceCom) {
            targets.append(c);
            oldEntries.append(ComEntriesXml(c));
        }
    std::unique_ptr<TPropertyValuesCmd> cmd =
        ::CopyComStyle(ASourceCom, ADestComList, IsNotifyPropertiesChange,
                       [root](const QString &APath, const QString &AID) { return FindComByGroupPath(root, APath, AID); });
    // No command means there is nothing to record, so the page is not marked and no change is
    // announced.
    if (!cmd)
        return;
    // Entries first: the step is undone backwards, so they go back after the values that rebuild them.
    auto step = std::make_unique<TCmdArray>();
    // Built after the style was applied, from the entries saved before it. Targets whose command
    // has no content add nothing to the step.
    for (qsizetype i = 0; i < targets.size(); ++i)
        if (auto entries = std::make_unique<TEntriesCmd>(targets[i], oldEntries[i]); entries->HasContent())
            step->AddCommand(std::move(entries));
    // With three targets of which one has entries to restore, the step holds two commands, entries
    // then values, and one undo takes both back. With none, the values command is recorded alone.
    if (step->GetContentCount() == 0) {
        FUndoManager->AddCommand(std::move(cmd));
    } else {
        step->AddCommand(std::move(cmd));
        FUndoManager->AddCommand(std::move(step));
    }
    if (FCurrentPage)
        FCurrentPage->SetIsModified(true);
    ContentChanged(CcComProperyChanged);
}

void TZorvPageWorker::PasteComStyleFromCurrent()
{
    // The source is looked up anew at each paste, so it is checked against the page as it is now.
    if (FActiveGroup)
        CopyComStyle(CurrentSourceStyleCom(), FActiveGroup->SelItems(), true);
}

// ---- the format painter's view of the canvas ---------------------------------------------------------

QRectF TPageWorkerFormatPainterHost::WorkAreaRect() const
{
    QWidget *vp = FWorker.viewport();
    // The layer and the viewport are separate widgets, so the corner is carried from one to the
    // other through global coordinates. The size needs no conversion.
    const QPoint topLeft = FLayer->mapFromGlobal(vp->mapToGlobal(QPoint(0, 0)));
    return QRectF(topLeft, QSizeF(vp->size()));
}

QPointF TPageWorkerFormatPainterHost::LayerToContent(const QPointF &APoint) const
{
    const QPointF global = FLayer->mapToGlobal(APoint);
    const QPointF inView = FWorker.viewport()->mapFromGlobal(global);
    // The path is layer, global, viewport, scene, content. The view maps whole pixels, so the
    // point is rounded first: 10.6 becomes 11.
    return FWorker.Content()->mapFromScene(FWorker.mapToScene(inView.toPoint()));
}

QPointF TPageWorkerFormatPainterHost::LayerToActiveGroup(const QPointF &APoint) const
{
    const QPointF content = LayerToContent(APoint);
    TZorvGroup *g = FWorker.ActiveGroup();
    // Without an active group the point stays in content coordinates.
    return g ? g->mapFromItem(FWorker.Content(), content) : content;
}

float TPageWorkerFormatPainterHost::Zoom() const
{
    return float(FWorker.ScaleValue());
}

TZorvComponent *TPageWorkerFormatPainterHost::SelectedSource() const
{
    TZorvGroup *g = FWorker.ActiveGroup();
    return g ? g->GetSelOneItem() : nullptr;
}

TZorvComponent *TPageWorkerFormatPainterHost::TopMostComAt(const QPointF &AContentPoint) const
{
    // The point must already be in content coordinates, as LayerToContent returns them.
    return FWorker.GetTopMostCom(float(AContentPoint.x()), float(AContentPoint.y()), true, true, true);
}

QList<TZorvComponent *> TPageWorkerFormatPainterHost::ActiveGroupItems() const
{
    TZorvGroup *g = FWorker.ActiveGroup();
    return g ? g->Items() : QList<TZorvComponent *>();
}

void TPageWorkerFormatPainterHost::CopyComStyle(TZorvComponent *ASource, const QList<TZorvComponent *> &ATargets)
{
    // Going through the worker's own method gives the painter the same edit check and undo step as
    // a pasted style.
    FWorker.CopyComStyle(ASource, ATargets, true);
}

QScrollBar *TPageWorkerFormatPainterHost::WorkHScrollBar() const
{
    return FWorker.horizontalScrollBar();
}

QScrollBar *TPageWorkerFormatPainterHost::WorkVScrollBar() const
{
    return FWorker.verticalScrollBar();
}

void TPageWorkerFormatPainterHost::doHScrollChange(int AValue)
{
    // Qt limits the value to the scroll bar's range, so a value beyond the end stops at the end.
    FWorker.horizontalScrollBar()->setValue(AValue);
}

void TPageWorkerFormatPainterHost::doVScrollChange(int AValue)
{
    FWorker.verticalScrollBar()->setValue(AValue);
}
