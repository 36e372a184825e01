/*
 * Exercises the helpers that rewrite page XML: fresh control IDs, zOrder numbering, wrapping a
 * clip area in a scroll view, and building a page with its included pages and masters copied in.
 * The rewriting cases parse a fixture or a literal, run a helper on the root element and read the
 * attributes back through Attr and ControlByID. The build cases fill a TTestDocument through
 * SetPageXml and inspect the separate document that BuildZizazeXml returns. The query set by
 * RegisterInvisualInteractiveComQuery outlives a single test, so the case that installs one also
 * removes it.
 */
#include "TreeTestSupport.h"

#include <ScopedMessageTexts.h>

#include <document/UZorvComXmlHelpers.h>
#include <document/UDocumentParams.h>

#include <foundation/UXmlNodeHelper.h>

#include <gtest/gtest.h>

#include <cstring>

using namespace treetest;

namespace {

// A bad load is recorded with EXPECT because gtest's ASSERT macros need a function returning void.
// The caller therefore carries on with whatever the document holds, and its own checks may fail as
// well.
pugi::xml_document Parse(const QByteArray &xml)
{
    pugi::xml_document d;
    EXPECT_TRUE(XmlLoadFromBytes(d, xml));
    return d;
}

// Looks at direct children and adds one entry per element, so comparing the result with a list
// checks count and order as well as values. Controls nested in a group do not appear and need a
// query of their own.
QStringList Attr(pugi::xml_node parent, const char *attr)
{
    QStringList out;
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element)
            out << XmlGetAttrStr(c, attr);
    return out;
}

pugi::xml_node ControlByID(pugi::xml_node root, const char *id)
{
    // The search goes depth first through the descendants, so a control is found wherever a helper
    // has moved it. Without a match the result is a null node, whose attributes read as empty, and
    // a comparison with a real value then fails instead of crashing.
    return root.find_node([&](pugi::xml_node n) {
        return std::strcmp(n.name(), "control") == 0 && std::strcmp(n.attribute("controlID").value(), id) == 0;
    });
}

TEST(ComXml, RemapControlIdsKeepsReferencesInsideTheSheet)
{
    pugi::xml_document d = Parse(Fixture(QStringLiteral("sheet_two.xml")));
    pugi::xml_node sheet = d.document_element();
    // The second argument is the zOrder given to the first control of the sheet; the following
    // ones count up from it, here 5 and 6.
    RemapControlIds(sheet, 5);
    const QStringList ids = {XmlGetAttrStr(sheet.first_child(), "controlID"),
                             XmlGetAttrStr(sheet.last_child(), "controlID")};
    EXPECT_NE(ids[0], QStringLiteral("first"));
    // A UUID written with hyphens but without braces has 36 characters: 32 hex digits and 4
    // hyphens.
    EXPECT_EQ(ids[0].size(), 36);
    const pugi::xpath_node_set found = d.select_nodes("//target");
    const QList<pugi::xpath_node> targets(found.begin(), found.end());
    ASSERT_EQ(targets.size(), 2);
    // The fixture spells this target FIRST while the control is called first, so it can only
    // follow the new ID if case is ignored.
    EXPECT_EQ(XmlGetAttrStr(targets[0].node(), "targetID"), ids[0]) << "found ignoring case";
    // No control in the sheet has this ID, so it must survive as it is, or a reference leading out
    // of the sheet would be lost.
    EXPECT_EQ(XmlGetAttrStr(targets[1].node(), "targetID"), QStringLiteral("outside-id"));
    EXPECT_EQ(Attr(sheet, "zOrder"), QStringList({"5", "6"}));
    // Only the top-level controls are shifted. A control inside a group is ordered within that
    // group and keeps its stored 3.
    EXPECT_EQ(XmlGetAttrStr(d.select_node("//groupChildrenDescriptors/control").node(), "zOrder"), QStringLiteral("3"));

    pugi::xml_document keep = Parse(Fixture(QStringLiteral("sheet_two.xml")));
    // A start of -1 means that the stored order stays, so the fixture's own 7 and 8 are still
    // there afterwards.
    RemapControlIds(keep.document_element(), -1);
    EXPECT_EQ(Attr(keep.document_element(), "zOrder"), QStringList({"7", "8"}));

    // The zOrder here sits on an element that is not a control. It has to stay 4 although
    // numbering was asked to start at 0.
    pugi::xml_document noControls = Parse("<sheet><x zOrder=\"4\"/></sheet>");
    RemapControlIds(noControls.document_element(), 0);
    EXPECT_EQ(Attr(noControls.document_element(), "zOrder"), QStringList({"4"}));
}

