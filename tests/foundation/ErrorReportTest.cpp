/*
 * Checks the error reports that TZorvLogger sends to a test service, and the validators for e-mail
 * addresses and passwords. SetURL gives the logger its address and SetContext the user; Submit
 * then posts a form, which the tests read back from the service as JSON. Address and context are
 * static, so the fixture clears them after each test. The stored reports pile up over the suite,
 * so each test compares with a count taken before its own Submit. Arrival is waited for, as a
 * report may come in after Submit has returned.
 */
#include "HttpTestSupport.h"

#include <foundation/HalvikValidate.h>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <foundation/UZorvLoggers.h>

using zvtest::WaitFor;

namespace {

class ErrorReport : public ServiceTest
{
protected:
    void TearDown() override
    {
        // The logger outlives the fixture: an address left here would make
        // NothingIsSentWithoutAnAddress send, and a context left here would put this test's user
        // into later reports.
        TZorvLogger::SetURL(QString());
        TZorvLogger::SetContext(nullptr);
        ServiceTest::TearDown();
    }

    static QJsonArray Stored() { return Service->StoredErrorReports(); }
};

// Stands in for the signed-in user. The address is empty when signed out, and
// ReportsCarryTheFormFieldsInOrder then expects no Email field at all rather than an empty one.
class FakeUser : public IErrorReportContext
{
public:
    FakeUser(bool signedIn, bool chinese) : SignedIn(signedIn), Chinese(chinese) {}
    bool CheckLogin() const override { return SignedIn; }
    QString UserEmail() const override { return SignedIn ? QStringLiteral("ann@example.test") : QString(); }
    bool IsChineseLocale() const override { return Chinese; }
    bool SignedIn;
    bool Chinese;
};

// The fields are a JSON array, not an object, so the names come out in stored order and the order
// itself can be compared.
QStringList FieldNames(const QJsonObject &report)
{
    QStringList names;
    for (const auto &f : report["fields"].toArray())
        names << f.toObject()["name"].toString();
    return names;
}

// Returns the first match. A missing field and an empty one both give an empty string, so use
// FieldNames to check that a field is there.
QString Field(const QJsonObject &report, const QString &name)
{
    for (const auto &f : report["fields"].toArray())
        if (f.toObject()["name"].toString() == name)
            return f.toObject()["value"].toString();
    return QString();
}

} // namespace

TEST_F(ErrorReport, NothingIsSentWithoutAnAddress)
{
    // The service lives for the whole suite: reports of tests run before stay.
    const qsizetype storedBefore = Stored().size();
    TZorvLogger::Submit("TProjectManager.OpenProject");
    // Gives a request that was started by mistake the chance to run before the counts are checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(NetworkServiceGroup().Count(), 0);
    EXPECT_EQ(Stored().size(), storedBefore);
}

TEST_F(ErrorReport, ReportsCarryTheFormFieldsInOrder)
{
    TZorvLogger::SetURL(Api("/feedback/error"));
    struct Case {
        bool signedIn;
        bool chinese;
        QStringList names;
        QString language;
    };
    const QStringList signedOut = {"version", "module", "dataSource", "version-display", "screenSize", "language",
                                   "error", "system"};
    QStringList signedIn = signedOut;
    // Index 3 puts Email between dataSource and version-display.
    signedIn.insert(3, "Email");
    const QList<Case> cases = {
        {false, false, signedOut, "English"},
        {true, true, signedIn, "Chinese"},
    };
    for (const Case &c : cases) {
        const int before = Stored().size();
        TZorvLogger::SetContext(std::make_shared<FakeUser>(c.signedIn, c.chinese));
        TZorvLogger::Submit("TProjectManager.SaveProject", "C:/p.zv");
        // Has to be an ASSERT: if nothing arrived, last() below would read an older report or an
        // empty array.
        ASSERT_TRUE(WaitFor([&] { return Stored().size() == before + 1; }));
        const QJsonObject report = Stored().last().toObject();
        EXPECT_EQ(FieldNames(report), c.names);
        EXPECT_EQ(Field(report, "version"), "3.1.2");
        EXPECT_EQ(Field(report, "version-display"), "3.1.2");
        EXPECT_EQ(Field(report, "module"), "TProjectManager.SaveProject");
        EXPECT_EQ(Field(report, "dataSource"), "C:/p.zv");
        EXPECT_EQ(Field(report, "language"), c.language);
        // The size is sent as text such as "(1920,1080)", without a space.
        EXPECT_TRUE(QRegularExpression("^\\(\\d+,\\d+\\)$").match(Field(report, "screenSize")).hasMatch());
        EXPECT_TRUE(Field(report, "error").startsWith("0x"));
        EXPECT_FALSE(Field(report, "system").isEmpty());
        EXPECT_EQ(report["query"].toObject()["clientversion"].toString(), "3.1.2");
        if (c.signedIn) {
            EXPECT_EQ(Field(report, "Email"), "ann@example.test");
        }
    }
}

