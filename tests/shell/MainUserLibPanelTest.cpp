// The "My libraries" tab of the real window on the signed-in account's libraries: its
// library menu creates, edits, imports and hides libraries and imports pictures.

#include "MainWindowFixture.h"

#include "../assets/UserLibTestSupport.h"
#include "../cloud/TeamDialogsSupport.h"
#include "../editor/PageXmlHelpers.h"
#include "EnglishMessageTexts.h"
#include "TestSupport.h"
#include "ZvLocalService.h"

#include <assets/UUserLibStore.h>
#include <assets/UZorvUserLibManager.h>
#include <components/UZorvComBase.h>
#include <components/UZorvGroup.h>
#include <controls/VaskControls.h>
#include <controls/VaskDrawers.h>
#include <controls/VaskListBox.h>
#include <controls/VaskSearchEdit.h>
#include <document/UZorvDocument.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvPages.h>
#include <editor/UUndo.h>
#include <editor/UZorvPageWorker.h>
#include <kinds/ZvKindsRegistration.h>
#include <panels/FormAddLibDlg.h>
#include <panels/FormPublicLibManagerDlg.h>
#include <panels/FormUserLibManagerDlg.h>
#include <panels/FormUserLibShareDlg.h>
#include <panels/FrameUserLibs.h>
#include <shell/FrameLibButtonBar.h>
#include <shell/UBackupUtils.h>
#include <shell/UMainStartHooks.h>
#include <shell/UUpdateManager.h>

#include <QApplication>
#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>

using namespace zvtest;

namespace {

// Drives the real main window with simulated clicks and keys to check that libraries made, edited,
// imported, synced or hidden in its panel end up in the panel, the library group and the store
// alike. A test opens the window on a one-button project, clicks the libraries tab for its panel,
// then works through menus and modal dialogs, which prepared answer objects fill in while they are
// open. The derived fixture adds a local service with several accounts, for uploading, sharing and
// subscribing. The library manager is shared by all the tests, so the window has to go before the
// manager forgets its libraries, and the account's store folder is emptied before and after.
class MainUserLibPanelTest : public MainWindowFixture
{
protected:
    // The fixture's members, Account among them, are constructed before SetUp() runs, so Store()
    // already has an account to build its path from.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ZvRegisterKinds();
        // Clears what a run that ended before its TearDown() may have left. The tests count
        // libraries from zero, so one leftover folder would upset the first size check.
        QDir(Store()).removeRecursively();
    }
    void TearDown() override
    {
        // The window goes first, its panel with it.
        MainWindowFixture::TearDown();
        // The manager is reached through a free function and outlives the fixture, so its
        // libraries would carry over into the next test. The folder is removed after it, once
        // neither the window nor the manager holds the libraries.
        UserLibManager().Forget();
        QDir(Store()).removeRecursively();
    }
    // Asked of the manager at each call, so no test keeps a group pointer across Forget() or a
    // change of account.
    static TZorvUserLibGroup *Group() { return UserLibManager().UserLibGroup(); }
    QString Store() const { return UserLibStore::AccountStorePath(Account.CurrentUser().Email); }

