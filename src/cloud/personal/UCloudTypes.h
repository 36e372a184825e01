#pragma once

// The kinds of a personal cloud sync and the pending action a closing sync holds up.

#include <document/UZorvTypes.h>

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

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
