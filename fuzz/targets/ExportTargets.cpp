// The page snapshot cache's folder: the bytes as its "Index.xml" and, in a
// folder of their own, as a page's entry file.
//
// What the program promises:
//  - reading, writing and reading the index again give the same entries;
//  - an entry file that cannot be read is deleted, and nothing else is;
//  - every file an entry names lies in the cache folder; nothing outside the
//    folder is written, changed or deleted;
//  - no crash, sanitizer report or hang on the way.
//
// html_embed: the bytes as a page document embedded in the HTML package's page.
//  - what is embedded never holds "</script" or "<!--" in any case, so it
//    cannot end its script element or start a comment there;
//  - when the bytes parse, what is embedded parses to the same elements,
//    attributes and texts (comments aside), or the document is refused.
//
// Linked apart from the other targets: both live in the export library.

#include "../FuzzSupport.h"
#include "../FuzzTargets.h"

#include <export/html/UExportHtml.h>
#include <export/print/UPdfSheetWriter.h>
#include <export/snapshots/UZorvCache.h>

#include <pugixml.hpp>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QBuffer>
#include <QImageReader>

using namespace zvfuzz;

namespace {

/** Every file below AFolder with its size and bytes, skipping the folder ASkip. */
QStringList Listing(const QString &AFolder, const QString &ASkip)
{
    QStringList out;
    QDirIterator it(AFolder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path == ASkip || path.startsWith(ASkip + QLatin1Char('/')))
            continue;
        QFile f(path);
        const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        out << path + QLatin1Char(':') + QString::fromLatin1(bytes.toHex());
    }
    out.sort();
    return out;
}

bool Inside(const QString &AFile, const QString &AFolder)
{
    return QDir::cleanPath(QFileInfo(AFile).absolutePath()) == QDir::cleanPath(AFolder);
}

