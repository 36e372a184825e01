// What a user reaches from the window: the program menu's dialogs and its help part,
// the zoom and grid keys wherever the focus is, and the keys a focused edit keeps.
// Everything goes through the real window, its menus, its key path and its view.
#include "MainWindowFixture.h"

#include "../editor/PageXmlHelpers.h"
#include "ClipboardGuard.h"
#include "TestSupport.h"
#include "ZvLocalService.h"

#include <EnglishMessageTexts.h>

#include <document/UZorvDocument.h>
#include <shell/FormAbout.h>
#include <shell/FormAppSetting.h>
#include <shell/FormProjectHistory.h>
#include <shell/FormShortCuts.h>
#include <shell/FormUpdate.h>
#include <shell/UMainCommandServices.h>
#include <shell/UMainEditorAnswers.h>
#include <shell/UHistoryProjectManager.h>
#include <shell/UMainActionLinks.h>
#include <shell/UMainActionTable.h>
#include <shell/UMainKeyRouting.h>

#include <components/UZorvGroup.h>
#include <controls/VaskAction.h>
#include <controls/VaskNumbers.h>
#include <document/UZorvPageDocument_new.h>
#include <editor/UCropTool.h>
#include <editor/UTextInput.h>
#include <editor/UUndo.h>
#include <editor/UZorvPageWorker.h>
#include <editor/UZorvWorkArea.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UMessageTable.h>
#include <foundation/UURLHelper.h>
#include <foundation/UZorvLanguage.h>
#include <foundation/UZorvaneOptions.h>
#include <kinds/ZvKindsRegistration.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QClipboard>
#include <QCryptographicHash>
#include <QMimeData>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QWheelEvent>

namespace {

using pagexml::Control;
using zvtest::ClickMenuPath;
using zvtest::MainWindowFixture;
using zvtest::TClipboardGuard;

/** Notes the class of each modal dialog that comes up and closes it. */
class TModalCloser
{
public:
    // Polling starts with construction, so a closer must exist before the click that opens a
    // dialog. A modal dialog's own event loop keeps the test code waiting, but it still runs
    // timers, which is how the dialog gets closed from inside.
    TModalCloser()
    {
        FTimer.setInterval(5);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            QWidget *m = QApplication::activeModalWidget();
            if (!m)
                return;
            // The name is taken before the dialog is dismissed, because dismissing may destroy the
            // widget. Each tick that finds a modal widget adds an entry, so a second dialog
            // following the first shows up as a second name.
            Classes << QString::fromLatin1(m->metaObject()->className());
            if (auto *d = qobject_cast<QDialog *>(m))
                d->reject();
            else
                m->close();
        });
        FTimer.start();
    }
    QStringList Classes;

private:
    // The connection has no context object and its lambda holds this; that works because the timer
    // is a member and cannot fire after the closer is gone.
    QTimer FTimer;
};

