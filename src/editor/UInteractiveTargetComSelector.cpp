/*
 * Turns a link handle dropped on a component into an interaction on the source's entry.
 * PostInteractiveTargetSelect defers the pick to the event loop, RunSelect keeps a copy of the
 * entry's data, and Done finds the target, asks for event and command and hands them to
 * ApplyInteractiveTargetChoice. Back in RunSelect a taken pick gets its last record, modified flag
 * and undo step, while a refused one returns before any of these. A source without entries gets
 * one made for the pick, deleted again if the pick fails. The process-wide selector is shared, so
 * its worker has to be set before each run.
 */
#include "UInteractiveTargetComSelector.h"

#include "FormInteractionSet.h"
#include "UInteractiveTargetPick.h"
#include "UUndo.h"
#include "UUndoCommands.h"
#include "UZorvPageWorker.h"

#include <components/UZorvComBase.h>
#include <components/UZorvGroup.h>
#include <document/UZorvInteractiveData.h>
#include <document/UZorvPages.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvAlert.h>
#include <document/UZorvTypes.h>
#include <foundation/HalvikLogger.h>
#include <platform/ZvMessaging.h>

#include <QPointer>
#include <QTimer>

namespace {

// The choice is filled in on cancel too, so only the return value tells whether it counts.
bool AskWithDialog(TZorvComponent *ASource, TZorvComponent *ATarget, TInteractionChoice &AChoice)
{
    TFrm_InteractionSet dlg;
    dlg.SetCom(ASource, ATarget);
    const int result = dlg.exec();
    AChoice.EventType = dlg.SelEventType();
    AChoice.CommandName = dlg.SelCommandName();
    return result == QDialog::Accepted;
}

/**
 * The interaction step of a component that had no entry before it: the entry was made for
 * the pick, so undo takes it away again (the component as read) and redo makes it anew.
 */
class TFirstEntryInteractiveCmd : public TInteractiveCmd
{
public:
    TFirstEntryInteractiveCmd(TZorvComponent *ACom, const TInteractiveData &AOldData, int AEntryIndex)
        : TInteractiveCmd(ACom, AOldData, AEntryIndex), FComID(ACom->ID()), FIndex(AEntryIndex)
    {
    }
    // Execute is the undo direction here: the base step runs while the entry still exists, and
    // only then is the entry deleted. With FIndex 0 and one entry the index is the last one (0 ==
    // 1 - 1); had a further entry been added, nothing would be removed.
    void Execute() override
    {
        TInteractiveCmd::Execute();
        TZorvComponent *c = Com();
        if (!c || FIndex != c->InteractiveEntries().Count() - 1)
            return;
        c->InteractiveEntries().Delete(FIndex);
        // The record may point at the event, target and command of the entry just deleted, so it
        // must not outlive it.
        c->LastInteractiveRec.Clear();
        PageWorker()->UpdateInteractiveFaceData();
    }
    void UnExecute() override
    {
        // The entry has to be back before the base step runs on its index. A count equal to FIndex
        // (0 == 0) means it is missing; an entry still there is not doubled.
        if (TZorvComponent *c = Com(); c && c->InteractiveEntries().Count() == FIndex)
            c->AddWholeAreaEntry();
        TInteractiveCmd::UnExecute();
    }

private:
    // Looks the component up by its ID on each call, nested groups included, and gives null when
    // there is no worker or root group.
    TZorvComponent *Com() const
    {
        TZorvPageWorker *w = PageWorker();
        return w && w->RootGroup() ? w->RootGroup()->GetComByID(FComID, true) : nullptr;
    }
    QString FComID;
    int FIndex;
};

bool RunSelect(TInteractiveTargetComSelector &ASelector, TZorvComponent *ASelCom, TInteractiveEntry *AEntry,
               bool AEntryMade, const QString &ANewTargetID, const QString &AParamName, const QVariant &AValue,
               TInteractiveRecord &AResult)
{
    TZorvPageWorker *worker = ASelector.PageWorker();
    if (!worker || !ASelCom || !AEntry || !AEntry->Data() || !worker->CheckCanEdit("setting an interaction"))
        return false;
    // Done changes the entry in place, so the copy for undo has to be taken first.
    TInteractiveData oldData;
    AEntry->Data()->AssignTo(oldData);
    if (!ASelector.Done(ASelCom, AEntry, ANewTargetID, AParamName, AValue, AResult))
        return false;
    ASelCom->LastInteractiveRec = AResult;
    if (TZorvPage *page = worker->CurrentPage())
        page->SetIsModified(true);
    try {
        if (worker->UndoManager()) {
            if (AEntryMade)
                worker->UndoManager()->AddCommand(
                    std::make_unique<TFirstEntryInteractiveCmd>(ASelCom, oldData, AResult.EntryIndex));
            else
                worker->UndoManager()->AddCommand(std::make_unique<TInteractiveCmd>(ASelCom, oldData, AResult.EntryIndex));
        }
    } catch (const std::exception &e) {
        // The interaction is in place; only its undo step is lost.
        WriteLog(QStringLiteral("Interaction target: the undo step was not recorded: %1").arg(QString::fromUtf8(e.what())));
    }
    worker->UpdateInteractiveFaceData();
    return true;
}

} // namespace

