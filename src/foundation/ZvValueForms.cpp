#include "ZvValueForms.h"
#include "ZvValueFormsChars.h"

#include <QStringList>

#include "HalvikError.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cerrno>
#include <limits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <clocale>
#include <locale.h>

namespace {

/** The exponent of a "%G" text in the file form: no "+", no leading zeros. Plain
 *  C formatting is locale-dependent only through LC_NUMERIC, which Qt
 *  applications leave at "C"; a "," is still turned into "." to be safe. */
std::size_t TidyExponent(char *ABuf, std::size_t ALength)
{
    std::replace(ABuf, ABuf + ALength, ',', '.');
    char *e = std::find(ABuf, ABuf + ALength, 'E');
    if (e == ABuf + ALength)
        return ALength;
    char *out = e + 1;
    const char *in = out;
    if (*in == '+')
        ++in;
    else if (*in == '-')
        *out++ = *in++;
    while (in[0] == '0' && in[1] != '\0')
        ++in;
    while (*in)
        *out++ = *in++;
    *out = '\0';
    return std::size_t(out - ABuf);
}

bool IsAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

} // namespace

/** The largest double whose 15-digit text reads back inside double's range: the
 *  doubles above it are written "1.79769313486232E308", which lies past the largest
 *  double and would read as an infinity. */
constexpr long double kLargestWrittenDouble = 1.79769313486231e308L;

QString FloatToStrInv(float value) { return FloatToStrInv(static_cast<long double>(WritableNumber(value))); }

std::size_t FloatToCharsInv(long double value, char (&buf)[64])
{
    auto put = [&](const char *AText) {
        const std::size_t n = std::strlen(AText);
        std::memcpy(buf, AText, n + 1);
        return n;
    };
    // Files hold numbers a double holds, and no reader takes "INF" or "NAN": what no
    // double holds is written as the nearest number that reads back as one (nothing
    // for NaN), never as a word a later read refuses along with all the file holds.
    if (value != value)
        return put("0");
    if (!(std::fabs(value) <= kLargestWrittenDouble))
        return put(value > 0 ? "1.79769313486231E308" : "-1.79769313486231E308");
    // A whole number below 1E15 is printed by "%.15LG" as its digits alone ("-0" as "0").
    if (std::fabs(value) < 1e15L && value == std::trunc(value)) {
        const auto [end, ec] = std::to_chars(buf, buf + sizeof buf - 1, static_cast<long long>(value));
        *end = '\0';
        return std::size_t(end - buf);
    }
    const int n = std::snprintf(buf, sizeof buf, "%.15LG", value);
    return TidyExponent(buf, std::size_t(std::clamp(n, 0, int(sizeof buf) - 1)));
}

QString FloatToStrInv(long double value)
{
    char buf[64];
    const std::size_t n = FloatToCharsInv(value, buf);
    return QString::fromLatin1(buf, qsizetype(n));
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The blanks QString::trimmed removes from ASCII text.
bool IsAsciiBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

/** [b, e) is the text without its surrounding blanks when it is all ASCII;
 *  false for text with any other byte (its blanks and letter cases are left
 *  to QString). A null text is "". */
bool AsciiTrimmed(const char *utf8, const char *&b, const char *&e)
{
    static const char kEmpty[] = "";
    const char *p = utf8 ? utf8 : kEmpty;
    const char *q = p;
    for (; *q; ++q)
        if (static_cast<unsigned char>(*q) >= 0x80)
            return false;
    while (p < q && IsAsciiBlank(*p))
        ++p;
    while (q > p && IsAsciiBlank(q[-1]))
        --q;
    b = p;
    e = q;
    return true;
}

/** ASCII letters compared without regard to case; other bytes exactly. */
bool SameAsciiNoCase(const char *a, const char *b, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = char(x + ('a' - 'A'));
        if (y >= 'A' && y <= 'Z')
            y = char(y + ('a' - 'A'));
        if (x != y)
            return false;
    }
    return true;
}

// Powers of ten that extended precision holds exactly (5^27 < 2^64).
constexpr long double kExactPow10[] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,
                                       1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L,
                                       1e20L, 1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L};

locale_t CNumericLocale()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return c;
}

