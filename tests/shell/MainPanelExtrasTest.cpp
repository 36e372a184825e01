// The window's outline panel (it shows the open page, its header hides it, its
// splitter remembers its share), the centre tool bar kept centred over the work
// area, the export, sync and guide-line menus, the link-flag and
// group-background switches, the link animation of the link panel, the
// catalogue's search box and press, and the user-library events.
#include "MainWindowFixture.h"

#include "../editor/PageXmlHelpers.h"
#include "EnglishMessageTexts.h"
#include "TestSupport.h"

#include <components/UZorvComBase.h>
#include <document/UZorvDocument.h>
#include <document/UZorvProjectManager.h>
#include <foundation/UMessageTable.h>
#include <components/UZorvGroup.h>
#include <controls/VaskListBox.h>
#include <controls/VaskSearchEdit.h>
#include <document/UZorvLinksData.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvPages.h>
#include <editor/UZorvPageWorker.h>
#include <editor/UZorvWorkArea.h>
#include <foundation/UZorvaneOptions.h>
#include <interactions/UAnimate.h>
#include <kinds/ZvKindsRegistration.h>
#include <panels/UOutlineTree.h>
#include <panels/UPageLinkPanel.h>
#include <panels/UPropPanelContainer.h>
#include <controls/VaskSmallControls.h>
#include <panels/UZorvPropertyControl.h>
#include <panels/UZorvPropertyPanel.h>
#include <shell/UMainCommandServices.h>
#include <shell/UMainEditorAnswers.h>
#include <shell/UMainOutline.h>
#include <shell/UMainPlacing.h>
#include <shell/UMainPopupMenus.h>
#include <shell/UMainToolMenus.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace {

using zvtest::MainWindowFixture;

// Drives the main window with mouse, key and context-menu events and checks the panels, menus,
// options and document that result. Most tests start from a two-page project opened by Open, whose
// optional callback can put controls on the first page. Commands started from menus and buttons
// end in a recording service, installed in SetUp and taken out in TearDown, so a test reads their
// names where an export or a sync would otherwise run. The window and the tests share state
// through GetAppOption and CurrentProjectType. Panels may follow an action in a later turn of the
// event loop, so the helpers process events before results are read.
class TRecordingServices : public IMainCommandServices
{
public:
    // Names are appended, so order and repeats are kept: a test can compare the whole list to
    // prove that a click ran one command once, or look at the last entry alone.
    void Run(TFrm_Main &, const QString &AName) override { Ran << AName; }
    QStringList Ran;
};

// The XML of one control of 80 by 30 with its corner at AX, AY. Com("A", "Button", 10, 10) thus
// covers 10 to 90 across and 10 to 40 down, which the tests rely on when they aim at or around it.
QString Com(const char *AID, const char *AType, int AX, int AY)
{
    return pagexml::SizedControl(QString::fromLatin1(AID), QString::fromLatin1(AType), 0, AX, AY, 80, 30);
}

// Builds the callback for Open. The XML is captured by value, so the callback does not depend on
// how long the caller's string lives.
std::function<void(TZorvDocument *)> WithControls(const QString &AXml)
{
    return [AXml](TZorvDocument *D) {
        // The controls go to the first page, the one the tests find open; the project must hold at
        // least one page.
        TZorvPage *page = D->GetAllPages().at(0);
        pagexml::AppendControls(page->PageDocument()->ControlsData(), AXml);
        // The controls are written straight into the page's XML, so the page is marked as modified
        // by hand.
        page->SetIsModified(true);
    };
}

// GoogleTest makes a new fixture object for each test, so Services.Ran starts empty every time and
// one test's commands cannot show up in another's list.
class MainPanelExtrasTest : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ZvRegisterKinds();
        // The call returns the services that were in use, which TearDown puts back. It runs before
        // a test body shows the window, so the recorder is in place for the first command.
        FOldServices = SetMainCommandServices(&Services);
    }
    void TearDown() override
    {
        // The base teardown runs while the recorder is still installed. The old pointer must go
        // back before this object dies, because Services is a member of it and the installed
        // pointer would otherwise outlive what it points to.
        MainWindowFixture::TearDown();
        SetMainCommandServices(FOldServices);
    }
    // Creates the project file, shows the window and opens the file in it, in that order, then
    // lets posted events run so that the caller meets a window that has caught up. An empty AShape
    // adds nothing to the two pages.
    TFrm_Main &Open(const std::function<void(TZorvDocument *)> &AShape = {}, TZorvPlatform APlatform = MtWeb)
    {
        const QString file = MakeProject(QStringLiteral("extras.zv"), {"Home", "Second"}, AShape, APlatform);
        TFrm_Main &w = ShowWindow();
        w.OpenProjectFromFile(file, true);
        QCoreApplication::processEvents();
        return w;
    }
    TMainOutline *Outline() const { return Window->Outline(); }
    TMainToolMenus *Menus() const { return Window->ToolMenus(); }
    // The count of the outline's root item: 2 for a page with the controls A and B, 0 for an empty
    // page or a closed project.
    int OutlineRows() const { return Outline()->OutlineTree()->RootItem()->Count(); }
    TZorvPage *Page(int AIndex) const { return Doc()->GetAllPages().at(AIndex); }
    /** A right click as the platform reports it. */
    static void RightClick(QWidget *AWidget, QPoint APos)
    {
        // QTest sends its mouse events directly to the widget, and no context-menu event follows
        // from them, so one is built here with both the local and the screen position.
        QContextMenuEvent e(QContextMenuEvent::Mouse, APos, AWidget->mapToGlobal(APos));
        QApplication::sendEvent(AWidget, &e);
        QCoreApplication::processEvents();
    }
    // Looks through the menu's own actions by object name, not through its submenus, and clicks
    // the middle of the entry. The menu has to be open. A missing entry is a non-fatal failure:
    // the test is marked failed but goes on.
    static void ClickEntry(QMenu *AMenu, const QString &AActionName)
    {
        for (QAction *a : AMenu->actions())
            if (a->objectName() == AActionName) {
                QTest::mouseClick(AMenu, Qt::LeftButton, {}, AMenu->actionGeometry(a).center());
                QCoreApplication::processEvents();
                return;
            }
        ADD_FAILURE() << "no entry " << AActionName.toStdString();
    }

    TRecordingServices Services;
    TEnglishMessageTexts English;

private:
    // What SetMainCommandServices returned in SetUp; not owned here, just handed back in TearDown.
    IMainCommandServices *FOldServices = nullptr;
};

// ---- the outline ----------------------------------------------------------------------

