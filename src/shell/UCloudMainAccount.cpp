/*
 * Connects the user manager to the rest of the program: the main window, the document's account
 * access, the error reports and the component libraries. Small adapters hold a reference to one
 * manager and translate its user record into the form each consumer expects. TCloudAccountScope
 * creates the manager, installs the adapters in global slots and starts it; its destructor takes
 * them out before the manager goes. Manager events look up the main window at the moment they
 * fire.
 */
#include "UCloudMainAccount.h"

#include "FormMain.h"

#include <assets/UUserAssetsCompatible.h>
#include <assets/UZorvUserLibManager.h>
#include <cloud/accounts/FormAccountDialogs.h>
#include <cloud/accounts/UUserManager.h>
#include <document/UZorvAccountAccess.h>
#include <foundation/HalvikHttpUtils.h>
#include <foundation/UHttpUtilsEx.h>
#include <foundation/UZorvLanguage.h>
#include <foundation/UZorvLoggers.h>
#include <foundation/UZorvaneOptions.h>

#include <QApplication>

namespace {

// A null user gives a default-constructed record, so callers need no check of their own.
TMainUserInfo MainUserOf(const TUserInfo *AUser)
{
    TMainUserInfo info;
    if (!AUser)
        return info;
    info.Email = AUser->Email();
    info.NickName = AUser->FNickName;
    info.ID = AUser->FID;
    info.Avatar = AUser->AvatarBitmap();
    info.Medal = static_cast<int>(AUser->FMedal);
    return info;
}

// Searched anew on each call and not stored, so events that come before the window exists or after
// it has gone find null and are dropped.
TFrm_Main *AccountWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *m = qobject_cast<TFrm_Main *>(w))
            return m;
    return nullptr;
}

// Holds a bare reference, so it must be unregistered before the manager is destroyed. With nobody
// signed in it returns a default user.
class TManagerAccountAccess : public IZorvAccountAccess
{
public:
    explicit TManagerAccountAccess(TUserManager &AManager) : FManager(AManager) {}
    TZorvAccountUser CurrentUser() const override
    {
        const TUserInfo *u = FManager.CurrentUser();
        return u ? TZorvAccountUser{u->FID, u->FNickName, u->Email()} : TZorvAccountUser{};
    }

private:
    TUserManager &FManager;
};

// Asks the manager on each call, so a report carries the user of that moment. The logger shares
// ownership of this object but not of the manager, so the context must be replaced before the
// manager goes.
class TManagerReportContext : public IErrorReportContext
{
public:
    explicit TManagerReportContext(TUserManager &AManager) : FManager(AManager) {}
    bool CheckLogin() const override { return FManager.CurrentUser() != nullptr; }
    QString UserEmail() const override { return FManager.CurrentUser() ? FManager.CurrentUser()->Email() : QString(); }
    bool IsChineseLocale() const override { return LanguageManager().CurrentLocale() == mslChinese; }
    QObject *MainForm() const override { return AccountWindow(); }

private:
    TUserManager &FManager;
};

/** The proxy stored in the options (its password from the secret store) for every request. */
void ApplyStoredProxy()
{
    const TProxyData *stored = GetAppOption()->Proxy();
    TProxyParams params;
    params.ProxyType = stored->ProxyType;
    params.IpAddress = stored->ProxyIpAdress;
    params.Port = stored->ProxyPort;
    params.UserName = stored->ProxyUsername;
    params.Password = stored->ProxyPassword;
    HttpRequestSetting().SetProxyParams(&params);
}

} // namespace

bool TCloudMainAccount::IsSignedIn()
{
    return FManager.CheckLogin(false);
}

TMainUserInfo TCloudMainAccount::CurrentUser()
{
    return MainUserOf(FManager.CurrentUser());
}

TMainUserInfo TCloudMainAccount::LastUser()
{
    return MainUserOf(FManager.LastUser());
}

bool TCloudMainAccount::CheckLogin(QWidget *)
{
    return FManager.CheckLogin(true);
}

