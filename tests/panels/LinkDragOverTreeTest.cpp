/*
 * Drags a page link from a button on the edited page onto the project tree and checks which page
 * becomes its target. The tree and the page worker sit side by side in one form, because the drag
 * follows the pointer in that form's coordinates. Most tests press the handle through the manager
 * and then feed moves and the release to its sniffer; the reload test sends real mouse events to
 * the handle instead. The button has to be in the page's XML before the page loads, and it has to
 * be selected before its link bar can be fetched.
 */
#include "TreeFixture.h"

#include <components/UZorvComInterface.h>
#include <components/UZorvGroup.h>
#include <components/ZvComponentsRegistration.h>
#include <document/UZorvPageDocument_new.h>
#include <editor/ULinkBarList.h>
#include <editor/ULinkDragButtons.h>
#include <editor/ULinkDragManager.h>
#include <editor/UZorvPageWorker.h>
#include <editor/UUndo.h>
#include <foundation/UAppRuntimeOptions.h>
#include <foundation/UXmlNodeHelper.h>
#include <panels/UPageZoomer.h>
#include <panels/UZorvProjectTree.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>

namespace {

using zvtest::TreeFixture;

/** The page-link drag of the editor over the program's project tree. */
class LinkDragOverTreeTest : public TreeFixture
{
protected:
    void SetUp() override
    {
        TreeFixture::SetUp();
        // Saved before anything here can change the run-time options, so that TearDown puts back
        // the values from before the test.
        FSavedOptions = TAppRuntimeOptions::Values();
        ZvRegisterComponents();
        Open([](TZorvDocument *D) {
            // Forty more pages make the tree taller than its 600 pixels, which the sliding test
            // needs in order to have something to scroll.
            for (int i = 0; i < 40; ++i)
                D->AddPage(D->GetMainModule(), QStringLiteral("N%1").arg(i));
        });
        Form = std::make_unique<QWidget>();
        Form->resize(1000, 600);
        // The tree leaves its host for the form and takes x 0 to 200; the worker starts at 200, so
        // the two do not overlap.
        Tree()->setParent(Form.get());
        Tree()->setGeometry(0, 0, 200, 600);
        Worker = new TZorvPageWorker(Doc()->ProjectParam().Params, Form.get());
        Worker->setGeometry(200, 0, 800, 600);
        Worker->SetDocument(Doc());
        // LoadPage builds the components from the page's XML, so the button is written there
        // first.
        PlaceButton();
        ASSERT_TRUE(Worker->LoadPage(Page("P1"), false, false));
        Host.hide();
        Form->show();
        Manager = new TZorvLinkDragManager(Form.get());
        Manager->SetProjectTree(Tree());
        ConnectLinkDragManager(*Manager, *Worker);
        Worker->RootGroup()->SelOneItem(Worker->RootGroup()->GetComByID(QStringLiteral("A"), true));
        ASSERT_FALSE(LinkBarList(*Worker).Bars().isEmpty());
    }
    void TearDown() override
    {
        // The manager goes first, as it is connected to the worker and holds the tree. Worker is a
        // child of Form and is deleted before it; the tree, also a child by now, goes with Form.
        delete Manager;
        delete Worker;
        Form.reset();
        // A drag tells the rest of the program through the run-time options.
        TAppRuntimeOptions::SetValues(FSavedOptions);
        TreeFixture::TearDown();
    }
    /** The button "A" on page P1. */
    void PlaceButton()
    {
        pugi::xml_node controls = Page("P1")->PageDocument()->ControlsData();
        // Clearing first leaves "A" as the page's only control, however often this is called.
        XmlClearNode(controls);
        pugi::xml_document frag;
        frag.load_string(R"(<control controlID="A" controlTypeID="Button" isShow="True" caption="B" x="100" y="300" w="120" h="48" zOrder="0"/>)");
        // The copy belongs to the page's document, so it outlives the local fragment.
        controls.append_copy(frag.first_child());
    }
    /** A point of the tree's rows in the window's coordinates. */
    QPointF InForm(const QPoint &AViewportPoint) const
    {
        // mapTo needs Form to be an ancestor of the viewport, so the tree must already have been
        // put into Form.
        return QPointF(Tree()->viewport()->mapTo(Form.get(), AViewportPoint));
    }

