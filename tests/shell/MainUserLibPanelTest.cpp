// The "My libraries" tab of the real window on the signed-in account's libraries: its
// library menu creates, edits, imports and hides libraries and imports pictures.

#include "MainWindowFixture.h"

#include "../assets/UserLibTestSupport.h"
#include "../editor/PageXmlHelpers.h"
#include "EnglishMessageTexts.h"
#include "TestSupport.h"

#include <assets/UUserLibStore.h>
#include <assets/UZorvUserLibManager.h>
#include <components/UZorvComBase.h>
#include <components/UZorvGroup.h>
#include <controls/VaskControls.h>
#include <controls/VaskDrawers.h>
#include <controls/VaskListBox.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvPages.h>
#include <editor/UZorvPageWorker.h>
#include <kinds/ZvKindsRegistration.h>
#include <panels/FormAddLibDlg.h>
#include <panels/FrameUserLibs.h>
#include <shell/FrameLibButtonBar.h>
#include <shell/UBackupUtils.h>
#include <shell/UMainStartHooks.h>
#include <shell/UUpdateManager.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>

using namespace zvtest;

namespace {

class MainUserLibPanelTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ZvRegisterKinds();
        QDir(Store()).removeRecursively();
    }
    void TearDown() override
    {
        // The window goes first, its panel with it.
        MainWindowFixture::TearDown();
        UserLibManager().Forget();
        QDir(Store()).removeRecursively();
    }
    static TZorvUserLibGroup *Group() { return UserLibManager().UserLibGroup(); }
    QString Store() const { return UserLibStore::AccountStorePath(Account.CurrentUser().Email); }

    /** The window shown as the program shows it (the start services load the account's
     *  libraries and make the panel), a page with a button opened in it. */
    TFrm_Main &ShowWithButton()
    {
        {
            TProgramStartServicesScope services;
            Window = std::make_unique<TFrm_Main>();
            // No update check leaves the test machine.
            if (TUpdateManager *m = MainUpdateManager(*Window))
                m->Enable = false;
            Window->SetCommandLineProject(QString());
            Window->resize(1200, 800);
            Window->show();
            QCoreApplication::processEvents();
            TBackupUtils::WaitForSizeCheck();
        }
        const QString file = MakeProject(QStringLiteral("libs.zv"), {"Home"}, [](TZorvDocument *D) {
            TZorvPage *page = D->GetAllPages().at(0);
            pagexml::AppendControls(page->PageDocument()->ControlsData(),
                                    pagexml::SizedControl(QStringLiteral("A"), QStringLiteral("Button"), 0, 10, 10, 80, 30));
            page->SetIsModified(true);
        });
        Window->OpenProjectFromFile(file, true);
        QCoreApplication::processEvents();
        return *Window;
    }
    /** The "My libraries" tab clicked; its panel. */
    static TFrame_UserLibs *OpenLibsTab(TFrm_Main &AWindow)
    {
        QTest::mouseClick(AWindow.LibsButtonBar()->Tab(LtUserLibs), Qt::LeftButton, {}, QPoint(10, 10));
        QCoreApplication::processEvents();
        return AWindow.Pnl_MyLibs->findChild<TFrame_UserLibs *>();
    }
    /** Opens the library menu with its button and clicks the entry. */
    static void Choose(TFrame_UserLibs *APanel, QAction *AEntry)
    {
        QTest::mouseClick(APanel->Btn_Menu, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([APanel] { return APanel->Pop_UserLib->isVisible(); }, 2000));
        ASSERT_TRUE(AEntry->isEnabled());
        QTest::mouseClick(APanel->Pop_UserLib, Qt::LeftButton, {}, APanel->Pop_UserLib->actionGeometry(AEntry).center());
        QCoreApplication::processEvents();
    }
    /** Adds the page's button to @p ALib as "Add to my library" does. */
    void AddButtonTo(TZorvUserLibAsset *ALib, const QString &AName)
    {
        TZorvGroup *root = Window->PageWorker()->RootGroup();
        root->SelOneItem(root->GetComByID(QStringLiteral("A"), false));
        Window->PageWorker()->AddComToUserLib(*ALib, AName);
    }

    TEnglishMessageTexts English;
    userlibtest::TScopedAccount Account{QStringLiteral("window.panel@example.test")};
};

} // namespace

