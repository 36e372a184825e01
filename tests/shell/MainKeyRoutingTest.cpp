// The window's key path: the table's shortcuts reach the canvas through the
// window, the Escape chain, Backspace, space, "/" and the single-letter keys,
// and the shortcut sets that leave text inputs their keys. Keys are sent to the
// real window and editor.
#include "MainWindowFixture.h"

#include "../editor/PageXmlHelpers.h"
#include "TestSupport.h"

#include <components/UZorvComInterface.h>
#include <components/UZorvGroup.h>
#include <controls/UAppCustomCursor.h>
#include <controls/VaskAction.h>
#include <document/UZorvDocument.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvProjectManager.h>
#include <editor/UCanvasEditing.h>
#include <editor/UTextInput.h>
#include <editor/UUndo.h>
#include <editor/UZorvPageWorker.h>
#include <editor/UZorvSelectFrame.h>
#include <foundation/UAppRuntimeOptions.h>
#include <foundation/UZorvaneOptions.h>
#include <kinds/ZvKindsRegistration.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>

namespace {

using pagexml::Control;
using zvtest::MainWindowFixture;

// Tests work on a real window and real widgets, then read the outcome back from the component
// tree, the focus or the action flags. Worker, Root and Com look things up through Window on every
// call, so they need a window with an open page, and their results should be fetched again after
// anything that deletes or recreates components. Key and Char drain the event loop before they
// return, so an expectation can follow at once.
class MainKeyRoutingTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first, then the kinds are registered before a page is opened,
        // because the pages built here name their controls by kind, such as Image, Button and
        // Label.
        MainWindowFixture::SetUp();
        ZvRegisterKinds();
    }
    /** The window with a page of an image A at (100, 50), a button T at (300, 200) and a
     *  group G at (500, 300) holding two images. */
    TFrm_Main &OpenPage()
    {
        // The controls are written into the page's XML before the window is shown, so they come in
        // by loading a project file and not by editing. G1 and G2 carry positions of their own,
        // (0, 0) and (60, 0), inside the group at (500, 300).
        const QString file = MakeProject("keys.zv", {"K"}, [](TZorvDocument *D) {
            pagexml::AppendControls(D->GetFirstPage()->PageDocument()->ControlsData(),
                                    Control("A", "Image", 0, 100, 50) + Control("T", "Button", 1, 300, 200) +
                                        Control("G", "__group__", 2, 500, 300,
                                                Control("G1", "Image", 0, 0, 0) + Control("G2", "Image", 1, 60, 0)));
            // The controls were appended to the XML directly and not through an editing command,
            // so the page is marked as modified by hand.
            D->GetFirstPage()->SetIsModified(true);
        });
        TFrm_Main &w = ShowWindow();
        w.OpenProjectFromFile(file, true);
        // An ASSERT macro returns without a value and so cannot be used in a function that returns
        // a reference; EXPECT records the failure and goes on.
        EXPECT_NE(w.PageWorker(), nullptr);
        return w;
    }
    TZorvPageWorker *Worker() const { return Window->PageWorker(); }
    TZorvRootGroup *Root() const { return Worker()->RootGroup(); }
    // Looks at the root's direct items first and falls back to GetComByID for a component that is
    // not among them, such as G1 inside G. A null result is how the tests see that a component has
    // been deleted.
    TZorvComponent *Com(const char *AID) const
    {
        for (TZorvComponent *c : Root()->Items())
            if (c->ID() == QLatin1String(AID))
                return c;
        return Root()->GetComByID(QString::fromLatin1(AID), true);
    }
    // Without a target the key goes to the page worker. It is sent to the given widget and not to
    // whatever holds the focus, so a test that means to type in an editor must pass that editor.
    void Key(int AKey, Qt::KeyboardModifiers AMods = Qt::NoModifier, QWidget *ATarget = nullptr)
    {
        QTest::keyClick(ATarget ? ATarget : static_cast<QWidget *>(Worker()), Qt::Key(AKey), AMods);
        QCoreApplication::processEvents();
    }
    void Char(char AChar, QWidget *ATarget = nullptr)
    {
        QTest::keyClick(ATarget ? ATarget : static_cast<QWidget *>(Worker()), AChar);
        QCoreApplication::processEvents();
    }
    /** The mouse over the editor's view at a point of the view. */
    void MouseOverView(QPoint AAt) { QTest::mouseMove(Worker()->viewport(), AAt); }
    /** The view point over the middle of a component. */
    QPoint ViewPointOf(TZorvComponent *C) const
    {
        // The middle goes from component to scene to view coordinates, so the point depends on the
        // present zoom and scroll position and must be taken after these have changed.
        return Worker()->mapFromScene(C->mapToScene(C->boundingRect().center()));
    }
    /** A search box in the component library's panel, as the catalogue's own. */
    QLineEdit *AddComSearchBox()
    {
        // The window's own box when it has one.
        if (auto *real = Window->Pnl_Coms->findChild<QLineEdit *>(QStringLiteral("Edt_SearchCom")))
            return real;
        auto *edit = new QLineEdit(Window->Pnl_Coms);
        edit->setObjectName(QStringLiteral("Edt_SearchCom"));
        if (Window->Pnl_Coms->layout())
            Window->Pnl_Coms->layout()->addWidget(edit);
        edit->show();
        return edit;
    }
    TAcrossAction *Across(const char *AName) const
    {
        // The cast gives null for an action of another class, and callers use the result directly,
        // so the name must be that of a TAcrossAction.
        return qobject_cast<TAcrossAction *>(Window->Action(QString::fromLatin1(AName)));
    }
};

