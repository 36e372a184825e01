/*
 * Checks that the cells of a repeater stay alike when one of them is edited. Each test starts from
 * a page holding a 240 by 60 repeater, whose seed is set before its cells are built, since they
 * are copies of it. The tests then find the same place in another cell, spread one cell's layout
 * to the rest, and refit a cell to its moved children.
 */
#include "ComTestSupport.h"

#include <components/UZorvGroup.h>
#include <components/UZorvRepeater.h>
#include <components/ZvComponentsRegistration.h>

namespace {

using namespace comtest;

// A cell of a button and a label above it.
const char *kSeed =
    "<root><control controlTypeID=\"__group__\" controlID=\"SEED\" x=\"0\" y=\"0\" w=\"100\" h=\"40\" zOrder=\"0\">"
    "<controlProperties><groupChildrenDescriptors>"
    "<control controlTypeID=\"Button\" controlID=\"B\" x=\"0\" y=\"0\" w=\"100\" h=\"40\" zOrder=\"0\"/>"
    "<control controlTypeID=\"Label\" controlID=\"L\" x=\"10\" y=\"5\" w=\"30\" h=\"10\" zOrder=\"1\"/>"
    "</groupChildrenDescriptors></controlProperties></control></root>";

class RepeaterCellsTest : public CatalogueSuite
{
protected:
    std::unique_ptr<TZorvRootGroup> Page;
    TZorvRepeater *Rep = nullptr;
    void SetUp() override
    {
        CatalogueSuite::SetUp();
        ZvRegisterComponents();
        Page = std::make_unique<TZorvRootGroup>(nullptr, &Context);
        Page->SetSize(QSizeF(360, 640));
        Rep = qobject_cast<TZorvRepeater *>(Page->CreateNewCom("Repeater", QPointF(0, 0), false, QString()));
        Rep->SetSize(QSizeF(240, 60));
        Rep->CreateSeed(QString::fromLatin1(kSeed), 100, 40);
        Rep->BuildItems(false);
        // Cells of 100 with a gap of 20 start at 0 and 120; the next would start at 240, the
        // repeater's right edge, so there are two.
        ASSERT_EQ(Rep->ItemCount(), 2);
    }
    void TearDown() override
    {
        // The page was built on Context, so it goes before the base suite tears down.
        Page.reset();
        CatalogueSuite::TearDown();
    }
    TZorvRepeaterChildItem *Cell(int i) const { return qobject_cast<TZorvRepeaterChildItem *>(Rep->Items()[i]); }
    // Relies on the z-order in the seed: the button is item 0, the label item 1.
    static TZorvComponent *Label(TZorvRepeaterChildItem *c) { return c->Items()[1]; }
    // Positions are relative to the parent, so labels of different cells compare directly.
    static QRectF Bounds(TZorvComponent *c) { return QRectF(c->X(), c->Y(), c->Width(), c->Height()); }
};

TEST_F(RepeaterCellsTest, ChainsAndMirrorPartnersFindTheSamePlaceInEveryOtherCell)
{
    EXPECT_EQ(TZorvRepeater::GetComZOrderChainInChild(Cell(0)), QList<int>{-1});
    // The label is item 1 of its cell, hence {1}; a cell itself has no index inside a cell and
    // gives {-1}.
    EXPECT_EQ(TZorvRepeater::GetMultiComZOrderChainInChild({Label(Cell(0)), Cell(1)}),
              (QList<QList<int>>{{1}, {-1}}));
    EXPECT_EQ(TZorvRepeater::GetMirrorPartners(Label(Cell(0))), QList<TZorvComponent *>{Label(Cell(1))});
    EXPECT_EQ(TZorvRepeater::GetMirrorPartners(Cell(1)), QList<TZorvComponent *>{Cell(0)});
    EXPECT_TRUE(TZorvRepeater::GetMirrorPartners(Rep).isEmpty()) << "not inside a cell";
}

TEST_F(RepeaterCellsTest, AnEditedCellBecomesTheSeedAndEveryCellTakesItsLayout)
{
    TZorvComponent *label = Label(Cell(0));
    label->SetPoisition(50, 20);
    label->SetSize(QSizeF(40, 15));
    Cell(0)->SetSize(QSizeF(110, 40));

    // The label is passed, not its cell: the repeater finds the edited cell from any part of it.
    // The new step is 110 + 20 = 130.
    Rep->ResetResetReset(label);
    EXPECT_EQ(Bounds(Label(Cell(1))), QRectF(50, 20, 40, 15));
    EXPECT_EQ(Bounds(Cell(1)), QRectF(130, 0, 110, 40)) << "the cells follow the new width";
    EXPECT_EQ(Rep->ChidWidth(), 110.0f);
    EXPECT_EQ(Rep->HoriGridValues(), (QList<float>{110, 130}));

    // Cells grown later are made of the edited cell.
    Rep->SetWidth(400);
    // Takes the new value, then the old one. Columns now start at 0, 130, 260 and 390.
    Rep->PropChangedProc("Width", 400, 240, QString());
    ASSERT_EQ(Rep->ItemCount(), 4); // 400 / 130: the fourth cell starts inside and is cut off
    EXPECT_EQ(Bounds(Label(Cell(2))), QRectF(50, 20, 40, 15));
    EXPECT_EQ(Cell(2)->pos(), QPointF(260, 0));
    EXPECT_EQ(Cell(3)->pos(), QPointF(390, 0));

    // Outside a cell of this repeater nothing happens.
    const QString seed = Rep->SeedXML();
    Rep->ResetResetReset(Rep);
    EXPECT_EQ(Rep->SeedXML(), seed);
}

TEST_F(RepeaterCellsTest, RefreshLayoutTakesTheChildrensBoundsAndKeepsThemInPlace)
{
    TZorvRepeaterChildItem *cell = Cell(1); // at (120, 0)
    Label(cell)->SetPoisition(90, 30);      // 30 x 10: reaches to (120, 40) inside the cell
    const QPointF labelOnPage = Label(cell)->mapToScene(QPointF(0, 0));
    // The button covers (0, 0) to (100, 40) and the label ends at (120, 40), so the cell widens to
    // 120 and its corner stays.
    EXPECT_EQ(cell->RefreshLayout(), QRectF(120, 0, 120, 40));
    EXPECT_EQ(Bounds(cell), QRectF(120, 0, 120, 40));
    EXPECT_EQ(Label(cell)->mapToScene(QPointF(0, 0)), labelOnPage);

    cell->Items()[0]->SetPoisition(10, 10); // the button moves in: the cell's corner follows the children
    Label(cell)->SetPoisition(20, 15);
    const QPointF buttonOnPage = cell->Items()[0]->mapToScene(QPointF(0, 0));
    // The button now spans (10, 10) to (110, 50) and encloses the label. The cell moves by (10,
    // 10) and its children by (-10, -10), which leaves them in place on the page.
    EXPECT_EQ(cell->RefreshLayout(), QRectF(130, 10, 100, 40));
    EXPECT_EQ(cell->Items()[0]->pos(), QPointF(0, 0));
    EXPECT_EQ(cell->Items()[0]->mapToScene(QPointF(0, 0)), buttonOnPage);
}

} // namespace
