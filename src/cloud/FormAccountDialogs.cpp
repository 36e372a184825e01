/*
 * Shows the account dialogs and carries what is typed in them to the user manager. The display
 * functions at the end create a presenter where one is needed and a dialog on the stack, run it
 * until it closes, and only then call the caller's back procedure. The sign-in dialog trims its
 * fields, lets the presenter check them, and blocks further requests until a callback arrives. The
 * welcome view goes through the manager instead, and closes or changes its panel on success. Both
 * dialogs override done(), so leaving without a success can be refused.
 */
#include "FormAccountDialogs.h"

#include "FormUserInfo.h"

#include <controls/UPromptWindows.h>
#include <controls/VaskControls.h>
#include <foundation/HalvikValidate.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvAlert.h>
#include <foundation/UZorvLanguage.h>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

/** Characters below 33 go at both ends, as the dialogs trim what was typed. */
QString TrimmedInput(const QString &AText)
{
    // Two indexes close in on the text, so inner blanks stay: " a b\t" has 5 characters, begin
    // stops at 1 and end at 4, and mid(1, 3) gives "a b". For text of blanks alone begin reaches
    // end, the second loop does not run and the result is empty.
    qsizetype begin = 0, end = AText.size();
    while (begin < end && AText.at(begin).unicode() < 33)
        ++begin;
    while (end > begin && AText.at(end - 1).unicode() < 33)
        --end;
    return AText.mid(begin, end - begin);
}

