#include "UZorvDocumentDefaultFactory.h"

#include "ZipFileEx.h"

#include <foundation/HalvikError.h>

#include <QBuffer>

// ---- strategy ---------------------------------------------------------------

TProjectDefaultDocumentStrategy::TProjectDefaultDocumentStrategy() = default;
TProjectDefaultDocumentStrategy::~TProjectDefaultDocumentStrategy() = default;

TZipFileEx &TProjectDefaultDocumentStrategy::Zip()
{
    if (!FZipFile)
        throw EZvException(QStringLiteral("zip object is not created."));
    return *FZipFile;
}

void TProjectDefaultDocumentStrategy::BeforeSave(QIODevice *stream, TDocumentOpenMode openMode)
{
    if (FZipFile)
        throw EZvException(QStringLiteral("zip object is not freed."));
    auto zip = std::make_unique<TZipFileEx>();
    stream->seek(0);
    zip->Open(stream, openMode == omReadWrite ? zmReadWrite : zmRead);
    FZipFile = std::move(zip);
}

void TProjectDefaultDocumentStrategy::AfterSave()
{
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

namespace {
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
    RemoveResource(path);
    stream->seek(0);
    Zip().Add(stream, path, TStoredEntriesScope::Active() ? zcStored : zcDeflate);
}

void TProjectDefaultDocumentStrategy::RemoveResource(const QString &path)
{
    if (IsExist(path))
        Zip().Delete(path);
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

void TProjectDefaultDocumentDataStore::CopyToCache(QIODevice *source, QByteArray &target)
{
    source->seek(0);
    target = source->readAll();
}

void TProjectDefaultDocumentDataStore::CopyFromCache(const QByteArray &source, QIODevice *target)
{
    target->seek(0);
    if (target->write(source) != source.size())
        throw EZvException(QStringLiteral("Stream write error"));
}

bool TProjectDefaultDocumentDataStore::IsExist(const QString &id)
{
    return FCacheStream.contains(id);
}

void TProjectDefaultDocumentDataStore::ExtractStream(const QString &id, QIODevice *stream)
{
    auto it = FCacheStream.constFind(id);
    if (it == FCacheStream.constEnd())
        throw EZvException(QStringLiteral("ID not exist."));
    CopyFromCache(*it, stream);
    stream->seek(0);
}

void TProjectDefaultDocumentDataStore::AddStream(const QString &id, QIODevice *stream)
{
    CheckTrue(!id.isEmpty(), QStringLiteral("Page ID is empty"));
    CheckTrue(stream != nullptr, QStringLiteral("Stream is nil"));
    RemoveStream(id);
    QByteArray copy;
    CopyToCache(stream, copy);
    FCacheStream.insert(id, copy);
}

void TProjectDefaultDocumentDataStore::RemoveStream(const QString &id)
{
    FCacheStream.remove(id);
}

// ---- alert ------------------------------------------------------------------

bool TProjectDefaultAlert::IsOpenProjectShowPrompt(const QString &) { return false; }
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
    return std::make_shared<TProjectDefaultDocumentStrategy>();
}

IDocumentDataStorePtr TProjectDefaultFactory::CreateDocumentProxy(const IDocumentStrategyPtr &)
{
    return std::make_shared<TProjectDefaultDocumentDataStore>();
}

std::unique_ptr<TBackupManager> TBackupFactory::CreateBackupManager(TBackupManager::TProjectInfoCallback AProjectInfo)
{
    return std::make_unique<TBackupManager>(std::move(AProjectInfo));
}
