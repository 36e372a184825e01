// A page is built straight from its own XML: loading it must leave every byte
// of the stored page as it was (apart from the z-order numbering a first load
// gives it), whether the load succeeds or fails part-way.

#include "PageWorkerFixture.h"
#include "PageXmlHelpers.h"

#include <components/UZorvComFactory.h>
#include <components/UZorvGroup.h>
#include <components/UZorvMaster.h>
#include <components/UZorvStoredChildren.h>
#include <document/UZorvComXmlHelpers.h>
#include <document/UZorvPagePlayXml.h>
#include <editor/UCanvasWriteBack.h>
#include <editor/UGroupSelection.h>
#include <editor/UUndo.h>
#include <editor/UZorvMasterCommands.h>

#include <gtest/gtest.h>

#include <QGraphicsScene>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>

#include <functional>
#include <optional>

namespace {

using pagexml::Control;
using pagexml::NodeXml;

/** Plain groups built by the factory keep their children's XML until asked,
 *  while it lives; the factory's own creators are back afterwards. */
struct TDeferringGroups
{
    TDeferringGroups()
    {
        GlobalFactory().RegisterCreator(QStringLiteral("__group__"),
                                        [](TZorvGroupBase *g, int z, TZorvComData *d, const QString &id,
                                           IPageWorker *c) -> TZorvComponent * {
                                            auto *group = new TZorvGroup(g, z, d, id, c);
                                            group->SetImmediatelyResolveChildNodes(false);
                                            return group;
                                        });
    }
    ~TDeferringGroups() { ZvRegisterComponents(); }
};

class PageLoadReadOnlyTest : public PageWorkerFixture
{
protected:
    PageLoadReadOnlyTest() : PageWorkerFixture(QSize(1000, 800)) {}

    QString StoredXml() const { return NodeXml(Page->PageDocument()->ControlsData()); }

    /** The shown tree as a save would write it, the IDs a build makes new each
     *  time (a master instance's children) masked. */
    QString TreeXml() const
    {
        static const QRegularExpression guid(QStringLiteral("\\{?[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\}?"));
        pugi::xml_document doc;
        pugi::xml_node root = doc.append_child("controls");
        for (TZorvComponent *c : Worker->RootGroup()->Items())
            c->PropertyToXML(root.append_child("control"));
        return NodeXml(root).replace(guid, QStringLiteral("{id}"));
    }

    /** Every element RenumberZOrder numbers gets no number, one that is no
     *  number, or a wrong one, in turn. */
    static void ScrambleZOrders(pugi::xml_node AControls)
    {
        int k = 0;
        std::function<void(pugi::xml_node)> walk = [&](pugi::xml_node ALevel) {
            for (pugi::xml_node c = ALevel.first_child(); c; c = c.next_sibling()) {
                if (c.type() != pugi::node_element)
                    continue;
                c.remove_attribute("zOrder");
                if (k % 3 == 1)
                    c.append_attribute("zOrder") = "x1";
                else if (k % 3 == 2)
                    c.append_attribute("zOrder") = k + 7;
                ++k;
                walk(c.child("controlProperties").child("groupChildrenDescriptors"));
            }
        };
        walk(AControls);
    }

