/*
 * Checks how interactions and page links are written to XML and read back. Trees are exported into
 * pugixml nodes and compared with the model, with expected text, or byte for byte with a fixture.
 * The interaction tests cover value types, defaults, unreadable values that are carried through,
 * and number parsing held against a slower reference reading. The link tests cover validity, list
 * settings, tracked pointers and reading into links that are already there. Some tests pass the
 * XML on to the page document and the control ID remapping, which work on the same subtrees.
 */
#include "TestSupport.h"

#include <document/UZorvComXmlHelpers.h>
#include <document/UZorvInteractiveData.h>
#include <document/UZorvLinksData.h>
#include <document/UZorvInteractiveXmlForms.h>
#include <document/UZorvPageDocument_new.h>

#include <foundation/HalvikError.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/ZvValueForms.h>

#include <gtest/gtest.h>

#include <charconv>
#include <cstring>
#include <optional>
#include <random>
#include <vector>

namespace {

// Makes a uchar variant. It does not read back as one: the XML gives uchar, short and int the same
// type number, and the reader turns all of them into qint32.
QVariant U8(int v) { return QVariant::fromValue(static_cast<uchar>(v)); }

pugi::xml_document Parse(const QByteArray &xml)
{
    // A failed load marks the test as failed but does not stop it. The document is returned
    // anyway, and looking up children that are not there gives null nodes.
    pugi::xml_document doc;
    EXPECT_TRUE(XmlLoadFromBytes(doc, xml));
    return doc;
}

/** Reads both subtrees of a controlProperties element and writes them into a fresh one. */
QByteArray RoundTrip(const QByteArray &xml, const QString &comId)
{
    // Nodes are mere handles into their document, so in has to live until both imports are done.
    pugi::xml_document in = Parse(xml);
    pugi::xml_node props = in.child("controlProperties");
    TInteractiveEntries entries;
    entries.ImportXml(props.child("interactiveData"), comId);
    TZorvLinks links;
    links.ImportFromXML(props.child("links"));

    pugi::xml_document out;
    pugi::xml_node outProps = out.append_child("controlProperties");
    // Needs the same ID as the import. A target whose ID equals it is written with the mark
    // IsNeedReplaceAsSelfID, and with another ID the output would differ from the input.
    entries.ExportXml(outProps.append_child("interactiveData"), comId);
    // Appended after interactiveData, because the order of the two subtrees counts when the result
    // is compared byte for byte.
    links.ExportToXML(outProps.append_child("links"));
    return XmlSaveToBytes(out);
}

/** One command holding one parameter, written and read back. */
struct TValueCase
{
    const char *name;
    QVariant value;
    const char *text;
    // The type number written beside the text. It goes by the metatype of the value and decides
    // what the reader makes of the text.
    int varType;
    // May have another metatype than value, since several metatypes share one type number.
    QVariant readBack;
};

} // namespace

TEST(InteractiveXml, FixtureRoundTripsByteForByte)
{
    const QByteArray fixture = zvtest::ReadAll(zvtest::DataPath(QStringLiteral("interactions/roundtrip.xml")));
    // Stops here when the fixture could not be read, so that the comparison below does not report
    // a misleading difference.
    ASSERT_FALSE(fixture.isEmpty());
    const QByteArray out = RoundTrip(fixture, QStringLiteral("C1"));
    EXPECT_EQ(out.toStdString(), fixture.toStdString());
}

TEST(InteractiveXml, FixtureReadsIntoTheModel)
{
    const QByteArray fixture = zvtest::ReadAll(zvtest::DataPath(QStringLiteral("interactions/roundtrip.xml")));
    pugi::xml_document doc = Parse(fixture);
    TInteractiveEntries entries;
    entries.ImportXml(doc.child("controlProperties").child("interactiveData"), QStringLiteral("C1"));
    ASSERT_EQ(entries.Count(), 2);
    const TInteractiveEntry *e = entries.Items(0);
    EXPECT_EQ(e->Title, QStringLiteral("a b"));
    EXPECT_EQ(e->Area().Coords, QRectF(QPointF(0, 0), QPointF(130.5, 335)));
    EXPECT_EQ(e->Data()->Title, QStringLiteral("événements du bouton"));
    const TInteractiveBehaviour *b = e->Data()->EventItems[0]->BehaviourItems[0];
    EXPECT_TRUE(b->IsLoop);
    EXPECT_EQ(b->ExecMode, emParallel);
    const TInteractiveCommand *c = b->TargetItems[0]->CommandItems[0];
    EXPECT_EQ(c->Descrition, QStringLiteral("colour & more"));
    // Whole numbers stored as type 20 read back as qint64, which has room for 4282501078; a signed
    // 32-bit int has not.
    EXPECT_EQ(c->GetValue(QStringLiteral("FromValue")), QVariant::fromValue<qint64>(4282501078LL));
    EXPECT_EQ(c->GetValue(QStringLiteral("Ratio")), QVariant(0.25));
    EXPECT_EQ(c->GetValue(QStringLiteral("Caption")), QVariant(QStringLiteral("<Hello> \"world\"")));
    EXPECT_EQ(c->Params.Find(QStringLiteral("Ratio"))->Description, QStringLiteral("a half – or so"));
    EXPECT_EQ(e->Data()->EventItems[0]->BehaviourItems.Count(), 2) << "a second behaviour is kept";
    EXPECT_FALSE(entries.Items(1)->IsValidEntry());
    EXPECT_EQ(entries.Items(1)->Area().ID, QString()) << "an empty stored ID replaces the fresh one";
}

