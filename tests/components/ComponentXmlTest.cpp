/*
 * Checks how components read themselves from XML and write themselves back, together with the
 * property, state and name-lookup code that this rests on. Load parses a text into the fixture's
 * Doc, builds a component of the named type and feeds it the element; Written and Input then give
 * both sides as bytes for comparison. Later tests work below the components, on the tables of
 * names a class reads and on the comparison of stored elements. The deep-nesting tests build their
 * documents in memory with Nested.
 */
#include "ComTestSupport.h"

#include <components/UZorvKeptXml.h>
#include <components/UZorvStoredElement.h>
#include <document/UZorvCompositeComBase.h>
#include <foundation/HalvikError.h>
#include <foundation/UXmlNodeHelper.h>

#include <QDir>
#include <QTemporaryDir>
#include <QUrl>

#include <cstring>

using namespace comtest;

namespace {

class ComponentXml : public CatalogueSuite
{
protected:
    /** Parses @p xml, builds a component of its type from it and returns the component. */
    TZorvComponent *Load(const char *xml)
    {
        // Doc holds one input at a time: after another Load, Input answers for the new text and
        // node handles into the old one are dead.
        Doc.reset();
        EXPECT_TRUE(Doc.load_string(xml)) << xml;
        const pugi::xml_node node = Doc.first_child();
        // The type comes from the element because SetXmlNode refuses an element of another type.
        TZorvComponent *com = GlobalFactory().CreateComponent(XmlGetAttrStr(node, "controlTypeID"), Root.get(), -1);
        // A created component has an ID of its own; taking over the one from the element lets the
        // written text match the input.
        com->_ResetID_(XmlGetAttrStr(node, "controlID"));
        com->SetXmlNode(node);
        return com;
    }
    static QByteArray Written(TZorvComponent *com) { return XmlNodeToBytes(com->GetXmlNode()); }
    QByteArray Input() const { return XmlNodeToBytes(Doc.first_child()); }

    pugi::xml_document Doc;
};

// Every attribute and child of the base element, as the program writes them.
const char *const kRoundTrips[] = {
    // Defaults of a plain button.
    R"x(<control controlID="0A1B2C3D-0000-4000-8000-000000000001" controlTypeID="Button" isShow="True" caption="OK" x="10" y="20" w="120" h="48" measuredW="120" measuredH="48" zOrder="0" locked="False" sizeLocked="False"><controlProperties><basic color="4294967295" borderVisible="True" borderColor="4284900966" isAutoSize="False" status="MsEnabled" opacity="1" isCommentCom="False" canMove="True" alias="" rotation="0"/><states/><verticalScrollbarShow>False</verticalScrollbarShow><verticalScrollbarProgress>30</verticalScrollbarProgress><horizontalScrollbarShow>False</horizontalScrollbarShow><horizontalScrollbarProgress>30</horizontalScrollbarProgress><links eventType="AtClick" animate="AmNone" animateAutoDelay="0" animateDuration="500"><link targetPageID="" linkType="ltPageLink" isApplyIncludePage="False" title=""><area shape="0" alt="" ID="{1F787083-D721-4EF0-93AC-1683D81D7C7D}" coords="(0,0,120,48)"/></link></links><interactiveData><entry title=""><area shape="0" alt="" ID="{43F5099C-6AD6-48FF-9414-A27D3AE6BEF3}" coords="(0,0,120,48)"/><events title=""/></entry></interactiveData></controlProperties></control>)x",
    // Everything changed: hidden, locked, size-locked, translucent, rotated,
    // disabled, texts that need encoding, colours above $7FFFFFFF, every state kind.
    R"x(<control controlID="0A1B2C3D-0000-4000-8000-000000000002" controlTypeID="Label" isShow="False" caption="a+b%26c+%E4%B8%AD" x="-5" y="0" w="7" h="9" measuredW="0" measuredH="0" zOrder="0" locked="True" sizeLocked="True"><controlProperties><basic color="2164260863" borderVisible="False" borderColor="4278190080" isAutoSize="True" status="MsDisabled" opacity="0.300000011920929" isCommentCom="True" canMove="False" alias="my+name" rotation="-45.5"/><states><state propName="Color" stateType="state_mouseOver" isChecked="True" value="4278255360" varType="20"/><state propName="IsShow" stateType="state_mouseDown" isChecked="False" value="True" varType="11"/><state propName="Width" stateType="state_mouseOver" isChecked="True" value="12.5" varType="4"/><state propName="ZOrder" stateType="state_mouseOver" isChecked="True" value="-3" varType="3"/><state propName="MultilineText" stateType="state_mouseOver" isChecked="True" value="two+words" varType="256"/></states><externalURL>http%3A%2F%2Fexample.com%2Fa%3Fb%3D1</externalURL><remarkText>note+1</remarkText><verticalScrollbarShow>True</verticalScrollbarShow><verticalScrollbarProgress>12</verticalScrollbarProgress><horizontalScrollbarShow>True</horizontalScrollbarShow><horizontalScrollbarProgress>0</horizontalScrollbarProgress><links eventType="AtDoubleClick" animate="AmPushLeft" animateAutoDelay="100" animateDuration="700"><link targetPageID="5D0C1C7E-1111-4222-8333-444455556666" linkType="ltPageLink" isApplyIncludePage="False" title="Go"><area shape="0" alt="" ID="{1F787083-D721-4EF0-93AC-1683D81D7C7E}" coords="(1,2,5,8)"/></link><link targetPageID="" linkType="ltIncludePage" isApplyIncludePage="True" title=""><area shape="0" alt="" ID="{1F787083-D721-4EF0-93AC-1683D81D7C7F}" coords="(0,0,0,0)"/></link></links><interactiveData/></controlProperties></control>)x",
};

} // namespace

