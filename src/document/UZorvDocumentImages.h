#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

/** One image of a project: its content key and the file that holds it in the
 *  image cache folder. */
class TImageCacheEntity
{
public:
    TImageCacheEntity() = default;
    virtual ~TImageCacheEntity() = default;
    TImageCacheEntity(const QString &AKey, const QString &ACachePath) : Key(AKey), CachePath(ACachePath) {}

    QString Key;
    QString CachePath;
    /** Page references counted by the last clean-up. */
    int UseCount = 0;
};

/**
 * Images by key. The document's list owns its entities; each page's list does
 * not and points into the document's list, so a page never frees an image that
 * other pages still use.
 *
 * Enumerating yields each key once, in no defined order.
 */
class TDocumentImageList
{
public:
    explicit TDocumentImageList(bool AOwnsObjects);
    ~TDocumentImageList();
    TDocumentImageList(const TDocumentImageList &) = delete;
    TDocumentImageList &operator=(const TDocumentImageList &) = delete;

    /** An empty key or a null entity raises "UnKnown Error.". An entry under the
     *  same key is replaced (and freed when owned, unless it is AEntity itself). */
    void Add(const QString &AKey, TImageCacheEntity *AEntity);
    void Remove(const QString &AKey);
    void Clear();
    void AddRange(const TDocumentImageList &Caches);
    bool Contain(const QString &AKey) const { return FHashMap.contains(AKey); }
    TImageCacheEntity *GetItems(const QString &Key) const { return FHashMap.value(Key, nullptr); }
    int Count() const { return int(FHashMap.size()); }
    bool OwnsObjects() const { return FOwnsObjects; }

    void ResetImageReferenceCount();
    /** Removes every entry whose UseCount is 0, telling AProc (may be empty)
     *  each key first. */
    void ClearImagesByReferenceCount(const std::function<void(const QString &)> &AProc);

    QStringList Keys() const { return FHashMap.keys(); }
    QHash<QString, TImageCacheEntity *>::const_key_value_iterator begin() const { return FHashMap.constKeyValueBegin(); }
    QHash<QString, TImageCacheEntity *>::const_key_value_iterator end() const { return FHashMap.constKeyValueEnd(); }

private:
    bool FOwnsObjects;
    QHash<QString, TImageCacheEntity *> FHashMap;
};
