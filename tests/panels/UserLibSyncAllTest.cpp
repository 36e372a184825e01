// The panel's Sync button against the local service: every library in turn, under the
// overlay, ending with a toast or the list of failures.

#include "../assets/UserLibTestSupport.h"
#include "../cloud/TeamDialogsSupport.h"
#include "UserLibTestWidgets.h"

#include <panels/FrameUserLibs.h>

#include <assets/UZorvUserLibSync.h>
#include <controls/VaskControls.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvaneOptions.h>

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace teamtest;
using namespace userlibtest;

namespace {

// Holds a signed-in team owner, an empty library store and a panel in a visible host window.
// Toasts and alerts are recorded in lists instead of being read off the screen, which lets a test
// compare exactly what a sync reported.
class UserLibSyncAllTest : public ::testing::Test
{
protected:
    // Each step needs the one before: the manager loads the store of the signed-in owner, the
    // widgets take the manager, and the panel is created once the widgets are registered.
    void SetUp() override
    {
        FOldIndex = GetAppOption()->UserLibOpenedIndex;
        ASSERT_TRUE(World.Start()) << World.Error().toStdString();
        World.SignInAs(World.Owner);
        Manager = std::make_unique<TZorvUserLibManager>(Root.path());
        ASSERT_TRUE(Manager->Load(World.Owner.Email));
        Widgets = std::make_unique<TTestLibWidgets>(Manager.get());
        FOldWidgets = SetUserLibWidgets(Widgets.get());
        Host = std::make_unique<QWidget>();
        Host->resize(600, 500);
        Manager->CreateUserLibPanel(Host.get());
        Host->show();
        QCoreApplication::processEvents();
    }
    // Takes things down in reverse: the host goes first with the panel inside it, then the widgets
    // are unregistered before they are freed, and the manager they point to goes last. The opened
    // index is an application-wide option, so it is put back for later tests.
    void TearDown() override
    {
        Host.reset();
        SetUserLibWidgets(FOldWidgets);
        Widgets.reset();
        Manager.reset();
        GetAppOption()->UserLibOpenedIndex = FOldIndex;
    }

    TFrame_UserLibs *Panel() const { return Host->findChild<TFrame_UserLibs *>(); }

    /** Clicks Sync and waits for the end: a toast or an alert. */
    void ClickSync()
    {
        // Counts are taken before the click and compared with "greater than", so messages left
        // from an earlier sync don't end the wait.
        const int toasts = Widgets->Toasts.size(), alerts = Boxes.Texts.size();
        ASSERT_TRUE(Panel()->Btn_Sync->isVisible());
        QTest::mouseClick(Panel()->Btn_Sync, Qt::LeftButton);
        EXPECT_TRUE(zvtest::WaitFor(
            [&] { return Widgets->Toasts.size() > toasts || Boxes.Texts.size() > alerts; }, 30000));
        EXPECT_EQ(Panel()->SyncAlert(), nullptr);
    }

    // Sets the body the test service is to give for a path; the path is written without the
    // service's address.
    void SetReply(const QString &APath, const QString &ABody)
    {
        Call(World.Service, QStringLiteral("/test/lib/setreply"), {{"path", APath}, {"body", ABody}});
    }

    // The tests compare toasts and overlay text with English literals, so the message table has to
    // be English while they run.
    TEnglishMessageTexts Texts;
    zvtest::TScriptedAlerts Boxes;
    TTeamWorld World;
    QTemporaryDir Root;
    std::unique_ptr<TZorvUserLibManager> Manager;
    std::unique_ptr<TTestLibWidgets> Widgets;
    std::unique_ptr<QWidget> Host;
    IUserLibWidgets *FOldWidgets = nullptr;
    int FOldIndex = -1;
};

} // namespace