namespace {

// The middle of the component in viewport pixels, taken through the scene so that the view's
// scroll position and scale are included. The point holds for the view as it is now, so it is
// worked out again for each click.
QPoint ViewPointOf(TZorvPageWorker *AWorker, TZorvComponent *ACom)
{
    return AWorker->mapFromScene(ACom->mapToScene(ACom->LocalRect().center()));
}

/** A number typed into an inspector box and taken with Return, as a user does. */
void TypeNumber(QAbstractSpinBox *ABox, const QString &AText)
{
    // Selecting all makes the typed digits replace the shown number; typed into a box that shows
    // 100, "40" would otherwise be added to the old text.
    ABox->setFocus();
    ABox->selectAll();
    QTest::keyClicks(ABox, AText);
    QTest::keyClick(ABox, Qt::Key_Return);
    QCoreApplication::processEvents();
}

} // namespace

/** Ctrl+A and clicks on the canvas of a page of mixed kinds: the outline marks exactly the
 *  selected rows, the inspector shows what the selection shares and an empty box where it
 *  differs, before and after edits, and the link section, which only one component shows,
 *  holds the one component clicked. */
TEST_F(MainPanelExtrasTest, ARightClickOnAnOutlineRowSelectsItAloneWhateverCameBefore)
{
    // A and B stand one above the other at the left, while C lies apart to the right and below, so
    // a frame can take in the first two and leave C out.
    TFrm_Main &w = Open(WithControls(Com("A", "Button", 10, 10) + Com("B", "Label", 10, 100) +
                                     Com("C", "TextInput", 200, 200)));
    TZorvPageWorker *worker = w.PageWorker();
    TZorvGroup *root = worker->RootGroup();
    TZorvComponent *a = root->GetComByID(QStringLiteral("A"), false);
    TZorvComponent *b = root->GetComByID(QStringLiteral("B"), false);
    TZorvComponent *c = root->GetComByID(QStringLiteral("C"), false);
    ASSERT_TRUE(a && b && c);
    TOutlineTreeView *outline = Outline()->OutlineTree();
    QWidget *rows = outline->ScrollArea()->viewport();
    // Looks the row up on every call, so a rebuilt or moved row is still hit. A component without
    // a row gives the point (0, 0).
    auto rowPoint = [&](TZorvComponent *ACom) {
        TOutlineTreeItem *item = outline->RootItem()->FindItemByCom(ACom);
        return item ? outline->ItemRect(item).center() : QPoint();
    };
    // Collects the marked components in the fixed order A, B, C, whatever order they were selected
    // in, so the result can be compared with a plain list.
    auto marks = [&] {
        QList<TZorvComponent *> marked;
        for (TZorvComponent *com : {a, b, c})
            if (TOutlineTreeItem *item = outline->RootItem()->FindItemByCom(com); item && item->IsSelected())
                marked << com;
        return marked;
    };
    auto clickOnPage = [&](QPoint AAt, Qt::KeyboardModifiers AKeys = {}) {
        QTest::mouseClick(worker->viewport(), Qt::LeftButton, AKeys, AAt);
        QCoreApplication::processEvents();
    };
    // A spot on the page clear of all three controls; the lowest of them, C, ends at y 230.
    const QPoint empty = worker->mapFromScene(worker->Content()->mapToScene(QPointF(300, 600)));
    const struct
    {
        const char *Name;
        std::function<void()> Do;
        // How many components the way must leave selected, checked before the right click.
        qsizetype Selected;
    } ways[] = {
        {"a click on A on the page", [&] { clickOnPage(ViewPointOf(worker, a)); }, 1},
        {"A and B Shift+clicked on the page",
         [&] {
             clickOnPage(ViewPointOf(worker, a));
             clickOnPage(ViewPointOf(worker, b), Qt::ShiftModifier);
         },
         2},
        {"A clicked and B Ctrl+clicked in the outline",
         [&] {
             QTest::mouseClick(rows, Qt::LeftButton, {}, rowPoint(a));
             QTest::mouseClick(rows, Qt::LeftButton, Qt::ControlModifier, rowPoint(b));
         },
         2},
        {"A and B framed by a drag on the page",
         [&] {
             // The press at (2, 2) lands beside A, so it starts a frame and does not move a
             // component. The frame to (150, 160) encloses A (10 to 90 by 10 to 40) and B (10 to
             // 90 by 100 to 130) but not C, which starts at 200.
             const QPoint from = worker->mapFromScene(worker->Content()->mapToScene(QPointF(2, 2)));
             const QPoint to = worker->mapFromScene(worker->Content()->mapToScene(QPointF(150, 160)));
             QTest::mousePress(worker->viewport(), Qt::LeftButton, {}, from);
             QTest::mouseMove(worker->viewport(), (from + to) / 2);
             QTest::mouseMove(worker->viewport(), to);
             QTest::mouseRelease(worker->viewport(), Qt::LeftButton, {}, to);
             QCoreApplication::processEvents();
         },
         2},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.Name);
        // The round before ended with C selected; the click on the empty page clears that, so each
        // way starts from no selection.
        clickOnPage(empty);
        way.Do();
        // The premise of the check: the way has really selected its one or two components and C is
        // not among them. Otherwise C being selected after the right click would prove nothing.
        ASSERT_EQ(root->SelItems().size(), way.Selected);
        ASSERT_FALSE(root->SelItems().contains(c));
        // The right click on C's row, as the system delivers it.
        const QPoint at = rowPoint(c);
        QTest::mousePress(rows, Qt::RightButton, {}, at);
        QContextMenuEvent e(QContextMenuEvent::Mouse, at, rows->mapToGlobal(at));
        QApplication::sendEvent(rows, &e);
        QTest::mouseRelease(rows, Qt::RightButton, {}, at);
        QMenu *menu = outline->ItemPopupMenu();
        // The menu may appear some turns after the event, so this waits up to ten seconds but goes
        // on as soon as the menu is visible.
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 10000));
        EXPECT_EQ(root->SelItems(), QList<TZorvComponent *>{c});
        EXPECT_EQ(marks(), QList<TZorvComponent *>{c});
        // Escape closes the menu without running an entry, and the selection must stay on C
        // afterwards.
        QTest::keyClick(menu, Qt::Key_Escape);
        QCoreApplication::processEvents();
        EXPECT_FALSE(menu->isVisible());
        EXPECT_EQ(root->SelItems(), QList<TZorvComponent *>{c});
        EXPECT_EQ(marks(), QList<TZorvComponent *>{c});
        // The popup has been in front; the main window is made active again before the next way
        // sends its clicks and keys.
        QApplication::setActiveWindow(&w);
    }
}

