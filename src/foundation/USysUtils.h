#pragma once

#include <QChar>
#include <QString>

/**
 * Small stand-alone text helpers shared by the searches of several panels.
 */

/** The upper-case pinyin initial of a first-level GB2312 character (the
 *  common Chinese characters); any other character is returned unchanged. */
QChar GetPinyinInitial(QChar ch);

/** @p text with every first-level GB2312 character replaced by its pinyin
 *  initial ("中文abc" gives "ZWabc"); everything else is kept as it is. */
QString GetPinyinInitials(const QString &text);
