/*
 * Replaces components on the page by a repeater, a popup panel or a picture, and hands the change
 * to the undo manager. The Transform functions do the work: they save components as XML, build the
 * replacement, delete the originals and select the new component. The two Trans functions wrap
 * them, holding the active group's z-order notifications meanwhile; one also joins the undo steps,
 * the other asks before a group is replaced. Commands keep components as XML bytes, so the moment
 * at which a component is serialized decides what undo or redo brings back.
 */
#include "USelectionTransforms.h"

#include "UUndoCommands.h"
#include "UZorvPageWorker.h"

#include <components/UZorvGroup.h>
#include <components/UZorvComImage.h>
#include <components/UZorvPopupPanel.h>
#include "UUserLibTransfer.h"
#include <document/UZorvInteractiveData.h>
#include <document/UZorvLinksData.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvAlert.h>
#include <components/UZorvRepeater.h>
#include <document/UZorvComXmlHelpers.h>

#include <memory>

TZorvRepeater *TransformToRepeater(TZorvPageWorker &AWorker)
{
    TZorvGroup *active = AWorker.ActiveGroup();
    if (!active || !AWorker.CheckCanEdit("making a repeater"))
        return nullptr;
    const QList<TZorvComponent *> sel = active->SelItems();
    if (sel.isEmpty())
        return nullptr;
    // The snapshots are taken before anything changes (grouping, moving the
    // seed to the cell's corner), so the one undo step puts back exactly what
    // was there: the group, or the loose components without a grouping step.
    auto step = std::make_unique<TCmdArray>();
    auto removed = std::make_unique<TDeleteCmd>();
    removed->IsAutoUnGroup = false;
    for (TZorvComponent *c : sel)
        removed->AddComponentXml(c, ComXmlBytes(c));
    // Only a lone group passes as the seed directly. A lone component of another type fails the
    // cast and is grouped, just like a selection of several.
    auto *seed = sel.size() == 1 ? qobject_cast<TZorvGroup *>(sel.first()) : nullptr;
    const bool grouped = !seed;
    if (grouped)
        seed = AWorker.Group(false);
    if (!seed)
        return nullptr;

    // Measured after the grouping, in the active group's coordinates, which are also those the
    // repeater is created and placed in.
    const QRectF r = active->GetAvailableComsRect({seed});

    // The repeater is made in the active group at the seed's rectangle: that is
    // where the designer sees the seed, also inside a nested group.
    auto *rep = qobject_cast<TZorvRepeater *>(active->CreateNewCom(QStringLiteral("Repeater"), r.topLeft(), false, QString()));
    if (!rep)
        return nullptr;
    rep->setPos(r.topLeft());
    rep->SetSize(r.size());

    const QPointF oldPos = seed->pos();
    const bool oldCanMove = seed->CanMove();
    const TComSizeModes oldModes = seed->SizeModes();
    // CreateSeed receives the seed as XML text, so whatever state the seed has at that moment goes
    // into the cells. It is therefore first put at the corner, fixed in place and freed of its
    // size modes; the old values are kept only for the error path.
    seed->setPos(0, 0);
    seed->SetCanMove(false);
    seed->SetSizeModes({});
    try {
        rep->CreateSeed(QStringLiteral("<root>%1</root>").arg(ComXmlText(seed)), float(r.width()), float(r.height()));
    } catch (...) {
        // Take everything back before the error reaches the designer.
        seed->setPos(oldPos);
        seed->SetCanMove(oldCanMove);
        seed->SetSizeModes(oldModes);
        active->DeleteCom2(rep, false, false, false);
        // Only a group made by this call is taken apart again. UnGroup is given no component, so
        // the seed has to be the selection before it runs.
        if (grouped) {
            active->SelNone(false);
            active->SelOneItem(seed);
            AWorker.UnGroup(false, true);
        }
        throw;
    }

    // Read while the seed is still in the list, as indexOf would give -1 after the deletion. With
    // items a, seed, b the index is 1, and the repeater goes to 1 once the seed is gone.
    const int seedIndex = int(active->Items().indexOf(seed));
    active->DeleteCom2(seed, false, false, true);
    // The repeater takes the seed's place in the drawing order.
    if (seedIndex >= 0)
        rep->DoChangeZOrder(seedIndex, false);
    active->SelNone(false);
    active->SelOneItem(rep);

    auto added = std::make_unique<TAddCmd>();
    added->IsAutoUnGroup = false;
    // Serialized only now, when the cells exist and the repeater has its final place and size,
    // because redo rebuilds it from these bytes.
    added->AddComponentXml(rep, ComXmlBytes(rep));
    step->AddCommand(std::move(removed));
    step->AddCommand(std::move(added));
    AWorker.UndoManager()->AddCommand(std::move(step));
    return rep;
}