// Moves the selection from A to all three, to B, to all, to C and back to A. The steps build on
// each other: opacity starts at 100 everywhere, becomes 40 for all three, then 70 for B alone, so
// the order cannot be changed freely.
TEST_F(MainPanelExtrasTest, TheOutlineInspectorAndLinkSectionFollowSelectAllAndOneClick)
{
    TFrm_Main &w = Open(WithControls(Com("A", "Button", 10, 10) + Com("B", "Label", 10, 100) +
                                     Com("C", "TextInput", 200, 200)));
    TZorvPageWorker *worker = w.PageWorker();
    TZorvGroup *root = worker->RootGroup();
    TZorvComponent *a = root->GetComByID(QStringLiteral("A"), false);
    TZorvComponent *b = root->GetComByID(QStringLiteral("B"), false);
    TZorvComponent *c = root->GetComByID(QStringLiteral("C"), false);
    ASSERT_TRUE(a && b && c);
    TZorvPropPanelContainer *box = w.FPropPanelContainer;
    TOutlineTreeView *outline = Outline()->OutlineTree();
    // Finds the opacity box anew on each call, so no editor pointer is kept across a change of
    // selection. A missing or hidden row gives nullptr, which the callers assert against before
    // using the box.
    auto opacity = [&] {
        TPropLayout *row = box->CommonPropPanel()->RowOf(QStringLiteral("Alpha100"));
        return row && !row->isHidden() ? qobject_cast<TVaskSpinBox *>(row->Editor()) : nullptr;
    };
    // One flag per component in the order A, B, C, so {false, true, false} means that B alone is
    // marked. A component without a row counts as not marked.
    auto outlineMarks = [&] {
        QList<bool> marks;
        for (TZorvComponent *com : {a, b, c}) {
            TOutlineTreeItem *item = outline->RootItem()->FindItemByCom(com);
            marks << (item && item->IsSelected());
        }
        return marks;
    };
    // A press on a component of a selection of several keeps the several (to drag them): the
    // click on the empty page first chooses nothing.
    auto clickOn = [&](TZorvComponent *ACom) {
        const QPoint empty = worker->mapFromScene(worker->Content()->mapToScene(QPointF(600, 500)));
        QTest::mouseClick(worker->viewport(), Qt::LeftButton, {}, empty);
        QTest::mouseClick(worker->viewport(), Qt::LeftButton, {}, ViewPointOf(worker, ACom));
        QCoreApplication::processEvents();
    };
    auto selectAll = [&] {
        worker->setFocus();
        QTest::keyClick(worker, Qt::Key_A, Qt::ControlModifier);
        QCoreApplication::processEvents();
    };
    TPageLinkPanel *links = box->PageLinkPanel();
    // A row counts only while it has a PropObject. With several components selected this gives
    // nullptr, which is how the test sees that the link section shows no values.
    auto linkDuration = [&] {
        TPropLayout *row = links->LinkPropPanel()->RowOf(QStringLiteral("LinkAniDuration"));
        return row && row->PropObject ? qobject_cast<TVaskSpinBox *>(row->Editor()) : nullptr;
    };

    // One component: its own values, in the inspector and in the link section.
    a->Links().SetAnimateDuration(700);
    clickOn(a);
    ASSERT_EQ(root->SelItems(), QList<TZorvComponent *>{a});
    EXPECT_EQ(outlineMarks(), (QList<bool>{true, false, false}));
    ASSERT_TRUE(linkDuration());
    EXPECT_EQ(linkDuration()->value(), 700.0);

    selectAll();
    ASSERT_EQ(root->SelItems().size(), 3);
    EXPECT_EQ(outlineMarks(), (QList<bool>{true, true, true}));
    EXPECT_EQ(outline->MultiSelectedItems().size(), 3);
    ASSERT_TRUE(opacity());
    // A spin box has a number in value() even when it shows nothing, so the zvEmpty property is
    // what tells an empty box from a filled one. It is false here, where the three agree, and true
    // further down, where they differ.
    EXPECT_FALSE(opacity()->property("zvEmpty").toBool());
    EXPECT_EQ(opacity()->value(), 100.0) << "all three are opaque";
    EXPECT_EQ(linkDuration(), nullptr) << "several components show no link rows";

    // Typed for the three, it goes to each and the box shows it.
    TypeNumber(opacity(), QStringLiteral("40"));
    // The box counts in hundredths and the component from 0 to 1, so 40 becomes 0.4. The small
    // tolerance allows for floating-point rounding.
    for (TZorvComponent *com : {a, b, c})
        EXPECT_NEAR(com->opacity(), 0.4, 1e-6);
    ASSERT_TRUE(opacity());
    EXPECT_EQ(opacity()->value(), 40.0);
    EXPECT_FALSE(opacity()->property("zvEmpty").toBool());

    // One changed alone: the three now differ, and the box is empty.
    clickOn(b);
    ASSERT_EQ(root->SelItems(), QList<TZorvComponent *>{b});
    EXPECT_EQ(outlineMarks(), (QList<bool>{false, true, false}));
    ASSERT_TRUE(opacity());
    EXPECT_EQ(opacity()->value(), 40.0);
    TypeNumber(opacity(), QStringLiteral("70"));
    EXPECT_NEAR(b->opacity(), 0.7, 1e-6);
    selectAll();
    ASSERT_TRUE(opacity());
    EXPECT_TRUE(opacity()->property("zvEmpty").toBool()) << "40, 70 and 40 have no common value";

    // Back to one: the link section shows that one's own duration again.
    clickOn(c);
    ASSERT_EQ(root->SelItems(), QList<TZorvComponent *>{c});
    EXPECT_EQ(outlineMarks(), (QList<bool>{false, false, true}));
    ASSERT_TRUE(opacity());
    EXPECT_EQ(opacity()->value(), 40.0);
    ASSERT_TRUE(linkDuration());
    EXPECT_EQ(linkDuration()->value(), double(c->Links().AnimateDuration()));
    clickOn(a);
    ASSERT_TRUE(linkDuration());
    // The 700 given to A at the start is still there after the shared edits and the visits to the
    // other components.
    EXPECT_EQ(linkDuration()->value(), 700.0);
}


