/*
 * Checks how records and whole documents become XML and are read back. ComPropMap ties property
 * names to elements and attributes, and TDocumentStrategyFactory picks a strategy by record or
 * document type. WriteToString gives the control element of one record with its children,
 * ParseComXmlStr builds records from such elements, and SaveToStream and LoadFormStream handle a
 * document. The csmSaveDiffParts mode leaves out values equal to the type's defaults, so it relies
 * on reading to supply them again.
 */
#include <document/UComDefaultData.h>
#include <document/UComPropMap.h>
#include <document/UZorvComData.h>
#include <document/UZorvComDocStrategy.h>

#include <foundation/HalvikError.h>

#include <QBuffer>

#include <pugixml.hpp>

#include <gtest/gtest.h>

namespace {

class TTestDocument : public TAbstractDocument
{
public:
    explicit TTestDocument(TComDocumentType t = cdtNormalDoc) : TAbstractDocument(t) {}
    void CreateNew() override {}
};

// The returned node is only a handle into doc, so doc must outlive it. The parse check is not
// fatal: after bad text the caller may get an empty node, whose children and attributes read as
// empty strings.
pugi::xml_node ParseControl(pugi::xml_document &doc, const QString &text)
{
    EXPECT_TRUE(doc.load_string(text.toUtf8().constData())) << text.toStdString();
    return doc.document_element();
}

// A missing child and an empty one both give an empty string here, so checks for absence test the
// child node itself.
QString ChildText(pugi::xml_node n, const char *name) { return QString::fromUtf8(n.child(name).text().get()); }

} // namespace

TEST(ComPropMap, MembersAndNodeKeys)
{
    // This property is stored as an attribute, in the form <Color color="17"/>, so its key needs
    // both the element name and the attribute name.
    const TPropMember &color = ComPropMap::GetPropMember("Color");
    EXPECT_TRUE(color.IsAttr);
    EXPECT_EQ(color.ParentNodeName, "Color");
    EXPECT_EQ(color.NodeName, "color");
    EXPECT_EQ(color.TypeKind, mtkInt64);
    EXPECT_TRUE(ComPropMap::GetPropMember("ExternalURL").IsUrlEncode);
    EXPECT_EQ(ComPropMap::GetPropMember("HScrollProgress").NodeName, "horiScrollProgress");
    EXPECT_EQ(ComPropMap::GetPropMemberByNode("Color", "color").PropName, "Color");
    EXPECT_TRUE(ComPropMap::GetPropMemberByNode("color").PropName.isEmpty()); // replaced by the attribute key
    EXPECT_EQ(ComPropMap::GetPropMemberByNode("showVertScrollBar").PropName, "ShowVerticalScrollBar");
    // Asking by property name raises for an unknown name, while the lookup by node above answers
    // with a member whose PropName is empty.
    try {
        ComPropMap::GetPropMember("Alpha100");
        ADD_FAILURE();
    } catch (const EZvException &e) {
        EXPECT_EQ(e.Message(), "The container has no Alpha100 attribute.");
    }
    EXPECT_EQ(ComPropMap::GetComDataTypeByTypeID("Master"), cdtMaster);
    // The match is case-sensitive, and a type name that does not match gives the normal type.
    EXPECT_EQ(ComPropMap::GetComDataTypeByTypeID("master"), cdtNormal);
}

TEST(ComDocStrategy, FactoryRejectsUnknownTypesAndCachesStrategies)
{
    auto &f = TDocumentStrategyFactory::Instance();
    // Equal addresses mean that one strategy object serves all requests for its type, so state
    // left in it by one use would be visible to the next.
    EXPECT_EQ(&f.GetComSaveStrategy(cdtNormal), &f.GetComSaveStrategy(cdtNormal));
    EXPECT_NE(dynamic_cast<TComMasterDataStategy *>(&f.GetComSaveStrategy(cdtMaster)), nullptr);
    EXPECT_NE(dynamic_cast<TMasterDocumentStrategy *>(&f.GetDocumentStrategy(cdtMasterDoc)), nullptr);
    try {
        f.GetDocumentStrategy(static_cast<TComDocumentType>(9));
        ADD_FAILURE();
    } catch (const EZvException &e) {
        EXPECT_EQ(e.Message(), "DocumentType parameter error.");
    }
    try {
        f.GetComSaveStrategy(static_cast<TComDataType>(9));
        ADD_FAILURE();
    } catch (const EZvException &e) {
        EXPECT_EQ(e.Message(), "ComType parameter error.");
    }
}