TEST(InteractiveXml, ValueKindsMapToVarTypesAndReadBack)
{
    // uchar, short and int are all written with 3 and come back as qint32, while quint32 and
    // qint64 share 20 and come back as qint64. A float becomes a double, and an invalid variant is
    // written as empty text and returns as an empty string, not as an invalid variant.
    const TValueCase cases[] = {
        {"u8", U8(200), "200", 3, QVariant::fromValue<qint32>(200)},
        {"i16", QVariant::fromValue<short>(-3), "-3", 3, QVariant::fromValue<qint32>(-3)},
        {"i32", QVariant::fromValue<qint32>(-70000), "-70000", 3, QVariant::fromValue<qint32>(-70000)},
        {"color", QVariant::fromValue<quint32>(0xFF41C7D6u), "4282501078", 20,
         QVariant::fromValue<qint64>(4282501078LL)},
        {"i64", QVariant::fromValue<qint64>(-5000000000LL), "-5000000000", 20,
         QVariant::fromValue<qint64>(-5000000000LL)},
        {"bool", QVariant(true), "True", 11, QVariant(true)},
        {"double", QVariant(0.1), "0.1", 4, QVariant(0.1)},
        {"single", QVariant::fromValue<float>(0.5f), "0.5", 4, QVariant(0.5)},
        {"text", QVariant(QStringLiteral("a b")), "a b", 256, QVariant(QStringLiteral("a b"))},
        {"null", QVariant(), "", 256, QVariant(QString())},
    };
    TInteractiveEntries entries;
    TInteractiveEntry *entry = entries.Add();
    // The record is a temporary, but the entry owns the target, so the raw pointer taken from it
    // stays good.
    TInteractiveTarget *t = entry->CreateNewTarget(QStringLiteral("atClick"), QStringLiteral("T"), true).Target.get();
    for (const TValueCase &c : cases)
        t->AssignParam(QStringLiteral("Cmd"), QString::fromLatin1(c.name), c.value);

    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("interactiveData");
    entries.ExportXml(root, QStringLiteral("self"));
    const auto params = XmlFindDescendants(root, "param");
    // The loop below pairs params[i] with cases[i], so it depends on parameters being written in
    // the order in which they were assigned.
    ASSERT_EQ(params.size(), std::size(cases));
    TInteractiveEntries back;
    back.ImportXml(root, QStringLiteral("self"));
    const TInteractiveCommand *cmd = back.Items(0)->FindTarget(QStringLiteral("atClick"), QStringLiteral("T"))
                                         ->CommandItems.FindByName(QStringLiteral("Cmd"));
    ASSERT_NE(cmd, nullptr);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const TValueCase &c = cases[i];
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(params[i].attribute("value").value(), c.text);
        EXPECT_EQ(params[i].attribute("varType").as_int(), c.varType);
        const QVariant v = cmd->GetValue(QString::fromLatin1(c.name));
        // Checked apart from the value, because QVariant compares numbers across types: a uchar
        // 200 and a qint32 200 are equal.
        EXPECT_EQ(v.metaType(), c.readBack.metaType());
        EXPECT_EQ(v, c.readBack);
    }
}

TEST(InteractiveXml, WritesTheDocumentedShape)
{
    TInteractiveEntries entries;
    TInteractiveEntry *entry = entries.Add();
    entry->Title = QStringLiteral("a b");
    entry->Area().Coords = QRectF(QPointF(0, 0), QPointF(130.5, 335));
    entry->CreateNewTarget(QStringLiteral("atClick"), QStringLiteral("SELF"), true);
    entry->CreateNewTarget(QStringLiteral("atClick"), QStringLiteral("OTHER"), false);
    // An event whose behaviours are all gone is not written.
    entry->Data()->EventItems.Add()->BehaviourItems.Clear();
    // A new event keeps its one empty behaviour and is written with it.
    entry->Data()->EventItems.Add()->EventType = QStringLiteral("atLoad");

    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("interactiveData");
    // An attribute left from earlier use of the node. The export has to drop it, so that writing
    // twice into one node does not mix old and new.
    root.append_attribute("stale") = "x";
    root.append_child("stale");
    entries.ExportXml(root, QStringLiteral("SELF"));
    EXPECT_FALSE(root.attribute("stale"));
    const pugi::xml_node e = root.child("entry");
    // A blank in a title is written as a plus sign, and reading turns "a+b" into "a b" again.
    EXPECT_STREQ(e.attribute("title").value(), "a+b");
    // Left, top, right and bottom in that order, with decimals just where the number has them:
    // 130.5 but 335.
    EXPECT_STREQ(e.child("area").attribute("coords").value(), "(0,0,130.5,335)");
    const auto events = XmlFindDescendants(root, "event");
    // The model has three events here. The one stripped of its behaviours is left out, so atLoad
    // is the second in the XML.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_STREQ(events[1].attribute("eventType").value(), "atLoad");
    EXPECT_EQ(XmlFindDescendants(events[1], "behaviour").size(), 1u);
    const auto targets = XmlFindDescendants(root, "target");
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_STREQ(targets[0].attribute("IsNeedReplaceAsSelfID").value(), "True");
    // The position of the mark counts too, since written files are compared byte for byte with
    // stored ones.
    EXPECT_STREQ(targets[0].first_attribute().next_attribute().name(), "IsNeedReplaceAsSelfID");
    // A target with another ID carries no mark at all, instead of one that says False.
    EXPECT_FALSE(targets[1].attribute("IsNeedReplaceAsSelfID"));
}

