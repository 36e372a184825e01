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

#include <export/UExportHtml.h>
#include <export/UZorvCache.h>

#include <pugixml.hpp>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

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
 *  as one. */
void Flatten(const pugi::xml_node &ANode, QStringList &AOut, QString &AText)
{
    for (pugi::xml_node n = ANode.first_child(); n; n = n.next_sibling()) {
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) {
            AText += QString::fromUtf8(n.value());
            continue;
        }
        if (n.type() != pugi::node_element)
            continue;
        if (!AText.isEmpty())
            AOut << QStringLiteral("T:") + std::exchange(AText, QString());
        QString open = QStringLiteral("<") + QString::fromUtf8(n.name());
        for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute())
            open += QLatin1Char(' ') + QString::fromUtf8(a.name()) + QLatin1Char('=') + QString::fromUtf8(a.value());
        AOut << open;
        Flatten(n, AOut, AText);
        if (!AText.isEmpty())
            AOut << QStringLiteral("T:") + std::exchange(AText, QString());
        AOut << QStringLiteral(">");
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
