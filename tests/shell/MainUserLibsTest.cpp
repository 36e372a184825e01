// The window and the user's component libraries: the library events the window answers,
// the libraries loaded at the first show, and "Add to my library" on the canvas menu.
#include "MainWindowFixture.h"

#include "../editor/PageXmlHelpers.h"
#include "EnglishMessageTexts.h"

#include <assets/UUserLibStore.h>
#include <assets/UZorvUserLib.h>
#include <assets/UZorvUserLibManager.h>
#include <components/UZorvComBase.h>
#include <components/UZorvGroup.h>
#include <document/UZorvAccountAccess.h>
#include <document/UZorvDocument.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvPages.h>
#include <editor/UZorvPageWorker.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvaneOptions.h>
#include <kinds/ZvKindsRegistration.h>
#include <panels/FormAddComToLibDlg.h>
#include <shell/UBackupUtils.h>
#include <shell/UMainPopupMenus.h>
#include <shell/UMainStartHooks.h>
#include <shell/UUpdateManager.h>

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

using zvtest::MainWindowFixture;
using zvtest::TModalAnswer;

/** The signed-in account of these tests. */
class TTestAccount : public IZorvAccountAccess
{
public:
    // Builds the record afresh on each call, so a change to Email shows at the next call. The
    // e-mail is the part these tests depend on: the manager's CurrentEmail is compared with it,
    // and the store path is derived from it.
    TZorvAccountUser CurrentUser() const override
    {
        TZorvAccountUser u;
        u.ID = QStringLiteral("90");
        u.NickName = QStringLiteral("Libby");
        u.Email = Email;
        return u;
    }
    QString Email = QStringLiteral("window-libs@example.test");
};

/** Stands in for the window's widgets while a test watches the panel's rebuilds and answers the picture choice. */
class TWatchedLibWidgets : public IUserLibWidgets, public IUserLibDisplay
{
public:
    // Hands back this same object as the panel, whatever parent or group is passed. One instance
    // therefore plays both the widget factory and the display, and a test can read everything it
    // recorded in one place.
    IUserLibDisplay *CreateUserLibPanel(QObject *, TZorvUserLibGroup *) override { return this; }
    // Answers as if the dialog was turned down and leaves the choice untouched. The tests that
    // need a real dialog run with the window's own widgets instead.
    bool ShowAddComToLibDialog(QObject *, TZorvUserLibGroup *, const QString &, TAddComToLibChoice &) override
    {
        return false;
    }
    void Toast(const QString &) override {}
    void Alert(const QString &AText) override { Alerts << AText; }
    QString PickLibraryFile() override { return QString(); }
    // Returns at once the paths a test put into Pictures, so no file dialog opens. An empty list
    // amounts to choosing nothing.
    QStringList PickPictureFiles() override { return Pictures; }
    void ShowProgress(const QString &, const QString &) override {}
    void CloseProgress() override {}
    void BuildLibrary(bool ARefresh, const QString &ALibID) override
    {
        // The flag is written as 0 or 1 before the colon, so BuildLibrary(false, "abc") records
        // "0:abc". One entry per call lets a test check both the number of rebuilds and their
        // arguments.
        Built << QStringLiteral("%1:%2").arg(ARefresh).arg(ALibID);
    }
    void SetSearchFocus() override {}
    QStringList Built, Alerts, Pictures;
};

// Keeps the order of the list, so comparing the result with a QStringList checks order as well as
// content.
QStringList Names(const QList<TZorvUserLibAsset *> &ALibs)
{
    QStringList out;
    for (const TZorvUserLibAsset *l : ALibs)
        out << l->Info().Name;
    return out;
}

// The size is fixed at 80 by 30. Com("A", "Button", 100, 100) thus covers x from 100 to 180 and y
// from 100 to 130, which the right click in the canvas menu test relies on.
QString Com(const char *AID, const char *AType, int AX, int AY)
{
    return pagexml::SizedControl(QString::fromLatin1(AID), QString::fromLatin1(AType), 0, AX, AY, 80, 30);
}

class MainUserLibsTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ZvRegisterKinds();
        // Must come before the window is shown, because the libraries loaded at the first show are
        // those of the account registered at that moment.
        RegisterAccountAccess(&Account);
        // Starts from an empty store, so libraries left by an interrupted run cannot turn up in
        // the lists and counts the tests compare.
        QDir(Store()).removeRecursively();
    }
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        // The account's libraries and store go with the test.
        UserLibManager().Forget();
        // Account is a member of the test object, so the registered pointer has to be cleared
        // before that object is destroyed.
        RegisterAccountAccess(nullptr);
        QDir(Store()).removeRecursively();
    }
    QString Store() const { return UserLibStore::AccountStorePath(Account.Email); }

    /** The window, shown as the program shows it: the start services load the account's libraries. */
    TFrm_Main &ShowAsProgram()
    {
        // The scope lasts until this method returns, so it covers the window's construction, its
        // show and the events processed after it.
        TProgramStartServicesScope services;
        // The assignment constructs the new window before it destroys an old one. A test that
        // shows the window twice therefore resets Window in between.
        Window = std::make_unique<TFrm_Main>();
        // No update check leaves the test machine.
        if (TUpdateManager *m = MainUpdateManager(*Window))
            m->Enable = false;
        Window->SetCommandLineProject(QString());
        Window->resize(1200, 800);
        Window->show();
        QCoreApplication::processEvents();
        TBackupUtils::WaitForSizeCheck();
        return *Window;
    }
    /** Opens a project of one page holding these controls. */
    void OpenPage(const QString &AControls)
    {
        // The callback edits the document while the project is being made: it appends the control
        // XML to the first page's data and marks that page modified. The window then opens the
        // resulting file, so the controls arrive through normal loading.
        const QString file = MakeProject(QStringLiteral("libs.zv"), {QStringLiteral("Home")}, [AControls](TZorvDocument *D) {
            TZorvPage *page = D->GetAllPages().at(0);
            pagexml::AppendControls(page->PageDocument()->ControlsData(), AControls);
            page->SetIsModified(true);
        });
        Window->OpenProjectFromFile(file, true);
        QCoreApplication::processEvents();
    }
    // Asks the page worker anew on each call instead of keeping the pointer, and needs a window
    // that has been shown first.
    TZorvGroup *Root() const { return Window->PageWorker()->RootGroup(); }
    TZorvUserLibGroup *Libs() const { return UserLibManager().UserLibGroup(); }

    TEnglishMessageTexts English;
    TTestAccount Account;
};

// Goes through three states in turn: a show without an account, a show with one, and a sign-out
// followed by a sign-in on the same window.
TEST_F(MainUserLibsTest, TheFirstShowLoadsTheSignedInAccountsLibrariesAndSignOutDropsThem)
{
    {
        // Nobody signed in: nothing loads.
        RegisterAccountAccess(nullptr);
        ShowAsProgram();
        EXPECT_TRUE(UserLibManager().CurrentEmail().isEmpty());
        // The first window has to be gone before the account is registered, so that the second
        // show is again a first show, this time with someone signed in.
        Window.reset();
        RegisterAccountAccess(&Account);
    }
    TFrm_Main &w = ShowAsProgram();
    EXPECT_EQ(UserLibManager().CurrentEmail(), Account.Email);
    EXPECT_TRUE(UserLibManager().CheckUserLibsAvailable());
    // Nothing here saves explicitly. Finding "Tools" again after the sign-out has emptied the list
    // shows that creating a library also writes it to the store.
    ASSERT_TRUE(Libs()->CreateLib(QStringLiteral("Tools"), QString()));
    // Signing out forgets the libraries; signing in again loads them from the store.
    w.OnLoginStateChange(false);
    EXPECT_TRUE(UserLibManager().CurrentEmail().isEmpty());
    EXPECT_TRUE(Libs()->UserLibList().isEmpty());
    EXPECT_EQ(GetAppOption()->UserLibOpenedIndex, -1);
    w.OnLoginStateChange(true);
    EXPECT_EQ(UserLibManager().CurrentEmail(), Account.Email);
    EXPECT_EQ(Names(Libs()->ShowUserLibList()), QStringList{QStringLiteral("Tools")});
}

