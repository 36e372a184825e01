/*
 * Checks a page's content as an object tree and as XML. Components are hung under the root, the
 * document is saved to a buffer, and the same bytes are examined twice: by pugixml for the exact
 * attribute text, and by a second document for the values that come back. Other tests cover the
 * rectangle around the components, the values taken when the XML holds odd ones, and the list of
 * enum entries hidden in a property row.
 */
#include <document/UZorvComDocStrategy.h>
#include <document/UZorvPageDocument.h>
#include <document/UZorvPropertyTypes.h>

#include <foundation/HalvikError.h>

#include <QBuffer>

#include <pugixml.hpp>

#include <gtest/gtest.h>

namespace {

// The returned component is already in the root's list; a caller can still set more on it, such as
// its ID.
TZorvComData *AddCom(TPageDocument &doc, float x, float y, float w, float h, QSize measure = QSize())
{
    TZorvComData *d = doc.CreateComData(QStringLiteral("Button"));
    d->X = x;
    d->Y = y;
    d->W = w;
    d->H = h;
    d->MeasureSize = measure;
    doc.Root()->Items().Add(d);
    return d;
}

} // namespace

TEST(PageDocument, ValidRectangleAlwaysHoldsTheOrigin)
{
    TPageDocument empty;
    EXPECT_EQ(empty.GetValidRectWithXML(), QRectF(0, 0, 0, 0));

    TPageDocument one;
    AddCom(one, 100, 100, 50, 20);
    // The far corner is 100 + 50 and 100 + 20, and the rectangle stretches back to the origin.
    EXPECT_EQ(one.GetValidRectWithXML(), QRectF(QPointF(0, 0), QPointF(150, 120)));

    TPageDocument measured;
    // With no width and height the measured size stands in: 10 + 40 = 50 and 10 + 30 = 40.
    AddCom(measured, 10, 10, 0, 0, QSize(40, 30));
    AddCom(measured, -5.5f, 2.5f, 1, 1); // -5.5 goes to -6, 2.5 to 2
    EXPECT_EQ(measured.GetValidRectWithXML(), QRectF(QPointF(-6, 0), QPointF(50, 40)));
}

TEST(PageDocument, WritesAndReadsTheComponentTreeDialect)
{
    TPageDocument doc;
    doc.ID = "P1";
    doc.Version = "4.6";
    doc.MinAllowVersion = "4.6";
    doc.ZorvPlatform = MtWeb;
    doc.PageSize = QSize(1200, 900);
    doc.DefaultPageSize = QSize(1024, 768);
    doc.MobilePageScale = 1.5f;
    doc.ScreenOrientation = MoLandscape;
    // Given and written as two corners, not as a corner and a size: the width is 299, but the
    // attribute holds 300.
    doc.ClipArea = QRectF(QPointF(1, 2.5), QPointF(300, 400));
    // Too large for a signed 32-bit number, so it shows that the colour is read back as unsigned.
    doc.BackgroundColor = 4294967295u;
    doc.FontFamily = "Noto Sans";
    doc.FontSize = 16;
    doc.Remark = "a b&c";
    doc.DisplayRuler = true;
    doc.DisplayGuideLine = true;
    doc.ComponentCount = 7; // the stored field, not a count
    doc.SetGuideLineValueList({{true, false, 10.5f}, {false, true, 3}});
    AddCom(doc, 1, 2, 3, 4)->ID = "C";

    QBuffer buf;
    buf.open(QIODevice::ReadWrite);
    doc.SaveToStream(buf, csmSaveAll);
    pugi::xml_document x;
    ASSERT_TRUE(x.load_buffer(buf.data().constData(), size_t(buf.size())));
    pugi::xml_node root = x.document_element();
    EXPECT_STREQ(root.name(), "zizaze");
    EXPECT_STREQ(root.attribute("platform").value(), "MtWeb");
    EXPECT_STREQ(root.attribute("pageSize").value(), "(1200,900)");
    EXPECT_STREQ(root.attribute("defaultPageSize").value(), "(1024,768)");
    EXPECT_STREQ(root.attribute("mobilePageScale").value(), "1.5");
    EXPECT_STREQ(root.attribute("clipArea").value(), "(1,2.5,300,400)");
    EXPECT_STREQ(root.child("controls").attribute("controlCount").value(), "7");
    EXPECT_STREQ(root.child("param").child("fontFamily").text().get(), "Noto Sans"); // plain here
    EXPECT_STREQ(root.child("param").child("ruler").attribute("visible").value(), "True");

    TPageDocument back;
    // The test does not rewind the buffer between saving and loading, so that is left to the
    // document's methods.
    back.LoadFormStream(buf);
    EXPECT_EQ(back.ID, "P1");
    EXPECT_EQ(back.ZorvPlatform, MtWeb);
    EXPECT_EQ(back.PageSize, QSize(1200, 900));
    EXPECT_EQ(back.DefaultPageSize, QSize(1024, 768));
    EXPECT_FLOAT_EQ(back.MobilePageScale, 1.5f);
    EXPECT_EQ(back.ScreenOrientation, MoLandscape);
    EXPECT_EQ(back.ClipArea, doc.ClipArea);
    EXPECT_EQ(back.BackgroundColor, 4294967295u);
    EXPECT_EQ(back.FontFamily, "Noto Sans");
    EXPECT_EQ(back.FontSize, 16);
    EXPECT_EQ(back.Remark, "a b&c");
    EXPECT_TRUE(back.DisplayRuler);
    EXPECT_TRUE(back.DisplayGuideLine);
    EXPECT_EQ(back.ComponentCount, 7);
    ASSERT_EQ(back.GuideLineValueList().size(), 2);
    EXPECT_TRUE(back.GuideLineValueList()[0].IsHori);
    EXPECT_FLOAT_EQ(back.GuideLineValueList()[0].Value, 10.5f);
    EXPECT_TRUE(back.GuideLineValueList()[1].IsLocked);
    ASSERT_EQ(back.Root()->Items().Count(), 1);
    EXPECT_EQ(back.Root()->Items()[0]->ID, "C");
}

