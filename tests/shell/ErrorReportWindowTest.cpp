// What the window sends by itself when an operation fails: no dialog, no question, the
// report reaches the report address the window set at start.
#include "MainWindowFixture.h"
#include "TestSupport.h"
#include "ZvLocalService.h"

#include <ZvLocalService.h>

#include <document/UZorvProjectManager.h>
#include <foundation/HalvikHttpUtils.h>
#include <foundation/UURLHelper.h>
#include <foundation/UZorvLoggers.h>
#include <shell/FormMain.h>

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using zvtest::WaitFor;

namespace {

// An account that is signed in throughout, so the reports sent here must carry its address in the
// Email field.
class TSignedInUser : public IErrorReportContext
{
public:
    bool CheckLogin() const override { return true; }
    QString UserEmail() const override { return QStringLiteral("ann@example.test"); }
    bool IsChineseLocale() const override { return false; }
};

class ErrorReportWindowTest : public zvtest::MainWindowFixture
{
public:
    static void SetUpTestSuite()
    {
        Service = std::make_unique<zvtest::TLocalService>();
        ASSERT_TRUE(Service->Start()) << Service->Error().toStdString();
    }
    static void TearDownTestSuite() { Service.reset(); }

protected:
    // The base sets up first, then the address and the account are replaced, all before a test
    // creates its window. The earlier context is kept for TearDown.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        TURLHelper::ErrorReportUrl = Service->Api("/feedback/error");
        FOldContext = TZorvLogger::Context();
        TZorvLogger::SetContext(std::make_shared<TSignedInUser>());
    }
    // The order matters: the window goes first so it starts no further requests, then those under
    // way are awaited, then objects waiting for deletion are destroyed. Only after that are the
    // context and address put back, so a late report cannot go to the restored address.
    void TearDown() override
    {
        Window.reset();
        EXPECT_TRUE(zvtest::WaitFor([] { return NetworkServiceGroup().Count() == 0; }));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TZorvLogger::SetContext(FOldContext);
        TURLHelper::ErrorReportUrl = FSavedUrl;
        MainWindowFixture::TearDown();
    }
    static QJsonArray Stored() { return Service->StoredErrorReports(); }
    // The first field of that name, or an empty string if the report has none.
    static QString Field(const QJsonObject &AReport, const QString &AName)
    {
        for (const auto &f : AReport["fields"].toArray())
            if (f.toObject()["name"].toString() == AName)
                return f.toObject()["value"].toString();
        return QString();
    }

    static inline std::unique_ptr<zvtest::TLocalService> Service;

private:
    QString FSavedUrl = TURLHelper::ErrorReportUrl;
    std::shared_ptr<IErrorReportContext> FOldContext;
};

} // namespace

TEST_F(ErrorReportWindowTest, AFailedOpenSendsAReportWithTheModuleAndTheAccountWithoutAsking)
{
    TFrm_Main &w = ShowWindow();
    EXPECT_EQ(TZorvLogger::URL(), Service->Api("/feedback/error")) << "the window reports to the service's address";
    const QString damaged = Dir.filePath(QStringLiteral("damaged.zv"));
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The first four bytes are those of a zip entry, but no archive follows, so the file looks
        // like a project only at its start.
        f.write("PK\x03\x04 not a project at all");
    }
    // Kept to show at the end that the failed open left the file's bytes as they were.
    const QByteArray onDisk = ReadFile(damaged);
    // The service is shared by the suite, so arrival is seen as growth of the store and the newest
    // report is read.
    const qsizetype before = Stored().size();
    // Answers the file dialog that Ctrl+O brings up, so the open takes the user's path.
    Dialogs.OpenAnswers = {damaged};
    QTest::keyClick(&w, Qt::Key_O, Qt::ControlModifier);
    ASSERT_TRUE(WaitFor([&] { return Stored().size() > before; })) << "no report reached the service";
    const QJsonObject report = Stored().last().toObject();
    EXPECT_TRUE(Field(report, "module").startsWith(QStringLiteral("TProjectManager."))) << Field(report, "module").toStdString();
    EXPECT_EQ(Field(report, "Email"), QStringLiteral("ann@example.test"));
    EXPECT_TRUE(Field(report, "error").startsWith(QStringLiteral("0x"))) << "the stack goes with it";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "a report asks nothing";
    EXPECT_EQ(ReadFile(damaged), onDisk);
}
