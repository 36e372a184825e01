/*
 * Carries news of the document tree to the tree display, the masters panel and the one registered
 * listener. TDocumentNotify takes the tree's notifications and updates the display, or hands added
 * and removed nodes to TProjectEventAdapter, which brings master and link references up to date
 * before it tells the listener. TDocumentUpdateNotify handles the backup and the prompts of a
 * format upgrade. The two free functions at the end carry a modified flag up the tree and, for the
 * main module, on to the modified event and the team sync callback.
 */
#include <document/UZorvProjectEvents.h>

#include <document/UDocumentParams.h>
#include <document/UZorvAccountAccess.h>
#include <document/UZorvDocumentTreeTypes.h>
#include <document/UZorvTypes.h>

#include <document/UZorvPageInterface.h>

#include <foundation/HalvikError.h>
#include <foundation/UMessageTable.h>
#include <platform/ZvMessaging.h>

#include <QFileInfo>

// ---- TProjectEventAdapter --------------------------------------------------

void TProjectEventAdapter::DoProjectPageChangeEvent(TZorvPage *APage, TPageChangeMode AMode)
{
    // Uses FProjectEvent directly, so a listener that is only an IProjectSimpleEvents hears this
    // event; the others go through Full() and need an IProjectEvents.
    if (!FProjectEvent)
        return;
    // A null page stands for the open one; it stays null when there is no display or no page is
    // open.
    if (!APage && FProjectManager && FProjectManager->Display())
        APage = FProjectManager->Display()->GetCurrentOpenPage();
    FProjectEvent->DoProjectPageChangeEvent(APage, AMode);
}

bool TProjectEventAdapter::DoProjectBeforeSaveAs(const QString &AFilename)
{
    IProjectEvents *E = Full();
    // The caller cannot tell a missing full listener from one that answers false.
    return E ? E->DoProjectBeforeSaveAs(AFilename) : false;
}

void TProjectEventAdapter::DoProjectAfterSaveAs(const QString &AOldFilename)
{
    if (IProjectEvents *E = Full())
        E->DoProjectAfterSaveAs(AOldFilename);
}

void TProjectEventAdapter::DoProjectMasterMouseEvent(QObject *Sender, TMasterMouseEvent AMouseEvent)
{
    if (IProjectEvents *E = Full())
        E->DoProjectMasterMouseEvent(Sender, AMouseEvent);
}

void TProjectEventAdapter::DoProjectCreateMasterEvent(TZorvMasterPage *AMasterPage)
{
    if (IProjectEvents *E = Full(); E && AMasterPage)
        E->DoProjectCreateMasterEvent(AMasterPage);
}

void TProjectEventAdapter::DoProjectPageEvent(TZorvAbstractNode *ANode, TZorvPageEvent APageEvent)
{
    // For a master page only the panel is refreshed, whether the page was added or removed; the
    // reference work below is for other nodes.
    if (ANode && ANode->NodeDataType() == ndtMasterPageData) {
        if (FProjectManager && FProjectManager->Masters())
            FProjectManager->Masters()->RefreshMasters();
    } else if (ANode) {
        TZorvAbstractDocument *Doc = FProjectManager ? FProjectManager->HostDocument() : nullptr;
        switch (APageEvent) {
        case evtAddPage:
            if (Doc && ANode->NodeDataType() == ndtPageData)
                Doc->RefreshMasterReferenceInPage(static_cast<TZorvPage *>(ANode));
            break;
        case evtRemovePage:
            if (Doc && ANode->NodeDataType() == ndtPageData)
                Doc->RemoveMasterReferenceByRemovePageID(ANode->ID());
            // Link cleanup covers whatever derives from TZorvAbstractPage, while the master
            // reference above is dropped only for ndtPageData.
            if (Doc)
                if (auto *Page = dynamic_cast<TZorvAbstractPage *>(ANode))
                    Doc->CleanLinkPageReferenceWhenRemovePage(Page);
            break;
        default:
            RaiseUnknownError();
        }
    }
    // Comes last, so that the listener finds the references already updated.
    if (IProjectEvents *E = Full(); E && ANode)
        E->DoProjectPageEvent(ANode, APageEvent);
}

