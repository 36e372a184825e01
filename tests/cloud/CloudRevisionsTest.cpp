// The revision history of a cloud project through the real dialog against the local
// service: the revisions newest first, one dialog at a time, the answers that are no
// list, downloads that fail without a file, the demo project's one revision, and the
// service's times read as UTC.
#include "CloudEngineFixture.h"
#include "TeamDialogsSupport.h"

#include <cloud/personal/FormCloudProjectInfoDlg.h>
#include <cloud/personal/UZorvCloudProjectManager.h>
#include <document/UZorvTypes.h>
#include <foundation/UZorvDataDirs.h>

#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QToolButton>

using namespace cloudtest;
using teamtest::ClearToasts;
using teamtest::ToastTexts;

// A row with a default QDateTime stands for a text that must be refused, so there only validity is
// compared. The others must name the exact instant.
TEST(XSDateTime, SchemaTimesReadAsTheirUtcInstantAndAnythingElseAsNoTime)
{
    const QDateTime noon(QDate(2016, 12, 19), QTime(12, 0), Qt::UTC);
    // The offset is taken off the written time: 20:30 at +08:30 is 12:00 UTC, and 01:00 on the
    // 20th at +13:00 is noon on the 19th. A fraction is cut to milliseconds, not rounded, so
    // .1239999 gives 123. Hour 24 is accepted only as exactly 24:00:00, the midnight that starts
    // the next day: the 18th at 24:00 is twelve hours before noon on the 19th.
    const struct {
        const char *Text;
        QDateTime Expected;
    } cases[] = {
        {"2016-12-19T12:00:00.000Z", noon},
        {"2016-12-19T12:00:00Z", noon},
        {" 2016-12-19T12:00:00Z ", noon},
        {"2016-12-19T12:00:00", noon}, // no zone: UTC
        {"2016-12-19T20:30:00+08:30", noon},
        {"2016-12-19T07:00:00.5-05:00", noon.addMSecs(500)},
        {"2016-12-19T12:00:00.1239999Z", noon.addMSecs(123)},
        {"2016-12-20T01:00:00+13:00", noon},
        {"", {}},
        {"yesterday", {}},
        {"2016-13-01T00:00:00Z", {}},
        {"2016-12-19 12:00:00", {}},
        {"2016-12-18T24:00:00Z", noon.addSecs(-12 * 3600)},
        {"2016-12-19T24:00:01Z", {}},
        {"2016-12-19T24:00:00.5Z", {}},
        {"2016-12-19T12:00:00+25:00", {}},
        {"2016-12-19T12:00:00ZZ", {}},
        {"99999-12-19T12:00:00Z", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Text);
        const QDateTime t = XSDateTimeToUTC(QLatin1String(c.Text));
        EXPECT_EQ(t.isValid(), c.Expected.isValid());
        if (c.Expected.isValid()) {
            EXPECT_EQ(t, c.Expected);
            // Two QDateTimes are equal when they name the same instant, whatever their zone, so
            // the line above would also pass for a local time. The zone needs its own check.
            EXPECT_EQ(t.timeSpec(), Qt::UTC);
        }
    }
}

namespace {

// Runs the history dialog with the file chooser replaced: the proposed name is noted and the
// answer is a path of that name in a temporary directory. Names and opened files collect over a
// whole test, so a test with several dialogs checks them together.
class CloudRevisions : public CloudSyncEngine
{
protected:
    void SetUp() override
    {
        CloudSyncEngine::SetUp();
        ASSERT_TRUE(FChosen.isValid());
        // The hook belongs to the shared manager and outlives this test, so the old one is kept to
        // be put back.
        FSavedAsk = ZorvCloudProjectManager().AskSaveFileName;
        ZorvCloudProjectManager().AskSaveFileName = [this](QWidget *, const QString &AProposed) {
            Proposed << AProposed;
            return QDir(FChosen.path()).filePath(AProposed);
        };
    }
    void TearDown() override
    {
        // The replacement captures this fixture and must not stay in the manager after the fixture
        // is gone.
        ZorvCloudProjectManager().AskSaveFileName = FSavedAsk;
        ClearToasts();
        CloudSyncEngine::TearDown();
    }

    QString Chosen(const QString &AName) const { return QDir(FChosen.path()).filePath(AName); }

