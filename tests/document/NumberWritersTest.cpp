// Every writer of numbers the program's files hold (options, pages and their components,
// the index, links, interactions, libraries, ini files): whatever number it is given, it
// writes one a reader takes back. No file holds "INF" or "NAN", which no reader takes and
// which cost a whole options file at the next start.
#include "TestSupport.h"

#include <document/UZorvInteractiveData.h>
#include <document/UZorvInteractiveXmlForms.h>
#include <document/UZorvLinksData.h>
#include <document/UZorvPageDocument_new.h>

#include <foundation/HalvikMemIniFile.h>
#include <foundation/HalvikSerial.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/UZorvaneOptions.h>
#include <foundation/ZvValueForms.h>

#include <QBuffer>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace {

using namespace ZvInteractiveXml;

// Name labels the trace of a failure, and Write returns the whole text its writer puts out,
// because the checks look for numbers anywhere in it.
struct TNumberWriter
{
    const char *Name;
    std::function<QString(double)> Write;
};

QString Written(pugi::xml_node ANode) { return QString::fromUtf8(XmlNodeToBytes(ANode)); }

// A writer joins the checks by having a row here. Rows that narrow to float turn a finite 1e300
// into an infinity, so they meet infinities from ordinary input too.
const TNumberWriter kWriters[] = {
    {"the file form of a double", [](double v) { return FloatToStrInv(v); }},
    {"the file form of a single", [](double v) { return FloatToStrInv(float(v)); }},
    {"an element's attribute", [](double v) {
         pugi::xml_document d;
         XmlSetAttrFloat(d.append_child("c"), "x", float(v));
         return Written(d.first_child());
     }},
    {"an element's text", [](double v) {
         pugi::xml_document d;
         XmlSetChildFloat(d.append_child("c"), "thickness", float(v));
         return Written(d.first_child());
     }},
    {"an interaction's number", [](double v) {
         pugi::xml_document d;
         {
             // The inner block ends the writer's life before the element is serialised, so the
             // text is taken after the writer has finished.
             TElementWriter w(d.append_child("param"));
             w.AttrFloat("value", v);
         }
         return Written(d.first_child());
     }},
    {"a link's area", [](double v) {
         TZorvLinks links;
         // QRectF keeps a corner and a size, so giving corners makes it subtract: the height here
         // is v - (-v) = 2v, which overflows to infinity for the largest double although both
         // corners are finite. With v infinite, x is inf and the width 1 - inf is -inf, so the
         // right edge worked out from them is NaN.
         links.Add()->Area().Coords = QRectF(QPointF(v, -v), QPointF(1, v));
         pugi::xml_document d;
         links.ExportToXML(d.append_child("links"));
         return Written(d.first_child());
     }},
    {"an interaction entry's area", [](double v) {
         TInteractiveEntries entries;
         // Both corners share x = v, so the width is v - v: 0 for a finite value, NaN for an
         // infinite one.
         entries.Add()->Area().Coords = QRectF(QPointF(v, 0), QPointF(v, -v));
         pugi::xml_document d;
         entries.ExportXml(d.append_child("interactiveData"), QStringLiteral("c"));
         return Written(d.first_child());
     }},
    {"a page's clip area", [](double v) { return PageRectToStr(QRectF(QPointF(v, 0), QPointF(-v, v))); }},
    {"a point of the index", [](double v) { return PointFToStr(QPointF(v, -v)); }},
    {"an option's point, size and rectangle", [](double v) {
         return RecordToText(QVariant(QPointF(v, -v))) + RecordToText(QVariant(QSizeF(v, v))) +
                RecordToText(QVariant(QRectF(QPointF(v, 0), QPointF(1, -v))));
     }},
    {"the options file", [](double v) {
         TAppOption option;
         option.Preview()->PreviewScale = float(v);
         option.Print()->MarginLeft = float(-v);
         option.MainView()->OutlinePanelHeightRadio = float(v);
         option.Mobile()->DragBlockPoint = QPointF(v, -v);
         return QString::fromUtf8(option.ToJson());
     }},
    {"an ini file", [](double v) {
         TMemoryIniFile ini;
         ini.WriteFloat(QStringLiteral("s"), QStringLiteral("k"), v);
         QBuffer out;
         out.open(QIODevice::WriteOnly);
         ini.SaveToStream(out);
         return QString::fromUtf8(out.data());
     }},
};