    /** One component of every kind the factory knows, groups nested two deep,
     *  a master instance, then an element that is no component, elements of every kind that hold nothing but
     *  their place (every part a kind reads is missing), a state, links and
     *  an instance of a master that no longer exists. Returns how many kinds were made. */
    int BuildEveryKind()
    {
        LoadWith(QString());
        TZorvRootGroup *root = Worker->RootGroup();
        int made = 0, i = 0;
        for (const TZorvComTypeEntry &e : TZorvFactory::TypeTable()) {
            const QPointF at(10 + 60 * (i % 12), 10 + 50 * (i / 12));
            ++i;
            if (e.TypeID == QLatin1String("Master"))
                continue; // an instance needs its master page: made from a selection below
            try {
                if (root->CreateNewCom(QString::fromLatin1(e.TypeID), at, false, QString()))
                    ++made;
            } catch (const std::exception &) {
                // A kind this project cannot hold (a mobile-only one on the web).
            }
        }
        QList<TZorvComponent *> nested;
        root->CreateComItemsByXMLStr(
            QStringLiteral("<controls>%1</controls>")
                .arg(Control("G", "__group__", 0, 700, 500,
                             Control("G1", "Shape", 0) + Control("G2", "Label", 1) +
                                 Control("H", "__group__", 2, 0, 0, Control("H1", "Shape", 0) + Control("H2", "Label", 1)))),
            &nested, QPointF(), zmAuto);
        // Two shapes become a master instance with a master page.
        root->SelNone(false);
        int picked = 0;
        for (TZorvComponent *c : root->Items())
            if (picked < 2 && c->TypeID() == QLatin1String("Shape") && ++picked)
                root->AddComToSelItems(c);
        EXPECT_NE(MasterSelection(*Worker, false), nullptr);
        EXPECT_TRUE(Worker->SavePageComsData(true));

        pugi::xml_node controls = Page->PageDocument()->ControlsData();
        // An element that is no component takes a z-order number (and so do the
        // controls inside it): every component after it is built one place lower
        // than its stored number says. The same for a master instance inside a
        // group, which is skipped.
        const QString inner = QStringLiteral(
            R"(<controlProperties><groupChildrenDescriptors><control controlID="in-%1" controlTypeID="Button"/><control controlID="in-%1-2" controlTypeID="Button"/></groupChildrenDescriptors></controlProperties>)");
        QString bare = QStringLiteral("<note>%1</note>").arg(inner.arg(QStringLiteral("note")));
        bare += Control("SK", "__group__", 0, 5, 5,
                        Control("SK1", "Button", 0) +
                            QStringLiteral(R"(<control controlID="SKM" controlTypeID="Master" masterID="x">%1</control>)")
                                .arg(inner.arg(QStringLiteral("skipped"))) +
                            Control("SK2", "Button", 2));
        for (const TZorvComTypeEntry &e : TZorvFactory::TypeTable())
            bare += QStringLiteral(R"(<control controlID="bare-%1" controlTypeID="%1" zOrder="0" x="5" y="5" w="30" h="20"><controlProperties/></control>)")
                        .arg(QString::fromLatin1(e.TypeID));
        bare += QStringLiteral(R"(<control controlID="st" controlTypeID="Button" x="5" y="5" w="30" h="20"><controlProperties><states><state propName="Color" stateType="Hover" isChecked="True" value="123" varType="3"/></states><links animate="AmNone"><link targetPageID="none" linkType="ltPageLink"/></links></controlProperties></control>)");
        bare += QStringLiteral(R"(<control controlID="lost" controlTypeID="Master" masterID="{no-such-master}" x="5" y="5" w="30" h="20"/>)");
        pugi::xml_document frag;
        const QByteArray b = bare.toUtf8();
        EXPECT_TRUE(frag.load_buffer(b.constData(), size_t(b.size())));
        for (pugi::xml_node c = frag.first_child(); c; c = c.next_sibling())
            controls.append_copy(c);
        return made;
    }
};

TEST_F(PageLoadReadOnlyTest, GroupsNestedDeeperThanAnyPageFailTheLoadAndLeaveItAsStored)
{
    // Components nest as the page's XML nests, and building, drawing, saving and freeing
    // them goes down the tree by recursion: a page nested a million elements deep (a
    // third of a million groups) ended the stack. A component sits at most 200 groups deep,
    // and the refusal says so.
    const auto nested = [](int AGroups) {
        const QString group = QStringLiteral(R"(<control controlID="g" controlTypeID="__group__" zOrder="0" x="10" y="10" )"
                                             R"(w="40" h="30"><controlProperties><groupChildrenDescriptors>)");
        return group.repeated(AGroups) + Control("leaf", "Shape", 0) +
               QStringLiteral("</groupChildrenDescriptors></controlProperties></control>").repeated(AGroups);
    };
    for (const int groups : {199, 200}) {
        SCOPED_TRACE(groups);
        LoadWith(nested(groups));
        const TZorvComponent *leaf = Com(QStringLiteral("leaf"));
        ASSERT_NE(leaf, nullptr);
        int depth = 0;
        for (const TZorvGroupBase *g = leaf->ParentGroup(); g; g = g->ParentGroup())
            ++depth;
        EXPECT_EQ(depth, groups + 1); // the groups and the page's own
    }
    for (const int groups : {201, 1000000 / 3}) {
        SCOPED_TRACE(groups);
        SetControls(nested(groups));
        const QString stored = StoredXml();
        EXPECT_FALSE(Worker->LoadPage(Page, false, false));
        EXPECT_EQ(StoredXml(), stored);
        pugi::xml_document sheet;
        const QByteArray text = nested(groups).toUtf8();
        ASSERT_TRUE(sheet.load_buffer(text.constData(), size_t(text.size())));
        // A root of no page on a canvas of its own, as a component built again from its element.
        QGraphicsScene canvas;
        auto *free = new TZorvRootGroup(nullptr, nullptr);
        canvas.addItem(free);
        QString refusal;
        try {
            free->CreateComItemsByXMLNode(sheet, nullptr, QPointF(), zmForceEqual);
        } catch (const std::exception &e) {
            refusal = QString::fromUtf8(e.what());
        }
        EXPECT_EQ(refusal, QStringLiteral("The components are nested more than 200 groups deep."));
        EXPECT_TRUE(free->Items().isEmpty());
    }
}

TEST_F(PageLoadReadOnlyTest, WritingBackGroupsNestedAsDeepAsAPageHoldsBuildsEachOnce)
{
    // An unedited page whose sparse elements write otherwise goes back as stored: the
    // write-back builds what a component read from its element writes, where it lies in
    // the groups around it. Building the whole nest again for each group inside it cost
    // the cube of the depth (8 s for 199 groups).
    constexpr int kGroups = 200;
    const QString group = QStringLiteral(R"(<control controlID="g%1" controlTypeID="__group__" zOrder="0" x="10" y="10" )"
                                         R"(w="40" h="30"><controlProperties><groupChildrenDescriptors>)");
    QString page;
    for (int i = 0; i < kGroups; ++i)
        page += group.arg(i);
    page += Control("leaf", "Shape", 0) + QStringLiteral("</groupChildrenDescriptors></controlProperties></control>").repeated(kGroups);
    LoadWith(page);
    const QString stored = StoredXml();

    TZorvFactory &factory = GlobalFactory();
    const TZorvComCreator groups = factory.CreatorOf(QStringLiteral("__group__"));
    int built = 0;
    factory.RegisterCreator(QStringLiteral("__group__"), [&](TZorvGroupBase *AGroup, int AZ, TZorvComData *AData,
                                                             const QString &AType, TZorvComContext AContext) {
        ++built;
        return groups(AGroup, AZ, AData, AType, AContext);
    });
    const auto restore = qScopeGuard([&] { factory.RegisterCreator(QStringLiteral("__group__"), groups); });
    ASSERT_TRUE(Worker->SavePageComsData(false));
    EXPECT_EQ(StoredXml(), stored) << "written back as stored";
    EXPECT_GT(built, 0) << "the sparse elements were built again to learn what they write";
    EXPECT_LE(built, kGroups) << "each group built again once";
}

TEST_F(PageLoadReadOnlyTest, MasterInstancesCopyingPastOneLimitFailTheLoadAndLeaveThePageAsStored)
{
    // Each instance builds its master's components afresh: a page of many instances of a
    // large master multiplies them. The copies of one build count against one limit.
    TZorvMasterPage *master = Doc->AddMaster(QStringLiteral("Header"));
    const QString label = QStringLiteral(R"(<control controlID="L%1" controlTypeID="Label" zOrder="%1" x="0" y="0" w="40" h="20">)"
                                         R"(<controlProperties>%2</controlProperties></control>)");
    QString children;
    for (int i = 0; i < 10; ++i)
        children += label.arg(i).arg(QStringLiteral("<a/>").repeated(99));
    master->MasterDocument()->LoadFromXml(
        QStringLiteral(R"(<control controlID="MC" controlTypeID="Master" zOrder="0" x="0" y="0" w="200" h="50" masterID="%1">)"
                       R"(<controlProperties><groupChildrenDescriptors>%2</groupChildrenDescriptors></controlProperties></control>)")
            .arg(master->ID(), children));
    const auto instances = [&](int ACount) {
        QString page;
        for (int i = 0; i < ACount; ++i)
            page += QStringLiteral(R"(<control controlID="I%1" controlTypeID="Master" zOrder="%1" x="0" y="0" w="200" h="50" masterID="%2"/>)")
                        .arg(i)
                        .arg(master->ID());
        return page;
    };
    // Some 1,000 elements a copy: 200 copies stay within the limit, 300 pass it.
    SetControls(instances(300));
    const QString stored = StoredXml();
    EXPECT_FALSE(Worker->LoadPage(Page, false, false));
    EXPECT_EQ(StoredXml(), stored);
    LoadWith(instances(200));
    EXPECT_EQ(Worker->RootGroup()->ItemCount(), 200);
    const auto *first = qobject_cast<const TZorvGroupBase *>(Com(QStringLiteral("I0")));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Items().size(), 10);
}

