// The user-information dialog, the password change and the proxy dialog, driven through
// their widgets; the proxy test runs through HTTP and SOCKS 5 relays of the test's own.
#include "CloudTestSupport.h"
#include "ZvLocalService.h"

#include <EnglishMessageTexts.h>
#include <cloud/accounts/FormAccountDialogs.h>
#include <cloud/accounts/FormUserInfo.h>
#include <controls/UPromptWindows.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvDataDirs.h>
#include <foundation/UZorvaneOptions.h>

#include <QFile>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <controls/VaskControls.h>

using namespace cloudtest;

namespace {

/** A relay on 127.0.0.1 that speaks either the HTTP proxy protocol (absolute requests
 *  and CONNECT) or SOCKS 5 without authentication, and counts what it relayed. */
class TRelay : public QObject
{
public:
    enum TKind { Http, Socks };
    explicit TRelay(TKind AKind) : FKind(AKind)
    {
        // Port 0 lets the system choose a free port, which Port() then reports.
        FServer.listen(QHostAddress::LocalHost, 0);
        connect(&FServer, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so the queue is emptied each
            // time.
            while (QTcpSocket *client = FServer.nextPendingConnection())
                Serve(client);
        });
    }
    quint16 Port() const { return FServer.serverPort(); }
    // Counts the connections joined to their target, not attempts: Pipe raises it, and Pipe runs
    // only once the target has connected.
    int Relayed = 0;

private:
    // Joins the two sockets for good. The socket written to is the context object of each
    // connection, so Qt drops the connection when either end is destroyed and no lambda runs with
    // a dead pointer.
    void Pipe(QTcpSocket *AClient, QTcpSocket *ATarget, const QByteArray &AFirst)
    {
        ++Relayed;
        connect(AClient, &QTcpSocket::readyRead, ATarget, [AClient, ATarget] { ATarget->write(AClient->readAll()); });
        connect(ATarget, &QTcpSocket::readyRead, AClient, [AClient, ATarget] { AClient->write(ATarget->readAll()); });
        // The end of one side ends the other. disconnectFromHost first sends what is still waiting
        // to be written, so the last bytes of a reply are not cut off.
        connect(ATarget, &QTcpSocket::disconnected, AClient, &QTcpSocket::disconnectFromHost);
        connect(AClient, &QTcpSocket::disconnected, ATarget, &QTcpSocket::disconnectFromHost);
        // These are bytes already taken out of the client's socket while the request was read;
        // readyRead will not report them again.
        if (!AFirst.isEmpty())
            ATarget->write(AFirst);
    }
    // Collects the client's bytes until one whole proxy request is there, connects to the host it
    // names, then hands both sockets to Pipe. An incomplete request returns early and is parsed
    // again from the start of the buffer when more bytes come.
    void Serve(QTcpSocket *AClient)
    {
        // The server owns the sockets it hands out; from here on the relay does.
        AClient->setParent(this);
        // On the heap because it must outlive this call: a request may arrive in several pieces,
        // each a new call of the lambda below.
        auto *buffer = new QByteArray;
        connect(AClient, &QObject::destroyed, this, [buffer] { delete buffer; });
        // The lambda has to disconnect itself, but its connection is known only after connect
        // returns. The shared pointer is captured first and filled afterwards.
        auto conn = std::make_shared<QMetaObject::Connection>();
        *conn = connect(AClient, &QTcpSocket::readyRead, this, [this, AClient, buffer, conn] {
            buffer->append(AClient->readAll());
            QString host;
            quint16 port = 0;
            QByteArray first, answer;
            if (FKind == Http) {
                // The blank line ends the header; until it has arrived the request is not looked
                // at.
                const qsizetype end = buffer->indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                const QList<QByteArray> line = buffer->left(buffer->indexOf("\r\n")).split(' ');
                if (line.value(0) == "CONNECT") {
                    const QString target = QString::fromLatin1(line.value(1));
                    host = target.section(QLatin1Char(':'), 0, 0);
                    port = target.section(QLatin1Char(':'), 1).toUShort();
                    answer = "HTTP/1.1 200 Connection established\r\n\r\n";
                    // Skips the four bytes of the blank line. What follows already belongs to the
                    // tunnel and goes to the target.
                    first = buffer->mid(end + 4);
                } else {
                    // Without CONNECT the request line carries an absolute URL; one without a port
                    // means 80.
                    const QUrl url(QString::fromLatin1(line.value(1)));
                    host = url.host();
                    port = static_cast<quint16>(url.port(80));
                    // The request is passed on whole, header included, and the answer stays empty:
                    // the client expects the target's own reply, not one from the relay.
                    first = *buffer;
                }
            } else {
                // Greeting (answered at once), then one CONNECT by IPv4 address or name.
                if (buffer->size() < 2)
                    return;
                // The greeting is a version byte, a count and that many method bytes. With 05 01
                // 00 the count is 1, so the greeting takes 2 + 1 = 3 bytes and the request starts
                // at index 3.
                const int methods = uchar(buffer->at(1));
                if (buffer->size() < 2 + methods)
                    return;
                // The greeting stays in the buffer and is parsed on every call, so this list keeps
                // it from being answered twice.
                if (!FGreeted.contains(AClient)) {
                    FGreeted << AClient;
                    // The length is given because the second byte is zero, where a plain string
                    // would end.
                    AClient->write(QByteArray("\x05\x00", 2));
                }
                const QByteArray req = buffer->mid(2 + methods);
                // Five bytes reach the address type at index 3 and, for a name, its length at
                // index 4.
                if (req.size() < 5)
                    return;
                qsizetype length = 0;
                if (uchar(req.at(3)) == 1) {
                    // Four bytes of header, four of IPv4 address and two of port.
                    length = 10;
                    if (req.size() < length)
                        return;
                    host = QStringLiteral("%1.%2.%3.%4").arg(uchar(req[4])).arg(uchar(req[5])).arg(uchar(req[6])).arg(uchar(req[7]));
                } else if (uchar(req.at(3)) == 3) {
                    const int n = uchar(req.at(4));
                    // Five bytes up to and including the name's length, the name, then two of
                    // port: "localhost" has 9 characters, so 5 + 9 + 2 = 16.
                    length = 5 + n + 2;
                    if (req.size() < length)
                        return;
                    host = QString::fromLatin1(req.mid(5, n));
                } else {
                    return;
                }
                // The port is in the last two bytes, high byte first: 0x0C 0x38 is 12 * 256 + 56 =
                // 3128. The uchar casts keep bytes above 127 from turning negative.
                port = static_cast<quint16>((uchar(req[length - 2]) << 8) | uchar(req[length - 1]));
                // A success reply with an all-zero IPv4 address and port. The length is explicit
                // because of the zero bytes.
                answer = QByteArray("\x05\x00\x00\x01\x00\x00\x00\x00\x00\x00", 10);
                first = req.mid(length);
            }
            // From here on the client's bytes belong to the tunnel. Left connected, this lambda
            // would take them out of the socket and read them as another proxy request.
            disconnect(*conn);
            auto *target = new QTcpSocket(this);
            // The client is told of success only once the target is connected, and the answer is
            // written before Pipe, so it comes ahead of anything the target sends.
            connect(target, &QTcpSocket::connected, this, [this, AClient, target, answer, first] {
                if (!answer.isEmpty())
                    AClient->write(answer);
                Pipe(AClient, target, first);
            });
            target->connectToHost(host, port);
        });
    }

