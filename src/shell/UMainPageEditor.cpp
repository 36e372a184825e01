// The window's page editor: made for each project's parameters and handed to
// the panels, the placing and the key routing; every component it makes is
// hooked to the preview, the links and the link-target indicator; a page shown
// in the work area; the page properties the property panel applies.
#include "FormMain.h"
#include "UMainEditorAnswers.h"
#include "UMainManager.h"
#include "UMainWindowHooks.h"

#include <components/UZorvComInput.h>
#include <components/UZorvGroup.h>
#include <document/UZorvComModels.h>
#include <document/UZorvDocument.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvPages.h>
#include <document/UZorvProjectManager.h>
#include <editor/UCanvasEditing.h>
#include <editor/ULinkDragButtons.h>
#include <editor/ULinkDragManager.h>
#include <editor/UPageWorkerRoutines.h>
#include <editor/UPreviewStop.h>
#include <editor/UUndo.h>
#include <editor/UZorvPageWorker.h>
#include <editor/UZorvWorkArea.h>
#include <foundation/HalvikLogger.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvAlert.h>
#include <foundation/UZorvaneOptions.h>
#include <panels/UPropPanelContainer.h>

#include <QCoreApplication>
#include <QLabel>

void TFrm_Main::ApplyPageProperties(const TPageProperties &AOption, const TApplyRec &AApplyRec, bool &IsApply)
{
    IsApply = false;
    TZorvPageWorker *w = PageWorker();
    if (!w || !FProjectManager || !FProjectManager->Document())
        return;
    w->SavePageComsData(false);
    IsApply = true;
    TZorvProjectParams P = w->ProjectParams();
    // Asked before the page size is dropped for phones: any choice counts.
    const bool toAll = (AApplyRec.ApplyBackground || AApplyRec.ApplyFontSize || AApplyRec.ApplyPageSize ||
                        AApplyRec.ApplyFontFamily) &&
        FProjectManager->Document()->GetAllPageCount() > 1;
    TApplyRec rec = AApplyRec;
    TPageProperties option = AOption;
    if (P.IsMobilePlatform()) {
        // A phone or tablet page keeps the device's size.
        rec.ApplyPageSize = false;
        if (w->CurrentPage() && w->CurrentPage()->PageDocument())
            option.PageSize = w->CurrentPage()->PageDocument()->PageSize();
    }
    if (toAll) {
        TAlert::YesNo(MessageTable[msgPagePropertyApplyAllTips], MessageTable[msgPrompt]);
        const TAlertResult r = TAlert::LastResult();
        if (r != arYes && r != arOk) {
            IsApply = false;
            return;
        }
        if (rec.ApplyBackground)
            P.FBackgroundColor = AOption.BackgroundColor;
        if (rec.ApplyFontSize)
            P.FDefaultFontSize = qint32(AOption.Font.pointSizeF() > 0 ? AOption.Font.pointSizeF() : AOption.Font.pixelSize());
        if (rec.ApplyFontFamily && !AOption.Font.family().isEmpty())
            P.FDefaultFontFamily = AOption.Font.family();
        if (rec.ApplyPageSize)
            P.FDefaultPageSize = AOption.PageSize;
        w->ResetProjectParams(P);
    }
    FProjectManager->Properities().SetPagePropertites(&option, toAll, rec, false);
    w->Reload();
}

void TFrm_Main::ReleasePageWorker()
{
    if (!FPageWorkContainer)
        return;
    TZorvPageWorker *w = FPageWorkContainer->Worker();
    AttachPanelExtras(nullptr);
    BindPropPanelContainer(FPropPanelContainer, nullptr);
    FPageWorkContainer->Close();
    MainManager().SetPageWorker(nullptr);
    if (FLinkDragManager)
        FLinkDragManager->SetPageWorker(nullptr);
    FPageWorkContainer->SetWorker(nullptr);
    delete w;
}

void TFrm_Main::ShowPage(TZorvPage *APage)
{
    if (!APage || !FPageWorkContainer)
        return;
    // The work area was hidden until now: it takes its size before the page is
    // placed in it, so the page lands in the visible area.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (ZvShowPageInWorkArea(FPageWorkContainer, APage))
        FEditorAnswers->AfterPageShown(APage);
    RefreshPropPanelContainer(FPropPanelContainer, PageWorker());
    // The scene marks the new page's items for repainting in a call it queues; made now, it
    // joins the repaint the switch asked for, instead of drawing the page again afterwards.
    if (TZorvPageWorker *w = PageWorker())
        QCoreApplication::sendPostedEvents(w->scene(), QEvent::MetaCall);
}

void TFrm_Main::UpdatePageStatusLine(bool AShow, bool ASaving)
{
    if (!AShow) {
        Lab_PageWokeStatus->clear();
        return;
    }
    FEditorAnswers->UpdatePageStatusLine(true, ASaving);
}

quint32 TFrm_Main::NormalizeSnapLineColor(quint32 AStored)
{
    if ((AStored >> 24) != 0x30)
        return AStored;
    const quint32 opaque = 0xFF000000u | (AStored & 0x00FFFFFFu);
    return opaque == 0xFF000000u ? 0xFF41C7D6u : opaque;
}

