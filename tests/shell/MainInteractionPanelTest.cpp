// The interaction editor of the program's window: its target picker adds what the event
// dialog answers, opens inside the screen, and the editor follows every change of the
// interactions (undo, redo, a link handle dropped on a component) without a new selection.
#include "MainWindowFixture.h"

#include "../editor/PageXmlHelpers.h"
#include "ZvLocalService.h"

#include <EnglishMessageTexts.h>
#include <TestSupport.h>

#include <components/UZorvComBase.h>
#include <components/UZorvGroup.h>
#include <controls/VaskControls.h>
#include <controls/VaskTabButtons.h>
#include <document/UZorvInteractiveData.h>
#include <document/UZorvLinksData.h>
#include <document/ZipFileEx.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvPages.h>
#include <editor/UInteractiveTargetComSelector.h>
#include <editor/ULinkBarList.h>
#include <editor/ULinkDragButtons.h>
#include <editor/ULinkDragManager.h>
#include <editor/UUndo.h>
#include <editor/UZorvPageWorker.h>
#include <foundation_ui/ZvUiHelpers.h>
#include <interactions/FrameInteractivePanel.h>
#include <interactions/UAnimate.h>
#include <interactions/UInteractiveTargetComTreeSelector.h>
#include <kinds/ZvKindsRegistration.h>
#include <foundation/UAppRuntimeOptions.h>
#include <panels/UPageLinkPanel.h>
#include <panels/UZorvPropertyControl.h>
#include <panels/UZorvPropertyPanel.h>
#include <panels/UPropPanelContainer.h>
#include <panels/UZorvSimpleProject.h>
#include <panels/UZorvTreeView.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QScreen>
#include <QTest>
#include <QTimer>

namespace {

/** While it lives, the target selector answers every drop with a Move on click; it leaves
 *  the selector without an answer or a page worker, as it found it. */
struct TMoveOnClickAnswer
{
    TMoveOnClickAnswer()
    {
        InteractiveTargetSelector().SetAsk([](TZorvComponent *, TZorvComponent *, TInteractionChoice &AChoice) {
            AChoice.EventType = QStringLiteral("atClick");
            AChoice.CommandName = QStringLiteral("Move");
            return true;
        });
    }
    ~TMoveOnClickAnswer()
    {
        InteractiveTargetSelector().SetAsk({});
        InteractiveTargetSelector().SetPageWorker(nullptr);
    }
};

class MainInteractionPanelTest : public zvtest::MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        ZvRegisterKinds();
    }
    TEnglishMessageTexts English;

    /** A project whose first page holds the buttons "A" and "T". */
    TFrm_Main &Open()
    {
        const QString xml = pagexml::SizedControl(QStringLiteral("A"), QStringLiteral("Button"), 0, 100, 100, 80, 30) +
                            pagexml::SizedControl(QStringLiteral("T"), QStringLiteral("Button"), 1, 100, 200, 80, 30);
        const QString file = MakeProject(QStringLiteral("panel.zv"), {"Home"}, [xml](TZorvDocument *D) {
            TZorvPage *page = D->GetAllPages().at(0);
            pagexml::AppendControls(page->PageDocument()->ControlsData(), xml);
            page->SetIsModified(true);
        });
        TFrm_Main &w = ShowWindow();
        w.OpenProjectFromFile(file, true);
        return w;
    }
    TZorvComponent *Com(TFrm_Main &W, const char *AID)
    {
        return W.PageWorker()->RootGroup()->GetComByID(QString::fromLatin1(AID), false);
    }
    static void ClickOn(TZorvPageWorker *AWorker, TZorvComponent *ACom)
    {
        const QPointF scene = ACom->mapToScene(ACom->boundingRect().center());
        QTest::mouseClick(AWorker->viewport(), Qt::LeftButton, {}, AWorker->mapFromScene(scene));
        QCoreApplication::processEvents();
    }
    static int UndoSteps(TZorvPageWorker *AWorker)
    {
        TUndoPage *page = AWorker->UndoManager()->CurrentPage();
        return page ? page->Count() : 0;
    }
    static QStringList Texts(const QListWidget *L)
    {
        QStringList r;
        for (int i = 0; i < L->count(); ++i)
            r << L->item(i)->text();
        return r;
    }
    /** Selects ACom and shows the window's interaction tab. */
    TFrame_InteractivePanel *ShowInteractions(TFrm_Main &W, TZorvComponent *ACom)
    {
        ClickOn(W.PageWorker(), ACom);
        TZorvPropPanelContainer *box = W.FPropPanelContainer;
        QTest::mouseClick(box->SwitchBar()->Items()[1], Qt::LeftButton);
        QCoreApplication::processEvents();
        return box->InteractivePanel();
    }
    /** "+", then a double click on ATarget's row of the picker; the event dialog that
     *  follows is closed with Return. The picker's popup is handed to AOpened first. */
    void PickTarget(TFrame_InteractivePanel *APanel, TZorvComponent *ATarget,
                    const std::function<void(QWidget *)> &AOpened = {})
    {
        QTest::mouseClick(APanel->Btn_Add_Target, Qt::LeftButton);
        QPointer<TInteractiveComSelector> picker = APanel->TargetComSelector();
        ASSERT_TRUE(picker);
        ASSERT_TRUE(picker->PopupWidget()->isVisible());
        if (AOpened)
            AOpened(picker->PopupWidget());
        QCoreApplication::processEvents();
        QTreeWidgetItem *row = picker->Tree()->FindItem(ATarget);
        ASSERT_TRUE(row);
        const QPoint at = picker->Tree()->visualItemRect(row).center();
        bool dialogSeen = false;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (QWidget *dlg = QApplication::activeModalWidget()) {
                dialogSeen = true;
                QTest::keyClick(dlg, Qt::Key_Return);
            }
        });
        poll.start();
        QPointer<QWidget> viewport = picker->Tree()->viewport();
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, at);
        if (viewport)
            QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, at);
        ASSERT_TRUE(zvtest::WaitFor([&] { return dialogSeen && !QApplication::activeModalWidget(); }))
            << "the pick asks for event and command";
        poll.stop();
        QCoreApplication::processEvents();
    }
};

} // namespace

