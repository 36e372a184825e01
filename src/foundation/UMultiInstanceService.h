#pragma once

#include <foundation/UZorvServices.h>
#include <foundation/ZvFileIdentity.h>

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QLocalServer;

/** The user manager reloads the signed-in user when another instance changed it. */
class IUserInfoChange
{
public:
    virtual ~IUserInfoChange() = default;
    virtual void ReloadUserInfo() = 0;
};

/** The state shared by all running instances of the program for this user. */
class IMultiInstanceService : public IServiceBase
{
public:
    virtual void RefreshServiceState() = 0;
    virtual int GetAvailablePort() = 0;
    virtual void SetUsePort(int Port) = 0;
    virtual void ReleaseProt(int Port) = 0;
    virtual bool IsProjectOpened(const QString &Path) = 0;
    virtual void SetOpenProject(const QString &Path) = 0;
    virtual void SetCloseProject(const QString &Path) = 0;
    /** Asks the instance that has the project open to come forward; true once it answered. */
    virtual bool OpenProjectByExternalInstance(const QString &Path) = 0;
    virtual void IncrementProcessCount() = 0;
    virtual void DecrementProcessCount() = 0;
    virtual bool IsNeedCleanTemp() = 0;
    virtual int GetProcessCount() = 0;
    virtual bool GetUserLogin() = 0;
    virtual void SetUserLogin(bool Login) = 0;
    virtual void RegisterUserNotification(IUserInfoChange *UserNotification) = 0;
};

/**
 * Running instances share one small XML state file ("instances.xml" in the
 * user's runtime folder, or a private temporary folder) guarded by a lock file.
 * Every change is made as load + change + save under one lock hold, so two
 * instances never overwrite each other's changes. An instance is known by its
 * process ID; a dead process is dropped by the next instance that looks. A project
 * path handed over to the instance that has it open goes through a local socket
 * in the same private folder.
 */
class TMultiInstanceManager : public QObject, public IMultiInstanceService
{
public:
    /** AStateDir: the folder of the state; empty means the default one. */
    explicit TMultiInstanceManager(const QString &AStateDir = QString(), bool ARegisterService = true);
    ~TMultiInstanceManager() override;

    static QString DefaultStateDir();
    QString StateFile() const;
    /** The port table tried by GetAvailablePort, in order; 8456 after it. */
    static const QList<int> &PortCandidates();
    static constexpr int FallbackPort = 8456;
    static constexpr int MaxStateBytes = 32768;

    bool Enable() const { return FEnable; }
    void SetEnable(bool Value) { FEnable = Value; }
    /** The main window exists: IsProjectOpened then ignores this instance's own projects. */
    void SetHasMainWindow(bool Value) { FHasMainWindow = Value; }
    /** Called (main thread) when another instance asks this one to show the project Path. */
    std::function<void(const QString &Path)> OnRestoreRequest;
    /** Called (main thread) when another process of this user hands over a project
     *  path to open ("open" request on the hand-over socket). */
    std::function<void(const QString &Path)> OnOpenRequest;
    /** This instance's hand-over socket (in the state folder, the user's alone). */
    QString HandOverSocketName() const;
    /** Asks the instance listening on ASocketName to open APath; false when it cannot be reached. */
    static bool SendOpenRequest(const QString &ASocketName, const QString &APath);
    /** How GetAvailablePort tests a port; the default binds 127.0.0.1. */
    std::function<bool(int Port)> PortTest;

    void RefreshServiceState() override { CheckService(); }
    void CheckService();
    int GetAvailablePort() override;
    void SetUsePort(int Port) override;
    void ReleaseProt(int Port) override;
    /** Whether another instance has the file open (this instance's own count before the
     *  main window exists): the same file by its identity, through whatever path that
     *  instance reached it, or the same path. */
    bool IsProjectOpened(const QString &Path) override;
    void SetOpenProject(const QString &Path) override;
    void SetCloseProject(const QString &Path) override;
    bool OpenProjectByExternalInstance(const QString &Path) override;
    void IncrementProcessCount() override;
    void DecrementProcessCount() override;
    bool IsNeedCleanTemp() override { return GetProcessCount() == 1; }
    int GetProcessCount() override;
    bool GetUserLogin() override { return FHasLogin; }
    void SetUserLogin(bool Login) override;
    void RegisterUserNotification(IUserInfoChange *UserNotification) override { FUserNotification = UserNotification; }

    QList<int> UsedPorts() const { return FPorts; }
    /** The canonical form under which paths are stored. */
    static QString CanonicalPath(const QString &Path);
    static bool IsProcessAlive(qint64 Pid);

private:
    /** A project open in an instance: its path as that instance opened it, and the
     *  file's identity when it opened or last saved it (the other spelling a bind mount or
     *  a hard link gives the same file is known by it). */
    struct TProjectEntry { QString Path; qint64 Handle = 0; quint64 Device = 0; quint64 Inode = 0; };
    /** Whether the entry's project is the file at APath (whose identity is AId). */
    static bool IsEntryFor(const TProjectEntry &AEntry, const QString &AKey, const TFileIdentity &AId);

    bool Lock();
    void Unlock();
    void LoadState();
    void SaveState();
    /** Load, change, save under one lock hold. */
    void Update(const std::function<void()> &Change);
    void ParseState(const QByteArray &Text);
    QByteArray BuildState() const;
    void RemoveDeadProcesses();
    void RemoveDeadProjects();
    void StartServer();
    QString SocketName(qint64 Pid) const;

    QString FDir;
    bool FEnable = true;
    bool FHasMainWindow = false;
    bool FRegistered = false;
    qint64 FPid;
    std::unique_ptr<class QLockFile> FLock;
    QLocalServer *FServer = nullptr;
    // process service
    int FCount = 0;
    QList<qint64> FProcessList;
    // user service
    IUserInfoChange *FUserNotification = nullptr;
    bool FHasLogin = false;
    bool FConfigLogin = false;
    QString FRandCode;
    QString FConfigRandCode;
    bool FIsRefresh = false;
    // project service
    QList<TProjectEntry> FProjectList;
    // web service
    QList<int> FPorts;
};

/** The process-wide instance (created by the program's start-up, may be null). */
TMultiInstanceManager *MultiInstanceManager();
void SetMultiInstanceManager(TMultiInstanceManager *AManager);
