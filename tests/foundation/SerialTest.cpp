/*
 * Pins down the JSON and XML forms of the property serializer, using TSerialSample, which has one
 * member or more of each supported kind. Writing is compared with exact text, reading is checked
 * through tables of input and expected state, and a round trip ties both together in both formats.
 * Each case starts from a freshly constructed sample, so its constructor defaults (Number 1, Text
 * "text", Point (1,2), one bean) show whether a member was set, cleared or left alone. Bad input
 * falls into two groups: some values are passed over or read as zero, others fail the whole read
 * with an exception.
 */
#include "SerialTestTypes.h"

#include <foundation/HalvikError.h>
#include <foundation/HalvikSerial.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

using TSampleSerializer = TSerializer<TSerialSample>;

// Uses EXPECT and not ASSERT, because a fatal assertion returns without a value and so cannot
// stand in a function that returns one. After a failure the empty array makes the caller's
// comparison fail too, without reading an empty optional.
QByteArray ToJson(const TSerialSample &sample)
{
    const auto bytes = TSampleSerializer::SerializeToStream(sample, SerialFormatJson);
    EXPECT_TRUE(bytes.has_value());
    return bytes.value_or(QByteArray());
}

// Lets exceptions pass through, since several tests expect them. The caller owns the sample that
// comes back.
std::unique_ptr<TSerialSample> FromJson(const QByteArray &json)
{
    return TSampleSerializer::DeserializeFromStream(json, SerialFormatJson);
}

} // namespace

TEST(Serializer, WritesDefaultsInDeclarationOrder)
{
    TSerialSample sample;
    // The whole text is compared, so adding, renaming or moving a property of TSerialSample
    // changes what is expected here. Booleans, enums, sets, points and sizes are written as
    // strings, and plain numbers as JSON numbers. Lists of beans become arrays of objects.
    EXPECT_EQ(ToJson(sample),
              QByteArray("{\"Text\":\"text\",\"Flag\":\"False\",\"Number\":1,\"Big\":0,\"Color\":0,\"Ratio\":0,"
                         "\"Exact\":0,\"Mode\":\"SmWireframe\",\"Styles\":\"[]\",\"Size\":\"(5,6)\","
                         "\"Point\":\"(1,2)\",\"Beans\":[{\"Key\":\"def\",\"Value\":\"1\"}],\"Numbers\":[7],"
                         "\"child\":{\"Name\":\"child\",\"Count\":3},\"Geo\":{\"Size\":\"(0,0)\",\"SizeF\":\"(0,0)\","
                         "\"Point\":\"(0,0)\",\"PointF\":\"(0,0)\",\"Rect\":\"(0,0,0,0)\",\"RectF\":\"(0,0,0,0)\"}}"));
}

TEST(Serializer, WritesEachValueKindInItsForm)
{
    // Each case changes one member and looks for its fragment in the output. The colour is written
    // as a signed 32-bit number: 0xFF41C7D6 is 4282501078, and less 2^32 that is -12466218. A
    // rectangle is written as its edges, so x 1 with width 10 gives a right edge of 11. The comma
    // after "Ratio":1 belongs to the check, as without it 1.5 would match too.
    const struct {
        const char *name;
        std::function<void(TSerialSample &)> set;
        QByteArray expected;
    } cases[] = {
        {"colour", [](TSerialSample &s) { s.Color = 0xFF41C7D6; }, "\"Color\":-12466218"},
        {"boolean", [](TSerialSample &s) { s.Flag = true; }, "\"Flag\":\"True\""},
        {"text escapes", [](TSerialSample &s) { s.Text = QString::fromUtf8("\xC3\xA9/"); }, "\"Text\":\"\\u00E9\\/\""},
        {"single widened", [](TSerialSample &s) { s.Ratio = 0.3f; }, "\"Ratio\":0.300000011920929"},
        {"integral float", [](TSerialSample &s) { s.Ratio = 1.0f; }, "\"Ratio\":1,"},
        {"small float", [](TSerialSample &s) { s.Exact = 0.000001; }, "\"Exact\":1E-6"},
        {"64-bit", [](TSerialSample &s) { s.Big = -5000000000LL; }, "\"Big\":-5000000000"},
        {"negative int", [](TSerialSample &s) { s.Number = -7; }, "\"Number\":-7"},
        {"set", [](TSerialSample &s) { s.Styles = TSerialSample::fsBold | TSerialSample::fsUnderline; },
         "\"Styles\":\"[fsBold,fsUnderline]\""},
        {"size", [](TSerialSample &s) { s.Size = QSize(100, 100); }, "\"Size\":\"(100,100)\""},
        {"point", [](TSerialSample &s) { s.Point = QPointF(-1.5, 0.25); }, "\"Point\":\"(-1.5,0.25)\""},
        {"empty list", [](TSerialSample &s) { s.Beans.clear(); }, "\"Beans\":[]"},
        {"rect", [](TSerialSample &s) { s.Geo.Rect = QRect(1, 2, 10, 20); }, "\"Rect\":\"(1,2,11,22)\""},
    };
    for (const auto &c : cases) {
        // A new sample for each case keeps the change of one from showing in the next.
        TSerialSample sample;
        c.set(sample);
        const QByteArray json = ToJson(sample);
        EXPECT_TRUE(json.contains(c.expected)) << c.name << ": " << json.constData();
    }
}