TEST_F(MainPanelExtrasTest, TheOutlineShowsTheOpenPageAndIsEmptiedBeforeAnotherLoads)
{
    TFrm_Main &w = Open(WithControls(Com("A", "Button", 10, 10) + Com("B", "Button", 10, 100)));
    ASSERT_TRUE(Outline());
    EXPECT_TRUE(Outline()->OutlineTree()->isVisible());
    EXPECT_TRUE(w.Lay_RightPanel->isAncestorOf(Outline()->OutlineTree()));
    QCoreApplication::processEvents();
    EXPECT_EQ(OutlineRows(), 2);
    // Another page: the old rows go before it loads, its own come after.
    TZorvPage *second = Page(1);
    // Set by the hook below at the moment between the old page and the new one; looking after
    // OpenPage returns could not tell when the rows went.
    bool emptiedFirst = false;
    TZorvPageWorker *worker = w.PageWorker();
    // The window's own handler is kept and called first inside the replacement, since replacing it
    // alone would cut the window off from the page change. The count is read right after it,
    // before the new page loads.
    auto before = worker->OnBeforePageLoad;
    worker->OnBeforePageLoad = [&](TZorvPageWorker *S, TZorvPage *P) {
        before(S, P);
        emptiedFirst = Outline()->OutlineTree()->RootItem()->Count() == 0;
    };
    w.ProjectManager()->Display()->OpenPage(second);
    QCoreApplication::processEvents();
    EXPECT_TRUE(emptiedFirst);
    // "Second" was made without controls, so no rows is its correct outline.
    EXPECT_EQ(OutlineRows(), 0);
    w.Placing().PlaceCatalogueCom(QStringLiteral("Button"), false, nullptr, 40, 40);
    QCoreApplication::processEvents();
    // A control placed on the open page adds its row without a page being loaded.
    EXPECT_EQ(OutlineRows(), 1);
    w.ProjectManager()->Display()->OpenPage(Page(0));
    QCoreApplication::processEvents();
    EXPECT_EQ(OutlineRows(), 2);
    // Closing the project leaves an empty outline.
    ASSERT_TRUE(w.CloseProject(false));
    EXPECT_EQ(OutlineRows(), 0);
}

// The expected heights worked out: 0.3 of 800 is 240. 0.3 of 500 is 150, which the default height
// raises to 200 and a stored share leaves alone. 0.99 of 800 would be 792 but is held at 740, 60
// less than the panel, the same as esMax gives. esMin gives 24, and so does a panel of 60, where
// taking off 60 leaves nothing.
TEST_F(MainPanelExtrasTest, TheOutlineHeightFollowsItsStateWithinTheSplittersLimits)
{
    struct Case { TLibsExpandState State; int Panel; float Ratio; bool Default; int Height; };
    for (const Case c : {Case{esNormal, 800, 0.3f, true, 240}, Case{esNormal, 500, 0.3f, true, 200},
                         Case{esNormal, 500, 0.3f, false, 150}, Case{esNormal, 800, 0.99f, false, 740},
                         Case{esMin, 800, 0.3f, true, 24}, Case{esMax, 800, 0.3f, true, 740},
                         Case{esNormal, 60, 0.3f, true, 24}})
        EXPECT_EQ(TMainOutline::OutlineHeightFor(c.State, c.Panel, c.Ratio, c.Default), c.Height)
            << int(c.State) << " " << c.Panel << " " << c.Ratio;
}

TEST_F(MainPanelExtrasTest, TheHeaderHidesAndRestoresTheOutlineAndADragRemembersItsShare)
{
    TFrm_Main &w = Open();
    TMainOutline *o = Outline();
    QCoreApplication::processEvents();
    const int panel = w.Lay_RightPanel->height();
    // A panel this tall leaves room for the 100-pixel drag at the end of the test.
    ASSERT_GT(panel, 400);
    // Reads the stored share and the default flag on each call, so the expectation follows the
    // options as they stand then. The panel height is taken once, since the window is not resized
    // here.
    auto expected = [&](TLibsExpandState AState) {
        const TMainLayoutData *d = GetAppOption()->MainView();
        return TMainOutline::OutlineHeightFor(AState, panel, d->OutlinePanelHeightRadio, d->OutlinePanelUseDefaultHeight);
    };
    EXPECT_EQ(w.Lay_Outline->height(), expected(esNormal));
    // isVisibleTo asks whether the icon would show if its header did, so the result does not
    // depend on the window around it. Exactly one of the two icons is expected at a time.
    EXPECT_TRUE(o->Img_Max->isVisibleTo(o->Rect_LayoutRight));
    EXPECT_FALSE(o->Img_Restore->isVisibleTo(o->Rect_LayoutRight));
    EXPECT_EQ(o->Rect_LayoutRight->property("ZvHint").toString(), QStringLiteral("Expand"));

    QTest::mouseClick(o->Rect_LayoutRight, Qt::LeftButton, {}, QPoint(30, 10));
    EXPECT_EQ(o->OutlineTree()->ExpandState(), esMin);
    EXPECT_EQ(GetAppOption()->MainView()->OutlinePanelExpandState, esMin);
    // 24 is the height of the esMin state, as in the table of the height test.
    EXPECT_EQ(w.Lay_Outline->height(), 24);
    // The title keeps its full height; the rows are put away.
    EXPECT_FALSE(o->OutlineTree()->ScrollArea()->isVisible());
    EXPECT_TRUE(o->Img_Restore->isVisibleTo(o->Rect_LayoutRight));
    EXPECT_FALSE(o->Img_Max->isVisibleTo(o->Rect_LayoutRight));
    EXPECT_EQ(o->Rect_LayoutRight->property("ZvHint").toString(), QStringLiteral("Restore"));

    QTest::mouseClick(o->Rect_LayoutRight, Qt::LeftButton, {}, QPoint(30, 10));
    EXPECT_EQ(o->OutlineTree()->ExpandState(), esNormal);
    EXPECT_EQ(w.Lay_Outline->height(), expected(esNormal));
    EXPECT_TRUE(o->OutlineTree()->ScrollArea()->isVisible());

    // The tree's own icon maximises it; the property panel keeps its room.
    QTest::mouseClick(o->OutlineTree()->ExpandIcon(), Qt::LeftButton);
    // The icon leads from esNormal to esMax, while a click on the header led to esMin; both come
    // back to esNormal on the second click.
    EXPECT_EQ(o->OutlineTree()->ExpandState(), esMax);
    EXPECT_EQ(w.Lay_Outline->height(), expected(esMax));
    EXPECT_EQ(o->OutlineTree()->ExpandIcon()->property("ZvHint").toString(), QStringLiteral("Restore"));
    QTest::mouseClick(o->OutlineTree()->ExpandIcon(), Qt::LeftButton);
    ASSERT_EQ(o->OutlineTree()->ExpandState(), esNormal);

    // Dragging the splitter 100 pixels up stores the outline's share of the panel.
    QSplitterHandle *handle = o->Splitter_OutlineTree->handle(1);
    const int old = w.Lay_Outline->height();
    const QPoint grip(handle->width() / 2, handle->height() / 2);
    QTest::mousePress(handle, Qt::LeftButton, {}, grip);
    // A splitter handle ignores a move without the left button held, so the event is built by hand
    // with that button in its state. The position is relative to the handle, so 100 pixels up is a
    // negative y.
    QMouseEvent move(QEvent::MouseMove, QPointF(grip - QPoint(0, 100)), handle->mapToGlobal(QPointF(grip - QPoint(0, 100))),
                     Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &move);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, grip - QPoint(0, 100));
    // The outline lies below the handle, so dragging up makes it taller by the full distance.
    EXPECT_EQ(w.Lay_Outline->height(), old + 100);
    EXPECT_FALSE(GetAppOption()->MainView()->OutlinePanelUseDefaultHeight);
    // The share is the new height over the panel's height: a panel of 800 with an outline dragged
    // from 240 to 340 would store 0.425. The default flag must be off as well, or the 200 minimum
    // of the default height would apply to the share.
    EXPECT_FLOAT_EQ(GetAppOption()->MainView()->OutlinePanelHeightRadio, float(old + 100) / float(panel));
}

