/*
 * Checks the helpers laid over pugixml for typed reads and writes, copying, removal, tree walks,
 * loading and saving. A number or bool read gives back its default when the value is missing or
 * does not convert; a string read does so only when the value is missing. Many results are
 * compared as one string of written XML, which shows names, order, attributes and escapes
 * together. Nodes are mere handles, so their document has to live as long as they are used.
 */
#include "TestSupport.h"

#include <foundation/HalvikLogger.h>
#include <foundation/UXmlNodeHelper.h>

#include <gtest/gtest.h>

#include <limits>

namespace {

// A failed load is reported with EXPECT and not ASSERT, since ASSERT returns without a value and
// so only fits void functions; the test then runs on with what was loaded.
pugi::xml_document Parse(const char *text)
{
    pugi::xml_document doc;
    EXPECT_TRUE(XmlLoadFromBytes(doc, QByteArray(text)));
    return doc;
}

std::string Raw(pugi::xml_node n) { return XmlNodeToBytes(n, false).toStdString(); }

} // namespace

TEST(XmlNodeHelper, AttributeReadsTable)
{
    auto doc = Parse(R"(<n t1="true" t2="TRUE" t3="1" f1="False" f2="0" y="yes" e="" i1="12abc" i2="-5" i3=" 7 "
        big="9000000000" fl="2.5" fc="2,5" huge="1E300" s="" />)");
    const pugi::xml_node n = doc.child("n");
    // Each text that reads as a bool is paired with the opposite default, so a default cannot pass
    // for a read value. The text yes is tried with both defaults and gives each back, which shows
    // that it is not recognised.
    struct { const char *name; bool def; bool expected; } bools[] = {
        {"t1", false, true}, {"t2", false, true}, {"t3", false, true}, {"f1", true, false}, {"f2", true, false},
        {"y", true, true}, {"y", false, false}, {"e", true, true}, {"missing", true, true}, {"missing", false, false},
    };
    for (const auto &c : bools)
        EXPECT_EQ(XmlGetAttrBool(n, c.name, c.def), c.expected) << c.name;
    // The whole text has to be a number: 12abc gives the default, not 12.
    EXPECT_EQ(XmlGetAttrInt(n, "i1", 99), 99);
    EXPECT_EQ(XmlGetAttrInt(n, "i2", 99), -5);
    EXPECT_EQ(XmlGetAttrInt(n, "missing", 99), 99);
    EXPECT_EQ(XmlGetAttrInt(n, "big", 99), 99); // beyond 32 bits
    EXPECT_EQ(XmlGetAttrInt64(n, "big", 99), 9000000000LL);
    EXPECT_EQ(XmlGetAttrFloat(n, "fl", 0.f), 2.5f);
    EXPECT_EQ(XmlGetAttrFloat(n, "fc", -1.f), -1.f);
    EXPECT_EQ(XmlGetAttrFloat(n, "huge", -1.f), -1.f);
    EXPECT_EQ(XmlGetAttrStr(n, "s", QStringLiteral("def")), QString());
    EXPECT_EQ(XmlGetAttrStr(n, "missing", QStringLiteral("def")), QStringLiteral("def"));
    EXPECT_EQ(XmlGetAttrInt(n, QStringLiteral("i2"), 0), -5);
}

TEST(XmlNodeHelper, NumbersNoSingleHoldsReadAsTheDefaultAndWriteBackTheSame)
{
    // Beyond single, beyond double, beyond even the extended reading: each the
    // default (noted in the log), so what is written reads back unchanged.
    const char *const beyond[] = {"3.5e38", "-1e39", "1e309", "-1e309", "5e555", "1e5000", "-1e99999"};
    for (const char *text : beyond) {
        pugi::xml_document doc;
        pugi::xml_node n = doc.append_child("n");
        n.append_attribute("v").set_value(text);
        n.append_child("c").text().set(text);
        EXPECT_EQ(XmlGetAttrFloat(n, "v", 0.25f), 0.25f) << text;
        EXPECT_EQ(XmlGetChildFloat(n, "c", -3.f), -3.f) << text;
        XmlSetAttrFloat(n, "v", XmlGetAttrFloat(n, "v", 0.25f));
        EXPECT_EQ(XmlGetAttrStr(n, "v"), QStringLiteral("0.25")) << text;
        EXPECT_TRUE(zvtest::ReadAll(CurrentLogFileName()).contains(QByteArray(text) + " is beyond the range")) << text;
    }
    // The largest single as written, and numbers too small to hold, still read.
    pugi::xml_document doc;
    pugi::xml_node n = doc.append_child("n");
    // At the fifteen digits that 0.1f is written with in the next test, this value comes out as
    // -3.40282346638529e38, in size a little above the true maximum of about 3.402823466385288e38.
    // It must still read as the largest single and not count as beyond the range.
    XmlSetAttrFloat(n, "max", -std::numeric_limits<float>::max());
    n.append_attribute("tiny").set_value("1e-400");
    EXPECT_EQ(XmlGetAttrFloat(n, "max", 0.f), -std::numeric_limits<float>::max());
    // Too small is not an error: 1e-400 lies below the smallest double, about 4.9e-324, and reads
    // as zero instead of the default.
    EXPECT_EQ(XmlGetAttrFloat(n, "tiny", 1.f), 0.f);
}