TEST_F(ComponentXml, ReadsAndWritesBackByteForByte)
{
    for (const char *xml : kRoundTrips) {
        TZorvComponent *com = Load(xml);
        // Comparing the bytes checks attribute order, number format and text encoding as well as
        // the values.
        EXPECT_EQ(Written(com), Input()) << xml;
    }
}

// The item's transform after every change of size, rotation, centre or scale is
// the scale, then the rotation about the relative centre of the scaled box; back
// at no rotation and no scale it is the identity again.
TEST_F(ComponentXml, TransformFollowsRotationScaleAndSize)
{
    TZorvComponent *com = NewCom(QStringLiteral("Shape"));
    // Builds the expected matrix independently of the component. QTransform puts each new
    // operation in front of the earlier ones, so the scale, called last, acts on a point first.
    // The centre is therefore measured in the scaled box: with centre (0, 1), size 60 by 40 and
    // scale 2 by 0.5 it is (0 * 60 * 2, 1 * 40 * 0.5) = (0, 20).
    auto expected = [com] {
        const QPointF c(com->RotationCenter().x() * com->Width() * com->ScaleX(),
                        com->RotationCenter().y() * com->Height() * com->ScaleY());
        QTransform t;
        t.translate(c.x(), c.y());
        t.rotate(com->RotateAngle());
        t.translate(-c.x(), -c.y());
        t.scale(com->ScaleX(), com->ScaleY());
        return t;
    };
    const struct
    {
        float Angle, ScaleX, ScaleY, Width, Height;
        QPointF Centre;
    } steps[] = {
        {0, 1, 1, 80, 40, {0.5, 0.5}},     {30, 1, 1, 80, 40, {0.5, 0.5}},   {30, 1, 1, 100, 40, {0.5, 0.5}},
        {0, 1, 1, 100, 40, {0.5, 0.5}},    {0, 2, 1, 100, 40, {0.5, 0.5}},   {0, 2, 0.5f, 60, 40, {0, 1}},
        {-90, 2, 0.5f, 60, 40, {0, 1}},    {0, 1, 1, 60, 40, {0, 1}},        {360, 1, 1, 60, 40, {0.5, 0.5}},
        {0, 1, 1, 60, 40, {0.5, 0.5}},     {0.001f, 1, 1, 7, 9, {0.25, 0.75}}, {0, 1, 1, 7, 9, {0.25, 0.75}},
    };
    // One component goes through the steps in turn, so a transform left over from the step before
    // would show. Several steps change the size or the centre alone, or return to angle 0 and
    // scale 1.
    for (const auto &s : steps) {
        com->SetRotationCenter(s.Centre);
        com->SetWidth(s.Width);
        com->SetHeight(s.Height);
        com->SetScaleX(s.ScaleX);
        com->SetScaleY(s.ScaleY);
        com->SetRotateAngle(s.Angle);
        EXPECT_EQ(com->transform(), expected()) << s.Angle << " " << s.ScaleX << " " << s.ScaleY;
        // The return to rest has to be exact: a product of matrices that nearly cancel out would
        // not count as the identity. The step with 360 degrees is left to the comparison above.
        if (s.Angle == 0 && s.ScaleX == 1 && s.ScaleY == 1)
            EXPECT_TRUE(com->transform().isIdentity());
    }
}