TEST_F(PageLoadReadOnlyTest, APreviewOfAPageItsIncludedPagesMakeTooLargeIsReportedNotThrown)
{
    // Pages each showing the next twice, 24 of them: the preview's copy of the first would
    // hold 2^23 of the last. Its build is refused, the preview says so and stays, and the
    // page stays as stored.
    QList<TZorvPage *> chain{Page};
    for (int i = 1; i < 24; ++i)
        chain << Doc->AddPage(Doc->MainModule(), QStringLiteral("p%1").arg(i));
    const QString include = QStringLiteral(R"(<control controlID="%1" controlTypeID="__group__" zOrder="0" x="0" y="0" w="40" h="40">)"
                                           R"(<controlProperties><links><link linkType="ltIncludePage" isApplyIncludePage="True" )"
                                           R"(targetPageID="%2"/></links></controlProperties></control>)");
    for (int i = 0; i < chain.size(); ++i) {
        pugi::xml_node controls = chain[i]->PageDocument()->ControlsData();
        XmlClearNode(controls);
        pagexml::AppendControls(controls, i + 1 < chain.size()
                                              ? include.arg(QStringLiteral("S0"), chain[i + 1]->ID()) +
                                                    include.arg(QStringLiteral("S1"), chain[i + 1]->ID())
                                              : Control("B", "Button", 0));
    }
    const QString stored = StoredXml();
    QStringList errors;
    Worker->OnError = [&](TZorvPageWorker *, const QString &AError) { errors << AError; };
    Worker->SetIsPreview(true);
    int shown = 0;
    EXPECT_NO_THROW(Worker->LoadPageInPreviewState(Page, [&] { ++shown; }, 0, false, false));
    EXPECT_EQ(errors, QStringList{QStringLiteral("ErrLoadPage")});
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(Worker->CurrentPage(), nullptr);
    // The eighth page from the end shows its 2^7 copies.
    errors.clear();
    EXPECT_NO_THROW(Worker->LoadPageInPreviewState(chain[16], [&] { ++shown; }, 0, false, false));
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(Worker->CurrentPage(), chain[16]);
    EXPECT_EQ(shown, 1);
    Worker->SetIsPreview(false);
    Worker->OnError = nullptr;
    EXPECT_EQ(StoredXml(), stored);
}

