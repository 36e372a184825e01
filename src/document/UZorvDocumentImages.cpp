#include "UZorvDocumentImages.h"

#include <foundation/HalvikError.h>

TDocumentImageList::TDocumentImageList(bool AOwnsObjects) : FOwnsObjects(AOwnsObjects)
{
    // No reserve: every page has a list, most stay empty, and an allocated
    // empty hash still costs memory and a walk over its buckets.
}

TDocumentImageList::~TDocumentImageList()
{
    Clear();
}

void TDocumentImageList::Add(const QString &AKey, TImageCacheEntity *AEntity)
{
    CheckTrue(!AKey.isEmpty());
    CheckTrue(AEntity != nullptr);
    auto it = FHashMap.find(AKey);
    if (it != FHashMap.end()) {
        // Re-adding the very entity must not free it under the caller.
        if (FOwnsObjects && it.value() != AEntity)
            delete it.value();
        it.value() = AEntity;
        return;
    }
    FHashMap.insert(AKey, AEntity);
}

void TDocumentImageList::Remove(const QString &AKey)
{
    auto it = FHashMap.find(AKey);
    if (it == FHashMap.end())
        return;
    TImageCacheEntity *e = it.value();
    FHashMap.erase(it);
    if (FOwnsObjects)
        delete e;
}

void TDocumentImageList::Clear()
{
    if (FOwnsObjects)
        qDeleteAll(FHashMap);
    FHashMap.clear();
}

void TDocumentImageList::AddRange(const TDocumentImageList &Caches)
{
    if (&Caches == this)
        return;
    for (auto it = Caches.FHashMap.cbegin(); it != Caches.FHashMap.cend(); ++it)
        Add(it.key(), it.value());
}

void TDocumentImageList::ResetImageReferenceCount()
{
    for (TImageCacheEntity *e : std::as_const(FHashMap))
        e->UseCount = 0;
}

void TDocumentImageList::ClearImagesByReferenceCount(const std::function<void(const QString &)> &AProc)
{
    QStringList unused;
    for (auto it = FHashMap.cbegin(); it != FHashMap.cend(); ++it)
        if (it.value()->UseCount == 0)
            unused.append(it.key());
    for (const QString &key : std::as_const(unused)) {
        if (AProc)
            AProc(key);
        Remove(key);
    }
}