TEST(ComDocStrategy, WritesAttributesRoundedHalfToEvenAndMappedValues)
{
    TTestDocument doc;
    TZorvComData *d = doc.CreateComData(QStringLiteral("Button"));
    d->ID = "C1";
    // The two halves show the rounding rule: 10.5 goes down to 10 and 11.5 goes up to 12, both to
    // the even neighbour. Rounding halves up would give 11 for X.
    d->X = 10.5f;
    d->Y = 11.5f;
    d->W = 100;
    d->H = 24.4f;
    d->MeasureSize = QSize(3, 4);
    d->ZOrder = 2;
    d->SizeLocked = true;
    d->SetInt64("Color", 4278190335LL);
    d->SetString("ExternalURL", "http://a b/?x=1&y");
    d->SetFloat("HScrollProgress", 0.25f);

    pugi::xml_document x;
    pugi::xml_node c = ParseControl(x, d->WriteToString(csmSaveAll));
    EXPECT_STREQ(c.name(), "control");
    EXPECT_STREQ(c.attribute("controlID").value(), "C1");
    EXPECT_STREQ(c.attribute("controlTypeID").value(), "Button");
    EXPECT_STREQ(c.attribute("X").value(), "10");
    EXPECT_STREQ(c.attribute("Y").value(), "12");
    EXPECT_STREQ(c.attribute("H").value(), "24");
    EXPECT_STREQ(c.attribute("measureW").value(), "3");
    EXPECT_STREQ(c.attribute("zOrder").value(), "2");
    EXPECT_STREQ(c.attribute("locked").value(), "False");
    EXPECT_STREQ(c.attribute("sizeLocked").value(), "True");
    EXPECT_STREQ(c.child("Color").attribute("color").value(), "4278190335");
    // XML names are case-sensitive, so this makes sure that the value was not also written as a
    // lower-case element.
    EXPECT_FALSE(c.child("color"));
    EXPECT_EQ(ChildText(c, "borderVisible"), "True");
    EXPECT_EQ(ChildText(c, "horiScrollProgress"), "0.25");
    // The parser has already undone the XML escaping, so a remaining difference comes from the URL
    // encoding of this property.
    EXPECT_NE(ChildText(c, "externalURL"), "http://a b/?x=1&y"); // encoded
    // Values without a map entry are written under their own names, in the invariant form.
    EXPECT_EQ(ChildText(c, "LineSpacingMultiple"), "1.29999995231628");
    EXPECT_EQ(ChildText(c, "TextSize"), "14");
    EXPECT_FALSE(c.child("RemarkText")); // empty text writes nothing
}

TEST(ComDocStrategy, DiffModeLeavesOutDefaults)
{
    TTestDocument doc;
    TZorvComData *d = doc.CreateComData(QStringLiteral("Button"));
    // Button's default is 14, so 20 has to survive the diff mode, while the untouched border and
    // colour equal their defaults and drop out.
    d->SetInteger("TextSize", 20);
    pugi::xml_document all, diff;
    pugi::xml_node a = ParseControl(all, d->WriteToString(csmSaveAll));
    pugi::xml_node f = ParseControl(diff, d->WriteToString(csmSaveDiffParts));
    EXPECT_TRUE(a.child("borderVisible"));
    EXPECT_FALSE(f.child("borderVisible"));
    EXPECT_FALSE(f.child("Color"));
    EXPECT_EQ(ChildText(f, "TextSize"), "20");
}