    /** Shows the history and runs AAction once it shows its answer; returns when it has
     *  closed. */
    void ShowHistory(bool AIsDemo, const QString &ATitle, const std::function<void(TFrm_CloudProjectInfoDlg &)> &AAction)
    {
        bool ran = false;
        QTimer timer;
        timer.setInterval(20);
        // ShowCloudProjectInfo returns only after the dialog has closed, so the action has to run
        // from a timer inside its event loop. A tick does nothing until the dialog exists, is
        // visible and is no longer busy with the request.
        QObject::connect(&timer, &QTimer::timeout, &timer, [&] {
            TFrm_CloudProjectInfoDlg *dialog = ZorvCloudProjectManager().Dialog();
            if (ran || !dialog || !dialog->isVisible() || dialog->IsBusy())
                return;
            // Set before the action, not after it: the action waits in event loops of its own, the
            // timer goes on ticking there, and a later tick would start the action a second time.
            ran = true;
            AAction(*dialog);
            // A failed ASSERT in the action leaves just the lambda. Without this cancel the dialog
            // would stay open and the test would hang.
            if (::testing::Test::HasFatalFailure())
                dialog->done(mrCancel);
        });
        timer.start();
        ZorvCloudProjectManager().ShowCloudProjectInfo(
            AIsDemo, QString(), [this](const QString &AFile) { Opened << AFile; }, ATitle);
        // Catches a dialog that closed, or never came, before the action had its turn.
        EXPECT_TRUE(ran);
        EXPECT_EQ(ZorvCloudProjectManager().Dialog(), nullptr);
    }

    /** The revisions route answers ABody instead of the service. */
    void AnswerWith(const QByteArray &ABody)
    {
        // The body is percent-encoded because it may hold quotes, & or = of its own. The address
        // ends in an open parameter, so whatever is appended to the base becomes that parameter's
        // value and leaves the route as it is.
        TURLHelper::ApiBase = Service->Api(QStringLiteral("/test/text")) +
                              QStringLiteral("?body=%1&to=").arg(QString::fromLatin1(ABody.toPercentEncoding()));
    }

    QStringList Proposed, Opened;

private:
    QTemporaryDir FChosen;
    std::function<QString(QWidget *, const QString &)> FSavedAsk;
};

} // namespace

TEST_F(CloudRevisions, ThreeRevisionsShowNewestFirstAndTheChosenOneIsWrittenAndOpenedOnYes)
{
    const TEntryList second = With(Base, "ZBX/p1.xml", "two");
    Upload(Base, QStringLiteral("first"));
    Upload(second, QStringLiteral("second"));
    Upload(With(Base, "ZBX/p1.xml", "three"), QStringLiteral("third <b>bold</b>"));
    // One answer for each of the two downloads below, in that order.
    Boxes.Answers = {arNo, arYes}; // "Downloaded. Open it now?"
    const QString file = Chosen(QStringLiteral("Shop.zv"));
    ShowHistory(false, QStringLiteral("Shop"), [&](TFrm_CloudProjectInfoDlg &ADialog) {
        // Opening it again while it shows does nothing.
        ZorvCloudProjectManager().ShowCloudProjectInfo(false, QString(), {}, QStringLiteral("Other"));
        EXPECT_EQ(ZorvCloudProjectManager().Dialog(), &ADialog);
        EXPECT_EQ(ADialog.Lab_ProjectName->text(), QStringLiteral("Shop"));
        ASSERT_EQ(ADialog.RowCount(), 3);
        QStringList numbers, comments;
        for (int i = 0; i < 3; ++i) {
            numbers << ADialog.Row(i)->Lab_Version->text();
            comments << ADialog.Row(i)->Lab_Comments->text();
            EXPECT_FALSE(ADialog.Row(i)->Lab_Synctime->text().isEmpty());
        }
        EXPECT_EQ(numbers, (QStringList{"3", "2", "1"}));
        EXPECT_EQ(comments, (QStringList{"third <b>bold</b>", "second", "first"}));
        // The newest revision is selected from the start, and the download button is shown on the
        // selected row.
        EXPECT_TRUE(ADialog.Row(0)->Btn_Download->isVisible());
        EXPECT_FALSE(ADialog.Row(1)->Btn_Download->isVisible());
        // A click on a row's text selects it and gives it the download button.
        QTest::mouseClick(ADialog.Row(1)->Lab_Comments, Qt::LeftButton);
        EXPECT_TRUE(ADialog.Row(1)->Btn_Download->isVisible());
        EXPECT_FALSE(ADialog.Row(0)->Btn_Download->isVisible());
        zvtest::SaveShot(ADialog.grab(), QStringLiteral("cloud-revisions.png"));
        // No: the file stays and so does the dialog.
        QTest::mouseClick(ADialog.Row(1)->Btn_Download, Qt::LeftButton);
        ASSERT_TRUE(zvtest::WaitFor([&] { return Boxes.Texts.size() == 1; }));
        EXPECT_TRUE(ADialog.isVisible());
        EXPECT_FALSE(ADialog.IsBusy());
        EXPECT_EQ(ReadContainer(ReadFile(file)), second);
        // The second download has to write the file again. If the first one stayed, the check
        // after the dialog would pass on the old file.
        QFile::remove(file);
        // Nothing is waited for here: the Yes closes the dialog, and ShowHistory returns only
        // then, so the checks below come after the download.
        QTest::mouseClick(ADialog.Row(1)->Btn_Download, Qt::LeftButton);
    });
    EXPECT_EQ(Boxes.Texts, (QStringList(2, MessageTable[msgCloudProjectIsDownloaded])));
    EXPECT_EQ(Proposed, (QStringList(2, QStringLiteral("Shop.zv"))));
    EXPECT_EQ(Opened, QStringList{file});
    EXPECT_EQ(ReadContainer(ReadFile(file)), second);
}