    TKind FKind;
    QTcpServer FServer;
    QList<QTcpSocket *> FGreeted;
};

// The proxy options, the proxy applied to requests and the test address are shared by the whole
// process. SetUp keeps the options and the address, and TearDown puts them back, so the tests may
// store and apply proxies freely.
class UserInfoProxyTest : public AccountServiceTest
{
protected:
    void SetUp() override
    {
        AccountServiceTest::SetUp();
        const TProxyData *p = GetAppOption()->Proxy();
        // Copied value by value, because p points at the live options that the tests change.
        FSavedProxy = {p->ProxyType, p->ProxyIpAdress, p->ProxyPort, p->ProxyUsername, p->ProxyPassword};
        FSavedTestUrl = TURLHelper::ProxyTestUrl;
        // The dialog's connection test asks the local service, so no outside host is needed.
        TURLHelper::ProxyTestUrl = Service->Api(QStringLiteral("/test/proxy"));
    }
    void TearDown() override
    {
        TPromptMessage::Hide();
        // Objects given to deleteLater would otherwise wait for an event loop to come round; they
        // are deleted here, before the options and the service change under them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TProxyData *p = GetAppOption()->Proxy();
        p->ProxyType = FSavedProxy.ProxyType;
        p->ProxyIpAdress = FSavedProxy.IpAddress;
        p->ProxyPort = FSavedProxy.Port;
        p->ProxyUsername = FSavedProxy.UserName;
        p->ProxyPassword = FSavedProxy.Password;
        // The dialog's OK writes the options file, so the restored values have to be written as
        // well.
        GetAppOption()->Save();
        // Null stands for no proxy. It is set before the base class tears down, so nothing there
        // goes through a relay that has ended with its test.
        HttpRequestSetting().SetProxyParams(nullptr);
        TURLHelper::ProxyTestUrl = FSavedTestUrl;
        AccountServiceTest::TearDown();
    }
    TUserManager &SignedInManager(const QString &AEmail, const QString &APassword, int AMedal = 0)
    {
        TUserManager &m = MakeManager();
        SeedUser(AEmail, APassword, AMedal);
        TUserInfo user;
        // EXPECT, not ASSERT: an ASSERT returns without a value, which a function returning a
        // reference cannot do.
        EXPECT_TRUE(SignIn(user, AEmail, APassword).Success);
        return m;
    }
    static QString Callout()
    {
        // No callout and a hidden one both read as empty, so a test can compare the text alone.
        TPromptMessage *p = TPromptMessage::Current();
        return p && p->isVisible() ? p->TextLabel()->text() : QString();
    }
    static QString ToastText()
    {
        for (QWidget *w : QApplication::allWidgets())
            if (auto *t = qobject_cast<TToast *>(w))
                return t->Label()->text();
        return QString();
    }