TEST(ComDocStrategy, AnImagesBorderComesBackInEitherMode)
{
    // An image's border on equals the type's default and is left out by the diff
    // mode; reading gives the default back, so both settings return in both modes.
    for (const TComSaveMode mode : {csmSaveAll, csmSaveDiffParts})
        for (const bool on : {true, false}) {
            TTestDocument doc;
            TZorvComData *d = doc.CreateComData(QStringLiteral("Image"));
            d->SetBoolean("BorderVisible", on);
            TTestDocument other;
            // The controls are read from inside an enclosing element, whose name does not matter:
            // other tests here use a different one.
            const QString text = QStringLiteral("<list>%1</list>").arg(d->WriteToString(mode));
            const QList<TZorvComData *> read = other.ParseComXmlStr(text);
            // This check must be fatal, because indexing an empty list below would not be valid.
            ASSERT_EQ(read.size(), 1);
            EXPECT_EQ(read[0]->GetBoolean("BorderVisible"), on) << int(mode);
        }
}

TEST(ComDocStrategy, RoundTripThroughParseComXmlStr)
{
    TTestDocument doc;
    TZorvComData *g = doc.CreateComData(QStringLiteral("__group__"));
    g->ID = "G";
    TZorvComData *b = doc.CreateComData(QStringLiteral("Button"));
    b->ID = "B";
    b->X = 7;
    b->SetString("ExternalURL", "a b&c");
    b->SetInt64("Color", 4278255360LL);
    b->SetBoolean("IsShow", false);
    b->SetFloat("LineSpacingMultiple", 2.0f);
    b->SetString("Caption", "Hello <world>");
    // Once b is a child of g, writing g also writes b, so the text has two controls at the top
    // level and B is found inside G.
    g->Items().Add(b);
    // The static_cast holds because CreateComData makes a TZorvMasterComData for the name Master.
    auto *m = static_cast<TZorvMasterComData *>(doc.CreateComData(QStringLiteral("Master")));
    m->ID = "M";
    m->MasterID = "MASTER-1";

    const QString text = QStringLiteral("<list>") + g->WriteToString(csmSaveDiffParts) + m->WriteToString(csmSaveAll) +
                         QStringLiteral("</list>");
    TTestDocument other;
    const QList<TZorvComData *> read = other.ParseComXmlStr(text);
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[0]->ID, "G");
    ASSERT_EQ(read[0]->Items().Count(), 1);
    TZorvComData *rb = read[0]->Items()[0];
    EXPECT_EQ(rb->TypeID(), "Button");
    EXPECT_EQ(rb->X, 7);
    EXPECT_EQ(rb->GetString("ExternalURL"), "a b&c");
    EXPECT_EQ(rb->GetInt64("Color"), 4278255360LL);
    EXPECT_FALSE(rb->GetBoolean("IsShow"));
    EXPECT_FLOAT_EQ(rb->GetFloat("LineSpacingMultiple"), 2.0f);
    EXPECT_EQ(rb->GetString("Caption"), "Hello <world>");
    // The group was written in diff mode, so equal sizes show that the values left out of the text
    // are present again after reading.
    EXPECT_EQ(rb->VariantMap().size(), b->VariantMap().size());
    auto *rm = dynamic_cast<TZorvMasterComData *>(read[1]);
    ASSERT_NE(rm, nullptr);
    EXPECT_EQ(rm->MasterID, "MASTER-1");
}

TEST(ComDocStrategy, ReadingRulesForOddElements)
{
    TTestDocument doc;
    const QList<TZorvComData *> read = doc.ParseComXmlStr(QStringLiteral(
        "<r><control controlTypeID='Button' X='abc' zOrder='4' locked='true'>"
        "<color>5</color><unknownThing>9</unknownThing><borderColor>xyz</borderColor>"
        "<Color color='17'/><status>MsDisabled</status><TextSize>18</TextSize>"
        "<property name='odd name'>v</property></control></r>"));
    ASSERT_EQ(read.size(), 1);
    TZorvComData *d = read[0];
    // An attribute that is not a number reads as 0 and does not stop the rest of the control from
    // being read.
    EXPECT_EQ(d->X, 0);
    EXPECT_EQ(d->ZOrder, 4);
    // Reading accepts lower-case true, although writing produces True.
    EXPECT_TRUE(d->Locked);
    EXPECT_EQ(d->GetInt64("Color"), 17);         // from the attribute, not the "color" element
    EXPECT_FALSE(d->Contains("unknownThing"));   // no member, no default: ignored
    EXPECT_EQ(d->GetInt64("BorderColor"), 0);    // not a number reads as 0
    EXPECT_EQ(d->GetString("Status"), "MsDisabled");
    EXPECT_EQ(d->GetInteger("TextSize"), 18);
    // The text 18 carries no type of its own and TextSize has no map entry, so the kind is taken
    // from the default that Button already has.
    EXPECT_EQ(d->GetValue("TextSize").typeId(), QMetaType::LongLong); // the kind of the default
    // A property element carries the name in an attribute, which allows names that cannot be
    // element names, such as one with a space.
    EXPECT_EQ(d->GetString("odd name"), "v");
}