TEST_F(CloudRevisions, AnAnswerWithoutRevisionsSaysWhyAndAFailureTriesAgainOnAClick)
{
    Upload(Base, QStringLiteral("only"));
    const QString real = TURLHelper::ApiBase;
    // Retries tells whether a click on the hint asks the service again. A list that holds no
    // objects counts as an empty one: it is an answer, not a failure, and is not asked for again.
    const struct {
        const char *Body; // empty: no service at that address
        QString Shown;
        bool Retries;
    } cases[] = {
        {R"({"code":0,"message":"ok","revisions":[]})", MessageTable[msgCloudProjectNoRevisionsHint], false},
        {R"({"code":0,"revisions":[1,"x",null]})", MessageTable[msgCloudProjectNoRevisionsHint], false},
        {R"({"code":404,"message":"The project is not in the cloud."})", QStringLiteral("The project is not in the cloud."), true},
        {"<html>busy</html>", MessageTable[msgCloudGetRevisionsError], true},
        {"", MessageTable[msgCloudGetRevisionsError], true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Body);
        if (*c.Body)
            AnswerWith(c.Body);
        else
            TURLHelper::ApiBase = QStringLiteral("http://127.0.0.1:1/v3");
        ShowHistory(false, QStringLiteral("Shop"), [&](TFrm_CloudProjectInfoDlg &ADialog) {
            // The prepared answer has been used by now. With the real base back, a retry finds the
            // one revision uploaded above.
            TURLHelper::ApiBase = real;
            EXPECT_TRUE(ADialog.Lab_NoVersion->isVisible());
            EXPECT_FALSE(ADialog.Lst_ProjectInfo->isVisible());
            EXPECT_FALSE(ADialog.Rect_Shade->isVisible());
            EXPECT_EQ(ADialog.Lab_NoVersion->text(), c.Shown);
            QTest::mouseClick(ADialog.Lab_NoVersion, Qt::LeftButton);
            if (c.Retries) {
                ASSERT_TRUE(zvtest::WaitFor([&] { return ADialog.RowCount() == 1 && !ADialog.IsBusy(); }));
                EXPECT_TRUE(ADialog.Lst_ProjectInfo->isVisible());
                EXPECT_FALSE(ADialog.Lab_NoVersion->isVisible());
                EXPECT_EQ(ADialog.Row(0)->Lab_Comments->text(), QStringLiteral("only"));
            } else {
                EXPECT_EQ(ADialog.RowCount(), 0);
                EXPECT_EQ(ADialog.Lab_NoVersion->text(), c.Shown);
            }
            QTest::mouseClick(ADialog.Btn_Cancel, Qt::LeftButton);
        });
    }
    EXPECT_TRUE(Opened.isEmpty());
}

