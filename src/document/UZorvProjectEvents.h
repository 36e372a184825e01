#pragma once

#include <document/UZorvAbstractDocument.h>

#include <QList>
#include <QObject>
#include <QRectF>
#include <QString>

#include <functional>

class QWidget;
class IProjectAlert;
class TZorvAbstractNode;
class TZorvPage;
class TZorvMasterPage;

enum TPageChangeMode { PmNone, PmOnlySave, PmRemove, PmRename, PmReload };
enum TMasterMouseEvent { evtMouseDown, evtMouseUp };
enum TZorvPageEvent { evtAddPage, evtRemovePage };
enum TProjectSaveEvent { evtBeforeSave, evtAfterSave };
enum TProjectSaveStorageType { sstNormal, sstCloseProject, sstProjectUpgrade };

/** Status of the project tree; only Normal and Readonly count as idle. */
enum class TProjectStatus {
    psNormal, psSaving, psNewing, psClassifing, psCloning, psDeleting, psPasting,
    psMoving, psRestoring, psOpening, psSuspended, psReadonly
};

/** The commands the main window sends the project tree, by ordinal. */
enum TProjectAction {
    paNewPage, paInsertPage, paNewChildPage, paNewModule, paNewChildModule, paNewPageFromTemplate, paMoveNext,
    paMovePrivious, paCloneSingle, paCopySingle, paNewClassfiyModule, paDelete, paClone, paRename, paCopy, paPaste,
    paCut, paAddTemplate, paCopyTo, paMoveTo, paChangePageStatus, paImportPicutrePages, paImportFragment, paLockPage,
    paUnLockPage, paUnlockAllPages, paCreateSpecialPage
};

/** The listener of page changes (the page editor). */
class IProjectSimpleEvents
{
public:
    virtual ~IProjectSimpleEvents() = default;
    virtual void DoProjectPageChangeEvent(TZorvPage *APage, TPageChangeMode AMode) = 0;
};

/** Every project event; the main window implements it. */
class IProjectEvents : public IProjectSimpleEvents
{
public:
    virtual bool DoProjectBeforeSaveAs(const QString &AFilename) = 0;
    virtual void DoProjectAfterSaveAs(const QString &AOldFilename) = 0;
    virtual void DoProjectMasterMouseEvent(QObject *Sender, TMasterMouseEvent AMouseEvent) = 0;
    virtual void DoProjectCreateMasterEvent(TZorvMasterPage *AMasterPage) = 0;
    virtual void DoProjectPageEvent(TZorvAbstractNode *ANode, TZorvPageEvent APageEvent) = 0;
    virtual void DoProjectSaveEvent(TProjectSaveEvent ASaveEvent, TProjectSaveStorageType AStorageType) = 0;
    virtual void DoProjectBuildPageThumbEvent() = 0;
    virtual void DoProjectModifiedChangeEvent() = 0;
    virtual void DoProjectCloseEvent() = 0;
    virtual void DoProjectReloadEvent() = 0;
    virtual void DoProjectClearCurrentPageEvent() = 0;
    virtual void DoProjectCreateImagePageEvent(TZorvPage *APage, const QString &AFilename) = 0;
    /** A backup of the project is about to be made: what the editor shows and its page's
     *  document does not hold yet goes into the document, as before a save, without
     *  ending anything the user is in the middle of. */
    virtual void DoProjectBeforeBackupEvent() {}
};

/** The project tree as the project manager sees it. Widgets stay behind it, so the
 *  manager runs headless with a fake display. */
class IProjectDisplay
{
public:
    virtual ~IProjectDisplay() = default;
    /** Builds the items from the document, selects the last opened page and opens it. */
    virtual void LoadProject() = 0;
    virtual TZorvPage *GetCurrentOpenPage() = 0;
    virtual TProjectStatus GetProjectStatus() = 0;
    /** Readonly, once set, is kept. */
    virtual void SetProjectStatus(TProjectStatus AStatus) = 0;
    virtual void BeforeSave() = 0;
    virtual void AfterSave() = 0;
    virtual void UpdateLastOpenPage() = 0;
    virtual void UpdatePageItemIndex() = 0;
    virtual void UpdatePageModified(TZorvAbstractNode *ANode) = 0;
    virtual void UpdatePageItemTitle(TZorvAbstractNode *ANode) = 0;
    virtual void UpdateItemLockInfo(TZorvAbstractNode *ANode) = 0;
    virtual void RefreshSelectedPages() = 0;
    virtual QList<TZorvAbstractNode *> GetSelectedPages() = 0;
    virtual void BeforeImportFragment() = 0;
    virtual void AfterImportFragment(TZorvAbstractNode *AParentItem, const QList<TZorvAbstractNode *> &ASourceList) = 0;
    /** The tree control (the manager drops the display by freeing it) and its parent. */
    virtual QObject *GetControl() = 0;
    virtual QObject *GetParent() = 0;
    /** Shows APage's thumbnail beside ANearRect (main window coordinates; empty: beside
     *  the page's item), and closes it. A display without thumbnails ignores both. */
    virtual void DisplayThumbInZoomer(TZorvPage *APage, const QRectF &ANearRect) { (void)APage; (void)ANearRect; }
    virtual void CloseZoomer() {}

