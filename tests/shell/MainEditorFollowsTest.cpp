// How the window keeps its companions in step with the page editor: the
// project tree's open page, the page panel's size rows, the link bars after a
// property set from a handle, a component's property rows, the link target's
// thumbnail, the guide lines' caption, and a remark typed through its command.
#include "MainWindowFixture.h"
#include <ZvLocalService.h>

#include "../editor/PageXmlHelpers.h"
#include "ZvLocalService.h"

#include <EnglishMessageTexts.h>
#include <TestSupport.h>

#include <components/UZorvComBase.h>
#include <components/UZorvPopupPanel.h>
#include <document/ZipFileEx.h>
#include <QPainter>
#include <QTest>
#include <components/UZorvGroup.h>
#include <controls/UAlert.h>
#include <document/UZorvAbstractDocument.h>
#include <document/UZorvLinksData.h>
#include <document/UZorvPageDocument_new.h>
#include <editor/ULinkBarList.h>
#include <editor/ULinkDragButtons.h>
#include <editor/ULinkDragManager.h>
#include <editor/UUndo.h>
#include <editor/UZorvPageWorker.h>
#include <editor/UZorvWorkArea.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvAlert.h>
#include <kinds/ZvKindsRegistration.h>
#include <panels/FramePageProperty.h>
#include <panels/UPageLinkPanel.h>
#include <panels/UZorvProjectTree.h>
#include <panels/UZorvTreeView.h>
#include <panels/UPropPanelContainer.h>
#include <panels/UZorvPropertyBuilder.h>
#include <panels/UZorvPropertyControl.h>
#include <panels/UZorvPropertyPanel.h>
#include <controls/VaskControls.h>
#include <controls/VaskSmallControls.h>
#include <shell/UMainEditorAnswers.h>

#include <QAction>
#include <QDebug>
#include <QApplication>
#include <QCheckBox>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QComboBox>
#include <QTimer>

namespace {

// Each test opens a project in the main window, sends Qt input events to the canvas, panels or
// ruler, and compares what a companion shows with what the page model holds. The helpers drain the
// event queue after their input, because the companions may be updated by queued work. ASSERT
// lines check that a step really took effect, so that the EXPECT lines after them test something.
class MainEditorFollowsTest : public zvtest::MainWindowFixture
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first and the component kinds are registered after it, still
        // before a test body opens a project that names kinds such as "Button" or "List".
        MainWindowFixture::SetUp();
        ZvRegisterKinds();
    }
    TEnglishMessageTexts English;

    /** A project of two pages, "Home" holding these components ("id" a button, "id:Kind" another kind). */
    TFrm_Main &OpenWith(const QStringList &AIDs, TZorvPlatform APlatform = MtWeb,
                        const std::function<void(TZorvDocument *)> &AMore = {})
    {
        QString xml;
        int y = 100;
        for (const QString &id : AIDs) {
            // Everything after the first colon is the kind, and the part before it is the id.
            // "L1:List" gives kind "List" and id "L1"; "B1" has no colon, so the kind is empty and
            // "Button" is used.
            const QString kind = id.section(QLatin1Char(':'), 1);
            xml += pagexml::SizedControl(id.section(QLatin1Char(':'), 0, 0),
                                         kind.isEmpty() ? QStringLiteral("Button") : kind, 0, 100, y, 120, 30);
            // Components stand in one column at x 100, a hundred apart: four of them get y 100,
            // 200, 300 and 400, so the last ends at (220, 430). Tests rely on the space right of
            // and below this column being empty.
            y += 100;
        }
        const QString file = MakeProject(QStringLiteral("follows.zv"), {"Home", "Next"},
                                         [xml, AMore](TZorvDocument *D) {
                                             // The same controls are appended to both pages, so
                                             // "Next" has a B1 of its own. A test that switches
                                             // the page must look the component up again instead
                                             // of keeping the pointer from "Home".
                                             for (TZorvPage *page : D->GetAllPages())
                                                 pagexml::AppendControls(page->PageDocument()->ControlsData(), xml);
                                             // The extra step runs once for the document, after
                                             // the controls are in. An empty std::function
                                             // converts to false, so tests that pass none skip it.
                                             if (AMore)
                                                 AMore(D);
                                         },
                                         APlatform);
        TFrm_Main &w = ShowWindow();
        w.OpenProjectFromFile(file, true);
        QCoreApplication::processEvents();
        return w;
    }
    TZorvComponent *Com(TFrm_Main &W, const char *AID)
    {
        // The lookup goes through the root group of the page the editor has now, so the same id
        // can give another object after a page change.
        return W.PageWorker()->RootGroup()->GetComByID(QString::fromLatin1(AID), false);
    }
    static QPoint ViewAt(TZorvPageWorker *AWorker, QPointF APagePoint)
    {
        // The point goes from page to scene coordinates through the content item and from there to
        // viewport pixels, so scrolling and zoom are taken into account. The result is rounded to
        // whole pixels, which is why drags are checked for growth more often than for exact sizes.
        return AWorker->mapFromScene(AWorker->Content()->mapToScene(APagePoint));
    }
    static void ClickOn(TZorvPageWorker *AWorker, TZorvComponent *ACom)
    {
        const QPointF scene = ACom->mapToScene(ACom->boundingRect().center());
        QTest::mouseClick(AWorker->viewport(), Qt::LeftButton, {}, AWorker->mapFromScene(scene));
        QCoreApplication::processEvents();
    }
    /** Clicks beside the page's components (nothing selected) and back on ACom, so that its bars are made anew. */
    static void SelectAgain(TZorvPageWorker *AWorker, TZorvComponent *ACom)
    {
        // Page point (700, 600) lies clear of the component column, which reaches no further than
        // (220, 430) with four buttons.
        QTest::mouseClick(AWorker->viewport(), Qt::LeftButton, {}, ViewAt(AWorker, QPointF(700, 600)));
        QCoreApplication::processEvents();
        ClickOn(AWorker, ACom);
    }
    /** A mouse event as the system delivers it (AButtons: held after it). */
    static void SendMouse(QWidget *AWidget, QEvent::Type AType, QPoint APos, Qt::MouseButtons AButtons)
    {
        // Qt expects no causing button on a move and the left one on a press or release, while
        // AButtons tells what is still down afterwards. A drag is therefore a press with
        // LeftButton, moves with LeftButton and a release with NoButton; a hover is a move with
        // NoButton.
        QMouseEvent e(AType, QPointF(APos), AWidget->mapToGlobal(QPointF(APos)),
                      AType == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, AButtons, Qt::NoModifier);
        QApplication::sendEvent(AWidget, &e);
        QCoreApplication::processEvents();
    }
    static void Enter(QWidget *AWidget)
    {
        // The event is sent straight to the widget and the real cursor stays where it is. No Leave
        // follows for the widget entered before, so a test must send that itself with Leave().
        const QPointF at(AWidget->width() / 2.0, AWidget->height() / 2.0);
        QEnterEvent e(at, at, AWidget->mapToGlobal(at));
        QApplication::sendEvent(AWidget, &e);
        QCoreApplication::processEvents();
    }
    static void Leave(QWidget *AWidget)
    {
        QEvent e(QEvent::Leave);
        QApplication::sendEvent(AWidget, &e);
        QCoreApplication::processEvents();
    }
    static int UndoSteps(TZorvPageWorker *AWorker)
    {
        // Without a current undo page the count is 0, so callers can compare counts before and
        // after a step without a check of their own.
        TUndoPage *page = AWorker->UndoManager()->CurrentPage();
        return page ? page->Count() : 0;
    }
    /** The row of a property in whichever section of the property panel shows it. */
    static TPropLayout *RowOf(TZorvPropPanelContainer *APanel, const char *AProp)
    {
        // Hidden sections and rows are searched too, since findChildren goes by parentage and not
        // by visibility. The row is the direct parent of the property's control; a section where
        // that parent is no TPropLayout is passed over, and null comes back when no section has
        // one.
        for (TZorvPropPanelBase *p : APanel->findChildren<TZorvPropPanelBase *>())
            if (TZorvPropObject *o = p->Builder()->FindPropObject(QString::fromLatin1(AProp)); o && o->PropControl)
                if (auto *row = qobject_cast<TPropLayout *>(qobject_cast<QWidget *>(o->PropControl)->parentWidget()))
                    return row;
        return nullptr;
    }
};