TEST(ComXml, RemapInTextLeavesBadTextAlone)
{
    // The loop variable is a copy because the helper edits its argument in place. An empty string,
    // broken markup and text without any element must each come back unchanged.
    for (QString text : {QString(), QStringLiteral("not <xml"), QStringLiteral("plain words")}) {
        const QString before = text;
        RemapControlIdsInText(text, 0);
        EXPECT_EQ(text, before);
    }
    QString sheet = QString::fromUtf8(Fixture(QStringLiteral("sheet_two.xml")));
    RemapControlIdsInText(sheet, 0);
    // The quotes are part of the search text, so it matches a whole attribute value and not a
    // longer word that happens to contain it.
    EXPECT_FALSE(sheet.contains(QStringLiteral("\"first\"")));
    EXPECT_TRUE(sheet.contains(QStringLiteral("outside-id")));
}

TEST(ComXml, RemapIdsComparesExactly)
{
    pugi::xml_document d = Parse(Fixture(QStringLiteral("sheet_two.xml")));
    RemapIds(d.document_element());
    // Unlike RemapControlIds, this helper does not treat FIRST as a reference to first, so the
    // target keeps its text. The zOrder values are not touched either.
    EXPECT_EQ(XmlGetAttrStr(d.select_node("//target").node(), "targetID"), QStringLiteral("FIRST"));
    EXPECT_EQ(Attr(d.document_element(), "zOrder"), QStringList({"7", "8"}));
}

TEST(ComXml, RenumberZOrderGoesIntoGroups)
{
    pugi::xml_document d = Parse(Fixture(QStringLiteral("sheet_two.xml")));
    RenumberZOrder(d.document_element());
    EXPECT_EQ(Attr(d.document_element(), "zOrder"), QStringList({"0", "1"}));
    // Numbering starts again at 0 inside each group, so this nested control gets 0 although its
    // parent level already uses 0 and 1.
    EXPECT_EQ(XmlGetAttrStr(d.select_node("//groupChildrenDescriptors/control").node(), "zOrder"), QStringLiteral("0"));
    // Link type names are matched without regard to case, and an unknown name falls back to
    // ltPageLink instead of failing.
    EXPECT_EQ(StrToLinkType(QStringLiteral("ltincludepage")), ltIncludePage);
    EXPECT_EQ(StrToLinkType(QStringLiteral("whatever")), ltPageLink);
}

TEST(ComXml, ZOrderIsWrittenAsAWholeNumberOnlyWhenItReadsOtherwise)
{
    const struct
    {
        const char *Stored; // null: no attribute
        // The stored text and the number to set. Values such as 03, a leading space, 3.0 and abc
        // must all end as plain 3, and an empty value must become 0 even though it might be read
        // as zero already.
        int Z;
    } cases[] = {{nullptr, 3}, {"3", 3}, {"03", 3}, {" 3", 3}, {"3.0", 3}, {"abc", 3}, {"-12", -12}, {"4", 3},
                 {"", 0}, {"2147483647", 2147483647}};
    for (const auto &c : cases) {
        pugi::xml_document d;
        pugi::xml_node control = d.append_child("control");
        control.append_attribute("x").set_value("1");
        if (c.Stored)
            control.append_attribute("zOrder").set_value(c.Stored);
        SetZOrderAttr(control, c.Z);
        // Counting the attributes catches a second zOrder being appended beside the first, which a
        // lookup by name would miss because it returns the first match.
        int count = 0;
        for (pugi::xml_attribute a : control.attributes())
            count += std::strcmp(a.name(), "zOrder") == 0;
        EXPECT_EQ(count, 1) << (c.Stored ? c.Stored : "(none)");
        EXPECT_EQ(QString::fromUtf8(control.attribute("zOrder").value()), QString::number(c.Z))
            << (c.Stored ? c.Stored : "(none)");
    }
}

