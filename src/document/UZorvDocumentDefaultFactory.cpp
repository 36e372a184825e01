/*
 * Implements project storage on a zip archive and an in-memory page store. The strategy owns one
 * open archive between BeforeSave and AfterSave, and its entry operations raise outside that span.
 * The store keeps each page either as plain bytes or as a raw zip entry that is expanded on
 * request. Raw entries can be taken from an archive, kept and added again without being expanded
 * and compressed anew. The alert class stays silent, and the factories build a new object on each
 * call.
 */
#include "UZorvDocumentDefaultFactory.h"

#include "ZipFileEx.h"

#include <foundation/HalvikError.h>

#include <QBuffer>

// ---- strategy ---------------------------------------------------------------

TProjectDefaultDocumentStrategy::TProjectDefaultDocumentStrategy() = default;
TProjectDefaultDocumentStrategy::~TProjectDefaultDocumentStrategy() = default;

// Every entry operation gets the archive through here, so a call made before BeforeSave or after
// AfterSave raises instead of using a null pointer.
TZipFileEx &TProjectDefaultDocumentStrategy::Zip()
{
    if (!FZipFile)
        throw EZvException(QStringLiteral("zip object is not created."));
    return *FZipFile;
}

void TProjectDefaultDocumentStrategy::BeforeSave(QIODevice *stream, TDocumentOpenMode openMode)
{
    // Sessions do not nest: the previous one must be ended by AfterSave first.
    if (FZipFile)
        throw EZvException(QStringLiteral("zip object is not freed."));
    // Kept in a local until Open has succeeded. If opening raises, the field stays empty and
    // BeforeSave can be called again.
    auto zip = std::make_unique<TZipFileEx>();
    stream->seek(0);
    zip->Open(stream, openMode == omReadWrite ? zmReadWrite : zmRead);
    FZipFile = std::move(zip);
}

void TProjectDefaultDocumentStrategy::AfterSave()
{
    // Makes a repeated call, or one after a failed BeforeSave, do nothing.
    if (!FZipFile)
        return;
    // Freed and cleared even when writing the directory fails.
    std::unique_ptr<TZipFileEx> zip = std::move(FZipFile);
    zip->Close();
}

void TProjectDefaultDocumentStrategy::LoadResource(const QString &path, QIODevice *stream)
{
    TZipFileEx &zip = Zip();
    stream->seek(0);
    zip.Read(path, stream);
}

std::unique_ptr<QIODevice> TProjectDefaultDocumentStrategy::GetResource(const QString &path)
{
    return Zip().Read(path);
}

QByteArray TProjectDefaultDocumentStrategy::GetResourceBytes(const QString &path)
{
    QByteArray bytes;
    Zip().Read(path, bytes);
    return bytes;
}

namespace {
// A depth counter instead of a flag, so that scopes can nest: two scopes count 1, 2, and leaving
// the inner one gives 1, which is still active. Each thread has its own count, so a scope does not
// affect other threads.
thread_local int gStoredEntriesScopes = 0;
}

TStoredEntriesScope::TStoredEntriesScope()
{
    ++gStoredEntriesScopes;
}

TStoredEntriesScope::~TStoredEntriesScope()
{
    --gStoredEntriesScopes;
}

bool TStoredEntriesScope::Active()
{
    return gStoredEntriesScopes > 0;
}

void TProjectDefaultDocumentStrategy::AddResource(const QString &path, QIODevice *stream)
{
    // Removing first makes this a replacement, so the path does not end up with two entries.
    RemoveResource(path);
    stream->seek(0);
    const quint16 method = TStoredEntriesScope::Active() ? zcStored : zcDeflate;
    // data() returns the whole buffer whatever its position; the rewind above matters for the
    // other branch, which reads from the stream.
    if (auto *buffer = qobject_cast<QBuffer *>(stream))
        Zip().Add(buffer->data(), path, method); // straight from memory, no chunk copies
    else
        Zip().Add(stream, path, method);
}

void TProjectDefaultDocumentStrategy::RemoveResource(const QString &path)
{
    // Deleting an absent name does nothing: one lookup, not two.
    Zip().Delete(path);
}

// Hands out an entry in its compressed form. Returns false, with raw untouched, when the entry is
// absent or uses a method other than stored or deflate.
bool TProjectDefaultDocumentStrategy::GetRawResource(const QString &path, TZipRawEntry &raw)
{
    TZipFileEx &zip = Zip();
    const int index = zip.IndexOf(path);
    if (index < 0)
        return false;
    // Only the method is needed: the full header would copy the entry's name.
    const quint16 method = zip.GetCompressionMethod(index);
    if (method != zcStored && method != zcDeflate)
        return false;
    raw = zip.ReadRaw(index);
    raw.Name = path;
    return true;
}

void TProjectDefaultDocumentStrategy::AddRawResource(const QString &path, const TZipRawEntry &raw)
{
    if (TStoredEntriesScope::Active() && raw.CompressionMethod != zcStored) {
        // Whoever asked for stored entries compresses them later itself.
        IDocumentStrategy::AddRawResource(path, raw);
        return;
    }
    // As in AddResource, the old entry has to go first, since AddRaw adds a further one.
    RemoveResource(path);
    Zip().AddRaw(raw, path);
}

bool TProjectDefaultDocumentStrategy::IsExist(const QString &path)
{
    return Zip().IndexOf(path) != -1;
}

QStringList TProjectDefaultDocumentStrategy::GetFileNames()
{
    return Zip().FileNames();
}