    // A member, so the English texts are in place from before SetUp until after TearDown; the
    // tests compare English messages.
    TEnglishMessageTexts English;

private:
    TProxyParams FSavedProxy;
    QString FSavedTestUrl;
};

} // namespace

TEST_F(UserInfoProxyTest, OpeningRefreshesOnceAndLogoutClosesTheDialog)
{
    const QString email = UniqueEmail("info");
    TUserManager &m = SignedInManager(email, QStringLiteral("right-pw"));
    // A name the service does not have. Its replacement further down shows that the refresh wrote
    // into the dialog.
    m.CurrentUser()->FNickName = QStringLiteral("stale");
    TUserInfoPresenter presenter(m);
    // The manager is given the presenter because this test expects a logout to close the dialog.
    m.SetUserInfoPresenter(&presenter);
    presenter.CreateView(nullptr);
    TFormUserInfo1 &form = *presenter.Form();
    form.show();
    // Showing sends the refresh; the button waits for its reply.
    EXPECT_FALSE(form.Btn_Refresh->isEnabled());
    EXPECT_EQ(form.Lab_Email->text(), email);
    ASSERT_TRUE(zvtest::WaitFor([&] { return form.Btn_Refresh->isEnabled(); }));
    EXPECT_EQ(form.Lab_NickName->text(), email.section('@', 0, 0)); // the service's name
    EXPECT_FALSE(form.Lab_Honor->isVisibleTo(&form)); // honours only with the Chinese UI

    QTest::mouseClick(form.Lab_SwitchUser, Qt::LeftButton);
    EXPECT_EQ(m.CurrentUser(), nullptr);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(UserInfoProxyTest, AFailedRefreshShowsTheServiceMessageAndKeepsTheData)
{
    const QString email = UniqueEmail("stale");
    TUserManager &m = SignedInManager(email, QStringLiteral("right-pw"));
    // Ends the session at the service while the manager still holds its token, so the refresh is
    // refused. toInt(-1) keeps a reply without a code from passing as 0.
    ASSERT_EQ(zvtest::FetchJson(Service->Api("/test/seed/revoke"), Form({{"email", email}})).value("code").toInt(-1), 0);
    TUserInfoPresenter presenter(m);
    presenter.CreateView(nullptr);
    TFormUserInfo1 &form = *presenter.Form();
    form.show();
    // The toast goes over the active window.
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form, zvtest::WaitCeilingMs));
    // The button comes back once the reply has been handled, so the toast can be looked for after
    // this.
    ASSERT_TRUE(zvtest::WaitFor([&] { return form.Btn_Refresh->isEnabled(); }));
    EXPECT_EQ(ToastText(), QStringLiteral("Please log in again."));
    EXPECT_EQ(form.Lab_Email->text(), email);
}