// Puts the editor and the tree out of step on purpose, then checks that loading leaves the tree
// alone while the first edit brings it to the edited page.
TEST_F(MainEditorFollowsTest, AChangeOnAPageTheTreeDoesNotShowOpensItThere)
{
    TFrm_Main &w = OpenWith({QStringLiteral("B1")});
    IProjectDisplay *tree = w.ProjectManager()->Display();
    TZorvPage *home = Doc()->GetAllPages().at(0), *next = Doc()->GetAllPages().at(1);
    ASSERT_EQ(tree->GetCurrentOpenPage(), home);
    // The editor is given another page than the tree's (as a page shown from elsewhere is).
    ASSERT_TRUE(ZvShowPageInWorkArea(w.WorkContainer(), next));
    QCoreApplication::processEvents();
    EXPECT_EQ(tree->GetCurrentOpenPage(), home) << "loading is no change";
    TZorvPageWorker *worker = w.PageWorker();
    // B1 is looked up after the switch, so this is the button of "Next". It has to be selected for
    // the arrow key to move it.
    ClickOn(worker, Com(w, "B1"));
    const double x = Com(w, "B1")->X();
    worker->setFocus();
    QTest::keyClick(&w, Qt::Key_Right);
    QCoreApplication::processEvents();
    // Without this check a key that reached nothing would look like a failure of the tree to
    // follow.
    ASSERT_GT(Com(w, "B1")->X(), x) << "the key moved the button";
    EXPECT_EQ(tree->GetCurrentOpenPage(), next);
    EXPECT_EQ(ShownPage(), QStringLiteral("Next"));
    // In step again: a change opens nothing, and the selection stays.
    ClickOn(worker, Com(w, "B1"));
    worker->setFocus();
    QTest::keyClick(&w, Qt::Key_Right);
    QCoreApplication::processEvents();
    EXPECT_EQ(tree->GetCurrentOpenPage(), next);
    EXPECT_EQ(worker->RootGroup()->SelItems().size(), 1);
}

