#pragma once

#include <document/UZorvInteractiveData.h>

#include <QString>
#include <QVariant>

#include <functional>

class TZorvComponent;
class TZorvPageWorker;

/** The event and the command the user picked for a link target. */
struct TInteractionChoice
{
    QString EventType;
    QString CommandName;
};

/**
 * Asks the user which event of @p ASource triggers which command on @p ATarget
 * (the event and command dialog by default). False when the user cancelled.
 */
using TInteractionAskFunc =
    std::function<bool(TZorvComponent *ASource, TZorvComponent *ATarget, TInteractionChoice &AChoice)>;

/**
 * Finishes a link handle dropped on a component of the canvas: finds the
 * target on the page, asks for the event and the command, and puts the
 * command in place on the source's entry (see ApplyInteractiveTargetChoice).
 */
class TInteractiveTargetComSelector
{
public:
    TInteractiveTargetComSelector() = default;

    TZorvPageWorker *PageWorker() const { return FPageWorker; }
    void SetPageWorker(TZorvPageWorker *AWorker) { FPageWorker = AWorker; }
    /** Replaces the dialog (tests); an empty function restores it. */
    void SetAsk(TInteractionAskFunc AAsk) { FAsk = std::move(AAsk); }

    /**
     * @p ANewTargetID names the component under the dropped line (nested groups
     * are searched); @p AParamName / @p AValue is "SelecedIndex" and the slot
     * index for a stacked or content panel target, else empty. True when an
     * interaction command is in place and @p AResult describes it.
     */
    bool Done(TZorvComponent *ASelCom, TInteractiveEntry *AEntry, const QString &ANewTargetID,
              const QString &AParamName, const QVariant &AValue, TInteractiveRecord &AResult);

private:
    TZorvPageWorker *FPageWorker = nullptr;
    TInteractionAskFunc FAsk;
};

/**
 * The whole target pick of a link drag, as the main window does it: Done, and
 * on success the component's last record, one interaction undo step and the
 * page's modified flag. Runs at once; the link drag calls
 * PostInteractiveTargetSelect instead.
 */
bool RunInteractiveTargetSelect(TInteractiveTargetComSelector &ASelector, TZorvComponent *ASelCom,
                                TInteractiveEntry *AEntry, const QString &ANewTargetID, const QString &AParamName,
                                const QVariant &AValue, TInteractiveRecord &AResult);

/** Called with the result of a posted target pick. */
using TInteractiveTargetSelected = std::function<void(bool AOk, const TInteractiveRecord &AResult)>;

/**
 * Entry point for the link drag: the dialog must not open inside the drop
 * handler, so this queues RunInteractiveTargetSelect on the worker's event
 * loop and returns at once. When the source or the entry is gone by then
 * nothing is asked and @p AFinished (may be empty) gets false; when the worker
 * is gone nothing runs at all.
 * The default selector of the process is used (see InteractiveTargetSelector).
 */
void PostInteractiveTargetSelect(TZorvPageWorker *AWorker, TZorvComponent *ASelCom, TInteractiveEntry *AEntry,
                                 const QString &ANewTargetID, const QString &AParamName = QString(),
                                 const QVariant &AValue = QVariant(), TInteractiveTargetSelected AFinished = {});

/** The process's one selector, used by PostInteractiveTargetSelect (its worker is set per call). */
TInteractiveTargetComSelector &InteractiveTargetSelector();