    /** The window shown as the program shows it (the start services load the account's
     *  libraries and make the panel), a page with a button opened in it. */
    TFrm_Main &ShowWithButton()
    {
        {
            // The scope covers the making and showing of the window and closes before the project
            // is opened. A window made outside it would not get the libraries and panel that the
            // start services bring.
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
        // The id "A" given to the button here is what AddButtonTo() and the Delete test look up on
        // the page, so it has to change in all of them together.
        const QString file = MakeProject(QStringLiteral("libs.zv"), {"Home"}, [](TZorvDocument *D) {
            TZorvPage *page = D->GetAllPages().at(0);
            pagexml::AppendControls(page->PageDocument()->ControlsData(),
                                    pagexml::SizedControl(QStringLiteral("A"), QStringLiteral("Button"), 0, 10, 10, 80, 30));
            // The control was written straight into the page's data, past the editor, so the page
            // is marked as modified by hand.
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
        // Searched after the events have run, and nullptr when the tab holds no panel, so callers
        // assert on the result before they use it.
        return AWindow.Pnl_MyLibs->findChild<TFrame_UserLibs *>();
    }
    /** Opens the library menu with its button and clicks the entry. */
    static void Choose(TFrame_UserLibs *APanel, QAction *AEntry)
    {
        QTest::mouseClick(APanel->Btn_Menu, Qt::LeftButton);
        // An ASSERT here leaves Choose() alone, not the test that called it: the test goes on and
        // fails at its own checks. Such asserts also need a function that returns void.
        ASSERT_TRUE(QTest::qWaitFor([APanel] { return APanel->Pop_UserLib->isVisible(); }, 10000));
        ASSERT_TRUE(AEntry->isEnabled());
        // The entry is clicked at its place in the menu rather than triggered in code, so the menu
        // has to be visible for the geometry to count. When the entry opens a modal dialog the
        // click returns after that dialog has closed, so the answer to it must be set up before
        // Choose() is called.
        QTest::mouseClick(APanel->Pop_UserLib, Qt::LeftButton, {}, APanel->Pop_UserLib->actionGeometry(AEntry).center());
        QCoreApplication::processEvents();
    }
    /** Adds the page's button to @p ALib as "Add to my library" does. */
    void AddButtonTo(TZorvUserLibAsset *ALib, const QString &AName)
    {
        TZorvGroup *root = Window->PageWorker()->RootGroup();
        // AddComToUserLib() is given a library and a name but no component, so the selection is
        // what tells it to take the button. The button stays selected on the page afterwards,
        // which a test that starts from its own selection has to undo.
        root->SelOneItem(root->GetComByID(QStringLiteral("A"), false));
        Window->PageWorker()->AddComToUserLib(*ALib, AName);
    }

    // Keeps the message texts English while the test lives, since the tests compare shown texts
    // with English literals such as "Nothing found for".
    TEnglishMessageTexts English;
    // Store() takes the folder's path from this account's current user.
    userlibtest::TScopedAccount Account{QStringLiteral("window.panel@example.test")};
};

/** The window against the local service, signed in as one of its accounts. */
class MainUserLibCloudTest : public MainUserLibPanelTest
{
protected:
    void SetUp() override
    {
        MainUserLibPanelTest::SetUp();
        World = std::make_unique<teamtest::TTeamWorld>();
        // A fatal failure in SetUp() skips the test body, yet TearDown() still runs. World is
        // therefore set before it is started, and TearDown() can read its accounts either way.
        ASSERT_TRUE(World->Start()) << World->Error().toStdString();
        World->SignInAs(World->Owner);
    }
    void TearDown() override
    {
        // Dropped here and not left to the base class, whose TearDown() runs last: the window must
        // not outlive the service it talks to.
        Window.reset();
        teamtest::ClearToasts();
        // The two accounts that sign in during these tests, each with a store folder of its own.
        // The addresses are read from World, so this comes before World.reset().
        for (const teamtest::TAccount *a : {&World->Owner, &World->Ann})
            QDir(UserLibStore::AccountStorePath(a->Email)).removeRecursively();
        World.reset();
        MainUserLibPanelTest::TearDown();
    }

    /** The manager dialog opened with the panel's button; AScript runs once its rows stand. */
    static void InManager(TFrame_UserLibs *APanel, const std::function<void(TFrm_UserLibManagerDlg &)> &AScript)
    {
        // Set up before the button is clicked, because that click does not return until the dialog
        // has closed. An ASSERT that fails inside AScript returns from AScript alone, so Cancel
        // below is still clicked and the test cannot hang in an open dialog. Values a script finds
        // are best written to variables of the test and checked after the call.
        zvtest::TModalAnswer<TFrm_UserLibManagerDlg> answer([&](TFrm_UserLibManagerDlg &d) {
            if (zvtest::WaitFor([&d] { return d.IsReady(); }))
                AScript(d);
            QTest::mouseClick(d.Btn_Cancel, Qt::LeftButton);
        });
        QTest::mouseClick(APanel->Btn_Manager, Qt::LeftButton);
        QCoreApplication::processEvents();
        EXPECT_EQ(answer.Shown, 1);
    }
    static TFrame_UserLibItem *RowOf(TFrm_UserLibManagerDlg &ADialog, const QString &AGuid)
    {
        // Matches the library's local ID, not the LibID it gets from the service, so the same guid
        // finds the row before and after an upload. Rows that hold no library are passed over, and
        // nullptr means no row matched.
        for (TFrame_UserLibItem *row : ADialog.Items())
            if (row->UserLib() && row->UserLib()->Info().ID == AGuid)
                return row;
        return nullptr;
    }
    /** A row's Upload clicked; true once the service has taken the library. */
    static bool Upload(TFrame_UserLibItem *ARow)
    {
        QTest::mouseClick(ARow->Btn_Publish, Qt::LeftButton);
        // Two waits in turn: up to 20 seconds for the library to be marked as shared, then for the
        // network group to run empty, so that no request is still under way when the caller goes
        // on. If the first fails the second is skipped and the result is false.
        return zvtest::WaitFor([ARow] { return ARow->UserLib() && ARow->UserLib()->Info().IsShared; }, 20000) &&
               zvtest::WaitFor([] { return NetworkServiceGroup().Count() == 0; });
    }
    /** A library made with the panel's menu, holding the page's button. */
    TZorvUserLibAsset *CreateLibWithButton(TFrame_UserLibs *APanel, const QString &AName)
    {
        zvtest::TModalAnswer<TFrm_AddLibDlg> answer([AName](TFrm_AddLibDlg &d) {
            // The dialog may open with a name already in the field; with all of it selected, the
            // typed text replaces it instead of being added to it.
            d.Edt_Name->selectAll();
            QTest::keyClicks(d.Edt_Name, AName);
            QTest::mouseClick(d.Btn_Yes, Qt::LeftButton);
        });
        Choose(APanel, APanel->MenuItem_Create);
        TZorvUserLibAsset *lib = nullptr;
        // The menu returns no library, so the new one is found by its name. With two of the same
        // name the later one wins, and nullptr is returned if the dialog made none, which callers
        // assert on.
        for (TZorvUserLibAsset *l : Group()->ShowUserLibList())
            if (l->Info().Name == AName)
                lib = l;
        if (lib) {
            AddButtonTo(lib, QStringLiteral("Saved button"));
            // The component came in through the page worker and not through the panel, so the
            // library is built again by its ID before a test reads its list.
            UserLibManager().BuildLibrary(false, lib->Info().ID);
        }
        return lib;
    }
    QStringList DrawerTitles(TFrame_UserLibs *APanel) const
    {
        QStringList titles;
        // A panel without drawers gives the same empty list as one whose drawers hold no library,
        // so this can be asked right after a change of account.
        if (APanel->Drawers())
            for (int i = 0; i < APanel->Drawers()->Count(); ++i)
                titles << APanel->Drawers()->TitleText(i);
        return titles;
    }

    std::unique_ptr<teamtest::TTeamWorld> World;
};

} // namespace

TEST_F(MainUserLibPanelTest, TheLibraryMenuCreatesEditsImportsAndHidesLibrariesOfTheWindow)
{
    TFrm_Main &w = ShowWithButton();
    TFrame_UserLibs *panel = OpenLibsTab(w);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->Drawers()->Count() == 0);

    // Create: the add-library dialog names it.
    {
        // The answer stands before Choose() opens the dialog and lives for this block, so the edit
        // and import steps below each meet an answer of their own. Shown tells that the dialog
        // came up exactly once.
        zvtest::TModalAnswer<TFrm_AddLibDlg> answer([](TFrm_AddLibDlg &d) {
            d.Edt_Name->selectAll();
            QTest::keyClicks(d.Edt_Name, QStringLiteral("Widgets"));
            QTest::mouseClick(d.Btn_Yes, Qt::LeftButton);
        });
        Choose(panel, panel->MenuItem_Create);
        EXPECT_EQ(answer.Shown, 1);
    }
    // Asserted rather than expected, since first() on an empty list is not allowed.
    ASSERT_EQ(Group()->ShowUserLibList().size(), 1);
    TZorvUserLibAsset *made = Group()->ShowUserLibList().first();
    EXPECT_EQ(made->Info().Name, QStringLiteral("Widgets"));
    ASSERT_EQ(panel->Drawers()->Count(), 1);
    EXPECT_EQ(panel->Drawers()->OpenItemIndex(), 0);

    // Edit: the dialog shows the library and renames it.
    {
        QString shown;
        zvtest::TModalAnswer<TFrm_AddLibDlg> answer([&](TFrm_AddLibDlg &d) {
            // Read before the typing, so it holds what the dialog opened with: "Widgets", the name
            // given at creation.
            shown = d.Edt_Name->text();
            d.Edt_Name->selectAll();
            QTest::keyClicks(d.Edt_Name, QStringLiteral("Forms"));
            QTest::mouseClick(d.Btn_Yes, Qt::LeftButton);
        });
        Choose(panel, panel->MenuItem_Edit);
        EXPECT_EQ(shown, QStringLiteral("Widgets"));
    }
    // The same pointer is checked, so the edit must have changed the library in place and not put
    // a new one in its stead.
    EXPECT_EQ(made->Info().Name, QStringLiteral("Forms"));
    EXPECT_EQ(panel->Drawers()->TitleText(0), QStringLiteral("Forms"));

    // Import: its export comes back as a second library named after the file.
    AddButtonTo(made, QStringLiteral("Button"));
    // The file is named unlike the library, which is called "Forms" by now. A drawer titled
    // "Shared kit" can then have got its name from nowhere but the file.
    const QString archive = Dir.filePath(QStringLiteral("Shared kit.zvl"));
    ASSERT_TRUE(Group()->ExportLib(made->Info().ID, archive));
    {
        zvtest::TModalAnswer<QFileDialog> answer([archive](QFileDialog &d) {
            d.selectFile(archive);
            // QFileDialog keeps accept() protected, so it is called by name through the
            // meta-object system.
            QMetaObject::invokeMethod(&d, "accept");
        });
        Choose(panel, panel->MenuItem_Import);
        EXPECT_EQ(answer.Shown, 1);
    }
    ASSERT_EQ(panel->Drawers()->Count(), 2);
    // One index serves for both the drawers and ShowUserLibList() below, so the test counts on the
    // two keeping the same order. The check that follows stops a -1, no drawer open, from being
    // used as an index.
    const int open = panel->Drawers()->OpenItemIndex();
    ASSERT_GE(open, 0);
    EXPECT_EQ(panel->Drawers()->TitleText(open), QStringLiteral("Shared kit"));
    EXPECT_EQ(panel->CurrentListBox()->count(), 1);

    // Pictures: the one picked becomes a component of the open library.
    TZorvUserLibAsset *imported = Group()->ShowUserLibList().at(open);
    const QString picture = Dir.filePath(QStringLiteral("logo.png"));
    // A small filled picture is enough, since the test counts components and does not look at
    // pixels. QImage::save() takes the format from the .png ending.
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
    // One button came with the archive and one picture was added, which makes 2. The library and
    // the list box are both counted, so a picture that reaches the data but not the panel still
    // fails.
    EXPECT_EQ(imported->AssetList().size(), 2);
    EXPECT_EQ(panel->CurrentListBox()->count(), 2);

    // Hidden, it leaves the panel but stays in the store.
    const QString id = imported->Info().ID;
    // The entry is chosen without a dialog and works on the open library, the imported one: the
    // drawers go from 2 to 1. Its ID was copied first, so the group can be asked about it
    // afterwards.
    Choose(panel, panel->MenuItem_DisplayLib);
    EXPECT_EQ(panel->Drawers()->Count(), 1);
    EXPECT_FALSE(Group()->GetLibShowState(id));
    EXPECT_NE(Group()->FindLib(id), nullptr);
}

TEST_F(MainUserLibPanelTest, TheSearchListAndTheLibraryMenuCloseOnEscapeAndOnAPressOnThePage)
{
    // The tab's search box and its library menu close as every pop-up of the window does.
    TFrm_Main &w = ShowWithButton();
    TFrame_UserLibs *panel = OpenLibsTab(w);
    ASSERT_NE(panel, nullptr);
    TVaskSearchEdit *edit = panel->SearchEdit();
    QWidget *vp = w.PageWorker()->viewport();
    // A spot 30 pixels in from the top right corner of the page's view, put in window coordinates
    // because the events below are sent to the window and not to a widget.
    const QPoint onPage = vp->mapTo(&w, QPoint(vp->width() - 30, 30));
    for (const bool byEscape : {true, false}) {
        SCOPED_TRACE(byEscape ? "Escape" : "a press on the page");
        // Sent to the window's handle, so Qt itself works out which widget or pop-up receives it,
        // as with real input. Sent straight to the edit, it would go past the very handling that
        // closes pop-ups.
        QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, edit->mapTo(&w, edit->rect().center()));
        for (const char c : std::string("qqzzx"))
            QTest::keyClick(w.windowHandle(), c);
        // An open drop-down alone is not enough: it may still show the result for part of the
        // word. Once the search timer has stopped, the note checked next belongs to all of
        // "qqzzx".
        ASSERT_TRUE(QTest::qWaitFor([edit] { return edit->IsDropDownOpen() && !edit->SearchTimer()->isActive(); }, 10000));
        EXPECT_EQ(edit->ShownNote(), QStringLiteral("Nothing found for \"qqzzx\""));
        if (byEscape)
            QTest::keyClick(w.windowHandle(), Qt::Key_Escape);
        else
            QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, onPage);
        QCoreApplication::processEvents();
        EXPECT_FALSE(edit->IsDropDownOpen());

