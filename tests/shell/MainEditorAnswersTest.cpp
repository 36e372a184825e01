// How the main window follows its page editor: the status line, the selection's
// name, the group chain, centring and zooming through the zoom box, the page
// lock, the page links' back link and skipping, guide lines across pages.
#include "MainWindowFixture.h"

#include "../editor/PageXmlHelpers.h"

#include <EnglishMessageTexts.h>
#include <TestSupport.h>

#include <components/UZorvComBase.h>
#include <components/UZorvGroup.h>
#include <document/UZorvDocument.h>
#include <document/UZorvLinksData.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvProjectManager.h>
#include <editor/UUndo.h>
#include <editor/UZorvPageWorker.h>
#include <editor/UZorvWorkArea.h>
#include <foundation/UMessageTable.h>
#include <shell/UMainEditorAnswers.h>
#include <QApplication>
#include <QTest>
#include <panels/UZorvPropertyControl.h>
#include <panels/UZorvPropertyPanel.h>
#include <panels/UPropPanelContainer.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QToolButton>

namespace {

using zvtest::MainWindowFixture;
// Adds a message text object to the main window fixture. GoogleTest builds a new fixture object
// for each test, so the member exists before the test body runs and goes away with it.
class MainEditorAnswersTest : public MainWindowFixture
{
protected:
    // Some tests compare with literal English texts such as "Saving large ...", others read
    // MessageTable.
    TEnglishMessageTexts English;
};
using pagexml::ControlWith;

// Returns a function for MakeProject that appends the given controls to the first page. Other
// pages of the project get nothing.
std::function<void(TZorvDocument *)> WithControls(const QString &AXml)
{
    // The XML is captured by value because the function runs after this call has returned, when a
    // string joined in the argument list could already be gone.
    return [AXml](TZorvDocument *D) {
        TZorvPage *page = D->GetAllPages().at(0);
        pagexml::AppendControls(page->PageDocument()->ControlsData(), AXml);
        page->SetIsModified(true);
    };
}

// Builds one control of fixed size, 80 x 30, so a test has to state just its place. Com("B1",
// "Button", 100, 100) covers 100 to 180 across and 100 to 130 down, and controls 100 pixels apart
// therefore do not touch.
QString Com(const char *AID, const char *AType, int AX, int AY)
{
    return pagexml::SizedControl(QString::fromLatin1(AID), QString::fromLatin1(AType), 0, AX, AY, 80, 30);
}

// The undo manager may have no current page; that counts as 0 steps, so a test can take the number
// before and after an action without checking for null itself.
int UndoSteps(TZorvPageWorker *AWorker)
{
    TUndoPage *page = AWorker->UndoManager()->CurrentPage();
    return page ? page->Count() : 0;
}

/** The project tree opens the page, as a click on its row does. */
void OpenPage(TFrm_Main &AWindow, TZorvPage *APage)
{
    // The pending events are handled before returning, so that callers can look at the new page's
    // state at once.
    AWindow.ProjectManager()->Display()->OpenPage(APage);
    QCoreApplication::processEvents();
}

/** A click at the middle of the component, through the editor's viewport. */
void ClickOn(TZorvPageWorker *AWorker, TZorvComponent *ACom, Qt::KeyboardModifiers AMods = {})
{
    // Maps the middle from the component to the scene and then to the viewport, so the click hits
    // at any zoom or scroll position as long as that point is in view. With Shift as the modifier,
    // the tests use it to add to the selection.
    const QPointF scene = ACom->mapToScene(ACom->boundingRect().center());
    QTest::mouseClick(AWorker->viewport(), Qt::LeftButton, AMods, AWorker->mapFromScene(scene));
    QCoreApplication::processEvents();
}

// Clicks the page where no control lies, which is how these tests clear a selection. The controls
// they place end at 480 across and 330 down at most, so the point (700, 600) is clear of them; a
// new control must keep away from it.
void ClickOnEmpty(TZorvPageWorker *AWorker)
{
    QTest::mouseClick(AWorker->viewport(), Qt::LeftButton, {},
                      AWorker->mapFromScene(AWorker->Content()->mapToScene(QPointF(700, 600))));
    QCoreApplication::processEvents();
}

// Runs one project per platform and compares the whole status text. A phone page shows its size
// with the multiplication sign, a web page with the letter x, and a blank sheet shows no size at
// all.
TEST_F(MainEditorAnswersTest, TheStatusLineNamesProjectPageAndSizeByPlatform)
{
    struct Case { TZorvPlatform Platform; const char *Expected; };
    const Case cases[] = {
        {MtMobile, "status - status - Home [ 375 \u00D7 667 ]"},
        {MtWeb, "status - status - Home [ 1200 x 800 ]"},
        {MtBlank, "status - status - Home"},
    };
    for (const Case &c : cases) {
        // The project name is part of the expected text, so each round uses the same file name.
        // That is why the file is removed at the end of the round.
        const QString file = MakeProject(QStringLiteral("status.zv"), {"Home"}, {}, c.Platform);
        TFrm_Main &w = ShowWindow();
        w.OpenProjectFromFile(file, true);
        ASSERT_NE(w.PageWorker(), nullptr);
        // The multiplication sign is not ASCII, so the expected text is read as UTF-8.
        EXPECT_EQ(w.Lab_PageWokeStatus->text(), QString::fromUtf8(c.Expected)) << int(c.Platform);
        // A small project shows no saving notice while it saves.
        w.DoProjectSaveEvent(evtBeforeSave, sstNormal);
        EXPECT_EQ(w.Lab_PageWokeStatus->text(), QString::fromUtf8(c.Expected)) << int(c.Platform);
        w.CloseProject(false);
        // The next platform starts with a window of its own; w must not be used after this.
        Window.reset();
        QFile::remove(file);
    }
}

// Sends the two save events by hand, without saving, and follows the status line from the notice
// back to the usual text.
TEST_F(MainEditorAnswersTest, ALargeProjectShowsTheSavingNotice)
{
    QStringList pages;
    // With 61 pages the notice appears, while the single page of the previous test stays below the
    // limit.
    for (int i = 0; i < 61; ++i)
        pages << QStringLiteral("P%1").arg(i);
    const QString file = MakeProject(QStringLiteral("large.zv"), pages);
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    w.DoProjectSaveEvent(evtBeforeSave, sstNormal);
    EXPECT_EQ(w.Lab_PageWokeStatus->text(), QStringLiteral("Saving large ..."));
    w.DoProjectSaveEvent(evtAfterSave, sstNormal);
    // Just the start of the text is compared, up to the bracket, so the test does not depend on
    // the default page size. P0 is the first page and the one shown after opening.
    EXPECT_TRUE(w.Lab_PageWokeStatus->text().startsWith(QStringLiteral("large - large - P0 [")));
}

// Follows the name label through one component, three of the same kind, a mixed pair and an empty
// selection. Components of one kind give their name with the count, different kinds the general
// word with the count.
TEST_F(MainEditorAnswersTest, TheSelectionNameFollowsClicksOnThePage)
{
    const QString file = MakeProject(QStringLiteral("sel.zv"), {"Home"},
                                     WithControls(Com("B1", "Button", 100, 100) + Com("B2", "Button", 100, 200) +
                                                  Com("B3", "Button", 100, 300) + Com("L1", "Label", 400, 100)));
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    TZorvPageWorker *worker = w.PageWorker();
    TZorvRootGroup *root = worker->RootGroup();
    QLabel *name = w.EditorAnswers()->Tx_SelComName;
    TZorvComponent *b1 = root->GetComByID(QStringLiteral("B1"), false);
    // Read before the caption changes, so it is the name of the kind that the label must go on
    // showing.
    const QString buttonName = b1->GetDisplayName();
    ASSERT_FALSE(buttonName.isEmpty());

    ClickOn(worker, b1);
    EXPECT_EQ(name->text(), buttonName);
    // The bar names the kind, also for a component the user gave a name of its own.
    b1->SetCaption(QStringLiteral("Submit order"));
    // The selection is cleared first, so the next click makes a new selection and the label has to
    // be filled again after the caption changed.
    ClickOnEmpty(worker);
    ClickOn(worker, b1);
    EXPECT_EQ(name->text(), buttonName);
    ClickOn(worker, root->GetComByID(QStringLiteral("B2"), false), Qt::ShiftModifier);
    ClickOn(worker, root->GetComByID(QStringLiteral("B3"), false), Qt::ShiftModifier);
    ASSERT_EQ(root->SelItems().size(), 3);
    EXPECT_EQ(name->text(), buttonName + QStringLiteral(" (3)"));
    zvtest::SaveShot(w.grab(), QStringLiteral("main-window-three-selected.png"));

    // Starts from an empty selection again; otherwise the Shift click on the label would extend
    // the three buttons and not make a pair.
    ClickOnEmpty(worker);
    ClickOn(worker, b1);
    ClickOn(worker, root->GetComByID(QStringLiteral("L1"), false), Qt::ShiftModifier);
    ASSERT_EQ(root->SelItems().size(), 2);
    // A button and a label have no kind in common, so no kind name is shown in front of the count.
    EXPECT_EQ(name->text(), QStringLiteral("Components (2)"));

    // A click on the empty page selects nothing.
    ClickOnEmpty(worker);
    EXPECT_TRUE(root->SelItems().isEmpty());
    EXPECT_EQ(name->text(), QString());
}

// Enters a group and leaves it again by direct calls, and checks that the chain label and the
// background button change together both ways.
TEST_F(MainEditorAnswersTest, TheGroupChainShowsWhileAGroupIsEdited)
{
    const QString file = MakeProject(
        QStringLiteral("chain.zv"), {"Home"},
        WithControls(pagexml::SizedControl(QStringLiteral("G"), QStringLiteral("__group__"), 0, 100, 100, 200, 100,
                                           Com("C1", "Button", 0, 0) + Com("C2", "Button", 100, 50))));
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    TZorvPageWorker *worker = w.PageWorker();
    TMainEditorAnswers *answers = w.EditorAnswers();
    // Outside a group the label holds one space, not an empty string, and the comparison is exact.
    EXPECT_EQ(answers->Lab_GroupChain->text(), QStringLiteral(" "));
    EXPECT_FALSE(answers->Btn_ShowEditGroupBackground->isEnabled());
    auto *group = qobject_cast<TZorvGroup *>(worker->RootGroup()->GetComByID(QStringLiteral("G"), false));
    ASSERT_NE(group, nullptr);
    worker->EditGroup(group, true);
    // Put together from the message table, outermost group first, so the expectation follows the
    // texts in use.
    EXPECT_EQ(answers->Lab_GroupChain->text(),
              MessageTable[msgRootGroup] + QStringLiteral(" > ") + MessageTable[msgGroup]);
    EXPECT_TRUE(answers->Btn_ShowEditGroupBackground->isEnabled());
    worker->EndEditAllGroup();
    EXPECT_EQ(answers->Lab_GroupChain->text(), QStringLiteral(" "));
    EXPECT_FALSE(answers->Btn_ShowEditGroupBackground->isEnabled());
}

// Enters a group by its keyboard shortcut and follows what the property panel is built for: both
// members on entering, one member after a click, and the page once the group is left.
TEST_F(MainEditorAnswersTest, AGroupEnteredByItsKeyShowsItsMembersPropertiesNeverAnEmptyPanel)
{
    const QString file = MakeProject(
        QStringLiteral("members.zv"), {"Home"},
        WithControls(pagexml::SizedControl(QStringLiteral("G"), QStringLiteral("__group__"), 0, 100, 100, 200, 100,
                                           Com("C1", "Button", 0, 0) + Com("C2", "Button", 100, 50))));
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    TZorvPageWorker *worker = w.PageWorker();
    ASSERT_NE(worker, nullptr);
    TZorvPropPanelContainer *panel = w.FPropPanelContainer;
    auto *group = qobject_cast<TZorvGroup *>(worker->RootGroup()->GetComByID(QStringLiteral("G"), false));
    ASSERT_NE(group, nullptr);
    ClickOn(worker, group);
    // Until the group is entered, a click within it selects the group as a whole. The shortcut
    // below acts on this selection.
    ASSERT_EQ(worker->RootGroup()->SelItems(), QList<TZorvComponent *>{group});
    // Sent to the widget holding the focus, so this also depends on the click above having brought
    // the focus to the editor.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
    QCoreApplication::processEvents();
    ASSERT_EQ(worker->ActiveGroup(), group) << "the key enters the group";
    ASSERT_TRUE(group->SelItems().isEmpty());
    // Nothing selected inside: the panel shows what the members have in common, and a value
    // typed there reaches both.
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(panel->LayoutProp()->isVisible());
    const QList<TZorvComponent *> members = group->Items();
    ASSERT_EQ(members.size(), 2);
    // The list comparison covers the order as well as the members.
    EXPECT_EQ(panel->CommonPropPanel()->Builder()->ComList(), members);
    int rows = 0;
    // A property may have no row, so the pointer is tested first. isVisibleTo asks whether the row
    // would show within the panel, whatever the state of the windows above it.
    for (const auto &o : panel->CommonPropPanel()->Builder()->PropObjects())
        if (TPropLayout *row = panel->CommonPropPanel()->RowOf(o->PropName()); row && row->isVisibleTo(panel))
            ++rows;
    // A lower bound, so that adding or dropping a single property of buttons need not change the
    // test.
    EXPECT_GT(rows, 3);
    zvtest::SaveShot(w.grab(), QStringLiteral("main-window-group-entered.png"));
    // A member clicked inside: its own properties.
    ClickOn(worker, members.first());
    EXPECT_EQ(panel->CommonPropPanel()->Builder()->ComList(), QList<TZorvComponent *>{members.first()});
    // Back on the page with nothing selected: the page's properties.
    worker->EndEditAllGroup();
    // Leaving the group can leave something selected on the page, and the page's own properties
    // are expected with nothing selected.
    worker->RootGroup()->SelNone(true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(panel->PagePropertyPanel()->isVisible());
}

/** The zoom box takes a typed percentage. */
void TypeZoom(TMainEditorAnswers *AAnswers, const QString &APercent)
{
    // The old text is selected so that the typed one replaces it, and Return is what makes the box
    // apply it.
    QLineEdit *edit = AAnswers->PercentComboEdit->lineEdit();
    edit->selectAll();
    QTest::keyClicks(edit, APercent);
    QTest::keyClick(edit, Qt::Key_Return);
    QCoreApplication::processEvents();
}

// Two pages of one phone project check two rules: after zooming, the portrait page stands centred
// across the view, and the landscape page is scrolled to its top.
TEST_F(MainEditorAnswersTest, AZoomedPhonePageIsCentredAndALandscapeOneMovedToTheTop)
{
    const QString file = MakeProject(QStringLiteral("zoom.zv"), {"Portrait", "Landscape"},
                                     [](TZorvDocument *D) {
                                         D->GetAllPages().at(1)->PageDocument()->SetScreenOrientation(MoLandscape);
                                     },
                                     MtMobile);
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    TZorvPageWorker *worker = w.PageWorker();
    TMainEditorAnswers *answers = w.EditorAnswers();
    TypeZoom(answers, QStringLiteral("50%"));
    ASSERT_DOUBLE_EQ(worker->ScaleValue(), 0.5);
    EXPECT_EQ(answers->PercentComboEdit->currentText(), QStringLiteral("50%"));
    const QRectF scene = worker->scene()->sceneRect();
    const QPointF left = worker->mapFromScene(scene.topLeft());
    // Half of what the scaled scene leaves free is the expected left margin. With a viewport 1000
    // wide and a scene 600 wide, that is (1000 - 300) / 2 = 350. One pixel of tolerance is given
    // because mapFromScene returns whole pixels.
    const double expected = (worker->viewport()->width() - scene.width() * 0.5) / 2;
    EXPECT_NEAR(left.x(), expected, 1.0);
    zvtest::SaveShot(w.grab(), QStringLiteral("main-window-phone-at-50.png"));

    OpenPage(w, Doc()->GetAllPages().at(1));
    TypeZoom(answers, QStringLiteral("400%"));
    ASSERT_DOUBLE_EQ(worker->ScaleValue(), 4.0);
    QScrollBar *v = worker->verticalScrollBar();
    // At 400% the page must be higher than the view, otherwise the bar has no range and the check
    // at the end would hold without any movement.
    ASSERT_GT(v->maximum(), v->minimum());
    // Scrolls to the very bottom, so that the bar reaches its minimum just by the next zoom moving
    // it there.
    v->setValue(v->maximum());
    TypeZoom(answers, QStringLiteral("300%"));
    EXPECT_EQ(v->value(), v->minimum());
}

// Makes the same SetPageLocked call twice with different project types. For the personal project
// it has no effect, for the team project it locks the page and clears the selection.
TEST_F(MainEditorAnswersTest, APersonalPageStaysEditableWhenLocked)
{
    const QString file = MakeProject(QStringLiteral("lock.zv"), {"Home"}, WithControls(Com("B1", "Button", 100, 100)));
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    TZorvPageWorker *worker = w.PageWorker();
    TZorvComponent *b1 = worker->RootGroup()->GetComByID(QStringLiteral("B1"), false);
    ClickOn(worker, b1);
    w.EditorAnswers()->SetPageLocked(true);
    EXPECT_FALSE(w.EditorAnswers()->PageIsLocked());
    EXPECT_TRUE(worker->IsPageEditable());
    EXPECT_EQ(worker->RootGroup()->SelItems().size(), 1);
    // A team page is locked, and the selection goes.
    CurrentProjectType = ptTeamProject;
    w.EditorAnswers()->SetPageLocked(true);
    EXPECT_TRUE(w.EditorAnswers()->PageIsLocked());
    EXPECT_TRUE(worker->RootGroup()->SelItems().isEmpty());
}

// Calls CreateGoBackLink twice on the same link, with the prompt first cancelled and then
// confirmed, and compares the stored links and the number of undo steps after both.
TEST_F(MainEditorAnswersTest, AGoBackLinkIsOneStepAndTheClosedPromptChangesNothing)
{
    const QString file = MakeProject(QStringLiteral("back.zv"), {"Home", "Next"},
                                     WithControls(Com("B1", "Button", 100, 100)));
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    TZorvPageWorker *worker = w.PageWorker();
    TZorvComponent *b1 = worker->RootGroup()->GetComByID(QStringLiteral("B1"), false);
    ClickOn(worker, b1);
    TZorvLink *link = b1->Links().Add();
    link->SetTargetPageID(Doc()->GetAllPages().at(1)->ID());
    link->Title = QStringLiteral("Next");
    // Taken once the link is complete. The same text serves as the expectation after the cancelled
    // prompt and after the undo.
    const QString before = b1->GetLinkListXMLStr();
    // Counted after the link has been set up, so whatever the setup recorded is not included in
    // the comparison.
    const int steps = UndoSteps(worker);

    // The answer is laid down in advance, as the call below opens its prompt and needs the reply
    // while it runs.
    Boxes.Answers = {arCancel};
    w.EditorAnswers()->CreateGoBackLink(b1, link);
    EXPECT_EQ(b1->GetLinkListXMLStr(), before);
    EXPECT_EQ(UndoSteps(worker), steps);

    Boxes.Answers = {arOk};
    w.EditorAnswers()->CreateGoBackLink(b1, link);
    // The link object is changed in place: the page ID gives way to the back command, and the
    // title that named the old page is cleared.
    EXPECT_EQ(link->TargetPageID(), QStringLiteral("command:back"));
    EXPECT_TRUE(link->Title.isEmpty());
    EXPECT_EQ(UndoSteps(worker), steps + 1);
    // A single undo must bring back the whole former link list, which shows that target and title
    // were changed in one step.
    worker->UndoManager()->Undo();
    EXPECT_EQ(b1->GetLinkListXMLStr(), before);
}

// Tries an empty target, a page ID that does not exist and an existing page in turn. The recorded
// message texts add up across the calls, so the expected count goes 1, 2 and stays at 2.
TEST_F(MainEditorAnswersTest, SkippingToAMissingPageAlertsAndOpensNothing)
{
    const QString file = MakeProject(QStringLiteral("skip.zv"), {"Home", "Next"},
                                     WithControls(Com("B1", "Button", 100, 100)));
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    TZorvPageWorker *worker = w.PageWorker();
    TZorvComponent *b1 = worker->RootGroup()->GetComByID(QStringLiteral("B1"), false);
    TZorvLink *gone = b1->Links().Add();
    // No page of the project has this ID, so the link stands for one whose page was deleted.
    gone->SetTargetPageID(QStringLiteral("gone"));
    // An empty target: told, and nothing opens.
    w.EditorAnswers()->SkipToTargetPage(QStringLiteral("B1"), QString());
    ASSERT_EQ(Boxes.Texts.size(), 1);
    EXPECT_EQ(Boxes.Texts.first(), MessageTable[msgPreviewPageNotExist]);
    EXPECT_EQ(ShownPage(), QStringLiteral("Home"));
    // A page that went: told, and the link keeps its target for the user to fix.
    w.EditorAnswers()->SkipToTargetPage(QStringLiteral("B1"), QStringLiteral("gone"));
    EXPECT_EQ(Boxes.Texts.size(), 2);
    // The failed skip must not clear or redirect the link.
    EXPECT_EQ(gone->TargetPageID(), QStringLiteral("gone"));
    EXPECT_EQ(ShownPage(), QStringLiteral("Home"));
    // An existing page opens without a word.
    TZorvPage *next = Doc()->GetAllPages().at(1);
    w.EditorAnswers()->SkipToTargetPage(QStringLiteral("B1"), next->ID());
    EXPECT_EQ(ShownPage(), QStringLiteral("Next"));
    // Still two messages, so opening the existing page added none.
    EXPECT_EQ(Boxes.Texts.size(), 2);
}

// Guide lines belong to the page they were drawn on: the container's list empties on moving to the
// other page and is filled again on return.
TEST_F(MainEditorAnswersTest, GuideLinesSurviveAPageSwitch)
{
    const QString file = MakeProject(QStringLiteral("guides.zv"), {"Home", "Next"});
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    TZorvPageWorkContainer *c = w.WorkContainer();
    TGuideLineValue line;
    // A horizontal line at 120; the value is compared again after the round trip.
    line.IsHori = true;
    line.Value = 120;
    c->AddGuideLine(line, true);
    ASSERT_EQ(c->GuideLineValueList().size(), 1);
    OpenPage(w, Doc()->GetAllPages().at(1));
    // An empty list on the second page shows that the line is not shared between pages; without
    // this check a container that never changed its list would pass as well.
    EXPECT_TRUE(c->GuideLineValueList().isEmpty());
    OpenPage(w, Doc()->GetAllPages().at(0));
    ASSERT_EQ(c->GuideLineValueList().size(), 1);
    EXPECT_EQ(c->GuideLineValueList().first().Value, 120);
    // The action names what it would do next: hide while the lines are shown, display while they
    // are not. The state is read from the container, so the test holds for either setting.
    EXPECT_EQ(w.Action(QStringLiteral("Act_ShowGuideLines"))->text(),
              MessageTable[c->IsShowGuideLines() ? msgMainHideAllGuideLine : msgMainDisplayGuideLines]);
}

} // namespace
