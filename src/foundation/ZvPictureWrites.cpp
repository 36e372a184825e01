#include "ZvPictureWrites.h"

#include "HalvikSystemUtils.h"
#include "ZvPngWriter.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QImageReader>
#include <QMutex>
#include <QSaveFile>
#include <QThread>
#include <QThreadPool>
#include <QWaitCondition>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <deque>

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
        // Every core: copies come in bursts (a dialog's pictures) that someone soon waits for,
        // and on a machine of two cores one worker would write a whole burst alone.
        Pool.setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 1, 8));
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
    // Speed before size: these are working copies, packed again when a project is saved.
    return WriteQuickPng(&file, APicture) && CommitSaveFile(file);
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

/** A picture of that size and format on memory of its own: a large one on huge pages where the
 *  system offers them, so that first touching it costs a few page faults instead of thousands. */
QImage PictureMemory(const QSize &ASize, QImage::Format AFormat)
{
#ifdef Q_OS_LINUX
    constexpr size_t HugePage = 2 * 1024 * 1024;
    const qsizetype bpl = (qsizetype(ASize.width()) * QImage::toPixelFormat(AFormat).bitsPerPixel() + 31) / 32 * 4;
    const size_t bytes = size_t(bpl) * size_t(ASize.height());
    void *memory = nullptr;
    if (bytes >= HugePage) {
        const size_t length = (bytes + HugePage - 1) / HugePage * HugePage;
        if (posix_memalign(&memory, HugePage, length) == 0) {
            madvise(memory, length, MADV_HUGEPAGE);
            return QImage(static_cast<uchar *>(memory), ASize.width(), ASize.height(), bpl, AFormat,
                          [](void *AMemory) { free(AMemory); }, memory);
        }
    }
#endif
    return QImage(ASize, AFormat);
}

/** Decodes AFile no larger than ABound into APicture (empty and false when it cannot be decoded).
 *  Decoders write into a picture of the right size and format instead of making one; with
 *  AOwnMemory a picture that does not fit is first made on memory of its own. */
bool DecodeInto(const QString &AFile, const QSize &ABound, QImage &APicture, bool AOwnMemory)
{
    QImageReader reader(AFile);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    if (full.isValid() && ABound.width() >= 1 && ABound.height() >= 1 &&
        (full.width() > ABound.width() || full.height() > ABound.height()))
        reader.setScaledSize(FittedSize(full, ABound).expandedTo(QSize(1, 1)));
    if (AOwnMemory) {
        const QSize size = reader.scaledSize().isValid() ? reader.scaledSize() : full;
        const QImage::Format format = reader.imageFormat();
        if (size.isValid() && format != QImage::Format_Invalid && (APicture.size() != size || APicture.format() != format))
            APicture = PictureMemory(size, format);
    }
    if (reader.read(&APicture))
        return true;
    APicture = QImage();
    return false;
}

/** A run on APath's pending file ends (the lock held): ADone forgets it, else it waits for
 *  the next worker or wait. */
void EndRun(TWrites &w, const QString &APath, bool ADone)
{
    const auto it = w.Pending.find(APath);
    if (it != w.Pending.end()) {
        if (ADone)
            w.Pending.erase(it);
        else
            it->Running = false;
    }
    w.Finished.wakeAll();
}

/** Writes the pending picture of APath unless another thread is on it; the lock is held on entry
 *  and exit. A picture decoded for it goes into AScratch when given. */
bool WriteLocked(TWrites &w, const QString &APath, QMutexLocker<QMutex> &ALocked, QImage *AScratch = nullptr)
{
    auto it = w.Pending.find(APath);
    if (it == w.Pending.end() || it->Running)
        return false;
    it->Running = true;
    const TJob job = *it;
    ALocked.unlock();
    bool ok;
    if (job.Picture.isNull()) {
        // A worker decodes into the memory of its previous picture: fresh memory for a picture of
        // page size costs far more than decoding into memory already in use.
        QImage own;
        QImage &picture = AScratch ? *AScratch : own;
        ok = DecodeInto(job.Source, job.Bound, picture, AScratch != nullptr) && WritePng(APath, picture);
    } else {
        ok = WritePng(APath, job.Picture);
    }
    ALocked.relock();
    EndRun(w, APath, ok);
    return ok;
}


/** The picture a writer thread decodes into, kept until the thread ends (the pool lets idle
 *  threads go after a while). */
QImage &WorkerScratch()
{
    thread_local QImage scratch;
    return scratch;
}

void StartWorker(TWrites &w, const QString &APath)
{
    w.Pool.start([APath] {
        TWrites &writes = Writes();
        QMutexLocker locked(&writes.Lock);
        if (writes.Holds == 0)
            WriteLocked(writes, APath, locked, &WorkerScratch());
    });
}

