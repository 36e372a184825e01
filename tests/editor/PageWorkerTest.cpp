/*
 * Tests the page worker as the link between a stored page and its live components: loading,
 * saving, editing, undo, preview, lookup and page events. Tests put control elements into the
 * page's stored XML and load them, or build components straight on the root group. They then act
 * through the worker or the group and compare either the component tree or the XML written by a
 * save. Canvas and stored page are separate states, so an edit shows in the XML after a save and
 * not before. Many tests undo and redo an action to check that it forms a single step.
 */
#include "PageWorkerFixture.h"
#include "PageXmlHelpers.h"

#include <functional>
#include <random>

#include <editor/UUndoCommands.h>
#include <document/UZorvInteractiveData.h>
#include <document/UZorvLinksData.h>
#include <editor/UZorvPageWorker.h>

#include <components/UZorvComAvatar.h>
#include <components/UZorvComTree.h>
#include <components/UZorvComFactory.h>
#include <components/UZorvGroup.h>
#include <components/ZvComponentsRegistration.h>
#include <document/UDocumentParams.h>
#include <document/UZorvDocument.h>
#include <document/UZorvDocumentDefaultFactory.h>
#include <document/UZorvDocumentTreeTypes.h>
#include <document/UZorvPageDocument_new.h>
#include <document/UZorvPageFactory.h>
#include <document/UZorvPages.h>
#include <foundation/UXmlNodeHelper.h>
#include <platform/ZvMessaging.h>

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include <sstream>

namespace {

using pagexml::Control;
using pagexml::NodeXml;

class PageWorkerTest : public PageWorkerFixture
{
protected:
    PageWorkerTest() : PageWorkerFixture(QSize(1000, 800)) {}

    // Reads the document and not the canvas, so a test that wants to see its edits here has to
    // save first.
    QString StoredXml() const { return NodeXml(Page->PageDocument()->ControlsData()); }
    // Top-level components from bottom to top; children of groups are not included.
    QStringList RootIDs() const { return Worker->RootGroup()->ChildIDs(); }
};

TEST_F(PageWorkerTest, StoredZOrderDecidesTheChildOrder)
{
    TZorvRootGroup *root = Worker->RootGroup();
    QList<TZorvComponent *> made;
    root->CreateComItemsByXMLStr(QStringLiteral("<controls>%1%2%3</controls>")
                                     .arg(Control("A", "Button", 2), Control("B", "Button", 0), Control("C", "Button", 1)),
                                 &made, QPointF(), zmForceEqual);
    // The elements come as A, B, C with the numbers 2, 0, 1, so sorting by number gives B, C, A.
    EXPECT_EQ(RootIDs(), QStringList({"B", "C", "A"}));
    // After the insertion the numbers have no gaps and equal the list index.
    for (int i = 0; i < root->ItemCount(); ++i)
        EXPECT_EQ(root->Items()[i]->ZOrder(), i);
    EXPECT_EQ(made.size(), 3);
}

TEST_F(PageWorkerTest, CloneInsertsEachCopyAboveItsSource)
{
    QString xml;
    for (int i = 0; i < 6; ++i)
        xml += Control(QStringLiteral("C%1").arg(i), "Button", i, 10 + i, 10);
    LoadWith(xml);
    TZorvRootGroup *root = Worker->RootGroup();
    root->AddComToSelItems(root->Items()[2]);
    root->AddComToSelItems(root->Items()[5]);
    root->CloneCom(QPointF(5, 5));
    const QStringList ids = RootIDs();
    ASSERT_EQ(ids.size(), 8);
    // A copy goes directly above its source. That of C2 lands at index 3 and pushes C3 to C5 up to
    // 4, 5 and 6, so that of C5 lands at 7.
    EXPECT_EQ(ids.mid(0, 3), QStringList({"C0", "C1", "C2"}));
    const QStringList sources{"C0", "C1", "C2", "C3", "C4", "C5"};
    EXPECT_FALSE(sources.contains(ids[3])) << "first copy at 3";
    EXPECT_EQ(ids.mid(4, 3), QStringList({"C3", "C4", "C5"}));
    EXPECT_FALSE(sources.contains(ids[7])) << "second copy at 7";
    EXPECT_EQ(root->SelItems().size(), 2);
    // One step takes both copies away.
    Worker->UndoManager()->Undo();
    EXPECT_EQ(RootIDs(), QStringList({"C0", "C1", "C2", "C3", "C4", "C5"}));
}

TEST_F(PageWorkerTest, SaveWritesTopLevelElementsAndTheNestedCount)
{
    LoadWith(Control("A", "Button", 0) + Control("B", "Label", 1) +
             Control("G", "__group__", 2, 10, 10, Control("G1", "Button", 0) + Control("G2", "Button", 1)));
    // Cleared here so that the flag seen after the save must come from the edit and save below.
    Page->SetIsModified(false);
    // Edited: the page, stored without its count, is written whole.
    Worker->AssignComPropValue({Worker->RootGroup()->GetComByID("A", false)}, QStringLiteral("X"), 30.0);
    ASSERT_TRUE(Worker->SavePageComsData(true));
    pugi::xml_node controls = Page->PageDocument()->ControlsData();
    int n = 0;
    for (pugi::xml_node c = controls.child("control"); c; c = c.next_sibling("control"))
        ++n;
    // Counts direct children of the controls element. G1 and G2 are written inside G and do not
    // appear at this level.
    EXPECT_EQ(n, 3);
    // The stored count includes nested components: A, B, G, G1 and G2.
    EXPECT_EQ(Page->PageDocument()->ComponentCount(), 5);
    EXPECT_TRUE(Page->IsModified());
    // Reloading what was written gives the same tree.
    ASSERT_TRUE(Worker->LoadPage(Page, false, false));
    EXPECT_EQ(RootIDs(), QStringList({"A", "B", "G"}));
    auto *g = qobject_cast<TZorvGroup *>(Worker->RootGroup()->Items()[2]);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->ChildIDs(), QStringList({"G1", "G2"}));
}