TZorvPopupPanel *TransformToPopupPanel(TZorvPageWorker &AWorker, TZorvComponent *AComponent)
{
    TZorvGroup *active = AWorker.ActiveGroup();
    TZorvGroup *root = AWorker.RootGroup();
    if (!active || !root || !AWorker.CheckCanEdit("making a popup panel"))
        return nullptr;
    // An explicit component takes precedence over the selection, which is then not consulted.
    const QList<TZorvComponent *> coms = AComponent ? QList<TZorvComponent *>{AComponent} : active->SelItems();
    if (coms.isEmpty())
        return nullptr;

    const QRectF r = active->GetAvailableComsRect(coms);
    // The rectangle's corner in the root group's coordinates: popups live there.
    const QPointF p = active == root ? r.topLeft() : active->mapToItem(root, r.topLeft());
    // The earlier value is restored rather than false: when the active group is the root,
    // TransToPopupPanel already holds its notifications, and that hold must outlast the creation
    // of the panel.
    const bool wasStopped = root->IsStopZOrdeChangedNotify();
    root->SetIsStopZOrdeChangedNotify(true);
    auto *panel = qobject_cast<TZorvPopupPanel *>(root->CreateNewCom(QStringLiteral("PopupPanel"), p, false, QString()));
    root->SetIsStopZOrdeChangedNotify(wasStopped);
    if (!panel || !panel->Content())
        return nullptr;
    panel->setPos(p);

    QString sheet = QStringLiteral("<root>");
    for (TZorvComponent *c : coms)
        sheet += ComXmlText(c);
    sheet += QStringLiteral("</root>");
    // The originals are still on the page here. Without new IDs in the text, the copies would be
    // created with IDs already in use.
    RemapControlIdsInText(sheet, 0);

    auto *content = qobject_cast<TZorvGroup *>(panel->Content());
    if (!content)
        return nullptr;
    content->SetPoisition(float(p.x()), float(p.y()));
    content->SetSize(r.size());
    QList<TZorvComponent *> copies;
    // The offset moves the copies from the active group's coordinates into the panel's content.
    // With r starting at (40, 30), a component at (50, 35) lands at (10, 5), so the spacing
    // between the components is kept.
    content->CreateComItemsByXMLStr(sheet, &copies, QPointF(-r.left(), -r.top()), zmForceEqualEx, false);

    // The originals go only after their copies have been created. This deletion is an undo step of
    // its own, ahead of the panel's.
    if (AComponent)
        active->DeleteCom2(AComponent, true, true, true);
    else
        active->DeleteSelComs(true);

    root->SelNone(false);
    root->SelOneItem(panel);
    auto added = std::make_unique<TAddCmd>();
    // The panel was created in the root group, whichever group is active, so the command has to
    // look there.
    added->IsUseRootGroup = true;
    added->AddComponentXml(panel, ComXmlBytes(panel));
    AWorker.UndoManager()->AddCommand(std::move(added));
    return panel;
}

