/*
 * Converts loosely typed variants to Booleans, integers, floating point and text, and builds a bag
 * of named values on top. A typed getter fetches through the virtual GetValue with a default of
 * its own, then hands the variant to the matching HalvikVariant function. Both integer conversions
 * share ToIntegral, which passes floating point to DoubleToInt64 and text to TextToInt64 along
 * with the permitted range. A value without meaning for the target ends in RaiseCast, so failure
 * surfaces as an exception, not as zero.
 */
#include "HalvikReader.h"

#include "ZvValueForms.h"

#include <cmath>
#include <limits>

namespace {

QString KindName(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Bool: return QStringLiteral("Boolean");
    case QMetaType::Int: return QStringLiteral("Integer");
    case QMetaType::LongLong: return QStringLiteral("Int64");
    case QMetaType::Double:
    case QMetaType::Float: return QStringLiteral("Double");
    case QMetaType::QString: return QStringLiteral("String");
    default: return QStringLiteral("Unknown");
    }
}

[[noreturn]] void RaiseCast(const QVariant &v, const char *target)
{
    throw EVariantTypeCastError(QStringLiteral("Could not convert variant of type (%1) into type (%2)")
                                    .arg(KindName(v), QLatin1String(target)));
}

// Integer kinds round floats half to even, as the file formats do elsewhere.
qint64 DoubleToInt64(const QVariant &v, double d, qint64 lo, qint64 hi, const char *target)
{
    if (!std::isfinite(d))
        RaiseCast(v, target);
    // In the default rounding mode 2.5 gives 2 and 3.5 gives 4. Rounding comes before the range
    // check, so 2147483647.4 still fits a 32-bit target, while 2147483647.5 rounds to 2147483648
    // and raises.
    const double r = std::nearbyint(d);
    // hi + 1 as a double: the largest 64-bit number is no double, and 2^63 is past it.
    if (!(r >= double(lo) && r < double(hi) + 1.0))
        RaiseCast(v, target);
    return qint64(r);
}

qint64 TextToInt64(const QVariant &v, qint64 lo, qint64 hi, const char *target)
{
    const QString s = v.toString().trimmed();
    bool ok = false;
    // Strict integer text first; the shared helper also accepts "$1F" hexadecimal.
    const qint64 sentinel = std::numeric_limits<qint64>::min();
    qint64 n = StrToInt64Def(s, sentinel);
    // The lowest 64-bit number doubles as the failure mark, so when it comes back the text itself
    // is compared, to tell a real minimum from unreadable input.
    ok = n != sentinel || s == QStringLiteral("-9223372036854775808");
    if (!ok) {
        // A decimal text such as "2.5" converts through floating point.
        if (auto f = TryStrToFloatInv(s))
            return DoubleToInt64(v, double(*f), lo, hi, target);
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return 1;
        if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return 0;
        RaiseCast(v, target);
    }
    if (n < lo || n > hi)
        RaiseCast(v, target);
    return n;
}

// Null gives 0 and a Boolean 1 or 0; the other kinds must land within lo to hi, both included.
// Values out of range raise and are not clamped or cut to their low bits.
qint64 ToIntegral(const QVariant &v, qint64 lo, qint64 hi, const char *target)
{
    switch (v.typeId()) {
    case QMetaType::UnknownType: return 0;
    case QMetaType::Bool: return v.toBool() ? 1 : 0;
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qint64 n = v.toLongLong();
        // toLongLong turns an unsigned number above 9223372036854775807 into a negative one:
        // 18446744073709551615 would read as -1 and pass the range check below. The unsigned value
        // is therefore tested on its own.
        if ((v.typeId() == QMetaType::ULongLong || v.typeId() == QMetaType::ULong) && v.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            RaiseCast(v, target);
        if (n < lo || n > hi)
            RaiseCast(v, target);
        return n;
    }
    case QMetaType::Double:
    case QMetaType::Float: return DoubleToInt64(v, v.toDouble(), lo, hi, target);
    case QMetaType::QString: return TextToInt64(v, lo, hi, target);
    default: RaiseCast(v, target);
    }
}

} // namespace

namespace HalvikVariant {

bool IsNumeric(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float: return true;
    default: return false;
    }
}

// Text is tried as a word before a number, so "0" gives false and "2" gives true. Numbers are not
// rounded first: 0.3 is true here although ToInt makes it 0.
bool ToBool(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::UnknownType: return false;
    case QMetaType::Bool: return v.toBool();
    case QMetaType::QString: {
        const QString s = v.toString().trimmed();
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
        if (auto f = TryStrToFloatInv(s))
            return *f != 0;
        RaiseCast(v, "Boolean");
    }
    default:
        if (IsNumeric(v))
            return v.toDouble() != 0;
        RaiseCast(v, "Boolean");
    }
}

qint32 ToInt(const QVariant &v)
{
    return qint32(ToIntegral(v, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(), "Integer"));
}

qint64 ToInt64(const QVariant &v)
{
    return ToIntegral(v, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(), "Int64");
}