QByteArray ReadAll(const QString &AFile)
{
    QFile f(AFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

/** Files around the cache folder that the cache must leave alone, among them the names a
 *  damaged index could reach for. */
void PlantOutside(const QString &ARoot)
{
    QDir().mkpath(ARoot + QStringLiteral("/other"));
    QDir().mkpath(ARoot + QStringLiteral("/cache"));
    WriteFile(ARoot + QStringLiteral("/x"), "outside");
    WriteFile(ARoot + QStringLiteral("/Index.xml"), "outside index");
    WriteFile(ARoot + QStringLiteral("/P1-cache.xml"), "outside entry");
    WriteFile(ARoot + QStringLiteral("/other/P1"), "outside picture");
}

void AsIndex(const QByteArray &ABytes)
{
    const QString root = Scratch(QStringLiteral("index"));
    const QString folder = root + QStringLiteral("/cache");
    PlantOutside(root);
    WriteFile(folder + QStringLiteral("/Index.xml"), ABytes);
    WriteFile(folder + QStringLiteral("/P1"), "png");
    const QStringList outside = Listing(root, folder);
    {
        TZorvCacheManager cache(folder);
        cache.WaitForSizeCheck();
        const int count = cache.Count();
        cache.Save();
        const QByteArray first = ReadAll(folder + QStringLiteral("/Index.xml"));
        cache.Load();
        Check(cache.Count() == count, "the index reads back as many entries as were written");
        cache.Save();
        Check(ReadAll(folder + QStringLiteral("/Index.xml")) == first, "the index reads back as written");
        // What each entry names, asked for as the program asks: nothing is rendered here.
        for (const QString &id : cache.PageIDs()) {
            const TZorvPageCacheQueryParameter *stored = cache.Entry(id);
            if (!stored)
                continue;
            TZorvPageCacheQueryParameter q(stored->FPageID);
            q.FKey = stored->FKey;
            q.Assign(*stored);
            if (auto found = cache.FindPageCache(q, false)) {
                Check(Inside(found->PictureFile(), folder) && Inside(found->EntryFile(), folder),
                      "an entry's files lie in the cache folder");
                for (const auto &c : found->FComCacheItems)
                    (void)c->GetSnapBitmap();
            }
        }
    }
    Check(Listing(root, folder) == outside, "nothing outside the cache folder changed");
}

void AsEntry(const QByteArray &ABytes)
{
    const QString root = Scratch(QStringLiteral("entry"));
    const QString folder = root + QStringLiteral("/cache");
    PlantOutside(root);
    const QString entryFile = folder + QStringLiteral("/P1-cache.xml");
    WriteFile(entryFile, ABytes);
    WriteFile(folder + QStringLiteral("/P1"), "png");
    WriteFile(folder + QStringLiteral("/P1-K-C1.png"), "png");
    const QStringList outside = Listing(root, folder);
    TZorvPageCache entry(QStringLiteral("P1"));
    entry.FFolder = folder;
    entry.FKey = QStringLiteral("K");
    const bool read = entry.LoadCacheXml();
    Check(QFileInfo::exists(entryFile) == read, "an unreadable entry file is deleted, a readable one kept");
    Check(QFileInfo::exists(folder + QStringLiteral("/P1")) && QFileInfo::exists(folder + QStringLiteral("/P1-K-C1.png")),
          "reading an entry deletes no picture");
    for (const auto &c : entry.FComCacheItems) {
        Check(c->FComBmpID.isEmpty() || Inside(QDir(folder).filePath(c->FComBmpID), folder),
              "a component's picture lies in the cache folder");
        (void)c->GetSnapBitmap();
    }
    if (read) {
        entry.SaveCacheXml();
        TZorvPageCache again(QStringLiteral("P1"));
        again.FFolder = folder;
        again.FKey = QStringLiteral("K");
        Check(again.LoadCacheXml(), "a written entry reads back");
        Check(again.FComCacheItems.size() == entry.FComCacheItems.size(), "its components read back");
    }
    Check(Listing(root, folder) == outside, "nothing outside the cache folder changed");
}

} // namespace

int ZvFuzz_snapshot_cache(const uint8_t *data, size_t size)
{
    SetUp();
    const QByteArray bytes = Bytes(data, size);
    AsIndex(bytes);
    AsEntry(bytes);
    return 0;
}

namespace {

/** Elements with their attributes and the text between them, adjacent pieces (texts and CDATA)
 *  as one. The walk keeps no stack: the document may nest as deep as it is long. */
void Flatten(const pugi::xml_node &ARoot, QStringList &AOut, QString &AText)
{
    const auto flush = [&] {
        if (!AText.isEmpty())
            AOut << QStringLiteral("T:") + std::exchange(AText, QString());
    };
    for (pugi::xml_node n = ARoot.first_child(); n;) {
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) {
            AText += QString::fromUtf8(n.value());
        } else if (n.type() == pugi::node_element) {
            flush();
            QString open = QStringLiteral("<") + QString::fromUtf8(n.name());
            for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
                open += QLatin1Char(' ') + QString::fromUtf8(a.name()) + QLatin1Char('=') + QString::fromUtf8(a.value());
            AOut << open;
            if (n.first_child()) {
                n = n.first_child();
                continue;
            }
            flush();
            AOut << QStringLiteral(">");
        }
        // On to the next node, closing every element left on the way up.
        while (!n.next_sibling()) {
            n = n.parent();
            if (n == ARoot)
                return;
            flush();
            AOut << QStringLiteral(">");
        }
        n = n.next_sibling();
    }
}

bool Parse(const QByteArray &ABytes, QStringList &AOut)
{
    pugi::xml_document doc;
    if (!doc.load_buffer(ABytes.constData(), size_t(ABytes.size()), pugi::parse_default | pugi::parse_ws_pcdata))
        return false;
    QString text;
    Flatten(doc, AOut, text);
    if (!text.isEmpty())
        AOut << QStringLiteral("T:") + text;
    return true;
}

} // namespace

int ZvFuzz_html_embed(const uint8_t *data, size_t size)
{
    const QByteArray bytes = Bytes(data, size);
    bool ok = false;
    const QByteArray embedded = EmbeddableDocument(bytes, &ok);
    Check(ok || embedded.isEmpty(), "a refused document gives no bytes");
    if (!ok)
        return 0;
    const QByteArray lower = embedded.toLower();
    Check(!lower.contains("</script") && !lower.contains("<!--"), "what is embedded cannot end its element");
    QStringList before, after;
    if (Parse(bytes, before)) {
        Check(Parse(embedded, after), "a document that parsed still parses");
        Check(before == after, "the same elements, attributes and texts");
    }
    return 0;
}

