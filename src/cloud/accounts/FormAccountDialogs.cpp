/*
 * Runs the sign-in, sign-up, abnormal-account and welcome dialogs as pairs of presenter and form,
 * and opens them for the user manager. TDesktopUserDisplay creates a presenter on the stack, sets
 * its fields, creates the view and shows it, then runs the caller's callback once the presenter is
 * gone. The forms collect and trim input, while the presenters check it and pass it to
 * TUserManager, whose answers come back through lambdas that first test whether the form or
 * presenter still exists. Presenter fields such as FLoginType and FWelcomeType choose the panel,
 * so they must be set before CreateView.
 */
#include "FormAccountDialogs.h"

#include "FormUserInfo.h"
#include "UAccountControls.h"

#include <controls/UDialogRows.h>
#include <controls/UEntryLimits.h>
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
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

/** Characters below 33 go at both ends, as the dialogs trim what was typed. */
QString TrimmedInput(const QString &AText)
{
    // Both loops stop when the ends meet, so text of nothing but spaces gives an empty string. For
    // a space, "ab c" and a line feed (6 characters), begin becomes 1 and end 5, and mid(1, 4)
    // returns "ab c" with its inner space kept. A no-break space (160) is not trimmed.
    qsizetype begin = 0, end = AText.size();
    while (begin < end && AText.at(begin).unicode() < 33)
        ++begin;
    while (end > begin && AText.at(end - 1).unicode() < 33)
        --end;
    return AText.mid(begin, end - begin);
}

using zvaccount::LinkButton;
using zvaccount::PasswordEdit;

// Picks the parent for a new dialog. The modal widget comes first, so that a dialog opened from
// another one, such as sign-in from the welcome view, is stacked on it and not on the window
// behind it.
QWidget *ActiveWindowOr(QWidget *AFallback)
{
    QWidget *active = QApplication::activeModalWidget();
    if (!active)
        active = QApplication::activeWindow();
    return active ? active : AFallback;
}

} // namespace

// ---------------------------------------------------------------- presenter

TLoginRegisterPresenter::TLoginRegisterPresenter(TUserManager &AManager, QObject *AOwner)
    : TMVPPresenter(AOwner)
    , FManager(AManager)
{
}

// Null while there is no view or when the view is of another class, because qobject_cast passes
// null through.
TFormLoginRegister1 *TLoginRegisterPresenter::Form() const
{
    return qobject_cast<TFormLoginRegister1 *>(ViewObject());
}

// A parent that is not a widget becomes null here, and the form is then a top-level window.
IMVPView *TLoginRegisterPresenter::DoCreateView(QObject *AParent)
{
    return new TFormLoginRegister1(qobject_cast<QWidget *>(AParent));
}

// Applies the panel that was chosen before the view existed. SwitchPanel2 writes the same value
// back to FLoginType, so form and presenter agree from the start.
void TLoginRegisterPresenter::DoViewCreated()
{
    Form()->SwitchPanel2(FLoginType);
}

// Stops at the first rule that fails and reports it through AProc with a field number: 0 is the
// e-mail, 1 the password. AProc may be empty, and then just the verdict is returned, which is how
// UserLogin uses it.
bool TLoginRegisterPresenter::ValidateLogin(const QString &AEmail, const QString &APassword,
                                            const TValidateInputProc &AProc) const
{
    const auto fail = [&](int AField, TZorvMessageID AId) {
        if (AProc)
            AProc(AField, MessageTable[AId]);
        return false;
    };
    if (!IsValidEmail(AEmail))
        return fail(0, msgUserLoginPleaseInputUsername);
    // Signing in again as the current user is refused. The comparison is exact, so an address that
    // differs in letter case counts as another one.
    if (FManager.CurrentUser() && FManager.CurrentUser()->Email() == AEmail)
        return fail(0, msgUserLoginEmailAlreadyLogin);
    // An empty password is caught before IsValidPassword so that the user is asked to enter one
    // instead of being told about its length.
    if (APassword.isEmpty())
        return fail(1, msgUserLoginPleaseInputPassword);
    if (!IsValidPassword(APassword))
        return fail(1, msgUserLoginPasswordLengthError);
    return true;
}

