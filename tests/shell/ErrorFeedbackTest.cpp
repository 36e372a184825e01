/*
 * Drives the error report dialog from the moment an exception is caught to the moment the answer
 * to its report is shown. Exceptions enter through the guarded notify, a request callback or a
 * deferred call, and the manager turns them into one modal dialog. Submitting posts a JSON report
 * to the address held in TURLHelper, which the tests point at a local service, a server with a
 * fixed reply or a port that refuses. The reply comes back as an alert and decides whether the
 * dialog closes. Address, report context and manager are shared by the whole process, so the
 * fixture resets them after each test.
 */
#include <shell/FormErrorFeedBack.h>
#include <shell/UZorvErrorFeedBack.h>

#include <ScopedLanguage.h>
#include <ScopedMessageTexts.h>
#include <ScriptedAlerts.h>
#include <TestSupport.h>
#include <ZvLocalService.h>

#include <foundation/HalvikError.h>
#include <foundation/HalvikHttpUtils.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UURLHelper.h>
#include <foundation/UZorvLoggers.h>
#include <controls/UAlert.h>
#include <controls/UEntryLimits.h>
#include <foundation/UMessageTable.h>

#include <QApplication>
#include <QClipboard>
#include <QJsonArray>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScopeGuard>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

using zvtest::WaitFor;

namespace {

// Stands in for the account: the sign-in flag alone decides whether a report should carry the
// Email field, since the address is given in both states.
class TFakeUser : public IErrorReportContext
{
public:
    explicit TFakeUser(bool ASignedIn) : SignedIn(ASignedIn) {}
    bool CheckLogin() const override { return SignedIn; }
    QString UserEmail() const override { return QStringLiteral("ann@example.test"); }
    bool IsChineseLocale() const override { return false; }
    bool SignedIn;
};

/** Answers every request with one fixed body. */
class TFixedReplyServer : public QTcpServer
{
public:
    explicit TFixedReplyServer(const QByteArray &ABody) : FBody(ABody)
    {
        // Without a port argument the system picks a free one, which is why Url() asks
        // serverPort() for it.
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    // A request may arrive in several pieces, so they are gathered until the
                    // headers and the whole body are there. The buffer belongs to the server, not
                    // to the connection, so requests must come one after another.
                    FRequest += s->readAll();
                    const int head = FRequest.indexOf("\r\n\r\n");
                    if (head < 0)
                        return;
                    const QByteArray lengthTag = "content-length:";
                    const int at = FRequest.toLower().indexOf(lengthTag);
                    // Takes the 12 bytes after the tag and cuts them at the line end: "
                    // 345\r\nHost: " gives 345. A request without the header counts as having no
                    // body.
                    const int length = at < 0 ? 0 : FRequest.mid(at + lengthTag.size(), 12).split('\r').first().trimmed().toInt();
                    // The 4 is the blank line that ends the headers. With head at 120 and a length
                    // of 30, the answer waits until 154 bytes have come.
                    if (FRequest.size() < head + 4 + length)
                        return;
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                             QByteArray::number(FBody.size()) + "\r\n\r\n" + FBody);
                    s->disconnectFromHost();
                    // Emptied so that the next request is not measured against the headers of this
                    // one.
                    FRequest.clear();
                });
            }
        });
    }
    QString Url() const { return QStringLiteral("http://127.0.0.1:%1/v3/feedback/error").arg(serverPort()); }

private:
    QByteArray FBody;
    QByteArray FRequest;
};

// One local service serves the whole suite, so stored reports pile up from test to test; tests
// compare with a count taken beforehand instead of expecting an empty store.
class ErrorFeedbackTest : public ::testing::Test
{
public:
    static void SetUpTestSuite()
    {
        Service = std::make_unique<zvtest::TLocalService>();
        ASSERT_TRUE(Service->Start()) << Service->Error().toStdString();
    }
    static void TearDownTestSuite() { Service.reset(); }

protected:
    // Undoes what a test body may have changed in process-wide state, also when an assertion ended
    // the body early.
    void TearDown() override
    {
        TURLHelper::ErrorReportUrl = FSavedUrl;
        TZorvLogger::SetContext(nullptr);
        ReleaseErrorFeedBackManager();
    }
    static QJsonArray Stored() { return zvtest::FetchJson(Service->Api("/feedback/errors"))["data"].toArray(); }
    /** Sends the dialog's report and waits for the answer (an alert). */
    void Submit(TFrm_ErrorFeedback &ADialog)
    {
        // The alert texts accumulate, so the wait is for one more than before the click; a test
        // that submits twice would otherwise be satisfied by the first answer.
        const qsizetype before = Boxes.Texts.size();
        QTest::mouseClick(ADialog.Btn_submit, Qt::LeftButton);
        EXPECT_TRUE(ADialog.AniIndicator1->isVisible()) << "busy while sending";
        ASSERT_TRUE(WaitFor([&] { return Boxes.Texts.size() > before; }));
        EXPECT_FALSE(ADialog.AniIndicator1->isVisible());
    }