// Follows A through the arrows, Alt with an arrow, Backspace, Delete and Ctrl+D. One arrow moves
// by exactly 1, so A goes from (100, 50) to (101, 50) and then (101, 51); a key that was handled
// twice would end at 102 and fail.
TEST_F(MainKeyRoutingTest, TheTableKeysMoveSizeAndDeleteTheSelectionOnce)
{
    OpenPage();
    TZorvComponent *a = Com("A");
    ASSERT_NE(a, nullptr) << Root()->GetComCount();
    Root()->SelOneItem(a);
    Key(Qt::Key_Right);
    EXPECT_EQ(a->pos(), QPointF(101, 50));
    Key(Qt::Key_Down);
    EXPECT_EQ(a->pos(), QPointF(101, 51));
    const double width = a->Width();
    Key(Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(a->Width(), width + 1);
    // Backspace deletes like Delete, each one undo step.
    Key(Qt::Key_Backspace);
    EXPECT_EQ(Com("A"), nullptr);
    Key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_NE(Com("A"), nullptr);
    // The component that undo brought back is looked up and selected anew. The pointer taken
    // before the deletion is not used again, and Delete needs a selection to act on.
    Root()->SelOneItem(Com("A"));
    Key(Qt::Key_Delete);
    EXPECT_EQ(Com("A"), nullptr);
    Key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_NE(Com("A"), nullptr);
    // Ctrl+D clones six pixels off.
    Root()->SelOneItem(Com("A"));
    const int count = Root()->GetComCount();
    Key(Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(Root()->GetComCount(), count + 1);
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Root()->GetComCount(), count);
    Window->CloseProject(false);
}

// Locking changes a flag and keeps the component, so the same pointer serves through undo and
// redo: locked, unlocked by Ctrl+Z, locked again by Ctrl+Y.
TEST_F(MainKeyRoutingTest, CtrlKLocksTheSelectionAndCtrlZUndoesIt)
{
    OpenPage();
    TZorvComponent *a = Com("A");
    Root()->SelOneItem(a);
    Key(Qt::Key_K, Qt::ControlModifier);
    EXPECT_TRUE(a->Locked());
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(a->Locked());
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(a->Locked());
    Window->CloseProject(false);
}

// Two separate switches are tried in turn, the state of the whole action list and the shortcut
// flags of the component actions. A stays selected throughout, so the last Backspace, sent with
// both back on, deletes it. That shows that the earlier keys were stopped by the switches and not
// by a missing selection.
TEST_F(MainKeyRoutingTest, BackspaceDoesNothingWhileTheListIsSuspendedOrTheKeyIsOff)
{
    OpenPage();
    Root()->SelOneItem(Com("A"));
    Window->SetActionListState(TFrm_Main::TActionListState::asSuspended);
    Key(Qt::Key_Backspace);
    Key(Qt::Key_Delete);
    Key(Qt::Key_Right);
    EXPECT_NE(Com("A"), nullptr);
    EXPECT_EQ(Com("A")->pos(), QPointF(100, 50));
    // The list goes back to normal before the flags are switched off; otherwise the suspended
    // state alone would explain why the next keys do nothing.
    Window->SetActionListState(TFrm_Main::TActionListState::asNormal);
    Window->DeactiveAllComActionShortCuts();
    Key(Qt::Key_Backspace);
    Key(Qt::Key_Delete);
    EXPECT_NE(Com("A"), nullptr);
    Window->ActiveComActionShortCuts();
    Key(Qt::Key_Backspace);
    EXPECT_EQ(Com("A"), nullptr);
    Window->CloseProject(false);
}

// Three presses walk down the chain. With the link flag set nothing changes; the next press clears
// the selection of G1 while G stays the active group; the last one makes the root the active group
// again.
TEST_F(MainKeyRoutingTest, EscapeClearsTheSelectionThenEndsGroupEditingAndNothingDuringALinkDrag)
{
    OpenPage();
    auto *g = qobject_cast<TZorvGroup *>(Com("G"));
    ASSERT_NE(g, nullptr);
    Worker()->EditGroup(g, false);
    ASSERT_EQ(Worker()->ActiveGroup(), g);
    g->SelOneItem(Com("G1"));
    // A page link being dragged keeps Escape to itself.
    const QVariantMap runtime = TAppRuntimeOptions::Values();
    TAppRuntimeOptions::SetProperties(QStringLiteral("isLinkDraging"), true);
    Key(Qt::Key_Escape);
    TAppRuntimeOptions::SetValues(runtime);
    EXPECT_EQ(g->SelItems().size(), 1);
    EXPECT_EQ(Worker()->ActiveGroup(), g);
    Key(Qt::Key_Escape);
    EXPECT_TRUE(g->SelItems().isEmpty());
    EXPECT_EQ(Worker()->ActiveGroup(), g);
    Key(Qt::Key_Escape);
    EXPECT_EQ(Worker()->ActiveGroup(), Root());
    Window->CloseProject(false);
}

TEST_F(MainKeyRoutingTest, TheTextInputerKeepsItsKeysAndEscapeGivesTheFocusBack)
{
    OpenPage();
    TZorvComponent *t = Com("T");
    Root()->SelOneItem(t);
    ITextInputer *inputer = WorkerTextInputer(*Worker());
    ASSERT_TRUE(ShowTextInputer(*Worker(), *inputer));
    ASSERT_TRUE(inputer->IsVisible());
    // Opening the inputer moves the focus into its editing widget, so the focus widget is taken as
    // the target of the keys below.
    QWidget *edit = QApplication::focusWidget();
    ASSERT_NE(edit, nullptr);
    // Opening the inputer switches the component keys off, even when asked to switch them on.
    Window->ActiveComActionShortCuts();
    for (const char *name : {"Act_DeleteCom", "Act_MoveComLeft", "Act_CopyCom", "Act_PasteCom", "Act_SelAllCom"})
        EXPECT_FALSE(Across(name)->IsUseShortCut()) << name;
    Key(Qt::Key_Delete, Qt::NoModifier, edit);
    Key(Qt::Key_Left, Qt::NoModifier, edit);
    Key(Qt::Key_Backspace, Qt::NoModifier, edit);
    EXPECT_NE(Com("T"), nullptr);
    EXPECT_EQ(t->pos(), QPointF(300, 200));
    // Escape ends typing; the component stays selected and the canvas has the keys again.
    Key(Qt::Key_Escape, Qt::NoModifier, edit);
    EXPECT_FALSE(inputer->IsVisible());
    EXPECT_EQ(Root()->SelItems(), QList<TZorvComponent *>{t});
    EXPECT_TRUE(Worker()->SelectFrame()->hasFocus());
    EXPECT_TRUE(Across("Act_DeleteCom")->IsUseShortCut());
    Window->CloseProject(false);
}

// Every case opens the page anew, types into the button's editor and presses somewhere else. The
// text must then be in the component, with the editor closed and one undo step added.
TEST_F(MainKeyRoutingTest, APressAnywhereElseCommitsTheTypedText)
{
    struct TCase
    {
        const char *Name;
        std::function<void()> Press;
    };
    const QList<TCase> cases = {
        {"the grey area", [this] { QTest::mouseClick(Worker()->viewport(), Qt::LeftButton, {}, QPoint(3, 3)); }},
        {"another component",
         [this] { QTest::mouseClick(Worker()->viewport(), Qt::LeftButton, {}, ViewPointOf(Com("A"))); }},
        {"the project tree",
         [this] {
             auto *tree = dynamic_cast<QAbstractScrollArea *>(Window->ProjectManager()->Display());
             // A failed ASSERT returns from this lambda only. The checks after the press would
             // still run and report the editor as open.
             ASSERT_NE(tree, nullptr);
             QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(2, tree->viewport()->height() - 2));
         }},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        OpenPage();
        TZorvComponent *t = Com("T");
        Root()->SelOneItem(t);
        ITextInputer *inputer = WorkerTextInputer(*Worker());
        ASSERT_TRUE(ShowTextInputer(*Worker(), *inputer));
        QWidget *edit = QApplication::focusWidget();
        ASSERT_NE(edit, nullptr);
        QTest::keyClicks(edit, QStringLiteral("Typed"));
        // Counted after the five letters have been typed, so the one step expected below belongs
        // to the commit of the whole word.
        const int steps = Worker()->UndoManager()->CurrentPage()->Count();
        c.Press();
        QCoreApplication::processEvents();
        EXPECT_FALSE(inputer->IsVisible());
        auto *text = dynamic_cast<IComTextInputer *>(t);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->GetText(), QStringLiteral("Typed"));
        EXPECT_EQ(Worker()->UndoManager()->CurrentPage()->Count(), steps + 1);
        Window->CloseProject(false);
    }
}

