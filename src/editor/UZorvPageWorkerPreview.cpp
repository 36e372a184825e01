// The page worker in preview: loading a page the prototype navigates to, the
// page-load interactions, and putting back what interactions changed.

#include "UZorvPageWorker.h"

#include <components/UZorvComBase.h>
#include <document/UZorvInteractiveData.h>
#include <document/UZorvPages.h>
#include <foundation/HalvikError.h>
#include <foundation/HalvikLogger.h>
#include <foundation/HalvikSystemUtils.h>

#include <QPointer>

namespace {

/** Every component below AGroup, depth-first, a group before its children. */
template <typename F>
void ForEachComDeep(TZorvGroup *AGroup, const F &AFn)
{
    // The list is copied: a component putting its properties back may change it.
    const QList<TZorvComponent *> items = AGroup->Items();
    for (TZorvComponent *c : items) {
        AFn(c);
        if (auto *g = qobject_cast<TZorvGroup *>(c))
            ForEachComDeep(g, AFn);
    }
}

} // namespace

void TZorvPageWorker::LoadPageInPreviewState(TZorvPage *APage, std::function<void()> AfterProc, int AfterProcDelay,
                                             bool DelayFreeCom, bool NeedSave)
{
    if (!FIsPreview)
        RaiseError(QStringLiteral("Can not use this method in no-preview state."));
    if (!APage)
        return;
    IInteractiveManager *manager = InteractiveManager();
    if (manager && manager->IsRunning()) {
        // The page changes once the last running interaction has stopped; an
        // interaction still moving components would otherwise act on a freed page.
        QPointer<TZorvPageWorker> self = this;
        QPointer<TZorvPage> page = APage;
        manager->SetTerminateFinishProc([self, page, AfterProc, DelayFreeCom, NeedSave] {
            if (!self || !page || !self->FIsPreview)
                return;
            // Nobody waits for this call: a page that cannot be shown is reported, not thrown.
            try {
                self->doLoadPageInPreviewState(page, AfterProc, 0, DelayFreeCom, NeedSave);
            } catch (const std::exception &e) {
                WriteLog(QStringLiteral("TZorvPageWorker.LoadPageInPreviewState: %1").arg(QString::fromUtf8(e.what())));
                if (self && self->OnError)
                    self->OnError(self, QStringLiteral("ErrLoadPage"));
            }
        });
        manager->TerminateAll();
        return;
    }
    // A page that cannot be shown (one its included pages make too deep or too large) is
    // reported, not thrown: the preview stays, without the page, and the window with it.
    try {
        doLoadPageInPreviewState(APage, AfterProc, AfterProcDelay, DelayFreeCom, NeedSave);
    } catch (const EWorkerLoadPageException &e) {
        WriteLog(QStringLiteral("TZorvPageWorker.LoadPageInPreviewState: %1").arg(QString::fromUtf8(e.what())));
        if (OnError)
            OnError(this, QStringLiteral("ErrLoadPage"));
    }
}

void TZorvPageWorker::doLoadPageInPreviewState(TZorvPage *APage, const std::function<void()> &AfterProc,
                                               int AfterProcDelay, bool DelayFreeCom, bool NeedSave)
{
    RestoreComsPropsForInteraction(FRootGroup);
    if (!FRootGroup->doBeforeSkipPage())
        return;
    doLoad(APage, DelayFreeCom, NeedSave);
    if (AfterProc)
        CallByTimeOut(AfterProcDelay, AfterProc);
}

void TZorvPageWorker::StartOnLoadInteraction(TZorvGroup *AGroup)
{
    // Groups resolving their children late ask this in the editor too, where nothing may run.
    if (!FIsPreview)
        return;
    TZorvGroup *group = AGroup ? AGroup : FRootGroup;
    const QList<TZorvComponent *> items = group->Items();
    for (TZorvComponent *c : items) {
        if (c->IsSupportSetAsSource() && c->InteractiveEntries().Count() > 0)
            c->StartInteraction(QStringLiteral("atLoad"), c->InteractiveEntries().Items(0), nullptr);
        if (auto *g = qobject_cast<TZorvGroup *>(c))
            StartOnLoadInteraction(g);
    }
}

void TZorvPageWorker::RestoreComsPropsForInteraction(TZorvGroup *AGroup)
{
    if (AGroup)
        ForEachComDeep(AGroup, [](TZorvComponent *c) { c->RestorePropsForInteraction(); });
}

void TZorvPageWorker::RestoreComsState(TZorvGroup *AGroup)
{
    if (AGroup)
        ForEachComDeep(AGroup, [](TZorvComponent *c) { c->RestoreAllStates(); });
}

void TZorvPageWorker::UpdateInteractiveFaceData()
{
    if (OnComInteractiveDataChanged)
        OnComInteractiveDataChanged(this);
}