TEST_F(MainEditorFollowsTest, APageResizedByItsGripShowsTheNewSizeInThePagePanel)
{
    TFrm_Main &w = OpenWith({}, MtDesktop, [](TZorvDocument *D) {
        // The size is set while the project is being made, so the window loads the page at 800 x
        // 600 and the size rows have a definite start.
        for (TZorvPage *page : D->GetAllPages())
            page->PageDocument()->SetPageSize(QSize(800, 600));
    });
    TZorvPageWorker *worker = w.PageWorker();
    TZorvPropPanelContainer *panel = w.FPropPanelContainer;
    ASSERT_TRUE(panel->isVisible());
    ASSERT_TRUE(panel->PagePropertyPanel() && panel->PagePropertyPanel()->isVisible());
    TFrame_PageProperty *rows = panel->PagePropertyPanel()->Content();
    const QSizeF size = worker->Content()->Size();
    // The page size is floating point while the rows hold whole numbers, hence the rounding on the
    // model's side here and after the drag.
    ASSERT_EQ(rows->Spn_Width->value(), qRound(size.width()));
    ASSERT_EQ(rows->Spn_Height->value(), qRound(size.height()));
    // The bottom-right corner of the page's frame, dragged 30 right and 20 down.
    const QPoint corner = ViewAt(worker, QPointF(size.width() + 4, size.height() + 4));
    SendMouse(worker->viewport(), QEvent::MouseButtonPress, corner, Qt::LeftButton);
    SendMouse(worker->viewport(), QEvent::MouseMove, corner + QPoint(30, 20), Qt::LeftButton);
    SendMouse(worker->viewport(), QEvent::MouseButtonRelease, corner + QPoint(30, 20), Qt::NoButton);
    const QSizeF now = worker->Content()->Size();
    // The drag of 30 by 20 is in viewport pixels, and their worth in page units depends on the
    // zoom. The test asks only for growth and then compares the rows with whatever size came out.
    ASSERT_GT(now.width(), size.width());
    ASSERT_GT(now.height(), size.height());
    EXPECT_EQ(rows->Spn_Width->value(), qRound(now.width()));
    EXPECT_EQ(rows->Spn_Height->value(), qRound(now.height()));
}

TEST_F(MainEditorFollowsTest, ALinkPropertySetFromAHandleHidesTheBarsUntilThePointerMoves)
{
    TFrm_Main &w = OpenWith({QStringLiteral("B1")});
    TZorvPageWorker *worker = w.PageWorker();
    TZorvComponent *b1 = Com(w, "B1");
    // The bars are made anew by a fresh selection, so the checks below start from one visible bar
    // for each link of B1.
    SelectAgain(worker, b1);
    TZorvLinkBarList &bars = LinkBarList(*worker);
    ASSERT_GE(b1->Links().Count(), 1);
    ASSERT_EQ(bars.Bars().size(), b1->Links().Count());
    ASSERT_TRUE(bars.Bars().first()->isVisible());
    TZorvLinkDragManager *m = w.LinkDragManager();
    // The handler is called directly in place of a handle being dragged, so it must be set before
    // the loop uses it.
    ASSERT_TRUE(m && m->OnLinkPropertyChange);
    // "Text" lays the selection out again, "Width" does not: both leave the bars hidden.
    for (const char *prop : {"Text", "Width"}) {
        const QVariant value = QLatin1String(prop) == QLatin1String("Text") ? QVariant(QStringLiteral("Longer text here"))
                                                                         : QVariant(200);
        m->OnLinkPropertyChange({b1}, QString::fromLatin1(prop), value, 0, false, nullptr, true);
        // A delayed layout of the bars comes and goes.
        ASSERT_TRUE(zvtest::WaitFor([&] { return !bars.IsLayoutDelayed(); })) << prop;
        ASSERT_EQ(bars.Bars().size(), b1->Links().Count()) << prop;
        for (TZorvLinkDragButtonBar *bar : bars.Bars())
            EXPECT_FALSE(bar->isVisible()) << prop;
        // A plain hover over an empty spot brings the bars back. It also restores the visible
        // state from which the second property starts.
        SendMouse(worker->viewport(), QEvent::MouseMove, ViewAt(worker, QPointF(600, 500)), Qt::NoButton);
        EXPECT_TRUE(bars.Bars().first()->isVisible()) << prop;
    }
}

TEST_F(MainEditorFollowsTest, AListsInterlaceSwitchShowsAndHidesItsColourRow)
{
    TFrm_Main &w = OpenWith({QStringLiteral("L1:List")});
    TZorvPageWorker *worker = w.PageWorker();
    TZorvComponent *list = Com(w, "L1");
    ASSERT_NE(list, nullptr);
    ClickOn(worker, list);
    TZorvPropPanelContainer *panel = w.FPropPanelContainer;
    // Both rows are looked up once and used through both rounds, and the colour row is found even
    // while it is hidden.
    TPropLayout *color = RowOf(panel, "InterlaceColor");
    TPropLayout *interlace = RowOf(panel, "IsInterlace");
    ASSERT_TRUE(color && interlace);
    auto *box = interlace->findChild<QCheckBox *>();
    ASSERT_NE(box, nullptr);
    // Two clicks cover both directions whatever state the list starts in, since each round
    // compares with the value read just before its click.
    for (int round = 0; round < 2; ++round) {
        const bool was = box->isChecked();
        QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
        QCoreApplication::processEvents();
        ASSERT_NE(box->isChecked(), was);
        EXPECT_EQ(list->GetComponentPropValue(QStringLiteral("IsInterlace")).toBool(), !was);
        // isVisibleTo asks whether the row would be seen if the panel were shown, so it tests the
        // row's own hiding and not the state of the window around it.
        EXPECT_EQ(color->isVisibleTo(panel), !was) << round;
    }
}