// Adds three things to the window fixture: a recorder in place of the system's address opener, a
// prepared page with known controls, and the restoring of the grid option after each test.
class MainReachTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ZvRegisterKinds();
        // The handler records the address even when BrowserStarts is false, so a test can check
        // both what was asked for and how the window answers a refusal. The previous handler comes
        // back as the result and is kept for TearDown.
        FOldOpener = SetShellOpenHandler([this](const QUrl &AUrl) {
            Opened << AUrl.toString();
            return BrowserStarts;
        });
        // The grid flag belongs to the application's options and not to the window, so a test that
        // toggles it would otherwise change the starting state of the next one.
        FGrid = GetAppOption()->Worker()->IsShowGrid;
    }
    void TearDown() override
    {
        // The option and the opener are put back before the base class takes its own part down.
        // The opener's lambda captures this, so it must not stay installed once the test object is
        // gone.
        GetAppOption()->Worker()->IsShowGrid = FGrid;
        SetShellOpenHandler(FOldOpener);
        MainWindowFixture::TearDown();
    }
    /** The window with a tall web page: an image A at (100, 50), a button T at (300, 900) and a
     *  group G of two images at (500, 300). */
    TFrm_Main &OpenPage(TZorvPlatform APlatform = MtWeb)
    {
        // The lambda fills the first page of the new project before the window opens the file, so
        // the controls reach the editor by the same path as a user's saved project.
        const QString file = MakeProject("reach.zv", {"R"}, [APlatform](TZorvDocument *D) {
            TZorvPageDocument *page = D->GetFirstPage()->PageDocument();
            page->SetPageSize(APlatform == MtWeb ? QSize(1200, 2400) : QSize(375, 1200));
            pagexml::AppendControls(page->ControlsData(),
                                    Control("A", "Image", 0, 100, 50) + Control("T", "Button", 1, 300, 900) +
                                        Control("G", "__group__", 2, 500, 300,
                                                Control("G1", "Image", 0, 0, 0) + Control("G2", "Image", 1, 60, 0)));
            // The controls were appended straight to the page's data, so the page is marked as
            // modified by hand.
            D->GetFirstPage()->SetIsModified(true);
        }, APlatform);
        TFrm_Main &w = ShowWindow();
        w.OpenProjectFromFile(file, true);
        // EXPECT is used because the fatal ASSERT forms need a function returning void, and this
        // one returns the window.
        EXPECT_NE(w.PageWorker(), nullptr);
        QCoreApplication::processEvents();
        return w;
    }
    TZorvPageWorker *Worker() const { return Window->PageWorker(); }
    TZorvComponent *Com(const char *AID) const { return Worker()->RootGroup()->GetComByID(QString::fromLatin1(AID), true); }
    void OpenAppMenu()
    {
        QTest::mouseClick(Window->Btn_Zorvane, Qt::LeftButton);
        // A failed ASSERT here leaves only this helper; the calling test goes on and meets the
        // failure at its own next check.
        ASSERT_TRUE(zvtest::WaitFor([this] { return Window->Mnu_App->isVisible(); }));
    }
    /** The scene point at the middle of the view. */
    QPointF SceneAtViewCentre() const { return Worker()->mapToScene(Worker()->viewport()->rect().center()); }
    /** Scrolls the view so that its middle shows APoint of the scene. */
    void CentreOn(QPointF APoint)
    {
        // The view cannot scroll past the ends of its scene, so the middle may end up somewhere
        // other than APoint. Callers therefore read the real centre back with SceneAtViewCentre
        // instead of assuming it.
        Worker()->centerOn(APoint);
        QCoreApplication::processEvents();
    }

    QStringList Opened;
    bool BrowserStarts = true; ///< what the system answers when asked to open an address
    TEnglishMessageTexts English;

private:
    TShellOpenHandler FOldOpener;
    bool FGrid = false;
};

// ---- menus ------------------------------------------------------------------------------