// Works like ValidateLogin with one more field number, 2 for the repeated password. DoRegist maps
// these numbers to its input fields, so a new number needs a case there too.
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
    // The mismatch is reported before the rules on the password itself, so two different entries
    // that are also too short give the mismatch message.
    if (APassword != AAffirmPassword)
        return fail(2, msgUserPasswordNotSame);
    // Splits the length message from the format message: "abcde" with 5 characters stops here,
    // while one with 6 goes on to IsValidPassword, whose refusal is reported as a format error.
    if (APassword.size() <= 5)
        return fail(1, msgUserLoginPasswordLengthError);
    if (!IsValidPassword(APassword))
        return fail(1, msgUserPasswordFormatError);
    return true;
}

// Makes FTempUserInfo describe the account that belongs to the e-mail, so the form can show its
// picture. For an unknown e-mail it is cleared, otherwise the previous account's data would stay
// in view.
void TLoginRegisterPresenter::UpdateInputEmail(const QString &AEmail)
{
    for (const auto &user : FManager.AllUsers())
        if (user->Email() == AEmail) {
            FTempUserInfo = *user;
            return;
        }
    FTempUserInfo.Clear();
}

// Checks the input again without reporting, so a caller that skips ValidateLogin gets neither a
// request nor a callback for bad input. DoLogin therefore validates first and shows the message
// itself.
void TLoginRegisterPresenter::UserLogin(const QString &AEmail, const QString &APassword,
                                        std::function<void(const QString &, TLoginHttpCode)> AFail,
                                        std::function<void()> ASuccess)
{
    if (!ValidateLogin(AEmail, APassword, nullptr))
        return;
    FTempUserInfo.SetEmail(AEmail);
    FTempUserInfo.FPassword = APassword;
    // The manager gets a pointer to this presenter's own FTempUserInfo, not a copy, so a later
    // UpdateInputEmail changes the same object. ASuccess may be empty and is tested before the
    // call.
    FManager.LoginRequest(this, &FTempUserInfo, std::move(AFail), [ASuccess](const TUserInfo &) {
        if (ASuccess)
            ASuccess();
    });
}

void TLoginRegisterPresenter::UserRegister(const TRegisterUserRec &AUser, std::function<void(const QString &)> AFail,
                                           std::function<void()> ASuccess)
{
    // The record carries no repeated password, so the password is compared with itself and the
    // mismatch rule passes. Comparing the two entries is the form's task, done in DoRegist.
    if (!ValidateRegister(AUser.Email, AUser.Password, nullptr, AUser.Password))
        return;
    FTempUserInfo.SetEmail(AUser.Email);
    FTempUserInfo.FPassword = AUser.Password;
    FTempUserInfo.FTeamName = AUser.TeamName;
    FTempUserInfo.FWorkExperience = AUser.WorkExperience;
    FTempUserInfo.FWorkJobs = AUser.Post;
    FManager.RegisterRequest(this, &FTempUserInfo, std::move(AFail), [this, ASuccess](const TUserInfo &) {
        // Set before ASuccess, because that callback closes the dialog and ShowLogin then reads
        // the flag to tell its caller whether a new account was made.
        FIsNewRegisterUser = true;
        if (ASuccess)
            ASuccess();
    });
}

// ---------------------------------------------------------------- sign-in dialog

