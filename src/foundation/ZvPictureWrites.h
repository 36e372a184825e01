#pragma once

// Pictures the program keeps as files of its own (working copies of imported
// photographs) are decoded and written on worker threads, so an import does not
// wait for them. What a file is made from (a picture in memory, or the source
// file and the size to decode it at) is kept until the file is written; whatever
// reads such a file first waits for it (WaitForPictureFile), and saving a
// project or leaving the program waits for all of them.

#include <QImage>
#include <QSize>
#include <QString>

#include <memory>

namespace zvpictures {

/** Writes APicture as a PNG file at APath (complete or not at all) on a worker
 *  thread and returns at once. */
void WritePictureLater(const QString &APath, const QImage &APicture);

/** Decodes the picture of ASource no larger than ABound and writes it as a PNG file at
 *  APath, both on a worker thread; returns at once. */
void WriteDecodedPictureLater(const QString &APath, const QString &ASource, const QSize &ABound);

/** The picture of AFile no larger than ABound (proportions kept, turned as the file says),
 *  decoded at that size; an empty bound decodes the whole picture. */
QImage DecodePictureWithin(const QString &AFile, const QSize &ABound);

/** Pictures decoded side by side on worker threads, each no larger than one bound; the
 *  caller takes them in turn, waiting for the one it takes. Going, it waits for those
 *  started and not taken. A file may also be given a copy, as WriteDecodedPictureLater
 *  makes one: the file is then decoded once, at the copy's size, by a picture writer,
 *  which makes the smaller picture from that decode and writes the copy. */
class TPictureDecodes
{
public:
    explicit TPictureDecodes(const QSize &ABound, const QSize &ACopyBound = QSize());
    ~TPictureDecodes();
    TPictureDecodes(const TPictureDecodes &) = delete;
    TPictureDecodes &operator=(const TPictureDecodes &) = delete;

    /** Starts decoding AFile, and with ACopyPath (and a copy bound) its copy there; the
     *  number to take it by. */
    int Start(const QString &AFile, const QString &ACopyPath = QString());
    /** The picture started as AIndex (empty when it could not be decoded), once decoded. */
    QImage Take(int AIndex);
    /** The path of the copy of the picture started as AIndex, written or pending like one of
     *  WriteDecodedPictureLater; empty when it has none (no copy asked, or the file could not
     *  be decoded). */
    QString TakeCopy(int AIndex);

private:
    struct TState;
    std::shared_ptr<TState> FState;
    QSize FBound;
    QSize FCopyBound;
};

/** Waits until the file of a picture handed to WritePictureLater is written (a
 *  write not yet started is done on the calling thread). True when nothing is
 *  pending for APath or it is written; false when it could not be written (the
 *  picture stays kept, and the next wait tries again). */
bool WaitForPictureFile(const QString &APath);

/** The picture file of APath is not wanted after all: a write not yet started is dropped,
 *  one under way is waited for, and the file is removed. */
void DiscardPictureFile(const QString &APath);

/** Waits for every pending picture file; false when one could not be written. */
bool WaitForAllPictureFiles();

/** The pictures not yet written. */
int PendingPictureFiles();

/** While one is alive the workers start no write: a picture is written only when it is
 *  waited for, on the waiting thread (tests make "not written yet" certain with it). When
 *  the last one goes, the workers take up what is left. */
class THoldPictureWrites
{
public:
    THoldPictureWrites();
    ~THoldPictureWrites();
    THoldPictureWrites(const THoldPictureWrites &) = delete;
    THoldPictureWrites &operator=(const THoldPictureWrites &) = delete;
};

} // namespace zvpictures