TEST_F(MainReachTest, TheProgramMenuOpensBackupsOptionsUpdatesAndItsHelpPart)
{
    OpenPage();
    struct TCase
    {
        QStringList Path;
        const char *Dialog; ///< the modal dialog's class; empty: none
        const char *Url;    ///< part of the address opened; empty: none
    };
    // Each row expects either a dialog or an address. For Act_About, Dialog is not empty, so the
    // loop waits for a closed dialog and expects exactly that class; for Act_Support, Dialog is
    // empty, so it waits for an opened address, expects no dialog and looks for "support" in the
    // address.
    const TCase cases[] = {
        {{"Act_ProjectHistory"}, "TFrmProjectHistory", ""},
        {{"Act_Display_Setting"}, "TFrmAppSetting", ""},
        {{"Mu_Help", "Act_shortCuts"}, "TFrm_ShortCuts", ""},
        {{"Mu_Help", "Act_About"}, "TFrm_About", ""},
        {{"Mu_Help", "Act_Support"}, "", "support"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Path.join('/').toStdString());
        // A new closer for each row starts with an empty list, so a dialog from the row before
        // cannot satisfy this one.
        TModalCloser closer;
        Opened.clear();
        OpenAppMenu();
        ASSERT_TRUE(ClickMenuPath(Window->Mnu_App, c.Path));
        EXPECT_TRUE(QTest::qWaitFor([&] { return *c.Dialog ? !closer.Classes.isEmpty() : !Opened.isEmpty(); }, 10000));
        // The whole list is compared, so a second dialog fails the row, and so does a dialog in
        // the row that should only open an address.
        EXPECT_EQ(closer.Classes, *c.Dialog ? QStringList{QString::fromLatin1(c.Dialog)} : QStringList());
        if (*c.Url) {
            ASSERT_EQ(Opened.size(), 1);
            EXPECT_TRUE(Opened[0].contains(QLatin1String(c.Url), Qt::CaseInsensitive)) << Opened[0].toStdString();
        }
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    OpenAppMenu();
    zvtest::SaveShot(Window->Mnu_App->grab(), QStringLiteral("program-menu.png"));
    // The menu is closed again so that the next click on the program button opens it from the
    // closed state.
    Window->Mnu_App->close();
    // The help page takes the inspector's place and gives it back when unticked.
    OpenAppMenu();
    ASSERT_TRUE(ClickMenuPath(Window->Mnu_App, {"Mu_Help", "Mu_HelpPanel"}));
    EXPECT_TRUE(Window->Pnl_Help->isVisible());
    EXPECT_FALSE(Window->Pnl_Right->isVisible());
    OpenAppMenu();
    ASSERT_TRUE(ClickMenuPath(Window->Mnu_App, {"Mu_Help", "Mu_HelpPanel"}));
    EXPECT_FALSE(Window->Pnl_Help->isVisible());
    EXPECT_TRUE(Window->Pnl_Right->isVisible());
    // The update check asks the update service (none here: the demanded check tells the failure).
    const QString oldUrl = TURLHelper::UpdateCheckUrl;
    // The address is a static member shared by the whole process, so the old value is kept and put
    // back after the check. The replacement points at the local machine, which keeps the test
    // independent of a real server.
    TURLHelper::UpdateCheckUrl = QStringLiteral("http://127.0.0.1:9/v3/software/checkNewerVersionForZizazeV2");
    // Emptied first so that the wait below can only be ended by a message raised by this check.
    // The wording of that message is not compared.
    Boxes.Texts.clear();
    OpenAppMenu();
    ASSERT_TRUE(ClickMenuPath(Window->Mnu_App, {"Act_CheckForUpdate"}));
    EXPECT_TRUE(zvtest::WaitFor([this] { return !Boxes.Texts.isEmpty(); }));
    TURLHelper::UpdateCheckUrl = oldUrl;
    Window->CloseProject(false);
}

TEST_F(MainReachTest, TheHelpMenusWebPagesShowTheirAddressWhenNoBrowserStarts)
{
    OpenPage();
    BrowserStarts = false;
    struct TCase
    {
        const char *Entry;
        // A pointer to the helper's own string, so the expectation follows the configured address
        // instead of repeating it here.
        const QString *Url;
    };
    const TCase cases[] = {{"Act_Tutorial", &TURLHelper::DocSiteUrl},
                           {"Act_Support", &TURLHelper::SupportUrl},
                           {"Act_HomePage", &TURLHelper::WebSiteUrl},
                           {"Act_Blog", &TURLHelper::BlogUrl}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Entry);
        // Every string contains the empty string, so an empty address would make the contains
        // check below pass without proving anything.
        ASSERT_FALSE(c.Url->isEmpty());
        Boxes.Texts.clear();
        Opened.clear();
        OpenAppMenu();
        ASSERT_TRUE(ClickMenuPath(Window->Mnu_App, {"Mu_Help", c.Entry}));
        EXPECT_EQ(Opened.size(), 1);
        ASSERT_EQ(Boxes.Texts.size(), 1);
        // The expected text is built with the same FormatMsg call style as a message with one
        // argument. If the template had lost its placeholder, both sides would lack the address
        // and still be equal; the contains check that follows catches that case.
        EXPECT_EQ(Boxes.Texts[0], FormatMsg(msgMainBrowserNotStarted, {*c.Url}));
        EXPECT_TRUE(Boxes.Texts[0].contains(*c.Url)) << Boxes.Texts[0].toStdString();
    }
    // A browser that starts: nothing more is said.
    BrowserStarts = true;
    Boxes.Texts.clear();
    OpenAppMenu();
    ASSERT_TRUE(ClickMenuPath(Window->Mnu_App, {"Mu_Help", "Act_Blog"}));
    // Read straight after the click, as in the loop above, where the failure message is already
    // there at that point.
    EXPECT_TRUE(Boxes.Texts.isEmpty());
}

