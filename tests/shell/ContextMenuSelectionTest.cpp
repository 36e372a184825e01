// The context menus of the canvas, the outline and the project tree opened on a selection of
// several: the right click keeps the selection, and what the menu runs acts on all of it.
// Every press goes through the window's own routing (SystemInput.h); a right press brings the
// context menu as the window system's press does.
#include "InteractionDriving.h"
#include "SystemInput.h"
#include "ZvLocalService.h"

#include <EnglishMessageTexts.h>

#include <components/UZorvComBase.h>
#include <components/UZorvGroup.h>
#include <components/UZorvMaster.h>
#include <document/UZorvDocument.h>
#include <document/UZorvPages.h>
#include <editor/UZorvPageWorker.h>
#include <panels/UOutlineTree.h>
#include <panels/UPageZoomer.h>
#include <panels/UZorvProjectTree.h>
#include <panels/UZorvTreeView.h>
#include <shell/UMainOutline.h>
#include <shell/UMainPopupMenus.h>

#include <QMenu>
#include <QTest>

using namespace zvtest;

namespace {

class ContextMenuSelectionTest : public InteractionDriving
{
protected:
    TEnglishMessageTexts English;

    /** A web page of three buttons side by side: "A", "B" and "C". */
    TFrm_Main &OpenThree()
    {
        return OpenSized(
            QSize(1600, 1000),
            [](TZorvPageWorker &W) {
                for (const auto &[id, x] : {std::pair{"A", 200}, std::pair{"B", 400}, std::pair{"C", 600}})
                    ASSERT_NE(Make(W, QStringLiteral("Button"), QPointF(x, 300), QString::fromLatin1(id)), nullptr);
            },
            MtWeb, false);
    }
    QList<TZorvComponent *> Selected() const { return Worker()->ActiveGroup()->SelItems(); }
    static QStringList IDs(const QList<TZorvComponent *> &AComs)
    {
        QStringList out;
        for (TZorvComponent *c : AComs)
            out << c->ID();
        out.sort();
        return out;
    }
    /** An empty spot of the page, in the view. */
    QPoint EmptySpot() const
    {
        return Worker()->mapFromScene(Worker()->RootGroup()->mapToScene(QPointF(300, 600)));
    }
    /** A and B selected on the canvas: a click beside them, on A, a Shift click on B. */
    void SelectAAndB()
    {
        SystemClick(Worker()->viewport(), EmptySpot());
        ClickOnCanvas(Com("A"));
        ClickOnCanvas(Com("B"), Qt::LeftButton, Qt::ShiftModifier);
        ASSERT_EQ(IDs(Selected()), (QStringList{"A", "B"}));
    }
    /** The menu's lock locks A and B and leaves C; undone with Ctrl+Z, both are unlocked again. */
    void LockBothFromTheMenuAndUndo(QMenu *AMenu)
    {
        ASSERT_TRUE(ClickMenuPath(AMenu, {QStringLiteral("Act_LockCom")}));
        EXPECT_TRUE(Com("A")->Locked() && Com("B")->Locked()) << "both locked";
        EXPECT_FALSE(Com("C")->Locked());
        Window->activateWindow();
        QTest::keyClick(Window.get(), Qt::Key_Z, Qt::ControlModifier);
        QCoreApplication::processEvents();
        ASSERT_FALSE(Com("A")->Locked() || Com("B")->Locked()) << "undone";
    }
    TOutlineTreeView *Outline() const { return Window->Outline()->OutlineTree(); }
    /** The outline's row of ACom, once its rows are built. */
    TOutlineTreeItem *OutlineRow(TZorvComponent *ACom) const
    {
        TOutlineTreeItem *row = nullptr;
        EXPECT_TRUE(zvtest::WaitFor([&] { return (row = Outline()->RootItem()->FindItemByCom(ACom)) != nullptr; }))
            << "the outline never listed the component";
        return row;
    }
};

} // namespace

/** A right click used to make the component under the pointer the selection, so that a master
 *  could not be made of a header of several components. */
TEST_F(ContextMenuSelectionTest, ARightClickOnAComponentOfTheSelectionKeepsItAndSetAsMasterTakesAll)
{
    TFrm_Main &w = OpenThree();
    SelectAAndB();
    ClickOnCanvas(Com("B"), Qt::RightButton);
    QMenu *menu = w.PopupMenus()->Pop_coms;
    ASSERT_TRUE(menu->isVisible()) << "the component menu opened";
    EXPECT_EQ(IDs(Selected()), (QStringList{"A", "B"})) << "the right click kept the selection";

    Boxes.Answers << arOk;
    Boxes.Inputs << QStringLiteral("Header");
    ASSERT_TRUE(ClickMenuPath(menu, {QStringLiteral("Act_Master")}));
    // The page holds C and one master instance, which holds A and B.
    const QList<TZorvComponent *> items = Worker()->RootGroup()->Items();
    ASSERT_EQ(items.size(), 2);
    TZorvMaster *instance = nullptr;
    for (TZorvComponent *c : items)
        if (auto *m = qobject_cast<TZorvMaster *>(c))
            instance = m;
    ASSERT_NE(instance, nullptr);
    ASSERT_NE(Doc()->FindMasterByID(instance->MasterID()), nullptr);
    EXPECT_EQ(Doc()->FindMasterByID(instance->MasterID())->Title(), QStringLiteral("Header"));
    EXPECT_NE(Com("C"), nullptr);
    EXPECT_EQ(ErrorsText(), std::string());
}

