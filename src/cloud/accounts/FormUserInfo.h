#pragma once

#include "UUserManager.h"

#include <controls/UDialogForm.h>
#include <foundation/HalvikHttpUtils.h>
#include <foundation_ui/MvpFramework.h>

#include <QPointer>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class TFormUserInfo1;

/** The user-information dialog's link to the manager: it redraws on every change the
 *  manager tells its observers of, and is closed by a logout (CloseView). */
class TUserInfoPresenter : public TMVPPresenter, public IObserver
{
    Q_OBJECT
public:
    explicit TUserInfoPresenter(TUserManager &AManager, QObject *AOwner = nullptr);
    ~TUserInfoPresenter() override;
    void DoObserverNotify(TMessage *AMsg) override;
    TUserManager &Manager() const { return FManager; }
    TFormUserInfo1 *Form() const;
    /** Asks the service; a success downloads the picture again, a failure tells the view. */
    void RefreshUserInfo();
    /** The password dialog, shown modally; its modal result. */
    int ShowResetPassword();

protected:
    IMVPView *DoCreateView(QObject *AParent) override;

private:
    TUserManager &FManager;
};

/** The signed-in account: picture, e-mail, name, honours; refresh, profile page,
 *  password change and logout. */
class TFormUserInfo1 : public TFrm_Dialog, public IMVPView
{
    Q_OBJECT
public:
    explicit TFormUserInfo1(QWidget *AParent = nullptr);
    void SetPresenter(IMVPPresenter *APresenter) override;
    /** Refreshes from the service at once (the dialog does so when it is shown). */
    void Refresh();
    void UpdateView();
    void RefreshSuccess();
    void RefreshFailure(const QString &AFailureInfo);

    QLabel *Img_Avatar = nullptr;
    QLabel *Lab_Email = nullptr;
    QLabel *Lab_NickName = nullptr;
    QPushButton *Btn_Refresh = nullptr;
    QPushButton *Btn_Close = nullptr;
    QPushButton *Lab_PersonalInfo = nullptr;
    QPushButton *Lab_ResetPwd = nullptr;
    QPushButton *Lab_SwitchUser = nullptr;
    QLabel *Img_Medal1 = nullptr;
    QLabel *Img_Medal2 = nullptr;
    QLabel *Lab_Honor = nullptr;

protected:
    void showEvent(QShowEvent *AEvent) override;

private:
    void ShowResetPassword();
    TUserInfoPresenter *FPresenter = nullptr;
    bool FRefreshedOnShow = false;
};

/** Changing the password: the old one (checked by the service), the new one twice. */
class TForm_ResetPassword : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TForm_ResetPassword(QWidget *AParent = nullptr);
    ~TForm_ResetPassword() override;
    void Submit();

    QLineEdit *Edt_OldPwd = nullptr;
    QLineEdit *Edt_NewPwd = nullptr;
    QLineEdit *Edt_ConfirmPwd = nullptr;
    QPushButton *Btn_Ok = nullptr;
    QPushButton *Btn_Cancel = nullptr;
    std::function<void(const QString &AOld, const QString &ANew, std::function<void()> ASuccess,
                       std::function<void(const QString &)> AFail)>
        FOnSubmit;

protected:
    void keyPressEvent(QKeyEvent *AEvent) override;
    void done(int AResult) override;

private:
    void SetBusy(bool ABusy);
    bool FBusy = false;
};

/** The proxy through which the program reaches the web service, with a connection test. */
class TFrmNetworkProxy : public TFrm_Dialog
{
    Q_OBJECT
public:
    explicit TFrmNetworkProxy(QWidget *AParent = nullptr);
    ~TFrmNetworkProxy() override;
    TProxyParams ReadControls() const;
    /** Stores the settings (the password in the secret store) and applies them. */
    void ApplySettings();
    void StartTest();
    bool IsTesting() const { return FTesting; }

    QComboBox *Cmb_ProxyType = nullptr;
    QLineEdit *Edt_IpAddress = nullptr;
    QSpinBox *NbEdt_Prot = nullptr;
    QLineEdit *Edt_UserName = nullptr;
    QLineEdit *Edt_Password = nullptr;
    QPushButton *Btn_Test = nullptr;
    QPushButton *Btn_Ok = nullptr;
    QPushButton *Btn_Cancel = nullptr;

private:
    void TypeChanged();
    void TestDone(const QString &AText);
    bool FTesting = false;
};

/** A connection test through proxy settings of its own (a copy), on a worker thread;
 *  the result reaches the dialog only while the dialog lives. */
class TTestProxy : public QObject
{
    Q_OBJECT
public:
    TTestProxy(QObject *AObserver, const TProxyParams &AParams, const QString &AURL,
               std::function<void(const QString &)> ASuccessProc);
    void Start();

private:
    QPointer<QObject> FObserver;
    TProxyParams FProxyParams;
    std::function<void(const QString &)> FSuccessProc;
    QString FURL;
};