TEST_F(ComponentXml, ReadValuesLandInTheComponent)
{
    TZorvComponent *com = Load(kRoundTrips[1]);
    EXPECT_FALSE(com->IsShow());
    // In stored texts a plus sign is a space and %XX a UTF-8 byte, so "a+b%26c+%E4%B8%AD" reads as
    // "a b&c" followed by a space and U+4E2D.
    EXPECT_EQ(com->Caption(), QStringLiteral("a b&c \u4E2D"));
    EXPECT_EQ(com->Alias(), QStringLiteral("my name"));
    // The attribute holds the colour as an unsigned decimal: 2164260863 is 0x80FFFFFF, which a
    // signed 32-bit number could not hold.
    EXPECT_EQ(com->GetColor(), 0x80FFFFFFu);
    EXPECT_EQ(com->Status(), MsDisabled);
    EXPECT_FLOAT_EQ(com->Alpha()->Value(), 0.3f);
    EXPECT_FLOAT_EQ(com->RotateAngle(), -45.5f);
    EXPECT_TRUE(com->SizeLocked());
    EXPECT_TRUE(com->SizeModes().IsEmpty());
    EXPECT_EQ(com->ExternalURL(), QStringLiteral("http://example.com/a?b=1"));
    EXPECT_EQ(com->RemarkText(), QStringLiteral("note 1"));
    ASSERT_EQ(com->States().size(), 5);
    // The stored 4278255360 is 0xFF00FF00. The value has to arrive as a 64-bit integer, since it
    // is too large for a signed 32-bit one.
    EXPECT_EQ(com->States()[0]->Value, QVariant(qlonglong(4278255360)));
    EXPECT_EQ(com->States()[2]->Value.toDouble(), 12.5);
    EXPECT_EQ(com->States()[4]->Value, QVariant(QStringLiteral("two words")));
    EXPECT_EQ(com->Width(), 7);
}

TEST_F(ComponentXml, GeometryIsRoundedHalfToEven)
{
    TZorvComponent *com = Load(R"x(<control controlTypeID="Button" x="10.5" y="11.5" w="20.5" h="21.5"/>)x");
    const pugi::xml_node out = com->GetXmlNode();
    // Halves go to the even neighbour: 10.5 to 10, 11.5 to 12, 20.5 to 20 and 21.5 to 22. Rounding
    // halves up would give 11 and 21 for x and w.
    EXPECT_STREQ(out.attribute("x").value(), "10");
    EXPECT_STREQ(out.attribute("y").value(), "12");
    EXPECT_STREQ(out.attribute("w").value(), "20");
    EXPECT_STREQ(out.attribute("h").value(), "22");
}

TEST_F(ComponentXml, PageScaleMultipliesOnReadAndDividesOnWrite)
{
    // The scale has to be in the context before Load, as it is applied while reading: w = 50 * 2 =
    // 100 and x = 3 * 2 = 6. Writing divides again, so the page gets its 50 and 3 back.
    Context.FPageScale = QPointF(2, 2);
    TZorvComponent *com = Load(R"x(<control controlTypeID="Button" x="3" y="4" w="50" h="-1" measuredH="36"/>)x");
    EXPECT_EQ(com->Width(), 100);
    EXPECT_EQ(com->X(), 6);
    EXPECT_EQ(com->Height(), 36); // -1 is the measured size at every scale
    const pugi::xml_node out = com->GetXmlNode();
    EXPECT_STREQ(out.attribute("w").value(), "50");
    EXPECT_STREQ(out.attribute("x").value(), "3");
}

TEST_F(ComponentXml, CaptionEmptyVersusAbsent)
{
    EXPECT_EQ(Load(R"x(<control controlTypeID="Button" caption=""/>)x")->Caption(), QString());
    // An absent attribute leaves the title from the catalogue in place, while a present but empty
    // one replaces it with nothing.
    EXPECT_EQ(Load(R"x(<control controlTypeID="Button"/>)x")->Caption(), QStringLiteral("Title of msgComTitleButton"));
}

TEST_F(ComponentXml, BorderDefaultsDependOnControlProperties)
{
    // Without controlProperties the component keeps the border it was created with. Once that
    // element is there, a missing borderVisible reads as False, so the two cases give opposite
    // results.
    EXPECT_TRUE(Load(R"x(<control controlTypeID="Button"/>)x")->BorderVisible());
    TZorvComponent *emptyBasic = Load(R"x(<control controlTypeID="Button"><controlProperties><basic/></controlProperties></control>)x");
    EXPECT_FALSE(emptyBasic->BorderVisible());
    EXPECT_EQ(emptyBasic->BorderColor(), 0xFF666666u);
    EXPECT_FLOAT_EQ(emptyBasic->VScrollProgress()->Value(), 30);
    // A missing "basic" reads as an empty one.
    EXPECT_FALSE(Load(R"x(<control controlTypeID="Button"><controlProperties/></control>)x")->BorderVisible());
}

