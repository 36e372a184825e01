#include "PageWorkerFixture.h"

#include <components/UZorvGroup.h>
#include <components/UZorvRepeater.h>
#include <editor/URepeaterCellEdit.h>

#include <cmath>

namespace {

QString Cell(const QString &AID, int AZ, int AX)
{
    return QStringLiteral(R"(<control controlID="%1" controlTypeID="RepeaterChildItem" zOrder="%2" x="%3" y="0" w="100" h="40">)"
                          R"(<controlProperties><groupChildrenDescriptors>)"
                          R"(<control controlID="%1B" controlTypeID="Button" zOrder="0" x="0" y="0" w="100" h="40"/>)"
                          // A label sized by hand, stored with auto-size off as the program stores it.
                          R"(<control controlID="%1L" controlTypeID="Label" zOrder="1" x="10" y="5" w="30" h="10">)"
                          R"(<controlProperties><basic isAutoSize="False"/></controlProperties></control>)"
                          R"(</groupChildrenDescriptors></controlProperties></control>)")
        .arg(AID)
        .arg(AZ)
        .arg(AX);
}

class RepeaterCellEditTest : public PageWorkerFixture
{
protected:
    RepeaterCellEditTest() : PageWorkerFixture(QSize(1000, 800)) {}
    TZorvRepeater *Rep() const { return qobject_cast<TZorvRepeater *>(Worker->RootGroup()->GetComByID("R", false)); }
    static QRectF Bounds(TZorvComponent *c) { return QRectF(c->X(), c->Y(), c->Width(), c->Height()); }
};

TEST_F(RepeaterCellEditTest, EndingTheEditOfACellRepeatsItAndUndoesInOneStep)
{
    LoadWith(QStringLiteral(R"(<control controlID="R" controlTypeID="Repeater" zOrder="0" x="50" y="50" w="240" h="60">)"
                            R"(<controlProperties><groupChildrenDescriptors>%1%2</groupChildrenDescriptors>)"
                            R"(</controlProperties></control>)")
                 .arg(Cell("C0", 0, 0), Cell("C1", 1, 120)));
    ASSERT_NE(Rep(), nullptr);
    auto *c0 = qobject_cast<TZorvGroup *>(Com("C0"));
    ASSERT_NE(c0, nullptr);
    Worker->EditGroup(Rep(), true);
    Worker->EditGroup(c0, true);
    ASSERT_EQ(Worker->ActiveGroup(), c0);
    Com("C0L")->SetPoisition(50, 20);
    const int before = Worker->UndoManager()->CurrentPage()->Header();

    Worker->EndEditGroup(c0, true);
    EXPECT_EQ(Bounds(Com("C1L")), QRectF(50, 20, 30, 10)) << "the other cell follows";
    EXPECT_EQ(Worker->UndoManager()->CurrentPage()->Header(), before + 2) << "end of edit, then the repeat";

    Worker->UndoManager()->Undo();
    ASSERT_NE(Com("C1L"), nullptr);
    EXPECT_EQ(Bounds(Com("C1L")), QRectF(10, 5, 30, 10));
    EXPECT_EQ(Bounds(Com("C0L")), QRectF(50, 20, 30, 10)) << "the edit itself stays";
    Worker->UndoManager()->Redo();
    EXPECT_EQ(Bounds(Com("C1L")), QRectF(50, 20, 30, 10));

    // Ending an edit that changed nothing records no repeat.
    Worker->EditGroup(qobject_cast<TZorvGroup *>(Com("C1")), true);
    const int again = Worker->UndoManager()->CurrentPage()->Header();
    Worker->EndEditGroup(qobject_cast<TZorvGroup *>(Com("C1")), true);
    EXPECT_EQ(Worker->UndoManager()->CurrentPage()->Header(), again + 1);

    // A narrower cell: the cells close up and a third one fits (240 / (60 + 20)).
    c0 = qobject_cast<TZorvGroup *>(Com("C0"));
    Worker->EditGroup(c0, true);
    Com("C0B")->SetWidth(60);
    Com("C0L")->SetPoisition(10, 5);
    Worker->EndEditGroup(c0, true);
    ASSERT_EQ(Rep()->ItemCount(), 3);
    EXPECT_EQ(Bounds(Com("C1")), QRectF(80, 0, 60, 40));
    EXPECT_EQ(Rep()->Items()[2]->pos(), QPointF(160, 0));
    Worker->UndoManager()->Undo();
    EXPECT_EQ(Rep()->ItemCount(), 2);
    EXPECT_EQ(Bounds(Com("C1")), QRectF(120, 0, 100, 40));
}

// Undo and redo of a repeat also take the repeater's seed back and forth:
// cells grown afterwards look like the cells the page shows.
TEST_F(RepeaterCellEditTest, CellsGrownAfterUndoOrRedoOfARepeatLookLikeTheShownCells)
{
    LoadWith(QStringLiteral(R"(<control controlID="R" controlTypeID="Repeater" zOrder="0" x="50" y="50" w="240" h="60">)"
                            R"(<controlProperties><groupChildrenDescriptors>%1%2</groupChildrenDescriptors>)"
                            R"(</controlProperties></control>)")
                 .arg(Cell("C0", 0, 0), Cell("C1", 1, 120)));
    ASSERT_NE(Rep(), nullptr);
    auto *c0 = qobject_cast<TZorvGroup *>(Com("C0"));
    Worker->EditGroup(Rep(), true);
    Worker->EditGroup(c0, true);
    Com("C0B")->SetWidth(80);
    Com("C0L")->SetPoisition(40, 20);
    Worker->EndEditGroup(c0, true);
    ASSERT_EQ(Rep()->ItemCount(), 3) << "80 wide cells: a third one fits";

    // Grows the repeater through the property path; answers the new cells.
    auto grow = [this](const char *AProp, float AValue) {
        const QList<TZorvComponent *> before = Rep()->Items();
        const QString prop = QString::fromLatin1(AProp);
        const float old = prop == QLatin1String("Width") ? Rep()->Width() : Rep()->Height();
        if (prop == QLatin1String("Width"))
            Rep()->SetWidth(AValue);
        else
            Rep()->SetHeight(AValue);
        Rep()->PropChangedProc(prop, AValue, old, QString());
        QList<TZorvComponent *> grown;
        for (TZorvComponent *c : Rep()->Items())
            if (!before.contains(c))
                grown << c;
        return grown;
    };
    auto label = [](TZorvComponent *ACell) -> TZorvComponent * {
        for (TZorvComponent *c : qobject_cast<TZorvGroupBase *>(ACell)->Items())
            if (c->TypeID() == QLatin1String("Label"))
                return c;
        return nullptr;
    };

    Worker->UndoManager()->Undo();
    ASSERT_EQ(Rep()->ItemCount(), 2);
    EXPECT_EQ(Rep()->ChidWidth(), 100.0f);
    const QList<TZorvComponent *> afterUndo = grow("Width", 400);
    ASSERT_EQ(afterUndo.size(), 2); // at 240 and 360
    for (TZorvComponent *c : afterUndo) {
        EXPECT_EQ(c->Width(), 100.0f);
        ASSERT_NE(label(c), nullptr);
        EXPECT_EQ(Bounds(label(c)), QRectF(10, 5, 30, 10)) << "the original layout";
    }
    EXPECT_EQ(afterUndo[0]->pos(), QPointF(240, 0));
    EXPECT_EQ(afterUndo[1]->pos(), QPointF(360, 0));

    Worker->UndoManager()->Redo();
    EXPECT_EQ(Rep()->ChidWidth(), 80.0f);
    const QList<TZorvComponent *> afterRedo = grow("Height", 120);
    ASSERT_GE(afterRedo.size(), 4); // (300, 0) and the second row
    for (TZorvComponent *c : afterRedo) {
        EXPECT_EQ(c->Width(), 80.0f);
        EXPECT_EQ(std::fmod(c->X(), 100.0f), 0.0f) << "80 wide cells, 20 apart";
        ASSERT_NE(label(c), nullptr);
        EXPECT_EQ(Bounds(label(c)), QRectF(40, 20, 30, 10)) << "the edited layout";
    }
}

// An edit of a cell that changes no geometry records no repeat, so it must not
// change the seed either: a property change taken back must not reach
// cells grown later.
TEST_F(RepeaterCellEditTest, UndoneChangeInsideACellDoesNotReachGrownCells)
{
    LoadWith(QStringLiteral(R"(<control controlID="R" controlTypeID="Repeater" zOrder="0" x="50" y="50" w="240" h="60">)"
                            R"(<controlProperties><groupChildrenDescriptors>%1%2</groupChildrenDescriptors>)"
                            R"(</controlProperties></control>)")
                 .arg(Cell("C0", 0, 0), Cell("C1", 1, 120)));
    ASSERT_NE(Rep(), nullptr);
    const QString original = Com("C0B")->Caption(), changed = QStringLiteral("Changed");
    ASSERT_NE(original, changed);
    auto *c0 = qobject_cast<TZorvGroup *>(Com("C0"));
    Worker->EditGroup(Rep(), true);
    Worker->EditGroup(c0, true);
    const int before = Worker->UndoManager()->CurrentPage()->Header();
    Worker->AssignComPropValue({Com("C0B")}, QStringLiteral("Caption"), changed);
    ASSERT_EQ(Com("C0B")->Caption(), changed);
    Worker->EndEditGroup(c0, true);
    while (Worker->UndoManager()->CurrentPage()->Header() > before)
        Worker->UndoManager()->Undo();
    ASSERT_EQ(Com("C0B")->Caption(), original) << "the change is taken back";

    Rep()->SetWidth(480);
    Rep()->PropChangedProc(QStringLiteral("Width"), 480.0f, 240.0f, QString());
    ASSERT_EQ(Rep()->ItemCount(), 4);
    for (TZorvComponent *cell : Rep()->Items()) {
        QList<TZorvComponent *> parts;
        qobject_cast<TZorvGroup *>(cell)->GetAllChildComs(parts);
        for (TZorvComponent *c : parts)
            if (c->TypeID() == QLatin1String("Button"))
                EXPECT_EQ(c->Caption(), original) << "cell at " << cell->X();
    }
}

} // namespace
