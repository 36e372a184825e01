/*
 * Checks in-place editing of a master instance, from the prompt shown on entry to the write-back
 * on leaving. The fixture turns two buttons of a loaded page into an instance, finds the master
 * page behind it and adds four empty pages. The tests then register pages as users of the master,
 * which decides whether EditGroup asks first. Scripted alerts stand in for the user's answers, and
 * the prompt option is application-wide state that the fixture saves and restores.
 */
#include "PageWorkerFixture.h"

#include <ScriptedAlerts.h>
#include <components/UZorvGroup.h>
#include <components/UZorvMaster.h>
#include <document/UZorvAbstractDocument.h>
#include <editor/UZorvMasterCommands.h>
#include <editor/UZorvMasterEdit.h>
#include <foundation/UMessageTable.h>
#include <foundation/UZorvaneOptions.h>

namespace {

// Only ID, z-order and x vary. The shared y, width and height keep the buttons in one row, so
// positions inside the master differ in x alone.
QString Button(const QString &AID, int AZ, int AX)
{
    return QStringLiteral(R"(<control controlID="%1" controlTypeID="Button" zOrder="%2" x="%3" y="20" w="40" h="30"/>)")
        .arg(AID)
        .arg(AZ)
        .arg(AX);
}

/** A master instance of two buttons on page P; the master is used by P and four more pages. */
class MasterEditTest : public PageWorkerFixture
{
protected:
    MasterEditTest() : PageWorkerFixture(QSize(1000, 800)) {}
    void SetUp() override
    {
        // The base set-up has to run first, because the steps after it use Worker and Doc.
        PageWorkerFixture::SetUp();
        FOldPrompt = GetAppOption()->IsPromptUpdateMaster;
        LoadWith(Button("C0", 0, 10) + Button("C1", 1, 60) + Button("C2", 2, 110));
        TZorvGroup *root = Worker->RootGroup();
        root->SelNone(false);
        // C1 and C2 go into the master while C0 stays outside, so the page still holds an ordinary
        // component next to the instance.
        for (TZorvComponent *c : root->Items())
            if (c->ID() != "C0")
                root->AddComToSelItems(c);
        Master = MasterSelection(*Worker, true);
        ASSERT_NE(Master, nullptr);
        // Instances loaded from a file can be edited in place.
        Master->SetEditMode(emNormal);
        MasterPage = Doc->FindMasterByID(Master->MasterID());
        ASSERT_NE(MasterPage, nullptr);
        for (int i = 1; i <= 4; ++i)
            Others << Doc->AddPage(Doc->MainModule(), QStringLiteral("Q%1").arg(i));
    }
    void TearDown() override
    {
        // The option outlives the fixture, so a value changed by one test would otherwise leak
        // into the next.
        GetAppOption()->IsPromptUpdateMaster = FOldPrompt;
        PageWorkerFixture::TearDown();
    }
    void UseOn(const QList<TZorvPage *> &APages)
    {
        // References add up over repeated calls; nothing here removes earlier ones.
        for (TZorvPage *p : APages)
            MasterPage->AddPageReference(p->ID(), 1);
    }

