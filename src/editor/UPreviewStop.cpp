/*
 * Walks the component tree under the page worker's root group for three jobs: holding back the end
 * of a preview until the components have reported, testing whether a component sits under the clip
 * group, and writing a command parameter into the targets that name a component's ID. Without a
 * root group the wait ends at once, the test answers false and the parameter update does nothing.
 */
#include "UPreviewStop.h"

#include "UZorvPageWorker.h"

#include <components/UZorvGroup.h>
#include <document/UZorvInteractiveData.h>

#include <memory>

void BeforeStopPreviewAction(TZorvPageWorker &AWorker, std::function<void()> AReady)
{
    TZorvRootGroup *Root = AWorker.RootGroup();
    QList<TZorvComponent *> All;
    if (Root)
        Root->GetAllChildComs(All);
    if (All.isEmpty()) {
        if (AReady)
            AReady();
        return;
    }
    // Each component reports once; the last report lets the preview stop.
    struct TCount
    {
        int Left;
        std::function<void()> Ready;
    };
    // Held jointly by the callbacks, so a report that arrives after this function has returned
    // still finds the counter.
    auto Count = std::make_shared<TCount>(TCount{int(All.size()), std::move(AReady)});
    for (TZorvComponent *C : All) {
        // One flag per component: of three components, one reporting twice and another once leave
        // Left at 1, so the preview still waits for the third.
        auto Reported = std::make_shared<bool>(false);
        C->OnBeforeStopPreviewFinished = [Count, Reported](TZorvComponent *) {
            if (*Reported)
                return;
            *Reported = true;
            if (--Count->Left == 0 && Count->Ready)
                Count->Ready();
        };
    }
    // A second loop, so that every callback is in place before the first component can report.
    for (TZorvComponent *C : All)
        C->doBeforeStopPreviewAction();
}

QString ClipAreaAlias()
{
    return QString(26, QLatin1Char('_')) + QStringLiteral("ClidArea") + QString(23, QLatin1Char('_')) +
           QString(22, QLatin1Char('0'));
}

bool ComInClipAreaInPreview(TZorvPageWorker &AWorker, TZorvComponent *ACom)
{
    TZorvRootGroup *Root = AWorker.RootGroup();
    if (!ACom || !Root)
        return false;
    auto *Clip = qobject_cast<TZorvGroupBase *>(Root->GetComByAlias(ClipAreaAlias()));
    if (!Clip)
        return false;
    // The walk starts at the parent, so the clip group does not count as inside itself, while a
    // component nested at any depth below it does.
    for (TZorvGroupBase *P = ACom->ParentGroup(); P; P = P->ParentGroup())
        if (P == Clip)
            return true;
    return false;
}

void UpdateComInteractiveCmdParam(TZorvPageWorker &AWorker, TZorvComponent *ATargetCom, const QString &ACommandName,
                                  const QString &AParamName, const QVariant &AValue)
{
    TZorvRootGroup *Root = AWorker.RootGroup();
    if (!Root || !ATargetCom)
        return;
    const QString ID = ATargetCom->ID();
    QList<TZorvComponent *> All;
    Root->GetAllChildComs(All);
    for (TZorvComponent *C : All) {
        TInteractiveEntries &Entries = C->InteractiveEntries();
        for (int E = 0; E < Entries.Count(); ++E) {
            TInteractiveData *Data = Entries.Items(E)->Data();
            if (!Data)
                continue;
            for (int V = 0; V < Data->EventItems.Count(); ++V) {
                TInteractiveBehaviour *B = Data->EventItems[V]->BehaviourItems.First();
                if (!B)
                    continue;
                // No break after a match: one behaviour may hold several targets with the same ID,
                // and each gets the value.
                for (int T = 0; T < B->TargetItems.Count(); ++T)
                    if (B->TargetItems[T]->TargetID == ID)
                        B->TargetItems[T]->CommandItems.SetCmdParamValue(ACommandName, AParamName, AValue);
            }
        }
    }
}
