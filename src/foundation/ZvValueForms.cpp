#include "ZvValueForms.h"

#include <QStringList>

#include "HalvikError.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cerrno>
#include <limits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Plain C formatting is locale-dependent only through LC_NUMERIC, which Qt
// applications leave at "C"; the result is still checked for "," to be safe.
QString TidyExponent(const char *buf)
{
    QString s = QString::fromLatin1(buf);
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    const int e = s.indexOf(QLatin1Char('E'));
    if (e < 0)
        return s;
    QString mantissa = s.left(e);
    QString exp = s.mid(e + 1);
    bool neg = false;
    if (exp.startsWith(QLatin1Char('+')))
        exp.remove(0, 1);
    else if (exp.startsWith(QLatin1Char('-'))) {
        neg = true;
        exp.remove(0, 1);
    }
    while (exp.size() > 1 && exp.startsWith(QLatin1Char('0')))
        exp.remove(0, 1);
    return mantissa + QLatin1Char('E') + (neg ? QStringLiteral("-") : QString()) + exp;
}

bool IsAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

} // namespace

QString FloatToStrInv(long double value)
{
    if (value != value)
        return QStringLiteral("NAN");
    if (value > 0 && value * 0 != 0)
        return QStringLiteral("INF");
    if (value < 0 && value * 0 != 0)
        return QStringLiteral("-INF");
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15LG", value);
    if (std::strcmp(buf, "-0") == 0)
        return QStringLiteral("0");
    return TidyExponent(buf);
}

std::optional<long double> TryStrToFloatInv(const QString &text)
{
    const QByteArray t = text.trimmed().toLatin1();
    if (t.isEmpty())
        return std::nullopt;
    // Only digits, sign, one ".", and an exponent: strtold alone would accept
    // hex floats, "inf" and leading blanks in the middle.
    int i = 0;
    const int n = t.size();
    if (t[i] == '+' || t[i] == '-')
        ++i;
    int digits = 0;
    while (i < n && std::isdigit(static_cast<unsigned char>(t[i]))) { ++i; ++digits; }
    if (i < n && t[i] == '.') {
        ++i;
        while (i < n && std::isdigit(static_cast<unsigned char>(t[i]))) { ++i; ++digits; }
    }
    if (digits == 0)
        return std::nullopt;
    if (i < n && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < n && (t[i] == '+' || t[i] == '-'))
            ++i;
        int expDigits = 0;
        while (i < n && std::isdigit(static_cast<unsigned char>(t[i]))) { ++i; ++expDigits; }
        if (expDigits == 0)
            return std::nullopt;
    }
    if (i != n)
        return std::nullopt;
    errno = 0;
    char *end = nullptr;
    const long double v = std::strtold(t.constData(), &end);
    if (end != t.constData() + n)
        return std::nullopt;
    return v;
}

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