TEST_F(PageLoadReadOnlyTest, LoadingEveryKindOnlyNumbersTheStoredPage)
{
    const int made = BuildEveryKind();
    EXPECT_GT(made, 100);
    pugi::xml_node controls = Page->PageDocument()->ControlsData();
    for (const bool deferred : {false, true}) {
        std::optional<TDeferringGroups> deferring;
        if (deferred)
            deferring.emplace();
        // Numbers missing, not numbers, out of order, at every level; a good load
        // gives exactly what RenumberReadZOrder gives (what a kind keeps as data
        // stays as stored), and nothing else changes.
        ScrambleZOrders(controls);
        pugi::xml_document numbered;
        RenumberReadZOrder(numbered.append_copy(controls));
        const QString expected = NodeXml(numbered.first_child());

        // An unknown kind half-way: the part built before it read the page too.
        pugi::xml_node middle = controls.first_child();
        for (int n = 0; n < made; ++n)
            middle = middle.next_sibling();
        pugi::xml_node bad = controls.insert_child_before("control", middle);
        bad.append_attribute("controlID") = "bad";
        bad.append_attribute("controlTypeID") = "NoSuchKind";
        bad.append_attribute("zOrder") = "3";
        const QString withBad = StoredXml();
        EXPECT_FALSE(Worker->LoadPage(Page, false, false));
        EXPECT_EQ(StoredXml(), withBad) << "a failed load, deferred " << deferred;
        controls.remove_child(bad);

        ASSERT_TRUE(Worker->LoadPage(Page, false, false)) << deferred;
        EXPECT_EQ(StoredXml(), expected) << "a good load, deferred " << deferred;
        EXPECT_GT(Worker->RootGroup()->ItemCount(), 2 * made);
        // Every component read its element (and its parts', and the children it
        // keeps) already numbered: the tree equals one read from a numbered page.
        const QString tree = TreeXml();
        ASSERT_TRUE(Worker->LoadPage(Page, false, false)) << deferred;
        EXPECT_EQ(StoredXml(), expected) << "loaded again, deferred " << deferred;
        EXPECT_EQ(TreeXml(), tree) << "deferred " << deferred;
    }
}

