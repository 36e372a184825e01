#pragma once

#include "UUserManager.h"

#include <controls/UDialogForm.h>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

/** What the registration panel sends. */
struct TRegisterUserRec {
    QString Email, Password, TeamName, WorkExperience, Post;
};

/** Field of a failed check: 0 e-mail, 1 password, 2 password confirmation. */
using TValidateInputProc = std::function<void(int AField, const QString &AMessage)>;

/**
 * The sign-in dialog's rules and requests, apart from its widgets: the account
 * being typed, the checks of both panels and the calls to the manager.
 */
class TLoginRegisterPresenter : public QObject
{
    Q_OBJECT
public:
    explicit TLoginRegisterPresenter(TUserManager &AManager, QObject *AParent = nullptr);

    bool ValidateLogin(const QString &AEmail, const QString &APassword, const TValidateInputProc &AProc) const;
    bool ValidateRegister(const QString &AEmail, const QString &APassword, const TValidateInputProc &AProc,
                          const QString &AAffirmPassword) const;
    /** The stored account of that e-mail becomes the one typed (else it is cleared). */
    void UpdateInputEmail(const QString &AEmail);
    void UserLogin(const QString &AEmail, const QString &APassword,
                   std::function<void(const QString &, TLoginHttpCode)> AFail, std::function<void()> ASuccess);
    void UserRegister(const TRegisterUserRec &AUser, std::function<void(const QString &)> AFail,
                      std::function<void()> ASuccess);

    TUserManager &Manager() const { return FManager; }
    TUserInfo &TempUserInfo() { return FTempUserInfo; }
    bool FIsNewRegisterUser = false;
    TLoginCallFrom FLoginCallFrom = TLoginCallFrom::CfSingleRegist;
    TLoginDialogType FLoginType = TLoginDialogType::stLogin;
    bool FCloseBeforeAlert = true;

private:
    TUserManager &FManager;
    TUserInfo FTempUserInfo;
};

/** The sign-in and registration dialog: two panels in one window. */
class TFormLoginRegister1 : public TFrm_Dialog
{
    Q_OBJECT
public:
    TFormLoginRegister1(TLoginRegisterPresenter &APresenter, QWidget *AParent = nullptr);
    ~TFormLoginRegister1() override;

    void SwitchPanel2(TLoginDialogType ALoginType);
    void DoLogin();
    void DoRegist();

    QComboBox *cbe_UserName = nullptr;
    QLineEdit *edt_Password = nullptr;
    QLabel *img_Avatar = nullptr;
    QPushButton *btn_Login = nullptr;
    QPushButton *lbl_Register = nullptr;
    QPushButton *lbl_ForgotPassword = nullptr;
    QLineEdit *Edt_RegEmail = nullptr;
    QLineEdit *edt_RegPassword = nullptr;
    QLineEdit *edt_Affirm = nullptr;
    QLineEdit *Edt_TeamName = nullptr;
    QComboBox *Edt_WorkingTime = nullptr;
    QComboBox *Edt_Post = nullptr;
    QCheckBox *chk_Agreement = nullptr;
    QPushButton *btn_Register = nullptr;
    QPushButton *btn_Back = nullptr;
    QWidget *Lay_Login = nullptr;
    QWidget *Lay_Register = nullptr;

    /** Opens the network proxy dialog (the title bar's extra button); set by the display. */
    std::function<void(QWidget *)> OnProxySetting;

protected:
    void InitStringResource() override;
    void DoAdditionClick() override;
    void keyPressEvent(QKeyEvent *AEvent) override;
    void done(int AResult) override;

private:
    void ShowCallout(QWidget *AField, const QString &AMessage);
    void UpdateTempUserInfoToView();
    bool MayClose();

    TLoginRegisterPresenter &FPresenter;
    bool FCloseConfirmed = false;
    bool FBusy = false;
};

/** The first screen of a machine nobody signed in on, and the panel after a registration. */
class TFormWelcome1 : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TFormWelcome1(TUserManager &AManager, QWidget *AParent = nullptr);
    void SwitchPanel(TWelcomeType AWelcomeType);
    TWelcomeType WelcomeType() const { return FWelcomeType; }

    QWidget *Lay_Welcome = nullptr;
    QWidget *Lay_Start = nullptr;
    QLabel *Lbl_First = nullptr;
    QLabel *Lbl_Fourth = nullptr;
    QPushButton *Btn_Register = nullptr;
    QPushButton *Btn_Login = nullptr;
    QPushButton *Btn_Start = nullptr;
    QWidget *Layout3 = nullptr;

protected:
    void InitStringResource() override;
    void done(int AResult) override;

private:
    void DoUserLoginOrRegister(bool AIsLogin);
    bool MayClose();

    TUserManager &FManager;
    TWelcomeType FWelcomeType = TWelcomeType::WtWelcome;
};

/** The desktop's account screens: each a modal dialog over the active window. */
class TDesktopUserDisplay : public IUserDisplay
{
public:
    explicit TDesktopUserDisplay(TUserManager &AManager) : FManager(AManager) {}
    void ShowUserInfo(const std::function<void(QObject *)> &ABeforeProc, const std::function<void()> &ABackProc) override;
    void ShowWelcome(TWelcomeType AWelcomeType, const std::function<void()> &ABackProc) override;
    void ShowLogin(TLoginCallFrom ACallFrom, TLoginDialogType ALoginType, const std::function<void(bool)> &ABackProc,
                   bool ACloseBeforeAlert) override;

private:
    TUserManager &FManager;
};
