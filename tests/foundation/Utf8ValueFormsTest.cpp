// Reading numbers, Booleans, colours and names straight from pugixml's UTF-8
// text must give what the QString readers gave before, for every input. The
// earlier readers are kept below as the reference.

#include <algorithm>
#include <cstring>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/ZvValueForms.h>

#include <QStringDecoder>

#include <gtest/gtest.h>

#include <bit>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// ---- the earlier readers ------------------------------------------------------
std::optional<long double> RefFloat(const QString &text)
{
    // trimmed() works on the QString, so Unicode blanks such as a no-break space go along with the
    // ASCII ones. It has to run before the conversion, after which the scan knows only single
    // bytes.
    const QByteArray t = text.trimmed().toLatin1();
    if (t.isEmpty())
        return std::nullopt;
    int i = 0;
    const int n = t.size();
    // Reading t[0] is allowed because the empty case has already returned. One sign is taken at
    // most, so "+-1" fails at the digit count below.
    if (t[i] == '+' || t[i] == '-')
        ++i;
    // Digits on both sides of the point go into one count. That lets ".5" and "5." through, while
    // ".", "-" and "inf" end with zero digits and are refused.
    int digits = 0;
    while (i < n && std::isdigit(static_cast<unsigned char>(t[i]))) { ++i; ++digits; }
    if (i < n && t[i] == '.') {
        ++i;
        while (i < n && std::isdigit(static_cast<unsigned char>(t[i]))) { ++i; ++digits; }
    }
    if (digits == 0)
        return std::nullopt;
    // An exponent mark must be followed by at least one digit: "1e-3" passes, "1e" and "1e+" do
    // not, although strtold alone would read the 1 and stop there.
    if (i < n && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < n && (t[i] == '+' || t[i] == '-'))
            ++i;
        int expDigits = 0;
        while (i < n && std::isdigit(static_cast<unsigned char>(t[i]))) { ++i; ++expDigits; }
        if (expDigits == 0)
            return std::nullopt;
    }
    // The scan must have used up the whole text. For "0x1p3" it stops at index 1, so the
    // hexadecimal form that strtold accepts is turned away before the call.
    if (i != n)
        return std::nullopt;
    char *end = nullptr;
    // strtold takes its decimal point from the C locale, and the check of end catches a conversion
    // that stopped early. Overflow is not an error here: "1e99999" comes back as infinity, which
    // callers have to deal with.
    const long double v = std::strtold(t.constData(), &end);
    if (end != t.constData() + n)
        return std::nullopt;
    return v;
}

// The two words are tried first, then any number, where nonzero means true, so "0.5" is true and
// "-0" false. The default is used just when neither reading works. Case-insensitive comparison
// folds Unicode letters too, so a long s matches the s of "false".
bool RefBool(const QString &text, bool def)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    if (auto v = RefFloat(t))
        return *v != 0;
    return def;
}

// The limit 0x1.ffffffp+127 lies halfway between the largest finite float and 2^128. A tie would
// round up to infinity, hence >= and not >. "3.4028235e38" is below it and becomes the largest
// float; "3.40282357e38" is above it and gives the default. The isfinite test takes care of texts
// that overflowed long double already.
float RefSingle(const QString &text, float def)
{
    if (text.isEmpty())
        return def;
    const auto v = RefFloat(text);
    if (!v)
        return def;
    // Whatever would not round to a finite single is unreadable.
    if (!std::isfinite(*v) || std::fabs(*v) >= 0x1.ffffffp+127L)
        return def;
    return static_cast<float>(*v);
}

// Returns 0 to 15, or -1 for a character that is no hexadecimal digit, so a caller can test for a
// negative result.
int RefHex(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return -1;
}