// ---- the centre tool bar and its menus --------------------------------------------------

TEST_F(MainPanelExtrasTest, TheCentreToolbarStaysCentredOverTheWorkArea)
{
    TFrm_Main &w = Open();
    QWidget *bar = Menus()->Lay_Toolbar_center;
    QWidget *area = w.findChild<QWidget *>(QStringLiteral("Lay_WorkArea"));
    auto centred = [&](const char *AWhen) {
        QCoreApplication::processEvents();
        // Twice the midpoint, x * 2 + width, keeps the sum in whole numbers when a width is odd.
        // The allowed difference of 2 is therefore one real pixel.
        const int barMid = bar->mapTo(&w, QPoint(0, 0)).x() * 2 + bar->width();
        const int areaMid = area->mapTo(&w, QPoint(0, 0)).x() * 2 + area->width();
        EXPECT_LE(std::abs(barMid - areaMid), 2) << AWhen;
    };
    // The widths of the bar's parts, 342 in all. The last 18 belong to the sync menu button, which
    // is hidden at the end of the test.
    EXPECT_EQ(bar->width(), 36 + 72 + 120 + 96 + 18);
    centred("opened");
    w.resize(1500, 800);
    centred("widened");
    w.SetLeftPanelHidden(true);
    centred("left panel hidden");
    Menus()->Btn_SyncMenu->hide();
    QCoreApplication::processEvents();
    // With the button hidden the bar shrinks to 324 and leaves no gap, so it also has to move to
    // stay centred.
    EXPECT_EQ(bar->width(), 36 + 72 + 120 + 96);
    centred("a button hidden");
}

TEST_F(MainPanelExtrasTest, TheExportAndSyncButtonsOpenTheirMenusUnderThemAndTheEntriesRunTheCommands)
{
    TFrm_Main &w = Open();
    // Small enough for the menus to open where asked on the offscreen screen.
    w.resize(780, 560);
    QCoreApplication::processEvents();
    TMainToolMenus *m = Menus();
    struct Case { QToolButton *Button; QMenu *Menu; const char *Entry; };
    for (const Case &c : {Case{m->Btn_Export, m->Popup_Export, "Act_ExportHtml"},
                          Case{m->Btn_SyncMenu, m->Pop_ProjectSync, "MenuItem_CloudProjectSync"}}) {
        QTest::mouseClick(c.Button, Qt::LeftButton);
        QCoreApplication::processEvents();
        ASSERT_TRUE(c.Menu->isVisible()) << c.Entry;
        // The menu's top left corner must meet the button's bottom left corner exactly, both in
        // screen coordinates.
        EXPECT_EQ(c.Menu->pos(), c.Button->mapToGlobal(QPoint(0, c.Button->height()))) << c.Entry;
        ClickEntry(c.Menu, QString::fromLatin1(c.Entry));
        EXPECT_FALSE(c.Menu->isVisible());
        ASSERT_FALSE(Services.Ran.isEmpty());
    }
    // The whole list is compared, so a second run of either command would fail. The sync entry's
    // name and the command it runs differ, which is why both are spelled out.
    EXPECT_EQ(Services.Ran, (QStringList{"Act_ExportHtml", "Act_CloudProjectSync"}));
    // A team project's sync menu runs the team commands, with their captions.
    CurrentProjectType = ptTeamProject;
    struct Entry { const char *Name, *Team; };
    for (const Entry &e : {Entry{"MenuItem_CloudProjectSync", "Act_EnterpriseSync"},
                           Entry{"MenuItem_CloudProjectShare", "Act_EnterpriseShare"},
                           Entry{"MenuItem_CloudProjectHelp", "Act_EnterpriseHelp"}}) {
        // The project kind was changed by assignment alone, with no call to rebind anything, so
        // opening the menu must itself bring the captions and commands up to date. They are read
        // after it is open.
        QTest::mouseClick(m->Btn_SyncMenu, Qt::LeftButton);
        QCoreApplication::processEvents();
        ASSERT_TRUE(m->Pop_ProjectSync->isVisible());
        QAction *item = m->Pop_ProjectSync->findChild<QAction *>(QString::fromLatin1(e.Name));
        ASSERT_NE(item, nullptr) << e.Name;
        EXPECT_EQ(item->text(), w.Action(QString::fromLatin1(e.Team))->text()) << e.Name;
        ClickEntry(m->Pop_ProjectSync, QString::fromLatin1(e.Name));
        EXPECT_EQ(Services.Ran.last(), QString::fromLatin1(e.Team)) << e.Name;
    }
}

TEST_F(MainPanelExtrasTest, TheApplicationMenusExportAndCloudEntriesRunTheirCommands)
{
    TFrm_Main &w = ShowWindow();
    w.resize(780, 560);
    QCoreApplication::processEvents();
    // popup returns at once, unlike exec, so the test can go on and click in the open menu.
    auto open = [&w] {
        w.Mnu_App->popup(w.mapToGlobal(QPoint(10, 10)));
        QCoreApplication::processEvents();
        return w.Mnu_App->isVisible();
    };
    // No project: the export submenu is off; the cloud entry opens the user's cloud projects.
    ASSERT_TRUE(open());
    EXPECT_FALSE(w.Mu_Export->menuAction()->isEnabled());
    ASSERT_TRUE(zvtest::ClickMenuPath(w.Mnu_App, {QStringLiteral("Mu_CloudProject_Hot")}));
    EXPECT_EQ(Services.Ran, QStringList{QStringLiteral("Act_CloudProjectManage")});
    // With a project its export entries run the exports.
    const QString file = MakeProject(QStringLiteral("export.zv"), {"Home"});
    w.OpenProjectFromFile(file, true);
    QCoreApplication::processEvents();
    ASSERT_TRUE(open());
    EXPECT_TRUE(w.Mu_Export->menuAction()->isEnabled());
    // The picture is taken before the click, because choosing an entry closes the menu.
    zvtest::SaveShot(w.Mnu_App->grab(), QStringLiteral("application-menu.png"));
    ASSERT_TRUE(zvtest::ClickMenuPath(w.Mnu_App, {QStringLiteral("Mu_Export"), QStringLiteral("Act_ExportHtml")}));
    EXPECT_FALSE(w.Mnu_App->isVisible());
    EXPECT_EQ(Services.Ran.last(), QStringLiteral("Act_ExportHtml"));
    ASSERT_TRUE(open());
    ASSERT_TRUE(zvtest::ClickMenuPath(w.Mnu_App, {QStringLiteral("Mu_Export"), QStringLiteral("Act_PrintCurrentPage")}));
    EXPECT_EQ(Services.Ran.last(), QStringLiteral("Act_PrintCurrentPage"));
    // Closed again: off.
    w.CloseProject(false);
    ASSERT_TRUE(open());
    EXPECT_FALSE(w.Mu_Export->menuAction()->isEnabled());
    w.Mnu_App->close();
}

