// The pictures the browser player shows the pages with: one per page without the components
// it moves, shows, hides or switches itself, one per such component, and where they lie.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class TProjectManager;
class TZipFileEx;
class TZorvComponent;
class TZorvPageWorker;
struct TExportHtmlParams;

/** JSON text from our own writer made safe inside a script file: every "<" (so no "</script" or
 *  "<!--") and the line separators U+2028/U+2029 become \u escapes, which mean the same in JSON. */
QByteArray ScriptSafeJson(const QByteArray &AJson);

/** "render/<page ID>.js": sets the page's description where the player looks for it, since a
 *  page opened from file:// may not read a JSON file. */
QByteArray PageRenderScript(const QString &APageID, const QByteArray &AJson);

/** "render/shell.js": the shell's description for the player; an empty one says there is none. */
QByteArray ShellRenderScript(const QByteArray &AJson);

/** "render/start.js": the page the player opens on (null without one), followed by that page's
 *  render script (APageScript, empty when it has none), so the player, starting in the head, asks
 *  for its pictures at once, while the browser still reads the page documents. */
QByteArray StartRenderScript(const QString &APageID, const QByteArray &APageScript = QByteArray());

/** A page of the package and the page of the open project it is painted from: the same page, but
 *  in the package of a selection the copies carry IDs of their own. */
struct THtmlPicturePage {
    QString ID;
    QString SourceID;
};

/** Writes "render/<page ID>.json" (and its script form ".js"), the page's picture and its entries'
 *  pictures for every page of APages whose source is a page of the open project (others, such as
 *  master pages, have none), with the looks colour, text-colour and text commands give their
 *  targets; the commands it cannot paint are added to ASkippedCommands. The editor shows each page
 *  in turn; raises EHalvikError when a page cannot be painted. Returns the render script of
 *  AStartPage, empty when that page got none. */
QByteArray AddHtmlPictures(TZipFileEx &APackage, TZorvPageWorker &AWorker, TProjectManager *APM,
                           const QList<THtmlPicturePage> &APages, const TExportHtmlParams &AParams,
                           QStringList &ASkippedCommands, const QString &AStartPage = QString());