        QTest::mouseClick(w.windowHandle(), Qt::LeftButton, {}, panel->Btn_Menu->mapTo(&w, panel->Btn_Menu->rect().center()));
        ASSERT_TRUE(QTest::qWaitFor([panel] { return panel->Pop_UserLib->isVisible(); }, 10000));
        // The open menu is a window of its own, so the key and the press go to its handle.
        QWindow *menu = panel->Pop_UserLib->windowHandle();
        if (byEscape)
            QTest::keyClick(menu, Qt::Key_Escape);
        else
            QTest::mouseClick(menu, Qt::LeftButton, {}, panel->Pop_UserLib->mapFromGlobal(w.mapToGlobal(onPage)));
        QCoreApplication::processEvents();
        EXPECT_FALSE(panel->Pop_UserLib->isVisible());
        // No other pop-up may be left either, or it would swallow the first click of the next
        // pass.
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    }
}

TEST_F(MainUserLibPanelTest, WithoutLibrariesTheOpenedTabIsThePanelsColourDownToItsFoot)
{
    // The panel is made while its tab is hidden, so smaller than it will show.
    TFrm_Main &w = ShowWithButton();
    TFrame_UserLibs *panel = OpenLibsTab(w);
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->Drawers()->Count() == 0);
    QScrollArea *box = panel->ScrollBox();
    // Makes sure the box has grown to its shown size; in a very low box the three points would lie
    // almost on top of each other.
    ASSERT_GT(box->height(), 100);
    const QImage shot = panel->grab().toImage();
    zvtest::SaveShot(shot, QStringLiteral("userlibs-empty-tab.png"));
    // Points 4 pixels inside the edges: for a box of 240 by 600 they are (4, 4), (236, 300) and
    // (120, 596). The last one catches a foot left unpainted when the panel grew. They are used
    // directly as pixel positions in the picture, which holds at a device pixel ratio of 1.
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
    // The base for the counts that follow: 1 at the start, 2 after the drop, still 2 after a
    // click, 3 after the double click.
    ASSERT_EQ(root->GetComCount(), 1);

    // Pressed, moved past the click range and let go over the page: the window's own drag
    // places the component where it was dropped.
    QWidget *lv = list->viewport();
    // visualItemRect() answers in the viewport's coordinates, so the mouse events go to the
    // viewport and not to the list itself.
    const QPoint p = list->visualItemRect(list->item(0)).center();
    QTest::mousePress(lv, Qt::LeftButton, {}, p);
    // A move names no button of its own and carries the left one as held down; without the held
    // button it would be a plain hover and start no drag.
    QMouseEvent start(QEvent::MouseMove, QPointF(p + QPoint(10, 0)), lv->mapToGlobal(QPointF(p + QPoint(10, 0))),
                      Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(lv, &start);
    ASSERT_TRUE(w.IsDragDrop());
    QWidget *vp = worker->viewport();
    // The drop point is set on the page, at (200, 220) of the active group, and mapped through the
    // scene to the view, so it stays right however the page is scrolled or zoomed.
    const QPoint at = worker->mapFromScene(worker->ActiveGroup()->mapToScene(QPointF(200, 220)));
    // The drag's last two events, sent to the page's viewport. The move has no button of its own
    // and the left one held; the release has the left one as its button and none held any more, as
    // Qt reports them.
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

TEST_F(MainUserLibPanelTest, DeleteInTheLibraryListTakesOnlyItsComponentAndOnTheCanvasOnlyThePages)
{
    // How the focus reached the list before Delete: clicked from the canvas, or still there
    // when the window comes back from a dialog (which turns the window's keys on again).
    struct TCase {
        const char *Name;
        // True sends the focus through another window and back before Delete is pressed.
        bool BackFromDialog;
    };
    for (const TCase c : {TCase{"clicked from the canvas", false}, TCase{"back from a dialog", true}}) {
        SCOPED_TRACE(c.Name);
        // Each pass makes its own window, project and library. An ASSERT that ends the test early
        // leaves the clearing to TearDown().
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
        AddButtonTo(lib, QStringLiteral("Saved button"));
        UserLibManager().BuildLibrary(false, lib->Info().ID);
        QCoreApplication::processEvents();

        // The window active again after the dialog, the page's button selected by a click on
        // the canvas.
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w, zvtest::WaitCeilingMs));
        TZorvPageWorker *worker = w.PageWorker();
        TZorvGroup *root = worker->RootGroup();
        TZorvComponent *button = root->GetComByID(QStringLiteral("A"), false);
        ASSERT_NE(button, nullptr);
        // AddButtonTo() left the button selected. Cleared here, the selection of one checked below
        // can be the work of nothing but the click on the canvas.
        root->SelNone(true);
        const QPoint onButton = worker->mapFromScene(button->mapToScene(button->boundingRect().center()));
        QTest::mouseClick(worker->viewport(), Qt::LeftButton, {}, onButton);
        QCoreApplication::processEvents();
        ASSERT_EQ(root->SelItems().size(), 1);
        // Counted after the set-up, so the checks below measure Delete alone: no step more after
        // the list's Delete, one more after the canvas's.
        const int undoSteps = worker->UndoManager()->CurrentPage()->Count();

        // The library's component selected by a click in its list.
        TVaskListBox *list = panel->CurrentListBox();
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->count(), 1);
        // An empty starter, so the click on the item cannot set off a drag.
        list->DragStarter = [](QListWidgetItem *, const QImage &, QPoint) {};
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
        // Set outright, with the reason a real click would give, so the start of the Delete check
        // does not hang on how the simulated click moved the focus.
        list->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
        ASSERT_EQ(list->selectedItems().size(), 1);
        if (c.BackFromDialog) {
            // Shown without exec(), so the test keeps control. Opening and closing it makes the
            // main window lose and regain activation while the list holds the focus.
            QDialog other;
            other.show();
            other.activateWindow();
            QCoreApplication::processEvents();
            other.close();
            w.activateWindow();
            QCoreApplication::processEvents();
        }
        // With an item selected in the list and a component selected on the page, Delete has
        // something to take in both places. The focus alone should decide, so both conditions are
        // asserted before the key is sent.
        ASSERT_EQ(QApplication::focusWidget(), static_cast<QWidget *>(list));
        ASSERT_EQ(root->SelItems().size(), 1); // the page keeps its selection

        QTest::keyClick(list, Qt::Key_Delete);
        QCoreApplication::processEvents();
        zvtest::SaveShot(w.grab(), QStringLiteral("userlibs-delete-in-list-%1.png").arg(c.BackFromDialog ? 2 : 1));
        EXPECT_TRUE(lib->AssetList().isEmpty());
        EXPECT_EQ(panel->CurrentListBox()->count(), 0);
        // Compared by pointer: a button deleted and made again under the same id would not pass.
        EXPECT_EQ(root->GetComByID(QStringLiteral("A"), false), button);
        EXPECT_EQ(root->GetComCount(), 1);
        EXPECT_EQ(worker->UndoManager()->CurrentPage()->Count(), undoSteps);

        // Back on the canvas, Delete takes the page's selection as one undo step.
        QTest::mouseClick(worker->viewport(), Qt::LeftButton, {}, onButton);
        QCoreApplication::processEvents();
        ASSERT_EQ(root->SelItems().size(), 1);
        // Sent to whatever holds the focus now, so it also checks that the click on the canvas
        // took the focus away from the list.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        QCoreApplication::processEvents();
        EXPECT_EQ(root->GetComCount(), 0);
        EXPECT_EQ(worker->UndoManager()->CurrentPage()->Count(), undoSteps + 1);

        // The same order as in TearDown(): window, manager, folder. The next pass expects exactly
        // one library after creating its own, and the pointers taken in this pass are not used
        // beyond here.
        w.CloseProject(false);
        Window.reset();
        UserLibManager().Forget();
        QDir(Store()).removeRecursively();
    }
}