void TCloudMainAccount::ShowUserInfo(QWidget *)
{
    FManager.ShowUserInfo();
}

void TCloudMainAccount::ClearUserLibraries()
{
    UserLibManager().Clear();
}

bool TCloudMainAccount::LoadUserLibraries()
{
    const TUserInfo *user = FManager.CurrentUser();
    // The email selects the libraries; without a user, Load is not called at all.
    return user && UserLibManager().Load(user->Email());
}

namespace {

/** The older versions' libraries brought over into the account's store. */
class TUserAssetsUpgrader : public IUserAssetsCompatible
{
public:
    explicit TUserAssetsUpgrader(const TMainUserInfo &AUser)
    {
        FCompatible.UserEmail = AUser.Email;
        FCompatible.UserID = AUser.ID;
        FCompatible.UserName = AUser.NickName;
        // Runs pending events on each call, so other handlers can run in the middle of an upgrade.
        FCompatible.ProcessMessages = [] { QCoreApplication::processEvents(); };
    }
    bool CanUpdateAsset() override { return FCompatible.CanUpdateAsset(); }
    void ExecUpdateAsset() override { FCompatible.ExecUpdateAsset(); }

private:
    TUserAssetsCompatible FCompatible;
};

} // namespace

void TCloudMainAccount::Logout()
{
    FManager.Logout();
}

TCloudAccountScope::TCloudAccountScope()
{
    // Comes first, so the proxy is set before the manager exists and can make requests.
    ApplyStoredProxy();
    FManager = std::make_unique<TUserManager>(
        [](TUserManager &AManager) { return std::make_unique<TDesktopUserDisplay>(AManager); });
    TUserManager &m = *FManager;
    m.OnLoginStateChange = [](TLoginStatus AStatus) {
        if (TFrm_Main *w = AccountWindow())
            w->OnLoginStateChange(AStatus == TLoginStatus::LsAlreadyLoggedIn);
    };
    m.OnAvatarChange = [] {
        if (TFrm_Main *w = AccountWindow())
            w->OnAvatarChange();
    };
    m.OnQuit = [] {
        if (TFrm_Main *w = AccountWindow())
            w->OnAccountQuit();
    };
    // Without a main window ACanLogout keeps the value the manager passed in.
    m.OnBeforeLogout = [](bool &ACanLogout) {
        if (TFrm_Main *w = AccountWindow())
            ACanLogout = w->OnBeforeLogout();
    };
    // The previous manager, account, factory and report context are each kept as they are
    // replaced, for the destructor to put back.
    FOldManager = SetUserManager(FManager.get());
    FAccount = std::make_unique<TCloudMainAccount>(m);
    FOldAccount = SetMainAccount(FAccount.get());
    FOldUpgrader = SetUserAssetsCompatibleFactory(
        [](const TMainUserInfo &AUser) -> std::unique_ptr<IUserAssetsCompatible> {
            if (AUser.Email.isEmpty())
                return nullptr; // the libraries belong to an account
            return std::make_unique<TUserAssetsUpgrader>(AUser);
        });
    FAccess = std::make_unique<TManagerAccountAccess>(m);
    RegisterAccountAccess(FAccess.get());
    FOldContext = TZorvLogger::Context();
    TZorvLogger::SetContext(std::make_shared<TManagerReportContext>(m));
    // Started last: the callbacks and global slots are already set, so anything the start reports
    // reaches them.
    m.Start();
}

TCloudAccountScope::~TCloudAccountScope()
{
    TZorvLogger::SetContext(FOldContext);
    // The libraries were the leaving account's.
    if (!UserLibManager().CurrentEmail().isEmpty())
        UserLibManager().Forget();
    RegisterAccountAccess(nullptr);
    SetUserAssetsCompatibleFactory(std::move(FOldUpgrader));
    SetMainAccount(FOldAccount);
    SetUserManager(FOldManager);
    // Destroyed only after the global slots have stopped pointing at it or at the adapters that
    // refer to it. The adapters themselves go later, as members, and do not touch the manager in
    // their destructors.
    FManager.reset();
    SetAccessToken(QString());
}
