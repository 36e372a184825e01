/*
 * Turns picture files into shared decoded images, counted by reference and found by content
 * digest. A request by file name first tries the remembered digest, then reads and hashes the
 * bytes, and decodes them only if no held picture has that digest. The digest memos, the picture
 * table and the decode counter share one mutex, which is released during file reading and
 * decoding. Each non-null picture returned by a lookup carries one reference, to be paired with
 * one DecrementReference call.
 */
#include "UZorvImageCache.h"

#include <foundation/HalvikLogger.h>
#include <foundation/HalvikSystemUtils.h>
#include <foundation/ZvPictureWrites.h>

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMutexLocker>

TZorvImageCache::~TZorvImageCache()
{
    // Clearing the table ignores outstanding reference counts, so pointers still held elsewhere
    // dangle from here on.
    QMutexLocker lock(&FLoadCritical);
    FCacheList.clear();
}

// The caller must already hold FLoadCritical: the mutex is not recursive, so locking it here would
// deadlock.
const QImage *TZorvImageCache::TakeByMD5Locked(const QString &AMD5)
{
    auto it = FCacheList.find(AMD5);
    if (it == FCacheList.end())
        return nullptr;
    ++it.value()->RefCount;
    return it.value()->Bitmap.get();
}

const QImage *TZorvImageCache::GetBitmap(const QString &AFilename)
{
    if (AFilename.isEmpty())
        return nullptr;
    // A picture the program is still writing is read once it is there.
    zvpictures::WaitForPictureFile(AFilename);
    // Queried after the wait, so that size and time describe the finished file; they are what the
    // digest memo is checked against.
    const QFileInfo info(AFilename);
    // A relative name would be looked up in whatever folder the process runs
    // in; pictures are always named by full paths.
    if (info.isRelative() || !info.exists() || !info.isFile())
        return nullptr;
    const QString key = info.absoluteFilePath();
    const qint64 size = info.size();
    const QDateTime modified = info.lastModified();

    {
        QMutexLocker lock(&FLoadCritical);
        auto memo = FDigests.constFind(key);
        // A matching memo is not enough, because memos outlive their pictures: once the last
        // reference is gone the lookup gives null and the file is read and decoded again.
        if (memo != FDigests.constEnd() && memo->Size == size && memo->Modified == modified)
            if (const QImage *shared = TakeByMD5Locked(memo->MD5))
                return shared;
    }

    try
    {
        QFile file(AFilename);
        if (!file.open(QIODevice::ReadOnly))
            return nullptr;
        QByteArray bytes = file.readAll();
        file.close();
        QBuffer stream(&bytes);
        stream.open(QIODevice::ReadOnly);
        const QString md5 = GetStreamMD5(&stream);
        {
            QMutexLocker lock(&FLoadCritical);
            FDigests.insert(key, TDigestMemo{size, modified, md5});
            if (const QImage *shared = TakeByMD5Locked(md5))
                return shared;
        }

        // Decoding must start at the first byte, wherever hashing left the stream.
        stream.seek(0);
        QImageReader reader(&stream);
        reader.setAutoTransform(true);
        auto image = std::make_unique<QImage>(reader.read());
        if (image->isNull())
            return nullptr;

        QMutexLocker lock(&FLoadCritical);
        // Counts decodes, not entries: two threads decoding the same new content raise this by 2,
        // while the table gains one entry with RefCount 2.
        ++FDecodeCount;
        if (const QImage *shared = TakeByMD5Locked(md5))
            return shared; // another caller added the same content meanwhile
        auto entity = std::make_shared<TCacheEntity>();
        entity->Bitmap = std::move(image);
        entity->RefCount = 1;
        entity->MD5 = md5;
        const QImage *result = entity->Bitmap.get();
        FCacheList.insert(md5, std::move(entity));
        return result;
    }
    catch (const std::exception &e)
    {
        WriteLog(QStringLiteral("Image cache cannot load %1: %2").arg(AFilename, QString::fromUtf8(e.what())));
        return nullptr;
    }
}

const QImage *TZorvImageCache::GetBitmapByMD5(const QString &AMD5)
{
    QMutexLocker lock(&FLoadCritical);
    return TakeByMD5Locked(AMD5);
}

void TZorvImageCache::DecrementReference(const QImage *ABitmap)
{
    if (!ABitmap)
        return;
    // Declared before the lock so that it is also destroyed after it.
    std::shared_ptr<TCacheEntity> released; // freed after the lock is given back
    QMutexLocker lock(&FLoadCritical);
    // The table is keyed by digest, so finding a picture by its address takes a linear scan.
    for (auto it = FCacheList.begin(); it != FCacheList.end(); ++it)
    {
        if (it.value()->Bitmap.get() != ABitmap)
            continue;
        // With two holders the first call goes from 2 to 1 and keeps the entry; the second reaches
        // 0 and removes it.
        if (--it.value()->RefCount <= 0)
        {
            released = it.value();
            FCacheList.erase(it);
        }
        break;
    }
    lock.unlock();
}

int TZorvImageCache::Count() const
{
    QMutexLocker lock(&FLoadCritical);
    return int(FCacheList.size());
}

int TZorvImageCache::RefCountOf(const QImage *ABitmap) const
{
    QMutexLocker lock(&FLoadCritical);
    for (const auto &entity : FCacheList)
        if (entity->Bitmap.get() == ABitmap)
            return entity->RefCount;
    return 0;
}

QString TZorvImageCache::MD5Of(const QImage *ABitmap) const
{
    QMutexLocker lock(&FLoadCritical);
    for (const auto &entity : FCacheList)
        if (entity->Bitmap.get() == ABitmap)
            return entity->MD5;
    return QString();
}

int TZorvImageCache::DecodeCount() const
{
    QMutexLocker lock(&FLoadCritical);
    return FDecodeCount;
}

TZorvImageCache &ImageCache()
{
    // Built on the first call; C++ guarantees that concurrent first calls construct it once.
    static TZorvImageCache cache;
    return cache;
}
