// The sign-in and registration dialog and the welcome view, driven through their
// widgets against the local service.
#include "CloudTestSupport.h"
#include "ZvLocalService.h"

#include <EnglishMessageTexts.h>
#include <ScopedLanguage.h>
#include <cloud/accounts/FormAccountDialogs.h>
#include <controls/UEntryLimits.h>
#include <controls/UPromptWindows.h>
#include <foundation/UMessageTable.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QScopeGuard>
#include <QTimer>

using namespace cloudtest;

namespace {

// Drives real widgets as a user would: OpenLogin shows the dialog, TypeInto and QTest clicks act
// on it, and Boxes collects the message texts and supplies the answers. Expectations right after a
// click cover what happens at once; results of a request need WaitFor, which lets the event loop
// run.
class AccountDialogsTest : public AccountServiceTest
{
protected:
    // The callout is reached through static functions and not owned by the fixture, so it is
    // hidden here or the next test could read its text.
    void TearDown() override
    {
        TPromptMessage::Hide();
        AccountServiceTest::TearDown();
    }

    /** The dialog over a presenter of this test's manager, shown (not modal). */
    TFormLoginRegister1 &OpenLogin(TLoginDialogType AType = TLoginDialogType::stLogin,
                                   TLoginCallFrom AFrom = TLoginCallFrom::CfSingleRegist)
    {
        // Replaces any earlier presenter. The returned reference must not be used after CloseLogin
        // or another OpenLogin, since both drop the presenter the dialog belongs to.
        Presenter = std::make_unique<TLoginRegisterPresenter>(*Manager);
        // Origin and type are set before CreateView, so they are in place while the view is built.
        Presenter->FLoginCallFrom = AFrom;
        Presenter->FLoginType = AType;
        Presenter->CreateView(nullptr);
        TFormLoginRegister1 *dialog = Presenter->Form();
        dialog->show();
        // EXPECT rather than ASSERT, because googletest's fatal assertions need a function that
        // returns void.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog, zvtest::WaitCeilingMs));
        return *dialog;
    }
    void CloseLogin() { Presenter.reset(); }

    static void TypeInto(QWidget *AWidget, const QString &AText)
    {
        // The click gives the field the focus. The text is inserted into whatever the field
        // already holds, so tests clear a field before typing a new value.
        QTest::mouseClick(AWidget, Qt::LeftButton);
        QTest::keyClicks(AWidget, AText);
    }
    /** The shared busy indicator stands over the dialog. */
    static bool BusyOver(QWidget &AForm)
    {
        // One indicator serves all windows, so being visible is not enough: its parent must be
        // this very form.
        QWidget *indicator = ProgressIndicator()->Indicator();
        return indicator && indicator->isVisible() && indicator->parentWidget() == &AForm;
    }
    /** Runs AOnShown on the first visible window of type T that comes up (a modal one
     *  included), from the event loop. */
    template <class T>
    static void WhenShown(const std::function<void(T &)> &AOnShown)
    {
        // Call this before the action that opens the window. A modal window keeps its caller
        // waiting in a nested event loop, and the timer still fires there. AOnShown is captured by
        // value because this function returns long before that.
        auto *timer = new QTimer;
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, [timer, AOnShown] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *t = qobject_cast<T *>(w); t && t->isVisible()) {
                    // Stopped before the callback, which may itself run the event loop and would
                    // otherwise be entered a second time. deleteLater is needed because the timer
                    // is still emitting the signal being handled.
                    timer->stop();
                    timer->deleteLater();
                    AOnShown(*t);
                    return;
                }
        });
        timer->start();
    }
    /** What the callout shows now (empty when none). */
    static QString Callout()
    {
        // An existing but hidden callout counts as none, so a test can also check that nothing was
        // said.
        TPromptMessage *p = TPromptMessage::Current();
        return p && p->isVisible() ? p->TextLabel()->text() : QString();
    }

    // Declared before the presenter, so it is destroyed after it.
    TEnglishMessageTexts English;
    std::unique_ptr<TLoginRegisterPresenter> Presenter;
};

} // namespace