TEST(InteractiveXml, ReadingFillsDefaultsAndKeepsOnlyEventsWithBehaviours)
{
    // The delimiter X is needed: the coords value ends in a bracket followed by a quote, which
    // would close a raw string without one.
    const QByteArray xml = R"X(<interactiveData>
        <entry>
          <area coords="(1,2,x,4)" shape="z"/>
          <events>
            <event><behaviour/></event>
            <event eventType="atLoad"/>
            <event eventType="atDoubleClick"><behaviour execMode="EMPARALLEL"/><behaviour execMode="odd"/></event>
          </events>
        </entry>
        <whatever title="%ZZ"/>
      </interactiveData>)X";
    pugi::xml_document doc = Parse(xml);
    TInteractiveEntries entries;
    // Stands for content from before the import. The count of 2 afterwards leaves room for the two
    // children of the XML alone.
    entries.Add();
    entries.ImportXml(doc.child("interactiveData"), QString());
    ASSERT_EQ(entries.Count(), 2) << "old entries are replaced; names are not checked";
    const TInteractiveEntry *e = entries.Items(0);
    // One number that does not read voids the whole rectangle; 1, 2 and 4 are not used on their
    // own.
    EXPECT_EQ(e->Area().Coords, QRectF()) << "unreadable coords";
    EXPECT_EQ(e->Area().Shape, StRectangle);
    const TInteractiveEventList &events = e->Data()->EventItems;
    // atLoad has no behaviour and is dropped, so atDoubleClick moves up to index 1. The event
    // without a type stays, as atClick and unchecked.
    ASSERT_EQ(events.Count(), 2);
    EXPECT_EQ(events[0]->EventType, QStringLiteral("atClick"));
    EXPECT_FALSE(events[0]->IsChecked);
    EXPECT_EQ(events[0]->BehaviourItems[0]->ExecMode, emSequence) << "a stored behaviour defaults to sequence";
    // The mode is read whatever its letter case, so EMPARALLEL counts. The text "odd" names no
    // mode and falls back to sequence.
    EXPECT_EQ(events[1]->BehaviourItems[0]->ExecMode, emParallel);
    EXPECT_EQ(events[1]->BehaviourItems[1]->ExecMode, emSequence);
    EXPECT_EQ(entries.Items(1)->Title, QStringLiteral("%ZZ")) << "undecodable text is kept";
    EXPECT_FALSE(entries.Items(1)->Area().ID.isEmpty()) << "without an area the fresh one stays";
}

TEST(InteractiveXml, UnreadableParameterKeepsItsEntryAndIsWrittenBackAsRead)
{
    // ByX holds text that is no number for its type and ByY has no value at all. Delay is sound
    // and comes after them, so it shows that reading goes on past both.
    const QByteArray xml = R"X(<interactiveData><entry title="x"><area coords="(0,0,10,10)"/><events>
        <event eventType="atClick" isChecked="True"><behaviour><target targetID="T">
          <command name="Move"><param name="ByX" value="abc" varType="3"/><param name="ByY" varType="20"/>
          <param name="Delay" value="5" varType="3"/></command>
        </target></behaviour></event></events></entry></interactiveData>)X";
    pugi::xml_document doc = Parse(xml);
    TInteractiveEntries entries;
    entries.ImportXml(doc.child("interactiveData"), QString());
    ASSERT_EQ(entries.Count(), 1);
    TInteractiveCommand *cmd = entries.Items(0)->FindTarget(QStringLiteral("atClick"), QStringLiteral("T"))
                                   ->CommandItems.FindByName(QStringLiteral("Move"));
    ASSERT_NE(cmd, nullptr);
    EXPECT_EQ(cmd->GetValue(QStringLiteral("Delay")), QVariant::fromValue<qint32>(5));

    pugi::xml_document out;
    entries.ExportXml(out.append_child("interactiveData"), QString());
    auto params = XmlFindDescendants(out, "param");
    ASSERT_EQ(params.size(), 3u);
    EXPECT_STREQ(params[0].attribute("value").value(), "abc");
    EXPECT_STREQ(params[0].attribute("varType").value(), "3");
    EXPECT_FALSE(params[1].attribute("value")) << "an absent value stays absent";
    EXPECT_STREQ(params[1].attribute("varType").value(), "20");

    // Once edited, the parameter is an ordinary value again.
    cmd->SetValue(QStringLiteral("ByX"), 12);
    std::shared_ptr<TInteractiveCommand> copy = std::make_shared<TInteractiveCommand>();
    copy->Assign(*cmd);
    entries.ExportXml(out.child("interactiveData"), QString());
    // The export has replaced the nodes below this element, so the params found earlier must be
    // looked up again.
    params = XmlFindDescendants(out, "param");
    EXPECT_STREQ(params[0].attribute("value").value(), "12");
    // The 3 now follows from the int 12 and no longer from the attribute that was read.
    EXPECT_STREQ(params[0].attribute("varType").value(), "3");
    EXPECT_FALSE(copy->Params[1]->Unreadable == nullptr) << "a copy keeps the stored form";
}