    static inline std::unique_ptr<zvtest::TLocalService> Service;
    // Read when the fixture is constructed, before a test body can point the address elsewhere.
    QString FSavedUrl = TURLHelper::ErrorReportUrl;
    zvtest::TScriptedAlerts Boxes;
    // Fixed texts make the expected alerts independent of the language loaded; the %s is filled
    // with the support address.
    TScopedMessageTexts Texts{{msgFeedbackThanks, QStringLiteral("Thank you")},
                              {msgFeedbackBad, QStringLiteral("Not sent, write to %s")},
                              {msgFeedback, QStringLiteral("Submit error")},
                              {msgFeedbackPrompt, QStringLiteral("Sorry, an error occurred.")},
                              {msgGetSupport, QStringLiteral("Get support")},
                              {msgFeedbackScript, QStringLiteral("Please describe what you did before the error:")},
                              {msgSubmit, QStringLiteral("Submit")}};
};

// Keeps the order of the report's fields, because the order itself is compared.
QStringList FieldNames(const QJsonObject &AReport)
{
    QStringList names;
    for (const auto &f : AReport["fields"].toArray())
        names << f.toObject()["name"].toString();
    return names;
}

// Gives the first field of that name. A missing field and an empty value both come back as an
// empty string, so presence is checked through FieldNames.
QString Field(const QJsonObject &AReport, const QString &AName)
{
    for (const auto &f : AReport["fields"].toArray())
        if (f.toObject()["name"].toString() == AName)
            return f.toObject()["value"].toString();
    return QString();
}

} // namespace

TEST_F(ErrorFeedbackTest, AnExceptionInASlotOpensOneDialogAndASecondMeanwhileIsDropped)
{
    QObject sender;
    // Renaming the sender is the trigger: the slot runs inside setObjectName, so the exception
    // passes out through the call that is being guarded.
    QObject::connect(&sender, &QObject::objectNameChanged, [] { throw EZvException(QStringLiteral("first")); });
    // Stays -1 if the timer's code never gets as far as counting, which the final comparison with
    // 1 then shows.
    int dialogs = -1;
    bool secondHandled = true;
    QString shown;
    // Queued before the exception is raised, because the guarded call below does not return while
    // the dialog is open. The dialog's own event loop runs this code.
    QTimer::singleShot(0, [&] {
        TFrm_ErrorFeedback *d = ErrorFeedBackManager().CurrentDialog();
        ASSERT_NE(d, nullptr);
        shown = d->ErrorMessage();
        // An error while the dialog runs: dropped, nothing new opens.
        secondHandled = TZorvApplication::NotifyGuarded(&sender, []() -> bool { throw EZvException(QStringLiteral("second")); });
        dialogs = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<TFrm_ErrorFeedback *>(w) && w->isVisible())
                ++dialogs;
        // Ends the dialog's loop, which lets the outer guarded call return.
        d->reject();
    });
    // The lambda never reaches its return true, so the false result comes from the guard having
    // caught the exception.
    const bool delivered = TZorvApplication::NotifyGuarded(&sender, [&] {
        sender.setObjectName(QStringLiteral("changed"));
        return true;
    });
    EXPECT_FALSE(delivered);
    EXPECT_EQ(shown, QStringLiteral("first"));
    EXPECT_FALSE(secondHandled);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(ErrorFeedBackManager().CurrentDialog(), nullptr);
}

TEST_F(ErrorFeedbackTest, TheDescriptionTakesAtMost512CharactersAndSaysSo)
{
    TScopedLanguage english;
    ASSERT_TRUE(english.Loaded);
    TFrm_ErrorFeedback d;
    d.show();
    // Of 600 keystrokes the first 512 stay and the remaining 88 are refused, which brings up the
    // note on the field.
    QTest::keyClicks(d.Mem_ErrorScript, QString(600, QLatin1Char('a')));
    EXPECT_EQ(d.Mem_ErrorScript->toPlainText().size(), TFrm_ErrorFeedback::MaxScriptLength);
    ASSERT_NE(TFieldNote::Current(), nullptr);
    EXPECT_EQ(TFieldNote::Current()->Field(), d.Mem_ErrorScript);
    EXPECT_EQ(TFieldNote::Current()->Text(), FormatMsg(msgTextEntryTooLong, {TFrm_ErrorFeedback::MaxScriptLength}));
    // Hidden first, so that the note found after the paste can only come from the paste.
    TFieldNote::Hide();
    d.Mem_ErrorScript->clear();
    QApplication::clipboard()->setText(QString(1000, QLatin1Char('b')));
    d.Mem_ErrorScript->paste();
    QApplication::clipboard()->clear();
    // The paste is cut to its first 512 characters rather than refused as a whole.
    EXPECT_EQ(d.Mem_ErrorScript->toPlainText(), QString(512, QLatin1Char('b')));
    EXPECT_NE(TFieldNote::Current(), nullptr) << "a paste that does not fit is said too";
    TFieldNote::Hide();
}

