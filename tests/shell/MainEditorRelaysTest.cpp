// What the main window relays between its page editor and the companions:
// property changes from link handles, a picked interaction target, the page
// link section's target, content changes that make the page modified, the
// property panel's enable switches and the rotate button.
#include "MainWindowFixture.h"

#include "../editor/PageXmlHelpers.h"

#include <EnglishMessageTexts.h>
#include <TestSupport.h>

#include <components/UZorvComBase.h>
#include <components/UZorvGroup.h>
#include <document/UZorvAbstractDocument.h>
#include <document/UZorvDocument.h>
#include <document/UZorvInteractiveData.h>
#include <document/UZorvLinksData.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvProjectManager.h>
#include <document/UZorvPropertyTypes.h>
#include <editor/UInteractiveTargetComSelector.h>
#include <controls/VaskAction.h>
#include <controls/VaskTabButtons.h>
#include <editor/ULinkDragButtons.h>
#include <editor/ULinkDragManager.h>
#include <editor/UTextInput.h>
#include <editor/UUndo.h>
#include <editor/UZorvPageWorker.h>
#include <foundation/UAppRuntimeOptions.h>
#include <kinds/ZvKindsRegistration.h>
#include <panels/UPageLinkPanel.h>
#include <panels/UPropPanelContainer.h>
#include <panels/UZorvPropertyBuilder.h>
#include <panels/UZorvPropertyPanel.h>
#include <shell/UMainEditorAnswers.h>

#include <QAction>
#include <QApplication>
#include <QGraphicsItem>
#include <QSignalSpy>
#include <QTest>

namespace {

// Each test writes a small project to a file, opens it in a real main window and fetches its
// components by ID through the editor's root group. The test then calls a callback the window has
// installed on a companion, calls the editor itself, or sends real mouse and key events. Results
// are read back from the document, the count of undo steps and the property panel. Components and
// pages stay shared between the steps of a test, so flags and counts are reset or read again just
// before the step being checked.
class MainEditorRelaysTest : public zvtest::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // Labels and buttons of their own kinds, with their texts.
        ZvRegisterKinds();
    }
    // Being a fixture member, this exists before SetUp runs and lasts until after TearDown, so its
    // texts are in place while the window is built and torn down.
    TEnglishMessageTexts English;

    /** A project whose first page holds these components ("id" a button, "id:Kind" another kind), one under the other. */
    TFrm_Main &OpenWith(const QStringList &AIDs, TZorvPlatform APlatform = MtWeb)
    {
        QString xml;
        // The first component starts at y 100 and the second at 200. With a height of 30 the first
        // ends at 130, so a click on one centre cannot land on its neighbour.
        int y = 100;
        for (const QString &id : AIDs) {
            // Section 1 is what follows the colon: "L1:Label" gives "Label", while "B1" has no
            // such section, gives an empty string and falls back to "Button" below.
            const QString kind = id.section(QLatin1Char(':'), 1);
            xml += pagexml::SizedControl(id.section(QLatin1Char(':'), 0, 0),
                                         kind.isEmpty() ? QStringLiteral("Button") : kind, 0, 100, y, 80, 30);
            y += 100;
        }
        // The page order matters to the tests: index 0 is the page that holds the components,
        // index 1 the empty one used as a link target or a second page to look at.
        const QString file = MakeProject(QStringLiteral("relays.zv"), {"Home", "Next"},
                                         [xml](TZorvDocument *D) {
                                             TZorvPage *page = D->GetAllPages().at(0);
                                             pagexml::AppendControls(page->PageDocument()->ControlsData(), xml);
                                             // The XML goes straight into the page data without
                                             // passing through the editor, so the change is
                                             // flagged by hand. The flag belongs to the document
                                             // being built here; the one opened from the file
                                             // starts unmodified.
                                             page->SetIsModified(true);
                                         },
                                         APlatform);
        TFrm_Main &w = ShowWindow();
        w.OpenProjectFromFile(file, true);
        return w;
    }
    // The component is looked up afresh at each call. Most callers use the result without a check,
    // so the ID must be one that was given to OpenWith.
    TZorvComponent *Com(TFrm_Main &W, const char *AID)
    {
        return W.PageWorker()->RootGroup()->GetComByID(QString::fromLatin1(AID), false);
    }
};

