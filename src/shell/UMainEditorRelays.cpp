// The window's relays between the page editor and its companions: content
// changes that make the page modified, the property panel's enable switches
// and page properties, the text inputer, the rotate button and a picked
// interaction target.
#include "UMainEditorAnswers.h"

#include "FormMain.h"

#include <components/UZorvComBase.h>
#include <components/UZorvGroup.h>
#include <document/UZorvInteractiveData.h>
#include <document/UZorvPageDocument_new.h>
#include <editor/UInteractiveTargetComSelector.h>
#include <editor/ULinkDragButtons.h>
#include <editor/ULinkDragManager.h>
#include <editor/UTextInput.h>
#include <editor/UZorvPageWorker.h>
#include <editor/UZorvTextInputer.h>
#include <foundation/UAppRuntimeOptions.h>
#include <foundation/HalvikLogger.h>
#include <panels/UPageLinkPanel.h>
#include <panels/UPropPanelContainer.h>

#include <QAction>
#include <QPointer>

void TMainEditorAnswers::HookRelays(TZorvPageWorker *AWorker)
{
    QPointer<TMainEditorAnswers> self(this);
    auto changed = AWorker->OnContentChanged;
    AWorker->OnContentChanged = [self, changed](TZorvPageWorker *S, TPageContentChangedType AKind) {
        if (changed)
            changed(S, AKind);
        if (self)
            self->ContentChanged(int(AKind));
    };
    auto enable = AWorker->OnComEnableChangeFromInspector;
    AWorker->OnComEnableChangeFromInspector = [self, enable](QObject *S, const QString &AProp, bool AEnable) {
        if (enable)
            enable(S, AProp, AEnable);
        if (self && self->FWindow->FPropPanelContainer)
            self->FWindow->FPropPanelContainer->SetComPropEnable(AProp, AEnable);
    };
    auto props = AWorker->OnComPropChange;
    AWorker->OnComPropChange = [self, props](QObject *S, const QStringList &ANames) {
        if (props)
            props(S, ANames);
        if (self)
            self->RelayComPropChange(S, ANames);
    };
    // The rotate button is the window's command, with its checks, not the editor's plain turn.
    AWorker->OnRotateScreen = [self](TZorvPageWorker *) {
        if (!self)
            return;
        if (QAction *a = self->FWindow->Action(QStringLiteral("Act_ChangeScreenOrint")))
            a->trigger();
    };
    if (auto *inputer = dynamic_cast<TZorvTextInputer *>(WorkerTextInputer(*AWorker))) {
        QPointer<TZorvPageWorker> worker(AWorker);
        auto visible = inputer->OnTextInputerVisibleChange;
        inputer->OnTextInputerVisibleChange = [self, worker, visible](QObject *S, bool AVisible, int AResult) {
            if (visible)
                visible(S, AVisible, AResult);
            if (!self)
                return;
            if (AVisible) {
                // Typing goes into the inputer: the component keys are off while it is open.
                self->FWindow->ActiveComActionShortCuts();
            } else if (worker) {
                // The typed text may change the component's size: frame and link bars follow it.
                worker->UpdateSelection(true);
            }
        };
    }
    // The page link section's changes go through the window: link sources, prompts, one undo step each.
    if (TPageLinkPanel *links = FWindow->FPropPanelContainer ? FWindow->FPropPanelContainer->PageLinkPanel() : nullptr) {
        QPointer<TPageLinkPanel> panel(links);
        links->OnTargetLinkSelected = [self, panel](QObject *, TZorvLink *ALink, TZorvPage *APage) {
            if (self)
                self->LinkTargetSelected(ALink, APage);
            if (panel)
                panel->LinkSetBar()->Update();
        };
        links->OnCreateGoBackLink = [self, panel](QObject *, TZorvComponent *ACom, TZorvLink *ALink) {
            if (self && ACom && ACom->Links().Items().contains(ALink))
                self->CreateGoBackLink(ACom, ALink);
            if (panel)
                panel->LinkSetBar()->Update();
        };
    }
    if (TZorvLinkDragManager *m = FWindow->LinkDragManager()) {
        m->OnInteractiveTargetSelect = [self](QObject *, TZorvComponent *ASource, TInteractiveEntry *AEntry,
                                              const QString &AID, const QString &AParam, const QVariant &AValue) {
            if (self)
                self->InteractiveTargetSelected(ASource, AEntry, AID, AParam, AValue);
        };
    }
}