TEST_F(PageWorkerTest, ALoadedPageSavesAsItWasWrittenAndLoadsOverItself)
{
    LoadWith(Control("S", "Shape", 0) + Control("L", "Label", 1, 50, 60) +
             Control("G", "__group__", 2, 10, 10,
                     Control("G1", "Shape", 0) + Control("G2", "Label", 1) +
                         Control("H", "__group__", 2, 0, 0, Control("H1", "Shape", 0))));
    ASSERT_TRUE(Worker->SavePageComsData(true));
    // The baseline is what the worker itself wrote, not the short text the test began with; from
    // there on loading and saving must change nothing.
    const QString first = StoredXml();
    // Loaded over the page already shown (the old tree freed first), and again.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(Worker->LoadPage(Page, false, false));
        ASSERT_TRUE(Worker->SavePageComsData(true));
        EXPECT_EQ(StoredXml(), first) << "load " << i;
    }
    EXPECT_EQ(RootIDs(), QStringList({"S", "L", "G"}));
    // Every loaded component supports what a new one of its kind supports.
    auto describe = [](const TInteractiveCommandList &AList) {
        // Flattens the commands to lines of the form command.parameter=value, so two lists compare
        // equal when names, values and order agree. A command without parameters adds no line.
        QStringList out;
        for (const auto &c : AList)
            for (const auto &p : c->Params)
                out << c->CmdName + QLatin1Char('.') + p->ParamName() + QLatin1Char('=') + p->Value().toString();
        return out;
    };
    for (TZorvComponent *c : Worker->RootGroup()->Items()) {
        // Made by the factory without a parent and without reading XML, which gives the defaults
        // of the kind to compare with. With no parent group, the unique_ptr is the owner.
        std::unique_ptr<TZorvComponent> fresh(GlobalFactory().CreateComponent(c->TypeID(), nullptr, -1));
        ASSERT_NE(fresh, nullptr);
        // Without this check two empty lists would pass the comparison below.
        EXPECT_FALSE(describe(c->InteractiveCmdsSupported()).isEmpty());
        EXPECT_EQ(describe(c->InteractiveCmdsSupported()), describe(fresh->InteractiveCmdsSupported())) << c->TypeID().toStdString();
    }
}

TEST_F(PageWorkerTest, UnknownTypeLeavesTheStoredPageAsItWas)
{
    // The unknown kind stands between two valid ones, so the load fails although part of the page
    // could be built.
    SetControls(Control("A", "Button", 0) + Control("Z", "NoSuchKind", 1) + Control("B", "Button", 2));
    const QString before = StoredXml();
    QStringList errors;
    Worker->OnError = [&](TZorvPageWorker *, const QString &AMsg) { errors << AMsg; };
    Page->SetIsModified(false);
    EXPECT_FALSE(Worker->LoadPage(Page, false, false));
    EXPECT_EQ(errors, QStringList{"ErrLoadPage"});
    // A failed load leaves an empty but usable worker: no current page, no components, the root as
    // active group and the normal status.
    EXPECT_EQ(Worker->CurrentPage(), nullptr);
    EXPECT_EQ(Worker->RootGroup()->ItemCount(), 0);
    EXPECT_EQ(Worker->ActiveGroup(), Worker->RootGroup());
    EXPECT_EQ(Worker->Status(), WsNormal);
    // A later save of the canvas or the page event writes nothing over it.
    Worker->SavePageComsData(true);
    // The worker no longer has this page as its current one, so the save event must not write the
    // empty canvas over it.
    Worker->DoProjectPageChangeEvent(Page, PmOnlySave);
    EXPECT_EQ(StoredXml(), before);
    EXPECT_FALSE(Page->IsModified());
}

TEST_F(PageWorkerTest, AFailedLoadPutsBackTheNumbersItGaveThePage)
{
    // Numbers out of order, one missing, one not a number, and a group's child:
    // a good load writes 0, 1, 2, ...; a failed one leaves every byte as stored.
    const QString children = Control("G1", "Button", 5) + QStringLiteral(R"(<control controlID="G2" controlTypeID="Button" x="1" y="1" w="40" h="30"/>)");
    const QString good = Control("A", "Button", 2) + Control("G", "__group__", 0, 10, 10, children) +
                         QStringLiteral(R"(<control controlID="B" controlTypeID="Button" zOrder="x1" x="1" y="1" w="40" h="30"/>)");
    // The same elements are loaded twice, first with an unknown kind at the end and then without
    // it, so that the one difference decides between restored and renumbered.
    for (const bool fails : {true, false}) {
        SetControls(good + (fails ? Control("Z", "NoSuchKind", 9) : QString()));
        // Taken before the load, because the load itself writes new numbers into the stored
        // elements and has to take them back on failure.
        const QString before = StoredXml();
        EXPECT_EQ(Worker->LoadPage(Page, false, false), !fails);
        if (fails) {
            EXPECT_EQ(StoredXml(), before);
            continue;
        }
        QStringList zs;
        for (pugi::xml_node c = Page->PageDocument()->ControlsData().child("control"); c; c = c.next_sibling("control"))
            zs << QString::fromUtf8(c.attribute("zOrder").value());
        // Children are numbered on their own from 0, so the list gains 0 and 1 after the top
        // level's 0, 1, 2.
        pugi::xml_node g = Page->PageDocument()->ControlsData().find_child_by_attribute("controlID", "G");
        for (pugi::xml_node c = g.child("controlProperties").child("groupChildrenDescriptors").child("control"); c;
             c = c.next_sibling("control"))
            zs << QString::fromUtf8(c.attribute("zOrder").value());
        // The stored numbers were 2, 0 and the unreadable x1. The load keeps the order of the
        // elements and renumbers them, so A stays first although G had the lower number.
        EXPECT_EQ(zs, QStringList({"0", "1", "2", "0", "1"}));
        EXPECT_EQ(RootIDs(), QStringList({"A", "G", "B"}));
    }
}