/** Strict invariant parse of text without surrounding blanks: an optional
 *  sign, digits with at most one ".", an optional exponent. */
std::optional<long double> ParseFloatText(const char *b, const char *e)
{
    // Only digits, sign, one ".", and an exponent: strtold alone would accept
    // hex floats, "inf" and leading blanks in the middle.
    const char *p = b;
    if (p == e)
        return std::nullopt;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    // The value is mantissa * 10^scale while the mantissa's 19 digits stay exact.
    quint64 mantissa = 0;
    int significant = 0, scale = 0, digits = 0;
    bool exact = true;
    auto take = [&](int d, bool fraction) {
        if (mantissa == 0 && d == 0) {
            if (fraction)
                --scale;
            return;
        }
        if (significant < 19) {
            mantissa = mantissa * 10 + quint64(d);
            ++significant;
            if (fraction)
                --scale;
        } else {
            if (d != 0)
                exact = false;
            if (!fraction)
                ++scale;
        }
    };
    for (; p < e && IsDigit(*p); ++p, ++digits)
        take(*p - '0', false);
    if (p < e && *p == '.') {
        for (++p; p < e && IsDigit(*p); ++p, ++digits)
            take(*p - '0', true);
    }
    if (digits == 0)
        return std::nullopt;
    long exponent = 0;
    if (p < e && (*p == 'e' || *p == 'E')) {
        ++p;
        bool negativeExp = false;
        if (p < e && (*p == '+' || *p == '-'))
            negativeExp = *p++ == '-';
        int expDigits = 0;
        for (; p < e && IsDigit(*p); ++p, ++expDigits) {
            if (exponent < 100000)
                exponent = exponent * 10 + (*p - '0');
        }
        if (expDigits == 0)
            return std::nullopt;
        if (negativeExp)
            exponent = -exponent;
    }
    if (p != e)
        return std::nullopt;
    if (mantissa == 0)
        return negative ? -0.0L : 0.0L;
    const long total = long(scale) + exponent;
    if (exact && total >= -27 && total <= 27) {
        // Both operands are exact, so the one rounding of the product or the
        // quotient is the correctly rounded value, as strtold gives it.
        long double v = static_cast<long double>(mantissa);
        if (total >= 0)
            v *= kExactPow10[total];
        else
            v /= kExactPow10[-total];
        return negative ? -v : v;
    }
    // Long or far-out numbers: the C library, always with "." as the separator.
    char small[64];
    QByteArray large;
    const size_t n = size_t(e - b);
    char *buf = small;
    if (n >= sizeof small) {
        large = QByteArray(b, qsizetype(n));
        buf = large.data();
    } else {
        std::memcpy(small, b, n);
        small[n] = '\0';
    }
    char *end = nullptr;
    const locale_t c = CNumericLocale();
    const long double v = c ? strtold_l(buf, &end, c) : std::strtold(buf, &end);
    if (end != buf + n)
        return std::nullopt;
    return v;
}

/** Reading of a decimal whole number from UTF-8. */
enum class TIntRead { Value, Unreadable, AskQString };

/** [b, e): ASCII text without surrounding blanks. */
TIntRead ReadDecimalInt64(const char *b, const char *e, qint64 &out)
{
    if (b == e)
        return TIntRead::Unreadable;
    const char *p = b;
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = *p++ == '-';
    // Hexadecimal ("$1F", "0x1F") is rare in files: the QString form reads it.
    if (p < e && (*p == '$' || (*p == '0' && p + 1 < e && (p[1] == 'x' || p[1] == 'X'))))
        return TIntRead::AskQString;
    if (p == e)
        return TIntRead::Unreadable;
    quint64 magnitude = 0;
    constexpr quint64 kMax = std::numeric_limits<quint64>::max();
    for (; p < e; ++p) {
        if (!IsDigit(*p))
            return TIntRead::Unreadable;
        const quint64 d = quint64(*p - '0');
        if (magnitude > kMax / 10 || (magnitude == kMax / 10 && d > kMax % 10))
            return TIntRead::Unreadable;
        magnitude = magnitude * 10 + d;
    }
    if (negative) {
        if (magnitude > static_cast<quint64>(std::numeric_limits<qint64>::max()) + 1)
            return TIntRead::Unreadable;
        out = static_cast<qint64>(0 - magnitude);
        return TIntRead::Value;
    }
    if (magnitude > static_cast<quint64>(std::numeric_limits<qint64>::max()))
        return TIntRead::Unreadable;
    out = static_cast<qint64>(magnitude);
    return TIntRead::Value;
}