TZorvPopupPanel *TransToPopupPanel(TZorvPageWorker &AWorker)
{
    TZorvGroup *active = AWorker.ActiveGroup();
    if (!active || !AWorker.CheckCanEdit("making a popup panel"))
        return nullptr;
    const bool wasStopped = active->IsStopZOrdeChangedNotify();
    active->SetIsStopZOrdeChangedNotify(true);
    // The deleted components and the new panel are one step: a single undo puts the
    // components back, never a page with neither of them on it.
    TUndoManager *undo = AWorker.UndoManager();
    if (undo)
        undo->BeginCompound();
    try {
        TZorvPopupPanel *panel = TransformToPopupPanel(AWorker, nullptr);
        // An early nil answer also passes through here, so the compound is closed whether or not a
        // panel was made.
        if (undo)
            undo->EndCompound(true);
        active->SetIsStopZOrdeChangedNotify(wasStopped);
        return panel;
    } catch (...) {
        // Closed on failure too; otherwise later edits would be collected into the compound left
        // open.
        if (undo)
            undo->EndCompound(true);
        active->SetIsStopZOrdeChangedNotify(wasStopped);
        throw;
    }
}

namespace {

// Copies the entry at AIndex into the first entry of ATo, creating a whole-area entry when it has
// none. A component may have more links than entries, so an index past the end copies nothing.
void CopyEntryData(TZorvComponent *AFrom, int AIndex, TZorvComponent *ATo)
{
    if (AIndex >= AFrom->InteractiveEntries().Count())
        return;
    TInteractiveEntry *from = AFrom->InteractiveEntries().Items(AIndex);
    TInteractiveEntry *to = ATo->InteractiveEntries().Count() > 0 ? ATo->InteractiveEntries().Items(0)
                                                                  : ATo->AddWholeAreaEntry();
    if (from && from->Data() && to && to->Data())
        from->Data()->AssignTo(*to->Data());
}

// Reuses the first link of ATo if there is one, so that a new component does not end up with a
// second link beside it.
void CopyLink(const TZorvLink &AFrom, TZorvComponent *ATo)
{
    TZorvLink *to = ATo->Links().Count() > 0 ? ATo->Links().Items(0) : ATo->Links().Add();
    to->Assign(AFrom);
}

// A picture cannot show text or colours, so interactions elsewhere that set the
// text or colours of the replaced component lose those commands; their other
// commands go on acting on the picture (it takes the component's ID).
void DropTextAndColorCommandsAimedAt(TZorvComponent *ACom, const QString &AID)
{
    static const QStringList names{QStringLiteral("Set Text"), QStringLiteral("Set Color"),
                                   QStringLiteral("Set Text Color")};
    TInteractiveEntries &entries = ACom->InteractiveEntries();
    for (int e = entries.Count() - 1; e >= 0; --e) {
        TInteractiveData *data = entries.Items(e) ? entries.Items(e)->Data() : nullptr;
        if (!data)
            continue;
        // Events and targets are walked from the end because they are deleted on the way. Removing
        // index 1 of three moves index 2 down to 1, and that item has already been handled.
        for (int v = data->EventItems.Count() - 1; v >= 0; --v) {
            TInteractiveEvent *event = data->EventItems.Items(v);
            TInteractiveBehaviour *behaviour = event ? event->BehaviourItems.First() : nullptr;
            if (!behaviour)
                continue;
            for (int t = behaviour->TargetItems.Count() - 1; t >= 0; --t) {
                TInteractiveTarget *target = behaviour->TargetItems.Items(t);
                if (!target || target->TargetID != AID)
                    continue;
                ACom->LastInteractiveRec = TInteractiveRecord();
                // RemoveCmd is repeated until it answers false, so several commands of the same
                // name in one target all go.
                for (const QString &n : names)
                    while (target->CommandItems.RemoveCmd(n)) {
                    }
                // Emptiness spreads upwards: if Set Text was the only command, its target goes,
                // and with the last target the event goes as well. A target with another command
                // left stays.
                if (target->CommandItems.IsEmpty())
                    behaviour->TargetItems.Delete(t);
            }
            if (behaviour->TargetItems.IsEmpty())
                data->EventItems.Delete(v);
        }
    }
    // Descends through nested groups, so a call on the root group reaches the whole page.
    if (auto *g = qobject_cast<TZorvGroup *>(ACom))
        for (TZorvComponent *c : g->Items())
            DropTextAndColorCommandsAimedAt(c, AID);
}

// Raises an error instead of answering nil, so callers use the result unchecked. A null snapshot
// leaves the image as it was created, without a new bitmap.
TZorvImage *MakeImage(TZorvGroup *AContainer, TZorvComponent *AOf, const QImage &ASnapshot)
{

    auto *img = qobject_cast<TZorvImage *>(AContainer->CreateNewCom(QStringLiteral("Image"), QPointF(0, 0), false, QString()));
    if (!img)
        RaiseError(QStringLiteral("The image cannot be created."));
    if (!ASnapshot.isNull())
        img->SetNewBitmap(ASnapshot);
    img->SetRemarkFlagVisible(AOf->RemarkFlagVisible());
    img->SetLinkFlagVisible(AOf->LinkFlagVisible());
    img->SetInteractiveFlagVisible(AOf->InteractiveFlagVisible());
    return img;
}

} // namespace