TEST(InteractiveXml, IsLoopSurvivesACopyAndTheXml)
{
    const QByteArray fixture = zvtest::ReadAll(zvtest::DataPath(QStringLiteral("interactions/roundtrip.xml")));
    pugi::xml_document doc = Parse(fixture);
    TInteractiveEntries entries;
    entries.ImportXml(doc.child("controlProperties").child("interactiveData"), QStringLiteral("C1"));
    // What undo does: copy the entry's data away and back.
    std::shared_ptr<TInteractiveData> saved;
    // Fills an empty pointer, so the copy is created here and shares nothing with the entry that
    // is cleared next.
    entries.Items(0)->Data()->AssignTo(saved);
    // Emptied first, so that the events exported below can come from the saved copy alone.
    entries.Items(0)->Clear();
    saved->AssignTo(*entries.Items(0)->Data());
    pugi::xml_document out;
    entries.ExportXml(out.append_child("interactiveData"), QStringLiteral("C1"));
    // Compares the whole subtree and not just the loop flags, so a different field lost on either
    // copy would show as well.
    EXPECT_EQ(XmlNodeToBytes(out.first_child(), true).toStdString(),
              XmlNodeToBytes(doc.child("controlProperties").child("interactiveData"), true).toStdString());
}

TEST(InteractiveXml, DocumentRoutinesWorkOnSubtreesTheModelWrote)
{
    // Two controls: A's interaction aims at B, A's link leads to page P.
    TInteractiveEntries entries;
    TInteractiveEntry *entry = entries.Add();
    entry->Area().Coords = QRectF(0, 0, 10, 10);
    entry->CreateNewTarget(QStringLiteral("atClick"), QStringLiteral("B"), true).Target->CommandItems.InitMoveCmd();
    TZorvLinks links;
    TZorvLink *link = links.Add();
    link->SetTargetPageID(QStringLiteral("P"));
    link->Area().Coords = QRectF(0, 0, 10, 10);

    pugi::xml_document doc = Parse(
        "<zizaze><controls><control controlID=\"A\"><controlProperties/></control>"
        "<control controlID=\"B\"><controlProperties/></control></controls></zizaze>");
    // Leads to the first control, which is A. The subtrees have to go there for the link to be
    // reported under A.
    pugi::xml_node props = doc.child("zizaze").child("controls").child("control").child("controlProperties");
    entries.ExportXml(props.append_child("interactiveData"), QStringLiteral("A"));
    links.ExportToXML(props.append_child("links"));

    TZorvPageDocument page;
    // The page parses its own document from bytes, so the remapping done on doc below does not
    // reach it.
    page.LoadFromBytes(XmlSaveToBytes(doc));
    QStringList seen;
    page.TraversalAllLink([&](const QString &controlId, pugi::xml_node l) {
        seen << controlId + QLatin1Char('>') + XmlGetAttrStr(l, "targetPageID");
    });
    EXPECT_EQ(seen, QStringList{QStringLiteral("A>P")});

    // Gives the controls new IDs and has to rewrite the references in the interaction subtree
    // along with them; otherwise A's target would still name the old B.
    RemapControlIds(doc.child("zizaze").child("controls"), -1);
    // B is the last control. Its new ID is read from the document instead of being assumed.
    const QString newB = XmlGetAttrStr(doc.child("zizaze").child("controls").last_child(), "controlID");
    EXPECT_NE(newB, QStringLiteral("B"));
    TInteractiveEntries back;
    back.ImportXml(props.child("interactiveData"), QString());
    EXPECT_NE(back.Items(0)->FindTarget(QStringLiteral("atClick"), newB), nullptr) << "the target follows B";
}

TEST(PageLinks, ValidityAndTheBackCommand)
{
    TZorvLink link;
    EXPECT_EQ(link.AnimateDuration, 500);
    EXPECT_TRUE(link.Enabled);
    EXPECT_FALSE(link.IsValidLink());
    // Going back needs no page, but like other links of this type it needs an area to be clicked
    // on.
    link.SetTargetPageID(ZorvLinkCommandBack);
    EXPECT_FALSE(link.IsValidLink()) << "no area";
    link.Area().Coords = QRectF(0, 0, 20, 20);
    EXPECT_TRUE(link.IsValidLink());
    EXPECT_FALSE(link.IsValidPageLink()) << "command:back leads to no page";
    link.SetTargetPageID(QStringLiteral("P"));
    EXPECT_TRUE(link.IsValidPageLink());

    link.LinkType = ltIncludePage;
    // The 20 by 20 area is still set here. For an include link the flag decides, and the next step
    // shows the reverse case: an empty area with the flag set is valid.
    EXPECT_FALSE(link.IsValidLink()) << "include link without the flag, whatever its area";
    link.Area().Coords = QRectF();
    link.IsApplyIncludePage = true;
    EXPECT_TRUE(link.IsValidLink());

    TZorvLinks links;
    TZorvLink *back = links.Add();
    back->SetTargetPageID(ZorvLinkCommandBack);
    back->Area().Coords = QRectF(0, 0, 5, 5);
    // The link goes back and leads to no page, yet the list answers true. Callers cannot take this
    // answer as proof that there is a target page.
    EXPECT_TRUE(links.HasAvailablePageLink()) << "it tests IsValidLink";
    EXPECT_EQ(links.GetLinkByPoint(QPointF(0, 0)), back);
    // The left edge at 0 belongs to the area and the right edge at 5 does not.
    EXPECT_EQ(links.GetLinkByPoint(QPointF(5, 0)), nullptr);
    // With this type and without the include flag the one link is no longer valid, so the list has
    // none to offer.
    back->LinkType = ltIncludePage;
    EXPECT_FALSE(links.HasAvailablePageLink());
}