TIntRead ReadDecimalInt64(const char *utf8, qint64 &out)
{
    const char *b = nullptr, *e = nullptr;
    if (!AsciiTrimmed(utf8, b, e))
        return TIntRead::AskQString;
    return ReadDecimalInt64(b, e, out);
}

} // namespace

std::optional<long double> TryStrToFloatInv(const QString &text)
{
    const QByteArray t = text.trimmed().toLatin1();
    return ParseFloatText(t.constData(), t.constData() + t.size());
}

std::optional<long double> TryUtf8ToFloatInv(const char *utf8)
{
    const char *b = nullptr, *e = nullptr;
    if (!AsciiTrimmed(utf8, b, e))
        return TryStrToFloatInv(QString::fromUtf8(utf8));
    return ParseFloatText(b, e);
}

std::optional<double> AsFiniteDouble(std::optional<long double> value)
{
    if (!value)
        return std::nullopt;
    const double d = static_cast<double>(*value);
    if (!std::isfinite(d))
        return std::nullopt;
    return d;
}

std::optional<double> TryStrToDoubleInv(const QString &text) { return AsFiniteDouble(TryStrToFloatInv(text)); }

std::optional<double> TryUtf8ToDoubleInv(const char *utf8) { return AsFiniteDouble(TryUtf8ToFloatInv(utf8)); }

std::optional<float> AsFiniteSingle(std::optional<long double> value)
{
    // Below halfway past the largest single a value rounds to a finite single.
    constexpr long double kSingleLimit = 0x1.ffffffp+127L;
    if (!value || !(std::fabs(*value) < kSingleLimit))
        return std::nullopt;
    return static_cast<float>(*value);
}

double StrToDoubleDefInv(const QString &text, double def) { return TryStrToDoubleInv(text).value_or(def); }

float StrToSingleDefInv(const QString &text, float def) { return AsFiniteSingle(TryStrToFloatInv(text)).value_or(def); }

long double StrToFloatInv(const QString &text)
{
    if (auto v = TryStrToFloatInv(text))
        return *v;
    throw EHalvikError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
}

long double StrToFloatDefInv(const QString &text, long double def)
{
    if (auto v = TryStrToFloatInv(text))
        return *v;
    return def;
}

double WritableNumber(double value)
{
    if (value != value)
        return 0;
    return std::clamp(value, -std::numeric_limits<double>::max(), std::numeric_limits<double>::max());
}

float WritableNumber(float value)
{
    if (value != value)
        return 0;
    return std::clamp(value, -std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
}

QString BoolToStr(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

bool StrToBoolDef(const QString &text, bool def)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    if (auto v = TryStrToFloatInv(t))
        return *v != 0;
    return def;
}

bool Utf8ToBoolDef(const char *utf8, bool def)
{
    const char *b = nullptr, *e = nullptr;
    if (!AsciiTrimmed(utf8, b, e))
        return StrToBoolDef(QString::fromUtf8(utf8), def);
    const size_t n = size_t(e - b);
    if (n == 4 && SameAsciiNoCase(b, "true", 4))
        return true;
    if (n == 5 && SameAsciiNoCase(b, "false", 5))
        return false;
    if (auto v = ParseFloatText(b, e))
        return *v != 0;
    return def;
}

qint64 StrToInt64Def(const QString &text, qint64 def)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return def;
    int i = 0;
    bool neg = false;
    if (t[0] == QLatin1Char('-') || t[0] == QLatin1Char('+')) {
        neg = t[0] == QLatin1Char('-');
        i = 1;
    }
    QString body = t.mid(i);
    int base = 10;
    if (body.startsWith(QLatin1Char('$'))) {
        base = 16;
        body.remove(0, 1);
    } else if (body.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        body.remove(0, 2);
    }
    if (body.isEmpty())
        return def;
    if (base == 10) {
        for (QChar c : body)
            if (!IsAsciiDigit(c))
                return def;
    }
    bool ok = false;
    const qulonglong mag = body.toULongLong(&ok, base);
    if (!ok)
        return def;
    if (neg) {
        if (mag > static_cast<qulonglong>(std::numeric_limits<qint64>::max()) + 1)
            return def;
        return static_cast<qint64>(0 - mag);
    }
    if (base == 16)
        return static_cast<qint64>(mag); // hex spells the bit pattern
    if (mag > static_cast<qulonglong>(std::numeric_limits<qint64>::max()))
        return def;
    return static_cast<qint64>(mag);
}