    std::unique_ptr<QWidget> Form;
    TZorvPageWorker *Worker = nullptr;
    TZorvLinkDragManager *Manager = nullptr;
    QVariantMap FSavedOptions;
};

TEST_F(LinkDragOverTreeTest, TheRowUnderThePointerTakesTheLinkInOneStep)
{
    TZorvLinkDragButtonBar *bar = LinkBarList(*Worker).Bars().value(0);
    // The press starts the drag, which switches on the tree's row marking and its slide timer; the
    // release below must switch both off.
    Manager->DoDragButtonMouseDown(bar->DragBtn(), mbLeft, TShiftState(), QPointF(6, 6));
    EXPECT_TRUE(Tree()->IsMoveOverEnable());
    EXPECT_TRUE(Tree()->ContentSlideTimer().IsActive());
    const QPointF over = InForm(RowPoint(Item("N2")));
    Manager->Sniffer()->MouseMove(ssLeft, over);
    EXPECT_EQ(Tree()->MoveOverItem(), Item("N2"));
    Manager->Sniffer()->MouseUp(mbLeft, TShiftState(), over);
    EXPECT_FALSE(Tree()->IsMoveOverEnable());
    EXPECT_FALSE(Tree()->ContentSlideTimer().IsActive());

    TZorvComponent *a = Worker->RootGroup()->GetComByID(QStringLiteral("A"), true);
    ASSERT_GT(a->Links().Count(), 0);
    EXPECT_EQ(a->Links().Items(0)->TargetPageID(), Node("N2")->ID());
    ASSERT_TRUE(Worker->UndoManager()->CanUndo());
    // If the drop had taken two steps, one undo would leave another to undo.
    Worker->UndoManager()->Undo();
    EXPECT_FALSE(Worker->UndoManager()->CanUndo()) << "one step";
}

TEST_F(LinkDragOverTreeTest, APageUnderTheLinkShowsItsThumbnailUntilThePointerLeaves)
{
    auto *tree = dynamic_cast<TZorvProjectTree *>(Tree());
    ASSERT_NE(tree, nullptr);
    tree->SetPageZoomerParent(Form.get());
    Manager->SetProjectDisplay(tree);
    QImage thumb(160, 160, QImage::Format_ARGB32);
    thumb.fill(Qt::darkCyan);
    // The zoomer has a picture to show only because the page gets one here.
    Page("N2")->SetThumb(thumb);
    TZorvLinkDragButtonBar *bar = LinkBarList(*Worker).Bars().value(0);
    Manager->DoDragButtonMouseDown(bar->DragBtn(), mbLeft, TShiftState(), QPointF(6, 6));
    Manager->Sniffer()->MouseMove(ssLeft, InForm(RowPoint(Item("N2"))));
    ASSERT_TRUE(tree->PageZoomer()->isVisible());
    EXPECT_EQ(tree->PageZoomer()->parentWidget(), Form.get());
    EXPECT_EQ(tree->PageZoomer()->Title(), QStringLiteral("N2"));
    EXPECT_EQ(tree->PageZoomer()->size(), QSize(184, 184)); // thumbnails are kept 160 square
    // Off the tree, over the page being edited: the thumbnail goes.
    Manager->Sniffer()->MouseMove(ssLeft, QPointF(600, 300));
    EXPECT_FALSE(tree->PageZoomer()->isVisible());
    Manager->Sniffer()->MouseUp(mbLeft, TShiftState(), QPointF(600, 300));
}

TEST_F(LinkDragOverTreeTest, TheTreeSlidesWhenTheLinkNearsItsEnds)
{
    TZorvLinkDragButtonBar *bar = LinkBarList(*Worker).Bars().value(0);
    Manager->DoDragButtonMouseDown(bar->DragBtn(), mbLeft, TShiftState(), QPointF(6, 6));
    QScrollBar *sb = Tree()->verticalScrollBar();
    // Without a scroll range both slides would end at 0 and prove nothing.
    ASSERT_GT(sb->maximum(), 0);
    sb->setValue(0);
    const int h = Tree()->viewport()->height();
    Manager->Sniffer()->MouseMove(ssLeft, InForm(QPoint(60, h - 4)));
    // Firing the timer by hand gives exactly one slide step without waiting. Four pixels above the
    // bottom edge the bar goes from 0 to 30; four below the top edge it goes back to 0.
    Tree()->ContentSlideTimer().Fire();
    EXPECT_EQ(sb->value(), 30);
    Manager->Sniffer()->MouseMove(ssLeft, InForm(QPoint(60, 4)));
    Tree()->ContentSlideTimer().Fire();
    EXPECT_EQ(sb->value(), 0);
    Manager->Sniffer()->MouseUp(mbLeft, TShiftState(), InForm(QPoint(60, 4)));
}

/** A link handle dragged with the mouse from its press to its release at APos (the form's coordinates). */
void DragHandleTo(TZorvLinkDragButton *AHandle, QWidget *AForm, QPointF APos,
                  const std::function<void()> &AWhileHeld = {})
{
    // Positions are in the handle's own coordinates. Each event goes to the handle even when the
    // point lies far outside it, as Qt does for the widget that took the press.
    const auto send = [AHandle](QEvent::Type AType, QPointF AAt, Qt::MouseButtons AButtons) {
        QMouseEvent e(AType, AAt, AHandle->mapToGlobal(AAt), Qt::LeftButton, AButtons, Qt::NoModifier);
        QApplication::sendEvent(AHandle, &e);
    };
    send(QEvent::MouseButtonPress, QPointF(6, 6), Qt::LeftButton);
    const QPointF over = QPointF(AHandle->mapFrom(AForm, APos.toPoint()));
    send(QEvent::MouseMove, over, Qt::LeftButton);
    // Runs between the move and the release, while the drag is still on; an empty function is
    // skipped.
    if (AWhileHeld)
        AWhileHeld();
    send(QEvent::MouseButtonRelease, over, Qt::NoButton);
    QApplication::processEvents();
}

// A reload frees the tree and makes another before the window hands the new one over:
// the manager lets the freed one go, and takes up the one it is given next.
TEST_F(LinkDragOverTreeTest, ATreeFreedByAReloadIsLetGoAndTheNextOneTakesTheLink)
{
    auto *display = dynamic_cast<TZorvProjectTree *>(Tree());
    ASSERT_NE(display, nullptr);
    Manager->SetProjectDisplay(display);
    // Taken while the old tree still has its rows, since the reload frees them.
    const QPointF where = InForm(RowPoint(Item("N2")));
    const QPointer<QWidget> old = Tree();
    ASSERT_TRUE(PM->ReloadProject());
    ASSERT_TRUE(old.isNull());
    ASSERT_TRUE(Tree() && Tree() != old.data());
    // After the reload the worker needs the manager's current document, and the button is placed
    // again before its page is loaded.
    Worker->SetDocument(Doc());
    PlaceButton();
    ASSERT_TRUE(Worker->LoadPage(Page("P1"), false, false));
    TZorvComponent *a = Worker->RootGroup()->GetComByID(QStringLiteral("A"), true);
    Worker->RootGroup()->SelOneItem(a);
    TZorvLinkDragButtonBar *bar = LinkBarList(*Worker).Bars().value(0);
    ASSERT_TRUE(bar);

    // Over where the freed tree was: no page takes the link.
    DragHandleTo(bar->DragBtn(), Form.get(), where, [this] {
        // A failed ASSERT leaves only this lambda, so the release is still sent.
        ASSERT_TRUE(Manager->Sniffer());
        EXPECT_TRUE(Manager->Sniffer()->ProjectTreeRect().isEmpty()) << "the drag sees no tree";
        EXPECT_EQ(Manager->Sniffer()->ActiveNode(), nullptr);
    });
    EXPECT_EQ(Manager->ProjectTree(), nullptr);
    EXPECT_EQ(Manager->ProjectDisplay(), nullptr);
    a = Worker->RootGroup()->GetComByID(QStringLiteral("A"), true);
    // Both outcomes pass: no link at all, or links without a target page.
    for (TZorvLink *l : a->Links().Items())
        EXPECT_TRUE(l->TargetPageID().isEmpty()) << l->TargetPageID().toStdString();

    // The new tree, handed over and in the old one's place: its row takes the link.
    Tree()->setParent(Form.get());
    // The same place as in SetUp, so that InForm gives points the drag can reach.
    Tree()->setGeometry(0, 0, 200, 600);
    Tree()->show();
    Manager->SetProjectDisplay(dynamic_cast<TZorvProjectTree *>(Tree()));
    Manager->SetProjectTree(Tree());
    Worker->RootGroup()->SelOneItem(a);
    bar = LinkBarList(*Worker).Bars().value(0);
    ASSERT_TRUE(bar);
    DragHandleTo(bar->DragBtn(), Form.get(), InForm(RowPoint(Item("N2"))));
    a = Worker->RootGroup()->GetComByID(QStringLiteral("A"), true);
    ASSERT_GT(a->Links().Count(), 0);
    // The last link is read because the first drag may have left one without a target.
    EXPECT_EQ(a->Links().Items(a->Links().Count() - 1)->TargetPageID(), Node("N2")->ID());
}

} // namespace