TEST_F(MainUserLibPanelTest, TheLibraryMenuCreatesEditsImportsAndHidesLibrariesOfTheWindow)
{
    TFrm_Main &w = ShowWithButton();
    TFrame_UserLibs *panel = OpenLibsTab(w);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->Drawers()->Items().isEmpty());

    // Create: the add-library dialog names it.
    {
        zvtest::TModalAnswer<TFrm_AddLibDlg> answer([](TFrm_AddLibDlg &d) {
            d.Edt_Name->selectAll();
            QTest::keyClicks(d.Edt_Name, QStringLiteral("Widgets"));
            QTest::mouseClick(d.Btn_Yes, Qt::LeftButton);
        });
        Choose(panel, panel->MenuItem_Create);
        EXPECT_EQ(answer.Shown, 1);
    }
    ASSERT_EQ(Group()->ShowUserLibList().size(), 1);
    TZorvUserLibAsset *made = Group()->ShowUserLibList().first();
    EXPECT_EQ(made->Info().Name, QStringLiteral("Widgets"));
    ASSERT_EQ(panel->Drawers()->Items().size(), 1);
    EXPECT_EQ(panel->Drawers()->OpenItemIndex(), 0);

    // Edit: the dialog shows the library and renames it.
    {
        QString shown;
        zvtest::TModalAnswer<TFrm_AddLibDlg> answer([&](TFrm_AddLibDlg &d) {
            shown = d.Edt_Name->text();
            d.Edt_Name->selectAll();
            QTest::keyClicks(d.Edt_Name, QStringLiteral("Forms"));
            QTest::mouseClick(d.Btn_Yes, Qt::LeftButton);
        });
        Choose(panel, panel->MenuItem_Edit);
        EXPECT_EQ(shown, QStringLiteral("Widgets"));
    }
    EXPECT_EQ(made->Info().Name, QStringLiteral("Forms"));
    EXPECT_EQ(panel->Drawers()->Items().first()->TitleText(), QStringLiteral("Forms"));

    // Import: its export comes back as a second library named after the file.
    AddButtonTo(made, QStringLiteral("Button"));
    const QString archive = Dir.filePath(QStringLiteral("Shared kit.zvl"));
    ASSERT_TRUE(Group()->ExportLib(made->Info().ID, archive));
    {
        zvtest::TModalAnswer<QFileDialog> answer([archive](QFileDialog &d) {
            d.selectFile(archive);
            QMetaObject::invokeMethod(&d, "accept");
        });
        Choose(panel, panel->MenuItem_Import);
        EXPECT_EQ(answer.Shown, 1);
    }
    ASSERT_EQ(panel->Drawers()->Items().size(), 2);
    const int open = panel->Drawers()->OpenItemIndex();
    ASSERT_GE(open, 0);
    EXPECT_EQ(panel->Drawers()->Items().at(open)->TitleText(), QStringLiteral("Shared kit"));
    EXPECT_EQ(panel->CurrentListBox()->count(), 1);

    // Pictures: the one picked becomes a component of the open library.
    TZorvUserLibAsset *imported = Group()->ShowUserLibList().at(open);
    const QString picture = Dir.filePath(QStringLiteral("logo.png"));
    QImage logo(40, 30, QImage::Format_ARGB32);
    logo.fill(Qt::green);
    ASSERT_TRUE(logo.save(picture));
    {
        zvtest::TModalAnswer<QFileDialog> answer([picture](QFileDialog &d) {
            d.selectFile(picture);
            QMetaObject::invokeMethod(&d, "accept");
        });
        Choose(panel, panel->MenuItem_ImportImages);
        EXPECT_EQ(answer.Shown, 1);
    }
    EXPECT_EQ(imported->AssetList().size(), 2);
    EXPECT_EQ(panel->CurrentListBox()->count(), 2);

    // Hidden, it leaves the panel but stays in the store.
    const QString id = imported->Info().ID;
    Choose(panel, panel->MenuItem_DisplayLib);
    EXPECT_EQ(panel->Drawers()->Items().size(), 1);
    EXPECT_FALSE(Group()->GetLibShowState(id));
    EXPECT_NE(Group()->FindLib(id), nullptr);
}