TFormLoginRegister1::TFormLoginRegister1(QWidget *AParent)
    : TFrm_Dialog(AParent)
{
    auto *root = new QVBoxLayout(ContentArea());
    root->setContentsMargins(24, 12, 24, 12);

    Lay_Login = new QWidget(ContentArea());
    auto *login = new QVBoxLayout(Lay_Login);
    img_Avatar = new TAvatarBox(Lay_Login);
    img_Avatar->setFixedSize(64, 64);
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
    DialogRows::Fill(links, {lbl_Register, nullptr, lbl_ForgotPassword}, 0);
    login->addLayout(links);
    root->addWidget(Lay_Login);

    BuildRegisterPanel(root);

    // No entry is selected until SetPresenter fills the list and picks the last user; the default
    // picture stands in until then.
    cbe_UserName->setCurrentIndex(-1);
    img_Avatar->SetPicture(TUserInfo::DefaultAvatar());

    // textActivated fires when the user picks an entry, not when code changes the index. That is
    // why SetPresenter has to call UpdateInputEmail and UpdateTempUserInfoToView itself.
    connect(cbe_UserName, &QComboBox::textActivated, this, [this](const QString &AText) {
        if (FPresenter && !TrimmedInput(AText).isEmpty()) {
            FPresenter->UpdateInputEmail(TrimmedInput(AText));
            UpdateTempUserInfoToView();
        }
    });
    // Typing another e-mail drops the password typed for the previous one.
    connect(cbe_UserName->lineEdit(), &QLineEdit::textEdited, edt_Password, &QLineEdit::clear);
    connect(btn_Login, &QPushButton::clicked, this, &TFormLoginRegister1::DoLogin);
    connect(btn_Register, &QPushButton::clicked, this, &TFormLoginRegister1::DoRegist);
    // Ties the button to the agreement box. The Enter key does not go through the button, so
    // DoRegist tests the box again.
    connect(chk_Agreement, &QCheckBox::toggled, btn_Register, &QPushButton::setEnabled);
    connect(lbl_Register, &QPushButton::clicked, this, [this] { SwitchPanel2(TLoginDialogType::stRegister); });
    connect(lbl_ForgotPassword, &QPushButton::clicked, this, [this] {
        if (FPresenter)
            FPresenter->Manager().OpenForgotPasswordUrl();
    });
    // When the dialog was opened directly for sign-up with CfRegistOneMinute, there is no sign-in
    // step to return to, so the button closes the dialog. InitStringResource uses the same
    // condition for the caption and keyPressEvent for Escape; keep the three in step.
    connect(btn_Back, &QPushButton::clicked, this, [this] {
        if (!FPresenter || FPresenter->FLoginCallFrom == TLoginCallFrom::CfRegistOneMinute)
            reject();
        else
            SwitchPanel2(TLoginDialogType::stLogin);
    });

    // A default that can be replaced from outside, since DoAdditionClick calls whatever is stored
    // here and does nothing when it is empty.
    OnProxySetting = [](QWidget *AParent) {
        TFrmNetworkProxy proxy(AParent);
        proxy.exec();
    };

    SetFormSize(460, 430);
    // No standard buttons are requested because each panel brings its own.
    DoCreateInitia(TDialogButtonTypes{}, TDialogShortKeyTypes{StEscape}, true);
    if (BtnAddition()) {
        BtnAddition()->setVisible(true);
        BtnAddition()->setToolTip(MessageTable[msgProxySetting]);
    }
    // Has to follow the building of both panels, as it sets the text of widgets in each of them.
    InitStringResource();
}

/** The sign-up form, hidden until asked for. */
void TFormLoginRegister1::BuildRegisterPanel(QVBoxLayout *ARoot)
{
    Lay_Register = new QWidget(ContentArea());
    auto *reg = new QFormLayout(Lay_Register);
    Edt_RegEmail = new QLineEdit(Lay_Register);
    edt_RegPassword = PasswordEdit(Lay_Register);
    edt_Affirm = PasswordEdit(Lay_Register);
    Edt_TeamName = new QLineEdit(Lay_Register);
    LimitTextLength(Edt_TeamName, 100);
    Edt_WorkingTime = new QComboBox(Lay_Register);
    Edt_WorkingTime->setEditable(true);
    LimitTextLength(Edt_WorkingTime->lineEdit(), 10);
    Edt_Post = new QComboBox(Lay_Register);
    Edt_Post->setEditable(true);
    LimitTextLength(Edt_Post->lineEdit(), 50);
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
    // Starts disabled to match the unticked agreement box, since toggled fires on a change and not
    // for the initial state.
    btn_Register->setEnabled(false);
    btn_Back = new QPushButton(Lay_Register);
    DialogRows::Fill(buttons, {btn_Register, btn_Back});
    reg->addRow(buttons);
    ARoot->addWidget(Lay_Register);
    Lay_Register->hide();
}

// The dialog can go away while a request is still running. EndRequest then takes down the progress
// indicator that BeginRequest showed, and the callout is hidden so that it does not outlive its
// field.
TFormLoginRegister1::~TFormLoginRegister1()
{
    EndRequest();
    TPromptMessage::Hide();
}