TEST_F(PageWorkerTest, InspectorAssignmentClampsAndRecordsOneStep)
{
    LoadWith(Control("A", "Button", 0, 30, 40));
    TZorvComponent *a = Worker->RootGroup()->Items()[0];
    QStringList notified;
    Worker->OnComPropChange = [&](QObject *, const QStringList &ANames) { notified << ANames.join(','); };
    Worker->AssignComPropValue({a}, QStringLiteral("X"), -50.0);
    // -50 would put the component off the page, so X stops at 0.
    EXPECT_EQ(a->X(), 0.0f);
    // One assignment gives one notification that names the whole geometry, even though X alone was
    // set.
    EXPECT_EQ(notified, QStringList{"X,Y,Width,Height"});
    EXPECT_EQ(Worker->UndoManager()->CurrentPage()->Count(), 1);
    Worker->UndoManager()->Undo();
    // The step holds the position from before the edit, so undo returns to 30; redo below gives
    // the clamped 0 and not the requested -50.
    EXPECT_EQ(a->X(), 30.0f);
    Worker->UndoManager()->Redo();
    EXPECT_EQ(a->X(), 0.0f);
}

// A tree's lower row height shrinks its icon to fit the row: the step of the row height puts the icon
// back too, also when a component without an icon size gets the row height in the same step.
TEST_F(PageWorkerTest, ATreesRowHeightStepTakesTheIconItShrankAlong)
{
    LoadWith(pagexml::SizedControl("T", "Tree", 0, 10, 10, 200, 200) +
             pagexml::SizedControl("G", "RadioButtonGroup", 1, 300, 10, 120, 90));
    auto *tree = qobject_cast<TZorvTreeEx *>(Com(QStringLiteral("T")));
    ASSERT_NE(tree, nullptr);
    Worker->AssignComPropValue({tree}, QStringLiteral("IconSize"), 25.0);
    Worker->AssignComPropValue({tree}, QStringLiteral("ItemHeight"), 32.0);
    // A row of 32 has room for the icon of 25, so setting the height has not touched the icon yet.
    ASSERT_FLOAT_EQ(tree->IconSize()->Value(), 25);
    const int steps = Worker->UndoManager()->CurrentPage()->Count();
    // The group comes first in the list and has no icon size. The step must still record the icon
    // size of the tree that follows it.
    Worker->AssignComPropValue({Com(QStringLiteral("G")), tree}, QStringLiteral("ItemHeight"), 20.0);
    // In a row of 20 the icon of 25 no longer fits and becomes 18.
    EXPECT_FLOAT_EQ(tree->IconSize()->Value(), 18);
    // Two components and two properties change, but a single step is recorded.
    EXPECT_EQ(Worker->UndoManager()->CurrentPage()->Count(), steps + 1);
    Worker->UndoManager()->Undo();
    EXPECT_FLOAT_EQ(tree->ItemHeight()->Value(), 32);
    // The icon size was never assigned in this step, only changed as a consequence, so undoing the
    // row height alone would leave it at 18.
    EXPECT_FLOAT_EQ(tree->IconSize()->Value(), 25);
    Worker->UndoManager()->Redo();
    EXPECT_FLOAT_EQ(tree->ItemHeight()->Value(), 20);
    EXPECT_FLOAT_EQ(tree->IconSize()->Value(), 18);
}

TEST_F(PageWorkerTest, RangesReadWriteUndoRestoreAndSaveThroughTheirNames)
{
    // The stored values differ from one another, and the mouse-over state has a thickness of its
    // own, 9 against the plain 3.
    SetControls(QStringLiteral(
        R"(<control controlID="S" controlTypeID="Shape" zOrder="0" x="10" y="10" w="40" h="30"><controlProperties>)"
        R"(<basic opacity="0.5" rotation="30"/><states><state propName="Thickness" stateType="state_mouseOver" )"
        R"(isChecked="True" value="9" varType="4"/></states><thickness>3</thickness></controlProperties></control>)"));
    ASSERT_TRUE(Worker->LoadPage(Page, false, false));
    auto *s = qobject_cast<TZorvShapeBase *>(Worker->RootGroup()->Items()[0]);
    ASSERT_NE(s, nullptr);
    // Range objects asked for after the load carry the loaded values and their bounds.
    EXPECT_FLOAT_EQ(s->Thickness()->Value(), 3);
    // The XML holds values and no bounds, so the limits must come from the component.
    EXPECT_FLOAT_EQ(s->Thickness()->Max(), 16);
    EXPECT_FLOAT_EQ(s->Rotation()->Value(), 30);
    EXPECT_FLOAT_EQ(s->Rotation()->Min(), -360);
    EXPECT_FLOAT_EQ(s->Alpha()->Value(), 0.5f);
    EXPECT_FLOAT_EQ(s->Alpha()->Frequency(), 0.1f);
    EXPECT_FLOAT_EQ(s->RotateAngle(), 30);
    EXPECT_NEAR(s->opacity(), 0.5, 1e-6);

    // For each property: its name, the value before and after, a reader that does not go through
    // the name, and a piece of the XML expected after a save.
    const struct
    {
        const char *prop;
        double from, to;
        std::function<double()> read;
        const char *saved;
    } cases[] = {
        {"Thickness", 3, 5, [&] { return double(s->ThicknessValue()); }, "<thickness>5</thickness>"},
        {"Alpha100", 50, 40, [&] { return s->AlphaValue() * 100.0; }, R"(opacity="0.4)"},
        {"LinkAniDuration", 500, 800, [&] { return double(s->Links().AnimateDuration()); }, R"(animateDuration="800")"},
    };
    // The cases run on the same component and end with a redo, so the new values stay: thickness 5
    // and opacity 0.4 are what the checks after the loop build on.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.prop);
        // Alpha100 is the opacity times 100, so 50 stands for 0.5. The 500 of the link animation
        // is a default, as the XML does not give it.
        EXPECT_NEAR(s->GetComponentPropValue(QString::fromLatin1(c.prop)).toDouble(), c.from, 1e-4);
        Worker->AssignComPropValue({s}, QString::fromLatin1(c.prop), c.to);
        EXPECT_NEAR(c.read(), c.to, 1e-4);
        EXPECT_NEAR(s->GetComponentPropValue(QString::fromLatin1(c.prop)).toDouble(), c.to, 1e-4);
        ASSERT_TRUE(Worker->SavePageComsData(true));
        // The text sought for the opacity has no closing quote, so further decimals after 0.4
        // would still match.
        EXPECT_TRUE(StoredXml().contains(QString::fromLatin1(c.saved))) << StoredXml().toStdString();
        Worker->UndoManager()->Undo();
        EXPECT_NEAR(c.read(), c.from, 1e-4);
        Worker->UndoManager()->Redo();
        EXPECT_NEAR(c.read(), c.to, 1e-4);
    }
    EXPECT_NEAR(s->opacity(), 0.4, 1e-6);

    // The stored state sets the range by name and gives the old value back.
    s->SaveStatesOldValues();
    s->ApplyState(QStringLiteral("state_mouseOver"));
    EXPECT_FLOAT_EQ(s->ThicknessValue(), 9);
    s->RestoreState(QStringLiteral("state_mouseOver"));
    EXPECT_FLOAT_EQ(s->ThicknessValue(), 5);

    // A change made through the object is what the component reads and saves.
    s->Thickness()->SetValue(7);
    EXPECT_FLOAT_EQ(s->ThicknessValue(), 7);
    ASSERT_TRUE(Worker->SavePageComsData(true));
    EXPECT_TRUE(StoredXml().contains(QStringLiteral("<thickness>7</thickness>")));
}