TEST_F(ErrorReport, StoredReportsAreTheServiceOwnersAlone)
{
    TZorvLogger::SetURL(Api("/feedback/error"));
    TZorvLogger::SetContext(std::make_shared<FakeUser>(true, false));
    const qsizetype before = Stored().size();
    TZorvLogger::Submit("TProjectManager.OpenProject", "C:/secret.zv");
    ASSERT_TRUE(WaitFor([&] { return Stored().size() == before + 1; }));
    EXPECT_EQ(Field(Stored().last().toObject(), "Email"), "ann@example.test") << "the owner reads them";

    // Nobody else gets them from the service, by any method, with a token or without.
    for (const QString &url : {Api("/feedback/errors"), Api("/feedback/errors?Token=token-eve"),
                               Api("/feedback/error"), Service->Root() + QStringLiteral("/feedback/errors")}) {
        // Four addresses with two bodies each make eight requests. Only the bodies are judged, so
        // any status will do as long as no report text comes back.
        for (const QByteArray &post : {QByteArray(), QByteArray("Token=token-eve")}) {
            int status = 0;
            const QByteArray body = zvtest::FetchRaw(url, post, &status);
            EXPECT_FALSE(body.contains("ann@example.test")) << url.toStdString() << " " << body.toStdString();
            EXPECT_FALSE(body.contains("TProjectManager")) << url.toStdString();
        }
    }
    // Nor from its files: the database is readable by the service's own user only.
    const QFileInfo database(QDir(Service->DataDir()).filePath(QStringLiteral("service.sqlite")));
    ASSERT_TRUE(database.exists());
    // Masks out the owner's bits: the group and other flags for reading and writing must all be
    // off, whatever the owner may do.
    EXPECT_EQ(database.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                                        QFileDevice::WriteOther),
              QFileDevice::Permissions());
}

TEST_F(ErrorReport, UnreachableServiceIsSwallowed)
{
    const zvtest::RefusingPort refusing;
    TZorvLogger::SetURL(QStringLiteral("http://127.0.0.1:%1/v3/feedback/error").arg(refusing.port()));
    QStringList lines;
    SetHttpLogSink([&](const QString &line) { lines << line; });
    // Covers the call itself. A refused connection can show up later, while events run, so the
    // test goes on to wait for a line in the HTTP log.
    EXPECT_NO_THROW(TZorvLogger::Submit("TZorvDocument.Open"));
    ASSERT_TRUE(WaitFor([&] { return !lines.isEmpty(); }));
}

TEST(InputValidation, Email)
{
    // The pairs mark the limits: the last label needs two characters ("b.cd" but not "b.c"), and a
    // quoted local part may hold spaces. An address in brackets needs four numbers, but their
    // range is not checked, so 999 passes.
    const QList<QPair<QString, bool>> cases = {
        {"a@b.cd", true},
        {"a@b.c", false},
        {"first.last@mail.example.org", true},
        {"a..b@x.cd", false},
        {"a b@x.cd", false},
        {"\"any text here\"@x.cd", true},
        {"a@[1.2.3.4]", true},
        {"a@[999.1.1.1]", true},
        {"a@[1.2.3]", false},
        {"@x.cd", false},
        {"a@x", false},
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsValidEmail(c.first), c.second) << c.first.toStdString();
}

TEST(InputValidation, DigitsAndPasswords)
{
    EXPECT_FALSE(ContainsDigit("abc"));
    EXPECT_TRUE(ContainsDigit("a1"));
    EXPECT_FALSE(ContainsDigit(""));
    // Five characters are too few and six are enough. A parenthesis is refused at any length, as
    // "abc(def" has seven characters, while spaces and Chinese characters count like others.
    const QList<QPair<QString, bool>> passwords = {
        {"abcde", false}, {"abcdef", true}, {"abc(def", false}, {"abcdef)", false}, {"      ", true},
        {QString::fromUtf8("密码密码密码"), true},
    };
    for (const auto &c : passwords)
        EXPECT_EQ(IsValidPassword(c.first), c.second) << c.first.toStdString();
}
