#pragma once

#include <foundation/HalvikError.h>

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QHash>
#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QBuffer;
class QFile;
class TZipFileEx;

/** Every failure of the zip archive. */
class EZipException : public EZvException
{
public:
    using EZvException::EZvException;
};

/** One entry's central directory record, fields in record order. The archive
 *  hands out copies: they stay valid after it changes or closes. */
struct TZipHeader {
    quint16 MadeByVersion = 0;
    quint16 RequiredVersion = 0;
    quint16 Flag = 0;
    quint16 CompressionMethod = 0;
    quint32 ModifiedDateTime = 0; // DOS time in the low half, DOS date in the high half
    quint32 CRC32 = 0;
    quint32 CompressedSize = 0;
    quint32 UncompressedSize = 0;
    quint16 FileNameLength = 0;
    quint16 ExtraFieldLength = 0;
    quint16 FileCommentLength = 0;
    quint16 DiskNumberStart = 0;
    quint16 InternalAttributes = 0;
    quint32 ExternalAttributes = 0;
    quint32 LocalHeaderOffset = 0;
    QByteArray FileName; // encoded name
    QByteArray ExtraField;
    QByteArray FileComment;
};

enum TZipMode { zmClosed, zmRead, zmReadWrite, zmWrite };

/**
 * One entry's data as the archive stores it (still compressed), with what is
 * needed to expand and check it later or to copy it into another archive as
 * it is. Holder keeps the bytes alive: for an archive in a QBuffer it shares
 * the buffer's memory, and copy-on-write keeps that view unchanged when the
 * archive is written to afterwards.
 */
struct TZipRawEntry {
    QByteArray Holder;
    qint64 Offset = 0; // where the compressed bytes start in Holder
    quint32 CompressedSize = 0;
    quint32 UncompressedSize = 0;
    quint32 CRC32 = 0;
    quint16 CompressionMethod = 0;
    QString Name; // for messages
    bool Valid = false;

    const char *Data() const { return Holder.constData() + Offset; }
};

/** Compression method numbers the archive knows by name. */
enum TZipCompression : quint16 {
    zcStored = 0,
    zcDeflate = 8,
};

/** Makes a stream that compresses onto (or decompresses from) the archive
 *  stream, positioned where the entry's data starts. */
using TStreamConstructor =
    std::function<std::unique_ptr<QIODevice>(QIODevice *archive, TZipFileEx *zip, const TZipHeader &header)>;

/** The name of a compression method as messages give it ("Deflated", "Unknown"). */
QString ZipCompressionName(quint16 method);

/** DOS date/time of the ZIP records from a local date-time, and back. */
quint32 DateTimeToZipDos(const QDateTime &local);
QDateTime ZipDosToDateTime(quint32 dos);

/**
 * A ZIP archive (classic 32-bit records, no ZIP64) on a seekable stream that
 * starts at position 0. Opened read-write, entries can be appended and removed
 * in place: a removed entry's bytes are closed up by moving the later entries
 * down, so a replaced entry (delete, then add) ends up last while untouched
 * entries keep their bytes and order. The central directory is written on Close.
 *
 * Reading is defensive: an archive whose entries lie outside its data or
 * overlap is refused when opened; sizes are checked against the stream before
 * anything is allocated, and memory then grows with the bytes really expanded;
 * expansion ratios beyond 1000:1 are refused. Every way of reading an entry
 * (whole, raw, as a stream, extracted) takes exactly its declared size, never
 * looks at what follows, and verifies the CRC-32. Extraction refuses names
 * that would leave the target folder and leaves no file behind when it fails.
 */
class TZipFileEx
{
public:
    TZipFileEx();
    ~TZipFileEx();
    TZipFileEx(const TZipFileEx &) = delete;
    TZipFileEx &operator=(const TZipFileEx &) = delete;