TEST_F(MainUserLibCloudTest, ALibraryUploadedAndSharedReachesTheOtherAccountWhichSubscribesAPublicOne)
{
    TFrm_Main &w = ShowWithButton();
    TFrame_UserLibs *panel = OpenLibsTab(w);
    ASSERT_NE(panel, nullptr);
    TZorvUserLibAsset *lib = CreateLibWithButton(panel, QStringLiteral("Team kit"));
    ASSERT_NE(lib, nullptr);
    const QString guid = lib->Info().ID;

    // Uploaded from its row, then shared with Ann: her address typed, Enter.
    QString cloudID;
    // Filled inside the dialogs and checked once both are closed. If the script stops early,
    // cloudID stays empty and the assert after it ends the test.
    QStringList sharedTo;
    InManager(panel, [&](TFrm_UserLibManagerDlg &d) {
        TFrame_UserLibItem *row = RowOf(d, guid);
        ASSERT_NE(row, nullptr);
        ASSERT_TRUE(row->Btn_Publish->isVisible());
        ASSERT_TRUE(Upload(row));
        cloudID = row->UserLib()->Info().LibID;
        EXPECT_TRUE(row->Btn_Share->isVisible());
        zvtest::SaveShot(d.grab(), QStringLiteral("userlibs-cloud-1-uploaded.png"));
        // The share dialog opens on top of the manager, so it needs an answer of its own, set up
        // inside the manager's script before Share is clicked.
        zvtest::TModalAnswer<TFrm_UserLibShareDlg> share([&](TFrm_UserLibShareDlg &s) {
            // Typed with a blank in front; the list and the service must both hold the bare
            // address.
            QTest::keyClicks(s.Edt_UserEmail, QStringLiteral(" ") + World->Ann.Email);
            QTest::keyClick(s.Edt_UserEmail, Qt::Key_Return);
            if (zvtest::WaitFor([&s] { return s.UserList().size() == 1; }))
                sharedTo << s.UserList().first().Email;
            zvtest::SaveShot(s.grab(), QStringLiteral("userlibs-cloud-2-shared.png"));
            QTest::mouseClick(s.Btn_Close, Qt::LeftButton);
        });
        QTest::mouseClick(row->Btn_Share, Qt::LeftButton);
        EXPECT_EQ(share.Shown, 1);
    });
    ASSERT_FALSE(cloudID.isEmpty());
    EXPECT_EQ(sharedTo, QStringList{World->Ann.Email});
    QStringList onService;
    for (const QJsonValue &v : teamtest::Call(World->Service, QStringLiteral("/test/lib/state"), {{"id", cloudID}}, false)
                                   .value(QStringLiteral("shares"))
                                   .toArray())
        onService << v.toString();
    // Asked of the service itself, so the share is shown to have arrived there and not merely in
    // the dialog's list.
    EXPECT_EQ(onService, QStringList{World->Ann.Email});

    // Signed out, then in as Ann: her store is empty until the panel's Sync brings the
    // library shared with her, its component with it.
    w.OnLoginStateChange(false);
    // The account is switched between the two calls, so the window is told of the sign-out first
    // and finds Ann signed in when told of the sign-in.
    World->SignInAs(World->Ann);
    w.OnLoginStateChange(true);
    QCoreApplication::processEvents();
    // processEvents() need not carry out deleteLater(), so the deletions still waiting are forced
    // here. Otherwise the owner's old panel could be found next to the new one and the count of 1
    // would fail.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QList<TFrame_UserLibs *> panels = w.Pnl_MyLibs->findChildren<TFrame_UserLibs *>();
    ASSERT_EQ(panels.size(), 1);
    // The pointer from before the sign-out belongs to the owner's panel and must not be used any
    // more.
    panel = panels.first();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(UserLibManager().CurrentEmail(), World->Ann.Email);
    EXPECT_TRUE(DrawerTitles(panel).isEmpty());
    teamtest::ClearToasts();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w, zvtest::WaitCeilingMs));
    QTest::mouseClick(panel->Btn_Sync, Qt::LeftButton);
    // Waits for both signs of the end: a toast has come and the sync alert is gone. The toasts
    // were cleared before the click, so one found here comes from this sync. On a timeout the
    // texts of the message boxes are printed.
    ASSERT_TRUE(zvtest::WaitFor([&] { return !teamtest::ToastTexts().isEmpty() && panel->SyncAlert() == nullptr; }, 30000))
        << Boxes.Texts.join(QLatin1Char('|')).toStdString() << " alert " << (panel->SyncAlert() != nullptr);
    EXPECT_EQ(teamtest::ToastTexts(), QStringList{MessageTable[msgUserLibSyncSucceedHint]});
    EXPECT_EQ(DrawerTitles(panel), QStringList{QStringLiteral("Team kit")});
    ASSERT_EQ(Group()->UserLibList().size(), 1);
    TZorvUserLibAsset *received = Group()->UserLibList().first();
    // The LibID ties Ann's copy to the library the owner uploaded; a name alone could belong to
    // another one.
    EXPECT_EQ(received->Info().LibID, cloudID);
    EXPECT_EQ(received->Info().OwnerEmail, World->Owner.Email);
    EXPECT_EQ(received->AssetList().size(), 1);
    UserLibManager().BuildLibrary(false, received->Info().ID);
    QCoreApplication::processEvents();
    ASSERT_NE(panel->CurrentListBox(), nullptr);
    EXPECT_EQ(panel->CurrentListBox()->count(), 1);
    zvtest::SaveShot(w.grab(), QStringLiteral("userlibs-cloud-3-received.png"));

    // A public library of Bob's, subscribed in the public dialog: its link turns to
    // "Unsubscribe" and its badge shows, there and in the manager's row.
    const QJsonObject seeded = teamtest::Call(World->Service, QStringLiteral("/test/seed/publiclib"),
                                              {{"owner", World->Bob.Email}, {"name", "Open kit"}, {"components", "2"}});
    ASSERT_FALSE(seeded.value(QStringLiteral("id")).toString().isEmpty());
    QString link;
    bool badge = false;
    {
        zvtest::TModalAnswer<TFrm_PublicLibManagerDlg> answer([&](TFrm_PublicLibManagerDlg &d) {
            TFrame_PublicLibItem *row = nullptr;
            if (zvtest::WaitFor([&] {
                    // Each poll goes through the rows anew, because they arrive while it waits. It
                    // ends once the dialog is ready and the row has been found.
                    for (TFrame_PublicLibItem *r : d.Items())
                        if (r->Lab_Name->text() == QLatin1String("Open kit"))
                            row = r;
                    return d.IsReady() && row;
                })) {
                EXPECT_EQ(row->Lab_Subscrib->text(), QStringLiteral("Subscribe"));
                EXPECT_FALSE(row->Img_IsDownload->isVisible());
                QTest::mouseClick(row->Lab_Subscrib, Qt::LeftButton);
                EXPECT_TRUE(zvtest::WaitFor([&] { return row->Lab_Subscrib->text() == QLatin1String("Unsubscribe"); }, 20000));
                QCoreApplication::processEvents();
                // Copied out while the dialog is open, since its rows are not to be touched after
                // it closes.
                link = row->Lab_Subscrib->text();
                badge = row->Img_IsDownload->isVisible();
                EXPECT_GE(row->Lab_Subscrib->width(), row->Lab_Subscrib->sizeHint().width()); // the longer text whole
                zvtest::SaveShot(d.grab(), QStringLiteral("userlibs-cloud-4-subscribed.png"));
            }
            QTest::mouseClick(d.Btn_Cancel, Qt::LeftButton);
        });
        Choose(panel, panel->MenuItem_Download);
        EXPECT_EQ(answer.Shown, 1);
    }
    EXPECT_EQ(link, QStringLiteral("Unsubscribe"));
    EXPECT_TRUE(badge);
    TZorvUserLibAsset *open = nullptr;
    // Ann now has two libraries, the shared "Team kit" and this one, so it is picked by name. Its
    // size of 2 below matches the components the service was told to seed.
    for (TZorvUserLibAsset *l : Group()->UserLibList())
        if (l->Info().Name == QLatin1String("Open kit"))
            open = l;
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(open->Info().IsAddPublicLib);
    EXPECT_EQ(open->AssetList().size(), 2);
    InManager(panel, [&](TFrm_UserLibManagerDlg &d) {
        TFrame_UserLibItem *row = RowOf(d, open->Info().ID);
        ASSERT_NE(row, nullptr);
        EXPECT_TRUE(row->Img_IsPublic->isVisible());
        EXPECT_TRUE(row->Btn_Delete->isVisible());
        // The library is another account's, so its row offers Delete but no Upload.
        EXPECT_FALSE(row->Btn_Publish->isVisible());
        EXPECT_FALSE(row->Lab_Name->font().strikeOut());
        zvtest::SaveShot(d.grab(), QStringLiteral("userlibs-cloud-5-manager.png"));
    });
}

