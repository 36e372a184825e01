#pragma once

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QString>

#include <memory>

/**
 * One decoded picture per distinct file content, shared by every image
 * component that shows it. Pictures are keyed by the MD5 of their bytes, so
 * the same picture under two names is decoded and held once.
 *
 * Thread-safe: lookups, insertion and reference counts run under one lock;
 * reading, hashing and decoding run on the calling thread without it
 * (QImage decoding needs no GUI thread). Two callers decoding the same new
 * content at once both decode; the second to take the lock keeps the first
 * one's picture, so every key still has one.
 *
 * A picture handed out belongs to the cache: holders never change or free
 * it, and give each reference back with DecrementReference.
 *
 * A file's digest is remembered with its size and modification time, so a
 * repeated request for an unchanged file does not hash it again.
 */
class TZorvImageCache
{
public:
    TZorvImageCache() = default;
    ~TZorvImageCache();
    TZorvImageCache(const TZorvImageCache &) = delete;
    TZorvImageCache &operator=(const TZorvImageCache &) = delete;

    /** The shared picture of the file, one more reference taken; nil when the
     *  name is empty or relative (never resolved against the working folder),
     *  the file is missing, unreadable or not a picture. */
    const QImage *GetBitmap(const QString &AFilename);
    /** The shared picture cached under @p AMD5, one more reference taken; nil
     *  (and no entry made) when there is none. */
    const QImage *GetBitmapByMD5(const QString &AMD5);
    /** Gives one reference back; the last one frees the picture. Nil or a
     *  picture the cache does not hold changes nothing. */
    void DecrementReference(const QImage *ABitmap);

    /** How many distinct pictures are held. */
    int Count() const;
    /** The references held on @p ABitmap; 0 for one the cache does not hold. */
    int RefCountOf(const QImage *ABitmap) const;
    /** The key of a held picture; empty for one the cache does not hold. */
    QString MD5Of(const QImage *ABitmap) const;
    /** How many pictures were decoded so far (tests and diagnostics). */
    int DecodeCount() const;

private:
    struct TCacheEntity
    {
        std::unique_ptr<QImage> Bitmap;
        int RefCount = 0;
        QString MD5;
    };
    struct TDigestMemo
    {
        qint64 Size = -1;
        QDateTime Modified;
        QString MD5;
    };

    const QImage *TakeByMD5Locked(const QString &AMD5);

    mutable QMutex FLoadCritical;
    QHash<QString, std::shared_ptr<TCacheEntity>> FCacheList;
    QHash<QString, TDigestMemo> FDigests;
    int FDecodeCount = 0;
};

/** The program's one image cache. */
TZorvImageCache &ImageCache();
