#include "ZvPictureWrites.h"

#include "HalvikSystemUtils.h"

#include <QCoreApplication>
#include <QHash>
#include <QImageReader>
#include <QImageWriter>
#include <QMutex>
#include <QSaveFile>
#include <QThread>
#include <QThreadPool>
#include <QWaitCondition>

#include <algorithm>

namespace zvpictures {
namespace {

struct TJob
{
    QImage Picture;    // the picture to write, or
    QString Source;    // the file to decode it from,
    QSize Bound;       // no larger than this
    bool Running = false;
};

struct TWrites
{
    TWrites()
    {
        // Encoding is the slow part: a few workers, leaving the rest of the machine to the program.
        Pool.setMaxThreadCount(std::clamp(QThread::idealThreadCount() / 2, 1, 4));
        // Leaving the program waits for the files, while the image writers are still there.
        if (QCoreApplication::instance())
            qAddPostRoutine([] { WaitForAllPictureFiles(); });
    }
    ~TWrites() { Pool.waitForDone(); }

    QMutex Lock;
    QWaitCondition Finished;
    QHash<QString, TJob> Pending;
    int Holds = 0;
    QThreadPool Pool;
};

TWrites &Writes()
{
    static TWrites writes;
    return writes;
}

bool WritePng(const QString &APath, const QImage &APicture)
{
    QSaveFile file(APath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QImageWriter writer(&file, "PNG");
    // Speed before size: these are working copies, packed again when a project is saved.
    writer.setCompression(1);
    return writer.write(APicture) && CommitSaveFile(file);
}

/** Writes the pending picture of APath unless another thread is on it; the lock is held on entry and exit. */
bool WriteLocked(TWrites &w, const QString &APath, QMutexLocker<QMutex> &ALocked)
{
    auto it = w.Pending.find(APath);
    if (it == w.Pending.end() || it->Running)
        return false;
    it->Running = true;
    const TJob job = *it;
    ALocked.unlock();
    const QImage picture = job.Picture.isNull() ? DecodePictureWithin(job.Source, job.Bound) : job.Picture;
    const bool ok = !picture.isNull() && WritePng(APath, picture);
    ALocked.relock();
    it = w.Pending.find(APath);
    if (it != w.Pending.end()) {
        if (ok)
            w.Pending.erase(it);
        else
            it->Running = false;
    }
    w.Finished.wakeAll();
    return ok;
}

/** The largest size within ABound with AFull's proportions (rounded down as QSize's scaling rounds). */
QSize FittedSize(const QSize &AFull, const QSize &ABound)
{
    if (AFull.width() <= 0 || AFull.height() <= 0)
        return ABound;
    const qint64 w = qint64(ABound.height()) * AFull.width() / AFull.height();
    if (w <= ABound.width())
        return QSize(int(w), ABound.height());
    return QSize(ABound.width(), int(qint64(ABound.width()) * AFull.height() / AFull.width()));
}

void StartWorker(TWrites &w, const QString &APath)
{
    w.Pool.start([APath] {
        TWrites &writes = Writes();
        QMutexLocker locked(&writes.Lock);
        if (writes.Holds == 0)
            WriteLocked(writes, APath, locked);
    });
}

void Queue(const QString &APath, TJob AJob)
{
    TWrites &w = Writes();
    {
        QMutexLocker locked(&w.Lock);
        // A path is written once: a second picture for it waits for the first write.
        while (w.Pending.contains(APath) && w.Pending.value(APath).Running)
            w.Finished.wait(&w.Lock);
        w.Pending.insert(APath, std::move(AJob));
    }
    StartWorker(w, APath);
}

} // namespace

void WritePictureLater(const QString &APath, const QImage &APicture)
{
    Queue(APath, TJob{APicture, QString(), QSize(), false});
}

void WriteDecodedPictureLater(const QString &APath, const QString &ASource, const QSize &ABound)
{
    Queue(APath, TJob{QImage(), ASource, ABound, false});
}

QImage DecodePictureWithin(const QString &AFile, const QSize &ABound)
{
    QImageReader reader(AFile);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    if (full.isValid() && ABound.width() >= 1 && ABound.height() >= 1 &&
        (full.width() > ABound.width() || full.height() > ABound.height()))
        reader.setScaledSize(FittedSize(full, ABound).expandedTo(QSize(1, 1)));
    return reader.read();
}

bool WaitForPictureFile(const QString &APath)
{
    TWrites &w = Writes();
    QMutexLocker locked(&w.Lock);
    while (true) {
        const auto it = w.Pending.constFind(APath);
        if (it == w.Pending.cend())
            return true;
        if (!it->Running)
            return WriteLocked(w, APath, locked);
        w.Finished.wait(&w.Lock);
    }
}

bool WaitForAllPictureFiles()
{
    TWrites &w = Writes();
    QStringList paths;
    {
        QMutexLocker locked(&w.Lock);
        paths = w.Pending.keys();
    }
    bool ok = true;
    for (const QString &path : std::as_const(paths))
        ok = WaitForPictureFile(path) && ok;
    return ok;
}

THoldPictureWrites::THoldPictureWrites()
{
    TWrites &w = Writes();
    QMutexLocker locked(&w.Lock);
    ++w.Holds;
}

THoldPictureWrites::~THoldPictureWrites()
{
    TWrites &w = Writes();
    QMutexLocker locked(&w.Lock);
    if (--w.Holds > 0)
        return;
    for (auto it = w.Pending.cbegin(); it != w.Pending.cend(); ++it)
        if (!it->Running)
            StartWorker(w, it.key());
}

int PendingPictureFiles()
{
    TWrites &w = Writes();
    QMutexLocker locked(&w.Lock);
    return int(w.Pending.size());
}

} // namespace zvpictures