TEST_F(CloudRevisions, AFailedDownloadKeepsTheDialogSaysSoAndLeavesNoFile)
{
    const QString real = TURLHelper::ApiBase;
    const QString notAProject = Service->Api(QStringLiteral("/test/text")) + QStringLiteral("?body=not%20a%20project");
    const QString missing = Service->Api(QStringLiteral("/test/text")) + QStringLiteral("?status=404&body=gone");
    // Four addresses that must all end in the same toast: text that is no project, a 404 answer, a
    // file on this machine, and no address at all.
    for (const QString &url : {notAProject, missing, QStringLiteral("file:///etc/hostname"), QString()}) {
        SCOPED_TRACE(url.toStdString());
        const QJsonObject reply{
            {QStringLiteral("code"), 0},
            {QStringLiteral("revisions"),
             QJsonArray{QJsonObject{{QStringLiteral("AddTime"), QStringLiteral("2024-05-01T10:00:00Z")},
                                    {QStringLiteral("Message"), QStringLiteral("m")},
                                    {QStringLiteral("URL"), url}}}}};
        // The revision's address has a query of its own. It survives being put into another query
        // because AnswerWith encodes the whole reply.
        AnswerWith(QJsonDocument(reply).toJson(QJsonDocument::Compact));
        ShowHistory(false, QStringLiteral("Shop"), [&](TFrm_CloudProjectInfoDlg &ADialog) {
            TURLHelper::ApiBase = real;
            ASSERT_EQ(ADialog.RowCount(), 1);
            QTest::mouseClick(ADialog.Row(0)->Btn_Download, Qt::LeftButton);
            ASSERT_TRUE(zvtest::WaitFor([&] { return ToastTexts().contains(MessageTable[msgCloudProjectDownloadFailedHint]); }));
            EXPECT_TRUE(ADialog.isVisible());
            EXPECT_FALSE(ADialog.IsBusy());
            EXPECT_TRUE(ADialog.Lst_ProjectInfo->isVisible());
            EXPECT_FALSE(ADialog.Lay_Process->isVisible());
            QTest::mouseClick(ADialog.Btn_Cancel, Qt::LeftButton);
        });
        // A toast left from this round would satisfy the next round's wait before its download had
        // failed.
        ClearToasts();
        EXPECT_FALSE(QFile::exists(Chosen(QStringLiteral("Shop.zv"))));
    }
    EXPECT_TRUE(Boxes.Texts.isEmpty());
    EXPECT_TRUE(Opened.isEmpty());
}

TEST_F(CloudRevisions, TheDemoProjectHasOneRevisionThatCopiesTheDemoFile)
{
    // The demo file lies outside the test's temporary directory. What was there before is
    // remembered, so that the end removes just what this test made.
    const bool hadDir = QDir(GetDemoDir()).exists();
    const bool hadDemo = QFile::exists(GetDemoProjectFileName());
    ASSERT_TRUE(QDir().mkpath(GetDemoDir()));
    if (!hadDemo)
        ASSERT_TRUE(WriteFile(GetDemoProjectFileName(), MakeContainer(Base)));
    const QByteArray demo = ReadFile(GetDemoProjectFileName());
    TURLHelper::ApiBase = QStringLiteral("http://127.0.0.1:1/v3"); // the demo asks nobody
    Boxes.Answers = {arYes};
    ShowHistory(true, QStringLiteral("Demo"), [&](TFrm_CloudProjectInfoDlg &ADialog) {
        ASSERT_EQ(ADialog.RowCount(), 1);
        EXPECT_EQ(ADialog.Row(0)->Lab_Version->text(), QStringLiteral("1"));
        EXPECT_EQ(ADialog.Row(0)->ProjectInfo().SyncTime,
                  QDateTime(QDate(2016, 12, 19), QTime(12, 0), Qt::UTC));
        QTest::mouseClick(ADialog.Row(0)->Btn_Download, Qt::LeftButton);
    });
    // Cleaned up before the assertion below, which would leave the function on failure.
    if (!hadDemo)
        QFile::remove(GetDemoProjectFileName());
    // rmdir removes an empty directory only, so other files in it would keep it.
    if (!hadDir)
        QDir().rmdir(GetDemoDir());
    // Has to stop the test on failure, because first() on an empty list is undefined.
    ASSERT_EQ(Opened, QStringList{Chosen(QStringLiteral("Demo.zv"))});
    EXPECT_EQ(ReadFile(Opened.first()), demo);
}