TEST_F(MainInteractionPanelTest, ThePickersPlusAsksAndAddsOneStepThatTheEditorShowsAndFollowsThroughUndoAndRedo)
{
    TFrm_Main &w = Open();
    TZorvPageWorker *worker = w.PageWorker();
    TZorvComponent *a = Com(w, "A");
    TZorvComponent *t = Com(w, "T");
    TFrame_InteractivePanel *panel = ShowInteractions(w, a);
    ASSERT_TRUE(panel->isVisible());
    EXPECT_TRUE(Texts(panel->Lst_Targets).isEmpty());
    TInteractiveEntry *entry = a->InteractiveEntries().Items(0);
    const int steps = UndoSteps(worker);

    PickTarget(panel, t);
    ASSERT_TRUE(entry->FindTarget(QStringLiteral("atClick"), QStringLiteral("T")));
    EXPECT_EQ(UndoSteps(worker), steps + 1);
    EXPECT_EQ(Texts(panel->Lst_Targets), QStringList{t->Caption()}) << "the editor shows what was added";

    // Undo and redo through the window's keys, the selection unchanged.
    w.activateWindow();
    QCoreApplication::processEvents();
    QTest::keyClick(static_cast<QWidget *>(worker), Qt::Key_Z, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_FALSE(entry->FindTarget(QStringLiteral("atClick"), QStringLiteral("T")));
    EXPECT_TRUE(Texts(panel->Lst_Targets).isEmpty()) << "undo";
    QTest::keyClick(static_cast<QWidget *>(worker), Qt::Key_Y, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_TRUE(entry->FindTarget(QStringLiteral("atClick"), QStringLiteral("T")));
    EXPECT_EQ(Texts(panel->Lst_Targets), QStringList{t->Caption()}) << "redo";
}

TEST_F(MainInteractionPanelTest, ALinkHandleDroppedOnAComponentShowsItsInteractionAtOnce)
{
    TFrm_Main &w = Open();
    TZorvComponent *a = Com(w, "A");
    TFrame_InteractivePanel *panel = ShowInteractions(w, a);
    ASSERT_TRUE(Texts(panel->Lst_Targets).isEmpty());
    const TMoveOnClickAnswer answer;
    // What the drop of a's link handle on t runs once the drop has been handled.
    TZorvLinkDragManager *m = w.LinkDragManager();
    m->OnInteractiveTargetSelect(m, a, a->InteractiveEntries().Items(0), QStringLiteral("T"), QString(), QVariant());
    QCoreApplication::processEvents();
    EXPECT_EQ(Texts(panel->Lst_Targets), QStringList{Com(w, "T")->Caption()});
}

TEST_F(MainInteractionPanelTest, ThePickerOpensInsideTheScreen)
{
    TFrm_Main &w = Open();
    TFrame_InteractivePanel *panel = ShowInteractions(w, Com(w, "A"));
    QScreen *screen = w.screen();
    ASSERT_NE(screen, nullptr);
    const QRect area = screen->availableGeometry();
    // Opened above its button, which sits near the screen's right edge and near its top.
    const QPoint button = panel->Btn_Add_Target->mapToGlobal(QPoint(0, 0));
    ASSERT_GT(button.x() + 300, area.right()) << "the case needs a button near the right edge";
    QRect opened;
    PickTarget(panel, Com(w, "T"), [&](QWidget *APopup) { opened = APopup->frameGeometry(); });
    EXPECT_TRUE(area.contains(opened)) << "area " << area.width() << "x" << area.height() << ": picker at "
                                       << opened.x() << "," << opened.y() << " " << opened.width() << "x"
                                       << opened.height();
}

TEST(PopupPlacement, APopupWantedBeyondAnyEdgeOfItsOwnersScreenOpensInsideIt)
{
    QWidget owner;
    owner.resize(200, 100);
    owner.show();
    QScreen *screen = owner.screen();
    ASSERT_NE(screen, nullptr);
    const QRect area = screen->availableGeometry();
    const QPoint wanted[] = {area.topLeft() - QPoint(50, 0),           area.topRight() + QPoint(-100, 0),
                             area.bottomLeft() + QPoint(0, -100),      area.bottomRight() - QPoint(100, 100),
                             area.topLeft() - QPoint(0, 300)};
    for (const QPoint &p : wanted) {
        QWidget popup(&owner, Qt::Popup);
        popup.resize(300, 250);
        MovePopupInsideScreen(&popup, p, &owner);
        popup.show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(area.contains(popup.frameGeometry())) << "wanted at " << p.x() << "," << p.y();
        EXPECT_TRUE(area.contains(popup.geometry())) << "wanted at " << p.x() << "," << p.y();
        popup.close();
    }
}

TEST(PopupPlacement, APopupIsMovedBackOverEachEdgeItWouldCross)
{
    const QRect area(100, 50, 1600, 900);
    const QSize size(300, 400);
    struct Case
    {
        QPoint Wanted, Placed;
    } cases[] = {
        {{500, 300}, {500, 300}},     // inside: where it was asked for
        {{1506, 300}, {1400, 300}},   // right edge
        {{20, 300}, {100, 300}},      // left edge
        {{500, 10}, {500, 50}},       // top edge
        {{500, 800}, {500, 550}},     // bottom edge
        {{1650, 900}, {1400, 550}},   // a corner
    };
    for (const Case &c : cases)
        EXPECT_EQ(FitPopupInside(area, c.Wanted, size), c.Placed) << c.Wanted.x() << "," << c.Wanted.y();
    // Larger than the area: its top-left stays inside.
    EXPECT_EQ(FitPopupInside(area, QPoint(900, 700), QSize(2000, 1000)), area.topLeft());
}

/** A page of an older format keeps an empty link list. Its components show the row, the
 *  interactions and the link handle of a new component; the handle's first use makes the
 *  link, and a page nobody edits is written back as it was read. */
TEST_F(MainInteractionPanelTest, ComponentsOfAnUpgradedOlderPageHaveTheInteractionsAndLinkHandleOfNewOnes)
{
    // A hand-made project whose page "Legacy" is in an older format without links or interactions.
    const QString file = Dir.filePath(QStringLiteral("legacy.zv"));
    TZipFileEx::ZipDirectoryContents(file, zvtest::DataPath(QStringLiteral("projects/legacy")));
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    ASSERT_EQ(ShownPage(), QStringLiteral("Legacy"));
    TZorvPageWorker *worker = w.PageWorker();
    TZorvPage *legacy = worker->CurrentPage();
    // What the program writes for the page as read and painted (a paint fits the default
    // areas to the component), before anything is looked at.
    worker->viewport()->grab();
    QCoreApplication::processEvents();
    auto storedControls = [&] {
        EXPECT_TRUE(worker->SavePageComsData(true));
        return pagexml::NodeXml(legacy->PageDocument()->ControlsData());
    };
    const QString stored = storedControls();
    ASSERT_EQ(stored.count(QStringLiteral("<link ")), 1) << "only the button's link is written";
    for (const char *id : {"L_INP", "L_IMG", "L_SLD", "L_BTN"}) {
        TZorvComponent *c = Com(w, id);
        ASSERT_NE(c, nullptr) << id;
        TFrame_InteractivePanel *panel = ShowInteractions(w, c);
        EXPECT_FALSE(Texts(panel->Lst_Events).isEmpty()) << id << ": the interaction editor lists its events";
        TZorvPropPanelContainer *box = w.FPropPanelContainer;
        ASSERT_EQ(box->LinkListBox()->count(), 1) << id;
        EXPECT_EQ(box->LinkListBox()->Caption(0), c->DisplayName()) << id;
        const QList<TZorvLinkDragButton *> handles = box->LinkDragBtnItems();
        ASSERT_EQ(handles.size(), 1) << id << ": a link handle";
        EXPECT_TRUE(handles.first()->isVisible()) << id;
        EXPECT_TRUE(handles.first()->OnDragMouseDown) << id << ": the window's link dragging runs from it";
        const QList<TZorvLinkDragButtonBar *> bars = LinkBarList(*worker).Bars();
        ASSERT_EQ(bars.size(), 1) << id << ": the handle beside the component on the canvas";
        if (c->Links().Count() == 0)
            EXPECT_TRUE(bars.first()->isVisible()) << id;
        EXPECT_TRUE(bars.first()->DragBtn()->OnDragMouseDown) << id;
    }
    EXPECT_EQ(Com(w, "L_INP")->Links().Count(), 0) << "looking makes no link";
    // The links written before are kept.
    EXPECT_EQ(Com(w, "L_BTN")->Links().Items().at(0)->TargetPageID(), QStringLiteral("B7700000-0000-4000-8000-000000000001"));
    // Read, shown and written back without an edit: as stored.
    EXPECT_EQ(storedControls().toStdString(), stored.toStdString());

    // The input box's handle dragged onto the page "Home" in the tree, as a user drags it.
    TZorvComponent *input = Com(w, "L_INP");
    ShowInteractions(w, input);
    TZorvLinkDragButton *handle = w.FPropPanelContainer->LinkDragBtnItems().value(0);
    ASSERT_TRUE(handle);
    auto *tree = w.ProjectTreeHost()->findChild<TZorvTreeView *>();
    ASSERT_TRUE(tree);
    TZorvPage *home = Doc()->FindPageByID(QStringLiteral("B7700000-0000-4000-8000-000000000001"));
    ASSERT_TRUE(home);
    const QRectF row = tree->ItemRect(home);
    ASSERT_FALSE(row.isEmpty());
    struct TOptionsGuard
    {
        QVariantMap Values = TAppRuntimeOptions::Values();
        ~TOptionsGuard() { TAppRuntimeOptions::SetValues(Values); }
    } optionsGuard;
    const int steps = UndoSteps(worker);
    // Qt keeps every event of a press on the pressed widget: press, move and release go to the handle.
    auto send = [&](QEvent::Type AType, QPointF APos, Qt::MouseButtons AButtons) {
        QMouseEvent e(AType, APos, handle->mapToGlobal(APos), Qt::LeftButton, AButtons, Qt::NoModifier);
        QCoreApplication::sendEvent(handle, &e);
        QCoreApplication::processEvents();
    };
    const QPointF start(handle->width() / 2.0, handle->height() / 2.0);
    const QPointF overHome = QPointF(handle->mapFromGlobal(tree->viewport()->mapToGlobal(row.center().toPoint())));
    send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    send(QEvent::MouseMove, (start + overHome) / 2, Qt::LeftButton);
    send(QEvent::MouseMove, overHome, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, overHome, Qt::NoButton);
    ASSERT_EQ(input->Links().Count(), 1) << "the drop makes the link";
    EXPECT_EQ(input->Links().Items(0)->TargetPageID(), home->ID());
    EXPECT_EQ(input->Links().Count(), input->InteractiveEntries().Count()) << "a link pairs with an entry";
    EXPECT_EQ(UndoSteps(worker), steps + 1);

    // One Ctrl+Z takes the link away again: the page is as stored.
    w.activateWindow();
    QCoreApplication::processEvents();
    QTest::keyClick(static_cast<QWidget *>(worker), Qt::Key_Z, Qt::ControlModifier);
    QCoreApplication::processEvents();
    input = Com(w, "L_INP");
    ASSERT_TRUE(input);
    EXPECT_EQ(input->Links().Count(), 0);
    EXPECT_EQ(storedControls().toStdString(), stored.toStdString());

}

/** The link section's target line of a component read without links: the page picked in its
 *  tree becomes the component's first link, stays after the events that follow, and one
 *  undo takes it away again. */
TEST_F(MainInteractionPanelTest, TheTargetLineOfAComponentReadWithoutLinksMakesItsLink)
{
    const QString file = Dir.filePath(QStringLiteral("legacy-line.zv"));
    TZipFileEx::ZipDirectoryContents(file, zvtest::DataPath(QStringLiteral("projects/legacy")));
    struct TOptionsGuard
    {
        QVariantMap Values = TAppRuntimeOptions::Values();
        ~TOptionsGuard() { TAppRuntimeOptions::SetValues(Values); }
    } optionsGuard; // the tree remembers the last page chosen
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    ASSERT_EQ(ShownPage(), QStringLiteral("Legacy"));
    TZorvPageWorker *worker = w.PageWorker();
    TZorvComponent *input = Com(w, "L_INP");
    ASSERT_TRUE(input);
    ASSERT_EQ(input->Links().Count(), 0);
    ShowInteractions(w, input);
    TZorvPropPanelContainer *box = w.FPropPanelContainer;
    TPageLinkPanel *section = box->PageLinkPanel();
    ASSERT_TRUE(section->isVisibleTo(&w));
    ASSERT_EQ(section->CurrentCom(), input);
    const int steps = UndoSteps(worker);

    QTest::mouseClick(section->LinkSetBar()->Label(), Qt::LeftButton);
    TTargetPageSelector *selector = section->TargetPageSelector();
    ASSERT_TRUE(selector->isVisible()) << "the target line opens the page tree";
    ASSERT_TRUE(zvtest::WaitFor([selector] { return selector->IsFilled(); }));
    TZorvPage *home = Doc()->FindPageByID(QStringLiteral("B7700000-0000-4000-8000-000000000001"));
    ASSERT_TRUE(home);
    TZorvSimpleProjectTree *tree = selector->Tree();
    TZorvTreeViewItem *item = tree->FindTreeViewItem(home);
    ASSERT_TRUE(item);
    tree->scrollToItem(item);
    const QRect r = tree->visualItemRect(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 30, r.center().y()));
    // What the window does after the choice takes turns of the event loop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Com(w, "L_INP") && Com(w, "L_INP")->Links().Count() > 0; }, 10000));
    input = Com(w, "L_INP");
    ASSERT_TRUE(input);
    ASSERT_EQ(input->Links().Count(), 1) << "the choice makes the link";
    EXPECT_EQ(input->Links().Items(0)->TargetPageID(), home->ID());
    EXPECT_EQ(input->Links().Count(), input->InteractiveEntries().Count()) << "a link pairs with an entry";
    EXPECT_EQ(section->LinkSetBar()->Label()->text(), home->Title());
    EXPECT_EQ(UndoSteps(worker), steps + 1);

    worker->UndoManager()->Undo();
    QCoreApplication::processEvents();
    input = Com(w, "L_INP");
    ASSERT_TRUE(input);
    EXPECT_EQ(input->Links().Count(), 0) << "one undo takes the made link away";
}

namespace {

/** Rows of AImage, inside AArea, drawn in one colour from edge to edge. */
QList<int> BlankRows(const QImage &AImage, const QRect &AArea)
{
    QList<int> rows;
    const QRect r = AArea.intersected(AImage.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const QRgb first = AImage.pixel(r.left(), y);
        bool same = true;
        for (int x = r.left() + 1; x <= r.right() && same; ++x)
            same = AImage.pixel(x, y) == first;
        if (same)
            rows << y;
    }
    return rows;
}

/** The longest run of consecutive rows in ARows. */
int LongestRun(const QList<int> &ARows)
{
    int best = 0, run = 0, last = -2;
    for (int y : ARows) {
        run = y == last + 1 ? run + 1 : 1;
        best = std::max(best, run);
        last = y;
    }
    return best;
}

} // namespace

/** The link section's trigger drop-down used with the mouse and the keys: the interaction tab
 *  is drawn as before, its sections where they were, no blank band across them. */
TEST_F(MainInteractionPanelTest, UsingTheTriggerDropDownLeavesNoBlankBandInTheInteractionTab)
{
    TFrm_Main &w = Open();
    TZorvComponent *a = Com(w, "A");
    ASSERT_TRUE(a);
    ShowInteractions(w, a);
    TZorvPropPanelContainer *box = w.FPropPanelContainer;
    box->PageLinkAccordionItem->SetIsExpand(true);
    box->ComInteractionAccordionItem->SetIsExpand(true);
    QCoreApplication::processEvents();
    TPropLayout *row = box->PageLinkPanel()->LinkPropPanel()->RowOf(QStringLiteral("LinkEvent"));
    ASSERT_TRUE(row && !row->isHidden());
    auto *trigger = qobject_cast<QComboBox *>(row->Editor());
    ASSERT_TRUE(trigger);
    ASSERT_GE(trigger->count(), 2);
    const QRect linkItem = box->PageLinkAccordionItem->geometry();
    const QRect comItem = box->ComInteractionAccordionItem->geometry();
    const QImage before = box->grab().toImage();
    zvtest::SaveShot(before, QStringLiteral("interaction-tab-before-trigger.png"));
    // The area the two sections cover, in the tab's pixels.
    const QRect sections = QRect(box->PageLinkAccordionItem->mapTo(box, QPoint(0, 0)), linkItem.size())
                               .united(QRect(box->ComInteractionAccordionItem->mapTo(box, QPoint(0, 0)), comItem.size()));
    const int bandBefore = LongestRun(BlankRows(before, sections));

    const TPageLinkEventType first = a->Links().EventType();
    for (int pass = 0; pass < 2; ++pass) {
        // Open the list with a click, take the next entry with the keys (and back again).
        QTest::mouseClick(trigger, Qt::LeftButton);
        QCoreApplication::processEvents();
        QWidget *list = trigger->view() ? trigger->view()->window() : nullptr;
        if (list && list->isVisible()) {
            QTest::keyClick(trigger->view(), pass == 0 ? Qt::Key_Down : Qt::Key_Up);
            QTest::keyClick(trigger->view(), Qt::Key_Return);
        }
        QCoreApplication::processEvents();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !list || !list->isVisible(); }, 10000));
        EXPECT_EQ(a->Links().EventType() == first, pass == 1) << pass;
        QCoreApplication::processEvents();
        EXPECT_EQ(box->PageLinkAccordionItem->geometry(), linkItem) << pass;
        EXPECT_EQ(box->ComInteractionAccordionItem->geometry(), comItem) << pass;
        const QImage after = box->grab().toImage();
        zvtest::SaveShot(after, QStringLiteral("interaction-tab-after-trigger-%1.png").arg(pass));
        EXPECT_LE(LongestRun(BlankRows(after, sections)), bandBefore) << pass;
    }
}