qint32 StrToIntDef(const QString &text, qint32 def)
{
    constexpr qint64 kSentinel = std::numeric_limits<qint64>::min();
    const qint64 v = StrToInt64Def(text, kSentinel);
    if (v == kSentinel)
        return def;
    if (v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max())
        return static_cast<qint32>(v);
    // Hexadecimal spells 32 bits, so $FFFFFFFF is -1 as the platform reads it.
    const QString t = text.trimmed();
    if ((t.startsWith(QLatin1Char('$')) || t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) && v >= 0
        && v <= 0xFFFFFFFFLL)
        return static_cast<qint32>(static_cast<quint32>(v));
    return def;
}

qint64 Utf8ToInt64Def(const char *utf8, qint64 def)
{
    qint64 v = 0;
    switch (ReadDecimalInt64(utf8, v)) {
    case TIntRead::Value:
        return v;
    case TIntRead::Unreadable:
        return def;
    case TIntRead::AskQString:
        break;
    }
    return StrToInt64Def(QString::fromUtf8(utf8), def);
}

qint32 Utf8ToIntDef(const char *utf8, qint32 def)
{
    qint64 v = 0;
    switch (ReadDecimalInt64(utf8, v)) {
    case TIntRead::Value:
        return v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max()
                   ? static_cast<qint32>(v) : def;
    case TIntRead::Unreadable:
        return def;
    case TIntRead::AskQString:
        break;
    }
    return StrToIntDef(QString::fromUtf8(utf8), def);
}

QString ColorToXmlStr(quint32 argb)
{
    return QString::number(argb);
}

quint32 XmlStrToColorDef(const QString &text, quint32 def)
{
    const QString t = text.trimmed();
    if (t.startsWith(QLatin1Char('#'))) {
        bool ok = false;
        const QString hex = t.mid(1);
        const quint32 v = hex.toUInt(&ok, 16);
        if (!ok)
            return def;
        if (hex.size() == 6)
            return 0xFF000000u | v;
        if (hex.size() == 8)
            return v;
        return def;
    }
    constexpr qint64 kSentinel = std::numeric_limits<qint64>::min();
    const qint64 v = StrToInt64Def(t, kSentinel);
    if (v == kSentinel || v < std::numeric_limits<qint32>::min() || v > 0xFFFFFFFFLL)
        return def;
    return static_cast<quint32>(v);
}

quint32 XmlUtf8ToColorDef(const char *utf8, quint32 def)
{
    const char *b = nullptr, *e = nullptr;
    qint64 v = 0;
    if (!AsciiTrimmed(utf8, b, e) || (b < e && *b == '#'))
        return XmlStrToColorDef(QString::fromUtf8(utf8), def);
    switch (ReadDecimalInt64(b, e, v)) {
    case TIntRead::Value:
        if (v == std::numeric_limits<qint64>::min() || v < std::numeric_limits<qint32>::min() || v > 0xFFFFFFFFLL)
            return def;
        return static_cast<quint32>(v);
    case TIntRead::Unreadable:
        return def;
    case TIntRead::AskQString:
        break;
    }
    return XmlStrToColorDef(QString::fromUtf8(utf8), def);
}

qint32 ColorToSigned(quint32 argb)
{
    return static_cast<qint32>(argb);
}

int EnumValueFromName(const QMetaEnum &meta, const QString &name)
{
    if (!meta.isValid() || meta.keyCount() == 0)
        return 0;
    const QString n = name.trimmed();
    for (int i = 0; i < meta.keyCount(); ++i) {
        if (n.compare(QLatin1String(meta.key(i)), Qt::CaseInsensitive) == 0)
            return meta.value(i);
    }
    return meta.value(0);
}