/** Makes AJob APath's pending file. */
void Enqueue(TWrites &w, const QString &APath, TJob AJob)
{
    QMutexLocker locked(&w.Lock);
    // A path is written once: a second picture for it waits for the first write.
    while (w.Pending.contains(APath) && w.Pending.value(APath).Running)
        w.Finished.wait(&w.Lock);
    w.Pending.insert(APath, std::move(AJob));
}

void Queue(const QString &APath, TJob AJob)
{
    TWrites &w = Writes();
    Enqueue(w, APath, std::move(AJob));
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
    QImage picture;
    DecodeInto(AFile, ABound, picture, false);
    return picture;
}

struct TPictureDecodes::TState
{
    QMutex Lock;
    QWaitCondition Decoded;
    struct TPicture
    {
        bool Decoded = false;
        QImage Picture;
        QString Copy;
    };
    std::deque<TPicture> Pictures;

    void Publish(int AIndex, TPicture APicture)
    {
        QMutexLocker locked(&Lock);
        Pictures[size_t(AIndex)] = std::move(APicture);
        Decoded.wakeAll();
    }
    /** Waits for the picture of AIndex; nullptr for a number never given. */
    TPicture *Wait(int AIndex)
    {
        if (AIndex < 0 || size_t(AIndex) >= Pictures.size())
            return nullptr;
        while (!Pictures[size_t(AIndex)].Decoded)
            Decoded.wait(&Lock);
        return &Pictures[size_t(AIndex)];
    }
};

TPictureDecodes::TPictureDecodes(const QSize &ABound, const QSize &ACopyBound)
    : FState(std::make_shared<TState>()), FBound(ABound), FCopyBound(ACopyBound)
{
}

TPictureDecodes::~TPictureDecodes()
{
    // Nothing started here outlives it (a file may go right after).
    QMutexLocker locked(&FState->Lock);
    for (int i = 0; i < int(FState->Pictures.size()); ++i)
        FState->Wait(i);
}

int TPictureDecodes::Start(const QString &AFile, const QString &ACopyPath)
{
    int index;
    {
        QMutexLocker locked(&FState->Lock);
        index = int(FState->Pictures.size());
        FState->Pictures.emplace_back();
    }
    if (ACopyPath.isEmpty() || !FCopyBound.isValid()) {
        // The shared pool: the picture writes' own workers may be busy with an earlier import.
        QThreadPool::globalInstance()->start([state = FState, index, file = AFile, bound = FBound] {
            state->Publish(index, {true, DecodePictureWithin(file, bound), QString()});
        });
        return index;
    }
    // Decoding is most of a copy's work and of a picture's: the file is decoded once, by a
    // writer, into the memory it keeps, and both are made from that.
    TWrites &w = Writes();
    Enqueue(w, ACopyPath, TJob{QImage(), AFile, FCopyBound, true}); // running: its job below writes it
    w.Pool.start([state = FState, index, file = AFile, bound = FBound, copyBound = FCopyBound, path = ACopyPath] {
        QImage &scratch = WorkerScratch();
        const bool decoded = DecodeInto(file, copyBound, scratch, true);
        TState::TPicture p{true, QImage(), QString()};
        if (decoded) {
            p.Copy = path;
            p.Picture = scratch.width() <= bound.width() && scratch.height() <= bound.height()
                            ? scratch.copy()
                            : scratch.scaled(FittedSize(scratch.size(), bound).expandedTo(QSize(1, 1)),
                                             Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
        state->Publish(index, std::move(p));
        TWrites &writes = Writes();
        QMutexLocker locked(&writes.Lock);
        if (!decoded || writes.Holds > 0) {
            // Not decodable: no copy. Held: written when waited for, decoded again then.
            EndRun(writes, path, !decoded);
            return;
        }
        locked.unlock();
        const bool ok = WritePng(path, scratch);
        locked.relock();
        EndRun(writes, path, ok);
    });
    return index;
}

QImage TPictureDecodes::Take(int AIndex)
{
    QMutexLocker locked(&FState->Lock);
    TState::TPicture *p = FState->Wait(AIndex);
    return p ? std::exchange(p->Picture, QImage()) : QImage();
}

QString TPictureDecodes::TakeCopy(int AIndex)
{
    QMutexLocker locked(&FState->Lock);
    TState::TPicture *p = FState->Wait(AIndex);
    return p ? std::exchange(p->Copy, QString()) : QString();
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

void DiscardPictureFile(const QString &APath)
{
    TWrites &w = Writes();
    {
        QMutexLocker locked(&w.Lock);
        while (true) {
            const auto it = w.Pending.find(APath);
            if (it == w.Pending.end())
                break;
            if (!it->Running) {
                w.Pending.erase(it); // its worker finds nothing to write
                w.Finished.wakeAll();
                return;
            }
            w.Finished.wait(&w.Lock);
        }
    }
    QFile::remove(APath);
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