// A presenter of another class leaves FPresenter null, a state the handlers test for before they
// use it.
void TFormLoginRegister1::SetPresenter(IMVPPresenter *APresenter)
{
    FPresenter = dynamic_cast<TLoginRegisterPresenter *>(APresenter);
    if (FPresenter) {
        // Filled once, most recent first; the last user's e-mail chosen with its picture.
        for (const auto &user : FPresenter->Manager().AllUsers())
            cbe_UserName->addItem(user->Email());
        cbe_UserName->setCurrentIndex(-1);
        if (const TUserInfo *last = FPresenter->Manager().LastUser()) {
            // If the last user's e-mail is not in the list, findText returns -1 and the box simply
            // stays without a selection.
            cbe_UserName->setCurrentIndex(cbe_UserName->findText(last->Email()));
            FPresenter->UpdateInputEmail(last->Email());
            UpdateTempUserInfoToView();
        }
    }
    // The constructor ran this without a presenter, which gives the Cancel caption. Now that
    // FLoginCallFrom can be read, the caption is chosen again.
    InitStringResource();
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
    btn_Back->setText(!FPresenter || FPresenter->FLoginCallFrom == TLoginCallFrom::CfRegistOneMinute
                          ? MessageTable[msgCancel]
                          : MessageTable[msgReturn]);
}

// Shows one panel and hides the other, and records the choice in the presenter, where
// keyPressEvent reads it to decide whether Enter signs in or signs up.
void TFormLoginRegister1::SwitchPanel2(TLoginDialogType ALoginType)
{
    if (FPresenter)
        FPresenter->FLoginType = ALoginType;
    TPromptMessage::Hide();
    const bool reg = ALoginType == TLoginDialogType::stRegister;
    Lay_Register->setVisible(reg);
    Lay_Login->setVisible(!reg);
    SetTitle(MessageTable[reg ? msgRegister : msgLogin]);
    // The two lists are filled on the first switch to sign-up; later switches find entries and
    // keep what the user has chosen.
    if (reg && Edt_Post->count() == 0) {
        Edt_Post->addItems(MessageTable[msgUserRegisterPostList].split(QLatin1Char(',')));
        Edt_WorkingTime->addItems(MessageTable[msgUserRegisterWorkExprienceList].split(QLatin1Char(',')));
        // Adding items to an empty combo box selects the first one. Resetting the index leaves
        // both fields blank, so no post or experience is sent that the user did not choose.
        Edt_Post->setCurrentIndex(-1);
        Edt_WorkingTime->setCurrentIndex(-1);
    }
    SetFormHeight(reg ? 520 : 430);
    (reg ? static_cast<QWidget *>(Edt_RegEmail) : cbe_UserName)->setFocus();
}

// Needs FPresenter to be set; both callers test it first.
void TFormLoginRegister1::UpdateTempUserInfoToView()
{
    // A stored account keeps no password: the field is left for the user.
    edt_Password->clear();
    const QImage &picture = FPresenter->TempUserInfo().AvatarBitmap();
    img_Avatar->SetPicture(picture.isNull() ? TUserInfo::DefaultAvatar() : picture);
}

void TFormLoginRegister1::ShowCallout(QWidget *AField, const QString &AMessage)
{
    TPromptMessage::Show(AField, AMessage);
}

// Marks the dialog busy until an answer arrives. Each answer handler must call EndRequest, and on
// failure must also enable its button again, because EndRequest does not know which button was
// used.
void TFormLoginRegister1::BeginRequest(QPushButton *AButton)
{
    TPromptMessage::Hide();
    FBusy = true;
    AButton->setEnabled(false);
    ProgressIndicator()->Show(this);
}

void TFormLoginRegister1::EndRequest()
{
    // Without a request of its own the dialog leaves the progress indicator alone, which makes the
    // call from the destructor harmless after a normal end.
    if (!FBusy)
        return;
    FBusy = false;
    ProgressIndicator()->Hide();
}