TEST_F(UserInfoProxyTest, ThePasswordDialogChecksItsFieldsAndKeepsTheServiceRefusal)
{
    const QString email = UniqueEmail("chg");
    TUserManager &m = SignedInManager(email, QStringLiteral("old-pw1"));
    TForm_ResetPassword form;
    // The dialog only calls FOnSubmit; the test joins it to the manager and passes both callbacks
    // on.
    form.FOnSubmit = [&m](const QString &AOld, const QString &ANew, std::function<void()> ASuccess,
                          std::function<void(const QString &)> AFail) {
        m.ResetPassword(AOld, ANew, std::move(ASuccess), std::move(AFail));
    };
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, zvtest::WaitCeilingMs));
    // Clears the fields first, as keyClicks adds to what is there, and ends with OK, so each call
    // is one complete attempt.
    const auto fill = [&](const QString &AOld, const QString &ANew, const QString &AConfirm) {
        for (QLineEdit *e : {form.Edt_OldPwd, form.Edt_NewPwd, form.Edt_ConfirmPwd})
            e->clear();
        QTest::keyClicks(form.Edt_OldPwd, AOld);
        QTest::keyClicks(form.Edt_NewPwd, ANew);
        QTest::keyClicks(form.Edt_ConfirmPwd, AConfirm);
        QTest::mouseClick(form.Btn_Ok, Qt::LeftButton);
    };
    // The three attempts break one field rule each: no old password, a new one of three
    // characters, and a confirmation that differs. They are answered by a callout, and the empty
    // box list shows that no message box came up.
    fill(QString(), QStringLiteral("new-pw1"), QStringLiteral("new-pw1"));
    EXPECT_EQ(Callout(), QStringLiteral("The old password mistake"));
    fill(QStringLiteral("old-pw1"), QStringLiteral("new"), QStringLiteral("new"));
    EXPECT_EQ(Callout(), QStringLiteral("The new password mistake"));
    fill(QStringLiteral("old-pw1"), QStringLiteral("new-pw1"), QStringLiteral("new-pw2"));
    EXPECT_EQ(Callout(), QStringLiteral("Confirm password is not consistent"));
    EXPECT_TRUE(Boxes.Texts.isEmpty());

    // This one passes the field checks and goes to the service. OK is disabled until the reply, so
    // a second click cannot send the change twice.
    fill(QStringLiteral("not-it"), QStringLiteral("new-pw1"), QStringLiteral("new-pw1"));
    EXPECT_FALSE(form.Btn_Ok->isEnabled());
    ASSERT_TRUE(zvtest::WaitFor([&] { return !Boxes.Texts.isEmpty(); }));
    EXPECT_EQ(Boxes.Texts.last(), QStringLiteral("The old password is wrong."));
    EXPECT_TRUE(form.isVisible());
    // The dialog stays usable after a refusal; the next attempt needs the button enabled.
    EXPECT_TRUE(form.Btn_Ok->isEnabled());

    fill(QStringLiteral("old-pw1"), QStringLiteral("new-pw1"), QStringLiteral("new-pw1"));
    ASSERT_TRUE(zvtest::WaitFor([&] { return !form.isVisible(); }));
    EXPECT_EQ(form.result(), mrOk);
    // Signing in with the new password shows that the service took the change, not just that the
    // dialog closed.
    TUserInfo again;
    EXPECT_TRUE(SignIn(again, email, QStringLiteral("new-pw1")).Success);
}