TEST_F(MainEditorFollowsTest, HoveringTheTargetLineShowsTheLinkedPageAndAClickOpensIt)
{
    TFrm_Main &w = OpenWith({QStringLiteral("B1")});
    TZorvPageWorker *worker = w.PageWorker();
    TZorvComponent *b1 = Com(w, "B1");
    TZorvPage *next = Doc()->GetAllPages().at(1);
    ASSERT_GE(b1->Links().Count(), 1);
    // The target is set on the model before the component is selected again, so the panel and the
    // bars are filled from a link that already leads to "Next".
    b1->Links().Items(0)->SetTargetPageID(next->ID());
    SelectAgain(worker, b1);
    TPageLinkPanel *section = w.FPropPanelContainer->PageLinkPanel();
    // The interaction tab with the new link's row chosen.
    const int row = 0;
    w.FPropPanelContainer->SwitchComPropChildPanel(PtInteraction, {});
    w.FPropPanelContainer->LinkListBox()->setCurrentRow(row);
    // The tab is switched to once more after the row was chosen, and the section must then hold
    // the link of that row, as the check on CurrentLink() confirms.
    w.FPropPanelContainer->SwitchComPropChildPanel(PtInteraction, {});
    QCoreApplication::processEvents();
    ASSERT_TRUE(section->isVisible());
    ASSERT_EQ(section->CurrentLink(), b1->Links().Items(row));
    TVasklabel *line = section->LinkSetBar()->Label();
    ASSERT_EQ(line->text(), next->Title());
    Enter(line);
    TZorvLinkTargetPageThumbPanel *thumb = LinkBarList(*worker).ThumbPanel();
    ASSERT_NE(thumb, nullptr);
    EXPECT_TRUE(thumb->isVisible());
    EXPECT_EQ(thumb->TargetPage(), next);
    EXPECT_EQ(thumb->LabelText(), next->Title());
    // Left of the target line, inside the window.
    EXPECT_LE(thumb->mapToGlobal(QPoint(thumb->width(), 0)).x(), section->LinkSetBar()->mapToGlobal(QPoint(0, 0)).x());
    EXPECT_GE(thumb->x(), 0);
    // Leaving the line for elsewhere puts it away (after a moment).
    Leave(line);
    // The thumbnail outlives the Leave for a moment. That delay is what gives the pointer time to
    // cross from the line to the thumbnail.
    EXPECT_TRUE(thumb->isVisible());
    ASSERT_TRUE(zvtest::WaitFor([&] { return !thumb->isVisible(); }));
    // Off the line and straight back: the thumbnail stays.
    Enter(line);
    ASSERT_TRUE(thumb->isVisible());
    Leave(line);
    Enter(line);
    // The wait is 100 ms longer than the hiding delay, so a hide still pending from the Leave
    // above would have run by now and would show as a failure.
    QTest::qWait(TMainEditorAnswers::ThumbLeaveDelayMs + 100);
    EXPECT_TRUE(thumb->isVisible());
    // On to the thumbnail: it stays, and a click there opens the page.
    Leave(line);
    // The thumbnail must be entered before the delay runs out; the wait after it proves that the
    // pending hide no longer applies.
    Enter(thumb);
    QTest::qWait(TMainEditorAnswers::ThumbLeaveDelayMs + 100);
    ASSERT_TRUE(thumb->isVisible());
    QTest::mouseClick(thumb, Qt::LeftButton, {}, thumb->rect().center());
    QCoreApplication::processEvents();
    EXPECT_EQ(ShownPage(), QStringLiteral("Next"));
    EXPECT_EQ(w.ProjectManager()->Display()->GetCurrentOpenPage(), next);
}