    TZorvMaster *Master = nullptr;
    TZorvMasterPage *MasterPage = nullptr;
    QList<TZorvPage *> Others;

private:
    bool FOldPrompt = true;
};

TEST_F(MasterEditTest, PromptListsAtMostThreeReferencesAndCancelLeavesThePage)
{
    GetAppOption()->IsPromptUpdateMaster = true;
    // Page takes one of the first three places, so of Q1 to Q4 only Q1 and Q2 are listed, and the
    // dots stand for the rest.
    UseOn({Page, Others[0], Others[1], Others[2], Others[3]});
    zvtest::TScriptedAlerts alerts;
    alerts.Answers = {arCancel};
    Worker->EditGroup(Master, true);
    EXPECT_EQ(Worker->ActiveGroup(), Worker->RootGroup());
    EXPECT_FALSE(Master->IsEditing());
    ASSERT_EQ(alerts.Texts.size(), 1);
    // The current page counts among the first three but is not listed.
    EXPECT_EQ(alerts.Texts[0], MessageTable[msgProjectUpdateMasterMessages] + "\r\n" +
                                   Others[0]->GetTreePath("/") + "\r\n" + Others[1]->GetTreePath("/") + "\r\n...");
    EXPECT_EQ(alerts.Titles[0], MessageTable[msgProjectUpdateMasterPrompt]);
    EXPECT_TRUE(GetAppOption()->IsPromptUpdateMaster);
}

TEST_F(MasterEditTest, OkEntersAndTheCheckBoxStopsFurtherPrompts)
{
    GetAppOption()->IsPromptUpdateMaster = true;
    UseOn({Others[0], Page});
    zvtest::TScriptedAlerts alerts;
    alerts.Answers = {arOk};
    // The false flag plays a user who asks not to be prompted again; it must end up in the
    // application option.
    alerts.PromptAgainFlags = {false};
    Worker->EditGroup(Master, true);
    EXPECT_EQ(Worker->ActiveGroup(), Master);
    EXPECT_EQ(alerts.Texts.size(), 1);
    EXPECT_FALSE(GetAppOption()->IsPromptUpdateMaster);
}

TEST_F(MasterEditTest, NoPromptWhenOnlyThisPageUsesTheMasterOrTheOptionIsOff)
{
    zvtest::TScriptedAlerts alerts;
    GetAppOption()->IsPromptUpdateMaster = true;
    UseOn({Page});
    EXPECT_TRUE(ConfirmEditMaster(*Worker, Master));
    // The master now has two users, Page and Q3, so only the switched-off option can suppress the
    // prompt here.
    UseOn({Others[2]});
    GetAppOption()->IsPromptUpdateMaster = false;
    EXPECT_TRUE(ConfirmEditMaster(*Worker, Master));
    EXPECT_TRUE(alerts.Texts.isEmpty());
}

TEST_F(MasterEditTest, LeavingWritesTheEditIntoTheMasterPageAndReselectsTheInstance)
{
    GetAppOption()->IsPromptUpdateMaster = false;
    UseOn({Page, Others[0]});
    // Both flags are cleared first, so that finding them set later proves that leaving the group
    // set them.
    Others[0]->SetIsModified(false);
    MasterPage->SetIsModified(false);
    // The ID is copied because leaving rebuilds the page, after which Master must not be
    // dereferenced.
    const QString instanceID = Master->ID();
    Worker->EditGroup(Master, true);
    ASSERT_EQ(Master->ItemCount(), 2);
    TZorvComponent *child = Master->Items()[1];
    // The selection frame began at x 60, so C2 from x 110 sits at 50 inside the instance. Adding
    // 15 gives the 65 expected in the master's XML.
    child->SetPoisition(float(child->X() + 15), float(child->Y()));
    Worker->EndEditGroup(Master, true);

    EXPECT_TRUE(MasterPage->IsModified());
    EXPECT_TRUE(Others[0]->IsModified());
    QList<int> xs;
    const pugi::xml_node ctrl = MasterPage->MasterDocument()->MasterCtrlData();
    for (pugi::xml_node c : ctrl.child("controlProperties").child("groupChildrenDescriptors").children("control"))
        xs << c.attribute("x").as_int();
    EXPECT_EQ(xs, QList<int>({0, 65}));
    // The page was rebuilt; the instance is selected again.
    TZorvComponent *sel = Worker->RootGroup()->GetSelOneItem();
    ASSERT_NE(sel, nullptr);
    EXPECT_EQ(sel->ID(), instanceID);
    EXPECT_NE(qobject_cast<TZorvMaster *>(sel), nullptr);
    EXPECT_EQ(Worker->ActiveGroup(), Worker->RootGroup());
}

// The prompt depends on the number of references, not on pages that can be found. Two IDs without
// a document still need it, though the text is just the heading; the current page as sole user
// does not.
TEST(MasterEditText, ReferencesWithoutPagesCountButShowNothing)
{
    bool needed = false;
    const QString text = MasterEditPromptText(nullptr, {"A", "B"}, "A", needed);
    EXPECT_TRUE(needed);
    EXPECT_EQ(text, MessageTable[msgProjectUpdateMasterMessages]);
    MasterEditPromptText(nullptr, {"A"}, "A", needed);
    EXPECT_FALSE(needed);
}

} // namespace