TZorvComponent *TransformToImage(TZorvPageWorker &AWorker, TZorvComponent *AComponent)
{
    auto *parent = AComponent ? qobject_cast<TZorvGroup *>(AComponent->ParentGroup()) : nullptr;
    if (!parent || !AWorker.CheckCanEdit("making a picture"))
        return nullptr;
    auto step = std::make_unique<TCmdArray>();
    TZorvComponent *x = nullptr;
    try {
        TZorvComponent *g = AComponent;
        // The link areas as they are now: refreshing the component (selection,
        // showing, painting) may stretch its first link over its whole rectangle.
        QList<QRectF> areas;
        for (int i = 0; i < g->Links().Count(); ++i)
            areas << g->Links().Items(i)->Area().Coords;
        parent->SelNone(false);
        const bool wasShown = g->IsShow();
        const int index = int(parent->Items().indexOf(g));
        const QString id = g->ID();
        // A hidden component is shown for the snapshot. Its real visibility is kept in wasShown
        // and returns before the component is serialized for undo.
        g->SetIsShow(true);
        const QImage snap = SnapComponentsBitmap({g}, false, 1);
        const QRectF bounds(g->pos(), QSizeF(g->Width(), g->Height()));

        try {
            DropTextAndColorCommandsAimedAt(AWorker.RootGroup(), id);
        } catch (...) {
            // A damaged interaction elsewhere must not stop the picture.
        }
        // A component without links takes the second branch too and becomes a group holding just
        // the image.
        if (g->Links().Count() == 1) {
            x = MakeImage(parent, g, snap);
            CopyEntryData(g, 0, x);
            CopyLink(*g->Links().Items(0), x);
        } else {
            auto *grp = qobject_cast<TZorvGroup *>(parent->CreateNewCom(QStringLiteral("__group__"), bounds.topLeft(), false, QString()));
            if (!grp)
                RaiseError(QStringLiteral("The group cannot be created."));
            x = grp;
            grp->setPos(bounds.topLeft());
            grp->SetSize(bounds.size());
            TZorvImage *img = MakeImage(grp, g, snap);
            img->setPos(0, 0);
            img->SetSize(bounds.size());
            // An item that accepts no buttons gets no mouse presses, so Qt offers them to what
            // lies beneath it, here the group.
            img->setAcceptedMouseButtons(Qt::NoButton);
            for (int i = 0; i < g->Links().Count(); ++i) {
                const TZorvLink &link = *g->Links().Items(i);
                // Uses the area saved at the start, not the link's present one. Skipping an empty
                // area does not shift the others, since i still pairs each link with the entry of
                // the same index.
                const QRectF area = areas.value(i);
                if (area.isEmpty())
                    continue;
                TZorvComponent *spot = grp->CreateNewCom(QStringLiteral("HotSpot"), area.topLeft(), false, QString());
                if (!spot)
                    continue;
                spot->setPos(area.topLeft());
                spot->SetSize(area.size());
                CopyLink(link, spot);
                // The link now covers its own hot spot, which sits where the area was.
                spot->Links().Items(0)->Area().Coords = QRectF(QPointF(0, 0), area.size());
                CopyEntryData(g, i, spot);
                spot->setAcceptedMouseButtons(Qt::NoButton);
                // Entries and links bring their own areas; the spot keeps the link's rectangle.
                spot->setPos(area.topLeft());
                spot->SetSize(area.size());
            }
            grp->SelNone(false);
        }
        x->setPos(bounds.topLeft());
        x->SetSize(bounds.size());
        x->SetIsCommentCom(g->IsCommentCom());
        x->SetExternalURL(g->ExternalURL());
        x->SetRemarkText(g->RemarkText());
        x->SetRemarkFlagVisible(g->RemarkFlagVisible());
        x->SetLinkFlagVisible(g->LinkFlagVisible());
        x->SetInteractiveFlagVisible(g->InteractiveFlagVisible());

        auto removed = std::make_unique<TDeleteCmd>();
        removed->IsAutoUnGroup = false;
        // Has to come before the XML is taken, or undo would bring a hidden component back
        // visible.
        g->SetIsShow(wasShown);
        removed->AddComponentXml(g, ComXmlBytes(g));
        step->AddCommand(std::move(removed));
        parent->DeleteCom2(g, false, false, false);
        // The ID passes on only after the old component is deleted, so the two never share it in
        // this group, and before the XML for redo is taken, so a redone picture has the ID that
        // interactions aim at.
        x->_ResetID_(id);
        if (index >= 0)
            x->DoChangeZOrder(index, false);
        x->SetIsShow(wasShown);
        parent->SelOneItem(x);
        auto added = std::make_unique<TAddCmd>();
        added->IsAutoUnGroup = false;
        added->AddComponentXml(x, ComXmlBytes(x));
        step->AddCommand(std::move(added));
    } catch (...) {
        // The step is empty until the deletion is added, so an earlier failure records nothing.
        // After a later one the recorded deletion still lets undo bring the component back.
        if (step->GetContentCount() > 0)
            AWorker.UndoManager()->AddCommand(std::move(step));
        throw;
    }
    AWorker.UndoManager()->AddCommand(std::move(step));
    return x;
}

TZorvComponent *TransToImage(TZorvPageWorker &AWorker, TZorvComponent *AComponent)
{
    if (!AComponent || !AWorker.CheckCanEdit("making a picture"))
        return nullptr;
    if (qobject_cast<TZorvGroup *>(AComponent)) {
        // The answer is read from LastResult, so no other alert may come between these two lines.
        TAlert::YesNo(MessageTable[msgTransToImageTips]);
        if (TAlert::LastResult() != arYes)
            return nullptr;
    }
    TZorvGroup *active = AWorker.ActiveGroup();
    const bool wasStopped = active->IsStopZOrdeChangedNotify();
    // The previous value is put back on both ways out, so a hold that was already in force stays
    // in force.
    active->SetIsStopZOrdeChangedNotify(true);
    try {
        TZorvComponent *x = TransformToImage(AWorker, AComponent);
        active->SetIsStopZOrdeChangedNotify(wasStopped);
        return x;
    } catch (...) {
        active->SetIsStopZOrdeChangedNotify(wasStopped);
        throw;
    }
}
