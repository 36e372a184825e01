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
        FSavedOptions = TAppRuntimeOptions::Values();
        ZvRegisterComponents();
        Open([](TZorvDocument *D) {
            for (int i = 0; i < 40; ++i)
                D->AddPage(D->GetMainModule(), QStringLiteral("N%1").arg(i));
        });
        Form = std::make_unique<QWidget>();
        Form->resize(1000, 600);
        Tree()->setParent(Form.get());
        Tree()->setGeometry(0, 0, 200, 600);
        Worker = new TZorvPageWorker(Doc()->ProjectParam().Params, Form.get());
        Worker->setGeometry(200, 0, 800, 600);
        Worker->SetDocument(Doc());
        pugi::xml_node controls = Page("P1")->PageDocument()->ControlsData();
        XmlClearNode(controls);
        pugi::xml_document frag;
        frag.load_string(R"(<control controlID="A" controlTypeID="Button" isShow="True" caption="B" x="100" y="300" w="120" h="48" zOrder="0"/>)");
        controls.append_copy(frag.first_child());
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
        delete Manager;
        delete Worker;
        Form.reset();
        // A drag tells the rest of the program through the run-time options.
        TAppRuntimeOptions::SetValues(FSavedOptions);
        TreeFixture::TearDown();
    }
    /** A point of the tree's rows in the window's coordinates. */
    QPointF InForm(const QPoint &AViewportPoint) const
    {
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
    ASSERT_GT(sb->maximum(), 0);
    sb->setValue(0);
    const int h = Tree()->viewport()->height();
    Manager->Sniffer()->MouseMove(ssLeft, InForm(QPoint(60, h - 4)));
    Tree()->ContentSlideTimer().Fire();
    EXPECT_EQ(sb->value(), 30);
    Manager->Sniffer()->MouseMove(ssLeft, InForm(QPoint(60, 4)));
    Tree()->ContentSlideTimer().Fire();
    EXPECT_EQ(sb->value(), 0);
    Manager->Sniffer()->MouseUp(mbLeft, TShiftState(), InForm(QPoint(60, 4)));
}

} // namespace
