#pragma once

#include <foundation/HalvikTypes.h>
#include <platform/ZvMessaging.h>

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QToolButton>

#include <functional>
#include <memory>

class QAction;
class QTimer;
class QWidget;
class TFrm_Main;
class TFrameStartup;
class TFullScreenAlertWindow;

/** The signed-in user as the main window shows it. */
struct TMainUserInfo
{
    QString Email;
    QString NickName;
    QString ID;
    QImage Avatar;
    /** Flags: MedalSeniorUser, MedalTestExpert. */
    int Medal = 0;
};
enum : int { MedalTestExpert = 1, MedalSeniorUser = 2 };

/**
 * The user account as the main window needs it. Until an account service is
 * registered (SetMainAccount) a stand-in reports the local user as signed in,
 * without e-mail or picture.
 */
class IMainAccount
{
public:
    virtual ~IMainAccount() = default;
    virtual bool IsSignedIn() = 0;
    /** The signed-in user (empty fields when nobody is). */
    virtual TMainUserInfo CurrentUser() = 0;
    /** The user who signed in last on this computer (for the picture before sign-in). */
    virtual TMainUserInfo LastUser() = 0;
    /** The sign-in dialog over AParent when nobody is signed in; true when someone is afterwards. */
    virtual bool CheckLogin(QWidget *AParent) = 0;
    /** The signed-in user's information window. */
    virtual void ShowUserInfo(QWidget *AParent) = 0;
    /** The user's component libraries: dropped (sign-out) and loaded (sign-in; false on failure). */
    virtual void ClearUserLibraries() = 0;
    virtual bool LoadUserLibraries() = 0;
    /** Signs the user out (its before-logout event reaches the window first). */
    virtual void Logout() {}
};

/**
 * Turns the component, template and image libraries of older versions into
 * the signed-in user's libraries, once. Made for one run.
 */
class IUserAssetsCompatible
{
public:
    virtual ~IUserAssetsCompatible() = default;
    /** Whether anything of the older versions is left to bring over. */
    virtual bool CanUpdateAsset() = 0;
    virtual void ExecUpdateAsset() = 0;
};
/** Makes the upgrader for a user (e-mail, ID and nickname); null: nothing to upgrade. */
using TUserAssetsCompatibleFactory = std::function<std::unique_ptr<IUserAssetsCompatible>(const TMainUserInfo &)>;
/** Replaces how the upgrader is made (empty: none, as no older version ran here); returns the previous one. */
TUserAssetsCompatibleFactory SetUserAssetsCompatibleFactory(TUserAssetsCompatibleFactory AFactory);

/**
 * The library upgrade of the first show: false in the viewer, when neither
 * option asks for it (both are cleared at once) or when nothing is left to
 * upgrade. Otherwise the upgrade runs under a full-screen notice over the
 * window (with the application suspended), which says when it is done and
 * goes a second later; true.
 */
bool UpgradeOldUserLibraries(TFrm_Main &AWindow);

/** What the avatar's blinking stands for. */
enum class TPlayMode { PmNone, PmUser, PmReview };

/** The account button: the user's picture, which can blink (600 ms on, 600 ms off) to draw attention. */
class TZorvReviewMessageIcon : public QToolButton
{
    Q_OBJECT
public:
    explicit TZorvReviewMessageIcon(QWidget *AParent);
    void SetIconBmp(const QImage &AValue);
    void SetPlayMode(TPlayMode AValue) { FPlayMode = AValue; }
    TPlayMode PlayMode() const { return FPlayMode; }
    void SetInterval(int AValue);
    void Play();
    /** Ends the blinking with the picture shown. */
    void Stop();
    bool IsPlay() const { return FIsPlay; }
    /** One blink step: the picture shown when hidden, hidden when shown. */
    void TimerTick();
    /** Whether the picture is drawn now. */
    bool IsIconShown() const { return !icon().isNull(); }
    QTimer *Timer = nullptr;
    /** How opaque the picture is drawn while the mouse is over the button. */
    double HoverOpacity = 0.5;

protected:
    void enterEvent(QEnterEvent *AEvent) override;
    void leaveEvent(QEvent *AEvent) override;

private:
    bool FHovered = false;
    void ShowIcon();
    void HideIcon();

    QImage FIconBmp;
    bool FIsPlay = false;
    TPlayMode FPlayMode = TPlayMode::PmNone;
};

class IMainStartServices;

/**
 * While it lives, the program's start services are registered: sign-in
 * through the account, the library upgrade and loading, the backup folder's
 * size check. The program makes one around its window; tests make their own.
 */
class TProgramStartServicesScope
{
public:
    TProgramStartServicesScope();
    ~TProgramStartServicesScope();
    TProgramStartServicesScope(const TProgramStartServicesScope &) = delete;
    TProgramStartServicesScope &operator=(const TProgramStartServicesScope &) = delete;

private:
    std::unique_ptr<IMainStartServices> FServices;
    IMainStartServices *FOld = nullptr;
};

/** Replaces the account service (null: the stand-in); returns the previous replacement. */
IMainAccount *SetMainAccount(IMainAccount *AAccount);
IMainAccount &MainAccount();

/** The avatar's hint for a user: the e-mail and a line per medal (senior first), else "Login". */
QString AvatarHintText(const TMainUserInfo &AUser);

/** A team project's file: the name ends in "zvt" in exactly that case. */
bool IsTeamProjectFile(const QString &APath);

/** The text of the recent-projects menu item for the running number (from 1) and path. */
QString RecentMenuItemText(int ANumber, const QString &APath);

/** Removes the folder a viewer package was restored into, only when it lies inside
 *  ATempBase once links are resolved; true when it was removed. */
bool RemoveRestoredViewerFolder(const QString &AFolder, const QString &ATempBase);

/** Asks the main window to open the demo project (a link of a help page sends it). */
class TOpenDemoProjectMessage : public TMessage
{
};

/**
 * What the main window keeps for its start page, its recent-projects menu and
 * the avatar: the frame, the recent list observer and the demo subscription.
 */
class TMainStartHooks : public QObject, public IObserver
{
    Q_OBJECT
public:
    explicit TMainStartHooks(TFrm_Main &AWindow);
    ~TMainStartHooks() override;
    void DoObserverNotify(TMessage *AMsg) override;

    QPointer<TFrameStartup> StartupFrame;

private:
    TFrm_Main &FWindow;
    bool FObserving = false;
    TMessageSubscription FDemoSub;
};