TEST_F(ErrorFeedbackTest, TheSupportLinkOpensTheSupportPage)
{
    QList<QUrl> opened;
    // The handler records the address instead of starting a browser; returning true reports it as
    // opened.
    TShellOpenHandler previous = SetShellOpenHandler([&](const QUrl &AUrl) {
        opened << AUrl;
        return true;
    });
    TFrm_ErrorFeedback d;
    d.show();
    QTest::mouseClick(d.lab_support, Qt::LeftButton);
    // Put back before the assertions, since a failing ASSERT leaves the test at once and the
    // handler refers to the local list.
    SetShellOpenHandler(std::move(previous));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].toString(), TURLHelper::SupportUrl);
}

TEST_F(ErrorFeedbackTest, ReportsReachTheServiceWithTheEightFieldsInOrder)
{
    TURLHelper::ErrorReportUrl = Service->Api("/feedback/error");
    const QStringList signedOut = {"version", "script", "version-display", "screenSize", "language", "error", "system"};
    QStringList signedIn = signedOut;
    // Email goes between version and script, making eight fields; signed out, the other seven keep
    // their order.
    signedIn.insert(1, QStringLiteral("Email"));
    for (const bool user : {false, true}) {
        TZorvLogger::SetContext(std::make_shared<TFakeUser>(user));
        const qsizetype before = Stored().size();
        TFrm_ErrorFeedback d;
        d.SetErrorStr(QStringLiteral("boom"), QStringLiteral("frame one\nframe two"));
        d.show();
        QTest::keyClicks(d.Mem_ErrorScript, QStringLiteral("I pressed save"));
        Submit(d);
        EXPECT_EQ(Boxes.Texts.last(), QStringLiteral("Thank you"));
        EXPECT_EQ(d.result(), QDialog::Accepted) << "the dialog closes after the thanks";
        const QJsonArray stored = Stored();
        ASSERT_EQ(stored.size(), before + 1);
        const QJsonObject report = stored.last().toObject();
        EXPECT_EQ(FieldNames(report), user ? signedIn : signedOut);
        EXPECT_EQ(Field(report, "script"), QStringLiteral("I pressed save"));
        // Message and stack share one field, joined by a space and a line break: "boom", then "
        // \r\n", then the frames as they were given.
        EXPECT_EQ(Field(report, "error"), QStringLiteral("boom \r\nframe one\nframe two"));
        EXPECT_EQ(Field(report, "version"), QStringLiteral("3.1.2"));
        EXPECT_EQ(Field(report, "language"), QStringLiteral("English"));
        EXPECT_EQ(report["query"].toObject()["clientversion"].toString(), QStringLiteral("3.1.2"));
        if (user)
            EXPECT_EQ(Field(report, "Email"), QStringLiteral("ann@example.test"));
    }
}

TEST_F(ErrorFeedbackTest, RepliesDecideWhetherTheDialogCloses)
{
    struct TCase
    {
        const char *Name;
        QByteArray Body;
        QString Alert;
        bool Closes;
    };
    // A reply that can be read closes the dialog even when its code reports a refusal, and its
    // message is then what the user sees. Only a reply that cannot be parsed keeps the dialog open
    // and names the support address.
    const TCase cases[] = {
        {"code 0", R"({"code":0,"message":"ok"})", QStringLiteral("Thank you"), true},
        {"code 1", R"({"code":1,"message":"Too many reports today"})", QStringLiteral("Too many reports today"), true},
        {"unparsable", "<html>gateway</html>", QStringLiteral("Not sent, write to ") + TURLHelper::SupportEmail, false},
    };
    for (const TCase &c : cases) {
        // Declared before the dialog, so the server outlives it and is still there for the whole
        // exchange.
        TFixedReplyServer server(c.Body);
        TURLHelper::ErrorReportUrl = server.Url();
        TFrm_ErrorFeedback d;
        d.show();
        Submit(d);
        EXPECT_EQ(Boxes.Texts.last(), c.Alert) << c.Name;
        EXPECT_EQ(d.result() == QDialog::Accepted, c.Closes) << c.Name;
    }
    // Nobody listens: the dialog stays for another try.
    const zvtest::RefusingPort refusing;
    TURLHelper::ErrorReportUrl = QStringLiteral("http://127.0.0.1:%1/v3/feedback/error").arg(refusing.port());
    TFrm_ErrorFeedback d;
    d.show();
    Submit(d);
    EXPECT_EQ(Boxes.Texts.last(), QStringLiteral("Not sent, write to ") + TURLHelper::SupportEmail);
    EXPECT_TRUE(d.isVisible());
    EXPECT_NE(d.result(), QDialog::Accepted);
    // With this variable set, a picture of the dialog in its failed state is saved there for
    // viewing; without it nothing is written.
    const QString grabDir = qEnvironmentVariable("ZV_GRAB_DIR");
    if (!grabDir.isEmpty())
        d.grab().save(grabDir + QStringLiteral("/error_feedback.png"));
}

