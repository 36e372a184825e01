#pragma once

#include "UUserManager.h"

#include <controls/UDialogForm.h>
#include <foundation_ui/MvpFramework.h>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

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
class TFormLoginRegister1;

class TLoginRegisterPresenter : public TMVPPresenter
{
    Q_OBJECT
public:
    explicit TLoginRegisterPresenter(TUserManager &AManager, QObject *AOwner = nullptr);
    /** The dialog made by CreateView (nil before). */
    TFormLoginRegister1 *Form() const;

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

protected:
    IMVPView *DoCreateView(QObject *AParent) override;
    void DoViewCreated() override;

private:
    TUserManager &FManager;
    TUserInfo FTempUserInfo;
};

/** The account's picture, grey until the mouse is over it, in a rounded frame. */
class TAvatarBox : public QWidget
{
public:
    explicit TAvatarBox(QWidget *AParent = nullptr);
    void SetPicture(const QImage &APicture);
    /** What the box paints now: the coloured picture while hovered, else its grey copy. */
    const QImage &ShownPicture() const { return underMouse() ? FColoured : FGrey; }

protected:
    void paintEvent(QPaintEvent *AEvent) override;
    void enterEvent(QEnterEvent *AEvent) override;
    void leaveEvent(QEvent *AEvent) override;

private:
    QImage FColoured, FGrey;
};

/** The sign-in and registration dialog: two panels in one window. */
class TFormLoginRegister1 : public TFrm_Dialog, public IMVPView
{
    Q_OBJECT
public:
    explicit TFormLoginRegister1(QWidget *AParent = nullptr);
    ~TFormLoginRegister1() override;
    /** Offers the stored e-mails (most recent first) with the last user's chosen. */
    void SetPresenter(IMVPPresenter *APresenter) override;

    void SwitchPanel2(TLoginDialogType ALoginType);
    void DoLogin();
    void DoRegist();

    QComboBox *cbe_UserName = nullptr;
    QLineEdit *edt_Password = nullptr;
    TAvatarBox *img_Avatar = nullptr;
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
    void BuildRegisterPanel(QVBoxLayout *ARoot);
    void ShowCallout(QWidget *AField, const QString &AMessage);
    void UpdateTempUserInfoToView();
    bool MayClose();
    /** A request runs: its button waits and the busy indicator covers the dialog. */
    void BeginRequest(QPushButton *AButton);
    void EndRequest();

    TLoginRegisterPresenter *FPresenter = nullptr;
    bool FCloseConfirmed = false;
    bool FBusy = false;
};

/** The small dialog that tells why the service refuses an account. */
class TAbnormalAccountPresenter : public TMVPPresenter
{
    Q_OBJECT
public:
    explicit TAbnormalAccountPresenter(QObject *AOwner = nullptr) : TMVPPresenter(AOwner) {}
    void SetAlertText(const QString &AAlertText);

protected:
    IMVPView *DoCreateView(QObject *AParent) override;
};

class TFormAbnormalAccount1 : public TFrm_Dialog, public IMVPView
{
    Q_OBJECT
public:
    explicit TFormAbnormalAccount1(QWidget *AParent = nullptr);
    void SetPresenter(IMVPPresenter *) override {}
    void SetAlertText(const QString &AAlertText);

    QLabel *Lbl_Title = nullptr;
    QLabel *Lbl_Text = nullptr;

protected:
    void InitStringResource() override;
};

class TFormWelcome1;

/** The welcome view's link to the manager: what its buttons start, and whether it may close. */
class TWelcomePresenter : public TMVPPresenter
{
    Q_OBJECT
public:
    explicit TWelcomePresenter(TUserManager &AManager, QObject *AOwner = nullptr);
    TUserManager &Manager() const { return FManager; }
    TFormWelcome1 *Form() const;
    /** Opens the sign-in dialog (on its registration panel when AIsLogin is false). */
    void DoUserLoginOrRegister(bool AIsLogin);
    /** Someone is signed in. */
    bool GetCanClose() { return FManager.CheckLogin(false); }
    TWelcomeType FWelcomeType = TWelcomeType::WtWelcome;

protected:
    IMVPView *DoCreateView(QObject *AParent) override;
    void DoViewCreated() override;

private:
    TUserManager &FManager;
};

/** The first screen of a machine nobody signed in on, and the panel after a registration. */
class TFormWelcome1 : public TFrm_Dialog, public IMVPView
{
    Q_OBJECT
public:
    explicit TFormWelcome1(QWidget *AParent = nullptr);
    void SetPresenter(IMVPPresenter *APresenter) override;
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
    QPushButton *Text1 = nullptr;

protected:
    void InitStringResource() override;
    void done(int AResult) override;

private:
    bool MayClose();

    TWelcomePresenter *FPresenter = nullptr;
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