TEST(ComXml, ClipAreaOfATallPhonePageIsWrapped)
{
    // Clears any query left by an earlier test, so the result does not depend on the order in
    // which tests run.
    RegisterInvisualInteractiveComQuery(nullptr);
    pugi::xml_document d = Parse(Fixture(QStringLiteral("clip_mobile.xml")));
    pugi::xml_node root = d.document_element();
    WrapClipAreaInScrollView(false, root);
    pugi::xml_node controls = root.child("controls");

    EXPECT_EQ(Attr(controls, "controlTypeID"), QStringList({"Label", "ScrollView", "StickyNote", "Label", "TabBar"}));
    EXPECT_EQ(Attr(controls, "zOrder"), QStringList({"0", "1", "2", "3", "4"}));
    pugi::xml_node sv = controls.child("control").next_sibling("control");
    // The page is 1200 high and the device 667, so 533 has to go: a footer at 1100 ends at 567.
    // The control at 93 stays outside the scroll view, while one at 94 goes in, as the EDGE_IN
    // check below shows.
    EXPECT_EQ(Attr(controls, "y"), QStringList({"0", "100", "300", "93", "567"})) << "the footer moves up by 533";
    EXPECT_EQ(XmlGetAttrStr(sv, "x"), QStringLiteral("0"));
    EXPECT_EQ(XmlGetAttrStr(sv, "w"), QStringLiteral("375"));
    // The clip area runs from 100 to 1000, so it is 900 high; less the 533 taken from the page,
    // 367 remains visible.
    EXPECT_EQ(XmlGetAttrStr(sv, "h"), QStringLiteral("367"));
    EXPECT_EQ(XmlGetAttrStr(sv, "isClipArea"), QStringLiteral("True"));
    EXPECT_EQ(XmlGetChildStr(sv.child("controlProperties"), "canHoriScroll"), QStringLiteral("False"));

    pugi::xml_node content = sv.child("controlProperties").child("groupChildrenDescriptors").child("control");
    EXPECT_EQ(XmlGetAttrStr(content, "controlTypeID"), QStringLiteral("ScrollViewContentPanel"));
    // The inner panel keeps the full scrolled length, so it is taller than the 367 of the view
    // around it.
    EXPECT_EQ(XmlGetAttrStr(content, "h"), QStringLiteral("906"));
    pugi::xml_node K = content.child("controlProperties").child("groupChildrenDescriptors");
    EXPECT_EQ(Attr(K, "controlID"), QStringList({"INSIDE", "EDGE_IN"}));
    // Children are stored relative to the top of the clip area at 100: a control at 150 becomes
    // 50, and one starting slightly above, at 94, becomes -6.
    EXPECT_EQ(Attr(K, "y"), QStringList({"50", "-6"})) << "relative to the clip area's top";
    EXPECT_EQ(XmlGetAttrStr(ControlByID(root, "NOTE").child("controlProperties"), "_isCommentCom_"),
              QStringLiteral("True"));
    EXPECT_EQ(XmlGetAttrStr(ControlByID(root, "HEAD").child("controlProperties"), "_isCommentCom_"),
              QStringLiteral("False"));
}

