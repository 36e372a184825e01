/*
 * Passes menu, tool-bar and panel commands on to the page worker, the project manager, the browser
 * or the sync engine. The setters copy the current worker and manager into the nested action
 * objects, so each command checks its own pointer and returns quietly when it is null. Saving
 * first ends the edits still open on the page and then calls the manager. Syncing resets the
 * engine and then starts it through the main window whose commands use that engine.
 */
#include "UMainManager.h"
#include "UMainCommandServices.h"
#include "FormMain.h"
#include "UMainSmallCommands.h"

#include <components/UZorvGroup.h>
#include <controls/UPromptWindows.h>
#include <document/UDocumentParams.h>
#include <document/UZorvDocument.h>
#include <document/UZorvProjectManager.h>
#include <editor/UPageArrange.h>
#include <editor/UTextInput.h>
#include <editor/UUndo.h>
#include <foundation/UZorvServices.h>
#include <editor/UZorvPageWorker.h>
#include <foundation/UMessageTable.h>
#include <foundation/UURLHelper.h>
#include <foundation/UZorvAlert.h>
#include <kinds/UZorvComGraffiti.h>

#include <foundation/HalvikSystemUtils.h>

#include <QApplication>
#include <QUrl>

TMain::TMain()
    : FEditAction(std::make_unique<TEditAction>()), FHelpAction(std::make_unique<THelpAction>()),
      FExportAction(std::make_unique<TExportAction>()), FProjectAction(std::make_unique<TProject>())
{
}

TMain::~TMain() = default;

TMain &MainManager()
{
    static TMain manager;
    return manager;
}

// The worker is held in four places, and each command reads only its own copy. An action class
// that gains a PageWorker must be added here too, or its commands stay idle.
void TMain::SetPageWorker(TZorvPageWorker *AWorker)
{
    FPageWorker = AWorker;
    FEditAction->PageWorker = AWorker;
    FExportAction->PageWorker = AWorker;
    FProjectAction->PageWorker = AWorker;
}

// Unlike the worker's guarded pointers, these four are plain ones and do not clear themselves.
// Null must be passed here before the manager is deleted, or the null checks in TProject would let
// a dead pointer through.
void TMain::SetProjectManager(TProjectManager *AManager)
{
    FProjectManager = AManager;
    FEditAction->ProjectManager = AManager;
    FExportAction->ProjectManager = AManager;
    FProjectAction->ProjectManager = AManager;
}

void TMain::Align(TComsAlignment AMode)
{
    if (FPageWorker)
        ChangeComsAlignment(*FPageWorker, AMode);
}

void TMain::Size(TComsSizeMode AMode)
{
    if (FPageWorker)
        ChangeComsSize(*FPageWorker, AMode, -1);
}

// AMode is cast to the enum without a range check, so callers must pass a TComsZOrderMode value,
// as the four commands below do.
void TMain::ZOrder(int AMode)
{
    if (FPageWorker && FPageWorker->ActiveGroup())
        FPageWorker->ActiveGroup()->ChangeComsZOrder(TComsZOrderMode(AMode));
}

void TMain::Edit_Com_BringtoFront() { ZOrder(CzBringToFront); }
void TMain::Edit_Com_SendToBack() { ZOrder(CzSendToBack); }
void TMain::Edit_Com_BringForward() { ZOrder(CzBringForward); }
void TMain::Edit_Com_SendBackward() { ZOrder(CzBringBackward); }

void TMain::TEditAction::Group()
{
    if (!PageWorker)
        return;
    // With 3 children in an edited group, selecting all 3 stops here, while selecting 2 goes on.
    // The root group and groups that may be empty are exempt, and the count test keeps an empty
    // group (0 selected of 0) from matching.
    TZorvGroup *G = PageWorker->ActiveGroup();
    if (G && G != PageWorker->RootGroup() && !G->IsAllowEmpty() && G->GetComCount() > 0 &&
        G->SelItems().size() == G->GetComCount())
        return; // grouping all of an edited group's children would leave it empty
    PageWorker->Group(true);
}

void TMain::TEditAction::UnGroup()
{
    if (PageWorker)
        PageWorker->UnGroup(true, true, nullptr);
}

void TMain::TEditAction::Undo()
{
    if (!PageWorker)
        return;
    // Focus moves to the page before the undo step, even when there is no undo manager, so a field
    // that was being edited loses focus first.
    PageWorker->setFocus();
    if (PageWorker->UndoManager())
        PageWorker->UndoManager()->Undo();
}

void TMain::TEditAction::Redo()
{
    if (!PageWorker)
        return;
    PageWorker->setFocus();
    if (PageWorker->UndoManager())
        PageWorker->UndoManager()->Redo();
}

void TMain::TProject::Execute(int AAction)
{
    if (ProjectManager && ProjectManager->Display())
        ProjectManager->Display()->ExecuteAction(TProjectAction(AAction), nullptr);
}

void TMain::TProject::NewPage() { Execute(paNewPage); }
void TMain::TProject::NewModule() { Execute(paNewModule); }
void TMain::TProject::MoveNext() { Execute(paMoveNext); }
void TMain::TProject::MovePrevious() { Execute(paMovePrivious); }

void TMain::TProject::LockEditorCurrentPage()
{
    if (!ProjectManager || !ProjectManager->Document())
        return;
    // A project with an empty SyncID gets the alert and the lock action is not run.
    if (ProjectManager->Document()->EnterpriseParams().SyncID.isEmpty()) {
        TAlert::Ok(MessageTable[msgTeamNotUploadedYet]);
        return;
    }
    Execute(paLockPage);
}

// Save and SaveAs run this before the manager writes, so text still being typed is part of what is
// saved. Without a page worker it does nothing and the save still goes ahead.
void TMain::TProject::EndEdits()
{
    if (!PageWorker)
        return;
    // A drawing board left open is closed without its strokes, as leaving it does.
    ExitGraffitiEdit(*PageWorker);
    // Typed text is committed as one undo step before the page is written.
    if (ITextInputer *T = WorkerTextInputer(*PageWorker); T && T->IsVisible())
        HideTextInputer(*PageWorker, *T, ticCommit);
    PageWorker->EndEditAllGroup();
}

bool TMain::TProject::Save()
{
    if (!ProjectManager)
        return false;
    // The edits end before the result is known, so they stay closed even if the save returns
    // false.
    EndEdits();
    return ProjectManager->Save();
}

bool TMain::TProject::SaveAs()
{
    if (!ProjectManager)
        return false;
    EndEdits();
    return ProjectManager->SaveAs();
}

void TMain::THelpAction::OpenHelp()
{
    // Through the program's one way out to the browser, which shows the address when none starts.
    if (!TURLHelper::DocSiteUrl.isEmpty())
        MainCommandServices().OpenUrl(TURLHelper::DocSiteUrl);
}

void TMain::Sync_Do()
{
    auto *sync = qobject_cast<ISyncManager *>(FSyncManager.data());
    if (!sync)
        return;
    // Both resets come before the sync is started below. They take effect even if no window's
    // commands turn out to use this engine.
    sync->CloseFlowManager.ClearAllCloseProc();
    sync->Block = false;
    // The engine belongs to one window's commands, which know its project.
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *window = qobject_cast<TFrm_Main *>(widget))
            if (TMainSmallCommands *commands = MainSmallCommands(*window); commands && commands->SyncManager() == sync)
                commands->DoSyncProject(StNormal);
}
