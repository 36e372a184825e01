/*
 * Runs the signed-in user's information dialog, its password change and the network proxy settings
 * with their connection test. Account data flows one way: the manager notifies the presenter,
 * which has the view read the current user again, while clicks travel back through the presenter
 * to the manager. The password dialog knows no manager and hands its checked input to the
 * FOnSubmit callback, which must be set before the dialog runs. The proxy dialog works directly on
 * the application options and leaves the test to a worker object with its own thread. Answers may
 * arrive after a dialog or presenter is gone, so the callbacks hold a QPointer and check it first.
 */
#include "FormUserInfo.h"
#include "UAccountControls.h"

#include <controls/UPromptWindows.h>
#include <controls/VaskSmallControls.h>
#include <foundation/HalvikOptionBase.h>
#include <foundation/HalvikValidate.h>
#include <foundation/UMessageTable.h>
#include <foundation/UURLHelper.h>
#include <foundation/UZorvAlert.h>
#include <foundation/UZorvLanguage.h>
#include <foundation/UZorvaneOptions.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QThread>
#include <QVBoxLayout>

#include <limits>

namespace {

using zvaccount::PasswordEdit;

// Draws a medal as a filled disc, 16 pixels wide with a 2-pixel margin on each side (2 + 16 + 2 =
// 20), which leaves room for the smoothed edge.
QPixmap MedalPicture(const QColor &AColor)
{
    QPixmap picture(20, 20);
    // A new QPixmap holds undefined pixels, so the area around the disc must be cleared before
    // painting.
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(AColor);
    p.drawEllipse(QRectF(2, 2, 16, 16));
    return picture;
}

} // namespace

// ---------------------------------------------------------------- presenter

TUserInfoPresenter::TUserInfoPresenter(TUserManager &AManager, QObject *AOwner)
    : TMVPPresenter(AOwner)
    , FManager(AManager)
{
    // The registration is paired with the one undone in the destructor, so the manager has to
    // outlive this presenter.
    FManager.Observable().RegObserver(this);
}

// Without this the manager would go on notifying a destroyed presenter.
TUserInfoPresenter::~TUserInfoPresenter()
{
    FManager.Observable().UnRegObserver(this);
}

// Gives null while no view exists, so callers test the result before using it.
TFormUserInfo1 *TUserInfoPresenter::Form() const
{
    return qobject_cast<TFormUserInfo1 *>(ViewObject());
}

// A parent that is not a widget casts to null, and the dialog then opens without a parent.
IMVPView *TUserInfoPresenter::DoCreateView(QObject *AParent)
{
    return new TFormUserInfo1(qobject_cast<QWidget *>(AParent));
}

// The message content is ignored: whatever changed, the view reads the whole current user again. A
// notification that comes before the view exists is dropped.
void TUserInfoPresenter::DoObserverNotify(TMessage *)
{
    if (TFormUserInfo1 *form = Form())
        form->UpdateView();
}

// Starts the request and returns; the view hears of the end through RefreshSuccess or
// RefreshFailure, and both of them enable its refresh button again.
void TUserInfoPresenter::RefreshUserInfo()
{
    // The presenter can be destroyed before the answer comes. The callbacks therefore reach the
    // manager through a reference of their own, not through the member, and touch the view only
    // while self is still set. The picture is requested even when the dialog has gone.
    QPointer<TUserInfoPresenter> self = this;
    TUserManager &manager = FManager;
    manager.RefreshUserInfo(
        [self, &manager] {
            manager.RefreshUserAvatar();
            if (self && self->Form())
                self->Form()->RefreshSuccess();
        },
        [self](const QString &AMessage) {
            if (self && self->Form())
                self->Form()->RefreshFailure(AMessage);
        });
}

int TUserInfoPresenter::ShowResetPassword()
{
    // The form lives on the stack and is gone once exec returns. The callback captures the manager
    // alone, so it depends on neither this presenter nor the form; the form guards its own two
    // answer callbacks in Submit.
    TForm_ResetPassword form(Form());
    TUserManager &manager = FManager;
    form.FOnSubmit = [&manager](const QString &AOld, const QString &ANew, std::function<void()> ASuccess,
                                std::function<void(const QString &)> AFail) {
        manager.ResetPassword(AOld, ANew, std::move(ASuccess), std::move(AFail));
    };
    return form.exec();
}