TEST(NumberWriters, WriteOnlyNumbersAReaderTakesBack)
{
    const double inf = std::numeric_limits<double>::infinity();
    // The largest double, 1.7976931348623157e308, and its near neighbour both round up to
    // 1.79769313486232e308 at 15 digits, which no double holds. Twice the largest single is an
    // ordinary double but infinite once narrowed, -4.9e-324 is the negative double closest to
    // zero, and 12.5 is the plain case.
    const double values[] = {inf,
                             -inf,
                             std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::max(),
                             -std::numeric_limits<double>::max(),
                             1.7976931348623155e308,
                             double(std::numeric_limits<float>::max()) * 2,
                             1e300,
                             -4.9e-324,
                             12.5};
    // Non-letters are needed on both sides, so a name that merely contains inf or nan does not
    // match, while a quoted "-INF" does.
    static const QRegularExpression word(QStringLiteral("(^|[^A-Za-z])[-+]?(inf|infinity|nan)($|[^A-Za-z])"),
                                         QRegularExpression::CaseInsensitiveOption);
    // Numbers standing on their own, not the digits of an ID: a random ID's part such as
    // "1E999999" is no number any reader is asked for.
    static const QRegularExpression id(QStringLiteral("\\{[0-9A-Fa-f]{8}(-[0-9A-Fa-f]{4}){3}-[0-9A-Fa-f]{12}\\}"));
    // The guards on both sides take a number whole or not at all: 12.5 in "(12.5,3)" is found, the
    // 12 in "12px" is not.
    static const QRegularExpression number(QStringLiteral("(?<![\\w.])[-+]?(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?(?![\\w.])"));
    for (const TNumberWriter &w : kWriters) {
        for (double v : values) {
            SCOPED_TRACE(std::string(w.Name) + " given " + std::to_string(v));
            const QString text = w.Write(v);
            const QString numbers = QString(text).remove(id);
            EXPECT_FALSE(word.match(text).hasMatch()) << text.toStdString();
            for (auto it = number.globalMatch(numbers); it.hasNext();) {
                const QString n = it.next().captured();
                // The reader returns an empty optional for a number past double's range, so a
                // written 1e400 fails here although it looks like a number.
                EXPECT_TRUE(TryStrToDoubleInv(n).has_value()) << n.toStdString() << " in " << text.toStdString();
            }
        }
    }
}

TEST(NumberWriters, WhatTheyWriteReadsBackAsTheNearestNumber)
{
    // The largest double and single read back as themselves; an infinity as the largest
    // of its type, NaN as 0.
    const double inf = std::numeric_limits<double>::infinity();
    // Comparing the optional itself also fails when nothing was read. The expected value ends in
    // 31 because the largest double rounded to 15 digits would end in 32, past the range.
    EXPECT_EQ(TryStrToDoubleInv(FloatToStrInv(std::numeric_limits<double>::max())), 1.79769313486231e308);
    EXPECT_EQ(TryStrToDoubleInv(FloatToStrInv(inf)), 1.79769313486231e308);
    EXPECT_EQ(TryStrToDoubleInv(FloatToStrInv(-inf)), -1.79769313486231e308);
    EXPECT_EQ(AsFiniteSingle(TryStrToFloatInv(FloatToStrInv(std::numeric_limits<float>::max()))),
              std::numeric_limits<float>::max());
    EXPECT_EQ(AsFiniteSingle(TryStrToFloatInv(FloatToStrInv(float(inf)))), std::numeric_limits<float>::max());
    EXPECT_EQ(TryStrToDoubleInv(FloatToStrInv(std::numeric_limits<double>::quiet_NaN())), 0.0);

    TZorvLinks links;
    links.Add()->Area().Coords = QRectF(QPointF(0, 0), QPointF(inf, 10));
    pugi::xml_document d;
    links.ExportToXML(d.append_child("links"));
    TZorvLinks back;
    back.ImportFromXML(d.first_child());
    ASSERT_EQ(back.Count(), 1);
    // With the left edge at 0 the width equals the right edge, so the capped value passes through
    // QRectF's subtraction unchanged.
    EXPECT_EQ(back.Items(0)->Area().Coords, QRectF(QPointF(0, 0), QPointF(1.79769313486231e308, 10)));
}

TEST(NumberReaders, ANumberNoDoubleHoldsReadsAsTextThatIsNoNumber)
{
    // Past double's range, as text: what each reader does with text that is no number.
    for (const char *text : {"1e400", "-1e400", "1e5000", "1.8e308"}) {
        SCOPED_TRACE(text);
        // An empty optional is expected, so a reader answering 0 would fail too. 1.8e308 is the
        // closest case, just above 1.7976931348623157e308.
        EXPECT_FALSE(TryStrToDoubleInv(QString::fromLatin1(text)));
        EXPECT_FALSE(TryUtf8ToDoubleInv(text));
        EXPECT_FALSE(ParseFloat(text));
        EXPECT_EQ(StrToDoubleDefInv(QString::fromLatin1(text), 7), 7.0);
        EXPECT_FALSE(ParsePageRect(QStringLiteral("(0,0,%1,10)").arg(QString::fromLatin1(text))));
        EXPECT_EQ(AttrCoords(pugi::xml_attribute()), QRectF());
        pugi::xml_document d;
        d.append_child("area").append_attribute("coords") = QStringLiteral("(0,0,%1,10)").arg(QString::fromLatin1(text)).toUtf8().constData();
        EXPECT_EQ(AttrCoords(d.first_child(), "coords"), QRectF()) << "as text that is no number";
    }
    // Inside double's range, however far: read as they are.
    EXPECT_EQ(TryStrToDoubleInv(QStringLiteral("1.79769313486231E308")), 1.79769313486231e308);
    // Too small is not refused as too large is: 1e-400 lies below the smallest double above zero
    // and reads as 0.
    EXPECT_EQ(TryStrToDoubleInv(QStringLiteral("1e-400")), 0.0);
    // Past a single's range: no single.
    EXPECT_FALSE(AsFiniteSingle(TryStrToFloatInv(QStringLiteral("3.4028236e38"))));
    // The largest single is about 3.40282347e38, and text rounds to it up to about 3.40282357e38,
    // so the eighth digit decides: 3.4028235e38 still fits, 3.4028236e38 overflows.
    EXPECT_EQ(AsFiniteSingle(TryStrToFloatInv(QStringLiteral("3.4028235e38"))), std::numeric_limits<float>::max());
    EXPECT_EQ(StrToSingleDefInv(QStringLiteral("1e39"), 5), 5.0f);
}

} // namespace
