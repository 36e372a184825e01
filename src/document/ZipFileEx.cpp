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
#include <cstring>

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

QString Cp437ToString(const QByteArray &bytes)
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

// Encoded names compared with ASCII letters folded; other bytes must match.
bool SameNameFolded(const QByteArray &stored, const QByteArray &lowerKey)
{
    if (stored.size() != lowerKey.size())
        return false;
    const char *a = stored.constData(), *b = lowerKey.constData();
    for (qsizetype i = 0; i < stored.size(); ++i) {
        char c = a[i];
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
        if (c != b[i])
            return false;
    }
    return true;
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

/** Expands a whole deflated entry in one call; false when the data is damaged. */
bool InflateWhole(z_stream &z, const char *src, quint32 compressedSize, char *dst, qint64 size)
{
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(src));
    z.avail_in = compressedSize;
    z.next_out = reinterpret_cast<Bytef *>(dst);
    z.avail_out = static_cast<uInt>(size);
    const int rc = inflate(&z, Z_FINISH);
    return (rc == Z_STREAM_END || rc == Z_BUF_ERROR || rc == Z_OK) && z.avail_out == 0;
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

/** Passes reads and writes straight to the archive stream; reads stop at the
 *  entry's end so a stored entry never reads into its neighbour. */
class TStoredStream : public TZipEntryStream
{
public:
    TStoredStream(QIODevice *archive, qint64 limit)
        : FStream(archive), FLimit(limit)
    {
        open(limit >= 0 ? QIODevice::ReadOnly : QIODevice::WriteOnly);
    }

protected:
    qint64 readData(char *data, qint64 maxlen) override
    {
        const qint64 n = std::min(maxlen, FLimit - FDone);
        if (n <= 0)
            return FLimit >= 0 ? -1 : 0;
        const qint64 got = FStream->read(data, n);
        if (got > 0)
            FDone += got;
        return got;
    }
    qint64 writeData(const char *data, qint64 len) override { return FStream->write(data, len); }

private:
    QIODevice *FStream;
    qint64 FLimit;
    qint64 FDone = 0;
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

/** Raw inflate of at most `compressed` bytes of the archive. */
class TInflateStream : public TZipEntryStream
{
public:
    TInflateStream(QIODevice *archive, qint64 compressed)
        : FStream(archive), FLeft(compressed), FIn(kChunk, Qt::Uninitialized)
    {
        std::memset(&z, 0, sizeof z);
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
            Fail(QStringLiteral("Error reading zip file"));
        open(QIODevice::ReadOnly);
    }
    ~TInflateStream() override { inflateEnd(&z); }

protected:
    qint64 writeData(const char *, qint64) override { return -1; }
    qint64 readData(char *data, qint64 maxlen) override
    {
        if (FEnd)
            return -1;
        z.next_out = reinterpret_cast<Bytef *>(data);
        z.avail_out = static_cast<uInt>(std::min<qint64>(maxlen, 1 << 30));
        while (z.avail_out > 0 && !FEnd) {
            if (z.avail_in == 0 && FLeft > 0) {
                const qint64 got = FStream->read(FIn.data(), std::min<qint64>(kChunk, FLeft));
                if (got <= 0)
                    break;
                FLeft -= got;
                z.next_in = reinterpret_cast<Bytef *>(FIn.data());
                z.avail_in = static_cast<uInt>(got);
            }
            const int rc = inflate(&z, Z_NO_FLUSH);
            if (rc == Z_STREAM_END)
                FEnd = true;
            else if (rc == Z_BUF_ERROR && z.avail_in == 0 && FLeft == 0)
                break; // input exhausted without an end mark: a short entry
            else if (rc != Z_OK && rc != Z_BUF_ERROR) {
                setErrorString(QStringLiteral("Error reading zip file"));
                FEnd = true;
                return -1;
            }
        }
        const qint64 produced = static_cast<qint64>(std::min<qint64>(maxlen, 1 << 30)) - z.avail_out;
        return produced == 0 && (FEnd || FLeft == 0) ? -1 : produced;
    }

private:
    QIODevice *FStream;
    qint64 FLeft;
    QByteArray FIn;
    z_stream z;
    bool FEnd = false;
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
                                        return std::make_unique<TStoredStream>(a, -1);
                                    },
                                    [](QIODevice *a, TZipFileEx *, const TZipHeader &h) -> std::unique_ptr<QIODevice> {
                                        return std::make_unique<TStoredStream>(a, h.CompressedSize);
                                    },
                                    true});
        t.insert(zcDeflate, THandler{[](QIODevice *a, TZipFileEx *, const TZipHeader &) -> std::unique_ptr<QIODevice> {
                                         return std::make_unique<TDeflateStream>(a);
                                     },
                                     [](QIODevice *a, TZipFileEx *, const TZipHeader &h) -> std::unique_ptr<QIODevice> {
                                         return std::make_unique<TInflateStream>(a, h.CompressedSize);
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

bool IsValidUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)decoder.decode(bytes);
    return !decoder.hasError();
}

// Zip tools on Unix write names in the locale's encoding, today UTF-8, without
// setting the UTF-8 flag. Such entries count as UTF-8 so their names survive;
// an unflagged entry from any other host (or not valid UTF-8) still switches the
// archive to code page 437.
bool IsUnixUtf8(const TZipHeader &h)
{
    constexpr int kHostUnix = 3;
    return (h.MadeByVersion >> 8) == kHostUnix && IsValidUtf8(h.FileName) && IsValidUtf8(h.FileComment);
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
    z_stream inflater{};
    bool inflaterReady = false;
    z_stream deflater{};
    bool deflaterReady = false;
    ~TZState()
    {
        if (inflaterReady)
            inflateEnd(&inflater);
        if (deflaterReady)
            deflateEnd(&deflater);
    }
    z_stream &Inflater()
    {
        if (!inflaterReady) {
            if (inflateInit2(&inflater, -MAX_WBITS) != Z_OK)
                Fail(QStringLiteral("Error reading zip file"));
            inflaterReady = true;
        } else {
            inflateReset(&inflater);
        }
        return inflater;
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

TZipFileEx::TZipFileEx()
    : FZ(std::make_unique<TZState>())
{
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
    InvalidateIndex();
    if ((openMode == zmRead || openMode == zmReadWrite) && zipFileStream->size() > 0) {
        try {
            ReadCentralDir();
        } catch (...) {
            FMode = zmClosed;
            FStream = nullptr;
            FMemory = nullptr;
            FFiles.clear();
            FComment.clear();
            throw;
        }
    }
}

void TZipFileEx::ReadCentralDir()
{
    QByteArray end;
    const qint64 endPos = FindEndRecord(FStream, &end);
    if (endPos < 0 || end.size() < kEndRecordSize)
        Fail(QStringLiteral("Error reading zip file"));
    const auto *e = reinterpret_cast<const uchar *>(end.constData());
    const quint16 count = Get16(e + 10);
    const quint32 cdOffset = Get32(e + 16);
    const quint16 commentLen = Get16(e + 20);
    if (commentLen > 0) {
        SeekTo(FStream, endPos + kEndRecordSize);
        // A comment cut short by the end of the stream keeps what is there.
        FComment = FStream->read(commentLen);
    } else {
        FComment.clear();
    }
    const qint64 size = FStream->size();
    // Every record needs at least its fixed part, so a count the directory
    // cannot hold is refused before anything is read.
    if (qint64(cdOffset) > endPos || qint64(count) * kCentralHeaderSize > endPos - qint64(cdOffset) || cdOffset > size)
        Fail(QStringLiteral("Error reading zip file"));
    SeekTo(FStream, FStartFileData + cdOffset);
    FEndFileData = cdOffset;
    QByteArray dir = ReadBytes(FStream, endPos - (FStartFileData + cdOffset));
    const auto *p = reinterpret_cast<const uchar *>(dir.constData());
    qint64 at = 0;
    FFiles.reserve(count);
    for (int i = 0; i < count; ++i) {
        if (at + 4 > dir.size())
            Fail(QStringLiteral("Error reading zip file"));
        if (Get32(p + at) != kCentralSig)
            Fail(QStringLiteral("Invalid Zip Central Header signature"));
        if (at + kCentralHeaderSize > dir.size())
            Fail(QStringLiteral("Error reading zip file"));
        const uchar *r = p + at + 4;
        TZipHeader h;
        h.MadeByVersion = Get16(r + 0);
        h.RequiredVersion = Get16(r + 2);
        h.Flag = Get16(r + 4);
        h.CompressionMethod = Get16(r + 6);
        h.ModifiedDateTime = Get32(r + 8);
        h.CRC32 = Get32(r + 12);
        h.CompressedSize = Get32(r + 16);
        h.UncompressedSize = Get32(r + 20);
        h.FileNameLength = Get16(r + 24);
        h.ExtraFieldLength = Get16(r + 26);
        h.FileCommentLength = Get16(r + 28);
        h.DiskNumberStart = Get16(r + 30);
        h.InternalAttributes = Get16(r + 32);
        h.ExternalAttributes = Get32(r + 34);
        h.LocalHeaderOffset = Get32(r + 38);
        at += kCentralHeaderSize;
        const qint64 var = qint64(h.FileNameLength) + h.ExtraFieldLength + h.FileCommentLength;
        if (at + var > dir.size())
            Fail(QStringLiteral("Error reading zip file"));
        h.FileName = dir.mid(at, h.FileNameLength);
        h.ExtraField = dir.mid(at + h.FileNameLength, h.ExtraFieldLength);
        h.FileComment = dir.mid(at + h.FileNameLength + h.ExtraFieldLength, h.FileCommentLength);
        at += var;
        if (!(h.Flag & kFlagUtf8) && !IsUnixUtf8(h))
            FUTF8Support = false;
        FFiles.append(std::move(h));
    }
}

void TZipFileEx::WriteCentralDir()
{
    if (FFiles.size() > 0xFFFF)
        Fail(QStringLiteral("Too many entries for a zip file (at most 65535)"));
    SeekTo(FStream, FStartFileData + FEndFileData);
    QByteArray dir;
    qsizetype total = kEndRecordSize + 0xFFFF;
    for (const TZipHeader &h : std::as_const(FFiles))
        total += kCentralHeaderSize + h.FileName.size() + h.ExtraField.size() + h.FileComment.size();
    dir.reserve(total);
    for (const TZipHeader &h : std::as_const(FFiles)) {
        // One record in a fixed buffer, then one append: a project holds
        // thousands of entries and this runs on every save.
        uchar r[kCentralHeaderSize];
        auto at16 = [&r](int o, quint16 v) {
            r[o] = uchar(v);
            r[o + 1] = uchar(v >> 8);
        };
        auto at32 = [&r](int o, quint32 v) {
            r[o] = uchar(v);
            r[o + 1] = uchar(v >> 8);
            r[o + 2] = uchar(v >> 16);
            r[o + 3] = uchar(v >> 24);
        };
        at32(0, kCentralSig);
        at16(4, h.MadeByVersion);
        at16(6, h.RequiredVersion);
        at16(8, h.Flag);
        at16(10, h.CompressionMethod);
        at32(12, h.ModifiedDateTime);
        at32(16, h.CRC32);
        at32(20, h.CompressedSize);
        at32(24, h.UncompressedSize);
        at16(28, quint16(h.FileName.size()));
        at16(30, quint16(h.ExtraField.size()));
        at16(32, quint16(h.FileComment.size()));
        at16(34, h.DiskNumberStart);
        at16(36, h.InternalAttributes);
        at32(38, h.ExternalAttributes);
        at32(42, h.LocalHeaderOffset);
        dir.append(reinterpret_cast<const char *>(r), kCentralHeaderSize);
        dir += h.FileName;
        if (!h.ExtraField.isEmpty())
            dir += h.ExtraField;
        if (!h.FileComment.isEmpty())
            dir += h.FileComment;
    }
    if (FEndFileData + dir.size() > 0xFFFFFFFFLL)
        Fail(QStringLiteral("Zip file too large (more than 4 GB)"));
    const QByteArray comment = FComment.left(0xFFFF);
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

QString TZipFileEx::DecodeText(const QByteArray &bytes) const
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
    FNameIndex.clear();
    FLookupsSinceChange = 0;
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
    if (!FNameIndexValid && ++FLookupsSinceChange <= kScanLookups) {
        for (int i = 0; i < FFiles.size(); ++i)
            if (SameNameFolded(FFiles[i].FileName, key))
                return i;
        return -1;
    }
    if (!FNameIndexValid) {
        FNameIndex.clear();
        FNameIndex.reserve(FFiles.size());
        for (int i = FFiles.size() - 1; i >= 0; --i)
            FNameIndex.insert(AsciiLower(FFiles[i].FileName), i);
        FNameIndexValid = true;
    }
    return FNameIndex.value(key, -1);
}

TZipFileEx::TLocalEntry TZipFileEx::OpenLocal(int index, bool withNames)
{
    CheckReading();
    if (index < 0 || index >= FFiles.size())
        Fail(QStringLiteral("The specified file was not found"));
    const TZipHeader &h = FFiles[index];
    const qint64 at = FStartFileData + h.LocalHeaderOffset;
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
    if (e.dataOffset + qint64(h.CompressedSize) > size)
        Fail(QStringLiteral("Zip entry \"%1\" is damaged: its data runs past the end of the archive")
                 .arg(DecodeText(h.FileName)));
    if (h.CompressionMethod == zcStored && h.CompressedSize != h.UncompressedSize)
        Fail(QStringLiteral("Zip entry \"%1\" is damaged: stored sizes differ").arg(DecodeText(h.FileName)));
    if (quint64(h.UncompressedSize) > kRatioExemptSize
        && quint64(h.UncompressedSize) > kMaxRatio * std::max<quint64>(h.CompressedSize, 1))
        Fail(QStringLiteral("Zip entry \"%1\" expands more than %2 times; refused")
                 .arg(DecodeText(h.FileName))
                 .arg(kMaxRatio));
    return e;
}

std::unique_ptr<QIODevice> TZipFileEx::Read(int index, TZipHeader &localHeader)
{
    TLocalEntry e = OpenLocal(index);
    const TZipHeader &h = FFiles[index];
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
    const TZipHeader &h = FFiles[index];
    auto it = Handlers().constFind(h.CompressionMethod);
    if (it == Handlers().constEnd())
        Fail(QStringLiteral("Item not found"));
    const qint64 usize = h.UncompressedSize;
    // The central directory always holds the real sizes, also for entries
    // written with a trailing data descriptor, so both kinds read the same way.
    bytes = QByteArray(usize, Qt::Uninitialized);
    if (it->builtin && (h.CompressionMethod == zcStored || h.CompressionMethod == zcDeflate)) {
        const char *src = nullptr;
        QByteArray holder;
        if (auto *buf = qobject_cast<QBuffer *>(FStream)) {
            src = buf->data().constData() + e.dataOffset;
        } else {
            SeekTo(FStream, e.dataOffset);
            holder = ReadBytes(FStream, h.CompressedSize);
            src = holder.constData();
        }
        if (h.CompressionMethod == zcStored) {
            if (usize > 0)
                std::memcpy(bytes.data(), src, usize);
        } else if (usize > 0 && !InflateWhole(FZ->Inflater(), src, h.CompressedSize, bytes.data(), usize)) {
            Fail(QStringLiteral("Error reading zip file"));
        }
    } else {
        SeekTo(FStream, e.dataOffset);
        std::unique_ptr<QIODevice> in = it->decompress(FStream, this, h);
        qint64 done = 0;
        while (done < usize) {
            const qint64 got = in->read(bytes.data() + done, usize - done);
            if (got <= 0)
                Fail(QStringLiteral("Error reading zip file"));
            done += got;
        }
    }
    const quint32 crc = ZipCrc32(0, bytes.constData(), size_t(bytes.size()));
    if (crc != h.CRC32)
        Fail(QStringLiteral("Zip entry \"%1\" is damaged: CRC check failed").arg(DecodeText(h.FileName)));
}

namespace {

/** One inflater per thread, reset between entries: pages are expanded one by
 *  one, long after their archive was closed. */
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

} // namespace

TZipRawEntry TZipFileEx::ReadRaw(int index)
{
    const TLocalEntry e = OpenLocal(index, false);
    const TZipHeader &h = FFiles[index];
    if (h.CompressionMethod != zcStored && h.CompressionMethod != zcDeflate)
        Fail(QStringLiteral("Item not found"));
    TZipRawEntry raw;
    raw.CompressedSize = h.CompressedSize;
    raw.UncompressedSize = h.UncompressedSize;
    raw.CRC32 = h.CRC32;
    raw.CompressionMethod = h.CompressionMethod;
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
            raw.Holder = QByteArray(whole.constData() + e.dataOffset, h.CompressedSize);
        }
    } else {
        SeekTo(FStream, e.dataOffset);
        raw.Holder = ReadBytes(FStream, h.CompressedSize);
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
    const qint64 usize = raw.UncompressedSize;
    bytes = QByteArray(usize, Qt::Uninitialized);
    if (raw.CompressionMethod == zcStored) {
        if (raw.CompressedSize != raw.UncompressedSize)
            Fail(QStringLiteral("Zip entry \"%1\" is damaged: stored sizes differ").arg(raw.Name));
        if (usize > 0)
            std::memcpy(bytes.data(), raw.Data(), size_t(usize));
    } else if (raw.CompressionMethod == zcDeflate) {
        if (usize > 0 && !InflateWhole(RawInflater(), raw.Data(), raw.CompressedSize, bytes.data(), usize))
            Fail(QStringLiteral("Zip entry \"%1\" is damaged: its data cannot be expanded").arg(raw.Name));
    } else {
        Fail(QStringLiteral("Item not found"));
    }
    if (ZipCrc32(0, bytes.constData(), size_t(bytes.size())) != raw.CRC32)
        Fail(QStringLiteral("Zip entry \"%1\" is damaged: CRC check failed").arg(raw.Name));
}

void TZipFileEx::AddRaw(const TZipRawEntry &raw, const QString &archiveFileName)
{
    CheckWriting();
    if (!raw.Valid)
        Fail(QStringLiteral("The specified file was not found"));
    TZipHeader h = NewEntry(archiveFileName, raw.CompressionMethod, DateTimeToZipDos(QDateTime::currentDateTime()));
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
    AppendEntry(std::move(h));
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
    if (index < 0 || index >= FFiles.size())
        Fail(QStringLiteral("The specified file was not found"));
    const TZipHeader h = FFiles[index];
    const QString name = DecodeText(h.FileName);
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
    qint64 left = h.UncompressedSize;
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
    if (quint32(crc) != h.CRC32)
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

void TZipFileEx::AddFrom(QIODevice *data, const QByteArray *bytes, const QString &archiveFileName,
                         quint16 compression, quint32 dosTime)
{
    CheckWriting();
    auto it = Handlers().constFind(compression);
    if (it == Handlers().constEnd())
        Fail(QStringLiteral("Support for compression method not registered: %1").arg(ZipCompressionName(compression)));

    TZipHeader h = NewEntry(archiveFileName, compression, dosTime);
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
        z_stream &z = FZ->Deflater();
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
    AppendEntry(std::move(h));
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

void TZipFileEx::AppendEntry(TZipHeader &&h)
{
    const QByteArray key = AsciiLower(h.FileName);
    FFiles.append(std::move(h));
    if (FNameIndexValid && !FNameIndex.contains(key))
        FNameIndex.insert(key, FFiles.size() - 1);
}

void TZipFileEx::Delete(const QString &fileName)
{
    const int index = IndexOf(fileName);
    if (index < 0)
        return;
    const quint32 d = FFiles[index].LocalHeaderOffset;
    qint64 next = FEndFileData;
    for (const TZipHeader &h : std::as_const(FFiles))
        if (h.LocalHeaderOffset > d && qint64(h.LocalHeaderOffset) < next)
            next = h.LocalHeaderOffset;
    const qint64 gap = next - d;
    FFiles.removeAt(index);
    for (TZipHeader &h : FFiles)
        if (h.LocalHeaderOffset > d)
            h.LocalHeaderOffset -= quint32(gap);
    InvalidateIndex();

    const qint64 tail = FEndFileData - next;
    if (auto *buf = qobject_cast<QBuffer *>(FStream)) {
        // In memory the tail moves in place: one memmove, no second copy.
        QByteArray &a = buf->buffer();
        char *base = a.data() + FStartFileData;
        if (tail > 0)
            std::memmove(base + d, base + next, size_t(tail));
        a.resize(FStartFileData + d + tail);
        buf->seek(FStartFileData + d + tail);
    } else {
        // Blocks are copied forward: the target always lies before the source.
        QByteArray chunk(4 * kChunk, Qt::Uninitialized);
        qint64 moved = 0;
        while (moved < tail) {
            const qint64 n = std::min<qint64>(chunk.size(), tail - moved);
            SeekTo(FStream, FStartFileData + next + moved);
            ReadExact(FStream, chunk.data(), n);
            SeekTo(FStream, FStartFileData + d + moved);
            WriteExact(FStream, chunk.constData(), n);
            moved += n;
        }
        SetStreamSize(FStream, FStartFileData + d + tail);
        SeekTo(FStream, FStartFileData + d + tail);
    }
    FEndFileData = d + tail;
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
    for (const TZipHeader &h : FFiles)
        names << DecodeText(h.FileName);
    return names;
}

QList<TZipHeader> TZipFileEx::FileInfos() const
{
    CheckOpen();
    return FFiles;
}

QString TZipFileEx::GetFileName(int index) const
{
    CheckOpen();
    if (index < 0 || index >= FFiles.size())
        Fail(QStringLiteral("The specified file was not found"));
    return DecodeText(FFiles[index].FileName);
}

TZipHeader TZipFileEx::GetFileInfo(int index) const
{
    CheckOpen();
    if (index < 0 || index >= FFiles.size())
        Fail(QStringLiteral("The specified file was not found"));
    return FFiles[index];
}

QString TZipFileEx::GetFileComment(int index) const
{
    CheckOpen();
    if (index < 0 || index >= FFiles.size())
        Fail(QStringLiteral("The specified file was not found"));
    return DecodeText(FFiles[index].FileComment);
}

void TZipFileEx::SetFileComment(int index, const QString &value)
{
    CheckWriting();
    if (index < 0 || index >= FFiles.size())
        Fail(QStringLiteral("The specified file was not found"));
    TZipHeader &h = FFiles[index];
    h.FileComment = EncodeText(value).left(0xFFFF);
    h.FileCommentLength = quint16(h.FileComment.size());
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