// Reached from the button and from the Enter key. FBusy keeps a second request out, as disabling
// the button would not stop the key.
void TFormLoginRegister1::DoLogin()
{
    if (FBusy || !FPresenter)
        return;
    const QString email = TrimmedInput(cbe_UserName->currentText());
    // The password is trimmed here just as in DoRegist, so the same typing gives the same password
    // at sign-up and at sign-in.
    const QString password = TrimmedInput(edt_Password->text());
    if (!FPresenter->ValidateLogin(email, password, [this](int AField, const QString &AMessage) {
            ShowCallout(AField == 0 ? static_cast<QWidget *>(cbe_UserName) : edt_Password, AMessage);
        }))
        return;
    BeginRequest(btn_Login);
    // The answer may come after the dialog has been destroyed. The guarded pointer turns null in
    // that case, and both handlers return before touching a member.
    QPointer<TFormLoginRegister1> self = this;
    FPresenter->UserLogin(
        email, password,
        [self](const QString &AMessage, TLoginHttpCode ACode) {
            if (!self)
                return;
            self->EndRequest();
            self->btn_Login->setEnabled(true);
            // For an abnormal account the message goes into a dialog of its own instead of a plain
            // alert. The view must be created before SetAlertText, which otherwise has no form to
            // write to.
            if (ACode == LhcAbnormalAccount) {
                TAbnormalAccountPresenter abnormal(self->FPresenter);
                abnormal.CreateView(self.data());
                abnormal.SetAlertText(AMessage);
                abnormal.Show();
                return;
            }
            if (!AMessage.isEmpty())
                TAlert::Ok(AMessage);
        },
        [self] {
            if (!self)
                return;
            self->EndRequest();
            self->done(mrOk);
        });
}

// Tests FBusy and the agreement box itself, because Enter calls it directly and because ticking
// the box during a request enables the button again.
void TFormLoginRegister1::DoRegist()
{
    if (FBusy || !FPresenter || !chk_Agreement->isChecked())
        return;
    const QString email = TrimmedInput(Edt_RegEmail->text());
    const QString password = TrimmedInput(edt_RegPassword->text());
    const QString affirm = TrimmedInput(edt_Affirm->text());
    if (!FPresenter->ValidateRegister(
            email, password,
            [this](int AField, const QString &AMessage) {
                QWidget *field = AField == 0 ? static_cast<QWidget *>(Edt_RegEmail)
                                 : AField == 1 ? static_cast<QWidget *>(edt_RegPassword)
                                               : edt_Affirm;
                ShowCallout(field, AMessage);
            },
            affirm))
        return;
    BeginRequest(btn_Register);
    const TRegisterUserRec rec{email, password, TrimmedInput(Edt_TeamName->text()),
                               TrimmedInput(Edt_WorkingTime->currentText()), TrimmedInput(Edt_Post->currentText())};
    QPointer<TFormLoginRegister1> self = this;
    FPresenter->UserRegister(
        rec,
        [self](const QString &AMessage) {
            if (!self)
                return;
            self->EndRequest();
            // The button follows the agreement box, which the user may have cleared while the
            // request was running, so it is not simply enabled as in DoLogin.
            self->btn_Register->setEnabled(self->chk_Agreement->isChecked());
            if (!AMessage.isEmpty())
                TAlert::Ok(AMessage);
        },
        [self] {
            if (!self)
                return;
            self->EndRequest();
            self->done(mrOk);
        });
}

void TFormLoginRegister1::DoAdditionClick()
{
    if (OnProxySetting)
        OnProxySetting(this);
}

// Enter submits the visible panel. Escape on the sign-up panel goes back to sign-in, unless the
// dialog was opened just for sign-up; elsewhere the base class handles it.
void TFormLoginRegister1::keyPressEvent(QKeyEvent *AEvent)
{
    const bool reg = FPresenter && FPresenter->FLoginType == TLoginDialogType::stRegister;
    if (AEvent->key() == Qt::Key_Tab)
        TPromptMessage::Hide();
    if (AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter) {
        if (reg)
            DoRegist();
        else
            DoLogin();
        return;
    }
    if (AEvent->key() == Qt::Key_Escape && reg && FPresenter->FLoginCallFrom != TLoginCallFrom::CfRegistOneMinute) {
        SwitchPanel2(TLoginDialogType::stLogin);
        return;
    }
    TFrm_Dialog::keyPressEvent(AEvent);
}