/** On a component outside the selection the right click selects that one alone; on an empty
 *  spot the page's menu opens with nothing selected. */
TEST_F(ContextMenuSelectionTest, ARightClickBesideTheSelectionSelectsWhatIsUnderThePointer)
{
    TFrm_Main &w = OpenThree();
    SelectAAndB();
    ClickOnCanvas(Com("C"), Qt::RightButton);
    EXPECT_TRUE(w.PopupMenus()->Pop_coms->isVisible());
    EXPECT_EQ(IDs(Selected()), QStringList{"C"});
    w.PopupMenus()->Pop_coms->close();

    SelectAAndB();
    SystemClick(Worker()->viewport(), EmptySpot(), Qt::RightButton);
    EXPECT_TRUE(w.PopupMenus()->Pop_WorkPageContent->isVisible());
    EXPECT_TRUE(Selected().isEmpty());
    w.PopupMenus()->Pop_WorkPageContent->close();
}

/** The sweep: the canvas's menu over each component of the selection, the outline's menu over
 *  each of its selected rows, and the project tree's menu over each of its selected pages keep
 *  the selection, and a command of the menu acts on every selected component or page. */
TEST_F(ContextMenuSelectionTest, EveryContextMenuOpenedOnASelectionOfSeveralKeepsItAndActsOnAllOfIt)
{
    TFrm_Main &w = OpenThree();
    // The canvas.
    for (const char *under : {"A", "B"}) {
        SCOPED_TRACE(std::string("canvas, over ") + under);
        SelectAAndB();
        ClickOnCanvas(Com(QString::fromLatin1(under)), Qt::RightButton);
        QMenu *menu = w.PopupMenus()->Pop_coms;
        ASSERT_TRUE(menu->isVisible());
        EXPECT_EQ(IDs(Selected()), (QStringList{"A", "B"}));
        LockBothFromTheMenuAndUndo(menu);
        if (HasFatalFailure())
            return;
    }

    // The outline: A, then B with Ctrl, then a right click on either row.
    TOutlineTreeView *outline = Outline();
    QWidget *rows = outline->ScrollArea()->viewport();
    for (const char *under : {"A", "B"}) {
        SCOPED_TRACE(std::string("outline, over ") + under);
        ClickOnCanvas(Com("C"));
        TOutlineTreeItem *a = OutlineRow(Com("A")), *b = OutlineRow(Com("B"));
        ASSERT_TRUE(a && b);
        SystemClick(rows, outline->NameRect(a).center());
        SystemClick(rows, outline->NameRect(b).center(), Qt::LeftButton, Qt::ControlModifier);
        ASSERT_TRUE(zvtest::WaitFor([&] { return IDs(Selected()) == QStringList({"A", "B"}); }));
        TOutlineTreeItem *row = std::string(under) == "A" ? a : b;
        SystemClick(rows, outline->NameRect(row).center(), Qt::RightButton);
        QMenu *menu = outline->ItemPopupMenu();
        ASSERT_TRUE(menu->isVisible());
        QCoreApplication::processEvents();
        EXPECT_EQ(IDs(Selected()), (QStringList{"A", "B"}));
        LockBothFromTheMenuAndUndo(menu);
        if (HasFatalFailure())
            return;
    }

    // The project tree: both pages, then a right click on either; its clone clones both.
    TZorvTreeView *tree = ProjectTree();
    const QList<TZorvPage *> pages = Doc()->GetAllPages();
    ASSERT_EQ(pages.size(), 2);
    for (int under = 0; under < 2; ++under) {
        SCOPED_TRACE("tree, over page " + std::to_string(under));
        const int before = Doc()->GetAllPageCount();
        auto rowOf = [&](TZorvPage *P) { return tree->ItemRect(P).toRect(); };
        SystemClick(tree->viewport(), rowOf(pages[0]).center() + QPoint(20, 0));
        SystemClick(tree->viewport(), rowOf(pages[1]).center() + QPoint(20, 0), Qt::LeftButton, Qt::ControlModifier);
        ASSERT_EQ(tree->MultiSelected().size(), 2);
        SystemClick(tree->viewport(), rowOf(pages[under]).center() + QPoint(20, 0), Qt::RightButton);
        QMenu *menu = w.PopupMenus()->Pop_Projects;
        ASSERT_TRUE(menu->isVisible());
        EXPECT_EQ(tree->MultiSelected().size(), 2) << "the right click kept the selection";
        ASSERT_TRUE(ClickMenuPath(menu, {QStringLiteral("Mu_ProjectClone")}));
        EXPECT_TRUE(zvtest::WaitFor([&] { return Doc()->GetAllPageCount() == before + 2; }))
            << "both pages cloned";
    }
    EXPECT_EQ(ErrorsText(), std::string());
}

