// The share dialogs of an own cloud library against the local service: an account
// added by typing its address, and several recent contacts shared with at once.

#include "../assets/UserLibTestSupport.h"

#include <panels/FormUserLibShareDlg.h>

#include <LogTail.h>
#include <ScopedLanguage.h>
#include <ServiceTestSupport.h>
#include <assets/UUserLibRecentContacts.h>
#include <assets/UZorvUserLibSync.h>
#include <controls/UPromptWindows.h>
#include <foundation/UHttpUtilsEx.h>
#include <foundation/UMessageTable.h>
#include <foundation/UURLHelper.h>

#include <QApplication>
#include <QPointer>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace userlibtest;

namespace {

// Values are percent-encoded before they reach the query, because QUrlQuery leaves a plus sign
// alone and a form decoder reads that as a space; encoded first, "+" travels as %2B. Field names
// are added as they are, so they must be plain words without reserved characters.
QByteArray Form(const QList<QPair<QString, QString>> &AFields)
{
    QUrlQuery q;
    for (const auto &f : AFields)
        q.addQueryItem(f.first, QString::fromLatin1(QUrl::toPercentEncoding(f.second)));
    return q.toString(QUrl::FullyEncoded).toUtf8();
}

/** The contacts a test offers in place of the team requests. */
class TFixedContacts : public IUserLibRecentContacts
{
public:
    // Answers inside the call itself, so a dialog has its contacts as soon as it asks and no
    // waiting is needed. The context object and the failure callback are ignored.
    void GetRecentContacts(QObject *, std::function<void(const QList<TUserLibRecentContact> &)> ASuccess,
                           std::function<void(const QString &)>) override
    {
        ASuccess(Contacts);
    }
    QList<TUserLibRecentContact> Contacts;
};

class UserLibShareDialogs : public LocalServiceSuite
{
public:
    static void SetUpTestSuite()
    {
        LocalServiceSuite::SetUpTestSuite();
        Seed(501, "owner@example.test");
        for (int i = 0; i < 5; ++i)
            Seed(502 + i, QStringLiteral("c%1@example.test").arg(i).toLatin1().constData());
    }

protected:
    // Points the process-wide token, service address and contact source at this test, keeping the
    // old values for TearDown. They have to be in place before the manager loads and publishes,
    // since the library must reach the local service under the owner's account.
    void SetUp() override
    {
        FOldToken = AccessToken();
        FOldApiBase = TURLHelper::ApiBase;
        TURLHelper::ApiBase = Service->ApiBase();
        // Must match the token Seed builds for id 501, as the service knows the owner by it.
        SetAccessToken(QStringLiteral("token-501"));
        FOldContacts = SetUserLibRecentContacts(&Contacts);
        ASSERT_TRUE(Manager.Load(Account.CurrentUser().Email));
        Lib = Manager.UserLibGroup()->CreateLib(QStringLiteral("Shared"), QString());
        ASSERT_NE(Lib, nullptr);
        // -1 stands for "no answer yet": the callback overwrites it with the service's code, which
        // ends the wait, and 0 then means success.
        int code = -1;
        Manager.UserLibSync()->PublishUserLib(Lib->Info().ID, [&](const TUserLibSyncCallBackInfo &AInfo) { code = AInfo.Code; });
        ASSERT_TRUE(zvtest::WaitFor([&] { return code != -1; }));
        ASSERT_EQ(code, 0);
        // The sharing tests name the library to the service by LibID, not by the local ID, so an
        // empty one would make their checks meaningless.
        ASSERT_FALSE(Lib->Info().LibID.isEmpty());
    }
    // Outstanding requests are settled first, while the token, the address and the contacts they
    // may use are still this test's. The contact source is put back before the fixture's own
    // member is destroyed, so the global pointer doesn't outlive it.
    void TearDown() override
    {
        SettleRequests();
        SetUserLibRecentContacts(FOldContacts);
        SetAccessToken(FOldToken);
        TURLHelper::ApiBase = FOldApiBase;
    }

    /** An account with a session whose token is returned. */
    static QString Seed(qint64 AID, const char *AEmail)
    {
        const QString token = QStringLiteral("token-%1").arg(AID);
        const QJsonObject r = zvtest::FetchJson(Service->Api("/test/seed/teammember"),
                                                Form({{"userID", QString::number(AID)}, {"email", AEmail},
                                                      {"Token", token}, {"ID", "none"}}));
        EXPECT_EQ(r.value("code").toInt(-1), 0);
        return token;
    }

    // Asks the service rather than the dialog, so a test can tell a real share from one that is
    // merely displayed. The addresses come in the service's order; a test expecting several has to
    // sort them.
    QStringList SharedOnService() const
    {
        QStringList emails;
        for (const QJsonValue &v :
             zvtest::FetchJson(Service->Api("/test/lib/state?id=" + Lib->Info().LibID)).value("shares").toArray())
            emails << v.toString();
        return emails;
    }