TEST(PageLinks, ListSettingsReachTheLinksAndCopiesKeepTheirOwnType)
{
    TZorvLinks links;
    int changes = 0;
    TZorvLink *a = links.Add();
    a->OnLinkChange = [&](TZorvLink *) { ++changes; };
    a->SetTargetPageID(QStringLiteral("P"));
    EXPECT_EQ(changes, 1);
    a->LinkType = ltIncludePage;
    a->IsApplyIncludePage = true;
    // The list's setters write through to the links it holds at that moment.
    links.SetAnimate(AmFade);
    links.SetAnimateDuration(250);
    EXPECT_EQ(a->Animate, AmFade);
    EXPECT_EQ(a->AnimateDuration, 250);

    TZorvLinks copy;
    copy.Assign(links);
    ASSERT_EQ(copy.Count(), 1);
    EXPECT_EQ(copy.Items(0)->TargetPageID(), QStringLiteral("P"));
    // The source is an include link, but neither its type nor its include flag is taken over: the
    // link made by Assign starts as a page link and stays one.
    EXPECT_EQ(copy.Items(0)->LinkType, ltPageLink) << "the destination keeps its own type";
    EXPECT_FALSE(copy.Items(0)->IsApplyIncludePage);
    // The area's ID is copied and not renewed, so a link and its copy share it.
    EXPECT_EQ(copy.Items(0)->Area().ID, a->Area().ID);
    EXPECT_EQ(copy.Animate(), AmFade);
    // The 1 dates from SetTargetPageID. Neither writing the plain fields nor the list's animation
    // setters nor the copy has added to it.
    EXPECT_EQ(changes, 1) << "copying calls no change handler";

    TTrackedPtr<TZorvLink> watch = a;
    TTriggerRecord rec;
    // The record watches the link without owning it, so clearing the list is enough to empty the
    // field.
    rec.Link = a;
    links.Clear();
    EXPECT_TRUE(watch.isNull());
    EXPECT_TRUE(rec.Link.isNull()) << "a vanished link reads as none";
    // This is not the state of a new list, which starts with 500.
    EXPECT_EQ(links.AnimateDuration(), 0) << "Clear sets the duration to 0";
    EXPECT_EQ(links.Animate(), AmNone);
}

TEST(PageLinks, XmlReadsDefaultsAndMalformedTextChangesNothing)
{
    TZorvLinks links;
    // The animation is written in small letters and is still recognised, the unknown event type
    // falls back to AtClick, and the absent duration gives 500.
    links.ImportFromXMLStr(QStringLiteral(
        "<links animate=\"amfade\" eventType=\"bogus\"><link targetPageID=\"P\" linkType=\"LTINCLUDEPAGE\" "
        "isApplyIncludePage=\"1\"/><other/></links>"));
    EXPECT_EQ(links.Animate(), AmFade);
    EXPECT_EQ(links.EventType(), AtClick);
    EXPECT_EQ(links.AnimateDuration(), 500);
    // The child called other becomes a link too, because the names of the children are not
    // checked.
    ASSERT_EQ(links.Count(), 2);
    EXPECT_EQ(links.Items(0)->LinkType, ltIncludePage);
    EXPECT_TRUE(links.Items(0)->IsApplyIncludePage);
    EXPECT_TRUE(links.Items(0)->Title.isEmpty()) << "no title attribute: empty, not the default";
    // The list's AmFade is not handed down while reading, unlike SetAnimate, which writes to the
    // links.
    EXPECT_EQ(links.Items(0)->Animate, AmNone) << "a read link keeps its own defaults";
    EXPECT_FALSE(links.Items(1)->Area().ID.isEmpty());

    const QString before = links.ToXmlStr();
    // Mismatched tags here and empty text next: both are refused by throwing, and the text taken
    // before shows that the links read earlier are still there unchanged.
    EXPECT_THROW(links.ImportFromXMLStr(QStringLiteral("<links><link></links>")), EZvException);
    EXPECT_THROW(links.ImportFromXMLStr(QString()), EZvException);
    EXPECT_EQ(links.ToXmlStr(), before);

    TZorvLinks empty;
    // A new list writes its settings even without links, so the defaults can be read off here.
    EXPECT_EQ(empty.ToXmlStr(),
              QStringLiteral("<links eventType=\"AtClick\" animate=\"AmNone\" animateAutoDelay=\"0\" "
                             "animateDuration=\"500\" />\n"));
}

TEST(InteractiveXml, FastFloatFormsMatchTheInvariantForms)
{
    // Holds both zeros, numbers close to 1e-4 and to 1e15, and doubles that came from a float:
    // double(0.1f) is not the same number as 0.1.
    const double values[] = {0,     -0.0,        0.1,      1.0 / 3,  130.5,   -2.5,   1e-4,   1.5e-4,  9.9e-5,
                             1e14,  1e15,        123456789012345.0,   0.30000000000000004, 99999999999999.9,
                             double(0.1f), double(1.3f), 4282501078.0, 1e300, -1e-300};
    for (double v : values) {
        char buf[64];
        // The length is returned, and the text is cut to it below, so nothing depends on a
        // terminating zero in the buffer.
        const size_t n = ZvInteractiveXml::FloatToChars(v, buf);
        EXPECT_EQ(std::string(buf, n), FloatToStrInv(v).toStdString()) << v;
        const auto back = ZvInteractiveXml::ParseFloat(std::string(buf, n).c_str());
        ASSERT_TRUE(back.has_value()) << v;
        // Compared with the general reader and not with v, so the check holds whether or not the
        // text carries all of v's digits.
        EXPECT_EQ(*back, static_cast<double>(TryStrToFloatInv(QString::fromLatin1(buf, qsizetype(n))).value()));
    }
    // None of these may give a number: empty text, an unfinished exponent, hexadecimal, infinity,
    // not-a-number, a decimal comma, a blank after the sign.
    for (const char *bad : {"", "1.5e", "0x1p3", "inf", "nan", "1,5", "- 1"})
        EXPECT_FALSE(ZvInteractiveXml::ParseFloat(bad).has_value()) << bad;
    EXPECT_EQ(ZvInteractiveXml::ParseFloat(" +2.5 ").value_or(0), 2.5) << "the lenient forms take the general road";
    EXPECT_EQ(ZvInteractiveXml::StrToCoords("( 1,2.5,3,4 )"), QRectF(QPointF(1, 2.5), QPointF(3, 4)));
    // A rectangle takes exactly four numbers; with three or five of them there is no result,
    // instead of a partly filled one.
    EXPECT_FALSE(ZvInteractiveXml::StrToCoords("(1,2,3)").has_value());
    EXPECT_FALSE(ZvInteractiveXml::StrToCoords("(1,2,3,4,5)").has_value());
}