TEST_F(UserInfoProxyTest, NotUsingAProxyDisablesTheRowsAndOkStoresAndApplies)
{
    MakeManager();
    TFrmNetworkProxy form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, zvtest::WaitCeilingMs));
    // Row 0 is no proxy and row 1 the HTTP proxy, as the stored types below confirm; the
    // connection test further down uses row 2 for SOCKS.
    form.Cmb_ProxyType->setCurrentIndex(0);
    // The fields have different classes, so the casts give the list one element type.
    for (QWidget *w : {static_cast<QWidget *>(form.Edt_IpAddress), static_cast<QWidget *>(form.NbEdt_Prot),
                       static_cast<QWidget *>(form.Edt_UserName), static_cast<QWidget *>(form.Edt_Password),
                       static_cast<QWidget *>(form.Btn_Test)})
        EXPECT_FALSE(w->isEnabled());
    form.Cmb_ProxyType->setCurrentIndex(1);
    EXPECT_TRUE(form.Edt_IpAddress->isEnabled());
    // The spaces are typed on purpose: the stored address is expected without them.
    QTest::keyClicks(form.Edt_IpAddress, QStringLiteral(" 127.0.0.1 "));
    form.NbEdt_Prot->setValue(3128);
    QTest::keyClicks(form.Edt_UserName, QStringLiteral("relay"));
    QTest::keyClicks(form.Edt_Password, QStringLiteral("relay-secret"));
    QTest::mouseClick(form.Btn_Ok, Qt::LeftButton);
    EXPECT_EQ(form.result(), mrOk);
    const TProxyData *stored = GetAppOption()->Proxy();
    EXPECT_EQ(stored->ProxyType, PtHttpProxy);
    EXPECT_EQ(stored->ProxyIpAdress, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(stored->ProxyPort, 3128);
    // ASSERT, because the next line dereferences the pointer.
    ASSERT_NE(HttpRequestSetting().ProxyParams(), nullptr);
    EXPECT_EQ(HttpRequestSetting().ProxyParams()->Port, 3128);
    // The password is kept by the secret store, not the options file.
    QFile options(GetAppDataDir() + QStringLiteral("/options2.zvo"));
    ASSERT_TRUE(options.open(QIODevice::ReadOnly));
    EXPECT_FALSE(options.readAll().contains("relay-secret"));

    // A second dialog starts with row 1, so it shows what the first one stored. Choosing row 0 and
    // OK must then clear the stored type and the applied proxy alike.
    TFrmNetworkProxy none;
    none.show();
    EXPECT_EQ(none.Cmb_ProxyType->currentIndex(), 1);
    none.Cmb_ProxyType->setCurrentIndex(0);
    QTest::mouseClick(none.Btn_Ok, Qt::LeftButton);
    EXPECT_EQ(GetAppOption()->Proxy()->ProxyType, PtNone);
    EXPECT_EQ(HttpRequestSetting().ProxyParams(), nullptr);
}

