/*
 * Turns Qt values into XML attribute text and back, and rewrites an element in place through two
 * cursors, one over its attributes and one over its child nodes. A write that matches the name
 * under its cursor reuses that node and moves on; a mismatch drops it and all that follow, and
 * later writes append, so reuse depends on a steady writing order. On the reading side a quick
 * parse takes the common forms and hands the rest to the general conversions. The parsers return
 * nullopt for unreadable text, which the bool, integer and rectangle readers turn into a default.
 * The scratch buffer and the name cache are per thread, so they need no lock.
 */
#include "UZorvInteractiveXmlForms.h"

#include <foundation/HalvikSystemUtils.h>
#include <foundation/UXmlNodeHelper.h>
#include <foundation/ZvValueForms.h>

#include <charconv>
#include <cmath>
#include <string_view>
#include <unordered_map>
#include <cstring>

namespace ZvInteractiveXml {

namespace {

/** Characters the URL form keeps as they are. */
bool IsSafe(char16_t c)
{
    // '%' and '+' must stay out of this set: DecodedStr takes a text without them as already
    // decoded, so a text written unencoded has to hold neither.
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'!'
        || c == u'$' || c == u'\'' || c == u'(' || c == u')' || c == u'*' || c == u'-' || c == u'.' || c == u'_'
        || c == u'@';
}

/** The text as ASCII bytes into buf; false when it holds anything else. */
bool ToAscii(const QString &s, std::string &buf)
{
    // On false the buffer is left partly filled, so the caller must not use it then.
    const qsizetype n = s.size();
    buf.resize(static_cast<size_t>(n));
    const char16_t *p = reinterpret_cast<const char16_t *>(s.constData());
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i] >= 0x80)
            return false;
        buf[static_cast<size_t>(i)] = static_cast<char>(p[i]);
    }
    return true;
}

// One buffer per thread that keeps its capacity between calls. The next call on the same thread
// overwrites it, so its content must be handed on at once.
std::string &Scratch()
{
    thread_local std::string buf;
    return buf;
}

} // namespace

void TElementWriter::Attr(const char *AName, const char *AValue, size_t ALength)
{
    // FAttr is the first old attribute not yet matched. With old attributes A, B, C and writes of
    // A then C, A is kept, B fails the name test, B and C are both removed, and C is appended
    // anew. Dropping the whole rest keeps the written order and leaves no second C behind.
    if (FAttr) {
        if (std::strcmp(FAttr.name(), AName) == 0) {
            const char *old = FAttr.value();
            if (std::strncmp(old, AValue, ALength) != 0 || old[ALength] != 0)
                FAttr.set_value(AValue, ALength);
            FAttr = FAttr.next_attribute();
            return;
        }
        while (FAttr) {
            // The successor is fetched first, because removing an attribute ends the life of its
            // handle.
            const pugi::xml_attribute next = FAttr.next_attribute();
            FNode.remove_attribute(FAttr);
            FAttr = next;
        }
    }
    FNode.append_attribute(AName).set_value(AValue, ALength);
}

void TElementWriter::Attr(const char *AName, const QString &AValue)
{
    // Most values are written back unchanged: compare before converting.
    if (FAttr && std::strcmp(FAttr.name(), AName) == 0) {
        // The cast makes a zero character wrap to 0xFFFF, so only 1 to 0x7F pass. As no zero
        // passes, the end of the old text counts as a difference and the loop cannot run beyond
        // it. When the texts differ, the cursor stays put and the raw overload below does the
        // matching.
        const char *old = FAttr.value();
        const char16_t *p = reinterpret_cast<const char16_t *>(AValue.constData());
        const qsizetype n = AValue.size();
        qsizetype i = 0;
        while (i < n && static_cast<char16_t>(p[i] - 1) < 0x7F && old[i] == static_cast<char>(p[i]))
            ++i;
        if (i == n && old[n] == 0) {
            FAttr = FAttr.next_attribute();
            return;
        }
    }
    std::string &buf = Scratch();
    if (ToAscii(AValue, buf)) {
        Attr(AName, buf.data(), buf.size());
    } else {
        const QByteArray u = AValue.toUtf8();
        Attr(AName, u.constData(), static_cast<size_t>(u.size()));
    }
}

