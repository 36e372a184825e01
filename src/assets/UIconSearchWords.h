#pragma once

#include <QString>
#include <QStringList>

/**
 * What the icon search understands beyond an icon's own words. People type the program's
 * own name for a thing (the page tree calls the first page "首页" in Chinese, "Home" in
 * English) or an everyday synonym ("profile", "magnifier"); the icon libraries name the
 * drawing ("home", "user", "search"). And a word that is an icon's whole name ("gear")
 * should find that icon before the ones that only hold it ("house gear").
 */

/** The icon words the search looks for as well when ALowerKey (trimmed, lower-cased as
 *  SearchLowerCase does) is one of the interface's words in the language in use or a
 *  synonym; a key of four characters or more that begins a synonym counts too. Empty
 *  when the key is none. */
QStringList IconSearchAlternatives(const QString &ALowerKey);

/** How an icon's lower-cased search words ("房子,齿轮,house gear,house,gear,fangzi,chilun":
 *  comma-separated keywords, the English name the first with a Latin letter) hold a key. */
struct TIconWordsMatch {
    /** 0: a keyword is the key; 1: a word of a keyword is; 2: a word begins with it;
     *  3: it lies inside a word. */
    int Rank = 3;
    /** How many words the icon's English name has: "gear" 1, "house gear" 2. */
    int NameWords = 1;
};
TIconWordsMatch MatchIconWords(const QString &ALowerWords, const QString &ALowerKey);