bool TInteractiveTargetComSelector::Done(TZorvComponent *ASelCom, TInteractiveEntry *AEntry,
                                         const QString &ANewTargetID, const QString &AParamName,
                                         const QVariant &AValue, TInteractiveRecord &AResult)
{
    if (!ASelCom || !AEntry || !FPageWorker || !FPageWorker->RootGroup())
        return false;
    TZorvComponent *target = FPageWorker->RootGroup()->GetComByID(ANewTargetID, true);
    if (!target)
        return false;
    // A target none of the source's events can drive (a hover panel, shown by pointing at a
    // component, picked for a button's click) is refused aloud before the dialog offers nothing.
    if (ASelCom->QueryInteractiveEventsSupported(target).isEmpty()) {
        TAlert::Ok(MessageTable[msgInteractionNotSuportAsTarget]);
        return false;
    }
    TInteractionChoice choice;
    const bool ok = FAsk ? FAsk(ASelCom, target, choice) : AskWithDialog(ASelCom, target, choice);
    // An accepted dialog without a command counts as a cancel.
    if (!ok || choice.CommandName.isEmpty())
        return false;
    const int entryIndex = ASelCom->InteractiveEntries().GetIndexByItem(AEntry);
    TMessageManager::DefaultManager().SendMessage(this, new TZorvEntryIndexChangedMessage(entryIndex));
    return ApplyInteractiveTargetChoice(ASelCom, AEntry, target, choice.EventType, choice.CommandName, AParamName,
                                        AValue, AResult);
}

bool RunInteractiveTargetSelect(TInteractiveTargetComSelector &ASelector, TZorvComponent *ASelCom,
                                TInteractiveEntry *AEntry, const QString &ANewTargetID, const QString &AParamName,
                                const QVariant &AValue, TInteractiveRecord &AResult)
{
    return RunSelect(ASelector, ASelCom, AEntry, false, ANewTargetID, AParamName, AValue, AResult);
}

TInteractiveTargetComSelector &InteractiveTargetSelector()
{
    static TInteractiveTargetComSelector selector;
    return selector;
}

void PostInteractiveTargetSelect(TZorvPageWorker *AWorker, TZorvComponent *ASelCom, TInteractiveEntry *AEntry,
                                 const QString &ANewTargetID, const QString &AParamName, const QVariant &AValue,
                                 TInteractiveTargetSelected AFinished)
{
    if (!AWorker)
        return;
    // The pick runs after this call has returned, so the objects are held by pointers that turn
    // null if they are deleted meanwhile.
    QPointer<TZorvPageWorker> worker(AWorker);
    QPointer<TZorvComponent> source(ASelCom);
    TTrackedPtr<TInteractiveEntry> entry(AEntry);
    // A component read without any entry (an older page) is picked for as a new one is: its
    // entry is made for the pick, and goes again when the pick is not taken.
    const bool makesEntry = !AEntry && ASelCom && ASelCom->IsSupportSetAsSource() &&
                            ASelCom->InteractiveEntries().Count() == 0;
    // The worker is the timer's context object: if it is destroyed first, the call is dropped and
    // AFinished is not called.
    QTimer::singleShot(0, AWorker, [=] {
        TInteractiveRecord rec;
        bool ok = false, made = false;
        try {
            // The count is tested again because an entry may have been added since the call; entry
            // is then still null, neither branch runs and the result is false.
            if (worker && source && makesEntry && source->InteractiveEntries().Count() == 0) {
                TInteractiveTargetComSelector &selector = InteractiveTargetSelector();
                selector.SetPageWorker(worker);
                // Set before the entry is made, so the cleanup below also runs when RunSelect
                // throws.
                made = true;
                ok = RunSelect(selector, source, source->AddWholeAreaEntry(), true, ANewTargetID, AParamName, AValue, rec);
            } else if (worker && source && entry) {
                TInteractiveTargetComSelector &selector = InteractiveTargetSelector();
                selector.SetPageWorker(worker);
                ok = RunInteractiveTargetSelect(selector, source, entry, ANewTargetID, AParamName, AValue, rec);
            }
        } catch (const std::exception &e) {
            WriteLog(QStringLiteral("Interaction target: %1").arg(QString::fromUtf8(e.what())));
            ok = false;
        }
        // The source is tested again because it may have been deleted while the dialog ran its own
        // event loop.
        if (made && !ok && source && source->InteractiveEntries().Count() == 1)
            source->InteractiveEntries().Delete(0);
        if (AFinished)
            AFinished(ok, rec);
    });
}