    // ---- class operations ----
    /** Adds or replaces the pair of stream makers for a method number. */
    static void RegisterCompressionHandler(quint16 compression, TStreamConstructor compressStream,
                                           TStreamConstructor decompressStream);
    /** Whether the file (or stream) holds an end-of-central-directory record. */
    static bool IsValid(const QString &zipFileName);
    static bool IsValid(QIODevice *stream);
    /** Extracts every entry of a file below path. */
    static void ExtractZipFile(const QString &zipFileName, const QString &path);
    /** Writes a new archive holding every file below path, names relative with "/". */
    static void ZipDirectoryContents(const QString &zipFileName, const QString &path,
                                     quint16 compression = zcDeflate);

    // ---- opening and closing ----
    void Open(const QString &zipFileName, TZipMode openMode);
    /** The stream stays the caller's. Callers position it at 0 first. */
    void Open(QIODevice *zipFileStream, TZipMode openMode);
    /** Writes the directory of a writable archive, then forgets the stream. */
    void Close();

    // ---- entries ----
    int IndexOf(const QString &fileName) const;
    void Read(const QString &fileName, QByteArray &bytes);
    void Read(int index, QByteArray &bytes);
    /** Writes the content into stream from position 0 and moves it back to 0. */
    void Read(const QString &fileName, QIODevice *stream);
    /** A new in-memory stream with the content. */
    std::unique_ptr<QIODevice> Read(const QString &fileName);
    /** The decompressing stream positioned at the entry's data, and its local
     *  header. Built-in methods give exactly the declared bytes and raise
     *  EZipException from the read that finds the data damaged or short, or
     *  the CRC-32 wrong once the last byte is read. */
    std::unique_ptr<QIODevice> Read(const QString &fileName, TZipHeader &localHeader);
    std::unique_ptr<QIODevice> Read(int index, TZipHeader &localHeader);

    void Extract(const QString &fileName, const QString &path, bool createSubdirs = true);
    void Extract(int index, const QString &path, bool createSubdirs = true);
    void ExtractAll(const QString &path);

    void Add(const QString &fileName, const QString &archiveFileName = QString(), quint16 compression = zcDeflate);
    void Add(const QByteArray &data, const QString &archiveFileName, quint16 compression = zcDeflate);
    /** Adds the stream's bytes from its position to its end. */
    void Add(QIODevice *data, const QString &archiveFileName, quint16 compression = zcDeflate);
    /** Adds bytes with a given DOS date/time (copying an entry keeps its time). */
    void AddWithTime(const QByteArray &data, const QString &archiveFileName, quint16 compression, quint32 dosTime);
    /** Adds the rest of the stream as an entry made by Unix with the permission bits
     *  AUnixMode (0755 for a program), which unzip restores. */
    void AddWithUnixMode(QIODevice *data, const QString &archiveFileName, quint32 AUnixMode,
                         quint16 compression = zcDeflate);
    /** Removes the first entry of that name in place; an absent name does
     *  nothing, an existing one needs an archive open for writing. */
    void Delete(const QString &fileName);
    /** Removes every entry of that name (found as IndexOf finds names) in one pass
     *  over the archive's data; returns how many went. */
    int DeleteAll(const QString &fileName);

    /** The entry's data as stored, after the same checks of header and sizes
     *  as a read; nothing is expanded, so the checksum is checked only by
     *  ExpandRaw. Stored and deflated entries only ("Item not found" else). */
    TZipRawEntry ReadRaw(int index);
    TZipRawEntry ReadRaw(const QString &fileName);
    /** Appends an entry whose data is copied as it is (no deflate round trip);
     *  the new record carries the raw entry's method, checksum and sizes, and
     *  dosTime (0: now). */
    void AddRaw(const TZipRawEntry &raw, const QString &archiveFileName, quint32 dosTime = 0);
    /** Expands a raw entry and verifies its CRC-32; a mismatch or a short
     *  stream raises an EZipException naming the entry. */
    static void ExpandRaw(const TZipRawEntry &raw, QByteArray &bytes);