TEST(ComDocStrategy, ParseFailuresGiveAnEmptyListAndKeepGarbage)
{
    TTestDocument doc;
    EXPECT_TRUE(doc.ParseComXmlStr("<r><control controlTypeID='Button'/>").isEmpty()); // malformed
    const int before = doc.ClearHashSet().size();
    // The first control is valid, but the second has a type without defaults, and one failure
    // empties the whole result.
    EXPECT_TRUE(doc.ParseComXmlStr("<r><control controlTypeID='Button'/><control controlTypeID='Nope'/></r>").isEmpty());
    // Records made before the failure are not returned, yet they remain in the set, so the caller
    // frees them with ClearTempGrabage.
    EXPECT_GT(doc.ClearHashSet().size(), before);
    doc.ClearTempGrabage();
    EXPECT_TRUE(doc.ClearHashSet().isEmpty());
}

TEST(ComDocStrategy, UnmappedNameThatIsNoXmlNameIsKept)
{
    TTestDocument doc;
    TZorvComData *d = doc.CreateComData(QStringLiteral("Button"));
    // An XML name cannot start with a digit or contain spaces or angle brackets, so using this one
    // as an element name would make the whole text unreadable. The parse check below guards
    // against that.
    d->SetString("1 bad<name>", "kept");
    const QString text = QStringLiteral("<r>") + d->WriteToString(csmSaveAll) + QStringLiteral("</r>");
    pugi::xml_document x;
    ASSERT_TRUE(x.load_string(text.toUtf8().constData()));
    TTestDocument other;
    const auto read = other.ParseComXmlStr(text);
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read[0]->GetString("1 bad<name>"), "kept");
}

TEST(ComDocStrategy, MasterDocumentRoundTrip)
{
    TTestDocument doc(cdtMasterDoc);
    doc.ID = "M1";
    doc.Version = "4.6";
    doc.MinAllowVersion = "4.6";
    TZorvComData *b = doc.CreateComData(QStringLiteral("Button"));
    b->ID = "B";
    doc.Root()->Items().Add(b);
    QBuffer buf;
    buf.open(QIODevice::ReadWrite);
    doc.SaveToStream(buf, csmSaveAll);

    pugi::xml_document x;
    ASSERT_TRUE(x.load_buffer(buf.data().constData(), size_t(buf.size())));
    pugi::xml_node root = x.document_element();
    EXPECT_STREQ(root.name(), "zizaze");
    EXPECT_STREQ(root.attribute("ID").value(), "M1");
    // A master document is written without a control count and without a param element.
    EXPECT_FALSE(root.child("controls").attribute("controlCount"));
    EXPECT_FALSE(root.child("param"));

    // The reading document is created with the same type, since document strategies are chosen by
    // that type.
    TTestDocument back(cdtMasterDoc);
    // There is no seek between saving and loading, so the two calls themselves have to see to it
    // that reading starts at the beginning of the buffer.
    back.LoadFormStream(buf);
    EXPECT_EQ(back.ID, "M1");
    EXPECT_EQ(back.Version, "4.6");
    ASSERT_EQ(back.Root()->Items().Count(), 1);
    EXPECT_EQ(back.Root()->Items()[0]->ID, "B");

    QBuffer bad;
    // QBuffer ignores setData while it is open, so the data has to be set before the call to open.
    bad.setData("<zizaze><controls>");
    bad.open(QIODevice::ReadOnly);
    TTestDocument broken(cdtMasterDoc);
    // Malformed XML raises when a whole document is loaded, whereas ParseComXmlStr answers it with
    // an empty list.
    EXPECT_THROW(broken.LoadFormStream(bad), EZvException);
}
