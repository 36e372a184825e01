/*
 * Plays the page that the container's worker shows and clears up once the play ends. Start wires a
 * new controller's callbacks to this session, installs the form hooks and the popup host, starts
 * the controller and arms the ready timer. For a page shown later the controller calls back, so
 * that its components get their link hooks too, and a followed link arrives in FollowLink. Ended
 * takes the set-up down again, after which Start may be called anew.
 */
#include "UZorvPreviewSession.h"

#include "UTextInputManager.h"
#include "UZorvPreviewController.h"

#include <components/UZorvComBase.h>
#include <components/UZorvComInput.h>
#include <components/UZorvGroup.h>
#include <controls/URootUI.h>
#include <document/UZorvAbstractDocument.h>
#include <document/UZorvDocument.h>
#include <document/UZorvLinksData.h>
#include <document/UZorvProjectManager.h>
#include <editor/UPopupHookHost.h>
#include <editor/UZorvPageWorker.h>
#include <editor/UZorvWorkArea.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvAlert.h>
#include <foundation/UZorvServices.h>

// The form and the container are held through QPointer and read as null once destroyed. The
// manager is a plain pointer, so it has to outlive its use here.
TZorvPreviewSession::TZorvPreviewSession(QWidget *AForm, TZorvPageWorkContainer *AContainer,
                                         TProjectManager *AManager, QObject *AParent)
    : QObject(AParent), FForm(AForm), FContainer(AContainer), FManager(AManager)
{
    setObjectName(QStringLiteral("PreviewSession"));
}

TZorvPreviewSession::~TZorvPreviewSession()
{
    // The host leaves the service list before the unique_ptr frees it, or the list would keep a
    // dangling pointer.
    if (FPopupHost)
        TZorvServices::UnRegisterService(FPopupHost.get());
    delete FFormHooks.data();
    delete FController.data();
}

bool TZorvPreviewSession::Start(int AReadyDelay)
{
    TZorvPageWorker *w = FContainer ? FContainer->Worker() : nullptr;
    if (FRunning || !w || !w->CurrentPage() || !FManager || !FManager->Document())
        return false;
    FRunning = true;
    // The order the controller expects: made hidden, then its parts, then started.
    auto *c = new TZorvPreviewController(FContainer);
    FController = c;
    c->SetOnFullScreenChange([this](bool AFull) {
        if (OnFullScreenRequest) {
            OnFullScreenRequest(AFull);
            return;
        }
        if (!FForm)
            return;
        if (AFull)
            FForm->showFullScreen();
        else
            FForm->showNormal();
        if (FController)
            FController->SetIsFullScreen(AFull);
    });
    c->SetPageworkeContainer(FContainer);
    c->SetPageworker(w);
    c->SetProjectManager(FManager);
    c->OnPageShown = [this](TZorvPage *APage) { HookComponents(APage); };
    c->OnEndPreviewAfter = [this](QObject *) { Ended(); };
    c->OnStartPreviewvBefore = [this](QObject *) {
        if (OnStartBefore)
            OnStartBefore();
    };
    // Ended deletes the hooks, which clears the QPointer, so the next run installs a fresh set.
    if (FForm && !FFormHooks)
        FFormHooks = InstallFormHooks(FForm, RootUI().Manager());
    FPopupHost = std::make_unique<TFormPopupHookHost>(*RootUI().Manager(), *w, FForm.data());
    TZorvServices::RegisterService(FPopupHost.get(), 0);
    c->Start(AReadyDelay);
    HookComponents(w->CurrentPage());
    // The ticket tells this run's timer from an older one. The first Start takes 1, Ended moves it
    // to 2 and a quick second Start to 3; the first timer still carries 1 and does nothing.
    const quint64 ticket = ++FReadyTicket;
    QPointer<TZorvPreviewSession> self(this);
    CallByTimeOut(AReadyDelay, [self, ticket] {
        if (self && self->FRunning && self->FReadyTicket == ticket && self->FController) {
            if (self->OnReady)
                self->OnReady();
            // OnReady is the host's code and may stop or delete the session, so everything is
            // checked again before the controller is used.
            if (!self || !self->FRunning || !self->FController)
                return;
            self->FController->ReadyContinue();
            self->FController->show();
        }
    });
    return true;
}

// Only asks the controller to stop; the clearing up is in Ended, reached through
// OnEndPreviewAfter.
void TZorvPreviewSession::Stop()
{
    if (FRunning && FController)
        FController->Stop();
}

void TZorvPreviewSession::Ended()
{
    if (!FRunning)
        return;
    FRunning = false;
    ++FReadyTicket;
    if (FPopupHost) {
        TZorvServices::UnRegisterService(FPopupHost.get());
        // Popups of the page that was played are gone with it; the host goes later
        // than the stop's own call chain, which may still hold it.
        auto *host = FPopupHost.release();
        CallBySyncThread([host] { delete host; });
    }
    TTextInputManager::StopInput();
    delete FFormHooks.data();
    // Ended runs inside the controller's own callback, so deleting it here directly would destroy
    // an object still on the call stack.
    if (FController)
        FController->deleteLater();
    if (OnEnded)
        OnEnded();
}

void TZorvPreviewSession::HookComponents(TZorvPage *)
{
    TZorvPageWorker *w = FContainer ? FContainer->Worker() : nullptr;
    if (!w || !w->RootGroup())
        return;
    QList<TZorvComponent *> all;
    w->RootGroup()->GetAllChildComs(all);
    QPointer<TZorvPreviewSession> self(this);
    for (TZorvComponent *c : all) {
        c->OnTriggerLinkEvent = [self](TZorvComponent *ACom, TZorvLink *ALink) {
            if (self)
                self->FollowLink(ACom, ALink);
        };
        c->OnTriggerExternalLinkEvent = [](TZorvComponent *ACom) {
            if (ACom && !ACom->ExternalURL().isEmpty())
                OpenExternalAddress(ACom->ExternalURL());
        };
    }
}

void TZorvPreviewSession::FollowLink(TZorvComponent *ACom, TZorvLink *ALink)
{
    TZorvPreviewController *c = FController.data();
    TZorvPageWorker *w = FContainer ? FContainer->Worker() : nullptr;
    // Links act only while the canvas plays the page.
    if (!c || !ALink || !w || !w->GetIsPreview() || !c->IsStarted() || c->IsTerminate())
        return;
    if (ALink->IsBackCommand()) {
        c->GoBack();
        return;
    }
    TZorvDocument *doc = FManager ? FManager->Document() : nullptr;
    TZorvPage *page = doc ? doc->FindPageByID(ALink->TargetPageID()) : nullptr;
    if (page && !page->IsDeleted()) {
        c->SkipPage(ALink);
        return;
    }
    // Reached for an unknown page as well as for a deleted one; the component is then told which
    // page ID was wanted.
    const QString target = ALink->TargetPageID();
    TAlert::Ok(MessageTable[msgPreviewPageNotExist]);
    if (ACom)
        ACom->EmptyLink(target);
}