TEST_F(ComponentXml, UnparsableStateValueRaises)
{
    // Each value fails its declared type: 4 takes fractions and "abc" is no number, 3 takes whole
    // numbers and "1.5" is none, 11 takes a truth value and "maybe" is neither.
    const char *const bad[] = {
        R"x(<control controlTypeID="Button"><controlProperties><states><state propName="Width" value="abc" varType="4"/></states></controlProperties></control>)x",
        R"x(<control controlTypeID="Button"><controlProperties><states><state propName="ZOrder" value="1.5" varType="3"/></states></controlProperties></control>)x",
        R"x(<control controlTypeID="Button"><controlProperties><states><state propName="IsShow" value="maybe" varType="11"/></states></controlProperties></control>)x",
    };
    for (const char *xml : bad) {
        Doc.reset();
        ASSERT_TRUE(Doc.load_string(xml));
        // Load is not used here, as the component has to be at hand after the throw to show that
        // no half-read state stayed in its list.
        TZorvComponent *com = NewCom();
        EXPECT_THROW(com->SetXmlNode(Doc.first_child()), EHalvikError) << xml;
        EXPECT_TRUE(com->States().isEmpty());
    }
}

TEST_F(ComponentXml, Alpha100StateWithoutTypeTakesTheReadOpacity)
{
    TZorvComponent *com = Load(
        R"x(<control controlTypeID="Button"><controlProperties><basic opacity="0.5"/><states><state propName="Alpha100" value="x"/></states></controlProperties></control>)x");
    // The value "x" could not be parsed as a number and is passed over: without a varType the
    // state takes the opacity of the element, 0.5 * 100 = 50.
    ASSERT_EQ(com->States().size(), 1);
    EXPECT_FLOAT_EQ(com->States()[0]->Value.toFloat(), 50);
}

TEST_F(ComponentXml, WrongTypeIsRefused)
{
    Doc.reset();
    ASSERT_TRUE(Doc.load_string(R"x(<control controlTypeID="Label" x="5"/>)x"));
    TZorvComponent *com = NewCom(QStringLiteral("Button"));
    try {
        com->SetXmlNode(Doc.first_child());
        FAIL() << "no error";
    } catch (const EHalvikError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Type different, cannot set this value to component xml data."));
    }
    // The element says x="5", so a position still at 0 shows that the type is checked before
    // anything is taken over.
    EXPECT_EQ(com->X(), 0);
}

TEST_F(ComponentXml, WrittenElementKeepsTheNamesThePageReads)
{
    TZorvComponent *com = NewCom();
    com->SetPoisition(1, 2);
    const pugi::xml_node out = com->GetXmlNode();
    for (const char *name : {"controlID", "controlTypeID", "x", "y", "w", "h", "measuredW", "measuredH"})
        EXPECT_TRUE(out.attribute(name)) << name;
    EXPECT_EQ(XmlGetAttrStr(out, "controlID"), com->ID());
}

TEST_F(ComponentXml, PropertyAccessByName)
{
    TZorvComponent *com = NewCom();
    com->SetColor(0xFF000000);
    // Both integer forms of a colour are accepted: 4294967295 is 0xFFFFFFFF as an unsigned number,
    // and -16777216 is the signed 32-bit reading of 0xFF000000. The colour is set to something
    // else first so that a call without effect would be noticed.
    com->SetComponentPropValue(QStringLiteral("Color"), QVariant(qlonglong(4294967295LL)));
    EXPECT_EQ(com->GetColor(), 0xFFFFFFFFu);
    com->SetComponentPropValue(QStringLiteral("Color"), QVariant(-16777216)); // signed form of $FF000000
    EXPECT_EQ(com->GetColor(), 0xFF000000u);

    com->SetComponentPropValue(QStringLiteral("Status"), QStringLiteral("MsDisabled"));
    EXPECT_EQ(com->GetComponentPropValue(QStringLiteral("Status")), QVariant(QStringLiteral("MsDisabled")));
    // Alpha100 is the opacity in per cent, so 40 is stored as 0.4 and read back as 40.
    com->SetComponentPropValue(QStringLiteral("Alpha100"), 40);
    EXPECT_FLOAT_EQ(com->Alpha()->Value(), 0.4f);
    EXPECT_FLOAT_EQ(com->GetComponentPropValue(QStringLiteral("Alpha100")).toFloat(), 40);
    com->SetComponentPropValue(QStringLiteral("width"), 33); // letter case does not matter
    EXPECT_EQ(com->Width(), 33);

    // Unknown names and the graphics item's own properties are not reachable.
    com->SetComponentPropValue(QStringLiteral("NoSuchProp"), 1);
    EXPECT_FALSE(com->GetComponentPropValue(QStringLiteral("NoSuchProp")).isValid());
    EXPECT_FALSE(com->GetComponentPropValue(QStringLiteral("opacity")).isValid());
    // The context's flag must not be left raised by the calls above.
    EXPECT_FALSE(Context.FIsValueFromInspector);
}