// Gives 0 when there is no current undo page. Tests read the count before an action and compare it
// with that number plus one or two, so steps left by earlier actions do no harm.
int UndoSteps(TZorvPageWorker *AWorker)
{
    TUndoPage *page = AWorker->UndoManager()->CurrentPage();
    return page ? page->Count() : 0;
}

// Takes the centre from the component's own coordinates to the scene and from there to the
// viewport, which is where a graphics view receives its mouse events. Nothing is scrolled, so the
// centre must already be in view. No modifier is held, so this picks a single component; adding a
// second one needs a Shift click.
void ClickOn(TZorvPageWorker *AWorker, TZorvComponent *ACom)
{
    const QPointF scene = ACom->mapToScene(ACom->boundingRect().center());
    QTest::mouseClick(AWorker->viewport(), Qt::LeftButton, {}, AWorker->mapFromScene(scene));
    QCoreApplication::processEvents();
}

/** Counts the editor's selection announcements until it goes. */
struct TSelectionCounter
{
    // Keeps the handler found in place and puts a counting one before it. The new handler holds
    // this object's address, so the counter must stay where it was created for as long as it is
    // installed.
    explicit TSelectionCounter(TZorvPageWorker *AWorker) : Worker(AWorker), Previous(AWorker->OnSelectedItemChange)
    {
        AWorker->OnSelectedItemChange = [this](TZorvPageWorker *S) {
            ++Count;
            // The earlier handler still runs, so the window reacts as it would without the
            // counter. The check is needed because calling an empty std::function throws.
            if (Previous)
                Previous(S);
        };
    }
    // Puts the earlier handler back, so counters made in successive loop passes do not stack up.
    // The editor must still exist at this point.
    ~TSelectionCounter() { Worker->OnSelectedItemChange = Previous; }
    TZorvPageWorker *Worker;
    std::function<void(TZorvPageWorker *)> Previous;
    int Count = 0;
};

// Calls the window's handler directly, as a dragged handle would, with the selected label. Both
// properties must be stored and make one undo step; what differs is the announcement, 1 for the
// text and 0 for the width.
TEST_F(MainEditorRelaysTest, TextFromALinkHandleRefreshesTheSelectionAndWidthDoesNot)
{
    TFrm_Main &w = OpenWith({QStringLiteral("L1:Label")});
    TZorvPageWorker *worker = w.PageWorker();
    TZorvComponent *label = Com(w, "L1");
    ASSERT_NE(label, nullptr);
    ClickOn(worker, label);
    ASSERT_EQ(worker->RootGroup()->SelItems().size(), 1);
    TZorvLinkDragManager *m = w.LinkDragManager();
    ASSERT_TRUE(m && m->OnLinkPropertyChange);
    struct Case { const char *Prop; QVariant Value; int Refreshes; };
    const Case cases[] = {{"Text", QStringLiteral("Go on"), 1}, {"Width", 140, 0}};
    for (const Case &c : cases) {
        // Read inside the loop because the text case has already added a step by the time the
        // width case begins.
        const int steps = UndoSteps(worker);
        TSelectionCounter counter(worker);
        m->OnLinkPropertyChange({label}, QString::fromLatin1(c.Prop), c.Value, 0, false, nullptr, true);
        EXPECT_EQ(counter.Count, c.Refreshes) << c.Prop;
        // Comparing as strings lets one check serve both a text and a number: 140 is compared as
        // "140", whatever numeric type the property returns.
        EXPECT_EQ(label->GetComponentPropValue(QString::fromLatin1(c.Prop)).toString(), c.Value.toString()) << c.Prop;
        EXPECT_EQ(UndoSteps(worker), steps + 1) << c.Prop;
    }
}

