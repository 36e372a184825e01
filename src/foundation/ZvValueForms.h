#pragma once

#include <QMetaEnum>
#include <QString>
#include <QtGlobal>

#include "UZorvEnums.h"

#include <optional>
#include <vector>

/**
 * The exact text forms that every file of the program uses for scalar values.
 * Files are shared between machines and locales, so nothing here ever consults
 * the user's locale: "." is always the decimal separator and Booleans are the
 * words "True"/"False".
 */

/** General format, 15 significant digits of the value widened to extended
 *  precision: a single-precision 0.1 gives "0.100000001490116", 1e20 gives "1E20".
 *  Always a number that reads back inside double's range: NaN gives "0", and an
 *  infinity or anything past the largest double gives "1.79769313486231E308" with
 *  its sign. */
QString FloatToStrInv(long double value);
inline QString FloatToStrInv(double value) { return FloatToStrInv(static_cast<long double>(value)); }
/** A single: an infinite one is written as the largest single, which reads back as one. */
QString FloatToStrInv(float value);

/** Strict invariant parse (surrounding blanks allowed); nullopt for bad text. */
std::optional<long double> TryStrToFloatInv(const QString &text);
/** The reading as a double: none for bad text and for a number no double holds (one
 *  past its range would be an infinity, which no file may hold). */
std::optional<double> TryStrToDoubleInv(const QString &text);
std::optional<double> TryUtf8ToDoubleInv(const char *utf8);
/** StrToFloatDefInv as a double: def for bad text and for a number no double holds. */
double StrToDoubleDefInv(const QString &text, double def);
/** The same as a single: def for bad text and for a number no single holds. */
float StrToSingleDefInv(const QString &text, float def);
/** @p value as a double / a single; none when there is none or that type cannot hold it. */
std::optional<double> AsFiniteDouble(std::optional<long double> value);
std::optional<float> AsFiniteSingle(std::optional<long double> value);
/** Raises EHalvikError for bad text. */
long double StrToFloatInv(const QString &text);
long double StrToFloatDefInv(const QString &text, long double def);

/** What a writer of numbers writes for @p value: the value itself, NaN as 0 and an
 *  infinity as the largest number of the type with its sign. No file holds "inf" or
 *  "nan", which no reader takes. */
double WritableNumber(double value);
float WritableNumber(float value);

/** "True" / "False". */
QString BoolToStr(bool value);
/** Lenient: "true"/"false" in any case, or a number (0 false, other true);
 *  anything else gives def. */
bool StrToBoolDef(const QString &text, bool def);

/** Strict decimal parse: an optional sign and digits, nothing else
 *  (so "12abc" and "" give def). Hexadecimal "$1F"/"0x1F" is accepted as the
 *  platform's strict conversion does. */
qint32 StrToIntDef(const QString &text, qint32 def);
qint64 StrToInt64Def(const QString &text, qint64 def);

/** The same readings straight from UTF-8 text (an XML attribute's value, an
 *  element's text), for every input the result of the QString form above.
 *  Plain ASCII text is read in place without building a QString; text with
 *  other bytes (whose blanks and letter cases only QString knows) and the
 *  rare hexadecimal forms go through the QString form. Null reads as "". */
std::optional<long double> TryUtf8ToFloatInv(const char *utf8);
bool Utf8ToBoolDef(const char *utf8, bool def);
qint32 Utf8ToIntDef(const char *utf8, qint32 def);
qint64 Utf8ToInt64Def(const char *utf8, qint64 def);

/** Colours in XML: unsigned decimal ARGB. Reads accept a signed 32-bit number
 *  too (options files store them signed), and "#AARRGGBB"/"#RRGGBB". */
QString ColorToXmlStr(quint32 argb);
quint32 XmlStrToColorDef(const QString &text, quint32 def);
quint32 XmlUtf8ToColorDef(const char *utf8, quint32 def);
/** Colours in the options file: the same bits as a signed 32-bit number. */
qint32 ColorToSigned(quint32 argb);

/** Enumeration value by name, without regard to letter case; an unknown or
 *  empty name gives the enumeration's first value. */
int EnumValueFromName(const QMetaEnum &meta, const QString &name);
QString EnumNameOfValue(const QMetaEnum &meta, int value);
/** The same from UTF-8 text; ASCII names are compared in place. */
int EnumValueFromUtf8Name(const QMetaEnum &meta, const char *utf8);

// Looking an enumeration up by name costs more than reading one value: each
// type's meta enumeration is found once.
template <typename E>
const QMetaEnum &MetaEnumOf()
{
    static const QMetaEnum meta = QMetaEnum::fromType<E>();
    return meta;
}

template <typename E>
E EnumFromName(const QString &name)
{
    return static_cast<E>(EnumValueFromName(MetaEnumOf<E>(), name));
}

/** An enumeration's names with their lengths, taken from its meta enumeration
 *  once: a page reads the same few enumerations thousands of times. */
class TEnumNames
{
public:
    explicit TEnumNames(const QMetaEnum &meta);
    /** EnumValueFromUtf8Name(meta, utf8). */
    int ValueOf(const char *utf8) const;

private:
    struct TName
    {
        const char *Text;
        size_t Length;
        int Value;
    };
    QMetaEnum FMeta;
    std::vector<TName> FNames;
};

template <typename E>
E EnumFromUtf8Name(const char *utf8)
{
    static const TEnumNames names(MetaEnumOf<E>());
    return static_cast<E>(names.ValueOf(utf8));
}

template <typename E>
QString EnumToName(E value)
{
    return EnumNameOfValue(MetaEnumOf<E>(), static_cast<int>(value));
}

/** Sets in files: the names of the members in value order, comma-separated
 *  without blanks, in square brackets ("[fsBold,fsItalic]"; "[]" when empty).
 *  Reading takes the text with or without the brackets, ignores blanks around
 *  names and letter case, and skips names that are no value of the
 *  enumeration (a stored set must not gain a member it did not have).
 *  Bits are value bits: bit n stands for the value n. */
QString EnumSetBitsToStr(const QMetaEnum &meta, quint64 bits);
quint64 EnumSetBitsFromStr(const QMetaEnum &meta, const QString &text);

template <typename E>
QString EnumSetToStr(const TEnumSet<E> &set)
{
    return EnumSetBitsToStr(MetaEnumOf<E>(), set.Bits());
}

template <typename E>
TEnumSet<E> EnumSetFromStr(const QString &text)
{
    return TEnumSet<E>::FromBits(EnumSetBitsFromStr(MetaEnumOf<E>(), text));
}

/** Single-precision equality with the design's tolerance: equal when the
 *  difference is at most the larger of 0.0001 and 0.0001 times the smaller
 *  absolute value. */
bool SameValueF(float a, float b);

/** Rounds halves to the even neighbour (2.5 gives 2, 3.5 gives 4): the
 *  program's usual rounding for stored and computed values. */
double RoundHalfEven(double value);

/** RoundHalfEven as an int, held inside int's range (a number from outside
 *  XML may be any size; NaN gives 0). */
int RoundHalfEvenToInt(double value);
/** Truncated toward zero as an int, held inside int's range the same way: what a component
 *  writes of a single it read from outside (NaN gives 0). */
int TruncToInt(double value);

/** Rounds halves towards plus infinity (2.5 gives 3, -2.5 gives -2): used
 *  where a line must land on the same pixel row whichever side it comes from. */
double RoundHalfUp(double value);