TEST_F(MainEditorFollowsTest, AGuideLineDraggedFromTheRulerOffersToHideTheLines)
{
    TFrm_Main &w = OpenWith({});
    TZorvPageWorkContainer *c = w.WorkContainer();
    QAction *guides = w.Action(QStringLiteral("Act_ShowGuideLines"));
    QAction *rulers = w.Action(QStringLiteral("Act_ShowRuler"));
    // Rulers and guide lines may be on or off at the start, so the same actions a user has bring
    // them to a known state: rulers shown, guide lines hidden.
    if (!c->IsShowRuler())
        rulers->trigger();
    if (c->IsShowGuideLines())
        guides->trigger();
    ASSERT_TRUE(c->IsShowRuler());
    ASSERT_FALSE(c->IsShowGuideLines());
    ASSERT_EQ(guides->text(), MessageTable[msgMainDisplayGuideLines]);
    TZorvPage *home = Doc()->GetAllPages().at(0);
    // The mark is cleared so that IsModified() being true at the end can come only from the guide
    // line.
    home->SetIsModified(false);
    QWidget *ruler = c->VertRuler();
    // Qt keeps sending the mouse to the widget where the button went down, so all three events go
    // to the ruler, in its own coordinates.
    SendMouse(ruler, QEvent::MouseButtonPress, QPoint(10, 100), Qt::LeftButton);
    SendMouse(ruler, QEvent::MouseMove, QPoint(10, 150), Qt::LeftButton);
    SendMouse(ruler, QEvent::MouseButtonRelease, QPoint(10, 150), Qt::NoButton);
    ASSERT_EQ(c->GuideLines().size(), 1u);
    EXPECT_TRUE(c->IsShowGuideLines());
    EXPECT_EQ(guides->text(), MessageTable[msgMainHideAllGuideLine]);
    EXPECT_TRUE(home->IsModified());
    // The document's list is optional, and its size may be asked for only once it is known to be
    // there.
    ASSERT_TRUE(home->PageDocument()->GuideLineValueList().has_value());
    EXPECT_EQ(home->PageDocument()->GuideLineValueList()->size(), 1);
}

TEST_F(MainEditorFollowsTest, ARemarkTypedThroughItsCommandIsOneUndoStep)
{
    TFrm_Main &w = OpenWith({QStringLiteral("B1")});
    TZorvPageWorker *worker = w.PageWorker();
    TZorvComponent *b1 = Com(w, "B1");
    ClickOn(worker, b1);
    // The real input box for this test (the fixture's scripted one is put back).
    TControlsAlertDisplay boxes;
    IAlertDisplay *previous = TAlert::SetDisplay(&boxes);
    // The destructor puts the old display back even when an ASSERT leaves the test early. As
    // putBack is declared after boxes it is destroyed first, so TAlert does not keep a pointer to
    // a display that is gone.
    struct TPutBack { IAlertDisplay *P; ~TPutBack() { TAlert::SetDisplay(P); } } putBack{previous};
    const int steps = UndoSteps(worker);
    bool typed = false;
    // The timer has to be started before the key is sent. The command opens a modal box and the
    // key call does not return until it closes, so this code must run inside the box's own event
    // loop.
    QTimer::singleShot(0, [&typed] {
        auto *box = qobject_cast<TFrm_Input *>(QApplication::activeModalWidget());
        if (!box)
            return;
        // The box has a multi-line and a single-line field, and the text goes to the memo when
        // that is the visible one.
        QWidget *edit = box->Memo && box->Memo->isVisible() ? static_cast<QWidget *>(box->Memo)
                                                                    : static_cast<QWidget *>(box->Edit);
        edit->setFocus();
        QTest::keyClicks(edit, QStringLiteral("Opens the cart"));
        typed = true;
        // Accepting the box ends its modal loop and lets the key call below return.
        box->ButtonOK()->click();
    });
    QTest::keyClick(static_cast<QWidget *>(worker), Qt::Key_M, Qt::ControlModifier);
    QCoreApplication::processEvents();
    ASSERT_TRUE(typed) << "the command asked for the remark";
    // The window is active again once the box has gone.
    w.activateWindow();
    QCoreApplication::processEvents();
    EXPECT_EQ(b1->RemarkText(), QStringLiteral("Opens the cart"));
    // The fourteen typed characters must count as one step, so one Ctrl+Z below has to take the
    // whole remark away.
    EXPECT_EQ(UndoSteps(worker), steps + 1);
    QTest::keyClick(static_cast<QWidget *>(worker), Qt::Key_Z, Qt::ControlModifier);
    QCoreApplication::processEvents();
    // A null QString equals an empty one, so this passes for a remark that is either unset or
    // empty.
    EXPECT_EQ(b1->RemarkText(), QString());
}