// Clicks the button directly instead of through ClickSync, because the overlay must be examined
// between the click and the end of the sync.
TEST_F(UserLibSyncAllTest, AnEmptyStoreEndsWithItsToast)
{
    QTest::mouseClick(Panel()->Btn_Sync, Qt::LeftButton);
    // The overlay lies over the window while the libraries synchronise.
    ASSERT_NE(Panel()->SyncAlert(), nullptr);
    EXPECT_TRUE(Panel()->SyncAlert()->isVisible());
    EXPECT_EQ(Panel()->SyncAlert()->PromptDetail()->text(), QStringLiteral("Synchronizing..."));
    // Kept to look at only when asked for (runs by hand).
    if (const QString dir = qEnvironmentVariable("ZV_SHOT_DIR"); !dir.isEmpty())
        Host->grab().save(QDir(dir).filePath(QStringLiteral("userlib_sync_overlay.png")));
    EXPECT_TRUE(zvtest::WaitFor([&] { return !Widgets->Toasts.isEmpty(); }, 30000));
    EXPECT_EQ(Widgets->Toasts, QStringList{QStringLiteral("No library found for syncing.")});
    EXPECT_TRUE(Boxes.Texts.isEmpty());
    EXPECT_EQ(Panel()->SyncAlert(), nullptr);
}

// Runs three syncs over the same two libraries: refused, published, then already in the cloud. The
// order of the cases matters, since each starts from the state the last one left.
TEST_F(UserLibSyncAllTest, LocalLibrariesArePublishedAndFailuresListedOneLineEach)
{
    TZorvUserLibGroup *group = Manager->UserLibGroup();
    TZorvUserLibAsset *alpha = group->CreateLib(QStringLiteral("Alpha"), QString());
    TZorvUserLibAsset *beta = group->CreateLib(QStringLiteral("Beta"), QString());
    alpha->AddCom({QStringLiteral("a"), Sheet(), Thumb()});
    beta->AddCom({QStringLiteral("b"), Sheet(), Thumb()});
    Manager->BuildLibrary(true, QString());
    // The IDs are copied so that the libraries can be looked up afresh after each sync, without
    // relying on the earlier pointers.
    const QString alphaID = alpha->Info().ID, betaID = beta->Info().ID;

    // In each case either Alert or Toast is filled; the empty one means that nothing of that kind
    // may appear.
    struct Case
    {
        const char *UploadReply;
        QString Alert;
        QString Toast;
    };
    const Case cases[] = {
        // Each line says the refusal in the interface's language: the code in a sentence.
        {"{\"code\":507,\"message\":\"Storage full\"}",
         QStringLiteral("Alpha: %1\r\nBeta: %1\r\n").arg(FormatMsg(msgServiceRefusedRequest, {QStringLiteral("507")})),
         QString()},
        {"", QString(), QStringLiteral("Libraries have been synchronized successfully.")},
        // Both are in the cloud now: each is checked and nothing is sent again.
        {"", QString(), QStringLiteral("Libraries have been synchronized successfully.")},
    };
    for (const Case &c : cases) {
        SetReply(QStringLiteral("/lib/upload"), QString::fromUtf8(c.UploadReply));
        Widgets->Toasts.clear();
        Boxes.Texts.clear();
        ClickSync();
        // Both failures must arrive in one alert: arg puts the same sentence for 507 into both %1
        // places, giving a line for Alpha and then one for Beta.
        EXPECT_EQ(Boxes.Texts, c.Alert.isEmpty() ? QStringList() : QStringList{c.Alert});
        EXPECT_EQ(Widgets->Toasts, c.Toast.isEmpty() ? QStringList() : QStringList{c.Toast});
        const bool published = c.Alert.isEmpty();
        // A refused upload must leave the library without a LibID, so that the next case still
        // finds it unpublished.
        EXPECT_EQ(!group->FindLib(alphaID)->Info().LibID.isEmpty(), published);
        EXPECT_EQ(group->FindLib(betaID)->Info().IsShared, published);
    }
    // Repeated syncs must not add second copies of the libraries to the list.
    EXPECT_EQ(group->ShowUserLibList().size(), 2);
    if (const QString dir = qEnvironmentVariable("ZV_SHOT_DIR"); !dir.isEmpty())
        Host->grab().save(QDir(dir).filePath(QStringLiteral("userlib_synced_panel.png")));
}