// Decoding is all or nothing: one bad escape, or bytes that are not valid UTF-8 at the end,
// returns the original text untouched. Bytes are collected first and decoded together because one
// character can span several escapes, as in "caf%C3%A9".
QString RefUrlDecode(const QString &text)
{
    QByteArray bytes;
    for (int i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'%') {
            // A doubled percent sign stands for one. This must come before the hexadecimal branch,
            // which would take the second '%' for a bad digit and give up on the whole text.
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('%')) {
                bytes.append('%');
                ++i;
                continue;
            }
            // Two characters must follow the '%'. In "%4" the size is 2 and i is 0, so 0 + 2 >= 2
            // and the text is returned as it was.
            if (i + 2 >= text.size())
                return text;
            const int hi = RefHex(text[i + 1].unicode()), lo = RefHex(text[i + 2].unicode());
            if (hi < 0 || lo < 0)
                return text;
            bytes.append(static_cast<char>(hi * 16 + lo));
            // Skips the two digits; the loop's own increment steps past the '%'.
            i += 2;
        } else if (c == u'+') {
            bytes.append(' ');
        } else if (c < 128) {
            bytes.append(static_cast<char>(c));
        } else {
            int n = 1;
            // Both halves of a surrogate pair have to be converted in one call, since neither half
            // has a UTF-8 form by itself. The index then moves on by the extra unit.
            if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                n = 2;
            bytes.append(text.mid(i, n).toUtf8());
            i += n - 1;
        }
    }
    // Stateless makes a sequence cut off at the end count as an error. Otherwise the decoder would
    // hold the lone byte of "%C3" back for a next call and hasError() would stay false.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() returns a lazy object, and the conversion runs when it is assigned to a QString.
    // The type must therefore be spelled out and the line must stand before hasError(), which has
    // nothing to report until then.
    QString decoded = decoder.decode(bytes);
    if (decoder.hasError())
        return text;
    return decoded;
}

// ---- inputs ---------------------------------------------------------------------
const char *const kOddInputs[] = {
    "", " ", "\t", "0", "-0", "+0", "00", "1", "-1", "+1", "12", " 7 ", "\t7\n", "\v7\f", "\r-3\r", "12abc",
    "abc", "1.5", "-1.5", ".5", "5.", ".", "-", "+", "+-1", "--1", "-+1", "1e3", "1E3", "1e+3", "1e-3", "1e", "1e+",
    "e3", ".e3", "1.5e2.5", "1,5", "2,5", "1 000", "5 5", "- 1", "1_000", "0x1F", "0X1f", "0x", "0x ", "0xG", "$1F",
    "$1f", "-$1F", "+$1F", "$", "$ 1F", "$+1F", "$-1", " $7FFFFFFF ", "$FFFFFFFF", "0xFFFFFFFF", "$100000000",
    "$FFFFFFFFFFFFFFFF", "-0x8000000000000000", "$10000000000000000", "inf", "-inf", "INF", "nan", "NaN",
    "Infinity", "0x1p3", "1e40", "-1e40", "3.4028235e38", "3.4028236e38", "3.40282357e38", "1e300", "1e-300",
    "1e-45", "1e-46", "1e4000", "-1e4000", "1e99999", "-1e99999", "1e-99999", "0e99999", "1e999999999999999999999",
    "2147483647", "2147483648", "-2147483648", "-2147483649", "4294967295", "4294967296", "-4294967296",
    "9223372036854775807", "9223372036854775808", "-9223372036854775808", "-9223372036854775809",
    "18446744073709551615", "18446744073709551616", "99999999999999999999999", "000000000000000000000000000012",
    "-0000000000000000000000000000000000000000000000009", "0.100000001490116", "0.1", "0.2", "0.3", "1.1",
    "123456789012345678901234567890", "1234567890123456789", "12345678901234567890", "9999999999999999999",
    "0.000000000000000000000000000001", "1.7976931348623157e308", "4.9406564584124654e-324",
    "100000000000000000000000000000000000.5", "0.30000000000000000000000000000000000001", "1.00000000000000000000",
    "1000000000000000000000000000", "1e27", "1e28", "1e-27", "1e-28", "123.456e-25", "9.999999999999999999e27",
    "true", "TRUE", "True", "tRuE", " true ", "\ttrue\n", "false", "False", "FALSE", " false", "yes", "no", "t", "f",
    "truee", "ttrue", "1.0", "0.0", "-0.0", "0.000", "#FF0000", "#80FF0000", "#ff0000", "#GG", "# FF0000",
    " #FF0000 ", "#", "#12345", "#123456789", "-16777216", "4278190080", "-2147483648", "\x1f" "5", "5\x7f",
    "\xc2\xa0" "5", "5\xc2\xa0", "\xc2\x85" "5", "\xe3\x80\x80" "5", "\xe2\x80\x83" "7\xe2\x80\x83",
    "\xe2\x80\x8b" "5", "\xef\xbc\x95", "\xd9\xa1", "fal\xc5\xbf" "e", "tru\xc3\xa9", "\xff\xfe", "\xc3\xa9",
    "\xc3", "1\xc3", "\xe2\x80\xa8" "1", "alignleft", "ALIGNRIGHT", " AlignHCenter ", "AlignLeftx", "Align",
    "\xe2\x84\xaa", "alignjustify", "100%", "a+b", "%41%42", "%4", "%%", "%zz", "50%25", "caf%C3%A9", "%C3",
    "plain text", "\xf0\x9f\x98\x80 smile", "\xed\xa0\x80", "a%2Bb", "+", "++",
};