TEST_F(MainReachTest, TheInvalidFileMessageNamesTheBackupsEntryOfTheProgramMenu)
{
    TFrm_Main &w = ShowWindow();
    // The menu text may end in three dots that a sentence would not repeat: "Name..." is compared
    // as "Name". Taking the name from the action keeps the message and the menu from drifting
    // apart when either is reworded.
    const QString entry = w.Action(QStringLiteral("Act_ProjectHistory"))->text().remove(QStringLiteral("..."));
    ASSERT_FALSE(entry.isEmpty());
    EXPECT_TRUE(MessageTable[msgProjectFileFormatInvalid].contains(entry)) << MessageTable[msgProjectFileFormatInvalid].toStdString();
    // Looks at the program menu's direct entries only, so moving the command into a submenu would
    // fail here.
    EXPECT_TRUE(w.Mnu_App->actions().contains(w.Action(QStringLiteral("Act_ProjectHistory"))));
}

// ---- zoom and grid ------------------------------------------------------------------------

TEST_F(MainReachTest, ZoomKeysStepTheZoomFromTheCanvasTheTreeAndTheInspector)
{
    OpenPage();
    Worker()->ZoomNone();
    QWidget *tree = Window->Rect_LeftPanel->findChild<QTreeView *>();
    ASSERT_NE(tree, nullptr);
    QWidget *inspector = nullptr;
    // Takes the first visible widget that accepts focus and is not a text input. Text inputs are
    // left out because a focused edit keeps some keys for itself, which a later test covers.
    for (QWidget *c : Window->Lay_RightPanel->findChildren<QWidget *>())
        if (c->isVisible() && c->focusPolicy() != Qt::NoFocus && !IsTextInputControl(c)) {
            inspector = c;
            break;
        }
    ASSERT_NE(inspector, nullptr);
    struct TKey
    {
        int Key;
        Qt::KeyboardModifiers Mods;
        int Direction; ///< +1 in, -1 out, 0 back to 100 %
    };
    // The same wish arrives as different key events: plus may come as the unshifted equals key,
    // with Shift, or from the keypad. Each form needs its own row because the modifiers are part
    // of what is matched.
    const TKey keys[] = {{Qt::Key_Equal, Qt::ControlModifier, 1},
                         {Qt::Key_Plus, Qt::ControlModifier, 1},
                         {Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier, 1},
                         {Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier, 1},
                         {Qt::Key_Minus, Qt::ControlModifier, -1},
                         {Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier, -1},
                         {Qt::Key_1, Qt::ControlModifier, 0}};
    for (QWidget *focus : {static_cast<QWidget *>(Worker()), tree, inspector}) {
        for (const TKey &k : keys) {
            SCOPED_TRACE(focus->metaObject()->className() + std::string(" key ") + std::to_string(k.Key));
            // Each key starts from a known zoom. Ctrl+1 starts at 2.0, since from 1.0 a key that
            // did nothing would pass; the stepping keys start at 1.0 and must move above or below
            // it.
            Worker()->SetScaleValue(k.Direction == 0 ? 2.0 : 1.0);
            focus->setFocus();
            QCoreApplication::processEvents();
            const double before = Worker()->ScaleValue();
            QTest::keyClick(focus, Qt::Key(k.Key), k.Mods);
            QCoreApplication::processEvents();
            if (k.Direction > 0)
                EXPECT_GT(Worker()->ScaleValue(), before);
            else if (k.Direction < 0)
                EXPECT_LT(Worker()->ScaleValue(), before);
            else
                EXPECT_DOUBLE_EQ(Worker()->ScaleValue(), 1.0);
        }
    }
    Window->CloseProject(false);
}

