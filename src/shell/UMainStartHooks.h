#pragma once

#include <foundation/HalvikTypes.h>
#include <platform/ZvMessaging.h>

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>

class QAction;
class QWidget;
class TFrm_Main;
class TFrameStartup;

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