TEST_F(MainPanelExtrasTest, TheShareSyncAndTreeCloudEntriesRunTheCommandsOfTheProjectsKind)
{
    TFrm_Main &w = Open();
    TMainToolMenus *m = Menus();
    TMainPopupMenus *p = w.PopupMenus();
    auto hint = [](QWidget *AControl) { return AControl->property("ZvHint").toString(); };
    // The menu is opened by popup and not by a right click in the tree, so its entries are updated
    // by hand first. It is closed even when the entry could not be clicked, so the next call
    // starts with a closed menu.
    auto treeEntry = [&](const char *AName) {
        p->UpdateProjectMenu();
        p->Pop_Projects->popup(w.mapToGlobal(QPoint(20, 60)));
        QCoreApplication::processEvents();
        zvtest::SaveShot(p->Pop_Projects->grab(), QStringLiteral("tree-menu-%1.png").arg(QLatin1String(AName)));
        const bool ran = zvtest::ClickMenuPath(p->Pop_Projects, {QString::fromLatin1(AName)});
        p->Pop_Projects->close();
        return ran;
    };
    QAction *members = p->ProjectItem(QStringLiteral("Mu_ProjectContributors"));
    QAction *membersLine = p->ProjectItem(QStringLiteral("Mu_EnterpriseContributors"));
    ASSERT_TRUE(members && membersLine);
    struct Kind
    {
        TZorvProjectType Type;
        const char *Share, *Sync, *Revision, *Help;
    };
    for (const Kind &k : {Kind{ptPersonalProject, "Act_CloudProjectShare", "Act_CloudProjectSync",
                               "Act_CloudProjectVersion", "Act_CloudProjectHelp"},
                          Kind{ptTeamProject, "Act_EnterpriseShare", "Act_EnterpriseSync", "Act_EnterpriseRevision",
                               "Act_EnterpriseHelp"}}) {
        const std::string kind = k.Type == ptTeamProject ? "team" : "personal";
        CurrentProjectType = k.Type;
        // Rebinding comes first and the refresh second, so the enabled states and hints read below
        // belong to the commands of the kind just set.
        w.BindSyncActions();
        w.UpdateActionsNow();
        // The tool bar's buttons: their hints, and a click runs the command of the kind.
        EXPECT_EQ(hint(m->Btn_Share), MessageTable[msgCloudRelease]) << kind;
        EXPECT_EQ(hint(m->Btn_SyncProject), MessageTable[msgCloudSync] + QStringLiteral(" (Ctrl+F5)")) << kind;
        ASSERT_TRUE(m->Btn_Share->isEnabled()) << kind;
        QTest::mouseClick(m->Btn_Share, Qt::LeftButton);
        EXPECT_EQ(Services.Ran.last(), QString::fromLatin1(k.Share)) << kind;
        QTest::mouseClick(m->Btn_SyncProject, Qt::LeftButton);
        EXPECT_EQ(Services.Ran.last(), QString::fromLatin1(k.Sync)) << kind;
        // The tree menu's entries carry the captions of the commands they run.
        EXPECT_EQ(p->ProjectItem(QStringLiteral("Mu_ProjectPublish"))->text(), w.Action(QString::fromLatin1(k.Share))->text());
        EXPECT_EQ(p->ProjectItem(QStringLiteral("Mu_ProjectHelp"))->text(), w.Action(QString::fromLatin1(k.Help))->text());
        zvtest::SaveShot(m->Lay_Toolbar_center->grab(), QStringLiteral("centre-bar-%1.png").arg(QString::fromStdString(kind)));
        ASSERT_TRUE(treeEntry("Mu_ProjectPublish")) << kind;
        EXPECT_EQ(Services.Ran.last(), QString::fromLatin1(k.Share)) << kind;
        ASSERT_TRUE(treeEntry("Mu_ProjectHelp")) << kind;
        EXPECT_EQ(Services.Ran.last(), QString::fromLatin1(k.Help)) << kind;
        // Members: only a team project has them (off until the project was synced once).
        EXPECT_EQ(members->isVisible(), k.Type == ptTeamProject) << kind;
        EXPECT_EQ(membersLine->isVisible(), k.Type == ptTeamProject) << kind;
        if (k.Type == ptTeamProject) {
            EXPECT_EQ(members->text(), w.Action(QStringLiteral("Act_EnterpriseContributors"))->text());
            EXPECT_FALSE(members->isEnabled());
            EXPECT_FALSE(p->ProjectItem(QStringLiteral("Mu_ProjectRevision"))->isEnabled());
        } else {
            // Clicked for a personal project alone: for the team project the entry has just been
            // found disabled, and a click would run nothing.
            ASSERT_TRUE(treeEntry("Mu_ProjectRevision")) << kind;
            EXPECT_EQ(Services.Ran.last(), QString::fromLatin1(k.Revision)) << kind;
        }
    }
    // Back to a personal project: the members entry goes again.
    CurrentProjectType = ptPersonalProject;
    w.BindSyncActions();
    EXPECT_FALSE(members->isVisible());
    // Without a project the share button is off.
    w.CloseProject(false);
    w.UpdateActionsNow();
    EXPECT_FALSE(m->Btn_Share->isEnabled());
    // The count is compared, not the last name, since the last name would stay the same whether or
    // not the click ran anything new.
    const int ran = int(Services.Ran.size());
    QTest::mouseClick(m->Btn_Share, Qt::LeftButton);
    EXPECT_EQ(Services.Ran.size(), ran);
}