/** Undoing a lock gave the component its lock back but not its place in the canvas's hit test:
 *  it could no longer be clicked until the page was opened again. */
TEST_F(ContextMenuSelectionTest, AComponentWhoseLockIsUndoneTakesClicksAgainAndLockedByRedoItDoesNot)
{
    TFrm_Main &w = OpenThree();
    ClickOnCanvas(Com("A"));
    ClickOnCanvas(Com("A"), Qt::RightButton);
    ASSERT_TRUE(ClickMenuPath(w.PopupMenus()->Pop_coms, {QStringLiteral("Act_LockCom")}));
    ASSERT_TRUE(Com("A")->Locked());
    w.activateWindow();
    QTest::keyClick(&w, Qt::Key_Z, Qt::ControlModifier);
    QCoreApplication::processEvents();
    ASSERT_FALSE(Com("A")->Locked());
    SystemClick(Worker()->viewport(), EmptySpot());
    ClickOnCanvas(Com("A"));
    EXPECT_EQ(IDs(Selected()), QStringList{"A"}) << "a click selects it again";

    QTest::keyClick(&w, Qt::Key_Y, Qt::ControlModifier);
    QCoreApplication::processEvents();
    ASSERT_TRUE(Com("A")->Locked());
    SystemClick(Worker()->viewport(), EmptySpot());
    ClickOnCanvas(Com("A"));
    EXPECT_TRUE(Selected().isEmpty()) << "locked, a click passes it by";
}

/** A plain click on an outline row beside a selection of several selects that row's component
 *  alone; on a row of the selection it keeps the other rows, as the outline's selection by click
 *  does. */
TEST_F(ContextMenuSelectionTest, APlainClickOnAnOutlineRowBesideASelectionOfSeveralNarrowsItToThatRow)
{
    OpenThree();
    TOutlineTreeView *outline = Outline();
    QWidget *rows = outline->ScrollArea()->viewport();
    SelectAAndB();
    if (HasFatalFailure())
        return;
    TOutlineTreeItem *c = OutlineRow(Com("C"));
    ASSERT_NE(c, nullptr);
    SystemClick(rows, outline->NameRect(c).center());
    EXPECT_TRUE(zvtest::WaitFor([&] { return IDs(Selected()) == QStringList{"C"}; }))
        << "selected: " << IDs(Selected()).join(QLatin1Char(',')).toStdString();

    SelectAAndB();
    if (HasFatalFailure())
        return;
    TOutlineTreeItem *a = OutlineRow(Com("A"));
    ASSERT_NE(a, nullptr);
    SystemClick(rows, outline->NameRect(a).center());
    QCoreApplication::processEvents();
    EXPECT_TRUE(zvtest::WaitFor([&] { return IDs(Selected()) == QStringList({"A", "B"}); }))
        << "selected: " << IDs(Selected()).join(QLatin1Char(',')).toStdString();
}

/** A page picked in the project tree, the pointer going from its row (where the page's hover
 *  thumbnail may show beside the tree, over the canvas) to a component: the first click selects
 *  it. */
TEST_F(ContextMenuSelectionTest, TheFirstClickOnTheCanvasAfterAPageIsPickedInTheTreeSelects)
{
    OpenThree();
    auto *tree = dynamic_cast<TZorvProjectTree *>(ProjectTree());
    ASSERT_NE(tree, nullptr);
    const QList<TZorvPage *> pages = Doc()->GetAllPages();
    ASSERT_EQ(pages.size(), 2);
    TZorvPage *first = Worker()->CurrentPage();
    TZorvPage *other = first == pages[0] ? pages[1] : pages[0];
    auto rowOf = [&](TZorvPage *P) { return tree->ItemRect(P).toRect().center() + QPoint(20, 0); };
    SystemClick(tree->viewport(), rowOf(other));
    ASSERT_TRUE(zvtest::WaitFor([&] { return Worker() && Worker()->CurrentPage() == other; }));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        SystemMove(tree->viewport(), rowOf(first));
        SystemClick(tree->viewport(), rowOf(first));
        ASSERT_TRUE(zvtest::WaitFor([&] { return Worker() && Worker()->CurrentPage() == first && Com("A"); }));
        // The pointer goes to the canvas straight, over whatever lies on the way.
        QWidget *vp = Worker()->viewport();
        const QPoint onA = Worker()->mapFromScene(Com("A")->mapToScene(Com("A")->boundingRect().center()));
        SystemMove(vp, onA);
        EXPECT_FALSE(tree->PageZoomer()->isVisible()) << "the thumbnail went with the pointer";
        SystemClick(vp, onA);
        EXPECT_EQ(IDs(Selected()), QStringList{"A"}) << "the first click selected";
        SystemClick(vp, EmptySpot());
        ASSERT_TRUE(Selected().isEmpty());
    }
    EXPECT_EQ(ErrorsText(), std::string());
}
