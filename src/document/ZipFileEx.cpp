#include "ZipFileEx.h"

#include "ZipCrc32.h"

#include <foundation/HalvikSystemUtils.h>

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

#include <zlib.h>

#include <algorithm>
#include <new>
#include <cstring>
#include <utility>
#include <vector>

namespace {

constexpr quint32 kLocalSig = 0x04034b50;
constexpr quint32 kCentralSig = 0x02014b50;
constexpr quint32 kEndSig = 0x06054b50;
constexpr int kLocalHeaderSize = 30;
constexpr int kCentralHeaderSize = 46;
constexpr int kEndRecordSize = 22;
// The end record itself plus the longest comment it can announce, so an archive
// with a comment of the maximum length is still found.
constexpr qint64 kEndSearchSpan = 65535 + 22;
constexpr int kEndSearchWindow = 1027;
constexpr quint16 kFlagUtf8 = 0x0800;
constexpr quint16 kFlagDescriptor = 0x0008;
constexpr int kChunk = 64 * 1024;

// No real document expands more than this; beyond it an entry is treated as a
// decompression bomb. Small entries are exempt: they cannot exhaust memory.
constexpr quint64 kMaxRatio = 1000;
constexpr quint64 kRatioExemptSize = 64 * 1024;

const char16_t kCp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

QString Cp437ToString(QByteArrayView bytes)
{
    QString s;
    s.reserve(bytes.size());
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        s += QChar(b < 128 ? char16_t(b) : kCp437High[b - 128]);
    }
    return s;
}

QByteArray StringToCp437(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 128) {
            out += static_cast<char>(u);
            continue;
        }
        const char16_t *hit = std::find(std::begin(kCp437High), std::end(kCp437High), u);
        out += hit == std::end(kCp437High) ? '?' : static_cast<char>(128 + (hit - std::begin(kCp437High)));
    }
    return out;
}

QByteArray AsciiLower(const QByteArray &s)
{
    QByteArray out = s;
    for (char &c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
    return out;
}

inline char FoldAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + 32) : c;
}

// Encoded names compared with ASCII letters folded; other bytes must match.
bool SameNameFolded(QByteArrayView stored, QByteArrayView lowerKey)
{
    if (stored.size() != lowerKey.size())
        return false;
    const char *a = stored.data(), *b = lowerKey.data();
    for (qsizetype i = 0; i < stored.size(); ++i)
        if (FoldAscii(a[i]) != b[i])
            return false;
    return true;
}

bool SameNamesFolded(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (FoldAscii(a.data()[i]) != FoldAscii(b.data()[i]))
            return false;
    return true;
}

// FNV-1a over the folded bytes: a name and its lower-cased key hash alike.
quint32 FoldedHash(QByteArrayView name)
{
    quint32 h = 2166136261u;
    for (char c : name) {
        h ^= uchar(FoldAscii(c));
        h *= 16777619u;
    }
    return h;
}

// A few lookups after a change scan the list; more build the hash, so a single
// replace does not pay for indexing every name.
constexpr int kScanLookups = 8;

[[noreturn]] void Fail(const QString &message)
{
    throw EZipException(message);
}