TEST_F(ComponentXml, StatesApplyAndRestore)
{
    TZorvComponent *com = NewCom();
    com->SetColor(0xFF112233);
    auto *over = new TZorvComState(QStringLiteral("Color"), QStringLiteral("state_mouseOver"));
    over->IsChecked = true;
    over->Value = qlonglong(0xFFFF0000);
    com->States().append(over);
    // IsChecked is not set for this state, so the width of 5 must not be applied; the component
    // keeps its 60.
    auto *unchecked = new TZorvComState(QStringLiteral("Width"), QStringLiteral("state_mouseOver"));
    unchecked->Value = 5.0;
    com->States().append(unchecked);

    // The old values have to be saved before a state is applied, because they are what
    // RestoreState returns to.
    com->SaveStatesOldValues();
    com->ApplyState(QStringLiteral("state_mouseDown"));
    EXPECT_EQ(com->GetColor(), 0xFF112233u);
    com->ApplyState(QStringLiteral("state_mouseOver"));
    EXPECT_EQ(com->GetColor(), 0xFFFF0000u);
    EXPECT_EQ(com->Width(), 60);
    EXPECT_TRUE(com->IsInState());
    com->SetColor(0xFF00FF00); // an interaction changed it meanwhile
    // Restoring goes back to the saved 0xFF112233 and not to the green set in between, so a change
    // made while the state is on is lost.
    com->RestoreState(QStringLiteral("state_mouseOver"));
    EXPECT_EQ(com->GetColor(), 0xFF112233u);
    EXPECT_FALSE(com->IsInState());
    EXPECT_FALSE(com->HasCheckedStates());

    // Nothing is applied while the editor fills content panels.
    Context.FIsLoadingContentPanelData = true;
    com->ApplyState(QStringLiteral("state_mouseOver"));
    EXPECT_EQ(com->GetColor(), 0xFF112233u);
}

TEST_F(ComponentXml, ExternalAddressForms)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("a b.png"));
    // The path case uses an empty file that really exists, with a space in its name, so that the
    // conversion to a file address is tried on a true local path.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    TZorvComponent *com = NewCom();
    const struct
    {
        QString in, out;
    } cases[] = {
        {QString(), QString()},
        {QStringLiteral("file:///C:\\a\\b.png"), QStringLiteral("file:///C:/a/b.png")},
        {file, QUrl::fromLocalFile(file).toString()},
        {QStringLiteral("http://example.com/x%20y"), QStringLiteral("http://example.com/x y")},
        {QStringLiteral("www.example.com"), QStringLiteral("www.example.com")},
    };
    for (const auto &c : cases) {
        com->SetExternalURL(c.in);
        EXPECT_EQ(com->ExternalURL(), c.out) << c.in.toStdString();
    }
    // The expected text for the path comes from the same Qt function a conversion would use, so
    // this pins down independently that it begins with the file scheme.
    EXPECT_TRUE(QUrl::fromLocalFile(file).toString().startsWith(QLatin1String("file:///")));
}


TEST_F(ComponentXml, IconEnumerationValuesByName)
{
    auto *com = new TTestIconEnumCom(Root.get());
    EXPECT_EQ(com->GetComponentPropValue(QStringLiteral("AvatarTypeEnum")), QVariant(QStringLiteral("Contact")));
    com->SetComponentPropValue(QStringLiteral("AvatarTypeEnum"), QStringLiteral("Doctor"));
    // The name is resolved against the enumeration published by the TTestAvatarStyleEnum object,
    // whose value changes in place. The object's identity stays the same.
    EXPECT_EQ(com->AvatarTypeEnum()->AvatarStyle(), TZorvAvatarStyle::Doctor);
    EXPECT_EQ(com->SetterCalls, 1); // the object is assigned back so that the kind reacts
    EXPECT_EQ(com->GetComponentPropValue(QStringLiteral("AvatarTypeEnum")), QVariant(QStringLiteral("Doctor")));
}

namespace {
// A generic component that also implements ICompositeCom, which marks it as a composite. The
// constructors are inherited, and the three answers are there to make the class complete; the test
// below does not check them.
class TCompositeCom : public TZorvGenericCom, public ICompositeCom
{
public:
    using TZorvGenericCom::TZorvGenericCom;
    bool IsChildrenEditable() const override { return false; }
    bool CanConvertToPopupPanel() const override { return true; }
    bool CanConvertToMaster() const override { return true; }
};
} // namespace

TEST_F(ComponentXml, CompositesApplyNoStatesOfTheirOwn)
{
    auto *com = new TCompositeCom(Root.get(), -1, nullptr, QStringLiteral("Panel"));
    com->SetColor(0xFF112233);
    auto *over = new TZorvComState(QStringLiteral("Color"), QStringLiteral("state_mouseOver"));
    over->IsChecked = true;
    over->Value = qlonglong(0xFFFF0000);
    com->States().append(over);
    com->SaveStatesOldValues();
    // The same steps turn an ordinary component to 0xFFFF0000 in StatesApplyAndRestore. A
    // composite keeps its colour and does not count as being in a state, even with a checked state
    // in its list.
    com->ApplyState(QStringLiteral("state_mouseOver"));
    EXPECT_EQ(com->GetColor(), 0xFF112233u);
    EXPECT_FALSE(com->IsInState());
}