TEST_F(PageLoadReadOnlyTest, EveryKindSavesWhatItReadFromThePage)
{
    BuildEveryKind();
    // The first load reads the hand-written elements and the lost master (whose
    // page it makes again); from then on a load and a save give the same text.
    ASSERT_TRUE(Worker->LoadPage(Page, false, false));
    ASSERT_TRUE(Worker->SavePageComsData(true));
    // A master instance shows its master's children with new IDs at each build.
    auto saved = [&] {
        static const QRegularExpression guid(QStringLiteral("\\{?[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\}?"));
        return StoredXml().replace(guid, QStringLiteral("{id}"));
    };
    const QString first = saved();
    for (const bool deferred : {false, true}) {
        std::optional<TDeferringGroups> deferring;
        if (deferred)
            deferring.emplace();
        ASSERT_TRUE(Worker->LoadPage(Page, false, false));
        ASSERT_TRUE(Worker->SavePageComsData(true));
        QString now = saved();
        if (deferred) // the count is of the components built, and a deferring group built none yet
            now.replace(QRegularExpression(QStringLiteral("^<controls controlCount=\"\\d+\"")),
                        first.left(first.indexOf(QLatin1Char('>'))));
        EXPECT_EQ(now, first) << "deferred " << deferred;
    }
}

TEST_F(PageLoadReadOnlyTest, AKindWithoutPropertiesSavesWhatItReadsBack)
{
    // An element of bare attributes keeps each kind's own defaults; what the
    // first save writes of them, every later load reads back unchanged (a line
    // once wrote a selected item it does not have, read back as none).
    QString controls;
    int z = 0;
    for (const TZorvComTypeEntry &e : TZorvFactory::TypeTable())
        if (e.TypeID != QLatin1String("Master"))
            controls += QStringLiteral(R"(<control controlID="k%1" controlTypeID="%2" zOrder="%1" x="5" y="5" w="40" h="30"/>)")
                            .arg(z++)
                            .arg(QString::fromLatin1(e.TypeID));
    SetControls(controls);
    static const QRegularExpression guid(QStringLiteral("\\{?[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\}?"));
    auto cycle = [&] {
        EXPECT_TRUE(Worker->LoadPage(Page, false, false));
        EXPECT_TRUE(Worker->SavePageComsData(true));
        return StoredXml().replace(guid, QStringLiteral("{id}"));
    };
    const QString first = cycle();
    EXPECT_GT(Worker->RootGroup()->ItemCount(), 100);
    EXPECT_EQ(cycle(), first);
}

TEST_F(PageLoadReadOnlyTest, WhatAKindKeepsAsDataIsNeverNumberedAndSavesAsRead)
{
    // A button reads no children: the controls its element stores are data to it.
    // A group reads its own, built at once or kept until asked, and only those
    // take numbers; at every load and save the data stays as it was stored.
    const QString kept = QStringLiteral(
        R"(<controlProperties><groupChildrenDescriptors><cn tin="L"/><control controlID="k" controlTypeID="Label" zOrder="7"/>)"
        R"(</groupChildrenDescriptors></controlProperties>)");
    const QString page =
        QStringLiteral(R"(<control controlID="B" controlTypeID="Button" zOrder="3" x="5" y="5" w="40" h="30">%1</control>)"
                       R"(<control controlID="G" controlTypeID="__group__" zOrder="0" x="100" y="100" w="90" h="60">)"
                       R"(<controlProperties><groupChildrenDescriptors>)"
                       R"(<control controlID="G1" controlTypeID="Button" zOrder="5" x="0" y="0" w="40" h="30">%1</control>)"
                       R"(<control controlID="G2" controlTypeID="Shape" zOrder="9" x="50" y="30" w="40" h="30"/>)"
                       R"(</groupChildrenDescriptors></controlProperties></control>)")
            .arg(kept);
    for (const bool deferred : {false, true}) {
        SCOPED_TRACE(deferred ? "deferred" : "built at once");
        std::optional<TDeferringGroups> deferring;
        if (deferred)
            deferring.emplace();
        SetControls(page);
        QStringList saves;
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(Worker->LoadPage(Page, false, false));
            ASSERT_TRUE(Worker->SavePageComsData(true));
            saves << StoredXml();
        }
        EXPECT_EQ(saves[1], saves[0]);
        EXPECT_EQ(saves[2], saves[0]);
        const pugi::xml_node controls = Page->PageDocument()->ControlsData();
        const pugi::xml_node group = controls.find_child_by_attribute("control", "controlID", "G");
        const pugi::xml_node inGroup = group.child("controlProperties").child("groupChildrenDescriptors");
        const pugi::xml_node g1 = inGroup.find_child_by_attribute("control", "controlID", "G1");
        EXPECT_STREQ(g1.attribute("zOrder").value(), "0");
        EXPECT_STREQ(inGroup.find_child_by_attribute("control", "controlID", "G2").attribute("zOrder").value(), "1");
        for (const pugi::xml_node owner : {controls.find_child_by_attribute("control", "controlID", "B"), g1}) {
            const pugi::xml_node data = owner.child("controlProperties").child("groupChildrenDescriptors");
            ASSERT_TRUE(data) << owner.attribute("controlID").value();
            EXPECT_FALSE(data.child("cn").attribute("zOrder")) << owner.attribute("controlID").value();
            EXPECT_STREQ(data.child("control").attribute("zOrder").value(), "7") << owner.attribute("controlID").value();
        }
    }
}

