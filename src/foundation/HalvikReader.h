#pragma once

#include "HalvikError.h"

#include <QMap>
#include <QString>
#include <QVariant>

/** A value that cannot be converted to the kind a reader asks for. */
class EVariantTypeCastError : public EZvException
{
public:
    using EZvException::EZvException;
};

/**
 * A bag of named typed values (Boolean, 32-bit and 64-bit integers, floating
 * point, text). A value keeps the kind it was stored with; reading converts it
 * to the kind asked for and raises EVariantTypeCastError when the conversion
 * has no meaning ("abc" as an integer). Names are case-sensitive.
 *
 * The bag is kept sorted by name so that everything written from it comes out
 * in the same order on every run.
 */
class TVariantReader
{
public:
    TVariantReader() = default;
    virtual ~TVariantReader() = default;
    TVariantReader(const TVariantReader &) = delete;
    TVariantReader &operator=(const TVariantReader &) = delete;

    /** The stored value, or @p def when the name is absent. */
    virtual QVariant GetValue(const QString &key, const QVariant &def = QVariant()) const;
    /** Adds or replaces. A float argument is widened to double before it is kept. */
    virtual void SetValue(const QString &key, const QVariant &value);
    /** Empties the bag and copies every pair of the source's bag. */
    virtual void Assign(const TVariantReader &source);

    bool GetBoolean(const QString &propName) const;
    /** One, not zero, when the name is absent. */
    float GetFloat(const QString &propName) const;
    qint64 GetInt64(const QString &propName) const;
    qint32 GetInteger(const QString &propName) const;
    QString GetString(const QString &propName) const;

    void SetBoolean(const QString &propName, bool value);
    void SetFloat(const QString &propName, float value);
    void SetFloat(const QString &propName, double value);
    void SetInt64(const QString &propName, qint64 value);
    void SetInteger(const QString &propName, qint32 value);
    void SetString(const QString &propName, const QString &value);

    bool Contains(const QString &key) const { return FVariantMap.contains(key); }
    int Count() const { return int(FVariantMap.size()); }
    const QMap<QString, QVariant> &VariantMap() const { return FVariantMap; }
    void Remove(const QString &key) { FVariantMap.remove(key); }

private:
    QMap<QString, QVariant> FVariantMap;
};

/** Variant conversions of the bag, usable on their own. Each raises
 *  EVariantTypeCastError when the value has no meaning as the kind. A null
 *  variant reads as false, 0 or the empty text. */
namespace HalvikVariant {
bool ToBool(const QVariant &v);
qint32 ToInt(const QVariant &v);
qint64 ToInt64(const QVariant &v);
double ToDouble(const QVariant &v);
/** Numbers in the invariant form (15 significant digits), Booleans as "True"/"False". */
QString ToString(const QVariant &v);
/** Comparison of two values across kinds: numbers compare by value (1 equals
 *  1.0), text with text exactly, a Boolean with a Boolean; text against a
 *  number compares after converting the text. Values that cannot be compared
 *  are unequal; never raises. */
bool Equals(const QVariant &a, const QVariant &b);
/** True for the numeric kinds the bag keeps. */
bool IsNumeric(const QVariant &v);
} // namespace HalvikVariant