/** The transition picker of a phone page's link: the ten transitions in the order of the
 *  list (push, slide, fade, none), each wholly in sight in the link section, each its own
 *  picture; a web page's link offers only "none". */
TEST_F(MainInteractionPanelTest, ThePickerShowsTheTenTransitionsInOrderEachInSight)
{
    for (const TZorvPlatform platform : {MtMobile, MtWeb}) {
        SCOPED_TRACE(platform == MtMobile ? "phone" : "web");
        const QString xml = pagexml::SizedControl(QStringLiteral("A"), QStringLiteral("Button"), 0, 40, 100, 80, 30);
        const QString file = MakeProject(QStringLiteral("picker-%1.zv").arg(int(platform)), {"Home"}, [xml](TZorvDocument *D) {
            TZorvPage *page = D->GetAllPages().at(0);
            pagexml::AppendControls(page->PageDocument()->ControlsData(), xml);
            page->SetIsModified(true);
        }, platform);
        TFrm_Main &w = ShowWindow();
        w.OpenProjectFromFile(file, true);
        TZorvComponent *a = Com(w, "A");
        ASSERT_TRUE(a);
        ShowInteractions(w, a);
        TZorvPropPanelContainer *box = w.FPropPanelContainer;
        box->PageLinkAccordionItem->SetIsExpand(true);
        QCoreApplication::processEvents();
        TAniSelector *picker = box->PageLinkPanel()->AniSelector();
        ASSERT_TRUE(picker);
        QList<TZorvLinkAnimateType> order;
        for (TAniSelectorItem *item : picker->Items())
            order << item->AniType();
        if (platform == MtWeb) {
            EXPECT_EQ(order, QList<TZorvLinkAnimateType>({AmNone}));
            Window.reset();
            continue;
        }
        ASSERT_EQ(order, QList<TZorvLinkAnimateType>({AmPushLeft, AmPushRight, AmPushUp, AmPushDown, AmSlideLeft,
                                                       AmSlideRight, AmSlideUp, AmSlideDown, AmFade, AmNone}));
        ASSERT_TRUE(picker->isVisible());
        const QImage look = box->grab().toImage();
        zvtest::SaveShot(look, QStringLiteral("interaction-tab-transition-picker.png"));
        QList<QImage> pictures;
        int lastX = -1, lastY = -1;
        for (TAniSelectorItem *item : picker->Items()) {
            SCOPED_TRACE(int(item->AniType()));
            ASSERT_TRUE(item->isVisible());
            // In sight: not cut by the section, the tab or the window.
            for (QWidget *p = item->parentWidget(); p && !item->isWindow(); p = p->parentWidget()) {
                EXPECT_TRUE(p->rect().contains(QRect(item->mapTo(p, QPoint(0, 0)), item->size())))
                    << "cut by " << p->metaObject()->className();
                if (p->isWindow())
                    break;
            }
            const QRect inBox(item->mapTo(box, QPoint(0, 0)), item->size());
            EXPECT_TRUE(box->rect().contains(inBox));
            // In reading order.
            EXPECT_TRUE(inBox.y() > lastY || (inBox.y() == lastY && inBox.x() > lastX));
            lastX = inBox.x();
            lastY = inBox.y();
            pictures << look.copy(inBox);
        }
        // Each transition shows a picture of its own.
        for (int i = 0; i < pictures.size(); ++i)
            for (int j = i + 1; j < pictures.size(); ++j)
                EXPECT_NE(pictures[i], pictures[j]) << i << " and " << j << " look the same";
        Window.reset();
    }
}