// Numbers and coordinates read where they stand (whole numbers directly) give
// exactly what reading a copy of each number the general way gave: the value
// bit for bit (the sign of zero too), or nothing.
TEST(InteractiveXml, NumbersReadInPlaceMatchTheCopiedReading)
{
    // The yardstick for both readers under test. Text that begins with a digit, or with a minus
    // and a digit, is tried with from_chars first; the rest, and what from_chars does not read to
    // its end, goes to TryStrToFloatInv.
    auto reference = [](const std::string &AText) -> std::optional<double> {
        const char *t = AText.c_str();
        if ((t[0] >= '0' && t[0] <= '9') || (t[0] == '-' && t[1] >= '0' && t[1] <= '9')) {
            double v = 0;
            const auto r = std::from_chars(t, t + AText.size(), v, std::chars_format::general);
            // The end pointer matters as much as the error code: for "12a" from_chars succeeds
            // with 12 and stops at the letter, which must not count as a number.
            if (r.ec == std::errc() && r.ptr == t + AText.size())
                return v;
        }
        if (const auto v = TryStrToFloatInv(QString::fromStdString(AText)))
            return static_cast<double>(*v);
        return std::nullopt;
    };
    auto same = [](std::optional<double> a, std::optional<double> b) {
        // Equality would not do, since -0.0 == 0.0 holds while the bits differ. When both are
        // empty, the test of a ends the expression before anything is dereferenced.
        return a.has_value() == b.has_value() && (!a || std::memcmp(&*a, &*b, sizeof(double)) == 0);
    };
    // Whole numbers of 15 digits stand next to longer ones here. 9007199254740993 is 2 to the
    // power of 53 plus 1, which a double cannot hold, so both readings have to round it alike.
    std::vector<std::string> texts = {"0", "-0", "00", "-000", "7", "-7", "007", "60", "123456789012345",
                                      "999999999999999", "-999999999999999", "1234567890123456", "9007199254740993",
                                      "99999999999999999999", "1.5", "-2.25", "1e3", "1E3", "0.1", "12a", "1-2", "--1",
                                      "-", "", " 1", "1 ", "+1", "0x10", "1.", ".5", "-.5", "1e", "inf", "\xd9\xa1"};
    // The fixed seed gives the same numbers on each run, so a failure can be repeated.
    std::mt19937 rng(5);
    for (int i = 0; i < 2000; ++i) {
        // The remainder runs from 0 to 2000000000, and taking off 1000000000 gives both signs. The
        // cast comes before the subtraction, so that this is done in a signed type.
        const long long v = static_cast<long long>(rng() % 2000000001) - 1000000000;
        texts.push_back(std::to_string(v));
        texts.push_back(std::to_string(v) + "." + std::to_string(rng() % 1000));
    }
    for (const std::string &t : texts)
        EXPECT_TRUE(same(ZvInteractiveXml::ParseFloat(t.c_str()), reference(t))) << t;
    // Coordinates: split at brackets and commas, four numbers, each read as above.
    auto coords = [&](const std::string &AText) -> std::optional<QRectF> {
        std::vector<double> v;
        size_t i = 0;
        while (i < AText.size()) {
            // Skips whole runs of separators, so "((1,,2),3,4)" gives the same four numbers as
            // "(1,2,3,4)", and "1,2,3,4" needs no brackets at all.
            while (i < AText.size() && std::strchr("(),", AText[i]))
                ++i;
            if (i >= AText.size())
                break;
            size_t j = i;
            while (j < AText.size() && !std::strchr("(),", AText[j]))
                ++j;
            const auto f = reference(AText.substr(i, j - i));
            // A fifth number or one that does not read voids the whole text, whatever was read
            // before it.
            if (v.size() == 4 || !f)
                return std::nullopt;
            v.push_back(*f);
            i = j;
        }
        // Fewer than four numbers, as in "(1,2,3)", in "()" or in empty text.
        if (v.size() != 4)
            return std::nullopt;
        return QRectF(QPointF(v[0], v[1]), QPointF(v[2], v[3]));
    };
    std::vector<std::string> boxes = {"(0,0,60,60)", "(-0,0,-5,7)", "(1.5,2,3e1,4)", "(1,2,3)", "(1,2,3,4,5)",
                                      "((1,,2),3,4)", "( 1,2,3,4 )", "(1,2,3,4a)", "", "()", "1,2,3,4",
                                      "(123456789012345,1,2,3)", "(+1,2,3,4)", "(1 ,2,3,4)"};
    // A drawn text may be empty. Its place then disappears between two separators and the box is
    // left with three numbers, which both readings must refuse.
    for (int i = 0; i < 500; ++i)
        boxes.push_back("(" + texts[rng() % texts.size()] + "," + texts[rng() % texts.size()] + "," +
                        texts[rng() % texts.size()] + "," + texts[rng() % texts.size()] + ")");
    for (const std::string &b : boxes) {
        const auto got = ZvInteractiveXml::StrToCoords(b.c_str()), want = coords(b);
        ASSERT_EQ(got.has_value(), want.has_value()) << b;
        if (got) {
            // QRectF keeps a width and a height and works out right and bottom from them. Both
            // sides go through the same arithmetic, so their bits can be compared.
            const double g[4] = {got->left(), got->top(), got->right(), got->bottom()};
            const double w[4] = {want->left(), want->top(), want->right(), want->bottom()};
            EXPECT_EQ(std::memcmp(g, w, sizeof g), 0) << b;
        }
    }
}

