/*
 * Checks how selected components become a master instance and how that is reversed, reloaded and
 * drawn. The fixture loads six buttons in a diagonal row, and the tests pick some by ID and pass
 * them to MasterSelection, which creates a master page and puts an instance in their place. Later
 * tests undo and redo this, dissolve the instance, or rewrite the page's XML so that loading must
 * build instances from the master page. The master page stays in the document throughout, even
 * when its instance is undone.
 */
#include "PageWorkerFixture.h"
#include "TestSupport.h"

#include <components/UZorvGroup.h>
#include <components/UZorvMaster.h>
#include <components/ZvComponentsRegistration.h>
#include <document/UDocumentParams.h>
#include <document/UZorvDocument.h>
#include <document/UZorvDocumentDefaultFactory.h>
#include <document/UZorvDocumentTreeTypes.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvPageFactory.h>
#include <document/UZorvPages.h>
#include <editor/UZorvMasterCommands.h>
#include <editor/UZorvPageWorker.h>
#include <foundation/UXmlNodeHelper.h>

#include <document/UZorvInteractiveData.h>

#include <gtest/gtest.h>

#include <QPainter>

namespace {

// AExtra is empty unless a caller needs further content in the control; the size is fixed at 40 by
// 30.
QString Control(const QString &AID, int AZ, int AX, int AY, const QString &AExtra = QString())
{
    return pagexml::ControlWith(AID, QStringLiteral("Button"), AZ, AX, AY, 40, 30, AExtra);
}

class MasterTest : public PageWorkerFixture
{
protected:
    MasterTest() : PageWorkerFixture(QSize(1000, 800)) {}

    void SetUp() override
    {
        PageWorkerFixture::SetUp();
        QString controls;
        // Button i lies at (10 + 50i, 20 + 10i), so C1 is at (60, 30), C3 at (160, 50) and C4 at
        // (210, 60). The position checks below derive from these.
        for (int i = 0; i < 6; ++i)
            controls += Control(QStringLiteral("C%1").arg(i), i, 10 + 50 * i, 20 + 10 * i);
        LoadWith(controls);
    }
    /** Exactly those top-level components selected, in the page's order. */
    void Select(const QStringList &AIDs)
    {
        TZorvGroup *root = Worker->RootGroup();
        // Clearing comes first because AddComToSelItems extends the current selection. Walking the
        // root's items rather than AIDs makes the order of the argument irrelevant.
        root->SelNone(false);
        for (TZorvComponent *c : root->Items())
            if (AIDs.contains(c->ID()))
                root->AddComToSelItems(c);
    }
    int MasterPages() const { return int(Doc->MasterModule()->AllNodeItems().size()); }
};

TEST_F(MasterTest, MasteringZOrders134OfSixPutsTheInstanceAtIndex2)
{
    Select({"C1", "C3", "C4"});
    TZorvMaster *m = MasterSelection(*Worker, true);
    ASSERT_NE(m, nullptr);
    TZorvGroup *root = Worker->RootGroup();
    EXPECT_EQ(root->ChildIDs(), QStringList({"C0", "C2", m->ID(), "C5"}));
    // C4, the topmost selected button, had index 4. Two selected buttons below it leave the list,
    // so the instance lands at 4 - 2 = 2, just above C2.
    EXPECT_EQ(m->ZOrder(), 2);
    ASSERT_EQ(m->ItemCount(), 3);
    EXPECT_EQ(m->Items()[0]->ID(), "C1");
    // Inside the instance the z-order restarts at 0, so former C4 goes from 4 to 2.
    EXPECT_EQ(m->Items()[2]->ZOrder(), 2);
    // Positions relative to the selection frame (C1 at (60, 30) is its top-left).
    EXPECT_EQ(m->pos(), QPointF(60, 30));
    EXPECT_EQ(m->Items()[0]->pos(), QPointF(0, 0));
    // C3 was at (160, 50) on the page; minus the frame's corner (60, 30) that is (100, 20).
    EXPECT_EQ(m->Items()[1]->pos(), QPointF(100, 20));
    EXPECT_EQ(root->GetSelOneItem(), m);

    ASSERT_EQ(MasterPages(), 1);
    TZorvMasterPage *page = Doc->FindMasterByID(m->MasterID());
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->IsModified());
    // Reads the master page's own XML, which shows that the children were stored there and not
    // just moved into the instance.
    const pugi::xml_node ctrl = page->MasterDocument()->MasterCtrlData();
    int children = 0;
    for (pugi::xml_node c : ctrl.child("controlProperties").child("groupChildrenDescriptors").children("control"))
        ++children;
    EXPECT_EQ(children, 3);
}