// Opens the inline text editor twice on the same label, closing it with Escape first and Return
// second, and counts what is announced between opening and closing.
TEST_F(MainEditorRelaysTest, ATypedTextAnnouncesTheSelectionAgainAndADiscardedOneDoesNot)
{
    TFrm_Main &w = OpenWith({QStringLiteral("L1:Label")});
    TZorvPageWorker *worker = w.PageWorker();
    TZorvComponent *label = Com(w, "L1");
    ClickOn(worker, label);
    ITextInputer *inputer = WorkerTextInputer(*worker);
    struct Case { Qt::Key Close; int Announced; };
    // Escape comes first, so the text checked after the loop is the one left by the Return pass.
    for (const Case c : {Case{Qt::Key_Escape, 0}, Case{Qt::Key_Return, 1}}) {
        ASSERT_TRUE(ShowTextInputer(*worker, *inputer));
        // The keys go to whichever widget the inputer has given the focus. Without one there is
        // nothing to type into, hence the assertion.
        QWidget *edit = QApplication::focusWidget();
        ASSERT_NE(edit, nullptr);
        // While typing, the component keys are the inputer's.
        auto *del = qobject_cast<TAcrossAction *>(w.Action(QStringLiteral("Act_DeleteCom")));
        ASSERT_NE(del, nullptr);
        EXPECT_FALSE(del->IsUseShortCut());
        // Installed after the inputer is shown, so announcements made on opening are not counted.
        // Typing five letters is within the count, so the expected 1 also means that single
        // keystrokes announce nothing.
        TSelectionCounter counter(worker);
        QTest::keyClicks(edit, QStringLiteral("Typed"));
        QTest::keyClick(edit, c.Close);
        EXPECT_FALSE(inputer->IsVisible());
        EXPECT_EQ(counter.Count, c.Announced) << c.Close;
    }
    EXPECT_EQ(label->GetComponentPropValue(QStringLiteral("Text")).toString(), QStringLiteral("Typed"));
}

// Makes the same call twice, with the picker first refusing and then accepting, so that the
// differences in undo steps, page flag and panel tab come from the answer alone.
TEST_F(MainEditorRelaysTest, APickedInteractionTargetIsOneStepAndOpensTheInteractionSection)
{
    TFrm_Main &w = OpenWith({QStringLiteral("A"), QStringLiteral("T")});
    TZorvPageWorker *worker = w.PageWorker();
    ClickOn(worker, Com(w, "A"));
    // The process's picker is put back whatever happens below.
    struct TSelectorGuard
    {
        // A failed ASSERT returns from the test at once, and a destructor still runs then. The
        // picker is shared by the whole process and its function refers to locals of this test, so
        // it must not stay installed.
        ~TSelectorGuard()
        {
            InteractiveTargetSelector().SetAsk({});
            InteractiveTargetSelector().SetPageWorker(nullptr);
        }
    } guard;
    // Captured by reference: changing this variable later changes the picker's reply without
    // installing it again. The choice is filled in both times, so the return value alone tells a
    // cancelled pick from an accepted one.
    bool answer = false;
    InteractiveTargetSelector().SetAsk([&](TZorvComponent *, TZorvComponent *, TInteractionChoice &AChoice) {
        AChoice.EventType = QStringLiteral("atClick");
        AChoice.CommandName = QStringLiteral("Move");
        return answer;
    });
    TInteractiveEntry *entry = Com(w, "A")->InteractiveEntries().Items(0);
    ASSERT_NE(entry, nullptr);
    TZorvLinkDragManager *m = w.LinkDragManager();
    ASSERT_TRUE(m->OnInteractiveTargetSelect);
    TZorvPropPanelContainer *panel = w.FPropPanelContainer;
    // Starts from the property tab, index 0, so that index 1 at the end is a real switch and not a
    // tab left open earlier.
    panel->SwitchComPropChildPanel(PtProperty, {});
    const int steps = UndoSteps(worker);
    // Cancelled: nothing.
    m->OnInteractiveTargetSelect(m, Com(w, "A"), entry, QStringLiteral("T"), QString(), QVariant());
    EXPECT_EQ(UndoSteps(worker), steps);
    EXPECT_EQ(panel->SwitchBar()->SelectedIndex(), 0);
    answer = true;
    // Clears the flag right before the accepted pick, so that finding it set afterwards can be put
    // down to this call.
    Doc()->GetAllPages().at(0)->SetIsModified(false);
    m->OnInteractiveTargetSelect(m, Com(w, "A"), entry, QStringLiteral("T"), QString(), QVariant());
    ASSERT_TRUE(entry->FindTarget(QStringLiteral("atClick"), QStringLiteral("T")));
    EXPECT_EQ(UndoSteps(worker), steps + 1);
    EXPECT_TRUE(Doc()->GetAllPages().at(0)->IsModified());
    EXPECT_EQ(panel->SwitchBar()->SelectedIndex(), 1) << "the interaction tab shows what the drop made";
    // A single undo must take the whole target away again, which shows that the pick was recorded
    // as one step and not several.
    worker->UndoManager()->Undo();
    EXPECT_FALSE(entry->FindTarget(QStringLiteral("atClick"), QStringLiteral("T")));
}