double ToDouble(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::UnknownType: return 0;
    case QMetaType::Bool: return v.toBool() ? 1 : 0;
    case QMetaType::QString: {
        const QString s = v.toString();
        if (auto f = TryStrToDoubleInv(s))
            return *f;
        if (s.trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return 1;
        if (s.trimmed().compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return 0;
        RaiseCast(v, "Double");
    }
    default:
        if (IsNumeric(v))
            return v.toDouble();
        RaiseCast(v, "Double");
    }
}

// Signed and unsigned kinds print through separate branches so that an unsigned
// 18446744073709551615 keeps its digits instead of coming out as -1.
QString ToString(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::UnknownType: return QString();
    case QMetaType::Bool: return BoolToStr(v.toBool());
    case QMetaType::SChar:
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong: return QString::number(v.toLongLong());
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong: return QString::number(v.toULongLong());
    case QMetaType::Double: return FloatToStrInv(v.toDouble());
    case QMetaType::Float: return FloatToStrInv(v.toFloat());
    case QMetaType::QString: return v.toString();
    default: RaiseCast(v, "String");
    }
}

bool Equals(const QVariant &a, const QVariant &b)
{
    try {
        // A null equals only a null of the same type, so it does not match 0 or false, although
        // the To functions read it as such.
        if (a.isNull() || b.isNull())
            return a.isNull() == b.isNull() && a.typeId() == b.typeId();
        const bool aNum = IsNumeric(a), bNum = IsNumeric(b);
        if (aNum && bNum) {
            const bool aInt = a.typeId() != QMetaType::Double && a.typeId() != QMetaType::Float;
            const bool bInt = b.typeId() != QMetaType::Double && b.typeId() != QMetaType::Float;
            // Two integers are compared as 64-bit integers because doubles would make
            // 9007199254740992 and 9007199254740993 equal. Once one side is floating point, both
            // go through double.
            if (aInt && bInt)
                return a.toLongLong() == b.toLongLong();
            return a.toDouble() == b.toDouble();
        }
        const bool aStr = a.typeId() == QMetaType::QString, bStr = b.typeId() == QMetaType::QString;
        if (aStr && bStr)
            return a.toString() == b.toString();
        const bool aBool = a.typeId() == QMetaType::Bool, bBool = b.typeId() == QMetaType::Bool;
        // One Boolean side is enough to compare by truth value, so true equals 2 and also the text
        // "TRUE". Text such as "abc" raises in ToBool and ends up unequal through the catch below.
        if (aBool || bBool)
            return ToBool(a) == ToBool(b);
        if (aStr && bNum)
            return ToDouble(a) == b.toDouble();
        if (bStr && aNum)
            return a.toDouble() == ToDouble(b);
        return false;
    } catch (const EVariantTypeCastError &) {
        return false;
    }
}

} // namespace HalvikVariant

// The default stands in only for a missing name. A stored null is returned as it is, so GetFloat
// gives 0 for it, not the 1.0 of an absent name.
QVariant TVariantReader::GetValue(const QString &key, const QVariant &def) const
{
    auto it = FVariantMap.constFind(key);
    return it == FVariantMap.cend() ? def : it.value();
}

// Widening leaves Double as the single floating-point kind stored by this path. The number itself
// does not change: 0.1f is kept as about 0.100000001490116, not as 0.1.
void TVariantReader::SetValue(const QString &key, const QVariant &value)
{
    if (value.typeId() == QMetaType::Float)
        FVariantMap.insert(key, QVariant(double(value.toFloat())));
    else
        FVariantMap.insert(key, value);
}

// The whole map is replaced, so names the source lacks disappear. The copy bypasses SetValue, so a
// descendant that overrides SetValue does not see these pairs.
void TVariantReader::Assign(const TVariantReader &source)
{
    if (&source == this)
        return;
    FVariantMap = source.FVariantMap;
}

bool TVariantReader::GetBoolean(const QString &propName) const
{
    return HalvikVariant::ToBool(GetValue(propName, false));
}

float TVariantReader::GetFloat(const QString &propName) const
{
    return float(HalvikVariant::ToDouble(GetValue(propName, 1.0)));
}

qint64 TVariantReader::GetInt64(const QString &propName) const
{
    return HalvikVariant::ToInt64(GetValue(propName, qint64(0)));
}

// A stored 64-bit value outside the 32-bit range raises instead of being shortened; use GetInt64
// where such values can occur.
qint32 TVariantReader::GetInteger(const QString &propName) const
{
    return HalvikVariant::ToInt(GetValue(propName, qint32(0)));
}

QString TVariantReader::GetString(const QString &propName) const
{
    return HalvikVariant::ToString(GetValue(propName, QString()));
}

void TVariantReader::SetBoolean(const QString &propName, bool value) { SetValue(propName, value); }
void TVariantReader::SetFloat(const QString &propName, float value) { SetValue(propName, double(value)); }
void TVariantReader::SetFloat(const QString &propName, double value) { SetValue(propName, value); }
// The explicit variant types here and in SetInteger fix the stored kind, so a 5 set through
// SetInt64 stays a 64-bit value.
void TVariantReader::SetInt64(const QString &propName, qint64 value) { SetValue(propName, QVariant::fromValue<qlonglong>(value)); }
void TVariantReader::SetInteger(const QString &propName, qint32 value) { SetValue(propName, QVariant::fromValue<int>(value)); }
void TVariantReader::SetString(const QString &propName, const QString &value) { SetValue(propName, value); }