TEST_F(MainUserLibsTest, AddToMyLibraryOnTheCanvasMenuPutsTheSelectionIntoTheChosenLibrarysStore)
{
    TFrm_Main &w = ShowAsProgram();
    ASSERT_EQ(UserLibManager().CurrentEmail(), Account.Email);
    // Tools is created before Kit, yet the dialog is expected to list Kit first. The key press in
    // the dialog depends on that order.
    TZorvUserLibAsset *tools = Libs()->CreateLib(QStringLiteral("Tools"), QString());
    TZorvUserLibAsset *kit = Libs()->CreateLib(QStringLiteral("Kit"), QString());
    ASSERT_TRUE(tools && kit);
    OpenPage(Com("A", "Button", 100, 100));
    TZorvComponent *button = Root()->GetComByID(QStringLiteral("A"), false);
    ASSERT_TRUE(button);
    // The caption is what the dialog should propose as the name, as checked further down.
    button->SetCaption(QStringLiteral("Buy now"));

    // A right click on the button selects it and opens the component menu.
    TZorvPageWorker *pw = w.PageWorker();
    // The button starts at 100, 100, so the point 120, 110 lies 20 to the right and 10 below its
    // corner, well inside. It goes from group to scene to viewport coordinates because the event
    // is sent to the viewport.
    const QPoint at = pw->mapFromScene(Root()->mapToScene(QPointF(120, 110)));
    QContextMenuEvent e(QContextMenuEvent::Mouse, at, pw->viewport()->mapToGlobal(at));
    QApplication::sendEvent(pw->viewport(), &e);
    QCoreApplication::processEvents();
    QMenu *menu = w.PopupMenus()->Pop_coms;
    ASSERT_TRUE(menu->isVisible());
    QAction *entry = w.Action(QStringLiteral("Act_AddComToUserlib"));
    ASSERT_TRUE(entry->isVisible());
    EXPECT_EQ(entry->text(), QStringLiteral("Add to my libraries"));

    QString proposed;
    QStringList offered;
    // Has to be in place before the menu entry is clicked, since that click opens a modal dialog
    // and control returns only once it is closed. The lambda fills proposed and offered by
    // reference, for checks made after the dialog has gone.
    TModalAnswer<TFrm_AddComToLibDlg> answer([&](TFrm_AddComToLibDlg &d) {
        proposed = d.Edt_Name->text();
        for (int i = 0; i < d.Combo_UserLibs->count(); ++i)
            offered << d.Combo_UserLibs->itemText(i);
        // Moves the choice from Kit, the first entry, to Tools, the second, so the test proves
        // that the chosen library is used and not simply the first.
        QTest::keyClick(d.Combo_UserLibs, Qt::Key_Down);
        // Selects the proposed text so that typing replaces it; otherwise the new name would be
        // mixed with "Buy now".
        d.Edt_Name->selectAll();
        QTest::keyClicks(d.Edt_Name, QStringLiteral("  Buy button "));
        QTest::mouseClick(d.Btn_Yes, Qt::LeftButton);
    });
    // actionGeometry is in the menu's own coordinates, which mouseClick expects, so the entry is
    // hit wherever it stands in the menu.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
    QCoreApplication::processEvents();
    ASSERT_EQ(answer.Shown, 1);
    EXPECT_EQ(proposed, QStringLiteral("Buy now"));
    EXPECT_EQ(offered, (QStringList{QStringLiteral("Kit"), QStringLiteral("Tools")}));

    // The component is in the library and in its store, named as typed, without the blanks.
    ASSERT_EQ(tools->AssetList().size(), 1);
    EXPECT_TRUE(kit->AssetList().isEmpty());
    TZorvUserLibComAsset *com = tools->AssetList().first();
    EXPECT_EQ(com->Info().Name, QStringLiteral("Buy button"));
    EXPECT_TRUE(com->GetFileName().startsWith(Store()));
    EXPECT_TRUE(QFile::exists(com->GetFileName()));
    EXPECT_TRUE(com->Data().contains(QStringLiteral("Button")));
    EXPECT_FALSE(com->Thumb().isNull());
    // The next add offers the same library first; the shown library's page is in front.
    EXPECT_EQ(GetAppOption()->UserLibAddComLibGuid, tools->Info().ID);
    EXPECT_EQ(w.CurrentLibType(), LtUserLibs);

    // Cancelling adds nothing.
    Root()->SelOneItem(button);
    TModalAnswer<TFrm_AddComToLibDlg> cancel([](TFrm_AddComToLibDlg &d) { QTest::mouseClick(d.Btn_Cancel, Qt::LeftButton); });
    w.Action(QStringLiteral("Act_AddComToUserlib"))->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(cancel.Shown, 1);
    EXPECT_EQ(tools->AssetList().size(), 1);
}