TEST(XmlNodeHelper, WrittenFormsRoundTrip)
{
    pugi::xml_document doc;
    pugi::xml_node n = doc.append_child("n");
    XmlSetAttrBool(n, "b", true);
    XmlSetAttrInt(n, "i", -2147483647 - 1);
    XmlSetAttrInt64(n, "l", -9000000000LL);
    XmlSetAttrFloat(n, "f", 0.1f);
    XmlSetAttrFloat(n, "g", 1.5f);
    XmlSetAttrStr(n, "s", QStringLiteral("a<b&\"中\""));
    XmlSetAttrBool(n, "b", false); // replaces, no second attribute
    // The nearest single to 0.1 is about 0.10000000149, and fifteen digits of it are enough to
    // read the same single back. The attribute b keeps its first place although it was set again
    // last.
    EXPECT_EQ(Raw(n), std::string(R"(<n b="False" i="-2147483648" l="-9000000000" f="0.100000001490116" g="1.5" s="a&lt;b&amp;&quot;中&quot;"/>)"));
    EXPECT_EQ(XmlGetAttrFloat(n, "f", 0.f), 0.1f);
    EXPECT_EQ(XmlGetAttrInt(n, "i", 0), -2147483647 - 1);
    EXPECT_EQ(XmlGetAttrInt64(n, "l", 0), -9000000000LL);
    EXPECT_EQ(XmlGetAttrStr(n, QStringLiteral("s")), QStringLiteral("a<b&\"中\""));
}

TEST(XmlNodeHelper, ChildTexts)
{
    auto doc = Parse("<n><v>5</v><v>6</v><e/><t>True</t><x>oops</x></n>");
    pugi::xml_node n = doc.child("n");
    EXPECT_EQ(XmlGetChildInt(n, "v", 0), 5);
    EXPECT_EQ(XmlGetChildInt(n, "x", 3), 3);
    EXPECT_TRUE(XmlGetChildBool(n, "t", false));
    EXPECT_EQ(XmlGetChildStr(n, "e", QStringLiteral("def")), QString());
    EXPECT_EQ(XmlGetChildStr(n, "missing", QStringLiteral("def")), QStringLiteral("def"));
    XmlSetChildInt(n, "v", 7);              // only the first changes
    XmlSetChildInt(n, "w", 8);              // added at the end
    XmlSetChildFloat(n, "e", 0.1f);         // empty child gets text
    XmlSetChildStr(n, QStringLiteral("t"), QStringLiteral("z"));
    XmlSetChildBool(n, "b", true);
    XmlSetChildInt64(n, "l", 1LL << 40);
    EXPECT_EQ(Raw(n), std::string("<n><v>7</v><v>6</v><e>0.100000001490116</e><t>z</t><x>oops</x><w>8</w><b>True</b><l>1099511627776</l></n>"));
    EXPECT_EQ(XmlGetChildFloat(n, "e", 0.f), 0.1f);
    EXPECT_EQ(XmlGetChildInt64(n, "l", 0), 1LL << 40);
}

TEST(XmlNodeHelper, FindAndHasChildAreExact)
{
    // The instruction has the same name as the wanted elements, and item differs only in case, so
    // a lookup that ignored node type or case would stop too early.
    auto doc = Parse("<n><?Item x?><item/><Item a='1'/><Item a='2'/></n>");
    pugi::xml_node n = doc.child("n");
    EXPECT_EQ(XmlGetAttrInt(XmlFindChild(n, "Item"), "a", 0), 1); // elements only, first one
    EXPECT_TRUE(XmlHasChild(n, QStringLiteral("item")));
    EXPECT_FALSE(XmlHasChild(n, "ITEM"));
    EXPECT_FALSE(XmlFindChild(n, "none"));
}

