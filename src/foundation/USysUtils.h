#pragma once

#include <platform/ZvInput.h>

#include <QChar>
#include <QDateTime>
#include <QSizeF>
#include <QString>
#include <QStringList>

/**
 * Small stand-alone helpers that many subsystems share: pinyin initials for
 * the searches, image-type sniffing, resource keys, file-name checks, date
 * texts and system descriptions. None of them keeps state.
 */

/** The upper-case pinyin initial of a first-level GB2312 character (the
 *  common Chinese characters); any other character is returned unchanged. */
QChar GetPinyinInitial(QChar ch);

/** @p text with every first-level GB2312 character replaced by its pinyin
 *  initial ("中文abc" gives "ZWabc"); everything else is kept as it is. */
QString GetPinyinInitials(const QString &text);

/** The whole pinyin syllable of a Chinese character, without its tone, in lower case and
 *  with "v" for u-umlaut (中 gives "zhong", 绿 "lv"): the first Mandarin reading the Unicode
 *  Han database gives it. Empty for a character it gives none. */
QLatin1String GetPinyinSyllable(char32_t ACodePoint);

// ---------------------------------------------------------------------------
// Files, paths and texts

/** The type of an image file from its first two bytes: 0 bitmap ("BM"),
 *  1 JPEG, 2 GIF, 3 PCX, 4 PNG, 5 anything else. A missing or unnamed file,
 *  and one shorter than two bytes, is 5; a file that exists but cannot be
 *  opened raises EHalvikError. */
int GetImageFileType(const QString &FileName);

/** The resource key of a picture path: "//" and "\\\\" become "_", then every
 *  blank, "(", ")", "\\" and "/" becomes "_" ("Resource/images/a (1).png"
 *  gives "Resource_images_a__1_.png"). */
QString ResourceKeyFromPath(const QString &Path);

/** A new GUID without braces: 36 characters, upper-case hex and hyphens. */
QString NewGuidString();

/** Every "/" replaced by "\\". */
QString ToBackslashPath(const QString &Path);

/** The text begins with "http://" or "https://" (exact case). */
bool IsHttpUrl(const QString &Text);

/** A regular-expression character class of the characters a file name may
 *  not hold: \\ / : ? * " < > | and, since the class lists them separated by
 *  commas, the comma; with IncludeDot also the full stop. */
QString InvalidFileNameCharsPattern(bool IncludeDot);

/** Text without any character of the class that includes the full stop. */
QString RemoveInvalidFileNameChars(const QString &Text);

/** True when Text holds no character of the class (an empty text is valid). */
bool IsValidFileName(const QString &Text, bool IncludeDot);

/** The part before the first line feed (a carriage return before it stays);
 *  the whole text when it has none. */
QString GetFirstLine(const QString &Text);

/** Date and time as text. With an empty DateFormat: the default locale's
 *  short date and long time. Otherwise the date in DateFormat and the time in
 *  TimeFormat (in the program's "yyyy-MM-dd" / "hh:mm" notation, where "nn"
 *  and an "m" after an hour also mean minutes, "/" is written "-"). The time
 *  is left out when Value is exactly midnight. */
QString FormatDateTimeText(const QString &DateFormat, const QString &TimeFormat, const QDateTime &Value);

/** An XML Schema date-time ("2024-03-01T10:20:30.5+08:00") as UTC; a text
 *  without zone is read as local time. Raises EHalvikError for bad text. */
QDateTime XMLTimeToUTCDateTime(const QString &Text);

/** The Ctrl key is held in the shift state. */
bool IsCtrlInShift(TShiftState Shift);

// ---------------------------------------------------------------------------
// System descriptions

enum class TOSArchitecture { arIntelX86, arIntelX64, arARM32, arARM64 };
enum class TOSPlatform { pfWindows, pfMacOS, pfiOS, pfAndroid, pfWinRT, pfLinux };

/** The platform word of this build ("linux" here; "windows", "mac" elsewhere), sent
 *  with the update check so that only packages for it are offered. */
QString GetPlatformName();

/** "IntelX86", "IntelX64", else "UNKNOWN OS architecture". */
QString GetOSArchitectureName(TOSArchitecture Arch);
/** "Windows", "MacOS", else "UNKNOWN OS Platform". */
QString GetOSPlatformName(TOSPlatform Platform);
/** The running system's architecture and platform. */
TOSArchitecture CurrentOSArchitecture();
TOSPlatform CurrentOSPlatform();

/** One-line description of the running system followed by labelled lines
 *  (Architecture, Platform, Build, Major, Minor, Name, Service Pack - Major
 *  and - Minor), each starting with CR LF, and a final CR LF. */
QString GetOSDescription();

/** The size that the confirmation box and the page-error dialog start with. */
QSizeF GetDefaultDialogSize();

/** Splits @p text into @p list (emptied first).
 *  Mode 1: items between commas, blanks kept, items in double quotes unquoted
 *  ("" inside them is one quote); when that gives a single item, the text is
 *  split at the full-width comma U+FF0C instead. An empty text gives no item.
 *  Mode 0: lines. LF ends a line, as does a CR that is the last character;
 *  other CRs are dropped (so CR LF ends one line and a lone CR inside a line
 *  vanishes, unlike ZvSplitLines). Two LFs give an empty line between them; a
 *  final LF adds no empty line.
 *  Any other mode raises EHalvikError "Delimite mode error.". */
void SplitText(QStringList &list, int mode, const QString &text);