TEST(Serializer, LeavesOutIgnoredAndReadOnlyScalarMembers)
{
    TSerialSample sample;
    const QByteArray json = ToJson(sample);
    EXPECT_FALSE(json.contains("Secret"));
    EXPECT_FALSE(json.contains("Computed"));
    // Ignoring works in both directions: the member is not written, and a value for it in the
    // input is not taken over.
    auto back = FromJson("{\"Secret\":\"changed\"}");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Secret, QStringLiteral("hidden"));
}

TEST(Serializer, RoundTripsEveryKind)
{
    TSerialSample sample;
    // Mixes text outside ASCII with a quote, a backslash, a slash and a line break, all of which
    // need care in JSON or XML.
    sample.Text = QString::fromUtf8("\xE4\xB8\xAD\xE6\x96\x87 \"q\" \\ / \n");
    sample.Flag = true;
    sample.Number = -42;
    // Needs more than 32 bits, so a detour through int would show.
    sample.Big = 1LL << 40;
    // The top bit is set, so the colour is written as the negative number -2130771968 and has to
    // come back as the unsigned value.
    sample.Color = 0x80FF0000;
    sample.Ratio = 0.1f;
    sample.Exact = 123.456;
    sample.Mode = SmNone;
    sample.Styles = TSerialSample::fsItalic;
    sample.Size = QSize(640, 480);
    sample.Point = QPointF(3.5, -4.25);
    // The second bean has an empty value, which must come back as a bean of the list and not be
    // dropped.
    sample.Beans = {TMapBean{QStringLiteral("a"), QStringLiteral("1")}, TMapBean{QStringLiteral("b"), QString()}};
    sample.Numbers = {1, 2, 3};
    // The child is reached through its accessor and changed in place. The sample keeps the same
    // child object.
    sample.Child()->Name = QStringLiteral("other");
    sample.Child()->Count = 9;
    sample.Geo.SizeF = QSizeF(1.5, 2.5);
    sample.Geo.Point = QPoint(-3, 4);
    sample.Geo.RectF = QRectF(0.5, 1.5, 2, 3);

    // Both formats run through the same checks, so they have to keep the same information. The
    // format is printed with the first checks to tell which one failed.
    for (int format : {SerialFormatJson, SerialFormatXml}) {
        const auto bytes = TSampleSerializer::SerializeToStream(sample, format);
        ASSERT_TRUE(bytes) << format;
        auto back = TSampleSerializer::DeserializeFromStream(*bytes, format);
        ASSERT_TRUE(back) << format;
        EXPECT_EQ(back->Text, sample.Text) << format;
        EXPECT_EQ(back->Flag, true);
        EXPECT_EQ(back->Number, -42);
        EXPECT_EQ(back->Big, 1LL << 40);
        EXPECT_EQ(back->Color, 0x80FF0000u);
        // Compared exactly: the single is written widened to double, with enough digits to give
        // the same single when narrowed again.
        EXPECT_EQ(back->Ratio, 0.1f);
        EXPECT_DOUBLE_EQ(back->Exact, 123.456);
        EXPECT_EQ(back->Mode, SmNone);
        EXPECT_EQ(back->Styles, TSerialSample::TStyles(TSerialSample::fsItalic));
        EXPECT_EQ(back->Size, QSize(640, 480));
        EXPECT_EQ(back->Point, QPointF(3.5, -4.25));
        EXPECT_EQ(back->Beans, sample.Beans);
        EXPECT_EQ(back->Numbers, sample.Numbers);
        EXPECT_EQ(back->Child()->Name, QStringLiteral("other"));
        EXPECT_EQ(back->Child()->Count, 9);
        EXPECT_EQ(back->Geo.SizeF, QSizeF(1.5, 2.5));
        EXPECT_EQ(back->Geo.Point, QPoint(-3, 4));
        EXPECT_EQ(back->Geo.RectF, QRectF(0.5, 1.5, 2, 3));
    }
}