quint16 Get16(const uchar *p) { return quint16(p[0] | (p[1] << 8)); }
quint32 Get32(const uchar *p) { return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24); }
void Set32(uchar *p, quint32 v)
{
    p[0] = uchar(v);
    p[1] = uchar(v >> 8);
    p[2] = uchar(v >> 16);
    p[3] = uchar(v >> 24);
}
void Put16(QByteArray &b, quint16 v)
{
    const char raw[2] = {char(v & 0xFF), char(v >> 8)};
    b.append(raw, 2);
}
void Put32(QByteArray &b, quint32 v)
{
    const char raw[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
    b.append(raw, 4);
}

/** What a local header holds between its signature and the name: written
 *  once up front and again, as a patch, when the sizes are known. */
void PutLocalFields(QByteArray &b, const TZipHeader &h)
{
    Put16(b, h.RequiredVersion);
    Put16(b, h.Flag);
    Put16(b, h.CompressionMethod);
    Put32(b, h.ModifiedDateTime);
    Put32(b, h.CRC32);
    Put32(b, h.CompressedSize);
    Put32(b, h.UncompressedSize);
    Put16(b, h.FileNameLength);
    Put16(b, h.ExtraFieldLength);
}

QByteArray LocalHeader(const TZipHeader &h)
{
    QByteArray local;
    local.reserve(kLocalHeaderSize + h.FileName.size());
    Put32(local, kLocalSig);
    PutLocalFields(local, h);
    local += h.FileName;
    return local;
}

/** One inflater per thread, reset between entries: whole reads share it, and
 *  pages expanded one by one long after their archive was closed, so opening
 *  an archive never sets one up. */
z_stream &RawInflater()
{
    struct TInflater {
        z_stream z{};
        bool ready = false;
        ~TInflater()
        {
            if (ready)
                inflateEnd(&z);
        }
    };
    thread_local TInflater inflater;
    if (!inflater.ready) {
        if (inflateInit2(&inflater.z, -MAX_WBITS) != Z_OK)
            Fail(QStringLiteral("Error reading zip file"));
        inflater.ready = true;
    } else {
        inflateReset(&inflater.z);
    }
    return inflater.z;
}

/** A central directory record read in place, offsets from its signature. */
struct TCentral {
    const uchar *r;

    quint16 MadeBy() const { return Get16(r + 4); }
    quint16 Flag() const { return Get16(r + 8); }
    quint16 Method() const { return Get16(r + 10); }
    quint32 Crc() const { return Get32(r + 16); }
    quint32 Compressed() const { return Get32(r + 20); }
    quint32 Uncompressed() const { return Get32(r + 24); }
    quint16 NameLength() const { return Get16(r + 28); }
    quint16 ExtraLength() const { return Get16(r + 30); }
    quint16 CommentLength() const { return Get16(r + 32); }
    quint32 LocalOffset() const { return Get32(r + 42); }
    const char *Var() const { return reinterpret_cast<const char *>(r) + kCentralHeaderSize; }
    QByteArrayView Name() const { return {Var(), NameLength()}; }
    QByteArrayView Extra() const { return {Var() + NameLength(), ExtraLength()}; }
    QByteArrayView Comment() const { return {Var() + NameLength() + ExtraLength(), CommentLength()}; }
    qint64 Size() const { return qint64(kCentralHeaderSize) + NameLength() + ExtraLength() + CommentLength(); }
};

constexpr int kCentralLocalOffset = 42;
constexpr int kCentralCommentLength = 32;

/** Appends a header as a central directory record. */
void PutCentralRecord(QByteArray &dir, const TZipHeader &h, QByteArrayView comment)
{
    uchar r[kCentralHeaderSize];
    auto at16 = [&r](int o, quint16 v) {
        r[o] = uchar(v);
        r[o + 1] = uchar(v >> 8);
    };
    Set32(r, kCentralSig);
    at16(4, h.MadeByVersion);
    at16(6, h.RequiredVersion);
    at16(8, h.Flag);
    at16(10, h.CompressionMethod);
    Set32(r + 12, h.ModifiedDateTime);
    Set32(r + 16, h.CRC32);
    Set32(r + 20, h.CompressedSize);
    Set32(r + 24, h.UncompressedSize);
    at16(28, quint16(h.FileName.size()));
    at16(30, quint16(h.ExtraField.size()));
    at16(32, quint16(comment.size()));
    at16(34, h.DiskNumberStart);
    at16(36, h.InternalAttributes);
    Set32(r + 38, h.ExternalAttributes);
    Set32(r + 42, h.LocalHeaderOffset);
    dir.append(reinterpret_cast<const char *>(r), kCentralHeaderSize);
    dir.append(h.FileName);
    dir.append(h.ExtraField);
    dir.append(comment);
}

// Memory for an expanded entry grows with what really comes out, never by
// more than this at a time: a declared size is only a claim.
constexpr qint64 kMaxGrowStep = 64 * 1024 * 1024;

/** The first buffer for an entry that declares `size` bytes over `compressed`. */
qint64 FirstCapacity(qint64 size, qint64 compressed)
{
    return std::min(size, 4 * compressed + kChunk);
}

/** The next buffer size once `capacity` bytes are filled. */
qint64 NextCapacity(qint64 capacity, qint64 size)
{
    return std::min(size, capacity + std::max<qint64>(kChunk, std::min(capacity, kMaxGrowStep)));
}

/**
 * Expands exactly `size` bytes of raw deflate data into `out`. Whatever the
 * data holds after those bytes is never looked at, so an entry reads the same
 * whole, raw or as a stream. False when the data ends or breaks before.
 */
bool InflateExactly(z_stream &z, const char *src, quint32 compressedSize, qint64 size, QByteArray &out)
{
    qint64 capacity = FirstCapacity(size, compressedSize);
    out = QByteArray(capacity, Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(src));
    z.avail_in = compressedSize;
    qint64 done = 0;
    while (done < size) {
        if (done == capacity) {
            capacity = NextCapacity(capacity, size);
            out.resize(capacity);
        }
        z.next_out = reinterpret_cast<Bytef *>(out.data() + done);
        z.avail_out = static_cast<uInt>(capacity - done);
        const int rc = inflate(&z, Z_NO_FLUSH);
        done = capacity - z.avail_out;
        // Output room left means zlib stopped for want of input, at the end
        // mark or at damage: the declared bytes are not all there.
        if (done < capacity && rc != Z_OK)
            return false;
    }
    return true;
}

void ReadExact(QIODevice *s, char *data, qint64 n)
{
    qint64 done = 0;
    while (done < n) {
        const qint64 got = s->read(data + done, n - done);
        if (got <= 0)
            Fail(QStringLiteral("Error reading zip file"));
        done += got;
    }
}

QByteArray ReadBytes(QIODevice *s, qint64 n)
{
    QByteArray b(n, Qt::Uninitialized);
    if (n > 0)
        ReadExact(s, b.data(), n);
    return b;
}

void WriteExact(QIODevice *s, const char *data, qint64 n)
{
    if (n > 0 && s->write(data, n) != n)
        Fail(QStringLiteral("Error writing zip file"));
}
void WriteExact(QIODevice *s, const QByteArray &b) { WriteExact(s, b.constData(), b.size()); }

void SeekTo(QIODevice *s, qint64 pos)
{
    if (!s->seek(pos))
        Fail(QStringLiteral("Error reading zip file"));
}

void SetStreamSize(QIODevice *s, qint64 size)
{
    if (auto *buf = qobject_cast<QBuffer *>(s)) {
        if (buf->pos() > size)
            buf->seek(size);
        buf->buffer().resize(size);
        return;
    }
    if (auto *file = qobject_cast<QFileDevice *>(s)) {
        file->flush();
        if (!file->resize(size))
            Fail(QStringLiteral("Error writing zip file"));
        return;
    }
    Fail(QStringLiteral("Error writing zip file"));
}

// ---- built-in entry streams ----

/** Built-in streams finish explicitly so a failure can raise. */
class TZipEntryStream : public QIODevice
{
public:
    virtual void Finish() {}
    bool isSequential() const override { return true; }
};

/**
 * What reading an entry as a stream shares, whatever its method: the reader
 * gets exactly the declared number of bytes, and the CRC-32 is checked when
 * the last of them is handed out. A mismatch, or data that ends or breaks
 * before the declared size, raises EZipException from the read that meets
 * it, after every good byte before it was handed out.
 */
class TEntryReadStream : public TZipEntryStream
{
public:
    TEntryReadStream(const TZipHeader &entry)
        : FSize(entry.UncompressedSize), FExpectedCrc(entry.CRC32), FName(QString::fromUtf8(entry.FileName))
    {
    }

protected:
    /** Fills up to `len` bytes (never past the declared size); false when the
     *  data cannot give them all. `produced` says how many came. */
    virtual bool Produce(char *data, qint64 len, qint64 &produced) = 0;

    qint64 writeData(const char *, qint64) override { return -1; }
    qint64 readData(char *data, qint64 maxlen) override
    {
        if (FFailed)
            Raise(QStringLiteral("Error reading zip file"));
        if (FDone == FSize) {
            // An empty entry has its checksum checked on the first read too.
            if (FCrc != FExpectedCrc) {
                FFailed = true;
                Raise(QStringLiteral("Zip entry \"%1\" is damaged: CRC check failed").arg(FName));
            }
            return -1;
        }
        const qint64 want = std::min<qint64>({maxlen, FSize - FDone, qint64(1) << 30});
        qint64 produced = 0;
        if (!Produce(data, want, produced) || (produced == 0 && want > 0))
            FFailed = true;
        FCrc = ZipCrc32(FCrc, data, size_t(produced));
        FDone += produced;
        if (FDone == FSize && FCrc != FExpectedCrc) {
            FFailed = true;
            Raise(QStringLiteral("Zip entry \"%1\" is damaged: CRC check failed").arg(FName));
        }
        if (FFailed && produced == 0)
            Raise(QStringLiteral("Error reading zip file"));
        // An error after some good bytes waits for the next read.
        return produced;
    }

private:
    [[noreturn]] void Raise(const QString &message)
    {
        setErrorString(message);
        Fail(message);
    }

    const qint64 FSize;
    const quint32 FExpectedCrc;
    const QString FName;
    qint64 FDone = 0;
    quint32 FCrc = 0;
    bool FFailed = false;
};

/** Writes a stored entry straight to the archive stream. */
class TStoredWriteStream : public TZipEntryStream
{
public:
    explicit TStoredWriteStream(QIODevice *archive)
        : FStream(archive)
    {
        open(QIODevice::WriteOnly);
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 len) override { return FStream->write(data, len); }

private:
    QIODevice *FStream;
};

/** Reads a stored entry from the archive stream; it stops at the entry's end
 *  so it never reads into its neighbour. */
class TStoredStream : public TEntryReadStream
{
public:
    TStoredStream(QIODevice *archive, const TZipHeader &entry)
        : TEntryReadStream(entry), FStream(archive)
    {
        open(QIODevice::ReadOnly);
    }

protected:
    bool Produce(char *data, qint64 len, qint64 &produced) override
    {
        while (produced < len) {
            const qint64 got = FStream->read(data + produced, len - produced);
            if (got <= 0)
                return false;
            produced += got;
        }
        return true;
    }

private:
    QIODevice *FStream;
};

/** Raw deflate (window bits -15) at zlib's default level onto the archive. */
class TDeflateStream : public TZipEntryStream
{
public:
    explicit TDeflateStream(QIODevice *archive)
        : FStream(archive), FOut(kChunk, Qt::Uninitialized)
    {
        std::memset(&z, 0, sizeof z);
        if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            Fail(QStringLiteral("Error writing zip file"));
        open(QIODevice::WriteOnly);
    }
    ~TDeflateStream() override { deflateEnd(&z); }

    void Finish() override
    {
        if (!FFinished) {
            FFinished = true;
            Pump(nullptr, 0, Z_FINISH);
        }
    }
    void close() override
    {
        try {
            Finish();
        } catch (...) {
            setErrorString(QStringLiteral("Error writing zip file"));
        }
        QIODevice::close();
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 len) override
    {
        try {
            Pump(data, len, Z_NO_FLUSH);
        } catch (...) {
            return -1;
        }
        return len;
    }

private:
    void Pump(const char *data, qint64 len, int flush)
    {
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data));
        z.avail_in = static_cast<uInt>(len);
        int rc;
        do {
            z.next_out = reinterpret_cast<Bytef *>(FOut.data());
            z.avail_out = kChunk;
            rc = deflate(&z, flush);
            if (rc == Z_STREAM_ERROR)
                Fail(QStringLiteral("Error writing zip file"));
            WriteExact(FStream, FOut.constData(), kChunk - z.avail_out);
        } while (z.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
    }

    QIODevice *FStream;
    QByteArray FOut;
    z_stream z;
    bool FFinished = false;
};

/** Raw inflate of at most `compressed` bytes of the archive, up to the
 *  entry's declared size; what the data holds after that is never read. */
class TInflateStream : public TEntryReadStream
{
public:
    TInflateStream(QIODevice *archive, const TZipHeader &entry)
        : TEntryReadStream(entry), FStream(archive), FLeft(entry.CompressedSize), FIn(kChunk, Qt::Uninitialized)
    {
        std::memset(&z, 0, sizeof z);
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
            Fail(QStringLiteral("Error reading zip file"));
        open(QIODevice::ReadOnly);
    }
    ~TInflateStream() override { inflateEnd(&z); }

protected:
    bool Produce(char *data, qint64 len, qint64 &produced) override
    {
        z.next_out = reinterpret_cast<Bytef *>(data);
        z.avail_out = static_cast<uInt>(len);
        bool ok = true;
        while (z.avail_out > 0) {
            if (z.avail_in == 0 && FLeft > 0) {
                const qint64 got = FStream->read(FIn.data(), std::min<qint64>(kChunk, FLeft));
                if (got <= 0) {
                    ok = false;
                    break;
                }
                FLeft -= got;
                z.next_in = reinterpret_cast<Bytef *>(FIn.data());
                z.avail_in = static_cast<uInt>(got);
            }
            const int rc = inflate(&z, Z_NO_FLUSH);
            // Room left after the end mark, a stall with no input left, or
            // damage: the entry is shorter than it says.
            if (z.avail_out > 0 && (rc == Z_STREAM_END || (rc == Z_BUF_ERROR && z.avail_in == 0 && FLeft == 0)
                                    || (rc != Z_OK && rc != Z_BUF_ERROR))) {
                ok = false;
                break;
            }
        }
        produced = len - z.avail_out;
        return ok;
    }

private:
    QIODevice *FStream;
    qint64 FLeft;
    QByteArray FIn;
    z_stream z;
};