TEST(ComXml, WrapIsSkippedWhereItDoesNotApply)
{
    struct Case
    {
        const char *name;
        QByteArray from, to;
    };
    // Each case breaks one condition for wrapping. With measureH at 687 the page is exactly 20
    // taller than the 667 device, which is not yet enough. If a replacement finds nothing in the
    // fixture, the page gets wrapped and the case fails, so these texts must follow the fixture.
    const Case cases[] = {
        {"ExactlyTwentyTaller", "measureH=\"1200\"", "measureH=\"687\""},
        {"WebPage", "platform=\"MtMobile\"", "platform=\"MtWeb\""},
        {"NoClipArea", "clipArea=\"(0,100,375,1000)\"", ""},
        {"NoDeviceSize", "defaultW=\"375\" defaultH=\"667\"", ""},
    };
    for (const Case &c : cases) {
        QByteArray xml = Fixture(QStringLiteral("clip_mobile.xml"));
        xml.replace(c.from, c.to);
        pugi::xml_document d = Parse(xml);
        // Both sides pass through the same writer, so the comparison shows changes to the tree and
        // not differences in the fixture's formatting.
        const QByteArray before = XmlSaveToBytes(d);
        WrapClipAreaInScrollView(false, d.document_element());
        EXPECT_EQ(XmlSaveToBytes(d), before) << c.name;
    }

    // A landscape project swaps the device size of a portrait page: 667 wide,
    // 375 high, so the same page shrinks by 825 instead.
    pugi::xml_document swapped = Parse(Fixture(QStringLiteral("clip_mobile.xml")));
    WrapClipAreaInScrollView(true, swapped.document_element());
    // 1200 less 375 is 825, and the footer's 1100 less 825 is 275.
    EXPECT_EQ(XmlGetAttrStr(ControlByID(swapped.document_element(), "FOOT"), "y"), QStringLiteral("275"));
}

TEST(ComXml, InvisibleInteractiveComponentsStayOutside)
{
    RegisterInvisualInteractiveComQuery([](const QString &type) { return type == QLatin1String("Button"); });
    pugi::xml_document d = Parse(Fixture(QStringLiteral("clip_mobile.xml")));
    WrapClipAreaInScrollView(false, d.document_element());
    // The query must go before later tests run, or their Button controls would also be kept out of
    // the scroll view.
    RegisterInvisualInteractiveComQuery(nullptr);
    pugi::xml_node inside = ControlByID(d.document_element(), "INSIDE");
    EXPECT_EQ(XmlNodeName(inside.parent()), QStringLiteral("controls"));
    // The control keeps its page coordinate of 150; inside the scroll view it would have become
    // 50.
    EXPECT_EQ(XmlGetAttrStr(inside, "y"), QStringLiteral("150"));
}

TEST(ComXml, BuildZizazeXmlInlinesIncludedPagesOnce)
{
    TTestDocument doc;
    TZorvPage *a = doc.AddPage(doc.MainModule(), QStringLiteral("A"));
    TZorvPage *b = doc.AddPage(doc.MainModule(), QStringLiteral("B"));
    // The two pages include each other, so a build that followed links without remembering the
    // pages already open would not end.
    SetPageXml(a, Fixture(QStringLiteral("include_page.xml")).replace("{NAME}", "a").replace("{TARGET}", b->ID().toUtf8()));
    SetPageXml(b, Fixture(QStringLiteral("include_page.xml")).replace("{NAME}", "b").replace("{TARGET}", a->ID().toUtf8()));

    std::unique_ptr<pugi::xml_document> built = BuildZizazeXml(a);
    ASSERT_TRUE(built);
    pugi::xml_node root = built->document_element();
    EXPECT_EQ(XmlNodeName(root), QStringLiteral("zizaze"));
    EXPECT_EQ(XmlGetAttrStr(root, "ID"), a->ID());
    EXPECT_EQ(XmlGetAttrStr(root, "platform"), QStringLiteral("MtWeb"));

    // A's frame holds B's two components; B's frame holds A's two, and no deeper.
    QStringList types;
    for (pugi::xpath_node n : built->select_nodes("//control"))
        types << XmlGetAttrStr(n.node(), "controlTypeID");
    EXPECT_EQ(types, QStringList({"Label", "ContentPanel", "Label", "ContentPanel", "Label", "ContentPanel"}));
    QSet<QString> ids;
    for (pugi::xpath_node n : built->select_nodes("//control"))
        ids.insert(XmlGetAttrStr(n.node(), "controlID"));
    // Six different IDs for six controls: although A's components appear twice, the second copy
    // shares no ID with the first.
    EXPECT_EQ(ids.size(), 6);
    EXPECT_TRUE(ids.contains(QStringLiteral("a-label"))) << "the page's own components keep their IDs";
    EXPECT_FALSE(ids.contains(QStringLiteral("b-label"))) << "included components get fresh IDs";
    EXPECT_EQ(a->PageDocument()->ComsCoumt(), 2) << "the page itself is untouched";
}

