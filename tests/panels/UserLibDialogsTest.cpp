// The library manager and the public-library rows on an account store of the test,
// driven with input events. The cloud list goes to a port nothing listens on, so the
// dialogs take the path of a failed list: rows from the store.

#include "../assets/UserLibTestSupport.h"
#include "ZvLocalService.h"

#include <panels/FormPublicLibManagerDlg.h>
#include <panels/FormUserLibManagerDlg.h>
#include <panels/FrameUserLibs.h>

#include <ScriptedAlerts.h>
#include <TestSupport.h>
#include <ZvLocalService.h>
#include <assets/UZorvUserLibSync.h>
#include <controls/VaskDrawers.h>
#include <foundation/HalvikHttpUtils.h>
#include <foundation/UMessageTable.h>
#include <foundation/UURLHelper.h>
#include <foundation/UZorvaneOptions.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace userlibtest;

namespace {

// Only the panel factory does real work here. The other members answer like a user who cancels:
// the add dialog returns false and both pickers return nothing, so no test waits on a modal
// window.
class TPanelWidgets : public IUserLibWidgets
{
public:
    explicit TPanelWidgets(TZorvUserLibManager *AManager) : FManager(AManager) {}
    IUserLibDisplay *CreateUserLibPanel(QObject *AParent, TZorvUserLibGroup *AGroup) override
    {
        return CreateUserLibsFrame(AParent, AGroup, FManager);
    }
    bool ShowAddComToLibDialog(QObject *, TZorvUserLibGroup *, const QString &, TAddComToLibChoice &) override
    {
        return false;
    }
    void Toast(const QString &) override {}
    void Alert(const QString &) override {}
    QString PickLibraryFile() override { return {}; }
    QStringList PickPictureFiles() override { return {}; }
    void ShowProgress(const QString &, const QString &) override {}
    void CloseProgress() override {}

private:
    TZorvUserLibManager *FManager;
};

class UserLibDialogsTest : public ::testing::Test
{
protected:
    // The global options, API base and widget factory are saved as they are replaced, so that
    // TearDown can put them back for later tests in the same process.
    void SetUp() override
    {
        FOldIndex = GetAppOption()->UserLibOpenedIndex;
        FOldApiBase = TURLHelper::ApiBase;
        // The base URL points at the port held by Refusing, so any request built from it fails
        // locally and the dialog goes on with the rows of the store.
        TURLHelper::ApiBase = QStringLiteral("http://127.0.0.1:%1/v3").arg(Refusing.port());
        ASSERT_TRUE(Manager.Load(Account.CurrentUser().Email));
        FOldWidgets = SetUserLibWidgets(&Widgets);
    }
    // The order matters. The host goes first, while the manager and widgets its panel uses still
    // exist; then the globals are restored, and last the outstanding requests and deletions are
    // drained.
    void TearDown() override
    {
        Host.reset();
        SetUserLibWidgets(FOldWidgets);
        TURLHelper::ApiBase = FOldApiBase;
        GetAppOption()->UserLibOpenedIndex = FOldIndex;
        EXPECT_TRUE(zvtest::WaitFor([] { return NetworkServiceGroup().Count() == 0; }));
        // Objects released with deleteLater() go only when their event is delivered. A null
        // receiver with the DeferredDelete type delivers all of these now, before the fixture's
        // members are destroyed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    TZorvUserLibGroup *Group() const { return Manager.UserLibGroup(); }

    // Members are destroyed in reverse order of declaration, so the port, declared first, outlives
    // the manager and the host.
    zvtest::RefusingPort Refusing;

    // A null library is reported with EXPECT, because ASSERT macros cannot be used in a function
    // that returns a value.
    TZorvUserLibAsset *MakeLib(const QString &AName)
    {
        TZorvUserLibAsset *lib = Group()->CreateLib(AName, QString());
        EXPECT_NE(lib, nullptr);
        return lib;
    }

    /** The manager dialog shown over the panel's host, its rows built. */
    std::unique_ptr<TFrm_UserLibManagerDlg> OpenManager()
    {
        // The host and its panel are built on the first call only, so a later dialog opens over
        // the same panel.
        if (!Host) {
            Host = std::make_unique<QWidget>();
            Host->resize(260, 600);
            Manager.CreateUserLibPanel(Host.get());
            Host->show();
        }
        auto dlg = std::make_unique<TFrm_UserLibManagerDlg>(Host.get(), &Manager);
        dlg->show();
        // The rows are not there as soon as show() returns. Waiting for IsReady() lets a test read
        // Items() straight after this call. The dialog must be gone before TearDown deletes its
        // parent, which holds as long as the test keeps it in a local.
        EXPECT_TRUE(zvtest::WaitFor([&] { return dlg->IsReady(); }));
        return dlg;
    }

    TScopedAccount Account{QStringLiteral("owner@example.test")};
    QTemporaryDir Root;
    // Root comes before Manager because its path is used in this initializer; Widgets then takes
    // the address of Manager. Keep the declarations in this order.
    TZorvUserLibManager Manager{Root.path()};
    TPanelWidgets Widgets{&Manager};
    std::unique_ptr<QWidget> Host;

private:
    int FOldIndex = 0;
    QString FOldApiBase;
    IUserLibWidgets *FOldWidgets = nullptr;
};

} // namespace

TEST_F(UserLibDialogsTest, WithoutLibrariesTheManagerSaysSoAndAnUnsubscribedPublicOneDoesNotCount)
{
    TZorvUserLibAsset *offered = MakeLib(QStringLiteral("Offered"));
    TZorvUserLibInfo &info = offered->Info();
    // These flags together with a foreign owner make a public library that is offered but not
    // subscribed to. It stays in the group, yet must not produce a row.
    info.IsPublicLib = true;
    info.IsNeedDownlaod = true;
    info.OwnerEmail = QStringLiteral("someone@example.test");
    auto dlg = OpenManager();
    EXPECT_TRUE(dlg->Items().isEmpty());
    EXPECT_TRUE(dlg->Lab_NoLibs->isVisible());
    EXPECT_EQ(dlg->Lab_NoLibs->text(), MessageTable[msgUserLibNoLibsHint]);
    EXPECT_FALSE(dlg->ScrollBox_Libs->isVisible());
    EXPECT_EQ(dlg->Title(), MessageTable[msgUserLibManageUserLibs]);
}

TEST_F(UserLibDialogsTest, DeletingTheLastOfTwelveRowsRemovesThatRowAndTheOthersKeepTheirNames)
{
    // The padding gives "Lib 00" to "Lib 11". Twelve rows take the object names into two digits,
    // so the last is Item_11 and the one before it Item_10.
    for (int i = 0; i < 12; ++i)
        MakeLib(QStringLiteral("Lib %1").arg(i, 2, 10, QLatin1Char('0')));
    auto dlg = OpenManager();
    ASSERT_EQ(dlg->Items().size(), 12);
    TFrame_UserLibItem *last = dlg->Items().last();
    TFrame_UserLibItem *eleventh = dlg->Items().at(10);
    ASSERT_EQ(last->objectName(), QStringLiteral("Item_11"));
    // The ID is copied before the click, because the library is no longer there to be asked
    // afterwards.
    const QString goneId = last->UserLib()->Info().ID;
    zvtest::TScriptedAlerts alerts;
    // The answer has to be queued before the click that leads to the question.
    alerts.Answers = {arYes};
    dlg->ScrollBox_Libs->ensureWidgetVisible(last);
    QTest::mouseClick(last->Btn_Delete, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(alerts.Texts, QStringList{MessageTable[msgUserLibRemoveUserLibQuery]});
    ASSERT_EQ(dlg->Items().size(), 11);
    // Only the pointer value is compared. The deleted row must not be dereferenced from here on.
    EXPECT_FALSE(dlg->Items().contains(last));
    EXPECT_EQ(dlg->Items().last(), eleventh);
    EXPECT_EQ(eleventh->objectName(), QStringLiteral("Item_10"));
    EXPECT_EQ(Group()->FindLib(goneId), nullptr);
    EXPECT_EQ(Group()->UserLibList().size(), 11);
}

TEST_F(UserLibDialogsTest, ARowShowsTheButtonsOfItsLibrarysState)
{
    // The first three flags are the input, the other six the expected row. Deletion on the cloud
    // hides the display box and strikes the name out, whoever owns the library. Delete is absent
    // only for a live library shared by somebody else, and Upload is offered only for an own one
    // that is purely local.
    const struct {
        const char *Case;
        bool Mine, Shared, CloudDeleted;
        bool Upload, Share, Sync, Delete, Show, StruckOut;
    } cases[] = {
        {"own local", true, false, false, true, false, false, true, true, false},
        {"own in the cloud", true, true, false, false, true, true, true, true, false},
        {"own deleted on the cloud", true, false, true, false, false, false, true, false, true},
        {"shared to me", false, true, false, false, false, true, false, true, false},
        {"share cancelled", false, false, true, false, false, false, true, false, true},
    };
    for (const auto &c : cases)
        MakeLib(QString::fromLatin1(c.Case));
    for (const auto &c : cases) {
        TZorvUserLibAsset *lib = nullptr;
        // Libraries are matched by name, here and in the rows below, so the table does not depend
        // on the order of either list.
        for (TZorvUserLibAsset *l : Group()->UserLibList())
            if (l->Info().Name == QLatin1String(c.Case))
                lib = l;
        ASSERT_NE(lib, nullptr);
        TZorvUserLibInfo &info = lib->Info();
        info.IsShared = c.Shared;
        info.IsCloudDeleted = c.CloudDeleted;
        info.LibID = c.Shared ? QStringLiteral("cloud1") : QString();
        // An own library keeps the owner that CreateLib gave it; only the foreign cases are
        // overwritten. All states are set before the dialog opens, so the rows are built from
        // them.
        if (!c.Mine)
            info.OwnerEmail = QStringLiteral("friend@example.test");
    }
    auto dlg = OpenManager();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        TFrame_UserLibItem *row = nullptr;
        for (TFrame_UserLibItem *r : dlg->Items())
            if (r->Lab_Name->text() == QLatin1String(c.Case))
                row = r;
        ASSERT_NE(row, nullptr);
        dlg->ScrollBox_Libs->ensureWidgetVisible(row);
        // isVisibleTo(row) looks only at what is hidden between the button and its row, so the
        // result does not depend on whether the dialog itself is showing.
        EXPECT_EQ(row->Btn_Publish->isVisibleTo(row), c.Upload);
        if (c.Upload)
            EXPECT_EQ(row->Btn_Publish->text(), MessageTable[msgUserLibUpload]);
        EXPECT_EQ(row->Btn_Share->isVisibleTo(row), c.Share);
        EXPECT_EQ(row->Btn_Sync->isVisibleTo(row), c.Sync);
        EXPECT_EQ(row->Btn_Delete->isVisibleTo(row), c.Delete);
        EXPECT_EQ(row->Chk_LibShow->isVisibleTo(row), c.Show);
        EXPECT_EQ(row->Lab_Name->font().strikeOut(), c.StruckOut);
        if (c.StruckOut)
            EXPECT_EQ(row->Lab_Name->toolTip(), c.Mine ? MessageTable[msgUserLibCloudDeleted]
                                                       : MessageTable[msgUserLibShareCanceled]);
    }
}

TEST_F(UserLibDialogsTest, UntickingDisplayRebuildsThePanelAtOnce)
{
    MakeLib(QStringLiteral("Alpha"));
    MakeLib(QStringLiteral("Beta"));
    auto dlg = OpenManager();
    TFrame_UserLibs *panel = Host->findChild<TFrame_UserLibs *>();
    ASSERT_NE(panel, nullptr);
    // A rebuild fixes the starting point at two drawers, so the drop to one below can only come
    // from the click.
    Manager.BuildLibrary(true, QString());
    ASSERT_EQ(panel->Drawers()->Count(), 2);
    TFrame_UserLibItem *row = dlg->Items().first();
    ASSERT_TRUE(row->Chk_LibShow->isChecked());
    // The click lands 6 pixels from the left, on the tick box itself. The centre of a wide check
    // box may lie beyond its text, where a click does not toggle it.
    QTest::mouseClick(row->Chk_LibShow, Qt::LeftButton, {}, QPoint(6, row->Chk_LibShow->height() / 2));
    QCoreApplication::processEvents();
    EXPECT_FALSE(row->UserLib()->Info().IsShow);
    ASSERT_EQ(panel->Drawers()->Count(), 1);
    EXPECT_EQ(panel->Drawers()->TitleText(0), QStringLiteral("Beta"));
}

TEST_F(UserLibDialogsTest, APublicThumbnailWrittenLaterShowsOnTheNextTickAndPollingStops)
{
    QTemporaryDir data;
    // qgetenv returns a null array for an unset variable and a non-null empty one for a variable
    // set to nothing. The isNull() test at the end relies on this to restore either state.
    const QByteArray oldDataDir = qgetenv("ZORVANE_DATA_DIR");
    qputenv("ZORVANE_DATA_DIR", data.path().toUtf8());
    TZorvUserLibAsset *lib = MakeLib(QStringLiteral("Public"));
    lib->Info().IsPublicLib = true;
    lib->Info().LibID = QStringLiteral("pub42");
    // Without a stored thumbnail the row has nothing to show and starts its timer.
    QFile::remove(lib->GetThumbFile());
    TFrame_PublicLibItem row(nullptr, &Manager);
    row.SetUserLib(lib);
    row.show();
    EXPECT_TRUE(row.Timer_LoadThumb->isActive());
    const QImage before = row.Thumb();
    // The row's own polls come first; the test counts them after.
    int ticks = 0;
    QObject::connect(row.Timer_LoadThumb, &QTimer::timeout, &row, [&] { ++ticks; });
    // Two counted ticks mean that the row has polled at least twice without finding a file, so the
    // unchanged picture is a result and not just an early look.
    ASSERT_TRUE(zvtest::WaitFor([&] { return ticks >= 2; }));
    EXPECT_EQ(row.Thumb(), before);
    EXPECT_TRUE(row.Timer_LoadThumb->isActive()) << "polling stopped with nothing downloaded";
    QImage arriving(12, 12, QImage::Format_ARGB32);
    arriving.fill(Qt::red);
    // QImage::save does not create folders, and the data folder is a fresh temporary one, so the
    // path is made first.
    QDir().mkpath(QFileInfo(TZorvUserLibSync::PublicLibThumbFile(QStringLiteral("pub42"))).absolutePath());
    ASSERT_TRUE(arriving.save(TZorvUserLibSync::PublicLibThumbFile(QStringLiteral("pub42")), "PNG"));
    // A stopped timer is the sign that the row has taken the picture, so the pixels are read only
    // after it.
    EXPECT_TRUE(zvtest::WaitFor([&] { return !row.Timer_LoadThumb->isActive(); }));
    EXPECT_EQ(row.Thumb().pixelColor(3, 3), QColor(Qt::red));
    EXPECT_EQ(QImage(lib->GetThumbFile()).pixelColor(3, 3), QColor(Qt::red)); // kept as the library's own
    if (oldDataDir.isNull())
        qunsetenv("ZORVANE_DATA_DIR");
    else
        qputenv("ZORVANE_DATA_DIR", oldDataDir);
}