struct THandler {
    TStreamConstructor compress;
    TStreamConstructor decompress;
    bool builtin = false; // whole reads and writes may take the direct zlib path
};

QHash<quint16, THandler> &Handlers()
{
    static QHash<quint16, THandler> table = [] {
        QHash<quint16, THandler> t;
        t.insert(zcStored, THandler{[](QIODevice *a, TZipFileEx *, const TZipHeader &) -> std::unique_ptr<QIODevice> {
                                        return std::make_unique<TStoredWriteStream>(a);
                                    },
                                    [](QIODevice *a, TZipFileEx *, const TZipHeader &h) -> std::unique_ptr<QIODevice> {
                                        return std::make_unique<TStoredStream>(a, h);
                                    },
                                    true});
        t.insert(zcDeflate, THandler{[](QIODevice *a, TZipFileEx *, const TZipHeader &) -> std::unique_ptr<QIODevice> {
                                         return std::make_unique<TDeflateStream>(a);
                                     },
                                     [](QIODevice *a, TZipFileEx *, const TZipHeader &h) -> std::unique_ptr<QIODevice> {
                                         return std::make_unique<TInflateStream>(a, h);
                                     },
                                     true});
        return t;
    }();
    return table;
}

// Searches the last 64 KiB backwards in overlapping windows; the record nearest
// the end wins. Returns the record's position or -1.
qint64 FindEndRecord(QIODevice *s, QByteArray *recordOut)
{
    const qint64 size = s->size();
    if (size < 4)
        return -1;
    const qint64 lowest = std::max<qint64>(0, size - kEndSearchSpan);
    QByteArray win(kEndSearchWindow, Qt::Uninitialized);
    qint64 winEnd = size;
    while (winEnd > lowest) {
        const qint64 winStart = std::max(lowest, winEnd - kEndSearchWindow);
        const qint64 len = winEnd - winStart;
        if (!s->seek(winStart))
            return -1;
        if (s->read(win.data(), len) != len)
            return -1;
        const auto *p = reinterpret_cast<const uchar *>(win.constData());
        for (qint64 i = len - 4; i >= 0; --i) {
            if (Get32(p + i) == kEndSig) {
                const qint64 at = winStart + i;
                if (recordOut) {
                    s->seek(at);
                    *recordOut = s->read(kEndRecordSize);
                }
                return at;
            }
        }
        if (winStart == lowest)
            break;
        winEnd = winStart + 4; // overlap so a signature across windows is seen
    }
    return -1;
}

// The same search over bytes already in memory.
qint64 FindEndRecordIn(const uchar *data, qint64 size)
{
    if (size < 4)
        return -1;
    const qint64 lowest = std::max<qint64>(0, size - kEndSearchSpan);
    for (qint64 i = size - 4; i >= lowest; --i)
        if (data[i] == 0x50 && Get32(data + i) == kEndSig)
            return i;
    return -1;
}

bool IsValidUtf8(QByteArrayView bytes)
{
    // Names are ASCII nearly always, and ASCII is valid UTF-8.
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; }))
        return true;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder only works when its result is taken.
    const QString decoded = decoder.decode(bytes);
    Q_UNUSED(decoded);
    return !decoder.hasError();
}

// Zip tools on Unix write names in the locale's encoding, today UTF-8, without
// setting the UTF-8 flag. Such entries count as UTF-8 so their names survive;
// an unflagged entry from any other host (or not valid UTF-8) still switches the
// archive to code page 437.
bool IsUnixUtf8(TCentral c)
{
    constexpr int kHostUnix = 3;
    return (c.MadeBy() >> 8) == kHostUnix && IsValidUtf8(c.Name()) && IsValidUtf8(c.Comment());
}

bool IsUnsafeEntryName(const QString &name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || name.contains(QChar(0)))
        return true;
    if (name.size() >= 2 && name[1] == QLatin1Char(':') && name[0].isLetter())
        return true;
    const QStringList parts = name.split(QLatin1Char('/'));
    return std::any_of(parts.begin(), parts.end(), [](const QString &p) { return p == QLatin1String(".."); });
}

} // namespace

struct TZipFileEx::TLocalEntry {
    TZipHeader local;
    qint64 dataOffset = 0;
};