void TElementWriter::AttrInt(const char *AName, qint64 AValue)
{
    // The longest value, the lowest 64-bit one, takes 20 characters with its sign. to_chars writes
    // no terminator, hence the explicit length.
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, AValue);
    Attr(AName, buf, static_cast<size_t>(r.ptr - buf));
}

void TElementWriter::AttrUInt(const char *AName, quint64 AValue)
{
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, AValue);
    Attr(AName, buf, static_cast<size_t>(r.ptr - buf));
}

void TElementWriter::AttrEncoded(const char *AName, const QString &AValue)
{
    // A single character outside the plain set sends the whole text through the encoder.
    const char16_t *p = reinterpret_cast<const char16_t *>(AValue.constData());
    bool plain = true;
    for (qsizetype i = 0, n = AValue.size(); i < n && plain; ++i)
        plain = IsSafe(p[i]);
    if (plain)
        Attr(AName, AValue);
    else
        Attr(AName, URLEncodeSafe(AValue));
}

void TElementWriter::AttrFloat(const char *AName, double AValue)
{
    char buf[64];
    Attr(AName, buf, FloatToChars(AValue, buf));
}

void TElementWriter::AttrCoords(const char *AName, const QRectF &ARect)
{
    if (ARect.left() == 0 && ARect.top() == 0 && ARect.right() == 0 && ARect.bottom() == 0)
        Attr(AName, "(0,0,0,0)", 9);
    else
        Attr(AName, CoordsToStr(ARect));
}

pugi::xml_node TElementWriter::Child(const char *AName)
{
    // Old text or comment nodes count as a mismatch too. A reused child comes back with its former
    // attributes and children still in it; a writer of its own has to replace them.
    if (FChild) {
        if (FChild.type() == pugi::node_element && std::strcmp(FChild.name(), AName) == 0) {
            const pugi::xml_node reused = FChild;
            FChild = FChild.next_sibling();
            return reused;
        }
        while (FChild) {
            const pugi::xml_node next = FChild.next_sibling();
            XmlRemoveNode(FChild);
            FChild = next;
        }
    }
    return FNode.append_child(AName);
}

void TElementWriter::Finish()
{
    // Both cursors are null afterwards, so the run from the destructor removes nothing more after
    // an explicit call, and what is appended in between stays.
    while (FAttr) {
        const pugi::xml_attribute next = FAttr.next_attribute();
        FNode.remove_attribute(FAttr);
        FAttr = next;
    }
    while (FChild) {
        const pugi::xml_node next = FChild.next_sibling();
        XmlRemoveNode(FChild);
        FChild = next;
    }
}

size_t FloatToChars(double AValue, char *ABuf)
{
    // The shortest text that reads back as the value has the same digits as
    // the 15-digit form whenever it has at most 15 of them; "%G" writes plain
    // decimals for exponents from -5 to 14.
    const double mag = std::fabs(AValue);
    // Catches negative zero as well, which is thus written without a sign.
    if (AValue == 0) {
        ABuf[0] = '0';
        return 1;
    }
    // NaN and infinities fail this range test and go to the general conversion at the end.
    if (mag >= 1e-4 && mag < 1e15) {
        const auto r = std::to_chars(ABuf, ABuf + 32, AValue, std::chars_format::fixed);
        if (r.ec == std::errc()) {
            // Counts significant digits: 0.05 has one, 12.5 has three. The sum 0.1 + 0.2 prints as
            // 0.30000000000000004, which has 17, so it is left to the rounding conversion below.
            int digits = 0;
            bool leading = true;
            for (const char *p = ABuf; p < r.ptr; ++p) {
                if (*p < '0' || *p > '9')
                    continue;
                if (leading && *p == '0')
                    continue;
                leading = false;
                ++digits;
            }
            // Trailing zeros of an integer part count as digits above; they are exact.
            if (digits <= 15)
                return static_cast<size_t>(r.ptr - ABuf);
        }
    }
    const QByteArray slow = FloatToStrInv(AValue).toLatin1();
    std::memcpy(ABuf, slow.constData(), static_cast<size_t>(slow.size()));
    return static_cast<size_t>(slow.size());
}