TEST_F(AccountDialogsTest, BothValidatorsCheckTheirRulesInOrder)
{
    TUserManager &m = MakeManager();
    // This account is really signed in, which makes the second case fail at login while
    // registration finds nothing wrong with the same input.
    const QString signedIn = UniqueEmail("in");
    SeedUser(signedIn, QStringLiteral("right-pw"));
    TUserInfo user;
    ASSERT_TRUE(SignIn(user, signedIn, QStringLiteral("right-pw")).Success);
    TLoginRegisterPresenter presenter(m);
    struct TCase {
        QString Email, Password, Affirm;
        // Index of the refused field: 0 for the e-mail, 1 for the password, 2 for the repeated
        // password, and -1 when the input is accepted and no message is given.
        int LoginField;
        QString LoginMessage;
        int RegisterField;
        QString RegisterMessage;
    } cases[] = {
        {"not-an-email", "secret", "secret", 0, "Please enter a valid email address", 0, "Invalid email address"},
        {signedIn, "secret", "secret", 0, "The account has logged in.", -1, ""},
        {"a@b.test", "", "", 1, "Password required.", 1, "The password must be at least 6 characters"},
        {"a@b.test", "12345", "12345", 1, "The password must be at least 6 characters", 1,
         "The password must be at least 6 characters"},
        {"a@b.test", "123456", "123456", -1, "", -1, ""},
        {"a@b.test", "(12345", "(12345", 1, "The password must be at least 6 characters", 1,
         "Password should not contain characters like \"()\""},
        {"a@b.test", "123456", "1234567", -1, "", 2, "Passwords do not match"},
    };
    // Each row goes through both validators. The last one shows the difference: "123456" against
    // "1234567" passes at login, which takes no repetition, and fails registration at field 2.
    for (const TCase &c : cases) {
        int field = -1;
        QString message;
        const auto proc = [&](int AField, const QString &AMessage) { field = AField, message = AMessage; };
        EXPECT_EQ(presenter.ValidateLogin(c.Email, c.Password, proc), c.LoginField < 0) << c.Email.toStdString();
        EXPECT_EQ(field, c.LoginField) << c.Email.toStdString() << " " << c.Password.toStdString();
        EXPECT_EQ(message, c.LoginMessage);
        // Reset between the two calls, or a registration that passes without calling proc would
        // show the login's result.
        field = -1, message.clear();
        EXPECT_EQ(presenter.ValidateRegister(c.Email, c.Password, proc, c.Affirm), c.RegisterField < 0);
        EXPECT_EQ(field, c.RegisterField) << c.Email.toStdString() << " " << c.Password.toStdString();
        EXPECT_EQ(message, c.RegisterMessage);
    }
}

TEST_F(AccountDialogsTest, TypingAStoredAccountAndPasswordSignsInAndCloses)
{
    TUserManager &m = MakeManager();
    const QString email = UniqueEmail("dlg");
    SeedUser(email, QStringLiteral("right-pw"));
    TFormLoginRegister1 &form = OpenLogin();
    // A wrong e-mail is refused at its field without a request.
    TypeInto(form.cbe_UserName, QStringLiteral("nobody"));
    TypeInto(form.edt_Password, QStringLiteral("right-pw"));
    QTest::mouseClick(form.btn_Login, Qt::LeftButton);
    // Checked without waiting, since this refusal comes from the dialog itself and not from the
    // service.
    EXPECT_EQ(Callout(), QStringLiteral("Please enter a valid email address"));
    EXPECT_TRUE(form.btn_Login->isEnabled());

    form.cbe_UserName->lineEdit()->clear();
    TypeInto(form.cbe_UserName, email);
    EXPECT_TRUE(form.edt_Password->text().isEmpty()); // typing the e-mail emptied it
    TypeInto(form.edt_Password, QStringLiteral("wrong-pw"));
    // Return in the password field must start the sign-in just as the button does.
    QTest::keyClick(form.edt_Password, Qt::Key_Return);
    // The button is disabled while the request is under way, so the same sign-in cannot be sent
    // twice; the answer enables it again.
    EXPECT_FALSE(form.btn_Login->isEnabled());
    EXPECT_TRUE(BusyOver(form)); // while the request runs
    ASSERT_TRUE(zvtest::WaitFor([&] { return !Boxes.Texts.isEmpty(); }));
    EXPECT_EQ(Boxes.Texts.last(), QStringLiteral("Wrong e-mail or password."));
    EXPECT_TRUE(form.btn_Login->isEnabled());
    EXPECT_FALSE(BusyOver(form));
    EXPECT_TRUE(form.isVisible());

    form.edt_Password->clear();
    TypeInto(form.edt_Password, QStringLiteral("right-pw"));
    QTest::mouseClick(form.btn_Login, Qt::LeftButton);
    EXPECT_TRUE(BusyOver(form));
    // Success closes the dialog with mrOk, so waiting for the result also waits for the service's
    // answer.
    ASSERT_TRUE(zvtest::WaitFor([&] { return form.result() == mrOk; }));
    EXPECT_FALSE(BusyOver(form));
    ASSERT_NE(m.CurrentUser(), nullptr);
    EXPECT_EQ(m.CurrentUser()->Email(), email);
    CloseLogin();

    // Next time the stored e-mail is offered first.
    m.Logout();
    // A new presenter and dialog, so the e-mail must come from what the manager stored at the
    // earlier sign-in; it is both the current text and the first item.
    TFormLoginRegister1 &again = OpenLogin();
    EXPECT_EQ(again.cbe_UserName->currentText(), email);
    EXPECT_EQ(again.cbe_UserName->itemText(0), email);
}