// Builds the fixed odd cases followed by three random groups. The seed is constant and mt19937 is
// fully specified by the standard, so a failing input turns up again on the next run.
std::vector<std::string> Inputs()
{
    std::vector<std::string> out(std::begin(kOddInputs), std::end(kOddInputs));
    std::mt19937 rng(20);
    // Numbers as files hold them, and longer or far-out ones.
    for (int k = 0; k < 4000; ++k) {
        std::string s;
        if (rng() % 4 == 0)
            s += rng() % 2 ? '-' : '+';
        // Zero to eleven digits. With zero, the result may be a bare sign, a lone point or an
        // empty string, which are inputs worth having too.
        const int intDigits = int(rng() % 12);
        for (int i = 0; i < intDigits; ++i)
            s += char('0' + rng() % 10);
        if (rng() % 2) {
            s += '.';
            // One number in three may have up to 29 decimals, the others up to 16, so some carry
            // more digits than a double can hold.
            const int frac = int(rng() % (k % 3 == 0 ? 30 : 17));
            for (int i = 0; i < frac; ++i)
                s += char('0' + rng() % 10);
        }
        // The exponent runs from -45 to 44, which reaches past both ends of the float range. The
        // cast to int comes before the subtraction, as unsigned arithmetic would wrap below zero.
        if (rng() % 3 == 0)
            s += "e" + std::to_string(int(rng() % 90) - 45);
        out.push_back(s);
    }
    // Single-precision values written the program's way.
    for (int k = 0; k < 2000; ++k) {
        // Random bit patterns spread over all float exponents, subnormals included, where random
        // decimal digits would cluster. NaN and infinity patterns are dropped.
        const float f = std::bit_cast<float>(quint32(rng()));
        if (std::isfinite(f))
            out.push_back(FloatToStrInv(f).toStdString());
    }
    // Short strings from the characters that matter.
    static const char kAlphabet[] = " +-.eE0123456789xX$#aftrueTRUEFALS,\t%2B";
    // Strings of zero to eight characters. The "- 1" on sizeof leaves out the terminating zero,
    // which would otherwise cut a string short once it is read through c_str().
    for (int k = 0; k < 6000; ++k) {
        std::string s;
        const int n = int(rng() % 9);
        for (int i = 0; i < n; ++i)
            s += kAlphabet[rng() % (sizeof kAlphabet - 1)];
        out.push_back(s);
    }
    return out;
}

// Two missing values are the same. The sign is compared separately because -0 == 0 holds, and a
// reader that lost the minus would go unnoticed.
bool SameLongDouble(const std::optional<long double> &a, const std::optional<long double> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || (*a == *b && std::signbit(*a) == std::signbit(*b));
}

} // namespace