// ---- the phone preview server ---------------------------------------------------------
//
// The bytes as requests written to the running server, on a loopback address of this
// process; "127.0.0.1:PORT" in them stands for the server's own address and port, so
// stored requests can reach the download.
// What the program promises:
//  - every reply is 200, 302, 404 or 405, or the connection closes;
//  - the project file goes out only for GET or HEAD inside the token path with
//    the server's Host and the viewer's Referer;
//  - a good status request still works afterwards.

#include <export/phone/ULocalWbSvr.h>

#include <QDeadlineTimer>
#include <QTcpSocket>

#include <unistd.h>

namespace {

const QByteArray kProjectMarker = QByteArrayLiteral("ZV-FUZZ-PROJECT-BYTES-0123456789");

struct TPreviewFixture
{
    std::unique_ptr<TLocalWebServerManager> Server;
    QString Address;
    // Outside the range the system hands out, on an address no other process uses: free
    // whatever runs beside this one.
    quint16 Port = 6568;
    QByteArray Host;
};

TPreviewFixture &PreviewFixture()
{
    static TPreviewFixture f;
    if (!f.Server) {
        // All of 127.0.0.0/8 is this machine; the process number names an address of this
        // process alone (never 127.0.0.1).
        const quint32 pid = quint32(getpid()) & 0x3FFFFF;
        f.Address = QStringLiteral("127.%1.%2.%3").arg(192 + (pid >> 16)).arg((pid >> 8) & 0xFF).arg(pid & 0xFF);
        f.Host = f.Address.toLatin1() + ':' + QByteArray::number(f.Port);
        f.Server = std::make_unique<TLocalWebServerManager>(f.Port, false);
        f.Server->AddressLister = [address = f.Address] { return QStringList{address}; };
        f.Server->FixedToken = QStringLiteral("fuzztokenfuzztokenfuzz");
        f.Server->IdleMsec = 200;
        f.Server->SetProjectID(QStringLiteral("fuzz-project"));
        f.Server->SetProjectName(QStringLiteral("Fuzz"));
        f.Server->SetTeamProject(0);
        const QString file = f.Server->ServedFileName();
        QDir().mkpath(QFileInfo(file).absolutePath());
        WriteFile(file, kProjectMarker);
        f.Server->SetActive(true);
        Check(f.Server->Active(), QStringLiteral("the server starts: ") + f.Server->ActiveErrLog());
    }
    return f;
}

/** Writes ARequest on a new connection; what came back until the server closed, AUntil was in
 *  the answer, or the server stayed idle. The server runs on this thread and acts only while
 *  events are processed here: a run of passes in which nothing arrives means it has answered
 *  all it will (a request cut short waits for more), with no clock to wait for. */
QByteArray Exchange(const TPreviewFixture &AFixture, const QByteArray &ARequest, bool &AClosed,
                    const QByteArray &AUntil = QByteArray())
{
    QTcpSocket s;
    s.connectToHost(AFixture.Address, AFixture.Port);
    Check(s.waitForConnected(3000), "the server takes a connection");
    s.write(ARequest);
    QByteArray got;
    QDeadlineTimer limit(3000);
    for (int idle = 0; idle < 50 && !limit.hasExpired() && s.state() != QAbstractSocket::UnconnectedState;) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        const QByteArray more = s.readAll();
        got += more;
        idle = more.isEmpty() && s.bytesToWrite() == 0 ? idle + 1 : 0;
        if (!AUntil.isEmpty() && got.contains(AUntil))
            break;
    }
    got += s.readAll();
    AClosed = s.state() == QAbstractSocket::UnconnectedState;
    s.abort();
    return got;
}

} // namespace

int ZvFuzz_preview_request(const uint8_t *data, size_t size)
{
    SetUp();
    TPreviewFixture &f = PreviewFixture();
    const QByteArray request = Bytes(data, size).replace("127.0.0.1:PORT", f.Host);
    bool closed = false;
    const QByteArray reply = Exchange(f, request, closed);
    // Every status line the server wrote.
    int from = 0;
    while ((from = reply.indexOf("HTTP/1.1 ", from)) >= 0) {
        const int status = reply.mid(from + 9, 3).toInt();
        Check(status == 200 || status == 302 || status == 404 || status == 405,
              QStringLiteral("reply status %1").arg(status));
        from += 9;
    }
    if (reply.contains(kProjectMarker))
        Check((request.contains("GET ") || request.contains("HEAD ")) && request.contains("/fuzztokenfuzztokenfuzz/") &&
                  request.contains(f.Host) && request.contains("Zorvane"),
              "the project went out only to a viewer's download");
    const QByteArray status = "GET /fuzztokenfuzztokenfuzz HTTP/1.1\r\nHost: " + f.Host + "\r\n\r\n";
    const QByteArray after = Exchange(f, status, closed, "\"success\":\"ok\"");
    Check(after.startsWith("HTTP/1.1 200") && after.contains("\"success\":\"ok\""), "a status request still works");
    return 0;
}