TEST_F(AccountDialogsTest, TheServicesRefusalsAreShownInTheInterfacesLanguage)
{
    // Stays in force until the end of the test and so covers both dialogs below.
    TScopedLanguage chinese(QStringLiteral("Chinese"));
    ASSERT_TRUE(chinese.Loaded);
    MakeManager();
    const QString email = UniqueEmail("zh");
    SeedUser(email, QStringLiteral("right-pw"));
    TFormLoginRegister1 &form = OpenLogin();
    TypeInto(form.cbe_UserName, email);
    TypeInto(form.edt_Password, QStringLiteral("wrong-pw"));
    QTest::mouseClick(form.btn_Login, Qt::LeftButton);
    ASSERT_TRUE(zvtest::WaitFor([&] { return !Boxes.Texts.isEmpty(); }));
    // Comparing the whole list also proves that there was exactly one box.
    EXPECT_EQ(Boxes.Texts, QStringList{QStringLiteral("邮箱或密码错误。")});
    CloseLogin();

    // Registering an e-mail someone has already.
    Boxes.Texts.clear();
    TFormLoginRegister1 &reg = OpenLogin(TLoginDialogType::stRegister, TLoginCallFrom::CfRegistOneMinute);
    TypeInto(reg.Edt_RegEmail, email);
    // Seven characters without parentheses pass the dialog's own checks, so the refusal has to
    // come from the service.
    TypeInto(reg.edt_RegPassword, QStringLiteral("pass-12"));
    TypeInto(reg.edt_Affirm, QStringLiteral("pass-12"));
    // QTest clicks the centre of a widget by default; this point near the left edge, at half the
    // height, lands on the check box itself.
    QTest::mouseClick(reg.chk_Agreement, Qt::LeftButton, {}, QPoint(5, reg.chk_Agreement->height() / 2));
    QTest::mouseClick(reg.btn_Register, Qt::LeftButton);
    // The list was emptied above, or the text of the first refusal would end this wait at once.
    ASSERT_TRUE(zvtest::WaitFor([&] { return !Boxes.Texts.isEmpty(); }));
    EXPECT_EQ(Boxes.Texts, QStringList{QStringLiteral("该邮箱地址已注册。")});
    EXPECT_TRUE(reg.btn_Register->isEnabled());
}