TEST_F(MainPanelExtrasTest, ARightClickOnAGuideLineOpensItsMenuWithTheLockEntryForThatLine)
{
    TFrm_Main &w = Open();
    TZorvPageWorkContainer *area = w.WorkContainer();
    area->SetIsShowGuideLines(true);
    TGuideLineValue g;
    g.IsHori = true; // a vertical line
    g.Value = 200;
    // The returned index identifies the line in the hit tests, as the current line and in
    // GuideLines().
    const int line = area->AddGuideLine(g, true);
    QCoreApplication::processEvents();
    QWidget *viewport = w.PageWorker()->viewport();
    // Searches the pixels along y 150 for the line, as its value of 200 is not a viewport
    // position. The loop stops at the first hit, and -1 is left when there is none.
    int x = -1;
    for (int i = 0; i < viewport->width() && x < 0; ++i)
        if (area->GuideLineAt(QPointF(i, 150)) == line)
            x = i;
    ASSERT_GE(x, 0);
    QMenu *menu = Menus()->Pop_GuideLine;
    for (const char *caption : {"Lock guideline", "Unlock guideline"}) {
        // Cleared before each right click, so the current line can become this one through the
        // click alone. The first round locks the line, which is why the second must offer to
        // unlock it.
        area->SetCurrentGuideLine(-1);
        RightClick(viewport, QPoint(x, 150));
        ASSERT_TRUE(menu->isVisible()) << caption;
        EXPECT_EQ(area->CurrentGuideLine(), line);
        EXPECT_EQ(w.Action(QStringLiteral("Act_LockGuideLine"))->text(), QString::fromLatin1(caption));
        ClickEntry(menu, QStringLiteral("Act_LockGuideLine"));
    }
    // Two locks and the line is free again; off the line the page menu opens.
    EXPECT_FALSE(area->GuideLines()[size_t(line)].IsLocked);
    // 40 pixels to the side is clear of the line's hit area, so the guide-line menu must stay
    // closed.
    RightClick(viewport, QPoint(x + 40, 150));
    EXPECT_FALSE(menu->isVisible());
    // The line's button on the ruler opens the same menu.
    area->SetIsShowRuler(true);
    QCoreApplication::processEvents();
    QWidget *ruler = area->HoriRuler();
    QPoint onButton(-1, -1);
    // The same search on the ruler, column by column, until a pixel belongs to this line's button.
    for (int i = 0; i < ruler->width() && onButton.x() < 0; ++i)
        for (int j = 0; j < ruler->height() && onButton.x() < 0; ++j)
            if (area->GuideLineButtonAt(true, QPointF(i, j)) == line)
                onButton = QPoint(i, j);
    ASSERT_GE(onButton.x(), 0);
    area->SetCurrentGuideLine(-1);
    RightClick(ruler, onButton);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(area->CurrentGuideLine(), line);
    menu->close();
}

// ---- the editor's switches ----------------------------------------------------------------

TEST_F(MainPanelExtrasTest, ARightClickOnARulerOffTheLinesOpensTheRulerMenu)
{
    TFrm_Main &w = Open();
    w.resize(780, 560);
    TZorvPageWorkContainer *area = w.WorkContainer();
    area->SetIsShowRuler(true);
    QCoreApplication::processEvents();
    // The test changes this option, so the value is kept and put back on the last line. The
    // guide-line state is kept to compare against, because it may start either way.
    const TZorvRulerMode mode = GetAppOption()->Worker()->RulerMode;
    const bool guides = area->IsShowGuideLines();
    QWidget *ruler = area->HoriRuler();
    ASSERT_TRUE(ruler && ruler->isVisible());
    QMenu *menu = Menus()->Pop_Ruler;
    const QPoint at(ruler->width() / 2, ruler->height() / 2);
    // A negative index means no guide line's button is at this point. On a button the right click
    // would open the guide-line menu instead.
    ASSERT_LT(area->GuideLineButtonAt(true, at), 0);
    // The unit.
    RightClick(ruler, at);
    ASSERT_TRUE(menu->isVisible());
    EXPECT_FALSE(Menus()->Pop_GuideLine->isVisible());
    zvtest::SaveShot(menu->grab(), QStringLiteral("ruler-menu.png"));
    QAction *showRuler = menu->findChild<QAction *>(QStringLiteral("MenuItem_ShowRuler"));
    QAction *showGuides = menu->findChild<QAction *>(QStringLiteral("MenuItem58"));
    ASSERT_TRUE(showRuler && showGuides);
    EXPECT_EQ(showRuler->text(), MessageTable[msgMainDisplayRuler]);
    EXPECT_EQ(showGuides->text(), MessageTable[msgMainDisplayGuideLines]);
    EXPECT_TRUE(showRuler->isEnabled());
    ClickEntry(menu, QStringLiteral("Act_RulerModePercent"));
    // The choice must reach both the ruler on screen and the stored option.
    EXPECT_EQ(area->RulerMode(), rmPercent);
    EXPECT_EQ(GetAppOption()->Worker()->RulerMode, rmPercent);
    // The guide lines.
    RightClick(ruler, at);
    ASSERT_TRUE(menu->isVisible());
    ClickEntry(menu, QStringLiteral("MenuItem58"));
    EXPECT_EQ(area->IsShowGuideLines(), !guides);
    // The rulers themselves.
    RightClick(ruler, at);
    ASSERT_TRUE(menu->isVisible());
    // This has to be the last of the three entries, since it hides the ruler that the right clicks
    // are made on.
    ClickEntry(menu, QStringLiteral("MenuItem_ShowRuler"));
    EXPECT_FALSE(area->IsShowRuler());
    EXPECT_FALSE(menu->isVisible());
    GetAppOption()->Worker()->RulerMode = mode;
}

TEST_F(MainPanelExtrasTest, TheLinkFlagSwitchHidesEveryComponentsFlagsAndFollowsTheOption)
{
    TFrm_Main &w = Open(WithControls(Com("A", "Button", 10, 10) + Com("B", "Button", 10, 100)));
    QToolButton *flag = Menus()->Btn_ShowComLinksFlag;
    ASSERT_TRUE(flag->isChecked());
    TZorvGroup *root = w.PageWorker()->RootGroup();
    // The switch starts on, so the first click turns the flags off and the second turns them on
    // again.
    for (bool shown : {false, true}) {
        QTest::mouseClick(flag, Qt::LeftButton);
        EXPECT_EQ(flag->isChecked(), shown);
        EXPECT_EQ(GetAppOption()->Worker()->IsShowComLinkFlag, shown);
        EXPECT_EQ(GetAppOption()->Worker()->IsShowComInteractiveTargetFlag, shown);
        for (TZorvComponent *c : root->Items()) {
            EXPECT_EQ(c->LinkFlagVisible(), shown);
            EXPECT_EQ(c->InteractiveFlagVisible(), shown);
        }
    }
    // The options changed elsewhere: the switch follows when the window is active again.
    GetAppOption()->Worker()->IsShowComLinkFlag = false;
    // Writing the option does not tell the button. The activation event, sent by hand here, is
    // what makes the window read the option again.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&w, &activate);
    EXPECT_FALSE(flag->isChecked());
}