TEST_F(UserInfoProxyTest, TheConnectionTestGoesThroughEachRelayAndFailsOnAClosedPort)
{
    MakeManager();
    TRelay http(TRelay::Http);
    TRelay socks(TRelay::Socks);
    // Relay is null where no relay takes part, as for the closed port; only then is the count not
    // looked at.
    struct TCase {
        const char *Name;
        int Type;
        quint16 Port;
        TRelay *Relay;
        QString Message;
    } cases[] = {
        {"http", 1, http.Port(), &http, QStringLiteral("Succeed in accessing to the proxy server.")},
        {"socks", 2, socks.Port(), &socks, QStringLiteral("Succeed in accessing to the proxy server.")},
        {"closed", 1, ClosedPort(), nullptr, QStringLiteral("Failed to access to the proxy server.")},
    };
    for (const TCase &c : cases) {
        // Emptied for each case, so the wait ends on this case's message and the comparison proves
        // there was exactly one.
        Boxes.Texts.clear();
        TFrmNetworkProxy form;
        form.show();
        form.Cmb_ProxyType->setCurrentIndex(c.Type);
        form.Edt_IpAddress->setText(QStringLiteral("127.0.0.1"));
        form.NbEdt_Prot->setValue(c.Port);
        QTest::mouseClick(form.Btn_Test, Qt::LeftButton);
        // The click returns while the test is still running, and the settings stay locked until
        // its message has been shown.
        EXPECT_FALSE(form.Cmb_ProxyType->isEnabled()) << c.Name;
        ASSERT_TRUE(zvtest::WaitFor([&] { return !Boxes.Texts.isEmpty(); }, 15000)) << c.Name;
        EXPECT_EQ(Boxes.Texts, QStringList{c.Message}) << c.Name;
        EXPECT_TRUE(form.Cmb_ProxyType->isEnabled());
        if (c.Relay) {
            // Shows that the request went through the relay and not straight to the service. Each
            // relay serves one case, so its count needs no reset, and more than one connection is
            // allowed.
            EXPECT_GE(c.Relay->Relayed, 1) << c.Name;
        }
    }
    // The test changed nothing stored.
    EXPECT_EQ(HttpRequestSetting().ProxyParams(), nullptr);
}

TEST_F(UserInfoProxyTest, ClosingDuringATestShowsNothing)
{
    MakeManager();
    QTcpServer silent; // accepts and never answers
    silent.listen(QHostAddress::LocalHost, 0);
    {
        // The inner scope destroys the dialog while its test is still waiting for an answer.
        TFrmNetworkProxy form;
        form.show();
        form.Cmb_ProxyType->setCurrentIndex(1);
        form.Edt_IpAddress->setText(QStringLiteral("127.0.0.1"));
        form.NbEdt_Prot->setValue(silent.serverPort());
        QTest::mouseClick(form.Btn_Test, Qt::LeftButton);
        ASSERT_TRUE(form.IsTesting());
        // Waits until the connection has reached the server, so there really is a request under
        // way when the dialog goes.
        ASSERT_TRUE(zvtest::WaitFor([&] { return silent.hasPendingConnections(); }));
    }
    // The dialog is gone; now the test's connection ends.
    while (QTcpSocket *s = silent.nextPendingConnection())
        s->abort();
    silent.close();
    // Showing that nothing happens needs time: half a second of event processing lets a late
    // message box appear if one were to come.
    QTest::qWait(500);
    EXPECT_TRUE(Boxes.Texts.isEmpty());
}

TEST_F(UserInfoProxyTest, TheSignInDialogsTitleButtonOpensTheProxyDialog)
{
    TUserManager &m = MakeManager();
    TLoginRegisterPresenter presenter(m);
    presenter.CreateView(nullptr);
    TFormLoginRegister1 &form = *presenter.Form();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, zvtest::WaitCeilingMs));
    ASSERT_NE(form.BtnAddition(), nullptr);
    EXPECT_TRUE(form.BtnAddition()->isVisible());
    QString opened;
    // Queued before the click, so it can run in an event loop the dialog starts itself. If the
    // click returns only when the dialog closes, this is what closes it.
    QTimer::singleShot(0, [&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *proxy = qobject_cast<TFrmNetworkProxy *>(w); proxy && proxy->isVisible()) {
                opened = QStringLiteral("shown");
                QTest::mouseClick(proxy->Btn_Cancel, Qt::LeftButton);
            }
    });
    QTest::mouseClick(form.BtnAddition(), Qt::LeftButton);
    // The string is null until the timer has found the dialog. The wait covers a click that
    // returns before the timer has run.
    EXPECT_TRUE(zvtest::WaitFor([&] { return !opened.isNull(); }, 10000));
}