TEST(PageDocument, ReadingFallsBackOnOddValues)
{
    QBuffer buf;
    // setData has no effect on an open buffer, so it comes before open.
    buf.setData("<zizaze platform='MtNowhere' screenOrientation='Sideways' pageSize='(1,x)' clipArea='(1,2,3)'>"
                "<param><guideLines><guideLine/></guideLines></param></zizaze>");
    buf.open(QIODevice::ReadOnly);
    TPageDocument doc;
    doc.LoadFormStream(buf);
    EXPECT_EQ(doc.ZorvPlatform, MtMobile);
    EXPECT_EQ(doc.ScreenOrientation, MoPortrait);
    // One unreadable part spoils the whole value: (1,x) gives no width of 1, and three numbers
    // make no clip area.
    EXPECT_EQ(doc.PageSize, QSize(0, 0));
    EXPECT_TRUE(doc.ClipArea.isNull());
    EXPECT_FALSE(doc.DisplayRuler);
    ASSERT_EQ(doc.GuideLineValueList().size(), 1);
    EXPECT_FALSE(doc.GuideLineValueList()[0].IsHori); // this dialect's default
    EXPECT_EQ(doc.Root()->Items().Count(), 0);
}

TEST(PropObject, HiddenEnumEntries)
{
    TZorvPropObject row("LinkEvent");
    EXPECT_TRUE(row.Visible);
    row.SetPropHiddenEnumEntry({"LinkEvent", "2,1"});
    EXPECT_EQ(row.PropHiddenEnumRecord.PropName, "LinkEvent");
    EXPECT_TRUE(row.PropHiddenEnumRecord.ChildPropName.isEmpty());
    EXPECT_EQ(row.PropHiddenEnumRecord.Ids, (QList<qint32>{2, 1}));

    TZorvPropObject other("TextAlign");
    // An entry for another property is ignored without an error.
    other.SetPropHiddenEnumEntry({"LinkEvent", "2,1"});
    EXPECT_TRUE(other.PropHiddenEnumRecord.Ids.isEmpty());
    EXPECT_TRUE(other.PropHiddenEnumRecord.PropName.isEmpty());

    row.SetPropHiddenEnumEntry({"LinkEvent", "3"});
    EXPECT_EQ(row.PropHiddenEnumRecord.Ids, (QList<qint32>{3})); // replaced
    // The unreadable x throws, and the row still holds a usable list afterwards.
    EXPECT_THROW(row.SetPropHiddenEnumEntry({"LinkEvent", "3,x"}), EZvException);
    EXPECT_EQ(row.PropHiddenEnumRecord.Ids, (QList<qint32>{3}));

    row.State = std::make_unique<TZorvComState>("LinkEvent", "state_mouseOver"); // freed with the row
}