QLineEdit *PasswordEdit(QWidget *AParent)
{
    auto *edit = new QLineEdit(AParent);
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

// The button comes back without a text; the caller has to set one.
QPushButton *LinkButton(QWidget *AParent)
{
    auto *button = new QPushButton(AParent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { color: #1E88E5; border: none; text-align: left; }"));
    return button;
}

// A modal dialog is preferred to the active window, so a dialog opened from another modal one gets
// that one as its parent. The callers below pass null, which leaves their dialog without a parent
// when the application has no active window.
QWidget *ActiveWindowOr(QWidget *AFallback)
{
    QWidget *active = QApplication::activeModalWidget();
    if (!active)
        active = QApplication::activeWindow();
    return active ? active : AFallback;
}

} // namespace

// ---------------------------------------------------------------- presenter

TLoginRegisterPresenter::TLoginRegisterPresenter(TUserManager &AManager, QObject *AParent)
    : QObject(AParent)
    , FManager(AManager)
{
}

// Stops at the first failed check, so at most one message is reported. Field 0 is the e-mail and 1
// the password; callers map these numbers to their widgets. An empty AProc is allowed and leaves
// just the result.
bool TLoginRegisterPresenter::ValidateLogin(const QString &AEmail, const QString &APassword,
                                            const TValidateInputProc &AProc) const
{
    // Returns false in both cases, so a check can report and leave in one statement.
    const auto fail = [&](int AField, TZorvMessageID AId) {
        if (AProc)
            AProc(AField, MessageTable[AId]);
        return false;
    };
    if (!IsValidEmail(AEmail))
        return fail(0, msgUserLoginPleaseInputUsername);
    // The comparison is exact, so an address differing from the current user's only in letter case
    // passes here.
    if (FManager.CurrentUser() && FManager.CurrentUser()->Email() == AEmail)
        return fail(0, msgUserLoginEmailAlreadyLogin);
    // Tested before the format so that an empty password gets its own message rather than the one
    // about length.
    if (APassword.isEmpty())
        return fail(1, msgUserLoginPleaseInputPassword);
    if (!IsValidPassword(APassword))
        return fail(1, msgUserLoginPasswordLengthError);
    return true;
}

// Uses the same field numbers as ValidateLogin, plus 2 for the repeated password.
bool TLoginRegisterPresenter::ValidateRegister(const QString &AEmail, const QString &APassword,
                                               const TValidateInputProc &AProc, const QString &AAffirmPassword) const
{
    const auto fail = [&](int AField, TZorvMessageID AId) {
        if (AProc)
            AProc(AField, MessageTable[AId]);
        return false;
    };
    if (!IsValidEmail(AEmail))
        return fail(0, msgUserPleaseInputCorrectEmail);
    // Comes before the length check: "abc" repeated as "abd" is reported on field 2 as a mismatch,
    // not on field 1 as too short.
    if (APassword != AAffirmPassword)
        return fail(2, msgUserPasswordNotSame);
    // Five characters fail here and six go on to the format check, which reports a different
    // message for the same field.
    if (APassword.size() <= 5)
        return fail(1, msgUserLoginPasswordLengthError);
    if (!IsValidPassword(APassword))
        return fail(1, msgUserPasswordFormatError);
    return true;
}

// Loads the stored account with this e-mail into the temporary user, from which the dialog takes
// the picture. The first match wins; for an unknown address the data is cleared, so nothing of the
// account chosen before remains.
void TLoginRegisterPresenter::UpdateInputEmail(const QString &AEmail)
{
    for (const auto &user : FManager.AllUsers())
        if (user->Email() == AEmail) {
            FTempUserInfo = *user;
            return;
        }
    FTempUserInfo.Clear();
}

// When the checks fail this returns without calling either callback. A caller that waits for one
// must therefore validate first, as DoLogin does before it marks itself busy.
void TLoginRegisterPresenter::UserLogin(const QString &AEmail, const QString &APassword,
                                        std::function<void(const QString &, TLoginHttpCode)> AFail,
                                        std::function<void()> ASuccess)
{
    if (!ValidateLogin(AEmail, APassword, nullptr))
        return;
    // Only the e-mail and the password are replaced; the other fields keep what the last
    // UpdateInputEmail left in them.
    FTempUserInfo.SetEmail(AEmail);
    FTempUserInfo.FPassword = APassword;
    // The request receives the address of a member, which stays valid for as long as the presenter
    // lives.
    FManager.LoginRequest(this, &FTempUserInfo, std::move(AFail), [ASuccess](const TUserInfo &) {
        if (ASuccess)
            ASuccess();
    });
}

void TLoginRegisterPresenter::UserRegister(const TRegisterUserRec &AUser, std::function<void(const QString &)> AFail,
                                           std::function<void()> ASuccess)
{
    // The password is passed as its own confirmation, so the mismatch check cannot fail here.
    // Comparing the two typed passwords is up to the caller. As in UserLogin, a failed check calls
    // no callback.
    if (!ValidateRegister(AUser.Email, AUser.Password, nullptr, AUser.Password))
        return;
    FTempUserInfo.SetEmail(AUser.Email);
    FTempUserInfo.FPassword = AUser.Password;
    FTempUserInfo.FTeamName = AUser.TeamName;
    FTempUserInfo.FWorkExperience = AUser.WorkExperience;
    FTempUserInfo.FWorkJobs = AUser.Post;
    FManager.RegisterRequest(this, &FTempUserInfo, std::move(AFail), [this, ASuccess](const TUserInfo &) {
        // Set before ASuccess, because that closes the dialog and ShowLogin reads the flag once
        // exec() has returned.
        FIsNewRegisterUser = true;
        if (ASuccess)
            ASuccess();
    });
}

// ---------------------------------------------------------------- sign-in dialog

TFormLoginRegister1::TFormLoginRegister1(TLoginRegisterPresenter &APresenter, QWidget *AParent)
    : TFrm_Dialog(AParent)
    , FPresenter(APresenter)
{
    // Both panels are created up front and share the content area; SwitchPanel2 later shows one
    // and hides the other, so text typed in the hidden one is kept.
    auto *root = new QVBoxLayout(ContentArea());
    root->setContentsMargins(24, 12, 24, 12);

    Lay_Login = new QWidget(ContentArea());
    auto *login = new QVBoxLayout(Lay_Login);
    img_Avatar = new QLabel(Lay_Login);
    img_Avatar->setFixedSize(64, 64);
    img_Avatar->setScaledContents(true);
    login->addWidget(img_Avatar, 0, Qt::AlignHCenter);
    auto *loginForm = new QFormLayout();
    cbe_UserName = new QComboBox(Lay_Login);
    cbe_UserName->setEditable(true);
    cbe_UserName->setObjectName(QStringLiteral("cbe_UserName"));
    edt_Password = PasswordEdit(Lay_Login);
    edt_Password->setObjectName(QStringLiteral("edt_Password"));
    loginForm->addRow(MessageTable[msgEmail], cbe_UserName);
    loginForm->addRow(MessageTable[msgPassword], edt_Password);
    login->addLayout(loginForm);
    btn_Login = new QPushButton(Lay_Login);
    login->addWidget(btn_Login);
    auto *links = new QHBoxLayout();
    lbl_Register = LinkButton(Lay_Login);
    lbl_ForgotPassword = LinkButton(Lay_Login);
    links->addWidget(lbl_Register);
    links->addStretch();
    links->addWidget(lbl_ForgotPassword);
    login->addLayout(links);
    root->addWidget(Lay_Login);

    Lay_Register = new QWidget(ContentArea());
    auto *reg = new QFormLayout(Lay_Register);
    Edt_RegEmail = new QLineEdit(Lay_Register);
    edt_RegPassword = PasswordEdit(Lay_Register);
    edt_Affirm = PasswordEdit(Lay_Register);
    Edt_TeamName = new QLineEdit(Lay_Register);
    Edt_TeamName->setMaxLength(100);
    Edt_WorkingTime = new QComboBox(Lay_Register);
    Edt_WorkingTime->setEditable(true);
    Edt_WorkingTime->lineEdit()->setMaxLength(10);
    Edt_Post = new QComboBox(Lay_Register);
    Edt_Post->setEditable(true);
    Edt_Post->lineEdit()->setMaxLength(50);
    reg->addRow(MessageTable[msgEmail], Edt_RegEmail);
    reg->addRow(MessageTable[msgPassword], edt_RegPassword);
    reg->addRow(MessageTable[msgUserRegisterConfirmPassword], edt_Affirm);
    reg->addRow(MessageTable[msgUserRegisterTeamName], Edt_TeamName);
    reg->addRow(MessageTable[msgUserRegisterWorkExprience], Edt_WorkingTime);
    reg->addRow(MessageTable[msgUserRegisterPost], Edt_Post);
    chk_Agreement = new QCheckBox(Lay_Register);
    reg->addRow(chk_Agreement);
    auto *buttons = new QHBoxLayout();
    btn_Register = new QPushButton(Lay_Register);
    // Matches the unticked agreement box; the toggled connection below keeps the two in step.
    btn_Register->setEnabled(false);
    btn_Back = new QPushButton(Lay_Register);
    buttons->addWidget(btn_Register);
    buttons->addWidget(btn_Back);
    reg->addRow(buttons);
    root->addWidget(Lay_Register);
    Lay_Register->hide();

    // Filled once, most recent first; the last user's e-mail chosen with its picture.
    for (const auto &user : FPresenter.Manager().AllUsers())
        cbe_UserName->addItem(user->Email());
    // A combo box selects its first item when it is filled. Without this reset the first address
    // would appear chosen even when there is no last user.
    cbe_UserName->setCurrentIndex(-1);
    if (const TUserInfo *last = FPresenter.Manager().LastUser()) {
        // findText gives -1 for an address missing from the list, which leaves the box without a
        // selection.
        cbe_UserName->setCurrentIndex(cbe_UserName->findText(last->Email()));
        // Has to precede the view update, which reads the picture from the presenter's temporary
        // user.
        FPresenter.UpdateInputEmail(last->Email());
        UpdateTempUserInfoToView();
    } else {
        img_Avatar->setPixmap(QPixmap::fromImage(TUserInfo::DefaultAvatar()));
    }

    // textActivated is sent for a choice by the user, not for setCurrentIndex, which is why the
    // constructor updates the picture itself. Blank text is ignored and leaves the presenter's
    // data as it was.
    connect(cbe_UserName, &QComboBox::textActivated, this, [this](const QString &AText) {
        if (!TrimmedInput(AText).isEmpty()) {
            FPresenter.UpdateInputEmail(TrimmedInput(AText));
            UpdateTempUserInfoToView();
        }
    });
    // Typing another e-mail drops the password typed for the previous one.
    connect(cbe_UserName->lineEdit(), &QLineEdit::textEdited, edt_Password, &QLineEdit::clear);
    connect(btn_Login, &QPushButton::clicked, this, &TFormLoginRegister1::DoLogin);
    connect(btn_Register, &QPushButton::clicked, this, &TFormLoginRegister1::DoRegist);
    connect(chk_Agreement, &QCheckBox::toggled, btn_Register, &QPushButton::setEnabled);
    connect(lbl_Register, &QPushButton::clicked, this, [this] { SwitchPanel2(TLoginDialogType::stRegister); });
    connect(lbl_ForgotPassword, &QPushButton::clicked, this, [this] { FPresenter.Manager().OpenForgotPasswordUrl(); });
    // A dialog opened with CfRegistOneMinute has no sign-in panel to return to, so the button
    // closes it; reject() ends in done(), which may still ask.
    connect(btn_Back, &QPushButton::clicked, this, [this] {
        if (FPresenter.FLoginCallFrom == TLoginCallFrom::CfRegistOneMinute)
            reject();
        else
            SwitchPanel2(TLoginDialogType::stLogin);
    });

    // Only a default: the member can be replaced, and DoAdditionClick does nothing when it is
    // empty.
    OnProxySetting = [](QWidget *AParent) {
        TFrmNetworkProxy proxy(AParent);
        proxy.exec();
    };

    SetFormSize(460, 430);
    DoCreateInitia(TDialogButtonTypes{}, TDialogShortKeyTypes{StEscape}, true);
    if (BtnAddition()) {
        BtnAddition()->setVisible(true);
        BtnAddition()->setToolTip(MessageTable[msgProxySetting]);
    }
    // The buttons and the agreement box have no text until this call.
    InitStringResource();
}

// The prompt is reached through static calls and is not owned by the dialog, so it is taken down
// here, before the field it points at goes.
TFormLoginRegister1::~TFormLoginRegister1()
{
    TPromptMessage::Hide();
}

void TFormLoginRegister1::InitStringResource()
{
    lbl_ForgotPassword->setText(MessageTable[msgUserForgetPassword]);
    btn_Login->setText(MessageTable[msgLogin]);
    lbl_Register->setText(MessageTable[msgUserRegisterAccount]);
    btn_Register->setText(MessageTable[msgRegister]);
    chk_Agreement->setText(MessageTable[msgUserRegisterAgreementFirst] + MessageTable[msgUserRegisterAgremmentSencod]
                           + MessageTable[msgUserRegisterAgremmentThrid]
                           + MessageTable[msgUserRegisterAgremmentFourth]);
    // The caption follows what the button does. The call origin must therefore be in the presenter
    // before the dialog is constructed, as ShowLogin arranges.
    btn_Back->setText(FPresenter.FLoginCallFrom == TLoginCallFrom::CfRegistOneMinute ? MessageTable[msgCancel]
                                                                                     : MessageTable[msgReturn]);
}

void TFormLoginRegister1::SwitchPanel2(TLoginDialogType ALoginType)
{
    // Kept in the presenter because keyPressEvent reads it to decide what Enter and Escape do.
    FPresenter.FLoginType = ALoginType;
    TPromptMessage::Hide();
    const bool reg = ALoginType == TLoginDialogType::stRegister;
    Lay_Register->setVisible(reg);
    Lay_Login->setVisible(!reg);
    SetTitle(MessageTable[reg ? msgRegister : msgLogin]);
    // The lists are filled the first time the register panel is shown; the count test keeps later
    // switches from adding the entries again. A text "A,B,C" gives three items.
    if (reg && Edt_Post->count() == 0) {
        Edt_Post->addItems(MessageTable[msgUserRegisterPostList].split(QLatin1Char(',')));
        Edt_WorkingTime->addItems(MessageTable[msgUserRegisterWorkExprienceList].split(QLatin1Char(',')));
        // Undoes the automatic choice of the first item, so a user who picks nothing does not
        // submit it.
        Edt_Post->setCurrentIndex(-1);
        Edt_WorkingTime->setCurrentIndex(-1);
    }
    SetFormHeight(reg ? 520 : 430);
    (reg ? static_cast<QWidget *>(Edt_RegEmail) : cbe_UserName)->setFocus();
}

void TFormLoginRegister1::UpdateTempUserInfoToView()
{
    // A stored account keeps no password: the field is left for the user.
    edt_Password->clear();
    img_Avatar->setPixmap(QPixmap::fromImage(FPresenter.TempUserInfo().AvatarBitmap()));
}

void TFormLoginRegister1::ShowCallout(QWidget *AField, const QString &AMessage)
{
    TPromptMessage::Show(AField, AMessage);
}

void TFormLoginRegister1::DoLogin()
{
    // Enter calls this method directly, so the disabled button alone would not stop a second
    // request.
    if (FBusy)
        return;
    const QString email = TrimmedInput(cbe_UserName->currentText());
    // The password is trimmed too. DoRegist does the same, so a password typed with a trailing
    // space is registered and later sent in the same form.
    const QString password = TrimmedInput(edt_Password->text());
    if (!FPresenter.ValidateLogin(email, password, [this](int AField, const QString &AMessage) {
            ShowCallout(AField == 0 ? static_cast<QWidget *>(cbe_UserName) : edt_Password, AMessage);
        }))
        return;
    TPromptMessage::Hide();
    // Set before the request starts, so that a callback arriving during the call would clear it
    // last.
    FBusy = true;
    btn_Login->setEnabled(false);
    // The reply may come after the dialog is gone. The pointer then reads null and both callbacks
    // return without touching a widget.
    QPointer<TFormLoginRegister1> self = this;
    FPresenter.UserLogin(
        email, password,
        [self](const QString &AMessage, TLoginHttpCode ACode) {
            if (!self)
                return;
            // The dialog is usable again before an alert is shown, so the early return below
            // leaves nothing locked.
            self->FBusy = false;
            self->btn_Login->setEnabled(true);
            // This code gets a caption of its own and is shown even with an empty message; for
            // other codes an empty message means no alert.
            if (ACode == LhcAbnormalAccount) {
                TAlert::Ok(AMessage, MessageTable[msgUserAbnormalAccountCaption]);
                return;
            }
            if (!AMessage.isEmpty())
                TAlert::Ok(AMessage);
        },
        [self] {
            if (!self)
                return;
            self->FBusy = false;
            self->done(mrOk);
        });
}

void TFormLoginRegister1::DoRegist()
{
    // The agreement is tested here as well because Enter does not go through the button, which is
    // disabled while the box is unticked.
    if (FBusy || !chk_Agreement->isChecked())
        return;
    const QString email = TrimmedInput(Edt_RegEmail->text());
    const QString password = TrimmedInput(edt_RegPassword->text());
    const QString affirm = TrimmedInput(edt_Affirm->text());
    if (!FPresenter.ValidateRegister(
            email, password,
            [this](int AField, const QString &AMessage) {
                // Field 0 is the e-mail, 1 the password and the rest the repeated password. The
                // casts give the branches the common type QWidget.
                QWidget *field = AField == 0 ? static_cast<QWidget *>(Edt_RegEmail)
                                 : AField == 1 ? static_cast<QWidget *>(edt_RegPassword)
                                               : edt_Affirm;
                ShowCallout(field, AMessage);
            },
            affirm))
        return;
    TPromptMessage::Hide();
    FBusy = true;
    btn_Register->setEnabled(false);
    // Filled by position: e-mail, password, team name, work experience, post. Reordering the
    // members of the record would silently mix up these strings.
    const TRegisterUserRec rec{email, password, TrimmedInput(Edt_TeamName->text()),
                               TrimmedInput(Edt_WorkingTime->currentText()), TrimmedInput(Edt_Post->currentText())};
    QPointer<TFormLoginRegister1> self = this;
    FPresenter.UserRegister(
        rec,
        [self](const QString &AMessage) {
            if (!self)
                return;
            self->FBusy = false;
            // The box may have been changed during the request, so its present state decides.
            // Ticking it meanwhile enables the button, but FBusy still holds back a second
            // request.
            self->btn_Register->setEnabled(self->chk_Agreement->isChecked());
            if (!AMessage.isEmpty())
                TAlert::Ok(AMessage);
        },
        [self] {
            if (!self)
                return;
            self->FBusy = false;
            self->done(mrOk);
        });
}

void TFormLoginRegister1::DoAdditionClick()
{
    if (OnProxySetting)
        OnProxySetting(this);
}

void TFormLoginRegister1::keyPressEvent(QKeyEvent *AEvent)
{
    if (AEvent->key() == Qt::Key_Tab)
        TPromptMessage::Hide();
    // Handled here and not passed to the base class; the visible panel decides which request
    // starts.
    if (AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter) {
        if (FPresenter.FLoginType == TLoginDialogType::stRegister)
            DoRegist();
        else
            DoLogin();
        return;
    }
    // Escape acts like the Back button on the register panel. With CfRegistOneMinute it goes on to
    // the base class instead.
    if (AEvent->key() == Qt::Key_Escape && FPresenter.FLoginType == TLoginDialogType::stRegister
        && FPresenter.FLoginCallFrom != TLoginCallFrom::CfRegistOneMinute) {
        SwitchPanel2(TLoginDialogType::stLogin);
        return;
    }
    TFrm_Dialog::keyPressEvent(AEvent);
}

// Closing needs no question when it was already confirmed, when the caller did not ask for one, or
// when a user is signed in. A yes is remembered, so a second pass through done() does not ask
// again; after another answer the next attempt asks anew.
bool TFormLoginRegister1::MayClose()
{
    if (FCloseConfirmed || !FPresenter.FCloseBeforeAlert || FPresenter.Manager().CheckLogin(false))
        return true;
    TAlert::YesNo(MessageTable[msgUserLogoutCloseApp]);
    FCloseConfirmed = TAlert::LastResult() == arYes;
    return FCloseConfirmed;
}

void TFormLoginRegister1::done(int AResult)
{
    // Every way out but a success (Escape, the close box, Cancel) asks first.
    if (AResult != mrOk && !MayClose())
        return;
    // Returning before this call leaves the dialog open with its input intact.
    TFrm_Dialog::done(AResult);
}

// ---------------------------------------------------------------- welcome view

TFormWelcome1::TFormWelcome1(TUserManager &AManager, QWidget *AParent)
    : TFrm_Dialog(AParent)
    , FManager(AManager)
{
    auto *root = new QVBoxLayout(ContentArea());
    Lay_Welcome = new QWidget(ContentArea());
    auto *welcome = new QVBoxLayout(Lay_Welcome);
    Lbl_First = new QLabel(Lay_Welcome);
    auto *second = new QLabel(MessageTable[msgUserWelcomeHomeSecond], Lay_Welcome);
    auto *third = new QLabel(MessageTable[msgUserWelcomeHomeThrid], Lay_Welcome);
    Lbl_First->setWordWrap(true);
    welcome->addWidget(Lbl_First);
    welcome->addWidget(second);
    welcome->addWidget(third);
    welcome->addStretch();
    auto *buttons = new QHBoxLayout();
    Btn_Register = new QPushButton(Lay_Welcome);
    Btn_Login = new QPushButton(Lay_Welcome);
    buttons->addWidget(Btn_Register);
    buttons->addWidget(Btn_Login);
    welcome->addLayout(buttons);
    root->addWidget(Lay_Welcome);

    Lay_Start = new QWidget(ContentArea());
    auto *start = new QVBoxLayout(Lay_Start);
    start->setContentsMargins(0, 17, 0, 40);
    Lbl_Fourth = new QLabel(Lay_Start);
    start->addWidget(Lbl_Fourth);
    start->addWidget(new QLabel(MessageTable[msgUserWelcomeStartSecond], Lay_Start));
    Layout3 = new QWidget(Lay_Start);
    auto *group = new QHBoxLayout(Layout3);
    auto *chat = LinkButton(Layout3);
    // The placeholder is cut from a copy, so the message table keeps its text; "Join %s" becomes
    // "Join" once the trailing blank is trimmed.
    chat->setText(QString(MessageTable[msgUserWelcomeStartContent]).replace(QStringLiteral("%s"), QString()).trimmed());
    group->addWidget(chat);
    group->addWidget(new QLabel(MessageTable[msgUserWelcomeStartThrid], Layout3));
    start->addWidget(Layout3);
    // Decided once, at construction; InitStringResource does not look at the locale again.
    Layout3->setVisible(LanguageManager().CurrentLocale() == mslChinese);
    Btn_Start = new QPushButton(Lay_Start);
    start->addWidget(Btn_Start, 0, Qt::AlignHCenter);
    root->addWidget(Lay_Start);

    connect(Btn_Login, &QPushButton::clicked, this, [this] { DoUserLoginOrRegister(true); });
    connect(Btn_Register, &QPushButton::clicked, this, [this] { DoUserLoginOrRegister(false); });
    connect(Btn_Start, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(chat, &QPushButton::clicked, this, [this] { FManager.OpenQQGroupUrl(); });

    SetFormSize(630, 440);
    DoCreateInitia(TDialogButtonTypes{}, TDialogShortKeyTypes{StEscape}, true);
    InitStringResource();
    // A starting state; ShowWelcome chooses the panel again before the dialog runs.
    SwitchPanel(TWelcomeType::WtWelcome);
}

void TFormWelcome1::InitStringResource()
{
    Lbl_First->setText(MessageTable[msgUserWelcomHomeFirst]);
    Btn_Register->setText(MessageTable[msgUserWelcomeRegister]);
    Btn_Login->setText(MessageTable[msgUserWelcomeLogin]);
    Btn_Start->setText(MessageTable[msgYesIKnow]);
}

void TFormWelcome1::SwitchPanel(TWelcomeType AWelcomeType)
{
    FWelcomeType = AWelcomeType;
    SetTitle(MessageTable[msgUserWelcomeCaption]);
    const bool start = AWelcomeType == TWelcomeType::WtStartUse;
    Lay_Start->setVisible(start);
    Lay_Welcome->setVisible(!start);
    if (start) {
        const QString email = FManager.CurrentUser() ? FManager.CurrentUser()->Email() : QString();
        Lbl_Fourth->setText(QString(MessageTable[msgUserWelcomeStartFirst]).replace(QStringLiteral("%s"), email));
    }
}

void TFormWelcome1::DoUserLoginOrRegister(bool AIsLogin)
{
    // The reset has to come first, since the lines below adjust the settings it leaves behind.
    FManager.ResetLoginModeSetting();
    // The welcome view asks its own question when it is closed without a user.
    FManager.LoginSetting().IsCloseBeforeAlert = false;
    // Guards the callbacks against a view that was destroyed in the meantime. Signing in closes
    // the view, while registering leads to its start panel, which the user closes with its own
    // button.
    QPointer<TFormWelcome1> self = this;
    if (AIsLogin) {
        FManager.Login([self] {
            if (self)
                self->done(mrOk);
        }, nullptr);
    } else {
        FManager.LoginSetting().ShowRegisterPanel = true;
        FManager.LoginSetting().RegisterCompleteAlert = false;
        FManager.RegisterUsers([self] {
            if (self)
                self->SwitchPanel(TWelcomeType::WtStartUse);
        }, nullptr);
    }
}

// Unlike the sign-in dialog this keeps no answer, so each attempt to close without a signed-in
// user asks again.
bool TFormWelcome1::MayClose()
{
    if (FManager.CheckLogin(false))
        return true;
    TAlert::OkCanel(MessageTable[msgUserNotLoginAppQuit]);
    // LastResult is shared by the alerts and must be read before another one is shown.
    return TAlert::LastResult() == arOk;
}

void TFormWelcome1::done(int AResult)
{
    // Every way out but a success (Escape, the close box, Cancel) asks first.
    if (AResult != mrOk && !MayClose())
        return;
    TFrm_Dialog::done(AResult);
}

// ---------------------------------------------------------------- display

void TDesktopUserDisplay::ShowUserInfo(const std::function<void(QObject *)> &ABeforeProc,
                                       const std::function<void()> &ABackProc)
{
    {
        // The inner block destroys the form and then the presenter it refers to, both before
        // ABackProc runs. ABeforeProc sees the presenter before the form exists and must not keep
        // the pointer beyond this call.
        TUserInfoPresenter presenter(FManager);
        if (ABeforeProc)
            ABeforeProc(&presenter);
        TFormUserInfo1 form(presenter, ActiveWindowOr(nullptr));
        form.exec();
    }
    if (ABackProc)
        ABackProc();
}

void TDesktopUserDisplay::ShowWelcome(TWelcomeType AWelcomeType, const std::function<void()> &ABackProc)
{
    {
        TFormWelcome1 form(FManager, ActiveWindowOr(nullptr));
        // Must precede exec(), which does not return until the view is closed.
        form.SwitchPanel(AWelcomeType);
        form.exec();
    }
    if (ABackProc)
        ABackProc();
}

void TDesktopUserDisplay::ShowLogin(TLoginCallFrom ACallFrom, TLoginDialogType ALoginType,
                                    const std::function<void(bool)> &ABackProc, bool ACloseBeforeAlert)
{
    // Declared outside the block because the presenter holding the flag is gone when ABackProc
    // runs. It stays false for a plain sign-in as well as for a cancelled dialog, so false alone
    // does not tell the two apart.
    bool registered = false;
    {
        TLoginRegisterPresenter presenter(FManager);
        // The presenter is filled in before the form is made, because the form's constructor
        // already reads the call origin for the caption of its Back button.
        presenter.FLoginCallFrom = ACallFrom;
        presenter.FLoginType = ALoginType;
        presenter.FCloseBeforeAlert = ACloseBeforeAlert;
        TFormLoginRegister1 form(presenter, ActiveWindowOr(nullptr));
        form.SwitchPanel2(ALoginType);
        form.exec();
        registered = presenter.FIsNewRegisterUser;
    }
    if (ABackProc)
        ABackProc(registered);
}