TEST_F(MainUserLibPanelTest, WithoutLibrariesTheOpenedTabIsThePanelsColourDownToItsFoot)
{
    // The panel is made while its tab is hidden, so smaller than it will show.
    TFrm_Main &w = ShowWithButton();
    TFrame_UserLibs *panel = OpenLibsTab(w);
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->Drawers()->Items().isEmpty());
    QScrollArea *box = panel->ScrollBox();
    ASSERT_GT(box->height(), 100);
    const QImage shot = panel->grab().toImage();
    zvtest::SaveShot(shot, QStringLiteral("userlibs-empty-tab.png"));
    for (const QPoint at : {QPoint(4, 4), QPoint(box->width() - 4, box->height() / 2), QPoint(box->width() / 2, box->height() - 4)})
        EXPECT_EQ(QColor(shot.pixel(box->mapTo(panel, at))).name(), QStringLiteral("#fafafa")) << at.x() << "," << at.y();
}

TEST_F(MainUserLibPanelTest, AComponentDragsOntoThePageAndGoesInOnADoubleClick)
{
    TFrm_Main &w = ShowWithButton();
    TFrame_UserLibs *panel = OpenLibsTab(w);
    ASSERT_NE(panel, nullptr);
    {
        zvtest::TModalAnswer<TFrm_AddLibDlg> answer([](TFrm_AddLibDlg &d) {
            d.Edt_Name->selectAll();
            QTest::keyClicks(d.Edt_Name, QStringLiteral("Widgets"));
            QTest::mouseClick(d.Btn_Yes, Qt::LeftButton);
        });
        Choose(panel, panel->MenuItem_Create);
    }
    ASSERT_EQ(Group()->ShowUserLibList().size(), 1);
    TZorvUserLibAsset *lib = Group()->ShowUserLibList().first();
    AddButtonTo(lib, QStringLiteral("Button"));
    UserLibManager().BuildLibrary(false, lib->Info().ID);
    QCoreApplication::processEvents();
    TVaskListBox *list = panel->CurrentListBox();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 1);

    TZorvPageWorker *worker = w.PageWorker();
    TZorvGroup *root = worker->RootGroup();
    ASSERT_EQ(root->GetComCount(), 1);

    // Pressed, moved past the click range and let go over the page: the window's own drag
    // places the component where it was dropped.
    QWidget *lv = list->viewport();
    const QPoint p = list->visualItemRect(list->item(0)).center();
    QTest::mousePress(lv, Qt::LeftButton, {}, p);
    QMouseEvent start(QEvent::MouseMove, QPointF(p + QPoint(10, 0)), lv->mapToGlobal(QPointF(p + QPoint(10, 0))),
                      Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(lv, &start);
    ASSERT_TRUE(w.IsDragDrop());
    QWidget *vp = worker->viewport();
    const QPoint at = worker->mapFromScene(worker->ActiveGroup()->mapToScene(QPointF(200, 220)));
    for (QEvent::Type t : {QEvent::MouseMove, QEvent::MouseButtonRelease}) {
        QMouseEvent e(t, QPointF(at), vp->mapToGlobal(QPointF(at)), t == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      t == QEvent::MouseMove ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(vp, &e);
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(w.IsDragDrop());
    EXPECT_EQ(root->GetComCount(), 2);

    // A click places nothing; a double click puts it in at the page's corner.
    QTest::mouseClick(lv, Qt::LeftButton, {}, p);
    QCoreApplication::processEvents();
    EXPECT_EQ(root->GetComCount(), 2);
    QTest::mouseDClick(lv, Qt::LeftButton, {}, p);
    QCoreApplication::processEvents();
    EXPECT_EQ(root->GetComCount(), 3);
}