    // Declaration order matters here: the manager takes its path from Root and is destroyed before
    // it, so the directory is still there while the manager goes.
    TScopedAccount Account{QStringLiteral("owner@example.test"), QStringLiteral("501")};
    QTemporaryDir Root;
    TZorvUserLibManager Manager{Root.path()};
    TFixedContacts Contacts;
    TZorvUserLibAsset *Lib = nullptr;

private:
    QString FOldToken;
    QString FOldApiBase;
    IUserLibRecentContacts *FOldContacts = nullptr;
};

} // namespace

// Follows one address through the dialog: a malformed entry leaves both the list and the service
// empty, a padded one is trimmed and shared, and the row's link undoes it. Each stage is checked
// in the dialog and on the service, as the two could disagree.
TEST_F(UserLibShareDialogs, EnterSharesTheTrimmedAddressAndAWrongOneSendsNothing)
{
    TFrm_UserLibShareDlg dlg(nullptr, &Manager);
    dlg.SetUserLib(Lib);
    dlg.show();
    SettleRequests();
    EXPECT_TRUE(dlg.Lab_Prompt->isVisible());

    QTest::keyClicks(dlg.Edt_UserEmail, QStringLiteral("not an address"));
    QTest::keyClick(dlg.Edt_UserEmail, Qt::Key_Return);
    SettleRequests();
    EXPECT_TRUE(dlg.UserList().isEmpty());
    EXPECT_TRUE(SharedOnService().isEmpty());

    dlg.Edt_UserEmail->clear();
    QTest::keyClicks(dlg.Edt_UserEmail, QStringLiteral("  c0@example.test "));
    EXPECT_FALSE(dlg.Lab_Prompt->isVisible());
    QTest::keyClick(dlg.Edt_UserEmail, Qt::Key_Return);
    // The row appears after the service has answered, so the checks below must wait for it.
    ASSERT_TRUE(zvtest::WaitFor([&] { return dlg.UserList().size() == 1; }));
    EXPECT_EQ(dlg.UserList().first().Email, QStringLiteral("c0@example.test"));
    EXPECT_EQ(dlg.Row(0)->FLabEmail->text(), QStringLiteral("c0@example.test"));
    EXPECT_TRUE(dlg.Edt_UserEmail->text().isEmpty());
    EXPECT_EQ(dlg.Lab_ShareCount->text(), QString(MessageTable[msgUserLibShareCount]).replace("%d", "1"));
    EXPECT_EQ(SharedOnService(), QStringList{QStringLiteral("c0@example.test")});

    // Its row's link takes the share back.
    QTest::mouseClick(dlg.Row(0)->FLabDelete, Qt::LeftButton);
    ASSERT_TRUE(zvtest::WaitFor([&] { return dlg.UserList().isEmpty(); }));
    EXPECT_EQ(dlg.Lst_User->count(), 0);
    EXPECT_TRUE(SharedOnService().isEmpty());
}