struct TZipFileEx::TZState {
    z_stream deflater{};
    bool deflaterReady = false;
    ~TZState()
    {
        if (deflaterReady)
            deflateEnd(&deflater);
    }
    z_stream &Deflater()
    {
        if (!deflaterReady) {
            if (deflateInit2(&deflater, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
                Fail(QStringLiteral("Error writing zip file"));
            deflaterReady = true;
        } else {
            deflateReset(&deflater);
        }
        return deflater;
    }
};

QString ZipCompressionName(quint16 method)
{
    switch (method) {
    case 0: return QStringLiteral("Stored");
    case 1: return QStringLiteral("Shrunk");
    case 2: return QStringLiteral("Reduced1");
    case 3: return QStringLiteral("Reduced2");
    case 4: return QStringLiteral("Reduced3");
    case 5: return QStringLiteral("Reduced4");
    case 6: return QStringLiteral("Imploded");
    case 7: return QStringLiteral("Tokenized");
    case 8: return QStringLiteral("Deflated");
    case 9: return QStringLiteral("Deflated64");
    case 10: return QStringLiteral("Imploded(TERSE)");
    case 12: return QStringLiteral("BZIP2");
    case 14: return QStringLiteral("LZMA");
    case 18: return QStringLiteral("TERSE");
    case 19: return QStringLiteral("LZ77");
    case 97: return QStringLiteral("WavPack");
    case 98: return QStringLiteral("PPMd version I, Rev 1");
    default: return QStringLiteral("Unknown");
    }
}

quint32 DateTimeToZipDos(const QDateTime &local)
{
    const QDate d = local.date();
    const QTime t = local.time();
    if (!d.isValid() || d.year() < 1980)
        return (1 << 5 | 1) << 16; // 1980-01-01 00:00, the earliest DOS date
    const quint32 date = quint32(((d.year() - 1980) & 0x7F) << 9 | d.month() << 5 | d.day());
    const quint32 time = quint32(t.hour() << 11 | t.minute() << 5 | t.second() / 2);
    return date << 16 | time;
}

QDateTime ZipDosToDateTime(quint32 dos)
{
    const quint32 date = dos >> 16, time = dos & 0xFFFF;
    return QDateTime(QDate(int(1980 + (date >> 9)), int((date >> 5) & 0xF), int(date & 0x1F)),
                     QTime(int(time >> 11), int((time >> 5) & 0x3F), int((time & 0x1F) * 2)));
}

// ---------------------------------------------------------------------------

TZipFileEx::TZipFileEx() = default;

TZipFileEx::TZState &TZipFileEx::Z()
{
    if (!FZ)
        FZ = std::make_unique<TZState>();
    return *FZ;
}

TZipFileEx::~TZipFileEx()
{
    try {
        Close();
    } catch (...) {
        // A destructor must not throw; Close has already released everything.
    }
}

void TZipFileEx::RegisterCompressionHandler(quint16 compression, TStreamConstructor compressStream,
                                            TStreamConstructor decompressStream)
{
    Handlers().insert(compression, THandler{std::move(compressStream), std::move(decompressStream), false});
}

bool TZipFileEx::IsValid(const QString &zipFileName)
{
    QFile f(zipFileName);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return IsValid(&f);
}

bool TZipFileEx::IsValid(QIODevice *stream)
{
    if (!stream || !stream->isOpen())
        return false;
    return FindEndRecord(stream, nullptr) >= 0;
}

void TZipFileEx::ExtractZipFile(const QString &zipFileName, const QString &path)
{
    TZipFileEx zip;
    zip.Open(zipFileName, zmRead);
    zip.ExtractAll(path);
    zip.Close();
}

void TZipFileEx::ZipDirectoryContents(const QString &zipFileName, const QString &path, quint16 compression)
{
    TZipFileEx zip;
    zip.Open(zipFileName, zmWrite);
    const QDir root(path);
    QDirIterator it(path, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    QStringList files;
    while (it.hasNext())
        files << it.next();
    files.sort();
    for (const QString &f : std::as_const(files))
        zip.Add(f, root.relativeFilePath(f), compression);
    zip.Close();
}

void TZipFileEx::Open(const QString &zipFileName, TZipMode openMode)
{
    Close();
    auto file = std::make_unique<QFile>(zipFileName);
    bool ok = false;
    switch (openMode) {
    case zmRead: ok = file->open(QIODevice::ReadOnly); break;
    case zmReadWrite: ok = file->open(QIODevice::ReadWrite); break;
    case zmWrite: ok = file->open(QIODevice::ReadWrite | QIODevice::Truncate); break;
    default: Fail(QStringLiteral("Invalid argument"));
    }
    if (!ok)
        Fail(QStringLiteral("Cannot open file \"%1\". %2").arg(QDir::toNativeSeparators(zipFileName), file->errorString()));
    Open(file.get(), openMode);
    FFileStream = std::move(file);
}

void TZipFileEx::Open(QIODevice *zipFileStream, TZipMode openMode)
{
    Close();
    if (openMode != zmRead && openMode != zmReadWrite && openMode != zmWrite)
        Fail(QStringLiteral("Invalid argument"));
    if (!zipFileStream || !zipFileStream->isOpen())
        Fail(QStringLiteral("Invalid argument"));
    if (openMode == zmRead && zipFileStream->size() == 0)
        Fail(QStringLiteral("Stream read error"));
    FStream = zipFileStream;
    FMemory = qobject_cast<QBuffer *>(zipFileStream);
    FStartFileData = zipFileStream->pos();
    FEndFileData = 0;
    FMode = openMode;
    FUTF8Support = true;
    FComment.clear();
    FFiles.clear();
    FDir.clear();
    InvalidateIndex();
    if ((openMode == zmRead || openMode == zmReadWrite) && zipFileStream->size() > 0) {
        try {
            ReadCentralDir();
        } catch (...) {
            FMode = zmClosed;
            FStream = nullptr;
            FMemory = nullptr;
            FFiles.clear();
            FDir.clear();
            FComment.clear();
            throw;
        }
    }
}

void TZipFileEx::ReadCentralDir()
{
    const qint64 size = FStream->size();
    // An archive only read from memory is parsed where it lies: the directory
    // shares the buffer's bytes. One that will be written gets its own copy of
    // the directory, so writing never copies the buffer on our behalf.
    const bool inPlace = FMemory && FMode == zmRead;
    QByteArray end;
    const uchar *e = nullptr;
    qint64 endPos = -1;
    if (inPlace) {
        FDir = FMemory->data();
        const auto *base = reinterpret_cast<const uchar *>(FDir.constData());
        endPos = FindEndRecordIn(base, std::min<qint64>(size, FDir.size()));
        if (endPos < 0 || FDir.size() - endPos < kEndRecordSize)
            Fail(QStringLiteral("Error reading zip file"));
        e = base + endPos;
    } else {
        endPos = FindEndRecord(FStream, &end);
        if (endPos < 0 || end.size() < kEndRecordSize)
            Fail(QStringLiteral("Error reading zip file"));
        e = reinterpret_cast<const uchar *>(end.constData());
    }
    const quint16 count = Get16(e + 10);
    const quint32 cdOffset = Get32(e + 16);
    const quint16 commentLen = Get16(e + 20);
    if (commentLen > 0) {
        // A comment cut short by the end of the stream keeps what is there.
        if (inPlace) {
            const qint64 from = endPos + kEndRecordSize;
            FComment = QByteArray(FDir.constData() + from, std::min<qint64>(commentLen, FDir.size() - from));
        } else {
            SeekTo(FStream, endPos + kEndRecordSize);
            FComment = FStream->read(commentLen);
        }
    } else {
        FComment.clear();
    }
    // Every record needs at least its fixed part, so a count the directory
    // cannot hold is refused before anything is read.
    if (qint64(cdOffset) > endPos || qint64(count) * kCentralHeaderSize > endPos - qint64(cdOffset) || cdOffset > size)
        Fail(QStringLiteral("Error reading zip file"));
    const qint64 dirAt = FStartFileData + cdOffset;
    const qint64 dirLen = std::max<qint64>(0, endPos - dirAt);
    qint64 base = 0;
    if (inPlace) {
        if (dirAt > FDir.size())
            Fail(QStringLiteral("Error reading zip file"));
        base = dirAt;
    } else {
        SeekTo(FStream, dirAt);
        FDir = ReadBytes(FStream, dirLen);
    }
    FEndFileData = cdOffset;

    const auto *p = reinterpret_cast<const uchar *>(FDir.constData()) + base;
    FFiles.resize(count);
    qint64 *out = FFiles.data();
    bool utf8 = true;
    qint64 at = 0;
    for (int i = 0; i < count; ++i) {
        if (at + 4 > dirLen)
            Fail(QStringLiteral("Error reading zip file"));
        if (Get32(p + at) != kCentralSig)
            Fail(QStringLiteral("Invalid Zip Central Header signature"));
        if (at + kCentralHeaderSize > dirLen)
            Fail(QStringLiteral("Error reading zip file"));
        const TCentral c{p + at};
        const qint64 next = at + c.Size();
        if (next > dirLen)
            Fail(QStringLiteral("Error reading zip file"));
        if (utf8 && !(c.Flag() & kFlagUtf8) && !IsUnixUtf8(c))
            utf8 = false;
        out[i] = (base + at) << 16 | c.NameLength();
        at = next;
    }
    if (!utf8)
        FUTF8Support = false;
    CheckEntryPlaces();
}

void TZipFileEx::CheckEntryPlaces() const
{
    // Every entry's local header and data must lie before the directory, and
    // no two entries may share bytes: removing or replacing an entry moves
    // the ones after it by the distance to the next local header, which must
    // never be negative nor reach past the data. An archive that breaks this
    // is refused before anything can be written to it.
    struct TPlace {
        qint64 at;
        qint64 end; // the local header's fixed part and the data, at least
    };
    auto placeOf = [this](int i) {
        const TCentral c{Record(i)};
        const qint64 at = c.LocalOffset();
        return TPlace{at, at + kLocalHeaderSize + qint64(c.Compressed())};
    };
    // Archives list their entries in file order nearly always: one pass
    // checks them without building anything.
    TPlace previous{0, 0};
    bool sorted = true;
    for (int i = 0; i < FFiles.size() && sorted; ++i) {
        const TPlace p = placeOf(i);
        if (i > 0 && p.at < previous.at)
            sorted = false;
        else if (previous.end > p.at)
            Fail(QStringLiteral("Error reading zip file"));
        else
            previous = p;
    }
    if (sorted) {
        if (previous.end > FEndFileData)
            Fail(QStringLiteral("Error reading zip file"));
        return;
    }
    QList<TPlace> places;
    places.reserve(FFiles.size());
    for (int i = 0; i < FFiles.size(); ++i)
        places.append(placeOf(i));
    std::sort(places.begin(), places.end(), [](const TPlace &a, const TPlace &b) { return a.at < b.at; });
    for (qsizetype i = 0; i < places.size(); ++i) {
        const qint64 limit = i + 1 < places.size() ? places[i + 1].at : FEndFileData;
        if (places[i].end > limit)
            Fail(QStringLiteral("Error reading zip file"));
    }
}

void TZipFileEx::WriteCentralDir()
{
    if (FFiles.size() > 0xFFFF)
        Fail(QStringLiteral("Too many entries for a zip file (at most 65535)"));
    SeekTo(FStream, FStartFileData + FEndFileData);
    // The records are kept as they are written: one append each. A project
    // holds thousands of entries and this runs on every save.
    QByteArray dir;
    qsizetype total = kEndRecordSize + 0xFFFF;
    for (int i = 0; i < FFiles.size(); ++i)
        total += TCentral{Record(i)}.Size();
    dir.reserve(total);
    for (int i = 0; i < FFiles.size(); ++i) {
        const TCentral c{Record(i)};
        dir.append(reinterpret_cast<const char *>(c.r), c.Size());
    }
    const QByteArray comment = FComment.left(0xFFFF);
    // The archive ends with the end record and its comment: all of it must
    // stay within what 32-bit offsets reach.
    if (FEndFileData + dir.size() + kEndRecordSize + comment.size() > 0xFFFFFFFFLL)
        Fail(QStringLiteral("Zip file too large (more than 4 GB)"));
    const quint32 dirSize = quint32(dir.size());
    Put32(dir, kEndSig);
    Put16(dir, 0);
    Put16(dir, 0);
    Put16(dir, quint16(FFiles.size()));
    Put16(dir, quint16(FFiles.size()));
    Put32(dir, dirSize);
    Put32(dir, quint32(FEndFileData));
    Put16(dir, quint16(comment.size()));
    dir += comment;
    WriteExact(FStream, dir);
    // Whatever followed (an older, longer directory) would be found by the next
    // end-record search, so the stream ends here.
    SetStreamSize(FStream, FStream->pos());
}

void TZipFileEx::Close()
{
    const TZipMode mode = FMode;
    auto release = [this] {
        FMode = zmClosed;
        FFiles.clear();
        FDir.clear();
        FComment.clear();
        InvalidateIndex();
        FStream = nullptr;
        FMemory = nullptr;
        if (FFileStream) {
            FFileStream->close();
            FFileStream.reset();
        }
    };
    try {
        if ((mode == zmReadWrite || mode == zmWrite) && FStream) {
            WriteCentralDir();
            if (FFileStream && !FFileStream->flush())
                Fail(QStringLiteral("Error writing zip file"));
        }
    } catch (...) {
        release();
        throw;
    }
    release();
}

void TZipFileEx::CheckOpen() const
{
    if (FMode == zmClosed)
        Fail(QStringLiteral("File must be open"));
}

void TZipFileEx::CheckReading() const
{
    if (FMode != zmRead && FMode != zmReadWrite)
        Fail(QStringLiteral("File must be open for reading"));
}

void TZipFileEx::CheckWriting() const
{
    if (FMode != zmWrite && FMode != zmReadWrite)
        Fail(QStringLiteral("File must be open for writing"));
}

void TZipFileEx::CheckIndex(int index) const
{
    if (index < 0 || index >= FFiles.size())
        Fail(QStringLiteral("The specified file was not found"));
}

const uchar *TZipFileEx::Record(int index) const
{
    return reinterpret_cast<const uchar *>(FDir.constData()) + (FFiles[index] >> 16);
}

uchar *TZipFileEx::MutableRecord(int index)
{
    // Only a writable archive changes records, and its directory is its own:
    // this never copies a shared buffer.
    Q_ASSERT(FMode == zmReadWrite || FMode == zmWrite);
    return reinterpret_cast<uchar *>(FDir.data()) + (FFiles[index] >> 16);
}

QByteArrayView TZipFileEx::EntryName(int index) const
{
    return TCentral{Record(index)}.Name();
}

TZipHeader TZipFileEx::HeaderAt(int index) const
{
    const uchar *r = Record(index);
    const TCentral c{r};
    TZipHeader h;
    h.MadeByVersion = c.MadeBy();
    h.RequiredVersion = Get16(r + 6);
    h.Flag = c.Flag();
    h.CompressionMethod = c.Method();
    h.ModifiedDateTime = Get32(r + 12);
    h.CRC32 = c.Crc();
    h.CompressedSize = c.Compressed();
    h.UncompressedSize = c.Uncompressed();
    h.FileNameLength = c.NameLength();
    h.ExtraFieldLength = c.ExtraLength();
    h.FileCommentLength = c.CommentLength();
    h.DiskNumberStart = Get16(r + 34);
    h.InternalAttributes = Get16(r + 36);
    h.ExternalAttributes = Get32(r + 38);
    h.LocalHeaderOffset = c.LocalOffset();
    h.FileName = c.Name().toByteArray();
    h.ExtraField = c.Extra().toByteArray();
    h.FileComment = c.Comment().toByteArray();
    return h;
}

QString TZipFileEx::DecodeText(QByteArrayView bytes) const
{
    return FUTF8Support ? QString::fromUtf8(bytes) : Cp437ToString(bytes);
}

QByteArray TZipFileEx::EncodeText(const QString &text) const
{
    return FUTF8Support ? text.toUtf8() : StringToCp437(text);
}

void TZipFileEx::InvalidateIndex() const
{
    FNameIndexValid = false;
    FLookupsSinceChange = 0;
}

void TZipFileEx::InsertName(int index) const
{
    const QByteArrayView name = EntryName(index);
    const qsizetype mask = FNameSlots.size() - 1;
    int *table = FNameSlots.data();
    for (qsizetype at = FoldedHash(name) & mask;; at = (at + 1) & mask) {
        if (table[at] < 0) {
            table[at] = index;
            return;
        }
        if (SameNamesFolded(EntryName(table[at]), name))
            return; // a duplicate name: the first entry keeps it
    }
}

void TZipFileEx::BuildNameIndex() const
{
    qsizetype table = 16;
    while (table < 2 * FFiles.size())
        table *= 2;
    FNameSlots.fill(-1, table);
    for (int i = 0; i < FFiles.size(); ++i)
        InsertName(i);
    FNameIndexValid = true;
}

int TZipFileEx::IndexOf(const QString &fileName) const
{
    if (FMode == zmClosed)
        return -1;
    // Names are compared in their stored encoding: ASCII letters ignore case,
    // every other character must match. A name the archive's encoding cannot
    // hold matches nothing.
    QByteArray key;
    const qsizetype n = fileName.size();
    const char16_t *u = reinterpret_cast<const char16_t *>(fileName.constData());
    char shortKey[256];
    if (std::all_of(u, u + n, [](char16_t c) { return c != 0 && c < 128; })) {
        // Plain ASCII (every name the program writes) encodes the same in both
        // encodings: fold it directly, on the stack when it is short (opening
        // a project looks up two names per page).
        char *k = shortKey;
        if (n > qsizetype(sizeof shortKey)) {
            key = QByteArray(n, Qt::Uninitialized);
            k = key.data();
        }
        for (qsizetype i = 0; i < n; ++i)
            k[i] = char(u[i] >= 'A' && u[i] <= 'Z' ? u[i] + 32 : u[i]);
        if (k == shortKey)
            key = QByteArray::fromRawData(shortKey, n);
    } else {
        const QByteArray encoded = EncodeText(fileName);
        if (DecodeText(encoded) != fileName)
            return -1;
        key = AsciiLower(encoded);
    }
    // A few lookups compare the listed name lengths and read only the records
    // whose length fits; more build the index, which copies no name.
    if (!FNameIndexValid && ++FLookupsSinceChange <= kScanLookups) {
        const qint64 *files = FFiles.constData();
        const qsizetype count = FFiles.size(), length = key.size();
        for (qsizetype i = 0; i < count; ++i)
            if (quint16(files[i]) == length && SameNameFolded(EntryName(int(i)), key))
                return int(i);
        return -1;
    }
    if (!FNameIndexValid)
        BuildNameIndex();
    const qsizetype mask = FNameSlots.size() - 1;
    const int *table = FNameSlots.constData();
    for (qsizetype at = FoldedHash(key) & mask;; at = (at + 1) & mask) {
        const int i = table[at];
        if (i < 0)
            return -1;
        if (SameNameFolded(EntryName(i), key))
            return i;
    }
}

TZipFileEx::TLocalEntry TZipFileEx::OpenLocal(int index, bool withNames)
{
    CheckReading();
    CheckIndex(index);
    const TCentral h{Record(index)};
    const qint64 at = FStartFileData + h.LocalOffset();
    const qint64 size = FStream->size();
    if (at + kLocalHeaderSize > size)
        Fail(QStringLiteral("Error reading zip file"));
    uchar rawBuf[kLocalHeaderSize];
    const uchar *raw = rawBuf;
    if (FMemory && !withNames) {
        // Opening a project looks at every page's header: no stream calls.
        raw = reinterpret_cast<const uchar *>(FMemory->data().constData()) + at;
    } else {
        SeekTo(FStream, at);
        ReadExact(FStream, reinterpret_cast<char *>(rawBuf), kLocalHeaderSize);
    }
    if (Get32(raw) != kLocalSig)
        Fail(QStringLiteral("Invalid Zip Local Header signature"));
    TLocalEntry e;
    e.local.RequiredVersion = Get16(raw + 4);
    e.local.Flag = Get16(raw + 6);
    e.local.CompressionMethod = Get16(raw + 8);
    e.local.ModifiedDateTime = Get32(raw + 10);
    e.local.CRC32 = Get32(raw + 14);
    e.local.CompressedSize = Get32(raw + 18);
    e.local.UncompressedSize = Get32(raw + 22);
    e.local.FileNameLength = Get16(raw + 26);
    e.local.ExtraFieldLength = Get16(raw + 28);
    if (withNames) {
        e.local.FileName = ReadBytes(FStream, e.local.FileNameLength);
        e.local.ExtraField = ReadBytes(FStream, e.local.ExtraFieldLength);
    }
    e.dataOffset = at + kLocalHeaderSize + e.local.FileNameLength + e.local.ExtraFieldLength;

    // Declared sizes are checked before anything is allocated for them.
    const quint32 compressed = h.Compressed(), uncompressed = h.Uncompressed();
    if (e.dataOffset + qint64(compressed) > FStartFileData + FEndFileData)
        Fail(QStringLiteral("Zip entry \"%1\" is damaged: its data runs past the end of the archive")
                 .arg(DecodeText(h.Name())));
    if (h.Method() == zcStored && compressed != uncompressed)
        Fail(QStringLiteral("Zip entry \"%1\" is damaged: stored sizes differ").arg(DecodeText(h.Name())));
    if (quint64(uncompressed) > kRatioExemptSize && quint64(uncompressed) > kMaxRatio * std::max<quint64>(compressed, 1))
        Fail(QStringLiteral("Zip entry \"%1\" expands more than %2 times; refused")
                 .arg(DecodeText(h.Name()))
                 .arg(kMaxRatio));
    return e;
}

std::unique_ptr<QIODevice> TZipFileEx::Read(int index, TZipHeader &localHeader)
{
    TLocalEntry e = OpenLocal(index);
    const TZipHeader h = HeaderAt(index);
    auto it = Handlers().constFind(h.CompressionMethod);
    if (it == Handlers().constEnd())
        Fail(QStringLiteral("Item not found"));
    localHeader = e.local;
    SeekTo(FStream, e.dataOffset);
    return it->decompress(FStream, this, h);
}

std::unique_ptr<QIODevice> TZipFileEx::Read(const QString &fileName, TZipHeader &localHeader)
{
    CheckReading();
    return Read(IndexOf(fileName), localHeader);
}

void TZipFileEx::ReadWhole(int index, QByteArray &bytes)
{
    TLocalEntry e = OpenLocal(index, false);
    const TCentral h{Record(index)};
    const quint16 method = h.Method();
    const quint32 compressed = h.Compressed(), crc32 = h.Crc();
    auto it = Handlers().constFind(method);
    if (it == Handlers().constEnd())
        Fail(QStringLiteral("Item not found"));
    const qint64 usize = h.Uncompressed();
    // The central directory always holds the real sizes, also for entries
    // written with a trailing data descriptor, so both kinds read the same way.
    try {
        if (it->builtin && (method == zcStored || method == zcDeflate)) {
            const char *src = nullptr;
            QByteArray holder;
            if (FMemory) {
                src = FMemory->data().constData() + e.dataOffset;
            } else {
                SeekTo(FStream, e.dataOffset);
                holder = ReadBytes(FStream, compressed);
                src = holder.constData();
            }
            if (method == zcStored)
                bytes = QByteArray(src, usize); // as many bytes as the archive holds (checked when opened)
            else if (usize == 0)
                bytes.clear();
            else if (!InflateExactly(RawInflater(), src, compressed, usize, bytes))
                Fail(QStringLiteral("Error reading zip file"));
        } else {
            SeekTo(FStream, e.dataOffset);
            const TZipHeader header = HeaderAt(index);
            std::unique_ptr<QIODevice> in = it->decompress(FStream, this, header);
            // A method of someone else's may stream more or less than it
            // says: memory follows what it really gives.
            qint64 capacity = FirstCapacity(usize, compressed);
            bytes = QByteArray(capacity, Qt::Uninitialized);
            qint64 done = 0;
            while (done < usize) {
                if (done == capacity) {
                    capacity = NextCapacity(capacity, usize);
                    bytes.resize(capacity);
                }
                const qint64 got = in->read(bytes.data() + done, capacity - done);
                if (got <= 0)
                    Fail(QStringLiteral("Error reading zip file"));
                done += got;
            }
        }
    } catch (const std::bad_alloc &) {
        bytes.clear();
        Fail(QStringLiteral("Not enough memory to read zip entry \"%1\"").arg(DecodeText(EntryName(index))));
    }
    const quint32 crc = ZipCrc32(0, bytes.constData(), size_t(bytes.size()));
    if (crc != crc32)
        Fail(QStringLiteral("Zip entry \"%1\" is damaged: CRC check failed").arg(DecodeText(EntryName(index))));
}

TZipRawEntry TZipFileEx::ReadRaw(int index)
{
    const TLocalEntry e = OpenLocal(index, false);
    const TCentral h{Record(index)};
    if (h.Method() != zcStored && h.Method() != zcDeflate)
        Fail(QStringLiteral("Item not found"));
    TZipRawEntry raw;
    raw.CompressedSize = h.Compressed();
    raw.UncompressedSize = h.Uncompressed();
    raw.CRC32 = h.Crc();
    raw.CompressionMethod = h.Method();
    raw.Valid = true;
    if (FMemory) {
        QByteArray whole = FMemory->data();
        if (whole.data_ptr().isMutable()) {
            // Shares the buffer: writing to the archive later detaches it, so
            // this view keeps the bytes it was given.
            raw.Holder = std::move(whole);
            raw.Offset = e.dataOffset;
        } else {
            // Memory the buffer does not own may go away: keep a copy.
            raw.Holder = QByteArray(whole.constData() + e.dataOffset, raw.CompressedSize);
        }
    } else {
        SeekTo(FStream, e.dataOffset);
        raw.Holder = ReadBytes(FStream, raw.CompressedSize);
    }
    return raw;
}

TZipRawEntry TZipFileEx::ReadRaw(const QString &fileName)
{
    CheckReading();
    TZipRawEntry raw = ReadRaw(IndexOf(fileName));
    raw.Name = fileName;
    return raw;
}

void TZipFileEx::ExpandRaw(const TZipRawEntry &raw, QByteArray &bytes)
{
    if (!raw.Valid)
        Fail(QStringLiteral("The specified file was not found"));
    if (raw.Offset < 0 || raw.Offset + qint64(raw.CompressedSize) > raw.Holder.size())
        Fail(QStringLiteral("Zip entry \"%1\" is damaged: its data runs past the end of the archive").arg(raw.Name));
    const qint64 usize = raw.UncompressedSize;
    // A raw entry can be made by hand: the limits of reading apply again.
    if (quint64(usize) > kRatioExemptSize && quint64(usize) > kMaxRatio * std::max<quint64>(raw.CompressedSize, 1))
        Fail(QStringLiteral("Zip entry \"%1\" expands more than %2 times; refused").arg(raw.Name).arg(kMaxRatio));
    try {
        if (raw.CompressionMethod == zcStored) {
            if (raw.CompressedSize != raw.UncompressedSize)
                Fail(QStringLiteral("Zip entry \"%1\" is damaged: stored sizes differ").arg(raw.Name));
            bytes = QByteArray(raw.Data(), usize);
        } else if (raw.CompressionMethod == zcDeflate) {
            if (usize == 0)
                bytes.clear();
            else if (!InflateExactly(RawInflater(), raw.Data(), raw.CompressedSize, usize, bytes))
                Fail(QStringLiteral("Zip entry \"%1\" is damaged: its data cannot be expanded").arg(raw.Name));
        } else {
            Fail(QStringLiteral("Item not found"));
        }
    } catch (const std::bad_alloc &) {
        bytes.clear();
        Fail(QStringLiteral("Not enough memory to read zip entry \"%1\"").arg(raw.Name));
    }
    if (ZipCrc32(0, bytes.constData(), size_t(bytes.size())) != raw.CRC32)
        Fail(QStringLiteral("Zip entry \"%1\" is damaged: CRC check failed").arg(raw.Name));
}

void TZipFileEx::AddRaw(const TZipRawEntry &raw, const QString &archiveFileName, quint32 dosTime)
{
    CheckWriting();
    if (!raw.Valid)
        Fail(QStringLiteral("The specified file was not found"));
    if (raw.Offset < 0 || raw.Offset + qint64(raw.CompressedSize) > raw.Holder.size())
        Fail(QStringLiteral("Zip entry \"%1\" is damaged: its data runs past the end of the archive").arg(raw.Name));
    TZipHeader h = NewEntry(archiveFileName, raw.CompressionMethod,
                            dosTime ? dosTime : DateTimeToZipDos(QDateTime::currentDateTime()));
    h.CRC32 = raw.CRC32;
    h.CompressedSize = raw.CompressedSize;
    h.UncompressedSize = raw.UncompressedSize;
    const qint64 end = FEndFileData + kLocalHeaderSize + h.FileName.size() + qint64(raw.CompressedSize);
    if (end > 0xFFFFFFFFLL)
        Fail(QStringLiteral("Zip file too large (more than 4 GB)"));
    h.LocalHeaderOffset = quint32(FEndFileData);

    // The sizes are known, so the header is written once, complete.
    SeekTo(FStream, FStartFileData + FEndFileData);
    WriteExact(FStream, LocalHeader(h));
    WriteExact(FStream, raw.Data(), raw.CompressedSize);
    FEndFileData = end;
    AppendEntry(h);
}

void TZipFileEx::Read(int index, QByteArray &bytes)
{
    ReadWhole(index, bytes);
}

void TZipFileEx::Read(const QString &fileName, QByteArray &bytes)
{
    CheckReading();
    ReadWhole(IndexOf(fileName), bytes);
}

void TZipFileEx::Read(const QString &fileName, QIODevice *stream)
{
    QByteArray bytes;
    Read(fileName, bytes);
    stream->seek(0);
    WriteExact(stream, bytes);
    stream->seek(0);
}

std::unique_ptr<QIODevice> TZipFileEx::Read(const QString &fileName)
{
    auto buf = std::make_unique<QBuffer>();
    QByteArray bytes;
    Read(fileName, bytes);
    buf->setData(bytes);
    buf->open(QIODevice::ReadWrite);
    return buf;
}

QString TZipFileEx::SafeTargetPath(const QString &entryName, const QString &path, bool createSubdirs) const
{
    if (IsUnsafeEntryName(entryName))
        Fail(QStringLiteral("Zip entry \"%1\" has an unsafe name; refused").arg(entryName));
    const QString root = QDir::cleanPath(QDir(path).absolutePath());
    QString rel = entryName;
    if (!createSubdirs) {
        const bool folder = rel.endsWith(QLatin1Char('/'));
        rel = rel.section(QLatin1Char('/'), -1);
        if (folder)
            rel.clear();
    }
    QString target = rel.isEmpty() ? root + QLatin1Char('/') : root + QLatin1Char('/') + rel;
    const QString clean = QDir::cleanPath(target);
    if (clean != root && !clean.startsWith(root + QLatin1Char('/')))
        Fail(QStringLiteral("Zip entry \"%1\" has an unsafe name; refused").arg(entryName));
    return target;
}

void TZipFileEx::Extract(int index, const QString &path, bool createSubdirs)
{
    CheckReading();
    CheckIndex(index);
    const TCentral c{Record(index)};
    const quint32 expectedCrc = c.Crc();
    const qint64 usize = c.Uncompressed();
    const QString name = DecodeText(c.Name());
    const QString target = SafeTargetPath(name, path, createSubdirs);
    if (target.endsWith(QLatin1Char('/'))) {
        if (createSubdirs && !QDir().mkpath(target))
            Fail(QStringLiteral("Cannot create folder \"%1\"").arg(QDir::toNativeSeparators(target)));
        return;
    }
    if (!QDir().mkpath(createSubdirs ? QFileInfo(target).path() : path))
        Fail(QStringLiteral("Cannot create folder \"%1\"").arg(QDir::toNativeSeparators(QFileInfo(target).path())));

    TZipHeader local;
    std::unique_ptr<QIODevice> in = Read(index, local);
    // Written beside the target and renamed only when the content checked out,
    // so a damaged entry never replaces a good file.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        Fail(QStringLiteral("Cannot create file \"%1\". %2").arg(QDir::toNativeSeparators(target), out.errorString()));
    QByteArray chunk(kChunk, Qt::Uninitialized);
    qint64 left = usize;
    quint32 crc = 0;
    while (left > 0) {
        const qint64 got = in->read(chunk.data(), std::min<qint64>(left, kChunk));
        if (got <= 0)
            Fail(QStringLiteral("Error reading zip file"));
        crc = ZipCrc32(crc, chunk.constData(), size_t(got));
        if (out.write(chunk.constData(), got) != got)
            Fail(QStringLiteral("Cannot write file \"%1\". %2").arg(QDir::toNativeSeparators(target), out.errorString()));
        left -= got;
    }
    if (quint32(crc) != expectedCrc)
        Fail(QStringLiteral("Zip entry \"%1\" is damaged: CRC check failed").arg(name));
    if (!CommitSaveFile(out))
        Fail(QStringLiteral("Cannot write file \"%1\". %2").arg(QDir::toNativeSeparators(target), out.errorString()));
}

void TZipFileEx::Extract(const QString &fileName, const QString &path, bool createSubdirs)
{
    CheckReading();
    Extract(IndexOf(fileName), path, createSubdirs);
}

void TZipFileEx::ExtractAll(const QString &path)
{
    CheckReading();
    for (int i = 0; i < FFiles.size(); ++i)
        Extract(i, path, true);
}

void TZipFileEx::Add(const QString &fileName, const QString &archiveFileName, quint16 compression)
{
    CheckWriting();
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        Fail(QStringLiteral("Cannot open file \"%1\". %2").arg(QDir::toNativeSeparators(fileName), f.errorString()));
    const QString name = archiveFileName.isEmpty() ? QFileInfo(fileName).fileName() : archiveFileName;
    AddFrom(&f, nullptr, name, compression, DateTimeToZipDos(QFileInfo(f).lastModified()));
}

void TZipFileEx::Add(const QByteArray &data, const QString &archiveFileName, quint16 compression)
{
    AddFrom(nullptr, &data, archiveFileName, compression, DateTimeToZipDos(QDateTime::currentDateTime()));
}

void TZipFileEx::Add(QIODevice *data, const QString &archiveFileName, quint16 compression)
{
    AddFrom(data, nullptr, archiveFileName, compression, DateTimeToZipDos(QDateTime::currentDateTime()));
}

void TZipFileEx::AddWithTime(const QByteArray &data, const QString &archiveFileName, quint16 compression,
                             quint32 dosTime)
{
    AddFrom(nullptr, &data, archiveFileName, compression, dosTime);
}

void TZipFileEx::AddWithUnixMode(QIODevice *data, const QString &archiveFileName, quint32 AUnixMode,
                                 quint16 compression)
{
    AddFrom(data, nullptr, archiveFileName, compression, DateTimeToZipDos(QDateTime::currentDateTime()),
            AUnixMode & 07777);
}

void TZipFileEx::AddFrom(QIODevice *data, const QByteArray *bytes, const QString &archiveFileName,
                         quint16 compression, quint32 dosTime, quint32 unixMode)
{
    CheckWriting();
    auto it = Handlers().constFind(compression);
    if (it == Handlers().constEnd())
        Fail(QStringLiteral("Support for compression method not registered: %1").arg(ZipCompressionName(compression)));

    TZipHeader h = NewEntry(archiveFileName, compression, dosTime);
    if (unixMode != 0) {
        // Made by Unix (3): the high half of the external attributes is st_mode.
        constexpr quint32 regularFile = 0100000;
        h.MadeByVersion = quint16(3 << 8 | h.MadeByVersion);
        h.ExternalAttributes = (regularFile | unixMode) << 16;
    }
    if (FEndFileData > 0xFFFFFFFFLL)
        Fail(QStringLiteral("Zip file too large (more than 4 GB)"));
    h.LocalHeaderOffset = quint32(FEndFileData);

    const qint64 headerPos = FStartFileData + FEndFileData;
    SeekTo(FStream, headerPos);
    // CRC and sizes are still zero here; they are patched in below.
    WriteExact(FStream, LocalHeader(h));
    const qint64 dataStart = FStream->pos();

    const qint64 usize = bytes ? bytes->size() : std::max<qint64>(0, data->size() - data->pos());
    if (usize > 0xFFFFFFFFLL)
        Fail(QStringLiteral("Zip entry too large (more than 4 GB): \"%1\"").arg(archiveFileName));
    quint32 crc = 0;

    // The source as a sequence of chunks: the whole byte array at once, or
    // blocks read from the stream.
    QByteArray block;
    qint64 left = usize;
    auto next = [&](const char *&p, qint64 &n) -> bool {
        if (bytes) {
            if (left == 0)
                return false;
            p = bytes->constData();
            n = left;
            left = 0;
            return true;
        }
        if (left == 0)
            return false;
        if (block.isEmpty())
            block = QByteArray(kChunk, Qt::Uninitialized);
        const qint64 got = data->read(block.data(), std::min<qint64>(left, kChunk));
        if (got <= 0)
            Fail(QStringLiteral("Cannot read the data of zip entry \"%1\"").arg(archiveFileName));
        left -= got;
        p = block.constData();
        n = got;
        return true;
    };

    const char *p = nullptr;
    qint64 n = 0;
    if (it->builtin && compression == zcDeflate) {
        z_stream &z = Z().Deflater();
        QByteArray out(kChunk, Qt::Uninitialized);
        bool more = true;
        while (more) {
            more = next(p, n);
            if (more)
                crc = ZipCrc32(crc, p, size_t(n));
            z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(more ? p : nullptr));
            z.avail_in = more ? uInt(n) : 0;
            const int flush = more && left > 0 ? Z_NO_FLUSH : Z_FINISH;
            int rc;
            do {
                z.next_out = reinterpret_cast<Bytef *>(out.data());
                z.avail_out = kChunk;
                rc = deflate(&z, flush);
                if (rc == Z_STREAM_ERROR)
                    Fail(QStringLiteral("Error writing zip file"));
                WriteExact(FStream, out.constData(), kChunk - z.avail_out);
            } while (z.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
            if (flush == Z_FINISH)
                break;
        }
    } else if (it->builtin && compression == zcStored) {
        while (next(p, n)) {
            crc = ZipCrc32(crc, p, size_t(n));
            WriteExact(FStream, p, n);
        }
    } else {
        std::unique_ptr<QIODevice> out = it->compress(FStream, this, h);
        while (next(p, n)) {
            crc = ZipCrc32(crc, p, size_t(n));
            if (out->write(p, n) != n)
                Fail(QStringLiteral("Error writing zip file"));
        }
        if (auto *own = dynamic_cast<TZipEntryStream *>(out.get()))
            own->Finish();
        out->close();
    }

    const qint64 dataEnd = FStream->pos();
    if (dataEnd - FStartFileData > 0xFFFFFFFFLL)
        Fail(QStringLiteral("Zip file too large (more than 4 GB)"));
    h.CRC32 = quint32(crc);
    h.CompressedSize = quint32(dataEnd - dataStart);
    h.UncompressedSize = quint32(usize);
    FEndFileData = dataEnd - FStartFileData;

    QByteArray patch;
    PutLocalFields(patch, h);
    SeekTo(FStream, headerPos + 4);
    WriteExact(FStream, patch);
    AppendEntry(h);
}

TZipHeader TZipFileEx::NewEntry(const QString &archiveFileName, quint16 compression, quint32 dosTime) const
{
    TZipHeader h;
    h.Flag = FUTF8Support ? kFlagUtf8 : 0;
    h.CompressionMethod = compression;
    h.ModifiedDateTime = dosTime;
    h.FileName = EncodeText(archiveFileName);
    if (h.FileName.size() > 0xFFFF)
        Fail(QStringLiteral("Zip entry name too long: \"%1\"").arg(archiveFileName.left(80)));
    h.FileNameLength = quint16(h.FileName.size());
    h.MadeByVersion = 20;
    h.RequiredVersion = 20;
    return h;
}

void TZipFileEx::AppendEntry(const TZipHeader &h)
{
    FFiles.append(qint64(FDir.size()) << 16 | quint16(h.FileName.size()));
    PutCentralRecord(FDir, h, h.FileComment);
    if (!FNameIndexValid)
        return;
    if (2 * FFiles.size() > FNameSlots.size())
        BuildNameIndex();
    else
        InsertName(FFiles.size() - 1);
}

void TZipFileEx::Delete(const QString &fileName)
{
    const int index = IndexOf(fileName);
    if (index < 0)
        return;
    QList<bool> drop(FFiles.size(), false);
    drop[index] = true;
    RemoveEntries(drop);
}

int TZipFileEx::DeleteAll(const QString &fileName)
{
    const int first = IndexOf(fileName);
    if (first < 0)
        return 0;
    // Every entry whose name folds as the first one found does, in one pass: the
    // first's stored name folded is the key IndexOf looked for.
    const QByteArray key = AsciiLower(EntryName(first).toByteArray());
    QList<bool> drop(FFiles.size(), false);
    int count = 0;
    for (int i = first; i < FFiles.size(); ++i)
        if (SameNameFolded(EntryName(i), key)) {
            drop[i] = true;
            ++count;
        }
    RemoveEntries(drop);
    return count;
}

void TZipFileEx::RemoveEntries(const QList<bool> &ADrop)
{
    // Removing from an archive opened only for reading would cut its
    // directory off the stream.
    CheckWriting();
    // The entries in the order their bytes lie: each runs up to the next one's
    // start (the last up to the end of the data). The kept ones move down over
    // the removed ones in one pass, however many go.
    std::vector<std::pair<quint32, int>> order;
    order.reserve(size_t(FFiles.size()));
    for (int i = 0; i < FFiles.size(); ++i)
        order.emplace_back(TCentral{Record(i)}.LocalOffset(), i);
    std::sort(order.begin(), order.end());
    auto *buf = qobject_cast<QBuffer *>(FStream);
    QByteArray chunk;
    // Blocks are copied forward: the target always lies before the source.
    auto moveDown = [&](qint64 from, qint64 to, qint64 length) {
        if (buf) {
            // In memory the bytes move in place: one memmove, no second copy.
            char *base = buf->buffer().data() + FStartFileData;
            std::memmove(base + to, base + from, size_t(length));
            return;
        }
        if (chunk.isEmpty())
            chunk = QByteArray(4 * kChunk, Qt::Uninitialized);
        for (qint64 moved = 0; moved < length;) {
            const qint64 n = std::min<qint64>(chunk.size(), length - moved);
            SeekTo(FStream, FStartFileData + from + moved);
            ReadExact(FStream, chunk.data(), n);
            SeekTo(FStream, FStartFileData + to + moved);
            WriteExact(FStream, chunk.constData(), n);
            moved += n;
        }
    };
    qint64 shift = 0;
    for (size_t k = 0; k < order.size(); ++k) {
        const qint64 at = order[k].first;
        const qint64 next = k + 1 < order.size() ? qint64(order[k + 1].first) : FEndFileData;
        // Opening checked every entry's place, and adding keeps them apart.
        if (next - at < kLocalHeaderSize || next > FEndFileData)
            Fail(QStringLiteral("Error writing zip file"));
        const int i = order[k].second;
        if (ADrop[i]) {
            shift += next - at;
            continue;
        }
        if (shift == 0)
            continue;
        moveDown(at, at - shift, next - at);
        Set32(MutableRecord(i) + kCentralLocalOffset, quint32(at - shift));
    }
    QList<qint64> kept;
    kept.reserve(FFiles.size());
    for (int i = 0; i < FFiles.size(); ++i)
        if (!ADrop[i])
            kept.append(FFiles[i]);
    FFiles = std::move(kept);
    InvalidateIndex();
    FEndFileData -= shift;
    if (buf) {
        buf->buffer().resize(FStartFileData + FEndFileData);
        buf->seek(FStartFileData + FEndFileData);
    } else {
        SetStreamSize(FStream, FStartFileData + FEndFileData);
        SeekTo(FStream, FStartFileData + FEndFileData);
    }
}

int TZipFileEx::FileCount() const
{
    CheckOpen();
    return FFiles.size();
}

QStringList TZipFileEx::FileNames() const
{
    CheckOpen();
    QStringList names;
    names.reserve(FFiles.size());
    for (int i = 0; i < FFiles.size(); ++i)
        names << DecodeText(EntryName(i));
    return names;
}

QList<TZipHeader> TZipFileEx::FileInfos() const
{
    CheckOpen();
    QList<TZipHeader> infos;
    infos.reserve(FFiles.size());
    for (int i = 0; i < FFiles.size(); ++i)
        infos << HeaderAt(i);
    return infos;
}

QString TZipFileEx::GetFileName(int index) const
{
    CheckOpen();
    CheckIndex(index);
    return DecodeText(EntryName(index));
}

TZipHeader TZipFileEx::GetFileInfo(int index) const
{
    CheckOpen();
    CheckIndex(index);
    return HeaderAt(index);
}

quint16 TZipFileEx::GetCompressionMethod(int index) const
{
    CheckOpen();
    CheckIndex(index);
    return TCentral{Record(index)}.Method();
}

quint32 TZipFileEx::GetUncompressedSize(int index) const
{
    CheckOpen();
    CheckIndex(index);
    return TCentral{Record(index)}.Uncompressed();
}

quint16 TZipFileEx::GetFileNameLength(int index) const
{
    CheckOpen();
    CheckIndex(index);
    return TCentral{Record(index)}.NameLength();
}

QByteArrayView TZipFileEx::GetStoredFileName(int index) const
{
    CheckOpen();
    CheckIndex(index);
    return EntryName(index);
}

QString TZipFileEx::GetFileComment(int index) const
{
    CheckOpen();
    CheckIndex(index);
    return DecodeText(TCentral{Record(index)}.Comment());
}

void TZipFileEx::SetFileComment(int index, const QString &value)
{
    CheckWriting();
    CheckIndex(index);
    // The record is written anew after the others with the new comment; the
    // old one is left unreferenced until the archive closes.
    const QByteArray comment = EncodeText(value).left(0xFFFF);
    const TCentral c{Record(index)};
    QByteArray record(reinterpret_cast<const char *>(c.r), kCentralHeaderSize + c.NameLength() + c.ExtraLength());
    record += comment;
    auto *r = reinterpret_cast<uchar *>(record.data());
    r[kCentralCommentLength] = uchar(comment.size());
    r[kCentralCommentLength + 1] = uchar(comment.size() >> 8);
    FFiles[index] = qint64(FDir.size()) << 16 | c.NameLength();
    FDir += record;
}

QString TZipFileEx::Comment() const
{
    CheckOpen();
    return DecodeText(FComment);
}

void TZipFileEx::SetComment(const QString &value)
{
    CheckWriting();
    FComment = EncodeText(value);
}

void TZipFileEx::SetUTF8Support(bool value)
{
    if (value == FUTF8Support)
        return;
    CheckWriting();
    if (!FFiles.isEmpty())
        Fail(QStringLiteral("Zip file must be empty"));
    FUTF8Support = value;
    InvalidateIndex();
}
