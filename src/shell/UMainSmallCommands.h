// The main window's small commands: the shortcut, about and follow-us dialogs,
// a new window, the delayed application menu, full screen from the tool bar,
// and the hookup of the personal cloud sync with its badge.
#pragma once

#include <document/UZorvTypes.h>

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QTimer;
class QToolButton;
class TFrame_Help;
class TFrm_Main;
class TProjectManager;
class TZorvPageWorker;

enum TSyncState { SyFinish, SyPull, SyPush, SyChange, SyConflict, SyNone };
enum TSyncType { StOpened, StNormal, StClosing, StRelease };

/**
 * The action that a close held up by the engine's closing sync resumes when
 * that sync has ended: closing the project, opening another, creating a new
 * one, quitting or signing out. At most one is pending; setting one drops the
 * others. Execute runs it and keeps it (the resumed close runs without asking).
 */
class TCloseFlowWithSyncManager
{
public:
    using TCloseNormalEvent = std::function<void(QObject *)>;
    using TCloseOpenEvent = std::function<void(const QString &)>;
    using TCloseCreateEvent = std::function<void(const TZorvProjectParams &, bool, TZorvProjectType)>;
    using TCloseExitEvent = std::function<void()>;
    using TCloseLogoutEvent = std::function<void()>;

    void SetCloseNormalProc(TCloseNormalEvent AProc);
    void SetCloseOpenProc(TCloseOpenEvent AProc);
    void SetCloseCreateProc(TCloseCreateEvent AProc);
    void SetCloseExitProc(TCloseExitEvent AProc);
    void SetCloseLogoutProc(TCloseLogoutEvent AProc);
    /** Quit and sign-out keep no arguments. */
    void InitCloseArgs() {}
    void InitCloseArgs(QObject *ASender) { FCloseArgs1 = ASender; }
    void InitCloseArgs(const QString &AFileName) { FCloseArgs2 = AFileName; }
    void InitCloseArgs(const TZorvProjectParams &AParams, bool AIsSaveProject, TZorvProjectType AProjectType);
    void ClearAllCloseProc();
    /** Runs the pending action (create, close, open, quit, sign-out: the one that is set). */
    void Execute();
    bool HasPendingProc() const;

private:
    TCloseNormalEvent FCloseNormalProc;
    TCloseOpenEvent FCloseOpenProc;
    TCloseCreateEvent FCloseCreateProc;
    TCloseExitEvent FCloseExitProc;
    TCloseLogoutEvent FCloseLogoutProc;
    QPointer<QObject> FCloseArgs1;
    QString FCloseArgs2;
    TZorvProjectParams FCreateProjectArgs;
    bool FIsSaveProject = false;
    TZorvProjectType FGlobalProjectType = ptPersonalProject;
};

/**
 * What the window asks of the personal cloud sync engine. The engine belongs
 * to the cloud-sync library, which registers it with SetSyncManagerFactory;
 * until then the window holds one that never syncs.
 */
class ISyncManager : public QObject
{
    Q_OBJECT
public:
    virtual void Init(TZorvPageWorker *APageWorker, TProjectManager *AProjectManager) = 0;
    virtual void Execute(const QString &AFileName, TSyncType ASyncType, bool AIsNeedSave) = 0;
    virtual TSyncType GetSyncType() const = 0;
    virtual bool IsRunning() const = 0;
    /**
     * The open project is being closed: the engine may start a closing sync
     * (StClosing; IsRunning is then true), after which it runs
     * CloseFlowManager's pending action; otherwise it forgets the project.
     */
    virtual void Clear(bool AIsNeedSave) { (void)AIsNeedSave; }

    /** What a close held up by the closing sync resumes. */
    TCloseFlowWithSyncManager CloseFlowManager;

    /** Set while new content is being reloaded: no sync is started from the window. */
    bool Block = false;
    /** Content was pulled: answers whether the project was reloaded. */
    std::function<bool()> OnPullProc;
    /** A project was downloaded to this path. */
    std::function<void(const QString &)> OnSyncProjectDownloadedProc;
    std::function<void(TSyncState)> OnSyncStateChanged;
};

using TSyncManagerFactory = std::function<std::unique_ptr<ISyncManager>()>;
/** Replaces how the window makes its engine (empty: the one that never syncs); returns the previous one. */
TSyncManagerFactory SetSyncManagerFactory(TSyncManagerFactory AFactory);

/** The engine when the open project (or the one about to be closed) is a personal one; else null. */
ISyncManager *PersonalSyncManager(const TFrm_Main &AWindow);

/** The sync-state badge drawn over the sync button; the mouse goes through it. */
class TSyncButton : public QWidget
{
    Q_OBJECT
public:
    explicit TSyncButton(QWidget *AParent);
    void SetSyncState(TSyncState AState);
    TSyncState SyncState() const { return FSyncState; }

protected:
    void paintEvent(QPaintEvent *AEvent) override;

private:
    TSyncState FSyncState = SyNone;
};

class TMainSmallCommands : public QObject
{
    Q_OBJECT
public:
    explicit TMainSmallCommands(TFrm_Main &AWindow);
    ~TMainSmallCommands() override;

    /** The engine, its callbacks and the badge (not in the viewer). */
    void InitSyncManager();
    /** Syncs the open personal project after the current event; a team project has its own sync. */
    void DoSyncProject(TSyncType ASyncType);
    /** Pops the application menu up just below the program button. */
    void PopupAppMenu();

    ISyncManager *SyncManager() const { return FSyncManager.get(); }
    TSyncButton *SyncStateButton() const { return FSyncStateBtn; }
    TFrame_Help *Frame_Help() const { return FFrame_Help; }
    QTimer *Timer_Zorvane = nullptr;
    QAction *Mu_NewWindowApp = nullptr;

    /** How a new window's program is started (tests; empty: detached); returns the previous one. */
    static std::function<bool(const QString &)> SetNewWindowStarter(std::function<bool(const QString &)> AStarter);

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void ConnectDialogs();
    void Mu_NewWindowAppClick();
    void Timer_ZorvaneTimer();
    void PlaceSyncBadge();

    TFrm_Main &FWindow;
    std::unique_ptr<ISyncManager> FSyncManager;
    QPointer<TSyncButton> FSyncStateBtn;
    QPointer<QToolButton> FSyncButton;
    TFrame_Help *FFrame_Help = nullptr;
};

TMainSmallCommands *MainSmallCommands(const TFrm_Main &AWindow);
