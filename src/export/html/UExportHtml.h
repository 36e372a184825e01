// The HTML package: the browser player's template, the project's own files,
// the player's settings and the pictures the player shows the pages with.
#pragma once

#include <document/UHtmlOptions.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

class TProjectManager;
class TZorvAbstractDocument;
class TZorvPageWorker;
class TZorvCacheManager;

/** What the HTML export dialog collects. */
struct TExportHtmlOptions {
    QString TargetFloder;
    bool IsOnlyExportSelected = false;
    bool IsCompressZip = true;
    bool IsOpenFloder = false;
    bool IsAddRuningExe = false; // not used by the export
    THtmlOptions RunCfg;
};

struct TExportHtmlParams {
    TExportHtmlOptions HtmlOptions;
    /** The editor the page pictures are painted on; without one no pictures are written. */
    TZorvPageWorker *PageWorker = nullptr;
    /** The cache the pictures come from (the process's when null). */
    TZorvCacheManager *Cache = nullptr;
    /** Picture pixels per page unit. */
    int PictureScale = 2;
};

/** What an export left out or could not do, for the one warning after it. */
struct TExportHtmlResult {
    /** Page documents that could not be embedded safely (their entry names). */
    QStringList LeftOutDocuments;
    /** Commands whose end look could not be painted: "<command name> (<look key>)". */
    QStringList SkippedCommands;
    /** The package written (a ".zip" file or a folder). */
    QString Target;
    /** The file or folder of the project's name that was there and is not a package of
     *  this program as it wrote it: kept, and the package written to Target beside it. */
    QString KeptTarget;
};

class IExportHtmlResource
{
public:
    virtual ~IExportHtmlResource() = default;
    /** Writes the package; raises EIngoreInfoError or EHalvikError with the user's message. */
    virtual void ExportSource(TProjectManager *AProjectManager, const TExportHtmlParams &AParams,
                              TExportHtmlResult &AResult) = 0;
};

class TZorvExportHtmlResource;

class TZorvExportHtml : public IExportHtmlResource
{
public:
    explicit TZorvExportHtml(TZorvExportHtmlResource *AHtmlResource) : FHtmlResource(AHtmlResource) {}
    void ExportSource(TProjectManager *AProjectManager, const TExportHtmlParams &AParams,
                      TExportHtmlResult &AResult) override;

private:
    TZorvExportHtmlResource *FHtmlResource;
};

class TZorvExportHtmlResource
{
public:
    TZorvExportHtmlResource();
    /** The template "Html.zip" in the program's data folder, unless SetTemplatePath chose another. */
    QString GetTemplatePath() const;
    void SetTemplatePath(const QString &APath) { FTemplatePath = APath; }
    /** The template every new holder takes (tests point it at their own); returns the previous. */
    static QString SetDefaultTemplatePath(const QString &APath);
    IExportHtmlResource &Resource() { return *FResouce; }

private:
    std::unique_ptr<IExportHtmlResource> FResouce;
    QString FTemplatePath;
};

/** The configuration line of "js/config.js". */
QString HtmlConfigLine(const THtmlOptions &AOptions);

/** A page document with each master instance's children as a read of the page builds them (the
 *  master's, with the IDs made from the instance's), so the player knows the components the
 *  pictures show by their IDs; the document as it is when it holds no instance of a known master.
 *  Raises EHalvikError naming the master when the copies would pass TCopyBudget::Limit elements. */
QByteArray PageAsRead(TZorvAbstractDocument *ADocument, const QByteArray &AXml);

/** A page document made safe inside a script element: CDATA sections split inside every "</script"
 *  and "<!--", comments dropped. Empty when the result would still hold either (any case): such a
 *  document cannot be embedded. AOk tells the two empties apart. */
QByteArray EmbeddableDocument(const QByteArray &AXml, bool *AOk = nullptr);

/** The one script element of a document (the embeddable bytes), its ID written as an attribute value. */
QByteArray HtmlScriptElement(const QString &AID, const QByteArray &AEmbeddable);

/** The name of a container entry under "app/". */
QString HtmlAppEntryName(const QString &AEntryName);
