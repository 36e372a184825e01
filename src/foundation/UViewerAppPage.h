#pragma once

#include "UMessageID.h"

#include <QByteArray>
#include <QString>

#include <functional>

/**
 * The web site's page for a phone whose browser opened the phone preview's
 * address: the address is meant for the viewer app, so the page says what the
 * viewer app is and how to open the prototype with it. The preview server
 * serves it itself when the web site is on this machine (a phone cannot reach
 * that), and our own web service serves it under the site's address.
 */

/** The page's path below the web site's root. */
inline constexpr const char *ViewerAppPagePath = "/product/needDownloadApp";

/** The page as UTF-8 HTML, its texts from AText, marked as in ALanguage
 *  (a BCP 47 tag such as "en" or "zh-CN"). Texts are escaped; the page loads
 *  nothing and runs nothing. */
QByteArray ViewerAppPageHtml(const std::function<QString(TZorvMessageID)> &AText, const QString &ALanguage);

/** A text of the built-in English or Simplified Chinese table, for pages
 *  served outside the program, where no language is loaded; the key when the
 *  table holds none. */
QString BuiltInMessageText(bool AChinese, TZorvMessageID AID);

/** The page in the built-in language an Accept-Language header asks for first
 *  (Chinese for any "zh" tag, else English). */
QByteArray ViewerAppPageFor(const QByteArray &AAcceptLanguage);
