#pragma once

#include "UZorvBackup.h"
#include "UZorvPageFactory.h"
#include "UZorvPageInterface.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <memory>

class TZipFileEx;

/** While one lives on a thread, the default strategy of that thread adds its
 *  entries stored instead of deflated. A backup serialises the project this way
 *  on the main thread and compresses it on its worker. */
class TStoredEntriesScope
{
public:
    TStoredEntriesScope();
    ~TStoredEntriesScope();
    TStoredEntriesScope(const TStoredEntriesScope &) = delete;
    TStoredEntriesScope &operator=(const TStoredEntriesScope &) = delete;
    static bool Active();
};

/** The container strategy over a zip archive. The archive exists only between
 *  BeforeSave and AfterSave; entries are written deflated. */
class TProjectDefaultDocumentStrategy : public IDocumentStrategy
{
public:
    TProjectDefaultDocumentStrategy();
    ~TProjectDefaultDocumentStrategy() override;

    /** Raises "zip object is not freed." while a container is still open. */
    void BeforeSave(QIODevice *stream, TDocumentOpenMode openMode) override;
    void AfterSave() override;
    void LoadResource(const QString &path, QIODevice *stream) override;
    std::unique_ptr<QIODevice> GetResource(const QString &path) override;
    /** Read straight into the result: no stream in between. */
    QByteArray GetResourceBytes(const QString &path) override;
    /** Removes an existing entry of that name first, so the new one ends last. */
    void AddResource(const QString &path, QIODevice *stream) override;
    void RemoveResource(const QString &path) override;
    bool IsExist(const QString &path) override;
    QStringList GetFileNames() override;
    bool GetRawResource(const QString &path, TZipRawEntry &raw) override;
    /** Copies the compressed bytes as they are: no inflate/deflate round trip. */
    void AddRawResource(const QString &path, const TZipRawEntry &raw) override;

    bool IsOpen() const { return FZipFile != nullptr; }

private:
    TZipFileEx &Zip();

    std::unique_ptr<TZipFileEx> FZipFile;
};

/**
 * Pages' serialised contents in memory, by page ID (exact comparison).
 *
 * A page read from a container is kept as its compressed entry and expanded
 * (its checksum checked) each time it is extracted: opening a large project
 * then costs no inflating, and a save can copy an untouched page's entry as
 * it is. A content added as bytes replaces that form.
 */
class TProjectDefaultDocumentDataStore : public IDocumentDataStore
{
public:
    TProjectDefaultDocumentDataStore();
    ~TProjectDefaultDocumentDataStore() override;

    bool IsExist(const QString &id) override;
    void ExtractStream(const QString &id, QIODevice *stream) override;
    void AddStream(const QString &id, QIODevice *stream) override;
    void RemoveStream(const QString &id) override;
    QByteArray ExtractBytes(const QString &id) override;
    void AddRawEntry(const QString &id, const TZipRawEntry &raw) override;
    bool GetRawEntry(const QString &id, TZipRawEntry &raw) override;

protected:
    /** Both copy the source's whole content from position 0 into the target
     *  at position 0, without truncating the target. */
    virtual void CopyToCache(QIODevice *source, QByteArray &target);
    virtual void CopyFromCache(const QByteArray &source, QIODevice *target);

private:
    struct TItem;
    /** The item's content as bytes, expanding a raw one. */
    QByteArray Content(const QString &id) const;

    QHash<QString, TItem> FCacheStream;
};

/** Answers "no prompt" and shows nothing: for tools, tests and the viewer. */
class TProjectDefaultAlert : public IProjectAlert
{
public:
    bool IsOpenProjectShowPrompt(const QString &fileName) override;
    void ShowOpenPropInfo(const QString &content) override;
    void ShowOpenProgressPropInfo(const QString &content, int progress) override;
    void HideOpenPropInfo() override;
    void Alert(const QString &content) override;
    void ShowProjectConvertAlert(const QString &fileName) override;
};

/** The default factory: zip strategy, in-memory data store, silent alert. */
class TProjectDefaultFactory : public TProjectManagerFactory
{
public:
    explicit TProjectDefaultFactory(TCreateKey key) : TProjectManagerFactory(key) {}

    IProjectAlertPtr CreateProjectAlert() override;
    IDocumentStrategyPtr CreateDocumentStrategy() override;
    IDocumentDataStorePtr CreateDocumentProxy(const IDocumentStrategyPtr &strategy) override;
};

/** Makes the backup manager of an open project; the project manager and the
 *  backup utilities go through here so a build can swap the manager. The
 *  project is described by its manager's callback; without one the manager
 *  is folder-wide (lists every backup). */
class TBackupFactory
{
public:
    static std::unique_ptr<TBackupManager> CreateBackupManager(TBackupManager::TProjectInfoCallback AProjectInfo);
};