TEST(Utf8ValueForms, ReadsEveryInputAsTheQStringReadersDid)
{
    const std::vector<std::string> inputs = Inputs();
    const QMetaEnum align = QMetaEnum::fromType<Qt::Alignment>();
    // Built once and used for all inputs, so the loop also shows that repeated lookups on one
    // object agree with the one-off function.
    const TEnumNames alignNames(align);
    pugi::xml_document doc;
    pugi::xml_node n = doc.append_child("n");
    pugi::xml_attribute a = n.append_attribute("v");
    pugi::xml_node child = n.append_child("c");
    for (const std::string &in : inputs) {
        const char *s = in.c_str();
        // Malformed bytes become replacement characters here, so for inputs such as "\xff\xfe" the
        // UTF-8 readers are held to what the QString readers make of that replaced text.
        const QString q = QString::fromUtf8(s);
        SCOPED_TRACE("input \"" + in + "\"");
        ASSERT_TRUE(SameLongDouble(TryUtf8ToFloatInv(s), RefFloat(q)));
        ASSERT_TRUE(SameLongDouble(TryStrToFloatInv(q), RefFloat(q)));
        // Both defaults are needed: with one alone, an unreadable text could not be told from a
        // text that really says the same as the default.
        for (bool def : {false, true}) {
            ASSERT_EQ(Utf8ToBoolDef(s, def), RefBool(q, def));
            ASSERT_EQ(StrToBoolDef(q, def), RefBool(q, def));
        }
        // Integers, colours and enum names have no reference reader above; they are compared with
        // the QString functions themselves.
        ASSERT_EQ(Utf8ToIntDef(s, -77), StrToIntDef(q, -77));
        ASSERT_EQ(Utf8ToInt64Def(s, -77), StrToInt64Def(q, -77));
        ASSERT_EQ(XmlUtf8ToColorDef(s, 0x12345678u), XmlStrToColorDef(q, 0x12345678u));
        ASSERT_EQ(EnumValueFromUtf8Name(align, s), EnumValueFromName(align, q));
        ASSERT_EQ(alignNames.ValueOf(s), EnumValueFromName(align, q));
        const QString decoded = URLDecodeSafe(q), reference = RefUrlDecode(q);
        ASSERT_EQ(decoded, reference);
        // A null and an empty QString compare equal, so nullness needs a check of its own.
        ASSERT_EQ(decoded.isNull(), reference.isNull());

        // Through the element helpers, as an attribute and as a child's text.
        a.set_value(s);
        child.text().set(s);
        const float ref = RefSingle(q, -3.5f);
        // Compared as bits so that -0 and 0 count as different, which == would hide.
        ASSERT_EQ(std::bit_cast<quint32>(XmlGetAttrFloat(n, "v", -3.5f)), std::bit_cast<quint32>(ref));
        ASSERT_EQ(std::bit_cast<quint32>(XmlGetChildFloat(n, "c", -3.5f)), std::bit_cast<quint32>(ref));
        ASSERT_EQ(std::bit_cast<quint32>(XmlAttrFloat(a, -3.5f)), std::bit_cast<quint32>(ref));
        for (bool def : {false, true}) {
            ASSERT_EQ(XmlGetAttrBool(n, "v", def), RefBool(q, def));
            ASSERT_EQ(XmlGetChildBool(n, "c", def), RefBool(q, def));
        }
        ASSERT_EQ(XmlGetAttrInt(n, "v", 5), StrToIntDef(q, 5));
        ASSERT_EQ(XmlGetAttrInt64(n, "v", 5), StrToInt64Def(q, 5));
        ASSERT_EQ(XmlGetChildInt(n, "c", 5), StrToIntDef(q, 5));
        ASSERT_EQ(XmlGetChildInt64(n, "c", 5), StrToInt64Def(q, 5));
        // Besides the equal string, this tries one character more, one fewer, a null string and
        // unrelated text. The expected answer is QString's own ==, under which a null string
        // equals an empty one.
        for (const QString &other : {q, q + QLatin1Char('x'), q.left(q.size() - 1), QString(), QStringLiteral("1"),
                                     QString::fromUtf8("\xc3\xa9")})
            ASSERT_EQ(XmlUtf8Equals(s, other), q == other) << other.toStdString();
        // The attribute and the child exist, so even an empty input must come back as itself and
        // not as "d".
        ASSERT_EQ(XmlGetAttrStr(n, "v", QStringLiteral("d")), q);
        ASSERT_EQ(XmlGetChildStr(n, "c", QStringLiteral("d")), q);
    }
}