TEST_F(PageWorkerTest, AComponentWhoseFirstReadFailsKeepsIdentifiedDefaultsAndReadsAfreshLater)
{
    // A bad state value stops the read before the links: the component keeps
    // its default link and entry. (A build from XML that fails takes the
    // component away again; here it is made and read on its own.)
    TZorvRootGroup *root = Worker->RootGroup();
    pugi::xml_document bad;
    ASSERT_TRUE(bad.load_string(
        R"(<control controlID="A" controlTypeID="Shape" zOrder="0" x="1" y="1" w="40" h="30">)"
        R"(<controlProperties><states><state propName="Color" stateType="mouseOver" isChecked="True" value="zz" varType="3"/>)"
        R"(</states></controlProperties></control>)"));
    // With the root given as parent, the component is in the tree before it reads anything, and
    // the failed read does not take it out.
    TZorvComponent *a = GlobalFactory().CreateComponent(QStringLiteral("Shape"), root, -1);
    ASSERT_NE(a, nullptr);
    // The states are read before the links, so the exception leaves the links and entries as the
    // component had them.
    EXPECT_ANY_THROW(a->SetXmlNode(bad.first_child()));
    ASSERT_EQ(root->ItemCount(), 1);
    ASSERT_EQ(a->Links().Count(), 1);
    ASSERT_EQ(a->InteractiveEntries().Count(), 1);
    // A default link and entry need an area ID as stored ones do, even when the read broke off
    // before reaching them.
    EXPECT_FALSE(a->Links().Items(0)->Area().ID.isEmpty());
    EXPECT_FALSE(a->InteractiveEntries().Items(0)->Area().ID.isEmpty());
    // Any later read makes its links and entries anew: a watcher of the old ones sees them go.
    TTrackedPtr<TZorvLink> oldLink = a->Links().Items(0);
    TTrackedPtr<TInteractiveEntry> oldEntry = a->InteractiveEntries().Items(0);
    pugi::xml_document d;
    ASSERT_TRUE(d.load_string(R"(<control controlID="A" controlTypeID="Shape" zOrder="0" x="1" y="1" w="40" h="30">)"
                              R"(<controlProperties><links><link targetPageID="P"><area ID="L" coords="0,0,5,5"/></link></links>)"
                              R"(<interactiveData><entry title="E"><area ID="N" coords="0,0,5,5"/></entry></interactiveData>)"
                              R"(</controlProperties></control>)"));
    // Reading again replaces and does not add: the default link goes, and the stored one with the
    // area ID L is the only one left.
    a->SetXmlNode(d.first_child());
    EXPECT_TRUE(oldLink.isNull());
    EXPECT_TRUE(oldEntry.isNull());
    ASSERT_EQ(a->Links().Count(), 1);
    EXPECT_EQ(a->Links().Items(0)->Area().ID, QStringLiteral("L"));
}