void TMainEditorAnswers::RelayComPropChange(QObject *ASender, const QStringList &ANames)
{
    TZorvPageWorker *w = Worker();
    if (!w || w->Status() == WsLoadingPage)
        return;
    // One component, or the active group standing for its selection.
    QList<TZorvComponent *> coms;
    if (auto *g = qobject_cast<TZorvGroup *>(ASender); g && g == w->ActiveGroup())
        coms = g->SelItems();
    else if (auto *c = qobject_cast<TZorvComponent *>(ASender))
        coms = {c};
    if (coms.isEmpty())
        return;
    // Every component hears the first one's value, as the property panel shows it.
    for (const QString &name : ANames) {
        const QVariant value = coms.first()->GetComponentPropValue(name);
        for (TZorvComponent *c : std::as_const(coms))
            c->PropChangedProc(name, value, QVariant(), QString());
    }
}

void TMainEditorAnswers::ContentChanged(int AKind)
{
    TZorvPageWorker *w = Worker();
    if (!w)
        return;
    TZorvPage *page = w->CurrentPage();
    // A resized page: the page panel's size rows show the new size (a hidden panel stays hidden).
    if (AKind == CcContentPropChanged && page && FWindow->FPropPanelContainer &&
        FWindow->FPropPanelContainer->isVisible())
        FWindow->FPropPanelContainer->RefreshPageSizeProperty(page);
    if (page && w->Status() == WsNormal)
        OpenEditorPageInTree();

    if (page && w->Status() == WsNormal && !w->GetIsPreview() &&
        !TAppRuntimeOptions::IsTrue(QStringLiteral("isFreezedWorker")))
        page->SetIsModified(true);
}

bool TMainEditorAnswers::InteractiveTargetSelected(TZorvComponent *ASource, TInteractiveEntry *AEntry,
                                                   const QString &ATargetID, const QString &AParamName,
                                                   const QVariant &AValue)
{
    TZorvPageWorker *w = Worker();
    if (!w)
        return false;
    TInteractiveRecord rec;
    bool done = false;
    try {
        TInteractiveTargetComSelector &selector = InteractiveTargetSelector();
        selector.SetPageWorker(w);
        done = RunInteractiveTargetSelect(selector, ASource, AEntry, ATargetID, AParamName, AValue, rec);
    } catch (const std::exception &e) {
        WriteLog(QStringLiteral("Interaction target: %1").arg(QString::fromUtf8(e.what())));
    }
    if (!done)
        return false;
    // The user sees at once what the drop made: the entry in the list and the interaction section open.
    if (TZorvPropPanelContainer *c = FWindow->FPropPanelContainer; c && c->isVisible()) {
        c->ChangeSelectedLinkIndex(rec.EntryIndex, true);
        c->SwitchComPropChildPanel(PtInteraction, {itComInteraction});
        // The editor was told of the new interaction while the properties tab may still have
        // been in front, which it leaves alone: it reads the component again now it shows.
        c->ComInteractiveDataChanged();
    }
    return true;
}

void TMainEditorAnswers::LoadPagePropertiesIfRoot()
{
    TZorvPageWorker *w = Worker();
    TZorvPropPanelContainer *c = FWindow->FPropPanelContainer;
    if (!w || !c || !w->CurrentPage() || w->GetIsPreview())
        return;
    if (w->ActiveGroup() == w->RootGroup())
        c->LoadPageProperties(w->CurrentPage());
    else if (w->ActiveGroup()->SelItems().isEmpty())
        ShowEditedGroupMembers(c, w);
}