TEST_F(MainEditorFollowsTest, AGripDraggedPastTheOppositeCornerShowsTheNewPlaceInThePositionRows)
{
    // Each button 120 x 30 at (100, y); a grip dragged 60 beyond the edges across from it turns
    // the frame over, which moves the button's left or top edge.
    struct Case
    {
        // Each drag is the button's size plus 60. B1 goes from (100, 100) to (280, 190), which is
        // 60 past its right-bottom corner at (220, 130). B4 goes from (220, 430) to (40, 340),
        // which is 60 past its left-top corner at (100, 400).
        const char *ID;
        QPointF Grip; ///< in the button's coordinates
        QPointF By;   ///< how far it is dragged
    } cases[] = {{"B1", {0, 0}, {180, 90}},   // left-top past right-bottom
                 {"B2", {60, 0}, {0, 90}},    // top past bottom
                 {"B3", {0, 15}, {180, 0}},   // left past right
                 {"B4", {120, 30}, {-180, -90}}}; // right-bottom past left-top
    TFrm_Main &w = OpenWith({QStringLiteral("B1"), QStringLiteral("B2"), QStringLiteral("B3"), QStringLiteral("B4")});
    TZorvPageWorker *worker = w.PageWorker();
    TZorvPropPanelContainer *panel = w.FPropPanelContainer;
    // The row is looked up at every call, so no pointer is kept from one selected button to the
    // next. A missing row or an editor of another type gives null, which the ASSERT in the loop
    // catches.
    auto spin = [panel](const char *AProp) -> TVaskSpinBox * {
        TPropLayout *row = panel->PositionPanel()->RowOf(QString::fromLatin1(AProp));
        return row ? qobject_cast<TVaskSpinBox *>(row->Editor()) : nullptr;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ID);
        TZorvComponent *b = Com(w, c.ID);
        SelectAgain(worker, b);
        ASSERT_TRUE(spin("X") && spin("Y"));
        ASSERT_EQ(spin("X")->value(), b->X());
        const QPointF old = b->pos();
        // Both ends are worked out before the press, because pos() changes during the drag. Adding
        // the grip to pos() gives page coordinates since the buttons lie directly on the page.
        const QPoint grip = ViewAt(worker, b->pos() + c.Grip);
        const QPoint to = ViewAt(worker, b->pos() + c.Grip + c.By);
        // The pointer hovers over the grip before the press, as a real one would, and the drag
        // then goes by way of a point halfway.
        SendMouse(worker->viewport(), QEvent::MouseMove, grip, Qt::NoButton);
        SendMouse(worker->viewport(), QEvent::MouseButtonPress, grip, Qt::LeftButton);
        SendMouse(worker->viewport(), QEvent::MouseMove, (grip + to) / 2, Qt::LeftButton);
        SendMouse(worker->viewport(), QEvent::MouseMove, to, Qt::LeftButton);
        SendMouse(worker->viewport(), QEvent::MouseButtonRelease, to, Qt::NoButton);
        ASSERT_NE(b->pos(), old) << "the drag turned the button over";
        EXPECT_EQ(spin("X")->value(), b->X());
        EXPECT_EQ(spin("Y")->value(), b->Y());
    }
}

