#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

/**
 * Small stand-alone text helpers shared by the searches of several panels.
 */

/** The upper-case pinyin initial of a first-level GB2312 character (the
 *  common Chinese characters); any other character is returned unchanged. */
QChar GetPinyinInitial(QChar ch);

/** @p text with every first-level GB2312 character replaced by its pinyin
 *  initial ("中文abc" gives "ZWabc"); everything else is kept as it is. */
QString GetPinyinInitials(const QString &text);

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