TEST_F(ComponentXml, OutOfRangeGeometryStaysWritable)
{
    // The three values overflow in different ways. 3e9 fits a float but not a 32-bit integer and
    // is written as 2147483647, while -1e39 and 1e39 are beyond the float range and read as 0. For
    // the width that 0 then runs into the minimum size.
    TZorvComponent *com = Load(R"x(<control controlTypeID="Button" x="3e9" y="-1e39" w="1e39" h="20"/>)x");
    EXPECT_EQ(com->Y(), 0);
    EXPECT_EQ(com->Width(), 60); // 0 is below the minimum size: the size stays
    const pugi::xml_node out = com->GetXmlNode();
    EXPECT_STREQ(out.attribute("x").value(), "2147483647");
    EXPECT_STREQ(out.attribute("y").value(), "0");
    EXPECT_STREQ(out.attribute("h").value(), "20");
}

TEST_F(ComponentXml, AttributesAndChildrenInAnyOrderReadAlike)
{
    // Values are gathered by name in one pass: neither their order nor a later
    // repeat of a name (the first counts, as a lookup by name finds it) changes what is read.
    for (const char *xml : kRoundTrips) {
        // The bytes are copied out before the shuffled text is loaded, since the next Load
        // replaces Doc.
        const QByteArray expected = Written(Load(xml));
        pugi::xml_document shuffled;
        ASSERT_TRUE(shuffled.load_string(xml));
        // Reverses the attributes and then repeats each name with a value that must not be read:
        // x="1" y="2" becomes y="2" x="1" x="999" y="999". Names and values are copied to strings
        // first, because remove_attributes destroys what the handles point to.
        auto reverseAttrs = [](pugi::xml_node n) {
            std::vector<std::pair<std::string, std::string>> attrs;
            for (pugi::xml_attribute a : n.attributes())
                attrs.emplace_back(a.name(), a.value());
            n.remove_attributes();
            for (auto it = attrs.rbegin(); it != attrs.rend(); ++it)
                n.append_attribute(it->first.c_str()).set_value(it->second.c_str());
            for (const auto &[name, value] : attrs)
                n.append_attribute(name.c_str()).set_value("999"); // later repeats are never read
        };
        pugi::xml_node control = shuffled.first_child();
        reverseAttrs(control);
        pugi::xml_node props = control.child("controlProperties");
        reverseAttrs(props.child("basic"));
        for (pugi::xml_node state : props.child("states").children())
            reverseAttrs(state);
        // The children are gathered before they are moved, as moving and appending would change
        // the list under the loop.
        std::vector<pugi::xml_node> children;
        for (pugi::xml_node c : props.children())
            children.push_back(c);
        // Moving one child after another to the front reverses their order, and each leaves a
        // repeat at the end: A B becomes B A, followed by a false A and a false B. The true one
        // thus still comes first.
        for (pugi::xml_node c : children) {
            props.prepend_move(c);
            props.append_child(c.name()).text().set("999");
        }
        // The rearranged element goes through text because Load parses its own input, just as a
        // stored page would be read.
        const QByteArray text = XmlNodeToBytes(control);
        EXPECT_EQ(Written(Load(text.constData())), expected) << text.constData();
    }
}

TEST_F(ComponentXml, TextsAroundARepeatedChildWriteAsTheOneTextAReadMakesOfThem)
{
    // A repeat of a read child is written no more: the stray texts on either side of it
    // meet, and a read of the write (an undo step, the clipboard) takes them for one.
    const char *const cases[] = {
        R"(<control controlID="T1" controlTypeID="Button" x="1" y="2" w="30" h="20"><controlProperties><basic/></controlProperties>left<controlProperties><second/></controlProperties>right</control>)",
        R"(<control controlID="T2" controlTypeID="Button" x="1" y="2" w="30" h="20"><controlProperties><basic/>a<verticalScrollbarShow>True</verticalScrollbarShow>b<verticalScrollbarShow>False</verticalScrollbarShow>c</controlProperties></control>)",
    };
    for (const char *xml : cases) {
        SCOPED_TRACE(xml);
        // SaveToXmlNode writes into an element the caller provides, so the result lives in a
        // document of its own and not in Doc, which the second Load below replaces.
        pugi::xml_document written;
        Load(xml)->SaveToXmlNode(written.append_child("control"));
        const QByteArray first = XmlNodeToBytes(written.first_child());
        // Walks the whole written tree. When the second verticalScrollbarShow is dropped, "b" and
        // "c" become neighbours and have to be written as one text, because a parser could not
        // tell them apart again.
        for (pugi::xml_node n = written.first_child(); n; n = XmlNextInTree(n, written.first_child()))
            EXPECT_FALSE(n.type() == pugi::node_pcdata && n.next_sibling().type() == pugi::node_pcdata)
                << "two texts side by side in " << first.constData();
        // Reading the written text and writing it again must change nothing; two separate text
        // nodes would come back as one.
        EXPECT_EQ(Written(Load(first.constData())), first);
    }
}