// Sets and then clears a link's target through the section's callback, checking the link, the undo
// count and the target page's list of sources, and finally undoes both steps.
TEST_F(MainEditorRelaysTest, APageChosenInTheLinkSectionIsOneStepAndKnowsItsSource)
{
    TFrm_Main &w = OpenWith({QStringLiteral("B1")});
    TZorvPageWorker *worker = w.PageWorker();
    TZorvComponent *b1 = Com(w, "B1");
    ClickOn(worker, b1);
    // The link is added directly and before the XML is noted, so undoing the two steps leads back
    // to a link without a target, not to a component without links.
    TZorvLink *link = b1->Links().Add();
    TZorvPage *next = Doc()->GetAllPages().at(1);
    TPageLinkPanel *section = w.FPropPanelContainer->PageLinkPanel();
    ASSERT_TRUE(section && section->OnTargetLinkSelected);
    const QString before = b1->GetLinkListXMLStr();
    const int steps = UndoSteps(worker);
    section->OnTargetLinkSelected(section, link, next);
    EXPECT_EQ(link->TargetPageID(), next->ID());
    EXPECT_EQ(link->Title, next->Title());
    EXPECT_EQ(UndoSteps(worker), steps + 1);
    // A source is found by the page it lies on together with the component's ID, here the first
    // page and B1.
    TZorvLinkSourceQueryParameter q{Doc()->GetAllPages().at(0)->ID(), QStringLiteral("B1")};
    EXPECT_NE(next->LinkSources().FindComLinkSource(q), nullptr) << "the target page knows who links to it";
    // No page: the target goes, as one more step.
    section->OnTargetLinkSelected(section, link, nullptr);
    EXPECT_TRUE(link->TargetPageID().isEmpty());
    EXPECT_EQ(UndoSteps(worker), steps + 2);
    // Two undos match the two steps: the first brings the target back, the second removes it. The
    // state is then compared as XML, so the test does not rely on the link pointer after an undo.
    worker->UndoManager()->Undo();
    worker->UndoManager()->Undo();
    EXPECT_EQ(b1->GetLinkListXMLStr(), before);
}

TEST_F(MainEditorRelaysTest, ContentChangesMarkThePageModifiedUnlessTheEditorIsFrozen)
{
    // The options are shared by the process, so they are noted here and restored in the last line.
    // The checks between are EXPECTs, which carry on after a failure; an ASSERT would return
    // before the restore.
    const QVariantMap options = TAppRuntimeOptions::Values();
    TFrm_Main &w = OpenWith({QStringLiteral("B1")});
    TZorvPageWorker *worker = w.PageWorker();
    TZorvPage *home = Doc()->GetAllPages().at(0);
    struct Case { bool Frozen; bool Modified; };
    // The unfrozen case comes again after the frozen one, to show that freezing leaves no lasting
    // effect.
    for (const Case c : {Case{false, true}, Case{true, false}, Case{false, true}}) {
        TAppRuntimeOptions::SetProperties(QStringLiteral("isFreezedWorker"), c.Frozen);
        // Without this the frozen case would still see the flag set by the pass before it.
        home->SetIsModified(false);
        worker->ContentChanged(CcComProperyChanged);
        EXPECT_EQ(home->IsModified(), c.Modified) << c.Frozen;
    }
    TAppRuntimeOptions::SetValues(options);
}

