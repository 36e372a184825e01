// The window's commands on the page beyond moving and sizing: the keyed ones
// through keys on the real editor, the ones that only menus carry through their
// actions (what a menu item does when it is clicked).
#include "MainWindowFixture.h"
#include "../editor/ProjectShellStubs.h"

#include "../editor/PageXmlHelpers.h"
#include "../editor/PictureDialogForTest.h"

#include <shell/UHistoryProjectManager.h>
#include <shell/UMainCommandServices.h>

#include <components/UZorvComEditorHooks.h>
#include <components/UZorvComImage.h>
#include <components/UZorvGroup.h>
#include <components/UZorvMaster.h>
#include <components/UZorvPopupPanel.h>
#include <components/UZorvRepeater.h>
#include <document/UZorvPageDocument_new.h>
#include <editor/UCropTool.h>
#include <editor/UTextInput.h>
#include <editor/UUndo.h>
#include <editor/UZorvPageWorker.h>
#include <editor/UZorvWorkArea.h>
#include <foundation/UMessageTable.h>
#include <foundation/UURLHelper.h>
#include <foundation/UZorvServices.h>
#include <foundation/UZorvaneOptions.h>
#include <kinds/ZvKindsRegistration.h>
#include <panels/UZorvInteractiveStatePopupPanel.h>
#include <panels/UZorvPropertyControl.h>
#include "ScopedLanguage.h"
#include <document/UZorvProjectManager.h>
#include <panels/UMasterDisplay.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialog>
#include <QLineEdit>
#include <QScrollBar>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include "SystemInput.h"

namespace {

using pagexml::Control;
using zvtest::MainWindowFixture;

// Takes the place of the window's command services and notes what it was asked to do: command
// names in Ran and addresses in Opened. Requests for the user library also go into Ran, with a
// prefix before the caption, so a component called Hero picture shows up as "AddToLib:Hero
// picture".
class TRecordingCommandServices : public IMainCommandServices
{
public:
    void Run(TFrm_Main &, const QString &AName) override { Ran << AName; }
    void OpenUrl(const QString &AUrl) override { Opened << AUrl; }
    void AddComToUserLib(TFrm_Main &, const QString &AName) override { Ran << QStringLiteral("AddToLib:") + AName; }
    QStringList Ran, Opened;
};

// Key sends a key to the page worker, while Trigger runs an action directly, as its menu item
// would. Select, Key and Trigger process pending events before they return, so results can be read
// at once. Message boxes and prompts take their answers from Boxes, which has to be filled before
// the command runs, and what a command hands to outside services ends up in Services.
class MainPageCommandsTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ZvRegisterKinds();
        // The services used until now are kept for TearDown. The recorder is a member of the test
        // object and must not stay installed after that object is gone.
        FOldServices = SetMainCommandServices(&Services);
    }
    void TearDown() override
    {
        // The project is closed first, while the window and the recorder are still in place; then
        // the old services return and the base fixture is torn down. Both pointers are checked
        // because a test may end without a window or without a project.
        if (Window && Window->ProjectManager())
            Window->CloseProject(false);
        SetMainCommandServices(FOldServices);
        MainWindowFixture::TearDown();
    }
    /** Images A at (100, 50) and B at (300, 50), a button T at (300, 200). */
    TFrm_Main &OpenPage(TZorvPlatform APlatform = MtWeb, bool IsEmpty = false)
    {
        const QString file = MakeProject(
            "page-commands.zv", {"P"},
            [IsEmpty](TZorvDocument *D) {
                // An empty page still goes through the same file and loading. It just has no
                // controls, which the rotation test needs.
                if (!IsEmpty)
                    pagexml::AppendControls(D->GetFirstPage()->PageDocument()->ControlsData(),
                                            Control("A", "Image", 0, 100, 50) + Control("B", "Image", 1, 300, 50) +
                                                Control("T", "Button", 2, 300, 200));
                D->GetFirstPage()->SetIsModified(true);
            },
            APlatform);
        TFrm_Main &w = ShowWindow();
        w.OpenProjectFromFile(file, true);
        EXPECT_NE(w.PageWorker(), nullptr);
        QCoreApplication::processEvents();
        return w;
    }
    TZorvPageWorker *Worker() const { return Window->PageWorker(); }
    TZorvRootGroup *Root() const { return Worker()->RootGroup(); }
    TZorvComponent *Com(const char *AID) const { return Root()->GetComByID(QString::fromLatin1(AID), true); }
    // Clears the old selection, adds the components one by one and lets SelCurrentItems take the
    // finished list as the selection. The ids must be those of components on the page, since the
    // result of the lookup is passed straight on.
    void Select(std::initializer_list<const char *> AIDs)
    {
        Root()->SelNone(false);
        for (const char *id : AIDs)
            Root()->AddComToSelItems(Com(id));
        Root()->SelCurrentItems();
        QCoreApplication::processEvents();
    }
    void Key(int AKey, Qt::KeyboardModifiers AMods = Qt::NoModifier)
    {
        QTest::keyClick(static_cast<QWidget *>(Worker()), Qt::Key(AKey), AMods);
        QCoreApplication::processEvents();
    }
    void Trigger(const char *AName)
    {
        Window->Action(QString::fromLatin1(AName))->trigger();
        QCoreApplication::processEvents();
    }
    // Tests compare two readings: the difference is the number of undo steps recorded in between
    // on the current page.
    int Steps() const { return Worker()->UndoManager()->CurrentPage()->Header(); }

    TRecordingCommandServices Services;

private:
    IMainCommandServices *FOldServices = nullptr;
};

