/*
 * Checks the repeater component on a real page, from seed to cells. The helper creates a repeater
 * through the page, sizes it, gives it a seed and builds the cells, in that order, because the
 * size decides how many cells there are and the seed what they hold. The tests then grow it, reset
 * its layout, send it through XML and back, look up places inside a cell, and offer it seeds it
 * must refuse.
 */
#include "ComTestSupport.h"

#include <components/UZorvGroup.h>
#include <components/UZorvRepeater.h>
#include <components/ZvComponentsRegistration.h>
#include <foundation/HalvikError.h>

#include <sstream>

namespace {

using namespace comtest;

// A group with one button that fills it. Its 100 by 40 matches the size passed to CreateSeed.
const char *kSeed =
    "<root><control controlTypeID=\"__group__\" controlID=\"SEED\" x=\"0\" y=\"0\" w=\"100\" h=\"40\" zOrder=\"0\">"
    "<controlProperties><groupChildrenDescriptors>"
    "<control controlTypeID=\"Button\" controlID=\"B\" x=\"0\" y=\"0\" w=\"100\" h=\"40\" zOrder=\"0\"/>"
    "</groupChildrenDescriptors></controlProperties></control></root>";

class RepeaterTest : public CatalogueSuite
{
protected:
    std::unique_ptr<TZorvRootGroup> Page;
    void SetUp() override
    {
        CatalogueSuite::SetUp();
        ZvRegisterComponents();
        Page = std::make_unique<TZorvRootGroup>(nullptr, &Context);
        Page->SetSize(QSizeF(360, 640));
    }
    void TearDown() override
    {
        // Frees the page, and the repeaters made on it, while the base suite is still set up.
        Page.reset();
        CatalogueSuite::TearDown();
    }
    // The page made the repeater, so tests use the pointer without freeing it.
    TZorvRepeater *NewRepeater(QSizeF size)
    {
        auto *r = qobject_cast<TZorvRepeater *>(Page->CreateNewCom("Repeater", QPointF(0, 0), false, QString()));
        r->SetSize(size);
        r->CreateSeed(QString::fromLatin1(kSeed), 100, 40);
        r->BuildItems(false);
        return r;
    }
    static QList<QPointF> Positions(TZorvGroup *g)
    {
        QList<QPointF> out;
        for (TZorvComponent *c : g->Items())
            out << c->pos();
        return out;
    }
};

TEST_F(RepeaterTest, A300By150RepeaterFillsThreeByThreeCells)
{
    TZorvRepeater *r = NewRepeater(QSizeF(300, 150));
    ASSERT_EQ(r->ItemCount(), 9);
    // A set leaves the order of the items out of the comparison; below, the last item alone is
    // tied to a place, column 2 and row 2.
    QSet<std::pair<qreal, qreal>> at;
    for (const QPointF &p : Positions(r))
        at.insert({p.x(), p.y()});
    for (qreal y : {0, 60, 120})
        for (qreal x : {0, 120, 240})
            EXPECT_TRUE(at.contains({x, y})) << x << "," << y;
    EXPECT_EQ(r->HoriGridValues(), (QList<float>{100, 120, 220, 240}));
    EXPECT_EQ(r->VertGridValues(), (QList<float>{40, 60, 100, 120}));
    auto *last = qobject_cast<TZorvRepeaterChildItem *>(r->Items().last());
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(std::make_pair(last->Col(), last->Row()), std::make_pair(2, 2));
}

TEST_F(RepeaterTest, GrowingKeepsTheCellsAndResetLayoutMovesThem)
{
    TZorvRepeater *r = NewRepeater(QSizeF(240, 60));
    EXPECT_EQ(r->ItemCount(), 2);
    TZorvComponent *first = r->Items().first();
    r->SetWidth(400);
    // Starts at 0, 120, 240 and 360 lie inside 400, so two cells join the first two; the height
    // still gives one row.
    r->PropChangedProc("Width", 400, 240, QString());
    EXPECT_EQ(r->ItemCount(), 4);
    EXPECT_EQ(r->Items().first(), first) << "existing cells stay";

    // Horizontal mode with a cell width of 80. The gaps of -1 leave the present 20 in force, so
    // the step becomes 100 and the three inner borders give six values.
    r->ResetLayout(TComSizeModes{SmHori}, 80, 40, -1, -1);
    EXPECT_EQ(r->HoriGridValues(), (QList<float>{80, 100, 180, 200, 280, 300}));
    for (TZorvComponent *c : r->Items()) {
        auto *cell = qobject_cast<TZorvRepeaterChildItem *>(c);
        EXPECT_EQ(c->X(), cell->Col() * 100);
        EXPECT_EQ(c->Width(), 80);
    }
}

TEST_F(RepeaterTest, ARepeaterSavedAndReloadedStillGrows)
{
    TZorvRepeater *r = NewRepeater(QSizeF(300, 150));
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("root");
    r->PropertyToXML(root.append_child("control"));
    std::ostringstream os;
    doc.save(os, "", pugi::format_raw);

    // A second page, so that nothing of the first repeater can help the loaded one.
    TZorvRootGroup other(nullptr, &Context);
    other.SetSize(QSizeF(360, 640));
    QList<TZorvComponent *> loaded;
    other.CreateComItemsByXMLStr(QString::fromStdString(os.str()), &loaded, QPointF(), zmForceEqual);
    ASSERT_EQ(loaded.size(), 1);
    auto *back = qobject_cast<TZorvRepeater *>(loaded.first());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->ItemCount(), 9);
    // Growing needs the cell width and the gap, so both must come back from the file.
    EXPECT_EQ(back->ChidWidth(), 100);
    EXPECT_EQ(back->HoriGap(), 20);
    back->SetWidth(400);
    back->PropChangedProc("Width", 400, 300, QString());
    // 400 holds starts at 0, 120, 240 and 360: four columns by the three rows of a height of 150.
    EXPECT_EQ(back->ItemCount(), 12) << "a fourth column";
}

TEST_F(RepeaterTest, ZOrderChainsInsideCells)
{
    // The repeater is as large as the seed, so it holds exactly one cell.
    TZorvRepeater *r = NewRepeater(QSizeF(100, 40));
    auto *cell = qobject_cast<TZorvGroup *>(r->Items().first());
    ASSERT_NE(cell, nullptr);
    // -1 stands for the cell itself, 0 for its first item.
    EXPECT_EQ(TZorvRepeater::GetComZOrderChainInChild(cell), QList<int>{-1});
    TZorvComponent *button = cell->Items().first();
    EXPECT_EQ(TZorvRepeater::GetComZOrderChainInChild(button), QList<int>{0});
    EXPECT_EQ(TZorvRepeater::GetParentRepeater(button), r);
    EXPECT_EQ(TZorvRepeater::GetParentRepeaterChildItem(button), cell);
}

TEST_F(RepeaterTest, ABadSeedIsRefused)
{
    auto *r = qobject_cast<TZorvRepeater *>(Page->CreateNewCom("Repeater", QPointF(0, 0), false, QString()));
    // This seed parses, but its control is a bare button where kSeed has a group with children.
    // The next one is not XML at all. Both end in the same exception type.
    EXPECT_THROW(r->CreateSeed("<root><control controlTypeID=\"Button\" controlID=\"X\"/></root>", 10, 10), EZvException);
    EXPECT_THROW(r->CreateSeed("not xml", 10, 10), EZvException);
}

} // namespace