    // ---- properties ----
    int FileCount() const;
    QStringList FileNames() const;
    QList<TZipHeader> FileInfos() const;
    QString GetFileName(int index) const;
    TZipHeader GetFileInfo(int index) const;
    QString GetFileComment(int index) const;
    void SetFileComment(int index, const QString &value);
    QString Comment() const;
    void SetComment(const QString &value);
    bool UTF8Support() const { return FUTF8Support; }
    void SetUTF8Support(bool value);
    TZipMode Mode() const { return FMode; }
    /** The entry's compression method, without copying its names. */
    quint16 GetCompressionMethod(int index) const;
    /** The entry's expanded size as listed, without copying its names. */
    quint32 GetUncompressedSize(int index) const;
    /** The length of the entry's stored (encoded) name, without copying it. */
    quint16 GetFileNameLength(int index) const;
    /** The entry's name as stored (encoded), not copied: valid until the archive changes or closes. */
    QByteArrayView GetStoredFileName(int index) const;

private:
    struct TLocalEntry;
    struct TZState;

    void CheckOpen() const;
    void CheckReading() const;
    void CheckWriting() const;
    void CheckIndex(int index) const;
    /** Removes the entries flagged in ADrop (one flag per entry), closing up their bytes. */
    void RemoveEntries(const QList<bool> &ADrop);
    void ReadCentralDir();
    /** Refuses an archive whose entries lie outside its data or overlap. */
    void CheckEntryPlaces() const;
    void WriteCentralDir();
    /** Checks the local header and the declared sizes; withNames also reads
     *  the local name and extra field. */
    TLocalEntry OpenLocal(int index, bool withNames = true);
    void ReadWhole(int index, QByteArray &bytes);
    void AddFrom(QIODevice *data, const QByteArray *bytes, const QString &archiveFileName, quint16 compression,
                 quint32 dosTime, quint32 unixMode = 0);
    /** A header for a new entry, before its CRC and sizes are known. */
    TZipHeader NewEntry(const QString &archiveFileName, quint16 compression, quint32 dosTime) const;
    /** Lists a written entry and keeps the name index current. */
    void AppendEntry(const TZipHeader &h);
    /** The entry's central record as stored (signature first); valid until
     *  the directory changes. */
    const uchar *Record(int index) const;
    uchar *MutableRecord(int index);
    QByteArrayView EntryName(int index) const;
    TZipHeader HeaderAt(int index) const;
    QString DecodeText(QByteArrayView bytes) const;
    QByteArray EncodeText(const QString &text) const;
    void InvalidateIndex() const;
    void BuildNameIndex() const;
    void InsertName(int index) const;
    QString SafeTargetPath(const QString &entryName, const QString &path, bool createSubdirs) const;
    TZState &Z();

    TZipMode FMode = zmClosed;
    QIODevice *FStream = nullptr;
    // Set when the archive lies in memory: headers and data are then read in place.
    QBuffer *FMemory = nullptr;
    std::unique_ptr<QFile> FFileStream;
    qint64 FStartFileData = 0;
    qint64 FEndFileData = 0;
    // The central records in their stored form. An archive read from memory
    // shares the buffer's bytes (nothing is copied or parsed per entry);
    // otherwise this is the archive's own copy, and new or changed records
    // are appended to it.
    QByteArray FDir;
    // Each entry in directory order: where its record starts in FDir, shifted
    // up 16 bits, and its name length in the low 16 bits, so a lookup reads
    // only this list until a length fits.
    QList<qint64> FFiles;
    QByteArray FComment;
    bool FUTF8Support = true;

    // First index of each name (ASCII case folded), open addressing over
    // indices into FFiles, -1 for a free slot; rebuilt on demand.
    mutable QList<int> FNameSlots;
    mutable bool FNameIndexValid = false;
    mutable int FLookupsSinceChange = 0;

    // The deflater of whole writes, made on the first one: reading never needs it.
    std::unique_ptr<TZState> FZ;
};