// ---- the demo package carried by a program -------------------------------------------
//
// The bytes as a program file.
// What the program promises:
//  - GetIsPreview and ResotreSource into a scratch preview folder restore a
//    project whose name passes the checks, or give empty params and an empty run folder;
//  - nothing outside the preview folder is written; nothing throws.

#include <document/UEnterpriseFileManager.h>
#include <export/packages/UExportAppResource.h>
#include <foundation/UZorvDataDirs.h>

int ZvFuzz_viewer_package(const uint8_t *data, size_t size)
{
    SetUp();
    const QString root = Scratch(QStringLiteral("viewer_package"));
    const QString program = root + QStringLiteral("/program");
    WriteFile(program, Bytes(data, size));
    const QString preview = GetPreviewDir();
    QDir(preview).removeRecursively();
    // The log may take the rejection's line; everything else stays as it was.
    const auto outside = [&] {
        QStringList files = Listing(GetAppDataDir(), preview);
        files.removeIf([](const QString &AFile) { return AFile.contains(QLatin1String("/log.txt:")); });
        return files;
    };
    const QStringList before = outside();

    TZorvExportAppResource resource(program);
    TAppRestoreParams params;
    try {
        resource.Linux().GetIsPreview();
        resource.Linux().ResotreSource(params);
    } catch (...) {
        Check(false, "restoring raised");
    }
    if (!params.ProjectPath.isEmpty()) {
        const QFileInfo project(params.ProjectPath);
        Check(project.isFile(), "the restored project exists");
        Check(Inside(params.ProjectPath, params.PreviewDir), "the project lies in its run folder");
        Check(QFileInfo(params.PreviewDir).absolutePath() == QDir::cleanPath(preview), "the run folder lies in the preview folder");
        Check(IsSafeFileNamePart(project.completeBaseName()), "the restored name is a safe file name");
        Check(project.suffix() == u"zv" || project.suffix() == u"zvt", "the restored extension");
    } else {
        Check(params.PreviewDir.isEmpty() && params.IconLibPath.isEmpty(), "empty params");
        QDir runs(preview);
        for (const QString &run : runs.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            Check(QDir(runs.filePath(run)).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
                  "a rejected package leaves its run folder empty");
    }
    Check(outside() == before, "nothing outside the preview folder changed");
    QDir(preview).removeRecursively();
    return 0;
}

int ZvFuzz_stored_png(const uint8_t *data, size_t size)
{
    SetUp();
    const QByteArray bytes = Bytes(data, size);
    const TPdfImage image = PdfImageFromPng(bytes);
    if (image.IsNull())
        return 0;
    // Taken as it is only what a PDF can show as it is: the header's size, no mask, rows to inflate.
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader header(&buffer, "png");
    Check(header.size() == image.Size, "the picture has the size its header names");
    // And only what a decoder takes: a file it refuses is no picture to put in a sheet.
    Check(!header.read().isNull(), "a picture taken as it is decodes");
    Check(image.MaskData.isEmpty() && image.MaskDictionary.isEmpty(), "a picture taken as it is has no mask");
    Check(!image.Data.isEmpty() && !image.Dictionary.isEmpty(), "a picture taken as it is has its rows");
    // A sheet holding it is a whole file, whatever the rows hold.
    const QString file = Scratch(QStringLiteral("stored_png")) + QStringLiteral("/sheet.pdf");
    TPdfSheetWriter writer;
    Check(writer.Open(file, QSizeF(595, 842)), "the scratch file opens");
    writer.DrawImage(image, QRectF(10, 10, 200, 300));
    Check(writer.Close(), "the sheet is written");
    QFile f(file);
    Check(f.open(QIODevice::ReadOnly), "the sheet reads back");
    const QByteArray pdf = f.readAll();
    Check(pdf.startsWith("%PDF-") && pdf.trimmed().endsWith("%%EOF"), "the sheet is a whole PDF file");
    return 0;
}