// With an empty store the dialog shows a field for a new library's name. Return in that field
// accepts the dialog, and the one action both creates the library and adds the selected button to
// it.
TEST_F(MainUserLibsTest, WithoutALibraryOfItsOwnTheUserNamesANewOne)
{
    ShowAsProgram();
    OpenPage(Com("A", "Button", 100, 100));
    Root()->SelOneItem(Root()->GetComByID(QStringLiteral("A"), false));
    TModalAnswer<TFrm_AddComToLibDlg> answer([](TFrm_AddComToLibDlg &d) {
        EXPECT_TRUE(d.Edt_AddUserLibName->isVisible());
        QTest::keyClicks(d.Edt_AddUserLibName, QStringLiteral(" Starter "));
        QTest::keyClick(d.Edt_AddUserLibName, Qt::Key_Return);
    });
    Window->Action(QStringLiteral("Act_AddComToUserlib"))->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(answer.Shown, 1);
    ASSERT_EQ(Libs()->UserLibList().size(), 1);
    TZorvUserLibAsset *lib = Libs()->UserLibList().first();
    EXPECT_EQ(lib->Info().Name, QStringLiteral("Starter"));
    EXPECT_EQ(lib->AssetList().size(), 1);
}

// ---- the library events the window answers ---------------------------------------------------------

class MainUserLibEventsTest : public MainUserLibsTest
{
protected:
    // Order matters: the window is shown and the page opened with the real widgets, then the
    // button is selected as the thing the add events will take, and only then does the watching
    // object replace the widgets.
    void SetUp() override
    {
        MainUserLibsTest::SetUp();
        ShowAsProgram();
        OpenPage(Com("A", "Button", 300, 300));
        Root()->SelOneItem(Root()->GetComByID(QStringLiteral("A"), false));
        // The panel the manager drives is the test's, made as the window would make it.
        FOldWidgets = SetUserLibWidgets(&Watched);
        UserLibManager().CreateUserLibPanel(Window->Pnl_MyLibs);
        // Drops whatever creating the panel recorded, so each test counts only the rebuilds it
        // causes itself.
        Watched.Built.clear();
    }
    void TearDown() override
    {
        // Watched is a member of the test, so the manager lets go of it as its display and the
        // former widgets return before the base teardown runs.
        UserLibManager().DropDisplay();
        SetUserLibWidgets(FOldWidgets);
        MainUserLibsTest::TearDown();
    }
    TZorvUserLibAsset *MakeLib(const QString &AName, bool AOwned, bool AShown)
    {
        TZorvUserLibAsset *lib = Libs()->CreateLib(AName, QString());
        // Only EXPECT works here: the ASSERT macros return without a value and so cannot be used
        // in a function that returns a pointer.
        EXPECT_TRUE(lib);
        if (!AShown)
            lib->ShowLib(false);
        if (!AOwned)
            lib->Info().OwnerEmail = QStringLiteral("someone.else@example.test");
        return lib;
    }
    const TZorvUserLibEvent &Events() const { return *UserLibManager().Event(); }
    TWatchedLibWidgets Watched;

private:
    IUserLibWidgets *FOldWidgets = nullptr;
};