TEST(XmlNodeHelper, ClearAndCopy)
{
    auto doc = Parse("<r><src a='1' b='2'><c x='1'><d/></c>text</src><dst z='9'><old/></dst></r>");
    pugi::xml_node r = doc.child("r");
    // The target keeps its own name and loses what it held: z and old are gone, and the
    // attributes, children and text of the source take their place.
    XmlCopyNode(r.child("dst"), r.child("src"));
    EXPECT_EQ(Raw(r.child("dst")), std::string(R"(<dst a="1" b="2"><c x="1"><d/></c>text</dst>)"));
    // The source is untouched and the copies are independent.
    XmlSetAttrInt(r.child("dst").child("c"), "x", 5);
    EXPECT_EQ(XmlGetAttrInt(r.child("src").child("c"), "x", 0), 1);

    // Onto itself: nothing changes. Onto its own descendant: a copy of the
    // source as it was.
    XmlCopyNode(r.child("src"), r.child("src"));
    EXPECT_EQ(Raw(r.child("src")), std::string(R"(<src a="1" b="2"><c x="1"><d/></c>text</src>)"));
    // Here the target lies inside the source, so the source has to be taken as a whole before the
    // target changes. The c that receives the copy loses its x, but the c within the copy still
    // has it, and the copying does not run on into what it has just added.
    XmlCopyNode(r.child("src").child("c"), r.child("src"));
    EXPECT_EQ(Raw(r.child("src")), std::string(R"(<src a="1" b="2"><c a="1" b="2"><c x="1"><d/></c>text</c>text</src>)"));

    // Across documents.
    pugi::xml_document other;
    pugi::xml_node o = other.append_child("o");
    XmlCopyNode(o, r.child("dst"));
    // Freeing the source document first proves that o has its own strings. From here on r and its
    // children must not be used.
    doc.reset();
    EXPECT_EQ(Raw(o), std::string(R"(<o a="1" b="2"><c x="5"><d/></c>text</o>)"));

    XmlClearNode(o);
    EXPECT_EQ(Raw(o), std::string("<o/>"));
}

TEST(XmlNodeHelper, LoadReportsErrorsAndSaveIsUtf8)
{
    pugi::xml_document doc;
    QString error;
    EXPECT_FALSE(XmlLoadFromBytes(doc, QByteArray("<a><b></a>"), &error));
    EXPECT_FALSE(error.isEmpty());
    ASSERT_TRUE(XmlLoadFromBytes(doc, QString::fromUtf8("<a t='中'>x</a>").toUtf8()));
    const QByteArray saved = XmlSaveToBytes(doc, false);
    EXPECT_EQ(saved, QByteArray("<?xml version=\"1.0\"?><a t=\"中\">x</a>"));
    EXPECT_EQ(XmlNodeText(doc.child("a")), QStringLiteral("x"));
    XmlSetNodeText(doc.child("a"), QStringLiteral("ü"));
    EXPECT_EQ(XmlNodeText(doc.child("a")), QStringLiteral("ü"));
    EXPECT_EQ(XmlNodeName(doc.child("a")), QStringLiteral("a"));
}

TEST(XmlNodeHelper, TextMayHoldElementNeverMissesOne)
{
    // Widens ASCII text to UTF-16 by adding a zero byte, before each character for big-endian and
    // after it for little-endian: < becomes 00 3C or 3C 00. Characters outside ASCII would come
    // out wrong.
    const auto utf16 = [](const char *text, bool bigEndian, bool bom) {
        QByteArray out;
        if (bom)
            out += bigEndian ? QByteArray("\xFE\xFF", 2) : QByteArray("\xFF\xFE", 2);
        for (const char *c = text; *c; ++c)
            out += bigEndian ? QByteArray(1, '\0') + *c : QByteArray(1, *c) + '\0';
        return out;
    };
    // The check may err in one direction only: true promises nothing, but false must be right. The
    // first two texts hold URL as a value, as text and as the end of a longer name, but not right
    // behind an opening bracket.
    struct Case { QByteArray text; bool expected; } cases[] = {
        {"<a><b x=\"URL\">URL</b></a>", false},
        {"<a><externalURL>x</externalURL></a>", false},
        {"<a/>", false},
        {"", false},
        {"<URL/>", true},
        {"<a><c><URL>k.png</URL></c></a>", true},
        {"<a><URL\tx=\"1\"/></a>", true},
        {"\xEF\xBB\xBF<a><URL>k</URL></a>", true},
        {"<a><URLs/></a>", true},          // a false alarm is allowed
        {"<a><!-- <URL> --></a>", true},    // so is one inside a comment
        {utf16("<a><URL>k</URL></a>", false, true), true},
        {utf16("<a><URL>k</URL></a>", true, true), true},
        {utf16("<a><URL>k</URL></a>", false, false), true},
        {utf16("<a><b/></a>", false, false), true}, // cannot tell: assumes it may
    };
    for (const Case &c : cases) {
        const bool may = XmlTextMayHoldElement(c.text.constData(), size_t(c.text.size()), "URL");
        EXPECT_EQ(may, c.expected) << c.text.toHex().toStdString();
        pugi::xml_document doc;
        // Each no is checked against a real parse. An empty text does not load, so it is skipped
        // here.
        if (!may && doc.load_buffer(c.text.constData(), size_t(c.text.size()))) {
            EXPECT_TRUE(XmlFindDescendants(doc, "URL").empty()) << c.text.toStdString();
        }
    }
    // Parsed, the UTF-16 text does hold the element the check refused to rule out.
    const QByteArray wide = utf16("<a><URL>k</URL></a>", false, true);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_buffer(wide.constData(), size_t(wide.size())));
    EXPECT_EQ(XmlFindDescendants(doc, "URL").size(), 1u);
}