// Return must stay with the memo as a line break, while Ctrl+Return closes it and leaves no break
// of its own, hence exactly two lines in the result. The page count is compared because the same
// keys must not also run a command that adds a page.
TEST_F(MainKeyRoutingTest, EnterBreaksTheLineOfAMemoAndCtrlEnterFinishesItWithoutMakingAPage)
{
    OpenPage();
    TZorvComponent *t = Com("T");
    Root()->SelOneItem(t);
    ITextInputer *inputer = WorkerTextInputer(*Worker());
    ASSERT_TRUE(ShowTextInputer(*Worker(), *inputer));
    auto *memo = qobject_cast<QPlainTextEdit *>(QApplication::focusWidget());
    ASSERT_NE(memo, nullptr);
    const int pages = Window->ProjectManager()->Document()->GetAllPageCount();
    QTest::keyClicks(memo, QStringLiteral("One"));
    Key(Qt::Key_Return, Qt::NoModifier, memo);
    QTest::keyClicks(memo, QStringLiteral("Two"));
    EXPECT_TRUE(inputer->IsVisible());
    Key(Qt::Key_Return, Qt::ControlModifier, memo);
    EXPECT_FALSE(inputer->IsVisible());
    EXPECT_EQ(dynamic_cast<IComTextInputer *>(t)->GetText(), QStringLiteral("One\nTwo"));
    EXPECT_EQ(Window->ProjectManager()->Document()->GetAllPageCount(), pages);
    Window->CloseProject(false);
}

