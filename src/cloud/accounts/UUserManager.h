#pragma once

#include <foundation/HalvikSecurityOption.h>
#include <foundation/HalvikTypes.h>
#include <foundation/UMultiInstanceService.h>
#include <foundation/UURLHelper.h>
#include <platform/ZvMessaging.h>

#include <QImage>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QTimer;
class TFileDownload;

enum class TUserLoginStatus { None, OfflineLogin, OfflineLoginError, OnlineLoging, OnlineLogin };
enum class TLoginStatus { LsAlreadyLoggedIn, LsLogout };
enum class TLoginDialogType { stLogin, stRegister };
enum class TLoginCallFrom { CfSingleRegist, CfRegistOneMinute };
enum class TWelcomeType { WtStartUse, WtWelcome };

/** What a sign-in request ended with, for its failure procedure. */
enum TLoginHttpCode { LhcSuccess, LhcNetworkError, LhcOtherError, LhcCode1001, LhcCode1002, LhcAbnormalAccount };
TLoginHttpCode ToLoginHttpCode(int ACode);

/**
 * One account. The password lives here only while a sign-in, registration or
 * password change is typed and sent: nothing writes it anywhere. The token
 * (Sid) is kept in the enciphered profile alone and never logged.
 */
class TUserInfo
{
public:
    TUserInfo();

    QString FID;
    QString FSid;
    QString FNickName;
    QString FPassword;
    QString FAvatarURL;
    TUserLoginStatus FUserStatus = TUserLoginStatus::None;
    int FRandCount = 0;
    quint32 FMedal = 0;
    QString FWorkExperience;
    QString FTeamName;
    QString FWorkJobs;

    QString Email() const { return FEmail; }
    /** Keeps only a text IsValidEmail accepts; anything else empties the e-mail. */
    void SetEmail(const QString &AValue);
    QString AvatarLocalPath() const { return FAvatarLocalPath; }
    /** Loads the picture from the file when it exists (errors ignored). */
    void SetAvatarLocalPath(const QString &AValue);
    const QImage &AvatarBitmap() const { return FAvatarBitmap; }

    /** Empties the sign-in data and the picture; the name, counter, honours and registration fields stay. */
    void Clear();
    /** Clear, keeping the e-mail and the picture. */
    void ClearKeepEmail();
    /** E-mail and token: enough to sign in offline and to refresh online. */
    bool HasStoredSession() const { return !FEmail.isEmpty() && !FSid.isEmpty(); }

    /** Reads a sign-in or user-information reply into AUser: "sid" when present, then
     *  the "user" object. False (AUser unchanged, AError set) when there is no "user". */
    static bool ParseWebSource(const QJsonObject &AJson, TUserInfo &AUser, QString *AError = nullptr);

    static QImage DefaultAvatar();

private:
    QString FEmail;
    QString FAvatarLocalPath;
    QImage FAvatarBitmap;
};

/** What shapes the next sign-in dialog. */
struct TLoginSetting {
    bool ShowRegisterPanel = false;
    bool RegisterCompleteAlert = true;
    bool IsCloseBeforeAlert = true;
};

/** Sent to the manager's observers on every sign-in change. */
class TUserMessage : public TMessage
{
public:
    explicit TUserMessage(TLoginStatus AStatus) : LoginStatus(AStatus) {}
    TLoginStatus LoginStatus;
};

/**
 * The accounts used on this machine, most recent first, in the enciphered,
 * owner-only "Zorvane.dat" of the data folder. It holds e-mails, tokens, names
 * and picture paths: "password" is always written empty.
 */
class TUserProfile : public TSecurityOptionBase
{
public:
    /** AFileName empty: "Zorvane.dat" in the data folder. */
    explicit TUserProfile(const QString &AFileName = QString());
    QString GetFileName() const override;
    QString GetDefault() const override;
    void Open() override;
    void Save() override;

    /** Nil: no last user; an empty e-mail changes nothing; else a copy goes to the front. */
    void SetLastUser(const TUserInfo *AUser);
    const TUserInfo *LastUser() const { return FLastUser; }
    const std::vector<std::unique_ptr<TUserInfo>> &UserList() const { return FUserList; }
    /** What the last Open could not read, in the current language (also written to the
     *  log); empty when it read. */
    QString OpenError() const;

protected:
    /** The accounts of an unreadable file stay in it (and in its "<file>.bad" copy)
     *  until the next save, so that a read gone wrong replaces nothing by itself. */
    bool KeepsDamagedFileUntilSave() const override { return true; }

private:
    bool FOpenFailed = false;
    QString FFileName;
    std::vector<std::unique_ptr<TUserInfo>> FUserList;
    TUserInfo *FLastUser = nullptr;
};

class TUserManager;

/** The account screens, each shown modally; the back procedures run after they closed. */
class IUserDisplay
{
public:
    virtual ~IUserDisplay() = default;
    virtual void ShowUserInfo(const std::function<void(QObject *APresenter)> &ABeforeProc,
                              const std::function<void()> &ABackProc) = 0;
    virtual void ShowWelcome(TWelcomeType AWelcomeType, const std::function<void()> &ABackProc) = 0;
    /** ABackProc gets true when a new account was registered in the dialog. */
    virtual void ShowLogin(TLoginCallFrom ACallFrom, TLoginDialogType ALoginType,
                           const std::function<void(bool)> &ABackProc, bool ACloseBeforeAlert) = 0;
};
using TUserDisplayFactory = std::function<std::unique_ptr<IUserDisplay>(TUserManager &)>;

