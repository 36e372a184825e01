// The phone preview on the real window: the QR button of a phone project opens
// the panel, a change brings the green refresh, which copies the saved project
// again, and a phone's download gets it; closing the project stops the server.
#include "MainWindowFixture.h"
#include "TestSupport.h"

#include <controls/VaskQRCode.h>
#include <document/UZorvDocument.h>
#include <document/UZorvProjectManager.h>
#include <export/phone/FrameLocalWebServer.h>
#include <export/phone/ULocalWbSvr.h>
#include <export/phone/ULocalWebServerPresenter.h>
#include <export/UFunctionModules.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvaneOptions.h>
#include <shell/UMainToolMenus.h>
#include <shell/UProgramCommandServices.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

class MainPhonePreviewTest : public zvtest::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        FOldLister = TLocalWebServerManager::SetDefaultAddressLister(
            [] { return QStringList{zvtest::OwnLoopbackAddress()}; });
        RegisterProgramCommands();
        // The download hint before the panel has tests of its own (options go back with the fixture).
        GetAppOption()->IsShowDownloadAppForm = false;
    }
    void TearDown() override
    {
        if (Window && Window->ProjectManager())
            Window->CloseProject(false);
        Window.reset();
        UnregisterProgramCommands();
        TLocalWebServerManager::SetDefaultAddressLister(FOldLister);
        MainWindowFixture::TearDown();
    }
    QToolButton *QRButton() const { return Window->ToolMenus()->Btn_QRCode; }
    /** The viewer app's download of the address the QR code shows. */
    QByteArray Download(const QString &AUrl)
    {
        QNetworkAccessManager net;
        QNetworkRequest request{QUrl(AUrl)};
        request.setRawHeader("Referer", "Zorvane");
        std::unique_ptr<QNetworkReply> reply(net.get(request));
        QNetworkReply *r = reply.get();
        EXPECT_TRUE(QTest::qWaitFor([r] { return r->isFinished(); }, 10000));
        EXPECT_EQ(r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        return r->readAll();
    }

    /** With ZV_SHOT_DIR set (runs by hand under a display), the window once the panel rests. */
    static void SaveShot(QWidget &AWindow, QWidget *APanel, const char *AName)
    {
        const QString dir = qEnvironmentVariable("ZV_SHOT_DIR");
        if (dir.isEmpty())
            return;
        QTest::qWaitFor([APanel] { return APanel->y() + APanel->height() < APanel->parentWidget()->height(); }, 10000);
        QTest::qWait(300);
        AWindow.grab().save(QDir(dir).filePath(QLatin1String(AName) + QStringLiteral(".png")));
    }

private:
    TLocalWebServerManager::TAddressLister FOldLister;
};

} // namespace

TEST_F(MainPhonePreviewTest, TheQRButtonServesThePhoneProjectAndRefreshesItAfterAChange)
{
    const QString file = MakeProject("phone.zv", {"Home"}, {}, MtMobile);
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    ASSERT_NE(w.PageWorker(), nullptr);
    ASSERT_TRUE(QRButton()->isVisible());

    QTest::mouseClick(QRButton(), Qt::LeftButton);
    TLocalWebServerPresenter *panel = FunctionModules().MobilePreviewPresenter();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->Active()) << panel->Server().ActiveErrLog().toStdString();
    auto *frame = qobject_cast<TFrameLocalWebServer *>(panel->ViewObject());
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->parentWidget(), &w);
    EXPECT_EQ(frame->QRCode()->Text(), panel->RunURL());
    EXPECT_TRUE(frame->Btn_OK->isHidden());
    EXPECT_EQ(Download(panel->RunURL()), ReadFile(file));
    SaveShot(w, frame, "01-panel-qr");

    // A second click keeps the one panel.
    QTest::mouseClick(QRButton(), Qt::LeftButton);
    EXPECT_EQ(FunctionModules().MobilePreviewPresenter(), panel);

    // A change: the green refresh; pressing it saves and serves the new file.
    Doc()->AddPage(Doc()->GetMainModule(), QStringLiteral("Second"));
    ASSERT_TRUE(w.ProjectManager()->CanSave());
    ASSERT_TRUE(frame->Btn_OK->isVisible());
    EXPECT_EQ(frame->Btn_OK->text(), MessageTable[msgRefresh]);
    SaveShot(w, frame, "02-panel-refresh");
    QTest::mouseClick(frame->Btn_OK, Qt::LeftButton);
    EXPECT_FALSE(w.ProjectManager()->CanSave());
    EXPECT_TRUE(frame->Btn_OK->isHidden());
    const QByteArray saved = ReadFile(file);
    EXPECT_EQ(Download(panel->RunURL()), saved);

    // Closing the project stops the server and frees the panel.
    const QString url = panel->RunURL();
    w.CloseProject(false);
    EXPECT_EQ(FunctionModules().MobilePreviewPresenter(), nullptr);
    // Another test's server may have taken the port since: the address must no longer
    // give the project, whoever listens there.
    QNetworkAccessManager net;
    QNetworkRequest request{QUrl(url)};
    request.setRawHeader("Referer", "Zorvane");
    std::unique_ptr<QNetworkReply> reply(net.get(request));
    QNetworkReply *r = reply.get();
    EXPECT_TRUE(QTest::qWaitFor([r] { return r->isFinished(); }, 10000));
    EXPECT_NE(r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    EXPECT_NE(r->readAll(), saved);
}

TEST_F(MainPhonePreviewTest, TheButtonIsOnlyForPhonesAndANewProjectMustBeSavedFirst)
{
    const QString web = MakeProject("web.zv", {"Home"}, {}, MtWeb);
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(web, true);
    ASSERT_NE(w.PageWorker(), nullptr);
    EXPECT_FALSE(QRButton()->isVisible());
    w.CloseProject(false);

    const QString pad = MakeProject("pad.zv", {"Home"}, {}, MtPad);
    w.OpenProjectFromFile(pad, true);
    ASSERT_NE(w.PageWorker(), nullptr);
    EXPECT_TRUE(QRButton()->isVisible());

    // The panel's close picture releases it.
    QTest::mouseClick(QRButton(), Qt::LeftButton);
    TLocalWebServerPresenter *panel = FunctionModules().MobilePreviewPresenter();
    ASSERT_NE(panel, nullptr);
    auto *frame = qobject_cast<TFrameLocalWebServer *>(panel->ViewObject());
    QPointer<QObject> alive(panel);
    QTest::mouseClick(frame->Img_Close, Qt::LeftButton);
    EXPECT_EQ(FunctionModules().MobilePreviewPresenter(), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }, 10000));

    // The file on disk goes away: the phone would get nothing, so the user is told to save.
    QFile::remove(pad);
    Boxes.Texts.clear();
    QTest::mouseClick(QRButton(), Qt::LeftButton);
    EXPECT_EQ(FunctionModules().MobilePreviewPresenter(), nullptr);
    EXPECT_EQ(Boxes.Texts, QStringList{MessageTable[msgMainPreviewBeforeSaveProject]});
}
