// The phone preview panel driven through its own buttons: the QR code of the
// address, the green refresh after a change, the address choice, the error view
// and the port held for the panel's life.

#include "TestSupport.h"

#include <controls/VaskQRCode.h>
#include <export/phone/FormWebPreviewSetting.h>
#include <export/phone/FrameLocalWebServer.h>
#include <export/phone/ULocalWbSvr.h>
#include <export/phone/ULocalWebServerPresenter.h>
#include <foundation/UMessageID.h>
#include <foundation/UMultiInstanceService.h>
#include <foundation/UMessageTable.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class PhonePreviewPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The instances' port table hands this panel a port nobody holds.
        Instances = std::make_unique<TMultiInstanceManager>(StateDir.path());
        Window.resize(1000, 700);
        Window.show();
    }
    void TearDown() override
    {
        Presenter.reset();
        Instances.reset();
        QApplication::processEvents();
    }
    void Open(const QStringList &AAddresses)
    {
        Presenter = std::make_unique<TLocalWebServerPresenter>();
        Presenter->Server().AddressLister = [AAddresses] { return AAddresses; };
        Presenter->CreateView(&Window);
        Presenter->Show();
        Presenter->SetActive(true);
        Frame = qobject_cast<TFrameLocalWebServer *>(Presenter->ViewObject());
        ASSERT_NE(Frame, nullptr);
    }

    QTemporaryDir StateDir;
    std::unique_ptr<TMultiInstanceManager> Instances;
    QWidget Window;
    std::unique_ptr<TLocalWebServerPresenter> Presenter;
    TFrameLocalWebServer *Frame = nullptr;
};

TEST_F(PhonePreviewPanelTest, ShowsTheAddressAndOffersARefreshAfterAChange)
{
    const QString own = zvtest::OwnLoopbackAddress();
    Open({own});
    ASSERT_TRUE(Presenter->Active()) << Presenter->Server().ActiveErrLog().toStdString();
    EXPECT_TRUE(Frame->isVisible());
    EXPECT_TRUE(Frame->Img_Set->isHidden()) << "one address: nothing to choose";
    EXPECT_EQ(Frame->QRCode()->Text(), Presenter->RunURL());
    EXPECT_TRUE(Presenter->RunURL().startsWith(QStringLiteral("http://%1:%2/").arg(own).arg(Presenter->WebPort())));
    EXPECT_FALSE(Frame->QRCode()->Bitmap().isNull());
    EXPECT_EQ(Frame->Lab_Info->text(), MessageTable[msgWebServerScanQRCode]);
    EXPECT_TRUE(Frame->Btn_OK->isHidden());
    EXPECT_TRUE(Frame->Lay_Error->isHidden());
    // It rests at the lower right once it slid in.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Frame->pos() == Frame->RestPosition(); }, 10000));
    EXPECT_EQ(Frame->RestPosition(), QPoint(1000 - 220 - 260, 700 - 255 - 80));

    Presenter->RefreshWebServer();
    EXPECT_TRUE(Frame->Btn_OK->isVisible());
    EXPECT_EQ(Frame->Btn_OK->text(), MessageTable[msgRefresh]);
    EXPECT_EQ(Frame->Btn_OK->property("zvStyle").toString(), u"buttonGreenStyle");
    EXPECT_TRUE(Frame->Lab_Info->isHidden());

    QTest::mouseClick(Frame->Btn_OK, Qt::LeftButton);
    EXPECT_TRUE(Frame->Btn_OK->isHidden());
    EXPECT_TRUE(Frame->Lab_Info->isVisible());
    EXPECT_EQ(Frame->QRCode()->Text(), Presenter->RunURL());

    bool closed = false;
    Presenter->OnCloseProc = [&] { closed = true; };
    QTest::mouseClick(Frame->Img_Close, Qt::LeftButton);
    EXPECT_TRUE(closed);
}

TEST_F(PhonePreviewPanelTest, TheOptionsChooseTheAddress)
{
    // Tests running beside this one may hold any port of 127.0.0.1 at any moment, the
    // panel's among them: here every port it could get is held. The panel's two
    // addresses are this process's own, so the restart on the second finds the port free.
    std::vector<std::unique_ptr<QTcpServer>> held;
    for (int port : TMultiInstanceManager::PortCandidates() + QList<int>{TMultiInstanceManager::FallbackPort}) {
        held.push_back(std::make_unique<QTcpServer>());
        held.back()->listen(QHostAddress::LocalHost, quint16(port)); // or another program holds it
    }
    const QString first = zvtest::OwnLoopbackAddress(0), second = zvtest::OwnLoopbackAddress(1);
    Open({first, second});
    ASSERT_TRUE(Presenter->Active()) << Presenter->Server().ActiveErrLog().toStdString();
    EXPECT_FALSE(Frame->Img_Set->isHidden());
    EXPECT_EQ(Presenter->Server().IP(), first);

    struct { int Row; bool Ok; QString Expected; } steps[] = {
        {1, false, first}, // cancelled: stays
        {1, true, second},
    };
    for (const auto &step : steps) {
        QStringList listed;
        QString selected;
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<TFrm_WebPreviewSetting *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            for (int i = 0; i < dialog->Lst_IPList->count(); ++i)
                listed << dialog->Lst_IPList->item(i)->text();
            selected = dialog->GetIP();
            QListWidgetItem *item = dialog->Lst_IPList->item(step.Row);
            QTest::mouseClick(dialog->Lst_IPList->viewport(), Qt::LeftButton, {},
                              dialog->Lst_IPList->visualItemRect(item).center());
            EXPECT_EQ(dialog->Lab_IP->text(), item->text());
            EXPECT_TRUE(dialog->ButtonOK()->isEnabled());
            QTest::mouseClick(step.Ok ? dialog->ButtonOK() : dialog->ButtonCancel(), Qt::LeftButton);
        });
        QTest::mouseClick(Frame->Img_Set, Qt::LeftButton);
        EXPECT_EQ(listed, (QStringList{first, second}));
        EXPECT_TRUE(Presenter->Active());
        EXPECT_EQ(Presenter->Server().IP(), step.Expected);
        EXPECT_EQ(Frame->QRCode()->Text(), Presenter->RunURL());
        EXPECT_TRUE(Frame->QRCode()->Text().contains(step.Expected));
    }
}

TEST_F(PhonePreviewPanelTest, AStartThatFailsShowsTheError)
{
    // An address this machine does not have (a documentation range) cannot be
    // bound whatever other tests hold, so the start fails the same way every run.
    Open({QStringLiteral("192.0.2.1")});
    EXPECT_FALSE(Presenter->Active());
    EXPECT_TRUE(Frame->Lay_Error->isVisible());
    EXPECT_TRUE(Frame->Lay_QRCode->isHidden());
    EXPECT_EQ(Frame->Lab_error->text(), MessageTable[msgWebServerCannotActive]);
}

TEST_F(PhonePreviewPanelTest, TwoPanelsHoldTwoPortsAndGiveThemBack)
{
    Instances->PortTest = [](int) { return true; };
    const QList<int> &candidates = TMultiInstanceManager::PortCandidates();
    {
        TLocalWebServerPresenter first;
        TLocalWebServerPresenter second;
        EXPECT_EQ(first.WebPort(), candidates.value(0));
        EXPECT_EQ(second.WebPort(), candidates.value(1));
        EXPECT_EQ(first.WebPort(), 6568);
        EXPECT_EQ(second.WebPort(), 6569);
        EXPECT_EQ(Instances->UsedPorts().size(), 2);
    }
    EXPECT_TRUE(Instances->UsedPorts().isEmpty());
}

} // namespace