// Checks the flag once right after opening and again after going to the other page and back.
// Events are processed after each switch, so that a change made by queued work would show as well.
TEST_F(MainEditorRelaysTest, LookingAtPagesChangesNone)
{
    TFrm_Main &w = OpenWith({QStringLiteral("B1"), QStringLiteral("L1:Label")});
    TZorvPage *home = Doc()->GetAllPages().at(0), *next = Doc()->GetAllPages().at(1);
    EXPECT_FALSE(home->IsModified());
    w.ProjectManager()->Display()->OpenPage(next);
    QCoreApplication::processEvents();
    w.ProjectManager()->Display()->OpenPage(home);
    QCoreApplication::processEvents();
    EXPECT_FALSE(home->IsModified());
    EXPECT_FALSE(next->IsModified());
}

TEST_F(MainEditorRelaysTest, AComponentsEnableSwitchReachesThePropertyPanel)
{
    TFrm_Main &w = OpenWith({QStringLiteral("B1")});
    TZorvPageWorker *worker = w.PageWorker();
    TZorvComponent *b1 = Com(w, "B1");
    ClickOn(worker, b1);
    TZorvPropPanelContainer *panel = w.FPropPanelContainer;
    ASSERT_TRUE(panel->isVisible());
    TZorvPropObject *width = panel->SizePanel()->Builder()->FindPropObject(QStringLiteral("Width"));
    ASSERT_TRUE(width && width->PropControl);
    // The switch is read on the control's parent, the row. In Qt a disabled parent disables its
    // children too, so the control follows its row.
    QWidget *row = qobject_cast<QWidget *>(width->PropControl)->parentWidget();
    ASSERT_TRUE(row->isEnabled());
    worker->ComEnableChangeFromInspector(b1, QStringLiteral("Width"), false);
    EXPECT_FALSE(row->isEnabled());
    // Switching on again shows that the first call did not disable the row for good.
    worker->ComEnableChangeFromInspector(b1, QStringLiteral("Width"), true);
    EXPECT_TRUE(row->isEnabled());
}

// Selects two buttons with a lock state that goes off, on and off again, and reads the Width and
// Height rows after each new selection.
TEST_F(MainEditorRelaysTest, SeveralComponentsOfFixedSizeOfferNoSizeToType)
{
    TFrm_Main &w = OpenWith({QStringLiteral("B1"), QStringLiteral("B2")});
    TZorvPageWorker *worker = w.PageWorker();
    TZorvPropPanelContainer *panel = w.FPropPanelContainer;
    auto rowOf = [panel](const char *AProp) {
        // Asked anew for each selection instead of keeping the row. A missing property or control
        // gives null, which the loop asserts against before using the row.
        TZorvPropObject *o = panel->SizePanel()->Builder()->FindPropObject(QString::fromLatin1(AProp));
        return o && o->PropControl ? qobject_cast<QWidget *>(o->PropControl)->parentWidget() : nullptr;
    };
    struct Case { bool Locked; bool Enabled; };
    for (const Case c : {Case{false, true}, Case{true, false}, Case{false, true}}) {
        Com(w, "B1")->SetSizeLocked(c.Locked);
        Com(w, "B2")->SetSizeLocked(c.Locked);
        // The buttons lie between y 100 and 230 near the left, so this point is empty page.
        // Clicking it drops the old selection, and the next clicks build a new one under the
        // changed lock.
        QTest::mouseClick(worker->viewport(), Qt::LeftButton, {},
                          worker->mapFromScene(worker->Content()->mapToScene(QPointF(700, 600))));
        ClickOn(worker, Com(w, "B1"));
        const QPointF b2 = Com(w, "B2")->mapToScene(Com(w, "B2")->boundingRect().center());
        QTest::mouseClick(worker->viewport(), Qt::LeftButton, Qt::ShiftModifier, worker->mapFromScene(b2));
        QCoreApplication::processEvents();
        ASSERT_EQ(worker->RootGroup()->SelItems().size(), 2);
        for (const char *prop : {"Width", "Height"}) {
            QWidget *row = rowOf(prop);
            ASSERT_NE(row, nullptr) << prop;
            EXPECT_EQ(row->isEnabled(), c.Enabled) << prop << c.Locked;
        }
    }
}