TEST_F(AccountDialogsTest, AnAbnormalAccountShowsTheServiceTextAndKeepsTheDialog)
{
    MakeManager();
    const QString email = UniqueEmail("frozen");
    SeedUser(email, QStringLiteral("right-pw"));
    // The local service marks the account as abnormal and confirms with code 0. A reply without a
    // code reads as -1, so a failed setup stops the test here.
    ASSERT_EQ(zvtest::FetchJson(Service->Api("/test/seed/abnormal"),
                                Form({{"email", email}, {"message", "Frozen for review."}}))
                  .value("code")
                  .toInt(-1),
              0);
    TFormLoginRegister1 &form = OpenLogin();
    TypeInto(form.cbe_UserName, email);
    TypeInto(form.edt_Password, QStringLiteral("right-pw"));
    // The flags start at the opposite of what is expected, so they cannot pass unless the callback
    // has filled them in.
    struct {
        bool Shown = false;
        QString Caption, Heading, Text;
        QSize Size;
        bool SignInBusy = true, SignInVisible = false;
    } seen;
    // Registered before the click that leads to the box. Everything is copied out while the box is
    // open, since it is gone by the time the expectations run.
    WhenShown<TFormAbnormalAccount1>([&](TFormAbnormalAccount1 &AAlert) {
        seen = {true,
                AAlert.Title(),
                AAlert.Lbl_Title->text(),
                AAlert.Lbl_Text->text(),
                AAlert.ContentArea()->size(),
                BusyOver(form),
                form.isVisible()};
        QTest::keyClick(&AAlert, Qt::Key_Return);
    });
    QTest::mouseClick(form.btn_Login, Qt::LeftButton);
    ASSERT_TRUE(zvtest::WaitFor([&] { return seen.Shown; }));
    EXPECT_EQ(seen.Caption, QStringLiteral("Abnormal account"));
    EXPECT_EQ(seen.Heading, QStringLiteral("Sorry"));
    EXPECT_EQ(seen.Text, QStringLiteral("Frozen for review."));
    EXPECT_FALSE(seen.SignInBusy); // the indicator went before the box came
    EXPECT_TRUE(seen.SignInVisible);
    EXPECT_TRUE(Boxes.Texts.isEmpty()); // no plain alert besides it
    // Enter closed the box and the sign-in dialog stays for another try.
    EXPECT_TRUE(zvtest::WaitFor([] {
        // topLevelWidgets lists hidden windows too, so this waits until the box has been destroyed
        // and not merely hidden.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<TFormAbnormalAccount1 *>(w))
                return false;
        return true;
    }));
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.btn_Login->isEnabled());
    // The password was right, yet an abnormal account must not leave a current user behind.
    EXPECT_EQ(Manager->CurrentUser(), nullptr);
}

TEST_F(AccountDialogsTest, RegistrationNeedsTheAgreementAndClosesAsANewUser)
{
    TUserManager &m = MakeManager();
    TFormLoginRegister1 &form = OpenLogin(TLoginDialogType::stRegister, TLoginCallFrom::CfRegistOneMinute);
    EXPECT_TRUE(form.Lay_Register->isVisible());
    EXPECT_FALSE(form.Lay_Login->isVisible());
    EXPECT_EQ(form.btn_Back->text(), QStringLiteral("Cancel"));
    const QString email = UniqueEmail("newuser");
    TypeInto(form.Edt_RegEmail, email);
    // Exactly six characters, so the length rule is met and the parenthesis is the one thing left
    // to refuse.
    TypeInto(form.edt_RegPassword, QStringLiteral("pass(1"));
    TypeInto(form.edt_Affirm, QStringLiteral("pass(1"));
    EXPECT_FALSE(form.btn_Register->isEnabled());
    QTest::keyClick(form.edt_Affirm, Qt::Key_Return);
    EXPECT_TRUE(Callout().isEmpty()); // Enter without the agreement does nothing
    QTest::mouseClick(form.chk_Agreement, Qt::LeftButton, {}, QPoint(5, form.chk_Agreement->height() / 2));
    ASSERT_TRUE(form.btn_Register->isEnabled());
    QTest::mouseClick(form.btn_Register, Qt::LeftButton);
    // The password rules run on submission: ticking the agreement enabled the button although the
    // password was still unacceptable.
    EXPECT_EQ(Callout(), QStringLiteral("Password should not contain characters like \"()\""));
    // Both fields are emptied because TypeInto adds to the existing text.
    form.edt_RegPassword->clear();
    form.edt_Affirm->clear();
    TypeInto(form.edt_RegPassword, QStringLiteral("pass-12"));
    TypeInto(form.edt_Affirm, QStringLiteral("pass-12"));
    QTest::mouseClick(form.btn_Register, Qt::LeftButton);
    EXPECT_FALSE(form.btn_Register->isEnabled());
    EXPECT_TRUE(BusyOver(form));
    ASSERT_TRUE(zvtest::WaitFor([&] { return form.result() == mrOk; }));
    EXPECT_FALSE(BusyOver(form));
    // Tells the caller that this mrOk came from a new registration and not from an ordinary
    // sign-in; the welcome view's test passes the same flag on.
    EXPECT_TRUE(Presenter->FIsNewRegisterUser);
    ASSERT_NE(m.CurrentUser(), nullptr);
    EXPECT_EQ(m.CurrentUser()->Email(), email);
}