TEST(Utf8ValueForms, MissingValuesGiveTheDefaultAndSomeResultsArePinned)
{
    pugi::xml_document doc;
    pugi::xml_node n = doc.append_child("n");
    // An attribute that exists with an empty value, next to a child without text: numbers treat
    // these like missing ones, strings do not.
    n.append_attribute("e");
    n.append_child("empty");
    EXPECT_EQ(XmlGetAttrFloat(n, "missing", 2.5f), 2.5f);
    EXPECT_EQ(XmlGetAttrFloat(n, "e", 2.5f), 2.5f);
    EXPECT_EQ(XmlAttrFloat(pugi::xml_attribute(), 2.5f), 2.5f);
    EXPECT_EQ(XmlGetChildFloat(n, "missing", 2.5f), 2.5f);
    EXPECT_EQ(XmlGetChildFloat(n, "empty", 2.5f), 2.5f);
    EXPECT_EQ(XmlTextFloat(pugi::xml_node(), 2.5f), 2.5f);
    EXPECT_TRUE(XmlGetAttrBool(n, "missing", true));
    EXPECT_FALSE(XmlTextBool(pugi::xml_node(), false));
    EXPECT_EQ(XmlGetAttrInt(n, "e", 9), 9);
    EXPECT_EQ(XmlTextInt(pugi::xml_node(), 9), 9);
    // Strings: an existing empty value is "", only a missing one the default.
    EXPECT_EQ(XmlGetAttrStr(n, "e", QStringLiteral("d")), QString());
    EXPECT_EQ(XmlGetAttrStr(n, "missing", QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(XmlAttrStr(pugi::xml_attribute(), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(XmlGetChildStr(n, "empty", QStringLiteral("d")), QString());
    EXPECT_EQ(XmlTextStr(pugi::xml_node(), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(Utf8ToIntDef(nullptr, 4), 4);
    EXPECT_FALSE(TryUtf8ToFloatInv(nullptr));

    // A few results worth seeing at a glance.
    EXPECT_EQ(Utf8ToIntDef(" -12 ", 0), -12);
    // Eight hexadecimal digits are taken as a 32-bit pattern, so all bits set reads as -1, whereas
    // the decimal 2147483648 on the next line is out of range and gives the default.
    EXPECT_EQ(Utf8ToIntDef("$FFFFFFFF", 0), -1);
    EXPECT_EQ(Utf8ToIntDef("2147483648", 3), 3);
    EXPECT_EQ(Utf8ToInt64Def("-9223372036854775808", 0), std::numeric_limits<qint64>::min());
    EXPECT_EQ(XmlUtf8ToSingle("0.100000001490116", 0), 0.1f);
    // 1e40 fits a double but not a float, 1e309 passes the double range, and 1e99999 passes long
    // double as well. All three must give the default and not infinity.
    EXPECT_EQ(XmlUtf8ToSingle("1e40", 7), 7.0f);
    EXPECT_EQ(XmlUtf8ToSingle("1e99999", 7), 7.0f);
    EXPECT_EQ(XmlUtf8ToSingle("1e309", 7), 7.0f);
    EXPECT_EQ(XmlUtf8ToSingle("3.4028235e38", 7), std::numeric_limits<float>::max());
    EXPECT_EQ(XmlUtf8ToSingle("3.40282357e38", 7), 7.0f);
    EXPECT_TRUE(std::signbit(XmlUtf8ToSingle("-0", 7)));
    EXPECT_TRUE(Utf8ToBoolDef(" tRUe ", false));
    EXPECT_TRUE(Utf8ToBoolDef("0.5", false));
    EXPECT_FALSE(Utf8ToBoolDef("fal\xc5\xbf" "e", true)); // a long s folds to "s"
    EXPECT_TRUE(Utf8ToBoolDef("\xc2\xa0" "1", false));     // a no-break space is a blank
    // Six digits leave the alpha out, and the result is opaque: FF is put in front of FF0000.
    EXPECT_EQ(XmlUtf8ToColorDef("#FF0000", 0), 0xFFFF0000u);
    EXPECT_EQ(XmlUtf8ToColorDef("-1", 0), 0xFFFFFFFFu);
    EXPECT_EQ(EnumValueFromUtf8Name(QMetaEnum::fromType<Qt::Alignment>(), " alignright "), int(Qt::AlignRight));
    // Names that begin other names, differ only in case or by one letter at the end.
    const QMetaEnum align = QMetaEnum::fromType<Qt::Alignment>();
    for (const char *name : {"AlignLeft", "alignleft", "ALIGNLEADING", "AlignLef", "AlignLeftX", "AlignLeftt", "Align",
                             "AlignHorizontal_Mask", "alignhorizontal_mas", " AlignTop\t", "AlignTo p", "", " ", "A",
                             "AlignAbsolute", "AlignVCenter", "AlignVCente", "AlignVCenterr"})
    {
        EXPECT_EQ(EnumValueFromUtf8Name(align, name), EnumValueFromName(align, QString::fromUtf8(name))) << name;
        EXPECT_EQ(TEnumNames(align).ValueOf(name), EnumValueFromName(align, QString::fromUtf8(name))) << name;
    }
    // An invalid QMetaEnum has no keys; both lookups must cope with that and give the same answer.
    EXPECT_EQ(TEnumNames(QMetaEnum()).ValueOf("AlignLeft"), EnumValueFromUtf8Name(QMetaEnum(), "AlignLeft"));
}

TEST(Utf8ValueForms, TextWithNothingToDecodeComesBackUnchanged)
{
    const QString plain = QString::fromUtf8("caption \xc3\xa9\xf0\x9f\x98\x80"); // on the heap: shared when handed back
    const QString decoded = URLDecodeSafe(plain);
    EXPECT_EQ(decoded, plain);
    // Equality would also hold for a copy. This asserts that the very same string data is handed
    // back.
    EXPECT_TRUE(decoded.isSharedWith(plain));
    EXPECT_EQ(URLDecodeSafe(QStringLiteral("a+b%21")), QStringLiteral("a b!"));
    // One string is null, the other empty but not null; whichever nullness the reference gives is
    // expected for each.
    for (const QString &empty : {QString(), QString(QLatin1String(""))}) {
        EXPECT_EQ(URLDecodeSafe(empty).isNull(), RefUrlDecode(empty).isNull());
        EXPECT_TRUE(URLDecodeSafe(empty).isEmpty());
    }
    // An unpaired surrogate cannot come from valid UTF-8, so the shared input list does not supply
    // it and it is built by hand here.
    const QString lone = QString(QChar(0xD800)) + QLatin1Char('x');
    EXPECT_EQ(URLDecodeSafe(lone), RefUrlDecode(lone));
}

TEST(Utf8ValueForms, OnePassFindsWhatTheLookupsByNameFind)
{
    pugi::xml_document doc;
    // parse_pi is required because pugixml's default options discard processing instructions, and
    // the last part of the test depends on <?links pi?> being in the tree.
    ASSERT_TRUE(doc.load_string(R"(<n x="1" xy="2" y="3" x="4" caption="c" capt="d" zOrder="5">)"
                                R"(text<a/><b>1</b><?links pi?><ab/><a>second</a><links/><b2/></n>)",
                                pugi::parse_default | pugi::parse_pi));
    const pugi::xml_node n = doc.child("n");
    const TXmlNameSet attrs{"x", "y", "caption", "zOrder", "missing", "xy"};
    pugi::xml_attribute a[6];
    // Slot i of the array receives the attribute for name i of the set, so the array needs as many
    // elements as the set has names. The slot of "missing" stays a null attribute, equal to what
    // attribute() returns.
    XmlCollectAttrs(n, attrs, a);
    for (int i = 0; i < attrs.Size(); ++i) {
        const char *name[] = {"x", "y", "caption", "zOrder", "missing", "xy"};
        EXPECT_EQ(a[i], n.attribute(name[i])) << name[i];
    }
    EXPECT_STREQ(a[0].value(), "1"); // the first of two
    EXPECT_EQ(attrs.IndexOf(""), -1);
    EXPECT_EQ(attrs.IndexOf("xyz"), -1);
    EXPECT_EQ(attrs.IndexOf("captio"), -1);

    // Names sharing their first bytes, one- and two-byte names, names whose
    // chains meet, a repeated name (the first wins), and near misses of each.
    const char *many[] = {"controlID", "controlTypeID", "caption", "canMove", "c", "co", "color", "h", "horizontalScrollbarShow",
                          "horizontalScrollbarProgress", "A", "aA", "B", "bA", "\xC3\xA9t\xC3\xA9", "co", "x"};
    const TXmlNameSet set{"controlID", "controlTypeID", "caption", "canMove", "c", "co", "color", "h", "horizontalScrollbarShow",
                          "horizontalScrollbarProgress", "A", "aA", "B", "bA", "\xC3\xA9t\xC3\xA9", "co", "x"};
    // The repeated "co" still counts, giving 17 names, although looking it up yields its first
    // position.
    ASSERT_EQ(set.Size(), int(std::size(many)));
    for (int i = 0; i < int(std::size(many)); ++i) {
        // A linear search supplies the expected index. For the second "co", at index 15, it finds
        // 5.
        const int first = int(std::find_if(std::begin(many), std::end(many),
                                           [&](const char *m) { return std::strcmp(m, many[i]) == 0; }) -
                              std::begin(many));
        EXPECT_EQ(set.IndexOf(many[i]), first) << many[i];
        const QByteArray name(many[i]);
        // Near misses are one character longer, shorter or different in case. Some are listed
        // names themselves, as "co" shortened is "c", so the condition below leaves those out.
        for (const QByteArray &miss : {name + "x", name.chopped(1), "z" + name, name.toUpper() + "Q"})
            if (std::find_if(std::begin(many), std::end(many), [&](const char *m) { return miss == m; }) == std::end(many))
                EXPECT_EQ(set.IndexOf(miss.constData()), -1) << miss.constData();
    }

    const TXmlNameSet kids{"a", "b", "ab", "c"};
    pugi::xml_node k[4];
    // False here, since the only processing instruction is named "links", which this set does not
    // ask for.
    EXPECT_FALSE(XmlCollectChildren(n, kids, k));
    for (const char *name : {"a", "b", "ab", "c"})
        EXPECT_EQ(k[kids.IndexOf(name)], XmlFindChild(n, name)) << name;
    EXPECT_STREQ(k[0].text().get(), ""); // the first <a/>, not the second
    // A processing instruction named like a wanted child is reported: child() would pick it.
    const TXmlNameSet withLinks{"links"};
    pugi::xml_node l[1];
    EXPECT_TRUE(XmlCollectChildren(n, withLinks, l));
    EXPECT_EQ(l[0], XmlFindChild(n, "links"));
    // child() goes by name whatever the node type, and the instruction stands before the <links/>
    // element, so it is the one found.
    EXPECT_EQ(n.child("links").type(), pugi::node_pi);
    // Nothing to find in an empty node.
    pugi::xml_node none[4];
    EXPECT_FALSE(XmlCollectChildren(pugi::xml_node(), kids, none));
    EXPECT_FALSE(none[0]);
}
