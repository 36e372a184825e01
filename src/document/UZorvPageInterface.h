#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

class QIODevice;
struct TZipRawEntry;

/** How a document opens its container. */
enum TDocumentOpenMode { omRead, omReadWrite };

/**
 * A document's access to the named entries ("resources") of its container.
 * The container is open only between BeforeSave and AfterSave; every other call
 * needs it open. Names are looked up ignoring ASCII letter case.
 */
class IDocumentStrategy
{
public:
    virtual ~IDocumentStrategy() = default;

    /** Opens the container held in stream (which stays the caller's). */
    virtual void BeforeSave(QIODevice *stream, TDocumentOpenMode openMode) = 0;
    /** Closes it (a read-write container gets its directory written). */
    virtual void AfterSave() = 0;
    /** Copies an entry into stream from position 0 and leaves it at 0. */
    virtual void LoadResource(const QString &path, QIODevice *stream) = 0;
    /** A new stream with the entry's content. */
    virtual std::unique_ptr<QIODevice> GetResource(const QString &path) = 0;
    /** Stores stream's whole content as the entry, replacing an existing one. */
    virtual void AddResource(const QString &path, QIODevice *stream) = 0;
    /** Removes the entry; an absent one is no error. */
    virtual void RemoveResource(const QString &path) = 0;
    virtual bool IsExist(const QString &path) = 0;
    virtual QStringList GetFileNames() = 0;

    /** The entry's bytes; a container that holds them in memory overrides
     *  this to skip the stream. */
    virtual QByteArray GetResourceBytes(const QString &path);
    /** Stores bytes as the entry, replacing an existing one. */
    void AddResourceBytes(const QString &path, const QByteArray &data);

    /** The entry as the container stores it, still compressed; false when it
     *  is absent or this container cannot hand entries out that way (the
     *  caller then reads it with GetResourceBytes). */
    virtual bool GetRawResource(const QString &path, TZipRawEntry &raw);
    /** Stores an entry from its stored form, replacing an existing one. A
     *  container that cannot take it as it is expands it first. */
    virtual void AddRawResource(const QString &path, const TZipRawEntry &raw);
};

/** The serialised contents of pages that are not loaded, keyed by page ID
 *  (compared exactly, letter case included). */
class IDocumentDataStore
{
public:
    virtual ~IDocumentDataStore() = default;

    virtual bool IsExist(const QString &id) = 0;
    /** Copies the stored content into stream from position 0 (without
     *  truncating it) and leaves it at 0; the store keeps its copy.
     *  An unknown ID raises "ID not exist.". */
    virtual void ExtractStream(const QString &id, QIODevice *stream) = 0;
    /** Stores a copy of stream's whole content, replacing an earlier one. */
    virtual void AddStream(const QString &id, QIODevice *stream) = 0;
    virtual void RemoveStream(const QString &id) = 0;

    /** The stored content as bytes (a damaged compressed entry raises). */
    virtual QByteArray ExtractBytes(const QString &id);
    void AddBytes(const QString &id, const QByteArray &data);

    /** Keeps a page's content as its container entry holds it; a store that
     *  cannot keep it compressed expands it (checking it) at once. */
    virtual void AddRawEntry(const QString &id, const TZipRawEntry &raw);
    /** The compressed form of a content that was added raw and never replaced,
     *  so that a save can copy it as it is; false otherwise. */
    virtual bool GetRawEntry(const QString &id, TZipRawEntry &raw);
};

/** The prompts the project manager shows while it opens a project. */
class IProjectAlert
{
public:
    virtual ~IProjectAlert() = default;

    virtual bool IsOpenProjectShowPrompt(const QString &fileName) = 0;
    virtual void ShowOpenPropInfo(const QString &content) = 0;
    virtual void ShowOpenProgressPropInfo(const QString &content, int progress) = 0;
    virtual void HideOpenPropInfo() = 0;
    virtual void Alert(const QString &content) = 0;
    virtual void ShowProjectConvertAlert(const QString &fileName) = 0;
};

using IDocumentStrategyPtr = std::shared_ptr<IDocumentStrategy>;
using IDocumentDataStorePtr = std::shared_ptr<IDocumentDataStore>;
using IProjectAlertPtr = std::shared_ptr<IProjectAlert>;