// Six rounds, three components at two zooms, compare the editor's box with the place the component
// takes up in the window. The project has its own page here because the sizes of the controls
// matter: a button, a label and a text area of different heights.
TEST_F(MainKeyRoutingTest, TheTextEditorTakesTheComponentsPlaceAtEveryZoomAndGrowsWithTheLinesTyped)
{
    const QString file = MakeProject("box.zv", {"K"}, [](TZorvDocument *D) {
        pagexml::AppendControls(D->GetFirstPage()->PageDocument()->ControlsData(),
                                pagexml::SizedControl("B", "Button", 0, 100, 60, 120, 30) +
                                    pagexml::SizedControl("L", "Label", 1, 100, 160, 80, 20) +
                                    pagexml::SizedControl("M", "TextArea", 2, 100, 240, 200, 60));
        D->GetFirstPage()->SetIsModified(true);
    });
    ShowWindow().OpenProjectFromFile(file, true);
    ASSERT_NE(Worker(), nullptr);
    ITextInputer *inputer = WorkerTextInputer(*Worker());
    auto *box = dynamic_cast<QWidget *>(inputer);
    ASSERT_NE(box, nullptr);
    for (double scale : {1.0, 2.0}) {
        Worker()->SetScaleValue(scale);
        QCoreApplication::processEvents();
        for (const char *id : {"B", "L", "M"}) {
            SCOPED_TRACE(std::string(id) + " at " + std::to_string(int(scale * 100)) + "%");
            TZorvComponent *c = Com(id);
            ASSERT_NE(c, nullptr);
            // Where the component shows in the window, at this zoom.
            Worker()->centerOn(c);
            // The scroll has to take effect before the corner is mapped to the window, or the
            // expected place would be that of the old scroll position.
            QCoreApplication::processEvents();
            const QPoint topLeft = Worker()->viewport()->mapTo(
                Window.get(), Worker()->mapFromScene(c->mapToScene(QPointF(0, 0))));
            // Component sizes are in page units, so they are multiplied by the zoom: the button,
            // 120 by 30, is expected to take 240 by 60 pixels at a scale of 2.0.
            const QSize size(qRound(c->Width() * scale), qRound(c->Height() * scale));
            QTest::mouseClick(Worker()->viewport(), Qt::LeftButton, {}, ViewPointOf(c));
            QCoreApplication::processEvents();
            ASSERT_EQ(Root()->SelItems(), QList<TZorvComponent *>{c});
            Key(Qt::Key_F2);
            ASSERT_TRUE(inputer->IsVisible());
            auto *editor = qobject_cast<QWidget *>(QApplication::focusWidget());
            ASSERT_TRUE(editor && box->isAncestorOf(editor));
            // geometry() is relative to the parent widget, and it is compared with a point mapped
            // into the window, so the box has to lie directly in the window's coordinates. The one
            // pixel allowed below covers rounding in the mapping and the scaling.
            const QRect at = box->geometry();
            EXPECT_NEAR(at.left(), topLeft.x(), 1);
            EXPECT_NEAR(at.top(), topLeft.y(), 1);
            // Never wider than the component; at least as high as the component and one line.
            EXPECT_LE(at.width(), size.width() + 1);
            EXPECT_GE(at.width(), size.width() - 1);
            EXPECT_GE(at.height(), std::max(size.height() - 1, editor->fontMetrics().height()));
            EXPECT_EQ(editor->geometry(), QRect(QPoint(0, 0), at.size()));
            // Lines typed make the box taller, never wider.
            auto *memo = qobject_cast<QPlainTextEdit *>(editor);
            // An editor of another class is skipped here: Return adds a line, and so makes the box
            // grow, only in a plain text memo.
            if (memo) {
                for (int i = 0; i < 6; ++i) {
                    QTest::keyClicks(memo, QStringLiteral("Line"));
                    Key(Qt::Key_Return, Qt::NoModifier, memo);
                }
                EXPECT_GT(box->height(), at.height());
                EXPECT_EQ(box->width(), at.width());
                EXPECT_LE(box->geometry().bottom(), Window->height());
            }
            zvtest::SaveShot(Window->grab(box->geometry().adjusted(-20, -20, 20, 20)),
                             QStringLiteral("text-box-%1-%2.png").arg(QLatin1String(id)).arg(int(scale * 100)));
            // The same box serves all six rounds, so it must be closed before the next component
            // is clicked and its editor opened.
            Key(Qt::Key_Escape, Qt::NoModifier, editor);
            ASSERT_FALSE(inputer->IsVisible());
        }
    }
    Window->CloseProject(false);
}