TEST_F(PageLoadReadOnlyTest, ARotatedLineStaysWhereItIsLoadAfterLoad)
{
    // A line's box follows its curve at every load; turned, it once moved by
    // the turn each time the page was loaded and saved.
    for (const char *kind : {"Line", "Arrow"})
        for (const char *rotation : {"1", "45", "-90", "180"}) {
            SCOPED_TRACE(std::string(kind) + " " + rotation);
            SetControls(QStringLiteral(R"(<control controlID="L" controlTypeID="%1" zOrder="0" x="100" y="80" w="60" h="40"><controlProperties><basic rotation="%2"/><startPoint>(0,0)</startPoint><endPoint>(60,40)</endPoint><controlPoint>(30,20)</controlPoint></controlProperties></control>)")
                            .arg(QLatin1String(kind), QLatin1String(rotation)));
            QString first;
            for (int i = 0; i < 3; ++i) {
                ASSERT_TRUE(Worker->LoadPage(Page, false, false));
                ASSERT_TRUE(Worker->SavePageComsData(true));
                if (i == 0)
                    first = StoredXml();
                else
                    EXPECT_EQ(StoredXml(), first) << "save " << i + 1;
            }
        }
}

TEST_F(PageLoadReadOnlyTest, APlaceBeyondTheFilesNumbersReadsAsTheNearestOneItHolds)
{
    // The file holds whole 32-bit numbers; a larger place or size once stayed
    // in the component, and the parts an avatar places from its size moved at
    // the next load of what was saved.
    for (const char *attrs : {R"(x="150" y="40" w="3000000000" h="30")", R"(x="-9e15" y="4e9" w="40" h="5e30")",
                              R"(x="4000000000000009223372036854775803" y="0" w="4000000000000009223372036854775803" h="30")"}) {
        SCOPED_TRACE(attrs);
        SetControls(QStringLiteral(R"(<control controlID="a" controlTypeID="AvatarEx" zOrder="0" %1/>)").arg(QLatin1String(attrs)));
        ASSERT_TRUE(Worker->LoadPage(Page, false, false));
        // The page, unedited, keeps what it holds; the component writes the nearest
        // numbers it holds (as a copy or an undo step takes it), and reads them back.
        static const QRegularExpression guid(QStringLiteral("\\{?[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\}?"));
        auto whole = [&] { return NodeXml(Worker->RootGroup()->Items()[0]->GetXmlNode()); };
        const QString written = whole();
        const QString first = QString(written).replace(guid, QStringLiteral("{id}"));
        EXPECT_TRUE(first.contains(QLatin1String("=\"2147483647\"")) || first.contains(QLatin1String("=\"-2147483648\"")));
        SetControls(written);
        ASSERT_TRUE(Worker->LoadPage(Page, false, false));
        EXPECT_EQ(whole().replace(guid, QStringLiteral("{id}")), first);
    }
}

TEST_F(PageLoadReadOnlyTest, WholeNumbersWrittenOfSinglesNoIntHoldsAreTheNearestOnesItHolds)
{
    // A scroll position or a line spacing read as a single (up to 3.4e38) was written
    // through a conversion to int that is undefined past int's range.
    LoadWith(QStringLiteral(R"(<control controlID="a" controlTypeID="Label" zOrder="0" x="10" y="10" w="40" h="30">)"
                            R"(<controlProperties><verticalScrollbarProgress>1e30</verticalScrollbarProgress>)"
                            R"(<horizontalScrollbarProgress>-1e30</horizontalScrollbarProgress>)"
                            R"(<textSet lineSpacingMultiple="1e30"/></controlProperties></control>)"));
    pugi::xml_document doc;
    const pugi::xml_node written = doc.append_child("control");
    Com(QStringLiteral("a"))->SaveToXmlNode(written);
    const pugi::xml_node props = written.child("controlProperties");
    EXPECT_STREQ(props.child("verticalScrollbarProgress").text().get(), "2147483647");
    EXPECT_STREQ(props.child("horizontalScrollbarProgress").text().get(), "-2147483648");
    const qint64 spacing = QByteArray(props.child("textSet").attribute("lineSpacing").value()).toLongLong();
    EXPECT_GE(spacing, 0);
}