TEST_F(MainReachTest, KeysKeepTheViewsCentreTheWheelThePointUnderTheMouseTheBoxItsCentre)
{
    OpenPage();
    Worker()->ZoomNone();
    Worker()->RootGroup()->SelNone(true);
    // Keys: the scene point in the middle of the view stays there.
    CentreOn(QPointF(600, 1200));
    const QPointF centre = SceneAtViewCentre();
    QTest::keyClick(Worker(), Qt::Key_Equal, Qt::ControlModifier);
    QCoreApplication::processEvents();
    // Checked before the position, because a zoom that did not change would keep the centre
    // trivially. The tolerance of 3 below absorbs rounding to whole pixels.
    ASSERT_GT(Worker()->ScaleValue(), 1.0);
    EXPECT_NEAR(SceneAtViewCentre().x(), centre.x(), 3);
    EXPECT_NEAR(SceneAtViewCentre().y(), centre.y(), 3);

    // Ctrl+wheel over the view: the scene point under the mouse stays under it.
    Worker()->ZoomNone();
    CentreOn(QPointF(600, 1200));
    // A quarter of the way in, away from the middle, so that zooming about the centre would be
    // noticed. In a view 800 wide this point lies 200 units left of the centre at 100 % and would
    // lie 100 units left at 200 %, far beyond the tolerance of 3.
    const QPoint at(Worker()->viewport()->width() / 4, Worker()->viewport()->height() / 4);
    const QPointF under = Worker()->mapToScene(at);
    // An angle delta of 120 is one notch of an ordinary wheel, and the sign gives the direction.
    // The event goes to the viewport because that is the widget under the mouse.
    QWheelEvent wheel(QPointF(at), QPointF(Worker()->viewport()->mapToGlobal(at)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Worker()->viewport(), &wheel);
    QCoreApplication::processEvents();
    ASSERT_GT(Worker()->ScaleValue(), 1.0);
    EXPECT_NEAR(Worker()->mapToScene(at).x(), under.x(), 3);
    EXPECT_NEAR(Worker()->mapToScene(at).y(), under.y(), 3);
    const double zoomed = Worker()->ScaleValue();
    QWheelEvent back(QPointF(at), QPointF(Worker()->viewport()->mapToGlobal(at)), QPoint(), QPoint(0, -120),
                     Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Worker()->viewport(), &back);
    EXPECT_LT(Worker()->ScaleValue(), zoomed);

    // The zoom box's 200 %, picked from its list: the middle of the view stays in the middle.
    Worker()->ZoomNone();
    CentreOn(QPointF(600, 600));
    const QPointF middle = SceneAtViewCentre();
    QComboBox *box = Window->EditorAnswers()->PercentComboEdit;
    // The list is really opened and clicked, since a combo box reports a user's choice differently
    // from an index set by code. The row's rectangle is only usable once the list is shown.
    box->showPopup();
    ASSERT_TRUE(zvtest::WaitFor([box] { return box->view()->isVisible(); }));
    const int row = box->findText(QStringLiteral("200%"));
    ASSERT_GE(row, 0);
    QAbstractItemView *list = box->view();
    // visualRect is given in the viewport's coordinates, so the click has to be sent to the
    // viewport and not to the list.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 0)).center());
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(Worker()->ScaleValue(), 2.0);
    EXPECT_NEAR(SceneAtViewCentre().y(), middle.y(), 3);
    EXPECT_NEAR(SceneAtViewCentre().x(), middle.x(), 3);
    Window->CloseProject(false);
}

TEST_F(MainReachTest, CtrlCommaShowsAndHidesTheGridFromTheCanvasAndTheInspector)
{
    OpenPage();
    QWidget *inspector = nullptr;
    for (QWidget *c : Window->Lay_RightPanel->findChildren<QWidget *>())
        if (c->isVisible() && c->focusPolicy() != Qt::NoFocus && !IsTextInputControl(c)) {
            inspector = c;
            break;
        }
    ASSERT_NE(inspector, nullptr);
    // Ctrl+Comma is pressed twice for each focus: the first press must flip the flag and the
    // second must bring it back, so the second widget starts from the same state as the first.
    for (QWidget *focus : {static_cast<QWidget *>(Worker()), inspector}) {
        focus->setFocus();
        QCoreApplication::processEvents();
        const bool before = GetAppOption()->Worker()->IsShowGrid;
        QTest::keyClick(focus, Qt::Key_Comma, Qt::ControlModifier);
        EXPECT_NE(GetAppOption()->Worker()->IsShowGrid, before) << focus->metaObject()->className();
        QTest::keyClick(focus, Qt::Key_Comma, Qt::ControlModifier);
        EXPECT_EQ(GetAppOption()->Worker()->IsShowGrid, before) << focus->metaObject()->className();
    }
    Window->CloseProject(false);
}

// ---- keys of a focused edit -----------------------------------------------------------

TEST_F(MainReachTest, TheInspectorsEditsKeepSelectAllCopyPasteUndoAndDelete)
{
    // The keys below copy and cut through the system clipboard, which is shared with everything
    // else on the desktop.
    TClipboardGuard clipboard;
    OpenPage();
    TZorvGroup *root = Worker()->RootGroup();
    // The inspector shows the boxes of the selected component, so the button has to be selected
    // before they are looked up.
    root->SelOneItem(Com("T"));
    QCoreApplication::processEvents();
    // The font size box and a number box of the inspector, each clicked into as a user does.
    QList<QWidget *> edits;
    for (TNumberComboEdit *box : Window->Lay_RightPanel->findChildren<TNumberComboEdit *>())
        if (box->isVisible()) {
            edits << box;
            break;
        }
    for (QAbstractSpinBox *spin : Window->Lay_RightPanel->findChildren<QAbstractSpinBox *>())
        if (spin->isVisible()) {
            edits << spin;
            break;
        }
    // One box of each kind is needed; if either search found nothing, the loop would silently test
    // less than the name of the test says.
    ASSERT_EQ(edits.size(), 2) << "the button's inspector shows a font size box and a number box";
    for (QWidget *edit : edits) {
        SCOPED_TRACE(edit->metaObject()->className());
        QLineEdit *line = edit->findChild<QLineEdit *>();
        ASSERT_NE(line, nullptr);
        // A click near the left edge at half height lands in the text, away from the arrows at the
        // right.
        QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(4, line->height() / 2));
        QCoreApplication::processEvents();
        ASSERT_TRUE(line->hasFocus() || edit->hasFocus());
        // Depending on the box, focus sits on the inner line edit or on the box itself, so the
        // keys go to whichever widget really has it.
        QWidget *target = QApplication::focusWidget();
        const QString text = line->text();
        ASSERT_FALSE(text.isEmpty());
        const int count = root->GetComCount();
        QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(line->selectedText(), text) << "Ctrl+A selects the edit's text";
        // One selected item means the key did not also reach the canvas, where it would select all
        // the components.
        EXPECT_EQ(root->SelItems().size(), 1) << "and not every component";
        // The text steps, checked on the font size box; the number box gets the same keys.
        const bool checkText = qobject_cast<QComboBox *>(edit) != nullptr;
        // With "120" in the font size box, the steps give: copy "120", End and Backspace leave
        // "12", paste gives "12120", undo returns "12", Home and Delete leave "2", and select all
        // with cut leaves nothing. End comes before Backspace to drop the selection, which would
        // otherwise be deleted whole.
        QTest::keyClick(target, Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(target, Qt::Key_End);
        QTest::keyClick(target, Qt::Key_Backspace);
        if (checkText)
            EXPECT_EQ(line->text(), text.chopped(1)) << "Backspace edits the box";
        QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
        if (checkText)
            EXPECT_EQ(line->text(), text.chopped(1) + text) << "Ctrl+V pastes the copied text into the box";
        QTest::keyClick(target, Qt::Key_Z, Qt::ControlModifier);
        if (checkText)
            EXPECT_EQ(line->text(), text.chopped(1)) << "Ctrl+Z undoes the box's paste";
        QTest::keyClick(target, Qt::Key_Home);
        QTest::keyClick(target, Qt::Key_Delete);
        if (checkText)
            EXPECT_EQ(line->text(), text.chopped(1).mid(1)) << "Delete edits the box";
        QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(target, Qt::Key_X, Qt::ControlModifier);
        if (checkText)
            EXPECT_TRUE(line->text().isEmpty()) << "Ctrl+X cuts the box's text";
        // This holds for both boxes, also where the text is not compared: a key that slipped
        // through to the editor would change the number of components or the selection.
        EXPECT_EQ(root->GetComCount(), count) << "no component was cut, pasted or deleted";
        EXPECT_EQ(root->SelItems().size(), 1);
        QTest::keyClick(target, Qt::Key_Escape);
        // Focus goes back to the canvas and the button is selected again, so the next box starts
        // from the same state whatever the edits did.
        Worker()->setFocus();
        QCoreApplication::processEvents();
        root->SelOneItem(Com("T"));
        QCoreApplication::processEvents();
    }
    Window->CloseProject(false);
}

// ---- every command of the table -------------------------------------------------------------

/** A menu of the window: its own, a pop-up it opens, or a submenu of one of them. */
bool IsWindowMenu(const TFrm_Main &AWindow, const QMenu *AMenu)
{
    // The walk starts at the menu itself and climbs through its parents, so a submenu at any depth
    // counts as long as the chain ends in the window. A menu without such a parent gives false.
    for (const QObject *o = AMenu; o; o = o->parent())
        if (o == &AWindow)
            return true;
    return false;
}

/** Where a user finds the command: an entry of a menu of the window, a button, or an
 *  entry or button linked to it. */
bool HasPlace(const TFrm_Main &AWindow, QAction *AAction)
{
    // Qt lists the objects an action was added to. A menu counts through its parent chain, a
    // button only when it sits in this very window and not in a dialog.
    auto placed = [&AWindow](QAction *A) {
        for (QObject *o : A->associatedObjects()) {
            if (auto *m = qobject_cast<QMenu *>(o); m && IsWindowMenu(AWindow, m))
                return true;
            if (auto *b = qobject_cast<QAbstractButton *>(o); b && b->window() == &AWindow)
                return true;
        }
        return false;
    };
    if (placed(AAction))
        return true;
    // Some entries and buttons carry an action of their own and only forward to the command, so
    // the command itself is associated with nothing. Such a link counts when its item is placed or
    // when it has a button.
    for (QObject *o : AWindow.findChildren<QObject *>())
        if (auto *link = dynamic_cast<TMainActionLink *>(o))
            if (link->Action() == AAction && ((link->Item() && placed(link->Item())) || link->Button()))
                return true;
    return false;
}

TEST_F(MainReachTest, EveryCommandHasAPlaceAndANameInEachLanguage)
{
    // Switching the language replaces the message texts for the whole process, so a copy is kept
    // for the tests that follow.
    QStringList saved = MessageTable.Strings();
    auto languages = std::make_unique<TLanguageManager>(std::make_unique<TLanguageFactory>());
    ASSERT_TRUE(languages->LoadDefaultLanguage());
    SetLanguageManager(std::move(languages));
    // Runs on every way out, a failed ASSERT included. The order matters: the window goes first,
    // while the language manager still exists, then the manager is removed and the saved texts
    // return.
    const auto restore = qScopeGuard([&] {
        Window.reset();
        SetLanguageManager(nullptr);
        MessageTable.Assign(saved);
    });
    OpenPage();
    // The cloud entries run the personal or the team commands by the kind of project open:
    // a command has its place when either kind shows it.
    QSet<QAction *> placed;
    // The places are gathered over both passes, so a command bound only for a team project and one
    // bound only for a personal project both end up in the set.
    for (const TZorvProjectType type : {ptTeamProject, ptPersonalProject}) {
        CurrentProjectType = type;
        Window->BindSyncActions();
        for (QAction *a : Window->ActionList + Window->ActionList_Enterprise)
            if (HasPlace(*Window, a))
                placed << a;
    }
    for (const TMainActionRow &row : MainActionTable()) {
        QAction *a = Window->Action(QString::fromLatin1(row.Name));
        ASSERT_NE(a, nullptr) << row.Name;
        auto *across = qobject_cast<TAcrossAction *>(a);
        // A key counts as a place, whether it is set on the action or only named in the row. An
        // action of another class has no key here and must be found in a menu or on a button.
        const bool key = across && (across->WinShortCut() != 0 || row.WinShortCut[0]);
        EXPECT_TRUE(row.Internal || key || placed.contains(a)) << row.Name << " has no menu entry, button or key";
    }
    // The language is switched while the window is open, so this also requires existing actions to
    // take their new names. Trimming makes a name of only spaces count as missing.
    for (const char *language : {"Chinese", "ChineseTraditional", "English"}) {
        ASSERT_TRUE(LanguageManager().SwitchLanguage(QString::fromLatin1(language)));
        QCoreApplication::processEvents();
        for (const TMainActionRow &row : MainActionTable())
            if (!row.Internal)
                EXPECT_FALSE(Window->Action(QString::fromLatin1(row.Name))->text().trimmed().isEmpty())
                    << row.Name << " has no name in " << language;
    }
    Window->CloseProject(false);
}

} // namespace