/**
 * The one source of the signed-in account: the current user, the stored
 * accounts, sign-in and registration, the start's offline and online sign-in,
 * logout, the user's picture, and events and observers for every change. It
 * sets the token every later request carries.
 */
class TUserManager : public QObject, public IUserInfoChange
{
    Q_OBJECT
public:
    /** AProfileFile empty: the data folder's profile. Start() runs the start sequence. */
    TUserManager(TUserDisplayFactory ADisplay, const QString &AProfileFile = QString(), QObject *AParent = nullptr);
    ~TUserManager() override;

    /** Offline sign-in from the stored last user, then the online attempt. */
    void Start();

    bool CheckLogin(bool AIsAlert);
    void Login(std::function<void()> ASuccessProc, std::function<void()> AFailProc);
    void RegisterUsers(std::function<void()> ASuccessProc, std::function<void()> AFailProc);
    void Logout();

    /** AUser must outlive AOwner; freeing AOwner cancels the request and its procedures. */
    void LoginRequest(QObject *AOwner, TUserInfo *AUser,
                      std::function<void(const QString &, TLoginHttpCode)> AFailProc,
                      std::function<void(const TUserInfo &)> ASuccessProc);
    void RegisterRequest(QObject *AOwner, TUserInfo *AUser, std::function<void(const QString &)> AFailProc,
                         std::function<void(const TUserInfo &)> ASuccessProc);
    /** Reloads the current user's data from the service. */
    void RefreshUserInfo(std::function<void()> ASuccessProc, std::function<void(const QString &)> AFailProc);
    /** The service checks the old password. */
    void ResetPassword(const QString &AOldPassword, const QString &ANewPassword, std::function<void()> ASuccessProc,
                       std::function<void(const QString &)> AFailProc);

    void ShowUserInfo();
    void RefreshUserAvatar();
    void ResetLoginModeSetting() { FLoginSetting = TLoginSetting(); }

    /** Nil signs the current user out. */
    void SetCurrentUser(const TUserInfo *AUser);

    void OpenForgotPasswordUrl();
    void OpenPersonInfoUrl();
    void OpenRegisterProtocolUrl();
    void OpenPrivacyPolicyUrl();
    void OpenQQGroupUrl();

    void ReloadUserInfo() override;

    TUserInfo *CurrentUser() const { return FCurrentUser.get(); }
    const std::vector<std::unique_ptr<TUserInfo>> &AllUsers() const { return FUserProfile->UserList(); }
    const TUserInfo *LastUser() const { return FUserProfile->LastUser(); }
    TLoginSetting &LoginSetting() { return FLoginSetting; }
    IObservable &Observable() { return *FObservable; }
    TUserProfile &Profile() { return *FUserProfile; }
    IUserDisplay &Display() { return *FUserDisplay; }
    /** The open user-information presenter, closed by a logout. */
    void SetUserInfoPresenter(QObject *APresenter) { FUserInfoPresenter = APresenter; }

    std::function<void(TLoginStatus)> OnLoginStateChange;
    std::function<void()> OnAvatarChange;
    std::function<void()> OnQuit;
    std::function<void(const TUserInfo &)> OnNewRegisterUser;
    std::function<void(bool &ACanLogout)> OnBeforeLogout;
    std::function<void()> OnAfterLogout;
    /** The number of running instances; the instance service's by default. */
    std::function<int()> ProcessCount;
    /** The users' chat group the welcome view invites to; empty (no group: the invitation is
     *  left out) unless ZORVANE_CHAT_GROUP gives its number. */
    QString ChatGroupNumber = TURLHelper::ChatGroupNumber();

    static constexpr int RefusedSignOutDelayMs = 100;

private:
    enum class TNotifyKind { MtLogin, MtUserInfo };
    void NotifyUserChanged(TNotifyKind AKind, TLoginStatus AStatus = TLoginStatus::LsAlreadyLoggedIn);
    void DoOfflineLogin();
    void OnlineLogin();
    void OnlineLoginTimer();
    bool CheckWelcome(bool AIsAlert);
    bool DoCheckLogin(bool AAllowPrompt, bool AIsAlert);
    void DoLogin(std::function<void()> ASuccessProc, std::function<void()> AFailProc);
    void SetUserLogin(bool AValue);
    /** Ends the running online attempt: its late reply is dropped. */
    void DropOnlineAttempt();

    std::unique_ptr<TUserProfile> FUserProfile;
    std::unique_ptr<IUserDisplay> FUserDisplay;
    std::shared_ptr<IObservable> FObservable;
    std::unique_ptr<TUserInfo> FCurrentUser;
    TLoginSetting FLoginSetting;
    QTimer *FTimer = nullptr;
    QPointer<QObject> FOnlineAttempt;
    QPointer<TFileDownload> FDownloader;
    QPointer<QObject> FUserInfoPresenter;
};

/** The process's manager (made by the shell's account scope, TCloudAccountScope); nil before. */
TUserManager *UserManager();
/** Installs the process's manager (not owned; nil removes it); returns the previous one. */
TUserManager *SetUserManager(TUserManager *AManager);