TEST_F(MasterTest, MasterUndoRedoUndoLeavesOneMasterPage)
{
    Select({"C1", "C3", "C4"});
    TZorvMaster *m = MasterSelection(*Worker, true);
    // Both IDs are copied before the undo, since the instance behind m is dissolved by it. Redo
    // must bring back the same IDs, so that references to them still hold.
    const QString id = m->ID(), masterID = m->MasterID();
    TUndoManager *undo = Worker->UndoManager();
    ASSERT_TRUE(undo->CanUndo());
    undo->Undo();
    // Undo dissolves the instance: the children come back where they were in the z-order.
    EXPECT_EQ(Worker->RootGroup()->ChildIDs(), QStringList({"C0", "C1", "C2", "C3", "C4", "C5"}));
    EXPECT_EQ(Worker->RootGroup()->Items()[3]->pos(), QPointF(160, 50)) << "back at its page position";
    undo->Redo();
    // value(2) yields null when the list is too short, so a failed redo ends at the assertion
    // instead of an out-of-range access.
    auto *again = qobject_cast<TZorvMaster *>(Worker->RootGroup()->Items().value(2));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->ID(), id);
    EXPECT_EQ(again->MasterID(), masterID);
    undo->Undo();
    EXPECT_EQ(MasterPages(), 1);
}

TEST_F(MasterTest, UnMasterPutsTheChildrenBackAndUndoMastersThemAgain)
{
    Select({"C1", "C3"});
    TZorvMaster *m = MasterSelection(*Worker, false);
    const QString id = m->ID();
    // Instance and child are both moved so that the result has to combine the two offsets: (40,
    // 60) + (5, 5) = (45, 65) for C1.
    m->SetPoisition(40, 60);
    m->Items()[0]->SetPoisition(5, 5);
    QList<TZorvComponent *> result;
    UnMasterSelection(*Worker, true, true, &result);
    TZorvGroup *root = Worker->RootGroup();
    ASSERT_EQ(result.size(), 2);
    EXPECT_EQ(result.last()->ID(), "C1") << "reverse order of the former z-order";
    EXPECT_EQ(result.last()->pos(), QPointF(45, 65));
    EXPECT_EQ(root->SelItems().size(), 2);
    // The children return as one run at the instance's index 2. C2, once between C1 and C3,
    // therefore stays below both.
    EXPECT_EQ(root->ChildIDs(), QStringList({"C0", "C2", "C1", "C3", "C4", "C5"}));
    Worker->UndoManager()->Undo();
    ASSERT_NE(qobject_cast<TZorvMaster *>(root->GetComByID(id, false)), nullptr);
    EXPECT_EQ(MasterPages(), 1);
}

TEST_F(MasterTest, TwoInstancesOfOneMasterGetDisjointIds)
{
    Select({"C1", "C3"});
    TZorvMaster *m = MasterSelection(*Worker, false);

    // %1 fills both the ID and the z-order, so the first arg() call replaces two places and the
    // second one inserts the master ID. The element carries no children, so loading has to fetch
    // them from the master page.
    const QString instance = QStringLiteral(R"(<control controlID="M%1" controlTypeID="Master" masterID="%2" zOrder="%1" x="0" y="0" w="100" h="100"/>)");
    pugi::xml_node data = Page->PageDocument()->ControlsData();
    XmlClearNode(data);
    for (int i = 0; i < 2; ++i) {
        pugi::xml_document frag;
        const QByteArray b = instance.arg(i).arg(m->MasterID()).toUtf8();
        frag.load_buffer(b.constData(), size_t(b.size()));
        // append_copy makes a deep copy, so frag may go out of scope at the end of each pass.
        data.append_copy(frag.first_child());
    }
    ASSERT_TRUE(Worker->LoadPage(Page, false, false));
    TZorvGroup *root = Worker->RootGroup();
    ASSERT_EQ(root->ItemCount(), 2);
    // One set is shared by both instances, so an ID repeated within an instance or across the two
    // is caught: 2 x 2 children must give 4 IDs.
    QSet<QString> ids;
    for (TZorvComponent *inst : root->Items()) {
        auto *g = qobject_cast<TZorvGroup *>(inst);
        ASSERT_NE(g, nullptr);
        ASSERT_EQ(g->ItemCount(), 2);
        for (TZorvComponent *c : g->Items()) {
            EXPECT_FALSE(ids.contains(c->ID()));
            ids << c->ID();
            EXPECT_NE(c->ID(), "C1");
        }
    }
    EXPECT_EQ(ids.size(), 4);
    EXPECT_EQ(MasterPages(), 1);
}

