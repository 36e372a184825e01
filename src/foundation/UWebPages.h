#pragma once

#include "UMessageID.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrlQuery>

#include <vector>

/**
 * The pages of the web sites the program opens in a browser: the product site, the
 * help site, the promotion pages and the prototype site. One table says where each page
 * lies below its site's root in the Chinese and in the international set of addresses,
 * what it is about and which of the program's own texts it holds. The program's address
 * table (TURLHelper) is filled from it, and our own web service answers every one of
 * these addresses from it with a small page in the reader's language.
 */

/** The site a page belongs to. */
enum class TWebRoot { Site, Docs, Promotion, Prototype };

struct TWebPage {
    /** The page's address in TURLHelper ("SaveErrorHelpUrl"). */
    const char *Name;
    TWebRoot Root;
    /** Below the root, query included ("/support/question/25", "/?p=2400"); a query value
     *  "%s" stands for one the program fills in. Null: the set has no such page. */
    const char *ChinesePath;
    const char *InternationalPath;
    /** The page's title. */
    TZorvMessageID Topic;
    /** Its paragraphs; a "%s" in them is the request's value for the path's "%s" (a
     *  search's words), else the program's version. */
    QList<TZorvMessageID> Texts;
};

/** Every page, in the order of the address table. */
const std::vector<TWebPage> &WebPages();

/** Where the local web service keeps each site: the program's default roots are the
 *  service's address followed by these. */
QString LocalWebRootPath(TWebRoot ARoot);

/** The page of the table that an address below a site's root leads to: the one whose path
 *  is the address's and whose query values (those not "%s") the address holds, the most of
 *  them winning, then the most of the values the program fills in; null when none. */
const TWebPage *FindWebPage(TWebRoot ARoot, const QString &APath, const QUrlQuery &AQuery);

/** The built-in language a page is served in: the "lang" value the program adds to the
 *  addresses it opens (a language key, or a tag such as "zh-TW"), else the first tag of the
 *  browser's Accept-Language. "English", "Chinese" or "ChineseTraditional". */
QString WebPageLanguage(const QString &ALang, const QByteArray &AAcceptLanguage);

/** The BCP 47 tag of a built-in language ("zh-CN" for "Chinese"). */
QString WebPageLanguageTag(const QString &ALanguageKey);

/** The page at that address below the site's root as UTF-8 HTML, in the built-in language
 *  ALanguageKey: the table's page with its texts, or for an address the table does not
 *  know a page that names it. Nothing is loaded from outside and nothing runs. */
QByteArray WebPageHtml(TWebRoot ARoot, const QString &APath, const QUrlQuery &AQuery, const QString &ALanguageKey);

/** A page of a title and paragraphs as UTF-8 HTML marked as in ALanguageTag (a BCP 47 tag):
 *  texts escaped, line breaks kept, nothing loaded and nothing run. */
QByteArray SimpleWebPageHtml(const QString &ATitle, const QStringList &AParagraphs, const QString &ALanguageTag);

/** A text of a built-in language table ("English", "Chinese", "ChineseTraditional"), for
 *  pages served outside the program, where no language is loaded; line-break escapes made
 *  line breaks, an ignored text empty; the key when the table holds none. */
QString BuiltInLanguageText(const QString &ALanguageKey, TZorvMessageID AID);