TEST_F(PageLoadReadOnlyTest, AComponentStoredWithoutAnIDOrWithATakenOneGetsOneOfItsOwnThatUndoFinds)
{
    // Undo finds a component by its group and ID: one stored without an ID
    // (none or an empty one) once kept the empty ID, and redoing its delete left
    // it on the page; one stored with the ID of an earlier one had its move
    // undone on the other (that is, not at all).
    for (const char *id : {"", R"(controlID="")", R"(controlID="b")"}) {
        SCOPED_TRACE(id);
        SetControls(QStringLiteral(R"(<control controlID="b" controlTypeID="Label" zOrder="0" x="10" y="60" w="80" h="30"/>)"
                                   R"(<control %1 controlTypeID="Button" zOrder="1" x="10" y="10" w="80" h="30"/>)")
                        .arg(QLatin1String(id)));
        ASSERT_TRUE(Worker->LoadPage(Page, false, false));
        TZorvRootGroup *root = Worker->RootGroup();
        ASSERT_EQ(root->ItemCount(), 2);
        TZorvComponent *a = root->Items().last();
        EXPECT_FALSE(a->ID().isEmpty());
        EXPECT_NE(a->ID(), QLatin1String("b"));
        EXPECT_EQ(root->Items().first()->ID(), QLatin1String("b"));

        Worker->AssignComPropValue({a}, QStringLiteral("X"), 300);
        ASSERT_EQ(a->x(), 300);
        Worker->UndoManager()->Undo();
        EXPECT_EQ(a->x(), 10);
        EXPECT_EQ(root->Items().first()->x(), 10);

        root->SelOneItem(a);
        DeleteSelComs(*Worker, true);
        ASSERT_EQ(root->ItemCount(), 1);
        Worker->UndoManager()->Undo();
        ASSERT_EQ(root->ItemCount(), 2);
        Worker->UndoManager()->Redo();
        ASSERT_EQ(root->ItemCount(), 1);
        EXPECT_EQ(root->Items().first()->ID(), QLatin1String("b"));
    }
}

TEST_F(PageLoadReadOnlyTest, OnAPageOfManyComponentsOnlyTheRepeatedIDsAreGivenNewOnes)
{
    // Hundreds of IDs, many alike but for a character, every seventh component
    // repeating an earlier one's: each first holder keeps its ID, each later one
    // gets an ID no other component has.
    QString controls;
    QStringList stored;
    for (int i = 0; i < 700; ++i) {
        const QString id = i % 7 == 6 ? stored[(i * 31) % stored.size()] : QStringLiteral("c%1").arg(i);
        stored << id;
        controls += QStringLiteral(R"(<control controlID="%1" controlTypeID="Label" zOrder="%2" x="%3" y="10" w="8" h="8"/>)")
                        .arg(id)
                        .arg(i)
                        .arg(i % 90 * 8);
    }
    SetControls(controls);
    ASSERT_TRUE(Worker->LoadPage(Page, false, false));
    const QList<TZorvComponent *> items = Worker->RootGroup()->Items();
    ASSERT_EQ(items.size(), 700);
    QSet<QString> seen;
    for (int i = 0; i < 700; ++i) {
        const QString id = items[i]->ID();
        EXPECT_EQ(id == stored[i], i % 7 != 6) << i;
        EXPECT_FALSE(id.isEmpty()) << i;
        EXPECT_TRUE(!seen.contains(id)) << i << " " << id.toStdString();
        seen.insert(id);
    }
}

} // namespace

TEST_F(PageLoadReadOnlyTest, WritingBackAnUnchangedPageLeavesItUnmodifiedAndAnyChangeMarksIt)
{
    struct TCase
    {
        const char *Name;
        std::function<void(TZorvRootGroup *)> Edit;
        bool Modified;
    };
    const TCase cases[] = {
        {"nothing", [](TZorvRootGroup *) {}, false},
        {"a move", [](TZorvRootGroup *R) { R->GetComByID(QStringLiteral("S"), true)->SetX(77); }, true},
        {"a caption", [](TZorvRootGroup *R) { R->GetComByID(QStringLiteral("L"), true)->SetCaption(QStringLiteral("x")); }, true},
        {"a delete",
         [](TZorvRootGroup *R) { R->DeleteCom2(R->GetComByID(QStringLiteral("I"), true), false, false, false); },
         true},
        {"a new one",
         [](TZorvRootGroup *R) { R->CreateNewCom(QStringLiteral("Shape"), QPointF(300, 300), false, QString()); }, true},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // An image without a picture writes an empty "URL" element, which a parse reads back as
        // one without text: still the same page.
        LoadWith(Control("S", "Shape", 0) + Control("L", "Label", 1) + Control("I", "Image", 2));
        ASSERT_TRUE(Worker->SavePageComsData(true));
        ASSERT_TRUE(Worker->LoadPage(Page, false, false));
        Page->SetIsModified(false);
        c.Edit(Worker->RootGroup());
        ASSERT_TRUE(Worker->SavePageComsData(true));
        EXPECT_EQ(Page->IsModified(), c.Modified);
    }
}