// ---- data store -------------------------------------------------------------

struct TProjectDefaultDocumentDataStore::TItem
{
    // Holds the content only while Raw is not valid; Raw.Valid decides which of the two fields
    // counts.
    QByteArray Bytes;
    TZipRawEntry Raw; // valid while the content is the container's entry
};

TProjectDefaultDocumentDataStore::TProjectDefaultDocumentDataStore() = default;
TProjectDefaultDocumentDataStore::~TProjectDefaultDocumentDataStore() = default;

void TProjectDefaultDocumentDataStore::CopyToCache(QIODevice *source, QByteArray &target)
{
    source->seek(0);
    target = source->readAll();
}

void TProjectDefaultDocumentDataStore::CopyFromCache(const QByteArray &source, QIODevice *target)
{
    target->seek(0);
    // A short write counts as a failure too, so a page is not silently cut off.
    if (target->write(source) != source.size())
        throw EZvException(QStringLiteral("Stream write error"));
}

QByteArray TProjectDefaultDocumentDataStore::Content(const QString &id) const
{
    auto it = FCacheStream.constFind(id);
    // An unknown ID raises rather than giving empty bytes, which would look the same as a page
    // stored empty.
    if (it == FCacheStream.constEnd())
        throw EZvException(QStringLiteral("ID not exist."));
    if (!it->Raw.Valid)
        return it->Bytes;
    // Expanded on every request and never kept: the compressed form stays
    // what a save copies, and a damaged entry fails here every time without
    // ever being replaced by something else.
    QByteArray bytes;
    TZipFileEx::ExpandRaw(it->Raw, bytes);
    return bytes;
}

bool TProjectDefaultDocumentDataStore::IsExist(const QString &id)
{
    return FCacheStream.contains(id);
}

void TProjectDefaultDocumentDataStore::ExtractStream(const QString &id, QIODevice *stream)
{
    // The content is fetched before the target is touched, so an unknown ID or a damaged entry
    // leaves the stream as it was. Afterwards the stream stands at its start, ready for reading.
    CopyFromCache(Content(id), stream);
    stream->seek(0);
}

QByteArray TProjectDefaultDocumentDataStore::ExtractBytes(const QString &id)
{
    return Content(id);
}

void TProjectDefaultDocumentDataStore::AddStream(const QString &id, QIODevice *stream)
{
    // Checked before the old content is removed, so a rejected call loses nothing.
    CheckTrue(!id.isEmpty(), QStringLiteral("Page ID is empty"));
    CheckTrue(stream != nullptr, QStringLiteral("Stream is nil"));
    RemoveStream(id);
    // The new item carries bytes only. A raw entry held before under this ID is gone, so
    // GetRawEntry returns false for it until another is added.
    TItem item;
    CopyToCache(stream, item.Bytes);
    FCacheStream.insert(id, std::move(item));
}

void TProjectDefaultDocumentDataStore::AddRawEntry(const QString &id, const TZipRawEntry &raw)
{
    CheckTrue(!id.isEmpty(), QStringLiteral("Page ID is empty"));
    CheckTrue(raw.Valid, QStringLiteral("Entry is nil"));
    TItem item;
    item.Raw = raw;
    // insert replaces whatever was stored under this ID, plain bytes included.
    FCacheStream.insert(id, std::move(item));
}

// False for an unknown ID and also for a page kept as plain bytes; ExtractBytes tells the two
// apart, as it raises only for the first.
bool TProjectDefaultDocumentDataStore::GetRawEntry(const QString &id, TZipRawEntry &raw)
{
    auto it = FCacheStream.constFind(id);
    if (it == FCacheStream.constEnd() || !it->Raw.Valid)
        return false;
    raw = it->Raw;
    return true;
}

void TProjectDefaultDocumentDataStore::RemoveStream(const QString &id)
{
    FCacheStream.remove(id);
}

// ---- alert ------------------------------------------------------------------

bool TProjectDefaultAlert::IsOpenProjectShowPrompt(const QString &) { return false; }
// These do nothing on purpose of the default: opening runs with no prompt, message or progress
// display.
void TProjectDefaultAlert::ShowOpenPropInfo(const QString &) {}
void TProjectDefaultAlert::ShowOpenProgressPropInfo(const QString &, int) {}
void TProjectDefaultAlert::HideOpenPropInfo() {}
void TProjectDefaultAlert::Alert(const QString &) {}
void TProjectDefaultAlert::ShowProjectConvertAlert(const QString &) {}

// ---- factory ----------------------------------------------------------------

IProjectAlertPtr TProjectDefaultFactory::CreateProjectAlert()
{
    return std::make_shared<TProjectDefaultAlert>();
}

IDocumentStrategyPtr TProjectDefaultFactory::CreateDocumentStrategy()
{
    // Each strategy has its own archive pointer, so two of them can have containers open at the
    // same time.
    return std::make_shared<TProjectDefaultDocumentStrategy>();
}

// The strategy argument is ignored: this store keeps its items in its own map and does not ask the
// container for them.
IDocumentDataStorePtr TProjectDefaultFactory::CreateDocumentProxy(const IDocumentStrategyPtr &)
{
    return std::make_shared<TProjectDefaultDocumentDataStore>();
}

std::unique_ptr<TBackupManager> TBackupFactory::CreateBackupManager(TBackupManager::TProjectInfoCallback AProjectInfo)
{
    return std::make_unique<TBackupManager>(std::move(AProjectInfo));
}
