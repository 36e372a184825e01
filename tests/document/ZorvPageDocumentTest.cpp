/*
 * Runs page and master documents on XML built in memory or taken from fixtures and compares what
 * their getters return. Tests of writing go a step further and look at the raw nodes or the saved
 * text, because the stored form (decimal colours, URL-encoded text, corner coordinates) differs
 * from what the getters give. Failing loads are checked for leaving the previous content in place.
 * The last test follows controls kept by a reader through each way in which their document can
 * change or go away.
 */
#include "TreeTestSupport.h"

#include <foundation/HalvikSystemUtils.h>
#include <foundation/UXmlNodeHelper.h>

#include <QBuffer>
#include <gtest/gtest.h>

#include <functional>

using namespace treetest;

namespace {

// Returns the document on the heap, so that a test can also destroy it while something read from
// it is still held.
std::unique_ptr<TZorvPageDocument> Load(const QByteArray &xml)
{
    auto d = std::make_unique<TZorvPageDocument>();
    d->LoadFromBytes(xml);
    return d;
}

// Puts rootAttrs into the root tag as they stand, so they must bring their own quotes. The inner
// XML follows the empty controls element as its sibling, which is where a param element belongs.
QByteArray Page(const char *rootAttrs, const char *inner = "")
{
    return QByteArray("<zizaze ") + rootAttrs + "><controls/>" + inner + "</zizaze>";
}

TEST(ZorvPageDocument, ReadsTheFixture)
{
    auto d = Load(Fixture(QStringLiteral("page_params.xml")));
    EXPECT_EQ(d->ZorvPlatform(), MtWeb);
    EXPECT_EQ(d->ScreenOrientation(), MoLandscape);
    EXPECT_EQ(d->DefaultPageSize(), QSize(1100, 6000));
    EXPECT_EQ(d->PageSize(), QSize(1200, 900));
    EXPECT_FLOAT_EQ(d->MobilePageRatio(), 2.5f);
    // The clip area is built from two corners, not from a corner and a size: from 100.5 down to
    // 1000 gives a height of 899.5.
    EXPECT_EQ(d->ClipArea(), QRectF(QPointF(0, 100.5), QPointF(375, 1000)));
    EXPECT_EQ(d->BackgroundColor(), 4294967295u);
    EXPECT_EQ(d->FontSize(), 14) << "a font size that is not a number";
    EXPECT_EQ(d->FontFamily(), QStringLiteral("Noto Sans CJK"));
    EXPECT_EQ(d->Remark(), QStringLiteral("a+b c"));
    EXPECT_EQ(d->ComponentCount(), 3);
    EXPECT_EQ(d->ComsCoumt(), 3);
    EXPECT_EQ(d->GetAllRefMasterID(), QStringList({"M1", "M2"})) << "a master shown twice is listed once";
    const QHash<QString, int> refs = d->GetMasterReference();
    EXPECT_EQ(refs.value(QStringLiteral("M1")), 2);
    EXPECT_EQ(refs.value(QStringLiteral("M2")), 1);
    EXPECT_EQ(refs.size(), 2);
    EXPECT_EQ(d->GetAllComIds(), QSet<QString>({"A", "B", "B1", "B2"}));

    const auto lines = d->GuideLineValueList();
    // Stops the test here if the list is absent, since the lines below dereference the optional.
    ASSERT_TRUE(lines.has_value());
    ASSERT_EQ(lines->size(), 2);
    EXPECT_TRUE(lines->at(0).IsHori) << "a guide line without attributes is horizontal";
    EXPECT_FALSE(lines->at(0).IsLocked);
    EXPECT_EQ(lines->at(0).Value, 0.0f);
    EXPECT_TRUE(lines->at(1).IsLocked);
    EXPECT_FALSE(lines->at(1).IsHori);
    EXPECT_EQ(lines->at(1).Value, 12.5f);

    // x 10 with w 0 takes measuredW 40; x -5 widens to the left; the tall one sets the bottom.
    const QRect valid = d->GetValidRectWithXML();
    EXPECT_EQ(valid.left(), -5);
    EXPECT_EQ(valid.top(), 0);
    // Uses x plus width because QRect::right() is one less than the true edge: it would give 49
    // here, not 50.
    EXPECT_EQ(valid.x() + valid.width(), 50);
    EXPECT_EQ(valid.y() + valid.height(), 300);
}

struct ReadCase
{
    // Becomes the last part of the test's name, so it must be unique among the rows and hold only
    // letters, digits or underscores.
    const char *name;
    QByteArray xml;
    TZorvPlatform platform;
    TZorvScreenOrientation orientation;
    QRectF clip;
    quint32 background;
    qint32 fontSize;
};

class ZorvPageDocumentReads : public ::testing::TestWithParam<ReadCase>
{
};

// Loads each row's XML and compares five getters. Absent, unknown or incomplete values must give
// the defaults in the row and not raise.
TEST_P(ZorvPageDocumentReads, FallBackAsStated)
{
    const ReadCase &c = GetParam();
    auto d = Load(c.xml);
    EXPECT_EQ(d->ZorvPlatform(), c.platform);
    EXPECT_EQ(d->ScreenOrientation(), c.orientation);
    EXPECT_EQ(d->ClipArea(), c.clip);
    EXPECT_EQ(d->BackgroundColor(), c.background);
    EXPECT_EQ(d->FontSize(), c.fontSize);
}

// The two colour rows show how the stored decimal is read. 2164260863 is 0x80FFFFFF, whose alpha
// of 0x80 is not opaque, so the result is 0. 8589869056 is 0x1FFFF0000, wider than 32 bits; its
// low 32 bits are 0xFFFF0000, opaque red, and are kept.
INSTANTIATE_TEST_SUITE_P(
    Tree, ZorvPageDocumentReads,
    ::testing::Values(
        ReadCase{"Empty", Page(""), MtMobile, MoPortrait, QRectF(0, 0, 0, 0), 0, 0},
        ReadCase{"UnknownNames", Page("platform=\"MtWatch\" screenOrientation=\"Sideways\""), MtMobile, MoPortrait,
                 QRectF(), 0, 0},
        ReadCase{"NamesIgnoreCase", Page("platform=\"mtpad\" screenOrientation=\"molandscape\""), MtPad, MoLandscape,
                 QRectF(), 0, 0},
        ReadCase{"ThreeNumberClip", Page("clipArea=\"(1,2,3)\""), MtMobile, MoPortrait, QRectF(), 0, 0},
        ReadCase{"TranslucentBackground",
                 Page("", "<param><backgroundColor>2164260863</backgroundColor><fontSize>0</fontSize></param>"),
                 MtMobile, MoPortrait, QRectF(), 0, 0},
        ReadCase{"OpaqueRedFromWideNumber",
                 Page("", "<param><backgroundColor>8589869056</backgroundColor><fontSize>16</fontSize></param>"),
                 MtMobile, MoPortrait, QRectF(), 0xFFFF0000u, 16}),
    [](const auto &info) { return std::string(info.param.name); });

// A colour is stored as a decimal number in a param element, which the page lacks until the first
// write. Writing 0 removes the colour's element instead of storing a zero, so "no colour" has one
// stored form.
TEST(ZorvPageDocument, BackgroundColorWrites)
{
    auto d = Load(Page(""));
    EXPECT_FALSE(XmlHasChild(d->XmlDocument().document_element(), "param"));
    d->SetBackgroundColor(0xFF112233u);
    EXPECT_EQ(XmlGetChildStr(d->ParamData(), "backgroundColor"), QString::number(0xFF112233u));
    d->SetBackgroundColor(0);
    EXPECT_FALSE(XmlHasChild(d->ParamData(), "backgroundColor"));
    // Text that is no number raises for a colour, whereas a font size falls back to a default.
    auto bad = Load(Page("", "<param><backgroundColor>white</backgroundColor></param>"));
    EXPECT_THROW(bad->BackgroundColor(), EZvException);
}

// Size 0 stands for the platform's default: the getter still returns 0, while text sets without a
// size of their own receive the actual number, 12 for web and 14 for MtPad.
TEST(ZorvPageDocument, FontSizeIsPushedIntoDefaultTextSets)
{
    auto d = Load(Fixture(QStringLiteral("page_params.xml")));
    d->SetFontSize(0);
    EXPECT_EQ(d->FontSize(), 0);
    QStringList sizes;
    for (pugi::xpath_node n : d->XmlDocument().select_nodes("//textSet"))
        sizes << XmlGetAttrStr(n.node(), "textSize");
    EXPECT_EQ(sizes, QStringList({"12", "20"})) << "a web page's default is 12; sets with their own size keep it";

    d->SetZorvPlatform(MtPad);
    d->SetFontSize(0);
    EXPECT_EQ(XmlGetAttrInt(d->XmlDocument().select_node("//textSet").node(), "textSize", 0), 14);
    // The first text set has already been given 12 and then 14, yet it takes 18 too: a pushed size
    // does not count as the set's own.
    d->SetFontSize(18);
    EXPECT_EQ(XmlGetAttrInt(d->XmlDocument().select_node("//textSet").node(), "textSize", 0), 18);
}

TEST(ZorvPageDocument, FontFamilyAndRemarkAreUrlEncoded)
{
    auto d = Load(Fixture(QStringLiteral("page_params.xml")));
    d->SetFontFamily(QStringLiteral("微软 Ya/Hei"));
    EXPECT_EQ(d->FontFamily(), QStringLiteral("微软 Ya/Hei"));
    // Read past the getter, which would decode it, to see the encoded form that the font elements
    // must share.
    const QString stored = XmlGetChildStr(d->ParamData(), "fontFamily");
    EXPECT_EQ(stored, URLEncodeSafe(QStringLiteral("微软 Ya/Hei")));
    for (pugi::xpath_node n : d->XmlDocument().select_nodes("//textSet/font"))
        EXPECT_EQ(XmlGetAttrStr(n.node(), "family"), stored);
    // The percent sign has to be encoded, or decoding would take it for the start of an escape;
    // the angle brackets must also survive the XML.
    d->SetRemark(QStringLiteral("100% <done>"));
    EXPECT_EQ(d->Remark(), QStringLiteral("100% <done>"));

    auto undecodable = Load(Page("", "<param><remark>50%</remark></param>"));
    EXPECT_EQ(undecodable->Remark(), QStringLiteral("50%")) << "a text that does not decode is used unchanged";
}

TEST(ZorvPageDocument, GuideLinesAndSizesRoundTrip)
{
    TZorvPageDocument d;
    d.CreateNew();
    EXPECT_FALSE(d.GuideLineValueList().has_value());
    d.SetGuideLineValueList({TGuideLineValue{true, false, 0.1f}, TGuideLineValue{false, true, 300}});
    // The second call replaces the two lines of the first, so one line is left after reloading.
    d.SetGuideLineValueList({TGuideLineValue{true, false, 0.1f}});
    d.SetClipArea(QRectF(QPointF(0, 0.5), QPointF(375, 1000)));
    d.SetPageSize(QSize(375, 1200));
    d.SetDefaultPageSize(QSize(375, 667));
    d.SetScreenOrientation(MoLandscape);
    // The page has no controls, yet 4 comes back after reloading: the count is a stored number,
    // not one taken from the nodes.
    d.SetComponentCount(4);

    QBuffer b;
    b.open(QIODevice::ReadWrite);
    d.SaveToStream(&b);
    const QByteArray text = b.data();
    // 0.1f has no exact binary form, so it is written with 15 digits; reading those back gives the
    // same float, which the exact comparison below relies on.
    EXPECT_TRUE(text.contains("<guideLine isLocked=\"False\" isHori=\"True\" value=\"0.100000001490116\""));
    // The four numbers are left, top, right and bottom. A width and height would have ended in
    // 375,999.5.
    EXPECT_TRUE(text.contains("clipArea=\"(0,0.5,375,1000)\""));
    EXPECT_TRUE(text.contains("\n  <controls")) << "indented with two blanks";

    TZorvPageDocument back;
    back.LoadFromStream(&b);
    ASSERT_EQ(back.GuideLineValueList()->size(), 1);
    EXPECT_EQ(back.GuideLineValueList()->at(0).Value, 0.1f);
    EXPECT_EQ(back.ClipArea(), d.ClipArea());
    EXPECT_EQ(back.PageSize(), QSize(375, 1200));
    EXPECT_EQ(back.ComponentCount(), 4);
    EXPECT_EQ(back.ScreenOrientation(), MoLandscape);
}

// The closing tag does not match, so parsing fails. The old ID must still be there, which means a
// load may not give up the current tree before the new text has parsed.
TEST(ZorvPageDocument, MalformedXmlRaisesAndKeepsTheContent)
{
    TZorvPageDocument d;
    d.CreateNew();
    d.SetID(QStringLiteral("KEEP"));
    QBuffer b;
    b.setData("<zizaze><controls></zizaze>");
    b.open(QIODevice::ReadOnly);
    EXPECT_THROW(d.LoadFromStream(&b), EZvException);
    EXPECT_EQ(d.ID(), QStringLiteral("KEEP"));
}

TEST(ZorvPageDocument, LinksAreHandedOverWithTheirOwner)
{
    auto d = Load(Fixture(QStringLiteral("page_with_link.xml")));
    QStringList seen;
    // Joining owner and target into one string lets a single comparison check the pairing, the
    // order and the number of links visited.
    d->TraversalAllLink([&](const QString &owner, pugi::xml_node link) {
        seen << owner + QLatin1Char('>') + XmlGetAttrStr(link, "targetPageID");
    });
    EXPECT_EQ(seen, QStringList({"BTN-1>{TARGET}"}));
}

TEST(ZorvMasterDocument, NewLoadAndCopy)
{
    TZorvMasterDocument m;
    m.CreateNew();
    EXPECT_EQ(XmlNodeName(m.XmlDocument().document_element()), QStringLiteral("master"));
    EXPECT_TRUE(m.MasterCtrlData());
    m.LoadFromXml(QStringLiteral("<control controlID=\"X\" masterID=\"M\"><controlProperties/></control>"));
    EXPECT_EQ(XmlGetAttrStr(m.MasterCtrlData(), "controlID"), QStringLiteral("X"));
    EXPECT_TRUE(XmlHasChild(m.MasterCtrlData(), "controlProperties"));
    // A failed load must leave the control of the previous one, so X is still found afterwards.
    EXPECT_THROW(m.LoadFromXml(QStringLiteral("<control")), EZvException);
    EXPECT_EQ(XmlGetAttrStr(m.MasterCtrlData(), "controlID"), QStringLiteral("X"));

    QBuffer b;
    b.open(QIODevice::ReadWrite);
    // Bytes already in the buffer must not end up in front of the saved XML, or the load below
    // would fail on them.
    b.write("stale bytes that come first");
    m.SaveToStream(&b);
    TZorvMasterDocument back;
    back.LoadFromStream(&b);
    EXPECT_EQ(XmlGetAttrStr(back.MasterCtrlData(), "masterID"), QStringLiteral("M"));
}

// A reader keeps a page's "controls" without a copy: the document's own nodes
// until a writer announces a change, when the revision ended is copied for it.
TEST(ZorvPageDocument, KeptControlsAreTheDocumentsOwnUntilAWriterChangesThem)
{
    const QByteArray stored = Page("ID=\"P\"");
    const QByteArray page = QByteArray(stored).replace(
        "<controls/>", R"(<controls><control controlID="A" controlTypeID="Button" x="1"/></controls>)");
    // Each row ends the document's revision in another way. The functions take the owning pointer
    // by reference so that the last one can destroy the document.
    const struct
    {
        const char *Writer;
        std::function<void(std::unique_ptr<TZorvPageDocument> &)> Write;
    } writers[] = {
        {"an announced edit",
         [](auto &d) {
             // The announcement has to come before the edit: this is when the kept nodes are
             // copied, and a copy made after it would already hold x="2".
             d->NoteXmlChange();
             d->ControlsData().child("control").attribute("x").set_value("2");
         }},
        {"a read of other text", [](auto &d) { d->LoadFromBytes(Page("ID=\"Q\"")); }},
        {"a read in place", [](auto &d) { d->LoadFromData(Page("ID=\"Q\"")); }},
        {"a new page", [](auto &d) { d->CreateNew(); }},
        {"the page unloaded", [](auto &d) { d.reset(); }},
    };
    for (const auto &w : writers) {
        SCOPED_TRACE(w.Writer);
        std::unique_ptr<TZorvPageDocument> d = Load(page);
        // Taken before the writer runs, as the measure for what the reader must still see
        // afterwards.
        const QByteArray asRead = XmlNodeToBytes(d->ControlsData());
        const quint64 revision = d->Revision();
        const std::shared_ptr<const TZorvKeptControls> kept = d->KeepControls();
        EXPECT_TRUE(kept->IsShared());
        EXPECT_EQ(kept->Controls(), d->ControlsData());
        EXPECT_EQ(kept->Revision(), revision);
        // Kept again at the same revision: the same keeping, still nothing copied.
        EXPECT_EQ(d->KeepControls(), kept);
        w.Write(d);
        // From here the keeping owns its nodes, so it can be read even in the row where the
        // document is gone.
        EXPECT_FALSE(kept->IsShared());
        EXPECT_EQ(XmlNodeToBytes(kept->Controls()), asRead);
        // The unloaded row leaves a null pointer; the other rows must show a new revision, a new
        // keeping and changed controls.
        if (d) {
            EXPECT_NE(d->Revision(), revision);
            EXPECT_NE(d->KeepControls(), kept);
            EXPECT_NE(XmlNodeToBytes(d->ControlsData()), asRead);
        }
    }
}

} // namespace