namespace {

/** What one class's lists say about a name: read at a level, and which read child it is. */
struct TChainCase
{
    const char *Name;
    TZorvXmlReadNames::TLevel Level;
    bool ReadsAttribute;
    // The number of the child within the chain, or -1 when the level does not read a child of that
    // name.
    int ChildIndex;
};

} // namespace

TEST(ComponentReadNames, AChainAnswersAsItsClassesDoOneByOne)
{
    // A chain of three: children are numbered base first, a name two classes
    // list is the nearer class's, and names are told apart only by their last letters.
    static const TZorvXmlReadNames base(nullptr, {.ControlAttributes = {"x", "y"},
                                                  .ControlChildren = {"controlProperties"},
                                                  .PropertiesChildren = {"basic", "states", "links"},
                                                  .BasicAttributes = {"color", "alias"}});
    // The base lists three children at this level, 0 to 2, so textSet becomes 3, the left border 4
    // and the right border 5.
    static const TZorvXmlReadNames middle(&base, {.PropertiesChildren = {"textSet", "rectangleBorderLeftVisible",
                                                                         "rectangleBorderRightVisible"},
                                                  .BasicAttributes = {"textColor"}});
    // Repeating the right border gives it the new number 6 and radius 7. Number 5, which the
    // middle class gave it, is no longer returned when the top of the chain is asked.
    static const TZorvXmlReadNames top(&middle, {.ControlAttributes = {"masterID"},
                                                 .PropertiesChildren = {"rectangleBorderRightVisible", "radius"}});
    using L = TZorvXmlReadNames;
    // Besides plain hits the table holds near misses: names cut by one letter, a border name that
    // differs in the middle, and names that are read at another level, such as "x" under basic.
    const TChainCase cases[] = {
        {"x", L::LvControl, true, -1},
        {"masterID", L::LvControl, true, -1},
        {"controlProperties", L::LvControl, false, 0},
        {"basic", L::LvProperties, false, 0},
        {"links", L::LvProperties, false, 2},
        {"textSet", L::LvProperties, false, 3},
        {"rectangleBorderLeftVisible", L::LvProperties, false, 4},
        {"rectangleBorderRightVisible", L::LvProperties, false, 6},
        {"radius", L::LvProperties, false, 7},
        {"rectangleBorderTopVisible", L::LvProperties, false, -1},
        {"radiu", L::LvProperties, false, -1},
        {"color", L::LvBasic, true, -1},
        {"textColor", L::LvBasic, true, -1},
        {"textColo", L::LvBasic, false, -1},
        {"x", L::LvBasic, false, -1},
        {"basic", L::LvControl, false, -1},
    };
    for (const TChainCase &c : cases) {
        EXPECT_EQ(top.ReadsAttribute(c.Level, c.Name), c.ReadsAttribute) << c.Name << " at " << int(c.Level);
        EXPECT_EQ(top.ChildIndex(c.Level, c.Name), c.ChildIndex) << c.Name << " at " << int(c.Level);
    }
    // The middle class alone still numbers what it lists itself after its base.
    EXPECT_EQ(middle.ChildIndex(L::LvProperties, "rectangleBorderRightVisible"), 5);
    // A lookup goes from a class down to its bases, so the middle class knows nothing of what the
    // top one adds.
    EXPECT_EQ(middle.ChildIndex(L::LvProperties, "radius"), -1);
}

TEST(ComponentReadNames, ANameSetTakesUpToItsLimitAndRefusesMore)
{
    QList<QByteArray> names;
    // The loop includes kMax, so there is one name more than the set may hold.
    for (int i = 0; i <= TXmlNameSet::kMax; ++i)
        names << "name" + QByteArray::number(i);
    // These are bare pointers into the byte arrays in names, which therefore must stay unchanged
    // as long as they are used.
    QVarLengthArray<const char *, 64> all;
    for (const QByteArray &n : std::as_const(names))
        all.append(n.constData());
    TXmlNameSet set{"kept"};
    // A refused assignment must not touch the set: it still answers for "kept" instead of holding
    // the first kMax names.
    EXPECT_FALSE(set.Assign(all));
    EXPECT_EQ(set.IndexOf("kept"), 0); // left as it was
    all.removeLast();
    ASSERT_TRUE(set.Assign(all));
    EXPECT_EQ(set.Size(), TXmlNameSet::kMax);
    for (int i = 0; i < TXmlNameSet::kMax; ++i)
        EXPECT_EQ(set.IndexOf(names[i].constData()), i) << names[i].constData();
    // A successful assignment replaces the old content and does not add to it. The name taken off
    // the end must be unknown as well.
    EXPECT_EQ(set.IndexOf("kept"), -1);
    EXPECT_EQ(set.IndexOf(names.last().constData()), -1);
}

