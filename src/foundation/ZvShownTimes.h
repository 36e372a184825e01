#pragma once

// Every date and time the program shows (revision histories, backups, project lists, the
// times of pages and of updates) is written by these, in local time and in the form of
// the interface's language: the language table holds the patterns, so a switch of
// language changes them with every other text. A language that lacks them shows the
// numeric form ("2026-12-17 23:36").

#include <QDate>
#include <QDateTime>
#include <QString>

/** How much of a moment is shown. */
enum class TShownTime { Date, Minutes, Seconds };

/** AValue in local time as the interface's language writes it: the date alone, or the date
 *  with the time to the minute or the second. Empty for an invalid moment. */
QString ShownDateTime(const QDateTime &AValue, TShownTime AForm = TShownTime::Minutes);

/** A calendar day as the interface's language writes it; empty for an invalid one. */
QString ShownDate(const QDate &AValue);