TEST_F(PageLoadReadOnlyTest, OnlyAnEditedCanvasIsWrittenBackBeforeAPreview)
{
    struct TCase
    {
        const char *Name;
        std::function<void(TZorvPageWorker &)> Edit;
        bool Edited;
    };
    const TCase cases[] = {
        {"nothing", [](TZorvPageWorker &) {}, false},
        {"a move the selection frame announces",
         [](TZorvPageWorker &W) {
             W.RootGroup()->GetComByID(QStringLiteral("S"), true)->SetX(77);
             W.NotifyPropertiesChange(nullptr, {QStringLiteral("X")}, false);
         },
         true},
        {"a new one", [](TZorvPageWorker &W) { W.RootGroup()->CreateNewCom(QStringLiteral("Shape"), QPointF(300, 300), false, QString()); }, true},
        {"the page marked by a panel", [](TZorvPageWorker &W) { W.CurrentPage()->SetIsModified(true); }, true},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        LoadWith(Control("S", "Shape", 0) + Control("L", "Label", 1));
        ASSERT_TRUE(Worker->SavePageComsData(true));
        ASSERT_TRUE(Worker->LoadPage(Page, false, false));
        Page->SetIsModified(false);
        // The stored page holds what no component writes: only a write-back would drop it.
        Page->PageDocument()->ControlsData().first_child().append_attribute("keptAsStored") = "1";
        EXPECT_FALSE(IsCanvasEdited(*Worker));
        c.Edit(*Worker);
        EXPECT_EQ(IsCanvasEdited(*Worker), c.Edited);
        EXPECT_EQ(SavePageIfEdited(*Worker, true), c.Edited);
        EXPECT_EQ(StoredXml().contains(QLatin1String("keptAsStored")), !c.Edited);
        EXPECT_EQ(Page->IsModified(), c.Edited);
        // Written back, the canvas is the stored page again.
        EXPECT_FALSE(IsCanvasEdited(*Worker));
    }
}

TEST_F(PageLoadReadOnlyTest, APageWithoutMastersIncludesOrAScrollingClipAreaPlaysFromItsOwnXmlLeftAsStored)
{
    const QString include = QStringLiteral(
        R"(<control controlID="INC" controlTypeID="__group__" x="0" y="0" w="50" h="50"><controlProperties><links><link targetPageID="%1" linkType="ltIncludePage" isApplyIncludePage="True"/></links></controlProperties></control>)");
    struct TCase
    {
        const char *Name;
        QString Controls;
        bool AsStored;
    };
    const TCase cases[] = {
        {"plain components and groups",
         Control("S", "Shape", 4) + Control("G", "__group__", 9, 100, 100, Control("G1", "Label", 7) + Control("G2", "Shape", 5)), true},
        {"a master instance in a group",
         Control("G", "__group__", 0, 100, 100,
                 QStringLiteral(R"(<control controlID="M" controlTypeID="Master" masterID="x" x="0" y="0" w="9" h="9"/>)")),
         false},
        {"an included page", include.arg(Page->ID()), false},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        SetControls(c.Controls);
        EXPECT_EQ(PreviewPlaysPageAsStored(Page), c.AsStored);
    }
    // The plain page, numbered out of order as stored: the preview builds the components the
    // copy would, and leaves every byte of the page as it was.
    SetControls(cases[0].Controls);
    const QString stored = StoredXml();
    std::unique_ptr<pugi::xml_document> copy = BuildZizazeXml(Page);
    QStringList expected;
    for (pugi::xml_node n : copy->child("zizaze").child("controls").children("control"))
        expected << QString::fromUtf8(n.attribute("controlID").value());
    Worker->SetIsPreview(true);
    Worker->LoadPageInPreviewState(Page, nullptr, 0, false, false);
    QStringList built;
    for (TZorvComponent *com : Worker->RootGroup()->Items())
        built << com->ID();
    EXPECT_EQ(built, expected);
    ASSERT_NE(Com(QStringLiteral("G2")), nullptr);
    EXPECT_EQ(Com(QStringLiteral("G2"))->ZOrder(), 1);
    EXPECT_EQ(StoredXml(), stored);
    Worker->SetIsPreview(false);
}