TEST_F(MainUserLibEventsTest, OnlyTheOwnerAddsTheSelectionAndAShownLibraryIsRebuilt)
{
    TFrm_Main &w = *Window;
    // Starts on another library page, so that the later change to LtUserLibs can only come from
    // the add that succeeded.
    w.SwitchLibType(LtCom);
    TZorvUserLibAsset *foreign = MakeLib(QStringLiteral("Foreign"), false, true);
    Events().DispatchAddComToLibEvent(foreign, QStringLiteral("Mine"));
    EXPECT_TRUE(foreign->AssetList().isEmpty());
    EXPECT_TRUE(Watched.Built.isEmpty());
    EXPECT_EQ(w.CurrentLibType(), LtCom);

    TZorvUserLibAsset *lib = MakeLib(QStringLiteral("Own"), true, true);
    Events().DispatchAddComToLibEvent(lib, QStringLiteral("Mine"));
    ASSERT_EQ(lib->AssetList().size(), 1);
    EXPECT_EQ(lib->AssetList().first()->Info().Name, QStringLiteral("Mine"));
    EXPECT_EQ(Watched.Built, QStringList{QStringLiteral("0:") + lib->Info().ID});
    EXPECT_EQ(w.CurrentLibType(), LtUserLibs);

    // A library not shown is not rebuilt.
    TZorvUserLibAsset *hidden = MakeLib(QStringLiteral("Hidden"), true, false);
    Events().DispatchAddComToLibEvent(hidden, QStringLiteral("Again"));
    EXPECT_EQ(hidden->AssetList().size(), 1);
    // Still the single entry from "Own"; the hidden library took the component without causing a
    // second rebuild.
    EXPECT_EQ(Watched.Built.size(), 1);

    // Pictures go into an owned library only.
    const QString png = Dir.filePath(QStringLiteral("pic.png"));
    QImage picture(30, 20, QImage::Format_ARGB32);
    // A new QImage has uninitialised pixels, so it is filled before it is saved.
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(png));
    Watched.Pictures = {png};
    Events().DispatchImportImageToLibEvent(foreign);
    EXPECT_TRUE(foreign->AssetList().isEmpty());
    Events().DispatchImportImageToLibEvent(lib);
    // Two assets: the component "Mine" added earlier and the picture, which takes its file name
    // without the extension, "pic" from "pic.png".
    ASSERT_EQ(lib->AssetList().size(), 2);
    QStringList names;
    for (TZorvUserLibComAsset *c : lib->AssetList())
        names << c->Info().Name;
    EXPECT_TRUE(names.contains(QStringLiteral("pic")));
    EXPECT_TRUE(Watched.Alerts.isEmpty());
}

TEST_F(MainUserLibEventsTest, AComponentFoundOrDoubleClickedLandsAt12And12UnlessTheTeamPageIsNotMine)
{
    TZorvUserLibAsset *lib = MakeLib(QStringLiteral("Own"), true, true);
    Events().DispatchAddComToLibEvent(lib, QStringLiteral("Mine"));
    ASSERT_EQ(lib->AssetList().size(), 1);
    TZorvUserLibComAsset *com = lib->AssetList().first();
    TZorvGroup *root = Root();

    qsizetype count = root->Items().size();
    Events().DispatchSearchEvent(com);
    ASSERT_EQ(root->Items().size(), count + 1);
    EXPECT_EQ(root->Items().last()->pos(), QPointF(12, 12));

    count = root->Items().size();
    // Same page, same component, only the project type differs. In a team project whose page is
    // not locked for editing by this user, the double click must add nothing; back in a personal
    // project it adds one.
    CurrentProjectType = ptTeamProject;
    ASSERT_FALSE(Window->PageWorker()->CurrentPage()->IsLockedEditor());
    Events().DispatchDbClickEvent(com);
    EXPECT_EQ(root->Items().size(), count);
    CurrentProjectType = ptPersonalProject;
    Events().DispatchDbClickEvent(com);
    ASSERT_EQ(root->Items().size(), count + 1);
    EXPECT_EQ(root->Items().last()->pos(), QPointF(12, 12));

    // A drag from a library list marks the page and flags the list while it lasts.
    QObject list;
    Events().DispatchStartDragEvent(&list, com);
    EXPECT_TRUE(list.property("IsDragging").toBool());
    EXPECT_TRUE(Window->IsPageDropLayerVisible());
    Events().DispatchEndDragEvent(&list, com);
    EXPECT_FALSE(list.property("IsDragging").toBool());
    EXPECT_FALSE(Window->IsPageDropLayerVisible());
    // A click does nothing.
    count = root->Items().size();
    Events().DispatchClickEvent(com);
    EXPECT_EQ(root->Items().size(), count);

    // A component whose file is gone is not placed.
    ASSERT_TRUE(QFile::remove(com->GetFileName()));
    Events().DispatchSearchEvent(com);
    EXPECT_EQ(root->Items().size(), count);
}

} // namespace