TEST_F(MainEditorFollowsTest, GripDragsUndoneBackToTheSavedPageLeaveNoMarkAndNoSizeTip)
{
    TFrm_Main &w = OpenWith({QStringLiteral("B1")});
    TZorvPageWorker *worker = w.PageWorker();
    TZorvPage *home = worker->CurrentPage();
    auto *tree = dynamic_cast<TZorvProjectTree *>(w.ProjectManager()->Display());
    ASSERT_TRUE(tree && home);
    TZorvTreeViewItem *row = tree->FindTreeViewItem(home);
    ASSERT_NE(row, nullptr);
    // The project was just loaded, so neither the page nor its row in the tree may carry a mark
    // yet; the undo steps must lead back to this state.
    ASSERT_FALSE(home->IsModified());
    TZorvComponent *b = Com(w, "B1");
    SelectAgain(worker, b);
    const QRectF saved(b->X(), b->Y(), b->Width(), b->Height());
    // The reference picture is taken with the button selected and no drag made, so the frame and
    // its grips are part of it.
    const QImage before = worker->viewport()->grab().toImage();
    // Twice the right-bottom grip dragged, 120 x 30 to 150 x 150, released where it ends.
    for (int i = 0; i < 2; ++i) {
        // The grip is found again for each drag because the corner moves: (220, 130) first, then
        // (235, 190), and it ends at (250, 250).
        const QPoint grip = ViewAt(worker, QPointF(b->X() + b->Width(), b->Y() + b->Height()));
        // The difference of two mapped points turns 15 by 60 page units into a pixel offset free
        // of the scroll position. Two drags give 120 + 2 x 15 = 150 and 30 + 2 x 60 = 150.
        const QPoint to = grip + ViewAt(worker, QPointF(15, 60)) - ViewAt(worker, QPointF(0, 0));
        SendMouse(worker->viewport(), QEvent::MouseMove, grip, Qt::NoButton);
        SendMouse(worker->viewport(), QEvent::MouseButtonPress, grip, Qt::LeftButton);
        SendMouse(worker->viewport(), QEvent::MouseMove, (grip + to) / 2, Qt::LeftButton);
        SendMouse(worker->viewport(), QEvent::MouseMove, to, Qt::LeftButton);
        SendMouse(worker->viewport(), QEvent::MouseButtonRelease, to, Qt::NoButton);
    }
    ASSERT_EQ(QSizeF(b->Width(), b->Height()), QSizeF(150, 150));
    ASSERT_TRUE(home->IsModified());
    for (int i = 0; i < 2; ++i) {
        worker->setFocus();
        QTest::keyClick(static_cast<QWidget *>(worker), Qt::Key_Z, Qt::ControlModifier);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(QRectF(b->X(), b->Y(), b->Width(), b->Height()), saved);
    EXPECT_FALSE(home->IsModified()) << "undone back to the save";
    EXPECT_FALSE(row->IsModified()) << "the tree's mark";
    // The pointer was left where the second drag ended, away from the frame as saved: from its
    // lower grips down over where the grown frame was, it looks as before the drags, with no
    // grip lit and no size tip.
    const QImage shot = worker->viewport()->grab().toImage();
    zvtest::SaveShot(shot, QStringLiteral("undo-to-saved.png"));
    // With the button saved at (100, 100) the area runs from (94, 104) to (256, 256). It starts
    // below the top grips and takes in (250, 250), where the pointer was left.
    const QRect area(ViewAt(worker, QPointF(saved.x() - 6, saved.y() + 4)),
                     ViewAt(worker, QPointF(saved.x() + 156, saved.y() + 156)));
    EXPECT_TRUE(shot.copy(area) == before.copy(area)) << "a grip is still lit or the size tip still drawn";
}

/** The hand-made phone project whose pages "Popups" and "Lists" are in older formats. */
TEST_F(MainEditorFollowsTest, APopupsContentGoesByItsOwnNameInTheOutlineAndTheEditingPath)
{
    const QString file = Dir.filePath(QStringLiteral("older-phone.zv"));
    // The stored project is a plain directory, so it is packed into a project file in the test's
    // own directory and the stored copy stays unchanged.
    TZipFileEx::ZipDirectoryContents(file, zvtest::DataPath(QStringLiteral("projects/older-phone")));
    TFrm_Main &w = ShowWindow();
    w.resize(1600, 1000);
    w.OpenProjectFromFile(file, true);
    ASSERT_EQ(ShownPage(), QStringLiteral("Popups"));
    TZorvPageWorker *worker = w.PageWorker();
    const QString unknown = MessageTable[msgUnknown];
    const QString name = MessageTable[msgComTitlePopupPanelContent];
    // The alert window read from the older page (its content made by reading), and a popup panel
    // placed now.
    TZorvComponent *panel = worker->RootGroup()->CreateNewCom(QStringLiteral("PopupPanel"), QPointF(300, 300), true, QString());
    ASSERT_NE(panel, nullptr);
    // The same checks run on a popup read from the file and on one made now, as their contents
    // come into being in different ways.
    for (TZorvComponent *popup : {Com(w, "P_ALERT"), panel}) {
        auto *p = qobject_cast<TZorvPopupPanelBase *>(popup);
        ASSERT_TRUE(p && p->Content());
        SCOPED_TRACE(p->TypeID().toStdString());
        // The designer double-clicks the popup: its content is edited.
        const QPoint at = worker->mapFromScene(p->mapToScene(p->boundingRect().center()));
        QTest::mouseClick(worker->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(worker->viewport(), Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
        EXPECT_EQ(worker->ActiveGroup(), p->Content()) << worker->ActiveGroup()->TypeID().toStdString();
        const QString chain = w.EditorAnswers()->Lab_GroupChain->text();
        EXPECT_FALSE(chain.contains(unknown)) << chain.toStdString();
        // The innermost group comes last in the chain, so the content's own name must end it, and
        // no part may fall back to the text for an unknown name.
        EXPECT_TRUE(chain.endsWith(name)) << chain.toStdString();
        // What the outline's row shows: the caption, and the kind's name after it when they differ.
        EXPECT_EQ(p->Content()->Caption(), name);
        EXPECT_EQ(p->Content()->GetDisplayName(), name);
        QTest::keyClick(static_cast<QWidget *>(worker), Qt::Key_Escape);
        QTest::keyClick(static_cast<QWidget *>(worker), Qt::Key_Escape);
        QCoreApplication::processEvents();
    }
}

TEST_F(MainEditorFollowsTest, AListOfAnOlderPageDrawsEachRowBetweenItsLines)
{
    const QString file = Dir.filePath(QStringLiteral("older-phone.zv"));
    TZipFileEx::ZipDirectoryContents(file, zvtest::DataPath(QStringLiteral("projects/older-phone")));
    TFrm_Main &w = ShowWindow();
    w.resize(1600, 1000);
    w.OpenProjectFromFile(file, true);
    TZorvPage *lists = nullptr;
    for (TZorvPage *p : Doc()->GetAllPages())
        if (p->Title() == QStringLiteral("Lists"))
            lists = p;
    ASSERT_NE(lists, nullptr);
    w.ProjectManager()->Display()->OpenPage(lists);
    QCoreApplication::processEvents();
    ASSERT_EQ(ShownPage(), QStringLiteral("Lists"));
    TZorvPageWorker *worker = w.PageWorker();
    TZorvComponent *list = Com(w, "L_LIST");
    ASSERT_NE(list, nullptr);
    // The list as the canvas draws it: its separators are grey lines across it, and no text
    // crosses one.
    const QRect at = worker->mapFromScene(list->sceneBoundingRect()).boundingRect().adjusted(2, 0, -2, 0);
    // RGB32 gives each pixel full opacity, as qRgb does, so the colours can be compared directly.
    const QImage img = worker->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32).copy(at);
    zvtest::SaveShot(img, QStringLiteral("older-list.png"));
    // Lines: rows of the picture whose every inner pixel is the separator colour.
    const QRgb separator = qRgb(0x66, 0x66, 0x66); // the border's colour, which the separators take
    QList<int> lines;
    int inked = 0; // text pixels on the rows of the lines
    for (int y = 2; y < img.height() - 2; ++y) {
        int same = 0;
        for (int x = 2; x < img.width() - 2; ++x)
            same += img.pixel(x, y) == separator;
        // A picture row counts as a line when more than three quarters of its inner pixels have
        // the separator colour. With a picture 204 wide that is more than 150 of 200; a row with
        // 180 is a line and adds its other 20 to the inked pixels.
        if (same > (img.width() - 4) * 3 / 4) {
            lines << y;
            inked += (img.width() - 4) - same;
        }
    }
    ASSERT_GE(lines.size(), 4) << "a line below every row";
    EXPECT_EQ(inked, 0) << "text drawn over the lines";
    EXPECT_GE(lines.first(), 14) << "the first row holds its text";
}

TEST_F(MainEditorFollowsTest, GroupingASelectionHoldingAMasterSaysWhyInTheStatusBar)
{
    const QString file = Dir.filePath(QStringLiteral("session.zv"));
    TZipFileEx::ZipDirectoryContents(file, zvtest::DataPath(QStringLiteral("projects/session")));
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    TZorvAbstractNode *home = Doc()->FindPageByID(QStringLiteral("B7500000-0000-4000-8000-000000000001"));
    ASSERT_NE(home, nullptr);
    w.ProjectManager()->Display()->OpenPage(dynamic_cast<TZorvPage *>(home));
    QCoreApplication::processEvents();
    ASSERT_EQ(ShownPage(), QStringLiteral("Home"));
    TZorvPageWorker *worker = w.PageWorker();
    // The count is taken before the command, so a group made in spite of the master would show as
    // a difference.
    const int count = worker->RootGroup()->GetComCount();
    // The header master and a button, picked with the pointer, Shift adding the second.
    ClickOn(worker, Com(w, "H_BTN"));
    // The header is clicked at a point in its own coordinates instead of its centre, and Shift
    // keeps the button selected.
    const QPointF header = Com(w, "HDR")->mapToScene(QPointF(600, 30));
    QTest::mouseClick(worker->viewport(), Qt::LeftButton, Qt::ShiftModifier, worker->mapFromScene(header));
    QCoreApplication::processEvents();
    // Both must be selected, or a refusal could have another cause than the master.
    ASSERT_EQ(worker->RootGroup()->SelItems().size(), 2);
    worker->setFocus();
    QTest::keyClick(static_cast<QWidget *>(worker), Qt::Key_G, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(worker->RootGroup()->GetComCount(), count) << "nothing grouped";
    EXPECT_EQ(w.EditorAnswers()->Tx_SelComName->text(), MessageTable[msgGroupRefusedForMaster]);
}

TEST_F(MainEditorFollowsTest, AnAutoSizedLabelsSizeRowsFollowItsFontGrowing)
{
    TFrm_Main &w = OpenWith({QStringLiteral("L1:Label")});
    TZorvPageWorker *worker = w.PageWorker();
    TZorvComponent *label = Com(w, "L1");
    ASSERT_TRUE(label && label->IsAutoSize());
    ClickOn(worker, label);
    TZorvPropPanelContainer *panel = w.FPropPanelContainer;
    // Goes through the sections and returns the first editor found for the property; rows without
    // an editor are passed over.
    auto editorOf = [panel](const char *AProp) -> QWidget * {
        for (TZorvPropPanelBase *p : panel->findChildren<TZorvPropPanelBase *>())
            if (TPropLayout *row = p->RowOf(QString::fromLatin1(AProp)); row && row->Editor())
                return row->Editor();
        return nullptr;
    };
    auto *width = qobject_cast<TVaskSpinBox *>(editorOf("Width"));
    auto *height = qobject_cast<TVaskSpinBox *>(editorOf("Height"));
    QWidget *font = editorOf("TextSize");
    ASSERT_TRUE(width && height && font);
    ASSERT_EQ(width->value(), label->Width());
    const QSizeF before(label->Width(), label->Height());
    // The font size typed in its row: 40.
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(font)) {
        spin->setFocus();
        // The old number is selected so that typing replaces it. Otherwise 40 would be added to
        // the digits already there, making 1240 out of 12, for instance.
        spin->selectAll();
        QTest::keyClicks(spin, QStringLiteral("40"));
        QTest::keyClick(spin, Qt::Key_Return);
    } else if (auto *combo = qobject_cast<QComboBox *>(font)) {
        // The size may also be edited in a combo box. Its line edit exists only while the box is
        // editable, so this is checked before the text is typed.
        ASSERT_TRUE(combo->isEditable());
        combo->setFocus();
        combo->lineEdit()->selectAll();
        QTest::keyClicks(combo->lineEdit(), QStringLiteral("40"));
        QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    } else {
        FAIL() << font->metaObject()->className();
    }
    QCoreApplication::processEvents();
    // grab() paints the viewport at once, so work done while drawing is finished before the sizes
    // are read, and the event loop then handles what the drawing queued.
    worker->viewport()->grab(); // drawn as the user sees it
    QCoreApplication::processEvents();
    ASSERT_EQ(label->property("TextSize").toInt(), 40);
    // The label itself must have grown first; rows that merely kept their old values would
    // otherwise agree with it.
    ASSERT_GT(label->Height(), before.height()) << "the label grew with its font";
    EXPECT_EQ(width->value(), label->Width());
    EXPECT_EQ(height->value(), label->Height());
}

} // namespace