namespace {

/** A page whose two groups each include @p ATarget. */
QByteArray TwoInclusionsOf(const QString &ATarget)
{
    QByteArray page = "<zizaze platform=\"MtWeb\"><controls>";
    for (const char *id : {"S0", "S1"})
        page += "<control controlID=\"" + QByteArray(id) + "\" controlTypeID=\"__group__\"><controlProperties><links>"
                "<link linkType=\"ltIncludePage\" isApplyIncludePage=\"True\" targetPageID=\"" + ATarget.toUtf8() +
                "\"/></links></controlProperties></control>";
    return page + "</controls></zizaze>";
}

} // namespace

TEST(ComXml, IncludedPagesAndMastersCopyAtMostOneLimitOfElements)
{
    // Pages each showing the next twice: the last one's copies double with each page. What
    // a build copies from other pages counts against one limit, however it multiplies.
    const TScopedMessageTexts texts{{msgPageCopiesTooMany, QStringLiteral("Shows \"%s\" past %d.")}};
    for (const int pages : {8, 24}) {
        SCOPED_TRACE(pages);
        TTestDocument doc;
        QList<TZorvPage *> chain;
        for (int i = 0; i < pages; ++i)
            chain << doc.AddPage(doc.MainModule(), QStringLiteral("p%1").arg(i));
        for (int i = 0; i + 1 < pages; ++i)
            SetPageXml(chain[i], TwoInclusionsOf(chain[i + 1]->ID()));
        SetPageXml(chain.last(), "<zizaze platform=\"MtWeb\"><controls><control controlID=\"B\" controlTypeID=\"Button\"/>"
                                 "</controls></zizaze>");
        if (pages == 8) {
            std::unique_ptr<pugi::xml_document> built = BuildZizazeXml(chain.first());
            // Each of the 7 steps down the chain doubles the copies, so the single button of the
            // last page appears 2^7 = 128 times. With 24 pages it would be 2^23, over eight
            // million.
            EXPECT_EQ(built->select_nodes("//control[@controlTypeID='Button']").size(), size_t(1) << (pages - 1));
            continue;
        }
        // Stays empty if nothing is thrown, and the checks below then fail, so the try block needs
        // no failure call of its own.
        QString refusal;
        try {
            BuildZizazeXml(chain.first());
        } catch (const std::exception &e) {
            refusal = QString::fromUtf8(e.what());
        }
        EXPECT_TRUE(refusal.contains(QStringLiteral("250000"))) << refusal.toStdString();
        EXPECT_TRUE(refusal.contains(QStringLiteral("\"p"))) << "names the page shown: " << refusal.toStdString();
        EXPECT_EQ(chain.first()->PageDocument()->ComsCoumt(), 2) << "the page itself is untouched";
    }

    // A master of a thousand components shown by three hundred instances.
    TTestDocument doc;
    TZorvMasterPage *m = doc.AddMaster(QStringLiteral("Header"));
    QByteArray content = "<master><controls><control controlID=\"m\" controlTypeID=\"Master\"><controlProperties>"
                         "<groupChildrenDescriptors>";
    for (int i = 0; i < 1000; ++i)
        content += "<control controlID=\"c" + QByteArray::number(i) + "\" controlTypeID=\"Label\"/>";
    SetPageXml(m, content + "</groupChildrenDescriptors></controlProperties></control></controls></master>");
    TZorvPage *p = doc.AddPage(doc.MainModule(), QStringLiteral("P"));
    QByteArray page = "<zizaze platform=\"MtWeb\"><controls>";
    for (int i = 0; i < 300; ++i)
        page += "<control controlID=\"i" + QByteArray::number(i) + "\" controlTypeID=\"Master\" masterID=\"" + m->ID().toUtf8() + "\"/>";
    SetPageXml(p, page + "</controls></zizaze>");
    QString refusal;
    try {
        BuildZizazeXml(p);
    } catch (const std::exception &e) {
        refusal = QString::fromUtf8(e.what());
    }
    EXPECT_TRUE(refusal.contains(QStringLiteral("\"Header\""))) << refusal.toStdString();
}