// The slash has to move the focus without being typed into the box. After that "ab" is typed,
// Backspace takes the b and Delete finds nothing behind the cursor, which leaves "a", while the
// number of components on the page stays the same.
TEST_F(MainKeyRoutingTest, ATextBoxWithTheFocusTakesCopyCloneAndDeleteAndSlashFocusesTheSearch)
{
    OpenPage();
    QLineEdit *search = AddComSearchBox();
    Root()->SelOneItem(Com("A"));
    Worker()->setFocus();
    QCoreApplication::processEvents();
    Char('/');
    EXPECT_TRUE(search->hasFocus());
    EXPECT_TRUE(search->text().isEmpty());
    const int count = Root()->GetComCount();
    QTest::keyClicks(search, QStringLiteral("ab"));
    Key(Qt::Key_D, Qt::ControlModifier, search);
    Key(Qt::Key_V, Qt::ControlModifier, search);
    Key(Qt::Key_Backspace, Qt::NoModifier, search);
    Key(Qt::Key_Delete, Qt::NoModifier, search);
    EXPECT_EQ(Root()->GetComCount(), count);
    EXPECT_EQ(search->text(), QStringLiteral("a"));
    Window->CloseProject(false);
}

TEST_F(MainKeyRoutingTest, SpaceOverATextComponentTypesElsewhereItPansUntilReleased)
{
    OpenPage();
    TZorvComponent *t = Com("T");
    Root()->SelOneItem(t);
    MouseOverView(ViewPointOf(Com("A")));
    // Press and release are sent apart because panning lasts as long as the key is held. The mouse
    // was placed first, since what space does depends on what lies under the pointer.
    QTest::keyPress(Worker(), Qt::Key_Space);
    EXPECT_TRUE(IsDragging(*Worker()));
    QTest::keyRelease(Worker(), Qt::Key_Space);
    EXPECT_FALSE(IsDragging(*Worker()));
    // Over the selected button, space opens its text instead.
    MouseOverView(ViewPointOf(t));
    QTest::keyPress(Worker(), Qt::Key_Space);
    EXPECT_FALSE(IsDragging(*Worker()));
    EXPECT_TRUE(WorkerTextInputer(*Worker())->IsVisible());
    Window->CloseProject(false);
}