// The sign-up's names stop at their limits and say so; nothing typed is cut unseen.
TEST_F(AccountDialogsTest, TheSignUpsNamesStopAtTheirLimitsAndSaySo)
{
    TScopedLanguage english;
    ASSERT_TRUE(english.Loaded);
    MakeManager();
    TFormLoginRegister1 &form = OpenLogin(TLoginDialogType::stRegister, TLoginCallFrom::CfRegistOneMinute);
    // Two of the fields are editable combo boxes, so their inner line edits are what is typed into
    // and compared.
    const struct
    {
        QLineEdit *Field;
        int Limit;
    } fields[] = {{form.Edt_TeamName, 100}, {form.Edt_WorkingTime->lineEdit(), 10}, {form.Edt_Post->lineEdit(), 50}};
    for (const auto &f : fields) {
        SCOPED_TRACE(f.Limit);
        // Types four characters too many, for example 14 into the field limited to 10. The first
        // 10 must stay, and the note must name this field and its limit.
        TypeInto(f.Field, QString(f.Limit + 4, QLatin1Char('n')));
        EXPECT_EQ(f.Field->text(), QString(f.Limit, QLatin1Char('n')));
        ASSERT_NE(TFieldNote::Current(), nullptr);
        EXPECT_EQ(TFieldNote::Current()->Field(), f.Field);
        EXPECT_EQ(TFieldNote::Current()->Text(), FormatMsg(msgTextEntryTooLong, {f.Limit}));
        // The note is shared by all fields, so it is hidden or the next round could find this one.
        TFieldNote::Hide();
    }
}

TEST_F(AccountDialogsTest, ThePictureTurnsColouredUnderTheMouse)
{
    MakeManager();
    TFormLoginRegister1 &form = OpenLogin();
    QImage red(32, 32, QImage::Format_ARGB32);
    red.fill(QColor(220, 30, 30));
    form.img_Avatar->SetPicture(red);
    // Samples the middle pixel of the picture as painted now, well away from the frame line at its
    // edge.
    const auto centre = [&] {
        const QImage shot = form.img_Avatar->grab().toImage();
        return shot.pixelColor(shot.width() / 2, shot.height() / 2);
    };
    QTest::mouseMove(form.btn_Login);
    // Saturation 0 means a pure grey, so the red picture is drawn without colour while the mouse
    // is elsewhere.
    EXPECT_EQ(centre().saturation(), 0);
    QTest::mouseMove(form.img_Avatar);
    // The widget learns of the mouse through events, so the test waits up to ten seconds for them
    // before it samples the colour.
    ASSERT_TRUE(zvtest::WaitFor([&] { return form.img_Avatar->underMouse(); }, 10000));
    // The bounds leave room around the original 220, 30, 30 for scaling and smoothing, yet no grey
    // could meet both.
    EXPECT_GT(centre().red(), 180);
    EXPECT_LT(centre().green(), 80);
    QTest::mouseMove(form.btn_Login);
    ASSERT_TRUE(zvtest::WaitFor([&] { return !form.img_Avatar->underMouse(); }, 10000));
    EXPECT_EQ(centre().saturation(), 0);
    // The frame's grey line runs round the picture.
    const QImage shot = form.img_Avatar->grab().toImage();
    // The middle of the top row belongs to the frame and not to the picture.
    EXPECT_EQ(shot.pixelColor(shot.width() / 2, 0).name(), QStringLiteral("#b9b9b9"));
}