void TProjectEventAdapter::DoProjectSaveEvent(TProjectSaveEvent ASaveEvent, TProjectSaveStorageType AStorageType)
{
    if (IProjectEvents *E = Full())
        E->DoProjectSaveEvent(ASaveEvent, AStorageType);
}

void TProjectEventAdapter::DoProjectBeforeBackupEvent()
{
    if (IProjectEvents *E = Full())
        E->DoProjectBeforeBackupEvent();
}

void TProjectEventAdapter::DoProjectBuildPageThumbEvent()
{
    if (IProjectEvents *E = Full())
        E->DoProjectBuildPageThumbEvent();
}

void TProjectEventAdapter::DoProjectModifiedChangeEvent()
{
    if (IProjectEvents *E = Full())
        E->DoProjectModifiedChangeEvent();
}

void TProjectEventAdapter::DoProjectCloseEvent()
{
    if (IProjectEvents *E = Full())
        E->DoProjectCloseEvent();
}

void TProjectEventAdapter::DoProjectReloadEvent()
{
    if (IProjectEvents *E = Full())
        E->DoProjectReloadEvent();
}

void TProjectEventAdapter::DoProjectClearCurrentPageEvent()
{
    if (IProjectEvents *E = Full())
        E->DoProjectClearCurrentPageEvent();
}

void TProjectEventAdapter::DoProjectCreateImagePageEvent(TZorvPage *APage, const QString &AFilename)
{
    // The file is looked up at the moment of the call; with nothing at that path the event is
    // dropped silently.
    if (IProjectEvents *E = Full(); E && APage && QFileInfo::exists(AFilename))
        E->DoProjectCreateImagePageEvent(APage, AFilename);
}

// ---- TDocumentNotify -------------------------------------------------------

void TDocumentNotify::NotfiyAddNode(TZorvAbstractNode *ANode)
{
    if (FProjectManager && ANode && FEvents)
        FEvents->DoProjectPageEvent(ANode, evtAddPage);
}

void TDocumentNotify::NotifyRemoveNode(TZorvAbstractNode *ANode)
{
    if (FProjectManager && ANode && FEvents)
        FEvents->DoProjectPageEvent(ANode, evtRemovePage);
}

void TDocumentNotify::NotifyModifiedChange(TZorvAbstractNode *ANode)
{
    if (!FProjectManager || !ANode)
        return;
    FProjectManager->SetPageItemModifiedChange(ANode);
    // The panel is refreshed when the master module is modified, not when its flag is cleared.
    if (ANode->NodeDataType() == ndtMasterModuleData && ANode->IsModified() && FProjectManager->Masters())
        FProjectManager->Masters()->RefreshMasters();
}

void TDocumentNotify::NotifyTitleChange(TZorvAbstractNode *ANode)
{
    if (FProjectManager && ANode && FProjectManager->Display())
        FProjectManager->Display()->UpdatePageItemTitle(ANode);
}

void TDocumentNotify::NotifyNodeLockChange(TZorvAbstractNode *ANode)
{
    if (!FProjectManager || !ANode || CurrentProjectType != ptTeamProject)
        return;
    IProjectDisplay *Display = FProjectManager->Display();
    if (!Display)
        return;
    Display->UpdateItemLockInfo(ANode);
    TZorvPage *Open = Display->GetCurrentOpenPage();
    // Compared by ID, not by pointer; a lock change on a node other than the open page sends no
    // message.
    if (Open && Open->ID() == ANode->ID()) {
        const bool CanEdit = CurrentAccountUser().IDAsInteger() == ANode->LockEidtorInfo().UserID;
        TMessageManager::DefaultManager().SendMessage(nullptr, new TZorvPageLockedMessage(CanEdit));
    }
}