QString CoordsToStr(const QRectF &ARect)
{
    // Room for 64 characters per number, plus two brackets and three commas.
    char buf[4 * 64 + 8];
    size_t n = 0;
    buf[n++] = '(';
    const double v[4] = {ARect.left(), ARect.top(), ARect.right(), ARect.bottom()};
    for (int i = 0; i < 4; ++i) {
        if (i > 0)
            buf[n++] = ',';
        n += FloatToChars(v[i], buf + n);
    }
    buf[n++] = ')';
    return QString::fromLatin1(buf, static_cast<qsizetype>(n));
}


QString AttrStr(pugi::xml_attribute AAttr)
{
    // pugixml gives an empty text for a null attribute, so a missing and an empty one both read as
    // a null QString.
    const char *v = AAttr.value();
    return *v ? QString::fromUtf8(v) : QString();
}

QString AttrStr(pugi::xml_node ANode, const char *AName) { return AttrStr(ANode.attribute(AName)); }

QString DecodedStr(const char *v)
{
    if (!*v)
        return QString();
    if (!std::strpbrk(v, "%+"))
        return QString::fromUtf8(v);
    return URLDecodeSafe(QString::fromUtf8(v));
}

QString AttrDecoded(pugi::xml_attribute AAttr) { return DecodedStr(AAttr.value()); }

QString AttrDecoded(pugi::xml_node ANode, const char *AName) { return AttrDecoded(ANode.attribute(AName)); }

QString NameStr(const char *AText)
{
    if (!*AText)
        return QString();
    // The length limit here and the entry limit below together bound the memory the cache can
    // hold.
    const size_t n = std::strlen(AText);
    if (n > 40)
        return QString::fromUtf8(AText, static_cast<qsizetype>(n));
    // A small cache per thread; it stops growing at a few hundred names, so
    // odd files cost only the plain conversion.
    struct THash
    {
        using is_transparent = void;
        // With the transparent hash and comparison, a lookup works on the view and allocates no
        // std::string; only a new entry copies the key.
        size_t operator()(std::string_view v) const { return std::hash<std::string_view>()(v); }
    };
    thread_local std::unordered_map<std::string, QString, THash, std::equal_to<>> cache;
    const std::string_view key(AText, n);
    const auto it = cache.find(key);
    if (it != cache.end())
        return it->second;
    QString s = QString::fromUtf8(AText, static_cast<qsizetype>(n));
    if (cache.size() < 512)
        cache.emplace(std::string(key), s);
    return s;
}

std::optional<qint32> ParseInt32(const char *AText)
{
    const size_t n = std::strlen(AText);
    qint32 v = 0;
    // The whole text must be consumed: "12x" stops early and an overflow sets an error, and both
    // fall through to the lenient reading.
    const auto r = std::from_chars(AText, AText + n, v);
    if (r.ec == std::errc() && r.ptr == AText + n && n > 0)
        return v;
    // The lenient forms (blanks, "+", hexadecimal) take the slow road.
    const QString t = QString::fromUtf8(AText, static_cast<qsizetype>(n));
    // Two different defaults reveal failure: unreadable text gives 0 and 1, which differ, while a
    // readable one gives the same number twice, even when that number is 0 or 1.
    const qint32 a = StrToIntDef(t, 0), b = StrToIntDef(t, 1);
    if (a != b)
        return std::nullopt;
    return a;
}

std::optional<qint64> ParseInt64(const char *AText)
{
    const size_t n = std::strlen(AText);
    qint64 v = 0;
    const auto r = std::from_chars(AText, AText + n, v);
    if (r.ec == std::errc() && r.ptr == AText + n && n > 0)
        return v;
    const QString t = QString::fromUtf8(AText, static_cast<qsizetype>(n));
    // The same test with two defaults as in ParseInt32.
    const qint64 a = StrToInt64Def(t, 0), b = StrToInt64Def(t, 1);
    if (a != b)
        return std::nullopt;
    return a;
}

std::optional<bool> ParseBool(const char *AText)
{
    if (std::strcmp(AText, "True") == 0)
        return true;
    if (std::strcmp(AText, "False") == 0)
        return false;
    // Other spellings are read with both defaults; the answers differ only when the text decided
    // nothing.
    const QString t = QString::fromUtf8(AText);
    const bool a = StrToBoolDef(t, false), b = StrToBoolDef(t, true);
    if (a != b)
        return std::nullopt;
    return a;
}