TEST(ComXml, MastersBecomeGroupsWithFreshIds)
{
    TTestDocument doc;
    TZorvMasterPage *m = doc.AddMaster(QStringLiteral("Header"));
    SetPageXml(m, Fixture(QStringLiteral("master_content.xml")));
    TZorvPage *p = doc.AddPage(doc.MainModule(), QStringLiteral("P"));
    // The first instance already holds a member from an earlier state, which must give way to the
    // master's current content. The second names a master that the document does not have.
    const QByteArray page = "<zizaze platform=\"MtWeb\"><controls>"
                            "<control controlID=\"i1\" controlTypeID=\"Master\" masterID=\"" + m->ID().toUtf8() + "\">"
                            "<controlProperties><groupChildrenDescriptors><control controlID=\"stale\"/>"
                            "</groupChildrenDescriptors></controlProperties></control>"
                            "<control controlID=\"i2\" controlTypeID=\"Master\" masterID=\"missing\"/>"
                            "</controls></zizaze>";
    SetPageXml(p, page);
    std::unique_ptr<pugi::xml_document> built = BuildZizazeXml(p);
    pugi::xml_node controls = built->document_element().child("controls");
    EXPECT_EQ(Attr(controls, "controlTypeID"), QStringList({"__group__", "__group__"}));
    pugi::xml_node members = controls.first_child().child("controlProperties").child("groupChildrenDescriptors");
    EXPECT_EQ(Attr(members, "controlTypeID"), QStringList({"Label", "Button"}));
    const QStringList memberIds = Attr(members, "controlID");
    EXPECT_FALSE(memberIds.contains(QStringLiteral("m-title")));
    // The button's target pointed at the label within the master. It has to name the label's new
    // ID, or the copy would refer to a control that is not on the page.
    EXPECT_EQ(XmlGetAttrStr(members.last_child().select_node(".//target").node(), "targetID"), memberIds[0])
        << "references inside the master follow the new IDs";
    EXPECT_EQ(XmlGetAttrStr(controls.first_child(), "controlID"), QStringLiteral("i1")) << "only the members are renamed";
    EXPECT_FALSE(controls.last_child().child("controlProperties").child("groupChildrenDescriptors").first_child())
        << "a missing master leaves an empty group";
}

} // namespace

namespace {

TEST(ComXml, DeeplyNestedGroupsDoNotExhaustTheStack)
{
    QByteArray xml = "<controls>";
    // Each level adds three nested elements, so the tree is 60000 elements deep, and a helper
    // making one call per level would risk running out of stack.
    const int depth = 20000;
    for (int i = 0; i < depth; ++i)
        xml += "<control zOrder=\"9\"><controlProperties><groupChildrenDescriptors>";
    for (int i = 0; i < depth; ++i)
        xml += "</groupChildrenDescriptors></controlProperties></control>";
    xml += "</controls>";
    pugi::xml_document d;
    ASSERT_TRUE(XmlLoadFromBytes(d, xml));
    RenumberZOrder(d.document_element());
    RemapIds(d.document_element());
    // In a single chain the last control in document order is the innermost one. Its 9 turning
    // into 0 shows that the numbering reached the bottom.
    EXPECT_EQ(XmlGetAttrStr(d.select_node("(//control)[last()]").node(), "zOrder"), QStringLiteral("0"));
}

} // namespace
