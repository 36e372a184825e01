#pragma once

#include <components/UZorvComArrange.h>
#include <editor/UZorvPageWorker.h>

#include <memory>

#include <QObject>
#include <QPointer>

class TProjectManager;
class TZorvPageWorker;

/**
 * The process-wide route from menus, tool-bar buttons and panels to the page
 * editor, the open project and the cloud sync engine. The main window hands it
 * the current objects; every command does nothing while the one it needs is
 * missing. The editor and the sync engine are held as guarded pointers and the
 * project manager is cleared by the window when it releases the project, so no
 * command reaches an object that is gone.
 */
class TMain
{
public:
    /** Undo, redo and grouping on the page editor. */
    class TEditAction
    {
    public:
        TProjectManager *ProjectManager = nullptr;
        QPointer<TZorvPageWorker> PageWorker;
        void Group();
        void UnGroup();
        void Undo();
        void Redo();
    };
    /** Project commands: tree commands through the project display, save and save as. */
    class TProject
    {
    public:
        TProjectManager *ProjectManager = nullptr;
        QPointer<TZorvPageWorker> PageWorker;
        void NewPage();
        void NewModule();
        void MovePrevious();
        void MoveNext();
        void LockEditorCurrentPage();
        /** Ends every edit in progress, then saves; the result is the manager's. */
        bool Save();
        bool SaveAs();

    private:
        void EndEdits();
        void Execute(int AAction);
    };
    /** Export commands go through the export library's registry; these stay empty. */
    class TExportAction
    {
    public:
        TProjectManager *ProjectManager = nullptr;
        QPointer<TZorvPageWorker> PageWorker;
        void App() {}
        void Html() {}
        void Image() {}
        void Tree() {}
    };
    class THelpAction
    {
    public:
        void OpenHelp();
    };

    TMain();
    ~TMain();
    TMain(const TMain &) = delete;
    TMain &operator=(const TMain &) = delete;

    void SetPageWorker(TZorvPageWorker *AWorker);
    void SetProjectManager(TProjectManager *AManager);
    void SetSyncManager(QObject *ASyncManager) { FSyncManager = ASyncManager; }

    TZorvPageWorker *PageWorker() const { return FPageWorker.data(); }
    TProjectManager *ProjectManager() const { return FProjectManager; }
    QObject *SyncManager() const { return FSyncManager.data(); }

    TEditAction &EditAction() { return *FEditAction; }
    TProject &ProjectAction() { return *FProjectAction; }
    TExportAction &ExportAction() { return *FExportAction; }
    THelpAction &HelpAction() { return *FHelpAction; }

    void Edit_Com_AlignLeft() { Align(CaLeft); }
    void Edit_Com_AlignHoriCenter() { Align(CaCenter); }
    void Edit_Com_AlignRight() { Align(CaRight); }
    void Edit_Com_AlignTop() { Align(CaTop); }
    void Edit_Com_AlignVertMiddle() { Align(CaMiddle); }
    void Edit_Com_AlignBottom() { Align(CaBottom); }
    void Edit_Com_EqualSpaceHori() { Align(CaEqualSpaceHori); }
    void Edit_Com_EqualSpaceVert() { Align(CaEqualSpaceVert); }
    void Edit_Com_HoriShrink() { Size(CsShrikToSmallestHori); }
    void Edit_Com_HoriGrow() { Size(CsGrowToLargestHori); }
    void Edit_Com_VertShrink() { Size(CsShrikToSmallestVert); }
    void Edit_Com_VertGrow() { Size(CsGrowToLargestVert); }
    void Edit_Com_BringtoFront();
    void Edit_Com_SendToBack();
    void Edit_Com_BringForward();
    void Edit_Com_SendBackward();

    /** The user's sync command: the engine's pending close actions are dropped, its block
     *  lifted, and the open personal project syncs (after the current event). */
    void Sync_Do();

private:
    void Align(TComsAlignment AMode);
    void Size(TComsSizeMode AMode);
    void ZOrder(int AMode);

    QPointer<QObject> FSyncManager;
    TProjectManager *FProjectManager = nullptr;
    QPointer<TZorvPageWorker> FPageWorker;
    std::unique_ptr<TEditAction> FEditAction;
    std::unique_ptr<THelpAction> FHelpAction;
    std::unique_ptr<TExportAction> FExportAction;
    std::unique_ptr<TProject> FProjectAction;
};

/** The one facade of the process, made on first use. */
TMain &MainManager();