TEST(Serializer, ReadsJsonByTheRules)
{
    // Members that are absent or null keep their defaults, and unknown keys are skipped. Keys must
    // match in case, but the names of enum values and booleans need not. Rectangle edges are
    // rounded to the nearest whole number, with halves going to the even one: "(0.4,1.6,2.5,3.5)"
    // gives the edges 0, 2, 2 and 4. QRect's right and bottom corner lies one inside them, hence
    // QPoint(1, 3). The coordinates of a whole-number point are cut towards zero instead.
    const struct {
        const char *name;
        QByteArray json;
        std::function<void(const TSerialSample &)> check;
    } cases[] = {
        {"true literal", "{\"Flag\":true}", [](const TSerialSample &s) { EXPECT_TRUE(s.Flag); }},
        {"lower-case boolean name", "{\"Flag\":\"true\"}", [](const TSerialSample &s) { EXPECT_TRUE(s.Flag); }},
        {"key in other case ignored", "{\"flag\":\"True\",\"TEXT\":\"x\"}",
         [](const TSerialSample &s) {
             // Both keys differ from the members only in case. Had either been matched, Flag would
             // be true or Text would be "x".
             EXPECT_FALSE(s.Flag);
             EXPECT_EQ(s.Text, QStringLiteral("text"));
         }},
        {"signed colour", "{\"Color\":-12466218}", [](const TSerialSample &s) { EXPECT_EQ(s.Color, 0xFF41C7D6u); }},
        {"unsigned colour", "{\"Color\":4282501078}", [](const TSerialSample &s) { EXPECT_EQ(s.Color, 0xFF41C7D6u); }},
        {"enum any case", "{\"Mode\":\"smnone\"}", [](const TSerialSample &s) { EXPECT_EQ(s.Mode, SmNone); }},
        {"unknown enum gives first", "{\"Mode\":\"Bogus\"}", [](const TSerialSample &s) { EXPECT_EQ(s.Mode, SmNormal); }},
        {"empty enum gives first", "{\"Mode\":\"\"}", [](const TSerialSample &s) { EXPECT_EQ(s.Mode, SmNormal); }},
        {"set without brackets", "{\"Styles\":\"fsItalic,fsBold\"}",
         [](const TSerialSample &s) {
             // Neither the missing brackets nor the reversed order of the names matters.
             EXPECT_EQ(s.Styles, TSerialSample::fsItalic | TSerialSample::fsBold);
         }},
        {"letters in a point read zero", "{\"Point\":\"(x,y)\"}",
         [](const TSerialSample &s) { EXPECT_EQ(s.Point, QPointF(0, 0)); }},
        {"empty point keeps default", "{\"Point\":\"\"}", [](const TSerialSample &s) { EXPECT_EQ(s.Point, QPointF(1, 2)); }},
        {"empty list clears", "{\"Beans\":[],\"Numbers\":[]}",
         [](const TSerialSample &s) {
             EXPECT_TRUE(s.Beans.isEmpty());
             EXPECT_TRUE(s.Numbers.isEmpty());
         }},
        {"absent list keeps its contents", "{}",
         [](const TSerialSample &s) {
             // An absent list differs from an empty one, which clears the member in the case
             // before.
             ASSERT_EQ(s.Beans.size(), 1);
             EXPECT_EQ(s.Beans[0].Key, QStringLiteral("def"));
             EXPECT_EQ(s.Numbers, QList<int>{7});
         }},
        {"list items by position", "{\"Beans\":[{\"Key\":\"k\"},{\"Value\":\"v\",\"Other\":1}]}",
         [](const TSerialSample &s) {
             ASSERT_EQ(s.Beans.size(), 2);
             EXPECT_EQ(s.Beans[0].Key, QStringLiteral("k"));
             // Items are built anew and not laid over the default bean, so a key missing from an
             // item leaves an empty value, not the default "1".
             EXPECT_EQ(s.Beans[0].Value, QString());
             EXPECT_EQ(s.Beans[1].Value, QStringLiteral("v"));
         }},
        {"object member filled in place", "{\"child\":{\"Name\":\"n\"}}",
         [](const TSerialSample &s) {
             // The parent is still the sample, so the reader filled the existing child and did not
             // put another in its place. Count keeps its 3 for the same reason.
             EXPECT_EQ(s.Child()->parent(), &s);
             EXPECT_EQ(s.Child()->Name, QStringLiteral("n"));
             EXPECT_EQ(s.Child()->Count, 3);
         }},
        {"record starts from zero", "{\"Geo\":{\"Rect\":\"(1,2,11,22)\"}}",
         [](const TSerialSample &s) {
             EXPECT_EQ(s.Geo.Rect, QRect(1, 2, 10, 20));
             // Unlike the child object, a record is built from zero, and members not mentioned in
             // the input end up as zero.
             EXPECT_EQ(s.Geo.Size, QSize(0, 0));
         }},
        {"rect rounds to nearest", "{\"Geo\":{\"Rect\":\"(0.4,1.6,2.5,3.5)\"}}",
         [](const TSerialSample &s) { EXPECT_EQ(s.Geo.Rect, QRect(QPoint(0, 2), QPoint(1, 3))); }},
        {"point truncates toward zero", "{\"Geo\":{\"Point\":\"(-1.9,2.9)\"}}",
         [](const TSerialSample &s) { EXPECT_EQ(s.Geo.Point, QPoint(-1, 2)); }},
        {"size with blanks", "{\"Size\":\" ( 7 , 8 ) \"}", [](const TSerialSample &s) { EXPECT_EQ(s.Size, QSize(7, 8)); }},
        {"unknown keys and null ignored", "{\"Nope\":{\"a\":[1]},\"Text\":null,\"Number\":5}",
         [](const TSerialSample &s) {
             EXPECT_EQ(s.Text, QStringLiteral("text"));
             EXPECT_EQ(s.Number, 5);
         }},
        {"read-only scalar not read", "{\"Computed\":\"x\"}",
         [](const TSerialSample &s) { EXPECT_EQ(s.Computed(), QStringLiteral("computed")); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TSerialSample> sample;
        // None of these inputs may raise, however odd. Those that must are listed in a test of
        // their own.
        ASSERT_NO_THROW(sample = FromJson(c.json));
        ASSERT_TRUE(sample);
        c.check(*sample);
    }
}

TEST(Serializer, NumbersNoMemberHoldsLeaveTheMemberOrReadAsNoNumber)
{
    // The edges of int and of 64 bits, far past both, NaN and text: a whole number no member
    // holds leaves the member as it was; a point or rectangle no int holds reads as one
    // whose text is no number (converting either would be undefined).
    const struct
    {
        // "Unchanged" shows as Number 1, and as 0 for Color and Ratio. Point coordinates are cut
        // before the range check, so 2147483647.9 still fits, and one bad coordinate resets the
        // whole point. For a rectangle the width must fit as well: edges -2147483647 and
        // 2147483647 are valid ints but lie 4294967294 apart, so the result is QRect(). The last
        // case has edges close to the limit that are only 100 apart, and it is read normally.
        const char *Json;
        std::function<void(const TSerialSample &)> Check;
    } cases[] = {
        {"{\"Number\":2147483647}", [](const TSerialSample &s) { EXPECT_EQ(s.Number, 2147483647); }},
        {"{\"Number\":-2147483648}", [](const TSerialSample &s) { EXPECT_EQ(s.Number, -2147483647 - 1); }},
        {"{\"Number\":2147483648}", [](const TSerialSample &s) { EXPECT_EQ(s.Number, 1); }},
        {"{\"Number\":-2147483649}", [](const TSerialSample &s) { EXPECT_EQ(s.Number, 1); }},
        {"{\"Number\":9223372036854775807}", [](const TSerialSample &s) { EXPECT_EQ(s.Number, 1); }},
        {"{\"Number\":-9223372036854775808}", [](const TSerialSample &s) { EXPECT_EQ(s.Number, 1); }},
        {"{\"Color\":4294967295}", [](const TSerialSample &s) { EXPECT_EQ(s.Color, 0xFFFFFFFFu); }},
        {"{\"Color\":4294967296}", [](const TSerialSample &s) { EXPECT_EQ(s.Color, 0u); }},
        {"{\"Color\":-2147483649}", [](const TSerialSample &s) { EXPECT_EQ(s.Color, 0u); }},
        {"{\"Ratio\":1e300}", [](const TSerialSample &s) { EXPECT_EQ(s.Ratio, 0.0f); }},
        {"{\"Ratio\":-1e300}", [](const TSerialSample &s) { EXPECT_EQ(s.Ratio, 0.0f); }},
        {"{\"Ratio\":3e38}", [](const TSerialSample &s) { EXPECT_EQ(s.Ratio, 3e38f); }},
        {"{\"Exact\":1e300}", [](const TSerialSample &s) { EXPECT_EQ(s.Exact, 1e300); }},
        {"{\"Geo\":{\"Point\":\"(2147483647,-2147483648)\"}}",
         [](const TSerialSample &s) { EXPECT_EQ(s.Geo.Point, QPoint(2147483647, -2147483647 - 1)); }},
        {"{\"Geo\":{\"Point\":\"(2147483647.9,-2147483648.9)\"}}",
         [](const TSerialSample &s) { EXPECT_EQ(s.Geo.Point, QPoint(2147483647, -2147483647 - 1)); }},
        {"{\"Geo\":{\"Point\":\"(2147483648,5)\"}}", [](const TSerialSample &s) { EXPECT_EQ(s.Geo.Point, QPoint(0, 0)); }},
        {"{\"Geo\":{\"Point\":\"(5,-2147483649)\"}}", [](const TSerialSample &s) { EXPECT_EQ(s.Geo.Point, QPoint(0, 0)); }},
        {"{\"Geo\":{\"Point\":\"(9223372036854775807,5)\"}}", [](const TSerialSample &s) { EXPECT_EQ(s.Geo.Point, QPoint(0, 0)); }},
        {"{\"Geo\":{\"Point\":\"(-9223372036854775808,5)\"}}", [](const TSerialSample &s) { EXPECT_EQ(s.Geo.Point, QPoint(0, 0)); }},
        {"{\"Geo\":{\"Point\":\"(1e300,5)\"}}", [](const TSerialSample &s) { EXPECT_EQ(s.Geo.Point, QPoint(0, 0)); }},
        {"{\"Geo\":{\"Point\":\"(NaN,5)\"}}", [](const TSerialSample &s) { EXPECT_EQ(s.Geo.Point, QPoint(0, 0)); }},
        {"{\"Geo\":{\"Point\":\"(five,5)\"}}", [](const TSerialSample &s) { EXPECT_EQ(s.Geo.Point, QPoint(0, 0)); }},
        {"{\"Geo\":{\"Rect\":\"(-2147483647,-5,2147483647,5)\"}}", [](const TSerialSample &s) { EXPECT_EQ(s.Geo.Rect, QRect()); }},
        {"{\"Geo\":{\"Rect\":\"(0,0,2147483648,1)\"}}", [](const TSerialSample &s) { EXPECT_EQ(s.Geo.Rect, QRect()); }},
        {"{\"Geo\":{\"Rect\":\"(-2147483648,0,-2147483648,1)\"}}", [](const TSerialSample &s) { EXPECT_EQ(s.Geo.Rect, QRect()); }},
        {"{\"Geo\":{\"Rect\":\"(1e300,0,1,1)\"}}", [](const TSerialSample &s) { EXPECT_EQ(s.Geo.Rect, QRect()); }},
        {"{\"Geo\":{\"Rect\":\"(0,-9223372036854775808,1,1)\"}}", [](const TSerialSample &s) { EXPECT_EQ(s.Geo.Rect, QRect()); }},
        {"{\"Geo\":{\"Rect\":\"(2147483547,-2147483647,2147483647,-2147483547)\"}}",
         [](const TSerialSample &s) { EXPECT_EQ(s.Geo.Rect, QRect(2147483547, -2147483647, 100, 100)); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Json);
        std::unique_ptr<TSerialSample> sample;
        // A number out of range is no error of form, so the rest of the input would still be read.
        ASSERT_NO_THROW(sample = FromJson(c.Json));
        ASSERT_TRUE(sample);
        c.Check(*sample);
    }
}

TEST(Serializer, ValuesOfTheWrongFormFailTheWholeRead)
{
    // In contrast to the test before, these raise: a fraction or trailing letters for a whole
    // number, digits past 64 bits for Big, text for a float, and a size with letters or just one
    // number. Letters in a point, on the other hand, read as zero.
    const QByteArray cases[] = {
        "{\"Number\":1.5}",
        "{\"Number\":\"12abc\"}",
        "{\"Big\":99999999999999999999}",
        "{\"Ratio\":\"fast\"}",
        "{\"Size\":\"(ab,cd)\"}",
        "{\"Size\":\"(100)\"}",
    };
    for (const QByteArray &json : cases)
        EXPECT_THROW(FromJson(json), EXmlSerializationError) << json.constData();
}

TEST(Serializer, TextThatIsNotAnObjectHasNoRoot)
{
    // "[1,2]" is valid JSON, but its root is an array and cannot stand for a sample.
    for (const QByteArray &json : {QByteArray("not json"), QByteArray("[1,2]"), QByteArray("")})
        EXPECT_THROW(FromJson(json), EZvException) << json.constData();
}

TEST(Serializer, XmlFormNestsElementsAndListItems)
{
    TSerialSample sample;
    sample.Flag = true;
    const auto xml = TSampleSerializer::SerializeToStream(sample, SerialFormatXml);
    ASSERT_TRUE(xml);
    // Only parts of the text are looked for, so indentation and line breaks are free to change.
    const QByteArray text = *xml;
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\"?>")) << text.constData();
    EXPECT_TRUE(text.contains("<sample>"));
    EXPECT_TRUE(text.contains("<Flag>True</Flag>"));
    EXPECT_TRUE(text.contains("<Beans>"));
    // List entries carry no name of their own, so each one is wrapped in an "item" element inside
    // the element of the list.
    EXPECT_TRUE(text.contains("<item>"));
    EXPECT_TRUE(text.contains("<Key>def</Key>"));
    EXPECT_TRUE(text.contains("<child>"));
    EXPECT_FALSE(text.contains("Secret"));
}

TEST(Serializer, XmlIntegersThatDoNotParseReadZero)
{
    // The value 1.5 fails the whole read in JSON, but in XML it gives 0. The empty Beans element
    // stands for an empty list.
    auto sample = TSampleSerializer::DeserializeFromStream(
        "<?xml version=\"1.0\"?><sample><Number>1.5</Number><Text>t</Text><Beans/></sample>", SerialFormatXml);
    ASSERT_TRUE(sample);
    // The default is 1, so a 0 shows that the member was written and not skipped.
    EXPECT_EQ(sample->Number, 0);
    EXPECT_EQ(sample->Text, QStringLiteral("t"));
    EXPECT_TRUE(sample->Beans.isEmpty());
}

TEST(Serializer, UnknownFormatRaises)
{
    TSerialSample sample;
    // A format that is neither JSON nor XML raises in both directions. Only std::exception is
    // asked for, so the test does not tie callers to a particular class.
    EXPECT_THROW(TSampleSerializer::SerializeToStream(sample, 2), std::exception);
    EXPECT_THROW(TSampleSerializer::DeserializeFromStream("{}", -1), std::exception);
}