// Asks nothing when closing was already confirmed, when no presenter is set, when the caller did
// not want the question, or when CheckLogin reports a user. Otherwise a Yes is remembered in
// FCloseConfirmed, so a further pass through done does not ask twice.
bool TFormLoginRegister1::MayClose()
{
    if (FCloseConfirmed || !FPresenter || !FPresenter->FCloseBeforeAlert || FPresenter->Manager().CheckLogin(false))
        return true;
    TAlert::YesNo(MessageTable[msgUserLogoutCloseApp]);
    FCloseConfirmed = TAlert::LastResult() == arYes;
    return FCloseConfirmed;
}

// QDialog sends both accept and reject through done, so the question needs to be asked in this one
// place. Returning without the base call keeps the dialog open.
void TFormLoginRegister1::done(int AResult)
{
    // Every way out but a success (Escape, the close box, Cancel) asks first.
    if (AResult != mrOk && !MayClose())
        return;
    TFrm_Dialog::done(AResult);
}

// ---------------------------------------------------------------- account picture

namespace {

/** The picture without colour, its transparency kept. */
QImage GreyCopy(const QImage &APicture)
{
    // The conversion gives every pixel 32 bits with colours not multiplied by alpha, which the
    // cast to QRgb and the qGray formula rely on. Opaque pure red gives (255 * 11) / 32 = 87, so
    // it becomes 87, 87, 87 with alpha 255. A null picture has height 0 and passes through
    // unchanged.
    QImage grey = APicture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < grey.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            const int g = qGray(line[x]);
            line[x] = qRgba(g, g, g, qAlpha(line[x]));
        }
    }
    return grey;
}

} // namespace

TAvatarBox::TAvatarBox(QWidget *AParent)
    : QWidget(AParent)
{
    setAttribute(Qt::WA_Hover);
}

// The grey copy is made once here rather than on each repaint.
void TAvatarBox::SetPicture(const QImage &APicture)
{
    FColoured = APicture;
    FGrey = GreyCopy(APicture);
    update();
}

void TAvatarBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // A one-pixel pen is centred on its path, so the half-pixel inset keeps the border sharp and
    // inside the widget. At 64 by 64 the frame runs from 0.5 to 63.5, and the picture below is
    // scaled into the 62 by 62 pixels within it.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QColor(0xB9, 0xB9, 0xB9));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(frame, 3, 3);
    const QImage &picture = ShownPicture();
    if (!picture.isNull())
        p.drawImage(QRectF(rect()).adjusted(1, 1, -1, -1), picture);
}

// Entering and leaving both ask for a repaint, so that paintEvent calls ShownPicture again for the
// new hover state.
void TAvatarBox::enterEvent(QEnterEvent *AEvent)
{
    QWidget::enterEvent(AEvent);
    update();
}

void TAvatarBox::leaveEvent(QEvent *AEvent)
{
    QWidget::leaveEvent(AEvent);
    update();
}

// ---------------------------------------------------------------- abnormal account

void TAbnormalAccountPresenter::SetAlertText(const QString &AAlertText)
{
    if (auto *form = qobject_cast<TFormAbnormalAccount1 *>(ViewObject()))
        form->SetAlertText(AAlertText);
}

IMVPView *TAbnormalAccountPresenter::DoCreateView(QObject *AParent)
{
    return new TFormAbnormalAccount1(qobject_cast<QWidget *>(AParent));
}

TFormAbnormalAccount1::TFormAbnormalAccount1(QWidget *AParent)
    : TFrm_Dialog(AParent)
{
    auto *root = new QVBoxLayout(ContentArea());
    root->setContentsMargins(40, 30, 40, 20);
    Lbl_Title = new QLabel(ContentArea());
    QFont heading = Lbl_Title->font();
    // The heading scales with the font in use: 10 points become 16.
    heading.setPointSizeF(heading.pointSizeF() * 1.6);
    heading.setBold(true);
    Lbl_Title->setFont(heading);
    Lbl_Text = new QLabel(ContentArea());
    Lbl_Text->setWordWrap(true);
    // The message comes from the answer to a request, so it is shown literally and any markup in
    // it is not interpreted.
    Lbl_Text->setTextFormat(Qt::PlainText);
    Lbl_Text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    root->addWidget(Lbl_Title, 0, Qt::AlignHCenter);
    root->addSpacing(16);
    root->addWidget(Lbl_Text, 1);
    SetFormSize(600, 400);
    DoCreateInitia(TDialogButtonTypes{BtOk}, TDialogShortKeyTypes{StReturn, StEscape}, true);
    InitStringResource();
}