// ---------------------------------------------------------------- user information

TFormUserInfo1::TFormUserInfo1(QWidget *AParent)
    : TFrm_Dialog(AParent)
{
    auto *root = new QVBoxLayout(ContentArea());
    auto *top = new QHBoxLayout();
    Img_Avatar = new QLabel(ContentArea());
    Img_Avatar->setFixedSize(64, 64);
    // Scales a picture of whatever size to the fixed 64 by 64 label; a picture that is not square
    // is stretched.
    Img_Avatar->setScaledContents(true);
    Img_Avatar->setCursor(Qt::PointingHandCursor);
    top->addWidget(Img_Avatar);
    auto *names = new QVBoxLayout();
    Lab_Email = new QLabel(ContentArea());
    Lab_NickName = new QLabel(ContentArea());
    names->addWidget(Lab_Email);
    names->addWidget(Lab_NickName);
    auto *honours = new QHBoxLayout();
    Lab_Honor = new QLabel(MessageTable[msgHonor], ContentArea());
    Img_Medal1 = new QLabel(ContentArea());
    Img_Medal1->setPixmap(MedalPicture(QColor(0xE6, 0xA2, 0x3C)));
    Img_Medal1->setToolTip(MessageTable[msgMedalSeniorUser]);
    Img_Medal2 = new QLabel(ContentArea());
    Img_Medal2->setPixmap(MedalPicture(QColor(0x3C, 0x8D, 0xE6)));
    Img_Medal2->setToolTip(MessageTable[msgMedalTestExperts]);
    honours->addWidget(Lab_Honor);
    honours->addWidget(Img_Medal1);
    honours->addWidget(Img_Medal2);
    honours->addStretch();
    names->addLayout(honours);
    top->addLayout(names, 1);
    root->addLayout(top);
    auto *links = new QHBoxLayout();
    Lab_PersonalInfo = zvaccount::LinkButton(ContentArea());
    Lab_ResetPwd = zvaccount::LinkButton(ContentArea());
    Lab_SwitchUser = zvaccount::LinkButton(ContentArea());
    links->addWidget(Lab_PersonalInfo);
    links->addWidget(Lab_ResetPwd);
    links->addWidget(Lab_SwitchUser);
    links->addStretch();
    root->addLayout(links);
    auto *buttons = new QHBoxLayout();
    buttons->addStretch();
    Btn_Refresh = new QPushButton(MessageTable[msgRefresh], ContentArea());
    Btn_Close = new QPushButton(MessageTable[msgClose], ContentArea());
    buttons->addWidget(Btn_Refresh);
    buttons->addWidget(Btn_Close);
    root->addLayout(buttons);
    Lab_PersonalInfo->setText(MessageTable[msgUserPersonalDetailInfo]);
    Lab_ResetPwd->setText(MessageTable[msgEnterpriseUserResetPassword]);
    Lab_SwitchUser->setText(MessageTable[msgUserLogout]);

    connect(Btn_Close, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(Btn_Refresh, &QPushButton::clicked, this, &TFormUserInfo1::Refresh);
    // The presenter arrives through SetPresenter after construction, so these handlers look it up
    // at click time and do nothing without one.
    connect(Lab_PersonalInfo, &QPushButton::clicked, this, [this] {
        if (FPresenter)
            FPresenter->Manager().OpenPersonInfoUrl();
    });
    connect(Lab_SwitchUser, &QPushButton::clicked, this, [this] {
        if (FPresenter)
            FPresenter->Manager().Logout();
    });
    connect(Lab_ResetPwd, &QPushButton::clicked, this, &TFormUserInfo1::ShowResetPassword);

    SetTitle(MessageTable[msgUserInfo]);
    SetFormSize(420, 240);
    // No standard buttons are requested because the dialog lays out its own row above; Escape is
    // the one shortcut asked for.
    DoCreateInitia(TDialogButtonTypes{}, TDialogShortKeyTypes{StEscape}, true);
}

// A presenter of another type casts to null, after which UpdateView and the button handlers do
// nothing.
void TFormUserInfo1::SetPresenter(IMVPPresenter *APresenter)
{
    FPresenter = dynamic_cast<TUserInfoPresenter *>(APresenter);
    UpdateView();
}

// With no presenter or nobody signed in, the labels keep what they last showed, so a notification
// during a logout does not blank the dialog.
void TFormUserInfo1::UpdateView()
{
    const TUserInfo *user = FPresenter ? FPresenter->Manager().CurrentUser() : nullptr;
    if (!user)
        return;
    Lab_Email->setText(user->Email());
    Lab_NickName->setText(user->FNickName);
    Img_Avatar->setPixmap(QPixmap::fromImage(user->AvatarBitmap()));
    const bool chinese = LanguageManager().CurrentLocale() == mslChinese;
    // Medals appear only in the Chinese locale. FMedal is a bit set: 1 shows Img_Medal2, 2 shows
    // Img_Medal1, 3 shows both and 0 neither.
    Img_Medal2->setVisible(chinese && (user->FMedal & 1u));
    Img_Medal1->setVisible(chinese && (user->FMedal & 2u));
    // isVisibleTo tells whether the medal would show once the dialog does. Plain isVisible is
    // false for everything until then, and SetPresenter calls this method before the dialog is
    // shown.
    Lab_Honor->setVisible(Img_Medal1->isVisibleTo(this) || Img_Medal2->isVisibleTo(this));
}

void TFormUserInfo1::showEvent(QShowEvent *AEvent)
{
    TFrm_Dialog::showEvent(AEvent);
    UpdateView();
    // A show event can come more than once for the same dialog. The stored data is drawn each
    // time, but the service is asked only on the first; the flag is set before the request so that
    // a repeated event cannot start another.
    if (!FRefreshedOnShow) {
        FRefreshedOnShow = true;
        Refresh();
    }
}

void TFormUserInfo1::Refresh()
{
    // Tested before the button is disabled, since without a presenter no answer would ever enable
    // it again.
    if (!FPresenter)
        return;
    Btn_Refresh->setEnabled(false);
    FPresenter->RefreshUserInfo();
}

void TFormUserInfo1::RefreshSuccess()
{
    Btn_Refresh->setEnabled(true);
    UpdateView();
}

// The account data on screen stays as it was; only the button returns and the reason is shown.
void TFormUserInfo1::RefreshFailure(const QString &AFailureInfo)
{
    Btn_Refresh->setEnabled(true);
    TToast::Show(AFailureInfo);
}

void TFormUserInfo1::ShowResetPassword()
{
    if (!FPresenter)
        return;
    const int result = FPresenter->ShowResetPassword();
    // The password form passes mrOk solely from its success callback, so the toast never appears
    // after a cancel.
    if (result == mrOk || result == mrYes)
        TToast::Show(MessageTable[msgUserPasswordChanged]);
}

// ---------------------------------------------------------------- password change

TForm_ResetPassword::TForm_ResetPassword(QWidget *AParent)
    : TFrm_Dialog(AParent)
{
    auto *root = new QVBoxLayout(ContentArea());
    auto *form = new QFormLayout();
    Edt_OldPwd = PasswordEdit(ContentArea());
    Edt_NewPwd = PasswordEdit(ContentArea());
    Edt_ConfirmPwd = PasswordEdit(ContentArea());
    form->addRow(MessageTable[msgEnterpriseUserOldPassword], Edt_OldPwd);
    form->addRow(MessageTable[msgEnterpriseUserNewPassword], Edt_NewPwd);
    form->addRow(MessageTable[msgEnterpriseUserConfirmPassword], Edt_ConfirmPwd);
    root->addLayout(form);
    auto *buttons = new QHBoxLayout();
    buttons->addStretch();
    Btn_Ok = new QPushButton(MessageTable[msgOK], ContentArea());
    Btn_Cancel = new QPushButton(MessageTable[msgCancel], ContentArea());
    buttons->addWidget(Btn_Ok);
    buttons->addWidget(Btn_Cancel);
    root->addLayout(buttons);
    connect(Btn_Ok, &QPushButton::clicked, this, &TForm_ResetPassword::Submit);
    connect(Btn_Cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    SetTitle(MessageTable[msgEnterpriseUserResetPassword]);
    SetFormSize(400, 220);
    DoCreateInitia(TDialogButtonTypes{}, TDialogShortKeyTypes{StEscape}, true);
    Edt_OldPwd->setFocus();
}

TForm_ResetPassword::~TForm_ResetPassword()
{
    // A prompt raised by a failed check may still be open and pointing at a field that is about to
    // be destroyed.
    TPromptMessage::Hide();
}

// Checks the fields in order and stops at the first failure, so one prompt shows at a time, beside
// the field concerned. Only input that passes all three checks is sent.
void TForm_ResetPassword::Submit()
{
    // The Enter key calls Submit directly and is not stopped by the disabled button, so the flag
    // keeps a second request from starting.
    if (FBusy)
        return;
    // Outer spaces are dropped from all three fields, so " abc " is compared and sent as "abc".
    const QString oldPassword = Edt_OldPwd->text().trimmed();
    const QString newPassword = Edt_NewPwd->text().trimmed();
    const QString confirm = Edt_ConfirmPwd->text().trimmed();
    // No copy of the password is kept to compare with: the service checks the old one.
    if (oldPassword.isEmpty()) {
        TPromptMessage::Show(Edt_OldPwd, MessageTable[msgEnterpriseUserOldPasswordError]);
        return;
    }
    if (!IsValidPassword(newPassword)) {
        TPromptMessage::Show(Edt_NewPwd, MessageTable[msgEnterpriseUserNewPasswordFormatError]);
        return;
    }
    if (newPassword != confirm) {
        TPromptMessage::Show(Edt_ConfirmPwd, MessageTable[msgEnterpriseUserConfirmError]);
        return;
    }
    TPromptMessage::Hide();
    // Comes before SetBusy: with no callback nobody would answer, and the dialog would stay
    // locked.
    if (!FOnSubmit)
        return;
    SetBusy(true);
    QPointer<TForm_ResetPassword> self = this;
    FOnSubmit(
        oldPassword, newPassword,
        [self] {
            if (!self)
                return;
            // Busy must be cleared before done, because done ignores every call while FBusy is set
            // and the dialog would stay open.
            self->SetBusy(false);
            self->done(mrOk);
        },
        [self](const QString &AMessage) {
            if (!self)
                return;
            // The dialog stays open with the typed text, so the user can correct it and submit
            // again.
            self->SetBusy(false);
            TAlert::Ok(AMessage);
        });
}

// Locks or frees the dialog as a whole: the flag stops Submit and done, the buttons show the state
// and the form refuses to close. Each answer callback has to call it with false.
void TForm_ResetPassword::SetBusy(bool ABusy)
{
    FBusy = ABusy;
    Btn_Ok->setEnabled(!ABusy);
    Btn_Cancel->setEnabled(!ABusy);
    SetFormCanClose(!ABusy);
}

void TForm_ResetPassword::keyPressEvent(QKeyEvent *AEvent)
{
    // Both the main and the keypad Enter submit from any field; the key is not passed on to the
    // base dialog.
    if (AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter) {
        Submit();
        return;
    }
    TFrm_Dialog::keyPressEvent(AEvent);
}

void TForm_ResetPassword::done(int AResult)
{
    if (FBusy)
        return; // the change is being sent: it ends the dialog itself
    TFrm_Dialog::done(AResult);
}

// ---------------------------------------------------------------- proxy

TFrmNetworkProxy::TFrmNetworkProxy(QWidget *AParent)
    : TFrm_Dialog(AParent)
{
    auto *root = new QVBoxLayout(ContentArea());
    auto *form = new QFormLayout();
    Cmb_ProxyType = new QComboBox(ContentArea());
    // The order of the items must match the numeric values of TProxyType, because the index is
    // cast to that type and back. The first item means no proxy.
    Cmb_ProxyType->addItems({MessageTable[msgProxyNotUseProxy], MessageTable[msgProxyUseHttpProxy],
                             MessageTable[msgProxyUseSocksProxy]});
    Edt_IpAddress = new QLineEdit(ContentArea());
    Edt_IpAddress->setObjectName(QStringLiteral("Edt_IpAddress"));
    NbEdt_Prot = new TVaskIntSpinBox(ContentArea());
    NbEdt_Prot->setObjectName(QStringLiteral("NbEdt_Prot"));
    // The range of a 16-bit port number.
    NbEdt_Prot->setRange(0, 65535);
    Edt_UserName = new QLineEdit(ContentArea());
    Edt_UserName->setObjectName(QStringLiteral("Edt_UserName"));
    Edt_Password = PasswordEdit(ContentArea());
    Edt_Password->setObjectName(QStringLiteral("Edt_Password"));
    form->addRow(MessageTable[msgProxyType], Cmb_ProxyType);
    form->addRow(MessageTable[msgProxyAddress], Edt_IpAddress);
    form->addRow(MessageTable[msgProxyProt], NbEdt_Prot);
    form->addRow(MessageTable[msgUsername], Edt_UserName);
    form->addRow(MessageTable[msgPassword], Edt_Password);
    root->addLayout(form);
    auto *buttons = new QHBoxLayout();
    Btn_Test = new QPushButton(MessageTable[msgProxyConnectTest], ContentArea());
    Btn_Ok = new QPushButton(MessageTable[msgOK], ContentArea());
    Btn_Cancel = new QPushButton(MessageTable[msgCancel], ContentArea());
    buttons->addWidget(Btn_Test);
    buttons->addStretch();
    buttons->addWidget(Btn_Ok);
    buttons->addWidget(Btn_Cancel);
    root->addLayout(buttons);

    // The stored values are filled in before the signals are connected, so TypeChanged does not
    // run on half-filled controls; the call at the end of the constructor sets the enabled state
    // once.
    const TProxyData *stored = GetAppOption()->Proxy();
    Cmb_ProxyType->setCurrentIndex(static_cast<int>(stored->ProxyType));
    Edt_IpAddress->setText(stored->ProxyIpAdress);
    NbEdt_Prot->setValue(stored->ProxyPort);
    Edt_UserName->setText(stored->ProxyUsername);
    Edt_Password->setText(stored->ProxyPassword);

    connect(Cmb_ProxyType, &QComboBox::currentIndexChanged, this, &TFrmNetworkProxy::TypeChanged);
    connect(Btn_Test, &QPushButton::clicked, this, &TFrmNetworkProxy::StartTest);
    // Saves whatever is entered; a successful test is not required.
    connect(Btn_Ok, &QPushButton::clicked, this, [this] {
        ApplySettings();
        done(mrOk);
    });
    connect(Btn_Cancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    SetTitle(MessageTable[msgProxyCaption]);
    SetFormSize(400, 280);
    DoCreateInitia(TDialogButtonTypes{}, TDialogShortKeyTypes{StEscape}, true);
    TypeChanged();
}

TFrmNetworkProxy::~TFrmNetworkProxy() = default;

// Sets the enabled state from two conditions, the chosen type and a running test, so it has to be
// called after either changes. Index 0 (no proxy) and -1 (nothing chosen) both disable the fields
// and the test button.
void TFrmNetworkProxy::TypeChanged()
{
    const bool proxy = Cmb_ProxyType->currentIndex() > 0;
    for (QWidget *w : {static_cast<QWidget *>(Edt_IpAddress), static_cast<QWidget *>(NbEdt_Prot),
                       static_cast<QWidget *>(Edt_UserName), static_cast<QWidget *>(Edt_Password),
                       static_cast<QWidget *>(Btn_Test)})
        w->setEnabled(proxy && !FTesting);
}

// Reads disabled fields too, so choosing no proxy and pressing OK keeps the address and login for
// a later return to a proxy.
TProxyParams TFrmNetworkProxy::ReadControls() const
{
    TProxyParams params;
    // An empty selection has index -1, which is raised to 0 and so counts as no proxy.
    params.ProxyType = static_cast<TProxyType>(qMax(0, Cmb_ProxyType->currentIndex()));
    params.IpAddress = Edt_IpAddress->text().trimmed();
    params.Port = NbEdt_Prot->value();
    params.UserName = Edt_UserName->text().trimmed();
    params.Password = Edt_Password->text().trimmed();
    return params;
}

void TFrmNetworkProxy::ApplySettings()
{
    const TProxyParams params = ReadControls();
    TAppOption *option = GetAppOption();
    TProxyData *stored = option->Proxy();
    stored->ProxyType = params.ProxyType;
    stored->ProxyIpAdress = params.IpAddress;
    stored->ProxyPort = params.Port;
    stored->ProxyUsername = params.UserName;
    stored->ProxyPassword = params.Password; // saved into the secret store, never the options file
    option->Save();
    // Saving alone affects the stored options; this call hands the same values to the HTTP
    // settings of the running program.
    HttpRequestSetting().SetProxyParams(&params);
}

void TFrmNetworkProxy::StartTest()
{
    if (FTesting)
        return;
    // Set before TypeChanged, which reads it to disable the fields. The type box is not among the
    // controls handled there and is switched separately.
    FTesting = true;
    Cmb_ProxyType->setEnabled(false);
    TypeChanged();
    // The test works on its own copy of the settings, so closing the dialog frees nothing under it.
    auto *test = new TTestProxy(this, ReadControls(), TURLHelper::ProxyTestUrl,
                                [this](const QString &AText) { TestDone(AText); });
    // The test takes the values now in the controls, saved or not. It has no parent and deletes
    // itself after reporting, so the pointer is not kept.
    test->Start();
}

void TFrmNetworkProxy::TestDone(const QString &AText)
{
    FTesting = false;
    Cmb_ProxyType->setEnabled(true);
    TypeChanged();
    const QJsonDocument doc = QJsonDocument::fromJson(AText.toUtf8());
    const QJsonValue code = doc.object().value(QStringLiteral("code"));
    // Success needs a JSON object whose "code" is the whole number 0. {"code":0} passes;
    // {"code":5}, an object without "code" and the empty text of a failed request all report an
    // error.
    const bool ok = doc.isObject() && !code.isUndefined() && JsonWholeNumber(code, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), -1) == 0;
    TAlert::Ok(MessageTable[ok ? msgProxyConnectSuccess : msgProxyConnectError]);
}

TTestProxy::TTestProxy(QObject *AObserver, const TProxyParams &AParams, const QString &AURL,
                       std::function<void(const QString &)> ASuccessProc)
    : FObserver(AObserver)
    , FProxyParams(AParams)
    , FSuccessProc(std::move(ASuccessProc))
    , FURL(AURL)
{
}

// Runs the blocking request on a new thread and brings the text back to the thread this object
// belongs to. The object must stay alive until then, which holds because it is deleted only in the
// queued call at the end.
void TTestProxy::Start()
{
    // The worker gets copies of its own and reads no member while it runs.
    const TProxyParams params = FProxyParams;
    const QString url = FURL;
    QThread *thread = QThread::create([this, params, url] {
        QString text;
        // An exception leaving the thread function would end the program, so every failure becomes
        // an empty text, which TestDone reports as an error.
        try {
            text = THttpService::TestProxy(params, url);
        } catch (...) {
            text.clear();
        }
        // The queued call runs in this object's thread, the one the dialog lives in. The dialog
        // therefore cannot vanish between the FObserver check and the callback, which holds a
        // plain pointer to it.
        QMetaObject::invokeMethod(
            this,
            [this, text] {
                // The dialog may have gone while the test ran: then nothing is shown.
                if (FObserver && FSuccessProc)
                    FSuccessProc(text);
                deleteLater();
            },
            Qt::QueuedConnection);
    });
    // The thread object has no owner, so it frees itself once its function has returned.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}
