/*
 * Formats days and moments for display: each call looks up its pattern in the message table, or
 * takes a numeric fallback, and the C locale applies it.
 */
#include "ZvShownTimes.h"

#include "UMessageTable.h"

#include <QLocale>

namespace {

QString Pattern(TZorvMessageID AID, const char *AFallback)
{
    // A text of blanks alone trims to empty, so it too gives the fallback.
    const QString pattern = MessageTable.HasText(AID) ? MessageTable[AID].trimmed() : QString();
    return pattern.isEmpty() ? QString::fromLatin1(AFallback) : pattern;
}

} // namespace

QString ShownDate(const QDate &AValue)
{
    if (!AValue.isValid())
        return QString();
    // The C locale writes the names of months in English; the Chinese patterns use numbers only.
    return QLocale::c().toString(AValue, Pattern(msgShownDateFormat, "yyyy-MM-dd"));
}

QString ShownDateTime(const QDateTime &AValue, TShownTime AForm)
{
    if (!AValue.isValid())
        return QString();
    // Converted before the day is taken, as the day may change: 23:30 UTC on the 16th is the 17th
    // at UTC+2.
    const QDateTime local = AValue.toLocalTime();
    const QString date = ShownDate(local.date());
    switch (AForm) {
    case TShownTime::Date: return date;
    case TShownTime::Minutes:
        return date + QLatin1Char(' ') + QLocale::c().toString(local.time(), Pattern(msgShownTimeFormat, "HH:mm"));
    case TShownTime::Seconds:
        return date + QLatin1Char(' ') +
               QLocale::c().toString(local.time(), Pattern(msgShownTimeSecondsFormat, "HH:mm:ss"));
    }
    // Reached only by a value outside the enumerators.
    return date;
}
