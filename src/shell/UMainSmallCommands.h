// The main window's small commands: the shortcut, about and follow-us dialogs,
// a new window, the delayed application menu, full screen from the tool bar,
// and the hookup of the personal cloud sync with its badge.
#pragma once

#include <cloud/personal/UCloudTypes.h>
#include <document/UZorvTypes.h>

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QTimer;
class TBackupEntry;
class QToolButton;
class TFrame_Help;
class TFrm_Main;
class TProjectManager;
class TZorvPageWorker;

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
    /** The project was created, saved or changed: the badge shows local changes.
     *  AFileName is empty for a project never saved. */
    virtual void SymbolProjectSyncState(const QString &AFileName) { (void)AFileName; }
    /** False when a project is opened from a file: its close may sync again. */
    virtual void SetCanClose(bool AValue) { (void)AValue; }
    virtual void Publish(const QString &AFileName, bool AShowCloudInfoForm)
    {
        (void)AFileName;
        (void)AShowCloudInfoForm;
    }
    virtual void ShowCloudProjectList() {}
    /** The backup the last download took before it merged; null when there is none. */
    virtual std::unique_ptr<TBackupEntry> TakeDownloadBackup();

    /** What a close held up by the closing sync resumes. */
    TCloseFlowWithSyncManager CloseFlowManager;

    /** Set while new content is being reloaded: no sync is started from the window. */
    bool Block = false;
    /** Content was pulled: answers whether the project was reloaded. */
    std::function<bool()> OnPullProc;
    /** A project was downloaded to this path. */
    std::function<void(const QString &)> OnSyncProjectDownloadedProc;
    std::function<void(TSyncState)> OnSyncStateChanged;
    /** The engine began or ended its work (IsRunning changed). */
    std::function<void(bool ARunning)> OnRunningChanged;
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