void TFrm_Main::CreatePageWorker(const TZorvProjectParams &AParams)
{
    ReleasePageWorker();
    // The editor is made for the visible work area: it is shown and laid out first.
    SetWorkAreaVisible(true);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    auto *w = new TZorvPageWorker(AParams, FPageWorkContainer);
    w->setObjectName(QStringLiteral("FPageWorker"));
    w->SetDocument(FProjectManager ? FProjectManager->Document() : nullptr);
    FPageWorkContainer->SetWorker(w);
    FPageWorkContainer->SetPosValue(QPointF(0, 0));
    FPageWorkContainer->SetGuideLineColor(QColor::fromRgba(GetAppOption()->Worker()->GuideLineColor));
    MainManager().SetPageWorker(w);
    w->OnError = [](TZorvPageWorker *, const QString &AMsg) { WriteLog(QStringLiteral("page editor: ") + AMsg); };
    w->OnLibraryChange = [this](TZorvPageWorker *, TLibType ALibType) { SwitchLibType(ALibType); };
    w->OnOrientationChanged = [this](TZorvPageWorker *, TZorvScreenOrientation) {
        if (TZorvPageWorker *pw = PageWorker(); pw && pw->CurrentPage() && pw->CurrentPage()->PageDocument()) {
            const QSize size = pw->CurrentPage()->PageDocument()->PageSize();
            pw->CurrentPage()->PageDocument()->SetClipArea(QRectF(0, 0, size.width(), size.height()));
        }
    };
    TWorkerData *opt = GetAppOption()->Worker();
    opt->SnapLineColor = NormalizeSnapLineColor(opt->SnapLineColor);
    if (TZorvRootGroup *root = w->RootGroup()) {
        root->AddComsAddNotify(this, [this](const QList<TZorvComponent *> &AComs) {
            for (TZorvComponent *c : AComs)
                DoComCreated(c);
        });
        root->OnBeforeDeleteCom = [this](TZorvComponent *ACom, bool Flag) { DoBeforeDeleteCom(ACom, Flag); };
    }
    if (FLinkDragManager) {
        FLinkDragManager->SetPageWorker(w);
        ConnectLinkDragManager(*FLinkDragManager, *w);
    }
    BindPropPanelContainer(FPropPanelContainer, w, [this](const TPageProperties &O, const TApplyRec &R, bool) { bool done = false; ApplyPageProperties(O, R, done); });
    FEditorAnswers->Hook(w);
    AttachPlacing(w);
    SetWorkAreaVisible(true);
    // The catalogue offers the kinds of the project's platform (a web project its device
    // frames, a phone project its bars and keyboards); its lists are made from them again.
    if (ComModelManager().Platforms() != AParams.ZorvPlatform) {
        ComModelManager().SetPlatforms(AParams.ZorvPlatform);
        BuildCatalogueLists(ComModelManager().Models());
    }
    AdoptPageWorkerKeys(w);
    w->setFocus();
}

void TFrm_Main::HookComEvents(TZorvComponent *ACom, bool Recursive)
{
    if (!ACom)
        return;
    QPointer<TFrm_Main> self(this);
    ACom->OnTriggerLinkEvent = [](TZorvComponent *C, TZorvLink *ALink) {
        if (IMainPreview *p = MainPreview())
            p->TriggerLink(C, ALink);
    };
    ACom->OnTriggerExternalLinkEvent = [](TZorvComponent *C) {
        if (C && !C->ExternalURL().isEmpty())
            OpenExternalAddress(C->ExternalURL());
    };
    ACom->OnInteractiveParamChanged = [self](TZorvComponent *C, const QString &ACommandName, const QString &AParamName,
                                             const QVariant &AValue) {
        if (TZorvPageWorker *w = self ? self->PageWorker() : nullptr)
            UpdateComInteractiveCmdParam(*w, C, ACommandName, AParamName, AValue);
    };
    ACom->OnComLinkEnter = [self](TZorvComponent *C, const TTriggerRecord &ATrigger) {
        if (self)
            self->DoComLinkEnter(C, ATrigger);
    };
    ACom->OnComLinkLeave = [self](TZorvComponent *, const TTriggerRecord &) {
        if (self && self->FLinkDragManager)
            self->FLinkDragManager->HideLinkTargetIndicator();
    };
    if (!Recursive)
        return;
    if (auto *g = qobject_cast<TZorvGroup *>(ACom)) {
        QList<TZorvComponent *> children;
        g->GetAllChildComs(children);
        for (TZorvComponent *c : children)
            HookComEvents(c, false);
    }
}

void TFrm_Main::DoComCreated(TZorvComponent *ACom)
{
    HookComEvents(ACom, true);
    TZorvPageWorker *w = PageWorker();
    // A page that is being built registers its links when it is loaded.
    if (!w || !FProjectManager || w->Status() != WsNormal)
        return;
    // Built again by an undo or redo, it comes back as its step recorded it.
    UpdateComLinkSources(FProjectManager.get(), w->CurrentPage(), ACom, true,
                         w->UndoManager() && w->UndoManager()->IsRunning());
}

void TFrm_Main::DoComLinkEnter(TZorvComponent *ACom, const TTriggerRecord &ATrigger)
{
    if (!FLinkDragManager)
        return;
    FLinkDragManager->SetPageWorker(PageWorker());
    FLinkDragManager->SetProjectDisplay(FProjectManager ? FProjectManager->Display() : nullptr);
    if (FCurrentFuncPanelType == fpProject && Lay_RightPanel->isVisible())
        FLinkDragManager->ShowLinkTargetIndicator(ACom, ATrigger, true, true);
}

TZorvLinkDragManager *TFrm_Main::LinkDragManager() const
{
    return FLinkDragManager.get();
}

void TFrm_Main::DoBeforeDeleteCom(TZorvComponent *ACom, bool Flag)
{
    TZorvPageWorker *w = PageWorker();
    // While the editor empties its page nothing is deleted from the project's links.
    if (!Flag || !w || !ACom || w->Status() == WsClearingPage)
        return;
    RemoveComInteractive(*w, ACom);
    if (FProjectManager)
        UpdateComLinkSources(FProjectManager.get(), w->CurrentPage(), ACom, false);
}