TEST(XmlNodeHelper, RemovingATreeAMillionDeepKeepsNoStackAndLeavesTheRest)
{
    // pugixml frees what a removed node holds with one nested call per level.
    constexpr int Levels = 1000000;
    const QByteArray deep = QByteArray("<a>").repeated(Levels) + QByteArray("</a>").repeated(Levels);
    pugi::xml_document doc;
    ASSERT_TRUE(XmlLoadFromBytes(doc, "<r x=\"1\"><b/>" + deep + "<c>" + deep + deep + "</c><d/></r>"));
    const pugi::xml_node r = doc.document_element();
    XmlRemoveNode(r.child("a"));
    std::string names;
    for (pugi::xml_node n : r.children())
        names += n.name();
    EXPECT_EQ(names, "bcd");
    EXPECT_TRUE(r.child("c").first_child().next_sibling());
    XmlRemoveChildren(r.child("c"));
    EXPECT_EQ(Raw(r), "<r x=\"1\"><b/><c/><d/></r>");
    XmlClearNode(r);
    EXPECT_EQ(Raw(r), "<r/>");
    // A node without a parent is left alone.
    XmlRemoveNode(pugi::xml_node());
    XmlRemoveNode(doc);
    EXPECT_TRUE(doc.document_element());
}

TEST(XmlNodeHelper, WalksInDocumentOrderWithinTheGivenTree)
{
    auto doc = Parse("<r><a><b/><c><d/></c></a><e/></r>");
    const pugi::xml_node a = doc.child("r").child("a");
    std::string order;
    // The walk goes down first and climbs when a branch ends: b, c, d. Back at a it stops, so e,
    // which follows a outside the given tree, is not reached.
    for (pugi::xml_node n = a.first_child(); n; n = XmlNextInTree(n, a))
        order += n.name();
    EXPECT_EQ(order, "bcd");
    order.clear();
    // A false third argument skips what the current node holds. At a it is false, so the walk goes
    // straight on to e.
    for (pugi::xml_node n = doc.child("r").first_child(); n; n = XmlNextInTree(n, doc.child("r"), n.name()[0] != 'a'))
        order += n.name();
    EXPECT_EQ(order, "ae");
}

TEST(XmlNodeHelper, IndentationAddsAtMostTwiceTheTextItIndents)
{
    const auto leaves = [](int ADepth, int ACount, const char *ALeaf) {
        return QByteArray("<g>").repeated(ADepth) + QByteArray(ALeaf).repeated(ACount) + QByteArray("</g>").repeated(ADepth);
    };
    // The limit is about proportion as well as depth. Sixty bare groups and their leaf take 424
    // bytes, but even one character a level costs 1770 bytes on the way down and as many on the
    // way up. A visible element of 23 bytes fourteen levels down would need only 14 such
    // characters, well within twice its size.
    const struct
    {
        const char *Name;
        QByteArray Text;
        bool Indented;
    } cases[] = {
        {"a small file", "<lib id=\"L\"><component id=\"C-1\" name=\"Card\"/></lib>", true},
        {"values eight levels down", leaves(8, 50, "<visible>True</visible>"), true},
        {"values of groups in groups, fourteen levels down", leaves(14, 50, "<visible>True</visible>"), true},
        {"past the deepest level", leaves(65, 1, "<component id=\"C-1\" name=\"Card\"/>"), false},
        {"thousands of short leaves at the deepest level", leaves(63, 2000, "<a/>"), false},
        {"short leaves far down", leaves(30, 500, "<a/>"), false},
        {"a bare chain sixty levels deep", leaves(60, 1, "<a/>"), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        pugi::xml_document doc;
        ASSERT_TRUE(XmlLoadFromBytes(doc, c.Text));
        EXPECT_EQ(XmlIndentIsBounded(doc), c.Indented);
        EXPECT_EQ(XmlIndentFormat(doc, pugi::format_no_declaration),
                  (c.Indented ? pugi::format_indent : pugi::format_raw) | pugi::format_no_declaration);
        // What is written stays within three times the unindented text.
        const QByteArray raw = XmlSaveToBytes(doc, false, false);
        // The text plus at most twice as much indentation gives the factor three. It has to hold
        // for the refused documents too, so a save asked to indent must write them without.
        EXPECT_LE(XmlSaveToBytes(doc, true, false).size(), 3 * raw.size());
    }
}