TEST_F(PageWorkerTest, LoadedComponentsHaveExactlyTheStoredLinksAndEntries)
{
    // A shape with two links and two entries (one with an event), as the program writes it.
    LoadWith(Control("S", "Shape", 0));
    {
        // This scope ends the use of the pointer before the loads below, which free the component
        // it refers to.
        TZorvComponent *s = Worker->RootGroup()->Items()[0];
        // A loaded component without stored links has one default link, so a second has to be
        // added to reach two; the entries work the same way.
        s->Links().Items(0)->SetTargetPageID(QStringLiteral("P1"));
        TZorvLinkArea half;
        half.Coords = QRectF(0, 0, 20, 15);
        s->____AddLink(QStringLiteral("P2"), &half);
        s->InteractiveEntries().Items(0)->CreateNewTarget(QStringLiteral("atClick"), QStringLiteral("S"), true);
        s->____AddEntry(&half);
        ASSERT_TRUE(Worker->SavePageComsData(true));
    }
    const QString full = StoredXml();
    // The stored page with the component's links and entries element emptied or taken out.
    auto edited = [&](bool AKeepElements, std::initializer_list<const char *> ANames = {"links", "interactiveData"}) {
        // With AKeepElements the named elements stay but lose their children; without it they are
        // removed. The cases below depend on this difference.
        pugi::xml_document d;
        const QByteArray b = full.toUtf8();
        d.load_buffer(b.constData(), size_t(b.size()));
        pugi::xml_node props = d.first_child().child("control").child("controlProperties");
        for (const char *name : ANames) {
            pugi::xml_node n = props.child(name);
            if (!AKeepElements)
                props.remove_child(n);
            else
                while (n.first_child())
                    n.remove_child(n.first_child());
        }
        // A stored area ID that is empty stays so.
        props.child("links").child("link").child("area").attribute("ID").set_value("");
        // Where the links were emptied or removed, the line above works on null pugixml handles,
        // which ignore the call.
        return NodeXml(d.first_child());
    };
    // An element that is present but empty means none, so 0 are expected. A missing element means
    // the default, so 1 is expected. A default is written out by the next save, which is why those
    // cases do not save as stored.
    const struct
    {
        const char *name;
        QString stored;
        int links, entries;
        bool savesAsStored;
    } cases[] = {
        {"two of each", full, 2, 2, true},
        {"empty lists", edited(true), 0, 0, true},
        {"none stored", edited(false), 1, 1, false},
        {"no entries stored", edited(false, {"interactiveData"}), 2, 1, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The stored text is the whole controls element; the page gets its children.
        pugi::xml_document d;
        const QByteArray b = c.stored.toUtf8();
        ASSERT_TRUE(d.load_buffer(b.constData(), size_t(b.size())));
        SetControls(NodeXml(d.first_child().child("control")));
        // A function and not a node, because the save can replace the element and an older handle
        // would then refer to a node that is gone.
        auto storedControl = [&] { return NodeXml(Page->PageDocument()->ControlsData().child("control")); };
        const QString before = storedControl();
        ASSERT_TRUE(Worker->LoadPage(Page, false, false));
        TZorvComponent *s = Worker->RootGroup()->Items()[0];
        ASSERT_EQ(s->Links().Count(), c.links);
        ASSERT_EQ(s->InteractiveEntries().Count(), c.entries);
        ASSERT_TRUE(Worker->SavePageComsData(true));
        if (c.savesAsStored)
            EXPECT_EQ(storedControl().toStdString(), before.toStdString());
        // The same element read into a component that was not built for reading.
        pugi::xml_node el = Page->PageDocument()->ControlsData().child("control");
        std::unique_ptr<TZorvComponent> direct(GlobalFactory().CreateComponent(QStringLiteral("Shape"), nullptr, -2));
        // With no parent group, this component gets its worker and ID by hand before it reads.
        direct->SetPageWorker(Worker.get());
        direct->_ResetID_(QStringLiteral("S"));
        direct->SetXmlNode(el);
        ASSERT_EQ(direct->Links().Count(), c.links);
        ASSERT_EQ(direct->InteractiveEntries().Count(), c.entries);
        if (c.savesAsStored) {
            EXPECT_EQ(NodeXml(direct->GetXmlNode()).toStdString(), NodeXml(s->GetXmlNode()).toStdString());
        } else {
            // The default link and entry: the same places as a component read
            // without them, each with an area ID of its own.
            const bool linkStored = c.links == 2;
            for (TZorvComponent *x : {s, direct.get()}) {
                EXPECT_EQ(x->Links().Items(0)->Area().Coords, direct->Links().Items(0)->Area().Coords);
                EXPECT_EQ(x->InteractiveEntries().Items(0)->Area().Coords,
                          direct->InteractiveEntries().Items(0)->Area().Coords);
                EXPECT_EQ(x->Links().Items(0)->Area().ID.size(), linkStored ? 0 : 38);
                EXPECT_EQ(x->InteractiveEntries().Items(0)->Area().ID.size(), 38);
                EXPECT_NE(x->Links().Items(0)->Area().ID, x->InteractiveEntries().Items(0)->Area().ID);
            }
        }
        // A later read (an undo, a paste of properties: each of the component's
        // whole write) frees the old links and entries: whoever still points at
        // them sees them gone.
        pugi::xml_document whole;
        // The component's own output is copied into a separate document first, so the nodes being
        // read do not depend on the component that is replacing its content.
        const QByteArray wholeText = NodeXml(s->GetXmlNode()).toUtf8();
        ASSERT_TRUE(whole.load_buffer(wholeText.constData(), size_t(wholeText.size())));
        // With an empty list there is nothing to watch: the tracked pointer starts out null and
        // the check below holds by itself.
        TTrackedPtr<TZorvLink> oldLink = s->Links().Count() ? s->Links().Items(0) : nullptr;
        TTrackedPtr<TInteractiveEntry> oldEntry = s->InteractiveEntries().Count() ? s->InteractiveEntries().Items(0) : nullptr;
        s->SetXmlNode(whole.first_child());
        EXPECT_TRUE(oldLink.isNull());
        EXPECT_TRUE(oldEntry.isNull());
        // The whole write includes the links present, or an empty element, so reading it back
        // gives the same count in each case.
        EXPECT_EQ(s->Links().Count(), c.links);
    }
}

TEST_F(PageWorkerTest, GroupPathLookups)
{
    LoadWith(Control("A", "__group__", 0, 10, 10, Control("A1", "Button", 0)) +
             Control("B", "__group__", 1, 200, 10, Control("B1", "Button", 0)));
    // A and B are neighbours and not nested, so the path A,B leads nowhere, although both groups
    // exist.
    EXPECT_EQ(Worker->GetComByGroupIDPath(QStringLiteral("A,B"), QString(), false), nullptr);
    EXPECT_EQ(Worker->GetComByGroupIDPath(QStringLiteral("A,B"), QStringLiteral("B1"), false), nullptr);
    EXPECT_EQ(Worker->GetComByGroupIDPath(QStringLiteral("B"), QStringLiteral("B1"), false)->ID(), QStringLiteral("B1"));
    // An empty path with an empty ID stands for the root group itself.
    EXPECT_EQ(Worker->GetComByGroupIDPath(QString(), QString(), false), Worker->RootGroup());
    // The path lists the groups above the component, without the component's own ID.
    EXPECT_EQ(Worker->GetComByGroupIDPath(QStringLiteral("A"), QStringLiteral("A1"), false)->GetGroupPathToRootGroup(),
              QStringLiteral("A"));
    // Asked to, a missing group is made in the active group.
    TZorvComponent *made = Worker->GetComByGroupIDPath(QStringLiteral("A,B"), QString(), true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->TypeID(), QStringLiteral("__group__"));
    // The new group hangs directly below the root, which is the active group here. The A named in
    // the path does not become its parent.
    EXPECT_EQ(made->ParentGroup(), Worker->RootGroup());
}

TEST_F(PageWorkerTest, SendToBackUndoesAndRedoesWholeOrders)
{
    LoadWith(Control("X", "Button", 0) + Control("A", "Button", 1) + Control("B", "Button", 2) + Control("C", "Button", 3));
    TZorvRootGroup *root = Worker->RootGroup();
    root->AddComToSelItems(root->GetComByID("B", false));
    root->AddComToSelItems(root->GetComByID("C", false));
    root->ChangeComsZOrder(CzSendToBack);
    // B and C go to the bottom together and keep their order between them; the two left behind
    // keep theirs as well.
    EXPECT_EQ(RootIDs(), QStringList({"B", "C", "X", "A"}));
    Worker->UndoManager()->Undo();
    // The step has to hold the order of the whole list, since X and A have moved too without being
    // selected.
    EXPECT_EQ(RootIDs(), QStringList({"X", "A", "B", "C"}));
    Worker->UndoManager()->Redo();
    EXPECT_EQ(RootIDs(), QStringList({"B", "C", "X", "A"}));
}

TEST_F(PageWorkerTest, LockedPageRefusesChangesAndUndo)
{
    LoadWith(Control("A", "Button", 0, 30, 40));
    TZorvComponent *a = Worker->RootGroup()->Items()[0];
    Worker->AssignComPropValue({a}, QStringLiteral("X"), 60.0);
    ASSERT_EQ(a->X(), 60.0f);
    // False locks the page: assignment, undo and creation below are refused until the message with
    // true is sent.
    TMessageManager::DefaultManager().SendMessage(nullptr, new TZorvPageLockedMessage(false));
    Worker->AssignComPropValue({a}, QStringLiteral("X"), 90.0);
    EXPECT_EQ(a->X(), 60.0f);
    // Undo is refused as well and must not use up its step, which is still needed after the
    // unlock.
    Worker->UndoManager()->Undo();
    EXPECT_EQ(a->X(), 60.0f);
    EXPECT_EQ(Worker->RootGroup()->CreateNewCom(QStringLiteral("Button"), QPointF(1, 1), true, QString()), nullptr);
    TMessageManager::DefaultManager().SendMessage(nullptr, new TZorvPageLockedMessage(true));
    Worker->UndoManager()->Undo();
    // One undo leads from 60 to 30. Had the refused assignment of 90 recorded a step, this undo
    // would have been spent on it.
    EXPECT_EQ(a->X(), 30.0f);
}

/** Each command: do, undo and redo, compared with the page XML saved at each point. */
TEST_F(PageWorkerTest, CommandsRoundTripAgainstSavedXml)
{
    LoadWith(Control("A", "Button", 0) + Control("G", "__group__", 1, 100, 100, Control("G1", "Label", 0)));
    // Saves first, so that what is returned shows the canvas at this moment.
    auto saved = [&] {
        Worker->SavePageComsData(false);
        return StoredXml();
    };
    struct Step
    {
        const char *name;
        std::function<void()> run;
    };
    TZorvRootGroup *root = Worker->RootGroup();
    // The steps build on one another, as each ends with a redo: A is resized before it is deleted,
    // G1 leaves G, and G has to remain for the lock. The components are looked up by ID when a
    // step runs, so no pointer is kept across an undo.
    const QList<Step> steps{
        {"add", [&] { root->CreateNewCom(QStringLiteral("Button"), QPointF(300, 300), true, QString()); }},
        {"property", [&] { Worker->AssignComPropValue({root->GetComByID("A", false)}, QStringLiteral("Width"), 77.0); }},
        {"delete nested",
         [&] {
             auto *g = qobject_cast<TZorvGroup *>(root->GetComByID("G", false));
             g->DeleteCom2(g->GetComByID("G1", false), true, false, false);
         }},
        {"delete", [&] { root->DeleteCom2(root->GetComByID("A", false), true, false, false); }},
        {"lock",
         [&] {
             TZorvComponent *g = root->GetComByID("G", false);
             // The lock is set on the component first and the undo step is added after it; adding
             // the step is a separate call.
             g->SetLocked(true);
             AddComsLockUndoCommand(Worker.get(), {g}, LtLock);
         }},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        const QString before = saved();
        s.run();
        const QString after = saved();
        // A step that changed nothing in the XML would make the comparisons after undo and redo
        // meaningless.
        ASSERT_NE(before, after);
        Worker->UndoManager()->Undo();
        EXPECT_EQ(saved(), before);
        Worker->UndoManager()->Redo();
        EXPECT_EQ(saved(), after);
    }
}

/** Two entries share a title; the step names the second by its index and leaves the first alone. */
TEST_F(PageWorkerTest, InteractionStepFindsItsEntryByIndex)
{
    LoadWith(Control("A", "Button", 0));
    TZorvComponent *a = Worker->RootGroup()->Items()[0];
    // Tops the list up to two entries, however many the kind starts with.
    while (a->InteractiveEntries().Count() < 2)
        a->AddWholeAreaEntry();
    TInteractiveEntry *first = a->InteractiveEntries().Items(0);
    TInteractiveEntry *second = a->InteractiveEntries().Items(1);
    // The entries now share their title, so a search by title would hit the first. The titles
    // inside their data differ and show which entry was changed.
    first->Title = second->Title = QStringLiteral("Same");
    first->Data()->Title = QStringLiteral("first");
    second->Data()->Title = QStringLiteral("before");

    TInteractiveData old;
    // A copy of the data from before the edit. The command is given this copy and the index 1,
    // after the edit is already in place.
    second->Data()->AssignTo(old);
    second->Data()->Title = QStringLiteral("after");
    Worker->UndoManager()->AddCommand(std::make_unique<TInteractiveCmd>(a, old, 1));

    Worker->UndoManager()->Undo();
    EXPECT_EQ(a->InteractiveEntries().Items(1)->Data()->Title, QStringLiteral("before"));
    EXPECT_EQ(a->InteractiveEntries().Items(0)->Data()->Title, QStringLiteral("first"));
    Worker->UndoManager()->Redo();
    // The edited title was not passed to the command by the test, so the command itself must have
    // taken it from the entry.
    EXPECT_EQ(a->InteractiveEntries().Items(1)->Data()->Title, QStringLiteral("after"));
    EXPECT_EQ(a->InteractiveEntries().Items(0)->Data()->Title, QStringLiteral("first"));
}

TEST_F(PageWorkerTest, PreviewLoadsACopyAndLeavesThePageAlone)
{
    SetControls(Control("A", "Button", 0, 30, 40) +
                Control("G", "__group__", 1, 100, 100, Control("G1", "Button", 0)));
    const QString before = StoredXml();
    Worker->SetIsPreview(true);
    // The two ways of loading exclude each other: in preview the normal load throws, and outside
    // it the preview load does, as the end of the test shows.
    EXPECT_THROW(Worker->LoadPage(Page, false, false), EZvException);
    int after = 0;
    Worker->LoadPageInPreviewState(Page, [&] { ++after; }, 0, false, false);
    // The callback has run by the time the call returns; no events are processed in between.
    EXPECT_EQ(after, 1);
    ASSERT_EQ(Worker->RootGroup()->ItemCount(), 2);
    EXPECT_TRUE(Worker->RootGroup()->Items()[0]->IsPreview());
    auto *g = qobject_cast<TZorvGroup *>(Worker->RootGroup()->Items()[1]);
    ASSERT_NE(g, nullptr);
    // The preview flag has to reach components inside groups too.
    EXPECT_TRUE(g->Items()[0]->IsPreview());
    // An edit made in preview, to show that neither it nor the clearing that follows gets into the
    // stored page.
    Worker->RootGroup()->Items()[0]->SetX(300);
    Worker->Clear(false, true);
    EXPECT_EQ(StoredXml(), before);
    Worker->SetIsPreview(false);
    EXPECT_THROW(Worker->LoadPageInPreviewState(Page, nullptr, 0, false, false), EZvException);
}

TEST_F(PageWorkerTest, ImportGivesNewIDsOnTopSelectedAndOneStep)
{
    LoadWith(Control("A", "Button", 0));
    TZorvRootGroup *root = Worker->RootGroup();
    QList<TZorvComponent *> list;
    root->ImportCom(QStringLiteral("<controls>%1%2</controls>").arg(Control("X", "Button", 0), Control("Y", "Label", 1)),
                    &list, QPointF(50, 60));
    ASSERT_EQ(list.size(), 2);
    const QStringList ids = RootIDs();
    ASSERT_EQ(ids.size(), 3);
    // A stays at the bottom and the imported components follow above it.
    EXPECT_EQ(ids[0], QStringLiteral("A"));
    // Imported components get fresh IDs even where the old one is not in use on this page, as with
    // X and Y here.
    EXPECT_NE(ids[1], QStringLiteral("X"));
    EXPECT_NE(ids[2], QStringLiteral("Y"));
    EXPECT_EQ(root->SelItems().size(), 2);
    // Two components came in, but a single undo must remove both.
    EXPECT_EQ(Worker->UndoManager()->CurrentPage()->Count(), 1);
    Worker->UndoManager()->Undo();
    EXPECT_EQ(RootIDs(), QStringList{"A"});
}

TEST_F(PageWorkerTest, GroupShowingAnIncludedPageWritesNoChildren)
{
    LoadWith(Control("G", "__group__", 0, 10, 10, Control("G1", "Button", 0)));
    TZorvComponent *g = Worker->RootGroup()->Items()[0];
    pugi::xml_document doc;
    g->PropertyToXML(doc.append_child("control"));
    // The same group is written twice; here, without the flag, its children are part of the
    // output.
    EXPECT_TRUE(doc.child("control").child("controlProperties").child("groupChildrenDescriptors"));
    ASSERT_FALSE(g->Links().Items().isEmpty());
    // From now on the group shows another page's content, so its own children must not be written
    // as if they were what it shows.
    g->Links().Items().first()->IsApplyIncludePage = true;
    pugi::xml_document doc2;
    g->PropertyToXML(doc2.append_child("control"));
    EXPECT_FALSE(doc2.child("control").child("controlProperties").child("groupChildrenDescriptors"));
}

TEST_F(PageWorkerTest, ObserversRunLastRegisteredFirstAndOnce)
{
    TZorvRootGroup *root = Worker->RootGroup();
    QStringList calls;
    // The addresses of these two numbers serve as keys for the registrations; their values play no
    // part.
    int a = 0, b = 0;
    root->AddComsAddNotify(&a, [&](const QList<TZorvComponent *> &) { calls << "A"; });
    root->AddComsAddNotify(&b, [&](const QList<TZorvComponent *> &) { calls << "B"; });
    // The key is already registered, so this handler is ignored: the first one stays, with its
    // place in the order.
    root->AddComsAddNotify(&a, [&](const QList<TZorvComponent *> &) { calls << "A again"; });
    LoadWith(QString());
    root->CreateNewCom(QStringLiteral("Button"), QPointF(1, 1), false, QString());
    // B was registered after A and runs before it. The list also shows that loading the empty page
    // notified nobody.
    EXPECT_EQ(calls, QStringList({"B", "A"}));
    // The handlers refer to a local list, while the root group lives on until the teardown. They
    // have to be removed before this function ends.
    root->RemoveComsAddNotify(&a);
    root->RemoveComsAddNotify(&b);
}

TEST_F(PageWorkerTest, TopMostComponentUnderAPoint)
{
    LoadWith(Control("A", "Button", 0, 10, 10) + Control("B", "Button", 1, 20, 20) +
             Control("G", "__group__", 2, 300, 300, Control("G1", "Button", 0, 0, 0)));
    // A and B both cover this point, and the higher one wins; (12, 12) below lies left of and
    // above B, so A is found there.
    EXPECT_EQ(Worker->GetTopMostCom(25, 25, false, false, false)->ID(), QStringLiteral("B"));
    EXPECT_EQ(Worker->GetTopMostCom(12, 12, false, false, false)->ID(), QStringLiteral("A"));
    // A component inside a group is returned in preference to the group.
    EXPECT_EQ(Worker->GetTopMostCom(305, 305, false, false, false)->ID(), QStringLiteral("G1"));
    // On empty page area the answer is the root group and not null.
    EXPECT_EQ(Worker->GetTopMostCom(700, 500, false, false, false), Worker->RootGroup());
    // Moved through the editor, a component is found at its new place.
    Worker->AssignComPropValue({Worker->RootGroup()->GetComByID("A", false)}, QStringLiteral("X"), 600.0);
    EXPECT_EQ(Worker->GetTopMostCom(605, 15, false, false, false)->ID(), QStringLiteral("A"));
    // The old place must be free as well, or the lookup would still be working with the position
    // from the load.
    EXPECT_EQ(Worker->GetTopMostCom(12, 12, false, false, false), Worker->RootGroup());
}

TEST_F(PageWorkerTest, TopMostComponentAgreesWithAWalkOfThePageEverywhere)
{
    // Overlapping components on a grid of many cells, a group, a rotated one.
    QString xml;
    // A fixed seed gives the same page on each run. The engine's raw numbers are used because the
    // C++ standard fixes their sequence, unlike that of its distributions.
    std::mt19937 rng(5);
    for (int i = 0; i < 120; ++i)
        xml += Control(QStringLiteral("C%1").arg(i), "Button", i, int(rng() % 400), int(rng() % 300));
    xml += Control("G", "__group__", 120, 150, 150, Control("G1", "Button", 0, 0, 0) + Control("G2", "Button", 1, 20, 10));
    xml += Control("R", "Button", 121, 200, 100);
    LoadWith(xml);
    // Set on the component after the load and not through the worker, so the lookup has to notice
    // a rotation that came without an editor step.
    Worker->RootGroup()->GetComByID("R", false)->setRotation(30);
    // The plain reference answer: from the top component down, the point is mapped into the
    // component's own coordinates, which handles the rotation, and tested against its rectangle.
    // The first hit decides.
    std::function<TZorvComponent *(TZorvGroup *, QPointF)> walk = [&](TZorvGroup *AGroup, QPointF APoint) {
        const QList<TZorvComponent *> &items = AGroup->Items();
        for (qsizetype i = items.size() - 1; i >= 0; --i) {
            TZorvComponent *c = items[i];
            const QPointF local = c->mapFromParent(APoint);
            if (!c->LocalRect().contains(local))
                continue;
            // A group that is hit ends the search at this level. If none of its children is under
            // the point, the group itself is the answer and not a component that lies beneath it.
            if (auto *g = qobject_cast<TZorvGroup *>(c))
                return walk(g, local);
            return c;
        }
        return static_cast<TZorvComponent *>(AGroup);
    };
    int onComponents = 0;
    // Starts at -5 to cover points off the page too. The step of 3 gives 117 rows of 150 points,
    // 17550 in all.
    for (int y = -5; y < 345; y += 3)
        for (int x = -5; x < 445; x += 3) {
            TZorvComponent *want = walk(Worker->RootGroup(), QPointF(x, y));
            ASSERT_EQ(Worker->GetTopMostCom(x, y, false, false, false), want) << x << "," << y;
            onComponents += want != Worker->RootGroup();
        }
    // Guards against a test that passes because both searches found just the root group nearly
    // everywhere.
    EXPECT_GT(onComponents, 1000);
}

TEST_F(PageWorkerTest, PageEventsSaveReloadAndRemove)
{
    LoadWith(Control("A", "Button", 0, 30, 40));
    int clears = 0;
    TMessageSubscription sub(TMessageManager::DefaultManager().Subscribe<TClearPageWorkerMessage>(
        [&](const void *, TClearPageWorkerMessage &) { ++clears; }));
    TZorvComponent *a = Worker->RootGroup()->Items()[0];
    a->SetX(70);
    Worker->DoProjectPageChangeEvent(Page, PmOnlySave);
    // The save event alone carries the 70 from the canvas to the stored page; no save was called
    // directly.
    EXPECT_EQ(XmlGetAttrInt(Page->PageDocument()->ControlsData().child("control"), "x", 0), 70);
    Worker->RootGroup()->Items()[0]->SetX(90);
    Worker->DoProjectPageChangeEvent(Page, PmReload);
    // The 90 was never saved, so the reload goes back to the stored 70. The component is fetched
    // again because the reload makes new ones and the pointer from before is stale.
    EXPECT_EQ(Worker->RootGroup()->Items()[0]->X(), 70.0f);
    // The save event sent no clear message; the reload accounts for the single one.
    EXPECT_EQ(clears, 1);
    Worker->DoProjectPageChangeEvent(Page, PmRemove);
    // Removing the shown page leaves the worker without a page and sends the second message.
    EXPECT_EQ(Worker->CurrentPage(), nullptr);
    EXPECT_EQ(clears, 2);
    Worker->Clear(false, true);
    EXPECT_EQ(clears, 2) << "nothing to clear sends nothing";
}

} // namespace