// The list and link settings read as the names they stand for (letter case and
// blanks aside), the first of repeated attributes counts, and what does not read
// gives the first value or the default; reading into the links there are gives
// the same links as reading into an empty list.
TEST(PageLinks, OddSettingsReadTheSameIntoKeptOrNewLinks)
{
    const struct
    {
        // The first text goes into the list element and the second into its first link; the fields
        // that follow are what must be read from them.
        const char *attrs, *linkAttrs;
        TZorvLinkAnimateType animate;
        TPageLinkEventType event;
        qint32 duration;
        TZorvLinkType type;
        bool include;
    } cases[] = {
        {R"(animate="AmPushLeft" eventType="AtDoubleClick" animateDuration="700")",
         R"(linkType="ltIncludePage" isApplyIncludePage="True")", AmPushLeft, AtDoubleClick, 700, ltIncludePage, true},
        {R"(animate=" ampushleft " eventType="atdoubleclick" animateDuration="x")", R"(linkType=" LTINCLUDEPAGE ")",
         AmPushLeft, AtDoubleClick, 500, ltIncludePage, false},
        {R"(animate="nothing" eventType="" animateDuration="700" animateDuration="1")",
         R"(linkType="ltIncludePage" linkType="ltPageLink" isApplyIncludePage="1")", TZorvLinkAnimateType(0),
         TPageLinkEventType(0), 700, ltIncludePage, true},
        {"", "", TZorvLinkAnimateType(0), TPageLinkEventType(0), 500, ltPageLink, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.attrs) + " | " + c.linkAttrs);
        const QByteArray xml = QByteArray("<links ") + c.attrs + "><link targetPageID=\"P\" " + c.linkAttrs +
                               R"x( title="a+b"><area shape="1" alt="x" ID="{A}" coords="(1,2,3,4)"/></link>)x" +
                               "<link targetPageID=\"Q\"/></links>";
        pugi::xml_document doc;
        // pugixml accepts an element with a repeated attribute and looks names up from the front,
        // so of the two durations 700 and 1 the first one counts.
        ASSERT_TRUE(doc.load_buffer(xml.constData(), size_t(xml.size())));
        // With 0 both links are new, with 1 one is read over and one is added, and with 3 two are
        // read over and the third has to go.
        for (const int kept : {0, 1, 3}) {
            TZorvLinks links;
            for (int i = 0; i < kept; ++i)
                links.Add()->SetTargetPageID(QStringLiteral("old"));
            // The handler fails the test if it is called, so it shows that reading into a kept
            // link stays silent.
            if (kept > 0) // a kept link is read as a new one: no change reported while reading
                links.Items(0)->OnLinkChange = [](TZorvLink *) { ADD_FAILURE(); };
            links.ImportFromXML(doc.first_child(), true);
            ASSERT_EQ(links.Count(), 2) << kept;
            EXPECT_EQ(links.Animate(), c.animate);
            EXPECT_EQ(links.EventType(), c.event);
            EXPECT_EQ(links.AnimateDuration(), c.duration);
            const TZorvLink *l = links.Items(0);
            EXPECT_EQ(l->LinkType, c.type);
            EXPECT_EQ(l->IsApplyIncludePage, c.include);
            // The list's event type reaches the link, but its animation and its duration do not:
            // with 700 on the list the link still has 500.
            EXPECT_EQ(l->EventType, c.event);
            EXPECT_EQ(l->Animate, AmNone);
            EXPECT_EQ(l->AnimateDuration, 500);
            EXPECT_EQ(l->Title, QStringLiteral("a b"));
            EXPECT_EQ(l->Area().ID, QStringLiteral("{A}"));
            EXPECT_EQ(l->Area().Alt, QStringLiteral("x"));
            EXPECT_EQ(l->Area().Coords, QRectF(QPointF(1, 2), QPointF(3, 4)));
            EXPECT_EQ(int(l->Area().Shape), 1);
            const TZorvLink *q = links.Items(1);
            EXPECT_EQ(q->TargetPageID(), QStringLiteral("Q"));
            EXPECT_TRUE(q->Title.isEmpty()) << "a missing title reads as none";
            EXPECT_EQ(q->LinkType, ltPageLink);
            EXPECT_EQ(q->Area().ID.size(), 38) << "a link without an area gets an ID of its own";
            EXPECT_FALSE(bool(q->OnLinkChange));
        }
    }
}