TEST_F(ErrorFeedbackTest, ARaisingRequestCallbackOrDeferredCallEndsInTheDialog)
{
    // The handler is emptied first, so that what catches the deferred exception below is what
    // InstallExceptionHandler sets up; the earlier one returns at the end.
    const TDeferredExceptionHandler previous = SetDeferredExceptionHandler({});
    InstallExceptionHandler();
    QStringList shown;
    // Closes each dialog once it is up (it runs its own modal loop).
    QTimer closer;
    // Polling is needed because the dialog opens from inside WaitFor, where the test body has no
    // turn. The visibility check keeps it from being rejected before it is shown.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (TFrm_ErrorFeedback *d = ErrorFeedBackManager().CurrentDialog(); d && d->isVisible()) {
            shown << d->ErrorMessage();
            d->reject();
        }
    });
    closer.start(10);
    auto *request = new THttpRequest(Service->Api("/feedback/errors"));
    request->OnLoadSuccess = [](const QString &) { throw EZvException(QStringLiteral("callback failed")); };
    request->Start();
    ASSERT_TRUE(WaitFor([&] { return !shown.isEmpty(); }));
    EXPECT_EQ(shown, QStringList{QStringLiteral("callback failed")});

    // The second path: no request is involved, only a timer call that raises after 1 ms.
    CallByTimeOut(1, [] { throw EZvException(QStringLiteral("deferred failed")); });
    ASSERT_TRUE(WaitFor([&] { return shown.size() == 2; }));
    EXPECT_EQ(shown.last(), QStringLiteral("deferred failed"));
    SetDeferredExceptionHandler(previous);
}

TEST_F(ErrorFeedbackTest, TheAnswerToASubmitComesOverTheDialogThatStaysOnTopAndItsOkClosesBoth)
{
    // The program's own boxes: the answer is a window beside the report's.
    TControlsAlertDisplay real;
    IAlertDisplay *scripted = TAlert::SetDisplay(&real);
    // Declared after the real display, so it runs first on leaving and the alerts never point at a
    // destroyed object.
    const auto back = qScopeGuard([scripted] { TAlert::SetDisplay(scripted); });
    for (const QByteArray &body : {QByteArray(R"({"code":0,"message":"ok"})"), QByteArray("<html>gateway</html>")}) {
        SCOPED_TRACE(body.toStdString());
        TFixedReplyServer server(body);
        TURLHelper::ErrorReportUrl = server.Url();
        bool answered = false, aboveTheReport = false, reportStaysOnTop = false;
        // The user presses Submit once the report is up, then OK on the answer.
        QTimer script;
        script.setInterval(5);
        // Each tick acts on whichever window is modal at that moment: the report first, then the
        // answer over it, then the report again if it is still open.
        QObject::connect(&script, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (auto *report = qobject_cast<TFrm_ErrorFeedback *>(modal); report && report->isVisible()) {
                reportStaysOnTop = report->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
                // Submit is pressed only while nothing is being sent and no answer has come, so
                // ticks during the request do not send a second report.
                if (report->Btn_submit->isEnabled() && !report->AniIndicator1->isVisible() && !answered)
                    QTest::mouseClick(report->Btn_submit, Qt::LeftButton);
                else if (answered)
                    report->reject();
            } else if (auto *box = qobject_cast<TFrm_ConfirmDlg *>(modal); box && box->isVisible()) {
                // Beneath a window that stays on top, the box would hold the input out of reach.
                aboveTheReport = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
                // Set before the click, so that a tick arriving once the box is gone does not
                // press Submit again.
                answered = true;
                QTest::mouseClick(box->ButtonOK(), Qt::LeftButton);
            }
        });
        script.start();
        // Returns once the report has closed, so the flags set by the script are final when they
        // are checked.
        ErrorFeedBackManager().Show(QStringLiteral("boom"));
        script.stop();
        EXPECT_TRUE(reportStaysOnTop);
        EXPECT_TRUE(answered);
        EXPECT_TRUE(aboveTheReport) << "the answer opened under the report";
        EXPECT_EQ(ErrorFeedBackManager().CurrentDialog(), nullptr);
    }
    // A box of its own, with no such window up, is an ordinary window.
    TFrm_ConfirmDlg plain;
    plain.show();
    EXPECT_FALSE(plain.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}