    /** Whether the tree can run the command now, and runs it (APointer: the
     *  command's argument, such as a status value; the result may be null). */
    virtual bool CanExecuteAction(TProjectAction AAction) = 0;
    virtual QObject *ExecuteAction(TProjectAction AAction, void *APointer) = 0;
    /** Opens the page in the tree (and so in the editor); an unknown ID does nothing. */
    virtual void OpenPage(TZorvPage *APage) = 0;
    virtual void OpenPage(const QString &APageID) = 0;
    /** Scrolls the page's row into view (null: the open page). */
    virtual void EnsurePageVisualArea(TZorvPage *APage) = 0;
    /** Pages among the selected nodes and everything below them, deleted ones not counted. */
    virtual int GetSelectedPageCount() = 0;
    virtual int GetSelectedModuleWithoutChildCount() = 0;
    virtual void UpdatePageItem(TZorvAbstractNode *APageItem, bool AForceUpdate) = 0;
};

/** The masters panel. */
class IMasterDisplay
{
public:
    virtual ~IMasterDisplay() = default;
    virtual void RefreshMasters() = 0;
    virtual void ReleaseDisplay() = 0;
    virtual void SetSearchFocus() = 0;
    virtual QObject *GetParent() = 0;
};

/** What the event classes need of the project manager. */
class IProjectEventHost
{
public:
    virtual ~IProjectEventHost() = default;
    virtual TZorvAbstractDocument *HostDocument() = 0;
    virtual IProjectDisplay *Display() = 0;
    virtual IMasterDisplay *Masters() = 0;
    virtual void SetPageItemModifiedChange(TZorvAbstractNode *PageItem) = 0;
};

/** Passes project events to the one registered listener, keeping the document's
 *  master and link references current before page events. */
class TProjectEventAdapter
{
public:
    explicit TProjectEventAdapter(IProjectEventHost *AProjectManager) : FProjectManager(AProjectManager) {}
    void RegisterEvents(IProjectSimpleEvents *AEvents) { FProjectEvent = AEvents; }
    IProjectSimpleEvents *Listener() const { return FProjectEvent; }

    void DoProjectPageChangeEvent(TZorvPage *APage, TPageChangeMode AMode);
    bool DoProjectBeforeSaveAs(const QString &AFilename);
    void DoProjectAfterSaveAs(const QString &AOldFilename);
    void DoProjectMasterMouseEvent(QObject *Sender, TMasterMouseEvent AMouseEvent);
    void DoProjectCreateMasterEvent(TZorvMasterPage *AMasterPage);
    void DoProjectPageEvent(TZorvAbstractNode *ANode, TZorvPageEvent APageEvent);
    void DoProjectSaveEvent(TProjectSaveEvent ASaveEvent, TProjectSaveStorageType AStorageType);
    void DoProjectBuildPageThumbEvent();
    void DoProjectModifiedChangeEvent();
    void DoProjectCloseEvent();
    void DoProjectReloadEvent();
    void DoProjectClearCurrentPageEvent();
    void DoProjectCreateImagePageEvent(TZorvPage *APage, const QString &AFilename);
    void DoProjectBeforeBackupEvent();

private:
    IProjectEvents *Full() const { return dynamic_cast<IProjectEvents *>(FProjectEvent); }
    IProjectEventHost *FProjectManager;
    IProjectSimpleEvents *FProjectEvent = nullptr;
};

/** Turns the document tree's notifications into display updates and project events. */
class TDocumentNotify : public IDocumentNotify
{
public:
    TDocumentNotify(IProjectEventHost *AProjectManager, TProjectEventAdapter *AEvents)
        : FProjectManager(AProjectManager), FEvents(AEvents) {}
    void NotfiyAddNode(TZorvAbstractNode *ANode) override;
    void NotifyRemoveNode(TZorvAbstractNode *ANode) override;
    void NotifyModifiedChange(TZorvAbstractNode *ANode) override;
    void NotifyTitleChange(TZorvAbstractNode *ANode) override;
    void NotifyNodeLockChange(TZorvAbstractNode *ANode) override;

private:
    IProjectEventHost *FProjectManager;
    TProjectEventAdapter *FEvents;
};

/** What the upgrade listener needs of the project manager. */
class IProjectUpdateHost
{
public:
    virtual ~IProjectUpdateHost() = default;
    virtual bool IsUseBackup() const = 0;
    virtual QString FileName() const = 0;
    /** Copies the project file as it still is on disk into a backup; raises when
     *  that fails, so no upgrade is written over a file without a copy. */
    virtual void BackupBeforeUpgrade() = 0;
    /** Switches the timed backup on or off. */
    virtual void SetBackupActive(bool AActive) = 0;
    virtual IProjectAlert *PromptAlert() = 0;
};

/** Follows a format upgrade while a project opens: the copy of the old file
 *  first, then the prompts. */
class TDocumentUpdateNotify : public IDocumentUpdateNotify
{
public:
    explicit TDocumentUpdateNotify(IProjectUpdateHost *AProjectManager) : FProjectManager(AProjectManager) {}
    void PrepareUpdate(bool IsMajorVersion) override;
    void StartUpdate() override;
    void EndUpdate() override {}
    void ProgressUpdate(TDocumentUpdateEventType, int) override {}

private:
    IProjectUpdateHost *FProjectManager;
};

/**
 * The modified-state walk: a changed node marks its ancestors modified (never
 * clears them). Suppress is the manager's "receiving" flag, false while the walk
 * itself sets flags so that those notifications start no second walk.
 */
void PropagatePageItemModified(TZorvAbstractNode *PageItem, IProjectDisplay *ADisplay, bool &AIsReceiving);

/** The whole reaction to a node's modified flag: the walk above, then, for the main
 *  module, the modified event and in a team project the project's IsModified
 *  parameter and OnNeedSync when that parameter is set. */
void HandlePageItemModifiedChange(TZorvAbstractNode *PageItem, IProjectEventHost *AHost, TProjectEventAdapter *AEvents,
                                  bool &AIsReceiving, const std::function<void()> &OnNeedSync);