/** A component read with neither links nor interaction entries (an older page writes it so)
 *  shows the empty interactions section of a new one; the picker's first pick makes its entry
 *  in the same undo step, and undo gives the component back as it was read. */
TEST_F(MainInteractionPanelTest, AComponentReadWithoutEntriesShowsTheEmptySectionAndItsFirstPickIsOneStep)
{
    const QString xml =
        QStringLiteral("<control controlID=\"E\" controlTypeID=\"Shape\" x=\"100\" y=\"100\" w=\"80\" h=\"60\" zOrder=\"0\">"
                       "<controlProperties><links/><interactiveData/></controlProperties></control>") +
        pagexml::SizedControl(QStringLiteral("T"), QStringLiteral("Button"), 1, 100, 240, 80, 30);
    const QString file = MakeProject(QStringLiteral("no-entries.zv"), {"Home"}, [xml](TZorvDocument *D) {
        TZorvPage *page = D->GetAllPages().at(0);
        pagexml::AppendControls(page->PageDocument()->ControlsData(), xml);
        page->SetIsModified(true);
    });
    TFrm_Main &w = ShowWindow();
    w.OpenProjectFromFile(file, true);
    TZorvPageWorker *worker = w.PageWorker();
    TZorvComponent *e = Com(w, "E");
    TZorvComponent *t = Com(w, "T");
    ASSERT_TRUE(e && t);
    ASSERT_EQ(e->InteractiveEntries().Count(), 0);
    // What the program writes for the page as read and painted (a paint fits the default
    // areas to the component), before anything is looked at.
    worker->viewport()->grab();
    QCoreApplication::processEvents();
    auto stored = [&] {
        EXPECT_TRUE(worker->SavePageComsData(true));
        return pagexml::NodeXml(worker->CurrentPage()->PageDocument()->ControlsData()).toStdString();
    };
    const std::string asRead = stored();
    auto aimsAtT = [&](TZorvComponent *ACom) {
        TInteractiveData *data = ACom->InteractiveEntries().Items(0)->Data();
        for (int i = 0; i < data->EventItems.Count(); ++i)
            if (data->FindTarget(data->EventItems[i]->EventType, t->ID()))
                return true;
        return false;
    };

    TFrame_InteractivePanel *panel = ShowInteractions(w, e);
    TZorvPropPanelContainer *box = w.FPropPanelContainer;
    box->ComInteractionAccordionItem->SetIsExpand(true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(panel->isVisible()) << "the section is shown";
    EXPECT_FALSE(Texts(panel->Lst_Events).isEmpty()) << "with the events it offers";
    EXPECT_TRUE(panel->Btn_Add_Target->isEnabled());
    EXPECT_EQ(e->InteractiveEntries().Count(), 0) << "looking makes nothing";
    EXPECT_EQ(stored(), asRead);

    const int steps = UndoSteps(worker);
    PickTarget(panel, t);
    e = Com(w, "E");
    ASSERT_EQ(e->InteractiveEntries().Count(), 1) << "the pick made the entry";
    EXPECT_TRUE(aimsAtT(e));
    EXPECT_EQ(UndoSteps(worker), steps + 1);
    EXPECT_EQ(Texts(panel->Lst_Targets).size(), 1) << "the section shows it";

    w.activateWindow();
    QCoreApplication::processEvents();
    QTest::keyClick(static_cast<QWidget *>(worker), Qt::Key_Z, Qt::ControlModifier);
    QCoreApplication::processEvents();
    e = Com(w, "E");
    EXPECT_EQ(UndoSteps(worker), steps + 1) << "undo keeps the step for redo";
    EXPECT_EQ(e->InteractiveEntries().Count(), 0);
    EXPECT_TRUE(Texts(panel->Lst_Targets).isEmpty());
    EXPECT_EQ(stored(), asRead) << "undo gives the component back as read";

    QTest::keyClick(static_cast<QWidget *>(worker), Qt::Key_Y, Qt::ControlModifier);
    QCoreApplication::processEvents();
    e = Com(w, "E");
    ASSERT_EQ(e->InteractiveEntries().Count(), 1);
    EXPECT_TRUE(aimsAtT(e));
    EXPECT_EQ(Texts(panel->Lst_Targets).size(), 1);
}

TEST_F(MainInteractionPanelTest, ALinkHandleDroppedWhileThePropertiesTabShowsOpensTheInteractionItMade)
{
    TFrm_Main &w = Open();
    TZorvComponent *a = Com(w, "A");
    ClickOn(w.PageWorker(), a);
    TZorvPropPanelContainer *box = w.FPropPanelContainer;
    // The properties tab in front, as a component clicked on the canvas shows it.
    QTest::mouseClick(box->SwitchBar()->Items()[1], Qt::LeftButton);
    QTest::mouseClick(box->SwitchBar()->Items()[0], Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_EQ(box->SwitchBar()->SelectedIndex(), 0);
    const TMoveOnClickAnswer answer;
    TZorvLinkDragManager *m = w.LinkDragManager();
    m->OnInteractiveTargetSelect(m, a, a->InteractiveEntries().Items(0), QStringLiteral("T"), QString(), QVariant());
    QCoreApplication::processEvents();
    TFrame_InteractivePanel *panel = box->InteractivePanel();
    EXPECT_EQ(box->SwitchBar()->SelectedIndex(), 1);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(Texts(panel->Lst_Targets), QStringList{Com(w, "T")->Caption()}) << "the tab opened on what the drop made";
    EXPECT_FALSE(Texts(panel->Lst_Commands).isEmpty());
}