// Drives three refusals through the same field. Each must show one translated toast, write its
// English wording to the log and leave the list empty.
TEST_F(UserLibShareDialogs, TheServicesRefusalsReadInTheInterfacesLanguageAndItsWordsGoToTheLog)
{
    TScopedLanguage chinese(QStringLiteral("Chinese"));
    ASSERT_TRUE(chinese.Loaded);
    TFrm_UserLibShareDlg dlg(nullptr, &Manager);
    dlg.SetUserLib(Lib);
    // Modal, as the manager shows it: the toasts land on it.
    dlg.setWindowModality(Qt::ApplicationModal);
    dlg.show();
    SettleRequests();
    // Toasts are looked for among all widgets of the application, so the test needn't know their
    // parent. Hidden ones are skipped.
    const auto toasts = [] {
        QStringList texts;
        for (QWidget *w : QApplication::allWidgets())
            if (auto *t = qobject_cast<TToast *>(w); t && t->isVisible())
                texts << t->Label()->text();
        return texts;
    };
    const struct {
        const char *Token;
        QString Typed;
        QString Toast;
        QString Logged;
    } cases[] = {
        {"token-501", QStringLiteral("nobody@example.test"), QStringLiteral("没有使用该邮箱地址注册的账号。"),
         QStringLiteral("No account is registered with this e-mail address.")},
        {"token-501", QStringLiteral("owner@example.test"), QStringLiteral("该组件库已经属于您。"),
         QStringLiteral("The library is yours already.")},
        // The same route's 404 from the admission: the library is none of the caller's.
        {"token-502", QStringLiteral("c1@example.test"), QStringLiteral("该组件库不在服务器上。"),
         QStringLiteral("The library is not on the service.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Typed.toStdString());
        // Collected first: a toast takes its label with it.
        QList<QPointer<TToast>> old;
        for (QWidget *w : QApplication::allWidgets())
            if (auto *t = qobject_cast<TToast *>(w))
                old << t;
        // QPointer turns null if a toast is destroyed along with another one, and deleting null
        // does nothing. With the old toasts gone, the wait below can't be satisfied by the
        // previous case's message.
        qDeleteAll(old);
        // Switched per case while the dialog stays open: the third row acts as account 502, which
        // doesn't own the library. TearDown restores the token from before the test.
        SetAccessToken(QString::fromLatin1(c.Token));
        const TLogTail log;
        dlg.Edt_UserEmail->clear();
        QTest::keyClicks(dlg.Edt_UserEmail, c.Typed);
        QTest::keyClick(dlg.Edt_UserEmail, Qt::Key_Return);
        ASSERT_TRUE(zvtest::WaitFor([&] { return !toasts().isEmpty(); }));
        EXPECT_EQ(toasts(), QStringList{c.Toast});
        EXPECT_TRUE(log.Text().contains(c.Logged)) << log.Text().toStdString();
        EXPECT_TRUE(dlg.UserList().isEmpty());
        zvtest::SaveShot(dlg.grab(), QStringLiteral("userlib-share-refused-zh.png"));
    }
    EXPECT_TRUE(SharedOnService().isEmpty());
}

// Starts with c0 shared, offers five contacts and expects three to remain, then shares those at
// once and checks that the dialog closes by itself with mrOk.
TEST_F(UserLibShareDialogs, TheRecentDialogHidesSharedAccountsAndOneselfAndClosesAfterTheLastOfThreeShares)
{
    // Shared by a direct request before any dialog opens, so the share dialog has to learn of c0
    // from the service.
    ASSERT_EQ(zvtest::FetchJson(Service->Api("/lib/share?Token=token-501"),
                                Form({{"id", Lib->Info().LibID}, {"email", "c0@example.test"}}))
                  .value("code")
                  .toInt(-1),
              0);
    // Of these five, 501 is the signed-in owner and 502 already has the share, which leaves 503 to
    // 505, that is c1 to c3.
    Contacts.Contacts = {{"501", "owner@example.test"}, {"502", "c0@example.test"}, {"503", "c1@example.test"},
                         {"504", "c2@example.test"}, {"505", "c3@example.test"}};
    TFrm_UserLibShareDlg share(nullptr, &Manager);
    share.SetUserLib(Lib);
    share.show();
    // The list must have arrived before the recent dialog opens, because that dialog filters its
    // contacts against it.
    ASSERT_TRUE(zvtest::WaitFor([&] { return share.UserList().size() == 1; }));

    TFrm_UserLibRecentShareDlg recent(&share, &Manager);
    recent.SetUserLib(Lib);
    // This is a pointer into the share dialog's own list, not a copy, so that dialog must outlive
    // this one. It is set before show so that the filter has it when the contacts are filled in.
    recent.FAllMemberInfo = &share.UserList();
    recent.show();
    QCoreApplication::processEvents();
    ASSERT_EQ(recent.Lst_Members->count(), 3);
    QStringList offered;
    for (int i = 0; i < recent.Lst_Members->count(); ++i)
        offered << recent.Lst_Members->item(i)->text();
    EXPECT_EQ(offered, QStringList({"c1@example.test", "c2@example.test", "c3@example.test"}));
    EXPECT_FALSE(recent.Btn_Add->isEnabled());
    EXPECT_FALSE(recent.Txt_NoMember->isVisible());

    for (int i = 0; i < 3; ++i) {
        QListWidgetItem *item = recent.Lst_Members->item(i);
        // visualItemRect gives viewport coordinates, so the click goes to the viewport and not to
        // the list widget around it.
        QTest::mouseClick(recent.Lst_Members->viewport(), Qt::LeftButton, {},
                          recent.Lst_Members->visualItemRect(item).center());
        EXPECT_EQ(item->checkState(), Qt::Checked);
    }
    ASSERT_TRUE(recent.Btn_Add->isEnabled());
    QTest::mouseClick(recent.Btn_Add, Qt::LeftButton);
    EXPECT_TRUE(recent.isVisible()); // nothing has answered yet
    ASSERT_TRUE(zvtest::WaitFor([&] { return !recent.isVisible(); }));
    EXPECT_EQ(recent.result(), int(mrOk));
    EXPECT_EQ(recent.Lst_Members->count(), 0);
    QStringList shared = SharedOnService();
    // The three shares may be recorded in any order, so the list is sorted before it is compared.
    shared.sort();
    EXPECT_EQ(shared, QStringList({"c0@example.test", "c1@example.test", "c2@example.test", "c3@example.test"}));
}