void TFormAbnormalAccount1::InitStringResource()
{
    SetTitle(MessageTable[msgUserAbnormalAccountCaption]);
    Lbl_Title->setText(MessageTable[msgUserAbnormalAccountTitle]);
}

void TFormAbnormalAccount1::SetAlertText(const QString &AAlertText)
{
    Lbl_Text->setText(AAlertText);
}

// ---------------------------------------------------------------- welcome view

TWelcomePresenter::TWelcomePresenter(TUserManager &AManager, QObject *AOwner)
    : TMVPPresenter(AOwner)
    , FManager(AManager)
{
}

TFormWelcome1 *TWelcomePresenter::Form() const
{
    return qobject_cast<TFormWelcome1 *>(ViewObject());
}

IMVPView *TWelcomePresenter::DoCreateView(QObject *AParent)
{
    return new TFormWelcome1(qobject_cast<QWidget *>(AParent));
}

// Replaces the welcome panel, which the form's constructor selects, with the one requested in
// FWelcomeType.
void TWelcomePresenter::DoViewCreated()
{
    Form()->SwitchPanel(FWelcomeType);
}

// Starts sign-in or sign-up from the welcome view. A sign-in closes the view, while a sign-up
// keeps it open and moves it to the start panel, which greets the new user.
void TWelcomePresenter::DoUserLoginOrRegister(bool AIsLogin)
{
    // The reset comes before the settings below, so that they are the last ones written before the
    // manager opens the dialog.
    FManager.ResetLoginModeSetting();
    // The welcome view asks its own question when it is closed without a user.
    FManager.LoginSetting().IsCloseBeforeAlert = false;
    // The callbacks may run after the welcome view was closed. They test the presenter through the
    // guarded pointer and then its form, as either can be gone.
    QPointer<TWelcomePresenter> self = this;
    if (AIsLogin) {
        FManager.Login([self] {
            if (self && self->Form())
                self->Form()->accept();
        }, nullptr);
    } else {
        FManager.LoginSetting().ShowRegisterPanel = true;
        FManager.LoginSetting().RegisterCompleteAlert = false;
        FManager.RegisterUsers([self] {
            if (self && self->Form())
                self->Form()->SwitchPanel(TWelcomeType::WtStartUse);
        }, nullptr);
    }
}

TFormWelcome1::TFormWelcome1(QWidget *AParent)
    : TFrm_Dialog(AParent)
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
    // A line of text like the two above it: no margins of its own to indent it.
    group->setContentsMargins(0, 0, 0, 0);
    Text1 = LinkButton(Layout3);
    group->addWidget(Text1);
    group->addWidget(new QLabel(MessageTable[msgUserWelcomeStartThrid], Layout3));
    start->addWidget(Layout3);
    // The line with the group link is meant for the Chinese locale. The locale is read once, when
    // the form is built.
    Layout3->setVisible(LanguageManager().CurrentLocale() == mslChinese);
    Btn_Start = new QPushButton(Lay_Start);
    start->addWidget(Btn_Start, 0, Qt::AlignHCenter);
    root->addWidget(Lay_Start);

    connect(Btn_Login, &QPushButton::clicked, this, [this] {
        if (FPresenter)
            FPresenter->DoUserLoginOrRegister(true);
    });
    connect(Btn_Register, &QPushButton::clicked, this, [this] {
        if (FPresenter)
            FPresenter->DoUserLoginOrRegister(false);
    });
    connect(Btn_Start, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(Text1, &QPushButton::clicked, this, [this] {
        if (FPresenter)
            FPresenter->Manager().OpenQQGroupUrl();
    });

    SetFormSize(630, 440);
    DoCreateInitia(TDialogButtonTypes{}, TDialogShortKeyTypes{StEscape}, true);
    InitStringResource();
    // FPresenter is still null here, so this first switch does not overwrite the type that the
    // caller stored in the presenter; DoViewCreated applies that one later.
    SwitchPanel(TWelcomeType::WtWelcome);
}