namespace {

/** ParseFloat of the text from ABegin to AEnd. */
std::optional<double> ParseFloatIn(const char *ABegin, const char *AEnd)
{
    // The plain form ("-12.5", "3E-5") without the detour through QString;
    // anything else (blanks, "+") takes the general road.
    const char *p = ABegin;
    // Demanding a digit after the sign keeps words such as "inf" and "nan", which from_chars would
    // accept, out of the quick path.
    const bool negative = p < AEnd && *p == '-';
    if (negative)
        ++p;
    if (p < AEnd && *p >= '0' && *p <= '9') {
        // Whole numbers of up to 15 digits (most coordinates) are exact in a
        // double: the value itself, as the general reading gives it ("-0" too).
        if (AEnd - p <= 15) {
            // At most 999999999999999, so neither the integer nor the double loses anything.
            // "12.5" stops at the point and goes on to from_chars, which starts again at the sign.
            qint64 whole = 0;
            const char *q = p;
            while (q < AEnd && *q >= '0' && *q <= '9')
                whole = whole * 10 + (*q++ - '0');
            if (q == AEnd) {
                const double v = static_cast<double>(whole);
                return negative ? -v : v;
            }
        }
        double v = 0;
        const auto r = std::from_chars(ABegin, AEnd, v, std::chars_format::general);
        if (r.ec == std::errc() && r.ptr == AEnd)
            return v;
    }
    // A number no double holds (past its range) reads as text that is no number: an
    // infinity would be written as a word no reader takes.
    return TryStrToDoubleInv(QString::fromUtf8(ABegin, static_cast<qsizetype>(AEnd - ABegin)));
}

} // namespace

std::optional<double> ParseFloat(const char *AText)
{
    return ParseFloatIn(AText, AText + std::strlen(AText));
}

bool AttrBool(pugi::xml_attribute AAttr, bool ADefault)
{
    if (!AAttr)
        return ADefault;
    return ParseBool(AAttr.value()).value_or(ADefault);
}

bool AttrBool(pugi::xml_node ANode, const char *AName, bool ADefault)
{
    return AttrBool(ANode.attribute(AName), ADefault);
}

qint32 AttrInt(pugi::xml_attribute AAttr, qint32 ADefault)
{
    if (!AAttr)
        return ADefault;
    return ParseInt32(AAttr.value()).value_or(ADefault);
}

qint32 AttrInt(pugi::xml_node ANode, const char *AName, qint32 ADefault)
{
    return AttrInt(ANode.attribute(AName), ADefault);
}

std::optional<QRectF> StrToCoords(const char *AText)
{
    double v[4];
    int count = 0;
    const char *p = AText;
    const char *end = AText + std::strlen(AText);
    while (p < end) {
        // Brackets and commas are all plain separators and runs of them are skipped, so "1,2,3,4"
        // reads like "(1,2,3,4)".
        while (p < end && (*p == '(' || *p == ')' || *p == ','))
            ++p;
        if (p >= end)
            break;
        const char *start = p;
        while (p < end && *p != '(' && *p != ')' && *p != ',')
            ++p;
        // A fifth number rejects the text before it could be stored past the array.
        if (count == 4)
            return std::nullopt;
        // Read where it stands: no copy of each number.
        const auto f = ParseFloatIn(start, p);
        if (!f)
            return std::nullopt;
        v[count++] = *f;
    }
    if (count != 4)
        return std::nullopt;
    // The last two numbers are the right and bottom edges, not a size: "(10,20,110,70)" gives a
    // width of 100 and a height of 50.
    return QRectF(QPointF(v[0], v[1]), QPointF(v[2], v[3]));
}

QRectF AttrCoords(pugi::xml_attribute AAttr)
{
    // A missing attribute reads as empty text, finds no numbers and ends as the zero rectangle, so
    // callers cannot tell it from a stored "(0,0,0,0)".
    return StrToCoords(AAttr.value()).value_or(QRectF());
}

QRectF AttrCoords(pugi::xml_node ANode, const char *AName) { return AttrCoords(ANode.attribute(AName)); }

} // namespace ZvInteractiveXml