TEST_F(MasterTest, InstanceChildrenLoseTargetsThePageLacks)
{
    TZorvGroup *root = Worker->RootGroup();
    TInteractiveEntry *entry = root->GetComByID("C1", false)->InteractiveEntries().Items(0);
    // The targets are set before mastering so that they travel into the master page with C1.
    entry->CreateNewTarget("atClick", "C3", true); // inside the master: follows the renewed IDs
    entry->CreateNewTarget("atClick", "C5", true); // stays on this page only
    Select({"C1", "C3"});
    TZorvMaster *m = MasterSelection(*Worker, false);
    ASSERT_NE(m, nullptr);

    pugi::xml_node data = Page->PageDocument()->ControlsData();
    // Clearing the page removes C5 as well, which leaves the second target pointing at a component
    // the page no longer has.
    XmlClearNode(data);
    pugi::xml_document frag;
    const QByteArray b = QStringLiteral(R"(<control controlID="M" controlTypeID="Master" masterID="%1" zOrder="0" x="0" y="0" w="100" h="100"/>)")
                             .arg(m->MasterID())
                             .toUtf8();
    frag.load_buffer(b.constData(), size_t(b.size()));
    data.append_copy(frag.first_child());
    ASSERT_TRUE(Worker->LoadPage(Page, false, false));

    auto *inst = qobject_cast<TZorvGroup *>(root->GetComByID("M", false));
    ASSERT_NE(inst, nullptr);
    ASSERT_EQ(inst->ItemCount(), 2);
    TZorvComponent *fromC1 = inst->Items()[0];
    TZorvComponent *fromC3 = inst->Items()[1];
    TInteractiveEntry *e = fromC1->InteractiveEntries().Items(0);
    // The lookup uses the new ID of the child made from C3, as the old "C3" is not what the target
    // should name after loading.
    EXPECT_NE(e->FindTarget("atClick", fromC3->ID()), nullptr);
    EXPECT_EQ(e->FindTarget("atClick", "C5"), nullptr);
}

TEST_F(MasterTest, InstancesShowPinkFrames)
{
    Select({"C1", "C3"});
    TZorvMaster *m = MasterSelection(*Worker, false);
    ASSERT_NE(m, nullptr);
    // The instance is as large as the image, so column 0 and row 0 hit the frame and (30, 20) is
    // the middle of the area.
    m->SetSize(QSizeF(60, 40));
    auto shot = [&](bool ASelected) {
        QImage img(60, 40, QImage::Format_ARGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        if (ASelected)
            m->DrawSelectedFrame(p);
        else
            m->DrawHoverFrame(p);
        return img;
    };
    const QImage selected = shot(true);
    zvtest::SaveShot(selected, QStringLiteral("master-selected-frame.png"));
    EXPECT_EQ(selected.pixel(0, 20), 0xFFFF33CCu) << "pink stroke";
    const QColor fill = QColor::fromRgb(selected.pixel(30, 20));
    EXPECT_EQ(fill.red(), 255);
    // Green is 0x33 = 51 in the stroke colour, so a tenth of it over white gives 255 - 0.1 x 204 =
    // 234.6; the tolerance of 2 absorbs rounding and blending.
    EXPECT_NEAR(fill.green(), 255 - 0.1 * (255 - 0x33), 2) << "10 % pink over white";

    const QImage hover = shot(false);
    EXPECT_EQ(hover.pixel(30, 20), 0xFFFFFFFFu) << "no fill while hovered";
    int pink = 0, white = 0;
    // Scans the whole top edge, because a single pixel could fall on either a dash or a gap.
    for (int x = 0; x < 60; ++x)
        (hover.pixel(x, 0) == 0xFFFF33CCu ? pink : white)++;
    EXPECT_GT(pink, 0);
    EXPECT_GT(white, 0) << "dashed";

    // The lock comes last since it stays on m and would change the colours checked above.
    m->SetSizeLocked(true);
    EXPECT_EQ(shot(true).pixel(0, 20), 0xFFFF0000u) << "red when size-locked";
}

} // namespace