// Both buttons start at the same x, so one press of the arrow key must report equal values to
// both.
TEST_F(MainEditorRelaysTest, AMovedSelectionTellsEachComponentTheFirstOnesValue)
{
    TFrm_Main &w = OpenWith({QStringLiteral("B1"), QStringLiteral("B2")});
    TZorvPageWorker *worker = w.PageWorker();
    ClickOn(worker, Com(w, "B1"));
    const QPointF b2 = Com(w, "B2")->mapToScene(Com(w, "B2")->boundingRect().center());
    QTest::mouseClick(worker->viewport(), Qt::LeftButton, Qt::ShiftModifier, worker->mapFromScene(b2));
    QCoreApplication::processEvents();
    ASSERT_EQ(worker->RootGroup()->SelItems().size(), 2);
    QHash<QString, QList<QVariant>> heard;
    // The handlers write into a local of this test, while the components belong to a window that
    // outlives it. That is why they are taken off again at the end.
    for (const char *id : {"B1", "B2"})
        Com(w, id)->OnPropChanged = [&heard, id](TZorvComponent *, const QString &AProp, const QVariant &AValue,
                                                 const QString &, const QVariant &, bool) {
            if (AProp == QLatin1String("X"))
                heard[QString::fromLatin1(id)] << AValue;
        };
    const double x = Com(w, "B1")->X();
    // The canvas has the keys: the arrow moves the selection.
    worker->setFocus();
    QTest::keyClick(&w, Qt::Key_Right);
    QCoreApplication::processEvents();
    // Asks for a move to the right without fixing how far one key press goes.
    ASSERT_GT(Com(w, "B1")->X(), x);
    // Must hold before last() is used below, since that needs a list with something in it.
    ASSERT_FALSE(heard.value(QStringLiteral("B1")).isEmpty());
    EXPECT_EQ(heard.value(QStringLiteral("B1")).last().toDouble(), Com(w, "B1")->X());
    // Compares whole lists, so B2 must have heard the same values in the same order and the same
    // number of times as B1.
    EXPECT_EQ(heard.value(QStringLiteral("B2")), heard.value(QStringLiteral("B1")));
    for (const char *id : {"B1", "B2"})
        Com(w, id)->OnPropChanged = nullptr;
}

// Opens a mobile project without components, so nothing on the page can lie over the button and
// take the click.
TEST_F(MainEditorRelaysTest, TheRotateButtonRunsTheWindowsCommand)
{
    TFrm_Main &w = OpenWith({}, MtMobile);
    TZorvPageWorker *worker = w.PageWorker();
    QGraphicsItem *button = worker->RotateButton();
    ASSERT_NE(button, nullptr);
    QAction *rotate = w.Action(QStringLiteral("Act_ChangeScreenOrint"));
    ASSERT_NE(rotate, nullptr);
    // A disabled QAction does not emit triggered, so the action is enabled by hand; the test is
    // about the path from the button to the command, not about when it is offered.
    rotate->setEnabled(true);
    QSignalSpy triggered(rotate, &QAction::triggered);
    QTest::mouseClick(worker->viewport(), Qt::LeftButton, {},
                      worker->mapFromScene(button->sceneBoundingRect().center()));
    // Exactly one, so a click that ran the command twice would fail as well.
    EXPECT_EQ(triggered.count(), 1);
}

} // namespace