TEST_F(AccountDialogsTest, ClosingWithoutAUserAsksFirst)
{
    MakeManager();
    TFormLoginRegister1 &form = OpenLogin();
    // The answer is set before the key press, because the question is asked and answered while
    // Escape is being handled.
    Boxes.Answers = {arNo};
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_TRUE(form.isVisible());
    // Exactly one question; ASSERT also guards the index access that follows.
    ASSERT_EQ(Boxes.Texts.size(), 1);
    EXPECT_EQ(Boxes.Texts[0], MessageTable[msgUserLogoutCloseApp]);
    Boxes.Answers = {arYes};
    QTest::keyClick(&form, Qt::Key_Escape);
    // The same key closes the dialog once the answer is yes, although still nobody has signed in.
    EXPECT_FALSE(form.isVisible());
}

TEST_F(AccountDialogsTest, RegisteringFromTheWelcomeViewShowsTheStartPanel)
{
    TUserManager &m = MakeManager();
    const QString email = UniqueEmail("welcome");
    // The sign-in dialog the welcome view opens: the real one, driven by the user.
    Display->OnLogin = [&](TLoginDialogType AType) {
        // Runs inside the click on the welcome view's button, so it has to finish the whole
        // registration before it returns, as a modal dialog would.
        EXPECT_EQ(AType, TLoginDialogType::stRegister);
        EXPECT_EQ(Display->LastCallFrom, TLoginCallFrom::CfRegistOneMinute);
        TFormLoginRegister1 &form = OpenLogin(AType, Display->LastCallFrom);
        TypeInto(form.Edt_RegEmail, email);
        TypeInto(form.edt_RegPassword, QStringLiteral("pass-12"));
        TypeInto(form.edt_Affirm, QStringLiteral("pass-12"));
        QTest::mouseClick(form.chk_Agreement, Qt::LeftButton, {}, QPoint(5, form.chk_Agreement->height() / 2));
        QTest::mouseClick(form.btn_Register, Qt::LeftButton);
        EXPECT_TRUE(zvtest::WaitFor([&] { return form.result() == mrOk; }));
        // Read before CloseLogin, which destroys the presenter holding the flag.
        const bool registered = Presenter->FIsNewRegisterUser;
        CloseLogin();
        return registered;
    };
    TWelcomePresenter presenter(m);
    presenter.CreateView(nullptr);
    TFormWelcome1 &welcome = *presenter.Form();
    welcome.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&welcome, zvtest::WaitCeilingMs));
    EXPECT_TRUE(welcome.Lay_Welcome->isVisible());
    EXPECT_FALSE(welcome.Layout3->isVisible()); // English: no chat-group row

    // Closing before anyone signed in asks; Cancel keeps the view.
    QTest::keyClick(&welcome, Qt::Key_Escape);
    EXPECT_TRUE(welcome.isVisible());
    // value(0) gives an empty text when no box came, so the expectation fails without an index out
    // of range.
    EXPECT_EQ(Boxes.Texts.value(0), MessageTable[msgUserNotLoginAppQuit]);

    QTest::mouseClick(welcome.Btn_Register, Qt::LeftButton);
    // No wait is needed: the click returned after OnLogin had reported a new user, and the view
    // has switched to its start panel by then.
    EXPECT_EQ(welcome.WelcomeType(), TWelcomeType::WtStartUse);
    EXPECT_TRUE(welcome.Lay_Start->isVisible());
    EXPECT_EQ(welcome.Lbl_Fourth->text(), QStringLiteral("Welcome, %1!").arg(email));
    EXPECT_TRUE(Display->Welcomes.isEmpty()); // the same window, no second welcome
    QTest::mouseClick(welcome.Btn_Start, Qt::LeftButton);
    EXPECT_EQ(welcome.result(), mrOk);
    EXPECT_FALSE(welcome.isVisible());
}