int EnumValueFromUtf8Name(const QMetaEnum &meta, const char *utf8)
{
    if (!meta.isValid() || meta.keyCount() == 0)
        return 0;
    const char *b = nullptr, *e = nullptr;
    if (!AsciiTrimmed(utf8, b, e))
        return EnumValueFromName(meta, QString::fromUtf8(utf8));
    const size_t n = size_t(e - b);
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c; };
    // Each name compared up to its end or the first difference (most differ
    // at the first letter): no length taken of every name.
    const int count = meta.keyCount();
    for (int i = 0; i < count; ++i) {
        const char *key = meta.key(i);
        size_t k = 0;
        while (k < n && key[k] && lower(key[k]) == lower(b[k]))
            ++k;
        if (k == n && key[k] == '\0')
            return meta.value(i);
    }
    return meta.value(0);
}

TEnumNames::TEnumNames(const QMetaEnum &meta) : FMeta(meta)
{
    if (!meta.isValid())
        return;
    FNames.reserve(size_t(meta.keyCount()));
    for (int i = 0; i < meta.keyCount(); ++i)
        FNames.push_back({meta.key(i), std::strlen(meta.key(i)), meta.value(i)});
}

int TEnumNames::ValueOf(const char *utf8) const
{
    if (FNames.empty())
        return 0;
    const char *b = nullptr, *e = nullptr;
    if (!AsciiTrimmed(utf8, b, e))
        return EnumValueFromName(FMeta, QString::fromUtf8(utf8));
    const size_t n = size_t(e - b);
    for (const TName &name : FNames)
        if (name.Length == n && SameAsciiNoCase(b, name.Text, n))
            return name.Value;
    return FNames.front().Value;
}

QString EnumNameOfValue(const QMetaEnum &meta, int value)
{
    if (!meta.isValid())
        return QString();
    const char *key = meta.valueToKey(value);
    return key ? QString::fromLatin1(key) : QString();
}

bool SameValueF(float a, float b)
{
    const double x = a, y = b;
    const double epsilon = std::max(std::min(std::fabs(x), std::fabs(y)) * 1e-4, 1e-4);
    return std::fabs(x - y) <= epsilon;
}

double RoundHalfEven(double value)
{
    return std::nearbyint(value);
}

namespace {

/** A whole number held inside int's range; NaN 0. */
int ClampWholeToInt(double AWhole)
{
    if (std::isnan(AWhole))
        return 0;
    if (AWhole <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (AWhole >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return int(AWhole);
}

} // namespace

int RoundHalfEvenToInt(double value)
{
    return ClampWholeToInt(std::nearbyint(value));
}

int TruncToInt(double value)
{
    return ClampWholeToInt(std::trunc(value));
}

double RoundHalfUp(double value)
{
    const double f = std::floor(value);
    return value - f >= 0.5 ? std::ceil(value) : f;
}

QString EnumSetBitsToStr(const QMetaEnum &meta, quint64 bits)
{
    QStringList names;
    if (meta.isValid()) {
        // Value order, not key order: the two differ for enumerations whose
        // keys were declared out of order.
        for (int v = 0; v < 64; ++v) {
            if ((bits & (quint64(1) << v)) == 0)
                continue;
            const char *key = meta.valueToKey(v);
            if (key)
                names << QString::fromLatin1(key);
        }
    }
    return u'[' + names.join(u',') + u']';
}

quint64 EnumSetBitsFromStr(const QMetaEnum &meta, const QString &text)
{
    QString t = text.trimmed();
    if (t.startsWith(u'['))
        t.remove(0, 1);
    if (t.endsWith(u']'))
        t.chop(1);
    quint64 bits = 0;
    if (!meta.isValid())
        return bits;
    const auto parts = t.split(u',', Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        const QString n = part.trimmed();
        for (int i = 0; i < meta.keyCount(); ++i) {
            if (n.compare(QLatin1String(meta.key(i)), Qt::CaseInsensitive) == 0) {
                const int v = meta.value(i);
                if (v >= 0 && v < 64)
                    bits |= quint64(1) << v;
                break;
            }
        }
    }
    return bits;
}