// The horizontal flip serves as the visible part of the style and is set on A alone. Before a copy
// the action is disabled and the key leaves B as it is; after Ctrl+C on A the same key flips B,
// and one undo turns it back.
TEST_F(MainPageCommandsTest, CtrlShiftVPastesTheStyleOfTheCopiedComponentOnlyOnceOneIsCopied)
{
    OpenPage();
    qobject_cast<TZorvImage *>(Com("A"))->SetFlipHorizontal(true);
    Select({"B"});
    EXPECT_FALSE(Window->Action("Act_PasteStyle")->isEnabled());
    Key(Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(qobject_cast<TZorvImage *>(Com("B"))->FlipHorizontal());
    Select({"A"});
    Key(Qt::Key_C, Qt::ControlModifier);
    Select({"B"});
    EXPECT_TRUE(Window->Action("Act_PasteStyle")->isEnabled());
    Key(Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(qobject_cast<TZorvImage *>(Com("B"))->FlipHorizontal());
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(qobject_cast<TZorvImage *>(Com("B"))->FlipHorizontal());
}

// The value goes from [] to bold, to bold and underline, to underline alone, and one Ctrl+Z brings
// bold and underline back. Each key is therefore a toggle of its own style and a step of its own.
TEST_F(MainPageCommandsTest, CtrlBIAndUToggleTheTextStylesOfTheSelectedTextsAsUndoSteps)
{
    OpenPage();
    // The styles are read anew by property name on every call, so each expectation sees the state
    // after the last key, in the text form the component gives.
    auto styles = [this] { return Com("T")->GetComponentPropValue(QStringLiteral("StylesEnum")).toString(); };
    ASSERT_EQ(styles(), QStringLiteral("[]"));
    Select({"T"});
    Key(Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(styles(), QStringLiteral("[fsBold]"));
    Key(Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(styles(), QStringLiteral("[fsBold,fsUnderline]"));
    Key(Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(styles(), QStringLiteral("[fsUnderline]"));
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(styles(), QStringLiteral("[fsBold,fsUnderline]"));
    // An image among the selection is no text: nothing changes.
    Select({"T", "A"});
    Key(Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(styles(), QStringLiteral("[fsBold,fsUnderline]"));
}

TEST_F(MainPageCommandsTest, CtrlMAsksForTheRemarkAndWritesItAsOneUndoStep)
{
    OpenPage();
    struct Case
    {
        const char *Name;
        std::initializer_list<const char *> Sel;
        TAlertResult Answer;
        QString Typed, Expected;
        int Boxes;
    };
    const Case cases[] = {
        {"one component, OK", {"A"}, arOk, QStringLiteral("Opens the cart"), QStringLiteral("Opens the cart"), 1},
        {"one component, Cancel", {"B"}, arCancel, QStringLiteral("ignored"), QString(), 1},
        {"two components: no box", {"A", "B"}, arOk, QStringLiteral("x"), QString(), 0},
    };
    for (const Case &c : cases) {
        Select(c.Sel);
        Boxes.Texts.clear();
        // The box is answered while the key is being handled, so the answer and the typed text
        // must be ready before the key is sent.
        Boxes.Answers = {c.Answer};
        Boxes.Inputs = {c.Typed};
        // The expected text counts only where a box came up and was answered with OK; otherwise
        // the remark must be what it was before. In the third row A already carries the remark
        // from the first row, so "x" must not replace it.
        const QString before = Com(*c.Sel.begin())->RemarkText();
        Key(Qt::Key_M, Qt::ControlModifier);
        EXPECT_EQ(Boxes.Texts.size(), c.Boxes) << c.Name;
        EXPECT_EQ(Com(*c.Sel.begin())->RemarkText(), c.Boxes && c.Answer == arOk ? c.Expected : before) << c.Name;
    }
    // The prompt starts with the remark there is; Ctrl+Z takes the new one back.
    Select({"A"});
    Boxes.Answers = {arCancel};
    Key(Qt::Key_M, Qt::ControlModifier);
    EXPECT_EQ(Boxes.InputStartTexts.last(), QStringLiteral("Opens the cart"));
    // The cancelled prompt recorded no step, so this single undo reaches the remark written in the
    // first row and leaves A without one.
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Com("A")->RemarkText(), QString());
}

TEST_F(MainPageCommandsTest, GridKeysToggleTheGridAndTheSnapAndKeepThemInTheOptions)
{
    OpenPage();
    // This points at the options themselves and not at a copy, so the fields read after each key
    // show what the command has stored there.
    TWorkerData *o = GetAppOption()->Worker();
    const bool grid = o->IsShowGrid, snap = o->IsSnapToGrid;
    Key(Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_EQ(o->IsShowGrid, !grid);
    EXPECT_EQ(o->IsSnapToGrid, snap);
    Key(Qt::Key_Comma, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(o->IsSnapToGrid, !snap);
    // Pressing both keys a second time checks the way back and also leaves the options as the test
    // found them.
    Key(Qt::Key_Comma, Qt::ControlModifier);
    Key(Qt::Key_Comma, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(o->IsShowGrid, grid);
    EXPECT_EQ(o->IsSnapToGrid, snap);
}

// The parts run one after another on the same page and each starts from what the last one left:
// unlocking all, unlocking one under the pointer, making and dissolving a master, and converting
// to an image.
TEST_F(MainPageCommandsTest, TheMenuCommandsOnTheSelectionChangeThePage)
{
    OpenPage();
    // Unlock all: every locked component of the page, also inside nothing selected.
    Select({"A", "T"});
    Key(Qt::Key_K, Qt::ControlModifier);
    ASSERT_TRUE(Com("A")->Locked());
    ASSERT_TRUE(Com("T")->Locked());
    // With nothing selected, the command cannot take its targets from the selection and has to go
    // through the page.
    Root()->SelNone(true);
    Trigger("Act_UnlockAllComs");
    EXPECT_FALSE(Com("A")->Locked());
    EXPECT_FALSE(Com("T")->Locked());
    // Unlock the one under the point where the page's menu opened (the pointer), with undo.
    Select({"A", "T"});
    Key(Qt::Key_K, Qt::ControlModifier);
    Root()->SelNone(true);
    TZorvComponent *a = Com("A");
    const QPoint overA = Worker()->mapFromScene(a->mapToScene(a->boundingRect().center()));
    // The event carries the point over A both in the view's and in screen coordinates. It is what
    // tells the later unlock command which component is meant, since nothing is selected at this
    // time.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, overA, Worker()->viewport()->mapToGlobal(overA));
    QApplication::sendEvent(Worker()->viewport(), &menu);
    QCoreApplication::processEvents();
    // The menu that the event opened is closed before the command is triggered. The active popup
    // is asked for again after each close, so that several open popups are closed one after the
    // other.
    for (QWidget *popup = QApplication::activePopupWidget(); popup; popup = QApplication::activePopupWidget())
        popup->close();
    Trigger("Act_UnLockCom");
    EXPECT_FALSE(Com("A")->Locked());
    EXPECT_TRUE(Com("T")->Locked());
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(Com("A")->Locked());
    Trigger("Act_UnlockAllComs");

    // Master and unmaster: two components become one instance and come back.
    Select({"A", "B"});
    Boxes.Answers << arOk; // the name asked first: the one offered
    Trigger("Act_Master");
    // The page held A, B and T; with A and B inside one master two items are left. Dissolving it
    // gives three again, with the two that came back selected.
    ASSERT_EQ(Root()->Items().size(), 2);
    auto *master = [this]() -> TZorvMaster * {
        for (TZorvComponent *c : Root()->Items())
            if (auto *m = dynamic_cast<TZorvMaster *>(c))
                return m;
        return nullptr;
    }();
    ASSERT_NE(master, nullptr);
    Root()->SelOneItem(master);
    QCoreApplication::processEvents();
    Trigger("Act_UnMaster");
    EXPECT_EQ(Root()->Items().size(), 3);
    EXPECT_EQ(Root()->SelItems().size(), 2);

    // Convert to image: the selected button becomes an image in its place.
    Select({"T"});
    // The place is noted before the command, because the button no longer exists afterwards.
    const QPointF at = Com("T")->pos();
    Trigger("Act_TransToImg");
    ASSERT_EQ(Root()->Items().size(), 3);
    // The new image is known by kind and place together. The kind alone would not do, since A and
    // B are images as well.
    bool imageThere = false;
    for (TZorvComponent *c : Root()->Items())
        imageThere |= c->TypeID() == QLatin1String("Image") && c->pos() == at;
    EXPECT_TRUE(imageThere);
    for (TZorvComponent *c : Root()->Items())
        EXPECT_NE(c->TypeID(), QStringLiteral("Button"));
}

// Every row opens a project of its own platform and closes it at the end. Only the empty phone
// page turns; the one with components stays portrait and shows a message, and the web page stays
// portrait without one.
TEST_F(MainPageCommandsTest, RotatingAPageTurnsItOnlyWhenItIsEmpty)
{
    struct Case
    {
        const char *Name;
        TZorvPlatform Platform;
        bool Empty;
        TZorvScreenOrientation After;
        QString Message;
    };
    const Case cases[] = {
        {"phone page with components", MtMobile, false, MoPortrait, MessageTable[msgMainRotateToLandscape]},
        {"empty phone page", MtMobile, true, MoLandscape, QString()},
        {"web page", MtWeb, true, MoPortrait, QString()},
    };
    for (const Case &c : cases) {
        OpenPage(c.Platform, c.Empty);
        Boxes.Texts.clear();
        ASSERT_EQ(Worker()->ScreenOrientation(), MoPortrait) << c.Name;
        Trigger("Act_ChangeScreenOrint");
        EXPECT_EQ(Worker()->ScreenOrientation(), c.After) << c.Name;
        // The whole list of box texts is compared, so a row without a message also checks that no
        // box came up.
        EXPECT_EQ(Boxes.Texts, c.Message.isEmpty() ? QStringList() : QStringList{c.Message}) << c.Name;
        if (c.Empty && c.Platform == MtMobile) {
            // Turned back from landscape, the message would name portrait; empty, it turns.
            Trigger("Act_ChangeScreenOrint");
            EXPECT_EQ(Worker()->ScreenOrientation(), MoPortrait);
        }
        Window->CloseProject(false);
    }
}

TEST_F(MainPageCommandsTest, RulerModesAndGuideLinesFromTheirMenus)
{
    OpenPage();
    TZorvPageWorkContainer *area = Window->WorkContainer();
    ASSERT_NE(area, nullptr);
    // The ruler mode is kept in the application's options, so the mode found here is put back
    // after the checks.
    const TZorvRulerMode mode = GetAppOption()->Worker()->RulerMode;
    Trigger("Act_RulerModePercent");
    // A change of mode has to show in three places: the work area, the stored option and the check
    // mark of the menu item.
    EXPECT_EQ(area->RulerMode(), rmPercent);
    EXPECT_EQ(GetAppOption()->Worker()->RulerMode, rmPercent);
    EXPECT_TRUE(Window->Action("Act_RulerModePercent")->isChecked());
    Trigger("Act_RulerModePixel");
    EXPECT_EQ(area->RulerMode(), rmPixel);
    EXPECT_TRUE(Window->Action("Act_RulerModePixel")->isChecked());
    GetAppOption()->Worker()->RulerMode = mode;
    // Deleting all guide lines asks first; No keeps them.
    area->AddGuideLine(TGuideLineValue{true, false, 120}, true);
    // The two lines differ in the first flag, so the command has to remove lines of both kinds.
    area->AddGuideLine(TGuideLineValue{false, false, 80}, true);
    Boxes.Answers = {arNo};
    Trigger("Act_DeleteAllGuidelines");
    EXPECT_EQ(area->GuideLines().size(), 2u);
    EXPECT_EQ(Boxes.Texts.last(), MessageTable[msgMainDeleteAllGuideLinePrompt]);
    EXPECT_EQ(Boxes.Titles.last(), MessageTable[msgConfirm]);
    Boxes.Answers = {arYes};
    Trigger("Act_DeleteAllGuidelines");
    EXPECT_TRUE(area->GuideLines().empty());
}

TEST_F(MainPageCommandsTest, DialogsAndWebPagesGoToTheirServices)
{
    TFrm_Main &w = ShowWindow();
    // Without a project: the program's dialogs and pages, nothing of the page.
    // (The shortcut, about and follow-us dialogs are the window's own: MainHelpDialogsTest.)
    // (The update check is the window's own update manager's: UpdateManagerTest.)
    for (const char *name : {"Act_AddComToUserlib", "Act_HomePage", "Act_Blog", "Act_Support",
                             "Act_UnlockAllComs", "Act_Remark", "Act_DisplayGrid"})
        w.Action(QString::fromLatin1(name))->trigger();
    // Adding to the library needs a component and there is no page, so nothing reaches Ran. The
    // three addresses must come in the order in which their actions were triggered; the commands
    // of the page leave no trace here.
    EXPECT_TRUE(Services.Ran.isEmpty());
    EXPECT_EQ(Services.Opened, (QStringList{TURLHelper::WebSiteUrl, TURLHelper::BlogUrl, TURLHelper::SupportUrl}));
    // With a project: the backup browser clears the selection first; the library gets the caption.
    Window.reset();
    // What the first window recorded is dropped, so the checks below speak of the second window
    // alone.
    Services.Ran.clear();
    OpenPage();
    Com("A")->SetCaption(QStringLiteral("Hero picture"));
    Select({"A"});
    Trigger("Act_AddComToUserlib");
    // The backup browser is a dialog of the window's own now: close it when it is up.
    QTimer closer;
    closer.setInterval(5);
    // The command does not return while its modal dialog is open, so the timer is started
    // beforehand. It looks for an active dialog every 5 milliseconds, stops itself and rejects the
    // first one it finds. A timer that is still active after the command means that no dialog came
    // up.
    QObject::connect(&closer, &QTimer::timeout, [&closer] {
        if (auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            closer.stop();
            dlg->reject();
        }
    });
    closer.start();
    Trigger("Act_ProjectHistory");
    EXPECT_FALSE(closer.isActive()) << "the browser came up";
    EXPECT_EQ(Services.Ran, (QStringList{"AddToLib:Hero picture"}));
    EXPECT_TRUE(Root()->SelItems().isEmpty());
    // Without the account services the user counts as signed in: the command hides.
    Trigger("Act_Login");
    EXPECT_FALSE(Window->Action("Act_Login")->isVisible());
}

} // namespace

namespace {

TEST_F(MainPageCommandsTest, TheCropToolFromItsMenuTakesTheWindowsClicksUntilCtrlWClosesIt)
{
    OpenPage();
    auto *a = qobject_cast<TZorvImage *>(Com("A"));
    // The crop tool needs an image with a picture in it, and A is made without one. The size of 40
    // by 30 is also the size of the component.
    QImage picture(40, 30, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    a->SetNewBitmap(picture);
    Select({"A"});
    Trigger("Act_CropImage");
    ASSERT_TRUE(IsCropActive());
    // A click on another component reaches the tool, not the page: the selection stays.
    TZorvComponent *b = Com("B");
    const QPoint onB = Worker()->mapFromScene(b->mapToScene(b->boundingRect().center()));
    QTest::mouseClick(Worker()->viewport(), Qt::LeftButton, Qt::NoModifier, onB);
    QCoreApplication::processEvents();
    EXPECT_TRUE(IsCropActive());
    EXPECT_FALSE(Root()->SelItems().contains(Com("B")));
    Key(Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(IsCropActive());
    // Ctrl+W went to the tool and not to the project, which is still open.
    EXPECT_NE(Window->ProjectManager(), nullptr);
    // The break tool starts the same way.
    Select({"A"});
    Trigger("Act_BreakImage");
    EXPECT_TRUE(IsCropActive());
    Key(Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(IsCropActive());
}

} // namespace

namespace {

// The keys go to the page worker although the popup is open. The first Escape closes the popup and
// leaves one component selected; only the second one reaches the selection.
TEST_F(MainPageCommandsTest, EscapeClosesThePropertyPanelsStatePopupFirstAndKeepsTheSelection)
{
    OpenPage();
    Select({"T"});
    QCoreApplication::processEvents();
    // The first state button the property panel shows for the button.
    TStateButton *button = nullptr;
    // findChildren also returns buttons that are not shown at the moment, so the search goes on to
    // the first visible one.
    for (TStateButton *b : Window->findChildren<TStateButton *>())
        if (b->isVisible()) {
            button = b;
            break;
        }
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
    TZorvPropStateManager *states = ZorvPropStateManager();
    ASSERT_TRUE(states->IsPopup());
    Key(Qt::Key_Escape);
    EXPECT_FALSE(states->IsPopup());
    EXPECT_EQ(Root()->SelItems().size(), 1);
    // The next Escape goes on down the chain.
    Key(Qt::Key_Escape);
    EXPECT_TRUE(Root()->SelItems().isEmpty());
    // The state manager is handed out by a free function and not by the window, so the test
    // releases it itself when it is done.
    ReleaseZorvPropStateManager();
}

} // namespace

namespace {

TEST_F(MainPageCommandsTest, MakeMasterAsksTheNameAndTheMastersPanelListsItAtOnce)
{
    // The offered name is compared with the English word, so the language is fixed for as long as
    // this object lives.
    TScopedLanguage english;
    OpenPage();
    auto *panel = dynamic_cast<TFrame_MasterDisplay *>(Window->ProjectManager()->Masters());
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->List()->count(), 0);
    // Cancelled: nothing made.
    Select({"A", "B"});
    // No answer has been prepared, and the prompt then ends as cancelled: the three components
    // stay and the panel's list stays empty.
    Trigger("Act_Master");
    ASSERT_EQ(Boxes.InputStartTexts, QStringList{QStringLiteral("Master")}) << "the name offered";
    EXPECT_EQ(Boxes.Titles, QStringList{MessageTable[msgProjectSetMasterAction]}) << "titled by the command, not a rename";
    EXPECT_EQ(Root()->Items().size(), 3);
    EXPECT_EQ(panel->List()->count(), 0);
    // A name no file could carry is asked again as typed, then a good one is taken.
    Boxes.Answers = {arOk, arOk, arOk};
    // The first text holds a slash and is refused, so the prompt comes back with it. The second is
    // accepted without its outer spaces, which is why the panel shows "Top bar".
    Boxes.Inputs = {QStringLiteral("Top/bar"), QStringLiteral(" Top bar ")};
    Trigger("Act_Master");
    // Three prompts in all: the cancelled one, the one that got the refused name and its
    // repetition, whose start text is at index 2.
    ASSERT_EQ(Boxes.InputStartTexts.size(), 3);
    EXPECT_EQ(Boxes.InputStartTexts.at(2), QStringLiteral("Top/bar"));
    ASSERT_EQ(Root()->Items().size(), 2);
    ASSERT_EQ(panel->List()->count(), 1);
    EXPECT_EQ(panel->List()->item(0)->text(), QStringLiteral("Top bar"));
    EXPECT_FALSE(panel->List()->item(0)->icon().isNull()) << "with its picture";
}

TEST_F(MainPageCommandsTest, AMastersTileDraggedOntoThePagePlacesTheMasterWhereItIsDropped)
{
    OpenPage();
    Select({"A", "B"});
    Boxes.Answers << arOk;
    Trigger("Act_Master");
    ASSERT_EQ(Root()->Items().size(), 2);
    // The masters' panel has to be the visible one before a tile can be pressed, and the events
    // are processed so that its tiles have their places.
    Window->SwitchLibType(LtMaster);
    QCoreApplication::processEvents();
    auto *panel = dynamic_cast<TFrame_MasterDisplay *>(Window->ProjectManager()->Masters());
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->isVisible());
    ASSERT_EQ(panel->List()->count(), 1);
    QWidget *lv = panel->List()->viewport();
    const QPoint p = panel->List()->visualItemRect(panel->List()->item(0)).center();
    QTest::mousePress(lv, Qt::LeftButton, {}, p);
    // Away from the list with the button held: the window's drag carries the master.
    const QPoint out(lv->width() + 40, p.y());
    // The event reports the left button as held, and its point lies 40 pixels to the right of the
    // list. The two together make it a drag out of the list and not a plain move.
    QMouseEvent leave(QEvent::MouseMove, QPointF(out), lv->mapToGlobal(QPointF(out)), Qt::NoButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(lv, &leave);
    ASSERT_TRUE(Window->IsDragDrop());
    QWidget *vp = Worker()->viewport();
    // The target is chosen in the root's coordinates and mapped to the view. The master's position
    // is later compared with the same (80, 150), so its top left corner has to land under the
    // pointer.
    const QPoint at = Worker()->mapFromScene(Root()->mapToScene(QPointF(80, 150)));
    QMouseEvent move(QEvent::MouseMove, QPointF(at), vp->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(vp, &move);
    // In a release the left button is the one that changed, and none is held any more, hence the
    // left button first and no button after it.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), vp->mapToGlobal(QPointF(at)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(vp, &release);
    QCoreApplication::processEvents();
    ASSERT_EQ(Root()->Items().size(), 3);
    // The newest component stands last among the root's items, so that is where the dropped master
    // is looked for.
    auto *placed = dynamic_cast<TZorvMaster *>(Root()->Items().last());
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->pos(), QPointF(80, 150));
    // A plain click on the tile starts no drag.
    QTest::mouseClick(lv, Qt::LeftButton, {}, p);
    EXPECT_FALSE(Window->IsDragDrop());
}

// A double click on a master's tile places the master where a drop would put it in sight: in the
// middle of what the view shows of the page, also once the view is scrolled down the page.
TEST_F(MainPageCommandsTest, AMastersTileDoubleClickedPlacesTheMasterInTheMiddleOfWhatTheViewShows)
{
    OpenPage();
    // The part of the page that is in sight and the range of the scroll bar both depend on the
    // window's size, so it is set before either is used.
    Window->resize(1200, 700);
    QCoreApplication::processEvents();
    Select({"A", "B"});
    Boxes.Answers << arOk;
    Trigger("Act_Master");
    ASSERT_EQ(Root()->Items().size(), 2);
    Window->SwitchLibType(LtMaster);
    QCoreApplication::processEvents();
    auto *panel = dynamic_cast<TFrame_MasterDisplay *>(Window->ProjectManager()->Masters());
    ASSERT_TRUE(panel && panel->isVisible());
    ASSERT_EQ(panel->List()->count(), 1);
    // At the top of the page, then scrolled down as far as it goes.
    for (const int scroll : {0, Worker()->verticalScrollBar()->maximum()}) {
        // The two scroll positions are fixed when the loop begins, so the second is the maximum
        // from before the first master was placed by a double click.
        SCOPED_TRACE(scroll);
        Worker()->verticalScrollBar()->setValue(scroll);
        QCoreApplication::processEvents();
        // The view's rectangle is mapped to the root and cut down to the page, because the view
        // can also show the area around it. The middle of the whole view could lie elsewhere than
        // the middle of the visible page.
        const QRectF seen =
            Root()->mapRectFromScene(Worker()->mapToScene(Worker()->viewport()->rect()).boundingRect()) &
            Root()->LocalRect();
        ASSERT_FALSE(seen.isEmpty());
        const int before = Root()->ItemCount();
        QListWidget *list = panel->List();
        zvtest::SystemDoubleClick(list->viewport(), list->visualItemRect(list->item(0)).center());
        ASSERT_EQ(Root()->ItemCount(), before + 1);
        auto *placed = dynamic_cast<TZorvMaster *>(Root()->Items().last());
        ASSERT_NE(placed, nullptr);
        // The master's rectangle is mapped to the root before its middle is taken, so both middles
        // are in the same coordinates. One unit of difference is allowed for rounding.
        const QPointF middle = placed->mapRectToItem(Root(), placed->LocalRect()).center();
        EXPECT_NEAR(middle.x(), seen.center().x(), 1.0);
        EXPECT_NEAR(middle.y(), seen.center().y(), 1.0);
        EXPECT_TRUE(seen.contains(placed->mapRectToItem(Root(), placed->LocalRect()))) << "all of it in sight";
    }
}

TEST_F(MainPageCommandsTest, TheMastersMenuActsOnTheTileItWasOpenedOnAndOnNoneBesideThem)
{
    OpenPage();
    for (const char *id : {"A", "B"}) {
        Select({id});
        Boxes.Answers << arOk;
        // Comparing with a QByteArray compares the text of the id; two plain character pointers
        // would be compared by address.
        Boxes.Inputs << QString::fromLatin1(id == QByteArray("A") ? "Top bar" : "Footer");
        Trigger("Act_Master");
    }
    Window->SwitchLibType(LtMaster);
    QCoreApplication::processEvents();
    auto *panel = dynamic_cast<TFrame_MasterDisplay *>(Window->ProjectManager()->Masters());
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->List()->count(), 2);
    QListWidget *list = panel->List();
    QWidget *lv = list->viewport();
    // A tile is found by its title, so the test does not depend on the order in which the panel
    // lists the masters. The cast on the last return gives both returns the same type, which a
    // lambda without a stated type needs.
    auto tile = [list](const QString &ATitle) {
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text() == ATitle)
                return list->item(i);
        return static_cast<QListWidgetItem *>(nullptr);
    };
    // The test functions for the mouse send button events only, so the context menu event is sent
    // by hand, between the press and the release.
    auto rightClick = [lv](QPoint AAt) {
        QTest::mousePress(lv, Qt::RightButton, {}, AAt);
        QContextMenuEvent e(QContextMenuEvent::Mouse, AAt, lv->mapToGlobal(AAt));
        QApplication::sendEvent(lv, &e);
        QTest::mouseRelease(lv, Qt::RightButton, {}, AAt);
        QCoreApplication::processEvents();
    };
    auto selected = [list] {
        QStringList titles;
        for (QListWidgetItem *i : list->selectedItems())
            titles << i->text();
        return titles;
    };
    // The top bar clicked, then the footer right-clicked: the menu's rename renames the footer.
    QTest::mouseClick(lv, Qt::LeftButton, {}, list->visualItemRect(tile(QStringLiteral("Top bar"))).center());
    rightClick(list->visualItemRect(tile(QStringLiteral("Footer"))).center());
    // The menu may come up some time after the click has been handled. The wait ends as soon as it
    // is visible and gives up after 10 seconds.
    ASSERT_TRUE(QTest::qWaitFor([panel] { return panel->ItemMenu()->isVisible(); }, 10000));
    EXPECT_EQ(selected(), QStringList{QStringLiteral("Footer")});
    EXPECT_TRUE(panel->RenameItem()->isEnabled());
    panel->RenameItem()->trigger();
    panel->ItemMenu()->close();
    QCoreApplication::processEvents();
    ASSERT_TRUE(panel->RenameEdit()->isVisible());
    EXPECT_EQ(panel->RenameEdit()->text(), QStringLiteral("Footer"));
    QTest::keyClick(panel->RenameEdit(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    // Beside the tiles the menu offers nothing to rename or delete: no tile is under it.
    QTest::mouseClick(lv, Qt::LeftButton, {}, list->visualItemRect(tile(QStringLiteral("Top bar"))).center());
    // A point five pixels in from the bottom right corner, which two tiles leave free.
    rightClick(QPoint(lv->width() - 5, lv->height() - 5));
    ASSERT_TRUE(QTest::qWaitFor([panel] { return panel->ItemMenu()->isVisible(); }, 10000));
    // The top bar's tile was clicked just before. A menu that went by that click and not by the
    // place under the pointer would still offer these two items.
    EXPECT_FALSE(panel->RenameItem()->isEnabled());
    EXPECT_FALSE(panel->DeleteItem()->isEnabled());
    panel->ItemMenu()->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(list->count(), 2);
}

TEST_F(MainPageCommandsTest, TheGroupCommandHidesWhileAMasterIsSelectedHoweverTheSelectionChanges)
{
    OpenPage();
    Select({"A", "B"});
    Boxes.Answers << arOk; // the name asked first: the one offered
    Trigger("Act_Master");
    TZorvComponent *master = nullptr;
    for (TZorvComponent *c : Root()->Items())
        if (dynamic_cast<TZorvMaster *>(c))
            master = c;
    ASSERT_NE(master, nullptr);
    QAction *group = Window->Action("Act_Group");
    struct Case
    {
        const char *Name;
        std::function<void()> Change;
        bool Visible;
    };
    // The rows run in order and each starts from the selection before it, so the third row gets
    // master and button by adding T to the selected master. The command shows only for two
    // components with no master among them: a single one is not enough, and a master hides it.
    const Case cases[] = {
        {"the button alone", [&] { Root()->SelOneItem(Com("T")); }, false},
        {"the master alone", [&] { Root()->SelOneItem(master); }, false},
        {"master and button", [&] { Root()->AddComToSelItems(Com("T")); Root()->SelCurrentItems(); }, false},
        // The list keeps its length and ends while the master leaves it (no notification between).
        {"button and a new image",
         [&] {
             TZorvComponent *img = Root()->CreateNewCom(QStringLiteral("Image"), QPointF(600, 400), true, QString());
             Root()->SelNone(false);
             Root()->AddComToSelItems(Com("T"));
             Root()->AddComToSelItems(img);
             Root()->SelCurrentItems();
         },
         true},
        {"the new image and the master", [&] { Root()->SelNone(false); Root()->AddComToSelItems(Root()->Items().last());
                                              Root()->AddComToSelItems(master); Root()->SelCurrentItems(); },
         false},
    };
    for (const Case &c : cases) {
        c.Change();
        QCoreApplication::processEvents();
        EXPECT_EQ(group->isVisible(), c.Visible) << c.Name;
        EXPECT_EQ(group->isEnabled(), c.Visible) << c.Name;
    }
}

} // namespace

namespace {

TEST_F(MainPageCommandsTest, TheTextInputerAndTheRecentListFromTheirMenus)
{
    OpenPage();
    Select({"T"});
    Trigger("Act_DisplayTextinputer");
    ITextInputer *inputer = WorkerTextInputer(*Worker());
    ASSERT_NE(inputer, nullptr);
    EXPECT_TRUE(inputer->IsVisible());
    // Escape is sent to the page worker here and not to the editor that has the focus; it has to
    // close the inputer all the same.
    Key(Qt::Key_Escape);
    EXPECT_FALSE(inputer->IsVisible());
    // The recent list empties (the opened project was on it).
    THistoryProjectManager *history = HistoryProjectManager();
    const QStringList before = history->HistoryList();
    // The list must hold something at this point, or finding it empty after the command would show
    // nothing.
    ASSERT_FALSE(before.isEmpty());
    Trigger("Act_CleanRecent");
    EXPECT_TRUE(history->HistoryList().isEmpty());
}

} // namespace

namespace {

TEST_F(MainPageCommandsTest, TheImageMenuInsertsAPictureAndFitsTheImageToItAsUndoSteps)
{
    OpenPage();
    // While this object lives it answers for the picture dialog, and Shown counts how often a
    // command has asked for a picture.
    TScopedPictureDialog dialog(false);
    auto *a = qobject_cast<TZorvImage *>(Com("A"));
    // The size before any picture is set, 40 by 30. Inserting one must keep it, and every undo
    // below must come back to it.
    const QSizeF made(a->Width(), a->Height());
    ASSERT_EQ(made, QSizeF(40, 30));
    // Two images selected: neither command asks or changes anything.
    Select({"A", "B"});
    Trigger("Act_ImageComInsertPicture");
    Trigger("Act_ImageComFitToActualSize");
    EXPECT_EQ(dialog.Shown, 0);
    EXPECT_TRUE(a->URL().isEmpty());
    Select({"A"});
    const int before = Steps();
    Trigger("Act_ImageComInsertPicture");
    EXPECT_EQ(dialog.Shown, 1);
    EXPECT_FALSE(a->URL().isEmpty());
    EXPECT_EQ(QSizeF(a->Width(), a->Height()), made) << "the picture does not keep its own size";
    EXPECT_EQ(Steps(), before + 1);
    QCoreApplication::processEvents();
    struct Case
    {
        const char *Action;
        QSizeF After;
    };
    // The inserted picture is 30 by 20. Fitted to the width of 40 it becomes 40 * 20 / 30, about
    // 26.67 high; fitted to the height of 30 it becomes 30 * 30 / 20 = 45 wide; the actual size is
    // 30 by 20.
    const Case cases[] = {
        {"Act_ImageComFitToWidth", QSizeF(40, 40.0 * 20 / 30)},
        {"Act_ImageComFitToHeight", QSizeF(30.0 * 30 / 20, 30)},
        {"Act_ImageComFitToActualSize", QSizeF(30, 20)},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(Window->Action(QString::fromLatin1(c.Action))->isEnabled()) << c.Action;
        Trigger(c.Action);
        EXPECT_NEAR(a->Width(), c.After.width(), 0.01) << c.Action;
        EXPECT_NEAR(a->Height(), c.After.height(), 0.01) << c.Action;
        // One step for the insertion and one for the fit. The number is the same in each row
        // because the row before has undone its own fit.
        EXPECT_EQ(Steps(), before + 2) << c.Action;
        Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(QSizeF(a->Width(), a->Height()), made) << c.Action;
    }
}

TEST_F(MainPageCommandsTest, CopyAsPictureLeavesThePictureOfTheSelectionOnTheClipboard)
{
    OpenPage();
    // The clipboard is shared with the rest of the system. It is cleared first, so that an old
    // picture cannot pass for the result, and again before the checks, so that a failed one does
    // not leave the picture behind.
    QGuiApplication::clipboard()->clear();
    Select({"T"});
    Trigger("Act_CopyComToBitmap");
    const QImage picture = QGuiApplication::clipboard()->image();
    QGuiApplication::clipboard()->clear();
    ASSERT_FALSE(picture.isNull());
    // The picture is as large as the button itself, 40 by 30, with no margin around it.
    EXPECT_EQ(picture.size(), QSize(40, 30));
    // The page is not changed by it.
    EXPECT_EQ(Root()->Items().size(), 3);
}

TEST_F(MainPageCommandsTest, TheSelectionBecomesAPopupPanelOrARepeaterAndComesBackWithUndo)
{
    for (const char *command : {"Act_TranstoPopupPanel", "Act_TranstoRepeater"}) {
        OpenPage();
        Select({"T"});
        const int before = Steps();
        Trigger(command);
        EXPECT_EQ(Com("T"), nullptr) << command << ": the button went into the new component";
        // One new component takes the button's place, so the count stays at three, and the new one
        // is the last item.
        ASSERT_EQ(Root()->Items().size(), 3) << command;
        TZorvComponent *made = Root()->Items().last();
        if (QLatin1String(command) == QLatin1String("Act_TranstoPopupPanel"))
            EXPECT_NE(qobject_cast<TZorvPopupPanel *>(made), nullptr) << command;
        else
            EXPECT_NE(qobject_cast<TZorvRepeater *>(made), nullptr) << command;
        // The steps the conversion recorded take it back (the pop-up panel records two).
        const int steps = Steps() - before;
        EXPECT_GE(steps, 1) << command;
        for (int i = 0; i < steps; ++i)
            Key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_NE(Com("T"), nullptr) << command;
        EXPECT_EQ(Root()->Items().size(), 3) << command;
        Window->CloseProject(false);
        // The window is given up as well as the project, so the second command starts in a new
        // window with its own undo list.
        Window.reset();
    }
}

TEST_F(MainPageCommandsTest, TheGuideLinesMenuLocksAndDeletesTheLineLastClickedOnItsRuler)
{
    OpenPage();
    TZorvPageWorkContainer *area = Window->WorkContainer();
    ASSERT_NE(area, nullptr);
    area->SetIsShowGuideLines(true);
    area->AddGuideLine(TGuideLineValue{true, false, 120}, true);
    area->AddGuideLine(TGuideLineValue{true, false, 300}, true);
    ASSERT_EQ(area->GuideLines().size(), 2u);
    QWidget *ruler = area->HoriRuler();
    // A press on the button of the line at 300 makes it the menu's line.
    const QPoint onButton(int(area->PageToRuler(true, 300)), 5);
    // The lines are numbered in the order they were added, so the one at 300 has index 1. This
    // makes sure that the point really lies on its button before the mouse is used there.
    ASSERT_EQ(area->GuideLineButtonAt(true, onButton), 1);
    QTest::mousePress(ruler, Qt::RightButton, {}, onButton);
    QTest::mouseRelease(ruler, Qt::RightButton, {}, onButton);
    QCoreApplication::processEvents();
    Trigger("Act_LockGuideLine");
    EXPECT_TRUE(area->GuideLines()[1].IsLocked);
    EXPECT_FALSE(area->GuideLines()[0].IsLocked);
    // The same command locks and unlocks, and it still refers to the line chosen by the press.
    Trigger("Act_LockGuideLine");
    EXPECT_FALSE(area->GuideLines()[1].IsLocked);
    Trigger("Act_DeleteGuideline");
    ASSERT_EQ(area->GuideLines().size(), 1u);
    EXPECT_EQ(area->GuideLines()[0].Value, 120);
    // No line chosen any more: the commands change nothing.
    Trigger("Act_DeleteGuideline");
    Trigger("Act_LockGuideLine");
    // Deleting the line also ends its choice. Had the menu gone on to another line, the one at 120
    // would now be gone or locked.
    ASSERT_EQ(area->GuideLines().size(), 1u);
    EXPECT_FALSE(area->GuideLines()[0].IsLocked);
}

} // namespace

#include <document/UZorvPages.h>
#include <document/UZorvProjectEvents.h>
#include <kinds/UZorvComGraffiti.h>

namespace {

/** The point list the page holds for that component, as written. */
QString StoredPointList(TZorvPage *APage, const QString &AID)
{
    // Reads the page's XML and not the live component, so a change on the component shows here
    // only after it has been written to the page. Only controls directly below the root of the
    // data are looked at.
    for (pugi::xml_node c : APage->PageDocument()->ControlsData().children("control"))
        if (QString::fromUtf8(c.attribute("controlID").value()) == AID)
            return QString::fromUtf8(c.child("controlProperties").child("pointList").text().get());
    // The marker is distinct from an empty list, so a missing component cannot be taken for a
    // drawing without points.
    return QStringLiteral("<none>");
}

/** A drawing board left open is closed, what was drawn on it dropped, before the project is
 *  saved, exported or left for another page: the command takes the page as it was. */
TEST_F(MainPageCommandsTest, AnOpenDrawingBoardClosesWithoutItsStrokesBeforeProjectWideCommands)
{
    const QString file = MakeProject("board.zv", {"P", "Q"}, [](TZorvDocument *D) {
        pagexml::AppendControls(D->GetFirstPage()->PageDocument()->ControlsData(), Control("A", "Image", 0, 100, 50));
        D->GetFirstPage()->SetIsModified(true);
    });
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    ASSERT_NE(Worker(), nullptr);
    TZorvPage *first = Worker()->CurrentPage();
    TZorvPage *second = Doc()->GetAllPages().at(1);
    ASSERT_NE(first, second);
    // Two entries in the written form of the list. The strokes made on the board must raise its
    // count above 2, while the page and the file must keep exactly this text.
    const QString points = QStringLiteral("(10,20,1)|(30,40,2)");
    QString id;
    struct TRow
    {
        const char *Name;
        std::function<void()> Run;
        bool Saves;
    };
    const std::vector<TRow> rows = {
        {"save by its key", [&] { Key(Qt::Key_S, Qt::ControlModifier); }, true},
        {"export from its menu item", [&] { Trigger("Act_ExportHtml"); }, false},
        {"another page from the project tree", [&] {
             w.ProjectManager()->Display()->OpenPage(second->ID());
             QCoreApplication::processEvents();
             EXPECT_EQ(Worker()->CurrentPage(), second);
         }, false},
    };
    for (const TRow &r : rows) {
        SCOPED_TRACE(r.Name);
        if (Worker()->CurrentPage() != first)
            w.ProjectManager()->Display()->OpenPage(first->ID());
        QCoreApplication::processEvents();
        ASSERT_EQ(Worker()->CurrentPage(), first);
        // The drawing is made in the first round and found again by its id in later ones. It has
        // to be looked up each time, because changing pages in between can replace the component
        // object.
        auto *g = id.isEmpty() ? nullptr : qobject_cast<TZorvGraffiti *>(Root()->GetComByID(id, true));
        if (!g) {
            g = qobject_cast<TZorvGraffiti *>(
                Root()->CreateNewCom(QStringLiteral("Graffiti"), QPointF(400, 200), false, QString()));
            ASSERT_NE(g, nullptr);
            id = g->ID();
            g->SetSize(QSizeF(200, 150));
            g->SetPointListContent(points);
            // Writes the new drawing to the page's XML, so that the stored list is already right
            // before the board is opened.
            ASSERT_TRUE(Worker()->SavePageComsData(false));
        }
        Root()->SelOneItem(g);
        g->DoEditCanvas();
        QCoreApplication::processEvents();
        TGraffitiCanvas *c = g->Canvas();
        ASSERT_NE(c, nullptr);
        ASSERT_EQ(CurrentEditGraffiti(*Worker()), g);
        const QPointF corner = c->DrawRect().topLeft();
        const double z = Worker()->ScaleValue();
        // The stroke's offsets are multiplied by the zoom and counted from the corner of the drawn
        // area. From (50, 50) to (90, 70) it stays inside the drawing of 200 by 150.
        QTest::mousePress(c, Qt::LeftButton, {}, (corner + QPointF(50, 50) * z).toPoint());
        QTest::mouseMove(c, (corner + QPointF(90, 70) * z).toPoint());
        QTest::mouseRelease(c, Qt::LeftButton, {}, (corner + QPointF(90, 70) * z).toPoint());
        // Shows that the strokes have reached the board; without them the checks below would pass
        // even if nothing had been dropped.
        ASSERT_GT(c->PointList().size(), 2);
        const int steps = Steps();
        const qsizetype ran = Services.Ran.size();
        // Opening another page may destroy the component. The QPointer then turns null, where the
        // plain pointer would still hold the old address.
        QPointer<TZorvGraffiti> kept(g);
        r.Run();
        QCoreApplication::processEvents();
        if (r.Saves)
            EXPECT_FALSE(w.ProjectManager()->CanSave()) << "the key did not save";
        EXPECT_EQ(CurrentEditGraffiti(*Worker()), nullptr) << "the board stayed open";
        EXPECT_TRUE(Worker()->viewport()->findChildren<TGraffitiCanvas *>().isEmpty());
        EXPECT_TRUE(Worker()->UndoManager()->Enable()) << "recording stayed off";
        // After the switch to the other page, Steps would read that page's undo list and the
        // drawing may be gone. These checks therefore run only while the first page is open.
        if (Worker()->CurrentPage() == first) {
            ASSERT_TRUE(kept);
            EXPECT_EQ(kept->PointListContent(), points);
            EXPECT_EQ(Steps(), steps);
            // Writes the live component to the XML once more, so the comparison below also covers
            // what the component holds now and not just what was stored before the board opened.
            ASSERT_TRUE(Worker()->SavePageComsData(false));
        }
        EXPECT_EQ(StoredPointList(first, id), points) << "the strokes were kept";
        if (r.Saves) {
            // A second project manager with a shell of its own reads the file from disk, so the
            // check does not rely on anything the window has in memory.
            TProjectManager check;
            TTestProjectShell shell;
            check.SetShell(&shell);
            check.SetIsReadOnly(true); // read beside the window that has it open
            ASSERT_TRUE(check.OpenProject(nullptr, nullptr, file, false));
            EXPECT_EQ(StoredPointList(check.Document()->GetFirstPage(), id), points) << "the file kept the strokes";
            check.CloseProject();
        }
        // Making a string of the name compares the text and not the pointers. The export must
        // still reach the services, and exactly once, although the board was closed on the way.
        if (std::string(r.Name) == "export from its menu item")
            EXPECT_EQ(Services.Ran.size(), ran + 1);
    }
}

} // namespace