TEST(InteractiveXml, AnAreaShapeOfAnyNumberIsWrittenBackAsRead)
{
    // Only two shapes are known, but the shape is carried, never drawn: a
    // damaged or newer file's number is kept, not turned into another one.
    for (const char *shape : {"5", "-1", "2147483647"}) {
        const QByteArray xml = QByteArray(R"x(<controlProperties><interactiveData><entry title=""><area shape=")x") +
                               shape + R"x(" alt="" ID="{E}" coords="(0,0,5,5)"/></entry></interactiveData><links><link targetPageID="" linkType="ltPageLink" isApplyIncludePage="False" title=""><area shape=")x" +
                               shape + R"x(" alt="" ID="{L}" coords="(0,0,5,5)"/></link></links></controlProperties>)x";
        const QByteArray written = RoundTrip(xml, QStringLiteral("C"));
        // Two matches, one from the entry's area and one from the link's, so both writers have to
        // keep the number.
        EXPECT_EQ(written.count(QByteArray("shape=\"") + shape + '"'), 2) << written.constData();
    }
}

TEST(PageLinks, TrackedPointersReadNullOnceTheirLinkIsGone)
{
    TZorvLinks links;
    TZorvLink *a = links.Add();
    TZorvLink *b = links.Add();
    // Copying p makes a second watcher of the same link, independent of p itself.
    TTrackedPtr<TZorvLink> p = a, copy = p, other = b, none;
    TTrackedPtr<TZorvLink> later;
    later = a;
    EXPECT_EQ(p.data(), a);
    EXPECT_EQ(copy.data(), a);
    EXPECT_EQ(later.data(), a);
    EXPECT_TRUE(none.isNull());
    EXPECT_TRUE(p == copy) << "compared as the objects they point at";
    EXPECT_FALSE(p == other);
    p->Title = QStringLiteral("t");
    EXPECT_EQ(a->Title, QStringLiteral("t"));

    links.Delete(0); // a goes
    EXPECT_TRUE(p.isNull());
    EXPECT_TRUE(copy.isNull());
    EXPECT_TRUE(later.isNull());
    EXPECT_EQ(other.data(), b) << "only the freed link's watchers";
    // A pointer that has become null can be aimed at a live link again.
    p = b;
    EXPECT_EQ(p.data(), b);
    p = nullptr;
    EXPECT_TRUE(p.isNull());

    TTriggerRecord rec;
    rec.Link = b;
    // The copy watches the link by itself, so clearing rec leaves it alone; it reads null when the
    // list is cleared further down.
    TTriggerRecord kept = rec;
    rec.Clear();
    EXPECT_TRUE(rec.Link.isNull());
    EXPECT_EQ(kept.Link.data(), b);
    links.Clear();
    EXPECT_TRUE(kept.Link.isNull());
    EXPECT_TRUE(other.isNull());
}

// An entry makes its events when first asked for; reading and writing an
// entry without events makes none and writes the same as one with empty events.
TEST(InteractiveXml, EventsAreMadeOnlyWhenThereIsSomethingInThem)
{
    const struct
    {
        const char *events;
        // Tells whether reading into a new entry should create the events object. An element that
        // is absent, bare or has just an empty title does not; a title with text or an event does.
        bool made;
    } cases[] = {
        {R"(<events title=""/>)", false},
        {R"(<events/>)", false},
        {R"(<events title="a+b"/>)", true},
        {R"(<events title=""><event eventType="atClick" isChecked="True"><behaviour title="" isChecked="True" isWait="False" isLoop="False" execMode="emSequence"/></event></events>)",
         true},
        {"", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.events);
        const QByteArray xml = QByteArray(R"x(<interactiveData><entry title=""><area shape="0" alt="" ID="{E}" coords="(0,0,5,5)"/>)x") +
                               c.events + "</entry></interactiveData>";
        pugi::xml_document in = Parse(xml);
        for (const bool reuse : {false, true}) {
            TInteractiveEntries entries;
            // Data() creates the object, so this entry has events before the import. With reuse
            // the object stays but must lose its title "old".
            entries.Add()->Data()->Title = QStringLiteral("old"); // read over when reused
            entries.ImportXml(in.first_child(), QStringLiteral("C"), reuse);
            ASSERT_EQ(entries.Count(), 1);
            const TInteractiveEntry *e = entries.Items(0);
            // DataIfMade looks without creating. Asking Data() here would make the object and
            // spoil the check.
            if (!reuse) // a reused entry keeps the events object it had, emptied
                EXPECT_EQ(e->DataIfMade() != nullptr, c.made);
            if (c.made && std::strstr(c.events, "a+b"))
                EXPECT_EQ(e->DataIfMade()->Title, QStringLiteral("a b"));
            pugi::xml_document out, outMade;
            entries.ExportXml(out.append_child("interactiveData"), QStringLiteral("C"));
            // Creates an object without content where there was none, so the second export shows
            // whether that changes the text.
            entries.Items(0)->Data(); // made now if it was not
            entries.ExportXml(outMade.append_child("interactiveData"), QStringLiteral("C"));
            EXPECT_EQ(XmlSaveToBytes(out).toStdString(), XmlSaveToBytes(outMade).toStdString());
            // The other cases cannot match their input: an entry without events is written with an
            // events element and an empty title, which those inputs do not have.
            if (std::strstr(c.events, "title=")) // written back as read
                EXPECT_EQ(XmlSaveToBytes(out).toStdString(), XmlSaveToBytes(in).toStdString());
        }
    }
}