// The count is followed through the whole test: unchanged while the option is off, one more for b,
// one more for Shift+B, and from there on it must stay at two more.
TEST_F(MainKeyRoutingTest, SingleLetterKeysCreateOverTheCanvasOnlyWithTheOptionOn)
{
    OpenPage();
    const int count = Root()->GetComCount();
    MouseOverView(QPoint(40, 40));
    Char('b');
    EXPECT_EQ(Root()->GetComCount(), count); // the option is off
    GetAppOption()->IsUseSingleLetterShortcut = true;
    Char('b');
    ASSERT_EQ(Root()->GetComCount(), count + 1);
    EXPECT_EQ(Root()->SelItems().size(), 1);
    EXPECT_EQ(Root()->SelItems().first()->TypeID(), QStringLiteral("Button"));
    QTest::keyClick(Worker(), Qt::Key_B, Qt::ShiftModifier);
    EXPECT_EQ(Root()->GetComCount(), count + 2);
    // No component belongs to q, so with the option on and the mouse over the canvas it still
    // makes nothing.
    Char('q');
    EXPECT_EQ(Root()->GetComCount(), count + 2);
    // Outside the canvas, or with a text box focused, nothing is made.
    QTest::mouseMove(Window->Pnl_Coms, QPoint(5, 5));
    Char('a');
    EXPECT_EQ(Root()->GetComCount(), count + 2);
    MouseOverView(QPoint(40, 40));
    QLineEdit *search = AddComSearchBox();
    search->setFocus();
    // The pointer is over the canvas again, so the focus in the search box is the one thing left
    // that can stop the letter.
    Char('a', search);
    EXPECT_EQ(Root()->GetComCount(), count + 2);
    Window->CloseProject(false);
}