namespace {

/** Elements nested @p ALevels deep, the innermost holding @p AInner. */
QByteArray Nested(int ALevels, const QByteArray &AInner)
{
    QByteArray out;
    // One level costs seven bytes, three for the opening tag and four for the closing one. A
    // million levels are about 7 MB, reserved at once so that the text need not be copied while it
    // grows.
    out.reserve(qsizetype(ALevels) * 7 + AInner.size() + 32);
    out += "<controlProperties>";
    for (int i = 0; i < ALevels; ++i)
        out += "<a>";
    out += AInner;
    for (int i = 0; i < ALevels; ++i)
        out += "</a>";
    out += "</controlProperties>";
    return out;
}

/** The innermost "a". */
pugi::xml_node Innermost(pugi::xml_node ARoot)
{
    pugi::xml_node n = ARoot;
    // Goes down in a loop, because recursion over a million levels would exhaust the stack. An
    // element without an "a" child is returned itself.
    while (pugi::xml_node c = n.child("a"))
        n = c;
    return n;
}

} // namespace

TEST(StoredElementCompare, WalksElementsNestedAMillionDeepAndFindsEveryDifference)
{
    // What a component keeps of its element may nest as deep as its page is long: the
    // comparison of a page's write-back takes it under the normal stack.
    constexpr int kLevels = 1000000;
    // A fatal assertion in a lambda returns from the lambda alone, not from the test.
    auto parse = [](pugi::xml_document &ADoc, const QByteArray &AText) {
        ASSERT_TRUE(ADoc.load_buffer(AText.constData(), size_t(AText.size())));
    };
    pugi::xml_document a, b;
    parse(a, Nested(kLevels, "<b x=\"1\"/>text<c/>"));
    parse(b, Nested(kLevels, "<b x=\"1\"/>text<c/>"));
    EXPECT_TRUE(XmlSameNodes(a.document_element(), b.document_element()));
    EXPECT_TRUE(XmlIdenticalNodes(a.document_element(), b.document_element()));

    // An empty text counts for the identical comparison alone (a write makes one a parse drops).
    Innermost(b.document_element()).append_child(pugi::node_pcdata);
    EXPECT_TRUE(XmlSameNodes(a.document_element(), b.document_element()));
    EXPECT_FALSE(XmlIdenticalNodes(a.document_element(), b.document_element()));

    // Each difference sits in the innermost element, so a comparison that gave up before the
    // bottom would wrongly call the trees the same.
    const struct
    {
        const char *Name;
        QByteArray Inner;
    } differing[] = {
        {"another attribute value", "<b x=\"2\"/>text<c/>"},
        {"another text", "<b x=\"1\"/>texT<c/>"},
        {"a sibling less", "<b x=\"1\"/>text"},
        {"a sibling more", "<b x=\"1\"/>text<c/><c/>"},
        {"a child more", "<b x=\"1\"><d/></b>text<c/>"},
        {"another name", "<b x=\"1\"/>text<e/>"},
    };
    for (const auto &d : differing) {
        SCOPED_TRACE(d.Name);
        pugi::xml_document other;
        parse(other, Nested(kLevels, d.Inner));
        // Asked both ways round, since a walk led by one tree could miss what the other has in
        // addition, such as the sibling more or the child more.
        EXPECT_FALSE(XmlSameNodes(a.document_element(), other.document_element()));
        EXPECT_FALSE(XmlSameNodes(other.document_element(), a.document_element()));
        EXPECT_FALSE(XmlIdenticalNodes(a.document_element(), other.document_element()));
    }
    // One level less: the trees part where the shorter one ends.
    pugi::xml_document shorter;
    parse(shorter, Nested(kLevels - 1, "<b x=\"1\"/>text<c/>"));
    EXPECT_FALSE(XmlSameNodes(a.document_element(), shorter.document_element()));
    // A node compared with itself where it lies: its siblings are no part of it.
    const pugi::xml_node inner = Innermost(a.document_element());
    // The two "c" elements have different surroundings: in the second document an empty text,
    // added above, follows it. They must still count as the same, so the walk may not step from
    // the starting node to its siblings.
    EXPECT_TRUE(XmlSameNodes(inner.child("c"), b.document_element().find_node([](pugi::xml_node n) {
        return std::strcmp(n.name(), "c") == 0;
    })));
}