TEST_F(MainUserLibCloudTest, ARowsEditExportAndUploadDoWhatTheirButtonsSay)
{
    TFrm_Main &w = ShowWithButton();
    TFrame_UserLibs *panel = OpenLibsTab(w);
    ASSERT_NE(panel, nullptr);
    TZorvUserLibAsset *lib = CreateLibWithButton(panel, QStringLiteral("Forms"));
    ASSERT_NE(lib, nullptr);
    const QString guid = lib->Info().ID;
    // Named unlike the library, before and after its renaming, so the import at the end shows that
    // the title comes from the file.
    const QString exported = Dir.filePath(QStringLiteral("Forms export.zvl"));

    InManager(panel, [&](TFrm_UserLibManagerDlg &d) {
        TFrame_UserLibItem *row = RowOf(d, guid);
        ASSERT_NE(row, nullptr);
        // A local library: Upload, no Share nor Sync.
        EXPECT_TRUE(row->Btn_Publish->isVisible());
        EXPECT_FALSE(row->Btn_Share->isVisible());
        EXPECT_FALSE(row->Btn_Sync->isVisible());

        // Edit: the dialog shows the library; a new name and description reach the row,
        // the store and the panel's drawer.
        QString shown;
        {
            zvtest::TModalAnswer<TFrm_AddLibDlg> edit([&](TFrm_AddLibDlg &e) {
                shown = e.Edt_Name->text();
                e.Edt_Name->selectAll();
                QTest::keyClicks(e.Edt_Name, QStringLiteral("Form kit"));
                QTest::mouseClick(e.Btn_Yes, Qt::LeftButton);
            });
            QTest::mouseClick(row->Btn_Edit, Qt::LeftButton);
            EXPECT_EQ(edit.Shown, 1);
        }
        EXPECT_EQ(shown, QStringLiteral("Forms"));
        EXPECT_EQ(row->Lab_Name->text(), QStringLiteral("Form kit"));
        // Found by the ID, which the renaming leaves alone, and checked before the next line reads
        // through it.
        ASSERT_NE(Group()->FindLib(guid), nullptr);
        EXPECT_EQ(Group()->FindLib(guid)->Info().Name, QStringLiteral("Form kit"));
        EXPECT_EQ(DrawerTitles(panel), QStringList{QStringLiteral("Form kit")});

        // Export: the save dialog offers the library's name; the file chosen is a library
        // archive holding its component.
        QString offered;
        {
            zvtest::TModalAnswer<QFileDialog> save([&](QFileDialog &f) {
                // Read before selectFile() replaces it. value(0) gives an empty string for an
                // empty list, so a dialog that offers nothing fails the name check instead of
                // crashing.
                offered = f.selectedFiles().value(0);
                f.selectFile(exported);
                QMetaObject::invokeMethod(&f, "accept");
            });
            QTest::mouseClick(row->Btn_Export, Qt::LeftButton);
            EXPECT_EQ(save.Shown, 1);
        }
        EXPECT_EQ(QFileInfo(offered).fileName(), QStringLiteral("Form kit.zvl"));
        EXPECT_TRUE(UserLibStore::IsValidLibFile(exported));
        // Looked for among the toasts, not compared with the whole list, because they are not
        // cleared in this test and the upload adds another.
        EXPECT_TRUE(teamtest::ToastTexts().contains(MessageTable[msgExportCompleted]));

        // Upload: the service holds it, and the row becomes a cloud library's.
        ASSERT_TRUE(Upload(row));
        EXPECT_TRUE(teamtest::ToastTexts().contains(MessageTable[msgUserLibUploadSucceedHint]));
        EXPECT_FALSE(row->Btn_Publish->isVisible());
        EXPECT_TRUE(row->Btn_Share->isVisible());
        EXPECT_TRUE(row->Btn_Sync->isVisible());
        EXPECT_TRUE(row->Btn_Edit->isVisible());
        EXPECT_EQ(row->UserLib()->Info().Version, QStringLiteral("1"));
        const QJsonObject state =
            teamtest::Call(World->Service, QStringLiteral("/test/lib/state"), {{"id", row->UserLib()->Info().LibID}}, false);
        // A missing code turns into -1 and fails, so the check passes on nothing but a 0 the
        // service really sent.
        EXPECT_EQ(state.value(QStringLiteral("code")).toInt(-1), 0) << QJsonDocument(state).toJson().toStdString();
        zvtest::SaveShot(d.grab(), QStringLiteral("userlibs-row-after-upload.png"));
    });

    // The archive exported comes back through the panel's import as a library of its own.
    {
        zvtest::TModalAnswer<QFileDialog> open([exported](QFileDialog &f) {
            f.selectFile(exported);
            QMetaObject::invokeMethod(&f, "accept");
        });
        Choose(panel, panel->MenuItem_Import);
    }
    // The renamed "Form kit" and the imported copy make 2.
    EXPECT_EQ(Group()->ShowUserLibList().size(), 2);
    EXPECT_TRUE(DrawerTitles(panel).contains(QStringLiteral("Forms export")));
}