TEST_F(MainKeyRoutingTest, SuspendedShortcutsIgnoreLetterCaseAndRestoreTheSameFlagsTwice)
{
    OpenPage();
    // The flags are recorded after this call, so the restore has to bring back exactly this state
    // and not simply switch every key on.
    Window->DeactiveSelectedComActionShortCuts();
    QMap<QString, bool> before;
    for (QAction *a : Window->ActionList)
        if (auto *x = qobject_cast<TAcrossAction *>(a))
            before[a->objectName()] = x->IsUseShortCut();
    Window->SuspendShortCutsExcept({QStringLiteral("act_UNDO"), QStringLiteral("ACT_redo")});
    EXPECT_TRUE(Across("Act_Undo")->IsUseShortCut());
    EXPECT_TRUE(Across("Act_Redo")->IsUseShortCut());
    EXPECT_FALSE(Across("Act_ProjectSave")->IsUseShortCut());
    EXPECT_FALSE(Across("Act_SelAllCom")->IsUseShortCut());
    // A key switched off reaches no command.
    Key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(Root()->SelItems().isEmpty());
    // The second round calls the restore when nothing is suspended any more; it must leave the
    // flags as the first one set them.
    for (int round = 0; round < 2; ++round) {
        Window->RestoreShortCuts();
        for (QAction *a : Window->ActionList)
            if (auto *x = qobject_cast<TAcrossAction *>(a))
                EXPECT_EQ(x->IsUseShortCut(), before[a->objectName()]) << a->objectName().toStdString();
    }
    // The same key that did nothing while suspended now selects all items of the root, so the key
    // path works again and not just the flags.
    Key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(Root()->SelItems().size(), Root()->Items().size());
    Window->CloseProject(false);
}