TEST_F(AccountDialogsTest, TheStartPanelInvitesToTheChatGroupOnlyWithItsNumber)
{
    // The program's own language manager speaks Chinese: the view shows the Chinese row.
    const QStringList saved = MessageTable.Strings();
    // Prepared completely, with Chinese already selected, before it becomes the program's manager.
    auto chinese = std::make_unique<TLanguageManager>(std::make_unique<TLanguageFactory>());
    ASSERT_TRUE(chinese->LoadDefaultLanguage());
    ASSERT_TRUE(chinese->SwitchLanguage(QStringLiteral("Chinese")));
    SetLanguageManager(std::move(chinese));
    // Runs even when an ASSERT leaves the test early. The message goes out last, so whoever reacts
    // to it finds the former texts already back in place.
    const auto restore = qScopeGuard([&] {
        SetLanguageManager(nullptr);
        MessageTable.Assign(saved);
        TMessageManager::DefaultManager().SendMessage(nullptr, std::make_unique<TLanguageChangedMessage>());
    });
    TUserManager &m = MakeManager();
    const QString email = UniqueEmail("group");
    SeedUser(email, QStringLiteral("right-pw"));
    TUserInfo user;
    ASSERT_TRUE(SignIn(user, email, QStringLiteral("right-pw")).Success);
    // Every text the start panel shows, as the user reads it.
    const auto shown = [](QWidget &AView) {
        QStringList texts;
        // Searches all levels below the view and skips hidden widgets, because a text in a hidden
        // row is not something the user reads.
        for (QWidget *w : AView.findChildren<QWidget *>()) {
            if (!w->isVisible())
                continue;
            if (auto *l = qobject_cast<QLabel *>(w))
                texts << l->text();
            else if (auto *b = qobject_cast<QPushButton *>(w))
                texts << b->text();
        }
        return texts;
    };
    // The empty number comes first: the Chinese row is visible but must carry no invitation. With
    // a number, the invitation must end in exactly that number.
    for (const QString &group : {QString(), QStringLiteral("123456789")}) {
        SCOPED_TRACE(group.toStdString());
        m.ChatGroupNumber = group;
        TWelcomePresenter presenter(m);
        presenter.CreateView(nullptr);
        TFormWelcome1 &welcome = *presenter.Form();
        // Goes straight to the start panel; the user signed in above supplies the e-mail for its
        // greeting.
        welcome.SwitchPanel(TWelcomeType::WtStartUse);
        welcome.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&welcome, zvtest::WaitCeilingMs));
        EXPECT_TRUE(welcome.Layout3->isVisible()); // the Chinese interface's row
        const QStringList texts = shown(welcome);
        EXPECT_TRUE(texts.contains(QStringLiteral("欢迎您，%1！").arg(email))) << texts.join(QLatin1Char('|')).toStdString();
        // A text ending in a full-width or plain colon would be a label with nothing behind it, as
        // an invitation without its number would be.
        for (const QString &t : texts)
            EXPECT_FALSE(t.endsWith(QStringLiteral("：")) || t.endsWith(QLatin1Char(':'))) << t.toStdString();
        EXPECT_EQ(texts.contains(QStringLiteral("欢迎加入用户群：123456789")), !group.isEmpty())
            << texts.join(QLatin1Char('|')).toStdString();
        // Each line of text starts at the same left edge as the first: the third line is a
        // row of its own (the invitation and the text), whose margins must not indent it.
        const auto textLeft = [&welcome](QWidget *AText) {
            // Measures where the text area begins in window coordinates, so the margins of every
            // enclosing row are included.
            return AText->mapTo(&welcome, AText->contentsRect().topLeft()).x();
        };
        QList<int> lineStarts;
        // Each direct child of the panel is one line of it; the start button is left out because
        // its position says nothing about the text.
        for (QWidget *line : welcome.Lay_Start->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (!line->isVisible() || line == welcome.Btn_Start)
                continue;
            // INT_MAX marks a line in which no visible label or button was found; such a line is
            // not counted.
            int left = INT_MAX;
            // The line itself is examined too, since it may be a label and not a row with
            // children. The smallest left edge is where the line starts.
            for (QWidget *w : QList<QWidget *>{line} + line->findChildren<QWidget *>())
                if (w->isVisible() && (qobject_cast<QLabel *>(w) || qobject_cast<QPushButton *>(w)))
                    left = std::min(left, textLeft(w));
            if (left != INT_MAX)
                lineStarts << left;
        }
        // Also makes the access to the first entry below valid.
        ASSERT_EQ(lineStarts.size(), 3) << "three lines of text";
        for (int i = 1; i < lineStarts.size(); ++i)
            EXPECT_EQ(lineStarts[i], lineStarts[0]) << "line " << i + 1;
        welcome.hide();
    }
}
