#pragma once

#include "UMainStartHooks.h"

#include <memory>

class TUserManager;
class IZorvAccountAccess;
class IErrorReportContext;

/** The window's account over the user manager: who is signed in, the sign-in at start,
 *  the user-information screen and logout; the signed-in user's component libraries. */
class TCloudMainAccount : public IMainAccount
{
public:
    explicit TCloudMainAccount(TUserManager &AManager) : FManager(AManager) {}
    bool IsSignedIn() override;
    TMainUserInfo CurrentUser() override;
    TMainUserInfo LastUser() override;
    bool CheckLogin(QWidget *AParent) override;
    void ShowUserInfo(QWidget *AParent) override;
    /** Forgets the loaded libraries (sign-out). */
    void ClearUserLibraries() override;
    /** Loads the signed-in user's libraries; false when nobody is signed in or they are loaded already. */
    bool LoadUserLibraries() override;
    void Logout() override;

private:
    TUserManager &FManager;
};

/**
 * While it lives, the program's accounts are in place: the user manager (over the
 * desktop's account screens, signed in offline at once), the window's account, the
 * account access of the document, the error reports' user and the stored proxy.
 * The manager's events reach the main window's handlers. The program makes one
 * around its window; everything is put back when it goes.
 */
class TCloudAccountScope
{
public:
    TCloudAccountScope();
    ~TCloudAccountScope();
    TCloudAccountScope(const TCloudAccountScope &) = delete;
    TCloudAccountScope &operator=(const TCloudAccountScope &) = delete;

    TUserManager &Manager() const { return *FManager; }

private:
    std::unique_ptr<TUserManager> FManager;
    std::unique_ptr<TCloudMainAccount> FAccount;
    std::unique_ptr<IZorvAccountAccess> FAccess;
    std::shared_ptr<IErrorReportContext> FOldContext;
    TUserManager *FOldManager = nullptr;
    IMainAccount *FOldAccount = nullptr;
    TUserAssetsCompatibleFactory FOldUpgrader;
};