void TFormWelcome1::SetPresenter(IMVPPresenter *APresenter)
{
    FPresenter = dynamic_cast<TWelcomePresenter *>(APresenter);
}

void TFormWelcome1::InitStringResource()
{
    Lbl_First->setText(MessageTable[msgUserWelcomHomeFirst]);
    Btn_Register->setText(MessageTable[msgUserWelcomeRegister]);
    Btn_Login->setText(MessageTable[msgUserWelcomeLogin]);
    Btn_Start->setText(MessageTable[msgYesIKnow]);
}

// Can be called with or without a presenter. The start panel's texts are rebuilt on each switch to
// it, because the current user is known only after sign-up has succeeded.
void TFormWelcome1::SwitchPanel(TWelcomeType AWelcomeType)
{
    FWelcomeType = AWelcomeType;
    if (FPresenter)
        FPresenter->FWelcomeType = AWelcomeType;
    SetTitle(MessageTable[msgUserWelcomeCaption]);
    const bool start = AWelcomeType == TWelcomeType::WtStartUse;
    Lay_Start->setVisible(start);
    Lay_Welcome->setVisible(!start);
    if (start) {
        const TUserInfo *user = FPresenter ? FPresenter->Manager().CurrentUser() : nullptr;
        // Every %s in the message is replaced by the e-mail, or by nothing when no user is signed
        // in.
        Lbl_Fourth->setText(
            QString(MessageTable[msgUserWelcomeStartFirst]).replace(QStringLiteral("%s"), user ? user->Email() : QString()));
        // An invitation without its group number invites nowhere: it is left out then.
        const QString group = FPresenter ? FPresenter->Manager().ChatGroupNumber : QString();
        Text1->setText(QString(MessageTable[msgUserWelcomeStartContent]).replace(QStringLiteral("%s"), group));
        Text1->setVisible(!group.isEmpty());
    }
}

// GetCanClose of the presenter decides whether the question is needed; after it, any answer but OK
// keeps the view open.
bool TFormWelcome1::MayClose()
{
    if (!FPresenter || FPresenter->GetCanClose())
        return true;
    TAlert::OkCanel(MessageTable[msgUserNotLoginAppQuit]);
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
        TUserInfoPresenter presenter(FManager);
        // The manager knows the presenter before its view exists, to close it on a logout.
        if (ABeforeProc)
            ABeforeProc(&presenter);
        presenter.CreateView(ActiveWindowOr(nullptr));
        presenter.Show();
    }
    // Runs after the block has destroyed the presenter, so a pointer taken in ABeforeProc is no
    // longer valid by now.
    if (ABackProc)
        ABackProc();
}

void TDesktopUserDisplay::ShowWelcome(TWelcomeType AWelcomeType, const std::function<void()> &ABackProc)
{
    {
        TWelcomePresenter presenter(FManager);
        // Set before CreateView, since DoViewCreated reads it to choose the panel.
        presenter.FWelcomeType = AWelcomeType;
        presenter.CreateView(ActiveWindowOr(nullptr));
        presenter.Show();
    }
    if (ABackProc)
        ABackProc();
}

// The three presenter fields are filled before the view is created: FLoginType selects the panel,
// FLoginCallFrom the caption of the back button, and FCloseBeforeAlert whether leaving without a
// user asks first.
void TDesktopUserDisplay::ShowLogin(TLoginCallFrom ACallFrom, TLoginDialogType ALoginType,
                                    const std::function<void(bool)> &ABackProc, bool ACloseBeforeAlert)
{
    bool registered = false;
    {
        TLoginRegisterPresenter presenter(FManager);
        presenter.FLoginCallFrom = ACallFrom;
        presenter.FLoginType = ALoginType;
        presenter.FCloseBeforeAlert = ACloseBeforeAlert;
        presenter.CreateView(ActiveWindowOr(nullptr));
        presenter.Show();
        // Copied out while the presenter still exists, as the callback runs after its end. It
        // stays false after a plain sign-in or a cancelled dialog, so ABackProc learns of a new
        // account and not of success in general.
        registered = presenter.FIsNewRegisterUser;
    }
    if (ABackProc)
        ABackProc(registered);
}