TEST_F(MainKeyRoutingTest, QtsShortcutMapFiresNoCommandOfTheTable)
{
    TFrm_Main &w = ShowWindow();
    // With Qt::WidgetShortcut, Qt triggers an action by itself only while a widget the action was
    // added to has the focus. That leaves the table's keys to the window's own key path.
    for (QAction *a : w.ActionList + w.ActionList_Enterprise)
        EXPECT_EQ(a->shortcutContext(), Qt::WidgetShortcut) << a->objectName().toStdString();
    // With the list suspended the window's key path runs nothing, and Qt does not either.
    int opened = 0;
    // Counting tells one trigger from two: the key must give 0 while the list is suspended and
    // exactly 1 afterwards, where 2 would mean that both the window and Qt had run the command.
    QObject::connect(w.Act_ProjectOpen, &QAction::triggered, &w, [&opened] { ++opened; });
    w.SetActionListState(TFrm_Main::TActionListState::asSuspended);
    QTest::keyClick(&w, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(opened, 0);
    w.SetActionListState(TFrm_Main::TActionListState::asNormal);
    QTest::keyClick(&w, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(opened, 1);
}

} // namespace

namespace {

TEST_F(MainKeyRoutingTest, AReleaseElsewhereInTheWindowTakesTheSnapLinesOffThePage)
{
    OpenPage();
    TZorvComponent *a = Com("A");
    TZorvComponent *t = Com("T");
    Root()->SelOneItem(a);
    QCoreApplication::processEvents();
    TZorvSelectFrame *frame = Worker()->SelectFrame();
    ASSERT_NE(frame, nullptr);
    // A is gripped in its middle and moved by the distance between the left edges plus 2. With A
    // at 100 and T at 300 that is 202, which puts A's edge at 302, near enough to 300 to snap.
    const QPointF grip = a->mapToScene(a->boundingRect().center());
    const QPoint from = Worker()->mapFromScene(grip);
    // Dragged so that A's left edge comes within two pixels of T's: the frame snaps and draws a line.
    const QPoint to = Worker()->mapFromScene(grip + QPointF(t->X() - a->X() + 2, 0));
    QTest::mousePress(Worker()->viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(Worker()->viewport(), from + QPoint(10, 0));
    QTest::mouseMove(Worker()->viewport(), to);
    ASSERT_FALSE(frame->SnapLines().isEmpty());
    // The button comes up over the library panel: the canvas never hears of it.
    QTest::mouseRelease(Window->Pnl_Coms, Qt::LeftButton, {}, QPoint(5, 5));
    QCoreApplication::processEvents();
    EXPECT_TRUE(frame->SnapLines().isEmpty());
    // The canvas gets its own release only now. A must end at T's 300 and not at the 302 the mouse
    // stands for, so clearing the lines has not undone the snap.
    QTest::mouseRelease(Worker()->viewport(), Qt::LeftButton, {}, to);
    EXPECT_EQ(a->X(), t->X());
}

} // namespace

namespace {

TEST_F(MainKeyRoutingTest, TheHandPictureFollowsTheMouseOverTheWorkAreaWhilePanning)
{
    OpenPage();
    QWidget *view = Worker()->viewport();
    MouseOverView(QPoint(40, 40));
    // The key is pressed here and released only after the table has run, so all its steps take
    // place while panning.
    QTest::keyPress(Worker(), Qt::Key_Space);
    ASSERT_TRUE(IsDragging(*Worker()));
    ASSERT_TRUE(TCustomCursor::IsShown());
    struct Step
    {
        const char *Name;
        std::function<void()> Do;
        bool Shown;
    };
    // The steps build on one another and must keep their order. Without a button down the picture
    // goes as soon as the mouse is outside. A press on the page keeps it through the drag and the
    // release, until the next move out there.
    const Step steps[] = {
        {"over the library panel", [&] { QTest::mouseMove(Window->Pnl_Coms, QPoint(5, 5)); }, false},
        {"back over the page", [&] { QTest::mouseMove(view, QPoint(60, 60)); }, true},
        {"pressed on the page", [&] { QTest::mousePress(view, Qt::LeftButton, {}, QPoint(60, 60)); }, true},
        {"dragged out with the button down", [&] { QTest::mouseMove(Window->Pnl_Coms, QPoint(6, 6)); }, true},
        {"released out there", [&] { QTest::mouseRelease(Window->Pnl_Coms, Qt::LeftButton, {}, QPoint(6, 6)); }, true},
        {"moved again out there", [&] { QTest::mouseMove(Window->Pnl_Coms, QPoint(7, 7)); }, false},
    };
    for (const Step &s : steps) {
        s.Do();
        EXPECT_EQ(TCustomCursor::IsShown(), s.Shown) << s.Name;
    }
    // Panning ends with the key: the picture is gone for good, also over the page.
    QTest::mouseMove(view, QPoint(60, 60));
    QTest::keyRelease(Worker(), Qt::Key_Space);
    EXPECT_FALSE(IsDragging(*Worker()));
    EXPECT_FALSE(TCustomCursor::IsShown());
    QTest::mouseMove(view, QPoint(70, 70));
    EXPECT_FALSE(TCustomCursor::IsShown());
    // Qt keeps override cursors on a stack for the whole application, so null means that panning
    // has left none behind.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

} // namespace