TEST_F(MainPanelExtrasTest, TheGroupBackgroundSwitchSetsTheEditorsFreezeState)
{
    // The children's positions are relative to the group: C2 at (100, 50) ends at (180, 80),
    // inside the group's 200 by 100.
    TFrm_Main &w = Open(WithControls(pagexml::SizedControl(QStringLiteral("G"), QStringLiteral("__group__"), 0, 100, 100,
                                                           200, 100, Com("C1", "Button", 0, 0) + Com("C2", "Button", 100, 50))));
    TZorvPageWorker *worker = w.PageWorker();
    auto *group = qobject_cast<TZorvGroup *>(worker->RootGroup()->GetComByID(QStringLiteral("G"), false));
    ASSERT_NE(group, nullptr);
    // The group is opened for editing first, and the switch is then expected to be enabled and
    // checked.
    worker->EditGroup(group, true);
    QToolButton *bg = w.EditorAnswers()->Btn_ShowEditGroupBackground;
    ASSERT_TRUE(bg->isEnabled());
    ASSERT_TRUE(bg->isChecked());
    struct Case { bool Checked; TFreezeState State; };
    // Off gives FsInvisible and on gives FsLightVisible, and the same state is stored in the
    // options.
    for (const Case c : {Case{false, FsInvisible}, Case{true, FsLightVisible}}) {
        QTest::mouseClick(bg, Qt::LeftButton);
        EXPECT_EQ(bg->isChecked(), c.Checked);
        EXPECT_EQ(worker->FreezeState(), c.State);
        EXPECT_EQ(GetAppOption()->Worker()->GroupFreezeBgTransparency, c.State);
    }
}

TEST_F(MainPanelExtrasTest, ALinkAnimationChosenInTheLinkPanelGoesToEverySelectedComponent)
{
    TFrm_Main &w = Open(WithControls(Com("A", "Button", 10, 10) + Com("B", "Button", 10, 100) + Com("C", "Button", 10, 200)),
                        MtMobile);
    TZorvPageWorker *worker = w.PageWorker();
    TZorvGroup *root = worker->RootGroup();
    TZorvComponent *a = root->GetComByID(QStringLiteral("A"), false);
    TZorvComponent *b = root->GetComByID(QStringLiteral("B"), false);
    TZorvComponent *c = root->GetComByID(QStringLiteral("C"), false);
    // SelOneItem replaces the selection and AddComToSelItems extends it, so they must come in this
    // order. C stays out as the control case.
    root->SelOneItem(a);
    root->AddComToSelItems(b);
    QCoreApplication::processEvents();
    TAniSelector *picker = w.FPropPanelContainer->PageLinkPanel()->AniSelector();
    TAniSelectorItem *push = nullptr;
    for (TAniSelectorItem *i : picker->Items())
        if (i->AniType() == AmPushLeft)
            push = i;
    ASSERT_TRUE(push);
    // WithControls marked the page as modified, so the flag is cleared here; that it is set again
    // below then comes from the pick.
    w.PageWorker()->CurrentPage()->SetIsModified(false);
    QTest::mouseClick(push, Qt::LeftButton);
    EXPECT_EQ(a->Links().Animate(), AmPushLeft);
    EXPECT_EQ(b->Links().Animate(), AmPushLeft);
    EXPECT_NE(c->Links().Animate(), AmPushLeft);
    EXPECT_EQ(GetAppOption()->Worker()->LastLinkAnimateType, AmPushLeft);
    EXPECT_TRUE(worker->CurrentPage()->IsModified());
    // Nothing selected: nothing changes.
    GetAppOption()->Worker()->LastLinkAnimateType = AmNone;
    root->SelNone(true);
    QCoreApplication::processEvents();
    // The handler is called directly with the same item, so the case is covered whatever the
    // picker does with no selection. The option was reset to AmNone above, or the earlier
    // AmPushLeft would hide whether this call wrote it.
    w.FPropPanelContainer->PageLinkPanel()->OnAniSelectedChange(nullptr, push);
    EXPECT_EQ(GetAppOption()->Worker()->LastLinkAnimateType, AmNone);
}

// ---- the catalogue ------------------------------------------------------------------------

TEST_F(MainPanelExtrasTest, APressOnTheBasicListMarksThePageUntilTheButtonComesUp)
{
    TFrm_Main &w = Open();
    TVaskListBox *list = w.CatalogueLists().first();
    ASSERT_GT(list->count(), 0);
    const QPoint at = list->visualItemRect(list->item(0)).center();
    EXPECT_FALSE(w.IsPageDropLayerVisible());
    // Press and release are sent apart, because the layer is expected just between the two and a
    // whole click would leave no moment to look.
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, at);
    EXPECT_TRUE(w.IsPageDropLayerVisible());
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
    EXPECT_FALSE(w.IsPageDropLayerVisible());
}

TEST_F(MainPanelExtrasTest, AnEntryPickedInTheCatalogueSearchIsPlacedAtTheVisibleCorner)
{
    TFrm_Main &w = Open();
    TVaskSearchEdit *edit = w.Edt_SearchCom;
    ASSERT_TRUE(edit);
    ASSERT_TRUE(edit->isVisible());
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("button"));
    // Typing only starts a timer. Once that is confirmed, the timer is stopped and the search run
    // directly, so the test neither waits nor gets a second search later.
    ASSERT_TRUE(edit->SearchTimer()->isActive());
    edit->SearchTimer()->stop();
    edit->RunSearch();
    ASSERT_TRUE(edit->IsDropDownOpen());
    ASSERT_FALSE(edit->SearchResults().isEmpty());
    // The key is copied before the click, since picking an entry closes the drop-down it comes
    // from.
    const QString type = edit->SearchResults().first()->GetKey();
    TZorvGroup *root = w.PageWorker()->RootGroup();
    const qsizetype before = root->Items().size();
    // A point a little inside the first row, the one whose key was just kept.
    QTest::mouseClick(edit->ListView(), Qt::LeftButton, {}, edit->ListView()->ItemRect(0).topLeft() + QPoint(20, 5));
    QCoreApplication::processEvents();
    EXPECT_FALSE(edit->IsDropDownOpen());
    ASSERT_EQ(root->Items().size(), before + 1);
    // The new component is expected at the end of the group's items, with the type that was picked
    // and as the sole selection.
    TZorvComponent *placed = root->Items().last();
    EXPECT_EQ(placed->TypeID(), type);
    EXPECT_EQ(root->SelItems(), QList<TZorvComponent *>{placed});
}

} // namespace