// ---- TDocumentUpdateNotify -------------------------------------------------

void TDocumentUpdateNotify::PrepareUpdate(bool IsMajorVersion)
{
    if (!FProjectManager)
        return;
    // The copy has to come first: BackupBeforeUpgrade raises when it fails, and the exception
    // leaves this method before the timed backup is switched off or the alert is shown.
    if (FProjectManager->IsUseBackup())
        FProjectManager->BackupBeforeUpgrade();
    FProjectManager->SetBackupActive(false);
    if (IsMajorVersion)
        if (IProjectAlert *Alert = FProjectManager->PromptAlert())
            Alert->ShowProjectConvertAlert(FProjectManager->FileName());
}

void TDocumentUpdateNotify::StartUpdate()
{
    if (!FProjectManager)
        return;
    if (IProjectAlert *Alert = FProjectManager->PromptAlert())
        Alert->ShowOpenPropInfo(MessageTable[msgProjectUpdatingFileVersion]);
}

// ---- Modified-state walk ---------------------------------------------------

void PropagatePageItemModified(TZorvAbstractNode *PageItem, IProjectDisplay *ADisplay, bool &AIsReceiving)
{
    // SetIsModified below may notify and lead back here; AIsReceiving is false at that time, so
    // the nested call ends at once.
    if (!PageItem || !AIsReceiving)
        return;
    TZorvAbstractNode *Start = PageItem;
    // A page is redrawn here and the walk starts at its parent. Another node starts the walk
    // itself and is only redrawn there, its own flag left alone.
    if (PageItem->NodeDataType() == ndtPageData) {
        if (ADisplay)
            ADisplay->UpdatePageModified(PageItem);
        Start = PageItem->ParentNode();
    }
    for (TZorvAbstractNode *Node = Start; Node; Node = Node->ParentNode()) {
        if (Node == PageItem) {
            if (ADisplay)
                ADisplay->UpdatePageModified(Node);
            continue;
        }
        // The node's own flag is the starting value, so a clean child never clears its parent: a
        // clean parent with children false, true, false becomes true, and a modified one stays
        // true. Going upwards lets each parent see the result just set below it.
        bool Modified = Node->IsModified();
        for (TZorvAbstractNode *Child : Node->AllNodeItems())
            Modified = Modified || Child->IsModified();
        // Lowered only around the one call that can notify, and raised again on both ways out;
        // left false after an exception, it would stop later walks at the guard above.
        AIsReceiving = false;
        try {
            Node->SetIsModified(Modified);
        } catch (...) {
            AIsReceiving = true;
            throw;
        }
        AIsReceiving = true;
        if (ADisplay)
            ADisplay->UpdatePageModified(Node);
    }
}

void HandlePageItemModifiedChange(TZorvAbstractNode *PageItem, IProjectEventHost *AHost, TProjectEventAdapter *AEvents,
                                  bool &AIsReceiving, const std::function<void()> &OnNeedSync)
{
    if (!PageItem || !AHost)
        return;
    PropagatePageItemModified(PageItem, AHost->Display(), AIsReceiving);
    TZorvAbstractDocument *Doc = AHost->HostDocument();
    // Only the main module goes further. This function does not test AIsReceiving itself, so a
    // nested call for the main module during a walk skips the walk but still raises the event
    // below.
    if (!Doc || PageItem != static_cast<TZorvAbstractNode *>(Doc->MainModule()))
        return;
    if (AEvents)
        AEvents->DoProjectModifiedChangeEvent();
    if (CurrentProjectType == ptTeamProject) {
        // The parameter is only ever set here, not cleared. Once it is true, OnNeedSync also runs
        // when the main module reports that it is no longer modified.
        if (PageItem->IsModified())
            Doc->EnterpriseParams().IsModified = true;
        if (Doc->EnterpriseParams().IsModified && OnNeedSync)
            OnNeedSync();
    }
}
